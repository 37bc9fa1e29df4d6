/*
 * Keeps a table of tax offices as a map from code to name, filled from the built-in entries when
 * the object is built. Listing and look-up by name both walk that map in code order. The check of
 * a code reads the built-in entries directly and needs no object.
 */
#include "TaxOffices.h"

#include <QComboBox>

TaxOffices::TaxOffices()
{
    loadOffices();
}

void TaxOffices::loadOffices()
{
    for (const TaxOfficeEntry &entry : taxOfficeEntries())
        m_offices.emplace(QString::fromLatin1(entry.code), QString::fromUtf8(entry.name));
}

void TaxOffices::release()
{
    delete this;
}

void TaxOffices::fillComboBox(QComboBox *combo, const QString &filter)
{
    if (!combo)
        return;
    const QString remembered = combo->currentText();
    const bool filtered = !filter.isEmpty() && filter.size() <= 4;
    QStringList names;
    for (const auto &[code, name] : m_offices) {
        if (!filtered || code.startsWith(filter))
            names << name;
    }
    // Blocked so that the refill does not run the combo's change handlers, which may themselves
    // refill it.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(names);
    // Adding to an empty combo makes Qt select the first item; that is undone here, so the
    // remembered name decides first.
    combo->setCurrentIndex(-1);
    if (!remembered.isEmpty()) {
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(remembered, Qt::CaseInsensitive) == 0) {
                combo->setCurrentIndex(i);
                break;
            }
        }
    }
    if (combo->currentText().isEmpty() && !names.isEmpty())
        combo->setCurrentIndex(0);
}

QString TaxOffices::findCodeByName(const QString &name)
{
    for (const auto &[code, officeName] : m_offices) {
        if (officeName == name)
            return code;
    }
    return QStringLiteral("0000");
}

ReleasePtr<ITaxOffices> newTaxOffices()
{
    return ReleasePtr<ITaxOffices>(new TaxOffices());
}

bool isKnownTaxOfficeCode(const QString &code)
{
    for (const TaxOfficeEntry &entry : taxOfficeEntries()) {
        if (code == QLatin1String(entry.code))
            return true;
    }
    return false;
}

#include "PartyDialogSupport.h"

#include "TFormGus.h"

#include <CountriesCodes.h>

#include <QCollator>
#include <QComboBox>
#include <QLocale>
#include <QWidget>

namespace {

GusLookup &gusLookup()
{
    static GusLookup lookup = showGusDialog;
    return lookup;
}

} // namespace

void fillCountryCombo(QComboBox *combo, bool polandTwice)
{
    const QString poland = QStringLiteral("POLSKA");
    QStringList names;
    for (const auto &pair : countriesCodes().pairs()) {
        if ((polandTwice || pair.second != poland) && !names.contains(pair.second))
            names.append(pair.second);
    }
    QCollator collator{QLocale(QLocale::Polish, QLocale::Poland)};
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    combo->clear();
    combo->addItem(poland);
    combo->addItems(names);
    combo->setCurrentIndex(0);
}

void setLabelBold(QWidget *label, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

GusLookup setGusLookup(GusLookup lookup)
{
    GusLookup previous = std::move(gusLookup());
    gusLookup() = std::move(lookup);
    return previous;
}

bool lookUpInGus(GusI::GusData &data, IConfiguration *configuration, IIniFile *ini)
{
    return gusLookup() ? gusLookup()(data, configuration, ini) : false;
}

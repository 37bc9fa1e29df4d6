/*
 * Offers payment terms: fixed phrases, standard day counts and at most one day count of the user's
 * own. That own count is the central state: the constructor reads it from the ini store,
 * buildEntries sorts it in among the others, and addEntry sets or removes it and writes it back.
 * Switched-off terms are kept apart from it, in the list file, and are applied by the constructor
 * once the entries exist.
 */
#include "ConfigurableListPaymentDate.h"

#include <IIniFile.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <TCheckListBoxTav.h>
#include <TFormCheckListBox.h>

#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace {

const QString iniSection = QStringLiteral("Main");
const QString iniKey = QStringLiteral("CustomPaymentDateLength");

// Blanks and control characters at either end go, whatever else they are.
QString trimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text.at(begin).unicode() <= u' ' || text.at(begin).isSpace()))
        ++begin;
    while (end > begin && (text.at(end - 1).unicode() <= u' ' || text.at(end - 1).isSpace()))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

ConfigurableListPaymentDate::ConfigurableListPaymentDate(const QString &folder_, IIniFile *iniFile_)
    : AConfigurableList(folder_, QStringLiteral("PaymentDate.xml"), true)
    , iniFile(iniFile_)
{
    // An empty or missing value reads as 0: no own day count. A stored value
    // is taken as it is, even outside 1..365, since the user may have set it
    // by hand.
    customLength = iniFile ? iniFile->getInt(iniSection, iniKey, 0) : 0;
    if (customLength > 0)
        setCustomEntryAllowed(false);
    // The order matters: buildEntries makes its entries enabled, and applySavedFlags can only
    // switch off entries that are already there.
    buildEntries();
    applySavedFlags();
}

ConfigurableListPaymentDate::~ConfigurableListPaymentDate() = default;

QString ConfigurableListPaymentDate::dayCountText(int days)
{
    return QString::number(days) + QStringLiteral(" dni");
}

void ConfigurableListPaymentDate::buildEntries()
{
    entries.clear();
    entries.append(Entry{QStringLiteral("Wybierz datę"), true});
    // The own count is placed by number, not by text: 10 lands between 7 and 14.
    std::vector<int> days{7, 14, 21, 30, 45, 60, 90};
    if (customLength != 0)
        days.push_back(customLength);
    std::stable_sort(days.begin(), days.end());
    for (int count : days)
        entries.append(Entry{dayCountText(count), true});
    entries.append(Entry{QStringLiteral("Dzisiaj"), true});
    entries.append(Entry{QStringLiteral("W dniu dostawy"), true});
    entries.append(Entry{QStringLiteral("W dniu wystawienia"), true});
    entries.append(Entry{QStringLiteral("Zgodnie z umową"), true});
}

void ConfigurableListPaymentDate::addEntry(const QString &text)
{
    // The text of the own entry removes it: with 10 stored, "10 dni" deletes that entry and clears
    // the ini value. Other text that is already offered is ignored. What remains must be a bare
    // number such as 10, which takes the place of the former own count.
    const QString ownText = dayCountText(customLength);
    if (text == ownText) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries.at(i).text == ownText) {
                entries.removeAt(i);
                break;
            }
        }
        customLength = 0;
        storeCustomLength();
        return;
    }
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.text == text)
            return;
    }
    const auto [accepted, count] = parseCustomLength(text);
    if (!accepted)
        return;
    customLength = count;
    buildEntries();
    storeCustomLength();
}

void ConfigurableListPaymentDate::storeCustomLength()
{
    // The ini store lets a refused write through as an exception; it must not
    // reach the dialog's event handler. The day count then lasts only as long
    // as this list.
    try {
        // 0 means no own count and is written as an empty value, which the constructor reads back
        // as 0.
        if (customLength == 0)
            iniFile->setString(iniSection, iniKey, QString());
        else
            iniFile->setInt(iniSection, iniKey, customLength);
    } catch (const std::exception &e) {
        getLogging()->error(QStringLiteral("ConfigurableListPaymentDate::addEntry ")
                            + QString::fromUtf8(e.what()));
    }
}

std::pair<bool, int> ConfigurableListPaymentDate::parseCustomLength(const QString &text)
{
    const QString cleaned = trimBlanksAndControls(text).toLower();
    // The whole text must be the number: an optional sign and digits only.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = wholeNumber.match(cleaned).hasMatch();
    // toInt clears ok when the digits exceed an int, so an overlong number ends in the same
    // message as 0 or 366.
    const int number = ok ? cleaned.toInt(&ok) : 0;
    if (!ok || number < 1 || number > 365) {
        showMessageBox(mtInformation,
                       QStringLiteral("Proszę podać liczbę dni w zakresie od 1 do 365."));
        return {false, 0};
    }
    // Compared as the finished entry text: 07 becomes "7 dni", which is offered already, and is
    // turned down without a message.
    const QString entryText = dayCountText(number);
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.text == entryText)
            return {false, 0};
    }
    customLength = number;
    return {true, number};
}

void ConfigurableListPaymentDate::adjustDialog(TFormCheckListBox *dialog)
{
    if (!dialog)
        return;
    if (customLength == 0)
        fillCheckListBox(dialog->listBox());
    // The panel for adding is shown only while there is no own count, in step with the limit to
    // one.
    dialog->PanelAdd()->setVisible(customLength == 0);
}

QString ConfigurableListPaymentDate::getCaption()
{
    return QStringLiteral("Konfiguracja terminów płatności");
}

QString ConfigurableListPaymentDate::getCustomEntryHint()
{
    return QStringLiteral("Własna ilość dni: np. 3 lub 5");
}

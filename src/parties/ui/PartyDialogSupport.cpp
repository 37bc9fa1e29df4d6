/*
 * Helpers shared by the party editors: the country choice, the judgement of a typed NIP with its
 * confirmation question, and the company-register lookup. The lookup goes through one replaceable
 * function held by gusLookup, which setGusLookup exchanges and lookUpInGus calls.
 */
#include "PartyDialogSupport.h"

#include "TFormGus.h"

#include <Converter.h>
#include <CountriesCodes.h>
#include <IdentifierChecks.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>

#include <QCollator>
#include <QComboBox>
#include <QLocale>
#include <QWidget>

namespace {

GusLookup &gusLookup()
{
    // Created on first use, so it is ready however early setGusLookup is called.
    static GusLookup lookup = showGusDialog;
    return lookup;
}

} // namespace

void fillCountryCombo(QComboBox *combo, bool polandTwice)
{
    const QString poland = QStringLiteral("POLSKA");
    QStringList names;
    for (const auto &pair : countriesCodes().pairs()) {
        // The contains test lists a name once even when several codes in the table share it.
        if ((polandTwice || pair.second != poland) && !names.contains(pair.second))
            names.append(pair.second);
    }
    // Polish collation puts "ŁOTWA" between L and M; a plain comparison of character codes would
    // put it after Z.
    QCollator collator{QLocale(QLocale::Polish, QLocale::Poland)};
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    combo->clear();
    combo->addItem(poland);
    combo->addItems(names);
    combo->setCurrentIndex(0);
}

NipVerdict judgeNip(const QString &nipText, const QString &countryName)
{
    if (countryName != QLatin1String("POLSKA"))
        return NipVerdict::Acceptable;
    // Two letters in front that are not "PL" name another country's VAT number: the country
    // chosen is what is wrong, not the digits.
    const QString typed = nipText.trimmed();
    // "DE123456789" counts as prefixed and is judged foreign, "pl1234563218" goes on to the check
    // of its digits, and a text starting with a digit has no prefix.
    const bool prefixed = typed.size() >= 2 && typed.at(0).isLetter() && typed.at(1).isLetter();
    if (prefixed && !typed.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        return NipVerdict::ForeignNumber;
    const QString nip = normalizeNip(nipText);
    if (nip.isEmpty() || isValidNip(nip))
        return NipVerdict::Acceptable;
    return NipVerdict::WrongNumber;
}

bool confirmWrongNip(const QString &nipText, const QString &partyWord)
{
    const QString nip = nipText.trimmed();
    QuestionRequest question;
    question.caption = QStringLiteral("Uwaga!");
    question.icon = MB_ICONWARNING;
    question.defaultButton = MB_DEFBUTTON2;
    question.text = getMessageInformation(5, QString()).second + QStringLiteral("\nNIP „")
                    + nip + QStringLiteral("”: ") + nipFault(normalizeNip(nip))
                    + QStringLiteral(".\n\nCzy mimo to zapisać ") + partyWord
                    + QStringLiteral(" z tym numerem NIP?");
    return showQuestionBox(question) == mrYes;
}

void setLabelBold(QWidget *label, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

GusLookup setGusLookup(GusLookup lookup)
{
    // The former lookup is handed back so that the caller can install it again afterwards.
    GusLookup previous = std::move(gusLookup());
    gusLookup() = std::move(lookup);
    return previous;
}

bool lookUpInGus(GusI::GusData &data, IConfiguration *configuration, IIniFile *ini)
{
    // An empty function may be installed; it counts as nothing chosen, where calling it would
    // throw std::bad_function_call.
    return gusLookup() ? gusLookup()(data, configuration, ini) : false;
}

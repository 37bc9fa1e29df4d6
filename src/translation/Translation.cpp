/*
 * Translates Polish interface texts into Ukrainian through an exact-match hash filled when
 * setLanguage() accepts a change. translate() asks lookupTranslation() and turns an empty answer
 * back into the Polish text, reporting the miss if asked. Language, dictionary and reporter are
 * process-wide state, so a change to one affects every later call.
 */
#include "Translation.h"

#include "TranslationTable.h"

#include <QHash>

#include <utility>

namespace {

int currentLanguage = languagePolish;

// Built once, when Ukrainian is chosen at start-up; only read afterwards.
QHash<QString, QString> &dictionary()
{
    // A function-local static is built on the first call, so static initialisers elsewhere can use
    // it whatever their order.
    static QHash<QString, QString> entries;
    return entries;
}

MissingTranslationReporter &missingTranslationReporter()
{
    static MissingTranslationReporter reporter;
    return reporter;
}

} // namespace

void setLanguage(int language)
{
    if (language != languagePolish && language != languageUkrainian)
        return;
    if (language == currentLanguage)
        return;
    currentLanguage = language;
    fillDictionary();
}

int getLanguage()
{
    return currentLanguage;
}

QString lookupTranslation(const QString &text)
{
    if (currentLanguage == languagePolish)
        return text;
    return dictionary().value(text);
}

QString translate(const QString &text, bool logMissing)
{
    if (text.isEmpty())
        return text;
    const QString translated = lookupTranslation(text);
    // An entry whose Ukrainian text is empty counts as missing too, because the lookup cannot tell
    // it from an absent key.
    if (!translated.isEmpty())
        return translated;
    if (logMissing) {
        const MissingTranslationReporter &report = missingTranslationReporter();
        if (report)
            report(QStringLiteral("Brakujace tlumaczenie: '") + text + QLatin1Char('\''));
    }
    return text;
}

void fillDictionary()
{
    QHash<QString, QString> &entries = dictionary();
    entries.reserve(int(translationPairs().size()));
    for (const TranslationPair &pair : translationPairs()) {
        const QString key = QString::fromUtf16(pair.polish);
        // The first text of a key wins; later insertions of the same key are ignored.
        if (!entries.contains(key))
            entries.insert(key, QString::fromUtf16(pair.ukrainian));
    }
}

void setMissingTranslationReporter(MissingTranslationReporter reporter)
{
    missingTranslationReporter() = std::move(reporter);
}

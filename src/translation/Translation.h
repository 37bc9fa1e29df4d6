#pragma once

#include <QString>

#include <functional>

// The interface language: 0 Polish (the language the forms are written in),
// 1 Ukrainian. It is 0 until start-up chooses another.
enum InterfaceLanguage { languagePolish = 0, languageUkrainian = 1 };

// Switches the interface language to 0 or 1 and fills the dictionary. Any other
// value, and the language already in use, change nothing.
void setLanguage(int language);

// The interface language in use, 0 or 1.
int getLanguage();

// Polish: the text itself. Ukrainian: the dictionary's text for exactly this Polish
// text, or an empty text when it has none. Callers that show the result must fall
// back to the Polish text themselves; translate() does that.
QString lookupTranslation(const QString &text);

// The text to show for a Polish interface text: its translation, or the text itself
// when the dictionary has none, in which case a debug line naming it goes to the
// missing-translation reporter when logMissing is set. An empty text stays empty.
QString translate(const QString &text, bool logMissing);

// Inserts every pair of the dictionary; a key already present keeps its text, so a
// second call changes nothing. Nothing ever removes an entry.
void fillDictionary();

// Receives the debug line about a missing translation. Translation sits below the
// logger, so the program installs a reporter that hands the line to its log; with
// none installed, misses are not reported. An empty function removes the reporter.
using MissingTranslationReporter = std::function<void(const QString &line)>;
void setMissingTranslationReporter(MissingTranslationReporter reporter);

#pragma once

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

// The two-letter country codes and the upper-case Polish country names that
// the party dialogs list, store and show. One read-only instance exists for the
// program's lifetime (countriesCodes()).
class CountriesCodes
{
public:
    CountriesCodes();
    CountriesCodes(const CountriesCodes &) = delete;
    CountriesCodes &operator=(const CountriesCodes &) = delete;

    // Enters the 250 pairs when the table is empty; a filled table stays as it is.
    void fill();
    // The code of the name (compared after upper-casing, nothing trimmed), or "--".
    QString codeOf(const QString &name) const;
    // The name of the code (exact, case-sensitive), or the empty text. "CZ" has
    // two names; the first one, "CZECHY", is given.
    QString nameOf(const QString &code) const;
    // All pairs (code, name) in table order, for the country combo boxes.
    const std::vector<std::pair<QString, QString>> &pairs() const { return m_pairs; }

private:
    std::vector<std::pair<QString, QString>> m_pairs;
    QHash<QString, QString> m_nameByCode;
    QHash<QString, QString> m_codeByName;
};

// The program's country table.
const CountriesCodes &countriesCodes();

QString getCountryCode(const QString &name);
QString getCountryName(const QString &code);

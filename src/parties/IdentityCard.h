#pragma once

#include <QString>

class DataAccessI;
class RecordRow;

// Number, issue date ("yyyy-MM-dd") and issuing authority of a person's identity card,
// held by customers and issuers (columns NR_DOWODU, DOWOD_DATA, DOWOD_WYDAWCA).
class IdentityCard
{
public:
    IdentityCard() = default;
    // The number is trimmed of blanks at both ends.
    IdentityCard(const QString &number, const QString &date, const QString &issuer);

    QString getNumber() const { return m_number; }
    QString getDate() const { return m_date; }
    QString getIssuer() const { return m_issuer; }

    void clear();
    void assign(const IdentityCard &other);
    bool equals(const IdentityCard &other) const;
    bool operator==(const IdentityCard &other) const { return equals(other); }

    // The current row of a cursor.
    void load(DataAccessI &cursor);
    // Writes into a row in edit or append state; an empty date stores NULL. A date text
    // that is not "yyyy-MM-dd" throws std::invalid_argument (the record's save fails).
    void post(DataAccessI &cursor) const;

    // The same on a row of column values.
    void read(const RecordRow &row);
    void write(RecordRow &row) const;

    // "Numer dowodu osobistego: <n> wydany przez: <a> dnia: <dd.mm.yyyy>" in the print
    // language; empty without a number.
    QString printText(int language) const;

private:
    QString m_number;
    QString m_date;
    QString m_issuer;
};

#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <memory>

namespace fb {
class Cursor;
class Statement;
} // namespace fb

// A forward-only read of one statement on the working database for the JPK writers, with
// every value bound as a parameter. Rows are fetched one at a time and not kept, so a year of
// rows costs no more memory than one; the writers' own reads and the record loaders they
// call never share a cursor. The getters follow the data layer's rules: NULL or an
// unreadable value gives an empty text, 0, false or an invalid date.
class JpkQuery
{
public:
    // Throws std::exception with the server's message and the SQL when the statement cannot
    // be run or the database is not open.
    JpkQuery(const QString &sql, const QVariantList &parameters);
    ~JpkQuery();
    JpkQuery(const JpkQuery &) = delete;
    JpkQuery &operator=(const JpkQuery &) = delete;

    // Moves to the next row; false after the last one.
    bool next();
    // Runs the same statement again with other values, standing before its first row; the
    // statement is not prepared again. Throws as the constructor does.
    void rerun(const QVariantList &parameters);

    // True when the column holds NULL.
    bool isNull(const char *column) const;
    QString getString(const char *column) const;
    // Whole numbers as the data layer reads them: a fraction is rounded, a text that is no
    // whole number gives 0.
    int getInt(const char *column) const;
    // True when the integer value is greater than 0.
    bool getBool(const char *column) const { return getInt(column) > 0; }
    double getDouble(const char *column) const;
    // A date column, or a text written "yyyy-mm-dd".
    QDate getDate(const char *column) const;

private:
    void open(const QVariantList &parameters);
    QVariant value(const char *column) const;

    std::unique_ptr<fb::Statement> m_statement;
    std::unique_ptr<fb::Cursor> m_cursor;
    mutable QHash<QByteArray, int> m_columns;
    QString m_sql;
};

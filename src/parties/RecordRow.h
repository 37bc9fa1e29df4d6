#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// The column values of one table row by column name (letter case ignored), as the party
// records read them from the database or prepare them for writing. Texts are trimmed of
// characters up to the blank where the records ask for it; numbers are read leniently
// (NULL and unreadable values give 0).
class RecordRow
{
public:
    bool has(const QString &column) const;
    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    int integer(const QString &column) const;
    qint64 largeInteger(const QString &column) const;
    double number(const QString &column) const;
    // True when the value read as an integer is above 0.
    bool flag(const QString &column) const;

    void set(const QString &column, const QVariant &value);
    // The text trimmed of characters with codes 0..32 at both ends.
    void setText(const QString &column, const QString &value);
    void setInteger(const QString &column, int value);
    void setFlag(const QString &column, bool value);
    void setNull(const QString &column);
    void remove(const QString &column);

    // Column names in the order they were first set.
    const QStringList &columns() const { return m_order; }

private:
    QHash<QString, QVariant> m_values; // upper-case names
    QStringList m_order;
};

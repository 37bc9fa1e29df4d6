/*
 * Stores column values under upper-case names and converts them on reading. The typed getters go
 * through value() and the typed setters through set(), so the case rule and the column order are
 * kept in one place.
 */
#include "RecordRow.h"

#include <TextUtilities.h>

bool RecordRow::has(const QString &column) const
{
    return m_values.contains(column.toUpper());
}

QVariant RecordRow::value(const QString &column) const
{
    return m_values.value(column.toUpper());
}

QString RecordRow::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

int RecordRow::integer(const QString &column) const
{
    return static_cast<int>(largeInteger(column));
}

// A text that is no whole number is tried as a decimal and cut: "12.7" gives 12.
qint64 RecordRow::largeInteger(const QString &column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 result = v.toLongLong(&ok);
    if (ok)
        return result;
    const double d = v.toDouble(&ok);
    return ok ? static_cast<qint64>(d) : 0;
}

double RecordRow::number(const QString &column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

bool RecordRow::flag(const QString &column) const
{
    return largeInteger(column) > 0;
}

// Setting a column again replaces its value but keeps its first position in columns().
void RecordRow::set(const QString &column, const QVariant &value)
{
    const QString key = column.toUpper();
    if (!m_values.contains(key))
        m_order << key;
    m_values.insert(key, value);
}

void RecordRow::setText(const QString &column, const QString &value)
{
    set(column, trimControlCharacters(value));
}

void RecordRow::setInteger(const QString &column, int value)
{
    set(column, value);
}

void RecordRow::setFlag(const QString &column, bool value)
{
    set(column, value ? 1 : 0);
}

// The column stays listed and has() remains true, unlike after remove().
void RecordRow::setNull(const QString &column)
{
    set(column, QVariant());
}

void RecordRow::remove(const QString &column)
{
    const QString key = column.toUpper();
    m_values.remove(key);
    m_order.removeAll(key);
}

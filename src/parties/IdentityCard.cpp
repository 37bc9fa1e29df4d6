/*
 * Holds an identity card's number, date and issuer and moves them to and from storage. The date is
 * kept as "yyyy-MM-dd" text and converted at the edges: load() and post() use a cursor with serial
 * dates, read() and write() a RecordRow with date values. Both routes use the same three columns
 * and must stay in step.
 */
#include "IdentityCard.h"

#include "RecordRow.h"

#include <Converter.h>
#include <DataAccess.h>
#include <Dictionary.h>
#include <TextUtilities.h>

#include <QDate>

#include <stdexcept>

namespace {

// The stored date column as "yyyy-MM-dd"; NULL (serial 0) gives an empty text.
QString dateText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.canConvert<QDate>() && value.toDate().isValid())
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // A value Qt cannot read as a date keeps its first ten characters, so "05.03.2024 10:15"
    // becomes "05.03.2024".
    return value.toString().left(10);
}

// Throws on text that is no real date, such as "2024-02-30". Blank text would throw too, so
// callers deal with it first.
QDate parseDate(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw std::invalid_argument("not a date: " + text.toStdString());
    return date;
}

} // namespace

IdentityCard::IdentityCard(const QString &number, const QString &date, const QString &issuer)
    : m_number(number.trimmed())
    , m_date(date)
    , m_issuer(issuer)
{}

void IdentityCard::clear()
{
    m_number.clear();
    m_date.clear();
    m_issuer.clear();
}

void IdentityCard::assign(const IdentityCard &other)
{
    *this = other;
}

// The date is compared as text, so a stray space makes two cards differ.
bool IdentityCard::equals(const IdentityCard &other) const
{
    return m_number == other.m_number && m_date == other.m_date && m_issuer == other.m_issuer;
}

void IdentityCard::load(DataAccessI &cursor)
{
    m_number = cursor.getString(QStringLiteral("NR_DOWODU"));
    const double serial = cursor.getDate(QStringLiteral("DOWOD_DATA"));
    // Serial 0 stands for no date and must not be formatted as a day.
    m_date = serial == 0.0 ? QString() : formatDateIso(serialToDate(serial));
    m_issuer = cursor.getString(QStringLiteral("DOWOD_WYDAWCA"));
}

// Only sets the fields; posting the cursor is left to the caller.
void IdentityCard::post(DataAccessI &cursor) const
{
    cursor.setString(QStringLiteral("NR_DOWODU"), m_number, true);
    if (m_date.trimmed().isEmpty())
        cursor.clearField(QStringLiteral("DOWOD_DATA"));
    else
        cursor.setDate(QStringLiteral("DOWOD_DATA"), dateToSerial(parseDate(m_date)));
    cursor.setString(QStringLiteral("DOWOD_WYDAWCA"), m_issuer, true);
}

void IdentityCard::read(const RecordRow &row)
{
    m_number = row.text(QStringLiteral("NR_DOWODU"));
    m_date = dateText(row.value(QStringLiteral("DOWOD_DATA")));
    m_issuer = row.text(QStringLiteral("DOWOD_WYDAWCA"));
}

void IdentityCard::write(RecordRow &row) const
{
    row.setText(QStringLiteral("NR_DOWODU"), m_number);
    // A blank date is stored as NULL, which read() turns back into empty text.
    if (m_date.trimmed().isEmpty())
        row.setNull(QStringLiteral("DOWOD_DATA"));
    else
        row.set(QStringLiteral("DOWOD_DATA"), parseDate(m_date));
    row.setText(QStringLiteral("DOWOD_WYDAWCA"), m_issuer);
}

QString IdentityCard::printText(int language) const
{
    // The number decides: without it nothing is printed, even when issuer or date is filled.
    // Otherwise issuer and date are each added only when present.
    if (m_number.isEmpty())
        return QString();
    QString text = getPrintTerm(46, language) + QStringLiteral(": ") + m_number;
    if (!m_issuer.isEmpty())
        text += QLatin1Char(' ') + getPrintTerm(47, language) + QStringLiteral(": ") + m_issuer;
    if (!m_date.isEmpty())
        text += QLatin1Char(' ') + getPrintTerm(48, language) + QStringLiteral(": ")
                + isoDateToDots(m_date);
    return text;
}

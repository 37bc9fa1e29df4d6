/*
 * Gives typed and textual access to one column of a data set's current row. A field stores no
 * value itself: reads ask the data set by m_index, and writes go to setFieldValue once convert or
 * parse has brought the input to the field's type. convert takes values and passes text on to
 * parse; parse takes text and passes whole numbers back to convert for the range check. textOf and
 * displayTextOf go the other way, and being static they serve values of any row. Input that does
 * not fit throws an fb::Error naming the field.
 */
#include "Field.h"

#include "Dataset.h"

#include <Converter.h>
#include <FbError.h>

#include <cmath>

Field::Field(Dataset *dataset, int index, const FieldDef &def, int column)
    : m_dataset(dataset)
    , m_index(index)
    , m_def(def)
    , m_column(column)
{}

QString Field::componentName() const
{
    // The two names are joined without a separator: data set "Orders" and field "ID" give
    // "OrdersID".
    return m_dataset->objectName() + m_def.name;
}

QString Field::displayLabel() const
{
    return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel;
}

bool Field::isNull() const
{
    return value().isNull();
}

QVariant Field::value() const
{
    return m_dataset->currentValue(m_index);
}

QVariant Field::oldValue() const
{
    return m_dataset->originalValue(m_index);
}

QString Field::asString() const
{
    return textOf(m_def.type, value());
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Text goes through parse, so "abc" throws instead of quietly reading as 0; blank text parses
    // to null and gives 0.
    if (v.typeId() == QMetaType::QString)
        return parse(FieldType::Integer, v.toString(), m_def.name).toInt();
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (v.typeId() == QMetaType::Double)
        return int(std::lround(v.toDouble()));
    return v.toInt();
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return parse(FieldType::LargeInt, v.toString(), m_def.name).toLongLong();
    if (v.typeId() == QMetaType::Double)
        return std::llround(v.toDouble());
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return parse(FieldType::Float, v.toString(), m_def.name).toDouble();
    return v.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString)
        return parse(FieldType::Boolean, v.toString(), m_def.name).toBool();
    return v.toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    // A date with time loses its time part here. Null matches neither test and comes out as an
    // invalid QDate.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return parse(FieldType::Date, v.toString(), m_def.name).toDate();
    return v.toDate();
}

QTime Field::asTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    return v.toTime();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A plain date counts as midnight of that day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString)
        return parse(FieldType::DateTime, v.toString(), m_def.name).toDateTime();
    return v.toDateTime();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QString Field::displayText() const
{
    return displayTextOf(m_def.type, m_def.displayFormat, value());
}

QString Field::displayTextOf(FieldType type, const QString &format, const QVariant &value)
{
    // Only the part of the format from its first point on has an effect here. Without a point, or
    // for a type other than Float and Bcd, the plain text of textOf is shown.
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (value.isNull() || point < 0 || (type != FieldType::Bcd && type != FieldType::Float))
        return textOf(type, value);
    int decimals = 0;
    // "0" and "#" both count as one decimal, and the first other character starts the suffix:
    // "#,##0.00 %" gives two decimals and the suffix " %".
    for (qsizetype i = point + 1; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('0') && c != QLatin1Char('#'))
            break;
        ++decimals;
    }
    const QString suffix = format.mid(point + 1 + decimals);
    // Shown for a person: rounded and written as every amount of the program, thousands apart.
    if (decimals <= 4)
        return formatNumber(value.toDouble(), decimals) + suffix;
    // Rounded half away from zero, as money is everywhere else in the program.
    const double scale = std::pow(10.0, decimals);
    // With five decimals, 0.015625 is scaled to 1562.5, rounded to 1563 and divided back to
    // 0.01563, shown as "0,01563".
    const double rounded = std::round(value.toDouble() * scale) / scale;
    QString text = QString::number(rounded, 'f', decimals);
    // A small negative such as -0.000001 rounds to negative zero at five decimals, which would
    // print with a minus sign.
    if (rounded == 0.0 && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text.replace(QLatin1Char('.'), QLatin1Char(',')) + suffix;
}

void Field::setValue(const QVariant &value)
{
    // Conversion runs before the data set is touched, so a value that does not fit throws and
    // leaves the row as it was.
    m_dataset->setFieldValue(m_index, convert(m_def.type, value, m_def.name));
}

void Field::setAsString(const QString &text)
{
    m_dataset->setFieldValue(m_index, parse(m_def.type, text, m_def.name));
}

void Field::setText(const QString &text)
{
    // A handler replaces the default entirely and has to store the value itself, through
    // setAsString or setValue. Calling setText from inside it would call the handler again without
    // end.
    if (m_def.setTextHandler)
        m_def.setTextHandler(*this, text);
    else
        setAsString(text);
}

void Field::clear()
{
    m_dataset->setFieldValue(m_index, QVariant());
}

namespace {

// Being noreturn, it lets callers go on as if the value were good, and lets a switch case end with
// it, as the boolean one in parse does.
[[noreturn]] void invalid(const QVariant &value, const QString &fieldName, const char *what)
{
    throw fb::Error(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                        .arg(value.toString(), QString::fromLatin1(what), fieldName));
}

QString numberText(double value)
{
    // Fifteen significant digits, as many as a double holds exactly, decimal comma.
    QString text = QString::number(value, 'g', 15);
    // parse turns the comma back into a point, so this text can be read in again. Numbers of 1e15
    // and above come out in exponent form.
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QVariant Field::convert(FieldType type, const QVariant &value, const QString &fieldName)
{
    // A null of whatever type becomes one untyped null, which every field type accepts at this
    // stage.
    if (value.isNull())
        return QVariant();
    // This cannot loop: parse calls convert only with a qint64, never with text. String and Memo
    // are left out because their text needs no parsing.
    if (value.typeId() == QMetaType::QString && type != FieldType::String
        && type != FieldType::Memo)
        return parse(type, value.toString(), fieldName);
    // Stays true on the paths that round a double, since only the QVariant conversions write to
    // it.
    bool ok = true;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return numberText(value.toDouble());
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return value.toString();
    case FieldType::SmallInt:
    case FieldType::Integer: {
        // A double is rounded first and checked afterwards: 32767.5 becomes 32768 and is refused
        // for a SmallInt.
        const qint64 v = value.typeId() == QMetaType::Double ? std::llround(value.toDouble())
                                                             : value.toLongLong(&ok);
        const qint64 low = type == FieldType::SmallInt ? -32768 : INT_MIN;
        const qint64 high = type == FieldType::SmallInt ? 32767 : INT_MAX;
        // The check is made on 64 bits, before the narrowing to int could wrap a large value into
        // a harmless-looking one.
        if (!ok || v < low || v > high)
            invalid(value, fieldName, "integer");
        return int(v);
    }
    case FieldType::LargeInt: {
        const qint64 v = value.typeId() == QMetaType::Double ? std::llround(value.toDouble())
                                                             : value.toLongLong(&ok);
        if (!ok)
            invalid(value, fieldName, "integer");
        return v;
    }
    case FieldType::Float:
    case FieldType::Bcd: {
        const double v = value.toDouble(&ok);
        // Infinity and NaN convert without an error, so they need a test of their own.
        if (!ok || !std::isfinite(v))
            invalid(value, fieldName, "floating point");
        return v;
    }
    case FieldType::Boolean:
        return value.toBool();
    case FieldType::Date:
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        if (value.typeId() != QMetaType::QDate)
            invalid(value, fieldName, "date");
        // A value of the wrong type throws, but an invalid QDate becomes null. The test is needed
        // because QVariant's isNull does not look into the date it holds. Times and dates with
        // time follow the same rule.
        return value.toDate().isValid() ? value : QVariant();
    case FieldType::Time:
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time();
        if (value.typeId() != QMetaType::QTime)
            invalid(value, fieldName, "time");
        return value.toTime().isValid() ? value : QVariant();
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(QDateTime(value.toDate(), QTime(0, 0)))
                                            : QVariant();
        if (value.typeId() != QMetaType::QDateTime)
            invalid(value, fieldName, "date and time");
        return value.toDateTime().isValid() ? value : QVariant();
    case FieldType::Blob:
    case FieldType::Bytes:
        // Text is stored as UTF-8, matching asBytes and parse.
        if (value.typeId() == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    }
    return value;
}

QString Field::textOf(FieldType type, const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (type) {
    case FieldType::Float:
    case FieldType::Bcd:
        return numberText(value.toDouble());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is left out: 2024-05-01 00:00:00 is written "2024-05-01", which parse reads
        // back as the same moment.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case FieldType::Blob:
    case FieldType::Bytes:
        // Latin-1 maps each byte to one character, so the text is as long as the data.
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}

QVariant Field::parse(FieldType type, const QString &text, const QString &fieldName)
{
    // Text fields keep their input exactly, surrounding spaces included, and an empty string stays
    // an empty string. For the other types blank text means null.
    if (type == FieldType::String || type == FieldType::Memo)
        return text;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        // Text must be a whole number: "12.5" is refused here, although convert would round the
        // double 12.5.
        const qint64 v = t.toLongLong(&ok);
        if (!ok)
            invalid(text, fieldName, "integer");
        // Leaves the limits to convert: "40000" is a good number but too large for a SmallInt.
        return convert(type, v, fieldName);
    }
    case FieldType::Float:
    case FieldType::Bcd: {
        QString n = t;
        // Comma and point both serve as the decimal sign, so "1,5" and "1.5" are equal. Thousands
        // separators are not understood: "1.234,5" turns into "1.234.5" and is refused.
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        const double v = n.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            invalid(text, fieldName, "floating point");
        return v;
    }
    case FieldType::Boolean: {
        const QString l = t.toLower();
        if (l == QLatin1String("1") || l == QLatin1String("true") || l == QLatin1String("t"))
            return true;
        if (l == QLatin1String("0") || l == QLatin1String("false") || l == QLatin1String("f"))
            return false;
        invalid(text, fieldName, "boolean");
    }
    case FieldType::Date: {
        // Only the first ten characters count, so "2024-05-01 13:45:00" gives the date and drops
        // the rest unread.
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            invalid(text, fieldName, "date");
        return d;
    }
    case FieldType::Time: {
        // Seconds are optional: "13:45" fails the first pattern, matches the second and means
        // 13:45:00.
        QTime v = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        if (!v.isValid())
            v = QTime::fromString(t, QStringLiteral("HH:mm"));
        if (!v.isValid())
            invalid(text, fieldName, "time");
        return v;
    }
    case FieldType::DateTime: {
        // Tries the full form first, then a date alone, taken as midnight. A time without seconds
        // matches neither and is refused.
        QDateTime v = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!v.isValid()) {
            const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                v = QDateTime(d, QTime(0, 0));
        }
        if (!v.isValid())
            invalid(text, fieldName, "date and time");
        return v;
    }
    case FieldType::Blob:
    case FieldType::Bytes:
        // Encodes the untrimmed text, so spaces around the content are kept; text of spaces alone
        // has already become null above.
        return text.toUtf8();
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return text;
}

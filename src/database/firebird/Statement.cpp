/*
 * Prepares SQL, binds values to its parameters by position, runs it and reads the results out of
 * Firebird's raw message buffers. The constructor describes each parameter and column as a Slot;
 * bind() only stores values as Params, and buildInput() turns them into a message when execute()
 * or openCursor() runs. decode() goes the other way, from buffer bytes to a QVariant, for returned
 * values and cursor rows alike. A statement and its cursors share one StatementData, so a cursor
 * stays usable after the Statement object is gone, as long as the transaction it was opened in
 * lasts.
 */
#include "Statement.h"

#include "Attachment.h"
#include "Blob.h"
#include "FbInternal.h"
#include "Transaction.h"

#include <ibase.h>

#include <cmath>
#include <cstring>

namespace fb {

using detail::Status;

// For example value 1234 with scale -2 is 1234 / 100, that is 12.34; a positive scale multiplies
// instead.
double ScaledInt::toDouble() const
{
    // Dividing by an exact power of ten keeps values such as 12.3456 as close as a
    // double can hold them.
    return scale >= 0 ? double(value) * std::pow(10.0, scale)
                      : double(value) / std::pow(10.0, -scale);
}

namespace {

// Texts longer than this (in bytes) cannot travel as VARCHAR and go as a blob instead.
constexpr int maxVarCharBytes = 32765;
// Character set numbers as Firebird gives them; describe() strips a column's number to its low
// byte so that it can be compared with these.
constexpr unsigned charSetNone = 0;
constexpr unsigned charSetOctets = 1;
constexpr unsigned charSetUtf8 = 4;

// The message layout of one column or parameter.
struct Slot
{
    // Both offsets count bytes from the start of the message: offset leads to the value,
    // nullOffset to a 16-bit indicator that is 0 when there is a value. byteLength is the room in
    // the message, while info.length counts characters for texts.
    ColumnInfo info;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned byteLength = 0;
};

// The most bytes one character can take. Any set not named here counts as one byte per character,
// so describe() then gives its length in bytes.
int bytesPerChar(unsigned charSet)
{
    switch (charSet) {
    case 3: // UNICODE_FSS
        return 3;
    case charSetUtf8:
        return 4;
    default:
        return 1;
    }
}

// Expects the type with its nullable bit already removed. NUMERIC and DECIMAL columns arrive as
// one of the integer types and differ from plain integers by their scale alone. An unknown type
// becomes Other, so the statement can still be prepared and decode() throws only when such a
// column is read.
ColumnType columnType(unsigned sqlType)
{
    switch (sqlType) {
    case SQL_TEXT:
        return ColumnType::Char;
    case SQL_VARYING:
        return ColumnType::VarChar;
    case SQL_SHORT:
        return ColumnType::SmallInt;
    case SQL_LONG:
        return ColumnType::Integer;
    case SQL_INT64:
        return ColumnType::BigInt;
    case SQL_FLOAT:
        return ColumnType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnType::Double;
    case SQL_TYPE_DATE:
        return ColumnType::Date;
    case SQL_TYPE_TIME:
        return ColumnType::Time;
    case SQL_TIMESTAMP:
        return ColumnType::Timestamp;
    case SQL_BOOLEAN:
        return ColumnType::Boolean;
    case SQL_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::Other;
    }
}

// Gives one Slot per field in message order, so a parameter's or column's index is also its index
// here. No metadata gives an empty list.
std::vector<Slot> describe(Firebird::IMessageMetadata *meta)
{
    std::vector<Slot> slots;
    if (!meta)
        return slots;
    Status status;
    const unsigned count = meta->getCount(&status);
    status.check();
    slots.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        Slot slot;
        // The lowest bit of an SQL type only says that the field can be null: 449 becomes 448,
        // which is SQL_VARYING. With the bit left in, columnType() would find no match.
        const unsigned type = meta->getType(&status, i) & ~1u;
        slot.info.sqlType = int(type);
        slot.info.type = columnType(type);
        slot.info.subType = meta->getSubType(&status, i);
        slot.info.scale = meta->getScale(&status, i);
        // The low byte alone is the character set: 0x0104 gives 4, which is charSetUtf8.
        slot.info.charSet = int(meta->getCharSet(&status, i) & 0xff);
        slot.info.nullable = meta->isNullable(&status, i);
        slot.byteLength = meta->getLength(&status, i);
        // A VARCHAR(20) in UTF8 has 80 bytes in the message, and 80 / 4 gives back 20. decode()
        // relies on this count to cut the padding of a CHAR.
        slot.info.length = slot.info.isText()
                               ? int(slot.byteLength) / bytesPerChar(unsigned(slot.info.charSet))
                               : int(slot.byteLength);
        slot.info.name = QString::fromUtf8(meta->getAlias(&status, i));
        slot.info.fieldName = QString::fromUtf8(meta->getField(&status, i));
        slot.info.relationName = QString::fromUtf8(meta->getRelation(&status, i));
        if (slot.info.name.isEmpty())
            slot.info.name = slot.info.fieldName;
        slot.offset = meta->getOffset(&status, i);
        slot.nullOffset = meta->getNullOffset(&status, i);
        status.check();
        slots.push_back(slot);
    }
    return slots;
}

// ISC_DATE counts days from 17 November 1858; ISC_TIME tenths of a millisecond.
const QDate iscEpoch(1858, 11, 17);

// The epoch itself gives 0, the day after it 1, and earlier dates are negative. The date must be
// valid; bind() turns an invalid one into NULL before it can get here.
ISC_DATE encodeDate(QDate date)
{
    return static_cast<ISC_DATE>(iscEpoch.daysTo(date));
}

QDate decodeDate(ISC_DATE value)
{
    return iscEpoch.addDays(value);
}

// Half past one second after midnight, 00:00:01.500, is 1500 ms and is stored as 15000.
ISC_TIME encodeTime(QTime time)
{
    return static_cast<ISC_TIME>(time.msecsSinceStartOfDay()) * 10;
}

// QTime holds whole milliseconds, so the division drops the last digit: 15007 gives 1500 ms.
QTime decodeTime(ISC_TIME value)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(value / 10));
}

// Copying the bytes avoids reading through a pointer that may not be aligned for T. T must have
// exactly the width the message uses for the field.
template<typename T>
T readAt(const unsigned char *buffer, unsigned offset)
{
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

// Callers name T outright, because the width of the argument's own type could overwrite the next
// field or fill only part of this one.
template<typename T>
void writeAt(unsigned char *buffer, unsigned offset, T value)
{
    std::memcpy(buffer + offset, &value, sizeof value);
}

// Turns one field of a message into a value. SQL NULL gives an invalid QVariant whatever the
// column's type, and a blob is fetched from the server on the spot, which is why the transaction
// is needed.
QVariant decode(const Slot &slot, const unsigned char *buffer,
                const detail::TransactionState &transaction)
{
    if (readAt<short>(buffer, slot.nullOffset) != 0)
        return QVariant();
    const unsigned char *p = buffer + slot.offset;
    const ColumnInfo &c = slot.info;
    // A fixed-point column comes out as a double: raw 1999 with scale -2 is 19.99.
    // Cursor::scaled() is the way to get the exact digits.
    auto scaledValue = [&](qint64 raw) -> QVariant {
        if (c.scale < 0)
            return ScaledInt{raw, c.scale}.toDouble();
        return raw;
    };
    switch (c.type) {
    case ColumnType::Char:
    case ColumnType::VarChar: {
        const char *text = reinterpret_cast<const char *>(p);
        int size = int(slot.byteLength);
        if (c.type == ColumnType::VarChar) {
            // A VARCHAR starts with its actual length in two bytes. That length replaces the
            // field's full width; otherwise whatever lies behind the text in the buffer would be
            // read as part of it.
            size = readAt<unsigned short>(buffer, slot.offset);
            text += 2;
        }
        // OCTETS holds raw bytes, which decoding as UTF-8 could change, so they leave before that
        // step and keep their padding.
        if (unsigned(c.charSet) == charSetOctets)
            return QByteArray(text, size);
        QString value = QString::fromUtf8(text, size);
        if (c.type == ColumnType::Char) {
            // In UTF8 the server pads CHAR(n) to 4n bytes; the column holds n characters.
            if (unsigned(c.charSet) == charSetNone) {
                while (value.endsWith(QLatin1Char(' ')))
                    value.chop(1);
            } else if (value.size() > c.length) {
                // A CHAR(3) in UTF8 holding "ab" arrives as 12 bytes, "ab" and ten spaces, and is
                // cut to "ab" and one space.
                value.truncate(c.length);
            }
        }
        return value;
    }
    case ColumnType::SmallInt:
        return c.scale < 0 ? scaledValue(readAt<short>(buffer, slot.offset))
                           : QVariant(int(readAt<short>(buffer, slot.offset)));
    case ColumnType::Integer:
        return c.scale < 0 ? scaledValue(readAt<ISC_LONG>(buffer, slot.offset))
                           : QVariant(int(readAt<ISC_LONG>(buffer, slot.offset)));
    case ColumnType::BigInt:
        return c.scale < 0 ? scaledValue(readAt<ISC_INT64>(buffer, slot.offset))
                           : QVariant(qint64(readAt<ISC_INT64>(buffer, slot.offset)));
    case ColumnType::Float:
        return double(readAt<float>(buffer, slot.offset));
    case ColumnType::Double:
        return readAt<double>(buffer, slot.offset);
    case ColumnType::Date:
        return decodeDate(readAt<ISC_DATE>(buffer, slot.offset));
    case ColumnType::Time:
        return decodeTime(readAt<ISC_TIME>(buffer, slot.offset));
    case ColumnType::Timestamp: {
        const auto stamp = readAt<ISC_TIMESTAMP>(buffer, slot.offset);
        // The two parts are joined as local time; the column itself carries no time zone.
        return QDateTime(decodeDate(stamp.timestamp_date), decodeTime(stamp.timestamp_time));
    }
    case ColumnType::Boolean:
        return readAt<unsigned char>(buffer, slot.offset) != 0;
    case ColumnType::Blob: {
        // The message holds only the blob's 8-byte id; the content is read separately. Subtype 1
        // marks a text blob, and other blobs stay bytes.
        const auto id = readAt<ISC_QUAD>(buffer, slot.offset);
        const QByteArray bytes = readBlob(transaction, id);
        if (c.subType == 1 && unsigned(c.charSet) != charSetOctets)
            return QString::fromUtf8(bytes);
        return bytes;
    }
    case ColumnType::Other:
        break;
    }
    throw Error(QStringLiteral("Column %1 has a type this program cannot read (%2)")
                    .arg(c.name)
                    .arg(c.sqlType));
}

// Unset means that nothing was bound and makes buildInput() throw, while Null is a deliberate SQL
// NULL.
enum class Kind { Unset, Null, Int32, Int64, Double, Text, Bytes, Date, Time, Timestamp, Bool };

// A bound value waiting for the next run. kind decides which fields count: integer serves Int32,
// Int64 and Bool, scale goes with Int64 alone, bytes holds UTF-8 for Text and raw data for Bytes,
// and a Timestamp uses date and time together.
struct Param
{
    Kind kind = Kind::Unset;
    qint64 integer = 0;
    int scale = 0;
    double real = 0;
    QByteArray bytes;
    QDate date;
    QTime time;
};

} // namespace

namespace detail {

// Owned jointly by the Statement and its cursors; the server's statement is freed when the last of
// them goes. inSlots and params have the same size and order. returned is the single output
// message of execute(), and it may be read only while hasReturned is set.
struct StatementData
{
    std::shared_ptr<AttachmentState> attachment;
    std::shared_ptr<TransactionState> transaction;
    QString sql;
    Firebird::IStatement *handle = nullptr;
    Firebird::IMessageMetadata *inMeta = nullptr;
    Firebird::IMessageMetadata *outMeta = nullptr;
    std::vector<Slot> inSlots;
    std::vector<Slot> outSlots;
    std::vector<ColumnInfo> columns;
    std::vector<Param> params;
    unsigned type = 0;
    std::vector<unsigned char> returned;
    bool hasReturned = false;

    ~StatementData()
    {
        if (inMeta)
            inMeta->release();
        if (outMeta)
            outMeta->release();
        // A successful free() also gives up the interface, so release() may follow only when
        // free() failed or was never called because the connection is gone. Doing both after a
        // success would release it twice.
        if (handle) {
            Status status;
            if (attachment->handle)
                handle->free(&status);
            if (!attachment->handle || status.failed())
                handle->release();
        }
    }

    // The one range check for parameter numbers, which count from 0. Every bind passes through it,
    // so a wrong index throws before anything is changed.
    Param &param(int index)
    {
        if (index < 0 || index >= int(params.size()))
            throw Error(QStringLiteral("Parameter %1 does not exist in: %2").arg(index).arg(sql));
        return params[size_t(index)];
    }
};

} // namespace detail

namespace {

// Builds the input message in the types of the bound values; the server converts each
// to the parameter's declared type (and refuses, with its own message, what it cannot).
struct InputMessage
{
    // Holds one reference to the metadata and releases it however the run ends. Without parameters
    // meta stays null and the buffer empty, and the callers then pass null for both.
    Firebird::IMessageMetadata *meta = nullptr;
    std::vector<unsigned char> buffer;
    ~InputMessage()
    {
        if (meta)
            meta->release();
    }
};

// Works in two passes over the parameters: the first sets the type of each field, the second
// writes the values. The offsets depend on the types chosen, so they are known only after the
// first pass, and those in inSlots do not fit this message. A missing value is found in the first
// pass, before any blob has been created on the server.
void buildInput(detail::StatementData &d, InputMessage &message)
{
    if (d.inSlots.empty())
        return;
    Status status;
    Firebird::IMetadataBuilder *builder = d.inMeta->getBuilder(&status);
    status.check();
    struct BuilderGuard
    {
        // Releases the builder also when a parameter without a value or a failed call throws
        // below.
        Firebird::IMetadataBuilder *b;
        ~BuilderGuard() { b->release(); }
    } guard{builder};

    auto setType = [&](unsigned i, unsigned type, unsigned length, int scale, int subType,
                       unsigned charSet) {
        // Setting the lowest bit makes the field nullable, the reverse of the masking in
        // describe().
        builder->setType(&status, i, type | 1u);
        builder->setLength(&status, i, length);
        builder->setScale(&status, i, scale);
        builder->setSubType(&status, i, subType);
        builder->setCharSet(&status, i, charSet);
    };
    for (unsigned i = 0; i < d.inSlots.size(); ++i) {
        const Param &p = d.params[i];
        const ColumnInfo &declared = d.inSlots[i].info;
        const bool toBlob = declared.type == ColumnType::Blob;
        switch (p.kind) {
        case Kind::Unset:
            throw Error(QStringLiteral("Parameter %1 has no value in: %2").arg(i).arg(d.sql));
        case Kind::Null:
            // The other properties stay as the builder copied them from the declared parameter,
            // since no value has to fit them.
            builder->setType(&status, i, unsigned(declared.sqlType) | 1u);
            break;
        case Kind::Int32:
            setType(i, SQL_LONG, 4, 0, 0, 0);
            break;
        case Kind::Int64:
            setType(i, SQL_INT64, 8, p.scale, 0, 0);
            // A ScaledInt travels as its raw integer: 1234 with scale -2 reaches the server as
            // 12.34 without passing through a double.
            break;
        case Kind::Double:
            setType(i, SQL_DOUBLE, 8, 0, 0, 0);
            break;
        case Kind::Bool:
            // A parameter that is not declared BOOLEAN gets the number 1 or 0, so a flag can also
            // go into a numeric column.
            if (declared.type == ColumnType::Boolean)
                setType(i, SQL_BOOLEAN, 1, 0, 0, 0);
            else
                setType(i, SQL_LONG, 4, 0, 0, 0);
            break;
        case Kind::Text:
            // For a blob parameter, 32765 bytes still go as VARCHAR and 32766 go as a blob. The
            // VARCHAR is as wide as the value, but at least 1, so an empty text gets a field of
            // width 1 and a written length of 0.
            if (toBlob && p.bytes.size() > maxVarCharBytes)
                setType(i, SQL_BLOB, 8, 0, 1, charSetUtf8);
            else
                setType(i, SQL_VARYING, unsigned(qMax(1, int(p.bytes.size()))), 0, 0, charSetUtf8);
            break;
        case Kind::Bytes:
            // Unlike a text, bytes for a blob parameter go as a blob whatever their size.
            if (toBlob)
                setType(i, SQL_BLOB, 8, 0, 0, charSetNone);
            else
                setType(i, SQL_VARYING, unsigned(qMax(1, int(p.bytes.size()))), 0, 0,
                        charSetOctets);
            break;
        case Kind::Date:
            setType(i, SQL_TYPE_DATE, 4, 0, 0, 0);
            break;
        case Kind::Time:
            setType(i, SQL_TYPE_TIME, 4, 0, 0, 0);
            break;
        case Kind::Timestamp:
            setType(i, SQL_TIMESTAMP, 8, 0, 0, 0);
            break;
        }
        status.check();
    }
    message.meta = builder->getMetadata(&status);
    status.check();
    // Read back from the finished metadata, because these slots carry the offsets of the message
    // that is really sent.
    const std::vector<Slot> slots = describe(message.meta);
    const unsigned length = message.meta->getMessageLength(&status);
    status.check();
    message.buffer.assign(length, 0);
    unsigned char *buffer = message.buffer.data();
    for (unsigned i = 0; i < slots.size(); ++i) {
        const Param &p = d.params[i];
        const Slot &slot = slots[i];
        // -1 marks NULL. The value bytes of such a field keep the zeros the buffer was filled
        // with.
        writeAt<short>(buffer, slot.nullOffset, p.kind == Kind::Null ? -1 : 0);
        switch (p.kind) {
        case Kind::Unset:
        case Kind::Null:
            break;
        case Kind::Int32:
            writeAt<ISC_LONG>(buffer, slot.offset, static_cast<ISC_LONG>(p.integer));
            break;
        case Kind::Int64:
            writeAt<ISC_INT64>(buffer, slot.offset, p.integer);
            break;
        case Kind::Double:
            writeAt<double>(buffer, slot.offset, p.real);
            break;
        case Kind::Bool:
            // Looks at the type chosen in the first pass, not at the declared one, so the width
            // written matches the field.
            if (slot.info.type == ColumnType::Boolean)
                writeAt<unsigned char>(buffer, slot.offset, p.integer ? 1 : 0);
            else
                writeAt<ISC_LONG>(buffer, slot.offset, p.integer ? 1 : 0);
            break;
        case Kind::Text:
        case Kind::Bytes:
            // The field is a blob only where the first pass made it one. The content is then
            // stored through the transaction and the message carries the new blob's id.
            if (slot.info.type == ColumnType::Blob) {
                writeAt<ISC_QUAD>(buffer, slot.offset, createBlob(*d.transaction, p.bytes));
            } else {
                // The same layout decode() reads: a two-byte length, then the bytes, with no
                // terminator.
                writeAt<unsigned short>(buffer, slot.offset,
                                        static_cast<unsigned short>(p.bytes.size()));
                std::memcpy(buffer + slot.offset + 2, p.bytes.constData(), size_t(p.bytes.size()));
            }
            break;
        case Kind::Date:
            writeAt<ISC_DATE>(buffer, slot.offset, encodeDate(p.date));
            break;
        case Kind::Time:
            writeAt<ISC_TIME>(buffer, slot.offset, encodeTime(p.time));
            break;
        case Kind::Timestamp: {
            ISC_TIMESTAMP stamp;
            stamp.timestamp_date = encodeDate(p.date);
            stamp.timestamp_time = encodeTime(p.time);
            writeAt<ISC_TIMESTAMP>(buffer, slot.offset, stamp);
            break;
        }
        }
    }
}

} // namespace

// Both the connection and the transaction must be open, or checked() throws. If a later step
// throws, m_data is already built and its destructor cleans up the handle and metadata obtained so
// far.
Statement::Statement(Attachment &attachment, Transaction &transaction, const QString &sql)
    : m_data(std::make_shared<detail::StatementData>())
{
    detail::StatementData &d = *m_data;
    d.attachment = attachment.state();
    d.transaction = transaction.state();
    d.sql = sql;
    const QByteArray text = sql.toUtf8();
    Status status;
    d.handle = d.attachment->checked()->prepare(
        &status, d.transaction->checked(), static_cast<unsigned>(text.size()), text.constData(),
        SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    // Must come before d.handle is used, as a failed prepare leaves no statement to ask.
    status.check();
    d.type = d.handle->getType(&status);
    d.inMeta = d.handle->getInputMetadata(&status);
    d.outMeta = d.handle->getOutputMetadata(&status);
    status.check();
    d.inSlots = describe(d.inMeta);
    d.outSlots = describe(d.outMeta);
    for (const Slot &slot : d.outSlots)
        d.columns.push_back(slot.info);
    // Each parameter starts as Unset and has to be bound before the first run.
    d.params.resize(d.inSlots.size());
}

Statement::~Statement() = default;
// A moved-from statement has no data left, and its methods do not check for that; it may only be
// destroyed or assigned to.
Statement::Statement(Statement &&other) noexcept = default;
Statement &Statement::operator=(Statement &&other) noexcept = default;

QString Statement::sql() const
{
    return m_data->sql;
}

int Statement::paramCount() const
{
    return int(m_data->inSlots.size());
}

const ColumnInfo &Statement::paramInfo(int index) const
{
    // Called only for its range check.
    m_data->param(index);
    return m_data->inSlots[size_t(index)].info;
}

const std::vector<ColumnInfo> &Statement::columns() const
{
    return m_data->columns;
}

// Decides which way a statement runs: openCursor() takes only these two types and execute() only
// the others.
bool Statement::isSelect() const
{
    return m_data->type == isc_info_sql_stmt_select
           || m_data->type == isc_info_sql_stmt_select_for_upd;
}

// Picks the typed overload from the type the variant holds. A variant with a null QString does not
// count as null here and is bound as an empty text; an invalid date or time becomes NULL in its
// own overload.
Statement &Statement::bind(int index, const QVariant &value)
{
    if (value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return bind(index, value.toInt());
    // Unsigned int goes with the 64-bit types because a value such as 3000000000 does not fit an
    // int.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return bind(index, value.toLongLong());
    case QMetaType::Bool:
        return bindBool(index, value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QString:
        return bind(index, value.toString());
    case QMetaType::QByteArray:
        return bind(index, value.toByteArray());
    case QMetaType::QDate:
        return bind(index, value.toDate());
    case QMetaType::QTime:
        return bind(index, value.toTime());
    case QMetaType::QDateTime:
        return bind(index, value.toDateTime());
    default:
        // ScaledInt gets its type number at run time, so it cannot be a case label above.
        if (value.canConvert<ScaledInt>() && value.typeId() == qMetaTypeId<ScaledInt>())
            return bind(index, value.value<ScaledInt>());
        throw Error(QStringLiteral("A value of type %1 cannot be bound to parameter %2")
                        .arg(QString::fromLatin1(value.typeName()))
                        .arg(index));
    }
}

Statement &Statement::bindNull(int index)
{
    Param &p = m_data->param(index);
    p = Param();
    p.kind = Kind::Null;
    return *this;
}

Statement &Statement::bind(int index, int value)
{
    Param &p = m_data->param(index);
    p = Param();
    p.kind = Kind::Int32;
    p.integer = value;
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    Param &p = m_data->param(index);
    // Starting from a fresh Param matters: a scale of -2 left by an earlier ScaledInt would send 5
    // as 0.05.
    p = Param();
    p.kind = Kind::Int64;
    p.integer = value;
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    Param &p = m_data->param(index);
    p = Param();
    p.kind = Kind::Double;
    p.real = value;
    return *this;
}

// A null QString is sent as an empty text; bindNull() is the way to send NULL.
Statement &Statement::bind(int index, const QString &value)
{
    Param &p = m_data->param(index);
    p = Param();
    p.kind = Kind::Text;
    p.bytes = value.toUtf8();
    return *this;
}

Statement &Statement::bind(int index, const QByteArray &value)
{
    Param &p = m_data->param(index);
    p = Param();
    p.kind = Kind::Bytes;
    p.bytes = value;
    return *this;
}

Statement &Statement::bind(int index, QDate value)
{
    if (!value.isValid())
        return bindNull(index);
    Param &p = m_data->param(index);
    p = Param();
    p.kind = Kind::Date;
    p.date = value;
    return *this;
}

Statement &Statement::bind(int index, QTime value)
{
    if (!value.isValid())
        return bindNull(index);
    Param &p = m_data->param(index);
    p = Param();
    p.kind = Kind::Time;
    p.time = value;
    return *this;
}

Statement &Statement::bind(int index, const QDateTime &value)
{
    if (!value.isValid())
        return bindNull(index);
    Param &p = m_data->param(index);
    p = Param();
    p.kind = Kind::Timestamp;
    // The date and time are taken as the value shows them in its own time zone, and the zone is
    // not sent.
    p.date = value.date();
    p.time = value.time();
    return *this;
}

Statement &Statement::bind(int index, ScaledInt value)
{
    // Eighteen is the largest number of decimal digits that a 64-bit integer can hold in full. The
    // check comes first, so a refused value leaves the earlier binding in place.
    if (value.scale > 0 || value.scale < -18)
        throw Error(QStringLiteral("Scale %1 is out of range").arg(value.scale));
    Param &p = m_data->param(index);
    p = Param();
    p.kind = Kind::Int64;
    p.integer = value.value;
    p.scale = value.scale;
    return *this;
}

Statement &Statement::bindBool(int index, bool value)
{
    Param &p = m_data->param(index);
    p = Param();
    p.kind = Kind::Bool;
    p.integer = value ? 1 : 0;
    return *this;
}

// Bindings otherwise stay from one run to the next. After this call every parameter must be bound
// again, or the next run throws.
void Statement::clearBindings()
{
    for (Param &p : m_data->params)
        p = Param();
}

quint64 Statement::execute()
{
    detail::StatementData &d = *m_data;
    if (isSelect())
        throw Error(QStringLiteral("A SELECT is read through a cursor: %1").arg(d.sql));
    // Called only to throw when the connection is closed.
    d.attachment->checked();
    Firebird::ITransaction *transaction = d.transaction->checked();
    InputMessage input;
    buildInput(d, input);
    // Cleared before the run, so that after a failure on the server returned() throws instead of
    // reading a buffer that was never filled.
    d.hasReturned = false;
    if (d.outMeta && !d.outSlots.empty()) {
        Status status;
        d.returned.assign(d.outMeta->getMessageLength(&status), 0);
        status.check();
    }
    Status status;
    d.handle->execute(
        &status, transaction, input.meta, input.buffer.empty() ? nullptr : input.buffer.data(),
        d.outSlots.empty() ? nullptr : d.outMeta, d.outSlots.empty() ? nullptr : d.returned.data());
    status.check();
    d.hasReturned = !d.outSlots.empty();
    // Reached only after check(), so DDL that failed leaves the counter as it was.
    if (d.type == isc_info_sql_stmt_ddl)
        ++d.attachment->schemaGeneration;
    const ISC_UINT64 affected = d.handle->getAffectedRecords(&status);
    status.check();
    return affected;
}

// Can be read any number of times until the next run replaces the buffer. A returned blob is
// fetched here, not during execute().
QVariant Statement::returned(int index) const
{
    const detail::StatementData &d = *m_data;
    if (!d.hasReturned || index < 0 || index >= int(d.outSlots.size()))
        throw Error(QStringLiteral("No returned value %1 for: %2").arg(index).arg(d.sql));
    return decode(d.outSlots[size_t(index)], d.returned.data(), *d.transaction);
}

// The state of one open cursor. buffer holds a single row and each fetch overwrites it; onRow says
// whether there is a row to read. generation is the transaction's count at opening, which stale()
// compares with the current one.
struct Cursor::Data
{
    std::shared_ptr<detail::StatementData> statement;
    Firebird::IResultSet *resultSet = nullptr;
    quint64 generation = 0;
    std::vector<unsigned char> buffer;
    bool onRow = false;
    Status fetchStatus;

    // The comparison of generations catches a transaction that was ended and is active again: its
    // handle is set, but the result set belongs to the earlier one.
    bool stale() const
    {
        return !statement->attachment->handle || !statement->transaction->handle
               || statement->transaction->generation != generation;
    }

    // As with the statement, a successful close() also gives up the interface, so release() is for
    // a stale cursor or a failed close. Errors are not thrown, which lets the destructor call
    // this, and a second call returns at once.
    void closeResultSet()
    {
        if (!resultSet)
            return;
        Status status;
        if (!stale())
            resultSet->close(&status);
        if (stale() || status.failed())
            resultSet->release();
        resultSet = nullptr;
        onRow = false;
    }
};

std::unique_ptr<Cursor> Statement::openCursor()
{
    detail::StatementData &d = *m_data;
    if (!isSelect())
        throw Error(QStringLiteral("The statement returns no rows: %1").arg(d.sql));
    d.attachment->checked();
    Firebird::ITransaction *transaction = d.transaction->checked();
    InputMessage input;
    buildInput(d, input);
    auto data = std::make_unique<Cursor::Data>();
    // Keeps the statement, its metadata and the transaction's state alive for as long as the
    // cursor exists.
    data->statement = m_data;
    data->generation = d.transaction->generation;
    Status status;
    data->buffer.assign(d.outMeta->getMessageLength(&status), 0);
    data->resultSet
        = d.handle->openCursor(&status, transaction, input.meta,
                               input.buffer.empty() ? nullptr : input.buffer.data(), d.outMeta, 0);
    status.check();
    return std::unique_ptr<Cursor>(new Cursor(std::move(data)));
}

Cursor::Cursor(std::unique_ptr<Data> data)
    : m_data(std::move(data))
{}

Cursor::~Cursor()
{
    m_data->closeResultSet();
}

// Returns false at the end of the rows and on each later call. A cursor whose transaction has
// ended throws once, and after that it counts as closed and gives false.
bool Cursor::fetch()
{
    Data &d = *m_data;
    if (!d.resultSet)
        return false;
    if (d.stale()) {
        d.closeResultSet();
        throw Error(QStringLiteral("The cursor was closed when its transaction ended: %1")
                        .arg(d.statement->sql));
    }
    // One status object for all the cursor's rows: asking the client for a new one per row
    // was a noticeable part of reading a long list.
    Status &status = d.fetchStatus;
    // The reused status must be emptied, so that check() sees only what this fetch reported.
    status.init();
    const int result = d.resultSet->fetchNext(&status, d.buffer.data());
    status.check();
    if (result != Firebird::IStatus::RESULT_OK) {
        // Closing at the end also clears onRow, so value() throws afterwards instead of giving the
        // last row again.
        d.closeResultSet();
        return false;
    }
    d.onRow = true;
    return true;
}

bool Cursor::isOpen() const
{
    return m_data->resultSet != nullptr;
}

void Cursor::close()
{
    m_data->closeResultSet();
}

int Cursor::columnCount() const
{
    return int(m_data->statement->outSlots.size());
}

const ColumnInfo &Cursor::column(int index) const
{
    if (index < 0 || index >= columnCount())
        throw Error(QStringLiteral("Column %1 does not exist").arg(index));
    return m_data->statement->outSlots[size_t(index)].info;
}

// Compares the alias, or the field name where there is no alias. When two columns share a name,
// the first one is found; -1 means none.
int Cursor::indexOf(const QString &name) const
{
    const auto &slots = m_data->statement->outSlots;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].info.name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool Cursor::isNull(int index) const
{
    // Throws for a column number out of range, before outSlots is indexed below.
    column(index);
    if (!m_data->onRow)
        throw Error(QStringLiteral("The cursor stands on no row"));
    return readAt<short>(m_data->buffer.data(),
                         m_data->statement->outSlots[size_t(index)].nullOffset)
           != 0;
}

QVariant Cursor::value(int index) const
{
    column(index);
    if (!m_data->onRow)
        throw Error(QStringLiteral("The cursor stands on no row"));
    return decode(m_data->statement->outSlots[size_t(index)], m_data->buffer.data(),
                  *m_data->statement->transaction);
}

// Gives the stored integer with its scale, so 19.99 in a NUMERIC(9,2) column comes out as 1999 and
// -2 with no rounding. NULL gives a default ScaledInt, so ask isNull() where the difference
// matters. It is answered before the type is looked at: a text column throws only when it holds a
// value.
ScaledInt Cursor::scaled(int index) const
{
    const ColumnInfo &c = column(index);
    if (isNull(index))
        return ScaledInt();
    const Slot &slot = m_data->statement->outSlots[size_t(index)];
    const unsigned char *buffer = m_data->buffer.data();
    switch (c.type) {
    case ColumnType::SmallInt:
        return {readAt<short>(buffer, slot.offset), c.scale};
    case ColumnType::Integer:
        return {readAt<ISC_LONG>(buffer, slot.offset), c.scale};
    case ColumnType::BigInt:
        return {readAt<ISC_INT64>(buffer, slot.offset), c.scale};
    default:
        throw Error(QStringLiteral("Column %1 is not a fixed-point number").arg(c.name));
    }
}

// Decodes the columns in order, which includes fetching the full content of every blob that is not
// null.
std::vector<QVariant> Cursor::row() const
{
    std::vector<QVariant> values;
    values.reserve(size_t(columnCount()));
    for (int i = 0; i < columnCount(); ++i)
        values.push_back(value(i));
    return values;
}

} // namespace fb

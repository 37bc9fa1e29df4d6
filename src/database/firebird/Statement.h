#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

namespace fb {

class Attachment;
class Transaction;
class Cursor;
namespace detail {
struct StatementData;
}

// An exact fixed-point number: value × 10^scale (scale 0 or negative), as NUMERIC and
// DECIMAL columns hold it.
struct ScaledInt
{
    qint64 value = 0;
    int scale = 0;

    double toDouble() const;
    friend bool operator==(const ScaledInt &a, const ScaledInt &b)
    {
        return a.value == b.value && a.scale == b.scale;
    }
};

enum class ColumnType {
    Char, // CHAR(n): blank padded by the server; we return it without the padding
          // beyond n characters
    VarChar,
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Date,
    Time,
    Timestamp,
    Boolean,
    Blob,
    Other,
};

// What the server says about one column of a result (or one parameter).
struct ColumnInfo
{
    QString name;         // the name in the result (alias if the SELECT gives one)
    QString fieldName;    // the column of the table, empty for an expression
    QString relationName; // its table or view, empty for an expression
    ColumnType type = ColumnType::Other;
    int sqlType = 0; // the raw SQL_* code without the nullable bit
    int subType = 0; // blobs: 1 text, 0 binary; numbers: 1 NUMERIC, 2 DECIMAL
    int length = 0;  // characters for texts, bytes for everything else
    int scale = 0;   // negative for NUMERIC/DECIMAL with decimals
    int charSet = 0; // Firebird's character set id (4 UTF8, 1 OCTETS)
    bool nullable = true;

    bool isText() const { return type == ColumnType::Char || type == ColumnType::VarChar; }
    bool isTextBlob() const { return type == ColumnType::Blob && subType == 1; }
    bool isScaled() const { return scale < 0; }
};

// A prepared statement with positional "?" parameters. The statement belongs to the
// attachment and runs in the given transaction, whichever handle it has at the time.
// Values are bound in the types we hold them in; the server converts them to the
// parameter's type. Throws fb::Error on every failure.
class Statement
{
public:
    Statement(Attachment &attachment, Transaction &transaction, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    QString sql() const;
    int paramCount() const;
    const ColumnInfo &paramInfo(int index) const;
    // Result columns; empty for statements that return nothing.
    const std::vector<ColumnInfo> &columns() const;
    bool isSelect() const;

    // Binding. A null QVariant binds NULL. Supported QVariant types: int, qint64, bool,
    // double, QString, QByteArray (binary), QDate, QTime, QDateTime, fb::ScaledInt.
    Statement &bind(int index, const QVariant &value);
    Statement &bindNull(int index);
    Statement &bind(int index, int value);
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, double value);
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const char *value) { return bind(index, QString::fromUtf8(value)); }
    Statement &bind(int index, const QByteArray &value);
    Statement &bind(int index, QDate value);
    Statement &bind(int index, QTime value);
    Statement &bind(int index, const QDateTime &value);
    Statement &bind(int index, ScaledInt value);
    Statement &bindBool(int index, bool value);
    // Forgets all bound values: every parameter must be bound again before executing.
    void clearBindings();

    // Runs a statement that returns no cursor; returns the number of rows it inserted,
    // changed or deleted. Values of RETURNING or EXECUTE PROCEDURE are then in returned().
    quint64 execute();
    QVariant returned(int index) const;
    // Runs a SELECT and returns its cursor, positioned before the first row.
    std::unique_ptr<Cursor> openCursor();

private:
    std::shared_ptr<detail::StatementData> m_data;
};

// The rows of one SELECT, read forward only.
class Cursor
{
public:
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // Moves to the next row; false at the end (the cursor then closes itself).
    bool fetch();
    bool isOpen() const;
    void close();

    int columnCount() const;
    const ColumnInfo &column(int index) const;
    // The column of that result name (letter case ignored), -1 when there is none.
    int indexOf(const QString &name) const;

    bool isNull(int index) const;
    // The value of the current row: null QVariant for NULL; QString for texts and text
    // blobs, QByteArray for binary blobs and OCTETS texts, int / qint64 for integers,
    // double for floating and scaled (NUMERIC) numbers, QDate, QTime, QDateTime, bool.
    QVariant value(int index) const;
    // A NUMERIC/DECIMAL or integer column exactly; throws for other types.
    ScaledInt scaled(int index) const;
    // All values of the current row.
    std::vector<QVariant> row() const;

private:
    friend class Statement;
    struct Data;
    explicit Cursor(std::unique_ptr<Data> data);
    std::unique_ptr<Data> m_data;
};

} // namespace fb

Q_DECLARE_METATYPE(fb::ScaledInt)

#pragma once

#include <QString>

#include <functional>

class Field;

enum class FieldType {
    String,   // CHAR / VARCHAR
    SmallInt, // 16-bit integer
    Integer,  // 32-bit integer
    LargeInt, // 64-bit integer
    Float,    // floating point
    Bcd,      // fixed-point decimal (NUMERIC(18,4) and alike), held as a double
    Boolean,
    Date,
    Time,
    DateTime,
    Memo,  // text blob
    Blob,  // binary blob
    Bytes, // binary text (CHARACTER SET OCTETS)
};

enum class FieldKind {
    Data,         // read from and written to the database
    InternalCalc, // kept with the row in memory only, never read or written
};

// A persistent field: the data set exposes exactly its persistent fields, in their order,
// and takes type and behaviour from here instead of from the database.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters of a String field
    FieldKind kind = FieldKind::Data;
    // Put into the field of a new row (insert or append), as if typed.
    QString defaultExpression;
    bool readOnly = false;
    // Must not be NULL when the row is posted.
    bool required = false;
    QString displayLabel; // empty: the field name
    int displayWidth = 0; // characters; 0 leaves the view's choice
    bool visible = true;
    // "#0.00" style: a fixed number of decimals, shown with a decimal comma.
    QString displayFormat;
    // Called instead of the plain conversion when a user types a text into the field.
    std::function<void(Field &field, const QString &text)> setTextHandler;

    static FieldDef make(const QString &name, FieldType type, int size = 0)
    {
        FieldDef def;
        def.name = name;
        def.type = type;
        def.size = size;
        return def;
    }
};

#pragma once

#include "FieldDef.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

class Dataset;

// One column of a data set, read and written on the data set's current row. Reading a
// NULL gives the neutral value of the type (empty text, 0, invalid date). Writing needs
// the data set in edit or insert state. Failures throw fb::Error.
class Field
{
public:
    Field(Dataset *dataset, int index, const FieldDef &def, int column);

    Dataset *dataset() const { return m_dataset; }
    int index() const { return m_index; }
    const FieldDef &def() const { return m_def; }
    QString fieldName() const { return m_def.name; }
    // The data set's object name followed by the field name ("pozycjeILOSC").
    QString componentName() const;
    FieldType type() const { return m_def.type; }
    int size() const { return m_def.size; }
    FieldKind kind() const { return m_def.kind; }
    bool isCalculated() const { return m_def.kind != FieldKind::Data; }
    bool isReadOnly() const { return m_def.readOnly; }
    bool isRequired() const { return m_def.required; }
    bool isVisible() const { return m_def.visible; }
    QString displayLabel() const;
    int displayWidth() const { return m_def.displayWidth; }
    QString displayFormat() const { return m_def.displayFormat; }
    // The result column this field reads, -1 for calculated fields.
    int column() const { return m_column; }

    void setReadOnly(bool readOnly) { m_def.readOnly = readOnly; }
    void setRequired(bool required) { m_def.required = required; }
    void setVisible(bool visible) { m_def.visible = visible; }
    void setDisplayLabel(const QString &label) { m_def.displayLabel = label; }
    void setDisplayWidth(int width) { m_def.displayWidth = width; }
    void setDisplayFormat(const QString &format) { m_def.displayFormat = format; }
    void setSetTextHandler(std::function<void(Field &, const QString &)> handler)
    {
        m_def.setTextHandler = std::move(handler);
    }

    bool isNull() const;
    // The value in the field's type: QString, int, qint64, double, bool, QDate, QTime,
    // QDateTime, QByteArray; a null QVariant for NULL.
    QVariant value() const;
    // The value the row had when it was read or last applied.
    QVariant oldValue() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // The text a grid shows: asString, or the value in the display format.
    QString displayText() const;

    // Converts to the field's type; a null QVariant writes NULL.
    void setValue(const QVariant &value);
    // Parses a text in the program's formats ("12,5" or "12.5", "yyyy-MM-dd"); an empty
    // text writes NULL to anything but a String field.
    void setAsString(const QString &text);
    // What typing does: the set-text handler when there is one, else setAsString.
    void setText(const QString &text);
    void clear();

    // Converts a value to the type's representation; throws fb::Error when it cannot.
    static QVariant convert(FieldType type, const QVariant &value, const QString &fieldName);
    // The text form of a value of that type ("" for NULL, decimal comma for numbers).
    static QString textOf(FieldType type, const QVariant &value);
    // The display text of a value: a "#0.00" style format fixes the decimals of numbers
    // (decimal comma, rounded half away from zero); anything else as textOf.
    static QString displayTextOf(FieldType type, const QString &format, const QVariant &value);
    // Parses a text into a value of the type (empty text gives NULL except for String).
    static QVariant parse(FieldType type, const QString &text, const QString &fieldName);

private:
    friend class Dataset;

    Dataset *m_dataset;
    int m_index;
    FieldDef m_def;
    int m_column;
};

#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// A table of rows handed to a template under a name: iterated by a master data
// band, or read anywhere at its current row as [Name."FIELD"]. Field names are
// found without regard to letter case.
class ReportDataset
{
public:
    ReportDataset(const QString &name, const QStringList &fields);

    const QString &name() const { return m_name; }
    const QStringList &fields() const { return m_fields; }
    int fieldIndex(const QString &field) const;

    // Appends a row; missing values are null, extra values are dropped.
    void appendRow(const QVariantList &values);
    // Appends a row given by field name; names the dataset lacks are ignored.
    void appendRow(const QVariantMap &values);
    void clear();
    int rowCount() const { return int(m_rows.size()); }

    // The value of a field in a row; null for an unknown field or row.
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int column) const;

    // The row read outside a master band (0 by default).
    int currentRow() const { return m_current; }
    void setCurrentRow(int row) { m_current = row; }

private:
    QString m_name;
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    int m_current = 0;
};

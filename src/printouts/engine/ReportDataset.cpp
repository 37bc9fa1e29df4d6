/*
 * Stores rows as value lists in field order and finds a field's column by name. Both ways of
 * appending bring a row to exactly one value per field, which lets the value lookup check a column
 * against the field list alone before indexing into the row.
 */
#include "ReportDataset.h"

ReportDataset::ReportDataset(const QString &name, const QStringList &fields)
    : m_name(name)
    , m_fields(fields)
{}

int ReportDataset::fieldIndex(const QString &field) const
{
    // When two names differ only in letter case, the first one wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ReportDataset::appendRow(const QVariantList &values)
{
    QVariantList row = values.mid(0, m_fields.size());
    while (row.size() < m_fields.size())
        row.append(QVariant());
    m_rows.push_back(std::move(row));
}

void ReportDataset::appendRow(const QVariantMap &values)
{
    QVariantList row;
    row.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        row.append(QVariant());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int column = fieldIndex(it.key());
        if (column >= 0)
            row[column] = it.value();
    }
    m_rows.push_back(std::move(row));
}

void ReportDataset::clear()
{
    m_rows.clear();
    m_current = 0;
}

QVariant ReportDataset::value(int row, const QString &field) const
{
    // An unknown name gives column -1, which the overload below turns into a null value.
    return value(row, fieldIndex(field));
}

QVariant ReportDataset::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_fields.size())
        return QVariant();
    return m_rows[size_t(row)].at(column);
}

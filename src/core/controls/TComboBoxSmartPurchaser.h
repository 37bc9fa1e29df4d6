#pragma once

#include "TComboBoxSmart.h"

#include <QList>

#include <utility>

// The customer selector: items are customer idents; when no ident contains the
// typed text, the customers whose tax number contains it are offered.
class TComboBoxSmartPurchaser : public TComboBoxSmart
{
    Q_OBJECT

public:
    explicit TComboBoxSmartPurchaser(QWidget *parent = nullptr);

    // Appends the idents of the statement's rows and rebuilds the tax-number map
    // (the first ident of a tax number wins). Nothing when the database is not usable.
    void FillFromDatabase(const QString &sql, const QString &identColumn, const QString &nipColumn);
    using TavComboBox::FillFromDatabase;
    // The same from a list already read: idents and their tax numbers, pairwise.
    void AddCustomers(const QStringList &idents, const QStringList &nips);
    // Takes the other selector's tax numbers (its items are copied by the caller).
    void CopyTaxNumbersFrom(const TComboBoxSmartPurchaser &other)
    {
        m_taxNumbers = other.m_taxNumbers;
        m_taxNumbersSorted = other.m_taxNumbersSorted;
    }

    void FilterItems() override;

private:
    // Tax number and the first ident that has it. Kept in reading order and put in the
    // locale's order only when a typed text first falls back to tax numbers: ten thousand
    // locale-aware comparisons on every fill cost a new document more than its reading.
    QList<std::pair<QString, QString>> m_taxNumbers;
    bool m_taxNumbersSorted = false;
};

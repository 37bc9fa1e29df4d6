#pragma once

#include "TComboBoxSmart.h"

#include <map>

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
    // Takes the other selector's tax-number map (its items are copied by the caller).
    void CopyTaxNumbersFrom(const TComboBoxSmartPurchaser &other)
    {
        m_nipToIdent = other.m_nipToIdent;
    }

    void FilterItems() override;

private:
    struct LocaleLess
    {
        bool operator()(const QString &a, const QString &b) const
        {
            return QString::localeAwareCompare(a, b) < 0;
        }
    };
    std::map<QString, QString, LocaleLess> m_nipToIdent;
};

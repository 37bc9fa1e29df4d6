/*
 * Fills the selector with customer idents and filters them by the typed text, falling back to tax
 * numbers. FillFromDatabase reads the rows and hands them to AddCustomers, which appends the items
 * and rebuilds the tax-number list. FilterItems searches the stored entries first and sorts the
 * tax numbers only when it first needs them.
 */
#include "TComboBoxSmartPurchaser.h"

#include "ControlsDatabase.h"

#include <StartupError.h>

#include <QCollator>
#include <QSet>

#include <algorithm>

TComboBoxSmartPurchaser::TComboBoxSmartPurchaser(QWidget *parent)
    : TComboBoxSmart(parent)
{}

void TComboBoxSmartPurchaser::FillFromDatabase(const QString &sql, const QString &identColumn,
                                               const QString &nipColumn)
{
    if (!isDatabaseReady())
        return;
    const auto rows = readControlsQuery(sql, {identColumn, nipColumn});
    if (!rows)
        return;
    QStringList idents;
    QStringList nips;
    idents.reserve(rows->size());
    nips.reserve(rows->size());
    for (const QStringList &row : *rows) {
        idents << row.value(0);
        nips << row.value(1);
    }
    AddCustomers(idents, nips);
}

void TComboBoxSmartPurchaser::AddCustomers(const QStringList &idents, const QStringList &nips)
{
    // The list is replaced, so the sorted flag must go with it; otherwise the next fallback would
    // skip sorting.
    m_taxNumbers.clear();
    m_taxNumbersSorted = false;
    // All idents go in with one insertion: ten thousand customers added one by one cost the
    // list a model notification each.
    QStringList shown;
    shown.reserve(idents.size());
    QSet<QString> seenTaxNumbers;
    for (qsizetype i = 0; i < idents.size(); ++i) {
        const QString ident = trimControlCharacters(idents[i]);
        // A list of tax numbers shorter than the idents yields empty strings here rather than an
        // index error.
        const QString nip = trimControlCharacters(nips.value(i));
        if (ident.isEmpty())
            continue;
        shown << ident;
        if (!seenTaxNumbers.contains(nip)) {
            seenTaxNumbers.insert(nip);
            m_taxNumbers.append({nip, ident});
        }
    }
    addItems(shown);
}

void TComboBoxSmartPurchaser::FilterItems()
{
    const QString typed = currentText();
    if (typed.isEmpty()) {
        replaceItems(StoredItems());
        return;
    }
    const QString wanted = upperLatin(typed);
    QStringList matching;
    for (const QString &entry : StoredItems()) {
        if (upperLatin(entry).contains(wanted))
            matching << entry;
    }
    // Typing "521" offers a customer with tax number 5210001112 only if no ident contains "521".
    if (matching.isEmpty()) {
        if (!m_taxNumbersSorted) {
            QCollator collator;
            // Stable, so numbers the collator holds equal keep their reading order.
            std::stable_sort(m_taxNumbers.begin(), m_taxNumbers.end(),
                             [&collator](const auto &a, const auto &b) {
                                 return collator.compare(a.first, b.first) < 0;
                             });
            m_taxNumbersSorted = true;
        }
        for (const auto &[nip, ident] : std::as_const(m_taxNumbers)) {
            // The typed text is not empty here, so an entry with an empty tax number never
            // matches.
            if (upperLatin(nip).contains(wanted))
                matching << ident;
        }
    }
    replaceItems(matching);
}

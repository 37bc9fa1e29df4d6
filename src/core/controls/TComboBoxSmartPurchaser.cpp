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
    m_taxNumbers.clear();
    m_taxNumbersSorted = false;
    const auto rows = readControlsQuery(sql, {identColumn, nipColumn});
    if (!rows)
        return;
    // All idents go in with one insertion: ten thousand customers added one by one cost the
    // list a model notification each.
    QStringList idents;
    idents.reserve(rows->size());
    QSet<QString> seenTaxNumbers;
    for (const QStringList &row : *rows) {
        const QString ident = trimControlCharacters(row.value(0));
        const QString nip = trimControlCharacters(row.value(1));
        if (ident.isEmpty())
            continue;
        idents << ident;
        if (!seenTaxNumbers.contains(nip)) {
            seenTaxNumbers.insert(nip);
            m_taxNumbers.append({nip, ident});
        }
    }
    addItems(idents);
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
    if (matching.isEmpty()) {
        if (!m_taxNumbersSorted) {
            QCollator collator;
            std::stable_sort(m_taxNumbers.begin(), m_taxNumbers.end(),
                             [&collator](const auto &a, const auto &b) {
                                 return collator.compare(a.first, b.first) < 0;
                             });
            m_taxNumbersSorted = true;
        }
        for (const auto &[nip, ident] : std::as_const(m_taxNumbers)) {
            if (upperLatin(nip).contains(wanted))
                matching << ident;
        }
    }
    replaceItems(matching);
}

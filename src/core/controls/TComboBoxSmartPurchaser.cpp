#include "TComboBoxSmartPurchaser.h"

#include "ControlsDatabase.h"

#include <StartupError.h>

TComboBoxSmartPurchaser::TComboBoxSmartPurchaser(QWidget *parent)
    : TComboBoxSmart(parent)
{}

void TComboBoxSmartPurchaser::FillFromDatabase(const QString &sql, const QString &identColumn,
                                               const QString &nipColumn)
{
    if (!isDatabaseReady())
        return;
    m_nipToIdent.clear();
    const auto rows = readControlsQuery(sql, {identColumn, nipColumn});
    if (!rows)
        return;
    // All idents go in with one insertion: ten thousand customers added one by one cost the
    // list a model notification each.
    QStringList idents;
    idents.reserve(rows->size());
    for (const QStringList &row : *rows) {
        const QString ident = trimControlCharacters(row.value(0));
        const QString nip = trimControlCharacters(row.value(1));
        if (ident.isEmpty())
            continue;
        idents << ident;
        m_nipToIdent.emplace(nip, ident);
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
        for (const auto &[nip, ident] : m_nipToIdent) {
            if (upperLatin(nip).contains(wanted))
                matching << ident;
        }
    }
    replaceItems(matching);
}

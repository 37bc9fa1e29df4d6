/*
 * Serves a note dialog from the current row of a grid: key and text are read from that row, and a
 * save writes the same note field back. The grid is borrowed and may be null; then key and text
 * are empty and saving fails.
 */
#include "IMemoBox.h"

#include <TDBGridTav.h>

namespace {

const QString noteField = QStringLiteral("Notatka");

QString ownerWord(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("dokumentu");
    case 1:
        return QStringLiteral("sprzedawcy");
    case 2:
        return QStringLiteral("nabywcy");
    case 3:
        return QStringLiteral("towaru");
    case 4:
        return QStringLiteral("osoby");
    case 5:
        return QStringLiteral("pojazdu");
    default:
        return QString();
    }
}

} // namespace

MemoBox::MemoBox(TDBGridTav *grid, int kind, const QString &keyFieldName)
    : m_grid(grid)
    , m_kind(kind)
    , m_keyFieldName(keyFieldName)
{}

// Frees the object itself, so it must come from new, as in createMemoBox, and must not be touched
// afterwards.
void MemoBox::release()
{
    delete this;
}

QString MemoBox::getCaption()
{
    // Kind 2 with key K7 gives "Notatka dla nabywcy: K7".
    const QString key = m_grid ? m_grid->currentFieldText(m_keyFieldName) : QString();
    return QLatin1String("Notatka dla ") + ownerWord(m_kind) + QLatin1String(": ") + key;
}

QString MemoBox::getText()
{
    return m_grid ? m_grid->currentFieldText(noteField) : QString();
}

int MemoBox::getMaxLength()
{
    return 250;
}

bool MemoBox::save(const QString &text)
{
    return m_grid && m_grid->SetSingleValue(noteField, text);
}

IMemoBox *createMemoBox(TDBGridTav *grid, int kind, const QString &keyFieldName)
{
    return new MemoBox(grid, kind, keyFieldName);
}

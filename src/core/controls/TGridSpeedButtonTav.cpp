#include "TGridSpeedButtonTav.h"

#include "TDBGridTav.h"

TGridSpeedButtonTav::TGridSpeedButtonTav(QWidget *parent)
    : TSpeedButtonTav(parent)
{
    // The grid moves on every click, whether by mouse, keyboard or code; connected first, so
    // the button's other handlers see the row it moved to.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_grid)
            return;
        switch (m_type) {
        case FIRST:
            m_grid->First();
            break;
        case PREV:
            m_grid->Prior();
            break;
        case NEXT:
            m_grid->Next();
            break;
        case LAST:
            m_grid->Last();
            break;
        case EMPTY:
            break;
        }
    });
}

void TGridSpeedButtonTav::beforeClick()
{
    if (m_grid)
        focusIfPossible(m_grid);
}

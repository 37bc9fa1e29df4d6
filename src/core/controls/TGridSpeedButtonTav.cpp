#include "TGridSpeedButtonTav.h"

#include "TDBGridTav.h"

TGridSpeedButtonTav::TGridSpeedButtonTav(QWidget *parent)
    : TSpeedButtonTav(parent)
{}

void TGridSpeedButtonTav::beforeClick()
{
    if (!m_grid)
        return;
    focusIfPossible(m_grid);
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
}

#pragma once

#include "TSpeedButtonTav.h"

#include <QPointer>

class TDBGridTav;

// The first / previous / next / last button under a list, bound to its grid.
class TGridSpeedButtonTav : public TSpeedButtonTav
{
    Q_OBJECT
    Q_PROPERTY(GridSpeedButtonTavType Type READ Type WRITE setType)

public:
    enum GridSpeedButtonTavType { EMPTY = 0, FIRST = 1, PREV = 2, NEXT = 3, LAST = 4 };
    Q_ENUM(GridSpeedButtonTavType)

    explicit TGridSpeedButtonTav(QWidget *parent = nullptr);

    TDBGridTav *Grid() const { return m_grid; }
    void setGrid(TDBGridTav *grid) { m_grid = grid; }
    GridSpeedButtonTavType Type() const { return m_type; }
    void setType(GridSpeedButtonTavType type) { m_type = type; }

protected:
    // Focuses the grid (the click then moves it); the parent is not focused.
    void beforeClick() override;

private:
    QPointer<TDBGridTav> m_grid;
    GridSpeedButtonTavType m_type = EMPTY;
};

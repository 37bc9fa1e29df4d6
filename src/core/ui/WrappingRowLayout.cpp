/*
 * Lays items out from left to right and starts a new row when the next one would cross the right
 * edge. Placing and measuring share arrange: setGeometry calls it to move the items,
 * heightForWidth only to learn the height, so both break rows at the same points. sizeHint asks
 * for a single row, while minimumSize lets the width shrink to the widest item.
 */
#include "WrappingRowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The extra room between two groups of buttons on one row.
constexpr int kGroupGap = 12;

} // namespace

WrappingRowLayout::WrappingRowLayout(QWidget *parent)
    : QHBoxLayout(parent)
{}

int WrappingRowLayout::gap() const
{
    if (spacing() >= 0)
        return spacing();
    // A negative spacing means none is set, so the style decides; its answer may be negative too,
    // which arrange raises to 0.
    const QWidget *owner = parentWidget();
    return owner ? owner->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, owner)
                 : 6;
}

int WrappingRowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int space = std::max(0, gap());

    struct Placed
    {
        QLayoutItem *item;
        int x;
        QSize size;
    };
    std::vector<std::vector<Placed>> rows(1);
    std::vector<int> heights(1, 0);
    int x = area.x();
    bool groupBreak = false;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        if (item->spacerItem()) {
            // A spacer before the first item adds nothing, and several in a row count as one
            // break.
            groupBreak = !rows.back().empty();
            continue;
        }
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        int at = x;
        if (!rows.back().empty())
            at += space + (groupBreak ? kGroupGap : 0);
        // With a width of 200 and a gap of 6, items of 90 and 80 take 0-90 and 96-176; a third of
        // 40 would end at 222, so it opens a row. An item wider than the area still gets placed,
        // because an empty row is not broken.
        if (!rows.back().empty() && at + size.width() > area.x() + area.width()) {
            rows.emplace_back();
            heights.push_back(0);
            at = area.x();
        }
        groupBreak = false;
        rows.back().push_back({item, at, size});
        heights.back() = std::max(heights.back(), size.height());
        x = at + size.width();
    }

    int y = area.y();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Only the first row can be empty, when there is nothing visible to place.
        if (rows[r].empty())
            continue;
        if (apply)
            for (const Placed &placed : rows[r])
                placed.item->setGeometry(QRect(placed.x,
                                               y + (heights[r] - placed.size.height()) / 2,
                                               placed.size.width(), placed.size.height()));
        y += heights[r] + space;
    }
    // Takes off the gap added after the last row: heights 30 and 24 with a gap of 6 move y by 66,
    // and 60 is used.
    const int used = y > area.y() ? y - space - area.y() : 0;
    return used + margins.top() + margins.bottom();
}

void WrappingRowLayout::setGeometry(const QRect &rect)
{
    // The QLayout version only records the rectangle; QHBoxLayout's own would put everything on
    // one row.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize WrappingRowLayout::sizeHint() const
{
    // Everything on one row.
    const QMargins margins = contentsMargins();
    int width = 0;
    int height = 0;
    int items = 0;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        if (item->spacerItem() || item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        width += size.width() + (items++ ? gap() : 0);
        height = std::max(height, size.height());
    }
    return QSize(width + margins.left() + margins.right(),
                 height + margins.top() + margins.bottom());
}

QSize WrappingRowLayout::minimumSize() const
{
    // The widest button alone on a row.
    const QMargins margins = contentsMargins();
    QSize widest;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        if (!item->spacerItem() && !item->isEmpty())
            widest = widest.expandedTo(item->sizeHint());
    }
    return widest + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrappingRowLayout::maximumSize() const
{
    return QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX);
}

Qt::Orientations WrappingRowLayout::expandingDirections() const
{
    return {};
}

bool WrappingRowLayout::hasHeightForWidth() const
{
    return true;
}

int WrappingRowLayout::heightForWidth(int width) const
{
    // The zero height does no harm, as rows break by width alone.
    return arrange(QRect(0, 0, width, 0), false);
}

int WrappingRowLayout::minimumHeightForWidth(int width) const
{
    // Items are not squeezed, so any less height would cut off the last row.
    return heightForWidth(width);
}

#pragma once

#include <QHBoxLayout>

class QLayoutItem;

// A row of buttons that goes on in further rows when the width runs short, so that every
// caption stays whole however narrow the window: items keep their preferred size and their
// order, a hidden one takes no room, and a stretch or spacer added between them marks the
// start of another group (a wider gap, or a new row where the row breaks). It is a
// QHBoxLayout for the code that fills it: insertWidget, count, itemAt and spacerItem work as
// there.
class WrappingRowLayout : public QHBoxLayout
{
    Q_OBJECT
public:
    explicit WrappingRowLayout(QWidget *parent = nullptr);

    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;

private:
    // Places the items in rect (when apply) and gives the height the rows take.
    int arrange(const QRect &rect, bool apply) const;
    int gap() const;
};

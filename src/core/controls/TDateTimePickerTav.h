#pragma once

#include <QDateEdit>

// The date field with a calendar pop-up. Esc closes the window unless the
// calendar is open (then only the calendar closes).
class TDateTimePickerTav : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDateTimePickerTav(QWidget *parent = nullptr);

    // True while the calendar pop-up is shown.
    bool DroppedDown() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

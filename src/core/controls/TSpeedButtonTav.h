#pragma once

#include "Customcontrolslogic.h"

#include <QToolButton>

// A flat tool button: caption and hint in the interface language. Before its
// click runs, the focus moves to the button's parent, so the field being edited
// finishes (its leave step runs) before the click handler sees the window.
class TSpeedButtonTav : public QToolButton, public TavLoadable
{
    Q_OBJECT

public:
    explicit TSpeedButtonTav(QWidget *parent = nullptr);

    // A click by code, with the same focus step as a click of the mouse.
    virtual void Click();

protected:
    void translateDesignTexts() override;
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Runs just before the click of the mouse is delivered.
    virtual void beforeClick();
};

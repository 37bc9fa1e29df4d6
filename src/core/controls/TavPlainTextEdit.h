#pragma once

#include "Customcontrolslogic.h"

#include <QPlainTextEdit>

// What the two multi-line fields share: focus colour, Ctrl+A, Esc closes the
// window, Enter starts a new line, and an optional length limit.
class TavPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)

public:
    explicit TavPlainTextEdit(QWidget *parent = nullptr);

    // The longest text that can be typed or pasted; 0 means no limit.
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int length);

    virtual void DoEnter();
    virtual void DoExit();

Q_SIGNALS:
    void OnEnter();
    void OnExit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TavFocusTracker m_focus;
    void cutOverflow(int position, int charsRemoved, int charsAdded);

    int m_maxLength = 0;
    bool m_cutting = false;
};

#pragma once

#include "Customcontrolslogic.h"

#include <QLineEdit>

// The one-line input field of every window: focus colour, Enter commits
// (leave step, then enter step, focus stays), Esc closes the window, and the
// text can be kept in the ini store.
class TEditTav : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString IniBlock READ IniBlock WRITE setIniBlock)
    Q_PROPERTY(QString IniRecord READ IniRecord WRITE setIniRecord)
    Q_PROPERTY(bool IniSupport READ IniSupport WRITE setIniSupport)

public:
    explicit TEditTav(QWidget *parent = nullptr);
    TAV_INI_ACCESSORS

    // Shows the text without the control characters and blanks at its ends;
    // a text longer than maxLength() is cut to it and the user is warned.
    void SetText(const QString &text);

    void Load(IIniFiler *ini, const QString &section);
    void Save(IIniFiler *ini, const QString &section);

    // The on-enter and on-leave steps: colour and the OnEnter / OnExit signal.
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
    TavIniBinding m_ini;
};

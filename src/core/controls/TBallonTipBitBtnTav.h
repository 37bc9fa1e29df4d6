#pragma once

#include "TBitBtnTav.h"

#include <QPointer>

class QFrame;

// A small information button that shows a balloon with a title and a text
// while the mouse rests on it. It is not reached with Tab.
class TBallonTipBitBtnTav : public TBitBtnTav
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE setTitle)
    Q_PROPERTY(QString Text READ Text WRITE setBalloonText)

public:
    explicit TBallonTipBitBtnTav(QWidget *parent = nullptr);
    ~TBallonTipBitBtnTav() override;

    QString Title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString Text() const { return m_text; }
    void setBalloonText(const QString &text) { m_text = text; }

    // The balloon while it is shown, else null.
    QFrame *balloon() const { return m_balloon; }
    void showBalloon();
    void hideBalloon();

protected:
    void translateDesignTexts() override;
    bool event(QEvent *event) override;

private:
    QString m_title;
    QString m_text;
    QPointer<QFrame> m_balloon;
};

/*
 * Shows a small tooltip-like window with a title and a text while the mouse rests on the button. A
 * ToolTip event reaches event(), which calls showBalloon(); Leave and Hide events lead to
 * hideBalloon(). The frame is built on the first showing, then kept and refilled from the title
 * and text at every later one.
 */
#include "TBallonTipBitBtnTav.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

TBallonTipBitBtnTav::TBallonTipBitBtnTav(QWidget *parent)
    : TBitBtnTav(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

TBallonTipBitBtnTav::~TBallonTipBitBtnTav()
{
    // The balloon has no parent widget, so Qt's parent-child clean-up would not delete it.
    // Deleting null is harmless when it was never shown.
    delete m_balloon;
}

void TBallonTipBitBtnTav::translateDesignTexts()
{
    TBitBtnTav::translateDesignTexts();
    m_title = translateCaption(m_title);
    m_text = translateCaption(m_text);
}

void TBallonTipBitBtnTav::showBalloon()
{
    if (!m_balloon) {
        m_balloon = new QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_balloon->setAttribute(Qt::WA_ShowWithoutActivating);
        m_balloon->setFrameShape(QFrame::Box);
        // Cream background (255, 251, 240) and black text.
        m_balloon->setStyleSheet(
            QStringLiteral("QFrame { background: #FFFBF0; border: 1px solid #808080; } "
                           "QLabel { color: black; border: none; }"));
        auto *icon = new QLabel(m_balloon);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
        auto *title = new QLabel(m_balloon);
        title->setObjectName(QStringLiteral("balloonTitle"));
        title->setTextFormat(Qt::PlainText);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto *text = new QLabel(m_balloon);
        text->setObjectName(QStringLiteral("balloonText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        auto *head = new QHBoxLayout;
        head->addWidget(icon);
        head->addWidget(title, 1);
        auto *layout = new QVBoxLayout(m_balloon);
        layout->addLayout(head);
        layout->addWidget(text);
    }
    // Labels are found by object name, so these names must match the ones set when the frame was
    // built.
    m_balloon->findChild<QLabel *>(QStringLiteral("balloonTitle"))->setText(m_title);
    m_balloon->findChild<QLabel *>(QStringLiteral("balloonText"))->setText(m_text);
    // The size must follow the new texts before the width is used for centring.
    m_balloon->adjustSize();
    // Centred below the button.
    const QPoint below = mapToGlobal(QPoint(width() / 2, height()));
    // With a balloon 200 wide, its left edge lies 100 left of the button's centre.
    m_balloon->move(below.x() - m_balloon->width() / 2, below.y());
    m_balloon->show();
}

void TBallonTipBitBtnTav::hideBalloon()
{
    if (m_balloon)
        m_balloon->hide();
}

bool TBallonTipBitBtnTav::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        showBalloon();
        // Returning here keeps the base class from showing the ordinary tooltip too.
        return true;
    case QEvent::Leave:
    case QEvent::Hide:
        hideBalloon();
        break;
    default:
        break;
    }
    return TBitBtnTav::event(event);
}

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Answers the next modal window of the class as soon as it shows. A modal window of another
// class, one still open after the answer, or none within ten seconds is rejected or noted as a
// failure, so that no test waits on a modal loop. `answered` (when given) tells whether the
// wanted window showed.
inline void whenModalShown(const char *className, std::function<void(QWidget *)> action,
                           bool *answered = nullptr)
{
    if (answered)
        *answered = false;
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const QString wanted = QString::fromLatin1(className);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, clock, wanted, action, answered] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (clock->elapsed() > 10000) {
                ADD_FAILURE() << "no modal window " << wanted.toStdString() << " showed";
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        const QString shown = QString::fromLatin1(modal->metaObject()->className());
        if (shown == wanted) {
            if (answered)
                *answered = true;
            action(modal);
        } else {
            ADD_FAILURE() << "modal window " << shown.toStdString() << " instead of "
                          << wanted.toStdString();
        }
        if (modal->isVisible())
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
    });
    poll->start();
}

// While it lives, a modal window that nobody answers within two seconds is noted as a failure
// (with its class and title) and closed, so that an unexpected window never hangs a test.
class UnansweredModalGuard
{
public:
    UnansweredModalGuard()
        : m_timer(std::make_unique<QTimer>())
    {
        m_timer->setInterval(100);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal != m_seen) {
                m_seen = modal;
                m_since.start();
                return;
            }
            if (!modal || m_since.elapsed() < 2000)
                return;
            QString texts;
            for (const QLabel *label : modal->findChildren<QLabel *>())
                texts += QLatin1Char(' ') + label->text();
            ADD_FAILURE() << "unanswered modal window " << modal->metaObject()->className() << " \""
                          << modal->windowTitle().toStdString() << "\":" << texts.toStdString();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            m_seen = nullptr;
        });
        m_timer->start();
    }

private:
    std::unique_ptr<QTimer> m_timer;
    QWidget *m_seen = nullptr;
    QElapsedTimer m_since;
};

// Notes every modal window as it opens (its class and, for a notice, its text) and closes it,
// as a reader who has read it and keeps it for next time would.
class ModalLog
{
public:
    ModalLog()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QString text;
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblStatement")))
                text = label->text();
            m_seen << QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char(':')
                          + text;
            dialog->reject();
        });
        m_poll.start(10);
    }
    QStringList seen() const { return m_seen; }

private:
    QTimer m_poll;
    QStringList m_seen;
};

#pragma once

// For tests of what the screen shows: the event loop runs until every layout has settled.
// Header only.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>

// Runs the event loop until a turn hands out no layout request: nested layouts pass a new size
// up one level per turn, each level in a request of its own, so the number of turns depends on
// the widgets, never on time. False when requests still came after timeoutMs (a layout that
// never settles).
inline bool layoutsSettled(int timeoutMs = 10000)
{
    class Counter : public QObject
    {
    public:
        int seen = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::LayoutRequest)
                ++seen;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    const QDeadlineTimer deadline(timeoutMs);
    bool settled = false;
    while (!settled && !deadline.hasExpired()) {
        counter.seen = 0;
        QCoreApplication::processEvents();
        settled = counter.seen == 0;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return settled;
}

#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QEventLoop;

// Runs a blocking network call on a thread of its own while the calling window keeps
// processing events: it stays painted, its progress bar moves and its Cancel button works.
// The work must own (or share) everything it touches, because a cancelled work is not
// stopped: it runs to its end on its own, bounded by its time-outs, and its result is
// dropped.
class GusBackgroundCall : public QObject
{
    Q_OBJECT

public:
    explicit GusBackgroundCall(QObject *parent = nullptr);
    ~GusBackgroundCall() override;

    // Starts the work and returns when it has finished (true) or cancel() was called
    // first (false). Not re-entrant: a second run while one waits returns false at once.
    bool run(std::function<void()> work);
    // Ends the wait of run() with false; nothing happens when no work is waited for.
    void cancel();
    bool isRunning() const { return !m_loop.isNull(); }

private:
    QPointer<QEventLoop> m_loop;
};

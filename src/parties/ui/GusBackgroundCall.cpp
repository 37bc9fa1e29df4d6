/*
 * Waits in a local event loop while a detached thread does the work; the loop's exit code, 0 for
 * finished and 1 for cancelled, becomes the result of run.
 */
#include "GusBackgroundCall.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <thread>

GusBackgroundCall::GusBackgroundCall(QObject *parent)
    : QObject(parent)
{}

GusBackgroundCall::~GusBackgroundCall()
{
    cancel();
}

bool GusBackgroundCall::run(std::function<void()> work)
{
    if (isRunning())
        return false;
    QEventLoop loop;
    m_loop = &loop;
    // The thread keeps its own guarded pointer because m_loop may already belong to a later run
    // when a cancelled work ends.
    QPointer<QEventLoop> waiting(&loop);
    std::thread([work = std::move(work), waiting]() {
        work();
        // Back on the application's thread: the loop may be gone by then (cancelled).
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [waiting]() {
                if (waiting)
                    waiting->exit(0);
            },
            Qt::QueuedConnection);
    }).detach();
    const int code = loop.exec();
    m_loop.clear();
    return code == 0;
}

void GusBackgroundCall::cancel()
{
    if (m_loop)
        m_loop->exit(1);
}

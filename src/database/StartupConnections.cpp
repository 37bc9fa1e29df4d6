#include "StartupConnections.h"

#include <FbClient.h>
#include <FbError.h>
#include <Statement.h>

#include <future>
#include <memory>
#include <thread>

namespace {

struct Started
{
    std::thread worker;
    std::unique_ptr<fb::Attachment> attachment;
    fb::ConnectionParams params;
    // Ready once the thread's attach has succeeded or failed.
    std::shared_future<void> attached;
};

Started &started(StartupConnection which)
{
    static Started connections[3];
    return connections[int(which)];
}

bool sameConnection(const fb::ConnectionParams &a, const fb::ConnectionParams &b)
{
    return a.server == b.server && a.path == b.path && a.user == b.user
           && a.password == b.password && a.role == b.role;
}

// Waits for the thread and hands out what it opened, if anything.
std::unique_ptr<fb::Attachment> finished(Started &s)
{
    if (s.worker.joinable())
        s.worker.join();
    return std::move(s.attachment);
}

void drop(std::unique_ptr<fb::Attachment> attachment)
{
    if (!attachment)
        return;
    try {
        attachment->detach();
    } catch (...) {
        // A connection that cannot be closed cleanly is let go with the object.
    }
}

void open(fb::Attachment *attachment, const fb::ConnectionParams &params,
          const StartupWork &work, std::promise<void> attached, std::shared_future<void> after,
          bool closeAfterWork)
{
    if (after.valid())
        after.wait();
    try {
        attachment->attach(params);
    } catch (...) {
        attached.set_value();
        return;
    }
    attached.set_value();
    if (work) {
        try {
            fb::TransactionOptions options;
            options.readOnly = true;
            fb::Transaction transaction(*attachment, options);
            transaction.start();
            work(*attachment, transaction);
            transaction.commit();
        } catch (...) {
            // The work is only done ahead; the connection stays usable.
        }
    }
    if (closeAfterWork) {
        try {
            attachment->detach();
        } catch (...) {
            // Let go of all the same: nothing waits for this connection.
        }
    }
}

} // namespace

void prepareStatements(fb::Attachment &attachment, fb::Transaction &transaction,
                       const QStringList &statements)
{
    for (const QString &sql : statements) {
        try {
            fb::Statement statement(attachment, transaction, sql);
        } catch (const fb::Error &) {
            // A table the schema does not have yet: the upgrade makes it.
        }
    }
}

void startStartupConnection(StartupConnection which, const fb::ConnectionParams &params,
                            const StartupWork &work)
{
    Started &s = started(which);
    drop(finished(s));
    // The client prepares the process environment (the engine's lock folder) on its first
    // use: done here, before another thread runs, as the environment is not thread-safe.
    fb::master();
    s.params = params;
    s.attachment = std::make_unique<fb::Attachment>();
    std::promise<void> attached;
    s.attached = attached.get_future().share();
    // The engine makes a connection that comes while another one is opening the same file
    // wait about a second: the reading connection comes once the main one has it open.
    const bool reading = which == StartupConnection::Reading;
    const Started &main = started(StartupConnection::Main);
    std::shared_future<void> after
        = reading && main.attached.valid() ? main.attached : std::shared_future<void>();
    s.worker = std::thread(open, s.attachment.get(), params, work, std::move(attached),
                           std::move(after), reading);
}

bool takeStartupConnection(StartupConnection which, fb::Attachment &into,
                           const fb::ConnectionParams &params)
{
    Started &s = started(which);
    const fb::ConnectionParams startedWith = s.params;
    std::unique_ptr<fb::Attachment> attachment = finished(s);
    if (!attachment || !attachment->isAttached() || !sameConnection(startedWith, params)) {
        drop(std::move(attachment));
        return false;
    }
    into.takeOver(*attachment);
    return true;
}

void waitForStartupConnection(StartupConnection which)
{
    Started &s = started(which);
    if (s.worker.joinable())
        s.worker.join();
}

void dropStartupConnections()
{
    for (StartupConnection which :
         {StartupConnection::Reading, StartupConnection::Main, StartupConnection::Scratch})
        drop(finished(started(which)));
}

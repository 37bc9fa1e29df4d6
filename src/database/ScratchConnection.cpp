#include "ScratchConnection.h"

#include <FbClient.h>

#include <memory>
#include <thread>

namespace {

struct Started
{
    std::thread worker;
    std::unique_ptr<fb::Attachment> attachment;
    fb::ConnectionParams params;
};

Started &started()
{
    static Started instance;
    return instance;
}

bool sameConnection(const fb::ConnectionParams &a, const fb::ConnectionParams &b)
{
    return a.server == b.server && a.path == b.path && a.user == b.user
           && a.password == b.password;
}

// Waits for the thread and hands out what it opened, if anything.
std::unique_ptr<fb::Attachment> finished()
{
    Started &s = started();
    if (s.worker.joinable())
        s.worker.join();
    return std::move(s.attachment);
}

} // namespace

void startScratchConnection(const fb::ConnectionParams &params)
{
    dropScratchConnection();
    // The client prepares the process environment (the engine's lock folder) on its first
    // use: done here, before another thread runs, as the environment is not thread-safe.
    fb::master();
    Started &s = started();
    s.params = params;
    s.attachment = std::make_unique<fb::Attachment>();
    fb::Attachment *attachment = s.attachment.get();
    s.worker = std::thread([attachment, params] {
        try {
            attachment->attach(params);
        } catch (...) {
            // Met again, and told, by the connect.
        }
    });
}

bool takeScratchConnection(fb::Attachment &into, const fb::ConnectionParams &params)
{
    const fb::ConnectionParams startedWith = started().params;
    std::unique_ptr<fb::Attachment> attachment = finished();
    if (!attachment || !attachment->isAttached() || !sameConnection(startedWith, params))
        return false;
    into.takeOver(*attachment);
    return true;
}

void dropScratchConnection()
{
    std::unique_ptr<fb::Attachment> attachment = finished();
    if (!attachment)
        return;
    try {
        attachment->detach();
    } catch (...) {
        // A connection that cannot be closed cleanly is let go with the object.
    }
}

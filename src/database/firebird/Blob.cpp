/*
 * Moves whole blobs between memory and the database in pieces of at most 32768 bytes, within the
 * caller's transaction. Both directions open a handle, put it under a guard, loop over the pieces
 * and close it. A failed call throws, and the guard then discards the open handle.
 */
#include "Blob.h"

#include "FbInternal.h"

namespace fb {

using detail::Status;

namespace {

// Segments are limited to 64 KB - 1 by the protocol.
constexpr unsigned segmentSize = 32768;

// Only acts when an exception unwinds past an open blob; a failed cancel falls back to release,
// since a destructor must not throw.
struct BlobGuard
{
    Firebird::IBlob *blob;
    ~BlobGuard()
    {
        if (blob) {
            Status status;
            blob->cancel(&status);
            if (status.failed())
                blob->release();
        }
    }
};

} // namespace

QByteArray readBlob(const detail::TransactionState &transaction, ISC_QUAD id)
{
    Status status;
    Firebird::IBlob *blob = transaction.attachment->checked()->openBlob(
        &status, transaction.checked(), &id, 0, nullptr);
    status.check();
    BlobGuard guard{blob};
    QByteArray bytes;
    char segment[segmentSize];
    for (;;) {
        unsigned length = 0;
        const int result = blob->getSegment(&status, segmentSize, segment, &length);
        status.check();
        // RESULT_SEGMENT means the segment outgrew the buffer: these bytes count, and the next
        // call continues it.
        if (result == Firebird::IStatus::RESULT_OK || result == Firebird::IStatus::RESULT_SEGMENT)
            bytes.append(segment, int(length));
        else
            break;
    }
    blob->close(&status);
    status.check();
    // A successful close has used up the handle, so the guard must not cancel it.
    guard.blob = nullptr;
    return bytes;
}

ISC_QUAD createBlob(const detail::TransactionState &transaction, const QByteArray &bytes)
{
    ISC_QUAD id{};
    Status status;
    Firebird::IBlob *blob = transaction.attachment->checked()->createBlob(
        &status, transaction.checked(), &id, 0, nullptr);
    status.check();
    BlobGuard guard{blob};
    // 70000 bytes go out as 32768, 32768 and 4464; an empty array writes no segment and still
    // yields a blob id.
    for (qsizetype done = 0; done < bytes.size();) {
        const unsigned length = unsigned(qMin<qsizetype>(segmentSize, bytes.size() - done));
        blob->putSegment(&status, length, bytes.constData() + done);
        status.check();
        done += length;
    }
    blob->close(&status);
    status.check();
    guard.blob = nullptr;
    return id;
}

} // namespace fb

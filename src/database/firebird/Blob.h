#pragma once

// Blob transfer for the statement layer: whole blobs in and out of memory.

#include <QByteArray>

#include <ibase.h>

namespace fb {
namespace detail {
struct TransactionState;
}

// Reads the whole blob. Throws fb::Error.
QByteArray readBlob(const detail::TransactionState &transaction, ISC_QUAD id);
// Writes a new blob holding the bytes and returns its id, to be bound to a parameter.
// Text blobs are declared UTF8 by the caller, so the server converts them on assignment.
ISC_QUAD createBlob(const detail::TransactionState &transaction, const QByteArray &bytes);

} // namespace fb

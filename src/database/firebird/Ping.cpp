/*
 * Asks the client to ping the server and lets Status::check() throw the reported failure.
 */
#include "Ping.h"

#include "Attachment.h"
#include "FbInternal.h"

namespace fb {

void ping(Attachment &attachment)
{
    const auto state = attachment.state();
    if (!state->handle)
        return;
    detail::Status status;
    state->handle->ping(&status);
    status.check();
}

} // namespace fb

#pragma once

namespace fb {

class Attachment;

// One round trip to the server over the connection: throws fb::Error when the connection is
// gone (the server stopped, the network cut). Nothing happens when it is not connected.
void ping(Attachment &attachment);

} // namespace fb

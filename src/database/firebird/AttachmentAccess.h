#pragma once

#include "Attachment.h"

namespace fb {

// What a connection asks of the database as it opens it, beside the connection itself (the
// server's shutdown modes). Only an administrator of the database may ask either.
enum class Access {
    Normal,
    // Shuts the database down at once to this one connection, ending every other: no other
    // connection can be made while it is open, and only one afterwards, until the database
    // is brought online again (or dropped and created anew).
    Single,
    // Shuts the database down at once to no connection at all, ending every one: the server
    // refuses this connection too, and every later one, until the database is brought online
    // again. gbak working through the server's service manager still replaces it.
    Closed,
    // Brings a shut-down database back for everyone.
    Online,
};

// Opens the database as Attachment::attach does, asking for the access given. Throws
// fb::Error on failure, the server's refusal included.
void attachWithAccess(Attachment &attachment, const ConnectionParams &params, Access access);

} // namespace fb

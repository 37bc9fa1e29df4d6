#pragma once

#include <Attachment.h>

// The first connection of a process starts the embedded engine: its libraries, character
// sets and ICU, some tens of milliseconds that a start would wait for. The scratch database
// (the program's own work file) is therefore opened on a thread of its own while the windows
// are built, and the data module's connect takes that connection over. Nothing is reported
// from the thread: whatever fails there fails again, and is told, when the connect opens the
// file itself.
void startScratchConnection(const fb::ConnectionParams &params);
// Waits for the connection started above. When it is open with these parameters it becomes
// `into`'s connection and true is answered; otherwise it is closed and false answered.
bool takeScratchConnection(fb::Attachment &into, const fb::ConnectionParams &params);
// Waits for it and closes it, for a start that ends before connecting.
void dropScratchConnection();

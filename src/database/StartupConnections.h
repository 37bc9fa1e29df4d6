#pragma once

#include <Attachment.h>
#include <Transaction.h>

#include <QStringList>

#include <functional>

// The first connection of a process starts the embedded engine (its libraries, character
// sets and ICU), and the first statements on a table read its description from the system
// tables: some tens of milliseconds each that a start would wait for. The program's two
// databases are therefore opened on threads of their own while the windows are built, and
// the data module's connect takes the connections over. Nothing is reported from the
// threads: whatever fails there fails again, and is told, when the connect opens the file
// itself.
enum class StartupConnection
{
    // The working database; opened early only when it is this computer's file the program
    // has accepted before (see TFormDatabase::acceptedMainParamsFor).
    Main,
    // The scratch database, the program's own work file.
    Scratch,
    // A second connection to the working database that reads ahead what the set-up after
    // the connect shows, beside the main one preparing what the connect opens. It opens
    // the file once the main connection has it open, is never taken over, and closes
    // itself when its work is done.
    Reading,
};

// Work done ahead on the connection, on its thread, in one read-only snapshot transaction;
// what it throws is dropped.
using StartupWork = std::function<void(fb::Attachment &, fb::Transaction &)>;

// Opens the connection on a thread of its own and does the work there.
void startStartupConnection(StartupConnection which, const fb::ConnectionParams &params,
                            const StartupWork &work = StartupWork());
// Prepares the statements and lets them go: the descriptions of their tables stay with the
// connection, so the same statements are prepared quickly on it later.
void prepareStatements(fb::Attachment &attachment, fb::Transaction &transaction,
                       const QStringList &statements);
// Waits for the connection started above. When it is open with these parameters it becomes
// `into`'s connection and true is answered; otherwise it is closed and false answered.
bool takeStartupConnection(StartupConnection which, fb::Attachment &into,
                           const fb::ConnectionParams &params);
// Waits for the connection's thread to be done, leaving the connection as it is (the
// reading connection is closed by then).
void waitForStartupConnection(StartupConnection which);
// Waits for both and closes what was not taken, for a start that ends before connecting.
void dropStartupConnections();

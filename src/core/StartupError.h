#pragma once

#include <QString>

// The process-wide start-up error state: the most severe problem recorded
// since the last reset (lower is more severe) and a number that belongs to it.
// The database counts as usable only at the two mildest levels.
enum class StartupErrorLevel {
    NoFirebirdService = 0,   // no service of the database server exists
    ServiceNotOpened = 1,    // a server service cannot be opened; detail = system error code
    ServiceAccessDenied = 2, // a server service cannot be opened: access denied
    NoConnection = 3,        // no connection with the database
    SchemaTooOld = 4,        // schema below the expected version; detail = version reached
    TablesNotOpened = 5,     // the main tables cannot be opened
    MainWindowSettings = 6,  // the main window failed to load its settings
    None = 7                 // nothing recorded
};

// True when a record of the level `next` replaces the state at level `current`:
// only an equally or more severe problem does (an equal one replaces the detail).
bool startupErrorReplaces(int current, int next);

// Stores level and detail when the level is not milder than the recorded one.
void recordStartupError(int level, int detail = 0);
void recordStartupError(StartupErrorLevel level, int detail = 0);
// Back to "nothing recorded": level 7, detail 0.
void resetStartupError();
int startupErrorLevel();
int startupErrorDetail();
// True when the database may be used (level 6 or 7).
bool isDatabaseReady();

// The cause behind the recorded database problem, as one line for the user: the file,
// the engine's own reason and where the log is. Recording it also writes the line to
// standard error, so a start from a terminal shows it even when no window can. A reset
// clears it.
void recordStartupErrorCause(const QString &file, const QString &reason);
// The line recorded since the last reset; empty when none.
QString startupErrorCause();
// The line itself, as recordStartupErrorCause words it.
QString startupErrorCauseLine(const QString &file, const QString &reason);
// The same line for the user, while the log gets `loggedFile` and `loggedReason`: for what
// the user typed, which the log keeps only where it cannot be a secret.
QString startupErrorCauseLine(const QString &file, const QString &reason, const QString &loggedFile,
                              const QString &loggedReason);

#pragma once

// Makes SIGTERM, SIGINT and SIGHUP end the program the way closing its main window does:
// open modal dialogs are cancelled, the main window closes, and the normal shutdown saves
// the settings and detaches the database before the process ends with code 0. A long job
// that keeps the window painted finishes first; the main loop ends when it returns.
//
// The embedded Firebird engine installs its own SIGINT and SIGTERM handlers when it loads
// and would close every attachment of the process on such a signal, leaving the program
// running on a dead database. Installing also vetoes that engine shutdown through the
// engine's shutdown callback, so the signal reaches our handler whether the engine loaded
// before or after this call (the engine passes signals on to handlers it found in place).
//
// Call once, on the UI thread, after the application object exists.
void installSignalShutdown();

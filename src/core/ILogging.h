#pragma once

#include <QString>

// The program's one logger: error lines and optional debug lines in the "logs"
// file of the data folder. Modes: 0 nothing, 1 append to the file, 2 append and
// show the text in the error message box. Never throws, never reports itself.
class ILogging
{
public:
    virtual void init(const QString &logPath, int errorMode, int debugMode) = 0;
    virtual void error(const QString &text) = 0;
    virtual void debug(const QString &text) = 0;
    // A note of something the program did for the user (a leftover removed, an interrupted
    // restore finished): written wherever errors are, never shown as an error.
    virtual void info(const QString &text) { debug(text); }
    virtual ~ILogging() = default;
};

// The single process-wide logger; it exists before anything else and is never deleted.
ILogging *getLogging();

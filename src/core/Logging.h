#pragma once

#include "ILogging.h"

#include <QString>

#include <mutex>

// The logger behind getLogging(). Each line is "LEVEL: yyyy-MM-dd HH:mm:ss text"
// appended to the log file, which is opened and closed for every line so the
// log is complete on disk even after an abrupt end.
class Logging : public ILogging
{
public:
    Logging() = default;
    Logging(const Logging &) = delete;
    Logging &operator=(const Logging &) = delete;

    void init(const QString &logPath, int errorMode, int debugMode) override;
    // The file the lines go to; empty before init.
    QString logPath();
    void error(const QString &text) override;
    void debug(const QString &text) override;
    void info(const QString &text) override;
    ~Logging() override = default;

private:
    void log(int mode, const char *level, const QString &text);
    void writeLine(const char *level, const QString &text);

    // Lines also come from the archive worker thread; the lock keeps each
    // line whole and the settings consistent.
    std::mutex m_mutex;
    QString m_logPath;
    int m_errorMode = 0;
    int m_debugMode = 0;
};

// The log file of the program's logger; empty before it is set up.
QString logFilePath();

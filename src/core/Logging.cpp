#include "Logging.h"
#include "Files.h"
#include "MessageBox.h"
#include "Weakmethods.h"

#include <QFile>

#include <cstdio>

ILogging *getLogging()
{
    static Logging logging;
    return &logging;
}

void Logging::init(const QString &logPath, int errorMode, int debugMode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logPath = logPath;
    m_errorMode = errorMode;
    m_debugMode = debugMode;
}

QString Logging::logPath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logPath;
}

QString logFilePath()
{
    return static_cast<Logging *>(getLogging())->logPath();
}

void Logging::error(const QString &text)
{
    int mode;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        mode = m_errorMode;
    }
    log(mode, "ERROR", text);
}

void Logging::debug(const QString &text)
{
    int mode;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        mode = m_debugMode;
    }
    log(mode, "DEBUG", text);
}

void Logging::info(const QString &text)
{
    int mode;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        mode = m_errorMode;
    }
    // Kept with the errors in the file, but a note is never put in front of the user.
    log(mode == 2 ? 1 : mode, "INFO", text);
}

void Logging::log(int mode, const char *level, const QString &text)
{
    if (mode != 1 && mode != 2)
        return;
    writeLine(level, text);
    // The box is modal; it is shown outside the lock so that a line logged
    // from another thread meanwhile is not held up.
    if (mode == 2)
        showMessageBox(mtError, text);
}

void Logging::writeLine(const char *level, const QString &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_logPath.isEmpty())
        return;
    // The log belongs to this computer: its lines read as its other logs do.
    const QDateTime now = currentLocalDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const QString line
        = QLatin1String(level) + QStringLiteral(": ")
          + QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d ", date.year(), date.month(),
                              date.day(), time.hour(), time.minute(), time.second())
          + text + QLatin1Char('\n');
    QFile file(m_logPath);
    // A log that cannot be written (a read-only data folder, a folder in its place) must
    // not swallow the very lines that explain why the program cannot work.
    if (!file.exists())
        createPrivateFile(m_logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "%s (%s: %s)\n", line.trimmed().toUtf8().constData(),
                     m_logPath.toUtf8().constData(), file.errorString().toUtf8().constData());
        std::fflush(stderr);
        return;
    }
    // One write of the whole line, so lines of two callers never interleave.
    if (file.write(line.toUtf8()) < 0) {
        std::fprintf(stderr, "%s", line.toUtf8().constData());
        std::fflush(stderr);
    }
    file.close();
}

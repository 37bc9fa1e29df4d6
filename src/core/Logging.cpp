#include "Logging.h"
#include "MessageBox.h"
#include "Weakmethods.h"

#include <QFile>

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
    QFile file(m_logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QDateTime now = currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const QString line
        = QLatin1String(level) + QStringLiteral(": ")
          + QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d ", date.year(), date.month(),
                              date.day(), time.hour(), time.minute(), time.second())
          + text + QLatin1Char('\n');
    // One write of the whole line, so lines of two callers never interleave.
    file.write(line.toUtf8());
    file.close();
}

#pragma once

#include "ILogging.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Points the process-wide logger at a file of its own for one test and hands back the
// texts of the error lines written meanwhile (without the level, date and time).
class ErrorLogCapture
{
public:
    ErrorLogCapture() { getLogging()->init(m_dir.filePath("logs"), 1, 0); }
    ~ErrorLogCapture() { getLogging()->init(QString(), 0, 0); }
    ErrorLogCapture(const ErrorLogCapture &) = delete;
    ErrorLogCapture &operator=(const ErrorLogCapture &) = delete;

    QStringList errors() const
    {
        QFile file(m_dir.filePath("logs"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            // "ERROR: yyyy-MM-dd HH:mm:ss text"
            if (line.startsWith(QLatin1String("ERROR: ")))
                texts << line.section(' ', 3);
        }
        return texts;
    }

private:
    QTemporaryDir m_dir;
};

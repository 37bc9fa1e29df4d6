#pragma once

#include <ILogging.h>

#include <QString>
#include <QStringList>

// Collects the error, debug and information lines the code under test writes.
class RecordingLog : public ILogging
{
public:
    void init(const QString &, int, int) override {}
    void error(const QString &text) override { errors << text; }
    void debug(const QString &text) override { debugs << text; }
    void info(const QString &text) override { infos << text; }
    QStringList errors;
    QStringList debugs;
    QStringList infos;
};

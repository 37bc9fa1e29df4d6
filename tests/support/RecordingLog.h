#pragma once

#include <ILogging.h>

#include <QString>
#include <QStringList>

// Collects the error and debug lines the code under test writes.
class RecordingLog : public ILogging
{
public:
    void init(const QString &, int, int) override {}
    void error(const QString &text) override { errors << text; }
    void debug(const QString &text) override { debugs << text; }
    QStringList errors;
    QStringList debugs;
};

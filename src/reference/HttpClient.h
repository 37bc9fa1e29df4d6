#pragma once

#include <QString>

class ILogging;

// One blocking GET with a short time-out. Every failure (no connection, a
// time-out, an error status) is folded into the text "0", so the caller tests
// one value.
class HttpClient
{
public:
    // The logger is borrowed.
    explicit HttpClient(ILogging *logger);

    // The body of a 200 answer as text (UTF-8 unless the answer names another
    // character set), otherwise "0". A 200 answer with an empty body gives "".
    QString Get(const QString &url);

    // Time-outs of one request, in milliseconds.
    static constexpr int connectTimeoutMs = 3000;
    static constexpr int totalTimeoutMs = 10000;

private:
    ILogging *m_logger;
};

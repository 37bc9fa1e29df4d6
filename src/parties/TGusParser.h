#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <map>

class ILogging;

// Client of the company register BIR of GUS. The register speaks SOAP 1.2 (WCF with
// WS-Addressing, answers possibly wrapped in an MTOM multipart); its data come back as an
// XML document inside the result text, which is parsed as XML, so entities arrive decoded.
// Every call blocks until the service answers, fails or runs out of time, and shows
// nothing: the numbered messages the user should see are collected for the window to show
// on its own thread (takeMessages). Not for use by two threads at once.
class TGusParser
{
public:
    // The answer of a search.
    enum class SearchResult {
        Found,     // one subject; the results hold its data
        NotFound,  // the register knows no subject of that number
        Ambiguous, // a person runs several businesses under the number
        Failed,    // no usable answer (connection, time-out, service error, session)
    };

    // The fixed path of the service below the configurable address.
    static const QString ServicePath;

    // serviceAddress: scheme and host of the service ("https://host"), without the path.
    // The logger is not owned.
    TGusParser(const QString &serviceAddress, ILogging *logger);

    // Time-outs (milliseconds) and the largest answer taken.
    void setLimits(int connectTimeoutMs, int totalTimeoutMs, qint64 maxAnswerBytes);

    // Opens a session with the user key; true when the register gave a session id. A
    // refused key gives false without a message; a failed exchange also queues message 176.
    bool Login(const QString &userKey);
    // Looks the search NIP up and fills the results (emptied first). When the register
    // says the session has expired, logs in once more with the last key and repeats.
    SearchResult Search();
    // The date of the register data; an invalid date when the answer cannot be read.
    QDate GetDataState();

    QString searchNip;
    QString searchRegon;

    bool isLoggedIn() const { return !m_sessionId.isEmpty(); }
    // The value under key; a key the results lack reads as empty and is added with an
    // empty value.
    QString value(const QString &key);
    const std::map<QString, QString> &results() const { return m_results; }
    // The numbered messages queued since the last call, oldest first.
    QList<int> takeMessages();

    // The text without its first and last character when it has at least 3; shorter
    // texts come back unchanged.
    static QString StripQuotes(const QString &text);

private:
    struct Answer
    {
        bool ok = false;
        QString result; // the operation's result text, entity-decoded once
    };

    Answer SendSoap(const QString &operation, const QString &parameterName,
                    const QString &parameterValue);
    Answer SendSoap(const QString &operation, const QList<QPair<QString, QString>> &parameters,
                    bool searchParameters);
    QString messageCode();
    void DownloadReport(const QString &regon, const QString &reportName);

    QString m_address;
    ILogging *m_logger;
    int m_connectTimeoutMs = 10000;
    int m_totalTimeoutMs = 30000;
    qint64 m_maxAnswerBytes = 2 * 1024 * 1024;
    QString m_sessionId;
    QString m_userKey;
    std::map<QString, QString> m_results;
    QList<int> m_messages;
};

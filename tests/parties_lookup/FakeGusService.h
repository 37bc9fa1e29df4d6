#pragma once

#include <FakeHttpServer.h>

#include <QString>

#include <map>
#include <mutex>
#include <string>

// A loopback stand-in for the GUS BIR register: SOAP 1.2 answers wrapped in an MTOM
// multipart as the real service sends them, with the register's data document escaped
// inside the result element. It keeps one session, knows the subjects it is given by NIP
// and the full reports by report name, and can misbehave in the ways tests ask for.
class FakeGusService
{
public:
    enum class Mode {
        Normal,
        CaptivePortal, // a hotel network's HTML log-in page with status 200
        ServerError,   // status 500 with a SOAP fault
        Slow,          // answers only after slowMs
        Truncated,     // the connection drops halfway through the answer
        Huge,          // a 10 MB answer
        NoResult,      // a well-formed envelope without the result element
    };

    static const std::string ServicePath;

    FakeGusService();

    // "http://127.0.0.1:<port>", the service address without the path.
    QString address() const { return m_server.baseUrl(); }
    FakeHttpServer &server() { return m_server; }

    void setMode(Mode mode, int slowMs = 0);
    void setAcceptedKey(const std::string &key) { m_acceptedKey = key; }
    // The inner data document answered for a search by this NIP.
    void addSubject(const std::string &nip, const std::string &document);
    void addReport(const std::string &reportName, const std::string &document);
    // The next search with a valid session is answered as if the session had expired.
    void expireSessionOnce() { m_expireOnce = true; }
    // The inner search answer is replaced by this text as it is (for broken documents).
    void setRawSearchResult(const std::string &text) { m_rawSearch = text; }
    void setDataState(const std::string &text) { m_dataState = text; }

    // Session ids handed out so far, oldest first.
    std::vector<std::string> sessions() const;
    // Operation names of the requests received, in order.
    std::vector<std::string> operations() const;
    // The requests of one operation.
    std::vector<FakeHttpServer::ReceivedRequest> requestsOf(const std::string &operation) const;

    static std::string fixture(const QString &name);
    static std::string operationOf(const std::string &body);
    static std::string parameter(const std::string &body, const std::string &name);

private:
    void handle(const httplib::Request &request, httplib::Response &response);
    std::string envelope(const std::string &operation, const std::string &result) const;

    mutable std::mutex m_mutex;
    Mode m_mode = Mode::Normal;
    int m_slowMs = 0;
    std::string m_acceptedKey = "abcde12345abcde12345";
    std::map<std::string, std::string> m_subjects;
    std::map<std::string, std::string> m_reports;
    std::vector<std::string> m_sessions;
    std::string m_currentSession;
    std::string m_lastCode = "0";
    bool m_expireOnce = false;
    std::string m_rawSearch;
    std::string m_dataState = "10-12-2026";
    // Last, so it stops (and its handlers end) before the state they use goes away.
    FakeHttpServer m_server;
};

// The test data folder of this test program.
QString lookupFixturePath(const QString &relative);

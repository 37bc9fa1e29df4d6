/*
 * Stands in for the GUS BIR lookup service on a fake HTTP server, answering SOAP requests from
 * documents the test has registered. Each POST to the service path reaches handle, which reads the
 * operation from the body, applies the chosen failure mode, works out a result from the session
 * and the stored documents, and wraps it in a multipart envelope. A client logs in first and sends
 * the session back in the sid header; when a search or report comes back empty, GetValue tells the
 * message code. Handlers run on server threads, so the methods here take m_mutex around the fields
 * they share with the test.
 */
#include "FakeGusService.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <regex>

namespace {

const std::string kBoundary = "uuid:bc087375-9102-48d6-ae2d-c133e8ed89eb+id=8624";

// Result documents are XML carried as text inside a Result element, so their markup must be
// escaped. Going character by character keeps an inserted ampersand from being escaped again.
std::string escapeXml(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

const std::string FakeGusService::ServicePath = "/wsBIR/UslugaBIRzewnPubl.svc";

QString lookupFixturePath(const QString &relative)
{
    // The fixtures live in tests/data, named by its absolute path so the working folder and
    // the way the compiler names this source do not matter.
    return QDir(QStringLiteral(GARVANTO_TEST_FIXTURE_DIR)).filePath(relative);
}

std::string FakeGusService::fixture(const QString &name)
{
    QFile file(lookupFixturePath(QStringLiteral("gus-bir/") + name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll().toStdString();
}

FakeGusService::FakeGusService()
{
    // The handler keeps a pointer to this object, so the service must stay at its address while
    // the server runs.
    m_server.on("POST", ServicePath,
                [this](const httplib::Request &request, httplib::Response &response) {
                    handle(request, response);
                });
}

void FakeGusService::setMode(Mode mode, int slowMs)
{
    std::lock_guard lock(m_mutex);
    m_mode = mode;
    m_slowMs = slowMs;
}

void FakeGusService::addSubject(const std::string &nip, const std::string &document)
{
    std::lock_guard lock(m_mutex);
    m_subjects[nip] = document;
}

void FakeGusService::addReport(const std::string &reportName, const std::string &document)
{
    std::lock_guard lock(m_mutex);
    m_reports[reportName] = document;
}

std::vector<std::string> FakeGusService::sessions() const
{
    std::lock_guard lock(m_mutex);
    return m_sessions;
}

std::vector<std::string> FakeGusService::operations() const
{
    std::vector<std::string> names;
    for (const auto &request : m_server.requests())
        names.push_back(operationOf(request.body));
    return names;
}

std::vector<FakeHttpServer::ReceivedRequest>
FakeGusService::requestsOf(const std::string &operation) const
{
    std::vector<FakeHttpServer::ReceivedRequest> found;
    for (const auto &request : m_server.requests())
        if (operationOf(request.body) == operation)
            found.push_back(request);
    return found;
}

std::string FakeGusService::operationOf(const std::string &body)
{
    // Matches the opening tag with or without a namespace prefix. The name has to be followed by
    // whitespace or >, so a longer one such as ZalogujResponse is not taken for Zaloguj.
    static const std::regex pattern(
        "<(?:\\w+:)?(Zaloguj|DaneSzukajPodmioty|DanePobierzPelnyRaport|GetValue)[\\s>]");
    std::smatch match;
    return std::regex_search(body, match, pattern) ? match[1].str() : std::string();
}

std::string FakeGusService::parameter(const std::string &body, const std::string &name)
{
    // Takes the text between the opening tag and the next <, so the tag must carry no attributes.
    // A missing parameter and an empty one both give an empty string.
    const std::regex pattern("<(?:\\w+:)?" + name + ">([^<]*)</");
    std::smatch match;
    if (!std::regex_search(body, match, pattern))
        return std::string();
    std::string value = match[1].str();
    // The only entity our values need undone.
    for (size_t at; (at = value.find("&amp;")) != std::string::npos;)
        value.replace(at, 5, "&");
    return value;
}

std::string FakeGusService::envelope(const std::string &operation, const std::string &result) const
{
    const bool common = operation == "GetValue";
    const std::string ns = common ? "http://CIS/BIR/2014/07" : "http://CIS/BIR/PUBL/2014/07";
    const std::string action
        = common ? "http://CIS/BIR/2014/07/IUslugaBIR/" + operation + "Response"
                 : "http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/" + operation + "Response";
    // The blank line ends the part's headers. Content-ID has to equal the start parameter, and the
    // boundary the one named, in the Content-Type that handle sends.
    return "--" + kBoundary
           + "\r\nContent-ID: <http://tempuri.org/0>\r\nContent-Transfer-Encoding: 8bit\r\n"
             "Content-Type: application/xop+xml;charset=utf-8;type=\"application/soap+xml\"\r\n\r\n"
             "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
             "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header>"
             "<a:Action s:mustUnderstand=\"1\">"
           + action + "</a:Action></s:Header><s:Body><" + operation + "Response xmlns=\"" + ns
           + "\"><" + operation + "Result>" + escapeXml(result) + "</" + operation + "Result></"
           + operation + "Response></s:Body></s:Envelope>\r\n--" + kBoundary + "--\r\n";
}

void FakeGusService::handle(const httplib::Request &request, httplib::Response &response)
{
    const std::string operation = operationOf(request.body);
    const std::string sid = request.get_header_value("sid");
    // Copied under the lock, which is then released: pausing in Slow with the mutex held would
    // block the test's own calls for that time.
    Mode mode;
    int slowMs;
    {
        std::lock_guard lock(m_mutex);
        mode = m_mode;
        slowMs = m_slowMs;
    }
    const std::string contentType = "multipart/related; type=\"application/xop+xml\"; "
                                    "start=\"<http://tempuri.org/0>\"; boundary=\""
                                    + kBoundary + "\"; start-info=\"application/soap+xml\"";
    // Modes that return here leave session, message code and the one-off expiry untouched. Slow
    // only delays and then gives the normal answer; Truncated takes the normal way too and is cut
    // off at the end.
    switch (mode) {
    case Mode::CaptivePortal:
        response.status = 200;
        response.set_content("<!DOCTYPE html><html><head><title>Hotel Wi-Fi</title></head>"
                             "<body><form>Zaloguj się do sieci</form></body></html>",
                             "text/html");
        return;
    case Mode::ServerError:
        response.status = 500;
        response.set_content(
            "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><s:Fault>"
            "<s:Code><s:Value>s:Receiver</s:Value></s:Code><s:Reason><s:Text xml:lang=\"pl-PL\">"
            "Internal error</s:Text></s:Reason></s:Fault></s:Body></s:Envelope>",
            "application/soap+xml; charset=utf-8");
        return;
    case Mode::Slow:
        m_server.pause(slowMs);
        break;
    case Mode::Huge:
        response.status = 200;
        response.set_content(envelope(operation, std::string(10 * 1024 * 1024, 'x')),
                             contentType.c_str());
        return;
    case Mode::NoResult:
        response.status = 200;
        // The envelope is complete, but its elements are named after Inna, so the Result element
        // of the requested operation is absent.
        response.set_content(envelope("Inna", "c47xb5n78ppgc9hks85f"), contentType.c_str());
        return;
    default:
        break;
    }

    std::string result;
    {
        std::lock_guard lock(m_mutex);
        // An empty current session never counts as valid, otherwise a request without sid would
        // match it before the first login.
        const bool sessionValid = !m_currentSession.empty() && sid == m_currentSession;
        if (operation == "Zaloguj") {
            // A wrong key yields an empty result and leaves the present session alone. Numbering
            // by the logins so far, s1, s2 and so on, lets a test tell a renewed session from the
            // old one.
            if (parameter(request.body, "pKluczUzytkownika") == m_acceptedKey) {
                m_currentSession
                    = "s" + std::to_string(m_sessions.size() + 1) + "q7xb5n78ppgc9hks8";
                m_sessions.push_back(m_currentSession);
                result = m_currentSession;
            }
        } else if (operation == "GetValue") {
            const std::string name = parameter(request.body, "pNazwaParametru");
            if (name == "StanDanych")
                result = m_dataState;
            else if (name == "KomunikatKod")
                result = m_lastCode;
            else if (name == "StatusSesji")
                result = sessionValid ? "1" : "0";
        } else if (operation == "DaneSzukajPodmioty") {
            // The flag strikes one search: it is reset, the session dropped and code 7 set, so a
            // client that logs in again and repeats the search gets a normal answer.
            if (!sessionValid || m_expireOnce) {
                m_expireOnce = false;
                m_currentSession.clear();
                m_lastCode = "7";
            } else if (!m_rawSearch.empty()) {
                result = m_rawSearch;
                m_lastCode = "0";
            } else {
                const auto it = m_subjects.find(parameter(request.body, "Nip"));
                if (it == m_subjects.end()) {
                    // An unknown NIP differs from an expired session only in the code, 4 against
                    // 7; the result is empty in both.
                    m_lastCode = "4";
                } else {
                    result = it->second;
                    m_lastCode = "0";
                }
            }
        } else if (operation == "DanePobierzPelnyRaport") {
            const auto it = m_reports.find(parameter(request.body, "pNazwaRaportu"));
            if (sessionValid && it != m_reports.end())
                result = it->second;
            m_lastCode = result.empty() ? "4" : "0";
        }
    }
    const std::string answer = envelope(operation, result);
    if (mode == Mode::Truncated) {
        response.status = 200;
        const size_t half = answer.size() / 2;
        // The length announced is that of the whole answer. The first call, at offset 0, writes
        // half; the next comes with offset equal to half and returns false, so the body ends
        // short. answer is captured by copy because the provider runs after handle has returned.
        response.set_content_provider(
            answer.size(), contentType.c_str(),
            [answer, half](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset >= half)
                    return false; // drops the connection
                sink.write(answer.data(), half);
                return true;
            });
        return;
    }
    response.status = 200;
    response.set_content(answer, contentType.c_str());
}

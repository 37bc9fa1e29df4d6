#pragma once

#include <httplib.h>

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// A plain-HTTP server on 127.0.0.1 and a free port for one test. It serves from a
// background thread as soon as it is constructed and stops in its destructor. Tests
// register answers by method and path; a request nobody registered gets 404 with an
// empty body. Every request is recorded for the test to inspect.
class FakeHttpServer
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    struct ReceivedRequest
    {
        std::string method;
        std::string path; // without the query
        httplib::Params params; // query parameters
        httplib::Headers headers;
        std::string body;
    };

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer &) = delete;
    FakeHttpServer &operator=(const FakeHttpServer &) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // baseUrl() + path; path starts with "/".
    QString url(const QString &path) const;

    // Answers requests of that method ("GET", "POST" …) whose whole path matches the
    // regular expression pathPattern (a plain path matches itself). The latest handler
    // registered for a request wins; registering the same method and pattern again
    // replaces the earlier handler. Handlers run on the server's threads.
    void on(const std::string &method, const std::string &pathPattern, Handler handler);
    // A fixed answer.
    void reply(const std::string &method, const std::string &pathPattern, int status,
               const std::string &body, const std::string &contentType = "text/plain");

    // The requests received so far, in arrival order.
    std::vector<ReceivedRequest> requests() const;

    // For handlers that must stall (time-out tests): waits up to ms, but returns at once
    // when the server is being stopped, so a test never waits for a stalled handler.
    void pause(int ms);

private:
    struct Route
    {
        std::string method;
        std::string pattern;
        std::regex regex;
        Handler handler;
    };

    void dispatch(const httplib::Request &request, httplib::Response &response);

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;

    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    std::vector<Route> m_routes;
    std::vector<ReceivedRequest> m_requests;
};

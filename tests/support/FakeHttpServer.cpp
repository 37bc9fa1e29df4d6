/*
 * Runs an HTTP server for one test on a thread of its own. Each request goes through dispatch(),
 * which records it, picks a route and runs its handler. Routes, records and the stop flag are
 * shared between the test's and the server's threads under m_mutex.
 */
#include "FakeHttpServer.h"

#include <chrono>
#include <stdexcept>

FakeHttpServer::FakeHttpServer()
{
    m_server.set_keep_alive_timeout(1);
    const auto dispatcher = [this](const httplib::Request &req, httplib::Response &res) {
        dispatch(req, res);
    };
    const std::string any = ".*";
    m_server.Get(any, dispatcher);
    m_server.Post(any, dispatcher);
    m_server.Put(any, dispatcher);
    m_server.Patch(any, dispatcher);
    m_server.Delete(any, dispatcher);
    m_server.Options(any, dispatcher);

    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("FakeHttpServer: no free port on 127.0.0.1");
    // The socket listens already, so a request sent before the loop runs waits in the backlog.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() only works on a running server; wait for the loop so the destructor cannot hang.
    for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeHttpServer::~FakeHttpServer()
{
    {
        // Set under the mutex, so that a handler in pause() cannot miss it between testing the
        // flag and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Stalled handlers are woken before the join, which would otherwise wait for them to finish.
    m_stopped.notify_all();
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port);
}

QString FakeHttpServer::url(const QString &path) const
{
    return baseUrl() + path;
}

void FakeHttpServer::on(const std::string &method, const std::string &pathPattern,
                        Handler handler)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
        if (it->method == method && it->pattern == pathPattern) {
            // The replacement goes to the end of the list, so registering a pair again also makes
            // it the latest route.
            m_routes.erase(it);
            break;
        }
    }
    m_routes.push_back({method, pathPattern, std::regex(pathPattern), std::move(handler)});
}

void FakeHttpServer::reply(const std::string &method, const std::string &pathPattern, int status,
                           const std::string &body, const std::string &contentType)
{
    on(method, pathPattern,
       [status, body, contentType](const httplib::Request &, httplib::Response &res) {
           res.status = status;
           res.set_content(body, contentType.c_str());
       });
}

std::vector<FakeHttpServer::ReceivedRequest> FakeHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeHttpServer::pause(int ms)
{
    std::unique_lock lock(m_mutex);
    // The wait gives the mutex up while it sleeps, so other requests are still served.
    m_stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void FakeHttpServer::dispatch(const httplib::Request &request, httplib::Response &response)
{
    // The handler is copied out and run without the mutex: it may take long, and pause(), on() and
    // requests() lock the same mutex.
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(
            {request.method, request.path, request.params, request.headers, request.body});
        // Searched from the back, so the latest matching route wins: a reply for "/a" registered
        // after one for ".*" answers "/a", and the other still answers "/b".
        for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
            if (it->method == request.method && std::regex_match(request.path, it->regex)) {
                handler = it->handler;
                break;
            }
        }
    }
    if (handler) {
        handler(request, response);
    } else {
        response.status = 404;
        response.set_content("", "text/plain");
    }
}

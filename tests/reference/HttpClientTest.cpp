/*
 * Checks that Get returns the decoded body of a successful answer and the text "0" for every kind
 * of failure tried here, without logging. The answers come from a local server.
 */
#include "HttpClient.h"
#include <RecordingLog.h>

#include <FakeHttpServer.h>
#include <ILogging.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

TEST(HttpClient, GivesTheBodyOfAnOkAnswer)
{
    FakeHttpServer server;
    server.reply("GET", "/table", 200, "<a>żółć</a>", "application/xml; charset=utf-8");
    server.reply("GET", "/empty", 200, "");
    RecordingLog logger;
    HttpClient client(&logger);

    EXPECT_EQ(client.Get(server.url(QStringLiteral("/table?format=xml"))),
              QString::fromUtf8("<a>żółć</a>"));
    // An empty body is still a success and gives empty text, which keeps it apart from the "0" of
    // a failure.
    EXPECT_EQ(client.Get(server.url(QStringLiteral("/empty"))), QString());
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().front().method, "GET");
    EXPECT_EQ(server.requests().front().path, "/table");
    EXPECT_TRUE(logger.errors.isEmpty());
}

TEST(HttpClient, DecodesTheCharacterSetTheAnswerNames)
{
    FakeHttpServer server;
    // "zł" in ISO-8859-2.
    server.reply("GET", "/latin2", 200, std::string("z\xb3"), "text/plain; charset=ISO-8859-2");
    // A null logger is accepted by the client.
    HttpClient client(nullptr);
    EXPECT_EQ(client.Get(server.url(QStringLiteral("/latin2"))), QString::fromUtf8("zł"));
}

TEST(HttpClient, EveryFailureGivesZeroWithoutALogLine)
{
    FakeHttpServer server;
    server.reply("GET", "/missing", 404, "not here");
    server.reply("GET", "/broken", 500, "oops");
    RecordingLog logger;
    HttpClient client(&logger);

    EXPECT_EQ(client.Get(server.url(QStringLiteral("/missing"))), QStringLiteral("0"));
    EXPECT_EQ(client.Get(server.url(QStringLiteral("/broken"))), QStringLiteral("0"));
    // Fails before any server is reached, unlike the two HTTP errors above.
    EXPECT_EQ(client.Get(QStringLiteral("not a url")), QStringLiteral("0"));

    QString closedAddress;
    {
        // The server exists only within this block. Its address is kept outside, so the request
        // after it meets a port where nothing listens any more.
        FakeHttpServer gone;
        closedAddress = gone.url(QStringLiteral("/table"));
    }
    EXPECT_EQ(client.Get(closedAddress), QStringLiteral("0"));
    EXPECT_TRUE(logger.errors.isEmpty());
}

} // namespace

/*
 * Gives each test its own folder, configuration, log, invoice file and running fake server, then
 * hands out clients wired to them. SetUp builds these in order, since the log path and the server
 * need the folder and the invoice copy needs the configuration's data folder. endpoint() reads the
 * address and CA file from the live server, and client() builds on endpoint(), so both work only
 * after SetUp.
 */
#pragma once

#include "TestPaths.h"

#include <FakeKsefServer.h>
#include <MessageRecorder.h>
#include <TempDataFolder.h>

#include <KsefApiClient.h>

#include <ConfigurationFactory.h>
#include <ILogging.h>
#include <Weakmethods.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

// A data folder, the program's log in it, a strict loopback KSeF trusted through the CA
// file, and the real helper program beside the test binaries.
class KsefFixture : public ::testing::Test
{
protected:
    static QString fixture(const QString &name)
    {
        return QStringLiteral(GARVANTO_TEST_FIXTURE_DIR "/ksef/test-vectors/") + name;
    }
    static QString helperProgram() { return QStringLiteral(GARVANTO_PROGRAM_DIR "/ksef_client_cli"); }

    // A token of the KSeF form for the seller's NIP.
    static QString tokenFor(const QString &nip)
    {
        return QStringLiteral("20251010-EC-2A1B3C4D5E-6F7A8B9C0D-1E|nip-") + nip
               + QStringLiteral("|0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    }

    void SetUp() override
    {
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            folder.filePath(QStringLiteral("bin/garvanto")));
        logPath = folder.filePath(QStringLiteral("ksef.log"));
        getLogging()->init(logPath, 1, 1);
        dataFolder = configuration->getDataFolder();
        QFile::copy(fixture(QStringLiteral("session-encryption/plain-invoice.xml")),
                    dataFolder + invoiceName);
        server = makeServer();
        server->setKsefToken(token);
    }

    // The clock source and the log are reached through free functions and outlive the fixture
    // object, so both get empty values here, or the next test would inherit them.
    void TearDown() override
    {
        setClockSource({});
        getLogging()->init(QString(), 0, 0);
    }

    // Called from SetUp rather than a constructor, so an override in a derived fixture takes
    // effect.
    virtual std::unique_ptr<FakeKsefServer> makeServer()
    {
        return std::make_unique<FakeKsefServer>(folder.path());
    }

    KsefEndpoint endpoint() const
    {
        KsefEndpoint e = KsefApiClient::endpointFor(configuration.get(), nullptr, 2);
        e.baseUrl = server->apiAddress() + QLatin1Char('/');
        e.caFile = server->caFile();
        e.clientExePath = helperProgram();
        e.connectTimeoutMs = 5000;
        e.totalTimeoutMs = 10000;
        // Polling every 20 ms within a 3000 ms limit leaves room for at most about 150 polls.
        e.authPollIntervalMs = 20;
        e.authPollLimitMs = 3000;
        return e;
    }

    // Only a null token selects the fixture's own; an empty but non-null string is passed on as
    // given. The client gets a raw configuration pointer, so it must not outlive the fixture.
    std::unique_ptr<KsefApiClient> client(const QString &ksefToken = QString()) const
    {
        return std::make_unique<KsefApiClient>(configuration.get(), nip,
                                               ksefToken.isNull() ? token : ksefToken, endpoint());
    }

    QByteArray log() const
    {
        QFile f(logPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString working() const { return dataFolder + QStringLiteral("KSeF/API/"); }

    static int mode(const QString &path)
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
        return int(st.st_mode & 07777);
    }

    // Declared first, so it is destroyed after the server and configuration that use its path.
    TempDataFolder folder;
    ReleasePtr<IConfiguration> configuration;
    MessageRecorder messages;
    QString logPath;
    QString dataFolder;
    const QString nip = QStringLiteral("5265877635");
    const QString token = tokenFor(QStringLiteral("5265877635"));
    const QString invoiceName = QStringLiteral("e-Faktura_KSeF_1_2026.xml");
    std::unique_ptr<FakeKsefServer> server;
};

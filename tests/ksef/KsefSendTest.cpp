#include "EInvoiceFixture.h"
#include "TestPaths.h"

#include <FakeClock.h>
#include <FakeKsefServer.h>

#include <KsefApiClient.h>
#include <KsefBlock.h>
#include <KsefDocumentState.h>
#include <KsefInvoiceSender.h>
#include <KsefWorker.h>

#include <Attachment.h>
#include <ILogging.h>
#include <TFormDatabase.h>
#include <Weakmethods.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace {

QString tokenFor(const QString &nip)
{
    return QStringLiteral("20251010-EC-2A1B3C4D5E-6F7A8B9C0D-1E|nip-") + nip
           + QStringLiteral("|0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
}

// A KSeF-formed reference the fake has never given.
QString unknownReference(int n)
{
    return QStringLiteral("20260315-EE-%1-0000000001-01").arg(n, 10, 10, QLatin1Char('0'));
}

} // namespace

// Stored invoices of the seller V1 (NIP 1234563218), their FA(3) files in the data folder,
// the strict loopback KSeF and the real helper program.
class KsefSend : public EInvoiceTest
{
protected:
    void SetUp() override
    {
        EInvoiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        logPath = folder.filePath(QStringLiteral("ksef.log"));
        getLogging()->init(logPath, 1, 1);
        server = std::make_unique<FakeKsefServer>(folder.path());
        server->setKsefToken(token);
        // KSeF's clock agrees with the program's (the fixture's today).
        server->setClockOffsetSeconds(
            int(QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 3, 15), QTime(10, 0)))));
        db = secondConnection();
        store = std::make_unique<KsefDocumentStore>(*db);
        api = newClient();
    }

    void TearDown() override
    {
        api.reset();
        store.reset();
        if (db)
            db->detach();
        db.reset();
        server.reset();
        if (HasFailure())
            std::fprintf(stderr, "%s\n", TempDataFolder::readFile(logPath).constData());
        getLogging()->init(QString(), 0, 0);
        EInvoiceTest::TearDown();
    }

    KsefEndpoint endpoint() const
    {
        KsefEndpoint e = KsefApiClient::endpointFor(configuration.get(), nullptr, 2);
        e.baseUrl = server->apiAddress() + QLatin1Char('/');
        e.caFile = server->caFile();
        e.clientExePath = QStringLiteral(GARVANTO_PROGRAM_DIR "/ksef_client_cli");
        e.connectTimeoutMs = 5000;
        e.totalTimeoutMs = 10000;
        e.authPollIntervalMs = 20;
        e.authPollLimitMs = 3000;
        return e;
    }

    std::unique_ptr<KsefApiClient> newClient() const
    {
        return std::make_unique<KsefApiClient>(configuration.get(), nip, token, endpoint());
    }

    // Stores the invoice and writes its file; the prepared item.
    KsefSendItem prepare(const QString &number, const QDate &issueDate = QDate(2026, 3, 15))
    {
        EInvoiceSpec spec;
        spec.number = number;
        spec.issueDate = issueDate;
        spec.lines = {{QStringLiteral("Olej"), 2, 10.0}};
        storeInvoice(spec);
        EXPECT_EQ(write(number), 0);
        KsefSendItem item;
        item.key = KsefDocumentKey{QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY"), number};
        item.fileName = QStringLiteral("e-Faktura_KSeF_") + QString(number).replace('/', '_')
                        + QStringLiteral(".xml");
        QFile out(configuration->getDataFolder() + item.fileName);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml);
        out.close();
        item.hash = QString::fromLatin1(
            QCryptographicHash::hash(xml, QCryptographicHash::Sha256).toBase64());
        item.issueDate = issueDate;
        return item;
    }

    KsefSendResult send(const KsefSendItem &item,
                        std::function<bool(KsefInvoiceSender::Step)> interruption = {})
    {
        KsefInvoiceSender sender(*store, *api);
        sender.setPauseMs(10);
        sender.setInterruption(std::move(interruption));
        return sender.send(item);
    }

    // What a restart sees: a new client and connection, then the refresh of the row.
    KsefStatusWrite restartAndRefresh(const KsefDocumentKey &key)
    {
        api = newClient();
        auto fresh = secondConnection();
        KsefDocumentStore freshStore(*fresh);
        KsefInvoiceSender sender(freshStore, *api);
        const KsefStatusWrite write = sender.queryKsefStatus(key, freshStore.read(key));
        fresh->detach();
        return write;
    }

    QString column(const QString &number, const char *name)
    {
        return scalar(QStringLiteral("SELECT COALESCE(") + QLatin1String(name)
                      + QStringLiteral(", '') FROM FAKTURY WHERE NR_FAKTURY = '") + number
                      + QStringLiteral("'"));
    }

    QString logPath;
    const QString nip = QStringLiteral("1234563218");
    const QString token = tokenFor(QStringLiteral("1234563218"));
    std::unique_ptr<FakeKsefServer> server;
    std::unique_ptr<fb::Attachment> db;
    std::unique_ptr<KsefDocumentStore> store;
    std::unique_ptr<KsefApiClient> api;
};

TEST_F(KsefSend, AnInvoiceGoesOnceAndIsRecordedAccepted)
{
    const KsefSendItem item = prepare(QStringLiteral("FV/1/2026"));
    const KsefSendResult result = send(item);
    ASSERT_EQ(result.outcome, KsefSendResult::Sent) << logger.errors.join('\n').toStdString();
    EXPECT_EQ(result.status.status, QStringLiteral("Przyjęto"));
    EXPECT_EQ(server->invoices().size(), 1);
    EXPECT_EQ(server->invoices().first(), xml);
    const KsefDocumentRow row = store->read(item.key);
    EXPECT_EQ(row.status, QStringLiteral("Przyjęto"));
    EXPECT_EQ(row.reference, result.reference);
    EXPECT_EQ(row.ksefNumber, server->ksefNumberOf(result.reference));
    EXPECT_EQ(row.hash, item.hash);
    EXPECT_EQ(row.session, server->lastSessionReference());

    // A second click, a retry: nothing more goes to KSeF.
    EXPECT_EQ(send(item).outcome, KsefSendResult::AlreadyAccepted);
    EXPECT_EQ(server->invoices().size(), 1);
}

TEST_F(KsefSend, StatusAnswersAreStoredAsTheirStateSays)
{
    struct Case
    {
        int code;
        const char *status;
        bool rejected;
        bool accepted;
    } cases[] = {
        {100, "Oczekuje", false, false},
        {150, "Przetwarzanie", false, false},
        {450, "Błąd semantyki", true, false},
        // A duplicate whose original KSeF's lists do not show as this file is refused.
        {440, "Duplikat faktury", true, false},
        {550, "Błąd serwera KSeF", true, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        server->setInvoiceStatus(c.code);
        const KsefSendItem item = prepare(QStringLiteral("FV/S%1/2026").arg(++n));
        const KsefSendResult result = send(item);
        ASSERT_EQ(result.outcome, KsefSendResult::Sent);
        EXPECT_EQ(result.status.status, QString::fromUtf8(c.status));
        EXPECT_EQ(result.status.rejected, c.rejected);
        const KsefDocumentRow row = store->read(item.key);
        EXPECT_EQ(row.status, QString::fromUtf8(c.status));
        EXPECT_EQ(!row.ksefNumber.isEmpty(), c.accepted);
        if (c.code == 450) {
            // KSeF's reasons reach the caller, to be told once.
            EXPECT_FALSE(result.info.statusDetails.isEmpty());
            // A refused invoice may go again once corrected.
            server->setInvoiceStatus(200);
            EXPECT_EQ(send(item).outcome, KsefSendResult::Sent);
            EXPECT_EQ(store->read(item.key).status, QStringLiteral("Przyjęto"));
        }
        if (c.code == 100) {
            // Pending: never sent again; accepted at the refresh once KSeF is done.
            EXPECT_EQ(send(item).outcome, KsefSendResult::AlreadyPending);
            server->setInvoiceStatusOf(row.reference, 200);
            EXPECT_TRUE(restartAndRefresh(item.key).written);
            EXPECT_EQ(store->read(item.key).status, QStringLiteral("Przyjęto"));
        }
    }
}

// A failure after each step, then a restart and a refresh: every document went to KSeF
// exactly once and carries the state KSeF holds.
TEST_F(KsefSend, AFailureAfterAnyStepLeavesEveryDocumentSentOnce)
{
    using Step = KsefInvoiceSender::Step;
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        std::optional<Step> crashAfter;
        int receivedBeforeRestart;
        const char *statusBeforeRestart;
        const char *statusAfterRefresh;
    } cases[] = {
        {"crash after the claim", {}, Step::Claimed, 0, "Wysłano", "Nie wysłano"},
        {"encryption fails",
         [this] {
             KsefEndpoint e = endpoint();
             e.clientExePath = folder.filePath(QStringLiteral("no_such_program"));
             api = std::make_unique<KsefApiClient>(configuration.get(), nip, token, e);
         },
         std::nullopt, 0, "Nie wysłano", "Nie wysłano"},
        {"the send's answer is lost", [this] { server->loseSendReplies(1); }, std::nullopt, 1,
         "Przyjęto", "Przyjęto"},
        {"crash before the reference is stored", {}, Step::Sent, 1, "Wysłano", "Przyjęto"},
        {"crash after the reference is stored",
         {},
         Step::ReferenceStored,
         1,
         "Wysłano",
         "Przyjęto"},
        {"the status query is not answered",
         [this] {
             FakeKsefServer::Scripted unavailable;
             unavailable.status = 503;
             unavailable.body = "<html>503</html>";
             unavailable.contentType = "text/html";
             unavailable.times = 1;
             server->script("GET", "sessions/[0-9A-Z-]{36}/invoices/[0-9A-Z-]{36}", unavailable);
         },
         std::nullopt, 1, "Wysłano", "Przyjęto"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = server->invoices().size();
        api = newClient();
        if (c.arrange)
            c.arrange();
        const KsefSendItem item = prepare(QStringLiteral("FV/F%1/2026").arg(++n));
        send(item, [&](Step step) { return c.crashAfter && *c.crashAfter == step; });
        EXPECT_EQ(server->invoices().size() - before, c.receivedBeforeRestart);
        EXPECT_EQ(store->read(item.key).status, QString::fromUtf8(c.statusBeforeRestart));

        restartAndRefresh(item.key);
        EXPECT_EQ(store->read(item.key).status, QString::fromUtf8(c.statusAfterRefresh));
        // Whatever was not received goes now, once; what was received never again.
        api = newClient();
        send(item);
        EXPECT_EQ(server->invoices().size() - before, 1);
        const KsefDocumentRow row = store->read(item.key);
        EXPECT_EQ(row.status, QStringLiteral("Przyjęto"));
        EXPECT_FALSE(row.ksefNumber.isEmpty());
        EXPECT_FALSE(row.reference.isEmpty());
    }
}

// The computer's clock an hour ahead of KSeF's, half an hour past its midnight: an invoice it
// dated today is dated tomorrow for KSeF, which takes no invoice issued after its own date.
// Nothing is claimed or sent, the row stays as it was, and the result names KSeF's date and
// how far the clocks are apart; once KSeF's date has come, the invoice goes, once.
TEST_F(KsefSend, AnInvoiceDatedAfterKsefsDateWaitsForIt)
{
    const KsefSendItem item = prepare(QStringLiteral("1/03/2026"));
    ASSERT_EQ(item.issueDate, QDate(2026, 3, 15));
    const KsefDocumentRow before = store->read(item.key);
    // The computer's clock put back to 00:30 in Poland (no time passes), KSeF an hour behind
    // it, at 23:30 of the day before in Poland.
    const QTimeZone poland(QByteArrayLiteral("Europe/Warsaw"));
    clock.moveWallClock(
        currentDateTime().secsTo(QDateTime(QDate(2026, 3, 15), QTime(0, 30), poland)));
    server->setClockOffsetSeconds(int(
        QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 3, 14), QTime(23, 30), poland))));
    const KsefSendResult refused = send(item);
    EXPECT_EQ(refused.outcome, KsefSendResult::AfterKsefsDate);
    EXPECT_EQ(refused.ksefDate, QDate(2026, 3, 14));
    EXPECT_NEAR(double(refused.clockAheadSeconds), 3600.0, 30.0);
    EXPECT_TRUE(server->invoices().isEmpty());
    EXPECT_EQ(server->count("POST", "sessions/online/.*/invoices"), 0);
    const KsefDocumentRow after = store->read(item.key);
    EXPECT_EQ(after.status, before.status);
    EXPECT_EQ(after.session, before.session);
    EXPECT_EQ(after.reference, before.reference);

    // KSeF's midnight has come.
    clock.advanceSeconds(1800);
    server->setClockOffsetSeconds(int(QDateTime::currentDateTime().secsTo(
        QDateTime(QDate(2026, 3, 15), QTime(0, 0, 5), poland))));
    EXPECT_EQ(send(item).outcome, KsefSendResult::Sent);
    EXPECT_EQ(server->invoices().size(), 1);
}

struct PolishDayCase
{
    const char *name;
    QDate polishDay;
    // KSeF's clock (GMT) on the evening before, past Poland's midnight.
    QTime ksefGmt;
    // How far Poland is ahead of GMT that day.
    int polandAheadHours;
};

class KsefSendOnAUtcWorkstation : public KsefSend,
                                  public ::testing::WithParamInterface<PolishDayCase>
{};

// A workstation set to the UTC zone whose clock shows Polish time (so it is ahead of KSeF's
// by Poland's offset), shortly after Poland's midnight: KSeF's date is Poland's, so the
// invoices dated that Polish day go, each once, and KSeF takes them; one dated the day after
// waits, told with KSeF's (Polish) date.
TEST_P(KsefSendOnAUtcWorkstation, InvoicesDatedThePolishDayGoOnce)
{
    const PolishDayCase c = GetParam();
    const ProcessTimeZone zone("UTC");
    const QDateTime ksefNow(c.polishDay.addDays(-1), c.ksefGmt, QTimeZone::utc());
    clock.set(ksefNow.addSecs(c.polandAheadHours * 3600).toLocalTime());
    // The workstation's own day is the Polish one, its zone's offset none.
    ASSERT_EQ(currentDate(), c.polishDay);
    ASSERT_EQ(currentLocalDateTime().offsetFromUtc(), 0);
    server->setClockOffsetSeconds(int(QDateTime::currentDateTimeUtc().secsTo(ksefNow)));

    const KsefSendItem first = prepare(QStringLiteral("1/PL/2026"), c.polishDay);
    const KsefSendItem second = prepare(QStringLiteral("2/PL/2026"), c.polishDay);
    const KsefSendItem tomorrow = prepare(QStringLiteral("3/PL/2026"), c.polishDay.addDays(1));
    for (const KsefSendItem &item : {first, second}) {
        SCOPED_TRACE(item.key.number.toStdString());
        const KsefSendResult result = send(item);
        EXPECT_EQ(result.outcome, KsefSendResult::Sent);
        EXPECT_EQ(result.status.status, KsefDocumentStore::AcceptedStatus)
            << result.info.statusDetails.join('|').toStdString();
    }
    const KsefSendResult held = send(tomorrow);
    EXPECT_EQ(held.outcome, KsefSendResult::AfterKsefsDate);
    EXPECT_EQ(held.ksefDate, c.polishDay);
    EXPECT_EQ(server->invoices().size(), 2);
    EXPECT_EQ(server->count("POST", "sessions/online/.*/invoices"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Seasons, KsefSendOnAUtcWorkstation,
    ::testing::Values(PolishDayCase{"WinterAt2330Gmt", QDate(2026, 12, 17), QTime(23, 30), 1},
                      PolishDayCase{"SummerAt2230Gmt", QDate(2026, 7, 17), QTime(22, 30), 2}),
    [](const auto &param) { return std::string(param.param.name); });

// Two workstations claiming the same documents at the same moment: each document is
// claimed once.
TEST_F(KsefSend, TwoConnectionsClaimEachDocumentOnce)
{
    QList<KsefDocumentKey> keys;
    for (int i = 1; i <= 8; ++i) {
        const QString number = QStringLiteral("FV/C%1/2026").arg(i);
        EInvoiceSpec spec;
        spec.number = number;
        spec.lines = {{QStringLiteral("Olej"), 1, 10.0}};
        storeInvoice(spec);
        keys << KsefDocumentKey{QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY"), number};
    }
    std::atomic<int> claimed{0};
    std::atomic<int> refused{0};
    const auto workstation = [&](const QString &session) {
        auto own = secondConnection();
        KsefDocumentStore own_store(*own);
        for (const KsefDocumentKey &key : keys) {
            const auto result = own_store.claim(key, session, QStringLiteral("hash"), QDate());
            if (result == KsefDocumentStore::Claim::Claimed)
                ++claimed;
            else if (result == KsefDocumentStore::Claim::Pending)
                ++refused;
        }
        own->detach();
    };
    std::thread a(workstation, unknownReference(1));
    std::thread b(workstation, unknownReference(2));
    a.join();
    b.join();
    EXPECT_EQ(claimed.load(), 8);
    EXPECT_EQ(refused.load(), 8);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE STATUS_KSEF = 'Wysłano'")),
              QStringLiteral("8"));
}

TEST_F(KsefSend, TheClaimKeepsTheIssueDateTheFileCarries)
{
    KsefSendItem item = prepare(QStringLiteral("FV/D1/2026"));
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET DATA_WYST = '2026-03-10' WHERE NR_FAKTURY = "
                                  "'FV/D1/2026'")),
              QString());
    item.issueDate = QDate(2026, 3, 15);
    ASSERT_EQ(send(item).outcome, KsefSendResult::Sent);
    EXPECT_EQ(store->read(item.key).issueDate, QDate(2026, 3, 15));
    EXPECT_EQ(column(QStringLiteral("FV/D1/2026"), "NR_FAKTURY"), QStringLiteral("FV/D1/2026"));
}

// The worker: documents sent off the calling thread, Cancel within the batch leaves the rest
// unchanged; the automatic refresh keeps to its budget and skips rows of a seller that is gone.
TEST_F(KsefSend, TheWorkerSendsUntilCancelledAndRefreshesWithinItsBudget)
{
    QList<KsefWorkItem> items;
    for (int i = 1; i <= 4; ++i) {
        KsefWorkItem w;
        w.send = prepare(QStringLiteral("FV/W%1/2026").arg(i));
        w.nip = nip;
        items << w;
    }
    KsefWorker worker(module->mainParams(), endpoint(), configuration.get(), token,
                      KsefWorker::Mode::Send, items);
    worker.setPauseMs(10);
    QList<KsefWorkResult> done;
    QObject::connect(
        &worker, &KsefWorker::itemDone, &worker,
        [&](const KsefWorkResult &r) {
            done << r;
            if (done.size() == 2)
                worker.cancel();
        },
        Qt::DirectConnection);
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker.start();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(worker.wait(1000));
    EXPECT_EQ(done.size(), 2);
    EXPECT_EQ(server->invoices().size(), 2);
    EXPECT_EQ(store->read(items[0].send.key).status, QStringLiteral("Przyjęto"));
    EXPECT_EQ(store->read(items[1].send.key).status, QStringLiteral("Przyjęto"));
    EXPECT_EQ(store->read(items[2].send.key).status, QString());
    EXPECT_EQ(store->read(items[3].send.key).status, QString());

    // 40 pending invoices, 5 pending corrections, one pending invoice of a seller that is gone.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(
            exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, STATUS_KSEF, "
                                "KSEF_REFERENCE_NUMBER, KSEF_SESSION_ID) VALUES ('P/%1', "
                                "'V1', 'Oczekuje', '%2', '%3')")
                     .arg(i)
                     .arg(unknownReference(100 + i), unknownReference(1))),
            QString());
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, ID_SPRZEDAWCY, "
                                      "STATUS_KSEF, KSEF_REFERENCE_NUMBER, KSEF_SESSION_ID) VALUES "
                                      "('K/%1', 'V1', 'Oczekuje', '%2', '%3')")
                           .arg(i)
                           .arg(unknownReference(200 + i), unknownReference(1))),
                  QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, STATUS_KSEF, "
                                  "KSEF_REFERENCE_NUMBER, KSEF_SESSION_ID) VALUES ('GONE/1', "
                                  "'NOBODY', 'Oczekuje', '%1', '%2')")
                       .arg(unknownReference(300), unknownReference(1))),
              QString());
    KsefWorker refresh(module->mainParams(), endpoint(), configuration.get(), token,
                       KsefWorker::Mode::RefreshPending);
    QEventLoop refreshLoop;
    QObject::connect(&refresh, &QThread::finished, &refreshLoop, &QEventLoop::quit);
    refresh.start();
    refreshLoop.exec();
    refresh.wait();
    EXPECT_EQ(refresh.asked(), 30);
    const int askedCorrections
        = server->count("GET", "sessions/.*/invoices/20260315-EE-00000002.*");
    EXPECT_EQ(askedCorrections, 0);
    EXPECT_EQ(server->count("GET", "sessions/.*/invoices/20260315-EE-0000000300.*"), 0);
    // Unanswered (KSeF knows none of them): every row stays pending, nothing became final.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE STATUS_KSEF = 'Oczekuje'")),
              QStringLiteral("41"));
}

// KSeF answers 440 to any second file of the seller's kind and number. The same file (sent
// again after its state was lost) is this document's acceptance under the original's number;
// another file is a refusal, told and logged, and the document may be corrected and sent.
TEST_F(KsefSend, ADuplicateIsAcceptedOnlyWhenKsefHoldsThisVeryFile)
{
    const KsefSendItem first = prepare(QStringLiteral("FV/DUP/2026"));
    ASSERT_EQ(send(first).outcome, KsefSendResult::Sent);
    const KsefDocumentRow original = store->read(first.key);
    ASSERT_EQ(original.status, QStringLiteral("Przyjęto"));

    struct Case
    {
        const char *name;
        bool sameFile;
        const char *status;
        bool rejected;
    } cases[] = {
        {"the same file again", true, "Przyjęto", false},
        {"another invoice of that number", false, "Duplikat faktury", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KsefSendItem item = first;
        if (!c.sameFile) {
            // The document was changed after its first file went: another file, same number.
            QByteArray changed = xml;
            changed.replace("Olej", "Olej silnikowy 5W-30");
            ASSERT_NE(changed, xml);
            QFile out(configuration->getDataFolder() + item.fileName);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(changed);
            out.close();
            item.hash = QString::fromLatin1(
                QCryptographicHash::hash(changed, QCryptographicHash::Sha256).toBase64());
        }
        // The document's state was lost (a restored database): it is sent once more.
        ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET STATUS_KSEF = 'Nieznany błąd', "
                                      "NUMER_KSEF = NULL WHERE NR_FAKTURY = 'FV/DUP/2026'")),
                  QString());
        const qsizetype received = server->invoices().size();
        const KsefSendResult result = send(item);
        ASSERT_EQ(result.outcome, KsefSendResult::Sent);
        EXPECT_EQ(server->invoices().size(), received + 1);
        EXPECT_EQ(result.info.statusCode, 440);
        EXPECT_EQ(result.status.status, QString::fromUtf8(c.status));
        EXPECT_EQ(result.status.rejected, c.rejected);
        const KsefDocumentRow row = store->read(item.key);
        EXPECT_EQ(row.status, QString::fromUtf8(c.status));
        EXPECT_EQ(row.hash, item.hash);
        // A refresh asking again tells the refusal no second time.
        EXPECT_FALSE(restartAndRefresh(item.key).rejected);
        if (c.rejected) {
            // Never stored under the number of the invoice KSeF holds.
            EXPECT_TRUE(row.ksefNumber.isEmpty());
            const QStringList told = QString::fromUtf8(TempDataFolder::readFile(logPath))
                                         .split(QLatin1Char('\n'))
                                         .filter(QStringLiteral("refused the file as a duplicate"));
            ASSERT_FALSE(told.isEmpty());
            EXPECT_TRUE(told.first().contains(original.ksefNumber)) << told.first().toStdString();
            // Free to be corrected and sent again: the next send is claimed and goes out.
            EXPECT_EQ(store->claim(item.key, server->lastSessionReference(), item.hash, QDate()),
                      KsefDocumentStore::Claim::Claimed);
        } else {
            EXPECT_EQ(row.ksefNumber, original.ksefNumber);
        }
    }
}

// KSeF answers the send with an error after it took the file, or before: what the user is told
// waits for KSeF's list of the session.
TEST_F(KsefSend, AFailedSendAnswerIsSettledByTheSessionsListBeforeAnythingIsTold)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        KsefSendResult::Outcome outcome;
        const char *status;
        const char *failure; // what the caller may tell, empty: nothing
    } cases[] = {
        {"500 after KSeF took the file", [this] { server->loseSendReplies(1, 500); },
         KsefSendResult::Sent, "Przyjęto", ""},
        {"503 before KSeF took it",
         [this] {
             FakeKsefServer::Scripted unavailable;
             unavailable.status = 503;
             unavailable.body = "<html>503</html>";
             unavailable.contentType = "text/html";
             server->script("POST", "sessions/online/[0-9A-Z-]{36}/invoices", unavailable);
         },
         KsefSendResult::NotSent, "Nie wysłano", "HTTP 503"},
        {"500 after taking it, and the list cannot be read",
         [this] {
             server->loseSendReplies(1, 500);
             FakeKsefServer::Scripted unavailable;
             unavailable.status = 503;
             unavailable.body = "<html>503</html>";
             unavailable.contentType = "text/html";
             server->script("GET", "sessions/[0-9A-Z-]{36}/invoices", unavailable);
         },
         KsefSendResult::Unsettled, "Wysłano", "HTTP 500"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        api = newClient();
        c.arrange();
        const KsefSendItem item = prepare(QStringLiteral("FV/E%1/2026").arg(++n));
        const KsefSendResult result = send(item);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(store->read(item.key).status, QString::fromUtf8(c.status));
        if (c.failure[0]) {
            EXPECT_TRUE(result.failure.contains(QString::fromUtf8(c.failure)))
                << result.failure.toStdString();
        } else {
            EXPECT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
        }
        // Nothing is told while sending: "not sent" would be wrong for a file KSeF took.
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    }
}

// The online session of a batch is closed when the batch is over, so that KSeF prepares its
// collective UPO; one left open (the program ended in the middle) is closed by the next run;
// one KSeF cannot close now is logged, kept, and closed by the next run, never told.
TEST_F(KsefSend, EverySessionOfABatchIsClosedOnceTheBatchIsOver)
{
    const auto run = [&](KsefWorker::Mode mode, const QList<KsefWorkItem> &items) {
        KsefWorker worker(module->mainParams(), endpoint(), configuration.get(), token, mode,
                          items);
        worker.setPauseMs(10);
        QEventLoop loop;
        QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker.start();
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(worker.wait(1000));
    };
    QList<KsefWorkItem> batch;
    for (int i = 1; i <= 2; ++i) {
        KsefWorkItem w;
        w.send = prepare(QStringLiteral("FV/Z%1/2026").arg(i));
        w.nip = nip;
        batch << w;
    }
    run(KsefWorker::Mode::Send, batch);
    EXPECT_EQ(server->invoices().size(), 2);
    ASSERT_EQ(server->openedSessions().size(), 1);
    EXPECT_EQ(server->closedSessions(), server->openedSessions());
    EXPECT_EQ(store->read(batch[1].send.key).status, QStringLiteral("Przyjęto"));

    // A session left open by an earlier run is closed when the next run starts, a refresh
    // included; the statuses of its invoices stay readable.
    const QString leftOpen = newClient()->openSession();
    ASSERT_FALSE(leftOpen.isEmpty());
    KsefWorkItem refresh;
    refresh.send.key = batch[0].send.key;
    refresh.nip = nip;
    run(KsefWorker::Mode::RefreshItems, {refresh});
    EXPECT_EQ(server->closedSessions().size(), 2);
    EXPECT_EQ(server->closedSessions().last(), leftOpen);

    // KSeF cannot close the session now: logged, kept, closed by the next run.
    FakeKsefServer::Scripted unavailable;
    unavailable.status = 503;
    unavailable.body = "<html>503</html>";
    unavailable.contentType = "text/html";
    server->script("POST", "sessions/online/[0-9A-Z-]{36}/close", unavailable);
    messages.clear();
    KsefWorkItem third;
    third.send = prepare(QStringLiteral("FV/Z3/2026"));
    third.nip = nip;
    run(KsefWorker::Mode::Send, {third});
    EXPECT_EQ(store->read(third.send.key).status, QStringLiteral("Przyjęto"));
    const QString unclosed = server->openedSessions().last();
    EXPECT_FALSE(server->closedSessions().contains(unclosed));
    EXPECT_TRUE(TempDataFolder::readFile(logPath).contains(QByteArray(
        QByteArray("session ") + unclosed.toUtf8() + " not closed, kept for the next run")));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    run(KsefWorker::Mode::RefreshItems, {refresh});
    EXPECT_TRUE(server->closedSessions().contains(unclosed));
    EXPECT_EQ(server->closedSessions().size(), server->openedSessions().size());
}

// KSeF's rate limit with a Retry-After beyond the waits the client takes on itself: the batch
// stops at the refused invoice with no further request inside the block (no list, no close,
// no next invoice), every document stays as it was before the send, free to send again, and
// the time KSeF takes requests again is kept for the user (the fixture's clock: 10:00:00).
TEST_F(KsefSend, ABlockOfTwoMinutesStopsTheBatchAndStoresNothingAsFailed)
{
    QList<KsefWorkItem> items;
    for (int i = 1; i <= 3; ++i) {
        KsefWorkItem w;
        w.send = prepare(QStringLiteral("FV/R%1/2026").arg(i));
        w.nip = nip;
        items << w;
    }
    // The third was refused by KSeF once before: that state is kept, not overwritten.
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET STATUS_KSEF = 'Nie wysłano' WHERE "
                                  "NR_FAKTURY = 'FV/R3/2026'")),
              QString());
    FakeKsefServer::Scripted blocked;
    blocked.status = 429;
    blocked.body = R"({"status":{"code":429,"description":"Too Many Requests"}})";
    blocked.headers.emplace("Retry-After", "120");
    blocked.times = 100;
    server->script("POST", "sessions/online/[0-9A-Z-]{36}/invoices", blocked);
    std::swap(items[0], items[2]);

    KsefWorker worker(module->mainParams(), endpoint(), configuration.get(), token,
                      KsefWorker::Mode::Send, items);
    worker.setPauseMs(10);
    QList<KsefWorkResult> done;
    QObject::connect(
        &worker, &KsefWorker::itemDone, &worker, [&](const KsefWorkResult &r) { done << r; },
        Qt::DirectConnection);
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker.start();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(worker.wait(1000));

    // The refused one, then the seller's others, left as they are.
    ASSERT_EQ(done.size(), 3);
    for (const KsefWorkResult &r : done)
        EXPECT_EQ(r.send.outcome, KsefSendResult::Blocked);
    EXPECT_TRUE(done[0].send.failure.contains(QStringLiteral("HTTP 429")))
        << done[0].send.failure.toStdString();
    EXPECT_EQ(worker.blockedUntil(), QDateTime(QDate(2026, 3, 15), QTime(10, 2)));
    EXPECT_EQ(worker.unsent(), 3);
    EXPECT_EQ(server->count("POST", "sessions/online/[0-9A-Z-]{36}/invoices"), 1);
    EXPECT_EQ(server->count("GET", "sessions/.*"), 0);
    EXPECT_TRUE(server->closedSessions().isEmpty());
    EXPECT_TRUE(server->invoices().isEmpty());
    const KsefDocumentRow refused = store->read(items[0].send.key);
    EXPECT_EQ(refused.status, QStringLiteral("Nie wysłano"));
    EXPECT_EQ(refused.session, QString());
    EXPECT_EQ(refused.hash, QString());
    for (int i = 1; i < 3; ++i) {
        const KsefDocumentRow row = store->read(items[i].send.key);
        EXPECT_EQ(row.status + row.session + row.hash, QString()) << i;
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
}

// KSeF refuses an invoice into the session (400, 404, 410): the session is closed (KSeF then
// prepares the UPO of what it took) instead of forgotten open, the invoice is settled by the
// session's list as not sent, and the next invoice goes into a new session.
TEST_F(KsefSend, ASessionThatRefusesAnInvoiceIsClosed)
{
    for (const int status : {400, 404, 410}) {
        SCOPED_TRACE(status);
        api = newClient();
        const int closedBefore = int(server->closedSessions().size());
        FakeKsefServer::Scripted refused;
        refused.status = status;
        refused.body = R"({"title":"Refused","status":)" + std::to_string(status) + "}";
        server->script("POST", "sessions/online/[0-9A-Z-]{36}/invoices", refused);
        const KsefSendItem item = prepare(QStringLiteral("FV/S%1/2026").arg(status));
        const KsefSendResult result = send(item);
        EXPECT_EQ(result.outcome, KsefSendResult::NotSent);
        const QString session = server->openedSessions().last();
        ASSERT_EQ(int(server->closedSessions().size()), closedBefore + 1);
        EXPECT_EQ(server->closedSessions().last(), session);

        const KsefSendResult next = send(prepare(QStringLiteral("FV/T%1/2026").arg(status)));
        EXPECT_EQ(next.outcome, KsefSendResult::Sent);
        EXPECT_NE(server->openedSessions().last(), session);
    }
}

struct KsefBlockCase
{
    const char *name;
    const char *method;
    const char *path; // after "/v2/"
    KsefSendResult::Outcome outcome;
    const char *status; // of the document after the refused step
    const char *retryAfter = "120";
    const char *date = ""; // KSeF's Date header, when it sends one
    qint64 seconds = 120;  // the block the program holds to
    bool kept = true;      // false: a folder stands where its file would go
};

class KsefBlocked : public KsefSend, public ::testing::WithParamInterface<KsefBlockCase>
{
protected:
    // Runs a worker to its end; the results of its documents.
    QList<KsefWorkResult> run(KsefWorker &worker)
    {
        QList<KsefWorkResult> done;
        worker.setPauseMs(10);
        QObject::connect(
            &worker, &KsefWorker::itemDone, &worker, [&](const KsefWorkResult &r) { done << r; },
            Qt::DirectConnection);
        QEventLoop loop;
        QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker.start();
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(worker.wait(1000));
        return done;
    }
};

// KSeF answers 429 at one step of a send (the fixture's clock stands at 10:00:00): no
// connection or token fault is told, the send stops as blocked for the wait KSeF named (120 s,
// a date 5 min ahead of KSeF's Date, a wait of 3000000000 s cut to the ceiling of 24 h, a
// value that names no wait taken as 600 s), and that end is kept in the seller's own file
// (0600), or, when that file cannot be written, held by the running program. Until then
// nothing at all goes to KSeF for the seller: not from this client, nor from the clients of
// later actions (login, session, send, status, list, close, the background refresh). Once the
// block is over the requests go again, the document is accepted and the session closed.
TEST_P(KsefBlocked, NothingGoesToKsefForTheSellerUntilTheBlockIsOver)
{
    const KsefBlockCase c = GetParam();
    KsefWorkItem item;
    item.send = prepare(QStringLiteral("FV/B/2026"));
    item.nip = nip;
    FakeKsefServer::Scripted blocked;
    blocked.status = 429;
    blocked.body = R"({"status":{"code":429,"description":"Too Many Requests"}})";
    blocked.headers.emplace("Retry-After", c.retryAfter);
    if (c.date[0])
        blocked.headers.emplace("Date", c.date);
    const QString kept = KsefBlock::path(endpoint().workingFolder, endpoint().environmentName, nip);
    // A folder put where the file goes while KSeF answers: the block cannot be written.
    if (!c.kept)
        blocked.before = [kept] {
            QDir().mkpath(kept + QStringLiteral("/in-the-way"));
        };
    server->script(c.method, c.path, blocked);

    KsefWorker send(module->mainParams(), endpoint(), configuration.get(), token,
                    KsefWorker::Mode::Send, {item});
    const QList<KsefWorkResult> done = run(send);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].send.outcome, c.outcome) << TempDataFolder::readFile(logPath).constData();
    const QDateTime end = QDateTime(QDate(2026, 3, 15), QTime(10, 0)).addSecs(c.seconds);
    EXPECT_EQ(send.blockedUntil(), end);
    EXPECT_EQ(send.blockedNip(), nip);
    EXPECT_EQ(server->count(c.method, c.path), 1);
    EXPECT_EQ(store->read(item.send.key).status, QString::fromUtf8(c.status));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    if (c.kept) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
        EXPECT_EQ(int(st.st_mode & 07777), 0600);
    } else {
        EXPECT_TRUE(QFileInfo(kept).isDir());
        EXPECT_TRUE(
            TempDataFolder::readFile(logPath).contains("the block holds for this run only"));
    }

    // Inside the block: a later action's client, each of its operations, a second send and
    // the background refresh of a pending document ask nothing and tell nothing.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, STATUS_KSEF, "
                                  "KSEF_REFERENCE_NUMBER, KSEF_SESSION_ID) VALUES ('P/1', 'V1', "
                                  "'Oczekuje', '%1', '%2')")
                       .arg(unknownReference(2), unknownReference(1))),
              QString());
    clock.advanceSeconds(c.seconds - 1);
    const size_t before = server->requests().size();
    api = newClient();
    EXPECT_EQ(api->blockedUntil(), end);
    EXPECT_TRUE(api->getAccessToken().isEmpty());
    EXPECT_TRUE(api->openSession().isEmpty());
    EXPECT_EQ(api->GetInvoiceStatusFromSession(unknownReference(1), unknownReference(2)).statusCode,
              0);
    bool listed = true;
    EXPECT_TRUE(api->GetSessionInvoices(unknownReference(1), &listed).isEmpty());
    EXPECT_FALSE(listed);
    api->closeSession();
    EXPECT_TRUE(api->SendInvoice(item.send.fileName).isEmpty());
    KsefWorker again(module->mainParams(), endpoint(), configuration.get(), token,
                     KsefWorker::Mode::Send, {item});
    const QList<KsefWorkResult> refused = run(again);
    ASSERT_EQ(refused.size(), 1);
    // One sent already needs no request and is told as it stands, not as one the block kept.
    const QString stored = QString::fromUtf8(c.status);
    EXPECT_EQ(refused[0].send.outcome,
              stored == QStringLiteral("Przyjęto")  ? KsefSendResult::AlreadyAccepted
              : stored == QStringLiteral("Wysłano") ? KsefSendResult::AlreadyPending
                                                    : KsefSendResult::Blocked);
    if (refused[0].send.outcome == KsefSendResult::Blocked) {
        EXPECT_EQ(again.blockedUntil(), end);
    }
    KsefWorker refresh(module->mainParams(), endpoint(), configuration.get(), token,
                       KsefWorker::Mode::RefreshPending);
    run(refresh);
    EXPECT_EQ(refresh.asked(), 0);
    EXPECT_EQ(refresh.blockedUntil(), end);
    EXPECT_EQ(server->requests().size(), before);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(store->read(item.send.key).status, QString::fromUtf8(c.status));

    // After the block (the folder taken away, or it would be a damaged block file of its
    // own): the document goes (or its status is asked) and is accepted.
    if (!c.kept) {
        ASSERT_TRUE(QDir(kept).removeRecursively());
    }
    clock.advanceSeconds(2);
    server->setClockOffsetSeconds(int(QDateTime::currentDateTime().secsTo(end.addSecs(1))));
    api = newClient();
    EXPECT_FALSE(api->blockedUntil().isValid());
    KsefWorker after(module->mainParams(), endpoint(), configuration.get(), token,
                     c.outcome == KsefSendResult::Sent ? KsefWorker::Mode::RefreshItems
                                                       : KsefWorker::Mode::Send,
                     {item});
    run(after);
    EXPECT_FALSE(after.blockedUntil().isValid());
    EXPECT_GT(server->requests().size(), before);
    EXPECT_EQ(store->read(item.send.key).status, QStringLiteral("Przyjęto"))
        << TempDataFolder::readFile(logPath).constData();
    EXPECT_EQ(server->invoices().size(), 1);
    // A session KSeF holds 12 h: after a shorter block the one left open is closed now.
    if (c.seconds < 12 * 3600) {
        EXPECT_EQ(server->closedSessions(), server->openedSessions());
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KsefBlocked,
    ::testing::Values(
        KsefBlockCase{"InvoiceSend", "POST", "sessions/online/[0-9A-Z-]{36}/invoices",
                      KsefSendResult::Blocked, ""},
        KsefBlockCase{"AuthChallenge", "POST", "auth/challenge", KsefSendResult::Blocked, ""},
        KsefBlockCase{"AuthStatus", "GET", "auth/[0-9A-Z-]{36}", KsefSendResult::Blocked, ""},
        KsefBlockCase{"SessionOpening", "POST", "sessions/online", KsefSendResult::Blocked, ""},
        // Sent, then its first status query refused: it stays pending, asked after the block.
        KsefBlockCase{"InvoiceStatus", "GET", "sessions/[0-9A-Z-]{36}/invoices/[0-9A-Z-]{36}",
                      KsefSendResult::Sent, "Wysłano"},
        // Sent and accepted; the session's close is refused: it is closed after the block.
        KsefBlockCase{"SessionClose", "POST", "sessions/online/[0-9A-Z-]{36}/close",
                      KsefSendResult::Sent, "Przyjęto"},
        // 3000000000 s (beyond 2^31 - 1) is cut to the ceiling: 24 h = 86400 s.
        KsefBlockCase{"InvoiceSendForAHundredYears", "POST",
                      "sessions/online/[0-9A-Z-]{36}/invoices", KsefSendResult::Blocked, "",
                      "3000000000", "", 86400},
        // 09:05:00 - 09:00:00 by KSeF's clock = 300 s.
        KsefBlockCase{"AuthChallengeUntilAnHttpDate", "POST", "auth/challenge",
                      KsefSendResult::Blocked, "", "Sun, 15 Mar 2026 09:05:00 GMT",
                      "Sun, 15 Mar 2026 09:00:00 GMT", 300},
        KsefBlockCase{"SessionOpeningWithAWaitThatNamesNone", "POST", "sessions/online",
                      KsefSendResult::Blocked, "", "in a while", "",
                      KsefBlock::UnreadableWaitSeconds},
        KsefBlockCase{"AuthStatusNotKept", "GET", "auth/[0-9A-Z-]{36}", KsefSendResult::Blocked, "",
                      "120", "", 120, false},
        KsefBlockCase{"SessionCloseNotKept", "POST", "sessions/online/[0-9A-Z-]{36}/close",
                      KsefSendResult::Sent, "Przyjęto", "120", "", 120, false}),
    [](const auto &param) { return std::string(param.param.name); });

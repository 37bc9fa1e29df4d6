#include "EInvoiceFixture.h"
#include "TestPaths.h"

#include <FakeKsefServer.h>
#include <TempDataFolder.h>
#include <XsdValidator.h>

#include <KsefApiClient.h>
#include <KsefDocumentState.h>
#include <KsefInvoiceSender.h>
#include <KsefInvoiceValidator.h>

#include <Attachment.h>
#include <ILogging.h>
#include <Translation.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// What the run without zone data is handed by the test that starts it.
const char kApi[] = "GARVANTO_TEST_NOZONE_API";
const char kCa[] = "GARVANTO_TEST_NOZONE_CA";
const char kMoment[] = "GARVANTO_TEST_NOZONE_MOMENT";
const char kPolishDay[] = "GARVANTO_TEST_NOZONE_DAY";
const char kResult[] = "GARVANTO_TEST_NOZONE_RESULT";

const QString kSellerNip = QStringLiteral("1234563218");

QString tokenFor(const QString &nip)
{
    return QStringLiteral("20251010-EC-2A1B3C4D5E-6F7A8B9C0D-1E|nip-") + nip
           + QStringLiteral("|0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
}

// The command that runs a program with the system's zone data out of its sight: a mount
// namespace of its own (private, so nothing leaks to the rest of the computer) where an empty
// folder covers /usr/share/zoneinfo; empty when this computer allows no such namespace.
QStringList zoneHidingLauncher(const QString &emptyFolder)
{
    const QString hide = QStringLiteral("mount --bind \"$0\" /usr/share/zoneinfo && exec \"$@\"");
    const QStringList namespaces[] = {
        {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
         QStringLiteral("private")},
        // Without the administrator's rights: a user namespace of its own, which may mount.
        {QStringLiteral("unshare"), QStringLiteral("--map-current-user"),
         QStringLiteral("--keep-caps"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
         QStringLiteral("private")},
    };
    for (const QStringList &prefix : namespaces) {
        const QStringList launcher
            = prefix + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), hide, emptyFolder};
        QProcess probe;
        probe.start(launcher.first(), launcher.mid(1) + QStringList{QStringLiteral("true")});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0)
            return launcher;
    }
    return {};
}

// The last moment at that day and time of the year, UTC, before now: KSeF's certificates are
// valid from 30 days before its clock, and the helper program reads them by the real one.
QDateTime lastUtc(int month, int day, const QTime &time)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime moment(QDate(now.date().year(), month, day), time, Qt::UTC);
    if (moment > now)
        moment = QDateTime(QDate(now.date().year() - 1, month, day), time, Qt::UTC);
    return moment;
}

} // namespace

// The program's run on a computer without zone data (started by the test below in a namespace
// where the system's zone data are hidden, its zone Europe/Warsaw, which it then cannot read),
// its clock at the moment the test hands it: the invoice of Poland's day passes the pre-send
// check, is written with that day as P_1 (valid against FA(3)) and goes to KSeF once; one
// dated the day after is held back, naming Poland's day.
class KsefWithoutZoneDataRun : public EInvoiceTest
{};

TEST_F(KsefWithoutZoneDataRun, DISABLED_SendsTheInvoiceOfPolandsDay)
{
    const QString api = qEnvironmentVariable(kApi);
    if (api.isEmpty())
        GTEST_SKIP() << "started by KsefWithoutZoneData only";
    const QString resultPath = qEnvironmentVariable(kResult);
    const auto report = [&resultPath](const QString &line) {
        QFile out(resultPath);
        ASSERT_TRUE(out.open(QIODevice::Append));
        out.write(line.toUtf8() + '\n');
    };
    // The zone data really are out of sight.
    const bool zoneKnown = QTimeZone(QByteArrayLiteral("Europe/Warsaw")).isValid();
    report(zoneKnown ? QStringLiteral("ZONE known") : QStringLiteral("ZONE missing"));
    ASSERT_FALSE(zoneKnown);

    const QDateTime moment = QDateTime::fromString(qEnvironmentVariable(kMoment), Qt::ISODate);
    const QDate polishDay = QDate::fromString(qEnvironmentVariable(kPolishDay), Qt::ISODate);
    ASSERT_TRUE(moment.isValid() && polishDay.isValid());
    clock.set(moment.toLocalTime());
    const QString logPath = folder.filePath(QStringLiteral("ksef.log"));
    getLogging()->init(logPath, 1, 1);
    const auto log = [&logPath] {
        return TempDataFolder::readFile(logPath).toStdString();
    };

    EInvoiceSpec held;
    // Numbered by Poland's month, so the runs of the test never give KSeF one number twice.
    const QString period = polishDay.toString(QStringLiteral("MM/yyyy"));
    held.number = QStringLiteral("2/") + period;
    held.issueDate = polishDay.addDays(1);
    held.saleDate = polishDay;
    held.paymentDate = polishDay.addDays(14);
    held.lines = {{QStringLiteral("Olej"), 1, 10.0}};
    storeInvoice(held);
    messages.clear();
    EXPECT_FALSE(validateInvoiceForKsef(held.number, 0));
    EXPECT_EQ(
        messages.texts().join(u'\n').toStdString(),
        QStringLiteral("Faktura %1: data wystawienia %2 jest późniejsza niż dzisiejsza data "
                       "w Polsce (%3). KSeF nie przyjmuje faktur z przyszłą datą "
                       "wystawienia.")
            .arg(held.number, held.issueDate.toString(Qt::ISODate), polishDay.toString(Qt::ISODate))
            .toStdString());

    EInvoiceSpec spec;
    spec.number = QStringLiteral("1/") + period;
    spec.issueDate = polishDay;
    spec.saleDate = polishDay;
    spec.paymentDate = polishDay.addDays(14);
    spec.lines = {{QStringLiteral("Olej"), 2, 10.0}};
    storeInvoice(spec);
    messages.clear();
    ASSERT_TRUE(validateInvoiceForKsef(spec.number, 0))
        << messages.texts().join(u'\n').toStdString();
    writeValid(spec.number);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_1")), polishDay.toString(Qt::ISODate));

    KsefSendItem item;
    item.key
        = KsefDocumentKey{QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY"), spec.number};
    item.fileName = QStringLiteral("e-Faktura_KSeF_1.xml");
    QFile out(configuration->getDataFolder() + item.fileName);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();
    item.hash
        = QString::fromLatin1(QCryptographicHash::hash(xml, QCryptographicHash::Sha256).toBase64());
    item.issueDate = spec.issueDate;

    KsefEndpoint e = KsefApiClient::endpointFor(configuration.get(), nullptr, 2);
    e.baseUrl = api + QLatin1Char('/');
    e.caFile = qEnvironmentVariable(kCa);
    e.clientExePath = QStringLiteral(GARVANTO_PROGRAM_DIR "/ksef_client_cli");
    e.authPollIntervalMs = 20;
    KsefApiClient client(configuration.get(), kSellerNip, tokenFor(kSellerNip), e);
    auto db = secondConnection();
    KsefDocumentStore store(*db);
    KsefInvoiceSender sender(store, client);
    sender.setPauseMs(10);
    const KsefSendResult result = sender.send(item);
    EXPECT_EQ(result.outcome, KsefSendResult::Sent) << log();
    EXPECT_EQ(result.status.status, KsefDocumentStore::AcceptedStatus)
        << result.info.statusDetails.join(u'|').toStdString();
    // A second click sends nothing more.
    EXPECT_EQ(sender.send(item).outcome, KsefSendResult::AlreadyAccepted);
    db->detach();
    getLogging()->init(QString(), 0, 0);
    report(QStringLiteral("DONE"));
}

// A computer without the system's zone data for Poland (hidden from the program's run),
// shortly after Poland's midnight on a summer night (22:30 UTC is 00:30 in Poland, under
// summer time) and shortly before it on a winter night (22:30 UTC is 23:30 in Poland): the
// invoice dated Poland's day goes once with that day as P_1, which the strict KSeF, judging by
// its own calendar for Poland, accepts; an invoice of the day after is held back, told with
// Poland's date.
TEST(KsefWithoutZoneData, TheInvoiceOfPolandsDayGoesOnceWithItsDate)
{
    TempDataFolder folder;
    const QString empty = folder.filePath(QStringLiteral("no-zone-data"));
    ASSERT_TRUE(QDir().mkpath(empty));
    const QStringList launcher = zoneHidingLauncher(empty);
    if (launcher.isEmpty())
        GTEST_SKIP() << "this computer lets no process have a mount namespace of its own, so "
                        "the zone data cannot be hidden from one";
    FakeKsefServer server(folder.path());
    server.setKsefToken(tokenFor(kSellerNip));
    XsdValidator validator(QStringLiteral("fa3/schemat_FA(3)_v1-0E.xsd"));
    struct Case
    {
        const char *name;
        QDateTime moment;
        // Hand-worked: July is under summer time (UTC+2), December under winter time (UTC+1).
        QDate polishDay;
    };
    const QDateTime summer = lastUtc(7, 16, QTime(22, 30));
    const QDateTime winter = lastUtc(12, 16, QTime(22, 30));
    const Case cases[] = {
        {"SummerNight", summer, summer.date().addDays(1)},
        {"WinterNight", winter, winter.date()},
    };
    static const QRegularExpression issueDate(QStringLiteral("<(?:\\w+:)?P_1>([0-9-]{10})<"));
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // KSeF's clock at the moment too.
        server.setClockOffsetSeconds(int(QDateTime::currentDateTimeUtc().secsTo(c.moment)));
        const QString result = folder.filePath(QStringLiteral("result-%1").arg(++n));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kApi), server.apiAddress());
        environment.insert(QLatin1String(kCa), server.caFile());
        environment.insert(QLatin1String(kMoment), c.moment.toString(Qt::ISODate));
        environment.insert(QLatin1String(kPolishDay), c.polishDay.toString(Qt::ISODate));
        environment.insert(QLatin1String(kResult), result);
        // A Polish workstation's zone, which it cannot read without the zone data.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Warsaw"));
        environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        const qsizetype before = server.invoices().size();
        run.start(launcher.first(),
                  launcher.mid(1)
                      + QStringList{QCoreApplication::applicationFilePath(),
                                    QStringLiteral("--gtest_also_run_disabled_tests"),
                                    QStringLiteral("--gtest_filter=KsefWithoutZoneDataRun."
                                                   "DISABLED_SendsTheInvoiceOfPolandsDay")});
        ASSERT_TRUE(run.waitForFinished(180000));
        // The run really was without the zone data, and finished.
        EXPECT_EQ(TempDataFolder::readFile(result).toStdString(), "ZONE missing\nDONE\n");
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);

        ASSERT_EQ(server.invoices().size(), before + 1);
        const QByteArray sent = server.invoices().last();
        EXPECT_EQ(issueDate.match(QString::fromUtf8(sent)).captured(1),
                  c.polishDay.toString(Qt::ISODate));
        const QString sentPath = folder.filePath(QStringLiteral("sent-%1.xml").arg(n));
        QFile out(sentPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(sent);
        out.close();
        EXPECT_TRUE(validator.validateFile(sentPath)) << validator.errorText().toStdString();
    }
}

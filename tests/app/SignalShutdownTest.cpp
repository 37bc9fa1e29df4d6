#include "TestPaths.h"

#include <TempDataFolder.h>

#include <ConfigurationFactory.h>
#include <IConfiguration.h>
#include <IniFile.h>
#include <XmlParser.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

const QString kVersion = QStringLiteral("2026.08");
constexpr int kWorkshop = 1;
const QString kProgram = QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto");

// Whether the process has a handler of its own for the signal, read from the kernel's
// view of it, so the test sends nothing before the program is ready for it.
bool catchesSignal(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ULL << (signalNumber - 1)));
        }
    }
    return false;
}

struct Case
{
    const char *name;
    int signalNumber;
    // A server that cannot be reached makes start-up show a message and wait for the
    // user: the signal must cancel it and still end the program the normal way.
    bool unreachableServer;
};

class SignalShutdown : public ::testing::TestWithParam<Case>
{};

// The real program is started in its own process, as a desktop session or a terminal
// would start it, and ended by a signal: it must go through the normal shutdown (the
// settings store is written, the database released) and end with code 0. The bound only
// tells a hang from a slow shutdown on a machine busy with other tests.
TEST_P(SignalShutdown, EndsTheProgramLikeClosingTheMainWindow)
{
    const Case &c = GetParam();
    ASSERT_TRUE(QFileInfo::exists(kProgram));
    TempDataFolder data;
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    auto configuration = createConfiguration(kWorkshop, kVersion, kProgram);
    ASSERT_TRUE(configuration);
    const QString settingsPath = configuration->getSettingsXmlPath();
    if (c.unreachableServer) {
        ReleasePtr<IIniFile> ini = createIniFile(configuration->getIniPath(), nullptr);
        // Port 1 on loopback: refused at once, so start-up meets the failure quickly.
        ini->setString(QStringLiteral("Connection"), QStringLiteral("Server"),
                       QStringLiteral("127.0.0.1/1"));
    }
    // A settings store from an earlier run, dated in the past: the normal shutdown writes
    // it again, with what it holds.
    const XmlParser::RecordList stored{{QStringLiteral("Uwagi"), QStringLiteral("Zapisane"), true}};
    ASSERT_TRUE(XmlParser::saveToFile(settingsPath, stored));
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-1);
    {
        QFile settings(settingsPath);
        ASSERT_TRUE(settings.open(QIODevice::ReadWrite));
        ASSERT_TRUE(settings.setFileTime(past, QFileDevice::FileModificationTime));
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("PUBLIC"), data.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(kProgram, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();

    QDeadlineTimer ready(30000);
    while (!catchesSignal(pid, c.signalNumber) && !ready.hasExpired()
           && program.state() == QProcess::Running)
        QThread::msleep(5);
    ASSERT_TRUE(catchesSignal(pid, c.signalNumber)) << "the program never took the signal";
    // Let start-up reach the database and the windows, where the engine has its own say
    // about signals.
    QDeadlineTimer loaded(30000);
    while (!QFileInfo::exists(configuration->getDatabasePath()) && !loaded.hasExpired())
        QThread::msleep(10);
    QThread::msleep(500);

    ::kill(static_cast<pid_t>(pid), c.signalNumber);
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }

    ASSERT_TRUE(ended) << "still running a minute after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_GT(QFileInfo(settingsPath).lastModified().toUTC(), past.addSecs(60))
        << "shutdown did not save the settings";
    XmlParser::RecordList saved;
    EXPECT_TRUE(XmlParser::loadFromFile(settingsPath, saved));
    // The close writes its own records beside the stored one (the exemption text); the
    // stored one must survive it.
    EXPECT_TRUE(std::any_of(saved.cbegin(), saved.cend(), [](const auto &record) {
        return record.name == QStringLiteral("Zapisane");
    })) << "shutdown lost the stored record";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalShutdown,
    ::testing::Values(Case{"Term", SIGTERM, false}, Case{"Interrupt", SIGINT, false},
                      Case{"HangUp", SIGHUP, false}, Case{"TermAtAMessage", SIGTERM, true}),
    [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

} // namespace

#pragma once

#include "TestPaths.h"

#include <TempDataFolder.h>

#include <ConfigurationFactory.h>
#include <IConfiguration.h>
#include <IniFile.h>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

#include <signal.h>

// A workstation of a race between program starts: this test executable run again as a process
// of its own, running the one disabled test that plays the workstation's part.
namespace workstation {

// Starts the disabled test `test` ("Suite.Name") with `variables` added to the environment,
// under the offscreen platform; its output and errors come merged.
inline std::unique_ptr<QProcess> start(const QString &test,
                                       const QHash<QString, QString> &variables)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=") + test,
                    QStringLiteral("--gtest_also_run_disabled_tests")});
    process->waitForStarted();
    return process;
}

// Whether the process is stopped by a signal (its state in /proc is "T").
inline bool isStopped(const QProcess &process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state follows the command's closing bracket.
    const qsizetype bracket = text.lastIndexOf(')');
    return bracket >= 0 && text.mid(bracket + 2, 1) == "T";
}

// The output of the process up to and with the first `marker`, or all of it when the limit
// ran out or the process ended first.
inline QByteArray readUntil(QProcess &process, const QByteArray &marker,
                            const QDeadlineTimer &limit)
{
    QByteArray output;
    while (!output.contains(marker) && !limit.hasExpired()
           && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        output += process.readAll();
    }
    return output;
}

// Waits until the process stopped itself (it does, at the step a race holds it at).
inline bool waitUntilStopped(const QProcess &process, const QDeadlineTimer &limit)
{
    while (!isStopped(process) && !limit.hasExpired())
        QThread::msleep(20);
    return isStopped(process);
}

// Whatever a test does after a workstation stopped itself, the workstation goes on at the
// test's end and ends (killed after limitMs).
struct ResumeAtEnd
{
    QProcess &process;
    int limitMs;
    ~ResumeAtEnd()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGCONT);
        if (!process.waitForFinished(limitMs))
            process.kill();
    }
};

// The computer a workstation process plays: a data folder and a runtime folder of its own, a
// program folder holding the built databases, and the settings that connect it to the shared
// database on the server as the firm's login.
class Computer
{
public:
    Computer(int product, const QString &version, const QString &server, const QString &path,
             const QString &login, const QString &password)
    {
        if (!m_programDir.isValid() || !m_runtimeDir.isValid())
            return;
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toLocal8Bit());
        QDir().mkpath(m_programDir.filePath(QStringLiteral("db")));
        const QString built = QStringLiteral(GARVANTO_PROGRAM_DIR) + QStringLiteral("/db/");
        for (const char *name : {"Veverad.fdb", "Vozevedazi.fdb"}) {
            if (!QFile::copy(built + QLatin1String(name),
                             m_programDir.filePath(QStringLiteral("db/") + QLatin1String(name))))
                return;
        }
        m_programPath = m_programDir.filePath(QStringLiteral("garvanto"));
        auto configuration = createConfiguration(product, version, m_programPath);
        auto ini = createIniFile(configuration->getIniPath(), nullptr);
        const QString section = QStringLiteral("Connection");
        ini->setString(section, QStringLiteral("Server"), server);
        ini->setString(section, QStringLiteral("Database"), path);
        ini->setString(section, QStringLiteral("User"), login);
        ini->setString(section, QStringLiteral("Password"), password);
        m_valid = true;
    }

    bool isValid() const { return m_valid; }
    // The program's path, as the program is started with it.
    QString programPath() const { return m_programPath; }

private:
    TempDataFolder m_data;
    QTemporaryDir m_programDir;
    QTemporaryDir m_runtimeDir;
    QString m_programPath;
    bool m_valid = false;
};

// Closes the modal window that would stop a start, so the start can end. Its name goes to
// `dialogs`, unless it is a notice of every first start (what is new, announcements), which is
// no failure.
inline void closeModal(QStringList &dialogs)
{
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        if (dialog->objectName() != QLatin1String("FormGreetings")
            && dialog->objectName() != QLatin1String("FormAnnouncement"))
            dialogs << dialog->objectName();
        dialog->reject();
    }
}

// What the workstation's user was told, for the test that started it: a "TOLD" line per
// message and a "TOLD window" line per window closed.
inline void printTold(const QStringList &messages, const QStringList &dialogs = {})
{
    for (const QString &text : messages)
        std::printf("TOLD %s\n", qPrintable(QString(text).replace(u'\n', u' ')));
    for (const QString &name : dialogs)
        std::printf("TOLD window %s\n", qPrintable(name));
}

} // namespace workstation

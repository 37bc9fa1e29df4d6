#include "ServerMaintenance.h"

#include "ExternalTools.h"
#include "TFormDatabase.h"

#include <Converter.h>
#include <FbError.h>
#include <ILogging.h>
#include <Logging.h>
#include <MessageBox.h>
#include <Statement.h>
#include <Transaction.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>

#include <exception>

namespace serverdb {

namespace {

// gbak's options that reach the database through the server's service manager, with the
// role the program logs in with (a login that administers the database by its role).
QStringList serviceOptions(const fb::ConnectionParams &params)
{
    QStringList options{QStringLiteral("-se"), params.server + QStringLiteral(":service_mgr")};
    if (!params.role.isEmpty())
        options << QStringLiteral("-role") << params.role;
    return options;
}

// Drops a database file on the server; false when there was none or it could not be.
bool dropOnServer(const fb::ConnectionParams &params, const QString &path)
{
    fb::ConnectionParams trial = params;
    trial.path = path;
    try {
        fb::Attachment attachment;
        attachment.attach(trial);
        attachment.dropDatabase();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// What a tool wrote about its failure, for the log and the user, without its closing
// "Exiting before completion" lines: the login never appears in it, as it was handed over
// in the environment.
QString toolReason(const QByteArray &errors, const QString &fallback)
{
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(errors).split(QLatin1Char('\n'))) {
        QString text = line.trimmed();
        if (text.contains(QLatin1String("Exiting before completion")))
            continue;
        text.remove(QRegularExpression(QStringLiteral("^\\w+:\\s*ERROR:\\s*")));
        if (!text.isEmpty() && !lines.contains(text))
            lines << text;
    }
    return lines.isEmpty() ? fallback : lines.mid(0, 5).join(QStringLiteral("; "));
}

// Runs gbak (or another Firebird tool) with the login in its environment, its input from
// `inputFile` and its output into `outputFile` when given. True when it ended by itself
// with exit code 0; otherwise the reason is what it wrote about the failure.
bool runTool(const QString &name, const QStringList &arguments, const QString &user,
             const QString &password, const QString &inputFile, const QString &outputFile,
             QString *reason)
{
    const QString program = externalToolPath(name);
    if (program.isEmpty()) {
        *reason = QStringLiteral("nie znaleziono programu %1").arg(name);
        return false;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), user);
    if (password.isEmpty())
        environment.remove(QStringLiteral("ISC_PASSWORD"));
    else
        environment.insert(QStringLiteral("ISC_PASSWORD"), password);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(inputFile.isEmpty() ? QProcess::nullDevice() : inputFile);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile, QIODevice::Truncate);
    else
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        *reason = process.errorString();
        return false;
    }
    process.waitForFinished(-1);
    const QByteArray errors
        = outputFile.isEmpty() ? process.readAllStandardOutput() : process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *reason = toolReason(errors, QStringLiteral("%1 zakończył się kodem %2")
                                         .arg(name)
                                         .arg(process.exitCode()));
        return false;
    }
    return true;
}

void logFailure(const QString &operation, const QString &reason)
{
    getLogging()->error(QStringLiteral("serverdb::") + operation + QLatin1Char(' ') + reason);
}

} // namespace

bool isServerConnection(const fb::ConnectionParams &params)
{
    return !params.server.isEmpty() && params.server != QLatin1String("localhost");
}

std::optional<fb::ConnectionParams> sharedConnection()
{
    TFormDatabase *module = dataModule();
    if (!module)
        return std::nullopt;
    const fb::ConnectionParams params = module->mainParams();
    if (!isServerConnection(params))
        return std::nullopt;
    return params;
}

std::optional<QStringList> otherAttachments(const fb::ConnectionParams &params, QString *reason)
{
    try {
        fb::Attachment attachment;
        attachment.attach(params);
        QStringList others;
        {
            fb::Transaction tx(attachment);
            tx.start();
            // The engine's own workers (garbage collector, cache writer) carry the system
            // flag; this program's connections are its process's on this computer; every
            // other attachment is someone's program or tool.
            fb::Statement select(attachment, tx,
                                 QStringLiteral("SELECT TRIM(MON$USER), MON$REMOTE_PROCESS, "
                                                "MON$REMOTE_HOST, MON$REMOTE_ADDRESS, "
                                                "MON$REMOTE_PID "
                                                "FROM MON$ATTACHMENTS "
                                                "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                                "AND MON$SYSTEM_FLAG = 0 "
                                                "ORDER BY MON$ATTACHMENT_ID"));
            auto cursor = select.openCursor();
            const QString thisHost = QSysInfo::machineHostName();
            const qint64 thisProcess = QCoreApplication::applicationPid();
            while (cursor->fetch()) {
                if (cursor->value(4).toLongLong() == thisProcess
                    && cursor->value(2).toString().trimmed() == thisHost)
                    continue;
                const QString program = QFileInfo(cursor->value(1).toString()).fileName();
                QString host = cursor->value(2).toString().trimmed();
                if (host.isEmpty())
                    host = cursor->value(3).toString().trimmed();
                QStringList where;
                if (!program.isEmpty())
                    where << program;
                if (!host.isEmpty())
                    where << host;
                others << cursor->value(0).toString()
                              + (where.isEmpty() ? QString()
                                                 : QStringLiteral(" (") + where.join(QStringLiteral(", "))
                                                       + QLatin1Char(')'));
            }
            tx.commit();
        }
        attachment.detach();
        return others;
    } catch (const fb::Error &e) {
        *reason = e.message();
    } catch (const std::exception &e) {
        *reason = QString::fromLocal8Bit(e.what());
    }
    logFailure(QStringLiteral("otherAttachments"), *reason);
    return std::nullopt;
}

bool refuseWhileOthersAttached(const fb::ConnectionParams &params)
{
    QString reason;
    const auto others = otherAttachments(params, &reason);
    if (!others) {
        showMessageBox(mtError,
                       translateText(QStringLiteral("Nie udało się sprawdzić, kto jest połączony "
                                                    "z bazą danych na serwerze:"))
                           + QStringLiteral("\n") + reason);
        return true;
    }
    if (others->isEmpty())
        return false;
    getLogging()->debug(QStringLiteral("serverdb::refuseWhileOthersAttached ")
                        + others->join(QStringLiteral("; ")));
    showMessageBox(mtWarning,
                   translateText(QStringLiteral("Ta operacja wymaga wyłącznego dostępu do bazy "
                                                "danych, a są z nią połączone:"))
                       + QStringLiteral("\n") + others->join(QLatin1Char('\n'))
                       + QStringLiteral("\n\n")
                       + translateText(QStringLiteral("Proszę poczekać, aż wszyscy zamkną "
                                                      "program, i spróbować ponownie.")));
    return true;
}

bool backup(const fb::ConnectionParams &params, const QString &backupFile, QString *reason)
{
    // "stdout": the server sends the backup over the service connection and gbak writes it
    // here, so the file is this computer's whichever computer holds the database.
    const bool ok = runTool(QStringLiteral("gbak"),
                            QStringList{QStringLiteral("-b")} + serviceOptions(params)
                                + QStringList{params.path, QStringLiteral("stdout")},
                            params.user, params.password, QString(), backupFile, reason);
    if (ok && QFileInfo(backupFile).size() <= 0) {
        *reason = QStringLiteral("kopia bazy danych jest pusta");
        return false;
    }
    if (!ok)
        logFailure(QStringLiteral("backup ") + params.path, *reason);
    return ok;
}

bool restoreReplacing(const fb::ConnectionParams &params, const QString &backupFile,
                      QString *reason)
{
    // gbak replacing a database drops it first and only then creates the new one: a login
    // that may not create databases, or a backup the server cannot restore, would leave
    // none at all. The backup is therefore restored into a new file beside it first, and
    // the database is replaced only once that has worked.
    const QString trial = params.path + QStringLiteral(".restore~");
    dropOnServer(params, trial);
    const QStringList source{QStringLiteral("stdin")};
    if (!runTool(QStringLiteral("gbak"),
                 QStringList{QStringLiteral("-c")} + serviceOptions(params) + source
                     + QStringList{trial},
                 params.user, params.password, backupFile, QString(), reason)) {
        dropOnServer(params, trial);
        if (reason->contains(QLatin1String("CREATE access"), Qt::CaseInsensitive))
            *reason = QStringLiteral("użytkownik %1 nie ma na serwerze prawa tworzenia baz "
                                     "danych, potrzebnego do odtworzenia bazy; nadaje je "
                                     "ponowne uruchomienie skryptu share_database.sh na "
                                     "komputerze z bazą (%2)")
                          .arg(params.user, *reason);
        logFailure(QStringLiteral("restoreReplacing ") + trial, *reason);
        return false;
    }
    if (!dropOnServer(params, trial))
        logFailure(QStringLiteral("restoreReplacing"),
                   QStringLiteral("the trial database is left on the server: ") + trial);
    const bool ok = runTool(QStringLiteral("gbak"),
                            QStringList{QStringLiteral("-rep")} + serviceOptions(params) + source
                                + QStringList{params.path},
                            params.user, params.password, backupFile, QString(), reason);
    if (!ok)
        logFailure(QStringLiteral("restoreReplacing ") + params.path, *reason);
    return ok;
}

bool backupLocalFile(const QString &databaseFile, const QString &backupFile, QString *reason)
{
    // The embedded engine opens the file itself and asks for no password.
    const bool ok = runTool(QStringLiteral("gbak"), {QStringLiteral("-b"), databaseFile, backupFile},
                            QStringLiteral("SYSDBA"), QString(), QString(), QString(), reason);
    if (!ok)
        logFailure(QStringLiteral("backupLocalFile ") + databaseFile, *reason);
    return ok;
}

bool restoreLocalFile(const QString &backupFile, const QString &databaseFile, QString *reason)
{
    const bool ok = runTool(QStringLiteral("gbak"), {QStringLiteral("-c"), backupFile, databaseFile},
                            QStringLiteral("SYSDBA"), QString(), QString(), QString(), reason);
    if (!ok)
        logFailure(QStringLiteral("restoreLocalFile ") + databaseFile, *reason);
    return ok;
}

} // namespace serverdb

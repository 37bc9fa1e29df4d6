#include "ServerMaintenance.h"

#include "ExternalTools.h"
#include "TFormDatabase.h"

#include <AttachmentAccess.h>
#include <Converter.h>
#include <FbError.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <Logging.h>
#include <MessageBox.h>
#include <Statement.h>
#include <Transaction.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

ReplacementStepObserver &stepObserver()
{
    static ReplacementStepObserver observer;
    return observer;
}

void enterStep(const QString &step, const QString &path)
{
    getLogging()->debug(QStringLiteral("serverdb::replacement ") + step + QLatin1Char(' ') + path);
    if (stepObserver())
        stepObserver()(step);
}

// How long a step waits for a database that the server still holds for a gbak cut short:
// the server notices the lost client only when it next reads from it.
constexpr int kServerReleaseMs = 120000;
constexpr int kRetryPauseMs = 500;
constexpr int kHolderGoneMs = 5000;

// A database the server holds for someone else right now ("in use", or shut down by a
// restore that is still running): worth asking again shortly.
bool isHeldNow(const QString &text)
{
    return text.contains(QLatin1String("in use"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("shutdown"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("lock time-out"), Qt::CaseInsensitive);
}

QString errorText(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const fb::Error *>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

// Whether this process holds the guard of the database at the path now.
bool holdsGuard(const QString &path);

void logFailure(const QString &operation, const QString &reason);

enum class Presence { Missing, Attached, Unknown };

// Attaches to a side database of the server; Missing when there is no such file, Unknown
// (reason set) when it is there but cannot be opened, or the server cannot be asked.
Presence attachSide(const fb::ConnectionParams &params, const QString &path,
                    fb::Attachment &attachment, QString *reason)
{
    fb::ConnectionParams side = params;
    side.path = path;
    try {
        attachment.attach(side);
        return Presence::Attached;
    } catch (const fb::Error &e) {
        if (e.isFileMissing())
            return Presence::Missing;
        *reason = e.message();
    } catch (const std::exception &e) {
        *reason = errorText(e);
    }
    return Presence::Unknown;
}

// Drops the database the attachment holds, asking again while someone else still has it
// open (another workstation looking whether the replacement is alive).
bool dropHeld(fb::Attachment &attachment, QString *reason)
{
    QDeadlineTimer deadline(kServerReleaseMs);
    for (;;) {
        try {
            attachment.dropDatabase();
            return true;
        } catch (const std::exception &e) {
            *reason = errorText(e);
            if (!isHeldNow(*reason) || deadline.hasExpired())
                return false;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

// Whether anyone else is attached to the database the attachment holds.
bool othersAttached(fb::Attachment &attachment)
{
    fb::Transaction tx(attachment);
    tx.start();
    fb::Statement select(attachment, tx,
                         QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                        "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                        "AND MON$SYSTEM_FLAG = 0"));
    auto cursor = select.openCursor();
    const bool others = cursor->fetch() && cursor->value(0).toInt() > 0;
    tx.commit();
    return others;
}

// When the database was created, as the server tells it; empty when it cannot be read. A
// replacement creates the database anew, so the same moment before and after means that the
// database was never touched.
QString creationOf(fb::Attachment &attachment)
{
    fb::Transaction tx(attachment);
    tx.start();
    QString created;
    {
        fb::Statement select(attachment, tx,
                             QStringLiteral("SELECT CAST(MON$CREATION_DATE AS VARCHAR(40)) "
                                            "FROM MON$DATABASE"));
        auto cursor = select.openCursor();
        if (cursor->fetch())
            created = cursor->value(0).toString().trimmed();
    }
    tx.commit();
    return created;
}

QString databaseCreation(const fb::ConnectionParams &params)
{
    // A database a restore left shut down admits one connection: a workstation that found
    // the marker there lets go of it at once.
    QDeadlineTimer deadline(kHolderGoneMs);
    for (;;) {
        try {
            fb::Attachment database;
            database.attach(params);
            const QString created = creationOf(database);
            database.detach();
            return created;
        } catch (const std::exception &e) {
            // Missing or half written: not the database the marker saw.
            if (!isHeldNow(errorText(e)) || deadline.hasExpired())
                return QString();
        }
        QThread::msleep(kRetryPauseMs);
    }
}

// Brings a shut-down database back online for everyone, asking again for up to patienceMs
// while someone holds the one connection a shutdown to one connection leaves (a workstation
// that attached finds the marker and lets go at once). True when the database is open.
bool bringOnline(const fb::ConnectionParams &params, QString *reason,
                 int patienceMs = kServerReleaseMs)
{
    QDeadlineTimer deadline(patienceMs);
    for (;;) {
        try {
            fb::Attachment database;
            fb::attachWithAccess(database, params, fb::Access::Online);
            database.detach();
            return true;
        } catch (const fb::Error &e) {
            // Online already: nothing to do.
            if (e.isShutdownModeUnchanged())
                return true;
            *reason = e.message();
            if (!e.isDatabaseShutDown() || deadline.hasExpired())
                return false;
        } catch (const std::exception &e) {
            *reason = errorText(e);
            return false;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

// How a workstation attaching now finds the database.
enum class Openness {
    Open,     // open to everyone
    ShutDown, // refused as shut down, or let in as the one connection a shutdown leaves
    Unknown   // refused for another reason, or the server does not answer
};

Openness opennessOf(const fb::ConnectionParams &params)
{
    try {
        fb::Attachment database;
        database.attach(params);
        int mode = 0;
        {
            fb::Transaction tx(database);
            tx.start();
            {
                fb::Statement select(database, tx,
                                     QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"));
                auto cursor = select.openCursor();
                if (cursor->fetch())
                    mode = cursor->value(0).toInt();
            }
            tx.commit();
        }
        database.detach();
        return mode == 0 ? Openness::Open : Openness::ShutDown;
    } catch (const fb::Error &e) {
        return e.isDatabaseShutDown() ? Openness::ShutDown : Openness::Unknown;
    } catch (const std::exception &) {
        return Openness::Unknown;
    }
}

// Shuts the database down to no connection at all for its replacement, ending every
// connection to it now, the guard's own included; gbak working through the service manager
// still reaches it. Unlike a shutdown to one connection, no workstation attaching meanwhile
// can take the database from gbak, and hold it shut down. True once a workstation attaching
// is refused.
bool closeDatabase(const fb::ConnectionParams &params, QString *reason)
{
    try {
        fb::Attachment closing;
        fb::attachWithAccess(closing, params, fb::Access::Closed);
        closing.detach();
    } catch (const fb::Error &e) {
        // The server refuses the connection that closed the database, as every later one.
        if (!e.isDatabaseShutDown() && !e.isShutdownModeUnchanged()) {
            *reason = e.message();
            return false;
        }
    } catch (const std::exception &e) {
        *reason = errorText(e);
        return false;
    }
    if (opennessOf(params) == Openness::ShutDown)
        return true;
    *reason = QStringLiteral("serwer nie zamknął bazy danych dla innych połączeń");
    return false;
}

// Opens the database to everyone unless it is open already; true when it is open.
bool ensureOpen(const fb::ConnectionParams &params, QString *reason,
                int patienceMs = kServerReleaseMs)
{
    return opennessOf(params) == Openness::Open || bringOnline(params, reason, patienceMs);
}

// Whatever way a replacement that closed the database ends, the database is opened again
// before the replacement has ended: at open() (before the marker goes), or else when this
// goes out of scope. A database that cannot be opened is logged.
class ReopenAtEnd
{
public:
    explicit ReopenAtEnd(const fb::ConnectionParams &params)
        : m_params(params)
    {}
    ~ReopenAtEnd()
    {
        QString reason;
        if (!m_tried)
            open(&reason);
    }
    ReopenAtEnd(const ReopenAtEnd &) = delete;
    ReopenAtEnd &operator=(const ReopenAtEnd &) = delete;

    bool open(QString *reason)
    {
        m_tried = true;
        if (ensureOpen(m_params, reason))
            return true;
        logFailure(QStringLiteral("ReopenAtEnd ") + m_params.path, *reason);
        return false;
    }

private:
    fb::ConnectionParams m_params;
    bool m_tried = false;
};

// Stores the replacement's note in the database put in place; a failure is logged, as the
// data itself is whole.
void storeNote(const fb::ConnectionParams &params, const ReplacementNote::Note &note)
{
    if (note.id.isEmpty())
        return;
    try {
        fb::Attachment database;
        database.attach(params);
        ReplacementNote::write(database, note);
        database.detach();
    } catch (const std::exception &e) {
        getLogging()->error(QStringLiteral("serverdb::storeNote ") + params.path
                            + QLatin1Char(' ') + errorText(e));
    }
}

// The marker keeps when the database it replaces was created.
void recordCreation(fb::Attachment &marker, const QString &created)
{
    fb::Transaction ddl(marker);
    ddl.start();
    marker.executeImmediate(ddl, QStringLiteral("CREATE TABLE REPLACED_DATABASE "
                                                "(CREATED VARCHAR(40))"));
    ddl.commit();
    fb::Transaction tx(marker);
    tx.start();
    {
        fb::Statement insert(marker, tx,
                             QStringLiteral("INSERT INTO REPLACED_DATABASE (CREATED) VALUES (?)"));
        insert.bind(0, created);
        insert.execute();
    }
    tx.commit();
}

// What the marker recorded; empty for a marker that recorded nothing.
QString recordedCreation(fb::Attachment &marker)
{
    try {
        fb::Transaction tx(marker);
        tx.start();
        QString created;
        {
            fb::Statement select(marker, tx,
                                 QStringLiteral("SELECT CREATED FROM REPLACED_DATABASE"));
            auto cursor = select.openCursor();
            if (cursor->fetch())
                created = cursor->value(0).toString().trimmed();
        }
        tx.commit();
        return created;
    } catch (const std::exception &) {
        return QString();
    }
}

// Drops a side database when it is there; true when none is left. A trial the server still
// holds for a restore cut short is waited for.
bool dropIfPresent(const fb::ConnectionParams &params, const QString &path, QString *reason)
{
    QDeadlineTimer deadline(kServerReleaseMs);
    for (;;) {
        fb::Attachment attachment;
        switch (attachSide(params, path, attachment, reason)) {
        case Presence::Missing:
            return true;
        case Presence::Attached:
            try {
                // Held by a workstation restoring now: its trial, not a leftover.
                if (othersAttached(attachment)) {
                    *reason = QStringLiteral("używa jej inne stanowisko, które właśnie "
                                             "odtwarza bazę danych");
                    return false;
                }
            } catch (const std::exception &e) {
                *reason = errorText(e);
                return false;
            }
            return dropHeld(attachment, reason);
        case Presence::Unknown:
            if (!isHeldNow(*reason) || deadline.hasExpired())
                return false;
            break;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

// A workstation as "login (program, computer, PID n)" from the columns TRIM(MON$USER),
// MON$REMOTE_PROCESS, MON$REMOTE_HOST, MON$REMOTE_ADDRESS and MON$REMOTE_PID from `first` on:
// the process number tells apart two programs on one computer under one login.
QString attachmentName(const fb::Cursor &cursor, int first)
{
    const QString program = QFileInfo(cursor.value(first + 1).toString().trimmed()).fileName();
    QString host = cursor.value(first + 2).toString().trimmed();
    if (host.isEmpty())
        host = cursor.value(first + 3).toString().trimmed();
    const qint64 pid = cursor.isNull(first + 4) ? 0 : cursor.value(first + 4).toLongLong();
    QStringList where;
    if (!program.isEmpty())
        where << program;
    if (!host.isEmpty())
        where << host;
    if (pid > 0)
        where << QStringLiteral("PID %1").arg(pid);
    const QString user = cursor.value(first).toString();
    return where.isEmpty()
               ? user
               : user + QStringLiteral(" (") + where.join(QStringLiteral(", ")) + QLatin1Char(')');
}

const char *const AttachmentNameColumns = "TRIM(MON$USER), MON$REMOTE_PROCESS, MON$REMOTE_HOST, "
                                          "MON$REMOTE_ADDRESS, MON$REMOTE_PID";

// Who else is attached to the database the attachment holds, and came before it: the
// workstation that holds a marker first is the one whose replacement it is.
QStringList earlierAttachments(fb::Attachment &attachment)
{
    QStringList others;
    fb::Transaction tx(attachment);
    tx.start();
    fb::Statement select(attachment, tx,
                         QStringLiteral("SELECT %1 FROM MON$ATTACHMENTS "
                                        "WHERE MON$ATTACHMENT_ID < CURRENT_CONNECTION "
                                        "AND MON$SYSTEM_FLAG = 0 ORDER BY MON$ATTACHMENT_ID")
                             .arg(QLatin1String(AttachmentNameColumns)));
    auto cursor = select.openCursor();
    while (cursor->fetch())
        others << attachmentName(*cursor, 0);
    tx.commit();
    return others;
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
    // gbak asks for the next volume of a backup cut short on the terminal, and would wait
    // there for an answer nobody is asked for: it runs without one. It stays in this
    // process's group, so that it ends with the program.
    process.setChildProcessModifier([] {
        const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY);
        if (terminal >= 0) {
            ::ioctl(terminal, TIOCNOTTY);
            ::close(terminal);
        }
    });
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
                others << attachmentName(*cursor, 0);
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

QString trialPath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".restore~");
}

QString markerPath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".replacing~");
}

void enterReplacementStep(const QString &step, const QString &path)
{
    enterStep(step, path);
}

ReplacementStepObserver setReplacementStepObserver(ReplacementStepObserver observer)
{
    ReplacementStepObserver previous = std::move(stepObserver());
    stepObserver() = std::move(observer);
    return previous;
}

namespace {

// gbak replacing the database from a backup of this computer, the database closed to every
// connection first (closeDatabase). Asked again for up to patienceMs while gbak is kept from
// the database: by the server still holding it for a gbak cut short before (closing it ends
// that), or by a workstation that got the one connection gbak's own restore leaves at its
// very end, before it opens the new database to everyone (it finds the marker and lets go).
bool replaceFromBackup(const fb::ConnectionParams &params, const QString &backupFile,
                       QString *reason, int patienceMs)
{
    QDeadlineTimer deadline(patienceMs);
    for (;;) {
        QString closeReason;
        if (!closeDatabase(params, &closeReason))
            getLogging()->debug(QStringLiteral("serverdb::replaceFromBackup ") + params.path
                                + QStringLiteral(" not closed: ") + closeReason);
        if (runTool(QStringLiteral("gbak"),
                    QStringList{QStringLiteral("-rep")} + serviceOptions(params)
                        + QStringList{QStringLiteral("stdin"), params.path},
                    params.user, params.password, backupFile, QString(), reason))
            return true;
        if (!isHeldNow(*reason) || deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
}

// Puts the trial's content in place of the database: its backup comes to this computer
// and goes back over the database.
bool replaceFromTrial(const fb::ConnectionParams &params, const QString &workFolder,
                      QString *reason)
{
    fb::ConnectionParams trial = params;
    trial.path = trialPath(params.path);
    const QString backupFile = workFolder + QStringLiteral("/finish.fbk");
    enterStep(QStringLiteral("finish-backup"), trial.path);
    bool ok = backup(trial, backupFile, reason);
    if (ok) {
        enterStep(QStringLiteral("finish-replace"), params.path);
        ok = replaceFromBackup(params, backupFile, reason, kServerReleaseMs);
    }
    QFile::remove(backupFile);
    return ok;
}

// How long gbak is asked again to replace the database that a workstation holds for a moment
// (the one connection gbak's restore leaves at its end): it finds the marker and lets go.
constexpr int kNewcomerGoneMs = 20000;

} // namespace

namespace {

// What a guard holds while it is taken: the marker, and an attachment to the database that
// keeps it open on the server, so that its count of written records goes on from the moment
// the guard was taken.
struct HeldGuard
{
    fb::ConnectionParams params;
    fb::Attachment marker;
    fb::Attachment database;
    qint64 writes = -1;
    // When the database was created, as the guard found it; empty when it could not be read.
    QString created;
    bool takenOver = false;
};

std::mutex &guardsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<QString, std::shared_ptr<HeldGuard>> &heldGuards()
{
    static std::map<QString, std::shared_ptr<HeldGuard>> guards;
    return guards;
}

std::shared_ptr<HeldGuard> heldGuardFor(const QString &path)
{
    std::lock_guard lock(guardsMutex());
    const auto found = heldGuards().find(path);
    return found == heldGuards().end() ? nullptr : found->second;
}

bool holdsGuard(const QString &path)
{
    return heldGuardFor(path) != nullptr;
}

// The records inserted, changed and deleted in the database since the server opened it, by
// every attachment, those already closed included; -1 when the server does not tell.
qint64 recordsWritten(fb::Attachment &attachment)
{
    try {
        fb::Transaction tx(attachment);
        tx.start();
        qint64 writes = -1;
        {
            fb::Statement select(
                attachment, tx,
                QStringLiteral("SELECT R.MON$RECORD_INSERTS + R.MON$RECORD_UPDATES "
                               "+ R.MON$RECORD_DELETES FROM MON$DATABASE D "
                               "JOIN MON$RECORD_STATS R "
                               "ON R.MON$STAT_ID = D.MON$STAT_ID"));
            auto cursor = select.openCursor();
            if (cursor->fetch())
                writes = cursor->value(0).toLongLong();
        }
        tx.commit();
        return writes;
    } catch (const std::exception &) {
        return -1;
    }
}

// Gives the guard back: the marker is dropped (or, with keepMarker, left on the server for
// the next start to finish the replacement from the trial), the database let go.
void releaseGuard(HeldGuard &held, bool keepMarker)
{
    QString reason;
    if (held.database.isAttached()) {
        try {
            held.database.detach();
        } catch (const std::exception &) {
            // A connection the server dropped: nothing to let go of.
        }
    }
    if (!held.marker.isAttached())
        return;
    if (keepMarker) {
        try {
            held.marker.detach();
        } catch (const std::exception &) {
        }
        return;
    }
    enterStep(QStringLiteral("unmark"), held.params.path);
    if (!dropHeld(held.marker, &reason))
        logFailure(QStringLiteral("releaseGuard ") + markerPath(held.params.path), reason);
}

void forgetGuard(const QString &path)
{
    std::lock_guard lock(guardsMutex());
    heldGuards().erase(path);
}

// Who is attached to the database or wrote to it since the guard was taken; empty when
// nobody, otherwise the reason in Polish. Asked right before the database is replaced: when
// empty is answered, the database has been closed to every connection (closeDatabase) until
// the replacement opens it again; otherwise it is left open. The count of writes is read
// after the look for attachments: whoever attaches from then on finds the marker and lets go
// before it writes, so nothing written after the count is lost.
QString intrudersSinceGuard(HeldGuard &held)
{
    QString askReason;
    const auto others = otherAttachments(held.params, &askReason);
    if (!others)
        return QStringLiteral("nie udało się sprawdzić, kto jest połączony z bazą danych (%1)")
            .arg(askReason);
    if (!others->isEmpty())
        return QStringLiteral("w trakcie odtwarzania z bazą danych połączyło się inne "
                              "stanowisko: %1")
            .arg(others->join(QStringLiteral(", ")));
    // The guard's own connection has kept the database open on the server, so the count
    // went on.
    if (held.writes >= 0) {
        const qint64 now = recordsWritten(held.database);
        if (now != held.writes)
            return QStringLiteral("w trakcie odtwarzania ktoś zapisał zmiany w bazie danych "
                                  "(%1 zmienionych rekordów)")
                .arg(now < 0 ? QStringLiteral("?") : QString::number(now - held.writes));
    }
    QString reason;
    const bool closed = closeDatabase(held.params, &reason);
    try {
        held.database.detach();
    } catch (const std::exception &) {
        // Ended by the close.
    }
    if (closed)
        return QString();
    QString onlineReason;
    if (opennessOf(held.params) != Openness::Open && !bringOnline(held.params, &onlineReason))
        logFailure(QStringLiteral("intrudersSinceGuard ") + held.params.path, onlineReason);
    return QStringLiteral("nie udało się zamknąć bazy danych dla innych stanowisk na czas "
                          "odtwarzania (%1)")
        .arg(reason);
}

// A refusal for want of the right to create databases, told with what gives it; any other
// reason as it is.
QString withCreateRightTold(const fb::ConnectionParams &params, const QString &reason)
{
    if (!reason.contains(QLatin1String("CREATE access"), Qt::CaseInsensitive))
        return reason;
    return QStringLiteral("użytkownik %1 nie ma na serwerze prawa tworzenia baz danych, "
                          "potrzebnego do odtworzenia bazy; nadaje je ponowne uruchomienie "
                          "skryptu share_database.sh na komputerze z bazą (%2)")
        .arg(params.user, reason);
}

// Takes the guard and registers it; empty when taken, otherwise why not (`others`: who is
// attached, when that is why).
QString takeGuard(const fb::ConnectionParams &params, const QString &workFolder,
                  QStringList *othersFound)
{
    // A replacement cut short before is finished or undone before another begins.
    const RecoveryOutcome earlier = recoverInterruptedReplacement(params, workFolder);
    if (earlier.what == Recovery::Busy) {
        *othersFound = QStringList{earlier.detail};
        return QString(QStringLiteral("baza danych jest właśnie odtwarzana lub naprawiana na "
                                      "innym stanowisku: ")
                       + earlier.detail);
    }
    if (earlier.what == Recovery::Failed)
        return QString(earlier.detail);
    QString reason;
    const QString trial = trialPath(params.path);
    if (!dropIfPresent(params, trial, &reason))
        return QString(QStringLiteral("nie można usunąć pozostałości wcześniejszego odtwarzania "
                                      "%1 (%2)")
                           .arg(trial, reason));

    auto held = std::make_shared<HeldGuard>();
    held->params = params;
    // Counted from before the marker: whatever a workstation that got in before it writes
    // is seen at the last look before the database is replaced.
    try {
        held->database.attach(params);
        held->writes = recordsWritten(held->database);
    } catch (const std::exception &e) {
        return QString(errorText(e));
    }
    const QString marker = markerPath(params.path);
    enterStep(QStringLiteral("mark"), marker);
    // Read before the marker exists, so that a start never finds a marker without it.
    const QString created = databaseCreation(params);
    try {
        fb::ConnectionParams markerParams = params;
        markerParams.path = marker;
        held->marker.create(markerParams);
        // A marker left behind with the database still as it was (a restore withdrawn or cut
        // short before it replaced) must not have the database replaced later, over
        // whatever was written into it since.
        if (!created.isEmpty())
            recordCreation(held->marker, created);
        held->created = created;
    } catch (const std::exception &e) {
        if (held->marker.isAttached())
            dropHeld(held->marker, &reason);
        releaseGuard(*held, true);
        const QString why = errorText(e);
        const QString told = withCreateRightTold(params, why);
        return told != why ? told
                           : QStringLiteral("nie można utworzyć znacznika %1 na serwerze (%2)")
                                 .arg(marker, why);
    }

    // Asked only now that the marker is there: whoever attaches from here on finds it.
    enterStep(QStringLiteral("guard-check"), params.path);
    QString askReason;
    const auto others = otherAttachments(params, &askReason);
    if (!others || !others->isEmpty()) {
        releaseGuard(*held, false);
        if (others) {
            *othersFound = *others;
            return QString(QStringLiteral("z bazą danych są połączone inne stanowiska: ")
                           + others->join(QStringLiteral(", ")));
        }
        return QString(QStringLiteral("nie udało się sprawdzić, kto jest połączony z bazą "
                                      "danych na serwerze (%1)")
                           .arg(askReason));
    }
    {
        std::lock_guard lock(guardsMutex());
        heldGuards()[params.path] = held;
    }
    return QString();
}

} // namespace

ReplacementGuard::ReplacementGuard(const fb::ConnectionParams &params, const QString &workFolder)
    : m_path(params.path)
{
    if (heldGuardFor(params.path)) {
        m_held = true;
        return;
    }
    m_reason = takeGuard(params, workFolder, &m_others);
    if (!m_reason.isEmpty()) {
        logFailure(QStringLiteral("ReplacementGuard ") + params.path, m_reason);
        return;
    }
    m_held = true;
    m_owner = true;
}

ReplacementGuard::~ReplacementGuard()
{
    if (!m_owner)
        return;
    const std::shared_ptr<HeldGuard> held = heldGuardFor(m_path);
    forgetGuard(m_path);
    if (held && !held->takenOver)
        releaseGuard(*held, false);
}

std::unique_ptr<ReplacementGuard> guardForReplacement(const fb::ConnectionParams &params,
                                                      const QString &workFolder)
{
    auto guard = std::make_unique<ReplacementGuard>(params, workFolder);
    if (guard->isHeld())
        return guard;
    if (!guard->others().isEmpty()) {
        showMessageBox(mtWarning,
                       translateText(QStringLiteral("Ta operacja wymaga wyłącznego dostępu do "
                                                    "bazy danych, a są z nią połączone:"))
                           + QStringLiteral("\n") + guard->others().join(QLatin1Char('\n'))
                           + QStringLiteral("\n\n")
                           + translateText(QStringLiteral("Proszę poczekać, aż wszyscy zamkną "
                                                          "program, i spróbować ponownie.")));
    } else {
        showMessageBox(mtError,
                       translateText(QStringLiteral("Nie udało się zacząć odtwarzania bazy "
                                                    "danych na serwerze:"))
                           + QStringLiteral("\n") + guard->reason());
    }
    return nullptr;
}

std::optional<QString> replacementUnderway(const fb::ConnectionParams &params)
{
    if (holdsGuard(params.path))
        return std::nullopt;
    // Only a holder named by the server is told: a marker being made or dropped right now,
    // or one the server cannot show for a moment, is asked again shortly.
    QDeadlineTimer deadline(kHolderGoneMs);
    for (;;) {
        fb::Attachment marker;
        QString reason;
        switch (attachSide(params, markerPath(params.path), marker, &reason)) {
        case Presence::Missing:
            return std::nullopt;
        case Presence::Unknown:
            if (!isHeldNow(reason))
                return std::nullopt;
            break;
        case Presence::Attached:
            try {
                const QStringList holders = earlierAttachments(marker);
                marker.detach();
                if (holders.isEmpty())
                    return std::nullopt;
                return holders.join(QStringLiteral(", "));
            } catch (const std::exception &e) {
                reason = errorText(e);
            }
            break;
        }
        if (deadline.hasExpired()) {
            // Whatever the attachment meets next is told in its own words.
            logFailure(QStringLiteral("replacementUnderway ") + markerPath(params.path), reason);
            return std::nullopt;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

namespace {

// The newest replacement note this workstation has seen in its database: "server:path|id".
const QString kConnectionSection = QStringLiteral("Connection");
const QString kReplacementSeenKey = QStringLiteral("ReplacementSeen");

QString databaseNameOf(const fb::ConnectionParams &params)
{
    return params.server + QLatin1Char(':') + params.path;
}

} // namespace

std::optional<QString> seenReplacementNote(IIniFile *ini, const fb::ConnectionParams &params)
{
    if (!ini)
        return std::nullopt;
    const QString stored = ini->getString(kConnectionSection, kReplacementSeenKey, QString());
    const qsizetype bar = stored.lastIndexOf(QLatin1Char('|'));
    if (bar < 0 || stored.left(bar) != databaseNameOf(params))
        return std::nullopt;
    return stored.mid(bar + 1);
}

void rememberReplacementNote(IIniFile *ini, const fb::ConnectionParams &params,
                             const QString &noteId)
{
    if (!ini)
        return;
    try {
        ini->setString(kConnectionSection, kReplacementSeenKey,
                       databaseNameOf(params) + QLatin1Char('|') + noteId);
    } catch (const std::exception &e) {
        // Only the next attach tells the same replacement once more.
        logFailure(QStringLiteral("rememberReplacementNote"), errorText(e));
    }
}

QString toolFailureCause(const QString &toolText)
{
    auto has = [&](const char *text) {
        return toolText.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    if (has("Press return to reopen") || has("console") || has("do not recognize")
        || has("unexpected end of file") || has("expected data attribute") || has("Bad attribute")
        || has("wrong length") || has("not a valid backup") || has("expected backup")
        || has("invalid metadata") || has("unexpected I/O error") || has("premature end")
        || has("gds_$receive failed"))
        return QStringLiteral("kopia bazy danych w archiwum jest ucięta albo uszkodzona i nie "
                              "daje się z niej odtworzyć bazy; dane pozostały bez zmian");
    // Told already in this program's words (the tool's, if any, in brackets after them).
    const bool ours = std::any_of(toolText.cbegin(), toolText.cend(),
                                  [](QChar c) { return c.unicode() > 0x7f; });
    if (ours)
        return toolText;
    if (has("in use") || has("lock time-out") || has("shutdown"))
        return QStringLiteral("z bazą danych połączyło się w tym czasie inne stanowisko; dane "
                              "pozostały bez zmian");
    if (has("user name and password are not defined"))
        return QStringLiteral("serwer bazy danych nie przyjął użytkownika lub hasła");
    if (has("No permission") || has("no permission"))
        return QStringLiteral("użytkownik nie ma na serwerze uprawnień potrzebnych do tej "
                              "operacji");
    if (has("gbak") || has("Firebird") || has("gds") || has("ERROR:"))
        return QStringLiteral("program gbak nie wykonał operacji (szczegóły w dzienniku "
                              "programu); dane pozostały bez zmian");
    return toolText;
}

bool restoreReplacing(const fb::ConnectionParams &params, const QString &backupFile,
                      QString *reason, const ReplacementNote::Note &note)
{
    const QString operation = QStringLiteral("restoreReplacing ");
    const QString trial = trialPath(params.path);
    const QString workFolder = QFileInfo(backupFile).absolutePath();
    auto fail = [&](const QString &why) {
        *reason = why;
        logFailure(operation + params.path, why);
        return false;
    };

    // The guard the caller took before its safety archive, or one taken now.
    ReplacementGuard guard(params, workFolder);
    if (!guard.isHeld())
        return fail(guard.reason());
    const std::shared_ptr<HeldGuard> held = heldGuardFor(params.path);
    if (!held)
        return fail(QStringLiteral("znacznik odtwarzania zniknął"));
    if (!note.id.isEmpty()) {
        try {
            ReplacementNote::write(held->marker, note);
        } catch (const std::exception &e) {
            logFailure(operation + markerPath(params.path), errorText(e));
        }
    }

    // gbak replacing a database drops it first and only then creates the new one: a login
    // that may not create databases, or a backup the server cannot restore, would leave
    // none at all. The backup is therefore restored into a new file beside it first.
    enterStep(QStringLiteral("trial"), trial);
    if (!runTool(QStringLiteral("gbak"),
                 QStringList{QStringLiteral("-c")} + serviceOptions(params)
                     + QStringList{QStringLiteral("stdin"), trial},
                 params.user, params.password, backupFile, QString(), reason)) {
        QString dropReason;
        dropIfPresent(params, trial, &dropReason);
        return fail(withCreateRightTold(params, *reason));
    }

    // Held until the end: a workstation starting meanwhile sees that the trial is in use and
    // leaves it alone.
    fb::Attachment holdTrial;
    if (attachSide(params, trial, holdTrial, reason) != Presence::Attached)
        return fail(QStringLiteral("odtworzona kopia %1 zniknęła z serwera (%2)").arg(trial, *reason));

    // The last look before the database is given up: whatever someone attached or wrote
    // since the guard was taken would be lost.
    enterStep(QStringLiteral("last-check"), params.path);
    if (const QString intruders = intrudersSinceGuard(*held); !intruders.isEmpty()) {
        QString dropReason;
        dropHeld(holdTrial, &dropReason);
        return fail(intruders
                    + QStringLiteral("; odtwarzanie przerwano, baza danych pozostała "
                                     "bez zmian"));
    }
    held->takenOver = true;

    // From here the database admits no connection but gbak's, until it is opened again,
    // whichever way this ends.
    ReopenAtEnd reopen(params);
    enterStep(QStringLiteral("replace"), params.path);
    if (!replaceFromBackup(params, backupFile, reason, kNewcomerGoneMs)) {
        const QString why = *reason;
        // A database created when the guard found it was never touched: the restore is
        // withdrawn, the database opened and the marker dropped first, so that the trial
        // alone is never taken for a replacement to finish.
        QString onlineReason;
        if (reopen.open(&onlineReason) && !held->created.isEmpty()
            && databaseCreation(params) == held->created) {
            releaseGuard(*held, false);
            QString dropReason;
            dropHeld(holdTrial, &dropReason);
            QString askReason;
            const auto others = otherAttachments(params, &askReason);
            if (!others || others->isEmpty())
                return fail(why);
            return fail(QStringLiteral("w ostatniej chwili z bazą danych połączyło się inne "
                                       "stanowisko: %1; odtwarzanie przerwano, baza danych "
                                       "pozostała bez zmian (%2)")
                            .arg(others->join(QStringLiteral(", ")), why));
        }
        // The database may be half written: it is put back together from the trial at once.
        logFailure(operation + params.path, why);
        if (!replaceFromTrial(params, workFolder, reason)) {
            reopen.open(&onlineReason);
            releaseGuard(*held, true);
            return fail(QStringLiteral("%1; bazę danych odtworzy następne uruchomienie programu "
                                       "z kopii %2 (%3)")
                            .arg(why, trial, *reason));
        }
    }
    // gbak opens the new database to everyone as it ends; one left shut down by a workstation
    // that took its last moment is opened here.
    QString onlineReason;
    reopen.open(&onlineReason);

    enterStep(QStringLiteral("note"), params.path);
    storeNote(params, note);
    // This workstation's own replacement is no news to it.
    if (TFormDatabase *module = dataModule();
        !note.id.isEmpty() && module && module->mainParams().path == params.path)
        rememberReplacementNote(module->iniFile(), module->mainParams(), note.id);

    // The trial goes before the marker: a marker without its trial says that the database
    // is whole, a trial without its marker that the database was never touched.
    enterStep(QStringLiteral("drop-trial"), trial);
    if (!dropHeld(holdTrial, reason)) {
        // The marker stays with the trial: the next start puts the same content in place again.
        logFailure(operation + trial, *reason);
        releaseGuard(*held, true);
        return true;
    }
    releaseGuard(*held, false);
    return true;
}

bool openDatabaseLeftShutDown(const fb::ConnectionParams &params)
{
    if (opennessOf(params) != Openness::ShutDown)
        return true;
    // Another start that found it so may hold its one connection for a moment.
    QDeadlineTimer deadline(kHolderGoneMs);
    for (;;) {
        // A restore or repair that began meanwhile closed it on purpose: it takes the marker
        // before it closes the database and gives it back only once it is open again.
        fb::Attachment marker;
        QString reason;
        if (attachSide(params, markerPath(params.path), marker, &reason) != Presence::Missing)
            return false;
        if (bringOnline(params, &reason, 0)) {
            getLogging()->info(QStringLiteral("serverdb::openDatabaseLeftShutDown ") + params.path
                               + QStringLiteral(" was shut down with no restore or repair under "
                                                "way; it is open again"));
            return true;
        }
        if (deadline.hasExpired()) {
            logFailure(QStringLiteral("openDatabaseLeftShutDown ") + params.path, reason);
            return false;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

RecoveryOutcome recoverInterruptedReplacement(const fb::ConnectionParams &params,
                                              const QString &workFolder)
{
    const QString operation = QStringLiteral("recoverInterruptedReplacement ");
    const QString trial = trialPath(params.path);
    const QString marker = markerPath(params.path);
    QString reason;
    auto failed = [&](const QString &why) {
        logFailure(operation + params.path, why);
        return RecoveryOutcome{Recovery::Failed, why};
    };

    fb::Attachment holdMarker;
    const Presence markerState = attachSide(params, marker, holdMarker, &reason);
    if (markerState == Presence::Unknown) {
        // The server does not answer or refuses the login: the connect says so.
        logFailure(operation + marker, reason);
        return {};
    }
    if (markerState == Presence::Attached) {
        try {
            // A workstation killed a moment ago is still attached until the server notices
            // its connection is gone.
            QStringList others = earlierAttachments(holdMarker);
            for (QDeadlineTimer deadline(kHolderGoneMs); !others.isEmpty() && !deadline.hasExpired();) {
                QThread::msleep(kRetryPauseMs);
                others = earlierAttachments(holdMarker);
            }
            if (!others.isEmpty()) {
                getLogging()->debug(QStringLiteral("serverdb::") + operation
                                    + QStringLiteral("replaced now by ")
                                    + others.join(QStringLiteral("; ")));
                return {Recovery::Busy, others.join(QStringLiteral(", "))};
            }
        } catch (const std::exception &e) {
            return failed(errorText(e));
        }
        // Cut short after it closed the database for its replacement: opened again, whatever
        // is done with it next.
        if (opennessOf(params) == Openness::ShutDown && !bringOnline(params, &reason))
            return failed(
                QStringLiteral("nie można przywrócić dostępu do bazy danych (%1)").arg(reason));
        // A database created at the moment the marker recorded was never replaced: the
        // restore was withdrawn or cut short before it, and the data written since stays.
        const QString recorded = recordedCreation(holdMarker);
        if (!recorded.isEmpty() && databaseCreation(params) == recorded) {
            getLogging()->info(QStringLiteral("serverdb::") + operation
                               + QStringLiteral("a restore withdrawn before it replaced ")
                               + params.path + QStringLiteral(" left its marker; it is dropped"));
            fb::Attachment holdTrial;
            QString left = marker;
            if (attachSide(params, trial, holdTrial, &reason) == Presence::Attached) {
                if (!dropHeld(holdTrial, &reason))
                    return failed(
                        QStringLiteral("nie można usunąć kopii %1 (%2)").arg(trial, reason));
                left = trial;
            }
            enterStep(QStringLiteral("unmark"), marker);
            if (!dropHeld(holdMarker, &reason))
                logFailure(operation + marker, reason);
            return {Recovery::Undone, left};
        }
        fb::Attachment holdTrial;
        switch (attachSide(params, trial, holdTrial, &reason)) {
        case Presence::Missing:
            // Dropped after the database was replaced: only the marker was left.
            break;
        case Presence::Unknown:
            return failed(QStringLiteral("kopia %1 nie daje się otworzyć (%2)").arg(trial, reason));
        case Presence::Attached:
            getLogging()->info(QStringLiteral("serverdb::") + operation
                               + QStringLiteral("finishing the replacement of ") + params.path
                               + QStringLiteral(" from ") + trial);
            if (!replaceFromTrial(params, workFolder, &reason)) {
                QString onlineReason;
                ensureOpen(params, &onlineReason);
                return failed(reason);
            }
            if (!ensureOpen(params, &reason))
                return failed(
                    QStringLiteral("nie można przywrócić dostępu do bazy danych (%1)").arg(reason));
            enterStep(QStringLiteral("drop-trial"), trial);
            if (!dropHeld(holdTrial, &reason))
                return failed(QStringLiteral("nie można usunąć kopii %1 (%2)").arg(trial, reason));
            break;
        }
        // The note the restore kept in its marker goes into the database it meant to put in
        // place, whichever of them finished it.
        try {
            if (const auto note = ReplacementNote::newest(holdMarker))
                storeNote(params, *note);
        } catch (const std::exception &e) {
            logFailure(operation + marker, errorText(e));
        }
        enterStep(QStringLiteral("unmark"), marker);
        if (!dropHeld(holdMarker, &reason))
            logFailure(operation + marker, reason);
        return {Recovery::Finished, params.path};
    }

    // No restore or repair is under way: a database shut down all the same (by an earlier
    // version's restore) is opened to everyone.
    openDatabaseLeftShutDown(params);
    fb::Attachment holdTrial;
    switch (attachSide(params, trial, holdTrial, &reason)) {
    case Presence::Missing:
        return {};
    case Presence::Unknown:
        // A restore running now (the server keeps its new database shut down), or one whose
        // gbak the server has not yet let go of; either way the database was not touched.
        getLogging()->debug(QStringLiteral("serverdb::") + operation + trial
                            + QStringLiteral(" left as it is: ") + reason);
        return {};
    case Presence::Attached:
        break;
    }
    try {
        // Held by the workstation restoring right now, between its trial and its marker.
        if (othersAttached(holdTrial))
            return {};
    } catch (const std::exception &e) {
        logFailure(operation + trial, errorText(e));
        return {};
    }
    getLogging()->info(QStringLiteral("serverdb::") + operation
                       + QStringLiteral("a restore cut short before it replaced ") + params.path
                       + QStringLiteral(" left ") + trial + QStringLiteral("; it is dropped"));
    if (!dropHeld(holdTrial, &reason)) {
        logFailure(operation + trial, reason);
        return {};
    }
    return {Recovery::Undone, trial};
}

QStringList clearLocalReplacementLeftovers(const QString &databasePath)
{
    QStringList removed;
    for (const QString &suffix : {QStringLiteral(".import~"), QStringLiteral(".restore~")}) {
        const QString leftover = databasePath + suffix;
        if (!QFileInfo::exists(leftover) && !QFileInfo(leftover).isSymLink())
            continue;
        if (QFile::remove(leftover)) {
            getLogging()->info(QStringLiteral("serverdb::clearLocalReplacementLeftovers a "
                                              "replacement cut short before its rename left ")
                               + leftover + QStringLiteral("; it is removed"));
            removed << leftover;
        } else {
            logFailure(QStringLiteral("clearLocalReplacementLeftovers ") + leftover,
                       QStringLiteral("cannot be removed"));
        }
    }
    return removed;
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

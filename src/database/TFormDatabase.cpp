#include "TFormDatabase.h"
#include "StartupConnections.h"

#include "ConnectionLoss.h"
#include "DataAccess.h"
#include "DatabaseFileCheck.h"
#include "ExportImportExecutor.h"
#include "SaveFailure.h"
#include "ServerMaintenance.h"

#include <ExternalPrograms.h>
#include <FbError.h>
#include <FirebirdService.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <Statement.h>
#include <StartupError.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iterator>

namespace {

// Long enough for a save on another workstation to finish, short enough that nobody takes
// the program for hung.
constexpr int kMainLockTimeoutSeconds = 10;

TFormDatabase *g_dataModule = nullptr;
DatabaseLoginHook g_loginHook;
UpdateDatabaseHook g_updateHook;
ArchiveAndRebuildHook g_archiveHook;

const QString ConnectionSection = QStringLiteral("Connection");
// The last database file found to be this program's, as told by databaseFileStamp.
const QString AcceptedFileKey = QStringLiteral("AcceptedFile");
// The administrator login the program has always used; the ini file may name another.
const QString DefaultUser = QStringLiteral("SYSDBA");
const QString DefaultPassword = QStringLiteral("plovendix");
const QString AdministratorRole = QStringLiteral("RDB$ADMIN");

QString errorText(const std::exception &e)
{
    if (const auto *fbError = dynamic_cast<const fb::Error *>(&e))
        return fbError->message();
    return QString::fromUtf8(e.what());
}

bool isLocalServer(const QString &server)
{
    return server.isEmpty() || server == QLatin1String("localhost");
}

// What the user is told when the engine refuses a file: its own words, on one line.
QString engineReasonOf(const std::exception &e)
{
    return engineReason(errorText(e));
}

const QString &foreignDatabaseReason()
{
    static const QString text = QStringLiteral(
        "to nie jest baza danych tego programu (brak jego tabel); plik pozostawiono bez zmian");
    return text;
}

// The default schema step: nothing is upgraded, a database at the required version passes.
bool acceptCurrentSchema(fb::Attachment &mainDatabase, ILogging *logging, IConfiguration *,
                         IIniFile *)
{
    TFormDatabase *module = dataModule();
    if (!module || &mainDatabase != &module->connection(0)) {
        recordStartupError(StartupErrorLevel::NoConnection);
        return false;
    }
    if (!mainDatabase.isAttached()) {
        try {
            module->reconnect();
        } catch (const std::exception &e) {
            if (logging)
                logging->error(QStringLiteral("updateDatabase ") + errorText(e));
        }
    }
    if (!mainDatabase.isAttached()) {
        recordStartupError(StartupErrorLevel::NoConnection);
        return false;
    }
    const int version = module->readSchemaVersion();
    if (version < 0) {
        recordStartupError(StartupErrorLevel::NoConnection);
        return false;
    }
    if (version < RequiredSchemaVersion)
        recordStartupError(StartupErrorLevel::SchemaTooOld, version);
    return startupErrorLevel() == int(StartupErrorLevel::None);
}

// Why the database cannot be opened while another workstation replaces it.
QString replacementCause(const QString &holder)
{
    return QStringLiteral("baza danych jest właśnie odtwarzana na innym stanowisku: ") + holder;
}

// A numbered message with what it concerns on a line of its own; the text is the
// catalogue's, translated as a whole.
void showMessageAbout(int number, const QString &about)
{
    const Information information = getMessageInformation(number, QString());
    showInterfaceMessageBox(information.first, information.second + QLatin1Char('\n') + about);
}

// An attachment refused while another workstation replaces the database: the user is told
// who is at it (message 243), and the caller's attach fails.
[[noreturn]] void refuseDuringReplacement(ILogging *logging, const QString &database,
                                          const QString &holder)
{
    logging->error(QStringLiteral("TFormDatabase::attachMainDatabase ") + database
                   + QStringLiteral(" refused: being replaced by ") + holder);
    showMessageAbout(243, holder);
    ConnectionLoss::toldOtherCause();
    throw serverdb::ReplacementUnderway(holder);
}

// A workstation attached to this database before is told when it was restored or repaired
// since: what it saved after the archive was taken is only in the safety archive.
void tellReplacementSinceLastSeen(fb::Attachment &database, IIniFile *ini,
                                  const fb::ConnectionParams &params, ILogging *logging)
{
    if (!ini)
        return;
    std::optional<ReplacementNote::Note> note;
    std::optional<QString> seen;
    try {
        note = ReplacementNote::newest(database);
        seen = serverdb::seenReplacementNote(ini, params);
    } catch (const std::exception &e) {
        // Only the notice is lost: the work that follows meets the same cause and tells it.
        logging->error(QStringLiteral("TFormDatabase::attachMainDatabase ") + errorText(e));
        return;
    }
    const QString current = note ? note->id : QString();
    if (seen && *seen == current)
        return;
    if (seen && note) {
        const QString text = ReplacementNote::noticeText(*note);
        logging->info(QStringLiteral("TFormDatabase::attachMainDatabase ") + params.server
                      + QLatin1Char(':') + params.path + QStringLiteral(" was replaced meanwhile: ")
                      + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        showInterfaceMessageBox(mtWarning, text);
    }
    serverdb::rememberReplacementNote(ini, params, current);
}

} // namespace

void setDatabaseLoginHook(DatabaseLoginHook hook)
{
    g_loginHook = std::move(hook);
}

void showDatabaseLogin(TFormDatabase *owner, IConfiguration *configuration, IIniFile *ini,
                       bool hostEditable)
{
    if (g_loginHook)
        g_loginHook(owner, configuration, ini, hostEditable);
}

void setUpdateDatabaseHook(UpdateDatabaseHook hook)
{
    g_updateHook = std::move(hook);
}

bool updateDatabase(fb::Attachment &mainDatabase, ILogging *logging, IConfiguration *configuration,
                    IIniFile *ini)
{
    if (g_updateHook)
        return g_updateHook(mainDatabase, logging, configuration, ini);
    return acceptCurrentSchema(mainDatabase, logging, configuration, ini);
}

void setArchiveAndRebuildHook(ArchiveAndRebuildHook hook)
{
    g_archiveHook = std::move(hook);
}

TFormDatabase *dataModule()
{
    return g_dataModule;
}

TFormDatabase::TFormDatabase(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("FormDatabase"));
    createComponents();
    g_dataModule = this;
    ConnectionLoss::install();
}

TFormDatabase::~TFormDatabase()
{
    // A module made while this one still lived has installed its own.
    if (g_dataModule == this)
        ConnectionLoss::uninstall();
    // FormDestroy: the scratch work tables start empty next time; failures do not stop
    // the shutdown.
    if (m_tempDatabase.isAttached()) {
        for (const char *name : {"correctedItemsReport", "itemsReport", "pozycje", "stawkiVAT"}) {
            try {
                Dataset *table = component(QString::fromLatin1(name));
                table->close();
                table->emptyTable();
            } catch (const std::exception &) {
            }
        }
        try {
            if (m_transactionTmpDataBase.isActive())
                m_transactionTmpDataBase.commit();
        } catch (const std::exception &) {
        }
    }
    disconnectDatabase(true);
    // The data sets go before the connections they read from.
    m_dataSources.clear();
    m_components.clear();
    if (g_dataModule == this)
        g_dataModule = nullptr;
}

void TFormDatabase::setServices(IConfiguration *configuration, IIniFile *ini, ILogging *logging)
{
    m_configuration = configuration;
    m_ini = ini;
    m_logging = logging;
}

ILogging *TFormDatabase::logging() const
{
    return m_logging ? m_logging : getLogging();
}

namespace {

// The ini store's [Connection] Server, "localhost" when unset.
QString serverNameIn(IIniFile *ini)
{
    const QString fallback = QStringLiteral("localhost");
    return ini ? ini->getString(ConnectionSection, QStringLiteral("Server"), fallback) : fallback;
}

// The ini store's [Connection] Database, the configuration's working database when unset.
QString databasePathIn(IConfiguration *configuration, IIniFile *ini)
{
    const QString fallback = configuration ? configuration->getDatabasePath() : QString();
    return ini ? ini->getString(ConnectionSection, QStringLiteral("Database"), fallback) : fallback;
}

// Who opens the database on the server given. The embedded engine checks no password and
// the program's files are SYSDBA's: it always opens them as SYSDBA, whatever login a server
// connection has stored. A server gets the ini login; its password has no default, so a
// server connection never tries the password compiled into the program unless the ini file
// names it. The administrator role gives a login granted it the owner's rights in the
// database: the upgrade creates and changes tables, which only the owner or an
// administrator may.
fb::ConnectionParams credentialsFor(IIniFile *ini, const QString &server)
{
    fb::ConnectionParams params;
    params.server = server;
    params.user = DefaultUser;
    if (isLocalServer(server)) {
        params.password = DefaultPassword;
        return params;
    }
    if (ini) {
        params.user = ini->getString(ConnectionSection, QStringLiteral("User"), DefaultUser);
        params.password = ini->getString(ConnectionSection, QStringLiteral("Password"), QString());
    }
    params.role = AdministratorRole;
    return params;
}

} // namespace

QString TFormDatabase::getServerName() const
{
    return serverNameIn(m_ini);
}

QString TFormDatabase::getDatabasePath() const
{
    return databasePathIn(m_configuration, m_ini);
}

void TFormDatabase::askDatabaseLocationIfMissing()
{
    const QString server = getServerName();
    const bool missingFile
        = server == QLatin1String("localhost") && !QFileInfo::exists(getDatabasePath());
    // A server connection without a password is asked for its login: trying the server's
    // administrator with a password anyone may know is what this replaces.
    const bool missingLogin
        = !isLocalServer(server) && credentialsFor(m_ini, server).password.isEmpty();
    if (missingFile) {
        // The sharing script moved the file onto the server: the user is told where the data
        // went before the window asks for the connection.
        if (const QString moved = movedDatabaseNotice(getDatabasePath()); !moved.isEmpty()) {
            logging()->error(QStringLiteral("TFormDatabase::askDatabaseLocationIfMissing ")
                             + moved);
            showMessageBox(mtInformation, moved);
        }
    }
    if (missingFile || missingLogin)
        showDatabaseLogin(this, m_configuration, m_ini, true);
}

bool TFormDatabase::askLoginAfterRefusal()
{
    if (!m_loginRefused || isLocalServer(getServerName()))
        return false;
    // The password kept here no longer opens the database: most often it was set anew on the
    // computer with the data. The user is asked for it now, in the window that takes it.
    showTitledMessageBox(
        mtWarning, connectionFailureCaption(),
        startupErrorCause() + QLatin1Char('\n')
            + QStringLiteral("Hasło zapisane na tym komputerze nie jest już właściwe (mogło zostać "
                             "zmienione na komputerze z bazą danych). Proszę wpisać aktualne "
                             "hasło w oknie \u201EPołączenie z bazą danych\u201D, które się teraz "
                             "otworzy."));
    showDatabaseLogin(this, m_configuration, m_ini, true);
    return isConnected() && isDatabaseReady();
}

void TFormDatabase::setDatabaseName(const QString &server, const QString &path)
{
    logging()->debug(QStringLiteral("TFormDatabase::setDatabaseName") + QStringLiteral(" serwer: ")
                     + server + QStringLiteral(" db: ") + path);
    for (fb::Attachment *db : {&m_mainDatabase, &m_tempDatabase}) {
        if (db == &m_tempDatabase && ConnectionLoss::keepsScratch())
            continue;
        try {
            db->detach();
        } catch (const std::exception &e) {
            logging()->error(QStringLiteral("TFormDatabase::setDatabaseName ") + errorText(e));
        }
    }
    m_mainName = server + QLatin1Char(':') + path;
    // The login is taken with the name: the connection in use keeps it while the ini file
    // holds another that is being tried.
    m_mainParams = credentialsFor(m_ini, server);
    m_mainParams.path = path;
}

fb::ConnectionParams TFormDatabase::mainParams() const
{
    return m_mainParams;
}

fb::ConnectionParams TFormDatabase::serverLoginParams(const QString &server, const QString &path,
                                                      const QString &user, const QString &password)
{
    fb::ConnectionParams params = credentialsFor(nullptr, server);
    params.path = path;
    params.user = user;
    params.password = password;
    return params;
}

QString TFormDatabase::mainFileName() const
{
    return isLocalServer(m_mainParams.server) ? m_mainParams.path : m_mainName;
}

QString TFormDatabase::mainFailureReason(const std::exception &e) const
{
    // A server's refusal is told from its codes: the path is the server's, and looking at a
    // file of that name on this computer would tell nothing.
    const auto *error = dynamic_cast<const fb::Error *>(&e);
    if (error && !isLocalServer(m_mainParams.server)) {
        m_loginRefused = m_loginRefused || error->isLoginRefused();
        return serverFailureReason(*error, m_mainParams);
    }
    return databaseFailureReason(m_mainParams.path, engineReasonOf(e));
}

fb::ConnectionParams TFormDatabase::scratchParams() const
{
    return scratchParamsFor(m_configuration, m_ini);
}

fb::ConnectionParams TFormDatabase::scratchParamsFor(IConfiguration *configuration, IIniFile *ini)
{
    // The scratch database is always this computer's file, opened by the embedded engine.
    fb::ConnectionParams params = credentialsFor(ini, QString());
    params.path = configuration ? configuration->getTemporaryDatabasePath() : QString();
    return params;
}

bool TFormDatabase::connect(const QString &server, const QString &path)
{
    const ConnectionLoss::ConnectingScope connecting;
    // The old connection may be one the server has dropped: closing it fails, but that
    // says nothing about the connection asked for now.
    disconnectDatabase(true);
    m_loginRefused = false;
    if (startupErrorLevel() >= int(StartupErrorLevel::NoConnection))
        resetStartupError();
    setDatabaseName(server, path);
    if (const QString unreachable = hostUnreachableReason(server); !unreachable.isEmpty()) {
        // Told once, by the failure that follows (message 0): the cause with what to do
        // about it comes first there, and a general box before it would only add a click.
        recordStartupError(StartupErrorLevel::NoConnection);
        recordStartupErrorCause(server + QLatin1Char(':') + path, unreachable);
        return false;
    }
    if (!isLocalServer(server) && m_mainParams.password.isEmpty()) {
        recordStartupError(StartupErrorLevel::NoConnection);
        recordStartupErrorCause(server + QLatin1Char(':') + path,
                                QStringLiteral("nie podano użytkownika i hasła serwera bazy "
                                               "danych; proszę je wpisać w oknie BAZA DANYCH "
                                               "\u2192 Połączenie z bazą danych"));
        return false;
    }
    // What imports cut short left in the data folder goes before anything else is done.
    if (m_configuration)
        removeAbandonedImportFolders(m_configuration->getDataFolder());
    if (!settleInterruptedReplacement(server, path))
        return false;
    if (!acceptsDatabase(server, path))
        return false;
    if (!outsideReplacement(server, path))
        return false;
    if (!checkTableFormats())
        archiveAndRebuild(true);
    if (updateDatabase(m_mainDatabase, logging(), m_configuration, m_ini))
        return openDatabase();
    if (checkTableFormats())
        return false;
    archiveAndRebuild(true);
    if (updateDatabase(m_mainDatabase, logging(), m_configuration, m_ini))
        return openDatabase();
    return false;
}

bool TFormDatabase::settleInterruptedReplacement(const QString &server, const QString &path)
{
    if (isLocalServer(server)) {
        // The database itself is replaced by one rename: what is left is the unfinished copy.
        for (const QString &leftover : serverdb::clearLocalReplacementLeftovers(path))
            showMessageAbout(240, leftover);
        return true;
    }
    const QString dataFolder = m_configuration ? m_configuration->getDataFolder()
                                               : QFileInfo(path).absolutePath() + QLatin1Char('/');
    // The trial's backup passes through this computer: a private folder in the data folder.
    QTemporaryDir work(dataFolder + QStringLiteral("finish-XXXXXX"));
    const serverdb::RecoveryOutcome outcome
        = serverdb::recoverInterruptedReplacement(mainParams(), work.path());
    const QString file = server + QLatin1Char(':') + path;
    switch (outcome.what) {
    case serverdb::Recovery::Nothing:
        return true;
    case serverdb::Recovery::Undone:
        showMessageAbout(240, server + QLatin1Char(':') + outcome.detail);
        return true;
    case serverdb::Recovery::Finished:
        showMessageAbout(241, file);
        return true;
    case serverdb::Recovery::Busy:
        recordStartupError(StartupErrorLevel::NoConnection);
        recordStartupErrorCause(file, replacementCause(outcome.detail));
        showMessageAbout(243, outcome.detail);
        ConnectionLoss::toldOtherCause();
        return false;
    case serverdb::Recovery::Failed:
        recordStartupError(StartupErrorLevel::NoConnection);
        recordStartupErrorCause(file, QStringLiteral("nie udało się dokończyć przerwanego "
                                                     "odtwarzania bazy danych: ")
                                          + outcome.detail);
        showMessageAbout(242, server + QLatin1Char(':') + serverdb::trialPath(path)
                                  + QLatin1Char('\n') + outcome.detail);
        return false;
    }
    return true;
}

bool TFormDatabase::outsideReplacement(const QString &server, const QString &path)
{
    if (isLocalServer(server))
        return true;
    // Asked once attached, before anything is read or written: a workstation that began a
    // restore or repair after the check above has its marker in place and then looks for
    // attachments, so either it sees this one, or this one sees its marker now.
    const std::optional<QString> holder = serverdb::replacementUnderway(mainParams());
    if (!holder)
        return true;
    disconnectDatabase(false);
    const QString file = server + QLatin1Char(':') + path;
    recordStartupError(StartupErrorLevel::NoConnection);
    recordStartupErrorCause(file, replacementCause(*holder));
    showMessageAbout(243, *holder);
    ConnectionLoss::toldOtherCause();
    return false;
}

std::optional<fb::ConnectionParams>
TFormDatabase::acceptedMainParamsFor(IConfiguration *configuration, IIniFile *ini)
{
    if (!configuration || !ini)
        return std::nullopt;
    // The server and file the connect reads from the ini store, and the check it makes of a
    // file it knows.
    fb::ConnectionParams params = credentialsFor(ini, serverNameIn(ini));
    params.path = databasePathIn(configuration, ini);
    if (!isLocalServer(params.server) || !QFileInfo(params.path).isFile())
        return std::nullopt;
    const QString stamp = databaseFileStamp(params.path);
    if (stamp.isEmpty() || ini->getString(ConnectionSection, AcceptedFileKey, QString()) != stamp)
        return std::nullopt;
    return params;
}

bool TFormDatabase::acceptsDatabase(const QString &server, const QString &path)
{
    // Only this program's working database, or a new empty one, is ever upgraded: the
    // upgrade would write its tables into any other Firebird file it is pointed at.
    const int productCode = m_configuration ? m_configuration->getProductCode() : 1;
    auto refuse = [&](const QString &reason) {
        recordStartupError(StartupErrorLevel::NoConnection);
        logging()->error(QStringLiteral("TFormDatabase::connect ") + path + QStringLiteral(": ")
                         + reason);
        recordStartupErrorCause(mainFileName(), reason);
        return false;
    };
    // A file accepted before (the same path and the same database by its header) is not
    // copied again: the copy costs as much as the file is large, at every start. A settings
    // file that cannot be read stops the start here as it would at its next reading.
    const bool local = isLocalServer(server);
    const bool localFile = local && QFileInfo(path).isFile();
    const QString stamp = localFile ? databaseFileStamp(path) : QString();
    if (!stamp.isEmpty() && m_ini
        && m_ini->getString(ConnectionSection, AcceptedFileKey, QString()) == stamp)
        return true;
    try {
        DatabaseKind content;
        if (local) {
            // A file that is not there is reported by the connection attempt itself.
            if (!localFile)
                return true;
            // Looked at through a copy: opening the file itself would already write to it.
            const QString folder = m_configuration ? m_configuration->getDataFolder()
                                                   : QFileInfo(path).absolutePath();
            content = databaseFileKind(path, productCode, folder);
            if (content == DatabaseKind::Program && !stamp.isEmpty() && m_ini)
                rememberAcceptedFile(stamp);
        } else {
            attachMainDatabase();
            content = databaseKind(m_mainDatabase, productCode);
        }
        if (content == DatabaseKind::Foreign) {
            disconnectDatabase(false);
            return refuse(foreignDatabaseReason());
        }
        return true;
    } catch (const serverdb::ReplacementUnderway &e) {
        // Told already, naming who is at it.
        return refuse(replacementCause(e.holder()));
    } catch (const fb::Error &e) {
        // The engine cannot open the file (damaged, empty, not readable, in use): the same
        // cause would stop every later step, so it is told now, in the engine's words.
        disconnectDatabase(false);
        logging()->error(QStringLiteral("TFormDatabase::connect ") + errorText(e));
        return refuse(mainFailureReason(e));
    } catch (const std::exception &e) {
        // The engine cannot open the file as looked at through its copy, or no copy could
        // be made (a full disk): the file is left alone.
        logging()->error(QStringLiteral("TFormDatabase::connect ") + errorText(e));
        return refuse(databaseFailureReason(path, QString::fromUtf8(e.what())));
    }
}

void TFormDatabase::rememberAcceptedFile(const QString &stamp)
{
    // Only saves the next start's check: a settings file that cannot take it is logged.
    try {
        m_ini->setString(ConnectionSection, AcceptedFileKey, stamp);
    } catch (const std::exception &e) {
        logging()->error(QStringLiteral("TFormDatabase::connect ") + QString::fromUtf8(e.what()));
    }
}

bool TFormDatabase::checkTableFormats()
{
    QString reason;
    bool noServer = false;
    bool underway = false;
    auto attachMain = [this, &reason, &noServer, &underway] {
        try {
            attachMainDatabase();
            return true;
        } catch (const serverdb::ReplacementUnderway &e) {
            reason = replacementCause(e.holder());
            underway = true;
            return false;
        } catch (const std::exception &e) {
            logging()->error(QStringLiteral("TFormDatabase::checkTableFormats ") + errorText(e));
            reason = mainFailureReason(e);
            const auto *error = dynamic_cast<const fb::Error *>(&e);
            noServer = error && error->isServerUnreachable();
            return false;
        }
    };
    if (!attachMain()) {
        // The embedded engine runs in this process: there is no service to start, and
        // recording "no server service" for a missing or damaged file would mislead. Nor
        // does starting one help a server that answered: a refused login or a missing file
        // is told as such.
        if (!isLocalServer(mainParams().server) && noServer)
            startFirebirdService();
        if (underway || !attachMain()) {
            recordStartupError(StartupErrorLevel::NoConnection);
            recordStartupErrorCause(mainFileName(), reason);
            return true;
        }
    }
    auto cursor = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery, QStringLiteral("SELECT MAX(RDB$FORMAT) FROM RDB$FORMATS"), true);
    if (!cursor)
        return true;
    const int formats = cursor->getInt(QStringLiteral("MAX"), true);
    cursor.reset();
    // Firebird keeps at most 255 record formats per table.
    return formats != 255;
}

bool TFormDatabase::archiveAndRebuild(bool resetVersion)
{
    // The start-up's reading connection may still hold the file the rebuild replaces.
    waitForStartupConnection(StartupConnection::Reading);
    if (getServerName() != QLatin1String("localhost")) {
        showNumberedMessage(90);
        return false;
    }
    if (!g_archiveHook) {
        logging()->error(QStringLiteral("TFormDatabase::archiveAndRebuild no archive service"));
        return false;
    }
    return g_archiveHook(*this, resetVersion);
}

bool TFormDatabase::replaceScratchDatabase(const QString &reason)
{
    if (!m_configuration)
        return false;
    const QString path = m_configuration->getTemporaryDatabasePath();
    const QString shipped = QFileInfo(m_configuration->getTemplateDatabasePath()).absolutePath()
                            + QLatin1Char('/') + QFileInfo(path).fileName();
    if (!QFileInfo(shipped).isFile())
        return false;
    logging()->error(QStringLiteral("TFormDatabase::openDatabase the scratch database ") + path
                     + QStringLiteral(" cannot be opened (") + reason
                     + QStringLiteral("); it is replaced by the shipped empty one"));
    // Kept aside rather than deleted, in case someone wants to look at it.
    if (QFileInfo::exists(path)) {
        const QString aside
            = path + QStringLiteral(".bad-")
              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (!QFile::rename(path, aside))
            return false;
    }
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(shipped, partial))
        return false;
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QFile::rename(partial, path);
}

void TFormDatabase::attachMainDatabase()
{
    if (m_mainDatabase.isAttached())
        return;
    ConnectionLoss::attachBegins();
    const fb::ConnectionParams params = mainParams();
    const bool shared = serverdb::isServerConnection(params);
    try {
        if (!takeStartupConnection(StartupConnection::Main, m_mainDatabase, params))
            m_mainDatabase.attach(params);
    } catch (const fb::Error &e) {
        if (!shared)
            throw;
        // A database closed for its replacement refuses everyone.
        if (const std::optional<QString> holder = serverdb::replacementUnderway(params))
            refuseDuringReplacement(logging(), m_mainName, *holder);
        // Shut down with nobody replacing it: opened, and attached once more.
        if (!e.isDatabaseShutDown() || !serverdb::openDatabaseLeftShutDown(params))
            throw;
        m_mainDatabase.attach(params);
    }
    if (!shared)
        return;
    // Asked once attached, before anything is read or written: a workstation that began a
    // restore or repair before has its marker in place, and one that begins it later looks
    // for attachments once its marker is there, so either it sees this one, or this one
    // sees its marker now.
    if (const std::optional<QString> holder = serverdb::replacementUnderway(params)) {
        try {
            m_mainDatabase.detach();
        } catch (const std::exception &) {
        }
        refuseDuringReplacement(logging(), m_mainName, *holder);
    }
    tellReplacementSinceLastSeen(m_mainDatabase, m_ini, params, logging());
}

void TFormDatabase::openConnections()
{
    attachMainDatabase();
    if (!m_tempDatabase.isAttached()
        && !takeStartupConnection(StartupConnection::Scratch, m_tempDatabase, scratchParams())) {
        try {
            m_tempDatabase.attach(scratchParams());
        } catch (const fb::Error &e) {
            // The scratch database holds only work tables that are emptied at every close:
            // a damaged one is replaced by a fresh copy instead of stopping the program.
            if (!replaceScratchDatabase(engineReasonOf(e)))
                throw;
            m_tempDatabase.attach(scratchParams());
        }
    }
    if (!m_transactionDataBase.isActive())
        m_transactionDataBase.start();
    if (!m_transactionTmpDataBase.isActive()) {
        // The work tables are filled by statements of their own transactions and then
        // opened again: a snapshot taken at connect would show them as they were then.
        m_transactionTmpDataBase.setOptions(fb::TransactionOptions::readCommitted(true));
        m_transactionTmpDataBase.start();
    }
}

static const char *const MainTablesOpenOrder[] = {"Numeracje",
                                                  "Towary",
                                                  "Kontrahenci",
                                                  "Sprzedawcy",
                                                  "Bank",
                                                  "GrupyK",
                                                  "GrupyT",
                                                  "KP",
                                                  "Noty",
                                                  "Faktury_koryg",
                                                  "Faktury_koryg_RR",
                                                  "Faktury_proforma",
                                                  "Veverad",
                                                  "InvoiceAdvance",
                                                  "Teksty",
                                                  "pozycje",
                                                  "Zlecenia",
                                                  "Faktury_zbiorcze",
                                                  "Zdarzenia",
                                                  "Zakupowe",
                                                  "Faktury_zal",
                                                  "Faktury_expo",
                                                  "Faktury_zagr",
                                                  "Ksiega",
                                                  "NotyKsiegowe",
                                                  "Images"};

int TFormDatabase::schemaVersionOf(fb::Attachment &db, fb::Transaction &tx)
{
    try {
        fb::Statement statement(db, tx, QStringLiteral("SELECT MAX(VERSION) FROM VERSION"));
        auto cursor = statement.openCursor();
        if (cursor->fetch() && !cursor->isNull(0))
            return cursor->value(0).toInt();
    } catch (const fb::Error &) {
        // No version table: an old or foreign schema.
    }
    return -1;
}

QStringList TFormDatabase::startupStatements(int productCode)
{
    QStringList names;
    for (const char *name : MainTablesOpenOrder)
        names << QString::fromLatin1(name);
    if (productCode == 1)
        names << QStringLiteral("Pojazd");
    QStringList statements;
    for (const QString &name : names) {
        const QString table = tableOfComponent(name);
        if (!table.isEmpty())
            statements << QStringLiteral("SELECT * FROM \"%1\"").arg(table.toUpper());
    }
    return statements;
}

bool TFormDatabase::openDatabase()
{
    logging()->debug(QStringLiteral("TFormDatabase::openDatabase") + QStringLiteral(" db: ")
                     + m_mainName);
    try {
        openConnections();
    } catch (const std::exception &e) {
        recordStartupError(StartupErrorLevel::NoConnection);
        logging()->error(QStringLiteral("TFormDatabase::openDatabase ") + errorText(e));
        if (m_mainDatabase.isAttached()) {
            const QString file = scratchParams().path;
            recordStartupErrorCause(file, databaseFailureReason(file, engineReasonOf(e)));
        } else {
            recordStartupErrorCause(mainFileName(), mainFailureReason(e));
        }
        return false;
    }
    try {
        for (const char *name : MainTablesOpenOrder)
            component(QString::fromLatin1(name))->open();
        if (m_configuration && m_configuration->getProductCode() == 1)
            component(QStringLiteral("Pojazd"))->open();
    } catch (const std::exception &e) {
        recordStartupError(StartupErrorLevel::TablesNotOpened);
        logging()->error(QStringLiteral("TFormDatabase::openDatabase ") + errorText(e));
        recordStartupErrorCause(mainFileName(), mainFailureReason(e));
        disconnectDatabase(false);
        return false;
    }
    return true;
}

void TFormDatabase::disconnectDatabase(bool commit)
{
    if (!m_mainDatabase.isAttached())
        return;
    // Attaching again after a lost connection leaves the scratch database as it is: it holds
    // the document being typed.
    const bool keepScratch = ConnectionLoss::keepsScratch();
    const auto closeDatasets = [&] {
        for (auto &[name, dataset] : m_components) {
            Q_UNUSED(name)
            if (keepScratch && dataset->transaction() != &m_transactionDataBase)
                continue;
            try {
                dataset->close();
            } catch (const std::exception &e) {
                logging()->error(QStringLiteral("TFormDatabase::disconnectDatabase ")
                                 + errorText(e));
            }
        }
    };
    try {
        if (commit && m_transactionDataBase.isActive())
            m_transactionDataBase.commit();
        if (m_configuration && m_configuration->getProductCode() == 1)
            component(QStringLiteral("Pojazd"))->close();
        for (auto it = std::rbegin(MainTablesOpenOrder); it != std::rend(MainTablesOpenOrder);
             ++it) {
            Dataset *table = component(QString::fromLatin1(*it));
            if (!keepScratch || table->transaction() == &m_transactionDataBase)
                table->close();
        }
        // Closing a connection rolls back what is still open in it and closes its data sets.
        closeDatasets();
        if (!keepScratch)
            m_tempDatabase.detach();
        m_mainDatabase.detach();
    } catch (const std::exception &e) {
        recordStartupError(StartupErrorLevel::NoConnection);
        logging()->error(QStringLiteral("TFormDatabase::disconnectDatabase ") + errorText(e));
        // A lost connection is let go all the same, so that connecting again can work; each
        // data set is closed on its own, so one whose connection is gone leaves none open.
        closeDatasets();
        for (fb::Attachment *attachment : {&m_tempDatabase, &m_mainDatabase}) {
            if (attachment == &m_tempDatabase && keepScratch)
                continue;
            try {
                attachment->detach();
            } catch (const std::exception &) {
            }
        }
    }
}

int TFormDatabase::readSchemaVersion()
{
    auto cursor = DataAccessI::openQueryAccess(TableIndexes::StaticQuery,
                                               QStringLiteral("SELECT VERSION FROM VERSION"), true);
    if (!cursor)
        return -1;
    if (cursor->hasRecords())
        return cursor->getInt(QStringLiteral("VERSION"), true);
    cursor.reset();
    DataAccessI::useDynamic(QStringLiteral("INSERT INTO VERSION (VERSION) VALUES (0);"), false,
                            true);
    return 0;
}

fb::TransactionOptions TFormDatabase::mainTransactionOptions()
{
    // Reads take the last committed version of a row another workstation is changing: a
    // save left open on a computer that hangs would otherwise stop every read of its rows
    // (a start opening the tables, a list, a look-up) until the server drops it. Writes
    // still wait for such a row, and a row changed meanwhile is still refused.
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.lockTimeout = kMainLockTimeoutSeconds;
    return options;
}

void TFormDatabase::reconnect()
{
    for (auto &[name, dataset] : m_components) {
        Q_UNUSED(name)
        if (dataset->transaction() == &m_transactionDataBase)
            dataset->close();
    }
    if (m_transactionDataBase.isActive())
        m_transactionDataBase.commit();
    m_mainDatabase.detach();
    attachMainDatabase();
    m_transactionDataBase.start();
}

fb::Attachment &TFormDatabase::connection(int which)
{
    if (which == 1)
        return m_tempDatabase;
    // Whoever takes the main connection is about to use it: a lost one is attached again
    // first, at most once per user action.
    ConnectionLoss::ensureAttached();
    return m_mainDatabase;
}

fb::Transaction &TFormDatabase::transaction(int which)
{
    return which == 1 ? m_transactionTmpDataBase : m_transactionDataBase;
}

void TFormDatabase::commitConnection(int which)
{
    fb::Transaction &tx = transaction(which);
    // No transaction, nothing unsaved.
    if (!tx.isActive())
        return;
    try {
        tx.commitRetaining();
    } catch (const std::exception &e) {
        logging()->error(QStringLiteral("DataAccessI::commitDatabase ") + errorText(e));
        try {
            tx.rollbackRetaining();
        } catch (const std::exception &) {
        }
        // A lost save is never silent, and says why when Firebird named a cause.
        const auto *error = dynamic_cast<const fb::Error *>(&e);
        const fb::Attachment &db = which == 1 ? m_tempDatabase : m_mainDatabase;
        showSaveFailure(error ? saveFailureOf(*error, db.databaseName()) : SaveFailure());
    }
}

void TFormDatabase::Commit(Dataset *dataset)
{
    // The data set's own connection: a scratch table's changes stay in the scratch file.
    commitConnection(dataset && dataset->transaction() == &m_transactionTmpDataBase ? 1 : 0);
    try {
        // A table shows its committed state by re-reading the current row: re-running the
        // whole table after every post would read it again and again as it grows. A query
        // runs again, so its order and filter see the change.
        if (dataset && dataset->isActive() && !dataset->isEditing()) {
            if (!dataset->isTable())
                dataset->refresh();
            else if (dataset->recNo() > 0 && !dataset->isUnidirectional())
                dataset->refreshRecord();
        }
    } catch (const std::exception &e) {
        logging()->error(QStringLiteral("TFormDatabase::Commit ") + errorText(e));
    }
}

Dataset *TFormDatabase::getTable(TableIndex index) const
{
    return m_tableIndex.value(index, nullptr);
}

Dataset *TFormDatabase::getQuery(TableIndex index) const
{
    return m_queryIndex.value(index, nullptr);
}

Dataset *TFormDatabase::getItemsTable(TableIndex index) const
{
    return m_itemIndex.value(index, nullptr);
}

Dataset *TFormDatabase::component(const QString &name) const
{
    const auto it = m_components.find(name);
    return it == m_components.end() ? nullptr : it->second.get();
}

DataSource *TFormDatabase::dataSource(const QString &name) const
{
    const auto it = m_dataSources.find(name);
    return it == m_dataSources.end() ? nullptr : it->second.get();
}

UpdateSql TFormDatabase::updateObject(const QString &name) const
{
    const auto it = m_updateObjects.find(name);
    return it == m_updateObjects.end() ? UpdateSql() : it->second;
}

bool connectDatabaseFromIni()
{
    TFormDatabase *module = dataModule();
    if (!module)
        return false;
    module->askDatabaseLocationIfMissing();
    const QString path = module->getDatabasePath();
    const QString server = module->getServerName();
    return module->connect(server, path) || module->askLoginAfterRefusal();
}

bool archiveAndRebuildDatabase(bool resetVersion)
{
    TFormDatabase *module = dataModule();
    return module && module->archiveAndRebuild(resetVersion);
}

fb::Attachment &getDatabaseConnection(int which)
{
    return dataModule()->connection(which);
}

Dataset *getDatabaseTable(TableIndex index)
{
    return dataModule() ? dataModule()->getTable(index) : nullptr;
}

Dataset *getDatabaseQuery(TableIndex index)
{
    return dataModule() ? dataModule()->getQuery(index) : nullptr;
}

Dataset *getDatabaseItemsTable(TableIndex index)
{
    return dataModule() ? dataModule()->getItemsTable(index) : nullptr;
}

void detachListQuery(TableIndex index)
{
    if (dataModule())
        dataModule()->detachListQuery(index);
}

void attachListQuery(TableIndex index)
{
    if (dataModule())
        dataModule()->attachListQuery(index);
}

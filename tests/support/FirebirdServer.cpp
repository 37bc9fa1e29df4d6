/*
 * Builds a private Firebird root in a temporary folder and runs the server on it as a child
 * process. The constructor makes a password, prepare() lays out the folder, picks the port and
 * creates the security database, and start() launches the program and waits until the port accepts
 * connections. Later logins and grants go through isql scripts that connect to the running server
 * as SYSDBA. Nothing is thrown on failure: the step that failed leaves its text in m_error. Port,
 * password and process environment are set up once, so start() can follow stop() or kill() with
 * the same databases.
 */
#include "FirebirdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kServerProgram = QStringLiteral("/usr/sbin/firebird");
const QString kIsql = QStringLiteral("isql-fb");
// What the server needs of Debian's installation besides its program.
const QString kSystemRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
// Linked into the private root. One that the installation lacks is skipped by prepare(), whereas a
// part that cannot be copied stops it.
const char *const kSharedParts[]
    = {"firebird.msg", "lib", "plugins", "plugins.conf", "fbtrace.conf", "UDF"};
// The character sets: the server refuses a module it reaches through a link out of its root,
// so these are copied.
const char *const kCopiedParts[] = {"intl/fbintl.conf", "intl/libfbintl.so"};

// A port the system has just handed out on loopback, so it is free now.
int freeLoopbackPort()
{
    // Binding to port 0 lets the system choose, and getsockname() reads the choice back. The
    // socket is closed before returning so that the server can bind the port itself; 0 means
    // failure, which prepare() checks.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Tries one TCP connection and drops it at once. Success proves that something listens on the
// port, not that it is this server, so isRunning() looks at the process as well.
bool answers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Empty content succeeds too, as 0 bytes written equals a size of 0; databases.conf is made this
// way.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(content) == content.size();
}

// Runs an isql script as the server's administrator; a null text when it succeeded, else
// what isql said. The script holds the password, so it is private to us and removed after.
QString runAdministratorScript(const QString &script, const QByteArray &text)
{
    writeFile(script, text);
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcess isql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // isql takes a default login from these variables, so values set in the caller's shell are
    // dropped and the script's CONNECT line decides.
    environment.remove(QStringLiteral("ISC_USER"));
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    isql.setProcessEnvironment(environment);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(kIsql, {QStringLiteral("-q"), QStringLiteral("-i"), script});
    const bool done = isql.waitForFinished(30000) && isql.exitStatus() == QProcess::NormalExit
                      && isql.exitCode() == 0;
    QFile::remove(script);
    if (done)
        return QString();
    const QString said = QString::fromLocal8Bit(isql.readAll());
    // Callers tell success by isNull(), so a failure without any output must become empty but not
    // null.
    return said.isNull() ? QStringLiteral("") : said;
}

} // namespace

FirebirdServer::FirebirdServer()
{
    // Letters and digits only: the password goes into an SQL text of the set-up script.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // sizeof counts the closing NUL of the array too: 57 - 1 gives indexes 0 to 55, the 56
    // characters of the alphabet.
    for (int i = 0; i < 16; ++i)
        m_password
            += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    if (prepare())
        start();
}

FirebirdServer::~FirebirdServer()
{
    // The process has to end before the members go: m_process is destroyed ahead of m_dir, which
    // then deletes the folder the server worked in.
    stop();
}

QString FirebirdServer::server() const
{
    return QStringLiteral("127.0.0.1/%1").arg(m_port);
}

QString FirebirdServer::dataFolder() const
{
    return m_dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
}

// Needs the running server, since isql connects through its port. SET BAIL ON ends the script at
// the first error, so that a refusal shows in the exit code. The grant of RDB$ADMIN holds for the
// database connected to, hence the CONNECT to that one and not to the security database. A user
// that exists already gets the new password. The name is put in unquoted, so it has to be a plain
// SQL identifier.
bool FirebirdServer::addLogin(const QString &user, const QString &password, const QString &database)
{
    const QString script = m_dir.filePath(QStringLiteral("login.sql"));
    const QString output = runAdministratorScript(
        script, QStringLiteral("SET BAIL ON;\n"
                               "CONNECT '%1:%2' USER 'SYSDBA' PASSWORD '%3';\n"
                               "CREATE OR ALTER USER %4 PASSWORD '%5' USING PLUGIN Srp;\n"
                               "COMMIT;\n"
                               "GRANT RDB$ADMIN TO USER %4;\n"
                               "COMMIT;\n")
                    .arg(server(), database, m_password, user, password)
                    .toUtf8());
    const bool done = output.isNull();
    if (!done)
        m_error = QStringLiteral("cannot make the login %1: ").arg(user) + output;
    return done;
}

bool FirebirdServer::isRunning() const
{
    // The process is looked at first, so another program holding the port does not count as this
    // server.
    return m_process.state() == QProcess::Running && answers(m_port);
}

bool FirebirdServer::prepare()
{
    if (!QFileInfo(kServerProgram).isExecutable()) {
        m_error = QStringLiteral("%1 is missing: scripts/deps.sh installs firebird3.0-server")
                      .arg(kServerProgram);
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString root = m_dir.filePath(QStringLiteral("root"));
    for (const char *folder : {"root", "lock", "data"})
        QDir().mkpath(m_dir.filePath(QString::fromLatin1(folder)));
    for (const char *part : kSharedParts) {
        const QString name = QString::fromLatin1(part);
        if (QFileInfo::exists(kSystemRoot + QLatin1Char('/') + name))
            QFile::link(kSystemRoot + QLatin1Char('/') + name, root + QLatin1Char('/') + name);
    }
    QDir().mkpath(root + QStringLiteral("/intl"));
    for (const char *part : kCopiedParts) {
        const QString name = QString::fromLatin1(part);
        if (!QFile::copy(kSystemRoot + QLatin1Char('/') + name, root + QLatin1Char('/') + name)) {
            m_error = QStringLiteral("cannot copy %1 of the server").arg(name);
            return false;
        }
    }
    m_port = freeLoopbackPort();
    const QString security = root + QStringLiteral("/security3.fdb");
    // Has to be written before isql runs below: the engine it loads reads this file too and learns
    // from SecurityDatabase where the users belong.
    const QByteArray conf = QStringLiteral("RemoteServicePort = %1\n"
                                           "RemoteBindAddress = 127.0.0.1\n"
                                           "SecurityDatabase = %2\n"
                                           "ServerMode = Super\n"
                                           "UdfAccess = None\n")
                                .arg(m_port)
                                .arg(security)
                                .toUtf8();
    if (m_port == 0 || !writeFile(root + QStringLiteral("/firebird.conf"), conf)
        || !writeFile(root + QStringLiteral("/databases.conf"), QByteArray())) {
        m_error = QStringLiteral("cannot write the server's configuration");
        return false;
    }

    // The security database is made by the engine itself, opened directly (no server yet),
    // with the one user the tests log in as.
    const QString script = m_dir.filePath(QStringLiteral("security.sql"));
    writeFile(script, QStringLiteral("CREATE DATABASE '%1';\n"
                                     "CREATE USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\n"
                                     "COMMIT;\n")
                          .arg(security, m_password)
                          .toUtf8());
    QProcess isql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // FIREBIRD points the engine inside isql at the private root, so it reads the configuration
    // above and not the system's; its lock and temporary files are kept apart in the same way.
    environment.insert(QStringLiteral("FIREBIRD"), root);
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
    environment.insert(QStringLiteral("FIREBIRD_TMP"), m_dir.filePath(QStringLiteral("lock")));
    environment.remove(QStringLiteral("ISC_USER"));
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    isql.setProcessEnvironment(environment);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(kIsql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                       QStringLiteral("-i"), script});
    // The script runs without SET BAIL, so the file itself is checked besides the exit code.
    if (!isql.waitForFinished(30000) || isql.exitStatus() != QProcess::NormalExit
        || isql.exitCode() != 0 || !QFileInfo::exists(security)) {
        m_error = QStringLiteral("cannot make the security database: ")
                  + QString::fromLocal8Bit(isql.readAll());
        return false;
    }
    QFile::remove(script);

    // The server gets the environment isql had, so both work on the same root, and it stays set
    // for later starts.
    m_process.setProcessEnvironment(environment);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.out")));
    // Both channels share one file; Append keeps the opening for errors from emptying it.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.out")), QIODevice::Append);
    return true;
}

bool FirebirdServer::start()
{
    if (m_port == 0)
        return false;
    // A second process could not bind the same port, so a live one is merely asked whether it
    // answers.
    if (m_process.state() != QProcess::NotRunning)
        return isRunning();
    m_process.start(kServerProgram, {});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("the server did not start: ") + m_process.errorString();
        return false;
    }
    // waitForStarted() tells that the process exists, not that it listens yet, so a connection is
    // tried about every 20 ms until one gets through or ten seconds pass.
    QDeadlineTimer deadline(10000);
    while (!answers(m_port)) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("the server does not answer on port %1").arg(m_port);
            return false;
        }
        QThread::msleep(20);
    }
    m_error.clear();
    return true;
}

void FirebirdServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // At worst this takes 15 seconds: ten for an orderly end and five after the kill.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void FirebirdServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waiting lets the state become NotRunning; otherwise a start() right after would take the
    // process for alive and launch nothing.
    m_process.waitForFinished(5000);
}

// Goes through the running server as addLogin() does, so it fails while the server is stopped; the
// user name is again put in unquoted.
bool FirebirdServer::allowCreatingDatabases(const QString &user)
{
    // Kept by the security database, so it is granted there.
    const QString script = m_dir.filePath(QStringLiteral("create.sql"));
    const QString output = runAdministratorScript(
        script,
        QStringLiteral("SET BAIL ON;\n"
                       "CONNECT '%1:%2' USER 'SYSDBA' PASSWORD '%3';\n"
                       "GRANT CREATE DATABASE TO USER %4;\n"
                       "COMMIT;\n")
            .arg(server(), m_dir.filePath(QStringLiteral("root/security3.fdb")), m_password, user)
            .toUtf8());
    const bool done = output.isNull();
    if (!done)
        m_error = QStringLiteral("cannot let %1 create databases: ").arg(user) + output;
    return done;
}

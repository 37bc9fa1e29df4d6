#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real Firebird 3 server (Debian's firebird3.0-server) for one test: its own root folder
// with its own firebird.conf, security database (one SYSDBA with a password made for this
// run), lock folder and data folder, listening only on a free loopback port. Nothing of the
// system's installation is used but its programs and plugins, so a system service, running
// or not, neither helps nor gets in the way. Stopped and removed with the object.
class FirebirdServer
{
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // Whether the server answers on its port; error() says why not.
    bool isRunning() const;
    QString error() const { return m_error; }

    // "127.0.0.1/<port>": the server part of a connection string.
    QString server() const;
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return m_password; }
    // The folder where the server keeps the test's databases, with a trailing "/".
    QString dataFolder() const;

    // Makes a login of the server (not its administrator) with the rights of an
    // administrator in the database given, as the program's own login on a firm's server is
    // made; false (and error()) when the server refuses. Letters, digits and spaces only in
    // the password: it goes into an SQL text.
    bool addLogin(const QString &user, const QString &password, const QString &database);

    // Starts the server again on the same port after a stop; false (and error()) when it
    // does not answer within ten seconds.
    bool start();
    // Ends the server: politely, then by force if it lingers.
    void stop();
    // Ends the server at once, as a crash or a pulled cable would.
    void kill();

private:
    bool prepare();

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_password;
    QString m_error;
    int m_port = 0;
};

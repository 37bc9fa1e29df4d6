/*
 * Runs a Python SMTP server script as a child process for one test and reads back what it
 * received. The constructor picks a certificate, passes the options as command-line arguments and
 * waits for the script to print its port. From then on the two sides share a temporary directory:
 * the script's message, envelope and statistics files there are read afresh on every call. The
 * certificates are made with the openssl tool on first use and shared by all servers of the
 * process. Parsing a message is a separate, short run of the same script.
 */
#include "FakeSmtpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <mutex>

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");

// The macro must expand to a quoted string literal, since it is joined to the file name by literal
// concatenation at compile time.
QString script()
{
    return QStringLiteral(GARVANTO_TEST_SUPPORT_DIR "/fake_smtp_server.py");
}

// True only for a normal exit with code 0 within 30 seconds. A program that cannot be started,
// crashes or runs too long gives false.
bool run(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The throwaway authorities and certificates, made once per test run.
struct Certificates
{
    QTemporaryDir dir;
    bool ok = false;

    // Makes two authorities and three server certificates, and ok stays false unless every step
    // succeeds. The file names given to openssl are relative, so each run must have this directory
    // as its working directory.
    Certificates()
    {
        const QString d = dir.path();
        // A fresh P-256 key for each certificate. With -nodes the key is written unencrypted, so
        // openssl never stops to ask for a passphrase.
        const QStringList ec{
            QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        const auto makeCa = [&](const QString &name) {
            return run(QStringLiteral("openssl"),
                       QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                           + QStringList{QStringLiteral("-keyout"), name + ".key",
                                         QStringLiteral("-out"), name + ".pem",
                                         QStringLiteral("-days"), QStringLiteral("2"),
                                         QStringLiteral("-subj"), "/CN=Garvanto " + name,
                                         QStringLiteral("-addext"),
                                         QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                         QStringLiteral("-addext"),
                                         QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                       d);
        };
        const auto makeServer = [&](const QString &name, const QString &ca, const QString &san) {
            // The extensions go in through a file at signing because "openssl x509 -req" does not
            // by default take them from the request.
            QFile ext(d + "/" + name + ".ext");
            if (!ext.open(QIODevice::WriteOnly))
                return false;
            ext.write(("subjectAltName=" + san + "\nextendedKeyUsage=serverAuth\n").toUtf8());
            ext.close();
            // Two steps: a request with a new key, then its signature by the authority named in
            // ca, whose .pem and .key must already exist. The subject is CN=localhost for every
            // server, so the names in san are what tells the certificates apart.
            return run(QStringLiteral("openssl"),
                       QStringList{QStringLiteral("req")} + ec
                           + QStringList{QStringLiteral("-keyout"), name + ".key",
                                         QStringLiteral("-out"), name + ".csr",
                                         QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
                       d)
                   && run(QStringLiteral("openssl"),
                          {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                           name + ".csr", QStringLiteral("-CA"), ca + ".pem",
                           QStringLiteral("-CAkey"), ca + ".key", QStringLiteral("-CAcreateserial"),
                           QStringLiteral("-out"), name + ".pem", QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-extfile"), name + ".ext"},
                          d);
        };
        ok = makeCa(QStringLiteral("ca")) && makeCa(QStringLiteral("stranger"))
             && makeServer(QStringLiteral("server"), QStringLiteral("ca"),
                           QStringLiteral("IP:127.0.0.1,DNS:localhost"))
             && makeServer(QStringLiteral("unknown"), QStringLiteral("stranger"),
                           QStringLiteral("IP:127.0.0.1,DNS:localhost"))
             && makeServer(QStringLiteral("otherhost"), QStringLiteral("ca"),
                           QStringLiteral("DNS:other.example"));
    }
};

// Built on the first call, which therefore bears the cost of the openssl runs. The directory lives
// until the process exits, so servers created later can use the same files.
Certificates &certificates()
{
    static Certificates certs;
    return certs;
}

} // namespace

QString FakeSmtpServer::caFile()
{
    // The path is returned even when making the certificates failed; the file may then not exist.
    return certificates().dir.filePath(QStringLiteral("ca.pem"));
}

FakeSmtpServer::FakeSmtpServer()
    : FakeSmtpServer(Options())
{}

// Every early return leaves m_port as it was initialised, as does a script that ends or stays
// silent without announcing a port.
FakeSmtpServer::FakeSmtpServer(const Options &options)
    : m_options(options)
{
    Certificates &certs = certificates();
    if (!certs.ok)
        return;
    QString cert = QStringLiteral("server");
    if (options.certificate == Certificate::UnknownAuthority)
        cert = QStringLiteral("unknown");
    else if (options.certificate == Certificate::OtherHost)
        cert = QStringLiteral("otherhost");
    const QString passwordFile = m_dir.filePath(QStringLiteral("account.pw"));
    {
        // The inner scope closes the file, and so flushes it, before the script is started and can
        // read it.
        QFile f(passwordFile);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(options.password.toUtf8());
    }
    QStringList args{script(),
                     QStringLiteral("serve"),
                     QStringLiteral("--dir"),
                     m_dir.path(),
                     QStringLiteral("--tls"),
                     options.tls == Tls::Implicit ? QStringLiteral("implicit")
                     : options.tls == Tls::None   ? QStringLiteral("none")
                                                  : QStringLiteral("starttls"),
                     QStringLiteral("--cert"),
                     certs.dir.filePath(cert + ".pem"),
                     QStringLiteral("--key"),
                     certs.dir.filePath(cert + ".key"),
                     QStringLiteral("--user"),
                     options.user,
                     QStringLiteral("--password-file"),
                     passwordFile,
                     QStringLiteral("--mode"),
                     options.mode};
    if (!options.login)
        args << QStringLiteral("--no-login");
    if (!options.refuseAddress.isEmpty())
        args << QStringLiteral("--refuse-address") << options.refuseAddress;
    // The stall length is passed only along with a stall point; without one, stallSeconds has no
    // effect.
    if (!options.stallAt.isEmpty())
        args << QStringLiteral("--stall") << options.stallAt << QStringLiteral("--stall-seconds")
             << QString::number(options.stallSeconds);
    // Standard output carries the port announcement and standard error the log. Merged, log lines
    // could get in front of "PORT " and the check below would fail.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(Python, args);
    if (!m_process.waitForStarted(10000))
        return;
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    // Waits up to about 20 seconds for a whole line, in slices of 500 ms. A slice without output
    // ends the loop only if the process is no longer running, so a slow start is tolerated and an
    // early exit is noticed soon.
    while (timer.elapsed() < 20000 && !out.contains('\n')) {
        if (!m_process.waitForReadyRead(500) && m_process.state() != QProcess::Running)
            break;
        out += m_process.readAllStandardOutput();
    }
    // For example "PORT 40123\n": mid(5) leaves "40123\n" and trimming gives 40123.
    if (out.startsWith("PORT "))
        m_port = quint16(out.mid(5).trimmed().toUInt());
}

FakeSmtpServer::~FakeSmtpServer()
{
    if (m_process.state() == QProcess::Running) {
        // Closing the pipe gives the script end of file on its standard input and 3 seconds to
        // leave by itself. After a kill, the second wait lets the process be collected before
        // m_process is destroyed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

QByteArray FakeSmtpServer::serverLog()
{
    // Reading drains the buffer, so each call returns just what was logged since the previous one.
    return m_process.readAllStandardError();
}

QList<FakeSmtpServer::Received> FakeSmtpServer::received() const
{
    QList<Received> out;
    // Messages are numbered from 1 without gaps, and the first number lacking either file ends the
    // list. With msg-1 and msg-2 complete and msg-3.eml still without its .json, two messages are
    // returned.
    for (int n = 1;; ++n) {
        QFile raw(m_dir.filePath(QStringLiteral("msg-%1.eml").arg(n)));
        QFile envelope(m_dir.filePath(QStringLiteral("msg-%1.json").arg(n)));
        if (!raw.open(QIODevice::ReadOnly) || !envelope.open(QIODevice::ReadOnly))
            break;
        const QJsonObject o = QJsonDocument::fromJson(envelope.readAll()).object();
        Received r;
        r.raw = raw.readAll();
        r.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        for (const QJsonValue &v : o.value(QStringLiteral("rcpt_tos")).toArray())
            r.recipients << v.toString();
        out << r;
    }
    return out;
}

// Gives 0 when the statistics file cannot be opened, and also when the key is missing or its value
// is not a number.
int FakeSmtpServer::count(const QString &what) const
{
    QFile f(m_dir.filePath(QStringLiteral("stats.json")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QJsonDocument::fromJson(f.readAll()).object().value(what).toInt();
}

// Writes the raw message to disk, has the script take it apart and copies the JSON it prints into
// the result. If the run yields no valid JSON, the object is empty and the fields read from it
// come out as empty strings, empty lists and 0.
FakeSmtpServer::Parsed FakeSmtpServer::parse(const Received &message) const
{
    // The counter is shared by all servers of the process, so repeated calls never reuse a stem.
    // It is not locked, so calls must not run in parallel.
    static int serial = 0;
    const QString stem = m_dir.filePath(QStringLiteral("parse-%1").arg(++serial));
    {
        QFile f(stem + ".eml");
        if (f.open(QIODevice::WriteOnly))
            f.write(message.raw);
    }
    QProcess p;
    p.start(Python, {script(), QStringLiteral("parse"), stem + ".eml", stem});
    p.waitForFinished(30000);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    Parsed r;
    r.subject = o.value(QStringLiteral("subject")).toString();
    r.fromName = o.value(QStringLiteral("from_name")).toString();
    r.fromAddress = o.value(QStringLiteral("from_address")).toString();
    for (const QJsonValue &v : o.value(QStringLiteral("to")).toArray())
        r.to << v.toString();
    for (const QJsonValue &v : o.value(QStringLiteral("headers")).toArray())
        r.headers << v.toString();
    for (const QJsonValue &v : o.value(QStringLiteral("defects")).toArray())
        r.defects << v.toString();
    r.body = o.value(QStringLiteral("body")).toString();
    r.maxLineLength = o.value(QStringLiteral("max_line")).toInt();
    for (const QJsonValue &v : o.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject a = v.toObject();
        Parsed::File file;
        file.name = a.value(QStringLiteral("name")).toString();
        file.type = a.value(QStringLiteral("type")).toString();
        // The JSON gives a path instead of the content, so the bytes of an attachment are read
        // from disk unchanged. An unreadable file still yields an entry, with empty content.
        QFile content(a.value(QStringLiteral("path")).toString());
        if (content.open(QIODevice::ReadOnly))
            file.content = content.readAll();
        r.attachments << file;
    }
    return r;
}

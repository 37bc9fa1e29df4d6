/*
 * Reaches outside the program: runs other programs to their end, hands files and addresses to the
 * desktop, probes the database computer's port and downloads texts. Both run functions share
 * runProgram, the mail and web page functions go through openFile, and both downloads go through
 * fetch, so a change in one of these helpers reaches all its callers. Failures come back as false,
 * an empty text or a reason to show; openFile returns nothing and reports to the log and the user
 * instead. The only state kept between calls that changes is the replaceable URL opener. Programs,
 * probes and downloads block the caller until they end or time out.
 */
#include "ExternalPrograms.h"

#include "Converter.h"
#include "HttpTransport.h"
#include "ILogging.h"
#include "MessageBox.h"

#include <curl/curl.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <exception>

namespace {

// The wait result that a time-out has always carried in the error line; support staff
// recognise a hanging archiver or client by it.
constexpr int kWaitTimeoutCode = 258;

// Used when the host text names no port after a slash.
constexpr int kFirebirdPort = 3050;
// Keep this a whole number of seconds: the time-out message shows it divided by 1000 in integers,
// so 2500 would read as 2.
constexpr int kReachableWithinMs = 2000;

constexpr int kDownloadConnectTimeoutMs = 10000;
constexpr int kDownloadTotalTimeoutMs = 30000;
constexpr qint64 kDownloadMaxBytes = 8 * 1024 * 1024;

// True only when the program started, ended in time, did not crash and returned exit code 0. The
// operation is the public function's name, which opens each log line so that the two entry points
// can be told apart.
bool runProgram(const char *operation, const QString &program, const QStringList &arguments,
                int timeoutMs, const QMap<QString, QString> &environment,
                const QByteArray &input)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // A program that asks a question on its input gets end-of-file instead of
    // waiting for an answer nobody can give.
    if (input.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
    // The program's output is discarded, so its exit status is the only result the caller gets.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!environment.isEmpty()) {
        // The given variables are laid over the inherited environment, replacing equal names.
        // Passing the map alone would take away PATH and everything else the program expects to
        // inherit.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
    }

    process.start();
    // Starting has no time limit of its own; timeoutMs counts only from the moment the program
    // runs.
    if (!process.waitForStarted(-1)) {
        // Only the program's name: arguments may carry passwords.
        getLogging()->error(QString::fromLatin1(operation) + ' ' + process.errorString() + " ("
                            + program + ')');
        return false;
    }
    // This test must match the one above: with an empty input the standard input is the null
    // device and there is no pipe to write to. write only queues the bytes; they go out during
    // waitForFinished, and the channel closes after the last one, which gives the program its
    // end-of-file.
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }

    // Any negative time-out means waiting without limit, while 0 grants no waiting time at all.
    if (!process.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
        process.kill();
        // Gives the killed process up to 5 seconds to disappear before the QProcess object is
        // destroyed, so a time-out can take that much longer than timeoutMs.
        process.waitForFinished(5000);
        getLogging()->error(QString::fromLatin1(operation) + ' '
                            + QString::number(kWaitTimeoutCode));
        return false;
    }
    // After a crash the exit code has no meaning, so this check has to come before exitCode is
    // read.
    if (process.exitStatus() != QProcess::NormalExit) {
        getLogging()->error(QString::fromLatin1(operation) + ' ' + process.errorString() + " ("
                            + program + ')');
        return false;
    }
    // A non-zero exit code gives false without a log line, unlike the failures above.
    return process.exitCode() == 0;
}

// Created on first use, so it is ready even if it is set during static initialisation. While it is
// empty, openFile uses the desktop's own handler.
UrlOpener &urlOpener()
{
    static UrlOpener opener;
    return opener;
}

// An explicit http address stays http; only an address without either prefix gets https.
QString withScheme(const QString &address)
{
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return address;
    return QStringLiteral("https://") + address;
}

HttpResponse fetch(const QString &address)
{
    HttpRequest request;
    request.url = withScheme(address);
    request.connectTimeoutMs = kDownloadConnectTimeoutMs;
    request.totalTimeoutMs = kDownloadTotalTimeoutMs;
    request.maxBodyBytes = kDownloadMaxBytes;
    return HttpTransport::perform(request);
}

// The name is compared in lower case but the value is cut from the original bytes: the header
// value text/html; Charset="ISO-8859-2" gives ISO-8859-2 without its quotes. Empty when there is
// no such parameter.
QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) {
            QByteArray value = p.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

} // namespace

bool executeExternalProgram(const QString &program, const QStringList &arguments, int timeoutMs,
                            const QMap<QString, QString> &environment, const QByteArray &input)
{
    return runProgram("executeExternalProgram", program, arguments, timeoutMs, environment, input);
}

bool executeExternalExeAndWaitForExitCode(const QString &program, const QStringList &arguments,
                                          int timeoutMs, const QMap<QString, QString> &environment,
                                          const QByteArray &input)
{
    return runProgram("executeExternalExeAndWaitForExitCode", program, arguments, timeoutMs,
                      environment, input);
}

void setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

void openFile(const QString &target)
{
    try {
        const QUrl parsed(target, QUrl::StrictMode);
        // An address names its scheme ("https:", "mailto:"); anything else is a path,
        // relative ones taken from the current folder.
        const bool isAddress = parsed.isValid() && parsed.scheme().size() > 1
                               && !QFileInfo::exists(target);
        // A one-letter scheme is a Windows drive, so "C:/a.pdf" is taken as a path. An existing
        // file whose name looks like an address is also opened as a file.
        const QUrl url = isAddress ? parsed
                                   : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
        if (!isAddress && !QFileInfo::exists(target)) {
            getLogging()->error(QStringLiteral("openFile no such file ") + url.toLocalFile());
            showMessageBox(mtWarning, QStringLiteral("Nie znaleziono pliku: \u201E")
                                          + url.toLocalFile() + QStringLiteral("\u201D."));
            return;
        }
        // With the desktop handler, true means only that the request was passed on; the started
        // program may still fail later.
        const bool opened = urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
        if (!opened) {
            // No browser, mail program or viewer is set up for this kind of address on the
            // desktop (a bare Xvfb, a server without a desktop): the user learns what to
            // open by hand.
            const QString what = url.isLocalFile() ? url.toLocalFile() : url.toString();
            getLogging()->error(QStringLiteral("openFile no handler for ") + what);
            showMessageBox(mtWarning,
                           (url.scheme() == QLatin1String("mailto")
                                ? QStringLiteral("Nie można uruchomić programu pocztowego dla: ")
                            : url.isLocalFile()
                                ? QStringLiteral("Nie można uruchomić programu do otwarcia: ")
                                : QStringLiteral("Nie można uruchomić przeglądarki internetowej "
                                                 "dla strony: "))
                               + QStringLiteral("\u201E") + what + QStringLiteral("\u201D."));
        }
    } catch (const std::exception &e) {
        getLogging()->error(QStringLiteral("openFile ") + QString::fromLocal8Bit(e.what()));
    }
}

void openMailTo(const QString &address)
{
    openFile(QStringLiteral("mailto:") + address);
}

// The address must come without a scheme, because the prefix is added unconditionally, unlike in
// withScheme.
void openWebPage(const QString &address)
{
    openFile(QStringLiteral("https://") + address);
}

// Looks only at the state of the local network interfaces and sends nothing, so a local network
// without a way out to the internet also counts as connected.
bool isInternetConnected()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &ni : interfaces) {
        const auto flags = ni.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

// Relies on every failure in hostUnreachableReason giving a non-empty text, and can block for as
// long as that probe.
bool isHostReachable(const QString &host)
{
    return hostUnreachableReason(host).isEmpty();
}

QString firebirdServerAdvice()
{
    static const QString advice = QStringLiteral(
        "; proszę na komputerze z bazą danych uruchomić serwer bazy danych (na Debianie: sudo "
        "systemctl start firebird3.0, zob. w pliku README.md rozdział \u201EKilka stanowisk\u201D) "
        "albo poprosić o to osobę, która się nim opiekuje, i ponownie połączyć się z bazą (BAZA "
        "DANYCH \u2192 Połączenie z bazą danych)");
    // The source text is built once but translated on each call. It starts with a semicolon
    // because it continues the refusal sentence of hostUnreachableReason.
    return translateText(advice);
}

QString hostUnreachableReason(const QString &host, bool *hostFound)
{
    // Set first, so that the early returns for a bad port or name report the computer as not
    // found.
    if (hostFound)
        *hostFound = false;
    // Only this exact text skips the probe; "localhost/3051" is checked like any other host.
    if (host == QLatin1String("localhost")) {
        if (hostFound)
            *hostFound = true;
        return QString();
    }

    QString name = host.trimmed();
    int port = kFirebirdPort;
    // "srv/3051" gives the name "srv" and port 3051; "srv/" fails because an empty text is not a
    // number.
    const qsizetype slash = name.lastIndexOf('/');
    if (slash >= 0) {
        bool ok = false;
        port = name.mid(slash + 1).toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            return translateText(QStringLiteral("port po ukośniku w \u201E%1\u201D musi być "
                                                "liczbą od 1 do 65535"))
                .arg(host);
        name = name.left(slash);
    }
    if (name.isEmpty())
        return translateText(QStringLiteral("nie podano nazwy ani adresu komputera z bazą danych"));
    // Kept before brackets are added, so that messages show the name as it was typed.
    const QString shownName = name;
    QHostAddress literal;
    // An IPv6 address contains colons itself, so it needs brackets before the port is appended:
    // "::1" becomes "[::1]:3050".
    if (literal.setAddress(name) && literal.protocol() == QAbstractSocket::IPv6Protocol)
        name = '[' + name + ']';

    // toAce turns a name with national letters into its ASCII form and gives an empty result for
    // an invalid name. A bracketed address is no such name and bypasses it.
    const QByteArray hostPart = name.startsWith('[') ? name.toLatin1() : QUrl::toAce(name);
    if (hostPart.isEmpty())
        return translateText(QStringLiteral("\u201E%1\u201D nie jest poprawną nazwą komputera"))
            .arg(shownName);
    const QByteArray url = "http://" + hostPart + ':' + QByteArray::number(port) + '/';

    // libcurl bounds the name lookup and the connection together by one time-out.
    HttpTransport::globalInit();
    CURL *h = curl_easy_init();
    if (!h)
        return translateText(
                   QStringLiteral("nie można sprawdzić połączenia z komputerem \u201E%1\u201D"))
            .arg(shownName);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // Stops after the connection is made, so no HTTP request reaches the database server; the http
    // URL only carries the host and port.
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Ignores proxies set in the environment; otherwise a proxy could answer in place of the
    // database computer.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kReachableWithinMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(kReachableWithinMs));
    const CURLcode rc = curl_easy_perform(h);
    // Also closes the probe's connection. The result code is already copied, so the handle is not
    // needed below.
    curl_easy_cleanup(h);
    // Only an answer, a refusal or silence on the port comes from a computer the name led to.
    if (hostFound)
        *hostFound
            = rc == CURLE_OK || rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_COULDNT_CONNECT;
    switch (rc) {
    case CURLE_OK:
        return QString();
    case CURLE_COULDNT_RESOLVE_HOST:
        return translateText(
                   QStringLiteral("nie znaleziono w sieci komputera o nazwie \u201E%1\u201D"))
            .arg(shownName);
    case CURLE_OPERATION_TIMEDOUT:
        return translateText(
                   QStringLiteral("komputer \u201E%1\u201D nie odpowiada na porcie %2 w ciągu %3 "
                                  "sekund: jest wyłączony, poza siecią albo zapora sieciowa "
                                  "zamyka ten port"))
            .arg(shownName)
            .arg(port)
            .arg(kReachableWithinMs / 1000);
    default:
        // Refused at once: the computer is there, but nothing listens on the port.
        return translateText(
                   QStringLiteral("komputer \u201E%1\u201D nie przyjmuje połączeń na porcie %2: "
                                  "serwer Firebird nie jest na nim uruchomiony, słucha na innym "
                                  "porcie albo port jest zamknięty"))
                   .arg(shownName)
                   .arg(port)
               + firebirdServerAdvice();
    }
}

QString downloadText(const QString &address)
{
    const HttpResponse response = fetch(address);
    if (!response.isSuccess())
        return {};
    const QByteArray charset = charsetOf(response.header("Content-Type"));
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        // A charset name that the decoder does not know falls through to UTF-8, as a missing one
        // does.
        if (decoder.isValid())
            return decoder.decode(response.body);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8.decode(response.body);
}

// Reads the body as little-endian UTF-16 whatever the Content-Type header says. An empty result
// can mean a failed download or an empty file.
QString downloadUnicodeText(const QString &address)
{
    const HttpResponse response = fetch(address);
    if (!response.isSuccess())
        return {};
    // The flag keeps a leading byte-order mark in the text as U+FEFF, to be removed below: the
    // bytes FF FE 41 00 end up as "A", and so do 41 00.
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(response.body);
    // Only a byte-order mark goes: a file saved without one keeps its first character.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The program fetches nothing itself: the page opens in the browser, and the address must have no
// scheme, as openWebPage requires.
void downloadInstaller(const QString &productWebPage)
{
    openWebPage(productWebPage);
}

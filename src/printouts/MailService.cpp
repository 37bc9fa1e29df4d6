#include "MailService.h"

#include "MailMessage.h"

#include <Converter.h>
#include <ExternalPrograms.h>
#include <Files.h>
#include <IBasicReport.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Weakmethods.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Runs the blocking work on a worker thread while the window thread goes on painting;
// user input waits, so nothing else starts meanwhile. Off the window thread it simply runs.
template<class Work>
auto runOffWindowThread(Work work) -> decltype(work())
{
    using Result = decltype(work());
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return work();
    Result result{};
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&result, &work] { result = work(); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return result;
}

void showWithCause(int number, const QString &cause)
{
    const Information info = getMessageInformation(number, QString());
    showMessageBox(info.first, cause.isEmpty() ? info.second : info.second + "\n\n" + cause);
}

} // namespace

MailService::MailService(ILogging *logger, bool interactive, const QString &caFile)
    : m_logging(logger)
    , m_interactive(interactive)
    , m_caFile(caFile)
{}

MailService::~MailService()
{
    if (m_smtpClient)
        disconnect();
}

void MailService::release()
{
    delete this;
}

bool MailService::isInteractive() const
{
    return m_interactive;
}

void MailService::setTimeoutSeconds(int seconds)
{
    m_timeoutSeconds = seconds > 0 ? seconds : 5;
    if (m_smtpClient)
        m_smtpClient->setTimeoutSeconds(m_timeoutSeconds);
}

bool MailService::isValidAddress(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    // A line break anywhere would let the text start a header or a command of its own.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return false;
    const QStringList addresses = splitMailAddresses(text);
    if (addresses.isEmpty())
        return false;
    for (const QString &address : addresses) {
        if (!isSafeMailAddress(address))
            return false;
    }
    return true;
}

bool MailService::isAuthenticated() const
{
    return m_smtpClient && m_smtpClient->isOpen();
}

bool MailService::connect(const QString &user, const QString &password, const QString &host,
                          quint16 port)
{
    m_lastError.clear();
    if (!isValidAddress(user) || splitMailAddresses(user).size() != 1) {
        m_lastError = QStringLiteral("invalid sender address");
        if (m_interactive)
            showNumberedMessage(12);
        return false;
    }
    const bool online = m_networkCheck ? m_networkCheck() : isInternetConnected();
    if (!online) {
        m_lastError = QStringLiteral("no network connection");
        showNumberedMessage(6);
        return false;
    }
    if (port == 0 || host.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("no SMTP server or port");
        if (m_interactive)
            showWithCause(14, QStringLiteral("Nie podano serwera lub portu."));
        return false;
    }
    if (!m_smtpClient) {
        m_smtpClient = std::make_unique<SmtpClient>();
        m_smtpClient->setCaFile(m_caFile);
        m_smtpClient->setTimeoutSeconds(m_timeoutSeconds);
    }
    SmtpClient *client = m_smtpClient.get();
    if (client->host() != host || client->port() != port || client->user() != user
        || !client->hasPassword(password))
        disconnect();
    if (client->isOpen())
        return true;

    const SmtpTlsMode first = port == 465 ? SmtpTlsMode::Implicit : SmtpTlsMode::StartTls;
    const SmtpTlsMode other = port == 465 ? SmtpTlsMode::StartTls : SmtpTlsMode::Implicit;
    struct Attempt
    {
        SmtpTlsMode mode;
        bool tls12Only;
    };
    // The third attempt offers TLS 1.2 alone, for that connection only.
    const Attempt attempts[] = {{first, false}, {other, false}, {first, true}};
    bool connected = false;
    for (const Attempt &attempt : attempts) {
        connected = runOffWindowThread([&] {
            return client->open(host, port, user, password, attempt.mode, attempt.tls12Only);
        });
        if (connected)
            break;
        m_logging->error(QStringLiteral("MailService::connect ") + client->errorText());
        if (client->authenticationFailed()) {
            // The server was reached and refused the login: another mode will not help.
            m_lastError = client->errorText();
            client->close();
            if (m_interactive)
                showWithCause(15, m_lastError);
            return false;
        }
        m_lastError = client->errorText();
    }
    if (!connected) {
        if (m_interactive)
            showWithCause(14, m_lastError);
        return false;
    }
    m_lastError.clear();
    return true;
}

void MailService::disconnect()
{
    if (!m_smtpClient || !m_smtpClient->isOpen())
        return;
    SmtpClient *client = m_smtpClient.get();
    runOffWindowThread([client] {
        client->close();
        return true;
    });
}

bool MailService::prepare(const QString &senderName, const QString &receivers,
                          const QString &subject, const QString &body, bool copyToSender,
                          bool printAfterSend, bool receiverPerDocument, bool attachDocument)
{
    if (!receiverPerDocument && !isValidAddress(receivers)) {
        if (m_interactive)
            showNumberedMessage(12);
        return false;
    }
    m_senderName = senderName;
    m_receivers = receivers;
    m_subjectTemplate = subject;
    m_subject = subject;
    m_bodyTemplate = body;
    m_body = body;
    m_copyToSender = copyToSender;
    m_printAfterSend = printAfterSend;
    m_receiverPerDocument = receiverPerDocument;
    m_attachDocument = attachDocument;
    return true;
}

bool MailService::transmit(const QByteArray &message, const QStringList &recipients)
{
    SmtpClient *client = m_smtpClient.get();
    const QString from = client->user();
    bool ok
        = runOffWindowThread([&] { return client->sendMail(from, recipients, message, false); });
    // A link that broke off is tried once more over a new connection; an answer of the
    // server (a refused receiver or message) is final.
    if (!ok && client->transportFailed()) {
        m_logging->error(QStringLiteral("MailService::send ") + client->errorText());
        ok = runOffWindowThread([&] { return client->sendMail(from, recipients, message, true); });
    }
    if (!ok)
        m_lastError = client->errorText();
    return ok;
}

void MailService::reportSendFailure()
{
    m_logging->error(QStringLiteral("MailService::send ") + m_lastError);
    if (m_interactive)
        showWithCause(14, QStringLiteral("Wiadomość nie została wysłana: ") + m_lastError);
}

bool MailService::send(const QStringList &files)
{
    m_lastError.clear();
    if (!isValidAddress(m_receivers)) {
        m_lastError = QStringLiteral("invalid receiver address");
        return false;
    }
    if (!isAuthenticated()) {
        m_lastError = QStringLiteral("not connected");
        return false;
    }
    MailMessage message;
    message.fromAddress = m_smtpClient->user();
    message.fromName = m_senderName;
    message.to = splitMailAddresses(m_receivers);
    message.subject = m_subject;
    message.body = m_body;
    message.date = currentDateTime();
    bool attached = true;
    for (const QString &path : files) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_logging->error(QStringLiteral("MailService::send ") + path + ": "
                             + file.errorString());
            attached = false;
            continue;
        }
        message.attachments.append({QFileInfo(path).fileName(), file.readAll()});
    }
    if (!attached) {
        m_lastError = QStringLiteral("an attachment could not be read");
        return false;
    }
    QStringList recipients = message.to;
    // The copy to the sender is an envelope receiver only: no header names it.
    if (m_copyToSender && !recipients.contains(message.fromAddress, Qt::CaseInsensitive))
        recipients << message.fromAddress;
    if (!transmit(composeMailMessage(message), recipients)) {
        reportSendFailure();
        return false;
    }
    for (const QString &path : files)
        deleteFileIfExists(path);
    return true;
}

bool MailService::sendFile(const QString &path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        return send(QStringList{path});
    return send(QStringList());
}

bool MailService::sendReports(const QList<IBasicReport *> &reports, const QString &receiver,
                              const QString &receiverName)
{
    m_lastError.clear();
    if (m_receiverPerDocument && receiver != QLatin1String("0")) {
        if (!isValidAddress(receiver)) {
            m_lastError
                = receiverName + QStringLiteral(" - nie posiada przypisanego adresu e-mail!");
            showNumberedMessage(13, receiverName);
            return false;
        }
        m_receivers = receiver;
    }
    QStringList files;
    if (m_attachDocument) {
        for (IBasicReport *report : reports) {
            const std::pair<bool, QString> made
                = report ? report->prepare(3, 0) : std::pair<bool, QString>{false, {}};
            if (!made.first || !QFileInfo::exists(made.second)) {
                m_lastError = QStringLiteral("the PDF could not be made");
                m_logging->error(QStringLiteral("MailService::send ") + m_lastError);
                return false;
            }
            files << made.second;
        }
    }
    const bool ok = send(files);
    if (ok && m_printAfterSend) {
        for (IBasicReport *report : reports)
            report->prepare(1, 0);
    }
    // A message that did not go keeps its PDF, so nothing of it is lost.
    return ok;
}

bool MailService::sendReport(IBasicReport *report, const QString &receiver,
                             const QString &receiverName)
{
    return sendReports(QList<IBasicReport *>{report}, receiver, receiverName);
}

bool MailService::sendDocument(ISendableReport *document, const QString &receiver,
                               const QString &receiverName)
{
    m_body = fillPlaceholders(m_bodyTemplate, document);
    m_subject = fillPlaceholders(m_subjectTemplate, document);
    return sendReport(document, receiver, receiverName);
}

void MailService::appendToBody(const QString &text)
{
    m_body = m_bodyTemplate + text;
}

QString MailService::fillPlaceholders(const QString &text, ISendableReport *document)
{
    if (!document)
        return text;
    const QString currency = document->getCurrencyText();
    QString out = text;
    out = replaceAll(out, QStringLiteral("<NR>"), document->getNumber());
    out = replaceAll(out, QStringLiteral("<DATA_WYST>"),
                     formatDateDashes(document->getIssueDate()));
    out = replaceAll(out, QStringLiteral("<DATA_PL>"),
                     formatDateDashes(document->getPaymentDate()));
    out = replaceAll(out, QStringLiteral("<DATA_SP>"), formatDateDashes(document->getSaleDate()));
    out = replaceAll(out, QStringLiteral("<ZAMOWIENIE>"), document->getOrderReference());
    out = replaceAll(out, QStringLiteral("<WARTOSC>"),
                     formatFixed(document->getGrossValue(), 2) + QLatin1Char(' ') + currency);
    out = replaceAll(out, QStringLiteral("<WPLACONO>"),
                     formatFixed(document->getPaidAmount(), 2) + QLatin1Char(' ') + currency);
    out = replaceAll(out, QStringLiteral("<POZOSTALO>"),
                     formatFixed(document->getAmountLeft(), 2) + QLatin1Char(' ') + currency);
    out = replaceAll(out, QStringLiteral("<KSEF_NR>"), document->getKsefNumber());
    return out;
}

ReleasePtr<IMailService> createMailService(ILogging *logger, bool interactive,
                                           const QString &caFile)
{
    return ReleasePtr<IMailService>(new MailService(logger, interactive, caFile));
}

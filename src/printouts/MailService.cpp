/*
 * Sends texts and rendered documents by e-mail through one SmtpClient that is kept between
 * messages. The expected order is connect(), then prepare() with the settings of the message, then
 * one of the sending methods. sendDocument fills the templates and goes through sendReport to
 * sendReports, which renders the PDFs; send() builds the message and transmit() hands it to the
 * client on a worker thread. Failures come back as false with the cause in m_lastError, and
 * m_deliveryUnknown marks a message that may have arrived all the same. A cancel holds for all
 * further sends until the next prepare().
 */
#include "MailService.h"

#include "MailAttachments.h"
#include "MailMessage.h"

#include <Converter.h>
#include <ExternalPrograms.h>
#include <Files.h>
#include <IBasicReport.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <TProgressBarForm.h>
#include <Weakmethods.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Whether the window in front is a progress window with its Cancel: only then may user
// input reach the program while a message is sent, and only that window can take it (its
// modality blocks every other one).
bool cancelWindowInFront()
{
    // Without a QApplication there are no widgets, so no modal window can be asked for.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const auto *form = qobject_cast<TProgressBarForm *>(QApplication::activeModalWidget());
    return form && form->isCancellable();
}

// Runs the blocking work on a worker thread while the window thread goes on painting;
// user input waits, so nothing else starts meanwhile, except a click on the Cancel of the
// progress window in front when cancellable is set. Off the window thread it simply runs.
template<class Work>
auto runOffWindowThread(Work work, bool cancellable = false) -> decltype(work())
{
    using Result = decltype(work());
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return work();
    // The worker writes here by reference, so the result type must be default-constructible and
    // assignable. The variable, like work itself, outlives the thread because of the wait() below.
    Result result{};
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&result, &work] { result = work(); }));
    // The queued connection posts quit() to this thread, so a worker that ends before loop.exec()
    // has started still stops the loop; a direct call to quit() at that moment would have no
    // effect and the loop would go on waiting.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    worker->start();
    // The window in front is looked up once, when the wait begins; a progress window opened later
    // does not change which events are let through.
    loop.exec(cancellable && cancelWindowInFront() ? QEventLoop::AllEvents
                                                   : QEventLoop::ExcludeUserInputEvents);
    // finished() is emitted shortly before the thread has really ended, and a QThread must not be
    // destroyed while it runs.
    worker->wait();
    return result;
}

void showWithCause(int number, const QString &cause)
{
    // The catalogue gives the message type and its text; the cause follows after a blank line.
    const Information info = getMessageInformation(number, QString());
    showMessageBox(info.first, cause.isEmpty() ? info.second : info.second + "\n\n" + cause);
}

const QString NoStartTlsText = QStringLiteral(
    "Serwer poczty nie obsługuje szyfrowania (STARTTLS). Hasło nie zostanie wysłane bez "
    "szyfrowania: proszę wpisać port szyfrowany wskazany przez dostawcę poczty (465 dla "
    "SSL/TLS albo 587 dla STARTTLS).");

// How telling a failed attempt's cause is when every attempt failed: a certificate or a
// missing STARTTLS says more than the error of a TLS mode the server does not speak.
int weight(SmtpFailure failure)
{
    // Failures not listed here, such as a timeout or a TLS error, share the lowest weight, and
    // between equals connect() keeps the later one.
    switch (failure) {
    case SmtpFailure::LoginWithoutTls:
        return 4;
    case SmtpFailure::Certificate:
        return 3;
    case SmtpFailure::NoStartTls:
        return 2;
    default:
        return 1;
    }
}

} // namespace

// Nothing is opened here; the client is made by the first connect(). The logger is held as a plain
// pointer, so it must outlive the service.
MailService::MailService(ILogging *logger, bool interactive, const QString &caFile)
    : m_logging(logger)
    , m_interactive(interactive)
    , m_caFile(caFile)
{}

MailService::~MailService()
{
    // Going through disconnect() closes a link that is still open on the worker thread, so the
    // window keeps painting meanwhile.
    if (m_smtpClient)
        disconnect();
}

void MailService::release()
{
    // The object must have been made with new, as createMailService does, and must not be touched
    // after this call.
    delete this;
}

bool MailService::isInteractive() const
{
    return m_interactive;
}

void MailService::setTimeoutSeconds(int seconds)
{
    // Zero or a negative number restores the default of 5 seconds. The value is kept here too, so
    // that a client made later starts with it.
    m_timeoutSeconds = seconds > 0 ? seconds : 5;
    if (m_smtpClient)
        m_smtpClient->setTimeoutSeconds(m_timeoutSeconds);
}

void MailService::setDataAnswerTimeoutSeconds(int seconds)
{
    // As with the short timeout, zero or less restores the default, here 600 seconds.
    m_dataAnswerSeconds = seconds > 0 ? seconds : 600;
    if (m_smtpClient)
        m_smtpClient->setDataAnswerTimeoutSeconds(m_dataAnswerSeconds);
}

void MailService::cancelSending()
{
    // The flag stays set until prepare() clears it, so the remaining messages of a batch fail at
    // once in send() or sendReports() instead of going out after the cancel.
    m_cancelled = true;
    if (m_smtpClient)
        m_smtpClient->cancel();
}

QString MailService::describeFailure(const SmtpClient &client) const
{
    // The texts with a timeout or an address take their values from the client, so they describe
    // its latest attempt and must be read before the next one starts.
    const QString code = QString::number(client.responseCode());
    switch (client.failure()) {
    case SmtpFailure::None:
        return QString();
    case SmtpFailure::Timeout:
        return QStringLiteral("Serwer poczty nie odpowiedział w ciągu %1 s.")
            .arg(client.timeoutSeconds());
    case SmtpFailure::DataAnswerTimeout:
        return QStringLiteral("Serwer poczty nie potwierdził przyjęcia wiadomości w ciągu %1 s.")
            .arg(client.dataAnswerTimeoutSeconds());
    // The same refusal means something different at each step, so the command that failed picks
    // the text: RCPT points to a receiver, MAIL to the sender and DATA to the message itself.
    case SmtpFailure::Refused:
        if (client.failedCommand() == QLatin1String("RCPT"))
            return QStringLiteral("Serwer poczty odrzucił adres odbiorcy %1 (kod %2).")
                .arg(client.refusedRecipient(), code);
        if (client.failedCommand() == QLatin1String("MAIL"))
            return QStringLiteral("Serwer poczty odrzucił adres nadawcy (kod %1).").arg(code);
        if (client.failedCommand() == QLatin1String("DATA"))
            return QStringLiteral("Serwer poczty odrzucił wiadomość (kod %1).").arg(code);
        return QStringLiteral("Serwer poczty odrzucił polecenie (kod %1).").arg(code);
    case SmtpFailure::Login:
        // The code is named only when it is above zero, so the user does not see a meaningless
        // "0".
        return client.responseCode() > 0
                   ? QStringLiteral("Serwer poczty odrzucił adres nadawcy lub hasło (kod %1).")
                         .arg(code)
                   : QStringLiteral("Serwer poczty odrzucił adres nadawcy lub hasło.");
    case SmtpFailure::Certificate:
        return QStringLiteral("Certyfikat serwera poczty nie jest zaufany albo wystawiono go dla "
                              "innego serwera.");
    case SmtpFailure::Tls:
        return QStringLiteral("Nie udało się nawiązać szyfrowanego połączenia z serwerem poczty.");
    case SmtpFailure::NoStartTls:
    case SmtpFailure::LoginWithoutTls:
        return NoStartTlsText;
    case SmtpFailure::HostNotFound:
        return QStringLiteral("Nie znaleziono serwera poczty „%1”.").arg(client.host());
    case SmtpFailure::Connect:
        return QStringLiteral("Serwer poczty %1 nie przyjmuje połączeń na porcie %2.")
            .arg(client.host())
            .arg(client.port());
    case SmtpFailure::LinkBroken:
        return QStringLiteral("Połączenie z serwerem poczty zostało przerwane.");
    case SmtpFailure::Cancelled:
        return QStringLiteral("Wysyłanie przerwano.");
    case SmtpFailure::Other:
        break;
    }
    return QStringLiteral("Błąd komunikacji z serwerem poczty (szczegóły w dzienniku programu).");
}

bool MailService::isValidAddress(const QString &text)
{
    // The text may hold several addresses, and a single bad one makes the whole list invalid.
    if (text.trimmed().isEmpty())
        return false;
    // A line break anywhere would let the text start a header or a command of its own.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return false;
    // The test for line breaks has to come before this split, which trims each part and would hide
    // a break at either end of an address.
    const QStringList addresses = splitMailAddresses(text);
    // Text made only of separators, such as ";,", is not blank but yields no address.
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
    // Only an open session is asked for; one that connect() opened without encryption, and so
    // without a login, counts as well.
    return m_smtpClient && m_smtpClient->isOpen();
}

bool MailService::connect(const QString &user, const QString &password, const QString &host,
                          quint16 port)
{
    m_lastError.clear();
    // isValidAddress also accepts a list, so the count is checked too: the sender must be exactly
    // one address.
    if (!isValidAddress(user) || splitMailAddresses(user).size() != 1) {
        m_lastError = QStringLiteral("Niewłaściwy adres e-mail nadawcy.");
        if (m_interactive)
            showNumberedMessage(12);
        return false;
    }
    // A check set through setNetworkCheck takes the place of the system's one.
    const bool online = m_networkCheck ? m_networkCheck() : isInternetConnected();
    if (!online) {
        m_lastError = QStringLiteral("Brak połączenia z internetem.");
        showNumberedMessage(6);
        return false;
    }
    if (port == 0 || host.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("Nie podano serwera lub portu.");
        if (m_interactive)
            showWithCause(14, m_lastError);
        return false;
    }
    // The client is made once and reused by later calls. setCaFile drops it, so the next connect()
    // builds a new one with the new file.
    if (!m_smtpClient) {
        m_smtpClient = std::make_unique<SmtpClient>();
        m_smtpClient->setCaFile(m_caFile);
        m_smtpClient->setTimeoutSeconds(m_timeoutSeconds);
        m_smtpClient->setDataAnswerTimeoutSeconds(m_dataAnswerSeconds);
    }
    SmtpClient *client = m_smtpClient.get();
    // A change of server, port, user or password closes the old session; otherwise an open one is
    // reused and no network work is done.
    if (client->host() != host || client->port() != port || client->user() != user
        || !client->hasPassword(password))
        disconnect();
    if (client->isOpen())
        return true;

    // Port 465 speaks TLS from the first byte, so it starts with the implicit mode. For 587 the
    // attempts are STARTTLS, implicit TLS, then STARTTLS with TLS 1.2 alone.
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
    bool noStartTls = false;
    SmtpFailure cause = SmtpFailure::None;
    // Keeps the most telling cause over all attempts. If the first ends in NoStartTls (weight 2)
    // and the second in a TLS error (weight 1), the user still reads about STARTTLS; a later
    // failure of equal weight replaces the earlier one.
    const auto noteFailure = [&] {
        m_logging->error(QStringLiteral("MailService::connect ") + client->errorText());
        if (cause == SmtpFailure::None || weight(client->failure()) >= weight(cause)) {
            cause = client->failure();
            m_lastError = describeFailure(*client);
        }
    };
    for (const Attempt &attempt : attempts) {
        // Capturing local variables by reference is possible because runOffWindowThread does not
        // return before the work has ended.
        connected = runOffWindowThread([&] {
            return client->open(host, port, user, password, attempt.mode, attempt.tls12Only);
        });
        if (connected)
            break;
        noteFailure();
        // The cause is set again below because a refused login has weight 1 and noteFailure may
        // have kept a heavier cause from an earlier attempt.
        if (client->authenticationFailed()) {
            // The server was reached and refused the login: another mode will not help.
            m_lastError = describeFailure(*client);
            client->close();
            if (m_interactive)
                showWithCause(15, m_lastError);
            return false;
        }
        // Remembered over the loop, since the next attempt replaces the client's own failure.
        noStartTls = noStartTls || client->failure() == SmtpFailure::NoStartTls;
    }
    // A server that offers no encryption may still be used when it asks no login (explicit
    // TLS allowed, not required): the message then goes without the password.
    if (!connected && noStartTls) {
        // Should this attempt end in LoginWithoutTls, its weight of 4 makes it the cause that the
        // user reads.
        connected = runOffWindowThread(
            [&] { return client->open(host, port, user, password, SmtpTlsMode::None, false); });
        if (!connected)
            noteFailure();
    }
    if (!connected) {
        if (m_interactive)
            showWithCause(14, m_lastError);
        return false;
    }
    // Attempts that failed before the successful one have left their cause here.
    m_lastError.clear();
    return true;
}

void MailService::disconnect()
{
    // Calling this with no client or a closed one does nothing. The client object itself is kept
    // for the next connect().
    if (!m_smtpClient || !m_smtpClient->isOpen())
        return;
    SmtpClient *client = m_smtpClient.get();
    // The lambda returns a value because runOffWindowThread stores the result in a variable, which
    // cannot be void.
    runOffWindowThread([client] {
        client->close();
        return true;
    });
}

bool MailService::prepare(const QString &senderName, const QString &receivers,
                          const QString &subject, const QString &body, bool copyToSender,
                          bool printAfterSend, bool receiverPerDocument, bool attachDocument)
{
    // With a receiver per document the address is not known yet; sendReports checks it later. When
    // this check fails, the earlier settings and a pending cancel stay as they were.
    if (!receiverPerDocument && !isValidAddress(receivers)) {
        if (m_interactive)
            showNumberedMessage(12);
        return false;
    }
    // A new message: a cancel of the previous ones is over.
    m_cancelled = false;
    if (m_smtpClient)
        m_smtpClient->clearCancel();
    // Each template is kept beside its current text. sendDocument fills the current text from the
    // template, while a plain send() uses it exactly as given here, placeholders included.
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
    // The client must exist; send() makes sure of that through isAuthenticated() before it comes
    // here.
    SmtpClient *client = m_smtpClient.get();
    const QString from = client->user();
    bool ok = runOffWindowThread([&] { return client->sendMail(from, recipients, message, false); },
                                 true);
    // A link that broke off before the message was complete is tried once more over a new
    // connection; an answer of the server (a refused receiver or message) is final, and a
    // message whose end went out is never sent twice.
    if (!ok && client->transportFailed()) {
        // Logged now, because the second attempt replaces the client's error text.
        m_logging->error(QStringLiteral("MailService::send ") + client->errorText());
        ok = runOffWindowThread([&] { return client->sendMail(from, recipients, message, true); },
                                true);
    }
    if (!ok) {
        // Read after the last attempt, so it speaks of the attempt that decided the outcome.
        m_deliveryUnknown = client->deliveryUnknown();
        m_logging->error(QStringLiteral("MailService::send ") + client->errorText());
        m_lastError = describeFailure(*client);
        if (m_deliveryUnknown)
            m_lastError = QStringLiteral("Nie wiadomo, czy wiadomość została dostarczona: ")
                          + m_lastError
                          + QStringLiteral(" Proszę sprawdzić u odbiorcy przed ponownym "
                                           "wysłaniem.");
    }
    return ok;
}

void MailService::reportSendFailure()
{
    // A caller that is not interactive learns the outcome from lastError() and deliveryUnknown().
    if (!m_interactive)
        return;
    // A message that may have arrived is not called unsent: sent again, the customer would
    // get it twice.
    if (m_deliveryUnknown)
        showMessageBox(mtWarning, m_lastError);
    else
        showWithCause(14, QStringLiteral("Wiadomość nie została wysłana: ") + m_lastError);
}

bool MailService::send(const QStringList &files)
{
    // Both results are cleared first, so after the call they belong to this message and not to the
    // one before. The checks that follow return without a message box; only a failed transmission
    // is shown.
    m_lastError.clear();
    m_deliveryUnknown = false;
    if (m_cancelled) {
        m_lastError = QStringLiteral("Wysyłanie przerwano.");
        return false;
    }
    if (!isValidAddress(m_receivers)) {
        m_lastError = QStringLiteral("Niewłaściwy adres e-mail odbiorcy.");
        return false;
    }
    // This method does not connect by itself, so connect() must have succeeded before.
    if (!isAuthenticated()) {
        m_lastError = QStringLiteral("Brak połączenia z serwerem poczty.");
        return false;
    }
    MailMessage message;
    message.fromAddress = m_smtpClient->user();
    message.fromName = m_senderName;
    message.to = splitMailAddresses(m_receivers);
    message.subject = m_subject;
    message.body = m_body;
    message.date = currentDateTime();
    QStringList unreadable;
    for (const QString &path : files) {
        // An empty path or one without a file is passed over and the message goes without it,
        // whereas a file that exists but cannot be opened stops the sending below.
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_logging->error(QStringLiteral("MailService::send ") + path + ": "
                             + file.errorString());
            // The loop goes on after an unreadable file, so the error can name all of them at
            // once.
            unreadable << path;
            continue;
        }
        // Only the bare file name is passed on, so the receiver does not see the sender's folders.
        // The content type keeps its default, application/pdf.
        message.attachments.append({QFileInfo(path).fileName(), file.readAll()});
    }
    if (!unreadable.isEmpty()) {
        m_lastError = QStringLiteral("Nie można odczytać załącznika: ")
                      + unreadable.join(QStringLiteral(", "));
        return false;
    }
    // These are the envelope addresses; message.to, already copied into the message, stays without
    // the sender's copy. A sender who is among the receivers, in whatever letter case, is not
    // added again.
    QStringList recipients = message.to;
    // The copy to the sender is an envelope receiver only: no header names it.
    if (m_copyToSender && !recipients.contains(message.fromAddress, Qt::CaseInsensitive))
        recipients << message.fromAddress;
    // On failure send() leaves the attachment files where they are.
    if (!transmit(composeMailMessage(message), recipients)) {
        reportSendFailure();
        return false;
    }
    // Only the program's own attachment files go; a file the user keeps is never removed.
    for (const QString &path : files)
        removeMailAttachmentFile(path);
    return true;
}

bool MailService::sendFile(const QString &path)
{
    // Without an existing file the message is still sent, as text alone.
    if (!path.isEmpty() && QFileInfo::exists(path))
        return send(QStringList{path});
    return send(QStringList());
}

bool MailService::sendReports(const QList<IBasicReport *> &reports, const QString &receiver,
                              const QString &receiverName)
{
    // Cleared here as well, because this method can return before it reaches send().
    m_lastError.clear();
    m_deliveryUnknown = false;
    if (m_cancelled) {
        m_lastError = QStringLiteral("Wysyłanie przerwano.");
        return false;
    }
    // A receiver of "0" keeps the addresses already stored, by prepare() or by an earlier call,
    // and send() then checks them.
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
    // The rendered PDFs are private temporary files: whatever happens to the message, they
    // do not stay behind.
    const auto removeRendered = [&files] {
        // The list is captured by reference, so the paths it holds at the time of the call are the
        // ones removed.
        for (const QString &path : files)
            removeMailAttachmentFile(path);
    };
    if (m_attachDocument) {
        for (IBasicReport *report : reports) {
            // A null report is treated like one whose PDF could not be made. One such report stops
            // the whole message, so nothing goes out with a document lacking.
            const std::pair<bool, QString> made
                = report ? report->prepare(3, 0) : std::pair<bool, QString>{false, {}};
            if (!made.first || !QFileInfo::exists(made.second)) {
                m_lastError = QStringLiteral("Nie udało się utworzyć pliku PDF dokumentu.");
                m_logging->error(QStringLiteral("MailService::send the PDF could not be made: ")
                                 + made.second);
                // The failed report may have left a file behind, so its path joins the list to be
                // removed.
                if (!made.second.isEmpty())
                    files << made.second;
                removeRendered();
                return false;
            }
            files << made.second;
        }
    }
    const bool ok = send(files);
    // After a success send() has already passed these paths to removeMailAttachmentFile; this call
    // matters when it failed.
    removeRendered();
    // Printing waits for a successful send, so a document whose message failed is not printed
    // here.
    if (ok && m_printAfterSend) {
        for (IBasicReport *report : reports)
            report->prepare(1, 0);
    }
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
    // Filling starts from the templates each time, so one document's values do not carry over to
    // the next. It also replaces any text added earlier by appendToBody.
    m_body = fillPlaceholders(m_bodyTemplate, document);
    m_subject = fillPlaceholders(m_subjectTemplate, document);
    return sendReport(document, receiver, receiverName);
}

void MailService::appendToBody(const QString &text)
{
    // The text is added to the template and not to the current body: after calls with "B" and then
    // "C" on a template "A", the body is "AC".
    m_body = m_bodyTemplate + text;
}

QString MailService::fillPlaceholders(const QString &text, ISendableReport *document)
{
    // Without a document the placeholders stay in the text as they are.
    if (!document)
        return text;
    // The three amounts share this currency text, placed after the number and a blank.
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
                     formatNumber(document->getGrossValue(), 2) + QLatin1Char(' ') + currency);
    out = replaceAll(out, QStringLiteral("<WPLACONO>"),
                     formatNumber(document->getPaidAmount(), 2) + QLatin1Char(' ') + currency);
    out = replaceAll(out, QStringLiteral("<POZOSTALO>"),
                     formatNumber(document->getAmountLeft(), 2) + QLatin1Char(' ') + currency);
    out = replaceAll(out, QStringLiteral("<KSEF_NR>"), document->getKsefNumber());
    return out;
}

ReleasePtr<IMailService> createMailService(ILogging *logger, bool interactive,
                                           const QString &caFile)
{
    // The caller owns the service through the returned pointer.
    return ReleasePtr<IMailService>(new MailService(logger, interactive, caFile));
}

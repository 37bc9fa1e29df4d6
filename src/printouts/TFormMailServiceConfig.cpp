/*
 * Lets the user check and send one e-mail, and looks after the remembered password. The
 * constructor fills the fields from the sender data and the stored password, then shows or hides
 * options by mail kind; the first show collapses the dialog to a summary when nothing is left to
 * fill in. Sending runs in a fixed order: the mail service prepares the message, the port is
 * checked, the account is connected, and only after success are the password files changed and the
 * dialog accepted. The free functions at the end build the dialog on the stack and run it modally
 * or through the presenter.
 */
#include "TFormMailServiceConfig.h"

#include "ui_TFormMailServiceConfig.h"

#include <Files.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <IdentifierChecks.h>
#include <IniFile.h>
#include <MessageCatalogue.h>
#include <FormUtilities.h>
#include <TextUtilities.h>

#include <QFile>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace {

// Returns a reference to a function-local static, so the object is built on first use and
// setMailDialogPresenter can replace it in place.
MailDialogPresenter &presenter()
{
    static MailDialogPresenter p;
    return p;
}

const QString AdminSection = QStringLiteral("Admin");

} // namespace

// Hands back the previous presenter, so a caller can put it back when it is done.
MailDialogPresenter setMailDialogPresenter(MailDialogPresenter p)
{
    MailDialogPresenter old = std::move(presenter());
    presenter() = std::move(p);
    return old;
}

// The fallback serves twice: as the default for a missing setting, and as the answer when there is
// no ini file at all.
QString supportMailAddress(IIniFile *iniFile)
{
    const QString fallback = QStringLiteral("pomoc@tavrenco.pl");
    return iniFile ? iniFile->getString(QStringLiteral("Mail"), QStringLiteral("SupportAddress"),
                                        fallback)
                   : fallback;
}

QString mailCaFile(IIniFile *iniFile)
{
    return iniFile ? iniFile->getString(QStringLiteral("Mail"), QStringLiteral("CaFile"), QString())
                   : QString();
}

// A file that cannot be opened gives an empty password, the same result as a file that holds none,
// so callers cannot tell the two apart.
QString readMailPassword(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return unscrambleText(QString::fromUtf8(file.readAll()));
}

// Writes through QSaveFile: the bytes go to a temporary file that replaces the target only in
// commit, so a failure before that leaves the old password file as it was.
bool writeMailPassword(const QString &path, const QString &password)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is private from the start and keeps that mode when renamed.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = scrambleText(password).toUtf8();
    // A short write counts as a failure; cancelWriting drops the temporary file so that half a
    // password does not replace a whole one.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // The mode is set once more under the final name. False at this point means the password is
    // already written but its mode could not be set.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The service, configuration, ini file and logger are kept as plain pointers and not deleted here,
// so they must outlive the dialog. Configuration and ini file may be null; each use checks for
// that.
TFormMailServiceConfig::TFormMailServiceConfig(QWidget *owner, int mailKind,
                                               const QString &receiver, bool hideReceiver,
                                               const MailServiceSenderData &sender,
                                               ILogging *logger, IIniFile *iniFile,
                                               IConfiguration *configuration,
                                               IMailService *mailService)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormMailServiceConfig>())
    , m_mailService(mailService)
    , m_configuration(configuration)
    , m_iniFile(iniFile)
    , m_logging(logger)
    , m_hideReceiver(hideReceiver)
    , m_mailKind(mailKind)
{
    m_ui->setupUi(this);
    // Naming the hints one by one leaves a title bar without a close button, so the dialog is left
    // through its own buttons or the Esc key.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(m_ui->sbtnMail, &QAbstractButton::clicked, this,
            &TFormMailServiceConfig::sbtnMailClick);
    connect(m_ui->btnAnuluj, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnShow, &QAbstractButton::clicked, this, &TFormMailServiceConfig::btnShowClick);
    connect(m_ui->btnRefresh, &QAbstractButton::clicked, this,
            &TFormMailServiceConfig::btnRefreshClick);
    connect(m_ui->btnMinimize, &QAbstractButton::clicked, this,
            &TFormMailServiceConfig::btnMinimizeClick);
    connect(m_ui->btnMaximize, &QAbstractButton::clicked, this,
            &TFormMailServiceConfig::btnMaximizeClick);
    connect(m_ui->edtNadawcaMail, &TEditTav::OnExit, this,
            &TFormMailServiceConfig::edtNadawcaMailExit);

    const QString passwordPath = configuration ? configuration->getMailDataPath() : QString();
    m_ui->checkPassword->setToolTip(QStringLiteral("Hasło zostanie zapisane w pliku: ")
                                    + passwordPath);
    // The scrambled file has precedence, and the old ini file is read only when the first is
    // absent. Either one ticks checkPassword, so a successful send with the box still ticked
    // writes the password to the new file and removes the ini.
    if (!passwordPath.isEmpty() && QFile::exists(passwordPath)) {
        m_ui->edtNadawcaPassword->setText(readMailPassword(passwordPath));
        m_ui->checkPassword->setChecked(true);
    } else if (configuration && QFile::exists(configuration->getPasswordIniPath())) {
        ReleasePtr<IIniFile> legacy = createIniFile(configuration->getPasswordIniPath(), logger);
        if (legacy)
            m_ui->edtNadawcaPassword->setText(
                legacy->getString(QStringLiteral("Mail"), QStringLiteral("Mail"), QString()));
        m_ui->checkPassword->setChecked(true);
    }
    m_ui->panelReceiver->setVisible(!hideReceiver);
    m_ui->edtOdbiorcaMail->setText(receiver);
    m_ui->edtNadawcaMail->setText(sender.senderAddress);
    m_ui->edtNadawcaServer->setText(sender.smtpServer);
    m_ui->edtNadawcaPort->setText(QString::number(sender.smtpPort));
    m_ui->edtNadawcaNazwa->setText(sender.senderName);
    m_ui->edtMailTemat->setText(sender.subject);
    m_ui->edtMailText->setPlainText(sender.body);
    m_ui->checkPrint->setChecked(false);
    m_ui->checkPrint->setVisible(false);
    // A support request goes to a fixed receiver. Hiding btnMinimize also keeps FormActivate from
    // collapsing the dialog, because it collapses only while that button is visible.
    if (mailKind == MailSupportRequest) {
        m_ui->btnMinimize->setVisible(false);
        m_ui->edtOdbiorcaMail->setEnabled(false);
        m_ui->checkCopy->setChecked(false);
        m_ui->checkCopy->setVisible(false);
        m_ui->panelReceiver->setVisible(false);
        m_ui->checkAttachment->setVisible(false);
        m_ui->checkAttachment->setChecked(false);
    } else {
        // Restored before the lines below, so that they have the last word on checkPrint and
        // checkAttachment.
        if (iniFile)
            loadControlStates(m_ui->panelButtons, iniFile, AdminSection);
        // Documents and payment demands carry their attachment without asking: the box is ticked
        // but hidden. For the other kinds handled here the user sees it and it starts unticked.
        const bool printable = mailKind == MailDocument || mailKind == MailPaymentDemand;
        m_ui->checkPrint->setVisible(printable);
        m_ui->checkAttachment->setVisible(!printable);
        if (printable)
            m_ui->checkAttachment->setChecked(true);
        else
            m_ui->checkAttachment->setChecked(false);
    }
    if (mailKind == MailKsefNotice) {
        m_ui->checkCopy->setVisible(false);
        m_ui->checkAttachment->setVisible(false);
    }
    adjustSize();
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TFormMailServiceConfig::~TFormMailServiceConfig() = default;

void TFormMailServiceConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog is shown again; the flag keeps a later one from
    // collapsing fields the user has opened.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

// Collapses the dialog when every field has text; one gap, such as an empty password, keeps it
// open for typing. It must run after the dialog is shown, since isVisible is false for a child of
// a hidden window.
void TFormMailServiceConfig::FormActivate()
{
    const bool filled
        = !m_ui->edtNadawcaMail->text().isEmpty() && !m_ui->edtNadawcaServer->text().isEmpty()
          && !m_ui->edtNadawcaPort->text().isEmpty() && !m_ui->edtNadawcaNazwa->text().isEmpty()
          && !m_ui->edtNadawcaPassword->text().isEmpty() && !m_ui->edtOdbiorcaMail->text().isEmpty()
          && !m_ui->edtMailTemat->text().isEmpty() && !m_ui->edtMailText->toPlainText().isEmpty();
    if (filled && m_ui->btnMinimize->isVisible())
        btnMinimizeClick();
}

// Swaps the input fields for three labels. The inputs are hidden, not cleared, so sbtnMailClick
// reads the same values in either state.
void TFormMailServiceConfig::btnMinimizeClick()
{
    m_collapsed = true;
    m_ui->senderFields->setVisible(false);
    m_ui->receiverFields->setVisible(false);
    m_ui->mailFields->setVisible(false);
    m_ui->lblSender->setText(m_ui->edtNadawcaMail->text());
    m_ui->lblReceiver->setText(m_ui->edtOdbiorcaMail->text());
    const QString subject = m_ui->edtMailTemat->text();
    // Trailing white space goes first; otherwise a text of one line ending in a line break would
    // get the dots that mark a longer text.
    QString text = m_ui->edtMailText->toPlainText();
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    QString summary = subject
                      + (!subject.isEmpty() && !text.isEmpty() ? QStringLiteral(": ") : QString())
                      + text;
    // Only the first line is kept. Subject "Invoice" with the text "Hello", a line break and "Bye"
    // gives "Invoice: Hello..."; with the text "Hello" alone it gives "Invoice: Hello" without
    // dots.
    const qsizetype lineBreak = summary.indexOf(QLatin1Char('\n'));
    if (lineBreak >= 0) {
        summary = summary.left(lineBreak);
        if (summary.endsWith(QLatin1Char('\r')))
            summary.chop(1);
        summary += QStringLiteral("...");
    }
    m_ui->lblMailContent->setText(summary);
    m_ui->lblSender->setVisible(true);
    m_ui->lblReceiver->setVisible(true);
    m_ui->lblMailContent->setVisible(true);
    m_ui->btnMinimize->setVisible(false);
    m_ui->btnMaximize->setVisible(true);
    adjustSize();
}

void TFormMailServiceConfig::btnMaximizeClick()
{
    m_collapsed = false;
    m_ui->senderFields->setVisible(true);
    m_ui->receiverFields->setVisible(true);
    m_ui->mailFields->setVisible(true);
    m_ui->lblSender->setVisible(false);
    m_ui->lblReceiver->setVisible(false);
    m_ui->lblMailContent->setVisible(false);
    m_ui->btnMinimize->setVisible(true);
    m_ui->btnMaximize->setVisible(false);
    adjustSize();
}

void TFormMailServiceConfig::btnShowClick()
{
    auto *edit = m_ui->edtNadawcaPassword;
    edit->setEchoMode(edit->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                              : QLineEdit::Password);
}

// Forgets the password in the field and on disk. The checkPassword box keeps its state, so if it
// is ticked the next successful send stores whatever is typed then.
void TFormMailServiceConfig::btnRefreshClick()
{
    m_ui->edtNadawcaPassword->clear();
    if (m_configuration)
        deleteFileIfExists(m_configuration->getMailDataPath());
}

// Rejects a malformed address by emptying the field, and for a valid one proposes the server and
// port.
void TFormMailServiceConfig::edtNadawcaMailExit()
{
    const QString address = m_ui->edtNadawcaMail->text().trimmed();
    if (!isValidEmail(address)) {
        showNumberedMessage(12);
        m_ui->edtNadawcaMail->clear();
        return;
    }
    const QString port = m_ui->edtNadawcaPort->text().trimmed();
    // The guess is made only while both are unset, so typed settings are not overwritten. "0"
    // counts as unset because the constructor shows a port number of 0 as that text.
    if (m_ui->edtNadawcaServer->text().trimmed().isEmpty()
        && (port.isEmpty() || port == QLatin1String("0"))) {
        QString host = m_ui->edtNadawcaServer->text();
        QString guessedPort = port;
        guessSmtpServer(address, host, guessedPort);
        m_ui->edtNadawcaServer->setText(host);
        m_ui->edtNadawcaPort->setText(guessedPort);
    }
}

// Each step runs only if the one before it succeeded. A failure leaves the dialog open with its
// fields intact for another try.
void TFormMailServiceConfig::sbtnMailClick()
{
    if (!m_mailService)
        return;
    m_ui->progressBar->setVisible(true);
    // The button stays disabled while the service works, so that a second click cannot start
    // another send.
    m_ui->sbtnMail->setEnabled(false);
    const bool attach = m_ui->checkAttachment->isChecked();
    // A hidden checkPrint counts as no, whatever state it holds.
    const bool print = m_ui->checkPrint->isVisible() ? m_ui->checkPrint->isChecked() : false;
    const bool copy = m_ui->checkCopy->isChecked();
    bool ok = m_mailService->prepare(m_ui->edtNadawcaNazwa->text().trimmed(),
                                     m_ui->edtOdbiorcaMail->text().trimmed(),
                                     m_ui->edtMailTemat->text(), m_ui->edtMailText->toPlainText(),
                                     copy, print, m_hideReceiver, attach);
    if (ok) {
        const QString portText = m_ui->edtNadawcaPort->text().trimmed();
        bool numeric = true;
        // An empty port is passed on as 0. The range is checked before the cast to quint16, which
        // would otherwise turn 70000 into 4464.
        const int port = portText.isEmpty() ? 0 : portText.toInt(&numeric);
        if (!numeric || port < 0 || port > 65535) {
            // Not a port at all: no connection is tried with a number that was never typed.
            const Information info = getMessageInformation(14, QString());
            showMessageBox(info.first,
                           info.second + QStringLiteral("\n\nNieprawidłowy port: ") + portText);
            ok = false;
        } else {
            ok = m_mailService->connect(m_ui->edtNadawcaMail->text().trimmed(),
                                        m_ui->edtNadawcaPassword->text(),
                                        m_ui->edtNadawcaServer->text().trimmed(), quint16(port));
        }
    }
    // Reached with ok set only after the account was connected, so a mistyped password does not
    // replace the remembered one.
    if (ok && m_configuration) {
        const QString path = m_configuration->getMailDataPath();
        if (m_ui->checkPassword->isChecked()) {
            // A failed write is only logged: the message is prepared and the account connected, so
            // the dialog still closes with OK.
            if (!writeMailPassword(path, m_ui->edtNadawcaPassword->text()) && m_logging)
                m_logging->error(QStringLiteral("TFormMailServiceConfig::sbtnMailClick the "
                                                "password file could not be written: ")
                                 + path);
        } else {
            deleteFileIfExists(path);
        }
        // The old ini file goes whether or not the password is kept; otherwise the constructor
        // would fall back to it next time.
        deleteFileIfExists(m_configuration->getPasswordIniPath());
    }
    // The options are saved even when sending failed. Support requests are left out because their
    // options are forced, not chosen.
    if (m_mailKind != MailSupportRequest && m_iniFile)
        saveControlStates(m_ui->panelButtons, m_iniFile, AdminSection);
    m_ui->progressBar->setVisible(false);
    m_ui->sbtnMail->setEnabled(true);
    if (ok)
        accept();
}

namespace {

// An installed presenter replaces exec entirely, and its answer is taken as the result of the
// dialog.
bool runDialog(TFormMailServiceConfig &dialog)
{
    if (presenter())
        return presenter()(dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool showMailDialog(QWidget *owner, IMailService *mailService, IConfiguration *configuration,
                    IIniFile *iniFile, ILogging *logger, const MailServiceSenderData &sender,
                    bool hideReceiver, int mailKind, const QString &receiver)
{
    TFormMailServiceConfig dialog(owner, mailKind, receiver, hideReceiver, sender, logger, iniFile,
                                  configuration, mailService);
    return runDialog(dialog);
}

bool showSupportMailDialog(QWidget *owner, IMailService *mailService, IConfiguration *configuration,
                           IIniFile *iniFile, ILogging *logger, const MailServiceSenderData &sender)
{
    // The ini file supplies the address only; the dialog gets a null one, so option states are
    // neither loaded nor saved.
    TFormMailServiceConfig dialog(owner, MailSupportRequest, supportMailAddress(iniFile), false,
                                  sender, logger, nullptr, configuration, mailService);
    return runDialog(dialog);
}

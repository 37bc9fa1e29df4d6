/*
 * Shows the about box and carries out the support ticket started from it. Clicks on its pictures
 * and labels reach an event filter, which opens a web page or starts the ticket. The ticket runs
 * in a fixed order: the user's mail dialog, diagnostics added to the body, a filtered copy of the
 * settings file, sending, and removal of that copy. Configuration and mail are borrowed pointers
 * that may be null, and the actions needing them then do nothing.
 */
#include "TFormAbout.h"

#include "InformationWindows.h"
#include "ui_TFormAbout.h"

#include <Customcontrolslogic.h>
#include <ExternalPrograms.h>
#include <Files.h>
#include <IConfiguration.h>

#include <QFile>
#include <QMouseEvent>
#include <QStyle>

namespace {

QPixmap standardPicture(const QWidget *widget, QStyle::StandardPixmap which, int size)
{
    return widget->style()->standardIcon(which).pixmap(size, size);
}

} // namespace

TFormAbout::TFormAbout(QWidget *owner, IConfiguration *configuration, ISupportMail *mail)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormAbout>())
    , m_configuration(configuration)
    , m_mail(mail)
{
    // Creates the child widgets; the m_ui members used below are not valid before this call.
    m_ui->setupUi(this);
    finishFormLoading(this);
    m_ui->logo->setPixmap(standardPicture(this, QStyle::SP_ComputerIcon, 48));
    m_ui->imgWww->setPixmap(standardPicture(this, QStyle::SP_DriveNetIcon, 16));
    m_ui->imgMail->setPixmap(standardPicture(this, QStyle::SP_DialogHelpButton, 16));
    m_ui->imgZgloszenie->setPixmap(standardPicture(this, QStyle::SP_MessageBoxWarning, 16));
    // Without a configuration the labels keep the texts from the form's design.
    if (m_configuration) {
        m_ui->lblName->setText(m_configuration->getSecondDisplayName());
        m_ui->lblWersja->setText(QLatin1String("wer. ") + m_configuration->getVersion());
        m_ui->lblPage->setText(m_configuration->getWebSite());
        m_ui->lblContactPage->setText(m_configuration->getContactPage());
    }
    // Labels have no clicked signal, so the dialog watches their mouse events itself. A widget
    // added here also needs a branch in eventFilter.
    const QList<QWidget *> clickables{m_ui->logo,           m_ui->lblPage, m_ui->imgWww,
                                      m_ui->lblContactPage, m_ui->imgMail, m_ui->imgZgloszenie,
                                      m_ui->lblZgloszenie};
    for (QWidget *clickable : clickables)
        clickable->installEventFilter(this);
    // Without a way to send mail the bug report could not go anywhere: its link stays
    // hidden rather than doing nothing when clicked.
    m_ui->imgZgloszenie->setVisible(m_mail != nullptr);
    m_ui->lblZgloszenie->setVisible(m_mail != nullptr);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because destroying the unique_ptr needs the complete Ui::TFormAbout, which the
// header only declares.
TFormAbout::~TFormAbout() = default;

bool TFormAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_ui->logo || watched == m_ui->lblPage || watched == m_ui->imgWww)
            pageClick();
        else if (watched == m_ui->lblContactPage || watched == m_ui->imgMail)
            contactClick();
        else if (watched == m_ui->imgZgloszenie || watched == m_ui->lblZgloszenie)
            ticketClick();
    }
    // The event is passed on after the action, so the clicked widget still handles its own mouse
    // release.
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::pageClick()
{
    if (m_configuration)
        openWebPage(m_configuration->getWebSite());
}

void TFormAbout::contactClick()
{
    if (m_configuration)
        openWebPage(m_configuration->getContactPage());
}

void TFormAbout::ticketClick()
{
    sendSupportTicket(this, m_configuration, m_mail);
}

QString supportDiagnostics(const QString &secondDisplayName, const QString &version,
                           const QString &buildDate, const QString &buildTime, int schemaVersion,
                           qint64 databaseSize)
{
    // The leading line break separates this block from what the user wrote. Schema 7 and size 4096
    // end it with the lines "DB VER: 7" and "Size: 4096".
    return QLatin1String("\nUwagi ") + secondDisplayName + QLatin1Char(' ') + version
           + QLatin1Char(' ') + buildDate + QLatin1Char(' ') + buildTime
           + QLatin1String("\nDB VER: ") + QString::number(schemaVersion)
           + QLatin1String("\nSize: ") + QString::number(databaseSize);
}

void sendSupportTicket(QWidget *owner, IConfiguration *configuration, ISupportMail *mail)
{
    if (!configuration || !mail)
        return;
    // When the dialog reports false, nothing is added, written or sent.
    if (!mail->showSupportMailDialog(owner))
        return;
    // The moment this program was built, in the compiler's "Sep  6 2026" form.
    mail->appendToBody(
        supportDiagnostics(configuration->getSecondDisplayName(), configuration->getVersion(),
                           QString::fromLatin1(__DATE__), QString::fromLatin1(__TIME__),
                           mail->readSchemaVersion(), fileSizeOrMinusOne(mail->getDatabasePath())));
    QStringList attachments;
    // The parts are joined without a separator, so the data folder must end with one: "/data/" and
    // "abc" give "/data/abc_copy.ini".
    const QString iniCopy = configuration->getDataFolder() + configuration->getShortName()
                            + QLatin1String("_copy.ini");
    // The copy is attached only when it was written successfully; otherwise the message goes out
    // without it.
    if (writeSupportIniCopy(configuration->getIniPath(), iniCopy))
        attachments << iniCopy;
    if (QFile::exists(configuration->getLogsPath()))
        attachments << configuration->getLogsPath();
    // The copy is deleted right after this call, so send must be done with the attached files when
    // it returns.
    mail->send(attachments);
    // The copy exists only for this message.
    deleteFileIfExists(iniCopy);
}

// Copies the settings line by line, leaving out each line whose key contains one of the listed
// words. It returns false when the source cannot be read or the copy cannot be created or written.
bool writeSupportIniCopy(const QString &iniPath, const QString &copyPath)
{
    QFile source(iniPath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = source.readAll().split('\n');
    static const char *const secretWords[] = {"password", "haslo", "hasło", "token", "secret",
                                              "klucz", "apikey", "userkey", "gus"};
    QByteArray out;
    for (const QByteArray &line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) {
            // Only the part before the first "=" is tested, in lower case to match the words:
            // "MailPassword = x" becomes "mailpassword" and is dropped. Lines without a key, such
            // as section headers, are kept.
            const QString key = QString::fromUtf8(line.left(eq)).trimmed().toLower();
            bool secret = false;
            for (const char *word : secretWords)
                secret = secret || key.contains(QString::fromUtf8(word));
            if (secret)
                continue;
        }
        out += line;
        out += '\n';
    }
    // A file ending in a line break splits into a last empty piece, which the loop gives a break
    // of its own. "a=1\n" would become "a=1\n\n"; one is removed again.
    if (out.endsWith("\n\n"))
        out.chop(1);
    // A fresh copy every time, readable by its owner alone.
    deleteFileIfExists(copyPath);
    if (!createPrivateFile(copyPath))
        return false;
    QFile target(copyPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure, so the caller does not attach a truncated copy.
    return target.write(out) == out.size();
}

void showAboutDialog(QWidget *owner, IConfiguration *configuration, ISupportMail *mail)
{
    TFormAbout form(owner, configuration, mail);
    form.exec();
}

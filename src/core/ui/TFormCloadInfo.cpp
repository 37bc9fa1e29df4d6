/*
 * Shows the steps for Dropbox and Google Drive and opens a web page when one of four link labels
 * is clicked. The constructor fills m_links with label and address pairs and watches those labels;
 * eventFilter looks the clicked label up in that map and passes its address to openWebPage.
 */
#include "TFormCloadInfo.h"

#include "InformationWindows.h"
#include "ui_TFormCloadInfo.h"

#include <Customcontrolslogic.h>
#include <ExternalPrograms.h>

#include <QMouseEvent>

QString TFormCloadInfo::dropboxHome()
{
    return QStringLiteral("www.dropbox.com");
}

QString TFormCloadInfo::dropboxInstall()
{
    return QStringLiteral("www.dropbox.com/install");
}

QString TFormCloadInfo::driveSignup()
{
    return QStringLiteral("accounts.google.com/signup");
}

QString TFormCloadInfo::driveJoin()
{
    return QStringLiteral("www.google.com/drive/");
}

TFormCloadInfo::TFormCloadInfo(QWidget *owner, const QString &displayName)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormCloadInfo>())
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    m_ui->lblName->setText(displayName);
    m_ui->lnkDropboxHome->setText(dropboxHome());
    m_ui->lnkDriveSignup->setText(driveSignup());
    const QString inProgram = translateCaption(QStringLiteral("3. W programie "));
    // The program name is joined between two separately translated pieces, so the strings to
    // translate stay the same whatever the name is.
    m_ui->lblDropbox3->setText(inProgram + displayName
                               + translateCaption(QStringLiteral(" zaznacz opcję Dropbox")));
    m_ui->lblDrive4->setText(translateCaption(QStringLiteral("4. W programie ")) + displayName
                             + translateCaption(QStringLiteral(" zaznacz opcję Google Drive")));
    // Must be filled before the loop below, which installs the filter on its keys; a label absent
    // from the map opens nothing.
    m_links = {{m_ui->lnkDropboxHome, dropboxHome()},
               {m_ui->lnkDropboxInstall, dropboxInstall()},
               {m_ui->lnkDriveSignup, driveSignup()},
               {m_ui->lnkDriveJoin, driveJoin()}};
    for (QObject *link : m_links.keys())
        link->installEventFilter(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TFormCloadInfo::~TFormCloadInfo() = default;

bool TFormCloadInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The event type comes first because the cast is valid only for mouse events. A click is still
    // passed on to QDialog afterwards, not swallowed.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && m_links.contains(watched)) {
        openWebPage(m_links.value(watched));
    }
    return QDialog::eventFilter(watched, event);
}

void showCloudInfoDialog(QWidget *owner, const QString &displayName)
{
    TFormCloadInfo form(owner, displayName);
    form.exec();
}

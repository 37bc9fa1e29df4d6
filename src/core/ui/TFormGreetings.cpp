/*
 * Shows the program's what's-new text and opens its web site when the picture is clicked.
 * showGreetingsDialog skips the dialog when there is no configuration or no text; the constructor
 * fills title and text from the same configuration, which the dialog only borrows and which must
 * outlive it.
 */
#include "TFormGreetings.h"

#include "InformationWindows.h"
#include "ui_TFormGreetings.h"

#include <Customcontrolslogic.h>
#include <ExternalPrograms.h>
#include <IConfiguration.h>

#include <QMouseEvent>
#include <QStyle>

TFormGreetings::TFormGreetings(QWidget *owner, IConfiguration *configuration)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormGreetings>())
    , m_configuration(configuration)
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    m_ui->Image->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(64, 64));
    // A null configuration leaves the title and text as the form defines them, and the picture
    // then opens nothing.
    if (m_configuration) {
        setWindowTitle(m_configuration->getDisplayName() + QLatin1String(" wer. ")
                       + m_configuration->getVersion()
                       + QLatin1String(" -  co nowego w programie:"));
        m_ui->lblCoNowego->setText(m_configuration->getWhatsNewText());
    }
    m_ui->Image->installEventFilter(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TFormGreetings::~TFormGreetings() = default;

bool TFormGreetings::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the left button, and the event still goes on to QDialog.
    if (watched == m_ui->Image && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_configuration) {
        openWebPage(m_configuration->getWebSite());
    }
    return QDialog::eventFilter(watched, event);
}

void showGreetingsDialog(QWidget *owner, IConfiguration *configuration)
{
    // An empty what's-new box tells the user nothing.
    if (!configuration || configuration->getWhatsNewText().isEmpty())
        return;
    TFormGreetings form(owner, configuration);
    form.exec();
}

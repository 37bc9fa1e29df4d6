#include "TFormDatabaseLogin.h"

#include "ui_TFormDatabaseLogin.h"

#include <ExternalPrograms.h>
#include <FormUtilities.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <DataAccess.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QShowEvent>

namespace {

const QString kSection = QStringLiteral("Connection");

QString chooseWithFileDialog(QWidget *owner, const QString &filter)
{
    return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
}

TFormDatabaseLogin::FileChooser &fileChooser()
{
    static TFormDatabaseLogin::FileChooser chooser = chooseWithFileDialog;
    return chooser;
}

// A path names a database file when ".fdb" stands anywhere in it, in any case; on this
// computer ("localhost", exactly) the file must also exist.
bool isAcceptablePath(const QString &host, const QString &path)
{
    if (!path.toLower().contains(QStringLiteral(".fdb")))
        return false;
    if (host == QStringLiteral("localhost") && !QFileInfo(path).isFile())
        return false;
    return true;
}

} // namespace

TFormDatabaseLogin::TFormDatabaseLogin(QWidget *owner, IConfiguration *configuration,
                                       IIniFile *iniFile)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::TFormDatabaseLogin>())
    , m_configuration(configuration)
    , m_iniFile(iniFile)
{
    m_ui->setupUi(this);
    setFixedSize(538, 156);
    m_ui->lblInfo->setText(QStringLiteral("Przykład ustawień sieciowych w instrukcji programu."));

    connect(m_ui->btnPolacz, &QPushButton::clicked, this, &TFormDatabaseLogin::btnPolaczClick);
    connect(m_ui->btnReset, &QPushButton::clicked, this, &TFormDatabaseLogin::btnResetClick);
    connect(m_ui->btnChange, &QToolButton::clicked, this, &TFormDatabaseLogin::btnChangeClick);
    connect(m_ui->btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

TFormDatabaseLogin::~TFormDatabaseLogin() = default;

void TFormDatabaseLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormDatabaseLogin::FormShow()
{
    m_ui->Server->setText(DataAccessI::getServerName());
    m_ui->Database->setText(DataAccessI::getDatabasePath());
    focusControl(m_ui->Server);
}

void TFormDatabaseLogin::btnPolaczClick()
{
    const QString path = m_ui->Database->text();
    const QString host = m_ui->Server->text();

    if (!isHostReachable(host)) {
        showNumberedMessage(22);
        return;
    }
    if (!isAcceptablePath(host, path)) {
        showMessageBox(mtWarning,
                       QStringLiteral("Ścieżka do bazy danych nie zawiera nazwy pliku z bazą.\n")
                           + QStringLiteral("Domyślnym plikiem jest \"")
                           + m_configuration->getDatabaseFileName() + QStringLiteral("\"."));
        focusControl(m_ui->Database);
        return;
    }

    saveControlStates(this, m_iniFile, kSection);

    if (DataAccessI::connect(m_ui->Server->text(), path)) {
        accept();
        return;
    }
    showNumberedMessage(0);
}

void TFormDatabaseLogin::btnResetClick()
{
    m_ui->Server->setText(QStringLiteral("localhost"));
    m_ui->Database->setText(m_configuration->getDatabasePath());
}

void TFormDatabaseLogin::btnChangeClick()
{
    const QString chosen = fileChooser()(this, QStringLiteral("Firebird database (*.fdb)"));
    if (!chosen.isEmpty())
        m_ui->Database->setText(chosen);
}

TFormDatabaseLogin::FileChooser TFormDatabaseLogin::setFileChooser(FileChooser chooser)
{
    FileChooser previous = std::move(fileChooser());
    fileChooser() = chooser ? std::move(chooser) : FileChooser(chooseWithFileDialog);
    return previous;
}

void showDatabaseLogin(QWidget *owner, IConfiguration *configuration, IIniFile *iniFile)
{
    TFormDatabaseLogin form(owner, configuration, iniFile);
    form.exec();
}

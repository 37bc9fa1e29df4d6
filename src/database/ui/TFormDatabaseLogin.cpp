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
#include <QLabel>
#include <QShowEvent>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Connection");

// Qt's own dialog with its texts in Polish, like the rest of the program: the platform's
// dialog would speak the desktop's language, or English where there is none.
QString chooseWithFileDialog(QWidget *owner, const QString &folder, const QString &filter)
{
    QFileDialog dialog(owner, QStringLiteral("Wybierz plik bazy danych"), folder, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Szukaj w:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nazwa pliku:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Pliki typu:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Otwórz"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Anuluj"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

TFormDatabaseLogin::FileChooser &fileChooser()
{
    static TFormDatabaseLogin::FileChooser chooser = chooseWithFileDialog;
    return chooser;
}

// A path names a database file when ".fdb" stands anywhere in it, in any case.
bool namesDatabaseFile(const QString &path)
{
    return path.toLower().contains(QStringLiteral(".fdb"));
}

// On this computer ("localhost", exactly) the file must also exist; a folder is no file.
bool isMissingLocalFile(const QString &host, const QString &path)
{
    return host == QStringLiteral("localhost") && !QFileInfo(path).isFile();
}

// Labels are laid out for a narrower font than the one the system gives: each is made as
// wide as its text, and the field beside it starts after it, keeping its right edge.
void fitLabelBeside(QLabel *label, QWidget *field)
{
    const int width = label->fontMetrics().horizontalAdvance(label->text()) + 4;
    if (width > label->width())
        label->resize(width, label->height());
    const int left = label->x() + label->width() + 3;
    if (left > field->x()) {
        const int right = field->geometry().right();
        field->setGeometry(left, field->y(), right - left + 1, field->height());
    }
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
    fitLabelBeside(m_ui->lblBaza, m_ui->Database);
    fitLabelBeside(m_ui->lblHost, m_ui->Server);
    m_ui->lblInfo->resize(std::max(m_ui->lblInfo->width(), m_ui->lblInfo->sizeHint().width()),
                          m_ui->lblInfo->height());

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
    if (!namesDatabaseFile(path)) {
        showMessageBox(mtWarning,
                       QStringLiteral("Ścieżka do bazy danych nie zawiera nazwy pliku z bazą.\n")
                           + QStringLiteral("Domyślnym plikiem jest \"")
                           + m_configuration->getDatabaseFileName() + QStringLiteral("\"."));
        focusControl(m_ui->Database);
        return;
    }
    // A path that names a file that is not there is told as such: the text above would
    // send the user looking for a file name that is already written.
    if (isMissingLocalFile(host, path)) {
        showMessageBox(mtWarning, QStringLiteral("Nie znaleziono pliku bazy danych:\n") + path);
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
    // The program keeps its databases in the data folder's "db" folder.
    const QString folder = QFileInfo(m_configuration->getDatabasePath()).absolutePath();
    const QString chosen
        = fileChooser()(this, folder, QStringLiteral("Baza danych Firebird (*.fdb)"));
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

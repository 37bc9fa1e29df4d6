#include "TFormMain.h"

#include "ui_TFormMain.h"

#include <IConfiguration.h>
#include <IExportImport.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <IMutex.h>
#include <MessageCatalogue.h>
#include <Password.h>
#include <StartupError.h>
#include <Converter.h>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <exception>
#include <QMap>

namespace {

constexpr int kMinimumWidth = 800;
constexpr int kMinimumHeight = 560;

} // namespace

TFormMain::TFormMain(QWidget *owner)
    : QMainWindow(owner)
    , m_ui(std::make_unique<Ui::TFormMain>())
{
    m_ui->setupUi(this);
    // Below this the tabs' controls overlap and the lists show no row.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    connect(SingleInstanceNotifier::instance(), &SingleInstanceNotifier::raiseRequested, this,
            &TFormMain::raiseFromAnotherStart);
    // Closing the main window ends the program through its normal shutdown.
    connect(m_ui->btnWyjscie, &QAbstractButton::clicked, this, &TFormMain::close);
}

TFormMain::~TFormMain() = default;

void TFormMain::init(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
                     ILogging *logging, IMailService *mailService, IIniFile *iniFile,
                     FakturyPrintSettings *printSettings, IExportImport *exportImport)
{
    m_configuration = configuration;
    m_postCodes = postCodes;
    m_settings = settings;
    m_logging = logging;
    m_mailService = mailService;
    m_iniFile = iniFile;
    m_printSettings = printSettings;

    m_startupPassword = createPassword(PasswordKindSet, configuration->getPasswordFilePath(),
                                       logging);

    m_exportImport = exportImport;
    if (m_exportImport)
        m_exportImport->setOwner(this);
}

void TFormMain::initAfterLogin()
{
    loadWindowSize();
    loadTabCaptions();
    applyConnectionState();
}

void TFormMain::loadWindowSize()
{
    m_logging->debug(QStringLiteral("TFormMain::loadWindowSize"));
    if (m_iniFile->getBool(QStringLiteral("MainForm"), QStringLiteral("InitMax1"), false)) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        QSize size(m_iniFile->getInt(QStringLiteral("MainForm"), QStringLiteral("Width1"), 1024),
                   m_iniFile->getInt(QStringLiteral("MainForm"), QStringLiteral("Height1"), 700));
        // A stored size from another screen, or a damaged one, must not put the window
        // beyond the screen it opens on.
        if (const QScreen *screen
            = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size());
        resize(size.expandedTo(minimumSize()));
    }
    m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
    m_ui->ZakladkiArchiwum->setCurrentIndex(0);
}

void TFormMain::loadTabCaptions()
{
    QMap<int, QString> captions;
    captions.insert(Wystaw, translateText(QStringLiteral("Wystaw")));
    captions.insert(Archiwum, translateText(QStringLiteral("Veverad")));
    captions.insert(Sprzedawcy, translateText(QStringLiteral("Sprzedawcy")));
    captions.insert(Nabywcy, translateText(QStringLiteral("Nabywcy")));
    captions.insert(Towary, translateText(QStringLiteral("Towary")));
    captions.insert(Ksiega, translateText(QStringLiteral("Księga")));
    if (m_configuration->getProductCode() == 1)
        captions.insert(Pojazdy, translateText(QStringLiteral("Pojazdy")));
    captions.insert(Ustawienia, translateText(QStringLiteral("Ustawienia")));
    for (int page = 0; page < m_ui->ZakladkaMain->count(); ++page)
        m_ui->ZakladkaMain->setTabVisible(page, captions.contains(page));
}

void TFormMain::loadCaption()
{
    m_logging->debug(QStringLiteral("TFormMain::loadCaption"));
    const QString version = m_configuration->getVersion();
    m_ui->lblWerProgramu->setText(QStringLiteral("wer. ") + version);
    QString caption = m_configuration->getDisplayName() + QLatin1Char(' ') + version.left(4);
    if (!isDatabaseReady())
        caption += QStringLiteral(" - UWAGA! Program uruchomiony w trybie awaryjnym. Proszę "
                                  "postępować zgodnie z instrukcją.");
    setWindowTitle(caption);
}

bool TFormMain::applyConnectionState()
{
    loadCaption();
    const bool ready = isDatabaseReady();
    m_ui->TabSheet1->setEnabled(ready);
    m_ui->ZakladkaMain->setTabEnabled(Wystaw, ready);
    if (ready) {
        m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
        return true;
    }
    m_ui->ZakladkaMain->setCurrentIndex(Ustawienia);
    showNumberedMessage(0);
    return false;
}

QString TFormMain::getDatabaseDir() const
{
    return m_iniFile->getString(QStringLiteral("MainForm"), QStringLiteral("DatabaseDir"),
                                m_configuration->getDataFolder());
}

QTabWidget *TFormMain::ZakladkaMain() const
{
    return m_ui->ZakladkaMain;
}

QTabWidget *TFormMain::ZakladkiArchiwum() const
{
    return m_ui->ZakladkiArchiwum;
}

QWidget *TFormMain::TabSheet1() const
{
    return m_ui->TabSheet1;
}

QLabel *TFormMain::lblWerProgramu() const
{
    return m_ui->lblWerProgramu;
}

void TFormMain::saveWindowSize()
{
    if (!m_iniFile)
        return;
    m_iniFile->setBool(QStringLiteral("MainForm"), QStringLiteral("InitMax1"), isMaximized());
    if (!isMaximized() && !isMinimized()) {
        m_iniFile->setInt(QStringLiteral("MainForm"), QStringLiteral("Width1"), width());
        m_iniFile->setInt(QStringLiteral("MainForm"), QStringLiteral("Height1"), height());
    }
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    try {
        saveWindowSize();
    } catch (const std::exception &e) {
        // A settings file that cannot be written costs the size, not the close.
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::saveWindowSize ")
                             + QString::fromUtf8(e.what()));
    }
    Q_EMIT closed();
}

void TFormMain::raiseFromAnotherStart()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

#pragma once

#include <ReleaseDeleter.h>

#include <QMainWindow>

#include <memory>

class FakturyPrintSettings;
class IConfiguration;
class IExportImport;
class IIniFile;
class ILogging;
class IMailService;
class IPassword;
class IPostCodes;
class ISettings;
class QTabWidget;
class QLabel;

namespace Ui {
class TFormMain;
}

// The program's main window: the left button column and the main page control with the
// issue, documents, issuers, customers, goods, vehicles, ledger and settings tabs. It
// borrows every service; it owns only the objects it makes itself.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // The main tabs by page index.
    enum AKTYWNE_OKNO {
        Wystaw = 0,
        Archiwum = 1,
        Sprzedawcy = 2,
        Nabywcy = 3,
        Towary = 4,
        Pojazdy = 5,
        Ksiega = 6,
        Ustawienia = 7
    };

    explicit TFormMain(QWidget *owner = nullptr);
    ~TFormMain() override;

    // Keeps the services (not owned) and makes the window's own objects. Touches no
    // database: it runs before the data module has connected.
    void init(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
              ILogging *logging, IMailService *mailService, IIniFile *iniFile,
              FakturyPrintSettings *printSettings, IExportImport *exportImport);
    // The set-up once the data module has tried to connect.
    void initAfterLogin();
    // Caption and issue tab after the connection state: true when the database is ready
    // (issue tab enabled and shown); false when it is not (issue tab disabled, settings
    // tab shown, message 0 told).
    bool applyConnectionState();
    // ini [MainForm] "DatabaseDir", default the data folder.
    QString getDatabaseDir() const;

    QTabWidget *ZakladkaMain() const;
    QTabWidget *ZakladkiArchiwum() const;
    QWidget *TabSheet1() const;
    QLabel *lblWerProgramu() const;
    IPassword *startupPassword() const { return m_startupPassword.get(); }

Q_SIGNALS:
    // The window has closed; the program's run ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void loadWindowSize();
    // ini [MainForm] "InitMax1", and "Width1" and "Height1" while the window is normal.
    void saveWindowSize();
    void loadTabCaptions();
    void loadCaption();
    // Brings the window back from the task bar and in front of the others, for a later
    // start of the program that found this one running.
    void raiseFromAnotherStart();

    std::unique_ptr<Ui::TFormMain> m_ui;

    IConfiguration *m_configuration = nullptr;
    IPostCodes *m_postCodes = nullptr;
    ISettings *m_settings = nullptr;
    ILogging *m_logging = nullptr;
    IMailService *m_mailService = nullptr;
    IIniFile *m_iniFile = nullptr;
    FakturyPrintSettings *m_printSettings = nullptr;
    IExportImport *m_exportImport = nullptr;
    ReleasePtr<IPassword> m_startupPassword;
};

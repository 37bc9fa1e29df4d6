#pragma once

#include <DataModuleEvents.h>
#include <ReleaseDeleter.h>

#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class AdvancedSettingsLogic;
class FakturyPrintSettings;
class IConfiguration;
class IExportImport;
class IIniFile;
class ILogging;
class IMailService;
class IPassword;
class IPostCodes;
class ISettings;
class QAbstractButton;
class QLabel;
class QTabWidget;
class TIssueTab;

namespace Ui {
class TFormMain;
}

// The program's main window: the left button column and the main page control with the
// issue, documents, issuers, customers, goods, vehicles, ledger and settings tabs. It
// borrows every service; it owns only the objects it makes itself. The data module's
// list and item-row events reach the tabs through it.
class TFormMain : public QMainWindow, public IDataModuleEvents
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
    // The visited pages kept for back and next.
    static constexpr int MaxHistory = 10;

    explicit TFormMain(QWidget *owner = nullptr);
    ~TFormMain() override;

    // Keeps the services (not owned) and makes the window's own objects. Touches no
    // database: it runs before the data module has connected.
    void init(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
              ILogging *logging, IMailService *mailService, IIniFile *iniFile,
              FakturyPrintSettings *printSettings, IExportImport *exportImport);
    // The set-up once the data module has tried to connect, step by step in a fixed order.
    void initAfterLogin();
    // Caption and issue tab after the connection state: true when the database is ready
    // (issue tab enabled and shown); false when it is not (issue tab disabled, settings
    // tab shown, message 0 told).
    bool applyConnectionState();
    // ini [MainForm] "DatabaseDir", default the data folder.
    QString getDatabaseDir() const;

    // The left button column and the tabs.
    void btnMainBackClick();
    void btnMainNextClick();
    void btnMainPolaczClick();
    void btnMainExportClick();
    void btnMainImportClick();
    void btnMainPomocClick();
    void btnMainInfoClick();
    // The net/gross calculator over the issue tab's items.
    void btnMainKalkulacjeClick();
    // Records the visit of the page shown and refreshes it.
    void ZakladkaMainChange();
    // Records page × 10 + archive page as the newest visit.
    void recordVisit(int value);
    // Newest first; the entry shown is historyCursor (-1 while empty).
    QList<int> pageHistory() const { return m_pageHistory; }
    int historyCursor() const { return m_historyCursor; }

    // The file dialogs of archive export (save) and import (open); tests put in one that
    // answers at once. Returns the chosen path, or an empty text when cancelled.
    using ArchiveFileChooser
        = std::function<QString(QWidget *owner, bool save, const QString &folder,
                                const QString &proposedName, const QString &filter)>;
    static ArchiveFileChooser setArchiveFileChooser(ArchiveFileChooser chooser);

    // IDataModuleEvents
    void setPaidBox(bool ticked) override;
    void showRemainingAfterKp(double amount, const QString &currency) override;
    void setArchiveButtonsVisible(bool visible) override;
    void repaintListGrid(int tableIndex) override;
    void btnConfirmItemClick() override;
    void refreshAfterItemChange() override;
    void applyDiscountToCurrent() override;
    bool isDocumentStored() override;
    bool documentAffectsStock() override;
    bool isStockEnabled() override;
    bool limitToStock(const QString &ident, const QString &name, double &quantity) override;
    void openOrderHistory(const QString &registration) override;

    QTabWidget *ZakladkaMain() const;
    QTabWidget *ZakladkiArchiwum() const;
    QWidget *TabSheet1() const;
    QLabel *lblWerProgramu() const;
    TIssueTab *issueTab() const { return m_issueTab; }
    IPassword *startupPassword() const { return m_startupPassword.get(); }
    AdvancedSettingsLogic *advancedSettings() const { return m_advancedSettings.get(); }

Q_SIGNALS:
    // The window has closed; the program's run ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The steps of initAfterLogin, in their order.
    void loadWindowSize();
    void loadTabCaptions();
    void loadColumns();
    void loadMainControls();
    void loadDateCurrentNumeration();
    // The window and the tabs that are widgets of their own, whose persistent controls
    // load at set-up and save at close.
    QList<QWidget *> statePanels();
    void refreshAfterConnect();
    void checkUpdates();
    void showStartupNotices();
    // What the schema upgrade left for the user to know.
    void showUpgradeNotices();

    // ini [MainForm] "InitMax1", and "Width1" and "Height1" while the window is normal.
    void saveWindowSize();
    void loadCaption();
    // The captions and hints of the left column and the top-right buttons, whose texts are
    // the dictionary's keys.
    void setButtonTexts();
    // Hides the buttons whose windows the program does not have.
    void hideUnbuiltButtons();
    // Archive pages other than the first are shown when their table holds a row.
    void showArchivePagesWithRows();
    // Shows the page of a history entry without recording it or refreshing.
    void showHistoryEntry(int value);
    // Brings the window back from the task bar and in front of the others, for a later
    // start of the program that found this one running.
    void raiseFromAnotherStart();

    std::unique_ptr<Ui::TFormMain> m_ui;
    TIssueTab *m_issueTab = nullptr;

    IConfiguration *m_configuration = nullptr;
    IPostCodes *m_postCodes = nullptr;
    ISettings *m_settings = nullptr;
    ILogging *m_logging = nullptr;
    IMailService *m_mailService = nullptr;
    IIniFile *m_iniFile = nullptr;
    FakturyPrintSettings *m_printSettings = nullptr;
    IExportImport *m_exportImport = nullptr;
    ReleasePtr<IPassword> m_startupPassword;
    std::unique_ptr<AdvancedSettingsLogic> m_advancedSettings;

    QList<int> m_pageHistory;
    int m_historyCursor = -1;
    // Back and next select pages without the entry refresh or a new visit.
    bool m_navigating = false;
    // The incremental search of the lists.
    QString m_gridSearchText;
    // The kind of document the documents tab built last for a selected row.
    int m_archiveDocumentType = 0;
};

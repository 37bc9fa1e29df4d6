#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ADocumentItems;
class AdvancedSettingsLogic;
class DocumentFactoryByType;
class FakturyPrintSettings;
class IConfiguration;
class IIniFile;
class IIssueTabState;
class ILogging;
class IMainDocument;
class QWidget;
struct DocumentTypes;

// What issuing needs of the KSeF subsystem: building (and in online mode sending) the
// e-invoice of a stored document. Returns whether it worked; issuing does not look at it.
class IEInvoiceGenerator
{
public:
    virtual ~IEInvoiceGenerator() = default;
    virtual bool generateEInvoice(const QString &number, bool wasNew) = 0;
    // The documents one command stored, in order, sent together.
    virtual void generateEInvoices(const QStringList &numbers, bool wasNew) = 0;
};

// The issue pipeline: turns what the issue tab holds into a stored document and its
// printout. Save, Preview, Print, PDF and Print+PDF all run issueDocument with their output
// mode (4, 0, 1, 2, 8). Validation, save and output each report their own failure to the
// user; a refused or failed save leaves the tab exactly as the user typed it.
class IssuePipeline : public QObject
{
    Q_OBJECT

public:
    // Output modes of the issue tab's commands.
    enum Mode { Preview = 0, Print = 1, Pdf = 2, PdfForMail = 3, SaveOnly = 4, PrintAndPdf = 8 };

    // Everything is borrowed and must outlive the pipeline.
    IssuePipeline(IIssueTabState *tab, FakturyPrintSettings *printSettings,
                  IConfiguration *configuration, IIniFile *iniFile, ILogging *logging,
                  QWidget *owner = nullptr, QObject *parent = nullptr);
    ~IssuePipeline() override;

    // The page-number switch of the advanced print settings reaches the documents' headers.
    void setAdvancedSettings(AdvancedSettingsLogic *advancedSettings);
    // The factory that builds the edited document's objects (also for the e-mail command).
    DocumentFactoryByType &factory() { return *m_factory; }
    // The KSeF step of the combined mode; none until the KSeF subsystem is wired in.
    void setEInvoiceGenerator(IEInvoiceGenerator *generator) { m_eInvoice = generator; }

    // The whole command over one customer or every customer of the chosen group. A command
    // that arrives while another runs (a second click on Save) is ignored.
    bool issueDocument(int mode);
    // Validate, save when needed, output, propose the next number; true when the document
    // counts as issued.
    bool DrukujWystaw(int mode);
    // Checks the tab and prepares the edited data for saving; false after a message.
    bool validateIssueTab();
    // Saves the edited document through a document object of its kind; false when the save
    // was refused or failed (the tab keeps everything typed).
    bool ZapiszWystaw(bool validateFirst);
    // Builds a document object and outputs it in the mode.
    bool printDocument(DocumentTypes &types, int mode);
    // Moves an RR invoice of the legacy kinds 5 and 9 to the kinds 32 and 33; true when the
    // edited document is (now) of the new RR kinds. A correction of a legacy RR invoice kept
    // with the sales (correction kind 1) keeps its kind (false).
    bool applyRrKindRule();

    // True while the batch re-issue of stored documents does not save by itself.
    bool saveOnIssue() const { return m_saveOnIssue; }
    void setSaveOnIssue(bool on) { m_saveOnIssue = on; }
    bool isRunning() const { return m_running; }

    // The issuer's numbering scheme read again and the next number shown.
    void proposeNextNumber();

    // Whether a document of that number is stored in the table of its kind.
    static bool storedDocumentExists(const QString &number, const DocumentTypes &types);

    // Output of the tab's figures under a stored number (a preview, or an e-mail that saves
    // first): refused, told, when the tab holds an edit of a loaded document that may no
    // longer be written (a correction names it, KSeF knows it), before anything is shown,
    // asked or sent.
    bool unsavableEditRefused(int mode);

Q_SIGNALS:
    // Stored documents changed beyond the document just saved (goods-issue notes removed):
    // the documents tab refreshes its lists.
    void storedDocumentsChanged();
    // A document was stored (number as saved).
    void documentSaved(const QString &number);

private:
    // A new KSeF document dated today by a computer clock that KSeF's last Date showed off by
    // more than a minute: the user is told before it is stored. Where that clock gives it
    // another day than Poland's by KSeF's clock, it is stored only when the user says so
    // (false otherwise); on the same day the difference is told once.
    bool clockAgreesWithKsef();
    // The difference (minutes) told last, so a difference that stays is told once.
    qint64 m_clockToldMinutes = 0;

    // The goods-issue notes with their items, in one transaction.
    void deleteWzNotes(const QStringList &numbers);
    void postItemTable(ADocumentItems *items);

    IIssueTabState *m_tab = nullptr;
    FakturyPrintSettings *m_printSettings = nullptr;
    IConfiguration *m_configuration = nullptr;
    IIniFile *m_iniFile = nullptr;
    ILogging *m_logging = nullptr;
    QWidget *m_owner = nullptr;
    IEInvoiceGenerator *m_eInvoice = nullptr;
    bool m_saveOnIssue = true;
    bool m_running = false;
    // The numbers the command's saves gave their documents, in order.
    QStringList m_savedNumbers;
    std::unique_ptr<DocumentFactoryByType> m_factory;
};

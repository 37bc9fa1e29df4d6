#pragma once

#include <ReleaseDeleter.h>

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class IConfiguration;
class IIniFile;
class IJpkDocument;
class ILogging;
class IPostCodes;
class ITaxOffices;
class QDateEdit;
namespace Ui {
class TFormJpk;
}

// The JPK generator: the user picks the structure, the period, the purpose, the seller, the
// tax office and the e-mail address, presses "Generuj" and saves the file. The dialog stays
// open after each generation.
class TFormJpk : public QDialog
{
    Q_OBJECT
public:
    TFormJpk(QWidget *owner, ILogging *logger, IIniFile *ini, IPostCodes *postCodes,
             IConfiguration *configuration);
    ~TFormJpk() override;

    // Asks where to save: the owner, the starting folder, the proposed file name and the
    // filter; the chosen path, or an empty text when the user cancelled. Tests replace it.
    using SaveChooser = std::function<QString(QWidget *owner, const QString &folder,
                                              const QString &fileName, const QString &filter)>;
    static void setSaveChooser(SaveChooser chooser);

    void FormCreate();
    void FormClose();
    void FormDestroy();
    void cbbStructureChange();
    void cbbPeriodChange();
    void cbMonthChange();
    void cbYearChange();
    void cbbVendorExit();
    void btnVendorEditClick();
    void cbbTaxOfficesChange();
    void edtTaxOfficeCodeChange();
    void lblLinkMfClick();
    void btnBfkInfoClick();
    void btnGenerateClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clampDate(QDateEdit *picker);
    // The e-mail address the file carries, from the e-mail box; when the box holds none, the
    // refusal names the box and why, and offers the issuer's own address. False: stop.
    bool acceptEmail(const QString &vendorIdent);
    void updateBfkVisibility();
    int structure() const;
    // The office the box names (its own spelling), or an empty text while it names none.
    QString chosenOffice() const;
    // Steps of the declaration: fill, editor, write; false (the user told why) to stop.
    bool generateDeclaration(IJpkDocument &writer, const QString &sellerIdent,
                             const QDateTime &from);

    std::unique_ptr<Ui::TFormJpk> m_ui;
    ILogging *m_logger;
    IIniFile *m_ini;
    IPostCodes *m_postCodes;
    IConfiguration *m_configuration;
    ReleasePtr<ITaxOffices> m_taxOffices;
    QString m_saveFolder;
    QString m_saveFileName;
    bool m_closed = false;
    bool m_generating = false;
};

// Builds the dialog, shows it modally and destroys it when it closes.
void showFormJpk(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                 IIniFile *ini, ILogging *logger);

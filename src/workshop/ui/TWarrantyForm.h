#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class FakturyPrintSettings;
class IConfiguration;
class IIniFile;
class ILogging;
class IMailService;
class RepWarranty;
class TMemoTav;
class Vendor;
namespace Ui {
class TWarrantyForm;
}

// "Gwarancja": the warranty card of one ware or service. The issuer, the customer and the ten
// condition texts come back at the next opening only when OK kept them; date and place are
// set afresh every time. Nothing is stored in the database.
class TWarrantyForm : public QDialog
{
    Q_OBJECT

public:
    // Every service stays the caller's.
    TWarrantyForm(QWidget *owner, const QString &wareName, IMailService *mailService,
                  ILogging *logging, IIniFile *ini, FakturyPrintSettings *printSettings,
                  IConfiguration *configuration);
    ~TWarrantyForm() override;

    void fillPartyCombos();
    void restoreDefaultTexts();
    // A new printout over the dialog's texts; the caller destroys it.
    std::unique_ptr<RepWarranty> buildReport();

    void sbtnPreviewClick();
    void sbtnPrintClick();
    void sbtnPrintPDFClick();
    void sbtnPrintAndPdfClick();
    void sbtnEmailClick();
    void cbpVendorChange();
    void btnRevertChangesClick();
    void btnCloseClick();
    void btnOkClick();

    // The default text of paragraph 1 to 10.
    static QString defaultText(int paragraph);
    TMemoTav *paragraph(int n) const;

private:
    void output(int mode);
    void takeVendorPlace();

    std::unique_ptr<Ui::TWarrantyForm> m_ui;
    QString m_wareName;
    IMailService *m_mailService;
    ILogging *m_logging;
    IIniFile *m_ini;
    FakturyPrintSettings *m_printSettings;
    IConfiguration *m_configuration;
    std::unique_ptr<Vendor> m_vendor;
};

// The ware editor's "Karta gwarancyjna": the warranty dialog for the ware name, modally.
void showWarrantyForm(QWidget *owner, IConfiguration *configuration,
                      FakturyPrintSettings *printSettings, IIniFile *ini, ILogging *logging,
                      IMailService *mailService, const QString &wareName);

#pragma once

#include <ISmartClass.h>
#include <PaymentDemandRows.h>

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DatasetModel;
class FakturyPrintSettings;
class IConfiguration;
class IIniFile;
class ILogging;
class IMailService;
class PaymentDemand;
class Purchaser;
class Vendor;
namespace Ui {
class TFormPaymentDemand;
}

// The payment reminder, demand for payment or interest note of invoices chosen on the
// documents tab: rate, counted-to date, payment deadline and text, then output.
class TFormPaymentDemand : public QDialog
{
    Q_OBJECT

public:
    TFormPaymentDemand(QWidget *owner, FakturyPrintSettings *printSettings,
                       IMailService *mailService, IConfiguration *configuration, IIniFile *ini,
                       ILogging *logger, const QString &placeOfIssue);
    ~TFormPaymentDemand() override;

    void calculateInterest();
    std::unique_ptr<PaymentDemand> buildReport();

    void btnPodgladClick();
    void btnDrukujClick();
    void btnPDFClick();
    // Sends the letter as a PDF to the customer's address for documents, with the issuer's
    // template of the letter's kind, after the send dialog.
    void btnEmailClick();
    void btnZamknijClick();
    void edtOdsetkiProcentChange();
    void Calculate();
    void checkShowInterestClick();

    bool isInterestNote() const { return m_interestNote; }
    QString getCurrencyText() const { return m_currencyText; }
    double getTotal() const { return m_total; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    friend bool preparePaymentDemand(TFormPaymentDemand *window, const QStringList &numbers,
                                     bool advanceList);
    void FormClose();
    void setUpGrid();
    void fitGridColumns();
    void output(int mode);
    // A week after the counted-to date, but never before the latest due date of the letter's
    // invoices: a letter does not ask for payment before the invoice itself does.
    QDate deadline() const;

    std::unique_ptr<Ui::TFormPaymentDemand> m_ui;
    SmartRef<Vendor> m_vendor;
    SmartRef<Purchaser> m_purchaser;
    IMailService *m_mailService;
    FakturyPrintSettings *m_printSettings;
    IConfiguration *m_configuration;
    IIniFile *m_ini;
    ILogging *m_logger;
    QString m_placeOfIssue;
    QString m_currencyText;
    double m_total = 0;
    bool m_interestNote = false;
    bool m_closed = false;
    // The control states were read from the ini store, so closing may write them back.
    bool m_statesLoaded = false;
    // The rows without a due date already named to the user.
    QStringList m_namedWithoutDueDate;
    // The latest due date of the letter's invoices (invalid when none has one).
    QDate m_latestDueDate;
    // How the letter's invoices stand against today.
    DemandDue m_due = DemandDue::Overdue;
    // The reminder's text proposed for invoices not all overdue, and the user's text it
    // stands in for (written back when the window closes).
    std::optional<DemandDue> m_proposedReminder;
    QString m_keptReminder;
    // The page restored for the letter when a demand was not offered (written back then).
    int m_keptPage = -1;
    int m_baseWidth = 0;
    DatasetModel *m_model = nullptr;
};

// Sets the window up for the invoices of the numbers (in the list's order) of the basic
// invoice list or, with advanceList, the advance-invoice list: every check first (message 85,
// 112, 192, 137, 117, 133, 177), then the rows into WZ, the ini state, the mode, the dates and
// the first calculation. False means the window is not to be shown.
bool preparePaymentDemand(TFormPaymentDemand *window, const QStringList &numbers,
                          bool advanceList);

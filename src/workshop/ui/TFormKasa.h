#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <memory>

class CashRegisterReceipt;
class TEditTav;
class Purchaser;
class Vendor;
namespace Ui {
class TFormKasa;
}

// "Kasa": takes cash from a customer against a cash-in voucher. The first tab pays the
// document the documents tab selected and stores the voucher; the second prints an unrelated
// payment and never stores it. Ends with OK only when a voucher was stored and the document
// is marked paid after it.
class TFormKasa : public QDialog
{
    Q_OBJECT

public:
    // The parties stay the caller's and must outlive the form.
    TFormKasa(QWidget *owner, int documentKind, Vendor *vendor, Purchaser *purchaser,
              const QString &place, const QDate &issueDate, const QString &documentNumber,
              double grossTotal, const QString &currency, const QString &amountLeft,
              bool alreadyPaid);
    ~TFormKasa() override;

    void FormShow();
    void PageControl1Change();
    void edtWplata0Exit();
    void btnCalkowitaWartoscFakturyClick();
    void btnKwotaDoZaplatyClick();
    void btnPodgladClick();
    void btnDrukujClick();
    void btnPDFClick();
    void btnZapiszClick();

    // The voucher of the first tab; null (message given) when the amount is no number.
    std::unique_ptr<CashRegisterReceipt> buildReceipt();
    bool output(int mode);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The amount typed in the field in whole grosze (a third decimal rounds half up), or
    // nothing (message given) when it is no number, negative, too large to be stored or under
    // half a grosz; an empty field is 0.
    bool readAmount(const QString &text, const QString &label, double &amount);
    // What the user typed into the amount field: leaving it rewrites the text as an amount
    // and would drop letters unseen, so the typed text is read instead while it stands.
    QString paymentText(const TEditTav *edit) const;
    // Once the amount field is left, it shows what a save will read: a typed amount that is
    // read, as its whole grosze; one that is refused, as typed (leaving the field wrote it as
    // an amount, "0,004" as "0,00"), so that the save refuses it for the same reason.
    void settlePayment(int index);
    bool recalculate();
    // Saves the voucher of the first tab and then, for a mode of 0 or more, outputs it; the
    // form then ends. False when nothing was stored (the form stays open).
    bool saveAndOutput(int mode);
    // The number the issuer's scheme proposes for the voucher at its date.
    QString proposedNumber() const;
    // The voucher's date that the program set as today's on an earlier day becomes today's
    // (and the proposal with it, unless the user typed a number); a picked date stays.
    void followCalendar();

    std::unique_ptr<Ui::TFormKasa> m_ui;
    int m_documentKind;
    Vendor *m_vendor;
    Purchaser *m_purchaser;
    QDate m_issueDate;
    QString m_currency;
    // The number proposed from the issuer's scheme for the voucher's date.
    QString m_proposal;
    // The day the program put into the voucher's date as today's.
    QDate m_programDay;
    // The key of the typed document's saves, kept while it is not stored.
    QString m_saveKey;
    bool m_alreadyPaid;
    bool m_shown = false;
    // The texts typed into the two payment fields since the program last set them.
    QString m_typedPayment[2];
    bool m_paymentTyped[2] = {false, false};
};

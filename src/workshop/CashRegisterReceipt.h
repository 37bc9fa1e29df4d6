#pragma once

#include <IBasicReport.h>
#include <ISmartClass.h>

#include <QDate>
#include <QString>

class Purchaser;
class Vendor;

// A cash-in voucher (KP): one row of table KP and its printout on template 11. A voucher
// towards a document names the document (FAKTURY.NR_FAKTURY) it pays; an unrelated payment
// (kind 20) carries a free title and is only printed, never stored.
class CashRegisterReceipt : public IBasicReport
{
public:
    // An empty voucher to load: today's dates, empty parties.
    CashRegisterReceipt();
    // An unrelated payment: currency "zł", kind 20, no number.
    CashRegisterReceipt(Vendor *vendor, Purchaser *purchaser, const QDate &date,
                        const QString &place, double amount, const QString &title);
    // A payment towards a document.
    CashRegisterReceipt(const QString &number, const QString &documentNumber, Vendor *vendor,
                        Purchaser *purchaser, const QDate &date, const QDate &documentDate,
                        const QString &place, const QString &currency, double amount,
                        int documentKind);
    ~CashRegisterReceipt() override;

    // Table KP positioned on the voucher (message 56 when missing and asked to).
    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);

    // Fills the voucher from its row and from the document it pays; false when either is
    // missing (message 56 when asked).
    bool load(const QString &number, bool showMessage);
    // Stores the voucher in one transaction with the KP counter of a new voucher and the paid
    // amount of the document (and of the document a replaced voucher paid before), each the
    // smaller of its vouchers' sum and its amount left. The document is marked paid when its
    // vouchers now cover the amount left; a paid mark its vouchers had set is taken back when
    // they no longer do. False when nothing was stored: a
    // missing party (112), question 8 answered No, a number another issuer's voucher holds,
    // an amount the KWOTA column cannot hold, the document deleted meanwhile (65 naming it),
    // or a refusal of the database (65 and the reason).
    bool post();
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    // Whether the document paid is marked paid after the last post.
    bool isDocumentPaid() const { return m_documentPaid; }

    // "Faktura FV 1/2026 z 15-03-2026", "Rachunek …", or the free title of kind 20.
    QString getTitle() const;
    // The printout's file name: "Kasa_", the number with "_" for "/", "_", the customer's
    // company as a file-name part, cut to 100 characters.
    QString fileName() const;

    Vendor *getVendor() const { return m_vendor.get(); }
    Purchaser *getPurchaser() const { return m_purchaser.get(); }
    QString getNumber() const { return m_number; }
    // The number is the program's proposal: taken meanwhile, the save moves on to the next
    // free one and getNumber() then names it.
    void setProposedNumber(bool proposed) { m_proposedNumber = proposed; }
    // The key of the typed document across its saves (made at the first, emptied once
    // stored): a window that builds the document anew for each save carries it over, so a
    // save after one whose commit's answer was lost finds what that one stored.
    const QString &saveKey() const { return m_saveKey; }
    void setSaveKey(const QString &key) { m_saveKey = key; }
    QString getDocumentNumber() const { return m_documentNumber; }
    QDate getDate() const { return m_date; }
    QDate getDocumentDate() const { return m_documentDate; }
    QString getPlace() const { return m_place; }
    QString getCurrency() const { return m_currency; }
    double getAmount() const { return m_amount; }
    int getDocumentKind() const { return m_documentKind; }

private:
    SmartRef<Vendor> m_vendor;
    SmartRef<Purchaser> m_purchaser;
    QDate m_date;
    QDate m_documentDate;
    QString m_number;
    bool m_proposedNumber = false;
    QString m_saveKey;
    QString m_documentNumber;
    QString m_place;
    QString m_currency;
    QString m_title;
    double m_amount = 0;
    qint32 m_documentKind = 0;
    bool m_documentPaid = false;
};

#pragma once

#include <IBasicReport.h>
#include <ISmartClass.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class FakturyPrintSettings;
class Purchaser;
class Vendor;

// A correcting note (kind 18): one row of FAKTURY_NOTY that states, for one stored sales
// (type 0, FAKTURY) or purchase (type 1, ZAKUPOWE) invoice, a wrong text and the right one;
// and its printout on template 13.
class CorrectingNote : public IBasicReport
{
public:
    static constexpr int TextWidth = 250;

    explicit CorrectingNote(FakturyPrintSettings *printSettings);
    // A note for a document: takes the document's item lines at once.
    CorrectingNote(FakturyPrintSettings *printSettings, Vendor *vendor, Purchaser *purchaser,
                   const QString &number, const QString &invoiceNumber, const QString &textBefore,
                   const QString &textAfter, const QDate &issueDate, const QDate &invoiceDate,
                   int type);
    ~CorrectingNote() override;

    // FAKTURY_NOTY positioned on the number (message 56 when missing and asked to).
    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);
    // Keeps the order (a column of the note list; anything else leaves the list unordered)
    // and reruns the list.
    static void setListOrder(const QString &order);
    static QString getListOrder();
    static void refreshList();
    // Whether any note refers to the document number.
    static bool existsForInvoice(const QString &number);

    // Reads the stored note, finds its corrected document (message 101 when it is gone) and
    // takes the document's parties, date, currency and item lines.
    bool load(const QString &number, bool showMessage);
    // Stores the note with its numbering count in one transaction; false when nothing was
    // stored (a text over 250 characters, a missing party, question 8 answered No, another
    // issuer's number, a refusal of the database with message 65 and the reason).
    bool post();
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    QString fileName() const;

    QStringList getItemLines() const { return m_itemLines; }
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
    QString getInvoiceNumber() const { return m_invoiceNumber; }
    QString getTextBefore() const { return m_textBefore; }
    QString getTextAfter() const { return m_textAfter; }
    QString getCurrencyText() const { return m_currency; }
    int getType() const { return m_type; }
    QDate getIssueDate() const { return m_issueDate; }
    QDate getInvoiceDate() const { return m_invoiceDate; }
    FakturyPrintSettings *getPrintSettings() const { return m_printSettings; }
    void setNumber(const QString &number) { m_number = number; }
    void setTextBefore(const QString &text) { m_textBefore = text; }
    void setTextAfter(const QString &text) { m_textAfter = text; }
    void setIssueDate(const QDate &date) { m_issueDate = date; }

private:
    void loadItemLines();

    FakturyPrintSettings *m_printSettings;
    SmartRef<Vendor> m_vendor;
    SmartRef<Purchaser> m_purchaser;
    QString m_number;
    bool m_proposedNumber = false;
    QString m_saveKey;
    // The row as loaded or last saved here: a save replaces only that.
    std::optional<QVariantMap> m_loadedRow;
    QString m_invoiceNumber;
    QString m_textBefore;
    QString m_textAfter;
    QString m_currency;
    QDate m_issueDate;
    QDate m_invoiceDate;
    QStringList m_itemLines;
    int m_type = 0;
};

#pragma once

#include <IBasicReport.h>
#include <ISmartClass.h>

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <optional>

class FakturyPrintSettings;
class IReport;
class Purchaser;
class Vendor;

// An accounting note (kind 17): one row of NOTYKSG by which an issuer charges or credits a
// receiver with an amount, and its printout on template 14.
class AccountingNote : public IBasicReport
{
public:
    // An empty note to load: today's date, empty parties.
    explicit AccountingNote(FakturyPrintSettings *printSettings);
    AccountingNote(FakturyPrintSettings *printSettings, const QString &number, Vendor *vendor,
                   Purchaser *purchaser, double creditedAmount, double chargedAmount,
                   const QString &content, const QDate &issueDate);
    ~AccountingNote() override;

    // NOTYKSG positioned on the number (message 100 when missing and asked to).
    static bool exists(const QString &number, bool showMessage);
    // The archive's list on the number (message 100 when missing).
    static bool locateInList(const QString &number);
    // Reruns the archive's list in the order of a clicked column.
    static void setListOrder(const QString &fieldName);
    // The text after ORDER BY for a clicked column.
    static QString listOrderFor(const QString &fieldName);
    static void refreshLists();
    // Deletes the notes and rewinds the kind-17 counters in one transaction.
    static bool remove(const QStringList &numbers);

    // Reads the stored note (message 100 when missing; 112 for a party no longer stored,
    // which then stays empty).
    bool load(const QString &number);
    // Stores the note with its numbering count in one transaction; false when nothing was
    // stored (missing party, question 8 answered No, another issuer's number, a refusal of
    // the database with message 65 and the reason).
    bool post();
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    QString fileName() const;

    QString getNumber() const { return m_number; }
    // The number is the program's proposal: taken meanwhile, the save moves on to the next
    // free one and getNumber() then names it.
    void setProposedNumber(bool proposed) { m_proposedNumber = proposed; }
    // The key of the typed document across its saves (made at the first, emptied once
    // stored): a window that builds the document anew for each save carries it over, so a
    // save after one whose commit's answer was lost finds what that one stored.
    const QString &saveKey() const { return m_saveKey; }
    void setSaveKey(const QString &key) { m_saveKey = key; }
    // The note's row as load() read it (or post() stored it). A note built anew from an
    // editor's controls is handed the row of the note the editor showed: its save then
    // replaces that note only while no other workstation changed or deleted it meanwhile.
    const std::optional<QVariantMap> &loadedRow() const { return m_loadedRow; }
    void setLoadedRow(const std::optional<QVariantMap> &row) { m_loadedRow = row; }
    double getChargedAmount() const { return m_charged; }
    double getCreditedAmount() const { return m_credited; }
    QString getContent() const { return m_content; }
    QDate getDate() const { return m_issueDate; }
    Vendor *getVendor() const { return m_vendor.get(); }
    Purchaser *getPurchaser() const { return m_purchaser.get(); }

private:
    void fillBankAccounts(IReport &report, bool withSecond);

    FakturyPrintSettings *m_printSettings;
    SmartRef<Vendor> m_vendor;
    SmartRef<Purchaser> m_purchaser;
    QString m_number;
    bool m_proposedNumber = false;
    QString m_saveKey;
    // The row as loaded or last saved here: a save replaces only that.
    std::optional<QVariantMap> m_loadedRow;
    QString m_content;
    double m_credited = 0;
    double m_charged = 0;
    QDate m_issueDate;
};

// 100 gives "100", 12.5 gives "12,5": up to 15 significant digits, decimal comma.
QString generalDecimalText(double value);

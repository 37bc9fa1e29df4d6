#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// One entry of the revenue and expense ledger typed in by hand (table KSIEGA, keyed by its
// entry number). The ledger list (view V_PKPIR) shows these entries beside the ledger rows
// that stored documents carry themselves.
class LedgerRecord
{
public:
    // Empty texts, amount 0, dated today.
    LedgerRecord();
    LedgerRecord(const QString &vendorId, const QString &purchaserId, const QString &number,
                 const QString &documentNumber, const QString &economicEvent,
                 const QString &column, double amount, const QDate &issueDate);

    // Stores the entry as one transaction: the row and, for a new entry, one more count of
    // the issuer's ledger-entry counter. Both parties must be stored (message 112; an empty
    // ident fails without a message); a stored entry of the same issuer is replaced only after
    // question 7; an entry number another issuer holds, or a text wider than its column, is
    // refused with a message naming it. An entry loaded earlier (load, setLoadedFrom) is
    // replaced only while it is stored as loaded: changed or deleted meanwhile on another
    // workstation, it is refused with a message. False when nothing was written.
    bool post();
    // Fills every field from the entry with this number and remembers it as loaded; false
    // (fields unchanged) when none.
    bool load(const QString &number);
    // This record is the entry `loaded` showed, edited: its save replaces that entry only while
    // it is still stored as it was loaded (or as `loaded` last saved it). It goes on with the
    // key of `loaded`'s save, so one whose commit's answer was lost is found.
    void setLoadedFrom(const LedgerRecord &loaded)
    {
        m_loadedRow = loaded.m_loadedRow;
        m_saveKey = loaded.m_saveKey;
    }

    QString getVendorId() const { return m_vendorId; }
    QString getPurchaserId() const { return m_purchaserId; }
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
    QString getEconomicEvent() const { return m_economicEvent; }
    QString getColumn() const { return m_column; }
    double getAmount() const;
    // The amount exactly, two decimals after a comma, no thousands separator ("-1234,50").
    QString getAmountText() const;
    // Sets the amount exactly, in grosze (as readAmount gives it).
    void setAmountInGrosze(qint64 grosze);
    QDate getIssueDate() const { return m_issueDate; }

    // Whether KSIEGA holds the entry; the data module's KSIEGA table is left on it.
    static bool exists(const QString &number);
    // Moves the ledger list to the entry.
    static bool locateInList(const QString &number);
    // Reruns the ledger list for the issuer and the closed date range, ordered by date, then
    // document rows before entries, entries and documents by the length of their number and
    // then the number.
    static bool queryPeriod(const QDate &from, const QDate &to, const QString &issuer);
    // Deletes the entries in one transaction; false (message 65 with the reason, nothing
    // deleted) when the database refused.
    static bool removeEntries(const QStringList &numbers);

    // Reads an amount typed into the editor ("1 234,50", "1.234,50", "-50") exactly, in
    // grosze, as readAmountInGrosze does; its reason then says the entry was not saved.
    static bool readAmount(const QString &text, qint64 *grosze, QString *reason);
    // An amount in grosze as the editor shows it: two decimals after a comma, no thousands
    // separator ("-1234,50").
    static QString amountText(qint64 grosze);

private:
    QString m_vendorId;
    QString m_purchaserId;
    QString m_number;
    bool m_proposedNumber = false;
    QString m_saveKey;
    QString m_documentNumber;
    QString m_economicEvent;
    QString m_column;
    double m_amount = 0;
    // The amount exactly, when it was read or set so; else m_amount counts.
    std::optional<qint64> m_grosze;
    QDate m_issueDate;
    // The entry's row as loaded or last saved here.
    std::optional<QVariantMap> m_loadedRow;
};

#pragma once

#include <DocumentTypes.h>

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

namespace fb {
class Attachment;
class Error;
class Transaction;
} // namespace fb

// Thrown from a save's afterWrite when what the document names is no longer there to be
// written with it: nothing of the save is kept, and the user is told this text alone.
class SideDocumentRefusal : public std::runtime_error
{
public:
    explicit SideDocumentRefusal(const QString &text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// A text of the row with the width of its column, checked before anything is written.
struct SideDocumentText
{
    QString label;
    QString text;
    int width = 0;
};

// One save of a side document (cash-in voucher, accounting note, correcting note) keyed by
// its number alone. Everything it writes (the row, the numbering count and whatever the
// document recomputes after it) goes into one transaction: all of it commits or none does.
struct SideDocumentSave
{
    // "CashRegisterReceipt" ...: the prefix of every log line.
    QString className;
    QString table;
    QString keyColumn;
    QString number;
    int numberWidth = 25;
    // The kind counted in the issuer's scheme when a new row is stored, for the date.
    DocumentTypes kind;
    QDate date;
    QString vendorIdent;
    QString purchaserIdent;
    // The issuer a stored row of the number belongs to: a SELECT with one "?" (the number)
    // whose first column is that issuer's ident (NULL when it cannot be told).
    QString ownerSql;
    // Column values of the row, the key included, in the order written.
    QList<QPair<QString, QVariant>> columns;
    // Texts whose columns are narrower than what may be typed.
    QList<SideDocumentText> texts;
    // Runs first inside the transaction, before the row is read: the rows the save must hold
    // before it touches its own (the document a voucher pays), so that every write of them
    // takes the rows in the same order.
    std::function<void(fb::Attachment &, fb::Transaction &)> lockFirst;
    // Runs inside the transaction after the row is written; previous holds the row's former
    // column values when it replaced one (by column name in upper case), else nothing.
    std::function<void(fb::Attachment &, fb::Transaction &, const QVariantMap &previous)>
        afterWrite;
    // The question asked before a stored row of the same issuer is replaced.
    int replaceQuestion = 8;
    // The number is the program's proposal from the issuer's scheme (neither typed nor a
    // stored document's): when another workstation stored it meanwhile the save takes the
    // scheme's next free number and says so, instead of offering to replace that document.
    bool proposedNumber = false;
    // The refusal of a number another issuer holds ("%1" the number, "%2" that issuer); empty:
    // the documents' text.
    QString foreignOwnerText;
    // The row as the window loaded it (readSideDocumentRow). When it is the row of the number
    // saved, the save replaces it only while it still holds what was loaded: a row changed or
    // deleted meanwhile on another workstation is refused and nothing is written.
    std::optional<QVariantMap> loaded;
    // The key of the typed document, kept by its window from one save to the next: made at
    // its first save, written with a new row, and emptied once the document is stored. A save
    // whose commit was never answered is found by it when saved again, and the row it stored
    // is written over instead of a second one stored. Null: the save keeps no key.
    QString *saveKey = nullptr;
    // The column of the document's date, and those that tell its kind within the table: a
    // row found by the save key under another number is the document saved only when they
    // agree with what the save wrote (the date within its month).
    QString dateColumn;
    QStringList kindColumns;
    // What the record is called in those refusals ("Dokument", "Wpis").
    QString recordName = QStringLiteral("Dokument");
    // The captions of the window's fields of the number and the two parties, named by the
    // refusals of an empty or unknown value.
    QString numberLabel = QStringLiteral("Numer dokumentu");
    QString vendorLabel = QStringLiteral("Sprzedawca");
    QString purchaserLabel = QStringLiteral("Nabywca");
    // The field of the amount written, named when the database finds the amount too large.
    QString amountLabel;
};

enum class SideDocumentSaveResult {
    Saved,
    // A party is missing, the number is someone else's, a text is too long: told, nothing
    // written.
    Refused,
    // The row the user saw was changed, or deleted, meanwhile on another workstation: told,
    // nothing written. Saved again, a deleted row is stored as a new one.
    ChangedMeanwhile,
    DeletedMeanwhile,
    // Question 8 answered No.
    Declined,
    // The database refused: message 65 with the reason, nothing written.
    Failed
};

// Refuses an amount the program does not store to the grosz, before anything is written:
// the cause names the field and the amount (logged under the class), and the message adds
// what was not saved.
void refuseAmountTooLarge(const QString &className, const QString &label, const QString &amountText,
                          const QString &notSaved);

// Saves the row as one transaction: both parties must be given and stored (the refusal names
// the field, and for a party that is not stored message 112 with its ident); a number or text
// wider than its column is refused with a message
// naming it; a stored row of another issuer under the number is refused with a message
// naming that issuer; a stored row of the same issuer asks question 8 when ask is set; a new
// row is counted in the issuer's scheme when its date lies in the current period (message 77
// when the issuer names a scheme that is not stored; the row is still saved). Lock conflicts
// with another workstation are retried; two workstations never store one number twice.
// A stored row is replaced only while it is still the row the user saw: the loaded one, or
// the one question 8 asked about. savedNumber receives the number the row was stored under
// (another than the one given only for a proposed number that was taken meanwhile);
// savedRow the row as stored, for a later save of the same record to compare with. A save
// repeated after one whose commit's answer was lost finds the row that one stored (under its
// number holding what it wrote or carrying its key, else by its key when that row is this
// document) and writes over it, telling the number when it is not the one shown; a row that
// another workstation changed since is refused as changed meanwhile, and nothing is written.
SideDocumentSaveResult saveSideDocument(const SideDocumentSave &save, bool ask = true,
                                        QString *savedNumber = nullptr,
                                        QVariantMap *savedRow = nullptr);

// The stored row of the number (every column, by upper-case name), as the save compares it;
// nothing (logged) when there is none or the database refused.
std::optional<QVariantMap> readSideDocumentRow(const QString &className, const QString &table,
                                               const QString &keyColumn, const QString &number);

// The same check of both parties as the save makes, for printouts: message 112 for a
// missing row, nothing for an empty ident.
bool sideDocumentPartiesStored(const QString &vendorIdent, const QString &purchaserIdent);

// Deletes the rows of the numbers and steps the kind's counter of every scheme back over
// the numbers of the current year no row uses any more, in one transaction. False (message
// 65 with the reason, nothing deleted) when the database refused.
bool deleteSideDocuments(const QString &className, const DocumentTypes &kind,
                         const QStringList &numbers);

// Message 65 followed by the reason, after the log line "className::operation reason".
void reportSideDocumentFailure(const QString &className, const QString &operation,
                               const QString &reason);
// The database's refusal: its own text goes to the log line "className::operation message";
// the user sees message 65 followed by the cause in words (databaseFailureCause, the amount's
// field named by amountField), or the cause alone when it is not the data entered (a full
// disk, a row another workstation holds, the connection lost).
void reportSideDocumentFailure(const QString &className, const QString &operation,
                               const fb::Error &e, const QString &amountField = QString());
// The same for a failure of the program's own database layer: message 65 with a cause in
// words; its text goes only to the log.
void reportSideDocumentFailure(const QString &className, const QString &operation,
                               const std::exception &e);

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class IIniFile;
class ILogging;
class QWidget;

// One item line of an order file, read and checked.
struct ElektrykItem
{
    QString name;
    double quantity = 0.0;
    QString unit;
    double netUnitPrice = 0.0;
    QString vatRate;
};

// An order file of the outside ordering program "e-elektryk": seller's NIP, buyer's NIP,
// order number and the items.
struct ElektrykOrder
{
    QString sellerNip;
    QString buyerNip;
    QString orderNumber;
    QList<ElektrykItem> items;
};

// What reading an order file gives: the order, or the reason it was refused (the line's
// number in `line`, 0 when the reason is the file's as a whole).
struct ElektrykReadResult
{
    std::optional<ElektrykOrder> order;
    int line = 0;
    QString reason;
};

// The largest order file read: a thousand-line order takes some 100 kB.
constexpr qint64 kElektrykMaxFileSize = 10 * 1024 * 1024;

// Reads and checks a whole order file before anything is done with it: a byte-order mark
// selects UTF-8, UTF-16LE or UTF-16BE; without one valid UTF-8 is read as UTF-8, anything
// else as Windows-1250. Lines end in LF or CRLF; empty item lines are skipped; an item line
// needs five "#"-separated fields (more are ignored); quantities and prices are read as typed
// amounts are ("1,50", "1.234,50", "1 234,50"; "12 50" is refused), a point alone being the
// decimal point ("12.5", "1.500"); a rate must be one of `vatRates`. Refused: an unreadable, empty,
// oversized or binary file, a byte or character the database cannot hold, a text wider than
// its column, a last line cut short, a quantity, price or line amount the item grid refuses
// (1 000 000 000 000 or more).
ElektrykReadResult readElektrykOrder(const QString &path, const QStringList &vatRates);
// The same over the file's bytes (the path only names it in the reasons).
ElektrykReadResult parseElektrykOrder(const QByteArray &bytes, const QStringList &vatRates);

// The first visible, not deleted issuer (SPRZEDAWCY) or customer (KONTRAHENCI) by ident
// whose NIP begins with the text (case and characters as they stand); empty when none.
QString findVendorByNip(const QString &nipPrefix);
QString findPurchaserByNip(const QString &nipPrefix);

// What the import needs of the main window's issue tab.
class IElektrykTarget
{
public:
    virtual ~IElektrykTarget() = default;
    // The window that owns the file dialog and the messages.
    virtual QWidget *owner() = 0;
    // Where a refused file is logged.
    virtual ILogging *logging() = 0;
    // The rates an item may have.
    virtual QStringList vatRates() = 0;
    // A new, unsaved document calculated from net prices (btnNewClick, setCountFrom 0).
    virtual void startNewDocument() = 0;
    virtual void selectIssueVendor(const QString &ident) = 0;
    virtual bool selectIssuePurchaser(const QString &ident) = 0;
    virtual void setOrderReference(const QString &text) = 0;
    // Appends the items to the document's item table with the automatic recalculation off;
    // false (with the reason) when the table refused one: the caller then starts over.
    virtual bool appendItems(const QList<ElektrykItem> &items, QString *reason) = 0;
    // Confirms the items: renumbered, recalculated from the net unit price, totals shown,
    // recalculation on again (btnConfirmItemClick).
    virtual void confirmItems() = 0;
    // Back to the state of a new document with the recalculation on, after a failure.
    virtual void abandonItems() = 0;
};

// The open-file dialog of the import ("Plik tekstowy"), owned by the window and opening in
// the folder; the chosen path, empty when cancelled. An installed chooser answers instead
// (tests); installing returns the one replaced.
QString chooseElektrykFile(QWidget *owner, const QString &folder);
using ElektrykFileChooser = std::function<QString(QWidget *owner, const QString &folder)>;
ElektrykFileChooser setElektrykFileChooser(ElektrykFileChooser chooser);

// The import of an order file into a new document of the issue tab ("e-elektryk"). The file
// is chosen through `chooseFile` (given the folder to open in; empty text when cancelled);
// the folder of ini "e-elektryk"/"sciezka" is used when it exists and remembered after an
// import that reached its end. A refused file leaves the issue tab as it was and says which
// file, line and reason. True when a document was made.
bool importElektrykOrder(IElektrykTarget &target, IIniFile *ini,
                         const std::function<QString(const QString &folder)> &chooseFile);

/*
 * Handles cash-in vouchers: it finds, loads, stores and prints them, and keeps the paid state of
 * the invoice behind each one in step. load() reads the voucher and then the invoice it names,
 * from which currency, kind and both parties come. post() describes the row in a SideDocumentSave
 * and adds two callbacks: one locks the invoices concerned before the write, the other recomputes
 * their payments after it, in the same transaction. Printing uses only the fields in memory and
 * needs no earlier post().
 */
#include "CashRegisterReceipt.h"

#include "SideDocumentPrintout.h"
#include "SideDocumentStore.h"

#include <AmountInput.h>
#include <Converter.h>
#include <DataAccess.h>
#include <Dictionary.h>
#include <DocumentPrintout.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <Report.h>
#include <Statement.h>
#include <StoredDocumentRules.h>
#include <TFormReports.h>
#include <TableIndex.h>
#include <Transaction.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

constexpr int NumberWidth = 30;
constexpr int PlaceWidth = 50;

// The whole grosze of an amount the program stores (isStorableAmount), as KP.KWOTA holds them:
// written as the exact decimal, never as the double's nearest NUMERIC(18,4).
fb::ScaledInt storedAmount(double amount)
{
    // The amount is first made a whole number of grosze and then scaled by 100: 12.34 gives 1234,
    // then 123400 with exponent -4. The last two of the four decimals are therefore always zero.
    return fb::ScaledInt{std::llround(roundHalfUp(amount, 2) * 100.0) * 100, -4};
}

} // namespace

CashRegisterReceipt::CashRegisterReceipt()
    : m_vendor(SmartRef<Vendor>::adopt(new Vendor))
    , m_purchaser(SmartRef<Purchaser>::adopt(new Purchaser))
    , m_date(currentDate())
    , m_documentDate(currentDate())
{}

// The document number stays empty and kind 20 makes getTitle() return the given title instead of
// composing one.
CashRegisterReceipt::CashRegisterReceipt(Vendor *vendor, Purchaser *purchaser, const QDate &date,
                                         const QString &place, double amount,
                                         const QString &title)
    : m_vendor(SmartRef<Vendor>::share(vendor))
    , m_purchaser(SmartRef<Purchaser>::share(purchaser))
    , m_date(date)
    , m_documentDate(currentDate())
    , m_place(place)
    , m_currency(QStringLiteral("zł"))
    , m_title(title)
    , m_amount(amount)
    , m_documentKind(20)
{}

// No title is taken here: getTitle() composes it from the kind, the document number and the
// document date.
CashRegisterReceipt::CashRegisterReceipt(const QString &number, const QString &documentNumber,
                                         Vendor *vendor, Purchaser *purchaser, const QDate &date,
                                         const QDate &documentDate, const QString &place,
                                         const QString &currency, double amount, int documentKind)
    : m_vendor(SmartRef<Vendor>::share(vendor))
    , m_purchaser(SmartRef<Purchaser>::share(purchaser))
    , m_date(date)
    , m_documentDate(documentDate)
    , m_number(number)
    , m_documentNumber(documentNumber)
    , m_place(place)
    , m_currency(currency)
    , m_amount(amount)
    , m_documentKind(documentKind)
{}

CashRegisterReceipt::~CashRegisterReceipt() = default;

bool CashRegisterReceipt::exists(const QString &number, bool showMessage)
{
    if (DataAccessI::locateInTable(TableIndexes::KP, QStringLiteral("ID"), number, 0))
        return true;
    if (showMessage)
        showNumberedMessage(56);
    return false;
}

bool CashRegisterReceipt::locateInList(const QString &number, bool showMessage)
{
    if (DataAccessI::locateInQuery(TableIndexes::KP, QStringLiteral("ID"), number, 0))
        return true;
    if (showMessage)
        showNumberedMessage(56);
    return false;
}

bool CashRegisterReceipt::load(const QString &number, bool showMessage)
{
    DataAccessI::Ptr row = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT ID, FAKTURA, KWOTA, DATA, MIEJSCE FROM KP WHERE ID = :ID"), false,
        {{QStringLiteral("ID"), number}});
    if (!row || row->eof()) {
        if (showMessage)
            showNumberedMessage(56);
        return false;
    }
    m_documentNumber = row->getString(QStringLiteral("FAKTURA")).trimmed();
    m_date = serialToDate(row->getDate(QStringLiteral("DATA")));
    m_number = row->getString(QStringLiteral("ID")).trimmed();
    m_place = row->getString(QStringLiteral("MIEJSCE"));
    m_amount = row->getDouble(QStringLiteral("KWOTA"));
    // Released before the next query, which opens under the same StaticQuery index.
    row.reset();

    DataAccessI::Ptr document = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT DATA_WYST, WALUTA, ID_SPRZEDAWCY, ID_KONTRAHENTA, RODZAJ FROM "
                       "FAKTURY WHERE NR_FAKTURY = :NR"),
        false, {{QStringLiteral("NR"), m_documentNumber}});
    // By now the voucher's own fields are already replaced, while parties, currency and kind still
    // hold their former values. After a false result the object should not be used as a loaded
    // voucher.
    if (!document || document->eof()) {
        if (showMessage)
            showNumberedMessage(56);
        return false;
    }
    m_documentDate = serialToDate(document->getDate(QStringLiteral("DATA_WYST")));
    const QString currency = document->getString(QStringLiteral("WALUTA")).trimmed();
    // Only PLN is turned into its printed sign; another code, such as EUR, is kept as stored.
    m_currency = currency == QLatin1String("PLN") ? QStringLiteral("zł") : currency;
    m_documentKind = document->getInt(QStringLiteral("RODZAJ"));
    auto *vendor = new Vendor;
    // The parties load silently and their results are not checked, so a missing party does not
    // make load() fail; prepare() checks the parties again before printing.
    vendor->load(document->getString(QStringLiteral("ID_SPRZEDAWCY")).trimmed(), false);
    m_vendor = SmartRef<Vendor>::adopt(vendor);
    auto *purchaser = new Purchaser;
    purchaser->load(document->getString(QStringLiteral("ID_KONTRAHENTA")).trimmed(), false);
    m_purchaser = SmartRef<Purchaser>::adopt(purchaser);
    return true;
}

bool CashRegisterReceipt::post()
{
    // Trimmed once, because the stored column, the locks and the comparison with the previous
    // document must all use the same text.
    const QString documentNumber = m_documentNumber.trimmed();
    if (!isStorableAmount(m_amount)) {
        refuseAmountTooLarge(
            QStringLiteral("CashRegisterReceipt"), QStringLiteral("Klient wpłaca"),
            std::isfinite(m_amount) ? formatNumber(m_amount, 2) : QString::number(m_amount),
            QStringLiteral("Wpłata nie została zapisana."));
        return false;
    }
    SideDocumentSave save;
    save.className = QStringLiteral("CashRegisterReceipt");
    save.table = QStringLiteral("KP");
    save.keyColumn = QStringLiteral("ID");
    save.number = m_number;
    save.proposedNumber = m_proposedNumber;
    save.saveKey = &m_saveKey;
    save.numberWidth = NumberWidth;
    save.kind = DocumentTypes(20);
    save.date = m_date;
    save.dateColumn = QStringLiteral("DATA");
    save.vendorIdent = m_vendor->getIdent();
    save.purchaserIdent = m_purchaser->getIdent();
    // Vouchers name no issuer: a voucher belongs to the issuer of the document it pays.
    save.ownerSql = QStringLiteral("SELECT F.ID_SPRZEDAWCY FROM KP K LEFT JOIN FAKTURY F ON "
                                   "F.NR_FAKTURY = K.FAKTURA WHERE K.ID = ?");
    save.columns = {{QStringLiteral("ID"), m_number.trimmed()},
                    {QStringLiteral("FAKTURA"), documentNumber},
                    {QStringLiteral("KWOTA"), QVariant::fromValue(storedAmount(m_amount))},
                    {QStringLiteral("MIEJSCE"), m_place.trimmed()},
                    {QStringLiteral("DATA"), m_date}};
    save.texts = {{QStringLiteral("Numer dokumentu"), documentNumber, NumberWidth},
                  {QStringLiteral("Miejsce wystawienia KP"), m_place, PlaceWidth}};
    save.amountLabel = QStringLiteral("Klient wpłaca");
    save.numberLabel = QStringLiteral("Numer KP");
    save.purchaserLabel = QStringLiteral("Kontrahent");
    // Both callbacks capture locals of post() by reference. That holds because saveSideDocument()
    // is called below while those locals still live; the callbacks must not be kept for later.
    save.lockFirst = [&](fb::Attachment &db, fb::Transaction &tx) {
        // The documents paid are held before the voucher's row, as a save of the document and
        // a deletion of vouchers hold them: none of these writes then waits for another in a
        // circle.
        QStringList documents;
        if (!documentNumber.isEmpty())
            documents << documentNumber;
        // A voucher being replaced may pay a different document in the database than it does now,
        // and both will be recomputed, so both need the lock. For a new number the query finds no
        // row and only the present document is locked.
        fb::Statement paidBefore(db, tx, QStringLiteral("SELECT FAKTURA FROM KP WHERE ID = ?"));
        paidBefore.bind(0, m_number.trimmed());
        auto cursor = paidBefore.openCursor();
        if (cursor->fetch() && !cursor->isNull(0)) {
            const QString before = cursor->value(0).toString().trimmed();
            if (!before.isEmpty() && !documents.contains(before))
                documents << before;
        }
        cursor->close();
        // A fixed order prevents a deadlock. If one save moves a voucher from FV 1 to FV 2 while
        // another moves one from FV 2 to FV 1, both lock FV 1 first, and one simply waits for the
        // other.
        documents.sort();
        for (const QString &document : std::as_const(documents))
            lockStoredDocument(db, tx, QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY"),
                               document);
    };
    // Cleared before the save so that a refused save, or a voucher without a document, does not
    // leave the answer of an earlier post() behind.
    m_documentPaid = false;
    save.afterWrite = [&](fb::Attachment &db, fb::Transaction &tx, const QVariantMap &previous) {
        // The paid amount and mark are recomputed from the vouchers inside this transaction;
        // it holds the invoice, so a deletion of the invoice and this voucher exclude each
        // other. A voucher for an invoice deleted meanwhile is not stored.
        if (!documentNumber.isEmpty()
            && !recomputeVoucherPayments(db, tx, documentNumber, std::nullopt, &m_documentPaid))
            throw SideDocumentRefusal(namedDocumentDeletedText(documentNumber));
        // The voucher replaced may have paid another document: that one is paid less now.
        const QString before = previous.value(QStringLiteral("FAKTURA")).toString().trimmed();
        // An unchanged document was already recomputed above. When a voucher moves from FV 1 to FV
        // 2, FV 2 is recomputed first and FV 1 here, after the row has left it. Unlike above, a
        // false result does not refuse the save, and m_documentPaid keeps describing the new
        // document only.
        if (!before.isEmpty() && before != documentNumber)
            recomputeVoucherPayments(db, tx, before);
    };
    QString saved;
    if (saveSideDocument(save, true, &saved) != SideDocumentSaveResult::Saved)
        return false;
    // Taken from the store because a proposed number may have moved on to the next free one; the
    // printout and its file name use this value.
    m_number = saved;
    return true;
}

QString CashRegisterReceipt::getTitle() const
{
    if (m_documentKind == 20)
        return m_title;
    // Kind 4 is titled "Rachunek" and every other kind except 20 "Faktura", so a new kind with
    // another name needs its own case here.
    return (m_documentKind == 4 ? QStringLiteral("Rachunek ") : QStringLiteral("Faktura "))
           + m_documentNumber + QStringLiteral(" z ") + formatDateDashes(m_documentDate);
}

QString CashRegisterReceipt::fileName() const
{
    return printoutFileName(QStringLiteral("Kasa_"), m_number, m_purchaser->getCompany());
}

std::pair<bool, QString> CashRegisterReceipt::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createSideDocumentReport(rtFrxCashRegisterReceipt);
    if (!report)
        return {false, QString()};
    // Only the parties must be stored, not the voucher itself, which lets an unrelated payment of
    // kind 20 be printed although it has no row.
    if (!sideDocumentPartiesStored(m_vendor->getIdent(), m_purchaser->getIdent()))
        return {false, QString()};
    report->setStringVariable(QStringLiteral("sData"), formatDateDashes(m_date));
    // The number appears in two memos of the template, and both must be set to the same text.
    report->setMemoText(QStringLiteral("MemoNumber1"), m_number, true);
    report->setMemoText(QStringLiteral("MemoNumber2"), m_number, true);
    report->setStringVariable(QStringLiteral("sMiejsce"), m_place);
    report->setStringVariable(QStringLiteral("sTresc"), getTitle());
    report->setStringVariable(QStringLiteral("Value"),
                              formatNumber(m_amount, 2) + QLatin1Char(' ') + m_currency);
    // The words are built from the same amount and currency as the figures above, so the two
    // statements of the sum must change together.
    report->setStringVariable(QStringLiteral("sSlownie"), amountInWords(m_amount, m_currency, 0));
    report->setStringVariable(QStringLiteral("SprzedBasicPrintableData"),
                              m_vendor->getIssuerBlock());
    report->setStringVariable(QStringLiteral("KontrBasicPrintableData"),
                              m_purchaser->getPayerBlock());
    QString name = fileName();
    const bool ok = outputReport(outputMode, report.get(), name, pkSingle);
    // The name is handed back even when the output failed; the flag alone tells success.
    return {ok, name};
}

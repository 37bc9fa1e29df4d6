#include "CashRegisterReceipt.h"

#include "SideDocumentPrintout.h"
#include "SideDocumentStore.h"

#include <Converter.h>
#include <DataAccess.h>
#include <Dictionary.h>
#include <DocumentPrintout.h>
#include <FbError.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <Report.h>
#include <Statement.h>
#include <TFormReports.h>
#include <TableIndex.h>
#include <Transaction.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <cmath>

namespace {

constexpr int NumberWidth = 30;
constexpr int PlaceWidth = 50;

// An amount as NUMERIC(18,4) holds it, so the stored value is exactly the one printed.
fb::ScaledInt scaledAmount(double amount)
{
    return {static_cast<qint64>(std::llround(amount * 10000.0)), -4};
}

// Sets WPLACONO_KP of the document to the smaller of its vouchers' sum and its POZOSTALO;
// false when the document is not stored.
bool recomputeCashPayments(fb::Attachment &db, fb::Transaction &tx, const QString &number)
{
    fb::Statement update(db, tx,
                         QStringLiteral("UPDATE FAKTURY SET WPLACONO_KP = MINVALUE(COALESCE(("
                                        "SELECT SUM(KWOTA) FROM KP WHERE FAKTURA = ?), 0), "
                                        "COALESCE(POZOSTALO, 0)) WHERE NR_FAKTURY = ?"));
    update.bind(0, number);
    update.bind(1, number);
    return update.execute() > 0;
}

} // namespace

CashRegisterReceipt::CashRegisterReceipt()
    : m_vendor(SmartRef<Vendor>::adopt(new Vendor))
    , m_purchaser(SmartRef<Purchaser>::adopt(new Purchaser))
    , m_date(currentDate())
    , m_documentDate(currentDate())
{}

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
    row.reset();

    DataAccessI::Ptr document = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT DATA_WYST, WALUTA, ID_SPRZEDAWCY, ID_KONTRAHENTA, RODZAJ FROM "
                       "FAKTURY WHERE NR_FAKTURY = :NR"),
        false, {{QStringLiteral("NR"), m_documentNumber}});
    if (!document || document->eof()) {
        if (showMessage)
            showNumberedMessage(56);
        return false;
    }
    m_documentDate = serialToDate(document->getDate(QStringLiteral("DATA_WYST")));
    const QString currency = document->getString(QStringLiteral("WALUTA")).trimmed();
    m_currency = currency == QLatin1String("PLN") ? QStringLiteral("zł") : currency;
    m_documentKind = document->getInt(QStringLiteral("RODZAJ"));
    auto *vendor = new Vendor;
    vendor->load(document->getString(QStringLiteral("ID_SPRZEDAWCY")).trimmed(), false);
    m_vendor = SmartRef<Vendor>::adopt(vendor);
    auto *purchaser = new Purchaser;
    purchaser->load(document->getString(QStringLiteral("ID_KONTRAHENTA")).trimmed(), false);
    m_purchaser = SmartRef<Purchaser>::adopt(purchaser);
    return true;
}

bool CashRegisterReceipt::post()
{
    const QString documentNumber = m_documentNumber.trimmed();
    SideDocumentSave save;
    save.className = QStringLiteral("CashRegisterReceipt");
    save.table = QStringLiteral("KP");
    save.keyColumn = QStringLiteral("ID");
    save.number = m_number;
    save.proposedNumber = m_proposedNumber;
    save.numberWidth = NumberWidth;
    save.kind = DocumentTypes(20);
    save.date = m_date;
    save.vendorIdent = m_vendor->getIdent();
    save.purchaserIdent = m_purchaser->getIdent();
    // Vouchers name no issuer: a voucher belongs to the issuer of the document it pays.
    save.ownerSql = QStringLiteral("SELECT F.ID_SPRZEDAWCY FROM KP K LEFT JOIN FAKTURY F ON "
                                   "F.NR_FAKTURY = K.FAKTURA WHERE K.ID = ?");
    save.columns = {{QStringLiteral("ID"), m_number.trimmed()},
                    {QStringLiteral("FAKTURA"), documentNumber},
                    {QStringLiteral("KWOTA"), QVariant::fromValue(scaledAmount(m_amount))},
                    {QStringLiteral("MIEJSCE"), m_place.trimmed()},
                    {QStringLiteral("DATA"), m_date}};
    save.texts = {{QStringLiteral("Numer dokumentu"), documentNumber, NumberWidth},
                  {QStringLiteral("Miejsce wystawienia KP"), m_place, PlaceWidth}};
    bool documentFound = true;
    save.afterWrite = [&](fb::Attachment &db, fb::Transaction &tx, const QVariantMap &previous) {
        documentFound = recomputeCashPayments(db, tx, documentNumber);
        // The voucher replaced may have paid another document: that one is paid less now.
        const QString before = previous.value(QStringLiteral("FAKTURA")).toString().trimmed();
        if (!before.isEmpty() && before != documentNumber)
            recomputeCashPayments(db, tx, before);
    };
    QString saved;
    if (saveSideDocument(save, true, &saved) != SideDocumentSaveResult::Saved)
        return false;
    m_number = saved;
    if (!documentFound)
        showNumberedMessage(56);
    return true;
}

QString CashRegisterReceipt::getTitle() const
{
    if (m_documentKind == 20)
        return m_title;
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
    if (!sideDocumentPartiesStored(m_vendor->getIdent(), m_purchaser->getIdent()))
        return {false, QString()};
    report->setStringVariable(QStringLiteral("sData"), formatDateDashes(m_date));
    report->setMemoText(QStringLiteral("MemoNumber1"), m_number, true);
    report->setMemoText(QStringLiteral("MemoNumber2"), m_number, true);
    report->setStringVariable(QStringLiteral("sMiejsce"), m_place);
    report->setStringVariable(QStringLiteral("sTresc"), getTitle());
    report->setStringVariable(QStringLiteral("Value"),
                              formatFixed(m_amount, 2) + QLatin1Char(' ') + m_currency);
    report->setStringVariable(QStringLiteral("sSlownie"), amountInWords(m_amount, m_currency, 0));
    report->setStringVariable(QStringLiteral("SprzedBasicPrintableData"),
                              m_vendor->getIssuerBlock());
    report->setStringVariable(QStringLiteral("KontrBasicPrintableData"),
                              m_purchaser->getPayerBlock());
    QString name = fileName();
    const bool ok = outputReport(outputMode, report.get(), name, pkSingle);
    return {ok, name};
}

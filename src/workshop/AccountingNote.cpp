/*
 * Keeps accounting notes: it finds, lists, loads, stores, deletes and prints rows of NOTYKSG.
 * load() fills the fields and keeps a copy of the row; post() hands that copy to the shared
 * side-document store, which compares it with the database before replacing anything, and a
 * successful save refreshes it. Numbering, locking and the transaction are left to that store,
 * which post() drives by filling a SideDocumentSave. prepare() prints from the fields in memory,
 * so they must be loaded or constructed first.
 */
#include "AccountingNote.h"

#include "SideDocumentPrintout.h"
#include "SideDocumentStore.h"

#include <AmountInput.h>
#include <Bank.h>
#include <Converter.h>
#include <DataAccess.h>
#include <DocumentPrintout.h>
#include <FakturyPrintSettings.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <Report.h>
#include <Statement.h>
#include <TFormReports.h>
#include <TableIndex.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <cmath>
#include <utility>

namespace {

constexpr int NumberWidth = 30;
constexpr int ContentWidth = 1000;
const QString listSelect = QStringLiteral(
    "SELECT NR_NK, WYSTAWCA, ODBIORCA, UZNAJE, OBCIAZA, TRESC, DATA_WY FROM NOTYKSG ORDER BY ");

fb::ScaledInt scaledAmount(double amount)
{
    // The amount travels as an integer with a decimal exponent: 12.34 becomes 123400 with exponent
    // -4. Rounding, not truncating, matters because a product such as 0.29 * 10000 may land just
    // below the whole number.
    return {static_cast<qint64>(std::llround(amount * 10000.0)), -4};
}

} // namespace

QString generalDecimalText(double value)
{
    // Negative zero also compares equal to 0, so it prints as "0" and not as "-0".
    if (value == 0)
        return QStringLiteral("0");
    // The 'g' format drops trailing zeros, and 15 digits hide binary noise: 0.1 + 0.2 prints as
    // "0,3". From 1e15 upwards it switches to exponent notation.
    return QString::number(value, 'g', 15).replace(u'.', u',');
}

AccountingNote::AccountingNote(FakturyPrintSettings *printSettings)
    : m_printSettings(printSettings)
    , m_vendor(SmartRef<Vendor>::adopt(new Vendor))
    , m_purchaser(SmartRef<Purchaser>::adopt(new Purchaser))
    , m_issueDate(currentDate())
{}

AccountingNote::AccountingNote(FakturyPrintSettings *printSettings, const QString &number,
                               Vendor *vendor, Purchaser *purchaser, double creditedAmount,
                               double chargedAmount, const QString &content,
                               const QDate &issueDate)
    : m_printSettings(printSettings)
    , m_vendor(SmartRef<Vendor>::share(vendor))
    , m_purchaser(SmartRef<Purchaser>::share(purchaser))
    , m_number(number)
    , m_content(content)
    , m_credited(creditedAmount)
    , m_charged(chargedAmount)
    , m_issueDate(issueDate)
{}

AccountingNote::~AccountingNote() = default;

bool AccountingNote::exists(const QString &number, bool showMessage)
{
    if (DataAccessI::locateInTable(TableIndexes::NotyKsiegowe, QStringLiteral("NR_NK"), number,
                                   0))
        return true;
    if (showMessage)
        showNumberedMessage(100);
    return false;
}

bool AccountingNote::locateInList(const QString &number)
{
    if (DataAccessI::locateInQuery(TableIndexes::NotyKsiegowe, QStringLiteral("NR_NK"), number,
                                   0))
        return true;
    showNumberedMessage(100);
    return false;
}

QString AccountingNote::listOrderFor(const QString &fieldName)
{
    // Within one day the longer number comes first, so numbers rank by size and not as plain text:
    // "10/2026" has seven characters and stands above "9/2026" with six, although a descending
    // text order would put the 9 on top.
    if (fieldName == QLatin1String("NR_NK") || fieldName == QLatin1String("DATA_WY"))
        return QStringLiteral("extract (year from DATA_WY) DESC, extract (month from DATA_WY) "
                              "DESC, extract (day from DATA_WY) DESC, char_length(trim(NR_NK)) "
                              "DESC, trim(NR_NK) DESC");
    // Lower-casing makes the order ignore letter case, so "abc" and "ABC" sort together.
    if (fieldName == QLatin1String("WYSTAWCA") || fieldName == QLatin1String("ODBIORCA"))
        return QStringLiteral("lower(") + fieldName + QLatin1Char(')');
    // Only a column of the list orders it; anything else falls back to the newest first.
    for (const char *column : {"UZNAJE", "OBCIAZA", "TRESC"}) {
        if (fieldName == QLatin1String(column))
            return fieldName;
    }
    // The recursion ends after one step, since NR_NK is caught by the first branch.
    return listOrderFor(QStringLiteral("NR_NK"));
}

void AccountingNote::setListOrder(const QString &fieldName)
{
    // A column name cannot be bound as a parameter, so the order is joined into the SQL text. It
    // must pass through listOrderFor(), which returns only texts built from known columns.
    DataAccessI::openQuery(TableIndexes::NotyKsiegowe, listSelect + listOrderFor(fieldName));
}

void AccountingNote::refreshLists()
{
    // The table behind exists(), the query behind locateInList() and the content query are
    // separate data sets, so each has to be reopened to show a change.
    DataAccessI::reopenTable(TableIndexes::NotyKsiegowe);
    DataAccessI::reopenQuery(TableIndexes::NotyKsiegowe);
    DataAccessI::reopenQuery(TableIndexes::AccountingNoteContent);
}

bool AccountingNote::remove(const QStringList &numbers)
{
    return deleteSideDocuments(QStringLiteral("AccountingNote"), DocumentTypes(17), numbers);
}

bool AccountingNote::load(const QString &number)
{
    // Read before the fields: they are then never older than the row a save compares with.
    std::optional<QVariantMap> loadedRow = readSideDocumentRow(
        QStringLiteral("AccountingNote"), QStringLiteral("NOTYKSG"), QStringLiteral("NR_NK"), number);
    DataAccessI::Ptr row = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT NR_NK, WYSTAWCA, ODBIORCA, UZNAJE, OBCIAZA, TRESC, DATA_WY FROM "
                       "NOTYKSG WHERE NR_NK = :NR"),
        false, {{QStringLiteral("NR"), number}});
    // No member has been touched yet, so a missing note leaves the object as it was.
    if (!row || row->eof()) {
        showNumberedMessage(100);
        return false;
    }
    m_number = row->getString(QStringLiteral("NR_NK")).trimmed();
    const QString vendorIdent = row->getString(QStringLiteral("WYSTAWCA")).trimmed();
    const QString purchaserIdent = row->getString(QStringLiteral("ODBIORCA")).trimmed();
    m_credited = row->getDouble(QStringLiteral("UZNAJE"));
    m_charged = row->getDouble(QStringLiteral("OBCIAZA"));
    m_content = row->getString(QStringLiteral("TRESC"));
    m_issueDate = serialToDate(row->getDate(QStringLiteral("DATA_WY")));
    // Both party identifiers are already copied into strings, so the query can be released before
    // the parties are loaded.
    row.reset();
    auto *vendor = new Vendor;
    // An issuer that cannot be loaded does not fail the note: the vendor is cleared and load()
    // still returns true.
    if (!vendor->load(vendorIdent, true))
        vendor->clear();
    m_vendor = SmartRef<Vendor>::adopt(vendor);
    auto *purchaser = new Purchaser;
    purchaser->load(purchaserIdent, true);
    m_purchaser = SmartRef<Purchaser>::adopt(purchaser);
    // The comparison row is replaced only here, together with the fields it belongs to; the early
    // return above keeps the former one.
    m_loadedRow = std::move(loadedRow);
    return true;
}

bool AccountingNote::post()
{
    // Only an amount a double carries to the grosz is stored, named before anything is written.
    for (const auto &[label, amount] : {std::pair{QStringLiteral("Uznaje"), m_credited},
                                        std::pair{QStringLiteral("Obciąża"), m_charged}}) {
        if (!isStorableAmount(amount)) {
            refuseAmountTooLarge(QStringLiteral("AccountingNote"), label,
                                 QString::number(amount, 'f', 2),
                                 QStringLiteral("Nota nie została zapisana."));
            return false;
        }
    }
    SideDocumentSave save;
    save.className = QStringLiteral("AccountingNote");
    save.table = QStringLiteral("NOTYKSG");
    save.keyColumn = QStringLiteral("NR_NK");
    save.number = m_number;
    save.proposedNumber = m_proposedNumber;
    // Passed by address so that the key the store makes or empties lands in this object and
    // survives until the next attempt.
    save.saveKey = &m_saveKey;
    save.numberWidth = NumberWidth;
    save.kind = DocumentTypes(17);
    save.date = m_issueDate;
    save.dateColumn = QStringLiteral("DATA_WY");
    save.vendorIdent = m_vendor->getIdent();
    save.purchaserIdent = m_purchaser->getIdent();
    // The store uses this to learn whose note already holds a number; the placeholder takes that
    // number. Here the row itself names its issuer, so no join is needed.
    save.ownerSql = QStringLiteral("SELECT WYSTAWCA FROM NOTYKSG WHERE NR_NK = ?");
    save.columns = {{QStringLiteral("NR_NK"), m_number.trimmed()},
                    {QStringLiteral("DATA_WY"), m_issueDate},
                    {QStringLiteral("WYSTAWCA"), m_vendor->getIdent().trimmed()},
                    {QStringLiteral("ODBIORCA"), m_purchaser->getIdent().trimmed()},
                    {QStringLiteral("UZNAJE"), QVariant::fromValue(scaledAmount(m_credited))},
                    {QStringLiteral("OBCIAZA"), QVariant::fromValue(scaledAmount(m_charged))},
                    {QStringLiteral("TRESC"), m_content.trimmed()}};
    // The label names the field to the user, and the width is the most characters the content may
    // have.
    save.texts = {{QStringLiteral("Treść noty"), m_content, ContentWidth}};
    save.amountLabel = QStringLiteral("Uznaje / Obciąża");
    save.numberLabel = QStringLiteral("Numer");
    save.vendorLabel = QStringLiteral("Wystawca");
    save.purchaserLabel = QStringLiteral("Odbiorca");
    save.loaded = m_loadedRow;
    QString saved;
    QVariantMap row;
    const SideDocumentSaveResult result = saveSideDocument(save, true, &saved, &row);
    // The row to compare with no longer exists, so it is dropped; otherwise the next post() would
    // again be measured against a deleted note. Other failures keep it, so that a retry is still
    // checked against what the user saw.
    if (result == SideDocumentSaveResult::DeletedMeanwhile)
        m_loadedRow.reset();
    if (result != SideDocumentSaveResult::Saved)
        return false;
    // The stored number can differ from the one asked for when a proposed number was taken
    // meanwhile. Printing and the file name read m_number, so it has to follow.
    m_number = saved;
    // The row just written becomes the base of comparison, so a second post() of the same object
    // does not mistake its own save for somebody else's change.
    m_loadedRow = row;
    return true;
}

void AccountingNote::fillBankAccounts(IReport &report, bool withSecond)
{
    // Without print settings the SWIFT code is left out.
    const bool swift = m_printSettings && m_printSettings->isPrintSwift();
    const QString account = m_purchaser->getDefaultAccount().trimmed();
    // The receiver's default account takes precedence over the issuer's accounts. If it is empty
    // or its bank record does not load, control falls through to the issuer's accounts for "zł".
    if (!account.isEmpty()) {
        Bank bank;
        if (bank.load(account, false)) {
            report.setStringVariable(QStringLiteral("VarAccountFirst"), bank.getPrintText(swift));
            // The second line is blanked explicitly because only one account is shown in this
            // case, whatever withSecond says.
            report.setCStringVariable(QStringLiteral("VarAccountSecond"), "");
            return;
        }
    }
    const auto [first, second] = m_vendor->getBankAccountTexts(QStringLiteral("zł"), swift);
    report.setStringVariable(QStringLiteral("VarAccountFirst"), first);
    if (withSecond)
        report.setStringVariable(QStringLiteral("VarAccountSecond"), second);
}

QString AccountingNote::fileName() const
{
    return printoutFileName(QStringLiteral("Nota_księgowa_"), m_number,
                            m_purchaser->getCompany());
}

std::pair<bool, QString> AccountingNote::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createSideDocumentReport(rtFrxAccountingNote);
    if (!report)
        return {false, QString()};
    // Parties are checked before any field of the report is filled; a refusal returns an empty
    // file name.
    if (!sideDocumentPartiesStored(m_vendor->getIdent(), m_purchaser->getIdent()))
        return {false, QString()};
    const bool swift = m_printSettings && m_printSettings->isPrintSwift();
    report->setMemoText(QStringLiteral("MemoSellerBoldData"), m_vendor->getPrintName(), true);
    report->setMemoText(QStringLiteral("MemoSellerData"), m_vendor->getDetailsBlock(0, false),
                        true);
    report->setMemoText(QStringLiteral("MemoPurchaserBoldData"), m_purchaser->getNameLine(),
                        true);
    report->setMemoText(QStringLiteral("MemoPurchaserData"),
                        m_purchaser->getDetailsBlock(swift, 0, true), true);
    report->setStringVariable(QStringLiteral("dData1"), formatDateDots(m_issueDate));
    report->setMemoText(QStringLiteral("MemoNumber"),
                        QStringLiteral("Nota księgowa nr ") + m_number, true);
    // The charged amount belongs in sLewa and the credited one in sPrawa; swapping them would
    // reverse the meaning of the printed note.
    report->setStringVariable(QStringLiteral("sLewa"), generalDecimalText(m_charged));
    report->setStringVariable(QStringLiteral("sPrawa"), generalDecimalText(m_credited));
    report->setStringVariable(QStringLiteral("sTresc"), m_content);
    fillBankAccounts(*report, true);
    QString name = fileName();
    const bool ok = outputReport(outputMode, report.get(), name, pkSingle);
    // The file name is returned even when the output failed, so callers must look at the flag
    // first.
    return {ok, name};
}

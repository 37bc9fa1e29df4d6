/*
 * Loads, saves, lists and prints correcting notes kept in FAKTURY_NOTY, each tied to one invoice
 * by number. The type steers everything: 1 means a purchase invoice (ZAKUPOWE, POZYCJE_ZAK),
 * otherwise a sales one (FAKTURY, WYST_POZYCJE), and on paper it swaps the two parties. load()
 * reads the note, then its invoice, then the parties and item lines, and keeps a copy of the
 * stored row. post() hands that copy to the shared save routine and replaces it after a successful
 * save. The list order is one value for the whole program, not one per note.
 */
#include "CorrectingNote.h"

#include "SideDocumentPrintout.h"
#include "SideDocumentStore.h"

#include <Converter.h>
#include <DataAccess.h>
#include <DocumentPrintout.h>
#include <FakturyPrintSettings.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <Report.h>
#include <StoredDocumentRules.h>
#include <TFormReports.h>
#include <TableIndex.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <stdexcept>

namespace {

constexpr int NumberWidth = 25;
// Lower case is fine here, as refreshList() compares column names without regard to case.
QString listOrder = QStringLiteral("nr_noty");

// Has no ORDER BY, so refreshList() can either append one or run it as it stands.
const QString listSelect = QStringLiteral(
    "SELECT Nr_noty ,Nr_faktury, Data_wyst, TRESCPRZED, TRESCPO, NOTATKA FROM FAKTURY_NOTY");

// The SQL must name its parameter :NR; the number is bound to it and never becomes part of the
// query text.
bool rowExists(const QString &sql, const QString &number)
{
    return DataAccessI::exists(sql, {{QStringLiteral("NR"), number}});
}

} // namespace

// A blank note still gets its own empty vendor and purchaser, so post() and prepare() can use both
// without a null check. No item lines are read, as there is no invoice number yet.
CorrectingNote::CorrectingNote(FakturyPrintSettings *printSettings)
    : m_printSettings(printSettings)
    , m_vendor(SmartRef<Vendor>::adopt(new Vendor))
    , m_purchaser(SmartRef<Purchaser>::adopt(new Purchaser))
    , m_issueDate(currentDate())
    , m_invoiceDate(currentDate())
{}

// The parties are shared with the caller here, not adopted as in the other constructor. No stored
// row is remembered, so the first post() has none to compare with.
CorrectingNote::CorrectingNote(FakturyPrintSettings *printSettings, Vendor *vendor,
                               Purchaser *purchaser, const QString &number,
                               const QString &invoiceNumber, const QString &textBefore,
                               const QString &textAfter, const QDate &issueDate,
                               const QDate &invoiceDate, int type)
    : m_printSettings(printSettings)
    , m_vendor(SmartRef<Vendor>::share(vendor))
    , m_purchaser(SmartRef<Purchaser>::share(purchaser))
    , m_number(number)
    , m_invoiceNumber(invoiceNumber)
    , m_textBefore(textBefore)
    , m_textAfter(textAfter)
    , m_issueDate(issueDate)
    , m_invoiceDate(invoiceDate)
    , m_type(type)
{
    // Has to follow the initialisers: the query is chosen by m_type and filtered by
    // m_invoiceNumber.
    loadItemLines();
}

CorrectingNote::~CorrectingNote() = default;

// Looks in the table itself, so the order or content of the open list plays no part;
// locateInList() looks in the list's query instead.
bool CorrectingNote::exists(const QString &number, bool showMessage)
{
    if (DataAccessI::locateInTable(TableIndexes::Noty, QStringLiteral("NR_NOTY"), number, 0))
        return true;
    if (showMessage)
        showNumberedMessage(56);
    return false;
}

bool CorrectingNote::locateInList(const QString &number, bool showMessage)
{
    if (DataAccessI::locateInQuery(TableIndexes::Noty, QStringLiteral("NR_NOTY"), number, 0))
        return true;
    if (showMessage)
        showNumberedMessage(56);
    return false;
}

// The text is kept as given, even when it names no column; refreshList() decides whether it can be
// used, and getListOrder() returns it unchanged.
void CorrectingNote::setListOrder(const QString &order)
{
    listOrder = order;
    refreshList();
}

QString CorrectingNote::getListOrder()
{
    return listOrder;
}

void CorrectingNote::refreshList()
{
    // The order is a column title the user clicked: only a column of the list orders it.
    static const char *const columns[]
        = {"NR_NOTY", "NR_FAKTURY", "DATA_WYST", "TRESCPRZED", "TRESCPO", "NOTATKA"};
    for (const char *column : columns) {
        // The SQL takes the name from the array, not from listOrder, so the user's text never
        // reaches the query. For example " nr_noty " is trimmed, matches "NR_NOTY" and gives ORDER
        // BY NR_NOTY.
        if (listOrder.trimmed().compare(QLatin1String(column), Qt::CaseInsensitive) == 0) {
            if (DataAccessI::openQuery(TableIndexes::Noty,
                                       listSelect + QStringLiteral(" ORDER BY ")
                                           + QLatin1String(column)))
                return;
            // A recognised column whose ordered query failed ends the search and falls through to
            // the plain list.
            break;
        }
    }
    // Reached for an unknown order as well, so the list is then shown unsorted instead of not at
    // all.
    DataAccessI::openQuery(TableIndexes::Noty, listSelect);
}

bool CorrectingNote::existsForInvoice(const QString &number)
{
    return rowExists(QStringLiteral("SELECT 1 FROM FAKTURY_NOTY WHERE NR_FAKTURY = :NR"), number);
}

// Rebuilds the lines from nothing, one entry per invoice item in LP order; when the query cannot
// be opened the list stays empty. An item "Filtr" with PKWIU 29.32 and class A becomes "Filtr", a
// line break, then "PKWIU: 29.32, klasa: A".
void CorrectingNote::loadItemLines()
{
    m_itemLines.clear();
    const bool purchase = m_type == 1;
    const QString sql
        = (purchase ? QStringLiteral("SELECT NAZWA, PKWIU, KLASA FROM POZYCJE_ZAK")
                    : QStringLiteral("SELECT NAZWA, PKWIU, KLASA, OPIS FROM WYST_POZYCJE"))
          + QStringLiteral(" WHERE NR_FAKTURY = :NR ORDER BY LP");
    DataAccessI::Ptr rows = DataAccessI::openQueryAccess(TableIndexes::StaticQuery, sql, false,
                                                         {{QStringLiteral("NR"), m_invoiceNumber}});
    if (!rows)
        return;
    const QString lineBreak = QStringLiteral("\r\n");
    for (rows->first(); !rows->eof(); rows->next()) {
        QString line = rows->getString(QStringLiteral("NAZWA"));
        const QString pkwiu = rows->getString(QStringLiteral("PKWIU")).trimmed();
        const QString klasa = rows->getString(QStringLiteral("KLASA")).trimmed();
        if (!pkwiu.isEmpty())
            line += lineBreak + QStringLiteral("PKWIU: ") + pkwiu;
        // Without a PKWIU the class starts its own line with a capital "Klasa"; with one it
        // continues that line after a comma.
        if (!klasa.isEmpty() && pkwiu.isEmpty())
            line += lineBreak + QStringLiteral("Klasa: ") + klasa;
        else if (!klasa.isEmpty())
            line += QStringLiteral(", klasa: ") + klasa;
        // OPIS is selected only for sales items, so it must not be asked for on a purchase row.
        if (!purchase) {
            const QString description = rows->getString(QStringLiteral("OPIS")).trimmed();
            if (!description.isEmpty())
                line += lineBreak + QStringLiteral("Opis: ") + description;
        }
        m_itemLines << line;
    }
}

bool CorrectingNote::load(const QString &number, bool showMessage)
{
    // Read before the fields: they are then never older than the row a save compares with.
    std::optional<QVariantMap> loadedRow = readSideDocumentRow(
        QStringLiteral("CorrectingNote"), QStringLiteral("FAKTURY_NOTY"), QStringLiteral("NR_NOTY"), number);
    DataAccessI::Ptr row = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT NR_NOTY, TRESCPRZED, TRESCPO, DATA_WYST, NR_FAKTURY, TYP FROM "
                       "FAKTURY_NOTY WHERE NR_NOTY = :NR"),
        false, {{QStringLiteral("NR"), number}});
    if (!row || row->eof()) {
        if (showMessage)
            showNumberedMessage(56);
        return false;
    }
    m_number = row->getString(QStringLiteral("NR_NOTY")).trimmed();
    m_textBefore = row->getString(QStringLiteral("TRESCPRZED"));
    m_textAfter = row->getString(QStringLiteral("TRESCPO"));
    m_issueDate = serialToDate(row->getDate(QStringLiteral("DATA_WYST")));
    m_invoiceNumber = row->getString(QStringLiteral("NR_FAKTURY")).trimmed();
    m_type = row->getInt(QStringLiteral("TYP"), false);
    // Released before the checks below open further queries, since the invoice query uses the same
    // StaticQuery index.
    row.reset();
    // A number such as "7/ZAK/1" counts as a purchase without a query. Otherwise ZAKUPOWE is asked
    // first, and FAKTURY only when nothing is found there; a number in neither table stops the
    // load.
    if (m_type == 0) {
        // A stored 0 may come from before purchase notes were told apart: look again.
        if (m_invoiceNumber.contains(QLatin1String("/ZAK"))
            || rowExists(QStringLiteral("SELECT 1 FROM ZAKUPOWE WHERE NR_FAKTURY = :NR"),
                         m_invoiceNumber))
            m_type = 1;
        else if (!rowExists(QStringLiteral("SELECT 1 FROM FAKTURY WHERE NR_FAKTURY = :NR"),
                            m_invoiceNumber)) {
            showNumberedMessage(101);
            return false;
        }
    }
    // The table choice below knows just these two types; without this check any other value would
    // be looked up as a sales invoice.
    if (m_type != 0 && m_type != 1) {
        showNumberedMessage(101);
        return false;
    }
    DataAccessI::Ptr document = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT DATA_WYST, WALUTA, ID_SPRZEDAWCY, ID_KONTRAHENTA FROM ")
            + (m_type == 1 ? QStringLiteral("ZAKUPOWE") : QStringLiteral("FAKTURY"))
            + QStringLiteral(" WHERE NR_FAKTURY = :NR"),
        false, {{QStringLiteral("NR"), m_invoiceNumber}});
    if (!document || document->eof()) {
        if (showMessage)
            showNumberedMessage(56);
        return false;
    }
    m_invoiceDate = serialToDate(document->getDate(QStringLiteral("DATA_WYST")));
    const QString currency = document->getString(QStringLiteral("WALUTA")).trimmed();
    m_currency = currency == QLatin1String("PLN") ? QStringLiteral("zł") : currency;
    // Both parties are loaded into new objects which then replace the held ones, so a vendor or
    // purchaser shared with the constructor's caller is not overwritten.
    auto *vendor = new Vendor;
    vendor->load(document->getString(QStringLiteral("ID_SPRZEDAWCY")).trimmed(), false);
    m_vendor = SmartRef<Vendor>::adopt(vendor);
    auto *purchaser = new Purchaser;
    purchaser->load(document->getString(QStringLiteral("ID_KONTRAHENTA")).trimmed(), false);
    m_purchaser = SmartRef<Purchaser>::adopt(purchaser);
    // Closed first because loadItemLines() opens its query under the same StaticQuery index.
    document.reset();
    // The editor's "Towar" inserts these, for a stored note as for a new one.
    loadItemLines();
    // Set last, once every check has passed, so a failed load does not replace the row that post()
    // compares with.
    m_loadedRow = std::move(loadedRow);
    return true;
}

bool CorrectingNote::post()
{
    SideDocumentSave save;
    save.className = QStringLiteral("CorrectingNote");
    save.table = QStringLiteral("FAKTURY_NOTY");
    save.keyColumn = QStringLiteral("NR_NOTY");
    save.number = m_number;
    save.proposedNumber = m_proposedNumber;
    // Points into this object, so the key outlives the call and the next post() passes the same
    // one.
    save.saveKey = &m_saveKey;
    save.numberWidth = NumberWidth;
    save.kind = DocumentTypes(18);
    save.date = m_issueDate;
    save.dateColumn = QStringLiteral("DATA_WYST");
    save.kindColumns = {QStringLiteral("TYP")};
    save.vendorIdent = m_vendor->getIdent();
    save.purchaserIdent = m_purchaser->getIdent();
    // A note belongs to the issuer of the invoice it corrects.
    save.ownerSql = QStringLiteral(
        "SELECT COALESCE((SELECT FIRST 1 Z.ID_SPRZEDAWCY FROM ZAKUPOWE Z WHERE N.TYP = 1 AND "
        "Z.NR_FAKTURY = N.NR_FAKTURY), (SELECT FIRST 1 F.ID_SPRZEDAWCY FROM FAKTURY F WHERE "
        "COALESCE(N.TYP, 0) <> 1 AND F.NR_FAKTURY = N.NR_FAKTURY)) FROM FAKTURY_NOTY N WHERE "
        "N.NR_NOTY = ?");
    save.columns = {{QStringLiteral("TRESCPRZED"), m_textBefore.trimmed()},
                    {QStringLiteral("TRESCPO"), m_textAfter.trimmed()},
                    {QStringLiteral("DATA_WYST"), m_issueDate},
                    {QStringLiteral("NR_NOTY"), m_number.trimmed()},
                    {QStringLiteral("NR_FAKTURY"), m_invoiceNumber.trimmed()},
                    {QStringLiteral("TYP"), m_type}};
    save.texts = {{QStringLiteral("Treść korygowana"), m_textBefore, TextWidth},
                  {QStringLiteral("Treść prawidłowa"), m_textAfter, TextWidth}};
    // The callback below captures this and invoiceTable by reference; both must stay alive until
    // saveSideDocument() returns.
    const QString invoice = m_invoiceNumber.trimmed();
    const QString invoiceTable
        = m_type == 1 ? QStringLiteral("ZAKUPOWE") : QStringLiteral("FAKTURY");
    // The invoice the note corrects is held by this transaction, so a deletion of it and this
    // save exclude each other; a note for an invoice deleted meanwhile is not stored.
    save.afterWrite = [&](fb::Attachment &db, fb::Transaction &tx, const QVariantMap &) {
        // A note without an invoice number has nothing to lock and goes through. When the lock
        // finds no invoice, the exception refuses the save.
        if (!invoice.isEmpty()
            && !lockStoredDocument(db, tx, invoiceTable, QStringLiteral("NR_FAKTURY"), invoice))
            throw SideDocumentRefusal(namedDocumentDeletedText(invoice));
    };
    save.loaded = m_loadedRow;
    save.numberLabel = QStringLiteral("Numer noty");
    QString saved;
    QVariantMap row;
    const SideDocumentSaveResult result = saveSideDocument(save, true, &saved, &row);
    // The remembered row is gone from the database, so it is dropped and a later post() does not
    // compare with it. Other failures keep it.
    if (result == SideDocumentSaveResult::DeletedMeanwhile)
        m_loadedRow.reset();
    if (result != SideDocumentSaveResult::Saved)
        return false;
    // Number and row are taken as the save returned them, so a second post() compares with this
    // save and not with the original load.
    m_number = saved;
    m_loadedRow = row;
    return true;
}

QString CorrectingNote::fileName() const
{
    return printoutFileName(QStringLiteral("Nota_korygująca_"), m_number,
                            m_purchaser->getCompany());
}

// Returns success and the file name. The name is empty when the report cannot be created or the
// parties check fails, but is given even when the output itself fails.
std::pair<bool, QString> CorrectingNote::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createSideDocumentReport(rtFrxCorrectingNote);
    if (!report)
        return {false, QString()};
    if (!sideDocumentPartiesStored(m_vendor->getIdent(), m_purchaser->getIdent()))
        return {false, QString()};
    // Without print settings the SWIFT code is left out.
    const bool swift = m_printSettings && m_printSettings->isPrintSwift();
    const QString vendorName = m_vendor->getPrintName();
    const QString vendorDetails = m_vendor->getDetailsBlock(0, false);
    const QString purchaserName = m_purchaser->getNameLine();
    const QString purchaserDetails = m_purchaser->getDetailsBlock(swift, 0, true);
    // On a purchase invoice the contractor held in m_purchaser is the seller, so the seller and
    // purchaser blocks trade places.
    const bool sales = m_type != 1;
    report->setMemoText(QStringLiteral("MemoSellerBoldData"), sales ? vendorName : purchaserName,
                        true);
    report->setMemoText(QStringLiteral("MemoSellerData"),
                        sales ? vendorDetails : purchaserDetails, true);
    // Signature and logo belong to m_vendor, so they are hidden whenever the seller block shows
    // the other party.
    report->setVisible(QStringLiteral("PictureSignatureSeller"),
                       sales && m_vendor->printsSignature());
    report->setVisible(QStringLiteral("PictureLogoSeller"), sales && m_vendor->printsLogo());
    report->setMemoText(QStringLiteral("MemoPurchaserBoldData"),
                        sales ? purchaserName : vendorName, true);
    report->setMemoText(QStringLiteral("MemoPurchaserData"),
                        sales ? purchaserDetails : vendorDetails, true);
    report->setStringVariable(QStringLiteral("dataWystawienia"), formatDateDots(m_issueDate));
    report->setStringVariable(QStringLiteral("dataKorygowanego"), formatDateDots(m_invoiceDate));
    report->setStringVariable(QStringLiteral("numer"), m_number);
    report->setStringVariable(QStringLiteral("numerKorygowanego"), m_invoiceNumber);
    report->setStringVariable(QStringLiteral("przed"), m_textBefore);
    report->setStringVariable(QStringLiteral("po"), m_textAfter);
    bindCurrentRow(*report, QStringLiteral("Sprzedawcy"), TableIndexes::Sprzedawcy);
    QString name = fileName();
    const bool ok = outputReport(outputMode, report.get(), name, pkSingle);
    return {ok, name};
}

/*
 * Produces the JPK_FA file from the database views: invoices, their rows, then the orders behind
 * advance invoices, each kind closed by a control element with its count and sum. generateContent
 * runs these stages in that order, since the invoice pass also collects the advances that
 * writeOrders later turns into orders. Each record is built as a JpkElement and handed to append,
 * which throws when writing fails, so that generateContent handles errors in one place. Sellers,
 * customers and prepared queries are kept between records to avoid repeated loading. Elements
 * appear in the file in the order of the calls.
 */
#include "JpkFa4.h"

#include "JpkQuery.h"
#include "JpkValues.h"

#include <Address.h>
#include <Attachment.h>
#include <Converter.h>
#include <IdentifierChecks.h>
#include <ILogging.h>
#include <InvoiceAdvance.h>
#include <LegacyAdvanceInvoice.h>
#include <MessageCatalogue.h>
#include <PartyDatabase.h>
#include <Purchaser.h>
#include <RecordRow.h>
#include <Statement.h>
#include <Transaction.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <stdexcept>

namespace {

const QString kFormCode = QStringLiteral("JPK_FA");
const QString kSchemaVersion = QStringLiteral("1-0");
const QString kSystemCodeNumber = QStringLiteral("4");
const QString kFormVariant = QStringLiteral("4");

// Every record of the period: the date of sale inside it, both ends included, and the
// seller's own documents.
// The view leaves out the older RR invoices and their corrections (purchases from a farmer).
const QString kPeriod = QStringLiteral(
    " WHERE INV.DATA_SPRZEDAZY >= ? AND INV.DATA_SPRZEDAZY <= ? AND INV.ID_SPRZEDAWCY = ?");

QString amount(double value)
{
    return formatFixedDot(value, 2);
}

// A failure that the user must be told about in words: the document and what is wrong.
class DocumentRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace

// The customer records of a file's invoices, read as Purchaser::load reads one but with one
// statement prepared once and one read transaction for them all: a month names a thousand
// customers, and a transaction and a prepared statement for each cost more than the reads.
class JpkCustomerReader
{
public:
    // Throws when there is no database or the statement cannot be prepared.
    JpkCustomerReader()
    {
        fb::Attachment *db = PartyDatabase::mainConnection(QStringLiteral("JpkFa4::customer"));
        if (!db)
            throw std::runtime_error("the database is not open");
        // Reading is all this transaction does, so it is opened read-only, and it stays open for
        // the reader's whole life instead of one lookup.
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
        options.readOnly = true;
        m_transaction = std::make_unique<fb::Transaction>(*db, options);
        m_transaction->start();
        m_statement = std::make_unique<fb::Statement>(
            *db, *m_transaction, QStringLiteral("SELECT * FROM KONTRAHENCI WHERE IDENT = ?"));
    }

    // The record of the ident, or null when there is none; throws when it cannot be read.
    std::shared_ptr<Purchaser> read(const QString &ident)
    {
        m_statement->bind(0, ident);
        auto cursor = m_statement->openCursor();
        if (!cursor->fetch())
            return nullptr;
        RecordRow row;
        // The columns are copied by name into a RecordRow before the cursor is closed, because the
        // same statement is bound again for the next ident.
        for (int i = 0; i < cursor->columnCount(); ++i)
            row.set(cursor->column(i).name, cursor->value(i));
        cursor->close();
        auto record = std::make_shared<Purchaser>();
        record->readRow(row);
        return record;
    }

private:
    // Members are destroyed in reverse order, so the statement, declared second, goes before the
    // transaction it was built on.
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<fb::Statement> m_statement;
};

JpkFa4::JpkFa4(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger)
    : JpkDocument(logger)
{
    // The base constructor has declared "xsi" already. "tns" is the root's own prefix and passes
    // to unprefixed children; "etd" is named explicitly for the address fields.
    declareNamespace(QStringLiteral("xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    declareNamespace(
        QStringLiteral("etd"),
        QStringLiteral(
            "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2018/08/24/eD/DefinicjeTypy/"));
    declareNamespace(QStringLiteral("tns"),
                     QStringLiteral("http://jpk.mf.gov.pl/wzor/2022/02/17/02171/"));
    // The base class takes ownership of this object. Its dates give both the period shown in the
    // header and the limits of the queries in generateContent.
    setHeader(new JpkHeader(kFormCode, QString(), kSchemaVersion, kSystemCodeNumber, kFormVariant,
                            dateFrom, dateTo));
}

JpkFa4::~JpkFa4() = default;

// Turns a false result into an exception, so the content writers need no check after each element.
// The text is the reason that the base class has kept.
void JpkFa4::append(const JpkElement &element)
{
    if (!appendToRoot(element))
        throw std::runtime_error(failureText().toStdString());
}

void JpkFa4::writeHeader(const QString &taxOfficeCode)
{
    JpkElement element = newElement(QStringLiteral("Naglowek"));
    JpkElement &form = element.appendChild(QStringLiteral("KodFormularza"));
    form.setText(header()->getFormCode());
    form.setAttribute(QStringLiteral("kodSystemowy"), header()->systemCode());
    form.setAttribute(QStringLiteral("wersjaSchemy"), header()->getSchemaVersion());
    setTextElement(element, QStringLiteral("WariantFormularza"), header()->getFormVariant());
    setTextElement(element, QStringLiteral("CelZlozenia"), QStringLiteral("1"));
    // The moment of creation in UTC, as the "Z" of the schema's date-time says.
    setTextElement(element, QStringLiteral("DataWytworzeniaJPK"),
                   currentDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    // The period goes out as dates alone, and generateContent likewise passes only the date parts
    // to the queries, so the time of day in the header's values has no effect.
    setTextElement(element, QStringLiteral("DataOd"),
                   formatDateIso(header()->getDateFrom().date()));
    setTextElement(element, QStringLiteral("DataDo"), formatDateIso(header()->getDateTo().date()));
    setTextElement(element, QStringLiteral("KodUrzedu"), taxOfficeCode);
    // The result is not returned, but a failure is not lost: its reason stays in failureText and
    // every later append is refused because of it.
    appendToRoot(element);
}

bool JpkFa4::writeSubject(const Vendor &vendor, const QString &)
{
    // Checked before anything is built, so a refusal leaves the file untouched.
    if (!vendor.hasCompleteAddress())
        return false;
    JpkElement subject = newElement(QStringLiteral("Podmiot1"));
    JpkElement &identity = subject.appendChild(QStringLiteral("IdentyfikatorPodmiotu"));
    setTextElement(identity, QStringLiteral("NIP"), normalizeNip(vendor.getNip()));
    setTextElement(identity, QStringLiteral("PelnaNazwa"), leftText(vendor.getCompany(), 240));
    JpkElement &address = subject.appendChild(QStringLiteral("AdresPodmiotu"));
    const Address &a = vendor.getAddress();
    // Names given with "etd:" keep that prefix, although their parent is a "tns:" element. Country
    // and place are written in any case; the other parts of the address are left out when empty.
    setTextElement(address, QStringLiteral("etd:KodKraju"), a.getCountryCode());
    addTextElement(address, QStringLiteral("etd:Wojewodztwo"), a.getProvince());
    addTextElement(address, QStringLiteral("etd:Powiat"), a.getDistrict());
    addTextElement(address, QStringLiteral("etd:Gmina"), a.getCommune());
    addTextElement(address, QStringLiteral("etd:Ulica"), a.getStreet());
    addTextElement(address, QStringLiteral("etd:NrDomu"), a.getHouseNumber());
    addTextElement(address, QStringLiteral("etd:NrLokalu"), a.getFlatNumber());
    setTextElement(address, QStringLiteral("etd:Miejscowosc"), a.getPlace(false));
    addTextElement(address, QStringLiteral("etd:KodPocztowy"), a.getPostalCode());
    return appendToRoot(subject);
}

// Runs the invoice, row and order stages and reports any exception as false. Elements written
// before a failure remain in the temporary file, so a false result means the content is incomplete
// and should not be saved.
bool JpkFa4::generateContent(const QString &sellerIdent)
{
    // The values follow the order of the question marks in kPeriod: first day, last day, seller.
    const QVariantList period{header()->getDateFrom().date(), header()->getDateTo().date(),
                              sellerIdent};
    try {
        const bool invoices
            = writeInvoices(QStringLiteral("SELECT * FROM V_JPK_FA INV") + kPeriod, period);
        // Customers are looked up only while invoices are written, so the reader with its
        // statement and transaction is let go before the rows are read. The records already read
        // stay in m_customers.
        m_customerReader.reset();
        if (!invoices)
            return false;
        // The documents of the period first, then the rows of each: the same rows as reading
        // from the rows' side, at the cost of the period's documents only.
        if (!writeInvoiceRows(QStringLiteral("SELECT POS.*, INV.DATA_SPRZEDAZY FROM V_JPK_FA INV "
                                             "LEFT JOIN V_JPK_FA_POSITIONS POS "
                                             "ON POS.NR_FAKTURY = INV.NR_FAKTURY")
                                  + kPeriod + QStringLiteral(" AND POS.NR_FAKTURY IS NOT NULL"),
                              period))
            return false;
        return writeOrders();
    } catch (const DocumentRefused &e) {
        // This handler has to stand before the one for std::exception, from which DocumentRefused
        // derives; otherwise the user would never get its text through failureText.
        setFailure(QString::fromStdString(e.what()));
        if (logger())
            logger()->error(QStringLiteral("JpkFa4::generateContent ") + failureText());
        return false;
    } catch (const std::exception &e) {
        // A file that cannot be written has its reason kept for the user already; a read
        // failure is only logged, its text being the server's.
        if (logger())
            logger()->error(QStringLiteral("JpkFa4::generateContent ")
                            + QString::fromStdString(e.what()));
        return false;
    }
}

// Returns the customer from the cache, reading it on first use. Null means that the ident is empty
// or that no such record exists. The pointer belongs to m_customers and must not be deleted by the
// caller.
const Purchaser *JpkFa4::customer(const QString &ident)
{
    if (ident.isEmpty())
        return nullptr;
    auto it = m_customers.constFind(ident);
    if (it == m_customers.constEnd()) {
        // Created on the first real lookup. Its constructor throws when there is no database, and
        // that exception ends the whole generation.
        if (!m_customerReader)
            m_customerReader = std::make_unique<JpkCustomerReader>();
        std::shared_ptr<Purchaser> record = m_customerReader->read(ident);
        if (!record) {
            // Once for each customer that is gone, not for each of its documents.
            showNumberedMessage(112);
            if (logger())
                logger()->error(QStringLiteral("JpkFa4 the customer \"") + ident
                                + QStringLiteral("\" named by a document does not exist"));
        }
        // A missing customer is stored too, as a null record. The next document with the same
        // ident finds the entry and neither queries again nor repeats the message.
        it = m_customers.insert(ident, record);
    }
    return it.value().get();
}

bool JpkFa4::writeInvoices(const QString &sql, const QVariantList &parameters)
{
    JpkQuery query(sql, parameters);
    // The orders are the advance invoices that are not final and bear the number of an
    // invoice of the period, as joining the invoices to the advances would give them; looked
    // up here by each invoice's number, they cost no second read of the period's invoices.
    std::unique_ptr<JpkQuery> advances;
    const QString advancesSql
        = QStringLiteral("SELECT IA.NR_FAKTURY, IA.BRUTTO FROM V_INVOICE_ADVANCE_ALL IA "
                         "WHERE IA.NR_FAKTURY = ? AND IA.KONCOWA = '0'");
    // The list belongs to one run; without this a second call would bring the orders of the first
    // one along.
    m_advances.clear();
    int count = 0;
    double total = 0.0;
    while (query.next()) {
        const QString sellerIdent = query.getString("ID_SPRZEDAWCY");
        auto seller = m_sellers.value(sellerIdent);
        if (!seller) {
            seller = std::make_shared<Vendor>();
            // A seller that cannot be loaded is replaced by a new blank one, so nothing half read
            // is used. It is cached like the others and not loaded again for the next invoice.
            if (!seller->load(sellerIdent, true))
                seller = std::make_shared<Vendor>();
            m_sellers.insert(sellerIdent, seller);
        }
        writeInvoice(query, *seller);
        // Adds up the same column that writeInvoice shows as P_15. The invoice has been appended
        // by now, as a failure would have thrown, so sum and count cover written invoices only.
        total += query.getDouble("KWOTA_BRUTTO");
        ++count;
        // A row without a number can have no advances looked up for it, though it is still counted
        // as an invoice.
        if (!query.isNull("NR_FAKTURY")) {
            const QVariantList number{query.getString("NR_FAKTURY")};
            if (advances)
                advances->rerun(number);
            else
                advances = std::make_unique<JpkQuery>(advancesSql, number);
            // One invoice may match several advances, and each becomes an entry of its own. The
            // entries keep the order of the invoices, which is then the order of the orders in the
            // file.
            while (advances->next())
                m_advances.append(
                    {advances->getString("NR_FAKTURY"), advances->getDouble("BRUTTO")});
        }
    }
    // The schema has no file without an invoice: the tax office would refuse it.
    if (count == 0)
        throw DocumentRefused(QStringLiteral("W wybranym okresie sprzedawca nie ma faktur: plik "
                                             "JPK_FA musi zawierać co najmniej jedną fakturę.")
                                  .toStdString());
    writeInvoiceControl(count, total);
    return true;
}

// Builds one invoice from a view row. The type in TYP decides which amounts and marks appear, and
// RODZAJ_FAKTURY decides about the data of corrections and advances. A currency that is not
// accepted throws and so refuses the whole file, not just this invoice.
void JpkFa4::writeInvoice(const JpkQuery &row, const Vendor &seller)
{
    const QString number = row.getString("NR_FAKTURY");
    // Trimmed and translated before the check, because the sign "zł" is not a currency code: " zł
    // " becomes "PLN" and passes as such.
    QString currency = row.getString("WALUTA").trimmed();
    if (currency == QStringLiteral("zł"))
        currency = QStringLiteral("PLN");
    if (!isJpkCurrencyCode(currency))
        throw DocumentRefused(QStringLiteral("Dokument %1: waluta \"%2\" nie jest kodem waluty "
                                             "ISO 4217.")
                                  .arg(number, currency)
                                  .toStdString());
    // May be null. The invoice is still written then, only without the buyer's fields P_3A, P_3B,
    // P_5A and P_5B.
    const Purchaser *buyer = customer(row.getString("ID_KONTRAHENTA"));
    const int typ = row.getInt("TYP");
    // Types 3 to 6 are the margin documents. They get no P_13 or P_14 amounts here and no P_12
    // rate in writeInvoiceRows, which tests the same range.
    const bool margin = typ >= 3 && typ <= 6;

    JpkElement invoice = newElement(QStringLiteral("Faktura"));
    setTextElement(invoice, QStringLiteral("KodWaluty"), currency);
    setTextElement(invoice, QStringLiteral("P_1"), formatDateIso(row.getDate("DATA_WYST")));
    setTextElement(invoice, QStringLiteral("P_2A"), jpkText(number));
    if (buyer) {
        // The company name comes first; the person's name is used only when the company is empty.
        const QString name
            = buyer->getCompany().isEmpty() ? buyer->getPersonName() : buyer->getCompany();
        addTextElement(invoice, QStringLiteral("P_3A"), jpkText(name.trimmed()));
        addTextElement(invoice, QStringLiteral("P_3B"),
                       jpkText(buyer->getAddress().getOneLine(false).trimmed()));
    }
    setTextElement(invoice, QStringLiteral("P_3C"), jpkText(seller.getCompany()));
    setTextElement(invoice, QStringLiteral("P_3D"), jpkText(seller.getAddress().getOneLine(false)));
    addTextElement(invoice, QStringLiteral("P_4A"),
                   findEuVatPrefix(seller.getAddress().getCountryCode()));
    addTextElement(invoice, QStringLiteral("P_4B"),
                   taxNumberCharacters(normalizeNip(seller.getNip())));
    if (buyer) {
        addTextElement(invoice, QStringLiteral("P_5A"),
                       findEuVatPrefix(buyer->getAddress().getCountryCode()));
        addTextElement(invoice, QStringLiteral("P_5B"),
                       taxNumberCharacters(normalizeNip(buyer->getNip())));
    }
    // An invalid date leaves P_6 out altogether.
    const QDate saleDate = row.getDate("DATA_SP");
    if (saleDate.isValid())
        addTextElement(invoice, QStringLiteral("P_6"), formatDateIso(saleDate));

    const bool foreign = currency != QLatin1String("PLN");
    // Writes the element even for a zero amount, unlike addTextElement, so the tax fields of a
    // document type are complete.
    auto always = [&](const char *name, const QString &value) {
        setTextElement(invoice, QString::fromLatin1(name), value);
    };
    // The W fields are written only for a currency other than PLN, and even then an amount of
    // "0.00" is dropped. An invoice in EUR with tax only at the 23 rate gets P_14_1W but neither
    // P_14_2W nor P_14_3W.
    auto converted = [&](const char *name, const char *column) {
        if (foreign)
            addTextElement(invoice, QString::fromLatin1(name), amount(row.getDouble(column)));
    };
    // Type 7 shows just the 0 rate and exempt bases. Types 3 to 6 match neither branch and go
    // straight on to P_15.
    if (typ == 7) {
        always("P_13_6", amount(row.getDouble("KWOTA_NETTO_STAWKA_0")));
        always("P_13_7", amount(row.getDouble("KWOTA_NETTO_ZWOLNIENIE")));
    } else if (!margin) {
        always("P_13_1", amount(row.getDouble("KWOTA_NETTO_STAWKA_23")));
        always("P_14_1", amount(row.getDouble("KWOTA_VAT_STAWKA_23")));
        converted("P_14_1W", "KWOTA_VAT_STAWKA_23_C");
        always("P_13_2", amount(row.getDouble("KWOTA_NETTO_STAWKA_8")));
        always("P_14_2", amount(row.getDouble("KWOTA_VAT_STAWKA_8")));
        converted("P_14_2W", "KWOTA_VAT_STAWKA_8_C");
        always("P_13_3", amount(row.getDouble("KWOTA_NETTO_STAWKA_5")));
        always("P_14_3", amount(row.getDouble("KWOTA_VAT_STAWKA_5")));
        converted("P_14_3W", "KWOTA_VAT_STAWKA_5_C");
        // No column stands behind these two; they are constant zeros that complete the sequence of
        // rates.
        always("P_13_4", QStringLiteral("0.00"));
        always("P_14_4", QStringLiteral("0.00"));
        always("P_13_5", amount(row.getDouble("KWOTA_NETTO_NIEDOTYCZY")));
        always("P_13_6", amount(row.getDouble("KWOTA_NETTO_STAWKA_0")));
        always("P_13_7", amount(row.getDouble("KWOTA_NETTO_ZWOLNIENIE")));
    }
    always("P_15", amount(row.getDouble("KWOTA_BRUTTO")));
    always("P_16", boolText(typ == 8));
    always("P_17", boolText(typ == 9));
    always("P_18", boolText(typ == 7));
    always("P_18A", boolText(row.getBool("SPLIT_PAYMENT")));
    const bool exempt = row.getInt("KWOTA_NETTO_ZWOLNIENIE") > 0;
    always("P_19", boolText(exempt));
    if (exempt) {
        static const char *const basis[] = {"P_19A", "P_19B", "P_19C"};
        // The value picks the element: 0 gives P_19A, 1 gives P_19B and 2 gives P_19C. Any other
        // value writes no basis, and the range test also keeps the index inside the array.
        const int kind = row.getInt("TYP_ZWOLNIENIA");
        // The schema's texts hold at least one character: an empty basis is left out.
        if (kind >= 0 && kind <= 2)
            addTextElement(invoice, QString::fromLatin1(basis[kind]),
                           jpkText(row.getString("PODSTAWA_ZWOLNIENIA").trimmed()));
    }
    for (const char *name : {"P_20", "P_21", "P_22", "P_23"})
        always(name, QStringLiteral("false"));
    // Of the margin types, 3 sets P_106E_2, while 4, 5 and 6 set P_106E_3 and name their procedure
    // in P_106E_3A. For type 5 that is false, true and the text about works of art.
    always("P_106E_2", boolText(typ == 3));
    always("P_106E_3", boolText(typ >= 4 && typ <= 6));
    if (typ == 4)
        always("P_106E_3A", QStringLiteral("procedura marży - towary używane"));
    else if (typ == 5)
        always("P_106E_3A", QStringLiteral("procedura marży - dzieła sztuki"));
    else if (typ == 6)
        always("P_106E_3A",
               QStringLiteral("procedura marży - przedmioty kolekcjonerskie i antyki"));
    const QString kind = row.getString("RODZAJ_FAKTURY").trimmed();
    always("RodzajFaktury", kind);
    if (kind == QLatin1String("KOREKTA")) {
        // The schema wants the corrected invoice's number whenever the correction's data are
        // given, and no empty texts.
        const QString corrected = row.getString("NR_KORYG").trimmed();
        // Without the corrected invoice's number the reason and the period are left out as well,
        // even if the row holds them.
        if (!corrected.isEmpty()) {
            addTextElement(invoice, QStringLiteral("PrzyczynaKorekty"),
                           jpkText(row.getString("PRZYCZYNA_KOREKTY").trimmed()));
            always("NrFaKorygowanej", jpkText(corrected));
            // The column is read twice: as a date when it holds a valid one, otherwise as plain
            // text, which is written as it stands after trimming. If that is empty too, the
            // element is left out.
            const QDate correctedDate = row.getDate("DATA_KORYG");
            addTextElement(invoice, QStringLiteral("OkresFaKorygowanej"),
                           correctedDate.isValid()
                               ? formatDateIso(correctedDate)
                               : jpkText(row.getString("DATA_KORYG").trimmed()));
        }
    } else if (kind == QLatin1String("ZAL") || !row.isNull("IS_KSEF_PATTERN")) {
        // An advance invoice and a final invoice (a "VAT" row of an advance chain, the only
        // ones with a pattern mark) name the chain's earlier advance invoices.
        const QString previous = row.getBool("IS_KSEF_PATTERN")
                                     ? InvoiceAdvanceLegacy::previousNumbersText(number)
                                     : InvoiceAdvance::getPreviousNumbers(number);
        // The numbers come from InvoiceAdvanceLegacy when IS_KSEF_PATTERN is true and from
        // InvoiceAdvance otherwise. No element is written when the text is empty.
        addTextElement(invoice, QStringLiteral("NrFaZaliczkowej"), jpkText(previous));
    }
    append(invoice);
}

// The caller refuses a period without invoices before this point, so the count is at least 1.
void JpkFa4::writeInvoiceControl(int count, double total)
{
    JpkElement control = newElement(QStringLiteral("FakturaCtrl"));
    setTextElement(control, QStringLiteral("LiczbaFaktur"), QString::number(count));
    setTextElement(control, QStringLiteral("WartoscFaktur"), amount(total));
    append(control);
}

// Writes the rows that pass the filters and then their control element. Errors arrive as
// exceptions, so a normal return is true, even when no row was written.
bool JpkFa4::writeInvoiceRows(const QString &sql, const QVariantList &parameters)
{
    JpkQuery query(sql, parameters);
    int count = 0;
    double total = 0.0;
    while (query.next()) {
        const int typ = query.getInt("TYP");
        const QString code = jpkRateCode(query.getString("STAWKA_VAT"));
        // Skipped rows leave through continue before the sums at the end of the loop. With five
        // rows, one of them with quantity 0, the control element says 4 and leaves that row's NET
        // out.
        if (!isJpkRowEligible(typ, code))
            continue;
        const double quantity = query.getDouble("ILOSC");
        const double netUnit = query.getDouble("NET_UNIT");
        if (quantity == 0.0 || netUnit == 0.0)
            continue;
        JpkElement row = newElement(QStringLiteral("FakturaWiersz"));
        setTextElement(row, QStringLiteral("P_2B"), jpkText(query.getString("NR_FAKTURY")));
        addTextElement(row, QStringLiteral("P_7"),
                       jpkText(query.getString("NAZWA_TOWARU").trimmed()));
        addTextElement(row, QStringLiteral("P_8A"), jpkText(query.getString("MIARA").trimmed()));
        setTextElement(row, QStringLiteral("P_8B"), formatQuantity6(quantity));
        setTextElement(row, QStringLiteral("P_9A"), amount(netUnit));
        setTextElement(row, QStringLiteral("P_9B"), amount(query.getDouble("GROSS_UNIT")));
        setTextElement(row, QStringLiteral("P_10"), QStringLiteral("0.00"));
        setTextElement(row, QStringLiteral("P_11"), amount(query.getDouble("NET")));
        setTextElement(row, QStringLiteral("P_11A"), amount(query.getDouble("GROSS")));
        // Rows of margin documents carry no tax rate.
        if (typ < 3 || typ > 6) {
            const QString rate = jpkInvoiceRowRate(typ, code);
            // Tested here because setTextElement would write an empty P_12 for an empty rate.
            if (!rate.isEmpty())
                setTextElement(row, QStringLiteral("P_12"), rate);
        }
        append(row);
        total += query.getDouble("NET");
        ++count;
    }
    // Written even for a count of 0, in contrast to the control element of the orders.
    writeInvoiceRowControl(count, total);
    return true;
}

void JpkFa4::writeInvoiceRowControl(int count, double total)
{
    JpkElement control = newElement(QStringLiteral("FakturaWierszCtrl"));
    setTextElement(control, QStringLiteral("LiczbaWierszyFaktur"), QString::number(count));
    setTextElement(control, QStringLiteral("WartoscWierszyFaktur"), amount(total));
    append(control);
}

// Turns the advances collected by writeInvoices into orders with their rows. It must run after
// that method, as it does no search of its own for advance invoices.
bool JpkFa4::writeOrders()
{
    int count = 0;
    double total = 0.0;
    for (const auto &[number, gross] : std::as_const(m_advances)) {
        JpkElement order = newElement(QStringLiteral("Zamowienie"));
        setTextElement(order, QStringLiteral("P_2AZ"), jpkText(number));
        setTextElement(order, QStringLiteral("WartoscZamowienia"), amount(gross));
        // The rows are nested inside the order, so they are added to the tree first and the whole
        // is appended afterwards. An order left without rows can thus still be dropped before any
        // of it reaches the file, and it is not counted.
        const int rows = writeOrderRows(
            order,
            QStringLiteral("SELECT NAZWA_TOWARU, MIARA, ILOSC, NET_UNIT, NET, STAWKA_VAT, GROSS, "
                           "TYP FROM V_JPK_FA_POSITIONS_ZAL WHERE NR_FAKTURY = ?"),
            {number});
        // The schema has no order without rows.
        if (rows == 0)
            continue;
        append(order);
        total += gross;
        ++count;
    }
    // The prepared query is released after the last order. m_orderRowsSql keeps its text, but
    // writeOrderRows tests the pointer first and will prepare a new query.
    m_orderRows.reset();
    // Nor a control element without an order.
    if (count > 0)
        writeOrderControl(count, total);
    return true;
}

// Adds the eligible rows to the order and returns how many were added; zero tells writeOrders to
// discard the order.
int JpkFa4::writeOrderRows(JpkElement &order, const QString &sql, const QVariantList &parameters)
{
    // Preparing a statement over the rows' view costs more than running it for one order.
    if (m_orderRows && m_orderRowsSql == sql) {
        m_orderRows->rerun(parameters);
    } else {
        m_orderRows.reset();
        m_orderRows = std::make_unique<JpkQuery>(sql, parameters);
        // Stored only after the query has been created. If its constructor throws, m_orderRows is
        // null and the next call starts afresh.
        m_orderRowsSql = sql;
    }
    JpkQuery &query = *m_orderRows;
    int written = 0;
    while (query.next()) {
        const int typ = query.getInt("TYP");
        const QString code = jpkRateCode(query.getString("STAWKA_VAT"));
        if (!isJpkRowEligible(typ, code))
            continue;
        const double quantity = query.getDouble("ILOSC");
        const double netUnit = query.getDouble("NET_UNIT");
        if (quantity == 0.0 || netUnit == 0.0)
            continue;
        // The child is created only after the filters have passed, so a skipped row leaves no
        // empty element in the order.
        JpkElement &row = order.appendChild(QStringLiteral("ZamowienieWiersz"));
        addTextElement(row, QStringLiteral("P_7Z"),
                       jpkText(query.getString("NAZWA_TOWARU").trimmed()));
        addTextElement(row, QStringLiteral("P_8AZ"), jpkText(query.getString("MIARA").trimmed()));
        setTextElement(row, QStringLiteral("P_8BZ"), formatQuantity6(quantity));
        setTextElement(row, QStringLiteral("P_9AZ"), amount(netUnit));
        const double net = query.getDouble("NET");
        setTextElement(row, QStringLiteral("P_11NettoZ"), amount(net));
        // The tax is not read from a column but taken as gross less net: 123.00 and 100.00 give
        // 23.00.
        setTextElement(row, QStringLiteral("P_11VatZ"), amount(query.getDouble("GROSS") - net));
        // The rate depends on the code alone here, whereas writeInvoiceRows also considers the
        // document type.
        const QString rate = jpkSchemaRate(code);
        if (!rate.isEmpty())
            setTextElement(row, QStringLiteral("P_12Z"), rate);
        ++written;
    }
    return written;
}

// Reached only when at least one order was written. The sum is that of the advances' gross
// amounts, not of the rows, and leaves out orders dropped for having no rows.
void JpkFa4::writeOrderControl(int count, double total)
{
    JpkElement control = newElement(QStringLiteral("ZamowienieCtrl"));
    setTextElement(control, QStringLiteral("LiczbaZamowien"), QString::number(count));
    setTextElement(control, QStringLiteral("WartoscZamowien"), amount(total));
    append(control);
}

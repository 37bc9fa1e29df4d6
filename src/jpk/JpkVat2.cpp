/*
 * Builds the JPK_V7M and JPK_V7K files: a VAT declaration, monthly or quarterly, and the sales and
 * purchase registers. Rows come from two database views into SalesRecord and PurchaseRecord
 * vectors, and purchases that call for self-assessment are added to the sales as rows of their
 * own. fillDeclaration sums these rows into a DeclarationClass, which writeDeclaration turns into
 * XML, and generateContent writes the registers, taking over the rows fillDeclaration kept when
 * period and seller are the same. Customers and suppliers are cached in m_parties for both steps.
 * Inner helpers report failure by throwing; fillDeclaration and generateContent catch that and
 * return false. The concrete classes at the end supply codes, namespaces and the first day of the
 * declaration's period.
 */
#include "JpkVat2.h"

#include "DeclarationClass.h"
#include "JpkQuery.h"
#include "JpkSalesLines.h"
#include "JpkV7Rules.h"

#include <Converter.h>
#include <IdentifierChecks.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <PurchaserRecords.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <memory>
#include <stdexcept>

namespace {

// The three placeholders are bound in this order: first day, last day, seller ident; both days
// belong to the range. Ordering by the length of the number before the number itself puts "9/2021"
// ahead of "10/2021", which plain text order would reverse. addSelfAssessedSales repeats this
// order in memory, so the two must change together.
const QString kPeriodAndOrder = QStringLiteral(
    " WHERE INV.DATA_SPRZEDAZY >= ? AND INV.DATA_SPRZEDAZY <= ? AND INV.ID_SPRZEDAWCY = ?"
    " ORDER BY INV.DATA_SPRZEDAZY, CHAR_LENGTH(INV.NR_FAKTURY), INV.NR_FAKTURY");
// The older RR invoices (types 5 and 9) and their corrections stand in the sales register's
// table, but they document purchases from a farmer: they are declared among the purchases.
const QString kSalesSelect = QStringLiteral(
    "SELECT * FROM V_REJESTR_FAKTUR_ALL_SUMAN INV WHERE INV.RODZAJ IS DISTINCT FROM 5 AND "
    "INV.RODZAJ IS DISTINCT FROM 9 AND");
// Has no condition of its own, so kPeriodAndOrder is appended whole, with its WHERE; the alias INV
// is what that clause refers to.
const QString kPurchaseSelect = QStringLiteral("SELECT * FROM V_ZESTAWIENIE_FAKTUR_ZAK INV");
// The "etd" namespace differs by generation: the first path goes with system codes "(1)", the
// second with "(2)", the third with "(3)".
const QString kEtdPath1
    = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2020/03/11/eD/DefinicjeTypy/");
const QString kEtdPath2
    = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2021/06/08/eD/DefinicjeTypy/");
const QString kEtdPath3
    = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/");

// Bits of SalesRecord::flags, read from JPK_FLAG, which may be combined: 5 means kFlagTp and
// kFlagFp together. A row with kFlagFp is listed in the register, but its amounts stay out of the
// declaration and its tax out of the control sum.
const int kFlagTp = 1;
const int kFlagSw = 2;
const int kFlagFp = 4;
const int kFlagWew = 8;

QString amount(double value)
{
    return formatFixedDot(value, 2);
}

// Declaration boxes are whole numbers, unlike the register's K_ elements, which go through
// amount() with two decimals.
QString whole(std::int32_t value)
{
    return QString::number(value);
}

// notApplicableEu, euVatBuyer and zeroRateBox are not read from the view but set by
// splitNotTaxable, so that has to run on the records before their amounts are worked out here.
JpkV7SalesColumns salesColumns(const JpkVat2::SalesRecord &r)
{
    JpkV7SalesColumns c;
    c.exempt = r.exempt;
    c.zero = r.zero;
    c.notApplicable = r.notApplicable;
    c.notApplicableEu = r.notApplicableEu;
    c.net5 = r.net5;
    c.vat5 = r.vat5;
    c.net8 = r.net8;
    c.vat8 = r.vat8;
    c.net23 = r.net23;
    c.vat23 = r.vat23;
    c.netX = r.netX;
    c.vatX = r.vatX;
    c.euVatBuyer = r.euVatBuyer;
    c.zeroRateBox = r.zeroRateBox;
    return c;
}

// What a sales row puts into its K_ elements: a sales document's by its class, a
// self-assessed purchase's in the boxes of its kind.
JpkV7SalesRow salesAmounts(const JpkVat2::SalesRecord &r)
{
    // Zero marks an ordinary sales document. The field holds the JpkSelfAssessment kind as an
    // integer, so a kind that is to reach this branch must not have the value 0.
    if (r.selfAssessed != 0)
        return jpkV7SelfAssessedAmounts(JpkSelfAssessment(r.selfAssessed), r.selfNet, r.selfVat);
    return jpkV7SalesAmounts(r.typ, r.rodzaj, salesColumns(r));
}

// The number a purchase is listed under: the supplier's own for a purchase invoice (type 11)
// that has one, else the program's.
QString purchaseNumber(const JpkVat2::PurchaseRecord &r, bool *typeIsNumber = nullptr)
{
    // With type "11" and supplier number "FV/7" the result is "FV/7"; with type "11" and no
    // supplier number, or with type "32", it is the program's own number. A type that is not
    // numeric also falls back to the own number, and typeIsNumber lets the caller tell that case
    // apart.
    bool isNumber = false;
    const int typeCode = r.type.toInt(&isNumber);
    if (typeIsNumber)
        *typeIsNumber = isNumber;
    return isNumber && typeCode == 11 && !r.supplierNumber.isEmpty() ? r.supplierNumber : r.number;
}

// The text shown to the user when an amount has a VAT rate that no box takes. Callers collect the
// document numbers over the whole loop first, so one message names them together.
QString otherRateRefusal(const QStringList &documents)
{
    return QStringLiteral("Kwoty ze stawką VAT, której nie przewiduje żadne pole deklaracji "
                          "(inną niż 23%, 22%, 8%, 7%, 5%, 0%, zw, np), w dokumentach: ")
           + documents.join(QStringLiteral(", "));
}

} // namespace

// The header set here carries the first generation's version fields. The later generations replace
// them in their own constructors, and the period methods read their dates from this header.
JpkVat2::JpkVat2(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
                 const QString &purposeText, const QString &systemCodeText, bool declaration,
                 bool registers, bool ksef, bool bfk)
    : JpkDocument(logger)
    , purpose(purposeText)
    , withDeclaration(declaration)
    , withRegister(registers)
    , ksefMarking(ksef)
    , bfkForOff(bfk)
{
    setHeader(new JpkHeader(QStringLiteral("JPK_VAT"), systemCodeText, QStringLiteral("1-2E"),
                            QStringLiteral("1"), QStringLiteral("1"), dateFrom, dateTo));
}

JpkVat2::~JpkVat2() = default;

void JpkVat2::declareNamespaces(const QString &etd, const QString &tns)
{
    declareNamespace(QStringLiteral("etd"), etd);
    declareNamespace(QStringLiteral("tns"), tns);
}

// Changes the three version fields and carries over the form code, system code text and both
// dates. The new header is built in full before setHeader is called, so the old one is not read
// after it has been replaced.
void JpkVat2::replaceHeader(const QString &schemaVersion, const QString &systemCodeNumber,
                            const QString &formVariant)
{
    const JpkHeader *old = header();
    setHeader(new JpkHeader(old->getFormCode(), old->getSystemCodeText(), schemaVersion,
                            systemCodeNumber, formVariant, old->getDateFrom(), old->getDateTo()));
}

// Right only for the last month of a quarter: March gives 3 / 3 = 1 and December 12 / 3 = 4, but
// February would give 0. The quarterly classes refuse other months in declarationRefusal, which
// writeDeclaration checks before it asks for the header that uses this number.
int JpkVat2::quarter() const
{
    return header()->getDateTo().date().month() / 3;
}

// Turns a failed append into an exception, so the row loops stop at once. generateContent catches
// it; a caller of writeSalesRow or writePurchaseRow gets it directly.
void JpkVat2::append(const JpkElement &element)
{
    if (!appendToRoot(element))
        throw std::runtime_error(failureText().toStdString());
}

void JpkVat2::writeHeader(const QString &taxOfficeCode)
{
    JpkElement element = newElement(QStringLiteral("Naglowek"));
    JpkElement &form = element.appendChild(QStringLiteral("KodFormularza"));
    form.setText(header()->getFormCode());
    form.setAttribute(QStringLiteral("kodSystemowy"), header()->getSystemCodeText());
    form.setAttribute(QStringLiteral("wersjaSchemy"), header()->getSchemaVersion());
    setTextElement(element, QStringLiteral("WariantFormularza"), header()->getFormVariant());
    // The schema's date-time is UTC, as its "Z" says.
    setTextElement(element, QStringLiteral("DataWytworzeniaJPK"),
                   currentDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    setTextElement(element, QStringLiteral("NazwaSystemu"),
                   QStringLiteral("Tavrenco - Veverad Zelto"));
    JpkElement &target = element.appendChild(QStringLiteral("CelZlozenia"));
    target.setText(purpose);
    target.setAttribute(QStringLiteral("poz"), QStringLiteral("P_7"));
    setTextElement(element, QStringLiteral("KodUrzedu"), taxOfficeCode);
    // Year and month come from the end of the range. The month is therefore the last one also when
    // the range is longer than a month.
    const QDate to = header()->getDateTo().date();
    setTextElement(element, QStringLiteral("Rok"), QString::number(to.year()));
    setTextElement(element, QStringLiteral("Miesiac"), monthText(to));
    appendToRoot(element);
}

// Returns false before anything is appended when the subject's data is incomplete. A company needs
// a NIP and a name; a natural person also needs first name, surname and a valid PESEL, because the
// birth date written below is derived from the PESEL.
bool JpkVat2::writeSubject(const Vendor &vendor, const QString &email)
{
    const QString nip = normalizeNip(vendor.getNip());
    if (nip.isEmpty() || vendor.getCompany().isEmpty())
        return false;
    // Company type 0 is written as OsobaNiefizyczna, and a type other than 0 as OsobaFizyczna.
    const bool person = vendor.getCompanyType() != 0;
    if (person
        && (vendor.getFirstName().isEmpty() || vendor.getSurname().isEmpty()
            || !isValidPesel(vendor.getPesel())))
        return false;
    JpkElement subject = newElement(QStringLiteral("Podmiot1"));
    subject.setAttribute(QStringLiteral("rola"), QStringLiteral("Podatnik"));
    JpkElement &who = subject.appendChild(person ? QStringLiteral("OsobaFizyczna")
                                                 : QStringLiteral("OsobaNiefizyczna"));
    // The person's identifying elements carry the "etd:" prefix, which declareNamespaces binds,
    // while the company's have none. Email and Telefon further down are unprefixed in both cases.
    if (person) {
        setTextElement(who, QStringLiteral("etd:NIP"), nip);
        setTextElement(who, QStringLiteral("etd:ImiePierwsze"), vendor.getFirstName());
        setTextElement(who, QStringLiteral("etd:Nazwisko"), vendor.getSurname());
        setTextElement(who, QStringLiteral("etd:DataUrodzenia"), vendor.getBirthDateFromPesel());
    } else {
        setTextElement(who, QStringLiteral("NIP"), nip);
        setTextElement(who, QStringLiteral("PelnaNazwa"), leftText(vendor.getCompany(), 240));
    }
    addTextElement(who, QStringLiteral("Email"), email);
    // The schema holds a telephone of at most 16 characters; a longer one is left out.
    const QString phone = vendor.getPhone();
    if (phone.size() <= 16)
        addTextElement(who, QStringLiteral("Telefon"), phone);
    else if (logger())
        logger()->error(QStringLiteral("JpkVat2::writeSubject the telephone \"") + phone
                        + QStringLiteral("\" is longer than 16 characters and is left out"));
    return appendToRoot(subject);
}

// Reads the rows as the view gives them, in the order of the SQL. What depends on the buyer is
// left open here and filled in by splitNotTaxable.
std::vector<JpkVat2::SalesRecord> JpkVat2::readSales(const QString &sql,
                                                     const QVariantList &period) const
{
    std::vector<SalesRecord> records;
    JpkQuery query(sql, period);
    while (query.next()) {
        SalesRecord r;
        r.ident = query.getString("IDENT_KONTRAHENTA_DANE");
        r.number = query.getString("NR_FAKTURY");
        r.ksefNumber = query.getString("NUMER_KSEF").trimmed();
        r.issued = query.getDate("DATA_WYST");
        r.sold = query.getDate("DATA_SPRZEDAZY");
        r.rodzaj = query.getInt("RODZAJ");
        r.flags = query.getInt("JPK_FLAG");
        r.typ = query.getInt("TYP");
        r.splitPayment = query.getInt("SPLIT_PAYMENT");
        // The columns GTU_01 to GTU_13 become bits 0 to 12 of one number: GTU_06 sets 1 << 5 = 32.
        // writeSalesRecords unpacks them with the same k - 1 shift, so both loops must keep the
        // same range.
        for (int k = 1; k <= 13; ++k) {
            // The column name is held in a local variable because constData() points into it and
            // must stay valid through the getInt call.
            const QByteArray column
                = QStringLiteral("GTU_%1").arg(k, 2, 10, QLatin1Char('0')).toLatin1();
            if (query.getInt(column.constData()) > 0)
                r.gtu |= quint16(1u << (k - 1));
        }
        r.exempt = query.getDouble("KWOTA_NETTO_ZWOLNIENIE");
        r.zero = query.getDouble("KWOTA_NETTO_STAWKA_0");
        r.notApplicable = query.getDouble("KWOTA_NETTO_NIEDOTYCZY");
        r.net5 = query.getDouble("KWOTA_NETTO_STAWKA_5");
        r.vat5 = query.getDouble("KWOTA_VAT_STAWKA_5");
        r.net8 = query.getDouble("KWOTA_NETTO_STAWKA_8");
        r.vat8 = query.getDouble("KWOTA_VAT_STAWKA_8");
        r.net23 = query.getDouble("KWOTA_NETTO_STAWKA_23");
        r.vat23 = query.getDouble("KWOTA_VAT_STAWKA_23");
        r.netX = query.getDouble("KWOTA_NETTO_STAWKA_X");
        r.vatX = query.getDouble("KWOTA_VAT_STAWKA_X");
        records.push_back(std::move(r));
    }
    return records;
}

// Completes the records with what depends on the buyer: the box of a 0 % amount and the part of an
// amount outside Polish tax that belongs to EU buyers. It has to run after readSales and before
// salesAmounts. The buyers it looks up land in m_parties, so loadParties does not ask for them
// again.
void JpkVat2::splitNotTaxable(std::vector<SalesRecord> &records)
{
    JpkSalesLines lines;
    for (SalesRecord &r : records) {
        // The kind of an advance chain's document or of a foreign-language invoice names no
        // buyer class: its 0 % goes where its buyer's country puts it, as on its e-invoice.
        if (r.zero != 0 && isZeroRateByBuyerKind(r.rodzaj)) {
            // A buyer that is missing or gone is treated as one with an empty country code.
            const Purchaser *buyer = party(r.ident);
            r.zeroRateBox
                = jpkZeroRateBox(buyer ? buyer->getAddress().getCountryCode() : QString());
        }
        // The buyer's EU status is needed for an amount outside Polish tax and for a
        // reverse-charge document (typ 7), even one whose notApplicable is 0. Other rows skip the
        // lookup.
        if (r.notApplicable == 0 && r.typ != 7)
            continue;
        const Purchaser *buyer = party(r.ident);
        r.euVatBuyer
            = buyer
              && isEuVatRegisteredBuyer(buyer->getAddress().getCountryCode(), buyer->getNip());
        // notApplicable itself stays the full amount; notApplicableEu is the part that the split
        // by document lines assigns to EU buyers. It is not an amount on top of the full one.
        if (r.notApplicable != 0)
            r.notApplicableEu
                = lines.split(r.number, r.notApplicable, 0, r.euVatBuyer).notApplicableEu;
    }
}

// Three dates are kept apart. The issue date is written as DataZakupu, the delivery date becomes
// the sale date of a self-assessed row, and the declared date is the column by which the period is
// chosen and the rows are sorted.
std::vector<JpkVat2::PurchaseRecord> JpkVat2::readPurchases(const QString &sql,
                                                            const QVariantList &period) const
{
    std::vector<PurchaseRecord> records;
    JpkQuery query(sql, period);
    while (query.next()) {
        PurchaseRecord r;
        r.ident = query.getString("ID_KONTRAHENTA_DANE");
        r.number = query.getString("NR_FAKTURY");
        r.supplierNumber = query.getString("ZAMOWIENIE");
        r.type = query.getString("TYPE").trimmed();
        r.event = query.getString("ZDARZENIE");
        r.issued = query.getDate("DATA_WYST");
        r.delivered = query.getDate("DATA_SP");
        r.declared = query.getDate("DATA_SPRZEDAZY");
        r.net = query.getDouble("KWOTA_NETTO");
        r.vat = query.getDouble("KWOTA_VAT");
        records.push_back(std::move(r));
    }
    return records;
}

// A missing record and a blank country both count as domestic. The code is trimmed and put in
// capitals first, so " pl" is domestic and "de" is foreign. The answer decides between the BFK and
// the other KSeF marks.
bool JpkVat2::isForeignParty(const Purchaser *record) const
{
    if (!record)
        return false;
    const QString country = record->getAddress().getCountryCode().trimmed().toUpper();
    return !country.isEmpty() && country != QLatin1String("PL");
}

// Adds to the sales a row for a purchase on which the buyer declares the output tax. The purchase
// stays in its own list as well, so it shows up on both sides. The sales must already be in the
// register's order, since the rows are inserted into place and nothing is sorted afterwards.
void JpkVat2::addSelfAssessedSales(std::vector<SalesRecord> &sales,
                                   const std::vector<PurchaseRecord> &purchases)
{
    // A self-assessed row has its delivery date in sold, so it is placed by declared, the date the
    // purchase query sorts by. A sales row is placed by sold, which was read from the column the
    // sales query sorts by.
    auto orderDate = [](const SalesRecord &r) {
        return r.selfAssessed != 0 ? r.declared : r.sold;
    };
    // The register's order: date, then the number's length, then the number.
    auto before = [&orderDate](const SalesRecord &a, const SalesRecord &b) {
        // Same keys as the ORDER BY in kPeriodAndOrder: on one day "9/05" with 4 characters comes
        // before "10/05" with 5.
        if (orderDate(a) != orderDate(b))
            return orderDate(a) < orderDate(b);
        if (a.number.size() != b.number.size())
            return a.number.size() < b.number.size();
        return a.number < b.number;
    };
    for (const PurchaseRecord &p : purchases) {
        const Purchaser *supplier = party(p.ident);
        // A supplier that is missing or gone counts as not registered for VAT in the EU, and the
        // kind is then decided from the event with that answer.
        const bool euVat = supplier
                           && isEuVatRegisteredBuyer(supplier->getAddress().getCountryCode(),
                                                     supplier->getNip());
        const JpkSelfAssessment kind = jpkSelfAssessment(p.event, euVat);
        if (kind == JpkSelfAssessment::None)
            continue;
        // The document kind, flags, GTU marks and KSeF number are not taken from the purchase and
        // keep their defaults. The amounts do not need them, because salesAmounts goes by
        // selfAssessed first.
        SalesRecord r;
        r.ident = p.ident;
        r.number = purchaseNumber(p);
        r.issued = p.issued;
        r.sold = p.delivered;
        r.declared = p.declared;
        r.selfAssessed = int(kind);
        r.selfNet = p.net;
        r.selfVat = p.vat;
        // After the sales rows it does not come before, so the documents keep their order.
        auto at = sales.begin();
        // Stops at the first row that the new one strictly precedes, so a row with equal keys
        // stays ahead of it. The search starts from the beginning for each inserted row, because
        // an insertion can move the vector's storage and invalidate the earlier position.
        while (at != sales.end() && !before(r, *at))
            ++at;
        sales.insert(at, std::move(r));
    }
}

// The order of steps matters. The sales are split before self-assessed rows join them, because
// those rows carry their own net and tax. The parties are loaded in bulk before
// addSelfAssessedSales, which looks up the supplier of each purchase and would otherwise load them
// one by one.
void JpkVat2::readRegisters(const QVariantList &period, std::vector<SalesRecord> &sales,
                            std::vector<PurchaseRecord> &purchases)
{
    // kSalesSelect already has a WHERE and ends in AND, so the leading " WHERE" of the shared
    // clause is cut off and the date condition follows the AND directly.
    sales = readSales(kSalesSelect + kPeriodAndOrder.mid(QStringLiteral(" WHERE").size()), period);
    splitNotTaxable(sales);
    purchases = readPurchases(kPurchaseSelect + kPeriodAndOrder, period);
    loadParties(sales, purchases);
    addSelfAssessedSales(sales, purchases);
}

// Sums the rows from periodStart(), which for a quarterly file lies before the register's first
// day when the file is for the quarter's last month. It throws when a document has an amount that
// no box takes, and otherwise may keep the rows for generateContent.
void JpkVat2::readDeclarationSums(const QString &sellerIdent, JpkV7DeclarationSums &sums)
{
    const QVariantList period{periodStart(), header()->getDateTo().date(), sellerIdent};
    std::vector<SalesRecord> sales;
    std::vector<PurchaseRecord> purchases;
    readRegisters(period, sales, purchases);
    QStringList refused;
    for (const SalesRecord &r : sales) {
        // The register leaves the tax of these rows out of its control sum too, so that
        // declaration and register agree.
        if (r.flags & kFlagFp)
            continue;
        const JpkV7SalesRow row = salesAmounts(r);
        // The row is still added to the sums, which does no harm: the exception after the loop
        // makes fillDeclaration drop them.
        if (row.otherRateRefused)
            refused << r.number;
        sums.addSales(row);
    }
    for (const PurchaseRecord &r : purchases)
        sums.addPurchase(isFixedAssetEvent(r.event), r.net, r.vat);
    // Thrown after the loop so that the message names every refused document, and before the rows
    // are kept, so a refused period leaves nothing behind for the register.
    if (!refused.isEmpty())
        throw std::runtime_error(otherRateRefusal(refused).toStdString());
    // The register of the same period and issuer is written from these rows.
    if (withRegister && periodStart() == header()->getDateFrom().date()) {
        // A monthly file meets this condition. A quarterly file for March does not: its
        // declaration starts on 1 January and its register on 1 March, so generateContent reads
        // its own rows. The period is stored with the rows as the key by which generateContent
        // recognises them.
        m_keptSales = std::move(sales);
        m_keptPurchases = std::move(purchases);
        m_keptPeriod = period;
    }
}

// The boxes are filled only after the sums are complete, so on failure the declaration is left as
// it was. The reason goes both to the log and to the failure text.
bool JpkVat2::fillDeclaration(const QString &sellerIdent, DeclarationClass &declaration)
{
    JpkV7DeclarationSums sums;
    try {
        readDeclarationSums(sellerIdent, sums);
    } catch (const std::exception &e) {
        const QString reason = QString::fromStdString(e.what());
        if (logger())
            logger()->error(QStringLiteral("JpkVat2::fillDeclaration ") + reason);
        setFailure(reason);
        return false;
    }
    fillDeclarationBoxes(sums, declaration);
    return true;
}

// The refusal is checked before any element is made, so a refused declaration leaves the document
// unchanged. The boxes are written as they stand in d; nothing is summed here.
bool JpkVat2::writeDeclaration(DeclarationClass &d)
{
    const QString refusal = declarationRefusal();
    if (!refusal.isEmpty()) {
        setFailure(refusal);
        return false;
    }
    JpkElement declaration = newElement(QStringLiteral("Deklaracja"));
    writeDeclarationHeader(declaration.appendChild(QStringLiteral("Naglowek")));
    JpkElement &p = declaration.appendChild(QStringLiteral("PozycjeSzczegolowe"));
    auto single = [&p](const char *name, std::int32_t value) {
        addTextElement(p, QString::fromLatin1(name), whole(value));
    };
    auto always = [&p](const char *name, std::int32_t value) {
        setTextElement(p, QString::fromLatin1(name), whole(value));
    };
    auto pair
        = [&p](const char *base, const char *tax, std::int32_t baseValue, std::int32_t taxValue) {
              addAmountPair(p, QString::fromLatin1(base), QString::fromLatin1(tax),
                            whole(baseValue), whole(taxValue));
          };
    auto yes = [&p](const char *name, bool value) {
        if (value)
            setTextElement(p, QString::fromLatin1(name), QStringLiteral("1"));
    };
    // DeclarationFlag can also be unset. Unset and false both leave the element out, so the two
    // cannot be told apart in the file.
    auto flag = [&p](const char *name, const DeclarationFlag &value) {
        if (value.isSet() && value.value())
            setTextElement(p, QString::fromLatin1(name), QStringLiteral("1"));
    };
    // The calls stand in the order in which the elements appear in the file. That order is not
    // purely numeric: P_540 follows P_54 and P_560 follows P_56, so a new box has to be put at its
    // proper place and not at the end.
    single("P_10", d.getP10());
    pair("P_11", "P_12", d.getP11(), d.getP12());
    pair("P_13", "P_14", d.getP13(), d.getP14());
    pair("P_15", "P_16", d.getP15(), d.getP16());
    pair("P_17", "P_18", d.getP17(), d.getP18());
    pair("P_19", "P_20", d.getP19(), d.getP20());
    single("P_21", d.getP21());
    single("P_22", d.getP22());
    pair("P_23", "P_24", d.getP23(), d.getP24());
    pair("P_25", "P_26", d.getP25(), d.getP26());
    pair("P_27", "P_28", d.getP27(), d.getP28());
    pair("P_29", "P_30", d.getP29(), d.getP30());
    pair("P_31", "P_32", d.getP31(), d.getP32());
    single("P_33", d.getP33());
    single("P_34", d.getP34());
    single("P_35", d.getP35());
    single("P_36", d.getP36());
    always("P_37", d.getP37());
    always("P_38", d.getP38());
    always("P_39", d.getP39());
    pair("P_40", "P_41", d.getP40(), d.getP41());
    pair("P_42", "P_43", d.getP42(), d.getP43());
    single("P_44", d.getP44());
    single("P_45", d.getP45());
    // Written only when it is zero or negative: -25 appears as P_46, while 25 leaves the element
    // out.
    if (d.getP46() <= 0)
        always("P_46", d.getP46());
    single("P_47", d.getP47());
    always("P_48", d.getP48());
    always("P_49", d.getP49());
    always("P_50", d.getP50());
    // A negative amount is written as 0: 120 stays 120 and -40 becomes 0.
    always("P_51", d.getP51() > 0 ? d.getP51() : 0);
    single("P_52", d.getP52());
    single("P_53", d.getP53());
    single("P_54", d.getP54());
    flag("P_540", d.getP540());
    yes("P_55", d.getP55());
    yes("P_56", d.getP56());
    flag("P_560", d.getP560());
    yes("P_57", d.getP57());
    yes("P_58", d.getP58());
    yes("P_59", d.getP59());
    single("P_60", d.getP60());
    if (!d.getP61().isEmpty())
        setTextElement(p, QStringLiteral("P_61"), d.getP61());
    single("P_62", d.getP62());
    yes("P_63", d.getP63());
    yes("P_64", d.getP64());
    yes("P_65", d.getP65());
    yes("P_66", d.getP66());
    flag("P_660", d.getP660());
    yes("P_67", d.getP67());
    // P_68 and P_69 hold reductions, so it is the positive value that becomes 0 here: -100 stays
    // -100 and 35 becomes 0.
    always("P_68", d.getP68() < 0 ? d.getP68() : 0);
    always("P_69", d.getP69() < 0 ? d.getP69() : 0);
    if (!d.getOrdzu().isEmpty())
        setTextElement(p, QStringLiteral("P_ORDZU"), d.getOrdzu());
    setTextElement(declaration, QStringLiteral("Pouczenia"), QStringLiteral("1"));
    return appendToRoot(declaration);
}

// Writes the sales rows, their control, the purchase rows and their control inside one Ewidencja
// element. Without a register it returns false at once and sets no failure text. After a later
// failure the element may already be partly or fully written, so a false result means the document
// must not be used.
bool JpkVat2::generateContent(const QString &sellerIdent)
{
    if (!withRegister)
        return false;
    const QVariantList period{header()->getDateFrom().date(), header()->getDateTo().date(),
                              sellerIdent};
    try {
        std::vector<SalesRecord> sales;
        std::vector<PurchaseRecord> purchases;
        // The kept rows are taken only when first day, last day and seller are all equal;
        // otherwise the database is read again.
        if (!m_keptPeriod.isEmpty() && m_keptPeriod == period) {
            sales = std::move(m_keptSales);
            purchases = std::move(m_keptPurchases);
        } else {
            readRegisters(period, sales, purchases);
        }
        // Cleared on both paths. The vectors have been moved from or do not fit this period, and
        // without the key a second call reads fresh rows.
        m_keptSales.clear();
        m_keptPurchases.clear();
        m_keptPeriod.clear();
        // Has to come before the first row and be matched by closeRootChild after the last one, so
        // that the rows written in between belong to Ewidencja.
        if (!openRootChild(QStringLiteral("Ewidencja")))
            throw std::runtime_error(failureText().toStdString());
        writeSalesRecords(sales);
        writePurchaseRecords(purchases);
        if (!closeRootChild())
            throw std::runtime_error(failureText().toStdString());
        // Checked after the rows are written, because writeSalesRecords collects these documents
        // on its way and the message should name them together.
        if (!m_otherRateDocuments.isEmpty())
            throw std::runtime_error(otherRateRefusal(m_otherRateDocuments).toStdString());
        return true;
    } catch (const std::exception &e) {
        const QString reason = QString::fromStdString(e.what());
        if (logger())
            logger()->error(QStringLiteral("JpkVat2::generateContent ") + reason);
        // A text set by a lower layer stays, as it is closer to the cause; append() throws that
        // same text anyway.
        if (failureText().isEmpty())
            setFailure(reason);
        return false;
    }
}

// Fills m_parties with one bulk read, so that party() finds the records without a query of its own
// for each. Idents that are empty or already cached are not asked for.
void JpkVat2::loadParties(const std::vector<SalesRecord> &sales,
                          const std::vector<PurchaseRecord> &purchases)
{
    QStringList idents;
    // Checks the cache but not the list, so a customer with three rows is listed three times; the
    // loop below deals with the repeats.
    auto ask = [&](const QString &ident) {
        if (!ident.isEmpty() && !m_parties.contains(ident))
            idents << ident;
    };
    for (const SalesRecord &r : sales)
        ask(r.ident);
    for (const PurchaseRecord &r : purchases)
        ask(r.ident);
    if (idents.isEmpty())
        return;
    QHash<QString, std::shared_ptr<Purchaser>> found;
    // When the bulk read fails, each record is loaded on its own as the rows need it.
    if (!loadPurchasers(idents, found))
        return;
    for (const QString &ident : std::as_const(idents)) {
        // The first pass over an ident caches it, found or not, and its repeats stop here. This is
        // what keeps message 112 to one showing for each customer.
        if (m_parties.contains(ident))
            continue;
        auto record = found.constFind(ident);
        if (record != found.constEnd()) {
            m_parties.insert(ident, *record);
            continue;
        }
        // Once for each customer that is gone, not for each of its rows.
        showNumberedMessage(112);
        if (logger())
            logger()->error(QStringLiteral("JpkVat2 the customer \"") + ident
                            + QStringLiteral("\" named by the register does not exist"));
        // A stored null means "known to be gone": party() then returns null without loading again
        // or showing the message again.
        m_parties.insert(ident, nullptr);
    }
}

// Returns null for an empty ident or a record that is gone, so callers must test the result. The
// object belongs to m_parties. The pointer refers to the shared record and not to the hash entry,
// so it stays valid while later lookups insert more entries.
const Purchaser *JpkVat2::party(const QString &ident)
{
    if (ident.isEmpty())
        return nullptr;
    auto it = m_parties.constFind(ident);
    if (it == m_parties.constEnd()) {
        auto record = std::make_shared<Purchaser>();
        if (!record->load(ident, false)) {
            record.reset();
            // Once for each customer that is gone, not for each of its rows.
            showNumberedMessage(112);
            if (logger())
                logger()->error(QStringLiteral("JpkVat2 the customer \"") + ident
                                + QStringLiteral("\" named by the register does not exist"));
        }
        it = m_parties.insert(ident, record);
    }
    return it.value().get();
}

// The company name is preferred. One that is empty or blank gives way to the person's name, and
// when that is empty too, the caller's text for a missing name is used as it stands.
QString JpkVat2::partyName(const Purchaser *record, const QString &missing) const
{
    QString name;
    if (record)
        name = record->getCompany().trimmed().isEmpty() ? record->getPersonName().trimmed()
                                                        : record->getCompany();
    // The schema holds names of 1 to 512 characters.
    return name.isEmpty() ? missing : leftText(name, 512);
}

// Writes rows for a query given by the caller, which must deliver the columns readSales asks for
// by name. Unlike readRegisters it adds no rows for self-assessed purchases. Exceptions pass
// through to the caller.
void JpkVat2::writeSalesRow(const QString &sql, const QVariantList &parameters)
{
    std::vector<SalesRecord> records = readSales(sql, parameters);
    splitNotTaxable(records);
    loadParties(records, {});
    writeSalesRecords(records);
}

// Writes the rows, numbered from 1, and then the control with their count and tax. The records
// must have been through splitNotTaxable, as their amounts are worked out here.
void JpkVat2::writeSalesRecords(const std::vector<SalesRecord> &records)
{
    // Taken from the first day of the file and not from the single document, so the rows of one
    // file are treated alike.
    const bool beforeJuly2021 = header()->getDateFrom().date() < QDate(2021, 7, 1);
    int count = 0;
    double vatSum = 0.0;
    for (const SalesRecord &r : records) {
        JpkElement row = newElement(QStringLiteral("SprzedazWiersz"));
        setTextElement(row, QStringLiteral("LpSprzedazy"), QString::number(count + 1));
        const Purchaser *customer = party(r.ident);
        // A customer that is gone and one whose tax number has no usable characters end up the
        // same, as "BRAK".
        const QString nip = customer ? taxNumberCharacters(customer->getNip()) : QString();
        setTextElement(row, QStringLiteral("NrKontrahenta"),
                       nip.isEmpty() ? QStringLiteral("BRAK") : nip);
        setTextElement(row, QStringLiteral("NazwaKontrahenta"),
                       partyName(customer, QStringLiteral("BRAK")));
        setTextElement(row, QStringLiteral("DowodSprzedazy"), r.number);
        setTextElement(row, QStringLiteral("DataWystawienia"), formatDateIso(r.issued));
        // The sale date is written only when it is known and differs from the issue date.
        if (r.sold.isValid() && r.sold != r.issued)
            setTextElement(row, QStringLiteral("DataSprzedazy"), formatDateIso(r.sold));
        if (ksefMarking) {
            // A self-assessed purchase's row is marked as its purchase row is.
            const bool bfk = bfkForOff || (r.selfAssessed != 0 && isForeignParty(customer));
            // The mark is itself the name of the element. NrKSeF takes the invoice's number as its
            // value, while the other marks take "1".
            const QString mark = jpkV7KsefMark(r.ksefNumber, r.rodzaj, r.flags, bfk);
            setTextElement(row, mark,
                           mark == QLatin1String("NrKSeF") ? r.ksefNumber : QStringLiteral("1"));
        }
        // One document type at most is written and WEW comes first: flags 12 (8 + 4) give WEW. The
        // kFlagFp bit still counts on its own below, so the tax of such a row stays out of the
        // sum.
        if (r.flags & kFlagWew)
            addTextElement(row, QStringLiteral("TypDokumentu"), QStringLiteral("WEW"));
        else if (r.flags & kFlagFp)
            addTextElement(row, QStringLiteral("TypDokumentu"), QStringLiteral("FP"));
        // Reverses the packing of readSales: the value 32 has bit 5 set and gives GTU_06.
        for (int k = 1; k <= 13; ++k) {
            if (r.gtu & (1u << (k - 1)))
                setTextElement(row, QStringLiteral("GTU_%1").arg(k, 2, 10, QLatin1Char('0')),
                               QStringLiteral("1"));
        }
        // The third generation has no mail-order mark.
        if (generation() < 3 && (r.flags & kFlagSw))
            setTextElement(row, QStringLiteral("SW"), QStringLiteral("1"));
        if (r.flags & kFlagTp)
            setTextElement(row, QStringLiteral("TP"), QStringLiteral("1"));
        if (beforeJuly2021)
            addTextElement(row, QStringLiteral("MPP"), QString::number(r.splitPayment));
        const JpkV7SalesRow amounts = salesAmounts(r);
        // The row is written all the same and its number is remembered; generateContent fails once
        // the whole register has been gone through.
        if (amounts.otherRateRefused)
            m_otherRateDocuments << r.number;
        // The key is the number of the box, so key 19 with the value 100 becomes K_19 with 100.00.
        for (const auto &[k, value] : amounts.k)
            setTextElement(row, QStringLiteral("K_%1").arg(k), amount(value));
        // The same exception as in readDeclarationSums: the row is counted and listed, but its tax
        // is not summed.
        if (!(r.flags & kFlagFp))
            vatSum += amounts.outputTax;
        append(row);
        ++count;
    }
    writeSalesControl(count, vatSum);
}

// Written for an empty register as well, with a count of 0 and a tax of zero.
void JpkVat2::writeSalesControl(int count, double vatSum)
{
    JpkElement control = newElement(QStringLiteral("SprzedazCtrl"));
    setTextElement(control, QStringLiteral("LiczbaWierszySprzedazy"), QString::number(count));
    setTextElement(control, QStringLiteral("PodatekNalezny"), amount(vatSum));
    append(control);
}

// The purchase counterpart of writeSalesRow: the query must deliver the columns of readPurchases,
// and no self-assessed sales rows come of it.
void JpkVat2::writePurchaseRow(const QString &sql, const QVariantList &parameters)
{
    const std::vector<PurchaseRecord> records = readPurchases(sql, parameters);
    loadParties({}, records);
    writePurchaseRecords(records);
}

void JpkVat2::writePurchaseRecords(const std::vector<PurchaseRecord> &records)
{
    int count = 0;
    double vatSum = 0.0;
    for (const PurchaseRecord &r : records) {
        JpkElement row = newElement(QStringLiteral("ZakupWiersz"));
        setTextElement(row, QStringLiteral("LpZakupu"), QString::number(count + 1));
        const Purchaser *supplier = party(r.ident);
        const QString nip = supplier ? taxNumberCharacters(supplier->getNip()) : QString();
        setTextElement(row, QStringLiteral("NrDostawcy"),
                       nip.isEmpty() ? QStringLiteral("brak") : nip);
        setTextElement(row, QStringLiteral("NazwaDostawcy"),
                       partyName(supplier, QStringLiteral("brak")));
        // A document type that is not a number does not stop the file. The error is logged, the
        // program's own number is listed and the VAT_RR mark is left out.
        bool isNumber = false;
        const QString number = purchaseNumber(r, &isNumber);
        if (!isNumber && logger()) {
            logger()->error(QStringLiteral("JpkVat2::writePurchaseRow ") + r.number
                            + QStringLiteral(": the document type \"") + r.type
                            + QStringLiteral("\" is no number; the own number is listed"));
        }
        setTextElement(row, QStringLiteral("DowodZakupu"), number);
        // DataZakupu is the purchase document's issue date; the date the invoice was received
        // (DataWplywu) is not recorded, so it is left out.
        setTextElement(row, QStringLiteral("DataZakupu"), formatDateIso(r.issued));
        // An invoice of a supplier abroad is never in KSeF.
        if (ksefMarking)
            setTextElement(row,
                           bfkForOff || isForeignParty(supplier) ? QStringLiteral("BFK")
                                                                 : QStringLiteral("OFF"),
                           QStringLiteral("1"));
        // A purchase from a flat-rate farmer is documented by the RR invoice the firm issued
        // (and its corrections), which the schema's purchase document mark names.
        const int typeCode = r.type.toInt();
        if (isNumber && (typeCode == 32 || typeCode == 33 || typeCode == 5 || typeCode == 9))
            setTextElement(row, QStringLiteral("DokumentZakupu"), QStringLiteral("VAT_RR"));
        const bool fixedAsset = isFixedAssetEvent(r.event);
        // Rounded before summing, so the control equals the sum of the amounts as written: three
        // rows with a tax of 1.004 are written as 1.00 each and give 3.00, where the unrounded sum
        // 3.012 would give 3.01.
        const double net = roundHalfUp(r.net, 2);
        const double vat = roundHalfUp(r.vat, 2);
        // A purchase goes into one pair of boxes, never both: K_40 and K_41 for a fixed asset,
        // K_42 and K_43 for anything else.
        setTextElement(row, fixedAsset ? QStringLiteral("K_40") : QStringLiteral("K_42"),
                       amount(net));
        setTextElement(row, fixedAsset ? QStringLiteral("K_41") : QStringLiteral("K_43"),
                       amount(vat));
        vatSum += vat;
        append(row);
        ++count;
    }
    writePurchaseControl(count, vatSum);
}

void JpkVat2::writePurchaseControl(int count, double vatSum)
{
    JpkElement control = newElement(QStringLiteral("ZakupCtrl"));
    setTextElement(control, QStringLiteral("LiczbaWierszyZakupow"), QString::number(count));
    setTextElement(control, QStringLiteral("PodatekNaliczony"), amount(vatSum));
    append(control);
}

// ---- generations ------------------------------------------------------------

JpkVat2022::JpkVat2022(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
                       const QString &purposeText, const QString &systemCodeText, bool declaration,
                       bool registers)
    : JpkVat2(dateFrom, dateTo, logger, purposeText, systemCodeText, declaration, registers, false,
              false)
{
    // The base constructor has already set the first generation's header, so its version fields
    // are changed here while its codes and dates stay. This generation passes false for both KSeF
    // settings, so its rows carry no KSeF mark.
    replaceHeader(QStringLiteral("1-0E"), QStringLiteral("2"), QStringLiteral("2"));
}

// The one generation that hands the KSeF settings on: ksef turns the marks on in both registers,
// and bfk makes the purchase rows, and the sales rows through jpkV7KsefMark, use BFK in place of
// OFF.
JpkVat2026::JpkVat2026(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
                       const QString &purposeText, const QString &systemCodeText, bool declaration,
                       bool registers, bool ksef, bool bfk)
    : JpkVat2(dateFrom, dateTo, logger, purposeText, systemCodeText, declaration, registers, ksef,
              bfk)
{
    replaceHeader(QStringLiteral("1-0E"), QStringLiteral("3"), QStringLiteral("3"));
}

// ---- concrete variants ------------------------------------------------------

namespace {

// Shared by the monthly and quarterly forms, which differ in the values passed. The quarterly ones
// append Kwartal after this returns, so it comes last in the header.
void declarationHeader(JpkElement &header, const QString &form, const QString &systemCode,
                       const QString &schemaVersion, const QString &variant)
{
    JpkElement &code = header.appendChild(QStringLiteral("KodFormularzaDekl"));
    code.setText(form);
    code.setAttribute(QStringLiteral("kodSystemowy"), systemCode);
    code.setAttribute(QStringLiteral("kodPodatku"), QStringLiteral("VAT"));
    code.setAttribute(QStringLiteral("rodzajZobowiazania"), QStringLiteral("Z"));
    code.setAttribute(QStringLiteral("wersjaSchemy"), schemaVersion);
    JpkDocument::addTextElement(header, QStringLiteral("WariantFormularzaDekl"), variant);
}

// A range that begins in a quarter's last month is taken back two months: 1 March becomes 1
// January and 1 December becomes 1 October. The day is kept. A start in another month is returned
// unchanged, so 1 January stays.
QDate quarterStart(const QDate &from)
{
    const int month = from.month();
    return month % 3 == 0 ? from.addMonths(-2) : from;
}

// An empty text means that the declaration may be written. June (6 % 3 = 0) passes, while April
// gets the message. Only the end of the range is tested.
QString quarterRefusal(const QDate &to)
{
    if (to.month() % 3 == 0)
        return QString();
    return QStringLiteral("Deklaracja VAT-7K dotyczy kwartału: wybierz ostatni miesiąc kwartału "
                          "(marzec, czerwiec, wrzesień albo grudzień).");
}

} // namespace

JpkVat2M::JpkVat2M(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
                   const QString &purposeText, bool declaration, bool registers)
    : JpkVat2(dateFrom, dateTo, logger, purposeText, QStringLiteral("JPK_V7M (1)"), declaration,
              registers, false, false)
{
    // The "tns" address belongs to one form and variant, here JPK_V7M (1). It has to change
    // together with the system code passed to the base constructor.
    declareNamespaces(kEtdPath1, QStringLiteral("http://crd.gov.pl/wzor/2020/05/08/9393/"));
}

// These are the version and variant of the declaration form, which are separate from those of the
// whole file in the header.
void JpkVat2M::writeDeclarationHeader(JpkElement &header)
{
    declarationHeader(header, QStringLiteral("VAT-7"), QStringLiteral("VAT-7 (21)"),
                      QStringLiteral("1-2E"), QStringLiteral("21"));
}

// Declaration and register start on the same day, so the rows read for the declaration serve the
// register too.
QDate JpkVat2M::periodStart() const
{
    return header()->getDateFrom().date();
}

JpkVat2K::JpkVat2K(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
                   const QString &purposeText, bool declaration, bool registers)
    : JpkVat2(dateFrom, dateTo, logger, purposeText, QStringLiteral("JPK_V7K (1)"), declaration,
              registers, false, false)
{
    declareNamespaces(kEtdPath1, QStringLiteral("http://crd.gov.pl/wzor/2020/05/08/9394/"));
}

// The quarter is derived from the end date and is sound because declarationRefusal has already
// turned away months that do not close a quarter.
void JpkVat2K::writeDeclarationHeader(JpkElement &header)
{
    declarationHeader(header, QStringLiteral("VAT-7K"), QStringLiteral("VAT-7K (15)"),
                      QStringLiteral("1-2E"), QStringLiteral("15"));
    addTextElement(header, QStringLiteral("Kwartal"), QString::number(quarter()));
}

// The declaration covers the quarter, while the register still starts on the header's first day.
QDate JpkVat2K::periodStart() const
{
    return quarterStart(header()->getDateFrom().date());
}

// Concerns the declaration alone: generateContent does not ask for it, so the register of a
// quarter's first or second month can still be written.
QString JpkVat2K::declarationRefusal() const
{
    return quarterRefusal(header()->getDateTo().date());
}

JpkVat2M22::JpkVat2M22(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
                       const QString &purposeText, bool declaration, bool registers)
    : JpkVat2022(dateFrom, dateTo, logger, purposeText, QStringLiteral("JPK_V7M (2)"), declaration,
                 registers)
{
    // The second generation has its own pair of namespaces; the header's version fields were set
    // by JpkVat2022 just before.
    declareNamespaces(kEtdPath2, QStringLiteral("http://crd.gov.pl/wzor/2021/12/27/11148/"));
}

void JpkVat2M22::writeDeclarationHeader(JpkElement &header)
{
    declarationHeader(header, QStringLiteral("VAT-7"), QStringLiteral("VAT-7 (22)"),
                      QStringLiteral("1-0E"), QStringLiteral("22"));
}

QDate JpkVat2M22::periodStart() const
{
    return header()->getDateFrom().date();
}

JpkVat2K22::JpkVat2K22(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
                       const QString &purposeText, bool declaration, bool registers)
    : JpkVat2022(dateFrom, dateTo, logger, purposeText, QStringLiteral("JPK_V7K (2)"), declaration,
                 registers)
{
    declareNamespaces(kEtdPath2, QStringLiteral("http://crd.gov.pl/wzor/2021/12/27/11149/"));
}

void JpkVat2K22::writeDeclarationHeader(JpkElement &header)
{
    declarationHeader(header, QStringLiteral("VAT-7K"), QStringLiteral("VAT-7K (16)"),
                      QStringLiteral("1-0E"), QStringLiteral("16"));
    addTextElement(header, QStringLiteral("Kwartal"), QString::number(quarter()));
}

// Same rule as in the first generation: a file for June that starts on 1 June declares from 1
// April.
QDate JpkVat2K22::periodStart() const
{
    return quarterStart(header()->getDateFrom().date());
}

QString JpkVat2K22::declarationRefusal() const
{
    return quarterRefusal(header()->getDateTo().date());
}

// The KSeF settings pass through JpkVat2026 to the base class, where they affect the register rows
// and not the declaration.
JpkVat2M26::JpkVat2M26(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
                       const QString &purposeText, bool declaration, bool registers, bool ksef,
                       bool bfk)
    : JpkVat2026(dateFrom, dateTo, logger, purposeText, QStringLiteral("JPK_V7M (3)"), declaration,
                 registers, ksef, bfk)
{
    declareNamespaces(kEtdPath3, QStringLiteral("http://crd.gov.pl/wzor/2025/12/19/14090/"));
}

void JpkVat2M26::writeDeclarationHeader(JpkElement &header)
{
    declarationHeader(header, QStringLiteral("VAT-7"), QStringLiteral("VAT-7 (23)"),
                      QStringLiteral("1-0E"), QStringLiteral("23"));
}

QDate JpkVat2M26::periodStart() const
{
    return header()->getDateFrom().date();
}

JpkVat2K26::JpkVat2K26(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
                       const QString &purposeText, bool declaration, bool registers, bool ksef,
                       bool bfk)
    : JpkVat2026(dateFrom, dateTo, logger, purposeText, QStringLiteral("JPK_V7K (3)"), declaration,
                 registers, ksef, bfk)
{
    declareNamespaces(kEtdPath3, QStringLiteral("http://crd.gov.pl/wzor/2025/12/19/14089/"));
}

// The declaration's variant is 17 while the file's is 3; Kwartal again relies on the refusal below
// for its value.
void JpkVat2K26::writeDeclarationHeader(JpkElement &header)
{
    declarationHeader(header, QStringLiteral("VAT-7K"), QStringLiteral("VAT-7K (17)"),
                      QStringLiteral("1-0E"), QStringLiteral("17"));
    addTextElement(header, QStringLiteral("Kwartal"), QString::number(quarter()));
}

QDate JpkVat2K26::periodStart() const
{
    return quarterStart(header()->getDateFrom().date());
}

QString JpkVat2K26::declarationRefusal() const
{
    return quarterRefusal(header()->getDateTo().date());
}

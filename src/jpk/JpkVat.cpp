/*
 * Builds the JPK_VAT(3) document: header, seller, sales rows with their control element, then
 * purchase rows with theirs. generateContent runs the two register queries, and each row is
 * filled, appended and counted, so the control elements come from the same loop as the rows.
 * jpkVatSalesAmounts decides which K_ boxes a sale fills. Customers and suppliers are loaded
 * through one shared cache. Failures while writing rows travel as exceptions to generateContent,
 * which logs them and returns false.
 */
#include "JpkVat.h"

#include "JpkQuery.h"
#include "JpkSalesLines.h"

#include <Address.h>
#include <Converter.h>
#include <IdentifierChecks.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <stdexcept>

namespace {

// The three placeholders take the first day, the last day and the seller, in that order. Sorting
// by the length of the number before the number itself puts FV/9 ahead of FV/10 on the same day.
const QString kPeriodAndOrder = QStringLiteral(
    " WHERE INV.DATA_SPRZEDAZY >= ? AND INV.DATA_SPRZEDAZY <= ? AND INV.ID_SPRZEDAWCY = ?"
    " ORDER BY INV.DATA_SPRZEDAZY, CHAR_LENGTH(INV.NR_FAKTURY), INV.NR_FAKTURY");

QString amount(double value)
{
    return formatFixedDot(value, 2);
}

QString partyName(const Purchaser &party)
{
    return party.getCompany().isEmpty() ? party.getPersonName() : party.getCompany();
}

} // namespace

// The counterpart of jpkV7SalesAmounts for this schema. The main difference is K_31, which takes
// domestic reverse charge, both for a whole document and for single "oo" lines.
JpkVatSalesRow jpkVatSalesAmounts(int typ, int rodzaj, const JpkV7SalesColumns &c)
{
    JpkVatSalesRow row;
    // A value that rounds to zero leaves no entry, so writeSalesRow produces no element for that
    // box.
    auto add = [&row](int k, double value) {
        value = roundHalfUp(value, 2);
        if (value != 0)
            row.amounts[k] = roundHalfUp(row.amounts[k] + value, 2);
    };
    if (typ == 7) {
        // The buyer accounts for the tax: the whole net, at whatever rate its lines were
        // typed. A service to a buyer identified for VAT in another EU state is supplied
        // outside the country (K_11) and is one of art. 100 ust. 1 pkt 4 (K_12); so is any
        // on an EU invoice; an export's is outside the country only. K_31 is the domestic
        // reverse charge alone, which the supplier declares there.
        const double all = c.exempt + c.zero + c.notApplicable + c.net5 + c.net8 + c.net23 + c.netX;
        if (rodzaj == 8 || c.euVatBuyer) {
            add(11, all);
            add(12, all);
        } else if (rodzaj == 12) {
            add(11, all);
        } else {
            add(31, all);
        }
        // Leaves outputTax at 0: under reverse charge the VAT columns are not read at all.
        return row;
    }
    add(10, c.exempt);
    // Not subject to the Polish tax (np I and np II) is supplied outside the country; np II,
    // a service to a buyer identified for VAT in another EU state, also in K_12.
    add(11, c.notApplicable);
    add(12, rodzaj == 8 && c.euVatBuyer ? c.notApplicable : c.notApplicableEu);
    // A box already chosen by the buyer's country wins; otherwise kind 8 goes to K_21, kind 12 to
    // K_22 and the rest to K_13.
    add(c.zeroRateBox != 0 ? c.zeroRateBox : rodzaj == 8 ? 21 : rodzaj == 12 ? 22 : 13, c.zero);
    // 7 % goes with 8 % and 22 % with 23 %, as the boxes' captions say; "oo" lines are
    // domestic reverse charge without tax of ours.
    double net8 = c.net8, vat8 = c.vat8, net23 = c.net23, vat23 = c.vat23;
    // The "oo" net has to come out before the rate is guessed from the amounts. With netX 300, of
    // which 200 is "oo", and VAT 7, the remaining 100 fits 7 % and joins the 8 % pair. The full
    // 300 would fit no rate and be refused.
    const double otherNet = c.netX - c.netReverseCharge;
    if (!addOtherRateToPairs(otherNet, c.vatX, net8, vat8, net23, vat23))
        row.otherRateRefused = true;
    add(15, c.net5);
    add(16, c.vat5);
    add(17, net8);
    add(18, vat8);
    add(19, net23);
    add(20, vat23);
    add(31, c.netReverseCharge);
    // Only the tax boxes count, taken as stored, so the total matches the amounts written in the
    // row.
    for (int k : {16, 18, 20}) {
        auto it = row.amounts.find(k);
        if (it != row.amounts.end())
            row.outputTax += it->second;
    }
    row.outputTax = roundHalfUp(row.outputTax, 2);
    return row;
}

// The dates are kept in the header, from which both writeHeader and generateContent read them
// back. The purpose is kept as text and written unchanged as CelZlozenia.
JpkVat::JpkVat(const QDateTime &dateFrom, const QDateTime &dateTo, const QString &purposeDigit,
               ILogging *logger)
    : JpkDocument(logger)
    , purpose(purposeDigit)
{
    declareNamespace(
        QStringLiteral("etd"),
        QStringLiteral(
            "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/"));
    declareNamespace(QStringLiteral("tns"),
                     QStringLiteral("http://jpk.mf.gov.pl/wzor/2017/11/13/1113/"));
    setHeader(new JpkHeader(QStringLiteral("JPK_VAT"), QString(), QStringLiteral("1-1"),
                            QStringLiteral("3"), QStringLiteral("3"), dateFrom, dateTo));
}

JpkVat::~JpkVat() = default;

// Turns a refused element into an exception, so the row loops need no checks of their own and stop
// at the first failure.
void JpkVat::append(const JpkElement &element)
{
    if (!appendToRoot(element))
        throw std::runtime_error(failureText().toStdString());
}

// The argument is not used: the values come from the header object, the stored purpose and the
// clock.
void JpkVat::writeHeader(const QString &)
{
    JpkElement element = newElement(QStringLiteral("Naglowek"));
    // A reference to the child inside element, so its text and attributes are set in place before
    // element is appended.
    JpkElement &form = element.appendChild(QStringLiteral("KodFormularza"));
    form.setText(header()->getFormCode());
    form.setAttribute(QStringLiteral("kodSystemowy"), header()->systemCode());
    form.setAttribute(QStringLiteral("wersjaSchemy"), header()->getSchemaVersion());
    setTextElement(element, QStringLiteral("WariantFormularza"), header()->getFormVariant());
    setTextElement(element, QStringLiteral("CelZlozenia"), purpose);
    // The time is converted to UTC first because the Z in the pattern is a plain letter that
    // claims UTC.
    setTextElement(element, QStringLiteral("DataWytworzeniaJPK"),
                   currentDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    setTextElement(element, QStringLiteral("DataOd"),
                   formatDateIso(header()->getDateFrom().date()));
    setTextElement(element, QStringLiteral("DataDo"), formatDateIso(header()->getDateTo().date()));
    setTextElement(element, QStringLiteral("NazwaSystemu"),
                   QStringLiteral("Tavrenco - Veverad Zelto"));
    appendToRoot(element);
}

// Returns false, adding nothing, when the seller has no usable NIP or no company name. Both are
// checked before the element is built.
bool JpkVat::writeSubject(const Vendor &vendor, const QString &email)
{
    const QString nip = normalizeNip(vendor.getNip());
    if (nip.isEmpty() || vendor.getCompany().isEmpty())
        return false;
    JpkElement subject = newElement(QStringLiteral("Podmiot1"));
    setTextElement(subject, QStringLiteral("NIP"), nip);
    setTextElement(subject, QStringLiteral("PelnaNazwa"), leftText(vendor.getCompany(), 240));
    addTextElement(subject, QStringLiteral("Email"), email);
    return appendToRoot(subject);
}

// Sales must be written before purchases. When false is returned, rows appended before the failure
// are not taken back here, so the document is incomplete.
bool JpkVat::generateContent(const QString &sellerIdent)
{
    // The order follows the placeholders of kPeriodAndOrder, and both queries use the same list.
    const QVariantList period{header()->getDateFrom().date(), header()->getDateTo().date(),
                              sellerIdent};
    // The sales query opens its own WHERE and ends with AND, so the shared text is used there
    // without its leading " WHERE". IS DISTINCT FROM keeps rows whose RODZAJ is null, which a
    // plain <> would drop.
    try {
        // The older RR invoices (types 5 and 9) and their corrections document purchases
        // from a farmer, though kept with the sales invoices: they are purchase rows.
        writeSalesRow(QStringLiteral("SELECT * FROM V_REJESTR_FAKTUR_ALL_SUMAN INV WHERE "
                                     "INV.RODZAJ IS DISTINCT FROM 5 AND INV.RODZAJ IS "
                                     "DISTINCT FROM 9 AND")
                          + kPeriodAndOrder.mid(QStringLiteral(" WHERE").size()),
                      period);
        writePurchaseRow(
            QStringLiteral("SELECT * FROM V_ZESTAWIENIE_FAKTUR_ZAK INV") + kPeriodAndOrder, period);
        return true;
    } catch (const std::exception &e) {
        // A file that cannot be written has its reason kept for the user already; a read
        // failure is only logged, its text being the server's.
        if (logger())
            logger()->error(QStringLiteral("JpkVat::generateContent ")
                            + QString::fromStdString(e.what()));
        return false;
    }
}

// Returns null for an empty identifier, silently, and for a customer that cannot be loaded. The
// cache owns the record, so the pointer is good only as long as the entry stays in m_parties, and
// callers must not delete it.
const Purchaser *JpkVat::party(const QString &ident)
{
    if (ident.isEmpty())
        return nullptr;
    auto it = m_parties.constFind(ident);
    // A failed load is stored too, as a null record. Later documents of the same customer then
    // find the entry and cause neither another load nor another message.
    if (it == m_parties.constEnd()) {
        auto record = std::make_shared<Purchaser>();
        if (!record->load(ident, false)) {
            record.reset();
            // Once for each customer that is gone, not for each of its documents.
            showNumberedMessage(112);
            if (logger())
                logger()->error(QStringLiteral("JpkVat the customer \"") + ident
                                + QStringLiteral("\" named by a document does not exist"));
        }
        it = m_parties.insert(ident, record);
    }
    return it.value().get();
}

// The three element names are passed in because buyers and suppliers use different ones. Without a
// record the number becomes "brak" and the name and address are empty, so the row is still
// written.
void JpkVat::writeParty(JpkElement &row, const Purchaser *record, const char *number,
                        const char *name, const char *address)
{
    const QString nip = record ? taxNumberCharacters(record->getNip()) : QString();
    setTextElement(row, QString::fromLatin1(number), nip.isEmpty() ? QStringLiteral("brak") : nip);
    setTextElement(row, QString::fromLatin1(name), record ? partyName(*record) : QString());
    setTextElement(row, QString::fromLatin1(address),
                   record ? record->getAddress().getOneLine(false) : QString());
}

// Writes one SprzedazWiersz for each record, then the control element. The columns must be
// complete before jpkVatSalesAmounts is called, since it sees nothing else of the document but its
// type and kind.
void JpkVat::writeSalesRow(const QString &sql, const QVariantList &parameters)
{
    JpkQuery query(sql, parameters);
    JpkSalesLines lines;
    int count = 0;
    double total = 0.0;
    QStringList refused;
    while (query.next()) {
        JpkElement row = newElement(QStringLiteral("SprzedazWiersz"));
        // Numbering starts at 1; count itself grows only after the row has been appended.
        setTextElement(row, QStringLiteral("LpSprzedazy"), QString::number(count + 1));
        const Purchaser *buyer = party(query.getString("IDENT_KONTRAHENTA_DANE"));
        writeParty(row, buyer, "NrKontrahenta", "NazwaKontrahenta", "AdresKontrahenta");
        const QString number = query.getString("NR_FAKTURY");
        setTextElement(row, QStringLiteral("DowodSprzedazy"), number);
        const QDate issued = query.getDate("DATA_WYST");
        const QDate sold = query.getDate("DATA_SPRZEDAZY");
        setTextElement(row, QStringLiteral("DataWystawienia"), formatDateIso(issued));
        // The sale date is written only when it differs from the issue date.
        if (sold != issued)
            setTextElement(row, QStringLiteral("DataSprzedazy"), formatDateIso(sold));
        JpkV7SalesColumns columns;
        columns.exempt = query.getDouble("KWOTA_NETTO_ZWOLNIENIE");
        columns.zero = query.getDouble("KWOTA_NETTO_STAWKA_0");
        columns.notApplicable = query.getDouble("KWOTA_NETTO_NIEDOTYCZY");
        columns.net5 = query.getDouble("KWOTA_NETTO_STAWKA_5");
        columns.vat5 = query.getDouble("KWOTA_VAT_STAWKA_5");
        columns.net8 = query.getDouble("KWOTA_NETTO_STAWKA_8");
        columns.vat8 = query.getDouble("KWOTA_VAT_STAWKA_8");
        columns.net23 = query.getDouble("KWOTA_NETTO_STAWKA_23");
        columns.vat23 = query.getDouble("KWOTA_VAT_STAWKA_23");
        columns.netX = query.getDouble("KWOTA_NETTO_STAWKA_X");
        columns.vatX = query.getDouble("KWOTA_VAT_STAWKA_X");
        // Without a buyer record the flag is false, so the sale is not treated as one to an EU
        // taxpayer.
        columns.euVatBuyer
            = buyer
              && isEuVatRegisteredBuyer(buyer->getAddress().getCountryCode(), buyer->getNip());
        // For other kinds zeroRateBox stays 0, which leaves the choice to the kind. A missing
        // buyer gives an empty country and therefore box 13.
        if (isZeroRateByBuyerKind(query.getInt("RODZAJ")))
            columns.zeroRateBox
                = jpkZeroRateBox(buyer ? buyer->getAddress().getCountryCode() : QString());
        // Has to follow the lines above, because it takes the np and other-rate totals and the
        // buyer flag as input. It supplies the np II and "oo" parts, which are not among the
        // columns read from the query.
        const JpkSalesLines::Split split
            = lines.split(number, columns.notApplicable, columns.netX, columns.euVatBuyer);
        columns.notApplicableEu = split.notApplicableEu;
        columns.netReverseCharge = split.netReverseCharge;
        const JpkVatSalesRow amounts
            = jpkVatSalesAmounts(query.getInt("TYP"), query.getInt("RODZAJ"), columns);
        // The loop goes on after a refusal so that the message can name every such document at
        // once.
        if (amounts.otherRateRefused)
            refused << number;
        for (const auto &[k, value] : amounts.amounts)
            addTextElement(row, QStringLiteral("K_%1").arg(k), amount(value));
        total += amounts.outputTax;
        append(row);
        ++count;
    }
    // An amount at a rate no box takes (3 %, 4 %) would silently be left out of the file.
    if (!refused.isEmpty()) {
        // The reason is stored before the throw because the exception takes its text from
        // failureText. Throwing here also skips the control element and, through generateContent,
        // the purchases.
        setFailure(QStringLiteral("Kwoty ze stawką VAT, której nie przewiduje żadne pole "
                                  "pliku (inną niż 23%, 22%, 8%, 7%, 5%, 0%, zw, np, oo), w "
                                  "dokumentach: ")
                   + refused.join(QStringLiteral(", ")));
        throw std::runtime_error(failureText().toStdString());
    }
    writeSalesControl(count, total);
}

void JpkVat::writeSalesControl(int count, double total)
{
    // A period without sales gets no control element at all, not one with zeros.
    if (count == 0)
        return;
    JpkElement control = newElement(QStringLiteral("SprzedazCtrl"));
    setTextElement(control, QStringLiteral("LiczbaWierszySprzedazy"), QString::number(count));
    setTextElement(control, QStringLiteral("PodatekNalezny"), amount(total));
    append(control);
}

// Works like writeSalesRow, with its own numbering from 1 and its own total. Suppliers go through
// the same cache as buyers, so an identifier already met among the sales is not loaded again.
void JpkVat::writePurchaseRow(const QString &sql, const QVariantList &parameters)
{
    JpkQuery query(sql, parameters);
    int count = 0;
    double total = 0.0;
    while (query.next()) {
        JpkElement row = newElement(QStringLiteral("ZakupWiersz"));
        setTextElement(row, QStringLiteral("LpZakupu"), QString::number(count + 1));
        writeParty(row, party(query.getString("ID_KONTRAHENTA_DANE")), "NrDostawcy",
                   "NazwaDostawcy", "AdresDostawcy");
        const QString number = query.getString("NR_FAKTURY");
        const QString supplierNumber = query.getString("ZAMOWIENIE");
        const QString type = query.getString("TYPE").trimmed();
        bool isNumber = false;
        // toInt reports through isNumber whether the text was a number. A type that is not one is
        // logged, and the row is still written with the document's own number.
        const int typeCode = type.toInt(&isNumber);
        if (!isNumber && logger()) {
            logger()->error(QStringLiteral("JpkVat::writePurchaseRow ") + number
                            + QStringLiteral(": the document type \"") + type
                            + QStringLiteral("\" is no number; the own number is listed"));
        }
        // The supplier's number is shown only for type 11 and only when it is filled in; otherwise
        // the own number stands.
        setTextElement(row, QStringLiteral("DowodZakupu"),
                       isNumber && typeCode == 11 && !supplierNumber.isEmpty() ? supplierNumber
                                                                               : number);
        setTextElement(row, QStringLiteral("DataZakupu"),
                       formatDateIso(query.getDate("DATA_WYST")));
        // One test picks both boxes: fixed assets go to K_43 and K_44, other purchases to K_45 and
        // K_46. It matches in any letter case, and also inside "trwałych".
        const bool fixedAsset
            = query.getString("ZDARZENIE").toLower().contains(QStringLiteral("trwały"));
        const double net = query.getDouble("KWOTA_NETTO");
        const double vat = query.getDouble("KWOTA_VAT");
        setTextElement(row, fixedAsset ? QStringLiteral("K_43") : QStringLiteral("K_45"),
                       amount(net));
        setTextElement(row, fixedAsset ? QStringLiteral("K_44") : QStringLiteral("K_46"),
                       amount(vat));
        total += vat;
        append(row);
        ++count;
    }
    writePurchaseControl(count, total);
}

void JpkVat::writePurchaseControl(int count, double total)
{
    // As with sales, no rows means no control element.
    if (count == 0)
        return;
    JpkElement control = newElement(QStringLiteral("ZakupCtrl"));
    setTextElement(control, QStringLiteral("LiczbaWierszyZakupow"), QString::number(count));
    setTextElement(control, QStringLiteral("PodatekNaliczony"), amount(total));
    append(control);
}

#include "JpkVat.h"

#include "JpkQuery.h"

#include <Address.h>
#include <Converter.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <stdexcept>

namespace {

const QString kPeriodAndOrder = QStringLiteral(
    " WHERE INV.DATA_SPRZEDAZY >= ? AND INV.DATA_SPRZEDAZY <= ? AND INV.ID_SPRZEDAWCY = ?"
    " ORDER BY INV.DATA_SPRZEDAZY, CHAR_LENGTH(INV.NR_FAKTURY), INV.NR_FAKTURY");

const char *const kSalesColumns[] = {
    "KWOTA_NETTO_ZWOLNIENIE", "KWOTA_NETTO_STAWKA_0", "KWOTA_NETTO_NIEDOTYCZY",
    "KWOTA_NETTO_STAWKA_5",   "KWOTA_VAT_STAWKA_5",   "KWOTA_NETTO_STAWKA_8",
    "KWOTA_VAT_STAWKA_8",     "KWOTA_NETTO_STAWKA_23", "KWOTA_VAT_STAWKA_23"};

QString amount(double value)
{
    return formatFixedDot(value, 2);
}

QString partyName(const Purchaser &party)
{
    return party.getCompany().isEmpty() ? party.getPersonName() : party.getCompany();
}

} // namespace

JpkVatSalesRow jpkVatSalesAmounts(int typ, int rodzaj, const QHash<QString, double> &columns)
{
    auto c = [&](const char *name) { return columns.value(QString::fromLatin1(name)); };
    JpkVatSalesRow row;
    const double exempt = c("KWOTA_NETTO_ZWOLNIENIE");
    const double zero = c("KWOTA_NETTO_STAWKA_0");
    const double notApplicable = c("KWOTA_NETTO_NIEDOTYCZY");
    if (typ == 7) {
        // The buyer accounts for the tax: the whole net, at whatever rate its lines were
        // typed, is the reverse-charge supply of K_31.
        row.amounts[31] = exempt + zero + notApplicable + c("KWOTA_NETTO_STAWKA_5")
                          + c("KWOTA_NETTO_STAWKA_8") + c("KWOTA_NETTO_STAWKA_23");
        return row;
    }
    row.amounts[10] = exempt;
    if (rodzaj == 8 || rodzaj == 12) {
        // Supplies abroad: services outside the country (np) in K_11, for an EU invoice also
        // in K_12 as EU services; the 0 % supply to the EU in K_21, the export in K_22.
        row.amounts[11] = notApplicable;
        if (rodzaj == 8)
            row.amounts[12] = notApplicable;
        row.amounts[rodzaj == 8 ? 21 : 22] = zero;
    } else {
        row.amounts[13] = zero + notApplicable;
    }
    row.amounts[15] = c("KWOTA_NETTO_STAWKA_5");
    row.amounts[16] = c("KWOTA_VAT_STAWKA_5");
    row.amounts[17] = c("KWOTA_NETTO_STAWKA_8");
    row.amounts[18] = c("KWOTA_VAT_STAWKA_8");
    row.amounts[19] = c("KWOTA_NETTO_STAWKA_23");
    row.amounts[20] = c("KWOTA_VAT_STAWKA_23");
    row.outputTax = c("KWOTA_VAT_STAWKA_5") + c("KWOTA_VAT_STAWKA_8") + c("KWOTA_VAT_STAWKA_23");
    return row;
}

JpkVat::JpkVat(const QDateTime &dateFrom, const QDateTime &dateTo, const QString &purposeDigit,
               ILogging *logger)
    : JpkDocument(logger)
    , purpose(purposeDigit)
{
    declareNamespace(
        QStringLiteral("etd"),
        QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/"));
    declareNamespace(QStringLiteral("tns"),
                     QStringLiteral("http://jpk.mf.gov.pl/wzor/2017/11/13/1113/"));
    setHeader(new JpkHeader(QStringLiteral("JPK_VAT"), QString(), QStringLiteral("1-1"),
                            QStringLiteral("3"), QStringLiteral("3"), dateFrom, dateTo));
}

JpkVat::~JpkVat() = default;

void JpkVat::append(const JpkElement &element)
{
    if (!appendToRoot(element))
        throw std::runtime_error(failureText().toStdString());
}

void JpkVat::writeHeader(const QString &)
{
    JpkElement element = newElement(QStringLiteral("Naglowek"));
    JpkElement &form = element.appendChild(QStringLiteral("KodFormularza"));
    form.setText(header()->getFormCode());
    form.setAttribute(QStringLiteral("kodSystemowy"), header()->systemCode());
    form.setAttribute(QStringLiteral("wersjaSchemy"), header()->getSchemaVersion());
    setTextElement(element, QStringLiteral("WariantFormularza"), header()->getFormVariant());
    setTextElement(element, QStringLiteral("CelZlozenia"), purpose);
    setTextElement(element, QStringLiteral("DataWytworzeniaJPK"),
                   currentDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    setTextElement(element, QStringLiteral("DataOd"), formatDateIso(header()->getDateFrom().date()));
    setTextElement(element, QStringLiteral("DataDo"), formatDateIso(header()->getDateTo().date()));
    setTextElement(element, QStringLiteral("NazwaSystemu"),
                   QStringLiteral("Tavrenco - Veverad Zelto"));
    appendToRoot(element);
}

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

bool JpkVat::generateContent(const QString &sellerIdent)
{
    const QVariantList period{header()->getDateFrom().date(), header()->getDateTo().date(),
                              sellerIdent};
    try {
        writeSalesRow(QStringLiteral("SELECT * FROM V_REJESTR_FAKTUR_ALL_SUMAN INV")
                          + kPeriodAndOrder,
                      period);
        writePurchaseRow(QStringLiteral("SELECT * FROM V_ZESTAWIENIE_FAKTUR_ZAK INV")
                             + kPeriodAndOrder,
                         period);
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

const Purchaser *JpkVat::party(const QString &ident)
{
    if (ident.isEmpty())
        return nullptr;
    auto it = m_parties.constFind(ident);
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

void JpkVat::writeParty(JpkElement &row, const Purchaser *record, const char *number,
                        const char *name, const char *address)
{
    const QString nip = record ? removeWhitespace(record->getNip()) : QString();
    setTextElement(row, QString::fromLatin1(number),
                   nip.isEmpty() ? QStringLiteral("brak") : nip);
    setTextElement(row, QString::fromLatin1(name), record ? partyName(*record) : QString());
    setTextElement(row, QString::fromLatin1(address),
                   record ? record->getAddress().getOneLine(false) : QString());
}

void JpkVat::writeSalesRow(const QString &sql, const QVariantList &parameters)
{
    JpkQuery query(sql, parameters);
    int count = 0;
    double total = 0.0;
    while (query.next()) {
        JpkElement row = newElement(QStringLiteral("SprzedazWiersz"));
        setTextElement(row, QStringLiteral("LpSprzedazy"), QString::number(count + 1));
        writeParty(row, party(query.getString("IDENT_KONTRAHENTA_DANE")), "NrKontrahenta",
                   "NazwaKontrahenta", "AdresKontrahenta");
        setTextElement(row, QStringLiteral("DowodSprzedazy"), query.getString("NR_FAKTURY"));
        const QDate issued = query.getDate("DATA_WYST");
        const QDate sold = query.getDate("DATA_SPRZEDAZY");
        setTextElement(row, QStringLiteral("DataWystawienia"), formatDateIso(issued));
        if (sold != issued)
            setTextElement(row, QStringLiteral("DataSprzedazy"), formatDateIso(sold));
        QHash<QString, double> columns;
        for (const char *column : kSalesColumns)
            columns.insert(QString::fromLatin1(column), query.getDouble(column));
        const JpkVatSalesRow amounts
            = jpkVatSalesAmounts(query.getInt("TYP"), query.getInt("RODZAJ"), columns);
        for (const auto &[k, value] : amounts.amounts)
            addTextElement(row, QStringLiteral("K_%1").arg(k), amount(value));
        total += amounts.outputTax;
        append(row);
        ++count;
    }
    writeSalesControl(count, total);
}

void JpkVat::writeSalesControl(int count, double total)
{
    if (count == 0)
        return;
    JpkElement control = newElement(QStringLiteral("SprzedazCtrl"));
    setTextElement(control, QStringLiteral("LiczbaWierszySprzedazy"), QString::number(count));
    setTextElement(control, QStringLiteral("PodatekNalezny"), amount(total));
    append(control);
}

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
        const int typeCode = type.toInt(&isNumber);
        if (!isNumber && logger()) {
            logger()->error(QStringLiteral("JpkVat::writePurchaseRow ") + number
                            + QStringLiteral(": the document type \"") + type
                            + QStringLiteral("\" is no number; the own number is listed"));
        }
        setTextElement(row, QStringLiteral("DowodZakupu"),
                       isNumber && typeCode == 11 && !supplierNumber.isEmpty() ? supplierNumber
                                                                               : number);
        setTextElement(row, QStringLiteral("DataZakupu"), formatDateIso(query.getDate("DATA_WYST")));
        const bool fixedAsset
            = query.getString("ZDARZENIE").toLower().contains(QStringLiteral("trwały"));
        const double net = query.getDouble("KWOTA_NETTO");
        const double vat = query.getDouble("KWOTA_VAT");
        setTextElement(row, fixedAsset ? QStringLiteral("K_43") : QStringLiteral("K_45"), amount(net));
        setTextElement(row, fixedAsset ? QStringLiteral("K_44") : QStringLiteral("K_46"), amount(vat));
        total += vat;
        append(row);
        ++count;
    }
    writePurchaseControl(count, total);
}

void JpkVat::writePurchaseControl(int count, double total)
{
    if (count == 0)
        return;
    JpkElement control = newElement(QStringLiteral("ZakupCtrl"));
    setTextElement(control, QStringLiteral("LiczbaWierszyZakupow"), QString::number(count));
    setTextElement(control, QStringLiteral("PodatekNaliczony"), amount(total));
    append(control);
}

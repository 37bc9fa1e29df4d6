/*
 * Checks the e-invoice files of a table of document kinds against what the document model itself
 * computes. A case stores its documents through the fixture and returns an Expected: the VAT
 * summary and the total, plus element paths that must hold a given text or be absent. The
 * parameterised test then writes the e-invoice of the expected number, has it checked against the
 * schema and compares the parsed file with the Expected. Storing has to come first, because
 * writing starts from the stored number. Amounts come from the model where it supplies them and
 * are set by hand in some cases, such as reverse charge.
 */
#include "EInvoiceFixture.h"

#include <Converter.h>

#include <functional>

namespace {

// What the document model says the e-invoice must carry: its VAT summary (per rate text:
// net, VAT, gross) and the total due, in the document's currency.
struct Expected
{
    // The document to write. For a correction this is the correction's own number; the corrected
    // document's number appears only among the values.
    QString number;
    // An empty list switches the per-rate comparison off, since the test loops over it. The
    // reverse-charge cases clear it and check P_13_10 through values instead.
    QList<VatRate> rates;
    double gross = 0;
    // When set, the test ignores rates and compares P_13_11 with gross.
    bool margin = false;
    double exchangeRate = 0; // set for a foreign currency: the home-currency VAT elements
    QList<std::pair<QString, QString>> values; // further element paths and their texts
    QStringList absent;                        // element paths that must not be there
};

using Store = std::function<Expected(EInvoiceTest &)>;

// One row of the table. The store function runs inside the test body, after SetUp, so it can
// already use the fixture's data module.
struct KindCase
{
    const char *name;
    Store store;
};

// Returns the lines by value, so an Expected can keep them after the invoice they came from has
// been released.
QList<VatRate> linesOf(const VatRates &rates)
{
    return rates.lines();
}

// The advance split over the rates as the document model splits it for its printout.
QList<VatRate> advanceShares(const VatRates &rates, double advance)
{
    QList<VatRate> shares;
    const double total = rates.getGrossTotal(1, 1.0);
    double soFar = 0;
    for (qsizetype i = 0; i < rates.lines().size(); ++i) {
        const VatRate &line = rates.lines().at(i);
        // The last rate takes what is left instead of its own rounded share, so that the parts add
        // up to the advance. With three equal rates and an advance of 100 the parts are 33.33,
        // 33.33 and 33.34; rounding all three would lose 0.01.
        const double part = i == rates.lines().size() - 1
                                ? advance - soFar
                                : roundHalfUp(line.getGross() / total * advance, 2);
        // Only the gross is given; the test reads net and VAT from the share. For 500 at 23 % the
        // VAT is 500 × 23 / 123 = 93.50 and the net 406.50.
        VatRate share(line.getRate());
        share.addGross(part);
        soFar += part;
        shares << share;
    }
    return shares;
}

// Stores the invoice and reads the expectation from the copy still in memory, so a case need not
// repeat amounts the model has already computed. Callers fill in values and absent afterwards.
Expected invoiceExpected(EInvoiceTest &t, const EInvoiceSpec &spec)
{
    auto invoice = t.storeInvoice(spec);
    Expected e;
    e.number = spec.number;
    e.rates = linesOf(invoice->getItems()->getVatRates());
    e.gross = invoice->getItems()->getGrossTotal(false);
    e.margin = spec.subtype >= 3 && spec.subtype <= 6;
    // For PLN the rate stays 0 although the spec holds 1.0: zero is what tells the test that the
    // home-currency VAT elements must be missing.
    if (spec.currency != QLatin1String("PLN"))
        e.exchangeRate = spec.rate;
    return e;
}

// Sets only the number and the lines. The other fields keep the defaults of EInvoiceSpec until a
// case changes them, which it must do before storing.
EInvoiceSpec spec(const char *number, QList<EItem> lines)
{
    EInvoiceSpec s;
    s.number = QString::fromUtf8(number);
    s.lines = std::move(lines);
    return s;
}

// The four margin cases differ only in the subtype (3 to 6) and in the element that must be marked
// next to P_PMarzy.
Expected marginInvoice(EInvoiceTest &t, int subtype, const char *element)
{
    EInvoiceSpec s = spec("M/1", {{QStringLiteral("Samochód używany"), 1, 20000, QStringLiteral("23")}});
    s.number = QStringLiteral("M/%1").arg(subtype);
    s.subtype = subtype;
    Expected e = invoiceExpected(t, s);
    e.values = {{QStringLiteral("Fa/Adnotacje/PMarzy/P_PMarzy"), QStringLiteral("1")},
                {QStringLiteral("Fa/Adnotacje/PMarzy/") + QString::fromLatin1(element),
                 QStringLiteral("1")}};
    // Under the margin scheme neither the net at 23 % nor the rate of a row may be shown, although
    // the stored line does have the rate 23.
    e.absent = {QStringLiteral("Fa/P_13_1"), QStringLiteral("Fa/FaWiersz/P_12")};
    return e;
}

// Stores the original and its correction, then works out the expected amounts apart from the
// stored correction: it prices the lines after the correction in a second item list and subtracts
// the original's VAT summary. The original stays in memory throughout, because both
// storeCorrection and the subtraction need it.
Expected correctionOf(EInvoiceTest &t, const EInvoiceSpec &original, QList<EItem> after,
                      const char *number)
{
    auto invoice = t.storeInvoice(original);
    t.storeCorrection(QString::fromUtf8(number), invoice.get(), 1, after);
    // The model's difference: after minus before.
    VatRates before = invoice->getItems()->getVatRates();
    DocumentItems *afterItems = newDocumentItems();
    // The second list gets the original's VAT scheme before any line is added, so that both sides
    // of the subtraction are computed under the same scheme.
    afterItems->getDocumentTypes().subtype = original.subtype;
    afterItems->setDefaultVatRate(QStringLiteral("23"));
    for (const EItem &line : after) {
        IItem *item = afterItems->newItem();
        item->setName(line.name);
        item->setQuantity(line.quantity);
        item->setNetUnitPrice(line.netUnit);
        item->setVatRate(line.rate);
        afterItems->add(item);
    }
    afterItems->renumber(true);
    afterItems->computeVatRates();
    VatRates difference = afterItems->getVatRates();
    // Turns the summary after the correction into the signed difference. Going from 3 to 2 pieces
    // at 10.15 net leaves −10.15.
    difference.subtract(before);
    // The list is a raw pointer made here, so it is released by hand. The difference is a separate
    // object and is still read below.
    afterItems->release();
    Expected e;
    e.number = QString::fromUtf8(number);
    e.rates = difference.lines();
    e.gross = difference.getGrossTotal(0, 1.0);
    e.margin = original.subtype >= 3 && original.subtype <= 6;
    // These hold for every correction that comes through here, so callers append to values instead
    // of replacing them. A look-up returns the first match, so StanPrzed is checked on the first
    // row that has it.
    e.values = {{QStringLiteral("Fa/RodzajFaktury"), QStringLiteral("KOR")},
                {QStringLiteral("Fa/DaneFaKorygowanej/NrFaKorygowanej"), original.number},
                {QStringLiteral("Fa/FaWiersz/StanPrzed"), QStringLiteral("1")}};
    return e;
}


// Two different numbers, one for each advance in the chain, so the check of the final invoice can
// tell the first advance from the second.
const QString kKsefA = QStringLiteral("1234563218-20260301-ABCDEF-123456-7F");
const QString kKsefB = QStringLiteral("1234563218-20260308-0A1B2C-3D4E5F-01");

// An advance invoice of 500 on an order of 1230 gross at 23 %.
Expected advanceInvoice(EInvoiceTest &t)
{
    // The empty previous number starts a new chain. The order is worth 1000 net, which is 1230.00
    // with 23 % VAT.
    auto advance = t.storeAdvance(QStringLiteral("ZAL/1"), QString(), 0, 500,
                                  {{QStringLiteral("Naprawa silnika"), 1, 1000, QStringLiteral("23")}});
    Expected e;
    e.number = QStringLiteral("ZAL/1");
    // With a single rate the whole advance falls to the last line, so the share is 500 and no
    // division takes place.
    e.rates = advanceShares(advance->getItems()->getVatRates(), 500);
    e.gross = 500;
    e.values = {{QStringLiteral("Fa/RodzajFaktury"), QStringLiteral("ZAL")},
                {QStringLiteral("Fa/Zamowienie/WartoscZamowienia"), QStringLiteral("1230.00")},
                {QStringLiteral("Fa/Zamowienie/ZamowienieWiersz/P_12Z"), QStringLiteral("23")}};
    // The ordered goods belong under Zamowienie and not in invoice rows, and a first advance has
    // no earlier one to refer to.
    e.absent = {QStringLiteral("Fa/FaWiersz"), QStringLiteral("Fa/FakturaZaliczkowa")};
    return e;
}

// A chain of two advances of 300 and the final invoice over the remaining 630.
Expected finalAdvance(EInvoiceTest &t, bool withKsefNumbers)
{
    const QList<EItem> lines{{QStringLiteral("Naprawa silnika"), 1, 1000, QStringLiteral("23")}};
    // The returned documents are dropped at once: the chain is linked by number, each document
    // naming the one before it.
    t.storeAdvance(QStringLiteral("ZAL/1"), QString(), 0, 300, lines);
    t.storeAdvance(QStringLiteral("ZAL/2"), QStringLiteral("ZAL/1"), 0, 300, lines);
    // The KSeF numbers are put straight into the table. This has to happen before the test writes
    // the final invoice, which must then refer to its advances by these numbers.
    if (withKsefNumbers) {
        EXPECT_EQ(t.exec(QStringLiteral("UPDATE FAKTURY_ZAL SET NUMER_KSEF = '") + kKsefA
                         + QStringLiteral("' WHERE NR_FAKTURY = 'ZAL/1'")),
                  QString());
        EXPECT_EQ(t.exec(QStringLiteral("UPDATE FAKTURY_ZAL SET NUMER_KSEF = '") + kKsefB
                         + QStringLiteral("' WHERE NR_FAKTURY = 'ZAL/2'")),
                  QString());
    }
    // Kind 2 closes the chain. It is stored with nothing paid, and the statement below sets the
    // amount left.
    t.storeAdvance(QStringLiteral("ZAL/3"), QStringLiteral("ZAL/2"), 2, 0, lines);
    // As the issue tab stores a final invoice: 1230 − 2 × 300 = 630 left. Each advance of 300
    // carries VAT 300 × 23 / 123 = 56.10 and net 243.90; the final invoice the order less
    // both: net 1000 − 487.80 = 512.20, VAT 230 − 112.20 = 117.80 (the VAT out of 630).
    EXPECT_EQ(t.exec(QStringLiteral("UPDATE FAKTURY_ZAL SET WPLACONO = 0, POZOSTALO = 630 "
                                    "WHERE NR_FAKTURY = 'ZAL/3'")),
              QString());
    Expected e;
    e.number = QStringLiteral("ZAL/3");
    const double remaining = 630.00;
    VatRate share(QStringLiteral("23"));
    share.addGross(remaining);
    e.rates = {share};
    e.gross = remaining;
    // The order is priced from net: its rows go out net.
    e.values = {{QStringLiteral("Fa/RodzajFaktury"), QStringLiteral("ROZ")},
                {QStringLiteral("Fa/FaWiersz/P_11"), QStringLiteral("1000.00")}};
    e.absent = {QStringLiteral("Fa/FaWiersz/P_11A")};
    // The look-up returns the first FakturaZaliczkowa, so the expected reference is to ZAL/1, by
    // its KSeF number when it has one and by its own number otherwise.
    if (withKsefNumbers)
        e.values << std::pair{QStringLiteral("Fa/FakturaZaliczkowa/NrKSeFFaZaliczkowej"), kKsefA};
    else
        e.values << std::pair{QStringLiteral("Fa/FakturaZaliczkowa/NrFaZaliczkowej"),
                              QStringLiteral("ZAL/1")};
    return e;
}

// Lowers the order behind an advance from 1000 to 900 net, that is from 1230.00 to 1107.00 gross,
// while the 500 received stays as it was.
Expected correctionOfAdvance(EInvoiceTest &t)
{
    const QList<EItem> lines{{QStringLiteral("Naprawa silnika"), 1, 1000, QStringLiteral("23")}};
    auto advance = t.storeAdvance(QStringLiteral("ZAL/1"), QString(), 0, 500, lines);
    t.storeCorrection(QStringLiteral("KZ/1"), advance.get(), 2,
                      {{QStringLiteral("Naprawa silnika"), 1, 900, QStringLiteral("23")}});
    // The advance received stays 500 at one rate: the order's value changed, the advance's
    // tax did not.
    Expected e;
    e.number = QStringLiteral("KZ/1");
    // A correction states differences, so P_15 must read 0.00. The rates stay empty and the
    // absence of P_13_1 and P_14_1 is checked by path.
    e.gross = 0;
    e.values = {{QStringLiteral("Fa/RodzajFaktury"), QStringLiteral("KOR_ZAL")},
                {QStringLiteral("Fa/P_15ZK"), QStringLiteral("500.00")},
                {QStringLiteral("Fa/Zamowienie/WartoscZamowienia"), QStringLiteral("1107.00")},
                {QStringLiteral("Fa/Zamowienie/ZamowienieWiersz/StanPrzedZ"), QStringLiteral("1")}};
    e.absent = {QStringLiteral("Fa/Platnosc/Zaplacono"), QStringLiteral("Fa/P_13_1"),
                QStringLiteral("Fa/P_14_1"), QStringLiteral("Fa/FaWiersz")};
    return e;
}

// Shared by several cases, together with the filter below, to give two rates in one document. Here
// 3 × 10.15 = 30.45 net, and 23 % of it is 7.0035, so the VAT needs rounding.
const EItem oil{QStringLiteral("Olej silnikowy 5W30"), 3, 10.15, QStringLiteral("23")};
const EItem filter{QStringLiteral("Filtr powietrza"), 2, 20.00, QStringLiteral("8")};

// GoogleTest makes a new fixture object for each row, and rows reuse numbers such as ZAL/1, so no
// case may count on documents stored by another.
const KindCase kCases[] = {
    {"Vat",
     [](EInvoiceTest &t) {
         // The apostrophe has to survive storing, the look-up by number and the XML: P_2 must give
         // it back unchanged.
         Expected e = invoiceExpected(t, spec("FV/1'2026", {oil, filter}));
         e.values = {{QStringLiteral("Fa/RodzajFaktury"), QStringLiteral("VAT")},
                     {QStringLiteral("Fa/P_2"), QStringLiteral("FV/1'2026")},
                     {QStringLiteral("Podmiot2/DaneIdentyfikacyjne/NIP"), QStringLiteral("5260250274")}};
         return e;
     }},
    {"SeveralRates",
     [](EInvoiceTest &t) {
         // One line for each rate text that the test can map to an element. The exempt line is the
         // reason why a basis is needed.
         EInvoiceSpec s = spec("FV/2", {oil, filter,
                                        {QStringLiteral("Książka"), 1, 40, QStringLiteral("5")},
                                        {QStringLiteral("Eksport usług"), 1, 50, QStringLiteral("0")},
                                        {QStringLiteral("Szkolenie"), 1, 70, QStringLiteral("zw.")},
                                        {QStringLiteral("Odsetki"), 1, 15, QStringLiteral("np.")}});
         // Type 0 puts the basis into P_19A; the next case uses type 1, which puts it into P_19B.
         s.exemptionType = 0;
         s.exemptionBasis = QStringLiteral("art. 43 ust. 1 pkt 29 ustawy o VAT");
         Expected e = invoiceExpected(t, s);
         e.values = {{QStringLiteral("Fa/Adnotacje/Zwolnienie/P_19"), QStringLiteral("1")},
                     {QStringLiteral("Fa/Adnotacje/Zwolnienie/P_19A"), s.exemptionBasis}};
         return e;
     }},
    {"ExemptWithBasis",
     [](EInvoiceTest &t) {
         EInvoiceSpec s = spec("FV/3", {{QStringLiteral("Kurs BHP"), 1, 300, QStringLiteral("zw.")}});
         s.exemptionType = 1;
         s.exemptionBasis = QStringLiteral("Dyrektywa 2006/112/WE art. 132");
         Expected e = invoiceExpected(t, s);
         e.values = {{QStringLiteral("Fa/Adnotacje/Zwolnienie/P_19B"), s.exemptionBasis}};
         e.absent = {QStringLiteral("Fa/Adnotacje/Zwolnienie/P_19N")};
         return e;
     }},
    {"Eu",
     [](EInvoiceTest &t) {
         // The line is stored with the plain rate 0. The document type 8 with a German customer
         // must turn it into "0 WDT" in the file.
         EInvoiceSpec s = spec("FU/1", {{QStringLiteral("Części"), 4, 125, QStringLiteral("0")}});
         s.type = 8;
         s.customer = QStringLiteral("KDE");
         Expected e = invoiceExpected(t, s);
         e.values = {{QStringLiteral("Podmiot2/DaneIdentyfikacyjne/KodUE"), QStringLiteral("DE")},
                     {QStringLiteral("Podmiot2/DaneIdentyfikacyjne/NrVatUE"), QStringLiteral("123456789")},
                     {QStringLiteral("Fa/FaWiersz/P_12"), QStringLiteral("0 WDT")}};
         return e;
     }},
    {"ExportOutsideTheEu",
     [](EInvoiceTest &t) {
         // The same stored rate 0 as in the EU case, but an ordinary invoice for an American
         // customer: here the row must read "0 EX" and the buyer is identified by country and
         // NrID.
         EInvoiceSpec s = spec("FE/1", {{QStringLiteral("Silnik"), 1, 5000, QStringLiteral("0")}});
         s.customer = QStringLiteral("KUS");
         Expected e = invoiceExpected(t, s);
         e.values = {{QStringLiteral("Fa/FaWiersz/P_12"), QStringLiteral("0 EX")},
                     {QStringLiteral("Podmiot2/DaneIdentyfikacyjne/KodKraju"), QStringLiteral("US")},
                     {QStringLiteral("Podmiot2/DaneIdentyfikacyjne/NrID"), QStringLiteral("987654321")}};
         return e;
     }},
    {"ReverseCharge",
     [](EInvoiceTest &t) {
         EInvoiceSpec s = spec("FO/1", {{QStringLiteral("Stal"), 10, 100, QStringLiteral("23")}});
         s.subtype = 7;
         Expected e = invoiceExpected(t, s);
         // The buyer accounts for the tax: the amount due is the net.
         e.rates.clear();
         // 10 × 100 net, with no VAT added even though the line is stored at 23 %.
         e.gross = 1000;
         e.values = {{QStringLiteral("Fa/Adnotacje/P_18"), QStringLiteral("1")},
                     {QStringLiteral("Fa/FaWiersz/P_12"), QStringLiteral("oo")},
                     {QStringLiteral("Fa/P_13_10"), QStringLiteral("1000.00")}};
         e.absent = {QStringLiteral("Fa/P_13_1"), QStringLiteral("Fa/P_14_1")};
         return e;
     }},
    {"MarginTravel", [](EInvoiceTest &t) { return marginInvoice(t, 3, "P_PMarzy_2"); }},
    {"MarginUsedGoods", [](EInvoiceTest &t) { return marginInvoice(t, 4, "P_PMarzy_3_1"); }},
    {"MarginWorksOfArt", [](EInvoiceTest &t) { return marginInvoice(t, 5, "P_PMarzy_3_2"); }},
    {"MarginAntiques", [](EInvoiceTest &t) { return marginInvoice(t, 6, "P_PMarzy_3_3"); }},
    {"SplitPayment",
     [](EInvoiceTest &t) {
         // The fifth value of the item is its GTU code, which must come out on the row.
         EInvoiceSpec s = spec("FV/4", {{QStringLiteral("Części zamienne"), 1, 16000, QStringLiteral("23"),
                                         QStringLiteral("GTU_07")}});
         s.split = true;
         Expected e = invoiceExpected(t, s);
         e.values = {{QStringLiteral("Fa/Adnotacje/P_18A"), QStringLiteral("1")},
                     {QStringLiteral("Fa/FaWiersz/GTU"), QStringLiteral("GTU_07")}};
         return e;
     }},
    {"ForeignCurrency",
     [](EInvoiceTest &t) {
         // Invoice amounts stay in EUR; the rate of 4.2512 is used only for the home-currency VAT
         // elements.
         EInvoiceSpec s = spec("FV/5", {oil, filter});
         s.currency = QStringLiteral("EUR");
         s.rate = 4.2512;
         Expected e = invoiceExpected(t, s);
         e.values = {{QStringLiteral("Fa/KodWaluty"), QStringLiteral("EUR")},
                     {QStringLiteral("Fa/DodatkowyOpis/Klucz"), QStringLiteral("Numer tabeli")},
                     {QStringLiteral("Fa/DodatkowyOpis/Wartosc"),
                      QStringLiteral("050/A/NBP/2026, 2026-03-13")}};
         return e;
     }},
    {"ReceiverIsALocalGovernmentUnitAndVatGroupMember",
     [](EInvoiceTest &t) {
         // The customer is still K1. The recipient becomes Podmiot3 with role 8, while its
         // local-government and VAT-group marks are expected on Podmiot2.
         EInvoiceSpec s = spec("FV/6", {oil});
         s.recipient = QStringLiteral("KJST");
         Expected e = invoiceExpected(t, s);
         e.values = {{QStringLiteral("Podmiot2/JST"), QStringLiteral("1")},
                     {QStringLiteral("Podmiot2/GV"), QStringLiteral("1")},
                     {QStringLiteral("Podmiot3/Rola"), QStringLiteral("8")}};
         return e;
     }},
    {"ThousandLines",
     [](EInvoiceTest &t) {
         // Quantities run from 0.125 to 0.875 and prices from 1.37 to 17.81 in cycles of 7 and 13,
         // so many row values need rounding. The first is 0.125 × 1.37 = 0.17125. The totals per
         // rate show whether the file rounds as the model does.
         QList<EItem> lines;
         for (int i = 0; i < 1000; ++i)
             lines << EItem{QStringLiteral("Pozycja %1").arg(i + 1), 0.125 * (i % 7 + 1),
                            1.37 * (i % 13 + 1), i % 2 ? QStringLiteral("8") : QStringLiteral("23")};
         Expected e = invoiceExpected(t, spec("FV/7", lines));
         e.values = {{QStringLiteral("Fa/FaWiersz/NrWierszaFa"), QStringLiteral("1")}};
         return e;
     }},
    {"Correction",
     [](EInvoiceTest &t) {
         // One piece of oil less changes the 23 % part; the filter is unchanged, so its 8 % part
         // cancels out.
         return correctionOf(t, spec("FV/10", {oil, filter}),
                             {{oil.name, 2, 10.15, QStringLiteral("23")}, filter}, "KOR/1");
     }},
    {"CorrectionOfReverseCharge",
     [](EInvoiceTest &t) {
         EInvoiceSpec s = spec("FO/10", {{QStringLiteral("Stal"), 10, 100, QStringLiteral("23")}});
         s.subtype = 7;
         // From 10 to 8 pieces at 100 net: the difference is −200, again without VAT.
         Expected e = correctionOf(t, s, {{QStringLiteral("Stal"), 8, 100, QStringLiteral("23")}},
                                   "KOR/2");
         e.rates.clear();
         e.gross = -200;
         e.values << std::pair{QStringLiteral("Fa/Adnotacje/P_18"), QStringLiteral("1")}
                  << std::pair{QStringLiteral("Fa/FaWiersz/P_12"), QStringLiteral("oo")}
                  << std::pair{QStringLiteral("Fa/P_13_10"), QStringLiteral("-200.00")};
         e.absent = {QStringLiteral("Fa/P_13_1"), QStringLiteral("Fa/P_14_1")};
         return e;
     }},
    {"CorrectionOfMargin",
     [](EInvoiceTest &t) {
         EInvoiceSpec s = spec("M/10", {{QStringLiteral("Zegar antyczny"), 1, 5000, QStringLiteral("23")}});
         s.subtype = 4;
         Expected e = correctionOf(t, s, {{QStringLiteral("Zegar antyczny"), 1, 4500,
                                           QStringLiteral("23")}},
                                   "KOR/3");
         // Added to the values that correctionOf has set, which must still hold for a margin
         // correction.
         e.values << std::pair{QStringLiteral("Fa/Adnotacje/PMarzy/P_PMarzy_3_1"), QStringLiteral("1")};
         return e;
     }},
    {"Advance", advanceInvoice},
    {"FinalAdvanceWithKsefNumbers", [](EInvoiceTest &t) { return finalAdvance(t, true); }},
    {"FinalAdvanceWithoutKsefNumbers", [](EInvoiceTest &t) { return finalAdvance(t, false); }},
    {"CorrectionOfAdvance", correctionOfAdvance},
    {"CorrectionOfBuyersData",
     [](EInvoiceTest &t) {
         auto invoice = t.storeInvoice(spec("FV/20", {oil}));
         // The lines are the same as before and only the purchaser changes, with subtype 1 instead
         // of the default 2. No amount moves, so gross stays 0 and rates stays empty.
         t.storeCorrection(QStringLiteral("KOR/20"), invoice.get(), 1, {oil},
                           QStringLiteral("Zmiana nabywcy"), QString(), QStringLiteral("KDE"), 1);
         Expected e;
         e.number = QStringLiteral("KOR/20");
         // Podmiot2 shows the new buyer and Podmiot2K the one before the correction, which is K1
         // with its NIP.
         e.values = {{QStringLiteral("Podmiot2/DaneIdentyfikacyjne/KodUE"), QStringLiteral("DE")},
                     {QStringLiteral("Fa/Podmiot2K/DaneIdentyfikacyjne/NIP"),
                      QStringLiteral("5260250274")},
                     {QStringLiteral("Fa/PrzyczynaKorekty"), QStringLiteral("Zmiana nabywcy")}};
         e.absent = {QStringLiteral("Fa/FaWiersz"), QStringLiteral("Fa/Platnosc"),
                     QStringLiteral("Fa/Podmiot2K/DaneKontaktowe")};
         return e;
     }},
};

class EInvoiceKinds : public EInvoiceTest, public ::testing::WithParamInterface<KindCase>
{};

TEST_P(EInvoiceKinds, FileIsValidAndCarriesTheModelsTotals)
{
    const Expected e = GetParam().store(*this);
    // A failed assertion inside a helper leaves only that helper. Without this check, and the one
    // after writeValid, the test would go on with a document or file that is not there.
    ASSERT_FALSE(HasFailure());
    writeValid(e.number);
    ASSERT_FALSE(HasFailure());
    // Amounts are compared as text with two decimals and a dot, so the format in the file is
    // checked along with the value.
    const auto amount = [](double v) { return formatFixedDot(v, 2); };
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_15")), amount(e.gross));
    if (e.margin) {
        EXPECT_EQ(file.value(QStringLiteral("Fa/P_13_11")), amount(e.gross));
    } else {
        for (const VatRate &line : e.rates) {
            const QString rate = line.getRate();
            // The names for this rate. Only 23, 8 and 5 have VAT elements; for the others vat and
            // home stay empty and just the net is compared. For "np." and "0" the rate text does
            // not settle the element, so the first one found in the file is taken.
            QString net, vat, home;
            if (rate == QLatin1String("23"))
                net = QStringLiteral("P_13_1"), vat = QStringLiteral("P_14_1"), home = QStringLiteral("P_14_1W");
            else if (rate == QLatin1String("8"))
                net = QStringLiteral("P_13_2"), vat = QStringLiteral("P_14_2"), home = QStringLiteral("P_14_2W");
            else if (rate == QLatin1String("5"))
                net = QStringLiteral("P_13_3"), vat = QStringLiteral("P_14_3"), home = QStringLiteral("P_14_3W");
            else if (rate == QLatin1String("zw."))
                net = QStringLiteral("P_13_7");
            else if (rate == QLatin1String("np."))
                net = file.has(QStringLiteral("Fa/P_13_8")) ? QStringLiteral("P_13_8") : QStringLiteral("P_13_9");
            else if (rate == QLatin1String("0"))
                net = file.has(QStringLiteral("Fa/P_13_10"))  ? QStringLiteral("P_13_10")
                      : file.has(QStringLiteral("Fa/P_13_6_1")) ? QStringLiteral("P_13_6_1")
                      : file.has(QStringLiteral("Fa/P_13_6_2")) ? QStringLiteral("P_13_6_2")
                                                                : QStringLiteral("P_13_6_3");
            // Stops on a rate text that the chain above does not know, instead of passing it by
            // unchecked.
            ASSERT_FALSE(net.isEmpty()) << rate.toStdString();
            // A rate whose amounts cancel out (a correction that left it unchanged) is not
            // declared.
            if (amount(line.getNet()) == QLatin1String("0.00")
                && amount(line.getVat()) == QLatin1String("0.00")) {
                EXPECT_FALSE(file.has(QStringLiteral("Fa/") + net)) << rate.toStdString();
                continue;
            }
            EXPECT_EQ(file.value(QStringLiteral("Fa/") + net), amount(line.getNet()))
                << rate.toStdString();
            if (!vat.isEmpty()) {
                EXPECT_EQ(file.value(QStringLiteral("Fa/") + vat), amount(line.getVat()))
                    << rate.toStdString();
            }
            // The home-currency VAT is the document's VAT times the exchange rate, rounded to two
            // places: 7.00 × 4.2512 = 29.7584 becomes 29.76.
            if (!home.isEmpty() && e.exchangeRate != 0) {
                EXPECT_EQ(file.value(QStringLiteral("Fa/") + home),
                          amount(roundHalfUp(line.getVat() * e.exchangeRate, 2)))
                    << rate.toStdString();
            }
            if (!home.isEmpty() && e.exchangeRate == 0) {
                EXPECT_FALSE(file.has(QStringLiteral("Fa/") + home));
            }
        }
    }
    // A path that is not in the file yields "<missing>", so an absent element fails here with its
    // path in the message.
    for (const auto &[path, text] : e.values)
        EXPECT_EQ(file.value(path), text) << path.toStdString();
    for (const QString &path : e.absent)
        EXPECT_FALSE(file.has(path)) << path.toStdString();
    // A file with the right content is not enough: nothing may have been logged as an error on the
    // way.
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EInvoiceKinds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KindCase> &kind) {
                             // The name becomes part of the test's name, so it has to be unique in
                             // the table and made of letters and digits.
                             return std::string(kind.param.name);
                         });

} // namespace

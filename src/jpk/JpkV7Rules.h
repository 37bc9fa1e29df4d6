#pragma once

#include <QString>

#include <map>

class DeclarationClass;

// The rules of the JPK_V7 register and declaration that do not depend on the database.

// The amount columns of one sales row of the register view, with what the JPK files need to
// know of its buyer and lines (JPK_V7 and JPK_VAT(3) alike).
struct JpkV7SalesColumns
{
    double exempt = 0;        // KWOTA_NETTO_ZWOLNIENIE
    double zero = 0;          // KWOTA_NETTO_STAWKA_0
    double notApplicable = 0; // KWOTA_NETTO_NIEDOTYCZY
    // The part of notApplicable that is np II: services to a buyer registered for VAT in
    // another EU state.
    double notApplicableEu = 0;
    double net5 = 0, vat5 = 0;
    double net8 = 0, vat8 = 0;
    double net23 = 0, vat23 = 0;
    double netX = 0, vatX = 0; // any other rate
    // The part of netX at "oo": domestic reverse charge, which carries no tax of ours.
    double netReverseCharge = 0;
    // The buyer is identified for VAT in another EU state (isEuVatRegisteredBuyer).
    bool euVatBuyer = false;
    // The box of the 0 % net when the buyer decides it (jpkZeroRateBox), 0 when the document's
    // kind does.
    int zeroRateBox = 0;
};

// Whether a register row's `rodzaj` is one of an advance chain (an advance invoice, a final
// invoice or a correction of one, of either family): its kind names no buyer class.
bool isAdvanceChainKind(int rodzaj);

// Whether the 0 % net of a register row of this `rodzaj` goes where its buyer's country puts
// it (jpkZeroRateBox): an advance chain's documents and foreign-language invoices (31), whose
// kinds name no buyer class.
bool isZeroRateByBuyerKind(int rodzaj);

// The box of the 0 % net of an advance chain's document by its buyer's country, as the
// e-invoice names its 0 % line: a supply in the country (PL, "--" or no country) K_13, an
// intra-Community supply (another EU state) K_21, an export K_22 (art. 41 ust. 9a).
int jpkZeroRateBox(const QString &buyerCountryCode);

// What one sales row puts into the register's K_ elements: each amount rounded to the grosz,
// by the number of its K_ element, in the schema's order; and the output tax it adds.
struct JpkV7SalesRow
{
    std::map<int, double> k;
    double outputTax = 0; // K_16 + K_18 + K_20 as written (a self-assessed purchase: its tax)
    // The row holds an amount at another rate than the boxes name (7 % goes with 8 %, 22 %
    // with 23 %): it cannot be declared.
    bool otherRateRefused = false;
};

// The pair (8 for 7 %, 23 for 22 %) whose boxes take an other-rate net and VAT, 0 when both
// are zero, -1 when the VAT is that of no rate the boxes name (3 %, 4 %, an exempt text that
// is not the register's, several rates mixed).
int jpkV7OtherRatePair(double net, double vat);

// Adds an other-rate net and VAT to the 8 % or the 23 % boxes, as jpkV7OtherRatePair names
// them; false, adding nothing, when no pair takes them.
bool addOtherRateToPairs(double net, double vat, double &net8, double &vat8, double &net23,
                         double &vat23);

// A sales row by its class: reverse charge (`typ` 7) carries no Polish tax, its whole net in
// K_11 (an EU invoice, `rodzaj` 8, or a buyer identified for VAT in another EU state also
// K_12); otherwise exempt K_10, 0 % of an EU invoice K_21, of an export (`rodzaj` 12) K_22, of
// a domestic one K_13, unless the columns name the box (zeroRateBox); not subject to the Polish tax
// (np I and np II) K_11, np II also K_12 (on an EU invoice to a buyer identified for VAT all of
// it); taxed rates the domestic pairs with their VAT.
JpkV7SalesRow jpkV7SalesAmounts(int typ, int rodzaj, const JpkV7SalesColumns &columns);

// Whether an item's rate text is np II: "np II" itself, or "np." for a buyer identified for
// VAT in another EU state (a private person of another EU state gets np I).
bool isJpkNpSecondKind(const QString &rate, bool euVatBuyer);

// The sums of the register rows that the declaration boxes come from, in grosze-exact
// floating amounts before the one rounding to whole złoty.
struct JpkV7DeclarationSums
{
    std::map<int, double> sales; // by K_ number, FP rows left out
    double net40 = 0, vat41 = 0, net42 = 0, vat43 = 0;
    void addSales(const JpkV7SalesRow &row);
    void addPurchase(bool fixedAsset, double net, double vat);
};

// Fills the register boxes of the declaration from the sums and computes P_37, P_38, P_48,
// P_51, P_53 and P_62 by the schema's formulas; P_68 and P_69 (bad-debt corrections, which
// the program does not record) are 0.
void fillDeclarationBoxes(const JpkV7DeclarationSums &sums, DeclarationClass &declaration);

// True when the economic event of a purchase names a fixed asset, in any letter case.
bool isFixedAssetEvent(const QString &event);

// A purchase on which the buyer owes the tax (VAT act art. 17 ust. 1 pkt 3 to 5): beside its
// input row it has a sales row with the same net and tax, in the boxes of its kind. The value
// is the number of the row's base box; the tax box follows it.
enum class JpkSelfAssessment {
    None = 0,
    IntraCommunityAcquisition = 23, // K_23/K_24
    ImportOfServices = 27,          // K_27/K_28: from outside the EU, or not under art. 28b
    EuServices = 29,                // K_29/K_30: from a VAT taxpayer of another EU state, art. 28b
    DomesticReverseCharge = 31,     // K_31/K_32: goods of art. 17 ust. 1 pkt 5
};

// The kind of a purchase by its economic event, in any letter case: "import usług" (services
// bought abroad: art. 28b services when the supplier is identified for VAT in another EU
// state, `supplierEuVat`), "wewnątrzwspólnotowe nabycie" or "nabycie wewnątrzwspólnotowe" or
// the word "WNT" (intra-Community acquisition of goods), "odwrotne obciążenie" (domestic
// reverse charge). The program ships no event of these kinds: the user adds them to the
// events as for any other purchase.
JpkSelfAssessment jpkSelfAssessment(const QString &event, bool supplierEuVat);

// The sales row of a self-assessed purchase: its net in the kind's base box and its tax in
// the next one, each rounded to the grosz; the tax is output tax.
JpkV7SalesRow jpkV7SelfAssessedAmounts(JpkSelfAssessment kind, double net, double vat);

// The KSeF mark of a generation-3 sales row: "NrKSeF" with the number, "DI" for a document
// that is no invoice (WEW), "BFK" for an export, for a foreign-language invoice (31; it never
// goes to KSeF) or when the user asked for BFK, else "OFF".
QString jpkV7KsefMark(const QString &ksefNumber, int rodzaj, int jpkFlag, bool bfkForOff);

/*
 * Sorts the net and VAT amounts of sales and purchases into numbered K_ boxes and turns their sums
 * into declaration fields. Each row becomes a JpkV7SalesRow, through jpkV7SalesAmounts or
 * jpkV7SelfAssessedAmounts; JpkV7DeclarationSums adds the rows up, and fillDeclarationBoxes reads
 * those sums last. Amounts stay at grosz precision until that final step. The remaining functions
 * classify texts and codes, and nothing changeable is kept between calls.
 */
#include "JpkV7Rules.h"

#include "DeclarationClass.h"

#include <Converter.h>
#include <IdentifierChecks.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

double grosz(double value)
{
    return roundHalfUp(value, 2);
}

} // namespace

int jpkV7OtherRatePair(double net, double vat)
{
    net = grosz(net);
    vat = grosz(vat);
    if (net == 0 && vat == 0)
        return 0;
    // The VAT of the lines is rounded line by line: a few grosze either way, never the
    // difference between two rates (7 % and 8 % lie a whole percent apart).
    const double tolerance = std::max(0.05, std::abs(net) * 0.002);
    struct Candidate
    {
        double rate;
        int pair;
    };
    // The rates without a pair are listed so that they can win: net 1.00 with VAT 0.03 is 0.04
    // away from 7 %, inside the tolerance of 0.05, but 3 % fits exactly and gives -1. On a tie the
    // earlier entry stays.
    const Candidate candidates[] = {{0, -1}, {3, -1}, {4, -1}, {7, 8}, {22, 23}};
    int best = -1;
    double bestDistance = 0;
    for (const Candidate &c : candidates) {
        const double distance = std::abs(vat - net * c.rate / 100.0);
        if (best < 0 || distance < bestDistance) {
            best = int(&c - candidates);
            bestDistance = distance;
        }
    }
    // The nearest rate may still be far off: net 100 with VAT 15 lies 7 away from 22 %, against a
    // tolerance of 0.20, and is refused.
    if (bestDistance > tolerance)
        return -1;
    return candidates[best].pair;
}

// The four references are running totals that the caller has already filled. Two zero amounts
// count as success, so a row without other rates is not refused.
bool addOtherRateToPairs(double net, double vat, double &net8, double &vat8, double &net23,
                         double &vat23)
{
    switch (jpkV7OtherRatePair(net, vat)) {
    case 8:
        net8 += net;
        vat8 += vat;
        return true;
    case 23:
        net23 += net;
        vat23 += vat;
        return true;
    case 0:
        return true;
    default:
        return false;
    }
}

JpkV7SalesRow jpkV7SalesAmounts(int typ, int rodzaj, const JpkV7SalesColumns &c)
{
    JpkV7SalesRow row;
    // Adds to what the box already holds, and a value that rounds to zero creates no entry in the
    // map.
    auto add = [&row](int k, double value) {
        value = grosz(value);
        if (value != 0)
            row.k[k] = grosz(row.k[k] + value);
    };
    // Returns before any VAT is read, so outputTax stays 0 whatever the columns hold.
    if (typ == 7) {
        const double all = c.exempt + c.zero + c.notApplicable + c.net5 + c.net8 + c.net23 + c.netX;
        add(11, all);
        if (rodzaj == 8 || c.euVatBuyer)
            add(12, all);
        return row;
    }
    add(10, c.exempt);
    add(11, c.notApplicable);
    // K_12 repeats net that is already in K_11, which is why P_37 leaves P_12 out.
    add(12, rodzaj == 8 && c.euVatBuyer ? c.notApplicable : c.notApplicableEu);
    if (c.zeroRateBox != 0)
        add(c.zeroRateBox, c.zero);
    else if (rodzaj == 8)
        add(21, c.zero);
    else if (rodzaj == 12)
        add(22, c.zero);
    else
        add(13, c.zero);
    // Working copies, because 7 % and 22 % amounts have to join these totals before the pairs are
    // rounded and stored.
    double net8 = c.net8, vat8 = c.vat8, net23 = c.net23, vat23 = c.vat23;
    if (!addOtherRateToPairs(c.netX, c.vatX, net8, vat8, net23, vat23))
        row.otherRateRefused = true;
    // A pair is written whole when either of its amounts is not zero.
    auto pair = [&row](int k, double net, double vat) {
        net = grosz(net);
        vat = grosz(vat);
        if (net != 0 || vat != 0) {
            row.k[k] = net;
            row.k[k + 1] = vat;
        }
    };
    pair(15, c.net5, c.vat5);
    pair(17, net8, vat8);
    pair(19, net23, vat23);
    // Sums the stored, rounded values, so the tax agrees with the boxes. Using find avoids
    // creating entries for absent boxes.
    for (int k : {16, 18, 20}) {
        auto it = row.k.find(k);
        if (it != row.k.end())
            row.outputTax += it->second;
    }
    row.outputTax = grosz(row.outputTax);
    return row;
}

bool isAdvanceChainKind(int rodzaj)
{
    // 6: FAKTURY_ZAL and its corrections; 34: INVOICE_ADVANCE and its corrections.
    return rodzaj == 6 || rodzaj == 34;
}

bool isZeroRateByBuyerKind(int rodzaj)
{
    return isAdvanceChainKind(rodzaj) || rodzaj == 31;
}

int jpkZeroRateBox(const QString &buyerCountryCode)
{
    QString country = buyerCountryCode.trimmed().toUpper();
    // Greece has the country code GR but the VAT prefix EL, and the lookup below goes by prefix.
    if (country == QLatin1String("GR"))
        country = QStringLiteral("EL");
    if (country.isEmpty() || country == QLatin1String("--") || country == QLatin1String("PL"))
        return 13;
    return findEuVatPrefix(country).isEmpty() ? 22 : 21;
}

bool isJpkNpSecondKind(const QString &rate, bool euVatBuyer)
{
    const QString trimmed = rate.trimmed();
    if (trimmed == QLatin1String("np II"))
        return true;
    return trimmed == QLatin1String("np.") && euVatBuyer;
}

// Reads only row.k, so whether a row marked otherRateRefused may be added is for the caller to
// decide.
void JpkV7DeclarationSums::addSales(const JpkV7SalesRow &row)
{
    for (const auto &[k, value] : row.k)
        sales[k] += value;
}

// Each purchase is rounded before it is added: two nets of 10.004 give 20.00, not 20.01.
void JpkV7DeclarationSums::addPurchase(bool fixedAsset, double net, double vat)
{
    if (fixedAsset) {
        net40 += grosz(net);
        vat41 += grosz(vat);
    } else {
        net42 += grosz(net);
        vat43 += grosz(vat);
    }
}

// P_25, P_26, P_33 to P_36, P_39, P_44 to P_47, P_49, P_50, P_52 and P_54 are read from the
// declaration but not set here, so they must hold their values before the call.
void fillDeclarationBoxes(const JpkV7DeclarationSums &sums, DeclarationClass &d)
{
    auto box = [&sums](int k) {
        auto it = sums.sales.find(k);
        // The sum is rounded once: 10.40 and 10.40 give 21, while rounding each row first would
        // give 20.
        return it == sums.sales.end() ? 0 : roundToInt(it->second);
    };
    d.setP10(box(10));
    d.setP11(box(11));
    d.setP12(box(12));
    d.setP13(box(13));
    d.setP14(0);
    d.setP15(box(15));
    d.setP16(box(16));
    d.setP17(box(17));
    d.setP18(box(18));
    d.setP19(box(19));
    d.setP20(box(20));
    d.setP21(box(21));
    d.setP22(box(22));
    // Purchases on which the buyer owes the tax: intra-Community acquisition, import of
    // services (other than and under art. 28b) and domestic reverse charge.
    d.setP23(box(23));
    d.setP24(box(24));
    d.setP27(box(27));
    d.setP28(box(28));
    d.setP29(box(29));
    d.setP30(box(30));
    d.setP31(box(31));
    d.setP32(box(32));
    d.setP37(d.getP10() + d.getP11() + d.getP13() + d.getP15() + d.getP17() + d.getP19()
             + d.getP21() + d.getP22() + d.getP23() + d.getP25() + d.getP27() + d.getP29()
             + d.getP31());
    d.setP38(d.getP16() + d.getP18() + d.getP20() + d.getP24() + d.getP26() + d.getP28()
             + d.getP30() + d.getP32() + d.getP33() + d.getP34() - d.getP35() - d.getP36());
    d.setP40(roundToInt(sums.net40));
    d.setP41(roundToInt(sums.vat41));
    d.setP42(roundToInt(sums.net42));
    d.setP43(roundToInt(sums.vat43));
    d.setP48(d.getP39() + d.getP41() + d.getP43() + d.getP44() + d.getP45() + d.getP46()
             + d.getP47());
    // With P_38 1000, P_48 700 and P_49 100, P_51 becomes 200. With P_38 500 and P_48 800, P_53
    // becomes 300 when the other fields are 0.
    const std::int32_t difference = d.getP38() - d.getP48();
    if (difference > 0) {
        d.setP51(difference - d.getP49() - d.getP50() > 0 ? difference - d.getP49() - d.getP50()
                                                          : 0);
        d.setP53(0);
    } else {
        d.setP51(0);
        const std::int32_t r = d.getP48() + d.getP49() + d.getP50() + d.getP52() - d.getP38();
        d.setP53(r > 0 ? r : 0);
    }
    d.setP62(std::max(d.getP53() - d.getP54(), 0));
    d.setP68(0);
    d.setP69(0);
}

bool isFixedAssetEvent(const QString &event)
{
    // JpkVat::writePurchaseRow makes the same test on its own, so a change to the word belongs in
    // both places.
    return event.toLower().contains(QStringLiteral("trwały"));
}

JpkSelfAssessment jpkSelfAssessment(const QString &event, bool supplierEuVat)
{
    // Runs of blanks become one space, so the phrases match however they were typed. The tests run
    // in order, and a text naming both an import of services and WNT counts as the import.
    const QString text = event.simplified().toLower();
    if (text.contains(QStringLiteral("import usług")))
        return supplierEuVat ? JpkSelfAssessment::EuServices : JpkSelfAssessment::ImportOfServices;
    static const QRegularExpression wnt(QStringLiteral("\\bwnt\\b"));
    if (text.contains(QStringLiteral("wewnątrzwspólnotowe nabycie"))
        || text.contains(QStringLiteral("nabycie wewnątrzwspólnotowe")) || text.contains(wnt))
        return JpkSelfAssessment::IntraCommunityAcquisition;
    if (text.contains(QStringLiteral("odwrotne obciążenie")))
        return JpkSelfAssessment::DomesticReverseCharge;
    return JpkSelfAssessment::None;
}

JpkV7SalesRow jpkV7SelfAssessedAmounts(JpkSelfAssessment kind, double net, double vat)
{
    JpkV7SalesRow row;
    // The enum value doubles as the box number: EuServices with net 1000 and VAT 230 gives K_29
    // 1000, K_30 230 and output tax 230.
    const int base = int(kind);
    if (base == 0)
        return row;
    net = grosz(net);
    vat = grosz(vat);
    // A pair is written whole when either of its amounts is not zero.
    if (net != 0 || vat != 0) {
        row.k[base] = net;
        row.k[base + 1] = vat;
        row.outputTax = vat;
    }
    return row;
}

// The order of the tests is the order of precedence: a KSeF number outranks the flag, and the flag
// outranks the kind and the user's choice.
QString jpkV7KsefMark(const QString &ksefNumber, int rodzaj, int jpkFlag, bool bfkForOff)
{
    if (!ksefNumber.trimmed().isEmpty())
        return QStringLiteral("NrKSeF");
    if (jpkFlag & 8)
        return QStringLiteral("DI");
    if (rodzaj == 12 || rodzaj == 31 || bfkForOff)
        return QStringLiteral("BFK");
    return QStringLiteral("OFF");
}

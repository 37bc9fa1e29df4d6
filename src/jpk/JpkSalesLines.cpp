/*
 * Divides two register amounts by the proportions found in a document's item lines. split reads
 * the lines through one JpkQuery, created when first needed and rerun for later documents, and
 * adds up signed amounts by rate text. Lines whose rate has its own columns and is not one of the
 * not-taxable kinds, such as "23" or "zw.", enter no sum.
 */
#include "JpkSalesLines.h"

#include "JpkQuery.h"
#include "JpkV7Rules.h"

#include <QStringList>

namespace {

// The rate texts the register view sums in columns of their own; every other one is in the
// other-rate columns.
bool hasOwnColumns(const QString &rate)
{
    static const QStringList own{QStringLiteral("23"),  QStringLiteral("8"),
                                 QStringLiteral("5"),   QStringLiteral("0"),
                                 QStringLiteral("nd."), QStringLiteral("zw."),
                                 QStringLiteral("np."), QStringLiteral("np I"),
                                 QStringLiteral("np II")};
    return own.contains(rate);
}

bool isNotTaxable(const QString &rate)
{
    return rate == QLatin1String("np.") || rate == QLatin1String("np I")
           || rate == QLatin1String("np II") || rate == QLatin1String("nd.");
}

} // namespace

JpkSalesLines::JpkSalesLines() = default;

JpkSalesLines::~JpkSalesLines() = default;

JpkSalesLines::Split JpkSalesLines::split(const QString &number, double notApplicable,
                                          double netX, bool euVatBuyer)
{
    Split result;
    // With both amounts zero there is nothing to divide, so the statement is not run.
    if (notApplicable == 0 && netX == 0)
        return result;
    const QVariantList parameters{number};
    if (m_lines)
        m_lines->rerun(parameters);
    else
        m_lines = std::make_unique<JpkQuery>(
            QStringLiteral("SELECT STAWKA_VAT, NET, GROSS, PREVIOUS_STATE FROM "
                           "P_E_INVOICE_ITEMS(?)"),
            parameters);
    double first = 0;
    double second = 0;
    bool anyNotTaxable = false;
    double reverseCharge = 0;
    double other = 0;
    while (m_lines->next()) {
        const QString rate = m_lines->getString("STAWKA_VAT").trimmed();
        // A line marked "1" is subtracted: 100 before and 80 after a correction add up to -20.
        const double sign
            = m_lines->getString("PREVIOUS_STATE").trimmed() == QLatin1String("1") ? -1 : 1;
        if (isNotTaxable(rate)) {
            // A flag is kept because the sums cannot tell a document without such lines from one
            // whose lines cancel to 0.
            anyNotTaxable = true;
            (isJpkNpSecondKind(rate, euVatBuyer) ? second : first)
                += sign * m_lines->getDouble("GROSS");
        } else if (!hasOwnColumns(rate)) {
            const double net = sign * m_lines->getDouble("NET");
            other += net;
            if (rate == QLatin1String("oo"))
                reverseCharge += net;
        }
    }
    if (notApplicable != 0) {
        if (!anyNotTaxable) {
            if (isJpkNpSecondKind(QStringLiteral("np."), euVatBuyer))
                result.notApplicableEu = notApplicable;
        } else {
            const double all = first + second;
            // Sums of 60 and 40 with an amount of 50 give 50 * 40 / 100 = 20. When the kinds
            // cancel, as 30 and -30 do, there is no ratio and the second sum itself, -30, is
            // taken.
            result.notApplicableEu = all != 0 ? notApplicable * second / all : second;
        }
    }
    // Other-rate lines of 200, of which 150 are "oo", turn a netX of 100 into 100 * 150 / 200 =
    // 75. Lines adding up to 0 leave the part at 0.
    if (netX != 0 && other != 0)
        result.netReverseCharge = netX * reverseCharge / other;
    return result;
}

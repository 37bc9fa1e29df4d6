/*
 * Sums amounts per VAT rate and derives net, VAT and gross for each rate. Amounts enter through
 * add, which keeps one line per rate text; the totals, the subtraction and the table output then
 * work on these lines. VAT is rounded to two places per line, so totals are sums of rounded
 * figures.
 */
#include "VatRates.h"

#include "Item.h"

#include <Converter.h>
#include <DataAccess.h>
#include <IdentifierChecks.h>

namespace {

double round2(double value)
{
    return roundHalfUp(value, 2);
}

void writeRow(DataAccessI &cursor, const QString &rate, double vat, double net, double gross)
{
    cursor.append();
    cursor.setString(QStringLiteral("VAT"), vatRateWithPercent(rate), true);
    cursor.setDouble(QStringLiteral("KWOTAVAT"), vat);
    cursor.setDouble(QStringLiteral("NETTO"), net);
    cursor.setDouble(QStringLiteral("BRUTTO"), gross);
    cursor.post();
}

} // namespace

void VatRate::addNet(double amount)
{
    m_net += amount;
    m_vat = round2(m_net * itemVatRateValue(m_rate) * 0.01);
    m_gross = m_net + m_vat;
}

// Takes the VAT out of the gross sum: 123 at 23 percent holds 23 VAT and leaves 100 net.
void VatRate::addGross(double amount)
{
    m_gross += amount;
    const double r = itemVatRateValue(m_rate);
    m_vat = round2(m_gross * r / (r + 100.0));
    m_net = m_gross - m_vat;
}

void VatRate::negate()
{
    m_net = -m_net;
    m_gross = -m_gross;
    m_vat = -m_vat;
}

// False tells VatRates::subtract to try the next line; nothing has changed then.
bool VatRate::subtract(const VatRate &other)
{
    if (other.m_rate != m_rate)
        return false;
    m_net -= other.m_net;
    m_gross -= other.m_gross;
    m_vat -= other.m_vat;
    return true;
}

void VatRates::add(const QString &rate, int basis, double amount)
{
    VatRate *line = nullptr;
    for (VatRate &candidate : m_lines) {
        if (candidate.getRate() == rate) {
            line = &candidate;
            break;
        }
    }
    if (!line) {
        m_lines.append(VatRate(rate));
        line = &m_lines.last();
    }
    if (basis != 0)
        line->addGross(amount);
    else
        line->addNet(amount);
}

// Each line is multiplied and rounded before it is added; for basis 1 the net is gross less VAT,
// so that it agrees with the rounded gross.
double VatRates::getNetTotal(int basis, double x) const
{
    double sum = 0.0;
    for (const VatRate &line : m_lines)
        sum += basis == 1 ? round2(line.getGross() * x) - round2(line.getVat() * x)
                          : round2(line.getNet() * x);
    return sum;
}

double VatRates::getVatTotal(double x) const
{
    double sum = 0.0;
    for (const VatRate &line : m_lines)
        sum += round2(line.getVat() * x);
    return sum;
}

double VatRates::getGrossTotal(int basis, double x) const
{
    double sum = 0.0;
    for (const VatRate &line : m_lines)
        sum += basis == 1 ? round2(line.getGross() * x)
                          : round2(line.getNet() * x) + round2(line.getVat() * x);
    return sum;
}

// A rate found only in the other set is appended with its signs turned, so 0 less 50 shows as -50.
void VatRates::subtract(const VatRates &other)
{
    for (const VatRate &theirs : other.m_lines) {
        bool found = false;
        for (VatRate &mine : m_lines) {
            if (mine.subtract(theirs)) {
                found = true;
                break;
            }
        }
        if (!found) {
            VatRate copy = theirs;
            copy.negate();
            m_lines.append(copy);
        }
    }
}

void VatRates::writeToTable(int tableIndex) const
{
    DataAccessI::Ptr cursor = DataAccessI::openTableAccess(tableIndex, false);
    if (!cursor)
        return;
    cursor->emptyTable();
    for (const VatRate &line : m_lines)
        writeRow(*cursor, line.getRate(), line.getVat(), line.getNet(), line.getGross());
}

// Adds to vatSum and netSum without resetting them, so the caller sets their start values.
void VatRates::splitAdvance(int tableIndex, double &vatSum, double &netSum, double advance) const
{
    DataAccessI::Ptr cursor = DataAccessI::openTableAccess(tableIndex, false);
    if (!cursor)
        return;
    cursor->emptyTable();
    const double total = getGrossTotal(1, 1.0);
    double partsSoFar = 0.0;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const VatRate &line = m_lines.at(i);
        const double share = total > 0.0 ? line.getGross() / total : 0.0;
        // The last line takes the remainder, so the parts add up to the advance: 100 over three
        // equal lines gives 33.33, 33.33 and 33.34. With no positive total it takes the whole
        // advance.
        const double part
            = i == m_lines.size() - 1 ? advance - partsSoFar : round2(share * advance);
        const double r = itemVatRateValue(line.getRate());
        const double vat = round2(part * r / (r + 100.0));
        const double net = part - vat;
        vatSum += vat;
        netSum += net;
        partsSoFar += part;
        writeRow(*cursor, line.getRate(), vat, net, part);
    }
}

// True as well when there are no lines.
bool VatRates::allRatesKnown() const
{
    for (const VatRate &line : m_lines) {
        if (!isKnownVatRate(line.getRate()))
            return false;
    }
    return true;
}

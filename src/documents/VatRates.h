#pragma once

#include <QList>
#include <QString>

// One line of a document's VAT summary: the net, VAT and gross of every item at one rate
// text. The VAT follows from the line's running net (or gross), so it is computed once per
// rate from the sum of the amounts, not summed from the items' own VAT.
class VatRate
{
public:
    explicit VatRate(const QString &rate = QString())
        : m_rate(rate)
    {}

    QString getRate() const { return m_rate; }
    double getNet() const { return m_net; }
    double getGross() const { return m_gross; }
    double getVat() const { return m_vat; }

    void addNet(double amount);
    void addGross(double amount);
    void negate();
    // Takes the other line's amounts off when both carry the same rate text.
    bool subtract(const VatRate &other);

private:
    QString m_rate;
    double m_net = 0.0;
    double m_gross = 0.0;
    double m_vat = 0.0;
};

// The VAT summary of a document: at most one line per rate text (compared exactly), in the
// order in which the rates first appeared.
class VatRates
{
public:
    void clear() { m_lines.clear(); }
    // Basis 0 adds a net amount, any other basis a gross amount.
    void add(const QString &rate, int basis, double amount);

    // Totals over the lines, each line converted at the rate x and rounded by itself; the
    // side that follows from the basis is derived line by line, so net + VAT = gross.
    double getNetTotal(int basis, double x) const;
    double getVatTotal(double x) const;
    double getGrossTotal(int basis, double x) const;

    // After minus before: the other summary's lines are taken off; rates only the other
    // had are appended negated.
    void subtract(const VatRates &other);
    // Empties the work table and writes one row per line.
    void writeToTable(int tableIndex) const;
    // Splits an advance over the lines in proportion to their gross values, the last line
    // taking the remainder, writes one row per line into the work table and adds the parts'
    // VAT and net to the sums given.
    void splitAdvance(int tableIndex, double &vatSum, double &netSum, double advance) const;
    bool allRatesKnown() const;

    const QList<VatRate> &lines() const { return m_lines; }

private:
    QList<VatRate> m_lines;
};

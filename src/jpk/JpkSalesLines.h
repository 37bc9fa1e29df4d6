#pragma once

#include <QString>

#include <memory>

class JpkQuery;

// What a sales document's item lines tell the registers beyond the register view's sums: the
// part of its not-taxable net that is np II, and the part of its other-rate net that is
// domestic reverse charge ("oo"). One statement, run again for each document.
class JpkSalesLines
{
public:
    JpkSalesLines();
    ~JpkSalesLines();
    JpkSalesLines(const JpkSalesLines &) = delete;
    JpkSalesLines &operator=(const JpkSalesLines &) = delete;

    struct Split
    {
        double notApplicableEu = 0;  // the np II part of notApplicable
        double netReverseCharge = 0; // the "oo" part of netX
    };
    // notApplicable and netX are the register row's nets, which may be a share of the lines
    // (an advance invoice): each part follows the lines' proportion. A correction's lines
    // count as after minus before. A document without not-taxable lines of its own (an export
    // or a legacy advance invoice) is np II as a whole when its buyer is identified for VAT in
    // another EU state (euVatBuyer). Throws as JpkQuery does.
    Split split(const QString &number, double notApplicable, double netX, bool euVatBuyer);

private:
    std::unique_ptr<JpkQuery> m_lines;
};

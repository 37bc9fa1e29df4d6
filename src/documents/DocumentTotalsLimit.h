#pragma once

#include <QHash>
#include <QString>

// The amount columns of documents (NUMERIC(18,4)) hold amounts up to 922 337 203 685 477,58
// in magnitude; the totals of a document by rate and in all are stored there as well as each
// line's amounts.
constexpr double kLargestStoredAmount = 922337203685477.0;

// The totals of a document's lines as they are added one by one: a line is taken only while
// every total it goes into (net and gross of its rate, net and gross of the document) stays
// within what the columns hold.
class DocumentTotalsLimit
{
public:
    // Adds the line and gives true, or leaves the totals as they were and gives false.
    bool add(const QString &rate, double net, double gross);

private:
    struct Totals
    {
        double net = 0;
        double gross = 0;
    };
    QHash<QString, Totals> m_byRate;
    Totals m_all;
};

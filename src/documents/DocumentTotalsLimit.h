#pragma once

#include <QHash>
#include <QString>

// The totals of a document's lines as they are added one by one: a line is taken only while
// every total it goes into (net and gross of its rate, net and gross of the document) stays
// an amount the program stores exactly (isStorableAmount), as each line's amounts must.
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

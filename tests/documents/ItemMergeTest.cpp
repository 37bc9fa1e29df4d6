/*
 * Merges the items of two delivery lists, one after the other, into an empty list and compares the
 * result as text. Each case keeps the same first item and changes one property of the second, or
 * takes away its quantity, so the expected rows show whether that property keeps items apart.
 */
#include <DocumentItems.h>
#include <Item.h>
#include <ItemMerge.h>

#include <QString>

#include <gtest/gtest.h>

namespace {

struct Line
{
    const char *name;
    const char *vat;
    double netUnit;
    const char *unit;
    double discount;
    double quantity;
    // The amount for the whole quantity. No gross unit price is set, so the one shown after the
    // merge comes from the merge itself.
    double gross;
};

void fill(ADocumentItems &items, std::initializer_list<Line> lines)
{
    for (const Line &line : lines) {
        IItem *item = items.newItem();
        item->setName(QString::fromUtf8(line.name));
        item->setVatRate(QString::fromLatin1(line.vat));
        item->setNetUnitPrice(line.netUnit);
        item->setUnit(QString::fromUtf8(line.unit));
        item->setDiscount(line.discount);
        item->setQuantity(line.quantity);
        item->setGrossAmount(line.gross);
        items.add(item);
    }
}

// Walks the list with its own cursor, so the list's current position changes. The discount is not
// part of the text; items that differ in it show up as two rows.
QStringList shown(ADocumentItems &items)
{
    QStringList rows;
    for (IItem *item = items.first(); item; item = items.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(item->getName(), item->getVatRate())
                    .arg(item->getNetUnitPrice())
                    .arg(item->getUnit())
                    .arg(item->getQuantity())
                    .arg(item->getGrossUnitPrice());
    return rows;
}

} // namespace

// Which items of two notes become one row of the invoice: only equal name, rate, unit net
// price, unit and discount add up; a zero quantity keeps its gross as the unit price.
TEST(ItemMerge, OnlyEqualItemsAddTheirQuantities)
{
    struct Case
    {
        const char *what;
        Line second;
        QStringList expected;
    };
    // Merged with the equal item, the quantities give 2 + 3 = 5 and the gross amounts 24.6 + 36.9
    // = 61.5, hence a unit price of 12.3.
    const Line first{"Olej", "23", 10.0, "l", 0.0, 2.0, 24.6};
    const Case cases[] = {
        {"equal", {"Olej", "23", 10.0, "l", 0.0, 3.0, 36.9}, {"Olej|23|10|l|5|12.3"}},
        {"other unit",
         {"Olej", "23", 10.0, "szt.", 0.0, 3.0, 36.9},
         {"Olej|23|10|l|2|12.3", "Olej|23|10|szt.|3|12.3"}},
        {"other letter case",
         {"olej", "23", 10.0, "l", 0.0, 3.0, 36.9},
         {"Olej|23|10|l|2|12.3", "olej|23|10|l|3|12.3"}},
        {"other rate",
         {"Olej", "8", 10.0, "l", 0.0, 3.0, 32.4},
         {"Olej|23|10|l|2|12.3", "Olej|8|10|l|3|10.8"}},
        {"other price",
         {"Olej", "23", 10.5, "l", 0.0, 3.0, 38.75},
         {"Olej|23|10|l|2|12.3", "Olej|23|10.5|l|3|12.92"}},
        {"other discount",
         {"Olej", "23", 10.0, "l", 5.0, 3.0, 35.06},
         {"Olej|23|10|l|2|12.3", "Olej|23|10|l|3|11.69"}},
        {"no quantity",
         {"Filtr", "23", 10.0, "szt.", 0.0, 0.0, 12.3},
         {"Olej|23|10|l|2|12.3", "Filtr|23|10|szt.|0|12.3"}},
    };
    for (const Case &c : cases) {
        // The target starts empty in each case, so the first merge takes over the first item and
        // the second merge decides whether to add up or append.
        DocumentItems merged;
        DocumentItems note1;
        DocumentItems note2;
        fill(note1, {first});
        fill(note2, {c.second});
        mergeItemsInto(merged, note1);
        mergeItemsInto(merged, note2);
        EXPECT_EQ(shown(merged), c.expected) << c.what;
    }
}

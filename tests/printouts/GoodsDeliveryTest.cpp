/*
 * Saves, loads and prints delivery notes, and works out the number of the next one. The note built
 * by the fixture goes through the database, where its own columns and the stock are checked, or to
 * the report template, whose items are read back by name. The numbering test needs no document: it
 * inserts bare rows and asks the numeration for the next number.
 */
#include "DocumentFactoryFixture.h"

#include <GoodsDelivery.h>
#include <Numeration.h>

#include <gtest/gtest.h>

namespace {

// Every printed or saved note in these tests comes from the one helper below, so its two lines fix
// the expected stock and totals.
class GoodsDeliveryNote : public KindPrintoutTest
{
protected:
    // The lines come to 3 × 10 × 1,23 = 36,90 and 1 × 20 × 1,08 = 21,60, together 58,50 gross.
    // Kind 0 prints the number as that of an invoice, kind 1 as the document's own. A null
    // document is returned as it is.
    std::unique_ptr<GoodsDelivery> note(const QString &number, int kind, bool prices)
    {
        auto document = make<GoodsDelivery>(
            DocumentTypes(16), number,
            {{"Olej 5W30", 3, 10, "23", "T1"}, {"Filtr oleju", 1, 20, "8", "T2"}});
        if (document) {
            document->setHeading(QStringLiteral("WZ - wydanie zewnętrzne"));
            document->setKind(kind);
            document->setPrices(prices);
        }
        return document;
    }
};

TEST_F(GoodsDeliveryNote, SaveAndLoadKeepItsOwnColumnsAndTakeStockOnce)
{
    auto document = note(QStringLiteral("1/03/2026/K1"), 0, true);
    ASSERT_TRUE(document);
    // The spaces around the heading are there to be trimmed: the stored column is compared with
    // the bare text.
    document->setHeading(QStringLiteral("  WZ - wydanie zewnętrzne  "));
    document->getItems()->getDocumentTypes().subtype = 2;
    ASSERT_TRUE(document->save(false)) << logger.errors.join(u'\n').toStdString();
    EXPECT_EQ(scalar("SELECT NAGLOWEK FROM ZBIORCZE WHERE NR_FAKTURY = '1/03/2026/K1'"),
              QStringLiteral("WZ - wydanie zewnętrzne"));
    // A stock of 100 less the 3 pieces on the note leaves 97.
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'").toDouble(), 97.0);

    // Saving the stored note again moves no stock.
    ASSERT_TRUE(document->save(false));
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'").toDouble(), 97.0);

    std::unique_ptr<IMainDocument> made(createMainDocument(&settings, DocumentTypes(16)));
    // Only a view of the object that "made" owns, so it must not be deleted or outlive it. It is
    // null if the factory built another type.
    auto *loaded = dynamic_cast<GoodsDelivery *>(made.get());
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->load(QStringLiteral("1/03/2026/K1"), false));
    EXPECT_EQ(loaded->getHeading(), QStringLiteral("WZ - wydanie zewnętrzne"));
    EXPECT_EQ(loaded->getKind(), 0);
    EXPECT_TRUE(loaded->getPrices());
    EXPECT_EQ(loaded->getItems()->getDocumentTypes().subtype, 2);
    EXPECT_EQ(loaded->getItems()->count(), 2);

    // The other values of the kind and prices come back as stored too.
    document->setKind(1);
    document->setPrices(false);
    ASSERT_TRUE(document->save(false));
    // The same object is loaded a second time, so the kind 0 and the prices from the first load
    // must be overwritten.
    ASSERT_TRUE(loaded->load(QStringLiteral("1/03/2026/K1"), false));
    EXPECT_EQ(loaded->getKind(), 1);
    EXPECT_FALSE(loaded->getPrices());
}

TEST_F(GoodsDeliveryNote, ANoteWithoutPricesListsQuantitiesOnly)
{
    auto document = note(QStringLiteral("1/03/2026/K1"), 1, false);
    ASSERT_TRUE(document);
    print(*document, QStringLiteral("GoodsDelivery_no_prices"));
    const int t = rtFrxGoodsDelivery;
    EXPECT_TRUE(isPrinted(t, "edtIlosc"));
    // Leaving prices out takes the headings, the values in the lines and the summary together; the
    // quantity is what remains.
    for (const char *name : {"lblWartosc", "lblCenaNetto", "lblCenaBrutto", "edtWartoscBrutto",
                             "edtCenaNetto", "MemoSummaryGross", "MemoSummaryValue"})
        EXPECT_FALSE(isPrinted(t, name)) << name;
    EXPECT_EQ(printed(t, "Memo2").trimmed(), QStringLiteral("Numer dokumentu:"));
    EXPECT_FALSE(isPrinted(t, "LabelData3"));
    EXPECT_EQ(printed(t, "Memo6"), QStringLiteral("WZ - wydanie zewnętrzne"));
    EXPECT_EQ(printed(t, "MemoNumber"), QStringLiteral("1/03/2026/K1"));
    // Under "Data wystawienia:" stands the sale date.
    EXPECT_EQ(printed(t, "MemoKindHeaderDates"), QStringLiteral("14.03.2026"));
}

TEST_F(GoodsDeliveryNote, ANoteForAnInvoicePrintsItsDateAndPrices)
{
    auto document = note(QStringLiteral("2/03/2026/K1"), 0, true);
    ASSERT_TRUE(document);
    const QString file = print(*document, QStringLiteral("GoodsDelivery_for_invoice"));
    const int t = rtFrxGoodsDelivery;
    EXPECT_EQ(printed(t, "Memo2").trimmed(), QStringLiteral("Do faktury nr:"));
    // The third date is printed only on a note for an invoice; the note with its own number above
    // has no label for it.
    EXPECT_EQ(printed(t, "MemoData3"), QStringLiteral("15.03.2026"));
    EXPECT_TRUE(isPrinted(t, "lblWartosc"));
    EXPECT_TRUE(isPrinted(t, "edtCenaBrutto"));
    EXPECT_EQ(printed(t, "MemoSummaryGross"), QStringLiteral("58,50"));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Do faktury nr:"))) << text.toStdString();
}

// A note's number follows the highest stored note of the customer in the period: after a
// deletion the next note never takes the number of one still stored.
TEST_F(GoodsDeliveryNote, TheNextNumberFollowsTheHighestStoredNoteOfTheCustomer)
{
    // Three rows belong to K1 in March, one of them with a number that has no counter to read. The
    // February row and the row of K2 must not affect K1's March count, though their counters 7 and
    // 9 are higher than 3.
    for (const char *sql :
         {"INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST) VALUES "
          "('1/03/2026/K1', 'V1', 'K1', '2026-03-02')",
          "INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST) VALUES "
          "('3/03/2026/K1', 'V1', 'K1', '2026-03-09')",
          "INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST) VALUES "
          "('ręczny', 'V1', 'K1', '2026-03-10')",
          "INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST) VALUES "
          "('7/02/2026/K1', 'V1', 'K1', '2026-02-20')",
          "INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST) VALUES "
          "('9/03/2026/K2', 'V1', 'K2', '2026-03-03')"}) {
        const QString error = exec(QString::fromUtf8(sql));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    Numeration numeration;
    ASSERT_TRUE(numeration.load(QStringLiteral("standard")));
    const DocumentTypes kind(16);
    const QDate march(2026, 3, 15);
    // Note 2 was deleted: three rows of K1 in March, the highest number 3.
    EXPECT_EQ(
        numeration.numberForDate(kind, march, QStringLiteral("K1"), QStringLiteral("V1")),
        QStringLiteral("4/03/2026/K1"));
    // Follows K2's own 9, and shows that the counter grows as a number, from one digit to two.
    EXPECT_EQ(
        numeration.numberForDate(kind, march, QStringLiteral("K2"), QStringLiteral("V1")),
        QStringLiteral("10/03/2026/K2"));
    // A customer with no note this month starts at 1; a quote in the ident is bound.
    EXPECT_EQ(numeration.numberForDate(kind, march, QStringLiteral("O'Neil"), QStringLiteral("V1")),
              QStringLiteral("1/03/2026/O'Neil"));
    // A number stored all the same is stepped over.
    ASSERT_TRUE(exec("INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                     "DATA_WYST) VALUES ('4/03/2026/K1', 'V1', 'K2', '2026-01-05')")
                    .isEmpty());
    EXPECT_EQ(
        numeration.numberForDate(kind, march, QStringLiteral("K1"), QStringLiteral("V1")),
        QStringLiteral("5/03/2026/K1"));
}

} // namespace

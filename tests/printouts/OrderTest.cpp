/*
 * Exercises the order document, type 13, from the database to the printed page. A shared helper
 * builds one order with two rows, and each test then saves or prints it. The save test reads the
 * raw ZLECENIA columns and afterwards loads the order into a second object. The print tests look
 * up items of the rtFrxOrder report by name, so each check has to follow the print call it is
 * about.
 */
#include "DocumentFactoryFixture.h"

#include <Order.h>

#include <gtest/gtest.h>

namespace {

class ServiceOrder : public KindPrintoutTest
{
protected:
    // The result can be null, so each test asserts it before use. The shipping method holds a
    // vehicle registration, which the vehicle line test relies on.
    std::unique_ptr<Order> order(const QString &number)
    {
        // Only the second row names a stock item, T1; the first is a service with an empty
        // identifier.
        auto document = make<Order>(
            DocumentTypes(13), number,
            {{"Wymiana oleju silnikowego", 1, 120, "23", ""}, {"Olej 5W30", 4, 10, "23", "T1"}});
        if (document) {
            document->setTitle(QStringLiteral("Naprawa"));
            document->setSellerInfo(QStringLiteral("Odbiór po 16:00"));
            document->getHeader().setShippingMethod(QStringLiteral("WX 12345"));
        }
        return document;
    }
};

TEST_F(ServiceOrder, SaveAndLoadKeepItsOwnColumnsAndMoveNoStock)
{
    auto document = order(QStringLiteral("5/2026"));
    ASSERT_TRUE(document);
    // The padding replaces the helper's values to show that saving trims: "  Naprawa  " must reach
    // TYTUL as "Naprawa".
    document->setTitle(QStringLiteral("  Naprawa  "));
    document->getHeader().setShippingMethod(QStringLiteral(" WX 12345 "));
    ASSERT_TRUE(document->save(false)) << logger.errors.join(u'\n').toStdString();
    EXPECT_EQ(scalar("SELECT TYTUL FROM ZLECENIA WHERE NR_FAKTURY = '5/2026'"),
              QStringLiteral("Naprawa"));
    EXPECT_EQ(scalar("SELECT SP_WYSYLKI FROM ZLECENIA WHERE NR_FAKTURY = '5/2026'"),
              QStringLiteral("WX 12345"));
    // The order contains T1, yet its stock must still be 100 after the save.
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'").toDouble(), 100.0);

    // A new object from the factory proves the values come from the database. The cast also checks
    // the type made; made keeps ownership and loaded only borrows.
    std::unique_ptr<IMainDocument> made(createMainDocument(&settings, DocumentTypes(13)));
    auto *loaded = dynamic_cast<Order *>(made.get());
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->load(QStringLiteral("5/2026"), false));
    EXPECT_EQ(loaded->getTitle(), QStringLiteral("Naprawa"));
    EXPECT_EQ(loaded->getSellerInfo(), QStringLiteral("Odbiór po 16:00"));
    EXPECT_EQ(loaded->getHeader().getShippingMethod(), QStringLiteral("WX 12345"));
    EXPECT_EQ(loaded->getItems()->count(), 2);
    // No order was saved under this number, so load must report failure.
    EXPECT_FALSE(loaded->load(QStringLiteral("6/2026"), false));
}

TEST_F(ServiceOrder, TheNumberLineCarriesTheTitleAndTheVehicleIsNamed)
{
    auto document = order(QStringLiteral("5/2026"));
    ASSERT_TRUE(document);
    // No stored vehicle of that registration: no vehicle line.
    print(*document);
    EXPECT_EQ(printed(rtFrxOrder, "MemoNumber"), QStringLiteral("Naprawa nr 5/2026"));
    EXPECT_FALSE(isPrinted(rtFrxOrder, "MemoHeaderRegistrationNumber"));

    // NR_REJ equals the shipping method set by the helper, so printing the same document again now
    // finds the vehicle.
    ASSERT_TRUE(exec("INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA, NADWOZIE) VALUES "
                     "('WX 12345', 'K1', 'Ford Focus', 'WF0AXXGCDA1234567')")
                    .isEmpty());
    const QString file = print(*document, QStringLiteral("Order"));
    EXPECT_EQ(printed(rtFrxOrder, "MemoHeaderRegistrationNumber"),
              QStringLiteral("Numer fabryczny:"));
    EXPECT_EQ(printed(rtFrxOrder, "MemoHeaderRegistrationNumberValue"),
              QStringLiteral("Ford Focus   WF0AXXGCDA1234567"));
    // The slash in 5/2026 becomes an underscore in the file name.
    EXPECT_TRUE(file.endsWith(QStringLiteral("Zlecenie_5_2026_Nowak_S_A.pdf")))
        << file.toStdString();
    // An order lists gross prices and has no VAT summary.
    EXPECT_TRUE(isPrinted(rtFrxOrder, "edtCenaBrutto"));
    EXPECT_FALSE(isPrinted(rtFrxOrder, "edtStawkaNetto"));
}

// The order prints the comment typed on the tab; "Data i miejsce wystawienia:" stays on one
// line beside its value.
TEST_F(ServiceOrder, TheCommentPrintsAndTheIssueLabelStaysOnOneLine)
{
    auto document = order(QStringLiteral("7/2026"));
    ASSERT_TRUE(document);
    document->getSignature().setComment(
        QStringLiteral("Klient prosi o zachowanie starych części."));
    print(*document, QStringLiteral("OrderComment"));
    EXPECT_EQ(printed(rtFrxOrder, "MemoComments"),
              QStringLiteral("Uwagi: Klient prosi o zachowanie starych części."));
    const PlacedItem *label = pages(rtFrxOrder).firstNamed(QStringLiteral("LabelDataWystawienia"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->lines.size(), 1u);

    // Without a comment there is nothing to print.
    document->getSignature().setComment(QString());
    // The same document is printed again so that the check sees output made after the comment was
    // cleared.
    print(*document);
    EXPECT_FALSE(isPrinted(rtFrxOrder, "MemoComments"));
}

} // namespace

/*
 * Prints receipts through the shared document fixture and checks which objects of the receipt
 * template appear. Each test sets the document types first, builds the receipt from them, and then
 * prints it or only prepares it. The NIP line depends on both the print flag and the customer, and
 * an unknown issuer must stop the printout before it gets a file name.
 */
#include "DocumentFactoryFixture.h"

#include <Receipt.h>

#include <gtest/gtest.h>

namespace {

using ReceiptPrintout = KindPrintoutTest;

// A receipt needs no customer: it prints, with no NIP line and the file name ending in "_".
TEST_F(ReceiptPrintout, AnAnonymousReceiptPrints)
{
    DocumentTypes types(7);
    // The NIP is asked for on purpose, so its absence below comes from the missing customer and
    // not from the switch.
    types.printPurchaserNip = 1;
    auto receipt = make<Receipt>(types, QStringLiteral("3/03/2026/PAR"),
                                 {{"Żarówka H7", 2, 15, "23"}}, QString());
    ASSERT_TRUE(receipt);
    const QString file = print(*receipt, QStringLiteral("Receipt"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Paragon_3_03_2026_PAR_.pdf"))) << file.toStdString();
    const int t = rtFrxReceipt;
    EXPECT_EQ(printed(t, "Memo6"), QStringLiteral("Paragon"));
    EXPECT_FALSE(isPrinted(t, "LabelNip"));
    EXPECT_FALSE(isPrinted(t, "MemoNip"));
    EXPECT_FALSE(isPrinted(t, "MemoPurchaserBoldData"));
    EXPECT_EQ(printed(t, "MemoDataWystawienia"), QStringLiteral("15.03.2026, Łódź"));
    EXPECT_TRUE(isPrinted(t, "lblKwotaVAT"));
    EXPECT_TRUE(isPrinted(t, "edtStawkaNetto"));
    EXPECT_FALSE(isPrinted(t, "mBankAccount2"));
}

TEST_F(ReceiptPrintout, TheNipLinePrintsOnlyWhenAskedAndKnown)
{
    const struct
    {
        int flag;
        const char *customer;
        // The first two rows differ only in the flag and the first and third only in the customer,
        // so each condition is shown to block the line by itself.
        bool printed;
    } cases[] = {{1, "K1", true}, {0, "K1", false}, {1, "K2", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << " " << c.customer);
        DocumentTypes types(7);
        types.printPurchaserNip = c.flag;
        auto receipt
            = make<Receipt>(types, QStringLiteral("4/03/2026/PAR"), {{"Żarówka H7", 2, 15, "23"}},
                            QString::fromLatin1(c.customer));
        ASSERT_TRUE(receipt);
        print(*receipt);
        EXPECT_EQ(isPrinted(rtFrxReceipt, "LabelNip"), c.printed);
        // The fixture's printed() gives the marker "<not printed>" for an object that is absent
        // from the pages, which keeps it apart from an empty text.
        EXPECT_EQ(printed(rtFrxReceipt, "MemoNip"),
                  c.printed ? QStringLiteral("5260250274") : QStringLiteral("<not printed>"));
    }
}

TEST_F(ReceiptPrintout, AMissingIssuerStopsThePrintout)
{
    auto receipt = make<Receipt>(DocumentTypes(7), QStringLiteral("5/03/2026/PAR"),
                                 {{"Żarówka H7", 1, 15, "23"}});
    ASSERT_TRUE(receipt);
    // The ident is changed after the receipt was made, so creation succeeds and the failure has to
    // come from prepare().
    receipt->setVendorIdent(QStringLiteral("BRAK"));
    const auto [ok, name] = receipt->prepare(omPdfIntoDataFolder, pkSingle);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(name.isEmpty());
}

} // namespace

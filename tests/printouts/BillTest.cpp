/*
 * Prints bills through the fixture and reads the text of named objects in the finished printout.
 * The first test looks at the heading, the amounts and the file name; the second at a bill that
 * cannot be prepared.
 */
#include "DocumentFactoryFixture.h"

#include <Bill.h>

#include <gtest/gtest.h>

namespace {

using BillPrintout = KindPrintoutTest;

TEST_F(BillPrintout, TheHeadingFollowsTheBillFlagAndOnlyGrossAmountsPrint)
{
    for (int heading : {1, 0}) {
        SCOPED_TRACE(heading);
        DocumentTypes types(4);
        types.billHeading = heading;
        // The total comes from 1 x 150 + 2 x 80 = 310, printed below as "310,00".
        auto bill = make<Bill>(
            types, QStringLiteral("4/03/2026"),
            {{"Diagnostyka komputerowa", 1, 150, "zw."}, {"Regulacja zbieżności", 2, 80, "zw."}});
        ASSERT_TRUE(bill);
        const QString file = print(*bill, heading ? QStringLiteral("Bill") : QString());
        const int t = rtFrxBill;
        EXPECT_EQ(printed(t, "Memo6"),
                  heading ? QStringLiteral("Rachunek") : QStringLiteral("Faktura"));
        EXPECT_EQ(printed(t, "lblCenaBrutto").simplified(), QStringLiteral("Cena jednostkowa"));
        EXPECT_EQ(printed(t, "lblWartoscBrutto"), QStringLiteral("Wartość"));
        // These objects carry VAT, net prices or a discount, and must be absent under either
        // heading.
        for (const char *name : {"lblVAT", "lblKwotaVAT", "lblCenaNetto", "lblWartoscNetto",
                                 "edtStawkaNetto", "MemoSummaryVat", "lblRabat"})
            EXPECT_FALSE(isPrinted(t, name)) << name;
        EXPECT_EQ(printed(t, "MemoSummaryGross"), QStringLiteral("310,00"));
        EXPECT_TRUE(isPrinted(t, "mBankAccount1"));
        // The file name begins with "Rachunek" even when the heading reads "Faktura"; the slashes
        // of the number become underscores.
        EXPECT_TRUE(file.endsWith(QStringLiteral("Rachunek_4_03_2026_Nowak_S_A.pdf")))
            << file.toStdString();
    }
}

TEST_F(BillPrintout, AMissingCustomerStopsThePrintoutWithMessage112)
{
    auto bill = make<Bill>(DocumentTypes(4), QStringLiteral("5/03/2026"),
                           {{"Diagnostyka", 1, 150, "zw."}}, QStringLiteral("NIEMA"));
    ASSERT_TRUE(bill);
    // A failed preparation returns no file name, so the caller has nothing to open.
    const auto [ok, name] = bill->prepare(omPdfIntoDataFolder, pkSingle);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("Nie znaleziono rekordu")))
        << messages.texts().join(u'|').toStdString();
}

} // namespace

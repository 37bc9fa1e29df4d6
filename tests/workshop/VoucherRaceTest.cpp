#include "DocumentsDbFixture.h"
#include "InvoiceRace.h"
#include "TestDocuments.h"

#include <CashRegisterReceipt.h>
#include <Purchaser.h>
#include <ReleaseDeleter.h>
#include <Vendor.h>
#include <WorkstationRace.h>

#include <iostream>

// One workstation deletes an invoice while another stores a cash-in voucher for it, round
// after round: either the voucher is stored and the invoice stays (the deletion refused), or
// the invoice is gone and the voucher refused with a message naming it; never a voucher of a
// deleted invoice.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

using invoicerace::roundInvoice;
using invoicerace::RoundMs;
using invoicerace::Rounds;

class VoucherStation : public DocumentsDbTest
{
protected:
    race::Workstation station;
};

TEST_F(VoucherStation, DISABLED_DeletesTheInvoice)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    invoicerace::deleteEachRoundsInvoice(station);
}

TEST_F(VoucherStation, DISABLED_StoresAVoucher)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
    ASSERT_TRUE(vendor->load(QStringLiteral("V1"), false));
    ASSERT_TRUE(purchaser->load(QStringLiteral("K1"), false));
    for (int round = 0; round < Rounds; ++round) {
        CashRegisterReceipt voucher(QStringLiteral("%1/KP").arg(round + 1), roundInvoice(round),
                                    vendor.get(), purchaser.get(), QDate(2026, 3, 15),
                                    QDate(2026, 3, 15), QStringLiteral("Łódź"),
                                    QStringLiteral("zł"), 10, 0);
        station.waitForTick(round, station.shift(round));
        messages.clear();
        if (voucher.post())
            station.report(round, QStringLiteral("SAVED"));
        else if (messages.texts().join(u'\n').contains(roundInvoice(round)))
            station.report(round, QStringLiteral("REFUSED"));
        else
            station.report(round, messages.texts().isEmpty() ? QStringLiteral("SILENT")
                                                             : QStringLiteral("TOLD"));
    }
}

class VoucherRace : public DocumentsDbTest
{
protected:
    // The first value a statement reads on the race's server now.
    QString read(const QString &sql, const QVariantList &parameters)
    {
        return readOnServer(workstations.login(), sql, parameters);
    }

    race::Race workstations{Rounds, RoundMs};
};

TEST_F(VoucherRace, AVoucherAndTheDeletionOfItsInvoiceExcludeEachOther)
{
    for (int round = 0; round < Rounds; ++round) {
        InvoicePtr invoice(makeInvoice(roundInvoice(round), 0, {{"", "Usługa", 1, 100, "23"}}));
        invoice->getItems()->setLeftToPay(123);
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    }
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(QStringLiteral("VoucherStation.DISABLED_DeletesTheInvoice"),
                     QStringLiteral("VoucherStation.DISABLED_StoresAVoucher"), outcomes);
    if (HasFatalFailure())
        return;
    int firstWon = 0;
    int secondWon = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        const QString a = outcomes[QStringLiteral("A")].value(round);
        const QString b = outcomes[QStringLiteral("B")].value(round);
        const QString number = roundInvoice(round);
        std::cout << "round " << round << ": " << a.toStdString() << " / " << b.toStdString()
                  << std::endl;
        EXPECT_FALSE(a == QStringLiteral("DELETED") && b == QStringLiteral("SAVED"))
            << "a voucher of a deleted invoice";
        EXPECT_NE(a, QStringLiteral("FAILED"));
        EXPECT_TRUE(b == QStringLiteral("SAVED") || b == QStringLiteral("REFUSED")
                    || b == QStringLiteral("TOLD"))
            << b.toStdString();
        EXPECT_EQ(
            read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE NR_FAKTURY = ?"), {number}),
            a == QStringLiteral("DELETED") ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM KP WHERE FAKTURA = ?"), {number}),
                  b == QStringLiteral("SAVED") ? QStringLiteral("1") : QStringLiteral("0"));
        if (b == QStringLiteral("SAVED")) {
            EXPECT_EQ(read(QStringLiteral("SELECT CAST(WPLACONO_KP AS INTEGER) FROM FAKTURY "
                                          "WHERE NR_FAKTURY = ?"),
                           {number}),
                      QStringLiteral("10"));
        }
        firstWon += a == QStringLiteral("DELETED");
        secondWon += b == QStringLiteral("SAVED");
    }
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM KP K WHERE NOT EXISTS (SELECT 1 FROM "
                                  "FAKTURY F WHERE F.NR_FAKTURY = K.FAKTURA)"),
                   {}),
              QStringLiteral("0"));
    // A race that one side always won exercised one order only.
    EXPECT_GT(firstWon, 0);
    EXPECT_GT(secondWon, 0);
}

} // namespace

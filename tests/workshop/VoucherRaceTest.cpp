#include "DocumentsDbFixture.h"
#include "InvoiceRace.h"
#include "TestDocuments.h"

#include <CashRegisterReceipt.h>
#include <DocumentDeletion.h>
#include <FilterPreferences.h>
#include <Purchaser.h>
#include <ReleaseDeleter.h>
#include <Vendor.h>
#include <StoredDocumentRules.h>
#include <WorkstationRace.h>

#include <functional>
#include <iostream>

// One workstation deletes an invoice while another stores a cash-in voucher for it, round
// after round: either the voucher is stored and the invoice stays (the deletion refused), or
// the invoice is gone and the voucher refused with a message naming it; never a voucher of a
// deleted invoice.
//
// One workstation rewrites an invoice ("Popraw", a new amount left, "Zapisz") while another
// stores or deletes one of its vouchers: the part the vouchers pay is always the smaller of
// their sum and the amount left, the paid mark always says whether they cover it, and the
// rewrite is either stored or refused as changed meanwhile.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

using invoicerace::roundInvoice;
using invoicerace::RoundMs;
using invoicerace::Rounds;

// The paid-amount race: its first rounds store a voucher, the others delete one, while the
// other workstation rewrites the round's invoice.
constexpr int PaidRounds = 12;
constexpr int VoucherStoredRounds = PaidRounds / 2;

// The round's invoice: 123,00 gross and left. A round that stores a voucher starts from a
// voucher of 100 (unpaid) and adds one of 23; a round that deletes one starts from vouchers
// of 100 and 23 that paid it (marked paid) and deletes the 23.
QString paidInvoice(int round)
{
    return QStringLiteral("%1/05/2026").arg(round + 1);
}
QString addedVoucher(int round)
{
    return QStringLiteral("%1/B/KP").arg(round + 1);
}
QString deletedVoucher(int round)
{
    return QStringLiteral("%1/D/KP").arg(round + 1);
}
// What the rewrite leaves to pay: more than the vouchers cover, or less.
double rewrittenLeft(int round)
{
    return round % 2 ? 61.5 : 369;
}

class VoucherStation : public DocumentsDbTest
{
protected:
    race::Workstation station;

    // "Popraw" on the round's invoice a little before the other workstation acts, a new
    // amount left, and "Zapisz" before, with or after it, round by round.
    void rewriteEachRound(const std::function<QString(int)> &number,
                          const std::function<double(int)> &left)
    {
        for (int round = 0; round < PaidRounds; ++round) {
            station.waitForTick(round, -station.roundMs() / 3);
            InvoicePtr invoice(makeInvoice(QString(), 0, {}));
            if (!invoice->load(number(round), false)) {
                station.report(round, QStringLiteral("UNLOADED"));
                continue;
            }
            invoice->getItems()->setLeftToPay(left(round));
            station.waitForTick(round, station.shift(round));
            messages.clear();
            const bool saved = invoice->save(false);
            station.report(round, saved ? QStringLiteral("SAVED")
                                        : QStringLiteral("REFUSED ")
                                              + messages.texts().join(u' ').replace(u'\n', u' '));
        }
    }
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

TEST_F(VoucherStation, DISABLED_RewritesTheRoundsInvoice)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    rewriteEachRound(paidInvoice, rewrittenLeft);
}

TEST_F(VoucherStation, DISABLED_StoresOrDeletesAVoucherOfTheRoundsInvoice)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
    ASSERT_TRUE(vendor->load(QStringLiteral("V1"), false));
    ASSERT_TRUE(purchaser->load(QStringLiteral("K1"), false));
    for (int round = 0; round < PaidRounds; ++round) {
        station.waitForTick(round);
        messages.clear();
        if (round < VoucherStoredRounds) {
            CashRegisterReceipt voucher(addedVoucher(round), paidInvoice(round), vendor.get(),
                                        purchaser.get(), QDate(2026, 3, 15), QDate(2026, 3, 15),
                                        QStringLiteral("Łódź"), QStringLiteral("zł"), 23, 0);
            station.report(round, voucher.post()
                                      ? QStringLiteral("SAVED")
                                      : QStringLiteral("REFUSED ")
                                            + messages.texts().join(u' ').replace(u'\n', u' '));
        } else {
            const DocumentDeletionResult result
                = deleteStoredDocuments(alKP, {deletedVoucher(round)});
            station.report(round, result.deleted.contains(deletedVoucher(round))
                                      ? QStringLiteral("DELETED")
                                      : QStringLiteral("FAILED ") + result.error);
        }
    }
}

// The mark race: an invoice of 123,00 that a voucher of 50,00 pays in part. One workstation
// lowers it to 61,50 left while the other stores a second voucher of 50,00.
QString markInvoice(int round)
{
    return QStringLiteral("%1/06/2026").arg(round + 1);
}

TEST_F(VoucherStation, DISABLED_LowersTheRoundsInvoice)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    rewriteEachRound(markInvoice, [](int) { return 61.5; });
}

TEST_F(VoucherStation, DISABLED_StoresASecondVoucher)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
    ASSERT_TRUE(vendor->load(QStringLiteral("V1"), false));
    ASSERT_TRUE(purchaser->load(QStringLiteral("K1"), false));
    for (int round = 0; round < PaidRounds; ++round) {
        CashRegisterReceipt voucher(QStringLiteral("%1/M/KP").arg(round + 1), markInvoice(round),
                                    vendor.get(), purchaser.get(), QDate(2026, 3, 15),
                                    QDate(2026, 3, 15), QStringLiteral("Łódź"),
                                    QStringLiteral("zł"), 50, 0);
        station.waitForTick(round);
        messages.clear();
        station.report(round, voucher.post()
                                  ? QStringLiteral("SAVED")
                                  : QStringLiteral("REFUSED ")
                                        + messages.texts().join(u' ').replace(u'\n', u' '));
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

class PaidAmountRace : public DocumentsDbTest
{
protected:
    race::Race paidRace{PaidRounds, RoundMs};
};

TEST_F(PaidAmountRace, ARewriteOfTheInvoiceAndItsVouchersKeepThePaidAmountAndMark)
{
    for (int round = 0; round < PaidRounds; ++round) {
        InvoicePtr invoice(makeInvoice(paidInvoice(round), 0, {{"", "Usługa", 1, 100, "23"}}));
        invoice->getItems()->setLeftToPay(123);
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
        const bool deleting = round >= VoucherStoredRounds;
        QStringList statements{
            QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('%1/A/KP', '%2', "
                           "100, '2026-03-15')")
                .arg(round + 1)
                .arg(paidInvoice(round))};
        if (deleting)
            statements << QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('%1', "
                                         "'%2', 23, '2026-03-15')")
                              .arg(deletedVoucher(round), paidInvoice(round));
        statements << QStringLiteral("UPDATE FAKTURY SET WPLACONO_KP = %1, ZAPLACONA = %2 WHERE "
                                     "NR_FAKTURY = '%3'")
                          .arg(deleting ? 123 : 100)
                          .arg(deleting ? 0 : 1)
                          .arg(paidInvoice(round));
        for (const QString &sql : statements)
            ASSERT_EQ(exec(sql), QString()) << sql.toStdString();
    }
    moveToServer(paidRace);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    paidRace.run(
        QStringLiteral("VoucherStation.DISABLED_RewritesTheRoundsInvoice"),
        QStringLiteral("VoucherStation.DISABLED_StoresOrDeletesAVoucherOfTheRoundsInvoice"),
        outcomes);
    if (HasFatalFailure())
        return;
    int rewritten = 0;
    int refused = 0;
    for (int round = 0; round < PaidRounds; ++round) {
        SCOPED_TRACE(round);
        const QString number = paidInvoice(round);
        const QString a = outcomes[QStringLiteral("A")].value(round);
        const QString b = outcomes[QStringLiteral("B")].value(round);
        std::cout << "round " << round << ": " << a.toStdString() << " / " << b.toStdString()
                  << std::endl;
        // The voucher's side always goes through; the rewrite is stored, or refused because
        // the voucher changed the paid mark it had loaded.
        EXPECT_EQ(b, round < VoucherStoredRounds ? QStringLiteral("SAVED")
                                                 : QStringLiteral("DELETED"));
        EXPECT_TRUE(a == QStringLiteral("SAVED")
                    || a == QStringLiteral("REFUSED ") + changedMeanwhileText(number))
            << a.toStdString();
        rewritten += a == QStringLiteral("SAVED");
        refused += a != QStringLiteral("SAVED");
        const QStringList row
            = readOnServer(paidRace.login(),
                           QStringLiteral("SELECT CAST(WPLACONO_KP AS NUMERIC(18,2)) || '|' || "
                                          "CAST(COALESCE((SELECT SUM(KWOTA) FROM KP WHERE FAKTURA "
                                          "= F.NR_FAKTURY), 0) AS NUMERIC(18,2)) || '|' || "
                                          "CAST(POZOSTALO AS NUMERIC(18,2)) || '|' || ZAPLACONA "
                                          "FROM FAKTURY F WHERE NR_FAKTURY = ?"),
                           {number})
                  .split(u'|');
        ASSERT_EQ(row.size(), 4);
        const double paidByVouchers = row.at(0).toDouble();
        const double sum = row.at(1).toDouble();
        const double left = row.at(2).toDouble();
        EXPECT_EQ(sum, b == QStringLiteral("SAVED") ? 123.0 : 100.0);
        EXPECT_EQ(left, a == QStringLiteral("SAVED") ? rewrittenLeft(round) : 123.0);
        EXPECT_EQ(paidByVouchers, std::min(sum, left));
        // No mark here was set by hand: the invoice is marked paid exactly when the vouchers
        // cover what is left.
        EXPECT_EQ(row.at(3), sum >= left ? QStringLiteral("0") : QStringLiteral("1"))
            << "paid by vouchers " << row.join(u' ').toStdString();
    }
    // A race that one side always won exercised one order only.
    EXPECT_GT(rewritten, 0);
    EXPECT_GT(refused, 0);
}

} // namespace

namespace {

// Whichever of the two comes first, the same vouchers and the same amount left give the same
// mark: 50,00 + 50,00 = 100,00 pays the 61,50 left, so the invoice is paid, the vouchers'
// part is 61,50 and nothing is left to pay.
TEST_F(PaidAmountRace, AVoucherAndALoweringSaveGiveTheSameMarkInEitherOrder)
{
    for (int round = 0; round < PaidRounds; ++round) {
        InvoicePtr invoice(makeInvoice(markInvoice(round), 0, {{"", "Usługa", 1, 100, "23"}}));
        invoice->getItems()->setLeftToPay(123);
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
        for (const QString &sql :
             {QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('%1/F/KP', '%2', "
                             "50, '2026-03-15')")
                  .arg(round + 1)
                  .arg(markInvoice(round)),
              QStringLiteral("UPDATE FAKTURY SET WPLACONO_KP = 50, ZAPLACONA = 1 WHERE "
                             "NR_FAKTURY = '%1'")
                  .arg(markInvoice(round))})
            ASSERT_EQ(exec(sql), QString()) << sql.toStdString();
    }
    moveToServer(paidRace);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    paidRace.run(QStringLiteral("VoucherStation.DISABLED_LowersTheRoundsInvoice"),
                 QStringLiteral("VoucherStation.DISABLED_StoresASecondVoucher"), outcomes);
    if (HasFatalFailure())
        return;
    for (int round = 0; round < PaidRounds; ++round) {
        SCOPED_TRACE(round);
        const QString a = outcomes[QStringLiteral("A")].value(round);
        const QString b = outcomes[QStringLiteral("B")].value(round);
        std::cout << "round " << round << ": " << a.toStdString() << " / " << b.toStdString()
                  << std::endl;
        // Neither change touches what the other loaded: both are stored.
        EXPECT_EQ(a, QStringLiteral("SAVED"));
        EXPECT_EQ(b, QStringLiteral("SAVED"));
        EXPECT_EQ(readOnServer(paidRace.login(),
                               QStringLiteral("SELECT CAST(POZOSTALO AS NUMERIC(18,2)) || '|' || "
                                              "CAST(WPLACONO_KP AS NUMERIC(18,2)) || '|' || "
                                              "ZAPLACONA FROM FAKTURY WHERE NR_FAKTURY = ?"),
                               {markInvoice(round)}),
                  QStringLiteral("61.50|61.50|0"));
    }
}

} // namespace

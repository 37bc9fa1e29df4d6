/*
 * Sets up numbered invoices, moves the database to a server and has two station tests act on it in
 * step, one deleting invoices and one saving bills. The stations hold the two competing actions
 * and report a word such as DELETED or SAVED for each round. The race test then compares those
 * words round by round and reads the final rows and counter on the server. Set-up and stations
 * agree on the invoice numbers only through Rounds and the number pattern, so these must change
 * together.
 */
#include "DocumentsDbFixture.h"
#include "TestDocuments.h"

#include <DocumentDeletion.h>
#include <FilterPreferences.h>
#include <WorkstationRace.h>

#include <iostream>

// One workstation deletes the newest invoice, stepping the scheme's counter back, while the
// other saves a bill numbered by the same scheme, round after round: neither holds the other
// up into a failure; every invoice is deleted, every bill stored, and the counter ends where
// the remaining invoices leave it.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

constexpr int Rounds = 12;
constexpr int RoundMs = 500;

QString invoiceOfRound(int round)
{
    // Counts down so that each round takes the highest number left: round 0 gives 12/03/2026,
    // round 11 gives 1/03/2026.
    return QStringLiteral("%1/03/2026").arg(Rounds - round);
}

class NumberingStation : public DocumentsDbTest
{
protected:
    race::Workstation station;
};

TEST_F(NumberingStation, DISABLED_DeletesTheNewestInvoice)
{
    // Without a race to join there are no ticks to follow, so the test skips itself even when
    // disabled tests are run.
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    for (int round = 0; round < Rounds; ++round) {
        station.waitForTick(round);
        const DocumentDeletionResult result
            = deleteStoredDocuments(alFaktury, {invoiceOfRound(round)});
        // A commit alone is not enough: the list must hold exactly this round's invoice.
        if (result.committed && result.deleted == QStringList{invoiceOfRound(round)})
            station.report(round, QStringLiteral("DELETED"));
        else
            station.report(round,
                           (result.locked ? QStringLiteral("LOCKED ") : QStringLiteral("FAILED "))
                               + QString(result.error).replace(u'\n', u' '));
    }
}

TEST_F(NumberingStation, DISABLED_SavesABill)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    for (int round = 0; round < Rounds; ++round) {
        // Built before the tick, so that only the save competes with the deletion.
        InvoicePtr bill(makeInvoice(QStringLiteral("R %1/2026").arg(round + 1), 4,
                                    {{"", "Usługa", 1, 100, "23"}}));
        bill->getHeader().setIssueDate(QDate(2026, 3, 15));
        // The deletion stays on the tick while the save is moved by a shift taken from the round.
        station.waitForTick(round, station.shift(round));
        messages.clear();
        station.report(round, bill->save(true)
                                  ? QStringLiteral("SAVED")
                                  : QStringLiteral("REFUSED ")
                                        + messages.texts().join(u' ').replace(u'\n', u' '));
    }
}

class NumberingRace : public DocumentsDbTest
{
protected:
    QString read(const QString &sql) { return readOnServer(workstations.login(), sql); }

    race::Race workstations{Rounds, RoundMs};
};

TEST_F(NumberingRace, DeletingTheNewestInvoiceAndSavingABillOfTheSameSchemeBothGoAhead)
{
    for (int i = 1; i <= Rounds; ++i) {
        InvoicePtr invoice(
            makeInvoice(QStringLiteral("%1/03/2026").arg(i), 0, {{"", "Usługa", 1, 100, "23"}}));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    }
    // Twelve saves must have moved the counter to 13, or the race would have nothing to step back.
    ASSERT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")),
              QString::number(Rounds + 1));
    moveToServer(workstations);
    // A fatal failure inside a helper ends only that helper, so the test has to stop itself.
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(QStringLiteral("NumberingStation.DISABLED_DeletesTheNewestInvoice"),
                     QStringLiteral("NumberingStation.DISABLED_SavesABill"), outcomes);
    if (HasFatalFailure())
        return;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        const QString a = outcomes[QStringLiteral("A")].value(round);
        const QString b = outcomes[QStringLiteral("B")].value(round);
        std::cout << "round " << round << ": " << a.toStdString() << " / " << b.toStdString()
                  << std::endl;
        EXPECT_EQ(a, QStringLiteral("DELETED"));
        EXPECT_EQ(b, QStringLiteral("SAVED"));
    }
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE RODZAJ = 0")),
              QStringLiteral("0"));
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE RODZAJ = 4")),
              QString::number(Rounds));
    // The twelve stored bills, "R 1/2026" and on, do not hold the counter up; with the invoices
    // gone it is back at 1.
    EXPECT_EQ(read(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("1"));
}

} // namespace

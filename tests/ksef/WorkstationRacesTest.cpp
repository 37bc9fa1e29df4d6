#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"
#include "InvoiceRace.h"

#include <ILogging.h>
#include <KsefDocumentState.h>
#include <ReleaseDeleter.h>
#include <WorkstationRace.h>

#include <iostream>

// Two workstations race over the same invoice, round after round: one deletes it or claims
// it for KSeF, the other claims it, saves it after loading it ("Popraw"), or saves a
// correction of it. Whatever the order, the invoice is never both sent and deleted, never
// replaced once claimed, and no correction outlives its invoice; a side that loses is told.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;

// The date a claim writes as the invoice's issue date: a save landing after the claim would
// put the loaded date back.
const QDate ClaimDate(2026, 3, 16);

using invoicerace::roundInvoice;
using invoicerace::RoundMs;
using invoicerace::Rounds;

QString claimOutcome(KsefDocumentStore::Claim claim)
{
    switch (claim) {
    case KsefDocumentStore::Claim::Claimed:
        return QStringLiteral("CLAIMED");
    case KsefDocumentStore::Claim::Pending:
        return QStringLiteral("PENDING");
    case KsefDocumentStore::Claim::Accepted:
        return QStringLiteral("ACCEPTED");
    case KsefDocumentStore::Claim::Missing:
        return QStringLiteral("MISSING");
    case KsefDocumentStore::Claim::Failed:
        break;
    }
    return QStringLiteral("FAILED");
}

class RaceStation : public DocumentsDbTest
{
protected:
    // A side that saves: SAVED, or REFUSED when it told the user why, SILENT when it did not.
    QString saveOutcome(bool saved)
    {
        if (saved)
            return QStringLiteral("SAVED");
        return messages.texts().isEmpty() ? QStringLiteral("SILENT") : QStringLiteral("REFUSED");
    }

    race::Workstation station;
};

TEST_F(RaceStation, DISABLED_Deletes)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    invoicerace::deleteEachRoundsInvoice(station);
}

TEST_F(RaceStation, DISABLED_Claims)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    KsefDocumentStore store(module->connection(0));
    // The store logs through the program's log: kept in a file, so a failed claim names its
    // cause.
    const QString log = folder.filePath(QStringLiteral("claims.log"));
    getLogging()->init(log, 1, 0);
    for (int round = 0; round < Rounds; ++round) {
        // The claim is the first side of one race and the second of another: only the
        // second side moves off the tick.
        station.waitForTick(round,
                            station.side() == QStringLiteral("B") ? station.shift(round) : 0);
        const KsefDocumentKey key{QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY"),
                                  roundInvoice(round)};
        const KsefDocumentStore::Claim claim = store.claim(
            key, QStringLiteral("S%1").arg(round), QStringLiteral("H%1").arg(round), ClaimDate);
        // The race's test fails on a failed claim; the reason is known only here.
        EXPECT_NE(claim, KsefDocumentStore::Claim::Failed)
            << round << ": " << TempDataFolder::readFile(log).toStdString();
        station.report(round, claimOutcome(claim));
    }
    getLogging()->init(QString(), 0, 0);
}

TEST_F(RaceStation, DISABLED_SavesTheLoadedInvoice)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    for (int round = 0; round < Rounds; ++round) {
        // Loaded ("Popraw") well before the other side acts.
        station.waitForTick(round, -station.roundMs() / 2);
        InvoicePtr loaded(makeInvoice(QString(), 0, {}));
        ASSERT_TRUE(loaded->load(roundInvoice(round), true));
        loaded->getSignature().setComment(QStringLiteral("poprawiona"));
        station.waitForTick(round, station.shift(round));
        messages.clear();
        station.report(round, saveOutcome(loaded->save(false)));
    }
}

TEST_F(RaceStation, DISABLED_SavesACorrection)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    for (int round = 0; round < Rounds; ++round) {
        station.waitForTick(round, -station.roundMs() / 2);
        InvoicePtr corrected(makeInvoice(QString(), 0, {}));
        ASSERT_TRUE(corrected->load(roundInvoice(round), true));
        CorrectionPtr correction(makeCorrection(roundInvoice(round) + QStringLiteral("/K"),
                                                corrected.get(), 1, {{"T1", "Olej", 1, 10, "23"}}));
        station.waitForTick(round, station.shift(round));
        messages.clear();
        station.report(round, saveOutcome(correction->save(true)));
    }
}

struct RaceCase
{
    const char *name;
    const char *sideA;
    const char *sideB;
};

const RaceCase raceCases[] = {
    {"DeleteAndClaim", "RaceStation.DISABLED_Deletes", "RaceStation.DISABLED_Claims"},
    {"ClaimAndSave", "RaceStation.DISABLED_Claims", "RaceStation.DISABLED_SavesTheLoadedInvoice"},
    {"DeleteAndCorrection", "RaceStation.DISABLED_Deletes",
     "RaceStation.DISABLED_SavesACorrection"},
};

class WorkstationRaces : public DocumentsDbTest, public ::testing::WithParamInterface<RaceCase>
{
protected:
    // The first value a statement reads on the race's server now.
    QString read(const QString &sql, const QVariantList &parameters = {})
    {
        return readOnServer(workstations.login(), sql, parameters);
    }

    race::Race workstations{Rounds, RoundMs};
};

TEST_P(WorkstationRaces, EveryRoundEndsWithOneWinnerAndTheLoserTold)
{
    const RaceCase &c = GetParam();
    for (int round = 0; round < Rounds; ++round) {
        InvoicePtr invoice(makeInvoice(roundInvoice(round), 0, {{"T1", "Olej", 2, 10, "23"}}));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    }
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(QString::fromLatin1(c.sideA), QString::fromLatin1(c.sideB), outcomes);
    if (HasFatalFailure())
        return;

    const QString name = QString::fromLatin1(c.name);
    // Rounds the first side won and rounds the second side won.
    int firstWon = 0;
    int secondWon = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        const QString a = outcomes[QStringLiteral("A")].value(round);
        const QString b = outcomes[QStringLiteral("B")].value(round);
        const QString number = roundInvoice(round);
        const QString stored
            = read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE NR_FAKTURY = ?"), {number});
        const QString status = read(
            QStringLiteral("SELECT STATUS_KSEF FROM FAKTURY WHERE NR_FAKTURY = ?"), {number});
        EXPECT_NE(b, QStringLiteral("SILENT")) << "a refusal the user was not told";
        EXPECT_NE(a, QStringLiteral("FAILED"));
        EXPECT_NE(b, QStringLiteral("FAILED"));
        if (name == QStringLiteral("DeleteAndClaim")) {
            EXPECT_FALSE(a == QStringLiteral("DELETED") && b == QStringLiteral("CLAIMED"))
                << "sent to KSeF and deleted";
            EXPECT_EQ(stored,
                      a == QStringLiteral("DELETED") ? QStringLiteral("0") : QStringLiteral("1"));
            if (b == QStringLiteral("CLAIMED")) {
                EXPECT_EQ(status, QStringLiteral("Wysłano"));
            }
            firstWon += a == QStringLiteral("DELETED");
            secondWon += b == QStringLiteral("CLAIMED");
        } else if (name == QStringLiteral("ClaimAndSave")) {
            EXPECT_EQ(stored, QStringLiteral("1"));
            if (a == QStringLiteral("CLAIMED")) {
                // A save after the claim would have written the loaded issue date back.
                EXPECT_EQ(read(QStringLiteral("SELECT DATA_WYST FROM FAKTURY WHERE NR_FAKTURY "
                                              "= ?"),
                               {number}),
                          ClaimDate.toString(Qt::ISODate));
                EXPECT_EQ(status, QStringLiteral("Wysłano"));
            }
            firstWon += b != QStringLiteral("SAVED");
            secondWon += b == QStringLiteral("SAVED");
        } else {
            const QString corrections
                = read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG WHERE NR_FAKTURY = ?"),
                       {number});
            EXPECT_FALSE(a == QStringLiteral("DELETED") && b == QStringLiteral("SAVED"))
                << "a correction of a deleted invoice";
            EXPECT_EQ(corrections,
                      b == QStringLiteral("SAVED") ? QStringLiteral("1") : QStringLiteral("0"));
            EXPECT_EQ(stored,
                      a == QStringLiteral("DELETED") ? QStringLiteral("0") : QStringLiteral("1"));
            firstWon += a == QStringLiteral("DELETED");
            secondWon += b == QStringLiteral("SAVED");
        }
        std::cout << name.toStdString() << " round " << round << ": " << a.toStdString() << " / "
                  << b.toStdString() << std::endl;
    }
    // A race that one side always won exercised one order only.
    EXPECT_GT(firstWon, 0);
    EXPECT_GT(secondWon, 0);
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG K WHERE NOT EXISTS "
                                  "(SELECT 1 FROM FAKTURY F WHERE F.NR_FAKTURY = K.NR_FAKTURY)")),
              QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Table, WorkstationRaces, ::testing::ValuesIn(raceCases),
                         [](const ::testing::TestParamInfo<RaceCase> &instance) {
                             return std::string(instance.param.name);
                         });

} // namespace

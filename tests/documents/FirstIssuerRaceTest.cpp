/*
 * Runs a race between two processes that save a new issuer at the same time, then checks on the
 * server what was stored. The disabled test is the body of one workstation: in each round it
 * prepares an issuer, waits for the agreed moment, saves and reports. The other test moves the
 * database to a server, starts that body twice as sides A and B, and reads their reports and the
 * stored rows for each round.
 */
#include "DocumentsDbFixture.h"

#include <RecordRow.h>
#include <Vendor.h>
#include <WorkstationRace.h>

#include <gtest/gtest.h>

// Two workstations each store a new issuer at the same moment, both with the numbering scheme
// offered to a first issuer, which neither finds stored yet. Both issuers are stored, and the
// scheme once, every counter at 1.

namespace {

constexpr int Rounds = 4;
constexpr int RoundMs = 1000;

// Both sides derive the name from the round alone, so they collide on one scheme in a round and
// meet a fresh one in the next.
QString schemeOf(int round)
{
    return QStringLiteral("S") + QString::number(round);
}

class FirstIssuerWorkstation : public DocumentsDbTest
{
protected:
    race::Workstation station;
};

// Each round is reported as "SAVED" or "REFUSED" and what the user was told, separated by
// " # ".
TEST_F(FirstIssuerWorkstation, DISABLED_StoresANewIssuerWithANewScheme)
{
    // The DISABLED_ prefix keeps this test out of an ordinary run, and one that has no race to
    // join skips itself here.
    if (!joinRace(station))
        GTEST_SKIP() << "started by TwoWorkstationsStoringFirstIssuers only";
    for (int round = 0; round < Rounds; ++round) {
        const qint64 at = station.tick(round) + race::Workstation::shift(round) / 5;
        RecordRow row;
        // The idents differ by side, A0 and B0 in round 0, so the scheme S0 is what the two saves
        // compete for.
        row.setText(QStringLiteral("ident"), station.side() + QString::number(round));
        row.setText(QStringLiteral("firma"), QStringLiteral("Warsztat ") + station.side());
        row.setText(QStringLiteral("id_numeracji"), schemeOf(round));
        Vendor issuer;
        issuer.readRow(row);
        // Done before the wait, so that each side has its scheme prepared before either saves.
        issuer.createNumerationWithSave();
        // Drops what the preparation may have said, so the report holds the messages of the save
        // alone.
        messages.clear();
        race::sleepUntil(at);
        const bool saved = issuer.save(0);
        station.report(round, (saved ? QStringLiteral("SAVED") : QStringLiteral("REFUSED"))
                                  + QStringLiteral(" # ")
                                  + messages.texts().join(QStringLiteral(" / ")));
    }
}

class TwoWorkstationsStoringFirstIssuers : public DocumentsDbTest
{
protected:
    race::Race workstations{Rounds, RoundMs};
};

TEST_F(TwoWorkstationsStoringFirstIssuers, BothAreStoredWithOneScheme)
{
    // A fatal assertion inside a helper leaves only the helper, so the test has to check for it
    // and return by itself.
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    const QString side = QStringLiteral(
        "FirstIssuerWorkstation.DISABLED_StoresANewIssuerWithANewScheme");
    workstations.run(side, side, outcomes);
    if (HasFatalFailure())
        return;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        for (const QString &station : {QStringLiteral("A"), QStringLiteral("B")}) {
            // A round without a report yields an empty line, which fails the SAVED check below.
            const QString line = outcomes[station].value(round);
            EXPECT_TRUE(line.startsWith(QStringLiteral("SAVED # "))) << line.toStdString();
            EXPECT_EQ(readOnServer(workstations.login(),
                                   QStringLiteral("SELECT ID_NUMERACJI FROM SPRZEDAWCY WHERE "
                                                  "IDENT = ?"),
                                   {QVariant(station + QString::number(round))}),
                      schemeOf(round));
        }
        // With a count of 1, the minimum and maximum are simply that row's two counters; a scheme
        // stored twice would start with 2.
        EXPECT_EQ(readOnServer(workstations.login(),
                               QStringLiteral("SELECT COUNT(*) || '|' || MIN(AKTUALNY_NUMER) || "
                                              "'|' || MAX(NRPARAGONU) FROM NUMERACJE WHERE "
                                              "ID_NUMERACJI = ?"),
                               {QVariant(schemeOf(round))}),
                  QStringLiteral("1|1|1"));
    }
}

} // namespace

#include "DocumentsDbFixture.h"
#include "TestDocuments.h"

#include <DataAccess.h>
#include <Numeration.h>
#include <WorkstationRace.h>

#include <QSet>

#include <gtest/gtest.h>

// Two workstations issue invoices over one Firebird server at the same moment: each is a
// process of its own running the program's save, both numbering by the same scheme. Every
// document must be stored under its own number and none may replace another.

namespace {

constexpr int Rounds = 5;
constexpr int RoundMs = 2000;

// One workstation: its own data module connected to the server, as a workstation of the firm
// would be. Run by the test below as a process of its own; it reports each round as "<tag>
// <proposal> <number stored>".
class Workstation : public DocumentsDbTest
{
protected:
    race::Workstation station;
};

TEST_F(Workstation, DISABLED_SavesFiveInvoicesWithTheSchemesProposals)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by TwoWorkstations only";
    for (int round = 0; round < Rounds; ++round) {
        // Both workstations read the proposal at the same tick and save a moment later.
        station.waitForTick(round);
        DataAccessI::reopenTable(18);
        Numeration scheme;
        ASSERT_TRUE(scheme.load(QStringLiteral("standard")));
        DocumentTypes kind(0);
        const QString proposal = scheme.numberForDate(
            kind, QDate(2026, 3, 15), QStringLiteral("K1"), QStringLiteral("V1"));
        station.waitForTick(round, station.roundMs() / 3);
        const QString tag = station.side() + QString::number(round + 1);
        std::unique_ptr<TestInvoice, ReleaseDeleter> invoice(
            makeInvoice(proposal, 0, {{"T1", "x", 1, 10, "23"}}));
        invoice->getItems()->first()->setName(tag);
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        invoice->getHeader().setOrderReference(tag);
        invoice->setNumberedByScheme(true);
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
        station.report(round, tag + u' ' + proposal + u' ' + invoice->getNumber());
    }
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
}

class TwoWorkstations : public DocumentsDbTest
{
protected:
    // One value as any workstation sees it now.
    QString read(const QString &sql) { return readOnServer(workstations.login(), sql); }

    race::Race workstations{Rounds, RoundMs};
};

TEST_F(TwoWorkstations, SavingTheSameProposalsAtOnceStoresEveryInvoiceUnderItsOwnNumber)
{
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(
        QStringLiteral("Workstation.DISABLED_SavesFiveInvoicesWithTheSchemesProposals"),
        QStringLiteral("Workstation.DISABLED_SavesFiveInvoicesWithTheSchemesProposals"), outcomes);
    if (HasFatalFailure())
        return;
    QStringList saved;
    bool sameProposalAtOnce = false;
    for (int round = 0; round < Rounds; ++round) {
        QStringList proposals;
        for (const QString &side : {QStringLiteral("A"), QStringLiteral("B")}) {
            const QString line = outcomes[side].value(round);
            const QStringList parts = line.split(u' ');
            ASSERT_EQ(parts.size(), 3) << line.toStdString();
            EXPECT_EQ(parts[0], side + QString::number(round + 1));
            proposals << parts[1];
            saved << parts[2];
        }
        if (proposals[0] == proposals[1])
            sameProposalAtOnce = true;
    }
    ASSERT_EQ(saved.size(), 2 * Rounds);
    EXPECT_TRUE(sameProposalAtOnce) << "the workstations never met on one proposal";
    QSet<QString> expected;
    for (int i = 1; i <= 2 * Rounds; ++i)
        expected << QStringLiteral("%1/03/2026").arg(i);
    EXPECT_EQ(QSet<QString>(saved.begin(), saved.end()), expected)
        << saved.join(u',').toStdString();

    // Every invoice keeps its own header and its own item: none was replaced.
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("10"));
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY F WHERE (SELECT COUNT(*) FROM "
                                  "WYST_POZYCJE P WHERE P.NR_FAKTURY = F.NR_FAKTURY AND P.NAZWA "
                                  "= F.ZAMOWIENIE) = 1 AND (SELECT COUNT(*) FROM WYST_POZYCJE P "
                                  "WHERE P.NR_FAKTURY = F.NR_FAKTURY) = 1")),
              QStringLiteral("10"));
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(DISTINCT ZAMOWIENIE) FROM FAKTURY")),
              QStringLiteral("10"));
    EXPECT_EQ(read(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("11"));
    EXPECT_EQ(read(QStringLiteral("SELECT CAST(MAGAZYN AS INTEGER) FROM TOWARY WHERE IDENT = "
                                  "'T1'")),
              QStringLiteral("90"));
}

} // namespace

#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <CorrectionChainRules.h>
#include <WorkstationRace.h>

#include <gtest/gtest.h>

#include <iostream>

// Two workstations over one Firebird server correct the same invoice at the same moment, each
// from the invoice as both read it before either correction was stored. The first correction
// stored sets the newest state; the other one stands on a state that is gone and is refused,
// even where the first left every total as it was. The stock follows the newest stored state.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;

constexpr int Rounds = 8;
constexpr int RoundMs = 1500;

QString invoiceOf(int round)
{
    return QStringLiteral("%1/05/2026").arg(round + 1);
}

// A's correction sorts before B's: stored first, A's is B's state before; stored after B's,
// A's would change the state B's builds on.
QString correctionOf(int round, const QString &side)
{
    return QStringLiteral("%1/05/2026/K%2").arg(round + 1).arg(side);
}

// The round's own part, so each round's stock is its own.
QString wareOf(int round)
{
    return QStringLiteral("C%1").arg(round);
}

QString wareName(int round)
{
    return QStringLiteral("Część %1").arg(round);
}

QString outcome(bool saved, const MessageRecorder &messages)
{
    return saved ? QStringLiteral("SAVED")
                 : QStringLiteral("REFUSED ") + messages.texts().join(u' ').replace(u'\n', u' ');
}

class CorrectionChainStation : public DocumentsDbTest
{
protected:
    // Reads the round's invoice as the documents tab prepares a correction, a moment before
    // the tick, and stores its correction to the lines around the tick.
    void correctEveryRound(int quantity, double netUnit, int side)
    {
        for (int round = 0; round < Rounds; ++round) {
            station.waitForTick(round, -station.roundMs() / 3);
            InvoicePtr corrected(makeInvoice(QString(), 0, {}));
            ASSERT_TRUE(corrected->load(invoiceOf(round), false));
            const QString previous = latestValueCorrection(invoiceOf(round));
            if (!previous.isEmpty())
                loadCorrectionState(corrected->getItems(), previous);
            const QByteArray ident = wareOf(round).toUtf8();
            const QByteArray name = wareName(round).toUtf8();
            CorrectionPtr correction(makeCorrection(
                correctionOf(round, station.side()), corrected.get(), 1,
                {{ident.constData(), name.constData(), double(quantity), netUnit, "23"}}));
            station.waitForTick(round, side * race::Workstation::shift(round));
            messages.clear();
            const bool saved = correction->save(true);
            station.report(round, outcome(saved, messages));
        }
    }

    race::Workstation station;
};

// 2 x 50,00: net, VAT and gross as the invoice's.
TEST_F(CorrectionChainStation, DISABLED_SplitsTheRoundsLineKeepingItsTotals)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    correctEveryRound(2, 50, 1);
}

// 1 x 80,00.
TEST_F(CorrectionChainStation, DISABLED_LowersTheRoundsPrice)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    correctEveryRound(1, 80, -1);
}

class CorrectionChainRace : public DocumentsDbTest
{
protected:
    QString read(const QString &sql, const QVariantList &parameters = {})
    {
        return readOnServer(workstations.login(), sql, parameters);
    }

    race::Race workstations{Rounds, RoundMs};
};

TEST_F(CorrectionChainRace, TheCorrectionStoredSecondFromAStateThatIsGoneIsRefused)
{
    // Each round's invoice: 1 x its part at 100,00 net, 23 % (VAT 23,00, gross 123,00); the
    // part's stock 100 before, 99 after.
    for (int round = 0; round < Rounds; ++round) {
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, "
                                      "MAGAZYN, MINIMUM) VALUES ('%1', '%2', 'szt.', '23', 100, "
                                      "123, 100, 0)")
                           .arg(wareOf(round), wareName(round))),
                  QString());
        const QByteArray ident = wareOf(round).toUtf8();
        const QByteArray name = wareName(round).toUtf8();
        InvoicePtr invoice(makeInvoice(invoiceOf(round), 0,
                                       {{ident.constData(), name.constData(), 1, 100, "23"}}));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    }
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(
        QStringLiteral("CorrectionChainStation.DISABLED_SplitsTheRoundsLineKeepingItsTotals"),
        QStringLiteral("CorrectionChainStation.DISABLED_LowersTheRoundsPrice"), outcomes);
    if (HasFatalFailure())
        return;
    int splitFirst = 0;
    int lowerFirst = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        const QString a = outcomes[QStringLiteral("A")].value(round);
        const QString b = outcomes[QStringLiteral("B")].value(round);
        std::cout << "round " << round << ": " << a.toStdString() << " / " << b.toStdString()
                  << std::endl;
        const QString split = correctionOf(round, QStringLiteral("A"));
        const QString lower = correctionOf(round, QStringLiteral("B"));
        const QString stock
            = read(QStringLiteral("SELECT CAST(MAGAZYN AS INTEGER) FROM TOWARY WHERE IDENT = ?"),
                   {wareOf(round)});
        const QString stored = read(
            QStringLiteral("SELECT LIST(TRIM(NR_F_KORYG)) FROM FAKTURY_KORYG WHERE NR_FAKTURY = ?"),
            {invoiceOf(round)});
        // The stored correction's change in grosze: net, VAT, gross of its header.
        const QString change = read(
            QStringLiteral("SELECT CAST(ROUND(NETTO * 100, 0) AS INTEGER) || ' ' || "
                           "CAST(ROUND(WARTOSCVAT * 100, 0) AS INTEGER) || ' ' || "
                           "CAST(ROUND(BRUTTO * 100, 0) AS INTEGER) FROM FAKTURY_KORYG WHERE "
                           "NR_FAKTURY = ?"),
            {invoiceOf(round)});
        const QString registerRow = read(
            QStringLiteral("SELECT CAST(ROUND(KWOTA_NETTO_STAWKA_23 * 100, 0) AS INTEGER) || ' ' "
                           "|| CAST(ROUND(KWOTA_VAT_STAWKA_23 * 100, 0) AS INTEGER) || ' ' || "
                           "CAST(ROUND(KWOTA_BRUTTO * 100, 0) AS INTEGER) FROM "
                           "V_REJESTR_FKTR_KOR_SUMN WHERE NR_FAKTURY = ?"),
            {lower});
        if (a == QLatin1String("SAVED")) {
            ++splitFirst;
            // 2 x 50,00 from 1 x 100,00: no change of money (100 - 100, 23 - 23, 123 - 123);
            // two parts sold, so the stock is 100 - 2 = 98. The price cut prepared from 1 x
            // 100,00 is refused: its state before is now the split.
            EXPECT_EQ(b, QStringLiteral("REFUSED ") + stateBeforeChangedText(lower, split));
            EXPECT_EQ(stored, split);
            EXPECT_EQ(change, QStringLiteral("0 0 0"));
            EXPECT_EQ(stock, QStringLiteral("98"));
            EXPECT_EQ(registerRow, QStringLiteral("<none>"));
        } else {
            ++lowerFirst;
            // 1 x 80,00 from 1 x 100,00: net 80,00 - 100,00 = -20,00, VAT 18,40 - 23,00 =
            // -4,60, gross 98,40 - 123,00 = -24,60; still one part sold, stock 99. The split,
            // sorting before it, would change the state the price cut builds on.
            EXPECT_EQ(b, QStringLiteral("SAVED"));
            EXPECT_EQ(a, QStringLiteral("REFUSED ") + laterCorrectionSaveText(split, lower));
            EXPECT_EQ(stored, lower);
            EXPECT_EQ(change, QStringLiteral("-2000 -460 -2460"));
            EXPECT_EQ(stock, QStringLiteral("99"));
            EXPECT_EQ(registerRow, QStringLiteral("-2000 -460 -2460"));
        }
    }
    // A race that one side always won exercised one order only.
    EXPECT_GT(splitFirst, 0);
    EXPECT_GT(lowerFirst, 0);
}

} // namespace

// ---- the older RR invoices (kinds 5 and 9), kept with the sales invoices ----
//
// Each round's RR invoice, of kind 5 in even rounds and 9 in odd ones: wheat 2 000 kg x 1,20
// at 7 % (2 400,00, VAT 168,00), the wheat's stock 2 000 after it. A lowers the quantity to
// 1 800 kg (-240,00 / -16,80 / -256,80, stock 1 800), B the price to 1,10 (-200,00 / -14,00
// / -214,00, stock 2 000), both from the invoice as both read it.

namespace {

constexpr int RrRounds = 4;

QString rrInvoiceOf(int round)
{
    return QStringLiteral("RR/%1/02/2027").arg(round + 1);
}

QString rrCorrectionOf(int round, const QString &side)
{
    return QStringLiteral("%1/03/2027/KRR%2").arg(round + 1).arg(side);
}

QString grainOf(int round)
{
    return QStringLiteral("PSZ%1").arg(round);
}

// Each round's wheat of its own name too: the stock follows the ware a line names.
QString grainName(int round)
{
    return QStringLiteral("Pszenica %1").arg(round);
}

class OlderRrCorrectionStation : public DocumentsDbTest
{
protected:
    void correctEveryRound(double kilograms, double price, int side)
    {
        for (int round = 0; round < RrRounds; ++round) {
            station.waitForTick(round, -station.roundMs() / 3);
            std::unique_ptr<TestRrLegacy, ReleaseDeleter> corrected(
                new TestRrLegacy(false, nullptr));
            ASSERT_TRUE(corrected->load(rrInvoiceOf(round), false));
            const QString previous = latestValueCorrection(rrInvoiceOf(round));
            if (!previous.isEmpty())
                loadCorrectionState(corrected->getItems(), previous);
            const QByteArray ident = grainOf(round).toUtf8();
            const QByteArray name = grainName(round).toUtf8();
            DocumentItems *after
                = makeItems(corrected->getItems()->getDocumentTypes().type,
                            {{ident.constData(), name.constData(), kilograms, price, "7"}});
            after->getDocumentTypes().correctionKind = 1;
            after->getDocumentTypes().correctionSubtype = 2;
            DocumentHeader header = corrected->getHeader();
            header.setIssueDate(QDate(2027, 3, 9));
            header.setSaleDate(QDate(2027, 3, 9));
            std::unique_ptr<TestRrCorrectionLegacy, ReleaseDeleter> correction(
                new TestRrCorrectionLegacy(false, rrCorrectionOf(round, station.side()), after,
                                           header, Signature(), corrected.get(),
                                           QStringLiteral("waga")));
            after->release();
            station.waitForTick(round, side * race::Workstation::shift(round));
            messages.clear();
            const bool saved = correction->save(true);
            station.report(round, outcome(saved, messages));
        }
    }

    race::Workstation station;
};

TEST_F(OlderRrCorrectionStation, DISABLED_LowersTheQuantity)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    correctEveryRound(1800, 1.20, 1);
}

TEST_F(OlderRrCorrectionStation, DISABLED_LowersThePrice)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    correctEveryRound(2000, 1.10, -1);
}

class OlderRrCorrectionRace : public DocumentsDbTest
{
protected:
    QString read(const QString &sql, const QVariantList &parameters = {})
    {
        return readOnServer(workstations.login(), sql, parameters);
    }

    race::Race workstations{RrRounds, RoundMs};
};

TEST_F(OlderRrCorrectionRace, OneCorrectionIsStoredAsAnOlderRrOneAndTheOtherIsTold)
{
    for (int round = 0; round < RrRounds; ++round) {
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, "
                                      "MAGAZYN, MINIMUM) VALUES ('%1', '%2', 'kg', '7', 1.2, "
                                      "1.28, 0, 0)")
                           .arg(grainOf(round), grainName(round))),
                  QString());
        const QByteArray ident = grainOf(round).toUtf8();
        const QByteArray name = grainName(round).toUtf8();
        std::unique_ptr<TestRrLegacy, ReleaseDeleter> rr(new TestRrLegacy(
            false, makeItems(round % 2 == 0 ? 5 : 9,
                             {{ident.constData(), name.constData(), 2000, 1.20, "7"}})));
        rr->setNumber(rrInvoiceOf(round));
        rr->setVendorIdent(QStringLiteral("V1"));
        rr->setPurchaserIdent(QStringLiteral("K2"));
        rr->getHeader().setIssueDate(QDate(2027, 2, 20));
        rr->getHeader().setSaleDate(QDate(2027, 2, 20));
        ASSERT_TRUE(rr->save(true)) << messages.texts().join(u'\n').toStdString();
    }
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(QStringLiteral("OlderRrCorrectionStation.DISABLED_LowersTheQuantity"),
                     QStringLiteral("OlderRrCorrectionStation.DISABLED_LowersThePrice"), outcomes);
    if (HasFatalFailure())
        return;
    for (int round = 0; round < RrRounds; ++round) {
        SCOPED_TRACE(round);
        const QString a = outcomes[QStringLiteral("A")].value(round);
        const QString b = outcomes[QStringLiteral("B")].value(round);
        std::cout << "round " << round << ": " << a.toStdString() << " / " << b.toStdString()
                  << std::endl;
        const QString quantity = rrCorrectionOf(round, QStringLiteral("A"));
        const QString price = rrCorrectionOf(round, QStringLiteral("B"));
        const QString stored = read(QStringLiteral("SELECT LIST(TRIM(NR_F_KORYG)) FROM "
                                                   "FAKTURY_KORYG WHERE NR_FAKTURY = ? AND "
                                                   "KOREKTA_RR = 1"),
                                    {rrInvoiceOf(round)});
        const QString change = read(
            QStringLiteral("SELECT CAST(ROUND(NETTO * 100, 0) AS INTEGER) || ' ' || "
                           "CAST(ROUND(WARTOSCVAT * 100, 0) AS INTEGER) || ' ' || "
                           "CAST(ROUND(BRUTTO * 100, 0) AS INTEGER) FROM FAKTURY_KORYG WHERE "
                           "NR_FAKTURY = ?"),
            {rrInvoiceOf(round)});
        const QString stock
            = read(QStringLiteral("SELECT CAST(MAGAZYN AS INTEGER) FROM TOWARY WHERE IDENT = ?"),
                   {grainOf(round)});
        EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG_RR WHERE NR_FAKTURY = "
                                      "?"),
                       {rrInvoiceOf(round)}),
                  QStringLiteral("0"));
        if (a == QLatin1String("SAVED")) {
            EXPECT_EQ(b, QStringLiteral("REFUSED ") + stateBeforeChangedText(price, quantity));
            EXPECT_EQ(stored, quantity);
            EXPECT_EQ(change, QStringLiteral("-24000 -1680 -25680"));
            EXPECT_EQ(stock, QStringLiteral("1800"));
        } else {
            EXPECT_EQ(b, QStringLiteral("SAVED"));
            EXPECT_EQ(a, QStringLiteral("REFUSED ") + laterCorrectionSaveText(quantity, price));
            EXPECT_EQ(stored, price);
            EXPECT_EQ(change, QStringLiteral("-20000 -1400 -21400"));
            EXPECT_EQ(stock, QStringLiteral("2000"));
        }
    }
}

} // namespace

#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <CorrectionChainRules.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <StoredDocumentRules.h>
#include <Vendor.h>
#include <WorkstationRace.h>

#include <gtest/gtest.h>

#include <iostream>

// Two workstations over one Firebird server, each a process of its own, act at the same
// moment on what one names and the other changes:
// - one stores a correction of an invoice while the other writes the invoice again ("Popraw",
//   "Zapisz"): one of them is stored, the other refused, and a stored correction keeps its
//   figures;
// - one deletes a customer or an issuer while the other saves an invoice to it: either the
//   invoice is stored and the record only hidden (message 109), or the record is deleted and
//   the invoice refused (message 112); never an invoice naming a record that is gone.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;

constexpr int Rounds = 8;
constexpr int RoundMs = 1500;

QString correctedInvoice(int round)
{
    return QStringLiteral("%1/04/2026").arg(round + 1);
}

QString correctionOf(int round)
{
    return QStringLiteral("%1/04/2026/K").arg(round + 1);
}

// The party rounds: customers first, then issuers.
bool issuerRound(int round)
{
    return round >= Rounds;
}

QString partyOf(int round)
{
    return (issuerRound(round) ? QStringLiteral("W%1") : QStringLiteral("R%1")).arg(round % Rounds);
}

QString partyInvoice(int round)
{
    return QStringLiteral("%1/06/2026").arg(round + 1);
}

QString outcome(bool saved, const MessageRecorder &messages)
{
    return saved ? QStringLiteral("SAVED")
                 : QStringLiteral("REFUSED ") + messages.texts().join(u' ').replace(u'\n', u' ');
}

// The line's net price raised to 400,00 as the items grid does it: the line is recalculated
// (VAT 92,00, gross 492,00) and so are the rate totals.
void raiseToNet400(TestInvoice *invoice)
{
    ADocumentItems *items = invoice->getItems();
    items->first()->setNetUnitPrice(400);
    items->recalculateCurrent();
    items->computeVatRates();
}

class NamedRecordStation : public DocumentsDbTest
{
protected:
    race::Workstation station;
};

// The round's invoice is loaded a moment before the tick and corrected to net 50 around it.
TEST_F(NamedRecordStation, DISABLED_CorrectsTheRoundsInvoice)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    for (int round = 0; round < Rounds; ++round) {
        station.waitForTick(round, -station.roundMs() / 3);
        InvoicePtr corrected(makeInvoice(QString(), 0, {}));
        ASSERT_TRUE(corrected->load(correctedInvoice(round), false));
        CorrectionPtr correction(
            makeCorrection(correctionOf(round), corrected.get(), 1, {{"", "Usługa", 1, 50, "23"}}));
        station.waitForTick(round, race::Workstation::shift(round));
        messages.clear();
        const bool saved = correction->save(true);
        station.report(round, outcome(saved, messages));
    }
}

// The round's invoice is loaded ("Popraw") a moment before the tick, its line raised to net
// 400 and saved ("Zapisz", question 8 answered "Tak") around it.
TEST_F(NamedRecordStation, DISABLED_SavesTheRoundsInvoiceAgain)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    messages.setDefaultAnswer(mrYes);
    for (int round = 0; round < Rounds; ++round) {
        station.waitForTick(round, -station.roundMs() / 3);
        InvoicePtr invoice(makeInvoice(QString(), 0, {}));
        ASSERT_TRUE(invoice->load(correctedInvoice(round), false));
        raiseToNet400(invoice.get());
        station.waitForTick(round, -race::Workstation::shift(round));
        messages.clear();
        const bool saved = invoice->save(true);
        station.report(round, outcome(saved, messages));
    }
}

// Reports DELETED, HIDDEN (told message 109) or FAILED with what it was told.
TEST_F(NamedRecordStation, DISABLED_DeletesTheRoundsRecord)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    const QString hiddenText = getMessageInformation(109, QString()).second;
    for (int round = 0; round < 2 * Rounds; ++round) {
        station.waitForTick(round, race::Workstation::shift(round));
        messages.clear();
        const bool removed = issuerRound(round) ? Vendor::remove({partyOf(round)}, true)
                                                : Purchaser::remove({partyOf(round)}, true);
        const QStringList told = messages.texts();
        if (!removed)
            station.report(round, QStringLiteral("FAILED ") + told.join(u' '));
        else if (told == QStringList{hiddenText})
            station.report(round, QStringLiteral("HIDDEN"));
        else if (told.isEmpty())
            station.report(round, QStringLiteral("DELETED"));
        else
            station.report(round, QStringLiteral("TOLD ") + told.join(u' '));
    }
}

// A new invoice of the round to its customer (or from its issuer), saved around the tick.
TEST_F(NamedRecordStation, DISABLED_InvoicesTheRoundsRecord)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    for (int round = 0; round < 2 * Rounds; ++round) {
        InvoicePtr invoice(makeInvoice(partyInvoice(round), 0, {{"", "Usługa", 1, 100, "23"}},
                                       issuerRound(round) ? QStringLiteral("K1") : partyOf(round)));
        if (issuerRound(round))
            invoice->setVendorIdent(partyOf(round));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        station.waitForTick(round, -race::Workstation::shift(round));
        messages.clear();
        const bool saved = invoice->save(true);
        station.report(round, outcome(saved, messages));
    }
}

class CorrectionRace : public DocumentsDbTest
{
protected:
    QString read(const QString &sql, const QVariantList &parameters = {})
    {
        return readOnServer(workstations.login(), sql, parameters);
    }

    race::Race workstations{Rounds, RoundMs};
};

TEST_F(CorrectionRace, ACorrectionAndTheInvoiceWrittenAgainExcludeEachOther)
{
    // Each round's invoice: one line, net 100,00 at 23 % (VAT 23,00, gross 123,00).
    for (int round = 0; round < Rounds; ++round) {
        InvoicePtr invoice(makeInvoice(correctedInvoice(round), 0, {{"", "Usługa", 1, 100, "23"}}));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    }
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(QStringLiteral("NamedRecordStation.DISABLED_CorrectsTheRoundsInvoice"),
                     QStringLiteral("NamedRecordStation.DISABLED_SavesTheRoundsInvoiceAgain"),
                     outcomes);
    if (HasFatalFailure())
        return;
    int corrected = 0;
    int rewritten = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        const QString a = outcomes[QStringLiteral("A")].value(round);
        const QString b = outcomes[QStringLiteral("B")].value(round);
        std::cout << "round " << round << ": " << a.toStdString() << " / " << b.toStdString()
                  << std::endl;
        const QString invoice = correctedInvoice(round);
        const QString correction = correctionOf(round);
        // Grosze of the invoice's header net.
        const QString invoiceNet = read(
            QStringLiteral("SELECT CAST(ROUND(NETTO * 100, 0) AS INTEGER) FROM FAKTURY WHERE "
                           "NR_FAKTURY = ?"),
            {invoice});
        const QString registerRow = read(
            QStringLiteral("SELECT CAST(ROUND(KWOTA_NETTO_STAWKA_23 * 100, 0) AS INTEGER) || ' ' "
                           "|| CAST(ROUND(KWOTA_VAT_STAWKA_23 * 100, 0) AS INTEGER) || ' ' || "
                           "CAST(ROUND(KWOTA_BRUTTO * 100, 0) AS INTEGER) FROM "
                           "V_REJESTR_FKTR_KOR_SUMN WHERE NR_FAKTURY = ?"),
            {correction});
        if (a == QLatin1String("SAVED")) {
            ++corrected;
            // The re-save is refused naming the correction; the invoice stays at 100,00, and
            // the correction reads 50 - 100 = -50,00, 11,50 - 23,00 = -11,50, 61,50 - 123,00
            // = -61,50.
            EXPECT_EQ(b, QStringLiteral("REFUSED ") + correctedResaveText(invoice, correction));
            EXPECT_EQ(invoiceNet, QStringLiteral("10000"));
            EXPECT_EQ(registerRow, QStringLiteral("-5000 -1150 -6150"));
        } else {
            ++rewritten;
            // The invoice is written at 400,00; the correction, prepared from 100,00, is
            // refused and nothing of it stored.
            EXPECT_EQ(b, QStringLiteral("SAVED"));
            EXPECT_EQ(a,
                      QStringLiteral("REFUSED ") + stateBeforeChangedText(correction, QString()));
            EXPECT_EQ(invoiceNet, QStringLiteral("40000"));
            EXPECT_EQ(registerRow, QStringLiteral("<none>"));
        }
    }
    // Every stored correction's register row still shows the change its header holds.
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG K JOIN "
                                  "V_REJESTR_FKTR_KOR_SUMN R ON R.NR_FAKTURY = K.NR_F_KORYG "
                                  "WHERE R.KWOTA_NETTO_STAWKA_23 <> K.NETTO")),
              QStringLiteral("0"));
    // A race that one side always won exercised one order only.
    EXPECT_GT(corrected, 0);
    EXPECT_GT(rewritten, 0);
}

class PartyDeletionRace : public DocumentsDbTest
{
protected:
    QString read(const QString &sql, const QVariantList &parameters = {})
    {
        return readOnServer(workstations.login(), sql, parameters);
    }

    race::Race workstations{2 * Rounds, RoundMs};
};

TEST_F(PartyDeletionRace, ARecordDeletedWhileInvoicedIsEitherKeptHiddenOrTheInvoiceRefused)
{
    // Each round's own customer or issuer, named by no document yet.
    for (int round = 0; round < 2 * Rounds; ++round) {
        const QString sql
            = issuerRound(round)
                  ? QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, "
                                   "WIDOCZNY) VALUES ('%1', 'standard', 'Warsztat %1', "
                                   "'1234563218', 1)")
                  : QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NIP) VALUES ('%1', "
                                   "'5260250274')");
        ASSERT_EQ(exec(sql.arg(partyOf(round))), QString());
    }
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(QStringLiteral("NamedRecordStation.DISABLED_DeletesTheRoundsRecord"),
                     QStringLiteral("NamedRecordStation.DISABLED_InvoicesTheRoundsRecord"),
                     outcomes);
    if (HasFatalFailure())
        return;
    int deleted[2] = {0, 0};
    int hidden[2] = {0, 0};
    for (int round = 0; round < 2 * Rounds; ++round) {
        SCOPED_TRACE(round);
        const QString a = outcomes[QStringLiteral("A")].value(round);
        const QString b = outcomes[QStringLiteral("B")].value(round);
        std::cout << "round " << round << ": " << a.toStdString() << " / " << b.toStdString()
                  << std::endl;
        const QString party = partyOf(round);
        const QString table
            = issuerRound(round) ? QStringLiteral("SPRZEDAWCY") : QStringLiteral("KONTRAHENCI");
        const QString record = read(
            QStringLiteral("SELECT COALESCE(USUNIETY, 0) FROM %1 WHERE IDENT = ?").arg(table),
            {party});
        const QString invoices
            = read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE NR_FAKTURY = ?"),
                   {partyInvoice(round)});
        if (a == QLatin1String("HIDDEN")) {
            ++hidden[issuerRound(round)];
            EXPECT_EQ(b, QStringLiteral("SAVED"));
            EXPECT_EQ(record, QStringLiteral("1"));
            EXPECT_EQ(invoices, QStringLiteral("1"));
        } else {
            ++deleted[issuerRound(round)];
            EXPECT_EQ(a, QStringLiteral("DELETED"));
            EXPECT_TRUE(b.startsWith(QStringLiteral("REFUSED Nie znaleziono rekordu")))
                << b.toStdString();
            EXPECT_TRUE(b.contains(u'"' + party + u'"')) << b.toStdString();
            EXPECT_EQ(record, QStringLiteral("<none>"));
            EXPECT_EQ(invoices, QStringLiteral("0"));
        }
    }
    // No invoice names an issuer or a customer that is not stored.
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY F WHERE NOT EXISTS (SELECT 1 FROM "
                                  "KONTRAHENCI K WHERE K.IDENT = F.ID_KONTRAHENTA) OR NOT EXISTS "
                                  "(SELECT 1 FROM SPRZEDAWCY S WHERE S.IDENT = F.ID_SPRZEDAWCY)")),
              QStringLiteral("0"));
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "issuer" : "customer");
        EXPECT_GT(deleted[kind], 0);
        EXPECT_GT(hidden[kind], 0);
    }
}

} // namespace

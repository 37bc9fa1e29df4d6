#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <AttachmentUpgradeContext.h>
#include <FirebirdRows.h>
#include <SchemaUpgrade.h>
#include <ViewCreation.h>
#include <WorkstationRace.h>

#include <gtest/gtest.h>

// The corrections of the older RR invoices are kept with the sales corrections; each carries
// a mark of what it corrects, written by its save and given by the upgrade to the corrections
// stored before, by which the month's purchase reads find them among the sales corrections.
// The reads list every RR correction of the month whether marked or not yet marked.

namespace {

using RrPtr = std::unique_ptr<TestRrLegacy, ReleaseDeleter>;
using RrCorrectionPtr = std::unique_ptr<TestRrCorrectionLegacy, ReleaseDeleter>;
using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;

const char *const kRegister = "SELECT * FROM V_REJESTR_FAKTUR_ZAK_ALL WHERE ID_SPRZEDAWCY = "
                              "'V1' AND DATA_WYST BETWEEN '2026-03-01' AND '2026-03-31'";
const char *const kStatement = "SELECT * FROM V_ZESTAWIENIE_FAKTUR_ZAK WHERE ID_SPRZEDAWCY = "
                               "'V1' AND DATA_SPRZEDAZY BETWEEN '2026-03-01' AND '2026-03-31'";

// Every row of the read, each as its values joined, sorted.
QStringList rowsOf(fb::Attachment &db, const char *sql)
{
    fb::Transaction tx(db);
    const std::vector<QVariantList> rows = selectAllRows(db, tx, QString::fromLatin1(sql));
    tx.commit();
    QStringList texts;
    for (const QVariantList &row : rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        texts << values.join(u'|');
    }
    texts.sort();
    return texts;
}

// The first column of every row, sorted.
QStringList numbersIn(const QStringList &rows)
{
    QStringList numbers;
    for (const QString &row : rows)
        numbers << row.section(u'|', 0, 0).trimmed();
    numbers.sort();
    return numbers;
}

// An RR invoice of the kind (5, or 9 with the fund) of V1 bought from K2, stored as the issue
// tab stores it.
RrPtr storeRrInvoice(const QString &number, int kind, const QDate &issued)
{
    DocumentItems *items = makeItems(kind, {{"", "Pszenica", 10, 100, "7"}});
    RrPtr rr(new TestRrLegacy(false, items));
    rr->setNumber(number);
    rr->setVendorIdent(QStringLiteral("V1"));
    rr->setPurchaserIdent(QStringLiteral("K2"));
    rr->getHeader().setIssueDate(issued);
    rr->getHeader().setSaleDate(issued);
    if (!rr->save(false))
        return nullptr;
    return rr;
}

// A correction of the RR invoice to nine units, dated on the day given.
RrCorrectionPtr rrCorrection(const QString &number, TestRrLegacy *rr, const QDate &issued)
{
    DocumentItems *after
        = makeItems(rr->getItems()->getDocumentTypes().type, {{"", "Pszenica", 9, 100, "7"}});
    after->getDocumentTypes().correctionKind = 1;
    DocumentHeader header = rr->getHeader();
    header.setIssueDate(issued);
    header.setSaleDate(issued);
    RrCorrectionPtr correction(new TestRrCorrectionLegacy(false, number, after, header, Signature(),
                                                          rr, QStringLiteral("waga")));
    after->release();
    return correction;
}

class OlderRrCorrectionMarkTest : public DocumentsDbTest
{
protected:
    // Stores an RR invoice of each kind (the one of kind 5 dated the month before) and a sales
    // invoice, each with a correction dated 2026-03-15.
    void storeInvoicesAndCorrections()
    {
        const QDate march(2026, 3, 15);
        RrPtr five = storeRrInvoice(QStringLiteral("RR/1/02/2026"), 5, QDate(2026, 2, 10));
        RrPtr nine = storeRrInvoice(QStringLiteral("RR/1/03/2026"), 9, QDate(2026, 3, 2));
        ASSERT_TRUE(five && nine) << messages.texts().join(u'\n').toStdString();
        ASSERT_TRUE(rrCorrection(QStringLiteral("KRR/1/2026"), five.get(), march)->save(false))
            << messages.texts().join(u'\n').toStdString();
        ASSERT_TRUE(rrCorrection(QStringLiteral("KRR/2/2026"), nine.get(), march)->save(false))
            << messages.texts().join(u'\n').toStdString();
        InvoicePtr sale(
            makeInvoice(QStringLiteral("FS/1/2026"), 0, {{"", "Usługa", 1, 500, "23"}}));
        sale->getHeader().setIssueDate(march);
        ASSERT_TRUE(sale->save(false)) << messages.texts().join(u'\n').toStdString();
        CorrectionPtr correction(makeCorrection(QStringLiteral("KS/1/2026"), sale.get(), 1,
                                                {{"", "Usługa", 1, 400, "23"}}));
        ASSERT_TRUE(correction->save(false)) << messages.texts().join(u'\n').toStdString();
    }

    QString markOf(const char *correction)
    {
        return scalar(QStringLiteral("SELECT COALESCE(CAST(KOREKTA_RR AS VARCHAR(5)), 'NULL') "
                                     "FROM FAKTURY_KORYG WHERE NR_F_KORYG = '%1'")
                          .arg(QLatin1String(correction)));
    }

    void expectMarks()
    {
        EXPECT_EQ(markOf("KRR/1/2026"), QStringLiteral("1"));
        EXPECT_EQ(markOf("KRR/2/2026"), QStringLiteral("1"));
        EXPECT_EQ(markOf("KS/1/2026"), QStringLiteral("0"));
    }
};

// A correction is marked by the kind of the invoice it corrects; the month's register and
// statement list the RR corrections of the month by their own date, an invoice of an earlier
// month's among them, and no sales correction.
TEST_F(OlderRrCorrectionMarkTest, ASaveMarksWhatItCorrectsAndTheMonthsPurchaseReadsListIt)
{
    storeInvoicesAndCorrections();
    ASSERT_FALSE(HasFatalFailure());
    expectMarks();
    const QStringList inMarch{QStringLiteral("KRR/1/2026"), QStringLiteral("KRR/2/2026"),
                              QStringLiteral("RR/1/03/2026")};
    EXPECT_EQ(numbersIn(rowsOf(module->connection(0), kRegister)), inMarch);
    EXPECT_EQ(numbersIn(rowsOf(module->connection(0), kStatement)), inMarch);
}

// Corrections stored by a build before the mark are read all the same, and an upgrade of such
// a database marks them; the reads give the very rows they gave before.
TEST_F(OlderRrCorrectionMarkTest, AnUpgradeMarksTheStoredCorrectionsAndTheReadsStayTheSame)
{
    storeInvoicesAndCorrections();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList registerRows = rowsOf(module->connection(0), kRegister);
    const QStringList statementRows = rowsOf(module->connection(0), kStatement);
    ASSERT_EQ(registerRows.size(), 3);

    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_KORYG SET KOREKTA_RR = NULL")), QString());
    EXPECT_EQ(rowsOf(module->connection(0), kRegister), registerRows);
    EXPECT_EQ(rowsOf(module->connection(0), kStatement), statementRows);

    // The database as the build before the mark left it: no column, no index over it, and
    // the views that read it of that build's text (here missing, which the start's upgrade
    // tells from this build's the same way).
    const fb::ConnectionParams params = module->mainParams();
    module.reset();
    {
        fb::Attachment db;
        db.attach(params);
        AttachmentUpgradeContext context(db, &logger, params);
        QString message;
        ASSERT_TRUE(context.open(message)) << message.toStdString();
        dropViewWithDependants(context, QStringLiteral("V_ZESTAWIENIE_FAKTUR_ZAK"));
        dropViewWithDependants(context, QStringLiteral("V_REJESTR_FAKTUR_ZAK_ALL"));
        ASSERT_TRUE(context.useDynamic(QStringLiteral("DROP INDEX IX_FAKTURY_KORYG_KOREKTA_RR"),
                                       true, true));
        ASSERT_TRUE(context.useDynamic(QStringLiteral("ALTER TABLE FAKTURY_KORYG DROP KOREKTA_RR"),
                                       true, true));
        logger.errors.clear();
        EXPECT_TRUE(updateDatabase(context, &logger, 1, nullptr))
            << logger.errors.join(u'\n').toStdString();
        EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
        db.detach();
    }
    module = std::make_unique<TFormDatabase>();
    module->setServices(configuration.get(), ini.get(), &logger);
    ASSERT_TRUE(connectDatabaseFromIni()) << logger.errors.join(u'\n').toStdString();
    expectMarks();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                                    "'IX_FAKTURY_KORYG_KOREKTA_RR'")),
              QStringLiteral("1"));
    EXPECT_EQ(rowsOf(module->connection(0), kRegister), registerRows);
    EXPECT_EQ(rowsOf(module->connection(0), kStatement), statementRows);
}

// ---- two workstations at once ----

constexpr int Rounds = 2;
constexpr int RoundMs = 2000;

class RrCorrectionStation : public DocumentsDbTest
{
protected:
    race::Workstation station;
};

// Side A corrects the RR invoice RR/A/2026 and side B RR/B/2026 in the first round, each its
// sales invoice in the second, both saves of a round at the same tick.
TEST_F(RrCorrectionStation, DISABLED_CorrectsItsRrInvoiceThenItsSale)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by TwoWorkstationsCorrectingRrInvoices only";
    const QString side = station.side();
    const QDate march(2026, 3, 15);
    RrPtr rr(new TestRrLegacy(false, nullptr));
    ASSERT_TRUE(rr->load(QStringLiteral("RR/%1/2026").arg(side), true));
    RrCorrectionPtr rrCorrected
        = rrCorrection(QStringLiteral("KRR/%1/2026").arg(side), rr.get(), march);
    station.waitForTick(0);
    const bool rrSaved = rrCorrected->save(false);
    station.report(0, rrSaved ? QStringLiteral("SAVED") : messages.texts().join(u' '));

    InvoicePtr sale(makeInvoice(QString(), 0, {}));
    ASSERT_TRUE(sale->load(QStringLiteral("FS/%1/2026").arg(side), true));
    CorrectionPtr saleCorrected(makeCorrection(QStringLiteral("KS/%1/2026").arg(side), sale.get(),
                                               1, {{"", "Usługa", 1, 400, "23"}}));
    station.waitForTick(1);
    const bool saleSaved = saleCorrected->save(false);
    station.report(1, saleSaved ? QStringLiteral("SAVED") : messages.texts().join(u' '));
}

class TwoWorkstationsCorrectingRrInvoices : public DocumentsDbTest
{
protected:
    race::Race workstations{Rounds, RoundMs};
};

TEST_F(TwoWorkstationsCorrectingRrInvoices, EachCorrectionCarriesItsMark)
{
    for (const char *side : {"A", "B"}) {
        const QString s = QString::fromLatin1(side);
        ASSERT_TRUE(storeRrInvoice(QStringLiteral("RR/%1/2026").arg(s), s == u'A' ? 5 : 9,
                                   QDate(2026, 3, 2)))
            << messages.texts().join(u'\n').toStdString();
        InvoicePtr sale(
            makeInvoice(QStringLiteral("FS/%1/2026").arg(s), 0, {{"", "Usługa", 1, 500, "23"}}));
        sale->getHeader().setIssueDate(QDate(2026, 3, 2));
        ASSERT_TRUE(sale->save(false)) << messages.texts().join(u'\n').toStdString();
    }
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    const QString test
        = QStringLiteral("RrCorrectionStation.DISABLED_CorrectsItsRrInvoiceThenItsSale");
    workstations.run(test, test, outcomes);
    if (HasFatalFailure())
        return;
    for (const QString &side : {QStringLiteral("A"), QStringLiteral("B")}) {
        SCOPED_TRACE(side.toStdString());
        EXPECT_EQ(outcomes[side].value(0), QStringLiteral("SAVED"));
        EXPECT_EQ(outcomes[side].value(1), QStringLiteral("SAVED"));
        const auto markOf = [&](const QString &correction) {
            return readOnServer(workstations.login(),
                                QStringLiteral("SELECT KOREKTA_RR FROM FAKTURY_KORYG WHERE "
                                               "NR_F_KORYG = ?"),
                                {correction});
        };
        EXPECT_EQ(markOf(QStringLiteral("KRR/%1/2026").arg(side)), QStringLiteral("1"));
        EXPECT_EQ(markOf(QStringLiteral("KS/%1/2026").arg(side)), QStringLiteral("0"));
    }
    EXPECT_EQ(readOnServer(workstations.login(),
                           QStringLiteral("SELECT LIST(NR_FAKTURY, ',') FROM (SELECT NR_FAKTURY "
                                          "FROM V_REJESTR_FAKTUR_ZAK_ALL WHERE ID_SPRZEDAWCY = "
                                          "'V1' AND DATA_WYST BETWEEN '2026-03-01' AND "
                                          "'2026-03-31' AND NR_FAKTURY STARTING WITH 'KRR/' ORDER "
                                          "BY NR_FAKTURY)")),
              QStringLiteral("KRR/A/2026,KRR/B/2026"));
}

} // namespace

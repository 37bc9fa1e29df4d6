// A long-time user's database of the oldest generation (the core tables as the first release
// made them, advance invoices keyed by NR_F_ZAL), holding a legacy advance chain and legacy RR
// invoices, is upgraded as the program's start upgrades it and then read by the document
// model.

#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"
#include "TestPaths.h"

#include <Attachment.h>
#include <AttachmentUpgradeContext.h>
#include <SchemaUpgrade.h>
#include <StartupError.h>
#include <Statement.h>
#include <Transaction.h>

#include <QFile>

namespace {

using AdvancePtr = std::unique_ptr<TestAdvanceLegacy, ReleaseDeleter>;
using RrPtr = std::unique_ptr<TestRrLegacy, ReleaseDeleter>;

class LegacyDatabase : public DocumentsDbTest
{
protected:
    // The rows as that generation stored them, written into a copy of its core database.
    void makeLegacyDatabase(const QString &path)
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(GARVANTO_TEST_DATA_DIR "/VeveradCore.fdb"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        fb::ConnectionParams params;
        params.path = path;
        fb::Attachment db;
        db.attach(params);
        fb::Transaction tx(db);
        tx.start();
        for (const char *sql : {
                 "INSERT INTO SPRZEDAWCY (IDENT, FIRMA, NIP) VALUES ('V1', 'Warsztat', "
                 "'1234563218')",
                 "INSERT INTO KONTRAHENCI (IDENT, FIRMA, NIP) VALUES ('K1', 'Rolnik', "
                 "'5260250274')",
                 // A chain of three advance invoices: paid 100, 200 and 300.
                 "INSERT INTO FAKTURY_ZAL (NR_F_ZAL, NR_POD, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                 "NETTO, WARTOSCVAT, BRUTTO, DATA_WYST, WPLACONO, POZOSTALO, RODZAJ) VALUES "
                 "('ZAL/1/2012', NULL, 'V1', 'K1', 1000, 230, 1230, '2012-03-01', 100, 1130, 6)",
                 "INSERT INTO FAKTURY_ZAL (NR_F_ZAL, NR_POD, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                 "NETTO, WARTOSCVAT, BRUTTO, DATA_WYST, WPLACONO, POZOSTALO, RODZAJ) VALUES "
                 "('ZAL/2/2012', 'ZAL/1/2012', 'V1', 'K1', 1000, 230, 1230, '2012-04-01', 200, "
                 "930, 6)",
                 "INSERT INTO FAKTURY_ZAL (NR_F_ZAL, NR_POD, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                 "NETTO, WARTOSCVAT, BRUTTO, DATA_WYST, WPLACONO, POZOSTALO, RODZAJ) VALUES "
                 "('ZAL/3/2012', 'ZAL/2/2012', 'V1', 'K1', 1000, 230, 1230, '2012-05-01', 300, "
                 "630, 6)",
                 "INSERT INTO WYST_POZYCJE_ZAL (NR_F_ZAL, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
                 "NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES ('ZAL/3/2012', 1, 'Naprawa', 1, '23', "
                 "'usł.', 1000, 1000, 230, 1230)",
                 // RR invoices of the older kind: type 9 takes the fund deduction, type 5 not.
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, NETTO, "
                 "WARTOSCVAT, BRUTTO, DATA_WYST, RODZAJ) VALUES ('1/03/2012/RR', 'V1', 'K1', "
                 "1498.5, 0, 1498.5, '2012-03-10', 9)",
                 "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
                 "NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES ('1/03/2012/RR', 1, 'Pszenica', 1500, "
                 "'0', 'kg', 1500, 1, 0, 1500)",
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, NETTO, "
                 "WARTOSCVAT, BRUTTO, DATA_WYST, RODZAJ) VALUES ('2/03/2012/RR', 'V1', 'K1', 700, "
                 "49, 749, '2012-03-11', 5)",
                 "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
                 "NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES ('2/03/2012/RR', 1, 'Jabłka', 700, '7', "
                 "'kg', 700, 1, 49, 749)",
             })
            db.executeImmediate(tx, QString::fromUtf8(sql));
        tx.commit();
        // The upgrade the program runs at start (the template build runs the same); it
        // reconnects after most changes, a second attachment keeps the engine from closing
        // and reloading the file at each.
        fb::Attachment keepAlive;
        keepAlive.attach(params);
        RecordingLog log;
        resetStartupError();
        {
            AttachmentUpgradeContext context(db, &log, params);
            EXPECT_TRUE(updateDatabase(context, &log, 1, nullptr))
                << "level " << startupErrorLevel() << " version " << startupErrorDetail() << "\n"
                << log.errors.join(QLatin1Char('\n')).toStdString();
        }
        keepAlive.detach();
        if (db.isAttached())
            db.detach();
    }
};

TEST_F(LegacyDatabase, AdvanceChainsAndRrInvoicesOfTheOldestGenerationLoadAfterTheUpgrade)
{
    // The user's old file, brought to the current schema, becomes the working database.
    const QString working = module->mainParams().path;
    module->disconnectDatabase(true);
    ASSERT_TRUE(QFile::remove(working));
    makeLegacyDatabase(working);
    resetStartupError();
    ASSERT_TRUE(connectDatabaseFromIni())
        << "level " << startupErrorLevel() << " detail " << startupErrorDetail() << "\n"
        << logger.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(scalar(QStringLiteral("SELECT VERSION FROM VERSION")), QStringLiteral("207"));

    EXPECT_EQ(InvoiceAdvanceLegacy::previousNumbersText(QStringLiteral("ZAL/3/2012")),
              QStringLiteral("ZAL/2/2012, ZAL/1/2012"));
    EXPECT_EQ(InvoiceAdvanceLegacy::previousNumbers(QStringLiteral("ZAL/3/2012")),
              (QStringList{QStringLiteral("ZAL/1/2012"), QStringLiteral("ZAL/2/2012")}));
    EXPECT_NEAR(InvoiceAdvanceLegacy::sumPaidInChain(QStringLiteral("ZAL/3/2012")), 600, 1e-9);
    EXPECT_TRUE(InvoiceAdvanceLegacy::hasFollowingAdvance(QStringLiteral("ZAL/1/2012")));
    EXPECT_FALSE(InvoiceAdvanceLegacy::hasFollowingAdvance(QStringLiteral("ZAL/3/2012")));

    AdvancePtr advance(new TestAdvanceLegacy(false, nullptr));
    ASSERT_TRUE(advance->load(QStringLiteral("ZAL/3/2012"), true))
        << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(advance->getItems()->getDocumentTypes().type, 6);
    EXPECT_EQ(advance->getItems()->getDocumentTypes().advanceKind, 1) << "a continuation";
    EXPECT_EQ(advance->getItems()->count(), 1);
    EXPECT_NEAR(advance->getItems()->getGrossTotal(false), 1230, 1e-9);
    EXPECT_NEAR(advance->getItems()->getPaid(), 300, 1e-9);
    EXPECT_EQ(advance->getVendorIdent(), QStringLiteral("V1"));
    EXPECT_EQ(advance->getPurchaserIdent(), QStringLiteral("K1"));

    struct Rr
    {
        const char *number;
        int type;
        double net;
        double gross;
    };
    // Type 9: 1500 net less the deduction of 0.1 % in whole złoty (2), gross likewise.
    for (const Rr &c : {Rr{"1/03/2012/RR", 9, 1498, 1498}, Rr{"2/03/2012/RR", 5, 700, 749}}) {
        SCOPED_TRACE(c.number);
        RrPtr rr(new TestRrLegacy(false, nullptr));
        ASSERT_TRUE(rr->load(QString::fromUtf8(c.number), true));
        EXPECT_EQ(rr->getItems()->getDocumentTypes().type, c.type);
        EXPECT_NEAR(rr->getNetTotal(false), c.net, 1e-9);
        EXPECT_NEAR(rr->getGrossTotal(false), c.gross, 1e-9);
    }
    EXPECT_TRUE(messages.texts().isEmpty())
        << messages.texts().join(QLatin1Char('\n')).toStdString();
}

} // namespace

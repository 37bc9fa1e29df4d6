/*
 * Builds a database file with rows in the old layout, runs the schema upgrade on it and connects
 * the program to the result, then loads three documents from it and prints them to PDF. The
 * fixture does the building, upgrading and connecting in SetUp, so a test begins with a ready
 * database. Each printout is checked twice: by the text of the PDF and by named items in the page
 * model of the template last printed. The print helper records which template that is, so it has
 * to run before the helpers that read the model.
 */
#include "TestPaths.h"

// A long-time user's database of the oldest generation, holding a legacy advance chain and
// legacy RR invoices, is upgraded as the program's start upgrades it; its documents then load
// and print on their own templates. The upgrade takes long, so one test reads the whole file.

#include <DocumentsDbFixture.h>
#include <PdfText.h>

#include <FakturyPrintSettings.h>
#include <InvoiceAdvanceLegacyPrintout.h>
#include <ReportComponent.h>
#include <TFormReports.h>

#include <Attachment.h>
#include <AttachmentUpgradeContext.h>
#include <DocumentItems.h>
#include <LegacyAdvanceInvoice.h>
#include <LegacyRrInvoice.h>
#include <SchemaUpgrade.h>
#include <StartupError.h>
#include <Transaction.h>

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class LegacyDatabasePrintout : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString working = module->mainParams().path;
        // The old file takes the place of the fixture's own database under the same path. The
        // connection is closed and the file removed first, because QFile::copy does not overwrite
        // an existing file.
        module->disconnectDatabase(true);
        ASSERT_TRUE(QFile::remove(working));
        makeLegacyDatabase(working);
        if (HasFatalFailure())
            return;
        // Clears what the upgrade may have left, so that the level and detail shown on failure
        // belong to this connection attempt.
        resetStartupError();
        ASSERT_TRUE(connectDatabaseFromIni())
            << "level " << startupErrorLevel() << " detail " << startupErrorDetail() << "\n"
            << logger.errors.join(QLatin1Char('\n')).toStdString();
        form.init(&settings, configuration.get(), nullptr);
        setCurrentPrintSettings(&settings);
        installLegacyPrintouts();
    }
    void TearDown() override
    {
        // The print settings were registered by pointer to a member of this fixture, so the
        // pointer is cleared before the fixture goes away.
        setCurrentPrintSettings(nullptr);
        DocumentsDbTest::TearDown();
    }

    // The rows as that generation stored them, written into a copy of its core database, then
    // brought to the current schema.
    void makeLegacyDatabase(const QString &path)
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(GARVANTO_TEST_DATA_DIR "/VeveradCore.fdb"), path));
        // The copy can inherit read-only permissions from the test data, and the inserts and the
        // upgrade need to write to it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        fb::ConnectionParams params;
        params.path = path;
        fb::Attachment db;
        db.attach(params);
        fb::Transaction tx(db);
        tx.start();
        // NR_POD names the previous advance and is NULL for the first. POZOSTALO falls by each
        // payment: 1230 - 100 = 1130, 1130 - 200 = 930, 930 - 300 = 630. Only the last advance
        // gets an item row, since it is the one the test loads.
        for (const char *sql : {
                 "INSERT INTO SPRZEDAWCY (IDENT, FIRMA, NIP, ULICA, KOD, MIEJSCOWOSC) VALUES "
                 "('V1', 'Warsztat Zażółć', '1234563218', 'Piotrkowska 100', '90-001', 'Łódź')",
                 "INSERT INTO KONTRAHENCI (IDENT, FIRMA, NIP, ULICA, KOD, MIEJSCOWOSC) VALUES "
                 "('K1', 'Jan Rolnik', '5260250274', 'Polna 3', '95-001', 'Brzeziny')",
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
                 "NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES ('ZAL/3/2012', 1, 'Naprawa silnika', 1, "
                 "'23', 'usł.', 1000, 1000, 230, 1230)",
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
        // The rows must be committed before the upgrade starts, as other transactions cannot see
        // them until then.
        tx.commit();
        // This second attachment stays open through the whole upgrade, whatever becomes of db,
        // which may already be detached when updateDatabase returns; hence the check at the end.
        fb::Attachment keepAlive;
        keepAlive.attach(params);
        RecordingLog log;
        resetStartupError();
        {
            // The context is built on db and log, so the inner block ends it before the
            // attachments are closed. A failed upgrade is reported with EXPECT, which lets the
            // detaching below still run.
            AttachmentUpgradeContext context(db, &log, params);
            EXPECT_TRUE(updateDatabase(context, &log, 1, nullptr))
                << log.errors.join(QLatin1Char('\n')).toStdString();
        }
        keepAlive.detach();
        if (db.isAttached())
            db.detach();
    }

    QString print(IMainDocument &document, int templateNumber, const QString &keepAs)
    {
        // pages and printed read the model of this template, so their results belong to the latest
        // print call.
        m_template = templateNumber;
        const auto [ok, file] = document.prepare(omPdfIntoDataFolder, pkSingle);
        EXPECT_TRUE(ok) << messages.texts().join(u'|').toStdString();
        // When this variable names a folder, a copy of each PDF is kept there for viewing. An
        // older copy is removed first, because QFile::copy would otherwise fail.
        const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
        if (ok && !keep.isEmpty()) {
            QFile::remove(keep + u'/' + keepAs + QStringLiteral(".pdf"));
            QFile::copy(file, keep + u'/' + keepAs + QStringLiteral(".pdf"));
        }
        return file;
    }
    const PageModel &pages() const { return form.getTemplate(m_template)->prepared; }
    // The marker text tells an item that is absent from one that was printed empty.
    QString printed(const char *name) const
    {
        const PlacedItem *item = pages().firstNamed(QString::fromLatin1(name));
        return item ? item->plainText : QStringLiteral("<not printed>");
    }

    FakturyPrintSettings settings{nullptr};
    TFormReports form;
    int m_template = rtFakturaZ;
};

// Lets unique_ptr give a document back through release instead of delete, also when a failed
// ASSERT leaves the test early.
struct Releaser
{
    void operator()(IMainDocument *document) const { document->release(); }
};

TEST_F(LegacyDatabasePrintout, TheLastAdvanceOfAChainAndRrInvoicesPrintWithHistoryAndAmounts)
{
    // The cast gives the null pointer the type that selects the constructor; the contents come
    // from load.
    std::unique_ptr<InvoiceAdvanceLegacy, Releaser> advance(
        new InvoiceAdvanceLegacy(false, static_cast<ADocumentItems *>(nullptr)));
    ASSERT_TRUE(advance->load(QStringLiteral("ZAL/3/2012"), true))
        << messages.texts().join(u'|').toStdString();
    const QString file = print(*advance, rtFakturaZ, QStringLiteral("Legacy_ZAL_3_2012"));
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    QStringList history;
    for (const PlacedItem *item : pages().itemsNamed(QStringLiteral("MemoHistoryLegacyNumber")))
        history << item->plainText;
    // The comparison is exact: the two earlier advances, oldest first, and not the printed invoice
    // itself. It must come before the RR invoices are printed, since pages then turns to their
    // template.
    EXPECT_EQ(history,
              (QStringList{"ZAL/1/2012 z dnia 01.03.2012", "ZAL/2/2012 z dnia 01.04.2012"}));
    const QString text = pdfText(file);
    for (const char *expected :
         {"ZAL/3/2012", "ZAL/1/2012 z dnia 01.03.2012", "ZAL/2/2012 z dnia 01.04.2012",
          "Naprawa silnika", "1 230,00", "300,00", "Jan Rolnik", "Warsztat Zażółć"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();

    // The RR invoices of the same file, each by its own fund rule.
    const struct
    {
        const char *number;
        const char *net;
        // Tells whether the MemoFundNet item must be on the printout or must be absent.
        bool fund;
        const char *item;
    } cases[] = {{"1/03/2012/RR", "1 498,00", true, "Pszenica"},
                 {"2/03/2012/RR", "700,00", false, "Jabłka"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        std::unique_ptr<InvoiceRRLegacy, Releaser> rr(
            new InvoiceRRLegacy(false, static_cast<ADocumentItems *>(nullptr)));
        ASSERT_TRUE(rr->load(QString::fromUtf8(c.number), true));
        // Slashes in the number would be read as folders in the name of the kept copy, so
        // 1/03/2012/RR becomes 1_03_2012_RR.
        const QString rrFile
            = print(*rr, rtFrxInvoiceRR, QString::fromUtf8(c.number).replace(u'/', u'_'));
        ASSERT_TRUE(QFile::exists(rrFile)) << rrFile.toStdString();
        EXPECT_EQ(printed("MemoSummaryNetto"), QString::fromUtf8(c.net));
        EXPECT_EQ(pages().firstNamed(QStringLiteral("MemoFundNet")) != nullptr, c.fund);
        const QString rrText = pdfText(rrFile);
        for (const QString &expected : {QString::fromUtf8(c.number), QString::fromUtf8(c.item),
                                        QString::fromUtf8(c.net), QStringLiteral("Jan Rolnik")})
            EXPECT_TRUE(rrText.contains(expected)) << expected.toStdString() << "\n"
                                                   << rrText.toStdString();
        EXPECT_FALSE(rrText.contains(QStringLiteral("00.00.0000"))) << rrText.toStdString();
    }
    // These rows hold no sale date: none is printed, not a date of zeros.
    EXPECT_FALSE(text.contains(QStringLiteral("00.00.0000"))) << text.toStdString();
    // Checked last, so it covers the loading and printing of all three documents.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

} // namespace

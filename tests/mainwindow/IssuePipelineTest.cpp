/*
 * Runs IssuePipeline and DocumentFactoryByType against a real temporary database, with FakeTab in
 * place of the window and recorders for messages and log entries. SetUp installs the databases,
 * seeds them, fills the item list and builds the pipeline on top; TearDown takes this apart from
 * the pipeline downwards. A test changes the tab or the items, calls the pipeline, then compares
 * the tab's fields, the recorded messages and what SQL reads back. Tests that expect a stored
 * document first load the scheme "standard" into the tab's Numeration, and answers to questions
 * are queued before the call that asks them.
 */
#include "FakeClock.h"
#include "MessageRecorder.h"
#include "TempDataFolder.h"
#include "TestPaths.h"
#include <RecordingLog.h>
#include <PdfText.h>

#include "IssuePipelineFakeTab.h"

#include <DocumentFactoryByType.h>
#include <IssuePipeline.h>

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <DocumentItems.h>
#include <FakturyPrintSettings.h>
#include <IniFile.h>
#include <Invoice.h>
#include <BillCorrection.h>
#include <InvoiceAdvance.h>
#include <InvoiceCorrection.h>
#include <InvoiceEUCorrection.h>
#include <InvoiceRR.h>
#include <InvoiceRRCorrection.h>
#include <ItemsTableModel.h>
#include <LegacyAdvanceInvoice.h>
#include <LegacyRrInvoice.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <PurchaseInvoice.h>
#include <Bill.h>
#include <GoodsDelivery.h>
#include <InvoiceEU.h>
#include <InvoiceExport.h>
#include <InvoiceGB.h>
#include <InvoiceIE.h>
#include <Order.h>
#include <Receipt.h>
#include <Rechnung.h>
#include <ShippedDatabases.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TFormReports.h>
#include <Transaction.h>
#include <Ware.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One item row for addLines. The texts are UTF-8, and rate is the label of the VAT rate, such as
// "23", not a number. The unit is not part of it, since addLines gives each row the same one.
struct Line
{
    const char *ident;
    const char *name;
    double quantity;
    double netUnit;
    const char *rate;
};

// A data module over a throwaway copy of the built databases with issuer V1 (scheme
// "standard" "#N/#MM/#YYYY"), customers K1 and K2 and two wares in stock; the tab holds a
// new VAT invoice of V1 for K1 dated 2026-03-15 with two items at 23 % and 8 %.
class IssuePipelineTest : public ::testing::Test
{
protected:
    // Each step builds on the one before: the ini file's path comes from the configuration, the
    // module takes both as services, the connection needs the installed databases, and the model
    // and items need the open tables. A failed ASSERT or the skip leaves this method early with
    // the later members still unset, and TearDown runs even then.
    void SetUp() override
    {
        resetStartupError();
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
        ASSERT_TRUE(configuration);
        ini = createIniFile(configuration->getIniPath(), &logger);
        bool templatesMissing = false;
        const QString copyFailure = installShippedDatabases(configuration.get(), &templatesMissing);
        // A build without the database templates skips the test; a failure of another kind comes
        // back as a text and fails it. An empty text means the copy worked.
        if (templatesMissing)
            GTEST_SKIP() << copyFailure.toStdString();
        ASSERT_TRUE(copyFailure.isEmpty()) << copyFailure.toStdString();
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        ASSERT_TRUE(connectDatabaseFromIni())
            << logger.errors.join(QLatin1Char('\n')).toStdString();
        // The tests lean on details of these rows. The counter AKTUALNY_NUMER starts at 1, V1 has
        // the bank account B1 while V2 has none, K2 has nothing but a name, and both wares start
        // with 100 in stock. The scheme and the bank come before the issuers that refer to them.
        for (const char *sql : {
                 "INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, AKTUALNY_NUMER, NRFAKTURYPR, "
                 "NRFAKTURYKOR, NRFAKTURYEXPO, NRFAKTURYWEW, NRFAKTURYZAL, NRNOTYKOR, NR_NK, "
                 "NR_RRFUN, NR_KP, NR_ZAK, NR_PKPIR, NRZLECENIA, NR_ZBIORCZEJ, NRPARAGONU, "
                 "NOWY_MIESIAC, NR_ZAGRANICZNA, NR_UNIJNA, WSP_UNIJNE_PODST, NR_KORYGUJACE_RR) "
                 "VALUES ('standard', '#N/#MM/#YYYY', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
                 "1, 1, 1, 1, 0, 1)",
                 "INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('B1', 'PKO BP', "
                 "'61 1090 1014 0000 0712 1981 2874')",
                 "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, WIDOCZNY, ID_BANK_POD, "
                 "ULICA, KOD, MIEJSCOWOSC) VALUES ('V1', 'standard', 'Auto-Serwis Zażółć', "
                 "'1234563218', 1, 'B1', 'Piotrkowska 100', '90-001', 'Łódź')",
                 "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, WIDOCZNY) VALUES "
                 "('V2', 'standard', 'Bez konta', '5260250274', 1)",
                 "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, KOD, MIEJSCOWOSC) VALUES "
                 "('K1', '5260250274', 'Nowak S.A.', 'Długa 5', '00-950', 'Warszawa')",
                 "INSERT INTO KONTRAHENCI (IDENT, FIRMA) VALUES ('K2', 'Kowalski')",
                 "INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, MAGAZYN, MINIMUM) "
                 "VALUES ('T1', 'Olej', 'l', '23', 10, 12.3, 100, 0)",
                 "INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, MAGAZYN, MINIMUM) "
                 "VALUES ('T2', 'Filtr', 'szt.', '8', 20, 21.6, 100, 0)",
             }) {
            const QString error = exec(QString::fromUtf8(sql));
            ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
        }
        // A static switch that outlives the fixture, so TearDown sets it back. With it on, saving
        // the two standard rows takes T1 from 100 to 97 and T2 from 100 to 98.
        Ware::setStockEnabled(true);

        // Model and items refer to each other, so they are joined in two steps: the items are
        // created with the model's edit switch and the model itself, and then the model is told
        // about the items.
        model = std::make_unique<ItemsTableModel>(getDatabaseTable(TableIndexes::Pozycje));
        items = newDocumentItemsDB(TableIndexes::Pozycje, model->editSwitch(), model.get());
        model->setItems(items);
        items->clear();
        items->setDefaultVatRate(QStringLiteral("23"));
        tab.items = items;
        tab.header.placeOfIssue = QStringLiteral("Łódź");
        tab.header.paymentForm = QStringLiteral("przelew");
        tab.header.paymentTerm = QStringLiteral("14 dni");
        tab.header.issueDate = QDate(2026, 3, 15);
        tab.header.paymentDate = QDate(2026, 3, 29);
        tab.header.deliveryDate = QDate(2026, 3, 15);
        // Gives 3 x 10 = 30 net with 6.90 VAT and 2 x 20 = 40 net with 3.20 VAT. The totals the
        // tests expect are therefore 70.00 net, 10.10 VAT and 80.10 gross.
        addLines({{"T1", "Olej", 3, 10, "23"}, {"T2", "Filtr", 2, 20, "8"}});

        settings.setAutoSavePdf(true);
        // Printouts go below the temporary folder, where the PDF tests list them by name. The
        // folder is created before its path is handed to the settings.
        pdfFolder = folder.path() + QStringLiteral("/pdf");
        QDir().mkpath(pdfFolder);
        settings.setPdfFolder(pdfFolder);
        reports.init(&settings, configuration.get(), nullptr);
        pipeline = std::make_unique<IssuePipeline>(&tab, &settings, configuration.get(), nullptr,
                                                   &logger);
        // Drops what the preparation logged, so the errors a failing test prints come from its own
        // run.
        logger.errors.clear();
    }

    // Undoes SetUp from the top. The pipeline goes first because it works on the tab and its
    // items, then the items, which were created with the model's switch, then the model, and last
    // the module with the database connection. The items are null when SetUp stopped early, hence
    // the check.
    void TearDown() override
    {
        pipeline.reset();
        if (items)
            items->release();
        model.reset();
        Ware::setStockEnabled(false);
        module.reset();
        resetStartupError();
    }

    // Appends to the rows already there, so a caller that wants just these rows clears the list
    // first. Each row is added, opened with edit(), filled and closed with post(). Numbering and
    // VAT sums are worked out once at the end, when the rows are complete.
    void addLines(std::initializer_list<Line> lines)
    {
        for (const Line &line : lines) {
            items->addNewItem();
            IItem *item = items->current();
            item->edit();
            item->setIdent(QString::fromUtf8(line.ident));
            item->setName(QString::fromUtf8(line.name));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(line.quantity);
            item->setNetUnitPrice(line.netUnit);
            item->setVatRate(QString::fromUtf8(line.rate));
            item->post();
        }
        items->renumber(true);
        items->computeVatRates();
    }

    // Returns an empty text on success and the exception's text on failure, so a caller can assert
    // on it and show the reason. The commit makes the change visible to other transactions, such
    // as those of scalar(), and commitRetaining keeps this transaction usable for the next
    // statement.
    QString exec(const QString &sql)
    {
        try {
            fb::Statement statement(module->connection(0), module->transaction(0), sql);
            statement.execute();
            module->transaction(0).commitRetaining();
            return QString();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    }

    QString scalar(const QString &sql)
    {
        try {
            fb::Transaction tx(module->connection(0));
            tx.start();
            fb::Statement statement(module->connection(0), tx, sql);
            auto cursor = statement.openCursor();
            const QString value
                = cursor->fetch() ? cursor->value(0).toString() : QStringLiteral("<none>");
            cursor->close();
            tx.commit();
            return value;
        } catch (const std::exception &e) {
            return QStringLiteral("<error> ") + QString::fromUtf8(e.what());
        }
    }

    // Documents, their item rows, the counter and the stock, as one text.
    QString stored()
    {
        // After one save of the standard invoice this reads "1|2|2|T1=97,T2=98": one document, two
        // item rows, the counter at 2 and the remaining stock. RDB$DATABASE has exactly one row,
        // which makes the whole query return one. The counter is read as a single value, so
        // NUMERACJE must not hold a second scheme.
        return scalar(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM FAKTURY) || '|' || (SELECT COUNT(*) FROM WYST_POZYCJE) "
            "|| '|' || (SELECT AKTUALNY_NUMER FROM NUMERACJE) || '|' || (SELECT LIST(IDENT || "
            "'=' || CAST(MAGAZYN AS INTEGER), ',') FROM TOWARY) FROM RDB$DATABASE"));
    }

    // Takes the text from the message catalogue by number, so the tests need not repeat its
    // wording. The second argument is the inserted text, empty here.
    static QString message(int number) { return getMessageInformation(number, QString()).second; }

    // Set to the day the invoice is issued. As the first member it is built before the others and
    // destroyed after them.
    FakeClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    TempDataFolder folder;
    MessageRecorder messages;
    RecordingLog logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    std::unique_ptr<ItemsTableModel> model;
    // Reference counted and freed with release(), not delete. The tab holds the same pointer, and
    // documents built from the tab share the list too.
    DocumentItemsDB *items = nullptr;
    FakturyPrintSettings settings{nullptr};
    TFormReports reports;
    QString pdfFolder;
    FakeTab tab;
    // Declared after the tab, settings and configuration it gets pointers to, so they outlive it
    // even without the reset in TearDown.
    std::unique_ptr<IssuePipeline> pipeline;
};

TEST_F(IssuePipelineTest, SaveStoresTheInvoiceCountsItAndProposesTheNextNumber)
{
    // SetUp stores the scheme in the database but does not load it into the tab. The next number
    // is worked out by this object, so it is loaded before the save.
    ASSERT_TRUE(tab.currentNumeration().load(QStringLiteral("standard")));
    EXPECT_TRUE(pipeline->issueDocument(IssuePipeline::SaveOnly));

    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(stored(), QStringLiteral("1|2|2|T1=97,T2=98"));
    // The amounts follow from the rows: 30 + 40 = 70.00 net and 6.90 + 3.20 = 10.10 VAT. The 0
    // between them and the customer is the document kind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_SPRZEDAWCY || '|' || ID_KONTRAHENTA || '|' || "
                                    "RODZAJ || '|' || CAST(NETTO AS NUMERIC(18,2)) || '|' || "
                                    "CAST(WARTOSCVAT AS NUMERIC(18,2)) FROM FAKTURY WHERE "
                                    "NR_FAKTURY = '1/03/2026'")),
              QStringLiteral("V1|K1|0|70.00|10.10"));
    // The save moved the counter from 1 to 2, and "#N/#MM/#YYYY" with the issue date in March 2026
    // turns that into 2/03/2026.
    EXPECT_EQ(tab.number, QStringLiteral("2/03/2026"));
    EXPECT_TRUE(tab.autoNumber);
    EXPECT_EQ(tab.clears, 1);
    // The commands are off while a save runs, as the test of the second save checks, and have to
    // be on again once it ends.
    EXPECT_TRUE(tab.commandsEnabled);
    EXPECT_FALSE(pipeline->isRunning());
}

// Each failed check shows its message, stores nothing, keeps the tab as typed and proposes
// no number.
TEST_F(IssuePipelineTest, AFailedCheckStoresNothingAndKeepsTheTab)
{
    struct Case
    {
        // The name labels a failure, change spoils one thing on an otherwise valid tab, and
        // expected is the first message that must appear. Later messages are not compared.
        const char *name;
        std::function<void(FakeTab &, ADocumentItems &)> change;
        QString expected;
    };
    const QString rateMessage = QStringLiteral(
        "Kurs waluty \"abc\" nie jest liczbą większą od zera. Popraw kurs i spróbuj ponownie.");
    // Each case leaves the rest of the tab valid, so the check it aims at is the first to fail.
    // Some messages serve two cases: 111 appears for an empty issuer and an empty customer, 112
    // for an issuer and a customer that are not in the database.
    const std::vector<Case> cases = {
        {"no number", [](FakeTab &t, ADocumentItems &) { t.number = QStringLiteral("  "); },
         message(89)},
        {"no kind", [](FakeTab &t, ADocumentItems &) { t.typeName.clear(); }, message(48)},
        {"no issuer", [](FakeTab &t, ADocumentItems &) { t.vendor.clear(); }, message(111)},
        {"correction without reason",
         [](FakeTab &t, ADocumentItems &) { t.correctionPageVisible = true; }, message(49)},
        {"no customer", [](FakeTab &t, ADocumentItems &) { t.purchaser.clear(); }, message(111)},
        {"unknown rate",
         [](FakeTab &, ADocumentItems &i) {
             // The row is changed through the same edit and post steps as in addLines, after
             // first() has made it the current one.
             i.first();
             i.current()->edit();
             i.current()->setVatRate(QStringLiteral("oo"));
             i.current()->post();
         },
         message(168)},
        {"zero quantity",
         [](FakeTab &, ADocumentItems &i) {
             i.first();
             i.current()->edit();
             i.current()->setQuantity(0);
             i.current()->post();
         },
         message(213)},
        {"issuer not stored", [](FakeTab &t, ADocumentItems &) { t.vendor = QStringLiteral("XX"); },
         message(112)},
        {"customer not stored",
         [](FakeTab &t, ADocumentItems &) { t.purchaser = QStringLiteral("XX"); }, message(112)},
        {"no items", [](FakeTab &, ADocumentItems &i) { i.clear(); }, message(37)},
        {"exemption basis missing",
         [](FakeTab &t, ADocumentItems &i) {
             i.first();
             i.current()->edit();
             i.current()->setVatRate(QStringLiteral("zw."));
             i.current()->post();
             // The exemption text stays empty as in a new FakeTab, so the exempt row has no basis
             // to print.
             t.exemptionOn = true;
         },
         message(75)},
        {"payment QR without an account",
         [](FakeTab &t, ADocumentItems &) {
             // V2 is stored without a bank account, so the payment code has nothing to point to.
             // V1 would pass, as it has B1.
             t.vendor = QStringLiteral("V2");
             t.kind.qrCodePayment = true;
         },
         message(193)},
        {"foreign currency with a rate that is no number",
         [](FakeTab &t, ADocumentItems &) {
             t.currency = QStringLiteral("EUR");
             // The message quotes the typed text, which is why rateMessage is spelled out in the
             // test with "abc" in it.
             t.exchangeRate = QStringLiteral("abc");
         },
         rateMessage},
        {"receipt printing the customer's NIP without a customer",
         [](FakeTab &t, ADocumentItems &i) {
             // The kind belongs to the item list, not to the tab, so restoring the tab alone would
             // not undo it.
             i.getDocumentTypes().type = 7;
             t.purchaser.clear();
             t.purchaserNip = true;
         },
         QStringLiteral("Zaznaczono \"drukuj NIP nabywcy\", a nie wybrano nabywcy. Wybierz "
                        "nabywcę albo odznacz \"drukuj NIP nabywcy\".")},
        {"new advance invoice without its amount",
         [](FakeTab &, ADocumentItems &i) { i.getDocumentTypes().type = 6; }, message(54)},
    };
    ASSERT_TRUE(tab.currentNumeration().load(QStringLiteral("standard")));
    const QString before = stored();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the plain values of the valid tab. The copy shares the item list, so a change to
        // the rows or the kind reaches both and is put right separately below.
        FakeTab saved = tab;
        c.change(tab, *items);
        // Taken after the change, because the first case types a number of two blanks and that
        // text must stay as well.
        const QString number = tab.number;
        messages.clear();
        EXPECT_FALSE(pipeline->issueDocument(IssuePipeline::SaveOnly));
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_EQ(messages.texts().first(), c.expected);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(tab.number, number);
        EXPECT_EQ(tab.clears, 0);
        EXPECT_FALSE(tab.autoNumber);
        // Back to the valid tab for the next case.
        items->clear();
        // Brings back the fields, including the counters and flags, so clears and autoNumber start
        // from 0 and false in the next case.
        tab = saved;
        tab.items = items;
        // Writes through the returned reference into the list's own kind record and so undoes the
        // 7 and 6 set by the receipt and advance cases.
        items->getDocumentTypes() = DocumentTypes(0);
        // Rows are built again for each case, since some cases change the first row and one
        // removes them.
        addLines({{"T1", "Olej", 3, 10, "23"}, {"T2", "Filtr", 2, 20, "8"}});
    }
}

// Another window stored the number this tab proposed: the save notices and asks before it
// replaces anything; answered no, everything typed stays on the tab.
TEST_F(IssuePipelineTest, ANumberStoredMeanwhileIsNoticedAndARefusedSaveKeepsTheTab)
{
    ASSERT_TRUE(tab.currentNumeration().load(QStringLiteral("standard")));
    {
        // Plays the second window: its own number and its own loaded Numeration, but the same item
        // list as the tab. The block ends its pipeline before the first window saves.
        FakeTab other = tab;
        IssuePipeline otherWindow(&other, &settings, configuration.get(), nullptr, &logger);
        // Without this the other save would clear the tab for its next document, and with it the
        // rows both tabs share.
        other.refreshAfter = false;
        ASSERT_TRUE(otherWindow.issueDocument(IssuePipeline::SaveOnly));
    }
    // The other window's save left the tab's rows alone but proposed its own next number.
    ASSERT_EQ(items->count(), 2);
    // The field proposed stays false here, so the number counts as one the user typed. That is
    // what leads to the question; the next test sets it to true and gets a new number instead.
    tab.number = QStringLiteral("1/03/2026");
    const QString before = stored();
    messages.clear();
    // The question is asked inside issueDocument, so its answer has to wait in the queue before
    // the call.
    messages.queueAnswer(mrNo);
    EXPECT_FALSE(pipeline->issueDocument(IssuePipeline::SaveOnly));
    ASSERT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(messages.questions().first().text,
              QStringLiteral("Dokument o podanym numerze już istnieje, czy chcesz go zastąpić?"));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(tab.number, QStringLiteral("1/03/2026"));
    EXPECT_EQ(items->count(), 2);
    EXPECT_EQ(tab.clears, 0);
    EXPECT_FALSE(tab.autoNumber);

    // Asking for the next number again gives the one after the stored invoice.
    tab.refreshDocumentNumber(true);
    // This tab loaded the scheme while the counter stood at 1. The expected 2/03/2026 therefore
    // depends on the other window's save being taken into account, not just on the value first
    // loaded.
    EXPECT_EQ(tab.number, QStringLiteral("2/03/2026"));
    EXPECT_TRUE(pipeline->issueDocument(IssuePipeline::SaveOnly));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("2"));
}

// The number this tab proposed was stored meanwhile by another window or workstation: the
// save takes the scheme's next free number without asking, says which, and the printout and
// the next proposal follow it.
TEST_F(IssuePipelineTest, AProposalStoredMeanwhileTakesTheNextFreeNumberAndTellsIt)
{
    ASSERT_TRUE(tab.currentNumeration().load(QStringLiteral("standard")));
    {
        FakeTab other = tab;
        IssuePipeline otherWindow(&other, &settings, configuration.get(), nullptr, &logger);
        other.refreshAfter = false;
        ASSERT_TRUE(otherWindow.issueDocument(IssuePipeline::SaveOnly));
    }
    // Read before this tab saves, to prove later that the rows under 1/03/2026 are still those of
    // the other document.
    const QString othersRows
        = scalar(QStringLiteral("SELECT LIST(NR_FAKTURY || ':' || NAZWA) FROM WYST_POZYCJE"));
    tab.number = QStringLiteral("1/03/2026");
    tab.proposed = true;
    messages.clear();
    // The Pdf target is used because the file name carries the number, which shows whether the
    // printout was made under the new one.
    EXPECT_TRUE(pipeline->issueDocument(IssuePipeline::Pdf));
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Numer \"1/03/2026\" został w tym czasie nadany innemu "
                                         "dokumentowi. Dokument zapisano pod numerem "
                                         "\"2/03/2026\".")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(NR_FAKTURY || ':' || NAZWA) FROM WYST_POZYCJE "
                                    "WHERE NR_FAKTURY = '1/03/2026'")),
              othersRows);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE WHERE NR_FAKTURY = "
                                    "'2/03/2026'")),
              QStringLiteral("2"));
    // One file is expected, as the other window saved without printing. Its name is the number and
    // the customer's name with slashes, blanks and dots turned into underscores, and nothing is
    // left of the final dot of "S.A.".
    EXPECT_EQ(QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}),
              QStringList{QStringLiteral("Faktura_2_03_2026_Nowak_S_A.pdf")});
    // The next proposal counts on from the number actually taken, 2, and not from the 1 that was
    // proposed.
    EXPECT_EQ(tab.number, QStringLiteral("3/03/2026"));
}

// A second Save that arrives while the first still runs is ignored: one document is stored.
TEST_F(IssuePipelineTest, ASecondSaveWhileTheFirstRunsStoresNothingMore)
{
    ASSERT_TRUE(tab.currentNumeration().load(QStringLiteral("standard")));
    // Starts as true so that the test fails if the hook never runs, and not just if the inner save
    // is accepted.
    bool inner = true;
    tab.onConfirm = [&] {
        tab.onConfirm = nullptr;
        // The hook runs from confirmItemRow in the middle of the first save, which is the moment
        // when the commands have to be off.
        EXPECT_FALSE(tab.commandsEnabled);
        inner = pipeline->issueDocument(IssuePipeline::SaveOnly);
    };
    EXPECT_TRUE(pipeline->issueDocument(IssuePipeline::SaveOnly));
    EXPECT_FALSE(inner);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"));
    // The count goes up before the hook is called, so 1 means the inner call was turned away
    // before it came to confirm the row.
    EXPECT_EQ(tab.confirms, 1);
}

TEST_F(IssuePipelineTest, EveryCustomerOfTheGroupGetsADocumentWithTheNextNumber)
{
    ASSERT_TRUE(tab.currentNumeration().load(QStringLiteral("standard")));
    // This text in the customer field stands for the whole group. It is also entry 0 of the list,
    // so the members start at index 1 and the marker must not get a document of its own.
    tab.purchaser = QStringLiteral("-- wszyscy --");
    tab.purchaserEntries
        = {QStringLiteral("-- wszyscy --"), QStringLiteral("K1"), QStringLiteral("K2")};
    EXPECT_TRUE(pipeline->issueDocument(IssuePipeline::SaveOnly));
    // The inner query sorts by number first, so the list shows which customer got which number:
    // the first member 1 and the second 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(NR_FAKTURY || '=' || ID_KONTRAHENTA, ',') FROM "
                                    "(SELECT NR_FAKTURY, ID_KONTRAHENTA FROM FAKTURY ORDER BY "
                                    "NR_FAKTURY)")),
              QStringLiteral("1/03/2026=K1,2/03/2026=K2"));
    // The tab is cleared once after the whole group. Clearing it after K1 would take away the rows
    // that K2's document still needs.
    EXPECT_EQ(tab.clears, 1);

    // A group without members issues nothing.
    tab.purchaser = QStringLiteral("-- wszyscy --");
    tab.purchaserEntries = {QStringLiteral("-- wszyscy --")};
    EXPECT_FALSE(pipeline->issueDocument(IssuePipeline::SaveOnly));
}

// In "Tryb łączony" every document of a customer group goes to KSeF, each once, in the
// order it was stored.
TEST_F(IssuePipelineTest, CombinedModeHandsEveryStoredDocumentOfTheGroupToKsef)
{
    // Notes each number in the order it arrives, marked " new" when the document was not stored
    // before. A list is taken apart into single calls, so the expected result is the same whether
    // the pipeline hands over the numbers one by one or together.
    struct Recorder : IEInvoiceGenerator
    {
        bool generateEInvoice(const QString &number, bool wasNew) override
        {
            calls << (number + (wasNew ? QStringLiteral(" new") : QString()));
            return false;
        }
        void generateEInvoices(const QStringList &numbers, bool wasNew) override
        {
            for (const QString &number : numbers)
                generateEInvoice(number, wasNew);
        }
        QStringList calls;
    } recorder;
    // The pipeline keeps a plain pointer to a local object of this test.
    pipeline->setEInvoiceGenerator(&recorder);
    tab.ksefCombined = true;
    tab.ksefKind = true;
    ASSERT_TRUE(tab.currentNumeration().load(QStringLiteral("standard")));
    tab.purchaser = QStringLiteral("-- wszyscy --");
    tab.purchaserEntries
        = {QStringLiteral("-- wszyscy --"), QStringLiteral("K1"), QStringLiteral("K2")};
    EXPECT_TRUE(pipeline->issueDocument(IssuePipeline::SaveOnly));
    EXPECT_EQ(recorder.calls,
              (QStringList{QStringLiteral("1/03/2026 new"), QStringLiteral("2/03/2026 new")}));
    // Taken back here, because the pipeline lives on until TearDown while the recorder ends with
    // the test.
    pipeline->setEInvoiceGenerator(nullptr);
}

TEST_F(IssuePipelineTest, PdfSavesTheInvoiceAndWritesItsPrintout)
{
    ASSERT_TRUE(tab.currentNumeration().load(QStringLiteral("standard")));
    EXPECT_TRUE(pipeline->issueDocument(IssuePipeline::Pdf))
        << messages.texts().join(u'|').toStdString() << logger.errors.join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"));
    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdfs.first(), QStringLiteral("Faktura_1_03_2026_Nowak_S_A.pdf"));
    // Without the pdftotext tool the test ends here, having checked the stored invoice and the
    // file name but not the printed text.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return;
    const QString printed = pdfText(pdfFolder + u'/' + pdfs.first());
    // "80,10" is the gross total, 70.00 + 10.10, printed with a decimal comma.
    for (const char *expected : {"1/03/2026", "Olej", "Filtr", "Nowak S.A.", "80,10"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << printed.toStdString();
}

// Editing a stored document under its own number overwrites it without the question; under
// the number of another stored document the question comes first.
TEST_F(IssuePipelineTest, AStoredDocumentIsOverwrittenWithoutAskingUnlessItsNumberChanged)
{
    ASSERT_TRUE(tab.currentNumeration().load(QStringLiteral("standard")));
    // Keeps the rows on the tab, so the same items can be saved twice, first as 1/03/2026 and then
    // under the next proposal, 2/03/2026.
    tab.refreshAfter = false;
    ASSERT_TRUE(pipeline->issueDocument(IssuePipeline::SaveOnly));
    ASSERT_TRUE(pipeline->issueDocument(IssuePipeline::SaveOnly));
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("2"));

    // Together with loadedNumber equal to number, this makes the tab look as if 1/03/2026 had been
    // opened for editing.
    items->setStored(true);
    tab.loadedNumber = QStringLiteral("1/03/2026");
    tab.number = QStringLiteral("1/03/2026");
    messages.clear();
    EXPECT_TRUE(pipeline->issueDocument(IssuePipeline::SaveOnly));
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(tab.number, QStringLiteral("1/03/2026")) << "no new number for a stored document";

    // The loaded number is still 1/03/2026, so saving now would replace a different stored
    // document, and the question has to come.
    tab.number = QStringLiteral("2/03/2026");
    messages.queueAnswer(mrNo);
    EXPECT_FALSE(pipeline->issueDocument(IssuePipeline::SaveOnly));
    EXPECT_EQ(messages.questions().size(), 1);
    // Two new documents took the counter from 1 to 3. Neither overwriting 1/03/2026 nor the
    // refused save may move it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("3"));
}

// Invoices made from goods-issue notes ask whether to delete the notes; whatever the
// answer, the list of notes is emptied.
TEST_F(IssuePipelineTest, TheGoodsIssueNotesGoOnlyWhenTheUserSaysSo)
{
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        // Each pass needs both notes with one item row each, so the counts below can tell whether
        // headers and rows went together.
        for (const char *wz : {"WZ1/2026", "WZ2/2026"}) {
            const QString number = QString::fromUtf8(wz);
            ASSERT_EQ(exec(QStringLiteral("INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, "
                                          "ID_KONTRAHENTA, DATA_WYST) VALUES ('%1', 'V1', 'K1', "
                                          "'2026-03-10')")
                               .arg(number)),
                      QString());
            const QString error = exec(QStringLiteral("INSERT INTO POZYCJE_ZBIORCZE (NR_FAKTURY, "
                                                      "LP, NAZWA, ILOSC) VALUES ('%1', 1, 'Olej', "
                                                      "1)")
                                           .arg(number));
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        }
        ASSERT_TRUE(tab.currentNumeration().load(QStringLiteral("standard")));
        tab.refreshAfter = false;
        items->setStockTaken(true);
        tab.wzNumbers = {QStringLiteral("WZ1/2026"), QStringLiteral("WZ2/2026")};
        messages.clear();
        // Queued after clear() and before the save, as the question about the notes is asked
        // during it.
        messages.queueAnswer(answer);
        EXPECT_TRUE(pipeline->issueDocument(IssuePipeline::SaveOnly));
        ASSERT_EQ(messages.questions().size(), 1);
        EXPECT_EQ(messages.questions().first().caption, QStringLiteral("Pytanie"));
        EXPECT_EQ(messages.questions().first().text,
                  QStringLiteral("Wczytano dokumenty WZ o numerach:\n-  WZ1/2026\n-  "
                                 "WZ2/2026\nCzy usunąć dokumenty WZ?"));
        EXPECT_TRUE(tab.wzNumbers.isEmpty());
        // Both counts matter: yes must remove the item rows along with their notes, giving "0|0",
        // and no must leave two of each.
        const QString left = answer == mrYes ? QStringLiteral("0|0") : QStringLiteral("2|2");
        EXPECT_EQ(scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZBIORCZE) || '|' || "
                                        "(SELECT COUNT(*) FROM POZYCJE_ZBIORCZE) FROM "
                                        "RDB$DATABASE")),
                  left);
        // The second pass inserts the same two note numbers again, so what a "no" left behind is
        // removed, item rows before the notes they belong to.
        exec(QStringLiteral("DELETE FROM POZYCJE_ZBIORCZE"));
        exec(QStringLiteral("DELETE FROM ZBIORCZE"));
    }
}

TEST_F(IssuePipelineTest, LegacyRrKindsMoveToTheNewOnesAfter2017OrWhenNoneIsStored)
{
    struct Case
    {
        // The kind and issue date go in together with whether an old RR invoice, kind 5, is
        // stored. The result tells whether the new kinds apply, not whether the type changed: kind
        // 33 in 2020 gives true and stays 33.
        int type;
        QDate date;
        bool legacyStored;
        bool result;
        int typeAfter;
        // A correction of an invoice of the sales (1) keeps its family; one of an RR purchase
        // (3) is of the purchase kinds as its invoice.
        int correctionKind = 0;
    };
    // The first rows pin the date limit: with an old RR invoice stored, kind 5 becomes 32 on 2
    // January 2017 but stays 5 on 1 January. With none stored it moves on the earlier date as
    // well. Kind 9 moves to 33 in the same way. Correction kind 1 keeps 5 and 9 even in 2027,
    // whereas correction kind 3 lets 5 become 32.
    const std::vector<Case> cases = {
        {5, QDate(2017, 1, 2), true, true, 32},    {5, QDate(2017, 1, 1), true, false, 5},
        {5, QDate(2017, 1, 1), false, true, 32},   {9, QDate(2016, 5, 1), false, true, 33},
        {9, QDate(2016, 5, 1), true, false, 9},    {32, QDate(2016, 5, 1), true, false, 32},
        {33, QDate(2020, 5, 1), true, true, 33},   {0, QDate(2020, 5, 1), false, false, 0},
        {5, QDate(2027, 3, 9), true, false, 5, 1}, {9, QDate(2027, 3, 9), false, false, 9, 1},
        {5, QDate(2027, 3, 9), true, true, 32, 3}, {33, QDate(2027, 3, 9), true, true, 33, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.type << " " << c.date.toString(Qt::ISODate).toStdString() << " "
                     << c.legacyStored << " " << c.correctionKind);
        items->getDocumentTypes().correctionKind = c.correctionKind;
        // Starts each case with no documents, so the insert below alone decides whether an old one
        // is stored.
        exec(QStringLiteral("DELETE FROM FAKTURY"));
        if (c.legacyStored) {
            ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, "
                                          "ID_KONTRAHENTA, RODZAJ, DATA_WYST) VALUES ('RR/1', "
                                          "'V1', 'K1', 5, '2016-01-01')")),
                      QString());
        }
        items->getDocumentTypes().type = c.type;
        tab.header.issueDate = c.date;
        // The rule works directly on the tab's date and the kind record in the items, and nothing
        // is saved, so no scheme has to be loaded.
        EXPECT_EQ(pipeline->applyRrKindRule(), c.result);
        EXPECT_EQ(items->getDocumentTypes().type, c.typeAfter);
    }
}

// Which class each kind builds, and what the factory rewrites in the kind record.
TEST_F(IssuePipelineTest, TheFactoryBuildsTheClassOfEachKind)
{
    using Check = std::function<bool(IMainDocument *)>;
    // Makes a check from a null pointer of the wanted type; the pointer's type is used and its
    // value ignored. The cast also accepts classes derived from that type, and it fails for a null
    // document, so a kind that builds nothing cannot pass such a check.
    auto is = [](auto probe) -> Check {
        return [](IMainDocument *d) {
            return dynamic_cast<decltype(probe)>(d) != nullptr;
        };
    };
    const Check none = [](IMainDocument *d) {
        return d == nullptr;
    };
    struct Case
    {
        int type;
        int correctionKind;
        bool ksefPattern;
        Check check;
        // A value of -1 means the language named in the tab's kind values, here "angielski". Other
        // values are compared as they stand.
        int languageAfter;
        // Compared for kind 8 alone.
        int subtypeAfter;
    };
    tab.kind.languageText = QStringLiteral("angielski");
    tab.kind.reverseCharge = true;
    tab.kind.invoiceAdvanceTypeText = QString();
    // The correction kind picks a correction class for kinds such as 3, 4 and 7, but makes no
    // difference for 11, 12, 13 and 16. Kind 34 depends on two values: the KSeF pattern gives the
    // legacy advance class, no pattern gives InvoiceAdvance, and correction kind 2 gives
    // InvoiceCorrection. Kind 31 has a class as an invoice but none as a correction.
    const std::vector<Case> cases = {
        {0, 0, false, is((Invoice *)nullptr), 0, 0},
        {10, 0, false, is((Invoice *)nullptr), 0, 0},
        {3, 1, false, is((InvoiceCorrection *)nullptr), 0, 0},
        {4, 0, false, is((Bill *)nullptr), 0, 0},
        {4, 1, false, is((BillCorrection *)nullptr), 0, 0},
        {5, 0, false, is((InvoiceRRLegacy *)nullptr), 0, 0},
        {9, 1, false, is((InvoiceRRCorrectionLegacy *)nullptr), 0, 0},
        {6, 0, false, is((InvoiceAdvanceLegacy *)nullptr), 0, 0},
        {34, 0, true, is((InvoiceAdvanceLegacy *)nullptr), 0, 0},
        {34, 0, false, is((InvoiceAdvance *)nullptr), 0, 0},
        {34, 2, false, is((InvoiceCorrection *)nullptr), 0, 0},
        {7, 0, false, is((Receipt *)nullptr), 0, 0},
        {7, 1, false, is((InvoiceCorrection *)nullptr), 0, 0},
        {8, 0, false, is((InvoiceEU *)nullptr), -1, 7},
        {8, 1, false, is((InvoiceEUCorrection *)nullptr), -1, 7},
        {11, 1, false, is((PurchaseInvoice *)nullptr), 0, 0},
        {12, 1, false, is((InvoiceExport *)nullptr), 1, 0},
        {13, 1, false, is((Order *)nullptr), 0, 0},
        {16, 2, false, is((GoodsDelivery *)nullptr), 0, 0},
        {31, 0, false, is((InvoiceGB *)nullptr), 0, 0},
        {31, 1, false, none, 0, 0},
        {32, 0, false, is((InvoiceRR *)nullptr), 0, 0},
        {33, 1, false, is((InvoiceRRCorrection *)nullptr), 0, 0},
        {20, 0, false, none, 0, 0},
        {35, 0, false, none, 0, 0},
    };
    // One factory serves the whole table while ksefPattern changes between cases, so it has to
    // read the tab's values at each createDocument.
    DocumentFactoryByType factory(&tab, &settings, configuration.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.type << "/" << c.correctionKind << "/" << c.ksefPattern);
        // A reference to the record inside the item list. Assigning a new DocumentTypes resets its
        // other members, so nothing carries over from the case before.
        DocumentTypes &types = items->getDocumentTypes();
        types = DocumentTypes(c.type);
        types.correctionKind = c.correctionKind;
        // Start values that differ from the results in the table, 0 or 1 for the language and 7
        // for the subtype of kind 8, so a match proves that the factory wrote them.
        types.language = 3;
        types.subtype = 5;
        tab.kind.ksefPattern = c.ksefPattern;
        IMainDocument *document = factory.createDocument(types, IssuePipeline::SaveOnly);
        EXPECT_TRUE(c.check(document));
        // The quick test for a class must agree with what createDocument really built, for the
        // kinds with a class and for those without.
        EXPECT_EQ(DocumentFactoryByType::hasDocumentClass(types), document != nullptr);
        const int language = c.languageAfter >= 0
                                 ? c.languageAfter
                                 : DocumentTypes::languageFromName(tab.kind.languageText);
        EXPECT_EQ(types.language, language);
        if (c.type == 8) {
            EXPECT_EQ(types.subtype, c.subtypeAfter);
        }
        if (document) {
            // The number and the items are reached through AMainDocument, so the built object is
            // cast to it first.
            auto *main = dynamic_cast<AMainDocument *>(document);
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->getNumber(), QStringLiteral("1/03/2026"));
            EXPECT_EQ(main->getItems()->count(), 2);
            document->release();
        }
    }
    // The items are the tab's own list, shared, not a copy.
    EXPECT_EQ(items->referenceCount(), 1);

    // A receipt names its customer only when the field holds one; the country chooses the
    // class of a foreign-language invoice.
    for (const QString &customer : {QStringLiteral("K1"), QStringLiteral("  ")}) {
        tab.purchaser = customer;
        DocumentTypes &types = items->getDocumentTypes();
        types = DocumentTypes(7);
        IMainDocument *receipt = factory.createDocument(types, IssuePipeline::Print);
        ASSERT_NE(receipt, nullptr);
        // Two blanks count as no customer, so the receipt's ident must then be empty, while "K1"
        // comes through unchanged.
        EXPECT_EQ(receipt->getPurchaserIdent(), customer.trimmed());
        receipt->release();
    }
    // Kind 31 with its country left at the default gave InvoiceGB in the table above. Here 1 gives
    // Rechnung and 2 gives InvoiceIE, while 3 has no class and must give null rather than fall
    // back to another country's invoice.
    const std::vector<std::pair<int, Check>> countries
        = {{1, is((Rechnung *)nullptr)}, {2, is((InvoiceIE *)nullptr)}, {3, none}};
    for (const auto &[country, check] : countries) {
        DocumentTypes &types = items->getDocumentTypes();
        types = DocumentTypes(31);
        types.country = country;
        IMainDocument *document = factory.createDocument(types, IssuePipeline::Print);
        EXPECT_TRUE(check(document)) << country;
        if (document)
            document->release();
    }
}

// A kind without a document class is reported instead of passing for a saved document.
TEST_F(IssuePipelineTest, AKindWithoutAClassIsNotReportedAsSaved)
{
    // Kind 20 is one of those for which the factory table expects no document.
    items->getDocumentTypes().type = 20;
    EXPECT_FALSE(pipeline->issueDocument(IssuePipeline::SaveOnly));
    ASSERT_EQ(messages.texts().size(), 1);
    // Just this part of the message is compared, enough to show the user is told that nothing was
    // saved.
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("nie został zapisany")));
    // The tab is not cleared, so what was typed is still there after the message.
    EXPECT_EQ(tab.clears, 0);
}

} // namespace

/*
 * Builds sales documents and their corrections in memory, prints them to PDF in the data folder
 * and checks the result. The flow is the same in most tests: invoice() makes the document to be
 * corrected, correction() makes the correction that points to it, and print() prepares the pages
 * and records which template was used. The readers printed(), isPrinted(), rows(), variable() and
 * text() then look into that template of the shared form, so they describe the latest print. A few
 * checks go further and read the text back from the PDF itself. One test saves and reloads its
 * documents instead of keeping them in memory.
 */
#include <DocumentsDbFixture.h>
#include <PdfText.h>
#include <TestDocuments.h>

#include <BillCorrection.h>
#include <CorrectionChainRules.h>
#include <DocumentFactory.h>
#include <FakturyPrintSettings.h>
#include <InvoiceCorrection.h>
#include <InvoiceEUCorrection.h>
#include <ReportComponent.h>
#include <TFormReports.h>

#include <DocumentItems.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

// Corrections of invoices of issuer V1 for customer K1 ("Nowak S.A."), printed into the data
// folder. The corrected invoice is made in memory, as the issue tab holds it.
class CorrectionPrintout : public DocumentsDbTest
{
protected:
    // Gives the issuer and both customers known names and addresses, because the tests compare
    // them with printed text and with file names. K1 is the purchaser invoice() uses; K2 serves as
    // the new purchaser in the test of subtypes.
    void SetUp() override
    {
        // The base set-up comes first: the SQL and the configuration used below depend on it.
        DocumentsDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp() only ends that function, so it has to be
        // checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *sql :
             {"UPDATE SPRZEDAWCY SET FIRMA = 'Auto-Serwis Zażółć', ULICA = 'Piotrkowska 100', "
              "KOD = '90-001', MIEJSCOWOSC = 'Łódź' WHERE IDENT = 'V1'",
              "UPDATE KONTRAHENCI SET FIRMA = 'Nowak S.A.', ULICA = 'Długa 5', KOD = '00-950', "
              "MIEJSCOWOSC = 'Warszawa' WHERE IDENT = 'K1'",
              "UPDATE KONTRAHENCI SET FIRMA = 'Kowalski Sp. z o.o.', ULICA = 'Krótka 1', KOD = "
              "'30-001', MIEJSCOWOSC = 'Kraków' WHERE IDENT = 'K2'"}) {
            // exec() hands back the error text, and an empty one counts as success. The failing
            // statement goes into the message, since the loop runs several.
            const QString error = exec(QString::fromUtf8(sql));
            ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
        }
        form.init(&settings, configuration.get(), nullptr);
    }

    // Makes a list of lines for invoice() and correction(). The caller receives a reference of its
    // own and must release() it once a document has been built on the list.
    static DocumentItems *items(int type, std::initializer_list<TestLine> lines)
    {
        DocumentItems *list = newDocumentItems();
        list->getDocumentTypes().type = type;
        list->setDefaultVatRate(QStringLiteral("23"));
        for (const TestLine &line : lines) {
            IItem *item = list->newItem();
            item->setIdent(QString::fromUtf8(line.ident));
            item->setName(QString::fromUtf8(line.name));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(line.quantity);
            item->setNetUnitPrice(line.netUnit);
            item->setVatRate(QString::fromUtf8(line.rate));
            list->add(item);
        }
        // Numbering and VAT by rate are worked out after the last add(), so that they cover every
        // line.
        list->renumber(true);
        list->computeVatRates();
        return list;
    }

    // Dates and payment terms shared by the documents here. invoice() overrides the issue date, so
    // a corrected invoice and its correction carry different ones.
    static DocumentHeader header()
    {
        DocumentHeader h(false);
        h.setIssueDate(QDate(2026, 3, 15));
        h.setSaleDate(QDate(2026, 3, 15));
        h.setPaymentDate(QDate(2026, 3, 29));
        h.setPaymentForm(QStringLiteral("przelew"));
        h.setPlaceOfIssue(QStringLiteral("Łódź"));
        return h;
    }

    // An invoice of the type and VAT scheme with the lines, as the issue tab holds it.
    std::unique_ptr<TestInvoice> invoice(const QString &number, int type, int subtype,
                                         std::initializer_list<TestLine> lines)
    {
        DocumentItems *list = items(type, lines);
        list->getDocumentTypes().subtype = subtype;
        DocumentHeader h = header();
        // 2 March instead of the 15 March from header(): a correction that printed its own date as
        // the date of the corrected invoice would fail the comparison with "02.03.2026".
        h.setIssueDate(QDate(2026, 3, 2));
        auto document
            = std::make_unique<TestInvoice>(false, number, list, QStringLiteral("V1"),
                                            QStringLiteral("K1"), Signature(), h, QString());
        // Gives up the reference from items(). The document goes on using the list, which tests
        // reach through getItems().
        list->release();
        return document;
    }

    // Builds a correction of the given class whose lines state the whole position after the
    // correction, not the change. Extra carries the trailing constructor arguments that differ by
    // class: InvoiceCorrection and InvoiceEUCorrection get a QString and a null pointer,
    // BillCorrection gets none. The corrected document is passed as a plain pointer, so tests keep
    // it alive longer than the correction by declaring it first.
    template<class Correction, class... Extra>
    std::unique_ptr<Correction> correction(IMainDocument *corrected, int correctionSubtype,
                                           std::initializer_list<TestLine> lines, Extra &&...extra)
    {
        // Type, subtype and language are copied from the corrected document at this moment.
        // Anything a test wants the correction to inherit must be set on the invoice before this
        // call.
        const DocumentTypes &before = corrected->getItems()->getDocumentTypes();
        DocumentItems *list = items(before.type, lines);
        list->getDocumentTypes().subtype = before.subtype;
        list->getDocumentTypes().language = before.language;
        list->getDocumentTypes().correctionKind = 1;
        list->getDocumentTypes().correctionSubtype = correctionSubtype;
        auto document = std::make_unique<Correction>(
            &settings, QStringLiteral("K/1/2026"), list, header(), Signature(), corrected,
            QStringLiteral("Zwrot części towaru"), std::forward<Extra>(extra)...);
        list->release();
        return document;
    }

    // Prints the document and returns the path of the PDF. templateNumber does not choose what is
    // printed; it only tells the readers below where to look, so it must match the class of the
    // document.
    QString print(IMainDocument &document, int templateNumber, const QString &keepAs)
    {
        m_template = templateNumber;
        const auto [ok, file] = document.prepare(omPdfIntoDataFolder, pkSingle);
        // EXPECT rather than ASSERT, because ASSERT macros can only be used in functions returning
        // void.
        EXPECT_TRUE(ok);
        // When this variable names a folder, each printout is also kept there under keepAs, for
        // looking at by eye. Without it nothing extra is written.
        const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
        if (ok && !keep.isEmpty()) {
            // QFile::copy() does not overwrite, so a copy left by an earlier run has to go first.
            QFile::remove(keep + u'/' + keepAs + QStringLiteral(".pdf"));
            QFile::copy(file, keep + u'/' + keepAs + QStringLiteral(".pdf"));
        }
        return file;
    }


    // The prepared pages of the template named in the last print(); before any print() that is the
    // invoice correction template.
    const PageModel &pages() const { return form.getTemplate(m_template)->prepared; }
    QString printed(const char *name) const
    {
        // Takes the first item of that name. A missing item yields a marker text, so it cannot be
        // mistaken for an item printed empty and shows up plainly in a failed comparison.
        const PlacedItem *item = pages().firstNamed(QString::fromLatin1(name));
        return item ? item->plainText : QStringLiteral("<not printed>");
    }
    bool isPrinted(const char *name) const
    {
        // Asks only whether the item was placed on a page; one with empty text counts as printed.
        return pages().firstNamed(QString::fromLatin1(name)) != nullptr;
    }
    int rows(const char *cell) const
    {
        // Counts how often the cell was placed: a cell in a repeated band appears once for each
        // row.
        return int(pages().itemsNamed(QString::fromLatin1(cell)).size());
    }
    QVariant variable(const char *name) const
    {
        // Reads the variable from the template's model, not from the pages, so it can be checked
        // even where no item shows it.
        return form.getTemplate(m_template)->model.variable(QString::fromLatin1(name));
    }
    // A string variable as the template prints it (set as a quoted literal).
    QString text(const char *name) const
    {
        QString value = variable(name).toString();
        // The size check keeps a lone quote character whole, as it would otherwise match as both
        // the opening and the closing one. "abc" in quotes becomes abc, and a value without quotes
        // is returned as it is.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }

    // Declared before form, which is given its address in SetUp(), so it is destroyed after it.
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
    int m_template = rtFrxInvoiceCorrection;
};

// Every amount a correction prints as its result is after minus before, with its sign; the
// before and after blocks print the whole states. The amount to return beside "Do zwrotu:"
// has no sign, in figures and in words.
TEST_F(CorrectionPrintout, AmountsAreAfterMinusBefore)
{
    // One line of 1 000 net at 23 % is 1 230,00 gross. A quantity of 0.8 gives 984,00, hence
    // -246,00; 1.5 gives 1 845,00, hence 615,00. A difference of zero takes the label for paying,
    // not the one for returning.
    const struct
    {
        const char *name;
        double quantityAfter;
        const char *label;
        const char *difference;
        const char *due;
    } cases[] = {
        {"lower", 0.8, "Do zwrotu:", "-246,00", "246,00 zł"},
        {"higher", 1.5, "Do doplaty:", "615,00", "615,00 zł"},
        {"unchanged", 1.0, "Do doplaty:", "0,00", "0,00 zł"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto before = invoice(QStringLiteral("F/7/2026"), 0, 0,
                              {{"T1", "Naprawa zawieszenia", 1, 1000, "23"}});
        auto after = correction<InvoiceCorrection>(
            before.get(), 2, {{"T1", "Naprawa zawieszenia", c.quantityAfter, 1000, "23"}},
            QString(), nullptr);
        const QString file = print(*after, rtFrxInvoiceCorrection,
                                   QStringLiteral("Korekta_%1").arg(QString::fromLatin1(c.name)));
        // The name is made of the correction's number and the purchaser's name, with slashes,
        // spaces and dots turned into underscores and none left at the end.
        EXPECT_TRUE(file.endsWith(QStringLiteral("FakturaK_K_1_2026_Nowak_S_A.pdf")))
            << file.toStdString();
        EXPECT_EQ(printed("MemoCorrectedGross"), QStringLiteral("1 230,00"));
        EXPECT_EQ(printed("MemoSummaryGross"), QString::fromLatin1(c.difference));
        EXPECT_EQ(printed("MemoSummaryValue"), QString::fromUtf8(c.due));
        EXPECT_EQ(printed("LabelSummaryValue"), QString::fromUtf8(c.label));
        EXPECT_EQ(printed("MemoSummaryCorrectedValue"), QStringLiteral("1 230,00 zł"));
        EXPECT_EQ(rows("edtLp"), 1);
        EXPECT_EQ(rows("edtPoKLp"), 1);
        EXPECT_EQ(rows("edtStawkaBrutto"), 1);
        // With a single VAT rate the difference by rate must equal the total difference.
        EXPECT_EQ(printed("edtStawkaBrutto"), QString::fromLatin1(c.difference));
        EXPECT_EQ(printed("MemoKorygowana"),
                  QStringLiteral("Faktura korygowana nr F/7/2026 z dnia 02.03.2026"));
        EXPECT_EQ(text("sPrzyczyna"), QStringLiteral("Zwrot części towaru"));
        // The block with the original purchaser belongs to correction subtype 1; these corrections
        // are of subtype 2.
        EXPECT_FALSE(isPrinted("MemoCorrectionOriginalPurchaserBoldData"));
        if (QString::fromLatin1(c.name) == u"lower") {
            // This local hides the text() reader inside the block, so variables of the template
            // have to be read before it.
            const QString text = pdfText(file);
            EXPECT_TRUE(text.contains(QStringLiteral("Przed korektą"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Po korekcie"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Do zwrotu:"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("dwieście czterdzieści sześć")))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("minus"))) << text.toStdString();
            // Searched with the currency, because -246,00 alone rightly appears in the summary of
            // differences.
            EXPECT_FALSE(text.contains(QStringLiteral("-246,00 zł"))) << text.toStdString();
            EXPECT_FALSE(printed("MemoSummaryInWordsPl").contains(QStringLiteral("minus")));
        }
        // The label is drawn whole beside its amount.
        if (QString::fromLatin1(c.name) == u"higher") {
            const QString text = pdfText(file);
            EXPECT_TRUE(text.contains(QStringLiteral("Do doplaty:"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("615,00 zł"))) << text.toStdString();
        }
    }
}

// A correction of a euro invoice prints złoty at the corrected invoice's rate, the rate it is
// declared at, whatever rate the correction itself carries. 1 000 EUR net at 23 % raised by
// 100 EUR; the invoice at 4,2512, the correction at 4,3000. Before: 4 251,20 and
// 230 × 4,2512 = 977,776 → 977,78; after: 4 676,32 and 253 × 4,2512 = 1 075,5536 → 1 075,55;
// the difference by rate: 100 × 4,2512 = 425,12 and 23 × 4,2512 = 97,7776 → 97,78, gross
// 522,90 (not 430,00 / 98,90 at the correction's rate).
TEST_F(CorrectionPrintout, AForeignCurrencyCorrectionPrintsZlotyAtTheCorrectedInvoicesRate)
{
    auto before = invoice(QStringLiteral("F/9/2026"), 0, 0, {{"T1", "Naprawa", 1, 1000, "23"}});
    before->getItems()->getCurrency().setCode(QStringLiteral("EUR"));
    before->getItems()->getCurrency().setRate(4.2512);
    before->getItems()->getCurrency().setPrintRate(true);
    auto after = correction<InvoiceCorrection>(before.get(), 2, {{"T1", "Naprawa", 1.1, 1000, "23"}},
                                               QString(), nullptr);
    after->getItems()->getCurrency().setCode(QStringLiteral("EUR"));
    // Set apart from the invoice's rate on purpose: with equal rates the test could not tell which
    // one was used.
    after->getItems()->getCurrency().setRate(4.3);
    after->getItems()->getCurrency().setPrintRate(true);
    print(*after, rtFrxInvoiceCorrection, QStringLiteral("Korekta_EUR"));
    // The VAT difference is converted from the euro difference and not subtracted in złoty: 1
    // 075,55 - 977,78 would give 97,77, while 97,78 is expected. The gross is the sum of the two
    // printed parts, 425,12 + 97,78.
    const struct
    {
        const char *memo;
        const char *text;
    } expected[] = {
        {"MemoCourseCorrected", "4,2512 zł / 1 EUR"}, {"MemoCourse", "4,2512 zł / 1 EUR"},
        {"MemoCourseCorrectedNet", "4 251,20"},       {"MemoCourseCorrectedVat", "977,78"},
        {"MemoCourseCurrentNet", "4 676,32"},         {"MemoCourseCurrentVat", "1 075,55"},
        {"MemoCourseNet", "425,12"},                  {"MemoCourseVat", "97,78"},
        {"MemoCourseGross", "522,90"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(printed(e.memo).toStdString(), e.text) << e.memo;
}

// A rate that only the corrected invoice had prints negated in the difference by rate.
TEST_F(CorrectionPrintout, ARateOnlyBeforePrintsNegated)
{
    // The 8 % line, 50 net and 54,00 gross, is dropped by the correction while the 23 % line stays
    // the same. The whole amount to return therefore comes from the rate that disappeared.
    auto before = invoice(QStringLiteral("F/8/2026"), 0, 0,
                          {{"T1", "Olej", 1, 100, "23"}, {"T2", "Filtr", 1, 50, "8"}});
    auto after = correction<InvoiceCorrection>(before.get(), 2, {{"T1", "Olej", 1, 100, "23"}},
                                               QString(), nullptr);
    print(*after, rtFrxInvoiceCorrection, QStringLiteral("Korekta_stawka"));
    // All rows are collected, since printed() would show only the first rate.
    QStringList rates;
    for (const PlacedItem *item : pages().itemsNamed(QStringLiteral("edtStawkaBrutto")))
        rates << item->plainText;
    EXPECT_TRUE(rates.contains(QStringLiteral("-54,00"))) << rates.join(u'|').toStdString();
    EXPECT_EQ(printed("MemoSummaryValue"), QStringLiteral("54,00 zł"));
    EXPECT_EQ(printed("LabelSummaryValue"), QStringLiteral("Do zwrotu:"));
}

// A second correction of the same invoice restates the state the first one left: its amounts
// are measured from that state.
TEST_F(CorrectionPrintout, ACorrectionOfACorrectionStartsFromTheFirstOnesState)
{
    // Gross states are 1 230,00, then 984,00, then 1 107,00. Measured from the first correction
    // the result is 123,00 to pay; measured from the original it would be -123,00 to return, so
    // both amount and label reveal the wrong base.
    auto original = invoice(QStringLiteral("F/9/2026"), 0, 0, {{"T1", "Olej", 10, 100, "23"}});
    auto first = correction<InvoiceCorrection>(original.get(), 2, {{"T1", "Olej", 8, 100, "23"}},
                                               QString(), nullptr);
    auto second = correction<InvoiceCorrection>(first.get(), 2, {{"T1", "Olej", 9, 100, "23"}},
                                                QString(), nullptr);
    print(*second, rtFrxInvoiceCorrection, QStringLiteral("Korekta_korekty"));
    EXPECT_EQ(printed("MemoCorrectedGross"), QStringLiteral("984,00"));
    EXPECT_EQ(printed("MemoCurrentGross"), QStringLiteral("1 107,00"));
    EXPECT_EQ(printed("MemoSummaryGross"), QStringLiteral("123,00"));
    EXPECT_EQ(printed("LabelSummaryValue"), QStringLiteral("Do doplaty:"));
    EXPECT_EQ(text("sOldNumer"), QStringLiteral("K/1/2026"));
}

// Stored and read back as the program reads it, a second correction of an invoice prints the
// state the first left as "Przed korektą". Invoice 3 x 10,15 at 23 % (30,45 / 7,00 / 37,45);
// the first correction sets 9,15 (27,45 / 6,31 / 33,76), the second 8,15 (24,45 / 5,62 /
// 30,07): the second prints 27,45 before and -3,69 as its result.
TEST_F(CorrectionPrintout, AStoredSecondCorrectionPrintsTheFirstOnesStateAsBefore)
{
    // Needed before documents are created by number or by kind below.
    installDocumentFactory(&settings);
    auto original = invoice(QStringLiteral("F/10/2026"), 0, 0, {{"T1", "Olej", 3, 10.15, "23"}});
    ASSERT_TRUE(original->save(false));
    // Saves a correction the way a user would add the next one: load the invoice, bring it to the
    // state left by the latest correction, then build on that. correction() does not fit here, as
    // it gives every document the number K/1/2026.
    const auto store = [&](const QString &number, double price) {
        std::unique_ptr<IMainDocument, ReleaseDeleter> base(
            createMainDocumentForNumber(&settings, QStringLiteral("F/10/2026")));
        ASSERT_TRUE(base->load(QStringLiteral("F/10/2026"), true));
        // Empty on the first call, so the base keeps the price 10.15. On the second call it finds
        // K/1/2026 and the base takes over the price 9.15. This has to happen before the
        // correction is built on the base.
        const QString previous = latestValueCorrection(QStringLiteral("F/10/2026"));
        if (!previous.isEmpty())
            loadCorrectionState(base->getItems(), previous);
        DocumentItems *list = items(0, {{"T1", "Olej", 3, price, "23"}});
        list->getDocumentTypes().correctionKind = 1;
        list->getDocumentTypes().correctionSubtype = 2;
        auto document = std::make_unique<InvoiceCorrection>(
            &settings, number, list, header(), Signature(), base.get(),
            QStringLiteral("Rabat"), QString(), nullptr);
        list->release();
        ASSERT_TRUE(document->save(false));
    };
    // The order matters: the second call builds on what the first one saved. Measured from the
    // original invoice, the result would be -7,38 instead of -3,69.
    store(QStringLiteral("K/1/2026"), 9.15);
    store(QStringLiteral("K/2/2026"), 8.15);

    // The type together with correctionKind selects the class to create, so the object is a
    // correction before load() fills it.
    DocumentTypes kind(0);
    kind.correctionKind = 1;
    std::unique_ptr<IMainDocument, ReleaseDeleter> loaded(createMainDocument(&settings, kind));
    ASSERT_TRUE(loaded->load(QStringLiteral("K/2/2026"), true));
    print(*loaded, rtFrxInvoiceCorrection, QStringLiteral("Korekta_druga"));
    const struct
    {
        const char *memo;
        const char *text;
    } expected[] = {{"MemoCorrectedNet", "27,45"},   {"MemoCorrectedVat", "6,31"},
                    {"MemoCorrectedGross", "33,76"}, {"MemoCurrentNet", "24,45"},
                    {"MemoCurrentVat", "5,62"},      {"MemoCurrentGross", "30,07"},
                    {"MemoSummaryGross", "-3,69"},   {"LabelSummaryValue", "Do zwrotu:"}};
    for (const auto &e : expected)
        EXPECT_EQ(printed(e.memo), QString::fromUtf8(e.text)) << e.memo;
    // settings lives only as long as this fixture object, so its address must not stay installed
    // after the test.
    installDocumentFactory(nullptr);
}

// Which bands and columns print for each kind of correction and VAT scheme.
TEST_F(CorrectionPrintout, BandsFollowTheCorrectionSubtypeAndColumnsTheScheme)
{
    // Correction subtype 2 prints items and amounts, subtype 1 the change of purchaser. The
    // remaining flags tell which columns each VAT scheme leaves.
    const struct
    {
        int subtype;
        int correctionSubtype;
        bool items, personal, vatColumns, netColumns, grossValue;
    } cases[] = {
        {0, 2, true, false, true, true, true},
        {0, 1, false, true, false, false, false},
        {7, 2, true, false, false, true, false},
        {4, 2, true, false, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.subtype << "/" << c.correctionSubtype);
        auto before
            = invoice(QStringLiteral("F/10/2026"), 0, c.subtype, {{"T1", "Olej", 2, 100, "23"}});
        auto after = correction<InvoiceCorrection>(
            before.get(), c.correctionSubtype, {{"T1", "Olej", 1, 100, "23"}}, QString(), nullptr);
        // Changes the purchaser on the correction alone, so the corrected invoice still has K1 and
        // the two blocks differ.
        if (c.correctionSubtype == 1)
            after->setPurchaserIdent(QStringLiteral("K2"));
        print(*after, rtFrxInvoiceCorrection,
              QStringLiteral("Korekta_%1_%2").arg(c.subtype).arg(c.correctionSubtype));
        EXPECT_EQ(rows("edtLp") > 0, c.items);
        EXPECT_EQ(isPrinted("MemoSummaryValue"), c.items);
        EXPECT_EQ(isPrinted("MemoCorrectionOriginalPurchaserBoldData"), c.personal);
        if (c.personal) {
            EXPECT_EQ(printed("MemoCorrectionNewPurchaserBoldData"),
                      QStringLiteral("Kowalski Sp. z o.o."));
            EXPECT_TRUE(isPrinted("MemoPersonalReason"));
            // Without item bands there are no columns to check, so the column flags of this case
            // are not read.
            continue;
        }
        EXPECT_EQ(isPrinted("lblVAT"), c.vatColumns);
        EXPECT_EQ(isPrinted("lblKwotaVAT2"), c.vatColumns);
        EXPECT_EQ(isPrinted("lblWartNetto"), c.netColumns);
        EXPECT_EQ(isPrinted("edtPoKWartNetto"), c.netColumns);
        EXPECT_EQ(isPrinted("lblWartBrutto"), c.grossValue);
        // The difference by rate prints whatever the scheme.
        EXPECT_TRUE(isPrinted("edtStawkaNetto"));
        // The amount to return prints without its sign.
        EXPECT_EQ(printed("MemoSummaryValue"),
                  c.subtype == 7 ? QStringLiteral("100,00 zł") : QStringLiteral("123,00 zł"));
    }
}

// Checks the variables handed to the templates. iJezyk is expected one lower than the document's
// language: 1 gives 0, 2 gives 1, 5 gives 4.
TEST_F(CorrectionPrintout, KindAndLanguageVariables)
{
    auto before = invoice(QStringLiteral("F/11/2026"), 0, 0, {{"T1", "Olej", 2, 100, "23"}});
    auto advanceCorrection = correction<InvoiceCorrection>(
        before.get(), 2, {{"T1", "Olej", 1, 100, "23"}}, QString(), nullptr);
    print(*advanceCorrection, rtFrxInvoiceCorrection, QStringLiteral("Korekta_rodzaj"));
    EXPECT_FALSE(variable("bRodzajKorekty").toBool());

    const struct
    {
        int language;
        int expected;
        const char *heading;
    } languages[] = {{1, 0, "CREDIT"}, {2, 1, "KORREKTUR"}, {5, 4, ""}};
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        auto eu = invoice(QStringLiteral("EU/1/2026"), 8, 0, {{"T1", "Olej", 2, 100, "23"}});
        // Set before correction() is called, which copies the language from the invoice.
        eu->getItems()->getDocumentTypes().language = l.language;
        auto euCorrection = correction<InvoiceEUCorrection>(
            eu.get(), 2, {{"T1", "Olej", 1, 100, "23"}}, QString(), nullptr);
        const QString file = print(*euCorrection, rtFrxInvoiceEUCorrection,
                                   QStringLiteral("KorektaEU_%1").arg(l.language));
        EXPECT_TRUE(file.contains(QStringLiteral("FakturaK_"))) << file.toStdString();
        EXPECT_EQ(variable("iJezyk").toInt(), l.expected);
        // Checked first because every string starts with an empty one, which would make the next
        // check pass without proving anything.
        EXPECT_FALSE(text("sKorygujaca").isEmpty());
        EXPECT_TRUE(printed("MemoNumber").startsWith(text("sKorygujaca")))
            << printed("MemoNumber").toStdString();
    }
}

// A bill correction goes through its own class and template. Two pieces at 100 net and 23 % are
// 246,00 gross, one is 123,00, so the result is -123,00; net and VAT are not shown.
TEST_F(CorrectionPrintout, ABillCorrectionPrintsGrossAmountsUnderItsOwnName)
{
    auto bill = invoice(QStringLiteral("R/3/2026"), 4, 0, {{"T1", "Olej", 2, 100, "23"}});
    auto after = correction<BillCorrection>(bill.get(), 2, {{"T1", "Olej", 1, 100, "23"}});
    const QString file = print(*after, rtFrxBillCorrection, QStringLiteral("KorektaRachunku"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("RachunekK_K_1_2026_Nowak_S_A.pdf")))
        << file.toStdString();
    EXPECT_EQ(printed("MemoCorrectedGross"), QStringLiteral("246,00"));
    EXPECT_EQ(printed("MemoCurrentGross"), QStringLiteral("123,00"));
    EXPECT_EQ(printed("MemoSummaryGross"), QStringLiteral("-123,00"));
    EXPECT_FALSE(isPrinted("MemoCorrectedNet"));
    EXPECT_FALSE(isPrinted("lblVAT"));
    EXPECT_EQ(printed("LabelSummaryValue"), QStringLiteral("Do zwrotu:"));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Wartość rachunku przed korektą:")))
        << text.toStdString();
}

// With a purchaser the database does not hold, prepare() must fail, return no file name and give
// exactly one message.
TEST_F(CorrectionPrintout, AMissingPurchaserPrintsNothing)
{
    auto before = invoice(QStringLiteral("F/12/2026"), 0, 0, {{"T1", "Olej", 2, 100, "23"}});
    auto after = correction<InvoiceCorrection>(before.get(), 2, {{"T1", "Olej", 1, 100, "23"}},
                                               QString(), nullptr);
    after->setPurchaserIdent(QStringLiteral("NIKT"));
    // Drops messages gathered so far, because the list is compared as a whole.
    messages.clear();
    // Called directly, since print() expects success.
    const auto [ok, file] = after->prepare(omPdfIntoDataFolder, pkSingle);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Nie znaleziono rekordu")});
}

} // namespace

namespace {

// A one-page correction goes from the document to a finished PDF well within a moment (the
// figure is printed for the record; the bound only catches a printout gone slow by far).
TEST_F(CorrectionPrintout, AOnePageCorrectionPrintsQuickly)
{
    auto before = invoice(QStringLiteral("F/13/2026"), 0, 0,
                          {{"T1", "Olej", 2, 100, "23"}, {"T2", "Filtr", 1, 50, "8"}});
    auto after = correction<InvoiceCorrection>(before.get(), 2, {{"T1", "Olej", 1, 100, "23"}},
                                               QString(), nullptr);
    std::vector<qint64> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Timed without print(), so that copying the file to the folder for kept printouts does
        // not count.
        const auto [ok, file] = after->prepare(omPdfIntoDataFolder, pkSingle);
        times.push_back(timer.elapsed());
        ASSERT_TRUE(ok);
    }
    // After sorting, the third of five times is the median, so one or two slow runs, such as a
    // first one that still has to load things, do not decide the result.
    std::sort(times.begin(), times.end());
    std::cout << "one-page correction to PDF, median of 5: " << times[2] << " ms" << std::endl;
    EXPECT_LT(times[2], 1000);
}

} // namespace

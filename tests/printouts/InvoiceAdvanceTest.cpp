/*
 * Covers chains of advance invoices, from the first advance through its continuations to the final
 * invoice that settles them. Rows reach the database either by saving a real invoice or by a
 * direct insert, which can also store loops and gaps. Walks start at a given number and follow the
 * previous numbers back; the settlement, the amount due and the printout rest on the rows they
 * find. A predecessor must therefore be stored before the next invoice is built on it. The last
 * tests follow the rounding and the currency of an advance as far as the register views.
 */
#include <DocumentsDbFixture.h>
#include <PdfText.h>

#include <AdvanceChain.h>
#include <FakturyPrintSettings.h>
#include <InvoiceAdvance.h>
#include <ReportComponent.h>
#include <TFormReports.h>

#include <Converter.h>
#include <DocumentItems.h>

#include <QFile>
#include <QListWidget>
#include <QProcess>

namespace {

// One invoice line as the tests write it. The price is net for one unit, and the texts are decoded
// as UTF-8 when the item is made.
struct Line
{
    const char *ident;
    const char *name;
    double quantity;
    double netUnit;
    const char *rate;
};

// Advance invoices of INVOICE_ADVANCE for issuer V1 and customer K1 ("Nowak S.A.").
class InvoiceAdvanceTest : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, as the statements below need its database. If it skipped the
        // test or failed, there is nothing to prepare, and going on would only add misleading
        // errors.
        DocumentsDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *sql :
             {"UPDATE SPRZEDAWCY SET FIRMA = 'Auto-Serwis Zażółć', ULICA = 'Piotrkowska 100', "
              "KOD = '90-001', MIEJSCOWOSC = 'Łódź' WHERE IDENT = 'V1'",
              "UPDATE KONTRAHENCI SET FIRMA = 'Nowak S.A.', ULICA = 'Długa 5', KOD = '00-950', "
              "MIEJSCOWOSC = 'Warszawa' WHERE IDENT = 'K1'"}) {
            const QString error = exec(QString::fromUtf8(sql));
            ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
        }
        // Gives the form the settings and the configuration, so the report templates are there
        // before a test prints.
        form.init(&settings, configuration.get(), nullptr);
    }

    // Builds an invoice without saving it. The kind is 0 for a first advance, 1 for a continuation
    // and 2 for the final invoice. An empty currency leaves the default one and ignores the rate.
    // Payment falls due 14 days after the date, which also serves as the sale date.
    std::unique_ptr<InvoiceAdvance> makeAdvance(const QString &number, const QString &previous,
                                                int advanceKind, std::initializer_list<Line> lines,
                                                const QDate &date = QDate(2026, 3, 15),
                                                const QString &currency = QString(),
                                                double rate = 1.0)
    {
        DocumentItems *items = newDocumentItems();
        if (!currency.isEmpty()) {
            items->getCurrency().setCode(currency);
            items->getCurrency().setRate(rate);
        }
        // 34 is the document type that a loaded advance invoice reports as well, as the save and
        // load test checks.
        items->getDocumentTypes().type = 34;
        items->getDocumentTypes().advanceKind = advanceKind;
        items->setDefaultVatRate(QStringLiteral("23"));
        for (const Line &line : lines) {
            IItem *item = items->newItem();
            item->setIdent(QString::fromUtf8(line.ident));
            item->setName(QString::fromUtf8(line.name));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(line.quantity);
            item->setNetUnitPrice(line.netUnit);
            item->setVatRate(QString::fromUtf8(line.rate));
            items->add(item);
        }
        // Numbering and VAT totals are worked out once all lines are in and before the invoice
        // takes the list, so that it starts with complete sums.
        items->renumber(true);
        items->computeVatRates();
        DocumentHeader header(false);
        header.setIssueDate(date);
        header.setSaleDate(date);
        header.setPaymentDate(date.addDays(14));
        header.setPaymentForm(QStringLiteral("przelew"));
        header.setPlaceOfIssue(QStringLiteral("Łódź"));
        auto advance = std::make_unique<InvoiceAdvance>(&settings, number, items,
                                                        QStringLiteral("V1"), QStringLiteral("K1"),
                                                        QString(), header, Signature(), previous);
        // Gives up this function's own hold on the list, only after the invoice was constructed
        // with it; the list must not be touched here afterwards.
        items->release();
        return advance;
    }

    // A row written as an older program version or a damaged database may hold it.
    void storeRow(const QString &number, const QString &previous, const QString &main, double gross,
                  const QString &date = QStringLiteral("2026-03-01"), int final = 0)
    {
        // Writes the row directly, past the checks of save(), which would refuse an unknown
        // predecessor. Net and VAT are split from the gross at 23 %: 123 gives 100.00 and 23.00.
        // An empty previous number is stored as NULL, and quotes in numbers are doubled so that
        // the statement stays whole.
        const QString error = exec(
            QStringLiteral("INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, NR_POPRZEDNI, NR_GLOWNY, "
                           "NETTO, WARTOSCVAT, BRUTTO, DATA_WYST, KONCOWA, ID_SPRZEDAWCY, "
                           "ID_KONTRAHENTA) VALUES ('%1', %2, '%3', %4, %5, %6, '%7', %8, 'V1', "
                           "'K1')")
                .arg(escapeSqlQuotes(number),
                     previous.isEmpty() ? QStringLiteral("NULL")
                                        : QStringLiteral("'%1'").arg(escapeSqlQuotes(previous)),
                     escapeSqlQuotes(main))
                .arg(gross / 1.23, 0, 'f', 2)
                .arg(gross - gross / 1.23, 0, 'f', 2)
                .arg(gross, 0, 'f', 2)
                .arg(date)
                .arg(final));
        // An assertion in a helper ends only the helper: the test is marked as failed but runs on.
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // Keeps the order of the walk, newest first, so a test can compare the whole path at once.
    static QStringList numbers(const AdvanceChain &chain)
    {
        QStringList result;
        for (const AdvanceChainRow &row : chain.rows())
            result << row.number;
        return result;
    }

    QString printToPdf(InvoiceAdvance &advance, const QString &keepAs)
    {
        // Returns the PDF's path, or an empty string when preparing failed. If the environment
        // variable names a folder, a copy is left there under keepAs for looking at.
        const auto [ok, file] = advance.prepare(omPdfIntoDataFolder, pkSingle);
        EXPECT_TRUE(ok);
        const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
        if (ok && !keep.isEmpty()) {
            // QFile::copy does not overwrite, so a copy from an earlier run has to go first or it
            // would stay in place.
            QFile::remove(keep + u'/' + keepAs + QStringLiteral(".pdf"));
            QFile::copy(file, keep + u'/' + keepAs + QStringLiteral(".pdf"));
        }
        return ok ? file : QString();
    }

    // The pages prepared from the advance template, which are to be read after the printout they
    // belong to.
    const PageModel &pages() const { return form.getTemplate(rtFrxInvoiceAdvance)->prepared; }
    QString printed(const char *name) const
    {
        // Takes the first item of that name. An absent item gives a marker text, so a test can
        // tell it from an item printed empty.
        const PlacedItem *item = pages().firstNamed(QString::fromLatin1(name));
        return item ? item->plainText : QStringLiteral("<not printed>");
    }
    // For items repeated on each row of the history; an absent name gives an empty list.
    QStringList printedAll(const char *name) const
    {
        QStringList texts;
        for (const PlacedItem *item : pages().itemsNamed(QString::fromLatin1(name)))
            texts << item->plainText;
        return texts;
    }

    // Declared before the form, which is given its address: members are destroyed in reverse
    // order, so the settings outlive the form.
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
};

TEST_F(InvoiceAdvanceTest, SaveAndLoadKeepTheChainColumnsAndTheKind)
{
    auto first = makeAdvance(QStringLiteral("Z/1"), QString(), 0, {{"T1", "Olej", 1, 100, "23"}});
    ASSERT_TRUE(first->save(false));
    EXPECT_EQ(first->getMainNumber(), QStringLiteral("Z/1"));
    auto second = makeAdvance(QStringLiteral("Z/2"), QStringLiteral("Z/1"), 1,
                              {{"T1", "Olej", 1, 50, "23"}});
    // The main number is already known before the save: it is taken from the stored Z/1, which is
    // why the first advance had to be saved before this one was built.
    EXPECT_EQ(second->getMainNumber(), QStringLiteral("Z/1"));
    ASSERT_TRUE(second->save(false));
    auto last = makeAdvance(QStringLiteral("Z/3"), QStringLiteral("Z/2"), 2,
                            {{"T1", "Olej", 1, 300, "23"}});
    EXPECT_EQ(last->getMainNumber(), QStringLiteral("Z/1"));
    ASSERT_TRUE(last->save(false));
    // Saved with its own number as the previous one: no predecessor is stored.
    auto self = makeAdvance(QStringLiteral("Z/9"), QStringLiteral("Z/9"), 0,
                            {{"T1", "Olej", 1, 10, "23"}});
    ASSERT_TRUE(self->save(false));
    // COALESCE would turn NULL into the marker, so the expected empty string shows that save()
    // writes an empty text. Rows from storeRow hold NULL instead; both mean the start of a chain.
    EXPECT_EQ(scalar("SELECT COALESCE(NR_POPRZEDNI, '<null>') FROM INVOICE_ADVANCE WHERE "
                     "NR_FAKTURY = 'Z/9'"),
              QString());

    const struct
    {
        // The first three fields are the row's own number, its direct predecessor and the number
        // of the chain's first advance, which stays Z/1 for every member.
        const char *number;
        const char *previous;
        const char *main;
        int kind;
    } cases[] = {{"Z/1", "", "Z/1", 0}, {"Z/2", "Z/1", "Z/1", 1}, {"Z/3", "Z/2", "Z/1", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        // Made without items, so the lines, the type and the kind checked below can come only from
        // load().
        InvoiceAdvance loaded(&settings, nullptr);
        ASSERT_TRUE(loaded.load(QString::fromLatin1(c.number), true));
        EXPECT_EQ(loaded.getPreviousNumber(), QString::fromLatin1(c.previous));
        EXPECT_EQ(loaded.getMainNumber(), QString::fromLatin1(c.main));
        EXPECT_EQ(loaded.getItems()->getDocumentTypes().type, 34);
        EXPECT_EQ(loaded.getItems()->getDocumentTypes().advanceKind, c.kind);
        EXPECT_EQ(loaded.getItems()->count(), 1);
    }
    // Beside the kind, the final invoice is marked in a column of its own, by which closed chains
    // are told from open ones.
    EXPECT_EQ(scalar("SELECT KONCOWA FROM INVOICE_ADVANCE WHERE NR_FAKTURY = 'Z/3'"),
              QStringLiteral("1"));
    InvoiceAdvance missing(&settings, nullptr);
    EXPECT_FALSE(missing.load(QStringLiteral("Z/404"), true));
    EXPECT_EQ(messages.texts().count(QStringLiteral("Nie znaleziono dokumentu")), 1);
}

// A chain takes its goods out of stock once: with the final invoice, which settles the delivery.
TEST_F(InvoiceAdvanceTest, OnlyTheFinalInvoiceOfAChainMovesStock)
{
    auto first = makeAdvance(QStringLiteral("Z/1"), QString(), 0, {{"T1", "Olej", 4, 10, "23"}});
    ASSERT_TRUE(first->save(false));
    auto next = makeAdvance(QStringLiteral("Z/2"), QStringLiteral("Z/1"), 1,
                            {{"T1", "Olej", 4, 10, "23"}});
    ASSERT_TRUE(next->save(false));
    // Two advances for 4 pieces each are stored by now, and the stock is still the full 100.
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'").toDouble(), 100.0);
    auto last = makeAdvance(QStringLiteral("Z/3"), QStringLiteral("Z/2"), 2,
                            {{"T1", "Olej", 4, 10, "23"}});
    ASSERT_TRUE(last->save(false));
    // The final invoice takes the 4 pieces once: 100 − 4 = 96, not 88 as it would be if each of
    // the three documents counted.
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'").toDouble(), 96.0);
    // Saving the final invoice again moves nothing.
    ASSERT_TRUE(last->save(false));
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'").toDouble(), 96.0);
}

TEST_F(InvoiceAdvanceTest, APreviousAdvanceThatIsNotStoredRefusesTheSave)
{
    auto orphan = makeAdvance(QStringLiteral("Z/5"), QStringLiteral("Z/4"), 1,
                              {{"T1", "Olej", 1, 10, "23"}});
    // With no stored Z/4 to take a main number from, the invoice falls back to its own.
    EXPECT_EQ(orphan->getMainNumber(), QStringLiteral("Z/5"));
    // Cleared after the construction, so the exact comparison below sees only what save() reports.
    messages.clear();
    EXPECT_FALSE(orphan->save(false));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Nie znaleziono dokumentu")});
    // The refusal comes before anything is written: not even the row of the orphan itself is left.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM INVOICE_ADVANCE"), QStringLiteral("0"));
}

// The walks end at the chain's start, at a row met before (a loop through any number of rows),
// at a predecessor that is gone, and at a predecessor of another chain; every break is told.
TEST_F(InvoiceAdvanceTest, ChainWalksEndOnLoopsGapsAndOtherChains)
{
    storeRow("A1", "", "A1", 123);
    storeRow("A2", "A1", "A1", 246);
    storeRow("A3", "A2", "A1", 369);
    // Two rows naming each other, and three in a ring.
    storeRow("L1", "L2", "L1", 10);
    storeRow("L2", "L1", "L1", 10);
    storeRow("R1", "R3", "R1", 10);
    storeRow("R2", "R1", "R1", 10);
    storeRow("R3", "R2", "R1", 10);
    // B2 was deleted; C2 continues it.
    storeRow("B1", "", "B1", 100);
    storeRow("C2", "B2", "B1", 100);
    // X2 continued X1, which was deleted and whose number went to the first advance of
    // another chain.
    storeRow("X1", "", "X1-OTHER", 500);
    storeRow("X2", "X1", "X0", 100);

    const struct
    {
        const char *start;
        QStringList rows;
        AdvanceChain::End end;
        // The number at which the walk broke off, or empty for a walk that was not broken. It is
        // the repeated row for a loop, and the predecessor that could not be followed for the
        // other breaks.
        const char *brokenAt;
    } cases[] = {
        {"A3", {"A3", "A2", "A1"}, AdvanceChain::End::Start, ""},
        {"A1", {"A1"}, AdvanceChain::End::Start, ""},
        {"L1", {"L1", "L2"}, AdvanceChain::End::Cycle, "L1"},
        {"R3", {"R3", "R2", "R1"}, AdvanceChain::End::Cycle, "R3"},
        {"C2", {"C2"}, AdvanceChain::End::Missing, "B2"},
        {"X2", {"X2"}, AdvanceChain::End::OtherChain, "X1"},
        {"NOPE", {}, AdvanceChain::End::NotStored, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        const AdvanceChain chain = AdvanceChain::walk(QString::fromLatin1(c.start));
        EXPECT_EQ(numbers(chain), c.rows);
        EXPECT_EQ(chain.end(), c.end);
        EXPECT_EQ(chain.brokenAt(), QString::fromLatin1(c.brokenAt));
        // A start that is not stored gives no rows but does not count as a broken chain; only
        // loops, gaps and foreign predecessors do.
        EXPECT_EQ(chain.isBroken(), *c.brokenAt != '\0');
        if (chain.isBroken()) {
            EXPECT_TRUE(chain.brokenText().contains(QString::fromLatin1(c.brokenAt)));
        }
    }

    // The number asked for is left out of the list, and the others follow from newest to oldest.
    // In the loop, L1 is not listed again as its own predecessor.
    EXPECT_EQ(InvoiceAdvance::getPreviousNumbers(QStringLiteral("A3")), QStringLiteral("A2, A1"));
    EXPECT_EQ(InvoiceAdvance::getPreviousNumbers(QStringLiteral("L1")), QStringLiteral("L2"));
    EXPECT_EQ(InvoiceAdvance::getPreviousNumbers(QStringLiteral("X2")), QString());
    // The sum includes the row it starts from: 369 + 246 + 123 = 738. A caller therefore passes
    // the number of the previous advance, not that of the invoice being settled.
    EXPECT_DOUBLE_EQ(InvoiceAdvance::sumPreviousGross(QStringLiteral("A3")), 738.0);
    // Each row of the ring counts once, 3 × 10 = 30, although the walk meets its start again.
    EXPECT_DOUBLE_EQ(InvoiceAdvance::sumPreviousGross(QStringLiteral("R2")), 30.0);
    // Only X2's own 100 counts; the 500 of X1 belongs to another chain and must not be settled
    // here.
    EXPECT_DOUBLE_EQ(InvoiceAdvance::sumPreviousGross(QStringLiteral("X2")), 100.0);
    EXPECT_DOUBLE_EQ(InvoiceAdvance::sumPreviousGross(QString()), 0.0);

    // The history query selects the walked rows through bound numbers.
    const SqlFragment history = InvoiceAdvance::historyQuery(QStringLiteral("A3"), true);
    EXPECT_EQ(history.values,
              (QVariantList{QStringLiteral("A3"), QStringLiteral("A2"), QStringLiteral("A1")}));
    EXPECT_TRUE(history.text.contains(QStringLiteral("NETTO * -1 AS NETTO")));
    EXPECT_FALSE(history.text.contains(QStringLiteral("A3")));
}

TEST_F(InvoiceAdvanceTest, ANumberWithQuotesIsBoundEverywhere)
{
    storeRow("Z'1", "", "Z'1", 100);
    storeRow("Z'2", "Z'1", "Z'1", 200);
    EXPECT_EQ(InvoiceAdvance::getPreviousNumbers(QStringLiteral("Z'2")), QStringLiteral("Z'1"));
    // A number is referenced when a stored row names it as its predecessor: Z'2 names Z'1, and no
    // row names Z'2.
    EXPECT_TRUE(InvoiceAdvance::isReferenced(QStringLiteral("Z'1")));
    EXPECT_FALSE(InvoiceAdvance::isReferenced(QStringLiteral("Z'2")));
    EXPECT_DOUBLE_EQ(InvoiceAdvance::sumPreviousGross(QStringLiteral("Z'2")), 300.0);
}

TEST_F(InvoiceAdvanceTest, OpenAdvancesAreTheOpenEndsOfChainsNewestFirst)
{
    // Chain A is open at A2, since A1 has a successor. Chain C is closed by its final invoice C2,
    // so neither of its rows may be offered. D10 and D9 share a date and are expected in that
    // order.
    storeRow("A1", "", "A1", 100, "2026-01-10");
    storeRow("A2", "A1", "A1", 100, "2026-02-10");
    storeRow("B1", "", "B1", 100, "2026-03-10");
    storeRow("C1", "", "C1", 100, "2026-03-12");
    storeRow("C2", "C1", "C1", 100, "2026-03-20", 1);
    storeRow("D10", "", "D10", 100, "2026-03-11");
    storeRow("D9", "", "D9", 100, "2026-03-11");
    // With false the period is not applied, so the empty dates shut nothing out.
    EXPECT_EQ(InvoiceAdvance::openAdvances(false, QDate(), QDate()),
              (QStringList{"D10", "D9", "B1", "A2"}));
    // The last day of the period counts: B1 is dated exactly 10 March. D10 and D9, a day later,
    // drop out.
    EXPECT_EQ(InvoiceAdvance::openAdvances(true, QDate(2026, 2, 1), QDate(2026, 3, 10)),
              (QStringList{"B1", "A2"}));
    QListWidget list;
    list.addItem(QStringLiteral("stale"));
    // A1 is dated in January, but A2 continues it, so the period has no open advance. The list
    // must also lose the entry it held before, even when nothing new is put in.
    InvoiceAdvance::fillOpenAdvances(&list, true, QDate(2026, 1, 1), QDate(2026, 1, 31));
    EXPECT_EQ(list.count(), 0);
}

// What each kind of the chain prints: the header dates, the settlement and the amount to pay.
TEST_F(InvoiceAdvanceTest, EachKindPrintsItsSettlement)
{
    // 1 000 net at 23 % is 1 230,00. A first advance has nothing before it, so the settlement
    // block is expected to be absent.
    auto first = makeAdvance(QStringLiteral("Z/1/2026"), QString(), 0,
                             {{"T1", "Zaliczka na naprawę", 1, 1000, "23"}}, QDate(2026, 3, 1));
    ASSERT_TRUE(first->save(false));
    printToPdf(*first, QStringLiteral("Zaliczkowa_nowa"));
    EXPECT_TRUE(printed("LabelHeaderDates").contains(QStringLiteral("Data otrzymania zaliczki:")));
    EXPECT_EQ(printed("lblToPay"), QStringLiteral("Do zapłaty:"));
    EXPECT_EQ(printed("MemoHeaderRozliczenie"), QStringLiteral("<not printed>"));
    EXPECT_EQ(printed("MemoNumber"), QStringLiteral("zaliczkowa nr Z/1/2026"));
    EXPECT_EQ(printed("MemoSummaryValue"), QStringLiteral("1 230,00 zł"));

    auto second = makeAdvance(QStringLiteral("Z/2/2026"), QStringLiteral("Z/1/2026"), 1,
                              {{"T1", "Zaliczka na naprawę", 1, 500, "23"}}, QDate(2026, 3, 10));
    ASSERT_TRUE(second->save(false));
    printToPdf(*second, QStringLiteral("Zaliczkowa_kontynuacja"));
    EXPECT_EQ(printed("MemoHeaderRozliczenie"), QStringLiteral("Poprzednie faktury zaliczkowe"));
    EXPECT_EQ(printedAll("MemoHistoryNumber"), QStringList{"Z/1/2026 z dnia 01.03.2026"});
    EXPECT_EQ(printedAll("MemoHistoryGross"), QStringList{"1 230,00"});
    EXPECT_EQ(printed("MemoFooterRozliczenie"), QStringLiteral("W sumie"));
    // The footer of a continuation adds up all advances so far, this one included: 1 230 + 500 ×
    // 1,23 = 1 845,00.
    EXPECT_EQ(printed("MemoFinalGross"), QStringLiteral("1 845,00"));
    EXPECT_EQ(printed("lblToPay"), QStringLiteral("Do zapłaty:"));

    // The final invoice is made out over the whole order, 4 000 net or 4 920 gross. Less the
    // advances of 1 230 and 615 it leaves 3 075,00, the value in the footer, the summary and the
    // amount due alike.
    auto last = makeAdvance(QStringLiteral("Z/3/2026"), QStringLiteral("Z/2/2026"), 2,
                            {{"T1", "Naprawa silnika", 1, 4000, "23"}}, QDate(2026, 3, 20));
    ASSERT_TRUE(last->save(false));
    const QString file = printToPdf(*last, QStringLiteral("Zaliczkowa_koncowa"));
    EXPECT_TRUE(printed("LabelHeaderDates").contains(QStringLiteral("Data dostawy/wyk. usługi:")));
    EXPECT_EQ(printed("MemoNumber"), QStringLiteral("nr Z/3/2026"));
    EXPECT_EQ(printed("MemoHeaderRozliczenie"),
              QStringLiteral("Rozliczenie poprzednich faktur zaliczkowych"));
    // The history is printed oldest first and with a minus sign, since a final invoice deducts
    // what a continuation lists as positive.
    EXPECT_EQ(printedAll("MemoHistoryGross"), (QStringList{"-1 230,00", "-615,00"}));
    EXPECT_EQ(printed("MemoFooterRozliczenie"), QStringLiteral("Pozostało"));
    EXPECT_EQ(printed("MemoFinalGross"), QStringLiteral("3 075,00"));
    EXPECT_EQ(printed("lblToPay"), QStringLiteral("Do dopłaty"));
    EXPECT_EQ(printed("MemoSummaryValue"), QStringLiteral("3 075,00 zł"));
    EXPECT_DOUBLE_EQ(last->getAmountDue(false), 3075.0);
    const QString pdf = pdfText(file);
    EXPECT_TRUE(pdf.contains(QStringLiteral("Rozliczenie poprzednich faktur zaliczkowych")))
        << pdf.toStdString();
}

// Advances that exceed the final invoice's value: money goes back, the amount due is positive.
TEST_F(InvoiceAdvanceTest, AFinalInvoiceBelowItsAdvancesPaysBack)
{
    storeRow("Z/1", "", "Z/1", 1230, "2026-03-01");
    storeRow("Z/2", "Z/1", "Z/1", 615, "2026-03-05");
    // The advances come to 1 230 + 615 = 1 845, while the final invoice is worth only 1 230, a
    // difference of −615.
    auto last = makeAdvance(QStringLiteral("Z/3"), QStringLiteral("Z/2"), 2,
                            {{"T1", "Naprawa", 1, 1000, "23"}}, QDate(2026, 3, 20));
    EXPECT_DOUBLE_EQ(last->getAmountDue(false), 615.0);
    printToPdf(*last, QStringLiteral("Zaliczkowa_zwrot"));
    EXPECT_EQ(printed("lblToPay"), QStringLiteral("Do zwrotu:"));
    // The settlement keeps the sign of the result; the summary drops it, because the caption "Do
    // zwrotu:" already tells the direction.
    EXPECT_EQ(printed("MemoFinalGross"), QStringLiteral("-615,00"));
    EXPECT_EQ(printed("MemoSummaryValue"), QStringLiteral("615,00 zł"));
}

// A final invoice that names no earlier advance still prints its amount to pay.
TEST_F(InvoiceAdvanceTest, AFinalInvoiceWithoutEarlierAdvancesPrintsItsSummary)
{
    // The empty previous number leaves no chain to walk, so the full 1 000 × 1,23 = 1 230,00 stays
    // to be paid.
    auto last
        = makeAdvance(QStringLiteral("Z/7"), QString(), 2, {{"T1", "Naprawa", 1, 1000, "23"}});
    printToPdf(*last, QStringLiteral("Zaliczkowa_koncowa_sama"));
    EXPECT_EQ(printed("MemoHeaderRozliczenie"), QStringLiteral("<not printed>"));
    EXPECT_EQ(printed("MemoSummaryValue"), QStringLiteral("1 230,00 zł"));
    EXPECT_EQ(printed("lblToPay"), QStringLiteral("Do dopłaty"));
}

TEST_F(InvoiceAdvanceTest, ABrokenChainIsToldAndNotPrintedAsSettled)
{
    storeRow("B1", "", "B1", 100);
    storeRow("C2", "B2", "B1", 100);
    auto last = makeAdvance(QStringLiteral("C3"), QStringLiteral("C2"), 2,
                            {{"T1", "Naprawa", 1, 1000, "23"}});
    // Emptied after the invoice is built, so the single message counted below comes from
    // prepare().
    messages.clear();
    const auto [ok, file] = last->prepare(omPdfIntoDataFolder, pkSingle);
    // No file is made at all: a printout without the lost advance would show too much left to pay.
    EXPECT_FALSE(ok);
    EXPECT_TRUE(file.isEmpty());
    ASSERT_EQ(messages.texts().size(), 1);
    // The message has to name B2, the number that cannot be found, and not C2, which is stored and
    // refers to it.
    EXPECT_TRUE(messages.texts().front().contains(QStringLiteral("B2")));
}

// A chain of 20 advances: the history a final invoice prints is read in one walk.
TEST_F(InvoiceAdvanceTest, AChainOfTwentyIsWalkedWhole)
{
    // Each row names the one before it, and the first none. Every row is a day later than the last
    // and shares the main number N/1, so nothing stops the walk early.
    for (int i = 1; i <= 20; ++i)
        storeRow(QStringLiteral("N/%1").arg(i),
                 i == 1 ? QString() : QStringLiteral("N/%1").arg(i - 1), QStringLiteral("N/1"), 123,
                 QDate(2026, 1, 1).addDays(i).toString(Qt::ISODate));
    const AdvanceChain chain = AdvanceChain::walk(QStringLiteral("N/20"));
    EXPECT_EQ(chain.rows().size(), 20);
    EXPECT_EQ(chain.end(), AdvanceChain::End::Start);
    // The walk runs from N/20 back to N/1, and the history turns it round into the order of issue.
    // With false the amounts keep their sign.
    const QList<AdvanceChainRow> history = advanceHistoryRows(chain, false);
    EXPECT_EQ(history.front().number, QStringLiteral("N/1"));
    EXPECT_EQ(history.back().number, QStringLiteral("N/20"));
}

} // namespace

// Advance for 1 × 189.90 net at 23 % (VAT 189.90 × 23 % = 43.68, gross 233.58), final invoice
// for 2 × 189.90 (order 379.80 / 87.35 / 467.15). The final invoice prints what is left as the
// order less the advance, 189.90 / 43.67 / 233.57 (art. 106f ust. 3), and its register row,
// which the JPK files read, carries the same: 43.68 + 43.67 = 87.35, the order's tax.
TEST_F(InvoiceAdvanceTest, AFinalInvoicePrintsAndRegistersItsOrderLessItsAdvance)
{
    auto first = makeAdvance(QStringLiteral("Z/1"), QString(), 0,
                             {{"T1", "Opona", 1, 189.90, "23"}}, QDate(2026, 3, 1));
    // Saved before the final invoice is built, which looks its predecessor up in the database.
    ASSERT_TRUE(first->save(false));
    auto last = makeAdvance(QStringLiteral("Z/2"), QStringLiteral("Z/1"), 2,
                            {{"T1", "Opona", 2, 189.90, "23"}}, QDate(2026, 3, 20));
    ASSERT_TRUE(last->save(false));
    printToPdf(*last, QStringLiteral("Zaliczkowa_koncowa_grosz"));
    EXPECT_EQ(printed("MemoFooterRozliczenie"), QStringLiteral("Pozostało"));
    EXPECT_EQ(printed("MemoFinalNet"), QStringLiteral("189,90"));
    EXPECT_EQ(printed("MemoFinalVat"), QStringLiteral("43,67"));
    EXPECT_EQ(printed("MemoFinalGross"), QStringLiteral("233,57"));
    // The same row is read through three views, which must agree to the grosz.
    const char *registers[]
        = {"V_REG_ADVANCE_FINAL", "V_REG_ADVANCE_FINAL_JPK", "V_REJESTR_FAKTUR_ALL_SUMAN"};
    for (const char *view : registers) {
        SCOPED_TRACE(view);
        // Joins the three amounts into one text. The casts fix two decimals, so the comparison is
        // exact and a failure shows all the amounts together.
        const auto row = [&](const char *number) {
            return scalar(QStringLiteral("SELECT CAST(KWOTA_NETTO_STAWKA_23 AS NUMERIC(18,2)) || "
                                         "'|' || CAST(KWOTA_VAT_STAWKA_23 AS NUMERIC(18,2)) || "
                                         "'|' || CAST(KWOTA_BRUTTO AS NUMERIC(18,2)) FROM %1 "
                                         "WHERE NR_FAKTURY = '%2'")
                              .arg(QString::fromLatin1(view), QString::fromLatin1(number)));
        };
        // The advance keeps its own tax in each view: the odd grosz is settled in the final
        // invoice's row, not by changing this one.
        EXPECT_EQ(row("Z/1"), QStringLiteral("189.90|43.68|233.58"));
        EXPECT_EQ(row("Z/2"), QStringLiteral("189.90|43.67|233.57"));
    }
}

// IE/1, an advance of 1000 EUR at 23 % at 4,3000 (4300.00 / 989.00 zł, 5289.00), and IE/2, the
// final invoice in złoty over the order restated, 8502.40 / 1955.55 / 10457.95: the advance
// comes off in złoty at its own rate, so the printout, the amount due and the register all say
// 8502.40 − 4300.00 = 4202.40, 1955.55 − 989.00 = 966.55, 10457.95 − 5289.00 = 5168.95 (not
// the euro off the złoty, 7502.40 / 1725.55 / 9227.95).
TEST_F(InvoiceAdvanceTest, AFinalInvoiceInZlotyTakesAForeignCurrencyAdvanceOffAtItsOwnRate)
{
    auto first
        = makeAdvance(QStringLiteral("IE/1"), QString(), 0, {{"T1", "Naprawa", 1, 1000, "23"}},
                      QDate(2026, 3, 1), QStringLiteral("EUR"), 4.3);
    ASSERT_TRUE(first->save(false));
    auto last = makeAdvance(QStringLiteral("IE/2"), QStringLiteral("IE/1"), 2,
                            {{"T1", "Naprawa", 1, 8502.40, "23"}}, QDate(2026, 3, 20));
    ASSERT_TRUE(last->save(false));
    // The amount is a sum of doubles, so it is compared within a tiny tolerance and not for
    // equality; the tolerance is far below a grosz.
    EXPECT_NEAR(last->getAmountDue(false), 5168.95, 1e-9);

    // The walk starts at the advance itself, so the history holds just that row. It is asked for
    // in złoty at rate 1 and negated, as the final invoice deducts it: 1 000 × 4,3 = 4 300 and 230
    // × 4,3 = 989.
    const QList<AdvanceChainRow> history = advanceHistoryRows(
        AdvanceChain::walk(QStringLiteral("IE/1")), true, QStringLiteral("zł"), 1.0);
    ASSERT_EQ(history.size(), 1);
    EXPECT_NEAR(history.front().net, -4300.00, 1e-9);
    EXPECT_NEAR(history.front().vat, -989.00, 1e-9);
    EXPECT_NEAR(history.front().gross, -5289.00, 1e-9);

    printToPdf(*last, QStringLiteral("Zaliczkowa_koncowa_euro"));
    EXPECT_EQ(printed("MemoFinalNet"), QStringLiteral("4 202,40"));
    EXPECT_EQ(printed("MemoFinalVat"), QStringLiteral("966,55"));
    EXPECT_EQ(printed("MemoFinalGross"), QStringLiteral("5 168,95"));
    // The register is read last, to show that the stored rows lead to the same three amounts as
    // the page.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(KWOTA_NETTO_STAWKA_23 AS NUMERIC(18,2)) || '|' || "
                                    "CAST(KWOTA_VAT_STAWKA_23 AS NUMERIC(18,2)) || '|' || "
                                    "CAST(KWOTA_BRUTTO AS NUMERIC(18,2)) FROM "
                                    "V_REJESTR_FAKTUR_ALL_SUMAN WHERE NR_FAKTURY = 'IE/2'")),
              QStringLiteral("4202.40|966.55|5168.95"));
}

// An advance's amounts in a final invoice's currency: as they are in the same currency (the
// złoty under either of its names), in złoty at the advance's rate in another, each of net
// and VAT rounded and the gross their sum (or, priced from gross, the gross converted), then
// at the final invoice's rate when that is not złoty.
TEST(AdvanceRowInCurrency, ConvertsOnlyAnAdvanceInAnotherCurrency)
{
    // The conversion works on values alone, so the cases run without the fixture and its database.
    const struct
    {
        const char *currency;
        double rate;
        // Tells which amount is converted directly, net or gross. With the gross as basis the net
        // is the remainder: 5289.02 − 989.00 = 4300.02.
        bool grossBasis;
        // An empty code stands for złoty, as the case priced from gross shows.
        const char *finalCurrency;
        double finalRate;
        double net, vat, gross; // expected
    } cases[] = {
        {"zł", 1, false, "PLN", 1, 1000.005, 230.00, 1230.005},
        {"EUR", 4.3, false, "EUR", 4.25, 1000.005, 230.00, 1230.005},
        // 1000.005 × 4.3 = 4300.0215 → 4300.02; 230.00 × 4.3 = 989.00; gross their sum.
        {"EUR", 4.3, false, "PLN", 1, 4300.02, 989.00, 5289.02},
        // Priced from gross: 1230.005 × 4.3 = 5289.0215 → 5289.02, the gross converted whole.
        {"EUR", 4.3, true, "", 1, 4300.02, 989.00, 5289.02},
        // In USD at 5.0: 4300.02 / 5 = 860.004 → 860.00, 989 / 5 = 197.80, 5289.02 / 5 =
        // 1057.804 → 1057.80.
        {"EUR", 4.3, false, "USD", 5.0, 860.00, 197.80, 1057.80},
    };
    for (const auto &c : cases) {
        // One operand has to be a std::string, as two character pointers cannot be added.
        SCOPED_TRACE(std::string(c.currency) + " to " + c.finalCurrency);
        AdvanceChainRow row;
        // The third decimal is deliberate: an amount in the same currency must come back as
        // 1000.005, untouched by rounding, while a converted one is rounded to two places.
        row.net = 1000.005;
        row.vat = 230.00;
        row.gross = 1230.005;
        row.currency = QString::fromUtf8(c.currency);
        row.rate = c.rate;
        row.grossBasis = c.grossBasis;
        const AdvanceChainRow converted
            = advanceRowInCurrency(row, QString::fromUtf8(c.finalCurrency), c.finalRate);
        // The tolerance allows for floating-point error only; a result left at 4300.0215 instead
        // of 4300.02 would fail.
        EXPECT_NEAR(converted.net, c.net, 1e-9);
        EXPECT_NEAR(converted.vat, c.vat, 1e-9);
        EXPECT_NEAR(converted.gross, c.gross, 1e-9);
    }
}

/*
 * Builds small report templates in code, lays them out with layoutReport and checks the placed
 * items: their page, position, lines and printed text. The helpers memo and band make the parts,
 * and two larger templates serve several tests: a list with sums per page and a long text that
 * runs over pages. Most expectations come from what the pages print, read back as amounts or
 * lines, so that totals are compared with the rows a reader would add up. Templates are filled
 * before layoutReport is called, and their hooks run during that call.
 */
#include <Converter.h>
#include <ReportModel.h>
#include <ReportText.h>

#include <gtest/gtest.h>

namespace {

// The rectangle is given as left, top, width and height, with the top measured from the top of the
// band that holds the memo.
ReportObject memo(const QString &name, const QRectF &rect, const QString &text,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    ReportObject o;
    o.kind = ReportObjectKind::Memo;
    o.name = name;
    o.rect = rect;
    o.text = text;
    o.alignment = alignment;
    return o;
}

// Sets only the kind, name and height; the caller switches on stretching, splitting or child bands
// before adding the band to a model.
ReportBand band(ReportBandKind kind, const QString &name, double height)
{
    ReportBand b;
    b.kind = kind;
    b.name = name;
    b.height = height;
    return b;
}

// A list with page totals: the carried sum at the top of each page, the page
// sum and the running total at the bottom, the grand total after the rows.
ReportTemplateModel listTemplate(int rows)
{
    ReportTemplateModel model("Lista");
    ReportBand header = band(ReportBandKind::PageHeader, "Naglowek", 20);
    header.objects.push_back(
        memo("MemoCarried", {0, 0, 300, 18}, "Z przeniesienia: [CarriedSum(Netto)]"));
    header.objects.back().displayFormat = "#,##0.00";
    // The model stores a copy of the band, so its objects have to be complete before this line.
    // The same holds for every band below.
    model.bands.push_back(header);

    ReportBand columns = band(ReportBandKind::DataHeader, "Kolumny", 18);
    // The heading is tied to the row band by name, so this text must match the name "Wiersze"
    // given to that band below.
    columns.masterBand = "Wiersze";
    columns.reprintOnNewPage = true;
    columns.objects.push_back(memo("HeaderLp", {0, 0, 40, 18}, "Lp."));
    model.bands.push_back(columns);

    ReportBand rowBand = band(ReportBandKind::MasterData, "Wiersze", 18);
    rowBand.dataSet = "Items";
    rowBand.objects.push_back(memo("RowLp", {0, 0, 40, 18}, "[Line#]"));
    rowBand.objects.push_back(memo("RowName", {40, 0, 400, 18}, "[Items.\"NAZWA\"]"));
    rowBand.objects.push_back(
        memo("RowValue", {440, 0, 200, 18}, "[Items.\"NETTO\"]", Qt::AlignRight | Qt::AlignTop));
    // back() is the memo added last, so the format must be set before another memo is pushed, or
    // it would land on the wrong one.
    rowBand.objects.back().displayFormat = "#,##0.00";
    model.bands.push_back(rowBand);

    ReportBand footer = band(ReportBandKind::DataFooter, "Razem", 20);
    // The footer hangs on the same row band as the heading; with no rows neither of them prints.
    footer.masterBand = "Wiersze";
    footer.objects.push_back(memo("MemoTotal", {0, 0, 640, 18}, "Razem: [Sum(Netto)]"));
    footer.objects.back().displayFormat = "#,##0.00";
    model.bands.push_back(footer);

    ReportBand pageFooter = band(ReportBandKind::PageFooter, "Stopka", 40);
    pageFooter.objects.push_back(memo("MemoPageSum", {0, 0, 300, 18}, "[PageSum(Netto)]"));
    pageFooter.objects.back().displayFormat = "#,##0.00";
    pageFooter.objects.push_back(memo("MemoRunning", {300, 0, 300, 18}, "[RunningSum(Netto)]"));
    pageFooter.objects.back().displayFormat = "#,##0.00";
    pageFooter.objects.push_back(
        memo("MemoPage", {0, 20, 300, 18}, "Strona [Page#]/[TotalPages#]"));
    model.bands.push_back(pageFooter);

    // Gives the name Netto to the amount of each "Wiersze" row. Sum, PageSum, CarriedSum and
    // RunningSum in the memos above all refer to this one entry.
    model.aggregates.push_back(ReportAggregate{"Netto", "Wiersze", "[Items.\"NETTO\"]"});

    auto items = std::make_shared<ReportDataset>("Items", QStringList{"NAZWA", "NETTO"});
    // Multiples of 1.25 have at most two decimals and are exact in binary, so rounding cannot blur
    // the sums: rows 1, 2 and 3 give 1.25, 2.50 and 3.75. With zero rows the dataset is bound but
    // empty.
    for (int i = 1; i <= rows; ++i)
        items->appendRow(QVariantList{QString("Pozycja %1").arg(i), i * 1.25});
    model.bindDataset(items);
    return model;
}

// The amount at the end of a printed text ("Z przeniesienia: 1 234,50").
double amountOf(const PlacedItem *item)
{
    // A missing item gives -1 instead of a crash; the list's own amounts are never negative, so a
    // comparison with them fails.
    if (!item)
        return -1;
    const QString text = item->plainText;
    // Takes what follows the last colon, or the whole text when there is none, so one helper reads
    // both "Razem: 0,03" and a bare "1,25".
    const qsizetype colon = text.lastIndexOf(':');
    return parseAmount(colon < 0 ? text : text.mid(colon + 1), 2);
}

TEST(ReportLayout, ThousandRowsCarryTheirSumsFromPageToPage)
{
    const PageModel pages = layoutReport(listTemplate(1000));
    ASSERT_GT(pages.pageCount(), 10);

    // Holds the sum of all earlier pages. At the top of a page it must equal the carried sum; once
    // the page's rows are added it must equal the running sum at the bottom.
    double carried = 0;
    // Declared outside the page loop because line numbers go on from page to page and do not
    // restart.
    int expectedLine = 1;
    for (int p = 0; p < pages.pageCount(); ++p) {
        SCOPED_TRACE(p);
        // Every page repeats the column heading and numbers itself.
        EXPECT_EQ(pages.itemsNamed("HeaderLp", p).size(), 1u);
        EXPECT_EQ(pages.firstNamed("MemoPage", p)->plainText,
                  QString("Strona %1/%2").arg(p + 1).arg(pages.pageCount()));
        EXPECT_DOUBLE_EQ(amountOf(pages.firstNamed("MemoCarried", p)), carried);

        double pageSum = 0;
        // MemoPageSum sits at the very top of the footer band, so its top is the limit that no row
        // may cross.
        const double footerTop = pages.firstNamed("MemoPageSum", p)->rect.top();
        const auto lps = pages.itemsNamed("RowLp", p);
        ASSERT_FALSE(lps.empty());
        for (const PlacedItem *lp : lps) {
            EXPECT_EQ(lp->plainText.toInt(), expectedLine++);
            EXPECT_LE(lp->rect.bottom(), footerTop + 0.01);
        }
        // The page sum is rebuilt from the printed amounts, not from the dataset, so it checks
        // what a reader would add up.
        for (const PlacedItem *value : pages.itemsNamed("RowValue", p))
            pageSum += amountOf(value);
        EXPECT_NEAR(amountOf(pages.firstNamed("MemoPageSum", p)), pageSum, 0.001);
        carried += pageSum;
        EXPECT_NEAR(amountOf(pages.firstNamed("MemoRunning", p)), carried, 0.001);
    }
    // The counter is raised after each match, so a thousand rows leave it at 1001; a lost or
    // repeated row would have broken the sequence.
    EXPECT_EQ(expectedLine, 1001);
    // 1.25 * (1 + ... + 1000)
    EXPECT_EQ(pages.firstNamed("MemoTotal")->plainText, "Razem: 625 625,00");
    // The grand total must stand on the last page; page indexes count from zero.
    EXPECT_EQ(pages.pagesWithText("Razem: ").back(), pages.pageCount() - 1);
}

TEST(ReportLayout, OneRowFitsOnOnePage)
{
    // On the only page nothing is carried in, so the carried sum prints as 0,00 and is not left
    // blank, and the page sum is the one row's 1 * 1.25.
    const PageModel pages = layoutReport(listTemplate(1));
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.firstNamed("MemoPage")->plainText, "Strona 1/1");
    EXPECT_EQ(pages.firstNamed("MemoCarried")->plainText, "Z przeniesienia: 0,00");
    EXPECT_EQ(pages.firstNamed("MemoPageSum")->plainText, "1,25");
}

TEST(ReportLayout, EmptyDatasetPrintsNeitherHeaderNorFooter)
{
    const PageModel pages = layoutReport(listTemplate(0));
    // Even without rows there is one page, not an empty document; only the heading and the total
    // tied to the rows are left out.
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_TRUE(pages.itemsNamed("HeaderLp").empty());
    EXPECT_TRUE(pages.itemsNamed("MemoTotal").empty());
}

TEST(ReportLayout, LongTextStretchesItsBandAndPushesWhatIsBelow)
{
    ReportTemplateModel model("Stretch");
    ReportBand b = band(ReportBandKind::ReportTitle, "Tytul", 60);
    // Both the band and the memo are set to stretch: the memo grows with its text and the band
    // grows with the memo.
    b.stretch = true;
    b.objects.push_back(memo("MemoLong", {0, 0, 300, 18}, "[sDlugi]"));
    b.objects.back().stretch = true;
    b.objects.push_back(memo("MemoBelow", {0, 30, 300, 18}, "pod spodem"));
    b.objects.push_back(memo("MemoBeside", {400, 30, 100, 18}, "obok"));
    model.bands.push_back(b);
    ReportBand next = band(ReportBandKind::Summary, "Dalej", 20);
    next.objects.push_back(memo("MemoNext", {0, 0, 300, 18}, "dalej"));
    model.bands.push_back(next);
    QString longText;
    for (int i = 0; i < 100; ++i)
        longText += QString::fromUtf8("Zażółć & <gęślą> \"jaźń\" ");
    // The repeated phrase gives 2400 characters, cut here to 1000. Its ampersand, angle brackets
    // and quotes must come through as plain text, since the memo does not allow tags.
    model.setVariable("sDlugi", longText.left(1000));

    const PageModel pages = layoutReport(model);
    ASSERT_EQ(pages.pageCount(), 1);
    const PlacedItem *longMemo = pages.firstNamed("MemoLong");
    ASSERT_TRUE(longMemo);
    EXPECT_GT(longMemo->lines.size(), 10u);
    EXPECT_GT(longMemo->rect.height(), 150);
    // Nothing is lost: the lines hold every word of the text.
    EXPECT_EQ(QString(longMemo->plainText).replace('\n', ' ').simplified(),
              longText.left(1000).simplified());
    // The memo was designed 18 high, so anything beyond that is growth. Were it 198 high, the
    // growth would be 180 and MemoBelow, designed 30 lower, would start 210 below its top.
    const double growth = longMemo->rect.height() - 18;
    EXPECT_NEAR(pages.firstNamed("MemoBelow")->rect.top() - longMemo->rect.top(), 30 + growth,
                0.01);
    // An object not under the grown memo stays where it was.
    EXPECT_NEAR(pages.firstNamed("MemoBeside")->rect.top() - longMemo->rect.top(), 30, 0.01);
    // The following band starts after the grown height, not after the designed 60; the small
    // tolerance absorbs rounding.
    EXPECT_GE(pages.firstNamed("MemoNext")->rect.top(),
              pages.firstNamed("MemoBelow")->rect.bottom() - 0.01);
}

TEST(ReportLayout, HiddenRowsOfAStretchBandCloseUp)
{
    ReportTemplateModel model("Collapse");
    ReportBand b = band(ReportBandKind::Summary, "Podsumowanie", 60);
    b.stretch = true;
    b.objects.push_back(memo("Label1", {0, 0, 100, 20}, "Do zapłaty:"));
    b.objects.push_back(memo("Value1", {100, 0, 100, 20}, "1,00"));
    b.objects.push_back(memo("Label2", {0, 20, 100, 20}, "Zlecenie:"));
    b.objects.push_back(memo("Value2", {100, 20, 100, 20}, "[sZlecenie]"));
    // The variable sZlecenie is never set, so the memo comes out empty and hides itself, while its
    // label has to be hidden by hand below.
    b.objects.back().hideIfEmpty = true;
    b.objects.push_back(memo("Label3", {0, 40, 100, 20}, "Konto:"));
    b.objects.push_back(memo("Value3", {100, 40, 100, 20}, "PL 00"));
    model.bands.push_back(b);
    // The object is looked up in the model because the model holds its own copy of the band;
    // changing b at this point would have no effect.
    model.findObject("label2")->visible = false;

    const PageModel pages = layoutReport(model);
    EXPECT_FALSE(pages.firstNamed("Label2"));
    EXPECT_FALSE(pages.firstNamed("Value2"));
    // Designed 40 below the first row, the third ends up 20 below it, as the hidden row's 20 units
    // are taken out. Label and value must move alike, or the row would come apart.
    EXPECT_NEAR(pages.firstNamed("Label3")->rect.top() - pages.firstNamed("Label1")->rect.top(), 20,
                0.01);
    EXPECT_NEAR(pages.firstNamed("Value3")->rect.top() - pages.firstNamed("Value1")->rect.top(), 20,
                0.01);
}

TEST(ReportLayout, NamesAreFoundWithoutLetterCaseAndTheFirstWins)
{
    ReportTemplateModel model("Names");
    ReportBand a = band(ReportBandKind::ReportTitle, "BandA", 20);
    a.objects.push_back(memo("MemoX", {0, 0, 10, 10}, "pierwszy"));
    model.bands.push_back(a);
    ReportBand b = band(ReportBandKind::Summary, "BandB", 20);
    // The same name as in the first band apart from letter case; a lookup must return the object
    // of the earlier band.
    b.objects.push_back(memo("memox", {0, 0, 10, 10}, "drugi"));
    model.bands.push_back(b);

    ASSERT_TRUE(model.findObject("MEMOX"));
    EXPECT_EQ(model.findObject("MEMOX")->text, "pierwszy");
    EXPECT_TRUE(model.findBand("banda"));
    // Bands and objects are searched apart, so a band's name finds no object.
    EXPECT_FALSE(model.findObject("BandA"));
    EXPECT_FALSE(model.findObject("Brak"));
    // The kinds are 1 for the page, 2 for a band, 3 for an object and 0 for an unknown name. The
    // page's name is known although the test adds no such component.
    EXPECT_EQ(model.componentKind("reportpage"), 1);
    EXPECT_EQ(model.componentKind("bandb"), 2);
    EXPECT_EQ(model.componentKind("MemoX"), 3);
    EXPECT_EQ(model.componentKind("Brak"), 0);

    model.setVariable("VarA", 1);
    // Overwrites the first value instead of adding a second entry, since the two names differ only
    // in case.
    model.setVariable("vara", 2);
    EXPECT_EQ(model.variables().size(), 1u);
    EXPECT_EQ(model.variable("VARA").toInt(), 2);
}

TEST(ReportLayout, ChildBandsFollowTheirParentAndKeepTogetherMovesTheChain)
{
    ReportTemplateModel model("Children");
    ReportBand filler = band(ReportBandKind::ReportTitle, "Filler", 900);
    filler.objects.push_back(memo("MemoFiller", {0, 0, 10, 10}, "x"));
    model.bands.push_back(filler);
    ReportBand parent = band(ReportBandKind::Summary, "Parent", 100);
    // Set on the parent alone, yet it covers the children that follow it: the two visible bands
    // need 100 + 100 units in one piece.
    parent.keepTogether = true;
    parent.childBand = "HiddenChild";
    parent.objects.push_back(memo("MemoParent", {0, 0, 100, 18}, "rodzic"));
    model.bands.push_back(parent);
    ReportBand hidden = band(ReportBandKind::Child, "HiddenChild", 30);
    // The hidden band is a link in the chain, from Parent to HiddenChild to Child. It prints
    // nothing, but the band it names must still follow.
    hidden.visible = false;
    hidden.childBand = "Child";
    hidden.objects.push_back(memo("MemoHidden", {0, 0, 100, 18}, "ukryty"));
    model.bands.push_back(hidden);
    ReportBand child = band(ReportBandKind::Child, "Child", 100);
    child.objects.push_back(memo("MemoChild", {0, 0, 100, 18}, "dziecko"));
    model.bands.push_back(child);

    const PageModel pages = layoutReport(model);
    ASSERT_EQ(pages.pageCount(), 2);
    // Parent and child together do not fit under the filler: both go to page 2.
    EXPECT_EQ(pages.itemsNamed("MemoParent", 1).size(), 1u);
    EXPECT_EQ(pages.itemsNamed("MemoChild", 1).size(), 1u);
    EXPECT_TRUE(pages.itemsNamed("MemoHidden").empty());
    // The child starts right under the parent, 100 below its top. Were the hidden band's height
    // counted, the distance would be 130.
    EXPECT_NEAR(pages.firstNamed("MemoChild")->rect.top()
                    - pages.firstNamed("MemoParent")->rect.top(),
                100, 0.01);
}

TEST(ReportLayout, HooksChangeOnlyTheLaidOutCopy)
{
    ReportTemplateModel model = listTemplate(3);
    // Receives the copy that is laid out, so RowName vanishes from the pages while the caller's
    // model keeps it visible, as checked below.
    model.beforeLayout = [](ReportTemplateModel &copy) {
        copy.findObject("RowName")->visible = false;
    };
    // Called with the band about to be printed and its row, counted from zero, so row 1 is the
    // second line. objects[0] is RowLp, the first memo pushed into that band.
    model.beforeBand = [](const ReportTemplateModel &, ReportBand &b, int row) {
        if (b.name == "Wiersze" && row == 1)
            b.objects[0].text = "drugi";
    };
    const PageModel pages = layoutReport(model);
    EXPECT_TRUE(pages.itemsNamed("RowName").empty());
    EXPECT_TRUE(model.findObject("RowName")->visible);
    const auto lps = pages.itemsNamed("RowLp");
    ASSERT_EQ(lps.size(), 3u);
    EXPECT_EQ(lps[1]->plainText, "drugi");
    // The third row prints its own number again, so a change made for one row must not carry over
    // to the next.
    EXPECT_EQ(lps[2]->plainText, "3");
}

TEST(ReportLayout, TaggedTextSwitchesBoldAndBack)
{
    ReportTemplateModel model("Tags");
    ReportBand b = band(ReportBandKind::ReportTitle, "Tytul", 20);
    b.objects.push_back(memo("MemoTags", {0, 0, 600, 18}, "Faktura nr <b>12/2026</b> z dnia"));
    b.objects.back().allowTags = true;
    b.objects.push_back(memo("MemoPlain", {0, 0, 600, 18}, "a <b> b"));
    model.bands.push_back(b);
    const PageModel pages = layoutReport(model);
    const PlacedItem *tags = pages.firstNamed("MemoTags");
    ASSERT_EQ(tags->lines.size(), 1u);
    // The tags cut the line into three runs: the text before, the bold number and the text after.
    // The tags themselves appear in no run.
    ASSERT_EQ(tags->lines[0].runs.size(), 3u);
    EXPECT_FALSE(tags->lines[0].runs[0].font.bold);
    EXPECT_TRUE(tags->lines[0].runs[1].font.bold);
    EXPECT_EQ(tags->lines[0].runs[1].text, "12/2026");
    EXPECT_FALSE(tags->lines[0].runs[2].font.bold);
    EXPECT_EQ(tags->plainText, "Faktura nr 12/2026 z dnia");
    // Without tags allowed, a "<b>" of the data is printed as it stands.
    EXPECT_EQ(pages.firstNamed("MemoPlain")->plainText, "a <b> b");
}

} // namespace

// Amounts of half a grosz print rounded up; the page sum, the carried sum and the
// total add what the rows print, never the raw values.
TEST(ReportLayout, TotalsAddTheRoundedAmountsTheRowsPrint)
{
    struct Case
    {
        std::vector<double> values;
        const char *total;
    };
    // In each case the rows are rounded first and then added. Twice 1.2349 prints as 1,23 + 1,23 =
    // 2,46, while the raw sum 2.4698 would print as 2,47. Negative halves round away from zero:
    // -0.005 prints as -0,01, so two of them make -0,02.
    const Case cases[] = {
        {{0.005, 0.005, 0.005}, "Razem: 0,03"},
        {{1.2349, 1.2349}, "Razem: 2,46"},
        {{-0.005, -0.005}, "Razem: -0,02"},
        {{10.125, -10.125, 0.335}, "Razem: 0,34"},
    };
    for (const Case &c : cases) {
        ReportTemplateModel model = listTemplate(0);
        auto items = std::make_shared<ReportDataset>("Items", QStringList{"NAZWA", "NETTO"});
        for (double v : c.values)
            items->appendRow(QVariantList{QString("x"), v});
        // Takes the place of the empty dataset bound by listTemplate, because it has the same
        // name, Items.
        model.bindDataset(items);
        const PageModel pages = layoutReport(model);
        double printed = 0;
        for (const PlacedItem *value : pages.itemsNamed("RowValue"))
            printed += amountOf(value);
        SCOPED_TRACE(c.total);
        EXPECT_EQ(pages.firstNamed("MemoTotal")->plainText, c.total);
        // The page sum must agree with the amounts read back from the rows, so the tolerance needs
        // to cover only the error of adding doubles.
        EXPECT_NEAR(amountOf(pages.firstNamed("MemoPageSum")), printed, 1e-9);
    }
}

namespace {

// A narrow band of a ten-thousand-character condition under a short title, with the page's header
// and footer, and a signature band after it.
ReportTemplateModel longConditionTemplate(const QString &conditionText, bool allowSplit)
{
    ReportTemplateModel model("Warunki");
    ReportBand header = band(ReportBandKind::PageHeader, "Naglowek", 30);
    header.objects.push_back(memo("MemoHeader", {0, 0, 300, 18}, "Karta"));
    model.bands.push_back(header);
    ReportBand title = band(ReportBandKind::ReportTitle, "Tytul", 40);
    // The title leads to the condition and the condition to the signature through childBand, so
    // the three print in this order.
    title.childBand = "Warunek";
    title.objects.push_back(memo("MemoTitle", {0, 0, 300, 30}, "Tytuł"));
    model.bands.push_back(title);
    ReportBand condition = band(ReportBandKind::Child, "Warunek", 24);
    condition.stretch = true;
    condition.allowSplit = allowSplit;
    condition.childBand = "Podpis";
    // Stands left of the condition at the same top. It does not stretch, so it belongs to the
    // first part only and must not be repeated on later pages.
    condition.objects.push_back(memo("MemoSign", {0, 6, 36, 16}, "§ 1"));
    ReportObject text = memo("MemoCondition", {36, 6, 300, 16}, conditionText);
    // Only this memo grows; its width of 300 decides where the lines wrap.
    text.stretch = true;
    condition.objects.push_back(text);
    model.bands.push_back(condition);
    ReportBand signature = band(ReportBandKind::Child, "Podpis", 60);
    signature.objects.push_back(memo("MemoSignature", {0, 30, 200, 18}, "podpis"));
    model.bands.push_back(signature);
    ReportBand footer = band(ReportBandKind::PageFooter, "Stopka", 20);
    footer.objects.push_back(memo("MemoPage", {0, 0, 300, 18}, "Strona [Page#]/[TotalPages#]"));
    model.bands.push_back(footer);
    return model;
}

} // namespace

// A band taller than the room left continues on the next pages, cut between two lines of its
// text: every line once, in order, none below the bottom margin. A band that may not split
// moves to a new page first and is split only because it is taller than a whole page.
TEST(ReportLayout, ALongMemoRunsOverPagesLineByLine)
{
    QStringList words;
    // Each word has five characters plus a space, so n words take 6n - 1 characters and the loop
    // stops at 1667 words, or 10001 characters. The padding with zeros keeps a search for one word
    // from matching inside another.
    for (int i = 1; words.join(u' ').size() < 10000; ++i)
        words << QString("w%1").arg(i, 4, 10, QChar(u'0'));
    // A few forced line breaks and an empty line among the wrapped ones.
    words[100] += "\n";
    words[500] += "\n\n";
    const QString condition = words.join(u' ');
    ASSERT_GE(condition.size(), 10000);
    // Lays the text out once without pages, at the same width of 300 as MemoCondition, so that it
    // wraps at the same places. Its lines are the reference for both passes below; changing the
    // width in only one place would break the comparison.
    const LaidOutText whole = layoutMemoText(condition, ReportFont(), 300, Qt::AlignLeft, true,
                                             false);
    QStringList expectedLines = whole.plainText.split(u'\n');

    for (const bool allowSplit : {true, false}) {
        SCOPED_TRACE(allowSplit);
        const ReportTemplateModel model = longConditionTemplate(condition, allowSplit);
        const PageModel pages = layoutReport(model);
        ASSERT_GE(pages.pageCount(), 3);
        const double bottomMargin = a4HeightUnits - 10 * reportUnitsPerMm;
        // The page footer is 20 high and ends at the bottom margin, so the condition has to stop
        // where the footer begins.
        const double footerTop = bottomMargin - 20;

        // The text starts on the first page under the title, or on its own page when the
        // band may not split.
        const auto first = pages.pagesWithText("w0001");
        ASSERT_EQ(first.size(), 1u);
        // When it may split, the condition uses the room left under the title on page 0. Otherwise
        // it first moves to page 1 and is split there.
        EXPECT_EQ(first.front(), allowSplit ? 0 : 1);
        EXPECT_EQ(pages.itemsNamed("MemoSign").size(), 1u);
        EXPECT_EQ(pages.pagesWithText("§ 1"), first);

        // Collects the lines of all parts in page order; comparing the list with the reference at
        // the end reveals a line that was lost, doubled or moved.
        QStringList printedLines;
        int lastPage = -1;
        for (int p = 0; p < pages.pageCount(); ++p) {
            SCOPED_TRACE(p);
            for (const PlacedItem &item : pages.pages[size_t(p)].items) {
                EXPECT_LE(item.rect.bottom(), bottomMargin + 0.01) << item.name.toStdString();
                for (const TextLine &line : item.lines)
                    EXPECT_LE(item.rect.top() + line.top + line.height, bottomMargin + 0.01);
            }
            const auto parts = pages.itemsNamed("MemoCondition", p);
            ASSERT_LE(parts.size(), 1u);
            for (const PlacedItem *part : parts) {
                lastPage = p;
                EXPECT_LE(part->rect.bottom(), footerTop + 0.01);
                // Each laid-out line matches one line of the plain text, the forced empty line
                // included, so cutting a memo must keep the two in step.
                EXPECT_EQ(part->plainText.split(u'\n').size(), qsizetype(part->lines.size()));
                printedLines << part->plainText.split(u'\n');
                // Each part's lines follow one another from its top.
                double y = memoGapY;
                // Line tops are measured from the top of their own part. A part cut from the
                // middle of the text therefore starts again at memoGapY instead of keeping its
                // offsets from the whole memo.
                for (const TextLine &line : part->lines) {
                    EXPECT_NEAR(line.top, y, 0.01);
                    y += line.height;
                }
                // The 30 is the height of the page header band. On the first page of the text the
                // title may stand in between, so that page is left out.
                if (p > first.front()) {
                    // The continuation starts right under the page header.
                    EXPECT_NEAR(part->rect.top(), pages.firstNamed("MemoHeader", p)->rect.top() + 30,
                                0.01);
                }
            }
            EXPECT_EQ(pages.firstNamed("MemoPage", p)->plainText,
                      QString("Strona %1/%2").arg(p + 1).arg(pages.pageCount()));
        }
        EXPECT_EQ(printedLines, expectedLines);
        // Every page from the first part to the last holds a part.
        for (int p = first.front(); p <= lastPage; ++p)
            EXPECT_EQ(pages.itemsNamed("MemoCondition", p).size(), 1u) << p;
        // The signature follows the last part of the text.
        const auto signature = pages.pagesWithText("podpis");
        // The signature prints once, after the whole text, and is the last thing in the report.
        ASSERT_EQ(signature.size(), 1u);
        EXPECT_EQ(signature.front(), pages.pageCount() - 1);
        // Whether the signature still fits under the last lines depends on the room left, so both
        // outcomes are accepted: below the text on the same page, or alone on the very next one.
        if (signature.front() == lastPage) {
            EXPECT_GT(pages.firstNamed("MemoSignature")->rect.top(),
                      pages.firstNamed("MemoCondition", lastPage)->rect.bottom());
        } else {
            EXPECT_EQ(signature.front(), lastPage + 1);
        }
    }
}

// A short band that fits on the page is never split, whether it may split or not.
TEST(ReportLayout, ABandThatFitsIsNotSplit)
{
    // Uses the same template with a text of two lines, so only the length differs from the test
    // above. The forced line break must survive in both passes.
    for (const bool allowSplit : {true, false}) {
        const PageModel pages = layoutReport(
            longConditionTemplate("krótki warunek\ndrugi wiersz", allowSplit));
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(pages.firstNamed("MemoCondition")->plainText, "krótki warunek\ndrugi wiersz");
    }
}

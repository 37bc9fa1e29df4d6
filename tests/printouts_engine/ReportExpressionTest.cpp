/*
 * Checks how the text of a memo, with its bracketed expressions, turns into the printed string. A
 * table of cases runs through one fixture, whose model holds variables of several types and a
 * small dataset, while the separate tests build their own model or context. Most checks need a
 * single call of evaluateMemoText; page numbers and page sums take two steps, where the first
 * leaves marks in the text and resolveDeferredTokens fills them in later.
 */
#include <ReportExpression.h>
#include <ReportModel.h>

#include <TestNames.h>
#include <gtest/gtest.h>

#include <QDate>

namespace {

// The strings are UTF-8 bytes, so the test decodes each with fromUtf8 before use. An empty format
// stands for a memo that has no display format.
struct ExpressionCase
{
    const char *text;
    const char *format;
    const char *expected;
};

class ReportExpressionTest : public ::testing::TestWithParam<ExpressionCase>
{
protected:
    // Runs anew for each case, so no case sees a model that another one has used.
    void SetUp() override
    {
        // The straight quotes are part of the stored value; the cases expect them gone while the
        // curly ones inside stay.
        model.setVariable("sNazwa", QString("\"Firma „Alfa” & <Beta>\""));
        model.setVariable("sWielo", QString("linia 1\nlinia 2"));
        model.setVariable("dKwota", 1234.5);
        model.setVariable("iRodzaj", 10);
        model.setVariable("bFlaga", true);
        model.setVariable("dData", QDate(2026, 3, 7));
        // The cases select no row, so they read the first one: NETTO gives 12,30 and not the long
        // amount of the second row.
        auto items = std::make_shared<ReportDataset>("Items", QStringList{"LP", "NAZWA", "NETTO"});
        items->appendRow(QVariantList{1, "Śruba M8", 12.3});
        items->appendRow(QVariantList{2, "Olej [5W30]", 12345678901234.56});
        model.bindDataset(items);
    }
    ReportTemplateModel model{"Test"};
};

TEST_P(ReportExpressionTest, EvaluatesMemoText)
{
    const ExpressionCase &c = GetParam();
    ExpressionContext context;
    context.model = &model;
    context.displayFormat = QString::fromUtf8(c.format);
    EXPECT_EQ(evaluateMemoText(QString::fromUtf8(c.text), context), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportExpressionTest,
    ::testing::Values(
        // Plain text is kept as it is.
        ExpressionCase{"Faktura VAT", "", "Faktura VAT"},
        // A string variable set as a literal prints without its straight quotes.
        ExpressionCase{"[sNazwa]", "", "Firma „Alfa” & <Beta>"},
        ExpressionCase{"Nabywca: [<sNazwa>]!", "", "Nabywca: Firma „Alfa” & <Beta>!"},
        // A text with a line feed was set without quotes and prints as it is.
        ExpressionCase{"[sWielo]", "", "linia 1\nlinia 2"},
        // Names are found without regard to letter case.
        ExpressionCase{"[IRODZAJ]/[get(<irodzaj>)]/[Get('iRodzaj')]", "", "10/10/10"},
        ExpressionCase{"[items.\"nazwa\"]", "", "Śruba M8"},
        ExpressionCase{"[dKwota]", "", "1234,5"},
        ExpressionCase{"[dKwota]", "#,##0.00 zł", "1 234,50 zł"},
        // A format without grouping keeps its decimals; the thousands still stand apart.
        ExpressionCase{"[dKwota]", "#0.00", "1 234,50"},
        ExpressionCase{"[Items.\"NETTO\"]", "#,##0.00", "12,30"},
        ExpressionCase{"[bFlaga]", "", "True"}, ExpressionCase{"[dData]", "", "07.03.2026"},
        // What no template or dataset holds prints nothing.
        ExpressionCase{"a[nieznana]b[Brak.\"POLE\"]c[Items.\"BRAK\"]", "", "abc"},
        ExpressionCase{"['stały tekst']", "", "stały tekst"},
        // An unclosed bracket is text.
        ExpressionCase{"cena [netto", "", "cena [netto"}),
    [](const ::testing::TestParamInfo<ExpressionCase> &testCase) {
        // The index goes in beside the text, so two cases with similar texts can still be told
        // apart.
        return testCaseName(testCase.index, testCase.param.text);
    });

// Near this amount neighbouring doubles lie about 0.002 apart, so the two decimals are still there
// to be printed.
TEST(ReportExpression, FourteenIntegerDigitsKeepTheirGrosze)
{
    ReportTemplateModel model("Test");
    auto items = std::make_shared<ReportDataset>("Items", QStringList{"NETTO"});
    items->appendRow(QVariantList{12345678901234.56});
    model.bindDataset(items);
    ExpressionContext context;
    context.model = &model;
    context.displayFormat = "#,##0.00";
    EXPECT_EQ(evaluateMemoText("[Items.\"NETTO\"]", context), "12 345 678 901 234,56");
}

TEST(ReportExpression, IteratedRowIsReadInsteadOfTheCurrentOne)
{
    ReportTemplateModel model("Test");
    auto items = std::make_shared<ReportDataset>("Items", QStringList{"LP"});
    items->appendRow(QVariantList{1});
    items->appendRow(QVariantList{2});
    model.bindDataset(items);
    ExpressionContext context;
    context.model = &model;
    EXPECT_EQ(evaluateMemoText("[Items.\"LP\"]", context), "1");
    // Row indexes count from zero, so 1 picks the row whose LP is 2. The key is in lower case
    // although the dataset is named Items. The line number is set apart from the row.
    context.rows.insert("items", 1);
    context.line = 2;
    EXPECT_EQ(evaluateMemoText("[Items.\"LP\"]:[Line#]", context), "2:2");
}

TEST(ReportExpression, PageTokensWaitForTheSecondPass)
{
    ExpressionContext first;
    first.deferPageTokens = true;
    first.displayFormat = "#,##0.00";
    const QString marked
        = evaluateMemoText("Strona [Page#]/[TotalPages#] suma [PageSum(Netto)]", first);
    ASSERT_TRUE(hasDeferredTokens(marked));
    // This context gets no display format, so the two decimals in "1 500,00" can come only from
    // the marks left by the first pass.
    ExpressionContext second;
    second.page = 2;
    second.totalPages = 5;
    second.aggregate = [](const QString &kind, const QString &name) {
        // Any other kind or name yields -1, which would show up in the printed text.
        return kind == "PageSum" && name == "Netto" ? 1500.0 : -1.0;
    };
    // The memo's display format applies to the sum, never to page numbers.
    EXPECT_EQ(resolveDeferredTokens(marked, second), "Strona 2/5 suma 1 500,00");
}

} // namespace

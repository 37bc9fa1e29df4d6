/*
 * Checks the named setters of the report wrapper by changing the invoice template through it and
 * reading the template's model directly. The form owns the templates, and a wrapper only points to
 * one of them, so changes stay after the wrapper is gone and a new wrapper reaches the same
 * component. Names are matched without regard to case, and a name the template does not have is
 * ignored.
 */
#include <Report.h>
#include <ReportComponent.h>
#include <TFormReports.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace {

// The order of the members matters: the form must exist before the template is fetched from it and
// before createReport() is called. Here invoice and report refer to the same template, so a change
// through one is visible through the other.
class ReportWrapper : public ::testing::Test
{
protected:
    TFormReports form;
    ReportComponent *invoice = form.getTemplate(rtFrxInvoice);
    std::unique_ptr<Report> report = createReport(rtFrxInvoice);

    const ReportObject *object(const QString &name) const
    {
        return invoice->model.findObject(name);
    }
};

TEST_F(ReportWrapper, UnknownNamesChangeNothing)
{
    // The whole page is laid out before and after the calls and its texts are compared, so a
    // setter that hit a wrong object and changed the printed text would be noticed.
    const PageModel before = layoutReport(invoice->model);
    report->setMemoText("NieMaTakiego", "x", true);
    report->setVisible("NieMaTakiego", false);
    report->setVisibleAndTop("NieMaTakiego", true, 5);
    report->setLeft("NieMaTakiego", 5);
    report->setWidth("NieMaTakiego", 5);
    report->setHeight("NieMaTakiego", 5);
    report->setFontSize("NieMaTakiego", 30);
    report->setPicture("NieMaTakiego", nullptr);
    report->setBackgroundPicture("NieMaTakiego", nullptr);
    report->setTopMargin("NieMaTakiego", 50);
    report->setBandChild("NieMaTakiego", "ReportSummary");
    report->setDataField("NieMaTakiego", "NAZWA");
    const PageModel after = layoutReport(invoice->model);
    EXPECT_EQ(after.pageTexts(0), before.pageTexts(0));
}

TEST_F(ReportWrapper, MemoTextShowsRoundBracketsAndHidesWhenBlank)
{
    // The lower-case name must still find MemoOrder. Square brackets in the text become round
    // ones, so "[12]" prints as "(12)".
    report->setMemoText("memoorder", "Zlecenie [12] z dnia [wczoraj]", true);
    EXPECT_EQ(object("MemoOrder")->text, "Zlecenie (12) z dnia (wczoraj)");
    EXPECT_TRUE(object("MemoOrder")->visible);

    // Text made only of spaces, tabs and line breaks counts as blank.
    report->setMemoText("MemoOrder", " \r\n\t  \n", true);
    EXPECT_FALSE(object("MemoOrder")->visible);
    // Without hide-if-empty the visibility stays as it was.
    report->setMemoText("MemoOrder", "  ", false);
    EXPECT_FALSE(object("MemoOrder")->visible);
    report->setVisible("MemoOrder", true);
    report->setMemoText("MemoOrder", "", false);
    EXPECT_TRUE(object("MemoOrder")->visible);
}

TEST_F(ReportWrapper, StringVariablesGetPolishQuotes)
{
    // Straight quotes inside the value become Polish ones, and the whole value is wrapped in
    // straight quotes. The C variant below changes the inner quotes in the same way but adds no
    // outer ones and keeps the line break.
    report->setStringVariable("sNazwa", "Firma \"Alfa\" i \"Beta\"");
    EXPECT_EQ(invoice->model.variable("SNAZWA").toString(), "\"Firma „Alfa” i „Beta”\"");
    report->setCStringVariable("sWiele", "a \"b\"\nc");
    EXPECT_EQ(invoice->model.variable("sWiele").toString(), "a „b”\nc");
    report->setIntVariable("iRodzaj", 10);
    report->setDoubleVariable("dSaldo", 12.5);
    report->setBoolVariable("VarHeaderStyle", true);
    EXPECT_EQ(invoice->model.variable("iRodzaj"), QVariant(10));
    EXPECT_EQ(invoice->model.variable("dSaldo"), QVariant(12.5));
    EXPECT_EQ(invoice->model.variable("VarHeaderStyle"), QVariant(true));
}

TEST_F(ReportWrapper, VisibleAndTopMovesAHiddenObjectToTheTop)
{
    report->setVisibleAndTop("MemoRecipientTitle", true, 90);
    EXPECT_TRUE(object("MemoRecipientTitle")->visible);
    EXPECT_EQ(object("MemoRecipientTitle")->rect.top(), 90);
    // When hiding, the given top of 120 is ignored and the object goes to 0, so it no longer takes
    // up its old place.
    report->setVisibleAndTop("MemoRecipientTitle", false, 120);
    EXPECT_FALSE(object("MemoRecipientTitle")->visible);
    EXPECT_EQ(object("MemoRecipientTitle")->rect.top(), 0);
}

TEST_F(ReportWrapper, PictureShowsExactlyWithAStream)
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    logo.save(&out, "PNG");
    QBuffer stream(&png);
    stream.open(QIODevice::ReadOnly);
    // The stream is left at its end on purpose: the picture must load wherever the caller stopped
    // reading or writing.
    stream.seek(png.size());
    report->setPicture("PictureLogoSeller", &stream);
    EXPECT_TRUE(object("PictureLogoSeller")->visible);
    EXPECT_EQ(object("PictureLogoSeller")->picture.size(), QSize(40, 20));
    report->setPicture("PictureLogoSeller", nullptr);
    EXPECT_FALSE(object("PictureLogoSeller")->visible);
    // A corrupt picture prints without it.
    QByteArray junk("not a picture");
    QBuffer bad(&junk);
    report->setPicture("PictureLogoSeller", &bad);
    EXPECT_FALSE(object("PictureLogoSeller")->visible);
}

TEST_F(ReportWrapper, BandsChildrenFontsAndMarginsByName)
{
    report->setBandChild("reportsummary", "ReportSignature");
    EXPECT_EQ(invoice->model.findBand("ReportSummary")->childBand, "ReportSignature");
    // An unknown child clears the link that was set before, whereas an unknown parent band, as
    // tested above, changes nothing.
    report->setBandChild("ReportSummary", "Brak");
    EXPECT_EQ(invoice->model.findBand("ReportSummary")->childBand, "");
    report->setFontSize("MasterDataItems", 11);
    EXPECT_EQ(invoice->model.findBand("MasterDataItems")->font->pointSize, 11);
    report->setTopMargin("reportpage", 25);
    EXPECT_EQ(invoice->model.page.topMargin, 25);
    report->setHeight("ReportSummary", 99);
    EXPECT_EQ(invoice->model.findBand("ReportSummary")->height, 99);
}

TEST_F(ReportWrapper, TheTemplateOutlivesItsWrapper)
{
    report->setMemoText("MemoOrder", "ZL/1", true);
    report.reset();
    EXPECT_EQ(object("MemoOrder")->text, "ZL/1");
    auto next = createReport(rtFrxInvoice);
    EXPECT_EQ(next->getFrxReport(), invoice);
}

TEST_F(ReportWrapper, OnlyTemplatesZeroToThirtyTwoExist)
{
    // The template numbers start at 0, so 33, checked below, is the first number past the end.
    for (int n = 0; n < reportTemplateCount; ++n)
        EXPECT_TRUE(form.getTemplate(n)) << n;
    EXPECT_FALSE(form.getTemplate(-1));
    EXPECT_FALSE(form.getTemplate(33));
    // The wrapper itself is still created for a number without a template. Its report pointer is
    // null, its setters do nothing, and the output is refused.
    auto none = createReport(33);
    EXPECT_FALSE(none->getFrxReport());
    none->setMemoText("MemoOrder", "x", true);
    QString name = "x";
    EXPECT_FALSE(outputReport(omPdfIntoDataFolder, none.get(), name, pkSingle));
}

} // namespace

/*
 * Checks the warranty dialog and the card printed from it against the fixture's database. A test
 * opens the form, edits its controls by object name and then either closes it with OK or Close or
 * asks it for a report. Printing the report yields a page model, read item by item, and a PDF,
 * read as text. What one form stores reaches the next because both are built on the same fixture
 * objects.
 */
#include "SideDocumentsFixture.h"

#include <Converter.h>
#include <RepWarranty.h>
#include <TMemoTav.h>
#include <TWarrantyForm.h>
#include <Warranty.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

class WarrantyCard : public SideDocumentsTest
{
protected:
    void SetUp() override
    {
        SideDocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be
        // checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // exec returns the error text, so an empty string means success. V2 gets a place other
        // than V1's Łódź, which makes a change of issuer visible in the place field.
        ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET MIEJSCOWOSC = 'Kraków', WIDOCZNY = 1, "
                                      "USUNIETY = 0 WHERE IDENT = 'V2'")),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET WIDOCZNY = 1 WHERE IDENT = 'V1'")),
                  QString());
    }
    std::unique_ptr<TWarrantyForm> open(const QString &ware = QStringLiteral("Olej 5W-30 / 1L"))
    {
        return std::make_unique<TWarrantyForm>(nullptr, ware, nullptr, &logger, ini.get(),
                                               &settings, configuration.get());
    }
    // Finds a child by its object name and its class, so renaming a widget in the form means
    // changing the name here too. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    template<class T>
    static T *control(QWidget &form, const char *name)
    {
        T *found = form.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

} // namespace

TEST_F(WarrantyCard, FirstOpeningShowsTheDefaultsTodayAndTheIssuersPlace)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Gwarancja"));
    EXPECT_EQ(control<QLabel>(*form, "lblWare")->text(), QStringLiteral("Olej 5W-30 / 1L"));
    EXPECT_EQ(control<QComboBox>(*form, "cbpVendor")->currentText(), QStringLiteral("V1"));
    EXPECT_EQ(control<QLineEdit>(*form, "edtPlace")->text(), QStringLiteral("Łódź"));
    EXPECT_EQ(control<QDateEdit>(*form, "dtpDate")->date(), QDate(2026, 3, 15));
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(form->paragraph(n)->toPlainText(), TWarrantyForm::defaultText(n)) << n;
    // The loop above compares the form only with its own defaults; this pins one of them to real
    // wording.
    EXPECT_TRUE(TWarrantyForm::defaultText(2).startsWith(
        QStringLiteral("Okres gwarancji wynosi 24 miesięcy na cały przedmiot Zided")));
    // The form has not been shown yet, so isVisible() would be false for every child. isHidden()
    // is true only for a button hidden on purpose.
    EXPECT_TRUE(control<QAbstractButton>(*form, "sbtnEmail")->isHidden());
    // Another issuer brings its place.
    control<QComboBox>(*form, "cbpVendor")->setCurrentText(QStringLiteral("V2"));
    form->cbpVendorChange();
    EXPECT_EQ(control<QLineEdit>(*form, "edtPlace")->text(), QStringLiteral("Kraków"));
    const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
    if (!keep.isEmpty()) {
        form->show();
        form->grab().save(keep + QStringLiteral("/warranty-dialog.png"));
    }
}

TEST_F(WarrantyCard, TextsAreKeptOnlyByOk)
{
    {
        // The block destroys this form before the next one opens, so the second can get the values
        // only from what OK stored.
        auto form = open();
        form->paragraph(3)->setPlainText(QStringLiteral("Własny warunek trzeci"));
        form->paragraph(7)->setPlainText(QString());
        control<QComboBox>(*form, "cbpPurchaser")->setCurrentText(QStringLiteral("K2"));
        control<QTabWidget>(*form, "pcWarrantyConditions")->setCurrentIndex(6);
        form->btnOkClick();
    }
    {
        auto form = open();
        EXPECT_EQ(form->paragraph(3)->toPlainText(), QStringLiteral("Własny warunek trzeci"));
        // An emptied paragraph comes back empty, not as the default: a stored empty text differs
        // from one never stored.
        EXPECT_EQ(form->paragraph(7)->toPlainText(), QString());
        EXPECT_EQ(form->paragraph(1)->toPlainText(), TWarrantyForm::defaultText(1));
        EXPECT_EQ(control<QComboBox>(*form, "cbpPurchaser")->currentText(), QStringLiteral("K2"));
        EXPECT_EQ(control<QTabWidget>(*form, "pcWarrantyConditions")->currentIndex(), 6);
        // Changed, then cancelled: the kept texts stay in force.
        form->paragraph(3)->setPlainText(QStringLiteral("nie zapisane"));
        control<QDateEdit>(*form, "dtpDate")->setDate(QDate(2026, 1, 1));
        form->btnRevertChangesClick();
        // Revert brings back the default text and today's date, not the text kept by OK, which the
        // third opening still finds.
        EXPECT_EQ(form->paragraph(3)->toPlainText(), TWarrantyForm::defaultText(3));
        EXPECT_EQ(control<QDateEdit>(*form, "dtpDate")->date(), QDate(2026, 3, 15));
        form->btnCloseClick();
    }
    auto form = open();
    EXPECT_EQ(form->paragraph(3)->toPlainText(), QStringLiteral("Własny warunek trzeci"));
}

TEST_F(WarrantyCard, LongTextsAreCutWhereTheFieldsEnd)
{
    auto form = open();
    // Pasted or typed, as the memo takes text from the user.
    form->paragraph(1)->insertPlainText(QString(600, u'a'));
    // Exactly at this paragraph's limit, so nothing may be cut.
    form->paragraph(3)->setPlainText(QString(10000, u'b'));
    control<QLineEdit>(*form, "edtPlace")->setText(QString(50, u'c'));
    EXPECT_EQ(form->paragraph(1)->toPlainText().size(), 500);
    // The insertion replaces the selected default text, which must not count against the limit:
    // 501 characters go in and 500 stay.
    form->paragraph(2)->selectAll();
    form->paragraph(2)->insertPlainText(QString(501, u'd'));
    EXPECT_EQ(form->paragraph(2)->toPlainText().size(), 500);
    EXPECT_EQ(form->paragraph(3)->toPlainText().size(), 10000);
    EXPECT_EQ(control<QLineEdit>(*form, "edtPlace")->text().size(), 40);
}

TEST_F(WarrantyCard, ThePrintedCard)
{
    auto form = open();
    form->paragraph(5)->setPlainText(QString());
    std::unique_ptr<RepWarranty> report = form->buildReport();
    // The ware holds a slash, which in a file name would be taken for a folder separator.
    EXPECT_EQ(report->fileName(),
              QStringLiteral("Gwarancja_na_") + toFileNamePart(QStringLiteral("Olej 5W-30 / 1L")));
    EXPECT_FALSE(report->fileName().contains(u'/'));
    EXPECT_EQ(report->getNumber(), QString());
    EXPECT_EQ(report->getGrossValue(), 0.0);
    const QString file = print(*report, QStringLiteral("warranty"));
    EXPECT_TRUE(file.endsWith(report->fileName() + QStringLiteral(".pdf"))) << file.toStdString();
    EXPECT_EQ(printed(32, "MemoTitle"), QStringLiteral("Karta gwarancyjna"));
    EXPECT_EQ(printed(32, "MemoHeader"), QStringLiteral("na \"Olej 5W-30 / 1L\""));
    EXPECT_EQ(printed(32, "MemoHeaderDateAndPlace"), QStringLiteral("15.03.2026, Łódź"));
    EXPECT_EQ(printed(32, "MemoSellerBoldData"), QStringLiteral("Auto-Serwis Zażółć"));
    // An emptied condition keeps its numbered sign; only its text is left out.
    EXPECT_EQ(printed(32, "MemoWarrantySign5"), QStringLiteral("§ 5"));
    EXPECT_EQ(printed(32, "MemoWarrantyParagraph5"), QStringLiteral("<not printed>"));
    // simplified() folds the line breaks of the printed memo into single spaces, so the wrapping
    // does not matter.
    EXPECT_EQ(printed(32, "MemoWarrantyParagraph10").simplified().toStdString(),
              TWarrantyForm::defaultText(10).toStdString());
    // No signature image: the issuer's ident stands above the line.
    EXPECT_EQ(printed(32, "MemoSignatureSeller"), QStringLiteral("V1"));
    EXPECT_EQ(printed(32, "MemoSignaturePurchaser"), QStringLiteral("K1"));
    const QString text = pdfText(file);
    for (const char *expected :
         {"Karta gwarancyjna", "Osoba upoważniona do wystawienia", "Osoba upoważniona do odbioru",
          "Sprzedawca", "Nabywca", "Data i miejsce wystawienia:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

// A vanished customer is told and printed empty; a ten-thousand-character condition runs
// over pages.
TEST_F(WarrantyCard, AVanishedCustomerAndAVeryLongCondition)
{
    auto form = open(QString(200, u'W'));
    form->paragraph(4)->setPlainText(QStringLiteral("warunek ").repeated(1250));
    // The form already has K1 selected, so the customer disappears between opening the dialog and
    // building the report.
    ASSERT_EQ(exec(QStringLiteral("DELETE FROM KONTRAHENCI WHERE IDENT = 'K1'")), QString());
    // Cleared here so that the count below covers building and printing together: the user is told
    // once, not once for each.
    messages.clear();
    std::unique_ptr<RepWarranty> report = form->buildReport();
    EXPECT_LE(report->fileName().size(), 100);
    const QString file = print(*report, QStringLiteral("warranty-long"));
    EXPECT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(printed(32, "MemoPurchaserBoldData"), QStringLiteral("<not printed>"));
    const PageModel &model = pages(32);
    EXPECT_GE(model.pages.size(), 2u);
    // The whole condition is printed, over the pages it needs, and nothing runs below the
    // bottom margin.
    QStringList parts;
    // A memo that runs over a page end leaves one item per piece, all under the same name.
    for (const PlacedItem *part : model.itemsNamed(QStringLiteral("MemoWarrantyParagraph4")))
        parts << part->plainText;
    EXPECT_GE(parts.size(), 2);
    EXPECT_EQ(parts.join(u' ').simplified(), QStringLiteral("warunek ").repeated(1250).trimmed());
    const ReportPageSetup &setup = reportForm.getTemplate(32)->model.page;
    // The page height is in report units but the margin is in millimetres, hence the conversion.
    const double bottom = setup.size.height() - setup.bottomMargin * reportUnitsPerMm;
    int words = 0;
    for (const PageModelPage &page : model.pages) {
        for (const PlacedItem &item : page.items) {
            EXPECT_LE(item.rect.bottom(), bottom + 0.01) << item.name.toStdString();
            words += item.plainText.count(QStringLiteral("warunek"));
        }
    }
    const QString text = pdfText(file);
    // The words counted in the page model must all reach the PDF, with none lost or doubled at a
    // page break.
    EXPECT_EQ(text.count(QStringLiteral("warunek")), words);
    EXPECT_TRUE(text.contains(QStringLiteral("Osoba upoważniona do odbioru")));
}

/*
 * Drives the goods issue dialog without a user. A test stores an invoice with items, some already
 * issued, loads it as a document, builds the form on it and calls output with 0 for preview, 1 for
 * print or 2 for PDF. The form lists the items not yet issued under new numbers, and a successful
 * print or PDF marks the ticked ones in the item table. The tests read those marks back from the
 * database and look at messages, controls and PDF text. The set-up replaces the preview and the
 * printer so that nothing waits for a person.
 */
#include "SideDocumentsFixture.h"

#include <DocumentFactory.h>
#include <FakturyPrintSettings.h>
#include <ISettings.h>
#include <MainDocument.h>
#include <Settings.h>
#include <TFormGoodsDelivery.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTableWidget>

namespace {

// Invoice 1/2026 of V1 to K1 with five items (lines 1 to 5); the lines given are issued.
class GoodsDeliveryDialog : public SideDocumentsTest
{
protected:
    void SetUp() override
    {
        SideDocumentsTest::SetUp();
        // The base set-up may have skipped or failed, and a return from it does not stop this
        // function by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        store = createSettings(folder.path() + QStringLiteral("/Settings.xml"));
        // The slash at the end matters: the tests append the file name directly to this path.
        pdfFolder = folder.path() + QStringLiteral("/pdf/");
        QDir().mkpath(pdfFolder);
        // With automatic saving on, output(2) writes straight into pdfFolder; a test that turns it
        // off has to supply a save dialog instead.
        settings.setAutoSavePdf(true);
        settings.setPdfFolder(pdfFolder);
        // Printing goes to a PDF file in the test folder, so output(1) needs no real printer.
        reportForm.setPrinterSetup([this](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(folder.path() + QStringLiteral("/printed.pdf"));
        });
        // A preview is only counted, which lets a test prove that it was asked for without opening
        // a window.
        reportForm.setPreviewHandler([this](ReportComponent &) { ++previews; });
    }

    void addItems(const QString &number, int count, const QList<int> &issued,
                  const QString &table = QStringLiteral("WYST_POZYCJE"))
    {
        for (int line = 1; line <= count; ++line) {
            const QString error = exec(
                QStringLiteral("INSERT INTO %1 (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
                               "NETTO_JEDN, KWOTAVAT, BRUTTO, WYDANO) VALUES ('%2', %3, "
                               "'Towar %3', %3, '23', 'szt.', %4, 10, %5, %6, %7)")
                    .arg(table, number)
                    .arg(line)
                    .arg(line * 10)
                    .arg(line * 2.3, 0, 'f', 2)
                    .arg(line * 12.3, 0, 'f', 2)
                    .arg(issued.contains(line) ? 1 : 0));
            // ASSERT returns only from this helper. The calling test goes on, already marked as
            // failed.
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }
    std::unique_ptr<IMainDocument, ReleaseDeleter> load(const QString &number, int type = 0)
    {
        DocumentTypes types;
        types.type = type;
        std::unique_ptr<IMainDocument, ReleaseDeleter> document(
            createMainDocument(&settings, types));
        // An ASSERT cannot stand in a function that returns a value, so a failed load is recorded
        // here and the document is still handed back.
        EXPECT_TRUE(document && document->load(number, true));
        return document;
    }
    // The lines of the stored items marked issued.
    QString issuedLines(const QString &number,
                        const QString &table = QStringLiteral("WYST_POZYCJE"))
    {
        QStringList lines;
        // Reads line after line and stops at the first that has no row, so the stored numbers must
        // run from 1 without gaps. With nothing issued the result is an empty string.
        for (int line = 1; line <= 1000; ++line) {
            const QString value = scalar(QStringLiteral("SELECT WYDANO FROM %1 WHERE NR_FAKTURY "
                                                        "= '%2' AND LP = %3")
                                             .arg(table, number)
                                             .arg(line));
            if (value == QStringLiteral("<none>"))
                break;
            if (value == QStringLiteral("1"))
                lines << QString::number(line);
        }
        return lines.join(u',');
    }
    static QString listed(TFormGoodsDelivery &form)
    {
        QStringList result;
        for (const auto &row : form.rows())
            result << QStringLiteral("%1:%2%3")
                          .arg(row.lp)
                          .arg(row.storedLine)
                          .arg(row.ticked ? QStringLiteral("+") : QStringLiteral("-"));
        return result.join(u' ');
    }
    template<class T>
    static T *control(QWidget &form, const char *name)
    {
        // findChild returns null when no child has this name and type, so renaming a control in
        // the form breaks the tests that use it.
        return form.findChild<T *>(QString::fromLatin1(name));
    }

    ReleasePtr<ISettings> store;
    QString pdfFolder;
    int previews = 0;
};

} // namespace

// The second issue of a partly issued invoice lists its remaining items 1..n and marks them
// by their own line numbers.
TEST_F(GoodsDeliveryDialog, APartlyIssuedInvoiceIssuedTwiceMarksTheRightLines)
{
    addInvoice(QStringLiteral("1/2026"), 100, 100);
    addItems(QStringLiteral("1/2026"), 5, {1, 2, 4});
    auto document = load(QStringLiteral("1/2026"));
    {
        TFormGoodsDelivery form(nullptr, document.get(), &settings, store.get(), ini.get());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Specyfikacja towarowa"));
        EXPECT_EQ(listed(form), QStringLiteral("1:3+ 2:5+"));
        // The label and the button for the hidden items appear only because some items are already
        // issued; the next test expects both hidden when none are.
        EXPECT_FALSE(control<QLabel>(form, "lblWybraneTowary")->isHidden());
        EXPECT_FALSE(control<QAbstractButton>(form, "btnPokazTowary")->isHidden());
        EXPECT_EQ(control<QLineEdit>(form, "edtNumer")->text(), QStringLiteral("1/2026"));
        EXPECT_EQ(control<QLineEdit>(form, "edtFirmaNabywcy")->text(),
                  QStringLiteral("Nowak S.A."));
        // Item 3 (listed as 1) stays; item 5 goes.
        form.setTicked(1, false);
        EXPECT_TRUE(form.output(2));
        EXPECT_EQ(issuedLines(QStringLiteral("1/2026")), QStringLiteral("1,2,4,5"));
        const QString text
            = pdfText(pdfFolder + QStringLiteral("Wydanie_towaru_1_2026_Nowak_S_A.pdf"));
        EXPECT_TRUE(text.contains(QStringLiteral("Towar 5"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Towar 3")));
        EXPECT_TRUE(text.contains(QStringLiteral("WZ (WYDANIE ZEWNĘTRZNE)")));
        // When this variable names a folder, the PDF and a picture of the dialog are kept there
        // for viewing; otherwise this step is passed over.
        const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
        if (!keep.isEmpty()) {
            QFile::copy(pdfFolder + QStringLiteral("Wydanie_towaru_1_2026_Nowak_S_A.pdf"),
                        keep + QStringLiteral("/goods-issue.pdf"));
            form.show();
            form.grab().save(keep + QStringLiteral("/goods-issue-dialog.png"));
        }
    }
    // The invoice is loaded again, so the new form starts from the marks now in the database.
    auto again = load(QStringLiteral("1/2026"));
    TFormGoodsDelivery form(nullptr, again.get(), &settings, store.get(), ini.get());
    EXPECT_EQ(listed(form), QStringLiteral("1:3+"));
    // Printing marks too.
    EXPECT_TRUE(form.output(1));
    EXPECT_EQ(issuedLines(QStringLiteral("1/2026")), QStringLiteral("1,2,3,4,5"));
}

TEST_F(GoodsDeliveryDialog, PreviewACancelledPdfAndAFailedPrintMarkNothing)
{
    addInvoice(QStringLiteral("2/2026"), 100, 100);
    addItems(QStringLiteral("2/2026"), 3, {});
    auto document = load(QStringLiteral("2/2026"));
    TFormGoodsDelivery form(nullptr, document.get(), &settings, store.get(), ini.get());
    EXPECT_TRUE(control<QLabel>(form, "lblWybraneTowary")->isHidden());
    EXPECT_TRUE(control<QAbstractButton>(form, "btnPokazTowary")->isHidden());
    EXPECT_EQ(listed(form), QStringLiteral("1:1+ 2:2+ 3:3+"));
    // A preview returns false although it was shown: it issues nothing, so no line may be marked.
    EXPECT_FALSE(form.output(0));
    EXPECT_EQ(previews, 1);
    settings.setAutoSavePdf(false);
    // An empty file name stands for a cancelled save dialog. Automatic saving has to be off, or
    // the dialog would not be asked.
    reportForm.setSaveDialog([](const QString &) { return QString(); });
    EXPECT_FALSE(form.output(2));
    // The customer is gone: the note prints nothing.
    ASSERT_EQ(exec(QStringLiteral("DELETE FROM KONTRAHENCI WHERE IDENT = 'K1'")), QString());
    messages.clear();
    // The form was opened while the customer still existed, so the failure comes only at output.
    // Both print and PDF are tried, since each of them would otherwise mark the lines.
    EXPECT_FALSE(form.output(1));
    settings.setAutoSavePdf(true);
    EXPECT_FALSE(form.output(2));
    EXPECT_EQ(issuedLines(QStringLiteral("2/2026")), QString());
}

TEST_F(GoodsDeliveryDialog, AllIssuedOrNoneTickedGivesMessage37)
{
    addInvoice(QStringLiteral("3/2026"), 100, 100);
    addItems(QStringLiteral("3/2026"), 2, {1, 2});
    auto document = load(QStringLiteral("3/2026"));
    TFormGoodsDelivery form(nullptr, document.get(), &settings, store.get(), ini.get());
    EXPECT_EQ(listed(form), QString());
    // With no rows left to list, the grid is hidden, while the label and the button that can bring
    // back the issued items stay visible.
    EXPECT_TRUE(control<QWidget>(form, "dbgrdPozycjeWydanie")->isHidden());
    EXPECT_FALSE(control<QLabel>(form, "lblWybraneTowary")->isHidden());
    messages.clear();
    EXPECT_FALSE(form.output(1));
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().first().text, QStringLiteral("Nie wybrano żadnej pozycji!"));
    auto *show = control<QAbstractButton>(form, "btnPokazTowary");
    // The button switches between remaining and all items, and its caption names what the next
    // click will do.
    show->click();
    EXPECT_EQ(show->text(), QStringLiteral("Ukryj wydane towary"));
    // Items already issued come back ticked, so they can be issued again as they are.
    EXPECT_EQ(listed(form), QStringLiteral("1:1+ 2:2+"));
    EXPECT_FALSE(control<QWidget>(form, "dbgrdPozycjeWydanie")->isHidden());
    form.btnOdznaczClick();
    EXPECT_EQ(listed(form), QStringLiteral("1:1- 2:2-"));
    messages.clear();
    // Rows are listed but none is ticked, which gives one message, the same count as for an empty
    // list.
    EXPECT_FALSE(form.output(2));
    EXPECT_EQ(messages.messages().size(), 1);
    form.btnZaznaczClick();
    EXPECT_TRUE(form.output(2));
    // Issuing lines a second time leaves their marks as they were.
    EXPECT_EQ(issuedLines(QStringLiteral("3/2026")), QStringLiteral("1,2"));
    show->click();
    EXPECT_EQ(show->text(), QStringLiteral("Pokaż wszystkie towary"));
    EXPECT_EQ(listed(form), QString());
}

// A refused UPDATE is told and marks nothing: the marks of one note go together.
TEST_F(GoodsDeliveryDialog, ARefusedMarkIsToldAndMarksNothing)
{
    addInvoice(QStringLiteral("4/2026"), 100, 100);
    addItems(QStringLiteral("4/2026"), 3, {});
    auto document = load(QStringLiteral("4/2026"));
    TFormGoodsDelivery form(nullptr, document.get(), &settings, store.get(), ini.get());
    // Writes are made to fail only after the items are stored and the form is open, so the refusal
    // hits the marking itself.
    failWritesTo(QStringLiteral("WYST_POZYCJE"));
    messages.clear();
    EXPECT_FALSE(form.output(2));
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.messages().first().text.startsWith(
        QStringLiteral("Wystąpił błąd podczas zapisywania.")));
    // None of the three lines may stay marked, not even one written before the refusal.
    EXPECT_EQ(issuedLines(QStringLiteral("4/2026")), QString());
}

TEST_F(GoodsDeliveryDialog, HeadingPricesAndTextComeBack)
{
    addInvoice(QStringLiteral("5/2026"), 100, 100);
    addItems(QStringLiteral("5/2026"), 1, {});
    auto document = load(QStringLiteral("5/2026"));
    const struct
    {
        QString heading;
        // The short heading comes back as typed. The one of 300 characters is not kept, and the
        // form shows WZ again, not the WW left by the round before.
        QString shownNextTime;
    } cases[] = {
        {QStringLiteral("WW (WYDANIE WEWNĘTRZNE)"), QStringLiteral("WW (WYDANIE WEWNĘTRZNE)")},
        {QString(300, u'H'), QStringLiteral("WZ (WYDANIE ZEWNĘTRZNE)")},
    };
    for (const auto &c : cases) {
        {
            // Each round issues the item afresh.
            ASSERT_EQ(exec(QStringLiteral("UPDATE WYST_POZYCJE SET WYDANO = 0")), QString());
            document = load(QStringLiteral("5/2026"));
            TFormGoodsDelivery form(nullptr, document.get(), &settings, store.get(), ini.get());
            control<QComboBox>(form, "cbbNaglowek")->setCurrentText(c.heading);
            control<QAbstractButton>(form, "checkCeny")->setChecked(true);
            // click() flips the box, so it must be off at this point. The second form of each
            // round switches it off again for the next one.
            control<QAbstractButton>(form, "checkBoxUwagi")->click();
            EXPECT_TRUE(control<QPlainTextEdit>(form, "edtUwagi")->isEnabled());
            control<QPlainTextEdit>(form, "edtUwagi")
                ->setPlainText(QStringLiteral("Odbiór osobisty"));
            EXPECT_TRUE(form.output(2));
            // The first form is closed and destroyed before the second is built, so what the
            // second shows can only have been stored outside the form.
            form.reject();
        }
        TFormGoodsDelivery form(nullptr, document.get(), &settings, store.get(), ini.get());
        EXPECT_EQ(control<QComboBox>(form, "cbbNaglowek")->currentText(), c.shownNextTime);
        EXPECT_TRUE(control<QAbstractButton>(form, "checkCeny")->isChecked());
        EXPECT_TRUE(control<QAbstractButton>(form, "checkBoxUwagi")->isChecked());
        EXPECT_TRUE(control<QPlainTextEdit>(form, "edtUwagi")->isEnabled());
        EXPECT_EQ(control<QPlainTextEdit>(form, "edtUwagi")->toPlainText(),
                  QStringLiteral("Odbiór osobisty"));
        // Turns the remarks off again before closing; otherwise the click in the next round would
        // switch them off instead of on.
        control<QAbstractButton>(form, "checkBoxUwagi")->click();
        form.reject();
    }
    const QString text = pdfText(pdfFolder + QStringLiteral("Wydanie_towaru_5_2026_Nowak_S_A.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Odbiór osobisty"))) << text.toStdString();
}

// A legacy advance invoice marks its own item table.
TEST_F(GoodsDeliveryDialog, ALegacyAdvanceInvoiceMarksItsOwnItems)
{
    // Advance invoices have their own heading and item tables, so the row is inserted here
    // directly and loaded with type 6.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, "
                                  "ID_KONTRAHENTA, DATA_WYST) VALUES ('Z/1/2026', 'V1', 'K1', "
                                  "'2026-03-01')")),
              QString());
    addItems(QStringLiteral("Z/1/2026"), 2, {2}, QStringLiteral("WYST_POZYCJE_ZAL"));
    auto document = load(QStringLiteral("Z/1/2026"), 6);
    TFormGoodsDelivery form(nullptr, document.get(), &settings, store.get(), ini.get());
    EXPECT_EQ(listed(form), QStringLiteral("1:1+"));
    EXPECT_TRUE(form.output(2));
    // Reading WYST_POZYCJE_ZAL proves that the mark went to the table the items came from.
    EXPECT_EQ(issuedLines(QStringLiteral("Z/1/2026"), QStringLiteral("WYST_POZYCJE_ZAL")),
              QStringLiteral("1,2"));
}

TEST_F(GoodsDeliveryDialog, AThousandItemInvoiceOpensAndMarksQuickly)
{
    addInvoice(QStringLiteral("6/2026"), 100, 100);
    // One statement for the thousand rows keeps the fixture itself quick.
    ASSERT_EQ(exec(QStringLiteral(
                  "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                  "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
                  "NETTO_JEDN, KWOTAVAT, BRUTTO, WYDANO) VALUES ('6/2026', :I, 'Towar ' || :I, "
                  "1, '23', 'szt.', 10, 10, 2.3, 12.3, 0); I = I + 1; END END")),
              QString());
    auto document = load(QStringLiteral("6/2026"));
    QElapsedTimer timer;
    timer.start();
    TFormGoodsDelivery form(nullptr, document.get(), &settings, store.get(), ini.get());
    // restart() returns the time so far and begins anew, so this covers building the form and
    // nothing else.
    const qint64 openMs = timer.restart();
    ASSERT_EQ(form.rows().size(), 1000);
    timer.restart();
    // Saves the marks directly, without output, so that making the PDF does not count in the time.
    EXPECT_TRUE(form.saveIssuedItems());
    const qint64 marksMs = timer.elapsed();
    // A single count replaces issuedLines, which would send a query for each of the thousand
    // lines.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE WHERE NR_FAKTURY = "
                                    "'6/2026' AND WYDANO = 1")),
              QStringLiteral("1000"));
    // The times are recorded and printed but not compared with a limit, so a slow machine does not
    // fail the test.
    RecordProperty("open_ms", int(openMs));
    RecordProperty("marks_ms", int(marksMs));
    std::printf("goods issue of 1000 items: open %lld ms, marks %lld ms\n", openMs, marksMs);
}

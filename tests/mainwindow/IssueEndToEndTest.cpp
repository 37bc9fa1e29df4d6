#include "MainWindowFixture.h"
#include <Eventually.h>

#include <IssueItemsPanel.h>
#include <PdfText.h>
#include <TIssueTab.h>

#include <AdvancedSettingsLogic.h>
#include <DeclarationClass.h>
#include <JpkVat2.h>
#include <TFormReports.h>
#include <Vendor.h>
#include <XsdValidator.h>

#include <TDBGridTav.h>
#include <TavComboBox.h>
#include <TypedAmountCases.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A VAT invoice issued the way a person does it: issuer and customer chosen in their fields,
// two items at 23 % and 8 % added and typed into the grid, then Save, and another the same way
// with PDF. The stored rows, the counter, the next number and the PDF's text are checked.
class IssueEndToEnd : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tab = window->findChild<TIssueTab *>();
        ASSERT_NE(tab, nullptr);
        panel = tab->itemsPanel();
        ASSERT_NE(panel, nullptr);
        // Issuer and customers as their editors store them: listed, with a company name.
        ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = "
                                      "'Auto-Serwis Zażółć' WHERE IDENT = 'V1'")),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = "
                                      "'Nowak S.A.' WHERE IDENT = 'K1'")),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = "
                                      "'Kowalski' WHERE IDENT = 'K2'")),
                  QString());
        tab->resetIssueParties();
        pdfFolder = folder.path() + QStringLiteral("/pdf");
        QDir().mkpath(pdfFolder);
        printSettings->setAutoSavePdf(true);
        printSettings->setPdfFolder(pdfFolder);
        // The report form the program makes at start-up, which every printout fills.
        reports = std::make_unique<TFormReports>();
        reports->init(printSettings.get(), configuration.get(), nullptr);
        messages.clear();
    }

    QAbstractItemModel *gridModel() const { return panel->grid()->model(); }

    // A row added with "Dodaj pozycję" and its cells typed into the grid.
    void addItem(const QString &name, const QString &quantity, const QString &netUnit,
                 const QString &rate)
    {
        auto *add = child<QAbstractButton>("btnAddItem");
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        const int row = gridModel()->rowCount() - 1;
        ASSERT_GE(row, 0);
        auto type = [&](const char *field, const QString &text) {
            const int column = panel->grid()->fieldColumn(QString::fromLatin1(field));
            ASSERT_GE(column, 0) << field;
            EXPECT_TRUE(gridModel()->setData(gridModel()->index(row, column), text, Qt::EditRole))
                << field;
        };
        type("NAZWA", name);
        type("ILOSC", quantity);
        type("NETTO_JEDN", netUnit);
        type("VAT", rate);
    }

    void fillInvoice()
    {
        // The party fields take the ident as the combo shows it and apply it as on leaving.
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectIssuePurchaser(QStringLiteral("K1"));
        addItem(QStringLiteral("Wymiana oleju"), QStringLiteral("1"), QStringLiteral("100"),
                QStringLiteral("23"));
        addItem(QStringLiteral("Filtr powietrza"), QStringLiteral("2"), QStringLiteral("25,50"),
                QStringLiteral("8"));
    }

    void click(const char *buttonName)
    {
        auto *button = child<QAbstractButton>(buttonName);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << buttonName;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString numberShown() { return child<QLineEdit>("edtSetDocumentNr")->text(); }

    TIssueTab *tab = nullptr;
    TIssueItemsPanel *panel = nullptr;
    QString pdfFolder;
    std::unique_ptr<TFormReports> reports;
};

// A figure typed into the grid's cell editor is read as every amount field reads it: what is
// read becomes the cell's value to the grosz, anything else ("12 50" became 1 250,00, "1.234"
// 1,23) is refused naming the column and the text, and the cell keeps its value.
TEST_F(IssueEndToEnd, AGridFigureMeansOneAmountOrIsRefusedNamingTheColumn)
{
    tab->selectIssueVendor(QStringLiteral("V1"));
    tab->selectIssuePurchaser(QStringLiteral("K1"));
    TDBGridTav *grid = panel->grid();
    ASSERT_TRUE(grid->isVisible());
    addItem(QStringLiteral("Olej"), QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("23"));
    const QModelIndex price
        = gridModel()->index(0, grid->fieldColumn(QStringLiteral("NETTO_JEDN")));
    ASSERT_TRUE(price.isValid());
    double before = 7.0;
    for (const TypedAmountCase &c : kTypedAmountCases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        grid->setCurrentIndex(price);
        grid->edit(price);
        QLineEdit *editor = nullptr;
        for (QLineEdit *line : grid->viewport()->findChildren<QLineEdit *>())
            if (line->isVisible())
                editor = line;
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        typeText(editor, typed);
        messages.clear();
        const QPointer<QLineEdit> open(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EVENTUALLY_TRUE(!open || !open->isVisible());
        const double shown = price.data(Qt::EditRole).toDouble();
        if (c.refusal) {
            ASSERT_EQ(messages.texts().size(), 1);
            const QString told = messages.texts().constFirst();
            EXPECT_TRUE(
                told.startsWith(QStringLiteral("Pole \"Netto jedn.\": Kwota \"%1\" ").arg(typed)))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.refusal))) << told.toStdString();
            EXPECT_EQ(shown, before);
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
            EXPECT_EQ(std::llround(shown * 100.0), c.grosze);
            before = shown;
        }
    }
}

// Figures typed into the grid's own cell editor at the limit are stored exactly to the grosz;
// a figure, a line or totals past it are refused as too large (not as "no number"), naming
// it, and the row keeps its figures.
TEST_F(IssueEndToEnd, GridFiguresAtTheLimitAreStoredExactlyAndLargerOnesRefused)
{
    tab->selectIssueVendor(QStringLiteral("V1"));
    tab->selectIssuePurchaser(QStringLiteral("K1"));
    TDBGridTav *grid = panel->grid();
    ASSERT_TRUE(grid->isVisible());
    // Typed key by key into the editor the grid opens on the cell and ended with Enter, as a
    // person does.
    const auto typeInto = [&](int row, const char *field, const QString &text) {
        const QModelIndex index
            = gridModel()->index(row, grid->fieldColumn(QString::fromLatin1(field)));
        grid->setCurrentIndex(index);
        grid->edit(index);
        QLineEdit *editor = nullptr;
        for (QLineEdit *line : grid->viewport()->findChildren<QLineEdit *>())
            if (line->isVisible())
                editor = line;
        ASSERT_TRUE(editor) << field;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        const QPointer<QLineEdit> open(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter commits the text and closes the editor.
        ASSERT_EVENTUALLY_TRUE(!open || !open->isVisible());
    };
    const auto cell = [&](int row, const char *field) {
        return gridModel()
            ->index(row, grid->fieldColumn(QString::fromLatin1(field)))
            .data(Qt::EditRole)
            .toDouble();
    };
    addItem(QStringLiteral("Silnik"), QStringLiteral("1"), QStringLiteral("1"),
            QStringLiteral("23"));
    // 813 008 130,07 at 23 %: VAT 186 991 869,9161 -> 186 991 869,92, gross 999 999 999,99.
    messages.clear();
    typeInto(0, "NETTO_JEDN", QStringLiteral("813 008 130,07"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

    const struct
    {
        const char *field;
        const char *typed;
        const char *told;
    } refused[] = {
        // 813 008 130,08: VAT 186 991 869,9184 -> ,92, gross 1 000 000 000,00.
        {"NETTO_JEDN", "813 008 130,08", "Liczba jest za duża"},
        {"ILOSC", "2", "Liczba jest za duża"},
        {"NETTO_JEDN", "1 000 000 000", "Liczba jest za duża: 1 000 000 000"},
        {"NETTO_JEDN", "12345678901234567890", "Liczba jest za duża: 12345678901234567890"},
        {"ILOSC", "99999999999999999999999", "Liczba jest za duża"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        messages.clear();
        typeInto(0, r.field, QString::fromUtf8(r.typed));
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().constFirst().contains(QString::fromUtf8(r.told)))
            << messages.texts().constFirst().toStdString();
        EXPECT_FALSE(messages.texts().constFirst().contains(QStringLiteral("nie jest liczbą")));
        EXPECT_EQ(cell(0, "NETTO_JEDN"), 813008130.07);
        EXPECT_EQ(cell(0, "ILOSC"), 1.0);
    }
    // A second line that takes the document's totals past the limit is refused the same way.
    addItem(QStringLiteral("Śruba"), QStringLiteral("1"), QStringLiteral("0"),
            QStringLiteral("23"));
    messages.clear();
    typeInto(1, "NETTO_JEDN", QStringLiteral("0,01"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().constFirst().contains(QStringLiteral("pozycją 2")))
        << messages.texts().constFirst().toStdString();
    EXPECT_EQ(cell(1, "NETTO_JEDN"), 0.0);

    messages.clear();
    click("btnSave");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT CAST(NETTO AS VARCHAR(30)), CAST(WARTOSCVAT AS "
                                  "VARCHAR(30)), CAST(BRUTTO AS VARCHAR(30)) FROM FAKTURY")),
              QStringList{QStringLiteral("813008130.0700|186991869.9200|999999999.9900")});
    EXPECT_EQ(rows(QStringLiteral("SELECT LP, CAST(NETTO_JEDN AS VARCHAR(30)), CAST(NETTO AS "
                                  "VARCHAR(30)), CAST(BRUTTO AS VARCHAR(30)) FROM WYST_POZYCJE "
                                  "ORDER BY LP")),
              (QStringList{QStringLiteral("1|813008130.0700|813008130.0700|999999999.9900"),
                           QStringLiteral("2|0.0000|0.0000|0.0000")}));
}

TEST_F(IssueEndToEnd, AVatInvoiceIsSavedThenAnotherPrintedToPdf)
{
    fillInvoice();
    const QString first = numberShown();
    ASSERT_EQ(first, QStringLiteral("1/03/2026"));
    click("btnSave");
    // A second click right after the first finds an emptied tab: nothing more is stored.
    click("btnSave");

    EXPECT_EQ(
        rows(QStringLiteral("SELECT NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, RODZAJ, "
                            "CAST(NETTO AS NUMERIC(18,2)), CAST(WARTOSCVAT AS NUMERIC(18,2)), "
                            "CAST(BRUTTO AS NUMERIC(18,2)), DATA_WYST FROM FAKTURY")),
        QStringList{QStringLiteral("1/03/2026|V1|K1|0|151|27.08|178.08|2026-03-15")});
    EXPECT_EQ(rows(QStringLiteral("SELECT LP, NAZWA, CAST(ILOSC AS NUMERIC(18,2)), VAT, "
                                  "CAST(NETTO AS NUMERIC(18,2)), CAST(BRUTTO AS NUMERIC(18,2)) "
                                  "FROM WYST_POZYCJE WHERE NR_FAKTURY = '1/03/2026' ORDER BY LP")),
              (QStringList{QStringLiteral("1|Wymiana oleju|1|23|100|123"),
                           QStringLiteral("2|Filtr powietrza|2|8|51|55.08")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE WHERE ID_NUMERACJI = "
                                    "'standard'")),
              QStringLiteral("2"));
    EXPECT_EQ(numberShown(), QStringLiteral("2/03/2026"));
    EXPECT_EQ(gridModel()->rowCount(), 0) << "the tab is cleared for the next document";

    messages.clear();
    fillInvoice();
    click("sbtnPrintPDF");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(NR_FAKTURY, ',') FROM (SELECT NR_FAKTURY FROM "
                                    "FAKTURY ORDER BY NR_FAKTURY)")),
              QStringLiteral("1/03/2026,2/03/2026"));
    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs, QStringList{QStringLiteral("Faktura_2_03_2026_Nowak_S_A.pdf")})
        << pdfs.join(u'|').toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString printed = pdfText(pdfFolder + u'/' + pdfs.first());
    for (const char *expected :
         {"2/03/2026", "Wymiana oleju", "Filtr powietrza", "178,08", "27,08", "151,00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << printed.toStdString();
}

// The advanced settings' page-number switch reaches the issue tab's printouts.
TEST_F(IssueEndToEnd, ThePageNumberSwitchReachesTheIssuedPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_NE(window->advancedSettings(), nullptr);
    for (const bool numbered : {true, false}) {
        SCOPED_TRACE(numbered);
        window->advancedSettings()->setPrintPageNumber(numbered);
        for (const QString &old : QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}))
            QFile::remove(pdfFolder + u'/' + old);
        fillInvoice();
        click("sbtnPrintPDF");
        const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")});
        ASSERT_EQ(pdfs.size(), 1);
        const QString printed = pdfText(pdfFolder + u'/' + pdfs.first());
        EXPECT_EQ(printed.contains(QStringLiteral("Strona 1/1")), numbered)
            << printed.toStdString();
    }
}

// Another workstation stored the proposed number meanwhile: Save keeps the other invoice as
// it is, stores this one under the scheme's next free number and says so; the tab then
// proposes the number after it.
TEST_F(IssueEndToEnd, AProposalStoredMeanwhileIsSavedUnderTheNextFreeNumber)
{
    fillInvoice();
    ASSERT_EQ(numberShown(), QStringLiteral("1/03/2026"));
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, "
                                  "ID_KONTRAHENTA, RODZAJ, DATA_WYST) VALUES ('1/03/2026', 'V1', "
                                  "'K2', 0, '2026-03-15')")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 2")), QString());
    click("btnSave");
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Numer \"1/03/2026\" został w tym czasie nadany innemu "
                                         "dokumentowi. Dokument zapisano pod numerem "
                                         "\"2/03/2026\".")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_KONTRAHENTA FROM FAKTURY WHERE NR_FAKTURY = "
                                    "'1/03/2026'")),
              QStringLiteral("K2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE WHERE NR_FAKTURY = "
                                    "'1/03/2026'")),
              QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_KONTRAHENTA || (SELECT COUNT(*) FROM WYST_POZYCJE "
                                    "WHERE NR_FAKTURY = '2/03/2026') FROM FAKTURY WHERE "
                                    "NR_FAKTURY = '2/03/2026'")),
              QStringLiteral("K12"));
    EXPECT_EQ(numberShown(), QStringLiteral("3/03/2026"));
}

// A number the user typed over the proposal that is stored already: question 8, and "Nie"
// keeps everything typed on the tab and the stored invoice as it was.
TEST_F(IssueEndToEnd, ARefusedSaveKeepsWhatWasTyped)
{
    fillInvoice();
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, "
                                  "ID_KONTRAHENTA, RODZAJ, DATA_WYST) VALUES ('7/03/2026', 'V1', "
                                  "'K2', 0, '2026-03-15')")),
              QString());
    auto *number = child<QLineEdit>("edtSetDocumentNr");
    ASSERT_NE(number, nullptr);
    number->setText(QStringLiteral("7/03/2026"));
    messages.queueAnswer(mrNo);
    click("btnSave");
    EXPECT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_KONTRAHENTA FROM FAKTURY")), QStringLiteral("K2"));
    EXPECT_EQ(numberShown(), QStringLiteral("7/03/2026"));
    EXPECT_EQ(gridModel()->rowCount(), 2);
    EXPECT_EQ(child<TavComboBox>("cbbSetPurchaser")->currentText(), QStringLiteral("K1"));
}

// A foreign-language invoice is a sales invoice of the issuer like the others, counted apart:
// its numbers carry a mark of their own, so the month's first domestic and first
// foreign-language invoices are 1/03/2026 and 1/03/2026/Z. A number another sales invoice
// carries, typed over the proposal, is refused naming that invoice, and nothing is stored.
TEST_F(IssueEndToEnd, AForeignLanguageInvoiceNeverTakesTheNumberOfAnotherInvoice)
{
    fillInvoice();
    ASSERT_EQ(numberShown(), QStringLiteral("1/03/2026"));
    click("btnSave");
    ASSERT_EQ(scalar(QStringLiteral("SELECT LIST(NR_FAKTURY) FROM FAKTURY")),
              QStringLiteral("1/03/2026"));

    auto *kind = child<TavComboBox>("cbbDocumentType");
    ASSERT_TRUE(kind->isVisible() && kind->isEnabled());
    kind->setCurrentIndex(kind->findText(QStringLiteral("faktura zagraniczna"), Qt::MatchExactly));
    ASSERT_EQ(kind->currentText(), QStringLiteral("faktura zagraniczna"));
    Q_EMIT kind->OnExit();
    fillInvoice();
    EXPECT_EQ(numberShown(), QStringLiteral("1/03/2026/Z"));
    messages.clear();
    click("btnSave");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(NR_FAKTURY) FROM FAKTURY_ZAGR")),
              QStringLiteral("1/03/2026/Z"));
    EXPECT_EQ(numberShown(), QStringLiteral("2/03/2026/Z"));

    fillInvoice();
    auto *number = child<QLineEdit>("edtSetDocumentNr");
    ASSERT_TRUE(number->isVisible() && number->isEnabled());
    number->setText(QStringLiteral("1/03/2026"));
    messages.clear();
    click("btnSave");
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Dwie faktury sprzedaży nie mogą mieć tego samego numeru. "
                  "Dokument nie został zapisany; zmień jego numer. Ten numer ma już zapisana "
                  "faktura: 1/03/2026 (faktura)")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(NR_FAKTURY) FROM FAKTURY_ZAGR")),
              QStringLiteral("1/03/2026/Z"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE_ZAGR")),
              QStringLiteral("2"));
    EXPECT_EQ(numberShown(), QStringLiteral("1/03/2026")) << "what was typed stays";
}

// Preview shows the document as it would print and stores nothing: the tab keeps its
// number and items, and no counter moves.
TEST_F(IssueEndToEnd, PreviewShowsTheInvoiceAndStoresNothing)
{
    fillInvoice();
    int pages = -1;
    QString title;
    // The preview window is modal: it is looked at and closed from the event loop it runs.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            title = dialog->windowTitle();
            if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
                pages = view->pageCount();
            dialog->reject();
        }
    });
    click("sbtnPreview");
    EXPECT_EQ(title, QStringLiteral("Podgląd wydruku"));
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE WHERE ID_NUMERACJI = "
                                    "'standard'")),
              QStringLiteral("1"));
    EXPECT_EQ(numberShown(), QStringLiteral("1/03/2026"));
    EXPECT_EQ(gridModel()->rowCount(), 2);
    EXPECT_TRUE(QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

} // namespace

// The invoicing program, whose kinds include the RR invoice to a flat-rate farmer.
class IssueEndToEndInvoicing : public IssueEndToEnd
{
protected:
    int productCode() const override { return 0; }
};

// An RR invoice with the fund deduction made in the RR window as a user makes it: "faktura RR"
// chosen, "fundusz" ticked, 5000 × 1,00 at 7 % typed. The farmer is paid 5350,00 less the fund
// of 0,1 % (5,00): the fund is his levy withheld from the payment and lowers neither the
// product's value nor the firm's cost, so by hand the statement row the declaration reads holds
// 5000,00 net and 350,00 tax, the ledger books 5000,00, and the JPK_V7M of its month declares
// K_42 5000,00 and K_43 350,00 (P_42 5000, P_43 350) on a row marked as documented by an RR
// invoice.
TEST_F(IssueEndToEndInvoicing, AnRrInvoiceWithTheFundIsDeclaredAndBookedAtTheProductsValue)
{
    auto *kind = child<TavComboBox>("cbbDocumentType");
    ASSERT_TRUE(kind->isVisible() && kind->isEnabled());
    kind->setCurrentIndex(kind->findText(QStringLiteral("faktura RR"), Qt::MatchExactly));
    ASSERT_EQ(kind->currentText(), QStringLiteral("faktura RR"));
    Q_EMIT kind->OnExit();
    auto *fund = child<QCheckBox>("chkRR");
    ASSERT_TRUE(fund->isVisible() && fund->isEnabled());
    if (!fund->isChecked())
        fund->click();
    ASSERT_TRUE(fund->isChecked());
    tab->selectIssueVendor(QStringLiteral("V1"));
    tab->selectIssuePurchaser(QStringLiteral("K2"));
    addItem(QStringLiteral("Pszenica"), QStringLiteral("5000"), QStringLiteral("1"),
            QStringLiteral("7"));
    const QString number = numberShown();
    messages.clear();
    click("btnSave");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    ASSERT_EQ(
        scalar(QStringLiteral("SELECT RODZAJ FROM ZAKUPOWE WHERE NR_FAKTURY = '%1'").arg(number)),
        QStringLiteral("33"));

    EXPECT_EQ(rows(QStringLiteral("SELECT KWOTA_NETTO, KWOTA_VAT, KWOTA_BRUTTO FROM "
                                  "V_ZESTAWIENIE_FAKTUR_ZAK WHERE NR_FAKTURY = '%1'")
                       .arg(number)),
              QStringList{QStringLiteral("5000|350|5350")});
    EXPECT_EQ(
        scalar(
            QStringLiteral("SELECT KWOTA_NETTO FROM V_PKPIR WHERE NR_FAKTURY = '%1'").arg(number)),
        QStringLiteral("5000"));

    // The declaration of the month and issuer the statement row is declared in.
    const QDate declared = QDate::fromString(
        scalar(QStringLiteral("SELECT DATA_SPRZEDAZY FROM V_ZESTAWIENIE_FAKTUR_ZAK WHERE "
                              "NR_FAKTURY = '%1'")
                   .arg(number)),
        Qt::ISODate);
    ASSERT_TRUE(declared.isValid());
    const QString issuer = scalar(
        QStringLiteral("SELECT ID_SPRZEDAWCY FROM ZAKUPOWE WHERE NR_FAKTURY = '%1'").arg(number));
    ASSERT_EQ(issuer, QStringLiteral("V1"));
    const QDateTime from(QDate(declared.year(), declared.month(), 1), QTime(0, 0));
    const QDateTime to(QDate(declared.year(), declared.month(), declared.daysInMonth()),
                       QTime(23, 59, 59, 999));
    JpkVat2M26 writer(from, to, &logger, QStringLiteral("1"), true, true, true, false);
    writer.writeHeader(QStringLiteral("1471"));
    Vendor vendor;
    ASSERT_TRUE(vendor.load(issuer, true));
    ASSERT_TRUE(writer.writeSubject(vendor, QStringLiteral("biuro@warsztat.pl")));
    DeclarationClass declaration;
    ASSERT_TRUE(writer.fillDeclaration(issuer, declaration)) << writer.failureText().toStdString();
    ASSERT_TRUE(writer.writeDeclaration(declaration)) << writer.failureText().toStdString();
    ASSERT_TRUE(writer.generateContent(issuer)) << writer.failureText().toStdString();
    const QString path = folder.path() + QStringLiteral("/rr.xml");
    writer.save(path);
    XsdValidator validator(QStringLiteral("jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd"));
    ASSERT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
    EXPECT_TRUE(validator.validateFile(path)) << validator.errorText().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument xml;
    ASSERT_TRUE(xml.setContent(&file));
    // The elements of that name, in the file's one namespace.
    const auto named = [&xml](const char *name) {
        QList<QDomElement> found;
        const QDomNodeList all
            = xml.elementsByTagName(QStringLiteral("tns:") + QString::fromLatin1(name));
        for (int i = 0; i < all.size(); ++i)
            found << all.at(i).toElement();
        return found;
    };
    const QList<QDomElement> purchases = named("ZakupWiersz");
    ASSERT_EQ(purchases.size(), 1);
    QStringList written;
    for (QDomElement e = purchases.first().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        const QString name = e.tagName().section(QLatin1Char(':'), -1);
        if (name == QLatin1String("DowodZakupu") || name.startsWith(QLatin1String("K_"))
            || name == QLatin1String("DokumentZakupu"))
            written << name + QLatin1Char('=') + e.text();
    }
    EXPECT_EQ(written,
              (QStringList{QStringLiteral("DowodZakupu=") + number,
                           QStringLiteral("DokumentZakupu=VAT_RR"), QStringLiteral("K_42=5000.00"),
                           QStringLiteral("K_43=350.00")}));
    const auto box = [&named](const char *name) {
        const QList<QDomElement> found = named(name);
        return found.size() == 1 ? found.first().text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(box("P_42"), QStringLiteral("5000"));
    EXPECT_EQ(box("P_43"), QStringLiteral("350"));
}

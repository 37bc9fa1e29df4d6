#include "MainWindowFixture.h"

#include <PdfText.h>

#include <DocumentItems.h>
#include <InvoiceRR.h>
#include <DocumentFactory.h>
#include <IssueItemsPanel.h>
#include <IssuePipeline.h>
#include <ReleaseDeleter.h>
#include <TDBGridTav.h>
#include <TFormReports.h>
#include <TIssueTab.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <memory>

// Readable values in failure messages.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kPurchasePage = 4;

// Three corrections of one RR purchase, each made from the documents tab, by hand at 7 % (the
// tax of each rate line is its net times 7 %, rounded half up to the grosz):
//
//   the invoice: rye 2 000 kg × 0,80 = 1 600,00 and oats 1 000 kg × 0,70 = 700,00
//                net 2 300,00, VAT 161,00, gross 2 461,00
//   1. rye to 1 500 kg: 1 200,00 + 700,00 = 1 900,00, VAT 133,00, gross 2 033,00
//      change -400,00 / -28,00 / -428,00, returned: "Do zwrotu:", "428,00"
//   2. oats to 0,90: 1 200,00 + 900,00 = 2 100,00, VAT 147,00, gross 2 247,00
//      change +200,00 / +14,00 / +214,00, paid to the farmer: "Do doplaty:", "214,00"
//   3. oats to 850,5 kg: 850,5 × 0,90 = 765,45; 1 200,00 + 765,45 = 1 965,45, VAT 84,00 +
//      53,58 (765,45 × 7 % = 53,5815) = 137,58, gross 2 103,03
//      change -134,55 / -9,42 / -143,97, returned: "Do zwrotu:", "143,97"
//
// Each states its change against the state the one before it left; the type 33 invoice's fund
// withheld from the farmer lowers neither the value nor its tax, so both types read the same.
struct Figures
{
    const char *net;
    const char *vat;
    const char *gross;
};

struct Step
{
    // The line changed: its row, column and the text typed.
    int row;
    const char *field;
    const char *typed;
    Figures before;
    Figures after;
    Figures change;
    // The stored header: NETTO, WARTOSCVAT, BRUTTO.
    double net;
    double vat;
    double gross;
    // The payment line: what the farmer is paid or returns.
    const char *paymentLabel;
    const char *paymentAmount;
};

const Step kSteps[] = {
    {0,
     "ILOSC",
     "1500",
     {"2 300,00", "161,00", "2 461,00"},
     {"1 900,00", "133,00", "2 033,00"},
     {"-400,00", "-28,00", "-428,00"},
     -400,
     -28,
     -428,
     "Do zwrotu:",
     "428,00"},
    {1,
     "NETTO_JEDN",
     "0,90",
     {"1 900,00", "133,00", "2 033,00"},
     {"2 100,00", "147,00", "2 247,00"},
     {"200,00", "14,00", "214,00"},
     200,
     14,
     214,
     "Do doplaty:",
     "214,00"},
    {1,
     "ILOSC",
     "850,5",
     {"2 100,00", "147,00", "2 247,00"},
     {"1 965,45", "137,58", "2 103,03"},
     {"-134,55", "-9,42", "-143,97"},
     -134.55,
     -9.42,
     -143.97,
     "Do zwrotu:",
     "143,97"},
};

// The invoicing product: its issue tab offers the RR invoice kinds.
class RrCorrectionChain : public MainWindowTest
{
protected:
    int productCode() const override { return 0; }

    void beforeInitAfterLogin() override
    {
        ASSERT_EQ(exec(QStringLiteral(
                      "UPDATE KONTRAHENCI SET FIRMA = 'Jan Rolnik', ULICA = 'Polna 3', KOD = "
                      "'95-001', MIEJSCOWOSC = 'Brzeziny', WIDOCZNY = 1, USUNIETY = 0 WHERE IDENT "
                      "= 'K1'")),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0")),
                  QString());
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo"), false);
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        reports.init(printSettings.get(), configuration.get(), nullptr);
        // As the program's start does: a stored correction finds its corrected document.
        installDocumentFactory(printSettings.get());
        window->showNormal();
        window->resize(1024, 768);
        QApplication::setActiveWindow(window.get());
    }

    // The RR invoice of the farmer K1 of 10 March 2026, stored as the issue window stores it.
    void issueRr(const QString &number, int type)
    {
        DocumentItems *items = newDocumentItems();
        items->getDocumentTypes().type = type;
        items->setDefaultVatRate(QStringLiteral("7"));
        for (const auto &[name, kilograms, price] :
             {std::tuple{"Żyto", 2000.0, 0.80}, std::tuple{"Owies", 1000.0, 0.70}}) {
            IItem *item = items->newItem();
            item->setName(QString::fromUtf8(name));
            item->setUnit(QStringLiteral("kg"));
            item->setQuantity(kilograms);
            item->setNetUnitPrice(price);
            item->setVatRate(QStringLiteral("7"));
            items->add(item);
        }
        items->renumber(true);
        items->computeVatRates();
        DocumentHeader header(false);
        header.setIssueDate(QDate(2026, 3, 10));
        header.setSaleDate(QDate(2026, 3, 10));
        header.setPaymentDate(QDate(2026, 3, 10));
        header.setPaymentForm(QStringLiteral("przelew"));
        header.setEconomicEvent(QStringLiteral("Kupno wyrobów, usług i towarów"));
        header.setLedgerColumn(QStringLiteral("10"));
        InvoiceRR invoice(printSettings.get(), number, items, QStringLiteral("V1"),
                          QStringLiteral("K1"), Signature(), header, QString());
        items->release();
        ASSERT_TRUE(invoice.save(false)) << messages.texts().join(u'|').toStdString();
    }

    // The documents tab on the page, its list read again and the row of the number current.
    void selectRow(int page, const QString &number)
    {
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        window->ZakladkiArchiwum()->setCurrentIndex(page);
        window->btnFakturyPRefreshClick();
        const int row = archiveRowOf(number);
        ASSERT_GE(row, 0) << number.toStdString();
        TDBGridTav *grid = window->activeArchiveGrid();
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect
                                                    | QItemSelectionModel::Rows);
        QApplication::processEvents();
    }

    void click(const char *name)
    {
        auto *button = child<QAbstractButton>(name);
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // "Faktura korygująca", "zmiana wartości" on the invoice's row, its lines kept.
    void prepareCorrection(const QString &invoice)
    {
        selectRow(kPurchasePage, invoice);
        chooseValueCorrection();
    }

    // A cell of the items grid typed over and the row confirmed.
    void type(int row, const char *field, const char *text)
    {
        TIssueItemsPanel *panel = window->issueTab()->itemsPanel();
        TDBGridTav *grid = panel->grid();
        const QModelIndex cell
            = grid->model()->index(row, grid->fieldColumn(QString::fromLatin1(field)));
        grid->setCurrentIndex(cell);
        ASSERT_TRUE(grid->model()->setData(cell, QString::fromUtf8(text), Qt::EditRole));
        click("btnConfirmItem");
    }

    // The stored correction printed again as the documents tab prints it: read by its class
    // from the database, the state before included, and put out as PDF; its text.
    QString printStored(const QString &correction)
    {
        DocumentTypes kind(32);
        kind.correctionKind = 3;
        std::unique_ptr<IMainDocument, ReleaseDeleter> stored(
            createMainDocument(printSettings.get(), kind));
        EXPECT_TRUE(stored && stored->load(correction, true)) << correction.toStdString();
        if (!stored)
            return QString();
        const auto [ok, file] = stored->prepare(omPdfIntoDataFolder, pkSingle);
        EXPECT_TRUE(ok && QFileInfo::exists(file)) << logger.errors.join(u'|').toStdString();
        return pdfText(file);
    }

    QStringList storedCorrections(const QString &invoice)
    {
        return rows(QStringLiteral("SELECT TRIM(NR_F_KORYG) FROM FAKTURY_KORYG_RR WHERE "
                                   "NR_FAKTURY = '%1' ORDER BY DATA_WYST, CHAR_LENGTH(TRIM("
                                   "NR_F_KORYG)), NR_F_KORYG")
                        .arg(invoice));
    }

    // Every correction of the chain of three, made and saved on the issue tab; their numbers.
    QStringList makeChain(const QString &invoice)
    {
        QStringList numbers;
        for (const Step &step : kSteps) {
            SCOPED_TRACE(numbers.size() + 1);
            prepareCorrection(invoice);
            if (HasFatalFailure())
                return numbers;
            type(step.row, step.field, step.typed);
            // The window shows the change against the state the correction before left.
            TIssueItemsPanel *panel = window->issueTab()->itemsPanel();
            EXPECT_EQ(panel->netDifferenceText(), QString::fromUtf8(step.change.net));
            EXPECT_EQ(panel->vatDifferenceText(), QString::fromUtf8(step.change.vat));
            EXPECT_EQ(panel->grossDifferenceText(), QString::fromUtf8(step.change.gross));
            child<QLineEdit>("edtReasonOfCorrection")->setText(QStringLiteral("waga"));
            messages.clear();
            click("btnSave");
            const QStringList stored = storedCorrections(invoice);
            EXPECT_EQ(stored.size(), numbers.size() + 1)
                << messages.texts().join(u'|').toStdString();
            if (stored.size() != numbers.size() + 1)
                return numbers;
            numbers << stored.last();
        }
        return numbers;
    }

    // The printout's totals of the state before, of the state after and of the difference,
    // the invoice's value before and after, and its payment line.
    static void expectPrinted(const QString &text, const Step &step)
    {
        const auto escaped = [](const char *t) {
            return QRegularExpression::escape(QString::fromUtf8(t));
        };
        const auto totals = [&](const char *section, const Figures &f) {
            return QRegularExpression(escaped(section) + QStringLiteral("\\n[\\s\\S]*?Razem\\s+")
                                      + escaped(f.net) + QStringLiteral("\\s+") + escaped(f.vat)
                                      + QStringLiteral("\\s+") + escaped(f.gross)
                                      + QStringLiteral("\\n"));
        };
        const auto line = [&](const char *label, const char *value) {
            return QRegularExpression(escaped(label) + QStringLiteral("\\s+") + escaped(value)
                                      + QStringLiteral(" zł\\n"));
        };
        const std::string all = text.toStdString();
        EXPECT_TRUE(text.contains(totals("Przed korektą", step.before))) << all;
        EXPECT_TRUE(text.contains(totals("Po korekcie", step.after))) << all;
        EXPECT_TRUE(
            text.contains(totals("Różnica między dokumentem korygowanym a korektą:", step.change)))
            << all;
        EXPECT_TRUE(text.contains(line("Wartość faktury przed korektą:", step.before.gross)))
            << all;
        EXPECT_TRUE(text.contains(line("Wartość faktury po korekcie:", step.after.gross))) << all;
        EXPECT_TRUE(text.contains(line(step.paymentLabel, step.paymentAmount))) << all;
    }

    TFormReports reports;
};

} // namespace

// A chain of three corrections of an RR purchase of either type, made from the documents tab:
// each one's window, stored header and printout state its change against the correction before
// it, and the header holds what the registers declare.
TEST_F(RrCorrectionChain, EachCorrectionStartsFromTheStateTheOneBeforeLeft)
{
    for (const auto &[invoice, type] : {std::pair{QStringLiteral("RR/P/03/2026"), 33},
                                        std::pair{QStringLiteral("RR/P/04/2026"), 32}}) {
        SCOPED_TRACE(type);
        issueRr(invoice, type);
        if (HasFatalFailure())
            return;
        const QStringList numbers = makeChain(invoice);
        ASSERT_EQ(numbers.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const Step &step = kSteps[i];
            SCOPED_TRACE(numbers.at(i).toStdString());
            EXPECT_EQ(rows(QStringLiteral("SELECT CAST(NETTO AS NUMERIC(18,2)), CAST(WARTOSCVAT AS "
                                          "NUMERIC(18,2)), CAST(BRUTTO AS NUMERIC(18,2)) FROM "
                                          "FAKTURY_KORYG_RR WHERE NR_F_KORYG = '%1'")
                               .arg(numbers.at(i))),
                      QStringList{QStringLiteral("%1|%2|%3")
                                      .arg(QString::number(step.net), QString::number(step.vat),
                                           QString::number(step.gross))});
            // What the purchase register declares of it (the rows the JPK file lists).
            EXPECT_EQ(rows(QStringLiteral("SELECT CAST(KWOTA_NETTO_STAWKA_X AS NUMERIC(18,2)), "
                                          "CAST(KWOTA_VAT AS NUMERIC(18,2)) FROM "
                                          "V_REJESTR_FAKTUR_ZAK_ALL WHERE NR_FAKTURY = '%1'")
                               .arg(numbers.at(i))),
                      QStringList{QStringLiteral("%1|%2").arg(QString::number(step.net),
                                                              QString::number(step.vat))});
            const QString text = printStored(numbers.at(i));
            expectPrinted(text, step);
        }
    }
}

// A chain stored before the corrections of RR purchases built on one another: the second
// correction's header holds its change against the invoice (-200,00 / -14,00 / -214,00, as the
// older version stored it). Printed again it states the change the registers declare.
TEST_F(RrCorrectionChain, AChainStoredBeforePrintsWhatIsDeclared)
{
    const QString invoice = QStringLiteral("RR/P/03/2026");
    issueRr(invoice, 33);
    if (HasFatalFailure())
        return;
    const QStringList numbers = makeChain(invoice);
    ASSERT_EQ(numbers.size(), 3);
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_KORYG_RR SET NETTO = -200, WARTOSCVAT = -14, "
                                  "BRUTTO = -214 WHERE NR_F_KORYG = '%1'")
                       .arg(numbers.at(1))),
              QString());
    expectPrinted(printStored(numbers.at(1)), kSteps[1]);
}

#include "MainWindowFixture.h"

#include <PdfText.h>
#include <ReportComponent.h>
#include <TDBGridTav.h>
#include <TFormReports.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kBasicPage = 0;
constexpr int kOrdersPage = 1;
constexpr int kPurchasePage = 4;

const char *const kOutputButtons[] = {"btnShowArchiveDocument", "btnPrintArchiveDocument",
                                      "btnPDFArchiveDocument", "btnEmailArchiveDocument"};

// An invoice with one line, a service order, and two purchase documents: an ordinary purchase
// invoice (kind 11, the newest, so the purchase page opens on it) and an RR invoice the
// program issued (kind 32).
class ArchiveOutputButtons : public MainWindowTest
{
protected:
    void beforeInitAfterLogin() override
    {
        const char *const rows[] = {
            "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, "
            "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, NETTO, WARTOSCVAT, BRUTTO, FORMA_PL, "
            "TERMIN_PL, LICZOD, KURS) VALUES ('7/03/2026', 'V1', 'K1', '2026-03-02', "
            "'2026-03-02', '2026-03-14', 1, 0, 'zł', 100, 23, 123, 'gotówką', '7 dni', "
            "'netto', 1)",
            "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, "
            "KWOTAVAT, BRUTTO) VALUES ('7/03/2026', 1, 'Wymiana oleju', 1, '23', 'szt.', 100, "
            "100, 23, 123)",
            "INSERT INTO ZLECENIA (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
            "DATA_PL, ZAPLACONA, NETTO, BRUTTO) VALUES ('1/03/2026/Z', 'V1', 'K1', "
            "'2026-03-02', '2026-03-14', 0, 100, 123)",
            "INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_PL, "
            "ZAPLACONA, NETTO, BRUTTO, RODZAJ) VALUES ('RR/1/2026', 'V1', 'K1', '2026-03-01', "
            "'2026-03-14', 0, 100, 100, 32)",
            "INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_PL, "
            "ZAPLACONA, NETTO, BRUTTO, RODZAJ) VALUES ('FZ 12/2026', 'V1', 'K1', '2026-03-05', "
            "'2026-03-14', 0, 100, 123, 11)",
        };
        for (const char *sql : rows)
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo"), false);
    }

    void enterDocuments()
    {
        window->showNormal();
        window->resize(1024, 768);
        QApplication::setActiveWindow(window.get());
        QTabBar *mainBar = window->ZakladkaMain()->findChild<QTabBar *>();
        ASSERT_NE(mainBar, nullptr);
        QTest::mouseClick(mainBar, Qt::LeftButton, {},
                          mainBar->tabRect(TFormMain::Archiwum).center());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (window->ZakladkaMain()->currentIndex()) == (int(TFormMain::Archiwum)); },
            5000));
    }

    // The user's click on a page's tab.
    void clickPage(int page)
    {
        QTabBar *bar = window->ZakladkiArchiwum()->findChild<QTabBar *>(QString(),
                                                                        Qt::FindDirectChildrenOnly);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isTabVisible(page)) << page;
        const QRect tab = bar->tabRect(page);
        ASSERT_TRUE(bar->rect().contains(tab.center())) << page;
        QTest::mouseClick(bar, Qt::LeftButton, {}, tab.center());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (window->ZakladkiArchiwum()->currentIndex()) == (page); }, 5000));
    }

    // The output buttons the user sees, in the order of kOutputButtons.
    QStringList visibleOutputButtons()
    {
        QStringList shown;
        for (const char *name : kOutputButtons) {
            auto *button = child<QAbstractButton>(name);
            if (button && button->isVisible() && button->isEnabled())
                shown << QString::fromLatin1(name);
        }
        return shown;
    }

    QStringList allOutputButtons() const
    {
        QStringList names;
        for (const char *name : kOutputButtons)
            names << QString::fromLatin1(name);
        return names;
    }

    QString currentKey() const
    {
        return window->activeArchiveGrid()
            ->currentFieldText(QStringLiteral("NR_FAKTURY"))
            .trimmed();
    }
};

} // namespace

// The purchase page hides the output buttons for a purchase invoice the program did not issue;
// the pages shown after it have theirs again, and they work.
TEST_F(ArchiveOutputButtons, EveryPageShowsItsOwnOutputButtonsAfterThePurchasePage)
{
    TFormReports reports;
    reports.init(printSettings.get(), configuration.get(), nullptr);
    QStringList previewed;
    reports.setPreviewHandler([&](ReportComponent &component) {
        for (int page = 0; page < component.prepared.pageCount(); ++page)
            previewed << component.prepared.pageTexts(page);
    });
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    reports.setSaveDialog([&](const QString &) { return out.filePath(QStringLiteral("faktura")); });

    enterDocuments();
    ASSERT_EQ(window->ZakladkiArchiwum()->currentIndex(), kBasicPage);
    EXPECT_EQ(visibleOutputButtons(), allOutputButtons());

    clickPage(kPurchasePage);
    ASSERT_EQ(currentKey(), QStringLiteral("FZ 12/2026"));
    EXPECT_EQ(visibleOutputButtons(), QStringList()) << "an ordinary purchase invoice";

    for (int page : {kBasicPage, kOrdersPage, kPurchasePage, kBasicPage}) {
        SCOPED_TRACE(page);
        if (page == kPurchasePage) {
            // Left on the ordinary purchase invoice again before the next page.
            clickPage(page);
            EXPECT_EQ(visibleOutputButtons(), QStringList());
            continue;
        }
        clickPage(page);
        EXPECT_EQ(visibleOutputButtons(), allOutputButtons());
    }

    // They work: the preview shows the invoice, the PDF holds it.
    ASSERT_EQ(currentKey(), QStringLiteral("7/03/2026"));
    messages.clear();
    QTest::mouseClick(child<QAbstractButton>("btnShowArchiveDocument"), Qt::LeftButton);
    EXPECT_TRUE(previewed.join(u'\n').contains(QStringLiteral("7/03/2026")))
        << previewed.join(u'\n').toStdString() << messages.texts().join(u'|').toStdString();
    messages.queueAnswer(mrYes);
    QTest::mouseClick(child<QAbstractButton>("btnPDFArchiveDocument"), Qt::LeftButton);
    const QString pdf = out.filePath(QStringLiteral("faktura.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Wymiana oleju")));
}

// On the purchase page the buttons follow the current row: the RR invoice the program issued
// has them, the ordinary purchase invoice does not.
TEST_F(ArchiveOutputButtons, ThePurchasePageShowsThemForItsOwnRrInvoicesOnly)
{
    enterDocuments();
    clickPage(kPurchasePage);
    TDBGridTav *grid = window->activeArchiveGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(currentKey(), QStringLiteral("FZ 12/2026"));
    EXPECT_EQ(visibleOutputButtons(), QStringList());
    EXPECT_FALSE(child<QWidget>("btnFakturaKorygujaca")->isVisible());

    // The user goes down one row with the keyboard, onto the RR invoice.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (currentKey()) == (QStringLiteral("RR/1/2026")); }, 5000));
    EXPECT_EQ(visibleOutputButtons(), allOutputButtons());
    EXPECT_TRUE(child<QWidget>("btnFakturaKorygujaca")->isVisible());

    QTest::keyClick(grid, Qt::Key_Up);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (currentKey()) == (QStringLiteral("FZ 12/2026")); }, 5000));
    EXPECT_EQ(visibleOutputButtons(), QStringList());
}

// A page without documents names none: the items under the list are empty, not those of the
// invoice shown before, and its output buttons are there but cannot be pressed.
TEST_F(ArchiveOutputButtons, AnEmptyPageShowsNoItemsAndItsOutputCannotBePressed)
{
    constexpr int kRrCorrectionsPage = 12;
    enterDocuments();
    auto *items = child<TDBGridTav>("dbgrdWystawionePozycje");
    const auto itemNames = [items] {
        QStringList names;
        const int column = items->fieldColumn(QStringLiteral("NAZWA"));
        for (int row = 0; column >= 0 && row < items->model()->rowCount(); ++row)
            names << items->model()->index(row, column).data().toString();
        return names;
    };
    ASSERT_EQ(currentKey(), QStringLiteral("7/03/2026"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return itemNames() == QStringList{QStringLiteral("Wymiana oleju")}; }, 5000));

    clickPage(kRrCorrectionsPage);
    EXPECT_EQ(window->activeArchiveGrid()->model()->rowCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemNames().isEmpty(); }, 5000))
        << itemNames().join(u'|').toStdString();
    EXPECT_TRUE(items->isVisible());
    EXPECT_EQ(items->fieldColumn(QStringLiteral("NAZWA")) >= 0, true) << "the columns stay";
    for (const char *name : kOutputButtons) {
        auto *button = child<QAbstractButton>(name);
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_FALSE(button->isEnabled()) << name;
    }

    clickPage(kBasicPage);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return itemNames() == QStringList{QStringLiteral("Wymiana oleju")}; }, 5000));
    EXPECT_EQ(visibleOutputButtons(), allOutputButtons());
}

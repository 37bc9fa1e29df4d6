#include "MainWindowFixture.h"

#include <TDBGridTav.h>
#include <TFormReports.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The documents tab at 1024 x 768 with the numbers a workshop's own scheme makes: the format
// "#NN/#MM/#YYYY/MF" (the issuer's initials), a customer "KLIENT1" with a goods-issue note,
// an RR correction, a transfer invoice and two advance invoices of the older kind on an
// order of 62,12 gross.
class WholeTexts : public MainWindowTest
{
protected:
    void beforeInitAfterLogin() override
    {
        const char *const rows[] = {
            "UPDATE NUMERACJE SET FORMAT = '#NN/#MM/#YYYY/MF'",
            "INSERT INTO KONTRAHENCI (IDENT) VALUES ('KLIENT1')",
            "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_PL, "
            "ZAPLACONA, RODZAJ, WALUTA, NETTO, BRUTTO) VALUES ('01/03/2026/MF', 'V1', 'K1', "
            "'2026-03-02', '2026-03-16', 1, 10, 'zł', 100, 123)",
            "INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_PL, "
            "ZAPLACONA, RODZAJ, NETTO, BRUTTO) VALUES ('01/03/2026/MF/RR', 'V1', 'K1', "
            "'2026-03-02', '2026-03-14', 0, 32, 100, 100)",
            "INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_PL, "
            "ZAPLACONA, NETTO, BRUTTO) VALUES ('01/03/2026/MF/KLIENT1', 'V1', 'KLIENT1', "
            "'2026-03-02', '2026-03-14', 0, 100, 123)",
            "INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
            "DATA_WYST) VALUES ('01/03/2026/MF/RR/KOR', '01/03/2026/MF/RR', 'V1', 'K1', "
            "'2026-03-03')",
            // The order: 50,50 net, 11,62 VAT, 62,12 gross; the first advance paid 30,00 of it,
            // the final one the 32,12 left.
            "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
            "DATA_PL, ZAPLACONA, RODZAJ, NETTO, WARTOSCVAT, BRUTTO, WPLACONO, KONCOWA) VALUES "
            "('01/03/2026/MF/ZAL', 'V1', 'K1', '2026-03-02', '2026-03-14', 0, 6, 50.50, 11.62, "
            "62.12, 30, 0)",
            "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
            "DATA_PL, ZAPLACONA, RODZAJ, NETTO, WARTOSCVAT, BRUTTO, WPLACONO, KONCOWA) VALUES "
            "('02/03/2026/MF/ZALK', 'V1', 'K1', '2026-03-03', '2026-03-14', 0, 6, 50.50, 11.62, "
            "62.12, 32.12, 1)",
        };
        for (const char *sql : rows)
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
        // Layouts kept from an earlier start: the RR corrections' number as narrow as the
        // program once made it, the advance list's number as narrow as the user dragged it.
        QDir().mkpath(configuration->getColumnsFolder());
        writeLayout("KorygujaceRR.col",
                    R"([{"field":"NR_F_KORYG","title":"Numer","width":60,"visible":true}])");
        writeLayout("Zaliczkowe.col", R"([{"field":"NR_FAKTURY","title":"Numer","width":70,)"
                                      R"("visible":true,"userWidth":true}])");
        ini->setInt(QStringLiteral("Admin"), QStringLiteral("Kolumny"), 22);
    }

    void writeLayout(const char *name, const char *json)
    {
        QFile file(QDir(configuration->getColumnsFolder()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // The grid of a page, shown through its tab.
    TDBGridTav *showPage(int page, const char *grid)
    {
        window->resize(1024, 768);
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        QTabWidget *pages = window->ZakladkiArchiwum();
        EXPECT_TRUE(pages->isTabVisible(page)) << page;
        pages->setCurrentIndex(page);
        auto *shown = child<TDBGridTav>(grid);
        EXPECT_TRUE(shown && shown->isVisible()) << grid;
        return shown;
    }

    // The texts a column shows, row by row.
    static QStringList cells(TDBGridTav *grid, const char *field)
    {
        QStringList texts;
        const int column = grid->fieldColumn(QString::fromLatin1(field));
        for (int row = 0; column >= 0 && row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }

    static QString title(TDBGridTav *grid, const char *field)
    {
        return grid->model()
            ->headerData(grid->fieldColumn(QString::fromLatin1(field)), Qt::Horizontal)
            .toString();
    }
};

} // namespace

// Every number column is as wide as the longest number the program makes for its page, in the
// bold of a selected row: December's number of the scheme, the customer's identifier on a
// goods-issue note, "/RR/KOR" on an RR correction; "Rodzaj" shows the longest kind name.
TEST_F(WholeTexts, NumberAndKindColumnsShowTheLongestTextsTheProgramMakes)
{
    const struct
    {
        int page;
        const char *grid;
        const char *field;
        const char *text;
    } cases[] = {
        {0, "dbgrdFaktury0", "NR_FAKTURY", "01/12/2026/MF/PAR"},
        {0, "dbgrdFaktury0", "RODZAJ", "faktura z przelewem"},
        {2, "dbgrdFakturyZbiorcze", "NR_FAKTURY", "01/12/2026/MF/KLIENT1"},
        {4, "dbgrdFaktury7", "NR_FAKTURY", "01/12/2026/MF/ZAK"},
        {12, "dbgrdKorygujaceRR", "NR_F_KORYG", "01/12/2026/MF/RR/KOR"},
        {12, "dbgrdKorygujaceRR", "NR_FAKTURY", "01/12/2026/MF/RR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TDBGridTav *grid = showPage(c.page, c.grid);
        ASSERT_NE(grid, nullptr);
        const int column = grid->fieldColumn(QString::fromLatin1(c.field));
        ASSERT_GE(column, 0);
        EXPECT_FALSE(grid->isColumnHidden(column));
        QFont bold = grid->font();
        bold.setBold(true);
        EXPECT_GT(grid->columnWidth(column),
                  QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(c.text)) + 4);
    }
    EXPECT_EQ(cells(showPage(2, "dbgrdFakturyZbiorcze"), "NR_FAKTURY"),
              QStringList{QStringLiteral("01/03/2026/MF/KLIENT1")});
    EXPECT_EQ(cells(showPage(0, "dbgrdFaktury0"), "RODZAJ"),
              QStringList{QStringLiteral("faktura z przelewem")});
}

// The number column of the advance list keeps the width the user dragged it to, also though
// the numbers are longer; the layout file keeps the mark for the next start.
TEST_F(WholeTexts, AWidthTheUserSetStaysAcrossStarts)
{
    TDBGridTav *grid = showPage(7, "dbgrdFaktury3");
    ASSERT_NE(grid, nullptr);
    const int column = grid->fieldColumn(QStringLiteral("NR_FAKTURY"));
    EXPECT_EQ(grid->columnWidth(column), 70);
    window->ZakladkiArchiwum()->setCurrentIndex(0);
    window->ZakladkiArchiwum()->setCurrentIndex(7);
    EXPECT_EQ(grid->columnWidth(column), 70);
    window->close();
    QFile file(QDir(configuration->getColumnsFolder()).filePath(QStringLiteral("Zaliczkowe.col")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("\"userWidth\": true")) << saved.toStdString();
}

// The advance list of the older kind says "tak" or "nie" for a final invoice, as it does for
// a paid one, and titles the order's totals as the order's: the advance is what was paid.
TEST_F(WholeTexts, TheAdvanceListSaysFinalInWordsAndWhoseTotalsItShows)
{
    TDBGridTav *grid = showPage(7, "dbgrdFaktury3");
    ASSERT_NE(grid, nullptr);
    QStringList numbers = cells(grid, "NR_FAKTURY");
    const QStringList finals = cells(grid, "KONCOWA");
    ASSERT_EQ(numbers.size(), 2);
    for (int row = 0; row < numbers.size(); ++row)
        EXPECT_EQ(finals[row], numbers[row].endsWith(QLatin1String("ZALK")) ? QStringLiteral("tak")
                                                                            : QStringLiteral("nie"))
            << numbers[row].toStdString();
    EXPECT_EQ(title(grid, "KONCOWA"), QStringLiteral("Końcowa"));
    EXPECT_EQ(title(grid, "NETTO"), QStringLiteral("Netto zamówienia"));
    EXPECT_EQ(title(grid, "WARTOSCVAT"), QStringLiteral("VAT zamówienia"));
    EXPECT_EQ(title(grid, "BRUTTO"), QStringLiteral("Brutto zamówienia"));
    EXPECT_EQ(title(grid, "WPLACONO"), QStringLiteral("Wpłacono"));
    for (const char *field : {"KONCOWA", "NETTO", "BRUTTO", "WPLACONO"})
        EXPECT_FALSE(grid->isColumnHidden(grid->fieldColumn(QString::fromLatin1(field)))) << field;
    const QStringList paid = cells(grid, "WPLACONO");
    const int first = int(numbers.indexOf(QStringLiteral("01/03/2026/MF/ZAL")));
    ASSERT_GE(first, 0);
    EXPECT_EQ(paid[first], QStringLiteral("30,00"));
    EXPECT_EQ(cells(grid, "BRUTTO")[first], QStringLiteral("62,12"));
}

// The print preview opens over the screen's free room, so its toolbar shows "Zapisz PDF"
// itself, not behind the overflow button.
TEST_F(WholeTexts, ThePreviewShowsItsPdfButton)
{
    ASSERT_EQ(exec(QStringLiteral(
                  "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
                  "NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES ('01/03/2026/MF', 1, 'Wymiana oleju', 1, "
                  "'23', 'szt.', 100, 100, 23, 123)")),
              QString());
    // The program's report form, which shows its printouts in the preview window.
    TFormReports reports;
    reports.init(printSettings.get(), configuration.get(), nullptr);
    TDBGridTav *grid = showPage(0, "dbgrdFaktury0");
    ASSERT_NE(grid, nullptr);
    auto *preview = child<QAbstractButton>("btnShowArchiveDocument");
    ASSERT_TRUE(preview && preview->isVisible() && preview->isEnabled());
    QSize size;
    QSize available;
    bool pdfShown = false;
    bool looked = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            size = dialog->size();
            available = dialog->screen()->availableGeometry().size();
            auto *toolBar = dialog->findChild<QToolBar *>();
            QAction *pdf = dialog->findChild<QAction *>(QStringLiteral("actionSavePdf"));
            if (toolBar && pdf) {
                QWidget *button = toolBar->widgetForAction(pdf);
                pdfShown = button && button->isVisible()
                           && toolBar->rect().contains(button->geometry());
            }
            looked = true;
            dialog->reject();
        }
    });
    poll.start();
    QTest::mouseClick(preview, Qt::LeftButton);
    poll.stop();
    ASSERT_TRUE(looked) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(size, available);
    EXPECT_TRUE(pdfShown);
}

/*
 * Checks the lists of the main window as the user sees them: readable titles, columns that follow
 * the KSeF switch, widths that show whole values, and column layouts that outlast a refresh or a
 * restart. Layouts travel through JSON files in the columns folder, written when the window closes
 * and read when the next one starts, so several tests close the window, change a file or the
 * database, and start a new window on the same settings. Pointers to widgets die with the old
 * window and have to be fetched again after a restart.
 */
#include "MainWindowFixture.h"

#include <CurrenciesF.h>
#include <TDBGridTav.h>
#include <TIssueTab.h>
#include <TRadioGroupTav.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStyle>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

const char *const kDocumentGrids[] = {
    "dbgrdFaktury0",       "dbgrdArchiwum20",        "dbgrdFakturyZbiorcze",
    "dbgrdFaktury1",       "dbgrdFaktury7",          "dbgrdFaktury4",
    "dbgrdInvoiceAdvance", "dbgrdFaktury3",          "dbgrdFaktury2",
    "dbgrdArchiwumNoty",   "dbgrdDizadav6",          "dbgrdFakturyZagraniczne",
    "dbgrdKorygujaceRR",   "dbgrdWystawionePozycje",
};

// The layout files the first close has to leave behind, eighteen in all. A list that gains a
// layout file of its own needs its name here to be covered.
const char *const kLayoutFiles[] = {
    "MainPozycje.col", "Towary2.col",        "Kontrahenci.col", "Sprzedawcy.col", "Ksiega.col",
    "Zakupowa.col",    "Veverad.col",        "Zlecenia.col",    "ProForma.col",   "Korygujace.col",
    "Zaliczkowe.col",  "InvoiceAdvance.col", "Eksportowe.col",  "NotyK.col",      "KP.col",
    "Zagraniczne.col", "KorygujaceRR.col",   "WystPozycje.col",
};

// The three lists that carry the KSeF number and status of their documents.
const char *const kKsefGrids[] = {"dbgrdFaktury0", "dbgrdFaktury4", "dbgrdFaktury3"};

// The main window's lists: their titles, the KSeF columns and the layouts kept between starts.
class ListTitlesAndLayouts : public MainWindowTest
{
protected:
    // One paid invoice in EUR at a rate of 4.25, put in before the start, gives the documents list
    // a row with a currency and a rate to show and export.
    void beforeInitAfterLogin() override
    {
        ASSERT_EQ(exec(QStringLiteral(
                      "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
                      "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, KURS, BRUTTO) VALUES ('1/03/2026', "
                      "'V1', 'K1', '2026-03-02', '2026-03-14', 1, 0, 'EUR', 4.25, 400)")),
                  QString());
    }

    // Ends the running window and starts another on the same configuration, settings and ini, so
    // what the new one knows of the old came through files or the database. The steps keep their
    // order: init hands over the services, and initAfterLogin comes last, on a window already
    // shown.
    void restart()
    {
        // A window the test has closed itself is not closed again, because a close writes the
        // layouts and would replace a file the test has put there since.
        if (window->isVisible())
            window->close();
        // The old window is destroyed before the next is built. The assignment below would not do
        // that by itself: make_unique runs first, and two windows would exist for a moment.
        window.reset();
        window = std::make_unique<TFormMain>();
        window->init(configuration.get(), postCodes.get(), settings.get(), &logger,
                     mailService.get(), ini.get(), printSettings.get(), exportImport.get());
        // Replaced on each new window, so that the check says yes without asking the network.
        window->issueTab()->currencies()->setConnectionCheck([] { return true; });
        window->show();
        window->initAfterLogin();
    }

    QString layoutPath(const char *file) const
    {
        return QDir(configuration->getColumnsFolder()).filePath(QString::fromLatin1(file));
    }

    // Tells whether a field's column is on screen. A field the list lacks is recorded as a failure
    // here, because the false given back would satisfy a test that expects the column to be
    // hidden.
    bool shows(TDBGridTav *grid, const char *field)
    {
        const int column = grid->fieldColumn(QString::fromLatin1(field));
        EXPECT_GE(column, 0) << grid->objectName().toStdString() << " " << field;
        return column >= 0 && !grid->isColumnHidden(column);
    }
};

} // namespace

// Goes through the visible columns of each documents list; hidden ones may keep their database
// names, since nobody reads them. The export is then checked on one list, the one holding the
// invoice.
TEST_F(ListTitlesAndLayouts, EveryDocumentListShowsReadableTitlesAndExportsThem)
{
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    for (const char *name : kDocumentGrids) {
        auto *grid = child<TDBGridTav>(name);
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid->model(), nullptr) << name;
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const QString field = grid->fieldName(column);
            if (field.isEmpty() || grid->isColumnHidden(column))
                continue;
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_FALSE(title.isEmpty()) << name << " " << field.toStdString();
            // "VAT" is the word a bookkeeper uses, and happens to be the column's name too.
            if (title != QLatin1String("VAT")) {
                EXPECT_NE(title, field) << name << ": a database name as title";
            }
        }
    }

    // The CSV header carries the same titles.
    auto *grid = child<TDBGridTav>("dbgrdFaktury0");
    const QString file = folder.filePath(QStringLiteral("eksport.csv"));
    ASSERT_TRUE(grid->ExportToCSVVisibleColumns(file));
    const QStringList lines
        = QString::fromUtf8(TempDataFolder::readFile(file)).split(QStringLiteral("\r\n"));
    // The header and one row have to be there before both are read by index.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Numer;Sprzedawca;Nabywca;")))
        << lines[0].toStdString();
    // The semicolons on both sides make the match cover whole cells and show that the rate follows
    // the currency directly.
    EXPECT_TRUE(lines[0].contains(QStringLiteral(";Waluta;Kurs;"))) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("NR_FAKTURY")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";EUR;4,25;"))) << lines[1].toStdString();

    // A file that cannot be written says why, and leaves nothing behind.
    QString failure;
    // The folder brak is not created, so opening the file for writing has to fail.
    const QString nowhere = folder.filePath(QStringLiteral("brak/eksport.csv"));
    EXPECT_FALSE(grid->ExportToCSVVisibleColumns(nowhere, &failure));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// The switch has to act at once on lists that already exist: the KSeF columns appear after the
// click, with no restart, and the currency column stays beside them.
TEST_F(ListTitlesAndLayouts, WithKsefOffCurrencyAndRateShowAndTheKsefColumnsFollowTheSwitch)
{
    auto *ksef = child<QAbstractButton>("chkKsefIntegration");
    ASSERT_FALSE(ksef->isChecked());
    for (const char *name : kKsefGrids) {
        auto *grid = child<TDBGridTav>(name);
        EXPECT_TRUE(shows(grid, "WALUTA")) << name;
        EXPECT_TRUE(shows(grid, "KURS")) << name;
        EXPECT_FALSE(shows(grid, "NUMER_KSEF")) << name;
        EXPECT_FALSE(shows(grid, "STATUS_KSEF")) << name;
    }
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Ustawienia);
    ksef->click();
    ASSERT_TRUE(ksef->isChecked());
    for (const char *name : kKsefGrids) {
        auto *grid = child<TDBGridTav>(name);
        EXPECT_TRUE(shows(grid, "WALUTA")) << name;
        EXPECT_TRUE(shows(grid, "NUMER_KSEF")) << name;
        EXPECT_TRUE(shows(grid, "STATUS_KSEF")) << name;
    }
}

TEST_F(ListTitlesAndLayouts, TheFirstCloseWritesAllEighteenLayoutsAndTheNextStartReadsThem)
{
    // None of the files may exist yet, so the ones found afterwards were written by this close.
    for (const char *file : kLayoutFiles)
        ASSERT_FALSE(QFile::exists(layoutPath(file))) << file;
    // No tab but the first was opened.
    window->close();
    EXPECT_EQ(ini->getInt(QStringLiteral("Admin"), QStringLiteral("Kolumny"), 0), 22);
    for (const char *file : kLayoutFiles) {
        QFile layout(layoutPath(file));
        ASSERT_TRUE(layout.open(QIODevice::ReadOnly)) << file;
        const QJsonDocument columns = QJsonDocument::fromJson(layout.readAll());
        EXPECT_TRUE(columns.isArray() && !columns.array().isEmpty()) << file;
    }

    // A layout of the issuers, whose tab is again never opened, is put back at the next start.
    QFile vendors(layoutPath("Sprzedawcy.col"));
    ASSERT_TRUE(vendors.open(QIODevice::ReadOnly));
    QJsonArray columns = QJsonDocument::fromJson(vendors.readAll()).array();
    vendors.close();
    for (int i = 0; i < columns.size(); ++i) {
        // toObject gives a copy, so the new width reaches the file only because the changed object
        // is put back into the array.
        QJsonObject column = columns[i].toObject();
        if (column.value(QStringLiteral("field")).toString() == QLatin1String("FIRMA")) {
            column.insert(QStringLiteral("width"), 333);
            columns[i] = column;
        }
    }
    ASSERT_TRUE(vendors.open(QIODevice::WriteOnly | QIODevice::Truncate));
    vendors.write(QJsonDocument(columns).toJson());
    vendors.close();
    // The window is already closed, so restart skips its own close and the edited file is what the
    // new window reads.
    restart();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Sprzedawcy);
    auto *grid = child<TDBGridTav>("DBGrid_Sprzedawcy");
    EXPECT_EQ(grid->columnWidth(grid->fieldColumn(QStringLiteral("FIRMA"))), 333);
}

TEST_F(ListTitlesAndLayouts, ALayoutSavedWithTheCurrencyColumnsHiddenShowsThemAgain)
{
    // Written by an earlier version, which took the KSeF columns by position and hid the
    // currency and the rate in their place; it has no titles.
    const QByteArray older = R"([
        {"field": "NR_FAKTURY", "width": 140, "visible": true},
        {"field": "WALUTA", "width": 50, "visible": false},
        {"field": "KURS", "width": 50, "visible": false},
        {"field": "ID_KONTRAHENTA", "width": 90, "visible": true}
    ])";
    // Closed first: the close writes the layouts of this run.
    window->close();
    QDir().mkpath(configuration->getColumnsFolder());
    QFile file(layoutPath("Veverad.col"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(older);
    file.close();
    ini->setInt(QStringLiteral("Admin"), QStringLiteral("Kolumny"), 22);
    restart();
    auto *grid = child<TDBGridTav>("dbgrdFaktury0");
    // The width of 90 stands in the file, so finding it here shows that the file was read and not
    // passed over.
    EXPECT_EQ(grid->columnWidth(grid->fieldColumn(QStringLiteral("ID_KONTRAHENTA"))), 90);
    // The number column keeps its width, or widens to show the longest numbers whole.
    EXPECT_GE(grid->columnWidth(grid->fieldColumn(QStringLiteral("NR_FAKTURY"))), 140);
    // The place in the file decides the place on screen: the rate is the third entry there,
    // counted from 0, so its visual index is 2.
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(grid->fieldColumn(QStringLiteral("KURS"))), 2);
    // Both columns are marked as not visible in the file, yet they show: for these two the stored
    // flag is overruled, while order and widths are kept.
    EXPECT_TRUE(shows(grid, "WALUTA"));
    EXPECT_TRUE(shows(grid, "KURS"));
    EXPECT_FALSE(shows(grid, "NUMER_KSEF"));
}

// A column of the ledger or of the events list made wider or moved by the user stays so when
// the list is queried again; the ledger's layout is written at the close and read at the next
// start.
TEST_F(ListTitlesAndLayouts, TheLedgerAndEventsListsKeepTheUsersColumnsAcrossRequeriesAndStarts)
{
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Ksiega);
    QApplication::processEvents();
    auto *ledger = child<TDBGridTav>("dbgrdPKPiR");
    auto *events = child<TDBGridTav>("dbgrdEconomicEvents");
    ASSERT_TRUE(ledger->isVisible() && events->isVisible());
    const int document = ledger->fieldColumn(QStringLiteral("NR_FAKTURY"));
    const int event = ledger->fieldColumn(QStringLiteral("ZDARZENIE"));
    const int ident = events->fieldColumn(QStringLiteral("IDENT"));
    ASSERT_GE(document, 0);
    ASSERT_GE(event, 0);
    ASSERT_GE(ident, 0);
    // As a drag of the titles' borders and of a title does it.
    ledger->horizontalHeader()->resizeSection(document, 231);
    // moveSection works with visual positions, not with column numbers, so the column is first
    // translated into the place where it stands now.
    ledger->horizontalHeader()->moveSection(ledger->horizontalHeader()->visualIndex(event), 0);
    events->horizontalHeader()->resizeSection(ident, 177);

    // Column numbers are looked up by field on each call, in case a new query has changed them.
    // The lambda holds references to the two list pointers, and events is not fetched again after
    // the restart below, so it may be called only before that.
    const auto kept = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(ledger->columnWidth(ledger->fieldColumn(QStringLiteral("NR_FAKTURY"))), 231);
        EXPECT_EQ(ledger->horizontalHeader()->visualIndex(
                      ledger->fieldColumn(QStringLiteral("ZDARZENIE"))),
                  0);
        EXPECT_EQ(events->columnWidth(events->fieldColumn(QStringLiteral("IDENT"))), 177);
        EXPECT_FALSE(ledger->isColumnHidden(ledger->fieldColumn(QStringLiteral("NR_FAKTURY"))));
    };
    child<QAbstractButton>("btnRefreshPKPiR")->click();
    child<QAbstractButton>("btnRefreshEconomicEvents")->click();
    kept("refresh");
    auto *period = child<QComboBox>("cbbFiltrationPeriodPKPiR");
    // Picks an entry other than the current one, 2 when 1 is chosen and 1 otherwise; setting the
    // same index again would signal no change and query nothing.
    period->setCurrentIndex(period->currentIndex() == 1 ? 2 : 1);
    child<QLineEdit>("edtNewEconomicEvent")->setText(QStringLiteral("Zakup paliwa"));
    child<QAbstractButton>("btnAddEconomicEvent")->click();
    kept("another period and an added event");

    restart();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Ksiega);
    QApplication::processEvents();
    ledger = child<TDBGridTav>("dbgrdPKPiR");
    EXPECT_EQ(ledger->columnWidth(ledger->fieldColumn(QStringLiteral("NR_FAKTURY"))), 231);
    EXPECT_EQ(
        ledger->horizontalHeader()->visualIndex(ledger->fieldColumn(QStringLiteral("ZDARZENIE"))),
        0);
    // The titles stay words, and the fields the list does not show stay hidden.
    for (int column = 0; column < ledger->model()->columnCount(); ++column) {
        if (!ledger->isColumnHidden(column)) {
            EXPECT_NE(ledger->model()->headerData(column, Qt::Horizontal).toString(),
                      ledger->fieldName(column));
        }
    }
}

// Every list of the window lets its columns be dragged; a column dragged in the documents list
// by its title stays where it was put when the list is read again and after the program is
// closed and started again (the older layout files still load: the test above).
TEST_F(ListTitlesAndLayouts, AColumnDraggedByItsTitleKeepsItsPlaceAcrossRefreshAndRestart)
{
    for (TDBGridTav *grid : window->findChildren<TDBGridTav *>()) {
        EXPECT_TRUE(grid->horizontalHeader()->sectionsMovable())
            << grid->objectName().toStdString();
    }
    window->resize(1024, 768);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    QApplication::processEvents();
    auto *grid = child<TDBGridTav>("dbgrdFaktury0");
    QHeaderView *header = grid->horizontalHeader();
    ASSERT_TRUE(header->isVisible());
    const int gross = grid->fieldColumn(QStringLiteral("BRUTTO"));
    const int seller = grid->fieldColumn(QStringLiteral("ID_SPRZEDAWCY"));
    // The starting order has to be known, or the drag would prove nothing: the seller stands
    // second and the gross amount somewhere beyond the third place.
    ASSERT_EQ(header->visualIndex(seller), 1);
    ASSERT_GT(header->visualIndex(gross), 2);
    // "Brutto" dragged by its title onto the left half of "Sprzedawca".
    QWidget *titles = header->viewport();
    const int y = header->height() / 2;
    const QPoint from(header->sectionViewportPosition(gross) + header->sectionSize(gross) / 2, y);
    // Three pixels inside the left edge of the seller's title, well within its left half, so the
    // dragged column lands before it and not after it.
    const QPoint to(header->sectionViewportPosition(seller) + 3, y);
    ASSERT_TRUE(titles->rect().contains(from));
    QTest::mousePress(titles, Qt::LeftButton, {}, from);
    // A first move longer than the drag distance of the platform turns the press into a drag; the
    // second move then carries the title to its target.
    QTest::mouseMove(titles, from - QPoint(QApplication::startDragDistance() + 2, 0));
    QTest::mouseMove(titles, to);
    QTest::mouseRelease(titles, Qt::LeftButton, {}, to);
    ASSERT_EQ(header->visualIndex(gross), 1);
    ASSERT_EQ(header->visualIndex(seller), 2);

    // The list is found by name on each call, not taken from the pointer above, so the same check
    // can run after the restart, when the old list is gone.
    const auto kept = [&](const char *after) {
        SCOPED_TRACE(after);
        TDBGridTav *list = child<TDBGridTav>("dbgrdFaktury0");
        EXPECT_EQ(
            list->horizontalHeader()->visualIndex(list->fieldColumn(QStringLiteral("BRUTTO"))), 1);
        EXPECT_EQ(list->horizontalHeader()->visualIndex(
                      list->fieldColumn(QStringLiteral("ID_SPRZEDAWCY"))),
                  2);
        EXPECT_EQ(
            list->horizontalHeader()->visualIndex(list->fieldColumn(QStringLiteral("NR_FAKTURY"))),
            0);
    };
    QTest::mouseClick(child<QAbstractButton>("btnFakturyPRefresh"), Qt::LeftButton);
    kept("refresh");
    restart();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    QApplication::processEvents();
    kept("restart");
    // The CSV file follows the order on screen.
    const QString file = folder.filePath(QStringLiteral("kolejnosc.csv"));
    ASSERT_TRUE(child<TDBGridTav>("dbgrdFaktury0")->ExportToCSVVisibleColumns(file));
    EXPECT_TRUE(QString::fromUtf8(TempDataFolder::readFile(file))
                    .startsWith(QStringLiteral("Numer;Brutto;Sprzedawca;")));
}

// Each documents list starts with its number, shown whole however long the numbering scheme
// makes it for the list's documents (December's number, ending included), the advance list
// too.
TEST_F(ListTitlesAndLayouts, EveryDocumentListStartsWithItsWholeNumber)
{
    // With this format the first document of December 2026 is numbered 01/12/2026/MF, and a kind
    // of document may add its own ending, such as /KOR. The format is set before the restart, so
    // that the new window lays out its lists with it.
    ASSERT_EQ(exec(QStringLiteral("UPDATE NUMERACJE SET FORMAT = '#NN/#MM/#YYYY/MF'")), QString());
    restart();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    QApplication::processEvents();
    const struct
    {
        const char *grid;
        const char *number;
        const char *longest;
    } lists[] = {
        {"dbgrdFaktury0", "NR_FAKTURY", "01/12/2026/MF/PAR"},
        {"dbgrdArchiwum20", "NR_FAKTURY", "01/12/2026/MF"},
        {"dbgrdFakturyZbiorcze", "NR_FAKTURY", "01/12/2026/MF/K1"},
        {"dbgrdFaktury1", "NR_FAKTURY", "01/12/2026/MF/pro"},
        {"dbgrdFaktury7", "NR_FAKTURY", "01/12/2026/MF/ZAK"},
        {"dbgrdFaktury4", "NR_F_KORYG", "01/12/2026/MF/KOR"},
        {"dbgrdInvoiceAdvance", "NR_FAKTURY", "01/12/2026/MF/ZALK"},
        {"dbgrdFaktury3", "NR_FAKTURY", "01/12/2026/MF/ZALK"},
        {"dbgrdFaktury2", "NR_FAKTURY", "01/12/2026/MF/E"},
        {"dbgrdArchiwumNoty", "NR_NOTY", "01/12/2026/MF"},
        {"dbgrdDizadav6", "ID", "01/12/2026/MF/KP"},
        {"dbgrdFakturyZagraniczne", "NR_FAKTURY", "01/12/2026/MF"},
        {"dbgrdKorygujaceRR", "NR_F_KORYG", "01/12/2026/MF/RR/KOR"},
    };
    for (const auto &list : lists) {
        SCOPED_TRACE(list.grid);
        auto *grid = child<TDBGridTav>(list.grid);
        const int number = grid->fieldColumn(QString::fromLatin1(list.number));
        ASSERT_GE(number, 0);
        EXPECT_EQ(grid->horizontalHeader()->visualIndex(number), 0);
        QFont bold = grid->font();
        bold.setBold(true);
        // Measured in bold, the wider form a selected row may take. The column has to exceed the
        // text by more than 4 pixels, so a bare fit is not enough.
        EXPECT_GT(grid->columnWidth(number),
                  QFontMetrics(bold).horizontalAdvance(QString::fromLatin1(list.longest)) + 4);
    }
}

// The customer, payment form and identifier columns show their longest stored value whole at
// 1024 x 768: a text fits when its width in the bold of a selected row, with the cell's margin
// on both sides, is within the column.
TEST_F(ListTitlesAndLayouts, PartiesPaymentFormsAndIdentifiersShowWhole)
{
    const QString customer = QStringLiteral("Hurtownia Bolt s.c. Wiśniewscy");
    // The customer goes in first, as the invoice and the correction inserted after it both refer
    // to the long identifier.
    for (const QString &sql :
         {QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) VALUES "
                         "('%1', 'Hurtownia Bolt s.c.', 1, 0)")
              .arg(customer),
          QStringLiteral("UPDATE FAKTURY SET ID_KONTRAHENTA = '%1'").arg(customer),
          QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, DATA_PL, "
                         "FORMA_PL, ID_SPRZEDAWCY, ID_KONTRAHENTA, NETTO, WARTOSCVAT, BRUTTO, "
                         "RODZAJ_KOR) VALUES ('1/03/2026/KOR', '1/03/2026', '2026-03-04', "
                         "'2026-03-18', 'zapłacono przelewem', 'V1', '%1', -10, -2.3, -12.3, "
                         "'F')")
              .arg(customer)})
        ASSERT_EQ(exec(sql), QString()) << sql.toStdString();
    // The rows came in behind the window's back, so a fresh start has to read them and set the
    // widths.
    restart();
    window->showNormal();
    window->resize(1024, 768);
    const auto fits = [](TDBGridTav *grid, const char *field, const QString &value) {
        const int column = grid->fieldColumn(QString::fromLatin1(field));
        EXPECT_GE(column, 0) << field;
        // An EXPECT does not stop the function, so the missing column is left here, before -1 is
        // used as an index.
        if (column < 0)
            return;
        EXPECT_FALSE(grid->isColumnHidden(column)) << field;
        QFont bold = grid->font();
        bold.setBold(true);
        // The frame margin of the style plus one pixel, taken for the left and the right side: a
        // style margin of 2 gives 2 * (2 + 1) = 6 pixels beside the text.
        const int margins
            = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        EXPECT_LE(QFontMetrics(bold).horizontalAdvance(value) + margins,
                  grid->columnWidth(column))
            << grid->objectName().toStdString() << " " << field;
    };
    const struct
    {
        int tab;
        int page; // of the documents tab, -1 for none
        const char *grid;
        const char *field;
        QString value;
    } cases[] = {
        {TFormMain::Archiwum, 0, "dbgrdFaktury0", "ID_KONTRAHENTA", customer},
        {TFormMain::Archiwum, 5, "dbgrdFaktury4", "FORMA_PL", QStringLiteral("zapłacono przelewem")},
        {TFormMain::Archiwum, 5, "dbgrdFaktury4", "ID_KONTRAHENTA", customer},
        {TFormMain::Nabywcy, -1, "DBGrid_Kontrahenci", "IDENT", customer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid);
        window->ZakladkaMain()->setCurrentIndex(c.tab);
        if (c.page >= 0)
            window->ZakladkiArchiwum()->setCurrentIndex(c.page);
        auto *grid = child<TDBGridTav>(c.grid);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isVisible(); }, 5000));
        // Looks for the exact value among the rows. It is polled for up to five seconds, as the
        // rows may arrive after the page is shown, and it proves that the width is measured for a
        // value the list really holds.
        const auto shown = [&] {
            const int column = grid->fieldColumn(QString::fromLatin1(c.field));
            for (int row = 0; column >= 0 && row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, column).data().toString() == c.value)
                    return true;
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor(shown, 5000)) << c.field;
        fits(grid, c.field, c.value);
    }
}

TEST_F(ListTitlesAndLayouts, PrintingOnPaperStartsOnPlainPaper)
{
    auto *paper = child<TRadioGroupTav>("rgWydrukNaPapierze");
    EXPECT_EQ(paper->ItemIndex(), 0);
    window->close();
    // The fallback of -5 keeps a missing key apart from a stored 0, so this passes only if the
    // close has written the choice.
    EXPECT_EQ(ini->getInt(QStringLiteral("Admin"), QStringLiteral("Wydruk"), -5), 0);
}

// Makes pictures for a person to look at and compares nothing; it runs only when the environment
// names a folder for them.
TEST_F(ListTitlesAndLayouts, Screenshots)
{
    const QString target = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "GARVANTO_SCREENSHOT_DIR not set";
    QDir().mkpath(target);
    window->resize(1024, 768);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    const struct
    {
        int page;
        const char *file;
    } shots[] = {{0, "lists-documents.png"}, {5, "lists-corrections.png"}, {10, "lists-kp.png"}};
    for (const auto &shot : shots) {
        window->ZakladkiArchiwum()->setCurrentIndex(shot.page);
        // Lets the page just chosen lay itself out and load before it is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(target).filePath(QString::fromLatin1(shot.file))));
    }
}

/*
 * Drives the real main window with mouse events and direct calls, then compares its pages, labels,
 * messages, ini values and database rows with what is expected. The fixture's set-up has already
 * run the whole start when a test body begins, so a case about starting plants its ini values,
 * rows or error in beforeInitAfterLogin and the body only inspects the outcome. Message boxes end
 * up in `messages`, and an answer has to be queued before the click that asks. Language, the
 * archive file chooser and the data module's event target outlive a single window, so tests that
 * change them set them back.
 */
#include "MainWindowFixture.h"
#include <Eventually.h>

#include <Converter.h>
#include <IConfiguration.h>
#include <MessageCatalogue.h>
#include <StartupError.h>
#include <TCheckBoxTav.h>
#include <TFormMain.h>
#include <TIssueTab.h>
#include <Translation.h>
#include <Ware.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// The caption of a numbered message as the catalogue gives it, for comparing texts.
QString messageText(int number)
{
    return getMessageInformation(number, QString()).second;
}

// Clicks the tab of the page as the user does.
void clickTab(QTabWidget *tabs, int page)
{
    // The click goes to the tab bar at the centre of the page's tab, so the window sees the same
    // events as from a user. Setting the current index in code would skip the mouse path that
    // these tests are after.
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
}

} // namespace

// ---- Back and next ---------------------------------------------------------------------

struct HistoryCase
{
    // Becomes the last part of the test's name through the lambda at the end of the instantiation,
    // so it must be unique in the suite and hold only letters, digits and underscores.
    const char *name;
    // Steps: a number ≥ 0 visits that value; -1 is back, -2 is next.
    std::vector<int> steps;
    // Newest first. The tens of a value select the main page that back and next show: 13 leads to
    // page 1, 20 to page 2.
    QList<int> history;
    // Index into `history` of the entry being shown; 0 is the newest, and going back raises it.
    int cursor;
    // Index of the main page in front after the last step. It follows back and next only, so after
    // plain visits it is still 0.
    int shownPage;
};

// Each case runs on a freshly set-up window, so every step list starts from the history {0} with
// the cursor at 0.
class HistoryTest : public MainWindowTest, public ::testing::WithParamInterface<HistoryCase>
{};

// Replays the steps through the window's own methods and checks list, cursor and page together,
// since a cursor that moves without its page, or the reverse, would pass a check of one alone.
TEST_P(HistoryTest, KeepsTheNewestTenAndMovesTheCursor)
{
    const HistoryCase &c = GetParam();
    for (int step : c.steps) {
        if (step == -1)
            window->btnMainBackClick();
        else if (step == -2)
            window->btnMainNextClick();
        else
            window->recordVisit(step);
    }
    EXPECT_EQ(window->pageHistory(), c.history);
    EXPECT_EQ(window->historyCursor(), c.cursor);
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), c.shownPage);
}

// VisitAfterBackDropsNewer, traced: 20, 30 and 40 give {40, 30, 20, 0}; two steps back put the
// cursor on 20 and show page 2; visit 60 drops 40 and 30 and goes in front, giving {60, 20, 0}
// with cursor 0 and page 2 still shown. In BackStopsAtTheOldestKept ten visits push out the first
// 0, nine steps back reach index 9, and the other two change nothing.
INSTANTIATE_TEST_SUITE_P(
    Steps, HistoryTest,
    ::testing::Values(
        // Set-up records the issue tab (archive page 0) as the first visit.
        HistoryCase{"AfterSetUp", {}, {0}, 0, 0},
        HistoryCase{"BackAndNextAtTheOnlyEntryDoNothing", {-1, -2}, {0}, 0, 0},
        // A visit after going back drops the entries newer than the one shown.
        // (A visit recorded in code leaves the page shown as it is.)
        HistoryCase{"VisitAfterBackDropsNewer", {20, 30, 40, -1, -1, 60}, {60, 20, 0}, 0, 2},
        HistoryCase{"NextAtNewestDoesNothing", {20, 30, 40, -1, -1, 60, -2}, {60, 20, 0}, 0, 2},
        HistoryCase{"BackThenNext", {20, 30, -1, -1, -2}, {30, 20, 0}, 1, 2},
        HistoryCase{"ElevenVisitsKeepTen",
                    {20, 30, 40, 60, 70, 10, 11, 12, 13, 14},
                    {14, 13, 12, 11, 10, 70, 60, 40, 30, 20},
                    0,
                    0},
        HistoryCase{
            "BackStopsAtTheOldestKept",
            {20, 30, 40, 60, 70, 10, 11, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
            {14, 13, 12, 11, 10, 70, 60, 40, 30, 20},
            9,
            2},
        HistoryCase{"BackShowsTheArchivePage", {13, 20, -1}, {20, 13, 0}, 1, 1}),
    [](const auto &suiteCase) { return std::string(suiteCase.param.name); });

// Going back changes the current page too, but must not count as a visit: a new entry there would
// drop the newer ones, and next would have nowhere to go.
TEST_F(MainWindowTest, TabClicksAreRecordedAndBackShowsThePageWithoutANewVisit)
{
    clickTab(window->ZakladkaMain(), TFormMain::Ustawienia);
    clickTab(window->ZakladkaMain(), TFormMain::Ksiega);
    // Fatal, because the steps below rely on this start: the second click, recorded as 60, is at
    // index 0 and the first, 70, at index 1.
    ASSERT_EQ(window->pageHistory(), (QList<int>{60, 70, 0}));

    QTest::mouseClick(child<QAbstractButton>("btnMainBack"), Qt::LeftButton);
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), TFormMain::Ustawienia);
    EXPECT_EQ(window->pageHistory(), (QList<int>{60, 70, 0}));
    // Only the cursor moved, from 0 to 1; the list above is the same as before the click.
    EXPECT_EQ(window->historyCursor(), 1);

    QTest::mouseClick(child<QAbstractButton>("btnMainNext"), Qt::LeftButton);
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), TFormMain::Ksiega);
    EXPECT_EQ(window->historyCursor(), 0);
}

// Uses no fixture: the window is constructed but never initialised, so no first visit has been
// recorded. Back and next must cope with an empty list and a cursor of -1, which is no valid
// index.
TEST(MainWindowBareTest, BackAndNextWithAnEmptyHistoryDoNothing)
{
    TFormMain window;
    window.btnMainBackClick();
    window.btnMainNextClick();
    EXPECT_TRUE(window.pageHistory().isEmpty());
    EXPECT_EQ(window.historyCursor(), -1);
    EXPECT_EQ(window.ZakladkaMain()->currentIndex(), 0);
}

// ---- Tabs by product ---------------------------------------------------------------------

class TabVisibilityTest : public MainWindowTest, public ::testing::WithParamInterface<int>
{
protected:
    // Read while the fixture sets up, so the window is built for the product under test from the
    // start.
    int productCode() const override { return GetParam(); }
};

// With product code 1 every page must be visible; with 0 every page but Pojazdy. The loop goes
// over all pages, so one hidden by mistake is caught as well.
TEST_P(TabVisibilityTest, VehiclesOnlyForTheWorkshop)
{
    QTabWidget *tabs = window->ZakladkaMain();
    for (int page = 0; page < tabs->count(); ++page)
        EXPECT_EQ(tabs->isTabVisible(page), page != TFormMain::Pojazdy || GetParam() == 1)
            << "page " << page;
    EXPECT_EQ(tabs->currentIndex(), TFormMain::Wystaw);
    EXPECT_TRUE(window->TabSheet1()->isEnabled());
}

// (The contracts product keeps another schema and has no template here.)
INSTANTIATE_TEST_SUITE_P(Products, TabVisibilityTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &testCase) {
                             // Names the cases ProductCode0 and ProductCode1, as a bare number
                             // would say little in a test report.
                             return "ProductCode" + std::to_string(testCase.param);
                         });

// ---- Database not ready ------------------------------------------------------------------

class NotReadyTest : public MainWindowTest
{
protected:
    // The error is recorded before the set-up after login, which is how that set-up comes to
    // choose the emergency mode although the fixture's database file exists.
    void beforeInitAfterLogin() override { recordStartupError(StartupErrorLevel::NoConnection); }
};

// Checks the state left by set-up first and clicks a tab only afterwards, so the count of message
// 0 covers the start alone.
TEST_F(NotReadyTest, EmergencyModeShowsSettingsOnceAndEveryTabLeadsThere)
{
    // The title sends the user to the status line, which says what there is to do.
    EXPECT_TRUE(window->windowTitle().endsWith(
        QStringLiteral(" - UWAGA! Program uruchomiony w trybie awaryjnym, bez danych. Przyczyna "
                       "i co zrobić: u dołu okna.")))
        << window->windowTitle().toStdString();
    auto *place = window->findChild<QLabel *>(QStringLiteral("lblDataPlace"));
    ASSERT_NE(place, nullptr);
    EXPECT_TRUE(place->isVisible());
    // The configured path is part of the text, so the expected value is built from the
    // configuration; the throwaway folder differs between runs.
    EXPECT_EQ(place->text(),
              QStringLiteral("Baza danych: brak połączenia (ustawiono: dane lokalne, plik \u201E")
                  + configuration->getDatabasePath()
                  + QStringLiteral("\u201D) Po usunięciu przyczyny: BAZA DANYCH \u2192 "
                                   "\u201EPołącz\u201D albo ponowne uruchomienie programu."));
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), TFormMain::Ustawienia);
    EXPECT_FALSE(window->TabSheet1()->isEnabled());
    EXPECT_EQ(messages.texts().count(messageText(0)), 1);

    // The click on Towary must end on the settings page again, as the other pages have no data to
    // show in this mode.
    clickTab(window->ZakladkaMain(), TFormMain::Towary);
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), TFormMain::Ustawienia);
}

// The status line is read whole, in as many lines as the window's width needs and no more:
// one line for the place of the data, more for the cause of the emergency mode, and it keeps
// that height when the bar lays itself out again (a status tip shown and cleared).
TEST_F(NotReadyTest, TheStatusLineTakesTheLinesItsTextNeeds)
{
    window->show();
    auto *place = window->findChild<QLabel *>(QStringLiteral("lblDataPlace"));
    ASSERT_NE(place, nullptr);
    // Height of one line in the label's own font, so the limits below hold whatever font the
    // platform picks.
    const int line = place->fontMetrics().height();
    // The narrower width comes second, so the label also has to adapt when the same window
    // shrinks.
    for (const int width : {1024, 800}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        // Showing and clearing a tip makes the status bar lay itself out again, the moment at
        // which the label could fall back to a single line.
        window->statusBar()->showMessage(QStringLiteral("podpowiedź"));
        window->statusBar()->clearMessage();
        // True when the label holds its wrapped text with less than one line to spare. If the text
        // needs 45 pixels and a line is 15, heights 45 to 59 pass, while 44 would cut the text and
        // 60 would leave an empty line.
        const auto whole = [&] {
            const int needed = place->heightForWidth(place->width());
            return place->height() >= needed && place->height() < needed + line;
        };
        // The layout settles through events, so the condition is polled for up to five seconds
        // instead of being read once after the resize.
        EXPECT_TRUE(QTest::qWaitFor(whole, 5000))
            << place->height() << " high, " << place->heightForWidth(place->width())
            << " needed at " << place->width();
        // Guards against a pass for the wrong reason: at both widths the emergency text must
        // really take more than one line.
        EXPECT_GT(place->height(), line);
    }
}

// Counterpart of the emergency case: with a working database the text is short, and neither label
// nor bar may grow.
TEST_F(MainWindowTest, TheStatusLineIsOneLineAndStaysSo)
{
    window->show();
    window->resize(1024, 768);
    auto *place = window->findChild<QLabel *>(QStringLiteral("lblDataPlace"));
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(place->text().startsWith(QStringLiteral("Baza danych: dane lokalne, plik")));
    const int line = place->fontMetrics().height();
    QStatusBar *bar = window->statusBar();
    // The second round catches a height that grows with each tip, which a single round could miss.
    for (int round = 0; round < 2; ++round) {
        bar->showMessage(QStringLiteral("podpowiedź"));
        bar->clearMessage();
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return place->height() < 2 * line; }, 5000))
            << "status line " << place->height() << " high, one line is " << line;
        // The bar adds its own margins round the label, hence the 8 pixels on top of the two-line
        // limit.
        EXPECT_LT(bar->height(), 2 * line + 8);
    }
}

// ---- Left button column ----------------------------------------------------------------

TEST_F(MainWindowTest, ButtonCaptionsAreTheDictionaryKeys)
{
    // Keys are written exactly as the dictionary has them, padding spaces and "\r\n" included,
    // because the lookup needs the whole key. The captions on the buttons use "\n", so both
    // comparisons below convert the line break first.
    const struct
    {
        const char *button;
        QString key;
    } cases[] = {
        {"btnMainPolacz", QStringLiteral("   BAZA   \r\nDANYCH")},
        {"btnMainKoperty", QStringLiteral(" DRUKUJ \r\nKOPERTY")},
        {"btnMainImport", QStringLiteral("IMPORT\r\nDANYCH")},
        {"btnMainExport", QStringLiteral("EKSPORT\r\nDANYCH")},
        {"btnMainKalkulacje", QStringLiteral("KALKULACJE")},
        {"btnMainNotes", QStringLiteral("TERMINARZ")},
        {"btnMainPomoc", QStringLiteral("POMOC")},
        {"btnWyjscie", QStringLiteral("WYJŚCIE")},
    };
    // Must come before the window is constructed, since the captions are read from a window that
    // is built but never initialised.
    setLanguage(languageUkrainian);
    {
        TFormMain ukrainian;
        for (const auto &c : cases) {
            QString expected = lookupTranslation(c.key);
            // A missing entry stops the test here with the button's name, rather than showing up
            // as a puzzling difference in captions.
            ASSERT_FALSE(expected.isEmpty()) << c.button << " has no dictionary entry";
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // Searches the Ukrainian window directly; child() would look in the fixture's window,
            // which was built in Polish.
            auto *button = ukrainian.findChild<QAbstractButton *>(QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), expected) << c.button;
        }
    }
    setLanguage(languagePolish);
    // In Polish the key itself is the caption, so no lookup is needed.
    for (const auto &c : cases) {
        QString expected = c.key;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(child<QAbstractButton>(c.button)->text(), expected) << c.button;
    }
}

// isVisible() is true only if all parents are shown too, so this also relies on the fixture having
// shown the window.
TEST_F(MainWindowTest, EveryStartButtonIsShown)
{
    for (const char *shown : {"btnMainNotes", "btnMainBack", "btnMainNext", "btnMainPolacz",
                              "btnMainImport", "btnMainExport", "btnMainKalkulacje", "btnMainPomoc",
                              "btnWyjscie", "btnMainInfo", "btnJpk", "btnMainKoperty"})
        EXPECT_TRUE(child<QWidget>(shown)->isVisible()) << shown;
}

TEST_F(MainWindowTest, TheJpkButtonsBalloonHasItsTitleAboveItsText)
{
    EXPECT_EQ(child<QAbstractButton>("btnJpk")->toolTip(),
              QStringLiteral("<b>Generator JPK</b><br>Wersja beta."));
}

// At the window's default size and on a small screen the issue tab keeps the room its
// controls need and scrolls, instead of pressing them over each other.
TEST_F(MainWindowTest, TheIssueTabScrollsRatherThanSqueezeItsControls)
{
    auto *tab = window->findChild<TIssueTab *>();
    ASSERT_NE(tab, nullptr);
    window->show();
    for (const QSize &size : {QSize(1024, 700), QSize(800, 560), QSize(1366, 740)}) {
        window->resize(size);
        QApplication::processEvents();
        // Asked again after each resize, since the hint may depend on the layout. The tab may be
        // larger than the visible area, which is where scrolling comes in, but never smaller than
        // this.
        const QSize needed = tab->minimumSizeHint();
        EXPECT_GE(tab->width(), needed.width()) << size.width();
        EXPECT_GE(tab->height(), needed.height()) << size.height();
    }
}

// The settings page in Polish and in Ukrainian (whose texts are longer): at 1024×768 and on a
// smaller screen its columns rearrange so that no control starts past the page's right edge;
// the page scrolls only downwards.
TEST_F(MainWindowTest, TheSettingsPageNeverRunsPastItsRightEdge)
{
    // Takes the window as a parameter so that the same checks serve both languages. A fatal
    // assertion in here leaves only the lambda, not the test.
    const auto expectWhole = [](TFormMain &main, const char *language) {
        main.show();
        main.ZakladkaMain()->setCurrentIndex(TFormMain::Ustawienia);
        auto *scroll = main.findChild<QScrollArea *>(QStringLiteral("scrollSettingsTab"));
        ASSERT_NE(scroll, nullptr);
        for (const QSize &size : {QSize(1024, 720), QSize(800, 560)}) {
            main.resize(size);
            ASSERT_EVENTUALLY_TRUE(scroll->isVisible());
            // Two passes, so that layout events posted while the first one runs are handled before
            // anything is measured.
            QApplication::processEvents();
            QApplication::processEvents();
            QWidget *content = scroll->widget();
            // Compared with the viewport and not the scroll area, because a vertical scroll bar
            // takes its width from the viewport.
            EXPECT_LE(content->minimumSizeHint().width(), scroll->viewport()->width())
                << language << " at " << size.width();
            for (auto *control : content->findChildren<QWidget *>()) {
                // Hidden controls take no part in the layout, so their geometry says nothing about
                // the page.
                if (!control->isVisible())
                    continue;
                // Controls sit inside nested containers; mapping to the page's content makes their
                // positions comparable with one right edge.
                const QRect place(control->mapTo(content, QPoint(0, 0)), control->size());
                EXPECT_LE(place.right(), scroll->viewport()->width())
                    << language << " at " << size.width() << ": "
                    << control->objectName().toStdString();
            }
        }
    };
    expectWhole(*window, "Polish");
    setLanguage(languageUkrainian);
    {
        // A second window, constructed after the language change so that it carries the longer
        // texts; it is gone before Polish is set again.
        TFormMain ukrainian;
        expectWhole(ukrainian, "Ukrainian");
    }
    setLanguage(languagePolish);
}

// Export into an archive, a change to the data, then import of that archive: the change
// is gone, the user is told each time, and numbering starts the day again.
TEST_F(MainWindowTest, ExportAndImportThroughTheirButtons)
{
    const QString archive = folder.filePath(QStringLiteral("kopia.zip"));
    QString offeredFolder;
    QString offeredName;
    // The chooser stands in for the file dialog and belongs to the class, not to one window. It
    // captures locals of this test by reference, so the previous one has to be put back before
    // they go out of scope.
    auto previous = TFormMain::setArchiveFileChooser(
        [&](QWidget *, bool save, const QString &where, const QString &name, const QString &) {
            offeredFolder = where;
            // Export and import both come through here; only the save call offers a file name
            // worth keeping, and the import must not overwrite it.
            if (save)
                offeredName = name;
            return archive;
        });

    QTest::mouseClick(child<QAbstractButton>("btnMainExport"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_EQ(offeredFolder, configuration->getDataFolder());
    EXPECT_TRUE(offeredName.startsWith(QStringLiteral("dane_"))) << offeredName.toStdString();
    EXPECT_EQ(messages.texts(), QStringList{messageText(28)});
    // Removes the export's message, so the check after the import sees only what the import said.
    messages.clear();

    // A customer added after the archive was written: it can vanish only if the import really
    // replaces the data.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT) VALUES ('PO_EKSPORCIE')")),
              QString());
    // An old numbering date, so that finding today's date after the import shows that the
    // numbering step ran again.
    ini->setDate(QStringLiteral("MainForm"), QStringLiteral("DataNumeracji"), QDate(2026, 1, 1));
    messages.queueAnswer(mrYes); // question 4: replace the data
    QTest::mouseClick(child<QAbstractButton>("btnMainImport"), Qt::LeftButton);
    TFormMain::setArchiveFileChooser(previous);

    // Questions and plain messages are recorded apart: one question was asked, and message 33 is
    // the only text.
    EXPECT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(messages.texts(), QStringList{messageText(33)});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE IDENT = "
                                    "'PO_EKSPORCIE'")),
              QStringLiteral("0"));
    // K1 was in the archive, so it must still be there; an import that merely emptied the table
    // would pass the check above but fail here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE IDENT = 'K1'")),
              QStringLiteral("1"));
    EXPECT_EQ(ini->getDate(QStringLiteral("MainForm"), QStringLiteral("DataNumeracji"), QDate()),
              QDate(2026, 3, 15));
    EXPECT_TRUE(isDatabaseReady());
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), TFormMain::Wystaw);
}

// An empty path from the chooser means the user cancelled. The import must stop before its
// question, or a cancelled choice could still lead to replacing data.
TEST_F(MainWindowTest, ArchiveButtonsDoNothingOnACancelledChoice)
{
    int asked = 0;
    auto previous = TFormMain::setArchiveFileChooser(
        [&](QWidget *, bool, const QString &, const QString &, const QString &) {
            ++asked;
            return QString();
        });
    QTest::mouseClick(child<QAbstractButton>("btnMainExport"), Qt::LeftButton);
    QTest::mouseClick(child<QAbstractButton>("btnMainImport"), Qt::LeftButton);
    TFormMain::setArchiveFileChooser(previous);
    // Once for each button, which proves that both clicks reached the chooser and that the silence
    // below is not due to a dead button.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.questions().isEmpty());
}

// ---- Documents tab on entry --------------------------------------------------------------

TEST_F(MainWindowTest, ArchivePagesAppearOnceTheirTableHoldsARow)
{
    // Pages are shown or hidden when the documents tab is entered, not when a row is written. That
    // is why the test leaves the tab and comes back after its insert.
    QTabWidget *archive = window->ZakladkiArchiwum();
    // Index of the archive page that depends on FAKTURY_NOTY.
    constexpr int notes = 9;
    clickTab(window->ZakladkaMain(), TFormMain::Archiwum);
    EXPECT_TRUE(archive->isTabVisible(0));
    EXPECT_FALSE(archive->isTabVisible(notes));
    EXPECT_EQ(window->pageHistory().first(), 10);

    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY_NOTY (NR_NOTY) VALUES ('NK 1/2026')")),
              QString());
    clickTab(window->ZakladkaMain(), TFormMain::Wystaw);
    clickTab(window->ZakladkaMain(), TFormMain::Archiwum);
    EXPECT_TRUE(archive->isTabVisible(notes));
}

// ---- Data module events ------------------------------------------------------------------

TEST_F(MainWindowTest, TheDataModuleEventsReachTheWindow)
{
    // Set-up makes the window the module's event target; the calls below go through that
    // interface, as the module's own would.
    EXPECT_EQ(module->eventTarget(), static_cast<IDataModuleEvents *>(window.get()));

    // No row of a list is selected: the box claims no mark and cannot be changed.
    auto *paid = child<QCheckBox>("checkZaplacona0");
    // Ends on a second `true`, so ticking is tried both before and after an untick.
    for (bool ticked : {true, false, true}) {
        module->eventTarget()->setPaidBox(ticked);
        EXPECT_FALSE(paid->isChecked());
        EXPECT_FALSE(paid->isEnabled());
    }

    // 123.456 must appear as "123,46", rounded to two places with a decimal comma, and in bold; a
    // zero amount appears as "0,00" in normal weight.
    const struct
    {
        double amount;
        const char *currency;
        QString value;
        bool bold;
    } remaining[] = {{123.456, "PLN", QStringLiteral("123,46"), true},
                     {0.0, "EUR", QStringLiteral("0,00"), false}};
    // The labels are on this page, and their isVisible() check would fail while another page is in
    // front.
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    for (const auto &r : remaining) {
        module->eventTarget()->showRemainingAfterKp(r.amount, QString::fromLatin1(r.currency));
        auto *caption = child<QLabel>("lblKpRemainingCaption");
        auto *value = child<QLabel>("lblKpRemaining");
        EXPECT_TRUE(caption->text().endsWith(QStringLiteral("(") + QString::fromLatin1(r.currency)
                                             + QStringLiteral("):")))
            << caption->text().toStdString();
        EXPECT_EQ(value->text(), r.value);
        EXPECT_EQ(value->font().bold(), r.bold);
        EXPECT_TRUE(value->isVisible());
    }

    // The stock limit reads the ware's stock from the catalogue and tells the user.
    Ware::setStockEnabled(true);
    messages.clear();
    double quantity = 150;
    // 150 are asked for and the seeded stock of T1 is 100: the quantity, passed by reference, is
    // cut to 100, the call returns true and one message is shown.
    EXPECT_TRUE(module->eventTarget()->limitToStock(QStringLiteral("T1"), QStringLiteral("Olej"),
                                                    quantity));
    EXPECT_DOUBLE_EQ(quantity, 100);
    EXPECT_EQ(messages.texts().size(), 1);
    quantity = 5;
    // A ware that is not in the catalogue has no stock to compare with, so the call returns false
    // and leaves the 5 as it was.
    EXPECT_FALSE(module->eventTarget()->limitToStock(QStringLiteral("NIE_MA"),
                                                     QStringLiteral("Nie ma"), quantity));
    EXPECT_DOUBLE_EQ(quantity, 5);
}

TEST_F(MainWindowTest, ClosingTheWindowLetsGoOfTheDataModule)
{
    // The window goes first while the module lives on; a target left behind would be a dangling
    // pointer at the module's next event.
    window.reset();
    EXPECT_EQ(module->eventTarget(), nullptr);
}

// ---- Start-up notices and one-time migrations --------------------------------------------

struct NoticeCase
{
    const char *name;
    // Plants what an earlier upgrade would have left behind; called before the set-up after login.
    std::function<void(MainWindowTest &)> prepare;
    // One fragment for each expected message, in the order shown; an empty list means that nothing
    // may be said.
    QStringList expectedFragments;
};

// The instantiation's lambdas are not members, so they cannot reach the fixture's protected exec
// and ini. The using-declarations make both public here, and the lambdas cast their argument to
// this class, which it really is.
class NoticeTest : public MainWindowTest, public ::testing::WithParamInterface<NoticeCase>
{
public:
    using MainWindowTest::exec;
    using MainWindowTest::ini;

protected:
    void beforeInitAfterLogin() override { GetParam().prepare(*this); }
};

TEST_P(NoticeTest, TellsTheUserOnce)
{
    // Start-up shows the notices once the window stands and the splash has gone.
    window->showStartupNotices();
    const QStringList shown = messages.texts();
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(shown.size(), GetParam().expectedFragments.size()) << shown.join('\n').toStdString();
    for (int i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(shown.at(i).contains(GetParam().expectedFragments.at(i)))
            << shown.at(i).toStdString();

    // The next start says nothing again.
    messages.clear();
    {
        // A second window over the same ini file and database plays the next start. Whatever marks
        // a notice as told must therefore be stored there and not in the first window.
        TFormMain again;
        again.init(configuration.get(), postCodes.get(), settings.get(), &logger, mailService.get(),
                   ini.get(), printSettings.get(), exportImport.get());
        again.initAfterLogin();
        again.showStartupNotices();
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    // The second window took over the module's events in its set-up and released them when
    // destroyed, so the fixture's window has to be registered again before tear-down.
    module->setEventTarget(window.get());
}

INSTANTIATE_TEST_SUITE_P(
    Upgrade, NoticeTest,
    ::testing::Values(
        NoticeCase{"Nothing", [](MainWindowTest &) {}, {}},
        NoticeCase{"TablesLeftWithoutTheirKey",
                   [](MainWindowTest &test) {
                       // Stored without spaces as "TOWARY,KONTRAHENCI"; the notice is expected to
                       // list the names with ", " between them.
                       static_cast<NoticeTest &>(test).ini->setString(
                           QStringLiteral("Komunikaty"), QStringLiteral("TablesWithoutKey"),
                           QStringLiteral("TOWARY,KONTRAHENCI"));
                   },
                   {QStringLiteral("TOWARY, KONTRAHENCI")}},
        NoticeCase{"PicturesSetAside",
                   [](MainWindowTest &test) {
                       auto &n = static_cast<NoticeTest &>(test);
                       ASSERT_EQ(n.exec(QStringLiteral(
                                     "CREATE TABLE IMAGES_OVERSIZED (ID BIGINT, NAME VARCHAR(30), "
                                     "DELETED SMALLINT, TYPE INT, DESC VARCHAR(1000), IMAGE BLOB "
                                     "SUB_TYPE 0)")),
                                 QString());
                       // This row makes the difference: the last case has the table without any
                       // row and expects silence.
                       ASSERT_EQ(n.exec(QStringLiteral("INSERT INTO IMAGES_OVERSIZED (ID, NAME) "
                                                       "VALUES (7, 'LOGO')")),
                                 QString());
                   },
                   {QStringLiteral("IMAGES_OVERSIZED")}},
        NoticeCase{"EmptySetAsideTableSaysNothing",
                   [](MainWindowTest &test) {
                       ASSERT_EQ(
                           static_cast<NoticeTest &>(test).exec(QStringLiteral(
                               "CREATE TABLE IMAGES_OVERSIZED (ID BIGINT, IMAGE BLOB SUB_TYPE "
                               "0)")),
                           QString());
                   },
                   {}}),
    [](const auto &suiteCase) { return std::string(suiteCase.param.name); });

struct ClassificationCase
{
    const char *name;
    // Whether the old header setting was switched on; when it is off, its text is not carried
    // over.
    bool header;
    const char *headerText;
    const char *replacementBefore;
    const char *replacementAfter;
};

class ClassificationMigrationTest : public MainWindowTest,
                                    public ::testing::WithParamInterface<ClassificationCase>
{
protected:
    // Writes the old pair of settings and the new one, so that set-up meets the ini file as an
    // earlier version of the settings would leave it.
    void beforeInitAfterLogin() override
    {
        const ClassificationCase &c = GetParam();
        ini->setBool(QStringLiteral("Towary"), QStringLiteral("bNaglowek"), c.header);
        ini->setString(QStringLiteral("Towary"), QStringLiteral("sNaglowek"),
                       QString::fromUtf8(c.headerText));
        ini->setString(QStringLiteral("Towary"), QStringLiteral("PkwiuReplacement"),
                       QString::fromUtf8(c.replacementBefore));
    }
};

// Set-up has already migrated the value, so reading the ini is enough. AlreadyChosen covers the
// "once": a choice that is not empty stays, whatever the old header says.
TEST_P(ClassificationMigrationTest, OldHeaderTextBecomesAChoiceOnce)
{
    EXPECT_EQ(
        ini->getString(QStringLiteral("Towary"), QStringLiteral("PkwiuReplacement"), QString()),
        QString::fromUtf8(GetParam().replacementAfter));
}

// "cn" matches regardless of case and is stored as "CN"; an unknown word such as "Symbol" turns
// into "Inny". A header switched off or empty leaves the choice empty.
INSTANTIATE_TEST_SUITE_P(
    Ini, ClassificationMigrationTest,
    ::testing::Values(ClassificationCase{"LowerCaseCn", true, "cn", "", "CN"},
                      ClassificationCase{"Gtin", true, "GTIN", "", "GTIN"},
                      ClassificationCase{"OtherWord", true, "Symbol", "", "Inny"},
                      ClassificationCase{"HeaderOff", false, "cn", "", ""},
                      ClassificationCase{"EmptyHeader", true, "", "", ""},
                      ClassificationCase{"AlreadyChosen", true, "cn", "PKOB", "PKOB"}),
    [](const auto &suiteCase) { return std::string(suiteCase.param.name); });

struct NumberingDateCase
{
    const char *name;
    // An invalid date stands for a program that has never stored one.
    QDate lastRun;
    int counterAfter;
};

class NumberingDateTest : public MainWindowTest,
                          public ::testing::WithParamInterface<NumberingDateCase>
{
protected:
    void beforeInitAfterLogin() override
    {
        // 7 differs from the restart value 1, so a counter that was kept can be told from one that
        // was reset.
        ASSERT_EQ(exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 7")), QString());
        if (GetParam().lastRun.isValid())
            ini->setDate(QStringLiteral("MainForm"), QStringLiteral("DataNumeracji"),
                         GetParam().lastRun);
    }
};

// The stored date must become today's in every case, also when the counter is kept; otherwise the
// next start would compare with an outdated day.
TEST_P(NumberingDateTest, CountersStartAgainInANewMonth)
{
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE WHERE ID_NUMERACJI = "
                                    "'standard'")),
              QString::number(GetParam().counterAfter));
    EXPECT_EQ(ini->getDate(QStringLiteral("MainForm"), QStringLiteral("DataNumeracji"), QDate()),
              QDate(2026, 3, 15));
}

// Today is 15 March 2026. 1 March 2026 keeps the 7, 28 February starts again at 1, and so does 20
// March 2025: the month number is the same but the year is not, so both must be compared.
INSTANTIATE_TEST_SUITE_P(Dates, NumberingDateTest,
                         ::testing::Values(NumberingDateCase{"SameMonth", QDate(2026, 3, 1), 7},
                                           NumberingDateCase{"PreviousMonth", QDate(2026, 2, 28),
                                                             1},
                                           NumberingDateCase{"PreviousYear", QDate(2025, 3, 20), 1},
                                           NumberingDateCase{"FirstStart", QDate(), 1}),
                         [](const auto &suiteCase) { return std::string(suiteCase.param.name); });

// Pictures of the window for a person to look at: written only when
// GARVANTO_SCREENSHOT_DIR names a folder.
TEST_F(MainWindowTest, Screenshots)
{
    const QString target = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "GARVANTO_SCREENSHOT_DIR not set";
    // Saving a picture does not create folders, so the target has to exist first.
    QDir().mkpath(target);
    window->resize(1024, 700);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(target).filePath(QStringLiteral("main-issue.png"))));
    clickTab(window->ZakladkaMain(), TFormMain::Archiwum);
    // Fills the remaining-amount labels, which would otherwise have nothing to show in the
    // picture.
    module->eventTarget()->showRemainingAfterKp(250.5, QStringLiteral("PLN"));
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(target).filePath(QStringLiteral("main-documents.png"))));
}

// The issue tab is a widget of its own inside the page: its persistent controls are saved
// at close and loaded at the next set-up all the same.
TEST_F(MainWindowTest, PersistentControlsInsideTheIssueTabKeepTheirState)
{
    // Owned by the issue tab as its Qt parent, so it is deleted with the tab and needs no delete
    // here.
    auto *probe = new TCheckBoxTav(window->issueTab());
    probe->setObjectName(QStringLiteral("chkProbe"));
    probe->setIniSupport(true);
    probe->setChecked(true);
    // Closing is what writes the state; the key is the control's object name, so that name must be
    // set before this line.
    window->close();
    // The default is false, so true can come only from a stored value.
    EXPECT_TRUE(ini->getBool(QStringLiteral("Main"), QStringLiteral("chkProbe"), false));

    TFormMain again;
    // Has to exist with the same name and ini support before the set-up below, which is what loads
    // the saved state. It starts unticked, so a tick afterwards comes from the ini file.
    auto *restored = new TCheckBoxTav(again.issueTab());
    restored->setObjectName(QStringLiteral("chkProbe"));
    restored->setIniSupport(true);
    again.init(configuration.get(), postCodes.get(), settings.get(), &logger, mailService.get(),
               ini.get(), printSettings.get(), exportImport.get());
    again.initAfterLogin();
    EXPECT_TRUE(restored->isChecked());
    // Hands the module's events back to the fixture's window, as the second window took them in
    // its set-up.
    module->setEventTarget(window.get());
}

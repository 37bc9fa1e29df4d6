#include "MainWindowFixture.h"
#include "ModalAnswer.h"

#include <InformationWindows.h>
#include <IssueItemsPanel.h>
#include <TDBGridTav.h>
#include <TIssueTab.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using FirstHourLayout = MainWindowTest;

} // namespace

// At the window's default size (1024 x 700) on a 1024 x 768 screen, the issue tab's output
// buttons are in view without scrolling, and the totals show under one row of tabs.
TEST_F(FirstHourLayout, TheOutputButtonsAreInViewAndTheSummaryTabsShowOnce)
{
    window->showNormal();
    window->resize(1024, 700);
    QApplication::processEvents();
    const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        window->grab().save(QDir(shots).filePath(QStringLiteral("TFormMain-1024x700.png")));

    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("scrollIssueTab"));
    ASSERT_NE(scroll, nullptr);
    const QRect viewport(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    for (const char *name :
         {"btnSave", "sbtnPreview", "sbtnPrint", "sbtnPrintPDF", "sbtnPrintAndPdf", "sbtnMail"}) {
        SCOPED_TRACE(name);
        auto *button = child<QAbstractButton>(name);
        ASSERT_NE(button, nullptr);
        const QRect area(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(viewport.contains(area))
            << area.x() << "," << area.y() << " not in " << viewport.x() << "," << viewport.y()
            << " " << viewport.width() << "x" << viewport.height();
    }

    // "Podsumowanie" is one tab of the lower block; the items panel shows its totals without
    // a second row of the same tabs.
    int summaryTabs = 0;
    for (QTabBar *bar : window->issueTab()->findChildren<QTabBar *>()) {
        if (!bar->isVisible())
            continue;
        for (int i = 0; i < bar->count(); ++i)
            summaryTabs += bar->isTabVisible(i) && bar->tabText(i) == QStringLiteral("Podsumowanie");
    }
    EXPECT_EQ(summaryTabs, 1);
    EXPECT_TRUE(child<QWidget>("edtBrutto")->isVisible());
}

// The first screen of the issue tab ends with the item grid for every kind, whatever its
// header takes: no edge of the totals panel below shows under the grid like an empty box, and
// the grid's own bottom (its scroll bar) is not cut.
TEST_F(FirstHourLayout, TheItemGridEndsAtTheBottomOfTheViewForEveryKind)
{
    for (const char *key : {"NewInvoiceOrder", "NewInvoiceReceipt"})
        ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
    window->showNormal();
    window->resize(1024, 768);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    QApplication::processEvents();
    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("scrollIssueTab"));
    ASSERT_NE(scroll, nullptr);
    TIssueTab *tab = window->issueTab();
    QWidget *grid = tab->itemsPanel()->grid();
    // Measured from the top of the tab, as the view shows it scrolled to the top.
    const auto gridBottom = [&] {
        return grid->mapTo(tab, QPoint(0, 0)).y() + grid->height();
    };
    const auto viewBottom = [&] {
        return scroll->viewport()->height();
    };
    const auto fits = [&] {
        return gridBottom() <= viewBottom() && gridBottom() >= viewBottom() - 8;
    };
    for (const char *kind : {"paragon", "zlecenie", "faktura", "paragon"}) {
        SCOPED_TRACE(kind);
        tab->selectDocumentType(QString::fromUtf8(kind));
        ASSERT_TRUE(grid->isVisible());
        // The fit is settled as the kind is chosen, before the event loop runs again.
        EXPECT_TRUE(fits()) << "as chosen: grid bottom " << gridBottom() << ", view "
                            << viewBottom();
        // And it holds once the requests the change posted have been handled.
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor(fits, 5000))
            << "grid bottom " << gridBottom() << ", view " << viewBottom()
            << " (past the view when greater, something shows under the grid when 8 less)";
    }
}

// The notice on the list's order opens over the finished documents tab: the pages without
// rows and the buttons of other pages (the advance list's "Windykacja") are already hidden.
TEST_F(FirstHourLayout, TheListOrderNoticeOpensOverTheFinishedDocumentsTab)
{
    ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("InvoicdeOrderInfo"), true);
    window->resize(1024, 768);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    QApplication::processEvents();
    QStringList seenBehind;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QStringList state;
        const auto *pages = window->ZakladkiArchiwum();
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                state << pages->tabText(i);
        for (const char *name : {"btnWezwanie", "btnWezwanieZaliczkowe"})
            if (child<QWidget>(name)->isVisibleTo(window.get()))
                state << QString::fromLatin1(name);
        seenBehind << state.join(u'|');
        dialog->reject();
    });
    poll.start(10);
    QTabBar *mainBar = window->ZakladkaMain()->findChild<QTabBar *>();
    QTest::mouseClick(mainBar, Qt::LeftButton, {},
                      mainBar->tabRect(TFormMain::Archiwum).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seenBehind.isEmpty(); }, 10000))
        << "no notice opened";
    ASSERT_EQ(seenBehind.size(), 1);
    const QStringList behind = seenBehind.first().split(u'|');
    EXPECT_TRUE(behind.contains(QStringLiteral("btnWezwanie"))) << seenBehind.first().toStdString();
    EXPECT_FALSE(behind.contains(QStringLiteral("btnWezwanieZaliczkowe")))
        << seenBehind.first().toStdString();
    EXPECT_FALSE(behind.contains(QStringLiteral("Zaliczkowe"))) << seenBehind.first().toStdString();
}

// Stepping through the document kinds with the arrow keys opens no notice for the kinds passed
// (each would take the focus and eat the next key): only the kind the choice rests on shows
// its notice, once, after a short pause.
TEST_F(FirstHourLayout, AKindNoticeWaitsUntilTheArrowKeysStop)
{
    window->resize(1024, 768);
    window->showStartupNotices();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    auto *kinds = child<QComboBox>("cbbDocumentType");
    kinds->setCurrentIndex(kinds->findText(QStringLiteral("faktura")));
    ASSERT_EQ(kinds->currentText(), QStringLiteral("faktura"));
    QApplication::setActiveWindow(window.get());
    kinds->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(kinds->isVisible() && kinds->isEnabled());

    ModalLog modals;
    // Four steps down the list: kinds with and without a notice are passed; the fourth one on
    // (code 3) has a notice of its own. The pause is stretched once the first step started
    // it, so that a busy machine's slow step cannot end it between two keys: the pause is
    // then ended by the test when the keys have stopped.
    QTimer *pause = nullptr;
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(kinds, Qt::Key_Down);
        if (!pause) {
            pause = window->findChild<QTimer *>(QStringLiteral("tmrKindNotice"));
            ASSERT_NE(pause, nullptr) << "the first kind passed has a notice: its pause starts";
            pause->setInterval(600000);
        }
        QApplication::processEvents();
        EXPECT_TRUE(modals.seen().isEmpty()) << step << ": " << modals.seen().join(u'|').toStdString();
    }
    const QString landed = kinds->currentText();
    ASSERT_TRUE(pause->isActive()) << "no notice waits for the kind the keys stopped on";
    pause->setInterval(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !modals.seen().isEmpty(); }, 10000))
        << landed.toStdString();
    // Nothing else waits to open: no pause runs any more.
    QApplication::processEvents();
    EXPECT_FALSE(pause->isActive());
    ASSERT_EQ(modals.seen().size(), 1) << modals.seen().join(u'|').toStdString();
    EXPECT_EQ(modals.seen().first(),
              QStringLiteral("TFormAnnouncement:") + announcementText(15))
        << landed.toStdString();
    // The keys reached the list: the choice is the fourth kind on.
    EXPECT_EQ(kinds->currentIndex(), 4);
}

// The goods box of the issue tab opens its list by its arrow and by Alt+Down, as every list
// does; "Dodaj" with a text that names no good says so and adds no empty line.
TEST_F(FirstHourLayout, TheGoodsBoxOpensItsListAndAnUnknownGoodIsNotAdded)
{
    window->resize(1024, 768);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    TIssueTab *tab = window->issueTab();
    tab->resetIssueParties();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    auto *goods = child<QComboBox>("cbbSetWare");
    ASSERT_TRUE(goods->isVisible() && goods->isEnabled());
    ASSERT_GE(goods->count(), 1);

    QStyleOptionComboBox option;
    option.initFrom(goods);
    option.editable = goods->isEditable();
    const QRect arrow = goods->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxArrow, goods);
    QTest::mouseClick(goods, Qt::LeftButton, {}, arrow.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return goods->view()->isVisible(); }, 10000))
        << "the arrow opens no list";
    EXPECT_EQ(goods->view()->model()->rowCount(), goods->count());
    goods->hidePopup();
    QApplication::processEvents();

    goods->setFocus();
    QTest::keyClick(goods, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return goods->view()->isVisible(); }, 10000))
        << "Alt+Down opens no list";
    goods->hidePopup();
    QApplication::processEvents();

    const int rowsBefore = tab->itemsPanel()->grid()->model()->rowCount();
    messages.clear();
    goods->setEditText(QStringLiteral("Opona zimowa"));
    QTest::mouseClick(child<QAbstractButton>("btnAddWare"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Nie znaleziono towaru \"Opona zimowa\". Wybierz towar z "
                                         "listy albo wyszukaj go przyciskiem \"Szukaj\".")});
    EXPECT_EQ(tab->itemsPanel()->grid()->model()->rowCount(), rowsBefore);

    // A good that exists is added.
    messages.clear();
    goods->setEditText(QStringLiteral("T1"));
    QTest::mouseClick(child<QAbstractButton>("btnAddWare"), Qt::LeftButton);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(tab->itemsPanel()->grid()->model()->rowCount(), rowsBefore + 1);
}

// "Zapisz" of a service order or a receipt without items stores nothing and says why.
TEST_F(FirstHourLayout, SavingADocumentWithoutItemsSaysWhy)
{
    for (const char *key : {"NewInvoiceOrder", "NewInvoiceReceipt"})
        ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
    // The issuer and the customers are shown in the tab's lists, as a user who set them up sees
    // them.
    for (const char *sql : {"UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0 WHERE IDENT = 'V1'",
                            "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0"})
        ASSERT_EQ(exec(QString::fromLatin1(sql)), QString()) << sql;
    window->resize(1024, 768);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    TIssueTab *tab = window->issueTab();
    for (const char *kind : {"zlecenie", "paragon"}) {
        SCOPED_TRACE(kind);
        tab->btnNewClick();
        tab->resetIssueParties();
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectDocumentType(QString::fromUtf8(kind));
        auto *save = child<QAbstractButton>("btnSave");
        ASSERT_TRUE(save->isVisible() && save->isEnabled());
        if (QLatin1String(kind) == QLatin1String("zlecenie")) {
            // No customer yet: the message names the box to fill.
            messages.clear();
            QTest::mouseClick(save, Qt::LeftButton);
            EXPECT_EQ(messages.texts(),
                      QStringList{QStringLiteral(
                          "Rekord nie został wybrany. Wybierz: \u201ENabywca / NIP\u201D.")});
        }
        tab->selectIssuePurchaser(QStringLiteral("K1"));
        ASSERT_EQ(tab->itemsPanel()->grid()->model()->rowCount(), 0);
        messages.clear();
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Nie wybrano żadnej pozycji!")});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZLECENIA")), QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("0"));
    }
}

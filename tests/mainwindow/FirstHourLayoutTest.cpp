#include "MainWindowFixture.h"

#include <TIssueTab.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QTabBar>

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

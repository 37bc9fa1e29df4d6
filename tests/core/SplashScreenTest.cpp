/*
 * Checks the startup splash window and the pie-shaped gauge on it. The gauge turns a whole-step
 * progress plus a partial step into a percentage and a filled sector; the window moves it through
 * stepSplashProgress and showStepProgress, picks one of three pictures by product code, and shows
 * who is upgrading the database during a wait. The gauge is tested alone first, then through the
 * window. Several tests can also save a picture of the window, which has no effect on their
 * result.
 */
#include <PieGauge.h>
#include <TFormSplashScreen.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

// Set GARVANTO_SCREENSHOT_DIR to keep pictures of the splash for a look by eye.
void keepScreenshot(QWidget &widget, const QString &name)
{
    // Without the variable nothing is drawn or written. The folder must already exist, since
    // QPixmap::save does not create it.
    const QString folder = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget.grab().save(QDir(folder).filePath(name));
}

} // namespace

// Progress outside the range is cut to its nearer end, so 9 in 0..5 reads as 5 and -3 as 0. The
// percentage is measured from the minimum: 15 in 10..20 is 5 of 10, hence 50%. An empty range such
// as 4..4 gives 0% and must not lead to a division by zero.
TEST(PieGauge, ProgressStaysInsideTheRange)
{
    struct Case
    {
        int min, max, progress;
        int expectedProgress;
        QString text;
    };
    const Case cases[] = {
        {0, 5, 0, 0, QStringLiteral("0%")},      {0, 5, 2, 2, QStringLiteral("40%")},
        {0, 5, 5, 5, QStringLiteral("100%")},    {0, 5, 9, 5, QStringLiteral("100%")},
        {0, 5, -3, 0, QStringLiteral("0%")},     {0, 3, 1, 1, QStringLiteral("33%")},
        {10, 20, 15, 15, QStringLiteral("50%")}, {4, 4, 4, 4, QStringLiteral("0%")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " set " << c.progress);
        PieGauge gauge;
        // Both ends are set before the progress, so that it is cut to the range of this case and
        // not to the one a new gauge starts with.
        gauge.setMaxValue(c.max);
        gauge.setMinValue(c.min);
        gauge.setProgress(c.progress);
        EXPECT_EQ(gauge.progress(), c.expectedProgress);
        EXPECT_EQ(gauge.text(), c.text);
    }
}

// A long step (the upgrade) moves the gauge between two whole steps; the next whole step
// starts clean, and nothing goes past full.
TEST(PieGauge, APartialStepMovesTheGaugeBetweenWholeSteps)
{
    PieGauge gauge;
    gauge.setMaxValue(5);
    gauge.setProgress(2);
    const struct
    {
        // The partial step is cut to 0..1 and added to the 2 whole steps of 5: 0.5 gives 2.5 / 5 =
        // 50%, while 1.7 counts as 1 and gives 60%. The last case gives 2.736 / 5 = 54.7% and
        // reads 54%, so the percentage is cut down, not rounded.
        double partial;
        QString text;
    } cases[] = {{0.0, QStringLiteral("40%")},  {0.5, QStringLiteral("50%")},
                 {1.0, QStringLiteral("60%")},  {1.7, QStringLiteral("60%")},
                 {-1.0, QStringLiteral("40%")}, {95.0 / 129, QStringLiteral("54%")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.partial);
        gauge.setPartial(c.partial);
        EXPECT_EQ(gauge.text(), c.text);
    }
    // The partial step is still 95/129 here. Were it kept, the text would be 74% and not 60%.
    gauge.addProgress(1);
    EXPECT_EQ(gauge.partial(), 0.0);
    EXPECT_EQ(gauge.text(), QStringLiteral("60%"));
    gauge.setProgress(5);
    // With all 5 steps done, half a step more would make 110%; the gauge stays at 100%.
    gauge.setPartial(0.5);
    EXPECT_EQ(gauge.text(), QStringLiteral("100%"));

    // The same 54% reached through the window: two startup steps, then 95 of 129 parts of the
    // third.
    TFormSplashScreen splash(nullptr, 1);
    stepSplashProgress(&splash);
    stepSplashProgress(&splash);
    splash.showStepProgress(95, 129);
    EXPECT_EQ(splash.progressBar()->text(), QStringLiteral("54%"));
    keepScreenshot(splash, QStringLiteral("splash-upgrade.png"));
}

// Pixels are compared between pictures and not with fixed colours, so a change of palette does not
// break the test.
TEST(PieGauge, PieFillsClockwiseFromTwelve)
{
    PieGauge gauge;
    gauge.resize(70, 70);
    gauge.setMaxValue(5);
    const QImage empty = gauge.grab().toImage();
    gauge.setProgress(1); // a fifth: from twelve to about half past two
    const QImage fifth = gauge.grab().toImage();
    gauge.setProgress(5);
    const QImage full = gauge.grab().toImage();

    // The centre is (35, 35), and all three points lie about 25 pixels from it. Clockwise from
    // twelve they are at about 23, 337 and 270 degrees. A fifth covers 0 to 72 degrees, so only
    // the first is filled at one step, and all are at five.
    const QPoint rightOfTwelve(45, 12);
    const QPoint leftOfTwelve(25, 12);
    const QPoint nineOClock(10, 35);
    EXPECT_NE(fifth.pixel(rightOfTwelve), empty.pixel(rightOfTwelve));
    EXPECT_EQ(fifth.pixel(leftOfTwelve), empty.pixel(leftOfTwelve));
    EXPECT_EQ(fifth.pixel(nineOClock), empty.pixel(nineOClock));
    EXPECT_EQ(full.pixel(leftOfTwelve), fifth.pixel(rightOfTwelve));
    EXPECT_EQ(full.pixel(nineOClock), fifth.pixel(rightOfTwelve));
}

TEST(SplashScreen, FormAndGauge)
{
    TFormSplashScreen splash(nullptr, 1);
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Veverad"));
    EXPECT_EQ(splash.size(), QSize(474, 514));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.isWindow());

    PieGauge *gauge = splash.progressBar();
    EXPECT_EQ(gauge->objectName(), QStringLiteral("ProgressBar"));
    // The gauge's right edge is at 400 + 70 = 470, just inside the 474 wide window.
    EXPECT_EQ(gauge->geometry(), QRect(400, 8, 70, 70));
    EXPECT_TRUE(gauge->font().bold());
    EXPECT_EQ(gauge->font().pixelSize(), 12);
    // One unit for each startup step; the tests that step the gauge rely on this maximum.
    EXPECT_EQ(gauge->maxValue(), 5);
    EXPECT_EQ(gauge->progress(), 0);
}

TEST(SplashScreen, EachStartupStepMovesTheGaugeByOne)
{
    TFormSplashScreen splash(nullptr, 1);
    splash.show();
    keepScreenshot(splash, QStringLiteral("splash-0.png"));
    for (int step = 1; step <= 5; ++step) {
        stepSplashProgress(&splash);
        EXPECT_EQ(splash.progressBar()->progress(), step);
        if (step == 2)
            keepScreenshot(splash, QStringLiteral("splash-2.png"));
    }
    EXPECT_EQ(splash.progressBar()->text(), QStringLiteral("100%"));
    keepScreenshot(splash, QStringLiteral("splash-5.png"));
    // A sixth step has no room left and must leave the gauge at 5.
    stepSplashProgress(&splash);
    EXPECT_EQ(splash.progressBar()->progress(), 5);
    // Startup code may run without a splash: a null pointer must be accepted, and the check is
    // simply that the call returns.
    stepSplashProgress(nullptr);
}

// Code 1 shows the product picture and 2 the contracts one. Any other code falls back to the
// general picture, tried here with 0 and 7.
TEST(SplashScreen, PictureFollowsTheProductCode)
{
    struct Case
    {
        int productCode;
        int shown; // 0 product, 1 contracts, 2 general
    };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{0, 2}, Case{7, 2}}) {
        SCOPED_TRACE(c.productCode);
        TFormSplashScreen splash(nullptr, c.productCode);
        // The order must match the numbers in Case::shown, which is used as an index into this
        // array.
        const QLabel *images[]
            = {splash.productImage(), splash.contractsImage(), splash.splashImage()};
        EXPECT_EQ(images[2]->objectName(), QStringLiteral("SplashImage"));
        for (int i = 0; i < 3; ++i) {
            // The window is never shown here, so isVisible() would be false for all three.
            // isVisibleTo() tells whether a label would appear once the window does.
            EXPECT_EQ(images[i]->isVisibleTo(&splash), i == c.shown) << i;
            // The three labels lie on top of each other over the whole window, so exactly one may
            // be visible.
            EXPECT_EQ(images[i]->geometry(), QRect(0, 0, 474, 514)) << i;
        }
        EXPECT_EQ(images[c.shown]->pixmap().size(), QSize(474, 514));
        keepScreenshot(splash, QStringLiteral("splash-product-%1.png").arg(c.productCode));
    }
}

// A start waiting for another workstation's upgrade: the splash names the one upgrading (or
// says it is not known) and shows the button that stops waiting, all inside the picture and
// clear of the gauge; once the wait is long it says so and offers to stop.
TEST(SplashScreen, AWaitForAnotherUpgradeNamesItAndOffersToStop)
{
    TFormSplashScreen splash(nullptr, 1);
    // The window has to be on screen, because isVisible() is false for any child of a hidden
    // window, whatever the child's own state.
    splash.show();
    EXPECT_FALSE(splash.upgradeHolderLabel()->isVisible());
    EXPECT_FALSE(splash.stopWaitingButton()->isVisible());

    struct Case
    {
        QString holder;
        bool longWait;
        QString text;
    };
    // Begins with a line break because it is added below the sentence naming the workstation and
    // does not replace it.
    const QString longText = QStringLiteral(
        "\nAktualizacja trwa dłużej niż zwykle. Możesz przestać czekać i zamknąć program; baza "
        "danych zostanie przy stanowisku, które ją aktualizuje.");
    const Case cases[] = {
        {QStringLiteral("serwis-2 (od 08:15:02)"), false,
         QStringLiteral("Aktualizuje ją stanowisko serwis-2 (od 08:15:02).")},
        {QStringLiteral("serwis-2 (od 08:15:02)"), true,
         QStringLiteral("Aktualizuje ją stanowisko serwis-2 (od 08:15:02).") + longText},
        {QString(), false, QStringLiteral("Nie wiadomo, które stanowisko ją aktualizuje.")},
    };
    // One window serves all cases, so the last one also proves that the name and the long-wait
    // text of the case before are gone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        splash.showStatus(QStringLiteral("Baza danych jest aktualizowana na innym stanowisku…"));
        splash.showOtherUpgrade(c.holder, c.longWait);
        EXPECT_EQ(splash.upgradeHolderLabel()->text(), c.text);
        EXPECT_TRUE(splash.upgradeHolderLabel()->isVisible());
        QPushButton *stop = splash.stopWaitingButton();
        EXPECT_TRUE(stop->isVisible());
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_EQ(stop->text(), QStringLiteral("Nie czekaj i zamknij program"));
        // Nothing covers another: the button above the name, the name above the status line.
        const QRect inside = splash.rect();
        for (const QWidget *part : {static_cast<QWidget *>(stop),
                                    static_cast<QWidget *>(splash.upgradeHolderLabel()),
                                    static_cast<QWidget *>(splash.statusLabel())})
            EXPECT_TRUE(inside.contains(part->geometry())) << part->objectName().toStdString();
        EXPECT_LE(stop->geometry().bottom(), splash.upgradeHolderLabel()->geometry().top());
        EXPECT_LE(splash.upgradeHolderLabel()->geometry().bottom(),
                  splash.statusLabel()->geometry().top());
        EXPECT_FALSE(stop->geometry().intersects(splash.progressBar()->geometry()));
        // The whole text fits its line.
        EXPECT_LE(splash.upgradeHolderLabel()->heightForWidth(
                      splash.upgradeHolderLabel()->width()),
                  splash.upgradeHolderLabel()->height());
    }
    // Taken after the loop, so it shows the last case: the workstation is not known and the wait
    // is still short.
    keepScreenshot(splash, QStringLiteral("splash-other-upgrade.png"));
}

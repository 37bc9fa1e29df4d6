/*
 * Checks windows and controls by driving them as a user would: typing, clicking and pressing
 * Escape. A modal dialog blocks its caller in an event loop of its own, so those tests queue a
 * zero-delay timer before opening it; the lambda runs inside that loop, finds the active modal
 * window, reads or changes it and closes it. What it saw comes back through local variables
 * captured by reference. Expected texts are taken partly from a configuration created on a
 * temporary folder.
 */
#include "ControlsFixture.h"

#include <ConfigurationFactory.h>
#include <ExternalPrograms.h>
#include <InformationWindows.h>
#include <InputDialogs.h>
#include <TBitBtnTav.h>
#include <TCurrencyEditTav.h>
#include <TDateTimePickerTav.h>
#include <TEditTav.h>
#include <TFormCloadInfo.h>
#include <TFormGreetings.h>
#include <TFormSelectDirectory.h>
#include <TLabelTav.h>
#include <TSpeedButtonTav.h>

#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// A QToolButton does not by default take the focus on a mouse click, so the field may never be
// left. The amount must still be formatted by the time the click handler runs.
TEST(SpeedButton, TheEditedAmountIsFormattedBeforeTheClickRuns)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *amount = new TCurrencyEditTav(&dialog);
    auto *button = new TSpeedButtonTav(&dialog);
    layout->addWidget(amount);
    layout->addWidget(button);
    ASSERT_TRUE(showActive(&dialog));
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("12.5"));
    QString seenByClick;
    // The text is read inside the handler; reading it after the click would not show whether
    // formatting came first. "12.5" has to be "12,50" here already.
    QObject::connect(button, &QToolButton::clicked, [&] { seenByClick = amount->text(); });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(seenByClick, QStringLiteral("12,50"));
}

TEST(DatePicker, EscWithTheCalendarOpenClosesOnlyTheCalendar)
{
    QDialog dialog;
    auto *picker = new TDateTimePickerTav(&dialog);
    ASSERT_TRUE(showActive(&dialog));
    picker->setFocus();
    // The arrow at the right end opens the calendar.
    QTest::mouseClick(picker, Qt::LeftButton, {},
                      QPoint(picker->width() - 6, picker->height() / 2));
    // The rest needs an open calendar: with it closed, the first Escape would close the dialog and
    // the checks would fail for the wrong reason.
    if (!picker->DroppedDown())
        GTEST_SKIP() << "the calendar pop-up does not open on this platform";
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(picker->DroppedDown());
    // The calendar used up the first Escape; now that it is closed, the second one reaches the
    // dialog.
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(FolderDialog, ReturnsTheChosenFolderWithATrailingSlash)
{
    TempDataFolder folder;
    const QString chosen = folder.filePath(QStringLiteral("archiwum"));
    // The folder must exist before it is given to the dialog as the choice.
    QDir().mkpath(chosen);
    TEditTav target;
    // The field names a folder that was not created, so the dialog has to start from the fallback
    // folder passed as the last argument.
    target.setText(folder.filePath(QStringLiteral("nie-ma-takiego")));
    QString startedAt;
    // Queued before the blocking call below; it fires once the dialog's event loop runs.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TFormSelectDirectory *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        // Read before setFolder changes it, to catch where the dialog started.
        startedAt = form->chosenFolder();
        form->setFolder(chosen);
        form->accept();
    });
    showSelectDirectoryDialog(nullptr, &target, folder.path());
    // cleanPath removes a trailing slash if there is one, so adding one gives a path that ends in
    // exactly one slash.
    EXPECT_EQ(startedAt, QDir::cleanPath(folder.path()) + QLatin1Char('/'));
    EXPECT_EQ(target.text(), QDir::cleanPath(chosen) + QLatin1Char('/'));
}

TEST(InformationWindows, CaptionsAndLinksComeFromTheConfiguration)
{
    TempDataFolder folder;
    auto configuration = createConfiguration(1, QStringLiteral("2026.8"), folder.path());
    ASSERT_TRUE(configuration);
    QList<QUrl> opened;
    // Takes the place of opening a browser: the address is recorded, and true reports success to
    // the caller.
    setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });

    TFormGreetings greetings(nullptr, configuration.get());
    EXPECT_EQ(greetings.windowTitle(),
              configuration->getDisplayName()
                  + QStringLiteral(" wer. 2026.8 -  co nowego w programie:"));
    // The labels are found by object name, so renaming one in the window makes findChild return
    // null and breaks this line.
    EXPECT_EQ(greetings.findChild<TLabelTav *>(QStringLiteral("lblCoNowego"))->text(),
              configuration->getWhatsNewText());

    // The program name passed here has to turn up inside the numbered steps checked below.
    TFormCloadInfo cloud(nullptr, QStringLiteral("Garvanto Zelto"));
    EXPECT_EQ(cloud.windowTitle(), QStringLiteral("Konfiguracja danych w chmurze"));
    EXPECT_EQ(cloud.findChild<TLabelTav *>(QStringLiteral("lblDropbox3"))->text(),
              QStringLiteral("3. W programie Garvanto Zelto zaznacz opcję Dropbox"));
    EXPECT_EQ(cloud.findChild<TLabelTav *>(QStringLiteral("lblDrive4"))->text(),
              QStringLiteral("4. W programie Garvanto Zelto zaznacz opcję Google Drive"));
    // The window is shown first, since a simulated click needs a visible widget to land on.
    cloud.show();
    QTest::mouseClick(cloud.findChild<TLabelTav *>(QStringLiteral("lnkDropboxInstall")),
                      Qt::LeftButton);
    // The opener holds a reference to a local list, so it must be removed before the test ends.
    setUrlOpener({});
    // Stops the test unless exactly one address was opened, which also guards the index below.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://www.dropbox.com/install"));
}

TEST(InformationWindows, AboutBoxShowsNameAndVersion)
{
    TempDataFolder folder;
    auto configuration = createConfiguration(1, QStringLiteral("2026.8"), folder.path());
    ASSERT_TRUE(configuration);
    QString name;
    QString version;
    // Starts as true, so the final check fails if the lambda never ran.
    bool reportOffered = true;
    QTimer::singleShot(0, [&] {
        QWidget *about = QApplication::activeModalWidget();
        ASSERT_TRUE(about);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("Info"));
        name = about->findChild<TLabelTav *>(QStringLiteral("lblName"))->text();
        version = about->findChild<TLabelTav *>(QStringLiteral("lblWersja"))->text();
        // No mail service: the bug report has nowhere to go and its link is not offered.
        reportOffered = about->findChild<QWidget *>(QStringLiteral("lblZgloszenie"))->isVisible()
                        || about->findChild<QWidget *>(QStringLiteral("imgZgloszenie"))->isVisible();
        // Ends the modal loop; without this click showAboutDialog would not return.
        about->findChild<TBitBtnTav *>(QStringLiteral("btnOK"))->click();
    });
    showAboutDialog(nullptr, configuration.get(), nullptr);
    EXPECT_EQ(name, configuration->getSecondDisplayName());
    EXPECT_EQ(version, QStringLiteral("wer. 2026.8"));
    EXPECT_FALSE(reportOffered);
}

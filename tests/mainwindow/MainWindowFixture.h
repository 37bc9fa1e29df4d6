#pragma once

#include "FakeClock.h"
#include "MessageRecorder.h"
#include "TempDataFolder.h"
#include "WorkstationRace.h"
#include <RecordingLog.h>

#include <ConfigurationFactory.h>
#include <FakturyPrintSettings.h>
#include <IExportImport.h>
#include <IIniFile.h>
#include <IMailService.h>
#include <IPostCodes.h>
#include <ISettings.h>
#include <TFormDatabase.h>
#include <TFormMain.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The program's real main window over a real data module on a throwaway copy of the built
// template and scratch databases, after init and initAfterLogin, shown (offscreen) and ready
// for QTest events. The database holds one issuer ("V1", numbering scheme "standard"), two
// customers ("K1" with a NIP, "K2" without) and two wares ("T1" Olej 23 %, "T2" Filtr 8 %,
// stock 100 each). The one-time notices and the what's-new window are marked as seen, so
// set-up shows no modal window; message boxes and questions go to `messages`. Automatic
// archiving at close is off. Today is 2026-03-15 10:00 on the program clock.
//
// A test that needs another start (product code, ini values, rows) overrides
// beforeInitAfterLogin, which runs once the database is connected and seeded.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The product code the configuration is made for (1 the workshop, 0 invoicing).
    virtual int productCode() const { return 1; }
    // Runs after the database is connected and seeded, before init's window shows its
    // set-up after login; ini values and rows set here are what the set-up reads.
    virtual void beforeInitAfterLogin() {}
    // The server login of a workstation that shares a database on a Firebird server; the
    // default, without a server, is the throwaway database file. A workstation on a server
    // finds the database set up (and seeded) already.
    virtual race::ServerLogin serverLogin() const { return {}; }

    // Runs statements on the main connection and commits; empty text on success.
    QString exec(const QString &sql);
    // The first column of the first row; "<none>" without a row, "<error> ..." on failure.
    QString scalar(const QString &sql);
    // Every row, its columns "|"-joined; "<error> ..." on failure.
    QStringList rows(const QString &sql);
    // The row of the active documents list that holds the document (every row read first);
    // -1 when none does.
    int archiveRowOf(const QString &number) const;
    // The window's child of that object name and class; fails the test when there is none.
    template<class T>
    T *child(const char *name)
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no child " << name;
        return found;
    }

    // "Faktura korygująca" on the documents list's selected row, then "zmiana wartości" from
    // its menu, the lines kept; the issue tab is then in front with the correction.
    void chooseValueCorrection()
    {
        auto *button = child<QAbstractButton>("btnFakturaKorygujaca");
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        auto *menu = child<QMenu>("MenuCorrectionType");
        ASSERT_NE(menu, nullptr);
        QAction *values = menu->findChild<QAction *>(QStringLiteral("items"));
        ASSERT_NE(values, nullptr);
        menu->hide();
        messages.queueAnswer(mrNo);
        values->trigger();
        QApplication::processEvents();
        ASSERT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    TempDataFolder folder;
    MessageRecorder messages;
    RecordingLog logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    ReleasePtr<ISettings> settings;
    ReleasePtr<IPostCodes> postCodes;
    ReleasePtr<IMailService> mailService;
    ReleasePtr<IExportImport> exportImport;
    std::unique_ptr<FakturyPrintSettings> printSettings;
    std::unique_ptr<TFormDatabase> module;
    std::unique_ptr<TFormMain> window;
};

#pragma once

#include "FakeClock.h"
#include "MessageRecorder.h"
#include "TempDataFolder.h"
#include <RecordingLog.h>

#include <ConfigurationFactory.h>
#include <IIniFile.h>
#include <TFormDatabase.h>

#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

namespace race {
class Race;
class Workstation;
struct ServerLogin;
} // namespace race

// A data module over a throwaway copy of the built template and scratch databases, with one
// issuer ("V1", numbering scheme "standard"), two customers ("K1" with a NIP, "K2" without)
// and two tracked wares ("T1", "T2", stock 100); stock keeping is on. Today is 2026-03-15.
class DocumentsDbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements on the main connection and commits; empty text on success.
    QString exec(const QString &sql);
    QString scalar(const QString &sql);
    // A second connection to the working database, as another workstation has.
    std::unique_ptr<fb::Attachment> secondConnection();
    // Waits, looking through db, until a statement of another attachment waits on a row lock
    // (a save held by the row db's open transaction holds); false after ten seconds.
    static bool waitUntilAnotherAttachmentWaits(fb::Attachment &db);

    // A side of a race: connects the data module to the race's server through the ini
    // settings, as a workstation of the firm is connected, and meets the other side. False
    // when this process was not started by a race, or when it cannot join (the test fails).
    bool joinRace(race::Workstation &station);
    // The race's test: closes the data module and puts its database on the race's server.
    void moveToServer(race::Race &race);
    // The first value of a statement's first row as any workstation sees it now, trimmed;
    // "<none>" when there is no row.
    static QString readOnServer(const race::ServerLogin &login, const QString &sql,
                                const QVariantList &parameters = {});

    FakeClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    TempDataFolder folder;
    MessageRecorder messages;
    RecordingLog logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
};

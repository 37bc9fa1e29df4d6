#pragma once

#include "FakeClock.h"
#include "MessageRecorder.h"
#include "TempDataFolder.h"
#include <RecordingLog.h>

#include <ConfigurationFactory.h>
#include <IIniFile.h>
#include <TFormDatabase.h>

#include <QString>

#include <gtest/gtest.h>

#include <memory>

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

    FakeClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    TempDataFolder folder;
    MessageRecorder messages;
    RecordingLog logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
};

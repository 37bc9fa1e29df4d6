#pragma once

#include "MessageRecorder.h"
#include "TempDataFolder.h"
#include <RecordingLog.h>

#include <ConfigurationFactory.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <TFormDatabase.h>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A data module over a throwaway data folder: the working database is a copy of the built
// template (or a fresh file when the build has none), completed with the tables the
// upgrade would add, and the scratch database a copy of the shipped one.
class DataModuleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects through the ini values; asserts success.
    void connectOk();
    // Runs one statement on the main connection and commits; empty text on success.
    QString exec(const QString &sql);
    QString scalar(const QString &sql);
    // The same on the connection given (0 the main database, 1 the scratch one).
    QString scalarOn(int connection, const QString &sql);

    TempDataFolder folder;
    MessageRecorder messages;
    RecordingLog logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
};

// The schema step the tests install: creates the tables and columns the data module's
// components read that a template at an older schema lacks, then stores version 207.
bool completeSchemaForTests(fb::Attachment &mainDatabase, ILogging *, IConfiguration *,
                            IIniFile *);

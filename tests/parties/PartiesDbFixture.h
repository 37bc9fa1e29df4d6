#pragma once

#include "FakeClock.h"
#include "MessageRecorder.h"
#include "TempDataFolder.h"
#include <RecordingLog.h>

#include <ConfigurationFactory.h>
#include <IIniFile.h>
#include <TFormDatabase.h>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A data module over a throwaway copy of the built template and scratch databases, with the
// numbering scheme "standard". Today is 2026-03-05 14:07:30 on the program clock.
class PartiesDbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one statement on the main connection and commits; asserts success.
    void exec(const QString &sql);
    // The first column of every row, "|"-joined per row when there are more columns;
    // "<error> ..." when the statement fails.
    QStringList rows(const QString &sql);
    QString scalar(const QString &sql);
    // The number of rows of the table where the condition holds.
    int count(const QString &table, const QString &condition = QStringLiteral("1=1"));

    FakeClock clock{inPoland(QDate(2026, 3, 5), QTime(14, 7, 30))};
    TempDataFolder folder;
    MessageRecorder messages;
    RecordingLog logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
};

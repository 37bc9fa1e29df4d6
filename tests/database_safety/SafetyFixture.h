#pragma once

#include "MessageRecorder.h"
#include "TempDataFolder.h"

#include <ConfigurationFactory.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <IniFile.h>
#include <Logging.h>

#include <Attachment.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// Attaches, runs work in one transaction, commits what work left open and detaches.
void withConnection(const fb::ConnectionParams &params,
                    const std::function<void(fb::Attachment &, fb::Transaction &)> &work);

// A throwaway data folder and temporary folder, the configuration of the workshop product,
// its ini store, a working database with a few rows, and a recorder in place of the user.
// External programs may be replaced by scripts; every replacement ends with the test.
class SafetyTest : public ::testing::Test
{
protected:
    SafetyTest();
    ~SafetyTest() override;

    // Creates a database of this program (table VERSION) with the given customer rows.
    static void createProgramDatabase(const QString &path, const QStringList &customers);
    // A Firebird database without the program's tables: another program's file.
    static void createForeignDatabase(const QString &path);
    // The customer names stored in the database, in order.
    static QStringList customers(const QString &path);
    static void addCustomer(const QString &path, const QString &name);
    // SHA-256 of the file's bytes; empty when it cannot be read.
    static QByteArray fileHash(const QString &path);

    // Writes an executable shell script and stands it in for the program of that name.
    QString fakeTool(const QString &name, const QString &body);
    // A zip archive holding the given entries (name → bytes), written without the zip
    // program, so that any entry name can be tried. symlinks: names stored as links.
    QString writeZip(const QString &fileName, const QList<QPair<QString, QByteArray>> &entries,
                     const QStringList &symlinks = {});

    TempDataFolder folder;
    QByteArray oldTemp;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    QString workingPath;
    MessageRecorder recorder;
    QStringList replacedTools;
};

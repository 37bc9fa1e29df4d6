/*
 * Checks which units startFirebirdService() starts and what startup error it leaves, with a shell
 * script in place of systemctl. A FakeSystemctl describes the system; install() turns it into a
 * script in the fixture's temporary folder and makes it the program to call. The script logs its
 * arguments, and calls() and startedUnits() read them back. The program path and the startup error
 * outlive a test, so the fixture resets both.
 */
#include <FirebirdService.h>
#include <StartupError.h>

#include "TempDataFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace {

// A stand-in for systemctl: answers the unit listing from a file, reports the units in
// `active` as active, and notes every call in a log.
struct FakeSystemctl
{
    QByteArray listing;
    // Given after the listing is printed, so a non-zero code still comes with full output.
    int listingExitCode = 0;
    QStringList active;
};

class FirebirdServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { resetStartupError(); }
    void TearDown() override
    {
        setSystemctlProgram(QString());
        resetStartupError();
    }

    void install(const FakeSystemctl &fake)
    {
        const QString listing = folder.writeFile(QStringLiteral("listing.txt"), fake.listing);
        // The call is logged before the case, so failing calls are noted too. is-active looks for
        // the unit in $3, which leaves room for one option after the verb; a unit not in the list
        // gives 3, an unknown verb 1.
        const QByteArray script = "#!/bin/sh\n"
                                  "printf '%s\\n' \"$*\" >> '"
                                  + QFile::encodeName(logPath)
                                  + "'\n"
                                    "case \"$1\" in\n"
                                    "list-unit-files) cat '"
                                  + QFile::encodeName(listing) + "'; exit "
                                  + QByteArray::number(fake.listingExitCode)
                                  + " ;;\n"
                                    "is-active) for u in "
                                  + fake.active.join(QLatin1Char(' ')).toUtf8()
                                  + "; do [ \"$u\" = \"$3\" ] && exit 0; done; exit 3 ;;\n"
                                    "start) exit 0 ;;\n"
                                    "esac\n"
                                    "exit 1\n";
        const QString program = folder.writeFile(QStringLiteral("systemctl"), script);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setSystemctlProgram(program);
    }

    QStringList calls() const
    {
        const QString log = QString::fromUtf8(TempDataFolder::readFile(logPath));
        return log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QStringList startedUnits() const
    {
        QStringList units;
        for (const QString &call : calls()) {
            // The last word is the unit: "start --no-ask-password firebird3.0.service" gives
            // "firebird3.0.service".
            if (call.startsWith(QLatin1String("start ")))
                units.append(call.section(QLatin1Char(' '), -1));
        }
        return units;
    }

    TempDataFolder folder;
    // Must stay below folder, as members are initialised in the order they are declared.
    const QString logPath = folder.filePath(QStringLiteral("calls.log"));
};

} // namespace

TEST_F(FirebirdServiceTest, StartsInactiveServerUnitsOnly)
{
    struct Case
    {
        const char *what;
        FakeSystemctl fake;
        QStringList started;
        int level;
    };
    const QByteArray server = "ssh.service enabled enabled\n"
                              "firebird3.0.service disabled enabled\n"
                              "cron.service enabled enabled\n";
    const Case cases[] = {
        {"inactive unit is started", {server, 0, {}}, {"firebird3.0.service"}, 7},
        {"running unit is left alone", {server, 0, {"firebird3.0.service"}}, {}, 7},
        {"of several, only the inactive ones",
         {"firebird3.0.service enabled enabled\nFirebird-classic.service disabled enabled\n",
          0,
          {"firebird3.0.service"}},
         {"Firebird-classic.service"},
         7},
        {"no server unit", {"ssh.service enabled enabled\n", 0, {}}, {}, 0},
        {"a template alone cannot be started", {"firebird@.service static -\n", 0, {}}, {}, 0},
        {"systemd cannot be asked", {server, 1, {}}, {}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetStartupError();
        // The script appends, so without this the units started in an earlier case would be
        // counted again.
        QFile::remove(logPath);
        install(c.fake);

        startFirebirdService();

        EXPECT_EQ(startedUnits(), c.started);
        EXPECT_EQ(startupErrorLevel(), c.level);
        EXPECT_EQ(startupErrorDetail(), 0);
        // Matches a part of the line, so a call of is-enabled would fail here as well.
        for (const QString &call : calls())
            EXPECT_FALSE(call.contains(QLatin1String("enable")))
                << "start type changed: " << call.toStdString();
    }
}

TEST_F(FirebirdServiceTest, StartRunsWithoutPasswordPrompt)
{
    install({"firebird3.0.service disabled enabled\n", 0, {}});
    startFirebirdService();
    // Compares whole log lines: another order of the arguments or one more option fails.
    EXPECT_TRUE(calls().contains(QStringLiteral("start --no-ask-password firebird3.0.service")))
        << calls().join(QLatin1Char('|')).toStdString();
}

TEST_F(FirebirdServiceTest, MissingSystemctlRecordsNoService)
{
    // Nothing is written at this path, so the program cannot be started at all. That is expected
    // to leave level 0, unlike a listing that runs and exits with 1, which leaves 7.
    setSystemctlProgram(folder.filePath(QStringLiteral("no-such-systemctl")));
    startFirebirdService();
    EXPECT_EQ(startupErrorLevel(), 0);
    EXPECT_EQ(startupErrorDetail(), 0);
}

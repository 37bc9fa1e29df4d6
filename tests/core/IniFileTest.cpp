/*
 * Exercises the INI store against a real file in a temporary folder, comparing both the values
 * read back and the exact bytes on disk. The fixture supplies the folder, a recording log and a
 * store bound to the two. A test either writes raw bytes and reads them through the typed getters,
 * or calls the setters and inspects the file. Missing or unreadable values give the caller's
 * default, read failures and impossible dates are also logged, and refused writes throw, except
 * for dates, where they are logged.
 */
#include "IniFile.h"
#include <RecordingLog.h>

#include "TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    // The file does not exist until a test or a setter creates it, so every test starts without
    // one.
    QString iniPath() const { return m_folder.filePath(QStringLiteral("Veverad.ini")); }
    void writeIni(const QByteArray &content)
    {
        m_folder.writeFile(QStringLiteral("Veverad.ini"), content);
    }
    QByteArray iniContent() const { return TempDataFolder::readFile(iniPath()); }
    // A one-key file holding the raw value.
    void holding(const QByteArray &raw) { writeIni("[Main]\nKey=" + raw + "\n"); }

    // The order of these three members matters: m_ini is built last because its initializer calls
    // iniPath(), which needs m_folder, and takes the address of m_log. It is also destroyed first,
    // so the log outlives the store that points to it.
    TempDataFolder m_folder;
    RecordingLog m_log;
    IniFile m_ini{iniPath(), &m_log};
};

} // namespace

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefaultSilently)
{
    EXPECT_EQ(m_ini.getString("Main", "Key", "def"), QStringLiteral("def"));
    EXPECT_EQ(m_ini.getInt("Main", "Key", 7), 7);
    EXPECT_TRUE(m_ini.getBool("Main", "Key", true));
    EXPECT_EQ(m_ini.getDouble("Main", "Key", 1.5), 1.5);
    EXPECT_EQ(m_ini.getDate("Main", "Key", QDate(2020, 1, 2)), QDate(2020, 1, 2));
    EXPECT_FALSE(m_ini.valueExists("Main", "Key"));
    // The key now exists, but in another section, so [Main] must still give its default.
    writeIni("[Other]\nKey=1\n");
    EXPECT_EQ(m_ini.getInt("Main", "Key", 7), 7);
    EXPECT_EQ(m_ini.getInt("Other", "Missing", 7), 7);
    EXPECT_TRUE(m_log.errors.isEmpty());
    EXPECT_FALSE(QFile::exists(iniPath() + "x"));
}

TEST_F(IniFileTest, IntegerAndBooleanForms)
{
    struct Case
    {
        QByteArray raw;
        int asInt;  // with default -99
        int asBool; // 1 true, 0 false, -1 the default
    };
    // Blanks around the number are ignored and 0x starts a hexadecimal one: 0x1F is 16 + 15 = 31.
    // Text that is not wholly a number, or does not fit 32 bits such as 2147483648, gives the
    // default. Any number except zero reads as true.
    const Case cases[] = {
        {"42", 42, 1},
        {"-17", -17, 1},
        {"0", 0, 0},
        {"0x1F", 31, 1},
        {"0X1f", 31, 1},
        {" 5 ", 5, 1},
        {"2", 2, 1},
        {"12abc", -99, -1},
        {"yes", -99, -1},
        {"", -99, -1},
        {"1.0", -99, -1},
        {"0x", -99, -1},
        {"2147483647", 2147483647, 1},
        {"2147483648", -99, -1},
        {"0x0", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        holding(c.raw);
        EXPECT_EQ(m_ini.getInt("Main", "Key", -99), c.asInt);
        if (c.asBool < 0) {
            // Both defaults are tried, since a single one could match a wrongly parsed value by
            // chance.
            EXPECT_TRUE(m_ini.getBool("Main", "Key", true));
            EXPECT_FALSE(m_ini.getBool("Main", "Key", false));
        } else {
            // The default is the opposite of the expected value, so falling back to it would fail
            // the test.
            EXPECT_EQ(m_ini.getBool("Main", "Key", c.asBool == 0), c.asBool == 1);
        }
    }
    EXPECT_TRUE(m_log.errors.isEmpty());
}

TEST_F(IniFileTest, IntegersAndBooleansAreWrittenInDecimal)
{
    m_ini.setInt("Main", "Negative", -250);
    m_ini.setBool("Main", "Yes", true);
    m_ini.setBool("Main", "No", false);
    // The first write creates the file and its section header; later keys follow in the order they
    // were set.
    EXPECT_EQ(iniContent(), QByteArray("[Main]\nNegative=-250\nYes=1\nNo=0\n"));
    EXPECT_EQ(m_ini.getInt("Main", "Negative", 0), -250);
}

TEST_F(IniFileTest, FloatingNumbersUseTheDecimalComma)
{
    struct Case
    {
        double value;
        QByteArray written;
    };
    // At most 15 significant digits are written, so 1/3 ends after fifteen threes. Very large and
    // very small values switch to an exponent: 0.0001 is still plain, 1.5e-7 is not.
    const Case cases[] = {
        {12.5, "12,5"},
        {100.0, "100"},
        {0.1, "0,1"},
        {-3.25, "-3,25"},
        {0.0, "0"},
        {1.0 / 3.0, "0,333333333333333"},
        {4.3056, "4,3056"},
        {1e20, "1E20"},
        {1.5e-7, "1,5E-7"},
        {0.0001, "0,0001"},
        {123456789012345.0, "123456789012345"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        m_ini.setDouble("Rates", "EUR", c.value);
        EXPECT_EQ(iniContent(), "[Rates]\nEUR=" + c.written + "\n");
        // The tolerance scales with the value, because digits past the fifteenth are lost: for 1/3
        // the loss is about 3e-16 and 3e-15 is allowed. For zero it is zero, so the match must be
        // exact.
        EXPECT_NEAR(m_ini.getDouble("Rates", "EUR", -1), c.value, std::abs(c.value) * 1e-14);
    }
}

TEST_F(IniFileTest, UnreadableFloatingTextGivesTheDefault)
{
    // Only the comma separates decimals. A point, a second comma or a blank between thousands
    // makes the whole text unreadable instead of cutting it short.
    for (const QByteArray &raw : {QByteArray("12.5"), QByteArray("abc"), QByteArray(""),
                                  QByteArray("1,2,3"), QByteArray("1 234,5")}) {
        SCOPED_TRACE(raw.toStdString());
        holding(raw);
        EXPECT_EQ(m_ini.getDouble("Main", "Key", -1.0), -1.0);
    }
    holding(" -0,5 ");
    EXPECT_EQ(m_ini.getDouble("Main", "Key", -1.0), -0.5);
    EXPECT_TRUE(m_log.errors.isEmpty());
}

TEST_F(IniFileTest, DateForms)
{
    const QDate fallback(2000, 1, 1);
    struct Case
    {
        QByteArray raw;
        QDate expected;
        bool logged;
    };
    // Year, month and day are taken from fixed positions, so the text needs at least ten
    // characters. Shorter text counts as no date and stays silent; text that is long enough but
    // names no real day is logged.
    const Case cases[] = {
        {"2026-08-31", QDate(2026, 8, 31), false},
        {"2026/08/31", QDate(2026, 8, 31), false},       // separators are not examined
        {"2026-08-31 12:30", QDate(2026, 8, 31), false}, // nor anything after the day
        {"2026-8-31", fallback, false},                  // nine characters
        {"", fallback, false},
        {"2026-02-30", fallback, true},
        {"2026-13-01", fallback, true},
        {"abcd-08-31", fallback, true},
        {"0000-01-01", fallback, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        // The log is shared by all rows, so it is emptied before each one to keep the count below
        // exact.
        m_log.errors.clear();
        holding(c.raw);
        EXPECT_EQ(m_ini.getDate("Main", "Key", fallback), c.expected);
        if (c.logged) {
            ASSERT_EQ(m_log.errors.size(), 1);
            EXPECT_TRUE(
                m_log.errors[0].startsWith("IniFile::getDate block: Main record: Key invalid date: "
                                           + QString::fromUtf8(c.raw) + " "))
                << m_log.errors[0].toStdString();
        } else {
            EXPECT_TRUE(m_log.errors.isEmpty());
        }
    }
}

TEST_F(IniFileTest, DateRoundTrip)
{
    m_ini.setDate("Admin", "Archiwum", QDate(2026, 8, 5));
    EXPECT_EQ(iniContent(), QByteArray("[Admin]\nArchiwum=2026-08-05\n"));
    EXPECT_EQ(m_ini.getDate("Admin", "Archiwum", QDate()), QDate(2026, 8, 5));
}

TEST_F(IniFileTest, TextValuesComeBackUnchanged)
{
    // These values could be mistaken for INI syntax: separators, a comment mark, a section header,
    // quotes, line breaks and outer blanks.
    const QString values[] = {
        QStringLiteral("a,b,c"),
        QStringLiteral("x=y=z"),
        QStringLiteral("C:\\dane\\new\\"),
        QStringLiteral("; not a comment"),
        QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ"),
        QStringLiteral("first line\r\nsecond line\nthird"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("\"\\n\""),
        QStringLiteral("[NotASection]"),
        QString(),
    };
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        m_ini.setString("Main", "Text", value);
        // A second key follows the text, so a value whose line breaks or brackets leaked into the
        // file would damage it and be noticed.
        m_ini.setString("Main", "After", "stays");
        // An empty text comes back empty, not as the default, because the key is present.
        EXPECT_EQ(m_ini.getString("Main", "Text", "default"), value);
        EXPECT_EQ(m_ini.getString("Main", "After", "default"), QStringLiteral("stays"));
    }
}

TEST_F(IniFileTest, PlainValuesAreStoredAsTheyAre)
{
    m_ini.setString("Mail", "Lista", "a@b.pl,c@d.pl;x=1");
    m_ini.setString("Mail", "Folder", "C:\\Temp\\");
    // No escaping or quoting is added to ordinary text, not even for a trailing backslash.
    EXPECT_EQ(iniContent(), QByteArray("[Mail]\nLista=a@b.pl,c@d.pl;x=1\nFolder=C:\\Temp\\\n"));
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile)
{
    writeIni(
        "\xEF\xBB\xBF; comment\r\n[Main]\r\nA = 1\r\n\r\n[Connection]\r\nServer=localhost\r\n");
    EXPECT_EQ(m_ini.getInt("main", "a", 0), 1); // names match whatever their case
    m_ini.setString("Main", "B", "2");
    m_ini.setString("Connection", "server", "db.example");
    m_ini.setString("New", "C", "3");
    // Rewriting drops the byte order mark and turns CRLF into LF, while untouched lines keep their
    // spacing, as "A = 1" does. B goes after the last key of its section, before the blank line. A
    // replaced key takes the caller's spelling, here "server".
    EXPECT_EQ(iniContent(), QByteArray("; comment\n[Main]\nA = 1\nB=2\n\n[Connection]\n"
                                       "server=db.example\n\n[New]\nC=3\n"));
}

TEST_F(IniFileTest, ValueExistsOnlyInItsOwnSection)
{
    writeIni("[Main]\nKey=\n[Other]\nElse=1\n");
    // A key with nothing after the equals sign still exists, although the number getters would
    // answer with their default.
    EXPECT_TRUE(m_ini.valueExists("Main", "Key"));
    EXPECT_TRUE(m_ini.valueExists("MAIN", "key"));
    EXPECT_FALSE(m_ini.valueExists("Other", "Key"));
    EXPECT_FALSE(m_ini.valueExists("Main", "Else"));
}

TEST_F(IniFileTest, TwoStoresOverOneFileSeeEachOthersWritesAtOnce)
{
    auto second = createIniFile(iniPath(), &m_log);
    m_ini.setString("Main", "Key", "one");
    // Neither store may keep values from an earlier read, or it would miss what the other has just
    // written.
    EXPECT_EQ(second->getString("Main", "Key", ""), QStringLiteral("one"));
    second->setInt("Main", "Key", 2);
    EXPECT_EQ(m_ini.getInt("Main", "Key", 0), 2);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{"Veverad.ini"});
}

TEST_F(IniFileTest, WindowsFileIsReadWithItsPolishLetters)
{
    writeIni(
        "[Firma]\nNazwa=\xA3\xF3\x64\x9F \xAF\xF3\xB3\x74\x79\n"); // "Łódź Żółty" in Windows-1250
    EXPECT_EQ(m_ini.getString("Firma", "Nazwa", ""), QStringLiteral("Łódź Żółty"));
    m_ini.setString("Firma", "Miasto", "Kraków");
    // The first write converts the whole file to UTF-8, including the line that was not changed.
    EXPECT_EQ(iniContent(), QString("[Firma]\nNazwa=Łódź Żółty\nMiasto=Kraków\n").toUtf8());
}

TEST_F(IniFileTest, ReadFailureIsLoggedAndGivesTheDefault)
{
    ASSERT_TRUE(QDir().mkpath(iniPath())); // a folder where the file should be
    EXPECT_EQ(m_ini.getString("Main", "Key", "def"), QStringLiteral("def"));
    EXPECT_EQ(m_ini.getInt("Main", "Key", 3), 3);
    EXPECT_FALSE(m_ini.getBool("Main", "Key", false));
    EXPECT_EQ(m_ini.getDouble("Main", "Key", 2.5), 2.5);
    EXPECT_EQ(m_ini.getDate("Main", "Key", QDate(2026, 1, 1)), QDate(2026, 1, 1));
    ASSERT_EQ(m_log.errors.size(), 5);
    // Listed in the order of the calls above. The last is getString because a date that cannot be
    // read is logged under that name.
    const char *operations[] = {"IniFile::getString", "IniFile::getInt", "IniFile::getBool",
                                "IniFile::getDouble", "IniFile::getString"};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(
            m_log.errors[i].startsWith(QLatin1String(operations[i]) + " block: Main record: Key"))
            << m_log.errors[i].toStdString();
}

TEST_F(IniFileTest, RefusedWriteReachesTheCallerExceptForDates)
{
    // The parent folder does not exist, and a write must not create it.
    IniFile nowhere(m_folder.filePath("missing/Veverad.ini"), &m_log);
    EXPECT_THROW(nowhere.setString("Main", "Key", "x"), IniFileError);
    EXPECT_THROW(nowhere.setInt("Main", "Key", 1), IniFileError);
    EXPECT_THROW(nowhere.setBool("Main", "Key", true), IniFileError);
    EXPECT_THROW(nowhere.setDouble("Main", "Key", 1.5), IniFileError);
    // A setter that throws leaves the log alone, so a failure is reported once, by whoever catches
    // it.
    EXPECT_TRUE(m_log.errors.isEmpty());

    EXPECT_NO_THROW(nowhere.setDate("Main", "Key", QDate(2026, 8, 31)));
    ASSERT_EQ(m_log.errors.size(), 1);
    EXPECT_TRUE(m_log.errors[0].startsWith("IniFile::setDate block: Main record: Key"));
    EXPECT_FALSE(QFile::exists(m_folder.filePath("missing")));

    ASSERT_TRUE(QDir().mkpath(iniPath()));
    // An unreadable file is not the same as a missing key, so this throws instead of answering
    // false.
    EXPECT_THROW(m_ini.valueExists("Main", "Key"), IniFileError);
}

TEST_F(IniFileTest, CurrentIniFileIsWhatTheApplicationInstalled)
{
    // The installed store is process-wide. The earlier one is put back because m_ini dies with
    // this test and would leave a dangling pointer.
    IIniFile *before = currentIniFile();
    setCurrentIniFile(&m_ini);
    EXPECT_EQ(currentIniFile(), &m_ini);
    setCurrentIniFile(before);
}

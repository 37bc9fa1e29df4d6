/*
 * Checks a settings store that keeps a flag and a text under a name and saves them as a list of
 * XML records. Each test runs on a new temporary folder, with the logger writing into it and the
 * clock set to a fixed moment. Files are written by hand or by one store, then read back through
 * another store, XmlParser or as raw bytes, so that what reached the disk is checked and not just
 * what is in memory. The logger comes from getLogging() and outlives a single test, so the fixture
 * initialises it before and after each one.
 */
#include "Logging.h"
#include "Settings.h"
#include "XmlParser.h"

#include "FakeClock.h"
#include "TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saving into a folder that does not exist fails (see
        // FailedSaveIsLoggedAndReportedAsFalse), so the folder of Settings.xml is made first.
        QDir().mkpath(m_folder.filePath("Settings"));
        getLogging()->init(m_folder.filePath("logs"), 1, 0);
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the logger is
    // initialised anew while the temporary folder still exists.
    void TearDown() override { getLogging()->init(QString(), 0, 0); }

    QString settingsPath() const { return m_folder.filePath("Settings/Settings.xml"); }
    QByteArray settingsContent() const { return TempDataFolder::readFile(settingsPath()); }
    void writeSettings(const QByteArray &content)
    {
        m_folder.writeFile("Settings/Settings.xml", content);
    }
    // Empty parts are skipped so that the line break ending the last entry does not count as
    // another line; the tests compare the size with the number of logged messages.
    QStringList logLines() const
    {
        return QString::fromUtf8(TempDataFolder::readFile(m_folder.filePath("logs")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    TempDataFolder m_folder;
    // The damaged-file test expects this moment twice: as "2026-08-14 09:05:33" in the log and as
    // "20260814-090533" in a file name. Changing it means changing both.
    FakeClock m_clock{QDateTime(QDate(2026, 8, 14), QTime(9, 5, 33))};
};

} // namespace

// Compares the whole file, so indentation, record order and the final line break are all part of
// the format. Records come out in the order they were set, the flag becomes 1 or 0, and the text
// goes into Name with < and & escaped, while the key goes into Type.
TEST_F(SettingsTest, SavedFileHasTheRecordListFormat)
{
    auto settings = createSettings(settingsPath());
    settings->set("TaxExemption", true, "art. 43 ust. 1 pkt 37 ustawy o VAT");
    settings->set("WzNotes", false, "a < b & c");
    settings->save();
    EXPECT_EQ(QString::fromUtf8(settingsContent()),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<XML>\n"
                             "  <Record>\n"
                             "    <Type>TaxExemption</Type>\n"
                             "    <Name>art. 43 ust. 1 pkt 37 ustawy o VAT</Name>\n"
                             "    <Value>1</Value>\n"
                             "  </Record>\n"
                             "  <Record>\n"
                             "    <Type>WzNotes</Type>\n"
                             "    <Name>a &lt; b &amp; c</Name>\n"
                             "    <Value>0</Value>\n"
                             "  </Record>\n"
                             "</XML>\n"));
}

// An unknown name reads as false with an empty text, a second set replaces the first, and letter
// case matters. The single record in the saved file also proves that the lookup of "taxexemption"
// added nothing.
TEST_F(SettingsTest, GetAndSetByExactName)
{
    auto settings = createSettings(settingsPath());
    EXPECT_EQ(settings->get("TaxExemption"), std::make_pair(false, QString()));
    settings->set("TaxExemption", true, "first");
    settings->set("TaxExemption", false, "second");
    EXPECT_EQ(settings->get("TaxExemption"), std::make_pair(false, QStringLiteral("second")));
    EXPECT_EQ(settings->get("taxexemption"), std::make_pair(false, QString()));
    settings->save();

    XmlParser::RecordList records;
    ASSERT_TRUE(XmlParser::loadFromFile(settingsPath(), records));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].type, QStringLiteral("TaxExemption"));
}

TEST_F(SettingsTest, TextsSurviveSaveAndLoad)
{
    // Differs on purpose from the text set below: a lone \n comes back as \r\n after a save and a
    // load.
    const QString twoLines = QStringLiteral("pierwsza linia\r\ndruga linia");
    const QString polish = QStringLiteral("Zwolnienie: art. 113 ust. 1 – żółć, ŁÓDŹ");
    {
        auto settings = createSettings(settingsPath());
        settings->set("WzNotes", true, QStringLiteral("pierwsza linia\ndruga linia"));
        settings->set("TaxExemption", true, polish);
        settings->save();
    }
    auto again = createSettings(settingsPath());
    EXPECT_EQ(again->get("WzNotes"), std::make_pair(true, twoLines));
    EXPECT_EQ(again->get("TaxExemption"), std::make_pair(true, polish));
}

// A file with another root gives no records, and saving a store without records must not touch the
// file, down to the last byte.
TEST_F(SettingsTest, EmptyStoreLeavesAnExistingFileAlone)
{
    const QByteArray foreign = "<?xml version=\"1.0\"?><Other/>";
    writeSettings(foreign);
    auto settings = createSettings(settingsPath());
    settings->save();
    EXPECT_EQ(settingsContent(), foreign);
    settings.reset();
    // Release does not save either.
    auto another = createSettings(m_folder.filePath("Settings/none.xml"));
    another->set("A", true, "x");
    // Only save() writes. The store is dropped here with an unsaved record, and no file may
    // appear.
    another.reset();
    EXPECT_FALSE(QFile::exists(m_folder.filePath("Settings/none.xml")));
}

// get and set both act on the first of two records with the same Type. The second must survive the
// save unchanged, so a store that merged duplicates would fail on the size of 2.
TEST_F(SettingsTest, DuplicateNamesActOnTheFirstAndKeepBoth)
{
    writeSettings(
        "<XML><Record><Type>TaxExemption</Type><Name>one</Name><Value>1</Value></Record>"
        "<Record><Type>TaxExemption</Type><Name>two</Name><Value>0</Value></Record></XML>");
    auto settings = createSettings(settingsPath());
    EXPECT_EQ(settings->get("TaxExemption"), std::make_pair(true, QStringLiteral("one")));
    settings->set("TaxExemption", false, "changed");
    settings->save();
    XmlParser::RecordList records;
    ASSERT_TRUE(XmlParser::loadFromFile(settingsPath(), records));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].name, QStringLiteral("changed"));
    EXPECT_FALSE(records[0].value);
    EXPECT_EQ(records[1].name, QStringLiteral("two"));
}

// The element around a record may have any name (here Item), its children may come in any order,
// and an unknown child such as Extra is skipped. An empty Record still counts, as a record with
// empty fields.
TEST_F(SettingsTest, ReaderIsLenient)
{
    writeSettings("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML>\n"
                  " <Item><Value>1</Value><Extra>x</Extra><Name>n1</Name><Type>t1</Type></Item>\n"
                  " <Record><Type>t2</Type><Value>true</Value><Type>t2b</Type></Record>\n"
                  " <Record/>\n"
                  "</XML>\n");
    // Starts with one record to show that loading replaces the list: the size is then 3, not 4.
    XmlParser::RecordList records{XmlParser::record{"old", "old", true}};
    ASSERT_TRUE(XmlParser::loadFromFile(settingsPath(), records));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].type, QStringLiteral("t1"));
    EXPECT_EQ(records[0].name, QStringLiteral("n1"));
    EXPECT_TRUE(records[0].value);
    EXPECT_EQ(records[1].type, QStringLiteral("t2b")); // a later element overwrites
    EXPECT_FALSE(records[1].value);                    // only "1" is true
    EXPECT_EQ(records[2].type, QString());
    EXPECT_TRUE(logLines().isEmpty());
}

// A missing file is a normal first start: false is returned, the caller's list stays as it was,
// and nothing is logged.
TEST_F(SettingsTest, MissingFileGivesFalseAndLeavesTheListAlone)
{
    XmlParser::RecordList records{XmlParser::record{"keep", "me", true}};
    EXPECT_FALSE(XmlParser::loadFromFile(settingsPath(), records));
    EXPECT_EQ(records.size(), 1);
    auto settings = createSettings(settingsPath());
    EXPECT_EQ(settings->get("keep"), std::make_pair(false, QString()));
    EXPECT_TRUE(logLines().isEmpty());
}

// Unlike a missing file, a readable file with another root counts as loaded: the result is true
// and the list is cleared. Its content is lost only once a store holding a record is saved over
// it.
TEST_F(SettingsTest, RootOtherThanXmlReadsAsEmptyAndIsReplacedOnSave)
{
    writeSettings("<?xml version=\"1.0\"?><Root><Record><Type>A</Type></Record></Root>");
    XmlParser::RecordList records{XmlParser::record{"old", "", false}};
    EXPECT_TRUE(XmlParser::loadFromFile(settingsPath(), records));
    EXPECT_TRUE(records.isEmpty());

    auto settings = createSettings(settingsPath());
    EXPECT_EQ(settings->get("A"), std::make_pair(false, QString()));
    settings->set("A", true, "x");
    settings->save();
    EXPECT_TRUE(settingsContent().contains("<XML>"));
    EXPECT_FALSE(settingsContent().contains("<Root>"));
}

// The XML stops before its closing tags, so parsing fails partway. The record already begun must
// not reach the store.
TEST_F(SettingsTest, DamagedFileIsLoggedAndKeptAsideAndTheStoreStartsEmpty)
{
    const QByteArray damaged = "<XML><Record><Type>TaxExemption</Type>";
    writeSettings(damaged);
    auto settings = createSettings(settingsPath());
    EXPECT_EQ(settings->get("TaxExemption"), std::make_pair(false, QString()));

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    // Only the start of the line is compared, because the parser's own message may follow the
    // path.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ERROR: 2026-08-14 09:05:33 loadFromFile File: ")
                                    + settingsPath()))
        << lines[0].toStdString();

    // Never deleted: renamed aside with a time stamp, so the user can still look at it.
    EXPECT_FALSE(QFile::exists(settingsPath()));
    const QString aside = settingsPath() + ".20260814-090533.bad";
    EXPECT_EQ(TempDataFolder::readFile(aside), damaged);

    // A second damaged file in the same second does not overwrite the first.
    writeSettings(damaged + "2");
    // The returned store is dropped at once; opening it is enough to read the file and move it
    // aside.
    createSettings(settingsPath());
    EXPECT_EQ(TempDataFolder::readFile(aside), damaged);
    // The clock has not moved, so the plain name is taken and the second file gets "-2" after the
    // time.
    EXPECT_EQ(TempDataFolder::readFile(settingsPath() + ".20260814-090533-2.bad"), damaged + "2");

    // The store opened on the damaged file is still usable. Its path is free after the rename, so
    // saving creates a new file there.
    settings->set("TaxExemption", true, "fresh");
    settings->save();
    EXPECT_EQ(createSettings(settingsPath())->get("TaxExemption"),
              std::make_pair(true, QStringLiteral("fresh")));
}

// The folder "missing" is never created, so the file cannot be opened for writing. The caller
// learns of it from the result, and the log gets exactly one line with the path.
TEST_F(SettingsTest, FailedSaveIsLoggedAndReportedAsFalse)
{
    const QString path = m_folder.filePath("missing/Settings.xml");
    EXPECT_FALSE(XmlParser::saveToFile(path, {XmlParser::record{"A", "B", true}}));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("saveToFile File: ") + path));
    EXPECT_FALSE(QFile::exists(path));
}

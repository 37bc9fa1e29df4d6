/*
 * Tests the helpers for files, folders, texts and dates, the file ones against real files in a
 * temporary folder. Many tests walk a table and name the current row with SCOPED_TRACE. They look
 * at the disk as well as at the result, because some helpers return nothing and
 * removeDirectoryTree can answer true without removing anything. Environment variables and the
 * current folder are process-wide, so the tests that change them put them back.
 */
#include "DateUtilities.h"
#include "Files.h"
#include "TextUtilities.h"

#include "ErrorLogCapture.h"
#include "TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <optional>

namespace {

// Sets or clears environment variables for one test and puts the old values back.
class EnvironmentOverride
{
public:
    // A null value removes the variable, while an empty one sets it to empty text;
    // temporaryFolder() is tested with both.
    void set(const char *name, const QByteArray &value)
    {
        // The value is saved on the first change of a name only. Saving it again on a second call
        // would record the override as the old value.
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name)
                                     ? std::optional<QByteArray>(qgetenv(name))
                                     : std::nullopt);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    // An entry without a value marks a variable that was not set before, which the destructor has
    // to unset, not set to empty text.
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

// Hidden entries are listed too, so a leftover temporary file whose name starts with a dot would
// be noticed. Sorting by name lets a test compare the whole list.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

TEST(Files, DeleteFileIfExistsReportsAMissingFile)
{
    TempDataFolder dir;
    const QString file = dir.writeFile("a.txt", "x");
    EXPECT_TRUE(deleteFileIfExists(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    // The file is gone by now; false tells "nothing to delete" apart from a deletion.
    EXPECT_FALSE(deleteFileIfExists(file));
}

TEST(Files, WriteTextFileReplacesTheWholeFile)
{
    TempDataFolder dir;
    // Longer than the text written next, so a write that did not truncate would leave the old tail
    // behind.
    const QString file = dir.writeFile("mail.dat", "an older and much longer content");
    ASSERT_TRUE(writeTextFile(file, QString::fromUtf8("hasło")));
    // The text is stored as UTF-8: the five characters of "hasło" make six bytes, since ł takes
    // two.
    EXPECT_EQ(TempDataFolder::readFile(file), QString::fromUtf8("hasło").toUtf8());
    // No temporary file is left beside it.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"mail.dat"});

    ASSERT_TRUE(writeTextFile(file, QString()));
    EXPECT_EQ(QFileInfo(file).size(), 0);

    // A secret file made private stays private when it is written again.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(file, ownerOnly));
    ASSERT_TRUE(writeTextFile(file, "again"));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther;
    // If the content is written aside and renamed over the old file, the result is a new file with
    // default permissions, so the old ones have to be carried over.
    EXPECT_FALSE(QFile::permissions(file) & others);
    EXPECT_TRUE(QFile::permissions(file).testFlags(ownerOnly));

    // A missing parent folder is a failure; it is not created on the way.
    EXPECT_FALSE(writeTextFile(dir.filePath("no/such/folder/x.dat"), "x"));
}

TEST(Files, ReadShortTextFileTakesThirtyBytesUpToAZero)
{
    TempDataFolder dir;
    // The "zero" row states its length, 9, so that the bytes after the zero belong to the content.
    // Without it the literal would end at the zero and the row would not test the cut.
    const struct
    {
        const char *name;
        QByteArray content;
        QString expected;
    } cases[] = {
        {"long", QByteArray(50, 'a'), QString(30, 'a')},
        {"zero", QByteArray("abcde\0fgh", 9), "abcde"},
        {"short", "hello", "hello"},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readShortTextFile(dir.writeFile(c.name, c.content)), c.expected);
    }
    EXPECT_EQ(readShortTextFile(dir.filePath("missing")), QString());
}

TEST(Files, CopyFileWithRetryOverwritesTheTargetAndGivesUpAfterTenTries)
{
    TempDataFolder dir;
    const QString source = dir.writeFile("source.fdb", "new content");
    const QString target = dir.writeFile("target.fdb", "old and longer content");
    copyFileWithRetry(source, target, 0);
    EXPECT_EQ(TempDataFolder::readFile(target), "new content");
    EXPECT_EQ(TempDataFolder::readFile(source), "new content");

    QElapsedTimer clock;
    clock.start();
    // The last argument is the pause in milliseconds: ten tries with 10 ms each take at least 100
    // ms. The function returns nothing, so giving up shows in the time and in the missing copy.
    copyFileWithRetry(dir.filePath("missing"), dir.filePath("copy"), 10);
    EXPECT_GE(clock.elapsed(), 100); // ten pauses
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"source.fdb", "target.fdb"}));
}

TEST(Files, MoveFileReplacesTheTargetAndRemovesTheSource)
{
    TempDataFolder dir;
    const QString source = dir.writeFile("unpacked/Veverad.fdb", "restored");
    const QString target = dir.writeFile("db/Veverad.fdb", "working");
    // The target exists already, a case in which QFile::rename refuses to work, so a bare rename
    // would not be enough here.
    EXPECT_TRUE(moveFile(source, target));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(TempDataFolder::readFile(target), "restored");
}

TEST(Files, MoveFileNeverLosesTheOnlyCopy)
{
    TempDataFolder dir;
    const QString target = dir.writeFile("db/Veverad.fdb", "working");
    // A missing source leaves the target alone.
    EXPECT_FALSE(moveFile(dir.filePath("unpacked/none.fdb"), target));
    // The target must not be removed before the source is known to exist.
    EXPECT_EQ(TempDataFolder::readFile(target), "working");
    // Moving a file onto itself, under another spelling of its path, keeps it.
    EXPECT_TRUE(moveFile(target, dir.filePath("db/../db/Veverad.fdb")));
    // Both paths name one file, so a move that cleared the target first would delete the source
    // with it.
    EXPECT_EQ(TempDataFolder::readFile(target), "working");
}

TEST(Files, CreateDirectoryPathCreatesEveryMissingLevel)
{
    TempDataFolder dir;
    const QString root = dir.path();
    // A file in the way makes blocker/E impossible even for an account that may write anywhere.
    dir.writeFile("blocker", "a file where a folder should go");
    const struct
    {
        QString path;
        // When set, a path that does not start at an existing root is refused: "rel/sub" fails
        // with it and is created without it further down.
        bool checkRoot;
        bool result;
        QString mustExist;
    } cases[] = {
        {root + "/A/B/", true, true, root + "/A/B"},
        {root + "//C//D", true, true, root + "/C/D"},
        {root + "/A/B", true, true, root + "/A/B"},
        {root + "/blocker/E", false, false, QString()},
        {"", false, false, QString()},
        {"Q:/A", true, false, QString()},
        {"rel/sub", true, false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(createDirectoryPath(c.path, c.checkRoot), c.result);
        if (!c.mustExist.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.mustExist).isDir());
        }
    }
    EXPECT_FALSE(QFileInfo::exists("rel"));

    // Without the check a relative path is made under the current folder.
    const QString previous = QDir::currentPath();
    // Stops the test on failure, as "rel/sub" would otherwise be made wherever the tests happen to
    // run. The old folder is restored before the check, which uses an absolute path.
    ASSERT_TRUE(QDir::setCurrent(root));
    EXPECT_TRUE(createDirectoryPath("rel/sub", false));
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo(root + "/rel/sub").isDir());
}

TEST(Files, CreateDirectoryIfMissingMakesOneLevel)
{
    TempDataFolder dir;
    createDirectoryIfMissing(dir.filePath("KSeF"));
    // The second call finds the folder in place and has to leave it alone. For "X/Y" two levels
    // are missing, so neither is made.
    createDirectoryIfMissing(dir.filePath("KSeF"));
    createDirectoryIfMissing(dir.filePath("X/Y"));
    EXPECT_TRUE(QFileInfo(dir.filePath("KSeF")).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("X")));
}

TEST(Files, RemoveDirectoryTreeRemovesContentsButNotWhatLinksPointTo)
{
    TempDataFolder dir;
    dir.writeFile("tree/a.txt", "a");
    dir.writeFile("tree/sub/deeper/b.txt", "b");
    const QString outside = dir.writeFile("keep/important.txt", "keep");
    // The link lies inside the tree and leads to a folder outside it. It has to be removed as an
    // entry, not entered, or important.txt would go too.
    ASSERT_TRUE(QFile::link(dir.filePath("keep"), dir.filePath("tree/link")));

    EXPECT_TRUE(removeDirectoryTree(dir.filePath("tree")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tree")));
    EXPECT_EQ(TempDataFolder::readFile(outside), "keep");

    EXPECT_TRUE(removeDirectoryTree(dir.filePath("never-there")));
    // A file is not a folder: nothing is removed.
    EXPECT_TRUE(removeDirectoryTree(outside));
    // The call above answered true although the file stays, so true is no proof that something was
    // removed.
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST(Files, FileSizeOrMinusOneHandlesLargeFiles)
{
    TempDataFolder dir;
    // -1 stands for a missing file and for a folder, which keeps both apart from an empty file
    // with size 0.
    EXPECT_EQ(fileSizeOrMinusOne(dir.filePath("missing")), -1);
    EXPECT_EQ(fileSizeOrMinusOne(dir.path()), -1);
    EXPECT_EQ(fileSizeOrMinusOne(dir.writeFile("five", "12345")), 5);
    EXPECT_EQ(fileSizeOrMinusOne(dir.writeFile("empty", "")), 0);

    // A sparse file past 4 GiB costs no disk space and does not fit in 32 bits.
    QFile big(dir.filePath("big.fdb"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 5368709127 bytes. Cut to 32 bits this would read 1073741831, a plausible size, so the exact
    // comparison below is what reveals a narrow type.
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 7;
    if (!big.resize(size))
        GTEST_SKIP() << "no sparse files here";
    big.close();
    EXPECT_EQ(fileSizeOrMinusOne(big.fileName()), size);
}

TEST(Files, LoadPictureReadsBmpAndJpgOnly)
{
    TempDataFolder dir;
    // Width and height differ, so swapping them would be noticed in the size check.
    QImage red(4, 3, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("logo.bmp"), "BMP"));
    ASSERT_TRUE(red.save(dir.filePath("logo.jpg"), "JPG"));
    ASSERT_TRUE(red.save(dir.filePath("LOGO.JPG"), "JPG"));
    // The content is a valid JPEG, so the refusal of this file comes from its extension. The
    // upper-case .JPG above is accepted, so case does not matter.
    ASSERT_TRUE(red.save(dir.filePath("logo.jpeg"), "JPG"));
    ASSERT_TRUE(red.save(dir.filePath("logo.png"), "PNG"));
    dir.writeFile("broken.jpg", "not a picture");

    ErrorLogCapture log;
    const struct
    {
        const char *name;
        bool loaded;
    } cases[] = {
        {"logo.bmp", true}, {"logo.jpg", true},    {"LOGO.JPG", true},   {"logo.jpeg", false},
        {"logo.png", false}, {"missing.bmp", false}, {"broken.jpg", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image;
        EXPECT_EQ(LoadPicture(dir.filePath(c.name), image), c.loaded);
        // A failed load has to leave the image null, so a caller may test either the result or the
        // image.
        EXPECT_EQ(image.isNull(), !c.loaded);
        if (c.loaded) {
            EXPECT_EQ(image.size(), QSize(4, 3));
        }
    }
    QImage jpeg;
    ASSERT_TRUE(LoadPicture(dir.filePath("logo.jpg"), jpeg));
    EXPECT_EQ(jpeg.format(), QImage::Format_RGB888);

    // Only the unreadable picture is logged.
    ASSERT_EQ(log.errors().size(), 1);
    // The line belongs to broken.jpg; the missing file and the refused extensions give false
    // without logging.
    EXPECT_TRUE(log.errors().first().startsWith("LoadPicture "));
}

TEST(Files, TemporaryFolderComesFromTheEnvironment)
{
    // TEMP goes before TMPDIR, an empty TEMP counts as not set, and /tmp is the last resort. The
    // result ends in exactly one slash, whether or not the variable had one.
    const struct
    {
        QByteArray temp;
        QByteArray tmpdir;
        QString expected;
    } cases[] = {
        {"/var/tmp/a", "/ignored", "/var/tmp/a/"},
        {"/var/tmp/b/", QByteArray(), "/var/tmp/b/"},
        {"", "/scratch", "/scratch/"},
        {QByteArray(), QByteArray(), "/tmp/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Declared inside the loop so that its destructor restores the variables before the next
        // row sets its own.
        EnvironmentOverride env;
        env.set("TEMP", c.temp);
        env.set("TMPDIR", c.tmpdir);
        EXPECT_EQ(temporaryFolder(), c.expected);
    }
}

TEST(TextUtilities, ScrambleIsReversedByUnscramble)
{
    const QString texts[] = {
        "",
        "haslo123",
        QString::fromUtf8("Zażółć gęślą jaźń!"),
        " ~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./",
        QString(30, 'z'),
        "line\nbreak\ttab",
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString scrambled = scrambleText(text);
        EXPECT_EQ(unscrambleText(scrambled), text);
        // The size is compared in UTF-8 bytes, so a one-byte character must not become a two-byte
        // one: "haslo123" stays 8 bytes long.
        EXPECT_EQ(scrambled.toUtf8().size(), text.toUtf8().size());
        // No line breaks or other control characters appear that were not there.
        for (const QChar ch : scrambled)
            EXPECT_TRUE(ch.unicode() >= 0x20 || text.contains(ch));
    }
    // Returning the text unchanged or merely reversed would pass the round trip above, so both are
    // ruled out here.
    EXPECT_NE(scrambleText("haslo123"), "haslo123");
    EXPECT_NE(scrambleText("haslo123"), "321olsah");
}

TEST(TextUtilities, SmallTextHelpers)
{
    EXPECT_TRUE(containsText("Faktura VAT", "VAT"));
    EXPECT_FALSE(containsText("Faktura VAT", "vat"));
    // An empty search text counts as not found, unlike in QString::contains, which answers true
    // for it.
    EXPECT_FALSE(containsText("Faktura VAT", ""));
    EXPECT_FALSE(containsText("", "a"));

    EXPECT_EQ(decimalSeparatorText(), ",");

    EXPECT_EQ(firstFourCharacters("2026.08"), "2026");
    EXPECT_EQ(firstFourCharacters("ab"), "ab");
    EXPECT_EQ(firstFourCharacters(""), "");
}

TEST(TextUtilities, SortedStringListKeepsOrderAndIgnoresDuplicates)
{
    auto list = createSortedStringList();
    ASSERT_TRUE(list);
    for (const char *text : {"Warszawa", "Kraków", "gdańsk", "warszawa", "Kraków", "Łódź"})
        list->add(QString::fromUtf8(text));
    // Six texts leave four: "warszawa" and the second "Kraków" are dropped and the spelling added
    // first stays. Ł comes after W, as by character code, not after L as in the Polish alphabet.
    EXPECT_EQ(list->items(), (QStringList{"gdańsk", "Kraków", "Warszawa", "Łódź"}));
    // Adding a duplicate in another case returns the position of the entry already there, 0 for
    // "gdańsk", and the count stays at 4.
    EXPECT_EQ(list->add("GDAŃSK"), 0);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->indexOf("WARSZAWA"), 2);
    EXPECT_EQ(list->indexOf("Poznań"), -1);
}

TEST(DateUtilities, CompareDateTimes)
{
    // The time has a part below one second, so steps of a single millisecond have to change the
    // result.
    const QDateTime base(QDate(2025, 3, 10), QTime(12, 0, 0, 500));
    EXPECT_EQ(compareDateTimes(base, base), 0);
    EXPECT_EQ(compareDateTimes(base, base.addMSecs(1)), -1);
    EXPECT_EQ(compareDateTimes(base.addMSecs(1), base), 1);
    // The date outweighs the time of day: midnight on the 11th is later than noon on the 10th.
    EXPECT_EQ(compareDateTimes(QDateTime(QDate(2025, 3, 11), QTime(0, 0)), base), 1);
    EXPECT_EQ(compareDateTimes(QDateTime(QDate(2025, 3, 9), QTime(23, 59, 59)), base), -1);
}

TEST(DateUtilities, PeriodPresets)
{
    // By the expected dates, 1 is today; 2 and 6 are this and the previous week from Monday to
    // Sunday; 3 and 7 the month, 4 and 8 the quarter, 5 and 9 the year in the same way; 10 runs
    // from 1 January 2000 to one year after today.
    const struct
    {
        int preset;
        // Handed in instead of read from the clock, so the rows can fix awkward days. On Wednesday
        // 1 January 2025 the week began on 30 December, so preset 6 gives 23 to 29 December. On 31
        // March preset 7 gives 1 to 28 February, so day 31 must not spill over.
        QDate today;
        QDate from;
        QDate to;
    } cases[] = {
        {1, QDate(2025, 3, 12), QDate(2025, 3, 12), QDate(2025, 3, 12)},
        // A Sunday belongs to the week that ends on it.
        {2, QDate(2025, 3, 16), QDate(2025, 3, 10), QDate(2025, 3, 16)},
        {2, QDate(2025, 3, 10), QDate(2025, 3, 10), QDate(2025, 3, 16)},
        {6, QDate(2025, 3, 16), QDate(2025, 3, 3), QDate(2025, 3, 9)},
        {6, QDate(2025, 1, 1), QDate(2024, 12, 23), QDate(2024, 12, 29)},
        {3, QDate(2024, 2, 15), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {3, QDate(2025, 12, 31), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {7, QDate(2025, 1, 20), QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {7, QDate(2025, 3, 31), QDate(2025, 2, 1), QDate(2025, 2, 28)},
        {4, QDate(2025, 11, 5), QDate(2025, 10, 1), QDate(2025, 12, 31)},
        {4, QDate(2025, 5, 5), QDate(2025, 4, 1), QDate(2025, 6, 30)},
        {8, QDate(2025, 2, 10), QDate(2024, 10, 1), QDate(2024, 12, 31)},
        {8, QDate(2025, 8, 10), QDate(2025, 4, 1), QDate(2025, 6, 30)},
        {5, QDate(2024, 7, 1), QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {9, QDate(2024, 7, 1), QDate(2023, 1, 1), QDate(2023, 12, 31)},
        {10, QDate(2025, 3, 12), QDate(2000, 1, 1), QDate(2026, 3, 12)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.preset) + " " + c.today.toString(Qt::ISODate).toStdString());
        QDate from;
        QDate to;
        ASSERT_TRUE(periodPresetDates(c.preset, c.today, from, to));
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
    // Numbers just outside 1 to 10 and a negative one are refused, and both dates keep their
    // values, so a caller can go on using what it had.
    for (int unknown : {0, 11, -1}) {
        QDate from(2020, 1, 1);
        QDate to(2020, 1, 2);
        EXPECT_FALSE(periodPresetDates(unknown, QDate(2025, 3, 12), from, to));
        EXPECT_EQ(from, QDate(2020, 1, 1));
        EXPECT_EQ(to, QDate(2020, 1, 2));
    }
}

/*
 * Checks the postal-code lookup and its CSV import against a real database file. The fixture
 * copies the program's kody.fdb into a temporary folder, loads a small CSV into the copy with
 * importPostCodes, and creates the lookup over it. A test then calls fill with a code and an
 * editable combo box and reads the outcome from the combo's items, its edit text and the recorded
 * log. The import has to come before the lookup, because it decides which rows a code finds.
 */
#include "TestPaths.h"

#include <PostCodes.h>
#include <PostCodesImport.h>
#include <RecordingLog.h>
#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>

namespace {

// A copy of the built postal-code database, filled through the import the program ships.
struct PostCodesFixture : ::testing::Test
{
    // Declared first, so destroyed last: postCodes, which works on a file in this folder and was
    // given a pointer to log, goes away before both.
    TempDataFolder folder;
    RecordingLog log;
    QString database;
    ReleasePtr<IPostCodes> postCodes;
    QComboBox combo;

    void SetUp() override
    {
        database = folder.filePath("kody.fdb");
        ASSERT_TRUE(QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/kody.fdb"), database));
        // QFile::copy carries the source's permissions over, so a database installed read-only
        // would stay read-only here and the import could not write to it.
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        // Two rows share 43-300, so one code yields a list of two places and the tests can tell a
        // matched entry from the first one.
        const QString csv = folder.writeFile("kody.csv", QString::fromUtf8("kod;miejscowość\n"
                                                                           "43-300;Bielsko-Biała\n"
                                                                           "43-300;Mikuszowice\n"
                                                                           "31-000;Kraków\n")
                                                             .toUtf8());
        const PostCodesImportResult result = importPostCodes(database, csv);
        ASSERT_TRUE(result.ok) << qPrintable(result.error);
        postCodes = createPostCodes(database, &log);
        // setEditText has no effect on a combo box that is not editable, and the tests use it to
        // stand for the place the user typed.
        combo.setEditable(true);
    }

    QStringList items() const
    {
        QStringList list;
        for (int i = 0; i < combo.count(); ++i)
            list << combo.itemText(i);
        return list;
    }
};

} // namespace

TEST_F(PostCodesFixture, PlacesOfACodeReplaceTheListAndTheTypedPlaceIsKeptOrMatched)
{
    struct Case
    {
        // The first two fields go in, the code and the text already typed; items and text are what
        // the combo must hold afterwards.
        const char *code;
        const char *typed;
        QStringList items;
        QString text;
    };
    const QStringList bielsko = {QString::fromUtf8("Bielsko-Biała"), "Mikuszowice"};
    const std::vector<Case> cases = {
        {"43-300", "", bielsko, QString::fromUtf8("Bielsko-Biała")},
        {"43-300", "mikuszowice", bielsko, "Mikuszowice"},
        {"43-300", "BIELSKO-BIAŁA", bielsko, QString::fromUtf8("Bielsko-Biała")},
        {"43-300", "Wilkowice", bielsko, "Wilkowice"},
        {"00-000", "", {}, ""},
        {"00-000", "Gdzieś", {}, QString::fromUtf8("Gdzieś")},
        {"ab-cde", "Gdzieś", {}, QString::fromUtf8("Gdzieś")},
        // The code is a bound value, so an apostrophe is just a character that matches nothing.
        {"12'456", "Gdzieś", {}, QString::fromUtf8("Gdzieś")},
    };
    for (const Case &c : cases) {
        combo.clear();
        // A leftover that appears in no expected list, so a fill that appended instead of
        // replacing would show. Adding it to an empty combo also makes it the current text, hence
        // the typed place is set afterwards.
        combo.addItem("stara");
        combo.setEditText(QString::fromUtf8(c.typed));
        postCodes->fill(QString::fromLatin1(c.code), &combo);
        EXPECT_EQ(items(), c.items) << c.code << " " << c.typed;
        EXPECT_EQ(combo.currentText(), c.text) << c.code << " " << c.typed;
    }
    EXPECT_TRUE(log.errors.isEmpty()) << qPrintable(log.errors.join('\n'));
}

TEST_F(PostCodesFixture, CodesThatAreNotSixCharactersLongChangeNothing)
{
    // The length alone decides here. A six-character code such as ab-cde in the test above is
    // looked up and empties the list, while these leave it as it was.
    for (const char *code : {"12345", "1234567", "43300", ""}) {
        combo.clear();
        combo.addItems({"Pierwsza", "Druga"});
        // The second entry is selected so that a silent reset to the first would be noticed.
        combo.setCurrentIndex(1);
        postCodes->fill(QString::fromLatin1(code), &combo);
        EXPECT_EQ(items(), QStringList({"Pierwsza", "Druga"})) << code;
        EXPECT_EQ(combo.currentText(), "Druga") << code;
    }
}

TEST_F(PostCodesFixture, AnUnreadableDatabaseIsLoggedAndKeepsTheTypedPlace)
{
    auto missing = createPostCodes(folder.filePath("brak.fdb"), &log);
    combo.addItem("stara");
    combo.setEditText("Wilkowice");
    missing->fill("43-300", &combo);
    // The old list goes even though the lookup failed; just the typed text survives.
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentText(), "Wilkowice");
    ASSERT_EQ(log.errors.size(), 1);
    EXPECT_TRUE(log.errors[0].startsWith("PostCodes::fill ")) << qPrintable(log.errors[0]);
}

TEST_F(PostCodesFixture, EachLookupLeavesTheFileClosed)
{
    postCodes->fill("43-300", &combo);
    // A second lookup over a file swapped in between sees the new content: nothing of the
    // first lookup stayed attached.
    const QString csv = folder.writeFile("nowe.csv", QByteArray("43-300;Straconka\n"));
    // The import replaces the table, so 43-300 now has one place instead of the fixture's two.
    ASSERT_TRUE(importPostCodes(database, csv).ok);
    combo.setEditText(QString());
    postCodes->fill("43-300", &combo);
    EXPECT_EQ(items(), QStringList{"Straconka"});
}

TEST_F(PostCodesFixture, ImportSkipsMalformedLinesAndReplacesTheTable)
{
    // Of seven lines two are imported, 00-950 and 00-953. Four are skipped: a code without its
    // dash, a code of letters, a line without a separator and one without a place. The blank line
    // counts as neither. The byte order mark stands in a literal of its own, since the hex escape
    // would otherwise swallow the digits after it.
    const QString csv
        = folder.writeFile("mix.csv", QString::fromUtf8("\xEF\xBB\xBF"
                                                        "00-950;Warszawa\r\n"
                                                        "00950;Warszawa\r\n"
                                                        "ab-cde;Nigdzie\r\n"
                                                        "00-951\r\n"
                                                        "00-952;\r\n"
                                                        "\r\n"
                                                        "00-953;Warszawa; Śródmieście\r\n")
                                          .toUtf8());
    const PostCodesImportResult result = importPostCodes(database, csv);
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(result.skipped, 4);
    postCodes->fill("43-300", &combo);
    EXPECT_EQ(combo.count(), 0);
    postCodes->fill("00-953", &combo);
    // The first semicolon ends the code; later ones belong to the place.
    EXPECT_EQ(items(), QStringList{QString::fromUtf8("Warszawa; Śródmieście")});
}

TEST_F(PostCodesFixture, AFailedImportLeavesTheTableAsItWas)
{
    // The second place cannot be held in the database's character set: the rows deleted
    // and inserted before it must come back.
    const QString csv = folder.writeFile(
        "obce.csv", QString::fromUtf8("43-301;Bielsko\n43-302;\u5317\u4eac\n").toUtf8());
    PostCodesImportResult result = importPostCodes(database, csv);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    postCodes->fill("43-300", &combo);
    EXPECT_EQ(combo.count(), 2);
    // This row was valid and stood before the failing one, so finding nothing shows that the whole
    // import was undone.
    postCodes->fill("43-301", &combo);
    EXPECT_EQ(combo.count(), 0);

    // A file that was never written fails as well, again without touching the rows.
    result = importPostCodes(database, folder.filePath("brak.csv"));
    EXPECT_FALSE(result.ok);
    postCodes->fill("43-300", &combo);
    EXPECT_EQ(combo.count(), 2);
}

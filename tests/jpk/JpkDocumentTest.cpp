/*
 * Checks the parts of the JPK writer that need no database: the helpers that add elements to a
 * JpkElement tree, the system code of the header, and what saving does to files. The file tests
 * drive JpkFa4 through writeHeader and save. They point TMPDIR at a folder of their own, so
 * comparing its listing before and after a writer's life shows whether a working file was left
 * behind.
 */
#include "TempDataFolder.h"

#include <JpkDocument.h>
#include <JpkFa4.h>
#include <RecordingLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>


namespace {

const QDateTime kFrom(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kTo(QDate(2026, 3, 31), QTime(0, 0));

// The files of a folder, without "." and "..".
QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a leftover whose name starts with a dot would also be
    // noticed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// The zero test goes by the text and not by the number: "0" and "0.00" are left out, while "0.0",
// "0,00" and " 0" are written as they stand.
TEST(JpkDocument, AddTextElementSkipsEmptyAndZeroTextsAndReplacesAnEarlierValue)
{
    const struct
    {
        const char *value;
        bool written;
    } cases[] = {
        {"", false},   {"0", false},   {"0.00", false}, {"0,00", true},
        {"0.0", true}, {" 0", true},   {"12.50", true}, {"abc", true},
    };
    for (const auto &c : cases) {
        JpkElement parent(QStringLiteral("tns:Faktura"));
        JpkDocument::addTextElement(parent, QStringLiteral("P_1"), QString::fromLatin1(c.value));
        const JpkElement *child = parent.findChild(QStringLiteral("P_1"));
        EXPECT_EQ(child != nullptr, c.written) << c.value;
        if (child) {
            EXPECT_EQ(child->name(), QStringLiteral("tns:P_1"));
            EXPECT_EQ(child->text(), QLatin1String(c.value));
        }
    }
    JpkElement parent(QStringLiteral("tns:Faktura"));
    JpkDocument::addTextElement(parent, QStringLiteral("P_1"), QStringLiteral("first"));
    JpkDocument::addTextElement(parent, QStringLiteral("P_2"), QStringLiteral("other"));
    JpkDocument::addTextElement(parent, QStringLiteral("P_1"), QStringLiteral("second"));
    // Three calls leave two children: the second P_1 takes the place of the first, ahead of P_2,
    // instead of being appended.
    ASSERT_EQ(parent.children().size(), 2u);
    EXPECT_EQ(parent.children().front()->text(), QStringLiteral("second"));
}

// One amount that counts is enough to write both elements: "0.00" with "-3.10" gives the pair, and
// "12.50" with an empty tax gives an empty second element. Unlike in addTextElement, "abc" counts
// as no amount.
TEST(JpkDocument, AddAmountPairWritesBothOrNeither)
{
    const struct
    {
        const char *base;
        const char *tax;
        bool written;
    } cases[] = {
        {"100.00", "0.00", true}, {"0.00", "0.00", false}, {"", "", false},
        {"abc", "", false},       {"12.50", "", true},     {" ", "\t", false},
        {"0.00", "-3.10", true},
    };
    for (const auto &c : cases) {
        JpkElement parent(QStringLiteral("tns:SprzedazWiersz"));
        JpkDocument::addAmountPair(parent, QStringLiteral("K_19"), QStringLiteral("K_20"),
                                   QString::fromLatin1(c.base), QString::fromLatin1(c.tax));
        // This has to be an assertion that stops the test, because the lines below index the
        // children.
        ASSERT_EQ(parent.children().size(), c.written ? 2u : 0u) << c.base << "/" << c.tax;
        if (c.written) {
            EXPECT_EQ(parent.children()[0]->name(), QStringLiteral("tns:K_19"));
            EXPECT_EQ(parent.children()[0]->text(), QLatin1String(c.base));
            EXPECT_EQ(parent.children()[1]->text(), QLatin1String(c.tax));
        }
    }
}

TEST(JpkDocument, TheHeaderGivesTheSystemCode)
{
    const JpkHeader header(QStringLiteral("JPK_FA"), QString(), QStringLiteral("1-0"),
                           QStringLiteral("4"), QStringLiteral("4"), kFrom, kTo);
    // The code joins the name and the version: "JPK_FA" and "4" give "JPK_FA (4)".
    EXPECT_EQ(header.systemCode(), QStringLiteral("JPK_FA (4)"));
}

// Without a data folder the writer works in the temporary folder, here one of the test's own.
class JpkDocumentFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldTmp = qgetenv("TMPDIR");
        QDir().mkpath(folder.filePath(QStringLiteral("tmp")));
        // On Unix QDir::tempPath reads TMPDIR, so the folder is created first and the variable
        // then set to it. The old value is kept for TearDown, as the environment is shared by the
        // whole process.
        qputenv("TMPDIR", folder.filePath(QStringLiteral("tmp")).toLocal8Bit());
    }
    void TearDown() override { qputenv("TMPDIR", m_oldTmp); }

    TempDataFolder folder;
    RecordingLog logger;
    QByteArray m_oldTmp;
};

TEST_F(JpkDocumentFile, TheSavedFileIsUtf8WithTheRootAndItsNamespacesFirstXsi)
{
    const QString target = folder.filePath(QStringLiteral("out.xml"));
    {
        // The inner block ends the writer before the file is read back.
        JpkFa4 writer(kFrom, kTo, &logger);
        writer.writeHeader(QStringLiteral("1471"));
        writer.save(target);
    }
    const QByteArray content = TempDataFolder::readFile(target);
    // The raw bytes are compared, since a parsed document would not show the declaration or the
    // order of the namespace attributes.
    EXPECT_TRUE(content.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << content.left(60).constData();
    const qsizetype root = content.indexOf("<tns:JPK ");
    ASSERT_GE(root, 0);
    EXPECT_TRUE(content.mid(root).startsWith(
        "<tns:JPK xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd="));
    EXPECT_TRUE(content.trimmed().endsWith("</tns:JPK>"));
}

TEST_F(JpkDocumentFile, AWriterEndedWithoutSavingLeavesNoFile)
{
    // The listing is taken before the writer exists, and compared after its block has ended and
    // its destructor has run.
    const QStringList before = filesIn(QDir::tempPath());
    {
        JpkFa4 writer(kFrom, kTo, &logger);
        writer.writeHeader(QStringLiteral("1471"));
    }
    EXPECT_EQ(filesIn(QDir::tempPath()), before);
}

TEST_F(JpkDocumentFile, SavingReplacesAnExistingFile)
{
    const QString target = folder.writeFile(QStringLiteral("out.xml"), "old content");
    JpkFa4 writer(kFrom, kTo, &logger);
    writer.writeHeader(QStringLiteral("1471"));
    writer.save(target);
    EXPECT_TRUE(TempDataFolder::readFile(target).contains("<tns:KodUrzedu>1471</tns:KodUrzedu>"));
}

TEST_F(JpkDocumentFile, AFailedSaveNamesTheFileAndTheReasonAndLeavesNoFile)
{
    // The folder "missing" is never created, so the target cannot be opened.
    const QString target = folder.filePath(QStringLiteral("missing/out.xml"));
    const QStringList before = filesIn(QDir::tempPath());
    {
        JpkFa4 writer(kFrom, kTo, &logger);
        writer.writeHeader(QStringLiteral("1471"));
        try {
            writer.save(target);
            // Reached only when save does not throw; an exception of another type would also fail
            // the test.
            ADD_FAILURE() << "saved into a folder that does not exist";
        } catch (const JpkSaveError &e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.contains(target)) << e.what();
            EXPECT_TRUE(text.contains(QStringLiteral("No such file"))) << e.what();
        }
    }
    // Checked after the writer is gone, so neither a partial target nor a working file may remain.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(filesIn(QDir::tempPath()), before);
}

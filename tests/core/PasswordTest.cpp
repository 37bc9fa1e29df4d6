/*
 * Exercises setting, checking and removing a password that is kept in a file, through the
 * IPassword objects createPassword returns for one path. A result is judged by the bool from
 * accept or remove, by what is left on disk and by the message texts that were recorded. Setter
 * and validator are separate objects, so the file is what carries the password from one to the
 * other. The retry delay is changed through a free function, so the fixture zeroes it before a
 * test and puts the old value back afterwards.
 */
#include <MessageCatalogue.h>
#include <Password.h>

#include "MessageRecorder.h"
#include "TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>

namespace {

// Expected texts come from the catalogue by number, so these tests check which message is shown
// and do not depend on its wording.
QString catalogueText(int number)
{
    return getMessageInformation(number, QString()).second;
}

// folder has to stay declared before path, because members are initialised in declaration order
// and path is built from folder.
class PasswordTest : public ::testing::Test
{
protected:
    // The setter returns the delay it replaces, which TearDown needs. With zero delay the tests
    // that enter many wrong passwords do not sleep.
    void SetUp() override { m_previousDelay = setPasswordRetryDelay(0); }
    void TearDown() override { setPasswordRetryDelay(m_previousDelay); }

    // Each call builds a fresh object, so a validator cannot see anything that only the setter
    // object remembers.
    ReleasePtr<IPassword> make(int kind) { return createPassword(kind, path, nullptr); }
    bool setPassword(const QString &text) { return make(PasswordKindSet)->accept(text); }
    bool validate(const QString &text) { return make(PasswordKindValidate)->accept(text); }

    TempDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("Vireziz8.dat"));
    MessageRecorder recorder;

private:
    int m_previousDelay = 0;
};

// Returns -1 when stat fails, a value no masked mode can equal. The mask drops the file type bits:
// 0100600 for a regular file becomes 0600.
int fileMode(const QString &path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace

TEST_F(PasswordTest, KindsAndTheirTexts)
{
    auto setter = make(PasswordKindSet);
    auto validator = make(PasswordKindValidate);
    ASSERT_NE(setter, nullptr);
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(setter->getPrompt(), QStringLiteral("Wprowadź hasło (7 do 30 znaków):"));
    EXPECT_EQ(validator->getPrompt(), QStringLiteral("Wprowadź hasło:"));
    for (IPassword *password : {setter.get(), validator.get()}) {
        EXPECT_EQ(password->getCaption(), QStringLiteral("Hasło"));
        EXPECT_EQ(password->getMaxLength(), 30);
        EXPECT_TRUE(password->isPasswordMode());
        // The folder is new for this test, so no password file exists yet.
        EXPECT_FALSE(password->isSet());
    }
    EXPECT_EQ(make(2), nullptr);
    EXPECT_EQ(make(-1), nullptr);
}

TEST_F(PasswordTest, NewPasswordMustBeSevenToThirtyAsciiLetters)
{
    struct Case
    {
        QString text;
        int message; // 0: accepted
    };
    // The lengths sit on both sides of each limit: 6 and 7, 30 and 31. The six Polish letters take
    // 12 bytes in UTF-8 yet still give message 7, so characters are counted, not bytes. Nine of
    // them pass the length check and fail on the letters with message 8.
    const Case cases[] = {
        {QStringLiteral("abcdef"), 7},
        {QStringLiteral("Abcdefg"), 0},
        {QString(30, QLatin1Char('Z')), 0},
        {QString(31, QLatin1Char('z')), 7},
        {QStringLiteral("abcdefg1"), 8},
        {QStringLiteral("abc defg"), 8},
        // Length is checked before the letters.
        {QStringLiteral("żółćąę"), 7},
        {QStringLiteral("żółćąęśńź"), 8},
        {QString(), 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // An accepted case leaves its file behind, which would make the exists check fail for the
        // next rejected one.
        QFile::remove(path);
        recorder.clear();
        EXPECT_EQ(setPassword(c.text), c.message == 0);
        EXPECT_EQ(QFile::exists(path), c.message == 0);
        EXPECT_EQ(recorder.texts(),
                  c.message ? QStringList{catalogueText(c.message)} : QStringList{});
    }
}

TEST_F(PasswordTest, OnlyTheExactPasswordIsAccepted)
{
    const QString password = QStringLiteral("TajneHaslo");
    ASSERT_TRUE(setPassword(password));
    EXPECT_TRUE(make(PasswordKindValidate)->isSet());

    struct Case
    {
        QString entry;
        bool accepted;
    };
    // Apart from the match, the entries differ by letter case, by one character missing, by one
    // character added, or are empty.
    const Case cases[] = {
        {password, true},
        {QStringLiteral("tajneHaslo"), false},
        {QStringLiteral("TajneHasl"), false},
        {QStringLiteral("TajneHasloX"), false},
        {QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        recorder.clear();
        EXPECT_EQ(validate(c.entry), c.accepted);
        EXPECT_EQ(recorder.texts(), c.accepted ? QStringList{} : QStringList{catalogueText(10)});
    }
}

TEST_F(PasswordTest, LongestPasswordIsComparedInFull)
{
    // The wrong entry keeps the first 29 characters and changes only the last, D to E, so a
    // comparison that stopped early would accept it.
    const QString password = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCD");
    ASSERT_EQ(password.size(), 30);
    ASSERT_TRUE(setPassword(password));
    EXPECT_TRUE(validate(password));
    EXPECT_FALSE(validate(password.left(29) + QLatin1Char('E')));
}

TEST_F(PasswordTest, FileHoldsASaltedHashReadableOnlyByItsOwner)
{
    const QString password = QStringLiteral("TajneHaslo");
    ASSERT_TRUE(setPassword(password));
    EXPECT_EQ(fileMode(path), 0600);
    const QByteArray first = TempDataFolder::readFile(path);
    // Both sides are lowered, so the password is found in whatever letter case it might be stored.
    EXPECT_FALSE(first.toLower().contains(password.toLower().toLatin1()));
    EXPECT_FALSE(first.contains(password.toUtf8().toBase64()));

    // The same password again gives another file: the salt is new each time.
    ASSERT_TRUE(setPassword(password));
    EXPECT_NE(TempDataFolder::readFile(path), first);
    EXPECT_TRUE(validate(password));
}

TEST_F(PasswordTest, NewPasswordReplacesTheOldOneAndTightensTheFile)
{
    ASSERT_TRUE(setPassword(QStringLiteral("PierwszeHaslo")));
    // Widens the mode to 0644 first, so the 0600 below must come from the second set and cannot be
    // left over from the first.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                    | QFile::ReadOther);
    ASSERT_TRUE(setPassword(QStringLiteral("DrugieHaslo")));
    EXPECT_EQ(fileMode(path), 0600);
    EXPECT_FALSE(validate(QStringLiteral("PierwszeHaslo")));
    EXPECT_TRUE(validate(QStringLiteral("DrugieHaslo")));
    // No temporary file stays behind next to it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("Vireziz8.dat")});
}

TEST_F(PasswordTest, UnwritableFileGivesMessage9)
{
    // The folder "missing" is never created, so the file cannot be written. The password itself is
    // valid, which leaves the write as the step that fails.
    auto setter = createPassword(PasswordKindSet, folder.filePath(QStringLiteral("missing/x.dat")),
                                 nullptr);
    EXPECT_FALSE(setter->accept(QStringLiteral("Abcdefgh")));
    EXPECT_FALSE(setter->isSet());
    EXPECT_EQ(recorder.texts(), QStringList{catalogueText(9)});
}

TEST_F(PasswordTest, MissingOrForeignFileAcceptsNothing)
{
    EXPECT_FALSE(validate(QStringLiteral("Abcdefgh")));
    // A file from the earlier scrambled form, or any damage, is not a hash.
    for (const QByteArray &content :
         {QByteArray("Abcdefgh"), QByteArray("pbkdf2-sha256$0$AAAA$AAAA"),
          QByteArray("pbkdf2-sha256$999999999$c2FsdHNhbHQ=$AAAA"), QByteArray()}) {
        folder.writeFile(QStringLiteral("Vireziz8.dat"), content);
        EXPECT_FALSE(validate(QStringLiteral("Abcdefgh"))) << content.constData();
    }
    // One message for the missing file and one for each of the four contents.
    EXPECT_EQ(recorder.texts().size(), 5);
}

TEST_F(PasswordTest, WrongEntryWaitsBeforeTheNextTry)
{
    ASSERT_TRUE(setPassword(QStringLiteral("TajneHaslo")));
    setPasswordRetryDelay(300);
    QElapsedTimer timer;
    // Started after the password is set, so only the validation is timed. The bound is a minimum
    // because the check itself adds to the wait.
    timer.start();
    EXPECT_FALSE(validate(QStringLiteral("ZleHaslo")));
    EXPECT_GE(timer.elapsed(), 300);
}

TEST_F(PasswordTest, RemoveUnsetsThePassword)
{
    auto setter = make(PasswordKindSet);
    EXPECT_TRUE(setter->remove()) << "nothing to remove is fine";
    ASSERT_TRUE(setter->accept(QStringLiteral("TajneHaslo")));
    EXPECT_TRUE(setter->isSet());
    EXPECT_TRUE(setter->remove());
    EXPECT_FALSE(setter->isSet());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(PasswordTest, PasswordThatCannotBeRemovedStaysSet)
{
    // Something that deleting a file cannot take away (works even for root).
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    // The path is now a directory with something in it, so removing it as a file fails. isSet
    // stays true although no password was ever accepted.
    auto setter = make(PasswordKindSet);
    EXPECT_FALSE(setter->remove());
    EXPECT_TRUE(setter->isSet());
    EXPECT_EQ(recorder.texts(), QStringList{catalogueText(11)});
}

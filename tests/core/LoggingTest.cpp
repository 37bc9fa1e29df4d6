/*
 * Checks what the logger writes to its file and which message boxes it raises. A fake clock fixes
 * the time stamps, a temporary folder holds the log, and a recorder takes the place of the real
 * message boxes. init() must come first: it sets the path, then the mode for errors, then the mode
 * for debug lines, and until then lines are dropped. Failing to write is never reported to the
 * user or the caller.
 */
#include "Logging.h"
#include "MessageBox.h"

#include "FakeClock.h"
#include "TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Records the message boxes instead of showing them.
class BoxRecorder
{
public:
    struct Box
    {
        int kind;
        QString caption;
        QString text;
    };
    // Installing the presenter returns the one it replaces, which is kept for the destructor. The
    // lambda holds this, so a recorder must stay where it was built while it is installed.
    BoxRecorder()
        : m_previous(
            setMessageBoxPresenter([this](int kind, const QString &caption, const QString &text) {
                boxes.push_back({kind, caption, text});
            }))
    {}
    ~BoxRecorder() { setMessageBoxPresenter(m_previous); }
    // Declared before m_previous, so the list already exists when that member's initializer
    // installs the presenter that fills it.
    std::vector<Box> boxes;

private:
    MessageBoxPresenter m_previous;
};

class LoggingTest : public ::testing::Test
{
protected:
    QString logPath() const { return m_folder.filePath(QStringLiteral("logs")); }
    QByteArray logContent() const { return TempDataFolder::readFile(logPath()); }

    TempDataFolder m_folder;
    // The expected time stamps start from this moment. The logger is not handed the clock, yet its
    // lines must show this time.
    FakeClock m_clock{QDateTime(QDate(2026, 8, 14), QTime(9, 5, 33))};
    BoxRecorder m_boxes;
    Logging m_logging;
};

} // namespace

TEST_F(LoggingTest, ErrorLineCarriesLevelDateTimeAndTheTextUnchanged)
{
    m_logging.init(logPath(), 1, 0);
    m_logging.error(QStringLiteral("IniFile::getString block: Main record: Zażółć"));
    EXPECT_EQ(logContent(),
              QByteArray("ERROR: 2026-08-14 09:05:33 IniFile::getString block: Main record: "
                         "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\n"));
}

TEST_F(LoggingTest, LinesFollowInCallOrderAndKeepInnerLineBreaks)
{
    m_logging.init(logPath(), 1, 1);
    m_logging.error(QStringLiteral("first"));
    // 61 seconds carry into the minutes: 09:05:33 becomes 09:06:34.
    m_clock.advanceSeconds(61);
    m_logging.debug(QStringLiteral("second\nline"));
    EXPECT_EQ(logContent(), QByteArray("ERROR: 2026-08-14 09:05:33 first\n"
                                       "DEBUG: 2026-08-14 09:06:34 second\nline\n"));
}

TEST_F(LoggingTest, EachModeWritesAndShowsAsItSays)
{
    struct Case
    {
        int mode;
        bool written;
        bool shown;
    };
    // 0 is off, 1 writes, 2 writes and shows. Values outside that range behave like 0.
    const Case cases[] = {{0, false, false},
                          {1, true, false},
                          {2, true, true},
                          {3, false, false},
                          {-1, false, false}};
    for (const Case &c : cases) {
        for (const bool isError : {true, false}) {
            SCOPED_TRACE(QStringLiteral("mode %1 %2")
                             .arg(c.mode)
                             .arg(isError ? "error" : "debug")
                             .toStdString());
            // Lines are appended, so the file of the previous round has to go first.
            QFile::remove(logPath());
            m_boxes.boxes.clear();
            // The level not under test gets a fixed mode, 0 for debug or 1 for errors. With mode
            // 2, for instance, a mix-up of the two would show up as a missing box.
            m_logging.init(logPath(), isError ? c.mode : 1, isError ? 0 : c.mode);
            if (isError)
                m_logging.error(QStringLiteral("T"));
            else
                m_logging.debug(QStringLiteral("T"));
            const QByteArray expected
                = (isError ? "ERROR" : "DEBUG") + QByteArray(": ") + "2026-08-14 09:05:33 T\n";
            EXPECT_EQ(logContent(), c.written ? expected : QByteArray());
            ASSERT_EQ(m_boxes.boxes.size(), c.shown ? 1u : 0u);
            if (c.shown) {
                // Debug lines use the same kind and caption as errors, and the box shows the bare
                // text without level or time.
                EXPECT_EQ(m_boxes.boxes[0].kind, 2);
                EXPECT_EQ(m_boxes.boxes[0].caption, QStringLiteral("Błąd aplikacji!"));
                EXPECT_EQ(m_boxes.boxes[0].text, QStringLiteral("T"));
            }
        }
    }
}

TEST_F(LoggingTest, UnwritableLogIsSilentlySkipped)
{
    const QString missingFolder = m_folder.filePath(QStringLiteral("nowhere/logs"));
    m_logging.init(missingFolder, 1, 1);
    m_logging.error(QStringLiteral("x"));
    m_logging.debug(QStringLiteral("y"));
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    // The logger must not create the missing parent folder on its way to the file.
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("nowhere"))));

    m_logging.init(QString(), 1, 1);
    m_logging.error(QStringLiteral("x"));
    EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(LoggingTest, LinesBeforeInitAreDropped)
{
    m_logging.error(QStringLiteral("before init"));
    m_logging.debug(QStringLiteral("before init"));
    EXPECT_FALSE(QFileInfo::exists(logPath()));
    EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(LoggingTest, TheProgramLoggerIsOneObject)
{
    ILogging *logger = getLogging();
    EXPECT_EQ(logger, getLogging());
    logger->init(logPath(), 1, 0);
    logger->error(QStringLiteral("after init"));
    // The program's logger outlives this test, so it is switched off before the temporary folder
    // with its log disappears.
    logger->init(QString(), 0, 0);
    EXPECT_EQ(logContent(), QByteArray("ERROR: 2026-08-14 09:05:33 after init\n"));
}

// A note of something done for the user goes where the errors go, marked as information,
// and is never put in front of the user, whatever the error mode.
TEST_F(LoggingTest, NotesAreWrittenAsInformationAndNeverShown)
{
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        QFile::remove(logPath());
        // Debug mode stays 0 throughout, which shows that notes depend on the error mode alone.
        // Mode 2 writes them but raises no box.
        m_logging.init(logPath(), mode, 0);
        m_logging.info(QStringLiteral("a leftover was removed"));
        EXPECT_EQ(logContent(), mode == 0 ? QByteArray()
                                          : QByteArray("INFO: 2026-08-14 09:05:33 a leftover "
                                                       "was removed\n"));
        EXPECT_TRUE(m_boxes.boxes.empty());
    }
}

#include <IMutex.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <csignal>

namespace {

// Tells the child copy of this test program what to do: "second:<name>" or "crash:<name>".
constexpr char kChildTask[] = "GARVANTO_SINGLE_INSTANCE_CHILD";
constexpr int kWaitMs = 20000;

QString uniqueName()
{
    return QStringLiteral("GarvantoTest") + QUuid::createUuid().toString(QUuid::Id128)
           + QStringLiteral("Mutex");
}

// Runs this test program again as another process doing `task`, and waits for its end
// while this process keeps serving its own events (the guard answers there).
void runChild(QProcess &child, const QString &task)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildTask), task);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SingleInstanceChild.Run")});
    ASSERT_TRUE(child.waitForStarted(kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, kWaitMs));
}

class SingleInstance : public ::testing::Test
{
protected:
    QSignalSpy raised{SingleInstanceNotifier::instance(), &SingleInstanceNotifier::raiseRequested};
};

} // namespace

TEST_F(SingleInstance, SecondGuardOfTheSameNameIsRefusedUntilTheFirstIsReleased)
{
    const QString name = uniqueName();
    auto first = createMutex(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(createMutex(name), nullptr);
    EXPECT_NE(createMutex(uniqueName()), nullptr) << "another name is another program";

    first.reset();
    EXPECT_NE(createMutex(name), nullptr);
}

TEST_F(SingleInstance, RefusedStartAsksTheRunningOneToRaiseItsWindow)
{
    const QString name = uniqueName();
    auto first = createMutex(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(raised.count(), 0);

    EXPECT_EQ(createMutex(name), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised.count() == 1; }, kWaitMs));
    QTest::qWait(50);
    EXPECT_EQ(raised.count(), 1);
}

TEST_F(SingleInstance, SecondProcessIsRefusedAndRaisesTheFirst)
{
    const QString name = uniqueName();
    auto first = createMutex(name);
    ASSERT_NE(first, nullptr);

    QProcess child;
    runChild(child, QStringLiteral("second:") + name);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the child found the name free";
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised.count() == 1; }, kWaitMs));
}

TEST_F(SingleInstance, GuardLeftBehindByACrashDoesNotBlockTheNextStart)
{
    const QString name = uniqueName();
    QProcess child;
    runChild(child, QStringLiteral("crash:") + name);
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    auto next = createMutex(name);
    ASSERT_NE(next, nullptr);
    // The new holder answers under the name, although the crashed one left its socket.
    EXPECT_EQ(createMutex(name), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised.count() == 1; }, kWaitMs));
}

// The other process of the tests above; does nothing when run on its own.
TEST(SingleInstanceChild, Run)
{
    const QString task = qEnvironmentVariable(kChildTask);
    if (task.isEmpty())
        GTEST_SKIP() << "runs only as the child of another test";
    const QString mode = task.section(QLatin1Char(':'), 0, 0);
    const QString name = task.section(QLatin1Char(':'), 1);
    if (mode == QLatin1String("second")) {
        EXPECT_EQ(createMutex(name), nullptr);
    } else if (mode == QLatin1String("crash")) {
        auto guard = createMutex(name);
        ASSERT_NE(guard, nullptr);
        std::raise(SIGKILL);
    } else {
        FAIL() << "unknown task " << task.toStdString();
    }
}

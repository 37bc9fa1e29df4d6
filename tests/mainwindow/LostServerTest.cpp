#include "MainWindowFixture.h"

#include "ModalAnswer.h"

#include <FirebirdRows.h>
#include <IssueItemsPanel.h>
#include <TIssueTab.h>
#include <TestDocuments.h>

#include <SaveSteps.h>
#include <TComboBoxTav.h>

#include <Attachment.h>
#include <Statement.h>
#include <TDBGridTav.h>
#include <Transaction.h>
#include <WorkstationRace.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

// Two workstations over one Firebird server, each with an invoice typed in its issue tab,
// while the server is stopped and started again between their steps.
//
// A's invoice: 1 x 150,00 net at 23 % = VAT 34,50, gross 184,50.
// B's invoice: 1 x 47,83 net at 8 % = VAT 3,8264, rounded 3,83, gross 51,66.

namespace {

// The steps each side reports, in order.
enum Step {
    TypedAfterIdleRestart,
    SaveWhileStopped,
    GoodWhileStopped,
    DocumentsTabWhileStopped,
    SaveAfterRestart,
    StepCount
};

struct Invoice
{
    const char *customer;
    const char *item;
    const char *netUnit;
    const char *rate;
};

Invoice invoiceOf(const QString &side)
{
    return side == QLatin1String("A") ? Invoice{"K1", "Wymiana sprzęgła", "150", "23"}
                                      : Invoice{"K2", "Filtr kabinowy", "47,83", "8"};
}

// The steps the test conducts between the two workstations: a side leaves the mark
// "<side>-<step>" when it has reached a step and waits for the test's mark of a step (the
// server stopped, say) before it goes on. The folder reaches the sides in the environment
// they inherit from the test.
const char *const StepsVariable = "GARVANTO_LOST_SERVER_STEPS";

class Steps
{
public:
    explicit Steps(const QString &folder)
        : m_folder(folder)
    {}

    void reach(const QString &side, const QString &step) const { leave(side + u'-' + step); }
    void leave(const QString &step) const
    {
        // Written under another name and renamed, so nobody reads half of it.
        const QString mark = QDir(m_folder).filePath(step);
        QFile part(mark + QStringLiteral(".part"));
        if (part.open(QIODevice::WriteOnly)) {
            part.close();
            QFile::rename(part.fileName(), mark);
        }
    }
    // False when the mark does not come within two minutes (a busy machine included).
    [[nodiscard]] bool await(const QString &step) const
    {
        const QString mark = QDir(m_folder).filePath(step);
        QDeadlineTimer deadline(120000);
        while (!QFile::exists(mark)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }
    [[nodiscard]] bool awaitSide(const QString &side, const QString &step) const
    {
        return await(side + u'-' + step);
    }

private:
    QString m_folder;
};

// Forwards loopback connections to a server's port. Told to cut, it lets the server's next
// answer on every connection open then go nowhere and closes that connection, as a network
// that fails right after the server has answered: the server has done what it was asked, the
// program never hears it. Told to hold, it keeps that answer back and says so, and the
// connection stays until the server ends it: a server killed just after it did what it was
// asked.
class CuttingProxy
{
public:
    explicit CuttingProxy(int serverPort)
        : m_serverPort(serverPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(m_listener, 8) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptConnections(); });
    }
    ~CuttingProxy()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (std::thread &pump : m_pumps)
            pump.join();
    }
    CuttingProxy(const CuttingProxy &) = delete;
    CuttingProxy &operator=(const CuttingProxy &) = delete;

    int port() const { return m_port; }
    void cutAfterNextAnswer() { ++m_cuts; }
    // `held` runs (on the proxy's thread) once the answer is kept back.
    void holdNextAnswer(std::function<void()> held)
    {
        {
            std::lock_guard lock(m_heldMutex);
            m_held = std::move(held);
        }
        ++m_holds;
    }
    // The server's next answer goes through; every one after it is held as above, `held`
    // running at the first: a server killed just after the program heard it did what it was
    // asked.
    void holdAfterNextAnswer(std::function<void()> held)
    {
        {
            std::lock_guard lock(m_heldMutex);
            m_held = std::move(held);
        }
        m_passOne = true;
    }

private:
    void acceptConnections()
    {
        while (!m_stopping) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(quint16(m_serverPort));
            if (::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(server);
                ::close(client);
                continue;
            }
            std::lock_guard lock(m_mutex);
            m_pumps.emplace_back([this, client, server] { pump(client, server); });
        }
    }

    void pump(int client, int server)
    {
        const int cutsAtStart = m_cuts;
        const int holdsAtStart = m_holds;
        char buffer[65536];
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!m_stopping) {
            if (::poll(fds, 2, 100) < 0)
                break;
            bool ended = false;
            for (int i = 0; i < 2 && !ended; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t read = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                // The server's answer after a cut goes nowhere, and the connection with it.
                if (read <= 0 || (i == 1 && m_cuts != cutsAtStart)) {
                    ended = true;
                    break;
                }
                // Held, it goes nowhere either, and the connection waits for the server's end.
                if (i == 1 && m_holds != holdsAtStart) {
                    std::function<void()> held;
                    {
                        std::lock_guard lock(m_heldMutex);
                        held = std::exchange(m_held, nullptr);
                    }
                    if (held)
                        held();
                    continue;
                }
                // The answer let through; those after it are held.
                if (i == 1 && m_passOne.exchange(false))
                    ++m_holds;
                const int to = i == 0 ? server : client;
                for (ssize_t sent = 0; sent < read;) {
                    const ssize_t n = ::send(to, buffer + sent, size_t(read - sent), MSG_NOSIGNAL);
                    if (n <= 0) {
                        ended = true;
                        break;
                    }
                    sent += n;
                }
            }
            if (ended)
                break;
        }
        ::close(client);
        ::close(server);
    }

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_cuts{0};
    std::atomic<int> m_holds{0};
    std::atomic<bool> m_passOne{false};
    std::mutex m_heldMutex;
    std::function<void()> m_held;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_pumps;
};

class LostServerStation : public MainWindowTest
{
protected:
    race::ServerLogin serverLogin() const override
    {
        return station.isStarted() ? station.login() : race::ServerLogin();
    }

    QAbstractItemModel *items()
    {
        return window->findChild<TIssueTab *>()->itemsPanel()->grid()->model();
    }

    // Every step of a user begins with a click or a key; here a click into the number field.
    void userAction() { QTest::mouseClick(child<QLineEdit>("edtSetDocumentNr"), Qt::LeftButton); }

    void typeInvoice(const Invoice &invoice)
    {
        TIssueTab *tab = window->findChild<TIssueTab *>();
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectIssuePurchaser(QString::fromUtf8(invoice.customer));
        QTest::mouseClick(child<QAbstractButton>("btnAddItem"), Qt::LeftButton);
        TDBGridTav *grid = tab->itemsPanel()->grid();
        const int row = items()->rowCount() - 1;
        for (const auto &[field, text] :
             {std::pair{"NAZWA", invoice.item}, std::pair{"ILOSC", "1"},
              std::pair{"NETTO_JEDN", invoice.netUnit}, std::pair{"VAT", invoice.rate}})
            items()->setData(items()->index(row, grid->fieldColumn(QString::fromLatin1(field))),
                             QString::fromUtf8(text), Qt::EditRole);
    }

    // What the user was told since the last step, and what the tab shows.
    QString told()
    {
        QString text = messages.texts().join(QStringLiteral(" | "));
        text.replace(u'\n', u' ');
        messages.clear();
        return QStringLiteral("%1 rows, number %2, told: %3")
            .arg(items()->rowCount())
            .arg(child<QLineEdit>("edtSetDocumentNr")->text(), text);
    }

    race::Workstation station;
    const Steps steps{qEnvironmentVariable(StepsVariable)};
};

TEST_F(LostServerStation, DISABLED_WorksOnAcrossTheStoppedServer)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    const QString side = station.side();
    messages.clear();
    steps.reach(side, QStringLiteral("ready"));
    ASSERT_TRUE(steps.await(QStringLiteral("restarted-while-idle")));

    userAction();
    typeInvoice(invoiceOf(side));
    station.report(TypedAfterIdleRestart, told());
    steps.reach(side, QStringLiteral("typed"));
    ASSERT_TRUE(steps.await(QStringLiteral("stopped")));

    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    station.report(SaveWhileStopped, told());

    userAction();
    child<QComboBox>("cbbSetWare")->setCurrentText(QStringLiteral("T1"));
    QTest::mouseClick(child<QAbstractButton>("btnAddWare"), Qt::LeftButton);
    station.report(GoodWhileStopped, told());

    userAction();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    station.report(DocumentsTabWhileStopped, told());
    steps.reach(side, QStringLiteral("refused"));
    ASSERT_TRUE(steps.await(QStringLiteral("started-") + side));

    // Back to the issue tab, where the typed invoice waits.
    userAction();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    ASSERT_EQ(window->ZakladkaMain()->currentIndex(), TFormMain::Wystaw)
        << messages.texts().join(u'|').toStdString();
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    station.report(SaveAfterRestart, told());
    steps.reach(side, QStringLiteral("saved"));
}

// A workstation whose connection to the server runs through a proxy that can cut it.
class LostAnswerStation : public LostServerStation
{
protected:
    race::ServerLogin serverLogin() const override
    {
        race::ServerLogin login = LostServerStation::serverLogin();
        if (proxy)
            login.server = QStringLiteral("127.0.0.1/%1").arg(proxy->port());
        return login;
    }

    std::unique_ptr<CuttingProxy> proxy
        = station.isStarted()
              ? std::make_unique<CuttingProxy>(station.login().server.section(u'/', 1).toInt())
              : nullptr;
};

TEST_F(LostAnswerStation, DISABLED_SavesAnInvoiceWhoseCommitsAnswerIsLost)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    messages.clear();
    userAction();
    typeInvoice(invoiceOf(QStringLiteral("A")));
    const SaveStepObserver previous = setSaveStepObserver([this](const QString &step) {
        if (step == QLatin1String("rows held"))
            proxy->cutAfterNextAnswer();
    });
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    setSaveStepObserver(previous);
    station.report(0, told());
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    station.report(1, told());
}

// The same, but another workstation stores the proposal of A's typed invoice first, so A's
// save gives it the next number before its commit's answer is lost.
TEST_F(LostAnswerStation, DISABLED_SavesARenumberedInvoiceWhoseCommitsAnswerIsLost)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    messages.clear();
    userAction();
    typeInvoice(invoiceOf(QStringLiteral("A")));
    QString reason;
    ASSERT_TRUE(station.meetTheOther(&reason)) << reason.toStdString();
    QDeadlineTimer deadline(120000);
    while (scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")) != QLatin1String("1")) {
        ASSERT_FALSE(deadline.hasExpired()) << "the other workstation stored nothing";
        QThread::msleep(20);
    }
    const SaveStepObserver previous = setSaveStepObserver([this](const QString &step) {
        if (step == QLatin1String("rows held"))
            proxy->cutAfterNextAnswer();
    });
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    setSaveStepObserver(previous);
    station.report(0, told());
    // The user types another number before saving again.
    QLineEdit *number = child<QLineEdit>("edtSetDocumentNr");
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("3/03/2026"));
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    station.report(1, QStringLiteral("typed %1; ").arg(number->text()) + told());
}

// The other workstation of the race above: once A has typed its invoice, it saves its own
// under the same proposal.
TEST_F(LostServerStation, DISABLED_SavesTheSameProposalFirst)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    messages.clear();
    QString reason;
    ASSERT_TRUE(station.meetTheOther(&reason)) << reason.toStdString();
    userAction();
    typeInvoice(invoiceOf(QStringLiteral("B")));
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    station.report(0, told());
    station.report(1, QStringLiteral("idle"));
}

// A saves four invoices, waits while the archive is made, saves five more and then stays
// idle until the archive has been restored over them.
TEST_F(LostServerStation, DISABLED_SavesInvoicesAroundAnArchive)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    messages.clear();
    const auto saveInvoices = [this](int count) {
        for (int i = 0; i < count; ++i) {
            userAction();
            typeInvoice(invoiceOf(QStringLiteral("A")));
            QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
        }
    };
    saveInvoices(4);
    steps.reach(QStringLiteral("A"), QStringLiteral("four"));
    ASSERT_TRUE(steps.await(QStringLiteral("archived")));
    saveInvoices(5);
    station.report(0, told());
    steps.reach(QStringLiteral("A"), QStringLiteral("nine"));
    ASSERT_TRUE(steps.await(QStringLiteral("restored")));
    station.report(1, QStringLiteral("idle"));
}

// B types an invoice on the scheme's proposal once A has saved nine, and saves it once A's
// archive of four has been restored; each click on Save is told apart.
TEST_F(LostServerStation, DISABLED_SavesATypedProposalAcrossARestore)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    messages.clear();
    ASSERT_TRUE(steps.awaitSide(QStringLiteral("A"), QStringLiteral("nine")));
    userAction();
    typeInvoice(invoiceOf(QStringLiteral("B")));
    station.report(0, told());
    steps.reach(QStringLiteral("B"), QStringLiteral("typed"));
    ASSERT_TRUE(steps.await(QStringLiteral("restored")));
    // Should the first action after the replacement only tell it, the typed invoice stays
    // and the next click saves it.
    QStringList clicks;
    for (int click = 0; click < 3 && items()->rowCount() > 0; ++click) {
        QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
        clicks << told();
    }
    station.report(1, clicks.join(QStringLiteral(" || ")));
}

// The other workstation of the race above, which only waits.
TEST(LostAnswerIdleStation, DISABLED_Waits)
{
    race::Workstation station;
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    for (int round = 0; round < 2; ++round)
        station.report(round, QStringLiteral("idle"));
}

class LostServerRace : public MainWindowTest
{
protected:
    void beforeInitAfterLogin() override
    {
        // The issuer and the customers as their editors store them: listed, with a name.
        for (const char *sql :
             {"UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Auto-Serwis' WHERE "
              "IDENT = 'V1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Nowak S.A.' WHERE "
              "IDENT = 'K1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Kowalski' WHERE "
              "IDENT = 'K2'"})
            ASSERT_EQ(exec(QString::fromLatin1(sql)), QString());
    }

    static QStringList rowsOnServer(const race::Race &workstations, const QString &sql)
    {
        return textRowsOn(loginParams(workstations.login()), sql);
    }

    // Stops the server under the idle sides and starts it again; stops it under their typed
    // invoices and, once both were refused, starts it again for A's save and then B's.
    static void conduct(race::Race &workstations, const Steps &steps)
    {
        // The race keeps its server to itself; this test stops and starts it between steps.
        FirebirdServer &server = const_cast<FirebirdServer &>(workstations.server());
        const auto both = [&](const char *step) {
            for (const char *side : {"A", "B"})
                if (!steps.awaitSide(QString::fromLatin1(side), QString::fromLatin1(step)))
                    return false;
            return true;
        };
        ASSERT_TRUE(both("ready"));
        server.stop();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        steps.leave(QStringLiteral("restarted-while-idle"));
        ASSERT_TRUE(both("typed"));
        server.stop();
        steps.leave(QStringLiteral("stopped"));
        ASSERT_TRUE(both("refused"));
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        // A saves first, then B, so the numbers they get are known.
        steps.leave(QStringLiteral("started-A"));
        ASSERT_TRUE(steps.awaitSide(QStringLiteral("A"), QStringLiteral("saved")));
        steps.leave(QStringLiteral("started-B"));
    }

    // The workstations share the database on the server: this one leaves it there.
    void takeDatabaseTo(race::Race &workstations)
    {
        window->close();
        window.reset();
        module.reset();
        const QString failure = workstations.takeDatabase(configuration->getDatabasePath());
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
};

// Stopped while both were idle and started again: the next step works as if nothing had
// happened. Stopped under two typed invoices: Save, a good added and the documents tab tell the
// lost server with what to do (never a record "not found"), the typed invoices stay; started
// again, each Save attaches again by itself and stores the invoice as typed, once, A's under
// the proposal and B's, whose proposal A took meanwhile, under the next number, saying so.
TEST_F(LostServerRace, TwoTypedInvoicesOutliveTheStoppedServer)
{
    race::Race workstations{StepCount, 1000};
    takeDatabaseTo(workstations);
    if (HasFatalFailure())
        return;
    const QStringList sides{QStringLiteral("A"), QStringLiteral("B")};
    race::Race::Outcomes outcomes;
    const QString station
        = QStringLiteral("LostServerStation.DISABLED_WorksOnAcrossTheStoppedServer");
    QTemporaryDir stepFolder;
    ASSERT_TRUE(stepFolder.isValid());
    qputenv(StepsVariable, stepFolder.path().toLocal8Bit());
    const Steps steps(stepFolder.path());
    // The sides run while this thread conducts them; they end whatever happens here.
    std::thread running([&] { workstations.run(station, station, outcomes); });
    conduct(workstations, steps);
    running.join();
    qunsetenv(StepsVariable);
    if (HasFatalFailure())
        return;

    const QString server = workstations.login().server;
    const QString lost = QStringLiteral("1 rows, number 1/03/2026, told: Utracono połączenie z "
                                        "serwerem bazy danych \u201E")
                         + server + QStringLiteral("\u201D (baza \u201E")
                         + workstations.login().path
                         + QStringLiteral("\u201D). Proszę uruchomić serwer");
    const QString still = QStringLiteral("1 rows, number 1/03/2026, told: Nadal brak połączenia z "
                                         "serwerem bazy danych \u201E")
                          + server + QStringLiteral("\u201D: ");
    for (const QString &side : sides) {
        SCOPED_TRACE(side.toStdString());
        const QHash<int, QString> &told = outcomes[side];
        for (int step = 0; step < StepCount; ++step)
            std::cout << side.toStdString() << ' ' << step << ": " << told.value(step).toStdString()
                      << std::endl;
        EXPECT_EQ(told.value(TypedAfterIdleRestart),
                  QStringLiteral("1 rows, number 1/03/2026, told: "));
        EXPECT_TRUE(told.value(SaveWhileStopped).startsWith(lost));
        EXPECT_TRUE(told.value(SaveWhileStopped)
                        .endsWith(QStringLiteral("Dokument pozostaje w "
                                                 "oknie.")));
        for (const Step step : {GoodWhileStopped, DocumentsTabWhileStopped}) {
            EXPECT_TRUE(told.value(step).startsWith(still)) << step;
            // One message a step.
            EXPECT_FALSE(told.value(step).contains(QStringLiteral(" | "))) << step;
        }
        for (int step = 0; step < StepCount; ++step)
            for (const char *misnamed : {"Nie znaleziono", "Błąd podczas"})
                EXPECT_FALSE(told.value(step).contains(QString::fromUtf8(misnamed))) << step;
    }
    // Saved: the tab is emptied and proposes the number after the last one stored.
    EXPECT_EQ(outcomes[QStringLiteral("A")].value(SaveAfterRestart),
              QStringLiteral("0 rows, number 2/03/2026, told: "));
    EXPECT_EQ(outcomes[QStringLiteral("B")].value(SaveAfterRestart),
              QStringLiteral("0 rows, number 3/03/2026, told: Numer \"1/03/2026\" został w tym "
                             "czasie nadany innemu dokumentowi. Dokument zapisano pod numerem "
                             "\"2/03/2026\"."));
    EXPECT_EQ(
        rowsOnServer(
            workstations,
            QStringLiteral(
                "SELECT F.NR_FAKTURY, F.ID_KONTRAHENTA, CAST(CAST(F.BRUTTO AS NUMERIC(18,2)) AS "
                "VARCHAR(20)), (SELECT LIST(P.NAZWA) FROM WYST_POZYCJE P WHERE P.NR_FAKTURY = "
                "F.NR_FAKTURY) FROM FAKTURY F ORDER BY F.NR_FAKTURY")),
        (QStringList{QStringLiteral("1/03/2026|K1|184.50|Wymiana sprzęgła"),
                     QStringLiteral("2/03/2026|K2|51.66|Filtr kabinowy")}));
}

// The connection breaks right after the server committed the save, so the program never
// hears that it did: the user is told of the lost connection, and the next Save, attached
// again, finds the invoice stored under its number exactly as written and stores nothing more.
TEST_F(LostServerRace, AnInvoiceWhoseCommitsAnswerWasLostIsStoredOnce)
{
    race::Race workstations{2, 1000};
    takeDatabaseTo(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(
        QStringLiteral("LostAnswerStation.DISABLED_SavesAnInvoiceWhoseCommitsAnswerIsLost"),
        QStringLiteral("LostAnswerIdleStation.DISABLED_Waits"), outcomes);
    if (HasFatalFailure())
        return;
    const QHash<int, QString> &steps = outcomes[QStringLiteral("A")];
    std::cout << steps.value(0).toStdString() << '\n' << steps.value(1).toStdString() << std::endl;
    EXPECT_TRUE(steps.value(0).startsWith(
        QStringLiteral("1 rows, number 1/03/2026, told: Utracono połączenie z serwerem bazy "
                       "danych")));
    EXPECT_FALSE(steps.value(0).contains(QStringLiteral(" | ")));
    EXPECT_EQ(steps.value(1), QStringLiteral("0 rows, number 2/03/2026, told: "));
    EXPECT_EQ(rowsOnServer(workstations,
                           QStringLiteral("SELECT F.NR_FAKTURY, CAST(CAST(F.BRUTTO AS "
                                          "NUMERIC(18,2)) AS VARCHAR(20)), (SELECT COUNT(*) FROM "
                                          "WYST_POZYCJE P WHERE P.NR_FAKTURY = F.NR_FAKTURY) FROM "
                                          "FAKTURY F ORDER BY F.NR_FAKTURY")),
              QStringList{QStringLiteral("1/03/2026|184.50|1")});
    EXPECT_EQ(rowsOnServer(workstations, QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE "
                                                        "WHERE ID_NUMERACJI = 'standard'")),
              QStringList{QStringLiteral("2")});
}

// The save that lost its commit's answer had renumbered the invoice (its proposal was stored
// by another workstation meanwhile), and the user types yet another number before the next Save:
// that Save finds the invoice by what it wrote, stores nothing more and tells the number it
// carries.
TEST_F(LostServerRace, ARenumberedInvoiceWhoseCommitsAnswerWasLostIsStoredOnce)
{
    race::Race workstations{2, 1000};
    takeDatabaseTo(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(
        QStringLiteral(
            "LostAnswerStation.DISABLED_SavesARenumberedInvoiceWhoseCommitsAnswerIsLost"),
        QStringLiteral("LostServerStation.DISABLED_SavesTheSameProposalFirst"), outcomes);
    if (HasFatalFailure())
        return;
    const QHash<int, QString> &steps = outcomes[QStringLiteral("A")];
    std::cout << steps.value(0).toStdString() << '\n' << steps.value(1).toStdString() << std::endl;
    EXPECT_EQ(outcomes[QStringLiteral("B")].value(0),
              QStringLiteral("0 rows, number 2/03/2026, told: "));
    EXPECT_TRUE(steps.value(0).startsWith(
        QStringLiteral("1 rows, number 1/03/2026, told: Utracono połączenie z serwerem bazy "
                       "danych")));
    EXPECT_FALSE(steps.value(0).contains(QStringLiteral(" | ")));
    EXPECT_EQ(steps.value(1),
              QStringLiteral("typed 3/03/2026; 0 rows, number 3/03/2026, told: Dokument "
                             "był już zapisany pod numerem \"2/03/2026\": zapisywanie przerwane "
                             "utratą połączenia dotarło do serwera. Numer \"3/03/2026\" nie "
                             "został użyty."));
    EXPECT_EQ(rowsOnServer(workstations,
                           QStringLiteral("SELECT F.NR_FAKTURY, F.ID_KONTRAHENTA, (SELECT COUNT(*) "
                                          "FROM WYST_POZYCJE P WHERE P.NR_FAKTURY = "
                                          "F.NR_FAKTURY) FROM FAKTURY F ORDER BY F.NR_FAKTURY")),
              (QStringList{QStringLiteral("1/03/2026|K2|1"), QStringLiteral("2/03/2026|K1|1")}));
    EXPECT_EQ(rowsOnServer(workstations, QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE "
                                                        "WHERE ID_NUMERACJI = 'standard'")),
              QStringList{QStringLiteral("3")});
}

// B's invoice was typed on the proposal 10/03/2026; meanwhile the data were replaced by an
// archive that ends at 4/03/2026. The save numbers it as the restored data stand, 5/03/2026,
// and says the number changed: no number is skipped or given out of order by the restore.
TEST_F(LostServerRace, ATypedProposalAcrossARestoreElsewhereTakesTheRestoredDatasNextNumber)
{
    race::Race workstations{2, 1000};
    takeDatabaseTo(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    QTemporaryDir stepFolder;
    ASSERT_TRUE(stepFolder.isValid());
    qputenv(StepsVariable, stepFolder.path().toLocal8Bit());
    const Steps steps(stepFolder.path());
    std::thread running([&] {
        workstations.run(
            QStringLiteral("LostServerStation.DISABLED_SavesInvoicesAroundAnArchive"),
            QStringLiteral("LostServerStation.DISABLED_SavesATypedProposalAcrossARestore"),
            outcomes);
    });
    // The restoring workstation: this process, through the program's own archive and restore
    // over the server. The restore needs the database to itself: the server is started anew
    // under the idle sides first, which drops their connections.
    const auto conduct = [&] {
        QTemporaryDir archives;
        ASSERT_TRUE(archives.isValid());
        const QString archive = archives.filePath(QStringLiteral("cztery.zip"));
        const race::ServerLogin login = workstations.login();
        exportImport->setConnection(loginParams(login));
        ASSERT_TRUE(steps.awaitSide(QStringLiteral("A"), QStringLiteral("four")));
        ASSERT_TRUE(exportImport->exportData(login.path, archive))
            << messages.texts().join(u'|').toStdString();
        steps.leave(QStringLiteral("archived"));
        ASSERT_TRUE(steps.awaitSide(QStringLiteral("B"), QStringLiteral("typed")));
        FirebirdServer &server = const_cast<FirebirdServer &>(workstations.server());
        server.stop();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        messages.setDefaultAnswer(mrYes);
        ASSERT_TRUE(exportImport->importData(login.path, archive))
            << messages.texts().join(u'|').toStdString();
    };
    conduct();
    // The sides end whatever happened here.
    steps.leave(QStringLiteral("restored"));
    running.join();
    qunsetenv(StepsVariable);
    if (HasFatalFailure())
        return;
    for (const QString &side : {QStringLiteral("A"), QStringLiteral("B")})
        for (int step = 0; step < 2; ++step)
            std::cout << side.toStdString() << ' ' << step << ": "
                      << outcomes[side].value(step).toStdString() << std::endl;
    EXPECT_EQ(outcomes[QStringLiteral("A")].value(0),
              QStringLiteral("0 rows, number 10/03/2026, told: "));
    const QHash<int, QString> &b = outcomes[QStringLiteral("B")];
    EXPECT_EQ(b.value(0), QStringLiteral("1 rows, number 10/03/2026, told: "));
    // One Save: told the replacement, then the number the invoice got.
    EXPECT_TRUE(b.value(1).startsWith(
        QStringLiteral("0 rows, number 6/03/2026, told: Baza danych została w międzyczasie "
                       "zastąpiona danymi z archiwum cztery.zip")))
        << b.value(1).toStdString();
    EXPECT_TRUE(b.value(1).endsWith(
        QStringLiteral(" | Numer \"10/03/2026\" nie jest już "
                       "kolejnym numerem numeracji (w tym czasie zaczął się nowy okres albo dane w "
                       "bazie zostały zastąpione). Dokument zapisano pod numerem \"5/03/2026\".")))
        << b.value(1).toStdString();
    EXPECT_EQ(rowsOnServer(workstations,
                           QStringLiteral("SELECT F.NR_FAKTURY, F.ID_KONTRAHENTA FROM FAKTURY F "
                                          "ORDER BY F.DATA_WYST, F.NR_FAKTURY")),
              (QStringList{QStringLiteral("1/03/2026|K1"), QStringLiteral("2/03/2026|K1"),
                           QStringLiteral("3/03/2026|K1"), QStringLiteral("4/03/2026|K1"),
                           QStringLiteral("5/03/2026|K2")}));
    EXPECT_EQ(rowsOnServer(workstations, QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE "
                                                        "WHERE ID_NUMERACJI = 'standard'")),
              QStringList{QStringLiteral("6")});
}

// A side document (accounting note, cash-in voucher, ledger record) whose commit's answer is
// lost at a month's turn. The station saves two of the kind on 31 March through its window,
// then on 2 April the first of April's, whose commit reaches the server but whose answer never
// comes back, saves it again with the same click, and saves one more. Or the server is
// restarted while the station is idle after March, and April's first note is saved at once.
// The invoice 1/03/2026 the vouchers pay and the notes are issued from is stored before.
const char *const SideCaseVariable = "GARVANTO_LOST_SIDE_CASE";

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

enum class Loss {
    // The connection cut while the commit is under way.
    Cut,
    // The server killed just after the commit went through.
    Kill,
    // The server killed just after the program heard that the commit went through: what the
    // click reads after the save meets the dead connection.
    KillAfterCommit,
    // The server restarted while the station was idle: the connection is dead when April's
    // first document is saved.
    IdleRestart,
    // The same, with April's first note already open in its window.
    IdleRestartUnderTheWindow
};

struct SideCase
{
    const char *name;
    // 'N' an accounting note, 'K' a cash-in voucher, 'L' a ledger record.
    char kind;
    Loss loss;
};

const QDate kLastOfMarch(2026, 3, 31);
const QDate kSecondOfApril(2026, 4, 2);

class LostSideAnswerStation : public LostAnswerStation
{
protected:
    SideCase sideCase() const
    {
        const QString text = qEnvironmentVariable(SideCaseVariable);
        return {"", text.isEmpty() ? 'N' : char(text.at(0).toLatin1()), Loss(text.mid(1).toInt())};
    }

    QString toldTexts()
    {
        QString text = messages.texts().join(QStringLiteral(" | "));
        text.replace(u'\n', u' ');
        messages.clear();
        return text;
    }

    // "Zapisz" of a window showing the number, and what the user was told at it: "<number>:
    // <texts>". A save whose answer is to be lost is saved again by the next click, after the
    // server came back when it was killed.
    QStringList saveClicks(QAbstractButton *save, const std::function<QString()> &shown, bool lose)
    {
        const Loss loss = sideCase().loss;
        const SaveStepObserver previous = setSaveStepObserver([&](const QString &step) {
            if (!lose || step != QLatin1String("rows held"))
                return;
            if (loss == Loss::Kill)
                proxy->holdNextAnswer(
                    [this] { steps.reach(station.side(), QStringLiteral("held")); });
            else if (loss == Loss::KillAfterCommit)
                proxy->holdAfterNextAnswer(
                    [this] { steps.reach(station.side(), QStringLiteral("held")); });
            else
                proxy->cutAfterNextAnswer();
        });
        QStringList clicks;
        QString number = shown();
        QTest::mouseClick(save, Qt::LeftButton);
        setSaveStepObserver(previous);
        clicks << number + QStringLiteral(": ") + toldTexts();
        if (lose && loss == Loss::KillAfterCommit) {
            // The save was answered: the next click saves the next document.
            if (!steps.await(QStringLiteral("restarted")))
                ADD_FAILURE() << "the server was not started again";
            clicks << QStringLiteral("on the server %1").arg(storedOfTheKind());
        } else if (lose) {
            if (loss == Loss::Kill && !steps.await(QStringLiteral("restarted")))
                ADD_FAILURE() << "the server was not started again";
            // The commit went through: the lost answer is all that failed.
            clicks << QStringLiteral("on the server %1").arg(storedOfTheKind());
            if (beforeSavingAgain)
                beforeSavingAgain();
            number = shown();
            QTest::mouseClick(save, Qt::LeftButton);
            clicks << number + QStringLiteral(": ") + toldTexts();
        }
        return clicks;
    }

    // "Nota księgowa" / "archiwum", the note's row clicked, "Edytuj": `edit` acts in the note's
    // window.
    void editNote(const QString &number, const std::function<void(QWidget *)> &edit)
    {
        whenModalShown("TFormAccountingNoteArchive", [&](QWidget *archive) {
            auto *grid = archive->findChild<TDBGridTav *>(QStringLiteral("dbgridNoty"));
            const int column = grid->fieldColumn(QStringLiteral("NR_NK"));
            int row = -1;
            for (int r = 0; r < grid->model()->rowCount() && row < 0; ++r)
                if (grid->model()->index(r, column).data().toString().trimmed() == number)
                    row = r;
            ASSERT_GE(row, 0) << "no note " << number.toStdString() << " listed";
            const QModelIndex index = grid->model()->index(row, column);
            grid->scrollTo(index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(index).center());
            whenModalShown("TFormAccountingNote", edit);
            QTest::mouseClick(archive->findChild<QAbstractButton *>(QStringLiteral("btnEdytuj")),
                              Qt::LeftButton);
        });
        auto *button = child<QAbstractButton>("btnNotaKsiegowa");
        QTest::mouseClick(button, Qt::LeftButton);
        auto *menu = button->findChild<QMenu *>(QStringLiteral("MenuNotaKsiegowa"));
        QAction *archive = menu->findChild<QAction *>(QStringLiteral("archiwum3"));
        EXPECT_TRUE(archive->isVisible() && archive->isEnabled());
        menu->hide();
        archive->trigger();
    }

    // Runs between the click whose answer was lost and the next one.
    std::function<void()> beforeSavingAgain;

    void awaitIdleRestart()
    {
        steps.reach(station.side(), QStringLiteral("idle"));
        if (!steps.await(QStringLiteral("restarted")))
            ADD_FAILURE() << "the server was not started again";
    }

    // How many documents of the kind the server holds, read apart from the program.
    QString storedOfTheKind()
    {
        const char *table = sideCase().kind == 'N'   ? "NOTYKSG"
                            : sideCase().kind == 'K' ? "KP"
                                                     : "KSIEGA";
        return firstValueOn(loginParams(station.login()),
                            QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
            .toString();
    }

    // The documents tab on the invoice's row, clicked as the user clicks it.
    void selectInvoice()
    {
        QTest::mouseClick(window->ZakladkaMain()->tabBar(), Qt::LeftButton);
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        window->ZakladkiArchiwum()->setCurrentIndex(0);
        QApplication::processEvents();
        const int row = archiveRowOf(QStringLiteral("1/03/2026"));
        ASSERT_GE(row, 0);
        TDBGridTav *grid = window->activeArchiveGrid();
        const QModelIndex index = grid->model()->index(row, 1);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QApplication::processEvents();
    }

    // Issues `count` documents of the kind through its window; the first one's answer is lost
    // when `loseFirst`. Each click as "<number shown>: <told>". A note is issued from the row
    // the documents tab stands on, the invoice's unless `selectRow`.
    QStringList issue(int count, bool loseFirst, bool selectRow = true)
    {
        QStringList clicks;
        switch (sideCase().kind) {
        case 'N': {
            // "Nota księgowa" / "nowa" on the invoice's row: the window goes on with a new
            // note after each save.
            if (selectRow)
                selectInvoice();
            whenModalShown("TFormAccountingNote", [&](QWidget *form) {
                if (selectRow && sideCase().loss == Loss::IdleRestartUnderTheWindow)
                    awaitIdleRestart();
                auto *number = form->findChild<QLineEdit *>(QStringLiteral("edtNumber"));
                auto *save = form->findChild<QAbstractButton *>(QStringLiteral("btnSave"));
                for (int i = 0; i < count; ++i) {
                    form->findChild<QLineEdit *>(QStringLiteral("edtCredited"))
                        ->setText(QStringLiteral("10,00"));
                    clicks << saveClicks(
                        save, [number] { return number->text(); }, loseFirst && i == 0);
                }
            });
            auto *button = child<QAbstractButton>("btnNotaKsiegowa");
            QTest::mouseClick(button, Qt::LeftButton);
            auto *menu = button->findChild<QMenu *>(QStringLiteral("MenuNotaKsiegowa"));
            QAction *create = menu->findChild<QAction *>(QStringLiteral("nowa1"));
            EXPECT_TRUE(create->isVisible() && create->isEnabled());
            menu->hide();
            create->trigger();
            break;
        }
        case 'K':
            // "Kasa / KP" on the invoice's row, once per voucher: the window closes when its
            // voucher is stored. The invoices the document classes store owe nothing, so the
            // window asks whether to take the money anyway.
            for (int i = 0; i < count; ++i) {
                selectInvoice();
                messages.setDefaultAnswer(mrYes);
                whenModalShown("TFormKasa", [&](QWidget *form) {
                    auto *number = form->findChild<QLineEdit *>(QStringLiteral("edtNumerKp"));
                    form->findChild<QLineEdit *>(QStringLiteral("edtWplata0"))
                        ->setText(QStringLiteral("10,00"));
                    clicks << saveClicks(
                        form->findChild<QAbstractButton *>(QStringLiteral("btnZapisz")),
                        [number] { return number->text(); }, loseFirst && i == 0);
                });
                QTest::mouseClick(child<QAbstractButton>("btnKasa"), Qt::LeftButton);
                messages.setDefaultAnswer(mrNo);
            }
            break;
        case 'L': {
            // The ledger tab: "Nowy wpis", the customer and the amount typed, "Zapisz".
            QTest::mouseClick(window->ZakladkaMain()->tabBar(), Qt::LeftButton);
            window->ZakladkaMain()->setCurrentIndex(TFormMain::Ksiega);
            QApplication::processEvents();
            auto *number = child<QLineEdit>("edtNumberPKPiR");
            for (int i = 0; i < count; ++i) {
                QTest::mouseClick(child<QAbstractButton>("btnNewEntryPKPiR"), Qt::LeftButton);
                auto *purchaser = child<TavComboBox>("cbbPurchaserPKPiR");
                purchaser->setEditText(QStringLiteral("K1"));
                purchaser->DoExit();
                auto *amount = child<QLineEdit>("edtAmountPKPiR");
                amount->setText(QStringLiteral("10,00"));
                Q_EMIT amount->editingFinished();
                clicks << saveClicks(
                    child<QAbstractButton>("btnSaveEntryPKPiR"),
                    [number] { return number->text(); }, loseFirst && i == 0);
            }
            break;
        }
        default:
            ADD_FAILURE() << "no kind " << sideCase().kind;
        }
        return clicks;
    }
};

TEST_F(LostSideAnswerStation, DISABLED_SavesASideDocumentWhoseCommitsAnswerIsLost)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    messages.clear();
    clock.set(QDateTime(kLastOfMarch, QTime(10, 0)));
    station.report(0, issue(2, false).join(QStringLiteral(" || ")));
    const Loss loss = sideCase().loss;
    const bool idle = loss == Loss::IdleRestart || loss == Loss::IdleRestartUnderTheWindow;
    if (loss == Loss::IdleRestart)
        awaitIdleRestart();
    clock.set(QDateTime(kSecondOfApril, QTime(10, 0)));
    // After an idle restart the note is the first action: the documents tab stands on the
    // invoice since March's notes.
    station.report(
        1, issue(idle ? 1 : 2, !idle, loss != Loss::IdleRestart).join(QStringLiteral(" || ")));
}

// The stored document opened, its amount changed to 20,00 and saved: the commit reaches the
// server, its answer is lost, and "Zapisz" is clicked again. A note is opened from the notes'
// archive, the ledger's entry stands in its tab after its save.
TEST_F(LostSideAnswerStation, DISABLED_EditsASideDocumentWhoseCommitsAnswerIsLost)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    messages.clear();
    clock.set(QDateTime(kLastOfMarch, QTime(10, 0)));
    station.report(0, issue(1, false).join(QStringLiteral(" || ")));
    // Saving a stored document asks whether to replace it: the user says yes.
    messages.setDefaultAnswer(mrYes);
    QStringList clicks;
    if (sideCase().kind == 'N') {
        editNote(QStringLiteral("1/03/2026"), [&](QWidget *form) {
            form->findChild<QLineEdit *>(QStringLiteral("edtCredited"))
                ->setText(QStringLiteral("20,00"));
            auto *number = form->findChild<QLineEdit *>(QStringLiteral("edtNumber"));
            clicks = saveClicks(
                form->findChild<QAbstractButton *>(QStringLiteral("btnSave")),
                [number] { return number->text(); }, true);
        });
    } else {
        auto *amount = child<QLineEdit>("edtAmountPKPiR");
        amount->setText(QStringLiteral("20,00"));
        Q_EMIT amount->editingFinished();
        auto *number = child<QLineEdit>("edtNumberPKPiR");
        clicks = saveClicks(
            child<QAbstractButton>("btnSaveEntryPKPiR"), [number] { return number->text(); }, true);
    }
    station.report(1, clicks.join(QStringLiteral(" || ")));
}

// Two notes on 31 March, then on 2 April a new note whose commit's answer is lost; "Zapisz" is
// clicked again once the other side (or the test) has left the mark "go-on".
TEST_F(LostSideAnswerStation, DISABLED_SavesANoteAgainAfterOthersActed)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    messages.clear();
    clock.set(QDateTime(kLastOfMarch, QTime(10, 0)));
    station.report(0, issue(2, false).join(QStringLiteral(" || ")));
    clock.set(QDateTime(kSecondOfApril, QTime(10, 0)));
    beforeSavingAgain = [this] {
        steps.reach(station.side(), QStringLiteral("lost"));
        if (!steps.await(QStringLiteral("go-on")))
            ADD_FAILURE() << "nobody acted meanwhile";
    };
    station.report(1, issue(1, true).join(QStringLiteral(" || ")));
}

// The other workstation: once A's save was lost, it opens A's note 1/04/2026, changes its
// text and amount and saves it.
TEST_F(LostSideAnswerStation, DISABLED_ChangesTheOthersNoteMeanwhile)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    messages.clear();
    clock.set(QDateTime(kSecondOfApril, QTime(10, 0)));
    station.report(0, QStringLiteral("idle"));
    if (!steps.awaitSide(QStringLiteral("A"), QStringLiteral("lost")))
        ADD_FAILURE() << "A lost no answer";
    QString told;
    // Saving a stored note asks whether to replace it: the user says yes.
    messages.setDefaultAnswer(mrYes);
    editNote(QStringLiteral("1/04/2026"), [&](QWidget *form) {
        auto *content = form->findChild<QPlainTextEdit *>(QStringLiteral("edtContent"));
        content->setPlainText(QStringLiteral("Zmieniona na drugim stanowisku"));
        form->findChild<QLineEdit *>(QStringLiteral("edtCredited"))
            ->setText(QStringLiteral("30,00"));
        const QString number = form->findChild<QLineEdit *>(QStringLiteral("edtNumber"))->text();
        QTest::mouseClick(form->findChild<QAbstractButton *>(QStringLiteral("btnSave")),
                          Qt::LeftButton);
        told = number + QStringLiteral(": ") + toldTexts();
    });
    steps.leave(QStringLiteral("go-on"));
    station.report(1, told);
}

class LostSideAnswerRace : public LostServerRace, public testing::WithParamInterface<SideCase>
{
protected:
    // The invoice 1/03/2026 stored, the database taken to the race's server, and the two
    // stations run on the side document `kind` while `conduct` acts on the server.
    void runStations(char kind, const QString &sideA, const QString &sideB,
                     race::Race &workstations, race::Race::Outcomes &outcomes,
                     const std::function<void(const Steps &)> &conduct = nullptr)
    {
        InvoicePtr invoice(
            makeInvoice(QStringLiteral("1/03/2026"), 0, {{"T1", "Olej", 1, 100, "23"}}));
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
        invoice.reset();
        takeDatabaseTo(workstations);
        if (HasFatalFailure())
            return;
        QTemporaryDir stepFolder;
        ASSERT_TRUE(stepFolder.isValid());
        qputenv(StepsVariable, stepFolder.path().toLocal8Bit());
        qputenv(SideCaseVariable, QStringLiteral("%1%2").arg(QLatin1Char(kind)).arg(0).toLatin1());
        const Steps steps(stepFolder.path());
        std::thread running([&] { workstations.run(sideA, sideB, outcomes); });
        if (conduct)
            conduct(steps);
        // The stations go on whatever happened here.
        steps.leave(QStringLiteral("go-on"));
        running.join();
        qunsetenv(StepsVariable);
        qunsetenv(SideCaseVariable);
    }
};

// The numbers written by hand: March's two of the kind, then April's from 1, each stored
// once, and the kind's counter at the next number. The click whose answer was lost tells the
// lost connection alone; the next click stores nothing more and tells nothing, nor does the
// next document. After an idle restart the first note tells nothing and is stored under the
// next free number it proposed.
TEST_P(LostSideAnswerRace, IsStoredOnceAndCountedOnce)
{
    const SideCase &c = GetParam();
    InvoicePtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0, {{"T1", "Olej", 1, 100, "23"}}));
    ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    invoice.reset();
    race::Race workstations{2, 1000};
    takeDatabaseTo(workstations);
    if (HasFatalFailure())
        return;
    QTemporaryDir stepFolder;
    ASSERT_TRUE(stepFolder.isValid());
    qputenv(StepsVariable, stepFolder.path().toLocal8Bit());
    qputenv(SideCaseVariable,
            QStringLiteral("%1%2").arg(QLatin1Char(c.kind)).arg(int(c.loss)).toLatin1());
    const Steps steps(stepFolder.path());
    race::Race::Outcomes outcomes;
    std::thread running([&] {
        workstations.run(
            QStringLiteral(
                "LostSideAnswerStation.DISABLED_SavesASideDocumentWhoseCommitsAnswerIsLost"),
            QStringLiteral("LostAnswerIdleStation.DISABLED_Waits"), outcomes);
    });
    // The server is killed once it has done the commit, or while the station is idle, and
    // started again.
    const auto conduct = [&] {
        if (c.loss == Loss::Cut)
            return;
        const bool killed = c.loss == Loss::Kill || c.loss == Loss::KillAfterCommit;
        ASSERT_TRUE(steps.awaitSide(QStringLiteral("A"),
                                    killed ? QStringLiteral("held") : QStringLiteral("idle")));
        FirebirdServer &server = const_cast<FirebirdServer &>(workstations.server());
        server.kill();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
    };
    conduct();
    // The station goes on whatever happened here.
    steps.leave(QStringLiteral("restarted"));
    running.join();
    qunsetenv(StepsVariable);
    qunsetenv(SideCaseVariable);
    if (HasFatalFailure())
        return;

    struct Kind
    {
        const char *table;
        const char *numberColumn;
        const char *dateColumn;
        const char *counterColumn;
        const char *suffix;
    };
    const Kind kind = c.kind == 'N'   ? Kind{"NOTYKSG", "NR_NK", "DATA_WY", "NR_NK", ""}
                      : c.kind == 'K' ? Kind{"KP", "ID", "DATA", "NR_KP", "/KP"}
                                      : Kind{"KSIEGA", "NR_KSIEGA", "DATA_WYST", "NR_PKPIR", ""};
    const auto numbered = [&](int n, int month) {
        return QStringLiteral("%1/%2/2026%3")
            .arg(n)
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(QLatin1String(kind.suffix));
    };
    const QHash<int, QString> &a = outcomes[QStringLiteral("A")];
    std::cout << a.value(0).toStdString() << '\n' << a.value(1).toStdString() << std::endl;
    EXPECT_EQ(a.value(0), (QStringList{numbered(1, 3) + QStringLiteral(": "),
                                       numbered(2, 3) + QStringLiteral(": ")})
                              .join(QStringLiteral(" || ")));
    const QStringList april = a.value(1).split(QStringLiteral(" || "));
    const bool idle = c.loss == Loss::IdleRestart || c.loss == Loss::IdleRestartUnderTheWindow;
    if (idle) {
        EXPECT_EQ(april, QStringList{numbered(1, 4) + QStringLiteral(": ")});
    } else if (c.loss == Loss::KillAfterCommit) {
        // The first document is stored: nothing is told of the loss that came after its
        // commit (the next action finds it). The next one, saved once the server is back, is
        // stored under the next number, and nothing is told of it either. The number field
        // shows that number, or nothing where it could not be read.
        ASSERT_EQ(april.size(), 3) << a.value(1).toStdString();
        EXPECT_EQ(april.at(0), numbered(1, 4) + QStringLiteral(": "));
        EXPECT_EQ(april.at(1), QStringLiteral("on the server 3"));
        EXPECT_TRUE(april.at(2) == numbered(2, 4) + QStringLiteral(": ")
                    || april.at(2) == QStringLiteral(": "))
            << april.at(2).toStdString();
    } else {
        ASSERT_EQ(april.size(), 4) << a.value(1).toStdString();
        EXPECT_TRUE(april.at(0).startsWith(
            numbered(1, 4) + QStringLiteral(": Utracono połączenie z serwerem bazy danych")))
            << april.at(0).toStdString();
        EXPECT_FALSE(april.at(0).contains(QStringLiteral(" | "))) << april.at(0).toStdString();
        EXPECT_EQ(april.at(1), QStringLiteral("on the server 3"));
        EXPECT_EQ(april.at(2), numbered(1, 4) + QStringLiteral(": "));
        EXPECT_EQ(april.at(3), numbered(2, 4) + QStringLiteral(": "));
    }
    QStringList stored{numbered(1, 3), numbered(2, 3), numbered(1, 4)};
    if (!idle)
        stored << numbered(2, 4);
    EXPECT_EQ(rowsOnServer(workstations,
                           QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %1")
                               .arg(QLatin1String(kind.numberColumn), QLatin1String(kind.table),
                                    QLatin1String(kind.dateColumn))),
              stored);
    EXPECT_EQ(
        rowsOnServer(workstations,
                     QStringLiteral("SELECT %1 FROM NUMERACJE WHERE ID_NUMERACJI = 'standard'")
                         .arg(QLatin1String(kind.counterColumn))),
        QStringList{QString::number(stored.size() - 1)});
}

const SideCase kSideCases[] = {
    {"NoteConnectionCut", 'N', Loss::Cut},
    {"NoteServerKilled", 'N', Loss::Kill},
    {"VoucherConnectionCut", 'K', Loss::Cut},
    {"VoucherServerKilled", 'K', Loss::Kill},
    {"LedgerRecordConnectionCut", 'L', Loss::Cut},
    {"LedgerRecordServerKilled", 'L', Loss::Kill},
    {"NoteServerKilledAfterItsCommit", 'N', Loss::KillAfterCommit},
    {"LedgerRecordServerKilledAfterItsCommit", 'L', Loss::KillAfterCommit},
    {"FirstNoteAfterAnIdleRestart", 'N', Loss::IdleRestart},
    {"FirstNoteAfterAnIdleRestartUnderItsWindow", 'N', Loss::IdleRestartUnderTheWindow},
};

INSTANTIATE_TEST_SUITE_P(Cases, LostSideAnswerRace, testing::ValuesIn(kSideCases),
                         [](const testing::TestParamInfo<SideCase> &sideCase) {
                             return std::string(sideCase.param.name);
                         });

// What the server holds of the side documents, read apart from the program.
QStringList sideRows(const race::Race &workstations, const QString &sql)
{
    return textRowsOn(loginParams(workstations.login()), sql);
}

const QString kLostText = QStringLiteral(": Utracono połączenie z serwerem bazy danych");

class LostSideEditRace : public LostSideAnswerRace
{};

// The edit whose commit went through is this save's own: "Zapisz" again tells nothing, the
// document is stored once with the amount 20,00, and March's counter of the kind stays at the
// next number, 2.
TEST_P(LostSideEditRace, IsToldAsStoredAndStoredOnce)
{
    const char kind = GetParam().kind;
    race::Race workstations{2, 1000};
    race::Race::Outcomes outcomes;
    runStations(
        kind,
        QStringLiteral("LostSideAnswerStation.DISABLED_EditsASideDocumentWhoseCommitsAnswerIsLost"),
        QStringLiteral("LostAnswerIdleStation.DISABLED_Waits"), workstations, outcomes);
    if (HasFatalFailure())
        return;
    const QHash<int, QString> &a = outcomes[QStringLiteral("A")];
    std::cout << a.value(0).toStdString() << '\n' << a.value(1).toStdString() << std::endl;
    EXPECT_EQ(a.value(0), QStringLiteral("1/03/2026: "));
    const QStringList edit = a.value(1).split(QStringLiteral(" || "));
    ASSERT_EQ(edit.size(), 3) << a.value(1).toStdString();
    EXPECT_TRUE(edit.at(0).startsWith(QStringLiteral("1/03/2026") + kLostText))
        << edit.at(0).toStdString();
    EXPECT_FALSE(edit.at(0).contains(QStringLiteral(" | "))) << edit.at(0).toStdString();
    EXPECT_EQ(edit.at(1), QStringLiteral("on the server 1"));
    EXPECT_EQ(edit.at(2), QStringLiteral("1/03/2026: "));
    const QString sql
        = kind == 'N'
              ? QStringLiteral("SELECT NR_NK, CAST(CAST(UZNAJE AS NUMERIC(18,2)) AS VARCHAR(20)) "
                               "FROM NOTYKSG")
              : QStringLiteral("SELECT NR_KSIEGA, CAST(CAST(KWOTA AS NUMERIC(18,2)) AS "
                               "VARCHAR(20)) FROM KSIEGA");
    EXPECT_EQ(sideRows(workstations, sql), QStringList{QStringLiteral("1/03/2026|20.00")});
    EXPECT_EQ(sideRows(workstations,
                       QStringLiteral("SELECT %1 FROM NUMERACJE WHERE ID_NUMERACJI = 'standard'")
                           .arg(QLatin1String(kind == 'N' ? "NR_NK" : "NR_PKPIR"))),
              QStringList{QStringLiteral("2")});
}

const SideCase kEditCases[] = {
    {"Note", 'N', Loss::Cut},
    {"LedgerRecord", 'L', Loss::Cut},
};

INSTANTIATE_TEST_SUITE_P(Cases, LostSideEditRace, testing::ValuesIn(kEditCases),
                         [](const testing::TestParamInfo<SideCase> &sideCase) {
                             return std::string(sideCase.param.name);
                         });

const QString kNotesSql = QStringLiteral(
    "SELECT NR_NK, DATA_WY, CAST(CAST(UZNAJE AS NUMERIC(18,2)) AS VARCHAR(20)), TRESC FROM NOTYKSG "
    "ORDER BY DATA_WY, NR_NK");

// A's new note 1/04/2026 was stored though its answer was lost; B opened it and changed its
// text and amount meanwhile. A's "Zapisz" again finds its note changed since: B's edit stays
// and A is told so, as any edit over a note changed meanwhile is.
TEST_F(LostSideAnswerRace, AnotherWorkstationsEditOfTheNoteStoredMeanwhileStays)
{
    race::Race workstations{2, 1000};
    race::Race::Outcomes outcomes;
    runStations('N',
                QStringLiteral("LostSideAnswerStation.DISABLED_SavesANoteAgainAfterOthersActed"),
                QStringLiteral("LostSideAnswerStation.DISABLED_ChangesTheOthersNoteMeanwhile"),
                workstations, outcomes, [](const Steps &steps) {
                    // B leaves the mark once it has saved.
                    EXPECT_TRUE(steps.awaitSide(QStringLiteral("A"), QStringLiteral("lost")));
                    EXPECT_TRUE(steps.await(QStringLiteral("go-on")));
                });
    if (HasFatalFailure())
        return;
    const QHash<int, QString> &a = outcomes[QStringLiteral("A")];
    const QHash<int, QString> &b = outcomes[QStringLiteral("B")];
    std::cout << a.value(1).toStdString() << '\n' << b.value(1).toStdString() << std::endl;
    const QStringList april = a.value(1).split(QStringLiteral(" || "));
    ASSERT_EQ(april.size(), 3) << a.value(1).toStdString();
    EXPECT_TRUE(april.at(0).startsWith(QStringLiteral("1/04/2026") + kLostText))
        << april.at(0).toStdString();
    EXPECT_EQ(april.at(1), QStringLiteral("on the server 3"));
    EXPECT_EQ(april.at(2),
              QStringLiteral("1/04/2026: Dokument numer \"1/04/2026\" został w tym czasie "
                             "zmieniony na innym stanowisku. Nic nie zostało zapisane: wczytaj go "
                             "ponownie i wprowadź zmiany jeszcze raz."));
    EXPECT_EQ(b.value(1), QStringLiteral("1/04/2026: "));
    const QStringList rows = sideRows(workstations, kNotesSql);
    ASSERT_EQ(rows.size(), 3) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows.at(2),
              QStringLiteral("1/04/2026|2026-04-02|30.00|Zmieniona na drugim stanowisku"));
}

// The key of A's lost save is moved by hand onto the note 2/03/2026. A's "Zapisz" again never
// writes over that note: its own note 1/04/2026, found under its number as written, is stored
// once and nothing is told.
TEST_F(LostSideAnswerRace, ASaveKeyOnAnotherNoteNamesNothingOfTheSave)
{
    race::Race workstations{2, 1000};
    race::Race::Outcomes outcomes;
    QStringList march;
    runStations('N',
                QStringLiteral("LostSideAnswerStation.DISABLED_SavesANoteAgainAfterOthersActed"),
                QStringLiteral("LostAnswerIdleStation.DISABLED_Waits"), workstations, outcomes,
                [&](const Steps &steps) {
                    ASSERT_TRUE(steps.awaitSide(QStringLiteral("A"), QStringLiteral("lost")));
                    const fb::ConnectionParams params = loginParams(workstations.login());
                    march = textRowsOn(params, kNotesSql).mid(0, 2);
                    firstValueOn(params, QStringLiteral("UPDATE NOTYKSG SET KLUCZ_ZAPISU = (SELECT "
                                                        "KLUCZ_ZAPISU FROM NOTYKSG WHERE NR_NK = "
                                                        "'1/04/2026') WHERE NR_NK = '2/03/2026'"));
                    firstValueOn(params, QStringLiteral("UPDATE NOTYKSG SET KLUCZ_ZAPISU = NULL "
                                                        "WHERE NR_NK = '1/04/2026'"));
                });
    if (HasFatalFailure())
        return;
    const QHash<int, QString> &a = outcomes[QStringLiteral("A")];
    std::cout << a.value(1).toStdString() << std::endl;
    const QStringList april = a.value(1).split(QStringLiteral(" || "));
    ASSERT_EQ(april.size(), 3) << a.value(1).toStdString();
    EXPECT_EQ(april.at(2), QStringLiteral("1/04/2026: "));
    EXPECT_EQ(sideRows(workstations, kNotesSql),
              (QStringList{QStringLiteral("1/03/2026|2026-03-31|10.00|"),
                           QStringLiteral("2/03/2026|2026-03-31|10.00|"),
                           QStringLiteral("1/04/2026|2026-04-02|10.00|")}));
    EXPECT_EQ(march, (QStringList{QStringLiteral("1/03/2026|2026-03-31|10.00|"),
                                  QStringLiteral("2/03/2026|2026-03-31|10.00|")}));
}

// The same key moved onto 2/03/2026, and A's note 1/04/2026 gone from the server (as if its
// commit had never reached it): the note the key is on now is of another month, so it is not
// the note saved. It stays as it was, and A's note is stored as a new one of April.
TEST_F(LostSideAnswerRace, ASaveKeyOnANoteOfAnotherMonthIsNotTakenForTheSave)
{
    race::Race workstations{2, 1000};
    race::Race::Outcomes outcomes;
    runStations(
        'N', QStringLiteral("LostSideAnswerStation.DISABLED_SavesANoteAgainAfterOthersActed"),
        QStringLiteral("LostAnswerIdleStation.DISABLED_Waits"), workstations, outcomes,
        [&](const Steps &steps) {
            ASSERT_TRUE(steps.awaitSide(QStringLiteral("A"), QStringLiteral("lost")));
            const fb::ConnectionParams params = loginParams(workstations.login());
            firstValueOn(params, QStringLiteral("UPDATE NOTYKSG SET KLUCZ_ZAPISU = (SELECT "
                                                "KLUCZ_ZAPISU FROM NOTYKSG WHERE NR_NK = "
                                                "'1/04/2026') WHERE NR_NK = '2/03/2026'"));
            firstValueOn(params, QStringLiteral("DELETE FROM NOTYKSG WHERE NR_NK = '1/04/2026'"));
        });
    if (HasFatalFailure())
        return;
    const QHash<int, QString> &a = outcomes[QStringLiteral("A")];
    std::cout << a.value(1).toStdString() << std::endl;
    const QStringList rows = sideRows(workstations, kNotesSql);
    ASSERT_EQ(rows.size(), 3) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows.mid(0, 2), (QStringList{QStringLiteral("1/03/2026|2026-03-31|10.00|"),
                                           QStringLiteral("2/03/2026|2026-03-31|10.00|")}));
    EXPECT_TRUE(rows.at(2).endsWith(QStringLiteral("/04/2026|2026-04-02|10.00|")))
        << rows.at(2).toStdString();
}

} // namespace

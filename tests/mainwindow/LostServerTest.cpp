#include "MainWindowFixture.h"

#include <FirebirdRows.h>
#include <IssueItemsPanel.h>
#include <TIssueTab.h>

#include <SaveSteps.h>

#include <Attachment.h>
#include <Statement.h>
#include <TDBGridTav.h>
#include <Transaction.h>
#include <WorkstationRace.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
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
// program never hears it.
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
        const race::ServerLogin login = workstations.login();
        fb::Attachment other;
        other.attach(loginParams(login));
        QStringList result;
        {
            fb::Transaction tx(other, fb::TransactionOptions::readCommitted(true));
            tx.start();
            {
                fb::Statement select(other, tx, sql);
                auto cursor = select.openCursor();
                while (cursor->fetch()) {
                    QStringList values;
                    for (int i = 0; i < cursor->columnCount(); ++i)
                        values << cursor->value(i).toString().trimmed();
                    result << values.join(u'|');
                }
            }
            tx.commit();
        }
        other.detach();
        return result;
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

} // namespace

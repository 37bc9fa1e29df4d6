/*
 * Drives the GUS search dialog the way a user would, against a register on the loopback address.
 * The fixture stores a key and the fake's address in the settings, fills the fake with subjects
 * and reports, and builds the form. open() hands the form a record by pointer, shows it and waits
 * until the login, and the search that follows when the record already has a NIP, are over. Tests
 * then type into fields and click buttons found by object name, and compare the caller's record,
 * the messages caught by recorder, the requests received by the fake and the dialog's result.
 */
#include "FakeGusService.h"

#include <ConfigurationFactory.h>
#include <GusSettings.h>
#include <ILogging.h>
#include <IniFile.h>
#include <MessageRecorder.h>
#include <RecordingLog.h>
#include <TFormGus.h>
#include <TFormGusKey.h>
#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Distinctive enough not to turn up in a log or a message by chance, which the tests for leaked
// keys depend on.
const QString kUserKey = QStringLiteral("tajny-klucz-uzytkownika-01");

// One dialog over the fake register, with a production key stored by the user and the
// program's logger writing into the test's folder.
struct GusDialogFixture : ::testing::Test
{
    // Members are built in this order and destroyed in reverse: ini and logPath take their paths
    // from folder, and ini also needs iniLog, so both must precede them.
    TempDataFolder folder;
    RecordingLog iniLog;
    ReleasePtr<IConfiguration> configuration = createConfiguration(1, "1.0", QString());
    IniFile ini{folder.filePath("Faktura.ini"), &iniLog};
    FakeGusService service;
    MessageRecorder recorder;
    QString logPath = folder.filePath("logs.txt");
    // Written with dashes on purpose. After a successful search the record holds the plain digits
    // 5261040828, so a test can tell whether the dialog has written to it.
    GusI::GusData record{QStringLiteral("526-104-08-28")};
    std::unique_ptr<TFormGus> form;

    void SetUp() override
    {
        // The logger is shared by the whole program, not owned by the fixture, so TearDown has to
        // point it away from this folder again.
        getLogging()->init(logPath, 1, 0);
        // The dialog receives this ini through setData, so the entry is what leads its requests to
        // the fake rather than to the public register.
        ini.setString("GUS", "ServiceAddress", service.address());
        GusSettings settings(&ini, configuration->getDataFolder());
        // setUserKey returns an error text; an empty one means the key was stored.
        ASSERT_EQ(settings.setUserKey(kUserKey), QString());
        service.setAcceptedKey(kUserKey.toStdString());
        service.addSubject("5261040828", FakeGusService::fixture("search-legal-person.xml"));
        service.addSubject("5260001246", FakeGusService::fixture("search-natural-person.xml"));
        service.addSubject("7770000005", FakeGusService::fixture("search-entities.xml"));
        service.addReport("BIR12OsPrawna", FakeGusService::fixture("report-legal-person.xml"));
        service.addReport("BIR12OsFizycznaDzialalnoscCeidg",
                          FakeGusService::fixture("report-natural-person.xml"));
        // The asker is static and would outlive the test, so TearDown resets it. This one declines
        // at once, which keeps a dialog without a key from stopping at a window nobody answers.
        TFormGus::setKeyAsker([](QWidget *, GusSettings &) { return false; });
        form = std::make_unique<TFormGus>();
        form->setLimits(2000, 3000);
    }

    void TearDown() override
    {
        // The form goes first, while the record, configuration and ini it holds pointers to still
        // exist and the logger still has its file.
        form.reset();
        TFormGus::setKeyAsker(nullptr);
        getLogging()->init(QString(), 0, 0);
    }

    template<class T>
    T *child(const char *name) const
    {
        // findChild gives null for an unknown name or a different widget type, and the callers use
        // the result unchecked, so renaming a widget in the form means changing these tests too.
        return form->findChild<T *>(QLatin1String(name));
    }

    // Shows the dialog and waits until the activation's login (and search) are over.
    void open()
    {
        // The data must be set before the dialog is shown, because showing it starts the login and
        // the search from that data.
        form->setData(&record, configuration.get(), &ini);
        form->open();
        waitIdle();
    }

    void waitIdle()
    {
        // The activation is posted when the dialog shows and waits for its calls in loops of
        // its own: it is over when the next turn of the event loop returns; calls still
        // running then are waited for.
        QCoreApplication::processEvents();
        // The result is not checked: after 30 s without an end the test simply goes on, and its
        // own expectations report the failure.
        QTest::qWaitFor([this] { return !form->isBusy(); }, 30000);
    }

    QString logText() const
    {
        QFile file(logPath);
        // An unreadable log reads as empty text, so a test for something being absent should first
        // prove that the log has content.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

TEST_F(GusDialogFixture, ShowingLogsInSearchesAtOnceAndCopiesTheDataFound)
{
    open();
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isLoggedIn());
    EXPECT_TRUE(recorder.texts().isEmpty()) << qPrintable(recorder.texts().join('\n'));
    // No button was clicked: the NIP in the record is enough to start the search. The order is
    // login, search, the full report of the legal person, and last the query for the date of the
    // data.
    EXPECT_EQ(service.operations(),
              (std::vector<std::string>{"Zaloguj", "DaneSzukajPodmioty", "DanePobierzPelnyRaport",
                                        "GetValue"}));

    EXPECT_EQ(record.nip, "5261040828");
    EXPECT_EQ(record.name, QString::fromUtf8("ZAKŁAD MALARSKI TEST"));
    EXPECT_EQ(record.street, "ul. Test-Krucza");
    // The report holds this number with spaces around it, as the parser's own test shows; the
    // record gets it trimmed.
    EXPECT_EQ(record.houseNumber, "208A");
    EXPECT_EQ(record.flatNumber, "12");
    EXPECT_EQ(record.postalCode, "50-038");
    // Keeps its fourteen digits because it ends in 99990; the next test has a number ending in
    // five zeros, which is cut to nine.
    EXPECT_EQ(record.regon, "02092251199990");
    EXPECT_EQ(record.province, QString::fromUtf8("DOLNOŚLĄSKIE"));
    EXPECT_EQ(record.district, QString::fromUtf8("m. Wrocław"));
    EXPECT_EQ(record.commune, QString::fromUtf8("Wrocław-Stare Miasto"));
    EXPECT_EQ(record.phone, "713000000");
    EXPECT_EQ(record.fax, "");
    EXPECT_EQ(record.email, "biuro@example.com");
    EXPECT_EQ(record.www, "www.example.com");
    EXPECT_EQ(child<QLabel>("edtUlica")->text(), "ul. Test-Krucza 208A/12");
    // The fake answers 10-12-2026, day first, and the label shows the same day with the year
    // first.
    EXPECT_EQ(child<QLabel>("lblState")->text(),
              QString::fromUtf8("Stan danych na dzień: 2026-12-10"));

    child<QPushButton>("btnKopiujDane")->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(GusDialogFixture, RecordFieldsFollowTheRegisterRules)
{
    struct Case
    {
        // name, house, flat and regon are compared with the record, but street with the label,
        // which also contains the numbers.
        const char *nip;
        QString name, house, flat, regon, street;
    };
    const std::vector<Case> cases = {
        // Natural person: numbers from the business report, REGON "…00000" cut to nine.
        {"5260001246", QString::fromUtf8("NIEPUBLICZNY ZAKŁAD OPIEKI ZDROWOTNEJ xxxxxxxxxxxxx"),
         "99", "", "666666666", "ul. Adama Mickiewicza 99"},
        // Local unit without a report: the search's own numbers, entities decoded.
        {"777-000-00-05", QString::fromUtf8("A&B \"Żółć\" Sp. z o.o."), "5", "2", "123456785",
         "ul. O'Neilla 5/2"},
    };
    // With no NIP in the record, showing the dialog just logs in and the searches are left to the
    // loop.
    record = GusI::GusData(QString());
    open();
    ASSERT_TRUE(form->isLoggedIn());
    for (const Case &c : cases) {
        child<QLineEdit>("edtNip")->setText(QString::fromLatin1(c.nip));
        // click() returns when the search is over, since the dialog waits for its calls inside the
        // handler, so the record can be read straight away.
        child<QPushButton>("btnSearch")->click();
        EXPECT_EQ(record.name, c.name) << c.nip;
        EXPECT_EQ(record.houseNumber, c.house) << c.nip;
        EXPECT_EQ(record.flatNumber, c.flat) << c.nip;
        EXPECT_EQ(record.regon, c.regon) << c.nip;
        // The label joins street and numbers: house 5 and flat 2 give 5/2, while a subject without
        // a flat number gets no slash, as in 99.
        EXPECT_EQ(child<QLabel>("edtUlica")->text(), c.street) << c.nip;
    }
    EXPECT_TRUE(recorder.texts().isEmpty()) << qPrintable(recorder.texts().join('\n'));
}

TEST_F(GusDialogFixture, BadNumbersAreRefusedBeforeAnyRequestAndUnknownOnesNotFound)
{
    record = GusI::GusData(QString());
    open();
    ASSERT_TRUE(form->isLoggedIn());
    // Counted after the login, so whatever comes on top would be a request caused by a refused
    // number.
    const size_t afterLogin = service.server().requests().size();
    // Nine digits, eleven digits, letters, and a wrong check digit. For 526104082 the weighted sum
    // is 162, which leaves 8 when divided by 11, so the number must end in 8 and not in 7.
    for (const char *nip : {"526104082", "52610408280", "52610408ab", "5261040827"}) {
        recorder.clear();
        child<QLineEdit>("edtNip")->setText(QString::fromLatin1(nip));
        child<QPushButton>("btnSearch")->click();
        EXPECT_EQ(recorder.texts(), QStringList{"Numer NIP jest niepoprawny!"}) << nip;
    }
    EXPECT_EQ(service.server().requests().size(), afterLogin);
    EXPECT_EQ(record.name, "");

    recorder.clear();
    // The check digit is right here (the sum 45 leaves 1), so the number passes the dialog's own
    // check and it is the register that does not know it. Return in the field searches just as the
    // button does.
    child<QLineEdit>("edtNip")->setText("1111111111");
    QTest::keyClick(child<QLineEdit>("edtNip"), Qt::Key_Return);
    EXPECT_EQ(recorder.texts(), QStringList{"Nie znaleziono wyników w bazie GUS!"});
    EXPECT_EQ(record.nip, "");
    // "Kopiuj dane" after a failed search hands back the record as the caller made it.
    child<QPushButton>("btnKopiujDane")->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(record.name, "");
}

TEST_F(GusDialogFixture, ARefusedLoginOffersARetryAndClosesOnNo)
{
    service.setAcceptedKey("inny");
    // The answers have to be queued before open(), because the questions come up while it runs.
    // Yes to the first leads to a second login, no to the second closes the dialog, which makes
    // two questions and two logins.
    recorder.queueAnswer(mrYes);
    recorder.queueAnswer(mrNo);
    open();
    EXPECT_EQ(recorder.questions().size(), 2);
    EXPECT_EQ(service.requestsOf("Zaloguj").size(), 2u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // Still with its dashes, so the dialog has not written to the record.
    EXPECT_EQ(record.nip, "526-104-08-28");
    EXPECT_TRUE(service.requestsOf("DaneSzukajPodmioty").empty());
}

TEST_F(GusDialogFixture, WithoutAKeyNothingIsSentAndTheDialogCloses)
{
    // Removes the key that SetUp stored. The asker declines to supply another, so the dialog has
    // nothing to log in with.
    GusSettings(&ini, configuration->getDataFolder()).setUserKey(QString());
    open();
    EXPECT_EQ(recorder.texts(),
              QStringList{QString::fromUtf8("Wystąpił błąd komunikacji z serwerem bazy GUS, "
                                            "prawdopodobnie połączenie zostało przerwane lub nie "
                                            "można go nawiązać.")});
    EXPECT_TRUE(service.server().requests().empty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(GusDialogFixture, CancelDuringASlowSearchClosesAtOnceAndKeepsTheRecord)
{
    record = GusI::GusData(QString());
    open();
    ASSERT_TRUE(form->isLoggedIn());
    // Set after the login, so that the search alone is held back.
    service.setMode(FakeGusService::Mode::Slow, 6000);
    child<QLineEdit>("edtNip")->setText("5261040828");
    // "Anuluj" is clicked once the search is under way, however long it takes to start.
    QElapsedTimer sinceCancel;
    // The click on the search button does not return before the search ends, so the cancel has to
    // come from a timer that fires inside the dialog's own waiting loop.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A valid sinceCancel also serves as the mark that the cancel was clicked, so later ticks
        // do nothing; ticks before the search is busy just wait for the next one.
        if (sinceCancel.isValid() || !form->isBusy())
            return;
        EXPECT_TRUE(child<QProgressBar>("progressBar")->isVisible());
        // Started before the click, so the measured time includes whatever the dialog does to
        // close.
        sinceCancel.start();
        child<QPushButton>("btnAnuluj")->click();
    });
    watch.start(20);
    child<QPushButton>("btnSearch")->click();
    ASSERT_TRUE(sinceCancel.isValid()) << "the search never ran";
    // Closed by the cancel, not by the answer 6 s later.
    EXPECT_LT(sinceCancel.elapsed(), 6000);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(record.name, "");
    EXPECT_FALSE(child<QProgressBar>("progressBar")->isVisible());
}

TEST_F(GusDialogFixture, ASecondShowingLogsInAgainAndAFailedLoginClosesIt)
{
    open();
    ASSERT_TRUE(form->isLoggedIn());
    child<QPushButton>("btnAnuluj")->click();
    ASSERT_FALSE(form->isVisible());

    // Switched after the first login has succeeded, so the failure belongs to the second showing
    // of the same form object.
    service.setMode(FakeGusService::Mode::ServerError);
    GusI::GusData second(QStringLiteral("5260001246"));
    form->setData(&second, configuration.get(), &ini);
    form->open();
    waitIdle();
    // Two logins, one per showing: the session of the first showing is not taken over by the
    // second.
    EXPECT_EQ(service.requestsOf("Zaloguj").size(), 2u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(second.name, "");
    EXPECT_TRUE(recorder.texts().contains(QString::fromUtf8(
        "Wystąpił błąd komunikacji z serwerem bazy GUS, prawdopodobnie połączenie zostało "
        "przerwane lub nie można go nawiązać.")));
}

TEST_F(GusDialogFixture, NeitherKeyNorSessionReachesTheLog)
{
    open();
    ASSERT_TRUE(form->isLoggedIn());
    // Each mode breaks the search in a different way, so that error lines are written from several
    // places where an answer or a request might be quoted.
    for (const FakeGusService::Mode mode :
         {FakeGusService::Mode::ServerError, FakeGusService::Mode::CaptivePortal,
          FakeGusService::Mode::Truncated, FakeGusService::Mode::NoResult}) {
        service.setMode(mode);
        child<QLineEdit>("edtNip")->setText("5261040828");
        child<QPushButton>("btnSearch")->click();
    }
    const QString log = logText();
    // Proves that failures were logged and the file could be read; on an empty log the checks
    // below would pass without testing anything.
    EXPECT_TRUE(log.contains("TGusParser::SendSoap")) << qPrintable(log);
    EXPECT_FALSE(log.contains(kUserKey));
    // Without a session id the loop below would not run at all.
    ASSERT_FALSE(service.sessions().empty());
    for (const std::string &sid : service.sessions())
        EXPECT_FALSE(log.contains(QString::fromStdString(sid)));
    for (const QString &text : recorder.texts())
        EXPECT_FALSE(text.contains(kUserKey));
}

TEST_F(GusDialogFixture, TheKeyIsKeptInAnOwnerOnlyFileAndTheTestEnvironmentIsSelectable)
{
    GusSettings settings(&ini, configuration->getDataFolder());
    EXPECT_EQ(settings.userKey(), kUserKey);
    // permissions() also reports the rights of the current user as separate flags. The mask leaves
    // owner, group and others, so the comparison means exactly read and write for the owner.
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(settings.keyFilePath()) & everyone,
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(ini.getString("GUS", "UserKey", "").contains(kUserKey));
    EXPECT_FALSE(QString::fromUtf8(TempDataFolder::readFile(folder.filePath("Faktura.ini")))
                     .contains(kUserKey));

    // While the test environment is on, its own key and address take precedence over the stored
    // ones; switching it off brings back the address from the ini, so nothing stored was
    // overwritten.
    settings.setTestEnvironment(true);
    EXPECT_EQ(settings.userKey(), GusSettings::TestUserKey);
    EXPECT_EQ(settings.serviceAddress(), GusSettings::TestAddress);
    settings.setTestEnvironment(false);
    EXPECT_EQ(settings.serviceAddress(), service.address());

    // A fresh folder and an ini without entries show the defaults: the production address and no
    // key.
    TempDataFolder other;
    IniFile empty(other.filePath("Faktura.ini"), &iniLog);
    GusSettings defaults(&empty, other.path());
    EXPECT_EQ(defaults.serviceAddress(), GusSettings::ProductionAddress);
    EXPECT_EQ(defaults.userKey(), QString());
}

TEST_F(GusDialogFixture, TheKeyDialogStoresTheTypedKeyOrChoosesTheTestEnvironment)
{
    GusSettings settings(&ini, configuration->getDataFolder());
    settings.setUserKey(QString());
    {
        TFormGusKey dialog(nullptr, settings);
        // The spaces around the key, such as pasting may bring along, are not stored.
        dialog.findChild<QLineEdit *>("edtKey")->setText("  nowy-klucz  ");
        dialog.findChild<QPushButton *>("btnZapisz")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(settings.userKey(), "nowy-klucz");
    EXPECT_FALSE(settings.isTestEnvironment());
    {
        TFormGusKey dialog(nullptr, settings);
        dialog.findChild<QCheckBox *>("chkTest")->setChecked(true);
        // Choosing the test environment locks the key field, as that environment brings its own
        // key.
        EXPECT_FALSE(dialog.findChild<QLineEdit *>("edtKey")->isEnabled());
        dialog.findChild<QPushButton *>("btnZapisz")->click();
    }
    EXPECT_TRUE(settings.isTestEnvironment());
    EXPECT_EQ(settings.userKey(), GusSettings::TestUserKey);
}

TEST_F(GusDialogFixture, Screenshot)
{
    const QByteArray folderForShots = qgetenv("GARVANTO_SCREENSHOT_DIR");
    // GTEST_SKIP leaves the test at once, so without the variable neither dialog is shown.
    if (folderForShots.isEmpty())
        GTEST_SKIP() << "set GARVANTO_SCREENSHOT_DIR to take the screenshot";
    // Opens with the fixture's NIP, so the picture shows the dialog with a subject found.
    open();
    form->grab().save(QString::fromLocal8Bit(folderForShots) + "/TFormGus.png");
    GusSettings settings(&ini, configuration->getDataFolder());
    TFormGusKey key(nullptr, settings);
    key.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&key));
    key.grab().save(QString::fromLocal8Bit(folderForShots) + "/TFormGusKey.png");
}

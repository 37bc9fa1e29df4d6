/*
 * Checks sending mail, from the rules for addresses and placeholders up to whole messages read
 * back from a fake SMTP server. A test hands over sender, receivers, subject and body with
 * prepare(), connects the account, and then sends a document or a list of files. The server keeps
 * what it accepted, while a recorder and a log hold what the user and the log were told. Options
 * make the server refuse, drop, stall or show another certificate, and the tests check that no
 * such failure counts as sent. Sending without a connection fails with an error text of its own.
 */
#include "MailTestSupport.h"

#include <MailMessage.h>

#include <TProgressBarForm.h>
#include <InputDialogs.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDevice>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>

TEST(MailPlaceholders, FillsTheDocumentsValuesExactlyAndOnlyInCapitals)
{
    // The name, folder and content stay empty because only the document's values are used here.
    FakeSendable doc{QString(), QString(), QByteArray()};
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // A value the document lacks, here the KSeF number, is replaced by nothing, so only the full
    // stop remains. Names in small or mixed letters are no placeholders and stay in the text.
    const Case cases[] = {
        {"Faktura <NR> z dnia <DATA_WYST>", "Faktura 1/03/2026 z dnia 05-03-2026"},
        {"<WARTOSC>", "1 234,50 zł"},
        {"<WPLACONO> / <POZOSTALO>", "200,00 zł / 1 034,50 zł"},
        {"<DATA_PL> <DATA_SP> <ZAMOWIENIE>", "19-03-2026 04-03-2026 ZAM/7"},
        {"<KSEF_NR>.", "."},
        {"<nr> <Nr>", "<nr> <Nr>"},
        {"Bez zmiennych", "Bez zmiennych"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MailService::fillPlaceholders(QString::fromUtf8(c.text), &doc),
                  QString::fromUtf8(c.expected))
            << c.text;
}

TEST(MailAddresses, EveryReceiverIsCheckedAndLineBreaksAreRefused)
{
    RecordingLog log;
    MailService service(&log, false);
    struct Case
    {
        const char *text;
        bool valid;
    };
    // Both the semicolon and the comma separate receivers, and one bad address spoils the whole
    // list. The domain needs a dot with something after it, and Polish letters in it are allowed.
    // A line break is refused because it would end the header line and could begin another, such
    // as Bcc.
    const Case cases[] = {
        {"a@b", false},
        {"a@b.", false},
        {"x@y.pl; z@w.pl", true},
        {"x@y.pl,z@w.pl", true},
        {"x@y.pl; a@b", false},
        {"x@y.pl\r\nBcc: z@w.pl", false},
        {"x@y.pl\nz@w.pl", false},
        {"", false},
        {"   ", false},
        {"x@y.pl>, <z@w.pl", false},
        {"jan kowalski@y.pl", false},
        {"biuro@zakład.pl", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(service.isValidAddress(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(MailAddresses, PrepareRefusesAnInvalidReceiverWithMessage12AndStoresNothing)
{
    MessageRecorder recorder;
    RecordingLog log;
    MailService service(&log, true);
    // As the tests here show, the four flags after the body stand for a copy to the sender,
    // printing after sending, a separate receiver for each document, and the document attached as
    // a PDF. This first call succeeds, so its values are the ones the refused call below must
    // leave in place.
    ASSERT_TRUE(service.prepare("N", "x@y.pl", "S", "B", false, false, false, true));
    EXPECT_FALSE(
        service.prepare("M", "x@y.pl\r\nBcc: z@w.pl", "T", "C", false, false, false, true));
    EXPECT_EQ(recorder.texts(), QStringList{"Wybrano niewłaściwy adres e-mail"});
    EXPECT_EQ(service.currentReceivers(), "x@y.pl");
    EXPECT_EQ(service.currentSubject(), "S");
    // A per-document batch checks each document's receiver when it is sent.
    EXPECT_TRUE(service.prepare("M", "", "T", "C", false, false, true, true));
}

TEST(MailComposition, HeadersAreAsciiAndNoLineIsTooLong)
{
    MailMessage m;
    m.fromAddress = "biuro@warsztat.pl";
    // The line break inside the name would start a Bcc header if it were copied as it stands. The
    // last check of this test looks for exactly that.
    m.fromName = "Zakład\r\nBcc: x@y.pl";
    m.to = {"a@b.pl"};
    // Three hundred times the letter ą: none of it is ASCII, so the subject has to be encoded and
    // also spread over several lines.
    m.subject = QString(300, QChar(0x0105));
    // One line of 2000 characters has to be broken up, and a line begins with a dot, which has a
    // meaning of its own in SMTP.
    m.body = QString(2000, 'x') + "\n.kropka\n";
    m.attachments.append({QString::fromUtf8("Faktura_Zakład.pdf"), QByteArray(1000, 'p')});
    const QByteArray raw = composeMailMessage(m);
    // The headers end at the first empty line, so only the part before it has to be plain ASCII.
    const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    for (char c : head)
        EXPECT_TRUE(uchar(c) < 0x80) << "non-ASCII header byte";
    // Splitting at the line feed leaves the carriage return on each line, so 79 here means 78
    // characters of text.
    for (const QByteArray &line : raw.split('\n'))
        EXPECT_LE(line.size(), 79);
    EXPECT_FALSE(head.contains("\nBcc:"));
}

TEST(MailAttempts, Port465StartsImplicitOthersStartWithStartTls)
{
    // The order of attempts is visible on the wire: a STARTTLS server on a port other than
    // 465 is reached by the first attempt, an implicit-TLS one only by the second.
    for (auto tls : {FakeSmtpServer::Tls::StartTls, FakeSmtpServer::Tls::Implicit}) {
        FakeSmtpServer::Options o;
        o.tls = tls;
        FakeSmtpServer server(o);
        ASSERT_TRUE(server.isRunning());
        MessageRecorder recorder;
        RecordingLog log;
        // The third argument names the authority behind the fake server's certificate; with it the
        // certificate can be verified.
        MailService service(&log, true, FakeSmtpServer::caFile());
        // The network check is replaced, so the test does not depend on whether the machine is
        // online.
        service.setNetworkCheck([] { return true; });
        // A server with implicit TLS greets only after the handshake, which a STARTTLS client does
        // not begin. The first attempt then ends by its wait, and one second keeps that short.
        service.setTimeoutSeconds(1);
        ASSERT_TRUE(service.connect(o.user, o.password, "127.0.0.1", server.port()));
        // A STARTTLS server is reached at once and leaves no error. For the implicit one the
        // failed first attempt leaves exactly one entry in the log.
        EXPECT_EQ(log.errors.size(), tls == FakeSmtpServer::Tls::StartTls ? 0 : 1)
            << log.errors.join('\n').toStdString();
        // A failed first attempt is not shown to the user when the second one succeeds.
        EXPECT_TRUE(recorder.texts().isEmpty());
    }
}

// Adds nothing to MailTest; it only gives the tests below a suite name of their own.
class MailServiceTest : public MailTest
{};

TEST_F(MailServiceTest, SendsAnInvoiceWithPolishTextsAndTheExactPdf)
{
    FakeSmtpServer server;
    ASSERT_TRUE(server.isRunning());
    auto service = makeService();
    // The piece has 33 characters, so ten make 330. Each <NR> grows from 4 to 9 characters when it
    // is filled in, which makes 380 in the message sent.
    const QString subject = QString::fromUtf8("Faktura <NR> – zażółć gęślą jaźń ").repeated(10);
    ASSERT_GE(subject.size(), 300);
    // In SMTP a line with a single dot ends the message, and a dot at the start of a line has to
    // be doubled on the way. The body has both cases, and the test expects them back unchanged.
    const QString body = QString::fromUtf8("Dzień dobry,\n") + QString(2000, QChar('z'))
                         + "\n.\n..kropki na początku\nŁączę pozdrowienia";
    ASSERT_TRUE(service->prepare(QString::fromUtf8("Zakład Usług Ślusarskich"), "klient@firma.pl",
                                 subject, body, false, false, false, true));
    ASSERT_TRUE(connectTo(*service, server));
    const QByteArray pdf = samplePdf(20000);
    FakeSendable doc(configuration->getDataFolder(),
                     QString::fromUtf8("Faktura_1_03_2026_Zakład_Usług_Ślusarskich_Sp_z_o_o.pdf"),
                     pdf);
    ASSERT_TRUE(service->sendDocument(&doc, "0", "0"));

    const auto received = server.received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].mailFrom, server.options().user);
    EXPECT_EQ(received[0].recipients, QStringList{"klient@firma.pl"});
    const auto parsed = server.parse(received[0]);
    EXPECT_EQ(parsed.subject, QString(subject).replace("<NR>", "1/03/2026"));
    EXPECT_EQ(parsed.fromName, QString::fromUtf8("Zakład Usług Ślusarskich"));
    EXPECT_EQ(parsed.fromAddress, server.options().user);
    EXPECT_EQ(parsed.to, QStringList{"klient@firma.pl"});
    // Lines of a mail end in CR LF, so the body is compared with its line feeds turned into that
    // pair.
    EXPECT_EQ(parsed.body, QString(body).replace("\n", "\r\n"));
    EXPECT_TRUE(parsed.defects.isEmpty()) << parsed.defects.join(',').toStdString();
    EXPECT_LE(parsed.maxLineLength, 78);
    for (const char *header : {"From", "To", "Subject", "Date", "Message-ID", "MIME-Version"})
        EXPECT_TRUE(parsed.headers.contains(header)) << header;
    ASSERT_EQ(parsed.attachments.size(), 1);
    EXPECT_EQ(parsed.attachments[0].name,
              QString::fromUtf8("Faktura_1_03_2026_Zakład_Usług_Ślusarskich_Sp_z_o_o.pdf"));
    EXPECT_EQ(parsed.attachments[0].type, "application/pdf");
    EXPECT_EQ(parsed.attachments[0].content, pdf);
    // A sent PDF is not kept.
    EXPECT_FALSE(QFileInfo::exists(doc.path()));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(MailServiceTest, SeveralReceiversAndTheSendersCopyStayOutOfTheHeaders)
{
    FakeSmtpServer server;
    auto service = makeService();
    ASSERT_TRUE(service->prepare("N", "x@y.pl; z@w.pl", "S", "B", true, false, false, false));
    ASSERT_TRUE(connectTo(*service, server));
    // An empty list of files sends the text alone.
    ASSERT_TRUE(service->send({}));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1);
    // The envelope tells the server where to deliver, and the sender's copy is its third
    // recipient. The To header names the two receivers and not the sender, and with no Bcc header
    // nothing in the message shows that a copy was made.
    EXPECT_EQ(received[0].recipients, (QStringList{"x@y.pl", "z@w.pl", server.options().user}));
    const auto parsed = server.parse(received[0]);
    EXPECT_EQ(parsed.to, (QStringList{"x@y.pl", "z@w.pl"}));
    EXPECT_FALSE(parsed.headers.contains("Bcc"));
    EXPECT_TRUE(parsed.attachments.isEmpty());
}

TEST_F(MailServiceTest, ABatchUsesOneConnectionAndEachDocumentItsOwnReceiver)
{
    FakeSmtpServer server;
    auto service = makeService();
    // The receiver may stay empty because the third flag asks for one with each document. The
    // placeholders are filled anew each time from the document being sent.
    ASSERT_TRUE(service->prepare("N", "", "Faktura <NR>", "B <WARTOSC>", false, false, true, true));
    ASSERT_TRUE(connectTo(*service, server));
    // Connecting again with the same account makes no new connection.
    ASSERT_TRUE(connectTo(*service, server));
    const QStringList receivers{"a@firma.pl", "b@firma.pl", "c@firma.pl"};
    for (int i = 0; i < 3; ++i) {
        FakeSendable doc(configuration->getDataFolder(), QStringLiteral("F%1.pdf").arg(i),
                         samplePdf());
        doc.number = QStringLiteral("%1/03/2026").arg(i + 1);
        ASSERT_TRUE(service->sendDocument(&doc, receivers[i], QStringLiteral("K%1").arg(i)));
    }
    const auto received = server.received();
    ASSERT_EQ(received.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i].recipients, QStringList{receivers[i]});
        EXPECT_EQ(server.parse(received[i]).subject,
                  QStringLiteral("Faktura %1/03/2026").arg(i + 1));
    }
    // Two connects and three documents have used a single connection with a single TLS handshake.
    EXPECT_EQ(server.count("connections"), 1);
    EXPECT_EQ(server.count("tls_handshakes"), 1);

    // After a disconnect the account is connected anew.
    service->disconnect();
    ASSERT_TRUE(connectTo(*service, server));
    EXPECT_EQ(server.count("connections"), 2);
}

TEST_F(MailServiceTest, AReceiverWithoutAddressIsNamedAndNothingIsSent)
{
    FakeSmtpServer server;
    auto service = makeService();
    ASSERT_TRUE(service->prepare("N", "", "S", "B", false, true, true, true));
    ASSERT_TRUE(connectTo(*service, server));
    FakeSendable doc(configuration->getDataFolder(), "F.pdf", samplePdf());
    // The missing address is reported with the third argument, so the user can see which customer
    // needs one.
    EXPECT_FALSE(service->sendDocument(&doc, "", "NOWAK"));
    EXPECT_EQ(recorder.texts(), QStringList{"NOWAK - nie posiada przypisanego adresu e-mail!"});
    EXPECT_TRUE(server.received().isEmpty());
    // Printing after sending was asked for, but it depends on the sending, so a refused document
    // is not printed.
    EXPECT_EQ(doc.printed, 0);
}

TEST_F(MailServiceTest, TextOnlyMessagesStillPrintAfterSendingAndAPdfFailureSendsNothing)
{
    FakeSmtpServer server;
    auto service = makeService();
    ASSERT_TRUE(service->prepare("N", "k@firma.pl", "S", "B", false, true, false, false));
    ASSERT_TRUE(connectTo(*service, server));
    FakeSendable doc(configuration->getDataFolder(), "F.pdf", samplePdf());
    ASSERT_TRUE(service->sendDocument(&doc, "0", "0"));
    EXPECT_EQ(doc.printed, 1);
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_TRUE(server.parse(server.received()[0]).attachments.isEmpty());

    // Preparing again changes the texts and flags but keeps the connection, so the second document
    // needs no new connect.
    ASSERT_TRUE(service->prepare("N", "k@firma.pl", "S", "B", false, true, false, true));
    FakeSendable broken(configuration->getDataFolder(), "G.pdf", samplePdf());
    broken.failPdf = true;
    EXPECT_FALSE(service->sendDocument(&broken, "0", "0"));
    // The count stays at the one message sent before: when the PDF cannot be made, no text goes
    // out without it.
    EXPECT_EQ(server.received().size(), 1);
    EXPECT_EQ(broken.printed, 0);
}

TEST_F(MailServiceTest, AThreeMegabyteAttachmentGoesThrough)
{
    FakeSmtpServer server;
    auto service = makeService();
    // The program's own waits: however long a loaded machine takes to check the message,
    // the answer to its end is waited for.
    service->setTimeoutSeconds(5);
    ASSERT_TRUE(service->prepare("N", "k@firma.pl", "S", "B", false, false, false, true));
    ASSERT_TRUE(connectTo(*service, server));
    const QByteArray pdf = samplePdf(3 * 1024 * 1024);
    FakeSendable doc(configuration->getDataFolder(), "Duzy.pdf", pdf);
    ASSERT_TRUE(service->sendDocument(&doc, "0", "0"));
    // value(0) gives an empty message if nothing was received, where an index would run off the
    // list.
    const auto parsed = server.parse(server.received().value(0));
    ASSERT_EQ(parsed.attachments.size(), 1);
    EXPECT_EQ(parsed.attachments[0].content, pdf);
}

TEST_F(MailServiceTest, NoNetworkShowsMessage6AndTriesNothing)
{
    FakeSmtpServer server;
    auto service = makeService();
    // This has to come before connecting, since the check is asked then. No connection at the
    // server shows that its answer stops the attempt.
    service->setNetworkCheck([] { return false; });
    EXPECT_FALSE(connectTo(*service, server));
    EXPECT_EQ(recorder.texts(), QStringList{"Brak połączenia z internetem!"});
    EXPECT_EQ(server.count("connections"), 0);
}

TEST_F(MailServiceTest, SendingWithoutAConnectionReportsFailure)
{
    auto service = makeService();
    ASSERT_TRUE(service->prepare("N", "k@firma.pl", "S", "B", false, false, false, true));
    FakeSendable doc(configuration->getDataFolder(), "F.pdf", samplePdf());
    EXPECT_FALSE(service->sendDocument(&doc, "0", "0"));
    EXPECT_EQ(service->lastError(), QString::fromUtf8("Brak połączenia z serwerem poczty."));
    EXPECT_FALSE(service->deliveryUnknown());
    // The attachment file has to be gone after a failure too, not only after a message that was
    // sent.
    EXPECT_FALSE(QFileInfo::exists(doc.path()));
}

// Only the program's own attachment files are removed after sending: a PDF the user saved,
// even one of the attachment's name in the data folder, is sent as it is and stays.
TEST_F(MailServiceTest, AFileTheUserKeepsIsSentAndNeverRemoved)
{
    FakeSmtpServer server;
    auto service = makeService();
    ASSERT_TRUE(service->prepare("N", "k@firma.pl", "S", "B", false, false, false, true));
    ASSERT_TRUE(connectTo(*service, server));
    // The folder's path is joined directly with the file name, so it is expected to end in a
    // separator.
    const QString users = configuration->getDataFolder() + "Faktura.pdf";
    {
        // The block closes the file, so all its bytes are written before it is sent.
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(samplePdf(1000));
    }
    FakeSendable doc(configuration->getDataFolder(), "Faktura.pdf", samplePdf(2000));
    // The two files have the same name but 2000 and 1000 bytes, so the contents received tell
    // which one went out with which message.
    ASSERT_TRUE(service->sendDocument(&doc, "0", "0"));
    ASSERT_TRUE(service->send({users}));
    ASSERT_EQ(server.received().size(), 2);
    EXPECT_EQ(server.parse(server.received()[0]).attachments.value(0).content, samplePdf(2000));
    EXPECT_EQ(server.parse(server.received()[1]).attachments.value(0).content, samplePdf(1000));
    EXPECT_FALSE(QFileInfo::exists(doc.path()));
    EXPECT_EQ(TempDataFolder::readFile(users), samplePdf(1000));
    // The "mail" subfolder holds the program's own attachment files; it has to be empty
    // afterwards, while the user's file in the folder above it stays.
    EXPECT_TRUE(QDir(configuration->getDataFolder() + "mail")
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// A server checks a message before it answers its end: that answer is waited for as RFC
// 5321 allows, while the greeting and the commands keep their short wait.
TEST_F(MailServiceTest, TheEndOfAMessageIsWaitedForLongerThanACommand)
{
    FakeSmtpServer::Options o;
    // The server holds back its answer to the end of the message for 3 s. A command is waited for
    // only 1 s with this service, as the failure table below shows, so success means that the
    // longer wait was used.
    o.stallAt = "data";
    o.stallSeconds = 3;
    FakeSmtpServer server(o);
    auto service = makeService();
    ASSERT_TRUE(service->prepare("N", "k@firma.pl", "S", "B", false, false, false, true));
    ASSERT_TRUE(connectTo(*service, server));
    FakeSendable doc(configuration->getDataFolder(), "Faktura.pdf", samplePdf());
    EXPECT_TRUE(service->sendDocument(&doc, "0", "0")) << service->lastError().toStdString();
    EXPECT_EQ(server.received().size(), 1);
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

namespace {

// Clicks the visible Cancel of the progress window in front once the server holds back its
// answer to the stalled step, however long the client took to reach it.
class CancelOnceStalled
{
public:
    // Looks at the server's count of stalls every 20 ms. The timer fires only while the sending
    // lets events through, as it must for a user's click too. The server is held by reference and
    // has to outlive this object; destroying the object stops the timer.
    explicit CancelOnceStalled(const FakeSmtpServer &server)
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this, &server] {
            if (m_clicked || server.count(QStringLiteral("stalls")) == 0)
                return;
            // Set before the click, so that a timer event arriving while the click is handled
            // cannot press the button a second time.
            m_clicked = true;
            auto *form = qobject_cast<TProgressBarForm *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda. The failure is recorded, and the sending
            // then ends by its own wait or by the server's late answer.
            ASSERT_NE(form, nullptr);
            auto *cancel = form->findChild<QPushButton *>("btnCancel");
            ASSERT_NE(cancel, nullptr);
            ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        m_watch.start(20);
    }
    // True once a stall was seen and the click was tried, so a test can tell a cancelled run from
    // one that never reached the stalled step.
    bool clicked() const { return m_clicked; }

private:
    QTimer m_watch;
    bool m_clicked = false;
};

} // namespace

// A message whose end went out and whose answer never came may have been delivered: it is
// told as not known, never as not sent, and not sent again (the customer would get it
// twice). Stopped before its end went out, it was not sent.
TEST_F(MailServiceTest, AMessageWithoutAnAnswerToItsEndIsNotKnownToBeDelivered)
{
    // One way for a message to get stuck: the step at which the server stalls, whether the user
    // cancels, whether the outcome is then unknown, and the start of the text shown.
    struct Case
    {
        const char *name;
        const char *stallAt;
        bool cancel;
        bool unknown;
        const char *shown;
    };
    // What counts is whether the end of the message has gone out. A stall at "data" comes after
    // it, so both a cancel and a timeout leave the outcome unknown. A stall at "mail" comes before
    // it, so the message is plainly not sent.
    const Case cases[] = {
        {"cancelled while the server checks it", "data", true, true,
         "Nie wiadomo, czy wiadomość została dostarczona: Wysyłanie przerwano."},
        {"no answer within the long wait", "data", false, true,
         "Nie wiadomo, czy wiadomość została dostarczona: Serwer poczty nie potwierdził "
         "przyjęcia wiadomości w ciągu 2 s."},
        {"cancelled before its end went out", "mail", true, false,
         "Błąd połączenia. Proszę sprawdzić połączenie z internetem oraz poprawność "
         "serwera.\n\nWiadomość nie została wysłana: Wysyłanie przerwano."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        FakeSmtpServer::Options o;
        o.stallAt = c.stallAt;
        // The stall lasts 8 s, longer than a cancel or the 2 s wait for the answer should take. A
        // run that takes 8 s or more has therefore waited for the server.
        o.stallSeconds = 8;
        FakeSmtpServer server(o);
        auto service = makeService();
        // When the user cancels, the wait for a command is 30 s, longer than the stall, so at
        // "mail" only the click can end the run before the server answers. Without a cancel the 1
        // s is short, and the message shown has to name the separate 2 s wait for the answer.
        service->setTimeoutSeconds(c.cancel ? 30 : 1);
        service->setDataAnswerTimeoutSeconds(2);
        ASSERT_TRUE(service->prepare("N", "", "S", "B", false, false, true, true));
        ASSERT_TRUE(connectTo(*service, server));
        QWidget owner;
        owner.resize(1024, 768);
        owner.show();
        // The cancel callback keeps a raw pointer. That holds because the progress window is
        // closed before the service is destroyed at the end of the pass.
        MailService *raw = service.get();
        TProgressBarForm *progress = showProgressForm(
            &owner, QString::fromUtf8("Trwa wysyłanie..."), [raw] { raw->cancelSending(); });
        // Made only for the cases that cancel, and created just before the sending so that its
        // timer is running by then.
        std::optional<CancelOnceStalled> canceller;
        if (c.cancel)
            canceller.emplace(server);
        QElapsedTimer clock;
        clock.start();
        FakeSendable first(configuration->getDataFolder(), "F1.pdf", samplePdf());
        EXPECT_FALSE(service->sendDocument(&first, "a@firma.pl", "A"));
        if (canceller)
            EXPECT_TRUE(canceller->clicked());
        // Stops the polling before the checks and before the progress window is closed.
        canceller.reset();
        // Ended by the cancel or the wait for the answer, not by the server's answer after 8 s.
        EXPECT_LT(clock.elapsed(), 8000);
        EXPECT_EQ(service->deliveryUnknown(), c.unknown);
        ASSERT_EQ(recorder.texts().size(), 1) << recorder.texts().join('|').toStdString();
        EXPECT_TRUE(recorder.texts().constFirst().startsWith(QString::fromUtf8(c.shown)))
            << recorder.texts().constFirst().toStdString();
        if (c.unknown) {
            // The error kept for the caller says the same as the message shown, so a batch can
            // report the document as not known and not as failed.
            EXPECT_TRUE(service->lastError().startsWith(
                QString::fromUtf8("Nie wiadomo, czy wiadomość została dostarczona")));
        }
        EXPECT_FALSE(QFileInfo::exists(first.path()));
        if (c.cancel) {
            // The rest of the batch is not sent after a cancel, and said so.
            FakeSendable second(configuration->getDataFolder(), "F2.pdf", samplePdf());
            // The cancel holds for the whole batch. The second document fails at once, and its
            // outcome is not unknown because nothing of it went out.
            EXPECT_FALSE(service->sendDocument(&second, "b@firma.pl", "B"));
            EXPECT_FALSE(service->deliveryUnknown());
            EXPECT_EQ(service->lastError(), QString::fromUtf8("Wysyłanie przerwano."));
        }
        closeProgressForm(progress);
        // Never sent a second time over a new connection.
        EXPECT_EQ(server.count("connections"), 1);
    }
}

// A server without encryption: a password is never sent to it in the clear, and the user is
// told why in Polish; a server that asks no login is used without encryption.
TEST_F(MailServiceTest, AServerWithoutEncryptionGetsNoPasswordAndIsUsedOnlyWithoutLogin)
{
    // Both passes meet a server without TLS. In the first it asks for a login, so connecting has
    // to fail; in the second it does not, and the message goes out unencrypted.
    for (const bool login : {true, false}) {
        SCOPED_TRACE(login ? "asks a login" : "asks no login");
        recorder.clear();
        FakeSmtpServer::Options o;
        o.tls = FakeSmtpServer::Tls::None;
        o.login = login;
        FakeSmtpServer server(o);
        ASSERT_TRUE(server.isRunning());
        auto service = makeService();
        ASSERT_TRUE(service->prepare("N", "k@firma.pl", "S", "B", false, false, false, false));
        const bool connected = connectTo(*service, server);
        // Checked for both servers: without encryption no login is even tried, so the password
        // does not leave the program.
        EXPECT_EQ(server.count("auth_attempts"), 0);
        if (login) {
            EXPECT_FALSE(connected);
            ASSERT_EQ(recorder.texts().size(), 1);
            const QString shown = recorder.texts().constFirst();
            EXPECT_TRUE(shown.startsWith(QString::fromUtf8(
                "Błąd połączenia. Proszę sprawdzić połączenie z internetem oraz poprawność "
                "serwera.\n\nSerwer poczty nie obsługuje szyfrowania (STARTTLS).")))
                << shown.toStdString();
            // The message also has to name the two ports to try, so the user learns what to
            // change.
            EXPECT_TRUE(shown.contains("465") && shown.contains("587")) << shown.toStdString();
            EXPECT_FALSE(shown.contains("not supported"));
            EXPECT_FALSE(everythingWritten().contains(o.password));
            // The checks below are for the server that asks no login and would fail here, where
            // nothing was connected.
            continue;
        }
        ASSERT_TRUE(connected) << recorder.texts().join('|').toStdString();
        ASSERT_TRUE(service->send({}));
        ASSERT_EQ(server.received().size(), 1);
        EXPECT_EQ(server.received()[0].recipients, QStringList{"k@firma.pl"});
        EXPECT_EQ(server.count("tls_handshakes"), 0);
        EXPECT_TRUE(recorder.texts().isEmpty());
    }
}

// The failure table: whatever goes wrong, the user is told why in Polish, nothing counts as
// sent, no attachment file stays behind, nothing is printed and the password appears nowhere.
struct FailureCase
{
    const char *name;
    // The options of the fake server for this row; the test itself adds the password.
    FakeSmtpServer::Options server;
    bool connects;        // the account is proven
    const char *message;  // start of the text the user sees
    const char *cause;    // part of the cause shown
    bool unknown = false; // the message went out whole, unconfirmed
};

// MailTest is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class MailFailureTest : public MailTest, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(MailFailureTest, NothingCountsAsSentThatWasNot)
{
    const FailureCase &c = GetParam();
    FakeSmtpServer::Options o = c.server;
    // Ten characters and 54 times P make 64. The long run of P is searched for by itself at the
    // end.
    o.password = QString::fromUtf8("ąęśćżźńół;") + QString(54, 'P');
    ASSERT_EQ(o.password.size(), 64);
    FakeSmtpServer server(o);
    ASSERT_TRUE(server.isRunning());
    auto service = makeService();
    ASSERT_TRUE(service->prepare("N", "klient@firma.pl", "S", "B", false, true, false, true));
    const bool connected = connectTo(*service, server);
    // A row that fails while connecting never reaches the sending below. The checks after that
    // block hold for both kinds of rows.
    ASSERT_EQ(connected, c.connects);
    FakeSendable doc(configuration->getDataFolder(), "Faktura.pdf", samplePdf());
    if (connected) {
        EXPECT_FALSE(service->sendDocument(&doc, "0", "0"));
        // Tells a message that certainly was not sent from one that went out whole without an
        // answer.
        EXPECT_EQ(service->deliveryUnknown(), c.unknown);
        EXPECT_FALSE(QFileInfo::exists(doc.path())) << "the attachment file is private and gone";
        EXPECT_EQ(doc.printed, 0);
        // A message whose end went out is never sent a second time.
        if (c.unknown) {
            EXPECT_EQ(server.count("connections"), 1);
        }
    }
    // The server lists only messages it accepted, so the list is empty even in the row where the
    // end of the message went out before the connection dropped.
    EXPECT_TRUE(server.received().isEmpty());
    // Exactly one message per failure: a second attempt or a later step must not show another.
    ASSERT_EQ(recorder.texts().size(), 1) << recorder.texts().join('|').toStdString();
    const QString shown = recorder.texts().constFirst();
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.message))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.cause))) << shown.toStdString();
    // The transport's own (English) words go to the log only.
    static const QRegularExpression english(
        QStringLiteral("\\b(timed|timeout|failed|error|denied|certificate|not supported|"
                       "Operation|refused|server)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Only whole English words match, so the Polish "Serwer" and "Certyfikat" pass.
    EXPECT_FALSE(english.match(shown).hasMatch()) << shown.toStdString();
    EXPECT_FALSE(logger.errors.isEmpty());
    EXPECT_FALSE(everythingWritten().contains(o.password));
    // Catches a password whose Polish letters were changed or encoded on the way, which the search
    // for the whole text would miss.
    EXPECT_FALSE(everythingWritten().contains(QString(54, 'P')));
}

namespace {

// Starts from the default options and applies the change at once, so a row of the table names only
// what differs from a working server.
FakeSmtpServer::Options with(std::function<void(FakeSmtpServer::Options &)> change)
{
    FakeSmtpServer::Options o;
    change(o);
    return o;
}

// The test compares these three with the start of the message shown, so they may stop in the
// middle of a sentence. The first stands for trouble with the network or the server, the second
// for a refused account, and the third for an unknown outcome.
const char *const Connection = "Błąd połączenia. Proszę sprawdzić połączenie z internetem";
const char *const Login = "Błąd połączenia. Proszę sprawdzić e-mail nadawcy";
const char *const Unknown = "Nie wiadomo, czy wiadomość została dostarczona";

} // namespace

// A row with connects set to false fails while connecting and the others fail while sending. Only
// DroppedAfterItsEnd has an unknown outcome. The lambda at the end makes the row's name part of
// the test's name, so names have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, MailFailureTest,
    ::testing::Values(
        FailureCase{"RefusedLogin", with([](auto &o) { o.mode = "refuse-auth"; }), false, Login,
                    "Serwer poczty odrzucił adres nadawcy lub hasło (kod 535)."},
        FailureCase{"RefusedRecipient", with([](auto &o) {
                        o.mode = "refuse-rcpt";
                        // The refused address has to be the receiver the test prepares, because
                        // the message shown names it.
                        o.refuseAddress = "klient@firma.pl";
                    }),
                    true, Connection,
                    "Wiadomość nie została wysłana: Serwer poczty odrzucił adres odbiorcy "
                    "klient@firma.pl (kod 550)."},
        FailureCase{"RefusedMessage", with([](auto &o) { o.mode = "refuse-data"; }), true,
                    Connection,
                    "Wiadomość nie została wysłana: Serwer poczty odrzucił wiadomość (kod 554)."},
        FailureCase{"DroppedAfterItsEnd", with([](auto &o) { o.mode = "drop"; }), true, Unknown,
                    "Połączenie z serwerem poczty zostało przerwane.", true},
        FailureCase{"StallAtGreeting", with([](auto &o) {
                        // The greeting comes before any login, so connecting itself fails here.
                        // The stall of 3 s is longer than the 1 s wait that the expected text
                        // names.
                        o.stallAt = "greeting";
                        o.stallSeconds = 3;
                    }),
                    false, Connection, "Serwer poczty nie odpowiedział w ciągu 1 s."},
        FailureCase{"StallAtACommand", with([](auto &o) {
                        // The account is accepted first and the stall comes with the first command
                        // of the message. Its end has not gone out, so it is reported as not sent.
                        o.stallAt = "mail";
                        o.stallSeconds = 3;
                    }),
                    true, Connection,
                    "Wiadomość nie została wysłana: Serwer poczty nie odpowiedział w ciągu 1 s."},
        FailureCase{"NoStartTls", with([](auto &o) { o.tls = FakeSmtpServer::Tls::None; }), false,
                    Connection, "Serwer poczty nie obsługuje szyfrowania (STARTTLS)."},
        FailureCase{"UnknownAuthority", with([](auto &o) {
                        // The service does not know the authority behind this certificate, so
                        // connecting stops there. The next row has a certificate for another host
                        // and expects the same message.
                        o.certificate = FakeSmtpServer::Certificate::UnknownAuthority;
                    }),
                    false, Connection, "Certyfikat serwera poczty nie jest zaufany"},
        FailureCase{"OtherHost",
                    with([](auto &o) { o.certificate = FakeSmtpServer::Certificate::OtherHost; }),
                    false, Connection, "Certyfikat serwera poczty nie jest zaufany"}),
    [](const ::testing::TestParamInfo<FailureCase> &p) { return p.param.name; });

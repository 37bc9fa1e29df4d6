/*
 * Drives the mail dialog without a user and checks what it shows, remembers and reports. The tests
 * find its widgets by object name, set them, and call the click and exit handlers directly. Then
 * they read the dialog's result, the recorded messages, and the files that hold the options and
 * the password. The dialog takes these stored values when it is built, so a test has to write them
 * before the constructor runs. Where a connection is needed, a fake SMTP server on localhost
 * answers.
 */
#include "MailTestSupport.h"

#include <TFormMailServiceConfig.h>

#include <IniFile.h>
#include <TextUtilities.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>

namespace {

// Fills in the address, name, server, port, subject and body, but no password. That has to come
// from a stored file or be typed into the field by the test.
MailServiceSenderData senderFor(const FakeSmtpServer &server)
{
    MailServiceSenderData d;
    d.senderAddress = server.options().user;
    d.senderName = QString::fromUtf8("Zakład Usług");
    d.smtpServer = QStringLiteral("localhost");
    d.smtpPort = server.port();
    d.subject = QStringLiteral("Faktura <NR>");
    d.body = QString::fromUtf8("W załączniku przesyłam fakturę.\nPozdrawiam");
    return d;
}

} // namespace

class MailDialogTest : public MailTest
{
protected:
    void SetUp() override
    {
        MailTest::SetUp();
        // A failed ASSERT in the base SetUp() leaves only that function, so the configuration is
        // checked again before it is used.
        ASSERT_TRUE(configuration);
        // The dialog gets this same ini object, so a test can set an option before opening it and
        // read back what it stored.
        ini = createIniFile(configuration->getIniPath(), &logger);
    }

    ReleasePtr<IIniFile> ini;
};

TEST_F(MailDialogTest, EachKindOffersItsOwnOptions)
{
    struct Case
    {
        int kind;
        bool print;      // "Wydrukuj po wysłaniu" shown
        bool attachment; // "Dokument w załączniku" shown
        bool attached;   // ticked
        bool copy;       // "Wyślij kopię..." shown
        bool receiver;   // the receiver group shown
    };
    // Kinds 0 and 3 hide the attachment box but expect it ticked. Kinds 1, 2, 4 and 5 show it and
    // expect it unticked. Kind 6 keeps only the receiver group, and kind 7 shows none of the five.
    const Case cases[] = {
        {0, true, false, true, true, true},    {1, false, true, false, true, true},
        {2, false, true, false, true, true},   {3, true, false, true, true, true},
        {4, false, true, false, true, true},   {5, false, true, false, true, true},
        {6, false, false, false, false, true}, {7, false, false, false, false, false},
    };
    MailServiceSenderData sender;
    auto service = makeService();
    for (const Case &c : cases) {
        // The stored tick is set again for each kind, so that no pass depends on what an earlier
        // dialog left. The unticked boxes of kinds 1, 2, 4 and 5 show that the stored value does
        // not decide alone.
        ini->setBool("Admin", "checkAttachment", true);
        TFormMailServiceConfig dialog(nullptr, c.kind, "k@firma.pl", false, sender, &logger,
                                      ini.get(), configuration.get(), service.get());
        // A child widget counts as visible only when its window is shown, so without show() each
        // isVisible() below would be false.
        dialog.show();
        EXPECT_EQ(part<QCheckBox>(dialog, "checkPrint")->isVisible(), c.print) << c.kind;
        EXPECT_EQ(part<QCheckBox>(dialog, "checkAttachment")->isVisible(), c.attachment) << c.kind;
        EXPECT_EQ(part<QCheckBox>(dialog, "checkAttachment")->isChecked(), c.attached) << c.kind;
        EXPECT_EQ(part<QCheckBox>(dialog, "checkCopy")->isVisible(), c.copy) << c.kind;
        EXPECT_EQ(part<QWidget>(dialog, "panelReceiver")->isVisible(), c.receiver) << c.kind;
    }
}

TEST_F(MailDialogTest, ThePasswordIsRememberedPrivatelyAndReadBackWhole)
{
    FakeSmtpOptions o;
    // Ten characters and 54 more make 64, but in UTF-8 nine of them take two bytes, 73 bytes in
    // all. A limit counted in bytes would cut the end off.
    o.password = QString::fromUtf8("ąęśćżźńół;") + QString(54, 'x');
    FakeSmtpServer server(o);
    ASSERT_TRUE(server.isRunning());
    auto service = makeService();
    const QString path = configuration->getMailDataPath();
    {
        TFormMailServiceConfig dialog(nullptr, 0, "k@firma.pl", false, senderFor(server), &logger,
                                      ini.get(), configuration.get(), service.get());
        EXPECT_FALSE(part<QCheckBox>(dialog, "checkPassword")->isChecked());
        part<QLineEdit>(dialog, "edtNadawcaPassword")->setText(o.password);
        part<QCheckBox>(dialog, "checkPassword")->setChecked(true);
        // With the password box ticked, an accepted click also writes the password file. The block
        // ends the dialog before the file is looked at.
        dialog.sbtnMailClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << recorder.texts().join('|').toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    // Qt reports the rights of the owner and of the current user as separate bits, so both pairs
    // are named. An equal comparison also rules out rights for the group and others.
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_FALSE(TempDataFolder::readFile(path).contains(o.password.toUtf8()));
    EXPECT_EQ(readMailPassword(path), o.password);
    {
        TFormMailServiceConfig dialog(nullptr, 0, "k@firma.pl", false, senderFor(server), &logger,
                                      ini.get(), configuration.get(), service.get());
        EXPECT_EQ(part<QLineEdit>(dialog, "edtNadawcaPassword")->text(), o.password);
        EXPECT_TRUE(part<QCheckBox>(dialog, "checkPassword")->isChecked());
        // Accepting with the box unticked has to delete the stored file, not merely leave it as it
        // was.
        part<QCheckBox>(dialog, "checkPassword")->setChecked(false);
        dialog.sbtnMailClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(everythingWritten().contains(o.password));
}

TEST_F(MailDialogTest, TheLegacyPasswordFileIsUsedOnceAndDeleted)
{
    FakeSmtpServer server;
    ASSERT_TRUE(server.isRunning());
    const QString legacy = configuration->getPasswordIniPath();
    {
        // The inner block releases the ini object before the dialog opens, so the legacy file is
        // complete when it is read.
        ReleasePtr<IIniFile> file = createIniFile(legacy, &logger);
        file->setString("Mail", "Mail", server.options().password);
    }
    auto service = makeService();
    TFormMailServiceConfig dialog(nullptr, 0, "k@firma.pl", false, senderFor(server), &logger,
                                  ini.get(), configuration.get(), service.get());
    EXPECT_EQ(part<QLineEdit>(dialog, "edtNadawcaPassword")->text(), server.options().password);
    EXPECT_TRUE(part<QCheckBox>(dialog, "checkPassword")->isChecked());
    // The accepted click moves the password over: the legacy file is gone afterwards, and the mail
    // data file holds the same text for the next dialog.
    dialog.sbtnMailClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_EQ(readMailPassword(configuration->getMailDataPath()), server.options().password);
}

TEST_F(MailDialogTest, APortThatIsNoPortIsRefusedBeforeAnyConnection)
{
    FakeSmtpServer server;
    ASSERT_TRUE(server.isRunning());
    auto service = makeService();
    // The four cases are a text, a number below the range 1 to 65535, one above it, and an empty
    // field.
    for (const char *port : {"abc", "0", "70000", ""}) {
        // Each pass has its own recorder, so the check for exactly one message counts this port
        // alone.
        MessageRecorder shown;
        TFormMailServiceConfig dialog(nullptr, 0, "k@firma.pl", false, senderFor(server), &logger,
                                      ini.get(), configuration.get(), service.get());
        part<QLineEdit>(dialog, "edtNadawcaPort")->setText(QString::fromLatin1(port));
        part<QLineEdit>(dialog, "edtNadawcaPassword")->setText(server.options().password);
        dialog.sbtnMailClick();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << port;
        ASSERT_EQ(shown.texts().size(), 1) << port;
        EXPECT_TRUE(shown.texts()[0].startsWith(QString::fromUtf8("Błąd połączenia."))) << port;
        // The button has to be usable again after a refusal, so that the user can correct the port
        // and retry in the same dialog.
        EXPECT_TRUE(part<QPushButton>(dialog, "sbtnMail")->isEnabled());
    }
    // No connection over all four passes shows that the port is checked before the network is
    // touched.
    EXPECT_EQ(server.count("connections"), 0);
}

TEST_F(MailDialogTest, AFailedAccountKeepsTheDialogOpenAndTheFilesUnchanged)
{
    FakeSmtpOptions o;
    o.mode = "refuse-auth";
    FakeSmtpServer server(o);
    ASSERT_TRUE(server.isRunning());
    auto service = makeService();
    const QString path = configuration->getMailDataPath();
    // An older password is stored first, so the test can tell an untouched file from one that was
    // overwritten with the refused "nowe".
    ASSERT_TRUE(writeMailPassword(path, "stare"));
    TFormMailServiceConfig dialog(nullptr, 0, "k@firma.pl", false, senderFor(server), &logger,
                                  ini.get(), configuration.get(), service.get());
    part<QLineEdit>(dialog, "edtNadawcaPassword")->setText("nowe");
    part<QCheckBox>(dialog, "checkCopy")->setChecked(true);
    dialog.sbtnMailClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(readMailPassword(path), "stare");
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts()[0].startsWith(
        QString::fromUtf8("Błąd połączenia. Proszę sprawdzić e-mail nadawcy")));
    // The options are remembered either way.
    EXPECT_TRUE(ini->getBool("Admin", "em_kopia", false));
}

TEST_F(MailDialogTest, AFullyFilledDialogOpensCollapsedWithItsSummary)
{
    FakeSmtpServer server;
    auto service = makeService();
    ASSERT_TRUE(writeMailPassword(configuration->getMailDataPath(), "x"));
    TFormMailServiceConfig dialog(nullptr, 0, "k@firma.pl", false, senderFor(server), &logger,
                                  ini.get(), configuration.get(), service.get());
    dialog.show();
    // The address, server, port, subject, body and a stored password are all there, so the dialog
    // has nothing left to ask and opens collapsed.
    EXPECT_TRUE(dialog.isCollapsed());
    // The summary is the subject, a colon and the first line of the body with "..." added. That
    // line ends in its own full stop, hence four dots; the second line, "Pozdrawiam", is left out.
    EXPECT_EQ(part<QLabel>(dialog, "lblMailContent")->text(),
              QString::fromUtf8("Faktura <NR>: W załączniku przesyłam fakturę...."));
    EXPECT_EQ(part<QLabel>(dialog, "lblSender")->text(), server.options().user);
    dialog.btnMaximizeClick();
    EXPECT_TRUE(part<QLineEdit>(dialog, "edtMailTemat")->isVisible());
}

TEST_F(MailDialogTest, AKnownProviderFillsServerAndPortOnlyWhenEmpty)
{
    MailServiceSenderData sender;
    auto service = makeService();
    TFormMailServiceConfig dialog(nullptr, 0, "", false, sender, &logger, ini.get(),
                                  configuration.get(), service.get());
    part<QLineEdit>(dialog, "edtNadawcaMail")->setText("jan@gmail.com");
    // A port of 0 counts as not filled in, so the provider's 465 may replace it.
    part<QLineEdit>(dialog, "edtNadawcaPort")->setText("0");
    dialog.edtNadawcaMailExit();
    EXPECT_FALSE(part<QLineEdit>(dialog, "edtNadawcaServer")->text().isEmpty());
    EXPECT_EQ(part<QLineEdit>(dialog, "edtNadawcaPort")->text(), "465");
    // An address with nothing after its last dot is refused and the field emptied. The recorder
    // holds only this one message, so the valid address before it raised none.
    part<QLineEdit>(dialog, "edtNadawcaMail")->setText("a@b.");
    dialog.edtNadawcaMailExit();
    EXPECT_EQ(recorder.texts(), QStringList{"Wybrano niewłaściwy adres e-mail"});
    EXPECT_TRUE(part<QLineEdit>(dialog, "edtNadawcaMail")->text().isEmpty());
}

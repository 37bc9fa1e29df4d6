// Pictures of the input dialogs and information windows for a person to look at: Polish
// letters and nothing cut off. Written only when GARVANTO_SHOTS_DIR names a folder.

#include <ConfigurationFactory.h>
#include <IConfigurableList.h>
#include <IMemoBox.h>
#include <ITextBox.h>
#include <InformationWindows.h>
#include <MessageCatalogue.h>
#include <QtMessagePresenters.h>
#include <TCheckListBoxTav.h>
#include <TFormAbout.h>
#include <TFormAnnouncement.h>
#include <TFormCheckListBox.h>
#include <TFormCloadInfo.h>
#include <TFormGreetings.h>
#include <TFormMemoBox.h>
#include <TFormNewDocument.h>
#include <TFormSelectDirectory.h>
#include <TFormSplashScreen.h>
#include <TFormTextBox.h>
#include <TProgressBarForm.h>

#include <LayoutSettled.h>
#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QTest>

#include <functional>
#include <memory>

namespace {

class ShotTextBox : public ITextBox
{
public:
    void release() override {}
    QString getCaption() const override { return QStringLiteral("Zmiana hasła użytkownika"); }
    QString getPrompt() const override
    {
        // The phrase in brackets contains all nine Polish letters with diacritics, so one picture
        // shows whether the font and encoding carry them.
        return QStringLiteral("Podaj nowe hasło (zażółć gęślą jaźń):");
    }
    int getMaxLength() const override { return 30; }
    bool isPasswordMode() const override { return false; }
    bool accept(const QString &) override { return true; }
};

// Gives the memo dialog a caption and a text with Polish letters. Saving reports success but keeps
// nothing.
class ShotMemoBox : public IMemoBox
{
public:
    void release() override {}
    QString getCaption() override { return QStringLiteral("Notatka kontrahenta: Łódź Żółw"); }
    QString getText() override
    {
        // Two lines show how the memo breaks text, and the second has the Polish letters as
        // capitals, whose accents stand highest and are the first to be cut off.
        return QStringLiteral("Klient płaci przelewem w ciągu 14 dni.\nZAŻÓŁĆ GĘŚLĄ JAŹŃ");
    }
    int getMaxLength() override { return 250; }
    bool save(const QString &) override { return true; }
};

// Fills the check list with sample payment forms and ignores requests to save or add, so taking
// the picture changes no settings.
class ShotList : public IConfigurableList
{
public:
    void release() override {}
    void fillCheckListBox(TCheckListBoxTav *box) override
    {
        // Emptying the box first keeps the list at four entries even if it is filled more than
        // once. Three are ticked and one is not, so both states can be seen.
        box->clear();
        box->addCheckItem(QStringLiteral("gotówka"), true);
        box->addCheckItem(QStringLiteral("przelew"), true);
        box->addCheckItem(QStringLiteral("karta płatnicza"), false);
        box->addCheckItem(QStringLiteral("kompensata należności"), true);
    }
    void fillComboBox(QComboBox *) override {}
    void fillStrings(QStringList &) override {}
    void saveFromCheckListBox(TCheckListBoxTav *) override {}
    void addEntry(const QString &) override {}
    void adjustDialog(TFormCheckListBox *) override {}
    QString getCaption() override { return QStringLiteral("Konfiguracja form płatności"); }
    bool isCustomEntryAllowed() override { return true; }
    QString getCustomEntryHint() override
    {
        return QStringLiteral("Własna ilość dni: np. 3 lub 5");
    }
};

// Stands in for support mail in the About window: no dialog opens and nothing is sent. The schema
// version is a constant, so no database has to be read for the picture.
class ShotMail : public ISupportMail
{
public:
    bool showSupportMailDialog(QWidget *) override { return false; }
    void appendToBody(const QString &) override {}
    void send(const QStringList &) override {}
    int readSchemaVersion() override { return 207; }
    QString getDatabasePath() override { return QString(); }
};

// Shows the window, waits until it is on screen and its layouts have come to rest, then saves it
// as a PNG named after the given name. The folder must already exist, since saving an image does
// not create one. A failed ASSERT returns from this helper alone, so the test goes on with the
// next window.
void grab(QWidget &window, const QString &folder, const QString &name)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << name.toStdString();
    // A window can be exposed while its layouts are still moving. A picture taken then could show
    // cut text that a user would never see.
    ASSERT_TRUE(layoutsSettled()) << name.toStdString();
    // An EXPECT lets the function run on after a failed save, so the window is still hidden before
    // the next one is shown.
    EXPECT_TRUE(window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")))
        << name.toStdString();
    window.hide();
}

} // namespace

// Takes the pictures one after another from windows built with sample data. The assertions cover
// the showing and saving; whether the text looks right is left to the person who opens the files.
TEST(DialogScreenshots, EveryInputDialogAndInformationWindow)
{
    const QString folder = qEnvironmentVariable("GARVANTO_SHOTS_DIR");
    // An ordinary test run ends here as skipped, before a window or a folder is created.
    if (folder.isEmpty())
        GTEST_SKIP() << "GARVANTO_SHOTS_DIR not set";
    QDir().mkpath(folder);
    // Declared before the configuration and the windows that get its path, so the folder is
    // destroyed after them.
    TempDataFolder data;
    auto configuration = createConfiguration(1, QStringLiteral("2026.8"), data.path());
    ASSERT_TRUE(configuration);

    // These objects come before the dialogs that receive their addresses. Locals are destroyed in
    // reverse order, so each dialog goes first.
    ShotTextBox textBox;
    ShotMemoBox memoBox;
    ShotList list;
    ShotMail mail;

    TFormTextBox text(nullptr, &textBox, QStringLiteral("Zażółć"));
    grab(text, folder, QStringLiteral("TFormTextBox"));
    TFormMemoBox memo(nullptr, &memoBox);
    grab(memo, folder, QStringLiteral("TFormMemoBox"));
    TFormCheckListBox checks(nullptr, &list);
    grab(checks, folder, QStringLiteral("TFormCheckListBox"));
    TFormSelectDirectory directory(nullptr, data.path(), data.path());
    grab(directory, folder, QStringLiteral("TFormSelectDirectory"));
    TFormNewDocument newDocument(nullptr, 3, true);
    grab(newDocument, folder, QStringLiteral("TFormNewDocument"));
    TProgressBarForm progress(nullptr, QStringLiteral("Trwa archiwizacja bazy danych…"));
    // Moves the bar before the picture is taken, so that it shows some progress.
    progress.step(40);
    grab(progress, folder, QStringLiteral("TProgressBarForm"));
    TFormAbout about(nullptr, configuration.get(), &mail);
    grab(about, folder, QStringLiteral("TFormAbout"));
    TFormAnnouncement announcement(
        nullptr,
        QStringLiteral("Od 1 lutego obowiązuje nowa wersja struktury JPK_V7M. "
                       "Zaktualizuj program przed wysłaniem pliku za styczeń.\n"
                       "Źródło: Ministerstwo Finansów, zażółć gęślą jaźń."),
        200);
    grab(announcement, folder, QStringLiteral("TFormAnnouncement"));
    // Only the product with code 0 has a what's-new text.
    auto withNews = createConfiguration(0, QStringLiteral("2026.8"), data.path());
    // The window below gets the raw pointer, so the test stops here if no configuration was made.
    ASSERT_TRUE(withNews);
    TFormGreetings greetings(nullptr, withNews.get());
    grab(greetings, folder, QStringLiteral("TFormGreetings"));
    TFormCloadInfo dropbox(nullptr, QStringLiteral("Dropbox"));
    grab(dropbox, folder, QStringLiteral("TFormCloadInfo"));

    // The start while another workstation upgrades the shared database, past the long wait.
    TFormSplashScreen splash(nullptr, 1);
    splash.showStatus(QStringLiteral("Aktualizacja bazy danych…"));
    splash.showOtherUpgrade(QStringLiteral("KASA-2 (użytkownik jan), od 10:02:41"), true);
    grab(splash, folder, QStringLiteral("TFormSplashScreen-otherUpgrade"));

    // A lost database server, told at once and again while it stays away, with the widest
    // real server name and path.
    const QString where = QStringLiteral("\u201Eserwer-warsztat.lokalna-siec.pl\u201D (baza "
                                         "\u201E/var/lib/firebird/3.0/data/Garvanto Zelto/"
                                         "Veverad.fdb\u201D)");
    // Each row holds a message number, the detail to put into its text and the file name of the
    // picture. Message 280 gets the server with its database path, 281 the server with the error
    // text of the connection.
    const struct
    {
        int number;
        QString extra;
        const char *name;
    } lost[] = {
        {280, where, "message-280"},
        {281,
         QStringLiteral("\u201Eserwer-warsztat.lokalna-siec.pl\u201D: Unable to complete network "
                        "request to host \"serwer-warsztat.lokalna-siec.pl\". Failed to "
                        "establish a connection."),
         "message-281"},
    };
    for (const auto &message : lost) {
        // The pair carries what the box is built from: its first member goes in unchanged, and the
        // second is the text with the detail filled in.
        const Information information = getMessageInformation(message.number, message.extra);
        // The box is owned by this turn of the loop and is deleted at its end. It is shown through
        // grab and not with exec, which would wait for someone to press a button.
        std::unique_ptr<QMessageBox> box
            = createMessageBox(information.first, QStringLiteral("Błąd aplikacji!"),
                               information.second);
        ASSERT_TRUE(box);
        grab(*box, folder, QString::fromLatin1(message.name));
    }
}

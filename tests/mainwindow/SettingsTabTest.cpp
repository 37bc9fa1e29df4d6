/*
 * Drives the settings page of the main window through its real controls and checks what arrives in
 * the ini file, the database, the print settings, the archives and the next start. Values go in
 * mostly through setThroughControl and come back through shownValue, iniText or the services'
 * getters. Fixtures plant ini values in beforeInitAfterLogin, so the window meets them as if an
 * earlier run had stored them; restart() then closes that window and builds another over the same
 * services. Answers to dialogs and questions have to be queued before the click or tick that opens
 * them, because the call returns only after the dialog is gone.
 */
#include "MainWindowFixture.h"
#include "ModalAnswer.h"

#include <FakeHttpServer.h>
#include <PdfText.h>

#include <Colors.h>
#include <ExternalPrograms.h>
#include <FakturyPrintSettings.h>
#include <IConfiguration.h>
#include <IExportImport.h>
#include <IIniFile.h>
#include <IPassword.h>
#include <ISettings.h>
#include <CurrenciesF.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <TCheckBoxTav.h>
#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TEditTav.h>
#include <IssueItemsPanel.h>
#include <TFormMain.h>
#include <TFormReports.h>
#include <TIssueTab.h>
#include <TFormTextBox.h>
#include <TRadioGroupTav.h>
#include <Ware.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Takes the text half of the catalogue entry, so the tests compare with the catalogue's wording
// and not with a copy of it. The extra text is passed on to the catalogue, as the archive path is
// for message 23.
QString messageText(int number, const QString &extra = QString())
{
    return getMessageInformation(number, extra).second;
}

// The settings tab with its peers on loopback: the version file and the exchange-rate
// services answer from a fake server, and no automatic archive is due today unless a test
// asks for one.
class SettingsTabTest : public MainWindowTest
{
protected:
    // Derived fixtures call this version first and then write their own keys, so for a key set in
    // both places the later write wins. AutoArchiveTest depends on that for the date of the local
    // archive.
    void beforeInitAfterLogin() override
    {
        // The version address is a complete file address, while the two bank entries hold only the
        // server's base: the rate requests add their own path, which begins with
        // /api/exchangerates.
        ini->setString(QStringLiteral("Admin"), QStringLiteral("VersionFileAddress"),
                       server.url(QStringLiteral("/wersja.txt")));
        ini->setString(QStringLiteral("Kursy"), QStringLiteral("AdresNBP"), server.baseUrl());
        ini->setString(QStringLiteral("Kursy"), QStringLiteral("AdresECB"), server.baseUrl());
        // All three archive targets are stamped with the day the test clock shows. This keeps the
        // daily and weekly archives quiet, but not an archive at every close, which is made
        // whatever the date.
        for (const char *target : {"local", "dropbox", "google"})
            ini->setDate(QStringLiteral("Admin"),
                         QStringLiteral("Data_archiwizacji_") + QLatin1String(target),
                         QDate(2026, 3, 15));
    }

    // The next start of the program: a new window over the same data folder (the window
    // is closed first unless the test closed it already).
    void restart()
    {
        // A test that has to look at or damage files between two runs closes the window itself;
        // the visibility check then keeps the closing work from being started here a second time.
        if (window->isVisible())
            window->close();
        // The old window is destroyed before the new one is built. Assigning the new one directly
        // would construct it first, and for a moment two windows would share the same data.
        // Control pointers taken before this point dangle afterwards and must be looked up again.
        window.reset();
        window = std::make_unique<TFormMain>();
        // Only the window is new. The services belong to the fixture, are lent as plain pointers
        // and carry their state over the restart.
        window->init(configuration.get(), postCodes.get(), settings.get(), &logger,
                     mailService.get(), ini.get(), printSettings.get(), exportImport.get());
        // The rate download at start reaches the loopback server on a machine without a
        // network interface too.
        window->issueTab()->currencies()->setConnectionCheck([] { return true; });
        window->show();
        // The start-up work, such as the rate download and the version check, happens in this
        // call, so the connection check above has to be replaced before it.
        window->initAfterLogin();
    }

    // The fallback word separates a key that was never written from one stored as empty text, and
    // it shows up in the failure message.
    QString iniText(const QString &section, const QString &key)
    {
        return ini->getString(section, key, QStringLiteral("<missing>"));
    }

    // A member of the fixture, so every test starts with its own replies and its own list of
    // received requests.
    FakeHttpServer server;
};

// How a row of the settings table is set through its control and read back.
struct SettingRow
{
    // The object name under which findChild looks the control up in the window.
    const char *control;
    // Section and key do not follow from the control's name (checkKolorujFaktury sits in Admin,
    // checkWhiteList in Main), so each row spells out both.
    const char *section;
    const char *key;
    // Check boxes "1"/"0", radio groups the entry index, combos and edits their text; a text
    // beginning with "@/" is a folder below the test's data folder.
    const char *value;
    // What the ini holds after the close.
    const char *stored;
};

// The rows are applied from top to bottom in one window with their handlers running. A further
// setting can be covered by a further row as long as setThroughControl and shownValue know the
// class of its control.
const SettingRow kSettingRows[] = {
    {"cbbVatRate", "Admin", "DomyslnyVatWart", "8", "8"},
    {"checkMagazyn", "Admin", "Magazyn", "1", "1"},
    {"chkKursy", "Admin", "Kursy", "1", "1"},
    {"checkTerminPlatnosci", "Admin", "sdata", "1", "1"},
    {"checkKolorPodswietlenia", "Main", "Podswietlenie", "0", "0"},
    {"cbbColorPicker", "Main", "PodswietlenieKolor", "lila", "lila"},
    {"checkKolorujFaktury", "Admin", "checkKolorujFaktury", "0", "0"},
    {"checkWhiteList", "Main", "checkWhiteList", "0", "0"},
    {"chkAutoPDF", "Admin", "autoPDF", "1", "1"},
    {"edtPDFPath", "Admin", "pdfpath", "@/pdf", "@/pdf"},
    {"rgWydrukNaPapierze", "Admin", "Wydruk", "1", "1"},
    // The typed margin is rewritten with two decimals.
    {"edtPaperMargin", "Admin", "PapierFirmowy", "3", "3,00"},
    {"cbbRozmiarCzcionki", "Admin", "Rozmiar", "12", "12"},
    {"cbbStylNaglowkaDokumentu", "Admin", "StylFaktury", "lustrzany (numer po prawej)",
     "lustrzany (numer po prawej)"},
    {"chkStopka", "Main", "chkStopka", "1", "1"},
    {"checkSaldo", "Admin", "Saldo", "1", "1"},
    {"checkExtraKolumny", "Main", "Kolumny", "1", "1"},
    {"checkZaplacona", "Main", "Zaplacona", "0", "0"},
    {"checkNettoPrzedRabatem", "Admin", "NettoPrzedRabatem", "1", "1"},
    {"chkAutomatedSplitPayment", "Main", "chkAutomatedSplitPayment", "1", "1"},
    {"rgArchiwizacja1", "Admin", "rgArchiwizacja1", "4", "4"},
    {"edtArchiwizacja", "Admin", "sciezka", "@/archiwum", "@/archiwum"},
    {"checkArchiwizacjaDropbox", "Clouds", "Dropbox", "1", "1"},
    {"edtArchiwizacjaDropbox", "Clouds", "sciezkaDropbox", "@/dropbox", "@/dropbox"},
    {"checkArchiwizacjaGoogle", "Clouds", "Google", "1", "1"},
    {"edtArchiwizacjaGoogle", "Clouds", "sciezkaGoogle", "@/google", "@/google"},
    {"rgArchiwizacjaChmura", "Clouds", "czasArchiwizacji", "2", "2"},
    {"chkManualDbArchivizationPath", "Admin", "useManualDbArchivizationPath", "1", "1"},
    {"edtManualDbArchivizationPath", "Admin", "ManualDbArchivizationPath", "@/reczne",
     "@/reczne"},
    {"chkAktualizacja", "Admin", "Aktualizacja", "1", "1"},
    {"checkNaglowekPkwiu", "Towary", "bNaglowek", "1", "1"},
    {"cbPkwiuReplacement", "Towary", "PkwiuReplacement", "CN", "CN"},
    {"checkNaglowekMiara", "Towary", "bNaglowek1", "1", "1"},
    {"edtNaglowekMiara", "Towary", "sNaglowek1", "J.m.", "J.m."},
};

// Only the "@" is cut off and the slash stays: with the data folder /tmp/t, "@/pdf" becomes
// /tmp/t/pdf. Text without the prefix comes back unchanged, so the function can be applied to
// every row.
QString resolved(const QString &text, const QString &dataFolder)
{
    return text.startsWith(QLatin1String("@/")) ? dataFolder + text.mid(1) : text;
}

// Sets the control as the user's input would, its handler included.
void setThroughControl(QWidget *control, const QString &value)
{
    // No signal is raised by hand for a check box, because setChecked itself reports a change.
    // Setting the state the box already has reports nothing, so no handler runs then.
    if (auto *box = qobject_cast<TCheckBoxTav *>(control)) {
        box->setChecked(value == QLatin1String("1"));
    } else if (auto *radio = qobject_cast<TRadioGroupTav *>(control)) {
        radio->setItemIndex(value.toInt());
        // Raised explicitly so that the handler runs even when the index was already the wanted
        // one.
        Q_EMIT radio->OnClick();
    } else if (auto *combo = qobject_cast<TComboBoxTav *>(control)) {
        const int index = combo->findText(value);
        // findText gives -1 for text that is not in the list. Such text is typed into the edit
        // part, which works only for an editable combo; on any other the call changes nothing and
        // the later comparison fails.
        if (index >= 0)
            combo->setCurrentIndex(index);
        else
            combo->setEditText(value);
        // Change first, then exit, in the order a user causes them. Handlers on either signal
        // therefore run, whether they react to the choice or tidy up the text on leaving.
        Q_EMIT combo->OnChange();
        Q_EMIT combo->OnExit();
    } else if (auto *edit = qobject_cast<TEditTav *>(control)) {
        edit->setText(value);
        // setText moves no focus, so leaving the field has to be signalled separately.
        Q_EMIT edit->OnExit();
    }
}

// The counterpart of setThroughControl, giving values in the notation of the table: "1" or "0",
// the entry index, or the text.
QString shownValue(QWidget *control)
{
    if (auto *box = qobject_cast<TCheckBoxTav *>(control))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *radio = qobject_cast<TRadioGroupTav *>(control))
        return QString::number(radio->ItemIndex());
    if (auto *combo = qobject_cast<TComboBoxTav *>(control))
        return combo->currentText();
    if (auto *edit = qobject_cast<TEditTav *>(control))
        return edit->text();
    // A null pointer ends here too, since each qobject_cast of null gives null. A misspelt control
    // name thus fails the comparison with readable text instead of crashing the test.
    return QStringLiteral("<unknown control>");
}

} // namespace

// ---- Every row set, closed, started again ------------------------------------------------

TEST_F(SettingsTabTest, EverySettingSurvivesARestart)
{
    // The row chkAktualizacja makes the next start ask for this file, so the answer has to be in
    // place before restart(). It equals the running version, hence the caption "Przeinstaluj"
    // expected further down.
    server.reply("GET", "/wersja.txt", 200, "2026.08");
    // The folders behind the "@/" rows exist before a control names them, so the rows exercise
    // valid paths and not the handling of missing ones.
    for (const char *sub : {"pdf", "archiwum", "dropbox", "google", "reczne"})
        QDir().mkpath(folder.path() + u'/' + QLatin1String(sub));

    // All rows are set before the single restart. A handler that disturbs the setting of another
    // row therefore shows up in the second loop, even though each row passed here on its own.
    for (const SettingRow &row : kSettingRows) {
        auto *control = window->findChild<QWidget *>(QString::fromLatin1(row.control));
        ASSERT_NE(control, nullptr) << row.control;
        const QString value = resolved(QString::fromUtf8(row.value), folder.path());
        setThroughControl(control, value);
        // Compared with the stored form, not the typed one: after "3" the margin control must
        // already read "3,00", before any close.
        EXPECT_EQ(shownValue(control), resolved(QString::fromUtf8(row.stored), folder.path()))
            << row.control;
    }
    // Not a row of the table because the footer text is kept in the database, in UWAGI.STOPKA, and
    // not in the ini.
    auto *footer = child<TEditTav>("edtStopka");
    footer->setText(QStringLiteral("Dziękujemy za zakupy"));
    Q_EMIT footer->OnExit();

    restart();

    // Each row is checked in two places: a wrong ini value points to the saving, while a correct
    // ini value with a wrong control points to the loading. The controls are looked up again
    // because the earlier ones went with the old window.
    for (const SettingRow &row : kSettingRows) {
        const QString stored = resolved(QString::fromUtf8(row.stored), folder.path());
        EXPECT_EQ(iniText(QString::fromLatin1(row.section), QString::fromLatin1(row.key)), stored)
            << row.control;
        auto *control = window->findChild<QWidget *>(QString::fromLatin1(row.control));
        ASSERT_NE(control, nullptr) << row.control;
        EXPECT_EQ(shownValue(control), stored) << row.control << " after the restart";
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT STOPKA FROM UWAGI")),
              QStringLiteral("Dziękujemy za zakupy"));
    EXPECT_EQ(child<TEditTav>("edtStopka")->text(), QStringLiteral("Dziękujemy za zakupy"));

    // The loaded values reached the services as the user's input did.
    EXPECT_TRUE(Ware::isStockEnabled());
    EXPECT_TRUE(printSettings->isAutoSavePdf());
    EXPECT_EQ(printSettings->getPdfFolder(), folder.path() + QStringLiteral("/pdf"));
    // 3,00 centimetres on the page are 30 millimetres in the print settings. The value counts only
    // because the rows also chose paper kind 1; with kind 0 the margin would be 10.
    EXPECT_FLOAT_EQ(printSettings->getTopMargin(), 30.0f);
    EXPECT_EQ(printSettings->getFontSize(), 12);
    EXPECT_TRUE(printSettings->isMirroredHeader());
    EXPECT_EQ(printSettings->getFooterText(), QStringLiteral("Dziękujemy za zakupy"));
    EXPECT_TRUE(printSettings->isPrintBalance());
    EXPECT_TRUE(printSettings->isPrintExtraNetGross());
    EXPECT_FALSE(printSettings->isPrintPaidField());
    EXPECT_TRUE(printSettings->isPrintNetBeforeDiscount());
    EXPECT_TRUE(printSettings->isAutoSplitPayment());
    EXPECT_TRUE(printSettings->isPrintDateAtPaymentTerm());
    EXPECT_EQ(printSettings->getPkwiuColumnCaption(), QStringLiteral("CN"));
    EXPECT_EQ(printSettings->getUnitColumnCaption(), QStringLiteral("J.m."));
    // The rows stored the colour "lila" but turned highlighting off, so the name survives in the
    // ini while the colour in effect is the plain window colour.
    EXPECT_EQ(getColors()->getColor(), clWindow) << "highlighting was switched off";
    // The start-up checks ran against the loopback peers.
    EXPECT_EQ(child<QAbstractButton>("pnlAktualizuj")->text(), QStringLiteral("Przeinstaluj"));
    bool ratesAsked = false;
    // rfind with start position 0 can match only at the very beginning, which makes it a prefix
    // test. Any one rate request is enough, whatever follows the prefix.
    for (const auto &request : server.requests())
        ratesAsked = ratesAsked || request.path.rfind("/api/exchangerates", 0) == 0;
    EXPECT_TRUE(ratesAsked) << "chkKursy downloads the rates at start";
}

// ---- Stored values that no control can show ---------------------------------------------

struct UnreadableCase
{
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters, digits or underscores only.
    const char *name;
    const char *section;
    const char *key;
    const char *stored;
    const char *control;
    const char *shown;
};

// Plants one value that its control cannot show before the window loads its settings. The second
// base class provides GetParam, which works already in the start-up hook and not only in the test
// body.
class UnreadableSettingTest : public SettingsTabTest,
                              public ::testing::WithParamInterface<UnreadableCase>
{
protected:
    void beforeInitAfterLogin() override
    {
        // The base version goes first so that the loopback addresses are in place and the writes
        // below are the last word on their keys.
        SettingsTabTest::beforeInitAfterLogin();
        // A neighbour that must keep its value whatever happens to the damaged one.
        ini->setString(QStringLiteral("Admin"), QStringLiteral("Saldo"), QStringLiteral("1"));
        ini->setString(QString::fromLatin1(GetParam().section), QString::fromLatin1(GetParam().key),
                       QString::fromUtf8(GetParam().stored));
    }
};

// The neighbouring Saldo setting is checked on its control and in the print service, so a load
// that goes wrong at the damaged value and skips what follows can be noticed.
TEST_P(UnreadableSettingTest, TakesTheDefaultAndKeepsTheRest)
{
    const UnreadableCase &c = GetParam();
    EXPECT_EQ(shownValue(window->findChild<QWidget *>(QString::fromLatin1(c.control))),
              QString::fromUtf8(c.shown));
    EXPECT_TRUE(child<TCheckBoxTav>("checkSaldo")->isChecked());
    EXPECT_TRUE(printSettings->isPrintBalance());
}

// The font size fails in two ways, as text that is no number and as a number the list lacks, and
// both end at 9. Colours are stored by name, so "7" is simply an unknown name, while the language
// is stored as an index and 7 lies past its end.
INSTANTIATE_TEST_SUITE_P(
    Values, UnreadableSettingTest,
    ::testing::Values(
        UnreadableCase{"FontSizeNoNumber", "Admin", "Rozmiar", "abc", "cbbRozmiarCzcionki", "9"},
        UnreadableCase{"FontSizeOffTheList", "Admin", "Rozmiar", "99", "cbbRozmiarCzcionki", "9"},
        UnreadableCase{"HeaderStyleUnknown", "Admin", "StylFaktury", "ukośny",
                       "cbbStylNaglowkaDokumentu", "standardowy"},
        UnreadableCase{"ColourUnknown", "Main", "PodswietlenieKolor", "7",
                       "cbbColorPicker", "kremowy"},
        // A stored language beyond the list leaves the program in Polish.
        UnreadableCase{"LanguageSeven", "GlobalDictionary", "CurrentLanguage", "7",
                       "lcbSelectLanguage", "polski"}),
    [](const auto &test) { return std::string(test.param.name); });

// One stored margin in centimetres with a decimal comma, the text the control makes of it, and the
// resulting top margin.
struct MarginCase
{
    const char *name;
    const char *stored;
    const char *shown;
    // Ten times the centimetres shown: "12,00" gives 120 and "2,50" gives 25.
    float millimetres;
};

class MarginTest : public SettingsTabTest, public ::testing::WithParamInterface<MarginCase>
{
protected:
    void beforeInitAfterLogin() override
    {
        SettingsTabTest::beforeInitAfterLogin();
        // Selects the letterhead. Without it the margin control is disabled and the top margin is
        // 10 millimetres, so the cases "Twelve" and "Comma" could not pass.
        ini->setInt(QStringLiteral("Admin"), QStringLiteral("Wydruk"), 1);
        ini->setString(QStringLiteral("Admin"), QStringLiteral("PapierFirmowy"),
                       QString::fromUtf8(GetParam().stored));
    }
};

// The floor is tested on loading here: no control is touched, so both the corrected text and the
// print setting come from the start-up alone.
TEST_P(MarginTest, LetterheadMarginIsAtLeastOneCentimetre)
{
    EXPECT_EQ(child<TComboBoxTav>("edtPaperMargin")->currentText(),
              QString::fromUtf8(GetParam().shown));
    EXPECT_TRUE(child<TComboBoxTav>("edtPaperMargin")->isEnabled());
    EXPECT_FLOAT_EQ(printSettings->getTopMargin(), GetParam().millimetres);
}

// "0,5" and "-1" lie below the floor and "abc" is no number; all three become "1,00", which is 10
// millimetres. Values above the floor keep their size and change only in notation, as "12" to
// "12,00".
INSTANTIATE_TEST_SUITE_P(Values, MarginTest,
                         ::testing::Values(MarginCase{"HalfBecomesOne", "0,5", "1,00", 10.0f},
                                           MarginCase{"Twelve", "12", "12,00", 120.0f},
                                           MarginCase{"Negative", "-1", "1,00", 10.0f},
                                           MarginCase{"Letters", "abc", "1,00", 10.0f},
                                           MarginCase{"Comma", "2,50", "2,50", 25.0f}),
                         [](const auto &test) { return std::string(test.param.name); });

// ---- Effects of single settings ------------------------------------------------------------

TEST_F(SettingsTabTest, PlainPaperIgnoresTheMarginAndDisablesIt)
{
    // The letterhead comes first because the margin counts only with it; 4,00 centimetres then
    // give 40 millimetres. Going back to plain paper drops the 40 and returns to 10.
    setThroughControl(child<QWidget>("rgWydrukNaPapierze"), QStringLiteral("1"));
    setThroughControl(child<QWidget>("edtPaperMargin"), QStringLiteral("4,00"));
    EXPECT_FLOAT_EQ(printSettings->getTopMargin(), 40.0f);
    setThroughControl(child<QWidget>("rgWydrukNaPapierze"), QStringLiteral("0"));
    EXPECT_FALSE(child<TComboBoxTav>("edtPaperMargin")->isEnabled());
    EXPECT_FLOAT_EQ(printSettings->getTopMargin(), 10.0f);
}

// At a wide window, the default size and the smallest, every caption of the page is whole:
// no button, check box, radio button, label or group title gets less width than its text
// needs (the page scrolls instead); from the default width up it needs no sideways
// scrolling. GARVANTO_SCREENSHOT_DIR keeps a picture of each.
TEST_F(SettingsTabTest, EveryCaptionIsWholeOnASmallScreen)
{
    // Leaves any maximised state so that the sizes requested below can take effect.
    window->showNormal();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Ustawienia);
    QWidget *page = window->ZakladkaMain()->currentWidget();
    ASSERT_NE(page, nullptr);
    auto *scroll = page->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // From the widest to the narrowest. Only at 800 pixels may the page be wider than its
    // viewport; the captions have to be whole at all three sizes.
    const struct
    {
        QSize size;
        bool sidewaysScrollAllowed;
    } cases[] = {{QSize(1366, 740), false}, {QSize(1024, 700), false}, {QSize(800, 560), true}};
    for (const auto &c : cases) {
        // Adds the width of the current case to each failure message, as the expectations below do
        // not mention it.
        SCOPED_TRACE(c.size.width());
        window->resize(c.size);
        // Lets the pending resize and layout events run; otherwise the controls would still be
        // measured with the sizes of the previous case.
        QApplication::processEvents();
        // A window whose minimum width exceeds the case stays wider than asked, and every
        // measurement after that would belong to another size.
        ASSERT_LE(window->width(), c.size.width());
        const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            window->grab().save(QDir(shots).filePath(
                QStringLiteral("settings-%1x%2.png").arg(c.size.width()).arg(c.size.height())));
        // The page needs no sideways scrolling exactly when the scrolled widget is no wider than
        // the area that shows it.
        if (!c.sidewaysScrollAllowed) {
            EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        }
        int checked = 0;
        for (QWidget *control : page->findChildren<QWidget *>()) {
            // Asks whether the control would show if the page does, which leaves out controls
            // hidden on purpose, whose size says nothing.
            if (!control->isVisibleTo(page))
                continue;
            // Check boxes and radio buttons are abstract buttons too and take the first branch.
            // Labels that wrap are left out because they can trade width for height, so their size
            // hint is no lower limit. Group boxes are held to their minimum hint, as the full hint
            // would demand the preferred size of their contents.
            QSize needed;
            if (qobject_cast<QAbstractButton *>(control))
                needed = control->sizeHint();
            else if (auto *label = qobject_cast<QLabel *>(control); label && !label->wordWrap())
                needed = label->sizeHint();
            else if (qobject_cast<QGroupBox *>(control))
                needed = control->minimumSizeHint();
            else
                continue;
            ++checked;
            EXPECT_GE(control->width(), needed.width())
                << control->metaObject()->className() << " " << qPrintable(control->objectName());
            EXPECT_GE(control->height(), needed.height())
                << control->metaObject()->className() << " " << qPrintable(control->objectName());
        }
        // Keeps the test from passing with nothing measured, for example if the page's controls
        // were hidden or of other classes.
        EXPECT_GT(checked, 30);
    }
}

TEST_F(SettingsTabTest, HeaderStyleMirrorsAndUndoes)
{
    // Both directions are tested, because a handler that only ever sets the flag would pass the
    // first half.
    setThroughControl(child<QWidget>("cbbStylNaglowkaDokumentu"),
                      QStringLiteral("lustrzany (numer po prawej)"));
    EXPECT_TRUE(printSettings->isMirroredHeader());
    setThroughControl(child<QWidget>("cbbStylNaglowkaDokumentu"), QStringLiteral("standardowy"));
    EXPECT_FALSE(printSettings->isMirroredHeader());
}

TEST_F(SettingsTabTest, HighlightColourFollowsTheSwitchAndTheName)
{
    // The switch and the name work together: the named colour is in effect only while the switch
    // is on. Turning it off brings back the window colour and disables the list of names.
    setThroughControl(child<QWidget>("checkKolorPodswietlenia"), QStringLiteral("1"));
    setThroughControl(child<QWidget>("cbbColorPicker"), QStringLiteral("miętowy"));
    EXPECT_EQ(getColors()->getColor(), getColors()->colorOfName(QStringLiteral("miętowy")));
    EXPECT_TRUE(child<TComboBoxTav>("cbbColorPicker")->isEnabled());
    setThroughControl(child<QWidget>("checkKolorPodswietlenia"), QStringLiteral("0"));
    EXPECT_EQ(getColors()->getColor(), clWindow);
    EXPECT_FALSE(child<TComboBoxTav>("cbbColorPicker")->isEnabled());
}

TEST_F(SettingsTabTest, StockTrackingShowsTheStockColumn)
{
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Towary);
    auto *grid = child<TDBGridTav>("DBGrid_Towary");
    // The column is found by its field name, so the test does not depend on the order of the
    // columns. The index is asserted because both visibility checks use it.
    const int stock = grid->fieldColumn(QStringLiteral("MAGAZYN"));
    ASSERT_GE(stock, 0);
    setThroughControl(child<QWidget>("checkMagazyn"), QStringLiteral("1"));
    EXPECT_TRUE(Ware::isStockEnabled());
    EXPECT_FALSE(grid->isColumnHidden(stock));
    setThroughControl(child<QWidget>("checkMagazyn"), QStringLiteral("0"));
    EXPECT_FALSE(Ware::isStockEnabled());
    EXPECT_TRUE(grid->isColumnHidden(stock));
}

TEST_F(SettingsTabTest, WhiteListSwitchIsWrittenAtOnce)
{
    // The ini is read while the window is still open, so a value written only by the close would
    // not pass.
    setThroughControl(child<QWidget>("checkWhiteList"), QStringLiteral("0"));
    EXPECT_EQ(iniText(QStringLiteral("Main"), QStringLiteral("checkWhiteList")),
              QStringLiteral("0"));
}

TEST_F(SettingsTabTest, LanguageIsWrittenOnceAndTakesEffectAtTheNextStart)
{
    auto *language = child<TComboBoxTav>("lcbSelectLanguage");
    // OnChange is raised by hand so that the handler also runs when the index does not move, as in
    // the second choose(1).
    const auto choose = [&](int index) {
        language->setCurrentIndex(index);
        Q_EMIT language->OnChange();
    };
    choose(1);
    EXPECT_EQ(iniText(QStringLiteral("GlobalDictionary"), QStringLiteral("CurrentLanguage")),
              QStringLiteral("1"));
    EXPECT_EQ(messages.texts(), QStringList{messageText(190)});
    // Chosen again while the program still runs in Polish: nothing written, told again.
    messages.clear();
    ini->setString(QStringLiteral("GlobalDictionary"), QStringLiteral("CurrentLanguage"),
                   QStringLiteral("1"));
    choose(1);
    EXPECT_EQ(messages.texts(), QStringList{messageText(190)});
    messages.clear();
    // Back to the language the program is running in: the choice is stored, but there is no
    // message because no restart is needed for it.
    choose(0);
    EXPECT_EQ(iniText(QStringLiteral("GlobalDictionary"), QStringLiteral("CurrentLanguage")),
              QStringLiteral("0"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// The password dialog answered as a person would: the text typed and OK, or cancelled.
void answerPasswordDialog(const QString &password)
{
    // Answered as soon as it shows; another window, or none, fails the test and is closed
    // instead of hanging it.
    whenModalShown("TFormTextBox", [password](QWidget *modal) {
        auto *dialog = qobject_cast<TFormTextBox *>(modal);
        ASSERT_NE(dialog, nullptr);
        // An empty password stands for the cancelled dialog, so a confirmed empty entry cannot be
        // expressed with this helper.
        if (password.isEmpty()) {
            dialog->reject();
            return;
        }
        // Filled before the button is clicked, since the click ends the dialog with whatever the
        // field holds at that moment.
        dialog->findChild<QLineEdit *>()->setText(password);
        for (auto *button : dialog->findChildren<QAbstractButton *>())
            if (button->objectName() == QLatin1String("btnOk"))
                button->click();
    });
}

TEST_F(SettingsTabTest, PasswordDialogCancelledLeavesNone)
{
    auto *box = child<TCheckBoxTav>("checkPasswd");
    ASSERT_FALSE(box->isChecked());
    // Armed before the tick, because setChecked opens the modal dialog and returns only after it
    // has closed.
    answerPasswordDialog(QString());
    box->setChecked(true);
    // A cancelled dialog has to take back the tick as well. A box left on without a password would
    // show a protection that does not exist.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(window->startupPassword()->isSet());

    EXPECT_FALSE(QFile::exists(configuration->getPasswordFilePath()));
}

TEST_F(SettingsTabTest, PasswordSetThenRemoved)
{
    auto *box = child<TCheckBoxTav>("checkPasswd");
    const QString password = QStringLiteral("Warsztat");
    answerPasswordDialog(password);
    box->setChecked(true);
    EXPECT_TRUE(box->isChecked());
    ASSERT_TRUE(window->startupPassword()->isSet());
    // The file is read directly from disk, past the password object, because the next checks
    // concern what is stored and who may read it.
    QFile stored(configuration->getPasswordFilePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray content = stored.readAll();
    stored.close();
    EXPECT_FALSE(content.contains(password.toUtf8())) << "the password is never kept in clear";
    // Neither read bit may be set: a file with mode 0600 gives 0 here, one with mode 0644 does
    // not.
    EXPECT_EQ(stored.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // No dialog answer is armed here: removing the password is expected to work without asking
    // anything.
    box->setChecked(false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(window->startupPassword()->isSet());
    EXPECT_FALSE(QFile::exists(configuration->getPasswordFilePath()));
}

// ---- Version check -------------------------------------------------------------------------

struct VersionCase
{
    const char *name;
    int status;
    // A std::string and not a character pointer, because one case builds a body of ten megabytes
    // at run time.
    std::string body;
    // The caption after the check; empty: message 6 and the caption unchanged.
    const char *caption;
};

// Adds no behaviour of its own; it only joins the settings fixture with the parameter.
class VersionCheckTest : public SettingsTabTest, public ::testing::WithParamInterface<VersionCase>
{};

// Every case is measured against the running version 2026.08, which the test also reads from the
// page. If that version changes, the bodies have to be chosen anew.
TEST_P(VersionCheckTest, ComparesThePartsAsNumbers)
{
    const VersionCase &c = GetParam();
    server.reply("GET", "/wersja.txt", c.status, c.body);
    // Drops what the start may have reported, so that the comparison below sees only the messages
    // of this check.
    messages.clear();
    child<QAbstractButton>("pnlAktualizuj")->click();
    EXPECT_EQ(child<TEditTav>("edtCurrentVersion")->text(), QStringLiteral("2026.08"));
    // The failure path: one message, the old caption and an empty field for the newest version.
    // The empty field matters because the next click then checks again instead of offering an
    // update.
    if (QString::fromLatin1(c.caption).isEmpty()) {
        EXPECT_EQ(messages.texts(), QStringList{messageText(6)});
        EXPECT_EQ(child<QAbstractButton>("pnlAktualizuj")->text(), QStringLiteral("Sprawdź wersję"));
        EXPECT_TRUE(child<TEditTav>("edtNewestVersion")->text().isEmpty())
            << "the next click checks again";
    } else {
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(child<QAbstractButton>("pnlAktualizuj")->text(), QString::fromLatin1(c.caption));
    }
}

// Parts are compared from the left: 2027.01 is newer because 2027 exceeds 2026, although 1 is less
// than 8. 2026.10 is newer because 10 exceeds 8, and in 2026.1 the 1 is less than 8. A trailing
// line end is ignored. A page of markup, an oversized body and an error status all count as a
// failed check.
INSTANTIATE_TEST_SUITE_P(
    Answers, VersionCheckTest,
    ::testing::Values(VersionCase{"NewerMonth", 200, "2026.10", "Aktualizuj"},
                      VersionCase{"Same", 200, "2026.08", "Przeinstaluj"},
                      VersionCase{"SameWithLineEnd", 200, "2026.08\r\n", "Przeinstaluj"},
                      // As text "2026.1" sorts after "2026.08"; as numbers it is older.
                      VersionCase{"ShorterButOlder", 200, "2026.1", "Przeinstaluj"},
                      VersionCase{"NextYear", 200, "2027.01", "Aktualizuj"},
                      VersionCase{"HtmlPage", 200, "<html><body>Not found</body></html>", ""},
                      VersionCase{"TenMegabytes", 200, std::string(10 * 1024 * 1024, '9'), ""},
                      VersionCase{"ServerError", 500, "", ""}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(SettingsTabTest, SecondClickOffersTheUpdateOnTheWebPage)
{
    server.reply("GET", "/wersja.txt", 200, "2026.10");
    QStringList opened;
    // Records the address instead of starting a browser, and returns true as a successful opening
    // would. The lambda refers to the local list, so it must not stay installed after the test.
    setUrlOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    auto *button = child<QAbstractButton>("pnlAktualizuj");
    // The first click only fetches the version and uses no queued answer. From the second click on
    // the button offers the update and asks, so an answer is queued before each of those.
    button->click();
    messages.queueAnswer(mrNo);
    button->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(window->isVisible());
    messages.queueAnswer(mrYes);
    button->click();
    // Removed before the assertion that follows, because a failing ASSERT leaves the test at once
    // and would leave the opener pointing at a dead list.
    setUrlOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().contains(configuration->getWebSite())) << opened.first().toStdString();
    EXPECT_FALSE(window->isVisible()) << "the program closes for the update";
}

// ---- Close: archive, layouts, other stores ---------------------------------------------------

struct ArchiveCase
{
    const char *name;
    // The entry index of the radio group, as the cases show: 0 never, 1 at every close, 2 daily, 3
    // weekly.
    int frequency;
    QDate lastArchive;
    // Counted after two closes on the same day, which tells "every close" (2) from "once when due"
    // (1).
    int archivesAfterTwoCloses;
};

// Sets the frequency and the last archive date before the start, so the closing work finds them as
// settings of an earlier run.
class AutoArchiveTest : public SettingsTabTest, public ::testing::WithParamInterface<ArchiveCase>
{
protected:
    void beforeInitAfterLogin() override
    {
        SettingsTabTest::beforeInitAfterLogin();
        // The folder has to exist, since a missing one leads to a message at the close and to no
        // archive.
        QDir().mkpath(archiveFolder());
        ini->setString(QStringLiteral("Admin"), QStringLiteral("sciezka"), archiveFolder());
        ini->setInt(QStringLiteral("Admin"), QStringLiteral("rgArchiwizacja1"),
                    GetParam().frequency);
        // Replaces the date the base version wrote a moment ago, so it has to come after that
        // call.
        ini->setDate(QStringLiteral("Admin"), QStringLiteral("Data_archiwizacji_local"),
                     GetParam().lastArchive);
    }
    QString archiveFolder() const { return folder.path() + QStringLiteral("/archiwum"); }
    int archives() const
    {
        return int(QDir(archiveFolder()).entryList({QStringLiteral("*.zip")}).size());
    }
};

// Each restart() closes one window, which makes two closes. The window that is open at the end has
// not been closed yet and adds nothing to the count.
TEST_P(AutoArchiveTest, ArchivesAtCloseWhenDue)
{
    restart();
    // The clock moves on: a second archive of the same second would take the same name.
    clock.set(QDateTime(QDate(2026, 3, 15), QTime(10, 5)));
    restart();
    EXPECT_EQ(archives(), GetParam().archivesAfterTwoCloses);
}

// The test day is 15 March 2026. From 8 March seven days have passed and the weekly archive is
// due; from 10 March only five. With the daily setting and 14 March the first close makes an
// archive and the second finds today's already done, hence 1. "EveryClose" starts with today's
// date and still makes two.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, AutoArchiveTest,
    ::testing::Values(ArchiveCase{"Never", 0, QDate(2025, 1, 1), 0},
                      ArchiveCase{"EveryClose", 1, QDate(2026, 3, 15), 2},
                      ArchiveCase{"DailyFirstCloseOnly", 2, QDate(2026, 3, 14), 1},
                      ArchiveCase{"DailyDoneToday", 2, QDate(2026, 3, 15), 0},
                      ArchiveCase{"WeeklyNotYet", 3, QDate(2026, 3, 10), 0},
                      ArchiveCase{"WeeklyDue", 3, QDate(2026, 3, 8), 1}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(SettingsTabTest, MissingArchiveFolderIsReportedAndTheCloseGoesOn)
{
    child<TRadioGroupTav>("rgArchiwizacja1")->setItemIndex(1);
    // This folder is never created. The text is set without the exit signal, so it is the close
    // that has to take it from the control.
    child<TEditTav>("edtArchiwizacja")->setText(folder.path() + QStringLiteral("/brak"));
    messages.clear();
    window->close();
    EXPECT_EQ(messages.texts(), QStringList{messageText(17)});
    // This entry is written at the close, as the column layout test shows too. Finding it here
    // proves that the close went on after the failed archive.
    EXPECT_EQ(iniText(QStringLiteral("Admin"), QStringLiteral("Kolumny")), QStringLiteral("22"));
}

TEST_F(SettingsTabTest, ColumnLayoutSurvivesARestartAndADamagedFileIsIgnored)
{
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Nabywcy);
    auto *grid = child<TDBGridTav>("DBGrid_Kontrahenci");
    const int city = grid->fieldColumn(QStringLiteral("MIEJSCOWOSC"));
    ASSERT_GE(city, 0);
    // An arbitrary width that a default is unlikely to match, so finding it again means the layout
    // was really stored and loaded.
    grid->setColumnWidth(city, 311);
    restart();
    EXPECT_EQ(iniText(QStringLiteral("Admin"), QStringLiteral("Kolumny")), QStringLiteral("22"));
    for (const char *file : {"MainPozycje.col", "Kontrahenci.col"})
        EXPECT_TRUE(QFile::exists(QDir(configuration->getColumnsFolder())
                                      .filePath(QString::fromLatin1(file))))
            << file;
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Nabywcy);
    // The grid belongs to the new window; the pointer from before the restart is no longer valid.
    grid = child<TDBGridTav>("DBGrid_Kontrahenci");
    // The layout is put on the grid at set-up, before the list shows its rows.
    EXPECT_EQ(grid->columnWidth(grid->fieldColumn(QStringLiteral("MIEJSCOWOSC"))), 311);

    // Closed before the file is damaged, because the close writes the layouts and would replace
    // the damaged content. The restart() further down then finds the window closed and only builds
    // the next one.
    window->close();
    QFile damaged(QDir(configuration->getColumnsFolder()).filePath(QStringLiteral("Kontrahenci.col")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{[ not a layout");
    damaged.close();
    restart();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Nabywcy);
    grid = child<TDBGridTav>("DBGrid_Kontrahenci");
    // With an unreadable layout the grid has to keep its own columns, and IDENT, present and
    // visible, stands for them.
    EXPECT_GE(grid->fieldColumn(QStringLiteral("IDENT")), 0);
    EXPECT_FALSE(grid->isColumnHidden(grid->fieldColumn(QStringLiteral("IDENT"))));
}

TEST_F(SettingsTabTest, CloseKeepsTheExemptionTextAndTheRateSource)
{
    // Neither control is followed by an exit signal, so the test relies on the close to collect
    // their values: the text goes to the settings store, the bank to the ini.
    child<QLineEdit>("edtTaxExemption")->setText(QStringLiteral("art. 113 ust. 1"));
    child<QRadioButton>("rbEcb")->setChecked(true);
    window->close();
    EXPECT_EQ(settings->get(QStringLiteral("TaxExemption")),
              std::make_pair(true, QStringLiteral("art. 113 ust. 1")));
    EXPECT_EQ(iniText(QStringLiteral("Main"), QStringLiteral("Bank")), QStringLiteral("1"));
    restart();
    EXPECT_EQ(child<QLineEdit>("edtTaxExemption")->text(), QStringLiteral("art. 113 ust. 1"));
}

// ---- Settings carried by an archive ---------------------------------------------------------

// The archive carries the settings as they were made; an import shows them on the tab at
// once, and the close that follows keeps them instead of writing back the ones before.
TEST_F(SettingsTabTest, ImportBringsBackTheArchivedSettingsAtOnce)
{
    const QString archive = folder.filePath(QStringLiteral("kopia.zip"));
    // The chooser is a static hook shared by all windows and is asked for export and import alike,
    // so one fixed path serves both. The lambda refers to a local variable, which is why the
    // previous chooser is put back before the test ends.
    auto previous = TFormMain::setArchiveFileChooser(
        [&](QWidget *, bool, const QString &, const QString &, const QString &) {
            return archive;
        });
    auto *netBeforeDiscount = child<TCheckBoxTav>("checkNettoPrzedRabatem");
    auto *exemption = child<QLineEdit>("edtTaxExemption");
    setThroughControl(netBeforeDiscount, QStringLiteral("1"));
    exemption->setText(QStringLiteral("art. 113 ust. 1"));
    QTest::mouseClick(child<QAbstractButton>("btnMainExport"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{messageText(28)});
    messages.clear();

    // Both values are changed after the export. Without a difference between the archive and the
    // page, the import could do nothing and still pass.
    setThroughControl(netBeforeDiscount, QStringLiteral("0"));
    exemption->clear();
    messages.queueAnswer(mrYes); // question 4: replace the data
    QTest::mouseClick(child<QAbstractButton>("btnMainImport"), Qt::LeftButton);
    TFormMain::setArchiveFileChooser(previous);
    // Only the closing message is listed here: the question answered with yes does not appear
    // among the texts.
    EXPECT_EQ(messages.texts(), QStringList{messageText(33)});

    EXPECT_TRUE(netBeforeDiscount->isChecked());
    EXPECT_TRUE(printSettings->isPrintNetBeforeDiscount());
    EXPECT_EQ(exemption->text(), QStringLiteral("art. 113 ust. 1"));
    // A second check of the same values, now after the close has written the page back; it would
    // fail if the close stored the state from before the import.
    window->close();
    EXPECT_EQ(iniText(QStringLiteral("Admin"), QStringLiteral("NettoPrzedRabatem")),
              QStringLiteral("1"));
    EXPECT_EQ(settings->get(QStringLiteral("TaxExemption")),
              std::make_pair(true, QStringLiteral("art. 113 ust. 1")));
}

// The archive carries the value lists and the column layouts too, and the restore takes them
// up at once; a folder of the settings that is not there on the restoring computer becomes
// its default, and the user is told which.
TEST_F(SettingsTabTest, ImportTakesUpListsAndLayoutsAndReplacesMissingFolders)
{
    const QString archive = folder.filePath(QStringLiteral("kopia.zip"));
    auto previous = TFormMain::setArchiveFileChooser(
        [&](QWidget *, bool, const QString &, const QString &, const QString &) {
            return archive;
        });
    // The user's own term of 10 days, "Dzisiaj" switched off, a PDF folder of their own and a
    // wider city column.
    const QString pdfFolder = folder.filePath(QStringLiteral("faktury pdf"));
    QDir().mkpath(pdfFolder);
    // Expected to appear as the entry "10 dni" in the list of payment terms after the import.
    ini->setInt(QStringLiteral("Main"), QStringLiteral("CustomPaymentDateLength"), 10);
    const QString listFile = configuration->getSettingsFolder() + QStringLiteral("PaymentDate.xml");
    const QByteArray list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML><Record><Type/>"
                            "<Name>Dzisiaj</Name><Value>0</Value></Record></XML>\n";
    {
        // The inner block ends the file's life here, so its content is written out before the
        // export reads the folder.
        QFile file(listFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(list);
    }
    // Set without the exit signal: at this point the path stands only in the edit field, and the
    // export has to pick it up from there.
    child<TEditTav>("edtPDFPath")->setText(pdfFolder);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Nabywcy);
    auto *grid = child<TDBGridTav>("DBGrid_Kontrahenci");
    const int city = grid->fieldColumn(QStringLiteral("MIEJSCOWOSC"));
    ASSERT_GE(city, 0);
    grid->setColumnWidth(city, 287);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Ustawienia);
    QTest::mouseClick(child<QAbstractButton>("btnMainExport"), Qt::LeftButton);
    ASSERT_EQ(messages.texts(), QStringList{messageText(28)});
    messages.clear();

    // The restoring computer has no such folder, its own lists and a narrow column.
    ASSERT_TRUE(QDir(pdfFolder).removeRecursively());
    // Each thing the archive carries is undone or changed here, so whatever reappears below can
    // only have come from the import.
    ini->removeValue(QStringLiteral("Main"), QStringLiteral("CustomPaymentDateLength"));
    QFile::remove(listFile);
    grid->setColumnWidth(city, 60);
    messages.queueAnswer(mrYes); // question 4: replace the data
    QTest::mouseClick(child<QAbstractButton>("btnMainImport"), Qt::LeftButton);
    TFormMain::setArchiveFileChooser(previous);

    // The order is fixed: first the success of the import, then the notice about replaced folders.
    // The size is asserted because both entries are read by index.
    ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.texts().at(0), messageText(33));
    const QString told = messages.texts().at(1);
    // The notice names the missing folder and its replacement, joined by an arrow, so the user can
    // see where new PDF files will go.
    EXPECT_TRUE(told.contains(pdfFolder + QStringLiteral(" \u2192 ")
                              + configuration->getDataFolder()))
        << told.toStdString();
    EXPECT_EQ(child<TEditTav>("edtPDFPath")->text(), configuration->getDataFolder());
    // Compared byte for byte, so the list file has to be restored as it was and not written anew
    // from parsed values.
    EXPECT_EQ(TempDataFolder::readFile(listFile), list);
    QStringList terms;
    auto *term = window->findChild<QComboBox *>(QStringLiteral("cbbSetPaymentDate"));
    ASSERT_NE(term, nullptr);
    for (int i = 0; i < term->count(); ++i)
        terms << term->itemText(i);
    EXPECT_TRUE(terms.contains(QStringLiteral("10 dni"))) << terms.join(u',').toStdString();
    EXPECT_FALSE(terms.contains(QStringLiteral("Dzisiaj"))) << terms.join(u',').toStdString();
    // The same grid object as before the import: the layout has to reach the open window without a
    // restart.
    EXPECT_EQ(grid->columnWidth(grid->fieldColumn(QStringLiteral("MIEJSCOWOSC"))), 287);
    // The close keeps what was restored.
    window->close();
    // The replacement is what gets stored; the folder named in the archive must not return with
    // the close.
    EXPECT_EQ(iniText(QStringLiteral("Admin"), QStringLiteral("pdfpath")),
              configuration->getDataFolder());
}

// ---- Reset of all program data ---------------------------------------------------------------

TEST_F(SettingsTabTest, ResetArchivesFirstThenRemovesDataAndSettings)
{
    // Noted before the reset so that the check afterwards is sure to ask for the file that was in
    // use.
    const QString database = configuration->getDatabasePath();
    messages.queueAnswer(mrYes);
    child<QAbstractButton>("btnClearProgram")->click();
    // The safety archive lands in the data folder itself, which the reset must therefore leave in
    // place while it removes the database and the ini.
    const QStringList zips
        = QDir(configuration->getDataFolder()).entryList({QStringLiteral("dane_*.zip")});
    ASSERT_EQ(zips.size(), 1) << messages.texts().join(u'|').toStdString();
    const QString archive = QDir(configuration->getDataFolder()).filePath(zips.first());
    EXPECT_EQ(messages.texts(), QStringList{messageText(23, archive)});
    EXPECT_FALSE(QFile::exists(database));
    // A normal close writes the ini, so its absence also shows that the close belonging to the
    // reset wrote nothing back.
    EXPECT_FALSE(QFile::exists(configuration->getIniPath()));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SettingsTabTest, ResetWithADamagedSafetyArchiveDeletesNothing)
{
    // The archive of this very second is already there, and it is no archive.
    const QString archive
        = QDir(configuration->getDataFolder()).filePath(exportImport->getArchiveFileName());
    // The name is taken from the same service and the same test clock the reset uses, so the reset
    // meets this file under the name of its own archive.
    QFile broken(archive);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a zip file");
    broken.close();
    messages.queueAnswer(mrYes);
    child<QAbstractButton>("btnClearProgram")->click();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(archive)) << messages.texts().first().toStdString();
    // Without a usable archive the reset has to stop before its first deletion: both files stay
    // and the window remains open.
    EXPECT_TRUE(QFile::exists(configuration->getDatabasePath()));
    EXPECT_TRUE(QFile::exists(configuration->getIniPath()));
    EXPECT_TRUE(window->isVisible());
    // A query over the window's data rather than a look at the file: it succeeds only if the
    // connection is open again after the attempt.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI")), QStringLiteral("2"))
        << "the data is connected again";
}

TEST_F(SettingsTabTest, ResetWithTheIniAlreadyGoneRemovesNothing)
{
    ASSERT_TRUE(QFile::remove(configuration->getIniPath()));
    messages.queueAnswer(mrYes);
    child<QAbstractButton>("btnClearProgram")->click();
    ASSERT_EQ(messages.messages().size(), 1);
    // Message 36 goes on with details the test does not know, so only the first 20 characters of
    // its wording are compared.
    EXPECT_TRUE(messages.texts().first().startsWith(
        messageText(36, QString()).left(20)))
        << messages.texts().first().toStdString();
    EXPECT_TRUE(QFile::exists(configuration->getDatabasePath()));
}

// ---- Settings that reach a printout --------------------------------------------------------

TEST_F(SettingsTabTest, AutomaticPdfLandsInTheChosenFolderWithTheFooter)
{
    // exec returns the error text, so an empty string means the statement worked, and a failure
    // prints its reason.
    ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = "
                                  "'Auto-Serwis' WHERE IDENT = 'V1'")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = "
                                  "'Nowak' WHERE IDENT = 'K1'")),
              QString());
    // Created beforehand so that the automatic PDF has an existing target; it is empty, which
    // allows the exact count of files below.
    const QString pdfFolder = folder.path() + QStringLiteral("/faktury");
    QDir().mkpath(pdfFolder);
    setThroughControl(child<QWidget>("chkAutoPDF"), QStringLiteral("1"));
    setThroughControl(child<QWidget>("edtPDFPath"), pdfFolder);
    setThroughControl(child<QWidget>("edtStopka"), QStringLiteral("Stopka warsztatu 2026"));
    setThroughControl(child<QWidget>("chkStopka"), QStringLiteral("1"));
    TFormReports reports;
    reports.init(printSettings.get(), configuration.get(), nullptr);
    // A save dialog would mean the setting did not reach the printout.
    bool asked = false;
    reports.setSaveDialog([&asked](const QString &) {
        asked = true;
        return QString();
    });

    TIssueTab *tab = window->issueTab();
    tab->resetIssueParties();
    tab->selectIssueVendor(QStringLiteral("V1"));
    tab->selectIssuePurchaser(QStringLiteral("K1"));
    QTest::mouseClick(child<QAbstractButton>("btnAddItem"), Qt::LeftButton);
    TDBGridTav *items = tab->itemsPanel()->grid();
    // The row just added is the last one. The assertion catches the case that the click added
    // nothing, where the index would be -1.
    const int row = items->model()->rowCount() - 1;
    ASSERT_GE(row, 0);
    // Cells are addressed by field name and written with the edit role, as a cell editor would do,
    // so the order of the columns does not matter.
    for (const auto &[field, text] :
         {std::pair{"NAZWA", "Wymiana oleju"}, std::pair{"ILOSC", "1"},
          std::pair{"NETTO_JEDN", "100"}, std::pair{"VAT", "23"}})
        items->model()->setData(items->model()->index(row, items->fieldColumn(QLatin1String(field))),
                                QString::fromUtf8(text), Qt::EditRole);
    messages.clear();
    QTest::mouseClick(child<QAbstractButton>("sbtnPrintPDF"), Qt::LeftButton);
    EXPECT_FALSE(asked);
    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1) << messages.texts().join(u'|').toStdString();
    // Comes after the checks on the folder and the number of files, so a computer without the tool
    // still tests those and skips only the footer.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(pdfText(pdfFolder + u'/' + pdfs.first()).contains(u"Stopka warsztatu 2026"));
}

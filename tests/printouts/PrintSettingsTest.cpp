/*
 * Checks how print settings get their values, and how the advanced settings dialog moves switches
 * between the ini file, its logic object and the print settings. Building the logic reads the ini
 * and overwrites the switches in the settings, and closing the dialog sends the boxes back to
 * both. The ini therefore has to exist before the objects that read it, and a second logic object
 * built on the same ini shows what was really stored. The last test refills a combo box from the
 * printers of the machine it runs on, so it expects no particular names.
 */
#include <AdvancedSettingsLogic.h>
#include <FakturyPrintSettings.h>
#include <TFormAdvancedSettings.h>

#include <IniFile.h>
#include <RecordingLog.h>
#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include <LocalPrinters.h>

namespace {

TEST(PrintSettings, FreshSettingsPrintOneCopyOnTheDefaultPrinter)
{
    // A null ini is accepted: the settings then stand on their built-in defaults.
    FakturyPrintSettings settings(nullptr);
    EXPECT_EQ(settings.getPrinterName(), "");
    EXPECT_EQ(settings.getCopies(), 1);
    EXPECT_FLOAT_EQ(settings.getTopMargin(), 10.0f);
    EXPECT_EQ(settings.getFontSize(), 9);
    EXPECT_FALSE(settings.isAutoSavePdf());
    EXPECT_FALSE(settings.isFooterHidden());
    EXPECT_EQ(settings.getUnitColumnCaption(), "Miara");
    EXPECT_EQ(settings.getPkwiuColumnCaption(), "PKWiU");
    EXPECT_TRUE(settings.isPrintPaidField());
    EXPECT_FALSE(settings.isMirroredHeader());
}

TEST(PrintSettings, TopMarginCountsOnlyOnLetterhead)
{
    // The setter takes centimetres and the getter gives millimetres, so 2.5 on letterhead reads
    // back as 25. Without letterhead the value is ignored and the default 10 stays. Zero on
    // letterhead is a real margin and must not fall back to 10.
    const struct
    {
        float centimetres;
        bool letterhead;
        float millimetres;
    } cases[]
        = {{2.5f, true, 25.0f}, {2.5f, false, 10.0f}, {0.0f, true, 0.0f}, {4.0f, false, 10.0f}};
    for (const auto &c : cases) {
        FakturyPrintSettings settings(nullptr);
        settings.setTopMargin(c.centimetres, c.letterhead);
        EXPECT_FLOAT_EQ(settings.getTopMargin(), c.millimetres) << c.centimetres << c.letterhead;
    }
}

TEST(PrintSettings, FooterTextIsKeptWhileTheFooterIsOff)
{
    FakturyPrintSettings settings(nullptr);
    settings.setFooterText("Dziękujemy za zakupy");
    EXPECT_EQ(settings.getFooterText(), "");
    settings.setPrintFooter(true);
    EXPECT_EQ(settings.getFooterText(), "Dziękujemy za zakupy");
    settings.setPrintFooter(false);
    EXPECT_EQ(settings.getFooterText(), "");
}

TEST(PrintSettings, FooterHiddenComesFromTheIniOnce)
{
    TempDataFolder folder;
    RecordingLog log;
    auto ini = createIniFile(folder.filePath("Veverad.ini"), &log);
    // This temporary object reads the ini before the key exists, which shows that a missing key
    // leaves the footer visible.
    EXPECT_FALSE(FakturyPrintSettings(ini.get()).isFooterHidden());
    ini->setBool("Moduls", "HideFooter", true);
    FakturyPrintSettings settings(ini.get());
    EXPECT_TRUE(settings.isFooterHidden());
    // The flag is read when the settings are built, so a later change in the ini must not reach
    // this object.
    ini->setBool("Moduls", "HideFooter", false);
    EXPECT_TRUE(settings.isFooterHidden());
}

TEST(AdvancedSettings, MissingKeysGivePageNumbersOnlyAndClosingWritesAllFive)
{
    TempDataFolder folder;
    RecordingLog log;
    auto ini = createIniFile(folder.filePath("Veverad.ini"), &log);
    FakturyPrintSettings settings(ini.get());
    // Switched on beforehand so that the false value checked below can only come from building the
    // logic.
    settings.setPrintSwift(true);
    AdvancedSettingsLogic logic(&settings, ini.get());
    EXPECT_TRUE(logic.isPrintPageNumber());
    EXPECT_FALSE(logic.isPrintWareDescription());
    EXPECT_FALSE(logic.isPrintSwift());
    EXPECT_FALSE(logic.isWareCodeInsteadOfPkwiu());
    EXPECT_FALSE(logic.isPrintReverseChargeNote());
    // Loading pushed the stored switches into the print settings.
    EXPECT_FALSE(settings.isPrintSwift());

    {
        TFormAdvancedSettings dialog(nullptr, &logic);
        EXPECT_EQ(dialog.windowTitle(), "Ustawienia zaawansowane");
        auto *swift = dialog.findChild<QCheckBox *>("checkSwift");
        auto *pageNumber = dialog.findChild<QCheckBox *>("checkPrintPageNumber");
        auto *reverse = dialog.findChild<QCheckBox *>("chbPodatekOdWartoscDodanej");
        ASSERT_TRUE(swift && pageNumber && reverse);
        EXPECT_TRUE(pageNumber->isChecked());
        EXPECT_EQ(reverse->text(), "faktura unijna/eksportowa: \"Podatek od wartości...\"");
        // When this variable names a folder, a picture of the dialog is kept there for viewing;
        // the checks do not depend on it.
        const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
        if (!keep.isEmpty()) {
            dialog.show();
            dialog.grab().save(keep + "/TFormAdvancedSettings.png");
        }
        swift->setChecked(true);
        pageNumber->setChecked(false);
        // Closing without OK stores the boxes as well.
        dialog.reject();
    }
    EXPECT_TRUE(settings.isPrintSwift());
    EXPECT_FALSE(logic.isPrintPageNumber());
    const struct
    {
        const char *section;
        const char *key;
    } keys[] = {{"Main", "checkPrintPageNumber"},
                {"Admin", "TOpis"},
                {"Admin", "swift"},
                {"Main", "chkCodeNaFakturach"},
                {"Admin", "chbPodatekOdWartoscDodanej"}};
    for (const auto &k : keys)
        EXPECT_TRUE(ini->valueExists(k.section, k.key)) << k.key;
    // The fallback is the opposite of the expected value, so a key that could not be read would
    // fail the check.
    EXPECT_FALSE(ini->getBool("Main", "checkPrintPageNumber", true));
    EXPECT_TRUE(ini->getBool("Admin", "swift", false));

    AdvancedSettingsLogic reloaded(&settings, ini.get());
    EXPECT_TRUE(reloaded.isPrintSwift());
    EXPECT_FALSE(reloaded.isPrintPageNumber());
}

TEST(LocalPrinters, ListsWhatThePrintSystemHas)
{
    QComboBox combo;
    // An entry left from an earlier load has to disappear, or the user could pick a printer that
    // is gone.
    combo.addItem("stara drukarka");
    LocalPrinters::load(&combo);
    EXPECT_EQ(combo.findText("stara drukarka"), -1);
    // Holds with or without printers: the first entry is selected, or -1 when the list is empty.
    EXPECT_EQ(combo.currentIndex(), combo.count() > 0 ? 0 : -1);
}

} // namespace

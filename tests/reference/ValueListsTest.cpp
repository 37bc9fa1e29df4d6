/*
 * Checks the value lists with fixed entries (payment forms, VAT rates, units of measure) and how
 * they read and write their XML files. A parameterized suite runs the same steps over the three
 * lists, and the single tests that follow cover edited, damaged and unwritable files as well as
 * combo boxes. The usual path is to create a list, fill a check box list from it, change marks,
 * save back, and then ask either the same object or a newly created one. Marks reach the list only
 * through saveFromCheckListBox, so a control filled earlier must be filled again to follow them.
 */
#include "ConfigurableListFactory.h"
#include "ValueListsFixture.h"

#include <TComboBoxTav.h>
#include <XmlParser.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// Describes one list: how to create it, where it is stored and what it holds when no file exists.
// The texts are UTF-8 and are converted with fromUtf8 before they are compared.
struct ListCase
{
    int kind;
    const char *fileName;
    const char *caption;
    QStringList defaults;
};

// The order matters beyond the suite, because later tests take the payment forms as plainLists[0]
// and the VAT rates as plainLists[1]. Positions inside the defaults are used too, for example 12
// for the rate "23".
const ListCase plainLists[] = {
    {clPaymentForm,
     "PaymentForm.xml",
     "Konfiguracja form płatności",
     {"akredytywą", "bacs", "BLIK", "czekiem", "gotówką", "kartą kredytową", "kartą płatniczą",
      "kompensata", "przekaz pocztowy", "przelew online", "przelewem", "wekslem", "za pobraniem",
      "zapłacono gotówką", "zapłacono przelewem"}},
    {clVatRate,
     "VatRate.xml",
     "Konfiguracja stawek VAT",
     {"0", "4", "4,8", "5", "5,2", "6,5", "7", "8", "9", "13,5", "19", "20", "23", "nd.", "np.",
      "np I", "np II", "zw."}},
    {clUnitOfMeasure,
     "UnitOfMeasure.xml",
     "Konfiguracja jednostek miary",
     {"szt.", "mb", "kpl.", "kg", "litr", "tona"}},
};

class PlainListTest : public ValueListsFixture, public ::testing::WithParamInterface<ListCase>
{};

TEST_P(PlainListTest, FreshFolderOffersEveryDefaultInOrderAndWritesNothing)
{
    const ListCase &c = GetParam();
    // These lists work without an ini store, so a null pointer is passed.
    auto list = createConfigurableList(c.kind, settingsFolder(), nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->getCaption(), QString::fromUtf8(c.caption));
    EXPECT_FALSE(list->isCustomEntryAllowed());
    EXPECT_EQ(list->getCustomEntryHint(), QString());
    EXPECT_EQ(shownEntries(*list), allChecked(c.defaults));
    EXPECT_EQ(offered(*list), c.defaults);
    // The list is destroyed before the file is looked for, so a write from its destructor would be
    // caught as well.
    list.reset();
    EXPECT_FALSE(QFileInfo::exists(settingsFolder() + QString::fromUtf8(c.fileName)));
}

TEST_P(PlainListTest, UncheckedEntriesSurviveInTheFileAndAreNoLongerOffered)
{
    const ListCase &c = GetParam();
    const QString second = c.defaults.at(1);
    const QString last = c.defaults.last();
    {
        auto list = createConfigurableList(c.kind, settingsFolder(), nullptr);
        TCheckListBoxTav box;
        list->fillCheckListBox(&box);
        box.setChecked(1, false);
        // The second and the last entry are used, so the shortest list and the longest can share
        // the test. For the units these are "mb" and "tona".
        box.setChecked(box.count() - 1, false);
        list->saveFromCheckListBox(&box);

        // The same object refills its controls without the unchecked texts.
        QStringList expected = c.defaults;
        // Removing by text is exact here because no default occurs twice within a list.
        expected.removeAll(second);
        expected.removeAll(last);
        EXPECT_EQ(offered(*list), expected);
    }

    // One record per entry, in list order, empty type, the two unchecked as "0".
    XmlParser::RecordList records;
    ASSERT_TRUE(XmlParser::loadFromFile(settingsFolder() + QString::fromUtf8(c.fileName), records));
    ASSERT_EQ(records.size(), c.defaults.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records.at(i).type, QString());
        EXPECT_EQ(records.at(i).name, c.defaults.at(i));
        // True stands for a checked entry, so false is expected only at position 1 and at the last
        // one.
        EXPECT_EQ(records.at(i).value, i != 1 && i != c.defaults.size() - 1) << i;
    }

    // A new object has nothing but the file to go by, which shows that the marks were really
    // written and read back.
    auto reread = createConfigurableList(c.kind, settingsFolder(), nullptr);
    QList<ShownEntry> expected = allChecked(c.defaults);
    expected[1].second = false;
    expected.last().second = false;
    EXPECT_EQ(shownEntries(*reread), expected);
}

TEST_P(PlainListTest, EveryEntrySwitchedOffLeavesTheControlsEmpty)
{
    const ListCase &c = GetParam();
    XmlParser::RecordList records;
    for (const QString &text : c.defaults)
        records.append({QString(), text, false});
    ASSERT_TRUE(XmlParser::saveToFile(settingsFolder() + QString::fromUtf8(c.fileName), records));

    auto list = createConfigurableList(c.kind, settingsFolder(), nullptr);
    // The old content shows that fillStrings replaces what is there and does not append, even when
    // there is nothing to offer.
    QStringList strings{"left over"};
    list->fillStrings(strings);
    EXPECT_TRUE(strings.isEmpty());

    TComboBoxTav combo;
    combo.addItems({"a", "b"});
    // A current choice is set so that the test sees it cleared along with the items.
    combo.setCurrentIndex(1);
    list->fillComboBox(&combo);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentText(), QString());

    QList<ShownEntry> none;
    for (const QString &text : c.defaults)
        none.append({text, false});
    // The check list still shows the entries, unchecked, so the user can switch them on again.
    EXPECT_EQ(shownEntries(*list), none);
}

TEST_P(PlainListTest, UncheckingInTheDialogAddsNoSecondEntry)
{
    // The dialog passes the text of an entry it has just unchecked.
    const ListCase &c = GetParam();
    auto list = createConfigurableList(c.kind, settingsFolder(), nullptr);
    TCheckListBoxTav box;
    list->fillCheckListBox(&box);
    box.setChecked(0, false);
    list->saveFromCheckListBox(&box);
    // Called after the save, in the same order as in the dialog. The text matches an existing
    // entry, so nothing is added and its cleared mark stays as it was.
    list->addEntry(c.defaults.first());
    EXPECT_EQ(shownEntries(*list).size(), c.defaults.size());
    EXPECT_FALSE(offered(*list).contains(c.defaults.first()));
}

INSTANTIATE_TEST_SUITE_P(
    ValueLists, PlainListTest, ::testing::ValuesIn(plainLists),
    [](const ::testing::TestParamInfo<ListCase> &param) {
        // GoogleTest allows only letters, digits and underscores in these names, so the caption
        // with its spaces cannot serve. The file name without its suffix does, as in
        // "PaymentForm".
        return QFileInfo(QString::fromUtf8(param.param.fileName)).baseName().toStdString();
    });

TEST(ValueListsFactory, RefusesUnknownKindsAndPaymentTermsWithoutIniStore)
{
    TempDataFolder data;
    const QString folder = data.path() + "/Settings/";
    EXPECT_FALSE(createConfigurableList(-1, folder, nullptr));
    EXPECT_FALSE(createConfigurableList(4, folder, nullptr));
    // Payment terms need the ini store for the user's own day count, so a null pointer gives no
    // list. The other three kinds are created without one.
    EXPECT_FALSE(createConfigurableList(clPaymentDate, folder, nullptr));
    for (int kind : {clPaymentForm, clVatRate, clUnitOfMeasure})
        EXPECT_TRUE(createConfigurableList(kind, folder, nullptr)) << kind;
}

// Hand-edited VAT-rate files: only a record with "Value" "0" and the exact
// text of a default switches it off; nothing in the file adds an entry.
TEST_F(ValueListsFixture, HandEditedFileOnlySwitchesOffExactDefaults)
{
    // One file content and the entries it should switch off; the first field only labels a
    // failure.
    struct Case
    {
        const char *what;
        XmlParser::RecordList records;
        QStringList disabled;
    };
    // The order of the records has no effect on the order shown: "np II" before "23" in the file
    // leaves the list as it was. Neither "22" nor "ryczałt" is a default, so those records are
    // ignored whether they are enabled or not.
    const Case cases[] = {
        {"unknown texts", {{"", "22", false}, {"", "22", true}, {"", "ryczałt", false}}, {}},
        {"enabled records", {{"", "23", true}, {"", "zw.", true}}, {}},
        {"letter case and missing dot",
         {{"", "ZW.", false}, {"", "zw", false}, {"", "Np I", false}},
         {}},
        {"exact texts in reversed order",
         {{"", "np II", false}, {"", "23", false}},
         {"23", "np II"}},
        {"last entry", {{"", "zw.", false}}, {"zw."}},
        {"type text ignored", {{"anything", "0", false}}, {"0"}},
    };
    const QStringList defaults = plainLists[1].defaults;
    for (const Case &c : cases) {
        // Each case replaces the whole file and then creates a new list, so no marks remain from
        // the case before.
        ASSERT_TRUE(XmlParser::saveToFile(settingsFolder() + "VatRate.xml", c.records));
        auto list = createConfigurableList(clVatRate, settingsFolder(), nullptr);
        QList<ShownEntry> expected;
        // An entry is expected to be checked unless the case names it. The order within the
        // disabled texts therefore does not matter.
        for (const QString &text : defaults)
            expected.append({text, !c.disabled.contains(text)});
        EXPECT_EQ(shownEntries(*list), expected) << c.what;

        // The next save writes exactly the current entries.
        TCheckListBoxTav box;
        list->fillCheckListBox(&box);
        list->saveFromCheckListBox(&box);
        XmlParser::RecordList saved;
        ASSERT_TRUE(XmlParser::loadFromFile(settingsFolder() + "VatRate.xml", saved));
        QStringList names;
        for (const XmlParser::record &r : saved)
            names.append(r.name);
        // Unknown names such as "22" are dropped by the save, and defaults that were not in the
        // file are added, so all 18 rates are there in list order.
        EXPECT_EQ(names, defaults) << c.what;
    }
}

TEST_F(ValueListsFixture, RecordsInAnyElementOrderAreRead)
{
    // The records differ from what the program writes in three ways: one element is called Entry,
    // the children come in varying order, and one Type is missing or empty.
    writeSettingsFile("UnitOfMeasure.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML>\n"
                      "<Entry><Value>0</Value><Name>kg</Name></Entry>\n"
                      "<Record><Name>mb</Name><Type/><Value>0</Value></Record>\n"
                      "<Record><Name>litr</Name><Value>yes</Value></Record>\n"
                      "</XML>\n");
    auto list = createConfigurableList(clUnitOfMeasure, settingsFolder(), nullptr);
    // Missing are "kg" and "mb" with the value 0, and also "litr": the value "yes" does not count
    // as switched on.
    EXPECT_EQ(offered(*list), (QStringList{"szt.", "kpl.", "tona"}));
}

TEST_F(ValueListsFixture, DamagedFileIsSetAsideAndTheDefaultsUsed)
{
    // The text breaks off inside the Name element, so it is not well-formed XML.
    const QString path = writeSettingsFile("PaymentForm.xml", "<XML><Record><Name>gotówką");
    auto list = createConfigurableList(clPaymentForm, settingsFolder(), nullptr);
    EXPECT_EQ(offered(*list), plainLists[0].defaults);

    // Kept for the user to look at, never deleted.
    EXPECT_FALSE(QFileInfo::exists(path));
    // The part of the name between ".xml." and ".bad" is left open by the pattern.
    const QStringList aside
        = QDir(settingsFolder()).entryList({"PaymentForm.xml.*.bad"}, QDir::Files);
    // Exactly one copy is expected for one damaged file.
    ASSERT_EQ(aside.size(), 1);
    // The bytes are compared, so the copy must be the damaged content itself and not a repaired
    // form of it.
    EXPECT_EQ(TempDataFolder::readFile(settingsFolder() + aside.first()),
              QByteArray("<XML><Record><Name>gotówką"));

    // The next save writes a fresh file.
    TCheckListBoxTav box;
    list->fillCheckListBox(&box);
    // Position 4 of the payment forms is "gotówką", the same text at which the damaged file broke
    // off.
    box.setChecked(4, false);
    list->saveFromCheckListBox(&box);
    auto reread = createConfigurableList(clPaymentForm, settingsFolder(), nullptr);
    EXPECT_FALSE(offered(*reread).contains("gotówką"));
}

TEST_F(ValueListsFixture, FailedWriteKeepsTheMarksInMemory)
{
    // Only the last level of the folder is created, so this write fails.
    const QString unreachable = data.path() + "/missing/Settings/";
    auto list = createConfigurableList(clUnitOfMeasure, unreachable, nullptr);
    TCheckListBoxTav box;
    list->fillCheckListBox(&box);
    box.setChecked(3, false);
    // The failed write must not throw, or the test would end here.
    list->saveFromCheckListBox(&box);
    EXPECT_FALSE(QFileInfo::exists(unreachable + "UnitOfMeasure.xml"));
    // Position 3, "kg", is no longer offered by this object although nothing was stored; a newly
    // created list would not know of the change.
    EXPECT_EQ(offered(*list), (QStringList{"szt.", "mb", "kpl.", "litr", "tona"}));
}

TEST_F(ValueListsFixture, SaveCreatesTheMissingSettingsFolder)
{
    // Only one level is missing, so the save can create it, unlike the path in the test above.
    const QString folder = data.path() + "/elsewhere/";
    ASSERT_FALSE(QFileInfo::exists(folder));
    auto list = createConfigurableList(clVatRate, folder, nullptr);
    TCheckListBoxTav box;
    list->fillCheckListBox(&box);
    // No mark was changed, yet the file is written: saving does not depend on a difference from
    // the defaults.
    list->saveFromCheckListBox(&box);
    EXPECT_TRUE(QFileInfo::exists(folder + "VatRate.xml"));
}

TEST_F(ValueListsFixture, ComboBoxKeepsAStillOfferedChoiceElseShowsTheFirst)
{
    struct Case
    {
        bool editable;
        const char *before;
        const char *after;
    };
    // An empty text stands for a combo box without items. The text "22" is not among the rates, so
    // the first entry, "0", is chosen, and "NP II" takes on the spelling of the list.
    const Case cases[] = {
        {false, "23", "23"}, {true, "23", "23"}, {false, "", "0"},         {true, "", "0"},
        {false, "22", "0"},  {true, "22", "0"},  {true, "NP II", "np II"}, // looked up without
                                                                           // regard to letter case
    };
    auto list = createConfigurableList(clVatRate, settingsFolder(), nullptr);
    for (const Case &c : cases) {
        TComboBoxTav combo;
        combo.setEditable(c.editable);
        // The old choice is put in as the only item, which makes it the current one in a box that
        // was empty.
        if (*c.before)
            combo.addItem(QString::fromUtf8(c.before));
        list->fillComboBox(&combo);
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.after)) << c.before << c.editable;
        // The count equals the number of VAT defaults, so the earlier item was replaced and not
        // kept beside them.
        EXPECT_EQ(combo.count(), 18);
    }
}

TEST_F(ValueListsFixture, ComboBoxLosesADisabledChoice)
{
    auto list = createConfigurableList(clVatRate, settingsFolder(), nullptr);
    TComboBoxTav combo;
    list->fillComboBox(&combo);
    // Picks the entry that is about to be switched off, so the refill has to find another choice.
    combo.setCurrentIndex(combo.findText("23"));

    TCheckListBoxTav box;
    list->fillCheckListBox(&box);
    // Position 12 of the VAT rates is "23", counting from "0" at position 0.
    box.setChecked(12, false);
    list->saveFromCheckListBox(&box);
    // The combo box is filled a second time because saving changes only the list and its file.
    // With the old choice gone, the first entry is shown.
    list->fillComboBox(&combo);
    EXPECT_EQ(combo.currentText(), QString("0"));
    EXPECT_EQ(combo.findText("23"), -1);
    // One fewer than the 18 defaults.
    EXPECT_EQ(combo.count(), 17);
}

} // namespace

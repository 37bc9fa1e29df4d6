/*
 * Checks how controls keep their state in an ini store, through the walk over a whole form and
 * through Save and Load of single controls. Some tests use a real file in a temporary folder,
 * while the rest use MemoryIni, whose values map is filled or read directly under a pair of
 * section and key. A control takes part only when its ini support is switched on. Loading does
 * more than set a value: it raises signals even when nothing is stored, and several tests count
 * them because form code reacts to them.
 */
#include "ControlsFixture.h"

#include <FormUtilities.h>
#include <IniFile.h>
#include <TCheckBoxTav.h>
#include <TComboBoxTav.h>
#include <TEditTav.h>
#include <TGroupBoxTav.h>
#include <TMemoTav.h>
#include <TPageControlTav.h>
#include <TRadioGroupTav.h>
#include <TRichEditTav.h>

#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QStringList>

namespace {

// Makes a control that takes part in saving. The object name serves as the key when no record name
// is set, so the saving and the loading form must use the same name. The parent owns the control.
template<typename Control>
Control *persistent(QWidget *parent, const char *name)
{
    auto *control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setIniSupport(true);
    return control;
}

} // namespace

TEST(ControlPersistence, RoundTripsThroughTheIniFile)
{
    TempDataFolder folder;
    auto ini = createIniFile(folder.filePath(QStringLiteral("Veverad.ini")), nullptr);
    ASSERT_TRUE(ini);

    // Saving and loading use two separate forms, so a value can reach the second one only through
    // the ini file.
    QWidget before;
    auto *edit = persistent<TEditTav>(&before, "edtNip");
    auto *memo = persistent<TMemoTav>(&before, "memoUwagi");
    auto *check = persistent<TCheckBoxTav>(&before, "chkKursy");
    auto *radio = persistent<TRadioGroupTav>(&before, "rgTyp");
    auto *combo = persistent<TComboBoxTav>(&before, "cbbForma");
    auto *rich = persistent<TRichEditTav>(&before, "richOpis");
    radio->setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo->addItems({QStringLiteral("gotówka"), QStringLiteral("przelew")});
    edit->setText(QStringLiteral("527-000-00-00"));
    // Line breaks, a semicolon, an equals sign and quotes all have a meaning in ini files, and the
    // text ends in a line break that is easily lost. They must come back unchanged.
    memo->setPlainText(QStringLiteral("pierwsza linia\ndruga; linia = \"cytat\"\n"));
    check->setChecked(true);
    radio->setItemIndex(2);
    combo->setCurrentIndex(1);
    rich->setPlainText(QStringLiteral("opis"));
    saveControlStates(&before, ini.get(), QStringLiteral("Main"));

    QWidget after;
    auto *edit2 = persistent<TEditTav>(&after, "edtNip");
    auto *memo2 = persistent<TMemoTav>(&after, "memoUwagi");
    auto *check2 = persistent<TCheckBoxTav>(&after, "chkKursy");
    auto *radio2 = persistent<TRadioGroupTav>(&after, "rgTyp");
    auto *combo2 = persistent<TComboBoxTav>(&after, "cbbForma");
    auto *rich2 = persistent<TRichEditTav>(&after, "richOpis");
    radio2->setItems(radio->Items());
    // The choices are filled in before loading, so that index 2 of the radio group and the entry
    // "przelew" exist when the stored values are applied.
    combo2->addItems({QStringLiteral("gotówka"), QStringLiteral("przelew")});
    loadControlStates(&after, ini.get(), QStringLiteral("Main"));

    EXPECT_EQ(edit2->text(), edit->text());
    EXPECT_EQ(memo2->toPlainText(), memo->toPlainText());
    EXPECT_TRUE(check2->isChecked());
    EXPECT_EQ(radio2->ItemIndex(), 2);
    EXPECT_EQ(combo2->currentText(), QStringLiteral("przelew"));
    EXPECT_EQ(rich2->toPlainText(), QStringLiteral("opis"));
}

// Block and record names alone do not make a control persistent. Ini support is left at its
// default here, and the counters prove that the store is not even asked.
TEST(ControlPersistence, WithoutIniSupportNothingIsReadOrWritten)
{
    MemoryIni ini;
    QWidget form;
    auto *edit = new TEditTav(&form);
    edit->setObjectName(QStringLiteral("edt"));
    edit->setIniBlock(QStringLiteral("Admin"));
    edit->setIniRecord(QStringLiteral("Klucz"));
    new TCheckBoxTav(&form);
    auto *pages = new TPageControlTav(&form);
    pages->addTab(new QWidget, QStringLiteral("a"));
    saveControlStates(&form, &ini, QStringLiteral("Main"));
    loadControlStates(&form, &ini, QStringLiteral("Main"));
    EXPECT_EQ(ini.reads, 0);
    EXPECT_EQ(ini.writes, 0);
}

// A block name replaces the section passed to Save, and a record name replaces the object name as
// key. The two work independently: block Admin alone gives Admin/edtName, record Kursy alone gives
// Main/Kursy, and with neither the value goes to Main/edtName.
TEST(ControlPersistence, SectionAndKeyFollowIniBlockAndIniRecord)
{
    struct Case
    {
        // Names given to the control.
        const char *block;
        const char *record;
        // Place where the value must then be found.
        const char *section;
        const char *key;
    };
    const Case cases[] = {
        {"", "", "Main", "edtName"},
        {"Admin", "", "Admin", "edtName"},
        {"", "Kursy", "Main", "Kursy"},
        {"Admin", "Kursy", "Admin", "Kursy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.block) + "/" + c.record);
        MemoryIni ini;
        TEditTav edit;
        edit.setObjectName(QStringLiteral("edtName"));
        edit.setIniSupport(true);
        edit.setIniBlock(QString::fromLatin1(c.block));
        edit.setIniRecord(QString::fromLatin1(c.record));
        edit.setText(QStringLiteral("x"));
        edit.Save(&ini, QStringLiteral("Main"));
        EXPECT_EQ(ini.values.value({QString::fromLatin1(c.section), QString::fromLatin1(c.key)}),
                  QStringLiteral("x"));
    }
}

// Covers two ways of having no usable value: "tak" is not accepted as a check state nor "drugi" as
// an item number, and the edit has no entry at all.
TEST(ControlPersistence, MissingOrMistypedValuesKeepTheDesignedState)
{
    MemoryIni ini;
    ini.values[{QStringLiteral("Main"), QStringLiteral("chk")}] = QStringLiteral("tak");
    ini.values[{QStringLiteral("Main"), QStringLiteral("rg")}] = QStringLiteral("drugi");
    QWidget form;
    auto *check = persistent<TCheckBoxTav>(&form, "chk");
    // The designed states differ from the plain defaults, so a load that fell back to unchecked or
    // to item 0 would be noticed.
    check->setChecked(true);
    auto *radio = persistent<TRadioGroupTav>(&form, "rg");
    radio->setItems({QStringLiteral("a"), QStringLiteral("b")});
    radio->setItemIndex(1);
    auto *edit = persistent<TEditTav>(&form, "edt");
    edit->setText(QStringLiteral("designed"));
    loadControlStates(&form, &ini, QStringLiteral("Main"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(radio->ItemIndex(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("designed"));
}

// The box starts unchecked. With no entry or "0" it stays so and Load raises one click; with "1"
// the change of state brings another, two in all. Click handlers must therefore bear being run
// twice during loading.
TEST(ControlPersistence, CheckBoxLoadRaisesClickOnceOrTwice)
{
    struct Case
    {
        // Null means that the store has no entry, which is a different case from a stored "0".
        const char *stored;
        int clicks;
    };
    const Case cases[] = {{nullptr, 1}, {"0", 1}, {"1", 2}};
    for (const Case &c : cases) {
        MemoryIni ini;
        if (c.stored)
            ini.values[{QStringLiteral("Main"), QStringLiteral("chk")}]
                = QString::fromLatin1(c.stored);
        TCheckBoxTav check;
        check.setObjectName(QStringLiteral("chk"));
        check.setIniSupport(true);
        int clicks = 0;
        QObject::connect(&check, &TCheckBoxTav::OnClick, [&] { ++clicks; });
        check.Load(&ini, QStringLiteral("Main"));
        EXPECT_EQ(clicks, c.clicks) << (c.stored ? c.stored : "missing");
    }
}

// Each Load raises one click, whether it changes the choice or not, so the count goes from 1 to 2
// over the two loads.
TEST(ControlPersistence, RadioGroupLoadSelectsAndRaisesClick)
{
    MemoryIni ini;
    TRadioGroupTav radio;
    radio.setObjectName(QStringLiteral("rg"));
    radio.setIniSupport(true);
    radio.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Set before the signal is connected, so this choice is not counted.
    radio.setItemIndex(0);
    int clicks = 0;
    QObject::connect(&radio, &TRadioGroupTav::OnClick, [&] { ++clicks; });
    radio.Load(&ini, QStringLiteral("Main"));
    EXPECT_EQ(radio.ItemIndex(), 0);
    EXPECT_EQ(clicks, 1);
    ini.values[{QStringLiteral("Main"), QStringLiteral("rg")}] = QStringLiteral("2");
    radio.Load(&ini, QStringLiteral("Main"));
    EXPECT_EQ(radio.ItemIndex(), 2);
    EXPECT_EQ(clicks, 2);
}

TEST(ControlPersistence, RadioGroupChosenBeforeItsItemsAsAFormDoesKeepsTheChoice)
{
    // A form's set-up gives the chosen item first and the item texts after it.
    MemoryIni ini;
    TRadioGroupTav radio;
    radio.setObjectName(QStringLiteral("rg"));
    radio.setIniSupport(true);
    // There are no items yet, so the group has to remember index 1 until setItems creates a button
    // for it.
    radio.setItemIndex(1);
    radio.setItems({QStringLiteral("normalnym"), QStringLiteral("firmowym")});
    EXPECT_EQ(radio.ItemIndex(), 1);
    // Nothing stored: the design's choice is loaded and saved as it stands.
    radio.Load(&ini, QStringLiteral("Main"));
    EXPECT_EQ(radio.ItemIndex(), 1);
    radio.Save(&ini, QStringLiteral("Main"));
    // The saved number is the remembered choice; had it been lost on the way, the next start of
    // the form would load the wrong item.
    EXPECT_EQ(ini.values.value({QStringLiteral("Main"), QStringLiteral("rg")}),
              QStringLiteral("1"));
}

// No entry reads "2", so the stored text is taken as an index instead. That works while 2 is below
// the number of items: with 3 or 4 items the index becomes 2, with 2 or 1 items it falls back to
// 0.
TEST(ControlPersistence, ComboWithAStoredNumberThatIsNoItem)
{
    struct Case
    {
        int items;
        int expectedIndex;
    };
    const Case cases[] = {{3, 2}, {4, 2}, {2, 0}, {1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items);
        MemoryIni ini;
        ini.values[{QStringLiteral("Main"), QStringLiteral("cbb")}] = QStringLiteral("2");
        TComboBoxTav combo;
        combo.setObjectName(QStringLiteral("cbb"));
        combo.setIniSupport(true);
        // Only an editable combo box can show a text that is none of its items.
        combo.setEditable(true);
        for (int i = 0; i < c.items; ++i)
            combo.addItem(QStringLiteral("item%1").arg(i));
        combo.setEditText(QStringLiteral("stary"));
        int changes = 0;
        int exits = 0;
        QObject::connect(&combo, &TavComboBox::OnChange, [&] { ++changes; });
        QObject::connect(&combo, &TavComboBox::OnExit, [&] { ++exits; });
        combo.Load(&ini, QStringLiteral("Main"));
        EXPECT_EQ(combo.currentIndex(), c.expectedIndex);
        // The index moves but the typed text stays, so after this load the two need not belong
        // together.
        EXPECT_EQ(combo.currentText(), QStringLiteral("stary"));
        // One change and one exit are raised in every case, also when the number fits no item.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(exits, 1);
    }
}

// The match ignores letter case. The wanted entry is the second one, so a failed search that left
// the first entry current would not pass.
TEST(ControlPersistence, ComboFindsTheStoredItemWhateverTheLetterCase)
{
    MemoryIni ini;
    ini.values[{QStringLiteral("Main"), QStringLiteral("cbb")}] = QStringLiteral("PRZELEW");
    TComboBoxTav combo;
    combo.setObjectName(QStringLiteral("cbb"));
    combo.setIniSupport(true);
    combo.addItems({QStringLiteral("gotówka"), QStringLiteral("przelew")});
    combo.Load(&ini, QStringLiteral("Main"));
    EXPECT_EQ(combo.currentIndex(), 1);
}

// Unlike the check box and the radio group, which keep the designed state when nothing is stored,
// the page control goes to page 0 even though page 1 was open.
TEST(ControlPersistence, PageControlOpensPageZeroThenTheSavedPage)
{
    MemoryIni ini;
    TPageControlTav pages;
    pages.setObjectName(QStringLiteral("PageControl1"));
    pages.setIniSupport(true);
    for (int i = 0; i < 3; ++i)
        pages.addTab(new QWidget, QStringLiteral("p%1").arg(i));
    pages.setCurrentIndex(1);
    pages.Load(&ini, QStringLiteral("Main"));
    EXPECT_EQ(pages.currentIndex(), 0);
    pages.setCurrentIndex(2);
    pages.Save(&ini, QStringLiteral("Main"));
    // Moves away from the saved page, so that the second Load has to do the work of returning to
    // page 2.
    pages.setCurrentIndex(0);
    pages.Load(&ini, QStringLiteral("Main"));
    EXPECT_EQ(pages.currentIndex(), 2);
}

// The form holds a check box and a group box; the group box holds the page control, whose two
// sheets hold one edit each. Child order is the order of creation, so this sequence decides the
// expected result.
TEST(FormStateWalker, VisitsControlsDepthFirstInChildOrder)
{
    MemoryIni ini;
    QWidget form;
    auto *check = persistent<TCheckBoxTav>(&form, "chk");
    check->setChecked(true);
    // The group box has no ini support and writes nothing, yet the walk must still go down into
    // it.
    auto *group = new TGroupBoxTav(&form);
    auto *pages = new TPageControlTav(group);
    pages->setObjectName(QStringLiteral("pages"));
    pages->setIniSupport(true);
    // The sheets get their parent from addTab, and the walk reaches the edits through them.
    auto *first = new QWidget;
    auto *second = new QWidget;
    pages->addTab(first, QStringLiteral("1"));
    pages->addTab(second, QStringLiteral("2"));
    persistent<TEditTav>(first, "edtFirst");
    persistent<TEditTav>(second, "edtSecond");
    // The order of writes shows the order of the walk.
    struct OrderIni : MemoryIni
    {
        // Keys in the order they were written, whatever their type and section.
        QStringList order;
        // Controls store different types, a check state or a page number or a text, so each setter
        // is overridden; one left out would drop its controls from the list. The call is then
        // passed on to MemoryIni.
        void setString(const QString &s, const QString &k, const QString &v) override
        {
            order << k;
            MemoryIni::setString(s, k, v);
        }
        void setInt(const QString &s, const QString &k, int v) override
        {
            order << k;
            MemoryIni::setInt(s, k, v);
        }
        void setBool(const QString &s, const QString &k, bool v) override
        {
            order << k;
            MemoryIni::setBool(s, k, v);
        }
    } ordered;
    saveControlStates(&form, &ordered, QStringLiteral("Main"));
    // A parent comes before its children: the page control is written before the edits on its
    // sheets, and the edit on the first sheet before that on the second.
    EXPECT_EQ(ordered.order,
              (QStringList{QStringLiteral("chk"), QStringLiteral("pages"),
                           QStringLiteral("edtFirst"), QStringLiteral("edtSecond")}));
}

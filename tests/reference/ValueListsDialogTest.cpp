/*
 * Drives the check-list dialog through its real widgets: mouse clicks on check marks, text typed
 * into the own-entry field, and the OK and Cancel buttons. After each step the tests compare what
 * the box shows with what the list object, the XML file and the ini store hold. Unchecking an
 * entry writes the file at once, whereas checking it again is not written by the click itself. The
 * dialog works on a list object owned by the caller, so that list must outlive it.
 */
#include "ConfigurableListFactory.h"
#include "ValueListsFixture.h"

#include <IniFile.h>
#include <InputDialogs.h>
#include <MessageRecorder.h>
#include <TFormCheckListBox.h>
#include <XmlParser.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The check-list dialog over the value lists, driven as the user would.
class ValueListsDialog : public ValueListsFixture
{
protected:
    ValueListsDialog()
        : ini(createIniFile(data.filePath("Veverad.ini"), nullptr))
    {}

    // Compares the exact text and returns the first match. The -1 for a missing text is also used
    // by a test to show that an entry is gone.
    static int rowOf(TCheckListBoxTav *box, const QString &text)
    {
        for (int row = 0; row < box->count(); ++row) {
            if (box->itemTextAt(row) == text)
                return row;
        }
        return -1;
    }

    // A mouse click on the check mark of the entry.
    static void clickCheckMark(TCheckListBoxTav *box, const QString &text)
    {
        const int row = rowOf(box, text);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without the click.
        ASSERT_GE(row, 0) << text.toStdString();
        QListWidgetItem *item = box->item(row);
        // A row outside the visible part would have a rectangle that a click in the viewport
        // cannot hit.
        box->scrollToItem(item);
        QStyleOptionViewItem option;
        option.initFrom(box->viewport());
        option.rect = box->visualItemRect(item);
        // The style reserves a place for the check mark only when this feature is set, and without
        // it the computed rectangle would not be that of the mark.
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect mark
            = box->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, box);
        // The click goes to the viewport, not to the box, because item rectangles are in viewport
        // coordinates.
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, mark.center());
    }

    // Reads the box of the open dialog, whereas shownEntries fills a new box from the list.
    // Comparing the two shows whether dialog and list agree.
    static QList<ShownEntry> boxEntries(TCheckListBoxTav *box)
    {
        QList<ShownEntry> entries;
        for (int row = 0; row < box->count(); ++row)
            entries.append({box->itemTextAt(row), box->isChecked(row)});
        return entries;
    }

    // Names come in the order of the file, which follows the list and not the order of the clicks.
    QStringList disabledInFile(const QString &fileName) const
    {
        XmlParser::RecordList records;
        XmlParser::loadFromFile(settingsFolder() + fileName, records);
        QStringList disabled;
        for (const XmlParser::record &r : records) {
            if (!r.value)
                disabled.append(r.name);
        }
        return disabled;
    }

    static void addOwnEntry(TFormCheckListBox &dialog, const QString &text)
    {
        // The widgets are looked up by object name, so a rename in the dialog must be repeated
        // here.
        dialog.findChild<QLineEdit *>("editNewText")->setText(text);
        dialog.findChild<QToolButton *>("btnNewAdd")->click();
    }

    ReleasePtr<IIniFile> ini;
    MessageRecorder recorder;
};

TEST_F(ValueListsDialog, OpensWithTheListsCaptionEntriesAndPanel)
{
    struct Case
    {
        int kind;
        const char *stored;
        bool panel;
    };
    // The panel for own entries is expected in one case only: payment terms with no own day count
    // stored yet.
    const Case cases[] = {
        {clPaymentForm, "", false}, {clPaymentDate, "", true},    {clPaymentDate, "3", false},
        {clVatRate, "", false},     {clUnitOfMeasure, "", false},
    };
    for (const Case &c : cases) {
        ini->setString("Main", "CustomPaymentDateLength", c.stored);
        auto list = createConfigurableList(c.kind, settingsFolder(), ini.get());
        TFormCheckListBox dialog(nullptr, list.get());
        EXPECT_EQ(dialog.windowTitle(), list->getCaption()) << c.kind;
        EXPECT_EQ(dialog.findChild<QLineEdit *>("editNewText")->placeholderText(),
                  list->getCustomEntryHint());
        // isHidden is asked because the dialog is never shown here, and isVisible would be false
        // for each of its children.
        EXPECT_EQ(!dialog.PanelAdd()->isHidden(), c.panel) << c.kind << c.stored;
        EXPECT_EQ(boxEntries(dialog.listBox()), shownEntries(*list)) << c.kind;
    }
}

TEST_F(ValueListsDialog, EachUncheckIsSavedAtOnceSoCancelKeepsIt)
{
    auto list = createConfigurableList(clVatRate, settingsFolder(), nullptr);
    {
        TFormCheckListBox dialog(nullptr, list.get());
        // The dialog must be on screen before a click, so that its rows are laid out and have real
        // positions.
        dialog.show();
        clickCheckMark(dialog.listBox(), "23");
        clickCheckMark(dialog.listBox(), "np II");
        EXPECT_EQ(disabledInFile("VatRate.xml"), (QStringList{"23", "np II"}));
        // Checking again saves nothing: Cancel leaves the last save.
        clickCheckMark(dialog.listBox(), "23");
        // Box and file differ at this point: "23" is checked on screen but still switched off in
        // the file.
        EXPECT_TRUE(dialog.listBox()->isChecked(rowOf(dialog.listBox(), "23")));
        dialog.findChild<QPushButton *>("btnAnuluj")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Unchecking added no second entry.
        EXPECT_EQ(dialog.listBox()->count(), 18);
    }
    // Checked again once the dialog is destroyed, so a write while closing would be noticed as
    // well.
    EXPECT_EQ(disabledInFile("VatRate.xml"), (QStringList{"23", "np II"}));
    auto reread = createConfigurableList(clVatRate, settingsFolder(), nullptr);
    EXPECT_FALSE(offered(*reread).contains("23"));
}

TEST_F(ValueListsDialog, OkRunsModallyAndTheCallerRefillsFromTheSameList)
{
    auto list = createConfigurableList(clUnitOfMeasure, settingsFolder(), nullptr);
    QStringList pickList;
    list->fillStrings(pickList);
    ASSERT_TRUE(pickList.contains("kg"));

    bool driven = false;
    // Queued before the modal call, which does not return until the dialog closes. The timer fires
    // inside the dialog's own event loop, finds it as the active modal widget and operates it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TFormCheckListBox *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Shows that the steps really ran on the dialog. Without this flag a timer that found no
        // dialog could go unnoticed.
        driven = true;
        clickCheckMark(dialog->listBox(), "kg");
        dialog->findChild<QPushButton *>("btnOK")->click();
    });
    EXPECT_TRUE(showCheckListBoxDialog(nullptr, list.get()));
    ASSERT_TRUE(driven);

    // The same list object is asked again without rereading the file, and it replaces the old
    // content of pickList, so "kg" is gone.
    list->fillStrings(pickList);
    EXPECT_EQ(pickList, (QStringList{"szt.", "mb", "kpl.", "litr", "tona"}));
    EXPECT_EQ(disabledInFile("UnitOfMeasure.xml"), QStringList{"kg"});
}

TEST_F(ValueListsDialog, OwnDayCountAddedKeepsEarlierUncheckedEntriesAndHidesThePanel)
{
    auto list = createConfigurableList(clPaymentDate, settingsFolder(), ini.get());
    TFormCheckListBox dialog(nullptr, list.get());
    dialog.show();
    // Clicked in the reverse of list order on purpose: the file is later expected to name "60 dni"
    // before "Dzisiaj".
    clickCheckMark(dialog.listBox(), "Dzisiaj");
    clickCheckMark(dialog.listBox(), "60 dni");

    // The box is expected to show the new entry at 1, which moves "60 dni" from 6 to 7 and
    // "Dzisiaj" from 8 to 9. Both must keep their cleared marks on the way.
    addOwnEntry(dialog, "3");
    EXPECT_EQ(ini->getString("Main", "CustomPaymentDateLength", ""), QString("3"));
    EXPECT_TRUE(dialog.PanelAdd()->isHidden());
    const QList<ShownEntry> shown = boxEntries(dialog.listBox());
    ASSERT_EQ(shown.size(), 13);
    EXPECT_EQ(shown.at(1), ShownEntry("3 dni", true));
    EXPECT_EQ(shown.at(7), ShownEntry("60 dni", false));
    EXPECT_EQ(shown.at(9), ShownEntry("Dzisiaj", false));
    EXPECT_EQ(disabledInFile("PaymentDate.xml"), (QStringList{"60 dni", "Dzisiaj"}));

    // Cancel does not take the own day count back.
    dialog.reject();
    // A list created afresh from the file and the ini store proves that the count was kept and not
    // just shown.
    auto reread = createConfigurableList(clPaymentDate, settingsFolder(), ini.get());
    EXPECT_EQ(offered(*reread).mid(0, 3), (QStringList{"Wybierz datę", "3 dni", "7 dni"}));
    EXPECT_FALSE(offered(*reread).contains("Dzisiaj"));
}

TEST_F(ValueListsDialog, RefusedDayCountChangesNothing)
{
    auto list = createConfigurableList(clPaymentDate, settingsFolder(), ini.get());
    TFormCheckListBox dialog(nullptr, list.get());
    const QList<ShownEntry> before = boxEntries(dialog.listBox());
    // One above the highest accepted count of 365.
    addOwnEntry(dialog, "366");
    EXPECT_EQ(recorder.texts(),
              QStringList{QString("Proszę podać liczbę dni w zakresie od 1 do 365.")});
    EXPECT_EQ(boxEntries(dialog.listBox()), before);
    EXPECT_FALSE(dialog.PanelAdd()->isHidden());
    // The key must not exist at all; an empty text under it would already be a write.
    EXPECT_FALSE(ini->valueExists("Main", "CustomPaymentDateLength"));
}

TEST_F(ValueListsDialog, UncheckingTheOwnDayCountRemovesItAndShowsThePanel)
{
    ini->setInt("Main", "CustomPaymentDateLength", 5);
    auto list = createConfigurableList(clPaymentDate, settingsFolder(), ini.get());
    TFormCheckListBox dialog(nullptr, list.get());
    dialog.show();
    ASSERT_TRUE(dialog.PanelAdd()->isHidden());
    // This mark is cleared first to see whether it survives when the own entry is taken out of the
    // box.
    clickCheckMark(dialog.listBox(), "W dniu dostawy");
    clickCheckMark(dialog.listBox(), "5 dni");

    EXPECT_EQ(rowOf(dialog.listBox(), "5 dni"), -1);
    EXPECT_FALSE(dialog.PanelAdd()->isHidden());
    // The key stays with an empty text, which the list treats as having no own day count.
    EXPECT_EQ(ini->getString("Main", "CustomPaymentDateLength", "<none>"), QString());
    EXPECT_FALSE(dialog.listBox()->isChecked(rowOf(dialog.listBox(), "W dniu dostawy")));

    // A new own day count can be added at once.
    addOwnEntry(dialog, "10");
    // Ten sorts after seven, so the new entry follows "Wybierz datę" and "7 dni".
    EXPECT_EQ(dialog.listBox()->itemTextAt(2), QString("10 dni"));
    EXPECT_TRUE(dialog.PanelAdd()->isHidden());
    dialog.findChild<QPushButton *>("btnOK")->click();
    // The removed "5 dni" leaves no switched-off record behind.
    EXPECT_EQ(disabledInFile("PaymentDate.xml"), QStringList{"W dniu dostawy"});
}

TEST_F(ValueListsDialog, Screenshot)
{
    auto list = createConfigurableList(clPaymentDate, settingsFolder(), ini.get());
    TFormCheckListBox dialog(nullptr, list.get());
    dialog.show();
    clickCheckMark(dialog.listBox(), "W dniu wystawienia");
    // Lets pending layout and paint events run, so that the picture shows the cleared mark.
    QApplication::processEvents();
    // The pictures go to the system's temporary folder and not to the fixture's data folder, so
    // they can be looked at after the run.
    const QString shots = QDir::tempPath() + "/garvanto-screenshots";
    QDir().mkpath(shots);
    EXPECT_TRUE(dialog.grab().save(shots + "/TFormCheckListBox-PaymentDate.png"));
}

} // namespace

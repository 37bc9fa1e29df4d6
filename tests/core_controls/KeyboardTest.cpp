/*
 * Sends simulated key presses to controls in a shown, active window and checks what Escape, Enter,
 * Ctrl+A and the Down arrow do to the control and to the window around it. Two Escape tests run
 * over one table of factories, so each listed kind of control sits under the same nested parents
 * and must pass the key up in a dialog and be harmless in a main window. The other tests build a
 * small dialog by hand, and several record signals in a list because their order matters as much
 * as the final state. The window has to be active before the focus is set, since focus signals and
 * key handling depend on it.
 */
#include "ControlsFixture.h"

#include <TBitBtnTav.h>
#include <TCheckBoxTav.h>
#include <TCheckListBoxTav.h>
#include <TComboBoxTav.h>
#include <TCurrencyEditTav.h>
#include <TDBGridTav.h>
#include <TDateTimePickerTav.h>
#include <TEditTav.h>
#include <TGroupBoxTav.h>
#include <TListBoxTav.h>
#include <TMemoTav.h>
#include <TRadioGroupTav.h>
#include <TRichEditTav.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// A control of the family deep inside a window: a panel, a group box and a tab sheet.
struct DeepControl
{
    // Goes into SCOPED_TRACE, so a failure inside a loop over the table says which control it was.
    const char *name;
    // Called once for each window built. The parent given here owns the new control, so the
    // returned raw pointer is valid as long as that window lives.
    std::function<QWidget *(QWidget *parent)> make;
};

// Picks the widget that gets the focus and the key. For a radio group that is its first button,
// which exists only after setItems, hence the two items its factory adds; any other control is
// used as it is.
QWidget *focusTarget(QWidget *control)
{
    if (auto *radio = qobject_cast<TRadioGroupTav *>(control))
        return radio->button(0);
    return control;
}

// The table is initialised before main runs, when there is no QApplication and no widget may be
// created. Holding factories instead of widgets puts off the creation until a test calls them.
const DeepControl deepControls[] = {
    {"TEditTav",
     [](QWidget *p) {
         return new TEditTav(p);
     }},
    {"TCurrencyEditTav",
     [](QWidget *p) {
         return new TCurrencyEditTav(p);
     }},
    {"TMemoTav",
     [](QWidget *p) {
         return new TMemoTav(p);
     }},
    {"TRichEditTav",
     [](QWidget *p) {
         return new TRichEditTav(p);
     }},
    {"TComboBoxTav",
     [](QWidget *p) {
         // The combo box has entries, but its list stays closed in the loops over this table; the
         // case with an open list has its own test below.
         auto *c = new TComboBoxTav(p);
         c->addItems({QStringLiteral("a"), QStringLiteral("b")});
         return c;
     }},
    {"TCheckBoxTav",
     [](QWidget *p) {
         return new TCheckBoxTav(p);
     }},
    {"TBitBtnTav",
     [](QWidget *p) {
         return new TBitBtnTav(p);
     }},
    {"TListBoxTav",
     [](QWidget *p) {
         return new TListBoxTav(p);
     }},
    {"TCheckListBoxTav",
     [](QWidget *p) {
         return new TCheckListBoxTav(p);
     }},
    {"TDateTimePickerTav",
     [](QWidget *p) {
         return new TDateTimePickerTav(p);
     }},
    {"TRadioGroupTav",
     [](QWidget *p) {
         auto *r = new TRadioGroupTav(p);
         r->setItems({QStringLiteral("x"), QStringLiteral("y")});
         return r;
     }},
    {"TDBGridTav",
     [](QWidget *p) {
         auto *g = new TDBGridTav(p);
         // An item view does not take ownership of its model, so the model is made a child of the
         // grid and goes away with it.
         auto *model = new QStandardItemModel(2, 1, g);
         g->setModel(model);
         return g;
     }},
};

// Builds window > panel > group box > tab sheet > control.
QWidget *placeDeep(QWidget *window, const DeepControl &kind)
{
    // This constructor installs the layout on the window, so the window passed in must not have a
    // layout already.
    auto *outer = new QVBoxLayout(window);
    auto *panel = new QWidget(window);
    outer->addWidget(panel);
    auto *panelLayout = new QVBoxLayout(panel);
    auto *group = new TGroupBoxTav(panel);
    panelLayout->addWidget(group);
    auto *groupLayout = new QVBoxLayout(group);
    auto *tabs = new QTabWidget(group);
    groupLayout->addWidget(tabs);
    // The sheet starts without a parent; addTab reparents it into the tab widget, which then owns
    // it and all that is placed on it.
    auto *sheet = new QWidget;
    // The first tab added becomes the current one, so the control on it is visible and able to
    // take the focus.
    tabs->addTab(sheet, QStringLiteral("Strona"));
    auto *sheetLayout = new QVBoxLayout(sheet);
    QWidget *control = kind.make(sheet);
    sheetLayout->addWidget(control);
    return control;
}

} // namespace

// The key goes to the innermost control and has to travel up through sheet, tabs, group box and
// panel to the dialog. A control that swallowed Escape would leave the dialog open.
TEST(EscapeKey, ClosesTheOwningDialogFromDeepInside)
{
    for (const DeepControl &kind : deepControls) {
        SCOPED_TRACE(kind.name);
        // A new dialog for each kind, because the Escape of the previous round has closed the last
        // one.
        QDialog dialog;
        QWidget *control = placeDeep(&dialog, kind);
        ASSERT_TRUE(showActive(&dialog));
        QWidget *target = focusTarget(control);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        // Escape must count as cancelling, so callers that test for Accepted do nothing.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

// The counterpart of the dialog test: same nesting and same key, but a main window must survive
// it.
TEST(EscapeKey, LeavesTheMainWindowOpen)
{
    for (const DeepControl &kind : deepControls) {
        SCOPED_TRACE(kind.name);
        QMainWindow main;
        main.setObjectName(QStringLiteral("FormMain"));
        // QMainWindow manages its own layout, so the nested parents are built on a central widget,
        // which is free to receive one.
        auto *central = new QWidget(&main);
        main.setCentralWidget(central);
        QWidget *control = placeDeep(central, kind);
        ASSERT_TRUE(showActive(&main));
        QWidget *target = focusTarget(control);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_TRUE(main.isVisible());
    }
}

// While the list is open, Escape belongs to the list and must not reach the dialog.
TEST(EscapeKey, ClosesOnlyTheListOfADroppedDownCombo)
{
    QDialog dialog;
    auto *combo = new TComboBoxTav(&dialog);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_TRUE(showActive(&dialog));
    combo->setFocus();
    combo->showPopup();
    // Without an open list the key would take the closed-combo path, which closes the dialog as
    // the table test shows, so the test stops here if the list did not open.
    ASSERT_TRUE(combo->DroppedDown());
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
}

// A grid from the table lets Escape close its dialog; with several rows selected the key must not
// get that far.
TEST(EscapeKey, GridWithTwoSelectedRowsKeepsTheWindow)
{
    QDialog dialog;
    auto *grid = new TDBGridTav(&dialog);
    QStandardItemModel model(3, 1);
    grid->setModel(&model);
    ASSERT_TRUE(showActive(&dialog));
    grid->setFocus();
    grid->First();
    // Select adds to the selection instead of replacing it, so row 1 joins the row chosen by First
    // and two rows are selected. The Rows flag widens the single index to its whole row.
    grid->selectionModel()->select(model.index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(EnterKey, InAnEditRunsLeaveThenEnterAndKeepsTheFocus)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new TEditTav(&dialog);
    // Gives the focus somewhere else to go, so the later check that it stayed in the first field
    // means something.
    auto *other = new TEditTav(&dialog);
    layout->addWidget(edit);
    layout->addWidget(other);
    ASSERT_TRUE(showActive(&dialog));
    edit->setFocus();
    QStringList events;
    // Connected after setFocus, so the enter signal of the first focusing is not in the list and
    // only what the key causes is recorded.
    QObject::connect(edit, &TEditTav::OnExit, [&] { events << QStringLiteral("exit"); });
    QObject::connect(edit, &TEditTav::OnEnter, [&] { events << QStringLiteral("enter"); });
    QTest::keyClick(edit, Qt::Key_Return);
    // The whole list is compared: one exit, then one enter, and no further signal.
    EXPECT_EQ(events, (QStringList{QStringLiteral("exit"), QStringLiteral("enter")}));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
}

// Runs each text through both ways of finishing an entry, the Enter key and the loss of focus, and
// expects the same result from both.
TEST(EnterKey, InAnAmountFieldFormatsAsLeavingDoes)
{
    struct Case
    {
        const char *typed;
        const char *shown;
    };
    // A text that is not one amount stays as typed for the window to refuse: rewritten,
    // "12 50" would become 1250,00 and "1.234" 1,23.
    const Case cases[] = {{"1234.5", "1234,50"}, {"-7,125", "-7,13"}, {"1 234,5", "1234,50"},
                          {"1.234.567", "1234567,00"}, {"abc", "abc"}, {"12 50", "12 50"},
                          {"1 2 3", "1 2 3"}, {"1.234", "1.234"}};
    // In the cases, "1234.5" shows that a point is taken as the decimal sign and written back as a
    // comma, "-7,125" becomes "-7,13" by rounding the half away from zero, and in "1 234,5" and
    // "1.234.567" the separators group thousands and are dropped.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *amount = new TCurrencyEditTav(&dialog);
        auto *other = new TEditTav(&dialog);
        layout->addWidget(amount);
        layout->addWidget(other);
        ASSERT_TRUE(showActive(&dialog));
        amount->setFocus();
        QTest::keyClicks(amount, QString::fromLatin1(c.typed));
        QString seenByHandler;
        // The handler stores the text it finds at that moment, so the test fails if the formatting
        // comes after OnExit instead of before it.
        QObject::connect(amount, &TEditTav::OnExit, [&] { seenByHandler = amount->text(); });
        // Key_Enter is the keypad key; the other tests here send Key_Return, the main one.
        QTest::keyClick(amount, Qt::Key_Enter);
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(seenByHandler, QString::fromLatin1(c.shown));

        // Puts the unformatted text back, so the next check depends on leaving the field and not
        // on what Enter did before.
        amount->setText(QString::fromLatin1(c.typed));
        other->setFocus();
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.shown));
    }
}

// The box starts unchecked. The state and the counter are both checked, as a toggle signalled
// twice would show only in the counter.
TEST(EnterKey, TogglesACheckBoxAndRaisesItsClick)
{
    QDialog dialog;
    auto *box = new TCheckBoxTav(&dialog);
    ASSERT_TRUE(showActive(&dialog));
    box->setFocus();
    int clicks = 0;
    QObject::connect(box, &TCheckBoxTav::OnClick, [&] { ++clicks; });
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(dialog.isVisible());
}

// A memo keeps Enter as text input, unlike the one-line edit, where the key runs leave and enter.
TEST(EnterKey, InAMemoStartsANewLine)
{
    QDialog dialog;
    auto *memo = new TMemoTav(&dialog);
    ASSERT_TRUE(showActive(&dialog));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("ab"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("c"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab\nc"));
    EXPECT_TRUE(dialog.isVisible());
}

// In plain Qt, Enter in a QDialog can click a push button that acts as the default. Here the key
// must stay with the edit, or a half-filled window would be accepted.
TEST(EnterKey, DoesNotPressADialogButtonByItself)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new TEditTav(&dialog);
    auto *ok = new TBitBtnTav(&dialog);
    layout->addWidget(edit);
    layout->addWidget(ok);
    bool pressed = false;
    QObject::connect(ok, &QPushButton::clicked, [&] { pressed = true; });
    ASSERT_TRUE(showActive(&dialog));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(pressed);
    EXPECT_TRUE(dialog.isVisible());
}

// The key is pressed on a button inside the group, yet the signals come from the group itself, in
// the same order as for an edit.
TEST(EnterKey, InARadioGroupRunsLeaveThenEnter)
{
    QDialog dialog;
    auto *group = new TRadioGroupTav(&dialog);
    group->setItems({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_TRUE(showActive(&dialog));
    group->button(0)->setFocus();
    QStringList events;
    QObject::connect(group, &TRadioGroupTav::OnExit, [&] { events << QStringLiteral("exit"); });
    QObject::connect(group, &TRadioGroupTav::OnEnter, [&] { events << QStringLiteral("enter"); });
    QTest::keyClick(group->button(0), Qt::Key_Return);
    EXPECT_EQ(events, (QStringList{QStringLiteral("exit"), QStringLiteral("enter")}));
}

TEST(CtrlKeys, CtrlAInAMemoSelectsAllWithShiftButNotWithAlt)
{
    QDialog dialog;
    auto *memo = new TMemoTav(&dialog);
    memo->setPlainText(QStringLiteral("one\ntwo"));
    ASSERT_TRUE(showActive(&dialog));
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // "one", the line break and "two" make 3 + 1 + 3 = 7 characters; selectedText gives the break
    // as a single paragraph separator.
    EXPECT_EQ(memo->textCursor().selectedText().size(), 7);

    QTextCursor cursor = memo->textCursor();
    cursor.clearSelection();
    // textCursor returns a copy, so the cleared selection takes effect only once the cursor is set
    // back.
    memo->setTextCursor(cursor);
    // Windows reports AltGr as Ctrl+Alt, and AltGr+A types a letter on a Polish keyboard, so
    // selecting all here would let that letter replace the whole text.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(memo->textCursor().selectedText().isEmpty());
}

// The first entry is current after filling, so one Down moves from index 0 to 1. Although the list
// never opens and the focus stays, handlers get the full run of a finished choice: exit, enter,
// then select.
TEST(ComboCommit, ArrowDownInAClosedComboCommitsAtOnce)
{
    QDialog dialog;
    auto *combo = new TComboBoxTav(&dialog);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ASSERT_TRUE(showActive(&dialog));
    combo->setFocus();
    QStringList events;
    QObject::connect(combo, &TavComboBox::OnExit, [&] { events << QStringLiteral("exit"); });
    QObject::connect(combo, &TavComboBox::OnEnter, [&] { events << QStringLiteral("enter"); });
    QObject::connect(combo, &TavComboBox::OnSelect, [&] { events << QStringLiteral("select"); });
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(events, (QStringList{QStringLiteral("exit"), QStringLiteral("enter"),
                                   QStringLiteral("select")}));
    EXPECT_TRUE(combo->hasFocus());
}

/*
 * Tests the edit, memo, list, combo and rich text controls largely as a user meets them, with key,
 * mouse and focus events, while MessageRecorder catches the warnings instead of showing them.
 * Controls filled from the database get their rows from FakeDatabase, which replaces the query
 * reader for as long as it lives. Tests that depend on focus put the control into a dialog and
 * call showActive first, because leaving a field or typing into it needs an active window.
 * Controls created with the dialog as parent are deleted together with it.
 */
#include "ControlsFixture.h"

#include <ControlsDatabase.h>
#include <StartupError.h>
#include <TCheckListBoxTav.h>
#include <TComboBoxSmartPurchaser.h>
#include <TComboBoxTav.h>
#include <TEditTav.h>
#include <TListBoxTav.h>
#include <TListComboBoxTav.h>
#include <TMemoTav.h>
#include <TavComboBox.h>
#include <TRichEditTav.h>

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractItemView>
#include <QDialog>
#include <QLabel>
#include <QKeyEvent>
#include <QColor>
#include <QStringList>
#include <QVBoxLayout>

TEST(EditSetText, CutsTooLongTextsWithOneWarning)
{
    struct Case
    {
        const char *given;
        const char *shown;
        bool warned;
    };
    // The limit is 10. Twelve digits are cut to the first ten with a warning, and exactly ten pass
    // quietly. The third text has 14 characters but gives no warning, which shows that spaces and
    // tabs are trimmed before the length is compared.
    const Case cases[] = {
        {"123456789012", "1234567890", true},
        {"1234567890", "1234567890", false},
        {"  1234567890 \t", "1234567890", false},
        {"", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        // A new recorder and a new edit for each row, so the number of messages belongs to this
        // row alone.
        MessageRecorder messages;
        TEditTav edit;
        edit.setMaxLength(10);
        edit.SetText(QString::fromLatin1(c.given));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown));
        // ASSERT and not EXPECT, because the lines below read shown[0], which does not exist when
        // the count is wrong.
        ASSERT_EQ(messages.shown.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Uwaga!"));
            EXPECT_EQ(
                messages.shown[0].text,
                QStringLiteral("Wprowadzony tekst został przycięty do maksymalnego rozmiaru."));
        }
    }
}

TEST(MemoSetTag, WrapsTheSelectionAndKeepsItSelected)
{
    TMemoTav memo;
    memo.setPlainText(QStringLiteral("x abc y"));
    QTextCursor cursor = memo.textCursor();
    // Positions 2 to 5 select "abc" in "x abc y".
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    memo.SetTag(QStringLiteral("<i>"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("x <i>abc</i> y"));
    // The selection covers the text without its tags, so a further SetTag would put its tags
    // inside these.
    EXPECT_EQ(memo.textCursor().selectedText(), QStringLiteral("abc"));

    memo.setPlainText(QStringLiteral("ab"));
    cursor = memo.textCursor();
    cursor.setPosition(1);
    memo.setTextCursor(cursor);
    memo.SetTag(QStringLiteral("<b>"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("a<b></b>b"));
    // The cursor stood at 1 and the opening tag adds three characters, so 4 lies between the two
    // tags, where typing goes on.
    EXPECT_EQ(memo.textCursor().position(), 4);
}

TEST(MemoLimit, TextBeyondTheLimitCannotBeTyped)
{
    QDialog dialog;
    auto *memo = new TMemoTav(&dialog);
    memo->setMaxLength(5);
    ASSERT_TRUE(showActive(&dialog));
    memo->setFocus();
    // The first five keys fill the memo and the other three are dropped; nothing typed earlier is
    // pushed out.
    QTest::keyClicks(memo, QStringLiteral("abcdefgh"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("abcde"));
}

TEST(ListCombo, LeavingMendsTheTextToAnItem)
{
    struct Case
    {
        const char *typed;
        bool withItems;
        const char *after;
        bool warned;
    };
    // "firma" matches without regard to case and takes the spelling of the item. "Sklep" matches
    // nothing, so the first item replaces it and the user is warned. With no items at all the text
    // is simply cleared, as there is nothing to choose and nothing to warn about.
    const Case cases[] = {
        {"Firma", true, "Firma", false},
        {"firma", true, "Firma", false},
        {"Sklep", true, "Firma", true},
        {"cokolwiek", false, "", false},
        // Nothing typed chooses nothing: no warning, no first item.
        {"", true, "", false},
        {"  ", true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Declared before the dialog, so it is destroyed after it and still catches a message
        // raised while the controls go away.
        MessageRecorder messages;
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *combo = new TListComboBoxTav(&dialog);
        combo->setEditable(true);
        auto *other = new TEditTav(&dialog);
        auto *caption = new QLabel(QStringLiteral("Województwo:"), &dialog);
        // The warning takes the name of the field from this buddy label and drops the colon:
        // "Województwo:" appears as "Województwo" in the message.
        caption->setBuddy(combo);
        layout->addWidget(caption);
        layout->addWidget(combo);
        layout->addWidget(other);
        if (c.withItems)
            combo->addItems({QStringLiteral("Firma"), QStringLiteral("Dom")});
        ASSERT_TRUE(showActive(&dialog));
        combo->setFocus();
        combo->setEditText(QString::fromLatin1(c.typed));
        // Losing the focus is what starts the check, so the typed text is not corrected before
        // this line.
        other->setFocus();
        EXPECT_EQ(combo->currentText(), QString::fromLatin1(c.after));
        EXPECT_EQ(messages.shown.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            // The field and what was typed are named.
            EXPECT_EQ(messages.shown[0].text,
                      QStringLiteral("Pole \"Województwo\": Wprowadzono niepoprawny "
                                     "identyfikator. \"%1\" nie jest pozycją listy; wybierz "
                                     "pozycję z listy.")
                          .arg(QString::fromLatin1(c.typed)));
            // After a warning the focus is back on the combo, although other had just been given
            // it.
            EXPECT_TRUE(combo->hasFocus());
        }
    }
}

// Opening the list of an empty box is choosing in it, not leaving it: the box neither warns
// nor picks its first item for the user (a tax office once came out chosen that way).
TEST(ListCombo, OpeningTheListOfAnEmptyBoxIsNotLeavingIt)
{
    MessageRecorder messages;
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *combo = new TListComboBoxTav(&dialog);
    combo->setEditable(true);
    auto *other = new TEditTav(&dialog);
    layout->addWidget(other);
    layout->addWidget(combo);
    combo->addItems({QStringLiteral("URZĄD SKARBOWY W BOLESŁAWCU"), QStringLiteral("Drugi")});
    // Adding items to an empty combo makes the first one current, so the empty state has to be set
    // after addItems.
    combo->setCurrentIndex(-1);
    ASSERT_TRUE(showActive(&dialog));
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    // The list takes the focus as it opens.
    combo->showPopup();
    combo->view()->setFocus();
    // Lets pending focus events and any check put off by the combo run before the messages are
    // looked at.
    QApplication::processEvents();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->hidePopup();
}

// The list of an empty box opened and closed with Escape, then a click elsewhere: nothing is
// chosen and nothing is said, in a box the user can type into and in a choose-only one. The
// box is still a pick list afterwards: a choice from its list holds.
TEST(ListCombo, AListClosedWithEscapeLeavesTheBoxEmptyAndQuiet)
{
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "choose-only");
        MessageRecorder messages;
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *combo = new TListComboBoxTav(&dialog);
        combo->setEditable(editable);
        auto *other = new TEditTav(&dialog);
        layout->addWidget(combo);
        layout->addWidget(other);
        combo->addItems({QStringLiteral("URZĄD SKARBOWY W BOLESŁAWCU"), QStringLiteral("Drugi")});
        combo->setCurrentIndex(-1);
        int exits = 0;
        // Counts how often the box reports being left. The lambda refers to exits, which is
        // declared after the dialog, so the box must not be left again once this round ends.
        QObject::connect(combo, &TavComboBox::OnExit, [&] { ++exits; });
        ASSERT_TRUE(showActive(&dialog));

        // Eight pixels from the right edge is the arrow. In the editable box a click on the text
        // part would only place the cursor and not open the list.
        QTest::mouseClick(combo, Qt::LeftButton, {},
                          QPoint(combo->width() - 8, combo->height() / 2));
        // The list may need several turns of the event loop to open or close, so the test waits
        // for the state itself, for up to five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }, 5000));
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->view()->isVisible(); }, 5000));
        EXPECT_TRUE(dialog.isVisible()) << "Escape closed the list, not the window";
        QTest::mouseClick(other, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 5000));

        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_EQ(combo->currentText(), QString());
        // The focus also went to the list and back, and neither move may count. Only the click on
        // other is a leave.
        EXPECT_EQ(exits, 1) << "leaving the box is one leave";

        // Picked from the list with the keys, the item holds when the box is left.
        QTest::mouseClick(combo, Qt::LeftButton, {},
                          QPoint(combo->width() - 8, combo->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }, 5000));
        // Row 0 is made current and Down moves to row 1, so Return has to pick "Drugi". A box that
        // fell back to its first item would show the other text.
        combo->view()->setCurrentIndex(combo->view()->model()->index(0, 0));
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->view()->isVisible(); }, 5000));
        QTest::mouseClick(other, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 5000));
        EXPECT_EQ(combo->currentText(), QStringLiteral("Drugi"));
        EXPECT_TRUE(messages.shown.empty());
    }
}

namespace {

// The database as the controls see it: fixed rows, and the statements asked.
class FakeDatabase
{
public:
    explicit FakeDatabase(QList<QStringList> rows)
        : m_rows(std::move(rows))
    {
        // Clears a level left by an earlier test, since a recorded failure would keep the controls
        // from asking at all.
        resetStartupError();
        // The reader holds a pointer to this object, so the object must stay in place and the
        // destructor has to put the old reader back.
        m_old = setControlsQueryReader([this](const QString &sql, const QStringList &) {
            // The answer is the same rows whatever is asked, so this record is the only sign of
            // which statement a control built.
            statements << sql;
            return std::optional<QList<QStringList>>(m_rows);
        });
    }
    ~FakeDatabase()
    {
        setControlsQueryReader(m_old);
        resetStartupError();
    }
    QStringList statements;

private:
    QList<QStringList> m_rows;
    ControlsQueryReader m_old;
};

} // namespace

TEST(DatabaseFill, BuildsTheStatementTrimsValuesAndSelectsTheFirst)
{
    // Two of the four rows are blank after trimming and are skipped. The other two lose their
    // spaces and tab, which leaves "Stali" and "nowi", and the first of them becomes current.
    FakeDatabase database({{QStringLiteral("  Stali ")},
                           {QStringLiteral("")},
                           {QStringLiteral(" ")},
                           {QStringLiteral("nowi\t")}});
    TComboBoxTav combo;
    combo.setEditable(true);
    // Given a table and a column, the combo builds the SELECT itself and sorts without regard to
    // case. Further down, a complete SELECT is passed in the same place.
    combo.FillFromDatabase(QStringLiteral("GRUPYT"), QStringLiteral("NAZWA"), QString());
    EXPECT_EQ(database.statements,
              QStringList{QStringLiteral("SELECT NAZWA FROM GRUPYT ORDER BY LOWER(NAZWA);")});
    EXPECT_EQ(combo.itemTexts(), (QStringList{QStringLiteral("Stali"), QStringLiteral("nowi")}));
    EXPECT_EQ(combo.currentIndex(), 0);

    TComboBoxTav chosen;
    chosen.setEditable(true);
    // "NOWI" finds the item "nowi": the wanted value is compared without regard to case, and the
    // item keeps its own spelling.
    chosen.FillFromDatabase(QStringLiteral("GRUPYT"), QStringLiteral("NAZWA"),
                            QStringLiteral("NOWI"));
    EXPECT_EQ(chosen.currentText(), QStringLiteral("nowi"));

    TListBoxTav list;
    list.FillFromDatabase(QStringLiteral("SELECT X FROM T"), QStringLiteral("X"));
    EXPECT_EQ(list.count(), 2);
}

TEST(DatabaseFill, NothingWhileTheDatabaseIsNotUsable)
{
    FakeDatabase database({{QStringLiteral("a")}});
    // Has to come after the FakeDatabase, whose constructor resets the level.
    recordStartupError(StartupErrorLevel::NoConnection);
    TComboBoxTav combo;
    combo.addItem(QStringLiteral("stare"));
    combo.FillFromDatabase(QStringLiteral("SELECT X FROM T"), QStringLiteral("X"));
    // The old item survives, so the combo must check the database before it clears its list, not
    // after.
    EXPECT_EQ(combo.itemTexts(), QStringList{QStringLiteral("stare")});
    EXPECT_TRUE(database.statements.isEmpty());
}

namespace {

// Types as a user does: each key goes to whatever holds the focus, which is
// the open list once the selector has dropped it down.
QStringList typeInto(TComboBoxSmart *combo, const QString &typed)
{
    combo->setFocus();
    for (const QChar c : typed) {
        // The event carries its character as text with an unknown key code, so the control has to
        // act on the text. The receiver is looked up again for each character, because the first
        // one may open the list and move the focus there.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    return combo->itemTexts();
}

// Sends to the focus holder as typeInto does but does not set the focus itself, so call it after
// typeInto.
void backspace(int times)
{
    for (int i = 0; i < times; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
}

} // namespace

// The program's combo boxes keep their items in a model of their own; every way of
// changing the items must leave them as Qt's own combo box leaves its items.
TEST(ComboItems, EveryChangeLeavesTheItemsAsQtsOwnComboBoxDoes)
{
    // Unsorted, with an empty text and Polish letters, so that a box which sorted, skipped or
    // altered items would differ from Qt's.
    const QStringList many{QStringLiteral("Żuraw"), QStringLiteral("Adam"), QString(),
                           QStringLiteral("Ćma")};
    using Step = std::function<void(QComboBox &)>;
    // The program's box appends in one step of its own; Qt's box item by item.
    auto append = [](QComboBox &c, const QStringList &texts) {
        // addItems is not virtual in Qt, so a call through QComboBox& would reach Qt's own
        // version. The cast picks the program's one, and the last step leaves it out on purpose to
        // test the other way in.
        if (auto *tav = dynamic_cast<TavComboBox *>(&c))
            tav->addItems(texts);
        else
            c.addItems(texts);
    };
    // The steps build on each other, so their order matters. The colour set on item 2 has to move
    // with its item: to 3 after the insert at 1, and to 5 after two more texts go in at 2.
    const std::vector<std::pair<const char *, Step>> steps{
        {"fill an empty box", [&](QComboBox &c) { append(c, many); }},
        {"append more", [&](QComboBox &c) { append(c, {QStringLiteral("Zenon")}); }},
        {"colour an item", [](QComboBox &c) { c.setItemData(2, QColor(Qt::red), Qt::BackgroundRole); }},
        {"insert before it", [](QComboBox &c) { c.insertItem(1, QStringLiteral("Bolek")); }},
        {"insert several in the middle",
         [](QComboBox &c) { c.insertItems(2, {QStringLiteral("X"), QStringLiteral("Y")}); }},
        {"remove before it", [](QComboBox &c) { c.removeItem(0); }},
        {"rename an item", [](QComboBox &c) { c.setItemText(0, QStringLiteral("Lolek")); }},
        {"remove the coloured one", [](QComboBox &c) { c.removeItem(3); }},
        {"clear the colour", [](QComboBox &c) { c.setItemData(0, QVariant(), Qt::BackgroundRole); }},
        {"colour again", [](QComboBox &c) { c.setItemData(1, QColor(Qt::blue), Qt::BackgroundRole); }},
        {"clear", [](QComboBox &c) { c.clear(); }},
        {"fill again", [&](QComboBox &c) { append(c, many); }},
        {"and through Qt's interface", [&](QComboBox &c) { c.addItems(many); }},
    };
    QComboBox reference;
    TavComboBox tav;
    // Puts the whole state into one text: each item with its background colour, then the current
    // index and text. An item without a colour gets the name of a default QColor, which is the
    // same for both boxes.
    auto items = [](const QComboBox &c) {
        QStringList shown;
        for (int i = 0; i < c.count(); ++i)
            shown << c.itemText(i) + QLatin1Char('|')
                         + c.itemData(i, Qt::BackgroundRole).value<QColor>().name();
        shown << QString::number(c.currentIndex()) << c.currentText();
        return shown.join(QStringLiteral("; ")).toStdString();
    };
    for (const auto &[what, step] : steps) {
        step(reference);
        step(tav);
        EXPECT_EQ(items(tav), items(reference)) << what;
        EXPECT_EQ(tav.itemTexts().size(), tav.count()) << what;
        // Searching is compared apart from showing, since items that read back correctly could
        // still be looked up wrongly.
        EXPECT_EQ(tav.findText(QStringLiteral("Ćma")), reference.findText(QStringLiteral("Ćma")))
            << what;
    }
}

TEST(SmartCombo, FiltersByTheTypedTextAndRestoresOnLeaving)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *combo = new TComboBoxSmart(&dialog);
    combo->setEditable(true);
    combo->setSmart(true);
    auto *other = new TEditTav(&dialog);
    layout->addWidget(combo);
    layout->addWidget(other);
    const QStringList all{QStringLiteral("Olej silnikowy"), QStringLiteral("Filtr oleju"),
                          QStringLiteral("Opona"), QStringLiteral("Świeca"),
                          QStringLiteral("świeca zapłonowa")};
    combo->addItems(all);
    // Adding the items put the first one into the edit field. Without this line the typed letters
    // would join "Olej silnikowy" instead of standing alone.
    combo->setEditText(QString());
    ASSERT_TRUE(showActive(&dialog));

    // The text may stand anywhere in an item and in either case: "Olej silnikowy" begins with it,
    // "Filtr oleju" holds it in the middle, and "Opona" drops out.
    EXPECT_EQ(typeInto(combo, QStringLiteral("ole")),
              (QStringList{QStringLiteral("Olej silnikowy"), QStringLiteral("Filtr oleju")}));
    // Filtering must not put the first match in place of what the user typed.
    EXPECT_EQ(combo->currentText(), QStringLiteral("ole"));

    // Backspace down to nothing gives back the full list.
    backspace(3);
    EXPECT_EQ(combo->itemTexts(), all);

    // Only a to z ignore letter case; a Polish letter matches itself only.
    EXPECT_EQ(typeInto(combo, QStringLiteral("ś")),
              QStringList{QStringLiteral("świeca zapłonowa")});

    other->setFocus();
    EXPECT_EQ(combo->itemTexts(), all);
    // The text stays although it is no item. Unlike TListComboBoxTav, this box does not mend what
    // was typed when it is left.
    EXPECT_EQ(combo->currentText(), QStringLiteral("ś"));
}

// The list opens for typed text only, and closes when nothing matches: an open list takes the
// next click, so the button pressed after typing a name that matches nothing did nothing.
TEST(SmartCombo, TheListOpensForTextAndClosesWhenNothingMatches)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *combo = new TComboBoxSmart(&dialog);
    combo->setEditable(true);
    combo->setSmart(true);
    layout->addWidget(combo);
    combo->addItems({QStringLiteral("FILTR"), QStringLiteral("WYMOL")});
    combo->setEditText(QStringLiteral("nieznany"));
    ASSERT_TRUE(showActive(&dialog));
    combo->setFocus();

    // Ctrl+A arrives with the control character 1 as its text, so a control that only asked
    // whether the text is empty would take it for typing.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(combo, &selectAll);
    EXPECT_FALSE(combo->DroppedDown()) << "Ctrl+A opened the list";

    combo->showPopup();
    ASSERT_TRUE(combo->DroppedDown());
    combo->setEditText(QStringLiteral("xyz"));
    // Setting the text from code sends no key event, so the filter has to be run by hand.
    combo->FilterItems();
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(combo->DroppedDown()) << "an empty list stayed open";
}

TEST(SmartCombo, CustomerSelectorOffersTaxNumbersWhenNoIdentMatches)
{
    // Read in the list's order, not the tax numbers'; two customers share one tax number.
    FakeDatabase database({{QStringLiteral("Kowalski"), QStringLiteral("5270001122")},
                           {QStringLiteral("Auto-Serwis 527"), QStringLiteral("1112223344")},
                           {QStringLiteral("Nowak"), QStringLiteral("9995271234")},
                           {QStringLiteral("Nowak Oddział"), QStringLiteral("9995271234")}});
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *combo = new TComboBoxSmartPurchaser(&dialog);
    combo->setEditable(true);
    combo->setSmart(true);
    layout->addWidget(combo);
    auto *recipient = new TComboBoxSmartPurchaser(&dialog);
    recipient->setEditable(true);
    recipient->setSmart(true);
    layout->addWidget(recipient);
    // The idents become the items, and the tax numbers from the second column are kept beside them
    // for the search.
    combo->FillFromDatabase(QStringLiteral("SELECT IDENT, NIP FROM KONTRAHENCI"),
                            QStringLiteral("IDENT"), QStringLiteral("NIP"));
    combo->setEditText(QString());
    ASSERT_TRUE(showActive(&dialog));

    // An ident holds 527, so tax numbers are not looked at.
    EXPECT_EQ(typeInto(combo, QStringLiteral("527")),
              QStringList{QStringLiteral("Auto-Serwis 527")});
    // Clears the text and filters again, which brings back the full list before the next search.
    // "0001" is in no ident, so it is sought in the tax numbers and found inside 5270001122, but
    // what is offered is still the ident.
    combo->setEditText(QString());
    combo->FilterItems();
    EXPECT_EQ(typeInto(combo, QStringLiteral("0001")), QStringList{QStringLiteral("Kowalski")});

    // Several tax numbers hold the text: offered in the tax numbers' order.
    combo->setEditText(QString());
    combo->FilterItems();
    // 1112223344 comes before 5270001122, so "Auto-Serwis 527" is first here although it was read
    // second.
    EXPECT_EQ(typeInto(combo, QStringLiteral("11")),
              (QStringList{QStringLiteral("Auto-Serwis 527"), QStringLiteral("Kowalski")}));

    // A shared tax number offers the first customer read with it, once.
    combo->setEditText(QString());
    combo->FilterItems();
    EXPECT_EQ(typeInto(combo, QStringLiteral("999")), QStringList{QStringLiteral("Nowak")});

    // The recipient selector takes the same tax numbers.
    recipient->addItems(combo->StoredItems());
    recipient->SetStoredItems(combo->StoredItems());
    recipient->CopyTaxNumbersFrom(*combo);
    recipient->setEditText(QString());
    EXPECT_EQ(typeInto(recipient, QStringLiteral("0001")),
              QStringList{QStringLiteral("Kowalski")});
}

TEST(CheckList, EnterTogglesTheCurrentEntry)
{
    QDialog dialog;
    auto *list = new TCheckListBoxTav(&dialog);
    list->addCheckItem(QStringLiteral("gotówka"), true);
    list->addCheckItem(QStringLiteral("przelew"), false);
    ASSERT_TRUE(showActive(&dialog));
    list->setFocus();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(list->isChecked(1));
    EXPECT_TRUE(list->isChecked(0));
    // Return has to stop at the list. Passed on to a dialog, it could press a default button and
    // close the window.
    EXPECT_TRUE(dialog.isVisible());
}

TEST(RichEdit, TagsBecomeStylesAndBack)
{
    TRichEditTav rich;
    rich.ConvertTagToStyle(QStringLiteral("a<b>b</b>c"));
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("abc"));
    EXPECT_FALSE(rich.hasStyle(0, TRichEditTav::fsBold));
    EXPECT_TRUE(rich.hasStyle(1, TRichEditTav::fsBold));
    EXPECT_FALSE(rich.hasStyle(2, TRichEditTav::fsBold));
    EXPECT_EQ(rich.ConvertStyleToTag(), QStringLiteral("a<b>b</b>c"));

    // A tag that is not closed runs to the end of the text, and a style that reaches the end is
    // written back without a closing tag.
    rich.ConvertTagToStyle(QStringLiteral("ab<i>cd"));
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("abcd"));
    EXPECT_TRUE(rich.hasStyle(2, TRichEditTav::fsItalic));
    EXPECT_TRUE(rich.hasStyle(3, TRichEditTav::fsItalic));
    EXPECT_EQ(rich.ConvertStyleToTag(), QStringLiteral("ab<i>cd"));

    // The closing tags come in the order of the opening ones, not nested, and are written back the
    // same way.
    rich.ConvertTagToStyle(QStringLiteral("<b><u>x</b></u>y"));
    EXPECT_EQ(rich.ConvertStyleToTag(), QStringLiteral("<b><u>x</b></u>y"));

    // Only tags in small letters are recognised; these stay in the text as plain characters.
    rich.ConvertTagToStyle(QStringLiteral("<B>x</B>"));
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("<B>x</B>"));

    // Bold and struck out is written without the bold tag.
    rich.ConvertTagToStyle(QStringLiteral("<b>xy</b>"));
    QTextCursor cursor = rich.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    rich.setTextCursor(cursor);
    rich.SetStyle(TRichEditTav::fsStrikeOut, false);
    // "x" has both styles and is written plain. The bold tag opens at "y" and, as bold reaches the
    // end, has no closing tag.
    EXPECT_EQ(rich.ConvertStyleToTag(), QStringLiteral("x<b>y"));
}

TEST(RichEdit, CtrlKeysToggleStylesUnlessReadOnly)
{
    QDialog dialog;
    auto *rich = new TRichEditTav(&dialog);
    rich->ConvertTagToStyle(QStringLiteral("<b><i>ab</i></b>"));
    ASSERT_TRUE(showActive(&dialog));
    rich->setFocus();
    // The style keys work on the selection, so the whole text is selected first. Ctrl+B then turns
    // off bold alone and leaves italic.
    QTest::keyClick(rich, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(rich, Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(rich->hasStyle(0, TRichEditTav::fsBold));
    EXPECT_TRUE(rich->hasStyle(0, TRichEditTav::fsItalic));

    // Bold is off and the text is still selected, so a Ctrl+B that got through would turn bold on
    // again and fail the check.
    rich->setReadOnly(true);
    QTest::keyClick(rich, Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(rich->hasStyle(0, TRichEditTav::fsBold));
    rich->setReadOnly(false);

    // With nothing selected, bold applies to what is typed next.
    QTextCursor cursor = rich->textCursor();
    cursor.movePosition(QTextCursor::End);
    rich->setTextCursor(cursor);
    // The text before the cursor is no longer bold, so this turns bold on for the "c" at index 2.
    QTest::keyClick(rich, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(rich, QStringLiteral("c"));
    EXPECT_TRUE(rich->hasStyle(2, TRichEditTav::fsBold));

    // Tab must not add a character, which would show up after "abc".
    QTest::keyClick(rich, Qt::Key_Tab);
    EXPECT_EQ(rich->toPlainText(), QStringLiteral("abc"));
}

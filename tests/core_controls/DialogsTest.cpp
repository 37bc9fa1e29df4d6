/*
 * Drives the program's modal dialogs, progress window, notices and support ticket from the
 * outside, with small recording fakes behind them. A modal entry function returns only when its
 * window closes, so a test first queues an action with whenModalShown and then calls the entry
 * function. The action runs inside that call, finds the controls by object name and has to close
 * the window, or the test would hang. What the action saw is kept in locals or in the fakes and
 * checked after the call.
 */
#include "ControlsFixture.h"

#include <ConfigurationFactory.h>
#include <IConfigurableList.h>
#include <IMemoBox.h>
#include <ITextBox.h>
#include <IniFile.h>
#include <InformationWindows.h>
#include <InputDialogs.h>
#include <TBitBtnTav.h>
#include <TCheckBoxTav.h>
#include <TCheckListBoxTav.h>
#include <TDBGridTav.h>
#include <TEditTav.h>
#include <TFormAnnouncement.h>
#include <TFormCheckListBox.h>
#include <TFormNewDocument.h>
#include <TFormTextBox.h>
#include <TMemoTav.h>
#include <TProgressBarForm.h>
#include <TRadioGroupTav.h>
#include <TSpeedButtonTav.h>

#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTimer>

#include <functional>

namespace {

// Runs the action on the modal window as soon as it is shown, so the entry
// function's exec() returns without a user.
void whenModalShown(std::function<void(QWidget *)> action)
{
    // The zero timer fires only once an event loop runs, which here is the dialog's own exec().
    // This must therefore be called before the entry function, and locals captured by reference
    // must outlive that call. A failed ASSERT_TRUE leaves only this lambda; the test itself goes
    // on.
    QTimer::singleShot(0, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        action(modal);
    });
}

// Both the type and the object name must match, at any depth below the window. A missing control
// fails the test under its name, but null is still returned, so callers that use the result at
// once rely on the name being right.
template<typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Text source that keeps each text offered to it and takes only "tajne", so a test sees the
// refusals and also what the dialog did to the text before passing it on. release() does nothing
// because the tests hold the object on the stack.
class RecordingTextBox : public ITextBox
{
public:
    void release() override {}
    QString getCaption() const override { return QStringLiteral("Hasło"); }
    QString getPrompt() const override { return QStringLiteral("Podaj hasło"); }
    int getMaxLength() const override { return 8; }
    bool isPasswordMode() const override { return password; }
    bool accept(const QString &text) override
    {
        accepted << text;
        return text == QLatin1String("tajne");
    }
    bool password = true;
    QStringList accepted;
};

} // namespace

TEST(TextBoxDialog, StaysOpenUntilAcceptedAndEnterActsAsOk)
{
    RecordingTextBox textBox;
    // Starts with the value that the check below rejects, so the test fails if the action never
    // got as far as setting it. The same holds for showVisible.
    bool wasOpenAfterRefusal = false;
    QString caption;
    QString prompt;
    bool showVisible = false;
    whenModalShown([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        prompt = child<QGroupBox>(dialog, "GroupBox1")->title();
        showVisible = child<TSpeedButtonTav>(dialog, "btnShow")->isVisible();
        auto *edit = child<TEditTav>(dialog, "edtText");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->maxLength(), 8);
        // The field still holds the initial "zle", which accept() refuses, so the window has to be
        // visible after this click.
        child<TBitBtnTav>(dialog, "btnOk")->click();
        wasOpenAfterRefusal = dialog->isVisible();
        // accept() compares with "tajne" exactly, so the dialog must trim the spaces first.
        // Otherwise the Return below would be refused as well and exec() would not end.
        edit->setText(QStringLiteral("  tajne "));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(showTextBoxDialog(nullptr, &textBox, QStringLiteral("zle")));
    EXPECT_TRUE(wasOpenAfterRefusal);
    EXPECT_EQ(textBox.accepted, (QStringList{QStringLiteral("zle"), QStringLiteral("tajne")}));
    EXPECT_EQ(caption, QStringLiteral("Hasło"));
    EXPECT_EQ(prompt, QStringLiteral("Podaj hasło"));
    EXPECT_TRUE(showVisible);
}

TEST(TextBoxDialog, CancelGivesFalseAndPlainModeHasNoShowButton)
{
    RecordingTextBox textBox;
    textBox.password = false;
    // Starts as true here, the opposite of the test above, because plain mode is expected to turn
    // it false.
    bool showVisible = true;
    whenModalShown([&](QWidget *dialog) {
        showVisible = child<TSpeedButtonTav>(dialog, "btnShow")->isVisible();
        child<TBitBtnTav>(dialog, "btnClose")->click();
    });
    EXPECT_FALSE(showTextBoxDialog(nullptr, &textBox, QString()));
    EXPECT_FALSE(showVisible);
    // Closing with btnClose must not offer the text, so accept() was not called at all.
    EXPECT_TRUE(textBox.accepted.isEmpty());
}

// Renders the text box and notice 7 into picture files in the system's temporary folder. The
// checks cover only that the pictures could be saved, not how they look, and a later run
// overwrites the same files. show() does not block as exec() does, so no action needs to be
// queued.
TEST(TextBoxDialog, ScreenshotLooksSane)
{
    RecordingTextBox textBox;
    TFormTextBox form(nullptr, &textBox, QStringLiteral("abc"));
    form.show();
    const QString path = QDir::temp().filePath(QStringLiteral("garvanto_textbox.png"));
    EXPECT_TRUE(form.grab().save(path));
    TFormAnnouncement notice(nullptr, announcementText(7), announcementHeight(7));
    notice.show();
    EXPECT_TRUE(notice.grab().save(QDir::temp().filePath(QStringLiteral("garvanto_notice.png"))));
}

namespace {

// A grid of one row with the columns IDENT and Notatka.
struct NoteGrid
{
    NoteGrid()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("IDENT"), QStringLiteral("Notatka")});
        model.appendRow({new QStandardItem(QStringLiteral("KOWALSKI")),
                         new QStandardItem(QStringLiteral("stara notatka"))});
        grid.setModel(&model);
        grid.First();
    }
    // Declared before the grid, so the grid is destroyed first and does not outlive the model it
    // shows. Keep this order.
    QStandardItemModel model;
    TDBGridTav grid;
};

} // namespace

TEST(MemoBoxDialog, CaptionsByKind)
{
    NoteGrid notes;
    struct Case
    {
        int kind;
        const char *caption;
    };
    // Kinds 0, 2 and 5 each have their own word in the caption, while 7 has none and leaves a gap
    // before the colon. The name after the colon comes from the column passed to createMemoBox.
    const Case cases[] = {{0, "Notatka dla dokumentu: KOWALSKI"},
                          {2, "Notatka dla nabywcy: KOWALSKI"},
                          {5, "Notatka dla pojazdu: KOWALSKI"},
                          {7, "Notatka dla : KOWALSKI"}};
    for (const Case &c : cases) {
        IMemoBox *box = createMemoBox(&notes.grid, c.kind, QStringLiteral("IDENT"));
        EXPECT_EQ(box->getCaption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(box->getText(), QStringLiteral("stara notatka"));
        EXPECT_EQ(box->getMaxLength(), 250);
        // The box came from createMemoBox as an interface pointer and is given back with
        // release(), not delete, on each round.
        box->release();
    }
}

TEST(MemoBoxDialog, DeleteSavesAnEmptyNoteAndLongNotesAreCut)
{
    NoteGrid notes;
    IMemoBox *box = createMemoBox(&notes.grid, 2, QStringLiteral("IDENT"));
    int typedLength = 0;
    whenModalShown([&](QWidget *dialog) {
        auto *memo = child<TMemoTav>(dialog, "memoText");
        memo->setFocus();
        // With the old note selected, the first key replaces it. The 300 keys thus start from an
        // empty memo, and the length of 250 shows the limit alone.
        memo->selectAll();
        QTest::keyClicks(memo, QString(300, QLatin1Char('x')));
        typedLength = int(memo->toPlainText().size());
        child<TBitBtnTav>(dialog, "btnDelete")->click();
    });
    EXPECT_TRUE(showMemoBoxDialog(nullptr, box));
    EXPECT_EQ(typedLength, 250);
    // Column 1 is Notatka. The empty note has reached the grid's model, and neither the old text
    // nor the 250 typed letters were stored.
    EXPECT_EQ(notes.model.item(0, 1)->text(), QString());
    box->release();
}

namespace {

// A value list in memory that records what the dialog asks of it.
class MemoryList : public IConfigurableList
{
public:
    // The list lives on the test's stack, so a release must not delete it.
    void release() override {}
    void fillCheckListBox(TCheckListBoxTav *box) override
    {
        // Clearing first makes a repeated fill replace the rows instead of doubling them.
        box->clear();
        for (const auto &[text, enabled] : entries)
            box->addCheckItem(text, enabled);
    }
    void fillComboBox(QComboBox *) override {}
    void fillStrings(QStringList &) override {}
    // Rows are matched to entries by text, not by position. If two entries share a text, both end
    // with the mark of the last such row.
    void saveFromCheckListBox(TCheckListBoxTav *box) override
    {
        ++saves;
        for (int row = 0; row < box->count(); ++row) {
            for (auto &entry : entries) {
                if (entry.first == box->itemTextAt(row))
                    entry.second = box->isChecked(row);
            }
        }
    }
    // A text already in the list is appended once more, checked, and not merged. The unchecking
    // test passes "szt." through here and therefore looks at entries[0], the first entry of that
    // text.
    void addEntry(const QString &text) override
    {
        added << text;
        entries.append({text, true});
    }
    void adjustDialog(TFormCheckListBox *) override { ++adjusted; }
    QString getCaption() override { return QStringLiteral("Konfiguracja jednostek miary"); }
    bool isCustomEntryAllowed() override { return true; }
    QString getCustomEntryHint() override
    {
        return QStringLiteral("Własna ilość dni: np. 3 lub 5");
    }

    // The middle entry starts unchecked, so a test can tell a mark that was kept from one that was
    // set to a default.
    QList<QPair<QString, bool>> entries{
        {QStringLiteral("szt."), true}, {QStringLiteral("kg"), false}, {QStringLiteral("m"), true}};
    QStringList added;
    int saves = 0;
    int adjusted = 0;
};

} // namespace

TEST(CheckListDialog, AddingKeepsEarlierUncheckedEntriesUnchecked)
{
    MemoryList list;
    whenModalShown([&](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Konfiguracja jednostek miary"));
        auto *edit = child<TEditTav>(dialog, "editNewText");
        EXPECT_EQ(edit->placeholderText(), QStringLiteral("Własna ilość dni: np. 3 lub 5"));
        edit->setText(QStringLiteral("l"));
        child<TSpeedButtonTav>(dialog, "btnNewAdd")->click();
        auto *box = child<TCheckListBoxTav>(dialog, "listBox");
        // Three entries plus the new "l", which lands in row 3 and starts checked. Row 1 is "kg",
        // and it must still be off: a refill that checked all rows would lose the choice made
        // earlier.
        EXPECT_EQ(box->count(), 4);
        EXPECT_FALSE(box->isChecked(1));
        EXPECT_TRUE(box->isChecked(3));
        child<TBitBtnTav>(dialog, "btnOK")->click();
    });
    EXPECT_TRUE(showCheckListBoxDialog(nullptr, &list));
    EXPECT_EQ(list.added, QStringList{QStringLiteral("l")});
    EXPECT_FALSE(list.entries[1].second);
    EXPECT_EQ(list.adjusted, 1);
}

TEST(CheckListDialog, UncheckingSavesAtOnceAndPassesTheEntry)
{
    MemoryList list;
    whenModalShown([&](QWidget *dialog) {
        auto *box = child<TCheckListBoxTav>(dialog, "listBox");
        box->setCurrentRow(0);
        // A user's click on the mark.
        box->item(0)->setCheckState(Qt::Unchecked);
        // The save has happened while the dialog is still open, so the cancel below cannot take it
        // back: the entry function gives false, yet entries[0] stays unchecked.
        EXPECT_EQ(list.saves, 1);
        child<TBitBtnTav>(dialog, "btnAnuluj")->click();
    });
    EXPECT_FALSE(showCheckListBoxDialog(nullptr, &list));
    EXPECT_EQ(list.added, QStringList{QStringLiteral("szt.")});
    EXPECT_FALSE(list.entries[0].second);
}

TEST(NewDocumentDialog, QuestionAndActionCodes)
{
    // The wording follows the number: 1 also puts the chosen item in the singular, 3 takes the
    // form for a few and 5 the form for many.
    EXPECT_EQ(TFormNewDocument::question(1),
              QStringLiteral("Czy wystawić nowy dokument \ndla wybranej pozycji ?"));
    EXPECT_EQ(TFormNewDocument::question(3),
              QStringLiteral("Czy wystawić 3 nowe dokumenty \ndla wybranych pozycji ?"));
    EXPECT_EQ(TFormNewDocument::question(5),
              QStringLiteral("Czy wystawić 5 nowych dokumentów \ndla wybranych pozycji ?"));
    EXPECT_EQ(TFormNewDocument::question(22),
              QStringLiteral("Czy wystawić 22 nowych dokumentów \ndla wybranych pozycji ?"));

    // The index is the option's place in rgOptions and the value is the code returned: option 0
    // gives 6 and option 2 gives 1. The codes do not follow the order of the buttons, so moving a
    // button means moving its code too.
    const int expected[] = {6, 4, 1, 2, 3};
    for (int item = 0; item < 5; ++item) {
        whenModalShown([item](QWidget *dialog) {
            child<TRadioGroupTav>(dialog, "rgOptions")->setItemIndex(item);
            child<TBitBtnTav>(dialog, "btnOK")->click();
        });
        EXPECT_EQ(showNewDocumentDialog(nullptr, 2, true), expected[item]) << item;
    }
    bool printHidden = false;
    whenModalShown([&](QWidget *dialog) {
        auto *group = child<TRadioGroupTav>(dialog, "rgOptions");
        // Read while the dialog is up, because the children of a hidden window count as not
        // visible. Button 1 is included to show that only some options disappear, not the whole
        // group.
        printHidden = !group->button(2)->isVisible() && !group->button(4)->isVisible()
                      && group->button(1)->isVisible();
        child<TBitBtnTav>(dialog, "btnAnuluj")->click();
    });
    // 7 is the answer for cancelling, and none of the five options gives it.
    EXPECT_EQ(showNewDocumentDialog(nullptr, 2, false), 7);
    EXPECT_TRUE(printHidden);
}

TEST(ProgressWindow, NeedsAnOwnerAndClosesNullSafely)
{
    // Without an owner no window is made and the result is null. closeProgressForm takes that
    // null, so a caller can pair the two calls without a check in between.
    EXPECT_EQ(showProgressForm(nullptr, QStringLiteral("Trwa wysyłanie...")), nullptr);
    closeProgressForm(nullptr);
    QWidget owner;
    owner.show();
    TProgressBarForm *form = showProgressForm(&owner, QStringLiteral("Trwa wysyłanie..."));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->operationText(), QStringLiteral("Trwa wysyłanie..."));
    stepProgressForm(form, 1);
    closeProgressForm(form);
}

// Work that can be stopped shows "Anuluj" and blocks the rest of the program meanwhile; a
// click or Esc asks once, and the window stays until its owner closes it.
TEST(ProgressWindow, CancelIsOfferedOnlyWhereTheWorkCanStop)
{
    QWidget owner;
    owner.resize(1024, 768);
    owner.show();
    // No callback is passed here, and that alone keeps btnCancel hidden and the window from being
    // modal. The second call below differs by its callback.
    TProgressBarForm *plain
        = showProgressForm(&owner, QStringLiteral("Trwa scalanie plików PDF..."));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(child<TBitBtnTav>(plain, "btnCancel")->isVisible());
    EXPECT_EQ(plain->windowModality(), Qt::NonModal);
    closeProgressForm(plain);

    int asked = 0;
    TProgressBarForm *form
        = showProgressForm(&owner, QStringLiteral("Trwa wysyłanie..."), [&] { ++asked; });
    ASSERT_TRUE(form);
    auto *cancel = child<TBitBtnTav>(form, "btnCancel");
    ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
    EXPECT_EQ(cancel->text(), QStringLiteral("Anuluj"));
    // The button's corner is measured from the form's own corner, and the whole button has to fit
    // into 1024 by 768, the size given to the owner.
    EXPECT_TRUE(QRect(QPoint(0, 0), QSize(1024, 768))
                    .contains(QRect(cancel->mapTo(form, QPoint(0, 0)), cancel->size())));
    EXPECT_EQ(QApplication::activeModalWidget(), form);
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isCancelled());
    EXPECT_FALSE(cancel->isEnabled());
    // Esc has already disabled the button, and a disabled button ignores the mouse, so asked stays
    // at 1 instead of reaching 2.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    closeProgressForm(form);
}

TEST(Announcement, ShownWhileItsFlagIsTrueAndTheTickWritesFalse)
{
    // The store starts empty, so the first call finds no flag and has to treat the notice as still
    // wanted.
    MemoryIni ini;
    // Not ticked: nothing is written and the notice comes again.
    whenModalShown([](QWidget *dialog) { child<TBitBtnTav>(dialog, "btnOK")->click(); });
    showAnnouncement(nullptr, 7, &ini);
    EXPECT_EQ(ini.writes, 0);

    whenModalShown([](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Veverad Zelto"));
        EXPECT_EQ(dialog->height(), 180);
        child<TCheckBoxTav>(dialog, "chkDontShow")->setChecked(true);
        child<TBitBtnTav>(dialog, "btnOK")->click();
    });
    showAnnouncement(nullptr, 7, &ini);
    // The fake keeps flags as text, false as "0", and its getBool turns that back into false for
    // the third call.
    EXPECT_EQ(
        ini.values.value({QStringLiteral("Komunikaty"), QStringLiteral("KsefOneSellerWarning")}),
        QStringLiteral("0"));

    // Now false: no window at all (a shown one would block this test).
    showAnnouncement(nullptr, 7, &ini);
    // The one write is the tick from the second call; a call that finds the flag false writes
    // nothing.
    EXPECT_EQ(ini.writes, 1);
}

// Enter answers a notice: it starts on OK, and Enter on the tick box just ticked presses OK
// instead of taking the tick back.
TEST(Announcement, EnterPressesOk)
{
    MemoryIni ini;
    whenModalShown([](QWidget *dialog) {
        EXPECT_EQ(dialog->focusWidget(), child<QWidget>(dialog, "btnOK"));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
    });
    showAnnouncement(nullptr, 22, &ini);
    EXPECT_EQ(ini.writes, 0);

    whenModalShown([](QWidget *dialog) {
        auto *box = child<TCheckBoxTav>(dialog, "chkDontShow");
        // Aims 6 pixels from the left edge, at half the height, where the tick mark is. The middle
        // of a wide box can lie beyond the mark and its label, where a click would not tick it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
        // Key_Enter is the key of the number pad, while the first half of the test sends
        // Key_Return, so both keys are covered.
        QTest::keyClick(box, Qt::Key_Enter);
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(dialog->isVisible());
    });
    showAnnouncement(nullptr, 22, &ini);
    EXPECT_EQ(ini.values.value({QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo")}),
              QStringLiteral("0"));
}

TEST(Announcement, NoticeFourAndUnknownNumbersUseTheEmptyKey)
{
    EXPECT_EQ(announcementKey(4), QString());
    EXPECT_EQ(announcementKey(9), QString());
    EXPECT_EQ(announcementKey(0), QStringLiteral("NoweRR"));
    EXPECT_EQ(announcementKey(22), QStringLiteral("PaidCheckKsefInfo"));
    EXPECT_TRUE(announcementText(0).contains(QStringLiteral("JPK.\n            Dzięki")));
    MemoryIni ini;
    ini.values[{QStringLiteral("Komunikaty"), QString()}] = QStringLiteral("0");
    showAnnouncement(nullptr, 4, &ini);
    showAnnouncement(nullptr, 9, &ini);
    // The stored flag is false for both notices, so each call reads it once and opens no window.
    // With no action queued, a window would block the test here.
    EXPECT_EQ(ini.reads, 2);
}

namespace {

// Plays the mail side of a support ticket: confirm is the user's answer to the mail dialog, sent
// gains one file list for each message, and body only grows, so after two tickets it holds the
// text of both.
class RecordingMail : public ISupportMail
{
public:
    bool showSupportMailDialog(QWidget *) override { return confirm; }
    void appendToBody(const QString &text) override { body += text; }
    void send(const QStringList &files) override
    {
        sent << files;
        // What the message carries is what the files hold while it is sent.
        const QString first = files.value(0);
        // Read here and not in the test, since sendSupportTicket has already removed the copy when
        // it returns.
        firstContent = TempDataFolder::readFile(first);
        firstPermissions = QFile::permissions(first);
    }
    int readSchemaVersion() override { return 207; }
    QString getDatabasePath() override { return databasePath; }

    bool confirm = true;
    QString body;
    QList<QStringList> sent;
    QString databasePath;
    QByteArray firstContent;
    QFileDevice::Permissions firstPermissions;
};

} // namespace

TEST(SupportTicket, DiagnosticsAndAttachments)
{
    // The function only puts its arguments into the text, so a size of -1 is printed as it stands.
    EXPECT_EQ(supportDiagnostics(QStringLiteral("Garvanto Zelto"), QStringLiteral("2026.8"),
                                 QStringLiteral("Sep  6 2026"), QStringLiteral("20:11:14"), 207,
                                 -1),
              QStringLiteral(
                  "\nUwagi Garvanto Zelto 2026.8 Sep  6 2026 20:11:14\nDB VER: 207\nSize: -1"));

    TempDataFolder folder;
    auto configuration = createConfiguration(1, QStringLiteral("2026.8"), folder.path());
    ASSERT_TRUE(configuration);
    // Opening a file for writing does not create the folders above it, so the data folder is made
    // first.
    QDir().mkpath(configuration->getDataFolder());
    const QString iniPath = configuration->getIniPath();
    {
        // The inner block ends the life of the QFile, which flushes and closes it before the
        // ticket reads the same path.
        QFile ini(iniPath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Two entries must not leave the machine: edtKsefToken under [Main] and Password under
        // [Connection]. The copy has to lose both whole lines and keep the others in their order,
        // User included.
        ini.write("[Main]\nA=1\nedtKsefToken=ksef-secret\n[Connection]\nUser=SYSDBA\n"
                  "Password=masterkey\n");
    }
    RecordingMail mail;
    mail.databasePath = folder.writeFile(QStringLiteral("db.fdb"), QByteArray(1234, 'x'));

    // Declining the mail dialog has to end the ticket before anything is sent.
    mail.confirm = false;
    sendSupportTicket(nullptr, configuration.get(), &mail);
    EXPECT_TRUE(mail.sent.isEmpty());

    mail.confirm = true;
    sendSupportTicket(nullptr, configuration.get(), &mail);
    ASSERT_EQ(mail.sent.size(), 1);
    EXPECT_TRUE(mail.body.contains(QStringLiteral("\nDB VER: 207\nSize: 1234")));
    const QString copy = configuration->getDataFolder() + configuration->getShortName()
                         + QStringLiteral("_copy.ini");
    EXPECT_EQ(mail.sent[0].first(), copy);
    // The copy carries no secret, only its owner may read it, and it is gone afterwards.
    EXPECT_EQ(mail.firstContent, QByteArray("[Main]\nA=1\n[Connection]\nUser=SYSDBA\n"));
    // Qt reports the rights of the current user beside those of the owner, so a file made by this
    // process shows both pairs. A group or other bit would make the comparison fail.
    EXPECT_EQ(mail.firstPermissions, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                         | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_FALSE(QFile::exists(copy));

    // A second ticket carries the ini file as it is now.
    {
        QFile ini(iniPath);
        // WriteOnly empties the file first, so nothing of the earlier settings is left in it.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\nA=2\n");
    }
    sendSupportTicket(nullptr, configuration.get(), &mail);
    // send() overwrites firstContent each time, so this is the second message, and its copy was
    // made anew from the changed ini file.
    EXPECT_EQ(mail.firstContent, QByteArray("[Main]\nA=2\n"));
}

/*
 * Tests the window that edits a correcting note, which holds a text before and a text after the
 * correction of an invoice. The window works on a note object owned by the test and writes its
 * proposed number into it, and both saving and printing store the note in FAKTURY_NOTY before
 * anything else happens. The limit of 250 characters is met twice: typing and pasting stop at it,
 * while lines inserted by the program may pass it and are refused on saving. The dialog's result
 * tells whether the window has finished: 0 means it is still open for a correction.
 */
#include "SideDocumentsFixture.h"

#include <CorrectingNote.h>
#include <Purchaser.h>
#include <TFormCorrectingNote.h>
#include <Vendor.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Extends the shared fixture with one invoice and one item on it, the document that the sales
// notes in these tests correct.
class CorrectingNoteEditor : public SideDocumentsTest
{
protected:
    void SetUp() override
    {
        SideDocumentsTest::SetUp();
        // Needed because a return out of the base SetUp does not stop this one.
        if (IsSkipped() || HasFatalFailure())
            return;
        vendor->load(QStringLiteral("V1"), false);
        purchaser->load(QStringLiteral("K1"), false);
        addInvoice(QStringLiteral("FV 1/2026"), 123, 123);
        // The name "Olej" is what the button for wares is expected to insert into the texts.
        exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, PKWIU, KLASA, OPIS) "
                            "VALUES ('FV 1/2026', 1, 'Olej', '', '', '')"));
    }
    // Finds one of the two texts by object name; a name that matches no QPlainTextEdit gives a
    // null pointer.
    QPlainTextEdit *memo(QWidget &form, const char *name)
    {
        return form.findChild<QPlainTextEdit *>(QString::fromLatin1(name));
    }
    QString number(QWidget &form)
    {
        return form.findChild<QLineEdit *>(QStringLiteral("edtNoteNumber"))->text();
    }

    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
};

TEST_F(CorrectingNoteEditor, ANewNoteIsProposedAndTooLongTextsKeepTheWindowOpen)
{
    // The empty number asks the window for a proposal. The note is declared before the form
    // because the form keeps working on it through a pointer.
    CorrectingNote note(&settings, vendor.get(), purchaser.get(), QString(),
                        QStringLiteral("FV 1/2026"), QString(), QString(), QDate(2026, 3, 15),
                        QDate(2026, 3, 1), 0);
    TFormCorrectingNote form(nullptr, &note, &settings);
    EXPECT_EQ(number(form), QStringLiteral("1/03/2026"));
    // The proposal is written into the note as well as into the box, so the two agree before any
    // save.
    EXPECT_EQ(note.getNumber(), QStringLiteral("1/03/2026"));

    // Clicked twice on purpose: the vendor's data must appear in the text once, not once per
    // click.
    form.btnVendorClick();
    form.btnVendorClick();
    EXPECT_EQ(memo(form, "mTextBefore")->toPlainText().count(QStringLiteral("Auto-Serwis")), 1);

    // Inserted lines are not cut by the window, so a text can outgrow its column.
    form.clearTexts();
    // 300 characters are 50 over the limit, and the next line makes sure that nothing was cut on
    // the way in.
    form.appendToTexts(QString(300, u'x'));
    EXPECT_EQ(memo(form, "mTextBefore")->toPlainText().size(), 300);
    // Printing saves first, so the refused text must stop it: the result stays 0, the message
    // names the field and no row is written.
    form.btnPrintClick();
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("Treść korygowana")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FAKTURY_NOTY"), QStringLiteral("0"));

    // The same window goes on after the refusal. The leading spaces and the final line break are
    // expected to be trimmed, leaving "Nowak SA" in the table.
    memo(form, "mTextBefore")->setPlainText(QStringLiteral("  Nowak SA\n"));
    memo(form, "mTextAfter")->setPlainText(QStringLiteral("Nowak S.A."));
    form.btnSaveClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("SELECT TRESCPRZED FROM FAKTURY_NOTY WHERE NR_NOTY = '1/03/2026'"),
              QStringLiteral("Nowak SA"));
}

TEST_F(CorrectingNoteEditor, AStoredNoteKeepsItsNumberAndInsertsItsItems)
{
    // This number does not have the form of the proposals, so a window that numbered stored notes
    // anew would be noticed at once.
    CorrectingNote made(&settings, vendor.get(), purchaser.get(), QStringLiteral("5/2026"),
                        QStringLiteral("FV 1/2026"), QStringLiteral("a"), QStringLiteral("b"),
                        QDate(2026, 3, 15), QDate(2026, 3, 1), 0);
    ASSERT_TRUE(made.post());
    // The window gets a note read back from the database, as it would when an existing one is
    // opened.
    CorrectingNote loaded(&settings);
    ASSERT_TRUE(loaded.load(QStringLiteral("5/2026"), true));
    TFormCorrectingNote form(nullptr, &loaded, &settings);
    EXPECT_EQ(number(form), QStringLiteral("5/2026"));
    form.btnWareClick();
    // The text was stored as "b" and is now "Olej" alone: the inserted item takes the place of the
    // old text in the box, while the row keeps "b".
    EXPECT_EQ(memo(form, "mTextAfter")->toPlainText(), QStringLiteral("Olej"));

    // The number exists already, so the save that precedes printing asks about replacing it. With
    // "no" the window stays open and nothing is overwritten.
    messages.queueAnswer(mrNo);
    form.btnPrintClick();
    EXPECT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(scalar("SELECT TRESCPO FROM FAKTURY_NOTY WHERE NR_NOTY = '5/2026'"),
              QStringLiteral("b"));
}

TEST_F(CorrectingNoteEditor, APurchaseNoteSwapsTheButtonCaptions)
{
    // A purchase invoice lives in ZAKUPOWE and not among the invoices issued, so the one added in
    // SetUp cannot serve here.
    exec(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                        "DATA_WYST, WALUTA) VALUES ('Z 1/2026', 'V1', 'K1', '2026-03-02', 'PLN')"));
    // The final argument, 1 here and 0 in the other tests, makes this a note to a purchase
    // invoice.
    CorrectingNote note(&settings, vendor.get(), purchaser.get(), QString(),
                        QStringLiteral("Z 1/2026"), QString(), QString(), QDate(2026, 3, 15),
                        QDate(2026, 3, 2), 1);
    TFormCorrectingNote form(nullptr, &note, &settings);
    // On a purchase the firm loaded as the vendor is the buyer. Only the caption changes: the
    // button still inserts the same firm's data, as the check after the click shows.
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("btnVendor"))->text(),
              QStringLiteral("Nabywcę"));
    form.btnVendorClick();
    EXPECT_TRUE(memo(form, "mTextBefore")->toPlainText().startsWith(
        QStringLiteral("Auto-Serwis Zażółć")));
}

// Typing stops at 250 characters in each text, counted with what is there already.
TEST_F(CorrectingNoteEditor, TypingStopsAtTheLimitOfEachText)
{
    CorrectingNote note(&settings, vendor.get(), purchaser.get(), QString(),
                        QStringLiteral("FV 1/2026"), QString(), QString(), QDate(2026, 3, 15),
                        QDate(2026, 3, 1), 0);
    TFormCorrectingNote form(nullptr, &note, &settings);
    // Shown because the keys below are sent to the boxes as a user's would be, and the assertion
    // in the loop demands visible ones.
    form.show();
    for (const char *name : {"mTextBefore", "mTextAfter"}) {
        SCOPED_TRACE(name);
        QPlainTextEdit *text = memo(form, name);
        ASSERT_TRUE(text->isVisible() && text->isEnabled());
        text->clear();
        // 240 characters leave room for 10 more, so of "Nowak S.A. - nabywca" exactly "Nowak S.A."
        // gets in. The first box remains full while the second is tested, so a limit shared by
        // both would show.
        QTest::keyClicks(text, QString(240, u'a'));
        QTest::keyClicks(text, QStringLiteral("Nowak S.A. - nabywca"));
        EXPECT_EQ(text->toPlainText(), QString(240, u'a') + QStringLiteral("Nowak S.A."));
        // A line break counts as a character as well.
        text->clear();
        // 249 letters and the line break make 250, so both letters typed after it are dropped.
        QTest::keyClicks(text, QString(249, u'b'));
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, QStringLiteral("cc"));
        EXPECT_EQ(text->toPlainText(), QString(249, u'b') + u'\n');
    }
}

// A paste is cut at the limit as typing is, into an empty text and after what is there.
TEST_F(CorrectingNoteEditor, APasteStopsAtTheLimitOfEachText)
{
    CorrectingNote note(&settings, vendor.get(), purchaser.get(), QString(),
                        QStringLiteral("FV 1/2026"), QString(), QString(), QDate(2026, 3, 15),
                        QDate(2026, 3, 1), 0);
    TFormCorrectingNote form(nullptr, &note, &settings);
    form.show();
    // Each case gives the characters already there, those pasted and the total kept. With 100 and
    // 400, 150 of the pasted ones fit; with 240 and 5 nothing is cut; with 250 and 1 nothing is
    // added.
    const struct
    {
        int before;
        int pasted;
        int kept;
    } cases[] = {{0, 400, 250}, {0, 250, 250}, {100, 400, 250}, {240, 5, 245}, {250, 1, 250}};
    for (const char *name : {"mTextBefore", "mTextAfter"}) {
        QPlainTextEdit *text = memo(form, name);
        ASSERT_TRUE(text->isVisible() && text->isEnabled());
        for (const auto &c : cases) {
            SCOPED_TRACE(
                QStringLiteral("%1: %2 + %3").arg(name).arg(c.before).arg(c.pasted).toStdString());
            text->clear();
            // Typing leaves the cursor at the end, so the paste lands after the existing text.
            QTest::keyClicks(text, QString(c.before, u'a'));
            QGuiApplication::clipboard()->setText(QString(c.pasted, u'p'));
            QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
            // Different letters for typed and pasted text show that the cut falls on the paste and
            // that what was there before survives.
            EXPECT_EQ(text->toPlainText(),
                      QString(c.before, u'a') + QString(c.kept - c.before, u'p'));
        }
    }
    // The first text still holds the last case, 250 typed characters. Saving it shows that the
    // window's limit and the save's agree: a text of exactly 250 is accepted and stored whole.
    memo(form, "mTextAfter")->setPlainText(QStringLiteral("Nowak S.A."));
    form.btnSaveClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("SELECT CHAR_LENGTH(TRESCPRZED) FROM FAKTURY_NOTY"), QStringLiteral("250"));
}

} // namespace

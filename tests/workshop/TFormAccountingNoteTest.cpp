/*
 * Drives the accounting note window and its archive through the handlers its buttons call, then
 * checks both what the window shows and what the database holds. A save goes from the typed boxes
 * through the note to a row in NOTYKSG and moves the counter in NUMERACJE, from which the next
 * number is proposed. The fixture supplies the database, the clock, the collected messages and the
 * loaded vendor and purchaser that the windows share. Answers to questions have to be queued
 * before the click that asks them, because the click returns only after the question is settled.
 */
#include "SideDocumentsFixture.h"

#include <AccountingNote.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <TFormAccountingNote.h>
#include <TFormAccountingNoteArchive.h>
#include <TypedAmountCases.h>
#include <Vendor.h>

#include <TDBGridTav.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Adds a loaded vendor and purchaser to the shared fixture, and helpers that reach the window's
// boxes by object name. The window classes keep their widgets to themselves, so the names in these
// tests must match those set in the form.
class AccountingNoteEditor : public SideDocumentsTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the loads below read what it prepares.
        SideDocumentsTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns only from that function. Without
        // this check the loads would run against a database that was never set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        vendor->load(QStringLiteral("V1"), false);
        purchaser->load(QStringLiteral("K1"), false);
    }
    // Works only for names that belong to a QLineEdit in the form: the found pointer is used at
    // once, without a check.
    QString text(QWidget &form, const char *name)
    {
        return form.findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    }
    // Replaces the whole content with setText, which moves no focus and sends no key events. A
    // handler for leaving the field therefore does not run by itself; a test that needs one calls
    // it.
    void type(QWidget &form, const char *name, const QString &value)
    {
        form.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(value);
    }
    QPlainTextEdit *content(QWidget &form)
    {
        return form.findChild<QPlainTextEdit *>(QStringLiteral("edtContent"));
    }

    // Created empty with the fixture and filled in SetUp. The windows are given the bare pointers
    // from get(), and as fixture members these objects outlive a window declared in a test body.
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
};

TEST_F(AccountingNoteEditor, ANewNoteIsIssuedAndTheNextOneProposed)
{
    // Given a vendor and a purchaser but no note, the window starts a new one. FormShow is called
    // directly, as the window itself is not shown.
    TFormAccountingNote form(nullptr, &settings, vendor.get(), purchaser.get());
    form.FormShow();
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("1/03/2026"));
    EXPECT_EQ(text(form, "edtCharged"), QStringLiteral("0,00"));
    type(form, "edtCharged", QStringLiteral("250,00"));
    content(form)->setPlainText(QStringLiteral("Holowanie"));
    form.btnSaveClick();
    // Looked up by the proposed number, so this checks the number stored and the amount together.
    EXPECT_EQ(scalar("SELECT OBCIAZA FROM NOTYKSG WHERE NR_NK = '1/03/2026'").toDouble(), 250.0);
    // The window stays open after a save and is made ready for the next note: the counter has
    // moved from 1 to 2, and the amount and the content are emptied.
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("2/03/2026"));
    EXPECT_EQ(text(form, "edtCharged"), QStringLiteral("0,00"));
    EXPECT_TRUE(content(form)->toPlainText().isEmpty());
}

// "Obciąża" reads a typed amount as every amount field does: what is read is stored, anything
// else is refused naming the field and the text, and no note is stored.
TEST_F(AccountingNoteEditor, ATypedAmountMeansOneAmountOrIsRefusedNamingTheField)
{
    // One window serves all the cases, so a refused save must leave it fit for the next one.
    TFormAccountingNote form(nullptr, &settings, vendor.get(), purchaser.get());
    form.FormShow();
    for (const TypedAmountCase &c : kTypedAmountCases) {
        SCOPED_TRACE(c.typed);
        // Removes the note of the case before, so that the count and the query without a number
        // below see this case alone.
        ASSERT_EQ(exec(QStringLiteral("DELETE FROM NOTYKSG")), QString());
        const QString typed = QString::fromUtf8(c.typed);
        type(form, "edtCharged", typed);
        // Set again for each case, because a successful save empties it.
        content(form)->setPlainText(QStringLiteral("Holowanie"));
        messages.clear();
        form.btnSaveClick();
        // A case with a refusal text expects that refusal; a null pointer marks an amount that
        // must be stored.
        if (c.refusal) {
            ASSERT_EQ(messages.texts().size(), 1);
            const QString told = messages.texts().constFirst();
            // The start of the message quotes the text exactly as typed, so an amount tidied up
            // before it is reported would fail here.
            EXPECT_TRUE(
                told.startsWith(QStringLiteral("Pole \"Obciąża\": Kwota \"%1\" ").arg(typed)))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.refusal))) << told.toStdString();
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM NOTYKSG"), QStringLiteral("0"));
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
            // The cast to two decimals makes the database's text comparable with the whole grosze
            // of the case. The remainder is padded to two digits: 1205 grosze give "12.05", which
            // without padding would read "12.5".
            EXPECT_EQ(scalar("SELECT CAST(CAST(OBCIAZA AS NUMERIC(18,2)) AS VARCHAR(30)) FROM "
                             "NOTYKSG"),
                      QStringLiteral("%1.%2")
                          .arg(c.grosze / 100)
                          .arg(c.grosze % 100, 2, 10, QLatin1Char('0')));
        }
    }
}

TEST_F(AccountingNoteEditor, TypedValuesSurviveLeavingTheIssuerAndADeclinedReplacement)
{
    // The two amounts are the credited one and then the charged one, so this note charges 10. It
    // is posted without the window to occupy number 1.
    AccountingNote stored(&settings, QStringLiteral("1/03/2026"), vendor.get(), purchaser.get(), 0,
                          10, QStringLiteral("x"), QDate(2026, 3, 15));
    ASSERT_TRUE(stored.post());
    TFormAccountingNote form(nullptr, &settings, vendor.get(), purchaser.get());
    form.FormShow();
    // Posting the note above moved the counter, so the proposal starts at 2.
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("2/03/2026"));
    // Typing the stored number over the proposal turns the save into a replacement, which has to
    // be confirmed.
    type(form, "edtNumber", QStringLiteral("1/03/2026"));
    type(form, "edtCharged", QStringLiteral("99,00"));
    content(form)->setPlainText(QStringLiteral("Typed"));
    // Leaving the issuer is a moment when the window could propose a number afresh; the typed
    // number and amount must not be overwritten by it.
    form.cbbIssuerExit();
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("1/03/2026"));
    EXPECT_EQ(text(form, "edtCharged"), QStringLiteral("99,00"));
    messages.queueAnswer(mrNo);
    form.btnSaveClick();
    // Exactly one question is expected. On failure the messages and the logged errors are printed,
    // since an error before the question would also leave the count at zero.
    EXPECT_EQ(messages.questions().size(), 1)
        << messages.texts().join(u'|').toStdString() << logger.errors.join(u'|').toStdString();
    EXPECT_EQ(text(form, "edtCharged"), QStringLiteral("99,00"));
    EXPECT_EQ(content(form)->toPlainText(), QStringLiteral("Typed"));
    // No WHERE is needed, as there is one note only: it still charges 10, not the typed 99.
    EXPECT_EQ(scalar("SELECT OBCIAZA FROM NOTYKSG").toDouble(), 10.0);
}

TEST_F(AccountingNoteEditor, AProposalFollowsTheDatesPeriod)
{
    TFormAccountingNote form(nullptr, &settings, vendor.get(), purchaser.get());
    form.FormShow();
    auto *date = form.findChild<QDateEdit *>(QStringLiteral("dtpDate"));
    // Another day of the same month leaves the proposal alone, while a day in February gives the
    // first number of February.
    date->setDate(QDate(2026, 3, 2));
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("1/03/2026"));
    date->setDate(QDate(2026, 2, 20));
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("1/02/2026"));
    // From here the number is the user's own. A change of date may replace a proposal, but not a
    // number that was typed.
    type(form, "edtNumber", QStringLiteral("R/7"));
    date->setDate(QDate(2026, 1, 20));
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("R/7"));
}

// A counter that stands at the last value its column holds gives that number once more at
// most: the save is refused as the end of the kind's numbering, not as a too large amount.
TEST_F(AccountingNoteEditor, ACounterAtItsColumnsLastValueIsRefusedAsTheEndOfTheNumbering)
{
    Numeration scheme;
    ASSERT_TRUE(scheme.load(QStringLiteral("standard")));
    // 2147483647 is the largest signed 32-bit integer. The number itself can still be shown, but
    // storing the note would have to move the counter to 2147483648, which does not fit.
    scheme.setCounter(Numeration::NrNk, 2147483647);
    ASSERT_TRUE(scheme.save());
    TFormAccountingNote form(nullptr, &settings, vendor.get(), purchaser.get());
    form.FormShow();
    // Opening the window only reads the counter, so the last number is still proposed; the refusal
    // comes with the save.
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("2147483647/03/2026"));
    type(form, "edtCharged", QStringLiteral("250,00"));
    content(form)->setPlainText(QStringLiteral("Holowanie"));
    messages.clear();
    form.btnSaveClick();
    // The whole list is compared, so a second message, such as one about the amount, would fail
    // the test too.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Numeracja \"standard\" nie może dalej numerować dokumentów tego rodzaju: ich "
                  "licznik doszedł do największej wartości, jaką zapisuje baza (numer "
                  "\"2147483647/03/2026\"). Dokument nie został zapisany; wybierz sprzedawcy "
                  "inną numerację.")});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM NOTYKSG"), QStringLiteral("0"));
    // The refused save leaves the counter where it stood, neither wrapped round nor started again.
    EXPECT_EQ(scalar("SELECT NR_NK FROM NUMERACJE WHERE ID_NUMERACJI = 'standard'"),
              QStringLiteral("2147483647"));
}

// A scheme stored without a format (an older version's row) numbers by the default format:
// the window proposes the number the save gives.
TEST_F(AccountingNoteEditor, ASchemeWithoutAFormatProposesWhatTheSaveGives)
{
    // Writes the missing format straight into the table; exec returns an empty text when the
    // statement succeeds, and the database's error otherwise.
    ASSERT_EQ(exec(QStringLiteral("UPDATE NUMERACJE SET FORMAT = NULL WHERE ID_NUMERACJI = "
                                  "'standard'")),
              QString());
    TFormAccountingNote form(nullptr, &settings, vendor.get(), purchaser.get());
    form.FormShow();
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("1/03/2026"));
    type(form, "edtCharged", QStringLiteral("250,00"));
    content(form)->setPlainText(QStringLiteral("Holowanie"));
    messages.clear();
    form.btnSaveClick();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // The number shown before the save and the number stored have to come from the same default,
    // or the user would see one and get the other.
    EXPECT_EQ(scalar("SELECT NR_NK FROM NOTYKSG"), QStringLiteral("1/03/2026"));
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("2/03/2026"));
}

// A note window left open from 15 March to 1 April: the note is dated and numbered on the day
// of its save, the next one too, and the user is told the number stored, which the window never
// showed; a date picked then stays, with its own period's number.
TEST_F(AccountingNoteEditor, ANoteLeftOpenOverTheMonthsTurnIsDatedOnTheDayOfItsSave)
{
    TFormAccountingNote form(nullptr, &settings, vendor.get(), purchaser.get());
    form.FormShow();
    auto *date = form.findChild<QDateEdit *>(QStringLiteral("dtpDate"));
    EXPECT_EQ(date->date(), QDate(2026, 3, 15));
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("1/03/2026"));

    // Only the clock moves. Nothing tells the window, which still holds 15 March and the March
    // number when the save begins.
    clock.set(QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
    type(form, "edtCharged", QStringLiteral("250,00"));
    content(form)->setPlainText(QStringLiteral("Holowanie"));
    form.btnSaveClick();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Numer \"1/03/2026\" nie jest już kolejnym numerem numeracji (w tym czasie "
                  "zaczął się nowy okres albo dane w bazie zostały zastąpione). Dokument "
                  "zapisano pod numerem \"1/04/2026\".")});
    // The cast gives the date as year-month-day text, which can be compared without any date
    // conversion.
    EXPECT_EQ(scalar("SELECT CAST(DATA_WY AS VARCHAR(10)) FROM NOTYKSG WHERE NR_NK = '1/04/2026'"),
              QStringLiteral("2026-04-01"));
    // Forgets the notice about the changed number, because the second save below must produce no
    // message at all.
    messages.clear();
    EXPECT_EQ(date->date(), QDate(2026, 4, 1));
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("2/04/2026"));

    // Picking a date makes it the user's choice. March offers number 1 because the first note
    // ended up in April and no March note was ever stored.
    date->setDate(QDate(2026, 3, 31));
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("1/03/2026"));
    // The clock moves once more, so a save that took the current day regardless would date this
    // note 2 April instead of the picked 31 March.
    clock.set(QDateTime(QDate(2026, 4, 2), QTime(8, 0)));
    type(form, "edtCharged", QStringLiteral("80,00"));
    content(form)->setPlainText(QStringLiteral("Parking"));
    form.btnSaveClick();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM NOTYKSG"), QStringLiteral("2"));
    // The first note is checked again to show that the second save added a row and did not touch
    // it.
    EXPECT_EQ(scalar("SELECT CAST(DATA_WY AS VARCHAR(10)) FROM NOTYKSG WHERE NR_NK = '1/04/2026'"),
              QStringLiteral("2026-04-01"));
    EXPECT_EQ(scalar("SELECT CAST(DATA_WY AS VARCHAR(10)) FROM NOTYKSG WHERE NR_NK = '1/03/2026'"),
              QStringLiteral("2026-03-31"));
}

TEST_F(AccountingNoteEditor, AStoredNoteOpensWithItsValuesAndPrintSavesBeforeOutput)
{
    // Here the first amount, the credited one, is 12.5 and the charged one is 0.
    AccountingNote stored(&settings, QStringLiteral("1/03/2026"), vendor.get(), purchaser.get(),
                          12.5, 0, QStringLiteral("Rabat"), QDate(2026, 3, 10));
    ASSERT_TRUE(stored.post());
    // Read into a separate object, so the window shows what the row holds and not what was passed
    // to the constructor above.
    AccountingNote loaded(&settings);
    ASSERT_TRUE(loaded.load(QStringLiteral("1/03/2026")));
    TFormAccountingNote form(nullptr, &settings, loaded);
    form.FormShow();
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("1/03/2026"));
    // A loaded amount appears without padding to two decimals, unlike the "0,00" of a new note.
    EXPECT_EQ(text(form, "edtCredited"), QStringLiteral("12,5"));
    EXPECT_EQ(content(form)->toPlainText(), QStringLiteral("Rabat"));

    // A refused save prints nothing: the PDF handler stops at the declined question.
    messages.queueAnswer(mrNo);
    form.btnPdfClick();
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("1/03/2026"));
}

TEST_F(AccountingNoteEditor, TheArchiveDeletesAndRewindsInOneStep)
{
    // Posting two notes takes the counter from 1 to 3, which gives the deletion below something to
    // rewind.
    for (const char *number : {"1/03/2026", "2/03/2026"}) {
        AccountingNote note(&settings, QString::fromLatin1(number), vendor.get(), purchaser.get(),
                            0, 1, QStringLiteral("x"), QDate(2026, 3, 15));
        ASSERT_TRUE(note.post());
    }
    TFormAccountingNoteArchive archive(nullptr, &settings);
    archive.FormShow();
    auto *grid = archive.findChild<TDBGridTav *>(QStringLiteral("dbgridNoty"));
    ASSERT_TRUE(grid);
    // The model loads rows in portions and rowCount counts only those fetched so far, so
    // everything is fetched before counting.
    while (grid->model()->canFetchMore(QModelIndex()))
        grid->model()->fetchMore(QModelIndex());
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // A number as long as the numbering schemes make them is shown whole, even when selected.
    QFont bold = grid->font();
    bold.setBold(true);
    // Measured in bold, which is wider than the plain font, with 4 pixels to spare beyond the
    // text.
    EXPECT_GT(grid->columnWidth(grid->fieldColumn(QStringLiteral("NR_NK"))),
              QFontMetrics(bold).horizontalAdvance(QStringLiteral("01/12/2026/MF/PAR")) + 4);
    // The newest note stands in the first row, so the deletion hits the last number issued.
    grid->First();
    EXPECT_EQ(grid->currentFieldText(QStringLiteral("NR_NK")).trimmed(),
              QStringLiteral("2/03/2026"));
    messages.queueAnswer(mrYes);
    archive.btnDeleteClick();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM NOTYKSG"), QStringLiteral("1"));
    // The counter steps back from 3 to 2 together with the deletion; the freed number can then be
    // given again without leaving a gap.
    EXPECT_EQ(scalar("SELECT NR_NK FROM NUMERACJE WHERE ID_NUMERACJI = 'standard'"),
              QStringLiteral("2"));
    // A newly opened editor confirms the rewind from the user's side by proposing the number just
    // deleted.
    TFormAccountingNote form(nullptr, &settings, vendor.get(), purchaser.get());
    form.FormShow();
    EXPECT_EQ(text(form, "edtNumber"), QStringLiteral("2/03/2026"));
}

} // namespace

/*
 * Exercises the cash voucher window, in which a payment for an invoice is typed, read as an amount
 * and stored. A save writes the voucher to KP, adds the payment to the invoice in FAKTURY, marks
 * the invoice paid once it is covered and moves the voucher counter in NUMERACJE; a refused save
 * must change none of these. The dialog ends with Accepted when the invoice is fully paid and with
 * Rejected when a part is still due. Tests that depend on leaving the payment box either call its
 * handler or send real keys, because setting the text alone does not trigger it.
 */
#include "SideDocumentsFixture.h"

#include <CashRegisterReceipt.h>
#include <Converter.h>
#include <Purchaser.h>
#include <TFormKasa.h>
#include <TypedAmountCases.h>
#include <Vendor.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Adds a vendor, a purchaser and an unpaid invoice of 100 to the shared fixture. Tests that loop
// over several cases reset the tables themselves, since SetUp runs once per test and not once per
// case.
class KasaForm : public SideDocumentsTest
{
protected:
    void SetUp() override
    {
        SideDocumentsTest::SetUp();
        // A skipped or failed base SetUp returns here normally, so the loads have to be held back
        // explicitly.
        if (IsSkipped() || HasFatalFailure())
            return;
        vendor->load(QStringLiteral("V1"), false);
        purchaser->load(QStringLiteral("K1"), false);
        addInvoice(QStringLiteral("FV 1/2026"), 100, 100);
    }

    // Builds and shows the window for the invoice from SetUp, with its amount given both as a
    // number and as the text "100,00". With no parent, the returned pointer is the window's only
    // owner, so the window disappears at the end of the caller's scope.
    std::unique_ptr<TFormKasa> open(bool alreadyPaid = false)
    {
        auto form = std::make_unique<TFormKasa>(
            nullptr, 0, vendor.get(), purchaser.get(), QStringLiteral("Łódź"), QDate(2026, 3, 1),
            QStringLiteral("FV 1/2026"), 100, QStringLiteral("zł"), QStringLiteral("100,00"),
            alreadyPaid);
        // Shown without entering a modal loop, so the test keeps control and can act on the window
        // step by step.
        form->show();
        return form;
    }
    QLineEdit *edit(TFormKasa &form, const char *name)
    {
        return form.findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // The next voucher number as the database holds it. Comparing it before and after a save tells
    // whether a number was used up.
    QString counter()
    {
        return scalar("SELECT NR_KP FROM NUMERACJE WHERE ID_NUMERACJI = 'standard'");
    }

    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
};

TEST_F(KasaForm, HandingOverMoreThanDueStoresTheVoucherAndEndsWithOk)
{
    auto form = open();
    EXPECT_EQ(edit(*form, "edtNumerKp")->text(), QStringLiteral("1/03/2026/KP"));
    edit(*form, "edtWplata0")->setText(QStringLiteral("150,00"));
    // Called by hand because setText does not move the focus; it works out the change and the
    // amount left: 150 handed over for 100 due gives 50,00 back and nothing left.
    form->edtWplata0Exit();
    EXPECT_EQ(edit(*form, "edtReszta")->text(), QStringLiteral("50,00"));
    EXPECT_EQ(edit(*form, "edtPaidLeft")->text(), QStringLiteral("0,00"));
    form->btnZapiszClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The voucher records the 150 received, while the invoice is credited only with the 100 that
    // was due.
    EXPECT_EQ(scalar("SELECT KWOTA FROM KP WHERE ID = '1/03/2026/KP'").toDouble(), 150.0);
    EXPECT_EQ(scalar("SELECT WPLACONO_KP FROM FAKTURY WHERE NR_FAKTURY = 'FV 1/2026'").toDouble(),
              100.0);
    EXPECT_EQ(counter(), QStringLiteral("2"));
}

// A scheme stored without a format (an older version's row) numbers by the default format:
// the voucher proposed is the one stored.
TEST_F(KasaForm, ASchemeWithoutAFormatProposesWhatTheSaveGives)
{
    // Makes a scheme without a format by writing to the table, then goes through the window as
    // usual.
    ASSERT_EQ(exec(QStringLiteral("UPDATE NUMERACJE SET FORMAT = NULL WHERE ID_NUMERACJI = "
                                  "'standard'")),
              QString());
    auto form = open();
    EXPECT_EQ(edit(*form, "edtNumerKp")->text(), QStringLiteral("1/03/2026/KP"));
    edit(*form, "edtWplata0")->setText(QStringLiteral("100,00"));
    form->edtWplata0Exit();
    messages.clear();
    form->btnZapiszClick();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // Read without a condition: the single voucher stored must carry the number the window
    // proposed.
    EXPECT_EQ(scalar("SELECT ID FROM KP"), QStringLiteral("1/03/2026/KP"));
}

// The voucher window opened on 15 March and saved on 1 April: the voucher is dated and
// numbered on the day of its save.
TEST_F(KasaForm, AVoucherLeftOpenOverTheMonthsTurnIsDatedOnTheDayOfItsSave)
{
    auto form = open();
    EXPECT_EQ(edit(*form, "edtNumerKp")->text(), QStringLiteral("1/03/2026/KP"));
    // The window was opened under the March date and is not told that the day has changed.
    clock.set(QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
    edit(*form, "edtWplata0")->setText(QStringLiteral("100,00"));
    form->edtWplata0Exit();
    form->btnZapiszClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The window gives no notice of the new number here, and the save still ends normally.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("1"));
    EXPECT_EQ(scalar("SELECT CAST(DATA AS VARCHAR(10)) FROM KP WHERE ID = '1/04/2026/KP'"),
              QStringLiteral("2026-04-01"));
    // One voucher uses one number even though the number was worked out twice, once on opening and
    // once on saving.
    EXPECT_EQ(counter(), QStringLiteral("2"));
}

TEST_F(KasaForm, APartPaymentClosesWithCancel)
{
    auto form = open();
    edit(*form, "edtWplata0")->setText(QStringLiteral("40"));
    // The box is not left first, so the save has to read the typed text itself.
    form->btnZapiszClick();
    // Rejected does not mean that nothing was stored: the voucher for 40 exists, and the result
    // only reports that 60,00 is still due.
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(edit(*form, "edtPaidLeft")->text(), QStringLiteral("60,00"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("1"));
}

TEST_F(KasaForm, NothingIsStoredOrCountedWithoutAnAnswerOrANumber)
{
    {
        // Opened for a document already marked as paid, the window asks before taking more money;
        // the queued "no" ends the save there.
        auto form = open(true);
        messages.queueAnswer(mrNo);
        form->btnZapiszClick();
        ASSERT_EQ(messages.questions().size(), 1);
    }
    {
        // A voucher must have a number, so an emptied number box is refused before anything is
        // written.
        auto form = open();
        edit(*form, "edtNumerKp")->clear();
        form->btnZapiszClick();
        EXPECT_EQ(messages.texts().last(), QStringLiteral("Pole numer KP nie może być puste!"));
    }
    // Letters, a negative amount and one far over the limit: each has to produce a message.
    for (const char *amount : {"abc", "-5", "123456789012345"}) {
        auto form = open();
        edit(*form, "edtWplata0")->setText(QString::fromUtf8(amount));
        messages.clear();
        form->btnZapiszClick();
        EXPECT_FALSE(messages.texts().isEmpty()) << amount;
    }
    // Checked once for all the attempts above. A single voucher, or a counter moved by one refused
    // save, would show here.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));
    EXPECT_EQ(counter(), QStringLiteral("1"));
}

TEST_F(KasaForm, ARefusedSaveOutputsNothingAndPreviewNeverStores)
{
    // The voucher goes to KP, but the same save also updates the invoice. Failing that second
    // write shows that the two belong together: the voucher must not remain without its invoice.
    failWritesTo(QStringLiteral("FAKTURY"));
    auto form = open();
    edit(*form, "edtWplata0")->setText(QStringLiteral("100"));
    form->btnPDFClick();
    EXPECT_EQ(form->result(), 0);
    // Output comes only after a successful save, so no file of that name may appear in the test's
    // folder.
    EXPECT_TRUE(QDir(folder.path())
                    .entryList({QStringLiteral("Kasa_*.pdf")}, QDir::Files, QDir::NoSort)
                    .isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));

    // Changing the tab prepares the preview. It may show a number but must not use it up, so the
    // counter still stands at 1.
    form->PageControl1Change();
    EXPECT_EQ(counter(), QStringLiteral("1"));
}

TEST_F(KasaForm, TheSecondTabHidesSaving)
{
    auto form = open();
    auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    pages->setCurrentIndex(1);
    // isVisibleTo asks about the button within the form, so the answer does not depend on whether
    // the form itself is on the screen.
    EXPECT_FALSE(
        form->findChild<QPushButton *>(QStringLiteral("btnZapisz"))->isVisibleTo(form.get()));
    // The position is counted from the left edge of the button's parent.
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("btnZamknij"))->x(), 91);
}

// What the cashier types into "Klient wpłaca" is what is stored, in whole grosze, or nothing:
// letters are not dropped on leaving the field, a third decimal rounds as the ledger rounds
// it, and a voucher of nothing or of less than half a grosz is refused.
TEST_F(KasaForm, ATypedPaymentIsStoredInWholeGroszeOrRefusedWithItsReason)
{
    // The rounding cases fix the rule: a half goes up, so "12,345" gives 12.35 and "0,005" gives
    // 0.01. "12,3449" must give 12.34, which holds only if it is rounded once; going through three
    // decimals first would make it 12,345 and then 12.35. "1O0" has a letter O in the middle.
    const struct
    {
        const char *typed;
        const char *message; // a part of the one message shown; empty: stored
        const char *stored;  // KWOTA stored
    } cases[] = {
        {"abc", "Kwota \"abc\" nie jest liczbą", ""},
        {"12zl", "Kwota \"12zl\" nie jest liczbą", ""},
        {"1O0", "Kwota \"1O0\" nie jest liczbą", ""},
        {"-5", "Kwota \"-5\" jest ujemna", ""},
        {"123456789012345", "Kwota \"123456789012345\" jest za duża", ""},
        {"0,004", "Kwota \"0,004\" jest mniejsza niż pół grosza", ""},
        {"0", "kwota wpłaty musi być większa od zera", ""},
        {"", "kwota wpłaty musi być większa od zera", ""},
        {"0,00", "kwota wpłaty musi być większa od zera", ""},
        {"100", "", "100.00"},
        {"12,345", "", "12.35"},
        {"12,3449", "", "12.34"},
        {"0,005", "", "0.01"},
        {"1 234,5", "", "1234.50"},
        {"1.234,56", "", "1234.56"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts with no vouchers and the counter at 1, so a stored voucher always has
        // the number queried below.
        exec(QStringLiteral("DELETE FROM KP"));
        exec(QStringLiteral("UPDATE NUMERACJE SET NR_KP = 1"));
        auto form = open();
        // The focus can only be given to a box in the active window, and without the focus the Tab
        // below would leave nothing.
        QApplication::setActiveWindow(form.get());
        QLineEdit *paid = edit(*form, "edtWplata0");
        ASSERT_TRUE(paid->isVisible() && paid->isEnabled());
        paid->setFocus();
        // Clears the box with the keyboard, so nothing that was in it can mix with the typed text.
        paid->selectAll();
        QTest::keyClick(paid, Qt::Key_Delete);
        typeText(paid, QString::fromUtf8(c.typed));
        // The cashier leaves the field, which writes what it read as an amount, then saves.
        QTest::keyClick(paid, Qt::Key_Tab);
        // Confirms that the Tab really left the box; otherwise the handler for leaving it would go
        // untested without anyone noticing.
        ASSERT_FALSE(paid->hasFocus());
        // Leaving the box may already have shown a refusal, so the messages are cleared to count
        // only what the save says.
        messages.clear();
        auto *save = form->findChild<QPushButton *>(QStringLiteral("btnZapisz"));
        ASSERT_TRUE(save->isVisible());
        // A real click, so the button's connection to the save is tested along with the save.
        QTest::mouseClick(save, Qt::LeftButton);
        // An empty text starts with the terminating zero, so this is true only for the cases that
        // expect a refusal.
        if (*c.message) {
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_TRUE(messages.texts().constFirst().contains(QString::fromUtf8(c.message)))
                << messages.texts().constFirst().toStdString();
            EXPECT_TRUE(form->isVisible()) << "the form stays open for a correction";
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));
            EXPECT_EQ(counter(), QStringLiteral("1"));
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
            // Cast to two decimals so the text can be compared with the table, whatever scale the
            // column has.
            EXPECT_EQ(scalar("SELECT CAST(CAST(KWOTA AS NUMERIC(18,2)) AS VARCHAR(30)) FROM KP "
                             "WHERE ID = '1/03/2026/KP'"),
                      QString::fromLatin1(c.stored));
        }
    }
}

// "Klient wpłaca" reads a typed amount as every amount field does: what is read is stored to
// the grosz, anything else is refused naming the field and the text, nothing is stored and the
// invoice stays unpaid. A voucher "12 50" for an invoice of 12,50 was stored as 1 250,00
// received and marked the invoice paid.
TEST_F(KasaForm, ATypedPaymentMeansOneAmountOrIsRefusedNamingTheField)
{
    // A second invoice of 12,50, chosen so that a text like "12 50" read as 1 250 would cover it
    // and mark it paid.
    addInvoice(QStringLiteral("FV 2/2026"), 12.5, 12.5);
    for (const TypedAmountCase &c : kTypedAmountCases) {
        SCOPED_TRACE(c.typed);
        exec(QStringLiteral("DELETE FROM KP"));
        exec(QStringLiteral("UPDATE NUMERACJE SET NR_KP = 1"));
        // Puts both invoices back to unpaid: ZAPLACONA is 1 while something is due and becomes 0
        // once it is paid. A case that stored enough would otherwise leave its mark for the next
        // one.
        exec(QStringLiteral("UPDATE FAKTURY SET ZAPLACONA = 1, WPLACONO_KP = 0"));
        // Built here and not with open(), which is tied to the invoice of 100.
        TFormKasa form(nullptr, 0, vendor.get(), purchaser.get(), QStringLiteral("Łódź"),
                       QDate(2026, 3, 1), QStringLiteral("FV 2/2026"), 12.5, QStringLiteral("zł"),
                       QStringLiteral("12,50"), false);
        form.show();
        QApplication::setActiveWindow(&form);
        QLineEdit *paid = edit(form, "edtWplata0");
        ASSERT_TRUE(paid->isVisible() && paid->isEnabled());
        paid->setFocus();
        paid->selectAll();
        QTest::keyClick(paid, Qt::Key_Delete);
        const QString typed = QString::fromUtf8(c.typed);
        typeText(paid, typed);
        QTest::keyClick(paid, Qt::Key_Tab);
        // Drops what leaving the box has said, so exactly one message has to come from the save.
        messages.clear();
        auto *save = form.findChild<QPushButton *>(QStringLiteral("btnZapisz"));
        ASSERT_TRUE(save->isVisible() && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        if (c.refusal) {
            ASSERT_EQ(messages.texts().size(), 1);
            const QString told = messages.texts().constFirst();
            EXPECT_TRUE(
                told.startsWith(QStringLiteral("Pole \"Klient wpłaca\": Kwota \"%1\" ").arg(typed)))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.refusal))) << told.toStdString();
            // The text must not be replaced by a zero or by a tidied form, so that the cashier can
            // see and correct what was typed.
            EXPECT_EQ(paid->text(), typed) << "the box keeps what was typed";
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));
            // The mark is still 1, unpaid, and the sum of voucher payments below is still zero, so
            // the refusal has left the invoice untouched.
            EXPECT_EQ(scalar("SELECT ZAPLACONA FROM FAKTURY WHERE NR_FAKTURY = 'FV 2/2026'"),
                      QStringLiteral("1"));
            EXPECT_EQ(scalar("SELECT CAST(CAST(WPLACONO_KP AS NUMERIC(18,2)) AS VARCHAR(30)) "
                             "FROM FAKTURY WHERE NR_FAKTURY = 'FV 2/2026'"),
                      QStringLiteral("0.00"));
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
            // The grosze of the case are split into zlotys and a two-digit rest: 1250 becomes
            // "12.50", and a rest of 5 becomes "05".
            EXPECT_EQ(scalar("SELECT CAST(CAST(KWOTA AS NUMERIC(18,2)) AS VARCHAR(30)) FROM KP "
                             "WHERE ID = '1/03/2026/KP'"),
                      QStringLiteral("%1.%2")
                          .arg(c.grosze / 100)
                          .arg(c.grosze % 100, 2, 10, QLatin1Char('0')));
        }
    }
}

// The voucher's save marks the document paid when the stored vouchers cover what is left,
// whatever the window was shown when it opened: another workstation's voucher counts too.
TEST_F(KasaForm, TheStoredVouchersDecideWhetherTheDocumentIsPaid)
{
    // In the third case the window, opened for 100, sees only 40 of it paid, but 60 is already
    // stored by the other voucher. 60 and 40 make 100, so the result must be Accepted and the mark
    // 0.
    const struct
    {
        const char *name;
        const char *otherVoucher; // stored meanwhile on another workstation; empty: none
        const char *typed;
        QDialog::DialogCode result;
        const char *mark;
    } cases[] = {
        {"a part", "", "40", QDialog::Rejected, "1"},
        {"all of it", "", "100", QDialog::Accepted, "0"},
        {"the rest, the other paid first", "60", "40", QDialog::Accepted, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM KP"));
        exec(QStringLiteral("UPDATE FAKTURY SET ZAPLACONA = 1, WPLACONO_KP = 0"));
        // Opened before the other voucher is written, so what the window read on opening is out of
        // date when it saves.
        auto form = open();
        if (*c.otherVoucher) {
            // Written straight to the table, past the program, as another workstation would do it.
            // Its number cannot collide with those of the standard scheme.
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES "
                                            "('B/KP', 'FV 1/2026', %1, '2026-03-15')")
                                 .arg(QString::fromLatin1(c.otherVoucher)))
                            .isEmpty());
        }
        edit(*form, "edtWplata0")->setText(QString::fromLatin1(c.typed));
        form->btnZapiszClick();
        // The result and the mark in the database must agree; one taken from the window and the
        // other from the stored vouchers would differ in the third case.
        EXPECT_EQ(form->result(), c.result);
        EXPECT_EQ(scalar("SELECT ZAPLACONA FROM FAKTURY WHERE NR_FAKTURY = 'FV 1/2026'"),
                  QString::fromLatin1(c.mark));
    }
}

// Amounts at the limit are stored exactly to the grosz, four decimals read back included
// (9 999 999 999 999,99 passed through a double was stored as ...,9902); larger ones are refused
// as too large, naming the field, and nothing is stored.
TEST_F(KasaForm, AmountsAtTheLimitAreStoredExactlyAndLargerOnesRefusedAsTooLarge)
{
    // The limit is applied after rounding: "999999999,994" goes down to 999 999 999,99 and is
    // stored, while "999999999,995" goes up to 1 000 000 000,00 and is refused. The last text is
    // larger than a signed 64-bit integer can hold, so even such a number must be refused as too
    // large and not read as something smaller.
    const struct
    {
        const char *typed;
        const char *stored; // KWOTA as the database holds it; empty: refused as too large
    } cases[] = {
        {"999 999 999,99", "999999999.9900"},
        {"999999999,994", "999999999.9900"},
        {"987 654 321,07", "987654321.0700"},
        {"100 000 000,01", "100000000.0100"},
        {"999999999,995", ""},
        {"1 000 000 000", ""},
        {"9 999 999 999 999,99", ""},
        {"12345678901234567890", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        exec(QStringLiteral("DELETE FROM KP"));
        exec(QStringLiteral("UPDATE NUMERACJE SET NR_KP = 1"));
        auto form = open();
        QApplication::setActiveWindow(form.get());
        QLineEdit *paid = edit(*form, "edtWplata0");
        ASSERT_TRUE(paid->isVisible() && paid->isEnabled());
        paid->setFocus();
        paid->selectAll();
        QTest::keyClick(paid, Qt::Key_Delete);
        typeText(paid, QString::fromUtf8(c.typed));
        QTest::keyClick(paid, Qt::Key_Tab);
        // Only the messages of the click on the save button are counted below.
        messages.clear();
        auto *save = form->findChild<QPushButton *>(QStringLiteral("btnZapisz"));
        ASSERT_TRUE(save->isVisible() && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        if (*c.stored) {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
            // Unlike the other tests, this one reads the column without rounding it to two
            // decimals first, because a stray third or fourth decimal is what it looks for.
            EXPECT_EQ(scalar("SELECT CAST(KWOTA AS VARCHAR(30)) FROM KP WHERE ID = '1/03/2026/KP'"),
                      QString::fromLatin1(c.stored));
            // Read back by the program, the voucher holds the same grosze.
            CashRegisterReceipt voucher;
            ASSERT_TRUE(voucher.load(QStringLiteral("1/03/2026/KP"), false));
            // formatFixed writes a decimal comma and the database a point, so the comma is
            // replaced before comparing. Four decimals would reveal an error that two would round
            // away.
            EXPECT_EQ(formatFixed(voucher.getAmount(), 4).replace(u',', u'.'),
                      QString::fromLatin1(c.stored));
        } else {
            ASSERT_EQ(messages.texts().size(), 1);
            const QString told = messages.texts().constFirst();
            // The message has to name the field, give the reason and state the largest amount
            // accepted, so the cashier knows what can be typed.
            EXPECT_TRUE(told.contains(QStringLiteral("Pole \"Klient wpłaca\"")))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("jest za duża"))) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("999 999 999,99"))) << told.toStdString();
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));
            EXPECT_EQ(counter(), QStringLiteral("1"));
        }
    }
}

// After a refused "0,004" the box keeps showing what was typed, and "Zapisz" refuses it for the
// same reason; an amount read on leaving the field is shown as the grosze that will be stored.
TEST_F(KasaForm, TheBoxShowsWhatTheSaveReads)
{
    // In the accepted cases the box is rewritten on leaving: "1.234,5" becomes "1 234,50", with a
    // space between the thousands and two decimals. In the refused cases the text is the same
    // before and after.
    const struct
    {
        const char *typed;
        const char *shown;  // the box after leaving it
        const char *reason; // the refusal of leaving and of saving alike; empty: stored as shown
    } cases[] = {
        {"0,004", "0,004", "Kwota \"0,004\" jest mniejsza niż pół grosza"},
        {"1 000 000 000", "1 000 000 000", "Kwota \"1 000 000 000\" jest za duża"},
        {"12,345", "12,35", ""},
        {"1.234,5", "1 234,50", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        exec(QStringLiteral("DELETE FROM KP"));
        auto form = open();
        QApplication::setActiveWindow(form.get());
        QLineEdit *paid = edit(*form, "edtWplata0");
        paid->setFocus();
        paid->selectAll();
        QTest::keyClick(paid, Qt::Key_Delete);
        typeText(paid, QString::fromUtf8(c.typed));
        // Cleared before the Tab, not after it as in the tests above, because here the message
        // given on leaving the box is checked as well.
        messages.clear();
        QTest::keyClick(paid, Qt::Key_Tab);
        EXPECT_EQ(paid->text(), QString::fromUtf8(c.shown));
        auto *save = form->findChild<QPushButton *>(QStringLiteral("btnZapisz"));
        if (*c.reason) {
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_TRUE(messages.texts().constFirst().contains(QString::fromUtf8(c.reason)))
                << messages.texts().constFirst().toStdString();
            // Forgets the first refusal, so the next count of 1 proves that the save refuses by
            // itself.
            messages.clear();
            QTest::mouseClick(save, Qt::LeftButton);
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_TRUE(messages.texts().constFirst().contains(QString::fromUtf8(c.reason)))
                << messages.texts().constFirst().toStdString();
            EXPECT_EQ(paid->text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
            QTest::mouseClick(save, Qt::LeftButton);
            // The shown text is turned into the database's form by dropping the space and using a
            // point: "1 234,50" is compared as "1234.50". What is stored is therefore exactly what
            // the cashier saw.
            EXPECT_EQ(scalar("SELECT CAST(CAST(KWOTA AS NUMERIC(18,2)) AS VARCHAR(30)) FROM KP"),
                      QString::fromUtf8(c.shown).remove(u' ').replace(u',', u'.'));
        }
    }
}

// A refusal of the database is told with message 65 and its cause in Polish, never in the
// database's English text; an amount the database finds too large names the field.
TEST_F(KasaForm, TheDatabasesRefusalIsToldInWordsWithItsField)
{
    // A named exception for the second trigger. Its text is in English so that the check below can
    // notice it leaking into the message.
    exec(QStringLiteral("CREATE EXCEPTION E_INJECTED 'injected failure'"));
    // The first trigger multiplies the amount inside the database: 100 000 times 10 000 000 000
    // 000 is 10 to the 18th, which the column cannot take. The second raises an exception that
    // points to no field, so the user is sent to the program's log.
    const struct
    {
        const char *name;
        const char *trigger;
        const char *cause;
    } cases[] = {
        {"an amount the database finds too large", "NEW.KWOTA = NEW.KWOTA * 10000000000000;",
         "Pole \"Klient wpłaca\": kwota jest za duża, by baza danych mogła ją zapisać"},
        {"a refusal the database names nothing about", "EXCEPTION E_INJECTED;",
         "dzienniku programu"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // CREATE OR ALTER lets the second case replace the trigger of the first under the same
        // name, so only one of them is active at a time.
        ASSERT_EQ(exec(QStringLiteral("CREATE OR ALTER TRIGGER T_KP_REFUSES FOR KP BEFORE INSERT "
                                      "AS BEGIN %1 END")
                           .arg(QString::fromLatin1(c.trigger))),
                  QString());
        auto form = open();
        // Well under the window's own limit, so the amount passes the program's check and the
        // refusal comes from the database.
        edit(*form, "edtWplata0")->setText(QStringLiteral("100 000"));
        messages.clear();
        form->btnZapiszClick();
        ASSERT_EQ(messages.texts().size(), 1);
        const QString told = messages.texts().constFirst();
        // The general sentence and the cause arrive in one message, which is why exactly one is
        // expected above.
        EXPECT_TRUE(told.startsWith(QStringLiteral("Wystąpił błąd podczas zapisywania.")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.cause))) << told.toStdString();
        // Pieces of the database's own wording and of the injected text, looked for in either
        // letter case.
        for (const char *english : {"arithmetic", "exception", "injected", "numeric", "Statement"})
            EXPECT_FALSE(told.contains(QLatin1String(english), Qt::CaseInsensitive))
                << told.toStdString();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));
    }
}

} // namespace

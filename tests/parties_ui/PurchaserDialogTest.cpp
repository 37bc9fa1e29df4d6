/*
 * Exercises the purchaser editor and the customer search against the fixture's database, from
 * typed fields to stored rows. A test builds a dialog, fills it by widget name, triggers a button
 * or exit check, then compares the widgets, the recorded messages and the table. Recorded messages
 * add up within a test, so the loops over cases clear them first. Dialogs get their identifier by
 * reference, and a save writes the stored one back. A test expecting a modal window has to queue
 * its reaction before the click that opens it.
 */
#include "PartiesUiFixture.h"

#include <PartyDialogSupport.h>
#include <TFormFindPurchaser.h>
#include <TFormPurchaser.h>

#include <InformationWindows.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using PurchaserDialog = PartiesUiTest;

// The valid baseline that tests alter one field at a time. The blanks around the identifier have
// to be trimmed on saving. The NIP passes its check: 6·5 + 5·2 + 7·6 + 5·1 + 6·2 + 7·4 = 127, and
// 127 mod 11 = 6, its last digit.
void fillCustomer(QWidget *form)
{
    PartiesUiTest::setText(form, "edtIdent", QStringLiteral(" Żabka "));
    PartiesUiTest::setText(form, "edtCompany", QStringLiteral("Żabka Polska\nsp. z o.o."));
    PartiesUiTest::setText(form, "edtNip", QStringLiteral("526-000-12-46"));
    PartiesUiTest::setText(form, "edtStreet", QStringLiteral("Świętokrzyska"));
    PartiesUiTest::setText(form, "edtHouseNumber", QStringLiteral("12"));
    PartiesUiTest::setText(form, "edtPostalCode", QStringLiteral("00-950"));
    PartiesUiTest::setText(form, "cbbPlace", QStringLiteral("Kraków"));
    PartiesUiTest::setText(form, "edtPhone", QStringLiteral("22 111 22 33"));
    PartiesUiTest::setText(form, "edtDiscount", QStringLiteral("12.5"));
    PartiesUiTest::setText(form, "cbbDefaultCurrency", QStringLiteral("EUR"));
    PartiesUiTest::setText(form, "cbbDefaultDocumentType", QStringLiteral("faktura z przelewem"));
}

TEST_F(PurchaserDialog, NewCustomerIsStoredAndReadBackIntoTheEditor)
{
    QString ident;
    {
        TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        screenshot(&form, QStringLiteral("TFormPurchaser"));
        EXPECT_EQ(text(&form, "cbbCountryCode"), QStringLiteral("POLSKA"));
        EXPECT_EQ(text(&form, "edtDiscount"), QStringLiteral("0"));
        fillCustomer(&form);
        // The discount was typed as "12.5"; its exit check rewrites it with a comma, which is how
        // the editor shows it again after loading.
        leave(&form, "edtDiscount");
        form.btnOkClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // `ident` went in empty, so this value was written by the dialog, already without the blanks.
    EXPECT_EQ(ident, QStringLiteral("Żabka"));
    // Columns come back joined by "|". The line break in the company name survives, and the
    // country is stored as the code PL although the combo shows POLSKA.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT FIRMA, MIEJSCOWOSC, WALUTA, COUNTRY_CODE FROM KONTRAHENCI "
                            "WHERE IDENT = 'Żabka'")),
        QStringList{QStringLiteral("Żabka Polska\nsp. z o.o.|Kraków|EUR|PL")});

    QString again = ident;
    TFormPurchaser edit(nullptr, configuration.get(), nullptr, ini.get(), again);
    // Asserted, because the field checks below mean nothing on an editor that loaded no row.
    ASSERT_TRUE(edit.loadPurchaser(ident));
    EXPECT_EQ(text(&edit, "edtStreet"), QStringLiteral("Świętokrzyska"));
    EXPECT_EQ(text(&edit, "edtDiscount"), QStringLiteral("12,5"));
    EXPECT_EQ(text(&edit, "cbbDefaultDocumentType"), QStringLiteral("faktura z przelewem"));
    EXPECT_EQ(text(&edit, "cbbCountryCode"), QStringLiteral("POLSKA"));
    // Nothing changed: closed as cancelled, nothing written.
    edit.btnOkClick();
    EXPECT_EQ(edit.result(), QDialog::Rejected);
}

TEST_F(PurchaserDialog, RefusedSaveKeepsTheDialogOpenWithEverythingTyped)
{
    // Takes the identifier in advance under another company name, so the last check can tell
    // whether a refused save overwrote the row.
    exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) "
                        "VALUES ('Żabka', 'inna', 1, 0)"));
    // Two blanks trim to an empty identifier, which gives message 41; "Żabka" collides with the
    // row above, which gives message 70.
    const struct
    {
        QString ident;
        int message;
    } cases[] = {{QStringLiteral("  "), 41}, {QStringLiteral("Żabka"), 70}};
    for (const auto &c : cases) {
        messages.clear();
        QString ident;
        TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        form.show();
        fillCustomer(&form);
        setText(&form, "edtIdent", c.ident);
        form.btnOkClick();
        EXPECT_TRUE(form.isVisible()) << c.message;
        // 0 is also QDialog::Rejected, so it is the visibility check above that tells a refused
        // save from a cancelled dialog.
        EXPECT_EQ(form.result(), 0);
        EXPECT_TRUE(messages.texts().contains(messageText(c.message))) << c.message;
        EXPECT_EQ(text(&form, "edtCompany"), QStringLiteral("Żabka Polska\nsp. z o.o."));
        EXPECT_EQ(text(&form, "edtStreet"), QStringLiteral("Świętokrzyska"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT FIRMA FROM KONTRAHENCI WHERE IDENT = 'Żabka'")),
              QStringLiteral("inna"));
}

// Each case types into one field of a fresh dialog and runs its exit check. The text may be kept,
// rewritten or cleared: a discount of 150 becomes 0 without a message, while -30 stays.
TEST_F(PurchaserDialog, FieldChecksOnLeaving)
{
    // The two PESEL numbers differ only in the check digit. For 4405140135 the weights 1, 3, 7, 9
    // repeated give 4 + 12 + 0 + 45 + 1 + 12 + 0 + 9 + 3 + 15 = 101, so the last digit must be 10
    // - 1 = 9; the one ending in 8 is cleared with message 21.
    const struct
    {
        const char *field;
        QString typed;
        QString after;
        int message; // 0 for none
        // A text that is not one amount stays as typed and is refused naming its field.
        bool refused = false;
    } cases[] = {
        {"edtDiscount", QStringLiteral("12.5"), QStringLiteral("12,5"), 0},
        {"edtDiscount", QStringLiteral("150"), QStringLiteral("0"), 0},
        {"edtDiscount", QStringLiteral("-30"), QStringLiteral("-30"), 0},
        {"edtDiscount", QStringLiteral("abc"), QStringLiteral("abc"), 0, true},
        {"edtDiscount", QStringLiteral("1 5"), QStringLiteral("1 5"), 0, true},
        {"edtPesel", QStringLiteral("44051401359"), QStringLiteral("44051401359"), 0},
        {"edtPesel", QStringLiteral("44051401358"), QString(), 21},
        {"edtMailPrintable", QStringLiteral("biuro@firma.pl"), QStringLiteral("biuro@firma.pl"), 0},
        // Message 12 with the field and the address refused.
        {"edtMailPrintable", QStringLiteral("biuro@"), QString(), 12, true},
        {"edtMailSending", QStringLiteral("firma.pl"), QString(), 12, true},
    };
    for (const auto &c : cases) {
        messages.clear();
        QString ident;
        TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        setText(&form, c.field, c.typed);
        leave(&form, c.field);
        EXPECT_EQ(text(&form, c.field), c.after) << c.field << " " << c.typed.toStdString();
        if (c.refused) {
            // Asserted because constFirst() must not be called on an empty list; a failure here
            // also ends the remaining cases.
            ASSERT_EQ(messages.texts().size(), 1) << c.typed.toStdString();
            // The second condition rules out an empty name between the quotes, so the message has
            // to say which field it means.
            EXPECT_TRUE(messages.texts().constFirst().startsWith(QStringLiteral("Pole \""))
                        && !messages.texts().constFirst().startsWith(QStringLiteral("Pole \"\"")))
                << messages.texts().constFirst().toStdString();
            EXPECT_TRUE(messages.texts().constFirst().contains(c.typed));
            // The amounts refused with 0 have no numbered text to look for; the mail addresses
            // must carry message 12 beside the field name.
            if (c.message)
                EXPECT_TRUE(messages.texts().constFirst().contains(messageText(c.message)));
        } else {
            // Compares the whole list, so an unexpected message fails a case that expects none.
            EXPECT_EQ(messages.texts(),
                      c.message ? QStringList{messageText(c.message)} : QStringList())
                << c.field << " " << c.typed.toStdString();
        }
    }
}

TEST_F(PurchaserDialog, FieldsStopAtTheirLimits)
{
    QString ident;
    TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
    const struct
    {
        const char *name;
        int limit;
    } limits[] = {{"edtIdent", 80},        {"edtNip", 30},          {"edtFirstName", 50},
                  {"edtLastName", 50},     {"edtStreet", 50},       {"edtHouseNumber", 9},
                  {"edtFlatNumber", 10},   {"edtPostalCode", 10},   {"edtCountry", 100},
                  {"edtRegon", 30},        {"edtBank", 50},         {"edtSwift", 20},
                  {"edtBankAddress", 90},  {"edtIdCardNumber", 11}, {"edtRegistrationNumber", 20},
                  {"edtPhone", 35},        {"edtFax", 35},          {"edtMailPrintable", 255},
                  {"edtMailSending", 255}, {"edtWww", 50},          {"edtIdWew", 20}};
    // Sets one character too many: 81 sevens in edtIdent must read back as 80, because QLineEdit
    // cuts the text at its maximum length. Comparing for equality also catches a limit that is too
    // short.
    for (const auto &limit : limits) {
        auto *edit = child<QLineEdit>(&form, limit.name);
        edit->setText(QString(limit.limit + 1, QLatin1Char('7')));
        EXPECT_EQ(edit->text().size(), limit.limit) << limit.name;
    }
}

// The lookup is replaced by a function that fills some fields of the answer, so no register is
// contacted. Fields it leaves empty must not wipe what the user typed.
TEST_F(PurchaserDialog, RegisterCopyFillsOnlyWhatTheRegisterReturned)
{
    setGusLookup([](GusI::GusData &data, IConfiguration *, IIniFile *) {
        // The number was typed with blanks around it and must reach the lookup trimmed.
        EXPECT_EQ(data.nip, QStringLiteral("5260001246"));
        data.name = QStringLiteral("ORLEN SPÓŁKA AKCYJNA");
        data.place = QStringLiteral("Płock");
        data.postalCode = QStringLiteral("09-411");
        data.houseNumber = QStringLiteral("7");
        // Ten characters over the limit of edtWww, so the copy must come out as 50.
        data.www = QString(60, QLatin1Char('w'));
        return true;
    });
    QString ident;
    TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
    setText(&form, "edtNip", QStringLiteral(" 5260001246 "));
    setText(&form, "edtPhone", QStringLiteral("24 000 00 00"));
    setText(&form, "edtStreet", QStringLiteral("Chemików"));
    setText(&form, "edtMailPrintable", QStringLiteral("biuro@orlen.pl"));
    form.btnGusClick();
    EXPECT_EQ(text(&form, "edtCompany"), QStringLiteral("ORLEN SPÓŁKA AKCYJNA"));
    EXPECT_EQ(text(&form, "cbbPlace"), QStringLiteral("Płock"));
    EXPECT_EQ(text(&form, "edtPostalCode"), QStringLiteral("09-411"));
    // Phone, street and mail are not in the answer and keep their typed values.
    EXPECT_EQ(text(&form, "edtPhone"), QStringLiteral("24 000 00 00"));
    EXPECT_EQ(text(&form, "edtStreet"), QStringLiteral("Chemików"));
    EXPECT_EQ(text(&form, "edtMailPrintable"), QStringLiteral("biuro@orlen.pl"));
    EXPECT_EQ(text(&form, "edtWww").size(), 50);

    // A lookup that was cancelled changes nothing.
    setGusLookup([](GusI::GusData &, IConfiguration *, IIniFile *) { return false; });
    // Differs from the name copied before, so a copy made despite the false result would show.
    setText(&form, "edtCompany", QStringLiteral("typed"));
    form.btnGusClick();
    EXPECT_EQ(text(&form, "edtCompany"), QStringLiteral("typed"));
}

TEST_F(PurchaserDialog, CompanyTypeMovesTheEmphasis)
{
    QString ident;
    TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
    auto bold = [&form](const char *name) {
        return child<QWidget>(&form, name)->font().bold();
    };
    // A new dialog starts with the company name emphasised; index 1 of the type combo moves the
    // emphasis to the person's names.
    EXPECT_TRUE(bold("lblCompany"));
    EXPECT_FALSE(bold("lblLastName"));
    child<QComboBox>(&form, "cbpTypeOfCompany")->setCurrentIndex(1);
    EXPECT_FALSE(bold("lblCompany"));
    EXPECT_TRUE(bold("lblLastName"));
    EXPECT_TRUE(bold("lblFirstName"));
    EXPECT_TRUE(bold("lblPostalCode"));
}

// Presses OK as the user does: the button is on screen and enabled.
void pressOk(QWidget *form)
{
    // An ASSERT leaves only this helper, so after a failure here the calling test still goes on to
    // its own checks.
    auto *ok = PartiesUiTest::child<QAbstractButton>(form, "btnOk");
    ASSERT_TRUE(ok->isVisible() && ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
}

// Runs the action on the modal window as soon as it is shown, so the dialog's exec() returns
// without a user.
void whenModalShown(std::function<void(QWidget *)> action)
{
    // Call this before the click that opens the window: exec() blocks the caller, and the zero
    // timer then fires inside the dialog's own event loop. The lambda holds a copy of the action
    // because this function has returned by then.
    QTimer::singleShot(0, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        action(modal);
    });
}

// "Hurtownia Bolt s.c." with NIP 9542103771 under "POLSKA". Its check digit, by hand:
// 9·6 + 5·5 + 4·7 + 2·2 + 1·3 + 0·4 + 3·5 + 7·6 + 7·7 = 54 + 25 + 28 + 4 + 3 + 0 + 15 + 42 + 49
// = 220, and 220 mod 11 = 0 (11·20 = 220): the tenth digit must be 0, the number has 1.
TEST_F(PurchaserDialog, AWrongNipIsToldAsSuchAndTheUserDecides)
{
    // Nobody answers the question, so `answer` is preset as the default. The cases that expect no
    // question use mrNo: if one were asked after all, the save would be refused and the row count
    // would fail too. In "PL 954210377" the prefix and the blank are not counted, which leaves
    // nine digits.
    const struct
    {
        QString nip;
        QString country;
        int answer;        // to the question, when one is asked
        QString cause;     // what the question says is wrong; empty: no question
        bool saved;
    } cases[] = {
        {QStringLiteral("9542103771"), QStringLiteral("POLSKA"), mrNo,
         QStringLiteral("NIP „9542103771”: cyfra kontrolna (ostatnia) powinna wynosić 0, a jest 1."),
         false},
        {QStringLiteral("954-210-37-71"), QStringLiteral("POLSKA"), mrYes,
         QStringLiteral("cyfra kontrolna (ostatnia) powinna wynosić 0, a jest 1."), true},
        {QStringLiteral("PL 954210377"), QStringLiteral("POLSKA"), mrNo,
         QStringLiteral("ma 9 cyfr zamiast 10"), false},
        // The same nine digits with their right check digit 0.
        {QStringLiteral("9542103770"), QStringLiteral("POLSKA"), mrNo, QString(), true},
        // Another country's number under "POLSKA" is the country-code notice, not a wrong NIP.
        {QStringLiteral("DE123456789"), QStringLiteral("POLSKA"), mrNo, QString(), true},
        {QStringLiteral("9542103771"), QStringLiteral("NIEMCY"), mrNo, QString(), true},
    };
    for (const auto &c : cases) {
        const QString label = c.nip + QLatin1Char(' ') + c.country;
        // Every case saves under the same identifier, so a row left by an earlier one would get
        // the save refused as a duplicate.
        exec(QStringLiteral("DELETE FROM KONTRAHENCI"));
        messages.clear();
        messages.setDefaultAnswer(c.answer);
        QString ident;
        TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        form.show();
        fillCustomer(&form);
        // Has to follow fillCustomer, which writes its own company and NIP.
        setText(&form, "edtCompany", QStringLiteral("Hurtownia Bolt s.c."));
        setText(&form, "edtNip", c.nip);
        setText(&form, "cbbCountryCode", c.country);
        // setText reports nothing when a non-editable combo lacks the text, so the country is
        // confirmed before the save depends on it.
        ASSERT_EQ(text(&form, "cbbCountryCode"), c.country);
        pressOk(&form);

        const QList<QuestionRequest> asked = messages.questions();
        if (c.cause.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty()) << qPrintable(label);
        } else {
            // Guards the asked[0] accesses below against an empty list.
            ASSERT_EQ(asked.size(), 1) << qPrintable(label);
            EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("Numer NIP jest niepoprawny!\n")))
                << qPrintable(asked[0].text);
            EXPECT_TRUE(asked[0].text.contains(c.cause)) << qPrintable(asked[0].text);
            EXPECT_TRUE(asked[0].text.endsWith(
                QStringLiteral("Czy mimo to zapisać nabywcę z tym numerem NIP?")));
        }
        // A wrong NIP is told by the question alone, with no message besides. The country notice
        // stays quiet because SetUp switched it off.
        EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join('|'));
        EXPECT_EQ(count(QStringLiteral("KONTRAHENCI"), QStringLiteral("IDENT = 'Żabka'")),
                  c.saved ? 1 : 0)
            << qPrintable(label);
        if (!c.saved) {
            // Kept open on the number to mend.
            EXPECT_TRUE(form.isVisible()) << qPrintable(label);
            // focusWidget() gives the child that last took focus inside this window, so the check
            // does not need the window to be active.
            EXPECT_EQ(form.focusWidget(), child<QWidget>(&form, "edtNip"))
                << qPrintable(label);
        }
    }
}

// The country-code notice can be silenced; the NIP check never is: after "Nie pokazuj tego
// okna ponownie" on the notice, a wrong NIP is still told.
TEST_F(PurchaserDialog, SilencingTheCountryNoticeLeavesTheNipCheck)
{
    // SetUp turned this notice off; it is turned on again so that its window really opens.
    ini->setBool(QStringLiteral("Komunikaty"), announcementKey(8), true);
    QStringList shown;
    {
        QString ident;
        TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        form.show();
        fillCustomer(&form);
        setText(&form, "edtNip", QStringLiteral("DE123456789"));
        // The box is ticked before OK is pressed, since OK closes the notice. The text is
        // collected to show afterwards which notice appeared, and that it was one.
        whenModalShown([&shown](QWidget *notice) {
            shown << notice->findChild<QLabel *>(QStringLiteral("lblStatement"))->text();
            QTest::keyClick(child<QWidget>(notice, "chkDontShow"), Qt::Key_Space);
            QTest::keyClick(child<QWidget>(notice, "btnOK"), Qt::Key_Return);
        });
        pressOk(&form);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("Wybrany kod kraju jest nieprawidłowy.")});
    // The default passed is true, so the check holds only if false was really written under the
    // key.
    EXPECT_FALSE(ini->getBool(QStringLiteral("Komunikaty"), announcementKey(8), true));

    // Second half: the saved row is opened again and given a wrong Polish number while the notice
    // is silenced.
    QString again = QStringLiteral("Żabka");
    TFormPurchaser edit(nullptr, configuration.get(), nullptr, ini.get(), again);
    ASSERT_TRUE(edit.loadPurchaser(again));
    edit.show();
    setText(&edit, "edtNip", QStringLiteral("9542103771"));
    pressOk(&edit);
    // Messages are not cleared in this test, so one question in total also means the first save
    // asked none.
    ASSERT_EQ(messages.questions().size(), 1);
    EXPECT_TRUE(messages.questions()[0].text.startsWith(QStringLiteral("Numer NIP jest niepoprawny!")));
    // The row keeps its old number, so the wrong one was not written on the default answer.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NIP FROM KONTRAHENCI WHERE IDENT = 'Żabka'")),
              QStringLiteral("DE123456789"));
}

using CustomerSearch = PartiesUiTest;

TEST_F(CustomerSearch, TypingRunsOneSearchPerPauseAndTheStatusNamesTheResult)
{
    exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) "
                        "VALUES ('Kowalski', 'Auto Kowalski', 1, 0)"));
    exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) "
                        "VALUES ('Nowak', 'Nowak Serwis', 1, 0)"));
    QStringList loaded;
    // The callback receives the identifier of the chosen customer; collecting it in a list also
    // shows how often it was called.
    TFormFindPurchaser form(nullptr, configuration.get(), nullptr, ini.get(),
                            [&loaded](const QString &ident) { loaded << ident; });
    form.show();
    screenshot(&form, QStringLiteral("TFormFindPurchaser"));
    EXPECT_EQ(form.statusText(), QStringLiteral("Znaleziono 2 nabywców."));

    auto *grid = child<QAbstractItemView>(&form, "dbgrdResult");
    // Model resets stand for searches here. The spy is attached after the first fill, so it counts
    // only what typing causes.
    QSignalSpy searches(grid->model(), &QAbstractItemModel::modelReset);
    QTest::keyClicks(child<QWidget>(&form, "edtFind"), QStringLiteral("kowal"));
    EXPECT_EQ(searches.count(), 0) << "no query while the user is typing";
    // Runs the waiting search at once, so the test does not depend on the length of the pause.
    form.flushPendingSearch();
    // Five letters were typed, so a search per letter would exceed this bound.
    EXPECT_LE(searches.count(), 2);
    EXPECT_EQ(form.statusText(), QStringLiteral("Znaleziono 1 nabywcę."));

    // Sets the whole phrase in one go; refreshResults then runs the search without waiting for a
    // pause.
    child<QLineEdit>(&form, "edtFind")->setText(QStringLiteral("zzz"));
    form.refreshResults();
    EXPECT_EQ(form.statusText(), QStringLiteral("Brak nabywców z poszukiwaną frazą: \"zzz\""));

    child<QLineEdit>(&form, "edtFind")->setText(QStringLiteral("nowak"));
    form.refreshResults();
    form.btnLoadClick();
    // What is handed over is the identifier "Nowak", not the company name "Nowak Serwis".
    EXPECT_EQ(loaded, QStringList{QStringLiteral("Nowak")});
    // The choice travels through the callback, so callers must not expect Accepted after a load.
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(CustomerSearch, LoadWithoutCallbackKeepsTheDialogOpen)
{
    // The empty braces leave the dialog without a callback, so loading has nobody to hand a
    // customer to and must not close the window; the close button still does.
    TFormFindPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), {});
    form.show();
    form.btnLoadClick();
    EXPECT_TRUE(form.isVisible());
    form.btnCloseClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

} // namespace

/*
 * Tests the dialogs that compose and store document numbering schemes, working on the widgets by
 * object name and calling the click handlers directly, so no dialog is run modally. Values typed
 * into the fields pass through the OK handler into the NUMERACJE table, where the tests read them
 * back with SQL. Messages and questions land in the fixture's recorder. An answer has to be queued
 * before the click that asks for it, and the recorder is cleared between steps so that a check
 * sees just the latest click. The scheme and identifier variables belong to the caller and are
 * changed by the dialogs, so they must outlive the form.
 */
#include <PartiesDbFixture.h>

#include <ControlsQueryInstaller.h>
#include <MessageCatalogue.h>
#include <TFormNumeration.h>
#include <TFormNumerationGenerator.h>
#include <TavComboBox.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

using NumerationDialogs = PartiesDbTest;

// Reading and composing are checked as a round trip. A pattern may come back normalised: the
// five-letter month mark #MMMMM is composed as #MMMM. The month box follows the pattern, so
// "#N/#YYYY" leaves it unticked.
TEST_F(NumerationDialogs, GeneratorReadsAPatternAndComposesItBack)
{
    const struct
    {
        QString format;
        QString composed;
        bool month;
    } cases[] = {{QStringLiteral("FV/#NNN/#MM/#YY/X"), QStringLiteral("FV/#NNN/#MM/#YY/X"), true},
                 {QStringLiteral("#N/#YYYY"), QStringLiteral("#N/#YYYY"), false},
                 {QStringLiteral("#N/#MMMMM/#YYYY"), QStringLiteral("#N/#MMMM/#YYYY"), true}};
    for (const auto &c : cases) {
        QString id;
        QString format = c.format;
        TFormNumerationGenerator form(nullptr, id, format, true);
        EXPECT_EQ(form.composeFormat(), c.composed) << c.format.toStdString();
        EXPECT_EQ(form.findChild<QCheckBox *>(QStringLiteral("chkMonth"))->isChecked(), c.month);
    }
}

TEST_F(NumerationDialogs, GeneratorRefusesALongPatternAndAsksOnlyAboutAnExistingScheme)
{
    QString id;
    // This pattern has 17 characters by itself. With the 20 letters of the prefix added below it
    // reaches at least 37, which is over the limit that message 84 reports.
    QString format = QStringLiteral("#NNNN/#MMMM/#YYYY");
    TFormNumerationGenerator form(nullptr, id, format, true);
    form.show();
    form.findChild<QCheckBox *>(QStringLiteral("chkPrefix"))->setChecked(true);
    form.findChild<QLineEdit *>(QStringLiteral("edtPrefix"))
        ->setText(QString(20, QLatin1Char('P')));
    form.findChild<QLineEdit *>(QStringLiteral("edtIdent"))->setText(QStringLiteral("nowa"));
    form.btnOKClick();
    EXPECT_EQ(messages.texts(), QStringList{getMessageInformation(84, QString()).second});
    EXPECT_TRUE(form.isVisible());

    messages.clear();
    // Unticking the box is enough to shorten the pattern again, although the 20 letters are still
    // in the prefix field.
    form.findChild<QCheckBox *>(QStringLiteral("chkPrefix"))->setChecked(false);
    form.btnOKClick();
    EXPECT_TRUE(messages.questions().isEmpty()) << "no scheme 'nowa' exists";
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The identifier typed into the field reaches the caller's variable once the dialog is
    // accepted.
    EXPECT_EQ(id, QStringLiteral("nowa"));

    QString existing;
    QString format2 = QStringLiteral("#N/#YYYY");
    TFormNumerationGenerator again(nullptr, existing, format2, true);
    again.findChild<QLineEdit *>(QStringLiteral("edtIdent"))->setText(QStringLiteral("standard"));
    // "standard" is already in the table, so this click has to ask first. Answering no leaves the
    // dialog open to another name instead of accepting it.
    messages.queueAnswer(mrNo);
    again.btnOKClick();
    EXPECT_EQ(messages.questions().size(), 1);
    EXPECT_NE(again.result(), QDialog::Accepted);
}

// Follows one scheme from typing to storage. A refused OK corrects the setting it complains about,
// so the same button works on the next click.
TEST_F(NumerationDialogs, SchemeEditorStoresCountersAndRefusesAMonthlyResetWithoutMonth)
{
    installControlsQueryReader();
    QString scheme = QStringLiteral("standard");
    TFormNumeration form(nullptr, QString(), QStringLiteral("Warsztat"), true, scheme);
    form.show();
    EXPECT_EQ(form.findChild<QComboBox *>(QStringLiteral("cbbIdent"))->currentText(),
              QStringLiteral("standard"));
    auto *faktury = form.findChild<QLineEdit *>(QStringLiteral("edtFaktury"));
    // The counter field drops the letter as soon as the text is set, before OK is clicked: "12a"
    // becomes "12".
    faktury->setText(QStringLiteral("12a"));
    EXPECT_EQ(faktury->text(), QStringLiteral("12"));
    // This format has no month mark, so numbers that start again every month would repeat within
    // the year. That is why the reset box ticked next is refused with message 79.
    form.findChild<QLineEdit *>(QStringLiteral("edtFormat"))->setText(QStringLiteral("#N/#YYYY"));
    form.findChild<QCheckBox *>(QStringLiteral("chkResetNumbersEveryMonth"))->setChecked(true);
    form.btnOkClick();
    EXPECT_EQ(messages.texts(), QStringList{getMessageInformation(79, QString()).second});
    EXPECT_FALSE(
        form.findChild<QCheckBox *>(QStringLiteral("chkResetNumbersEveryMonth"))->isChecked());
    // Nothing is changed between the two clicks. The second one passes because the refusal has
    // already unticked the monthly reset.
    form.btnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT AKTUALNY_NUMER FROM NUMERACJE WHERE ID_NUMERACJI = 'standard'")),
              QStringLiteral("12"));
}

// A format numbers on whatever digits stand beside its counter; one whose counter no number
// gives back (cut off by the column's width) is refused with its reason, and nothing is stored.
TEST_F(NumerationDialogs, SchemeEditorRefusesAFormatWhoseCounterCannotBeReadBack)
{
    installControlsQueryReader();
    QString scheme = QStringLiteral("standard");
    TFormNumeration form(nullptr, QString(), QStringLiteral("Warsztat"), true, scheme);
    form.show();
    auto *format = form.findChild<QLineEdit *>(QStringLiteral("edtFormat"));
    // The fixed word takes 20 characters, the slash one and the year four, which makes 25. The
    // column ends there, so the second slash and the counter would be cut off in every number.
    format->setText(QStringLiteral("WARSZTAT-SAMOCHODOWY/#YYYY/#N"));
    form.btnOkClick();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Z numerów w formacie \"WARSZTAT-SAMOCHODOWY/#YYYY/#N\" nie da się odczytać "
                  "licznika (numer jest dłuższy niż 25 znaków), więc program nie mógłby nadawać "
                  "kolejnych numerów. Popraw format numeracji.")});
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The table still holds the format from before the dialog was opened, so the refusal came
    // before anything was written.
    EXPECT_EQ(scalar(QStringLiteral("SELECT FORMAT FROM NUMERACJE WHERE ID_NUMERACJI = "
                                    "'standard'")),
              QStringLiteral("#N/#MM/#YYYY"));

    messages.clear();
    // No separator stands between the month and the counter here. The format is still accepted,
    // because the number is short enough for the counter to be kept whole.
    format->setText(QStringLiteral("#YYYY#MM#NNN"));
    form.btnOkClick();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar(QStringLiteral("SELECT FORMAT FROM NUMERACJE WHERE ID_NUMERACJI = "
                                    "'standard'")),
              QStringLiteral("#YYYY#MM#NNN"));
}

// In a fresh database the identifier is empty and the first click on "+" takes the focus
// from it: leaving it looks nothing up and says nothing ("Nie znaleziono numeracji." was
// shown). A name that is not on the empty list is cleared by the list box and likewise
// looks nothing up.
TEST_F(NumerationDialogs, LeavingAnEmptyIdentifierLooksNothingUp)
{
    installControlsQueryReader();
    // Three ways to leave the field without a known scheme: nothing typed, blanks alone, and a
    // name the list does not have.
    for (const char *typed : {"", "   ", "nieznana"}) {
        SCOPED_TRACE(typed);
        messages.clear();
        QString scheme;
        TFormNumeration form(nullptr, QString(), QStringLiteral("Warsztat"), true, scheme);
        form.show();
        // Keyboard focus moves between fields only in an active window. Without this the clicks
        // below might never trigger the leave step.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        auto *ident = form.findChild<TavComboBox *>(QStringLiteral("cbbIdent"));
        ASSERT_NE(ident, nullptr);
        auto *format = form.findChild<QLineEdit *>(QStringLiteral("edtFormat"));
        // Into the identifier from another field, typed, and out again with the mouse.
        QTest::mouseClick(format, Qt::LeftButton);
        QTest::mouseClick(ident->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(ident->hasFocus());
        QTest::keyClicks(ident->lineEdit(), QString::fromUtf8(typed));
        // The spy is created after the typing, so it counts just the exit caused by the next
        // click.
        QSignalSpy left(ident, &TavComboBox::OnExit);
        QTest::mouseClick(format, Qt::LeftButton);
        // This keeps the empty message list meaningful: if the leave step had not run, there would
        // be no message either.
        EXPECT_EQ(left.count(), 1) << "the leave step ran";
        EXPECT_TRUE(format->hasFocus());
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    }
}

TEST_F(NumerationDialogs, RemovingTheShownSchemeShowsTheFirstAndCancelThenReturnsIt)
{
    installControlsQueryReader();
    exec(
        QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT) VALUES ('alfa', '#N/#YYYY')"));
    exec(
        QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT) VALUES ('zeta', '#N/#YYYY')"));
    // The form is opened for MOJ, so this visible row makes "alfa" a scheme that another issuer
    // depends on.
    exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, WIDOCZNY) VALUES ('INNY', "
                        "'alfa', 1)"));
    QString scheme = QStringLiteral("zeta");
    TFormNumeration form(nullptr, QStringLiteral("MOJ"), QStringLiteral("MOJ"), true, scheme);
    auto *ident = form.findChild<QComboBox *>(QStringLiteral("cbbIdent"));
    ASSERT_EQ(ident->currentText(), QStringLiteral("zeta"));

    messages.queueAnswer(mrYes);
    form.btnRemoveNumerationClick();
    EXPECT_EQ(count(QStringLiteral("NUMERACJE"), QStringLiteral("ID_NUMERACJI = 'zeta'")), 0);
    EXPECT_EQ(ident->currentText(), QStringLiteral("alfa"));
    // The caller's variable changes on removal already, without waiting for the dialog to close.
    // Otherwise it would go on naming a deleted scheme.
    EXPECT_EQ(scheme, QStringLiteral("alfa"));

    // A scheme another visible issuer uses stays.
    messages.clear();
    // Yes is queued here too, so it is the other issuer's use that keeps the scheme and not the
    // answer.
    messages.queueAnswer(mrYes);
    form.btnRemoveNumerationClick();
    EXPECT_EQ(messages.texts(), QStringList{getMessageInformation(80, QString()).second});
    EXPECT_EQ(count(QStringLiteral("NUMERACJE"), QStringLiteral("ID_NUMERACJI = 'alfa'")), 1);

    // Cancel ends as Accepted here, because the scheme the caller passed in is gone and the
    // replacement has to be taken over.
    form.btnCancelClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace

/*
 * Drives the issuer editor through its fields and handlers and compares three results: the
 * dialog's result code, the messages collected by the fixture and the rows in the database. The
 * identifier string passed to the constructor is also an output, which receives the stored
 * identifier after a successful save and can then be used to load the issuer again. Dialogs are
 * often created in an inner block, so that the first one is gone before its outcome is read or
 * another is opened. Expected messages are mostly looked up by number through the message
 * catalogue.
 */
#include "PartiesUiFixture.h"

#include <MessageCatalogue.h>

#include <PartyDialogSupport.h>
#include <TFormVendor.h>
#include <VendorNumeration.h>

#include <TRadioGroupTav.h>

#include <QLabel>

namespace {

using VendorDialog = PartiesUiTest;

// Covers the round trip of one issuer: defaults in an empty editor, a save, a read from the table,
// then a second editor that loads the same record.
TEST_F(VendorDialog, NewIssuerStartsWithTheStandardSchemeAndTemplatesAndIsStored)
{
    QString ident;
    {
        TFormVendor form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        screenshot(&form, QStringLiteral("TFormVendor"));
        EXPECT_EQ(text(&form, "cbbNumerationId"), QStringLiteral("standard"));
        EXPECT_EQ(text(&form, "edtMailTopic1"), QStringLiteral("Faktura"));
        EXPECT_EQ(text(&form, "edtMailContent3"),
                  QStringLiteral("Informujemy, że dnia <DATA_PL>, minął termin płatności za "
                                 "fakturę nr <NR>."));
        EXPECT_TRUE(text(&form, "edtMailContent7").contains(QStringLiteral("/web/login")));
        EXPECT_EQ(text(&form, "cbbCountryCode"), QStringLiteral("POLSKA"));
        // The spaces around the name are deliberate: the identifier handed back and the one stored
        // must both come out trimmed, as "Warsztat Żółw".
        setText(&form, "edtIdent", QStringLiteral(" Warsztat Żółw "));
        setText(&form, "edtCompany", QStringLiteral("Warsztat Żółw s.c."));
        setText(&form, "edtNip", QStringLiteral("5260001246"));
        setText(&form, "cbbProvince", QStringLiteral("ŁÓDZKIE"));
        setText(&form, "edtMailTopic6", QStringLiteral("Gwarancja"));
        form.btnOKClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(messages.texts().isEmpty())
            << messages.texts().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(ident, QStringLiteral("Warsztat Żółw"));
    // The fixture joins the columns of a row with "|", so one string checks the company, the
    // scheme and the province together.
    EXPECT_EQ(rows(QStringLiteral("SELECT FIRMA, ID_NUMERACJI, WOJEWODZTWO FROM SPRZEDAWCY "
                                  "WHERE IDENT = 'Warsztat Żółw'")),
              QStringList{QStringLiteral("Warsztat Żółw s.c.|standard|ŁÓDZKIE")});

    QString again = ident;
    TFormVendor edit(nullptr, configuration.get(), nullptr, ini.get(), again);
    ASSERT_TRUE(edit.loadVendor(ident));
    // The sixth mail subject was changed from its default before saving, so finding it here proves
    // that it was stored and not just filled in again.
    EXPECT_EQ(text(&edit, "edtMailTopic6"), QStringLiteral("Gwarancja"));
    EXPECT_EQ(text(&edit, "cbbProvince"), QStringLiteral("ŁÓDZKIE"));
    edit.btnOKClick();
    // OK on an untouched record closes as Rejected, which tells the caller that there is nothing
    // to refresh.
    EXPECT_EQ(edit.result(), QDialog::Rejected) << "nothing changed, nothing saved";
}

// On a database without any numbering scheme (a first start) the new issuer is offered the
// scheme the program numbers with by default, and saving it stores the scheme with it, in the
// default format, in the same save.
TEST_F(VendorDialog, AFirstIssuerIsOfferedTheDefaultSchemeAndStoresIt)
{
    // Removes the schemes before the editor is built, because the list is already expected to be
    // filled when the window opens.
    exec(QStringLiteral("DELETE FROM NUMERACJE"));
    QString ident;
    {
        TFormVendor form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        form.show();
        screenshot(&form, QStringLiteral("TFormVendor-first-issuer"));
        auto *schemes = child<QComboBox>(&form, "cbbNumerationId");
        EXPECT_EQ(schemes->count(), 1);
        EXPECT_EQ(schemes->currentText(), QStringLiteral("standard"));
        setText(&form, "edtIdent", QStringLiteral("Pierwszy"));
        setText(&form, "edtCompany", QStringLiteral("Pierwszy warsztat"));
        setText(&form, "edtNip", QStringLiteral("5260001246"));
        click(&form, "btnOK");
        EXPECT_EQ(form.result(), QDialog::Accepted)
            << messages.texts().join(QLatin1Char('\n')).toStdString();
        // Message 50 is the refusal of an issuer without a scheme, as the table in
        // RefusedSaveKeepsTheDialogOpen shows; the offered default must count as a real choice.
        EXPECT_FALSE(messages.texts().contains(messageText(50)));
    }
    // The query has no condition, so it also proves that the save made one scheme and not several.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_NUMERACJI, FORMAT FROM NUMERACJE")),
              QStringList{QStringLiteral("standard|#N/#MM/#YYYY")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_NUMERACJI FROM SPRZEDAWCY WHERE IDENT = "
                                    "'Pierwszy'")),
              QStringLiteral("standard"));

    // Once a scheme exists, a second issuer picks from the stored ones: nothing more is made.
    QString second;
    TFormVendor form(nullptr, configuration.get(), nullptr, ini.get(), second);
    form.show();
    setText(&form, "edtIdent", QStringLiteral("Drugi"));
    setText(&form, "edtCompany", QStringLiteral("Drugi warsztat"));
    click(&form, "btnOK");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NUMERACJE")), QStringLiteral("1"));
}

// A wrong address in either e-mail field of the issuer is refused naming that field by its
// caption, the field sitting beside its button.
TEST_F(VendorDialog, AWrongAddressIsRefusedNamingItsField)
{
    const struct
    {
        const char *field;
        const char *caption;
    } cases[] = {
        {"edtMailPrintable", "Adres e-mail - firmowy (widoczny na wydruku)"},
        {"edtMailSending", "Adres e-mail - kontaktowy (wysyłanie maili)"},
    };
    for (const auto &c : cases) {
        messages.clear();
        QString ident;
        TFormVendor form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        setText(&form, c.field, QStringLiteral("biuro@"));
        // The address is checked on leaving the field, so no save is needed to get the message.
        leave(&form, c.field);
        ASSERT_EQ(messages.texts().size(), 1) << c.field;
        // The sentence is put together from the caption, catalogue text 12 and the typed address;
        // the caption has to be read as UTF-8 because of its Polish letters.
        EXPECT_EQ(messages.texts().constFirst(),
                  QStringLiteral("Pole \"%1\": %2: \"biuro@\".")
                      .arg(QString::fromUtf8(c.caption), messageText(12)))
            << c.field;
    }
}

// Three saves are refused for different reasons, and each time the window must stay open with the
// company name still in it. The last case uses the identifier of the row inserted here, whose
// company must still be 'stara' at the end.
TEST_F(VendorDialog, RefusedSaveKeepsTheDialogOpen)
{
    exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, FIRMA, ID_NUMERACJI, WIDOCZNY, USUNIETY) "
                        "VALUES ('Firma', 'stara', 'standard', 1, 0)"));
    exec(
        QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT) VALUES ('inna', '#N/#YYYY')"));
    // An empty identifier gives message 41, an empty scheme 50 and an identifier already taken 68.
    // Each case breaks one rule only, so the number points to the rule that refused it.
    const struct
    {
        QString ident;
        QString scheme;
        int message;
    } cases[] = {{QString(), QStringLiteral("standard"), 41},
                 {QStringLiteral("Nowa"), QString(), 50},
                 {QStringLiteral("Firma"), QStringLiteral("standard"), 68}};
    for (const auto &c : cases) {
        messages.clear();
        QString ident;
        TFormVendor form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        form.show();
        setText(&form, "edtIdent", c.ident);
        setText(&form, "edtCompany", QStringLiteral("Nowa firma"));
        auto *scheme = child<QComboBox>(&form, "cbbNumerationId");
        // Only the case with an empty scheme touches the box; the others keep the scheme a new
        // form starts with. Both calls are needed, as an editable box has a selected entry and a
        // text of its own.
        if (c.scheme.isEmpty()) {
            scheme->setCurrentIndex(-1);
            scheme->setEditText(QString());
        }
        form.btnOKClick();
        EXPECT_TRUE(form.isVisible()) << c.message;
        EXPECT_TRUE(messages.texts().contains(messageText(c.message))) << c.message;
        EXPECT_EQ(text(&form, "edtCompany"), QStringLiteral("Nowa firma"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT FIRMA FROM SPRZEDAWCY WHERE IDENT = 'Firma'")),
              QStringLiteral("stara"));
}

// Checks two separate things on one form: switching between the mail templates, and the result of
// Cancel once the numbering editor has been accepted.
TEST_F(VendorDialog, TemplateChoiceShowsItsPairAndCancelAfterNumberingReturnsOk)
{
    QString ident;
    TFormVendor form(nullptr, configuration.get(), nullptr, ini.get(), ident);
    form.show();
    auto *choice = child<TRadioGroupTav>(&form, "rgEmailContent");
    ASSERT_EQ(choice->Items().size(), 7);
    // The index counts from 0, so 4 selects the fifth template, whose fields end in 5. The handler
    // is then called directly to bring the fields in line with the choice.
    choice->setItemIndex(4);
    form.rgEmailContentClick();
    // isHidden() looks at the field's own state, while isVisible() would also be false for a field
    // on a tab page that is not in front.
    EXPECT_FALSE(child<QWidget>(&form, "edtMailTopic5")->isHidden());
    EXPECT_TRUE(child<QWidget>(&form, "edtMailTopic1")->isHidden());
    EXPECT_EQ(child<QLabel>(&form, "lblSubject")->text(), QStringLiteral("Temat noty odsetkowej"));
    EXPECT_EQ(child<QLabel>(&form, "lblContent")->text(), QStringLiteral("Treść noty odsetkowej"));

    const auto previous = setNumerationEditor(
        [](QWidget *, const QString &, const QString &, bool currentPeriod, QString &scheme) {
            EXPECT_TRUE(currentPeriod);
            scheme = QStringLiteral("standard");
            return true;
        });
    form.btnModyfikujNumeracjeClick();
    form.btnAnulujClick();
    // Cancel after an accepted change of numbering still reports Accepted, because the caller has
    // to learn of that change.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    setNumerationEditor(previous);
}

TEST_F(VendorDialog, WebAddressHoldsWhatItsColumnHolds)
{
    QString ident;
    TFormVendor form(nullptr, configuration.get(), nullptr, ini.get(), ident);
    auto *www = child<QLineEdit>(&form, "edtWww");
    // One character more than the limit: QLineEdit cuts text set by code to its maximum length, so
    // 51 letters become 50.
    www->setText(QString(51, QLatin1Char('w')));
    EXPECT_EQ(www->text().size(), 50);
}

} // namespace

/*
 * Types each name from one shared table into five kinds of dialog, presses OK and compares the
 * single message shown with the full expected sentence. The customer and the good have tests of
 * their own, while the issuer, the bank account and the group run through one table of windows.
 * Messages are collected by the fixture and cleared before each attempt, so every count belongs to
 * one save. The database is read back to show that a refused name left no trace, and a Polish name
 * proves that accented letters still pass.
 */
#include "PartiesUiFixture.h"

#include <TFormBankAccount.h>
#include <TFormGroupData.h>
#include <TFormPurchaser.h>
#include <TFormVendor.h>
#include <TFormWare.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A name the database cannot hold (a character outside Windows-1250) typed into the window of a
// customer, a good, an issuer, a bank account or a group: the save is refused naming the field
// and the character, the window stays open with what was typed, and nothing is stored.

namespace {

using UnstorableText = PartiesUiTest;

// Each entry pairs a typed name with the one character the refusal must quote, which is the first
// that cannot be stored: for "Toyota 東京" that is 東, not 京. The emoji takes two UTF-16 units in a
// QString, so the message has to quote both units together. The Greek Α only looks like the Latin
// letter A.
const struct
{
    const char *name;
    QString typed;
    QString character;
} kNames[] = {
    {"emoji", QStringLiteral("Auto 😀 Serwis"), QStringLiteral("😀")},
    {"Greek", QStringLiteral("Αθήνα Motors"), QStringLiteral("Α")},
    {"CJK", QStringLiteral("Toyota 東京"), QStringLiteral("東")},
    {"Turkish g", QStringLiteral("Doğan Oto"), QStringLiteral("ğ")},
};

TEST_F(UnstorableText, ACustomerNameIsRefusedNamingTheFieldAndTheCharacter)
{
    for (const auto &c : kNames) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QString ident;
        TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        form.show();
        setText(&form, "edtIdent", QStringLiteral("K-nowy"));
        setText(&form, "edtCompany", c.typed);
        form.btnOkClick();
        EXPECT_TRUE(form.isVisible());
        // QDialog starts with result 0 and also uses 0 for Rejected, so this shows only that the
        // dialog was not accepted; the visibility check above shows that it was not closed either.
        EXPECT_EQ(form.result(), 0);
        // Stops here when no message came, because first() needs a list that is not empty.
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_EQ(messages.texts().first(),
                  QStringLiteral("Pole \"Firma\" zawiera znak \"%1\", którego baza danych nie "
                                 "może przechować. Nabywca nie został zapisany.")
                      .arg(c.character));
        EXPECT_EQ(text(&form, "edtCompany"), c.typed);
    }
    // A Polish name is stored as typed.
    messages.clear();
    QString ident;
    TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
    setText(&form, "edtIdent", QStringLiteral("K-nowy"));
    setText(&form, "edtCompany", QStringLiteral("Zażółć gęślą jaźń"));
    form.btnOkClick();
    // On failure the collected messages are printed, so the log tells why a valid name was
    // refused.
    EXPECT_EQ(form.result(), QDialog::Accepted) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE IDENT = 'K-nowy'")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT FIRMA FROM KONTRAHENCI WHERE IDENT = 'K-nowy'")),
              QStringLiteral("Zażółć gęślą jaźń"));
}

TEST_F(UnstorableText, AGoodsNameIsRefusedNamingTheFieldAndTheCharacter)
{
    // The ware is stored under a plain name first, so that a refused edit has an old value to
    // leave untouched.
    exec(QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, MAGAZYN, MINIMUM, NETTO, BRUTTO, VAT, "
                        "ZESTAW, USUNIETY) VALUES ('Filtr', 'Filtr', 7, 2, 10, 12.3, '23', 1, 0)"));
    for (const auto &c : kNames) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QString ident = QStringLiteral("Filtr");
        TFormWare form(nullptr, WareDialogServices{}, 0, ident);
        form.show();
        ASSERT_TRUE(form.loadWare(ident));
        setText(&form, "edtName", c.typed);
        form.btnOkClick();
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_EQ(messages.texts().first(),
                  QStringLiteral("Pole \"Nazwa towaru lub usługi\" zawiera znak \"%1\", którego "
                                 "baza danych nie może przechować. Towar nie został zapisany.")
                      .arg(c.character));
    }
    // One check after the loop is enough: all four attempts edit this same row, and a single name
    // let through would have replaced 'Filtr'.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAZWA FROM TOWARY WHERE IDENT = 'Filtr'")),
              QStringLiteral("Filtr"));
}

TEST_F(UnstorableText, AnIssuerAccountOrGroupIsRefusedNamingTheFieldAndTheCharacter)
{
    exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, FIRMA, ID_NUMERACJI, WIDOCZNY, USUNIETY) "
                        "VALUES ('Warsztat', 'Warsztat', 'standard', 1, 0)"));
    // Each row describes one window: how to open it ready for saving except for the tested field,
    // which field and button to use, the expected sentence, and a query whose result must be the
    // same after every refusal. For the issuer, an existing record, the query reads the old name;
    // for the account and the group, which are new, it counts rows and expects 0.
    const struct
    {
        const char *record;
        std::function<QDialog *(QString &)> open;
        const char *field;
        const char *okButton;
        QString refusal; // "%1" the character
        QString storedSql;
        QString stored;
    } windows[] = {
        {"issuer",
         [this](QString &ident) -> QDialog * {
             ident = QStringLiteral("Warsztat");
             auto *form = new TFormVendor(nullptr, configuration.get(), nullptr, ini.get(), ident);
             // EXPECT is used because ASSERT returns without a value, which a function returning a
             // pointer does not allow.
             EXPECT_TRUE(form->loadVendor(ident));
             return form;
         },
         "edtCompany", "btnOK",
         QStringLiteral("Pole \"Firma\" zawiera znak \"%1\", którego baza danych nie może "
                        "przechować. Wystawca nie został zapisany."),
         QStringLiteral("SELECT FIRMA FROM SPRZEDAWCY WHERE IDENT = 'Warsztat'"),
         QStringLiteral("Warsztat")},
        {"bank account",
         [](QString &ident) -> QDialog * {
             auto *form = new TFormBankAccount(nullptr, ident);
             // The identifier is filled in beforehand so that the bank name is the field the save
             // stops at.
             setText(form, "edtID", QStringLiteral("PKO"));
             return form;
         },
         "edtBankName", "btnOK",
         QStringLiteral("Pole \"Nazwa banku\" zawiera znak \"%1\", którego baza danych nie "
                        "może przechować. Konto bankowe nie zostało zapisane."),
         QStringLiteral("SELECT COUNT(*) FROM KONTO_BANKOWE"), QStringLiteral("0")},
        {"group",
         [](QString &ident) -> QDialog * {
             auto *form = new TFormGroupData(nullptr, 1, ident);
             setText(form, "edtIdent", QStringLiteral("Flota"));
             return form;
         },
         "edtDescription", "btnOk",
         QStringLiteral("Pole \"Opis\" zawiera znak \"%1\", którego baza danych nie może "
                        "przechować. Grupa nie została zapisana."),
         QStringLiteral("SELECT COUNT(*) FROM GRUPYK"), QStringLiteral("0")},
    };
    for (const auto &w : windows) {
        for (const auto &c : kNames) {
            SCOPED_TRACE(std::string(w.record) + " " + c.name);
            messages.clear();
            QString ident;
            // The opener returns a plain pointer to a dialog without a parent, so it is owned here
            // and deleted on each pass. The identifier is declared first and therefore outlives
            // the dialog that refers to it.
            std::unique_ptr<QDialog> form(w.open(ident));
            form->show();
            setText(form.get(), w.field, c.typed);
            click(form.get(), w.okButton);
            EXPECT_TRUE(form->isVisible());
            // Comparing whole lists checks the text and also that exactly one message appeared.
            EXPECT_EQ(messages.texts(), QStringList{w.refusal.arg(c.character)});
            EXPECT_EQ(text(form.get(), w.field), c.typed);
            EXPECT_EQ(scalar(w.storedSql), w.stored);
        }
    }
}

} // namespace

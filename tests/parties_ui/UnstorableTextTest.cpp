#include "PartiesUiFixture.h"

#include <TFormPurchaser.h>
#include <TFormWare.h>

#include <gtest/gtest.h>

// A name the database cannot hold (a character outside Windows-1250) typed into the customer's
// or the good's window: the save is refused naming the field and the character, the window
// stays open with what was typed, and nothing is stored.

namespace {

using UnstorableText = PartiesUiTest;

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
        EXPECT_EQ(form.result(), 0);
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
    EXPECT_EQ(form.result(), QDialog::Accepted) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE IDENT = 'K-nowy'")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT FIRMA FROM KONTRAHENCI WHERE IDENT = 'K-nowy'")),
              QStringLiteral("Zażółć gęślą jaźń"));
}

TEST_F(UnstorableText, AGoodsNameIsRefusedNamingTheFieldAndTheCharacter)
{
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
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAZWA FROM TOWARY WHERE IDENT = 'Filtr'")),
              QStringLiteral("Filtr"));
}

} // namespace

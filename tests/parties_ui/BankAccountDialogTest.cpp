/*
 * Fills in the bank account form through its named fields, presses OK and compares the form's
 * result with the rows of KONTO_BANKOWE. The form hands back the saved ident through the string
 * given to its constructor, which stays empty when the input is refused. Existing accounts are
 * first loaded into a Bank and passed to the form, which compares later edits with them.
 */
#include "PartiesUiFixture.h"

#include <Bank.h>
#include <TFormBankAccount.h>

namespace {

using BankAccountDialog = PartiesUiTest;

TEST_F(BankAccountDialog, SavesANewAccountTrimmedAndReturnsItsIdent)
{
    QString ident;
    TFormBankAccount form(nullptr, ident);
    screenshot(&form, QStringLiteral("TFormBankAccount"));
    // The outer spaces must go and the inner one must stay, both in the row and in the returned
    // ident.
    setText(&form, "edtID", QStringLiteral("  PKO główne  "));
    setText(&form, "edtBankName", QStringLiteral("PKO BP Łódź"));
    setText(&form, "edtAccountNumber", QStringLiteral("12 1020 0000\r\n0000 0000"));
    setText(&form, "edtSwift", QStringLiteral("BPKOPLPW"));
    setText(&form, "edtAddress", QStringLiteral("Oddział 2"));
    form.btnOKClick();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(ident, QStringLiteral("PKO główne"));
    EXPECT_EQ(rows(QStringLiteral("SELECT NAZWA, SWIFT, ADRES FROM KONTO_BANKOWE "
                                  "WHERE ID_BANKU = 'PKO główne'")),
              QStringList{QStringLiteral("PKO BP Łódź|BPKOPLPW|Oddział 2")});
}

TEST_F(BankAccountDialog, RefusedInputKeepsTheFormOpenWithEverythingTyped)
{
    exec(QStringLiteral("INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA) VALUES ('taken', 'A')"));
    struct Case
    {
        QString ident;
        // A blank ident gets message 41, one already in the table gets 64.
        int message;
    } cases[] = {{QStringLiteral("   "), 41}, {QStringLiteral("taken"), 64}};
    for (const Case &c : cases) {
        messages.clear();
        QString out;
        TFormBankAccount form(nullptr, out);
        form.show();
        setText(&form, "edtID", c.ident);
        setText(&form, "edtBankName", QStringLiteral("Nowy bank"));
        form.btnOKClick();
        // QDialog::Rejected is 0, the same as the result of a dialog not yet closed, so visibility
        // is what shows that the form stayed open.
        EXPECT_TRUE(form.isVisible()) << c.message;
        EXPECT_EQ(form.result(), 0) << c.message;
        EXPECT_EQ(text(&form, "edtBankName"), QStringLiteral("Nowy bank"));
        ASSERT_FALSE(messages.messages().isEmpty());
        EXPECT_EQ(messages.messages().first().text, messageText(c.message));
        EXPECT_TRUE(out.isEmpty());
    }
    // One row, still named 'A': the refused save neither added a second one nor overwrote the
    // first.
    EXPECT_EQ(count(QStringLiteral("KONTO_BANKOWE"), QStringLiteral("ID_BANKU = 'taken'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAZWA FROM KONTO_BANKOWE WHERE ID_BANKU = 'taken'")),
              QStringLiteral("A"));
}

TEST_F(BankAccountDialog, UnchangedAccountClosesWithoutSavingAndRenamedOneMovesReferences)
{
    exec(QStringLiteral(
        "INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('A', 'Bank', '1')"));
    exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, DOMYSLNE_KONTO, WIDOCZNY, USUNIETY) "
                        "VALUES ('K', 'A', 1, 0)"));
    Bank account;
    ASSERT_TRUE(account.load(QStringLiteral("A"), false));
    {
        QString out;
        TFormBankAccount form(nullptr, out);
        form.loadAccount(account);
        form.btnOKClick();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    QString out;
    TFormBankAccount form(nullptr, out);
    form.loadAccount(account);
    // The ident is the key, so the rename must update the row in place and carry the customer's
    // DOMYSLNE_KONTO along; a copy would leave two rows.
    setText(&form, "edtID", QStringLiteral("B"));
    form.btnOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(out, QStringLiteral("B"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DOMYSLNE_KONTO FROM KONTRAHENCI WHERE IDENT = 'K'")),
              QStringLiteral("B"));
    EXPECT_EQ(count(QStringLiteral("KONTO_BANKOWE")), 1);
}

TEST_F(BankAccountDialog, FieldsHoldExactlyTheirColumnWidths)
{
    QString out;
    TFormBankAccount form(nullptr, out);
    const struct
    {
        const char *name;
        int limit;
    } limits[] = {{"edtID", 20}, {"edtBankName", 50}, {"edtSwift", 20}, {"edtAddress", 90}};
    for (const auto &limit : limits) {
        auto *edit = child<QLineEdit>(&form, limit.name);
        // One character too many: 21 typed into edtID must leave 20.
        edit->setText(QString(limit.limit + 1, QLatin1Char('x')));
        EXPECT_EQ(edit->text().size(), limit.limit) << limit.name;
    }
    auto *number = child<QPlainTextEdit>(&form, "edtAccountNumber");
    number->setFocus();
    // QPlainTextEdit has no maximum length of its own, so the form has to cut the text itself,
    // here from 101 characters to 100.
    number->insertPlainText(QString(101, QLatin1Char('1')));
    EXPECT_EQ(number->toPlainText().size(), 100);
}

} // namespace

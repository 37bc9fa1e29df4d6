/*
 * Opens an editor window on a stored row, changes or deletes that row by SQL while the window is
 * open, clicks OK and compares the messages, the window and the row. editCases() describes five
 * kinds of record as data, and the first two tests put each through the same steps. The other two
 * cover changes that need finer treatment: stock moved by a sale, and a numbering scheme renamed
 * from the issuer's own window. The order matters throughout: load, then the outside change, then
 * OK.
 */
#include "PartiesUiFixture.h"

#include <Bank.h>
#include <TFormBankAccount.h>
#include <TFormGroupData.h>
#include <TFormPurchaser.h>
#include <TFormVendor.h>
#include <TFormWare.h>
#include <VendorNumeration.h>
#include <Ware.h>

#include <functional>
#include <memory>

// A record open in its window and changed on another workstation meanwhile is not
// overwritten: "OK" says so, writes nothing and leaves the window open with what was typed;
// opened again, the window shows the other change and the edit is saved over it.

namespace {

using EditedElsewhere = PartiesUiTest;

// One kind of record with what the shared loops need. Buttons and fields are given by widget name
// and the window as a plain QDialog, so one loop can drive five different form classes.
struct EditCase
{
    // Labels the trace and is also compared with the name in the list of deletions, which is
    // matched by position.
    const char *record;
    // SQL that stores the row before the window is opened.
    QStringList setup;
    // Builds the window and loads the record. The caller owns the result, which is null when
    // loading failed. The string goes to the window's constructor, which can write the saved ident
    // back to it, so the caller declares it before the window and lets it live longer.
    std::function<QDialog *(QString &, IConfiguration *, IIniFile *)> openLoaded;
    // The spelling differs between forms, btnOk or btnOK, and object names are case-sensitive.
    const char *okButton;
    const char *field;
    QString typed;
    // Another workstation's change of the record meanwhile.
    QString elsewhere;
    // Written out in full for each record, because the Polish verb and pronoun change with the
    // gender of the noun.
    QString refusal;
    // The record as stored: what the other workstation left, then with the edit over it.
    QString stateSql;
    // Selected columns joined by "|". For the customer it is "Żabka|22 999": the old name with the
    // other workstation's telephone.
    QString afterRefusal;
    // For the customer "Żabka Polska|22 999": the typed name has been added and the other
    // telephone is still there.
    QString afterSave;
    // The field in the window opened again shows the other workstation's change.
    const char *changedField;
    // The outside change is to another field than the typed one, so this text cannot come from the
    // edit itself.
    QString changedShown;
};

QDialog *loadedOrNull(QDialog *form, bool loaded)
{
    // EXPECT and not ASSERT, because ASSERT can be used only in functions returning void. The
    // failure is recorded here and the caller's ASSERT_TRUE on the null pointer ends the test.
    EXPECT_TRUE(loaded);
    if (loaded)
        return form;
    // The window has no parent that would delete it, so on failure it is deleted here.
    delete form;
    return nullptr;
}

const QString Changed = QStringLiteral(" w tym czasie zmienion");

// In each case the typed edit and the outside change touch different columns, for example FIRMA
// and TELEFON. The refusal therefore has to come from comparing the record as a whole; a check of
// the edited column alone would let the save through.
std::vector<EditCase> editCases()
{
    return {
        {"customer",
         {QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, TELEFON, WIDOCZNY, USUNIETY) "
                         "VALUES ('Żabka', 'Żabka', '22 100', 1, 0)")},
         [](QString &ident, IConfiguration *configuration, IIniFile *ini) -> QDialog * {
             // Set before the constructor runs, since the window is given this very string and not
             // just its text.
             ident = QStringLiteral("Żabka");
             auto *form = new TFormPurchaser(nullptr, configuration, nullptr, ini, ident);
             return loadedOrNull(form, form->loadPurchaser(ident));
         },
         "btnOk",
         "edtCompany",
         QStringLiteral("Żabka Polska"),
         QStringLiteral("UPDATE KONTRAHENCI SET TELEFON = '22 999' WHERE IDENT = 'Żabka'"),
         QStringLiteral("Kontrahent \"Żabka\" został w tym czasie zmieniony na innym stanowisku. "
                        "Nic nie zostało zapisane: wczytaj go ponownie i wprowadź zmiany jeszcze "
                        "raz."),
         QStringLiteral("SELECT FIRMA, TELEFON FROM KONTRAHENCI WHERE IDENT = 'Żabka'"),
         QStringLiteral("Żabka|22 999"),
         QStringLiteral("Żabka Polska|22 999"),
         "edtPhone",
         QStringLiteral("22 999")},
        {"issuer",
         {QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, FIRMA, TELEFON, ID_NUMERACJI, WIDOCZNY, "
                         "USUNIETY) VALUES ('Warsztat', 'Warsztat', '22 100', 'standard', 1, 0)")},
         [](QString &ident, IConfiguration *configuration, IIniFile *ini) -> QDialog * {
             // The row names the numbering scheme 'standard', the same one that the last test
             // renames.
             ident = QStringLiteral("Warsztat");
             auto *form = new TFormVendor(nullptr, configuration, nullptr, ini, ident);
             return loadedOrNull(form, form->loadVendor(ident));
         },
         "btnOK",
         "edtCompany",
         QStringLiteral("Warsztat Żółw s.c."),
         QStringLiteral("UPDATE SPRZEDAWCY SET TELEFON = '22 999' WHERE IDENT = 'Warsztat'"),
         QStringLiteral("Wystawca \"Warsztat\" został w tym czasie zmieniony na innym stanowisku. "
                        "Nic nie zostało zapisane: wczytaj go ponownie i wprowadź zmiany jeszcze "
                        "raz."),
         QStringLiteral("SELECT FIRMA, TELEFON FROM SPRZEDAWCY WHERE IDENT = 'Warsztat'"),
         QStringLiteral("Warsztat|22 999"),
         QStringLiteral("Warsztat Żółw s.c.|22 999"),
         "edtPhone",
         QStringLiteral("22 999")},
        {"good",
         {QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, MAGAZYN, MINIMUM, NETTO, BRUTTO, "
                         "VAT, ZESTAW, USUNIETY) VALUES ('Filtr', 'Filtr', 0, -1, 10, 12.3, '23', "
                         "1, 0)")},
         [](QString &ident, IConfiguration *, IIniFile *) -> QDialog * {
             // The row has MINIMUM -1, the value the stock test expects once tracking is switched
             // off, so stock plays no part in this case.
             ident = QStringLiteral("Filtr");
             auto *form = new TFormWare(nullptr, WareDialogServices{}, 0, ident);
             return loadedOrNull(form, form->loadWare(ident));
         },
         "btnOk",
         "edtName",
         QStringLiteral("Filtr oleju"),
         QStringLiteral("UPDATE TOWARY SET OPIS = 'do Octavii' WHERE IDENT = 'Filtr'"),
         QStringLiteral("Towar \"Filtr\" został w tym czasie zmieniony na innym stanowisku. Nic "
                        "nie zostało zapisane: wczytaj go ponownie i wprowadź zmiany jeszcze raz."),
         QStringLiteral("SELECT NAZWA, OPIS FROM TOWARY WHERE IDENT = 'Filtr'"),
         QStringLiteral("Filtr|do Octavii"),
         QStringLiteral("Filtr oleju|do Octavii"),
         "edtDescription",
         QStringLiteral("do Octavii")},
        {"bank account",
         {QStringLiteral("INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('PKO', "
                         "'PKO BP', '11 1020')")},
         [](QString &ident, IConfiguration *, IIniFile *) -> QDialog * {
             // This window takes a loaded Bank instead of an ident, so the string stays empty
             // here. loadAccount() runs even after a failed load; loadedOrNull() then reports the
             // failure and deletes the form.
             Bank account;
             const bool loaded = account.load(QStringLiteral("PKO"), false);
             auto *form = new TFormBankAccount(nullptr, ident);
             form->loadAccount(account);
             return loadedOrNull(form, loaded);
         },
         "btnOK",
         "edtBankName",
         QStringLiteral("PKO Bank Polski"),
         QStringLiteral("UPDATE KONTO_BANKOWE SET NUMER = '22 1140' WHERE ID_BANKU = 'PKO'"),
         QStringLiteral("Konto bankowe \"PKO\" zostało w tym czasie zmienione na innym "
                        "stanowisku. Nic nie zostało zapisane: wczytaj je ponownie i wprowadź "
                        "zmiany jeszcze raz."),
         QStringLiteral("SELECT NAZWA, NUMER FROM KONTO_BANKOWE WHERE ID_BANKU = 'PKO'"),
         QStringLiteral("PKO BP|22 1140"),
         QStringLiteral("PKO Bank Polski|22 1140"),
         "edtAccountNumber",
         QStringLiteral("22 1140")},
        {"group",
         {QStringLiteral("INSERT INTO GRUPYK (IDENT, OPIS) VALUES ('Flota', 'firmowe')")},
         [](QString &ident, IConfiguration *, IIniFile *) -> QDialog * {
             // Here the typed field is the key itself, so a successful save renames the row. That
             // is why the state is read without a WHERE clause, which works as long as this is the
             // one group in the table.
             ident = QStringLiteral("Flota");
             auto *form = new TFormGroupData(nullptr, 1, ident);
             return loadedOrNull(form, form->loadGroup(ident));
         },
         "btnOk",
         "edtIdent",
         QStringLiteral("Flota firmy"),
         QStringLiteral("UPDATE GRUPYK SET OPIS = 'samochody firmowe' WHERE IDENT = 'Flota'"),
         QStringLiteral("Grupa \"Flota\" została w tym czasie zmieniona na innym stanowisku. Nic "
                        "nie zostało zapisane: wczytaj ją ponownie i wprowadź zmiany jeszcze raz."),
         QStringLiteral("SELECT IDENT, OPIS FROM GRUPYK"),
         QStringLiteral("Flota|samochody firmowe"),
         QStringLiteral("Flota firmy|samochody firmowe"),
         "edtDescription",
         QStringLiteral("samochody firmowe")},
    };
}

TEST_F(EditedElsewhere, EveryWindowRefusesToOverwriteAndSavesOnceOpenedAgain)
{
    for (const EditCase &c : editCases()) {
        SCOPED_TRACE(c.record);
        // Rows of earlier cases stay behind; each case uses a table of its own, so they do not get
        // in the way.
        for (const QString &sql : c.setup)
            exec(sql);
        messages.clear();
        QString ident;
        // The window reads the row here, and this is the version that OK later compares with the
        // stored one.
        std::unique_ptr<QDialog> form(c.openLoaded(ident, configuration.get(), ini.get()));
        ASSERT_TRUE(form);
        form->show();
        setText(form.get(), c.field, c.typed);
        // Must come after the load and before OK. Run any earlier, it would be part of what the
        // window loaded and nothing would be refused.
        exec(c.elsewhere);
        click(form.get(), c.okButton);
        // The whole list is compared, so a second message or an extra question would fail as well.
        EXPECT_EQ(messages.texts(), QStringList{c.refusal});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(text(form.get(), c.field), c.typed);
        // The row must hold the other workstation's value and none of the typed text.
        EXPECT_EQ(rows(c.stateSql), QStringList{c.afterRefusal});
        // Told again on a second try: the window still holds what it loaded.
        messages.clear();
        click(form.get(), c.okButton);
        EXPECT_EQ(messages.texts(), QStringList{c.refusal});
        form.reset();

        messages.clear();
        QString again;
        // The second load takes the changed row as its starting point, so the same typed text that
        // was refused twice can now be saved.
        std::unique_ptr<QDialog> reopened(c.openLoaded(again, configuration.get(), ini.get()));
        ASSERT_TRUE(reopened);
        reopened->show();
        EXPECT_EQ(text(reopened.get(), c.changedField), c.changedShown);
        setText(reopened.get(), c.field, c.typed);
        click(reopened.get(), c.okButton);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
        EXPECT_EQ(reopened->result(), QDialog::Accepted);
        // Both changes are in the row: the save must not put back the value the first window had
        // loaded.
        EXPECT_EQ(rows(c.stateSql), QStringList{c.afterSave});
    }
}

// A record deleted on another workstation while its window is open: "OK" says it was deleted
// there (after the catalogue's message), writes nothing and leaves the window open.
TEST_F(EditedElsewhere, EveryWindowSaysTheRecordWasDeletedMeanwhile)
{
    // Listed in the same order as editCases(), since the two are paired by index.
    const struct
    {
        const char *record;
        QString deletion;
        // Number of the catalogue message shown first: 112 for customer, issuer and good, 61 for
        // the bank account and 59 for the group.
        int message;
        // The sentence that follows the catalogue message after an empty line.
        QString told;
        // LIKE with a trailing % also counts a row stored under the ident with something appended,
        // so a save that made such a copy would be noticed.
        QString countSql;
    } deleted[] = {
        {"customer", QStringLiteral("DELETE FROM KONTRAHENCI WHERE IDENT = 'Żabka'"), 112,
         QStringLiteral("Kontrahent \"Żabka\" został w tym czasie usunięty na innym stanowisku. "
                        "Nic nie zostało zapisane."),
         QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE IDENT LIKE 'Żabka%'")},
        {"issuer", QStringLiteral("DELETE FROM SPRZEDAWCY WHERE IDENT = 'Warsztat'"), 112,
         QStringLiteral("Wystawca \"Warsztat\" został w tym czasie usunięty na innym stanowisku. "
                        "Nic nie zostało zapisane."),
         QStringLiteral("SELECT COUNT(*) FROM SPRZEDAWCY WHERE IDENT LIKE 'Warsztat%'")},
        {"good", QStringLiteral("DELETE FROM TOWARY WHERE IDENT = 'Filtr'"), 112,
         QStringLiteral("Towar \"Filtr\" został w tym czasie usunięty na innym stanowisku. Nic "
                        "nie zostało zapisane."),
         QStringLiteral("SELECT COUNT(*) FROM TOWARY WHERE IDENT LIKE 'Filtr%'")},
        {"bank account", QStringLiteral("DELETE FROM KONTO_BANKOWE WHERE ID_BANKU = 'PKO'"), 61,
         QStringLiteral("Konto bankowe \"PKO\" zostało w tym czasie usunięte na innym "
                        "stanowisku. Nic nie zostało zapisane."),
         QStringLiteral("SELECT COUNT(*) FROM KONTO_BANKOWE")},
        {"group", QStringLiteral("DELETE FROM GRUPYK WHERE IDENT = 'Flota'"), 59,
         QStringLiteral("Grupa \"Flota\" została w tym czasie usunięta na innym stanowisku. Nic "
                        "nie zostało zapisane."),
         QStringLiteral("SELECT COUNT(*) FROM GRUPYK")},
    };
    const std::vector<EditCase> cases = editCases();
    // Equal sizes keep deleted[i] within its bounds in the loop below.
    ASSERT_EQ(cases.size(), std::size(deleted));
    for (size_t i = 0; i < cases.size(); ++i) {
        const EditCase &c = cases[i];
        SCOPED_TRACE(c.record);
        // Compares the characters, not the pointers. A case added or moved in one list alone stops
        // here instead of deleting the wrong record.
        ASSERT_STREQ(c.record, deleted[i].record);
        for (const QString &sql : c.setup)
            exec(sql);
        messages.clear();
        QString ident;
        std::unique_ptr<QDialog> form(c.openLoaded(ident, configuration.get(), ini.get()));
        ASSERT_TRUE(form);
        form->show();
        setText(form.get(), c.field, c.typed);
        exec(deleted[i].deletion);
        click(form.get(), c.okButton);
        // A single message box is expected, made of the catalogue text, an empty line and the
        // sentence about the other workstation.
        EXPECT_EQ(messages.texts(), QStringList{messageText(deleted[i].message)
                                                + QStringLiteral("\n\n") + deleted[i].told});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(text(form.get(), c.field), c.typed);
        // The edit must not bring the deleted row back by inserting it again.
        EXPECT_EQ(scalar(deleted[i].countSql), QStringLiteral("0"));
    }
}

// With stock keeping on, a sale stored while the good's window is open moves the stock the
// window shows: saving the window keeps the sale; a stock typed over the one shown is written
// only while the stored stock is still that one.
TEST_F(EditedElsewhere, TheGoodsWindowNeverUndoesASale)
{
    // A static switch that applies to all goods and outlives this test, so it is turned off again
    // at the end.
    Ware::setStockEnabled(true);
    const struct
    {
        const char *what;
        QString typedStock; // empty: left as shown
        // Clicks chkStock, after which MINIMUM is expected to be -1 while the stock itself stays.
        bool untrack;
        // Whether OK closes the window; it also decides whether the refusal text is expected.
        bool saved;
        // Name, stock and minimum after OK. The stock is 100 - 5 = 95 in all three cases, as the
        // sale must survive both a save and a refusal.
        QString stored;
    } cases[] = {
        {"renamed", QString(), false, true, QStringLiteral("Olej 5W30|95|5")},
        {"stock typed", QStringLiteral("120"), false, false, QStringLiteral("Olej|95|5")},
        {"tracking off", QString(), true, true, QStringLiteral("Olej 5W30|95|-1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass starts again from one row with stock 100 and minimum 5, as the pass before has
        // left it changed.
        exec(QStringLiteral("DELETE FROM TOWARY"));
        exec(QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, MAGAZYN, MINIMUM, NETTO, BRUTTO, "
                            "VAT, ZESTAW, USUNIETY) VALUES ('Olej', 'Olej', 100, 5, 10, 12.3, "
                            "'23', 1, 0)"));
        messages.clear();
        QString ident = QStringLiteral("Olej");
        TFormWare form(nullptr, WareDialogServices{}, 0, ident);
        ASSERT_TRUE(form.loadWare(ident));
        form.show();
        ASSERT_TRUE(child<QWidget>(&form, "edtStock")->isVisible());
        EXPECT_EQ(text(&form, "edtStock"), QStringLiteral("100"));
        // Typed in each case, so there is always an edit to save. In the refused case the name
        // must stay "Olej", which shows that the row is not written in part.
        setText(&form, "edtName", QStringLiteral("Olej 5W30"));
        if (!c.typedStock.isEmpty())
            setText(&form, "edtStock", c.typedStock);
        if (c.untrack)
            click(&form, "chkStock");
        // Another workstation's invoice sells 5.
        ASSERT_TRUE(Ware::updateStockForItems({{QStringLiteral("Olej"), QString(), 5}}, 1));
        // The window loaded 100 and the row now says 95. With the stock field left alone, the save
        // goes through and keeps 95; with 120 typed over the 100, it is refused.
        click(&form, "btnOk");
        EXPECT_EQ(form.result() == QDialog::Accepted, c.saved);
        EXPECT_EQ(messages.texts(),
                  c.saved ? QStringList()
                          : QStringList{QStringLiteral(
                              "Towar \"Olej\" został w tym czasie zmieniony na innym stanowisku. "
                              "Nic nie zostało zapisane: wczytaj go ponownie i wprowadź zmiany "
                              "jeszcze raz.")});
        EXPECT_EQ(rows(QStringLiteral("SELECT NAZWA, MAGAZYN, MINIMUM FROM TOWARY")),
                  QStringList{c.stored});
        // Just the refused case goes on to be opened again.
        if (c.saved)
            continue;
        // Opened again, it shows the stock after the sale, and the count typed is stored.
        QString again = ident;
        TFormWare reopened(nullptr, WareDialogServices{}, 0, again);
        ASSERT_TRUE(reopened.loadWare(again));
        reopened.show();
        EXPECT_EQ(text(&reopened, "edtStock"), QStringLiteral("95"));
        // The 120 now replaces a 95 that the window has loaded and the row still holds, so it is
        // accepted. The name is not typed again, hence "Olej|120".
        setText(&reopened, "edtStock", c.typedStock);
        click(&reopened, "btnOk");
        EXPECT_EQ(reopened.result(), QDialog::Accepted);
        EXPECT_EQ(rows(QStringLiteral("SELECT NAZWA, MAGAZYN FROM TOWARY")),
                  QStringList{QStringLiteral("Olej|") + c.typedStock});
    }
    Ware::setStockEnabled(false);
}

// What the issuer's window itself stores while open (a numbering scheme renamed in its
// numbering dialog, which renames it in the issuer's row too) is no change made elsewhere.
TEST_F(EditedElsewhere, TheIssuersOwnNumberingRenameDoesNotRefuseItsSave)
{
    exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, FIRMA, ID_NUMERACJI, WIDOCZNY, USUNIETY) "
                        "VALUES ('Warsztat', 'Warsztat', 'standard', 1, 0)"));
    QString ident = QStringLiteral("Warsztat");
    TFormVendor form(nullptr, configuration.get(), nullptr, ini.get(), ident);
    ASSERT_TRUE(form.loadVendor(ident));
    form.show();
    // Puts a function in place of the numbering dialog, so no second window has to be operated.
    // The editor installed before is kept to be put back.
    const auto previous = setNumerationEditor(
        [this](QWidget *, const QString &, const QString &, bool, QString &scheme) {
            // Renames the scheme in its own table and then in the issuer's row, so the row differs
            // from what the window loaded by the time OK is clicked.
            exec(QStringLiteral("UPDATE NUMERACJE SET ID_NUMERACJI = 'roczna' WHERE "
                                "ID_NUMERACJI = 'standard'"));
            exec(QStringLiteral("UPDATE SPRZEDAWCY SET ID_NUMERACJI = 'roczna' WHERE "
                                "ID_NUMERACJI = 'standard'"));
            // The new name goes back to the window through this reference, and the combo box is
            // expected to show it.
            scheme = QStringLiteral("roczna");
            return true;
        });
    click(&form, "btnModyfikujNumeracje");
    // Put back right after the click, because the function captures this test object and must not
    // be called once the test is over.
    setNumerationEditor(previous);
    EXPECT_EQ(text(&form, "cbbNumerationId"), QStringLiteral("roczna"));
    setText(&form, "edtCompany", QStringLiteral("Warsztat Żółw"));
    click(&form, "btnOK");
    // A refusal would appear here as a message: the stored ID_NUMERACJI is no longer the
    // 'standard' that loadVendor() read, yet the save must go through.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The typed company name is stored and the renamed scheme kept; writing back the scheme first
    // loaded would give "standard" again.
    EXPECT_EQ(rows(QStringLiteral("SELECT FIRMA, ID_NUMERACJI FROM SPRZEDAWCY")),
              QStringList{QStringLiteral("Warsztat Żółw|roczna")});
}

} // namespace

/*
 * Runs the windows for wares, customer groups and pictures against the test database, calling
 * their button handlers directly. Editors return their outcome through the string given to the
 * constructor, while the ware search hands its finds to callbacks supplied by the caller. Refusals
 * are recognised by message number and by the window staying open, after which several tests
 * correct the input and continue in the same window. The stored rows have the last word on what
 * was really saved.
 */
#include "PartiesUiFixture.h"

#include <TFormFindWare.h>
#include <TFormGroupAssign.h>
#include <TFormGroupData.h>
#include <TDBGridTav.h>
#include <TFormWare.h>
#include <TImageForm.h>
#include <Ware.h>

#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

using WareDialog = PartiesUiTest;

// A value-initialised set of services is enough for these dialogs, since the tests here use no
// outside help from them.
WareDialogServices services()
{
    return WareDialogServices{};
}

TEST_F(WareDialog, NewWareIsStoredWithoutStockWhileStockKeepingIsOff)
{
    QString ident;
    {
        TFormWare form(nullptr, services(), 0, ident);
        screenshot(&form, QStringLiteral("TFormWare"));
        EXPECT_TRUE(child<QWidget>(&form, "pnlStock")->isHidden());
        setText(&form, "edtIdent", QStringLiteral("Olej 5W30"));
        setText(&form, "edtName", QStringLiteral("Olej silnikowy półsyntetyczny"));
        setText(&form, "edtNet", QStringLiteral("100"));
        form.btnOkClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ident, QStringLiteral("Olej 5W30"));
    // With stock keeping off, a new ware is stored with stock 0 and minimum -1, although the
    // hidden panel offered no field for either.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT NAZWA, MAGAZYN, MINIMUM FROM TOWARY WHERE IDENT = 'Olej 5W30'")),
              QStringList{QStringLiteral("Olej silnikowy półsyntetyczny|0|-1")});
}

// The row starts with stock 7 and minimum 2. Only the name is edited, so a save that wrote the
// defaults of a new ware, 0 and -1, would show up here as lost stock.
TEST_F(WareDialog, EditWithStockKeepingOffNeverWipesTheStoredStock)
{
    exec(QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, MAGAZYN, MINIMUM, NETTO, BRUTTO, VAT, "
                        "ZESTAW, USUNIETY) VALUES ('Filtr', 'Filtr', 7, 2, 10, 12.3, '23', 1, 0)"));
    QString ident = QStringLiteral("Filtr");
    TFormWare form(nullptr, services(), 0, ident);
    ASSERT_TRUE(form.loadWare(ident));
    setText(&form, "edtName", QStringLiteral("Filtr oleju"));
    form.btnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT NAZWA, MAGAZYN, MINIMUM FROM TOWARY WHERE IDENT = 'Filtr'")),
        QStringList{QStringLiteral("Filtr oleju|7|2")});
}

TEST_F(WareDialog, CloneUnderTheSameIdentIsRefusedAndTheDialogStaysOpen)
{
    exec(
        QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, MAGAZYN, MINIMUM, NETTO, BRUTTO, VAT, "
                       "ZESTAW, USUNIETY) VALUES ('Opona', 'Opona', 0, -1, 200, 246, '23', 1, 0)"));
    QString ident = QStringLiteral("Opona");
    TFormWare form(nullptr, services(), 0, ident);
    form.show();
    // A clone takes over the data of the original, its identifier included, so saving it unchanged
    // collides with the stored ware.
    ASSERT_TRUE(form.loadAsClone(ident));
    form.btnOkClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.texts().contains(messageText(93)));
    setText(&form, "edtIdent", QStringLiteral("Opona zimowa"));
    form.btnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The clone kept the name 'Opona' and got a new identifier, so counting by name finds the
    // original and the copy.
    EXPECT_EQ(count(QStringLiteral("TOWARY"), QStringLiteral("NAZWA = 'Opona'")), 2);
}

TEST_F(WareDialog, SearchLoadsEverySelectedWareAndRefusesAFixedDocument)
{
    // Both "%1" marks are replaced by a single arg() call, which gives each ware the same
    // identifier and name.
    for (const char *name : {"Olej A", "Olej B", "Świeca"})
        exec(QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, MINIMUM, ZESTAW, USUNIETY) "
                            "VALUES ('%1', '%1', -1, 1, 0)")
                 .arg(QString::fromUtf8(name)));
    QStringList added;
    bool editable = false;
    WareItemsTarget target;
    // The flag is captured by reference, so changing it later in the test is seen by the open
    // window. The flag and the list are declared before the form and outlive it.
    target.itemsEditable = [&editable] {
        return editable;
    };
    target.addWare = [&added](const QString &ident) {
        added << ident;
    };
    TFormFindWare form(nullptr, services(), target);
    form.show();
    screenshot(&form, QStringLiteral("TFormFindWare"));
    EXPECT_EQ(form.statusText(), QStringLiteral("Znaleziono 3 towarów."));
    // Loading into a document that cannot be edited must give message 55 and nothing else, and
    // pass no ware to the callback.
    form.btnLoadClick();
    EXPECT_EQ(messages.texts(), QStringList{messageText(55)});
    EXPECT_TRUE(added.isEmpty());

    editable = true;
    auto *grid = child<TDBGridTav>(&form, "dbgrdResult");
    grid->selectAll();
    form.btnLoadClick();
    // Sorted because the test asks only which wares arrive, not in what order.
    added.sort();
    EXPECT_EQ(added, (QStringList{QStringLiteral("Olej A"), QStringLiteral("Olej B"),
                                  QStringLiteral("Świeca")}));
    EXPECT_TRUE(form.isVisible());
}

using GroupDialogs = PartiesUiTest;

// The spaces around "Flota" are trimmed on saving, so the second editor, given the plain word,
// meets an identifier already taken and must stay open with message 60.
TEST_F(GroupDialogs, GroupIsSavedAndATakenIdentKeepsTheEditorOpen)
{
    QString ident;
    {
        TFormGroupData form(nullptr, 1, ident);
        form.show();
        screenshot(&form, QStringLiteral("TFormGroupData"));
        setText(&form, "edtIdent", QStringLiteral(" Flota "));
        setText(&form, "edtDescription", QStringLiteral("Samochody firmowe"));
        form.btnOkClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ident, QStringLiteral("Flota"));
    QString second;
    TFormGroupData form(nullptr, 1, second);
    form.show();
    setText(&form, "edtIdent", QStringLiteral("Flota"));
    form.btnOkClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.texts().contains(messageText(60)));
}

TEST_F(GroupDialogs, MembershipMovesEverySelectedEntry)
{
    exec(QStringLiteral("INSERT INTO GRUPYK (IDENT, OPIS) VALUES ('Flota', '')"));
    for (const char *name : {"A", "B", "C", "D"})
        exec(QStringLiteral(
                 "INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY, USUNIETY) VALUES ('%1', 1, 0)")
                 .arg(QLatin1String(name)));
    TFormGroupAssign form(nullptr, 1);
    form.show();
    screenshot(&form, QStringLiteral("TFormGroupAssign"));
    auto *others = child<QListWidget>(&form, "lbOthers");
    ASSERT_EQ(others->count(), 4);
    // Rows 0, 2 and 3 leave a gap, so a move that handled only one entry or one unbroken range
    // would give a wrong count. Of four customers three become members, in the list and in the
    // table.
    for (int row : {0, 2, 3})
        others->item(row)->setSelected(true);
    form.btnAddMembersClick();
    EXPECT_EQ(child<QListWidget>(&form, "lbMembers")->count(), 3);
    EXPECT_EQ(count(QStringLiteral("GRUPY_KONTR")), 3);
}

using ImageDialog = PartiesUiTest;

TEST_F(ImageDialog, SavesANewPictureAndReturnsItsChoiceText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.bmp"));
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(path, "BMP"));
    QString text;
    TImageForm form(nullptr, 1, 0, text);
    form.show();
    screenshot(&form, QStringLiteral("TImageForm"));
    // An empty name is refused first, with message 184, before a picture is loaded; the same
    // window is then completed and saved.
    setText(&form, "edtName", QString());
    form.saveImage(false);
    EXPECT_EQ(messages.texts(), QStringList{messageText(184)});
    EXPECT_TRUE(form.isVisible());

    form.loadFromFile(path);
    setText(&form, "edtName", QStringLiteral("Logo główne"));
    form.saveImage(false);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Only the end is compared, so whatever stands before the colon may vary.
    EXPECT_TRUE(text.endsWith(QStringLiteral(": Logo główne"))) << text.toStdString();
}

} // namespace

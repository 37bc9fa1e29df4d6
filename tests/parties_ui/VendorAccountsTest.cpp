#include "PartiesUiFixture.h"

#include <TFormBankAccount.h>
#include <TFormVendor.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using VendorAccounts = PartiesUiTest;

// Answers the next modal bank-account dialog with an account of that ident, or closes
// whatever modal window is left so that the test reports instead of waiting.
void answerBankDialog(const QString &ident, bool *seen)
{
    QTimer::singleShot(0, [ident, seen] {
        auto *dialog = qobject_cast<TFormBankAccount *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *seen = true;
        PartiesUiTest::setText(dialog, "edtID", ident);
        PartiesUiTest::setText(dialog, "edtBankName", QStringLiteral("Bank Śląski"));
        PartiesUiTest::setText(dialog, "edtAccountNumber",
                               QStringLiteral("12 1050 0000 0000 0000 0000 0001"));
        dialog->btnOKClick();
        if (dialog->isVisible())
            dialog->reject();
    });
}

// An issuer's account made from the issuer editor's own button is offered at once in the
// account lists, stays the issuer's main account through a save, and is shown again when
// the issuer is opened later.
TEST_F(VendorAccounts, AnAccountAddedInTheEditorBecomesTheIssuersMainAccount)
{
    QString ident;
    {
        TFormVendor form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        form.show();
        bool seen = false;
        answerBankDialog(QStringLiteral("ING główne"), &seen);
        auto *add = child<QAbstractButton>(&form, "btnAddBank");
        auto *pages = add->parentWidget();
        while (pages && !qobject_cast<QTabWidget *>(pages))
            pages = pages->parentWidget();
        if (auto *tabs = qobject_cast<QTabWidget *>(pages))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(add))
                    tabs->setCurrentIndex(i);
        ASSERT_TRUE(add->isVisible() && add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_TRUE(seen);
        // "+" stands by the first account: what it adds becomes the issuer's default account
        // without a further pick, and the other lists offer it too.
        EXPECT_EQ(text(&form, "cbbMainBank"), QStringLiteral("ING główne"));
        EXPECT_GE(child<QComboBox>(&form, "cbbSecondaryBank")->findText(QStringLiteral("ING główne")),
                  0);
        setText(&form, "edtIdent", QStringLiteral("Warsztat"));
        setText(&form, "edtCompany", QStringLiteral("Warsztat s.c."));
        setText(&form, "edtNip", QStringLiteral("5260001246"));
        form.btnOKClick();
        ASSERT_EQ(form.result(), QDialog::Accepted)
            << messages.texts().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_BANK_POD FROM SPRZEDAWCY WHERE IDENT = 'Warsztat'")),
              QStringList{QStringLiteral("ING główne")});
    EXPECT_EQ(rows(QStringLiteral("SELECT NAZWA FROM KONTO_BANKOWE WHERE ID_BANKU = 'ING główne'")),
              QStringList{QStringLiteral("Bank Śląski")});

    QString again = ident;
    TFormVendor edit(nullptr, configuration.get(), nullptr, ini.get(), again);
    ASSERT_TRUE(edit.loadVendor(ident));
    EXPECT_EQ(text(&edit, "cbbMainBank"), QStringLiteral("ING główne"));
}

} // namespace

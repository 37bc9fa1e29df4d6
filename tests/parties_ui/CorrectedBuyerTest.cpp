#include "PartiesUiFixture.h"

#include <MessageBox.h>
#include <TFormPurchaser.h>

#include <QTest>

namespace {

using CorrectedBuyer = PartiesUiTest;

// A correction of the buyer's data: the corrected invoice named an older row of the
// customer (hidden, with the address of then); the customer lives on under "Kowal" with
// today's address. Whether the change holds for future invoices decides whether the live
// customer changes or a hidden snapshot is added that only the correction names.
TEST_F(CorrectedBuyer, TheAnswerDecidesBetweenTheLiveCustomerAndAHiddenSnapshot)
{
    const struct
    {
        const char *name;
        int answer;
        bool edit;
        int result;
        QString liveStreet;
        int hiddenSnapshots;
    } cases[] = {
        {"future invoices too", mrYes, true, QDialog::Accepted, QStringLiteral("Nowa"), 0},
        {"this correction only", mrNo, true, QDialog::Accepted, QStringLiteral("Dzisiejsza"), 1},
        {"this correction, nothing changed", mrNo, false, QDialog::Rejected,
         QStringLiteral("Dzisiejsza"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM KONTRAHENCI"));
        exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, ULICA, MIEJSCOWOSC, NIP, "
                            "WIDOCZNY, USUNIETY) VALUES ('Kowal', 'Kowal i syn', 'Dzisiejsza', "
                            "'Kraków', '5260001246', 1, 0)"));
        {
            // The older row as the editor stored it then, hidden since.
            QString stored;
            TFormPurchaser old(nullptr, configuration.get(), nullptr, ini.get(), stored);
            setText(&old, "edtIdent", QStringLiteral("Kowal2024-05-01 10:00:00"));
            setText(&old, "edtCompany", QStringLiteral("Kowal"));
            setText(&old, "edtStreet", QStringLiteral("Dawna"));
            setText(&old, "cbbPlace", QStringLiteral("Kraków"));
            setText(&old, "edtNip", QStringLiteral("5260001246"));
            old.btnOkClick();
            ASSERT_EQ(old.result(), QDialog::Accepted);
        }
        exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 0 WHERE IDENT = "
                            "'Kowal2024-05-01 10:00:00'"));
        messages.clear();
        messages.queueAnswer(c.answer);

        QString ident;
        TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        ASSERT_TRUE(form.loadPurchaser(QStringLiteral("Kowal2024-05-01 10:00:00")));
        form.enterCorrectedBuyerMode(QStringLiteral("Kowal"));
        // The buyer of the corrected invoice is shown under the live ident, which stays.
        EXPECT_EQ(text(&form, "edtIdent"), QStringLiteral("Kowal"));
        EXPECT_FALSE(child<QWidget>(&form, "edtIdent")->isEnabled());
        EXPECT_EQ(text(&form, "edtStreet"), QStringLiteral("Dawna"));
        if (c.edit)
            setText(&form, "edtStreet", QStringLiteral("Nowa"));
        form.btnOkClick();

        EXPECT_EQ(messages.pendingAnswers(), 0) << "question 18 was not asked";
        EXPECT_EQ(form.result(), c.result);
        EXPECT_EQ(rows(QStringLiteral("SELECT ULICA FROM KONTRAHENCI WHERE IDENT = 'Kowal'")),
                  QStringList{c.liveStreet});
        // The older row the corrected invoice names is never rewritten.
        EXPECT_EQ(rows(QStringLiteral("SELECT ULICA FROM KONTRAHENCI WHERE IDENT = "
                                      "'Kowal2024-05-01 10:00:00'")),
                  QStringList{QStringLiteral("Dawna")});
        const QStringList snapshots
            = rows(QStringLiteral("SELECT IDENT || '|' || ULICA || '|' || WIDOCZNY FROM "
                                  "KONTRAHENCI WHERE IDENT STARTING WITH 'Kowal' AND IDENT NOT "
                                  "IN ('Kowal', 'Kowal2024-05-01 10:00:00')"));
        ASSERT_EQ(snapshots.size(), c.hiddenSnapshots)
            << snapshots.join(QLatin1Char(';')).toStdString();
        if (c.hiddenSnapshots == 1) {
            // The correction names the snapshot; no list shows it.
            EXPECT_TRUE(snapshots.first().endsWith(QStringLiteral("|Nowa|0")));
            EXPECT_EQ(ident + QStringLiteral("|Nowa|0"), snapshots.first());
        } else if (c.result == QDialog::Accepted) {
            EXPECT_EQ(ident, QStringLiteral("Kowal"));
        }
    }
}

// Leaving the editor without OK (the Cancel button, Escape, the window's close button)
// writes nothing, whatever was typed.
TEST_F(CorrectedBuyer, LeavingWithoutOkWritesNothing)
{
    const char *const ways[] = {"btnCancel", "Escape", "close"};
    for (const char *way : ways) {
        SCOPED_TRACE(way);
        QString ident;
        TFormPurchaser form(nullptr, configuration.get(), nullptr, ini.get(), ident);
        form.show();
        setText(&form, "edtIdent", QStringLiteral("Nowy"));
        setText(&form, "edtCompany", QStringLiteral("Nowa firma"));
        if (QByteArray(way) == "btnCancel")
            click(&form, "btnCancel");
        else if (QByteArray(way) == "Escape")
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_TRUE(ident.isEmpty());
        EXPECT_TRUE(
            rows(QStringLiteral("SELECT IDENT FROM KONTRAHENCI WHERE IDENT = 'Nowy'")).isEmpty());
    }
}

} // namespace

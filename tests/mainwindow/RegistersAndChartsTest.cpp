/*
 * Clicks the register and chart buttons of the main window's documents tab and checks the page
 * models that reach the preview. The fixture first puts two sales invoices and one purchase into
 * the database, then installs a preview handler that keeps the latest page model and counts the
 * calls, so each test can compare printed fields with the seeded rows. Register buttons open a
 * modal dialog that is driven from inside its own event loop; the chart button leads to a preview
 * directly. Each test ends by requiring that no message was shown.
 */
#include "MainWindowFixture.h"

#include <ReportComponent.h>
#include <TFormRegistry.h>
#include <TFormReports.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include <functional>

namespace {

// The register buttons and the chart of the documents tab, clicked in the real main window.
class RegistersAndCharts : public MainWindowTest
{
protected:
    void beforeInitAfterLogin() override
    {
        // The rows differ in year, customer and table so that a wrong filter shows up: K1 bought
        // for 100 net in March 2026, K2 for 40 net in January 2025, and the purchase is 50 net of
        // 4 March 2026. The first statement that fails ends the loop and is printed with the
        // failure.
        for (const char *sql : {
                 "UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Auto-Serwis Zażółć' "
                 "WHERE IDENT = 'V1'",
                 "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0",
                 "UPDATE KONTRAHENCI SET FIRMA = 'Nowak S.A.' WHERE IDENT = 'K1'",
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                 "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, ZAPLACONA, RODZAJ, WALUTA, KURS, "
                 "NETTO, WARTOSCVAT, BRUTTO, LICZOD, WPLACONO, POZOSTALO, WPLACONO_KP, ITYP, "
                 "SPLIT_PAYMENT, JPK_FLAG) VALUES ('1/03/2026', 'V1', 'K1', '', '2026-03-02', "
                 "'2026-03-02', '2026-03-14', 1, 0, 'PLN', 1, 100, 23, 123, 'netto', 0, 123, 0, "
                 "0, 0, 0)",
                 "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, JM, ILOSC, NETTO_JEDN, NETTO, "
                 "VAT, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('1/03/2026', 1, "
                 "'Olej', 'szt', 1, 100, 100, '23', 23, 123, '', 123, '')",
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                 "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, ZAPLACONA, RODZAJ, WALUTA, KURS, "
                 "NETTO, WARTOSCVAT, BRUTTO, LICZOD, WPLACONO, POZOSTALO, WPLACONO_KP, ITYP, "
                 "SPLIT_PAYMENT, JPK_FLAG) VALUES ('1/01/2025', 'V1', 'K2', '', '2025-01-20', "
                 "'2025-01-20', '2025-01-27', 1, 0, 'PLN', 1, 40, 0, 40, 'netto', 0, 40, 0, 0, "
                 "0, 0)",
                 "INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                 "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, ZAMOWIENIE, NETTO, WARTOSCVAT, BRUTTO, "
                 "LICZOD, KURS, RODZAJ) VALUES ('FZ 7/2026', 'V1', 'K1', '', '2026-03-04', "
                 "'2026-03-04', '', 50, 11.5, 61.5, 'netto', 1, 11)",
                 "INSERT INTO POZYCJE_ZAK (NR_FAKTURY, LP, VAT, NETTO, KWOTAVAT, BRUTTO, CODE) "
                 "VALUES ('FZ 7/2026', 1, '23', 50, 11.5, 61.5, '')",
             })
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo"), false);
    }
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that call, so it has to be
        // asked for here before the fixture's objects are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        reports = std::make_unique<TFormReports>();
        reports->init(printSettings.get(), configuration.get(), nullptr);
        // Takes the place of a preview on screen. Only the last model is kept, so a test that
        // previews twice must check the first result before asking for the second.
        reports->setPreviewHandler([this](ReportComponent &component) {
            ++previews;
            previewed = component.prepared;
        });
        // Drops whatever the set-up reported, so the check at the end of each test covers its own
        // clicks alone.
        messages.clear();
    }

    // The outer tab is chosen before the inner page, and pending events are handled before a test
    // asks which buttons are visible.
    void showPage(int page)
    {
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        window->ZakladkiArchiwum()->setCurrentIndex(page);
        QApplication::processEvents();
    }

    // Clicks the button; the dialog it opens modally is handed to `act` and then closed with
    // its own "Anuluj".
    void withDialog(const char *button, const std::function<void(TFormRegistry *)> &act)
    {
        bool opened = false;
        // Queued before the click because the click does not return while the modal dialog is
        // open; the dialog's own event loop then fires the timer.
        QTimer::singleShot(0, qApp, [&] {
            auto *dialog = qobject_cast<TFormRegistry *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            opened = true;
            act(dialog);
            // The action may already have closed the dialog, in which case there is nothing left
            // to cancel.
            if (dialog->isVisible())
                dialog->findChild<QAbstractButton *>(QStringLiteral("btnZamknij"))->click();
        });
        child<QAbstractButton>(button)->click();
        // Stays false when no dialog of the expected class was the active modal one, so the checks
        // in the action cannot be skipped unnoticed.
        EXPECT_TRUE(opened) << button;
    }

    // Finds a child by both type and object name. The check is EXPECT because gtest's ASSERT
    // macros need a function returning void; a missing widget is recorded and null is returned.
    template<class T>
    static T *in(QWidget *dialog, const char *name)
    {
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Writes a PNG only when the environment variable names a folder; otherwise it does nothing.
    void screenshot(QWidget *widget, const QString &name)
    {
        const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            widget->grab().save(shots + u'/' + name + QStringLiteral(".png"));
    }

    std::unique_ptr<TFormReports> reports;
    PageModel previewed;
    int previews = 0;
};

TEST_F(RegistersAndCharts, TheSalesRegisterDialogPreviewsThePeriodAndKeepsIt)
{
    showPage(0);
    auto *button = child<QAbstractButton>("btnRejestr");
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QString::fromUtf8("Rejestr sprzedaży"));
    EXPECT_TRUE(child<QAbstractButton>("btnWykresy")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>("btnRejestrZakopow")->isVisible());
    window->resize(1280, 800);
    QApplication::processEvents();
    screenshot(window.get(), QStringLiteral("documents-tab-registers"));

    withDialog("btnRejestr", [&](TFormRegistry *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Rejestr sprzedaży"));
        EXPECT_EQ(in<QLabel>(dialog, "lblSprzedawca")->text(), "Sprzedawca");
        EXPECT_EQ(in<QLabel>(dialog, "lblKontrahent")->text(), "Nabywca");
        // Nothing kept yet: everything up to today.
        EXPECT_EQ(in<QComboBox>(dialog, "cbbOkresRejestr")->currentText(), "Wszystkie");
        EXPECT_EQ(in<QComboBox>(dialog, "cbbOkresRejestr")->count(), 11);
        EXPECT_EQ(in<QDateEdit>(dialog, "DTP_OdKiedy")->date(), QDate(2000, 1, 1));
        EXPECT_EQ(in<QDateEdit>(dialog, "DTP_DoKiedy")->date(), QDate(2026, 3, 15));
        EXPECT_EQ(in<QComboBox>(dialog, "cbbSprzedawca")->currentText(), "V1");
        auto *customers = in<QComboBox>(dialog, "cbbNabywca");
        ASSERT_GE(customers->count(), 3);
        EXPECT_EQ(customers->itemText(0), QString());
        EXPECT_EQ(customers->currentText(), QString());
        screenshot(dialog, QStringLiteral("registry-dialog-sales"));

        in<QComboBox>(dialog, "cbbOkresRejestr")->setCurrentIndex(3);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand.
        Q_EMIT in<QComboBox>(dialog, "cbbOkresRejestr")->activated(3);
        EXPECT_EQ(in<QDateEdit>(dialog, "DTP_OdKiedy")->date(), QDate(2026, 3, 1));
        EXPECT_EQ(in<QDateEdit>(dialog, "DTP_DoKiedy")->date(), QDate(2026, 3, 31));
        in<QAbstractButton>(dialog, "btnRejestr")->click();
        // The preview leaves the dialog open.
        EXPECT_TRUE(dialog->isVisible());
        // A failed ASSERT in here leaves only the lambda; the dialog is still closed and the test
        // goes on after it.
        ASSERT_EQ(previews, 1);
        EXPECT_EQ(previewed.firstNamed("MemoTitle")->plainText,
                  QString::fromUtf8("Rejestr sprzedaży VAT"));
        // Both sales invoices belong to V1, but 1/01/2025 lies outside 1 to 31 March 2026, which
        // leaves one row.
        ASSERT_EQ(previewed.itemsNamed("edtNrFaktury").size(), 1u);
        EXPECT_EQ(previewed.firstNamed("edtNrFaktury")->plainText, "1/03/2026");

        // "from" after "to": the other date follows.
        in<QDateEdit>(dialog, "DTP_OdKiedy")->setDate(QDate(2026, 4, 10));
        // The end was 31 March, before the new start of 10 April, and moves to the day after that
        // start.
        EXPECT_EQ(in<QDateEdit>(dialog, "DTP_DoKiedy")->date(), QDate(2026, 4, 11));
    });
    // The period is kept by its text, not its index, even though the dialog was left through its
    // cancel button.
    EXPECT_EQ(ini->getString(QStringLiteral("Register"), QStringLiteral("Period"), QString()),
              QString::fromUtf8("Bieżący miesiąc"));

    // Opened again, the kept period sets its dates.
    withDialog("btnRejestr", [&](TFormRegistry *dialog) {
        EXPECT_EQ(in<QComboBox>(dialog, "cbbOkresRejestr")->currentText(),
                  QString::fromUtf8("Bieżący miesiąc"));
        // The dates come from the kept period, so the 10 and 11 April set by hand last time are
        // gone.
        EXPECT_EQ(in<QDateEdit>(dialog, "DTP_OdKiedy")->date(), QDate(2026, 3, 1));
        EXPECT_EQ(in<QDateEdit>(dialog, "DTP_DoKiedy")->date(), QDate(2026, 3, 31));
        // A customer without invoices gives an empty register, not another's rows.
        auto *customers = in<QComboBox>(dialog, "cbbNabywca");
        // K2 does have the invoice 1/01/2025, but not within the kept month. The model still held
        // 1/03/2026 from the first preview, so an empty list also proves that a new one arrived.
        customers->setCurrentIndex(customers->findText("K2"));
        in<QAbstractButton>(dialog, "btnRejestr")->click();
        EXPECT_TRUE(previewed.itemsNamed("edtNrFaktury").empty());
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_F(RegistersAndCharts, ThePurchaseRegisterSwapsTheLabelsAndPrintsPurchases)
{
    showPage(4);
    auto *button = child<QAbstractButton>("btnRejestrZakopow");
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QString::fromUtf8("Rejestr zakupów"));
    EXPECT_FALSE(child<QAbstractButton>("btnRejestr")->isVisible());
    withDialog("btnRejestrZakopow", [&](TFormRegistry *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Rejestr zakupów"));
        EXPECT_EQ(in<QLabel>(dialog, "lblSprzedawca")->text(), "Nabywca");
        EXPECT_EQ(in<QLabel>(dialog, "lblKontrahent")->text(), "Sprzedawca");
        screenshot(dialog, QStringLiteral("registry-dialog-purchases"));
        in<QAbstractButton>(dialog, "btnRejestr")->click();
    });
    ASSERT_EQ(previews, 1);
    EXPECT_EQ(previewed.firstNamed("MemoTitle")->plainText,
              QString::fromUtf8("Rejestr zakupów VAT"));
    // simplified() turns line breaks and runs of spaces into single spaces, so the wrapping of the
    // column heading does not matter.
    EXPECT_EQ(previewed.firstNamed("lblData")->plainText.simplified(), "Data wystawienia");
    // The sales invoice 1/03/2026 has the same V1 and K1 and falls in the same month, so a single
    // row shows that sales are not mixed in.
    ASSERT_EQ(previewed.itemsNamed("edtNrFaktury").size(), 1u);
    EXPECT_EQ(previewed.firstNamed("edtNrFaktury")->plainText, "FZ 7/2026");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_F(RegistersAndCharts, ChartsFollowTheInvoiceListFilter)
{
    showPage(0);
    // The filter off: this year's sales of every issuer.
    if (child<QAbstractButton>("checkFiltruj0")->isChecked())
        child<QAbstractButton>("checkFiltruj0")->click();
    child<QAbstractButton>("btnWykresy")->click();
    ASSERT_EQ(previews, 1);
    ASSERT_EQ(previewed.pageCount(), 1);
    EXPECT_EQ(previewed.firstNamed("MemoTitle")->plainText,
              QString::fromUtf8("Sprzedaż w roku 2026 według wartości netto"));
    // Values are indexed by month from zero, so 2 is March; 100 is the net amount, where gross
    // would give 123.
    EXPECT_NEAR(previewed.firstNamed("Chart1")->chartValues[2], 100, 1e-9);

    // The filter on over 2025 and 2026: one page a year.
    child<QAbstractButton>("checkFiltruj0")->click();
    auto *from = child<QDateEdit>("sortDateOd0");
    from->setDate(QDate(2025, 1, 1));
    child<QDateEdit>("sortDateDo0")->setDate(QDate(2026, 12, 31));
    child<QAbstractButton>("btnWykresy")->click();
    ASSERT_EQ(previews, 2);
    ASSERT_EQ(previewed.pageCount(), 2);
    EXPECT_EQ(previewed.firstNamed("MemoTitle", 0)->plainText,
              QString::fromUtf8("Sprzedaż w roku 2025 według wartości netto"));
    // Page 0 is the earlier year and index 0 is January. The 2025 invoice was seeded without item
    // rows, so its 40 can only come from the invoice header.
    EXPECT_NEAR(previewed.firstNamed("Chart1", 0)->chartValues[0], 40, 1e-9);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

} // namespace

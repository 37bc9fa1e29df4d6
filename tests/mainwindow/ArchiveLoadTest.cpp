#include "MainWindowFixture.h"
#include "ModalAnswer.h"

#include <LayoutSettled.h>

#include <ArchiveListModel.h>
#include <Attachment.h>
#include <ControlsDatabase.h>
#include <Converter.h>
#include <Dataset.h>
#include <DocumentFactory.h>
#include <InformationWindows.h>
#include <IssueItemsPanel.h>
#include <TDBGridTav.h>
#include <TIssueTab.h>
#include <TComboBoxSmartPurchaser.h>
#include <TavComboBox.h>
#include <DocumentItems.h>
#include <Item.h>
#include <IssuePipeline.h>
#include <Statement.h>
#include <StoredDocumentRules.h>
#include <Transaction.h>

#include <functional>
#include <memory>

#include <TBitBtnTav.h>
#include <TCheckBoxTav.h>
#include <TRadioGroupTav.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QPointer>
#include <QTimer>
#include <QTabWidget>

#include <ostream>
#include <QTest>
#include <QScrollBar>
#include <QScrollArea>

// Readable values in failure messages.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Every column of the invoice's header and item rows, to compare a re-save with the save.
const char *const kStoredInvoice = "SELECT * FROM FAKTURY WHERE NR_FAKTURY = '1/03/2026'";
const char *const kStoredItems
    = "SELECT * FROM WYST_POZYCJE WHERE NR_FAKTURY = '1/03/2026' ORDER BY LP";

// A KSeF-pattern advance invoice "Z/1/2026" of V1 for K1, gross-based, with two items.
const char *const kPatternAdvance[] = {
    "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_PL, "
    "DATA_SP, NR_POD, KONCOWA, BRUTTO, WPLACONO, POZOSTALO, WALUTA, KURS, FORMA_PL, "
    "TERMIN_PL, LICZOD) VALUES ('Z/1/2026', 'V1', 'K1', '2026-03-01', '2026-03-08', "
    "'2026-03-01', '', 0, 1330.01, 300, 1030.01, 'zł', 1, 'przelew', '7 dni', 'brutto')",
    "INSERT INTO WYST_POZYCJE_ZAL (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, "
    "KWOTAVAT, BRUTTO) VALUES ('Z/1/2026', 1, 'Montaż', 10, '23', 'szt.', 1000, 100, 230, "
    "1230)",
    "INSERT INTO WYST_POZYCJE_ZAL (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, "
    "KWOTAVAT, BRUTTO) VALUES ('Z/1/2026', 2, 'Uszczelka', 3, '23', 'szt.', 81.31, 27.10, "
    "18.70, 100.01)"};

// A service order "ZL/7/2026" of V1 for K1 with 50 paid and two items.
const char *const kServiceOrder[] = {
    "INSERT INTO ZLECENIA (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_PL, "
    "DATA_SP, TERMIN_PL, FORMA_PL, WPLACONO, TYTUL, UWAGI) VALUES ('ZL/7/2026', 'V1', "
    "'K1', '2026-03-02', '2026-03-09', '2026-03-02', '7 dni', 'przelew', 50, "
    "'Zlecenie naprawy', 'Auto po kolizji')",
    "INSERT INTO POZYCJE_ZLECENIA (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
    "NETTO_JEDN, KWOTAVAT, BRUTTO, RABATPR) VALUES ('ZL/7/2026', 1, 'Lakierowanie', 2, "
    "'23', 'szt.', 400, 200, 92, 492, 0)",
    "INSERT INTO POZYCJE_ZLECENIA (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
    "NETTO_JEDN, KWOTAVAT, BRUTTO, RABATPR) VALUES ('ZL/7/2026', 2, 'Zderzak', 1, '23', "
    "'szt.', 300, 300, 69, 369, 0)"};

// An invoice issued on the tab, then brought back from the documents tab with "Popraw".
class ArchiveLoad : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tab = window->issueTab();
        ASSERT_NE(tab, nullptr);
        panel = tab->itemsPanel();
        for (const char *sql :
             {"UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Auto-Serwis' WHERE "
              "IDENT = 'V1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Nowak S.A.'",
              // The one-off copies a stored invoice may name instead of the live parties.
              "INSERT INTO SPRZEDAWCY (IDENT, FIRMA, WIDOCZNY) VALUES ('V1#1', 'Stary', 0)",
              "INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY) VALUES ('K1#1', 'Nowak', 0)"})
            ASSERT_EQ(exec(QString::fromLatin1(sql)), QString()) << sql;
        tab->resetIssueParties();
        // The corrections build the documents they correct, as the program's start lets them.
        installDocumentFactory(printSettings.get());
        // The advance invoices' one-time notices have been seen.
        for (const char *key : {"FinalAdvancePaymentNotAllowed", "NewInvoiceAdvance"})
            ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
        messages.clear();
    }

    void TearDown() override
    {
        installDocumentFactory(nullptr);
        MainWindowTest::TearDown();
    }

    void addItem(const QString &name, const QString &quantity, const QString &netUnit,
                 const QString &rate)
    {
        QTest::mouseClick(child<QAbstractButton>("btnAddItem"), Qt::LeftButton);
        QAbstractItemModel *model = panel->grid()->model();
        const int row = model->rowCount() - 1;
        ASSERT_GE(row, 0);
        for (const auto &[field, text] :
             {std::pair{"NAZWA", name}, std::pair{"ILOSC", quantity},
              std::pair{"NETTO_JEDN", netUnit}, std::pair{"VAT", rate}}) {
            const int column = panel->grid()->fieldColumn(QString::fromLatin1(field));
            ASSERT_GE(column, 0) << field;
            EXPECT_TRUE(model->setData(model->index(row, column), text, Qt::EditRole)) << field;
        }
    }

    void issueInvoice()
    {
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectIssuePurchaser(QStringLiteral("K1"));
        addItem(QStringLiteral("Wymiana oleju"), QStringLiteral("1"), QStringLiteral("100"),
                QStringLiteral("23"));
        addItem(QStringLiteral("Filtr powietrza"), QStringLiteral("2"), QStringLiteral("25,50"),
                QStringLiteral("8"));
        QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
        ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"))
            << messages.texts().join(u'|').toStdString();
    }

    void selectInvoices(const QStringList &wanted, int page = 0)
    {
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        window->ZakladkiArchiwum()->setCurrentIndex(page);
        window->btnFakturyPRefreshClick();
        TDBGridTav *grid = window->activeArchiveGrid();
        QAbstractItemModel *model = grid->model();
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        const int column = grid->fieldColumn(QStringLiteral("NR_FAKTURY"));
        ASSERT_GE(column, 0);
        grid->clearSelection();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (wanted.contains(model->index(row, column).data(Qt::EditRole).toString().trimmed()))
                grid->selectionModel()->setCurrentIndex(
                    model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    QString numberShown() { return child<QLineEdit>("edtSetDocumentNr")->text(); }

    // A goods-issue note of the customer with its items (name, quantity, unit net price).
    void note(const QString &number, const QString &customer,
              const QList<std::pair<QString, double>> &items)
    {
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, "
                                      "ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL) VALUES ('%1', "
                                      "'V1', '%2', '2026-03-10', '2026-03-10', '2026-03-10')")
                           .arg(number, customer)),
                  QString());
        int lp = 1;
        for (const auto &[name, quantity] : items)
            ASSERT_EQ(exec(QStringLiteral("INSERT INTO POZYCJE_ZBIORCZE (NR_FAKTURY, LP, NAZWA, "
                                          "ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, "
                                          "RABATPR) VALUES ('%1', %2, '%3', %4, '23', 'szt.', %5, "
                                          "10, %6, %7, 0)")
                               .arg(number)
                               .arg(lp++)
                               .arg(name)
                               .arg(quantity)
                               .arg(quantity * 10)
                               .arg(quantity * 2.3)
                               .arg(quantity * 12.3)),
                      QString());
    }

    QStringList itemsShown()
    {
        QStringList shown;
        ADocumentItems *items = tab->documentItems();
        for (IItem *item = items->first(); item; item = items->next())
            shown << QStringLiteral("%1|%2").arg(item->getName()).arg(item->getQuantity());
        return shown;
    }

    bool modalAnswered = false;
    UnansweredModalGuard modalGuard;
    TIssueTab *tab = nullptr;
    TIssueItemsPanel *panel = nullptr;
};

} // namespace

// "Popraw" shows the stored invoice with its items and totals on the issue tab, and saving it
// again under its number rewrites the same rows, its party copies included.
TEST_F(ArchiveLoad, PoprawLoadsTheInvoiceAndAResaveRewritesIdenticalRows)
{
    issueInvoice();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET ID_SPRZEDAWCY2 = 'V1#1', ID_KONTRAHENTA2 = "
                                  "'K1#1', ID_ODBIORCY = 'K2'")),
              QString());
    const QStringList header = rows(QString::fromLatin1(kStoredInvoice));
    const QStringList items = rows(QString::fromLatin1(kStoredItems));
    ASSERT_EQ(items.size(), 2);

    selectInvoices({"1/03/2026"});
    QTest::mouseClick(child<QAbstractButton>("btnWczytajFakture"), Qt::LeftButton);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
    EXPECT_EQ(numberShown(), QStringLiteral("1/03/2026"));
    EXPECT_TRUE(tab->isDocumentStored());
    EXPECT_EQ(tab->loadedDocumentNumber(), QStringLiteral("1/03/2026"));
    EXPECT_EQ(child<TavComboBox>("cbbSetVendor")->currentText(), QStringLiteral("V1"));
    EXPECT_EQ(child<TavComboBox>("cbbSetPurchaser")->currentText(), QStringLiteral("K1"));
    EXPECT_EQ(panel->grid()->model()->rowCount(), 2);

    // Saved again under its own number: no question, the same rows, the copies kept.
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(rows(QString::fromLatin1(kStoredInvoice)), header);
    EXPECT_EQ(rows(QString::fromLatin1(kStoredItems)), items);
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("2"))
        << "a corrected document takes no new number";
}

// "Popraw", then another workstation deletes or changes the invoice, then "Zapisz": nothing
// is written, the deletion is not undone (no row, no number counted again), the other
// workstation's change is kept, and the user is told which happened.
TEST_F(ArchiveLoad, ZapiszAfterPoprawNeverRecreatesOrOverwritesWhatAnotherWorkstationDid)
{
    struct Case
    {
        const char *name;
        bool deleteIt;
        QString expected;
    };
    const Case cases[] = {
        {"deleted", true, deletedMeanwhileText(QStringLiteral("1/03/2026"))},
        {"changed", false, changedMeanwhileText(QStringLiteral("1/03/2026"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(exec(QStringLiteral("DELETE FROM WYST_POZYCJE")), QString());
        ASSERT_EQ(exec(QStringLiteral("DELETE FROM FAKTURY")), QString());
        ASSERT_EQ(exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 1")), QString());
        tab->btnNewClick();
        tab->resetIssueParties();
        issueInvoice();
        if (HasFatalFailure())
            return;
        selectInvoices({"1/03/2026"});
        QAbstractButton *popraw = child<QAbstractButton>("btnWczytajFakture");
        ASSERT_TRUE(popraw->isVisible() && popraw->isEnabled());
        QTest::mouseClick(popraw, Qt::LeftButton);
        ASSERT_TRUE(tab->isDocumentStored());
        ASSERT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));

        // Another workstation, meanwhile.
        if (c.deleteIt) {
            auto other = std::unique_ptr<fb::Attachment>(new fb::Attachment);
            other->attach(module->mainParams());
            fb::Transaction tx(*other, fb::TransactionOptions::readCommitted(false));
            tx.start();
            for (const char *sql : {"DELETE FROM WYST_POZYCJE WHERE NR_FAKTURY = '1/03/2026'",
                                    "DELETE FROM FAKTURY WHERE NR_FAKTURY = '1/03/2026'",
                                    "UPDATE NUMERACJE SET AKTUALNY_NUMER = 1"}) {
                fb::Statement statement(*other, tx, QString::fromLatin1(sql));
                statement.execute();
            }
            tx.commit();
        } else {
            ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET UWAGI = 'zmiana B'")), QString());
        }
        const QStringList header = rows(QString::fromLatin1(kStoredInvoice));
        const QStringList items = rows(QString::fromLatin1(kStoredItems));
        const QString counter = scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE"));

        messages.clear();
        QAbstractButton *save = child<QAbstractButton>("btnSave");
        ASSERT_TRUE(save->isVisible() && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(messages.questions().isEmpty());
        EXPECT_TRUE(messages.texts().contains(c.expected))
            << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(rows(QString::fromLatin1(kStoredInvoice)), header);
        EXPECT_EQ(rows(QString::fromLatin1(kStoredItems)), items);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")),
                  c.deleteIt ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), counter);
    }
}

// "Popraw", a new quantity, "Zapisz": the part the vouchers pay is recomputed from the
// vouchers for the new amount left, and a paid mark they had set goes once they no longer
// cover it; a mark set by hand stays.
TEST_F(ArchiveLoad, ZapiszRecomputesWhatTheVouchersPayAndTakesBackTheirPaidMark)
{
    struct Case
    {
        const char *name;
        QList<double> vouchers;
        bool paid;                  // ZAPLACONA 0 before the first "Popraw"
        QStringList quantities;     // one "Popraw" / "Zapisz" each; 1 is 123,00 gross
        const char *paidByVouchers; // WPLACONO_KP afterwards
        const char *mark;           // ZAPLACONA afterwards
    };
    const Case cases[] = {
        {"raised to 369 with 100 + 100", {100, 100}, false, {"3"}, "200.00", "1"},
        {"lowered to 61,50, raised back", {100}, false, {"0,5", "1"}, "100.00", "1"},
        {"paid by the vouchers, raised", {100, 23}, true, {"3"}, "123.00", "1"},
        {"paid by the vouchers, lowered", {123}, true, {"0,5"}, "61.50", "0"},
        {"paid by hand, raised", {50}, true, {"3"}, "50.00", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *sql : {"DELETE FROM KP", "DELETE FROM WYST_POZYCJE", "DELETE FROM FAKTURY",
                                "UPDATE NUMERACJE SET AKTUALNY_NUMER = 1"})
            ASSERT_EQ(exec(QString::fromLatin1(sql)), QString());
        tab->btnNewClick();
        tab->resetIssueParties();
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectIssuePurchaser(QStringLiteral("K1"));
        addItem(QStringLiteral("Wymiana oleju"), QStringLiteral("1"), QStringLiteral("100"),
                QStringLiteral("23"));
        QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
        ASSERT_EQ(scalar(QStringLiteral("SELECT POZOSTALO FROM FAKTURY WHERE NR_FAKTURY = "
                                        "'1/03/2026'")),
                  QStringLiteral("123"))
            << messages.texts().join(u'|').toStdString();
        double sum = 0;
        for (qsizetype i = 0; i < c.vouchers.size(); ++i) {
            sum += c.vouchers.at(i);
            ASSERT_EQ(exec(QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES "
                                          "('%1/KP', '1/03/2026', %2, '2026-03-15')")
                               .arg(i + 1)
                               .arg(c.vouchers.at(i))),
                      QString());
        }
        // As the vouchers' saves left it.
        ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET WPLACONO_KP = %1, ZAPLACONA = %2")
                           .arg(std::min(sum, 123.0))
                           .arg(c.paid ? 0 : 1)),
                  QString());
        for (const QString &quantity : c.quantities) {
            SCOPED_TRACE(quantity.toStdString());
            selectInvoices({"1/03/2026"});
            QAbstractButton *popraw = child<QAbstractButton>("btnWczytajFakture");
            ASSERT_TRUE(popraw->isVisible() && popraw->isEnabled());
            QTest::mouseClick(popraw, Qt::LeftButton);
            ASSERT_TRUE(tab->isDocumentStored());
            QAbstractItemModel *model = panel->grid()->model();
            ASSERT_EQ(model->rowCount(), 1);
            ASSERT_TRUE(
                model->setData(model->index(0, panel->grid()->fieldColumn(QStringLiteral("ILOSC"))),
                               quantity, Qt::EditRole));
            messages.clear();
            QAbstractButton *save = child<QAbstractButton>("btnSave");
            ASSERT_TRUE(save->isVisible() && save->isEnabled());
            QTest::mouseClick(save, Qt::LeftButton);
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT CAST(CAST(WPLACONO_KP AS NUMERIC(18,2)) AS "
                                      "VARCHAR(30)), ZAPLACONA FROM FAKTURY")),
                  QStringList{QStringLiteral("%1|%2").arg(QString::fromLatin1(c.paidByVouchers),
                                                          QString::fromLatin1(c.mark))});
    }
}

// What "Popraw" refuses: a document KSeF knows (200), whatever the integration switch says;
// two rows (85); a row that is gone meanwhile (56), after which the tab holds a new document.
TEST_F(ArchiveLoad, PoprawRefusesKsefDocumentsSeveralRowsAndMissingRows)
{
    issueInvoice();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, "
                                  "ID_KONTRAHENTA, RODZAJ, DATA_WYST, NUMER_KSEF) VALUES "
                                  "('2/03/2026', 'V1', 'K1', 0, '2026-03-15', 'KSEF-1')")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET STATUS_KSEF = 'Przyjęto' WHERE NR_FAKTURY "
                                  "= '1/03/2026'")),
              QString());
    const QString proposed = numberShown();
    struct Case
    {
        QStringList rows;
        QString message;
    };
    const QString ksef = QStringLiteral("Veverad wysłanej do KSeF nie można modyfikować. Jeśli "
                                        "chcesz wprowadzić zmiany, wystaw fakturę korygującą!");
    const Case cases[] = {
        {{"1/03/2026"}, ksef},
        {{"2/03/2026"}, ksef},
        {{"1/03/2026", "2/03/2026"}, QStringLiteral("Dokument nie został wybrany.")},
    };
    for (const Case &c : cases) {
        messages.clear();
        selectInvoices(c.rows);
        QTest::mouseClick(child<QAbstractButton>("btnWczytajFakture"), Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{c.message}) << c.rows.join(u',').toStdString();
        EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Archiwum));
        EXPECT_FALSE(tab->isDocumentStored());
        EXPECT_EQ(numberShown(), proposed);
    }

    // The list still shows a row another workstation deleted.
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET STATUS_KSEF = NULL")), QString());
    selectInvoices({"1/03/2026"});
    ASSERT_EQ(exec(QStringLiteral("DELETE FROM FAKTURY WHERE NR_FAKTURY = '1/03/2026'")),
              QString());
    messages.clear();
    QTest::mouseClick(child<QAbstractButton>("btnWczytajFakture"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"Nie znaleziono dokumentu"});
    EXPECT_FALSE(tab->isDocumentStored());
}

// Two goods-issue notes of one customer become one invoice whose equal items are summed; after
// its save the notes are offered for deletion and go.
TEST_F(ArchiveLoad, TwoNotesBecomeOneInvoiceAndGoAfterItsSave)
{
    note(QStringLiteral("WZ/1/2026"), QStringLiteral("K1"), {{"Olej", 2}, {"Filtr", 1}});
    note(QStringLiteral("WZ/2/2026"), QStringLiteral("K1"), {{"Olej", 3}});
    if (HasFatalFailure())
        return;
    selectInvoices({"WZ/1/2026", "WZ/2/2026"}, 2);
    child<QAbstractButton>("btnWystawFakture")->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
    EXPECT_EQ(itemsShown(), (QStringList{"Olej|5", "Filtr|1"}));
    // The numbers in the order the list shows the notes.
    EXPECT_EQ(child<QLineEdit>("edtOrder")->text(), QStringLiteral("WZ/2/2026, WZ/1/2026"));
    EXPECT_EQ(child<TavComboBox>("cbbSetVendor")->currentText(), QStringLiteral("V1"));
    EXPECT_EQ(child<TavComboBox>("cbbSetPurchaser")->currentText(), QStringLiteral("K1"));
    EXPECT_FALSE(tab->isDocumentStored());
    EXPECT_EQ(numberShown(), QStringLiteral("1/03/2026"));

    messages.queueAnswer(mrYes);
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    ASSERT_EQ(messages.questions().size(), 1);
    EXPECT_TRUE(messages.questions().first().text.contains(QStringLiteral("WZ/2/2026")));
    EXPECT_EQ(rows(QStringLiteral("SELECT NR_FAKTURY, RODZAJ, ZAMOWIENIE FROM FAKTURY")),
              QStringList{"1/03/2026|0|WZ/2/2026, WZ/1/2026"});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZBIORCZE")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM POZYCJE_ZBIORCZE")), QStringLiteral("0"));
    EXPECT_TRUE(tab->loadedWzNumbers().isEmpty());
}

// A service order becomes a new VAT invoice with the order's parties, title, paid amount and
// items and a number of the invoices' series; its items can also join the edited document.
TEST_F(ArchiveLoad, AnOrderBecomesAnInvoiceAndLendsItsItems)
{
    for (const char *sql : kServiceOrder)
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    selectInvoices({"ZL/7/2026"}, 1);
    auto *button = child<QAbstractButton>("btnWystawNowa");
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Wczytaj jako fakturę"));
    button->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
    EXPECT_EQ(tab->documentItems()->getDocumentTypes().type, 0);
    EXPECT_FALSE(tab->isDocumentStored());
    EXPECT_EQ(numberShown(), QStringLiteral("1/03/2026"));
    EXPECT_EQ(child<QLineEdit>("edtOrder")->text(), QStringLiteral("ZL/7/2026"));
    EXPECT_EQ(child<TavComboBox>("cbbSetPurchaser")->currentText(), QStringLiteral("K1"));
    EXPECT_EQ(child<TavComboBox>("cbbOrder")->currentText(), QStringLiteral("Zlecenie naprawy"));
    EXPECT_EQ(itemsShown(), (QStringList{"Lakierowanie|2", "Zderzak|1"}));
    EXPECT_DOUBLE_EQ(tab->documentItems()->getPaid(), 50.0);
    EXPECT_DOUBLE_EQ(tab->documentItems()->getGrossTotal(false), 861.0);

    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    EXPECT_EQ(rows(QStringLiteral("SELECT NR_FAKTURY, RODZAJ, ZAMOWIENIE, ID_KONTRAHENTA FROM "
                                  "FAKTURY")),
              QStringList{"1/03/2026|0|ZL/7/2026|K1"})
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE")), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZLECENIA")), QStringLiteral("1"));

    // The order's items join the document being edited.
    tab->btnNewClick();
    addItem(QStringLiteral("Przegląd"), QStringLiteral("1"), QStringLiteral("150"),
            QStringLiteral("23"));
    selectInvoices({"ZL/7/2026"}, 1);
    window->WczytajtowarydozakadkiWystaw1Click();
    EXPECT_EQ(itemsShown(), (QStringList{"Przegląd|1", "Lakierowanie|2", "Zderzak|1"}));

    // No order selected: message 85.
    selectInvoices({}, 1);
    messages.clear();
    button->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Dokument nie został wybrany.")});
}

// An order's items keep no gross unit price: loaded as an invoice, nothing is logged as a
// missing column, and the line shows the unit gross of its net price (197,10 at 23 %: VAT
// 45,333 -> 45,33, gross 242,43).
TEST_F(ArchiveLoad, AnOrderLoadedAsAnInvoiceLogsNoMissingColumn)
{
    for (const char *sql :
         {"INSERT INTO ZLECENIA (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_PL, "
          "DATA_SP, TERMIN_PL, FORMA_PL, WPLACONO, TYTUL) VALUES ('ZL/8/2026', 'V1', 'K1', "
          "'2026-03-02', '2026-03-09', '2026-03-02', '7 dni', 'przelew', 0, 'Zlecenie')",
          "INSERT INTO POZYCJE_ZLECENIA (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
          "NETTO_JEDN, KWOTAVAT, BRUTTO, RABATPR) VALUES ('ZL/8/2026', 1, 'Tarcze', 1, '23', "
          "'szt.', 197.10, 197.10, 45.33, 242.43, 0)"})
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    logger.errors.clear();
    selectInvoices({"ZL/8/2026"}, 1);
    child<QAbstractButton>("btnWystawNowa")->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'|').toStdString();
    TDBGridTav *grid = panel->grid();
    QAbstractItemModel *model = grid->model();
    const int unitGross = grid->fieldColumn(QStringLiteral("BRUTTO_JEDN"));
    ASSERT_GE(unitGross, 0);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(formatFixed(model->index(0, unitGross).data(Qt::EditRole).toDouble(), 2),
              QStringLiteral("242,43"));
}

// Notes of two customers are refused (117) and leave an empty tab; forty notes fill the order
// reference up to its limit, end it with "..." and tell so (179).
TEST_F(ArchiveLoad, NotesOfTwoCustomersAndTooManyNumbers)
{
    note(QStringLiteral("WZ/A"), QStringLiteral("K1"), {{"Olej", 1}});
    note(QStringLiteral("WZ/B"), QStringLiteral("K2"), {{"Olej", 1}});
    for (int i = 1; i <= 40; ++i)
        note(QStringLiteral("WZ/2026/%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("K2"),
             {{"Filtr", 1}});
    if (HasFatalFailure())
        return;
    selectInvoices({"WZ/A", "WZ/B"}, 2);
    child<QAbstractButton>("btnWystawFakture")->click();
    EXPECT_EQ(messages.texts(), QStringList{"Wybrano dokumenty różnych nabywców!"});
    EXPECT_TRUE(itemsShown().isEmpty());
    EXPECT_TRUE(tab->loadedWzNumbers().isEmpty());

    QStringList forty;
    for (int i = 1; i <= 40; ++i)
        forty << QStringLiteral("WZ/2026/%1").arg(i, 3, 10, QLatin1Char('0'));
    messages.clear();
    selectInvoices(forty, 2);
    child<QAbstractButton>("btnWystawFakture")->click();
    EXPECT_EQ(messages.texts(),
              QStringList{"Zbyt długa nazwa zlecenia.\nAutomatyczne przycięcie."});
    const QString reference = child<QLineEdit>("edtOrder")->text();
    EXPECT_LE(reference.size(), child<QLineEdit>("edtOrder")->maxLength());
    EXPECT_TRUE(reference.endsWith(QStringLiteral("..."))) << reference.toStdString();
    EXPECT_EQ(itemsShown(), QStringList{"Filtr|40"});
    // A new document forgets the notes of the abandoned invoice.
    EXPECT_EQ(tab->loadedWzNumbers().size(), 40);
    tab->btnNewClick();
    EXPECT_TRUE(tab->loadedWzNumbers().isEmpty());
}

// "Duplikat" loads even an invoice KSeF knows, with "duplikat" ticked; "Zapisz" of three
// selected invoices issues three new ones and leaves saving on issue switched on.
TEST_F(ArchiveLoad, DuplicateAndBatchReissue)
{
    issueInvoice();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET STATUS_KSEF = 'Przyjęto'")), QString());
    selectInvoices({"1/03/2026"});
    child<QAbstractButton>("btnDuplicate")->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(child<QAbstractButton>("chkDuplicate")->isChecked());
    EXPECT_TRUE(tab->isDocumentStored());
    tab->btnNewClick();
    EXPECT_FALSE(child<QAbstractButton>("chkDuplicate")->isChecked());

    for (const char *number : {"2/03/2026", "3/03/2026"}) {
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, "
                                      "ID_KONTRAHENTA, RODZAJ, DATA_WYST, DATA_SP, DATA_PL, "
                                      "FORMA_PL, TERMIN_PL) SELECT '%1', ID_SPRZEDAWCY, "
                                      "ID_KONTRAHENTA, RODZAJ, DATA_WYST, DATA_SP, DATA_PL, "
                                      "FORMA_PL, TERMIN_PL FROM FAKTURY WHERE NR_FAKTURY = "
                                      "'1/03/2026'")
                           .arg(QString::fromLatin1(number))),
                  QString());
        ASSERT_EQ(
            exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, "
                                "JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, RABATPR) SELECT "
                                "'%1', LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, "
                                "KWOTAVAT, BRUTTO, RABATPR FROM WYST_POZYCJE WHERE "
                                "NR_FAKTURY = '1/03/2026'")
                     .arg(QString::fromLatin1(number))),
            QString());
    }
    ASSERT_EQ(exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 4")), QString());
    selectInvoices({"1/03/2026", "2/03/2026", "3/03/2026"});
    whenModalShown("TFormNewDocument", [](QWidget *dialog) {
        dialog->findChild<TRadioGroupTav *>(QStringLiteral("rgOptions"))->setItemIndex(1);
        dialog->findChild<TBitBtnTav *>(QStringLiteral("btnOK"))->click();
    });
    messages.clear();
    // Each document of the batch clears the tab; the customer list is read once, after it.
    QApplication::processEvents();
    int customerListReads = 0;
    ControlsQueryReader reader;
    reader = setControlsQueryReader([&](const QString &sql, const QStringList &columns) {
        if (sql.contains(QStringLiteral("FROM Kontrahenci"), Qt::CaseInsensitive))
            ++customerListReads;
        return reader(sql, columns);
    });
    child<QAbstractButton>("btnWystawNowa")->click();
    EXPECT_EQ(customerListReads, 0);
    QApplication::processEvents();
    EXPECT_EQ(customerListReads, 1);
    setControlsQueryReader(reader);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(NR_FAKTURY, ',') FROM (SELECT NR_FAKTURY FROM "
                                    "FAKTURY ORDER BY NR_FAKTURY)")),
              QStringLiteral("1/03/2026,2/03/2026,3/03/2026,4/03/2026,5/03/2026,6/03/2026"))
        << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(tab->pipeline()->saveOnIssue());
    EXPECT_GT(child<TComboBoxSmartPurchaser>("cbbSetPurchaser")->StoredItems().size(), 0);
}

// A value correction of a stored invoice, zeroed on the question, is saved as a new correction
// of it; "Popraw" on the corrections page brings it back with the corrected number.
TEST_F(ArchiveLoad, AZeroedValueCorrectionIsIssuedAndLoadedAgain)
{
    issueInvoice();
    if (HasFatalFailure())
        return;
    selectInvoices({"1/03/2026"});
    ASSERT_TRUE(child<QWidget>("btnFakturaKorygujaca")->isVisible());
    window->showCorrectionTypeMenu(1);
    auto *menu = child<QMenu>("MenuCorrectionType");
    QAction *values = menu->findChild<QAction *>(QStringLiteral("items"));
    ASSERT_NE(values, nullptr);
    menu->hide();
    messages.queueAnswer(mrYes);
    values->trigger();
    ASSERT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(messages.questions().first().text, QStringLiteral("Czy chcesz wyzerować fakturę?"));
    EXPECT_EQ(child<QLineEdit>("edtSetOldNr")->text(), QStringLiteral("1/03/2026"));
    EXPECT_EQ(tab->documentItems()->getDocumentTypes().correctionKind, 1);
    EXPECT_EQ(tab->documentItems()->getDocumentTypes().correctionSubtype, 2);
    EXPECT_FALSE(tab->isDocumentStored());
    EXPECT_EQ(itemsShown(), (QStringList{"Wymiana oleju|0", "Filtr powietrza|0"}));
    ASSERT_NE(numberShown(), QStringLiteral("1/03/2026"));
    const QString correction = numberShown();

    child<QLineEdit>("edtReasonOfCorrection")->setText(QStringLiteral("zwrot"));
    messages.clear();
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    EXPECT_EQ(rows(QStringLiteral("SELECT NR_F_KORYG, NR_FAKTURY, PRZYCZ_KOR FROM FAKTURY_KORYG")),
              QStringList{correction + QStringLiteral("|1/03/2026|zwrot")})
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"));

    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    window->ZakladkiArchiwum()->setCurrentIndex(5);
    window->btnFakturyPRefreshClick();
    TDBGridTav *grid = window->activeArchiveGrid();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    grid->selectionModel()->setCurrentIndex(grid->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect
                                                | QItemSelectionModel::Rows);
    messages.clear();
    QTest::mouseClick(child<QAbstractButton>("btnWczytajFakture"), Qt::LeftButton);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(numberShown(), correction) << logger.errors.join(u'\n').toStdString();
    EXPECT_EQ(child<QLineEdit>("edtSetOldNr")->text(), QStringLiteral("1/03/2026"));
    EXPECT_EQ(child<QLineEdit>("edtReasonOfCorrection")->text(), QStringLiteral("zwrot"));
    EXPECT_TRUE(tab->isDocumentStored());
    EXPECT_NE(window->correctionBase(), nullptr);
}

// A correction saved without its required reason stops on the reason: at 1024 x 768 the issue
// tab scrolls, and the reason box is brought into sight and has the focus.
TEST_F(ArchiveLoad, ASaveWithoutTheCorrectionReasonShowsAndFocusesTheReason)
{
    window->resize(1024, 768);
    issueInvoice();
    if (HasFatalFailure())
        return;
    selectInvoices({"1/03/2026"});
    window->showCorrectionTypeMenu(1);
    auto *menu = child<QMenu>("MenuCorrectionType");
    menu->hide();
    messages.queueAnswer(mrNo);
    menu->findChild<QAction *>(QStringLiteral("items"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
    auto *scroll = child<QScrollArea>("scrollIssueTab");
    auto *reason = child<QLineEdit>("edtReasonOfCorrection");
    ASSERT_TRUE(reason->isVisible());
    ASSERT_TRUE(reason->text().isEmpty());
    // The user stands at the bottom of the tab, by the save button.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    messages.clear();
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG")), QStringLiteral("0"));
    EXPECT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(window->focusWidget(), reason);
    const QRect shown(reason->mapTo(scroll->viewport(), QPoint(0, 0)), reason->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << shown.y() << "+" << shown.height() << " in " << scroll->viewport()->height();
}

// A correction typed with the number of the invoice it corrects, of either correction type, is
// refused as any sales document under another's number is, and nothing of it is stored; what
// was typed stays on the tab.
TEST_F(ArchiveLoad, ACorrectionUnderItsInvoicesNumberIsRefused)
{
    issueInvoice();
    if (HasFatalFailure())
        return;
    ini->setBool(QStringLiteral("Komunikaty"), announcementKey(6), false);
    for (const char *type : {"formalData", "items"}) {
        SCOPED_TRACE(type);
        selectInvoices({"1/03/2026"});
        window->showCorrectionTypeMenu(1);
        auto *menu = child<QMenu>("MenuCorrectionType");
        QAction *action = menu->findChild<QAction *>(QString::fromLatin1(type));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isVisible() && action->isEnabled());
        menu->hide();
        messages.queueAnswer(mrNo);
        action->trigger();
        ASSERT_EQ(child<QLineEdit>("edtSetOldNr")->text(), QStringLiteral("1/03/2026"));
        auto *number = child<QLineEdit>("edtSetDocumentNr");
        ASSERT_TRUE(number->isVisible() && number->isEnabled());
        number->setText(QStringLiteral("1/03/2026"));
        child<QLineEdit>("edtReasonOfCorrection")->setText(QStringLiteral("zwrot"));
        messages.clear();
        QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
        EXPECT_TRUE(messages.questions().isEmpty());
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral(
                      "Dwie faktury sprzedaży nie mogą mieć tego samego numeru. Dokument nie "
                      "został zapisany; zmień jego numer. Ten numer ma już zapisana faktura: "
                      "1/03/2026 (faktura)")});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG")),
                  QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE_KORYG")),
                  QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"));
        EXPECT_FALSE(tab->isDocumentStored());
        EXPECT_EQ(numberShown(), QStringLiteral("1/03/2026"));
    }
}

// The documents tab with its commands on the invoice, goods-issue and corrections pages, and
// the issue tab after "Popraw", for a person to look at.
TEST_F(ArchiveLoad, ScreenshotsForReview)
{
    const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "GARVANTO_SCREENSHOT_DIR not set";
    QDir().mkpath(shots);
    window->resize(1280, 900);
    issueInvoice();
    note(QStringLiteral("WZ/1/2026"), QStringLiteral("K1"), {{"Olej", 2}});
    if (HasFatalFailure())
        return;
    selectInvoices({"1/03/2026"});
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/archive-invoices.png")));
    selectInvoices({"WZ/1/2026"}, 2);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/archive-wz.png")));
    selectInvoices({"1/03/2026"});
    QTest::mouseClick(child<QAbstractButton>("btnWczytajFakture"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/issue-after-popraw.png")));
}

// A KSeF-pattern chain goes on from the documents tab ("Faktura końcowa" of its advance) and
// from the issue tab's chooser ("kontynuacja"): the earlier advance's parties and items, its
// rest or nothing as paid, and the sum of the chain's earlier advances.
TEST_F(ArchiveLoad, AKsefPatternChainGoesOnToItsFinalInvoice)
{
    for (const char *sql : kPatternAdvance)
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    selectInvoices({"Z/1/2026"}, 7);
    ASSERT_TRUE(child<QWidget>("btnLastAdvance")->isVisible());
    child<QAbstractButton>("btnLastAdvance")->click();
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
    const DocumentTypes &types = tab->documentItems()->getDocumentTypes();
    EXPECT_EQ(types.type, 6);
    EXPECT_EQ(types.advanceKind, 2);
    EXPECT_TRUE(tab->isKsefPatternTicked());
    EXPECT_EQ(tab->getChosenAdvanceNumber(), QStringLiteral("Z/1/2026"));
    EXPECT_EQ(child<TavComboBox>("cbbSetVendor")->currentText(), QStringLiteral("V1"));
    EXPECT_EQ(child<TavComboBox>("cbbSetPurchaser")->currentText(), QStringLiteral("K1"));
    // The gross-based advance's items stay on its basis: the unit gross of 100,01 for 3.
    EXPECT_EQ(itemsShown(), (QStringList{"Montaż|10", "Uszczelka|3"}));
    ADocumentItems *items = tab->documentItems();
    items->first();
    EXPECT_DOUBLE_EQ(items->next()->getGrossUnitPrice(), 33.34);
    EXPECT_EQ(items->getCalculationBasis(), 1);
    EXPECT_EQ(child<QComboBox>("cbbCountFrom")->currentText().toLower(), QStringLiteral("brutto"));
    EXPECT_DOUBLE_EQ(panel->previousAdvancesTotal(), 300.0);
    EXPECT_DOUBLE_EQ(items->getPaid(), 0.0);

    // The chooser of the issue tab offers the open advances of the switch's generation.
    tab->btnNewClick();
    tab->selectAdvanceKind(6, 0);
    tab->setKsefPatternTicked(true);
    QString heading;
    QString tabText;
    QString kindText;
    whenModalShown(
        "TFormZaliczkowa",
        [&](QWidget *dialog) {
            heading = dialog->findChild<QLabel *>(QStringLiteral("lblRodzaj"))->text();
            tabText
                = dialog->findChild<QTabBar *>(QStringLiteral("tabControlArchiwalne"))->tabText(0);
            kindText = dialog->findChild<QLineEdit *>(QStringLiteral("edtRodzaj"))->text();
            // The chooser as a person sees it, when screenshots are asked for.
            const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
            if (!shots.isEmpty() && QDir().mkpath(shots))
                dialog->grab().save(shots + QStringLiteral("/advance-chooser.png"));
            dialog->findChild<QAbstractButton *>(QStringLiteral("btnOk"))->click();
        },
        &modalAnswered);
    auto *advanceKind = child<TavComboBox>("cbbSetAdvanceType");
    advanceKind->setCurrentIndex(advanceKind->findText(QStringLiteral("kontynuacja")));
    Q_EMIT advanceKind->OnExit();
    EXPECT_TRUE(modalAnswered);
    EXPECT_EQ(heading, QStringLiteral("Faktura zaliczkowa kontynuacja"));
    EXPECT_EQ(tabText, QStringLiteral("Zaliczkowe KSeF"));
    EXPECT_EQ(kindText, QStringLiteral("pierwsza"));
    EXPECT_EQ(tab->getChosenAdvanceNumber(), QStringLiteral("Z/1/2026"));
    EXPECT_DOUBLE_EQ(tab->documentItems()->getPaid(), 1030.01);
}

// The chooser comes with a change of the advance kind: leaving the kind boxes with "końcowa"
// chosen keeps the advance chosen for it; a cancelled choice of another kind leaves a new
// advance of its own, with none of the earlier advance's items, its paid part or the final
// invoice's number.
TEST_F(ArchiveLoad, TheAdvanceChooserOpensOnAChangeOfKindAndACancelLeavesANewAdvance)
{
    for (const char *sql : kPatternAdvance)
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    // The user brings the issue tab to the front of the shown window, starts a new document
    // and chooses the advance invoice in the kind box, then ticks the KSeF pattern.
    window->showNormal();
    window->resize(1024, 768);
    QApplication::setActiveWindow(window.get());
    QTabBar *mainBar = window->ZakladkaMain()->findChild<QTabBar *>();
    ASSERT_NE(mainBar, nullptr);
    QTest::mouseClick(mainBar, Qt::LeftButton, {}, mainBar->tabRect(TFormMain::Wystaw).center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->ZakladkaMain()->currentIndex() == int(TFormMain::Wystaw); }, 5000));
    tab->btnNewClick();
    auto *advanceKind = child<TavComboBox>("cbbSetAdvanceType");
    auto *documentKind = child<TavComboBox>("cbbDocumentType");
    auto *ksef = child<QAbstractButton>("ckbKsefPattern");
    ASSERT_TRUE(documentKind->isVisible() && documentKind->isEnabled());
    documentKind->setCurrentIndex(
        documentKind->findText(QStringLiteral("faktura zaliczkowa"), Qt::MatchExactly));
    ASSERT_EQ(documentKind->currentText(), QStringLiteral("faktura zaliczkowa"));
    Q_EMIT documentKind->OnExit();
    ASSERT_TRUE(layoutsSettled());
    ASSERT_TRUE(ksef->isVisible() && ksef->isEnabled());
    if (!ksef->isChecked())
        QTest::mouseClick(ksef, Qt::LeftButton);
    ASSERT_TRUE(ksef->isChecked());
    ASSERT_TRUE(layoutsSettled());
    const QString newAdvanceNumber = numberShown();
    ASSERT_TRUE(advanceKind->isVisible() && advanceKind->isEnabled());
    const auto pick = [&](const char *kind) {
        advanceKind->setCurrentIndex(advanceKind->findText(QString::fromUtf8(kind)));
        Q_EMIT advanceKind->OnExit();
    };

    whenModalShown(
        "TFormZaliczkowa",
        [](QWidget *dialog) {
            dialog->findChild<QAbstractButton *>(QStringLiteral("btnOk"))->click();
        },
        &modalAnswered);
    pick("końcowa");
    ASSERT_TRUE(modalAnswered);
    ASSERT_EQ(tab->getChosenAdvanceNumber(), QStringLiteral("Z/1/2026"));
    const QString finalNumber = numberShown();
    EXPECT_NE(finalNumber, newAdvanceNumber);
    EXPECT_EQ(itemsShown(), (QStringList{"Montaż|10", "Uszczelka|3"}));
    // Z/1/2026 paid 300,00: the chain's earlier advances.
    EXPECT_DOUBLE_EQ(panel->previousAdvancesTotal(), 300.0);
    EXPECT_FALSE(ksef->isEnabled());

    // The focus leaves either kind box, as it does when the user goes to another tab: no
    // chooser, and the final invoice keeps what was chosen for it.
    int choosers = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++choosers;
            modal->reject();
        }
    });
    watch.start(10);
    // The chooser has closed: the main window is the active one again.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    advanceKind->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return advanceKind->hasFocus(); }, 5000));
    documentKind->setFocus();
    // A chooser opened by the focus leaving the advance kind box would take the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return documentKind->hasFocus(); }, 5000))
        << "choosers opened: " << choosers;
    QTest::mouseClick(mainBar, Qt::LeftButton, {},
                      mainBar->tabRect(TFormMain::Archiwum).center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->ZakladkaMain()->currentIndex() == int(TFormMain::Archiwum); }, 5000));
    QTest::mouseClick(mainBar, Qt::LeftButton, {}, mainBar->tabRect(TFormMain::Wystaw).center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->ZakladkaMain()->currentIndex() == int(TFormMain::Wystaw); }, 5000));
    ASSERT_TRUE(layoutsSettled());
    watch.stop();
    EXPECT_EQ(choosers, 0);
    EXPECT_EQ(advanceKind->currentText(), QStringLiteral("końcowa"));
    EXPECT_EQ(tab->getChosenAdvanceNumber(), QStringLiteral("Z/1/2026"));
    EXPECT_EQ(numberShown(), finalNumber);
    EXPECT_EQ(itemsShown(), (QStringList{"Montaż|10", "Uszczelka|3"}));
    EXPECT_DOUBLE_EQ(panel->previousAdvancesTotal(), 300.0);

    // Another kind, its choice cancelled: a new advance as it was before "końcowa".
    whenModalShown(
        "TFormZaliczkowa",
        [](QWidget *dialog) {
            dialog->findChild<QAbstractButton *>(QStringLiteral("btnAnuluj"))->click();
        },
        &modalAnswered);
    pick("kontynuacja");
    EXPECT_TRUE(modalAnswered);
    EXPECT_EQ(advanceKind->currentText(), QStringLiteral("nowa"));
    const DocumentTypes &types = tab->documentItems()->getDocumentTypes();
    EXPECT_EQ(types.advanceKind, 0);
    EXPECT_EQ(types.type, 6);
    EXPECT_TRUE(tab->getChosenAdvanceNumber().isEmpty());
    EXPECT_EQ(numberShown(), newAdvanceNumber);
    EXPECT_TRUE(ksef->isEnabled());
    EXPECT_TRUE(tab->isKsefPatternTicked());
    EXPECT_TRUE(itemsShown().isEmpty()) << itemsShown().join(u',').toStdString();
    EXPECT_DOUBLE_EQ(panel->previousAdvancesTotal(), 0.0);
    EXPECT_DOUBLE_EQ(tab->documentItems()->getPaid(), 0.0);
}

// A new correction starts with an empty reason, not with the one typed for the correction
// made before it.
TEST_F(ArchiveLoad, ANewCorrectionStartsWithoutTheReasonOfThePreviousOne)
{
    issueInvoice();
    if (HasFatalFailure())
        return;
    auto *reason = child<QLineEdit>("edtReasonOfCorrection");
    const auto prepare = [&] {
        selectInvoices({"1/03/2026"});
        window->showCorrectionTypeMenu(1);
        auto *menu = child<QMenu>("MenuCorrectionType");
        menu->hide();
        messages.queueAnswer(mrNo);
        menu->findChild<QAction *>(QStringLiteral("items"))->trigger();
        QApplication::processEvents();
    };
    prepare();
    ASSERT_TRUE(reason->isVisible());
    reason->setText(QStringLiteral("zwrot"));
    const QString first = numberShown();
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    ASSERT_EQ(scalar(QStringLiteral("SELECT PRZYCZ_KOR FROM FAKTURY_KORYG")), QStringLiteral("zwrot"))
        << messages.texts().join(u'|').toStdString();

    prepare();
    EXPECT_NE(numberShown(), first);
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(reason->text(), QString());
}

// A text the database cannot hold, typed on the issue tab: "Zapisz" refuses it naming the field
// and the character, nothing is stored, and once it is corrected the document is saved.
TEST_F(ArchiveLoad, TheIssueTabRefusesATextTheDatabaseCannotHoldNamingIt)
{
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    tab->selectIssueVendor(QStringLiteral("V1"));
    tab->selectIssuePurchaser(QStringLiteral("K1"));
    addItem(QStringLiteral("Wymiana oleju"), QStringLiteral("1"), QStringLiteral("100"),
            QStringLiteral("23"));
    auto *order = child<QLineEdit>("edtOrder");
    ASSERT_TRUE(order->isVisible() && order->isEnabled());
    order->setFocus();
    order->clear();
    // Qt's key-click helper takes Latin-1 only (anything else aborts the run): a character
    // beyond it goes as a key event that carries its text, the whole surrogate pair at once, as
    // an input method or the emoji picker gives it.
    QTest::keyClicks(order, QStringLiteral("ZL/7 "));
    QTest::sendKeyEvent(QTest::Click, order, Qt::Key_unknown, QStringLiteral("🚗"),
                        Qt::NoModifier);
    ASSERT_EQ(order->text(), QStringLiteral("ZL/7 🚗"));
    messages.clear();
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Pole \"Zamówienie\" zawiera znak \"🚗\", którego baza "
                                         "danych nie może przechować. Dokument nie został "
                                         "zapisany.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("0"));

    order->clear();
    QTest::keyClicks(order, QStringLiteral("ZL/7"));
    addItem(QStringLiteral("Pióro wycieraczki Ωmega"), QStringLiteral("1"), QStringLiteral("10"),
            QStringLiteral("23"));
    messages.clear();
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Nazwa w pozycji 2 zawiera znak \"Ω\", którego baza "
                                         "danych nie może przechować. Dokument nie został "
                                         "zapisany.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("0"));
}

namespace {

// Answers the first window of the class from its show: the answer is posted to the dialog's own
// modal loop, which delivers posted events whatever its timers do (a polling timer was seen to
// miss the "Wystaw jako nowy" dialog under load).
class AnswerWhenShown : public QObject
{
public:
    AnswerWhenShown(const char *className, std::function<void(QWidget *)> action)
        : m_class(className)
        , m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~AnswerWhenShown() override { qApp->removeEventFilter(this); }
    bool answered() const { return m_answered; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_answered && watched->isWidgetType()
            && qstrcmp(watched->metaObject()->className(), m_class) == 0) {
            m_answered = true;
            QPointer<QWidget> dialog(static_cast<QWidget *>(watched));
            QMetaObject::invokeMethod(
                this, [dialog, action = m_action] {
                    if (dialog && dialog->isVisible())
                        action(dialog);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    const char *m_class;
    std::function<void(QWidget *)> m_action;
    bool m_answered = false;
};

// The order in which every command follows every other command (and itself) once: a de Bruijn
// sequence of pairs over `count` commands, count * count + 1 steps long.
QList<int> everyPairOnce(int count)
{
    QList<int> sequence;
    QList<int> a(2 * count, 0);
    std::function<void(int, int)> walk = [&](int t, int p) {
        if (t > 2) {
            if (2 % p == 0)
                for (int i = 1; i <= p; ++i)
                    sequence << a[i];
            return;
        }
        a[t] = a[t - p];
        walk(t + 1, p);
        for (int j = a[t - p] + 1; j < count; ++j) {
            a[t] = j;
            walk(t + 1, t);
        }
    };
    walk(1, 1);
    sequence << sequence.first();
    return sequence;
}

} // namespace

// Every follow-up command of the documents tab starts from a clean issue tab, whatever the
// command before it left there: each command runs after each other command, and the tab then
// holds that command's document alone (its kind, items, number and marks, nothing of the one
// before). The duplicate of an invoice followed by the next advance saves as a new advance.
TEST_F(ArchiveLoad, FollowUpCommandsStartCleanWhateverCameBefore)
{
    issueInvoice();
    note(QStringLiteral("WZ/1/2026"), QStringLiteral("K1"), {{"Olej", 2}});
    for (const char *sql : kPatternAdvance)
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    for (const char *sql : kServiceOrder)
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    if (HasFatalFailure())
        return;
    window->resize(1024, 768);

    const auto click = [this](const char *name) {
        auto *button = child<QAbstractButton>(name);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    struct Command
    {
        const char *name;
        std::function<void()> run;
        int kind;
        bool stored;
        int correction;
        int advanceKind;
        QStringList items;
    };
    const QStringList invoiceItems{"Wymiana oleju|1", "Filtr powietrza|2"};
    const QStringList advanceItems{"Montaż|10", "Uszczelka|3"};
    const Command commands[] = {
        {"Kolejna zaliczka",
         [&] {
             selectInvoices({"Z/1/2026"}, 7);
             click("btnNextAdvance");
         },
         6, false, 0, 1, advanceItems},
        {"Faktura końcowa",
         [&] {
             selectInvoices({"Z/1/2026"}, 7);
             click("btnLastAdvance");
         },
         6, false, 0, 2, advanceItems},
        {"Faktura korygująca",
         [&] {
             selectInvoices({"1/03/2026"});
             click("btnFakturaKorygujaca");
             auto *menu = child<QMenu>("MenuCorrectionType");
             QAction *values = menu->findChild<QAction *>(QStringLiteral("items"));
             ASSERT_NE(values, nullptr);
             menu->hide();
             messages.queueAnswer(mrNo);
             values->trigger();
         },
         0, false, 1, 0, invoiceItems},
        {"Duplikat",
         [&] {
             selectInvoices({"1/03/2026"});
             click("btnDuplicate");
         },
         0, true, 0, 0, invoiceItems},
        {"Wystaw jako nowy",
         [&] {
             selectInvoices({"1/03/2026"});
             // "Wczytaj do zakładki 'Wystaw'" is chosen in the dialog as soon as it stands.
             AnswerWhenShown answer("TFormNewDocument", [](QWidget *dialog) {
                 dialog->findChild<TRadioGroupTav *>(QStringLiteral("rgOptions"))->setItemIndex(0);
                 dialog->findChild<TBitBtnTav *>(QStringLiteral("btnOK"))->click();
             });
             click("btnWystawNowa");
             EXPECT_TRUE(answer.answered());
         },
         0, false, 0, 0, invoiceItems},
        {"Wystaw fakturę z WZ",
         [&] {
             selectInvoices({"WZ/1/2026"}, 2);
             click("btnWystawFakture");
         },
         0, false, 0, 0, {"Olej|2"}},
        {"Wczytaj jako fakturę",
         [&] {
             selectInvoices({"ZL/7/2026"}, 1);
             click("btnWystawNowa");
         },
         0, false, 0, 0, {"Lakierowanie|2", "Zderzak|1"}},
    };
    const QStringList sources{"1/03/2026", "Z/1/2026", "WZ/1/2026", "ZL/7/2026"};
    const QList<int> order = everyPairOnce(int(std::size(commands)));
    ASSERT_EQ(order.size(), int(std::size(commands) * std::size(commands)) + 1);
    QString before = QStringLiteral("(start)");
    for (int index : order) {
        const Command &c = commands[index];
        SCOPED_TRACE(before.toStdString() + " -> " + c.name);
        messages.clear();
        c.run();
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
        const DocumentTypes &types = tab->documentItems()->getDocumentTypes();
        EXPECT_EQ(types.type, c.kind);
        EXPECT_EQ(types.correctionKind, c.correction);
        EXPECT_EQ(types.advanceKind, c.advanceKind);
        EXPECT_EQ(types.duplicate, c.stored ? 1 : 0);
        EXPECT_EQ(child<QAbstractButton>("chkDuplicate")->isChecked(), c.stored);
        EXPECT_EQ(tab->isDocumentStored(), c.stored);
        EXPECT_EQ(tab->loadedDocumentNumber(), c.stored ? QStringLiteral("1/03/2026") : QString());
        EXPECT_EQ(itemsShown(), c.items);
        // The panel of the kind: the advance's own list, the correction's page.
        EXPECT_EQ(child<QWidget>("cbbSetAdvanceType")->isVisible(), c.kind == 6);
        EXPECT_EQ(tab->isCorrectionPageVisible(), c.correction != 0);
        EXPECT_EQ(tab->loadedWzNumbers(),
                  index == 5 ? QStringList{"WZ/1/2026"} : QStringList());
        // A new document never shows the number of a stored one.
        if (c.stored)
            EXPECT_EQ(numberShown(), QStringLiteral("1/03/2026"));
        else
            EXPECT_FALSE(numberShown().isEmpty() || sources.contains(numberShown()))
                << numberShown().toStdString();
        before = QString::fromUtf8(c.name);
    }

    // The reported case: the next advance after a duplicate is saved as a new advance.
    commands[3].run();
    commands[0].run();
    const QString advanceNumber = numberShown();
    const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (!shots.isEmpty() && QDir().mkpath(shots)) {
        QApplication::processEvents();
        window->grab().save(shots + QStringLiteral("/next-advance-after-duplicate.png"));
    }
    messages.clear();
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_ZAL")), QStringLiteral("2"))
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_ZAL WHERE NR_FAKTURY = '%1'")
                         .arg(advanceNumber)),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"));
}

#include "MainWindowFixture.h"

#include <ArchiveListModel.h>
#include <Attachment.h>
#include <Dataset.h>
#include <DocumentDeletion.h>
#include <FilterPreferences.h>
#include <Numeration.h>
#include <Statement.h>
#include <TDBGridTav.h>
#include <TIssueTab.h>
#include <Transaction.h>
#include <Ware.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>

#include <chrono>
#include <ostream>
#include <thread>

// Readable values in failure messages.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The tables a deletion may touch, read whole and sorted, to compare before and after.
const char *const kWatchedTables[] = {
    "SELECT NR_FAKTURY, WPLACONO_KP, STATUS_KSEF, NUMER_KSEF FROM FAKTURY ORDER BY 1",
    "SELECT NR_FAKTURY, LP, NAZWA FROM WYST_POZYCJE ORDER BY 1, 2",
    "SELECT NR_F_KORYG, NR_FAKTURY FROM FAKTURY_KORYG ORDER BY 1",
    "SELECT NR_FAKTURY, NR_POD FROM FAKTURY_ZAL ORDER BY 1",
    "SELECT NR_FAKTURY, NR_POPRZEDNI FROM INVOICE_ADVANCE ORDER BY 1",
    "SELECT ID, FAKTURA, KWOTA FROM KP ORDER BY 1",
    "SELECT IDENT, WIDOCZNY, USUNIETY FROM KONTRAHENCI ORDER BY 1",
    "SELECT IDENT, WIDOCZNY, USUNIETY FROM SPRZEDAWCY ORDER BY 1",
    "SELECT ID, DELETED FROM IMAGES ORDER BY 1",
    "SELECT ID_NUMERACJI, AKTUALNY_NUMER, NRFAKTURYKOR, NRFAKTURYZAL, NR_KP FROM NUMERACJE",
    "SELECT IDENT, MAGAZYN FROM TOWARY ORDER BY 1",
};

class ArchiveDelete : public MainWindowTest
{
protected:
    void seed(const QStringList &statements)
    {
        for (const QString &sql : statements)
            ASSERT_EQ(exec(sql), QString()) << sql.toStdString();
    }

    void invoice(const QString &number, const QString &extraColumns = QString(),
                 const QString &extraValues = QString())
    {
        seed({QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                             "DATA_WYST, DATA_SP, DATA_PL, ZAPLACONA, RODZAJ, WALUTA, BRUTTO%1) "
                             "VALUES ('%2', 'V1', 'K1', '2026-03-02', '2026-03-02', '2026-03-14', "
                             "1, 0, 'zł', 123%3)")
                  .arg(extraColumns, QString(number).replace(u'\'', QStringLiteral("''")),
                       extraValues),
              QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, "
                             "NETTO, BRUTTO) VALUES ('%1', 1, 'Olej', 1, '23', 100, 123)")
                  .arg(QString(number).replace(u'\'', QStringLiteral("''")))});
    }

    QStringList snapshot()
    {
        QStringList all;
        for (const char *sql : kWatchedTables)
            all << QString::fromLatin1(sql) << rows(QString::fromLatin1(sql));
        return all;
    }

    QStringList keys(const QString &sql) { return rows(sql); }

    void showPage(int page)
    {
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        window->ZakladkiArchiwum()->setCurrentIndex(page);
        window->btnFakturyPRefreshClick();
    }

    TDBGridTav *grid() const { return window->activeArchiveGrid(); }

    void selectKeys(const QStringList &wanted)
    {
        QAbstractItemModel *model = grid()->model();
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        const int column = grid()->fieldColumn(window->activeArchiveKeyColumn());
        grid()->clearSelection();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString key = model->index(row, column).data(Qt::EditRole).toString().trimmed();
            if (wanted.contains(key)) {
                grid()->selectionModel()->setCurrentIndex(
                    model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
    }
};

} // namespace

// Every list refuses what other documents or KSeF still depend on, in the refusals' form, and
// deletes the rest of one action; an invoice that only failed the e-invoice checks goes.
TEST_F(ArchiveDelete, RefusalsPerListKsefIncluded)
{
    invoice(QStringLiteral("1/03/2026"));
    invoice(QStringLiteral("2/03/2026"));
    invoice(QStringLiteral("3/03/2026"));
    invoice(QStringLiteral("4/03/2026"), QStringLiteral(", STATUS_KSEF"),
            QStringLiteral(", 'Przyjęto'"));
    invoice(QStringLiteral("5/03/2026"), QStringLiteral(", NUMER_KSEF"),
            QStringLiteral(", '1234563218-20260302-0100A0B0C0D0-E5'"));
    invoice(QStringLiteral("6/03/2026"), QStringLiteral(", STATUS_KSEF"),
            QStringLiteral(", 'Oczekuje'"));
    invoice(QStringLiteral("7/03/2026"), QStringLiteral(", STATUS_KSEF"),
            QStringLiteral(", 'Błąd semantyki'"));
    invoice(QStringLiteral("8/03/2026"));
    seed({QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST) VALUES "
                         "('K/1', '1/03/2026', '2026-03-05')"),
          QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, "
                         "STATUS_KSEF) VALUES ('K/2', '8/03/2026', '2026-03-05', 'Wysłano')"),
          QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST) VALUES "
                         "('K/3', '8/03/2026', '2026-03-05')"),
          // A voucher whose own number equals an invoice number does not block that invoice.
          QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('8/03/2026', "
                         "'2/03/2026', 10, '2026-03-06')"),
          QStringLiteral("INSERT INTO FAKTURY_NOTY (NR_NOTY, NR_FAKTURY, DATA_WYST) VALUES "
                         "('N/1', '3/03/2026', '2026-03-06')"),
          QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                         "DATA_WYST, NR_POD) VALUES ('Z/1', 'V1', 'K1', '2026-03-01', '')"),
          QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                         "DATA_WYST, NR_POD) VALUES ('Z/2', 'V1', 'K1', '2026-03-02', 'Z/1')"),
          QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                         "DATA_WYST, NR_POD, NUMER_KSEF) VALUES ('Z/3', 'V1', 'K1', "
                         "'2026-03-03', '', 'KSEF-Z3')"),
          // A row naming itself as its previous advance blocks nothing.
          QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                         "DATA_WYST, NR_POD) VALUES ('Z/4', 'V1', 'K1', '2026-03-03', 'Z/4')"),
          QStringLiteral("INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                         "DATA_WYST, NR_POPRZEDNI) VALUES ('A/1', 'V1', 'K1', '2026-03-01', '')"),
          QStringLiteral("INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                         "DATA_WYST, NR_POPRZEDNI) VALUES ('A/2', 'V1', 'K1', '2026-03-02', "
                         "'A/1')"),
          QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                         "DATA_WYST, RODZAJ) VALUES ('P/1', 'V1', 'K1', '2026-03-01', 11)"),
          QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                         "DATA_WYST, RODZAJ) VALUES ('P/2', 'V1', 'K1', '2026-03-01', 11)"),
          QStringLiteral("INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, DATA_WYST) VALUES "
                         "('RR/1', 'P/1', '2026-03-05')")});
    if (HasFatalFailure())
        return;

    struct Case
    {
        int list;
        QStringList keys;
        QStringList deleted;
        QList<DeletionRefusal> refused;
    };
    const Case cases[] = {
        {alFaktury,
         {"1/03/2026", "2/03/2026", "3/03/2026", "4/03/2026", "5/03/2026", "6/03/2026",
          "7/03/2026"},
         {"7/03/2026"},
         {{"1/03/2026", 160},
          {"2/03/2026", 162},
          {"3/03/2026", 163},
          {"4/03/2026", 0},
          {"5/03/2026", 0},
          {"6/03/2026", 0}}},
        {alFakturyKoryg, {"K/2", "K/3"}, {"K/3"}, {{"K/2", 0}}},
        {alFakturyZal, {"Z/1", "Z/2", "Z/3", "Z/4"}, {"Z/2", "Z/4"}, {{"Z/1", 161}, {"Z/3", 0}}},
        {alInvoiceAdvance, {"A/1", "A/2"}, {"A/2"}, {{"A/1", 161}}},
        {alZakupowe, {"P/1", "P/2"}, {"P/2"}, {{"P/1", 160}}},
        // One of its two corrections went above; the one KSeF knows stays and still blocks.
        {alFaktury, {"8/03/2026"}, {}, {{"8/03/2026", 160}}},
    };
    for (const Case &c : cases) {
        const DocumentDeletionResult result = deleteStoredDocuments(c.list, c.keys);
        EXPECT_TRUE(result.committed) << c.list << " " << result.error.toStdString();
        EXPECT_EQ(result.deleted, c.deleted) << c.list;
        EXPECT_EQ(result.refused, c.refused) << c.list;
    }
    EXPECT_EQ(keys(QStringLiteral("SELECT NR_FAKTURY FROM FAKTURY ORDER BY 1")),
              (QStringList{"1/03/2026", "2/03/2026", "3/03/2026", "4/03/2026", "5/03/2026",
                           "6/03/2026", "8/03/2026"}));
    EXPECT_EQ(keys(QStringLiteral("SELECT DISTINCT NR_FAKTURY FROM WYST_POZYCJE ORDER BY 1")),
              keys(QStringLiteral("SELECT NR_FAKTURY FROM FAKTURY ORDER BY 1")));
    EXPECT_EQ(ksefDeletionRefusalText(QStringLiteral("4/03/2026")),
              QStringLiteral("Brak możliwości usunięcia faktury 4/03/2026, ponieważ została "
                             "wysłana do KSeF."));
}

// The delete action of the tab: message 111 without a selection, the question, each
// refusal's message, and the deleted row gone from the list.
TEST_F(ArchiveDelete, TheTabAsksThenShowsEachRefusal)
{
    invoice(QStringLiteral("1/03/2026"));
    invoice(QStringLiteral("2/03/2026"), QStringLiteral(", STATUS_KSEF"),
            QStringLiteral(", 'Przyjęto'"));
    invoice(QStringLiteral("3/03/2026"));
    seed({QStringLiteral("INSERT INTO FAKTURY_NOTY (NR_NOTY, NR_FAKTURY, DATA_WYST) VALUES "
                         "('N/1', '3/03/2026', '2026-03-06')")});
    if (HasFatalFailure())
        return;
    showPage(0);
    auto *button = child<QAbstractButton>("btnFakturyPDelete");
    ASSERT_TRUE(button->isVisible());

    grid()->clearSelection();
    button->click();
    EXPECT_EQ(messages.texts(), QStringList{"Rekord nie został wybrany."});

    // No keeps everything.
    selectKeys({"1/03/2026", "2/03/2026", "3/03/2026"});
    messages.queueAnswer(mrNo);
    button->click();
    ASSERT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("3"));

    selectKeys({"1/03/2026", "2/03/2026", "3/03/2026"});
    messages.queueAnswer(mrYes);
    button->click();
    EXPECT_EQ(messages.texts().mid(1),
              (QStringList{"Brak możliwości usunięcia faktury 3/03/2026, ponieważ wystawiona "
                           "została do niej nota korygująca.",
                           "Brak możliwości usunięcia faktury 2/03/2026, ponieważ została "
                           "wysłana do KSeF."}));
    EXPECT_EQ(keys(QStringLiteral("SELECT NR_FAKTURY FROM FAKTURY ORDER BY 1")),
              (QStringList{"2/03/2026", "3/03/2026"}));
    EXPECT_EQ(grid()->model()->rowCount(), 2);
}

// The number goes into the statements as a value: an apostrophe or a statement in a number
// deletes that document's items only.
TEST_F(ArchiveDelete, NumbersAreBoundNeverSpliced)
{
    const QStringList odd{"1' OR '1'='1", "A/B/C/2026/03/000000001", "x'; DELETE FROM T--"};
    for (const QString &number : odd)
        invoice(number);
    invoice(QStringLiteral("1/03/2026"));
    if (HasFatalFailure())
        return;
    const DocumentDeletionResult result = deleteStoredDocuments(alFaktury, odd);
    ASSERT_TRUE(result.committed) << result.error.toStdString();
    EXPECT_EQ(result.deleted, odd);
    EXPECT_EQ(keys(QStringLiteral("SELECT NR_FAKTURY FROM WYST_POZYCJE")),
              QStringList{"1/03/2026"});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TOWARY")), QStringLiteral("2"));
}

// Copies of parties and comment pictures go with the last document that used them; a copy
// another document still names is only marked removed; an active picture stays.
TEST_F(ArchiveDelete, OneOffCopiesAndPicturesGoWithTheirLastDocument)
{
    seed({QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY) VALUES ('K1#1', 0)"),
          QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY) VALUES ('K1#2', 0)"),
          QStringLiteral("INSERT INTO GRUPY_KONTR (ID_KONTRAHENTA, ID_GRUPY) VALUES ('K1#1', 1)"),
          QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, FIRMA, WIDOCZNY) VALUES ('V1#1', "
                         "'Warsztat', 0)"),
          QStringLiteral("INSERT INTO IMAGES (NAME, DELETED, TYPE, IMAGE) VALUES ('stary', 1, 8, "
                         "'x')"),
          QStringLiteral("INSERT INTO IMAGES (NAME, DELETED, TYPE, IMAGE) VALUES ('aktywny', 0, 8, "
                         "'x')"),
          // The table numbers its pictures itself; these tests name them 7 and 8.
          QStringLiteral("UPDATE IMAGES SET ID = 7 WHERE NAME = 'stary'"),
          QStringLiteral("UPDATE IMAGES SET ID = 8 WHERE NAME = 'aktywny'")});
    invoice(QStringLiteral("1/03/2026"),
            QStringLiteral(", ID_KONTRAHENTA2, ID_SPRZEDAWCY2, COMMENT_IMG"),
            QStringLiteral(", 'K1#1', 'V1#1', 7"));
    invoice(QStringLiteral("2/03/2026"),
            QStringLiteral(", ID_KONTRAHENTA2, ID_SPRZEDAWCY2, COMMENT_IMG"),
            QStringLiteral(", 'K1#1', 'V1#1', 8"));
    invoice(QStringLiteral("3/03/2026"), QStringLiteral(", ID_ODBIORCY2"),
            QStringLiteral(", 'K1#2'"));
    invoice(QStringLiteral("4/03/2026"), QStringLiteral(", ID_KONTRAHENTA2"),
            QStringLiteral(", 'K1#2'"));
    if (HasFatalFailure())
        return;

    const DocumentDeletionResult result = deleteStoredDocuments(
        alFaktury,
        {QStringLiteral("1/03/2026"), QStringLiteral("2/03/2026"), QStringLiteral("3/03/2026")});
    ASSERT_TRUE(result.committed) << result.error.toStdString();
    EXPECT_EQ(keys(QStringLiteral("SELECT IDENT, USUNIETY FROM KONTRAHENCI ORDER BY 1")),
              (QStringList{"K1|<null>", "K1#2|1", "K2|<null>"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPY_KONTR")), QStringLiteral("0"));
    EXPECT_EQ(keys(QStringLiteral("SELECT IDENT FROM SPRZEDAWCY ORDER BY 1")), QStringList{"V1"});
    EXPECT_EQ(keys(QStringLiteral("SELECT ID, DELETED FROM IMAGES ORDER BY 1")),
              QStringList{"8|0"});
}

// Cash-in vouchers lower their invoice's paid amount by theirs, never below 0.
TEST_F(ArchiveDelete, VouchersLowerThePaidAmountOfTheirInvoice)
{
    invoice(QStringLiteral("1/03/2026"), QStringLiteral(", WPLACONO_KP"),
            QStringLiteral(", 112.5"));
    invoice(QStringLiteral("2/03/2026"), QStringLiteral(", WPLACONO_KP"), QStringLiteral(", 30"));
    invoice(QStringLiteral("3/03/2026"), QStringLiteral(", WPLACONO_KP"), QStringLiteral(", 50"));
    seed({QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('1/KP/2026', "
                         "'1/03/2026', 12.5, '2026-03-06')"),
          QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('2/KP/2026', "
                         "'1/03/2026', 100, '2026-03-06')"),
          QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('3/KP/2026', "
                         "'2/03/2026', 45.25, '2026-03-06')"),
          QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('4/KP/2026', "
                         "'3/03/2026', 20, '2026-03-06')")});
    if (HasFatalFailure())
        return;
    const DocumentDeletionResult result
        = deleteStoredDocuments(alKP, {QStringLiteral("1/KP/2026"), QStringLiteral("2/KP/2026"),
                                       QStringLiteral("3/KP/2026")});
    ASSERT_TRUE(result.committed) << result.error.toStdString();
    EXPECT_EQ(keys(QStringLiteral("SELECT NR_FAKTURY, CAST(WPLACONO_KP AS NUMERIC(18,2)) FROM "
                                  "FAKTURY ORDER BY 1")),
              (QStringList{"1/03/2026|0", "2/03/2026|0", "3/03/2026|50"}));
    EXPECT_EQ(keys(QStringLiteral("SELECT ID FROM KP")), QStringList{"4/KP/2026"});
}

// A voucher deleted on the "Wpłaty KP" page takes its payment off the invoice, and with it
// the paid mark when the vouchers had set it: the debt is back among the unpaid documents. A
// mark the vouchers did not cover was set by hand and stays.
TEST_F(ArchiveDelete, ADeletedVoucherTakesBackThePaidMarkItGave)
{
    struct Case
    {
        const char *name;
        double left;
        QList<double> vouchers; // the first is deleted
        bool paid;
        const char *paidByVouchers; // WPLACONO_KP afterwards
        const char *mark;           // ZAPLACONA afterwards
    };
    const Case cases[] = {
        {"the one voucher that paid it", 500, {500}, true, "0.00", "1"},
        {"the rest no longer covers", 123, {23, 100}, true, "100.00", "1"},
        {"the rest still covers", 100, {50, 100}, true, "100.00", "0"},
        {"paid by hand, a part by voucher", 500, {100}, true, "0.00", "0"},
        {"unpaid stays unpaid", 500, {500}, false, "0.00", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seed({QStringLiteral("DELETE FROM KP"), QStringLiteral("DELETE FROM WYST_POZYCJE"),
              QStringLiteral("DELETE FROM FAKTURY")});
        double sum = 0;
        for (double amount : c.vouchers)
            sum += amount;
        invoice(QStringLiteral("1/03/2026"), QStringLiteral(", POZOSTALO, WPLACONO_KP"),
                QStringLiteral(", %1, %2").arg(c.left).arg(std::min(sum, c.left)));
        seed({QStringLiteral("UPDATE FAKTURY SET ZAPLACONA = %1").arg(c.paid ? 0 : 1)});
        for (qsizetype i = 0; i < c.vouchers.size(); ++i)
            seed({QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('%1/KP/2026', "
                                 "'1/03/2026', %2, '2026-03-06')")
                      .arg(i + 1)
                      .arg(c.vouchers.at(i))});
        if (HasFatalFailure())
            return;
        showPage(10);
        selectKeys({QStringLiteral("1/KP/2026")});
        auto *button = child<QAbstractButton>("btnFakturyPDelete");
        ASSERT_TRUE(button->isVisible() && button->isEnabled());
        messages.clear();
        messages.queueAnswer(mrYes);
        button->click();
        EXPECT_EQ(messages.texts(), QStringList()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KP WHERE ID = '1/KP/2026'")),
                  QStringLiteral("0"));
        EXPECT_EQ(keys(QStringLiteral("SELECT CAST(CAST(WPLACONO_KP AS NUMERIC(18,2)) AS "
                                      "VARCHAR(30)), ZAPLACONA FROM FAKTURY")),
                  QStringList{QStringLiteral("%1|%2").arg(QString::fromLatin1(c.paidByVouchers),
                                                          QString::fromLatin1(c.mark))});
    }
}

// A failure at any step of a deletion leaves every table as it was, and the user is told.
TEST_F(ArchiveDelete, AFailureAtAnyStepLeavesEveryTableAsBefore)
{
    seed({QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 4"),
          QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY) VALUES ('K1#1', 0)"),
          QStringLiteral("INSERT INTO IMAGES (NAME, DELETED, TYPE, IMAGE) VALUES ('stary', 1, 8, "
                         "'x')"),
          QStringLiteral("UPDATE IMAGES SET ID = 7 WHERE NAME = 'stary'"),
          QStringLiteral("CREATE EXCEPTION E_INJECTED 'injected failure'")});
    invoice(QStringLiteral("1/03/2026"));
    invoice(QStringLiteral("2/03/2026"), QStringLiteral(", ID_KONTRAHENTA2, COMMENT_IMG"),
            QStringLiteral(", 'K1#1', 7"));
    invoice(QStringLiteral("3/03/2026"));
    if (HasFatalFailure())
        return;
    Ware::setStockEnabled(true);
    const QStringList before = snapshot();
    const QStringList stock = keys(QStringLiteral("SELECT IDENT, MAGAZYN FROM TOWARY ORDER BY 1"));
    // The second document's items and header fail, so the first one's steps have run.
    const char *const steps[] = {
        "WYST_POZYCJE BEFORE DELETE AS BEGIN IF (OLD.NR_FAKTURY = '2/03/2026') THEN",
        "FAKTURY BEFORE DELETE AS BEGIN IF (OLD.NR_FAKTURY = '2/03/2026') THEN",
        "KONTRAHENCI BEFORE DELETE AS BEGIN IF (1 = 1) THEN",
        "IMAGES BEFORE DELETE AS BEGIN IF (1 = 1) THEN",
        "NUMERACJE BEFORE UPDATE AS BEGIN IF (1 = 1) THEN",
    };
    for (const char *step : steps) {
        ASSERT_EQ(exec(QStringLiteral("CREATE TRIGGER T_INJECTED FOR %1 EXCEPTION E_INJECTED; END")
                           .arg(QString::fromLatin1(step))),
                  QString())
            << step;
        const DocumentDeletionResult result = deleteStoredDocuments(
            alFaktury, {QStringLiteral("1/03/2026"), QStringLiteral("2/03/2026"),
                        QStringLiteral("3/03/2026")});
        EXPECT_FALSE(result.committed) << step;
        EXPECT_TRUE(result.deleted.isEmpty()) << step;
        EXPECT_TRUE(result.error.contains(QStringLiteral("injected failure"))) << step;
        EXPECT_EQ(snapshot(), before) << step;
        ASSERT_EQ(exec(QStringLiteral("DROP TRIGGER T_INJECTED")), QString()) << step;
    }
    // Without the failure the same action goes through, and the stock stays as it was: no
    // stored record says whether the save took any.
    showPage(0);
    selectKeys({"1/03/2026", "2/03/2026", "3/03/2026"});
    messages.queueAnswer(mrYes);
    child<QAbstractButton>("btnFakturyPDelete")->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("0"));
    EXPECT_EQ(keys(QStringLiteral("SELECT IDENT, MAGAZYN FROM TOWARY ORDER BY 1")), stock);
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("1"));
}

// The user sees message 122 and the cause when a failure stopped the deletion.
TEST_F(ArchiveDelete, ARowLockedByAnotherWorkstationStopsTheWholeAction)
{
    invoice(QStringLiteral("1/03/2026"));
    invoice(QStringLiteral("2/03/2026"));
    if (HasFatalFailure())
        return;
    showPage(0);
    selectKeys({"1/03/2026", "2/03/2026"});
    fb::Attachment other;
    fb::ConnectionParams params;
    params.path = module->connection(0).databaseName();
    other.attach(params);
    fb::Transaction holding(other);
    holding.start();
    fb::Statement lock(other, holding,
                       QStringLiteral("UPDATE FAKTURY SET NOTATKA = 'zmieniana' WHERE "
                                      "NR_FAKTURY = '2/03/2026'"));
    lock.execute();

    messages.queueAnswer(mrYes);
    child<QAbstractButton>("btnFakturyPDelete")->click();
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.texts().first(),
              QStringLiteral("Wystąpił błąd podczas usuwania dokumentu.\nDokument 2/03/2026 jest "
                             "w tej chwili zmieniany na innym stanowisku.\nŻaden dokument nie "
                             "został usunięty."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE")), QStringLiteral("2"));
    holding.rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("2"));
}

// Another workstation saving a document numbered by the same scheme holds the scheme's row
// until its save commits. A deletion that steps no counter back does not wait for it; one that
// steps a counter back waits, starts again once that save committed and goes ahead; one held up
// past the wait names its document.
TEST_F(ArchiveDelete, ASaveInTheSameSchemeHoldsUpOnlyADeletionThatStepsItsCounterBack)
{
    seed({QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 4")});
    for (const char *number : {"1/03/2026", "2/03/2026", "3/03/2026"})
        invoice(QString::fromLatin1(number));
    if (HasFatalFailure())
        return;
    fb::Attachment other;
    fb::ConnectionParams params;
    params.path = module->connection(0).databaseName();
    other.attach(params);
    // The other workstation's save: the next number counted and its invoice written, not yet
    // committed.
    auto startSave = [&](fb::Transaction &saving) {
        saving.start();
        fb::Statement(other, saving,
                      QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = AKTUALNY_NUMER + 1"))
            .execute();
        fb::Statement(other, saving,
                      QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, "
                                     "ID_KONTRAHENTA, DATA_WYST, RODZAJ, WALUTA, BRUTTO) VALUES "
                                     "('4/03/2026', 'V1', 'K1', '2026-03-02', 0, 'zł', 123)"))
            .execute();
    };

    // 2 leaves 3 in use: no counter steps back, nothing waits.
    {
        fb::Transaction saving(other);
        startSave(saving);
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(window->deleteArchiveDocuments(alFaktury, {QStringLiteral("2/03/2026")}))
            << messages.texts().join(u'|').toStdString();
        // A wait for the other's lock would last its 10 s.
        EXPECT_LT(timer.elapsed(), 10000);
        saving.rollback();
    }
    EXPECT_EQ(keys(QStringLiteral("SELECT NR_FAKTURY FROM FAKTURY ORDER BY 1")),
              (QStringList{QStringLiteral("1/03/2026"), QStringLiteral("3/03/2026")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("4"));

    // 3 would step the counter back while the save holds it past the wait: refused, naming 3.
    // The list is shown before the other save begins: a read of the list waits for its
    // uncommitted invoice like every read of the window's own transaction.
    {
        showPage(0);
        selectKeys({"3/03/2026"});
        fb::Transaction saving(other);
        startSave(saving);
        messages.clear();
        messages.queueAnswer(mrYes);
        child<QAbstractButton>("btnFakturyPDelete")->click();
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Wystąpił błąd podczas usuwania dokumentu.\nDokument "
                                             "3/03/2026 jest w tej chwili zmieniany na innym "
                                             "stanowisku.\nŻaden dokument nie został usunięty.")});
        saving.rollback();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("2"));

    // The save commits while the deletion waits: the deletion starts again and goes ahead; the
    // counter stays on the saved invoice.
    {
        fb::Transaction saving(other);
        startSave(saving);
        std::thread committing([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            saving.commit();
        });
        messages.clear();
        QElapsedTimer timer;
        timer.start();
        const bool deleted
            = window->deleteArchiveDocuments(alFaktury, {QStringLiteral("3/03/2026")});
        const qint64 waited = timer.elapsed();
        committing.join();
        EXPECT_TRUE(deleted) << messages.texts().join(u'|').toStdString();
        // Gone on once the save committed, not after the 10 s lock time-out.
        EXPECT_LT(waited, 8000);
    }
    EXPECT_EQ(keys(QStringLiteral("SELECT NR_FAKTURY FROM FAKTURY ORDER BY 1")),
              (QStringList{QStringLiteral("1/03/2026"), QStringLiteral("4/03/2026")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("5"));
}

// Deleting the newest invoices steps the counter back while the number below is unused;
// the issue tab then proposes the freed number, unless the user typed one.
TEST_F(ArchiveDelete, FreedNumbersAreProposedAgain)
{
    seed({QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 4")});
    for (const char *number : {"1/03/2026", "2/03/2026", "3/03/2026"})
        invoice(QString::fromLatin1(number));
    if (HasFatalFailure())
        return;
    struct Case
    {
        QStringList keys;
        QString counter;
    };
    // 2 alone leaves 3 in use; then 3 frees 2 and 3; 1 goes last.
    const Case cases[] = {
        {{"2/03/2026"}, "4"},
        {{"3/03/2026"}, "2"},
        {{"1/03/2026"}, "1"},
    };
    TIssueTab *tab = window->issueTab();
    auto *number = tab->findChild<QLineEdit *>(QStringLiteral("edtSetDocumentNr"));
    ASSERT_NE(number, nullptr);
    tab->currentNumeration().load(QStringLiteral("standard"));
    tab->refreshDocumentNumber(false);
    EXPECT_EQ(number->text(), QStringLiteral("4/03/2026"));
    for (const Case &c : cases) {
        EXPECT_TRUE(window->deleteArchiveDocuments(alFaktury, c.keys));
        EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), c.counter);
        EXPECT_EQ(number->text(), c.counter + QStringLiteral("/03/2026"))
            << c.counter.toStdString();
    }
    // A number typed by hand stays.
    invoice(QStringLiteral("1/03/2026"));
    seed({QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 2")});
    tab->setAutoNumber(false);
    number->setText(QStringLiteral("77/03/2026"));
    EXPECT_TRUE(window->deleteArchiveDocuments(alFaktury, {QStringLiteral("1/03/2026")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("1"));
    EXPECT_EQ(number->text(), QStringLiteral("77/03/2026"));
}

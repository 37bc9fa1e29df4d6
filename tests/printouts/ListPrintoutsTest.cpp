/*
 * Checks the lists of invoices, purchase invoices, purchasers and debtors as they would be shown
 * on paper. The tests write rows with SQL, set a date filter or a group where the list uses one,
 * and prepare the list as a preview. A handler set in SetUp() copies the prepared pages into the
 * fixture and counts the call, and the tests read sums, headings and texts from that copy. Rows
 * and filter have to be in place before prepare(), and each further preview replaces the pages of
 * the one before.
 */
#include "DocumentsDbFixture.h"

#include <FakturyPrintSettings.h>
#include <FilterData.h>
#include <ListPrintouts.h>
#include <ReportComponent.h>
#include <Sorting.h>
#include <TFormReports.h>

#include <QStringList>

namespace {

// The list printouts over the documents' throwaway database, previewed into a page model.
class ListPrintoutsTest : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp() only leaves that function. Without this
        // check the code below would go on with a configuration and an ini file that may not
        // exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        reports.init(&settings, configuration.get(), nullptr);
        // The pages are copied, not pointed to, so that a test can read them after prepare() has
        // returned. The counter lets a test see that exactly one preview was shown.
        reports.setPreviewHandler([this](ReportComponent &component) {
            pages = component.prepared;
            ++previews;
        });
        sorting = createSorting(ini.get());
    }

    // Adds one domestic invoice with 23 % VAT; net 101 becomes VAT 23.23 and gross 124.23.
    // ZAPLACONA is 0 for a paid invoice and 1 for an unpaid one. POZOSTALO gets the gross amount
    // in both cases, so a list can tell a paid invoice only by the flag.
    void insertInvoice(int n, const QDate &issued, double net, bool paid)
    {
        const QString sql = QStringLiteral(
                                "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                                "DATA_WYST, DATA_SP, DATA_PL, RODZAJ, NETTO, WARTOSCVAT, BRUTTO, "
                                "POZOSTALO, ZAPLACONA, KURS, WALUTA, FORMA_PL) VALUES ('%1/2026', "
                                "'V1', 'K1', '%2', '%2', '%2', 0, %3, %4, %5, %5, %6, 1, 'zł', "
                                "'przelewem')")
                                .arg(n)
                                .arg(issued.toString(Qt::ISODate))
                                .arg(net)
                                .arg(net * 0.23)
                                .arg(net * 1.23)
                                .arg(paid ? 0 : 1);
        // exec() gives an empty text when the statement worked. A failed ASSERT leaves only this
        // helper, so the calling test records the failure and goes on.
        ASSERT_EQ(exec(sql), QString());
    }

    // The number in a "1 234,56 zł" text.
    static double amount(const PlacedItem *item)
    {
        if (!item)
            return -1;
        QString t = item->plainText;
        t.remove(QStringLiteral(" zł")).remove(QLatin1Char(' ')).replace(u',', u'.');
        return t.toDouble();
    }

    // The settings are declared before the form that gets their pointer, so they are destroyed
    // after it.
    FakturyPrintSettings settings{nullptr};
    TFormReports reports;
    PageModel pages;
    int previews = 0;
    ReleasePtr<ISorting> sorting;
};

// The net amounts run from 101 to 190 and add up to 13 095. Every third invoice is paid; the other
// sixty have 8 700 net, so 10 701,00 gross is left to pay.
TEST_F(ListPrintoutsTest, InvoiceListSumsEachPageCarriesThemAndTotalsAllRows)
{
    ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = 'Nowak' WHERE IDENT = 'K1'")),
              QString());
    double totalNet = 0;
    double totalLeft = 0;
    for (int n = 1; n <= 90; ++n) {
        const double net = 100 + n;
        const bool paid = n % 3 == 0;
        // The day is 1 + n % 28, from 1 to 28, so each of the ninety dates is valid and inside
        // March.
        insertInvoice(n, QDate(2026, 3, 1 + n % 28), net, paid);
        totalNet += net;
        if (!paid)
            totalLeft += net * 1.23;
    }
    // One invoice of February stays outside the month's filter.
    insertInvoice(91, QDate(2026, 2, 10), 5000, false);
    FilterDataI *filter = sorting->getFilterData();
    filter->setFilterOn(true);
    filter->setDateFrom(QDate(2026, 3, 1));
    filter->setDateTo(QDate(2026, 3, 31));

    InvoicesList list(sorting->getPreferences(alFaktury), 0);
    const auto [ok, name] = list.prepare(omPreview, pkSingle);
    EXPECT_FALSE(ok) << "a preview is no output";
    ASSERT_EQ(previews, 1);
    ASSERT_GE(pages.pageCount(), 3);
    EXPECT_FALSE(pages.pagesWithText(QStringLiteral("Za okres: ")).empty());
    EXPECT_TRUE(pages.pagesWithText(QStringLiteral("91/2026")).empty());

    // Puts the memo's name together from the kind of sum: "PageSum" gives "MemoPageSumnetto".
    // Pages count from 0.
    const auto net = [&](const char *kind, int page) {
        return amount(pages.firstNamed(QStringLiteral("Memo%1netto").arg(QLatin1String(kind)), page));
    };
    const int last = pages.pageCount() - 1;
    // The first page carries nothing over. The second starts with the sum of the first, and its
    // running sum is what was carried plus its own rows. On the last page the running sum has to
    // equal the total of all rows, which fails if a row is lost or counted twice at a page break.
    EXPECT_DOUBLE_EQ(net("CarriedSum", 0), 0);
    EXPECT_NEAR(net("CarriedSum", 1), net("PageSum", 0), 0.005);
    EXPECT_NEAR(net("RunningSum", 1), net("PageSum", 0) + net("PageSum", 1), 0.005);
    EXPECT_NEAR(net("RunningSum", last), totalNet, 0.005);
    EXPECT_NEAR(amount(pages.firstNamed(QStringLiteral("MemoRunningSumpozostalo"), last)),
                totalLeft, 0.01);
    // A paid invoice shows nothing left to pay.
    EXPECT_FALSE(pages.pagesWithText(QStringLiteral("0,00 zł")).empty());
    // Both places are marked %1, so one arg() fills them: on the last of three pages the text is
    // "Strona 3/3".
    EXPECT_EQ(pages.firstNamed(QStringLiteral("MemoPage"), last)->plainText,
              QStringLiteral("Strona %1/%1").arg(pages.pageCount()));

    // With the filter off every invoice is listed, still titled with the panel's period.
    filter->setFilterOn(false);
    InvoicesList all(sorting->getPreferences(alFaktury), 1);
    all.prepare(omPreview, pkSingle);
    EXPECT_FALSE(pages.pagesWithText(QStringLiteral("91/2026")).empty());
}

// The statement of sales covers what the JPK of its period declares, an export invoice
// included. March 2026: 1/2026, 100,00 net at 23 % (VAT 23,00, gross 123,00), unpaid; the
// export invoice 3/EX/2026 of 200,00 EUR net at 0 %, rate 4,3000, unpaid: 200 × 4,30 =
// 860,00 zł net and gross, 860,00 zł left. Totals: net 100,00 + 860,00 = 960,00; gross
// 123,00 + 860,00 = 983,00; left to pay 123,00 + 860,00 = 983,00.
TEST_F(ListPrintoutsTest, TheInvoiceListCoversExportInvoices)
{
    insertInvoice(1, QDate(2026, 3, 2), 100, false);
    for (const char *sql :
         {"INSERT INTO FAKTURY_EXPO (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
          "DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, WPLACONO, POZOSTALO, ZAPLACONA, WALUTA, "
          "KURS, LICZOD, FORMA_PL) VALUES ('3/EX/2026', 'V1', 'K1', '2026-03-03', '2026-03-03', "
          "'2026-03-17', 200, 0, 200, 0, 200, 1, 'EUR', 4.3, 'netto', 'przelewem')",
          "INSERT INTO WYST_POZYCJE_EXPO (NR_FAKTURY, LP, NAZWA, JM, ILOSC, NETTO_JEDN, NETTO, "
          "VAT, KWOTAVAT, BRUTTO) VALUES ('3/EX/2026', 1, 'Silnik', 'szt', 1, 200, 200, '0', 0, "
          "200)"})
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    FilterDataI *filter = sorting->getFilterData();
    filter->setFilterOn(true);
    filter->setDateFrom(QDate(2026, 3, 1));
    filter->setDateTo(QDate(2026, 3, 31));

    InvoicesList list(sorting->getPreferences(alFaktury), 0);
    list.prepare(omPreview, pkSingle);
    ASSERT_EQ(previews, 1);
    EXPECT_FALSE(pages.pagesWithText(QStringLiteral("3/EX/2026")).empty());
    const int last = pages.pageCount() - 1;
    const auto total = [&](const char *column) {
        return amount(
            pages.firstNamed(QStringLiteral("MemoRunningSum%1").arg(QLatin1String(column)), last));
    };
    // The sums are in złoty, so the export amounts have to be multiplied by the rate first. Added
    // as they stand, 100 and 200 would give 300 net and not 960.
    EXPECT_NEAR(total("netto"), 960.00, 0.001);
    EXPECT_NEAR(total("vat"), 23.00, 0.001);
    EXPECT_NEAR(total("brutto"), 983.00, 0.001);
    EXPECT_NEAR(total("pozostalo"), 983.00, 0.001);
}

TEST_F(ListPrintoutsTest, EmptyListsPrintTheirHeadingsOnly)
{
    FilterDataI *filter = sorting->getFilterData();
    filter->setFilterOn(true);
    filter->setDateFrom(QDate(2026, 3, 1));
    filter->setDateTo(QDate(2026, 3, 31));
    InvoicesList invoices(sorting->getPreferences(alFaktury), 0);
    invoices.prepare(omPreview, pkSingle);
    // With no rows in the period the list still comes out as one page.
    ASSERT_EQ(pages.pageCount(), 1);
    // amount() gives -1 for a missing memo, so a zero here also shows that the sum is printed on
    // an empty list.
    EXPECT_EQ(amount(pages.firstNamed(QStringLiteral("MemoRunningSumnetto"))), 0);
    PurchaseInvoicesList purchases(sorting->getPreferences(alZakupowe));
    purchases.prepare(omPreview, pkSingle);
    // The second list has replaced the pages of the first, so the invoice sum had to be read
    // before the purchases were prepared.
    EXPECT_EQ(previews, 2);
    EXPECT_FALSE(pages.pagesWithText(QStringLiteral("Zestawienie faktur zakupowych")).empty());
}

TEST_F(ListPrintoutsTest, PartyListsPrintAddressesAndGroupsAsGiven)
{
    // K1 has a full address and K2 has no street. K3 is hidden by WIDOCZNY = 0 and belongs to a
    // group whose name contains a quote; in SQL the doubled quote stands for a single one.
    for (const char *sql :
         {"UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Nowak', ULICA = 'Długa', "
          "NR_DOMU = '5', NR_LOKALU = '2', KOD = '00-950', MIEJSCOWOSC = 'Warszawa' WHERE IDENT = "
          "'K1'",
          "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Pusty', KOD = '30-001', "
          "MIEJSCOWOSC = 'Kraków' WHERE IDENT = 'K2'",
          "INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) VALUES ('K3', 'Ukryty', 0, "
          "0)",
          "INSERT INTO GRUPYK (IDENT) VALUES ('O''Neil')",
          "INSERT INTO GRUPY_KONTR (ID_GRUPY, ID_KONTRAHENTA) VALUES ('O''Neil', 'K3')"}) {
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }
    // This text in place of a group's name asks for all purchasers. The hidden K3 has to stay out
    // of that list.
    PurchasersList all(QStringLiteral("-- wszyscy --"));
    all.prepare(omPreview, pkSingle);
    const QStringList texts = pages.pageTexts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Długa 5/2, 00-950 Warszawa")))
        << texts.join(u'|').toStdString();
    // Without a street the address starts at the postal code, without leading blanks.
    EXPECT_TRUE(texts.contains(QStringLiteral("30-001 Kraków"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Ukryty")));

    // A group's name is a value, never part of the statement.
    PurchasersList group(QStringLiteral("O'Neil"));
    group.prepare(omPreview, pkSingle);
    // The group's list does show K3, so being hidden keeps a purchaser out of the full list but
    // not out of its group.
    EXPECT_TRUE(pages.pageTexts(0).contains(QStringLiteral("Ukryty")));
    EXPECT_TRUE(pages.pageTexts(0).contains(QStringLiteral("Nabywcy w grupie O'Neil")));
}

} // namespace

// The debtors list prints its column titles under its title, and again at the top of each
// further page the rows go on to.
TEST_F(ListPrintoutsTest, TheDebtorsListHeadsItsColumnsUnderItsTitleOnEveryPage)
{
    // Seventy debtors are meant to fill more than one page, which is asserted below. The number is
    // padded to two digits in both statements, D01 to D70, so that each invoice finds its
    // purchaser. Each invoice has 100 gross, nothing paid in, and ZAPLACONA 1, which means unpaid
    // here.
    for (int n = 1; n <= 70; ++n) {
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) "
                                      "VALUES ('D%1', 'Dłużnik %1', 1, 0)")
                           .arg(n, 2, 10, QLatin1Char('0'))),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, "
                                      "ID_KONTRAHENTA, DATA_WYST, DATA_PL, RODZAJ, BRUTTO, "
                                      "WPLACONO, WPLACONO_KP, ZAPLACONA, KURS, WALUTA) VALUES "
                                      "('%1/D/2026', 'V1', 'D%2', '2026-03-02', '2026-03-09', 0, "
                                      "100, 0, 0, 1, 1, 'zł')")
                           .arg(n)
                           .arg(n, 2, 10, QLatin1Char('0'))),
                  QString());
    }
    DebtorsList list;
    list.prepare(omPreview, pkSingle);
    ASSERT_EQ(previews, 1);
    ASSERT_GE(pages.pageCount(), 2);
    const PlacedItem *title = pages.firstNamed(QStringLiteral("MemoTitle"), 0);
    ASSERT_NE(title, nullptr);
    for (int page = 0; page < pages.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const PlacedItem *heading = pages.firstNamed(QStringLiteral("lblIDENT"), page);
        const PlacedItem *row = pages.firstNamed(QStringLiteral("edtIDENT"), page);
        ASSERT_NE(heading, nullptr);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(heading->plainText, QStringLiteral("Identyfikator"));
        // Vertical positions grow down the page, so the heading's lower edge must not pass the
        // upper edge of the first row. The 0.01 allows for rounding.
        EXPECT_LE(heading->rect.bottom(), row->rect.top() + 0.01);
        // The title was taken from page 0, so its position can be compared only with the heading
        // of that page.
        if (page == 0) {
            EXPECT_LE(title->rect.bottom(), heading->rect.top() + 0.01);
        }
    }
}

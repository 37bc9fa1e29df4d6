/*
 * Runs the list statements of the main window's data against a seeded database and compares the
 * keys of the rows that come back. Filter and search settings live in one FilterDataI owned by the
 * ISorting object, and each list has its own preferences that turn them into SQL and a sort order.
 * A test changes the filter, then keys() has refresh() build and open the statement on the list's
 * dataset and reads the rows in order. The last test needs no database: it saves the filter to an
 * ini file and loads it into a new object, as after a restart.
 */
#include "DocumentsDbFixture.h"

#include <Dataset.h>
#include <FilterData.h>
#include <FilterPreferences.h>
#include <IniFile.h>
#include <SearchPattern.h>
#include <Sorting.h>

#include <QStringList>

#include <functional>

namespace {

// Invoices of March and February 2026 (today is 2026-03-15), two issuers, two customers.
const char *const kSeed[] = {
    "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, WIDOCZNY) VALUES ('V2', 'standard', "
    "'Drugi', 1)",
    "UPDATE KONTRAHENCI SET FIRMA = 'Łódzka Hurtownia' WHERE IDENT = 'K1'",
    "UPDATE KONTRAHENCI SET FIRMA = 'O''Brien 50% zniżki', NIP = '111-222-33-44' WHERE IDENT = "
    "'K2'",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, FORMA_PL, WALUTA, NOTATKA) VALUES ('1/03/2026', 'V1', 'K1', '2026-03-02', "
    "'2026-02-27', '2026-03-10', 1, 'przelewem', 'zł', 'pilne')",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, FORMA_PL, WALUTA) VALUES ('2/03/2026', 'V1', 'K2', '2026-03-05', '2026-03-05', "
    "'2026-03-20', 0, 'gotówką', 'zł')",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, FORMA_PL, WALUTA) VALUES ('10/03/2026', 'V2', 'K1', '2026-03-05', '2026-03-05', "
    "'2026-03-14', 1, 'przelewem', 'EUR')",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, FORMA_PL, WALUTA) VALUES ('50%/02/2026', 'V1', 'K2', '2026-02-20', '2026-02-20', "
    "'2026-02-27', 1, 'gotówką', 'zł')",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, FORMA_PL, WALUTA) VALUES ('5/02/2026', 'V1', 'K1', '2026-02-10', '2026-02-10', "
    "'2026-02-17', 0, 'gotówką', 'zł')",
    "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA) VALUES ('1/03/2026', 1, 'Olej 5W_30')",
    "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA) VALUES ('2/03/2026', 1, 'Filtr powietrza')",
    "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA) VALUES ('2/03/2026', 2, 'Filtr oleju')",
    "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA) VALUES ('5/02/2026', 1, 'Olej 5W-30')",
    "INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST) "
    "VALUES ('K/1/03/2026', '1/03/2026', 'V1', 'K1', '2026-03-03')",
    "INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('KP/1', '1/03/2026', 10, '2026-03-04')",
    "INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('KP/2', '5/02/2026', 20, '2026-02-11')",
};

// Seeds the invoices once per test and gives access to the sorting and to its filter.
class ListQueryTest : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *sql : kSeed) {
            const QString error = exec(QString::fromUtf8(sql));
            ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
        }
        sorting = createSorting(ini.get());
        // Borrowed from sorting: whoever replaces sorting must fetch the filter again.
        filter = sorting->getFilterData();
    }

    // The keys of the rows the list's statement returns, in order.
    QStringList keys(int list, const char *keyColumn = "NR_FAKTURY")
    {
        // The number picks the module's dataset for the list: 28 for the vouchers, 7 for the
        // corrections, 0 for the invoices.
        Dataset *query = module->getQuery(list == alKP ? 28 : list == alFakturyKoryg ? 7 : 0);
        QString error;
        // Since a refused statement fails the test here, an expected empty list cannot be met by
        // an SQL error.
        EXPECT_TRUE(sorting->refresh(list, query, &error)) << error.toStdString();
        QStringList result;
        if (!query->isActive())
            return result;
        for (query->first(); !query->eof(); query->next())
            result << query->fieldByName(QString::fromLatin1(keyColumn))->asString().trimmed();
        return result;
    }

    // The dates take effect only while the filter is on, so both are set together.
    void monthFilter(const QDate &from, const QDate &to)
    {
        filter->setFilterOn(true);
        filter->setDateFrom(from);
        filter->setDateTo(to);
    }

    ReleasePtr<ISorting> sorting;
    FilterDataI *filter = nullptr;
};

const QDate kMarch1(2026, 3, 1);
const QDate kMarch31(2026, 3, 31);

// Each case starts from March by issue date and adds one setting. 10/03/2026 and 2/03/2026 share
// their issue date, and 10 still comes before 2; sorted downwards as plain text they would stand
// the other way round.
TEST_F(ListQueryTest, FiltersOfTheInvoiceListGiveTheirRowsNewestFirst)
{
    struct Case
    {
        const char *name;
        std::function<void(FilterDataI *)> set;
        QStringList expected;
    };
    const QStringList marchAll{"10/03/2026", "2/03/2026", "1/03/2026"};
    // The unpaid filter picks the rows seeded with ZAPLACONA 1, so 1/03 and 10/03 come and 2/03
    // with 0 does not. Overdue adds a due date before 15 March, which 10 and 14 March both meet.
    // By sale date 1/03/2026 drops out, as it was sold on 27 February. A customer that does not
    // exist is ignored instead of emptying the list.
    const Case cases[] = {
        {"filter off lists every invoice", [](FilterDataI *f) { f->setFilterOn(false); },
         {"10/03/2026", "2/03/2026", "1/03/2026", "50%/02/2026", "5/02/2026"}},
        {"March by issue date", [](FilterDataI *) {}, marchAll},
        {"unpaid", [](FilterDataI *f) { f->setUnpaidOnly(true); }, {"10/03/2026", "1/03/2026"}},
        {"overdue: due before today and unpaid",
         [](FilterDataI *f) { f->setOverdueOnly(true); }, {"10/03/2026", "1/03/2026"}},
        {"transfers", [](FilterDataI *f) { f->setTransferOnly(true); }, {"10/03/2026", "1/03/2026"}},
        {"by sale date in March", [](FilterDataI *f) { f->setBySaleDate(true); },
         {"10/03/2026", "2/03/2026"}},
        {"currency PLN means zł", [](FilterDataI *f) { f->setCurrency(QStringLiteral("PLN")); },
         {"2/03/2026", "1/03/2026"}},
        {"currency EUR", [](FilterDataI *f) { f->setCurrency(QStringLiteral("EUR")); },
         {"10/03/2026"}},
        {"all currencies", [](FilterDataI *f) { f->setCurrency(QStringLiteral("Wszystkie")); },
         marchAll},
        {"customer K1", [](FilterDataI *f) { f->setPurchaser(QStringLiteral("K1")); },
         {"10/03/2026", "1/03/2026"}},
        {"a customer that is gone filters nothing",
         [](FilterDataI *f) { f->setPurchaser(QStringLiteral("K9' OR '1'='1")); }, marchAll},
        {"issuer V2", [](FilterDataI *f) { f->setVendor(QStringLiteral("V2")); }, {"10/03/2026"}},
        {"the issuer box's all entry filters nothing",
         [](FilterDataI *f) { f->setVendor(QStringLiteral("-- wszyscy --")); }, marchAll},
        {"from after to finds nothing",
         [](FilterDataI *f) {
             // The two dates are not swapped into order; the reversed range simply matches
             // nothing.
             f->setDateFrom(kMarch31);
             f->setDateTo(kMarch1);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new sorting drops the settings of the case before; otherwise "unpaid" would go on
        // narrowing the cases after it. The filter belongs to the sorting, so it is fetched anew
        // too.
        sorting = createSorting(ini.get());
        filter = sorting->getFilterData();
        monthFilter(kMarch1, kMarch31);
        c.set(filter);
        EXPECT_EQ(keys(alFaktury), c.expected);
    }
}

// Mode 0 searches the invoice number, mode 1 the customer's name and NIP, mode 2 the names of the
// items.
TEST_F(ListQueryTest, SearchesFindTheirRowsWithTheTextBoundNeverSpliced)
{
    struct Case
    {
        int mode;
        const char *text;
        QStringList expected;
    };
    // Percent and underscore are ordinary characters here: as wildcards "1_0" would match
    // 1/03/2026, and "5w_30" would also find "Olej 5W-30" of 5/02/2026. Case is ignored for Polish
    // letters as well, so "łódzka" finds "Łódzka Hurtownia".
    const Case cases[] = {
        {0, "/03/", {"10/03/2026", "2/03/2026", "1/03/2026"}},
        {0, "0%", {"50%/02/2026"}},
        {0, "1_0", {}},
        {0, "x' OR 1=1 --", {}},
        {1, "łódzka", {"10/03/2026", "1/03/2026", "5/02/2026"}},
        {1, "o'brien", {"2/03/2026", "50%/02/2026"}},
        {1, "50%", {"2/03/2026", "50%/02/2026"}},
        {1, "111-222", {"2/03/2026", "50%/02/2026"}},
        {1, "526-025-02-74", {"10/03/2026", "1/03/2026", "5/02/2026"}},
        {2, "FILTR", {"2/03/2026"}},
        {2, "5w_30", {"1/03/2026"}},
        {2, "5w%30", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.text);
        filter->setSearchMode(c.mode);
        filter->setSearchText(QString::fromUtf8(c.text));
        const SqlFragment select = sorting->getPreferences(alFaktury)->getSelect();
        // The typed text must not appear anywhere in the statement, whatever it holds.
        EXPECT_FALSE(select.text.contains(QString::fromUtf8(c.text)));
        // Invoice 2/03/2026 has two items matching "FILTR" and is still expected once, so the item
        // search may not multiply rows, nor hide that behind DISTINCT.
        EXPECT_FALSE(select.text.contains(QStringLiteral("DISTINCT")));
        EXPECT_EQ(keys(alFaktury), c.expected);
    }
}

// A search text longer than any stored value runs in every mode and finds nothing, up to the
// longest text the search box takes, its wildcards escaped included.
TEST_F(ListQueryTest, LongSearchTextsRunAndFindNothing)
{
    for (const int mode : {0, 1, 2}) {
        // The three texts stress different limits: plain length, letters of two bytes each in
        // UTF-8 (1500 of them make 3000 bytes), and the longest input made of characters that each
        // need an escape.
        for (const QString &text : {QString(1025, u'x'), QString(1500, u'ż'),
                                    QString(kLongestSearchText, u'%')}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(text.size()));
            filter->setSearchMode(mode);
            filter->setSearchText(text);
            EXPECT_TRUE(keys(alFaktury).isEmpty());
        }
    }
}

// K1 also has 5/02/2026, which the name alone would find; the March dates keep it out.
TEST_F(ListQueryTest, SearchWithTheFilterOnKeepsBothConditions)
{
    monthFilter(kMarch1, kMarch31);
    filter->setSearchMode(1);
    filter->setSearchText(QStringLiteral("łódzka"));
    EXPECT_EQ(keys(alFaktury), (QStringList{"10/03/2026", "1/03/2026"}));
    // The note column's sort names its table: KONTRAHENCI has a NOTATKA too.
    sorting->getPreferences(alFaktury)->setSortColumn(QString());
    EXPECT_EQ(keys(alFaktury).size(), 2);
    // Back to the issue date, so that the order of the next result is fixed again.
    sorting->getPreferences(alFaktury)->setSortColumn(QStringLiteral("DATA_WYST"));
    filter->setSearchMode(2);
    // "olej" is also found inside "Filtr oleju", which brings in 2/03/2026, while "Olej 5W-30" of
    // 5/02/2026 falls outside March.
    filter->setSearchText(QStringLiteral("olej"));
    EXPECT_EQ(keys(alFaktury), (QStringList{"2/03/2026", "1/03/2026"}));
}

// The steps build on one another: a second click on the same column turns DESC into ASC, and a
// change of column keeps the direction. A name that is not one of the list's columns changes
// neither, even when it begins with a valid one.
TEST_F(ListQueryTest, TitleClicksSortByTheListsOwnColumnsOnly)
{
    IFilterPreferences *builder = sorting->getPreferences(alFaktury);
    struct Step
    {
        const char *column;
        const char *sortColumn;
        const char *direction;
        QStringList expected;
    };
    // Sorting by number is not a text sort: going up, 5/02/2026 and 50%/02/2026 stand before the
    // March invoices, and 2/03/2026 before 10/03/2026.
    const Step steps[] = {
        {"NR_FAKTURY", "NR_FAKTURY", "DESC",
         {"10/03/2026", "2/03/2026", "1/03/2026", "50%/02/2026", "5/02/2026"}},
        {"NR_FAKTURY", "NR_FAKTURY", "ASC",
         {"5/02/2026", "50%/02/2026", "1/03/2026", "2/03/2026", "10/03/2026"}},
        {"NO_SUCH_COLUMN", "NR_FAKTURY", "ASC",
         {"5/02/2026", "50%/02/2026", "1/03/2026", "2/03/2026", "10/03/2026"}},
        {"DATA_WYST, 1; DELETE", "NR_FAKTURY", "ASC",
         {"5/02/2026", "50%/02/2026", "1/03/2026", "2/03/2026", "10/03/2026"}},
        {"DATA_WYST", "DATA_WYST", "ASC",
         {"5/02/2026", "50%/02/2026", "1/03/2026", "2/03/2026", "10/03/2026"}},
        {"ID_SPRZEDAWCY", "ID_SPRZEDAWCY", "ASC", {}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.column);
        builder->setSortColumn(QString::fromLatin1(s.column));
        EXPECT_EQ(builder->getSortColumn(), QString::fromLatin1(s.sortColumn));
        EXPECT_EQ(builder->getSortDirection(), QString::fromLatin1(s.direction));
        const QStringList rows = keys(alFaktury);
        // For ID_SPRZEDAWCY four invoices share the issuer V1, so their order among themselves is
        // left open and just the number of rows is checked.
        if (!s.expected.isEmpty())
            EXPECT_EQ(rows, s.expected);
        else
            EXPECT_EQ(rows.size(), 5);
    }
}

// Turns on the settings meant for invoices and shows that they do not reach lists whose tables are
// filtered in another way.
TEST_F(ListQueryTest, CorrectionsAndVouchersUseTheirOwnConditions)
{
    monthFilter(kMarch1, kMarch31);
    filter->setUnpaidOnly(true);
    filter->setOverdueOnly(true);
    filter->setTransferOnly(true);
    filter->setFinalOnly(true);
    filter->setBySaleDate(true);
    // Even with the sale date chosen, corrections are limited by DATA_WYST; the payment settings
    // leave no trace in the condition.
    const SqlFragment where = sorting->getListWhereClause(alFakturyKoryg);
    EXPECT_FALSE(where.text.contains(QStringLiteral("ZAPLACONA")));
    EXPECT_TRUE(where.text.contains(QStringLiteral("DATA_WYST")));
    EXPECT_EQ(keys(alFakturyKoryg, "NR_F_KORYG"), QStringList{"K/1/03/2026"});

    // Vouchers go by their own date: KP/1 is of 4 March, KP/2 of 11 February.
    EXPECT_EQ(keys(alKP, "ID"), QStringList{"KP/1"});
    // Whatever the mode, the voucher search looks at the paid document's number.
    filter->setFilterOn(false);
    // Mode 2 would look at item names for invoices. Here "5/02" is found in 5/02/2026, the
    // document KP/2 was paid for.
    filter->setSearchMode(2);
    filter->setSearchText(QStringLiteral("5/02"));
    EXPECT_EQ(keys(alKP, "ID"), QStringList{"KP/2"});
    // The search text is still set at this point, yet this list gets no condition from it.
    EXPECT_TRUE(sorting->getListWhereClause(alCorrectingNotes).text.isEmpty());
    EXPECT_EQ(sorting->getPreferences(alNone), nullptr);
}

// The first refresh opens three March rows; the second is refused, and the dataset must stay open
// with those same three instead of going empty.
TEST_F(ListQueryTest, RefusedStatementLeavesTheListAsItWas)
{
    monthFilter(kMarch1, kMarch31);
    Dataset *query = module->getQuery(0);
    ASSERT_TRUE(sorting->refresh(alFaktury, query));
    // A currency longer than the column is refused by the server.
    filter->setCurrency(QString(300, QLatin1Char('X')));
    // The refusal is told through the return value and the error text, not by an exception.
    QString error;
    EXPECT_FALSE(sorting->refresh(alFaktury, query, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(query->isActive());
    EXPECT_EQ(query->recordCount(), 3);
}

// Shows the starting values of a filter, then saves changed ones and loads them through a second
// ini object on the same file. Switches, period, issuer, customer and currency come back; dates,
// search mode and search text start afresh.
TEST(FilterData, FreshStateAndWhatSurvivesARestart)
{
    TempDataFolder folder;
    RecordingLog log;
    // The clock stands still, so that "today" is the same day when the filter is made and when it
    // is loaded again.
    FakeClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    const QString path = folder.path() + QStringLiteral("/test.ini");
    {
        // The inner block releases the first ini and filter before the file is opened again, as
        // the end of the program would.
        ReleasePtr<IIniFile> ini = createIniFile(path, &log);
        ReleasePtr<FilterDataI> fresh = createFilterData(ini.get());
        fresh->load();
        EXPECT_FALSE(fresh->isFilterOn());
        EXPECT_EQ(fresh->getPeriod(), 5);
        EXPECT_EQ(fresh->getDateFrom(), QDate(2026, 3, 15));
        EXPECT_EQ(fresh->getDateTo(), QDate(2026, 3, 15));
        EXPECT_TRUE(fresh->getVendor().isEmpty() && fresh->getPurchaser().isEmpty()
                    && fresh->getCurrency().isEmpty());
        EXPECT_FALSE(fresh->isTransferOnly() || fresh->isUnpaidOnly() || fresh->isOverdueOnly()
                     || fresh->isBySaleDate() || fresh->isFinalOnly());
        EXPECT_TRUE(fresh->isColouring());
        EXPECT_EQ(fresh->getSearchMode(), 0);

        fresh->setFilterOn(true);
        fresh->setPeriod(7);
        fresh->setDateFrom(QDate(2025, 1, 1));
        fresh->setVendor(QStringLiteral("V1"));
        fresh->setPurchaser(QStringLiteral("Łódź"));
        fresh->setCurrency(QStringLiteral("EUR"));
        fresh->setUnpaidOnly(true);
        fresh->setFinalOnly(true);
        fresh->setColouring(false);
        fresh->setSearchMode(2);
        fresh->setSearchText(QStringLiteral("olej"));
        fresh->save();
    }
    ReleasePtr<IIniFile> ini = createIniFile(path, &log);
    ReleasePtr<FilterDataI> restarted = createFilterData(ini.get());
    restarted->load();
    EXPECT_TRUE(restarted->isFilterOn());
    EXPECT_EQ(restarted->getPeriod(), 7);
    // The date set to 1 January 2025 was not kept; loading puts today in its place.
    EXPECT_EQ(restarted->getDateFrom(), QDate(2026, 3, 15));
    EXPECT_EQ(restarted->getVendor(), QStringLiteral("V1"));
    EXPECT_EQ(restarted->getPurchaser(), QStringLiteral("Łódź"));
    EXPECT_EQ(restarted->getCurrency(), QStringLiteral("EUR"));
    EXPECT_TRUE(restarted->isUnpaidOnly() && restarted->isFinalOnly());
    EXPECT_FALSE(restarted->isColouring());
    // Mode 2 and "olej" were set before the save, but a restart begins with an empty search in
    // mode 0.
    EXPECT_EQ(restarted->getSearchMode(), 0);
    EXPECT_TRUE(restarted->getSearchText().isEmpty());

    // "Inne" is never restored: its dates are not kept.
    for (const auto &[stored, loaded] : {std::pair{0, 5}, std::pair{7, 7}}) {
        // Written past the filter's own save, so that the value 0 is certain to be in the file.
        // Loading turns it into 5, the period of a fresh filter, while 7 passes unchanged.
        ini->setInt(QStringLiteral("Filtruj_0"), QStringLiteral("okres"), stored);
        restarted->load();
        EXPECT_EQ(restarted->getPeriod(), loaded) << stored;
    }
}

} // namespace

/*
 * Tests the ledger's entries, its list and its economic events against a test database. An entry
 * is built in memory and written by post, which validates it, may ask before replacing a row and
 * advances the counter in NUMERACJE only for a new entry of the current period. Messages and
 * questions are recorded by the fixture, and answers have to be queued before the call that asks.
 * Lists and event tables are shared datasets with a current row, so locating a row comes before
 * acting on it. Amounts are also tested in whole grosze, where no rounding error of a double can
 * hide.
 */
#include "SideDocumentsFixture.h"

#include <ControlsQueryInstaller.h>
#include <Dataset.h>
#include <EconomicEvents.h>
#include <LedgerRecord.h>
#include <TComboBoxTav.h>
#include <TableIndex.h>

#include <gtest/gtest.h>

namespace {

class Ledger : public SideDocumentsTest
{
protected:
    // Reads the counter as stored, so a test compares its value before and after a post instead of
    // assuming a starting number.
    QString pkpirCounter(const QString &scheme = QStringLiteral("standard"))
    {
        return scalar(
            QStringLiteral("SELECT NR_PKPIR FROM NUMERACJE WHERE ID_NUMERACJI = '%1'").arg(scheme));
    }
    // Takes the number first, unlike the LedgerRecord constructor, which begins with issuer and
    // customer. The defaults form an entry that post accepts, so a test states only the value it
    // is about.
    static LedgerRecord entry(const QString &number, double amount = 100,
                              const QString &vendor = QStringLiteral("V1"),
                              const QString &customer = QStringLiteral("K1"),
                              const QDate &date = QDate(2026, 3, 10))
    {
        return LedgerRecord(vendor, customer, number, QStringLiteral("FZ 7/2026"),
                            QStringLiteral("Zakup materiałów"), QStringLiteral("10"), amount, date);
    }
    // The entry numbers and documents of the ledger list, in list order.
    QStringList listed()
    {
        QStringList rows;
        Dataset *query = getDatabaseQuery(TableIndexes::Ksiega);
        // A closed query gives a marker row, so a list that failed to open cannot be mistaken for
        // an empty one.
        if (!query || !query->isActive())
            return {QStringLiteral("<closed>")};
        // Walks the shared dataset to its end, so the current row is lost; a test that checks the
        // position locates its row afterwards.
        for (query->first(); !query->eof(); query->next())
            rows << query->fieldByName(QStringLiteral("NR_KSIEGA"))->asString().trimmed() + u'|'
                        + query->fieldByName(QStringLiteral("NR_FAKTURY"))->asString().trimmed();
        return rows;
    }
};

// Spaces and tabs around the issuer, number, document and event are removed before storing, which
// is why the row is found under the bare number. The counter rises by one for the entry of March
// 2026 and stays for the one dated 31 December 2024.
TEST_F(Ledger, ANewEntryIsStoredTrimmedAndCountedInItsOwnPeriodOnly)
{
    const QString before = pkpirCounter();
    LedgerRecord typed(QStringLiteral(" V1 "), QStringLiteral("K1"), QStringLiteral(" 1/03/2026 "),
                       QStringLiteral("\t FZ 7/2026 \t"), QStringLiteral(" Zakup materiałów "),
                       QStringLiteral("10"), -50.25, QDate(2026, 3, 10));
    ASSERT_TRUE(typed.post()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(pkpirCounter().toInt(), before.toInt() + 1);
    EXPECT_EQ(scalar("SELECT NR_DOKUMENTU || '|' || ZDARZENIE || '|' || KOL || '|' || "
                     "ID_SPRZEDAWCY || '|' || DATA_WYST FROM KSIEGA WHERE NR_KSIEGA = '1/03/2026'"),
              "FZ 7/2026|Zakup materiałów|10|V1|2026-03-10");
    EXPECT_DOUBLE_EQ(scalar("SELECT KWOTA FROM KSIEGA WHERE NR_KSIEGA = '1/03/2026'").toDouble(),
                     -50.25);

    // An entry of an earlier period is numbered in that period: this period's count stays.
    ASSERT_TRUE(entry(QStringLiteral("9/12/2024"), 1, QStringLiteral("V1"), QStringLiteral("K1"),
                      QDate(2024, 12, 31))
                    .post());
    EXPECT_EQ(pkpirCounter().toInt(), before.toInt() + 1);
    EXPECT_TRUE(messages.questions().isEmpty());
}

// With the answer No, post returns false and the amount stays 100. With Yes, the same row takes
// all the new values, customer and date included. The counter keeps its value from the first post,
// since no number was used up.
TEST_F(Ledger, ReplacingAnEntryAsksQuestion7AndNeverMovesTheCounter)
{
    ASSERT_TRUE(entry(QStringLiteral("1/2026"), 100).post());
    const QString counter = pkpirCounter();

    // Queued ahead, because post asks its question and needs the answer before it returns.
    messages.queueAnswer(mrNo);
    EXPECT_FALSE(entry(QStringLiteral("1/2026"), 200).post());
    ASSERT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(messages.questions().front().text,
              "Rekord o podanym identyfikatorze już istnieje, czy chcesz go zastąpić?");
    EXPECT_DOUBLE_EQ(scalar("SELECT KWOTA FROM KSIEGA WHERE NR_KSIEGA = '1/2026'").toDouble(),
                     100.0);

    messages.queueAnswer(mrYes);
    LedgerRecord replacement(QStringLiteral("V1"), QStringLiteral("K2"), QStringLiteral("1/2026"),
                             QStringLiteral("R 1"), QStringLiteral("Lista płac"),
                             QStringLiteral("13"), 300, QDate(2026, 3, 12));
    EXPECT_TRUE(replacement.post());
    // KWOTA holds four decimals, so 300 reads back as 300.0000.
    EXPECT_EQ(scalar("SELECT ID_KONTRAHENTA || '|' || NR_DOKUMENTU || '|' || ZDARZENIE || '|' || "
                     "KOL || '|' || DATA_WYST || '|' || KWOTA FROM KSIEGA"),
              "K2|R 1|Lista płac|13|2026-03-12|300.0000");
    EXPECT_EQ(pkpirCounter(), counter);
}

// The number 5/2026 is taken by V2, so V1 cannot use it: post refuses with a message naming the
// owner and does not offer a replacement.
TEST_F(Ledger, AnotherIssuersEntryIsNeverReplaced)
{
    ASSERT_TRUE(
        entry(QStringLiteral("5/2026"), 100, QStringLiteral("V2"), QStringLiteral("K2")).post());
    messages.clear();
    // Yes as the default makes the test strict: were the replacement question asked after all, it
    // would be accepted and the amount of 100 would become 999.
    messages.setDefaultAnswer(mrYes);
    EXPECT_FALSE(entry(QStringLiteral("5/2026"), 999).post());
    EXPECT_TRUE(messages.questions().isEmpty());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().front().contains(u"\"V2\""))
        << messages.texts().front().toStdString();
    EXPECT_EQ(scalar("SELECT ID_SPRZEDAWCY || '|' || KWOTA FROM KSIEGA"), "V2|100.0000");
}

// Each record breaks one rule and is valid otherwise, so the message has to come from that rule. A
// number may have 25 characters and an event 50; the cases use 26 and 51.
TEST_F(Ledger, RefusedEntriesWriteNothingAndCountNothing)
{
    struct Case
    {
        const char *what;
        LedgerRecord record;
        // The refusal names the field first.
        const char *messagePart;
    };
    const QString longEvent(51, u'ż');
    const Case cases[] = {
        {"empty customer", entry("1/2026", 1, "V1", ""), "Pole \"Nabywca\": nie wybrano"},
        {"empty issuer", entry("1/2026", 1, "", "K1"), "Pole \"Sprzedawca\": nie wybrano"},
        {"unknown customer", entry("1/2026", 1, "V1", "K9"),
         "Pole \"Nabywca\": Nie znaleziono rekordu \"K9\""},
        {"unknown issuer", entry("1/2026", 1, "V9", "K1"),
         "Pole \"Sprzedawca\": Nie znaleziono rekordu \"V9\""},
        {"number of 26 characters", entry(QString(26, u'7'), 1),
         "Pole \"Numer wpisu\": numer \"77777777777777777777777777\" ma więcej niż 25 znaków"},
        {"empty number", entry("  ", 1), "Pole \"Numer wpisu\": wpisz numer"},
        {"event of 51 characters",
         LedgerRecord("V1", "K1", "2/2026", "D", longEvent, "10", 1, QDate(2026, 3, 1)),
         "Zdarzenie gospodarcze"},
        {"amount of 10 digits", entry("3/2026", 1e9), "za duża"},
    };
    const QString counter = pkpirCounter();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the count of one below means exactly one message for this
        // refusal.
        messages.clear();
        LedgerRecord record = c.record;
        EXPECT_FALSE(record.post());
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().front().contains(QString::fromUtf8(c.messagePart)))
            << messages.texts().front().toStdString();
    }
    // Checked once after the loop: a single row or counter step left by any of the cases would
    // show here.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KSIEGA"), "0");
    EXPECT_EQ(pkpirCounter(), counter);
}

// The accepted side of the limits: a number of exactly 25 characters and one with an apostrophe.
// The apostrophe is doubled only in the SQL literal of the test; load takes the number as typed.
TEST_F(Ledger, EdgeNumbersAndAmountsAreStoredAsTyped)
{
    const QString quoted = QStringLiteral("1/O'Brien/2026");
    const QString longest(25, u'9');
    ASSERT_TRUE(entry(quoted, 123456789.01).post());
    ASSERT_TRUE(entry(longest, 0.005).post());
    EXPECT_DOUBLE_EQ(
        scalar("SELECT KWOTA FROM KSIEGA WHERE NR_KSIEGA = '1/O''Brien/2026'").toDouble(),
        123456789.01);
    LedgerRecord loaded;
    ASSERT_TRUE(loaded.load(quoted));
    EXPECT_EQ(loaded.getNumber(), quoted);
    EXPECT_EQ(loaded.getDocumentNumber(), "FZ 7/2026");
    EXPECT_EQ(loaded.getEconomicEvent(), "Zakup materiałów");
    EXPECT_EQ(loaded.getColumn(), "10");
    EXPECT_EQ(loaded.getIssueDate(), QDate(2026, 3, 10));
    EXPECT_DOUBLE_EQ(loaded.getAmount(), 123456789.01);
    EXPECT_TRUE(LedgerRecord::exists(longest));
}

// A failed load must not leave a half-filled record: number and amount are still those of the
// entry built above. An empty number counts as not found.
TEST_F(Ledger, LoadingAMissingNumberLeavesTheRecordAsItWas)
{
    LedgerRecord record = entry(QStringLiteral("4/2026"), 77);
    EXPECT_FALSE(record.load(QStringLiteral("nie ma")));
    EXPECT_FALSE(record.load(QString()));
    EXPECT_EQ(record.getNumber(), "4/2026");
    EXPECT_DOUBLE_EQ(record.getAmount(), 77.0);
}

// The insert is made to fail after validation has passed. The counter must not move then, or the
// next entry would skip a number.
TEST_F(Ledger, FailedWriteIsAFailureAndCountsNothing)
{
    const QString counter = pkpirCounter();
    failWritesTo(QStringLiteral("KSIEGA"), QStringLiteral("INSERT"));
    EXPECT_FALSE(entry(QStringLiteral("1/2026"), 10).post());
    EXPECT_EQ(pkpirCounter(), counter);
    ASSERT_FALSE(messages.texts().isEmpty());
    // Told in words: the database's own text goes to the log only.
    EXPECT_TRUE(messages.texts().back().contains(u"dzienniku programu"));
    EXPECT_FALSE(messages.texts().back().contains(u"injected failure"));
}

// The list holds the invoice first, without an entry number, then the entries by length of number
// and then by text. That puts 2/2024 before 10/2024, which plain text order would not.
TEST_F(Ledger, ListShowsDocumentRowsFirstThenEntriesByNumberLength)
{
    addInvoice(QStringLiteral("FV 1/2026"), 123, 123);
    exec("UPDATE FAKTURY SET ZDARZENIE = 'Sprzedaż wyrobów, usług i towarów', KOL = '07'");
    // Inserted out of order, so the expected sequence can only come from the sorting of the query.
    for (const char *n : {"11/2024", "2/2024", "10/2024"})
        ASSERT_TRUE(entry(QString::fromLatin1(n), 1, "V1", "K1", QDate(2026, 3, 1)).post());
    // The next three entries test the limits of the list: 31 March is the last day and included, 1
    // April is outside, and V2 is another issuer. The date decides, not the year written in the
    // number.
    ASSERT_TRUE(entry("12/2024", 1, "V1", "K1", QDate(2026, 3, 31)).post());
    ASSERT_TRUE(entry("13/2024", 1, "V1", "K1", QDate(2026, 4, 1)).post());
    ASSERT_TRUE(entry("14/2024", 1, "V2", "K2", QDate(2026, 3, 5)).post());

    ASSERT_TRUE(LedgerRecord::queryPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31), "V1"));
    EXPECT_EQ(listed(), (QStringList{"|FV 1/2026", "2/2024|FZ 7/2026", "10/2024|FZ 7/2026",
                                     "11/2024|FZ 7/2026", "12/2024|FZ 7/2026"}));
    EXPECT_TRUE(LedgerRecord::locateInList("11/2024"));
    // Positions count from 1 and include the invoice row, so 11/2024 comes fourth after FV 1/2026,
    // 2/2024 and 10/2024.
    EXPECT_EQ(getDatabaseQuery(TableIndexes::Ksiega)->recNo(), 4);

    // A reversed range, an issuer that names none and one with an apostrophe list nothing.
    ASSERT_TRUE(LedgerRecord::queryPeriod(QDate(2026, 3, 31), QDate(2026, 3, 1), "V1"));
    EXPECT_TRUE(listed().isEmpty());
    ASSERT_TRUE(LedgerRecord::queryPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31), "V1' OR ''='"));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(Ledger, RemovingEntriesIsOneTransaction)
{
    for (const char *n : {"1/2026", "2/2026", "3/2026"})
        ASSERT_TRUE(entry(QString::fromLatin1(n)).post());
    EXPECT_TRUE(LedgerRecord::removeEntries({"1/2026", "3/2026"}));
    EXPECT_EQ(scalar("SELECT LIST(NR_KSIEGA) FROM KSIEGA"), "2/2026");

    // From here on deletes in KSIEGA fail, so the second removal has to return false and leave the
    // one remaining row in place.
    failWritesTo(QStringLiteral("KSIEGA"), QStringLiteral("DELETE"));
    EXPECT_FALSE(LedgerRecord::removeEntries({"2/2026"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KSIEGA"), "1");
}

// Typed text is rounded half up to the grosz and then held to the limit of 999 999 999,99. So
// 999999999,994 rounds down to the largest amount and passes, while 999999999,995 would round up
// to 1 000 000 000,00 and is refused.
TEST(LedgerAmount, TypedAmountsAreReadExactlyOrRefusedWithTheReason)
{
    // A row with ok set carries the grosze and no reason; a refused one carries part of the
    // reason, and its grosze are not compared.
    struct Case
    {
        const char *text;
        bool ok;
        qint64 grosze;
        // Part of the reason of a refusal.
        const char *why;
    };
    // A zero typed as 0,00 is accepted, but 0,001 is refused, because rounding would silently turn
    // a typed amount into nothing. A lone point is the decimal separator, as in 12.5, but a point
    // after a comma, as in 1,234.5, makes the text unreadable. Digits too many for any integer
    // still count as too large, not as no number.
    const Case cases[] = {
        {"100", true, 10000, nullptr},
        {"1 234,50", true, 123450, nullptr},
        {"1.234,50", true, 123450, nullptr},
        {"12.5", true, 1250, nullptr},
        {"-50", true, -5000, nullptr},
        {"0,00", true, 0, nullptr},
        {"0,005", true, 1, nullptr},
        {"123456789", true, 12345678900, nullptr},
        {"999 999 999,99", true, 99999999999, nullptr},
        {"-999999999,99", true, -99999999999, nullptr},
        {"999999999,994", true, 99999999999, nullptr},
        {"abc", false, 0, "nie jest liczbą"},
        {"", false, 0, "nie jest liczbą"},
        {"12a", false, 0, "nie jest liczbą"},
        {"1,2,3", false, 0, "nie jest liczbą"},
        {"1,234.5", false, 0, "nie jest liczbą"},
        {"0,001", false, 0, "mniejsza niż pół grosza"},
        {"-0,004", false, 0, "mniejsza niż pół grosza"},
        {"1 000 000 000", false, 0, "jest za duża"},
        {"999999999,995", false, 0, "jest za duża"},
        {"99 999 999 999 999,99", false, 0, "jest za duża"},
        {"123456789012345", false, 0, "jest za duża"},
        {"99999999999999999999999", false, 0, "jest za duża"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted case yields -1, so a value that was never written fails the comparison.
        qint64 value = -1;
        QString reason;
        EXPECT_EQ(LedgerRecord::readAmount(QString::fromUtf8(c.text), &value, &reason), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.grosze);
        } else {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.why))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(u"Wpis nie został zapisany.")) << reason.toStdString();
        }
    }
}

// The largest amounts go to the database and come back to the grosz.
TEST_F(Ledger, TheLargestAmountsAreStoredAndLoadedExactly)
{
    // Shown exactly, the thousands apart.
    const struct
    {
        qint64 grosze;
        const char *shown;
    } cases[] = {{Q_INT64_C(99999999999), "999 999 999,99"},
                 {Q_INT64_C(-99999999999), "-999 999 999,99"},
                 {Q_INT64_C(1), "0,01"},
                 {Q_INT64_C(12345678901), "123 456 789,01"}};
    for (const auto &c : cases) {
        const qint64 grosze = c.grosze;
        SCOPED_TRACE(grosze);
        // Each round uses the number 1/2026 again; without the delete, the next post would find
        // the row and ask about replacing it.
        exec(QStringLiteral("DELETE FROM KSIEGA"));
        LedgerRecord record = entry(QStringLiteral("1/2026"));
        // Replaces the amount of 100 from the helper with whole grosze, so no double stands
        // between the case and the record.
        record.setAmountInGrosze(grosze);
        ASSERT_TRUE(record.post()) << messages.texts().join(u'\n').toStdString();
        // Compared as text, since a comparison of doubles could let a small deviation through.
        const QString text = scalar("SELECT CAST(KWOTA AS VARCHAR(30)) FROM KSIEGA");
        // The sign is written apart, because in C++ the remainder of a negative number is
        // negative: -99999999999 % 100 is -99 and would put a second minus after the point.
        const qint64 magnitude = grosze < 0 ? -grosze : grosze;
        // Built from integers alone: 12345678901 gives 123456789, a point and 01, and the closing
        // 00 fills the four decimals of the column.
        EXPECT_EQ(text, QStringLiteral("%1%2.%3")
                                .arg(grosze < 0 ? QStringLiteral("-") : QString())
                                .arg(magnitude / 100)
                                .arg(magnitude % 100, 2, 10, QLatin1Char('0'))
                            + QStringLiteral("00"));
        LedgerRecord loaded;
        ASSERT_TRUE(loaded.load(QStringLiteral("1/2026")));
        EXPECT_EQ(loaded.getAmountText(), QString::fromUtf8(c.shown));
    }
    // Beyond 999 999 999,99 nothing is written, and the refusal names the field.
    LedgerRecord tooLarge = entry(QStringLiteral("2/2026"));
    // One grosz above the largest amount accepted in the loop.
    tooLarge.setAmountInGrosze(Q_INT64_C(100000000000));
    messages.clear();
    EXPECT_FALSE(tooLarge.post());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().front().contains(QStringLiteral("Pole \"Kwota\"")))
        << messages.texts().front().toStdString();
    EXPECT_TRUE(messages.texts().front().contains(QStringLiteral("jest za duża")))
        << messages.texts().front().toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KSIEGA WHERE NR_KSIEGA = '2/2026'"), "0");
}

class Events : public SideDocumentsTest
{
protected:
    // Reads the events from the database itself, not from the shared table, so a change is seen
    // only if it was really stored. The order is fixed to make lists comparable before and after a
    // call.
    QStringList stored()
    {
        return scalar("SELECT LIST(IDENT, '|') FROM (SELECT IDENT FROM ZDARZENIA ORDER BY "
                      "LOWER(IDENT))")
            .split(u'|');
    }
};

TEST_F(Events, AFreshDatabaseOffersTheSixEventsInCollationOrder)
{
    installControlsQueryReader();
    TComboBoxTav combo;
    fillEconomicEventCombo(&combo);
    // Spłata before Sprzedaż proves the Polish collation: there ł sorts before r, while by
    // character code it would come after.
    EXPECT_EQ(combo.itemTexts(),
              (QStringList{"Kupno wyrobów, usług i towarów", "Lista płac",
                           "Spłata kredytu bankowego", "Sprzedaż wyrobów, usług i towarów",
                           "Zakup materiałów", "Zakup środków trwałych"}));
    EXPECT_EQ(combo.currentText(), "Kupno wyrobów, usług i towarów");

    // A stored text stays selected; a text no longer stored gives way to the first event.
    combo.setCurrentText(QStringLiteral("Lista płac"));
    // Filling again replaces the items, yet the selection survives as long as its text is still
    // among them.
    fillEconomicEventCombo(&combo);
    EXPECT_EQ(combo.currentText(), "Lista płac");
    exec("DELETE FROM ZDARZENIA WHERE IDENT = 'Lista płac'");
    fillEconomicEventCombo(&combo);
    EXPECT_EQ(combo.currentText(), "Kupno wyrobów, usług i towarów");
}

// Blank, known and overlong texts are refused with one message each and leave the table as it was.
// Spaces around a text do not make it a new event.
TEST_F(Events, DuplicateEmptyAndOverlongEventsAreRefused)
{
    const QStringList before = stored();
    struct Case
    {
        QString text;
        const char *messagePart;
    };
    const Case cases[] = {
        {QStringLiteral("   "), "nie może być puste"},
        {QStringLiteral("Lista płac"), "już istnieje"},
        {QStringLiteral(" Lista płac "), "już istnieje"},
        {QString(51, u'ś'), "najwyżej 50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.messagePart);
        messages.clear();
        EXPECT_FALSE(appendEconomicEvent(c.text));
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().front().contains(QString::fromUtf8(c.messagePart)));
    }
    EXPECT_EQ(stored(), before);

    EXPECT_TRUE(appendEconomicEvent(QStringLiteral("Zwrot za 'paliwo'")));
    // Fifty letters of two bytes each in UTF-8 are accepted, so the limit counts characters and
    // not bytes.
    EXPECT_TRUE(appendEconomicEvent(QString(50, u'ą')));
    EXPECT_EQ(stored().size(), before.size() + 2);
    Dataset *table = getDatabaseTable(TableIndexes::Zdarzenia);
    ASSERT_TRUE(table && table->isActive());
    // After an append the new event is the current row of the shared table.
    EXPECT_EQ(table->fieldByName("IDENT")->asString(), QString(50, u'ą'));
}

// The delete function takes no argument and acts on the current row of the shared table, so the
// row is located before each call. A decline returns false and deletes nothing.
TEST_F(Events, DeletingAsksQuestion6AndADeclineKeepsTheRow)
{
    refreshEconomicEvents();
    Dataset *table = getDatabaseTable(TableIndexes::Zdarzenia);
    ASSERT_TRUE(table && table->locate("IDENT", QStringLiteral("Lista płac")));
    messages.queueAnswer(mrNo);
    EXPECT_FALSE(deleteEconomicEvent());
    EXPECT_TRUE(stored().contains("Lista płac"));
    messages.queueAnswer(mrYes);
    // Located again, so the second attempt surely meets the same event whatever the first did to
    // the position.
    ASSERT_TRUE(table->locate("IDENT", QStringLiteral("Lista płac")));
    EXPECT_TRUE(deleteEconomicEvent());
    EXPECT_FALSE(stored().contains("Lista płac"));
    ASSERT_EQ(messages.questions().size(), 2);
    EXPECT_EQ(messages.questions().front().text, "Czy na pewno usunąć wybrany rekord?");
}

// The two defaults live outside any object and outlast a test. They are cleared at the start to
// have a known state and at the end so that later tests do not find these texts.
TEST(EventDefaults, EmptyUntilSetThenCopies)
{
    setDefaultSalesEconomicEvent(QString());
    setDefaultPurchaseEconomicEvent(QString());
    EXPECT_TRUE(getDefaultSalesEconomicEvent().isEmpty());
    setDefaultSalesEconomicEvent(QStringLiteral("Sprzedaż wyrobów, usług i towarów"));
    setDefaultPurchaseEconomicEvent(QStringLiteral("Kupno wyrobów, usług i towarów"));
    // Both are read after both were set, which shows that the sales and purchase defaults are kept
    // apart.
    EXPECT_EQ(getDefaultSalesEconomicEvent(), "Sprzedaż wyrobów, usług i towarów");
    EXPECT_EQ(getDefaultPurchaseEconomicEvent(), "Kupno wyrobów, usług i towarów");
    setDefaultSalesEconomicEvent(QString());
    setDefaultPurchaseEconomicEvent(QString());
}

} // namespace

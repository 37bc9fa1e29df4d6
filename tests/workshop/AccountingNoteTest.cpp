/*
 * Tests accounting notes against a database: posting, replacing, deleting, numbering, list order
 * and printing. The fixture loads issuer V1 and receiver K1, and its helper posts notes between
 * them; the tests then read the rows of NOTYKSG and the NR_NK counter directly with SQL. A row and
 * its counter have to move together, so refused and failed operations are checked for leaving both
 * as they were. Answers to questions are queued before the call that may ask them.
 */
#include "SideDocumentsFixture.h"

#include <AccountingNote.h>
#include <Purchaser.h>
#include <DataAccess.h>
#include <Numeration.h>
#include <TFormDatabase.h>
#include <Vendor.h>

#include <gtest/gtest.h>

namespace {

class AccountingNotes : public SideDocumentsTest
{
protected:
    void SetUp() override
    {
        SideDocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the loads below would run on a setup that isn't complete.
        if (IsSkipped() || HasFatalFailure())
            return;
        vendor->load(QStringLiteral("V1"), false);
        purchaser->load(QStringLiteral("K1"), false);
    }

    // Posts a note from V1 to K1 with nothing credited and tells whether it was stored. Each call
    // builds a new note, so posting a number again meets the stored row and not an earlier object.
    bool post(const QString &number, double charged, const QDate &date = QDate(2026, 3, 15),
              const QString &content = QStringLiteral("Kara umowna"))
    {
        AccountingNote note(&settings, number, vendor.get(), purchaser.get(), 0, charged, content,
                            date);
        return note.post();
    }
    // The counter holds the next number to give, as text: "1" before any note, "2" once 1/03/2026
    // is posted.
    QString counter(const QString &scheme = QStringLiteral("standard"))
    {
        return scalar(
            QStringLiteral("SELECT NR_NK FROM NUMERACJE WHERE ID_NUMERACJI = '%1'").arg(scheme));
    }

    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
};

TEST_F(AccountingNotes, ANewNoteIsStoredTrimmedAndCountedOnce)
{
    // Number and content carry spaces on both sides; the queries below look for the number without
    // them and expect the content trimmed.
    AccountingNote note(&settings, QStringLiteral(" 1/03/2026 "), vendor.get(), purchaser.get(),
                        12.5, 100, QStringLiteral("  Obciążenie za naprawę  "),
                        QDate(2026, 3, 15));
    ASSERT_TRUE(note.post()) << logger.errors.join(u'\n').toStdString();
    EXPECT_EQ(scalar("SELECT TRESC FROM NOTYKSG WHERE NR_NK = '1/03/2026'"),
              QStringLiteral("Obciążenie za naprawę"));
    EXPECT_EQ(scalar("SELECT WYSTAWCA || '|' || ODBIORCA FROM NOTYKSG"), QStringLiteral("V1|K1"));
    EXPECT_EQ(scalar("SELECT UZNAJE FROM NOTYKSG").toDouble(), 12.5);
    EXPECT_EQ(counter(), QStringLiteral("2"));

    // Loaded into a fresh note by number alone, so the amounts, date and issuer checked below come
    // from the database and not from the note just posted.
    AccountingNote loaded(&settings);
    ASSERT_TRUE(loaded.load(QStringLiteral("1/03/2026")));
    EXPECT_EQ(loaded.getChargedAmount(), 100.0);
    EXPECT_EQ(loaded.getCreditedAmount(), 12.5);
    EXPECT_EQ(loaded.getDate(), QDate(2026, 3, 15));
    EXPECT_EQ(loaded.getVendor()->getIdent(), QStringLiteral("V1"));
}

TEST_F(AccountingNotes, ReplacingAsksAndAnEarlierMonthDoesNotCount)
{
    ASSERT_TRUE(post(QStringLiteral("1/03/2026"), 10));
    // The answer must wait in the queue before post asks whether to replace the note. With "no"
    // the post fails and the amount stays 10; with "yes" it becomes 20.
    messages.queueAnswer(mrNo);
    EXPECT_FALSE(post(QStringLiteral("1/03/2026"), 20));
    EXPECT_EQ(scalar("SELECT OBCIAZA FROM NOTYKSG").toDouble(), 10.0);
    messages.queueAnswer(mrYes);
    EXPECT_TRUE(post(QStringLiteral("1/03/2026"), 20));
    EXPECT_EQ(scalar("SELECT OBCIAZA FROM NOTYKSG").toDouble(), 20.0);
    // A replaced note keeps its number, so the counter stays where the first post put it and isn't
    // moved to 3.
    EXPECT_EQ(counter(), QStringLiteral("2"));
    // Number 7 is higher than the counter, but it belongs to February, so the counter of the
    // current month stays at 2.
    EXPECT_TRUE(post(QStringLiteral("7/02/2026"), 5, QDate(2026, 2, 10)));
    EXPECT_EQ(counter(), QStringLiteral("2"));
}

TEST_F(AccountingNotes, AnotherIssuersNumberIsNeverReplaced)
{
    SmartRef<Vendor> second = SmartRef<Vendor>::adopt(new Vendor);
    second->load(QStringLiteral("V2"), false);
    AccountingNote theirs(&settings, QStringLiteral("1/2026"), second.get(), purchaser.get(), 0, 7,
                          QStringLiteral("x"), QDate(2026, 3, 15));
    ASSERT_TRUE(theirs.post());
    // A "yes" is ready, yet the post must fail without asking: the number belongs to V2, and the
    // empty list of questions shows that the answer was never used.
    messages.queueAnswer(mrYes);
    EXPECT_FALSE(post(QStringLiteral("1/2026"), 99));
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(scalar("SELECT WYSTAWCA FROM NOTYKSG"), QStringLiteral("V2"));
}

TEST_F(AccountingNotes, BadInputIsRefusedBeforeAnythingIsWritten)
{
    // Content of 1001 characters is refused with a message naming the field; below, a number of 31
    // characters is refused as well.
    EXPECT_FALSE(post(QStringLiteral("1/03/2026"), 1, QDate(2026, 3, 15), QString(1001, u'x')));
    EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("Treść noty")));
    EXPECT_FALSE(post(QString(31, u'9'), 1));
    // The issuer object stays loaded while its row is deleted, so this post can only fail if the
    // issuer is looked up in the database again.
    exec(QStringLiteral("DELETE FROM SPRZEDAWCY WHERE IDENT = 'V1'"));
    messages.clear();
    EXPECT_FALSE(post(QStringLiteral("1/03/2026"), 1));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Pole \"Wystawca\": Nie znaleziono rekordu \"V1\". "
                                         "Dokument nie został zapisany.")});
    // Checked once for the three refusals together: no row was stored and the counter still offers
    // number 1.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM NOTYKSG"), QStringLiteral("0"));
    EXPECT_EQ(counter(), QStringLiteral("1"));
}

TEST_F(AccountingNotes, AFailedWriteLeavesRowAndCounterAsBefore)
{
    failWritesTo(QStringLiteral("NOTYKSG"), QStringLiteral("INSERT"));
    EXPECT_FALSE(post(QStringLiteral("1/03/2026"), 10));
    // The user is pointed to the program's log, and the database's own error text must not appear
    // in the message.
    EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("dzienniku programu")));
    EXPECT_FALSE(messages.texts().last().contains(QStringLiteral("injected failure")));
    EXPECT_EQ(counter(), QStringLiteral("1"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM NOTYKSG"), QStringLiteral("0"));
}

TEST_F(AccountingNotes, DeletingTheNewestNotesGivesTheirNumbersBackInOneStep)
{
    ASSERT_TRUE(post(QStringLiteral("1/03/2026"), 10));
    ASSERT_TRUE(post(QStringLiteral("2/03/2026"), 10));
    ASSERT_TRUE(post(QStringLiteral("3/03/2026"), 10));
    ASSERT_EQ(counter(), QStringLiteral("4"));
    // Both notes go in one call, newest first. Only 1/03/2026 remains, so the counter goes back
    // from 4 to 2 and not just by one.
    ASSERT_TRUE(AccountingNote::remove({QStringLiteral("3/03/2026"), QStringLiteral("2/03/2026")}));
    EXPECT_EQ(counter(), QStringLiteral("2"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM NOTYKSG"), QStringLiteral("1"));

    // A deletion the database refuses deletes nothing and rewinds nothing.
    failWritesTo(QStringLiteral("NUMERACJE"));
    // The write made to fail is the counter's and not the row's, so the note can only survive if
    // both are undone together.
    EXPECT_FALSE(AccountingNote::remove({QStringLiteral("1/03/2026")}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM NOTYKSG"), QStringLiteral("1"));
    EXPECT_EQ(counter(), QStringLiteral("2"));
}

// A back-dated note follows its month's notes as they stand: a number typed by hand counts, and
// the last notes deleted give their numbers again; the months read are kept, and a deletion or a
// moved date takes its month away so it is read again.
TEST_F(AccountingNotes, BackDatedNotesFollowTheirMonthAsItStands)
{
    const QDate february(2026, 2, 20);
    // Takes the number the scheme proposes for the date, posts a note with it and checks that the
    // note kept it. The scheme is loaded anew each time, so what is known of a month comes from
    // the database.
    const auto proposeAndPost = [&](const QDate &date) {
        Numeration scheme;
        scheme.load(QStringLiteral("standard"));
        const QString proposal = scheme.numberForDate(DocumentTypes(17), date,
                                                      QStringLiteral("K1"), QStringLiteral("V1"));
        AccountingNote note(&settings, proposal, vendor.get(), purchaser.get(), 0, 10,
                            QStringLiteral("Kara umowna"), date);
        // Must be set before post, which is where the note's number is settled.
        note.setProposedNumber(true);
        EXPECT_TRUE(note.post()) << messages.texts().join(u'\n').toStdString();
        EXPECT_EQ(note.getNumber(), proposal);
        return note.getNumber();
    };
    const auto kept = [&] {
        return scalar("SELECT NAJWYZSZY FROM NUMERACJE_OKRESY WHERE ID_NUMERACJI = 'standard' "
                      "AND LICZNIK = 'NR_NK:NOTYKSG' AND MIESIAC = '2026-02-01'");
    };
    EXPECT_EQ(proposeAndPost(february), QStringLiteral("1/02/2026"));
    EXPECT_EQ(proposeAndPost(february), QStringLiteral("2/02/2026"));
    EXPECT_EQ(proposeAndPost(february), QStringLiteral("3/02/2026"));
    EXPECT_EQ(kept(), QStringLiteral("3"));
    ASSERT_TRUE(AccountingNote::remove({QStringLiteral("3/02/2026")}));
    EXPECT_EQ(kept(), QStringLiteral("<none>"));
    // With the kept value gone, the month is read again: its highest note is 2, so 3 is proposed
    // once more.
    EXPECT_EQ(proposeAndPost(february), QStringLiteral("3/02/2026"));
    ASSERT_TRUE(post(QStringLiteral("7/02/2026"), 5, february));
    // The proposal follows the highest number in the month, so after the typed 7 it is 8; the gap
    // from 4 to 6 isn't filled.
    EXPECT_EQ(proposeAndPost(february), QStringLiteral("8/02/2026"));
    EXPECT_EQ(kept(), QStringLiteral("8"));
    // The current month counts on; nothing told anywhere.
    EXPECT_EQ(proposeAndPost(QDate(2026, 3, 15)), QStringLiteral("1/03/2026"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(AccountingNotes, ListOrders)
{
    const struct
    {
        const char *field;
        // Length is compared before text because numbers are stored as text: by text alone
        // "9/2026" would stand above "10/2026" in descending order. A name that is no field of the
        // list, as in the last case, gets this default order and doesn't become part of the SQL.
        const char *order;
    } cases[] = {{"NR_NK", "extract (year from DATA_WY) DESC, extract (month from DATA_WY) DESC, "
                           "extract (day from DATA_WY) DESC, char_length(trim(NR_NK)) DESC, "
                           "trim(NR_NK) DESC"},
                 {"WYSTAWCA", "lower(WYSTAWCA)"},
                 {"OBCIAZA", "OBCIAZA"},
                 {"1; DROP TABLE NOTYKSG", "extract (year from DATA_WY) DESC, extract (month "
                                           "from DATA_WY) DESC, extract (day from DATA_WY) "
                                           "DESC, char_length(trim(NR_NK)) DESC, trim(NR_NK) "
                                           "DESC"}};
    for (const auto &c : cases)
        EXPECT_EQ(AccountingNote::listOrderFor(QString::fromUtf8(c.field)),
                  QString::fromUtf8(c.order));

    ASSERT_TRUE(post(QStringLiteral("9/2026"), 1));
    ASSERT_TRUE(post(QStringLiteral("10/2026"), 2));
    ASSERT_TRUE(post(QStringLiteral("1/2026"), 3, QDate(2026, 3, 16)));
    AccountingNote::setListOrder(QStringLiteral("DATA_WY"));
    Dataset *list = getDatabaseQuery(24);
    ASSERT_TRUE(list);
    QStringList numbers;
    DataAccessI::Ptr rows = DataAccessI::openQueryAccess(24, QString(), false);
    ASSERT_TRUE(rows);
    for (rows->first(); !rows->eof(); rows->next())
        numbers << rows->getString(QStringLiteral("NR_NK")).trimmed();
    // The note of 16 March leads although its number is lowest. The other two share 15 March,
    // where "10/2026" with seven characters comes before "9/2026" with six.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1/2026"), QStringLiteral("10/2026"),
                                    QStringLiteral("9/2026")}));
}

TEST_F(AccountingNotes, PrintoutAmountsAccountsAndFileName)
{
    AccountingNote note(&settings, QStringLiteral("5/2026"), vendor.get(), purchaser.get(), 12.5,
                        100, QStringLiteral("Obciążamy Państwa kosztami holowania."),
                        QDate(2026, 3, 15));
    // The slash of the number can't stand in a file name, so 5/2026 becomes 5_2026; the receiver's
    // name is joined with underscores too.
    EXPECT_EQ(note.fileName(), QStringLiteral("Nota_księgowa_5_2026_Nowak_S_A"));
    const QString file = print(note, QStringLiteral("AccountingNote"));
    EXPECT_EQ(printed(rtFrxAccountingNote, "MemoNumber"), QStringLiteral("Nota księgowa nr 5/2026"));
    // The first amount is the charged 100, the second the credited 12.5; neither is padded to two
    // decimals.
    EXPECT_EQ(printed(rtFrxAccountingNote, "MemoAmount0"), QStringLiteral("100 zł"));
    EXPECT_EQ(printed(rtFrxAccountingNote, "MemoAmount1"), QStringLiteral("12,5 zł"));
    EXPECT_TRUE(printed(rtFrxAccountingNote, "mBankAccount1").contains(QStringLiteral("1090")));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Obciążamy Państwa kosztami holowania.")))
        << text.toStdString();

    // The receiver's default account alone.
    exec(QStringLiteral("INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('B9', "
                        "'mBank', '11 1140 2004 0000 3002 0135 5387')"));
    exec(QStringLiteral("UPDATE KONTRAHENCI SET DOMYSLNE_KONTO = 'B9' WHERE IDENT = 'K1'"));
    // The receiver was loaded before the update, so it is loaded again to pick up its new default
    // account.
    purchaser->load(QStringLiteral("K1"), false);
    AccountingNote withAccount(&settings, QStringLiteral("6/2026"), vendor.get(), purchaser.get(),
                               0, 1, QStringLiteral("x"), QDate(2026, 3, 15));
    print(withAccount, QString());
    EXPECT_TRUE(printed(rtFrxAccountingNote, "mBankAccount1").contains(QStringLiteral("1140")));
    // With a default account set, only that one is printed and the second line is left out.
    EXPECT_EQ(printed(rtFrxAccountingNote, "mBankAccount2"), QStringLiteral("<not printed>"));
}

// Amounts get a decimal comma, no padding zeros and no thousands separator: 1234.56 gives
// "1234,56" and 100 gives "100".
TEST(AccountingNoteText, GeneralDecimals)
{
    EXPECT_EQ(generalDecimalText(100), QStringLiteral("100"));
    EXPECT_EQ(generalDecimalText(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(generalDecimalText(0), QStringLiteral("0"));
    EXPECT_EQ(generalDecimalText(1234.56), QStringLiteral("1234,56"));
}

} // namespace

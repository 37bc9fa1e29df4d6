/*
 * Checks how a numbering scheme turns a counter, a date and a document kind into a number, reads
 * the counter back out of a number, and keeps its counters in the NUMERACJE table. The first tests
 * work on schemes built in memory. Those on NumerationDb write rows straight with SQL, call the
 * scheme, then read the table again, so that a stored counter and the scheme's loaded copy can be
 * told apart. Many expected values rest on the test's today, 15 March 2026: a date in March uses
 * the counter, an earlier month the numbers stored for it.
 */
#include "DocumentsDbFixture.h"
#include "TestDocuments.h"

#include <Attachment.h>
#include <ControlsQueryInstaller.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <Statement.h>
#include <TavComboBox.h>
#include <Transaction.h>

#include <gtest/gtest.h>

namespace {

// The arguments after the type follow the order correction, pro forma, advance, so kind(12, 0, 1)
// is type 12 with proForma 1 and kind(34, 0, 0, 2) is type 34 with advanceKind 2.
DocumentTypes kind(int type, int correctionKind = 0, int proForma = 0, int advanceKind = 0)
{
    DocumentTypes t(type);
    t.correctionKind = correctionKind;
    t.proForma = proForma;
    t.advanceKind = advanceKind;
    return t;
}

// One row of the table below. The name becomes part of the test's name, so two names must still
// differ once their punctuation and spaces are turned into underscores.
struct FormatCase
{
    const char *name;
    const char *format;
    DocumentTypes kind;
    // Matters for type 8 in the table: false gives the suffix /U, true gives the plain number.
    bool commonEu;
    const char *number;
};

// Counters all 7, dated 2026-03-05.
const FormatCase formatCases[] = {
    {"invoice", "#N/#MM/#YYYY", kind(0), false, "7/03/2026"},
    {"receipt", "#N/#MM/#YYYY", kind(7), false, "7/03/2026/PAR"},
    {"final advance", "#N/#MM/#YYYY", kind(34, 0, 0, 2), false, "7/03/2026/ZALK"},
    {"continued advance", "#N/#MM/#YYYY", kind(6, 0, 0, 1), false, "7/03/2026/ZAL"},
    {"padded counter and short year", "FV/#NNN/#YY", kind(0), false, "FV/007/26"},
    {"pro-forma export", "#N/#MM/#YYYY", kind(12, 0, 1), false, "7/03/2026/pro"},
    {"export", "#N/#MM/#YYYY", kind(12), false, "7/03/2026/E"},
    {"receipt correction", "#N/#MM/#YYYY", kind(7, 1), false, "7/03/2026/KOR"},
    {"correction of unspecified kind", "#N/#MM/#YYYY", kind(254), false, "7/03/2026/KOR"},
    {"RR correction", "#N/#MM/#YYYY", kind(32, 3), false, "7/03/2026/RR/KOR"},
    {"EU apart", "#N/#MM/#YYYY", kind(8), false, "7/03/2026/U"},
    {"foreign-language", "#N/#MM/#YYYY", kind(31), false, "7/03/2026/Z"},
    {"EU together", "#N/#MM/#YYYY", kind(8), true, "7/03/2026"},
    {"internal", "#N/#MM/#YYYY", kind(3), false, "7/03/2026/W"},
    {"RR", "#N/#MM/#YYYY", kind(33), false, "7/03/2026/RR"},
    {"purchase", "#N/#MM/#YYYY", kind(11), false, "7/03/2026/ZAK"},
    {"cash-in", "#N/#MM/#YYYY", kind(20), false, "7/03/2026/KP"},
    {"order", "#N/#MM/#YYYY", kind(13), false, "7/03/2026"},
    {"trailing hash kept", "#N/#MM#", kind(0), false, "7/03#"},
    {"no token", "FAKTURA", kind(0), false, "FAKTURA"},
    {"unknown token passes through the date formatter", "#N-#Q", kind(0), false, "7-q"},
    {"lower-case tokens", "#n/#mm/#yyyy", kind(0), false, "7/03/2026"},
    {"cut to 25 characters", "FAKTURA-SPRZEDAZY-#N/#MM/#YYYY", kind(0), false,
     "FAKTURA-SPRZEDAZY-7/03/20"},
};

class NumberFormat : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(NumberFormat, KindSuffixAndTokens)
{
    const FormatCase &c = GetParam();
    std::array<int, Numeration::CounterCount> counters;
    // With the same value in every counter the cases check tokens and suffixes, not which counter
    // a kind draws on.
    counters.fill(7);
    const Numeration scheme(QStringLiteral("s"), QString::fromUtf8(c.format), QString(), counters,
                            true, c.commonEu);
    EXPECT_EQ(scheme.formatNumber(c.kind, QDate(2026, 3, 5), QString()),
              QString::fromUtf8(c.number));
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberFormat, ::testing::ValuesIn(formatCases),
                         [](const auto &testCase) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter name, so "pro-forma export" becomes "pro_forma_export".
                             std::string name = testCase.param.name;
                             // The cast below is needed because isalnum is undefined for a
                             // negative char.
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// This static reading knows the format but neither the kind nor the date; -1 means that no counter
// was found.
TEST(Numeration, CounterReadBackAtThePositionOfTheCounterToken)
{
    EXPECT_EQ(Numeration::parseCounter(QStringLiteral("FV/5/2026"), QStringLiteral("FV/#N/#YYYY")),
              5);
    EXPECT_EQ(
        Numeration::parseCounter(QStringLiteral("12/03/2026"), QStringLiteral("#N/#MM/#YYYY")), 12);
    // "X" stands where the counter should be and is no number.
    EXPECT_EQ(Numeration::parseCounter(QStringLiteral("X/03/2026"), QStringLiteral("#N/#MM/#YYYY")),
              -1);
    // The token begins at index 6 of the format, and "7/2026" has no character left there.
    EXPECT_EQ(Numeration::parseCounter(QStringLiteral("7/2026"), QStringLiteral("#YYYY/#N")), -1);
    EXPECT_EQ(Numeration::parseCounter(QStringLiteral("7"), QStringLiteral("FAKTURA")), -1);
}

// The counter is read back by the format's layout, whatever digits stand beside it, so the
// next number always follows the stored one; a format whose counter cannot be read back is
// refused.
TEST(Numeration, CounterReadBackByTheFormatsLayout)
{
    // The counter is the expected result, -1 where the number does not fit the format, the kind's
    // suffix or the date.
    struct Case
    {
        const char *format;
        DocumentTypes kind;
        const char *number;
        int counter;
    };
    // The date settles the digits around the counter: with #N#MM in April, "904" must end in 04,
    // which leaves 9, while "1005" ends in 05 and is refused.
    const QDate april(2026, 4, 9);
    // The width of #NNN is a minimum. After 202604 the rest "009" reads as 9 and "1000" as 1000,
    // but "09" is too short and gives -1. The suffix counts as well: type 7 needs /PAR, so a bare
    // "7/04/2026" is not one of its numbers.
    const Case cases[] = {
        {"#YYYY#MM#NNN", kind(17), "202604009", 9},
        {"#YYYY#MM#NNN", kind(17), "202604010", 10},
        {"#YYYY#MM#NNN", kind(17), "2026041000", 1000},
        {"#N#MM", kind(17), "904", 9},
        {"#N#MM", kind(17), "1004", 10},
        {"#N#MM", kind(0), "12304", 123},
        {"A#YYYY-#NNN-#MM", kind(20), "A2026-1000-04/KP", 1000},
        {"FV/#YYYY/#MM/#N", kind(0, 1), "FV/2026/04/100/KOR", 100},
        {"#N/#MM/#YYYY", kind(7), "99/04/2026/PAR", 99},
        // Not a number of this format or date: no counter.
        {"#N/#MM/#YYYY", kind(0), "7/03/2026", -1},
        {"#YYYY#MM#NNN", kind(17), "20260409", -1},
        {"#N#MM", kind(17), "1005", -1},
        {"#N/#MM/#YYYY", kind(7), "7/04/2026", -1},
    };
    for (const Case &c : cases) {
        Numeration scheme(QStringLiteral("s"), QString::fromLatin1(c.format), QString());
        EXPECT_EQ(scheme.counterOf(c.kind, QString::fromLatin1(c.number), april, QString()),
                  c.counter)
            << c.format << " " << c.number;
    }
    // An empty text means that the format is accepted. Tokens may touch the counter on both sides,
    // as in #MM#N#YY, because their own width is fixed.
    for (const char *format :
         {"#YYYY#MM#NNN", "#N#MM", "#N/#MM/#YYYY", "A#YYYY-#NNN-#MM", "FV/#NNN/#YY", "#MM#N#YY"})
        EXPECT_TRUE(Numeration::unreadableCounterText(QString::fromLatin1(format)).isEmpty())
            << format;
    // The first format has no counter at all. In the second, 20 letters, a slash, the year and
    // another slash take 26 characters, so a number cut to 25 would lose its counter.
    for (const char *format : {"#MM/#YYYY", "WARSZTAT-SAMOCHODOWY/#YYYY/#N"})
        EXPECT_TRUE(Numeration::unreadableCounterText(QString::fromLatin1(format))
                        .startsWith(QStringLiteral("Z numerów w formacie \"")))
            << format;
}

// Base of the tests that need stored documents and the NUMERACJE table.
class NumerationDb : public DocumentsDbTest
{
protected:
    // Inserts the row directly, without the save of a document, so no counter moves. The number
    // goes into the SQL text as it stands and must hold no apostrophe. A failed assertion here
    // ends only this helper, not the calling test, though the test still counts as failed.
    void store(const QString &number, int type, const QDate &date)
    {
        const QString error = exec(
            QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, RODZAJ, DATA_WYST) "
                           "VALUES ('%1', 'V1', %2, '%3')")
                .arg(number)
                .arg(type)
                .arg(date.toString(Qt::ISODate)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
};

TEST_F(NumerationDb, BackDatedNumberFollowsTheStoredNumbersOfItsMonth)
{
    Numeration scheme;
    ASSERT_TRUE(scheme.load(QStringLiteral("standard")));
    // Set well above the stored February numbers, so that a result shows whether it came from the
    // counter (9) or from the stored rows.
    scheme.setCounter(Numeration::AktualnyNumer, 9);
    store(QStringLiteral("2/02/2026"), 0, QDate(2026, 2, 3));
    store(QStringLiteral("3/02/2026"), 0, QDate(2026, 2, 10));
    // Does not fit the scheme's format, so its 99 must not push the next number to 100.
    store(QStringLiteral("ręcznie 99"), 0, QDate(2026, 2, 20));
    store(QStringLiteral("5/02/2026/PAR"), 7, QDate(2026, 2, 25));
    store(QStringLiteral("7/12/2025"), 0, QDate(2025, 12, 20));
    struct Case
    {
        const char *name;
        DocumentTypes kind;
        QDate date;
        const char *number;
    };
    // February's invoices end at 3, so the next is 4. The receipt 5/02/2026/PAR counts only among
    // receipts and gives 6. December 2025 goes from 7 to 8, and January, with nothing stored,
    // begins at 1.
    const Case cases[] = {
        {"previous month", kind(0), QDate(2026, 2, 28), "4/02/2026"},
        {"receipts apart", kind(7), QDate(2026, 2, 28), "6/02/2026/PAR"},
        {"across the year", kind(0), QDate(2025, 12, 31), "8/12/2025"},
        {"month without numbers", kind(0), QDate(2026, 1, 31), "1/01/2026"},
        {"current month uses the counter", kind(0), QDate(2026, 3, 2), "9/03/2026"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scheme.numberForDate(c.kind, c.date, QString(), QStringLiteral("V1")),
                  QString::fromUtf8(c.number))
            << c.name;
    // An issuer numbering by the scheme follows every number the scheme gave in the month,
    // whichever issuer it was given to: the save refuses a number another issuer holds.
    EXPECT_EQ(
        scheme.numberForDate(kind(0), QDate(2026, 2, 28), QString(), QStringLiteral("V2")),
        QStringLiteral("4/02/2026"));
    // Without monthly reset the year is the period: the counter stands above its numbers.
    scheme.setMonthlyReset(false);
    // February now lies in the current period, so the counter's 9 replaces the 4 found above,
    // while the month printed is still that of the date.
    EXPECT_EQ(
        scheme.numberForDate(kind(0), QDate(2026, 2, 28), QString(), QStringLiteral("V1")),
        QStringLiteral("9/02/2026"));
    // With the year as the period its bounds are those of 2026: January is inside, the last day of
    // 2025 is not.
    EXPECT_TRUE(scheme.isCurrentPeriod(QDate(2026, 1, 2)));
    EXPECT_FALSE(scheme.isCurrentPeriod(QDate(2025, 12, 31)));
}

TEST_F(NumerationDb, BackDatedSideDocumentsAndRrCorrectionsFollowTheirOwnStoredNumbers)
{
    Numeration scheme;
    ASSERT_TRUE(scheme.load(QStringLiteral("standard")));
    // Set in every counter, whichever one a kind uses, so that the case in the current month has a
    // known result, 9/03/2026/RR/KOR.
    for (int counter = 0; counter < Numeration::CounterCount; ++counter)
        scheme.setCounter(counter, 9);
    // In each group the highest February number belongs to V2 or to a document of V2: 7 among
    // accounting notes, 8 among correcting notes, 5 among vouchers, 9 among RR corrections. A
    // lookup narrowed to V1 would therefore give 4, 7, 4 and 5 instead of the expected 8, 9, 6 and
    // 10.
    for (const char *sql : {
             // V2 numbers by the same scheme: its documents are the scheme's numbers too.
             "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, WIDOCZNY) VALUES ('V2', "
             "'standard', 'Serwis', '5252248481', 1)",
             // Accounting notes name their issuer.
             "INSERT INTO NOTYKSG (NR_NK, WYSTAWCA, DATA_WY) VALUES ('2/02/2026', 'V1', "
             "'2026-02-03')",
             "INSERT INTO NOTYKSG (NR_NK, WYSTAWCA, DATA_WY) VALUES ('3/02/2026', 'V1', "
             "'2026-02-10')",
             "INSERT INTO NOTYKSG (NR_NK, WYSTAWCA, DATA_WY) VALUES ('7/02/2026', 'V2', "
             "'2026-02-11')",
             "INSERT INTO NOTYKSG (NR_NK, WYSTAWCA, DATA_WY) VALUES ('5/01/2026', 'V1', "
             "'2026-01-30')",
             // Correcting notes belong to the issuer of the sales or purchase invoice.
             "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, RODZAJ, DATA_WYST) VALUES ('FV1', "
             "'V1', 0, '2026-01-05')",
             "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, RODZAJ, DATA_WYST) VALUES ('FV2', "
             "'V2', 0, '2026-01-05')",
             "INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, RODZAJ, DATA_WYST) VALUES ('ZK1', "
             "'V1', 11, '2026-01-05')",
             "INSERT INTO FAKTURY_NOTY (NR_NOTY, NR_FAKTURY, TYP, DATA_WYST) VALUES ('4/02/2026', "
             "'FV1', 0, '2026-02-02')",
             "INSERT INTO FAKTURY_NOTY (NR_NOTY, NR_FAKTURY, TYP, DATA_WYST) VALUES ('6/02/2026', "
             "'ZK1', 1, '2026-02-04')",
             "INSERT INTO FAKTURY_NOTY (NR_NOTY, NR_FAKTURY, TYP, DATA_WYST) VALUES ('8/02/2026', "
             "'FV2', 0, '2026-02-05')",
             // Cash-in vouchers: one sequence of every issuer.
             "INSERT INTO KP (ID, FAKTURA, DATA) VALUES ('3/02/2026/KP', 'FV1', '2026-02-05')",
             "INSERT INTO KP (ID, FAKTURA, DATA) VALUES ('5/02/2026/KP', 'FV2', '2026-02-06')",
             "INSERT INTO KP (ID, FAKTURA, DATA) VALUES ('ręczny', 'FV2', '2026-02-07')",
             // RR corrections: the row's issuer, else the corrected RR invoice's.
             "INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, RODZAJ, DATA_WYST) VALUES ('RR1', "
             "'V1', 33, '2026-01-05')",
             "INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, DATA_WYST) "
             "VALUES ('2/02/2026/RR/KOR', 'RR1', 'V1', '2026-02-03')",
             "INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, DATA_WYST) "
             "VALUES ('4/02/2026/RR/KOR', 'RR1', NULL, '2026-02-04')",
             "INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, DATA_WYST) "
             "VALUES ('9/02/2026/RR/KOR', 'RR9', 'V2', '2026-02-05')",
         })
        ASSERT_TRUE(exec(QString::fromUtf8(sql)).isEmpty()) << sql;
    struct Case
    {
        const char *name;
        DocumentTypes kind;
        // The issuer asked for. V1 and V2 share the scheme, so paired cases differ here and still
        // expect the same number.
        const char *issuer;
        QDate date;
        const char *number;
    };
    // The next number is one above the highest stored in the month for that kind. January's
    // accounting note 5 gives 6, December 2025 has none and gives 1, and the voucher "ręczny" has
    // no counter to follow.
    const Case cases[] = {
        {"accounting note", kind(17), "V1", QDate(2026, 2, 28), "8/02/2026"},
        {"accounting note of the other issuer", kind(17), "V2", QDate(2026, 2, 28), "8/02/2026"},
        {"accounting note across the year", kind(17), "V1", QDate(2026, 1, 31), "6/01/2026"},
        {"accounting note, month without notes", kind(17), "V1", QDate(2025, 12, 31), "1/12/2025"},
        {"correcting notes of sales and purchase invoices", kind(18), "V1", QDate(2026, 2, 28),
         "9/02/2026"},
        {"correcting notes of the other issuer", kind(18), "V2", QDate(2026, 2, 28), "9/02/2026"},
        {"cash-in voucher, numbers typed by hand passed over", kind(20), "V1", QDate(2026, 2, 28),
         "6/02/2026/KP"},
        {"cash-in voucher of any issuer", kind(20), "V2", QDate(2026, 2, 28), "6/02/2026/KP"},
        {"RR correction", kind(33, 3), "V1", QDate(2026, 2, 28), "10/02/2026/RR/KOR"},
        {"RR correction of the other issuer", kind(33, 3), "V2", QDate(2026, 2, 28),
         "10/02/2026/RR/KOR"},
        {"the current month keeps the counter", kind(33, 3), "V1", QDate(2026, 3, 1),
         "9/03/2026/RR/KOR"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            scheme.numberForDate(c.kind, c.date, QString(), QString::fromUtf8(c.issuer)),
            QString::fromUtf8(c.number))
            << c.name;
    // A lookup that failed in the database could still leave a plausible number, so the error log
    // has to be empty too.
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(QLatin1Char('\n')).toStdString();
}

// Walks the outcomes of a removal: declined, refused with message 80, done, and nothing there to
// remove.
TEST_F(NumerationDb, RemovingASchemeAsksAndSparesOneAnotherIssuerUses)
{
    // Sets up one scheme for each situation: "shared" has two visible issuers, "own" has V1, and
    // "history" is named only by a row with WIDOCZNY 0. The UPDATE takes V1 over to "own". O'K and
    // O'K2 differ by one character to show that an id is matched whole.
    for (const char *sql :
         {"INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT) VALUES ('shared', '#N/#YYYY')",
          "INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT) VALUES ('own', '#N/#YYYY')",
          "INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT) VALUES ('history', '#N/#YYYY')",
          "INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT) VALUES ('O''K', '#N/#YYYY')",
          "INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT) VALUES ('O''K2', '#N/#YYYY')",
          "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, WIDOCZNY) VALUES ('V2', 'shared', 1)",
          "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, WIDOCZNY) VALUES ('V3', 'shared', 1)",
          "UPDATE SPRZEDAWCY SET ID_NUMERACJI = 'own' WHERE IDENT = 'V1'",
          "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, WIDOCZNY) VALUES ('V1#1', 'history', 0)"})
        ASSERT_TRUE(exec(QString::fromUtf8(sql)).isEmpty()) << sql;
    const QString message80 = getMessageInformation(80, QString()).second;
    struct Case
    {
        const char *name;
        const char *id;
        // The issuer being edited; its own use of the scheme does not stand in the way of the
        // removal.
        const char *issuer;
        int answer;
        bool removed;
        // True when message 80 is expected. A removal can also fail without it, after the answer
        // No or for an id that is not stored.
        bool refused;
    };
    // The order matters, because the cases share one database: "own" is first declined and must
    // survive, then removed. The other way round the declined case would find no row.
    const Case cases[] = {
        {"answered No", "own", "V1", mrNo, false, false},
        {"used by other visible issuers", "shared", "V2", mrYes, false, true},
        {"used only by the issuer being edited", "own", "V1", mrYes, true, false},
        {"used only by hidden history rows", "history", "V9", mrYes, true, false},
        {"an id with an apostrophe", "O'K", "V1", mrYes, true, false},
        {"no such scheme", "none", "V1", mrYes, false, false},
    };
    for (const Case &c : cases) {
        messages.clear();
        // One answer for each case, matched by the single question expected below, even where the
        // scheme is then refused or does not exist.
        messages.queueAnswer(c.answer);
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(Numeration::removeScheme(id, QString::fromUtf8(c.issuer)), c.removed) << c.name;
        EXPECT_EQ(messages.questions().size(), 1) << c.name;
        EXPECT_EQ(messages.texts(), c.refused ? QStringList{message80} : QStringList()) << c.name;
        // Committed: another workstation sees the scheme gone.
        auto other = secondConnection();
        // A separate connection cannot see uncommitted work, so a row missing here proves that the
        // removal was committed.
        fb::Transaction tx(*other);
        tx.start();
        fb::Statement select(
            *other, tx, QStringLiteral("SELECT COUNT(*) FROM NUMERACJE WHERE ID_NUMERACJI = ?"));
        select.bind(0, id);
        auto cursor = select.openCursor();
        ASSERT_TRUE(cursor->fetch());
        // The row must still be there after both a No and a refusal; for "none" there was never
        // one to count.
        EXPECT_EQ(cursor->value(0).toInt(), c.removed || id == QLatin1String("none") ? 0 : 1)
            << c.name;
        // The cursor reads inside this transaction, so it is closed before the commit ends it.
        cursor->close();
        tx.commit();
    }
    // Removing O'K must leave the longer id alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NUMERACJE WHERE ID_NUMERACJI = 'O''K2'")),
              QStringLiteral("1"));
    // V3 is visible and uses "shared" as well, so leaving out V2 is not enough. V1 was moved away
    // from "standard" in the set-up.
    EXPECT_FALSE(Numeration::isUnusedByOthers(QStringLiteral("shared"), QStringLiteral("V2")));
    EXPECT_TRUE(Numeration::isUnusedByOthers(QStringLiteral("standard"), QStringLiteral("V1")));
}

TEST_F(NumerationDb, SchemeComboKeepsItsChoiceOrFallsBackToStandard)
{
    installControlsQueryReader();
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT) VALUES "
                                    "('alfa', '#N/#YYYY')"))
                    .isEmpty());
    TavComboBox combo;
    fillNumerationCombo(&combo);
    // The two entries are "standard" and the "alfa" added above.
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("standard"));
    // Chooses the entry that is not the fallback, so that the next fill shows whether the choice
    // was kept.
    combo.setCurrentIndex(combo.findText(QStringLiteral("alfa")));
    fillNumerationCombo(&combo);
    EXPECT_EQ(combo.count(), 2) << "the list is filled anew, not added to";
    EXPECT_EQ(combo.currentText(), QStringLiteral("alfa"));
    ASSERT_TRUE(
        exec(QStringLiteral("DELETE FROM NUMERACJE WHERE ID_NUMERACJI = 'alfa'")).isEmpty());
    // The chosen id is gone from the table, so the fill falls back to "standard".
    fillNumerationCombo(&combo);
    EXPECT_EQ(combo.currentText(), QStringLiteral("standard"));
    // Needs no WHERE, since one row is left after the deletion; renaming it takes the fallback
    // "standard" away too.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE NUMERACJE SET ID_NUMERACJI = 'beta'")).isEmpty());
    fillNumerationCombo(&combo);
    EXPECT_EQ(combo.currentText(), QStringLiteral("beta")) << "the first id without standard";
}

// Type 16 takes its number from the notes stored for the customer and ends it with the customer's
// ident.
TEST_F(NumerationDb, GoodsIssueNotesCountTheCustomersNotes)
{
    for (const char *number : {"1/2026/K1", "2/2026/K1", "3/2026/K1"})
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, "
                                        "ID_KONTRAHENTA, DATA_WYST) VALUES ('%1', 'V1', 'K1', "
                                        "'2026-01-10')")
                             .arg(QString::fromUtf8(number)))
                        .isEmpty());
    Numeration scheme(QStringLiteral("standard"), QStringLiteral("#N/#YYYY"),
                      QStringLiteral("standard"));
    scheme.setMonthlyReset(false);
    // K1 has three notes, so the fourth is next, whatever the scheme's counter holds.
    EXPECT_EQ(scheme.formatNumber(kind(16), QDate(2026, 3, 5), QStringLiteral("K1")),
              QStringLiteral("4/2026/K1"));
    // A customer without notes starts at 1. The apostrophe in the ident must get through the
    // lookup unharmed.
    EXPECT_EQ(scheme.formatNumber(kind(16), QDate(2026, 3, 5), QStringLiteral("K'2")),
              QStringLiteral("1/2026/K'2"));
    // Counting such a note leaves the counter at 1, because its number never came from there.
    scheme.countIssuedDocument(kind(16));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("1"));
}

TEST_F(NumerationDb, CountingKeepsCountsMadeElsewhere)
{
    // The loaded scheme goes out of date on purpose: the table is changed behind its back by the
    // UPDATE below.
    Numeration scheme;
    ASSERT_TRUE(scheme.load(QStringLiteral("standard")));
    // Another workstation counted after this scheme was loaded.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 5")).isEmpty());
    // Counting must add to the stored value, 5 + 1 = 6. Writing back the loaded counter plus one
    // would lose what the other workstation counted.
    scheme.countIssuedIfCurrentPeriod(kind(0), QDate(2026, 3, 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("6"));
    // February is not the current month, so its number came from the stored documents and the
    // counter stays at 6.
    scheme.countIssuedIfCurrentPeriod(kind(0), QDate(2026, 2, 28));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("6"));
}

// A scheme stored without its counters (as an older release created a first issuer's) gives
// number 1 first, and 2 after it, never 0.
TEST_F(NumerationDb, ACounterNeverSetStartsAtOne)
{
    // NULL stands for a counter that was never written.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = NULL")).isEmpty());
    Numeration scheme;
    ASSERT_TRUE(scheme.load(QStringLiteral("standard")));
    EXPECT_EQ(scheme.formatNumber(kind(0), QDate(2026, 3, 5), QString()),
              QStringLiteral("1/03/2026"));
    // In SQL, NULL + 1 is still NULL, so a plain increment would leave the counter unset; the
    // missing value has to count as 1 to become 2.
    scheme.countIssuedIfCurrentPeriod(kind(0), QDate(2026, 3, 5));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("2"));
}

// Rewinding sets a counter to one above the highest number still stored for its kind, so a gap in
// the middle is not filled.
TEST_F(NumerationDb, RewindGivesFreedNumbersAtTheEndAgain)
{
    // Invoices 1 to 10 and one receipt. The counters are then set to 11 and 3, the receipts' being
    // one higher than the stored receipt calls for.
    for (int i = 1; i <= 10; ++i)
        store(QStringLiteral("%1/03/2026").arg(i), 0, QDate(2026, 3, 1));
    store(QStringLiteral("1/03/2026/PAR"), 7, QDate(2026, 3, 1));
    ASSERT_TRUE(
        exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 11, NRPARAGONU = 3")).isEmpty());
    ASSERT_TRUE(
        exec(QStringLiteral("DELETE FROM FAKTURY WHERE NR_FAKTURY = '5/03/2026'")).isEmpty());
    // Number 5 is free but 10 is still stored, so the next number remains 11.
    Numeration::rewindCounters({kind(0)});
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("11"));
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM FAKTURY WHERE NR_FAKTURY IN ('9/03/2026', "
                                    "'10/03/2026')"))
                    .isEmpty());
    // With 9 and 10 gone the highest invoice is 8, which gives 9. The receipts are rewound this
    // time as well: the highest is 1, so 3 drops to 2.
    Numeration::rewindCounters({kind(0), kind(7)});
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER || '/' || NRPARAGONU FROM NUMERACJE")),
              QStringLiteral("9/2"));
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM FAKTURY")).isEmpty());
    // With no documents left both counters return to 1.
    Numeration::rewindCounters({kind(0), kind(7)});
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER || '/' || NRPARAGONU FROM NUMERACJE")),
              QStringLiteral("1/1"));
}

// The start restarts each scheme by the day it last gave a number (today is 15 March 2026),
// a scheme without a day by the date of the previous run; a scheme restarts once a period.
TEST_F(NumerationDb, StartRestartsEachSchemeByTheDayItLastNumbered)
{
    // The three counters of each scheme start at 8, so counterAfter is 1 where the scheme restarts
    // and 8 where it is left alone.
    struct Case
    {
        const char *id;
        const char *format;
        int monthly;
        const char *day; // NULL: not known
        int counterAfter;
    };
    // A new month restarts a scheme only if it has both a month token, in either case, and the
    // monthly reset; with one of them missing, 27 February still belongs to the running year. A
    // new year restarts the scheme even with the reset off.
    const Case cases[] = {
        {"february", "#N/#MM/#YYYY", 1, "2026-02-27", 1},
        {"this month", "#N/#MM/#YYYY", 1, "2026-03-01", 8},
        {"lower-case month", "#N/#mm/#YYYY", 1, "2026-02-27", 1},
        {"no month token", "#N/#YYYY", 1, "2026-02-27", 8},
        {"no monthly reset", "#N/#MM/#YYYY", 0, "2026-02-27", 8},
        {"last year", "#N/#YYYY", 0, "2025-12-31", 1},
        {"day not known", "#N/#MM/#YYYY", 1, nullptr, 1},
    };
    // Clears the fixture's own scheme, so that the table holds just the cases.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM NUMERACJE")).isEmpty());
    for (const Case &c : cases) {
        const QString error = exec(
            QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, NOWY_MIESIAC, "
                           "AKTUALNY_NUMER, NR_NK, NR_KP, DATA_OSTATNIEGO_NUMERU) VALUES ('%1', "
                           "'%2', %3, 8, 8, 8, %4)")
                .arg(QLatin1String(c.id), QLatin1String(c.format))
                .arg(c.monthly)
                .arg(c.day ? QStringLiteral("'%1'").arg(QLatin1String(c.day))
                           : QStringLiteral("NULL")));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Gives for example "1/1/1 2026-03-15". The COALESCE is needed because joining a NULL date
    // would turn the whole text into NULL.
    const auto stateOf = [&](const Case &c) {
        return scalar(
            QStringLiteral("SELECT AKTUALNY_NUMER || '/' || NR_NK || '/' || NR_KP || "
                           "' ' || COALESCE(CAST(DATA_OSTATNIEGO_NUMERU AS VARCHAR(10)), '-') "
                           "FROM "
                           "NUMERACJE WHERE ID_NUMERACJI = '%1'")
                .arg(QLatin1String(c.id)));
    };
    // The previous run in February decides only for "day not known". "This month" has its own day,
    // 1 March, and so is not restarted by it.
    resetCountersOnNewPeriod(QDate(2026, 2, 27));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // arg() replaces each %1 at once, giving "8/8/8" or "1/1/1".
        const QString counters = QStringLiteral("%1/%1/%1").arg(c.counterAfter);
        // A restart counts the scheme in this period; any other keeps its day.
        const QString day = c.counterAfter == 1 ? QStringLiteral("2026-03-15")
                                                : QLatin1String(c.day ? c.day : "-");
        EXPECT_EQ(stateOf(c), counters + QLatin1Char(' ') + day);
    }
    // Counters moved since in this period are never set back by another start.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 8, NR_NK = 8, "
                                    "NR_KP = 8"))
                    .isEmpty());
    // A previous run this far back would restart any scheme judged by it. None is now: the first
    // start gave "day not known" a day of its own, 15 March.
    resetCountersOnNewPeriod(QDate(1899, 12, 31));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(stateOf(c).startsWith(QLatin1String("8/8/8 "))) << stateOf(c).toStdString();
    }
}

// Follows a scheme through creation, a refused duplicate, and a rename.
TEST_F(NumerationDb, SchemeStorage)
{
    // An empty format is replaced by the default one, as the check after the save shows.
    Numeration scheme(QStringLiteral("nowa"), QString(), QString());
    ASSERT_TRUE(scheme.save());
    EXPECT_EQ(scheme.getFormat(), QStringLiteral("#N/#MM/#YYYY"));
    // A new scheme under an id already stored must be refused, not written over the first.
    Numeration duplicate(QStringLiteral("nowa"), QStringLiteral("#N"), QString());
    EXPECT_FALSE(duplicate.save());
    // The recorder is not cleared in between, so this also shows that the first save told the user
    // nothing.
    EXPECT_EQ(messages.texts().size(), 1);
    Numeration loaded;
    ASSERT_TRUE(loaded.load(QStringLiteral("nowa")));
    // The scheme was loaded as "nowa", so this save must rename that row and not add a second one.
    loaded.setId(QStringLiteral("renamed"));
    loaded.setCounter(Numeration::NrParagonu, 4);
    ASSERT_TRUE(loaded.save());
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SPRZEDAWCY SET ID_NUMERACJI = 'renamed'")).isEmpty());
    Numeration again;
    // Finding nothing under the old id proves that the row was renamed rather than copied.
    EXPECT_FALSE(again.load(QStringLiteral("nowa")));
    ASSERT_TRUE(again.load(QStringLiteral("renamed")));
    // The changed counter was stored in the same save as the new id.
    EXPECT_EQ(again.getCounter(Numeration::NrParagonu), 4);
}

} // namespace

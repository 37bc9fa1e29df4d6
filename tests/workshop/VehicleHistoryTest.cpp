/*
 * Checks the VehicleHistory record and its static search and sorting against the database, without
 * a window. Records are loaded, saved and overwritten, and the result is compared with SQL and
 * with the messages shown. Searches fill the module's VehicleHistory list, from which the titles
 * are then read in order. The sort column and direction are static and carry over from one call to
 * the next, so the fixture resets them before and after each test.
 */
#include "VehicleFixture.h"

#include <VehicleHistory.h>

#include <MessageBox.h>

#include <gtest/gtest.h>

namespace {

// Loading failures are compared with the whole text, while one test checks the saving text only as
// the start of a message that goes on with the cause.
const QString kLoadFailed = QStringLiteral("Nie udało się załadować podanej operacji");
const QString kSaveFailed = QStringLiteral("Nie udało się zapisać podanej operacji");

class VehicleHistoryRecord : public VehicleDbTest
{
protected:
    void SetUp() override
    {
        VehicleDbTest::SetUp();
        if (IsSkipped())
            return;
        VehicleHistory().clear();
        addVehicle(QStringLiteral("WA1"), QStringLiteral("K1"));
        // The second vehicle lets a test show that a search stays within one registration.
        addVehicle(QStringLiteral("WA2"), QStringLiteral("K2"));
    }
    void TearDown() override
    {
        VehicleHistory().clear();
        VehicleDbTest::TearDown();
    }

    // Runs the search, which refills the module's list, and returns its titles in list order.
    // Without dates the search is not limited in time.
    QStringList listed(const QString &keywords, const QString &from = QString(),
                       const QString &to = QString(), const QString &registration = "WA1")
    {
        VehicleHistory::search(registration, keywords, from, to);
        return listColumn(TableIndexes::VehicleHistory, "TITLE");
    }
};

TEST_F(VehicleHistoryRecord, LoadFillsAllFieldsOrFailsWithMessage187)
{
    const int id = addOperation(QStringLiteral("WA1"), QStringLiteral("Olej"),
                                QStringLiteral("2024-05-01"), QStringLiteral("5W30, filtr"));
    // The second argument decides whether a failure is shown: with true a failed load brings up a
    // message, with false it only returns false, as checked at the end.
    VehicleHistory operation(id, true);
    EXPECT_EQ(operation.getId(), id);
    EXPECT_EQ(operation.getTitle(), QStringLiteral("Olej"));
    EXPECT_EQ(operation.getOperationDate(), QStringLiteral("2024-05-01"));
    EXPECT_EQ(operation.getDescription(), QStringLiteral("5W30, filtr"));
    EXPECT_EQ(operation.getRegistration(), QStringLiteral("WA1"));
    EXPECT_TRUE(messages.messages().isEmpty());

    // Zero, a negative number and one beyond the stored operation fail alike, and the fields keep
    // what the earlier load put there.
    for (int missing : {0, -1, id + 100}) {
        messages.clear();
        EXPECT_FALSE(operation.load(missing, true)) << missing;
        EXPECT_EQ(messages.texts(), QStringList{kLoadFailed}) << missing;
        EXPECT_EQ(operation.getTitle(), QStringLiteral("Olej"));
    }
    messages.clear();
    EXPECT_FALSE(operation.load(id + 100, false));
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST_F(VehicleHistoryRecord, PostAppendsWithTheInsertsNumberAndEditsAStoredOne)
{
    // The blanks around the title and the description are there to be trimmed: " Olej " is stored
    // as "Olej".
    VehicleHistory first(QStringLiteral(" Olej "), QStringLiteral("2024-05-01"),
                         QStringLiteral(" wymiana "), QStringLiteral("WA1"));
    ASSERT_TRUE(first.save(true));
    ASSERT_GT(first.getId(), 0);
    VehicleHistory second(QStringLiteral("Olej"), QStringLiteral("2024-05-01"), QString(),
                          QStringLiteral("WA1"));
    ASSERT_TRUE(second.save(true));
    EXPECT_EQ(second.getId(), first.getId() + 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, TITLE, OPERATION_DATE, \"DESC\" FROM VEHICLE_HISTORY "
                                  "WHERE ID = %1").arg(first.getId())),
              QStringList{QStringLiteral("%1|Olej|2024-05-01|wymiana").arg(first.getId())});

    VehicleHistory edited(QStringLiteral("Hamulce"), QStringLiteral("2024-06-02"),
                          QStringLiteral("klocki"), QStringLiteral("WA1"));
    // The record to overwrite is picked by the number passed in; the object itself was built
    // without one.
    ASSERT_TRUE(edited.saveWithId(first.getId(), true));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITLE FROM VEHICLE_HISTORY WHERE ID = %1")
                         .arg(first.getId())),
              QStringLiteral("Hamulce"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VEHICLE_HISTORY"), QStringLiteral("2"));
    // Overwriting the first operation does not change the last number, which stays that of the
    // second insert.
    EXPECT_EQ(VehicleHistory::lastId(), second.getId());

    // A number that is not stored writes nothing.
    EXPECT_FALSE(edited.saveWithId(first.getId() + 50, true));
    EXPECT_EQ(messages.texts(), QStringList{kSaveFailed});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VEHICLE_HISTORY"), QStringLiteral("2"));
}

TEST_F(VehicleHistoryRecord, ABadDateOrARefusedTextWritesNothingAndSaysWhy)
{
    struct Case
    {
        const char *name;
        QString title;
        QString date;
        QString registration;
        QString expectedStart;
        const char *cause;
    };
    // The three bad dates give the saving message with the cause in it. "2024-02-30" has the right
    // form but is no real day, so checking the pattern alone would let it through. The emoji and
    // the registration without a vehicle are refused with a different message.
    const Case cases[] = {
        {"blank date", "Olej", "  ", "WA1", kSaveFailed, "Nie podano daty"},
        {"unreadable date", "Olej", "01.05.2024", "WA1", kSaveFailed, "01.05.2024"},
        {"impossible date", "Olej", "2024-02-30", "WA1", kSaveFailed, "2024-02-30"},
        {"emoji", "Olej 🛢", "2024-05-01", "WA1", "Wystąpił błąd podczas zapisywania.", "znak"},
        {"no such vehicle", "Olej", "2024-05-01", "XX9", "Wystąpił błąd podczas zapisywania.",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages left from the previous case would break the check for exactly one.
        messages.clear();
        VehicleHistory operation(c.title, c.date, QString(), c.registration);
        EXPECT_FALSE(operation.save(true));
        // Has to stop the test when it fails, as first() below may not be called on an empty list.
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().first().startsWith(c.expectedStart))
            << messages.texts().first().toStdString();
        EXPECT_TRUE(messages.texts().first().contains(QString::fromUtf8(c.cause)))
            << messages.texts().first().toStdString();
        // A failed save must not leave a number behind, or the object would look stored.
        EXPECT_EQ(operation.getId(), 0);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM VEHICLE_HISTORY"), QStringLiteral("0"));
    }
    // Nothing half-written stays behind: the next good operation is stored.
    VehicleHistory good(QStringLiteral("Olej"), QStringLiteral("2024-05-01"), QString(),
                        QStringLiteral("WA1"));
    EXPECT_TRUE(good.save(true));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VEHICLE_HISTORY"), QStringLiteral("1"));
}

TEST_F(VehicleHistoryRecord, KeywordsMustAllOccurInNumberTitleDateOrDescription)
{
    const int oil = addOperation("WA1", "Wymiana oleju", "2024-05-01", "olej 5W30 i filtr");
    addOperation("WA1", "Filtr powietrza", "2024-06-15", "");
    addOperation("WA1", "Przegląd", "2025-01-05", "OLEJ sprawdzony");
    // A thousand "ż" make sure that the search also copes with a long text of non-ASCII letters.
    addOperation("WA1", "Naprawa zawieszenia", "2023-11-20", QString(1000, QChar(u'ż')));
    // Same title and date as the first operation but another vehicle: if the search ignored the
    // registration, "Wymiana oleju" would be listed twice.
    addOperation("WA2", "Wymiana oleju", "2024-05-01", "inny samochód");
    ASSERT_GT(oil, 0);
    struct Case
    {
        const char *keywords;
        QStringList titles;
    };
    // "olej, filtr" leaves only the first operation: "Filtr powietrza" lacks "olej" and "Przegląd"
    // lacks "filtr". Blanks alone list the whole vehicle by date. A date is found in both
    // notations, and case does not matter, even for "Ą". The quote, "%" and "_" are looked for as
    // plain characters, so as wildcards they would wrongly match here.
    const Case cases[] = {
        {"olej, filtr", {"Wymiana oleju"}},
        {"   ", {"Naprawa zawieszenia", "Wymiana oleju", "Filtr powietrza", "Przegląd"}},
        {"2024-05-01", {"Wymiana oleju"}},
        {"01.05.2024", {"Wymiana oleju"}},
        {"OLEJ", {"Wymiana oleju", "Przegląd"}},
        {"PRZEGLĄD", {"Przegląd"}},
        {"żż", {"Naprawa zawieszenia"}},
        {"'", {}},
        {"%", {}},
        {"_", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keywords);
        EXPECT_EQ(listed(QString::fromUtf8(c.keywords)), c.titles);
    }
    // "5" is found in operation 5 and 15 as in any title, description or date holding it.
    QStringList withFive = listed(QStringLiteral("5"));
    EXPECT_TRUE(withFive.contains("Wymiana oleju"));
    EXPECT_TRUE(withFive.contains("Filtr powietrza"));
    EXPECT_TRUE(withFive.contains("Przegląd"));
}

TEST_F(VehicleHistoryRecord, TheDateFilterIsInclusiveAndAnInvertedRangeListsNothing)
{
    addOperation("WA1", "A", "2024-05-01");
    addOperation("WA1", "B", "2024-05-02");
    addOperation("WA1", "C", "2024-05-03");
    struct Case
    {
        const char *from;
        const char *to;
        QStringList titles;
    };
    // Equal limits keep the operation of that very day, and a limit on one side leaves the other
    // side open. A start after the end gives an open list without rows, not "<closed>".
    const Case cases[] = {
        {"2024-05-02", "2024-05-02", {"B"}},
        {"2024-05-02", "", {"B", "C"}},
        {"", "2024-05-02", {"A", "B"}},
        {"2024-05-01", "2024-05-03", {"A", "B", "C"}},
        {"2024-05-03", "2024-05-01", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        EXPECT_EQ(listed(QString(), QString::fromUtf8(c.from), QString::fromUtf8(c.to)), c.titles);
    }
}

TEST_F(VehicleHistoryRecord, TheSameTitleClickedTwiceSortsDescendingAnotherKeepsTheDirection)
{
    addOperation("WA1", "b", "2024-05-01");
    addOperation("WA1", "a", "2024-05-03");
    addOperation("WA1", "c", "2024-05-02");
    // The starting order is by date ascending: b on the 1st, c on the 2nd, a on the 3rd. Titles
    // and dates are stored out of step so that the two sort columns give different orders.
    EXPECT_EQ(listed(QString()), (QStringList{"b", "c", "a"}));
    struct Step
    {
        const char *clicked;
        const char *direction;
        QStringList titles;
    };
    // The steps build on each other and must stay in this order. The first click already hits the
    // starting column, in lower case, and turns ASC into DESC; two more clicks flip it twice.
    // TITLE then takes over the DESC in force. The last two entries must leave the direction
    // alone.
    const Step steps[] = {
        {"operation_date", " DESC", {"a", "c", "b"}},
        {"OPERATION_DATE", " ASC", {"b", "c", "a"}},
        {"OPERATION_DATE", " DESC", {"a", "c", "b"}},
        {"TITLE", " DESC", {"c", "b", "a"}},
        {"DESC", " DESC", {}},
        {"1; DROP TABLE SAMOCHODY", " DESC", {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.clicked);
        VehicleHistory::setSortColumn(QString::fromUtf8(step.clicked));
        EXPECT_EQ(VehicleHistory::sortDirection(), QString::fromUtf8(step.direction));
        // An empty title list means that the order is not compared for this step.
        if (!step.titles.isEmpty()) {
            EXPECT_EQ(listed(QString()), step.titles);
        }
    }
    // After the last two steps the list still opens with its three rows; a failed query would give
    // the single entry "<closed>".
    EXPECT_EQ(listed(QString()).size(), 3);
    // Clearing any instance, even a temporary one, puts the shared sorting back to date ascending.
    VehicleHistory().clear();
    EXPECT_EQ(VehicleHistory::sortColumn(), QStringLiteral("OPERATION_DATE"));
    EXPECT_EQ(VehicleHistory::sortDirection(), QStringLiteral(" ASC"));
}

TEST_F(VehicleHistoryRecord, AThousandCharacterDescriptionIsKeptWhole)
{
    // 999 times "ą" and one "x" make 1000 characters but 1999 bytes in UTF-8, so a limit counted
    // in bytes would cut the text.
    const QString description = QString(999, QChar(u'ą')) + QLatin1Char('x');
    VehicleHistory operation(QStringLiteral("Opis długi"), QStringLiteral("2024-05-01"),
                             description, QStringLiteral("WA1"));
    ASSERT_TRUE(operation.save(true));
    // Read back into a new object, so the text compared comes from the database and not from the
    // object that saved it.
    VehicleHistory loaded(operation.getId(), true);
    EXPECT_EQ(loaded.getDescription(), description);
    // "ąx" occurs only at characters 999 and 1000, so finding it shows that the search reaches the
    // very end.
    EXPECT_EQ(listed(QStringLiteral("ąx")), QStringList{"Opis długi"});
}

} // namespace

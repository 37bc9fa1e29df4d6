/*
 * Runs the saving, loading, searching and deleting of vehicles against a database and compares the
 * resulting rows, messages and questions with what is expected. A test stores its starting rows,
 * queues the answer a question should get, calls the vehicle or service code, and then reads the
 * tables or the shared lists back with SQL and list helpers. Conflicts between workstations are
 * played through a second connection whose writes are committed or rolled back at a chosen moment.
 * The sort column and the question presenter outlive a single call, so tests that change them put
 * them back.
 */
#include "VehicleFixture.h"

#include <Service.h>
#include <Vehicle.h>
#include <VehicleHistory.h>

#include <DataAccess.h>
#include <MessageBox.h>
#include <SearchPattern.h>
#include <TComboBoxTav.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Builds a complete record in which only the registration, owner and make vary. Expected rows such
// as "WA1|K1|Ford Focus|150000" come from these defaults, so changing one breaks tests that never
// mention it.
Vehicle vehicle(const QString &registration, const QString &owner = QStringLiteral("K1"),
                const QString &make = QStringLiteral("Ford Focus"))
{
    return Vehicle(registration, owner, make, QStringLiteral("2015"), QStringLiteral("E123"),
                   QStringLiteral("WF0AXXGCDA1234567"), QStringLiteral("1600"),
                   QStringLiteral("150000"));
}

// Only the beginning of the error message: the tests check it with startsWith and look for the
// specific cause elsewhere in the same text.
const QString kSaveFailed
    = QStringLiteral("Wystąpił błąd podczas zapisywania.\nProszę sprawdzić wprowadzone dane i "
                     "spróbować ponownie.");

class VehicleRecord : public VehicleDbTest
{
};

TEST_F(VehicleRecord, ANewRegistrationIsAppendedTrimmedWithoutAQuestion)
{
    // The blanks and the tab around the values must go, while the blank inside "wa 123" and its
    // lower case must stay.
    Vehicle typed(QStringLiteral("  wa 123 "), QStringLiteral(" K1 "), QStringLiteral(" Ford\t"),
                  QStringLiteral("2015"), QStringLiteral("E1"), QStringLiteral("B1"),
                  QStringLiteral("1600"), QStringLiteral("9"));
    EXPECT_TRUE(typed.post());
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(rows("SELECT NR_REJ, ID_KONTRAHENTA, MARKA, ROCZNIK, SILNIK, NADWOZIE, POJEMNOSC, "
                   "PRZEBIEG FROM SAMOCHODY"),
              QStringList{"wa 123|K1|Ford|2015|E1|B1|1600|9"});

    // Reads the row back under the trimmed key, which shows that the stored form, not the typed
    // one, identifies the car.
    Vehicle loaded;
    ASSERT_TRUE(loaded.load(QStringLiteral("wa 123")));
    EXPECT_EQ(loaded.getRegistration(), QStringLiteral("wa 123"));
    EXPECT_EQ(loaded.getOwnerId(), QStringLiteral("K1"));
    EXPECT_EQ(loaded.getMake(), QStringLiteral("Ford"));
    EXPECT_EQ(loaded.getYear(), QStringLiteral("2015"));
    EXPECT_EQ(loaded.getEngineNumber(), QStringLiteral("E1"));
    EXPECT_EQ(loaded.getBodyNumber(), QStringLiteral("B1"));
    EXPECT_EQ(loaded.getEngineCapacity(), QStringLiteral("1600"));
    EXPECT_EQ(loaded.getMileage(), QStringLiteral("9"));
}

TEST_F(VehicleRecord, LoadOfAMissingOrBlankRegistrationLeavesTheRecordAsItWas)
{
    addVehicle(QStringLiteral("WA12345"), QStringLiteral("K1"), QStringLiteral("Fiat"));
    // Trailing blanks do not count in SQL comparisons: "WA12345 " is the stored car.
    for (const char *registration : {"", "WA1234", "wa12345", " WA12345"}) {
        // The record starts with values that differ from the stored Fiat, so a failed load that
        // filled even some of the checked fields would show.
        Vehicle record = vehicle(QStringLiteral("X"));
        EXPECT_FALSE(record.load(QString::fromUtf8(registration))) << registration;
        EXPECT_EQ(record.getRegistration(), QStringLiteral("X"));
        EXPECT_EQ(record.getMake(), QStringLiteral("Ford Focus"));
    }
    // Not finding a car is reported by the return value alone; no message is shown for it.
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST_F(VehicleRecord, AStoredRegistrationIsOverwrittenOnlyAfterYes)
{
    // One typed registration with the answer given, the expected result of post(), and the single
    // row expected in the table afterwards.
    struct Case
    {
        const char *typed;
        int answer;
        bool posted;
        const char *stored;
    };
    // Blanks around a stored registration find it: question 7 instead of a key violation.
    const Case cases[] = {
        {"WA12345", mrYes, true, "WA12345|K2|Opel"},
        {"WA12345", mrNo, false, "WA12345|K1|Fiat"},
        {" WA12345  ", mrYes, true, "WA12345|K2|Opel"},
        {"WA12345\t", mrNo, false, "WA12345|K1|Fiat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from the same single row; otherwise the Opel left by a Yes would be the
        // starting point of the next case.
        exec(QStringLiteral("DELETE FROM SAMOCHODY"));
        addVehicle(QStringLiteral("WA12345"), QStringLiteral("K1"), QStringLiteral("Fiat"));
        messages.clear();
        // The answer must be waiting before post(), because the question is asked and answered
        // inside that call.
        messages.queueAnswer(c.answer);
        EXPECT_EQ(vehicle(QString::fromUtf8(c.typed), QStringLiteral("K2"), QStringLiteral("Opel"))
                      .post(),
                  c.posted);
        // An assertion rather than an expectation, as first() on the next line needs a non-empty
        // list.
        ASSERT_EQ(messages.questions().size(), 1);
        EXPECT_EQ(messages.questions().first().text,
                  QStringLiteral("Rekord o podanym identyfikatorze już istnieje, czy chcesz go "
                                 "zastąpić?"));
        // Reading without a WHERE also catches a second row: typing " WA12345  " with Yes must
        // replace the K1 Fiat, not add a car beside it.
        EXPECT_EQ(rows("SELECT NR_REJ, ID_KONTRAHENTA, MARKA FROM SAMOCHODY"),
                  QStringList{QString::fromUtf8(c.stored)});
        EXPECT_TRUE(messages.messages().isEmpty());
    }
}

TEST_F(VehicleRecord, RegistrationsDifferingInCaseOrBlanksInsideAreDifferentCars)
{
    // These spellings differ only by an inner blank, by case, or by Polish letters, and each must
    // be stored without being taken for one already there.
    for (const char *registration : {"WA 12345", "wa12345", "WA12345", "ŁÓD 99ż"})
        EXPECT_TRUE(vehicle(QString::fromUtf8(registration)).post()) << registration;
    EXPECT_TRUE(messages.questions().isEmpty());
    // Only the number of rows matters here, so the result does not depend on how the database
    // collates the four spellings.
    EXPECT_EQ(rows("SELECT NR_REJ FROM SAMOCHODY ORDER BY NR_REJ").size(), 4);
    Vehicle polish;
    ASSERT_TRUE(polish.load(QStringLiteral("ŁÓD 99ż")));
    EXPECT_EQ(polish.getRegistration(), QStringLiteral("ŁÓD 99ż"));
}

TEST_F(VehicleRecord, ARefusedWriteIsAFailureWithItsCauseAndLeavesNothingBehind)
{
    // The record is built in the table of cases, and the cause is a fragment of the message that
    // tells one refusal from the other.
    struct Case
    {
        const char *name;
        Vehicle record;
        const char *cause;
    };
    // The first record fails on a character in the make, the second on length: A to U is 21
    // letters, and its expected cause is the word for "longer".
    const Case cases[] = {
        {"emoji in the make", vehicle(QStringLiteral("WA1"), QStringLiteral("K1"),
                                      QStringLiteral("Fiat 🚗")),
         "znak"},
        {"21 characters", vehicle(QStringLiteral("ABCDEFGHIJKLMNOPQRSTU")), "dłuższy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // The cases are const, so the save works on a copy.
        Vehicle record = c.record;
        EXPECT_FALSE(record.post());
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_EQ(messages.messages().first().kind, mtError);
        EXPECT_TRUE(messages.texts().first().startsWith(kSaveFailed));
        EXPECT_TRUE(messages.texts().first().contains(QString::fromUtf8(c.cause)))
            << messages.texts().first().toStdString();
        // The table is empty before each case, so a count of 0 proves that the refused row was not
        // stored even in part.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM SAMOCHODY"), QStringLiteral("0"));
    }
    // The cursor of the list is not left holding a pending row: a good save works next.
    EXPECT_TRUE(vehicle(QStringLiteral("WA1")).post());
    // WA1 is also the registration of the refused emoji record, so anything left of that attempt
    // would show up as a different make.
    EXPECT_EQ(scalar("SELECT MARKA FROM SAMOCHODY"), QStringLiteral("Ford Focus"));
}

TEST_F(VehicleRecord, AnOwnerWithAnApostropheIsStoredAndFound)
{
    // The doubled apostrophe is SQL's way of writing one inside a literal, so the customer is
    // O'Neil. exec() returns the error text, and empty means success.
    ASSERT_TRUE(exec("INSERT INTO KONTRAHENCI (IDENT) VALUES ('O''Neil')").isEmpty());
    EXPECT_TRUE(vehicle(QStringLiteral("DW 1"), QStringLiteral("O'Neil")).post());
    // With an empty filter only the owner narrows the list, so the apostrophe has to pass through
    // the owner condition unharmed.
    Vehicle::search(QString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(listColumn(TableIndexes::Pojazd, "NR_REJ"), QStringList{"DW 1"});
    TComboBoxTav combo;
    Vehicle::fillRegistrationCombo(&combo, QStringLiteral("O'Neil"));
    EXPECT_EQ(combo.itemTexts(), (QStringList{"", "DW 1"}));
}

// Two workstations save the same car at once. The other one holds its write open while this
// one saves, then commits or rolls back: this save waits for it, and then either stores its
// car whole or reports the refusal with its cause, storing nothing (never a half or a silent
// save).
TEST_F(VehicleRecord, TwoWorkstationsSavingTheSameCar)
{
    // storedBefore decides whether the question is expected, otherCommits how the competing write
    // ends, and cause is looked for only when the save is refused.
    struct Case
    {
        const char *name;
        bool storedBefore;
        const char *otherStatement;
        bool otherCommits;
        bool posted;
        const char *cause;
        const char *stored;
    };
    const Case cases[] = {
        {"added there too, committed", false,
         "INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA) VALUES ('WA1', 'K2', 'Opel')",
         true, false, "Taki numer jest już zapisany", "WA1|K2|Opel"},
        {"added there too, rolled back", false,
         "INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA) VALUES ('WA1', 'K2', 'Opel')",
         false, true, "", "WA1|K1|Ford Focus"},
        // Replacing was asked for the car as it stood before the other save: that save is
        // not overwritten unseen.
        {"changed there, committed", true,
         "UPDATE SAMOCHODY SET ID_KONTRAHENTA = 'K2', MARKA = 'Opel' WHERE NR_REJ = 'WA1'", true,
         false, "został w tym czasie zmieniony na innym stanowisku", "WA1|K2|Opel"},
        {"changed there, rolled back", true,
         "UPDATE SAMOCHODY SET ID_KONTRAHENTA = 'K2', MARKA = 'Opel' WHERE NR_REJ = 'WA1'", false,
         true, "", "WA1|K1|Ford Focus"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM SAMOCHODY"));
        if (c.storedBefore)
            addVehicle(QStringLiteral("WA1"), QStringLiteral("K2"), QStringLiteral("Fiat"));
        messages.clear();
        // Queued for every case, though only those with a stored car use it; the count of
        // questions below shows that the others never asked.
        messages.queueAnswer(mrYes);
        // A connection of its own is needed: the competing write must belong to another
        // transaction for this save to run into it.
        auto other = secondConnection();
        fb::Transaction tx(*other);
        tx.start();
        {
            // The inner block ends the statement's life before the thread below commits or rolls
            // back the transaction it belongs to.
            fb::Statement st(*other, tx, QString::fromUtf8(c.otherStatement));
            st.execute();
        }
        // The transaction is ended from another thread because this one will be blocked in post().
        // The 400 ms let post() reach the open write first. Both captures are references to this
        // pass of the loop, so the thread must be joined before the pass ends.
        std::thread finishLater([&tx, &c] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (c.otherCommits)
                tx.commit();
            else
                tx.rollback();
        });
        Vehicle mine = vehicle(QStringLiteral("WA1"));
        // The result is kept and checked only after the join: a failed ASSERT returns from the
        // test, and destroying a thread that is still joinable terminates the program.
        const bool posted = mine.post();
        finishLater.join();
        EXPECT_EQ(posted, c.posted);
        // The question comes only for a car this workstation could see stored.
        EXPECT_EQ(messages.questions().size(), c.storedBefore ? 1 : 0);
        if (c.posted) {
            EXPECT_TRUE(messages.messages().isEmpty()) << messages.texts().join('|').toStdString();
        } else {
            ASSERT_EQ(messages.messages().size(), 1);
            EXPECT_TRUE(messages.texts().first().contains(QString::fromUtf8(c.cause)))
                << messages.texts().first().toStdString();
        }
        // The owner and make tell whose write survived. In the third case the Fiat of K2 becomes
        // the other side's Opel, and the refused Ford Focus of K1 must not appear.
        EXPECT_EQ(rows("SELECT NR_REJ, ID_KONTRAHENTA, MARKA FROM SAMOCHODY"),
                  QStringList{QString::fromUtf8(c.stored)});
    }
}

// The car is deleted on another workstation while this one is asked whether to replace it:
// Yes is told that nothing was saved, as the car it agreed to replace is gone; saved again, it
// is stored as a new car.
TEST_F(VehicleRecord, ACarDeletedElsewhereDuringTheQuestionIsToldThenStoredOnTheNextSave)
{
    addVehicle(QStringLiteral("WA1"), QStringLiteral("K2"), QStringLiteral("Fiat"));
    // An operation is attached so that the end of the test can show it went with the car and did
    // not come back with the new one.
    addOperation(QStringLiteral("WA1"), QStringLiteral("Olej"), QStringLiteral("2026-03-01"));
    auto other = secondConnection();
    // Replacing the presenter places the deletion exactly between finding the stored car and
    // writing over it. The deletion is committed before Yes is returned, so post() goes on with
    // the car already gone and nothing left to wait for.
    const QuestionPresenter previous = setQuestionPresenter([&](const QuestionRequest &) {
        fb::Transaction tx(*other);
        tx.start();
        fb::Statement st(*other, tx, QStringLiteral("DELETE FROM SAMOCHODY WHERE NR_REJ = 'WA1'"));
        st.execute();
        tx.commit();
        return int(mrYes);
    });
    Vehicle mine = vehicle(QStringLiteral("WA1"));
    const bool posted = mine.post();
    // Restored before the first ASSERT, which could leave the test early with a presenter still
    // referring to the local connection.
    setQuestionPresenter(previous);
    EXPECT_FALSE(posted);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(
        QStringLiteral("Pojazd \"WA1\" został w tym czasie usunięty na innym stanowisku")))
        << messages.texts().first().toStdString();
    EXPECT_TRUE(rows("SELECT NR_REJ FROM SAMOCHODY").isEmpty());

    messages.clear();
    // The same object is saved a second time. No car is stored under WA1 any more, so it goes in
    // as a new one, without a question.
    EXPECT_TRUE(mine.post());
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(rows("SELECT NR_REJ, ID_KONTRAHENTA, MARKA FROM SAMOCHODY"),
              QStringList{"WA1|K1|Ford Focus"});
    // The deletion took the operations with it, as deleting a car does.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VEHICLE_HISTORY"), QStringLiteral("0"));
}

// "Wczytaj do edycji", then "Zapisz": the car is replaced only while it is stored as it was
// loaded. Changed or deleted on another workstation in between, nothing is written and the
// user is told; after a deletion the next save stores the car anew. A saved edit can be
// edited and saved again.
TEST_F(VehicleRecord, ALoadedCarIsReplacedOnlyWhileStoredAsLoaded)
{
    // A null otherStatement means that nobody else touched the car, and a null told means that no
    // message is expected.
    struct Case
    {
        const char *name;
        const char *otherStatement;
        bool posted;
        const char *told;
        const char *stored;
    };
    // The third case rewrites the row with the same mileage: what counts is whether the values
    // differ from the loaded ones, not whether somebody wrote to the row.
    const Case cases[] = {
        {"unchanged", nullptr, true, nullptr, "WA1|K1|Ford Focus|150000"},
        {"mileage changed there",
         "UPDATE SAMOCHODY SET PRZEBIEG = '151000' WHERE NR_REJ = 'WA1'", false,
         "Pojazd \"WA1\" został w tym czasie zmieniony na innym stanowisku", "WA1|K2|Fiat|151000"},
        {"saved there unchanged", "UPDATE SAMOCHODY SET PRZEBIEG = PRZEBIEG WHERE NR_REJ = 'WA1'",
         true, nullptr, "WA1|K1|Ford Focus|150000"},
        {"deleted there", "DELETE FROM SAMOCHODY WHERE NR_REJ = 'WA1'", false,
         "Pojazd \"WA1\" został w tym czasie usunięty na innym stanowisku", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM SAMOCHODY"));
        // Three mileages keep the writers apart: 149000 is the starting row, 150000 comes from
        // this save and 151000 from the other workstation.
        exec(QStringLiteral("INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA, PRZEBIEG) "
                            "VALUES ('WA1', 'K2', 'Fiat', '149000')"));
        Vehicle loaded;
        ASSERT_TRUE(loaded.load(QStringLiteral("WA1")));
        if (c.otherStatement) {
            auto other = secondConnection();
            fb::Transaction tx(*other);
            tx.start();
            // The statement is a temporary that is gone at the end of this line, before the
            // transaction is committed.
            fb::Statement(*other, tx, QString::fromUtf8(c.otherStatement)).execute();
            tx.commit();
        }
        messages.clear();
        // With Yes as the default answer, a refused save cannot be explained by a No to some
        // question.
        messages.setDefaultAnswer(mrYes);
        Vehicle edited = vehicle(QStringLiteral("WA1"));
        // The edited record is built afresh, so it knows what was loaded only through this call;
        // that is what the stored row is compared with.
        edited.setLoadedFrom(loaded);
        EXPECT_EQ(edited.post(), c.posted);
        if (c.told) {
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_TRUE(messages.texts().first().contains(QString::fromUtf8(c.told)))
                << messages.texts().first().toStdString();
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
        }
        const QStringList stored
            = rows("SELECT NR_REJ, ID_KONTRAHENTA, MARKA, PRZEBIEG FROM SAMOCHODY");
        // Joining an empty list gives an empty string, which is how the deleted car matches its
        // expected "".
        EXPECT_EQ(stored.join(u'|'), QString::fromUtf8(c.stored));

        // Saved again from the same edit area: compared with what this save stored, or, after
        // a refusal, with what was loaded (a deleted car is then stored as new).
        messages.clear();
        Vehicle again = vehicle(QStringLiteral("WA1"), QStringLiteral("K1"),
                                QStringLiteral("Ford Mondeo"));
        again.setLoadedFrom(edited);
        // True only for "mileage changed there": the unchanged case has no statement, the harmless
        // rewrite was posted, and the deletion is excluded by name. QByteArray compares the
        // characters, where plain const char pointers would compare addresses.
        const bool changedThere = c.otherStatement && !c.posted
                                  && QByteArray(c.name) != QByteArray("deleted there");
        EXPECT_EQ(again.post(), !changedThere) << messages.texts().join('|').toStdString();
    }
    // The default answer is put back to No after the loop had set it to Yes.
    messages.setDefaultAnswer(mrNo);
}

// Searches run over five cars chosen to differ in case, Polish letters, blanks and the SQL
// wildcard characters.
class VehicleSearch : public VehicleDbTest
{
protected:
    void SetUp() override
    {
        VehicleDbTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be checked here
        // before rows are added.
        if (IsSkipped())
            return;
        // The sort column is set through a static call and is not tied to a test, so it is fixed
        // before and after each one.
        Vehicle::setSortColumn(QStringLiteral("NR_REJ"));
        addVehicle(QStringLiteral("WA12345"), QStringLiteral("K1"), QStringLiteral("Zastava"));
        addVehicle(QStringLiteral("KWA001"), QStringLiteral("K2"), QStringLiteral("audi"));
        addVehicle(QStringLiteral("wa 777"), QStringLiteral("K1"), QStringLiteral("Opel"));
        // Holds both LIKE wildcards as ordinary characters, which lets a search for "%" or "_"
        // show whether they are taken literally.
        addVehicle(QStringLiteral("PO%_1"), QStringLiteral("K2"), QStringLiteral("Łada"));
        addVehicle(QStringLiteral("ŁÓD 99ż"), QStringLiteral("K1"), QStringLiteral("Fiat"));
    }
    void TearDown() override
    {
        Vehicle::setSortColumn(QStringLiteral("NR_REJ"));
        VehicleDbTest::TearDown();
    }
};

TEST_F(VehicleSearch, TheFilterMatchesAnyPartInAnyCaseAndIsNeverSpliced)
{
    struct Case
    {
        const char *filter;
        const char *owner;
        QStringList listed;
    };
    // A "%" acting as a wildcard would list all five cars instead of one. "wa " keeps its blank
    // and finds only "wa 777", where a trimmed filter would find three. The owner is compared
    // whole, so "K" matches neither K1 nor K2.
    const Case cases[] = {
        {"", "", {"KWA001", "PO%_1", "WA12345", "wa 777", "ŁÓD 99ż"}},
        {"wa", "", {"KWA001", "WA12345", "wa 777"}},
        {"WA", "K1", {"WA12345", "wa 777"}},
        {"%", "", {"PO%_1"}},
        {"_", "", {"PO%_1"}},
        {"'", "", {}},
        {"łód", "", {"ŁÓD 99ż"}},
        {"", "K", {}},
        {"", "K2", {"KWA001", "PO%_1"}},
        {"wa ", "", {"wa 777"}},
    };
    for (const Case &c : cases) {
        // The std::string in the middle makes the joining possible, as two plain C strings cannot
        // be added.
        SCOPED_TRACE(c.filter + std::string(" / ") + c.owner);
        Vehicle::search(QString::fromUtf8(c.filter), QString::fromUtf8(c.owner));
        // The order is the Polish collation's; which rows is what counts here.
        QStringList listed = listColumn(TableIndexes::Pojazd, "NR_REJ");
        QStringList expected = c.listed;
        listed.sort();
        expected.sort();
        EXPECT_EQ(listed, expected);
    }
}

// A filter longer than any registration runs and lists nothing, up to the longest text the
// filter box takes; the list is never left closed as after a failed statement.
TEST_F(VehicleSearch, AFilterOfAnyLengthTheBoxTakesListsNothing)
{
    // The lengths count characters: 1100 times "ż" takes 2200 bytes in UTF-8. The last filter is
    // all "%", which would list every car if it worked as a wildcard.
    for (const QString &filter :
         {QString(1023, u'w'), QString(1100, u'ż'), QString(kLongestSearchText, u'%')}) {
        SCOPED_TRACE(filter.size());
        Vehicle::search(filter, QString());
        EXPECT_TRUE(listColumn(TableIndexes::Pojazd, QStringLiteral("NR_REJ")).isEmpty());
    }
    // An empty list alone would look the same after a failed statement; the empty error log rules
    // that out.
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
}

TEST_F(VehicleSearch, TheSortColumnComesFromTheListsColumnsOnly)
{
    // The name is accepted in either case and comes out in capitals, wrapped in LOWER so that
    // sorting ignores the case of the values.
    Vehicle::setSortColumn(QStringLiteral("marka"));
    EXPECT_EQ(Vehicle::sortClause(), QStringLiteral("LOWER(MARKA)"));
    Vehicle::setSortColumn(QStringLiteral("MARKA"));
    EXPECT_EQ(Vehicle::sortClause(), QStringLiteral("LOWER(MARKA)"));
    Vehicle::search(QString(), QString());
    // Here the order itself is checked. By plain character codes "audi" would follow "Zastava" and
    // "Łada" would come last.
    EXPECT_EQ(listColumn(TableIndexes::Pojazd, "MARKA"),
              (QStringList{"audi", "Fiat", "Łada", "Opel", "Zastava"}));
    // Not a column of the list: the order stays.
    for (const char *name : {"NR_REJ); DELETE FROM SAMOCHODY --", "TITLE", ""}) {
        // None of these names may reach the ORDER BY: each is ignored and the MARKA order set
        // above remains. TITLE is a real column, but of the operations table.
        Vehicle::setSortColumn(QString::fromUtf8(name));
        EXPECT_EQ(Vehicle::sortClause(), QStringLiteral("LOWER(MARKA)")) << name;
    }
}

TEST_F(VehicleSearch, TheRegistrationComboHoldsTheOwnersCarsAndKeepsAStillOwnedChoice)
{
    // The empty item first, then the owner's cars in the database's order.
    const auto sortedItems = [](const TComboBoxTav &box) {
        // Sorting starts at the second item so that the empty one stays in front; this relies on
        // the box holding at least that item, as it does even for an unknown owner.
        QStringList items = box.itemTexts();
        std::sort(items.begin() + 1, items.end());
        return items;
    };
    TComboBoxTav combo;
    Vehicle::fillRegistrationCombo(&combo, QStringLiteral("K1"));
    ASSERT_EQ(sortedItems(combo), (QStringList{"", "WA12345", "wa 777", "ŁÓD 99ż"}));
    // Chosen by text, since the position depends on the database's order and the box is filled
    // again next.
    combo.setCurrentIndex(combo.findText(QStringLiteral("wa 777")));
    Vehicle::fillRegistrationCombo(&combo, QStringLiteral("K1"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("wa 777"));
    // The other customer has no such car: the choice is gone.
    Vehicle::fillRegistrationCombo(&combo, QStringLiteral("K2"));
    EXPECT_EQ(sortedItems(combo), (QStringList{"", "KWA001", "PO%_1"}));
    // With the former choice gone, the box shows the empty item rather than some car of the new
    // owner.
    EXPECT_EQ(combo.currentText(), QString());
    Vehicle::fillRegistrationCombo(&combo, QStringLiteral("nobody"));
    EXPECT_EQ(combo.itemTexts(), QStringList{""});
}

class VehicleOrders : public VehicleDbTest
{
};

TEST_F(VehicleOrders, TheOrderHistoryHoldsTheCarsOrdersOnly)
{
    addVehicle(QStringLiteral("WA1"), QStringLiteral("K1"));
    addOrder(QStringLiteral("1/2026"), QStringLiteral("WA1"));
    // WA2 and "O'Neil 1" are not stored as cars: an order carries its registration as text and can
    // be listed without a vehicle row.
    addOrder(QStringLiteral("2/2026"), QStringLiteral("WA2"));
    // An order without a registration, there to catch a blank search that would wrongly match it.
    addOrder(QStringLiteral("3/2026"), QString());
    addOrder(QStringLiteral("4/2026"), QStringLiteral("WA1"));
    addOrder(QStringLiteral("5/2026"), QStringLiteral("O'Neil 1"));
    struct Case
    {
        const char *registration;
        QStringList orders;
    };
    // An empty vehicle list asks for the blank registration: it lists no order at all.
    const Case cases[] = {{"WA1", {"1/2026", "4/2026"}},
                          {"WA9", {}},
                          {"", {}},
                          {"O'Neil 1", {"5/2026"}}};
    for (const Case &c : cases) {
        // The call fills the shared order list, which is then read back by its column; every case
        // replaces the rows of the one before.
        Service::openOrderHistory(QString::fromUtf8(c.registration));
        QStringList orders = listColumn(TableIndexes::ZleceniaArchive, "NR_FAKTURY");
        orders.sort();
        EXPECT_EQ(orders, c.orders) << c.registration;
    }
}

TEST_F(VehicleOrders, ANewOwnerKeepsTheCarsOperationsAndOrders)
{
    addVehicle(QStringLiteral("WA1"), QStringLiteral("K1"));
    addOrder(QStringLiteral("1/2026"), QStringLiteral("WA1"));
    addOperation(QStringLiteral("WA1"), QStringLiteral("Olej"), QStringLiteral("2026-03-01"));
    // WA1 is already stored, so the save asks first and needs a Yes to change the owner.
    messages.queueAnswer(mrYes);
    EXPECT_TRUE(vehicle(QStringLiteral("WA1"), QStringLiteral("K2")).post());
    EXPECT_EQ(scalar("SELECT ID_KONTRAHENTA FROM SAMOCHODY"), QStringLiteral("K2"));
    // Deleting a car takes its operations along, so this row would be lost if replacing were done
    // by deleting and inserting again.
    EXPECT_EQ(rows("SELECT TITLE, NR_REJ FROM VEHICLE_HISTORY"), QStringList{"Olej|WA1"});
    Service::openOrderHistory(QStringLiteral("WA1"));
    EXPECT_EQ(listColumn(TableIndexes::ZleceniaArchive, "NR_FAKTURY"), QStringList{"1/2026"});
}

TEST_F(VehicleOrders, DeletingTheCarRemovesItsOperationsAndKeepsItsOrders)
{
    addVehicle(QStringLiteral("WA1"), QStringLiteral("K1"));
    // The second car and its operation are the control: a deletion reaching beyond WA1 would
    // remove them too.
    addVehicle(QStringLiteral("WA2"), QStringLiteral("K1"));
    addOrder(QStringLiteral("1/2026"), QStringLiteral("WA1"));
    addOperation(QStringLiteral("WA1"), QStringLiteral("Olej"), QStringLiteral("2026-03-01"));
    addOperation(QStringLiteral("WA2"), QStringLiteral("Filtr"), QStringLiteral("2026-03-02"));
    // The search leaves WA1 as the only row of the shared list, so the record deleted through that
    // list below is certain to be this car.
    Vehicle::search(QStringLiteral("WA1"), QString());
    DataAccessI::Ptr list = DataAccessI::openQueryAccess(TableIndexes::Pojazd, QString(), false);
    ASSERT_TRUE(list && list->hasRecords());
    list->deleteRecord();
    EXPECT_EQ(rows("SELECT NR_REJ FROM SAMOCHODY"), QStringList{"WA2"});
    EXPECT_EQ(rows("SELECT TITLE FROM VEHICLE_HISTORY"), QStringList{"Filtr"});
    // Read straight from the orders table, where SP_WYSYLKI holds the registration, so the check
    // does not depend on the history list.
    EXPECT_EQ(rows("SELECT NR_FAKTURY FROM ZLECENIA WHERE SP_WYSYLKI = 'WA1'"),
              QStringList{"1/2026"});
    // The same registration added again finds its orders again.
    EXPECT_TRUE(vehicle(QStringLiteral("WA1")).post());
    // The order was never linked to the deleted row, only to the text "WA1", so the newly stored
    // car has it in its history at once.
    Service::openOrderHistory(QStringLiteral("WA1"));
    EXPECT_EQ(listColumn(TableIndexes::ZleceniaArchive, "NR_FAKTURY"), QStringList{"1/2026"});
}

} // namespace

#include "DocumentsDbFixture.h"
#include "TestDocuments.h"

#include <PartyDatabase.h>
#include <Purchaser.h>
#include <RecordRow.h>
#include <Vendor.h>
#include <Ware.h>
#include <WorkstationRace.h>

#include <gtest/gtest.h>

// Two workstations edit the same customer, issuer or good over one Firebird server at the
// same moment, each a process of its own that loads the record at the round's tick and saves
// a moment later, as its window does. Either both edits are stored, or the later one is
// refused with its message and stores nothing; a good sold on one workstation while it is
// open in the other's window keeps the sale.

namespace {

constexpr int Rounds = 3;
constexpr int RoundMs = 1000;

enum class Kind { Customer, Issuer, Good, GoodSold };
const Kind Kinds[] = {Kind::Customer, Kind::Issuer, Kind::Good, Kind::GoodSold};

// Where a kind's record is and the two columns of it the workstations change: A the first,
// B the second (B sells the good instead in the GoodSold rounds).
struct Record
{
    const char *name;
    QString table;
    QString key;
    QString columnA;
    QString columnB;
};

Record recordOf(Kind kind)
{
    switch (kind) {
    case Kind::Customer:
        return {"customer", QStringLiteral("KONTRAHENCI"), QStringLiteral("K1"),
                QStringLiteral("FIRMA"), QStringLiteral("TELEFON")};
    case Kind::Issuer:
        return {"issuer", QStringLiteral("SPRZEDAWCY"), QStringLiteral("V1"),
                QStringLiteral("FIRMA"), QStringLiteral("TELEFON")};
    case Kind::Good:
        return {"good", QStringLiteral("TOWARY"), QStringLiteral("T2"), QStringLiteral("NAZWA"),
                QStringLiteral("OPIS")};
    case Kind::GoodSold:
        return {"good sold", QStringLiteral("TOWARY"), QStringLiteral("T1"),
                QStringLiteral("NAZWA"), QStringLiteral("CAST(MAGAZYN AS INTEGER)")};
    }
    return {};
}

constexpr double SoldEachRound = 5;
// When B's invoice is saved against A's save: before it (after A loaded), at the same moment,
// after it.
constexpr int SaleOffsetMs[Rounds] = {-150, 0, 150};

int raceRound(int kindIndex, int round)
{
    return kindIndex * Rounds + round;
}

// What a workstation writes in a round, e.g. "A2".
QString valueOf(const QString &station, int round)
{
    return station + QString::number(round);
}

// The record as the window loads it, one column changed as the user would, saved as the
// window saves it: over the record it loaded.
template<typename Party>
bool saveEdited(const Party &loaded, const QString &column, const QString &value,
                const std::function<bool(Party &)> &save)
{
    RecordRow row;
    loaded.writeRow(row);
    row.setText(column, value);
    Party edited;
    edited.readRow(row);
    edited.setLoadedFrom(loaded);
    return save(edited);
}

QString storedColumns(const Record &record)
{
    const auto row
        = PartyDatabase::readRow(QStringLiteral("PartyEditsRace"),
                                 QStringLiteral("SELECT %1 AS A, %2 AS B FROM %3 WHERE IDENT = ?")
                                     .arg(record.columnA, record.columnB, record.table),
                                 {record.key});
    return row ? row->text(QStringLiteral("A")) + u'|' + row->text(QStringLiteral("B"))
               : QStringLiteral("<none>");
}

// Each round is reported as "SAVED" or "REFUSED", what the record held once both were done,
// and what the user was told, separated by " # ".
class PartyEditingWorkstation : public DocumentsDbTest
{
protected:
    race::Workstation station;
};

TEST_F(PartyEditingWorkstation, DISABLED_EditsTheSamePartiesAsTheOther)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by TwoWorkstationsEditingParties only";
    const QString side = station.side();
    const bool isA = side == QLatin1String("A");
    for (int kindIndex = 0; kindIndex < int(std::size(Kinds)); ++kindIndex) {
        const Kind kind = Kinds[kindIndex];
        const Record record = recordOf(kind);
        const QString column = isA ? record.columnA : record.columnB;
        for (int round = 0; round < Rounds; ++round) {
            const int number = raceRound(kindIndex, round);
            const qint64 loadAt = station.tick(number);
            qint64 saveAt = loadAt + station.roundMs() / 4;
            if (!isA)
                saveAt += kind == Kind::GoodSold ? SaleOffsetMs[round]
                                                 : race::Workstation::shift(number);
            const QString value = valueOf(side, round);
            messages.clear();
            race::sleepUntil(loadAt);
            bool saved = false;
            switch (kind) {
            case Kind::Customer: {
                Purchaser loaded;
                ASSERT_TRUE(loaded.load(record.key, false));
                race::sleepUntil(saveAt);
                saved = saveEdited<Purchaser>(loaded, column, value, [&](Purchaser &edited) {
                    return edited.save(loaded.differs(edited));
                });
                break;
            }
            case Kind::Issuer: {
                Vendor loaded;
                ASSERT_TRUE(loaded.load(record.key, false));
                race::sleepUntil(saveAt);
                saved = saveEdited<Vendor>(loaded, column, value, [&](Vendor &edited) {
                    edited.setStoredIdent(record.key);
                    return edited.save(loaded.differs(edited));
                });
                break;
            }
            case Kind::Good:
            case Kind::GoodSold: {
                if (kind == Kind::GoodSold && !isA) {
                    race::sleepUntil(saveAt);
                    std::unique_ptr<TestInvoice, ReleaseDeleter> invoice(makeInvoice(
                        QStringLiteral("%1/03/2026").arg(round + 1), 0,
                        {{"T1", "Olej", SoldEachRound, 10, "23"}}, QStringLiteral("K2")));
                    invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
                    saved = invoice->save(true);
                    break;
                }
                Ware loaded;
                ASSERT_TRUE(loaded.loadByIdent(record.key, false));
                race::sleepUntil(saveAt);
                saved = saveEdited<Ware>(loaded, column, value,
                                         [](Ware &edited) { return edited.save(); });
                break;
            }
            }
            const QString told = messages.texts().join(QStringLiteral(" / ")).replace(u'\n', u' ');
            // Both have saved or been refused by then.
            QString reason;
            ASSERT_TRUE(station.finishRound(number, &reason)) << reason.toStdString();
            station.report(number, (saved ? QStringLiteral("SAVED") : QStringLiteral("REFUSED"))
                                       + QStringLiteral(" # ") + storedColumns(record)
                                       + QStringLiteral(" # ") + told);
        }
    }
}

class TwoWorkstationsEditingParties : public DocumentsDbTest
{
protected:
    race::Race workstations{int(std::size(Kinds)) * Rounds, RoundMs};
};

TEST_F(TwoWorkstationsEditingParties, EveryEditIsStoredOrRefusedAndNoSaleIsUndone)
{
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    const QString side
        = QStringLiteral("PartyEditingWorkstation.DISABLED_EditsTheSamePartiesAsTheOther");
    workstations.run(side, side, outcomes);
    if (HasFatalFailure())
        return;
    bool refusedOnce = false;
    for (int kindIndex = 0; kindIndex < int(std::size(Kinds)); ++kindIndex) {
        const Kind kind = Kinds[kindIndex];
        for (int round = 0; round < Rounds; ++round) {
            SCOPED_TRACE(std::string(recordOf(kind).name) + ' ' + std::to_string(round));
            struct Seen
            {
                bool saved = false;
                QString stored;
                QString told;
            };
            QMap<QString, Seen> seen;
            for (const QString &station : {QStringLiteral("A"), QStringLiteral("B")}) {
                const QString line = outcomes[station].value(raceRound(kindIndex, round));
                const QStringList parts = line.split(QStringLiteral(" # "));
                ASSERT_EQ(parts.size(), 3) << line.toStdString();
                seen[station] = {parts[0] == QLatin1String("SAVED"), parts[1], parts[2]};
            }
            const Seen a = seen.value(QStringLiteral("A"));
            const Seen b = seen.value(QStringLiteral("B"));
            EXPECT_EQ(a.stored, b.stored);
            const QStringList stored = a.stored.split(u'|');
            ASSERT_EQ(stored.size(), 2) << a.stored.toStdString();
            if (kind == Kind::GoodSold) {
                // The rename and the sale are both kept: stock = initial - sales.
                EXPECT_TRUE(a.saved) << a.told.toStdString();
                EXPECT_TRUE(b.saved) << b.told.toStdString();
                EXPECT_EQ(stored[0], valueOf(QStringLiteral("A"), round));
                EXPECT_EQ(stored[1], QString::number(100 - int(SoldEachRound) * (round + 1)));
                EXPECT_TRUE(a.told.isEmpty()) << a.told.toStdString();
                continue;
            }
            // Each workstation's change is stored exactly when it was told it was saved.
            EXPECT_TRUE(a.saved || b.saved);
            EXPECT_EQ(stored[0] == valueOf(QStringLiteral("A"), round), a.saved);
            EXPECT_EQ(stored[1] == valueOf(QStringLiteral("B"), round), b.saved);
            for (const Seen &s : {a, b}) {
                if (s.saved) {
                    EXPECT_TRUE(s.told.isEmpty()) << s.told.toStdString();
                } else {
                    refusedOnce = true;
                    EXPECT_TRUE(s.told.contains(
                        QStringLiteral("został w tym czasie zmieniony na innym stanowisku")))
                        << s.told.toStdString();
                }
            }
        }
    }
    EXPECT_TRUE(refusedOnce) << "the workstations never met on one record";
    EXPECT_EQ(readOnServer(workstations.login(),
                           QStringLiteral("SELECT CAST(MAGAZYN AS INTEGER) FROM TOWARY WHERE "
                                          "IDENT = 'T1'")),
              QString::number(100 - int(SoldEachRound) * Rounds));
}

} // namespace

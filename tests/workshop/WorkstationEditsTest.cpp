#include "SideDocumentsFixture.h"

#include <CashRegisterReceipt.h>
#include <Classnotes.h>
#include <LedgerRecord.h>
#include <MessageBox.h>
#include <Purchaser.h>
#include <Vehicle.h>
#include <Vendor.h>
#include <WorkstationRace.h>

#include <gtest/gtest.h>

#include <iostream>

// Two workstations edit the same record over one Firebird server at the same moment: each is
// a process of its own that loads the record at one tick, asks the user at the next and
// writes at the third. A car, a ledger entry and a cash-in voucher are then stored as the one
// workstation saved them, and the other is told and writes nothing; a planner day keeps the
// lines of both.

namespace {

constexpr int Rounds = 5;
constexpr int RoundMs = 1200;

const QString Registration = QStringLiteral("WA 4711");
const QString LedgerNumber = QStringLiteral("1/2026/PK");
const QString VoucherNumber = QStringLiteral("1/03/2026/KP");
const QString Invoice = QStringLiteral("FV 1/2026");
const QDate PlannerSunday(2026, 3, 22);

// The records raced, in the order the rounds take them.
enum class Kind { Car, PlannerDay, LedgerEntry, Voucher };
const Kind Kinds[] = {Kind::Car, Kind::PlannerDay, Kind::LedgerEntry, Kind::Voucher};

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Car:
        return QStringLiteral("car");
    case Kind::PlannerDay:
        return QStringLiteral("planner");
    case Kind::LedgerEntry:
        return QStringLiteral("ledger");
    case Kind::Voucher:
        return QStringLiteral("voucher");
    }
    return QString();
}

// What each workstation writes in a round: its name and the round, e.g. "A3".
QString valueOf(const QString &station, int round)
{
    return station + QString::number(round);
}

// Amounts of a round's edit of the ledger entry and the voucher: A 1xx, B 2xx.
int amountOf(const QString &station, int round)
{
    return (station == QLatin1String("A") ? 100 : 200) + round;
}

// Each kind of record takes Rounds rounds of the race in turn: the race's round of a kind's
// round.
int raceRound(int kindIndex, int round)
{
    return kindIndex * Rounds + round;
}

// Each round is reported as "SAVED" or "REFUSED", then what the user was told.
class EditingWorkstation : public SideDocumentsTest
{
protected:
    race::Workstation station;
};

TEST_F(EditingWorkstation, DISABLED_EditsTheSameRecordsAsTheOther)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by TwoWorkstationsEditing only";
    const QString name = station.side();

    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
    ASSERT_TRUE(vendor->load(QStringLiteral("V1"), false));
    ASSERT_TRUE(purchaser->load(QStringLiteral("K1"), false));

    // The user answers Yes to questions 7 and 8 only at the round's third tick, so both
    // workstations have seen the record before either writes.
    qint64 answerAt = 0;
    const QuestionPresenter previous = setQuestionPresenter([&answerAt](const QuestionRequest &) {
        race::sleepUntil(answerAt);
        return mrYes;
    });

    for (int kindIndex = 0; kindIndex < int(std::size(Kinds)); ++kindIndex) {
        const Kind kind = Kinds[kindIndex];
        for (int round = 0; round < Rounds; ++round) {
            const qint64 loadAt = station.tick(raceRound(kindIndex, round));
            const qint64 saveAt = loadAt + station.roundMs() / 4;
            answerAt = loadAt + station.roundMs() / 2;
            const QString value = valueOf(name, round);
            messages.clear();
            race::sleepUntil(loadAt);
            bool saved = false;
            switch (kind) {
            case Kind::Car: {
                Vehicle loaded;
                ASSERT_TRUE(loaded.load(Registration));
                race::sleepUntil(saveAt);
                Vehicle edited(Registration, loaded.getOwnerId(), loaded.getMake(),
                               loaded.getYear(), loaded.getEngineNumber(), loaded.getBodyNumber(),
                               loaded.getEngineCapacity(), value);
                edited.setLoadedFrom(loaded);
                saved = edited.post();
                break;
            }
            case Kind::PlannerDay: {
                const auto week = Classnotes::loadWeek(PlannerSunday);
                ASSERT_TRUE(week);
                const QString loaded = (*week)[1];
                race::sleepUntil(answerAt);
                QString reason;
                saved = Classnotes::saveDay(PlannerSunday, 1, loaded, loaded + u'\n' + value,
                                            nullptr, &reason);
                if (!saved)
                    std::cout << "REASON " << reason.toStdString() << std::endl;
                break;
            }
            case Kind::LedgerEntry: {
                LedgerRecord loaded;
                ASSERT_TRUE(loaded.load(LedgerNumber));
                race::sleepUntil(saveAt);
                LedgerRecord edited(loaded.getVendorId(), loaded.getPurchaserId(), LedgerNumber,
                                    loaded.getDocumentNumber(), loaded.getEconomicEvent(),
                                    loaded.getColumn(), 0, loaded.getIssueDate());
                edited.setAmountInGrosze(qint64(amountOf(name, round)) * 100);
                edited.setLoadedFrom(loaded);
                saved = edited.post();
                break;
            }
            case Kind::Voucher: {
                // A typed number of a stored voucher: question 8 replaces the voucher as it
                // stood when the question was asked.
                race::sleepUntil(saveAt);
                CashRegisterReceipt voucher(VoucherNumber, Invoice, vendor.get(), purchaser.get(),
                                            QDate(2026, 3, 15), QDate(2026, 3, 1),
                                            QStringLiteral("Łódź"), QStringLiteral("zł"),
                                            amountOf(name, round), 0);
                saved = voucher.post();
                break;
            }
            }
            const QString told = messages.texts().join(QStringLiteral(" / "));
            station.report(raceRound(kindIndex, round),
                           (saved ? QStringLiteral("SAVED ") : QStringLiteral("REFUSED "))
                               + QString(told).replace(u'\n', u' '));
        }
    }
    setQuestionPresenter(previous);
}

class TwoWorkstationsEditing : public SideDocumentsTest
{
protected:
    // One value as any workstation sees it now.
    QString read(const QString &sql, const QVariant &key)
    {
        return readOnServer(workstations.login(), sql, {key});
    }

    race::Race workstations{int(std::size(Kinds)) * Rounds, RoundMs};
};

TEST_F(TwoWorkstationsEditing, EveryEditIsStoredWholeOrRefusedAndThePlannerKeepsBoth)
{
    addInvoice(Invoice, 1000, 1000);
    for (const char *sql :
         {"INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA, PRZEBIEG) VALUES ('WA 4711', "
          "'K1', 'Skoda Octavia', '120000')",
          "INSERT INTO KSIEGA (NR_KSIEGA, ID_SPRZEDAWCY, ID_KONTRAHENTA, NR_DOKUMENTU, KWOTA, "
          "DATA_WYST, ZDARZENIE, KOL) VALUES ('1/2026/PK', 'V1', 'K1', 'FZ 7/2026', 50, "
          "'2026-03-10', 'Zakup materiałów', '10')",
          "INSERT INTO KP (ID, FAKTURA, KWOTA, DATA, MIEJSCE) VALUES ('1/03/2026/KP', "
          "'FV 1/2026', 10, '2026-03-15', 'Łódź')",
          "UPDATE FAKTURY SET WPLACONO_KP = 10",
          "INSERT INTO NOTES (DATA, PN) VALUES ('2026-03-22', 'przegląd Octavii')"}) {
        const QString error = exec(QString::fromUtf8(sql));
        ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
    }
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(QStringLiteral("EditingWorkstation.DISABLED_EditsTheSameRecordsAsTheOther"),
                     QStringLiteral("EditingWorkstation.DISABLED_EditsTheSameRecordsAsTheOther"),
                     outcomes);
    if (HasFatalFailure())
        return;
    QString lastCar;
    int lastLedger = 0;
    int lastVoucher = 0;
    QStringList plannerLines{QStringLiteral("przegląd Octavii")};
    for (int kindIndex = 0; kindIndex < int(std::size(Kinds)); ++kindIndex) {
        const Kind kind = Kinds[kindIndex];
        for (int round = 0; round < Rounds; ++round) {
            SCOPED_TRACE(QString(kindName(kind) + u' ' + QString::number(round)).toStdString());
            // station -> (saved, what the user was told)
            QMap<QString, QPair<bool, QString>> seen;
            for (const QString &station : {QStringLiteral("A"), QStringLiteral("B")}) {
                const auto reported = outcomes[station].constFind(raceRound(kindIndex, round));
                ASSERT_NE(reported, outcomes[station].constEnd()) << station.toStdString();
                const QStringList parts = reported->split(u' ');
                seen[station] = {parts[0] == QLatin1String("SAVED"), parts.mid(1).join(u' ')};
            }
            if (kind == Kind::PlannerDay) {
                for (const QString &station : {QStringLiteral("A"), QStringLiteral("B")}) {
                    EXPECT_TRUE(seen.value(station).first);
                    plannerLines << valueOf(station, round);
                }
                continue;
            }
            // One workstation stores its edit; the other is told and stores nothing.
            const QStringList winners = [&] {
                QStringList saved;
                for (auto it = seen.cbegin(); it != seen.cend(); ++it)
                    if (it.value().first)
                        saved << it.key();
                return saved;
            }();
            ASSERT_EQ(winners.size(), 1);
            const QString loser
                = winners.first() == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
            EXPECT_TRUE(seen.value(loser).second.contains(
                QStringLiteral("został w tym czasie zmieniony na innym stanowisku")))
                << seen.value(loser).second.toStdString();
            EXPECT_TRUE(seen.value(winners.first()).second.isEmpty())
                << seen.value(winners.first()).second.toStdString();
            if (kind == Kind::Car)
                lastCar = valueOf(winners.first(), round);
            else if (kind == Kind::LedgerEntry)
                lastLedger = amountOf(winners.first(), round);
            else
                lastVoucher = amountOf(winners.first(), round);
        }
    }
    EXPECT_EQ(read(QStringLiteral("SELECT PRZEBIEG FROM SAMOCHODY WHERE NR_REJ = ?"), Registration),
              lastCar);
    EXPECT_EQ(read(QStringLiteral("SELECT CAST(KWOTA AS INTEGER) FROM KSIEGA WHERE NR_KSIEGA = ?"),
                   LedgerNumber),
              QString::number(lastLedger));
    EXPECT_EQ(
        read(QStringLiteral("SELECT CAST(KWOTA AS INTEGER) FROM KP WHERE ID = ?"), VoucherNumber),
        QString::number(lastVoucher));
    EXPECT_EQ(read(QStringLiteral("SELECT CAST(WPLACONO_KP AS INTEGER) FROM FAKTURY WHERE "
                                  "NR_FAKTURY = ?"),
                   Invoice),
              QString::number(lastVoucher));
    // Every line either workstation added to the day is there, each once.
    const QStringList stored
        = read(QStringLiteral("SELECT PN FROM NOTES WHERE DATA = ?"), PlannerSunday).split(u'\n');
    EXPECT_EQ(stored.size(), plannerLines.size()) << stored.join(u'|').toStdString();
    for (const QString &line : plannerLines)
        EXPECT_EQ(stored.count(line), 1) << line.toStdString();
}

} // namespace

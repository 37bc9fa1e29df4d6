#include "OrderedStations.h"
#include "WorkstationProcess.h"

#include "App.h"
#include "TestPaths.h"

#include <FakeClock.h>
#include <FirebirdServer.h>
#include <MessageRecorder.h>
#include <SharedDatabase.h>

#include <AccountingNote.h>
#include <CashRegisterReceipt.h>
#include <CorrectingNote.h>
#include <DocumentFactory.h>
#include <DocumentHeader.h>
#include <DocumentItems.h>
#include <LedgerRecord.h>
#include <MainDocument.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <StartupError.h>
#include <TFormMain.h>
#include <Vendor.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

// Every numbered document of a new period counts from 1 in the order issued, whatever its
// kind, whichever workstation issues it and whenever another one starts; a document dated in
// another period, or issued on a workstation whose clock runs ahead or behind, is numbered in
// its own date's period and moves no other period's count. The scheme "standard"
// (#N/#MM/#YYYY) restarts every month (every year only, where a case says so); the last day of
// the old period numbers every kind, some of them several times. Each workstation is the
// program started in a process of its own against the loopback server, on a program clock of
// its own; it issues each document under the number its window proposes, through the class
// the window saves with, and says what it was told.

namespace {

constexpr int kWorkshop = 1;
const QString kVersion = QStringLiteral("2026.08");
const QString kLogin = QStringLiteral("GARVANTO");
const QString kPassword = QStringLiteral("Sprzeglo 2026 tarcza");

const char *const kServerVariable = "GARVANTO_TURN_SERVER";
const char *const kPathVariable = "GARVANTO_TURN_PATH";
const char *const kStartDayVariable = "GARVANTO_TURN_START_DAY";
// The folder of the orders: a file "<n>" holds the n-th one, "<day> <old day> <kinds> <dated>"
// (the day of the workstation's clock, the old period's last day, the kinds' letters, the day
// the documents are dated) or "END".
const char *const kOrdersVariable = "GARVANTO_TURN_ORDERS";

constexpr int kLimitMs = 300000;

// The kinds a workstation issues, by the letter the orders name them with.
struct Kind
{
    char letter;
    int type;
    const char *suffix;
    // The table and columns the kind is stored in, for the count of what was stored.
    const char *table;
    const char *dateColumn;
    const char *kindFilter;
};

const Kind kKinds[] = {
    {'F', 0, "", "FAKTURY", "DATA_WYST", " AND RODZAJ = 0"},
    {'P', 7, "/PAR", "FAKTURY", "DATA_WYST", " AND RODZAJ = 7"},
    {'Z', 11, "/ZAK", "ZAKUPOWE", "DATA_WYST", ""},
    {'O', 13, "", "ZLECENIA", "DATA_WYST", ""},
    {'N', 17, "", "NOTYKSG", "DATA_WY", ""},
    {'C', 18, "", "FAKTURY_NOTY", "DATA_WYST", ""},
    {'L', 19, "", "KSIEGA", "DATA_WYST", ""},
    {'K', 20, "/KP", "KP", "DATA", ""},
};

const Kind *kindOf(QChar letter)
{
    for (const Kind &kind : kKinds)
        if (letter == QLatin1Char(kind.letter))
            return &kind;
    return nullptr;
}

QString numberOf(const Kind &kind, int counter, const QDate &day)
{
    return QStringLiteral("%1/%2/%3%4")
        .arg(counter)
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year())
        .arg(QLatin1String(kind.suffix));
}

// The invoice the old period's first save stores: the correcting notes correct it and the
// vouchers pay it.
QString firstInvoiceOf(const QDate &oldDay)
{
    return numberOf(*kindOf(u'F'), 1, oldDay);
}

// One document of the kind under the number the issuer's scheme proposes, as its window
// proposes it, saved through the class the window saves with. The line: "ISSUED <letter>
// <number> (proposed <proposal>)", or "REFUSED ...".
void issue(const Kind &kind, const QDate &day, const QDate &oldDay)
{
    Numeration scheme;
    scheme.load(QStringLiteral("standard"));
    const QString proposal = scheme.numberForDate(DocumentTypes(kind.type), day,
                                                  QStringLiteral("K1"), QStringLiteral("V1"));
    const QString invoice = firstInvoiceOf(oldDay);
    auto *vendor = new Vendor;
    vendor->load(QStringLiteral("V1"), true);
    auto *purchaser = new Purchaser;
    purchaser->load(QStringLiteral("K1"), true);
    bool saved = false;
    QString number;
    switch (kind.letter) {
    case 'N': {
        AccountingNote note(nullptr, proposal, vendor, purchaser, 0, 10, QStringLiteral("Nota"),
                            day);
        note.setProposedNumber(true);
        saved = note.post();
        number = note.getNumber();
        break;
    }
    case 'C': {
        CorrectingNote note(nullptr, vendor, purchaser, proposal, invoice,
                            QStringLiteral("Olej 5W30"), QStringLiteral("Olej 5W40"), day, oldDay,
                            0);
        note.setProposedNumber(true);
        saved = note.post();
        number = note.getNumber();
        break;
    }
    case 'K': {
        CashRegisterReceipt voucher(proposal, invoice, vendor, purchaser, day, oldDay,
                                    QStringLiteral("Kraków"), QStringLiteral("zł"), 1, 0);
        voucher.setProposedNumber(true);
        saved = voucher.post();
        number = voucher.getNumber();
        break;
    }
    case 'L': {
        LedgerRecord entry(QStringLiteral("V1"), QStringLiteral("K1"), proposal, invoice,
                           QStringLiteral("Sprzedaż"), QStringLiteral("7"), 10, day);
        entry.setProposedNumber(true);
        saved = entry.post();
        number = entry.getNumber();
        break;
    }
    default: {
        // The issue tab's documents: made by the factory it makes them with.
        IMainDocument *made = createMainDocument(nullptr, DocumentTypes(kind.type));
        auto *document = dynamic_cast<AMainDocument *>(made);
        if (!document) {
            made->release();
            break;
        }
        ADocumentItems *items = document->getItems();
        items->setDefaultVatRate(QStringLiteral("23"));
        IItem *item = items->newItem();
        item->setIdent(QStringLiteral("T1"));
        item->setName(QStringLiteral("Olej"));
        item->setUnit(QStringLiteral("l"));
        item->setQuantity(1);
        item->setNetUnitPrice(100);
        item->setVatRate(QStringLiteral("23"));
        items->add(item);
        items->renumber(true);
        items->computeVatRates();
        document->setNumber(proposal);
        document->setVendorIdent(QStringLiteral("V1"));
        document->setPurchaserIdent(QStringLiteral("K1"));
        document->getHeader().setIssueDate(day);
        document->getHeader().setSaleDate(day);
        document->getHeader().setPaymentDate(day.addDays(14));
        document->setNumberedByScheme(true);
        saved = document->save(false);
        number = document->getNumber();
        document->release();
        break;
    }
    }
    vendor->release();
    purchaser->release();
    std::printf("%s %c %s (proposed %s)\n", saved ? "ISSUED" : "REFUSED", kind.letter,
                qPrintable(number.trimmed()), qPrintable(proposal));
    std::fflush(stdout);
}

} // namespace

// One workstation: a computer of its own that starts the program on its start day and, once
// the main window is up, carries out the orders the test writes one after another: on the
// day an order names, it issues the kinds it names in their order. What it was told follows
// each document as "TOLD" lines. Run only by the tests below.
TEST(DISABLED_TurnWorkstation, IssueOnOrders)
{
    const QString server = qEnvironmentVariable(kServerVariable);
    const QString path = qEnvironmentVariable(kPathVariable);
    const QString orders = qEnvironmentVariable(kOrdersVariable);
    if (server.isEmpty() || path.isEmpty() || orders.isEmpty())
        GTEST_SKIP() << "run by PeriodTurn only";
    const QDate startDay = QDate::fromString(qEnvironmentVariable(kStartDayVariable), Qt::ISODate);

    FakeClock clock(QDateTime(startDay, QTime(10, 0)));
    const workstation::Computer computer(kWorkshop, kVersion, server, path, kLogin, kPassword);
    ASSERT_TRUE(computer.isValid());

    orderedstations::carryOutOrders(
        kWorkshop, kVersion, computer, orders, kLimitMs,
        [&](const QString &order, const orderedstations::Told &told) {
            const QStringList words = order.split(u' ');
            const QDate day = QDate::fromString(words.value(0), Qt::ISODate);
            const QDate oldDay = QDate::fromString(words.value(1), Qt::ISODate);
            const QDate dated = QDate::fromString(words.value(3), Qt::ISODate);
            clock.set(QDateTime(day, QTime(10, 0)));
            for (const QChar letter : words.value(2)) {
                if (const Kind *kind = kindOf(letter))
                    issue(*kind, dated, oldDay);
                told();
            }
        });
}

namespace {

enum class Turn { Month, Year };

// One step of a case. Days: 'O' the last day of the old period, 'N' the second day of the new,
// 'A' a day of the period after the new one (a clock ahead: 3 May for 2 April), 'B' sixteen
// days before the new day (a clock behind).
struct Step
{
    enum What {
        // The station's program starts on the day.
        Start,
        // The stations ("A", or "AB" at once) issue on the day the documents written as the
        // letter of the kind and the number expected within the kind's period ("N1 K1 N2"), or
        // '?' where two stations issue at once and only the whole is known.
        Issue,
        // The station's program closes.
        End,
        // The database becomes one from before the day of the last number was kept: the
        // column goes, with what it held.
        ForgetDays,
        // The database is one that got the column from an earlier version and has numbered
        // nothing since: every scheme's day is empty.
        EmptyDays
    };
    What what;
    const char *stations;
    char day;
    const char *documents;
    // The day the documents are dated, when not the day of the station's clock.
    char dated = 0;
};

struct TurnCase
{
    const char *name;
    Turn turn;
    std::vector<Step> steps;
    // The scheme starts again every year only: its numbers run through the months.
    bool yearlyScheme = false;
};

// The old period numbers every kind: notes up to 3 and vouchers up to 4, so their counters
// stand at 4 and 5.
const Step kOldPeriod[] = {
    {Step::Start, "A", 'O', ""},
    {Step::Issue, "A", 'O', "F1 F2 P1 Z1 O1 N1 N2 N3 C1 L1 K1 K2 K3 K4"},
};

std::vector<Step> withOldPeriod(std::initializer_list<Step> steps)
{
    std::vector<Step> all(std::begin(kOldPeriod), std::end(kOldPeriod));
    all.insert(all.end(), steps);
    return all;
}

const TurnCase kCases[] = {
    {"EachKindTwiceBeforeAnyInvoiceAtAMonthsTurn", Turn::Month,
     withOldPeriod(
         {{Step::Issue, "A", 'N', "N1 N2 C1 C2 K1 K2 L1 L2 O1 O2 Z1 Z2 P1 P2 F1 N3 K3 F2"}})},
    {"EachKindTwiceBeforeAnyInvoiceAtAYearsTurn", Turn::Year,
     withOldPeriod(
         {{Step::Issue, "A", 'N', "N1 N2 C1 C2 K1 K2 L1 L2 O1 O2 Z1 Z2 P1 P2 F1 N3 K3 F2"}})},
    {"ASalesInvoiceFirstAndInBetween", Turn::Month,
     withOldPeriod({{Step::Issue, "A", 'N', "F1 N1 K1 F2 N2 K2 C1 L1 Z1 F3 C2 L2 N3"}})},
    {"AnotherWorkstationStartsAfterTheFirstNotes", Turn::Month,
     withOldPeriod({{Step::Issue, "A", 'N', "N1 K1 C1"},
                    {Step::Start, "B", 'N', ""},
                    {Step::Issue, "A", 'N', "N2 K2"},
                    {Step::Issue, "B", 'N', "N3 K3 C2 F1"},
                    {Step::Issue, "A", 'N', "N4 F2"}})},
    {"AnotherWorkstationStartsFirst", Turn::Year,
     withOldPeriod({{Step::Start, "B", 'N', ""},
                    {Step::Issue, "A", 'N', "N1 K1 F1"},
                    {Step::Issue, "B", 'N', "N2 K2 F2"}})},
    {"TwoWorkstationsIssueNotesAndVouchersAtOnce", Turn::Month,
     withOldPeriod({{Step::Start, "B", 'O', ""},
                    {Step::Issue, "AB", 'N', "N? K? N? K? N? K?"},
                    {Step::Issue, "B", 'N', "N7 K7"}})},
    {"AnUpgradedDatabasesFirstSaveInTheNewPeriod", Turn::Month,
     withOldPeriod({{Step::End, "A", 'O', ""},
                    {Step::ForgetDays, "", 'O', ""},
                    {Step::Start, "B", 'O', ""},
                    {Step::Issue, "B", 'N', "N1 K1 F1 N2"}})},
    {"ADatabaseWithTheColumnButNoDaysFirstSavesInTheNewPeriod", Turn::Month,
     withOldPeriod({{Step::End, "A", 'O', ""},
                    {Step::EmptyDays, "", 'O', ""},
                    {Step::Start, "B", 'O', ""},
                    {Step::Issue, "B", 'N', "N1 K1 F1 N2"}})},
    {"AnUpgradedDatabaseStartedInTheNewPeriod", Turn::Year,
     withOldPeriod({{Step::End, "A", 'O', ""},
                    {Step::ForgetDays, "", 'O', ""},
                    {Step::Start, "B", 'N', ""},
                    {Step::Issue, "B", 'N', "N1 K1 F1 N2"}})},
    {"RecordsDatedInTheOldMonthAmongTheNewMonths", Turn::Month,
     withOldPeriod({{Step::Issue, "A", 'O', "L2 L3"},
                    {Step::Issue, "A", 'N', "L4 N4 K5", 'O'},
                    {Step::Issue, "A", 'N', "L1 L2 N1 K1"},
                    {Step::Start, "B", 'N', ""},
                    {Step::Issue, "B", 'N', "L5", 'O'},
                    {Step::Issue, "B", 'N', "L3 N2"},
                    {Step::Issue, "A", 'N', "L4"}})},
    {"RecordsDatedInTheOldYearOfAYearlySchemeAmongTheNewYears", Turn::Year,
     withOldPeriod({{Step::Issue, "A", 'O', "L2 L3"},
                    {Step::Issue, "A", 'N', "L4", 'O'},
                    {Step::Issue, "A", 'N', "L1 L2"},
                    {Step::Issue, "A", 'N', "L5 N4", 'O'},
                    {Step::Issue, "A", 'N', "L3 N1"}}),
     true},
    {"AWorkstationWithItsClockAheadAmongRightOnes", Turn::Month,
     withOldPeriod({{Step::Start, "C", 'A', ""},
                    {Step::Issue, "C", 'A', "N1 F1"},
                    {Step::Issue, "A", 'N', "N1 N2 F1 F2"},
                    {Step::Start, "B", 'N', ""},
                    {Step::Issue, "B", 'N', "N3 F3 K1"},
                    {Step::Issue, "C", 'A', "N2 F2"},
                    {Step::Issue, "A", 'N', "N4 F4 K2"}})},
    {"AWorkstationWithItsClockBehindAmongRightOnes", Turn::Year,
     withOldPeriod({{Step::Issue, "A", 'N', "F1 F2 N1"},
                    {Step::Start, "C", 'B', ""},
                    {Step::Issue, "C", 'B', "F3 F4 N4"},
                    {Step::Start, "B", 'N', ""},
                    {Step::Issue, "B", 'N', "F3 N2"},
                    {Step::Issue, "A", 'N', "F4"},
                    {Step::Issue, "C", 'B', "F5"},
                    {Step::Issue, "A", 'N', "F5 N3"}})},
};

using orderedstations::order;
using orderedstations::readUntil;
using orderedstations::Station;

// What one station issued in one order: "<letter> <number> (proposed <proposal>)" lines and
// what it was told meanwhile.
struct Issued
{
    QStringList documents;
    QStringList told;
};

Issued issuedIn(const QByteArray &output, int orderNumber)
{
    Issued issued;
    const QString text = QString::fromUtf8(output);
    const QString done = QStringLiteral("DONE %1").arg(orderNumber);
    const QString before = QStringLiteral("DONE %1").arg(orderNumber - 1);
    bool in = orderNumber == 0;
    for (const QString &line : text.split(u'\n')) {
        if (line == before) {
            in = true;
        } else if (line == done) {
            break;
        } else if (!in) {
            continue;
        } else if (line.startsWith(QLatin1String("ISSUED "))
                   || line.startsWith(QLatin1String("REFUSED "))) {
            issued.documents << line;
        } else if (line.startsWith(QLatin1String("TOLD "))) {
            issued.told << line.mid(5);
        }
    }
    return issued;
}

// A case is named by its name in a test's output.
void PrintTo(const TurnCase &turnCase, std::ostream *out)
{
    *out << turnCase.name;
}

class PeriodTurn : public testing::TestWithParam<TurnCase>
{};

TEST_P(PeriodTurn, EveryKindCountsFromOneInTheOrderIssued)
{
    const TurnCase &c = GetParam();
    const QDate oldDay = c.turn == Turn::Month ? QDate(2026, 3, 31) : QDate(2026, 12, 31);
    const QDate newDay = c.turn == Turn::Month ? QDate(2026, 4, 2) : QDate(2027, 1, 2);
    const auto dayOf = [&](char code) {
        switch (code) {
        case 'O':
            return oldDay;
        case 'A':
            return newDay.addMonths(1).addDays(1);
        case 'B':
            return newDay.addDays(-16);
        default:
            return newDay;
        }
    };
    // The first day of the period a document dated on the day is numbered in.
    const auto periodOf = [&](const QDate &day) {
        return c.yearlyScheme ? QDate(day.year(), 1, 1) : QDate(day.year(), day.month(), 1);
    };

    FirebirdServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    shareddb::Database database;
    ASSERT_NO_FATAL_FAILURE(shareddb::put(server, kLogin, kPassword, &database));
    shareddb::addFirm(database);
    if (c.yearlyScheme)
        database.run(QStringLiteral(
            "UPDATE NUMERACJE SET NOWY_MIESIAC = 0 WHERE ID_NUMERACJI = 'standard'"));

    QHash<QChar, std::shared_ptr<Station>> stations;
    const QDeadlineTimer limit(kLimitMs);
    const orderedstations::CloseAll closeAll{stations, kLimitMs};

    // Per kind and period, the numbers issued, and the numbers each station issued (a "taken
    // meanwhile" text is true only when another station took the number).
    QMap<QPair<QChar, QDate>, QStringList> periodNumbers;
    QHash<QChar, QSet<QString>> issuedBy;
    for (const Step &step : c.steps) {
        const QDate day = dayOf(step.day);
        switch (step.what) {
        case Step::Start: {
            const QChar name = QLatin1Char(step.stations[0]);
            auto station = std::make_shared<Station>();
            ASSERT_TRUE(station->orders.isValid());
            station->process
                = workstation::start(QStringLiteral("DISABLED_TurnWorkstation.IssueOnOrders"),
                                     {{QLatin1String(kServerVariable), server.server()},
                                      {QLatin1String(kPathVariable), database.path},
                                      {QLatin1String(kStartDayVariable), day.toString(Qt::ISODate)},
                                      {QLatin1String(kOrdersVariable), station->orders.path()}});
            stations.insert(name, station);
            ASSERT_TRUE(readUntil(*station, "READY", limit)) << station->output.toStdString();
            // A start tells nothing of the numbers.
            const Issued started
                = issuedIn(station->output.left(station->output.indexOf("READY")), 0);
            for (const QString &text : started.told)
                EXPECT_FALSE(text.contains(QLatin1String("Numer"))) << text.toStdString();
            break;
        }
        case Step::End: {
            Station &station = *stations.value(QLatin1Char(step.stations[0]));
            ASSERT_NO_FATAL_FAILURE(order(station, QStringLiteral("END")));
            ASSERT_TRUE(station.process->waitForFinished(kLimitMs));
            station.output += station.process->readAll();
            break;
        }
        case Step::ForgetDays:
            database.run(QStringLiteral("ALTER TABLE NUMERACJE DROP DATA_OSTATNIEGO_NUMERU"));
            break;
        case Step::EmptyDays:
            database.run(QStringLiteral("UPDATE NUMERACJE SET DATA_OSTATNIEGO_NUMERU = NULL"));
            break;
        case Step::Issue: {
            const QDate dated = step.dated ? dayOf(step.dated) : day;
            const QStringList expected
                = QString::fromLatin1(step.documents).split(u' ', Qt::SkipEmptyParts);
            QString letters;
            for (const QString &document : expected)
                letters += document.at(0);
            // Every station named gets its order first, so that they issue at once.
            QHash<QChar, int> orders;
            for (const char *s = step.stations; *s; ++s) {
                Station &station = *stations.value(QLatin1Char(*s));
                orders.insert(QLatin1Char(*s), station.next);
                ASSERT_NO_FATAL_FAILURE(
                    order(station, day.toString(Qt::ISODate) + u' ' + oldDay.toString(Qt::ISODate)
                                       + u' ' + letters + u' ' + dated.toString(Qt::ISODate)));
            }
            const bool atOnce = qstrlen(step.stations) > 1;
            QHash<QChar, Issued> issuedHere;
            for (const char *s = step.stations; *s; ++s) {
                const QChar name = QLatin1Char(*s);
                Station &station = *stations.value(name);
                const int n = orders.value(name);
                ASSERT_TRUE(readUntil(station, QStringLiteral("DONE %1\n").arg(n).toUtf8(), limit))
                    << station.output.toStdString();
                const Issued issued = issuedIn(station.output, n);
                issuedHere.insert(name, issued);
                SCOPED_TRACE(QStringLiteral("station %1, order %2").arg(name).arg(n).toStdString());
                ASSERT_EQ(issued.documents.size(), expected.size())
                    << issued.documents.join(u'\n').toStdString();
                for (int i = 0; i < expected.size(); ++i) {
                    const Kind &kind = *kindOf(expected.at(i).at(0));
                    const QString line = issued.documents.at(i);
                    const QString number = line.section(u' ', 2, 2);
                    issuedBy[name].insert(number);
                    periodNumbers[{QLatin1Char(kind.letter), periodOf(dated)}] << number;
                    if (atOnce)
                        continue;
                    // The number is the one proposed, and the next of its kind.
                    const QString wanted = numberOf(kind, expected.at(i).mid(1).toInt(), dated);
                    EXPECT_EQ(line, QStringLiteral("ISSUED %1 %2 (proposed %2)")
                                        .arg(QString(QLatin1Char(kind.letter)), wanted));
                }
                if (!atOnce) {
                    EXPECT_TRUE(issued.told.isEmpty()) << issued.told.join(u'\n').toStdString();
                }
            }
            // At once, a number is told taken only when the other station issued it.
            for (auto here = issuedHere.cbegin(); here != issuedHere.cend() && atOnce; ++here) {
                for (const QString &text : here.value().told) {
                    const QString taken = text.section(u'"', 1, 1);
                    bool byOther = false;
                    for (auto it = issuedBy.cbegin(); it != issuedBy.cend(); ++it)
                        byOther = byOther || (it.key() != here.key() && it.value().contains(taken));
                    EXPECT_TRUE(text.contains(QLatin1String("w tym czasie nadany innemu"))
                                && byOther)
                        << text.toStdString();
                }
            }
            break;
        }
        }
    }

    // Each kind of each period: 1, 2, 3 ... each once, stored once; the counters of the latest
    // period numbered stand after its numbers.
    QDate latest;
    for (auto it = periodNumbers.cbegin(); it != periodNumbers.cend(); ++it)
        latest = std::max(latest, it.key().second);
    for (auto it = periodNumbers.cbegin(); it != periodNumbers.cend(); ++it) {
        const Kind &kind = *kindOf(it.key().first);
        const QDate from = it.key().second;
        const QDate to = c.yearlyScheme ? from.addYears(1) : from.addMonths(1);
        SCOPED_TRACE(std::string(1, kind.letter) + " " + from.toString(Qt::ISODate).toStdString());
        QList<int> counters;
        for (const QString &number : it.value())
            counters << number.section(u'/', 0, 0).toInt();
        std::sort(counters.begin(), counters.end());
        QList<int> wanted;
        for (int i = 1; i <= counters.size(); ++i)
            wanted << i;
        EXPECT_EQ(counters, wanted) << it.value().join(u' ').toStdString();
        EXPECT_EQ(database
                      .run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 >= '%3' AND %2 < "
                                          "'%4'%5")
                               .arg(QLatin1String(kind.table), QLatin1String(kind.dateColumn),
                                    from.toString(Qt::ISODate), to.toString(Qt::ISODate),
                                    QLatin1String(kind.kindFilter)))
                      .toInt(),
                  counters.size());
        if (from != latest)
            continue;
        Numeration scheme;
        const QString column
            = Numeration::counterColumn(scheme.counterOfKind(DocumentTypes(kind.type)));
        EXPECT_EQ(database
                      .run(QStringLiteral("SELECT %1 FROM NUMERACJE WHERE ID_NUMERACJI = "
                                          "'standard'")
                               .arg(column))
                      .toInt(),
                  counters.size() + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PeriodTurn, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TurnCase> &turnCase) {
                             return std::string(turnCase.param.name);
                         });

} // namespace

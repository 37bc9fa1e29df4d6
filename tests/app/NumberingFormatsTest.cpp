#include "OrderedStations.h"
#include "WorkstationProcess.h"

#include "App.h"
#include "TestPaths.h"

#include <FakeClock.h>
#include <FirebirdServer.h>
#include <MessageRecorder.h>
#include <SharedDatabase.h>

#include <AccountingNote.h>
#include <DocumentFactory.h>
#include <DocumentHeader.h>
#include <DocumentItems.h>
#include <MainDocument.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <StartupError.h>
#include <TFormMain.h>
#include <Vendor.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

// Every format a scheme may hold numbers on, in the period the scheme counts in and in an
// earlier one (back-dated documents), whatever digits stand beside the counter and however
// wide it grows; issuers sharing a scheme share its numbers, at once and back-dated. Each
// workstation is the program started in a process of its own against the loopback server, on
// a program clock of its own; it issues each document under the number its window proposes,
// through the class the window saves with, and says what it was told.

namespace {

constexpr int kWorkshop = 1;
const QString kVersion = QStringLiteral("2026.08");
const QString kLogin = QStringLiteral("GARVANTO");
const QString kPassword = QStringLiteral("Sprzeglo 2026 tarcza");

const char *const kServerVariable = "GARVANTO_NUMBERING_SERVER";
const char *const kPathVariable = "GARVANTO_NUMBERING_PATH";
// The folder of the orders: a file "<n>" holds the n-th one, lines "<clock day> <issuer>
// <letter> <dated>" (N an accounting note, F a VAT invoice), or "END".
const char *const kOrdersVariable = "GARVANTO_NUMBERING_ORDERS";

constexpr int kLimitMs = 300000;

// One document of the kind under the number the issuer's scheme proposes, as its window
// proposes it, saved through the class the window saves with. The line: "ISSUED <number>
// (proposed <proposal>)", or "REFUSED ...".
void issue(QChar letter, const QString &issuer, const QDate &dated)
{
    auto *vendor = new Vendor;
    vendor->load(issuer, true);
    auto *purchaser = new Purchaser;
    purchaser->load(QStringLiteral("K1"), true);
    Numeration scheme;
    scheme.load(vendor->getNumerationId());
    const int type = letter == u'N' ? 17 : 0;
    const QString proposal
        = scheme.numberForDate(DocumentTypes(type), dated, QStringLiteral("K1"), issuer);
    bool saved = false;
    QString number;
    if (letter == u'N') {
        AccountingNote note(nullptr, proposal, vendor, purchaser, 0, 10, QStringLiteral("Nota"),
                            dated);
        note.setProposedNumber(true);
        saved = note.post();
        number = note.getNumber();
    } else {
        IMainDocument *made = createMainDocument(nullptr, DocumentTypes(type));
        auto *document = dynamic_cast<AMainDocument *>(made);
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
        document->setVendorIdent(issuer);
        document->setPurchaserIdent(QStringLiteral("K1"));
        document->getHeader().setIssueDate(dated);
        document->getHeader().setSaleDate(dated);
        document->getHeader().setPaymentDate(dated.addDays(14));
        document->setNumberedByScheme(true);
        saved = document->save(false);
        number = document->getNumber();
        document->release();
    }
    vendor->release();
    purchaser->release();
    std::printf("%s %s (proposed %s)\n", saved ? "ISSUED" : "REFUSED", qPrintable(number.trimmed()),
                qPrintable(proposal));
    std::fflush(stdout);
}

} // namespace

// One workstation: it starts the program and, once the main window is up, carries out the
// orders the test writes one after another, each line on the day it names. What it was told
// follows each document as "TOLD" lines. Run only by the tests below.
TEST(DISABLED_NumberingWorkstation, IssueOnOrders)
{
    const QString server = qEnvironmentVariable(kServerVariable);
    const QString path = qEnvironmentVariable(kPathVariable);
    const QString orders = qEnvironmentVariable(kOrdersVariable);
    if (server.isEmpty() || path.isEmpty() || orders.isEmpty())
        GTEST_SKIP() << "run by NumberingFormats only";

    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    const workstation::Computer computer(kWorkshop, kVersion, server, path, kLogin, kPassword);
    ASSERT_TRUE(computer.isValid());

    orderedstations::carryOutOrders(
        kWorkshop, kVersion, computer, orders, kLimitMs,
        [&](const QString &order, const orderedstations::Told &told) {
            for (const QString &line : order.split(u'\n', Qt::SkipEmptyParts)) {
                const QStringList words = line.split(u' ');
                clock.set(QDateTime(QDate::fromString(words.value(0), Qt::ISODate), QTime(10, 0)));
                issue(words.value(2).at(0), words.value(1),
                      QDate::fromString(words.value(3), Qt::ISODate));
                told();
            }
        });
}

namespace {

// One document a station issues: on the clock's day, by the issuer, of the kind (N or F),
// dated; the number it must get, written by hand ("?" where two stations issue at once).
struct Document
{
    const char *clock;
    const char *issuer;
    char kind;
    const char *dated;
    const char *number;
};

// Documents the stations issue; a step with two stations runs them at once.
struct Step
{
    const char *stations;
    std::vector<Document> documents;
};

struct FormatCase
{
    const char *name;
    const char *format;
    // The notes' counter the scheme holds before the first note (as the numbering dialog sets
    // it), in the period of 2 April 2026.
    int notesCounter;
    std::vector<Step> steps;
    // At once: the numbers the stations issue together, in any order.
    std::vector<const char *> together = {};
};

const FormatCase kCases[] = {
    // The counter follows the year and the month without a separator.
    {"CounterAfterDigitsWithoutSeparator",
     "#YYYY#MM#NNN",
     9,
     {{"A",
       {{"2026-04-02", "V1", 'N', "2026-04-02", "202604009"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "202604010"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "202604011"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "202604012"},
        {"2026-05-04", "V1", 'N', "2026-05-04", "202605001"},
        {"2026-05-04", "V1", 'N', "2026-04-30", "202604013"},
        {"2026-05-04", "V1", 'N', "2026-05-04", "202605002"}}}}},
    // The counter stands before the month, digits on digits, and passes 9.
    {"CounterBeforeTheMonthPassingNine",
     "#N#MM",
     8,
     {{"A",
       {{"2026-04-02", "V1", 'N', "2026-04-02", "804"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "904"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "1004"},
        {"2026-05-04", "V1", 'N', "2026-05-04", "105"},
        {"2026-05-04", "V1", 'N', "2026-04-30", "1104"},
        {"2026-05-04", "V1", 'N', "2026-05-04", "205"}}}}},
    // The counter at the end passes 99.
    {"CounterAtTheEndPassingNinetyNine",
     "FV/#YYYY/#MM/#N",
     98,
     {{"A",
       {{"2026-04-02", "V1", 'N', "2026-04-02", "FV/2026/04/98"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "FV/2026/04/99"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "FV/2026/04/100"},
        {"2026-05-04", "V1", 'N', "2026-05-04", "FV/2026/05/1"},
        {"2026-05-04", "V1", 'N', "2026-04-20", "FV/2026/04/101"}}}}},
    // The counter in the middle, three digits wide, passes 999.
    {"CounterInTheMiddlePassingNineHundredNinetyNine",
     "A#YYYY-#NNN-#MM",
     998,
     {{"A",
       {{"2026-04-02", "V1", 'N', "2026-04-02", "A2026-998-04"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "A2026-999-04"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "A2026-1000-04"},
        {"2026-05-04", "V1", 'N', "2026-05-04", "A2026-001-05"},
        {"2026-05-04", "V1", 'N', "2026-04-20", "A2026-1001-04"},
        {"2026-05-04", "V1", 'N', "2026-05-04", "A2026-002-05"}}}}},
    // V1 and V2 number by one scheme: a back-dated document of either follows the other's
    // documents of that month, and nothing is told.
    {"TwoIssuersOfOneSchemeBackDated",
     "#N/#MM/#YYYY",
     1,
     {{"A",
       {{"2026-03-10", "V1", 'N', "2026-03-10", "1/03/2026"},
        {"2026-03-10", "V1", 'N', "2026-03-10", "2/03/2026"},
        {"2026-03-20", "V1", 'N', "2026-03-20", "3/03/2026"},
        {"2026-03-20", "V1", 'N', "2026-03-20", "4/03/2026"},
        {"2026-03-20", "V1", 'F', "2026-03-20", "1/03/2026"},
        {"2026-03-20", "V1", 'F', "2026-03-20", "2/03/2026"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "1/04/2026"}}},
      {"B",
       {{"2026-04-02", "V2", 'N', "2026-03-15", "5/03/2026"},
        {"2026-04-02", "V2", 'F', "2026-03-31", "3/03/2026"},
        {"2026-04-02", "V2", 'N', "2026-04-02", "2/04/2026"}}},
      {"A",
       {{"2026-04-02", "V1", 'N', "2026-03-20", "6/03/2026"},
        {"2026-04-02", "V1", 'F', "2026-04-02", "1/04/2026"}}},
      {"B", {{"2026-04-02", "V2", 'F', "2026-04-02", "2/04/2026"}}}}},
    // Both issuers' workstations issue at once in one month and back-dated into the one
    // before: every number once.
    {"TwoIssuersOfOneSchemeAtOnce",
     "#N/#MM/#YYYY",
     1,
     {{"A", {{"2026-03-10", "V1", 'N', "2026-03-10", "1/03/2026"}}},
      {"AB",
       {{"2026-04-02", "V1", 'N', "2026-04-02", "?"},
        {"2026-04-02", "V1", 'N', "2026-03-31", "?"},
        {"2026-04-02", "V1", 'N', "2026-04-02", "?"},
        {"2026-04-02", "V1", 'N', "2026-03-31", "?"}}}},
     {"1/04/2026", "2/04/2026", "3/04/2026", "4/04/2026", "2/03/2026", "3/03/2026", "4/03/2026",
      "5/03/2026"}},
};

void PrintTo(const FormatCase &formatCase, std::ostream *out)
{
    *out << formatCase.name;
}

using orderedstations::order;
using orderedstations::readUntil;
using orderedstations::Station;

// The lines a station wrote for its order n: ISSUED/REFUSED lines and TOLD lines.
QStringList linesOf(const QByteArray &output, int n)
{
    QStringList lines;
    const QString done = QStringLiteral("DONE %1").arg(n);
    const QString before = QStringLiteral("DONE %1").arg(n - 1);
    bool in = n == 0;
    for (const QString &line : QString::fromUtf8(output).split(u'\n')) {
        if (line == before)
            in = true;
        else if (line == done)
            break;
        else if (in
                 && (line.startsWith(QLatin1String("ISSUED "))
                     || line.startsWith(QLatin1String("REFUSED "))
                     || line.startsWith(QLatin1String("TOLD "))))
            lines << line;
    }
    return lines;
}

class NumberingFormats : public testing::TestWithParam<FormatCase>
{};

TEST_P(NumberingFormats, EachNumberFollowsTheStoredOnesOfItsPeriod)
{
    const FormatCase &c = GetParam();
    FirebirdServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    shareddb::Database database;
    ASSERT_NO_FATAL_FAILURE(shareddb::put(server, kLogin, kPassword, &database));
    shareddb::addFirm(database);
    database.run(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, "
                                "WIDOCZNY) VALUES ('V2', 'standard', 'Serwis', '5252248481', 1)"));
    // The scheme as the numbering dialog stores it on 2 April 2026.
    database.run(QStringLiteral("UPDATE NUMERACJE SET FORMAT = '%1', NR_NK = %2, "
                                "DATA_OSTATNIEGO_NUMERU = '2026-04-02' WHERE ID_NUMERACJI = "
                                "'standard'")
                     .arg(QLatin1String(c.format))
                     .arg(c.notesCounter));
    if (c.notesCounter == 1)
        database.run(QStringLiteral("UPDATE NUMERACJE SET DATA_OSTATNIEGO_NUMERU = NULL"));

    QHash<QChar, std::shared_ptr<Station>> stations;
    const QDeadlineTimer limit(kLimitMs);
    const orderedstations::CloseAll closeAll{stations, kLimitMs};
    const auto stationOf = [&](QChar name) -> Station & {
        if (!stations.contains(name)) {
            auto station = std::make_shared<Station>();
            station->process
                = workstation::start(QStringLiteral("DISABLED_NumberingWorkstation.IssueOnOrders"),
                                     {{QLatin1String(kServerVariable), server.server()},
                                      {QLatin1String(kPathVariable), database.path},
                                      {QLatin1String(kOrdersVariable), station->orders.path()}});
            stations.insert(name, station);
            EXPECT_TRUE(readUntil(*station, "READY", limit)) << station->output.toStdString();
        }
        return *stations.value(name);
    };

    QStringList together;
    for (const Step &step : c.steps) {
        QString text;
        for (const Document &document : step.documents)
            text += QStringLiteral("%1 %2 %3 %4\n")
                        .arg(QLatin1String(document.clock), QLatin1String(document.issuer))
                        .arg(QLatin1Char(document.kind))
                        .arg(QLatin1String(document.dated));
        QHash<QChar, int> orders;
        for (const char *s = step.stations; *s; ++s) {
            Station &station = stationOf(QLatin1Char(*s));
            orders.insert(QLatin1Char(*s), station.next);
            // At once: the second station's documents are the first's, by its own issuer.
            QString own = text;
            if (s != step.stations)
                own.replace(QStringLiteral(" V1 "), QStringLiteral(" V2 "));
            ASSERT_NO_FATAL_FAILURE(order(station, own));
        }
        const bool atOnce = qstrlen(step.stations) > 1;
        for (const char *s = step.stations; *s; ++s) {
            Station &station = *stations.value(QLatin1Char(*s));
            const int n = orders.value(QLatin1Char(*s));
            ASSERT_TRUE(readUntil(station, QStringLiteral("DONE %1\n").arg(n).toUtf8(), limit))
                << station.output.toStdString();
            const QStringList lines = linesOf(station.output, n);
            SCOPED_TRACE(
                QStringLiteral("station %1, order %2").arg(QLatin1Char(*s)).arg(n).toStdString());
            if (atOnce) {
                for (const QString &line : lines) {
                    if (line.startsWith(QLatin1String("ISSUED ")))
                        together << line.section(u' ', 1, 1);
                    else if (line.startsWith(QLatin1String("TOLD ")))
                        // Only a number the other station took meanwhile is told.
                        EXPECT_TRUE(line.contains(QLatin1String("w tym czasie nadany innemu")))
                            << line.toStdString();
                    else
                        ADD_FAILURE() << line.toStdString();
                }
                continue;
            }
            QStringList wanted;
            for (const Document &document : step.documents)
                wanted << QStringLiteral("ISSUED %1 (proposed %1)")
                              .arg(QLatin1String(document.number));
            EXPECT_EQ(lines, wanted) << station.output.toStdString();
        }
    }
    if (!c.together.empty()) {
        QStringList wanted;
        for (const char *number : c.together)
            wanted << QLatin1String(number);
        wanted.sort();
        together.sort();
        EXPECT_EQ(together, wanted);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberingFormats, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FormatCase> &formatCase) {
                             return std::string(formatCase.param.name);
                         });

} // namespace

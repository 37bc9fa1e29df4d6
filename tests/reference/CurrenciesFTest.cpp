/*
 * Exercises CurrenciesF, which loads, downloads, parses, caches and applies the exchange rates of
 * two sources, NBP and the ECB. The fixture gives a test its own temporary folder, a fixed day and
 * a local HTTP server, and make() returns an object wired to them. Rates enter as server answers,
 * as XML handed straight to the parser or as cache files; the tests then look at the rate list,
 * the messages shown, the requests received and the error log. Caches are written when the object
 * is destroyed, so tests about them end its scope before reading the files.
 */
#include "CurrenciesF.h"
#include "ICurrencyF.h"
#include "TestPaths.h"
#include <RecordingLog.h>

#include <ConfigurationFactory.h>
#include <FakeClock.h>
#include <FakeHttpServer.h>
#include <ILogging.h>
#include <IniFile.h>
#include <MessageRecorder.h>
#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QStringList>

#include <memory>

namespace {

// A document currency as the document model keeps it.
class TestCurrency : public ICurrencyF
{
public:
    explicit TestCurrency(const QString &c)
        : code(c)
    {}
    // The argument is ignored: a test currency gives the same code text whatever is asked for.
    QString getCodeText(int) const override { return code; }
    void setTable(const QString &t) override { table = t; }
    void setMultiplier(int m) override { multiplier = m; }
    void setRate(double r) override { rate = r; }
    void setTableDate(const QString &d) override { tableDate = d; }
    void setPrintRate(bool on) override { printRate = on; }
    void setPrintTable(bool on) override { printTable = on; }
    void setConvertToPln(bool on) override { convertToPln = on; }

    QString code;
    // The starting values "old", 7 and 9.9 match no rate list used here, so a field that
    // applyToCurrency left alone can be told from one it wrote.
    QString table = QStringLiteral("old");
    int multiplier = 7;
    double rate = 9.9;
    QString tableDate = QStringLiteral("old");
    bool printRate = false;
    bool printTable = false;
    bool convertToPln = false;
};

// Recorded answers of the rate services, kept with the tests.
std::string fixtureFile(const char *relative)
{
    // The macro has to be a string literal, because it is joined to "/rates/" at compile time.
    QFile file(QStringLiteral(GARVANTO_TEST_FIXTURE_DIR "/rates/") + QString::fromUtf8(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE marks the test as failed without leaving the function, which the ASSERT
        // macros cannot do here because they need a void return type.
        ADD_FAILURE() << "missing test fixture " << file.fileName().toStdString();
        return std::string();
    }
    return file.readAll().toStdString();
}

// Keeps the order of the list, so comparing the result checks the sequence of the entries as well
// as their presence.
QStringList codes(const std::vector<CurrenciesF::LocalCurrency> &list)
{
    QStringList out;
    for (const auto &entry : list)
        out << entry.code;
    return out;
}

// Returns the first match as a pointer into the caller's list, or null when the code is absent.
// The pointer is good only while that list stays unchanged.
const CurrenciesF::LocalCurrency *find(const std::vector<CurrenciesF::LocalCurrency> &list,
                                       const char *code)
{
    for (const auto &entry : list) {
        if (entry.code == QLatin1String(code))
            return &entry;
    }
    return nullptr;
}

// The rate of the code, or -1 when the list lacks it.
double rateOf(const std::vector<CurrenciesF::LocalCurrency> &list, const char *code)
{
    const CurrenciesF::LocalCurrency *entry = find(list, code);
    return entry ? entry->rate : -1.0;
}

// Builds an answer holding a single table. The rates go in as raw XML, so an empty string yields a
// well-formed table without currencies, which the parser is expected to refuse. The default date
// is the fixture's day.
std::string nbpTable(const std::string &rates, const std::string &number = "050/A/NBP/2024",
                     const std::string &date = "2024-03-12")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><ArrayOfExchangeRatesTable>"
           "<ExchangeRatesTable><Table>A</Table><No>"
           + number + "</No><EffectiveDate>" + date + "</EffectiveDate><Rates>" + rates
           + "</Rates></ExchangeRatesTable></ArrayOfExchangeRatesTable>";
}

// The rate is passed as text, so the test decides the exact digits the parser sees, trailing zeros
// included.
std::string nbpRate(const std::string &code, const std::string &mid)
{
    return "<Rate><Currency>x</Currency><Code>" + code + "</Code><Mid>" + mid + "</Mid></Rate>";
}

// Nests the currency cubes in a cube that carries the day, itself inside an outer cube. Attributes
// are in single quotes here and in the callers' cubes.
std::string ecbDaily(const std::string &cubes, const std::string &day = "2024-03-12")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
           "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">"
           "<gesmes:subject>Reference rates</gesmes:subject><Cube><Cube time='"
           + day + "'>" + cubes + "</Cube></Cube></gesmes:Envelope>";
}

// These are paths without a query: the fake server reports parameters such as format=xml apart
// from the path.
const char *const nbpCurrentPath = "/api/exchangerates/tables/A/";
const char *const ecbDailyPath = "/stats/eurofxref/eurofxref-daily.xml";
const char *const ecbHistoryPath = "/stats/eurofxref/eurofxref-hist-90d.xml";

class CurrenciesFTest : public ::testing::Test
{
protected:
    // The configuration is built from a path inside the folder, so the folder member has to be
    // declared before it. The clock makes 12 March 2024 "today", which decides whether an archival
    // request is really one for the current table.
    CurrenciesFTest()
        : clock(QDateTime(QDate(2024, 3, 12), QTime(10, 0)))
        , configuration(createConfiguration(1, QStringLiteral("2026.08"),
                                            folder.filePath(QStringLiteral("prog/garvanto"))))
    {}

    // Both services are pointed at the same local server, and the connection check is replaced so
    // that the result does not depend on the machine's network. A test may call this more than
    // once: the objects share the data folder, which is how one reads what another has saved.
    std::unique_ptr<CurrenciesF> make()
    {
        auto tables = std::make_unique<CurrenciesF>(configuration.get(), &logger);
        tables->setNbpBaseAddress(server.baseUrl());
        tables->setEcbBaseAddress(server.baseUrl());
        tables->setConnectionCheck([] { return true; });
        return tables;
    }

    QString dataFile(const char *name) const
    {
        // The name is appended without a separator, so the data folder's text has to end with one.
        return configuration->getDataFolder() + QString::fromLatin1(name);
    }

    void writeCache(const char *name, const QByteArray &content) const
    {
        // Opening for writing truncates, so a second call for the same name replaces the cache.
        // The file is closed when the function returns, and the content is then ready for load().
        QFile file(dataFile(name));
        // A failed ASSERT leaves this helper only; the calling test carries on, already marked as
        // failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Declared first and therefore destroyed last. Objects from make() are locals of the test body
    // and go even earlier, so their writing at destruction still finds the folder and the
    // configuration.
    TempDataFolder folder;
    FakeClock clock;
    ReleasePtr<IConfiguration> configuration;
    RecordingLog logger;
    MessageRecorder messages;
    FakeHttpServer server;
};

TEST_F(CurrenciesFTest, LoadWithoutAnyCacheHoldsPlnAlone)
{
    auto tables = make();
    // A missing cache makes load() return false, yet the list is not left empty: it holds the
    // złoty at rate 1.
    EXPECT_FALSE(tables->load(CurrenciesF::sourceNbp));
    // This has to be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_EQ(tables->rates(CurrenciesF::sourceNbp).size(), 1u);
    const auto &pln = tables->rates(CurrenciesF::sourceNbp).front();
    EXPECT_EQ(pln.code, QStringLiteral("PLN"));
    EXPECT_EQ(pln.multiplier, 1);
    EXPECT_EQ(pln.rate, 1.0);
    EXPECT_FALSE(tables->loadAll());
    // No table: the caption says so instead of "Z dnia: , tabela ".
    EXPECT_EQ(tables->getTableCaption(),
              QStringLiteral("Brak wczytanej tabeli kursów "
                             "(przycisk \u201EPobierz aktualne kursy\u201D)"));
}

TEST_F(CurrenciesFTest, LoadCopiesTheStartingCacheOfTheProgramFolder)
{
    // The configuration was given a program path in "prog", so this is the cache next to the
    // program. With none in the data folder, load() copies it there and reads it. The rate is
    // written with a decimal comma: 4,3434 becomes 4.3434.
    folder.writeFile(QStringLiteral("prog/walutynbp.ini"),
                     "[Ogolne]\nIlosc=2\nTabela=001/A/NBP/2024\nData=2024-01-02\n"
                     "[0]\nKod=PLN\nPrzelicznik=1\nKurs=1\n"
                     "[1]\nKod=EUR\nPrzelicznik=1\nKurs=4,3434\n");
    auto tables = make();
    EXPECT_TRUE(tables->load(CurrenciesF::sourceNbp));
    EXPECT_TRUE(QFile::exists(dataFile("walutynbp.ini")));
    EXPECT_EQ(codes(tables->rates(CurrenciesF::sourceNbp)),
              (QStringList{QStringLiteral("PLN"), QStringLiteral("EUR")}));
    EXPECT_DOUBLE_EQ(tables->rates(CurrenciesF::sourceNbp)[1].rate, 4.3434);
    EXPECT_EQ(tables->getTableCaption(),
              QStringLiteral("Z dnia: 2024-01-02, tabela 001/A/NBP/2024"));
}

TEST_F(CurrenciesFTest, LoadReadsDefaultsForMissingKeys)
{
    // Without an Ilosc key the count is taken as 1, so section [1] with USD is not read although
    // it is there. The missing Przelicznik gives a multiplier of 1.
    writeCache("walutyecb.ini", "[0]\nKod=EUR\nKurs=4,5\n[1]\nKod=USD\n");
    auto tables = make();
    EXPECT_TRUE(tables->load(CurrenciesF::sourceEcb));
    ASSERT_EQ(tables->rates(CurrenciesF::sourceEcb).size(), 1u);
    EXPECT_EQ(tables->rates(CurrenciesF::sourceEcb)[0].code, QStringLiteral("EUR"));
    EXPECT_EQ(tables->rates(CurrenciesF::sourceEcb)[0].multiplier, 1);
    EXPECT_DOUBLE_EQ(tables->rates(CurrenciesF::sourceEcb)[0].rate, 4.5);

    // An explicit count of 0 wins over the existing section [0]. The list ends up empty, but the
    // load still counts as successful because the file was there.
    writeCache("walutyecb.ini", "[Ogolne]\nIlosc=0\n[0]\nKod=EUR\n");
    EXPECT_TRUE(tables->load(CurrenciesF::sourceEcb));
    EXPECT_TRUE(tables->rates(CurrenciesF::sourceEcb).empty());
}

TEST_F(CurrenciesFTest, DownloadsTheCurrentNbpTable)
{
    server.reply("GET", nbpCurrentPath, 200, fixtureFile("nbp/tables-A-2023-06-07.xml"),
                 "application/xml; charset=utf-8");
    server.reply("GET", ecbDailyPath, 200, ecbDaily("<Cube currency='PLN' rate='4.3'/>"));
    auto tables = make();
    // With the first argument false the current table is requested, and the date does not appear
    // in the path. It differs from the fixture's day without changing that.
    EXPECT_TRUE(tables->downloadRates(false, QDate(2023, 6, 7)));

    const auto &nbp = tables->rates(CurrenciesF::sourceNbp);
    ASSERT_EQ(nbp.size(), 34u); // PLN and the 33 currencies of the table
    EXPECT_EQ(codes(nbp).mid(0, 5),
              (QStringList{QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD"),
                           QStringLiteral("THB"), QStringLiteral("AUD")}));
    EXPECT_DOUBLE_EQ(rateOf(nbp, "EUR"), 4.479);
    // NBP rates keep all their decimals, unlike the ECB ones, which are rounded to four after
    // conversion.
    EXPECT_DOUBLE_EQ(rateOf(nbp, "HUF"), 0.012144);
    EXPECT_EQ(tables->getTableCaption(),
              QStringLiteral("Z dnia: 2023-06-07, tabela 109/A/NBP/2023"));
    EXPECT_TRUE(messages.texts().isEmpty());

    const auto requests = server.requests();
    // The indexing below needs both requests. NBP is asked first, then the ECB.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, nbpCurrentPath);
    ASSERT_TRUE(requests[0].params.count("format"));
    EXPECT_EQ(requests[0].params.find("format")->second, "xml");
    EXPECT_EQ(requests[1].path, ecbDailyPath);
}

TEST_F(CurrenciesFTest, ArchivalDownloadAsksForTheDate)
{
    // For NBP the date becomes part of the path. The ECB request has no date in it: the history
    // file is fetched and the day is looked up inside it.
    server.reply("GET", "/api/exchangerates/tables/A/2024-03-08", 200,
                 nbpTable(nbpRate("EUR", "4.3000"), "049/A/NBP/2024", "2024-03-08"));
    server.reply("GET", ecbHistoryPath, 200,
                 fixtureFile("ecb/eurofxref-hist-90d.sample-2017-03-03.xml"));
    auto tables = make();
    EXPECT_TRUE(tables->downloadRates(true, QDate(2024, 3, 8)));
    EXPECT_EQ(tables->getTableDate(), QStringLiteral("2024-03-08"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, ecbHistoryPath);

    // Archival with today's date fetches the current tables.
    server.reply("GET", nbpCurrentPath, 200, nbpTable(nbpRate("EUR", "4.3100")));
    server.reply("GET", ecbDailyPath, 200, ecbDaily("<Cube currency='PLN' rate='4.3'/>"));
    EXPECT_TRUE(tables->downloadRates(true, QDate(2024, 3, 12)));
    // The server keeps every request of the test, so entries 2 and 3 belong to the second
    // download.
    EXPECT_EQ(server.requests()[2].path, nbpCurrentPath);
    EXPECT_EQ(server.requests()[3].path, ecbDailyPath);
}

TEST_F(CurrenciesFTest, NbpOrderPutsEuroAndDollarFirstAndDropsPln)
{
    auto tables = make();
    // The input order is THB, USD, AUD, PLN, EUR. The parser puts its own PLN entry first, moves
    // EUR and USD behind it and leaves THB and AUD in their order. The PLN row at 1.5 must vanish,
    // or the złoty would appear twice, once with a rate other than 1.
    EXPECT_TRUE(tables->ParseNbpPage(QString::fromStdString(
        nbpTable(nbpRate("THB", "0.1283") + nbpRate("USD", "3.9500") + nbpRate("AUD", "2.6")
                 + nbpRate("PLN", "1.5") + nbpRate("EUR", "4.3100")))));
    EXPECT_EQ(codes(tables->rates(CurrenciesF::sourceNbp)),
              (QStringList{QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD"),
                           QStringLiteral("THB"), QStringLiteral("AUD")}));
    for (const auto &entry : tables->rates(CurrenciesF::sourceNbp))
        EXPECT_EQ(entry.multiplier, 1);
}

TEST_F(CurrenciesFTest, MissingNbpTableKeepsTheListAndStillAsksTheEcb)
{
    // Gives the object a list to lose: after the failed download the EUR entry and the table
    // number T1 must still be there.
    writeCache("walutynbp.ini", "[Ogolne]\nIlosc=2\nTabela=T1\nData=2024-03-07\n"
                                "[0]\nKod=PLN\n[1]\nKod=EUR\nKurs=4,31\n");
    server.reply("GET", ecbHistoryPath, 200,
                 fixtureFile("ecb/eurofxref-hist-90d.sample-2017-03-03.xml"));
    auto tables = make();
    tables->loadAll();
    // No answer is registered for the NBP path, so that half fails. The result is false although
    // the ECB half works.
    EXPECT_FALSE(tables->downloadRates(true, QDate(2017, 3, 2)));

    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Nie znaleziono tablicy z dnia 2017-03-02")});
    EXPECT_EQ(codes(tables->rates(CurrenciesF::sourceNbp)),
              (QStringList{QStringLiteral("PLN"), QStringLiteral("EUR")}));
    EXPECT_EQ(tables->getTableNumber(), QStringLiteral("T1"));
    // The ECB part of the same call succeeded.
    EXPECT_DOUBLE_EQ(rateOf(tables->rates(CurrenciesF::sourceEcb), "EUR"), 4.2941);
    EXPECT_DOUBLE_EQ(rateOf(tables->rates(CurrenciesF::sourceEcb), "USD"), 4.0842);
    // This flag is set by a success of either half, not by the return value of the call.
    EXPECT_TRUE(tables->getRatesDownloaded());
}

TEST_F(CurrenciesFTest, AnswerThatIsNotATableChangesNothing)
{
    auto tables = make();
    // A good table first, so that the refusals below have something they could wrongly overwrite.
    tables->ParseNbpPage(QString::fromStdString(nbpTable(nbpRate("EUR", "4.3"))));

    // Three ways to be refused: text that is not well-formed XML, well-formed XML with another
    // root, and a proper table without a single rate. Each one adds the same message and one error
    // to the log.
    EXPECT_FALSE(tables->ParseNbpPage(QStringLiteral("<html><body>maintenance")));
    EXPECT_FALSE(tables->ParseNbpPage(QStringLiteral("<?xml version=\"1.0\"?><Other/>")));
    EXPECT_FALSE(tables->ParseNbpPage(QString::fromStdString(nbpTable(""))));
    EXPECT_EQ(codes(tables->rates(CurrenciesF::sourceNbp)),
              (QStringList{QStringLiteral("PLN"), QStringLiteral("EUR")}));
    EXPECT_EQ(messages.texts(),
              QStringList(3, QStringLiteral("Nie udało się zaktualizować kursów walut.")));
    ASSERT_EQ(logger.errors.size(), 3);
    EXPECT_TRUE(logger.errors[0].startsWith(QStringLiteral("CurrenciesF::ParseNbpPage ")));
}

TEST_F(CurrenciesFTest, EcbRatesAreConvertedToZloty)
{
    // The ECB quotes units per euro, so the PLN cube is the złoty rate of EUR and the others are
    // PLN divided by their own rate, to four decimals: USD 4.3398 / 1.0921 = 3.97381, giving
    // 3.9738, and GBP 4.3398 / 0.85 = 5.10565, giving 5.1056.
    server.reply(
        "GET", ecbDailyPath, 200,
        ecbDaily("<Cube currency='USD' rate='1.0921'/><Cube currency='JPY' rate='161.5'/>"
                 "<Cube currency='PLN' rate='4.3398'/><Cube currency='GBP' rate='0.85'/>"));
    auto tables = make();
    EXPECT_TRUE(tables->downloadEcb(false, QDate(2024, 3, 12)));
    const auto &ecb = tables->rates(CurrenciesF::sourceEcb);
    // EUR has no cube in the file, so it is added by the parser. PLN moves from third place to the
    // front, and the rest keep the file's order.
    EXPECT_EQ(codes(ecb),
              (QStringList{QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD"),
                           QStringLiteral("JPY"), QStringLiteral("GBP")}));
    EXPECT_DOUBLE_EQ(ecb[0].rate, 1.0);
    EXPECT_DOUBLE_EQ(ecb[1].rate, 4.3398);
    EXPECT_DOUBLE_EQ(ecb[2].rate, 3.9738);
    EXPECT_DOUBLE_EQ(ecb[4].rate, 5.1056);
}

TEST_F(CurrenciesFTest, EcbSampleFileWithSingleQuotes)
{
    server.reply("GET", ecbDailyPath, 200,
                 fixtureFile("ecb/eurofxref-daily.sample-2014-06-10.xml"));
    auto tables = make();
    EXPECT_TRUE(tables->downloadEcb(false, QDate(2014, 6, 10)));
    const auto &ecb = tables->rates(CurrenciesF::sourceEcb);
    EXPECT_DOUBLE_EQ(rateOf(ecb, "EUR"), 4.1058);
    EXPECT_DOUBLE_EQ(rateOf(ecb, "USD"), 3.0308);
    EXPECT_DOUBLE_EQ(rateOf(ecb, "JPY"), 0.0296);
    // Compares addresses, not values: the złoty has to be the very first entry.
    EXPECT_EQ(find(ecb, "PLN"), &ecb[0]);
}

TEST_F(CurrenciesFTest, EcbWithoutTheDayOrWithoutZlotyKeepsTheList)
{
    server.reply("GET", ecbHistoryPath, 200,
                 fixtureFile("ecb/eurofxref-hist-90d.sample-2017-03-03.xml"));
    auto tables = make();
    ASSERT_TRUE(tables->downloadEcb(true, QDate(2017, 3, 3)));
    EXPECT_DOUBLE_EQ(rateOf(tables->rates(CurrenciesF::sourceEcb), "EUR"), 4.3007);
    // A copy of the codes, taken before the failing calls, to compare with afterwards.
    const QStringList before = codes(tables->rates(CurrenciesF::sourceEcb));

    // A Saturday has no reference rates.
    EXPECT_FALSE(tables->downloadEcb(true, QDate(2017, 3, 4)));
    EXPECT_EQ(codes(tables->rates(CurrenciesF::sourceEcb)), before);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Nie znaleziono tablicy ECB z dnia 2017-03-04")});

    // Without a PLN cube nothing can be converted, since that rate is the dividend for all the
    // others. This gives the general failure message, not the one about a missing day.
    server.reply("GET", ecbDailyPath, 200, ecbDaily("<Cube currency='USD' rate='1.09'/>"));
    EXPECT_FALSE(tables->downloadEcb(false, QDate(2017, 3, 4)));
    EXPECT_EQ(codes(tables->rates(CurrenciesF::sourceEcb)), before);
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Nie udało się zaktualizować kursów walut."));
}

TEST_F(CurrenciesFTest, EcbFileThatCannotBeFetchedOrRead)
{
    auto tables = make();
    EXPECT_FALSE(tables->downloadEcb(false, QDate(2024, 3, 12))); // 404
    // The tags are never closed, so the answer arrives but cannot be parsed. The user sees the
    // same message as for a file that could not be fetched.
    server.reply("GET", ecbDailyPath, 200, "<gesmes:Envelope><Cube>");
    EXPECT_FALSE(tables->downloadEcb(false, QDate(2024, 3, 12)));
    EXPECT_EQ(messages.texts(),
              QStringList(2, QStringLiteral("Nie odnaleziono strony www z kursami walut.")));
    EXPECT_EQ(logger.errors.size(), 2);
    // The list is truly empty, without even PLN, because load() was never called on this object.
    EXPECT_TRUE(tables->rates(CurrenciesF::sourceEcb).empty());
    // Null text is refused as well. The call comes after the message and log counts, so whatever
    // it reports does not affect them.
    EXPECT_FALSE(tables->ParseEcbPage(QString(), QString()));
}

TEST_F(CurrenciesFTest, OfflineChangesNothing)
{
    auto tables = make();
    // Overrides the check set by make(). It is consulted before anything is sent, so the server
    // must see no request at all.
    tables->setConnectionCheck([] { return false; });
    EXPECT_FALSE(tables->downloadRates(false, QDate(2024, 3, 12)));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Brak połączenia z internetem!")});
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(tables->getRatesDownloaded());
}

TEST_F(CurrenciesFTest, CachesAreWrittenAtExitWhenAnyDownloadOfTheRunSucceeded)
{
    // There is no ECB answer in this test, and the download still returns true: the result follows
    // the NBP half.
    server.reply("GET", nbpCurrentPath, 200, nbpTable(nbpRate("EUR", "4.3123")));
    {
        // The inner block is needed because the caches are written when this object is destroyed;
        // the files are read after its end.
        auto tables = make();
        tables->loadAll();
        ASSERT_TRUE(tables->downloadRates(false, QDate(2024, 3, 12)));
        // A later call in which both downloads fail does not undo the first one.
        server.reply("GET", nbpCurrentPath, 500, "");
        EXPECT_FALSE(tables->downloadRates(false, QDate(2024, 3, 12)));
        EXPECT_TRUE(tables->getRatesDownloaded());
    }
    auto nbp = createIniFile(dataFile("walutynbp.ini"), &logger);
    // The count includes the złoty, so PLN is section [0] and EUR section [1]. The default of -1
    // tells a missing key from a real count.
    EXPECT_EQ(nbp->getInt(QStringLiteral("Ogolne"), QStringLiteral("Ilosc"), -1), 2);
    EXPECT_EQ(nbp->getString(QStringLiteral("Ogolne"), QStringLiteral("Tabela"), QString()),
              QStringLiteral("050/A/NBP/2024"));
    EXPECT_EQ(nbp->getString(QStringLiteral("1"), QStringLiteral("Kod"), QString()),
              QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(nbp->getDouble(QStringLiteral("1"), QStringLiteral("Kurs"), 0), 4.3123);
    // The ECB list is written back as it was loaded.
    EXPECT_TRUE(QFile::exists(dataFile("walutyecb.ini")));

    // Reads the files back through a new object, which proves that the rate survives the round
    // trip through the decimal format of the cache.
    auto reloaded = make();
    reloaded->loadAll();
    EXPECT_DOUBLE_EQ(rateOf(reloaded->rates(CurrenciesF::sourceNbp), "EUR"), 4.3123);
}

TEST_F(CurrenciesFTest, CachesStayAsTheyWereWhenNothingWasDownloaded)
{
    {
        auto tables = make();
        tables->loadAll();
        // No answers are registered, so both downloads fail and the flag that allows writing at
        // destruction stays unset. Otherwise the lists would create cache files that were not
        // there before.
        EXPECT_FALSE(tables->downloadRates(false, QDate(2024, 3, 12)));
    }
    EXPECT_FALSE(QFile::exists(dataFile("walutynbp.ini")));
    EXPECT_FALSE(QFile::exists(dataFile("walutyecb.ini")));
}

TEST_F(CurrenciesFTest, ApplyWritesTheRateOfTheCode)
{
    auto tables = make();
    tables->ParseNbpPage(QString::fromStdString(nbpTable(
        nbpRate("EUR", "4.3100") + nbpRate("USD", "3.95"), "050/A/NBP/2024", "2024-03-12")));
    // Two of the print options are switched on and the table option is left off. The sum option
    // reaches the currency through setConvertToPln.
    tables->setPrintRate(true);
    tables->setPrintSumPln(true);

    TestCurrency euro(QStringLiteral("EUR"));
    // With true as the last argument the print options are copied to the currency along with the
    // rate.
    EXPECT_TRUE(tables->applyToCurrency(euro, CurrenciesF::sourceNbp, true));
    EXPECT_EQ(euro.table, QStringLiteral("050/A/NBP/2024"));
    EXPECT_EQ(euro.multiplier, 1);
    EXPECT_DOUBLE_EQ(euro.rate, 4.31);
    EXPECT_EQ(euro.tableDate, QStringLiteral("2024-03-12"));
    EXPECT_TRUE(euro.printRate);
    EXPECT_FALSE(euro.printTable);
    EXPECT_TRUE(euro.convertToPln);

    // The ECB table borrows the NBP table's date.
    server.reply(
        "GET", ecbDailyPath, 200,
        ecbDaily("<Cube currency='USD' rate='1.0921'/><Cube currency='PLN' rate='4.3398'/>"));
    ASSERT_TRUE(tables->downloadEcb(false, QDate(2024, 3, 12)));
    TestCurrency dollar(QStringLiteral("USD"));
    // With false the print options are not passed on: printRate remains false below although it is
    // switched on in the tables object.
    EXPECT_TRUE(tables->applyToCurrency(dollar, CurrenciesF::sourceEcb, false));
    EXPECT_EQ(dollar.table, QStringLiteral("ECB"));
    EXPECT_DOUBLE_EQ(dollar.rate, 3.9738);
    EXPECT_EQ(dollar.tableDate, QStringLiteral("2024-03-12"));
    EXPECT_FALSE(dollar.printRate);
}

TEST_F(CurrenciesFTest, ApplyNeverGivesAForeignCodeTheZlotyRate)
{
    auto tables = make();
    // With PLN as the single entry, falling back to the first one would give francs a rate of 1
    // and a badly wrong amount.
    tables->load(CurrenciesF::sourceNbp); // PLN alone

    TestCurrency franc(QStringLiteral("CHF"));
    EXPECT_FALSE(tables->applyToCurrency(franc, CurrenciesF::sourceNbp, false));
    EXPECT_EQ(franc.code, QStringLiteral("CHF"));
    // The starting values are still there, so a failed lookup writes nothing, not even part of the
    // fields.
    EXPECT_DOUBLE_EQ(franc.rate, 9.9);
    EXPECT_EQ(franc.multiplier, 7);
    EXPECT_EQ(franc.table, QStringLiteral("old"));

    // The złoty is worth 1 even in an empty list.
    writeCache("walutyecb.ini", "[Ogolne]\nIlosc=0\n");
    tables->load(CurrenciesF::sourceEcb);
    TestCurrency zloty(QStringLiteral("PLN"));
    EXPECT_TRUE(tables->applyToCurrency(zloty, CurrenciesF::sourceEcb, false));
    EXPECT_DOUBLE_EQ(zloty.rate, 1.0);
    EXPECT_EQ(zloty.multiplier, 1);
}

TEST_F(CurrenciesFTest, ComboKeepsItsSelectionByText)
{
    auto tables = make();
    tables->ParseNbpPage(QString::fromStdString(
        nbpTable(nbpRate("EUR", "4.31") + nbpRate("USD", "3.95") + nbpRate("GBP", "5.0"))));
    QComboBox combo;
    // The last argument adds "Wszystkie" at the top: that line, PLN and the three currencies make
    // 5 items.
    tables->fillCurrencyItems(&combo, CurrenciesF::sourceNbp, true);
    EXPECT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Wszystkie"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("PLN"));

    // GBP is at index 4 here and at index 3 after the refill without "Wszystkie". Keeping the
    // index instead of the text would lose the selection.
    combo.setCurrentIndex(combo.findText(QStringLiteral("GBP")));
    tables->fillCurrencyCombo(&combo, CurrenciesF::sourceNbp);
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.currentText(), QStringLiteral("GBP"));

    // The new table lacks GBP. The combo then selects nothing rather than moving silently to
    // another currency.
    tables->ParseNbpPage(QString::fromStdString(nbpTable(nbpRate("EUR", "4.31"))));
    tables->fillCurrencyCombo(&combo, CurrenciesF::sourceNbp);
    EXPECT_EQ(combo.currentIndex(), -1);
}

} // namespace

namespace {

TEST_F(CurrenciesFTest, ServiceAddressesComeFromTheIniStore)
{
    {
        // Built directly, because make() would replace the addresses under test. No address has
        // been stored yet, so the defaults apply.
        CurrenciesF tables(configuration.get(), &logger);
        EXPECT_EQ(tables.getNbpBaseAddress(), QStringLiteral("https://api.nbp.pl"));
        EXPECT_EQ(tables.getEcbBaseAddress(), QStringLiteral("https://www.ecb.europa.eu"));
    }
    auto ini = createIniFile(folder.filePath(QStringLiteral("Veverad.ini")), &logger);
    // Only the NBP key is stored; the ECB address has to fall back to its default on its own.
    ini->setString(QStringLiteral("Kursy"), QStringLiteral("AdresNBP"), server.baseUrl());
    IIniFile *previous = currentIniFile();
    setCurrentIniFile(ini.get());
    CurrenciesF tables(configuration.get(), &logger);
    // The store is consulted in the constructor, so it can be put back at once. It must be put
    // back, because the current store is shared beyond this test while ini is destroyed at its
    // end.
    setCurrentIniFile(previous);
    EXPECT_EQ(tables.getNbpBaseAddress(), server.baseUrl());
    EXPECT_EQ(tables.getEcbBaseAddress(), QStringLiteral("https://www.ecb.europa.eu"));
}

} // namespace

// A document dated on a given day takes NBP table A of the last working day before it: the
// day before, past weekends and Polish public holidays (Easter Monday and Corpus Christi
// move with Easter; Christmas Eve is off from 2025).
TEST(CurrenciesLastWorkingDay, SkipsWeekendsAndPublicHolidays)
{
    const struct
    {
        QDate day;
        QDate before;
    } cases[] = {
        {QDate(2026, 3, 18), QDate(2026, 3, 17)},   // Wednesday: the Tuesday
        {QDate(2026, 3, 16), QDate(2026, 3, 13)},   // Monday: the Friday
        {QDate(2026, 3, 15), QDate(2026, 3, 13)},   // Sunday: the Friday
        {QDate(2026, 4, 7), QDate(2026, 4, 3)},     // after Easter Monday 6 April 2026
        {QDate(2026, 6, 5), QDate(2026, 6, 3)},     // after Corpus Christi 4 June 2026
        {QDate(2026, 1, 2), QDate(2025, 12, 31)},   // after New Year's Day
        {QDate(2025, 12, 29), QDate(2025, 12, 23)}, // Christmas Eve, both days, a weekend
        {QDate(2024, 12, 27), QDate(2024, 12, 24)}, // Christmas Eve 2024 was a working day
        {QDate(2026, 11, 12), QDate(2026, 11, 10)}, // after Independence Day
    };
    // The longest run is 29 December 2025, a Monday: the 28th and 27th are a weekend, the 26th,
    // 25th and 24th are holidays, so the answer is the 23rd. The function is static and needs
    // neither fixture nor clock. The streamed date shows which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(CurrenciesF::lastWorkingDayBefore(c.day), c.before)
            << c.day.toString(Qt::ISODate).toStdString();
}

TEST_F(CurrenciesFTest, ADocumentsRateComesFromTheLastTableBeforeItsDay)
{
    // The service answers a range with every table in it, oldest first.
    const std::string two
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ArrayOfExchangeRatesTable>"
          "<ExchangeRatesTable><Table>A</Table><No>051/A/NBP/2026</No>"
          "<EffectiveDate>2026-03-13</EffectiveDate><Rates>"
          + nbpRate("EUR", "4.2900")
          + "</Rates></ExchangeRatesTable><ExchangeRatesTable><Table>A</Table>"
            "<No>052/A/NBP/2026</No><EffectiveDate>2026-03-16</EffectiveDate><Rates>"
          + nbpRate("EUR", "4.3100") + nbpRate("USD", "3.9000")
          + "</Rates></ExchangeRatesTable></ArrayOfExchangeRatesTable>";
    // For a document of 17 March the range ends on the 16th, the day before, and starts on the
    // 3rd, 14 days before the document. It spans several days because not every day has a table;
    // the last one in the answer is used, here number 052 with EUR at 4.31.
    server.reply("GET", "/api/exchangerates/tables/A/2026-03-03/2026-03-16/", 200, two);
    auto tables = make();
    QString cause;
    ASSERT_TRUE(tables->takeNbpTableBefore(QDate(2026, 3, 17), &cause)) << cause.toStdString();
    EXPECT_EQ(tables->getTableNumber(), QStringLiteral("052/A/NBP/2026"));
    EXPECT_EQ(tables->getTableDate(), QStringLiteral("2026-03-16"));
    EXPECT_DOUBLE_EQ(rateOf(tables->rates(CurrenciesF::sourceNbp), "EUR"), 4.31);
    EXPECT_TRUE(messages.texts().isEmpty());

    // Asked again for the same day, the table held is the right one: no request.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(tables->takeNbpTableBefore(QDate(2026, 3, 17), &cause));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CurrenciesFTest, ATableThatCannotBeHadSaysWhyAndKeepsTheList)
{
    // The cached table is dated 20 March, after the document's day of 17 March, so it cannot serve
    // and every online case has to ask the server.
    writeCache("walutynbp.ini", "[Ogolne]\nIlosc=2\nTabela=T1\nData=2026-03-20\n"
                                "[0]\nKod=PLN\n[1]\nKod=EUR\nKurs=4,31\n");
    const struct
    {
        const char *name;
        bool online;
        int status;
        std::string body;
        const char *cause;
    } cases[] = {
        {"offline", false, 200, "", "brak połączenia z internetem"},
        {"no table", true, 404, "", "NBP nie opublikował tabeli A w tych dniach"},
        {"server error", true, 500, "", "serwer NBP odpowiedział błędem HTTP 500"},
        {"not a table", true, 200, "<html/>", "odpowiedź serwera NBP nie jest tabelą kursów"},
        {"a later table", true, 200,
         nbpTable(nbpRate("EUR", "4.5000"), "055/A/NBP/2026", "2026-03-18"),
         "serwer NBP podał tabelę z dnia 2026-03-18"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Registering the same path again replaces the answer of the previous case.
        server.reply("GET", "/api/exchangerates/tables/A/2026-03-03/2026-03-16/", c.status, c.body);
        // A new object for each case reloads the cache, so no case depends on what the one before
        // left in memory.
        auto tables = make();
        tables->loadAll();
        // Capturing by reference is fine here, as the object holding the function is destroyed at
        // the end of the same iteration.
        tables->setConnectionCheck([&] { return c.online; });
        QString cause;
        EXPECT_FALSE(tables->takeNbpTableBefore(QDate(2026, 3, 17), &cause));
        EXPECT_EQ(cause, QString::fromUtf8(c.cause));
        // In the last case the answer is a valid table, but 18 March is later than the document's
        // day, so it is refused and the cached list stays.
        EXPECT_EQ(tables->getTableDate(), QStringLiteral("2026-03-20"));
        EXPECT_DOUBLE_EQ(rateOf(tables->rates(CurrenciesF::sourceNbp), "EUR"), 4.31);
        // The caller tells the user; nothing is shown here.
        EXPECT_TRUE(messages.texts().isEmpty());
    }
}

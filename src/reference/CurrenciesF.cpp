/*
 * Keeps two lists of exchange rates against the złoty, one from the NBP and one from the ECB, and
 * hands them to currency objects and combo boxes. The lists come from ini caches in the data
 * folder or from a download, and the destructor writes both caches once a download has succeeded.
 * The parsers build a new list aside and move it into the member only when it is usable, so a
 * failed parse leaves the previous rates in place. In each parsed list PLN comes first, followed
 * by EUR and USD. The table number and date are read from the NBP table only.
 */
#include "CurrenciesF.h"

#include "HttpClient.h"
#include "ICurrencyF.h"

#include <Converter.h>
#include <ExternalPrograms.h>
#include <HttpTransport.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <IniFile.h>
#include <MessageCatalogue.h>
#include <Weakmethods.h>

#include <QComboBox>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>

#include <exception>

namespace {

constexpr int msgNoInternet = 6;
constexpr int msgRatesNotUpdated = 116;
constexpr int msgRatesPageNotFound = 142;
constexpr int msgTableNotFound = 170;

const char *const iniGeneral = "Ogolne";

// The fields are code, multiplier and rate. Both parsers start their list with this entry, and
// placeEntry() relies on it being there.
CurrenciesF::LocalCurrency plnEntry()
{
    return {QStringLiteral("PLN"), 1, 1.0};
}

// Where a downloaded entry goes: EUR and USD right after PLN, the rest in
// document order.
void placeEntry(std::vector<CurrenciesF::LocalCurrency> &list,
                const CurrenciesF::LocalCurrency &entry)
{
    // The list must already hold PLN, since begin() + 1 is no valid position in an empty one. Each
    // insertion pushes the earlier one back: USD followed by EUR in the document gives PLN, EUR,
    // USD.
    if (entry.code == QLatin1String("EUR") || entry.code == QLatin1String("USD"))
        list.insert(list.begin() + 1, entry);
    else
        list.push_back(entry);
}

// A rate as the services write it ("4.3398"), read through the program's number
// filter; 0 when it holds no digit.
double rateFromText(const QString &text)
{
    return filterNumberInput(text, true).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

} // namespace

CurrenciesF::CurrenciesF(IConfiguration *configuration_, ILogging *logger_)
    : configuration(configuration_)
    , logger(logger_)
    , httpClient(std::make_unique<HttpClient>(logger_))
    , nbpBaseAddress(defaultNbpBaseAddress())
    , ecbBaseAddress(defaultEcbBaseAddress())
{
    // Without an ini file the default addresses stay. The request paths are appended starting with
    // "/", so an address set here should not end with one.
    if (IIniFile *ini = currentIniFile()) {
        nbpBaseAddress = ini->getString(QStringLiteral("Kursy"), QStringLiteral("AdresNBP"),
                                        defaultNbpBaseAddress());
        ecbBaseAddress = ini->getString(QStringLiteral("Kursy"), QStringLiteral("AdresECB"),
                                        defaultEcbBaseAddress());
    }
}

// Writes both caches even if only one service delivered; the other list is written as it stands.
// Without a successful download the cache files are left alone.
CurrenciesF::~CurrenciesF()
{
    httpClient.reset();
    if (ratesDownloaded) {
        save(sourceNbp);
        save(sourceEcb);
    }
}

QString CurrenciesF::defaultNbpBaseAddress()
{
    return QStringLiteral("https://api.nbp.pl");
}

QString CurrenciesF::defaultEcbBaseAddress()
{
    return QStringLiteral("https://www.ecb.europa.eu");
}

// The given check replaces isInternetConnected() in both download paths; passing an empty function
// brings the built-in check back.
void CurrenciesF::setConnectionCheck(std::function<bool()> check)
{
    connectionCheck = std::move(check);
}

// Any value other than sourceNbp selects the ECB list, here as in rates() and cachePath().
std::vector<CurrenciesF::LocalCurrency> &CurrenciesF::list(int source)
{
    return source == sourceNbp ? nbpRates : ecbRates;
}

const std::vector<CurrenciesF::LocalCurrency> &CurrenciesF::rates(int source) const
{
    return source == sourceNbp ? nbpRates : ecbRates;
}

QString CurrenciesF::cachePath(int source) const
{
    const QString name
        = source == sourceNbp ? QStringLiteral("walutynbp.ini") : QStringLiteral("walutyecb.ini");
    // The name is appended without a separator, so the data folder has to end with one.
    return configuration->getDataFolder() + name;
}

bool CurrenciesF::loadAll()
{
    load(sourceNbp);
    return load(sourceEcb);
}

// Replaces one list with its cached state. If the data folder has no cache, the one shipped in the
// program folder is copied there first; if that is missing too, the list holds PLN alone and the
// result is false. The old content is dropped in every case, including rates downloaded but not
// yet saved.
bool CurrenciesF::load(int source)
{
    std::vector<LocalCurrency> &rates = list(source);
    rates.clear();
    const QString path = cachePath(source);
    if (!QFile::exists(path)) {
        // Only the part after the last "/" is kept, because both folders use the same file name.
        const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        const QString startingCache = configuration->getProgramFolder() + fileName;
        if (!QFile::exists(startingCache)) {
            rates.push_back(plnEntry());
            return false;
        }
        QFile::copy(startingCache, path);
    }

    ReleasePtr<IIniFile> ini = createIniFile(path, logger);
    const QString general = QString::fromLatin1(iniGeneral);
    if (source == sourceNbp) {
        tableNumber = ini->getString(general, QStringLiteral("Tabela"), QString());
        tableDate = ini->getString(general, QStringLiteral("Data"), QString());
    }
    // Entries lie in sections named "0", "1" and so on up to the count less one. The defaults
    // describe the złoty, so a file without any of these keys yields a single PLN entry with rate
    // 1.
    const int count = ini->getInt(general, QStringLiteral("Ilosc"), 1);
    for (int i = 0; i < count; ++i) {
        const QString section = QString::number(i);
        LocalCurrency entry;
        entry.rate = ini->getDouble(section, QStringLiteral("Kurs"), 1.0);
        entry.multiplier = ini->getInt(section, QStringLiteral("Przelicznik"), 1);
        entry.code = ini->getString(section, QStringLiteral("Kod"), QStringLiteral("PLN"));
        rates.push_back(entry);
    }
    return true;
}

void CurrenciesF::save(int source)
{
    const std::vector<LocalCurrency> &rates = list(source);
    const QString path = cachePath(source);
    // Called from the destructor too: a refused write is logged, never thrown.
    try {
        ReleasePtr<IIniFile> ini = createIniFile(path, logger);
        const QString general = QString::fromLatin1(iniGeneral);
        // The count decides how much load() reads. Sections are not removed here, so if a list
        // shrinks from 35 entries to 33, sections "33" and "34" may remain in the file but are no
        // longer read.
        ini->setInt(general, QStringLiteral("Ilosc"), int(rates.size()));
        if (source == sourceNbp) {
            ini->setString(general, QStringLiteral("Tabela"), tableNumber);
            ini->setString(general, QStringLiteral("Data"), tableDate);
        }
        for (size_t i = 0; i < rates.size(); ++i) {
            const QString section = QString::number(i);
            ini->setString(section, QStringLiteral("Kod"), rates[i].code);
            ini->setInt(section, QStringLiteral("Przelicznik"), rates[i].multiplier);
            ini->setDouble(section, QStringLiteral("Kurs"), rates[i].rate);
        }
    } catch (const std::exception &e) {
        if (logger)
            logger->error(QStringLiteral("CurrenciesF::save ") + path + QLatin1Char(' ')
                          + QString::fromUtf8(e.what()));
    }
}

// Asks both services, the ECB also when the NBP has failed. The result speaks for the NBP alone;
// ParseEcbPage() reports its own failures to the user.
bool CurrenciesF::downloadRates(bool archival, const QDate &date)
{
    const bool connected = connectionCheck ? connectionCheck() : isInternetConnected();
    if (!connected) {
        showNumberedMessage(msgNoInternet, QString());
        return false;
    }
    // An archival request for today counts as a current one: the NBP address then carries no date
    // and the ECB daily file is read.
    const bool pastDate = archival && date != currentDate();
    const bool nbpResult = downloadNbp(pastDate, date);
    const bool ecbResult = downloadEcb(pastDate, date);
    // A failed download later in the run must not keep an earlier success out
    // of the caches at exit.
    ratesDownloaded = ratesDownloaded || nbpResult || ecbResult;
    return nbpResult;
}

bool CurrenciesF::downloadNbp(bool pastDate, const QDate &date)
{
    QString url = nbpBaseAddress + QStringLiteral("/api/exchangerates/tables/A/");
    if (pastDate)
        url += formatDateIso(date);
    url += QStringLiteral("?format=xml");
    const QString body = httpClient->Get(url);
    // An empty body and the text "0" both count as no answer and are not passed to the parser.
    if (body.isEmpty() || body == QLatin1String("0")) {
        showNumberedMessage(msgTableNotFound, QStringLiteral("z dnia ") + formatDateIso(date));
        return false;
    }
    return ParseNbpPage(body);
}

// Reads the first table of the answer. The parser's reason goes to the log, while the user sees
// only the general message that the rates were not updated.
bool CurrenciesF::ParseNbpPage(const QString &body)
{
    const QString why = readNbpTables(body, false);
    if (why.isEmpty())
        return true;
    if (logger)
        logger->error(QStringLiteral("CurrenciesF::ParseNbpPage ") + why);
    showNumberedMessage(msgRatesNotUpdated, QString());
    return false;
}

// Returns the empty text on success and otherwise the reason, in which case no member has changed.
// lastTable matters for an answer covering several days, where the NBP lists the tables from
// oldest to newest.
QString CurrenciesF::readNbpTables(const QString &body, bool lastTable)
{
    QDomDocument document;
    QString errorText;
    int errorLine = 0;
    if (!document.setContent(body, &errorText, &errorLine))
        return errorText + QStringLiteral(" (line ") + QString::number(errorLine)
               + QLatin1Char(')');

    const QDomElement root = document.documentElement();
    QDomElement table;
    if (root.tagName() == QLatin1String("ArrayOfExchangeRatesTable"))
        table = lastTable ? root.lastChildElement(QStringLiteral("ExchangeRatesTable"))
                          : root.firstChildElement(QStringLiteral("ExchangeRatesTable"));
    // An answer of another shape is not a table: the list the user has stays.
    if (table.isNull())
        return QStringLiteral("no ExchangeRatesTable in the answer");

    std::vector<LocalCurrency> parsed{plnEntry()};
    QString number = tableNumber;
    QString effectiveDate = tableDate;
    for (QDomElement child = table.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        if (name == QLatin1String("No")) {
            number = child.text();
        } else if (name == QLatin1String("EffectiveDate")) {
            effectiveDate = child.text();
        } else if (name == QLatin1String("Rates")) {
            for (QDomElement rate = child.firstChildElement(); !rate.isNull();
                 rate = rate.nextSiblingElement()) {
                // The multiplier stays 1 for each NBP entry, as Mid is taken as the price of one
                // unit.
                LocalCurrency entry{QString(), 1, 1.0};
                for (QDomElement field = rate.firstChildElement(); !field.isNull();
                     field = field.nextSiblingElement()) {
                    if (field.tagName() == QLatin1String("Code"))
                        entry.code = field.text();
                    else if (field.tagName() == QLatin1String("Mid"))
                        entry.rate = rateFromText(field.text());
                }
                // PLN is already at the front, so a row for it would only appear twice.
                if (entry.code != QLatin1String("PLN"))
                    placeEntry(parsed, entry);
            }
        }
    }
    // A size of 1 means that only the initial PLN entry is there; accepting it would wipe out the
    // usable rates.
    if (parsed.size() < 2)
        return QStringLiteral("the table lists no rates");

    // From here on nothing can fail, so the rates, number and date change together and always
    // belong to the same table.
    nbpRates = std::move(parsed);
    tableNumber = number;
    tableDate = effectiveDate;
    return QString();
}

// Steps back from the day before until it meets a day that is neither weekend nor holiday. For the
// Tuesday after Easter it passes Monday as a holiday, then Sunday and Saturday, and gives Good
// Friday, which is a working day in this calendar.
QDate CurrenciesF::lastWorkingDayBefore(const QDate &day)
{
    const auto isHoliday = [](const QDate &d) {
        // Pairs of month and day. Holidays that always fall on a Sunday need no entry, because the
        // loop below skips weekends anyway.
        static const int fixed[][2]
            = {{1, 1}, {1, 6}, {5, 1}, {5, 3}, {8, 15}, {11, 1}, {11, 11}, {12, 25}, {12, 26}};
        for (const auto &md : fixed) {
            if (d.month() == md[0] && d.day() == md[1])
                return true;
        }
        // Christmas Eve is a day off from 2025.
        if (d.year() >= 2025 && d.month() == 12 && d.day() == 24)
            return true;
        // Easter Sunday (anonymous Gregorian computus); its Monday and Corpus Christi are off.
        const int y = d.year();
        // Integer division and remainders are intended throughout. For 2024: a = 10, b = 20, c =
        // 24, h = 4, l = 5 and m = 0, so 4 + 5 + 114 = 123 gives month 123 / 31 = 3 and day 123 %
        // 31 + 1 = 31, Easter on 31 March. The 32 in l keeps the dividend from going negative, as
        // h is at most 29 and k at most 3.
        const int a = y % 19, b = y / 100, c = y % 100, dd = b / 4, e = b % 4;
        const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - dd - g + 15) % 30;
        const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
        const int m = (a + 11 * h + 22 * l) / 451;
        const int month = (h + l - 7 * m + 114) / 31, dayOfMonth = (h + l - 7 * m + 114) % 31 + 1;
        const QDate easter(y, month, dayOfMonth);
        // Day 60 after Easter Sunday is a Thursday, Corpus Christi; with Easter on 31 March it
        // falls on 30 May.
        return d == easter.addDays(1) || d == easter.addDays(60);
    };
    QDate d = day.addDays(-1);
    while (d.dayOfWeek() > 5 || isHoliday(d))
        d = d.addDays(-1);
    return d;
}

// Makes the NBP list hold the newest table published before the given day. Unlike downloadRates()
// it shows no message itself: a failure goes to the log, and its reason in Polish goes to cause if
// that is not null. The list, number and date are the shared ones, so after a success rates() and
// getTableCaption() show this table too.
bool CurrenciesF::takeNbpTableBefore(const QDate &day, QString *cause)
{
    // The expected day serves only to save a request. If the NBP published nothing that day, an
    // older table from the answer is accepted, and the next call asks the server again.
    const QString expected = formatDateIso(lastWorkingDayBefore(day));
    // The table already held is the one of that day: nothing to ask.
    if (tableDate == expected && nbpRates.size() > 1)
        return true;
    // Takes two texts: the first for the user through cause, the second, with technical detail
    // such as the address, for the log.
    const auto failed = [&](const QString &why, const QString &logged) {
        if (logger)
            logger->error(QStringLiteral("CurrenciesF::takeNbpTableBefore ") + formatDateIso(day)
                          + QLatin1Char(' ') + logged);
        if (cause)
            *cause = why;
        return false;
    };
    const bool connected = connectionCheck ? connectionCheck() : isInternetConnected();
    if (!connected)
        return failed(QStringLiteral("brak połączenia z internetem"), QStringLiteral("offline"));
    // Two weeks back covers the longest run of days without a table (holidays and weekends).
    HttpRequest request;
    // Both ends of the range are included, so it runs from 14 days before to the day before and
    // leaves out the day itself. For the 20th of a month it asks for the 6th to the 19th.
    request.url = nbpBaseAddress + QStringLiteral("/api/exchangerates/tables/A/")
                  + formatDateIso(day.addDays(-14)) + QLatin1Char('/')
                  + formatDateIso(day.addDays(-1)) + QStringLiteral("/?format=xml");
    request.connectTimeoutMs = HttpClient::connectTimeoutMs;
    request.totalTimeoutMs = HttpClient::totalTimeoutMs;
    const HttpResponse response = HttpTransport::perform(request);
    if (!response.completed)
        return failed(QStringLiteral("serwer NBP nie odpowiedział (") + response.errorText
                          + QLatin1Char(')'),
                      request.url + QLatin1Char(' ') + response.errorText);
    // The NBP answers 404 when the range holds no table, which is no server error; it has to be
    // tested before the general status check to get its own reason.
    if (response.statusCode == 404)
        return failed(QStringLiteral("NBP nie opublikował tabeli A w tych dniach"),
                      request.url + QStringLiteral(" HTTP 404"));
    if (!response.isSuccess())
        return failed(QStringLiteral("serwer NBP odpowiedział błędem HTTP ")
                          + QString::number(response.statusCode),
                      request.url + QStringLiteral(" HTTP ")
                          + QString::number(response.statusCode));
    // readNbpTables() overwrites the members as soon as a table parses, before its date can be
    // judged here, so the old state is copied first.
    const std::vector<LocalCurrency> keptRates = nbpRates;
    const QString keptNumber = tableNumber;
    const QString keptDate = tableDate;
    const QString why = readNbpTables(QString::fromUtf8(response.body), true);
    if (!why.isEmpty())
        return failed(QStringLiteral("odpowiedź serwera NBP nie jest tabelą kursów"),
                      request.url + QLatin1Char(' ') + why);
    // A table of the day itself or later is never taken for a rate of the day before.
    if (tableDate >= formatDateIso(day)) {
        // The refused date is copied before tableDate is restored, as the message needs it. The
        // comparison above works on texts because ISO dates sort in calendar order.
        const QString later = tableDate;
        nbpRates = keptRates;
        tableNumber = keptNumber;
        tableDate = keptDate;
        return failed(QStringLiteral("serwer NBP podał tabelę z dnia ") + later,
                      request.url + QStringLiteral(" table of ") + later);
    }
    // Makes the destructor write the caches with this table.
    ratesDownloaded = true;
    return true;
}

// The daily file holds one day and needs no date; a past day is looked up by its date in the
// ninety-day file, so an older day ends as not found.
bool CurrenciesF::downloadEcb(bool pastDate, const QDate &date)
{
    if (pastDate)
        return ParseEcbPage(ecbBaseAddress
                                + QStringLiteral("/stats/eurofxref/eurofxref-hist-90d.xml"),
                            formatDateIso(date));
    return ParseEcbPage(ecbBaseAddress + QStringLiteral("/stats/eurofxref/eurofxref-daily.xml"),
                        QString());
}

// Fetches the file as well as parsing it. The ECB quotes each currency per euro, so złoty values
// are calculated at the end from the PLN rate of the same day. Each failure after the request
// shows a message, and ecbRates is replaced only in the last step.
bool CurrenciesF::ParseEcbPage(const QString &url, const QString &dateText)
{
    if (url.isEmpty())
        return false;

    auto log = [this](const QString &why) {
        if (logger)
            logger->error(QStringLiteral("CurrenciesF::ParseEcbPage ") + why);
    };

    HttpRequest request;
    request.url = url;
    request.connectTimeoutMs = HttpClient::connectTimeoutMs;
    // The ninety-day file is about a hundred times the daily one.
    request.totalTimeoutMs = 30000;
    const HttpResponse response = HttpTransport::perform(request);
    QDomDocument document;
    QString errorText;
    if (!response.isSuccess()) {
        log(response.completed
                ? QStringLiteral("HTTP status ") + QString::number(response.statusCode)
                : response.errorText);
        showNumberedMessage(msgRatesPageNotFound, QString());
        return false;
    }
    if (!document.setContent(response.body, &errorText)) {
        log(errorText);
        showNumberedMessage(msgRatesPageNotFound, QString());
        return false;
    }

    auto fail = [&](const QString &why) {
        log(why);
        showNumberedMessage(msgRatesNotUpdated, QString());
        return false;
    };

    const QDomElement envelope = document.documentElement();
    if (envelope.tagName() != QLatin1String("gesmes:Envelope"))
        return fail(QStringLiteral("no gesmes:Envelope in the file"));

    std::vector<LocalCurrency> parsed{plnEntry()};
    // 0 stands for no PLN rate found, which is tested before any division uses it.
    double euroInPln = 0;
    bool dayFound = false;
    for (QDomElement outer = envelope.firstChildElement(QStringLiteral("Cube")); !outer.isNull();
         outer = outer.nextSiblingElement(QStringLiteral("Cube"))) {
        QDomElement dated;
        const QDomElement first = outer.firstChildElement();
        // A single inner element is the daily file's only day and is taken whatever its date,
        // because dateText is empty then and would match nothing. With several days the "time"
        // attribute has to equal dateText.
        if (!first.isNull() && first.nextSiblingElement().isNull()) {
            dated = first;
        } else {
            for (QDomElement day = first; !day.isNull(); day = day.nextSiblingElement()) {
                if (day.attribute(QStringLiteral("time")) == dateText) {
                    dated = day;
                    break;
                }
            }
        }
        if (dated.isNull())
            continue;
        // Keeps two failures apart: a day missing from the file and a day present without a PLN
        // rate lead to different messages.
        dayFound = true;
        for (QDomElement cube = dated.firstChildElement(); !cube.isNull();
             cube = cube.nextSiblingElement()) {
            LocalCurrency entry{cube.attribute(QStringLiteral("currency")), 1,
                                rateFromText(cube.attribute(QStringLiteral("rate")))};
            // PLN is set aside as the conversion factor. Rates of 0 or less, which also come from
            // unreadable text, are dropped because each remaining rate becomes a divisor below.
            if (entry.code == QLatin1String("PLN"))
                euroInPln = entry.rate;
            else if (entry.rate > 0)
                placeEntry(parsed, entry);
        }
    }

    // A day without reference rates, or a file without the złoty, gives no
    // złoty values: the list the user has stays as it is.
    if (!dayFound) {
        log(QStringLiteral("no rates of ") + dateText);
        showNumberedMessage(msgTableNotFound, QStringLiteral("ECB z dnia ") + dateText);
        return false;
    }
    if (euroInPln <= 0)
        return fail(QStringLiteral("no PLN rate in the file"));

    // EUR has no row of its own in the file, as it is the base. Inserted at position 1 after the
    // others, it lands between PLN and USD.
    parsed.insert(parsed.begin() + 1,
                  LocalCurrency{QStringLiteral("EUR"), 1, roundHalfUp(euroInPln, 4)});
    for (LocalCurrency &entry : parsed) {
        // With 4.3398 złoty and 1.0850 dollars to the euro, a dollar costs 4.3398 / 1.0850 =
        // 3.99982, rounded to 3.9998. EUR and PLN are left out because they already hold złoty
        // values.
        if (entry.code != QLatin1String("EUR") && entry.code != QLatin1String("PLN"))
            entry.rate = roundHalfUp(euroInPln / entry.rate, 4);
    }
    ecbRates = std::move(parsed);
    return true;
}

// Copies the rate of the currency's own code from the chosen list into it. The print switches are
// set before the lookup, so they take effect even when the result is false.
bool CurrenciesF::applyToCurrency(ICurrencyF &currency, int source, bool withSwitches)
{
    if (withSwitches) {
        currency.setPrintRate(printRate);
        currency.setPrintTable(printTableNumber);
        currency.setConvertToPln(printSumPln);
    }
    const QString code = currency.getCodeText(0);
    const std::vector<LocalCurrency> &rates = list(source);
    const LocalCurrency *found = nullptr;
    for (const LocalCurrency &entry : rates) {
        if (entry.code == code) {
            found = &entry;
            break;
        }
    }
    // found may point to this copy, so it has to live until the setters below have run. It covers
    // a list without a PLN entry, for instance one that was never loaded.
    const LocalCurrency pln = plnEntry();
    if (!found && code == pln.code)
        found = &pln;
    // Giving a foreign currency the złoty's rate 1 would price the document
    // wrongly; its rate stays as it was and the caller is told.
    if (!found)
        return false;

    currency.setTable(source == sourceNbp ? tableNumber : QStringLiteral("ECB"));
    currency.setMultiplier(found->multiplier);
    currency.setRate(found->rate);
    currency.setTableDate(tableDate);
    return true;
}

void CurrenciesF::fillCurrencyItems(QComboBox *combo, int source, bool withAll)
{
    if (!combo)
        return;
    // clear() also drops the selection, so the text is remembered first and looked up again among
    // the new items.
    const QString remembered = combo->currentText();
    combo->clear();
    if (withAll)
        combo->addItem(QStringLiteral("Wszystkie"));
    for (const LocalCurrency &entry : list(source))
        combo->addItem(entry.code);
    // MatchFixedString ignores case. A code that is no longer listed gives -1, which leaves the
    // combo box without a selection instead of silently choosing another currency.
    if (!remembered.isEmpty())
        combo->setCurrentIndex(combo->findText(remembered, Qt::MatchFixedString));
}

void CurrenciesF::fillCurrencyCombo(QComboBox *combo, int source)
{
    fillCurrencyItems(combo, source, false);
}

// The hint appears only when both texts are empty; if just one is known, the usual caption is
// shown with the other part blank.
QString CurrenciesF::getTableCaption() const
{
    // "Z dnia: , tabela " would say nothing: the user is told that there is no table yet
    // and how to get one.
    if (tableDate.isEmpty() && tableNumber.isEmpty())
        return QStringLiteral("Brak wczytanej tabeli kursów "
                              "(przycisk \u201EPobierz aktualne kursy\u201D)");
    return QStringLiteral("Z dnia: ") + tableDate + QStringLiteral(", tabela ") + tableNumber;
}

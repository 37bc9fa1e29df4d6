#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class HttpClient;
class ICurrencyF;
class IConfiguration;
class ILogging;
class QComboBox;

// The two exchange-rate tables a document's foreign currency takes its rate
// from: NBP table A (source 0) and the ECB reference rates converted to złoty
// (source 1). Both are cached between runs in "walutynbp.ini" and
// "walutyecb.ini" in the data folder and written back at exit when a download
// of this run succeeded. Everything runs on the UI thread.
class CurrenciesF
{
public:
    struct LocalCurrency
    {
        QString code;
        int multiplier = 1;
        // Value in PLN of `multiplier` units of the currency.
        double rate = 1.0;
    };

    enum Source { sourceNbp = 0, sourceEcb = 1 };

    // Both borrowed. The service addresses come from the program's ini store,
    // section "Kursy", keys "AdresNBP" and "AdresECB" (scheme and host, no
    // trailing "/"), with the public services as defaults.
    CurrenciesF(IConfiguration *configuration, ILogging *logger);
    ~CurrenciesF();
    CurrenciesF(const CurrenciesF &) = delete;
    CurrenciesF &operator=(const CurrenciesF &) = delete;

    // Loads both caches; the result is that of the ECB cache.
    bool loadAll();
    // Reads the cache of the source, first copying the program folder's starting
    // cache in when the data folder has none. False when neither exists; the
    // list then holds PLN alone.
    bool load(int source);
    // Writes the list of the source to its cache.
    void save(int source);

    // Downloads both tables, of today or (archival) of the date. Shows message 6
    // when offline. The result is that of the NBP table.
    bool downloadRates(bool archival, const QDate &date);
    bool downloadNbp(bool pastDate, const QDate &date);
    bool ParseNbpPage(const QString &body);
    bool downloadEcb(bool pastDate, const QDate &date);
    // Makes NBP table A of the last day before `day` on which it was published the list of
    // the source: a document dated `day` takes its rate from it. Shows nothing; on failure
    // the list stays as it was and `cause` says why, in Polish for the user.
    bool takeNbpTableBefore(const QDate &day, QString *cause);
    // The working day before `day`: no weekend day and no Polish public holiday.
    static QDate lastWorkingDayBefore(const QDate &day);
    // Fetches and reads the ECB file at the URL; the date text picks the day
    // of the ninety-day file ("yyyy-mm-dd"), empty for the daily file.
    bool ParseEcbPage(const QString &url, const QString &dateText);

    // Writes the entry of the currency's code into the currency: table, multiplier,
    // rate and table date, and with switches the three print switches. A code
    // that the list lacks leaves the currency's rate, multiplier, table and date
    // as they were and gives false; PLN always has rate 1.
    bool applyToCurrency(ICurrencyF &currency, int source, bool withSwitches);
    // Fills the combo with the codes of the source, "Wszystkie" first when asked,
    // keeping the selected text when it is still listed.
    void fillCurrencyItems(QComboBox *combo, int source, bool withAll);
    void fillCurrencyCombo(QComboBox *combo, int source);
    // "Z dnia: <date>, tabela <number>" of the NBP table.
    QString getTableCaption() const;

    void setPrintRate(bool on) { printRate = on; }
    bool getPrintRate() const { return printRate; }
    void setPrintTableNumber(bool on) { printTableNumber = on; }
    bool getPrintTableNumber() const { return printTableNumber; }
    void setPrintSumPln(bool on) { printSumPln = on; }
    bool getPrintSumPln() const { return printSumPln; }

    const std::vector<LocalCurrency> &rates(int source) const;
    QString getTableNumber() const { return tableNumber; }
    QString getTableDate() const { return tableDate; }
    bool getRatesDownloaded() const { return ratesDownloaded; }

    // Where the tables are fetched from: scheme and host, e.g. "https://api.nbp.pl".
    void setNbpBaseAddress(const QString &address) { nbpBaseAddress = address; }
    void setEcbBaseAddress(const QString &address) { ecbBaseAddress = address; }
    QString getNbpBaseAddress() const { return nbpBaseAddress; }
    QString getEcbBaseAddress() const { return ecbBaseAddress; }
    // Replaces the network check that downloadRates asks first (tests).
    void setConnectionCheck(std::function<bool()> check);

    static QString defaultNbpBaseAddress();
    static QString defaultEcbBaseAddress();

private:
    std::vector<LocalCurrency> &list(int source);
    QString cachePath(int source) const;
    // Reads an answer of the NBP service into the NBP list (its first or last table); empty
    // on success, else why it could not (for the log), the list unchanged.
    QString readNbpTables(const QString &body, bool lastTable);

    std::vector<LocalCurrency> nbpRates;
    std::vector<LocalCurrency> ecbRates;
    IConfiguration *configuration;
    ILogging *logger;
    std::unique_ptr<HttpClient> httpClient;
    QString tableNumber;
    QString tableDate;
    bool printRate = false;
    bool printTableNumber = false;
    bool printSumPln = false;
    // A download of this run fetched at least one of the two tables.
    bool ratesDownloaded = false;
    QString nbpBaseAddress;
    QString ecbBaseAddress;
    std::function<bool()> connectionCheck;
};

#pragma once

#include "SampleData.h"
#include "TempDataFolder.h"

#include <ConfigurationFactory.h>
#include <ILogging.h>

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

// The generated database of the given size, kept in the build folder and named after the
// sizes and the template it was made from, so only the first run (or a new template) pays
// for it. Empty when it cannot be made (the reason goes to standard error).
QString sampleDatabase(const QString &programDir, const SampleSize &size);

// The sample most benchmarks read: three issuers, 10,000 customers, 5,000 goods and 100,000
// invoices of three lines each.
inline SampleSize fullSampleSize()
{
    SampleSize size;
    size.issuers = 3;
    size.customers = 10000;
    size.wares = 5000;
    size.documents = 100000;
    size.itemsPerDocument = 3;
    return size;
}

class IConfiguration;
class IIniFile;
class TFormDatabase;
namespace fb {
class Attachment;
}

// Puts a copy of the sample database where the configuration keeps the working database,
// and a copy of the shipped scratch database where it keeps the scratch one, both for the
// owner only as the program makes them. False (the reason on standard error) when a copy
// cannot be made.
bool placeSampleDatabase(IConfiguration *configuration, const QString &programDir,
                         const QString &sample);

// Readies the sample for issuing documents: the first issuer numbers with a scheme "bench"
// of the given pattern, and the first `stockedWares` wares keep stock without a minimum.
void prepareSampleForIssuing(fb::Attachment &db, const QString &numberFormat, int stockedWares);

// The middle value of a run's timings; 0 for none.
double median(std::vector<double> values);

double millisecondsSince(std::chrono::steady_clock::time_point start);

// Errors to standard error, nothing else: a benchmark's output stays readable.
class QuietLogger : public ILogging
{
public:
    void init(const QString &, int, int) override {}
    void error(const QString &text) override;
    void debug(const QString &) override {}
};

// The program of a product over the generated sample of that size: its configuration and
// settings file in a throwaway data folder, and a fresh copy of the sample as its working
// database (with the shipped scratch database). `placed` is false when the sample could not
// be made or copied (the reason on standard error).
struct BenchProgram
{
    BenchProgram(int productCode, const SampleSize &size);
    ~BenchProgram();
    // The data module connected as after logging in; false (the reason on standard error)
    // when it is not. A window that listens to the data module is made before this.
    bool connect();

    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    bool placed = false;
};

/*
 * Makes the generated database once per size and template, copies it into a program's data folder
 * and connects a data module to that copy. BenchProgram runs the chain: its constructor takes the
 * path from sampleDatabase and hands it to placeSampleDatabase, and connect goes on only if both
 * worked. Benchmarks therefore write to the copy, and the cached sample stays as it was generated.
 * A failure in making the sample comes back as an empty path, one in copying or connecting as
 * false.
 */
#include "BenchSampleDatabase.h"

#include <Attachment.h>
#include <IConfiguration.h>
#include <IniFile.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <TestPaths.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

QString sampleDatabase(const QString &programDir, const SampleSize &size)
{
    const QString templatePath = programDir + QStringLiteral("/db/Veverad.fdb");
    QFile templateFile(templatePath);
    if (!templateFile.open(QIODevice::ReadOnly))
        return QString();
    // The template's bytes and the text below go into one hash, and its first 12 hex digits end up
    // in the file name, so a change in either gives a new name and thus a new sample.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&templateFile);
    // Raised whenever the generator writes other rows, so no older sample is taken for it.
    hash.addData(QByteArrayLiteral("sample rows 3: parties visible, issuers numbered"));
    const QString folder = programDir + QStringLiteral("/../bench-data");
    QDir().mkpath(folder);
    // Three issuers, 10,000 customers, 5,000 wares and 100,000 documents of three items give
    // "sample-i3-c10000-w5000-d100000-p3-" and the digits; 20 vehicles without orders would add
    // "-v20-o0". Every count that changes the rows has to be in the name, or two sizes would share
    // one file.
    QString cached = QStringLiteral("%1/sample-i%2-c%3-w%4-d%5-p%6-%7.fdb")
                               .arg(folder)
                               .arg(size.issuers)
                               .arg(size.customers)
                               .arg(size.wares)
                               .arg(size.documents)
                               .arg(size.itemsPerDocument)
                               .arg(QString::fromLatin1(hash.result().toHex().left(12)))
                           // Samples without cars keep the names they had.
                           .replace(QStringLiteral(".fdb"),
                                    size.vehicles || size.orders
                                        ? QStringLiteral("-v%1-o%2.fdb")
                                              .arg(size.vehicles)
                                              .arg(size.orders)
                                        : QStringLiteral(".fdb"));
    // Samples with a month for the JPK_V7 files are named after it as well.
    if (size.monthSales || size.monthPurchases)
        cached.replace(QStringLiteral(".fdb"), QStringLiteral("-ms%1-mp%2.fdb")
                                                   .arg(size.monthSales)
                                                   .arg(size.monthPurchases));
    if (QFileInfo::exists(cached)) {
        std::fprintf(stderr, "sample data: cached %s\n", qPrintable(cached));
        return cached;
    }
    // The file is filled under another name and renamed at the end, because the check above goes
    // by the name alone: a run broken off halfway must not leave something that looks finished.
    const QString building = cached + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover of a broken run has to go first.
    QFile::remove(building);
    if (!QFile::copy(templatePath, building))
        return QString();
    // The copy takes over the template's permissions, which may lack the right to write that
    // filling needs.
    QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QElapsedTimer timer;
    timer.start();
    QString failure;
    try {
        fb::Attachment attachment;
        fb::ConnectionParams params;
        params.path = building;
        attachment.attach(params);
        failure = completeSampleSchema(attachment);
        if (failure.isEmpty())
            failure = fillSampleData(attachment, size);
        attachment.detach();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "sample data: %s\n", qPrintable(failure));
        QFile::remove(building);
        return QString();
    }
    std::fprintf(stderr,
                 "sample data: %d invoices, %d item rows, %d customers, %d wares generated in "
                 "%.1f s\n",
                 size.documents, size.documents * size.itemsPerDocument, size.customers, size.wares,
                 double(timer.elapsed()) / 1000.0);
    if (!QFile::rename(building, cached))
        return QString();
    return cached;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    // For an even count this is the upper of the two middle values: 4, 1, 3, 2 gives index 2 and
    // so 3. nth_element puts only that element in its sorted place, in the function's own copy.
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + long(middle), values.end());
    return values[middle];
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void QuietLogger::error(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

bool placeSampleDatabase(IConfiguration *configuration, const QString &programDir,
                         const QString &sample)
{
    const QList<QPair<QString, QString>> copies{
        {sample, configuration->getDatabasePath()},
        {programDir + QStringLiteral("/db/Vozevedazi.fdb"),
         configuration->getTemporaryDatabasePath()}};
    for (const auto &[from, to] : copies) {
        QDir().mkpath(QFileInfo(to).path());
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
            return false;
        }
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

void prepareSampleForIssuing(fb::Attachment &db, const QString &numberFormat, int stockedWares)
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement scheme(db, tx,
                         QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, "
                                        "AKTUALNY_NUMER, NOWY_MIESIAC, WSP_UNIJNE_PODST) "
                                        "VALUES ('bench', ?, 1, 1, 0)"));
    scheme.bind(0, numberFormat);
    scheme.execute();
    db.executeImmediate(tx, QStringLiteral("UPDATE SPRZEDAWCY SET ID_NUMERACJI = 'bench' "
                                           "WHERE IDENT = 'S0000'"));
    fb::Statement stocked(db, tx,
                          QStringLiteral("UPDATE TOWARY SET MINIMUM = 0, MAGAZYN = 1000000 "
                                         "WHERE IDENT = ?"));
    // With stockedWares at 0 only the numbering is set up.
    for (int i = 0; i < stockedWares; ++i) {
        stocked.bind(0, sampleWareId(i));
        stocked.execute();
    }
    tx.commit();
}

BenchProgram::BenchProgram(int productCode, const SampleSize &size)
{
    const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
    configuration = createConfiguration(productCode, QStringLiteral("2026.08"),
                                        programDir + QStringLiteral("/garvanto"));
    ini = createIniFile(configuration->getIniPath(), &logger);
    const QString sample = sampleDatabase(programDir, size);
    placed = !sample.isEmpty() && placeSampleDatabase(configuration.get(), programDir, sample);
}

// Defined here because the header only declares TFormDatabase, and the unique_ptr needs the whole
// type to delete it. The module goes before the settings, configuration and logger it was given,
// since members are destroyed in reverse order.
BenchProgram::~BenchProgram() = default;

bool BenchProgram::connect()
{
    if (!placed)
        return false;
    // connectDatabaseFromIni takes no arguments, so the module has to exist and have its services
    // before the call.
    module = std::make_unique<TFormDatabase>();
    module->setServices(configuration.get(), ini.get(), &logger);
    if (connectDatabaseFromIni())
        return true;
    std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
    return false;
}

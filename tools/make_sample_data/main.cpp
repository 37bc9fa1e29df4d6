#include "SampleData.h"

#include <Attachment.h>
#include <FbError.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// make_sample_data --database FILE [--issuers N] [--customers N] [--wares N]
//                  [--documents N] [--items N] [--vehicles N] [--orders N]
//                  [--month-sales N] [--month-purchases N]
// Fills a copy of the template database with generated issuers, customers, goods,
// invoices, cars and service orders for benchmarks and manual trials. The file must exist (copy db/Veverad.fdb).
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    SampleSize size;
    QString database;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &name = args[i];
        const QString &value = args[i + 1];
        if (name == QLatin1String("--database"))
            database = value;
        else if (name == QLatin1String("--issuers"))
            size.issuers = value.toInt();
        else if (name == QLatin1String("--customers"))
            size.customers = value.toInt();
        else if (name == QLatin1String("--wares"))
            size.wares = value.toInt();
        else if (name == QLatin1String("--documents"))
            size.documents = value.toInt();
        else if (name == QLatin1String("--items"))
            size.itemsPerDocument = value.toInt();
        else if (name == QLatin1String("--vehicles"))
            size.vehicles = value.toInt();
        else if (name == QLatin1String("--orders"))
            size.orders = value.toInt();
        else if (name == QLatin1String("--month-sales"))
            size.monthSales = value.toInt();
        else if (name == QLatin1String("--month-purchases"))
            size.monthPurchases = value.toInt();
    }
    if (database.isEmpty()) {
        std::fprintf(stderr, "usage: make_sample_data --database FILE [--issuers N] "
                             "[--customers N] [--wares N] [--documents N] [--items N] "
                             "[--vehicles N] [--orders N] [--month-sales N] "
                             "[--month-purchases N]\n");
        return 2;
    }
    try {
        fb::Attachment attachment;
        fb::ConnectionParams params;
        params.path = database;
        attachment.attach(params);
        QString failure = completeSampleSchema(attachment);
        if (failure.isEmpty())
            failure = fillSampleData(attachment, size);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(failure));
            return 1;
        }
        attachment.detach();
    } catch (const fb::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

// The parties' windows over a generated database of full size (10,000 customers, 5,000
// wares, 100,000 invoices): how long the customer, issuer and goods editors take from the
// call to a painted window with a stored record in it, and how long one keystroke in the
// customer and goods searches takes from the typed letter to the refreshed list. The
// searches wait for a pause in typing before they ask the database; the keystroke figure is
// the key handling plus the search that follows the pause, without the pause itself.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <IniFile.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TFormFindPurchaser.h>
#include <TFormFindWare.h>
#include <TFormPurchaser.h>
#include <TFormVendor.h>
#include <TFormWare.h>
#include <Transaction.h>
#include <TestPaths.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QStringList firstColumn(fb::Attachment &db, const QString &sql)
{
    fb::Transaction tx(db);
    tx.start();
    QStringList values;
    {
        fb::Statement statement(db, tx, sql);
        auto cursor = statement.openCursor();
        while (cursor->fetch())
            values << cursor->value(0).toString();
    }
    tx.commit();
    return values;
}

// Median of `runs` timings of `step`, after a few runs that warm the caches.
double measure(int runs, const std::function<void(int)> &step)
{
    for (int i = 0; i < 3; ++i)
        step(1000 + i);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        step(i);
        times.push_back(millisecondsSince(start));
    }
    return median(times);
}

// Types one letter into the search field and waits for the list the search refreshes.
template<class Dialog>
void typeIntoSearch(Dialog &dialog, QChar letter)
{
    auto *edit = dialog.template findChild<QLineEdit *>(QStringLiteral("edtFind"));
    QTest::keyClick(edit, letter.toLatin1());
    dialog.flushPendingSearch();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration = createConfiguration(
        1, QStringLiteral("2026.08"), programDir + QStringLiteral("/garvanto"));
    ReleasePtr<IIniFile> ini = createIniFile(configuration->getIniPath(), &logger);
    const QString sample = sampleDatabase(programDir, fullSampleSize());
    if (sample.isEmpty())
        return 1;
    if (!placeSampleDatabase(configuration.get(), programDir, sample))
        return 1;
    TFormDatabase module;
    module.setServices(configuration.get(), ini.get(), &logger);
    if (!connectDatabaseFromIni()) {
        std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
        return 1;
    }
    fb::Attachment &db = module.connection(0);
    const QStringList customers
        = firstColumn(db, QStringLiteral("SELECT FIRST 200 IDENT FROM KONTRAHENCI ORDER BY IDENT"));
    const QStringList issuers = firstColumn(db, QStringLiteral("SELECT IDENT FROM SPRZEDAWCY"));
    const QStringList wares
        = firstColumn(db, QStringLiteral("SELECT FIRST 200 IDENT FROM TOWARY ORDER BY IDENT"));
    if (customers.isEmpty() || issuers.isEmpty() || wares.isEmpty()) {
        std::fprintf(stderr, "the sample has no parties\n");
        return 1;
    }

    WareDialogServices wareServices;
    wareServices.settingsFolder = configuration->getSettingsFolder();

    // The entry function's steps: the constructor fills the lists, then the record loads.
    const double customerEditor = measure(30, [&](int i) {
        QString ident;
        TFormPurchaser dialog(nullptr, configuration.get(), nullptr, ini.get(), ident);
        dialog.loadPurchaser(customers.at(i % customers.size()));
        dialog.show();
        QCoreApplication::processEvents();
    });
    const double issuerEditor = measure(30, [&](int i) {
        QString ident;
        TFormVendor dialog(nullptr, configuration.get(), nullptr, ini.get(), ident);
        dialog.loadVendor(issuers.at(i % issuers.size()));
        dialog.show();
        QCoreApplication::processEvents();
    });
    const double wareEditor = measure(30, [&](int i) {
        QString ident;
        TFormWare dialog(nullptr, wareServices, 0, ident);
        dialog.loadWare(wares.at(i % wares.size()));
        dialog.show();
        QCoreApplication::processEvents();
    });

    TFormFindPurchaser findPurchaser(nullptr, configuration.get(), nullptr, ini.get(),
                                     [](const QString &) {});
    findPurchaser.show();
    QCoreApplication::processEvents();
    const QString phrase = QStringLiteral("klient");
    const double customerKeystroke = measure(40, [&](int i) {
        auto *edit = findPurchaser.findChild<QLineEdit *>(QStringLiteral("edtFind"));
        if (i % phrase.size() == 0)
            edit->clear();
        typeIntoSearch(findPurchaser, phrase.at(i % phrase.size()));
    });

    WareItemsTarget target;
    target.itemsEditable = [] {
        return true;
    };
    target.addWare = [](const QString &) {
    };
    TFormFindWare findWare(nullptr, wareServices, target);
    findWare.show();
    QCoreApplication::processEvents();
    const QString warePhrase = QStringLiteral("zam");
    const double wareKeystroke = measure(40, [&](int i) {
        auto *edit = findWare.findChild<QLineEdit *>(QStringLiteral("edtFind"));
        if (i % warePhrase.size() == 0)
            edit->clear();
        typeIntoSearch(findWare, warePhrase.at(i % warePhrase.size()));
    });

    std::printf("median ms (10,000 customers, 5,000 wares, 100,000 invoices)\n");
    std::printf("customer editor, open with a stored customer   %8.1f  (target 150)\n",
                customerEditor);
    std::printf("issuer editor, open with a stored issuer       %8.1f  (target 150)\n",
                issuerEditor);
    std::printf("goods editor, open with a stored ware          %8.1f  (target 150)\n", wareEditor);
    std::printf("customer search, one keystroke to the list     %8.1f  (target 100)\n",
                customerKeystroke);
    std::printf("goods search, one keystroke to the list        %8.1f  (target 100)\n",
                wareKeystroke);
    return 0;
}

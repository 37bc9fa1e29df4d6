// KSeF from the main window against the tests' strict loopback KSeF and the real helper
// program: the longest stall of the window thread (a 5 ms timer on it) while 100 stored
// invoices are sent from the documents tab's "KSeF"; and entering the documents tab with 30
// pending documents: the time until the tab is painted while their refresh runs behind it.
// The window is the tests' real main window over a throwaway database (MainWindowTest).

#include "MainWindowFixture.h"

#include <FakeKsefServer.h>
#include <IssueItemsPanel.h>
#include <KsefSettings.h>
#include <TIssueTab.h>

#include <TDBGridTav.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

QString tokenFor(const QString &nip)
{
    return QStringLiteral("20251010-EC-2A1B3C4D5E-6F7A8B9C0D-1E|nip-") + nip
           + QStringLiteral("|0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

// The tests' main window with the integration ready but off, "Tryb osobny", so documents
// can be stored first and sent afterwards.
class Window : public MainWindowTest
{
public:
    void TestBody() override {}
    bool start()
    {
        SetUp();
        return window != nullptr && !::testing::Test::HasFatalFailure();
    }
    void stop()
    {
        TearDown();
        server.reset();
    }

    void beforeInitAfterLogin() override
    {
        server = std::make_unique<FakeKsefServer>(folder.path());
        server->setKsefToken(tokenFor(QStringLiteral("1234563218")));
        // KSeF's clock agrees with the program's (the fixture's today).
        server->setClockOffsetSeconds(int(QDateTime::currentDateTime().secsTo(
            QDateTime(QDate(2026, 3, 15), QTime(10, 0)))));
        KsefSettings ksef(ini.get(), configuration->getDataFolder());
        ksef.setApiAddress(0, server->apiAddress());
        ksef.setCaFile(server->caFile());
        ksef.setToken(tokenFor(QStringLiteral("1234563218")));
        ini->setBool(QStringLiteral("Main"), QStringLiteral("chkKsefIntegration"), false);
        ini->setString(QStringLiteral("Main"), QStringLiteral("cbbGenerateEinvoices"),
                       QStringLiteral("Tryb osobny"));
        exec(QStringLiteral("UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = "
                            "'Auto-Serwis', ULICA = 'Piotrkowska', NR_DOMU = '100', KOD = "
                            "'90-001', MIEJSCOWOSC = 'Łódź', COUNTRY_CODE = 'PL' WHERE IDENT = "
                            "'V1'"));
        exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Nowak "
                            "S.A.', ULICA = 'Długa', NR_DOMU = '5', KOD = '00-950', MIEJSCOWOSC = "
                            "'Warszawa', COUNTRY_CODE = 'PL' WHERE IDENT = 'K1'"));
    }

    // Saves one invoice the way a person does on the issue tab.
    void storeInvoice()
    {
        auto *tab = window->findChild<TIssueTab *>();
        TIssueItemsPanel *panel = tab->itemsPanel();
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectIssuePurchaser(QStringLiteral("K1"));
        QTest::mouseClick(window->findChild<QAbstractButton *>(QStringLiteral("btnAddItem")),
                          Qt::LeftButton);
        QAbstractItemModel *model = panel->grid()->model();
        const int row = model->rowCount() - 1;
        const auto type = [&](const char *field, const QString &text) {
            model->setData(
                model->index(row, panel->grid()->fieldColumn(QString::fromLatin1(field))), text,
                Qt::EditRole);
        };
        type("NAZWA", QStringLiteral("Wymiana oleju"));
        type("ILOSC", QStringLiteral("1"));
        type("NETTO_JEDN", QStringLiteral("100"));
        type("VAT", QStringLiteral("23"));
        QTest::mouseClick(window->findChild<QAbstractButton *>(QStringLiteral("btnSave")),
                          Qt::LeftButton);
    }

    TFormMain *win() const { return window.get(); }
    using MainWindowTest::exec;
    using MainWindowTest::scalar;
    std::unique_ptr<FakeKsefServer> server;
};

// The longest gap between ticks of a 5 ms timer on the window thread, overall and while the
// worker sends (the progress window is shown).
struct StallMeter
{
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 worst = 0;
    qint64 worstWhileSending = 0;
    explicit StallMeter(TFormMain *window)
    {
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [this, window] {
            const qint64 gap = sinceTick.restart();
            worst = std::max(worst, gap);
            if (window->ksefProgress())
                worstWhileSending = std::max(worstWhileSending, gap);
        });
        sinceTick.start();
        ticker.start();
    }
};

void BM_SendHundredFromDocumentsTab(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Window w;
        if (!w.start()) {
            state.SkipWithError("window did not start");
            return;
        }
        for (int i = 0; i < 100; ++i)
            w.storeInvoice();
        w.win()
            ->findChild<QAbstractButton *>(QStringLiteral("chkKsefIntegration"))
            ->setChecked(true);
        w.win()->setKsefPauseMs(1000);
        w.win()->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        w.win()->waitForKsefWork();
        TDBGridTav *grid = w.win()->archiveGrid(0);
        grid->selectAll();
        const QString before = loadAverage();
        state.ResumeTiming();

        QElapsedTimer total;
        total.start();
        StallMeter meter(w.win());
        w.win()->btnEInvoiceClick();
        meter.ticker.stop();
        const qint64 ms = total.elapsed();

        state.PauseTiming();
        const QString accepted = w.scalar(
            QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE STATUS_KSEF = 'Przyjęto'"));
        state.counters["worst_gap_ms"] = double(meter.worst);
        state.counters["worst_gap_sending_ms"] = double(meter.worstWhileSending);
        state.counters["total_ms"] = double(ms);
        std::printf("100 invoices: %lld ms, worst UI gap %lld ms (while the worker sends %lld "
                    "ms), accepted %s, received by KSeF %lld; loadavg before [%s] after [%s]\n",
                    qint64(ms), meter.worst, meter.worstWhileSending, accepted.toUtf8().constData(),
                    qint64(w.server->invoices().size()), before.toUtf8().constData(),
                    loadAverage().toUtf8().constData());

        // Entering the tab with 30 pending documents: painted at once, the refresh behind.
        w.exec(QStringLiteral("UPDATE FAKTURY SET STATUS_KSEF = 'Oczekuje', NUMER_KSEF = NULL "
                              "WHERE NR_FAKTURY IN (SELECT FIRST 30 NR_FAKTURY FROM FAKTURY)"));
        w.win()->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
        QApplication::processEvents();
        QElapsedTimer paint;
        paint.start();
        w.win()->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        w.win()->repaint();
        QApplication::processEvents();
        const qint64 paintMs = paint.elapsed();
        const bool behind = w.win()->isKsefWorkRunning();
        w.win()->waitForKsefWork();
        const qint64 refreshMs = paint.elapsed();
        state.counters["tab_painted_ms"] = double(paintMs);
        std::printf("documents tab with 30 pending: painted in %lld ms (refresh still running: "
                    "%s), refresh done after %lld ms, asked %d; loadavg [%s]\n",
                    paintMs, behind ? "yes" : "no", refreshMs, w.win()->lastKsefRefreshAsked(),
                    loadAverage().toUtf8().constData());
        w.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SendHundredFromDocumentsTab)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The documents tab's work on stored invoices through the real main window over the generated
// database of full size (100,000 invoices): "Popraw" of a 20-line invoice until the issue tab
// shows it with its totals, beside the raw reads of its header and items in the same run; and
// "Wystaw jako nowy" of 10 selected invoices with "Zapisz" (each loaded, numbered and saved as
// a new invoice). Each figure is the median of several runs.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <ArchiveListModel.h>
#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <ControlsQueryInstaller.h>
#include <DatabaseFileCheck.h>
#include <Dataset.h>
#include <ExportImport.h>
#include <FakturyPrintSettings.h>
#include <Field.h>
#include <IConfiguration.h>
#include <IMailService.h>
#include <IPostCodes.h>
#include <IniFile.h>
#include <MessageBox.h>
#include <Settings.h>
#include <Statement.h>
#include <TDBGridTav.h>
#include <TFormDatabase.h>
#include <TFormMain.h>
#include <TFormReports.h>
#include <TRadioGroupTav.h>
#include <TBitBtnTav.h>
#include <Transaction.h>
#include <TestPaths.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The loops for both figures use this count, so the re-issue loop stores 10 * 7 = 70 new invoices,
// the number the last printed line expects.
constexpr int Runs = 7;

// Executes one statement with a single text parameter in a transaction of its own. The SQL must
// hold exactly one "?", since only position 0 is bound. The commit comes before the return, so
// transactions started afterwards see the change.
void run(fb::Attachment &db, const QString &sql, const QString &number)
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement st(db, tx, sql);
    st.bind(0, number);
    st.execute();
    tx.commit();
}

// The header and the items of the invoice read raw through the client library.
double rawRead(fb::Attachment &db, const QString &number)
{
    // The clock starts before the transaction does and is read after the commit, so the figure
    // covers preparing both statements, fetching and the transaction itself.
    const Clock::time_point start = Clock::now();
    fb::Transaction tx(db);
    tx.start();
    for (const char *sql : {"SELECT * FROM FAKTURY WHERE NR_FAKTURY = ?",
                            "SELECT * FROM WYST_POZYCJE WHERE NR_FAKTURY = ? ORDER BY LP"}) {
        fb::Statement st(db, tx, QString::fromLatin1(sql));
        st.bind(0, number);
        auto cursor = st.openCursor();
        // Each column of each row is asked for and thrown away, so that the figure includes taking
        // the values out and not just moving the cursor.
        while (cursor->fetch())
            for (int c = 0; c < cursor->columnCount(); ++c)
                (void)cursor->value(c);
        cursor->close();
    }
    tx.commit();
    return millisecondsSince(start);
}

// Answers the new-document dialog with "Zapisz" as soon as it shows.
void answerZapisz()
{
    // Call this before the click that opens the dialog: the click does not return while the dialog
    // waits, and the timer ticks inside the dialog's own event loop. The first modal window to
    // appear is taken for the dialog, whatever it is.
    auto *poll = new QTimer(qApp);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The timer stops before the button is clicked, because the click may run an event loop
        // again and another tick would then answer a second window. Deletion is deferred because
        // this code runs from the timer's own signal.
        poll->stop();
        poll->deleteLater();
        if (auto *options = modal->findChild<TRadioGroupTav *>(QStringLiteral("rgOptions")))
            options->setItemIndex(1);
        // A modal window without this button is rejected if it is a dialog, so that the measured
        // call can go on.
        if (auto *ok = modal->findChild<TBitBtnTav *>(QStringLiteral("btnOK")))
            ok->click();
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
    poll->start();
}

// A modal window nobody answers within two seconds (a notice at start, say) is named on
// standard error and closed, so that the run never waits for a person.
void closeUnansweredModals()
{
    // With a tick of 100 ms a window is closed between about 2.0 and 2.1 seconds after it was
    // first noticed. The application owns the timer, so the watch lasts for the whole run.
    auto *timer = new QTimer(qApp);
    timer->setInterval(100);
    // The lambda outlives this function, so what it remembers between ticks is held through shared
    // pointers and not in locals.
    auto seen = std::make_shared<QWidget *>(nullptr);
    auto since = std::make_shared<QElapsedTimer>();
    QObject::connect(timer, &QTimer::timeout, qApp, [seen, since] {
        QWidget *modal = QApplication::activeModalWidget();
        // Any change of the active modal window, also to none, restarts the two seconds. A second
        // window opened over the first therefore gets its full time.
        if (modal != *seen) {
            *seen = modal;
            since->start();
            return;
        }
        // The null test comes first: until some window has been seen the elapsed timer was not
        // started and must not be read.
        if (!modal || since->elapsed() < 2000)
            return;
        QString texts;
        for (const QLabel *label : modal->findChildren<QLabel *>())
            texts += QLatin1Char(' ') + label->text();
        std::fprintf(stderr, "closed modal window %s:%s\n", modal->metaObject()->className(),
                     texts.toUtf8().constData());
        // The remembered window is forgotten after this, so one that refuses to close is noticed
        // afresh at the next tick and tried again two seconds later.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        *seen = nullptr;
    });
    timer->start();
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen while QApplication is constructed, so the variable has to be
    // set before it. A value given by the caller is kept, while one set to an empty string counts
    // as not given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
    const QString sample = sampleDatabase(programDir, fullSampleSize());
    if (sample.isEmpty())
        return 1;
    // No message box or question may wait for a person here.
    setMessageBoxPresenter([](int, const QString &, const QString &text) {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    });
    // Any question asked through the presenter is answered with "No" at once, so a code path that
    // needs a "Yes" is not taken in this benchmark.
    setQuestionPresenter([](const QuestionRequest &) { return int(mrNo); });
    closeUnansweredModals();

    // Locals are destroyed in reverse order, so the folder and the logger outlive the
    // configuration, the settings and the services created below, several of which hold on to the
    // logger's address.
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration = createConfiguration(
        1, QStringLiteral("2026.08"), programDir + QStringLiteral("/garvanto"));
    setCurrentConfiguration(configuration.get());
    if (!placeSampleDatabase(configuration.get(), programDir, sample))
        return 1;
    ReleasePtr<IIniFile> ini = createIniFile(configuration->getIniPath(), &logger);
    setCurrentIniFile(ini.get());
    for (const char *key : {"ImgReplacementInfo", "KsefOneSellerWarning", "InvoicdeOrderInfo"})
        ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
    ini->setString(QStringLiteral("Admin"), QStringLiteral("Powitanie2015"),
                   configuration->getVersion());
    // The stamp is computed from the database file at its final path, so this line has to stay
    // after placeSampleDatabase.
    ini->setString(QStringLiteral("Connection"), QStringLiteral("AcceptedFile"),
                   databaseFileStamp(configuration->getDatabasePath()));
    ReleasePtr<ISettings> settings = createSettings(configuration->getSettingsXmlPath());
    ReleasePtr<IPostCodes> postCodes
        = createPostCodes(configuration->getPostCodesDatabasePath(), &logger);
    ReleasePtr<IMailService> mail = createMailService(&logger, true);
    ReleasePtr<IExportImport> exportImport
        = createExportImport(configuration.get(), &logger, ini.get());
    auto printSettings = std::make_unique<FakturyPrintSettings>(ini.get());
    setCurrentPrintSettings(printSettings.get());
    auto window = std::make_unique<TFormMain>();
    window->init(configuration.get(), postCodes.get(), settings.get(), &logger, mail.get(),
                 ini.get(), printSettings.get(), exportImport.get());
    auto module = std::make_unique<TFormDatabase>();
    module->setServices(configuration.get(), ini.get(), &logger);
    installControlsQueryReader();
    if (!connectDatabaseFromIni())
        return 1;
    // New invoices take numbers of a scheme of their own, never colliding with the sample's.
    prepareSampleForIssuing(module->connection(0), QStringLiteral("#N/#MM/#YYYY/R"), 0);
    // There is no WHERE, so each seller gets this numbering and it does not matter which seller a
    // re-issued invoice belongs to.
    run(module->connection(0), QStringLiteral("UPDATE SPRZEDAWCY SET ID_NUMERACJI = ?"),
        QStringLiteral("bench"));
    auto reports = std::make_unique<TFormReports>();
    reports->init(printSettings.get(), configuration.get(), ini.get());
    window->show();
    window->initAfterLogin();
    // Events left over from showing the window are handled here, so that they do not fall into the
    // first measurement.
    QApplication::processEvents();
    fb::Attachment &db = module->connection(0);

    // Every invoice listed, newest first.
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    window->ZakladkiArchiwum()->setCurrentIndex(0);
    if (auto *period = window->findChild<QComboBox *>(QStringLiteral("cbbOkres0")))
        period->setCurrentIndex(10);
    window->btnFakturyPRefreshClick();
    // The grid is asked for only after the tab and its page were chosen. A missing grid or a model
    // of another type leaves the query null, and the one test below catches both along with an
    // empty list.
    TDBGridTav *grid = window->activeArchiveGrid();
    auto *model = grid ? qobject_cast<ArchiveListModel *>(grid->model()) : nullptr;
    Dataset *query = model ? model->dataset() : nullptr;
    if (!query || !query->isActive() || query->isEmpty()) {
        std::fprintf(stderr, "the invoice list is empty\n");
        return 1;
    }
    grid->selectRow(0);
    // The statement below copies 17 lines from whichever invoices come first and puts this number
    // in place of theirs. They get LP 101 to 117 and so sort after the invoice's own lines. The
    // total of 20 rests on the sample invoice having 3 lines already.
    const QString number = query->findField(QStringLiteral("NR_FAKTURY"))->asString().trimmed();
    // The invoice gets 20 lines.
    run(db,
        QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
                       "NETTO_JEDN, KWOTAVAT, BRUTTO, RABATPR) SELECT FIRST 17 ?, "
                       "100 + ROW_NUMBER() OVER (), NAZWA || ' ' || NR_FAKTURY, ILOSC, VAT, JM, "
                       "NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, RABATPR FROM WYST_POZYCJE"),
        number);

    std::vector<double> popraw;
    std::vector<double> raw;
    auto *total = window->findChild<QLineEdit *>(QStringLiteral("edtBrutto"));
    for (int i = 0; i < Runs; ++i) {
        // "Popraw" leaves the window on the issue tab, so each run returns to the list and selects
        // the first row again before the clock starts.
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        grid->selectRow(0);
        // The raw read goes first in each run, so the pages of this invoice may already be cached
        // when the button's turn comes.
        raw.push_back(rawRead(db, number));
        const Clock::time_point start = Clock::now();
        window->btnWczytajFaktureClick();
        // Pending updates and repaints belong to the time until the user sees the invoice, so they
        // are handled before the clock is read.
        QApplication::processEvents();
        popraw.push_back(millisecondsSince(start));
        // A missing field or a gross total of "0" means that the invoice was not shown. The run is
        // only reported and its time still counts in the median.
        if (!total || total->text() == QStringLiteral("0"))
            std::fprintf(stderr, "run %d: no totals shown\n", i);
    }

    std::vector<double> reissue;
    for (int i = 0; i < Runs; ++i) {
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        // The loop below adds rows to the selection, so rows left from the previous run would
        // otherwise be issued as well.
        grid->clearSelection();
        for (int row = 0; row < 10; ++row)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The answering timer deletes itself after one dialog, so a new one is needed for each
        // run.
        answerZapisz();
        const Clock::time_point start = Clock::now();
        window->btnWystawNowaClick();
        QApplication::processEvents();
        reissue.push_back(millisecondsSince(start));
    }
    // This transaction starts after the last run, so its count includes the invoices those runs
    // committed.
    fb::Transaction tx(db);
    tx.start();
    fb::Statement count(db, tx, QStringLiteral("SELECT COUNT(*) FROM FAKTURY"));
    auto cursor = count.openCursor();
    const qint64 invoices = cursor->fetch() ? cursor->value(0).toLongLong() : 0;
    cursor->close();
    tx.commit();

    // The file exists on Linux only; elsewhere it does not open and the line is left out. Its text
    // brings its own line end.
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("\nload average: %s", load.readAll().constData());
    std::printf("%-44s %10s %10s %7s  %s\n", "figure (median of runs)", "ours ms", "raw ms",
                "ratio", "asked");
    // The ratio is our median over the raw one, so 120 ms against 4 ms prints 30.00. The limit in
    // the last column is only printed; nothing compares the figure with it or changes the exit
    // code.
    std::printf("%-44s %10.1f %10.1f %7.2f  < 150 ms\n", "\"Popraw\" of a 20-line invoice",
                median(popraw), median(raw), median(popraw) / median(raw));
    std::printf("%-44s %10.1f %10s %7s  < 2000 ms\n", "re-issue 10 invoices with \"Zapisz\"",
                median(reissue), "-", "-");
    std::printf("invoices stored after the runs: %lld (100,000 + %d new expected)\n",
                static_cast<long long>(invoices), 10 * Runs);
    // The window and the reports go before the data module whose data they use. The current
    // pointers are cleared once their users are gone and before the objects behind them are
    // released at the return.
    window->close();
    reports.reset();
    window.reset();
    module.reset();
    setCurrentPrintSettings(nullptr);
    setCurrentIniFile(nullptr);
    setCurrentConfiguration(nullptr);
    return 0;
}

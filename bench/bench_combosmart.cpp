// The filtering goods and customer selector with 10,000 entries: the time of one keystroke
// while typing a customer's name and deleting it again.

#include <TComboBoxSmart.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

// Entry 13 takes surname 13 % 12 = 1 and number 13 / 12 = 1, which gives "Nowak 1 Sp. z o.o.
// 00013". The padded running number keeps all entries distinct.
QStringList customers()
{
    static const char *const surnames[]
        = {"Kowalski",    "Nowak",     "Wiśniewski", "Wójcik",  "Kowalczyk", "Kamiński",
           "Lewandowski", "Zieliński", "Szymański",  "Woźniak", "Dąbrowski", "Kozłowski"};
    QStringList list;
    for (int i = 0; i < 10000; ++i)
        list << QStringLiteral("%1 %2 Sp. z o.o. %3")
                    .arg(QString::fromUtf8(surnames[i % 12]))
                    .arg(i / 12)
                    .arg(i, 5, 10, QLatin1Char('0'));
    return list;
}

void BM_ComboSmartKeystroke(benchmark::State &state)
{
    TComboBoxSmart combo;
    combo.setEditable(true);
    combo.setSmart(true);
    combo.addItems(customers());
    combo.show();
    (void)QTest::qWaitForWindowExposed(&combo);
    combo.setFocus();
    QApplication::processEvents();
    combo.DoEnter();
    // Filtering on empty text before the loop makes the first keystroke start from the full list,
    // as the later iterations do.
    combo.setEditText(QString());
    combo.FilterItems();

    // Each key goes where a user's key goes: to whatever holds the focus, which is the open
    // list once the selector has dropped it down.
    auto press = [](int key, const QString &text) {
        // The event carries its character as text, with no real key code for letters. It is sent
        // and not posted, so its handling is finished when the clock is read.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    const QString typed = QStringLiteral("nowak 1");
    qint64 slowest = 0;
    qint64 total = 0;
    qint64 keys = 0;
    int shownAfterTyping = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        for (const QChar c : typed) {
            timer.start();
            press(Qt::Key_unknown, QString(c));
            const qint64 ns = timer.nsecsElapsed();
            slowest = std::max(slowest, ns);
            total += ns;
            ++keys;
        }
        shownAfterTyping = combo.count();
        // As many Backspace keys as characters typed, 7 here, empty the text again. The check
        // after the loop depends on this, and so does the next iteration's start.
        for (qsizetype i = 0; i < typed.size(); ++i) {
            timer.start();
            press(Qt::Key_Backspace, QString());
            const qint64 ns = timer.nsecsElapsed();
            slowest = std::max(slowest, ns);
            total += ns;
            ++keys;
        }
        if (combo.count() != 10000)
            state.SkipWithError("the full list did not come back");
    }
    // Nanoseconds become milliseconds through 1e6. Five iterations of 7 typed and 7 deleted
    // characters make 70 samples behind the average.
    state.counters["ms_per_keystroke"] = keys ? double(total) / double(keys) / 1e6 : 0.0;
    state.counters["slowest_keystroke_ms"] = double(slowest) / 1e6;
    state.counters["items_after_typing"] = shownAfterTyping;
}

} // namespace

BENCHMARK(BM_ComboSmartKeystroke)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has already taken its own options out of argc and argv, so the benchmark
    // library sees only the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

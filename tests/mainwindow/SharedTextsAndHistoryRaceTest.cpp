#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "ShownRows.h"

#include <FirebirdRows.h>
#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TypedAmountCases.h>
#include <WorkstationRace.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <ostream>

// Two workstations over one Firebird server writing at the same tick what the windows write
// beside the documents: the texts of the text table (the settings tab's printout footer, the
// issue tab's extra text) and a vehicle's history ("Dodaj"). Every step is a click or key of
// the user; each side reports what it was told and what it reads back.

namespace {

constexpr int kRoundMs = 2000;
const QString kVehicle = QStringLiteral("WA 12345");
const QString kFooterBefore = QStringLiteral("Stopka warsztatu sprzed zmian");

// What the stations do in one round, each in its own field: A types its text, B types its own
// or only passes through the field; the round after it, both read the text table back.
struct TextCase
{
    const char *name;
    const char *fieldA;
    const char *fieldB;
    bool bTypes;
};

const TextCase kTextCases[] = {
    // B clicks into the footer and leaves it as it shows it (as read at the start), just after
    // A left its new one: A's text stays.
    {"TheFooterAndAFooterPassedThrough", "edtStopka", "edtStopka", false},
    // Both change the footer: one whole text wins.
    {"TheSameFooter", "edtStopka", "edtStopka", true},
    // The footer and the issue tab's extra text, two columns of the one row: both stay.
    {"TheFooterAndTheExtraText", "edtStopka", "edtExtraText", true},
};
constexpr int kTextRounds = 2 * int(std::size(kTextCases));

// What a side types in the case: a text of its own that no mix of the two could equal.
QString typedText(const QString &side, int textCase)
{
    return side == QLatin1String("A")
               ? QStringLiteral("Dziękujemy za wizytę w serwisie (A%1)").arg(textCase)
               : QStringLiteral("Zapraszamy ponownie na przegląd po zimie (B%1)").arg(textCase);
}

// The texts of the table, the footer and the extra text first, and how many rows it has.
const char *const kStoredTexts
    = "SELECT COALESCE(STOPKA, ''), COALESCE(DODATKOWY, ''), COALESCE(UWAGI, ''), "
      "COALESCE(MAIL, ''), COALESCE(ZESTAWIENIE, ''), (SELECT COUNT(*) FROM UWAGI) FROM UWAGI";

// The place in kStoredTexts of the column that a field writes.
int columnOf(const char *field)
{
    return QByteArray(field) == "edtStopka" ? 0 : 1;
}

// Each side adds one operation to the vehicle's history in an even round; in the odd round
// after it, both read the list again.
constexpr int kHistoryAdds = 3;
constexpr int kHistoryRounds = 2 * kHistoryAdds;

QString titleOf(const QString &side, int add)
{
    return QStringLiteral("Przegląd %1%2").arg(side).arg(add);
}

class SharedWrites : public MainWindowTest
{
protected:
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    void enterTab(int page)
    {
        QTabBar *bar = window->ZakladkaMain()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        QApplication::processEvents();
        ASSERT_EQ(window->ZakladkaMain()->currentIndex(), page);
    }

    // The pages of the tabs that hold the widget brought to the front, as the user clicks
    // their tabs.
    void bringToFront(QWidget *widget)
    {
        for (QWidget *page = widget; page && page != window.get(); page = page->parentWidget()) {
            auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
            auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
            if (!tabs || tabs->currentWidget() == page)
                continue;
            const int index = tabs->indexOf(page);
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(index).center());
            QApplication::processEvents();
            ASSERT_EQ(tabs->currentIndex(), index);
        }
        ASSERT_TRUE(widget->isVisible() && widget->isEnabled())
            << widget->objectName().toStdString();
    }

    // The user clicks into the field and types the text over what it holds (nothing typed for
    // an empty text); the field keeps the focus.
    void typeInto(const char *field, const QString &text)
    {
        const bool settings = QByteArray(field) == "edtStopka";
        enterTab(settings ? TFormMain::Ustawienia : TFormMain::Wystaw);
        QWidget *edit = child<QWidget>(field);
        ASSERT_NE(edit, nullptr);
        bringToFront(edit);
        if (HasFatalFailure())
            return;
        click(edit);
        if (!text.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            typeText(edit, text);
        }
        ASSERT_TRUE(edit->hasFocus());
    }

    // The user clicks a field beside it that writes nothing to the text table: the typed
    // field is left, which stores it.
    void leave(const char *field)
    {
        const bool settings = QByteArray(field) == "edtStopka";
        auto *elsewhere = child<QLineEdit>(settings ? "edtPDFPath" : "edtOrder");
        ASSERT_NE(elsewhere, nullptr);
        bringToFront(elsewhere);
        if (HasFatalFailure())
            return;
        click(elsewhere);
    }

    QString told()
    {
        QString text = messages.texts().join(QStringLiteral(" | "));
        messages.clear();
        return text.replace(u'\n', u' ');
    }
};

// One workstation of the races.
class SharedWritesStation : public SharedWrites
{
protected:
    race::ServerLogin serverLogin() const override
    {
        return station.isStarted() ? station.login() : race::ServerLogin();
    }

    race::Workstation station;
};

TEST_F(SharedWritesStation, DISABLED_TypesTheTextsOfEachCase)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    QString reason;
    ASSERT_TRUE(station.meetTheOther(&reason)) << reason.toStdString();
    const bool a = station.side() == QLatin1String("A");
    for (int c = 0; c < int(std::size(kTextCases)); ++c) {
        const int round = 2 * c;
        const TextCase &tc = kTextCases[c];
        const char *field = a ? tc.fieldA : tc.fieldB;
        station.waitForTick(round, -station.roundMs() / 3);
        typeInto(field, a || tc.bTypes ? typedText(station.side(), c) : QString());
        if (HasFatalFailure())
            return;
        messages.clear();
        station.waitForTick(round, a ? race::Workstation::shift(round + c)
                                     : -race::Workstation::shift(round + c));
        leave(field);
        station.report(round, QStringLiteral("told: ") + told());

        station.waitForTick(round + 1);
        station.report(round + 1, rows(QString::fromLatin1(kStoredTexts)).join(u'\n'));
    }
}

TEST_F(SharedWritesStation, DISABLED_AddsOperationsToTheVehiclesHistory)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    QString reason;
    ASSERT_TRUE(station.meetTheOther(&reason)) << reason.toStdString();
    enterTab(TFormMain::Pojazdy);
    auto *vehicles = child<TDBGridTav>("dbgridVehicle");
    ASSERT_EQ(vehicles->model()->rowCount(), 1);
    const QModelIndex first = vehicles->model()->index(0, 0);
    QTest::mouseClick(vehicles->viewport(), Qt::LeftButton, {},
                      vehicles->visualRect(first).center());
    const bool a = station.side() == QLatin1String("A");
    bool shown = false;
    whenModalShown(
        "TVehicleHistoryForm",
        [&](QWidget *form) {
            auto *title = form->findChild<QLineEdit *>(QStringLiteral("edtTitle"));
            auto *add = form->findChild<QAbstractButton *>(QStringLiteral("btnAdd"));
            auto *clearSearch
                = form->findChild<QAbstractButton *>(QStringLiteral("btnClearSearchBar"));
            auto *list = form->findChild<TDBGridTav *>(QStringLiteral("dbgridVehicleHistory"));
            ASSERT_TRUE(title && add && clearSearch && list);
            for (int n = 0; n < kHistoryAdds; ++n) {
                const int round = 2 * n;
                station.waitForTick(round, -station.roundMs() / 3);
                click(title);
                QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
                typeText(title, titleOf(station.side(), n));
                messages.clear();
                station.waitForTick(round, a ? race::Workstation::shift(round + n)
                                             : -race::Workstation::shift(round + n));
                click(add);
                station.report(round, QStringLiteral("told: ") + told());

                // The next read of the list: the search bar's clearing runs it again.
                station.waitForTick(round + 1);
                click(clearSearch);
                // The rows the list shows once laid out: both of every round so far.
                QStringList titles = shownRows(list, "TITLE", 2 * (n + 1));
                titles.sort();
                station.report(round + 1, titles.join(u',') + QStringLiteral(" told: ") + told());
            }
        },
        &shown);
    click(child<QAbstractButton>("btnVehicleHistory"));
    EXPECT_TRUE(shown);
}

// The race's side: the database prepared through the windows, handed to the server, the two
// workstations run, then what they reported and what the server holds judged together.
class SharedWritesRace : public SharedWrites
{
protected:
    // This workstation leaves the database to the server.
    void handOver()
    {
        window->close();
        window.reset();
        module.reset();
        const QString failure = workstations->takeDatabase(configuration->getDatabasePath());
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }

    QStringList rowsOnServer(const QString &sql)
    {
        return textRowsOn(loginParams(workstations->login()), sql);
    }

    std::unique_ptr<race::Race> workstations;
};

// Both workstations leave a text field of the text table at the same tick. Nobody is told
// anything; the table keeps its one row; a column both typed into holds one of the two whole
// texts, a column one typed into (or one typed into and one passed through) holds its text,
// and every other column what it held. Both read the same row back.
TEST_F(SharedWritesRace, TextsTypedAtOnceAreStoredWhole)
{
    workstations = std::make_unique<race::Race>(kTextRounds, kRoundMs);
    typeInto("edtStopka", kFooterBefore);
    if (HasFatalFailure())
        return;
    leave("edtStopka");
    ASSERT_EQ(told(), QString());
    handOver();
    if (HasFatalFailure())
        return;
    const QStringList before = rowsOnServer(QString::fromLatin1(kStoredTexts));
    ASSERT_EQ(before.size(), 1);
    ASSERT_TRUE(before.first().startsWith(kFooterBefore + u'|')) << before.first().toStdString();

    race::Race::Outcomes outcomes;
    workstations->run(QStringLiteral("SharedWritesStation.DISABLED_TypesTheTextsOfEachCase"),
                      QStringLiteral("SharedWritesStation.DISABLED_TypesTheTextsOfEachCase"),
                      outcomes);
    if (HasFatalFailure())
        return;
    QStringList expected = before.first().split(u'|');
    QString last;
    for (int c = 0; c < int(std::size(kTextCases)); ++c) {
        const TextCase &tc = kTextCases[c];
        SCOPED_TRACE(tc.name);
        const int round = 2 * c;
        for (const QString side : {QStringLiteral("A"), QStringLiteral("B")}) {
            std::cout << tc.name << ' ' << side.toStdString() << ": "
                      << outcomes[side].value(round).toStdString() << " / "
                      << outcomes[side].value(round + 1).toStdString() << std::endl;
            EXPECT_EQ(outcomes[side].value(round), QStringLiteral("told: ")) << side.toStdString();
        }
        const QString readA = outcomes[QStringLiteral("A")].value(round + 1);
        EXPECT_EQ(outcomes[QStringLiteral("B")].value(round + 1), readA);
        const QStringList read = readA.split(u'|');
        ASSERT_EQ(read.size(), expected.size()) << readA.toStdString();
        const int columnA = columnOf(tc.fieldA);
        const int columnB = columnOf(tc.fieldB);
        const QString textA = typedText(QStringLiteral("A"), c);
        const QString textB = typedText(QStringLiteral("B"), c);
        if (!tc.bTypes) {
            expected[columnA] = textA;
        } else if (columnA == columnB) {
            EXPECT_TRUE(read.at(columnA) == textA || read.at(columnA) == textB)
                << read.at(columnA).toStdString();
            expected[columnA] = read.at(columnA);
        } else {
            expected[columnA] = textA;
            expected[columnB] = textB;
        }
        EXPECT_EQ(read, expected);
        last = expected.join(u'|');
    }
    EXPECT_EQ(rowsOnServer(QString::fromLatin1(kStoredTexts)), QStringList{last});
}

// Both workstations add an operation to one vehicle's history at the same tick, three times.
// Nobody is told anything; every operation is stored once, under the vehicle; the next read
// of each workstation's list shows both of the round.
TEST_F(SharedWritesRace, OperationsAddedAtOnceAreStoredOnceEach)
{
    workstations = std::make_unique<race::Race>(kHistoryRounds, kRoundMs);
    enterTab(TFormMain::Pojazdy);
    if (HasFatalFailure())
        return;
    child<QLineEdit>("edtVehicleNumber")->setText(kVehicle);
    child<TComboBoxTav>("cbbVehicleOwner")->setEditText(QStringLiteral("K1"));
    click(child<QAbstractButton>("btnVehicleSave"));
    ASSERT_EQ(told(), QString());
    handOver();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(rowsOnServer(QStringLiteral("SELECT NR_REJ FROM SAMOCHODY")), QStringList{kVehicle});

    race::Race::Outcomes outcomes;
    workstations->run(
        QStringLiteral("SharedWritesStation.DISABLED_AddsOperationsToTheVehiclesHistory"),
        QStringLiteral("SharedWritesStation.DISABLED_AddsOperationsToTheVehiclesHistory"),
        outcomes);
    if (HasFatalFailure())
        return;
    QStringList added;
    QStringList stored;
    for (int n = 0; n < kHistoryAdds; ++n) {
        SCOPED_TRACE(n);
        const int round = 2 * n;
        added << titleOf(QStringLiteral("A"), n) << titleOf(QStringLiteral("B"), n);
        added.sort();
        for (const QString side : {QStringLiteral("A"), QStringLiteral("B")}) {
            std::cout << side.toStdString() << n << ": "
                      << outcomes[side].value(round).toStdString() << " / "
                      << outcomes[side].value(round + 1).toStdString() << std::endl;
            EXPECT_EQ(outcomes[side].value(round), QStringLiteral("told: ")) << side.toStdString();
            EXPECT_EQ(outcomes[side].value(round + 1), added.join(u',') + QStringLiteral(" told: "))
                << side.toStdString();
        }
    }
    for (const QString &title : std::as_const(added))
        stored << title + u'|' + kVehicle;
    EXPECT_EQ(rowsOnServer(QStringLiteral("SELECT TITLE, NR_REJ FROM VEHICLE_HISTORY ORDER BY "
                                          "TITLE")),
              stored);
}

} // namespace

#include "MainWindowFixture.h"

#include <Attachment.h>
#include <FirebirdRows.h>
#include <IssueItemsPanel.h>
#include <Statement.h>
#include <TDBGridTav.h>
#include <TFormDatabase.h>
#include <TIssueTab.h>
#include <TavComboBox.h>
#include <Transaction.h>
#include <WorkstationRace.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <iostream>
#include <ostream>

// Readable values in failure messages.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The rows of the sales invoices, K1's first: number, customer, issue, delivery and due date,
// term.
const char *const kStoredInvoices
    = "SELECT TRIM(NR_FAKTURY), TRIM(ID_KONTRAHENTA), CAST(DATA_WYST AS VARCHAR(10)), "
      "CAST(DATA_SP AS VARCHAR(10)), CAST(DATA_PL AS VARCHAR(10)), TRIM(TERMIN_PL) FROM FAKTURY "
      "ORDER BY ID_KONTRAHENTA, NR_FAKTURY";

const QDateTime kDecember17(QDate(2026, 12, 17), QTime(10, 0));
const QDateTime kJanuary2(QDate(2027, 1, 2), QTime(8, 30));

// The issue tab of a workstation whose program was started on one day and left open: the
// document typed then is saved on a later day.
class CalendarDates : public MainWindowTest
{
protected:
    void beforeInitAfterLogin() override
    {
        // The issuer and the customers as their editors store them: listed, with a name.
        for (const char *sql :
             {"UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Auto-Serwis' WHERE "
              "IDENT = 'V1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Nowak S.A.' WHERE "
              "IDENT = 'K1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Kowalski' WHERE "
              "IDENT = 'K2'"})
            ASSERT_EQ(exec(QString::fromLatin1(sql)), QString());
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tab = window->issueTab();
        ASSERT_NE(tab, nullptr);
        tab->resetIssueParties();
        recordSaves();
        messages.clear();
    }

    // The numbers the tab's saves gave, in order.
    void recordSaves()
    {
        QObject::connect(tab, &TIssueTab::documentSaved, tab,
                         [this](const QString &number) { saved << number.trimmed(); });
    }

    // The program is on the moment, and the user clicks "Nowy": the tab starts the document
    // of that day.
    void startNewDocumentAt(const QDateTime &moment)
    {
        clock.set(moment);
        QTest::mouseClick(child<QAbstractButton>("btnNew"), Qt::LeftButton);
    }

    QAbstractItemModel *grid() const { return tab->itemsPanel()->grid()->model(); }

    // The customer chosen, one item row added and typed, the term picked from its list.
    void typeInvoice(const QString &customer, const QString &term)
    {
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectIssuePurchaser(customer);
        QTest::mouseClick(child<QAbstractButton>("btnAddItem"), Qt::LeftButton);
        const int row = grid()->rowCount() - 1;
        ASSERT_GE(row, 0);
        for (const auto &[field, text] :
             {std::pair{"NAZWA", "Wymiana sprzęgła"}, std::pair{"ILOSC", "1"},
              std::pair{"NETTO_JEDN", "150"}, std::pair{"VAT", "23"}}) {
            const int column = tab->itemsPanel()->grid()->fieldColumn(QString::fromLatin1(field));
            ASSERT_GE(column, 0) << field;
            ASSERT_TRUE(
                grid()->setData(grid()->index(row, column), QString::fromUtf8(text), Qt::EditRole))
                << field;
        }
        pickTerm(term);
    }

    void pickTerm(const QString &term)
    {
        auto *terms = child<TavComboBox>("cbbSetPaymentDate");
        const int index = terms->findText(term, Qt::MatchFixedString);
        ASSERT_GE(index, 0) << term.toStdString();
        terms->setCurrentIndex(index);
        terms->DoExit();
    }

    void save() { QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton); }

    QDateEdit *dateField(const char *name) { return child<QDateEdit>(name); }

    // What the tab shows: number, issue, delivery and due date.
    QString shown()
    {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(child<QLineEdit>("edtSetDocumentNr")->text(),
                 dateField("dtSetDateOfIssue")->date().toString(Qt::ISODate),
                 dateField("dtSetDateOfDeliveryOrService")->date().toString(Qt::ISODate),
                 dateField("dtSetPaymentDate")->date().toString(Qt::ISODate));
    }

    QString told()
    {
        QString text = messages.texts().join(QStringLiteral(" | "));
        messages.clear();
        return text.replace(u'\n', u' ');
    }

    void clickMainTab(int index)
    {
        QTabBar *bar = window->ZakladkaMain()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(window->ZakladkaMain()->currentIndex(), index);
    }

    // The user turns to another window and comes back to the program's.
    void leaveAndActivateWindow()
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }));
        window->activateWindow();
        ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    }

    template<class Condition>
    static bool waitFor(Condition condition)
    {
        const QDeadlineTimer limit(10000);
        while (!condition() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // On 17 December the first invoice of the month is issued and the next one typed; the
    // tab then shows its proposal and that day's dates.
    void issueOneAndTypeTheNextOnDecember17(const QDateTime &moment, const QString &term)
    {
        startNewDocumentAt(moment);
        typeInvoice(QStringLiteral("K1"), QStringLiteral("7 dni"));
        save();
        ASSERT_EQ(saved, QStringList{QStringLiteral("1/12/2026")}) << told().toStdString();
        typeInvoice(QStringLiteral("K2"), term);
    }

    TIssueTab *tab = nullptr;
    QStringList saved;
};

enum class Return { None, ToTheTab, ToTheWindow };

struct LeftOpenCase
{
    const char *name;
    QDateTime started;
    QDateTime saved;
    Return comesBack;
    // Written by hand: the number and dates the second invoice is stored with ("14 dni" from
    // the issue date), and the scheme's invoice counter after it.
    const char *stored;
    const char *counter;
};

void PrintTo(const LeftOpenCase &c, std::ostream *out)
{
    *out << c.name;
}

const LeftOpenCase kLeftOpenCases[] = {
    {"AcrossMidnightStraightToSave", inPoland(QDate(2026, 12, 17), QTime(23, 50)),
     inPoland(QDate(2026, 12, 18), QTime(0, 10)), Return::None,
     "2/12/2026|K2|2026-12-18|2026-12-18|2027-01-01|14 dni", "3"},
    {"AcrossAMonthsTurnBackToTheTab", kDecember17, kJanuary2, Return::ToTheTab,
     "1/01/2027|K2|2027-01-02|2027-01-02|2027-01-16|14 dni", "2"},
    {"AcrossAMonthsTurnBackToTheWindow", kDecember17, kJanuary2, Return::ToTheWindow,
     "1/01/2027|K2|2027-01-02|2027-01-02|2027-01-16|14 dni", "2"},
    {"AcrossAMonthsTurnStraightToSave", kDecember17, kJanuary2, Return::None,
     "1/01/2027|K2|2027-01-02|2027-01-02|2027-01-16|14 dni", "2"},
};

class LeftOpen : public CalendarDates, public testing::WithParamInterface<LeftOpenCase>
{};

// The dates the program put on the new document follow the calendar: the document typed on
// one day and saved on a later one is stored with the later day's dates, its due date by its
// term, under a number of the later day's period; coming back to the tab or to the window
// shows them so before the save.
TEST_P(LeftOpen, TheProgramsDatesAreTodaysWhenSaved)
{
    const LeftOpenCase &c = GetParam();
    issueOneAndTypeTheNextOnDecember17(c.started, QStringLiteral("14 dni"));
    if (HasFatalFailure())
        return;
    const QString day = c.started.date().toString(Qt::ISODate);
    EXPECT_EQ(shown(), QStringLiteral("2/12/2026|%1|%1|%2")
                           .arg(day, c.started.date().addDays(14).toString(Qt::ISODate)));

    clock.set(c.saved);
    const QString stored = QString::fromLatin1(c.stored);
    // Number, issue, delivery and due date of the stored row.
    const QString expectedShown = stored.section(u'|', 0, 0) + u'|' + stored.section(u'|', 2, 4);
    if (c.comesBack == Return::ToTheTab) {
        clickMainTab(TFormMain::Archiwum);
        clickMainTab(TFormMain::Wystaw);
        EXPECT_EQ(shown(), expectedShown);
    } else if (c.comesBack == Return::ToTheWindow) {
        leaveAndActivateWindow();
        EXPECT_EQ(shown(), expectedShown);
    }
    save();
    EXPECT_EQ(told(), QString());
    EXPECT_EQ(rows(QString::fromLatin1(kStoredInvoices)),
              (QStringList{QStringLiteral("1/12/2026|K1|%1|%1|%2|7 dni")
                               .arg(day, c.started.date().addDays(7).toString(Qt::ISODate)),
                           stored}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")),
              QString::fromLatin1(c.counter));
}

INSTANTIATE_TEST_SUITE_P(Cases, LeftOpen, testing::ValuesIn(kLeftOpenCases),
                         [](const testing::TestParamInfo<LeftOpenCase> &c) {
                             return std::string(c.param.name);
                         });

// What the user chose on 17 December before leaving the document: the issue date picked,
// the delivery date picked, the issue date locked, a number typed; a term that leaves the due
// date to choose, picked or not, or "Dzisiaj".
struct ChosenCase
{
    const char *name;
    const char *term;
    QDate issuePicked;
    QDate deliveryPicked;
    QDate duePicked;
    bool lockIssueDate;
    const char *typedNumber;
    // Written by hand: the row stored on 2 January.
    const char *stored;
};

void PrintTo(const ChosenCase &c, std::ostream *out)
{
    *out << c.name;
}

const ChosenCase kChosenCases[] = {
    // The December date chosen keeps December's next number.
    {"APickedIssueDate",
     "14 dni",
     QDate(2026, 12, 16),
     {},
     {},
     false,
     "",
     "2/12/2026|K2|2026-12-16|2026-12-16|2026-12-30|14 dni"},
    {"APickedDeliveryAndDueDate",
     "Wybierz datę",
     {},
     QDate(2026, 12, 10),
     QDate(2027, 1, 20),
     false,
     "",
     "1/01/2027|K2|2027-01-02|2026-12-10|2027-01-20|wybierz datę"},
    // "Dzisiaj" is the document's day, its issue date, whatever the day of the save.
    {"ALockedIssueDate",
     "Dzisiaj",
     {},
     {},
     {},
     true,
     "",
     "2/12/2026|K2|2026-12-17|2026-12-17|2026-12-17|dzisiaj"},
    // The due date left to choose and not chosen is the program's, as the issue date is.
    {"ATypedNumber",
     "Wybierz datę",
     {},
     {},
     {},
     false,
     "R/17/2026",
     "R/17/2026|K2|2027-01-02|2027-01-02|2027-01-02|wybierz datę"},
};

class Chosen : public CalendarDates, public testing::WithParamInterface<ChosenCase>
{};

// A date or number the user chose stays when the document is saved on a later day; what
// the user left as the program put it follows the calendar.
TEST_P(Chosen, WhatTheUserChoseStays)
{
    const ChosenCase &c = GetParam();
    issueOneAndTypeTheNextOnDecember17(kDecember17, QString::fromUtf8(c.term));
    if (HasFatalFailure())
        return;
    if (c.issuePicked.isValid())
        dateField("dtSetDateOfIssue")->setDate(c.issuePicked);
    if (c.deliveryPicked.isValid())
        dateField("dtSetDateOfDeliveryOrService")->setDate(c.deliveryPicked);
    if (c.duePicked.isValid()) {
        ASSERT_TRUE(dateField("dtSetPaymentDate")->isEnabled());
        dateField("dtSetPaymentDate")->setDate(c.duePicked);
    }
    if (c.lockIssueDate)
        QTest::mouseClick(child<QAbstractButton>("btnUnlockDateOfIssue"), Qt::LeftButton);
    if (*c.typedNumber) {
        auto *number = child<QLineEdit>("edtSetDocumentNr");
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, QString::fromLatin1(c.typedNumber));
        // Leaving the field is what makes the number the user's.
        QTest::keyClick(number, Qt::Key_Tab);
    }

    clock.set(kJanuary2);
    clickMainTab(TFormMain::Archiwum);
    clickMainTab(TFormMain::Wystaw);
    save();
    EXPECT_EQ(told(), QString());
    const QStringList stored = rows(QString::fromLatin1(kStoredInvoices));
    ASSERT_EQ(stored.size(), 2) << stored.join(u'\n').toStdString();
    EXPECT_EQ(stored.last().toStdString(), std::string(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Cases, Chosen, testing::ValuesIn(kChosenCases),
                         [](const testing::TestParamInfo<ChosenCase> &c) {
                             return std::string(c.param.name);
                         });

// A stored invoice opened for editing with "Popraw" keeps its dates and number whenever it is
// saved again.
TEST_F(CalendarDates, AStoredDocumentOpenedForEditingKeepsItsDates)
{
    startNewDocumentAt(kDecember17);
    typeInvoice(QStringLiteral("K1"), QStringLiteral("14 dni"));
    save();
    ASSERT_EQ(saved, QStringList{QStringLiteral("1/12/2026")}) << told().toStdString();
    const QStringList before = rows(QString::fromLatin1(kStoredInvoices));
    ASSERT_EQ(before,
              QStringList{QStringLiteral("1/12/2026|K1|2026-12-17|2026-12-17|2026-12-31|14 dni")});

    clickMainTab(TFormMain::Archiwum);
    window->btnFakturyPRefreshClick();
    const int row = archiveRowOf(QStringLiteral("1/12/2026"));
    ASSERT_GE(row, 0);
    TDBGridTav *list = window->activeArchiveGrid();
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect
                                                | QItemSelectionModel::Rows);
    QTest::mouseClick(child<QAbstractButton>("btnWczytajFakture"), Qt::LeftButton);
    ASSERT_TRUE(tab->isDocumentStored()) << told().toStdString();

    clock.set(kJanuary2);
    clickMainTab(TFormMain::Archiwum);
    clickMainTab(TFormMain::Wystaw);
    EXPECT_EQ(shown(), QStringLiteral("1/12/2026|2026-12-17|2026-12-17|2026-12-31"));
    save();
    EXPECT_EQ(told(), QString());
    EXPECT_EQ(rows(QString::fromLatin1(kStoredInvoices)), before);
}

// Two workstations over one Firebird server, each with its invoice typed on 17 December and
// left open; on 2 January both save at once. Both invoices are January's, 1/01/2027 and
// 2/01/2027, dated 2 January and due on the 16th; a number is told taken only when the other
// workstation stored it.
constexpr int kRaceRounds = 2;
constexpr int kRaceRoundMs = 2000;

class CalendarStation : public CalendarDates
{
protected:
    // The race hands over a database that already holds these rows; two stations writing
    // them again at once would collide on the server.
    void beforeInitAfterLogin() override
    {
        if (!station.isStarted())
            CalendarDates::beforeInitAfterLogin();
    }

    race::ServerLogin serverLogin() const override
    {
        return station.isStarted() ? station.login() : race::ServerLogin();
    }

    race::Workstation station;
};

TEST_F(CalendarStation, DISABLED_SavesTheInvoiceLeftOpenSinceDecember)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    QString reason;
    ASSERT_TRUE(station.meetTheOther(&reason)) << reason.toStdString();
    station.waitForTick(0);
    startNewDocumentAt(kDecember17);
    typeInvoice(station.side() == QLatin1String("A") ? QStringLiteral("K1") : QStringLiteral("K2"),
                QStringLiteral("14 dni"));
    station.report(0, shown() + QStringLiteral(" told: ") + told());

    station.waitForTick(1, race::Workstation::shift(1));
    clock.set(kJanuary2);
    save();
    station.report(1, saved.join(u',') + QStringLiteral(" told: ") + told());
}

class CalendarRace : public CalendarDates
{
protected:
    QStringList rowsOnServer(const QString &sql)
    {
        return textRowsOn(loginParams(workstations.login()), sql);
    }

    race::Race workstations{kRaceRounds, kRaceRoundMs};
};

TEST_F(CalendarRace, TwoInvoicesLeftOpenSinceDecemberAreJanuarysFirst)
{
    window->close();
    window.reset();
    module.reset();
    const QString failure = workstations.takeDatabase(configuration->getDatabasePath());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    race::Race::Outcomes outcomes;
    workstations.run(
        QStringLiteral("CalendarStation.DISABLED_SavesTheInvoiceLeftOpenSinceDecember"),
        QStringLiteral("CalendarStation.DISABLED_SavesTheInvoiceLeftOpenSinceDecember"), outcomes);
    if (HasFatalFailure())
        return;
    QHash<QString, QString> numberOf;
    for (const QString &side : {QStringLiteral("A"), QStringLiteral("B")}) {
        SCOPED_TRACE(side.toStdString());
        std::cout << side.toStdString() << ": " << outcomes[side].value(0).toStdString() << " / "
                  << outcomes[side].value(1).toStdString() << std::endl;
        EXPECT_EQ(outcomes[side].value(0),
                  QStringLiteral("1/12/2026|2026-12-17|2026-12-17|2026-12-31 told: "));
        numberOf.insert(side, outcomes[side].value(1).section(QStringLiteral(" told: "), 0, 0));
    }
    const QString a = numberOf.value(QStringLiteral("A"));
    const QString b = numberOf.value(QStringLiteral("B"));
    ASSERT_EQ(QSet<QString>({a, b}),
              QSet<QString>({QStringLiteral("1/01/2027"), QStringLiteral("2/01/2027")}));
    // The one renumbered at its save was told so, naming the number the other one stored.
    for (const QString &side : {QStringLiteral("A"), QStringLiteral("B")}) {
        const QString told = outcomes[side].value(1).section(QStringLiteral(" told: "), 1);
        const QString other = numberOf.value(side == QLatin1String("A") ? QStringLiteral("B")
                                                                        : QStringLiteral("A"));
        if (!told.isEmpty()) {
            EXPECT_TRUE(told.contains(
                QStringLiteral("\"%1\" został w tym czasie nadany innemu").arg(other)))
                << told.toStdString();
        }
    }
    EXPECT_EQ(
        rowsOnServer(QString::fromLatin1(kStoredInvoices)),
        (QStringList{QStringLiteral("%1|K1|2027-01-02|2027-01-02|2027-01-16|14 dni").arg(a),
                     QStringLiteral("%1|K2|2027-01-02|2027-01-02|2027-01-16|14 dni").arg(b)}));
    EXPECT_EQ(rowsOnServer(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE WHERE "
                                          "ID_NUMERACJI = 'standard'")),
              QStringList{QStringLiteral("3")});
}

} // namespace

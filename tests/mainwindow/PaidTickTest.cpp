#include "MainWindowFixture.h"

#include <FirebirdRows.h>
#include <FamilyDocuments.h>

#include <AmountOwed.h>
#include <Attachment.h>
#include <Statement.h>
#include <TDBGridTav.h>
#include <Transaction.h>
#include <WorkstationRace.h>

#include <QAbstractButton>
#include <QTabWidget>
#include <QTest>

#include <iostream>

// The paid box of the documents list, ticked by a user over the rows the list read.
//
// The invoices: 1 x 100,00 net at 23 % = 123,00 gross (VAT 23,00), nothing paid at issue. The
// raising correction: 1,5 x 100,00 = 150,00 net, VAT 34,50, gross 184,50 after it, so it adds
// 184,50 − 123,00 = 61,50.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;

// What the program stores of an invoice: the paid mark, what a hand mark covers (NULL when
// none) and what is owed, to the grosz.
const char *const StoredState
    = "SELECT F.ZAPLACONA || '|' || COALESCE(CAST(F.ZAPLACONA_KWOTA AS NUMERIC(18,2)), 'NULL') "
      "|| '|' || CAST(%1 AS NUMERIC(18,2)) FROM FAKTURY F WHERE F.NR_FAKTURY = ?";

QString storedStateSql()
{
    return QString::fromLatin1(StoredState)
        .arg(AmountOwed::owed(QStringLiteral("FAKTURY"), QStringLiteral("F")));
}

// The text of the refusal of a tick over a document changed since the list was read, before
// its number.
const char *const ChangedMeanwhile
    = "Oznaczenie zapłaty nie zostało zmienione: dokument został w tym czasie zmieniony";

class PaidTicks : public MainWindowTest
{
protected:
    void beforeInitAfterLogin() override
    {
        // The first tick of the paid box shows a notice once; these tests have seen it.
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo"), false);
    }

    // Saves the invoice of 123,00 under the number, as the issue tab does.
    void storeInvoice(const QString &number)
    {
        InvoicePtr invoice(makeInvoice(number, 0, {{"T1", "Olej", 1, 100, "23"}}));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        invoice->getHeader().setSaleDate(QDate(2026, 3, 15));
        invoice->getHeader().setPaymentDate(QDate(2026, 3, 29));
        // A transfer not yet made: nothing paid, the whole gross left.
        invoice->getItems()->setPaid(0);
        invoice->getItems()->setLeftToPay(123);
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    }

    // Stores the correction that raises the invoice by 61,50 (another workstation's, as far
    // as the list is concerned). True when it was saved.
    bool storeRaise(const QString &number)
    {
        InvoicePtr corrected(makeInvoice(QString(), 0, {}));
        if (!corrected->load(number, false))
            return false;
        CorrectionPtr correction(makeCorrection(number + QStringLiteral("/KOR"), corrected.get(),
                                                1, {{"T1", "Olej", 1.5, 100, "23"}}));
        return correction->save(true);
    }

    void enterArchive()
    {
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        ASSERT_EQ(window->activeArchiveList(), 0);
        auto *filter = child<QAbstractButton>("checkFiltruj0");
        if (filter->isChecked())
            filter->click();
    }

    TDBGridTav *grid() const { return window->activeArchiveGrid(); }

    // Reads the list again ("Odśwież") and selects the invoice's row, as a user clicks it.
    void showAndSelect(const QString &number)
    {
        child<QAbstractButton>("btnFakturyPRefresh")->click();
        const int row = archiveRowOf(number);
        ASSERT_GE(row, 0) << number.toStdString();
        // A click on the row's number, as a user picks a document.
        const QModelIndex index
            = grid()->model()->index(row, grid()->fieldColumn(QStringLiteral("NR_FAKTURY")));
        grid()->scrollTo(index);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(index).center());
        ASSERT_EQ(grid()->selectedRowNumbers(), QList<int>{row});
    }

    // What the list shows the invoice owes ("Pozostało").
    QString owedShown(const QString &number) const
    {
        const int row = archiveRowOf(number);
        if (row < 0)
            return QStringLiteral("<no row>");
        const int column = grid()->fieldColumn(QStringLiteral("POZOSTALO"));
        return grid()->model()->index(row, column).data(Qt::DisplayRole).toString();
    }

    QAbstractButton *paidBox() { return child<QAbstractButton>("checkZaplacona0"); }

    QString stored(const QString &number)
    {
        return rowsWith(storedStateSql(), number);
    }

    QString rowsWith(const QString &sql, const QString &number)
    {
        try {
            fb::Transaction tx(module->connection(0));
            tx.start();
            QString value = QStringLiteral("<none>");
            {
                fb::Statement select(module->connection(0), tx, sql);
                select.bind(0, number);
                auto cursor = select.openCursor();
                if (cursor->fetch())
                    value = cursor->value(0).toString().trimmed();
            }
            tx.commit();
            return value;
        } catch (const std::exception &e) {
            return QStringLiteral("<error> ") + QString::fromUtf8(e.what());
        }
    }
};

// 1/03/2026 is marked paid by hand (it covers 123,00), then raised by 61,50: 61,50 is owed and
// the earlier mark covers its 123,00. Ticking the box covers the 61,50 too (184,50 in all,
// nothing owed); taking the tick back at once returns to 61,50 owed with the earlier mark.
// A mark this user did not just set (2/03/2026, marked paid by hand before, covering 123,00)
// is taken back whole: its 123,00 is owed again.
TEST_F(PaidTicks, TakingATickBackReturnsToTheStateBeforeIt)
{
    const QString raised = QStringLiteral("1/03/2026");
    const QString markedBefore = QStringLiteral("2/03/2026");
    storeInvoice(raised);
    storeInvoice(markedBefore);
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET ZAPLACONA = 0, ZAPLACONA_KWOTA = 123 WHERE "
                                  "NR_FAKTURY = '2/03/2026'")),
              QString());
    enterArchive();
    showAndSelect(raised);
    ASSERT_EQ(owedShown(raised), QStringLiteral("123,00"));
    ASSERT_TRUE(paidBox()->isVisible() && paidBox()->isEnabled());
    ASSERT_FALSE(paidBox()->isChecked());
    paidBox()->click();
    ASSERT_EQ(stored(raised), QStringLiteral("0|123.00|0.00"));
    ASSERT_TRUE(storeRaise(raised)) << messages.texts().join(u'\n').toStdString();
    ASSERT_EQ(stored(raised), QStringLiteral("1|123.00|61.50"));

    showAndSelect(raised);
    EXPECT_EQ(owedShown(raised), QStringLiteral("61,50"));
    ASSERT_FALSE(paidBox()->isChecked());
    messages.clear();
    paidBox()->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(stored(raised), QStringLiteral("0|184.50|0.00"));
    EXPECT_EQ(owedShown(raised), QStringLiteral("0,00"));
    ASSERT_TRUE(paidBox()->isChecked());
    paidBox()->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(stored(raised), QStringLiteral("1|123.00|61.50"));
    EXPECT_EQ(owedShown(raised), QStringLiteral("61,50"));
    EXPECT_FALSE(paidBox()->isChecked());

    showAndSelect(markedBefore);
    EXPECT_EQ(owedShown(markedBefore), QStringLiteral("0,00"));
    ASSERT_TRUE(paidBox()->isChecked());
    paidBox()->click();
    EXPECT_EQ(stored(markedBefore), QStringLiteral("1|NULL|123.00"));
    EXPECT_EQ(owedShown(markedBefore), QStringLiteral("123,00"));
}

// The box shows the mark of the row the user selected and is changed only over one: over an
// empty list, or with the selected row taken off the selection (a click with Ctrl, as a user
// does it), it is greyed out, and a click on it neither ticks it nor stores anything.
TEST_F(PaidTicks, TheBoxFollowsTheSelectedRowAndNeedsOne)
{
    enterArchive();
    child<QAbstractButton>("btnFakturyPRefresh")->click();
    ASSERT_EQ(grid()->model()->rowCount(), 0);
    ASSERT_TRUE(paidBox()->isVisible());
    EXPECT_FALSE(paidBox()->isEnabled());
    QTest::mouseClick(paidBox(), Qt::LeftButton);
    EXPECT_FALSE(paidBox()->isChecked());

    const QString paid = QStringLiteral("1/03/2026");
    const QString unpaid = QStringLiteral("2/03/2026");
    storeInvoice(paid);
    storeInvoice(unpaid);
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET ZAPLACONA = 0, ZAPLACONA_KWOTA = 123 WHERE "
                                  "NR_FAKTURY = '1/03/2026'")),
              QString());
    const QString paidState = QStringLiteral("0|123.00|0.00");
    const QString unpaidState = QStringLiteral("1|NULL|123.00");
    ASSERT_EQ(stored(paid), paidState);
    ASSERT_EQ(stored(unpaid), unpaidState);

    showAndSelect(paid);
    EXPECT_TRUE(paidBox()->isEnabled());
    EXPECT_TRUE(paidBox()->isChecked());
    showAndSelect(unpaid);
    EXPECT_TRUE(paidBox()->isEnabled());
    EXPECT_FALSE(paidBox()->isChecked());

    for (const QString &number : {paid, unpaid}) {
        SCOPED_TRACE(number.toStdString());
        showAndSelect(number);
        const bool shown = paidBox()->isChecked();
        const QModelIndex index = grid()->model()->index(
            archiveRowOf(number), grid()->fieldColumn(QStringLiteral("NR_FAKTURY")));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid()->visualRect(index).center());
        ASSERT_TRUE(grid()->selectedRowNumbers().isEmpty());
        EXPECT_FALSE(paidBox()->isEnabled());
        messages.clear();
        QTest::mouseClick(paidBox(), Qt::LeftButton);
        EXPECT_FALSE(paidBox()->isChecked());
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
        EXPECT_EQ(stored(paid), paidState);
        EXPECT_EQ(stored(unpaid), unpaidState);
        // Chosen again, the row shows its own mark, whatever the box showed without it.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(index).center());
        EXPECT_TRUE(paidBox()->isEnabled());
        EXPECT_EQ(paidBox()->isChecked(), shown);
    }
}

// The list showed 1/03/2026 owing 123,00; another workstation then stored the correction that
// raises it by 61,50. The tick is refused with its reason and the list read again, showing
// 184,50; nothing is covered. A tick over the list as it is now covers the 184,50.
TEST_F(PaidTicks, ATickOverADocumentChangedSinceTheListWasReadIsRefused)
{
    const QString number = QStringLiteral("1/03/2026");
    storeInvoice(number);
    enterArchive();
    showAndSelect(number);
    ASSERT_EQ(owedShown(number), QStringLiteral("123,00"));
    ASSERT_TRUE(storeRaise(number)) << messages.texts().join(u'\n').toStdString();
    messages.clear();
    paidBox()->click();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(QString::fromUtf8(ChangedMeanwhile)))
        << messages.texts().first().toStdString();
    EXPECT_TRUE(messages.texts().first().endsWith(QStringLiteral(" 1/03/2026")));
    EXPECT_FALSE(messages.texts().first().contains(QStringLiteral("Proszę sprawdzić")));
    EXPECT_EQ(stored(number), QStringLiteral("1|NULL|184.50"));
    EXPECT_EQ(owedShown(number), QStringLiteral("184,50"));
    EXPECT_FALSE(paidBox()->isChecked());

    messages.clear();
    paidBox()->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(stored(number), QStringLiteral("0|184.50|0.00"));
}

// Two workstations over one Firebird server, a round each invoice of 123,00: one reads the
// list a moment before the round's tick and ticks the paid box around it; the other stores the
// correction raising the invoice by 61,50 around the tick. Whatever the order, the tick covers
// what its list showed and the raise stays owed, or the tick is refused and told.
constexpr int Rounds = 8;
constexpr int RoundMs = 1500;

QString invoiceOf(int round)
{
    return QStringLiteral("%1/03/2026").arg(round + 1);
}

class PaidTickStation : public PaidTicks
{
protected:
    race::ServerLogin serverLogin() const override
    {
        return station.isStarted() ? station.login() : race::ServerLogin();
    }

    race::Workstation station;
};

TEST_F(PaidTickStation, TicksEachRoundsInvoiceFromTheListReadBefore)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    QString reason;
    ASSERT_TRUE(station.meetTheOther(&reason)) << reason.toStdString();
    enterArchive();
    for (int round = 0; round < Rounds; ++round) {
        station.waitForTick(round, -station.roundMs() / 3);
        showAndSelect(invoiceOf(round));
        const QString seen = owedShown(invoiceOf(round));
        station.waitForTick(round, race::Workstation::shift(round));
        messages.clear();
        paidBox()->click();
        const QString told = messages.texts().join(u' ').replace(u'\n', u' ');
        station.report(round, (told.isEmpty() ? QStringLiteral("TICKED ")
                                              : QStringLiteral("REFUSED "))
                                  + seen + QLatin1Char(' ') + told);
    }
}

TEST_F(PaidTickStation, RaisesEachRoundsInvoice)
{
    if (!station.isStarted())
        GTEST_SKIP() << "started by a race only";
    QString reason;
    ASSERT_TRUE(station.meetTheOther(&reason)) << reason.toStdString();
    for (int round = 0; round < Rounds; ++round) {
        station.waitForTick(round, -race::Workstation::shift(round));
        messages.clear();
        const bool saved = storeRaise(invoiceOf(round));
        station.report(round, saved ? QStringLiteral("SAVED")
                                    : QStringLiteral("REFUSED ")
                                          + messages.texts().join(u' ').replace(u'\n', u' '));
    }
}

class PaidTickRace : public PaidTicks
{
protected:
    QString readOnServer(const QString &number)
    {
        const race::ServerLogin login = workstations.login();
        fb::Attachment other;
        other.attach(loginParams(login));
        QString value = QStringLiteral("<none>");
        {
            fb::Transaction tx(other, fb::TransactionOptions::readCommitted(true));
            tx.start();
            {
                fb::Statement select(other, tx, storedStateSql());
                select.bind(0, number);
                auto cursor = select.openCursor();
                if (cursor->fetch())
                    value = cursor->value(0).toString().trimmed();
            }
            tx.commit();
        }
        other.detach();
        return value;
    }

    race::Race workstations{Rounds, RoundMs};
};

TEST_F(PaidTickRace, ATickFromAListReadBeforeARaiseNeverCoversTheRaise)
{
    for (int round = 0; round < Rounds; ++round) {
        storeInvoice(invoiceOf(round));
        if (HasFatalFailure())
            return;
    }
    // The workstations share the database on the server: this one leaves it.
    window->close();
    window.reset();
    module.reset();
    const QString failure = workstations.takeDatabase(configuration->getDatabasePath());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    race::Race::Outcomes outcomes;
    workstations.run(QStringLiteral("PaidTickStation.TicksEachRoundsInvoiceFromTheListReadBefore"),
                     QStringLiteral("PaidTickStation.RaisesEachRoundsInvoice"),
                     outcomes);
    if (HasFatalFailure())
        return;
    int ticked = 0;
    int refused = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        const QString tick = outcomes[QStringLiteral("A")].value(round);
        const QString raise = outcomes[QStringLiteral("B")].value(round);
        std::cout << "round " << round << ": " << tick.toStdString() << " / "
                  << raise.toStdString() << std::endl;
        ASSERT_EQ(raise, QStringLiteral("SAVED"));
        const QString state = readOnServer(invoiceOf(round));
        if (tick.startsWith(QStringLiteral("TICKED 123,00"))) {
            // The tick covered the 123,00 it showed; the raise of 61,50 stays owed.
            ++ticked;
            EXPECT_EQ(state, QStringLiteral("1|123.00|61.50"));
        } else if (tick.startsWith(QStringLiteral("TICKED 184,50"))) {
            // The list was read after the raise: the tick covered the 184,50 it showed.
            ++ticked;
            EXPECT_EQ(state, QStringLiteral("0|184.50|0.00"));
        } else {
            // Refused and told: nothing covered, 123,00 + 61,50 = 184,50 owed.
            ++refused;
            EXPECT_TRUE(tick.startsWith(QStringLiteral("REFUSED 123,00 ")
                                        + QString::fromUtf8(ChangedMeanwhile)))
                << tick.toStdString();
            EXPECT_EQ(state, QStringLiteral("1|NULL|184.50"));
        }
    }
    std::cout << ticked << " ticks stored, " << refused << " refused" << std::endl;
}

} // namespace

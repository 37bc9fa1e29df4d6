/*
 * Tests how a cash voucher is numbered, saved, replaced, loaded, titled and printed. A typical
 * test adds an invoice, builds a receipt, calls post() and then reads the tables back with plain
 * SQL, so the result is checked independently of the receipt object. Three tables have to agree
 * after a save: KP holds the voucher, FAKTURY the sum paid on the invoice, NUMERACJE the next
 * number. Dialogs go through the shared messages object, so an answer must be queued before the
 * post() that asks for it. Two tests add a second connection and a delayed commit to play another
 * workstation.
 */
#include "SideDocumentsFixture.h"

#include <Attachment.h>
#include <CashRegisterReceipt.h>
#include <Purchaser.h>
#include <StoredDocumentRules.h>
#include <Statement.h>
#include <Transaction.h>
#include <Vendor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Holds the vendor V1 and purchaser K1 that most vouchers here are issued between. The receipts
// get them as raw pointers while the SmartRef members keep them, so a test that needs other
// parties creates and holds its own.
class CashVoucher : public SideDocumentsTest
{
protected:
    void SetUp() override
    {
        SideDocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves only that function, so it has to be
        // checked again here; otherwise the loads below would run without a prepared fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        vendor->load(QStringLiteral("V1"), false);
        purchaser->load(QStringLiteral("K1"), false);
    }

    // Builds a receipt without saving it, so a test can change the database between construction
    // and post(). The voucher date defaults to 15 March 2026, while the fixed 1 March is the date
    // of the paid document, the one that appears in titles. The closing 0 is the document kind,
    // which titles as "Faktura".
    std::unique_ptr<CashRegisterReceipt> voucher(const QString &number, const QString &document,
                                                 double amount,
                                                 const QDate &date = QDate(2026, 3, 15))
    {
        return std::make_unique<CashRegisterReceipt>(number, document, vendor.get(),
                                                     purchaser.get(), date, QDate(2026, 3, 1),
                                                     QStringLiteral("Łódź"), QStringLiteral("zł"),
                                                     amount, 0);
    }

    // Reads the counter as text. It holds the number to be given next, not the last one used: it
    // stands at "1" before the first save and at "2" once 1/03/2026/KP is stored.
    QString kpCounter(const QString &scheme = QStringLiteral("standard"))
    {
        return scalar(
            QStringLiteral("SELECT NR_KP FROM NUMERACJE WHERE ID_NUMERACJI = '%1'").arg(scheme));
    }
    // Reads the part of the invoice settled by cash vouchers. It can be lower than the sum of
    // their amounts, because the payment stops at what was due.
    double paid(const QString &invoice)
    {
        return scalar(QStringLiteral("SELECT WPLACONO_KP FROM FAKTURY WHERE NR_FAKTURY = '%1'")
                          .arg(invoice))
            .toDouble();
    }

    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
};

TEST_F(CashVoucher, AVoucherOverTheAmountDueIsStoredWholeAndPaysOnlyWhatWasDue)
{
    addInvoice(QStringLiteral("FV 1/2026"), 100, 100);
    ASSERT_TRUE(voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 1/2026"), 150)->post())
        << logger.errors.join(u'\n').toStdString();
    // The voucher keeps the full 150 that was handed over, while the invoice below takes min(150,
    // 100) = 100.
    EXPECT_EQ(scalar("SELECT KWOTA FROM KP WHERE ID = '1/03/2026/KP'").toDouble(), 150.0);
    EXPECT_EQ(scalar("SELECT MIEJSCE FROM KP WHERE ID = '1/03/2026/KP'"), QStringLiteral("Łódź"));
    EXPECT_EQ(paid(QStringLiteral("FV 1/2026")), 100.0);
    EXPECT_EQ(kpCounter(), QStringLiteral("2"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST_F(CashVoucher, PaymentsOfSeveralVouchersAddUpToNoMoreThanWasLeft)
{
    addInvoice(QStringLiteral("FV 2/2026"), 100, 100);
    ASSERT_TRUE(voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 2/2026"), 60)->post());
    EXPECT_EQ(paid(QStringLiteral("FV 2/2026")), 60.0);
    // After the first voucher 40 of the 100 is left, so this one for 50 adds just 40 and the
    // invoice stops at 100 instead of 110.
    ASSERT_TRUE(voucher(QStringLiteral("2/03/2026/KP"), QStringLiteral("FV 2/2026"), 50)->post());
    EXPECT_EQ(paid(QStringLiteral("FV 2/2026")), 100.0);
    EXPECT_EQ(kpCounter(), QStringLiteral("3"));
}

// Saves one number three times: first as new, then refused by the user, then replaced. Replacing
// must undo the old payment as well as book the new one, since the voucher moves from one invoice
// to another.
TEST_F(CashVoucher, ReplacingAskesQuestion8AndNeverCountsAgain)
{
    addInvoice(QStringLiteral("FV 3/2026"), 100, 100);
    addInvoice(QStringLiteral("FV 4/2026"), 200, 200);
    ASSERT_TRUE(voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 3/2026"), 80)->post());

    // No: nothing changes.
    messages.queueAnswer(mrNo);
    EXPECT_FALSE(voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 4/2026"), 30)->post());
    // Exactly one question proves that the save stopped because of the queued answer and not
    // because of some other refusal, which would also return false.
    ASSERT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(scalar("SELECT FAKTURA FROM KP WHERE ID = '1/03/2026/KP'"),
              QStringLiteral("FV 3/2026"));
    EXPECT_EQ(paid(QStringLiteral("FV 3/2026")), 80.0);

    // Yes: the voucher now pays the other invoice, and the first one is paid no more.
    messages.queueAnswer(mrYes);
    EXPECT_TRUE(voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 4/2026"), 30)->post());
    EXPECT_EQ(scalar("SELECT KWOTA FROM KP WHERE ID = '1/03/2026/KP'").toDouble(), 30.0);
    EXPECT_EQ(paid(QStringLiteral("FV 4/2026")), 30.0);
    // The 80 booked by the first save is taken back in full, as no other voucher pays this
    // invoice.
    EXPECT_EQ(paid(QStringLiteral("FV 3/2026")), 0.0);
    // Only the first save counted, moving 1 to 2. Counting the replacement too would leave a gap
    // in the numbering.
    EXPECT_EQ(kpCounter(), QStringLiteral("2"));
}

TEST_F(CashVoucher, AnotherIssuersVoucherNumberIsRefusedWithoutTheQuestion)
{
    addInvoice(QStringLiteral("FV 5/2026"), 100, 100, QStringLiteral("V2"), QStringLiteral("K2"));
    addInvoice(QStringLiteral("FV 6/2026"), 100, 100);
    SmartRef<Vendor> second = SmartRef<Vendor>::adopt(new Vendor);
    second->load(QStringLiteral("V2"), false);
    SmartRef<Purchaser> customer = SmartRef<Purchaser>::adopt(new Purchaser);
    customer->load(QStringLiteral("K2"), false);
    // Stores the number 7/KP for vendor V2 first, so that the fixture's vendor V1 collides with it
    // below.
    CashRegisterReceipt theirs(QStringLiteral("7/KP"), QStringLiteral("FV 5/2026"), second.get(),
                               customer.get(), QDate(2026, 3, 15), QDate(2026, 3, 1), QString(),
                               QStringLiteral("zł"), 40, 0);
    ASSERT_TRUE(theirs.post());

    // A Yes is queued although no question is expected: if the save did ask, it would be told to
    // replace the voucher, and the checks below would show it.
    messages.queueAnswer(mrYes);
    EXPECT_FALSE(voucher(QStringLiteral("7/KP"), QStringLiteral("FV 6/2026"), 10)->post());
    EXPECT_TRUE(messages.questions().isEmpty());
    ASSERT_FALSE(messages.texts().isEmpty());
    // The message has to name the vendor that owns the number, so the user can see why it cannot
    // be reused.
    EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("\"V2\"")))
        << messages.texts().last().toStdString();
    EXPECT_EQ(scalar("SELECT FAKTURA FROM KP WHERE ID = '7/KP'"), QStringLiteral("FV 5/2026"));
    EXPECT_EQ(paid(QStringLiteral("FV 5/2026")), 40.0);
}

TEST_F(CashVoucher, AVoucherOfAnEarlierMonthIsStoredWithoutCounting)
{
    addInvoice(QStringLiteral("FV 7/2026"), 100, 100);
    // The number and the date both belong to February, so the counter that serves the March
    // vouchers must stay at 1; the voucher itself is stored with its own date.
    ASSERT_TRUE(voucher(QStringLiteral("5/02/2026/KP"), QStringLiteral("FV 7/2026"), 10,
                        QDate(2026, 2, 20))
                    ->post());
    EXPECT_EQ(kpCounter(), QStringLiteral("1"));
    EXPECT_EQ(scalar("SELECT DATA FROM KP WHERE ID = '5/02/2026/KP'"),
              QStringLiteral("2026-02-20"));
}

TEST_F(CashVoucher, RefusedSavesWriteNothing)
{
    addInvoice(QStringLiteral("FV 8/2026"), 100, 100);
    // A customer deleted after the form took it.
    exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT) VALUES ('K3')"));
    // Loading before the DELETE leaves an object that still carries K3 while its row is gone, the
    // state of a form that was open when the customer was removed.
    SmartRef<Purchaser> gone = SmartRef<Purchaser>::adopt(new Purchaser);
    gone->load(QStringLiteral("K3"), false);
    exec(QStringLiteral("DELETE FROM KONTRAHENCI WHERE IDENT = 'K3'"));
    CashRegisterReceipt orphan(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 8/2026"),
                               vendor.get(), gone.get(), QDate(2026, 3, 15), QDate(2026, 3, 1),
                               QString(), QStringLiteral("zł"), 50, 0);
    EXPECT_FALSE(orphan.post());
    // Comparing the whole list also proves that the refusal gave one message and nothing more.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Pole \"Kontrahent\": Nie znaleziono rekordu \"K3\". "
                                         "Dokument nie został zapisany.")});
    // Emptied so that last() below can only come from the next refusal.
    messages.clear();

    // Numbers wider than the column (30) are refused before anything is written; an
    // apostrophe is only a character.
    EXPECT_FALSE(voucher(QString(31, u'1'), QStringLiteral("FV 8/2026"), 50)->post());
    EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("30 znaków")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));
    EXPECT_EQ(kpCounter(), QStringLiteral("1"));
    EXPECT_EQ(paid(QStringLiteral("FV 8/2026")), 0.0);
    // "O'Brien/KP/" has 11 characters and the 19 x's bring it to exactly 30, the longest number
    // accepted. The apostrophe would end an SQL literal early if the number were pasted into the
    // statement unescaped.
    EXPECT_TRUE(
        voucher(QStringLiteral("O'Brien/KP/") + QString(19, u'x'), QStringLiteral("FV 8/2026"), 5)
            ->post());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("1"));
}

// A voucher for an invoice deleted meanwhile is refused naming the invoice; an amount the
// KWOTA column cannot hold is refused saying so, never wrapped around; the largest one it
// holds is stored exactly.
TEST_F(CashVoucher, AVoucherOfADeletedInvoiceOrOfAnAmountTooLargeIsRefused)
{
    addInvoice(QStringLiteral("FV 11/2026"), 100, 100);
    // Built while the invoice still exists, so the deletion has to be noticed by post() itself.
    auto forDeleted = voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 11/2026"), 50);
    exec(QStringLiteral("DELETE FROM FAKTURY WHERE NR_FAKTURY = 'FV 11/2026'"));
    EXPECT_FALSE(forDeleted->post());
    // The cause alone: the user's data is not to blame.
    EXPECT_EQ(messages.texts(),
              QStringList{namedDocumentDeletedText(QStringLiteral("FV 11/2026"))});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));
    EXPECT_EQ(kpCounter(), QStringLiteral("1"));

    addInvoice(QStringLiteral("FV 12/2026"), 100, 100);
    // 1e9 is just 0.01 above the limit. The column keeps four decimals, so 9.3e14 scaled by 10000
    // is 9.3e18, beyond the 64-bit maximum of about 9.22e18, and 1e300 exceeds it by far. A range
    // check made after the conversion to an integer could miss those two.
    for (const double amount : {1e9, 9999999999999.99, 9.3e14, 1e300}) {
        messages.clear();
        EXPECT_FALSE(
            voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 12/2026"), amount)->post())
            << amount;
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("jest za duża")))
            << messages.texts().last().toStdString();
        EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("999 999 999,99")))
            << messages.texts().last().toStdString();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));
    }
    // The same number can be used again because the refused attempts stored nothing and left it
    // free.
    ASSERT_TRUE(
        voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 12/2026"), 999999999.99)->post())
        << messages.texts().join(u'|').toStdString();
    // The cast to text compares the stored decimal digits themselves, without a detour through
    // double that could hide a rounding difference.
    EXPECT_EQ(scalar("SELECT CAST(KWOTA AS VARCHAR(30)) FROM KP"),
              QStringLiteral("999999999.9900"));
    EXPECT_EQ(paid(QStringLiteral("FV 12/2026")), 100.0);
}

// Makes the update of the invoice and then that of the counter fail, one per pass. Whichever write
// breaks, the voucher, the payment and the counter must all be rolled back together.
TEST_F(CashVoucher, AFailureAtAnyStepLeavesEveryTableAsBefore)
{
    addInvoice(QStringLiteral("FV 9/2026"), 100, 100);
    for (const char *table : {"FAKTURY", "NUMERACJE"}) {
        SCOPED_TRACE(table);
        failWritesTo(QString::fromLatin1(table));
        messages.clear();
        EXPECT_FALSE(
            voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 9/2026"), 50)->post());
        ASSERT_FALSE(messages.texts().isEmpty());
        // The user gets a general text that points to the program's log; the database's own
        // wording must not reach the dialog.
        EXPECT_TRUE(messages.texts().last().startsWith(
            QStringLiteral("Wystąpił błąd podczas zapisywania.")));
        EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("dzienniku programu")))
            << messages.texts().last().toStdString();
        EXPECT_FALSE(messages.texts().last().contains(QStringLiteral("injected failure")))
            << messages.texts().last().toStdString();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("0"));
        EXPECT_EQ(kpCounter(), QStringLiteral("1"));
        EXPECT_EQ(paid(QStringLiteral("FV 9/2026")), 0.0);
        // The trigger has to go before the next pass, or the first table would keep failing and
        // the second would not be tested on its own.
        exec(QStringLiteral("DROP TRIGGER T_INJECTED_UPDATE"));
    }
}

TEST_F(CashVoucher, TwoWorkstationsNeverStoreOneNumber)
{
    addInvoice(QStringLiteral("FV 10/2026"), 100, 100);
    // Another workstation is saving a voucher of the same number: its counter and row are
    // written but not committed yet when this one saves.
    std::unique_ptr<fb::Attachment> other = secondConnection();
    // Declared after the connection it runs on, so it is destroyed before it.
    fb::Transaction tx(*other, fb::TransactionOptions::readCommitted(false));
    tx.start();
    fb::Statement(*other, tx,
                  QStringLiteral("UPDATE NUMERACJE SET NR_KP = NR_KP + 1 WHERE ID_NUMERACJI = "
                                 "'standard'"))
        .execute();
    fb::Statement(*other, tx,
                  QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES "
                                 "('1/03/2026/KP', 'FV 10/2026', 5, '2026-03-15')"))
        .execute();
    // The half second gives post() time to run into the uncommitted rows and wait. Until the join
    // the transaction belongs to this thread, so the main thread must not touch it.
    std::thread commitLater([&tx] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        tx.commit();
    });
    // EXPECT and not ASSERT: a fatal failure would return before the join, and destroying a
    // std::thread that is still joinable ends the whole process.
    EXPECT_FALSE(voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 10/2026"), 50)->post());
    commitLater.join();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("1"));
    EXPECT_EQ(scalar("SELECT KWOTA FROM KP").toDouble(), 5.0);
    // The step from 1 to 2 is the other workstation's. The refused save must add none of its own.
    EXPECT_EQ(kpCounter(), QStringLiteral("2"));
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("w tym czasie nadany")))
        << messages.texts().last().toStdString();
}

// A proposal another workstation stored first (committed before the save looks, or while the
// save waits for its lock) is that workstation's voucher: the save never offers to replace it
// but takes the next free number and says so.
TEST_F(CashVoucher, AProposalTakenMeanwhileMovesOnToTheNextFreeNumber)
{
    for (const bool whileWaiting : {false, true}) {
        SCOPED_TRACE(whileWaiting ? "stored while the save waits" : "stored before the save");
        const QString invoice = whileWaiting ? QStringLiteral("FV 12/2026")
                                             : QStringLiteral("FV 11/2026");
        addInvoice(invoice, 100, 100);
        // The passes share one database, so the numbers are derived from the counter. The first
        // pass proposes 1/03/2026/KP and ends at 2/03/2026/KP with the counter at 3; the second
        // proposes 3/03/2026/KP and ends at 4/03/2026/KP with the counter at 5.
        const QString counterBefore = kpCounter();
        const QString proposal = counterBefore + QStringLiteral("/03/2026/KP");
        const QString next = QString::number(counterBefore.toInt() + 1)
                             + QStringLiteral("/03/2026/KP");
        std::unique_ptr<fb::Attachment> other = secondConnection();
        fb::Transaction tx(*other, fb::TransactionOptions::readCommitted(false));
        tx.start();
        fb::Statement(*other, tx,
                      QStringLiteral("UPDATE NUMERACJE SET NR_KP = NR_KP + 1 WHERE "
                                     "ID_NUMERACJI = 'standard'"))
            .execute();
        // Parameters are used because the number and the invoice change with each pass; bind()
        // counts them from 0.
        fb::Statement insert(*other, tx,
                             QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES "
                                            "(?, ?, 5, '2026-03-15')"));
        insert.bind(0, proposal);
        insert.bind(1, invoice);
        insert.execute();
        // Lives outside the branch so that it can be joined after the save. In the pass that
        // commits at once it stays empty and is not joinable.
        std::thread commitLater;
        if (whileWaiting) {
            commitLater = std::thread([&tx] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                tx.commit();
            });
        } else {
            tx.commit();
        }
        messages.clear();
        auto mine = voucher(proposal, invoice, 50);
        // This flag is what permits the move to another number. Without it the number counts as
        // typed by the user, and a stored voucher leads to a question or a refusal.
        mine->setProposedNumber(true);
        EXPECT_TRUE(mine->post()) << logger.errors.join(u'\n').toStdString();
        if (commitLater.joinable())
            commitLater.join();
        // The receipt itself must take over the new number, since whatever uses the object after
        // the save has to match the stored row.
        EXPECT_EQ(mine->getNumber(), next);
        EXPECT_TRUE(messages.questions().isEmpty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT KWOTA FROM KP WHERE ID = '%1'").arg(proposal))
                      .toDouble(),
                  5.0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT KWOTA FROM KP WHERE ID = '%1'").arg(next))
                      .toDouble(),
                  50.0);
        // The other workstation's SQL wrote the voucher and the counter but no payment, yet its 5
        // is expected here beside the 50. The paid sum therefore has to cover all vouchers stored
        // for the invoice, not just the one being saved.
        EXPECT_EQ(paid(invoice), 55.0);
        // Two steps, one for each workstation's voucher.
        EXPECT_EQ(kpCounter(), QString::number(counterBefore.toInt() + 2));
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_EQ(messages.texts().last(),
                  QStringLiteral("Numer \"%1\" został w tym czasie nadany innemu dokumentowi. "
                                 "Dokument zapisano pod numerem \"%2\".")
                      .arg(proposal, next));
    }
}

// A typed number is the user's choice: replacing a stored voucher still asks question 8.
TEST_F(CashVoucher, ATypedNumberOfAStoredVoucherStillAsksBeforeReplacing)
{
    addInvoice(QStringLiteral("FV 13/2026"), 100, 100);
    ASSERT_TRUE(voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 13/2026"), 10)->post());
    messages.queueAnswer(mrNo);
    // The number is not marked as proposed, so post() must ask instead of moving on to
    // 2/03/2026/KP.
    auto typed = voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 13/2026"), 20);
    EXPECT_FALSE(typed->post());
    EXPECT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KP"), QStringLiteral("1"));
}

TEST_F(CashVoucher, LoadTakesPartiesDateAndCurrencyFromThePaidDocument)
{
    // Kind 4 makes the paid document a "Rachunek", which lets the title below show that the kind
    // is read back from the document.
    addInvoice(QStringLiteral("R 1/2026"), 100, 100, QStringLiteral("V1"), QStringLiteral("K1"),
               4);
    ASSERT_TRUE(voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("R 1/2026"), 25)->post());
    CashRegisterReceipt loaded;
    ASSERT_TRUE(loaded.load(QStringLiteral("1/03/2026/KP"), true));
    EXPECT_EQ(loaded.getVendor()->getIdent(), QStringLiteral("V1"));
    EXPECT_EQ(loaded.getPurchaser()->getIdent(), QStringLiteral("K1"));
    EXPECT_EQ(loaded.getCurrency(), QStringLiteral("zł"));
    EXPECT_EQ(loaded.getAmount(), 25.0);
    // The date in the title is that of the paid document, 1 March, not the voucher's own 15 March.
    EXPECT_EQ(loaded.getTitle(), QStringLiteral("Rachunek R 1/2026 z 01-03-2026"));

    CashRegisterReceipt missing;
    // An unknown number gives false together with a message, so a caller need not report it again.
    EXPECT_FALSE(missing.load(QStringLiteral("9/KP"), true));
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Nie znaleziono dokumentu"));
}

// Title and file name are worked out from the object alone, so no voucher is posted here. Kind 4
// gives "Rachunek", while 7 and 0 both give "Faktura".
TEST_F(CashVoucher, TitlesAndFileNames)
{
    const struct
    {
        int kind;
        const char *title;
    } titles[] = {{4, "Rachunek FV 1/2026 z 01-03-2026"},
                  {7, "Faktura FV 1/2026 z 01-03-2026"},
                  {0, "Faktura FV 1/2026 z 01-03-2026"}};
    for (const auto &t : titles) {
        CashRegisterReceipt receipt(QStringLiteral("1/KP"), QStringLiteral("FV 1/2026"),
                                    vendor.get(), purchaser.get(), QDate(2026, 3, 15),
                                    QDate(2026, 3, 1), QString(), QStringLiteral("zł"), 1,
                                    t.kind);
        EXPECT_EQ(receipt.getTitle(), QString::fromUtf8(t.title));
    }
    // This constructor is for a payment tied to no document: the title is free text, and the
    // currency is "zł" without being passed.
    CashRegisterReceipt unrelated(vendor.get(), purchaser.get(), QDate(2026, 3, 15),
                                  QStringLiteral("Łódź"), 12.5, QStringLiteral("Zaliczka"));
    EXPECT_EQ(unrelated.getTitle(), QStringLiteral("Zaliczka"));
    EXPECT_EQ(unrelated.getCurrency(), QStringLiteral("zł"));
    // With no number its place stays empty, which leaves two underscores in a row. In the
    // purchaser's name "Nowak S.A." the space and the inner dot become "_" and nothing is left of
    // the final dot.
    EXPECT_EQ(unrelated.fileName(), QStringLiteral("Kasa__Nowak_S_A"));

    exec(QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = '%1' WHERE IDENT = 'K1'")
             .arg(QString(120, u'F')));
    // The object still holds the name read in SetUp, so the changed row has to be loaded again.
    purchaser->load(QStringLiteral("K1"), false);
    const QString name = voucher(QStringLiteral("1/03/2026/KP"), QString(), 1)->fileName();
    // "Kasa_", the 12 characters of the number, "_" and 120 F's would make 138; the cut to 100
    // leaves 82 of the F's.
    EXPECT_EQ(name.size(), 100);
    EXPECT_TRUE(name.startsWith(QStringLiteral("Kasa_1_03_2026_KP_FFF")));
}

// A number may hold any character a user types; the file name holds none that a file system
// refuses, each replaced by "_".
TEST_F(CashVoucher, FileNamesReplaceEveryCharacterAFileSystemRefuses)
{
    const struct
    {
        const char16_t *number;
        const char *name;
    } cases[] = {{u"1/03/2026", "Kasa_1_03_2026_Nowak_S_A"},
                 {u"KP\\7", "Kasa_KP_7_Nowak_S_A"},
                 {u"KP*?<>|:\"1", "Kasa_KP_______1_Nowak_S_A"},
                 {u"KP\t2\x01x", "Kasa_KP_2_x_Nowak_S_A"},
                 {u"KP 3", "Kasa_KP 3_Nowak_S_A"}};
    for (const auto &c : cases) {
        const QString number = QString::fromUtf16(c.number);
        EXPECT_EQ(voucher(number, QString(), 1)->fileName(), QString::fromUtf8(c.name))
            << number.toStdString();
    }
}

// One page carries two copies of the voucher, so its fields come in pairs ending in 1 and 2, and
// the title must be found twice in the PDF text.
TEST_F(CashVoucher, PrintsTwiceOnOnePage)
{
    addInvoice(QStringLiteral("FV 1/2026"), 100, 100);
    auto receipt = voucher(QStringLiteral("1/03/2026/KP"), QStringLiteral("FV 1/2026"), 150);
    const QString file = print(*receipt, QStringLiteral("CashRegisterReceipt"));
    EXPECT_EQ(pages(rtFrxCashRegisterReceipt).pages.size(), 1u);
    EXPECT_EQ(printed(rtFrxCashRegisterReceipt, "MemoNumber1"), QStringLiteral("1/03/2026/KP"));
    EXPECT_EQ(printed(rtFrxCashRegisterReceipt, "MemoNumber2"), QStringLiteral("1/03/2026/KP"));
    // The full amount of the voucher is printed, not the 100 due on the invoice, and it has to
    // agree with the amount in words checked below.
    EXPECT_EQ(printed(rtFrxCashRegisterReceipt, "MemoValue2"), QStringLiteral("150,00 zł"));
    const QString text = pdfText(file);
    EXPECT_EQ(text.count(QStringLiteral("Faktura FV 1/2026 z 01-03-2026")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sto pięćdziesiąt"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Auto-Serwis Zażółć")));
    EXPECT_TRUE(text.contains(QStringLiteral("Nowak S.A.")));

    // An unrelated payment prints no number.
    CashRegisterReceipt unrelated(vendor.get(), purchaser.get(), QDate(2026, 3, 15),
                                  QStringLiteral("Łódź"), 12.5, QStringLiteral("Zaliczka"));
    print(unrelated, QString());
    // The helper returns this marker for a field that is absent from the page, which differs from
    // a field printed empty.
    EXPECT_EQ(printed(rtFrxCashRegisterReceipt, "MemoNumber1"), QStringLiteral("<not printed>"));
    EXPECT_EQ(printed(rtFrxCashRegisterReceipt, "MemoValue1"), QStringLiteral("12,50 zł"));
}

} // namespace

/*
 * Saves invoices, receipts and pro formas to a Firebird test database, then checks the rows, the
 * stock, the numbering counter and the messages shown to the user. A test builds a document with
 * makeInvoice(), calls save(), and reads the result back through scalar() or by loading the number
 * into a fresh TestInvoice. Answers to questions have to be queued in messages before the save
 * that asks them, and messages is cleared where a later check counts from zero. Later tests add a
 * second connection, to compete for the counter row or to see what is really committed.
 */
#include "DocumentsDbFixture.h"
#include "TestDocuments.h"

#include <Attachment.h>
#include <MessageCatalogue.h>
#include <Statement.h>
#include <Transaction.h>

#include <QSignalSpy>

#include <chrono>
#include <thread>

namespace {

using DocumentPtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

// Adds to the database fixture a textual picture of the tables that a save touches and the text
// expected when a save fails midway.
class DocumentStore : public DocumentsDbTest
{
protected:
    // Everything a save may change, as one text.
    QString snapshot()
    {
        // RDB$DATABASE is Firebird's one-row system table, so the subselects come back as a single
        // value that two calls can compare with one EXPECT_EQ. The parts are, in order: invoice
        // and item counts, item names with quantities, invoice numbers with net amounts, the
        // counter, and the stock per article.
        return scalar(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM FAKTURY) || '|' || (SELECT COUNT(*) FROM WYST_POZYCJE) "
            "|| '|' || (SELECT LIST(NAZWA || ILOSC, ',') FROM WYST_POZYCJE) || '|' || (SELECT "
            "LIST(NR_FAKTURY || NETTO, ',') FROM FAKTURY) || '|' || (SELECT AKTUALNY_NUMER FROM "
            "NUMERACJE) || '|' || (SELECT LIST(IDENT || MAGAZYN, ',') FROM TOWARY) FROM "
            "RDB$DATABASE"));
    }

    // Message 65 is looked up rather than written out, so a change of its wording does not break
    // the tests.
    QString saveFailedText() { return getMessageInformation(65, QString()).second; }
};

// Fills nearly every field group that a document has, saves it, checks selected columns directly
// and then compares a freshly loaded copy. The direct checks matter because a mistake made the
// same way in saving and loading would cancel out in the round trip.
TEST_F(DocumentStore, NewInvoiceIsCountedTakesStockAndRoundTrips)
{
    // An item is given as ident, name, quantity, net unit price and VAT rate. The net is 3 × 10.15
    // + 2 × 20 + 100 = 170.45. The VAT is 7.00 (30.45 at 23%, rounded from 7.0035) plus 3.20 (40
    // at 8%) plus nothing for "zw.", so 10.20. The third item has no ident and so no stock to
    // take.
    DocumentPtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0,
                                    {{"T1", "Olej", 3, 10.15, "23"},
                                     {"T2", "Filtr", 2, 20.00, "8"},
                                     {"", "Usługa", 1, 100.00, "zw."}}));
    DocumentHeader &header = invoice->getHeader();
    // The surrounding spaces are deliberate input: the stored place is expected without them.
    header.setPlaceOfIssue(QStringLiteral(" Kraków "));
    header.setPaymentForm(QStringLiteral("przelewem"));
    // The capital letter is expected to be lowered on the way in, so both the column and the
    // loaded header give "14 dni".
    header.setPaymentTerm(QStringLiteral("14 Dni"));
    header.setIssueDate(QDate(2026, 3, 15));
    header.setPaymentDate(QDate(2026, 3, 29));
    header.setSaleDate(QDate(2026, 3, 14));
    header.setOrderReference(QStringLiteral("ZAM/7"));
    header.setEconomicEvent(QStringLiteral("sprzedaż"));
    header.setLedgerColumn(QStringLiteral("07"));
    header.setJpkFlag(5);
    header.setSplitPayment(true);
    Signature &signature = invoice->getSignature();
    // The two signature names are treated differently: the issuer's is stored trimmed, while the
    // receiver's keeps its outer spaces, in the column and after loading alike.
    signature.setIssuedBy(QStringLiteral(" Jan Nowak "));
    signature.setReceivedBy(QStringLiteral(" Anna Kowalska "));
    signature.setComment(QStringLiteral("Dziękujemy"));
    signature.setAdditionalText(QStringLiteral("Tekst"));
    invoice->setRecipientIdent(QStringLiteral("K2"));
    invoice->switchSplitPayment = true;
    invoice->switchDateCollection = true;
    header.setDateCollection(true);
    ADocumentItems *items = invoice->getItems();
    CurrencyF &currency = items->getCurrency();
    currency.setCode(QStringLiteral("EUR"));
    currency.setRate(4.2512);
    currency.setTable(QStringLiteral("012/A/NBP/2026"));
    currency.setTableDate(QStringLiteral("2026-01-15"));
    currency.setPrintRate(true);
    currency.setPrintTable(true);
    currency.setConvertToPln(true);
    items->setPaid(50);
    items->setLeftToPay(180.79);
    items->setExemption(3, QStringLiteral("art. 43 ust. 1"));
    invoice->setPaymentQr(true, true);

    ASSERT_TRUE(invoice->save(true)) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.messages().isEmpty());
    // The counter holds the next number to give out, so storing document 1 moves it from 1 to 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("2"));
    // Stock starts at 100 for this article and the invoice takes 3.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'")),
              QStringLiteral("97"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T2'")),
              QStringLiteral("98"));
    // The trailing 1 is ZAPLACONA. With an amount still left to pay, the loaded document below
    // answers true to isUnpaid(), so read this column by what the code does with it.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT MIEJSCE_WYST || '|' || TERMIN_PL || '|' || IN_SPRZED || '|' || IN_NAB "
                  "|| '|' || WALUTA || '|' || ZAPLACONA FROM FAKTURY")),
              QStringLiteral("Kraków|14 dni|Jan Nowak| Anna Kowalska |EUR|1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE ID_SPRZEDAWCY2 IS NULL "
                                    "AND ID_KONTRAHENTA2 IS NULL AND ID_ODBIORCY2 IS NULL")),
              QStringLiteral("1"));
    // The cast to DOUBLE PRECISION drops trailing zeros, which is why the VAT of 10.20 is expected
    // below as "10.2".
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(NETTO AS DOUBLE PRECISION) FROM FAKTURY")),
              QStringLiteral("170.45"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(WARTOSCVAT AS DOUBLE PRECISION) FROM FAKTURY")),
              QStringLiteral("10.2"));

    // The copy starts without an item list of its own making, so what is compared below has come
    // through load().
    DocumentPtr loaded(new TestInvoice(false, nullptr));
    loaded->switchSplitPayment = true;
    loaded->switchDateCollection = true;
    // The second argument is false here but was true when saving, and isAddQrCodePayment() is
    // still expected to be true after the load.
    loaded->setPaymentQr(true, false);
    ASSERT_TRUE(loaded->load(QStringLiteral("1/03/2026"), true));
    EXPECT_EQ(loaded->getNumber(), QStringLiteral("1/03/2026"));
    EXPECT_TRUE(loaded->getHeader().getDateCollection());
    EXPECT_TRUE(loaded->isAddQrCodePayment());
    EXPECT_EQ(loaded->getVendorIdent(), QStringLiteral("V1"));
    EXPECT_EQ(loaded->getPurchaserIdent(), QStringLiteral("K1"));
    EXPECT_EQ(loaded->getRecipientIdent(), QStringLiteral("K2"));
    const DocumentHeader &h = loaded->getHeader();
    EXPECT_EQ(h.getPlaceOfIssue(), QStringLiteral("Kraków"));
    EXPECT_EQ(h.getPaymentForm(0), QStringLiteral("przelewem"));
    EXPECT_EQ(h.getPaymentTerm(false, false, 0), QStringLiteral("14 dni"));
    EXPECT_EQ(h.getIssueDate(), QDate(2026, 3, 15));
    EXPECT_EQ(h.getPaymentDate(), QDate(2026, 3, 29));
    EXPECT_EQ(h.getSaleDate(), QDate(2026, 3, 14));
    EXPECT_EQ(h.getOrderReference(), QStringLiteral("ZAM/7"));
    EXPECT_EQ(h.getEconomicEvent(), QStringLiteral("sprzedaż"));
    EXPECT_EQ(h.getLedgerColumn(), QStringLiteral("07"));
    EXPECT_EQ(h.getJpkFlag(), 5);
    EXPECT_TRUE(h.getSplitPayment());
    EXPECT_EQ(loaded->getSignature().getIssuedBy(), QStringLiteral("Jan Nowak"));
    EXPECT_EQ(loaded->getSignature().getReceivedBy(), QStringLiteral(" Anna Kowalska "));
    EXPECT_EQ(loaded->getSignature().getComment(), QStringLiteral("Dziękujemy"));
    EXPECT_EQ(loaded->getSignature().getAdditionalText(), QStringLiteral("Tekst"));
    ADocumentItems *back = loaded->getItems();
    EXPECT_EQ(back->getCurrency().getCodeText(0), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(back->getCurrency().getRate(), 4.2512);
    EXPECT_EQ(back->getCurrency().getTable(), QStringLiteral("012/A/NBP/2026"));
    EXPECT_EQ(back->getCurrency().getTableDate(), QStringLiteral("2026-01-15"));
    EXPECT_TRUE(back->getCurrency().getPrintRate());
    EXPECT_TRUE(back->getCurrency().getPrintTable());
    EXPECT_TRUE(back->getCurrency().getConvertToPln());
    EXPECT_DOUBLE_EQ(back->getPaid(), 50);
    EXPECT_DOUBLE_EQ(back->getLeftToPay(), 180.79);
    EXPECT_TRUE(back->isUnpaid());
    EXPECT_TRUE(back->isStored());
    EXPECT_EQ(back->getExemptionType(), 3);
    EXPECT_EQ(back->getExemptionBasis(), QStringLiteral("art. 43 ust. 1"));
    EXPECT_EQ(back->getDocumentTypes().type, 0);
    ASSERT_EQ(back->count(), 3);
    IItem *first = back->first();
    EXPECT_EQ(first->getName(), QStringLiteral("Olej"));
    // The item was saved with ident T1 but comes back without it: a loaded item is no longer tied
    // to its article.
    EXPECT_EQ(first->getIdent(), QString());
    EXPECT_DOUBLE_EQ(first->getQuantity(), 3);
    // 3 × 10.15 = 30.45, and the unit gross below is 10.15 × 1.23 = 12.4845, rounded to 12.48.
    EXPECT_DOUBLE_EQ(first->getNetAmount(), 30.45);
    EXPECT_DOUBLE_EQ(first->getVatAmount(), 7.00);
    EXPECT_DOUBLE_EQ(first->getGrossUnitPrice(), 12.48);
    // first() and next() share one position in the list. This call steps over the second item, so
    // the next() below returns the third, whose rate is a text and not a number.
    back->next();
    EXPECT_EQ(back->next()->getVatRate(), QStringLiteral("zw."));
    // The totals are compared with those of the document that was saved, so the loaded rows must
    // add up to the same amounts as the items entered by hand.
    EXPECT_DOUBLE_EQ(back->getNetTotal(false), invoice->getNetTotal(false));
    EXPECT_DOUBLE_EQ(back->getVatTotal(false), invoice->getVatTotal(false));
    EXPECT_DOUBLE_EQ(back->getGrossTotal(true), invoice->getItems()->getGrossTotal(true));
}

// The second argument of load() decides whether a missing number is reported: true shows message
// 56, false fails silently. In both cases the result is false.
TEST_F(DocumentStore, LoadingAMissingNumberTellsAndReadsNothing)
{
    // One invoice is stored under another number, so the failure comes from the number and not
    // from an empty table.
    DocumentPtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0, {{"", "A", 1, 10, "23"}}));
    ASSERT_TRUE(invoice->save(false));
    DocumentPtr loaded(new TestInvoice(false, nullptr));
    EXPECT_FALSE(loaded->load(QStringLiteral("2/03/2026"), true));
    EXPECT_EQ(messages.texts(), QStringList{getMessageInformation(56, QString()).second});
    // A failed load leaves the document empty but usable: getItems() can still be called and
    // counts nothing.
    EXPECT_EQ(loaded->getNumber(), QString());
    EXPECT_EQ(loaded->getItems()->count(), 0);
    messages.clear();
    EXPECT_FALSE(loaded->load(QStringLiteral("2/03/2026"), false));
    EXPECT_TRUE(messages.messages().isEmpty());
}

// With true, save() asks before it replaces a stored document of the same number. A rewrite
// exchanges the items but neither counts the number again nor takes stock a second time.
TEST_F(DocumentStore, StoredNumberIsRewrittenOnlyAfterYesWithoutStockOrCount)
{
    DocumentPtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0, {{"T1", "Olej", 3, 10, "23"}}));
    ASSERT_TRUE(invoice->save(true));
    const QString afterFirst = snapshot();

    // Quantity 5 instead of 3 and an extra item make a rewrite visible: any second stock movement
    // would shift T1 away from 97.
    DocumentPtr again(makeInvoice(QStringLiteral("1/03/2026"), 0,
                                  {{"T1", "Olej", 5, 10, "23"}, {"T2", "Filtr", 1, 20, "8"}}));
    // The answer must be queued before the save, because the question is asked inside it.
    messages.queueAnswer(mrNo);
    EXPECT_FALSE(again->save(true));
    EXPECT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(snapshot(), afterFirst);

    messages.queueAnswer(mrYes);
    ASSERT_TRUE(again->save(true));
    // Two rows, not three: the item of the first version is gone and the two new ones have taken
    // its place.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE")), QStringLiteral("2"));
    // Still 2, as after the first save, since the number had already been counted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'")),
              QStringLiteral("97"));

    messages.clear();
    // With false the rewrite goes ahead without a question, which is why no answer is queued here.
    ASSERT_TRUE(again->save(false));
    EXPECT_TRUE(messages.questions().isEmpty());
}

// Each save recomputes the part the vouchers pay from the vouchers themselves, never more
// than is left: a rewrite that lowers the amount left and one that raises it again.
TEST_F(DocumentStore, EachSaveRecomputesCashPaymentsFromTheVouchers)
{
    // 1000 net at 23% gives 1230 gross, which is set as the amount left to pay.
    DocumentPtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0, {{"", "A", 1, 1000, "23"}}));
    invoice->getItems()->setLeftToPay(1230);
    ASSERT_TRUE(invoice->save(false));
    // The inner cast fixes two decimals and the outer one makes a text of them, so 61.5 is
    // compared as "61.50" without floating-point noise.
    const QString paid = QStringLiteral(
        "SELECT CAST(CAST(WPLACONO_KP AS NUMERIC(18,2)) AS VARCHAR(30)) FROM FAKTURY");
    EXPECT_EQ(scalar(paid), QStringLiteral("0.00"));
    // A voucher is tied to its invoice by the number in FAKTURA. exec() returns the error text, so
    // an empty result means success.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES "
                                    "('1/KP', '1/03/2026', 300, '2026-03-15')"))
                    .isEmpty());
    // With a voucher of 300 the stored amount is the smaller of 300 and what is left: 200, 300,
    // 61.50, 300. The sequence goes down and up again because a save that started from the
    // previously stored 200 or 61.50 could not get back to 300.
    for (const auto &[left, expected] : {std::pair{200.0, "200.00"}, std::pair{1230.0, "300.00"},
                                         std::pair{61.5, "61.50"}, std::pair{1230.0, "300.00"}}) {
        invoice->getItems()->setLeftToPay(left);
        ASSERT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
        EXPECT_EQ(scalar(paid), QString::fromLatin1(expected)) << left;
    }
}

// One row of the failure table: the step to break, the state it needs beforehand and the trigger
// that breaks it.
struct FailureStep
{
    const char *name;
    // True when the number must already be stored, so that the save updates the header and
    // exchanges the items instead of inserting a new document.
    bool rewrite;
    // The triggers share the name FAIL_STEP, so one DROP serves them all. Those that test NEW.LP =
    // 2 let the first item through, so that the failure comes when part of the work is already
    // written.
    const char *trigger;
};

// A trigger that fails one step of the save; the save must leave every table as it was.
const FailureStep failureSteps[] = {
    {"stock", false,
     "CREATE TRIGGER FAIL_STEP FOR TOWARY BEFORE UPDATE AS BEGIN EXCEPTION "
     "INJECTED; END"},
    {"counter", false,
     "CREATE TRIGGER FAIL_STEP FOR NUMERACJE BEFORE UPDATE AS BEGIN "
     "EXCEPTION INJECTED; END"},
    {"header insert", false,
     "CREATE TRIGGER FAIL_STEP FOR FAKTURY BEFORE INSERT AS BEGIN "
     "EXCEPTION INJECTED; END"},
    {"second item", false,
     "CREATE TRIGGER FAIL_STEP FOR WYST_POZYCJE BEFORE INSERT AS BEGIN "
     "IF (NEW.LP = 2) THEN EXCEPTION INJECTED; END"},
    {"header update", true,
     "CREATE TRIGGER FAIL_STEP FOR FAKTURY BEFORE UPDATE AS BEGIN "
     "EXCEPTION INJECTED; END"},
    {"old items delete", true,
     "CREATE TRIGGER FAIL_STEP FOR WYST_POZYCJE BEFORE DELETE AS "
     "BEGIN EXCEPTION INJECTED; END"},
    {"new items insert", true,
     "CREATE TRIGGER FAIL_STEP FOR WYST_POZYCJE BEFORE INSERT AS "
     "BEGIN IF (NEW.LP = 2) THEN EXCEPTION INJECTED; END"},
};

TEST_F(DocumentStore, AFailureAtAnyStepLeavesEveryTableAsBefore)
{
    // The triggers refer to this exception by name, so it has to exist before the first of them is
    // created.
    ASSERT_TRUE(exec(QStringLiteral("CREATE EXCEPTION INJECTED 'injected failure'")).isEmpty());
    for (const FailureStep &step : failureSteps) {
        SCOPED_TRACE(step.name);
        // A rewrite step leaves its stored invoice behind. It is removed here because the steps
        // without rewrite need a free number, and the next rewrite step must store its own
        // starting version.
        exec(QStringLiteral("DELETE FROM WYST_POZYCJE"));
        exec(QStringLiteral("DELETE FROM FAKTURY"));
        if (step.rewrite) {
            DocumentPtr stored(
                makeInvoice(QStringLiteral("1/03/2026"), 0,
                            {{"T1", "Olej", 1, 10, "23"}, {"T2", "Filtr", 1, 20, "8"}}));
            // This save has to succeed, so it runs before the trigger exists; the trigger for the
            // second item would otherwise stop it too.
            ASSERT_TRUE(stored->save(false));
        }
        // Taken anew in each round, because the preparation above has changed the tables since the
        // last one.
        const QString before = snapshot();
        ASSERT_TRUE(exec(QString::fromUtf8(step.trigger)).isEmpty());
        messages.clear();
        // Quantities, prices and the number of items differ from the stored version. In a rewrite
        // step the stored net is 10 + 20 = 30 and the new one 33 + 42 + 50 = 125, so a
        // half-finished rewrite would show in the snapshot.
        DocumentPtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0,
                                        {{"T1", "Olej", 3, 11, "23"},
                                         {"T2", "Filtr", 2, 21, "8"},
                                         {"", "Usługa", 1, 50, "23"}}));
        EXPECT_FALSE(invoice->save(false));
        // The user sees just the general message 65, once, and not the database's own error text.
        EXPECT_EQ(messages.texts(), QStringList{saveFailedText()});
        // ASSERT rather than EXPECT: a trigger left in place would make the next round's CREATE
        // fail on the same name and its preparing save fail as well.
        ASSERT_TRUE(exec(QStringLiteral("DROP TRIGGER FAIL_STEP")).isEmpty());
        EXPECT_EQ(snapshot(), before);
    }
}

// Covers the length limit of 25 characters, a number containing an apostrophe, and a number
// already used by a document of another kind.
TEST_F(DocumentStore, NumbersThatDoNotFitOrCollideAreRefused)
{
    struct Case
    {
        QString number;
        bool saved;
    };
    const Case cases[] = {
        {QStringLiteral("FV/0000001/03/2026/ABCDEF"), true},   // 25 characters
        {QStringLiteral("FV/0000001/03/2026/ABCDEFG"), false}, // 26 characters
        {QStringLiteral("O'Brien/1/2026"), true},
        {QStringLiteral("1/03/2026"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        messages.clear();
        DocumentPtr invoice(makeInvoice(c.number, 0, {{"", "A", 1, 10, "23"}}));
        EXPECT_EQ(invoice->save(false), c.saved);
        // This query is glued together as text, so an apostrophe in the number must be doubled.
        // The number is copied first because replace() changes the string it is called on.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE NR_FAKTURY = '")
                         + QString(c.number).replace(QLatin1Char('\''), QStringLiteral("''"))
                         + QLatin1Char('\'')),
                  c.saved ? QStringLiteral("1") : QStringLiteral("0"));
        if (c.saved) {
            DocumentPtr loaded(new TestInvoice(false, nullptr));
            // Loading proves that the number was stored whole and that load() copes with the
            // apostrophe as well.
            EXPECT_TRUE(loaded->load(c.number, false));
            EXPECT_EQ(loaded->getItems()->count(), 1);
        } else {
            EXPECT_EQ(messages.messages().size(), 1);
        }
    }

    // A receipt stored under a number may not be overwritten by an invoice of that number.
    messages.clear();
    // 7 is the kind of a receipt and 0 that of an invoice.
    DocumentPtr receipt(makeInvoice(QStringLiteral("7/03/2026"), 7, {{"", "A", 1, 10, "23"}}));
    ASSERT_TRUE(receipt->save(false));
    const QString before = snapshot();
    DocumentPtr invoice(makeInvoice(QStringLiteral("7/03/2026"), 0, {{"", "B", 2, 10, "23"}}));
    EXPECT_FALSE(invoice->save(true));
    // A clash of kinds is refused outright. Unlike a rewrite of the same kind, it gives the user
    // no choice, although save(true) was called.
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(snapshot(), before);
}

// A rate that cannot be read stops the save, because storing it as 0% would silently lose the tax.
// A number followed by a percent sign is still readable: 100 at "23%" gives 23.
TEST_F(DocumentStore, UnreadableRateIsRefusedNotZeroRated)
{
    DocumentPtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0, {{"", "A", 1, 10, "oo"}}));
    EXPECT_FALSE(invoice->save(false));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("0"));
    DocumentPtr percent(makeInvoice(QStringLiteral("2/03/2026"), 0, {{"", "A", 1, 100, "23%"}}));
    ASSERT_TRUE(percent->save(false));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(WARTOSCVAT AS INTEGER) FROM FAKTURY")),
              QStringLiteral("23"));
}

// An invoice needs a purchaser found in the database, while a receipt may have an empty or unknown
// one and is saved without a message. The issuer is required and is checked separately at the end.
TEST_F(DocumentStore, PartiesMustExistExceptForAReceiptsPurchaser)
{
    struct Case
    {
        int type;
        const char *customer;
        bool saved;
        int messagesShown;
    };
    const Case cases[]
        = {{7, "", true, 0}, {7, "NOBODY", true, 0}, {0, "NOBODY", false, 1}, {0, "K2", true, 0}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        messages.clear();
        // The running number gives each case its own document, so none of them meets the number of
        // an earlier one.
        DocumentPtr document(makeInvoice(QStringLiteral("%1/03/2026").arg(++n), c.type,
                                         {{"", "A", 1, 10, "23"}}, QString::fromUtf8(c.customer)));
        EXPECT_EQ(document->save(false), c.saved);
        EXPECT_EQ(messages.messages().size(), c.messagesShown);
    }
    DocumentPtr noIssuer(makeInvoice(QStringLiteral("9/03/2026"), 0, {{"", "A", 1, 10, "23"}}));
    // The purchaser is left valid, so the missing issuer is the one reason for the refusal.
    noIssuer->setVendorIdent(QStringLiteral("V9"));
    messages.clear();
    EXPECT_FALSE(noIssuer->save(false));
    // Message 112, naming the issuer that is not there.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().at(0).startsWith(getMessageInformation(112, QString()).second));
    EXPECT_TRUE(messages.texts().at(0).contains(QStringLiteral("wystawcy \"V9\"")))
        << messages.texts().at(0).toStdString();
}

// ITYP becomes 1 when the document asks for the NIP and the purchaser allows it: K1 with the flag
// gives 1, K2 with the same flag gives 0, and K1 without the flag gives 0. Loading must return the
// stored value, not the one that was requested.
TEST_F(DocumentStore, ReceiptStoresWhetherItPrintsTheNip)
{
    struct Case
    {
        const char *customer;
        int printNip;
        const char *stored;
    };
    int n = 0;
    for (const Case &c : {Case{"K1", 1, "1"}, Case{"K2", 1, "0"}, Case{"K1", 0, "0"}}) {
        const QString number = QStringLiteral("%1/03/2026/PAR").arg(++n);
        DocumentPtr receipt(
            makeInvoice(number, 7, {{"", "A", 1, 10, "23"}}, QString::fromUtf8(c.customer)));
        receipt->getItems()->getDocumentTypes().printPurchaserNip = c.printNip;
        ASSERT_TRUE(receipt->save(false));
        EXPECT_EQ(scalar(QStringLiteral("SELECT ITYP FROM FAKTURY WHERE NR_FAKTURY = '") + number
                         + QLatin1Char('\'')),
                  QString::fromUtf8(c.stored));
        DocumentPtr loaded(new TestInvoice(false, nullptr));
        ASSERT_TRUE(loaded->load(number, false));
        EXPECT_EQ(loaded->getItems()->getDocumentTypes().printPurchaserNip,
                  QString::fromUtf8(c.stored).toInt());
    }
}

// A pro forma is kept apart from invoices: it has its own header and item tables and its own
// counter, and it moves no stock.
TEST_F(DocumentStore, ProFormaGoesToItsOwnTableWithoutStock)
{
    DocumentItems *items = newDocumentItems();
    // The flag sits in the item list's document types and is set before the list is handed to the
    // document, so the document is a pro forma from the start.
    items->getDocumentTypes().proForma = 1;
    IItem *item = items->newItem();
    item->setIdent(QStringLiteral("T1"));
    item->setName(QStringLiteral("Olej"));
    item->setQuantity(4);
    item->setNetUnitPrice(10);
    item->setVatRate(QStringLiteral("23"));
    // The order matters: the item is filled in before it joins the list, and the numbering and VAT
    // rates are worked out once the list is complete.
    items->add(item);
    items->renumber(true);
    items->computeVatRates();
    // The list is passed on to the document and is not released here.
    DocumentPtr proForma(new TestInvoice(false, items));
    proForma->setNumber(QStringLiteral("1/03/2026/pro"));
    proForma->setVendorIdent(QStringLiteral("V1"));
    proForma->setPurchaserIdent(QStringLiteral("K1"));
    ASSERT_TRUE(proForma->save(false));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_PROFORMA")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE_PROFORMA")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("0"));
    // The item names article T1 with a quantity of 4, yet the stock stays at 100.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'")),
              QStringLiteral("100"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NRFAKTURYPR FROM NUMERACJE")), QStringLiteral("2"));
}

// Stock and counter are decided separately: the goods leave the store, 100 to 99, while the
// counter stays at 1 because the document is dated back to February.
TEST_F(DocumentStore, BackDatedDocumentLeavesTheCounter)
{
    DocumentPtr invoice(makeInvoice(QStringLiteral("4/02/2026"), 0, {{"T1", "Olej", 1, 10, "23"}}));
    invoice->getHeader().setIssueDate(QDate(2026, 2, 28));
    ASSERT_TRUE(invoice->save(false));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'")),
              QStringLiteral("99"));
}

// Another workstation saves under the same scheme at the same moment: its transaction holds
// the scheme row and commits a little later.
TEST_F(DocumentStore, TwoWorkstationsNeverStoreOneNumberTwice)
{
    auto other = secondConnection();
    fb::Transaction otherTx(*other, fb::TransactionOptions::readCommitted(false));
    otherTx.start();
    fb::Statement count(*other, otherTx,
                        QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = AKTUALNY_NUMER + 1 "
                                       "WHERE ID_NUMERACJI = 'standard'"));
    // From here the scheme's row is locked by an uncommitted update, so the save below cannot
    // change the counter until the other transaction ends.
    count.execute();
    fb::Statement insert(*other, otherTx,
                         QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, RODZAJ, "
                                        "DATA_WYST) VALUES ('1/03/2026', 'V1', 0, "
                                        "'2026-03-15')"));
    insert.execute();
    // save() keeps this thread busy, so the commit has to come from another one if the two are to
    // overlap. The delay gives save() time to reach the locked row.
    std::thread committer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        otherTx.commit();
    });
    DocumentPtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0, {{"T1", "Olej", 1, 10, "23"}}));
    const bool saved = invoice->save(true);
    // Joined before any check: the thread uses otherTx by reference, and destroying a std::thread
    // that is still joinable ends the program.
    committer.join();
    EXPECT_FALSE(saved);
    // The number was taken while this save was running, so it is refused with one message and no
    // offer to replace the other document.
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"));
    // The 2 comes from the other workstation alone; the refused save has added nothing and the
    // stock below is untouched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'")),
              QStringLiteral("100"));

    // With different numbers both documents are kept and both are counted.
    fb::Transaction secondTx(*other, fb::TransactionOptions::readCommitted(false));
    secondTx.start();
    fb::Statement countAgain(*other, secondTx,
                             QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = AKTUALNY_NUMER "
                                            "+ 1 WHERE ID_NUMERACJI = 'standard'"));
    countAgain.execute();
    std::thread committer2([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        secondTx.commit();
    });
    DocumentPtr next(makeInvoice(QStringLiteral("3/03/2026"), 0, {{"T1", "Olej", 1, 10, "23"}}));
    const bool savedNext = next->save(true);
    committer2.join();
    EXPECT_TRUE(savedNext) << messages.texts().join(QLatin1Char('\n')).toStdString();
    // The counter goes from 2 to 3 by the other workstation and to 4 by this save. A save that
    // relied on the value it could see before the other commit would end at 3.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("4"));
}

} // namespace

namespace {

// A proposal of the scheme that another workstation stored meanwhile takes the scheme's next
// free number; a number the user typed never replaces a document of another issuer.
TEST_F(DocumentStore, AStoredProposalIsRenumberedAndATypedNumberReplacesOnlyItsOwnIssuers)
{
    // The second issuer uses the same scheme, so its documents draw on the same numbers as those
    // of V1.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, "
                                    "WIDOCZNY) VALUES ('V2', 'standard', 'Inny', 1)"))
                    .isEmpty());
    // Another workstation stored 1/03/2026 and counted it; the proposal 1/03 is stale.
    DocumentPtr other(makeInvoice(QStringLiteral("1/03/2026"), 0, {{"T2", "Cudzy", 1, 50, "23"}}));
    ASSERT_TRUE(other->save(true));
    // Number, net amount and item names of the stored invoice; each case below must leave them as
    // they are. No filter is needed yet because this is the one invoice in the table.
    const QString othersRow = scalar(QStringLiteral(
        "SELECT NR_FAKTURY || NETTO || (SELECT LIST(NAZWA) FROM WYST_POZYCJE) FROM FAKTURY"));

    struct Case
    {
        const char *name;
        // Tells whether the number was proposed by the scheme or typed by the user, which decides
        // between renumbering and refusing or asking.
        bool byScheme;
        const char *vendor;
        const char *answer; // question 8, "" for none asked
        bool saved;
        // Read just for cases that are saved.
        const char *storedAs;
    };
    // The proposal must come first: it moves the counter from 2 to 3, and the two later cases are
    // refused and leave it there.
    const Case cases[] = {
        {"proposal", true, "V1", "", true, "2/03/2026"},
        {"typed, other issuer", false, "V2", "", false, ""},
        {"typed, own issuer, no", false, "V1", "no", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        DocumentPtr invoice(
            makeInvoice(QStringLiteral("1/03/2026"), 0, {{"T1", "Własny", 2, 10, "23"}}));
        invoice->setVendorIdent(QString::fromLatin1(c.vendor));
        invoice->setNumberedByScheme(c.byScheme);
        // An answer is queued just where a question is expected, so none is left waiting for a
        // later case.
        if (*c.answer)
            messages.queueAnswer(mrNo);
        EXPECT_EQ(invoice->save(true), c.saved);
        EXPECT_EQ(messages.questions().size(), *c.answer ? 1 : 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT NR_FAKTURY || NETTO || (SELECT LIST(NAZWA) FROM "
                                        "WYST_POZYCJE WHERE NR_FAKTURY = '1/03/2026') FROM "
                                        "FAKTURY WHERE NR_FAKTURY = '1/03/2026'")),
                  othersRow);
        if (c.saved) {
            // save() writes the number it finally took back into the document, so a caller that
            // prints or shows the number must read it after saving.
            EXPECT_EQ(invoice->getNumber(), QString::fromLatin1(c.storedAs));
            EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(NAZWA) FROM WYST_POZYCJE WHERE "
                                            "NR_FAKTURY = '2/03/2026'")),
                      QStringLiteral("Własny"));
            // The counter names the number after the one taken.
            EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")),
                      QStringLiteral("3"));
        } else if (!*c.answer) {
            EXPECT_EQ(messages.messages().size(), 1);
        }
    }
    // The first invoice and the renumbered proposal; the two refused cases have left nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("2"));

    // A proposal whose next numbers were typed by hand meanwhile skips them all.
    for (const char *typed : {"3/03/2026", "4/03/2026"}) {
        DocumentPtr byHand(
            makeInvoice(QString::fromLatin1(typed), 0, {{"", "Ręczny", 1, 1, "23"}}));
        ASSERT_TRUE(byHand->save(false));
    }
    // Set by hand so that the counter points at the first of the two occupied numbers, whatever
    // the saves above did to it.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 3")).isEmpty());
    DocumentPtr next(makeInvoice(QStringLiteral("3/03/2026"), 0, {{"", "Następny", 1, 1, "23"}}));
    next->setNumberedByScheme(true);
    ASSERT_TRUE(next->save(true));
    // 3 and 4 are taken, so 5 is used and the counter moves past it to 6, not merely one step on
    // from 3.
    EXPECT_EQ(next->getNumber(), QStringLiteral("5/03/2026"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("6"));
}

// A picture comment keeps its picture's id and the marker text; loading it back gives the
// picture, and a marker whose picture is gone prints no comment.
TEST_F(DocumentStore, APictureCommentStoresTheMarker)
{
    const QString failure = exec(QStringLiteral("INSERT INTO IMAGES (NAME, DELETED, TYPE, IMAGE) "
                                                "VALUES ('Pieczątka', 0, 2, 'x')"));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The insert names no ID, so the one the database gave has to be read back.
    const QString id = scalar(QStringLiteral("SELECT ID FROM IMAGES WHERE NAME = 'Pieczątka'"));
    DocumentPtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0, {{"", "A", 1, 10, "23"}}));
    invoice->getSignature().setCommentImage(1);
    // In memory a picture comment is the picture's id, a colon and its name. The database keeps a
    // fixed marker text in UWAGI and the id in COMMENT_IMG, and loading puts the two-part form
    // together again.
    invoice->getSignature().setComment(id + QStringLiteral(": Pieczątka"));
    ASSERT_TRUE(invoice->save(false));
    EXPECT_EQ(scalar(QStringLiteral("SELECT UWAGI || '|' || COMMENT_IMG FROM FAKTURY")),
              QStringLiteral("Wczytano logo|") + id);
    DocumentPtr loaded(new TestInvoice(false, nullptr));
    ASSERT_TRUE(loaded->load(QStringLiteral("1/03/2026"), false));
    EXPECT_TRUE(loaded->getSignature().isCommentImage());
    EXPECT_EQ(loaded->getSignature().getComment(), id + QStringLiteral(": Pieczątka"));

    // Just the link is cleared and UWAGI still holds the marker text, so this shows that the
    // marker itself is not handed out as an ordinary comment.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE FAKTURY SET COMMENT_IMG = 0")).isEmpty());
    DocumentPtr orphan(new TestInvoice(false, nullptr));
    ASSERT_TRUE(orphan->load(QStringLiteral("1/03/2026"), false));
    EXPECT_FALSE(orphan->getSignature().isCommentImage());
    EXPECT_EQ(orphan->getSignature().getComment(), QString());
}

// Here the amount is brought up to date without a save, by the static call that takes just the
// number. The voucher of 500 exceeds the 400 left, so 400 is stored.
TEST_F(DocumentStore, CashPaymentsNeverExceedWhatIsLeft)
{
    DocumentPtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0, {{"", "A", 1, 1000, "23"}}));
    invoice->getItems()->setLeftToPay(400);
    ASSERT_TRUE(invoice->save(false));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES "
                                    "('1/KP', '1/03/2026', 500, '2026-03-15')"))
                    .isEmpty());
    AInvoiceDocument::updateCashPayments(QStringLiteral("1/03/2026"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(WPLACONO_KP AS INTEGER) FROM FAKTURY")),
              QStringLiteral("400"));
    EXPECT_EQ(AInvoiceDocument::readKind(QStringLiteral("1/03/2026")), 0);
    messages.clear();
    // An unknown number is reported with message 56, the same one that load() shows.
    AInvoiceDocument::updateCashPayments(QStringLiteral("2/03/2026"));
    EXPECT_EQ(messages.texts(), QStringList{getMessageInformation(56, QString()).second});
}

} // namespace

// Calls appendToDocument() directly, once with a failure in the third item and once without. The
// failure must undo the call's own rows but leave other pending work of the main transaction
// alone; success must be committed by the call itself.
TEST_F(DocumentStore, ItemsAppendedOutsideASaveAreCommittedWholeOrNotAtAll)
{
    ASSERT_TRUE(exec(QStringLiteral("CREATE EXCEPTION INJECTED 'injected failure'")).isEmpty());
    // The document is never saved, it just supplies the items. The apostrophe in the number checks
    // that it reaches the database unharmed.
    DocumentPtr invoice(makeInvoice(QStringLiteral("N'1/03"), 0,
                                    {{"T1", "Olej", 3, 11, "23"},
                                     {"T2", "Filtr", 2, 21.5, "8"},
                                     {"", "Usługa", 1, 50, "zw."}}));
    ADocumentItems *items = invoice->getItems();
    // A reference to the module's own transaction, so the update and the commit below act on the
    // very one that the program works in.
    fb::Transaction &main = module->transaction(0);
    // Reads through the main transaction and therefore sees its uncommitted changes, including the
    // renamed article.
    const auto pending = [&] {
        fb::Statement select(module->connection(0), main,
                             QStringLiteral("SELECT NAZWA FROM TOWARY WHERE IDENT = 'T1'"));
        auto cursor = select.openCursor();
        const QString name = cursor->fetch() ? cursor->value(0).toString() : QString();
        cursor->close();
        return name;
    };
    // Reads through a new connection with its own transaction, so it sees just what has been
    // committed, as another workstation would.
    const auto committedRows = [&] {
        auto other = secondConnection();
        fb::Transaction tx(*other);
        tx.start();
        // LIST joins rows in the order they arrive, so the inner select sorts by LP to make the
        // text predictable.
        fb::Statement select(*other, tx,
                             QStringLiteral("SELECT LIST(LP || ':' || NAZWA || ':' || "
                                            "CAST(ILOSC AS INTEGER) || ':' || NETTO || ':' || VAT, "
                                            "',') FROM (SELECT * FROM WYST_POZYCJE WHERE "
                                            "NR_FAKTURY = ? ORDER BY LP)"));
        // Bound as a parameter, so here the apostrophe needs no doubling.
        select.bind(0, QStringLiteral("N'1/03"));
        auto cursor = select.openCursor();
        const QString rows = cursor->fetch() ? cursor->value(0).toString() : QString();
        cursor->close();
        tx.commit();
        return rows;
    };

    // Failing at the third item means that two rows have already been inserted and have to be
    // taken back.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER FAIL_STEP FOR WYST_POZYCJE BEFORE INSERT AS "
                                    "BEGIN IF (NEW.LP = 3) THEN EXCEPTION INJECTED; END"))
                    .isEmpty());
    // Work of the main transaction that is not this call's: a failure must not take it back.
    fb::Statement(module->connection(0), main,
                  QStringLiteral("UPDATE TOWARY SET NAZWA = 'Olej 5W30' WHERE IDENT = 'T1'"))
        .execute();
    messages.clear();
    EXPECT_FALSE(items->appendToDocument(0, QStringLiteral("N'1/03")));
    EXPECT_EQ(messages.texts(), QStringList{saveFailedText()});
    // The new name is still there: undoing the items has not rolled back the whole transaction.
    EXPECT_EQ(pending(), QStringLiteral("Olej 5W30"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE")), QStringLiteral("0"));
    // Commits the renaming but keeps the transaction open, so main can be used again by the second
    // attempt.
    main.commitRetaining();
    ASSERT_TRUE(exec(QStringLiteral("DROP TRIGGER FAIL_STEP")).isEmpty());

    messages.clear();
    EXPECT_TRUE(items->appendToDocument(0, QStringLiteral("N'1/03")));
    EXPECT_TRUE(messages.texts().isEmpty());
    // Each entry is position, name, quantity, net amount and rate: 3 × 11 = 33, 2 × 21.5 = 43 and
    // 1 × 50 = 50. The name of the first is the item's own and not the article's new one, and the
    // positions start at 1 with nothing left over from the failed attempt.
    EXPECT_EQ(committedRows(),
              QStringLiteral("1:Olej:3:33.0000:23,2:Filtr:2:43.0000:8,3:Usługa:1:50.0000:zw."));
}

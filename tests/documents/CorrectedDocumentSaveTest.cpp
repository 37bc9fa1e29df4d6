#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <Attachment.h>
#include <CorrectionChainRules.h>
#include <FbError.h>
#include <MessageCatalogue.h>
#include <Statement.h>
#include <StoredDocumentRules.h>
#include <Transaction.h>

#include <chrono>
#include <thread>

// A correction once stored keeps its figures: the invoice it names is never saved again,
// neither by "Popraw" and "Zapisz" nor by a number typed over it, and that holds when the
// correction is stored by another workstation while the save is under way.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;

// The line's net price raised to 400,00 as the items grid does it: the line is recalculated
// (VAT 92,00, gross 492,00) and so are the rate totals.
void raiseToNet400(TestInvoice *invoice)
{
    ADocumentItems *items = invoice->getItems();
    items->first()->setNetUnitPrice(400);
    items->recalculateCurrent();
    items->computeVatRates();
}

const QString Invoice = QStringLiteral("FV C/2026");
const QString Correction = QStringLiteral("KOR C/2026");

class CorrectedDocumentSave : public DocumentsDbTest
{
protected:
    // The invoice: one line, net 100,00 at 23 % (VAT 23,00, gross 123,00).
    void storeInvoice()
    {
        InvoicePtr invoice(makeInvoice(Invoice, 0, {{"", "Naprawa", 1, 100, "23"}}));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    }

    // Its correction to net 50,00, stored as the documents tab stores it.
    void storeCorrection()
    {
        InvoicePtr corrected(makeInvoice(QString(), 0, {}));
        ASSERT_TRUE(corrected->load(Invoice, true));
        CorrectionPtr correction(
            makeCorrection(Correction, corrected.get(), 1, {{"", "Naprawa", 1, 50, "23"}}));
        ASSERT_TRUE(correction->save(true)) << messages.texts().join(u'\n').toStdString();
    }

    // The correction's register row in grosze: net at 23 %, VAT at 23 %, gross.
    QString registerRow()
    {
        return scalar(QStringLiteral(
            "SELECT CAST(ROUND(KWOTA_NETTO_STAWKA_23 * 100, 0) AS INTEGER) || ' ' || "
            "CAST(ROUND(KWOTA_VAT_STAWKA_23 * 100, 0) AS INTEGER) || ' ' || "
            "CAST(ROUND(KWOTA_BRUTTO * 100, 0) AS INTEGER) FROM V_REJESTR_FKTR_KOR_SUMN WHERE "
            "NR_FAKTURY = 'KOR C/2026'"));
    }

    // The invoice as stored: header net and its lines' net, in grosze.
    QString invoiceAsStored()
    {
        return scalar(QStringLiteral(
            "SELECT CAST(ROUND(F.NETTO * 100, 0) AS INTEGER) || ' ' || (SELECT "
            "LIST(CAST(ROUND(P.NETTO * 100, 0) AS INTEGER)) FROM WYST_POZYCJE P WHERE "
            "P.NR_FAKTURY = F.NR_FAKTURY) FROM FAKTURY F WHERE F.NR_FAKTURY = 'FV C/2026'"));
    }
};

// Net 50 - 100 = -50,00; VAT 11,50 - 23,00 = -11,50; gross 61,50 - 123,00 = -61,50.
const QString CorrectionFigures = QStringLiteral("-5000 -1150 -6150");

// Whatever way the invoice is written again, it is refused before question 8, naming the
// correction, and the correction's register row keeps its figures.
TEST_F(CorrectedDocumentSave, AnInvoiceACorrectionNamesIsRefusedAndTheCorrectionKeepsItsFigures)
{
    storeInvoice();
    storeCorrection();
    ASSERT_EQ(registerRow(), CorrectionFigures);
    const QString invoiceBefore = invoiceAsStored();
    ASSERT_EQ(invoiceBefore, QStringLiteral("10000 10000"));

    struct Case
    {
        const char *name;
        bool loaded; // "Popraw": loaded from the list; otherwise the number typed over it
        bool ask;    // question 8 would be asked (and answered "Tak")
    };
    const Case cases[] = {
        {"Popraw, Zapisz", true, true},
        {"loaded, saved without the question", true, false},
        {"number typed over it", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InvoicePtr invoice;
        if (c.loaded) {
            invoice.reset(makeInvoice(QString(), 0, {}));
            ASSERT_TRUE(invoice->load(Invoice, true));
            raiseToNet400(invoice.get());
        } else {
            invoice.reset(makeInvoice(Invoice, 0, {{"", "Naprawa", 1, 400, "23"}}));
        }
        messages.clear();
        messages.setDefaultAnswer(mrYes);
        EXPECT_FALSE(invoice->save(c.ask));
        EXPECT_TRUE(messages.questions().isEmpty()) << "question 8 offered";
        EXPECT_EQ(messages.texts(), QStringList{correctedResaveText(Invoice, Correction)});
        EXPECT_EQ(invoiceAsStored(), invoiceBefore);
        EXPECT_EQ(registerRow(), CorrectionFigures);
    }
}

// Another workstation stores a correction of the invoice while "Zapisz" waits for the row
// that correction's save holds: the save sees the correction inside its own transaction.
TEST_F(CorrectedDocumentSave, ACorrectionStoredWhileTheSaveWaitsIsSeenByIt)
{
    storeInvoice();
    InvoicePtr invoice(makeInvoice(QString(), 0, {}));
    ASSERT_TRUE(invoice->load(Invoice, true));
    raiseToNet400(invoice.get());

    auto other = secondConnection();
    fb::Transaction tx(*other, fb::TransactionOptions::readCommitted(false));
    tx.start();
    ASSERT_TRUE(lockStoredDocument(*other, tx, QStringLiteral("FAKTURY"),
                                   QStringLiteral("NR_FAKTURY"), Invoice));
    {
        fb::Statement insert(*other, tx,
                             QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, "
                                            "DATA_WYST, NETTO, WARTOSCVAT, BRUTTO, RODZAJ_KOR) "
                                            "VALUES (?, ?, '2026-03-15', -50, -11.5, -61.5, 'F')"));
        insert.bind(0, Correction);
        insert.bind(1, Invoice);
        insert.execute();
    }
    std::thread commit([&tx, &other] {
        waitUntilAnotherAttachmentWaits(*other);
        tx.commit();
    });
    messages.setDefaultAnswer(mrYes);
    const bool saved = invoice->save(true);
    commit.join();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(messages.texts().contains(correctedResaveText(Invoice, Correction)))
        << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(invoiceAsStored(), QStringLiteral("10000 10000"));
}

// The other order: the invoice is written again on another workstation while the correction
// waits for its row; the correction is refused, for the state it started from is gone.
TEST_F(CorrectedDocumentSave, ACorrectionWaitingForAnInvoiceWrittenMeanwhileIsRefused)
{
    storeInvoice();
    InvoicePtr corrected(makeInvoice(QString(), 0, {}));
    ASSERT_TRUE(corrected->load(Invoice, true));
    CorrectionPtr correction(
        makeCorrection(Correction, corrected.get(), 1, {{"", "Naprawa", 1, 50, "23"}}));

    auto other = secondConnection();
    fb::Transaction tx(*other, fb::TransactionOptions::readCommitted(false));
    tx.start();
    ASSERT_TRUE(lockStoredDocument(*other, tx, QStringLiteral("FAKTURY"),
                                   QStringLiteral("NR_FAKTURY"), Invoice));
    {
        fb::Statement update(*other, tx,
                             QStringLiteral("UPDATE WYST_POZYCJE SET NETTO = 400, NETTO_JEDN = "
                                            "400, KWOTAVAT = 92, BRUTTO = 492 WHERE NR_FAKTURY "
                                            "= ?"));
        update.bind(0, Invoice);
        update.execute();
    }
    std::thread commit([&tx, &other] {
        waitUntilAnotherAttachmentWaits(*other);
        tx.commit();
    });
    const bool saved = correction->save(true);
    commit.join();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(messages.texts().contains(stateBeforeChangedText(Correction, QString())))
        << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG")), QStringLiteral("0"));
}

} // namespace

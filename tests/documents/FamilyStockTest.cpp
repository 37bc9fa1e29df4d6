/*
 * Runs a table of documents of different kinds through save against a test database and compares
 * the stock of two wares, T1 and T2, before and after. A case builds its document through a
 * callback, which for corrections also creates the corrected invoice and hands it back so that it
 * outlives the save. The loop runs each case with stock keeping on and then off, starting both
 * wares at 100 with the document tables emptied. It saves twice under the same number, so the
 * first save shows the movement and the second shows that a rewrite adds nothing to it.
 */
#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <Ware.h>

#include <functional>
#include <memory>

namespace {

using DocumentPtr = std::unique_ptr<AMainDocument, ReleaseDeleter>;

// Every family's first save moves the stock as a bookkeeper expects (sales take out,
// purchases put in, a correction undoes its corrected document and applies its own lines);
// a rewrite under a stored number and a save with stock keeping off move nothing.
class FamilyStock : public DocumentsDbTest
{
protected:
    double stockOf(const char *ident)
    {
        // The ident is pasted into the SQL literal, so it must not contain an apostrophe; the
        // idents used here are the plain T1 and T2.
        return scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = '")
                      + QString::fromUtf8(ident) + QStringLiteral("'"))
            .toDouble();
    }
};

// Fills in the number, both parties and the issue date on a document the caller has just created,
// and returns the same pointer. Ownership passes straight through, so the call can wrap a new
// expression inside a case's callback.
AMainDocument *withParties(AMainDocument *document, const QString &number)
{
    document->setNumber(number);
    document->setVendorIdent(QStringLiteral("V1"));
    document->setPurchaserIdent(QStringLiteral("K1"));
    document->getHeader().setIssueDate(QDate(2026, 3, 15));
    return document;
}

// The corrected documents stay in memory: the correction's save reads their lines only.
std::shared_ptr<TestInvoice> correctedOfType(int type)
{
    // The deleter calls release() instead of delete, as the documents are given up through their
    // own release. The single line of 3 pieces of T1 is what a correction has to undo.
    return std::shared_ptr<TestInvoice>(
        makeInvoice(QStringLiteral("X/1"), type, {{"T1", "Olej", 3, 10, "23"}}),
        [](TestInvoice *d) { d->release(); });
}

TEST_F(FamilyStock, FirstSaveMovesStockByKindAndRewritesMoveNothing)
{
    struct Case
    {
        const char *kind;
        // A correction's callback stores the corrected invoice in the argument and passes its raw
        // pointer on; the other callbacks leave the argument empty. The caller owns the returned
        // document.
        std::function<AMainDocument *(std::shared_ptr<TestInvoice> &)> make;
        double t1AfterNew; // T1 starts at 100
        // T2 starts at 100 as well, so 100 here means that the document must not touch it.
        double t2AfterNew;
    };
    const Case cases[] = {
        {"sales invoice",
         [](auto &) {
             return makeInvoice(QStringLiteral("D/1"), 0, {{"T1", "Olej", 3, 10, "23"}});
         },
         97, 100},
        {"legacy RR invoice type 5",
         [](auto &) {
             return withParties(
                 new TestRrLegacy(false, makeItems(5, {{"T1", "Olej", 3, 10, "23"}})),
                 QStringLiteral("D/1"));
         },
         103, 100},
        {"legacy RR invoice type 9",
         [](auto &) {
             return withParties(
                 new TestRrLegacy(false, makeItems(9, {{"T1", "Olej", 3, 10, "23"}})),
                 QStringLiteral("D/1"));
         },
         103, 100},
        {"purchase invoice",
         [](auto &) {
             return withParties(
                 new TestPurchase(false, makeItems(11, {{"T1", "Olej", 5, 10, "23"},
                                                        {"T2", "Filtr", 3, 20, "8"}})),
                 QStringLiteral("D/1"));
         },
         105, 103},
        {"RR invoice",
         [](auto &) {
             return withParties(
                 new TestPurchase(false, makeItems(32, {{"T1", "Olej", 5, 10, "23"}})),
                 QStringLiteral("D/1"));
         },
         105, 100},
        {"foreign invoice",
         [](auto &) {
             return withParties(
                 new TestForeign(false, makeItems(31, {{"T1", "Olej", 4, 10, "23"}}), 1),
                 QStringLiteral("D/1"));
         },
         96, 100},
        {"first legacy advance invoice",
         [](auto &) {
             return makeAdvance(QStringLiteral("D/1"), QString(), 0, 100,
                                {{"T1", "Olej", 3, 10, "23"}});
         },
         100, 100},
        {"final legacy advance invoice",
         [](auto &) {
             return makeAdvance(QStringLiteral("D/1"), QString(), 2, 100,
                                {{"T1", "Olej", 3, 10, "23"}});
         },
         97, 100},
        {"correction of a sale",
         [](std::shared_ptr<TestInvoice> &corrected) {
             // Undoing the sale returns 3 of T1 and the correction's own line takes 1, so 100 + 3
             // - 1 = 102. T2 is only on the correction, which takes 2 and leaves 98.
             corrected = correctedOfType(0);
             return makeCorrection(QStringLiteral("D/1"), corrected.get(), 1,
                                   {{"T1", "Olej", 1, 10, "23"}, {"T2", "Filtr", 2, 20, "8"}});
         },
         102, 98},
        {"correction of an RR purchase",
         [](std::shared_ptr<TestInvoice> &corrected) {
             // With a purchase the signs turn round: undoing it takes 3 of T1 out and the new line
             // puts 1 in, giving 98, while T2 gains 2 and ends at 102.
             corrected = correctedOfType(32);
             return makeCorrection(QStringLiteral("D/1"), corrected.get(), 3,
                                   {{"T1", "Olej", 1, 10, "23"}, {"T2", "Filtr", 2, 20, "8"}});
         },
         98, 102},
        {"correction of a final legacy advance invoice",
         [](std::shared_ptr<TestInvoice> &corrected) {
             corrected = correctedOfType(6);
             // The kind is set on the corrected invoice, not on the correction, and it alone
             // separates this case from the next. With 2 the correction moves stock as for a sale;
             // with 1 the same lines move nothing, because that advance took nothing out.
             corrected->getItems()->getDocumentTypes().advanceKind = 2;
             return makeCorrection(QStringLiteral("D/1"), corrected.get(), 2,
                                   {{"T1", "Olej", 1, 10, "23"}, {"T2", "Filtr", 2, 20, "8"}});
         },
         102, 98},
        {"correction of an earlier legacy advance invoice",
         [](std::shared_ptr<TestInvoice> &corrected) {
             corrected = correctedOfType(6);
             corrected->getItems()->getDocumentTypes().advanceKind = 1;
             return makeCorrection(QStringLiteral("D/1"), corrected.get(), 2,
                                   {{"T1", "Olej", 1, 10, "23"}, {"T2", "Filtr", 2, 20, "8"}});
         },
         100, 100},
        {"correction of a legacy RR invoice",
         [](std::shared_ptr<TestInvoice> &corrected) {
             // Type 5 counts as a purchase, although the correction is made with the same last
             // argument, 1, as the correction of a sale: 100 - 3 + 1 = 98.
             corrected = correctedOfType(5);
             return makeCorrection(QStringLiteral("D/1"), corrected.get(), 1,
                                   {{"T1", "Olej", 1, 10, "23"}});
         },
         98, 100},
    };
    for (const Case &c : cases) {
        for (const bool stockOn : {true, false}) {
            SCOPED_TRACE(std::string(c.kind) + (stockOn ? ", stock on" : ", stock off"));
            // Both wares go back to 100 before each run, so no result depends on the cases before
            // it.
            ASSERT_TRUE(exec(QStringLiteral("UPDATE TOWARY SET MAGAZYN = 100")).isEmpty());
            for (const char *table :
                 {"FAKTURY", "ZAKUPOWE", "FAKTURY_ZAGR", "FAKTURY_KORYG", "FAKTURY_ZAL"})
                ASSERT_TRUE(
                    exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table)).isEmpty());
            // The switch is static, not part of a document, so it is set anew for each run before
            // the save that reads it.
            Ware::setStockEnabled(stockOn);
            // Declared before the document so that it is destroyed after it: the correction was
            // built on a raw pointer to this invoice.
            std::shared_ptr<TestInvoice> corrected;
            DocumentPtr document(c.make(corrected));
            // A failed save ends the whole test, since the stock figures after it would say
            // nothing; the collected messages and logged errors are printed to show the reason.
            ASSERT_TRUE(document->save(false))
                << messages.texts().join(QLatin1Char('\n')).toStdString()
                << logger.errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(stockOf("T1"), stockOn ? c.t1AfterNew : 100);
            EXPECT_EQ(stockOf("T2"), stockOn ? c.t2AfterNew : 100);
            // The same number again replaces the row and leaves the stock.
            ASSERT_TRUE(document->save(false));
            EXPECT_EQ(stockOf("T1"), stockOn ? c.t1AfterNew : 100);
            EXPECT_EQ(stockOf("T2"), stockOn ? c.t2AfterNew : 100);
        }
    }
}

} // namespace

/*
 * Saves purchase and foreign-language invoices to the test database, then checks them with SQL on
 * the stored columns and, for the round trips, by loading the number into a fresh document. Both
 * fixtures build on DocumentsDbTest, whose message recorder keeps what the user was told or asked
 * and takes queued answers. Saves inside one test share that recorder and the database, so
 * messages are cleared before a save whose messages are counted, and later totals include what
 * earlier saves stored.
 */
#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <MessageCatalogue.h>

namespace {

using PurchasePtr = std::unique_ptr<TestPurchase, ReleaseDeleter>;
using ForeignPtr = std::unique_ptr<TestForeign, ReleaseDeleter>;

class PurchaseStore : public DocumentsDbTest
{
protected:
    // Only number, supplier and quantity vary. Type 11, issuer V1 and good T1 at 10 net with 23%
    // tax are fixed, so the gross is quantity times 12.30.
    PurchasePtr purchase(const QString &number, const QString &supplier, double quantity)
    {
        DocumentItems *items = makeItems(11, {{"T1", "Olej", quantity, 10, "23"}});
        DocumentHeader header(false);
        header.setIssueDate(QDate(2026, 3, 10));
        PurchasePtr document(
            new TestPurchase(false, number, items, QStringLiteral("V1"), supplier, header));
        // Drops this method's own reference once the document has the items. The tests still reach
        // them through getItems(), so the release has to follow the constructor.
        items->release();
        return document;
    }
};

TEST_F(PurchaseStore, PurchaseInvoiceKeepsItsTypeAndHasNoSignatureOrRecipient)
{
    PurchasePtr document = purchase(QStringLiteral("FV/7/2026"), QStringLiteral("K1"), 5);
    document->getSignature().getIssuedBy();
    EXPECT_TRUE(document->getSignature().getIssuedBy().isEmpty());
    EXPECT_TRUE(document->getRecipientIdent().isEmpty());
    ASSERT_TRUE(document->save(false)) << messages.texts().join(QLatin1Char('\n')).toStdString();
    // 5 pieces at 10 make 50 net, and 23% tax brings that to 61.50. The comparison is on text, so
    // the column's four decimals matter.
    EXPECT_EQ(scalar(QStringLiteral("SELECT RODZAJ || '|' || ID_KONTRAHENTA || '|' || BRUTTO "
                                    "FROM ZAKUPOWE WHERE NR_FAKTURY = 'FV/7/2026'")),
              QStringLiteral("11|K1|61.5000"));
    // A second object is loaded so that the values checked come from the database and not from the
    // document just saved.
    PurchasePtr loaded(new TestPurchase(false, nullptr));
    ASSERT_TRUE(loaded->load(QStringLiteral("FV/7/2026"), true));
    EXPECT_EQ(loaded->getItems()->getDocumentTypes().type, 11);
    EXPECT_EQ(loaded->getPurchaserIdent(), QStringLiteral("K1"));
    EXPECT_EQ(loaded->getItems()->count(), 1);
    EXPECT_TRUE(AReversedInvoice::exists(QStringLiteral("FV/7/2026"), false));
}

// Suppliers number their own invoices: the same number from another supplier must not
// replace the stored one, and the user is told why.
TEST_F(PurchaseStore, SameNumberOfAnotherSupplierIsRefusedNotOverwritten)
{
    ASSERT_TRUE(purchase(QStringLiteral("1/2026"), QStringLiteral("K1"), 5)->save(true));
    messages.clear();
    // Supplier and quantity both differ from the stored invoice, so an overwrite would show in the
    // supplier, the gross, the item sum or the stock checked below.
    EXPECT_FALSE(purchase(QStringLiteral("1/2026"), QStringLiteral("K2"), 2)->save(true));
    // The refusal must come without an offer to replace; only the same supplier's repeat further
    // down is asked about.
    EXPECT_TRUE(messages.questions().isEmpty());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("1/2026")));
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("K1")));
    // The aggregates give a single row, and with a count of 1 both MAX values belong to the one
    // stored invoice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) || '|' || MAX(ID_KONTRAHENTA) || '|' || "
                                    "MAX(BRUTTO) FROM ZAKUPOWE")),
              QStringLiteral("1|K1|61.5000"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(ILOSC) FROM POZYCJE_ZAK")), QStringLiteral("5"));
    // The stock was 100 and the first save added 5. Had the refused 2 pieces been booked, it would
    // be 107.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'")),
              QStringLiteral("105"));

    // The same supplier's document is replaced after the usual question.
    messages.clear();
    // The answer has to be queued before the save that asks the question.
    messages.queueAnswer(mrYes);
    EXPECT_TRUE(purchase(QStringLiteral("1/2026"), QStringLiteral("K1"), 2)->save(true));
    EXPECT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(ILOSC) FROM POZYCJE_ZAK")), QStringLiteral("2"));
    // The replacement takes the item sum from 5 to 2, yet the stock is expected to stay at 105,
    // not to become 102.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'")),
              QStringLiteral("105"));
}

TEST_F(PurchaseStore, SupplierMustBeStoredForEveryType)
{
    for (const int type : {11, 32, 33}) {
        SCOPED_TRACE(type);
        messages.clear();
        PurchasePtr document = purchase(QStringLiteral("P/1"), QStringLiteral("NOBODY"), 1);
        // The helper builds type 11 only, so the type is switched on the document's items before
        // the save.
        document->getItems()->getDocumentTypes().type = type;
        EXPECT_FALSE(document->save(false));
        // Message 112, naming the supplier that is not there.
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(
            messages.texts().at(0).startsWith(getMessageInformation(112, QString()).second));
        EXPECT_TRUE(messages.texts().at(0).contains(QStringLiteral("kontrahenta \"NOBODY\"")))
            << messages.texts().at(0).toStdString();
    }
    // Counted once after the loop, so a row left by any of the three types fails here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZAKUPOWE")), QStringLiteral("0"));
}

class ForeignStore : public DocumentsDbTest
{};

TEST_F(ForeignStore, CountryAndItsInvoiceTypeRoundTrip)
{
    struct Case
    {
        const char *number;
        int country, gbType, ieType, printLanguage;
        const char *stored; // KRAJ|ITYPGB
        int loadedGb, loadedIe;
    };
    // Country 0 stores gbType and country 2 stores ieType, both in the ITYPGB column, and loading
    // fills only the matching field. Country 1 has both set to 1 here, but the column stays null
    // and both load as 0.
    const Case cases[] = {
        {"GB/1", 0, 1, 0, 1, "0|1", 1, 0},
        {"IE/1", 2, 0, 1, 1, "2|1", 0, 1},
        {"DE/1", 1, 1, 1, 2, "1|-", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        DocumentItems *items = makeItems(31, {{"", "Service", 1, 100, "np."}});
        DocumentTypes &types = items->getDocumentTypes();
        types.country = c.country;
        types.gbType = c.gbType;
        types.ieType = c.ieType;
        // Differs from each case's printLanguage (1 or 2), so the getLanguage() check below proves
        // that the constructor's argument is the one reported.
        types.language = 0;
        items->getCurrency().setCode(QStringLiteral("EUR"));
        items->getCurrency().setRate(4.25);
        // The surrounding spaces are deliberate input: the stored column and the reloaded invoice
        // must both hold the table number without them.
        items->getCurrency().setTable(QStringLiteral(" 050/A/NBP/2026 "));
        DocumentHeader header(false);
        header.setIssueDate(QDate(2026, 3, 12));
        header.setOrderReference(QStringLiteral("PO-1"));
        header.setPlaceOfIssue(QStringLiteral("Kraków"));
        ForeignPtr document(new TestForeign(
            false, QString::fromUtf8(c.number), items, QStringLiteral("V1"), QStringLiteral("K1"),
            Signature(QStringLiteral("Jan"), QString(), 0, QString(), QString(), QString()), header,
            c.printLanguage));
        items->release();
        EXPECT_EQ(document->getLanguage(), c.printLanguage);
        ASSERT_TRUE(document->save(false)) << messages.texts().join(QLatin1Char('\n')).toStdString()
                                           << logger.errors.join(QLatin1Char('\n')).toStdString();
        const QString where = QStringLiteral(" FROM FAKTURY_ZAGR WHERE NR_FAKTURY = '")
                              + QString::fromUtf8(c.number) + QStringLiteral("'");
        // Joining a null with || makes the whole result null, so COALESCE turns a missing type
        // into "-" to keep the country readable.
        EXPECT_EQ(scalar(QStringLiteral("SELECT KRAJ || '|' || COALESCE(ITYPGB, '-')") + where),
                  QString::fromUtf8(c.stored));
        EXPECT_EQ(scalar(QStringLiteral("SELECT KURSZ || '|' || WALUTA") + where),
                  QStringLiteral("050/A/NBP/2026|EUR"));
        // A foreign invoice keeps no signatures.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(IN_SPRZED, '-')") + where),
                  QStringLiteral("-"));

        ForeignPtr loaded(new TestForeign(false, nullptr, c.printLanguage));
        ASSERT_TRUE(loaded->load(QString::fromUtf8(c.number), true));
        EXPECT_EQ(loaded->getItems()->getDocumentTypes().country, c.country);
        EXPECT_EQ(loaded->getItems()->getDocumentTypes().gbType, c.loadedGb);
        EXPECT_EQ(loaded->getItems()->getDocumentTypes().ieType, c.loadedIe);
        EXPECT_EQ(loaded->getItems()->getCurrency().getTable(), QStringLiteral("050/A/NBP/2026"));
        // Saved again, the loaded invoice keeps its rate table.
        ASSERT_TRUE(loaded->save(false));
        EXPECT_EQ(scalar(QStringLiteral("SELECT KURSZ") + where), QStringLiteral("050/A/NBP/2026"));
    }
}

} // namespace

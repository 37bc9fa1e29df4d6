/*
 * Checks which class the document factory builds from a DocumentTypes record or a stored number,
 * and what the built document takes over from its caller. The table-driven test passes in QR code
 * makers that report their own lifetime through a flag, so ownership can be read after the call
 * and again after release. The next two tests read the record and table kind back from documents
 * made without settings. The last two use the KindPrintoutTest fixture, whose SetUp installs the
 * factory and fills the database: stored rows choose the class, and a saved correction is loaded
 * again to see which class its corrected document gets.
 */
#include "DocumentFactoryFixture.h"

#include <Bill.h>
#include <BillCorrection.h>
#include <GoodsDelivery.h>
#include <Invoice.h>
#include <InvoiceAdvance.h>
#include <InvoiceCorrection.h>
#include <InvoiceEU.h>
#include <InvoiceEUCorrection.h>
#include <InvoiceExport.h>
#include <InvoiceGB.h>
#include <InvoiceIE.h>
#include <InvoiceRR.h>
#include <InvoiceRRCorrection.h>
#include <Order.h>
#include <PurchaseInvoice.h>
#include <QrCodePayment.h>
#include <Receipt.h>
#include <Rechnung.h>

#include <LegacyAdvanceInvoice.h>
#include <LegacyRrInvoice.h>

#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>

namespace {

// QR code makers that tell whether they are still alive: one the document took over lives as
// long as the document, one it did not take is gone when the factory returns.
class LiveKsefQr : public IKsefQrCode
{
public:
    // The flag is borrowed and must outlive the maker, since the destructor writes through it as
    // well.
    explicit LiveKsefQr(bool *alive)
        : m_alive(alive)
    {
        *m_alive = true;
    }
    ~LiveKsefQr() override { *m_alive = false; }
    bool isIntegrationEnabled() const override { return false; }
    QString generateQrCodeKsef(const QString &, const QString &, const QString &,
                               const QDate &) override
    {
        return QString();
    }

private:
    bool *m_alive;
};

class LivePaymentQr : public QrCodePayment
{
public:
    // Raised only once the QrCodePayment base has been built.
    explicit LivePaymentQr(bool *alive)
        : QrCodePayment(nullptr, true)
        , m_alive(alive)
    {
        *m_alive = true;
    }
    ~LivePaymentQr() override { *m_alive = false; }

private:
    bool *m_alive;
};

// One expectation: the three codes passed in, the exact class that must come out, and which QR
// code makers the document keeps. The class is held as std::type_index because std::type_info
// cannot be copied into a table.
struct FactoryRow
{
    // 0 for a plain document. The same type gives another class once this is set: type 8 is
    // InvoiceEU with 0 and InvoiceEUCorrection with 1.
    int correctionKind;
    int type;
    // Varies in the table only for type 31, where 0 gives InvoiceGB, 1 Rechnung, 2 InvoiceIE and 3
    // Invoice.
    int country;
    std::type_index expected;
    // True just for the rows that expect Invoice itself; its corrections do not take this maker.
    bool takesPaymentQr;
    bool takesKsefQr;
};

// Every row of the factory's table, with the codes its last row gathers.
const FactoryRow factoryTable[] = {
    {1, 8, 0, typeid(InvoiceEUCorrection), false, true},
    {2, 8, 0, typeid(InvoiceEUCorrection), false, true},
    {1, 4, 0, typeid(BillCorrection), false, false},
    {1, 5, 0, typeid(InvoiceRRCorrectionLegacy), false, false},
    {1, 9, 0, typeid(InvoiceRRCorrectionLegacy), false, false},
    {3, 32, 0, typeid(InvoiceRRCorrection), false, false},
    {3, 33, 0, typeid(InvoiceRRCorrection), false, false},
    {1, 0, 0, typeid(InvoiceCorrection), false, true},
    {2, 6, 0, typeid(InvoiceCorrection), false, true},
    {4, 34, 0, typeid(InvoiceCorrection), false, true},
    {1, 7, 0, typeid(InvoiceCorrection), false, true},
    {0, 4, 0, typeid(Bill), false, false},
    {0, 5, 0, typeid(InvoiceRRLegacy), false, false},
    {0, 9, 0, typeid(InvoiceRRLegacy), false, false},
    {0, 6, 0, typeid(InvoiceAdvanceLegacy), false, true},
    {0, 7, 0, typeid(Receipt), false, false},
    {0, 8, 0, typeid(InvoiceEU), false, true},
    {0, 11, 0, typeid(PurchaseInvoice), false, false},
    {0, 12, 0, typeid(InvoiceExport), false, false},
    {0, 13, 0, typeid(Order), false, false},
    {0, 16, 0, typeid(GoodsDelivery), false, false},
    {0, 31, 0, typeid(InvoiceGB), false, false},
    {0, 31, 1, typeid(Rechnung), false, false},
    {0, 31, 2, typeid(InvoiceIE), false, false},
    {0, 31, 3, typeid(Invoice), true, true},
    {0, 32, 0, typeid(InvoiceRR), false, false},
    {0, 33, 0, typeid(InvoiceRR), false, false},
    {0, 34, 0, typeid(InvoiceAdvance), false, false},
    {0, 0, 0, typeid(Invoice), true, true},
    {0, 1, 0, typeid(Invoice), true, true},
    {0, 2, 0, typeid(Invoice), true, true},
    {0, 3, 0, typeid(Invoice), true, true},
    {0, 10, 0, typeid(Invoice), true, true},
    {0, 17, 0, typeid(Invoice), true, true},
    {0, 18, 0, typeid(Invoice), true, true},
    {0, 99, 0, typeid(Invoice), true, true},
};

TEST(DocumentFactory, EveryKindGetsItsClassAndOnlyTheQrCodesItPrints)
{
    FakturyPrintSettings settings(nullptr);
    for (const FactoryRow &row : factoryTable) {
        SCOPED_TRACE(testing::Message() << "correction kind " << row.correctionKind << ", type "
                                        << row.type << ", country " << row.country);
        DocumentTypes types(row.type);
        types.correctionKind = row.correctionKind;
        types.country = row.country;
        // Declared before the document because both makers write to them on destruction. The
        // makers raise them while the call's arguments are built, so a flag that is false after
        // the call means the maker was destroyed, not that it never existed.
        bool paymentAlive = false;
        bool ksefAlive = false;
        IMainDocument *document
            = createMainDocument(&settings, types, std::make_unique<LivePaymentQr>(&paymentAlive),
                                 std::make_unique<LiveKsefQr>(&ksefAlive));
        // Stops the test on null, as the typeid below dereferences the pointer.
        ASSERT_TRUE(document);
        // typeid on the dereferenced pointer gives the dynamic class, compared exactly: an
        // InvoiceEU where Invoice is expected fails, even if one derives from the other.
        EXPECT_EQ(std::type_index(typeid(*document)), row.expected) << typeid(*document).name();
        EXPECT_EQ(paymentAlive, row.takesPaymentQr);
        EXPECT_EQ(ksefAlive, row.takesKsefQr);
        // The document's own record is the one it was made from.
        const DocumentTypes &own = document->getItems()->getDocumentTypes();
        EXPECT_EQ(own.correctionKind, row.correctionKind);
        EXPECT_EQ(own.country, row.country);
        // Ends the document while the flags are still in scope. Makers it took over must go with
        // it, so both flags are down for every row, whichever makers were kept.
        document->release();
        EXPECT_FALSE(paymentAlive);
        EXPECT_FALSE(ksefAlive);
    }
}

TEST(DocumentFactory, TheCallersRecordIsCopiedNotShared)
{
    DocumentTypes types(8);
    types.language = 2;
    types.subtype = 7;
    types.title = QStringLiteral("Faktura WDT");
    // Taken before the call, so that a factory writing into the caller's record is noticed.
    const DocumentTypes before = types;
    std::unique_ptr<IMainDocument> document(createMainDocument(nullptr, types));
    EXPECT_TRUE(types.equals(before));
    // Checked separately, so that the result does not depend on equals comparing the language.
    EXPECT_EQ(types.language, before.language);

    // Changes the caller's record after the document exists. If the two shared it, the checks
    // below would read 0, 0 and "changed" instead of 7, 2 and the first title.
    types.subtype = 0;
    types.language = 0;
    types.title = QStringLiteral("changed");
    const DocumentTypes &own = document->getItems()->getDocumentTypes();
    EXPECT_EQ(own.type, 8);
    EXPECT_EQ(own.subtype, 7);
    EXPECT_EQ(own.language, 2);
    EXPECT_EQ(own.title, QStringLiteral("Faktura WDT"));
}

TEST(DocumentFactory, AProFormaKeepsItsFlagAndItsTable)
{
    // The table kind without and with the pro forma flag: type 12, for example, goes from 5 to 4.
    // The plain kinds differ from one another and from 4, so a factory that dropped the flag would
    // fail on each.
    const struct
    {
        int type;
        int tableKind;
        int proFormaTableKind;
    } kinds[] = {{0, 0, 4}, {12, 5, 4}, {32, 1, 4}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.type);
        for (int proForma : {0, 1}) {
            DocumentTypes types(kind.type);
            types.proForma = proForma;
            std::unique_ptr<IMainDocument> document(createMainDocument(nullptr, types));
            // getTableKind is called through AMainDocument, so the cast must succeed before it is
            // used.
            auto *main = dynamic_cast<AMainDocument *>(document.get());
            ASSERT_TRUE(main);
            EXPECT_EQ(document->getItems()->getDocumentTypes().proForma, proForma);
            EXPECT_EQ(main->getTableKind(), proForma ? kind.proFormaTableKind : kind.tableKind);
        }
    }
}

// A number kept in FAKTURY gets the class of its stored type; a number not stored, an
// invoice.
TEST_F(KindPrintoutTest, ForANumberTheStoredTypeChoosesTheClass)
{
    // The stored types all lead to classes other than Invoice, so the fallback cannot pass for a
    // successful lookup. The doubled quote in SQL stores the number P'1.
    for (const char *sql :
         {"INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, RODZAJ, DATA_WYST) VALUES ('R/1', "
          "'V1', 4, '2026-03-01')",
          "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, RODZAJ, DATA_WYST) VALUES ('P''1', "
          "'V1', 7, '2026-03-01')",
          "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, RODZAJ, DATA_WYST) VALUES ('U/1', "
          "'V1', 8, '2026-03-01')",
          "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, RODZAJ, DATA_WYST) VALUES ('RR/1', "
          "'V1', 9, '2026-03-01')"}) {
        const QString error = exec(QString::fromUtf8(sql));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    const struct
    {
        const char *number;
        // P'1 gives Receipt only if the lookup copes with the quote in the number; "none" has no
        // row and falls back to Invoice.
        std::type_index expected;
    } numbers[] = {{"R/1", typeid(Bill)},      {"P'1", typeid(Receipt)},
                   {"U/1", typeid(InvoiceEU)}, {"RR/1", typeid(InvoiceRRLegacy)},
                   {"none", typeid(Invoice)},  {"", typeid(Invoice)}};
    for (const auto &n : numbers) {
        SCOPED_TRACE(n.number);
        std::unique_ptr<IMainDocument> document(
            createMainDocumentForNumber(&settings, QString::fromUtf8(n.number)));
        ASSERT_TRUE(document);
        EXPECT_EQ(std::type_index(typeid(*document)), n.expected);
    }
}

// With the factory installed, a stored correction loads the document it corrects in that
// document's own class.
TEST_F(KindPrintoutTest, ACorrectionLoadsTheCorrectedDocumentInItsClass)
{
    auto bill = make<Bill>(DocumentTypes(4), QStringLiteral("1/03/2026"),
                           {{"Wymiana oleju", 1, 100, "23"}});
    ASSERT_TRUE(bill);
    ASSERT_TRUE(bill->save(false));

    // The number leads to the stored type 4 and so to a Bill, which load then fills from the
    // database.
    std::unique_ptr<IMainDocument> corrected(
        createMainDocumentForNumber(&settings, QStringLiteral("1/03/2026")));
    ASSERT_TRUE(corrected->load(QStringLiteral("1/03/2026"), false));
    // Correction kind 1 with type 4 is the pair that the factory turns into BillCorrection when
    // the correction is loaded below.
    DocumentTypes kind(4);
    kind.correctionKind = 1;
    DocumentItems *items = newDocumentItems();
    // getDocumentTypes returns a reference, so this assignment sets the record inside the items.
    items->getDocumentTypes() = kind;
    IItem *item = items->newItem();
    item->setName(QStringLiteral("Wymiana oleju"));
    item->setQuantity(1);
    // The bill had 100 net, so the corrected state lowers the line by 20.
    item->setNetUnitPrice(80);
    item->setVatRate(QStringLiteral("23"));
    items->add(item);
    items->renumber(true);
    BillCorrection correction(&settings, QStringLiteral("1/03/2026/KOR"), items, bill->getHeader(),
                              Signature(), corrected.get(), QStringLiteral("Rabat"));
    // The test gives up its own hold before save, so the correction has to work from its own
    // reference or copy.
    items->release();
    ASSERT_TRUE(correction.save(false)) << logger.errors.join(u'\n').toStdString();

    // A new object, so that everything checked below comes from load and not from the correction
    // built above.
    std::unique_ptr<IMainDocument> loaded(createMainDocument(&settings, kind));
    ASSERT_TRUE(loaded->load(QStringLiteral("1/03/2026/KOR"), false))
        << logger.errors.join(u'\n').toStdString();
    auto *asCorrection = dynamic_cast<ACorrectionDocument *>(loaded.get());
    ASSERT_TRUE(asCorrection);
    ASSERT_TRUE(asCorrection->getCorrectedDocument());
    // Compared by exact class: a corrected document loaded as a general Invoice would fail here
    // even with the right number.
    EXPECT_EQ(std::type_index(typeid(*asCorrection->getCorrectedDocument())),
              std::type_index(typeid(Bill)));
    EXPECT_EQ(asCorrection->getCorrectedDocument()->getNumber(), QStringLiteral("1/03/2026"));
}

} // namespace

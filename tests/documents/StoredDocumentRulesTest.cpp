#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <Attachment.h>
#include <DocumentDeletion.h>
#include <FbError.h>
#include <FilterPreferences.h>
#include <MessageCatalogue.h>
#include <Statement.h>
#include <StoredDocumentRules.h>
#include <Transaction.h>

// A document KSeF knows is never replaced nor deleted; a loaded document is written only over
// the row it was loaded from; a document naming another is refused once that one is gone; the
// paid amount of vouchers always follows the vouchers that remain.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;

class StoredDocumentRules : public DocumentsDbTest
{
protected:
    // Everything a save or a deletion may change, as one text.
    QString snapshot()
    {
        return scalar(QStringLiteral(
            "SELECT (SELECT LIST(NR_FAKTURY || ':' || NETTO || ':' || COALESCE(UWAGI, '') || ':' "
            "|| COALESCE(STATUS_KSEF, ''), ',') FROM FAKTURY) || '|' || (SELECT "
            "LIST(NR_FAKTURY || NAZWA || ILOSC, ',') FROM WYST_POZYCJE) || '|' || (SELECT "
            "AKTUALNY_NUMER FROM NUMERACJE) || '|' || (SELECT LIST(IDENT || MAGAZYN, ',') FROM "
            "TOWARY) || '|' || (SELECT COUNT(*) FROM FAKTURY_KORYG) FROM RDB$DATABASE"));
    }

    void storeInvoice(const QString &number, double quantity = 3)
    {
        InvoicePtr invoice(makeInvoice(number, 0, {{"T1", "Olej", quantity, 10, "23"}}));
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    }
};

TEST(KnownToKsef, ClaimedSentAndAcceptedAreKnownRefusedAndNeverSentAreNot)
{
    struct Case
    {
        const char *status;
        const char *ksefNumber;
        bool known;
    };
    const Case cases[] = {
        {"Wysłano", "", true},
        {"Oczekuje", "", true},
        {"Przetwarzanie", "", true},
        {"Przyjęto", "", true},
        {"", "5265877635-20260315-0100", true},
        {"Błąd semantyki", "", false},
        {"Nie wysłano", "", false},
        {"", "", false},
        {"Przyjęto ", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isKnownToKsef(QString::fromUtf8(c.status), QString::fromUtf8(c.ksefNumber)),
                  c.known)
            << c.status << '/' << c.ksefNumber;
}

// A number typed over a stored invoice: one KSeF knows is refused without question 8; a
// refused or never-sent one is replaced after "Tak".
TEST_F(StoredDocumentRules, ATypedNumberOfAnInvoiceKsefKnowsIsNeverReplaced)
{
    struct Case
    {
        const char *name;
        const char *status;
        const char *ksefNumber;
        bool ksefKnows;
    };
    const Case cases[] = {
        {"accepted", "Przyjęto", "5265877635-20260315-0100", true},
        {"claimed", "Wysłano", "", true},
        {"pending", "Oczekuje", "", true},
        {"number only", "", "5265877635-20260315-0101", true},
        {"refused", "Błąd semantyki", "", false},
        {"never sent", "Nie wysłano", "", false},
        {"no status", "", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM WYST_POZYCJE")).isEmpty());
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM FAKTURY")).isEmpty());
        storeInvoice(QStringLiteral("1/03/2026"));
        ASSERT_TRUE(exec(QStringLiteral("UPDATE FAKTURY SET STATUS_KSEF = NULLIF('%1', ''), "
                                        "NUMER_KSEF = NULLIF('%2', '')")
                             .arg(QString::fromUtf8(c.status), QString::fromUtf8(c.ksefNumber)))
                        .isEmpty());
        const QString before = snapshot();
        messages.clear();
        if (!c.ksefKnows)
            messages.queueAnswer(mrYes);
        InvoicePtr typed(
            makeInvoice(QStringLiteral("1/03/2026"), 0, {{"T2", "Filtr", 1, 99, "8"}}));
        const bool saved = typed->save(true);
        if (c.ksefKnows) {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(messages.questions().isEmpty()) << "question 8 offered";
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_EQ(messages.texts().at(0), ksefKnownReplaceText(QStringLiteral("1/03/2026"),
                                                                   QString::fromUtf8(c.status)));
            EXPECT_EQ(snapshot(), before);
        } else {
            EXPECT_TRUE(saved) << messages.texts().join(u'\n').toStdString();
            EXPECT_EQ(messages.questions().size(), 1);
            EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(NAZWA) FROM WYST_POZYCJE")),
                      QStringLiteral("Filtr"));
        }
    }
}

// A document loaded for editing ("Popraw") and saved under its own number is written only
// over the row it was loaded from.
TEST_F(StoredDocumentRules, ALoadedDocumentIsWrittenOnlyOverTheRowItWasLoadedFrom)
{
    struct Case
    {
        const char *name;
        const char *otherWorkstation; // what happens to the row between the load and the save
        int refusal;                  // 0 saved, 1 deleted meanwhile, 2 changed, 3 KSeF knows it
    };
    const Case cases[] = {
        {"untouched", "", 0},
        {"vouchers paid meanwhile", "UPDATE FAKTURY SET WPLACONO_KP = 5", 0},
        {"deleted", "DELETE FROM FAKTURY", 1},
        {"renumbered", "UPDATE FAKTURY SET NR_FAKTURY = '9/03/2026'", 1},
        {"changed", "UPDATE FAKTURY SET UWAGI = 'zmiana B'", 2},
        {"claimed for KSeF", "UPDATE FAKTURY SET STATUS_KSEF = 'Wysłano'", 3},
        {"accepted by KSeF", "UPDATE FAKTURY SET STATUS_KSEF = 'Przyjęto', NUMER_KSEF = 'K-1'", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM WYST_POZYCJE")).isEmpty());
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM FAKTURY")).isEmpty());
        storeInvoice(QStringLiteral("1/03/2026"));
        InvoicePtr loaded(makeInvoice(QString(), 0, {}));
        ASSERT_TRUE(loaded->load(QStringLiteral("1/03/2026"), true));
        if (*c.otherWorkstation) {
            ASSERT_TRUE(exec(QString::fromUtf8(c.otherWorkstation)).isEmpty());
        }
        const QString before = snapshot();
        messages.clear();
        loaded->getSignature().setComment(QStringLiteral("zmiana A"));
        const bool saved = loaded->save(false);
        EXPECT_TRUE(messages.questions().isEmpty());
        if (c.refusal == 0) {
            EXPECT_TRUE(saved) << messages.texts().join(u'\n').toStdString();
            EXPECT_EQ(scalar(QStringLiteral("SELECT UWAGI FROM FAKTURY")),
                      QStringLiteral("zmiana A"));
            // The row just stored is the one the next save starts from.
            EXPECT_TRUE(loaded->save(false)) << messages.texts().join(u'\n').toStdString();
            continue;
        }
        EXPECT_FALSE(saved);
        const QString expected = c.refusal == 1 ? deletedMeanwhileText(QStringLiteral("1/03/2026"))
                                 : c.refusal == 2
                                     ? changedMeanwhileText(QStringLiteral("1/03/2026"))
                                     : QString();
        ASSERT_EQ(messages.texts().size(), 1);
        if (c.refusal == 3) {
            EXPECT_TRUE(messages.texts().at(0).contains(QStringLiteral("jest znany KSeF")))
                << messages.texts().at(0).toStdString();
        } else {
            EXPECT_EQ(messages.texts().at(0), expected);
        }
        // Nothing written: not re-created, not counted, no stock taken.
        EXPECT_EQ(snapshot(), before);
    }
}

// The same refusals when the row changes after the save's first look, while it waits: the
// save's own transaction decides on the row it has locked.
TEST_F(StoredDocumentRules, ASaveWaitingForAnotherWorkstationDecidesOnWhatItLocked)
{
    storeInvoice(QStringLiteral("1/03/2026"));
    InvoicePtr loaded(makeInvoice(QString(), 0, {}));
    ASSERT_TRUE(loaded->load(QStringLiteral("1/03/2026"), true));
    // Another workstation deletes the invoice and commits while this save waits for its lock.
    auto other = secondConnection();
    fb::Transaction tx(*other, fb::TransactionOptions::readCommitted(false));
    tx.start();
    {
        fb::Statement items(*other, tx, QStringLiteral("DELETE FROM WYST_POZYCJE"));
        items.execute();
        fb::Statement header(*other, tx, QStringLiteral("DELETE FROM FAKTURY"));
        header.execute();
    }
    std::thread commit([&tx] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        tx.commit();
    });
    const bool saved = loaded->save(false);
    commit.join();
    EXPECT_FALSE(saved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE")), QStringLiteral("0"));
    EXPECT_TRUE(messages.texts().contains(deletedMeanwhileText(QStringLiteral("1/03/2026"))))
        << messages.texts().join(u'\n').toStdString();
}

// A correction of an invoice deleted meanwhile is refused inside its own transaction, naming
// the invoice; a deletion of an invoice whose correction is being saved leaves it in place.
TEST_F(StoredDocumentRules, ACorrectionAndTheDeletionOfItsInvoiceExcludeEachOther)
{
    storeInvoice(QStringLiteral("1/03/2026"));
    InvoicePtr corrected(makeInvoice(QString(), 0, {}));
    ASSERT_TRUE(corrected->load(QStringLiteral("1/03/2026"), true));

    // Deleted before the correction is saved.
    ASSERT_TRUE(deleteStoredDocuments(alFaktury, {QStringLiteral("1/03/2026")}).committed);
    const QString before = snapshot();
    messages.clear();
    CorrectionPtr correction(makeCorrection(QStringLiteral("1/03/2026/KOR"), corrected.get(), 1,
                                            {{"T1", "Olej", 1, 10, "23"}}));
    EXPECT_FALSE(correction->save(true));
    EXPECT_EQ(messages.texts(), QStringList{namedDocumentDeletedText(QStringLiteral("1/03/2026"))});
    EXPECT_EQ(snapshot(), before);

    // Held by a correction being saved on another workstation: the deletion waits, then
    // deletes nothing and says who holds it.
    storeInvoice(QStringLiteral("1/03/2026"));
    auto other = secondConnection();
    fb::Transaction tx(*other, fb::TransactionOptions::readCommitted(false));
    tx.start();
    ASSERT_TRUE(lockStoredDocument(*other, tx, QStringLiteral("FAKTURY"),
                                   QStringLiteral("NR_FAKTURY"), QStringLiteral("1/03/2026")));
    const DocumentDeletionResult result
        = deleteStoredDocuments(alFaktury, {QStringLiteral("1/03/2026")});
    tx.rollback();
    EXPECT_FALSE(result.committed);
    EXPECT_TRUE(result.locked);
    EXPECT_TRUE(result.deleted.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"));
}

// WPLACONO_KP is the smaller of the remaining vouchers' sum and the amount left, whichever
// voucher goes first.
TEST_F(StoredDocumentRules, DeletingVouchersLeavesThePaidAmountOfTheVouchersThatRemain)
{
    struct Case
    {
        const char *name;
        double left;
        QStringList first;
        const char *afterFirst;
        const char *afterBoth;
    };
    const Case cases[] = {
        {"smaller first, enough left", 500, {"1/KP"}, "100", "0"},
        {"bigger first, enough left", 500, {"2/KP"}, "50", "0"},
        {"smaller first, little left", 120, {"1/KP"}, "100", "0"},
        {"bigger first, little left", 40, {"2/KP"}, "40", "0"},
        {"both at once", 120, {"1/KP", "2/KP"}, "0", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM KP")).isEmpty());
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM WYST_POZYCJE")).isEmpty());
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM FAKTURY")).isEmpty());
        storeInvoice(QStringLiteral("1/03/2026"));
        ASSERT_TRUE(exec(QStringLiteral("UPDATE FAKTURY SET POZOSTALO = %1, WPLACONO_KP = "
                                        "MINVALUE(150, %1)")
                             .arg(c.left))
                        .isEmpty());
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES "
                                        "('1/KP', '1/03/2026', 50, '2026-03-15')"))
                        .isEmpty());
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES "
                                        "('2/KP', '1/03/2026', 100, '2026-03-15')"))
                        .isEmpty());
        const QString paid = QStringLiteral("SELECT CAST(WPLACONO_KP AS INTEGER) FROM FAKTURY");
        ASSERT_TRUE(deleteStoredDocuments(alKP, c.first).committed);
        EXPECT_EQ(scalar(paid), QString::fromUtf8(c.afterFirst));
        ASSERT_TRUE(deleteStoredDocuments(alKP, {QStringLiteral("1/KP"), QStringLiteral("2/KP")})
                        .committed);
        EXPECT_EQ(scalar(paid), QString::fromUtf8(c.afterBoth));
    }
}

} // namespace

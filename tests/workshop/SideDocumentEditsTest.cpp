#include "SideDocumentsFixture.h"

#include <AccountingNote.h>
#include <CashRegisterReceipt.h>
#include <CorrectingNote.h>
#include <LedgerRecord.h>
#include <MessageBox.h>
#include <Purchaser.h>
#include <Vendor.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <gtest/gtest.h>

#include <functional>

// A side document loaded into its editor, or named by a typed number and confirmed with the
// replace question, is replaced only while it is stored as the user saw it: changed or
// deleted meanwhile on another workstation, the save writes nothing and says so.

namespace {

class SideDocumentEdits : public SideDocumentsTest
{
protected:
    void SetUp() override
    {
        SideDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        vendor->load(QStringLiteral("V1"), false);
        purchaser->load(QStringLiteral("K1"), false);
        addInvoice(QStringLiteral("FV 1/2026"), 500, 500);
    }

    // A statement of another workstation, committed.
    void elsewhere(const QString &sql)
    {
        auto other = secondConnection();
        fb::Transaction tx(*other);
        tx.start();
        fb::Statement(*other, tx, sql).execute();
        tx.commit();
    }

    // One kind of record: the row stored first, the user's load-and-edit (returning the save
    // of the edit; a save that asks the replace question runs `asked` when it does), and the
    // stored value a save changes.
    struct Kind
    {
        const char *name;
        QString insert;
        QString table;
        QString key;
        QString value;
        std::function<std::function<bool()>()> loadAndEdit;
        // The start of the value the user's edit stores.
        QString edited;
    };

    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
};

TEST_F(SideDocumentEdits, ARecordIsReplacedOnlyWhileStoredAsTheUserSawIt)
{
    const Kind kinds[] = {
        {"ledger entry",
         QStringLiteral("INSERT INTO KSIEGA (NR_KSIEGA, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                        "NR_DOKUMENTU, KWOTA, DATA_WYST, ZDARZENIE, KOL) VALUES ('1/2026', "
                        "'V1', 'K1', 'FZ 7/2026', 50, '2026-03-10', 'Zakup materiałów', '10')"),
         QStringLiteral("KSIEGA"), QStringLiteral("NR_KSIEGA = '1/2026'"),
         QStringLiteral("NR_DOKUMENTU"),
         []() -> std::function<bool()> {
             auto loaded = std::make_shared<LedgerRecord>();
             EXPECT_TRUE(loaded->load(QStringLiteral("1/2026")));
             return [loaded] {
                 // The ledger tab builds the entry anew from its controls.
                 LedgerRecord edited(loaded->getVendorId(), loaded->getPurchaserId(),
                                     loaded->getNumber(), QStringLiteral("FZ 8/2026"),
                                     loaded->getEconomicEvent(), loaded->getColumn(), 0,
                                     loaded->getIssueDate());
                 edited.setAmountInGrosze(7500);
                 edited.setLoadedFrom(*loaded);
                 const bool saved = edited.post();
                 *loaded = edited;
                 return saved;
             };
         },
         QStringLiteral("FZ 8/2026")},
        {"accounting note",
         QStringLiteral("INSERT INTO NOTYKSG (NR_NK, WYSTAWCA, ODBIORCA, UZNAJE, OBCIAZA, TRESC, "
                        "DATA_WY) VALUES ('1/NK', 'V1', 'K1', 0, 100, 'Kara umowna', "
                        "'2026-03-15')"),
         QStringLiteral("NOTYKSG"), QStringLiteral("NR_NK = '1/NK'"), QStringLiteral("TRESC"),
         [this]() -> std::function<bool()> {
             auto loaded = std::make_shared<AccountingNote>(&settings);
             EXPECT_TRUE(loaded->load(QStringLiteral("1/NK")));
             return [this, loaded] {
                 // The editor builds the note anew from its controls, handing on the row.
                 AccountingNote edited(&settings, loaded->getNumber(), loaded->getVendor(),
                                       loaded->getPurchaser(), 0, 120,
                                       QStringLiteral("Kara umowna, odsetki"),
                                       loaded->getDate());
                 edited.setLoadedRow(loaded->loadedRow());
                 const bool saved = edited.post();
                 loaded->setLoadedRow(edited.loadedRow());
                 return saved;
             };
         },
         QStringLiteral("Kara umowna, odsetki")},
        {"correcting note",
         QStringLiteral("INSERT INTO FAKTURY_NOTY (NR_NOTY, TRESCPRZED, TRESCPO, DATA_WYST, "
                        "NR_FAKTURY, TYP) VALUES ('1/NKOR', 'Nowak SA', 'Nowak S.A.', "
                        "'2026-03-15', 'FV 1/2026', 0)"),
         QStringLiteral("FAKTURY_NOTY"), QStringLiteral("NR_NOTY = '1/NKOR'"),
         QStringLiteral("TRESCPO"),
         [this]() -> std::function<bool()> {
             auto note = std::make_shared<CorrectingNote>(&settings);
             EXPECT_TRUE(note->load(QStringLiteral("1/NKOR"), true));
             return [note] {
                 note->setTextAfter(QStringLiteral("Nowak Spółka Akcyjna"));
                 return note->post();
             };
         },
         QStringLiteral("Nowak Spółka Akcyjna")},
        {"cash-in voucher",
         QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA, MIEJSCE) VALUES ('1/KP', "
                        "'FV 1/2026', 10, '2026-03-15', 'Łódź')"),
         QStringLiteral("KP"), QStringLiteral("ID = '1/KP'"), QStringLiteral("KWOTA"),
         [this]() -> std::function<bool()> {
             // A typed number of a stored voucher: question 8 stands for the load.
             return [this] {
                 CashRegisterReceipt voucher(QStringLiteral("1/KP"), QStringLiteral("FV 1/2026"),
                                             vendor.get(), purchaser.get(),
                                             QDate(2026, 3, 15), QDate(2026, 3, 1),
                                             QStringLiteral("Łódź"), QStringLiteral("zł"), 75, 0);
                 return voucher.post();
             };
         },
         QStringLiteral("75")},
    };
    struct Case
    {
        const char *name;
        // What the other workstation does between the load and the save; empty: nothing.
        const char *other;
        bool saved;
        const char *told;
    };
    const Case cases[] = {
        {"unchanged", "", true, nullptr},
        {"changed there", "UPDATE %1 SET %3 = %3 || '' WHERE %2", true, nullptr},
        {"changed there", "UPDATE %1 SET %3 = '%4' WHERE %2", false,
         "został w tym czasie zmieniony na innym stanowisku"},
        {"deleted there", "DELETE FROM %1 WHERE %2", false,
         "został w tym czasie usunięty na innym stanowisku"},
    };
    for (const Kind &kind : kinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.name + ", " + c.other);
            exec(QStringLiteral("DELETE FROM %1").arg(kind.table));
            ASSERT_EQ(exec(kind.insert), QString());
            // For the voucher the other workstation acts while question 8 is asked; for the
            // records loaded into an editor between the load and the save.
            const QString otherSql
                = QString::fromUtf8(c.other)
                      .arg(kind.table, kind.key, kind.value,
                           kind.value == QLatin1String("KWOTA") ? QStringLiteral("33")
                                                                : QStringLiteral("tam"));
            const QString otherValue = kind.value == QLatin1String("KWOTA")
                                           ? QStringLiteral("33")
                                           : QStringLiteral("tam");
            const QuestionPresenter previous = setQuestionPresenter([&](const QuestionRequest &) {
                if (!otherSql.isEmpty() && kind.table == QLatin1String("KP"))
                    elsewhere(otherSql);
                return int(mrYes);
            });
            messages.clear();
            const std::function<bool()> save = kind.loadAndEdit();
            if (!otherSql.isEmpty() && kind.table != QLatin1String("KP"))
                elsewhere(otherSql);
            const bool saved = save();
            setQuestionPresenter(previous);
            EXPECT_EQ(saved, c.saved);
            const QString stored = scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                              .arg(kind.value, kind.table, kind.key));
            if (c.told) {
                ASSERT_FALSE(messages.texts().isEmpty());
                EXPECT_TRUE(messages.texts().last().contains(QString::fromUtf8(c.told)))
                    << messages.texts().last().toStdString();
                if (QByteArray(c.name) == QByteArray("deleted there"))
                    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind.table)),
                              QStringLiteral("0"));
                else
                    EXPECT_TRUE(stored.startsWith(otherValue)) << stored.toStdString();
            } else {
                EXPECT_TRUE(messages.texts().isEmpty())
                    << messages.texts().join(u'|').toStdString();
                EXPECT_TRUE(stored.startsWith(kind.edited)) << stored.toStdString();
            }
            // The same edit saved again: over its own save it goes through; after a deletion
            // it is stored anew; after another workstation's change it is refused again, but a
            // voucher's question 8 then asks about the voucher as it is now.
            messages.clear();
            messages.setDefaultAnswer(mrYes);
            const bool again = save();
            messages.setDefaultAnswer(mrNo);
            EXPECT_EQ(again, c.saved || QByteArray(c.name) == QByteArray("deleted there")
                                 || kind.table == QLatin1String("KP"))
                << messages.texts().join(u'|').toStdString();
        }
    }
}

} // namespace

/*
 * Checks correcting notes against a test database: how a note builds its item lines from the
 * corrected invoice, how it is posted, loaded, listed and printed. The set-up loads a vendor and a
 * purchaser and stores a sales invoice and a purchase invoice with their items; the tests then
 * build notes on either one, type 0 for sales and type 1 for purchase. Results are judged by the
 * stored rows, the messages shown and the printout. Posting also moves a number counter, so the
 * value expected of it depends on how many notes were posted before.
 */
#include "SideDocumentsFixture.h"

#include <CorrectingNote.h>
#include <Purchaser.h>
#include <DataAccess.h>
#include <Vendor.h>

#include <gtest/gtest.h>

namespace {

class CorrectingNotes : public SideDocumentsTest
{
protected:
    void SetUp() override
    {
        SideDocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        vendor->load(QStringLiteral("V1"), false);
        purchaser->load(QStringLiteral("K1"), false);
        addInvoice(QStringLiteral("FV 1/2026"), 123, 123);
        // The items of the sales invoice go in as LP 2, then LP 1, so that insertion order and LP
        // order differ.
        for (const char *sql :
             {"INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, PKWIU, KLASA, OPIS) VALUES ('FV "
              "1/2026', 2, 'Filtr', '', 'B', '')",
              "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, PKWIU, KLASA, OPIS) VALUES ('FV "
              "1/2026', 1, 'Olej', '19.20', 'A', 'syntetyczny')",
              "INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
              "WALUTA) VALUES ('Z 7/2026', 'V1', 'K1', '2026-03-02', 'EUR')",
              "INSERT INTO POZYCJE_ZAK (NR_FAKTURY, LP, NAZWA, PKWIU, KLASA) VALUES ('Z 7/2026', "
              "1, 'Opony', '22.11', 'C')"}) {
            const QString error = exec(QString::fromUtf8(sql));
            // exec returns an empty text on success. A failed insert ends the set-up, and the test
            // body does not run.
            ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
        }
    }

    std::unique_ptr<CorrectingNote> note(const QString &invoice, int type,
                                         const QString &number = QString())
    {
        return std::make_unique<CorrectingNote>(&settings, vendor.get(), purchaser.get(), number,
                                                invoice, QString(), QString(), QDate(2026, 3, 15),
                                                QDate(2026, 3, 1), type);
    }
    // The next number of the 'standard' series: 1 before a note is posted, 3 after two.
    QString counter()
    {
        return scalar("SELECT NRNOTYKOR FROM NUMERACJE WHERE ID_NUMERACJI = 'standard'");
    }

    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
};

TEST_F(CorrectingNotes, ItemLinesFollowTheDocumentsOrder)
{
    // LP 1 comes first although it was stored second. Empty PKWIU and OPIS leave no label behind,
    // so 'Filtr' gets only its class.
    EXPECT_EQ(note(QStringLiteral("FV 1/2026"), 0)->getItemLines(),
              (QStringList{QStringLiteral("Olej\r\nPKWIU: 19.20, klasa: A\r\nOpis: syntetyczny"),
                           QStringLiteral("Filtr\r\nKlasa: B")}));
    EXPECT_EQ(note(QStringLiteral("Z 7/2026"), 1)->getItemLines(),
              QStringList{QStringLiteral("Opony\r\nPKWIU: 22.11, klasa: C")});
    // An apostrophe would end a quoted SQL text early if the number were pasted into it; here it
    // is just an unknown invoice with no lines.
    EXPECT_TRUE(note(QStringLiteral("O'Hara 1"), 0)->getItemLines().isEmpty());
}

TEST_F(CorrectingNotes, NotesForASalesAndAPurchaseInvoiceAreStoredAndLoadedWithTheirLines)
{
    for (const auto &[invoice, type, number] :
         {std::tuple{"FV 1/2026", 0, "1/03/2026"}, std::tuple{"Z 7/2026", 1, "2/03/2026"}}) {
        auto made = note(QString::fromUtf8(invoice), type, QString::fromUtf8(number));
        // Spaces and the line break around the text are dropped; the space inside it stays.
        made->setTextBefore(QStringLiteral("  Nowak SA \n"));
        made->setTextAfter(QStringLiteral("Nowak S.A."));
        ASSERT_TRUE(made->post()) << logger.errors.join(u'\n').toStdString();
        // A second object, given only the settings, makes sure that the compared values come from
        // the database.
        CorrectingNote loaded(&settings);
        ASSERT_TRUE(loaded.load(QString::fromUtf8(number), true));
        EXPECT_EQ(loaded.getType(), type);
        EXPECT_EQ(loaded.getTextBefore(), QStringLiteral("Nowak SA"));
        EXPECT_EQ(loaded.getItemLines(), made->getItemLines());
        EXPECT_EQ(loaded.getCurrencyText(), type == 1 ? QStringLiteral("EUR") : QStringLiteral("zł"));
    }
    EXPECT_EQ(counter(), QStringLiteral("3"));
}

TEST_F(CorrectingNotes, AStoredZeroTypeIsLookedUpAgainAndUnknownTypesAreRefused)
{
    // Type 0 says sales, but this number exists only among the purchase invoices, so loading has
    // to find it there and report type 1.
    exec(QStringLiteral("INSERT INTO FAKTURY_NOTY (NR_NOTY, DATA_WYST, NR_FAKTURY, TYP) VALUES "
                        "('N1', '2026-03-15', 'Z 7/2026', 0)"));
    exec(QStringLiteral("INSERT INTO FAKTURY_NOTY (NR_NOTY, DATA_WYST, NR_FAKTURY, TYP) VALUES "
                        "('N2', '2026-03-15', 'FV 1/2026', 2)"));
    exec(QStringLiteral("INSERT INTO FAKTURY_NOTY (NR_NOTY, DATA_WYST, NR_FAKTURY, TYP) VALUES "
                        "('N3', '2026-03-15', 'GONE 1', 0)"));
    CorrectingNote purchase(&settings);
    ASSERT_TRUE(purchase.load(QStringLiteral("N1"), true));
    EXPECT_EQ(purchase.getType(), 1);
    // N2 names an existing invoice, so type 2 alone gets it refused; N3 has a usable type but its
    // invoice is in neither table.
    for (const char *number : {"N2", "N3"}) {
        messages.clear();
        CorrectingNote refused(&settings);
        EXPECT_FALSE(refused.load(QString::fromLatin1(number), true));
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Nie znaleziono dokumentu korygowanego.")});
    }
}

TEST_F(CorrectingNotes, TextsOverTheColumnAreRefusedAndNothingIsWritten)
{
    auto made = note(QStringLiteral("FV 1/2026"), 0, QStringLiteral("1/03/2026"));
    // The limit is 250 characters: 251 are refused here, and the last post of this test succeeds
    // with exactly 250.
    made->setTextBefore(QString(251, u'x'));
    EXPECT_FALSE(made->post());
    EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("Treść korygowana")))
        << messages.texts().last().toStdString();
    made->setTextBefore(QString(250, u'x'));
    made->setTextAfter(QString(600, u'y'));
    EXPECT_FALSE(made->post());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FAKTURY_NOTY"), QStringLiteral("0"));
    // A refused post must not use up a number, or the series would have a gap.
    EXPECT_EQ(counter(), QStringLiteral("1"));
    made->setTextAfter(QStringLiteral("ok"));
    EXPECT_TRUE(made->post());
}

TEST_F(CorrectingNotes, ListOrderNamesOnlyColumns)
{
    // B/1 is stored before A/1, so A/1 as the first row below shows sorting by NR_NOTY and not by
    // insertion.
    ASSERT_TRUE(note(QStringLiteral("FV 1/2026"), 0, QStringLiteral("B/1"))->post());
    ASSERT_TRUE(note(QStringLiteral("FV 1/2026"), 0, QStringLiteral("A/1"))->post());
    CorrectingNote::setListOrder(QStringLiteral("nr_noty desc; DELETE FROM FAKTURY_NOTY"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FAKTURY_NOTY"), QStringLiteral("2"));
    CorrectingNote::setListOrder(QStringLiteral("NR_NOTY"));
    DataAccessI::Ptr rows = DataAccessI::openQueryAccess(26, QString(), false);
    ASSERT_TRUE(rows);
    rows->first();
    EXPECT_EQ(rows->getString(QStringLiteral("NR_NOTY")).trimmed(), QStringLiteral("A/1"));
    EXPECT_TRUE(CorrectingNote::existsForInvoice(QStringLiteral("FV 1/2026")));
    EXPECT_FALSE(CorrectingNote::existsForInvoice(QStringLiteral("O'Hara")));
}

TEST_F(CorrectingNotes, PrintoutOfAPurchaseNoteSwapsTheParties)
{
    auto sales = note(QStringLiteral("FV 1/2026"), 0, QStringLiteral("1/03/2026"));
    sales->setTextBefore(QStringLiteral("Nowak SA"));
    sales->setTextAfter(QStringLiteral("Nowak S.A."));
    const QString file = print(*sales, QStringLiteral("CorrectingNote"));
    EXPECT_EQ(printed(rtFrxCorrectingNote, "MemoSellerBoldData"),
              QStringLiteral("Auto-Serwis Zażółć"));
    EXPECT_EQ(printed(rtFrxCorrectingNote, "MemoBefore"), QStringLiteral("Nowak SA"));
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("FV 1/2026 z dnia 01.03.2026")));
    // Slashes, the space and the dots become underscores, with none left at the end: 'Nowak S.A.'
    // turns into 'Nowak_S_A'.
    EXPECT_EQ(sales->fileName(), QStringLiteral("Nota_korygująca_1_03_2026_Nowak_S_A"));

    auto purchase = note(QStringLiteral("Z 7/2026"), 1, QStringLiteral("2/03/2026"));
    // On a purchase note the vendor's own firm is the buyer, so its name moves from the seller's
    // box to the purchaser's.
    print(*purchase, QString());
    EXPECT_EQ(printed(rtFrxCorrectingNote, "MemoPurchaserBoldData"),
              QStringLiteral("Auto-Serwis Zażółć"));
}

} // namespace

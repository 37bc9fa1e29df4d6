/*
 * Exercises the storage of issuers: saving with and without a history row, refusals, removal,
 * pictures, and copying between customers and issuers. Saving a used issuer with 1 keeps the old
 * row under its ident plus the clock's time and points the invoice's second reference to it, while
 * 2 writes in place. Numbering schemes, bank accounts and pictures live in tables of their own, so
 * several tests count those rows to see that nothing is stored too early or deleted while still in
 * use.
 */
#include "PartiesDbFixture.h"
#include "PartyBuilders.h"

#include <ImageHandler.h>
#include <PartyPrintRecords.h>
#include <Purchaser.h>
#include <Vendor.h>

#include <QImage>

namespace {

class VendorStorageTest : public PartiesDbTest
{};

TEST_F(VendorStorageTest, PeselKeepsItsLeadingZeros)
{
    struct Case
    {
        QString pesel;
        QString birthDate;
    };
    // Born 2002-07-08: stored as a BIGINT the number loses its leading zero.
    const std::vector<Case> cases{
        {"02270803624", "2002-07-08"}, {"85010112345", "1985-01-01"}, {"", ""}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pesel.toStdString());
        const QString ident = QStringLiteral("P%1").arg(n++);
        Vendor v = makeVendor({.ident = ident, .pesel = c.pesel});
        ASSERT_TRUE(v.save(0));
        Vendor loaded;
        ASSERT_TRUE(loaded.load(ident, true));
        EXPECT_EQ(loaded.getPesel(), c.pesel);
        // The first six digits give the date, with 20 added to the month for births from 2000 to
        // 2099: 022708 is year 02, month 27 - 20 = 7, day 8, while 850101 is plainly 1985-01-01.
        EXPECT_EQ(loaded.getBirthDateFromPesel(), c.birthDate);
    }
    // Ten digits remain in the table, so load has to pad the number back to eleven, yet an empty
    // PESEL must not come back as zeros.
    EXPECT_EQ(scalar("SELECT PESEL FROM SPRZEDAWCY WHERE IDENT = 'P0'"), "2270803624");
}

TEST_F(VendorStorageTest, PrintedChangeOfUsedIssuerKeepsOldRowForItsDocuments)
{
    ASSERT_TRUE(makeVendor({.ident = "ABC", .phone = "111"}).save(0));
    exec("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY) VALUES ('1/2026', 'ABC')");
    exec("INSERT INTO NOTYKSG (NR_NK, WYSTAWCA) VALUES ('N1', 'ABC')");
    Vendor loaded;
    ASSERT_TRUE(loaded.load("ABC", true));
    loaded.setStoredIdent("ABC");
    Vendor edited = makeVendor({.ident = "ABD", .phone = "222", .storedIdent = "ABC"});
    ASSERT_EQ(loaded.differs(edited), 1);
    ASSERT_TRUE(edited.save(1));
    // The history name is built from the stored ident ABC, not from the new ABD. The invoice's
    // first reference and the note's WYSTAWCA follow the rename, while the invoice's second
    // reference keeps the old data within reach.
    const QString history = "ABC2026-03-05 14:07:30";
    EXPECT_EQ(rows("SELECT IDENT, TELEFON, WIDOCZNY FROM SPRZEDAWCY ORDER BY WIDOCZNY"),
              QStringList({history + "|111|0", "ABD|222|1"}));
    EXPECT_EQ(rows("SELECT ID_SPRZEDAWCY, ID_SPRZEDAWCY2 FROM FAKTURY"),
              QStringList{"ABD|" + history});
    EXPECT_EQ(rows("SELECT WYSTAWCA FROM NOTYKSG"), QStringList{"ABD"});

    // Mail templates and notes do not reach documents: overwritten in place.
    Vendor note = makeVendor({.ident = "ABD", .phone = "222", .note = "x", .storedIdent = "ABD"});
    ASSERT_TRUE(note.save(2));
    EXPECT_EQ(count("SPRZEDAWCY"), 2);
}

TEST_F(VendorStorageTest, RefusedSaves)
{
    ASSERT_TRUE(makeVendor({.ident = "V"}).save(0));
    struct Case
    {
        const char *name;
        Vendor vendor;
        QString message;
    };
    // A PESEL with a letter cannot go into a BIGINT column; that case ends in the general failure
    // message, and the count below shows that no row stayed.
    const std::vector<Case> cases{
        {"no numbering", makeVendor({.ident = "N", .numeration = ""}),
         "Proszę wybrać ID numeracji."},
        {"taken", makeVendor({.ident = "V"}), "Sprzedawca o takim identyfikatorze już istnieje."},
        {"PESEL not a number", makeVendor({.ident = "Q", .pesel = "12a"}),
         "Wystąpił błąd podczas zapisywania.\nProszę sprawdzić wprowadzone dane i spróbować "
         "ponownie."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder recorder;
        Vendor v = c.vendor;
        EXPECT_FALSE(v.save(1));
        EXPECT_EQ(recorder.texts(), QStringList{c.message});
        EXPECT_EQ(count("SPRZEDAWCY"), 1);
    }
}

// An edit refused because another workstation changed the issuer meanwhile stores nothing,
// not even the new numbering scheme it would have brought.
TEST_F(VendorStorageTest, AnEditRefusedAsChangedMeanwhileStoresNoNewScheme)
{
    ASSERT_TRUE(makeVendor({.ident = "ABC", .phone = "111"}).save(0));
    Vendor loaded;
    ASSERT_TRUE(loaded.load("ABC", true));
    exec("UPDATE SPRZEDAWCY SET TELEFON = '999' WHERE IDENT = 'ABC'");
    Vendor edited
        = makeVendor({.ident = "ABC", .phone = "222", .storedIdent = "ABC", .numeration = "nowa"});
    // Gives the edit the state it was started from, against which save can tell that the phone
    // went from 111 to 999 in the meantime.
    edited.setLoadedFrom(loaded);
    // Only asks for the scheme to be stored; its row in NUMERACJE is to appear together with the
    // issuer or not at all.
    edited.createNumerationWithSave();
    MessageRecorder recorder;
    EXPECT_FALSE(edited.save(0));
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts().first().contains("został w tym czasie zmieniony"))
        << recorder.texts().first().toStdString();
    EXPECT_EQ(rows("SELECT TELEFON FROM SPRZEDAWCY WHERE IDENT = 'ABC'"), QStringList{"999"});
    EXPECT_EQ(count("NUMERACJE", "ID_NUMERACJI = 'nowa'"), 0);
}

TEST_F(VendorStorageTest, RemovalHidesUsedIssuersAndPurgesPicturesOfDeletedOnes)
{
    ImageHandler logo("logo", "", QImage(4, 4, QImage::Format_RGB32), 1);
    ASSERT_TRUE(logo.save());
    const int logoId = scalar("SELECT MAX(ID) FROM IMAGES").toInt();
    ASSERT_TRUE(makeVendor({.ident = "FREE", .logo = logoId}).save(0));
    ASSERT_TRUE(makeVendor({.ident = "USED", .logo = logoId}).save(0));
    // USED is named only by the history reference, which must count as use just as the first one
    // does.
    exec("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY2) VALUES ('1/2026', 'USED')");
    // The picture was removed in the picture manager while both issuers still used it.
    exec(QStringLiteral("UPDATE IMAGES SET DELETED = 1 WHERE ID = %1").arg(logoId));

    EXPECT_TRUE(Vendor::remove({"USED", "FREE"}, true));
    // FREE had no documents and is gone. USED stays and still names the picture, so the picture's
    // row has to stay too, although it is marked as deleted.
    EXPECT_EQ(rows("SELECT IDENT, USUNIETY FROM SPRZEDAWCY"), QStringList{"USED|1"});
    EXPECT_EQ(count("IMAGES"), 1) << "still used by the hidden issuer";
    EXPECT_FALSE(Vendor::remove({"MISSING"}, true));

    // An accounting note names its issuer in a column of its own: the issuer stays, hidden.
    ASSERT_TRUE(makeVendor({.ident = "NOTED", .logo = 0}).save(0));
    exec("INSERT INTO NOTYKSG (NR_NK, WYSTAWCA, ODBIORCA) VALUES ('1/NK', 'NOTED', 'K')");
    EXPECT_TRUE(Vendor::remove({"NOTED"}, false));
    EXPECT_EQ(scalar("SELECT USUNIETY FROM SPRZEDAWCY WHERE IDENT = 'NOTED'"), "1");
}

TEST_F(VendorStorageTest, ReplacingAPictureTouchesOnlyThatIssuersRows)
{
    // In a LIKE pattern _ stands for any one character, so A_B would also catch AXB, and a plain
    // prefix search would catch A_BC. Only the ident itself and the ident followed by a time
    // belong to the same issuer.
    for (const char *ident : {"A_B", "A_B2025-01-31 10:00:00", "AXB", "AXB2025-01-31 10:00:00",
                              "A_BC", "O'K", "O'K2025-01-31 10:00:00"})
        exec(
            QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, LOGO_IMG, WIDOCZNY) VALUES ('%1', 0, 1)")
                .arg(QString::fromUtf8(ident).replace("'", "''")));
    Vendor::replaceImageEverywhere("A_B", 7, 1);
    Vendor::replaceImageEverywhere("O'K", 8, 1);
    // Sorted in Qt on both sides because the database's collation may place _ and ' differently.
    QStringList result = rows("SELECT IDENT, LOGO_IMG FROM SPRZEDAWCY");
    QStringList expected{
        "AXB|0", "AXB2025-01-31 10:00:00|0", "A_B|7", "A_B2025-01-31 10:00:00|7", "A_BC|0",
        "O'K|8", "O'K2025-01-31 10:00:00|8"};
    result.sort();
    expected.sort();
    EXPECT_EQ(result, expected);
    Vendor::replaceImageEverywhere("A_B", 7, 3);
    EXPECT_EQ(messages.texts(), QStringList{"Nie udało się podmienić obrazka"});
}

TEST_F(VendorStorageTest, CopyOfCustomerStoresItsAccountOnlyWithTheIssuer)
{
    // Emptied so that the standard row found at the end must come from saving the copy.
    exec("DELETE FROM NUMERACJE");
    Purchaser customer = makePurchaser({.ident = "X", .bankName = "PKO", .bankNumber = "12 3456"});
    ASSERT_TRUE(customer.save(0));
    // X and X_1 are both taken among the issuers, so the copy gets the next free name, X_2.
    ASSERT_TRUE(makeVendor({.ident = "X", .numeration = "standard"}).save(0));
    exec("INSERT INTO SPRZEDAWCY (IDENT, WIDOCZNY) VALUES ('X_1', 1)");

    {
        // The scope ends before the counts, so they also cover anything the destructor might
        // write. Assigning only prepares the account, named bank1_ plus the issuer's ident.
        Vendor abandoned;
        abandoned.assignFromPurchaser(customer);
        EXPECT_EQ(abandoned.getIdent(), "X_2");
        EXPECT_EQ(abandoned.getMainBank().getIdent(), "bank1_X_2");
    }
    EXPECT_EQ(count("KONTO_BANKOWE"), 0) << "an issuer never saved leaves no account";
    EXPECT_EQ(count("NUMERACJE"), 0);

    Vendor copy;
    copy.assignFromPurchaser(customer);
    ASSERT_TRUE(copy.save(2));
    EXPECT_EQ(rows("SELECT IDENT, ID_NUMERACJI, ID_BANK_POD FROM SPRZEDAWCY WHERE IDENT = 'X_2'"),
              QStringList{"X_2|standard|bank1_X_2"});
    EXPECT_EQ(rows("SELECT ID_BANKU, NAZWA, NUMER FROM KONTO_BANKOWE"),
              QStringList{"bank1_X_2|PKO|12 3456"});
    // Every counter starts at 1: the first document of each series is number 1, not 0.
    EXPECT_EQ(rows("SELECT ID_NUMERACJI, FORMAT, AKTUALNY_NUMER, NRPARAGONU, NRZLECENIA, "
                   "NR_KP, NR_KORYGUJACE_RR, NOWY_MIESIAC, WSP_UNIJNE_PODST FROM NUMERACJE"),
              QStringList{"standard|#N/#MM/#YYYY|1|1|1|1|1|0|0"});

    Purchaser plain = makePurchaser({.ident = "Y"});
    Vendor withoutBank;
    withoutBank.assignFromPurchaser(plain);
    // A customer without bank data leaves the account ident empty, so the copy names no account.
    EXPECT_TRUE(withoutBank.getMainBank().getIdent().isEmpty());
}

TEST_F(VendorStorageTest, CopySuffixNeverOverflowsTheIdentColumn)
{
    const QString longIdent(100, QLatin1Char('L'));
    ASSERT_TRUE(makePurchaser({.ident = longIdent}).save(0));
    ASSERT_TRUE(makeVendor({.ident = longIdent}).save(0));
    Vendor vendor;
    ASSERT_TRUE(vendor.load(longIdent, true));
    Purchaser copy;
    copy.assignFromVendor(vendor);
    // The suffix _1 needs two characters, so the base is cut to 98: 98 + 2 = 100, the column's
    // limit.
    EXPECT_EQ(copy.getIdent(), QString(98, QLatin1Char('L')) + "_1");
    EXPECT_TRUE(copy.save(2));
    EXPECT_EQ(count("KONTRAHENCI"), 2);
}

TEST_F(VendorStorageTest, AccountTextsByCurrency)
{
    const Bank main("M", "Main", "1", "", "", "M");
    const Bank second("S", "Second", "2", "", "", "S");
    const Bank foreign("F", "Foreign", "3", "", "", "F");
    // Fixes everything except what the choice of account depends on: the flag for a foreign
    // account, the flag for two accounts, and the main and foreign banks themselves.
    const auto vendor
        = [&](bool foreignFlag, bool two, const Bank &mainBank, const Bank &foreignBank) {
              return Vendor(mainBank, second, foreignBank, Address(), IdentityCard(), "V",
                            "standard", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                            "", MailTexts(), MailTexts(), "", "", "", "", 0, 0, 0, 0, false, false,
                            false, foreignFlag, two, false, 0);
          };
    const QString bullet = QStringLiteral(" \u2022 ");
    struct Case
    {
        const char *name;
        Vendor vendor;
        QString currency;
        std::pair<QString, QString> texts;
    };
    // With EUR, the flag on and an ident in the foreign bank, that account stands alone. If its
    // ident is missing, the main account takes its place, still without the second. Otherwise main
    // and second come as a pair, and without a main ident both texts are empty even though the
    // second account is filled.
    const std::vector<Case> cases{
        {"euro with foreign account",
         vendor(true, true, main, foreign),
         "EUR",
         {"Foreign" + bullet + "3", ""}},
        {"euro without foreign ident",
         vendor(true, true, main, Bank()),
         "EUR",
         {"Main" + bullet + "1", ""}},
        {"zloty",
         vendor(true, true, main, foreign),
         "zł",
         {"Main" + bullet + "1", "Second" + bullet + "2"}},
        {"euro, foreign off",
         vendor(false, true, main, foreign),
         "EUR",
         {"Main" + bullet + "1", "Second" + bullet + "2"}},
        {"no main ident", vendor(true, true, Bank(), foreign), "zł", {"", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.vendor.getBankAccountTexts(c.currency, true), c.texts);
    }
}

TEST_F(VendorStorageTest, EnvelopeLogoOfLiveAndHistoryRows)
{
    ImageHandler logo("logo", "", QImage(4, 4, QImage::Format_RGB32), 1);
    ASSERT_TRUE(logo.save());
    const int id = scalar("SELECT MAX(ID) FROM IMAGES").toInt();
    ASSERT_TRUE(makeVendor({.ident = "L", .logo = id}).save(0));
    // Both rows name the same picture, marked as deleted below. The live issuer then goes without
    // a logo, while the history row, invisible and with D_LOGO set, still delivers it.
    exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, LOGO_IMG, D_LOGO, WIDOCZNY) VALUES "
                        "('L2025-01-01 10:00:00', %1, 1, 0)")
             .arg(id));
    exec(QStringLiteral("UPDATE IMAGES SET DELETED = 1 WHERE ID = %1").arg(id));
    for (const auto &[ident, hasLogo] :
         {std::pair{QStringLiteral("L"), false}, {QStringLiteral("L2025-01-01 10:00:00"), true}}) {
        Vendor v;
        ASSERT_TRUE(v.load(ident, true));
        Envelope::Sender sender;
        v.fillEnvelopeSender(sender);
        EXPECT_EQ(!sender.logo.isEmpty(), hasLogo) << ident.toStdString();
    }
}

} // namespace

/*
 * Tests stored pictures and the lists of customers, goods and issuers, mostly against the
 * fixture's database. Picture tests go from raw bytes through loading and size limits to saving,
 * marking as deleted and final removal. List tests insert rows with SQL, then compare the row
 * counts or combo texts that the classes produce from them. Sort column, filter group, default
 * customer and the list read ahead are set through static calls, so tests that change such
 * settings put them back before they end.
 */
#include "PartiesDbFixture.h"
#include "PartyBuilders.h"

#include <Attachment.h>
#include <DataAccess.h>
#include <ImageHandler.h>
#include <Purchaser.h>
#include <Transaction.h>
#include <Vendor.h>
#include <Ware.h>

#include <TComboBoxSmartPurchaser.h>
#include <TavComboBox.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>

namespace {

class ImagesAndListsTest : public PartiesDbTest
{
protected:
    // Returns the path of a new file in the temporary folder. The file object closes on return, so
    // the bytes are on disk before the caller opens the path. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray jpeg()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(&buffer, "JPG");
        return bytes;
    }
    // A PNG that claims 20000 x 20000 pixels in its header.
    static QByteArray hugePng()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A real one-pixel PNG supplies valid chunks, so only the size fields and their checksum
        // need changing.
        QImage(1, 1, QImage::Format_RGB32).save(&buffer, "PNG");
        // The IHDR chunk: type at byte 12, width and height at 16 and 20, its CRC at 29.
        uchar *data = reinterpret_cast<uchar *>(bytes.data());
        // PNG stores its integers in big-endian order, whatever the order of the machine.
        qToBigEndian<quint32>(20000, data + 16);
        qToBigEndian<quint32>(20000, data + 20);
        quint32 crc = 0xFFFFFFFFu;
        // The checksum covers the chunk type and its 13 data bytes, 12 to 28, but not the length
        // field before them. Left unpatched, it would mark the header as corrupt, and a reader
        // that checks it would never get to the claimed size.
        for (int i = 12; i < 29; ++i) {
            crc ^= data[i];
            // One step of the reflected CRC-32. The term 0u - (crc & 1u) is all ones when the low
            // bit is set and zero otherwise, so the polynomial is applied without a branch.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        qToBigEndian<quint32>(crc ^ 0xFFFFFFFFu, data + 29);
        return bytes;
    }
};

TEST_F(ImagesAndListsTest, PicturesFromFiles)
{
    const QByteArray good = jpeg();
    struct Case
    {
        const char *name;
        QString file;
        QByteArray bytes;
        bool loads;
        QString message;
    };
    const QString unreadable = "Błąd podczas wczytywania obrazu. Wybierz plik z rozszerzeniem "
                               "\".bmp\" lub \".jpg\".";
    // The last two cases hold the same bytes and differ in the extension: ".png" is refused as
    // unreadable, while ".jpg" gets as far as the size check. The reported size is 20000 x 20000
    // pixels at 3 bytes each, 1,200,000,000 / 1,048,576 = 1144.41 MB, although the file itself is
    // tiny.
    const std::vector<Case> cases{
        {"good jpeg", "a.jpg", good, true, ""},
        {"text", "b.jpg", "not a picture at all", false, unreadable},
        {"truncated jpeg", "c.jpg", good.left(good.size() / 2), false, unreadable},
        {"png extension", "d.png", hugePng(), false, unreadable},
        {"huge picture", "e.jpg", hugePng(), false,
         "Bitmapa ma zbyt duży rozmiar (1144,41 MB).\nMaksymalna wielkość przyjmowanej "
         "bitmapy dla tego typu obrazka: 8 MB."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder recorder;
        QImage picture;
        EXPECT_EQ(loadPictureFile(writeFile(c.file, c.bytes), picture, true), c.loads);
        EXPECT_EQ(recorder.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // A refused file must leave the picture null, so a caller cannot end up with half of a
        // truncated JPEG.
        EXPECT_EQ(picture.isNull(), !c.loads);
    }
}

TEST_F(ImagesAndListsTest, SizeLimitsByType)
{
    struct Case
    {
        qint64 size;
        int type;
        bool accepted;
    };
    // The limit depends on the type and is inclusive: for type 4, 8388608 bytes (8 MB) pass and
    // one byte more fails. Five megabytes are too much for type 1 but fine for type 15. Empty data
    // is refused as well.
    const std::vector<Case> cases{{8388608, 4, true},      {8388609, 4, false},
                                  {5 * 1048576, 1, false}, {5 * 1048576, 15, true},
                                  {4194304, 8, true},      {0, 15, false}};
    for (const Case &c : cases) {
        QByteArray bytes(c.size, 'x');
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        MessageRecorder recorder;
        EXPECT_EQ(checkImageSize(&buffer, c.type, true), c.accepted) << c.size << " " << c.type;
    }
    // Runs outside the loop, where no recorder of a single case is in place, so the text arrives
    // in the fixture's recorder. One byte over the limit still prints as 8,00 MB because the size
    // is rounded to two decimals.
    QByteArray bytes(8388609, 'x');
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    checkImageSize(&buffer, 4, true);
    EXPECT_EQ(messages.texts().last(),
              "Bitmapa ma zbyt duży rozmiar (8,00 MB).\nMaksymalna wielkość przyjmowanej bitmapy "
              "dla tego typu obrazka: 8 MB.");
}

TEST_F(ImagesAndListsTest, StoredPicturesAndTheirChoiceLists)
{
    // The pixels stay unset, since the checks below ask only whether bytes were stored.
    const QImage image(3, 3, QImage::Format_RGB32);
    for (const auto &[name, type] :
         {std::pair{"logo", 1}, {"any", 15}, {"comment", 8}, {"sign", 2}})
        ASSERT_TRUE(ImageHandler(name, " opis ", image, type).save());
    // The lookups by position rely on ids growing in the order of saving: all[0] is "logo" and
    // all[3] is "sign".
    const QStringList all = rows("SELECT ID FROM IMAGES ORDER BY ID");
    ASSERT_EQ(all.size(), 4);
    const int logo = all[0].toInt();
    EXPECT_EQ(imageTextFromId(logo, true), QString::number(logo) + ": logo");
    EXPECT_EQ(imageIdFromText(QString::number(logo) + ": logo", true), logo);
    // Text without a leading number gives 0, the same value that stands for no picture in an
    // issuer's row.
    for (const QString &text : {QString("abc"), QString(": x"), QString()})
        EXPECT_EQ(imageIdFromText(text, false), 0);

    // Used by an issuer: only marked deleted, still loadable for printing.
    ASSERT_TRUE(makeVendor({.ident = "V", .logo = logo}).save(0));
    ImageHandler used;
    ASSERT_TRUE(used.load(logo));
    EXPECT_TRUE(used.remove());
    // With true the lookup leaves out pictures marked as deleted and gives 0; with false it still
    // finds the id, which older references need.
    EXPECT_EQ(imageIdFromText(QString::number(logo) + ": logo", true), 0);
    EXPECT_EQ(imageIdFromText(QString::number(logo) + ": logo", false), logo);
    ImageHandler again;
    ASSERT_TRUE(again.load(logo));
    EXPECT_FALSE(again.isActive());
    // The description was saved as " opis ", so the surrounding spaces are gone after the round
    // trip.
    EXPECT_EQ(again.getDescription(), "opis");
    EXPECT_FALSE(again.getBytes().isEmpty());
    // Unused: deleted.
    ImageHandler unused;
    // No issuer refers to "sign", so its row really goes and the count falls from 4 to 3.
    ASSERT_TRUE(unused.load(all[3].toInt()));
    EXPECT_TRUE(unused.remove());
    EXPECT_EQ(count("IMAGES"), 3);

    // The picture leaves every visible issuer and then the table.
    Vendor::clearImageFromVendors("", QString::number(logo) + ": logo");
    // The reference is reset to 0, not to null. With it gone, the picture's row can go too, which
    // takes the count from 3 to 2.
    EXPECT_EQ(scalar("SELECT LOGO_IMG FROM SPRZEDAWCY WHERE IDENT = 'V'"), "0");
    EXPECT_EQ(count("IMAGES"), 2);
}

TEST_F(ImagesAndListsTest, CustomerListOrderHasAnIndexSoTheFirstRowsComeWithoutSortingAll)
{
    // The list and the search dialog are read ordered by the lower-cased ident; without an
    // index over that expression the server sorts every customer before the first row.
    EXPECT_EQ(scalar("SELECT TRIM(RDB$RELATION_NAME) || ' ' || TRIM(RDB$EXPRESSION_SOURCE) || ' "
                     "' || COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES WHERE RDB$INDEX_NAME "
                     "= 'IX_KONTRAHENCI_LOWER_IDENT'"),
              "KONTRAHENCI (LOWER(IDENT)) 0");
}

TEST_F(ImagesAndListsTest, CustomerListSearchSortAndNip)
{
    struct Row
    {
        const char *ident;
        const char *company;
        const char *nip;
        int visible;
    };
    // Four rows are visible. The fifth is an archived copy of KOWAL with the same tax number,
    // there to prove that hidden rows are neither counted nor found. Apostrophes are doubled so
    // that O'Neil survives inside the SQL literal.
    for (const Row &r : {Row{"KOWAL", "Zakład", "526-025-02-74", 1},
                         Row{"B", "Kowalski i syn", "", 1}, Row{"C", "Łódź Sp.", "1234563218", 1},
                         Row{"KOWAL2025-01-01 10:00:00", "Stary", "526-025-02-74", 0},
                         Row{"O'Neil", "100% czysto", "", 1}})
        exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, NIP, WIDOCZNY, USUNIETY) "
                            "VALUES ('%1', '%2', '%3', %4, 0)")
                 .arg(QString::fromUtf8(r.ident).replace("'", "''"), QString::fromUtf8(r.company),
                      QString::fromUtf8(r.nip))
                 .arg(r.visible));
    struct Case
    {
        QString phrase;
        int rows;
    };
    // "kow" meets one ident and one company name. Tax numbers match with or without dashes on
    // either side: "5260250274" finds "526-025-02-74", and "123-456" finds "1234563218". "_" must
    // count 0, since as a LIKE wildcard it would match rows with any character in them.
    const std::vector<Case> cases{{"", 4},           {"kow", 2},     {"łódź", 1},
                                  {"5260250274", 1}, {"123-456", 1}, {"O'Ne", 1},
                                  {"100%", 1},       {"_", 0},       {"zzz", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(Purchaser::refreshList(c.phrase), c.rows) << c.phrase.toStdString();
    EXPECT_EQ(Purchaser::searchList("kow"), 2);
    EXPECT_EQ(Purchaser::searchList(""), 4);

    // Text columns sort by their lower-cased value, while the tax number sorts as it is. An empty
    // name or one that is not a plain column falls back to NOTATKA, so the given text never
    // becomes part of the clause.
    for (const auto &[column, clause] :
         {std::pair{QString("FIRMA"), QString("lower(FIRMA)")},
          {QString("NIP"), QString("NIP")},
          {QString(), QString("NOTATKA")},
          {QString("IDENT; DELETE FROM KONTRAHENCI"), QString("NOTATKA")}}) {
        Purchaser::setSortColumn(column);
        EXPECT_EQ(Purchaser::getSortClause(), clause);
        EXPECT_EQ(Purchaser::refreshList(""), 4);
    }
    // The sort column outlives this test, so it goes back to IDENT for whichever test runs next.
    Purchaser::setSortColumn("IDENT");

    // An unknown group must give an empty list, not an unfiltered one. The filter is reset right
    // after, or later lists would stay empty.
    Purchaser::setFilterGroup("no such group");
    EXPECT_EQ(Purchaser::refreshList(""), 0);
    Purchaser::setFilterGroup(kAllPurchasersLabel);

    // Dashes, spaces and the "PL" prefix are ignored in the typed number. The archived copy has
    // the same number, yet the live ident has to come back.
    for (const QString &typed : {QString("5260250274"), QString("526-025-02-74"),
                                 QString("PL5260250274"), QString(" 526 025 02 74 ")})
        EXPECT_EQ(Purchaser::findIdentByNip(typed), "KOWAL") << typed.toStdString();
    EXPECT_EQ(Purchaser::findIdentByNip("1111111111"), "");
}

TEST_F(ImagesAndListsTest, GoodsAndIssuerListsTakeAwkwardPhrases)
{
    // One article is marked as deleted and one has an apostrophe in its ident. For "olej" the list
    // counts both oils, while the search dialog counts just the one not deleted.
    exec("INSERT INTO TOWARY (IDENT, NAZWA, USUNIETY) VALUES ('OIL', 'Olej 5W30', 0)");
    exec("INSERT INTO TOWARY (IDENT, NAZWA, USUNIETY) VALUES ('OLD', 'Olej stary', 1)");
    exec("INSERT INTO TOWARY (IDENT, NAZWA, USUNIETY) VALUES ('T''1', 'Śruba 50%', 0)");
    EXPECT_EQ(Ware::refreshList("olej"), 2);
    EXPECT_EQ(Ware::searchList("olej"), 1);
    EXPECT_EQ(Ware::searchList(""), 3);
    EXPECT_EQ(Ware::searchList("50%"), 1);
    EXPECT_EQ(Ware::searchList("śruba"), 1);
    EXPECT_EQ(Ware::searchList("T'1"), 1);
    Ware::setSortColumn("VAT");
    // Rates are stored as text, so length comes first in the order: "8" then precedes "23", which
    // plain text order would reverse.
    EXPECT_EQ(Ware::getSortClause(), "char_length(VAT), VAT");
    EXPECT_EQ(Ware::refreshList(""), 3);
    Ware::setSortColumn("IDENT");

    ASSERT_TRUE(makeVendor({.ident = "ABC"}).save(0));
    // "warsz" is found through the address that makeVendor fills in, Warszawa. The phrase with an
    // apostrophe matches nothing but must not break the statement.
    EXPECT_EQ(Vendor::refreshList("warsz"), 1);
    EXPECT_EQ(Vendor::refreshList("x'y"), 0);
}

// The customer combo keeps the text it had, takes the default customer when it had none, and
// chooses nothing otherwise: never simply the first customer of the list.
TEST_F(ImagesAndListsTest, CustomerCombosChooseOnlyWhatWasThereOrTheDefault)
{
    for (const char *ident : {"ALFA", "BETA", "GAMMA"})
        exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY, USUNIETY) VALUES ('%1', 1, 0)")
                 .arg(QString::fromLatin1(ident)));
    struct Case
    {
        const char *before;
        const char *defaultIdent;
        const char *after;
    };
    // Text already in the combo wins over the default, so "BETA" stays although "GAMMA" is the
    // default. "nikt" is no customer and there is no default, so the combo ends up blank.
    const Case cases[] = {{"", "", ""},       {"BETA", "", "BETA"},       {"", "GAMMA", "GAMMA"},
                          {"BETA", "GAMMA", "BETA"}, {"nikt", "", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + "/" + c.defaultIdent);
        Purchaser::setDefaultIdent(QString::fromLatin1(c.defaultIdent));
        TavComboBox plain;
        plain.setEditable(true);
        plain.setEditText(QString::fromLatin1(c.before));
        Purchaser::fillIdentCombo(&plain, kAllPurchasersLabel, false);
        EXPECT_EQ(plain.currentText(), QString::fromLatin1(c.after));
    }
    // The default customer is shared by all combos, so it is cleared here to keep it out of other
    // tests.
    Purchaser::setDefaultIdent(QString());
}

// The selectors one action fills share one reading of the customers, tax numbers included;
// once the action is over, a fill reads the customers again.
TEST_F(ImagesAndListsTest, SelectorsFilledInOneReadingScopeShareOneReading)
{
    exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NIP, WIDOCZNY, USUNIETY) VALUES "
                        "('ALFA', '5260001111', 1, 0)"));
    TavComboBox plain;
    TComboBoxSmartPurchaser smart;
    smart.setEditable(true);
    {
        // While this object lives, both fills use the reading made by the first one. BETA is
        // inserted between them and must not appear in the second selector, or the two would
        // disagree within one action.
        const Purchaser::ListReadingScope scope;
        Purchaser::fillIdentCombo(&plain, kAllPurchasersLabel, false);
        exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY, USUNIETY) VALUES "
                            "('BETA', 1, 0)"));
        Purchaser::fillSmartCombo(&smart, kAllPurchasersLabel, false);
        EXPECT_EQ(plain.itemTexts(), QStringList{QStringLiteral("ALFA")});
        EXPECT_EQ(smart.itemTexts(), QStringList{QStringLiteral("ALFA")});
        // The shared reading carries the tax numbers the customer selector looks in.
        smart.SetStoredItems(smart.itemTexts());
        // These are the last seven digits of 5260001111. The text occurs in no ident, so ALFA can
        // be found through its tax number alone.
        smart.setEditText(QStringLiteral("0001111"));
        smart.FilterItems();
        EXPECT_EQ(smart.itemTexts(), QStringList{QStringLiteral("ALFA")});
    }
    // The scope has ended, so this fill goes back to the table and BETA appears.
    Purchaser::fillIdentCombo(&plain, kAllPurchasersLabel, false);
    EXPECT_EQ(plain.itemTexts(), (QStringList{QStringLiteral("ALFA"), QStringLiteral("BETA")}));
}


// The start-up reads the customer list ahead on a connection of its own while the windows
// are built; the selectors show it only while the customer table is as it was read.
TEST_F(ImagesAndListsTest, ACustomerListReadAheadIsShownOnlyWhileTheTableIsUnchanged)
{
    // A null change is the control case, where the list read ahead is still valid. The others
    // cover an insert, two kinds of update and a delete, since a check of the row count alone
    // would miss the updates.
    const struct
    {
        const char *what;
        const char *change;
    } cases[] = {
        {"nothing changed", nullptr},
        {"a customer added", "INSERT INTO KONTRAHENCI (IDENT, NIP, WIDOCZNY, USUNIETY) VALUES "
                             "('GAMMA', '1111111111', 1, 0)"},
        {"a customer hidden", "UPDATE KONTRAHENCI SET WIDOCZNY = 0 WHERE IDENT = 'BETA'"},
        {"a tax number changed", "UPDATE KONTRAHENCI SET NIP = '9999999999' WHERE IDENT = 'ALFA'"},
        {"a customer removed", "DELETE FROM KONTRAHENCI WHERE IDENT = 'BETA'"},
    };
    fb::ConnectionParams params;
    params.path = module->connection(0).databaseName();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The rows are rebuilt for each case because the previous change was committed. 'alfa '
        // has a trailing space and lower-case letters, and goes in after BETA, so the result is
        // right only if idents are trimmed and sorted without regard to case.
        exec(QStringLiteral("DELETE FROM KONTRAHENCI"));
        exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NIP, WIDOCZNY, USUNIETY) VALUES "
                            "('BETA', '5260002222', 1, 0)"));
        exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NIP, WIDOCZNY, USUNIETY) VALUES "
                            "('alfa ', '5260001111', 1, 0)"));
        {
            // A second connection plays the part of the start-up. The inner block closes it before
            // the change below, and the transaction, declared later, is destroyed before its
            // connection.
            fb::Attachment startup;
            startup.attach(params);
            fb::TransactionOptions snapshot;
            snapshot.readOnly = true;
            fb::Transaction tx(startup, snapshot);
            tx.start();
            Purchaser::readListAhead(startup, tx);
            tx.commit();
        }
        ASSERT_TRUE(Purchaser::hasListReadAhead());
        if (c.change)
            exec(QString::fromLatin1(c.change));

        TComboBoxSmartPurchaser smart;
        smart.setEditable(true);
        {
            const Purchaser::ListReadingScope scope;
            Purchaser::fillSmartCombo(&smart, kAllPurchasersLabel, false);
        }
        // The first fill uses up the list read ahead, whether it was shown or thrown away as
        // outdated, so a later fill cannot pick it up.
        EXPECT_FALSE(Purchaser::hasListReadAhead()) << "taken once";
        // The expected list comes straight from the table after the change, so one comparison
        // serves all the cases.
        EXPECT_EQ(smart.itemTexts(),
                  rows(QStringLiteral("SELECT TRIM(IDENT) FROM KONTRAHENCI WHERE USUNIETY = 0 AND "
                                      "WIDOCZNY = 1 ORDER BY LOWER(IDENT)")));
        // The tax numbers came with the list the selector shows.
        const QString nip = rows(QStringLiteral("SELECT NIP FROM KONTRAHENCI WHERE "
                                                "TRIM(IDENT) = 'alfa'"))
                                .value(0);
        smart.SetStoredItems(smart.itemTexts());
        smart.setEditText(nip.right(7));
        smart.FilterItems();
        EXPECT_EQ(smart.itemTexts(), QStringList{QStringLiteral("alfa")});
    }
}

} // namespace

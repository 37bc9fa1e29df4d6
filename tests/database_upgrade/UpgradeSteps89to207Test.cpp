#include "UpgradeDatabase.h"

#include <ConfigurationFactory.h>
#include <IConfiguration.h>
#include <IniFile.h>
#include <SchemaUpgrade.h>
#include <StartupError.h>
#include <UpgradeStepsLate.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

class LateSteps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.isOpen());
        ini = std::make_unique<IniFile>(db.folder() + QStringLiteral("/Veverad.ini"), &db.log);
    }

    bool run(int productCode = 0, const std::vector<UpgradeStep> *steps = nullptr)
    {
        resetStartupError();
        return updateDatabase(db, &db.log, productCode, ini.get(), steps);
    }

    // Upgrades the template to exactly `version`.
    void runTo(int version, int productCode = 0)
    {
        upgradeTo(db, *ini, version, productCode);
        ASSERT_EQ(db.storedVersion(), version) << db.log.errors.join(QStringLiteral("\n")).toStdString();
    }

    qint64 count(const QString &table)
    {
        return db.value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    // Rows a user has at an old version: issuers with bank accounts and full names,
    // customers, invoices of the old split-payment type.
    void seedOldData()
    {
        db.exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, WIDOCZNY, NAZWISKO, BANK, NR_RKU1, NR_RKU2, "
                               "NR_RKU3) VALUES ('ALFA', 1, 'Jan Maria Kowalski', 'Bank O''Neil', '12 34', NULL, '56')"));
        db.exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, WIDOCZNY, NAZWISKO) VALUES ('BETA', 1, 'D''Arc')"));
        // The copy of an issuer kept for a stored document.
        db.exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, WIDOCZNY, NAZWISKO, BANK, NR_RKU1, NR_RKU2, "
                               "NR_RKU3) VALUES ('ZETA', 0, 'Archiwum', 'Bank Stary', '99', '88', '77')"));
        db.exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY) VALUES ('F/0', 'ZETA')"));
        db.exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NAZWISKO) VALUES ('K1', 'Anna Nowak')"));
        db.exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY) VALUES ('F/1')"));
    }

    UpgradeDatabase db;
    std::unique_ptr<IniFile> ini;
};

TEST_F(LateSteps, FullRunFromTheTemplateReaches207AndMovesTheOldData)
{
    QElapsedTimer timer;
    timer.start();
    runTo(89);
    seedOldData();
    EXPECT_TRUE(run(1)) << db.log.errors.join(QStringLiteral("\n")).toStdString();
    std::printf("[ upgrade ] template 0 to 207: %lld ms\n", static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(db.storedVersion(), 207);

    // Bank account moved with its apostrophe, linked by the issuer's own ident; the hidden
    // copy's account moves too, since its old columns are dropped.
    EXPECT_EQ(db.texts(QStringLiteral("SELECT ID_BANKU || '|' || NAZWA || '|' || NUMER FROM KONTO_BANKOWE "
                                      "ORDER BY ID_BANKU")),
              (QStringList{QStringLiteral("bank1_ALFA|Bank O'Neil|12 3456"),
                           QStringLiteral("bank2_ZETA|Bank Stary|998877")}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT ID_BANK_POD FROM SPRZEDAWCY WHERE IDENT = 'ZETA'")).toString(),
              QStringLiteral("bank2_ZETA"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT ID_BANK_POD FROM SPRZEDAWCY WHERE IDENT = 'ALFA'")).toString(),
              QStringLiteral("bank1_ALFA"));
    EXPECT_FALSE(db.hasColumn(QStringLiteral("SPRZEDAWCY"), QStringLiteral("NR_RKU3")));
    // Names split, an apostrophe included.
    EXPECT_EQ(db.texts(QStringLiteral("SELECT NAME || '|' || NAZWISKO FROM SPRZEDAWCY WHERE WIDOCZNY = 1 "
                                      "ORDER BY IDENT")),
              (QStringList{QStringLiteral("Jan Maria|Kowalski"), QStringLiteral("D'Arc|")}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT NAME FROM KONTRAHENCI WHERE IDENT = 'K1'")).toString(),
              QStringLiteral("Anna"));
    // A sample of what the stretch adds.
    for (const auto &[table, column] : std::vector<std::pair<const char *, const char *>>{
             {"KONTRAHENCI", "GV"}, {"FAKTURY", "KSEF_INVOICE_HASH"}, {"FAKTURY_ZAL", "NR_FAKTURY"},
             {"FAKTURY_EXPO", "NR_FAKTURY"}, {"WYST_POZYCJE", "BRUTTO_JEDN"}, {"SPRZEDAWCY", "MTRESC7"},
             {"FAKTURY_KORYG_RR", "SUB_TYPE_OF_CORRECTION"}, {"VEHICLE_HISTORY", "NR_REJ"}})
        EXPECT_TRUE(db.hasColumn(QString::fromLatin1(table), QString::fromLatin1(column))) << table << "." << column;
    EXPECT_EQ(db.value(QStringLiteral("SELECT MTRESC7 FROM SPRZEDAWCY WHERE IDENT = 'ALFA'"))
                  .toString()
                  .count(QStringLiteral("\r\n")),
              3);
    EXPECT_EQ(db.columnType(QStringLiteral("TOWARY"), QStringLiteral("VAT")), QStringLiteral("VARCHAR(5)"));
    // Keys through DDL.
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                      "RDB$CONSTRAINT_NAME = 'PK_FAKTURY_NR_FAKTURY'"))
                  .toInt(),
              1);
    EXPECT_TRUE(db.value(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                                        "'VEHICLE_HISTORY_ID_TRG1'"))
                    .toInt()
                == 1);
}

// A database whose version is set back to an older generation (a repair's version reset)
// upgrades to 207 again and every row stays exactly as the first run left it.
TEST_F(LateSteps, AReplayFromAnOlderGenerationChangesNoData)
{
    runTo(89);
    seedOldData();
    ASSERT_TRUE(run(1));
    db.exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NAZWISKO) VALUES ('K9', 'Ewa Lis')"));
    const QStringList once = db.snapshot();
    for (const int generation : {109, 185, 206}) {
        SCOPED_TRACE(generation);
        db.setStoredVersion(generation);
        EXPECT_TRUE(run(1)) << db.log.errors.join(QStringLiteral("\n")).toStdString();
        EXPECT_EQ(db.storedVersion(), 207);
        EXPECT_EQ(db.snapshot(), once);
    }
}

TEST_F(LateSteps, AtAndAbove207NothingRuns)
{
    runTo(89);
    ASSERT_TRUE(run());
    ASSERT_EQ(db.storedVersion(), 207);
    for (const int version : {207, 210}) {
        db.setStoredVersion(version);
        db.statements.clear();
        EXPECT_TRUE(run());
        EXPECT_EQ(db.storedVersion(), version);
        EXPECT_TRUE(db.statements.filter(QStringLiteral("ALTER TABLE")).isEmpty());
    }
}

// Rows whose keys are NULL or repeated are kept; their table stays without its key and
// the tables are named in the ini store for the user.
TEST_F(LateSteps, EmptyAndRepeatedKeysKeepEveryRow)
{
    runTo(89);
    db.exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT) VALUES (NULL)"));
    db.exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT) VALUES ('K1')"));
    db.exec(QStringLiteral("INSERT INTO TOWARY (IDENT) VALUES ('T1')"));
    db.exec(QStringLiteral("INSERT INTO TOWARY (IDENT) VALUES ('T1')"));
    db.exec(QStringLiteral("INSERT INTO GRUPYK (IDENT) VALUES ('G1')"));
    EXPECT_TRUE(run());
    EXPECT_EQ(db.storedVersion(), 207);
    EXPECT_EQ(count(QStringLiteral("KONTRAHENCI")), 2);
    EXPECT_EQ(count(QStringLiteral("TOWARY")), 2);
    const QString kept = ini->getString(QStringLiteral("Komunikaty"), QStringLiteral("TablesWithoutKey"), QString());
    EXPECT_TRUE(kept.contains(QStringLiteral("KONTRAHENCI"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(QStringLiteral("TOWARY")));
    EXPECT_FALSE(kept.contains(QStringLiteral("GRUPYK")));
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                      "RDB$RELATION_NAME = 'GRUPYK' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"))
                  .toInt(),
              1);
    // No statement writes the system tables.
    EXPECT_TRUE(db.statements.filter(QStringLiteral("RDB$RELATION_FIELDS SET")).isEmpty());
}

// An oversized picture leaves IMAGES for the side table, whole; its link is reset; one of
// exactly the limit stays; the user is told and the file is rebuilt.
TEST_F(LateSteps, OversizedPicturesAreSetAsideNotDeleted)
{
    runTo(183);
    db.exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, WIDOCZNY, LOGO_IMG, BACKGROUND_IMG) VALUES ('S1', 1, 0, 0)"));
    const QByteArray big(4 * 1024 * 1024 + 1, 'x');
    const QByteArray limit(8 * 1024 * 1024, 'y');
    db.exec(QStringLiteral("INSERT INTO IMAGES (NAME, DELETED, TYPE, IMAGE) VALUES ('BIG', 0, 1, ?)"), {big});
    db.exec(QStringLiteral("INSERT INTO IMAGES (NAME, DELETED, TYPE, IMAGE) VALUES ('BG', 0, 4, ?)"), {limit});
    const QVariant bigId = db.value(QStringLiteral("SELECT ID FROM IMAGES WHERE NAME = 'BIG'"));
    db.exec(QStringLiteral("UPDATE SPRZEDAWCY SET LOGO_IMG = ?"), {bigId});

    EXPECT_TRUE(run());
    EXPECT_EQ(db.storedVersion(), 207);
    EXPECT_EQ(db.texts(QStringLiteral("SELECT NAME FROM IMAGES")), QStringList{QStringLiteral("BG")});
    EXPECT_EQ(db.value(QStringLiteral("SELECT OCTET_LENGTH(IMAGE) FROM IMAGES_OVERSIZED WHERE NAME = 'BIG'"))
                  .toLongLong(),
              big.size());
    EXPECT_EQ(db.value(QStringLiteral("SELECT LOGO_IMG FROM SPRZEDAWCY")).toInt(), 0);
    EXPECT_TRUE(ini->getBool(QStringLiteral("Komunikaty"), QStringLiteral("ImgReplacementInfo"), false));

    // A replay sets nothing aside twice.
    db.setStoredVersion(183);
    EXPECT_TRUE(run());
    EXPECT_EQ(count(QStringLiteral("IMAGES_OVERSIZED")), 1);
}

// A small real picture in the format the old program kept, so a mangled copy would show.
QByteArray bitmap(Qt::GlobalColor colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Logos and signatures kept in the old blob columns, and background bitmaps kept as files
// in the data folder, move into IMAGES byte for byte and are linked to their issuers. A
// background file that cannot be read, an empty one and an oversized one are set aside
// without stopping the upgrade.
TEST_F(LateSteps, PicturesMoveFromTheOldColumnsAndFilesIntoImages)
{
    ReleasePtr<IConfiguration> configuration = createConfiguration(
        1, QStringLiteral("2026.08"), db.folder() + QStringLiteral("/garvanto"));
    ASSERT_TRUE(configuration);
    setCurrentConfiguration(configuration.get());
    const QString dataFolder = configuration->getDataFolder();
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    runTo(180);

    const QByteArray logo = bitmap(Qt::red, 40, 20);
    const QByteArray signature = bitmap(Qt::blue, 60, 15);
    const QByteArray oldLogo = bitmap(Qt::green, 10, 10);
    const QByteArray background = bitmap(Qt::yellow, 80, 50);
    const QByteArray oldBackground = bitmap(Qt::cyan, 30, 30);
    const QByteArray oversized(8 * 1024 * 1024 + 1, 'B');
    db.exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, WIDOCZNY, LOGO, PODPIS) VALUES "
                           "('OBECNY', 1, ?, ?)"),
            {logo, signature});
    // A history copy that a stored invoice still refers to.
    db.exec(
        QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, WIDOCZNY, LOGO) VALUES ('HISTORIA', 0, ?)"),
        {oldLogo});
    db.exec(QStringLiteral(
        "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY) VALUES ('F/1', 'HISTORIA')"));
    for (const char *ident : {"DUZY", "ZEPSUTY", "PUSTY"})
        db.exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, WIDOCZNY) VALUES (?, 1)"),
                {QString::fromLatin1(ident)});
    auto writeFile = [&](const QString &ident, const QByteArray &content) {
        QFile file(dataFolder + QStringLiteral("bg_") + ident + QStringLiteral(".bmp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    writeFile(QStringLiteral("OBECNY"), background);
    writeFile(QStringLiteral("HISTORIA"), oldBackground);
    writeFile(QStringLiteral("DUZY"), oversized);
    writeFile(QStringLiteral("PUSTY"), QByteArray());
    // A name that cannot be read as a file, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(dataFolder + QStringLiteral("bg_ZEPSUTY.bmp")));

    EXPECT_TRUE(run()) << db.log.errors.join(QStringLiteral("\n")).toStdString();
    setCurrentConfiguration(nullptr);
    EXPECT_EQ(db.storedVersion(), 207);

    struct Moved
    {
        const char *ident;
        const char *link;
        const char *name;
        int type;
        int deleted;
        QByteArray picture;
    };
    const Moved moved[] = {
        {"OBECNY", "LOGO_IMG", "OBECNY_LOGO", 1, 0, logo},
        {"OBECNY", "SIGNATURE_IMG", "OBECNY_SIG", 2, 0, signature},
        {"OBECNY", "BACKGROUND_IMG", "OLD_BACKGROUND", 4, 0, background},
        {"HISTORIA", "LOGO_IMG", "OLD_LOGO", 1, 1, oldLogo},
        {"HISTORIA", "BACKGROUND_IMG", "OLD_BACKGROUND", 4, 1, oldBackground},
    };
    for (const Moved &m : moved) {
        SCOPED_TRACE(std::string(m.ident) + " " + m.link);
        const auto rows
            = db.rows(QStringLiteral("SELECT I.NAME, I.TYPE, I.DELETED, I.DESC, I.IMAGE "
                                     "FROM SPRZEDAWCY S JOIN IMAGES I ON I.ID = S.%1 "
                                     "WHERE S.IDENT = ?")
                          .arg(QString::fromLatin1(m.link)),
                      {QString::fromLatin1(m.ident)});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value(0).toString(), QString::fromLatin1(m.name));
        EXPECT_EQ(rows[0].value(1).toInt(), m.type);
        EXPECT_EQ(rows[0].value(2).toInt(), m.deleted);
        EXPECT_EQ(rows[0].value(3).toString(), QString::fromLatin1(m.ident));
        EXPECT_EQ(rows[0].value(4).toByteArray(), m.picture);
    }
    for (const char *ident : {"DUZY", "ZEPSUTY", "PUSTY"})
        EXPECT_EQ(db.value(QStringLiteral("SELECT BACKGROUND_IMG FROM SPRZEDAWCY WHERE IDENT = ?"),
                           {QString::fromLatin1(ident)})
                      .toInt(),
                  0)
            << ident;
    // The oversized one is kept whole in the side table; the others stay as files.
    EXPECT_EQ(db.value(QStringLiteral("SELECT OCTET_LENGTH(IMAGE) FROM IMAGES_OVERSIZED "
                                      "WHERE DESC = 'DUZY'"))
                  .toLongLong(),
              oversized.size());
    EXPECT_TRUE(QFileInfo::exists(dataFolder + QStringLiteral("bg_PUSTY.bmp")));
    const QString log = db.log.errors.join(QStringLiteral("\n"));
    EXPECT_TRUE(log.contains(QStringLiteral("bg_ZEPSUTY.bmp"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("bg_PUSTY.bmp"))) << log.toStdString();
    EXPECT_FALSE(db.hasColumn(QStringLiteral("SPRZEDAWCY"), QStringLiteral("LOGO")));
    EXPECT_FALSE(db.hasColumn(QStringLiteral("SPRZEDAWCY"), QStringLiteral("PODPIS")));
}

// A block that fails halfway stops the run with a clear status at its own version; the
// next start, once the cause is gone, reaches 207 with every row.
TEST_F(LateSteps, AFailedStepStopsAtItsVersionAndResumes)
{
    runTo(89);
    seedOldData();
    db.failOn = QStringLiteral("ADD KSEF_SESSION_ID");
    EXPECT_FALSE(run());
    EXPECT_EQ(db.storedVersion(), 193);
    EXPECT_EQ(startupErrorLevel(), 4);
    EXPECT_EQ(count(QStringLiteral("SPRZEDAWCY")), 3);

    db.failOn.clear();
    EXPECT_TRUE(run());
    EXPECT_EQ(db.storedVersion(), 207);
    EXPECT_EQ(count(QStringLiteral("SPRZEDAWCY")), 3);
    EXPECT_EQ(count(QStringLiteral("KONTO_BANKOWE")), 2);
}

// Issuer idents are typed by users and may hold characters that the account identifier
// cleans away: each issuer is still linked to the account made from its own columns, never
// to another issuer whose ident looks like the cleaned one, and none is left without its
// account when the old columns go.
TEST_F(LateSteps, AccountsAreLinkedToTheIssuerTheyCameFromWhateverItsIdent)
{
    runTo(89);
    struct Issuer
    {
        const char *ident;
        const char *bank;
    };
    const Issuer issuers[]
        = {{"AB/C", "Bank Ukośny"}, {"AB_C", "Bank Podkreślony"}, {"O'NEIL", "Bank Apostrof"}};
    for (const Issuer &issuer : issuers)
        db.exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, WIDOCZNY, BANK, NR_RKU3) "
                               "VALUES (?, 1, ?, '11')"),
                {QString::fromUtf8(issuer.ident), QString::fromUtf8(issuer.bank)});
    EXPECT_TRUE(run()) << db.log.errors.join(QStringLiteral("\n")).toStdString();
    for (const Issuer &issuer : issuers) {
        SCOPED_TRACE(issuer.ident);
        EXPECT_EQ(db.texts(QStringLiteral("SELECT K.NAZWA FROM SPRZEDAWCY S JOIN KONTO_BANKOWE K "
                                          "ON K.ID_BANKU = S.ID_BANK_POD WHERE S.IDENT = ?"),
                           {QString::fromUtf8(issuer.ident)}),
                  QStringList{QString::fromUtf8(issuer.bank)});
    }
    EXPECT_EQ(count(QStringLiteral("KONTO_BANKOWE")), 3);
}

// The account move stops halfway (its link refused): the next start copies every account
// exactly once and only then drops the old columns.
TEST_F(LateSteps, AnInterruptedAccountMoveCopiesEachAccountOnce)
{
    runTo(89);
    seedOldData();
    db.failOn = QStringLiteral("UPDATE SPRZEDAWCY SET ID_BANK_POD");
    EXPECT_FALSE(run());
    db.failOn.clear();
    EXPECT_EQ(db.storedVersion(), 89);
    EXPECT_TRUE(db.hasColumn(QStringLiteral("SPRZEDAWCY"), QStringLiteral("NR_RKU3")));

    EXPECT_TRUE(run());
    EXPECT_EQ(db.texts(QStringLiteral("SELECT ID_BANK_POD FROM SPRZEDAWCY WHERE IDENT = 'ALFA'")),
              QStringList{QStringLiteral("bank1_ALFA")});
    EXPECT_EQ(count(QStringLiteral("KONTO_BANKOWE")), 2);
}

// A move that cannot complete keeps the old columns and the step, so the accounts are
// never dropped uncopied.
TEST_F(LateSteps, AFailedAccountMoveKeepsTheOldColumns)
{
    runTo(89);
    seedOldData();
    db.failOn = QStringLiteral("INSERT INTO KONTO_BANKOWE");
    EXPECT_FALSE(run());
    EXPECT_EQ(db.storedVersion(), 89);
    EXPECT_TRUE(db.hasColumn(QStringLiteral("SPRZEDAWCY"), QStringLiteral("NR_RKU3")));
    EXPECT_EQ(db.value(QStringLiteral("SELECT NR_RKU3 FROM SPRZEDAWCY WHERE IDENT = 'ALFA'")).toString(),
              QStringLiteral("56"));
}

// The customer information of orders is dropped only once it is in UWAGI.
TEST_F(LateSteps, OrderInformationIsDroppedOnlyAfterItsCopy)
{
    runTo(139);
    if (!db.hasColumn(QStringLiteral("ZLECENIA"), QStringLiteral("INFOKLIENT")))
        db.exec(QStringLiteral("ALTER TABLE ZLECENIA ADD INFOKLIENT VARCHAR(255)"));
    db.exec(QStringLiteral("INSERT INTO ZLECENIA (NR_FAKTURY, INFOKLIENT) VALUES ('Z/9', 'oddzwonić')"));
    db.failOn = QStringLiteral("SET UWAGI = INFOKLIENT");
    run();
    EXPECT_TRUE(db.hasColumn(QStringLiteral("ZLECENIA"), QStringLiteral("INFOKLIENT")));
    db.failOn.clear();
    db.setStoredVersion(139);
    EXPECT_TRUE(run());
    EXPECT_FALSE(db.hasColumn(QStringLiteral("ZLECENIA"), QStringLiteral("INFOKLIENT")));
    EXPECT_EQ(db.value(QStringLiteral("SELECT UWAGI FROM ZLECENIA WHERE NR_FAKTURY = 'Z/9'")).toString(),
              QStringLiteral("oddzwonić"));
}

TEST_F(LateSteps, OtherProductsGetNoVehicleHistory)
{
    runTo(185);
    EXPECT_TRUE(run(0));
    EXPECT_FALSE(db.hasTable(QStringLiteral("VEHICLE_HISTORY")));
}

} // namespace

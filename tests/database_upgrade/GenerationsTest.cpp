// A user's database may be of any older generation. Upgraded, each must end exactly where
// a clean build of the template ends: the same tables, columns, keys, triggers and views,
// and the user's rows still there.

#include "UpgradeDatabase.h"
#include "TestPaths.h"

#include <FbError.h>
#include <FirebirdRows.h>
#include <IniFile.h>
#include <SchemaUpgrade.h>
#include <StartupError.h>
#include <TempDataFolder.h>
#include <Transaction.h>

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The schema as lines of text, one per column, key, trigger and view column, in an order
// that does not depend on how the objects were created.
using RowReader = std::function<std::vector<QVariantList>(const QString &)>;

QStringList schemaPicture(const RowReader &rows)
{
    QStringList lines;
    const auto add = [&lines, &rows](const char *kind, const QString &sql) {
        for (const QVariantList &row : rows(sql))
            lines << QLatin1String(kind) + QLatin1Char(' ') + row.value(0).toString().trimmed();
    };
    // Columns with type, size, scale, NULL rule, and their rank within the relation
    // (positions keep gaps after a drop; the order is what readers see).
    add("column",
        QStringLiteral(
            "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || "
            "F.RDB$FIELD_TYPE || '/' || COALESCE(F.RDB$FIELD_SUB_TYPE, 0) || '/' || "
            "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) || '/' || "
            "COALESCE(F.RDB$FIELD_SCALE, 0) || '/' || COALESCE(RF.RDB$NULL_FLAG, 0) || ' #' || "
            "(SELECT COUNT(*) FROM RDB$RELATION_FIELDS P WHERE P.RDB$RELATION_NAME = "
            "RF.RDB$RELATION_NAME AND P.RDB$FIELD_POSITION < RF.RDB$FIELD_POSITION) "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
    add("key",
        QStringLiteral("SELECT TRIM(C.RDB$RELATION_NAME) || ' ' || TRIM(C.RDB$CONSTRAINT_TYPE) || ' ' "
                       "|| TRIM(S.RDB$FIELD_NAME) || ' #' || S.RDB$FIELD_POSITION "
                       "FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$INDEX_SEGMENTS S "
                       "ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                       "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
                       "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
    add("trigger", QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) || ' ' || TRIM(RDB$TRIGGER_NAME) "
                                  "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    add("view", QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                               "WHERE RDB$VIEW_BLR IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    lines.sort();
    return lines;
}

// The picture of the shipped template, read once.
const QStringList &templatePicture()
{
    static const QStringList picture = [] {
        TempDataFolder folder;
        fb::ConnectionParams params;
        params.path = folder.filePath(QStringLiteral("template.fdb"));
        if (!QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb"), params.path))
            return QStringList();
        fb::Attachment attachment;
        attachment.attach(params);
        fb::Transaction transaction(attachment);
        const QStringList result = schemaPicture([&](const QString &sql) {
            return selectAllRows(attachment, transaction, sql, {});
        });
        transaction.rollback();
        attachment.detach();
        return result;
    }();
    return picture;
}

class Generations : public ::testing::TestWithParam<int>
{};

TEST_P(Generations, UpgradeToTheTemplatesSchemaKeepingTheUsersRows)
{
    const int generation = GetParam();
    UpgradeDatabase db;
    ASSERT_TRUE(db.isOpen());
    IniFile ini(db.folder() + QStringLiteral("/Veverad.ini"), &db.log);
    upgradeTo(db, ini, generation, 1);
    ASSERT_EQ(db.storedVersion(), generation);

    // A customer and an invoice as that generation would have stored them.
    db.exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NAZWISKO, NIP) VALUES (?, ?, ?)"),
            {QStringLiteral("K'1"), QString::fromUtf8("Zakład Ślusarski 100%"),
             QStringLiteral("1234563218")});
    db.exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_KONTRAHENTA, NETTO, BRUTTO) "
                           "VALUES (?, ?, ?, ?)"),
            {QStringLiteral("FV/1/2020"), QStringLiteral("K'1"), 100.5, 123.62});

    db.realSchemaCycle = true;
    db.log.errors.clear();
    resetStartupError();
    EXPECT_TRUE(updateDatabase(db, &db.log, 1, &ini))
        << "level " << startupErrorLevel() << " detail " << startupErrorDetail() << "\n"
        << db.log.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.storedVersion(), TargetSchemaVersion);

    ASSERT_FALSE(templatePicture().isEmpty());
    const QStringList picture = schemaPicture([&db](const QString &sql) { return db.rows(sql); });
    for (const QString &line : templatePicture())
        EXPECT_TRUE(picture.contains(line)) << "missing: " << line.toStdString();
    for (const QString &line : picture)
        EXPECT_TRUE(templatePicture().contains(line)) << "extra: " << line.toStdString();

    // (The name may have been split into first name and surname on the way.)
    EXPECT_EQ(db.texts(QStringLiteral("SELECT NIP FROM KONTRAHENCI WHERE IDENT = ?"),
                       {QStringLiteral("K'1")}),
              QStringList{QStringLiteral("1234563218")});
    EXPECT_EQ(db.texts(QStringLiteral("SELECT CAST(BRUTTO AS VARCHAR(20)) FROM FAKTURY "
                                      "WHERE NR_FAKTURY = 'FV/1/2020'")),
              QStringList{QStringLiteral("123.6200")});
    // The statement of invoices reads the upgraded invoice.
    EXPECT_EQ(db.texts(QStringLiteral("SELECT NR_FAKTURY FROM V_ZESTAWIENIE_FAKTUR_VAT")),
              QStringList{QStringLiteral("FV/1/2020")});
}

// "Napraw bazę danych" sets the version back to 0 and the next start replays every step over
// the rebuilt data, which drops every key first: the repaired database must come out with the
// keys a new one has, the tables made outside the steps included.
TEST(Repair, ARepairedDatabaseHasTheKeysOfANewOne)
{
    UpgradeDatabase db;
    ASSERT_TRUE(db.isOpen());
    IniFile ini(db.folder() + QStringLiteral("/Veverad.ini"), &db.log);
    db.realSchemaCycle = true;
    resetStartupError();
    ASSERT_TRUE(updateDatabase(db, &db.log, 1, &ini))
        << db.log.errors.join(QLatin1Char('\n')).toStdString();
    db.exec(QStringLiteral("UPDATE VERSION SET VERSION = 0"));
    db.log.errors.clear();
    resetStartupError();
    EXPECT_TRUE(updateDatabase(db, &db.log, 1, &ini))
        << db.log.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.storedVersion(), TargetSchemaVersion);

    const auto keysOf = [](const QStringList &picture) {
        QStringList keys;
        for (const QString &line : picture)
            if (line.startsWith(QLatin1String("key ")))
                keys << line;
        return keys;
    };
    const QStringList newKeys = keysOf(templatePicture());
    ASSERT_FALSE(newKeys.isEmpty());
    const QStringList repairedKeys
        = keysOf(schemaPicture([&db](const QString &sql) { return db.rows(sql); }));
    for (const QString &line : newKeys)
        EXPECT_TRUE(repairedKeys.contains(line)) << "missing: " << line.toStdString();
    for (const QString &line : repairedKeys)
        EXPECT_TRUE(newKeys.contains(line)) << "extra: " << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachOlderGeneration, Generations,
                         ::testing::Values(0, 8, 48, 51, 72, 73, 74, 75, 76, 77, 78, 109, 153, 171,
                                           173, 185, 206),
                         [](const ::testing::TestParamInfo<int> &testCase) {
                             return "FromVersion" + std::to_string(testCase.param);
                         });

} // namespace

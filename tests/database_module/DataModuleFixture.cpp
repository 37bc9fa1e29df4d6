/*
 * Gives each test a database module of its own, built on shipped databases whose schema is
 * completed for the tests. SetUp installs the files, registers completeSchemaForTests as the
 * update hook and creates the module; connectOk then connects it and clears the log. After that
 * exec, scalar and scalarOn run SQL directly on the module's connections, so tests can check
 * results without the access layer. TearDown undoes the state that lives outside the fixture.
 */
#include "DataModuleFixture.h"
#include "TestPaths.h"

#include <Attachment.h>
#include <DataAccess.h>
#include <IniFile.h>
#include <PersistentFields.h>
#include <SchemaDdl.h>
#include <SchemaTables.h>
#include <ShippedDatabases.h>
#include <StartupError.h>
#include <Statement.h>
#include <Transaction.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Turns a field definition into the column type used by ALTER TABLE. A text of size 30 gives
// VARCHAR(30), one without a positive size VARCHAR(100), and a type without its own case becomes a
// binary blob.
QString columnType(const FieldDef &def)
{
    switch (def.type) {
    case FieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(def.size > 0 ? def.size : 100);
    case FieldType::Bcd:
        return QStringLiteral("NUMERIC(18,4)");
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::LargeInt:
        return QStringLiteral("BIGINT");
    case FieldType::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Date:
        return QStringLiteral("DATE");
    default:
        return QStringLiteral("BLOB SUB_TYPE 0");
    }
}

} // namespace

// Creates what is absent and skips what exists, in the order tables, columns, version. The
// arguments are not used: the work goes through DataAccessI and the current module, which must be
// connected.
bool completeSchemaForTests(fb::Attachment &, ILogging *, IConfiguration *, IIniFile *)
{
    for (const SchemaTables::TableCreator &creator : SchemaTables::tableCreators()) {
        if (!tableExists(QString::fromLatin1(creator.table)))
            DataAccessI::useDynamic(creator.statement, false, true);
    }
    if (!tableExists(QStringLiteral("SAMOCHODY")))
        DataAccessI::useDynamic(
            QStringLiteral("CREATE TABLE SAMOCHODY (NR_REJ VARCHAR(20) NOT NULL PRIMARY KEY, "
                           "ID_KONTRAHENTA VARCHAR(100), MARKA VARCHAR(50), NADWOZIE VARCHAR(50), "
                           "POJEMNOSC VARCHAR(20), PRZEBIEG VARCHAR(20), ROCZNIK VARCHAR(10), "
                           "SILNIK VARCHAR(50))"),
            false, true);
    // DESC is a reserved word in SQL, so the column name has to be quoted here and wherever it is
    // used.
    if (!tableExists(QStringLiteral("VEHICLE_HISTORY")))
        DataAccessI::useDynamic(
            QStringLiteral("CREATE TABLE VEHICLE_HISTORY (ID BIGINT, TITLE VARCHAR(30), "
                           "OPERATION_DATE DATE, \"DESC\" VARCHAR(1000), NR_REJ VARCHAR(20))"),
            false, true);
    // The new tables are committed first, because the next step looks them up and alters them.
    DataAccessI::commitDatabase(0);
    // The columns the list queries expose and the template does not bring yet.
    static const QRegularExpression fromTable(QStringLiteral("FROM\\s+([A-Z_]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const PersistentFieldList &list : persistentFieldLists()) {
        Dataset *query = dataModule()->component(QString::fromLatin1(list.component));
        // Only a query has SQL text from which a table name can be read.
        if (!query || query->isTable())
            continue;
        // Takes the first name after FROM: "select f.* from faktury f" gives FAKTURY. Without a
        // match the capture is empty and the list is skipped.
        const QString table = fromTable.match(query->sql()).captured(1).toUpper();
        if (table.isEmpty() || table.startsWith(QLatin1String("V_")) || !tableExists(table))
            continue;
        for (const FieldDef &def : parsePersistentFields(QString::fromUtf8(list.notation))) {
            if (def.kind == FieldKind::Data && !columnExists(table, def.name))
                DataAccessI::useDynamic(QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                                            .arg(table, def.name, columnType(def)),
                                        false, true);
        }
    }
    DataAccessI::commitDatabase(0);
    // Deleting first leaves exactly one version row, whatever the template held.
    DataAccessI::useDynamic(QStringLiteral("DELETE FROM VERSION"), false, true);
    DataAccessI::useDynamic(QStringLiteral("INSERT INTO VERSION (VERSION) VALUES (207)"), false,
                            true);
    DataAccessI::commitDatabase(0);
    // Reconnecting comes after the last commit, so the module opens on the finished schema. Level
    // 7 is also what connectOk expects.
    DataAccessI::reconnect();
    return startupErrorLevel() == 7;
}

void DataModuleTest::SetUp()
{
    // The startup error is kept outside the fixture, so one recorded by an earlier test would
    // otherwise carry over.
    resetStartupError();
    configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                        QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
    ASSERT_TRUE(configuration);
    ini = createIniFile(configuration->getIniPath(), &logger);
    bool templatesMissing = false;
    const QString copyFailure = installShippedDatabases(configuration.get(), &templatesMissing);
    // Absent templates skip the test with the reason, while any other copy failure fails it.
    if (templatesMissing)
        GTEST_SKIP() << copyFailure.toStdString();
    ASSERT_TRUE(copyFailure.isEmpty()) << copyFailure.toStdString();
    setUpdateDatabaseHook(completeSchemaForTests);
    module = std::make_unique<TFormDatabase>();
    // The module gets plain pointers; the fixture stays the owner of the configuration, the ini
    // file and the logger.
    module->setServices(configuration.get(), ini.get(), &logger);
}

// The module goes first, while the services it points to still exist. The hooks are global and are
// cleared so that the next test does not inherit them.
void DataModuleTest::TearDown()
{
    module.reset();
    setUpdateDatabaseHook(nullptr);
    setDatabaseLoginHook(nullptr);
    resetStartupError();
}

void DataModuleTest::connectOk()
{
    ASSERT_TRUE(connectDatabaseFromIni()) << logger.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(startupErrorLevel(), 7);
    // Connecting may log entries of its own. Clearing them lets tests expect exact error counts.
    logger.errors.clear();
}

// Runs one statement on the main connection and commits it, keeping the transaction open for the
// tables that use it. A failure comes back as text instead of an exception.
QString DataModuleTest::exec(const QString &sql)
{
    try {
        fb::Statement statement(module->connection(0), module->transaction(0), sql);
        statement.execute();
        module->transaction(0).commitRetaining();
        return QString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

QString DataModuleTest::scalar(const QString &sql)
{
    return scalarOn(0, sql);
}

QString DataModuleTest::scalarOn(int connection, const QString &sql)
{
    fb::Statement statement(module->connection(connection), module->transaction(connection), sql);
    auto cursor = statement.openCursor();
    return cursor->fetch() ? cursor->value(0).toString() : QStringLiteral("<none>");
}

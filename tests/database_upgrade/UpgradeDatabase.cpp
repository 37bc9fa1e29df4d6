/*
 * Gives upgrade tests a private copy of the core database, runs the real upgrade steps on it,
 * records what they do and can make chosen statements fail. Two attachments share the file: one
 * holds it open, the other does the work, and both are closed while the file is copied or
 * replaced. upgradeTo first tries loadGeneration for a cached database and otherwise runs the
 * steps from stepsUpTo and offers the result to saveGeneration. A cached database is paired with a
 * JSON record of the log, counters, startup error and ini file, so a fixture that loads it looks
 * as if it had run the steps itself.
 */
#include "UpgradeDatabase.h"
#include "TestPaths.h"

#include <FbError.h>
#include <IniFile.h>
#include <StartupError.h>
#include <FirebirdRows.h>
#include <Statement.h>
#include <Transaction.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

UpgradeDatabaseFiles::UpgradeDatabaseFiles()
{
    m_databaseParams.path = m_tempFolder.filePath(QStringLiteral("Veverad.fdb"));
    // When the copy fails nothing gets attached; the constructor does not throw, and isOpen() is
    // how a test finds out.
    if (!QFile::copy(QStringLiteral(GARVANTO_TEST_DATA_DIR "/VeveradCore.fdb"), m_databaseParams.path))
        return;
    // QFile::copy carries the permissions over, so a read-only source would give a copy that the
    // upgrade cannot write.
    QFile::setPermissions(m_databaseParams.path, QFile::ReadOwner | QFile::WriteOwner);
    // A throwaway copy: no need to sync every commit to disk.
    m_databaseParams.forcedWrites = 0;
    m_keepAlive.attach(m_databaseParams);
    // The 0 goes with the first attachment alone. The -1 stays in m_databaseParams, so
    // crashAndRestart reconnects with it too.
    m_databaseParams.forcedWrites = -1;
    m_connection.attach(m_databaseParams);
}

// Callers roll back first. An early return inside `change` still reaches the reattach below, so
// callers report failure through a captured variable.
void UpgradeDatabaseFiles::withFileClosed(const std::function<void()> &change)
{
    m_connection.detach();
    m_keepAlive.detach();
    change();
    // `change` may have put another file at this path, so the constructor's whole attach sequence
    // is repeated.
    m_databaseParams.forcedWrites = 0;
    m_keepAlive.attach(m_databaseParams);
    m_databaseParams.forcedWrites = -1;
    m_connection.attach(m_databaseParams);
}

// The files base is built first, so the connection and its parameters exist here. `log` is a
// member and is built after both bases: the context may keep its address but must not write to it
// while being constructed.
UpgradeDatabase::UpgradeDatabase()
    : AttachmentUpgradeContext(m_connection, &log, m_databaseParams)
{}

UpgradeDatabase::~UpgradeDatabase()
{
    try {
        // Open work is rolled back before its attachment closes. An fb::Error must not leave a
        // destructor, as that would end the whole test program.
        rollback();
        m_connection.detach();
        m_keepAlive.detach();
    } catch (const fb::Error &) {
        // The file goes away with the folder.
    }
}

// Goes straight to a statement and not through useDynamic, so failOn and crashOn do not apply and
// nothing is added to `statements`. The commit covers whatever else is open in the shared
// transaction, and lets a column added by one call be used by the next.
void UpgradeDatabase::exec(const QString &sql, const QVariantList &parameters)
{
    fb::Statement statement(m_connection, transaction(), sql);
    for (int i = 0; i < parameters.size(); ++i)
        statement.bind(i, parameters.at(i));
    statement.execute();
    transaction().commit();
}

std::vector<QVariantList> UpgradeDatabase::rows(const QString &sql, const QVariantList &parameters)
{
    return selectAllRows(m_connection, transaction(), sql, parameters);
}

QVariant UpgradeDatabase::value(const QString &sql, const QVariantList &parameters)
{
    const auto all = rows(sql, parameters);
    // No row and a NULL in the first row both come back as a null QVariant, which toInt() turns
    // into 0.
    return all.empty() ? QVariant() : all.front().value(0);
}

QStringList UpgradeDatabase::texts(const QString &sql, const QVariantList &parameters)
{
    QStringList result;
    // The marker keeps NULL apart from an empty string when a test compares lists.
    for (const QVariantList &row : rows(sql, parameters))
        result << (row.value(0).isNull() ? QStringLiteral("<null>") : row.value(0).toString());
    return result;
}

bool UpgradeDatabase::hasTable(const QString &table)
{
    return userTableNames().contains(table);
}

bool UpgradeDatabase::hasColumn(const QString &table, const QString &column)
{
    return fieldNames(table).contains(column);
}

QString UpgradeDatabase::columnType(const QString &table, const QString &column)
{
    const auto all = rows(
        QStringLiteral("SELECT F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0), "
                       "COALESCE(F.RDB$FIELD_PRECISION, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                       "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = ?"),
        {table, column});
    if (all.empty())
        return QString();
    const int type = all.front().value(0).toInt();
    const int scale = all.front().value(1).toInt();
    // Firebird keeps NUMERIC as an integer type with a negative scale, so the scale is looked at
    // before the type: type 16 with precision 18 and scale -4 gives "NUMERIC(18,4)", not "BIGINT".
    // With scale 0 the same column reads "BIGINT".
    if (scale < 0)
        return QStringLiteral("NUMERIC(%1,%2)").arg(all.front().value(2).toInt()).arg(-scale);
    switch (type) {
    case 7: return QStringLiteral("SMALLINT");
    case 8: return QStringLiteral("INTEGER");
    case 16: return QStringLiteral("BIGINT");
    case 12: return QStringLiteral("DATE");
    // The length is in characters, not in bytes of the column's character set.
    case 37: return QStringLiteral("VARCHAR(%1)").arg(all.front().value(3).toInt());
    case 261: return QStringLiteral("BLOB");
    default: return QStringLiteral("TYPE%1").arg(type);
    }
}

int UpgradeDatabase::storedVersion()
{
    const QVariant v = value(QStringLiteral("SELECT VERSION FROM VERSION"));
    // An empty VERSION table and a NULL version both give -100, which cannot be mistaken for the
    // core's version 0.
    return v.isNull() ? -100 : v.toInt();
}

void UpgradeDatabase::setStoredVersion(int version)
{
    // An UPDATE on an empty table would change nothing and report no error, so the first version
    // has to be inserted.
    if (value(QStringLiteral("SELECT COUNT(*) FROM VERSION")).toInt() == 0)
        exec(QStringLiteral("INSERT INTO VERSION (VERSION) VALUES (?)"), {version});
    else
        exec(QStringLiteral("UPDATE VERSION SET VERSION = ?"), {version});
}

QStringList UpgradeDatabase::snapshot()
{
    QStringList lines;
    for (QString table : userTableNames()) {
        table = table.trimmed();
        QStringList columns = fieldNames(table);
        for (QString &column : columns)
            column = column.trimmed();
        for (const QVariantList &row : rows(QStringLiteral("SELECT * FROM ") + table)) {
            QStringList cells;
            // Names and cells are paired by position, which relies on fieldNames giving the
            // columns in the order of SELECT *.
            for (int i = 0; i < row.size(); ++i)
                cells << columns.value(i) + QLatin1Char('=')
                             + (row.at(i).isNull() ? QStringLiteral("<null>")
                                                   : row.at(i).toString());
            lines << table + QStringLiteral(": ") + cells.join(QStringLiteral("; "));
        }
    }
    // Without ORDER BY the server may return rows in a different order each time; sorting lets two
    // snapshots be compared directly. Repeated rows stay as repeated lines.
    std::sort(lines.begin(), lines.end());
    return lines;
}

void UpgradeDatabase::crashAndRestart()
{
    // Rolling back loses uncommitted work just as a dead process would. m_keepAlive stays
    // attached, so the database remains loaded.
    rollback();
    m_connection.detach();
    m_connection.attach(m_databaseParams);
    // Otherwise the restarted upgrade would crash again at the same statement. failOn is left as
    // it was.
    crashOn.clear();
}

bool UpgradeDatabase::open(QString &message)
{
    if (openFails) {
        message = QStringLiteral("unavailable database");
        return false;
    }
    return true;
}

bool UpgradeDatabase::isConnected()
{
    return connected && m_connection.isAttached();
}

bool UpgradeDatabase::useDynamic(const QString &sql, bool reconnectAfter, bool logAsError,
                                 const QVariantList &parameters)
{
    // Recorded before the knobs are checked, so refused and crashing statements are listed as
    // well.
    statements << sql;
    // Every string contains the empty string, so an unset knob must be ruled out first. When both
    // knobs match, the crash wins.
    if (!crashOn.isEmpty() && sql.contains(crashOn))
        throw SimulatedCrash();
    if (!failOn.isEmpty() && sql.contains(failOn)) {
        const QString line = QStringLiteral("DataAccessI::useDynamic refused by the test >> SQL: ")
                             + sql;
        if (logAsError)
            log.error(line);
        else
            log.debug(line);
        // The refused statement never reaches the database, and the caller sees an ordinary
        // failure.
        return false;
    }
    return AttachmentUpgradeContext::useDynamic(sql, reconnectAfter, logAsError, parameters);
}

void UpgradeDatabase::dropAllViews()
{
    ++viewDrops;
    if (realSchemaCycle)
        AttachmentUpgradeContext::dropAllViews();
}

bool UpgradeDatabase::createViews()
{
    ++viewCreations;
    if (realSchemaCycle)
        return AttachmentUpgradeContext::createViews();
    // The viewsCreated knob counts only in the simulated cycle; with realSchemaCycle the real
    // result is returned.
    return viewsCreated;
}

void UpgradeDatabase::dropAllConstraints()
{
    ++constraintDrops;
    if (realSchemaCycle)
        AttachmentUpgradeContext::dropAllConstraints();
}

void UpgradeDatabase::dropAllTriggers()
{
    ++triggerDrops;
    if (realSchemaCycle)
        AttachmentUpgradeContext::dropAllTriggers();
}

bool UpgradeDatabase::plainRun() const
{
    // With a knob turned, a saved file would carry that failure into other fixtures, and a loaded
    // one would skip the failure the test asked for.
    return failOn.isEmpty() && crashOn.isEmpty() && connected && viewsCreated && !openFails
           && !realSchemaCycle;
}

namespace {

QJsonArray toJson(const QStringList &lines)
{
    return QJsonArray::fromStringList(lines);
}

QStringList fromJson(const QJsonValue &value)
{
    QStringList lines;
    // A missing or non-array value gives an empty list, not an error.
    for (const QJsonValue &line : value.toArray())
        lines << line.toString();
    return lines;
}

// Only the database and the ini file: anything else a run wrote (pictures moved out, the
// data folder) would be missing from a copy.
bool onlyDatabaseAndIni(const QString &folder, const QString &databasePath, const QString &iniPath)
{
    // Hidden files and subfolders are searched too; empty folders do not count.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        if (path != QFileInfo(databasePath).absoluteFilePath()
            && path != QFileInfo(iniPath).absoluteFilePath())
            return false;
    }
    return true;
}

} // namespace

bool UpgradeDatabase::saveGeneration(const QString &basePath, const QString &iniPath)
{
    if (!plainRun() || !onlyDatabaseAndIni(folder(), m_databaseParams.path, iniPath))
        return false;
    // Uncommitted work must not end up in the generation, and the transaction has to end before
    // the attachments close.
    rollback();
    bool saved = false;
    withFileClosed([&] {
        const QDir folder = QFileInfo(basePath).absoluteDir();
        if (!folder.exists()) {
            // The generations of earlier builds of the test program are of no more use.
            const QDir parent(QFileInfo(folder.absolutePath()).absolutePath());
            // Every folder beside this one is deleted, so the parent may hold nothing but
            // generations.
            for (const QString &old : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                QDir(parent.filePath(old)).removeRecursively();
            QDir().mkpath(folder.absolutePath());
        }
        // Written beside, then renamed: test processes running in parallel may build and
        // read the same generation at once.
        const QString part = basePath + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
        // QFile::copy does not overwrite, so a leftover with the same process id would make it
        // fail.
        QFile::remove(part);
        if (!QFile::copy(m_databaseParams.path, part))
            return;
        QJsonObject record;
        record[QStringLiteral("statements")] = toJson(statements);
        record[QStringLiteral("errors")] = toJson(log.errors);
        record[QStringLiteral("debugs")] = toJson(log.debugs);
        record[QStringLiteral("viewDrops")] = viewDrops;
        record[QStringLiteral("viewCreations")] = viewCreations;
        record[QStringLiteral("constraintDrops")] = constraintDrops;
        record[QStringLiteral("triggerDrops")] = triggerDrops;
        record[QStringLiteral("startupErrorLevel")] = startupErrorLevel();
        record[QStringLiteral("startupErrorDetail")] = startupErrorDetail();
        QFile ini(iniPath);
        // Base64 carries the ini file's bytes through JSON unchanged, whatever their encoding.
        // hasIni is stored separately because an empty file and an absent one both give an empty
        // string here.
        record[QStringLiteral("ini")] = ini.open(QIODevice::ReadOnly)
                                            ? QString::fromUtf8(ini.readAll().toBase64())
                                            : QString();
        record[QStringLiteral("hasIni")] = ini.exists();
        // The record is committed before the database gets its final name: loadGeneration looks
        // for the database first and then expects its record to be there.
        QSaveFile json(basePath + QStringLiteral(".json"));
        if (!json.open(QIODevice::WriteOnly))
            return;
        json.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
        if (!json.commit())
            return;
        // QFile::rename does not replace an existing file. The last remove clears the part file if
        // the rename failed and does nothing otherwise.
        QFile::remove(basePath);
        saved = QFile::rename(part, basePath);
        QFile::remove(part);
    });
    return saved;
}

bool UpgradeDatabase::loadGeneration(const QString &basePath, const QString &iniPath)
{
    // An existing ini file rules out loading, since the saved one would overwrite the fixture's
    // own settings.
    if (!plainRun() || !QFileInfo::exists(basePath) || QFileInfo::exists(iniPath)
        || !onlyDatabaseAndIni(folder(), m_databaseParams.path, iniPath))
        return false;
    QFile json(basePath + QStringLiteral(".json"));
    if (!json.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject record = QJsonDocument::fromJson(json.readAll()).object();
    // Unreadable JSON also ends up as an empty object. This is checked before the fixture's own
    // file is touched, so the caller can still build from the core.
    if (record.isEmpty())
        return false;
    rollback();
    bool copied = false;
    withFileClosed([&] {
        QFile::remove(m_databaseParams.path);
        copied = QFile::copy(basePath, m_databaseParams.path);
        QFile::setPermissions(m_databaseParams.path, QFile::ReadOwner | QFile::WriteOwner);
    });
    if (!copied)
        return false;
    // Lists are appended and counters added, as a real run would do, so what the fixture recorded
    // earlier is kept.
    statements << fromJson(record.value(QStringLiteral("statements")));
    log.errors << fromJson(record.value(QStringLiteral("errors")));
    log.debugs << fromJson(record.value(QStringLiteral("debugs")));
    viewDrops += record.value(QStringLiteral("viewDrops")).toInt();
    viewCreations += record.value(QStringLiteral("viewCreations")).toInt();
    constraintDrops += record.value(QStringLiteral("constraintDrops")).toInt();
    triggerDrops += record.value(QStringLiteral("triggerDrops")).toInt();
    // The startup error is kept outside the fixture, so a value from an earlier test is cleared
    // before the saved one is recorded.
    resetStartupError();
    recordStartupError(record.value(QStringLiteral("startupErrorLevel")).toInt(),
                       record.value(QStringLiteral("startupErrorDetail")).toInt());
    if (record.value(QStringLiteral("hasIni")).toBool()) {
        QFile ini(iniPath);
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QByteArray::fromBase64(record.value(QStringLiteral("ini")).toString().toUtf8()));
    }
    return true;
}

std::vector<UpgradeStep> stepsUpTo(int stop)
{
    std::vector<UpgradeStep> steps;
    // With `stop` at 100, a step with toVersion 98 and target 103 is taken, while one with
    // toVersion 100 and target 103 is not. The order of allUpgradeSteps is kept.
    for (const UpgradeStep &step : allUpgradeSteps()) {
        // A step that jumps over `stop` from below counts too: a database that reports a
        // version inside the jump was made by a program that had already added what the
        // jump adds.
        if (step.target <= stop || (step.toVersion < stop && step.target > stop))
            steps.push_back(step);
    }
    return steps;
}

namespace {

// Where this test program keeps the generations it built: beside the test databases, under
// a name that changes whenever the program (and with it the upgrade steps) is rebuilt.
QString generationFolder()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QFileInfo core(QStringLiteral(GARVANTO_TEST_DATA_DIR "/VeveradCore.fdb"));
    // Path, size and modification time stand in for the contents of the program and the core
    // database, so a change to either leads to a new folder without reading the files.
    QByteArray stamp = program.absoluteFilePath().toUtf8();
    stamp += QByteArray::number(program.size());
    stamp += program.lastModified().toString(Qt::ISODateWithMs).toUtf8();
    stamp += QByteArray::number(core.size());
    stamp += core.lastModified().toString(Qt::ISODateWithMs).toUtf8();
    // The hash only makes a short folder name: 16 hex digits are the first 8 of its 20 bytes.
    const QByteArray name = QCryptographicHash::hash(stamp, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral(GARVANTO_TEST_DATA_DIR "/upgrade-generations/") + QString::fromLatin1(name);
}

} // namespace

void upgradeTo(UpgradeDatabase &db, IniFile &ini, int version, int productCode)
{
    // Building a generation from the core runs most of the upgrade chain; the first fixture
    // of the test program that needs it builds it, the others start from a copy.
    const QString saved = generationFolder()
                          + QStringLiteral("/v%1-p%2.fdb").arg(version).arg(productCode);
    if (db.loadGeneration(saved, ini.path()))
        return;
    // Asked before the run, which may create the file itself. Settings already present could steer
    // the upgrade, so such a result is not saved for others. The result of saving is ignored, as
    // this fixture is usable either way.
    const bool iniUntouched = !QFileInfo::exists(ini.path());
    const auto steps = stepsUpTo(version);
    resetStartupError();
    updateDatabase(db, &db.log, productCode, &ini, &steps);
    // With version 100 and a step that jumps from 98 to 103, no step ends at 100, so the number is
    // written directly.
    if (db.storedVersion() != version)
        db.setStoredVersion(version);
    // A stop below the newest generation leaves "schema too old" recorded; the copy
    // records the same.
    if (iniUntouched && startupErrorLevel() >= static_cast<int>(StartupErrorLevel::SchemaTooOld))
        db.saveGeneration(saved, ini.path());
}

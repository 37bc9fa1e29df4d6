#include "UpgradeDatabase.h"

#include <FbError.h>
#include <IniFile.h>
#include <StartupError.h>
#include <FirebirdRows.h>
#include <Statement.h>
#include <Transaction.h>

#include <QFile>

#include <algorithm>

UpgradeDatabaseFiles::UpgradeDatabaseFiles()
{
    m_databaseParams.path = m_tempFolder.filePath(QStringLiteral("Veverad.fdb"));
    if (!QFile::copy(QStringLiteral(GARVANTO_TEST_DATA_DIR "/VeveradCore.fdb"), m_databaseParams.path))
        return;
    QFile::setPermissions(m_databaseParams.path, QFile::ReadOwner | QFile::WriteOwner);
    // A throwaway copy: no need to sync every commit to disk.
    m_databaseParams.forcedWrites = 0;
    m_keepAlive.attach(m_databaseParams);
    m_databaseParams.forcedWrites = -1;
    m_connection.attach(m_databaseParams);
}

UpgradeDatabase::UpgradeDatabase()
    : AttachmentUpgradeContext(m_connection, &log, m_databaseParams)
{}

UpgradeDatabase::~UpgradeDatabase()
{
    try {
        rollback();
        m_connection.detach();
        m_keepAlive.detach();
    } catch (const fb::Error &) {
        // The file goes away with the folder.
    }
}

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
    return all.empty() ? QVariant() : all.front().value(0);
}

QStringList UpgradeDatabase::texts(const QString &sql, const QVariantList &parameters)
{
    QStringList result;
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
    if (scale < 0)
        return QStringLiteral("NUMERIC(%1,%2)").arg(all.front().value(2).toInt()).arg(-scale);
    switch (type) {
    case 7: return QStringLiteral("SMALLINT");
    case 8: return QStringLiteral("INTEGER");
    case 16: return QStringLiteral("BIGINT");
    case 12: return QStringLiteral("DATE");
    case 37: return QStringLiteral("VARCHAR(%1)").arg(all.front().value(3).toInt());
    case 261: return QStringLiteral("BLOB");
    default: return QStringLiteral("TYPE%1").arg(type);
    }
}

int UpgradeDatabase::storedVersion()
{
    const QVariant v = value(QStringLiteral("SELECT VERSION FROM VERSION"));
    return v.isNull() ? -100 : v.toInt();
}

void UpgradeDatabase::setStoredVersion(int version)
{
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
            for (int i = 0; i < row.size(); ++i)
                cells << columns.value(i) + QLatin1Char('=')
                             + (row.at(i).isNull() ? QStringLiteral("<null>")
                                                   : row.at(i).toString());
            lines << table + QStringLiteral(": ") + cells.join(QStringLiteral("; "));
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

void UpgradeDatabase::crashAndRestart()
{
    rollback();
    m_connection.detach();
    m_connection.attach(m_databaseParams);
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
    statements << sql;
    if (!crashOn.isEmpty() && sql.contains(crashOn))
        throw SimulatedCrash();
    if (!failOn.isEmpty() && sql.contains(failOn)) {
        const QString line = QStringLiteral("DataAccessI::useDynamic refused by the test >> SQL: ")
                             + sql;
        if (logAsError)
            log.error(line);
        else
            log.debug(line);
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

std::vector<UpgradeStep> stepsUpTo(int stop)
{
    std::vector<UpgradeStep> steps;
    for (const UpgradeStep &step : allUpgradeSteps()) {
        // A step that jumps over `stop` from below counts too: a database that reports a
        // version inside the jump was made by a program that had already added what the
        // jump adds.
        if (step.target <= stop || (step.toVersion < stop && step.target > stop))
            steps.push_back(step);
    }
    return steps;
}

void upgradeTo(UpgradeDatabase &db, IniFile &ini, int version, int productCode)
{
    const auto steps = stepsUpTo(version);
    resetStartupError();
    updateDatabase(db, &db.log, productCode, &ini, &steps);
    if (db.storedVersion() != version)
        db.setStoredVersion(version);
}

#include "UpgradeDatabase.h"

#include <FbError.h>
#include <FirebirdRows.h>
#include <Statement.h>

#include <QFile>

#include <algorithm>

namespace {

QString trimmedRight(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

UpgradeDatabase::UpgradeDatabase()
{
    m_params.path = m_folder.filePath(QStringLiteral("Veverad.fdb"));
    if (!QFile::copy(QStringLiteral(GARVANTO_TEST_DATA_DIR "/VeveradCore.fdb"), m_params.path))
        return;
    QFile::setPermissions(m_params.path, QFile::ReadOwner | QFile::WriteOwner);
    m_keepAlive.attach(m_params);
    m_attachment.attach(m_params);
    m_transaction = std::make_unique<fb::Transaction>(
        m_attachment, fb::TransactionOptions::readCommitted(true));
    m_transaction->start();
}

UpgradeDatabase::~UpgradeDatabase()
{
    try {
        if (m_transaction && m_transaction->isActive())
            m_transaction->rollback();
        m_transaction.reset();
        m_attachment.detach();
        m_keepAlive.detach();
    } catch (const fb::Error &) {
        // The file goes away with the folder.
    }
}

void UpgradeDatabase::exec(const QString &sql, const QVariantList &parameters)
{
    m_transaction->start();
    fb::Statement statement(m_attachment, *m_transaction, sql);
    for (int i = 0; i < parameters.size(); ++i)
        statement.bind(i, parameters.at(i));
    statement.execute();
    m_transaction->commitRetaining();
}

std::vector<QVariantList> UpgradeDatabase::rows(const QString &sql, const QVariantList &parameters)
{
    return selectAllRows(m_attachment, *m_transaction, sql, parameters);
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
    for (const QString &table : userTableNames()) {
        const QStringList columns = fieldNames(table);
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
    if (m_transaction->isActive())
        m_transaction->rollback();
    m_transaction.reset();
    m_attachment.detach();
    m_attachment.attach(m_params);
    m_transaction = std::make_unique<fb::Transaction>(
        m_attachment, fb::TransactionOptions::readCommitted(true));
    m_transaction->start();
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
    return connected && m_attachment.isAttached();
}

bool UpgradeDatabase::useDynamic(const QString &sql, bool reconnectAfter, bool logAsError,
                                 const QVariantList &parameters)
{
    statements << sql;
    if (!crashOn.isEmpty() && sql.contains(crashOn))
        throw SimulatedCrash();
    try {
        if (!failOn.isEmpty() && sql.contains(failOn))
            throw fb::Error(QStringLiteral("refused by the test"));
        m_transaction->start();
        fb::Statement statement(m_attachment, *m_transaction, sql);
        for (int i = 0; i < parameters.size(); ++i)
            statement.bind(i, parameters.at(i));
        statement.execute();
    } catch (const fb::Error &e) {
        const QString line = QStringLiteral("DataAccessI::useDynamic ") + e.message()
                             + QStringLiteral(" >> SQL: ") + sql;
        if (logAsError)
            log.error(line);
        else
            log.debug(line);
        return false;
    }
    if (reconnectAfter)
        reconnect();
    return true;
}

void UpgradeDatabase::reconnect()
{
    try {
        if (m_transaction->isActive())
            m_transaction->commit();
        m_attachment.detach();
        m_attachment.attach(m_params);
        m_transaction->start();
    } catch (const fb::Error &e) {
        throw std::runtime_error(e.message().toStdString());
    }
}

bool UpgradeDatabase::commit()
{
    try {
        m_transaction->start();
        m_transaction->commitRetaining();
        return true;
    } catch (const fb::Error &e) {
        log.error(QStringLiteral("DataAccessI::commitDatabase ") + e.message());
        m_transaction->rollbackRetaining();
        return false;
    }
}

void UpgradeDatabase::rollback()
{
    m_transaction->start();
    m_transaction->rollbackRetaining();
}

QStringList UpgradeDatabase::userTableNames()
{
    QStringList names;
    for (const QVariantList &row :
         rows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                             "ORDER BY 1")))
        names << row.value(0).toString();
    return names;
}

QStringList UpgradeDatabase::fieldNames(const QString &table)
{
    QStringList names;
    for (const QVariantList &row :
         rows(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                             "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
              {table}))
        names << row.value(0).toString();
    return names;
}

bool UpgradeDatabase::selectRows(const QString &sql, const QVariantList &parameters,
                                 QList<QStringList> &result)
{
    try {
        for (const QVariantList &row : rows(sql, parameters)) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QString() : trimmedRight(v.toString()));
            result << cells;
        }
        return true;
    } catch (const fb::Error &e) {
        log.error(QStringLiteral("DataAccessI::openQuery ") + e.message()
                  + QStringLiteral(" >> SQL: ") + sql);
        return false;
    }
}

#include "DataModuleUpgradeContext.h"

#include <Attachment.h>
#include <FbError.h>
#include <SchemaDdl.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>

#include <ILogging.h>

#include <stdexcept>

namespace {

QString errorText(const std::exception &e)
{
    if (const auto *fbError = dynamic_cast<const fb::Error *>(&e))
        return fbError->message();
    return QString::fromUtf8(e.what());
}

QString trimmedRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

} // namespace

DataModuleUpgradeContext::DataModuleUpgradeContext(fb::Attachment &mainDatabase, ILogging *logger)
    : m_mainDatabase(mainDatabase)
    , m_logger(logger)
{}

// Work left open (a step that stopped halfway) is not kept.
DataModuleUpgradeContext::~DataModuleUpgradeContext()
{
    try {
        if (m_transaction && m_transaction->isActive())
            m_transaction->rollback();
    } catch (const std::exception &) {
    }
}

fb::Transaction &DataModuleUpgradeContext::transaction()
{
    if (!m_transaction)
        m_transaction = std::make_unique<fb::Transaction>(m_mainDatabase);
    if (!m_transaction->isActive())
        m_transaction->start();
    return *m_transaction;
}

bool DataModuleUpgradeContext::endWork(bool commitIt, QString *message)
{
    if (!m_transaction || !m_transaction->isActive()) {
        m_transaction.reset();
        return true;
    }
    bool ok = true;
    try {
        if (commitIt)
            m_transaction->commit();
        else
            m_transaction->rollback();
    } catch (const std::exception &e) {
        ok = false;
        if (message)
            *message = errorText(e);
        try {
            m_transaction->rollback();
        } catch (const std::exception &) {
        }
    }
    m_transaction.reset();
    return ok;
}

bool DataModuleUpgradeContext::open(QString &message)
{
    if (m_mainDatabase.isAttached())
        return true;
    try {
        if (TFormDatabase *module = dataModule())
            module->reconnect();
    } catch (const std::exception &e) {
        message = errorText(e);
        return false;
    }
    if (!m_mainDatabase.isAttached()) {
        message = QStringLiteral("no connection with the database");
        return false;
    }
    return true;
}

bool DataModuleUpgradeContext::isConnected()
{
    return m_mainDatabase.isAttached();
}

bool DataModuleUpgradeContext::useDynamic(const QString &sql, bool reconnectAfter,
                                          bool logAsError, const QVariantList &parameters)
{
    try {
        fb::Statement statement(m_mainDatabase, transaction(), sql);
        for (int i = 0; i < parameters.size(); ++i)
            statement.bind(i, parameters.at(i));
        statement.execute();
    } catch (const std::exception &e) {
        const QString line = QStringLiteral("DataAccessI::useDynamic ") + errorText(e)
                             + QStringLiteral(" >> SQL: ") + sql;
        if (m_logger) {
            if (logAsError)
                m_logger->error(line);
            else
                m_logger->debug(line);
        }
        return false;
    }
    if (reconnectAfter)
        reconnect();
    return true;
}

void DataModuleUpgradeContext::reconnect()
{
    QString message;
    if (!reconnect(message))
        throw std::runtime_error(message.toStdString());
}

bool DataModuleUpgradeContext::reconnect(QString &message)
{
    if (!endWork(true, &message))
        return false;
    try {
        if (TFormDatabase *module = dataModule())
            module->reconnect();
    } catch (const std::exception &e) {
        message = errorText(e);
        return false;
    }
    if (!m_mainDatabase.isAttached()) {
        message = QStringLiteral("the connection could not be reopened");
        return false;
    }
    return true;
}

bool DataModuleUpgradeContext::commit()
{
    QString message;
    if (endWork(true, &message))
        return true;
    if (m_logger)
        m_logger->error(QStringLiteral("DataModuleUpgradeContext::commit ") + message);
    return false;
}

void DataModuleUpgradeContext::rollback()
{
    endWork(false, nullptr);
}

bool DataModuleUpgradeContext::runSelect(const QString &sql, const QVariantList &parameters,
                                         QList<QStringList> &rows, QString &message)
{
    rows.clear();
    try {
        fb::Statement statement(m_mainDatabase, transaction(), sql);
        for (int i = 0; i < parameters.size(); ++i)
            statement.bind(i, parameters.at(i));
        std::unique_ptr<fb::Cursor> cursor = statement.openCursor();
        while (cursor->fetch()) {
            QStringList row;
            for (int column = 0; column < cursor->columnCount(); ++column)
                row << (cursor->isNull(column) ? QString()
                                               : trimmedRight(cursor->value(column).toString()));
            rows << row;
        }
    } catch (const std::exception &e) {
        message = errorText(e);
        return false;
    }
    return true;
}

bool DataModuleUpgradeContext::selectRows(const QString &sql, const QVariantList &parameters,
                                          QList<QStringList> &rows)
{
    QString message;
    if (runSelect(sql, parameters, rows, message))
        return true;
    if (m_logger)
        m_logger->error(QStringLiteral("DataAccessI::openQuery ") + message
                        + QStringLiteral(" >> SQL: ") + sql);
    return false;
}

QStringList DataModuleUpgradeContext::userTableNames()
{
    QList<QStringList> rows;
    QString message;
    if (!runSelect(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                  "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"),
                   {}, rows, message))
        throw std::runtime_error(message.toStdString());
    QStringList names;
    for (const QStringList &row : rows)
        names << row.value(0);
    return names;
}

QStringList DataModuleUpgradeContext::fieldNames(const QString &table)
{
    QList<QStringList> rows;
    QString message;
    if (!runSelect(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                                  "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                   {table}, rows, message))
        throw std::runtime_error(message.toStdString());
    QStringList names;
    for (const QStringList &row : rows)
        names << row.value(0);
    return names;
}

void DataModuleUpgradeContext::dropAllViews()
{
    ::dropAllViews(static_cast<ISchemaExecutor &>(*this));
}

bool DataModuleUpgradeContext::createViews()
{
    return ::createViews(static_cast<ISchemaExecutor &>(*this));
}

// The data module's DDL runs in its own transaction: what this context did is committed
// first, so neither waits on the other's locks.
void DataModuleUpgradeContext::dropAllConstraints()
{
    commit();
    ::dropAllConstraints(true);
}

void DataModuleUpgradeContext::dropAllTriggers()
{
    commit();
    ::dropAllTriggers(true);
}

bool DataModuleUpgradeContext::archiveAndRebuildDatabase()
{
    rollback();
    return ::archiveAndRebuildDatabase(false);
}

bool DataModuleUpgradeContext::connectDatabaseFromIni()
{
    rollback();
    return ::connectDatabaseFromIni();
}

bool DataModuleUpgradeContext::execute(const QString &sql, QString &message)
{
    try {
        fb::Statement statement(m_mainDatabase, transaction(), sql);
        statement.execute();
    } catch (const std::exception &e) {
        message = errorText(e);
        return false;
    }
    return true;
}

bool DataModuleUpgradeContext::selectTexts(const QString &sql, const QStringList &parameters,
                                           QStringList &values, QString &message)
{
    QVariantList bound;
    for (const QString &parameter : parameters)
        bound << parameter;
    QList<QStringList> rows;
    if (!runSelect(sql, bound, rows, message))
        return false;
    values.clear();
    for (const QStringList &row : rows)
        values << row.value(0);
    return true;
}

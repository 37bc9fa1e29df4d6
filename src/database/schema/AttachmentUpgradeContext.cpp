#include "AttachmentUpgradeContext.h"

#include "ConstraintDdl.h"

#include <FbError.h>
#include <Statement.h>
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

AttachmentUpgradeContext::AttachmentUpgradeContext(fb::Attachment &attachment, ILogging *logger,
                                                   fb::ConnectionParams params)
    : m_attachment(attachment)
    , m_logger(logger)
    , m_params(std::move(params))
{}

// Work left open (a step that stopped halfway) is not kept.
AttachmentUpgradeContext::~AttachmentUpgradeContext()
{
    try {
        if (m_transaction && m_transaction->isActive())
            m_transaction->rollback();
    } catch (const std::exception &) {
    }
}

fb::Transaction &AttachmentUpgradeContext::transaction()
{
    if (!m_transaction)
        m_transaction = std::make_unique<fb::Transaction>(m_attachment);
    if (!m_transaction->isActive())
        m_transaction->start();
    return *m_transaction;
}

bool AttachmentUpgradeContext::endWork(bool commitIt, QString *message)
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

bool AttachmentUpgradeContext::reopen(QString &message)
{
    if (m_params.path.isEmpty()) {
        message = QStringLiteral("the connection cannot be reopened");
        return false;
    }
    try {
        m_attachment.detach();
        m_attachment.attach(m_params);
    } catch (const std::exception &e) {
        message = errorText(e);
        return false;
    }
    return true;
}

bool AttachmentUpgradeContext::open(QString &message)
{
    if (m_attachment.isAttached())
        return true;
    if (!reopen(message))
        return false;
    if (!m_attachment.isAttached()) {
        message = QStringLiteral("no connection with the database");
        return false;
    }
    return true;
}

bool AttachmentUpgradeContext::isConnected()
{
    return m_attachment.isAttached();
}

bool AttachmentUpgradeContext::useDynamic(const QString &sql, bool reconnectAfter,
                                          bool logAsError, const QVariantList &parameters)
{
    try {
        fb::Statement statement(m_attachment, transaction(), sql);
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

void AttachmentUpgradeContext::reconnect()
{
    QString message;
    if (!reconnect(message))
        throw std::runtime_error(message.toStdString());
}

bool AttachmentUpgradeContext::reconnect(QString &message)
{
    if (!endWork(true, &message))
        return false;
    if (!reopen(message))
        return false;
    if (!m_attachment.isAttached()) {
        message = QStringLiteral("the connection could not be reopened");
        return false;
    }
    return true;
}

bool AttachmentUpgradeContext::commit()
{
    QString message;
    if (endWork(true, &message))
        return true;
    if (m_logger)
        m_logger->error(QStringLiteral("DataAccessI::commitDatabase ") + message);
    return false;
}

void AttachmentUpgradeContext::rollback()
{
    endWork(false, nullptr);
}

bool AttachmentUpgradeContext::runSelect(const QString &sql, const QVariantList &parameters,
                                         QList<QStringList> &rows, QString &message)
{
    rows.clear();
    try {
        fb::Statement statement(m_attachment, transaction(), sql);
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

bool AttachmentUpgradeContext::selectRows(const QString &sql, const QVariantList &parameters,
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

bool AttachmentUpgradeContext::firstColumn(const QString &sql, const QVariantList &parameters,
                                           QStringList &values, QString &message)
{
    QList<QStringList> rows;
    if (!runSelect(sql, parameters, rows, message))
        return false;
    values.clear();
    for (const QStringList &row : rows)
        values << row.value(0);
    return true;
}

QStringList AttachmentUpgradeContext::userTableNames()
{
    QStringList names;
    QString message;
    if (!firstColumn(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"),
                     {}, names, message))
        throw std::runtime_error(message.toStdString());
    return names;
}

QStringList AttachmentUpgradeContext::fieldNames(const QString &table)
{
    QStringList names;
    QString message;
    if (!firstColumn(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                                    "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                     {table}, names, message))
        throw std::runtime_error(message.toStdString());
    return names;
}

void AttachmentUpgradeContext::dropAllViews()
{
    ::dropAllViews(static_cast<ISchemaExecutor &>(*this));
}

bool AttachmentUpgradeContext::createViews()
{
    return ::createViews(static_cast<ISchemaExecutor &>(*this));
}

void AttachmentUpgradeContext::dropAllConstraints()
{
    UpgradeContextDdl connection(*this, m_logger);
    ddl::dropAllConstraints(connection, true);
}

void AttachmentUpgradeContext::dropAllTriggers()
{
    UpgradeContextDdl connection(*this, m_logger);
    ddl::dropAllTriggers(connection, true);
}

bool AttachmentUpgradeContext::archiveAndRebuildDatabase()
{
    rollback();
    if (m_logger)
        m_logger->error(QStringLiteral("archiveAndRebuildDatabase the database file cannot be "
                                       "rebuilt on this connection"));
    return false;
}

bool AttachmentUpgradeContext::connectDatabaseFromIni()
{
    rollback();
    QString message;
    return open(message);
}

bool AttachmentUpgradeContext::execute(const QString &sql, QString &message)
{
    try {
        fb::Statement statement(m_attachment, transaction(), sql);
        statement.execute();
    } catch (const std::exception &e) {
        message = errorText(e);
        return false;
    }
    return true;
}

bool AttachmentUpgradeContext::selectTexts(const QString &sql, const QStringList &parameters,
                                           QStringList &values, QString &message)
{
    QVariantList bound;
    for (const QString &parameter : parameters)
        bound << parameter;
    return firstColumn(sql, bound, values, message);
}

/*
 * Runs the statements of a schema upgrade over one Firebird attachment, in a transaction that
 * starts by itself at the first statement and ends with a commit, a rollback or a reconnect. A
 * second attachment, with a transaction of its own, holds the upgrade lock, so ending or reopening
 * the work never lets the lock go. Most failures come back as false with a message or a log line;
 * the void reconnect() and the two name lists throw instead. Views, constraints and triggers are
 * handed to free functions that call back into this object for each statement.
 */
#include "AttachmentUpgradeContext.h"

#include "ConstraintDdl.h"

#include <FbError.h>
#include <Statement.h>
#include <Transaction.h>

#include <ILogging.h>

#include <QThread>

#include <stdexcept>

namespace {

// An fb::Error gives its own message; for other exceptions what() is read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *fbError = dynamic_cast<const fb::Error *>(&e))
        return fbError->message();
    return QString::fromUtf8(e.what());
}

// CHAR columns, such as names in the system tables, come padded with spaces. Only those at the end
// go: "AB  " moves end from 4 to 2 and gives "AB", and a text of spaces alone gives an empty one.
QString trimmedRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

} // namespace

// Nothing is opened here. The attachment is held by reference and must outlive this object; the
// logger may be null.
AttachmentUpgradeContext::AttachmentUpgradeContext(fb::Attachment &attachment, ILogging *logger,
                                                   fb::ConnectionParams params)
    : m_attachment(attachment)
    , m_logger(logger)
    , m_params(std::move(params))
{}

// Work left open (a step that stopped halfway) is not kept.
AttachmentUpgradeContext::~AttachmentUpgradeContext()
{
    // An exception leaving a destructor would end the process, so a failed rollback is swallowed.
    try {
        if (m_transaction && m_transaction->isActive())
            m_transaction->rollback();
    } catch (const std::exception &) {
    }
    // The lock goes last: no other start can take it while this one's work is still open.
    releaseUpgradeLock();
}

namespace {

const QString kLockTable = QStringLiteral("UPGRADE_LOCK");
// How often, and how far apart, making the lock's table and row is tried before the upgrade
// goes on without it.
constexpr int kLockSetupAttempts = 30;
constexpr unsigned long kLockSetupPauseMs = 100;

// Looks in a short transaction of its own, so that each attempt sees a table another start has
// committed in the meantime.
bool lockTableExists(fb::Attachment &attachment)
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    fb::Transaction transaction(attachment, options);
    transaction.start();
    bool found = false;
    {
        // The inner block ends the cursor and the statement before their transaction is ended.
        fb::Statement statement(attachment, transaction,
                                QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE "
                                               "RDB$RELATION_NAME = ?"));
        statement.bind(0, kLockTable);
        auto cursor = statement.openCursor();
        found = cursor->fetch();
    }
    transaction.rollback();
    return found;
}

// One statement in a transaction of its own, committed.
void runAlone(fb::Attachment &attachment, const QString &sql)
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    // A conflict with another start is reported at once instead of blocking; the waiting is done
    // by the loop in takeUpgradeLock().
    options.wait = false;
    fb::Transaction transaction(attachment, options);
    transaction.start();
    try {
        attachment.executeImmediate(transaction, sql);
        transaction.commit();
    } catch (...) {
        // A rollback that fails too must not replace the error that is thrown on to the caller.
        try {
            transaction.rollback();
        } catch (const std::exception &) {
        }
        throw;
    }
}

// The table and its row, made by the first start that needs them. Two starts may make two
// rows: the lock takes every row, so that does no harm.
void ensureLockRow(fb::Attachment &attachment)
{
    // The table is committed before the INSERT is prepared, which could not name it otherwise.
    if (!lockTableExists(attachment))
        runAlone(attachment,
                 QStringLiteral("CREATE TABLE ") + kLockTable + QStringLiteral(" (ID INTEGER)"));
    // RDB$DATABASE has exactly one row, so this inserts one row into an empty lock table and none
    // into a filled one.
    runAlone(attachment, QStringLiteral("INSERT INTO ") + kLockTable
                             + QStringLiteral(" (ID) SELECT 1 FROM RDB$DATABASE WHERE NOT EXISTS "
                                              "(SELECT 1 FROM ")
                             + kLockTable + QStringLiteral(")"));
}

} // namespace

// Each attempt attaches if needed, makes sure of the row and updates it without committing. Taken
// leaves that transaction open (a local database needs none), Busy means another start holds the
// row, and Unavailable comes with the reason in message.
UpgradeLockState AttachmentUpgradeContext::takeUpgradeLock(QString &message)
{
    message.clear();
    if (m_lockTransaction && m_lockTransaction->isActive())
        return UpgradeLockState::Taken;
    // A subclass may give the lock another login than the work has.
    const fb::ConnectionParams params = lockParams();
    if (params.path.isEmpty()) {
        message = QStringLiteral("no database to lock");
        return UpgradeLockState::Unavailable;
    }
    // The embedded engine opens a file for this process alone: no other start can be
    // upgrading it.
    if (params.server.isEmpty() || params.server == QLatin1String("localhost"))
        return UpgradeLockState::Taken;
    // Two starts that meet a database without the lock's table make it together: whoever
    // comes second is refused while the first one's is not yet committed, and looks again.
    for (int attempt = 0; attempt < kLockSetupAttempts; ++attempt) {
        // Declared outside the try so that the handler can roll it back.
        std::unique_ptr<fb::Transaction> transaction;
        try {
            if (!m_lockAttachment.isAttached())
                m_lockAttachment.attach(params);
            ensureLockRow(m_lockAttachment);
            fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
            // Without this the UPDATE would wait for as long as the other start's upgrade runs,
            // instead of answering Busy.
            options.wait = false;
            transaction = std::make_unique<fb::Transaction>(m_lockAttachment, options);
            transaction->start();
            quint64 changed = 0;
            {
                // Setting ID to itself changes no value but still writes the row, and that write
                // is what locks it until the transaction ends.
                fb::Statement lock(m_lockAttachment, *transaction,
                                   QStringLiteral("UPDATE ") + kLockTable
                                       + QStringLiteral(" SET ID = ID"));
                changed = lock.execute();
            }
            if (changed > 0) {
                // A start that finds the lock held tells its user whose upgrade it waits for.
                WorkstationActivity::mark(m_lockAttachment, *transaction,
                                          WorkstationActivity::SchemaUpgrade);
                // The member keeps the transaction open after the return; the lock lasts only as
                // long as it does.
                m_lockTransaction = std::move(transaction);
                return UpgradeLockState::Taken;
            }
            // The row went between the two statements (a reset of the data): made again.
            transaction->rollback();
            message = QStringLiteral("the row of ") + kLockTable + QStringLiteral(" is missing");
        } catch (const fb::Error &e) {
            // The transaction exists only once the table and row are there. A conflict with it set
            // therefore concerns the lock itself, while one without it comes from two starts
            // making the table or row, and is tried again. Busy leaves the lock's attachment open,
            // which upgradeLockHolder() needs.
            if (transaction) {
                try {
                    transaction->rollback();
                } catch (const std::exception &) {
                }
                // The row is there and another start holds it: its upgrade runs.
                if (e.isLockConflict())
                    return UpgradeLockState::Busy;
            }
            message = e.message();
            // Trying again would not help against these, so the loop ends early and message keeps
            // the reason.
            if (e.isConnectionLost() || e.isLoginRefused() || e.isServerUnreachable())
                break;
        } catch (const std::exception &e) {
            message = errorText(e);
            break;
        }
        QThread::msleep(kLockSetupPauseMs);
    }
    releaseUpgradeLock();
    return UpgradeLockState::Unavailable;
}

// May be called with nothing held. Rollback and detach have a try each, so that a failed rollback
// does not keep the connection open.
void AttachmentUpgradeContext::releaseUpgradeLock()
{
    try {
        if (m_lockTransaction && m_lockTransaction->isActive())
            m_lockTransaction->rollback();
    } catch (const std::exception &) {
    }
    // The transaction object goes before the attachment it was started on is detached.
    m_lockTransaction.reset();
    try {
        if (m_lockAttachment.isAttached())
            m_lockAttachment.detach();
    } catch (const std::exception &) {
    }
}

// Answers only while the lock's own connection is open, that is after Busy or while a server lock
// is held. For a local database, or after Unavailable, there is no holder to name.
std::optional<WorkstationActivity::Holder> AttachmentUpgradeContext::upgradeLockHolder()
{
    if (!m_lockAttachment.isAttached())
        return std::nullopt;
    return WorkstationActivity::find(m_lockAttachment, WorkstationActivity::SchemaUpgrade);
}

QString AttachmentUpgradeContext::databaseName()
{
    return m_attachment.isAttached() ? m_attachment.databaseName() : QString();
}

// Starts work when none is open, so a statement after commit() or rollback() needs no preparation.
// A SELECT opens a transaction as well, which stays open until the work is ended.
fb::Transaction &AttachmentUpgradeContext::transaction()
{
    if (!m_transaction)
        m_transaction = std::make_unique<fb::Transaction>(m_attachment);
    if (!m_transaction->isActive())
        m_transaction->start();
    return *m_transaction;
}

// With nothing open this counts as success. The transaction object is dropped in each case, and
// message may be null.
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
        // A refused commit leaves the transaction active; rolling it back keeps nothing of the
        // work half open.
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
    // Tested before the detach: a connection that could not be opened again is not closed.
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
    // reopen() is virtual, so its true is checked against the attachment itself.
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

// Binds the parameters by position. A refused statement is logged and gives false, but the
// transaction stays open with the work done before it.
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
    // Outside the try: when the commit or the reopening fails here, the exception goes to the
    // caller, although the statement itself ran.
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
    // The work is committed before the connection closes. If the commit is refused, the connection
    // stays as it is and false is returned.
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
    // By now endWork() has rolled the refused work back, so a caller cannot simply commit again.
    if (m_logger)
        m_logger->error(QStringLiteral("DataAccessI::commitDatabase ") + message);
    return false;
}

void AttachmentUpgradeContext::rollback()
{
    endWork(false, nullptr);
}

// Gives each value as text, with NULL as an empty string. When fetching fails halfway, rows keeps
// what was read until then, so it counts only when true is returned.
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

// values is replaced only on success; after a failure the caller's list is unchanged.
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

// A missing system flag counts as 0, and a relation with a view definition is left out. It throws
// on failure, since an empty list would look like a database without tables.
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

// The name is compared as stored, which is upper case unless the table was made with a quoted
// name. An unknown table gives an empty list, a failed SELECT throws.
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

// The leading :: reaches the free function; without it the name would mean this method.
void AttachmentUpgradeContext::dropAllViews()
{
    ::dropAllViews(static_cast<ISchemaExecutor &>(*this));
}

bool AttachmentUpgradeContext::createViews()
{
    return ::createViews(static_cast<ISchemaExecutor &>(*this));
}

// The adapter sends each generated statement back through this object's useDynamic(), so the drops
// use its transaction and its connection.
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

// Gives false without a rebuild, yet open work is rolled back first.
bool AttachmentUpgradeContext::archiveAndRebuildDatabase()
{
    rollback();
    if (m_logger)
        m_logger->error(QStringLiteral("archiveAndRebuildDatabase the database file cannot be "
                                       "rebuilt on this connection"));
    return false;
}

// Open work is dropped, then an attachment that is still open is used as it is; the reason for a
// failure is not passed on.
bool AttachmentUpgradeContext::connectDatabaseFromIni()
{
    rollback();
    QString message;
    return open(message);
}

// Unlike useDynamic() this logs nothing: the caller gets the message and decides.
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

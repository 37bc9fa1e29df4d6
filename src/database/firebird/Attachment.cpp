#include "Attachment.h"
#include "AttachmentAccess.h"

#include "FbInternal.h"
#include "Transaction.h"

#include <ibase.h>

#include <utility>

namespace fb {

using detail::Status;

QByteArray detail::utf8(const QString &text)
{
    return text.toUtf8();
}

QString connectionString(const QString &server, const QString &path)
{
    if (server.isEmpty() || server == QLatin1String("localhost"))
        return path;
    return server + QLatin1Char(':') + path;
}

namespace {

// What the attach under way on this thread asks of the database besides the connection
// (attachWithAccess); Normal for every other.
thread_local Access t_access = Access::Normal;

// The database parameter block shared by attach and create. The password is only ever
// handed to the client library here, never logged or put on a command line.
Firebird::IXpbBuilder *makeDpb(const ConnectionParams &params, bool creating)
{
    Status status;
    Firebird::IXpbBuilder *dpb
        = util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    status.check();
    dpb->insertString(&status, isc_dpb_user_name, params.user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, params.password.toUtf8().constData());
    if (!params.role.isEmpty())
        dpb->insertString(&status, isc_dpb_sql_role_name, params.role.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    // The file name is handed over in UTF-8 and said to be so: otherwise the engine reads
    // it in the locale's character set, and a folder with Polish letters cannot be opened
    // under LANG=C.
    dpb->insertTag(&status, isc_dpb_utf8_filename);
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    if (creating) {
        dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1250");
        if (params.pageSize > 0)
            dpb->insertInt(&status, isc_dpb_page_size, params.pageSize);
    }
    if (params.forcedWrites >= 0)
        dpb->insertInt(&status, isc_dpb_force_write, params.forcedWrites);
    if (t_access == Access::Single) {
        dpb->insertInt(&status, isc_dpb_shutdown, isc_dpb_shut_single | isc_dpb_shut_force);
        dpb->insertInt(&status, isc_dpb_shutdown_delay, 0);
    } else if (t_access == Access::Closed) {
        dpb->insertInt(&status, isc_dpb_shutdown, isc_dpb_shut_full | isc_dpb_shut_force);
        dpb->insertInt(&status, isc_dpb_shutdown_delay, 0);
    } else if (t_access == Access::Online) {
        dpb->insertInt(&status, isc_dpb_online, isc_dpb_shut_normal);
    }
    if (status.failed()) {
        dpb->dispose();
        status.check();
    }
    return dpb;
}

} // namespace

Attachment::Attachment()
    : m_state(std::make_shared<detail::AttachmentState>())
{}

Attachment::~Attachment()
{
    try {
        detach();
    } catch (const Error &) {
        // A connection that cannot be closed cleanly is dropped with the process.
        if (m_state->handle) {
            m_state->handle->release();
            m_state->handle = nullptr;
        }
    }
}

void Attachment::attach(const ConnectionParams &params)
{
    dropPrevious();
    const QString name = connectionString(params.server, params.path);
    Firebird::IXpbBuilder *dpb = makeDpb(params, false);
    Status status;
    Firebird::IAttachment *handle = provider()->attachDatabase(
        &status, name.toUtf8().constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    status.check();
    m_state->handle = handle;
    m_state->databaseName = name;
    ++m_state->schemaGeneration;
}

void Attachment::create(const ConnectionParams &params)
{
    dropPrevious();
    const QString name = connectionString(params.server, params.path);
    Firebird::IXpbBuilder *dpb = makeDpb(params, true);
    Status status;
    Firebird::IAttachment *handle = provider()->createDatabase(
        &status, name.toUtf8().constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    status.check();
    m_state->handle = handle;
    m_state->databaseName = name;
    ++m_state->schemaGeneration;
    // The default collation of the character set decides how every text column without
    // its own COLLATE sorts and compares: Polish order, as existing data files have it.
    Transaction transaction(*this);
    transaction.start();
    executeImmediate(transaction,
                     QStringLiteral("ALTER CHARACTER SET WIN1250 SET DEFAULT COLLATION PXW_PLK"));
    transaction.commit();
}

void Attachment::detach()
{
    if (!m_state->handle)
        return;
    const std::vector<Transaction *> open = m_state->transactions;
    for (Transaction *transaction : open) {
        if (!transaction->isActive())
            continue;
        try {
            transaction->rollback();
        } catch (const Error &) {
            // A refused rollback has let go of its handle: the server ends the transaction
            // with the connection, which is what is being closed here.
        }
    }
    Status status;
    m_state->handle->detach(&status);
    if (status.failed()) {
        // A connection the server has dropped (stopped, crashed, cable pulled) cannot be
        // detached; the handle is let go all the same, or no new attach could ever replace
        // it. The caller still hears why.
        m_state->handle->release();
    }
    m_state->handle = nullptr;
    ++m_state->schemaGeneration;
    status.check();
}

void Attachment::dropPrevious()
{
    try {
        detach();
    } catch (const Error &) {
        // The old connection was already lost; detach has let go of it, and a new one is
        // what is asked for.
    }
}

void Attachment::takeOver(Attachment &other)
{
    if (&other == this)
        return;
    if (!other.m_state->transactions.empty())
        throw Error(QStringLiteral("A connection with transactions cannot be taken over"));
    dropPrevious();
    m_state->handle = std::exchange(other.m_state->handle, nullptr);
    m_state->databaseName = other.m_state->databaseName;
    ++m_state->schemaGeneration;
    ++other.m_state->schemaGeneration;
}

void Attachment::dropDatabase()
{
    Firebird::IAttachment *handle = m_state->checked();
    const std::vector<Transaction *> open = m_state->transactions;
    for (Transaction *transaction : open) {
        if (transaction->isActive())
            transaction->rollback();
    }
    Status status;
    handle->dropDatabase(&status);
    status.check();
    m_state->handle = nullptr;
    ++m_state->schemaGeneration;
}

bool Attachment::isAttached() const
{
    return m_state->handle != nullptr;
}

QString Attachment::databaseName() const
{
    return m_state->databaseName;
}

void Attachment::executeImmediate(Transaction &transaction, const QString &sql)
{
    Firebird::IAttachment *handle = m_state->checked();
    Firebird::ITransaction *tra = transaction.state()->checked();
    Status status;
    const QByteArray text = sql.toUtf8();
    handle->execute(&status, tra, static_cast<unsigned>(text.size()), text.constData(),
                    SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    // Mostly DDL; a statement that was not costs one re-read of a table's key columns.
    ++m_state->schemaGeneration;
    status.check();
}

quint64 Attachment::schemaGeneration() const
{
    return m_state->schemaGeneration;
}

void attachWithAccess(Attachment &attachment, const ConnectionParams &params, Access access)
{
    struct Reset
    {
        ~Reset() { t_access = Access::Normal; }
    } reset;
    t_access = access;
    attachment.attach(params);
}

} // namespace fb

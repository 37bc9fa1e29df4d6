#pragma once

// Only for tests that link the Firebird client layer.
#include "WorkstationRace.h"

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QStringList>
#include <QVariantList>

#include <vector>

// Every row of a SELECT with bound parameters, read inside the given transaction.
inline std::vector<QVariantList> selectAllRows(fb::Attachment &attachment,
                                               fb::Transaction &transaction, const QString &sql,
                                               const QVariantList &parameters = {})
{
    transaction.start();
    fb::Statement statement(attachment, transaction, sql);
    for (int i = 0; i < parameters.size(); ++i)
        statement.bind(i, parameters.at(i));
    auto cursor = statement.openCursor();
    std::vector<QVariantList> result;
    while (cursor->fetch()) {
        QVariantList row;
        for (const QVariant &v : cursor->row())
            row << v;
        result.push_back(row);
    }
    return result;
}

// Runs one statement in an attachment of its own (params) and gives the first column of its
// first row; sql may be a change, which is committed. options choose the transaction's
// isolation.
inline QVariant firstValueOn(const fb::ConnectionParams &params, const QString &sql,
                             const QVariantList &parameters = {},
                             const fb::TransactionOptions &options = fb::TransactionOptions())
{
    fb::Attachment attachment;
    attachment.attach(params);
    fb::Transaction transaction(attachment, options);
    transaction.start();
    QVariant result;
    {
        fb::Statement statement(attachment, transaction, sql);
        for (int i = 0; i < parameters.size(); ++i)
            statement.bind(i, parameters.at(i));
        if (sql.startsWith(QLatin1String("SELECT"))) {
            auto cursor = statement.openCursor();
            if (cursor->fetch())
                result = cursor->value(0);
        } else {
            statement.execute();
        }
    }
    transaction.commit();
    attachment.detach();
    return result;
}

// A race's server login as the parameters of an attachment of its own.
inline fb::ConnectionParams loginParams(const race::ServerLogin &login)
{
    fb::ConnectionParams params;
    params.server = login.server;
    params.path = login.path;
    params.user = login.user;
    params.password = login.password;
    return params;
}

// Every row of a SELECT read in an attachment of its own (params), each as its columns' texts
// trimmed and joined by "|": what another workstation would see committed.
inline QStringList textRowsOn(const fb::ConnectionParams &params, const QString &sql)
{
    fb::Attachment other;
    other.attach(params);
    QStringList result;
    {
        fb::Transaction tx(other, fb::TransactionOptions::readCommitted(true));
        tx.start();
        {
            fb::Statement select(other, tx, sql);
            auto cursor = select.openCursor();
            while (cursor->fetch()) {
                QStringList values;
                for (int i = 0; i < cursor->columnCount(); ++i)
                    values << cursor->value(i).toString().trimmed();
                result << values.join(u'|');
            }
        }
        tx.commit();
    }
    other.detach();
    return result;
}

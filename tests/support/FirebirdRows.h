#pragma once

// Only for tests that link the Firebird client layer.
#include <Statement.h>
#include <Transaction.h>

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

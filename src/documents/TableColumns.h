#pragma once

#include <QSet>
#include <QString>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// The column names of a table (upper case), read once per table and schema generation of
// the connection: the document tables of older schema generations and the pro-forma tables
// lack some columns that the kinds write, and a value for a missing column is left out.
// Throws fb::Error.
QSet<QString> tableColumns(fb::Attachment &db, fb::Transaction &tx, const QString &table);

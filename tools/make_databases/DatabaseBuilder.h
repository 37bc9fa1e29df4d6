#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace fb {
class Attachment;
struct ConnectionParams;
} // namespace fb

// What goes into one database file: the statements that define its tables, run and
// committed first, then the statements that put its first rows in, then a last step on
// the open database (an empty text when it succeeded, else what failed).
struct DatabaseContent
{
    QStringList definitions;
    QStringList rows;
    std::function<QString(fb::Attachment &, const fb::ConnectionParams &)> finish;
};

// The core tables of a working database as the oldest program left them: version 0,
// the starting point of every upgrade.
DatabaseContent coreDatabaseContent();
// The working-database template: the core tables brought to the current schema version,
// with every reporting view, by the program's own upgrade for the given product.
DatabaseContent templateDatabaseContent(int productCode);
// The other two databases the program ships.
DatabaseContent scratchDatabaseContent();
DatabaseContent postCodesDatabaseContent();

// Creates the database file at path (character set WIN1250, collation PXW_PLK) with the
// given content, through the embedded engine. The file is built under a temporary name
// beside the target and renamed into place only when complete, so a failed build never
// leaves a half-made database behind; an older file at path is replaced. Returns an empty
// text on success, else what failed, with the server's message and the statement.
QString buildDatabase(const QString &path, const DatabaseContent &content);

#pragma once

#include <QString>
#include <QStringList>

// What goes into one database file: the statements that define its tables, run and
// committed first, then the statements that put its first rows in.
struct DatabaseContent
{
    QStringList definitions;
    QStringList rows;
};

// The contents of the three databases the program ships.
DatabaseContent templateDatabaseContent();
DatabaseContent scratchDatabaseContent();
DatabaseContent postCodesDatabaseContent();

// Creates the database file at path (character set WIN1250, collation PXW_PLK) with the
// given content, through the embedded engine. The file is built under a temporary name
// beside the target and renamed into place only when complete, so a failed build never
// leaves a half-made database behind; an older file at path is replaced. Returns an empty
// text on success, else what failed, with the server's message and the statement.
QString buildDatabase(const QString &path, const DatabaseContent &content);

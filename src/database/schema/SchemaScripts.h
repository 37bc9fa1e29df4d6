#pragma once

#include <QString>
#include <QStringList>

// The SQL scripts that build the databases the program ships: the core tables of the
// working database template, the work tables of the scratch database and the table of the
// postal-code database. The scripts are compiled into the library as Qt resources.
namespace SchemaScripts {

// The text of one script; empty when the resource is missing.
QString workingCoreScript();
QString scratchScript();
QString postCodesScript();

// The statements of a script, in order, without their closing ";". A statement ends at a
// ";" that closes a line; lines whose first non-blank characters are "--" are comments.
QStringList splitStatements(const QString &script);

} // namespace SchemaScripts

#pragma once

#include <QString>

// True when the file is a Firebird database that this engine opens and that holds the
// schema-version table of the product's schema (VERSION, or ADMIN1 for product code 2):
// a database of this program rather than any file or another program's database. The
// file is opened through the embedded engine and closed again; nothing is written to it
// by us. `reason` receives the cause of a refusal, for the log.
bool isProgramDatabase(const QString &path, int productCode, QString *reason = nullptr);

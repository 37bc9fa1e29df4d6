#pragma once

#include <QString>

// What importing a list of postal codes did.
struct PostCodesImportResult
{
    bool ok = false;
    int imported = 0;
    // Lines that are not "dd-ddd;place" (a header line, blank or malformed lines).
    int skipped = 0;
    // Why nothing was imported; empty on success.
    QString error;
};

// Replaces the content of the postal-code database (table T) by the pairs of a CSV file of
// "code;place" lines in UTF-8, in one transaction: the table changes whole or not at all.
// The program ships the table empty, because no postal-code list is available under a
// licence that lets it be shipped; a user or packager who has one loads it with this.
PostCodesImportResult importPostCodes(const QString &databasePath, const QString &csvPath);

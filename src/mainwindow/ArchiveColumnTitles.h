#pragma once

#include <QList>
#include <QString>

// The column title of one field of a documents list.
struct ArchiveColumnTitle
{
    const char *field;
    const char *title;
};

// The titles of a documents list's columns, by the data module's name of its query (one
// table per list); empty for a list that has none. The CSV export writes the same titles.
QList<ArchiveColumnTitle> archiveColumnTitles(const QString &query);

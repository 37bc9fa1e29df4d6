#pragma once

#include <QString>

// The text table ("Teksty": the printout's footer, the issue tab's texts), one row of the
// main database.

// Writes one column of the text table in its one row, adding the row when there is none. A
// connection to the server lost earlier is attached again first, which reads the table anew;
// when it cannot be, the loss is told and nothing is written. A failed write is told and
// logged, and the row left as stored. True when the value is stored.
bool storeTextTableField(const QString &field, const QString &value);

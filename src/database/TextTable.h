#pragma once

#include <QString>

// The text table ("Teksty": the printout's footer, the issue tab's texts), one row of the
// main database.

// Writes one column of the text table in its one row, adding the row when there is none, in
// a transaction of its own: the other columns, and a text another workstation stores at the
// same time in another column, stay; of two writes of one column the later one stays. A
// connection to the server lost earlier is attached again first; when it cannot be, the loss
// is told and nothing is written. A failed write is told with its cause and logged, and the
// row left as stored. The table's row is then read again. True when the value is stored.
bool storeTextTableField(const QString &field, const QString &value);

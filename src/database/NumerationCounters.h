#pragma once

#include <QStringList>

// Every counter column of a numbering scheme (NUMERACJE), one per document series. A counter
// holds the next number to give, so a fresh scheme starts each at 1.
const QStringList &numerationCounterColumns();

// The statement that stores a fresh scheme: its id and format bound as the two parameters,
// every counter at 1, neither the monthly reset nor the shared EU numbering set.
QString freshNumerationInsertSql();

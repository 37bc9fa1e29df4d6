#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class Purchaser;

// The customer records of many idents, as Purchaser::load reads one, read in one read
// transaction a few dozen at a time: a register that names thousands of customers costs a
// few statements instead of a statement and a transaction for each. An ident without a
// record gets no entry. False (logged as "loadPurchasers <reason>", no message) when the
// records cannot be read; records then holds what was read before the failure.
bool loadPurchasers(const QStringList &idents, QHash<QString, std::shared_ptr<Purchaser>> &records);

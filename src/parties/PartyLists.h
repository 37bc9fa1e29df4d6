#pragma once

#include <Converter.h>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class QComboBox;
class QListWidget;

// Shared steps of the party and goods lists: search conditions over bound values, and
// choice lists filled from a SELECT whose values are bound.
namespace PartyLists {

// The fragments' "?" placeholders become the named parameters ":P0", ":P1" ... of the data
// module's queries; params receives their values.
QString toNamedParameters(const SqlFragment &fragment, QVariantMap &params);

// One clause per column term joined by "OR"; the NIP term compares without dashes.
SqlFragment containsAny(const std::vector<std::pair<QString, QString>> &termsAndValues,
                        bool castToPolish);

// The first column of every row, trimmed, blanks skipped, in query order.
QStringList readColumn(const QString &operation, const QString &sql,
                       const QVariantList &values = {});
// Appends them to a combo box or a list box.
void appendItems(QComboBox *combo, const QStringList &items);
void appendItems(QListWidget *list, const QStringList &items);

// Marks the records of the idents hidden (USUNIETY = 1) or shown (0) in one transaction:
// all of them change or none does. The table is SPRZEDAWCY, KONTRAHENCI or TOWARY; any
// other name changes nothing and gives false. False (logged) on a database failure.
bool setRemovedMark(const QString &table, const QStringList &idents, bool removed);

} // namespace PartyLists

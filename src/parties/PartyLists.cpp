/*
 * Turns search terms into SQL fragments with bound values, fills combo and list boxes from query
 * results, and marks records as removed. A search is built in two steps: containsAny joins the
 * clauses, then toNamedParameters rewrites their placeholders for queries that take named
 * parameters. Nothing is kept between calls.
 */
#include "PartyLists.h"

#include "PartyDatabase.h"

#include <QComboBox>
#include <QListWidget>

namespace PartyLists {

QString toNamedParameters(const SqlFragment &fragment, QVariantMap &params)
{
    QString text;
    // Numbering goes on from what params already holds, so several fragments can share one map:
    // with P0 and P1 present, the next placeholder becomes :P2.
    int next = params.size();
    int value = 0;
    for (const QChar c : fragment.text) {
        // Placeholders pair with values from left to right; a question mark left over once the
        // values run out is copied unchanged.
        if (c == QLatin1Char('?') && value < fragment.values.size()) {
            const QString name = QStringLiteral("P%1").arg(next++);
            params.insert(name, fragment.values.at(value++));
            text += QLatin1Char(':') + name;
        } else {
            text += c;
        }
    }
    return text;
}

SqlFragment containsAny(const std::vector<std::pair<QString, QString>> &termsAndValues,
                        bool castToPolish)
{
    SqlFragment result;
    bool first = true;
    for (const auto &[term, value] : termsAndValues) {
        const SqlFragment clause = sqlLikeClause(term, value, castToPolish);
        if (!first)
            result.text += QStringLiteral("OR");
        first = false;
        result.text += clause.text;
        // Values are appended in the order of their clauses, because only position ties a value to
        // its placeholder.
        result.values += clause.values;
    }
    return result;
}

QStringList readColumn(const QString &operation, const QString &sql, const QVariantList &values)
{
    QStringList items;
    for (const QString &text : PartyDatabase::readTexts(operation, sql, values)) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            items << trimmed;
    }
    return items;
}

void appendItems(QComboBox *combo, const QStringList &items)
{
    if (combo)
        combo->addItems(items);
}

void appendItems(QListWidget *list, const QStringList &items)
{
    if (list)
        list->addItems(items);
}

bool setRemovedMark(const QString &table, const QStringList &idents, bool removed)
{
    // The table name comes from this fixed list only; every ident is a bound value.
    static const QStringList tables{QStringLiteral("SPRZEDAWCY"), QStringLiteral("KONTRAHENCI"),
                                    QStringLiteral("TOWARY")};
    // The name goes into the SQL text, where it cannot be bound, so it is checked before the
    // statement is built.
    if (!tables.contains(table))
        return false;
    const QString sql = QStringLiteral("UPDATE ") + table
                        + QStringLiteral(" SET USUNIETY = ? WHERE IDENT = ?");
    return PartyDatabase::inTransaction(
        QStringLiteral("PartyLists::setRemovedMark"),
        [&](fb::Attachment &db, fb::Transaction &tx) {
            for (const QString &ident : idents)
                PartyDatabase::execute(db, tx, sql, {removed ? 1 : 0, ident});
        });
}

} // namespace PartyLists

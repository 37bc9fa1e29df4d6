#include "PurchaserRecords.h"

#include "PartyDatabase.h"
#include "Purchaser.h"

#include <algorithm>

namespace {

// Idents bound in one statement; the last group is filled up with its own last ident, so
// every group runs the same statement text.
constexpr int kGroup = 50;

// The ident as the server compares it: trailing blanks do not count.
QString comparedIdent(const QString &ident)
{
    qsizetype end = ident.size();
    while (end > 0 && ident.at(end - 1) == QLatin1Char(' '))
        --end;
    return ident.left(end);
}

} // namespace

bool loadPurchasers(const QStringList &idents, QHash<QString, std::shared_ptr<Purchaser>> &records)
{
    // Each asked ident under the form the server compares, once.
    QHash<QString, QStringList> asked;
    QStringList order;
    for (const QString &ident : idents) {
        if (ident.isEmpty())
            continue;
        const QString key = comparedIdent(ident);
        QStringList &forms = asked[key];
        if (forms.isEmpty())
            order << key;
        if (!forms.contains(ident))
            forms << ident;
    }
    if (order.isEmpty())
        return true;
    QStringList marks;
    for (int i = 0; i < kGroup; ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("SELECT * FROM KONTRAHENCI WHERE IDENT IN (")
                        + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    return PartyDatabase::inReadTransaction(
        QStringLiteral("loadPurchasers"), [&](fb::Attachment &db, fb::Transaction &tx) {
            for (qsizetype from = 0; from < order.size(); from += kGroup) {
                QVariantList values;
                for (qsizetype i = 0; i < kGroup; ++i)
                    values << order.at(std::min(from + i, order.size() - 1));
                for (const RecordRow &row : PartyDatabase::selectRows(db, tx, sql, values)) {
                    const auto forms
                        = asked.constFind(comparedIdent(row.text(QStringLiteral("IDENT"))));
                    if (forms == asked.constEnd())
                        continue;
                    auto record = std::make_shared<Purchaser>();
                    record->readRow(row);
                    for (const QString &ident : *forms)
                        records.insert(ident, record);
                }
            }
        });
}

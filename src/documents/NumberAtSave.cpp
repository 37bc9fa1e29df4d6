/*
 * Settles the number a document is saved under, and keeps track of a save whose commit got no
 * answer. Numbering runs inside the caller's transaction: the scheme is held, a number is proposed
 * or accepted, checked against stored documents, then counted. The second half keeps one record
 * for the whole process, filled when the connection drops during a commit. A later save with the
 * same table and key can look for that row in the database before writing again. An empty key
 * takes no part in this.
 */
#include "NumberAtSave.h"

#include "Numeration.h"
#include "SaveSteps.h"

#include <Converter.h>
#include <FbError.h>
#include <ILogging.h>
#include <NumberingColumns.h>
#include <Statement.h>
#include <Transaction.h>

#include <limits>

// Returns either the number with the reason it changed, or an empty number with a refusal text. A
// caller must test the number before writing the row. Without a scheme the requested number is
// kept as it is and nothing is counted.
NumberAtSave::Result NumberAtSave::give(fb::Attachment &db, fb::Transaction &tx,
                                        const Request &request)
{
    std::optional<Numeration> scheme = Numeration::holdInTransaction(db, tx, request.schemeId);
    QString number = request.number;
    // A goods-issue note is numbered from its customer's stored notes, not by a counter.
    if (scheme && request.proposed && request.kind.type != 16)
        number = scheme->numberInTransaction(db, tx, request.kind, request.issueDate,
                                             request.customerIdent, request.issuerIdent);
    // The callback answers with a text when the number is in use and with an empty string when it
    // is free, so the text doubles as the refusal.
    const QString takenBy = request.takenBy(number);
    if (!takenBy.isEmpty()) {
        if (!request.proposed || !scheme)
            return {QString(), Change::None, takenBy};
        // A number stored meanwhile (typed elsewhere, or a proposal another workstation
        // saved) is passed over: a proposal is not the user's choice.
        const QString next = scheme->nextFreeNumber(
            request.kind, request.issueDate, request.customerIdent, number,
            [&](const QString &candidate) { return !request.takenBy(candidate).isEmpty(); });
        if (next.isEmpty())
            return {QString(), Change::None, takenBy};
        number = next;
    }
    if (scheme) {
        // The counter is read back from the final number, so a typed number that fits the scheme
        // goes through the same counting as a proposed one.
        const int given
            = scheme->counterOf(request.kind, number, request.issueDate, request.customerIdent);
        // The counter after the last one an INTEGER column holds cannot be kept: numbering
        // on would give this number again.
        if (given >= std::numeric_limits<int>::max()) {
            const QString wording = exhaustedText(QStringLiteral("%1"), QStringLiteral("%2"));
            getLogging()->error(QStringLiteral("NumberAtSave::give ")
                                + exhaustedText(scheme->getId(), number));
            return {QString(), Change::None, translateText(wording).arg(scheme->getId(), number)};
        }
        scheme->countGivenInTransaction(db, tx, request.kind, request.issueDate, given);
    }
    Change change = Change::None;
    // The old number is asked about again to tell the two reasons apart. If 7 was requested and 8
    // given, a stored 7 means Taken, while a free 7 means the scheme itself had moved on.
    if (number != request.number)
        change = request.takenBy(request.number).isEmpty() ? Change::SchemeMoved : Change::Taken;
    return {number, change, QString()};
}

QString NumberAtSave::exhaustedText(const QString &schemeId, const QString &number)
{
    return QStringLiteral("Numeracja \"%1\" nie może dalej numerować dokumentów tego rodzaju: "
                          "ich licznik doszedł do największej wartości, jaką zapisuje baza "
                          "(numer \"%2\"). Dokument nie został zapisany; wybierz sprzedawcy "
                          "inną numerację.")
        .arg(schemeId, number);
}

// None yields an empty text. StoredBefore is not a result of give; it belongs to a save found
// already stored.
QString NumberAtSave::changeText(Change change, const QString &asked, const QString &given)
{
    switch (change) {
    case Change::None:
        break;
    case Change::Taken:
        return QStringLiteral("Numer \"%1\" został w tym czasie nadany innemu dokumentowi. "
                              "Dokument zapisano pod numerem \"%2\".")
            .arg(asked, given);
    case Change::StoredBefore:
        return QStringLiteral("Dokument był już zapisany pod numerem \"%2\": zapisywanie "
                              "przerwane utratą połączenia dotarło do serwera. Numer \"%1\" "
                              "nie został użyty.")
            .arg(asked, given);
    case Change::SchemeMoved:
        return QStringLiteral("Numer \"%1\" nie jest już kolejnym numerem numeracji (w tym "
                              "czasie zaczął się nowy okres albo dane w bazie zostały "
                              "zastąpione). Dokument zapisano pod numerem \"%2\".")
            .arg(asked, given);
    }
    return QString();
}

// Passing the placeholders as the numbers gives back the bare wording, which is what the
// translation is looked up by. Both numbers are then filled in by one arg call, so a number that
// itself contains "%2" is not substituted again.
QString NumberAtSave::changeNotice(Change change, const QString &asked, const QString &given)
{
    const QString wording = changeText(change, QStringLiteral("%1"), QStringLiteral("%2"));
    return translateText(wording).arg(asked, given);
}

namespace UncertainSave {

namespace {

struct Record
{
    QString table;
    QString key;
    QString number;
    QVariantMap written;
};

// There is one slot only: remembering another save replaces the record before it.
std::optional<Record> &uncertain()
{
    static std::optional<Record> record;
    return record;
}

// The first column of the row the value picks, or nothing.
std::optional<QString> firstText(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                                 const QString &value)
{
    fb::Statement select(db, tx, sql);
    select.bind(0, value);
    auto cursor = select.openCursor();
    if (!cursor->fetch())
        return std::nullopt;
    const QString text = cursor->value(0).toString().trimmed();
    cursor->close();
    return text;
}

} // namespace

// Starts with no written values; commit adds them afterwards.
void remember(const QString &table, const QString &key, const QString &number)
{
    uncertain() = Record{table, key, number.trimmed(), QVariantMap()};
}

void commit(fb::Transaction &tx, const QString &table, const QString &key, const QString &number,
            const QVariantMap &written)
{
    enterSaveStep(QStringLiteral("rows held"));
    try {
        tx.commit();
    } catch (const fb::Error &e) {
        // Only a lost connection leaves the outcome unknown, as the server may have committed
        // before the answer was lost. The error is passed on in every case, so the caller still
        // sees a failed save.
        if (e.isConnectionLost() && !key.isEmpty()) {
            remember(table, key, number);
            uncertain()->written = written;
        }
        throw;
    }
}

// Only reads the record; it stays until settle or resolve clears it.
std::optional<Pending> pending(const QString &table, const QString &key)
{
    const std::optional<Record> &record = uncertain();
    if (!record || key.isEmpty() || record->table != table || record->key != key)
        return std::nullopt;
    return Pending{record->number, record->written};
}

// A record of another table or key is left alone, so finishing one document does not forget
// another's uncertain save.
void settle(const QString &table, const QString &key)
{
    const std::optional<Record> &record = uncertain();
    if (record && record->table == table && record->key == key)
        uncertain().reset();
}

// Returns the number the row is stored under, or nothing when there is no matching record or the
// commit never reached the database. In the latter case the document still has to be written.
std::optional<QString> resolve(fb::Attachment &db, const QString &table, const QString &keyColumn,
                               const QString &key)
{
    const std::optional<Record> &record = uncertain();
    if (!record || key.isEmpty() || record->table != table || record->key != key)
        return std::nullopt;
    const QString keyField = QString::fromLatin1(SaveKeyColumn);
    std::optional<QString> number;
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    fb::Transaction tx(db, options);
    tx.start();
    // Under the number it was given first: one row by its key column.
    const std::optional<QString> keyThere
        = firstText(db, tx,
                    QStringLiteral("SELECT ") + keyField + QStringLiteral(" FROM ") + table
                        + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = ?"),
                    record->number);
    // A row under the remembered number is not proof, since another document may have taken that
    // number. Its save key must match too; otherwise the whole table is searched by key, which
    // also finds the row under a different number.
    if (keyThere && *keyThere == key)
        number = record->number;
    else
        number = firstText(db, tx,
                           QStringLiteral("SELECT ") + keyColumn + QStringLiteral(" FROM ") + table
                               + QStringLiteral(" WHERE ") + keyField + QStringLiteral(" = ?"),
                           key);
    tx.commit();
    // Cleared only after the lookup succeeded. If a query throws, the record survives and the next
    // attempt can ask again.
    uncertain().reset();
    if (!number)
        return std::nullopt;
    getLogging()->error(QStringLiteral("UncertainSave::resolve %1 %2 was stored before the "
                                       "connection was lost; not written again")
                            .arg(table, *number));
    return number;
}

} // namespace UncertainSave

#pragma once

#include "RecordRow.h"

#include <SaveFailure.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// How the party records reach the main database: every value as a bound parameter, every
// change of one user action in one transaction of the main connection, committed whole or
// rolled back whole.
namespace PartyDatabase {

// The main connection of the data module; null (logged under the operation) when there is
// no usable connection.
fb::Attachment *mainConnection(const QString &operation);

// Runs the work in one write transaction of the main connection and commits it. A failure
// (fb::Error or any std::exception thrown by the work) rolls everything back, is logged as
// "<operation> <message>" and gives false.
bool inTransaction(const QString &operation,
                   const std::function<void(fb::Attachment &, fb::Transaction &)> &work);
// The same for reads: a read-only, read-committed transaction.
bool inReadTransaction(const QString &operation,
                       const std::function<void(fb::Attachment &, fb::Transaction &)> &work);

// The first row of a SELECT as column values (by result name), or nothing.
std::optional<RecordRow> selectRow(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                                   const QVariantList &values = {});
std::vector<RecordRow> selectRows(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                                  const QVariantList &values = {});
// Every column of every row as texts (a NULL as an empty text), in the statement's order:
// for long lists, where a row of named values per record costs more than the reading.
std::vector<QStringList> selectTextRows(fb::Attachment &db, fb::Transaction &tx,
                                        const QString &sql, const QVariantList &values = {});
// The first column of every row, as texts.
QStringList selectTexts(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                        const QVariantList &values = {});
bool exists(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
            const QVariantList &values = {});
quint64 execute(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                const QVariantList &values = {});

// INSERT of the row's columns into the table.
void insertRow(fb::Attachment &db, fb::Transaction &tx, const QString &table, const RecordRow &row);
// UPDATE of the row's columns where keyColumn equals keyValue; the number of rows changed.
quint64 updateRow(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                  const RecordRow &row, const QString &keyColumn, const QVariant &keyValue);

// The row of the table whose key column holds the key, every column, locked until this
// transaction ends: another workstation's save of the row then waits for this one. A row
// another workstation is saving at this moment is waited for and read as that save left it.
// Nothing when there is no such row; throws fb::Error when the row stays held.
std::optional<RecordRow> selectRowForUpdate(fb::Attachment &db, fb::Transaction &tx,
                                            const QString &table, const QString &keyColumn,
                                            const QVariant &keyValue);
// Whether the stored row still holds, in each of the columns named, the value the loaded row
// held (both as read by a SELECT of the table). A column the loaded row lacks is not compared.
bool holdsLoadedValues(const RecordRow &stored, const RecordRow &loaded,
                       const QStringList &columns);

// The message of an edit refused because another workstation changed the record after it was
// loaded, e.g. Kontrahent "K1" ... został w tym czasie zmieniony ...; the words agree with
// the record's noun.
enum class Gender { Masculine, Feminine, Neuter };
QString changedMeanwhileText(const QString &recordNoun, const QString &key,
                             Gender gender = Gender::Masculine);
// Logs the refusal under the operation and shows it; nothing was written.
void refuseChangedMeanwhile(const QString &operation, const QString &text);
// The message of an edit refused because another workstation deleted the record after it was
// loaded, e.g. Kontrahent "K1" został w tym czasie usunięty na innym stanowisku ...
QString deletedMeanwhileText(const QString &recordNoun, const QString &key,
                             Gender gender = Gender::Masculine);

// What the transaction saving an edited record found. reportEdit tells the user the first of
// them that holds, in this order: the new identifier taken by another record (takenMessage),
// the record gone meanwhile (missingMessage, followed by deletedText when given, logged under
// the operation), the write failed (its cause), the record changed meanwhile (changedText,
// logged under the operation). True when none did.
struct EditOutcome
{
    bool ok = false;
    bool taken = false;
    bool missing = false;
    bool changed = false;
};
bool reportEdit(const QString &operation, const EditOutcome &outcome, int takenMessage,
                int missingMessage, const QString &changedText,
                const QString &deletedText = QString());

// Read-only conveniences over a transaction of their own; failures are logged and give
// nothing / empty / false.
std::optional<RecordRow> readRow(const QString &operation, const QString &sql,
                                 const QVariantList &values = {});
QStringList readTexts(const QString &operation, const QString &sql,
                      const QVariantList &values = {});
// False also when the question could not be answered (logged).
bool readExists(const QString &operation, const QString &sql, const QVariantList &values = {});

// The column of the table holds this many characters (0 when unknown).
int columnLength(const QString &table, const QString &column);

// Why a text of the row cannot be stored in its column of the table: too long, or a
// character the database cannot hold (storableTextProblem), the field named by `labels`
// (upper-case column -> the window's label), else by its column. Empty when every text fits.
QString unstorableText(const QString &table, const RecordRow &row,
                       const QHash<QString, QString> &labels);

// Why the latest inTransaction that failed did: empty when Firebird named no cause (or the
// latest one succeeded).
SaveFailure lastFailure();

} // namespace PartyDatabase

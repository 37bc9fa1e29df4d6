#include "SideDocumentStore.h"

#include <AmountInput.h>
#include <ConnectionLoss.h>
#include <Attachment.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <NumberAtSave.h>
#include <Numeration.h>
#include <NumberingColumns.h>
#include <Purchaser.h>
#include <QuestionCatalogue.h>
#include <SaveFailure.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <Vendor.h>
#include <Weakmethods.h>
#include <Windows1250.h>

#include <QStringList>
#include <QUuid>

namespace {

// A save waits this long for a row another workstation holds, then tries again.
constexpr int LockTimeoutSeconds = 10;
constexpr int SaveAttempts = 3;

fb::TransactionOptions writeOptions()
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
    options.lockTimeout = LockTimeoutSeconds;
    return options;
}

fb::TransactionOptions readOptions()
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    return options;
}

QString trimmedText(const QVariant &value)
{
    return value.toString().trimmed();
}

// The first column of the first row of a one-parameter SELECT; found tells whether a row
// came.
QVariant firstValue(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                    const QVariant &key, bool *found)
{
    fb::Statement select(db, tx, sql);
    select.bind(0, key);
    auto cursor = select.openCursor();
    const bool fetched = cursor->fetch();
    if (found)
        *found = fetched;
    QVariant value = fetched ? cursor->value(0) : QVariant();
    if (fetched)
        cursor->close();
    return value;
}

// The row of the number, every column by its upper-case name. Locked, it stays this
// transaction's until the end: no other workstation changes it between the check and the
// write.
QVariantMap readRow(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                    const QString &keyColumn, const QString &number, bool *found, bool lock = false)
{
    fb::Statement select(db, tx,
                         QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ")
                             + keyColumn + QStringLiteral(" = ?")
                             + (lock ? QStringLiteral(" WITH LOCK") : QString()));
    select.bind(0, number);
    auto cursor = select.openCursor();
    QVariantMap row;
    *found = cursor->fetch();
    if (*found) {
        // Amounts exactly as stored: a double would tell two amounts apart that are one, or
        // one that are two.
        for (int i = 0; i < cursor->columnCount(); ++i)
            row.insert(cursor->column(i).name.toUpper(),
                       cursor->column(i).isScaled() && !cursor->isNull(i)
                           ? QVariant::fromValue(cursor->scaled(i))
                           : cursor->value(i));
        cursor->close();
    }
    return row;
}

void refuse(const QString &className, const QString &text)
{
    getLogging()->error(className + QStringLiteral("::post ") + text);
    showMessageBox(mtWarning, text);
}

// The table of a side document's kind (a note, a correcting note, a cash-in voucher); nothing
// for any other kind.
Numeration::NumberStore storageOfKind(const DocumentTypes &kind)
{
    if (kind.type != 17 && kind.type != 18 && kind.type != 20)
        return {};
    return Numeration::numberStoreOf(kind);
}

enum class Outcome { Saved, Refused, Changed, Deleted, Failed, Retry };

// Whether the stored row still holds every value the user saw, but for the columns passed
// over. Both come from readRow, so equal values read alike.
bool sameRow(const QVariantMap &stored, const QVariantMap &seen, const QStringList &passedOver = {})
{
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (passedOver.contains(it.key()))
            continue;
        const QVariant now = stored.value(it.key());
        if (now.isNull() != it.value().isNull() || (!now.isNull() && now != it.value()))
            return false;
    }
    return true;
}

// Whether a row that carries the save's key under another number is the document this save
// wrote: the same issuer, the same kind and a date of the same month. A key written onto
// another document (by hand, or by a tool that copied rows) names nothing of this save.
bool isDocumentWritten(fb::Attachment &db, fb::Transaction &tx, const SideDocumentSave &save,
                       const QString &number, const QVariantMap &row, const QVariantMap &written)
{
    bool owned = false;
    const QString owner = trimmedText(firstValue(db, tx, save.ownerSql, number, &owned));
    if (!owned || owner != save.vendorIdent.trimmed())
        return false;
    for (const QString &column : save.kindColumns)
        if (row.value(column.toUpper()) != written.value(column.toUpper()))
            return false;
    if (save.dateColumn.isEmpty())
        return false;
    const QDate date = row.value(save.dateColumn.toUpper()).toDate();
    const QDate wrote = written.contains(save.dateColumn.toUpper())
                            ? written.value(save.dateColumn.toUpper()).toDate()
                            : save.date;
    return date.isValid() && wrote.isValid() && date.year() == wrote.year()
           && date.month() == wrote.month();
}

// What became of an earlier save of the typed document whose commit's answer was lost.
struct EarlierSave
{
    enum class State {
        // No save of the key is uncertain, or it stored nothing.
        None,
        // It is stored as it wrote it: this save writes over it.
        Stored,
        // It is stored, and another workstation changed it since: nothing is written over it.
        ChangedSince
    };
    State state = State::None;
    // The row it stored, as it stands now, and the number it carries.
    QVariantMap row;
    QString number;
};

// Looks for the row an earlier save of the typed document stored though its commit's answer
// was lost: under the number it was given, holding what it wrote (an edit) or carrying its
// key (a new row); else by its key alone, when that row is this document. A failure to read
// leaves the save uncertain: the save that follows meets the same failure and tells it.
EarlierSave earlierSave(fb::Attachment &db, const SideDocumentSave &save, const QString &key)
{
    using State = EarlierSave::State;
    EarlierSave earlier;
    const std::optional<UncertainSave::Pending> pending = UncertainSave::pending(save.table, key);
    if (!pending)
        return earlier;
    const QString keyField = QString::fromLatin1(SaveKeyColumn);
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        bool found = false;
        QVariantMap row = readRow(db, tx, save.table, save.keyColumn, pending->number, &found);
        const bool carriesKey = found && trimmedText(row.value(keyField)) == key;
        // Without a record of what it wrote, only its key tells the row.
        const bool asWritten
            = found
              && (pending->written.isEmpty() ? carriesKey
                                             : sameRow(row, pending->written, {keyField}));
        if (asWritten) {
            earlier = {State::Stored, row, pending->number};
        } else if (carriesKey) {
            earlier = {State::ChangedSince, row, pending->number};
        } else {
            bool byKey = false;
            const QString other = trimmedText(firstValue(
                db, tx,
                QStringLiteral("SELECT ") + save.keyColumn + QStringLiteral(" FROM ") + save.table
                    + QStringLiteral(" WHERE ") + keyField + QStringLiteral(" = ?"),
                key, &byKey));
            if (byKey && other != pending->number) {
                row = readRow(db, tx, save.table, save.keyColumn, other, &found);
                // Its number is no longer the one given: changed since, if it is this document.
                if (found && isDocumentWritten(db, tx, save, other, row, pending->written))
                    earlier = {State::ChangedSince, row, other};
                else
                    getLogging()->error(save.className
                                        + QStringLiteral("::post the save key is "
                                                         "on %1 %2, which is not "
                                                         "the document saved; it "
                                                         "is left as it is")
                                              .arg(save.table, other));
            }
        }
        tx.commit();
    } catch (const fb::Error &e) {
        getLogging()->error(save.className + QStringLiteral("::post ") + e.message());
        return EarlierSave();
    }
    // A row changed since stays this save's: saved again, it is refused again.
    if (earlier.state != State::ChangedSince)
        UncertainSave::settle(save.table, key);
    if (earlier.state == State::Stored)
        getLogging()->error(QStringLiteral("UncertainSave::resolve %1 %2 was stored before the "
                                           "connection was lost; not written again")
                                .arg(save.table, earlier.number));
    else if (earlier.state == State::ChangedSince)
        getLogging()->error(QStringLiteral("UncertainSave::resolve %1 %2 was stored before the "
                                           "connection was lost and changed since on another "
                                           "workstation; not written over")
                                .arg(save.table, earlier.number));
    return earlier;
}

QString changedMeanwhileText(const QString &recordName, const QString &number)
{
    return QStringLiteral("%1 numer \"%2\" został w tym czasie zmieniony na innym stanowisku. "
                          "Nic nie zostało zapisane: wczytaj go ponownie i wprowadź zmiany "
                          "jeszcze raz.")
        .arg(recordName, number);
}

QString deletedMeanwhileText(const QString &recordName, const QString &number)
{
    return QStringLiteral("%1 numer \"%2\" został w tym czasie usunięty na innym stanowisku. "
                          "Nic nie zostało zapisane; zapisz jeszcze raz, aby zapisać go jako "
                          "nowy.")
        .arg(recordName, number);
}

} // namespace

void reportSideDocumentFailure(const QString &className, const QString &operation,
                               const QString &reason)
{
    getLogging()->error(className + QStringLiteral("::") + operation + QLatin1Char(' ') + reason);
    showMessageBox(mtError,
                   getMessageInformation(65, QString()).second + QLatin1Char('\n') + reason);
}

void reportSideDocumentFailure(const QString &className, const QString &operation,
                               const fb::Error &e, const QString &amountField)
{
    getLogging()->error(className + QStringLiteral("::") + operation + QLatin1Char(' ')
                        + e.message());
    TFormDatabase *module = dataModule();
    const QString path
        = module && module->isConnected() ? module->connection(0).databaseName() : QString();
    const SaveFailure failure = saveFailureOf(e, path, amountField);
    if (failure.notTheInput && !failure.cause.isEmpty()) {
        showSaveFailure(failure);
        return;
    }
    if (failure.cause.isEmpty() && tellIfConnectionLost())
        return;
    showMessageBox(mtError, getMessageInformation(65, QString()).second + QLatin1Char('\n')
                                + databaseFailureCause(e, path, amountField));
}

void reportSideDocumentFailure(const QString &className, const QString &operation,
                               const std::exception &e)
{
    getLogging()->error(className + QStringLiteral("::") + operation + QLatin1Char(' ')
                        + QString::fromUtf8(e.what()));
    showMessageBox(mtError, getMessageInformation(65, QString()).second + QLatin1Char('\n')
                                + QStringLiteral("Zapis przerwał błąd programu; jego opis jest "
                                                 "zapisany w dzienniku programu."));
}

bool sideDocumentPartiesStored(const QString &vendorIdent, const QString &purchaserIdent)
{
    if (vendorIdent.trimmed().isEmpty() || purchaserIdent.trimmed().isEmpty())
        return false;
    // Locating leaves the issuers' table on the issuer, whose logo and signature the
    // templates print.
    Vendor vendor;
    if (!vendor.locate(vendorIdent, true))
        return false;
    Purchaser purchaser;
    return purchaser.locate(purchaserIdent, true, false);
}

std::optional<QVariantMap> readSideDocumentRow(const QString &className, const QString &table,
                                               const QString &keyColumn, const QString &number)
{
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected() || number.trimmed().isEmpty())
        return std::nullopt;
    fb::Attachment &db = module->connection(0);
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        bool found = false;
        QVariantMap row = readRow(db, tx, table, keyColumn, number, &found);
        tx.commit();
        if (found)
            return row;
    } catch (const fb::Error &e) {
        getLogging()->error(className + QStringLiteral("::load ") + e.message());
    }
    return std::nullopt;
}

void refuseAmountTooLarge(const QString &className, const QString &label, const QString &amountText,
                          const QString &notSaved)
{
    const QString cause = amountTooLargeText(label, amountText);
    getLogging()->error(className + QStringLiteral("::post ") + cause);
    showMessageBox(mtWarning, cause + QLatin1Char(' ') + notSaved);
}

SideDocumentSaveResult saveSideDocument(const SideDocumentSave &save, bool ask,
                                        QString *savedNumber, QVariantMap *savedRow)
{
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected()) {
        reportSideDocumentFailure(save.className, QStringLiteral("post"),
                                  QStringLiteral("Brak połączenia z bazą danych."));
        return SideDocumentSaveResult::Failed;
    }
    const QString notSaved = QStringLiteral(" %1 nie został zapisany.").arg(save.recordName);
    const QString emptyParty = QStringLiteral("nie wybrano kontrahenta.") + notSaved;
    if (save.vendorIdent.trimmed().isEmpty()) {
        refuse(save.className,
               namedFieldRefusal(save.vendorLabel,
                                 QStringLiteral("nie wybrano wystawcy.") + notSaved));
        return SideDocumentSaveResult::Refused;
    }
    if (save.purchaserIdent.trimmed().isEmpty()) {
        refuse(save.className, namedFieldRefusal(save.purchaserLabel, emptyParty));
        return SideDocumentSaveResult::Refused;
    }
    QString number = save.number.trimmed();
    // The number the window shows, which the user is told about when the document is stored
    // under another.
    const QString asked = number;
    if (number.isEmpty()) {
        refuse(save.className,
               namedFieldRefusal(save.numberLabel,
                                 QStringLiteral("wpisz numer; puste pole nie nadaje numeru.")
                                     + notSaved));
        return SideDocumentSaveResult::Refused;
    }
    if (number.size() > save.numberWidth) {
        refuse(save.className,
               namedFieldRefusal(save.numberLabel,
                                 QStringLiteral("numer \"%1\" ma więcej niż %2 znaków i nie "
                                                "zmieści się w bazie. Skróć numer.")
                                         .arg(number)
                                         .arg(save.numberWidth)
                                     + notSaved));
        return SideDocumentSaveResult::Refused;
    }
    for (const SideDocumentText &text : save.texts) {
        if (text.text.trimmed().size() > text.width) {
            refuse(save.className,
                   QStringLiteral("Pole \"%1\" ma %2 znaków, a zmieści się najwyżej %3.")
                           .arg(text.label)
                           .arg(text.text.trimmed().size())
                           .arg(text.width)
                       + notSaved);
            return SideDocumentSaveResult::Refused;
        }
        // A character the database cannot hold is named before anything is written.
        const QString problem = storableTextProblem(QStringLiteral("Pole \"%1\"").arg(text.label),
                                                    text.text.trimmed(), 0);
        if (!problem.isEmpty()) {
            refuse(save.className,
                   problem + QStringLiteral(". %1 nie został zapisany.").arg(save.recordName));
            return SideDocumentSaveResult::Refused;
        }
    }

    // Each save tells its own loss, whatever the action stored before it.
    ConnectionLoss::saveBegins();
    fb::Attachment &db = module->connection(0);
    if (save.saveKey && save.saveKey->isEmpty())
        *save.saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString key = save.saveKey ? *save.saveKey : QString();
    // An earlier save of this document lost its connection while committing, so whether the
    // server kept it was not known: found stored, it is written over, never stored twice.
    const EarlierSave earlier = earlierSave(db, save, key);
    if (earlier.state == EarlierSave::State::ChangedSince) {
        refuse(save.className, changedMeanwhileText(save.recordName, earlier.number));
        return SideDocumentSaveResult::ChangedMeanwhile;
    }
    std::optional<QVariantMap> takenOver;
    if (earlier.state == EarlierSave::State::Stored)
        takenOver = earlier.row;
    NumberAtSave::Change takeoverChange = NumberAtSave::Change::None;
    if (takenOver) {
        number = trimmedText(takenOver->value(save.keyColumn.toUpper()));
        if (number != asked)
            takeoverChange = NumberAtSave::Change::StoredBefore;
        ask = false;
    }
    bool vendorFound = false;
    bool purchaserFound = false;
    bool existed = false;
    QString owner;
    QString schemeId;
    bool schemeFound = true;
    // The row as the user saw it: loaded into the window, or as it stood when question 8 was
    // asked. Only that row is replaced.
    const bool loadedHere
        = takenOver
          || (save.loaded && trimmedText(save.loaded->value(save.keyColumn.toUpper())) == number);
    QVariantMap seen;
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        schemeId = trimmedText(firstValue(
            db, tx, QStringLiteral("SELECT ID_NUMERACJI FROM SPRZEDAWCY WHERE IDENT = ?"),
            save.vendorIdent, &vendorFound));
        firstValue(db, tx, QStringLiteral("SELECT IDENT FROM KONTRAHENCI WHERE IDENT = ?"),
                   save.purchaserIdent, &purchaserFound);
        owner = trimmedText(firstValue(db, tx, save.ownerSql, number, &existed));
        if (existed && !loadedHere) {
            bool found = false;
            seen = readRow(db, tx, save.table, save.keyColumn, number, &found);
            existed = found;
        }
        if (!schemeId.isEmpty())
            firstValue(db, tx,
                       QStringLiteral("SELECT ID_NUMERACJI FROM NUMERACJE WHERE ID_NUMERACJI = ?"),
                       schemeId, &schemeFound);
        tx.commit();
    } catch (const fb::Error &e) {
        reportSideDocumentFailure(save.className, QStringLiteral("post"), e);
        return SideDocumentSaveResult::Failed;
    }
    if (!vendorFound || !purchaserFound) {
        // Message 112 names neither the field nor the party: both are added.
        const QString label = !vendorFound ? save.vendorLabel : save.purchaserLabel;
        const QString ident = (!vendorFound ? save.vendorIdent : save.purchaserIdent).trimmed();
        refuse(save.className,
               namedFieldRefusal(label, getMessageInformation(112, QString()).second
                                            + QStringLiteral(" \"%1\".").arg(ident) + notSaved));
        return SideDocumentSaveResult::Refused;
    }
    // A proposal stored meanwhile by another workstation is another document: never replaced,
    // the save below moves on to the next free number.
    const bool renumber = existed && save.proposedNumber && !schemeId.isEmpty() && !loadedHere;
    if (renumber)
        existed = false;
    if (loadedHere && !existed) {
        refuse(save.className, deletedMeanwhileText(save.recordName, number));
        return SideDocumentSaveResult::DeletedMeanwhile;
    }
    std::optional<QVariantMap> expected;
    if (takenOver)
        expected = *takenOver;
    else if (loadedHere)
        expected = *save.loaded;
    else if (existed)
        expected = seen;
    if (existed && !owner.isEmpty() && owner != save.vendorIdent.trimmed()) {
        const QString text = save.foreignOwnerText.isEmpty()
                                 ? QStringLiteral("Dokument numer \"%1\" wystawił już sprzedawca "
                                                  "\"%2\". Numer jest wspólny dla wszystkich "
                                                  "sprzedawców, więc nie można go zastąpić; "
                                                  "zmień numer. Dokument nie został zapisany.")
                                 : save.foreignOwnerText;
        refuse(save.className, text.arg(number, owner));
        return SideDocumentSaveResult::Refused;
    }
    if (existed && ask && !askQuestion(save.replaceQuestion))
        return SideDocumentSaveResult::Declined;
    if (!existed && !schemeId.isEmpty() && !schemeFound)
        showNumberedMessage(77);

    const QString takenText = QStringLiteral(
        "Numer \"%1\" został w tym czasie nadany innemu dokumentowi. Dokument nie został "
        "zapisany; pobierz nowy numer.");
    QString stored = number;
    NumberAtSave::Change change = NumberAtSave::Change::None;
    const auto attempt = [&]() -> Outcome {
        try {
            fb::Transaction tx(db, writeOptions());
            tx.start();
            if (save.lockFirst)
                save.lockFirst(db, tx);
            stored = number;
            change = takeoverChange;
            bool exists = false;
            QVariantMap previous = readRow(db, tx, save.table, save.keyColumn, stored, &exists,
                                           expected.has_value());
            if (expected && !exists) {
                refuse(save.className, deletedMeanwhileText(save.recordName, number));
                return Outcome::Deleted;
            }
            if (expected && !sameRow(previous, *expected)) {
                refuse(save.className, changedMeanwhileText(save.recordName, number));
                return Outcome::Changed;
            }
            if (exists && !existed && (!save.proposedNumber || schemeId.isEmpty())) {
                refuse(save.className, takenText.arg(number));
                return Outcome::Refused;
            }
            if (!existed && !schemeId.isEmpty()) {
                // A new document takes its number from the step every numbered save takes,
                // inside this transaction with the scheme's row held: the period's restart,
                // the proposal as the data stand now, the count and the day.
                NumberAtSave::Request request;
                request.number = number;
                request.proposed = save.proposedNumber;
                request.schemeId = schemeId;
                request.issuerIdent = save.vendorIdent;
                request.customerIdent = save.purchaserIdent;
                request.kind = save.kind;
                request.issueDate = save.date;
                request.takenBy = [&](const QString &candidate) {
                    bool taken = false;
                    readRow(db, tx, save.table, save.keyColumn, candidate, &taken);
                    return taken ? takenText.arg(candidate) : QString();
                };
                const NumberAtSave::Result given = NumberAtSave::give(db, tx, request);
                if (!given.refusal.isEmpty()) {
                    refuse(save.className, given.refusal);
                    return Outcome::Refused;
                }
                if (given.number.size() > save.numberWidth) {
                    refuse(save.className, takenText.arg(number));
                    return Outcome::Refused;
                }
                stored = given.number;
                change = given.change;
                exists = false;
                previous.clear();
            }
            QStringList names;
            for (const auto &column : save.columns)
                names << column.first;
            // A new row carries the key of the typed document, by which a save whose commit
            // was never answered finds it.
            const bool withKey = !exists && !key.isEmpty();
            if (withKey)
                names << QString::fromLatin1(SaveKeyColumn);
            QString sql;
            if (exists) {
                QStringList assignments;
                for (const QString &name : names)
                    assignments << name + QStringLiteral(" = ?");
                sql = QStringLiteral("UPDATE ") + save.table + QStringLiteral(" SET ")
                      + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                      + save.keyColumn + QStringLiteral(" = ?");
            } else {
                QStringList marks;
                for (qsizetype i = 0; i < names.size(); ++i)
                    marks << QStringLiteral("?");
                sql = QStringLiteral("INSERT INTO ") + save.table + QStringLiteral(" (")
                      + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                      + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            fb::Statement write(db, tx, sql);
            int p = 0;
            for (const auto &column : save.columns)
                write.bind(p++, column.first == save.keyColumn ? QVariant(stored) : column.second);
            if (withKey)
                write.bind(p++, key);
            if (exists)
                write.bind(p, stored);
            try {
                write.execute();
            } catch (const fb::Error &e) {
                // Another workstation stored the number between the check and the insert.
                if (!exists && e.isUniqueViolation()) {
                    getLogging()->error(save.className + QStringLiteral("::post ") + e.message());
                    refuse(save.className, takenText.arg(stored));
                    return Outcome::Refused;
                }
                throw;
            }
            if (save.afterWrite)
                save.afterWrite(db, tx, exists ? previous : QVariantMap());
            // The row as this save leaves it: the next save of the record compares with it,
            // and should the commit's answer be lost, it tells this save's row from one
            // another workstation changed since.
            QVariantMap written;
            if (savedRow || !key.isEmpty()) {
                bool found = false;
                written = readRow(db, tx, save.table, save.keyColumn, stored, &found);
            }
            if (savedRow)
                *savedRow = written;
            UncertainSave::commit(tx, save.table, key, stored, written);
            return Outcome::Saved;
        } catch (const fb::Error &e) {
            if (e.isLockConflict()) {
                getLogging()->error(save.className + QStringLiteral("::post ") + e.message());
                return Outcome::Retry;
            }
            // A full disk is not the user's data: told alone, with its folder.
            reportSideDocumentFailure(save.className, QStringLiteral("post"), e, save.amountLabel);
            return Outcome::Failed;
        } catch (const SideDocumentRefusal &e) {
            refuse(save.className, e.text());
            return Outcome::Refused;
        } catch (const std::exception &e) {
            reportSideDocumentFailure(save.className, QStringLiteral("post"), e);
            return Outcome::Failed;
        }
    };
    for (int i = 0; i < SaveAttempts; ++i) {
        switch (attempt()) {
        case Outcome::Saved:
            ConnectionLoss::saveStored();
            if (savedNumber)
                *savedNumber = stored;
            // Stored: a later save of the document replaces its row by its number.
            if (save.saveKey)
                save.saveKey->clear();
            // Told only when the number differs from the one shown, and why: another
            // document took it, the scheme gives another number now, or an earlier save
            // whose answer was lost stored it.
            if (change != NumberAtSave::Change::None)
                showInterfaceMessageBox(mtInformation,
                                        NumberAtSave::changeNotice(change, asked, stored));
            return SideDocumentSaveResult::Saved;
        case Outcome::Refused:
            return SideDocumentSaveResult::Refused;
        case Outcome::Changed:
            return SideDocumentSaveResult::ChangedMeanwhile;
        case Outcome::Deleted:
            return SideDocumentSaveResult::DeletedMeanwhile;
        case Outcome::Failed:
            return SideDocumentSaveResult::Failed;
        case Outcome::Retry:
            break;
        }
    }
    reportSideDocumentFailure(save.className, QStringLiteral("post"),
                              QStringLiteral("Wiersz jest zablokowany przez inne stanowisko."));
    return SideDocumentSaveResult::Failed;
}

bool deleteSideDocuments(const QString &className, const DocumentTypes &kind,
                         const QStringList &numbers)
{
    const Numeration::NumberStore storage = storageOfKind(kind);
    TFormDatabase *module = dataModule();
    if (storage.table.isEmpty() || !module || !module->isConnected()) {
        reportSideDocumentFailure(className, QStringLiteral("remove"),
                                  QStringLiteral("Brak połączenia z bazą danych."));
        return false;
    }
    fb::Attachment &db = module->connection(0);
    try {
        fb::Transaction tx(db, writeOptions());
        tx.start();
        fb::Statement remove(db, tx,
                             QStringLiteral("DELETE FROM ") + storage.table
                                 + QStringLiteral(" WHERE ") + storage.numberColumn
                                 + QStringLiteral(" = ?"));
        for (const QString &number : numbers) {
            remove.bind(0, number);
            remove.execute();
        }
        // Freed numbers at the top of a series are given out again: every scheme's counter of
        // the kind steps back while the number below it is unused in the current year.
        const int year = currentDate().year();
        const QDate today = currentDate();
        struct Scheme
        {
            QString id;
            QString format;
            int counter;
            bool monthly;
            bool commonEu;
        };
        QList<Scheme> schemes;
        Numeration probe;
        const QString column = Numeration::counterColumn(probe.counterOfKind(kind));
        {
            fb::Statement select(db, tx,
                                 QStringLiteral("SELECT ID_NUMERACJI, FORMAT, ") + column
                                     + QStringLiteral(", NOWY_MIESIAC, WSP_UNIJNE_PODST FROM "
                                                      "NUMERACJE WITH LOCK"));
            auto cursor = select.openCursor();
            while (cursor->fetch())
                schemes.push_back({cursor->value(0).toString().trimmed(),
                                   cursor->value(1).toString(), cursor->value(2).toInt(),
                                   cursor->value(3).toInt() > 0, cursor->value(4).toInt() > 0});
        }
        fb::Statement used(db, tx,
                           QStringLiteral("SELECT 1 FROM ") + storage.table
                               + QStringLiteral(" WHERE EXTRACT(YEAR FROM ") + storage.dateColumn
                               + QStringLiteral(") = ? AND ") + storage.numberColumn
                               + QStringLiteral(" = ?"));
        fb::Statement update(db, tx,
                             QStringLiteral("UPDATE NUMERACJE SET ") + column
                                 + QStringLiteral(" = ? WHERE ID_NUMERACJI = ?"));
        for (const Scheme &s : schemes) {
            Numeration scheme(s.id, s.format, s.id);
            scheme.setMonthlyReset(s.monthly);
            scheme.setCommonEuNumbering(s.commonEu);
            const int counterIndex = scheme.counterOfKind(kind);
            int c = s.counter;
            while (c > 1) {
                scheme.setCounter(counterIndex, c - 1);
                used.bind(0, year);
                used.bind(1, scheme.formatNumber(kind, today, QString()));
                auto cursor = used.openCursor();
                const bool taken = cursor->fetch();
                if (taken)
                    cursor->close();
                if (taken)
                    break;
                --c;
            }
            if (c != s.counter) {
                update.bind(0, c);
                update.bind(1, s.id);
                update.execute();
            }
        }
        tx.commit();
        return true;
    } catch (const fb::Error &e) {
        reportSideDocumentFailure(className, QStringLiteral("remove"), e);
        return false;
    }
}

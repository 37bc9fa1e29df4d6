/*
 * Reads, saves and lists the vehicles of SAMOCHODY, and overwrites a stored one only while it is
 * unchanged. load() keeps a snapshot of the eight columns in m_loaded. post() reads the row again,
 * asks the user, then locks and compares it inside the write transaction before updating; with no
 * stored vehicle to replace it inserts. storedValues() serves both, so load() and post() depend on
 * its column order. The list functions are static and share one sort clause.
 */
#include "Vehicle.h"

#include "VehicleDatabase.h"

#include <PartyDatabase.h>

#include <DataAccess.h>
#include <QuestionCatalogue.h>
#include <TComboBoxTav.h>

#include <Attachment.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <Statement.h>
#include <Transaction.h>
#include <Weakmethods.h>

#include <QStringList>

namespace {

// setSortColumn() accepts a name only if it stands here. The sort clause is joined into the SQL as
// text and cannot be bound as a value, so this list decides what may get into it.
const char *const kColumns[] = {"NR_REJ",   "ID_KONTRAHENTA", "MARKA",     "ROCZNIK",
                                "SILNIK",   "NADWOZIE",       "POJEMNOSC", "PRZEBIEG"};

// Returned by reference so that setSortColumn() can replace the text; the one value lasts until
// the process ends.
QString &sortClauseState()
{
    static QString clause = QStringLiteral("LOWER(NR_REJ)");
    return clause;
}

// A write waits this often for a vehicle another workstation is saving.
constexpr int kLockAttempts = 3;

// The eight columns of the stored vehicle, texts as stored; nothing when there is none.
// Locked, the row stays this transaction's until it ends; a row another workstation has
// just saved is read again as that save left it.
std::optional<QStringList> storedValues(fb::Attachment &db, fb::Transaction &tx,
                                        const QString &registration, bool lock)
{
    // The positions matter: load() and post() use 0 for the registration up to 7 for the mileage,
    // so a column added or moved here must move there too.
    const QString sql = QStringLiteral("SELECT NR_REJ, ID_KONTRAHENTA, MARKA, ROCZNIK, SILNIK, "
                                       "NADWOZIE, POJEMNOSC, PRZEBIEG FROM SAMOCHODY WHERE "
                                       "NR_REJ = ?")
                        + (lock ? QStringLiteral(" WITH LOCK") : QString());
    // The third lock conflict leaves the loop as an exception. With the 10-second lock timeout set
    // by VehicleDatabase::write, three attempts can wait about 30 seconds together.
    for (int attempt = 1;; ++attempt) {
        try {
            // Created anew for each attempt: under read committed a new statement sees the version
            // another workstation has just committed.
            fb::Statement select(db, tx, sql);
            select.bind(0, registration);
            auto cursor = select.openCursor();
            if (!cursor->fetch())
                return std::nullopt;
            QStringList values;
            // A NULL column becomes an empty text. Null and empty QStrings compare equal, so
            // post() sees no difference between a NULL read here and an empty text in its
            // snapshot.
            for (int i = 0; i < 8; ++i)
                values << (cursor->isNull(i) ? QString() : cursor->value(i).toString());
            cursor->close();
            return values;
        } catch (const fb::Error &e) {
            // An unlocked read is not retried, and an error other than a lock conflict goes
            // straight on to the caller's transaction, which rolls back.
            if (!lock || !e.isLockConflict() || attempt == kLockAttempts)
                throw;
        }
    }
}

QString changedText(const QString &registration)
{
    return QStringLiteral("Pojazd \"%1\" został w tym czasie zmieniony na innym stanowisku. "
                          "Nic nie zostało zapisane: wczytaj go ponownie i wprowadź zmiany "
                          "jeszcze raz.")
        .arg(registration);
}

QString deletedText(const QString &registration)
{
    return QStringLiteral("Pojazd \"%1\" został w tym czasie usunięty na innym stanowisku. Nic "
                          "nie zostało zapisane; zapisz go jeszcze raz, aby dodać go ponownie.")
        .arg(registration);
}

void refuse(const QString &text)
{
    if (ILogging *log = getLogging())
        log->error(QStringLiteral("Vehicle::post ") + text);
    showMessageBox(mtWarning, text);
}

} // namespace

// m_loaded stays empty here, so post() treats the record as not loaded until setLoadedFrom(),
// load() or a successful save fills it.
Vehicle::Vehicle(const QString &registration, const QString &ownerId, const QString &make,
                 const QString &year, const QString &engineNumber, const QString &bodyNumber,
                 const QString &engineCapacity, const QString &mileage)
    : Service(registration, ownerId)
    , m_make(make)
    , m_year(year)
    , m_engineNumber(engineNumber)
    , m_bodyNumber(bodyNumber)
    , m_engineCapacity(engineCapacity)
    , m_mileage(mileage)
{
}

bool Vehicle::load(const QString &registration)
{
    if (registration.isEmpty())
        return false;
    std::optional<QStringList> stored;
    if (!VehicleDatabase::read(QStringLiteral("Vehicle::load"),
                               [&](fb::Attachment &db, fb::Transaction &tx) {
                                   stored = storedValues(db, tx, registration, false);
                               })
        || !stored)
        return false;
    m_registration = stored->at(0);
    m_ownerId = stored->at(1);
    m_make = stored->at(2);
    m_year = stored->at(3);
    m_engineNumber = stored->at(4);
    m_bodyNumber = stored->at(5);
    m_engineCapacity = stored->at(6);
    m_mileage = stored->at(7);
    // Later edits do not touch this snapshot; post() compares it with the locked row.
    m_loaded = stored;
    return true;
}

// Uses two transactions with the question between them, so no row is locked while the user
// decides. The row can change in that gap, which is why the write reads it once more under lock.
bool Vehicle::post()
{
    using VehicleDatabase::trimmedText;
    // The key is stored trimmed, so it is looked up trimmed: "WA12345 " finds WA12345 and
    // asks before overwriting it instead of running into the primary key.
    const QString registration = trimmedText(m_registration);
    // A snapshot counts only for its own registration. Loaded as WA12345 and saved as WA99999, the
    // record is handled as not loaded, and a stored WA99999 is compared as it was just read.
    const bool loadedHere = m_loaded && m_loaded->at(0) == registration;
    std::optional<QStringList> seen;
    // A registration the read cannot take (wider than the column) is not stored; the write
    // below then tells the real cause.
    const bool read = !registration.isEmpty()
                      && VehicleDatabase::read(QStringLiteral("Vehicle::post"),
                                               [&](fb::Attachment &db, fb::Transaction &tx) {
                                                   seen = storedValues(db, tx, registration,
                                                                       false);
                                               });
    // Only a read that succeeded proves the row is gone; after a failed read the write decides.
    if (read && loadedHere && !seen) {
        // Told once: saved again, it is a new vehicle.
        m_loaded.reset();
        // With the snapshot reset, the next post() finds neither a loaded nor a stored vehicle and
        // reaches the insert.
        refuse(deletedText(registration));
        return false;
    }
    if (seen && !askQuestion(7))
        return false;
    // What the user saw of the stored vehicle: only that is replaced.
    const std::optional<QStringList> expected = loadedHere ? m_loaded : seen;
    // Same order as the columns in storedValues(), because this list becomes the next snapshot and
    // its positions are bound to the SQL parameters below.
    const QStringList values{registration,          trimmedText(m_ownerId),
                             trimmedText(m_make),   trimmedText(m_year),
                             trimmedText(m_engineNumber), trimmedText(m_bodyNumber),
                             trimmedText(m_engineCapacity), trimmedText(m_mileage)};
    QString reason;
    QString refusal;
    // True means only that the transaction was committed. The work also ends normally when it
    // refuses, so `refusal` has to be checked as well.
    const bool ok = VehicleDatabase::write(
        QStringLiteral("Vehicle::post"),
        [&](fb::Attachment &db, fb::Transaction &tx) {
            if (expected) {
                // The lock holds from this read to the commit, so no other workstation can change
                // the row between the comparison and the update.
                const std::optional<QStringList> now = storedValues(db, tx, registration, true);
                if (!now) {
                    refusal = deletedText(registration);
                    return;
                }
                // Example: loaded with mileage 100, saved elsewhere with 200. The texts differ, so
                // the save is refused even though the user answered Yes. m_loaded keeps 100, and
                // further saves are refused until the vehicle is loaded again.
                if (*now != *expected) {
                    refusal = changedText(registration);
                    return;
                }
                // The registration stays as it is: the operations and orders of the car
                // keep pointing at it whoever owns it now.
                fb::Statement update(
                    db, tx,
                    QStringLiteral("UPDATE SAMOCHODY SET ID_KONTRAHENTA = ?, MARKA = ?, "
                                   "ROCZNIK = ?, SILNIK = ?, NADWOZIE = ?, POJEMNOSC = ?, "
                                   "PRZEBIEG = ? WHERE NR_REJ = ?"));
                // Skips the registration at position 0: values 1 to 7 go to parameters 0 to 6, and
                // the registration follows as parameter 7 for the WHERE.
                for (int i = 1; i < values.size(); ++i)
                    update.bind(i - 1, values.at(i));
                update.bind(int(values.size()) - 1, registration);
                update.execute();
                return;
            }
            // If another workstation added the same registration after the read above, the primary
            // key refuses this insert and message 65 gives the cause.
            fb::Statement insert(
                db, tx,
                QStringLiteral("INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA, ROCZNIK, "
                               "SILNIK, NADWOZIE, POJEMNOSC, PRZEBIEG) VALUES (?, ?, ?, ?, ?, "
                               "?, ?, ?)"));
            for (int i = 0; i < values.size(); ++i)
                insert.bind(i, values.at(i));
            insert.execute();
        },
        &reason);
    if (!ok) {
        VehicleDatabase::showWriteFailure(65, reason);
        return false;
    }
    // The refusal's transaction wrote nothing; committing it ended the lock.
    if (!refusal.isEmpty()) {
        // The two refusals are told apart by their text, so deletedText() must give the same
        // result here as inside the write.
        if (refusal == deletedText(registration))
            m_loaded.reset();
        refuse(refusal);
        return false;
    }
    // The record can be saved again without a reload: the next post() expects the row as this one
    // wrote it.
    m_loaded = values;
    return true;
}

bool Vehicle::exists(const QString &registration)
{
    // Only an empty text is stopped here. The registration is not trimmed, so surrounding blanks
    // take part in the comparison.
    if (registration.isEmpty())
        return false;
    return PartyDatabase::readExists(QStringLiteral("Vehicle::exists"),
                                     QStringLiteral("SELECT 1 FROM SAMOCHODY WHERE NR_REJ = ?"),
                                     {registration});
}

bool Vehicle::locateInList(const QString &registration)
{
    return DataAccessI::locateInQuery(TableIndexes::Pojazd, QStringLiteral("NR_REJ"),
                                      registration, LocateExact);
}

void Vehicle::search(const QString &registrationFilter, const QString &ownerId)
{
    QVariantMap params;
    // No blank follows WHERE, so the condition text has to bring its own. The filter's value
    // travels in `params`, not in the SQL.
    QString sql = QStringLiteral("SELECT * FROM SAMOCHODY WHERE")
                  + VehicleDatabase::containsCondition(QStringLiteral("NR_REJ"),
                                                       registrationFilter, 20, params);
    if (!ownerId.isEmpty()) {
        sql += QStringLiteral(" AND ID_KONTRAHENTA = :OWNER");
        params.insert(QStringLiteral("OWNER"), ownerId);
    }
    sql += QStringLiteral(" ORDER BY ") + sortClause();
    // A failed query is logged and leaves the list closed; the order history then shows
    // nothing either, as it does for a list without vehicles.
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(TableIndexes::Pojazd, sql, false,
                                                           params);
    if (!cursor || !cursor->hasRecords())
        openOrderHistory(QString());
}

void Vehicle::setSortColumn(const QString &fieldName)
{
    // " marka " becomes MARKA and gives LOWER(MARKA); an unknown name falls through the loop and
    // the old clause stays.
    const QString column = fieldName.trimmed().toUpper();
    for (const char *known : kColumns) {
        if (column == QLatin1String(known)) {
            sortClauseState() = QStringLiteral("LOWER(") + column + QLatin1Char(')');
            return;
        }
    }
}

QString Vehicle::sortClause()
{
    return sortClauseState();
}

void Vehicle::fillRegistrationCombo(TComboBoxTav *combo, const QString &ownerId)
{
    if (!combo)
        return;
    // Must be read before clear(), which drops the current choice.
    const QString remembered = combo->currentText();
    combo->clear();
    combo->addItem(QString());
    QStringList registrations;
    for (const QString &text : PartyDatabase::readTexts(
             QStringLiteral("Vehicle::fillRegistrationCombo"),
             QStringLiteral("SELECT NR_REJ FROM SAMOCHODY WHERE ID_KONTRAHENTA = ? ORDER BY NR_REJ"),
             {ownerId})) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            registrations << trimmed;
    }
    combo->addItems(registrations);
    // Registrations differ in letter case only as different cars: the match is exact.
    const int index = remembered.isEmpty() ? -1 : combo->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Index 0 is the empty item added above, so only a higher index is a registration of this
    // owner; -1 means not found.
    if (index > 0) {
        combo->setCurrentIndex(index);
    } else {
        combo->setCurrentIndex(-1);
        // An editable combo also has a text of its own; emptying it keeps a registration of the
        // previous owner from staying in the field.
        if (combo->isEditable())
            combo->setEditText(QString());
    }
}

#include "Vehicle.h"

#include "VehicleDatabase.h"

#include <PartyDatabase.h>

#include <DataAccess.h>
#include <QuestionCatalogue.h>
#include <TComboBoxTav.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QStringList>

namespace {

const char *const kColumns[] = {"NR_REJ",   "ID_KONTRAHENTA", "MARKA",     "ROCZNIK",
                                "SILNIK",   "NADWOZIE",       "POJEMNOSC", "PRZEBIEG"};

QString &sortClauseState()
{
    static QString clause = QStringLiteral("LOWER(NR_REJ)");
    return clause;
}

} // namespace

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
    const std::optional<RecordRow> row = PartyDatabase::readRow(
        QStringLiteral("Vehicle::load"),
        QStringLiteral("SELECT NR_REJ, ID_KONTRAHENTA, MARKA, ROCZNIK, SILNIK, NADWOZIE, "
                       "POJEMNOSC, PRZEBIEG FROM SAMOCHODY WHERE NR_REJ = ?"),
        {registration});
    if (!row)
        return false;
    m_registration = row->text(QStringLiteral("NR_REJ"));
    m_ownerId = row->text(QStringLiteral("ID_KONTRAHENTA"));
    m_make = row->text(QStringLiteral("MARKA"));
    m_year = row->text(QStringLiteral("ROCZNIK"));
    m_engineNumber = row->text(QStringLiteral("SILNIK"));
    m_bodyNumber = row->text(QStringLiteral("NADWOZIE"));
    m_engineCapacity = row->text(QStringLiteral("POJEMNOSC"));
    m_mileage = row->text(QStringLiteral("PRZEBIEG"));
    return true;
}

bool Vehicle::post()
{
    using VehicleDatabase::trimmedText;
    // The key is stored trimmed, so it is looked up trimmed: "WA12345 " finds WA12345 and
    // asks before overwriting it instead of running into the primary key.
    const QString registration = trimmedText(m_registration);
    const bool stored = exists(registration);
    if (stored && !askQuestion(7))
        return false;
    const QStringList values{registration,          trimmedText(m_ownerId),
                             trimmedText(m_make),   trimmedText(m_year),
                             trimmedText(m_engineNumber), trimmedText(m_bodyNumber),
                             trimmedText(m_engineCapacity), trimmedText(m_mileage)};
    QString reason;
    const bool ok = VehicleDatabase::write(
        QStringLiteral("Vehicle::post"),
        [&](fb::Attachment &db, fb::Transaction &tx) {
            if (stored) {
                // The registration stays as it is: the operations and orders of the car
                // keep pointing at it whoever owns it now.
                fb::Statement update(
                    db, tx,
                    QStringLiteral("UPDATE SAMOCHODY SET ID_KONTRAHENTA = ?, MARKA = ?, "
                                   "ROCZNIK = ?, SILNIK = ?, NADWOZIE = ?, POJEMNOSC = ?, "
                                   "PRZEBIEG = ? WHERE NR_REJ = ?"));
                for (int i = 1; i < values.size(); ++i)
                    update.bind(i - 1, values.at(i));
                update.bind(int(values.size()) - 1, registration);
                // Deleted on another workstation after the question: stored again.
                if (update.execute() > 0)
                    return;
            }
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
    return true;
}

bool Vehicle::exists(const QString &registration)
{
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
    if (index > 0) {
        combo->setCurrentIndex(index);
    } else {
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(QString());
    }
}

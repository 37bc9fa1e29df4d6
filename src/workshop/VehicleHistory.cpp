/*
 * Loads, saves, sorts and searches the service operations in VEHICLE_HISTORY. save() and
 * saveWithId() both go through post(), which checks the stored number and the date before it opens
 * a write transaction, and sets the record's own number only after the commit. search() builds the
 * list query from bound values and from the sort column and direction, which are shared by the
 * whole process and not kept per record.
 */
#include "VehicleHistory.h"

#include "VehicleDatabase.h"

#include <PartyDatabase.h>

#include <Converter.h>
#include <DataAccess.h>
#include <ILogging.h>
#include <MessageCatalogue.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QDate>
#include <QRegularExpression>

namespace {

// One format for load(), post() and search(), so a date text that load() produced can be read back
// by post().
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The columns of the history list, as its sort order may name them.
const char *const kColumns[] = {"ID", "TITLE", "OPERATION_DATE", "DESC", "NR_REJ"};

// Only names from kColumns are ever put here, through setSortColumn() or clear(); search() joins
// the value into the SQL as text.
QString &sortColumnState()
{
    static QString column = QStringLiteral("OPERATION_DATE");
    return column;
}

QString &sortDirectionState()
{
    // The leading blank separates the direction from the column name in ORDER BY, and
    // setSortColumn() compares the text with it.
    static QString direction = QStringLiteral(" ASC");
    return direction;
}

// DESC is also a word of SQL: the column is named in quotes.
QString columnSql(const QString &column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}

// A number of 0 or below is answered without a query.
bool storedId(int id)
{
    return id > 0
           && PartyDatabase::readExists(QStringLiteral("VehicleHistory::exists"),
                                        QStringLiteral("SELECT 1 FROM VEHICLE_HISTORY WHERE ID = ?"),
                                        {qint64(id)});
}

} // namespace

// m_id keeps its default 0, so the first save() inserts a new operation.
VehicleHistory::VehicleHistory(const QString &title, const QString &operationDate,
                               const QString &description, const QString &registration)
    : m_title(title)
    , m_operationDate(operationDate)
    , m_description(description)
    , m_registration(registration)
{
}

VehicleHistory::VehicleHistory(int id, bool showMessage)
{
    // A negative number also goes to load(), which refuses it. clear() after a failure resets the
    // shared sort order of the history list too.
    if (id != 0 && !load(id, showMessage))
        clear();
}

bool VehicleHistory::load(int id, bool showMessage)
{
    std::optional<RecordRow> row;
    if (id > 0)
        row = PartyDatabase::readRow(
            QStringLiteral("VehicleHistory::load"),
            QStringLiteral("SELECT ID, TITLE, OPERATION_DATE, \"DESC\", NR_REJ FROM "
                           "VEHICLE_HISTORY WHERE ID = ?"),
            {qint64(id)});
    // Checked before any member is assigned, so a failed load keeps the old texts and number.
    if (!row) {
        if (showMessage)
            showNumberedMessage(187);
        return false;
    }
    m_id = int(row->largeInteger(QStringLiteral("ID")));
    m_title = row->text(QStringLiteral("TITLE"));
    const QVariant date = row->value(QStringLiteral("OPERATION_DATE"));
    // A NULL date becomes an empty text, which post() refuses until a date is entered.
    m_operationDate = date.isNull() ? QString() : date.toDate().toString(kDateFormat);
    m_description = row->text(QStringLiteral("DESC"));
    m_registration = row->text(QStringLiteral("NR_REJ"));
    return true;
}

bool VehicleHistory::post(int id, bool showMessage)
{
    // Spares the later steps for a number that is not stored. The row can still be deleted after
    // this check, which `vanished` catches in the write.
    if (id != 0 && !storedId(id)) {
        if (showMessage)
            showNumberedMessage(188);
        return false;
    }
    // The column refuses a missing date anyway; an unreadable one must not become a
    // different day.
    const QString dateText = VehicleDatabase::trimmedText(m_operationDate);
    // The text must match the format and name a real day: "2023-02-29" and "01.05.2023" both give
    // an invalid date.
    const QDate date = QDate::fromString(dateText, kDateFormat);
    if (!date.isValid()) {
        const QString reason
            = dateText.isEmpty()
                  ? QStringLiteral("Nie podano daty operacji.")
                  : QStringLiteral("Nieczytelna data operacji: \"%1\" (oczekiwano rrrr-mm-dd).")
                        .arg(dateText);
        if (ILogging *log = getLogging())
            log->error(QStringLiteral("VehicleHistory::post ") + reason);
        if (showMessage)
            VehicleDatabase::showWriteFailure(188, reason);
        return false;
    }
    // The trimmed copies go to the database; the members keep the texts as entered.
    const QString title = VehicleDatabase::trimmedText(m_title);
    const QString description = VehicleDatabase::trimmedText(m_description);
    const QString registration = VehicleDatabase::trimmedText(m_registration);
    qint64 newId = 0;
    bool vanished = false;
    QString reason;
    const bool ok = VehicleDatabase::write(
        QStringLiteral("VehicleHistory::post"),
        [&](fb::Attachment &db, fb::Transaction &tx) {
            if (id != 0) {
                fb::Statement update(db, tx,
                                     QStringLiteral("UPDATE VEHICLE_HISTORY SET TITLE = ?, "
                                                    "OPERATION_DATE = ?, \"DESC\" = ?, NR_REJ = ? "
                                                    "WHERE ID = ?"));
                update.bind(0, title).bind(1, date).bind(2, description).bind(3, registration);
                // The number is the fifth parameter, after the four columns bound above in the
                // order of the SET list.
                update.bind(4, qint64(id));
                // No row changed means the operation was deleted since storedId() looked. The
                // transaction still commits normally, so this is reported after the write and not
                // as a database error.
                vanished = update.execute() == 0;
                return;
            }
            // The number comes back from the insert itself: on a shared server the highest
            // number may already be another workstation's operation.
            fb::Statement insert(db, tx,
                                 QStringLiteral("INSERT INTO VEHICLE_HISTORY (TITLE, "
                                                "OPERATION_DATE, \"DESC\", NR_REJ) VALUES (?, ?, "
                                                "?, ?) RETURNING ID"));
            insert.bind(0, title).bind(1, date).bind(2, description).bind(3, registration);
            insert.execute();
            newId = insert.returned(0).toLongLong();
        },
        &reason);
    if (!ok) {
        if (showMessage)
            VehicleDatabase::showWriteFailure(65, reason);
        return false;
    }
    if (vanished) {
        if (showMessage)
            showNumberedMessage(188);
        return false;
    }
    // Set only after the commit, so a failed insert leaves the number at 0. After an insert that
    // returned 41, the next save() updates operation 41 and does not add a second one.
    if (id == 0)
        m_id = int(newId);
    else
        m_id = id;
    return true;
}

bool VehicleHistory::save(bool showMessage)
{
    return post(m_id, showMessage);
}

bool VehicleHistory::saveWithId(int id, bool showMessage)
{
    // On success the record takes over the given number, and later save() calls write to that
    // operation.
    return post(id, showMessage);
}

void VehicleHistory::clear()
{
    m_id = 0;
    m_title.clear();
    m_operationDate.clear();
    m_description.clear();
    m_registration.clear();
    // The sort order belongs to the list and not to this record, so clearing one record changes
    // the order of the next search().
    sortColumnState() = QStringLiteral("OPERATION_DATE");
    sortDirectionState() = QStringLiteral(" ASC");
}

bool VehicleHistory::exists(const QString &value, const QString &field, TableIndex index,
                            bool showMessage, bool caseInsensitive)
{
    return locateHistoryRecord(value, field, index, showMessage, caseInsensitive);
}

bool locateHistoryRecord(const QString &value, const QString &field, TableIndex index,
                         bool showMessage, bool caseInsensitive)
{
    // Trimming serves only this test; the value and the field are passed on as given.
    if (value.trimmed().isEmpty() || field.trimmed().isEmpty())
        return false;
    const bool found = DataAccessI::locateInTable(
        index, field, value, caseInsensitive ? LocateCaseInsensitive : LocateExact);
    if (!found && showMessage)
        showNumberedMessage(112);
    return found;
}

void VehicleHistory::setSortColumn(const QString &fieldName)
{
    // Upper case is needed because columnSql() quotes the name, and a quoted name is matched with
    // its letter case.
    const QString column = fieldName.trimmed().toUpper();
    bool known = false;
    for (const char *name : kColumns)
        known = known || column == QLatin1String(name);
    if (!known)
        return;
    // Starting from OPERATION_DATE ascending, choosing it again gives descending; choosing TITLE
    // after that sorts by title, still descending, because a new column keeps the direction.
    if (column == sortColumnState())
        sortDirectionState() = sortDirectionState() == QLatin1String(" ASC")
                                   ? QStringLiteral(" DESC")
                                   : QStringLiteral(" ASC");
    else
        sortColumnState() = column;
}

QString VehicleHistory::sortColumn()
{
    return sortColumnState();
}

QString VehicleHistory::sortDirection()
{
    return sortDirectionState();
}

void VehicleHistory::search(const QString &registration, const QString &keywords,
                            const QString &fromDate, const QString &toDate)
{
    QVariantMap params{{QStringLiteral("NR_REJ"), registration}};
    QString sql = QStringLiteral("SELECT * FROM VEHICLE_HISTORY WHERE NR_REJ = :NR_REJ");
    // "Olej, filtr" gives "olej" and "filtr", as empty pieces are skipped. A hyphen does not
    // split, so "2024-05" stays one keyword, while "1.5" becomes "1" and "5".
    static const QRegularExpression separators(QStringLiteral("[ ,.]"));
    const QStringList pieces
        = keywords.trimmed().toLower().split(separators, Qt::SkipEmptyParts);
    // Each keyword adds its own AND group, so an operation must match all of them, each either in
    // the number, title and date or in the description. Without keywords only the vehicle and the
    // dates limit the list.
    for (const QString &piece : pieces) {
        // The number and the date read as text, the way the user sees them.
        const QString numberTitleDate
            = VehicleDatabase::containsCondition(QStringLiteral("ID||TITLE||OPERATION_DATE"),
                                                 piece, 70, params);
        const QString description
            = VehicleDatabase::containsCondition(columnSql(QStringLiteral("DESC")), piece, 1000,
                                                 params);
        // OR is joined without blanks, so the conditions have to bring their own around it.
        sql += QStringLiteral(" AND (") + numberTitleDate + QStringLiteral("OR") + description
               + QStringLiteral(")");
    }
    // A blank bound adds no condition. The bounds are named, so they do not collide with the
    // numbered parameters of the keywords.
    const auto dateBound = [&](const QString &text, const char *name, const char *comparison) {
        if (text.trimmed().isEmpty())
            return;
        const QDate date = QDate::fromString(text.trimmed(), kDateFormat);
        // An unreadable bound makes the query fail (logged): the list shows nothing
        // rather than operations outside the range.
        params.insert(QString::fromLatin1(name),
                      date.isValid() ? QVariant(date) : QVariant(text));
        sql += QStringLiteral(" AND OPERATION_DATE ") + QString::fromLatin1(comparison)
               + QStringLiteral(" :") + QString::fromLatin1(name);
    };
    // Both comparisons include the bound itself: the same day given twice lists the operations of
    // that one day.
    dateBound(fromDate, "FROM_DATE", ">=");
    dateBound(toDate, "TO_DATE", "<=");
    // With the default state this reads ORDER BY "OPERATION_DATE" ASC.
    sql += QStringLiteral(" ORDER BY ") + columnSql(sortColumnState()) + sortDirectionState();
    DataAccessI::openQueryAccess(TableIndexes::VehicleHistory, sql, false, params);
}

// Another workstation may add an operation at any moment, so the result does not identify a record
// just inserted; post() takes that number from its own insert.
int VehicleHistory::lastId()
{
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT FIRST 1 ID FROM VEHICLE_HISTORY ORDER BY ID DESC"), true);
    // A query that gives no cursor also returns 0, the same as an empty table.
    if (!cursor || !cursor->hasRecords())
        return 0;
    return cursor->getInt(QStringLiteral("ID"));
}

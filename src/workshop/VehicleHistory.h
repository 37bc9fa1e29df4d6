#pragma once

#include <TableIndex.h>

#include <QString>

// One service operation of a vehicle: a row of VEHICLE_HISTORY. Its number comes from the
// database on insert; the record never writes it.
class VehicleHistory
{
public:
    // A new operation (number 0). The date is a text in the short date format.
    VehicleHistory(const QString &title, const QString &operationDate,
                   const QString &description, const QString &registration);
    // Empty; with a number other than 0 the stored operation is loaded (cleared when that
    // fails).
    explicit VehicleHistory(int id = 0, bool showMessage = false);

    // Loads the stored operation; false (record unchanged, message 187 when asked) for a
    // number not above 0 or not stored.
    bool load(int id, bool showMessage);
    // Id 0 appends a new operation and keeps the number the database gave it (getId);
    // another id overwrites that stored operation (message 188 when it is not stored). A
    // blank or unreadable date is refused before anything is written (message 188 with
    // the cause), and so is a write the database refuses (message 65 with the cause).
    bool post(int id, bool showMessage);
    // post under the record's own number.
    bool save(bool showMessage);
    // post under the given number.
    bool saveWithId(int id, bool showMessage);
    // Number 0, texts empty, and the list's sort order back to the operation date,
    // ascending.
    void clear();

    int getId() const { return m_id; }
    QString getTitle() const { return m_title; }
    QString getOperationDate() const { return m_operationDate; }
    QString getDescription() const { return m_description; }
    QString getRegistration() const { return m_registration; }

    // True when the table holds the value in the field (message 112 when not and asked).
    static bool exists(const QString &value, const QString &field, TableIndex index,
                       bool showMessage, bool caseInsensitive);
    // Sorts the history list by the column; the same column again flips the direction.
    // A name that is not a column of the list changes nothing.
    static void setSortColumn(const QString &fieldName);
    static QString sortColumn();
    // " ASC" or " DESC".
    static QString sortDirection();
    // Reruns the history list (Q_VehicleHistory) with the operations of one vehicle whose
    // number, title, date or description contain every keyword (split at blanks, commas
    // and full stops), within the inclusive dates when they are given ("yyyy-MM-dd").
    static void search(const QString &registration, const QString &keywords,
                       const QString &fromDate, const QString &toDate);
    // The highest stored number; 0 for an empty table.
    static int lastId();

private:
    int m_id = 0;
    QString m_title;
    QString m_operationDate;
    QString m_description;
    QString m_registration;
};

// Finds the value in the table's field; a blank value or field finds nothing.
bool locateHistoryRecord(const QString &value, const QString &field, TableIndex index,
                         bool showMessage, bool caseInsensitive);

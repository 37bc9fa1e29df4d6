#pragma once

#include "Service.h"

#include <QString>

class TComboBoxTav;

// A customer's vehicle: one row of SAMOCHODY keyed by its registration number (exact, with
// letter case). Texts are stored trimmed, never upper-cased, and never validated.
class Vehicle final : public Service
{
public:
    Vehicle() = default;
    Vehicle(const QString &registration, const QString &ownerId, const QString &make,
            const QString &year, const QString &engineNumber, const QString &bodyNumber,
            const QString &engineCapacity, const QString &mileage);

    // Fills the record from the stored vehicle; false (record unchanged, no message) when
    // there is none or the registration is blank.
    bool load(const QString &registration) override;
    // Appends the vehicle, or after question 7 overwrites the stored one with the same
    // (trimmed) registration. False when the user said No, or when the database refused
    // the write: then message 65 tells why, it is logged and nothing is left pending.
    bool post() override;

    QString getMake() const { return m_make; }
    QString getYear() const { return m_year; }
    QString getEngineNumber() const { return m_engineNumber; }
    QString getBodyNumber() const { return m_bodyNumber; }
    QString getEngineCapacity() const { return m_engineCapacity; }
    QString getMileage() const { return m_mileage; }

    // True when a vehicle with exactly this registration is stored.
    static bool exists(const QString &registration);
    // Moves the vehicle list to that vehicle (its order history follows); false when it is
    // not listed.
    static bool locateInList(const QString &registration);
    // Reruns the vehicle list (Q_Pojazd): registrations containing the filter in any letter
    // case, of one owner when the owner ident is not empty, in the list's sort order.
    static void search(const QString &registrationFilter, const QString &ownerId);
    // Sorts the vehicle list by the lower-cased column, ascending. A name that is not a
    // column of the list changes nothing.
    static void setSortColumn(const QString &fieldName);
    // The text after ORDER BY of the vehicle list.
    static QString sortClause();
    // Refills the combo with an empty item and the owner's registrations, keeping the
    // chosen registration when the owner still has it (else the text becomes empty).
    static void fillRegistrationCombo(TComboBoxTav *combo, const QString &ownerId);

private:
    QString m_make;
    QString m_year;
    QString m_engineNumber;
    QString m_bodyNumber;
    QString m_engineCapacity;
    QString m_mileage;
};

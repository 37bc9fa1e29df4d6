#pragma once

#include "Service.h"

#include <QString>
#include <QStringList>

#include <optional>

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

    // Fills the record from the stored vehicle and remembers it as loaded; false (record
    // unchanged, no message) when there is none or the registration is blank.
    bool load(const QString &registration) override;
    // Appends the vehicle, or after question 7 overwrites the stored one with the same
    // (trimmed) registration, but only while that one is still stored as the user saw it:
    // as loaded (setLoadedFrom) or, for a vehicle not loaded, as it stood when question 7 was
    // asked. Changed or deleted meanwhile on another workstation, nothing is written and a
    // message says so. False when the user said No, when it was refused so, or when the
    // database refused the write: then message 65 tells why, it is logged and nothing is
    // left pending.
    bool post() override;
    // This record is the vehicle `loaded` showed, edited: saved under the same registration
    // it replaces that vehicle only while it is stored as loaded (or as `loaded` last saved
    // it).
    void setLoadedFrom(const Vehicle &loaded) { m_loaded = loaded.m_loaded; }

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
    // The eight columns as load() read them or post() wrote them.
    std::optional<QStringList> m_loaded;
};

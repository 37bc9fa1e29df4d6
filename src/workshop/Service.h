#pragma once

#include <QString>

// What every record of a serviced vehicle has: its registration number and the ident of
// the customer who owns it.
class Service
{
public:
    Service() = default;
    Service(const QString &registration, const QString &ownerId);

    // Fills the record from the stored row with this registration; false when none.
    virtual bool load(const QString &registration) = 0;
    // Stores the record; false when nothing was written.
    virtual bool post() = 0;

    QString getRegistration() const { return m_registration; }
    QString getOwnerId() const { return m_ownerId; }

    // Shows in the order-history list (ZleceniaArchive) the service orders whose
    // SP_WYSYLKI holds this registration. A blank registration (an empty vehicle list)
    // shows no order at all: orders that name no vehicle belong to no vehicle.
    static void openOrderHistory(const QString &registration);

protected:
    // Not virtual: records are local values of their exact type, never deleted through
    // this base.
    ~Service() = default;

    QString m_registration;
    QString m_ownerId;
};

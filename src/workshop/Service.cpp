#include "Service.h"

#include <DataAccess.h>

Service::Service(const QString &registration, const QString &ownerId)
    : m_registration(registration)
    , m_ownerId(ownerId)
{
}

void Service::openOrderHistory(const QString &registration)
{
    // A failure is logged by the data access and leaves the list closed, without rows.
    if (registration.isEmpty()) {
        DataAccessI::openQuery(TableIndexes::ZleceniaArchive,
                               QStringLiteral("SELECT * FROM ZLECENIA WHERE 1 = 0"));
        return;
    }
    DataAccessI::openQuery(TableIndexes::ZleceniaArchive,
                           QStringLiteral("SELECT * FROM ZLECENIA WHERE SP_WYSYLKI = :NR_REJ"),
                           {{QStringLiteral("NR_REJ"), registration}});
}

#pragma once

#include <DocumentsDbFixture.h>

#include <TableIndex.h>

#include <QString>
#include <QStringList>

// The documents' throwaway database of the workshop product, with helpers for vehicles,
// their operations and their service orders.
class VehicleDbTest : public DocumentsDbTest
{
protected:
    void SetUp() override;

    // Every row of the statement, its columns "|"-joined.
    QStringList rows(const QString &sql);
    // The field of every row of a data-module list, from its first row on; "<closed>" when
    // the list's query is not open.
    QStringList listColumn(TableIndex index, const QString &field);
    void addVehicle(const QString &registration, const QString &owner,
                    const QString &make = QString());
    void addOrder(const QString &number, const QString &registration, const QString &owner = "K1");
    // An operation stored directly; its number as the trigger gave it.
    int addOperation(const QString &registration, const QString &title, const QString &date,
                     const QString &description = QString());
};

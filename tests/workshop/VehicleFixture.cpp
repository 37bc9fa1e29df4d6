/*
 * Stores vehicles, service orders and vehicle operations straight through SQL and reads results
 * back as plain strings, so tests can compare whole lists at once. The add helpers write in the
 * module's transaction 0 and commit it retaining, while the raw query helper reads in a
 * transaction of its own and relies on those commits to see the rows. The list helper runs no SQL
 * itself: it walks whatever query the data module has open at that moment.
 */
#include "VehicleFixture.h"

#include <DataAccess.h>
#include <Dataset.h>
#include <Statement.h>
#include <Transaction.h>

#include <QDate>

void VehicleDbTest::SetUp()
{
    DocumentsDbTest::SetUp();
}

QStringList VehicleDbTest::rows(const QString &sql)
{
    QStringList result;
    try {
        fb::Transaction tx(module->connection(0));
        tx.start();
        fb::Statement statement(module->connection(0), tx, sql);
        auto cursor = statement.openCursor();
        while (cursor->fetch()) {
            QStringList columns;
            for (int i = 0; i < cursor->columnCount(); ++i)
                columns << (cursor->isNull(i) ? QStringLiteral("<null>")
                                              : cursor->value(i).toString());
            result << columns.join(QLatin1Char('|'));
        }
        cursor->close();
        tx.commit();
    } catch (const std::exception &e) {
        // A failing statement ends up as a last entry starting with "<error>", after the rows
        // fetched so far, so a comparison in a test fails with the reason in its output instead of
        // an exception.
        result << QStringLiteral("<error> ") + QString::fromUtf8(e.what());
    }
    return result;
}

QStringList VehicleDbTest::listColumn(TableIndex index, const QString &field)
{
    QStringList values;
    Dataset *query = module->getQuery(index);
    // A list whose query failed is closed: that is not the same as a list without rows.
    if (!query || !query->isActive())
        return {QStringLiteral("<closed>")};
    query->first();
    while (!query->eof()) {
        values << query->fieldByName(field)->value().toString();
        query->next();
    }
    // The loop has run the query to its end; going back to the first row keeps other users of the
    // same module query from finding it there.
    query->first();
    return values;
}

void VehicleDbTest::addVehicle(const QString &registration, const QString &owner,
                               const QString &make)
{
    fb::Statement statement(module->connection(0), module->transaction(0),
                            QStringLiteral("INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA) "
                                           "VALUES (?, ?, ?)"));
    statement.bind(0, registration).bind(1, owner).bind(2, make);
    statement.execute();
    module->transaction(0).commitRetaining();
}

void VehicleDbTest::addOrder(const QString &number, const QString &registration,
                             const QString &owner)
{
    fb::Statement statement(
        module->connection(0), module->transaction(0),
        QStringLiteral("INSERT INTO ZLECENIA (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                       "DATA_WYST, BRUTTO, SP_WYSYLKI) VALUES (?, 'V1', ?, '2026-03-01', 123.4, ?)"));
    // Bound in the order of the placeholders, not of the parameters: the owner goes into
    // ID_KONTRAHENTA and the registration comes last, into SP_WYSYLKI.
    statement.bind(0, number).bind(1, owner).bind(2, registration);
    statement.execute();
    module->transaction(0).commitRetaining();
}

int VehicleDbTest::addOperation(const QString &registration, const QString &title,
                                const QString &date, const QString &description)
{
    fb::Statement statement(module->connection(0), module->transaction(0),
                            QStringLiteral("INSERT INTO VEHICLE_HISTORY (TITLE, OPERATION_DATE, "
                                           "\"DESC\", NR_REJ) VALUES (?, ?, ?, ?) RETURNING ID"));
    // The date needs two-digit months and days: "2026-01-05" is read, "2026-1-5" gives an invalid
    // QDate.
    statement.bind(0, title).bind(1, QDate::fromString(date, QStringLiteral("yyyy-MM-dd")));
    statement.bind(2, description).bind(3, registration);
    statement.execute();
    const int id = statement.returned(0).toInt();
    module->transaction(0).commitRetaining();
    return id;
}

#include "TextTable.h"

#include "ConnectionLoss.h"
#include "DataAccess.h"
#include "TFormDatabase.h"

#include <Dataset.h>
#include <ILogging.h>
#include <StartupError.h>

#include <exception>

bool storeTextTableField(const QString &field, const QString &value)
{
    TFormDatabase *module = dataModule();
    // The first use of the connection in the action: a lost one is attached again here, before
    // the row is edited, since attaching again reads the table anew.
    if (!module || !isDatabaseReady() || !ConnectionLoss::ensureAttached())
        return false;
    Dataset *table = module->component(QStringLiteral("Teksty"));
    if (!table || !table->isActive())
        return false;
    DataAccess cursor(table, false);
    try {
        if (cursor.hasRecords())
            cursor.edit();
        else
            cursor.append();
        cursor.setString(field, value);
        // Tells a failure itself.
        cursor.post();
    } catch (const std::exception &e) {
        module->logging()->error(QStringLiteral("storeTextTableField ")
                                 + QString::fromUtf8(e.what()));
        ConnectionLoss::note(e);
    }
    if (!table->isEditing())
        return true;
    // A refused write leaves the row as stored, so the next one starts from it.
    table->cancel();
    return false;
}

#include "TextTable.h"

#include "ConnectionLoss.h"
#include "DataAccess.h"
#include "SaveFailure.h"
#include "TFormDatabase.h"

#include <Attachment.h>
#include <Dataset.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <StartupError.h>
#include <Statement.h>
#include <Transaction.h>

#include <algorithm>
#include <exception>
#include <iterator>

namespace {

// The columns of the text table the windows write. The name goes into the statement's text,
// so no other is taken.
const char *const kColumns[] = {"DODATKOWY", "UWAGI", "STOPKA", "MAIL", "ZESTAWIENIE"};

// Another workstation writing its text into the row holds the row for a moment: the write
// waits for it this long.
constexpr int kLockTimeoutSeconds = 10;
// A read-committed write that waited for another workstation's write of the row fails once
// that write commits; tried again, it goes over it.
constexpr int kAttempts = 3;

void logFailure(TFormDatabase *module, const QString &text)
{
    if (ILogging *log = module->logging())
        log->error(QStringLiteral("storeTextTableField ") + text);
}

// Writes the one column, nothing else of the row: a text another workstation stored meanwhile
// in another column stays. One transaction; the row is added when the table has none.
void writeColumn(fb::Attachment &db, const QString &column, const QString &value)
{
    for (int attempt = 1;; ++attempt) {
        try {
            fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
            options.lockTimeout = kLockTimeoutSeconds;
            fb::Transaction tx(db, options);
            tx.start();
            {
                fb::Statement update(db, tx, QStringLiteral("UPDATE UWAGI SET %1 = ?").arg(column));
                update.bind(0, value);
                if (update.execute() == 0) {
                    fb::Statement insert(
                        db, tx, QStringLiteral("INSERT INTO UWAGI (%1) VALUES (?)").arg(column));
                    insert.bind(0, value);
                    insert.execute();
                }
            }
            tx.commit();
            return;
        } catch (const fb::Error &e) {
            // Leaving the scope rolled the transaction back.
            if (!e.isLockConflict() || attempt == kAttempts)
                throw;
        }
    }
}

} // namespace

bool storeTextTableField(const QString &field, const QString &value)
{
    TFormDatabase *module = dataModule();
    // The first use of the connection in the action: a lost one is attached again here.
    if (!module || !isDatabaseReady() || !ConnectionLoss::ensureAttached())
        return false;
    const QString column = field.trimmed().toUpper();
    if (!std::any_of(std::begin(kColumns), std::end(kColumns),
                     [&](const char *known) { return column == QLatin1String(known); })) {
        logFailure(module, QStringLiteral("no such column: ") + field);
        showNumberedMessage(65);
        return false;
    }
    // A text left as this workstation read it is not written: the field was only passed
    // through, and writing it would put back what another workstation changed meanwhile.
    Dataset *table = module->component(QStringLiteral("Teksty"));
    if (table && table->isActive() && !table->isEditing()) {
        DataAccess cursor(table, false);
        if (cursor.hasRecords() && cursor.getString(field, false) == value)
            return true;
    }
    try {
        writeColumn(module->connection(0), column, value);
    } catch (const fb::Error &e) {
        logFailure(module, e.message());
        if (!ConnectionLoss::note(e))
            showSaveFailure(saveFailureOf(e, module->connection(0).databaseName()));
        return false;
    } catch (const std::exception &e) {
        logFailure(module, QString::fromUtf8(e.what()));
        if (!ConnectionLoss::note(e))
            showNumberedMessage(65);
        return false;
    }
    // The windows read the texts from the table's row: it shows what is stored now, this
    // workstation's text and what others stored meanwhile.
    if (table && table->isActive() && !table->isEditing()) {
        try {
            table->refresh();
        } catch (const std::exception &e) {
            // Stored already: telling the write failed would invite typing it again.
            logFailure(module, QString::fromUtf8(e.what()));
        }
    }
    return true;
}

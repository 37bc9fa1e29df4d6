/*
 * Maintains the dictionary of economic events in ZDARZENIA and holds the two texts that new
 * documents start from. Writes run in short transactions of their own on connection 0, while the
 * grid reads through the shared Zdarzenia dataset, so each committed write is followed by
 * refreshEconomicEvents to bring the two together. Appending checks the text before it touches the
 * database; deleting takes its key from the row the dataset stands on. The defaults live in memory
 * only and are not compared with the table.
 */
#include "EconomicEvents.h"

#include "SideDocumentStore.h"

#include <Attachment.h>
#include <Dataset.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <QuestionCatalogue.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TableIndex.h>
#include <TavComboBox.h>
#include <Transaction.h>
#include <Windows1250.h>

namespace {

// The static is built at the first call, so reading before any setter gives an empty text.
// Returning a reference lets the setter write to the same object the getter reads.
QString &salesDefault()
{
    static QString text;
    return text;
}

QString &purchaseDefault()
{
    static QString text;
    return text;
}

// The log prefix names appendEconomicEvent, so a call from another function would be logged under
// the wrong name.
void refuseEvent(const QString &text)
{
    getLogging()->error(QStringLiteral("appendEconomicEvent ") + text);
    showMessageBox(mtWarning, text);
}

// A missing table, a closed one, one without rows and one without the field all give an empty
// text, which deleteEconomicEvent takes as nothing to delete.
QString currentEvent()
{
    Dataset *table = getDatabaseTable(TableIndexes::Zdarzenia);
    if (!table || !table->isActive() || table->isEmpty())
        return QString();
    Field *field = table->findField(QStringLiteral("IDENT"));
    return field ? field->asString() : QString();
}

} // namespace

void setDefaultSalesEconomicEvent(const QString &text)
{
    salesDefault() = text;
}

QString getDefaultSalesEconomicEvent()
{
    return salesDefault();
}

void setDefaultPurchaseEconomicEvent(const QString &text)
{
    purchaseDefault() = text;
}

QString getDefaultPurchaseEconomicEvent()
{
    return purchaseDefault();
}

bool appendEconomicEvent(const QString &typed)
{
    // Trimmed before the checks, so the width, the duplicate search and the insert all see the
    // same text: "  Sprzedaż " is stored as "Sprzedaż", and blanks alone count as empty.
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        refuseEvent(QStringLiteral("Zdarzenie gospodarcze nie może być puste. Zdarzenie nie "
                                   "zostało zapisane."));
        return false;
    }
    if (text.size() > economicEventWidth) {
        refuseEvent(QStringLiteral("Zdarzenie gospodarcze \"%1\" ma %2 znaków, a zmieści się "
                                   "najwyżej %3. Zdarzenie nie zostało zapisane.")
                        .arg(text)
                        .arg(text.size())
                        .arg(economicEventWidth));
        return false;
    }
    // A character the database cannot hold is named before anything is written.
    const QString problem
        = storableTextProblem(QStringLiteral("Zdarzenie gospodarcze \"%1\"").arg(text), text, 0);
    if (!problem.isEmpty()) {
        refuseEvent(problem + QStringLiteral(". Zdarzenie nie zostało zapisane."));
        return false;
    }
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected()) {
        reportSideDocumentFailure(QStringLiteral("appendEconomicEvent"), QStringLiteral("post"),
                                  QStringLiteral("Brak połączenia z bazą danych."));
        return false;
    }
    const QString duplicate = QStringLiteral("Zdarzenie gospodarcze \"%1\" już istnieje. "
                                             "Zdarzenie nie zostało zapisane.")
                                  .arg(text);
    fb::Attachment &db = module->connection(0);
    try {
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
        // Bounds the wait for a row another transaction holds; when it runs out, the error reaches
        // the outer catch and is reported.
        options.lockTimeout = 10;
        fb::Transaction tx(db, options);
        tx.start();
        // A database whose table has no key yet is kept free of duplicates here.
        fb::Statement stored(db, tx, QStringLiteral("SELECT 1 FROM ZDARZENIA WHERE IDENT = ?"));
        stored.bind(0, text);
        auto cursor = stored.openCursor();
        if (cursor->fetch()) {
            cursor->close();
            refuseEvent(duplicate);
            return false;
        }
        fb::Statement insert(db, tx, QStringLiteral("INSERT INTO ZDARZENIA (IDENT) VALUES (?)"));
        insert.bind(0, text);
        // Another station may store the same text between the SELECT and this INSERT. A table with
        // a unique key then raises a violation, which is told as the ordinary duplicate; other
        // errors go on to the outer catch.
        try {
            insert.execute();
        } catch (const fb::Error &e) {
            if (e.isUniqueViolation()) {
                refuseEvent(duplicate);
                return false;
            }
            throw;
        }
        tx.commit();
    } catch (const fb::Error &e) {
        reportSideDocumentFailure(QStringLiteral("appendEconomicEvent"), QStringLiteral("post"), e);
        return false;
    }
    // Must follow the commit and precede locate: the dataset has to read the new row before it can
    // move to it.
    refreshEconomicEvents();
    if (Dataset *table = getDatabaseTable(TableIndexes::Zdarzenia)) {
        try {
            table->locate(QStringLiteral("IDENT"), text);
        } catch (const fb::Error &) {
            // The event is stored; the grid only stays where it was.
        }
    }
    return true;
}

bool deleteEconomicEvent()
{
    // Taken before the question is shown, so the row deleted is the one selected at the call, even
    // if the grid moves meanwhile.
    const QString event = currentEvent();
    if (event.isEmpty())
        return false;
    if (!askQuestion(6))
        return false;
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected())
        return false;
    fb::Attachment &db = module->connection(0);
    try {
        fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
        tx.start();
        fb::Statement remove(db, tx, QStringLiteral("DELETE FROM ZDARZENIA WHERE IDENT = ?"));
        remove.bind(0, event);
        remove.execute();
        tx.commit();
    } catch (const fb::Error &e) {
        reportSideDocumentFailure(QStringLiteral("deleteEconomicEvent"), QStringLiteral("remove"),
                                  e);
        return false;
    }
    refreshEconomicEvents();
    return true;
}

void refreshEconomicEvents()
{
    Dataset *table = getDatabaseTable(TableIndexes::Zdarzenia);
    if (!table)
        return;
    // A failure is only logged: the callers have already committed their write, and a list that
    // was not re-read does not undo it.
    try {
        if (table->isActive())
            table->refresh();
        else
            table->open();
    } catch (const fb::Error &e) {
        getLogging()->error(QStringLiteral("refreshEconomicEvents ") + e.message());
    }
}

void fillEconomicEventCombo(TavComboBox *combo)
{
    if (!combo)
        return;
    // Read before clear(), which would drop the text that FillFromDatabase is to keep.
    const QString kept = combo->currentText();
    combo->clear();
    combo->FillFromDatabase(QStringLiteral("ZDARZENIA"), QStringLiteral("IDENT"), kept);
}

/*
 * Carries the invoices of a payment demand from the stored documents into the scratch table WZ and
 * works out their interest there. readDemandInvoices reads them over connection 0,
 * checkDemandInvoices decides whether they can share one letter, and fillDemandTable replaces the
 * contents of WZ over connection 1. calculateDemandInterest then works on the rows in WZ, not on
 * the list, so it needs the table filled first, and it can be run again for another rate or date.
 * The functions share no variables; WZ holds the state between them, and it is reopened after a
 * change so that the open table shows the new rows.
 */
#include "PaymentDemandRows.h"

#include "SideDocumentStore.h"

#include <AmountOwed.h>
#include <Attachment.h>
#include <DataAccess.h>
#include <FbError.h>
#include <ILogging.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TableIndex.h>
#include <Transaction.h>

#include <QVariant>

#include <cmath>

namespace {

// Null becomes an invalid QDate, the mark for a missing date in this code; a timestamp is cut to
// its day.
QDate dateOf(const QVariant &value)
{
    if (value.isNull())
        return QDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

// WZ takes four decimals, so grosze gain two zeros: 925 becomes 92500 at scale -4, which is
// 9.2500. No double is involved.
fb::ScaledInt fromGrosze(qint64 grosze)
{
    return {grosze * 100, -4};
}

} // namespace

// Sorts the dates into three groups and then judges which groups occur. A missing date counts as
// past due.
DemandDue demandDueState(const QList<QDate> &dueDates, const QDate &today)
{
    bool past = false;
    bool dueToday = false;
    bool later = false;
    for (const QDate &due : dueDates) {
        if (!due.isValid() || due < today)
            past = true;
        else if (due == today)
            dueToday = true;
        else
            later = true;
    }
    // Past dates are tested first: alone they give Overdue, beside any other they give Mixed. With
    // none past, one invoice due today is enough for DueToday, even beside later ones. An empty
    // list ends as Overdue.
    if (past)
        return dueToday || later ? DemandDue::Mixed : DemandDue::Overdue;
    if (dueToday)
        return DemandDue::DueToday;
    return later ? DemandDue::NotYetDue : DemandDue::Overdue;
}

QString overdueReminderText()
{
    return QStringLiteral("Przypominamy o zaległych fakturach. Prosimy o jak najszybszą wpłatę. ");
}

QString reminderText(DemandDue due)
{
    switch (due) {
    case DemandDue::Overdue:
        return overdueReminderText();
    case DemandDue::DueToday:
        return QStringLiteral("Przypominamy, że dziś upływa termin płatności. Prosimy o wpłatę "
                              "w terminie.");
    case DemandDue::NotYetDue:
        return QStringLiteral("Przypominamy o zbliżającym się terminie płatności. Prosimy o "
                              "wpłatę do dnia podanego w zestawieniu.");
    case DemandDue::Mixed:
        return QStringLiteral("Przypominamy o płatności za wymienione faktury. Prosimy o "
                              "jak najszybszą wpłatę kwot, których termin już minął, a "
                              "pozostałych do dnia podanego w zestawieniu.");
    }
    // Reached only by a value outside the four cases. The switch has no default, so a compiler can
    // warn when a new state is added without a text.
    return overdueReminderText();
}

// Reads one row per number, in the order of `numbers`. A number that is not found goes to
// `missing` and the result is still true, so the caller has to look at both lists. After false,
// `rows` may hold the invoices read before the error.
bool readDemandInvoices(const QStringList &numbers, bool advanceList, QList<DemandInvoice> &rows,
                        QStringList &missing)
{
    rows.clear();
    missing.clear();
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected())
        return false;
    // What is still to pay after the stored corrections, payments and vouchers, as the
    // documents list shows it; the vouchers are in that amount already.
    const QString table
        = advanceList ? QStringLiteral("INVOICE_ADVANCE") : QStringLiteral("FAKTURY");
    // The columns are read by position below. FAKTURY supplies the constant 1 where the advance
    // table has KONCOWA, so both queries have the same shape and an ordinary invoice gets `final`
    // = 1. Only fixed names are joined into the text; the number is bound.
    const QString sql = QStringLiteral("SELECT F.NR_FAKTURY, F.ID_SPRZEDAWCY, F.ID_KONTRAHENTA, "
                                       "F.WALUTA, F.ZAPLACONA, ")
                        + AmountOwed::owed(table, QStringLiteral("F"))
                        + (advanceList ? QStringLiteral(", F.KONCOWA, ") : QStringLiteral(", 1, "))
                        + QStringLiteral("F.DATA_WYST, F.DATA_PL, F.NETTO, ")
                        // The gross the customer is asked for: as its stored corrections left it.
                        + AmountOwed::grossAfterCorrections(table, QStringLiteral("F"))
                        + QStringLiteral(" FROM ") + table
                        + QStringLiteral(" F WHERE F.NR_FAKTURY = ?");
    try {
        fb::Attachment &db = module->connection(0);
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
        options.readOnly = true;
        fb::Transaction tx(db, options);
        tx.start();
        fb::Statement select(db, tx, sql);
        for (const QString &number : numbers) {
            select.bind(0, number);
            auto cursor = select.openCursor();
            if (!cursor->fetch()) {
                missing << number;
                continue;
            }
            DemandInvoice row;
            row.number = cursor->value(0).toString().trimmed();
            row.vendorIdent = cursor->value(1).toString().trimmed();
            row.purchaserIdent = cursor->value(2).toString().trimmed();
            row.currency = cursor->value(3).toString().trimmed();
            row.unpaid = cursor->value(4).toInt();
            row.remaining = cursor->value(5).toDouble();
            row.final = cursor->value(6).toInt();
            row.issueDate = dateOf(cursor->value(7));
            row.dueDate = dateOf(cursor->value(8));
            row.net = cursor->value(9).toDouble();
            row.gross = cursor->value(10).toDouble();
            // The statement is used again for the next number, so its cursor is closed before the
            // next bind.
            cursor->close();
            rows << row;
        }
        tx.commit();
        return true;
    } catch (const fb::Error &e) {
        getLogging()->error(QStringLiteral("readDemandInvoices ") + e.message());
        return false;
    }
}

// Subtracts nothing, because `remaining` already has the vouchers taken off. It only turns the
// amount into 0 for an invoice whose `unpaid` flag is 0, whatever `remaining` says.
double remainingAfterVouchers(const DemandInvoice &invoice)
{
    return invoice.unpaid == 0 ? 0 : invoice.remaining;
}

// Returns 0 when the invoices can go into one letter, otherwise the number of the message that
// tells why not. Rows are taken in order and the first failed test decides, so only one reason is
// reported.
int checkDemandInvoices(const QList<DemandInvoice> &rows, bool advanceList)
{
    if (rows.isEmpty())
        return 85;
    // Comparing with the first row is enough: if each row has the same issuer, customer and
    // currency as the first, they all agree with each other.
    const DemandInvoice &first = rows.first();
    for (const DemandInvoice &row : rows) {
        // An advance invoice before the final one is owed for what is left on it; paid, it
        // only documents money received.
        if (advanceList && row.final == 0 && row.remaining <= 0)
            return 192;
        if (row.vendorIdent != first.vendorIdent)
            return 137;
        if (row.purchaserIdent != first.purchaserIdent)
            return 117;
        if (row.currency != first.currency)
            return 133;
        // Applies to advance invoices only, and both values must differ from the first row's: a
        // different `remaining` with the same `unpaid` flag passes.
        if (advanceList && row.unpaid != first.unpaid && row.remaining != first.remaining)
            return 177;
    }
    return 0;
}

// Replaces the whole contents of WZ. The interest column KWOTA is not written here;
// calculateDemandInterest sets it and also overwrites DATA_DO, which starts as today.
bool fillDemandTable(const QList<DemandInvoice> &rows, bool advanceList, const QDate &today)
{
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected()) {
        reportSideDocumentFailure(QStringLiteral("preparePaymentDemand"), QStringLiteral("fill"),
                                  QStringLiteral("Brak połączenia z bazą danych."));
        return false;
    }
    try {
        fb::Attachment &db = module->connection(1);
        fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
        tx.start();
        // Deletes in the same transaction as the inserts below, so the old rows and the new ones
        // change places in a single commit.
        fb::Statement(db, tx, QStringLiteral("DELETE FROM WZ")).execute();
        fb::Statement insert(db, tx,
                             QStringLiteral("INSERT INTO WZ (NR_FAKTURY, DATA_WYST, DATA_OD, "
                                            "DATA_DO, NETTO, BRUTTO, POZOSTALO) VALUES (?, ?, ?, "
                                            "?, ?, ?, ?)"));
        for (const DemandInvoice &row : rows) {
            // Rounding to the grosz removes the tail of a double: 0.30000000000000004 is stored as
            // 0.3. The amount of an advance invoice goes in as it was read.
            const double remaining
                = advanceList ? row.remaining
                              : std::round(remainingAfterVouchers(row) * 100.0) / 100.0;
            insert.bind(0, row.number);
            // An invalid date is stored as null, which dateOf turns back into an invalid date when
            // WZ is read.
            insert.bind(1, row.issueDate.isValid() ? QVariant(row.issueDate) : QVariant());
            insert.bind(2, row.dueDate.isValid() ? QVariant(row.dueDate) : QVariant());
            insert.bind(3, today);
            insert.bind(4, row.net);
            insert.bind(5, row.gross);
            insert.bind(6, remaining);
            insert.execute();
        }
        tx.commit();
    } catch (const fb::Error &e) {
        reportSideDocumentFailure(QStringLiteral("preparePaymentDemand"), QStringLiteral("fill"),
                                  e.message());
        return false;
    }
    // Done after the commit, so that the reopened table can see the new rows.
    DataAccessI::reopenTable(TableIndexes::WZ);
    return true;
}

// Writes each row's interest and counted-to date to WZ and returns the total of the letter. For an
// interest note the base is the gross and the total holds interest only; otherwise the base is
// what remains, and it is part of the total. `ok` is set only after the commit; on any earlier
// return `error` says why.
DemandCalculation calculateDemandInterest(const QString &rateText, const QDate &countedTo,
                                          bool interestNote, bool showInterest)
{
    DemandCalculation result;
    // Parsed before the database is touched, so a bad rate leaves WZ as it was.
    const std::optional<InterestRate> rate = parseInterestRate(rateText);
    if (!rate) {
        result.error = QStringLiteral("Stopa odsetek \"%1\" nie jest liczbą nieujemną.")
                           .arg(rateText);
        getLogging()->error(QStringLiteral("TFormPaymentDemand::calculateInterest ")
                            + result.error);
        return result;
    }
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected()) {
        result.error = QStringLiteral("Brak połączenia z bazą danych.");
        return result;
    }
    try {
        fb::Attachment &db = module->connection(1);
        fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
        tx.start();
        struct Row
        {
            QString number;
            QDate due;
            double gross;
            double remaining;
        };
        // The rows are copied out first, and the block ends the select and its cursor before the
        // updates of the same table begin.
        QList<Row> rows;
        {
            fb::Statement select(db, tx,
                                 QStringLiteral("SELECT NR_FAKTURY, DATA_OD, BRUTTO, POZOSTALO "
                                                "FROM WZ"));
            auto cursor = select.openCursor();
            while (cursor->fetch())
                rows.push_back({cursor->value(0).toString(), dateOf(cursor->value(1)),
                                cursor->value(2).toDouble(), cursor->value(3).toDouble()});
        }
        fb::Statement update(db, tx,
                             QStringLiteral("UPDATE WZ SET DATA_DO = ?, KWOTA = ? WHERE "
                                            "NR_FAKTURY = ?"));
        qint64 total = 0;
        for (const Row &row : rows) {
            const std::optional<qint64> base
                = amountToGrosze(interestNote ? row.gross : row.remaining);
            // Returning from inside the loop skips the commit, so the updates already run for
            // earlier rows are not committed. The same holds for interest that is too large.
            if (!base) {
                result.error = QStringLiteral("Kwota faktury %1 nie jest liczbą.").arg(row.number);
                return result;
            }
            if (!interestNote)
                total += *base;
            // Stays 0 for an invoice without a due date. Such an invoice is named in
            // `withoutDueDate`, but its base still counts in the total of a reminder or demand.
            qint64 interest = 0;
            if (row.due.isValid()) {
                // With 1000,00 at "11,25" for 30 days, the base is 100000 grosze and the rate 1125
                // at scale 2: 100000 * 1125 * 30 / 3650000 is 924.66, so 925 grosze. A demand that
                // shows interest then totals 100925, an interest note 925. A date up to the due
                // date gives 0 days and no interest.
                const std::optional<qint64> computed
                    = interestInGrosze(*base, *rate, interestDays(row.due, countedTo));
                if (!computed) {
                    result.error = QStringLiteral("Odsetki od faktury %1 przy stopie \"%2\" są "
                                                  "zbyt duże.")
                                       .arg(row.number.trimmed(), rateText);
                    getLogging()->error(QStringLiteral("TFormPaymentDemand::calculateInterest ")
                                        + result.error);
                    return result;
                }
                interest = *computed;
            } else {
                result.withoutDueDate << row.number.trimmed();
            }
            // The interest is written to WZ in either case; `showInterest` decides only whether it
            // is added to the total. Adding whole grosze keeps the total equal to the sum of the
            // rounded rows.
            if (showInterest)
                total += interest;
            update.bind(0, countedTo);
            update.bind(1, QVariant::fromValue(fromGrosze(interest)));
            // The number is bound just as it was read, without trimming, because it is the key
            // that finds the row again; only the messages trim it.
            update.bind(2, row.number);
            update.execute();
        }
        tx.commit();
        result.ok = true;
        result.totalGrosze = total;
    } catch (const fb::Error &e) {
        result.error = e.message();
        getLogging()->error(QStringLiteral("TFormPaymentDemand::calculateInterest ")
                            + e.message());
        return result;
    }
    DataAccessI::reopenTable(TableIndexes::WZ);
    return result;
}

// Clears WZ and reports nothing to the caller: without a connection it does nothing, and a failed
// delete is only logged. The table is reopened even after such a failure, so it shows whatever WZ
// then holds.
void emptyDemandTable()
{
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected())
        return;
    try {
        fb::Attachment &db = module->connection(1);
        fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
        tx.start();
        fb::Statement(db, tx, QStringLiteral("DELETE FROM WZ")).execute();
        tx.commit();
    } catch (const fb::Error &e) {
        getLogging()->error(QStringLiteral("TFormPaymentDemand::FormClose ") + e.message());
    }
    DataAccessI::reopenTable(TableIndexes::WZ);
}

/*
 * Publishes and looks up who is holding up other workstations, using a Firebird context variable
 * as the notice board. The marking side packs the computer name and start time into one
 * tab-separated value, stored under the activity's name in its own transaction. The looking side
 * joins the server's monitoring tables from another attachment, splits that value again and hands
 * the result on to be worded for the user. Both sides must pass the same activity name, and the
 * marking transaction must still be open when the other looks.
 */
#include "WorkstationActivity.h"

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QSysInfo>

#include <exception>

namespace WorkstationActivity {

namespace {

// Between the name and the time in the variable's value: a tab is in no computer's name.
constexpr QChar Separator = u'\t';

} // namespace

QString thisWorkstation()
{
    const QString name = QSysInfo::machineHostName().trimmed();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

// The name is cut to 200 characters so that the time always fits: 200 + 1 for the tab + 19 for the
// ISO time makes 220, under the limit.
void mark(fb::Attachment &db, fb::Transaction &tx, const char *activity)
{
    // The server keeps at most 255 characters of a value.
    const QString value = thisWorkstation().left(200) + Separator
                          + QDateTime::currentDateTime().toString(Qt::ISODate);
    fb::Statement set(db, tx,
                      QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', ?, ?) "
                                     "FROM RDB$DATABASE"));
    set.bind(0, QString::fromLatin1(activity));
    set.bind(1, value);
    auto cursor = set.openCursor();
    // The server evaluates the SELECT list as it produces the row, so this fetch is what sets the
    // variable.
    cursor->fetch();
    cursor->close();
}

std::optional<Holder> find(fb::Attachment &db, const char *activity)
{
    try {
        // A new transaction for each look matters: Firebird freezes its monitoring snapshot at a
        // transaction's first read of it.
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
        options.readOnly = true;
        options.wait = false;
        fb::Transaction tx(db, options);
        tx.start();
        std::optional<Holder> holder;
        {
            fb::Statement select(db, tx,
                                 QStringLiteral("SELECT V.MON$VARIABLE_VALUE, A.MON$REMOTE_HOST, "
                                                "A.MON$REMOTE_ADDRESS FROM MON$CONTEXT_VARIABLES V "
                                                "JOIN MON$TRANSACTIONS T ON T.MON$TRANSACTION_ID = "
                                                "V.MON$TRANSACTION_ID "
                                                "JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = "
                                                "T.MON$ATTACHMENT_ID "
                                                "WHERE V.MON$VARIABLE_NAME = ? "
                                                "AND T.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                                "ORDER BY T.MON$TIMESTAMP"));
            select.bind(0, QString::fromLatin1(activity));
            auto cursor = select.openCursor();
            if (cursor->fetch()) {
                const QString value = cursor->value(0).toString();
                Holder found;
                found.workstation = value.section(Separator, 0, 0).trimmed();
                // A value without a tab gives an empty second section, hence an invalid time,
                // which describe() leaves out.
                found.since = QDateTime::fromString(value.section(Separator, 1), Qt::ISODate);
                // Marked by a program that names nothing: the server knows where it is.
                if (found.workstation.isEmpty())
                    found.workstation = cursor->value(1).toString().trimmed();
                if (found.workstation.isEmpty())
                    found.workstation = cursor->value(2).toString().trimmed();
                holder = found;
            }
            cursor->close();
        }
        tx.commit();
        return holder;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString describe(const Holder &holder, const QDateTime &now)
{
    if (!holder.since.isValid())
        return holder.workstation;
    const QDateTime since = holder.since.toLocalTime();
    // Calendar dates are compared, not elapsed time: work begun at 23:50 and asked about at 00:10
    // is shown with its date.
    const QString when = since.date() == now.date()
                             ? since.toString(QStringLiteral("HH:mm:ss"))
                             : since.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    return QStringLiteral("%1 (od %2)").arg(holder.workstation, when);
}

} // namespace WorkstationActivity

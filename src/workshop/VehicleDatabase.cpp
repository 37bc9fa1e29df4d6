/*
 * Runs a caller's database work in one transaction on the main connection and turns failures into
 * a logged message, a readable cause and a false result. write() and read() only choose the
 * transaction options; run() starts, commits and catches for both. The remaining functions show a
 * refused write, trim texts for storage and build bound "contains" conditions for list queries.
 */
#include "VehicleDatabase.h"

#include <PartyDatabase.h>

#include <Attachment.h>
#include <ConnectionLoss.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Transaction.h>

#include <exception>

namespace VehicleDatabase {

namespace {

// A save waits this long for a row another workstation holds, then fails whole.
constexpr int kLockTimeoutSeconds = 10;

void logError(const QString &operation, const QString &message)
{
    if (ILogging *log = getLogging())
        log->error(operation + QLatin1Char(' ') + message);
}

// The first matching test wins. An error that fits none of them is given as the first line of the
// server's message, without the detail lines that follow.
QString reasonOf(const fb::Error &e)
{
    if (e.isUniqueViolation())
        return QStringLiteral("Taki numer jest już zapisany w bazie danych.");
    if (e.isTransliterationError())
        return QStringLiteral("Tekst zawiera znak, którego baza danych nie może przechować "
                              "(np. emotikonę).");
    if (e.isLockConflict())
        return QStringLiteral("Ten rekord jest właśnie zmieniany na innym stanowisku.");
    if (e.isNumericOverflow())
        return QStringLiteral("Liczba jest za duża, by baza danych mogła ją zapisać.");
    if (e.isStringTruncation())
        return QStringLiteral("Tekst jest dłuższy, niż pozwala pole.");
    if (e.message().contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive)
        || e.message().contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
        return QStringLiteral("Brak wymaganej wartości lub pojazd nie istnieje w bazie.");
    return e.message().section(QLatin1Char('\n'), 0, 0);
}

bool run(const QString &operation, const fb::TransactionOptions &options,
         const std::function<void(fb::Attachment &, fb::Transaction &)> &work, QString *reason)
{
    fb::Attachment *db = PartyDatabase::mainConnection(operation);
    // Without a connection the work is not called at all, and `reason` is the only thing set here.
    if (!db) {
        if (reason)
            *reason = QStringLiteral("Brak połączenia z bazą danych.");
        return false;
    }
    try {
        fb::Transaction tx(*db, options);
        tx.start();
        // Work that returns normally is committed, even if it chose to write nothing; to undo what
        // it has written it must throw.
        work(*db, tx);
        tx.commit();
        return true;
    } catch (const fb::Error &e) {
        // Leaving the scope rolled the transaction back.
        logError(operation, e.message());
        if (reason)
            *reason = reasonOf(e);
        // A connection lost under the statement is told as the loss, at once.
        ConnectionLoss::note(e);
    } catch (const std::exception &e) {
        logError(operation, QString::fromUtf8(e.what()));
        if (reason)
            *reason = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace

bool write(const QString &operation,
           const std::function<void(fb::Attachment &, fb::Transaction &)> &work, QString *reason)
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
    // Applies to each statement that meets a locked row, so work that retries can wait several
    // times this long.
    options.lockTimeout = kLockTimeoutSeconds;
    return run(operation, options, work, reason);
}

bool read(const QString &operation,
          const std::function<void(fb::Attachment &, fb::Transaction &)> &work)
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    // No reason is passed on: the caller learns only that the read failed, and the cause goes to
    // the log.
    return run(operation, options, work, nullptr);
}

void showWriteFailure(int messageNumber, const QString &reason)
{
    const Information information = getMessageInformation(messageNumber, QString());
    QString text = information.second;
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    showMessageBox(information.first, text);
}

// Cuts by code, not by QChar::isSpace, so a no-break space (code 160) stays. In " WA 1" plus a
// tab, begin stops at 1 and end at 5, which leaves "WA 1" with its inner blank. A text of blanks
// only becomes empty.
QString trimmedText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString containsCondition(const QString &expression, const QString &value, int width,
                          QVariantMap &params)
{
    const bool polish = hasNonAsciiChars(value);
    // The fragment comes with ? placeholders and their values in order; the loop below gives each
    // one a name.
    SqlFragment fragment = sqlLikeClause(expression, value, polish);
    // The Polish form casts the column to 255 characters, too few for a long description.
    if (polish)
        fragment.text.replace(QStringLiteral("varchar(255)"),
                              QStringLiteral("varchar(%1)").arg(qMax(width, 1)));
    QString text;
    int valueIndex = 0;
    for (const QChar c : fragment.text) {
        if (c == QLatin1Char('?') && valueIndex < fragment.values.size()) {
            // The size of `params` makes the name: with one entry already present the first
            // placeholder becomes :P1 and the next :P2. Names stay distinct as long as callers
            // only add entries between calls, and none of their own are called P<n>.
            const QString name = QStringLiteral("P%1").arg(params.size());
            params.insert(name, fragment.values.at(valueIndex++));
            text += QLatin1Char(':') + name;
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace VehicleDatabase

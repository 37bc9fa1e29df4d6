#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

namespace Firebird {
class IStatus;
}

namespace fb {

// A failure reported by the Firebird client or by our layer over it. The message is
// Firebird's own text (several lines joined by "\n"), so it can go to the log as is.
class Error : public std::runtime_error
{
public:
    // A failure of our own layer (no Firebird status behind it).
    explicit Error(const QString &message);
    // Takes the message and codes out of a Firebird status vector.
    explicit Error(const Firebird::IStatus *status);
    // A failure of our own layer that is a lost connection to the server: the connection was
    // found lost before the statement went out, so it is told as Firebird's own would be.
    static Error lostConnection(const QString &message);

    QString message() const { return m_message; }
    // The legacy SQLCODE (e.g. -802 for a conversion error), 0 when there is none.
    int sqlCode() const { return m_sqlCode; }
    // The first GDS (ISC) code of the status vector, 0 for our own failures.
    qint64 gdsCode() const { return m_gdsCodes.isEmpty() ? 0 : m_gdsCodes.first(); }
    QList<qint64> gdsCodes() const { return m_gdsCodes; }
    bool hasGdsCode(qint64 code) const { return m_gdsCodes.contains(code); }
    // The five-character SQLSTATE, empty when unknown.
    QString sqlState() const { return m_sqlState; }
    // The server could not convert a text into the column's character set: the value
    // holds a character that the database cannot store.
    bool isTransliterationError() const;
    // A number did not fit its column or overflowed in a computation (an amount too large).
    // The first line of Firebird's text ("arithmetic exception, numeric overflow, or string
    // truncation") is the same for a text too long: only the codes tell them apart.
    bool isNumericOverflow() const;
    // A text longer than its column.
    bool isStringTruncation() const;
    // The connection to the database server was lost.
    bool isConnectionLost() const;
    // The database is shut down: the server admits no connection to it, or no other than
    // the one it already admitted.
    bool isDatabaseShutDown() const;
    // The server ended this connection (the database was shut down with it open).
    bool isConnectionShutDown() const;
    // A shutdown or an online was asked for the mode the database is in already.
    bool isShutdownModeUnchanged() const;
    // Another transaction holds the row (update conflict or lock time-out).
    bool isLockConflict() const;
    // A unique or primary key already holds the value.
    bool isUniqueViolation() const;
    // The wait for a row another transaction holds ran out (that transaction still holds it).
    bool isLockTimeout() const;
    // The disk (or the user's quota on it) had no room for what the server had to write.
    bool isDiskFull() const;
    // The server did not accept the user name and password.
    bool isLoginRefused() const;
    // No server could be reached for the connection (no answer, refused, host unknown).
    bool isServerUnreachable() const;
    // The database file could not be opened because it is not there.
    bool isFileMissing() const;
    // The database file could not be opened because its owner's rights forbid it.
    bool isFileAccessDenied() const;
    // The file opened is not a Firebird database.
    bool isNotADatabase() const;
    // The user lacks a right on an object of the database.
    bool isPermissionDenied() const;
    // The file an input/output failure named (the database or a temporary file of the
    // server), empty when there was none.
    QString ioFile() const { return m_ioFile; }

private:
    QString m_message;
    int m_sqlCode = 0;
    QList<qint64> m_gdsCodes;
    QString m_sqlState;
    // The operating system's error numbers the status carried.
    QList<qint64> m_osErrors;
    QList<qint64> m_windowsErrors;
    QString m_ioFile;
};

} // namespace fb

/*
 * Turns a Firebird status vector, or a plain message, into an exception whose cause can be asked
 * for by kind. The status constructor walks the vector once and copies out the GDS codes, the
 * operating system's error numbers and the file an input/output failure named, so nothing points
 * into the status afterwards. The yes/no questions then look at those copies and, for some, at the
 * message text. Several of them can be true for one error, so a caller that needs the narrower
 * cause must ask for it first.
 */
#include "FbError.h"

#include "FbClient.h"

#include <firebird/Interface.h>
#include <iberror.h>
#include <ibase.h>

#include <cerrno>

namespace fb {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{}

// The appended code is what makes isConnectionLost() answer true; sqlCode() stays 0 and sqlState()
// empty.
Error Error::lostConnection(const QString &message)
{
    Error error(message);
    error.m_gdsCodes.append(isc_conn_lost);
    return error;
}

static QString formatStatus(const Firebird::IStatus *status)
{
    char buffer[4096];
    util()->formatStatus(buffer, sizeof buffer, const_cast<Firebird::IStatus *>(status));
    return QString::fromUtf8(buffer).trimmed();
}

// The base class is built first, so what() already holds the formatted text when m_message is read
// back from it.
Error::Error(const Firebird::IStatus *status)
    : std::runtime_error(formatStatus(status).toStdString())
    , m_message(QString::fromStdString(what()))
{
    const ISC_STATUS *vector = const_cast<Firebird::IStatus *>(status)->getErrors();
    m_sqlCode = isc_sqlcode(vector);
    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, vector);
    m_sqlState = QString::fromLatin1(state);
    // The vector is a list of (kind, value) pairs, cstrings take three slots. An
    // input/output failure is followed by two strings: the operation and the file.
    int ioStrings = -1;
    // After isc_io_error the strings "open" and "a.fdb" take ioStrings from 0 to 1 and then 2, and
    // the second becomes m_ioFile. Any other GDS code sets it back to -1, so the strings of later
    // messages are passed over.
    for (const ISC_STATUS *p = vector; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds) {
            m_gdsCodes.append(static_cast<qint64>(*p));
            ioStrings = *p == isc_io_error ? 0 : -1;
        } else if (kind == isc_arg_unix) {
            m_osErrors.append(static_cast<qint64>(*p));
        } else if (kind == isc_arg_win32) {
            m_windowsErrors.append(static_cast<qint64>(*p));
        } else if ((kind == isc_arg_string || kind == isc_arg_cstring) && ioStrings >= 0) {
            const char *text = kind == isc_arg_cstring ? reinterpret_cast<const char *>(p[1])
                                                       : reinterpret_cast<const char *>(*p);
            if (++ioStrings == 2 && text)
                m_ioFile = QString::fromLocal8Bit(text);
        }
        // p already stands on the value here: a cstring has a length and a pointer to step over,
        // the other kinds one slot. A wrong step would read values as kinds and could miss
        // isc_arg_end.
        p += kind == isc_arg_cstring ? 2 : 1;
    }
}

bool Error::isTransliterationError() const
{
    return hasGdsCode(isc_transliteration_failed);
}

bool Error::isNumericOverflow() const
{
    return hasGdsCode(isc_numeric_out_of_range) || hasGdsCode(isc_exception_integer_overflow)
           || hasGdsCode(isc_exception_float_overflow)
           || m_message.contains(QLatin1String("numeric value is out of range"))
           || m_message.contains(QLatin1String("Integer overflow"));
}

bool Error::isStringTruncation() const
{
    return hasGdsCode(isc_string_truncation)
           || m_message.contains(QLatin1String("string right truncation"));
}

// A shutdown counts as a lost connection too; isDatabaseShutDown() and isConnectionShutDown() tell
// those cases apart.
bool Error::isConnectionLost() const
{
    return hasGdsCode(isc_network_error) || hasGdsCode(isc_net_read_err)
           || hasGdsCode(isc_net_write_err) || hasGdsCode(isc_lost_db_connection)
           || hasGdsCode(isc_conn_lost) || hasGdsCode(isc_att_shutdown) || hasGdsCode(isc_shutdown);
}

bool Error::isDatabaseShutDown() const
{
    return hasGdsCode(isc_shutdown);
}

bool Error::isConnectionShutDown() const
{
    return hasGdsCode(isc_att_shutdown);
}

bool Error::isShutdownModeUnchanged() const
{
    return hasGdsCode(isc_bad_shutdown_mode);
}

// Firebird reports an update conflict as isc_deadlock followed by isc_update_conflict, so the
// whole list is searched, not its first code alone.
bool Error::isLockConflict() const
{
    return hasGdsCode(isc_lock_conflict) || hasGdsCode(isc_update_conflict)
           || hasGdsCode(isc_deadlock);
}

bool Error::isLockTimeout() const
{
    return hasGdsCode(isc_lock_timeout);
}

bool Error::isDiskFull() const
{
    // A server reached over the network may pass the system's error as its text alone.
    return m_osErrors.contains(ENOSPC) || m_osErrors.contains(EDQUOT)
           || m_message.contains(QLatin1String("No space left on device"))
           || m_message.contains(QLatin1String("Disk quota exceeded"));
}

bool Error::isLoginRefused() const
{
    return hasGdsCode(isc_login);
}

bool Error::isServerUnreachable() const
{
    return hasGdsCode(isc_net_connect_err) || hasGdsCode(isc_network_error)
           || hasGdsCode(isc_unavailable);
}

bool Error::isFileMissing() const
{
    // A server reached over the network may pass the system's error as its text alone; a
    // server on Windows gives its own codes (no such file, no such folder).
    return hasGdsCode(isc_io_error)
           && (m_osErrors.contains(ENOENT) || m_windowsErrors.contains(2)
               || m_windowsErrors.contains(3)
               || m_message.contains(QLatin1String("No such file or directory")));
}

bool Error::isFileAccessDenied() const
{
    return hasGdsCode(isc_io_error)
           && (m_osErrors.contains(EACCES) || m_osErrors.contains(EPERM)
               || m_message.contains(QLatin1String("Permission denied")));
}

bool Error::isNotADatabase() const
{
    return hasGdsCode(isc_bad_db_format);
}

bool Error::isPermissionDenied() const
{
    return hasGdsCode(isc_no_priv);
}

// The first code is for a primary or unique key constraint, the second for a unique index without
// one.
bool Error::isUniqueViolation() const
{
    return hasGdsCode(isc_unique_key_violation) || hasGdsCode(isc_no_dup);
}

} // namespace fb

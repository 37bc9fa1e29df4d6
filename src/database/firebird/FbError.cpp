#include "FbError.h"

#include "FbClient.h"

#include <firebird/Interface.h>
#include <iberror.h>
#include <ibase.h>

namespace fb {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{}

static QString formatStatus(const Firebird::IStatus *status)
{
    char buffer[4096];
    util()->formatStatus(buffer, sizeof buffer, const_cast<Firebird::IStatus *>(status));
    return QString::fromUtf8(buffer).trimmed();
}

Error::Error(const Firebird::IStatus *status)
    : std::runtime_error(formatStatus(status).toStdString())
    , m_message(QString::fromStdString(what()))
{
    const ISC_STATUS *vector = const_cast<Firebird::IStatus *>(status)->getErrors();
    m_sqlCode = isc_sqlcode(vector);
    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, vector);
    m_sqlState = QString::fromLatin1(state);
    // The vector is a list of (kind, value) pairs, cstrings take three slots.
    for (const ISC_STATUS *p = vector; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds)
            m_gdsCodes.append(static_cast<qint64>(*p));
        p += kind == isc_arg_cstring ? 2 : 1;
    }
}

bool Error::isTransliterationError() const
{
    return hasGdsCode(isc_transliteration_failed);
}

bool Error::isLockConflict() const
{
    return hasGdsCode(isc_lock_conflict) || hasGdsCode(isc_update_conflict)
           || hasGdsCode(isc_deadlock);
}

bool Error::isUniqueViolation() const
{
    return hasGdsCode(isc_unique_key_violation) || hasGdsCode(isc_no_dup);
}

} // namespace fb

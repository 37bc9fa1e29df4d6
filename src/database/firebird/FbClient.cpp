#include "FbClient.h"

#include <firebird/Interface.h>

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace fb {

namespace {

// The embedded engine (libEngine12 of firebird3.0-server-core) needs no server process,
// no security database and no configuration beyond Debian's: the default Providers list
// "Remote, Engine12, Loopback" hands a plain file path to the engine in our own process.
// What it does need is a writable lock folder, /tmp/firebird by default. The first user
// who starts the engine creates it with mode 0770, so a second user would be locked out;
// such a user gets a folder of their own. That is safe because the engine in its default
// (Super) mode also holds an exclusive lock on the database file itself.
void prepareEnvironment()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QString standard = QStringLiteral("/tmp/firebird");
    const QFileInfo info(standard);
    if (!info.exists() || (info.isDir() && info.isWritable() && info.isExecutable()))
        return;
    const QString own = QDir::tempPath() + QStringLiteral("/firebird-%1").arg(getuid());
    QDir().mkpath(own);
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}

Firebird::IMaster *initialise()
{
    prepareEnvironment();
    return Firebird::fb_get_master_interface();
}

} // namespace

Firebird::IMaster *master()
{
    static Firebird::IMaster *instance = initialise();
    return instance;
}

Firebird::IUtil *util()
{
    return master()->getUtilInterface();
}

Firebird::IProvider *provider()
{
    static Firebird::IProvider *dispatcher = master()->getDispatcher();
    return dispatcher;
}

QString lockFolder()
{
    master();
    const QString set = qEnvironmentVariable("FIREBIRD_LOCK");
    return set.isEmpty() ? QStringLiteral("/tmp/firebird") : set;
}

} // namespace fb

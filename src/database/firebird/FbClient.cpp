#include "FbClient.h"

#include <firebird/Interface.h>

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>

// At its first attach in a process the Firebird engine looks for an ICU library to convert
// text with. It asks the loader for some 470 bare library names, every ICU version from 4.0
// up, before it reaches the one installed; for each name that is not there the loader maps
// its cache file, searches every library folder and unmaps the cache again. That costs about
// 40 ms of every start, and twice that when another thread of the program runs meanwhile
// (each unmapping stops the other processors). A bare ICU library name is therefore looked
// for only in the folder this process's own ICU was loaded from: the installed version is
// the same file the loader's search would have found, and a version that is not installed
// fails at once, with the loader's own message for dlerror.

namespace {

using DlopenFunction = void *(*) (const char *, int);

DlopenFunction systemDlopen()
{
    static const DlopenFunction function
        = reinterpret_cast<DlopenFunction>(dlsym(RTLD_NEXT, "dlopen"));
    return function;
}

int findIcuFolder(dl_phdr_info *info, size_t, void *data)
{
    const char *name = info->dlpi_name;
    const char *slash = name ? std::strrchr(name, '/') : nullptr;
    if (!slash || std::strncmp(slash + 1, "libicuuc.so", 11) != 0)
        return 0;
    *static_cast<std::string *>(data) = std::string(name, std::size_t(slash - name) + 1);
    return 1;
}

// The folder, with its final slash, of the ICU library the process has loaded; empty when
// none is loaded (the lookup then stays the loader's). Asked afresh each time: it costs a
// walk over the loaded libraries, nothing beside a failed search.
std::string loadedIcuFolder()
{
    std::string folder;
    dl_iterate_phdr(findIcuFolder, &folder);
    return folder;
}

bool isBareIcuLibraryName(const char *file)
{
    return file && std::strncmp(file, "libicu", 6) == 0 && !std::strchr(file, '/');
}

} // namespace

extern "C" __attribute__((visibility("default"))) void *dlopen(const char *file, int mode)
{
    const DlopenFunction load = systemDlopen();
    if (!load)
        return nullptr;
    if (isBareIcuLibraryName(file)) {
        const std::string folder = loadedIcuFolder();
        if (!folder.empty())
            return load((folder + file).c_str(), mode);
    }
    return load(file, mode);
}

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

QString icuLibraryFolder()
{
    return QString::fromStdString(loadedIcuFolder());
}

} // namespace fb

#pragma once

#include <QString>

namespace Firebird {
class IMaster;
class IUtil;
class IProvider;
} // namespace Firebird

namespace fb {

// The client library's entry points. The first call prepares the process environment
// for the embedded engine (see FbClient.cpp), so every use of libfbclient goes through here.
Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

// The folder the embedded engine keeps its lock files in. Every process that opens the
// same database file must use the same one; child programs (gbak) inherit it through the
// environment, because master() sets FIREBIRD_LOCK before the engine starts.
QString lockFolder();

// The folder (with its final slash) of the ICU library this process has loaded, where the
// engine's requests for ICU libraries by bare name are looked up (see FbClient.cpp); empty
// when no ICU is loaded, and the loader's own search then stays.
QString icuLibraryFolder();

} // namespace fb

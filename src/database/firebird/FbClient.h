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

} // namespace fb

#pragma once

#include <QString>

// Finds the database server's systemd units (service units whose name contains
// "firebird") and starts each one that is not active, leaving its start type as it is.
// Reports only through the start-up error state: level 0 when systemctl is missing or no
// such unit exists. Whether a start worked is not examined here; the caller retries its
// connection. The embedded engine needs no server, so this matters only for a server
// installation.
void startFirebirdService();

// The systemctl program used by startFirebirdService; tests point it at a stand-in.
// An empty text restores the one found on PATH. Returns the previous setting.
QString setSystemctlProgram(const QString &program);

#pragma once

#include <QString>

// The outside programs the archive and repair services run: "zip", "unzip" and "gbak".
// They are the system's own, found on PATH, unless another path was set for a name
// (an installation that ships its own copy, or a test that stands a script in for one).

// The full path of the program, or an empty text when it cannot be found.
QString externalToolPath(const QString &name);
// Sets the path used for the program of that name; an empty path goes back to PATH.
void setExternalToolPath(const QString &name, const QString &path);

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The controls fill their lists from the database, which sits above them. The
// database layer installs this reader at start-up: it runs the statement on the
// data module's static query and returns, per row, the text of each named column
// (an unreadable column gives an empty text), or nothing when the statement
// could not be run.
using ControlsQueryReader = std::function<std::optional<QList<QStringList>>(
    const QString &sql, const QStringList &columns)>;

// Installs the reader and returns the one it replaces.
ControlsQueryReader setControlsQueryReader(ControlsQueryReader reader);

// Runs the statement through the installed reader when the database is usable;
// nothing when it is not, when no reader is installed, or when the statement failed.
std::optional<QList<QStringList>> readControlsQuery(const QString &sql, const QStringList &columns);

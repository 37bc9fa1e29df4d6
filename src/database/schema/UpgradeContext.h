#pragma once

#include "WorkstationActivity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// Whether this start may run the upgrade: it holds the lock, another workstation holds it
// (its upgrade is running), or the lock cannot be had at all (the database does not allow
// it; the upgrade then runs without it, as a single workstation's would).
enum class UpgradeLockState { Taken, Busy, Unavailable };

// What the schema upgrade needs of the main database connection. The data module binds it
// to its own connection and queries (useDynamic on its dynamic query, cursors on its static
// query, its reconnect and commit, the view, constraint and trigger functions); tests bind
// it to a plain Firebird attachment. Statements run in one open transaction that only
// reconnect(), commit() and rollback() end.
class IUpgradeContext
{
public:
    virtual ~IUpgradeContext() = default;

    // Opens the connection (nothing when it is open). False with the server's message when
    // it cannot be opened.
    virtual bool open(QString &message) = 0;
    virtual bool isConnected() = 0;

    // Runs one statement without a result, its "?" parameters bound in order. On failure
    // writes "DataAccessI::useDynamic <message> >> SQL: <statement>" as an error line
    // (logAsError) or a debug line and returns false, without reconnecting. On success
    // reconnects when asked; an error of that reconnect is thrown.
    virtual bool useDynamic(const QString &sql, bool reconnectAfter, bool logAsError,
                            const QVariantList &parameters = {})
        = 0;

    // Commits the open work, closes and reopens the connection, so that later statements
    // see changed metadata. Throws std::runtime_error when the connection cannot be
    // reopened.
    virtual void reconnect() = 0;

    // Commits the open work and keeps the connection. False (and an error line) when the
    // server refused the commit; the work is then rolled back.
    virtual bool commit() = 0;

    // Drops the work done since the last commit or reconnect.
    virtual void rollback() = 0;

    // Names of the user tables and of the fields of one table, as the server stores them.
    // Throws std::runtime_error when the metadata cannot be read.
    virtual QStringList userTableNames() = 0;
    virtual QStringList fieldNames(const QString &table) = 0;

    // Runs a SELECT with bound parameters and gives every row as texts (NULL as an empty
    // text, trailing blanks removed). False (and an error line) when it cannot run.
    virtual bool selectRows(const QString &sql, const QVariantList &parameters,
                            QList<QStringList> &rows)
        = 0;

    // The reporting views and the constraints and triggers of the user tables.
    virtual void dropAllViews() = 0;
    virtual bool createViews() = 0;
    virtual void dropAllConstraints() = 0;
    virtual void dropAllTriggers() = 0;

    // Rebuilds the database file (backup and restore, version kept) and connects again from
    // the ini settings, which runs the upgrade once more. False when either failed.
    virtual bool archiveAndRebuildDatabase() = 0;
    virtual bool connectDatabaseFromIni() = 0;

    // The lock one upgrade holds from before it reads the version until it ends, so that
    // workstations starting together never change the schema at once. Taking it never
    // waits: Busy means another workstation's upgrade holds it now. A context that shares
    // its database with nobody has nothing to lock.
    virtual UpgradeLockState takeUpgradeLock(QString &message)
    {
        message.clear();
        return UpgradeLockState::Taken;
    }
    virtual void releaseUpgradeLock() {}
    // Who holds the lock, asked after takeUpgradeLock answered Busy; none when not known.
    virtual std::optional<WorkstationActivity::Holder> upgradeLockHolder() { return std::nullopt; }

    // Asked when a step fails: who is restoring or repairing the database now on another
    // workstation (which shuts the database down under the upgrade), told to the user as a
    // start meeting that restore is told; none when nobody is.
    virtual std::optional<QString> replacementUnderway() { return std::nullopt; }

    // The database as the user knows it, for telling what failed; empty when unknown.
    virtual QString databaseName() { return QString(); }
};

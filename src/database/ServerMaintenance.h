#pragma once

#include <Attachment.h>
#include <ReplacementNote.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class IIniFile;

// Work on a database that a Firebird server holds, done by the server itself through its
// service manager ("host[/port]:service_mgr"): the backup file travels between this
// computer and the server as a stream, so it works alike on the computer holding the file
// and on any workstation with the login. gbak is given the login in its environment
// (ISC_USER, ISC_PASSWORD), never on its command line; nothing here logs the password.
namespace serverdb {

// Whether the connection goes through a server (any server but empty or "localhost").
bool isServerConnection(const fb::ConnectionParams &params);

// The data module's connection to the working database when it goes through a server.
std::optional<fb::ConnectionParams> sharedConnection();

// The attachments to the database other than the engine's own and this program's, each told as
// "login (program, computer)"; nothing when it cannot be asked (reason set).
std::optional<QStringList> otherAttachments(const fb::ConnectionParams &params, QString *reason);

// When others are attached, tells the user who holds the database and that the operation
// waits until they have closed the program, and answers true. Also true, with the reason
// told, when the server cannot be asked at all.
bool refuseWhileOthersAttached(const fb::ConnectionParams &params);

// An online backup of the database into a file on this computer. gbak reads the database
// in one snapshot transaction, so others may go on working: what they commit meanwhile is
// either wholly in the backup or not at all.
bool backup(const fb::ConnectionParams &params, const QString &backupFile, QString *reason);

// Keeps every other workstation from writing to the database while this one restores or
// repairs it, from the moment the user confirms until the replacement ends. Taking it
// finishes or undoes a replacement cut short before, creates and holds the marker
// (markerPath), and only then asks who else is attached: a workstation that attached before
// the marker existed is found here and the guard is refused, naming it; one that attaches
// after it finds the marker at its start (replacementUnderway) and lets go before it writes.
// A guard taken while this process already holds one for the same database joins it; the
// first one taken gives the marker back at its end, unless the replacement took it over.
class ReplacementGuard
{
public:
    ReplacementGuard(const fb::ConnectionParams &params, const QString &workFolder);
    ~ReplacementGuard();
    ReplacementGuard(const ReplacementGuard &) = delete;
    ReplacementGuard &operator=(const ReplacementGuard &) = delete;

    bool isHeld() const { return m_held; }
    // Why it is not held, in Polish; `others` names who is attached when that is the cause.
    QString reason() const { return m_reason; }
    QStringList others() const { return m_others; }

private:
    QString m_path;
    bool m_held = false;
    bool m_owner = false;
    QString m_reason;
    QStringList m_others;
};

// Takes the guard for a restore or repair the user asked for: when it is refused, tells the
// user why (who is attached, or the cause) and answers nothing.
std::unique_ptr<ReplacementGuard> guardForReplacement(const fb::ConnectionParams &params,
                                                      const QString &workFolder);

// Asked by every attachment of a workstation to the database (a start, a connect, a
// reconnect) right after it attached or was refused, before it reads or writes anything: who
// is replacing the database now (holds its marker), or nothing; nothing also while this
// process holds the guard itself. Such an attachment lets go of the database at once and
// says who is at it.
std::optional<QString> replacementUnderway(const fb::ConnectionParams &params);

// An attachment refused because another workstation is replacing the database now: it holds
// the marker (who: its login and computer).
class ReplacementUnderway : public std::runtime_error
{
public:
    explicit ReplacementUnderway(const QString &holder)
        : std::runtime_error("the database is being replaced by " + holder.toStdString())
        , m_holder(holder)
    {}
    QString holder() const { return m_holder; }

private:
    QString m_holder;
};

// Which replacement note this workstation saw last in the database the parameters name (kept
// in its settings); nothing when it has not been attached to that database since it keeps
// them. An empty id: the database held no note then.
std::optional<QString> seenReplacementNote(IIniFile *ini, const fb::ConnectionParams &params);
// Keeps the note as the one seen last in that database; a settings file that cannot take it
// is logged.
void rememberReplacementNote(IIniFile *ini, const fb::ConnectionParams &params,
                             const QString &noteId);

// The cause of a failure told by gbak (or the server through it), in Polish and with what it
// means for the user's data; a text this program wrote itself is given back as it is. The
// tool's own words belong in the log.
QString toolFailureCause(const QString &toolText);

// Restores a backup file of this computer over the database (params.path). A server's file
// cannot be renamed over the wire, and gbak replacing a database leaves no whole database
// at that path while it works; so the path is never the only place the data is:
//   1. the marker (markerPath), an empty database recording when the database was created,
//      is created and held (the ReplacementGuard, unless the caller holds one already):
//      from now on no other workstation starts work in the database;
//   2. the backup is restored into a new database beside it, the trial (trialPath), which
//      proves that it restores and that the login may create databases;
//   3. right before replacing, nobody may be attached and nobody may have written since the
//      guard was taken; otherwise the restore is withdrawn, the database kept, and who it
//      was told. The database is then closed to every connection (the server ends any, and
//      admits none but gbak's through the service manager);
//   4. gbak replaces the database from the backup, and the note (who, when, which archive)
//      is stored in it. A gbak that did not touch the database (told by when the database
//      was created) withdraws the restore; one that may have left it half written has it
//      put back from the trial at once. Whichever way this ends, the database is open to
//      everyone again before the marker goes;
//   5. the trial is dropped, then the marker.
// This process stays attached to the trial and the marker while it works, which tells any
// other workstation that the replacement is alive. Whoever finds a marker nobody holds
// finishes the replacement from the trial (recoverInterruptedReplacement), unless the
// database is still the one the marker recorded (then the restore never touched it, and the
// marker and trial are dropped); a trial without a marker is the leftover of a restore that
// never touched the database, and is dropped.
// The server refuses while anyone is attached to the database, and then it stays as it was.
// The note, when it has an id, is kept in the marker until the database is replaced, so that
// a replacement finished by another start stores it as well; this computer's data module
// takes it as seen.
bool restoreReplacing(const fb::ConnectionParams &params, const QString &backupFile,
                      QString *reason, const ReplacementNote::Note &note = {});

// The side databases of a replacement, beside the database on the server.
QString trialPath(const QString &databasePath);
QString markerPath(const QString &databasePath);

// What the start of the program found of a replacement cut short, and did about it.
enum class Recovery {
    Nothing,  // no replacement left unfinished
    Undone,   // a restore stopped before the database was touched: its trial was dropped
    Finished, // the database was replaced from the trial, as the restore meant it to be
    Busy,     // another workstation is replacing the database now (detail: who)
    Failed    // the replacement could not be finished (detail: why); the trial stays
};
struct RecoveryOutcome
{
    Recovery what = Recovery::Nothing;
    QString detail;
};

// Finishes or undoes a replacement of the database cut short (a workstation killed, a
// server stopped), before anyone opens the database: run at every connect to a server. A
// database left shut down by the replacement is brought online again.
// `workFolder` takes the trial's backup on its way back to the server.
RecoveryOutcome recoverInterruptedReplacement(const fb::ConnectionParams &params,
                                              const QString &workFolder);

// A database shut down while nobody restores or repairs it (no marker on the server), as a
// restore of an earlier version could leave it, is opened to everyone. True when it is open
// or could not be asked; false when a restore or repair is under way, or it cannot be
// opened (logged).
// Run at every connect to a server, and by a connection the server refused as shut down.
bool openDatabaseLeftShutDown(const fb::ConnectionParams &params);

// The files a replacement of a database on this computer writes beside it before renaming
// them over it in one step: one still there was cut short before its rename, the database
// is the old one. Removes them and answers the names removed.
QStringList clearLocalReplacementLeftovers(const QString &databasePath);

// Told the name of each step of a replacement or its recovery before the step runs, on
// the thread running it. Returns the previous receiver.
using ReplacementStepObserver = std::function<void(const QString &step)>;
ReplacementStepObserver setReplacementStepObserver(ReplacementStepObserver observer);
// Tells the observer (and the debug log) that a step begins.
void enterReplacementStep(const QString &step, const QString &path);

// Backup of a database file of this computer by the embedded engine, and restore of a
// backup file into a new database file of this computer.
bool backupLocalFile(const QString &databaseFile, const QString &backupFile, QString *reason);
bool restoreLocalFile(const QString &backupFile, const QString &databaseFile, QString *reason);

} // namespace serverdb

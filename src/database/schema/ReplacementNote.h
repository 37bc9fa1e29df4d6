#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class IUpgradeContext;

namespace fb {
class Attachment;
} // namespace fb

// What a restore or a repair leaves in the database it puts in place: who replaced the data,
// when, from which archive and of what moment, and where the safety archive of the data it
// replaced is. A workstation that comes back to the database compares the newest note with
// the one it saw last, so that nobody goes on working unaware that documents are gone.
namespace ReplacementNote {

inline constexpr const char *Table = "ODTWORZENIA_BAZY";

enum class Kind { Restore, Repair };

struct Note
{
    // Unique for each replacement; empty for no note.
    QString id;
    Kind kind = Kind::Restore;
    // The person's login on the computer and the computer's name.
    QString who;
    QDateTime when;
    // The archive (or file) the data came from, and the moment its data is of: documents
    // saved after it are not in the new data.
    QString archive;
    QDateTime archiveTime;
    // The safety archive of the replaced data, on the computer that replaced it.
    QString safetyArchive;
};

// A new note of this computer and person, now.
Note newNote(Kind kind, const QString &archive, const QDateTime &archiveTime,
             const QString &safetyArchive);

// Makes the table with its key where the database lacks them. False, logged by the context,
// when it is not there afterwards.
bool ensure(IUpgradeContext &db);

// Stores the note (once: a note stored before under its id is left), making the table first
// where it is missing, in a transaction of its own. Throws fb::Error.
void write(fb::Attachment &db, const Note &note);

// The newest note in the database; nothing when it holds none (or no table for them).
// Throws fb::Error when the database cannot be read.
std::optional<Note> newest(fb::Attachment &db);

// What a workstation coming back to the database is told about the replacement.
QString noticeText(const Note &note);

} // namespace ReplacementNote

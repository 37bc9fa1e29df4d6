/*
 * Records in the database that its data was replaced, by a repair or from an archive, and words
 * the notice about it. newNote fills a note in memory, write stores it, newest reads back the
 * latest one and noticeText turns it into translated sentences. ensure and write can each make the
 * table, from the same CREATE TABLE text, so write doesn't depend on ensure having run. In the
 * functions working on an attachment, statements and cursors live in an inner block, so they are
 * gone before their transaction commits.
 */
#include "ReplacementNote.h"

#include "SalesNumberLock.h"
#include "SchemaEdit.h"
#include "UpgradeContext.h"

#include <Attachment.h>
#include <Converter.h>
#include <Statement.h>
#include <Transaction.h>
#include <Weakmethods.h>

#include <QSysInfo>
#include <QUuid>

#include <exception>

namespace ReplacementNote {

namespace {

QString table()
{
    return QString::fromLatin1(Table);
}

QString createSql()
{
    return QStringLiteral("CREATE TABLE ") + table()
           + QStringLiteral(" (ID VARCHAR(40) NOT NULL PRIMARY KEY, RODZAJ VARCHAR(20), "
                            "KTO VARCHAR(200), KIEDY TIMESTAMP, ARCHIWUM VARCHAR(1000), "
                            "DATA_ARCHIWUM TIMESTAMP, KOPIA VARCHAR(1000))");
}

// These words are stored in RODZAJ and compared again by newest. If the word for a repair were
// changed, repair notes already stored would be read as restores.
QString kindText(Kind kind)
{
    return kind == Kind::Repair ? QStringLiteral("naprawa") : QStringLiteral("odtworzenie");
}

// The look-up has a transaction of its own, finished before the answer is returned, so write and
// newest start theirs afterwards.
bool tableIn(fb::Attachment &db)
{
    fb::Transaction tx(db);
    tx.start();
    bool found = false;
    {
        fb::Statement select(db, tx,
                             QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                            "WHERE RDB$RELATION_NAME = ?"));
        select.bind(0, table());
        auto cursor = select.openCursor();
        found = cursor->fetch() && cursor->value(0).toInt() > 0;
    }
    tx.commit();
    return found;
}

// Seconds are dropped, not rounded: 14:05:59 is shown as 14:05.
QString dateTimeText(const QDateTime &moment)
{
    return formatDateIso(moment.date()) + QLatin1Char(' ')
           + moment.time().toString(QStringLiteral("HH:mm"));
}

} // namespace

Note newNote(Kind kind, const QString &archive, const QDateTime &archiveTime,
             const QString &safetyArchive)
{
    Note note;
    note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    note.kind = kind;
    // USER is tried first, then LOGNAME. With the user "biuro" on the computer "PC1" the note says
    // "biuro (PC1)"; with neither variable set it says just "PC1".
    QString person = qEnvironmentVariable("USER");
    if (person.isEmpty())
        person = qEnvironmentVariable("LOGNAME");
    const QString computer = QSysInfo::machineHostName();
    note.who
        = person.isEmpty() ? computer : person + QStringLiteral(" (") + computer + QLatin1Char(')');
    note.when = currentDateTime();
    note.archive = archive;
    note.archiveTime = archiveTime;
    note.safetyArchive = safetyArchive;
    return note;
}

// The table is looked for again only after a failed creation, and false follows only if it is
// still missing. The primary key is then checked even for a table that was there already.
bool ensure(IUpgradeContext &db)
{
    try {
        // Another workstation starting at the same moment may make the table first.
        if (!tableExists(db, table()) && !db.useDynamic(createSql() + QLatin1Char(';'), true, false)
            && !tableExists(db, table()))
            return false;
        return SalesNumberLock::ensurePrimaryKey(db, table(), QStringLiteral("ID"));
    } catch (const std::exception &) {
        // A reconnect that failed: the next start tries again.
        return false;
    }
}

void write(fb::Attachment &db, const Note &note)
{
    if (!tableIn(db)) {
        // The new table is committed in a transaction of its own, because Firebird doesn't let a
        // statement use a table before the transaction that created it has committed.
        fb::Transaction ddl(db);
        ddl.start();
        db.executeImmediate(ddl, createSql());
        ddl.commit();
    }
    fb::Transaction tx(db);
    tx.start();
    {
        // MATCHING (ID) makes a repeated write of the same note update its row instead of failing
        // on the primary key.
        fb::Statement insert(db, tx,
                             QStringLiteral("UPDATE OR INSERT INTO ") + table()
                                 + QStringLiteral(" (ID, RODZAJ, KTO, KIEDY, ARCHIWUM, "
                                                  "DATA_ARCHIWUM, KOPIA) VALUES (?, ?, ?, ?, ?, "
                                                  "?, ?) MATCHING (ID)"));
        insert.bind(0, note.id);
        insert.bind(1, kindText(note.kind));
        // Texts are cut to the widths in createSql, as Firebird refuses a longer string with an
        // error: an archive path of 1200 characters is stored as its first 1000.
        insert.bind(2, note.who.left(200));
        insert.bind(3, note.when);
        insert.bind(4, note.archive.left(1000));
        // An unknown archive time is stored as NULL rather than as some date, since noticeText
        // gives the age of the data only for a valid time.
        if (note.archiveTime.isValid())
            insert.bind(5, note.archiveTime);
        else
            insert.bindNull(5);
        insert.bind(6, note.safetyArchive.left(1000));
        insert.execute();
    }
    tx.commit();
}

// Gives nothing both when the table is missing and when it is empty; reading never creates the
// table.
std::optional<Note> newest(fb::Attachment &db)
{
    if (!tableIn(db))
        return std::nullopt;
    fb::Transaction tx(db);
    tx.start();
    std::optional<Note> found;
    {
        // ID settles the order of notes with the same KIEDY, so repeated reads pick the same one.
        fb::Statement select(db, tx,
                             QStringLiteral("SELECT FIRST 1 ID, RODZAJ, KTO, KIEDY, ARCHIWUM, "
                                            "DATA_ARCHIWUM, KOPIA FROM ")
                                 + table() + QStringLiteral(" ORDER BY KIEDY DESC, ID"));
        auto cursor = select.openCursor();
        if (cursor->fetch()) {
            Note note;
            note.id = cursor->value(0).toString().trimmed();
            // Any text other than the word for a repair, an empty one included, is read as a
            // restore.
            note.kind = cursor->value(1).toString().trimmed() == kindText(Kind::Repair)
                            ? Kind::Repair
                            : Kind::Restore;
            note.who = cursor->value(2).toString();
            note.when = cursor->value(3).toDateTime();
            note.archive = cursor->value(4).toString();
            note.archiveTime = cursor->value(5).toDateTime();
            note.safetyArchive = cursor->value(6).toString();
            found = note;
        }
    }
    tx.commit();
    return found;
}

// The values go in through one arg call for each sentence, which fills all places at once. A "%2"
// inside an archive's name is therefore kept as it is, where chained calls would replace it.
QString noticeText(const Note &note)
{
    // Each sentence is translated with its places, so names, files and times stay as they are.
    QString text = note.kind == Kind::Repair
                       ? translateText(QStringLiteral("Baza danych została w międzyczasie "
                                                      "naprawiona (odtworzona z kopii) na "
                                                      "stanowisku %1, %2."))
                             .arg(note.who, dateTimeText(note.when))
                       : translateText(QStringLiteral("Baza danych została w międzyczasie "
                                                      "zastąpiona danymi z archiwum %1 na "
                                                      "stanowisku %2, %3."))
                             .arg(note.archive, note.who, dateTimeText(note.when));
    if (note.archiveTime.isValid())
        text += QLatin1Char('\n')
                + translateText(QStringLiteral("Dane pochodzą z %1: dokumentów zapisanych "
                                               "później nie ma w bazie danych."))
                      .arg(dateTimeText(note.archiveTime));
    // The safety archive is named together with note.who, because the file is to be looked for at
    // that workstation and not at the reader's.
    if (!note.safetyArchive.isEmpty())
        text += QLatin1Char('\n')
                + translateText(QStringLiteral("Dane sprzed zastąpienia zachowano w archiwum "
                                               "bezpieczeństwa %1 na stanowisku %2."))
                      .arg(note.safetyArchive, note.who);
    return text;
}

} // namespace ReplacementNote

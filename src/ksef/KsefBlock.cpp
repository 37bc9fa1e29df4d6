#include "KsefBlock.h"

#include "KsefClock.h"
#include "KsefFiles.h"
#include "KsefRest.h"

#include <Converter.h>
#include <ILogging.h>
#include <BootClock.h>
#include <Weakmethods.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <mutex>

namespace KsefBlock {

namespace {

// A block's file holds some hundred bytes; one much larger is read no further.
constexpr qint64 kMaxFileBytes = 64 * 1024;

void logError(const QString &text)
{
    if (ILogging *log = getLogging())
        log->error(text);
}

// A NIP goes into a file name: its letters and digits only.
QString fileKey(const QString &nip)
{
    return taxNumberCharacters(normalizeNip(nip));
}

QString shown(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What this run knows of each block file beside the file itself. A block this process met
// (own) is timed by the steady clock from the 429's arrival and holds whatever becomes of
// the file or the computer's clock; a block read from the file (another run's, or this
// run's before a restart) stands in for the file only when the file is damaged. Shared by
// every client and thread.
struct Entry
{
    // Its end on the program's clock when it was set, and the steady clock's end.
    QDateTime until;
    qint64 steadyEndMs = 0;
    bool own = false;
    // The bytes of the file that keep it; empty when the file could not be written.
    QByteArray written;
    // Why it could not be written to the file.
    QString notKept;
    // Why the file was found unusable, and whether the end was then unknown (taken as the
    // block of an unreadable wait).
    QString damaged;
    bool endUnknown = false;
};

struct Memory
{
    std::mutex mutex;
    QHash<QString, Entry> entries;
};

Memory &memory()
{
    static Memory instance;
    return instance;
}

// The file keeps the end on the computer's clock (for a later start of the computer, and for
// earlier versions) and on the boot-time clock with the boot's id: a later run of the same
// start measures what is left by that clock, whatever was done to the computer's clock
// meanwhile. leftMs: how long the block lasts from now.
QByteArray fileContent(const QDateTime &until, const QDateTime &received, qint64 seconds,
                       qint64 leftMs)
{
    QJsonObject content;
    content.insert(QStringLiteral("until"), until.toUTC().toString(Qt::ISODateWithMs));
    content.insert(QStringLiteral("received"), received.toUTC().toString(Qt::ISODateWithMs));
    content.insert(QStringLiteral("seconds"), double(seconds));
    KsefClock::Deadline deadline = KsefClock::Deadline::after(leftMs);
    deadline.wallEnd = until.toUTC();
    content.insert(QStringLiteral("clock"), deadline.toJson());
    return QJsonDocument(content).toJson(QJsonDocument::Compact);
}

// The end of an entry now; invalid once the steady clock is past it. While the program's clock
// still agrees with the steady one (within a second) the end set stays as it was, so every
// message names the same time; once the clock was moved the end follows it.
QDateTime entryEnd(const Entry &entry, const QDateTime &now, qint64 steadyNow)
{
    const qint64 left = entry.steadyEndMs - steadyNow;
    if (left <= 0)
        return {};
    if (qAbs(now.msecsTo(entry.until) - left) <= 1000)
        return entry.until;
    return now.addMSecs(left).toLocalTime();
}

// Writes the block's file; a folder in its place is taken away only when it is empty (nothing
// of the user's is lost). Empty on success, else the reason.
QString writeBlock(const QString &file, const QByteArray &content)
{
    if (QFileInfo(file).isDir())
        QDir().rmdir(file);
    return KsefFiles::writeOwnerOnly(file, content);
}

// The end a file's content keeps as it is believed, whether or not it has passed; invalid
// when the content holds none (damaged). Files of earlier versions hold the end alone. An end
// not believed is written back (content then holds what the file holds now).
QDateTime believedEnd(const QString &file, QByteArray &content)
{
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parsed);
    const QJsonObject object = document.object();
    const auto moment = [&object](const char *name) {
        return QDateTime::fromString(object.value(QLatin1String(name)).toString(),
                                     Qt::ISODateWithMs);
    };
    const QDateTime end = moment("until");
    if (parsed.error != QJsonParseError::NoError || !document.isObject() || !end.isValid())
        return {};
    const QDateTime now = currentDateTime();
    // Kept on this start of the computer: its boot-time clock tells what is left, whatever
    // the computer's clock says (put right, or moved, since). Never more than the wait KSeF
    // gave, nor the ceiling.
    const KsefClock::Deadline deadline
        = KsefClock::Deadline::fromJson(object.value(QLatin1String("clock")).toObject());
    if (deadline.isSet() && !deadline.bootId.isEmpty() && deadline.bootId == bootClock().bootId) {
        qint64 left = qMin(deadline.remainingMs(), CeilingSeconds * 1000);
        const QJsonValue named = object.value(QLatin1String("seconds"));
        if (named.isDouble())
            left = qMin(left, qint64(qMin(named.toDouble(), double(CeilingSeconds))) * 1000);
        return now.addMSecs(left).toLocalTime();
    }
    QDateTime received = moment("received");
    const QJsonValue length = object.value(QLatin1String("seconds"));
    qint64 seconds = CeilingSeconds;
    QDateTime believed = end;
    if (received.isValid() && length.isDouble()) {
        seconds = qBound<qint64>(0, qint64(qMin(length.toDouble(), double(CeilingSeconds))),
                                 CeilingSeconds);
        // Received "later" than now: the clock was ahead then (or has been put back since),
        // so when it really came is unknown; the wait is counted from now.
        if (received > now)
            received = now;
        believed = qMin(end, received.addSecs(seconds));
    } else if (end > now.addSecs(CeilingSeconds)) {
        received = now;
        believed = now.addSecs(CeilingSeconds);
    }
    if (believed >= end)
        return end.toLocalTime();
    // Written back, so the end does not move on with the clock at every reading.
    logError(QStringLiteral("KsefBlock::until %1 ends at %2, further ahead than a wait of %3 s "
                            "counted from %4 allows; it ends at %5")
                 .arg(file, shown(end))
                 .arg(seconds)
                 .arg(shown(received), shown(believed)));
    const QByteArray corrected = fileContent(believed, received, seconds, now.msecsTo(believed));
    const QString written = KsefFiles::writeOwnerOnly(file, corrected);
    if (written.isEmpty())
        content = corrected;
    else
        logError(QStringLiteral("KsefBlock::until ") + written);
    return believed.toLocalTime();
}

// The block in force for the file; the caller holds the memory's lock. fresh: a 429 just
// named the block's length, so a damaged file with no end known needs no guess.
Block currentLocked(Memory &m, const QString &file, bool readFile, bool fresh = false)
{
    Block block;
    block.file = file;
    const QDateTime now = currentDateTime();
    const qint64 steadyNow = monotonicMilliseconds();
    Entry *entry = nullptr;
    if (const auto e = m.entries.find(file); e != m.entries.end())
        entry = &*e;
    const QDateTime remembered = entry ? entryEnd(*entry, now, steadyNow) : QDateTime();
    const bool own = entry && entry->own && remembered.isValid();

    QByteArray content;
    QString damage;
    KsefFiles::Found found = KsefFiles::Found::Missing;
    if (readFile) {
        found = KsefFiles::readRegular(file, kMaxFileBytes, &content, &damage);
        if (found == KsefFiles::Found::Read && content.startsWith("\xEF\xBB\xBF"))
            content.remove(0, 3);
    }
    QDateTime fromFile;
    if (found == KsefFiles::Found::Read) {
        if (entry && !entry->own && content == entry->written) {
            // Read before and unchanged since: the end as it was believed then, timed by the
            // steady clock since (the computer's clock may have been moved meanwhile).
            fromFile = entryEnd(*entry, now, steadyNow);
        } else if (entry && entry->own && content == entry->written) {
            // The file holds what this run wrote: the steady clock times it.
            if (remembered.isValid() && remembered != entry->until) {
                // The computer's clock was moved: the file gets the end on the clock as it is
                // now, so a restart keeps it too.
                const qint64 left = qMax<qint64>(1, (entry->steadyEndMs - steadyNow + 999) / 1000);
                const QByteArray moved
                    = fileContent(remembered, now, left, entry->steadyEndMs - steadyNow);
                logError(QStringLiteral("KsefBlock::until the computer's clock moved during the "
                                        "block of %1; it ends at %2")
                             .arg(file, shown(remembered)));
                if (writeBlock(file, moved).isEmpty())
                    entry->written = moved;
                entry->until = remembered;
            }
            fromFile = remembered;
        } else {
            fromFile = believedEnd(file, content);
            if (!fromFile.isValid()) {
                found = KsefFiles::Found::Unusable;
                damage = content.trimmed().isEmpty()
                             ? QStringLiteral("plik nie zawiera żadnego zapisu")
                             : QStringLiteral("plik nie zawiera poprawnego zapisu blokady");
            } else if (fromFile > now && !own) {
                // Learnt, so that a file damaged later does not lose it.
                Entry learnt;
                learnt.until = fromFile;
                learnt.steadyEndMs = steadyNow + now.msecsTo(fromFile);
                learnt.written = content;
                m.entries.insert(file, learnt);
                entry = &m.entries[file];
            }
        }
    }
    if (found == KsefFiles::Found::Unusable && fresh && !remembered.isValid()) {
        logError(QStringLiteral("KsefBlock::note %1 is damaged (%2); KSeF's answer names the "
                                "block")
                     .arg(file, damage));
        return block;
    }
    if (found == KsefFiles::Found::Unusable) {
        // A file that cannot be read is never taken as no block: the end this run knows, else
        // the block of an unreadable wait; a good file is written in its place.
        if (!remembered.isValid()) {
            Entry unknown;
            unknown.until = now.addSecs(UnreadableWaitSeconds);
            unknown.steadyEndMs = steadyNow + UnreadableWaitSeconds * 1000;
            unknown.own = true;
            unknown.endUnknown = true;
            m.entries.insert(file, unknown);
        }
        entry = &m.entries[file];
        // A block this run could never write is told as not kept; the file's state is no news.
        if (!(entry->own && entry->written.isEmpty() && !entry->notKept.isEmpty()))
            entry->damaged = damage;
        const QDateTime end = entryEnd(*entry, now, steadyNow);
        const qint64 left = qMax<qint64>(1, (entry->steadyEndMs - steadyNow + 999) / 1000);
        const QByteArray good = fileContent(end, now, left, entry->steadyEndMs - steadyNow);
        const QString problem = writeBlock(file, good);
        logError(QStringLiteral("KsefBlock::until %1 is damaged (%2); the block is taken to end at "
                                "%3%4")
                     .arg(file, damage, shown(end),
                          problem.isEmpty()
                              ? QStringLiteral(", written again")
                              : QStringLiteral("; it cannot be written again: ") + problem));
        entry->written = problem.isEmpty() ? good : QByteArray();
        entry->notKept = problem;
        entry->until = end;
        fromFile = end;
    }
    // The block this run met is written back when the file no longer holds it (removed, or
    // an earlier end in it): what the user is told of the file stays true, and a program
    // started again keeps the block.
    if (own && readFile
        && (found == KsefFiles::Found::Missing
            || (found == KsefFiles::Found::Read
                && (!fromFile.isValid() || fromFile < remembered)))) {
        const qint64 left = qMax<qint64>(1, (entry->steadyEndMs - steadyNow + 999) / 1000);
        const QByteArray kept = fileContent(remembered, now, left, entry->steadyEndMs - steadyNow);
        const QString problem = writeBlock(file, kept);
        logError(QStringLiteral("KsefBlock::until %1 no longer holds the block of this run "
                                "(until %2)%3")
                     .arg(file, shown(remembered),
                          problem.isEmpty()
                              ? QStringLiteral("; written again")
                              : QStringLiteral("; it cannot be written again: ") + problem));
        entry->written = problem.isEmpty() ? kept : QByteArray();
        entry->notKept = problem;
        entry->until = remembered;
    }
    // The block this run met holds whatever the file says; a later one in the file as well.
    QDateTime until = own ? remembered : QDateTime();
    if (fromFile.isValid() && fromFile > now && (!until.isValid() || fromFile > until))
        until = fromFile;
    if (!until.isValid() && !readFile && remembered.isValid())
        until = remembered;
    if (!until.isValid())
        return block;
    block.until = until;
    if (entry && entryEnd(*entry, now, steadyNow).isValid()) {
        block.notKept = entry->notKept;
        block.damaged = entry->damaged;
        block.endUnknown = entry->endUnknown;
    }
    return block;
}

} // namespace

qint64 retryAfterSeconds(const QByteArray &retryAfter, const QByteArray &date, const QDateTime &now)
{
    const QByteArray value = retryAfter.trimmed();
    if (value.isEmpty())
        return -1;
    if (std::all_of(value.cbegin(), value.cend(), [](char c) { return c >= '0' && c <= '9'; })) {
        bool ok = false;
        const qint64 seconds = value.toLongLong(&ok);
        // Digits beyond 64 bits still say "very long".
        return ok ? seconds : std::numeric_limits<qint64>::max();
    }
    const QDateTime at = KsefClock::httpDate(value, now);
    if (!at.isValid())
        return -1;
    const QDateTime sent = KsefClock::httpDate(date.trimmed(), now);
    const QDateTime from = sent.isValid() ? sent : now.toUTC();
    return qMax<qint64>(0, from.secsTo(at));
}

QString path(const QString &workingFolder, const QString &environmentName, const QString &nip)
{
    return workingFolder + QStringLiteral("blocked_") + fileKey(environmentName) + QLatin1Char('_')
           + fileKey(nip) + QStringLiteral(".json");
}

Block current(const QString &workingFolder, const QString &environmentName, const QString &nip)
{
    Memory &m = memory();
    std::lock_guard lock(m.mutex);
    return currentLocked(m, path(workingFolder, environmentName, nip), !workingFolder.isEmpty());
}

QDateTime until(const QString &workingFolder, const QString &environmentName, const QString &nip)
{
    return current(workingFolder, environmentName, nip).until;
}

QDateTime until(const KsefEndpoint &endpoint)
{
    return until(endpoint.workingFolder, endpoint.environmentName, endpoint.taxpayerNip);
}

QDateTime note(const KsefEndpoint &endpoint, qint64 seconds, bool *own)
{
    if (own)
        *own = false;
    if (seconds > CeilingSeconds)
        logError(QStringLiteral("KsefBlock::note KSeF's wait of %1 s for NIP %2 is cut to %3 s")
                     .arg(seconds)
                     .arg(endpoint.taxpayerNip)
                     .arg(CeilingSeconds));
    const qint64 length = qBound<qint64>(0, seconds, CeilingSeconds);
    const QDateTime now = currentDateTime();
    const qint64 steadyNow = monotonicMilliseconds();
    const QDateTime end = now.addSecs(length);
    const QString file
        = path(endpoint.workingFolder, endpoint.environmentName, endpoint.taxpayerNip);
    Memory &m = memory();
    std::lock_guard lock(m.mutex);
    const Block before = currentLocked(m, file, !endpoint.workingFolder.isEmpty(), true);
    if (before.isValid() && before.until >= end)
        return before.until;
    if (own)
        *own = true;
    const QByteArray content = fileContent(end, now, length, length * 1000);
    const QString problem = endpoint.workingFolder.isEmpty()
                                ? QStringLiteral("brak folderu roboczego KSeF")
                                : writeBlock(file, content);
    Entry entry;
    entry.until = end;
    entry.steadyEndMs = steadyNow + length * 1000;
    entry.own = true;
    entry.written = problem.isEmpty() ? content : QByteArray();
    entry.notKept = problem;
    m.entries.insert(file, entry);
    if (!problem.isEmpty())
        logError(QStringLiteral("KsefBlock::note ") + problem
                 + QStringLiteral("; the block holds for this run only"));
    logError(QStringLiteral("KSeF blocks the requests of NIP %1 for %2 s, until ")
                 .arg(endpoint.taxpayerNip)
                 .arg(length)
             + shown(end));
    return end;
}

void release(const KsefEndpoint &endpoint, const QDateTime &end)
{
    if (!end.isValid())
        return;
    const QString file
        = path(endpoint.workingFolder, endpoint.environmentName, endpoint.taxpayerNip);
    Memory &m = memory();
    std::lock_guard lock(m.mutex);
    const auto entry = m.entries.constFind(file);
    if (entry != m.entries.cend() && entry->until == end)
        m.entries.erase(entry);
    if (endpoint.workingFolder.isEmpty())
        return;
    QByteArray content;
    QString reason;
    const KsefFiles::Found found = KsefFiles::readRegular(file, kMaxFileBytes, &content, &reason);
    if (found == KsefFiles::Found::Missing)
        return;
    if (found != KsefFiles::Found::Read) {
        logError(QStringLiteral("KsefBlock::release ") + file + QStringLiteral(": ") + reason);
        return;
    }
    const QDateTime kept = QDateTime::fromString(
        QJsonDocument::fromJson(content).object().value(QLatin1String("until")).toString(),
        Qt::ISODateWithMs);
    if (kept != end)
        return;
    if (!KsefFiles::removeIfExists(file))
        logError(QStringLiteral("KsefBlock::release cannot remove ") + file
                 + QStringLiteral("; the block it keeps ends at ") + shown(end));
}

namespace {

// Why a file could not be read or written, in the interface's language: the program's own
// reasons are translated, a file's path before them and the system's own words stay.
QString shownReason(const QString &reason)
{
    const qsizetype at = reason.lastIndexOf(QStringLiteral(": "));
    if (at < 0)
        return translateText(reason, false);
    return reason.left(at + 2) + translateText(reason.mid(at + 2), false);
}

} // namespace

QString message(const Block &block, const QString &nip, const QString &what)
{
    const QDateTime local = block.until.toLocalTime();
    const QString when = local.date() == currentLocalDateTime().date()
                             ? local.toString(QStringLiteral("HH:mm:ss"))
                             : local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Every sentence in the interface's language; what (the invoices it left) is already.
    const QString file = QDir::toNativeSeparators(block.file);
    QString text
        = nip.trimmed().isEmpty()
              ? translateText(QStringLiteral("KSeF chwilowo nie przyjmuje żądań (przekroczony "
                                             "limit)."))
              : translateText(QStringLiteral("KSeF chwilowo nie przyjmuje żądań dla NIP %1 "
                                             "(przekroczony limit)."))
                    .arg(normalizeNip(nip));
    if (!what.isEmpty())
        text += QLatin1Char(' ') + what;
    text += QLatin1Char(' ') + translateText(QStringLiteral("Spróbuj ponownie po %1.")).arg(when);
    if (!block.damaged.isEmpty()) {
        text += QLatin1Char('\n')
                + (block.endUnknown
                       ? translateText(QStringLiteral("Plik blokady %1 był uszkodzony (%2), a "
                                                      "program nie znał końca blokady, więc "
                                                      "przyjął, że trwa ona %3 minut."))
                             .arg(file, shownReason(block.damaged))
                             .arg(UnreadableWaitSeconds / 60)
                       : translateText(QStringLiteral("Plik blokady %1 był uszkodzony (%2); "
                                                      "koniec blokady był programowi znany."))
                             .arg(file, shownReason(block.damaged)));
    }
    if (!block.notKept.isEmpty())
        return text + QLatin1Char('\n')
               + translateText(QStringLiteral("Blokady nie udało się zapisać (%1), więc program "
                                              "przestrzega jej tylko do zamknięcia; po ponownym "
                                              "uruchomieniu nie będzie o niej wiedział."))
                     .arg(shownReason(block.notKept));
    if (!block.damaged.isEmpty())
        return text + QLatin1Char(' ')
               + translateText(QStringLiteral("Zapisano go ponownie; blokada obowiązuje także po "
                                              "ponownym uruchomieniu programu."));
    return text + QLatin1Char('\n')
           + translateText(QStringLiteral("Blokada jest zapisana w pliku %1 i obowiązuje także "
                                          "po ponownym uruchomieniu programu. Usunięcie tego "
                                          "pliku i ponowne uruchomienie programu kończą ją "
                                          "wcześniej (np. gdy zegar komputera był źle "
                                          "ustawiony), ale żądanie wysłane w czasie blokady KSeF "
                                          "ją wydłuża."))
                 .arg(file);
}

} // namespace KsefBlock

#include "Classnotes.h"

#include "VehicleDatabase.h"

#include <Windows1250.h>
#include <ILogging.h>
#include <PlainMessageBox.h>
#include <StartupError.h>
#include <Weakmethods.h>

#include <Attachment.h>
#include <FbError.h>
#include <Statement.h>
#include <Transaction.h>

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace Classnotes {

namespace {

// Offsets of the week's days from a date, by the date's day of the week (1 Sunday to 7
// Saturday), in the order Sunday, Monday ... Saturday.
constexpr int kOffsets[7][7] = {
    {0, -6, -5, -4, -3, -2, -1}, // Sunday
    {6, 0, 1, 2, 3, 4, 5},       // Monday
    {5, -1, 0, 1, 2, 3, 4},      // Tuesday
    {4, -2, -1, 0, 1, 2, 3},     // Wednesday
    {3, -3, -2, -1, 0, 1, 2},    // Thursday
    {2, -4, -3, -2, -1, 0, 1},   // Friday
    {1, -5, -4, -3, -2, -1, 0},  // Saturday
};

const char *const kColumns[7] = {"ND", "PN", "WT", "SR", "CZ", "PT", "SO"};

} // namespace

int dayOfWeek(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return date.dayOfWeek() % 7 + 1;
}

std::array<QDate, 7> weekOf(const QDate &date)
{
    std::array<QDate, 7> week;
    const int w = dayOfWeek(date);
    if (w == 0)
        return week;
    for (int day = 0; day < 7; ++day)
        week[size_t(day)] = date.addDays(kOffsets[w - 1][day]);
    return week;
}

QString dayColumn(int day)
{
    return day >= 0 && day < 7 ? QString::fromLatin1(kColumns[day]) : QString();
}

bool ensureRows(const std::array<QDate, 7> &dates, QString *reason)
{
    return VehicleDatabase::write(
        QStringLiteral("TFormNotes::ensureRows"),
        [&](fb::Attachment &db, fb::Transaction &tx) {
            fb::Statement insert(db, tx,
                                 QStringLiteral("INSERT INTO NOTES (DATA) SELECT CAST(? AS DATE) "
                                                "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 "
                                                "FROM NOTES WHERE DATA = ?)"));
            for (const QDate &date : dates) {
                if (!date.isValid())
                    continue;
                insert.bind(0, date).bind(1, date);
                try {
                    insert.execute();
                } catch (const fb::Error &e) {
                    // Another workstation added the row at the same moment: it is there.
                    if (!e.isUniqueViolation())
                        throw;
                }
            }
        },
        reason);
}

std::optional<std::array<QString, 7>> loadWeek(const QDate &sunday)
{
    if (!sunday.isValid())
        return std::nullopt;
    std::array<QString, 7> notes;
    bool found = false;
    const auto read = [&] {
        return VehicleDatabase::read(
            QStringLiteral("TFormNotes::loadWeek"), [&](fb::Attachment &db, fb::Transaction &tx) {
                fb::Statement select(db, tx,
                                     QStringLiteral("SELECT ND, PN, WT, SR, CZ, PT, SO FROM NOTES "
                                                    "WHERE DATA = ?"));
                select.bind(0, sunday);
                auto cursor = select.openCursor();
                found = cursor->fetch();
                for (int day = 0; day < 7; ++day)
                    notes[size_t(day)] = !found || cursor->isNull(day)
                                             ? QString()
                                             : cursor->value(day).toString();
                cursor->close();
            });
    };
    // A week already stored is only read: no write transaction on every switch. A week seen
    // for the first time gets its row, then is read again, as another workstation may have
    // added the row with its notes meanwhile.
    if (!read())
        return std::nullopt;
    if (!found && (!ensureRows({sunday, {}, {}, {}, {}, {}, {}}) || !read()))
        return std::nullopt;
    return notes;
}

namespace {

// The lines of a note; an empty note has none.
QStringList linesOf(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// For each line of `from`, the index of the same line in `to` when it is one of a longest
// run of lines both hold in the same order, else -1 (the line went or was changed).
QList<qsizetype> commonLines(const QStringList &from, const QStringList &to)
{
    QList<qsizetype> match(from.size(), -1);
    // The lines both start and end with need no table.
    qsizetype head = 0;
    while (head < from.size() && head < to.size() && from.at(head) == to.at(head)) {
        match[head] = head;
        ++head;
    }
    qsizetype fromEnd = from.size();
    qsizetype toEnd = to.size();
    while (fromEnd > head && toEnd > head && from.at(fromEnd - 1) == to.at(toEnd - 1)) {
        --fromEnd;
        --toEnd;
        match[fromEnd] = toEnd;
    }
    const qsizetype n = fromEnd - head;
    const qsizetype m = toEnd - head;
    // longest[i][j]: the longest common run of from[head + i ..] and to[head + j ..].
    std::vector<int> longest(size_t((n + 1) * (m + 1)), 0);
    const auto at = [&](qsizetype i, qsizetype j) -> int & {
        return longest[size_t(i * (m + 1) + j)];
    };
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j)
            at(i, j) = from.at(head + i) == to.at(head + j) ? at(i + 1, j + 1) + 1
                                                            : std::max(at(i + 1, j), at(i, j + 1));
    }
    for (qsizetype i = 0, j = 0; i < n && j < m;) {
        if (from.at(head + i) == to.at(head + j)) {
            match[head + i] = head + j;
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

// A stretch that both workstations changed, each its own way: this one's lines, then what
// the other wrote there that this one does not hold. A line of the other that is one of this
// one's, or a loaded line this one changed or deleted, adds nothing, and neither does an empty
// one; each is counted, so a line written twice is kept twice. A loaded line the other
// extended (wrote more after it) is extended the same way here, on this one's line that
// starts alike, instead of being repeated with the other's text.
QStringList settleBoth(const QStringList &base, const QStringList &mine, const QStringList &theirs)
{
    QStringList merged = mine;
    QHash<QString, int> ours;
    for (const QString &line : mine)
        ++ours[line];
    QHash<QString, int> loaded;
    for (const QString &line : base)
        ++loaded[line];
    for (const QString &line : theirs) {
        if (ours.value(line) > 0) {
            --ours[line];
            continue;
        }
        if (loaded.value(line) > 0) {
            --loaded[line];
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        QString start;
        for (const QString &b : base) {
            if (!b.trimmed().isEmpty() && b.size() > start.size() && line.startsWith(b))
                start = b;
        }
        const auto alike = std::find_if(merged.begin(), merged.end(), [&](const QString &m) {
            return !start.isEmpty() && m.startsWith(start);
        });
        if (alike == merged.end())
            merged << line;
        else if (line.startsWith(*alike))
            *alike = line;
        else if (!alike->startsWith(line))
            *alike += line.mid(start.size());
    }
    return merged;
}

} // namespace

QString mergeNotes(const QString &loaded, const QString &mine, const QString &theirs)
{
    const QStringList base = linesOf(loaded);
    const QStringList ours = linesOf(mine);
    const QStringList other = linesOf(theirs);
    const QList<qsizetype> toOurs = commonLines(base, ours);
    const QList<qsizetype> toOther = commonLines(base, other);
    QStringList merged;
    // Loaded lines both still hold split the notes into stretches; each stretch takes the
    // side that changed it, or both sides' changes when both did.
    qsizetype b0 = 0;
    qsizetype o0 = 0;
    qsizetype t0 = 0;
    for (qsizetype i = 0; i <= base.size(); ++i) {
        const bool end = i == base.size();
        if (!end && (toOurs.at(i) < 0 || toOther.at(i) < 0))
            continue;
        const qsizetype o1 = end ? ours.size() : toOurs.at(i);
        const qsizetype t1 = end ? other.size() : toOther.at(i);
        const QStringList was = base.mid(b0, i - b0);
        const QStringList here = ours.mid(o0, o1 - o0);
        const QStringList there = other.mid(t0, t1 - t0);
        if (here == was || here == there)
            merged << there;
        else if (there == was)
            merged << here;
        else
            merged << settleBoth(was, here, there);
        if (!end)
            merged << base.at(i);
        b0 = i + 1;
        o0 = o1 + 1;
        t0 = t1 + 1;
    }
    return merged.join(u'\n');
}

namespace {

// A day note another workstation is saving is waited for this often.
constexpr int kLockAttempts = 3;

QString refusalOf(const QString &text)
{
    if (text.size() > kNoteWidth)
        return QStringLiteral("Notatka ma %1 znaków; zmieści się najwyżej %2.")
            .arg(text.size())
            .arg(kNoteWidth);
    if (!encodeWindows1250(text))
        return QStringLiteral("Tekst zawiera znak, którego baza danych nie może przechować "
                              "(np. emotikonę).");
    return QString();
}

} // namespace

bool saveDay(const QDate &sunday, int day, const QString &loaded, const QString &text,
             QString *stored, QString *reason)
{
    const QString column = dayColumn(day);
    QString refusal;
    if (!sunday.isValid() || column.isEmpty())
        refusal = QStringLiteral("Nieprawidłowy dzień tygodnia.");
    else
        refusal = refusalOf(text);
    const auto refuse = [&] {
        if (ILogging *log = getLogging())
            log->error(QStringLiteral("TFormNotes::DBMemoExit ") + refusal);
        if (reason)
            *reason = refusal;
        return false;
    };
    if (!refusal.isEmpty())
        return refuse();
    QString result = text;
    const bool ok = VehicleDatabase::write(
        QStringLiteral("TFormNotes::DBMemoExit"),
        [&](fb::Attachment &db, fb::Transaction &tx) {
            fb::Statement select(
                db, tx,
                QStringLiteral("SELECT %1 FROM NOTES WHERE DATA = ? WITH LOCK").arg(column));
            fb::Statement insert(
                db, tx, QStringLiteral("INSERT INTO NOTES (DATA, %1) VALUES (?, ?)").arg(column));
            for (int attempt = 1;; ++attempt) {
                // The day as stored now, locked until this transaction ends; nothing when the
                // week has no row yet.
                std::optional<QString> now;
                try {
                    select.bind(0, sunday);
                    auto cursor = select.openCursor();
                    if (cursor->fetch()) {
                        now = cursor->isNull(0) ? QString() : cursor->value(0).toString();
                        cursor->close();
                    }
                } catch (const fb::Error &e) {
                    // Another workstation is saving the week: its save is waited for, then
                    // read.
                    if (!e.isLockConflict() || attempt == kLockAttempts)
                        throw;
                    continue;
                }
                if (!now) {
                    insert.bind(0, sunday).bind(1, text);
                    try {
                        insert.execute();
                        return;
                    } catch (const fb::Error &e) {
                        // Another workstation added the week's row meanwhile: merge into it.
                        if (!e.isUniqueViolation() || attempt == kLockAttempts)
                            throw;
                        continue;
                    }
                }
                // Another workstation's change of the day since it was loaded is kept.
                result = *now == loaded ? text : mergeNotes(loaded, text, *now);
                if (result == *now)
                    return;
                if (result.size() > kNoteWidth) {
                    refusal = QStringLiteral("Notatkę na ten dzień zmieniono w tym czasie na "
                                             "innym stanowisku. Razem z dopisanymi tam "
                                             "wierszami ma %1 znaków; zmieści się najwyżej %2. "
                                             "Nic nie zostało zapisane.")
                                  .arg(result.size())
                                  .arg(kNoteWidth);
                    return;
                }
                fb::Statement update(
                    db, tx, QStringLiteral("UPDATE NOTES SET %1 = ? WHERE DATA = ?").arg(column));
                update.bind(0, result).bind(1, sunday);
                update.execute();
                return;
            }
        },
        reason);
    if (!ok)
        return false;
    if (!refusal.isEmpty())
        return refuse();
    if (stored)
        *stored = result;
    return true;
}

} // namespace Classnotes

void showTodayNote()
{
    if (!isDatabaseReady())
        return;
    const QDate today = currentDate();
    const int w = Classnotes::dayOfWeek(today);
    const auto week = Classnotes::weekOf(today);
    const QString column = Classnotes::dayColumn(w - 1);
    QString note;
    const bool ok = VehicleDatabase::read(
        QStringLiteral("showTodayNote"), [&](fb::Attachment &db, fb::Transaction &tx) {
            fb::Statement select(
                db, tx, QStringLiteral("SELECT a.%1 FROM NOTES a WHERE a.DATA = ?").arg(column));
            select.bind(0, week[0]);
            auto cursor = select.openCursor();
            if (cursor->fetch() && !cursor->isNull(0))
                note = cursor->value(0).toString();
            cursor->close();
        });
    if (ok && !note.isEmpty())
        showPlainMessageBox(QStringLiteral("Terminarz"), note);
}

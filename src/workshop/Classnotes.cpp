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

QString mergeNotes(const QString &loaded, const QString &mine, const QString &theirs)
{
    // Lines are counted, not just found: a line typed twice is kept twice.
    QHash<QString, int> present;
    for (const QString &line : loaded.split(u'\n'))
        ++present[line];
    QHash<QString, int> ours;
    for (const QString &line : mine.split(u'\n'))
        ++ours[line];
    // A line of this text that was not loaded stands for one the other added alike.
    for (auto it = ours.begin(); it != ours.end(); ++it)
        it.value() = std::max(0, it.value() - present.value(it.key()));
    QStringList added;
    for (const QString &line : theirs.split(u'\n')) {
        if (present.value(line) > 0) {
            --present[line];
            continue;
        }
        if (ours.value(line) > 0) {
            --ours[line];
            continue;
        }
        if (!line.trimmed().isEmpty())
            added << line;
    }
    if (added.isEmpty())
        return mine;
    return mine.isEmpty() ? added.join(u'\n') : mine + u'\n' + added.join(u'\n');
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

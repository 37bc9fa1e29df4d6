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

bool saveDay(const QDate &sunday, int day, const QString &text, QString *reason)
{
    const QString column = dayColumn(day);
    QString refusal;
    if (!sunday.isValid() || column.isEmpty())
        refusal = QStringLiteral("Nieprawidłowy dzień tygodnia.");
    else if (text.size() > kNoteWidth)
        refusal = QStringLiteral("Notatka ma %1 znaków; zmieści się najwyżej %2.")
                      .arg(text.size())
                      .arg(kNoteWidth);
    else if (!encodeWindows1250(text))
        refusal = QStringLiteral("Tekst zawiera znak, którego baza danych nie może przechować "
                                 "(np. emotikonę).");
    if (!refusal.isEmpty()) {
        if (ILogging *log = getLogging())
            log->error(QStringLiteral("TFormNotes::DBMemoExit ") + refusal);
        if (reason)
            *reason = refusal;
        return false;
    }
    return VehicleDatabase::write(
        QStringLiteral("TFormNotes::DBMemoExit"),
        [&](fb::Attachment &db, fb::Transaction &tx) {
            fb::Statement update(
                db, tx, QStringLiteral("UPDATE NOTES SET %1 = ? WHERE DATA = ?").arg(column));
            update.bind(0, text).bind(1, sunday);
            if (update.execute() != 0)
                return;
            fb::Statement insert(
                db, tx, QStringLiteral("INSERT INTO NOTES (DATA, %1) VALUES (?, ?)").arg(column));
            insert.bind(0, sunday).bind(1, text);
            try {
                insert.execute();
            } catch (const fb::Error &e) {
                // Another workstation added the week's row meanwhile: write into it.
                if (!e.isUniqueViolation())
                    throw;
                update.execute();
            }
        },
        reason);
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

#include <DocumentsDbFixture.h>

#include <Classnotes.h>
#include <PlainMessageBox.h>
#include <TDBMemoTav.h>
#include <TFormNotes.h>
#include <TLabelTav.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>

#include <chrono>
#include <thread>

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

} // namespace

// The planner counts 1 Sunday to 7 Saturday and takes each day of the week by the offset
// table of the date's day; checked for a date on every day of one week.
TEST(PlannerWeek, EveryDayOfTheWeekFollowsTheOffsetTable)
{
    // Offsets of Sunday, Monday ... Saturday by the date's day (1 Sunday ... 7 Saturday).
    const int offsets[7][7]
        = {{0, -6, -5, -4, -3, -2, -1}, {6, 0, 1, 2, 3, 4, 5},    {5, -1, 0, 1, 2, 3, 4},
           {4, -2, -1, 0, 1, 2, 3},     {3, -3, -2, -1, 0, 1, 2}, {2, -4, -3, -2, -1, 0, 1},
           {1, -5, -4, -3, -2, -1, 0}};
    // 13 December 2026 is a Sunday.
    for (int w = 1; w <= 7; ++w) {
        const QDate date = d(2026, 12, 13).addDays(w - 1);
        EXPECT_EQ(Classnotes::dayOfWeek(date), w) << date.toString().toStdString();
        const auto week = Classnotes::weekOf(date);
        for (int day = 0; day < 7; ++day)
            EXPECT_EQ(week[size_t(day)], date.addDays(offsets[w - 1][day]))
                << "w " << w << " day " << day;
    }
    EXPECT_EQ(Classnotes::dayOfWeek(QDate()), 0);
}

TEST(PlannerWeek, WeeksAcrossNewYearAndTheLeapDay)
{
    const struct
    {
        QDate date;
        QDate monday;
        QDate sunday;
    } cases[] = {
        {d(2026, 12, 31), d(2026, 12, 28), d(2027, 1, 3)},
        {d(2027, 1, 1), d(2026, 12, 28), d(2027, 1, 3)},
        {d(2027, 1, 3), d(2026, 12, 28), d(2027, 1, 3)},
        {d(2028, 2, 29), d(2028, 2, 28), d(2028, 3, 5)},
        {d(2028, 3, 5), d(2028, 2, 28), d(2028, 3, 5)},
        {d(2024, 3, 1), d(2024, 2, 26), d(2024, 3, 3)},
    };
    for (const auto &c : cases) {
        const auto week = Classnotes::weekOf(c.date);
        EXPECT_EQ(week[1], c.monday) << c.date.toString().toStdString();
        EXPECT_EQ(week[0], c.sunday) << c.date.toString().toStdString();
        EXPECT_EQ(week[6], c.sunday.addDays(-1));
    }
}

class PlannerTest : public DocumentsDbTest
{
protected:
    // The rows of NOTES of the date, as "PN|WT|...|ND" each.
    QStringList notesOf(const QDate &date)
    {
        QStringList result;
        fb::Transaction tx(module->connection(0));
        tx.start();
        {
            fb::Statement st(module->connection(0), tx,
                             QStringLiteral("SELECT PN, WT, SR, CZ, PT, SO, ND FROM NOTES WHERE "
                                            "DATA = ?"));
            st.bind(0, date);
            auto cursor = st.openCursor();
            while (cursor->fetch()) {
                QStringList row;
                for (int i = 0; i < 7; ++i)
                    row << (cursor->isNull(i) ? QString() : cursor->value(i).toString());
                result << row.join(u'|');
            }
            cursor->close();
        }
        tx.commit();
        return result;
    }
    int rowCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM NOTES")).toInt(); }
    void leave(TDBMemoTav *memo, const QString &text)
    {
        memo->setPlainText(text);
        Q_EMIT memo->OnExit();
    }
};

// Opened on a Monday in a new week: seven rows, the Sunday row shown, the Monday memo first.
TEST_F(PlannerTest, OpeningAddsTheWeeksRowsAndShowsItsSunday)
{
    clock.set(QDateTime(d(2026, 12, 14), QTime(9, 0)));
    TFormNotes form(nullptr);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.shownSunday(), d(2026, 12, 20));
    EXPECT_EQ(rowCount(), 7);
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("lblTytul"))->text(),
              QStringLiteral("Poniedziałek, 14 Grudnia"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("lblDzienTygodnia"))->text(),
              QStringLiteral("Poniedziałek"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("Pn"))->text(), QStringLiteral("2026-12-14"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("Nd"))->text(), QStringLiteral("2026-12-20"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("So"))->text(), QStringLiteral("2026-12-19"));
    EXPECT_EQ(QApplication::focusWidget(), form.memo(1));

    // Opening again adds nothing.
    form.FormActivate();
    EXPECT_EQ(rowCount(), 7);

    const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
    if (!keep.isEmpty()) {
        form.memo(4)->setPlainText(QStringLiteral("10:00 Kowalski - wymiana oleju\n14:30 Passat "
                                                  "WX 12345 przegląd"));
        form.grab().save(keep + QStringLiteral("/planner.png"));
    }
}

TEST_F(PlannerTest, NotesSurviveLeavingTheMemoAndANewWindow)
{
    clock.set(QDateTime(d(2026, 12, 17), QTime(9, 0)));
    {
        TFormNotes form(nullptr);
        form.show();
        QApplication::processEvents();
        leave(form.memo(4), QStringLiteral("Czwartek: Żółć gęślą"));
        // Only the Thursday column was written.
        ASSERT_EQ(notesOf(d(2026, 12, 20)).size(), 1);
        EXPECT_EQ(notesOf(d(2026, 12, 20)).first(), QStringLiteral("|||Czwartek: Żółć gęślą|||"));
        form.memo(0)->setPlainText(QStringLiteral("Niedziela"));
        form.close();
        EXPECT_EQ(notesOf(d(2026, 12, 20)).first(),
                  QStringLiteral("|||Czwartek: Żółć gęślą|||Niedziela"));
    }
    TFormNotes again(nullptr);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.memo(4)->toPlainText(), QStringLiteral("Czwartek: Żółć gęślą"));
    EXPECT_EQ(again.memo(0)->toPlainText(), QStringLiteral("Niedziela"));
}

TEST_F(PlannerTest, NextPreviousAndAPickedDateMoveByWeeks)
{
    clock.set(QDateTime(d(2026, 12, 30), QTime(9, 0)));
    TFormNotes form(nullptr);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.shownSunday(), d(2027, 1, 3));
    leave(form.memo(3), QStringLiteral("Sylwester jutro"));
    form.btnNextClick();
    EXPECT_EQ(form.shownSunday(), d(2027, 1, 10));
    EXPECT_EQ(notesOf(d(2027, 1, 10)).size(), 1);
    EXPECT_TRUE(form.memo(3)->toPlainText().isEmpty());
    form.btnPrevClick();
    form.btnPrevClick();
    EXPECT_EQ(form.shownSunday(), d(2026, 12, 27));
    form.btnNextClick();
    EXPECT_EQ(form.memo(3)->toPlainText(), QStringLiteral("Sylwester jutro"));
    // A Wednesday picked in the picker: Monday two days before, Sunday four days after.
    form.findChild<QDateEdit *>(QStringLiteral("dtData"))->setDate(d(2028, 3, 1));
    EXPECT_EQ(form.shownSunday(), d(2028, 3, 5));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("Pn"))->text(), QStringLiteral("2028-02-28"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("Wt"))->text(), QStringLiteral("2028-02-29"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("lblDzienTygodnia"))->text(),
              QStringLiteral("Środa"));
}

// Two workstations edit two days of one week: each writes only its own day.
TEST_F(PlannerTest, TwoWorkstationsKeepEachOthersDays)
{
    clock.set(QDateTime(d(2026, 12, 15), QTime(9, 0)));
    TFormNotes form(nullptr);
    form.show();
    QApplication::processEvents();
    {
        auto other = secondConnection();
        fb::Transaction tx(*other);
        tx.start();
        fb::Statement st(*other, tx, QStringLiteral("UPDATE NOTES SET WT = ? WHERE DATA = ?"));
        st.bind(0, QStringLiteral("z drugiego stanowiska")).bind(1, d(2026, 12, 20));
        st.execute();
        tx.commit();
    }
    leave(form.memo(1), QStringLiteral("poniedziałek"));
    form.close();
    EXPECT_EQ(notesOf(d(2026, 12, 20)).first(),
              QStringLiteral("poniedziałek|z drugiego stanowiska|||||"));
}

// Two workstations edit the same day: the lines the other one added meanwhile are kept below
// this one's text, the memo shows what is stored now and the user is told.
TEST_F(PlannerTest, TwoWorkstationsEditingOneDayKeepBothTheirLines)
{
    clock.set(QDateTime(d(2026, 12, 15), QTime(9, 0)));
    ASSERT_TRUE(Classnotes::saveDay(d(2026, 12, 20), 1, QString(),
                                    QStringLiteral("Wymiana oleju WA 1\nPrzegląd KR 2")));
    TFormNotes form(nullptr);
    form.show();
    QApplication::processEvents();
    TDBMemoTav *monday = form.memo(1);
    ASSERT_TRUE(monday->isVisible());
    ASSERT_EQ(monday->toPlainText(), QStringLiteral("Wymiana oleju WA 1\nPrzegląd KR 2"));
    {
        auto other = secondConnection();
        fb::Transaction tx(*other);
        tx.start();
        fb::Statement st(*other, tx, QStringLiteral("UPDATE NOTES SET PN = ? WHERE DATA = ?"));
        st.bind(0, QStringLiteral("Wymiana oleju WA 1\nPrzegląd KR 2\nKlient dzwoni o 14"))
            .bind(1, d(2026, 12, 20));
        st.execute();
        tx.commit();
    }
    messages.clear();
    leave(monday, QStringLiteral("Wymiana oleju WA 1\nOpony GD 3"));
    const QString both = QStringLiteral("Wymiana oleju WA 1\nOpony GD 3\nKlient dzwoni o 14");
    EXPECT_EQ(notesOf(d(2026, 12, 20)).first().section(u'|', 0, 0), both);
    EXPECT_EQ(monday->toPlainText(), both);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(
        QStringLiteral("zmieniono w tym czasie na innym stanowisku")));
    // Left again unchanged, nothing more is written or told.
    messages.clear();
    Q_EMIT monday->OnExit();
    EXPECT_TRUE(messages.messages().isEmpty());
    form.close();
    EXPECT_EQ(notesOf(d(2026, 12, 20)).first().section(u'|', 0, 0), both);
}

TEST(PlannerMerge, EachWorkstationsChangeIsKeptAndEveryLineOnce)
{
    const struct
    {
        const char *loaded;
        const char *mine;
        const char *theirs;
        const char *merged;
    } cases[] = {
        {"", "A", "B", "A\nB"},
        {"x", "x\nA", "x\nB", "x\nA\nB"},
        // The same line added on both is kept once.
        {"x", "x\nA", "x\nA", "x\nA"},
        // A line deleted on one side and left alone on the other is deleted.
        {"x\ny", "y", "x\ny\nB", "y\nB"},
        {"x\ny", "x\ny\nA", "y", "y\nA"},
        // A line typed twice there counts twice.
        {"x", "x", "x\nB\nB", "x\nB\nB"},
        // Empty lines of the other add nothing where both wrote.
        {"x", "x\nA", "x\n\n", "x\nA"},
        {"x", "", "x\nB", "B"},
        // Both appended to the same loaded line: the shared text stays once.
        {"Wymiana oleju", "Wymiana oleju WA 1", "Wymiana oleju GD 3", "Wymiana oleju WA 1 GD 3"},
        {"x\ny", "x A\ny", "x B\ny", "x A B\ny"},
        // One appended to a line, the other added a line after it.
        {"x", "x\nA", "x B", "x B\nA"},
        // One side's text appended holds the other's: nothing doubles.
        {"x", "x A B", "x A", "x A B"},
        {"x", "x A", "x A B", "x A B"},
        // Different lines changed on each side: both changes, in place.
        {"x\ny\nz", "x 1\ny\nz", "x\ny\nz 2", "x 1\ny\nz 2"},
        // The same line changed two ways that share no start: both kept.
        {"10:00 Kowalski", "11:00 Kowalski", "12:00 Kowalski", "11:00 Kowalski\n12:00 Kowalski"},
        // One changed a line the other deleted: the change is kept.
        {"x\ny", "x\ny B", "x", "x\ny B"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Classnotes::mergeNotes(QString::fromUtf8(c.loaded), QString::fromUtf8(c.mine),
                                         QString::fromUtf8(c.theirs)),
                  QString::fromUtf8(c.merged))
            << c.loaded << " / " << c.mine << " / " << c.theirs;
    }
}

// Two workstations append to the last line of the same day, round after round, each saving
// over what the other saved first: every appended text is there once and the loaded text is
// never repeated.
TEST(PlannerMerge, RoundsOfAppendsToTheSameLineNeverRepeatTheSharedText)
{
    QString stored = QStringLiteral("Przegląd");
    QStringList appended;
    for (int round = 0; round < 4; ++round) {
        const QString loaded = stored;
        const QString first = QStringLiteral(" A%1").arg(round);
        const QString second = QStringLiteral(" B%1").arg(round);
        // The first saves over the loaded text; the second finds it changed and merges.
        stored = loaded + first;
        stored = Classnotes::mergeNotes(loaded, loaded + second, stored);
        appended << second << first;
    }
    EXPECT_EQ(stored, QStringLiteral("Przegląd") + appended.join(QString()));
    EXPECT_EQ(stored.count(QStringLiteral("Przegląd")), 1);
}

// Another workstation adds the week's Sunday row at the same moment: this one waits for it,
// finds it there and goes on, and a note written meanwhile lands in that row.
TEST_F(PlannerTest, RowsAddedByTwoWorkstationsAtOnce)
{
    const QDate sunday = d(2026, 12, 20);
    auto other = secondConnection();
    fb::Transaction tx(*other);
    tx.start();
    {
        fb::Statement st(*other, tx,
                         QStringLiteral("INSERT INTO NOTES (DATA, PN) VALUES (?, 'stamtąd')"));
        st.bind(0, sunday);
        st.execute();
    }
    std::thread commitLater([&tx] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        tx.commit();
    });
    QString reason;
    const bool ensured = Classnotes::ensureRows(Classnotes::weekOf(sunday), &reason);
    commitLater.join();
    EXPECT_TRUE(ensured) << reason.toStdString();
    EXPECT_EQ(rowCount(), 7);
    auto notes = Classnotes::loadWeek(sunday);
    ASSERT_TRUE(notes);
    EXPECT_EQ((*notes)[1], QStringLiteral("stamtąd"));

    // The same for a note written while the other workstation adds the next week's row.
    const QDate next = sunday.addDays(7);
    fb::Transaction tx2(*other);
    tx2.start();
    {
        fb::Statement st(*other, tx2,
                         QStringLiteral("INSERT INTO NOTES (DATA, WT) VALUES (?, 'wtorek')"));
        st.bind(0, next);
        st.execute();
    }
    std::thread commitLater2([&tx2] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        tx2.commit();
    });
    const bool saved = Classnotes::saveDay(next, 1, QString(), QStringLiteral("poniedziałek"),
                                           nullptr, &reason);
    commitLater2.join();
    EXPECT_TRUE(saved) << reason.toStdString();
    EXPECT_EQ(notesOf(next), QStringList{QStringLiteral("poniedziałek|wtorek|||||")});
}

TEST_F(PlannerTest, ANoteTheDatabaseCannotHoldIsToldAndKept)
{
    clock.set(QDateTime(d(2026, 12, 16), QTime(9, 0)));
    TFormNotes form(nullptr);
    form.show();
    QApplication::processEvents();
    const QString cases[] = {QString(4001, u'x'), QStringLiteral("Spotkanie 🙂")};
    for (const QString &text : cases) {
        messages.clear();
        leave(form.memo(3), text);
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_TRUE(messages.messages().first().text.startsWith(
            QStringLiteral("Wystąpił błąd podczas zapisywania.")));
        EXPECT_EQ(form.memo(3)->toPlainText(), text);
        EXPECT_EQ(notesOf(d(2026, 12, 20)).first(), QStringLiteral("||||||"));
        // Nor does closing or moving to another week throw it away.
        messages.clear();
        form.btnNextClick();
        EXPECT_EQ(form.shownSunday(), d(2026, 12, 20));
        form.close();
        EXPECT_TRUE(form.isVisible());
    }
    // Exactly 4000 characters fit.
    messages.clear();
    leave(form.memo(3), QString(4000, u'y'));
    EXPECT_TRUE(messages.messages().isEmpty());
    EXPECT_EQ(notesOf(d(2026, 12, 20)).first().size(), 4006);
    form.close();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PlannerTest, TodaysNoteAtStartUp)
{
    // Sunday 20 December 2026 holds notes for Friday and Sunday.
    ASSERT_TRUE(Classnotes::saveDay(d(2026, 12, 20), 5, QString(),
                                    QStringLiteral("piątek: odbiór auta")));
    ASSERT_TRUE(Classnotes::saveDay(d(2026, 12, 20), 0, QString(), QStringLiteral("niedziela")));
    const struct
    {
        QDate today;
        QString shown;
    } cases[] = {
        {d(2026, 12, 18), QStringLiteral("piątek: odbiór auta")},
        {d(2026, 12, 20), QStringLiteral("niedziela")},
        {d(2026, 12, 17), QString()},
        {d(2026, 12, 21), QString()},
    };
    for (const auto &c : cases) {
        clock.set(QDateTime(c.today, QTime(8, 0)));
        messages.clear();
        showTodayNote();
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(messages.messages().isEmpty()) << c.today.toString().toStdString();
            continue;
        }
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_EQ(messages.messages().first().kind, int(mtPlain));
        EXPECT_EQ(messages.messages().first().caption, QStringLiteral("Terminarz"));
        EXPECT_EQ(messages.messages().first().text, c.shown);
    }
}

#include "KsefFixture.h"

#include <FakeClock.h>

#include <KsefClock.h>

#include <Translation.h>

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

struct TurnCase
{
    QDateTime before; // the last second of the old time, UTC
    QString polishBefore;
    QString polishAt; // one second later
};

} // namespace

// Poland's clock turns at 01:00 UTC on the last Sunday of March (to UTC+2) and of October
// (back to UTC+1), year after year; a day ends at Poland's midnight, which is 22:00 or 23:00
// UTC. The moment may be given in any zone the computer is set to.
TEST(KsefPolishTime, TurnsAtOneUtcOnTheLastSundaysOfMarchAndOctober)
{
    const TurnCase cases[] = {
        {utc(2024, 3, 31, 0, 59, 59), "2024-03-31 01:59:59", "2024-03-31 03:00:00"},
        {utc(2024, 10, 27, 0, 59, 59), "2024-10-27 02:59:59", "2024-10-27 02:00:00"},
        {utc(2025, 3, 30, 0, 59, 59), "2025-03-30 01:59:59", "2025-03-30 03:00:00"},
        {utc(2025, 10, 26, 0, 59, 59), "2025-10-26 02:59:59", "2025-10-26 02:00:00"},
        {utc(2026, 3, 29, 0, 59, 59), "2026-03-29 01:59:59", "2026-03-29 03:00:00"},
        {utc(2026, 10, 25, 0, 59, 59), "2026-10-25 02:59:59", "2026-10-25 02:00:00"},
        {utc(2027, 3, 28, 0, 59, 59), "2027-03-28 01:59:59", "2027-03-28 03:00:00"},
        {utc(2027, 10, 31, 0, 59, 59), "2027-10-31 02:59:59", "2027-10-31 02:00:00"},
        {utc(2028, 3, 26, 0, 59, 59), "2028-03-26 01:59:59", "2028-03-26 03:00:00"},
        {utc(2028, 10, 29, 0, 59, 59), "2028-10-29 02:59:59", "2028-10-29 02:00:00"},
        {utc(2030, 3, 31, 0, 59, 59), "2030-03-31 01:59:59", "2030-03-31 03:00:00"},
        {utc(2030, 10, 27, 0, 59, 59), "2030-10-27 02:59:59", "2030-10-27 02:00:00"},
        // Poland's midnight in winter (23:00 UTC), in summer (22:00 UTC), at the year's end.
        {utc(2026, 12, 16, 22, 59, 59), "2026-12-16 23:59:59", "2026-12-17 00:00:00"},
        {utc(2026, 7, 16, 21, 59, 59), "2026-07-16 23:59:59", "2026-07-17 00:00:00"},
        {utc(2026, 12, 31, 22, 59, 59), "2026-12-31 23:59:59", "2027-01-01 00:00:00"},
    };
    for (const char *zone : {"UTC", "America/New_York", "Asia/Tokyo"}) {
        const ProcessTimeZone workstation(zone);
        for (const TurnCase &c : cases) {
            SCOPED_TRACE(std::string(zone) + ' ' + c.polishBefore.toStdString());
            const QDateTime before = c.before.toLocalTime();
            const QDateTime at = before.addSecs(1);
            EXPECT_EQ(KsefClock::polishTime(before).toString(kFormat), c.polishBefore);
            EXPECT_EQ(KsefClock::polishTime(at).toString(kFormat), c.polishAt);
            EXPECT_EQ(KsefClock::polishDate(at),
                      QDate::fromString(c.polishAt.left(10), Qt::ISODate));
            // The same moment whatever zone it is given in.
            EXPECT_EQ(KsefClock::polishTime(at).toUTC(), c.before.addSecs(1));
        }
    }
    EXPECT_FALSE(KsefClock::polishTime(QDateTime()).isValid());
    EXPECT_FALSE(KsefClock::polishDate(QDateTime()).isValid());
}

// Where the computer has zone data for Poland, it shows the same time as the rule at every
// half hour of seven years and at each second around every turn.
TEST(KsefPolishTime, AgreesWithTheSystemsZoneDataWherePresent)
{
    const QTimeZone poland(QByteArrayLiteral("Europe/Warsaw"));
    if (!poland.isValid())
        GTEST_SKIP() << "this computer has no zone data for Poland";
    int differences = 0;
    const auto compare = [&](const QDateTime &moment) {
        if (KsefClock::polishOffsetSeconds(moment) != poland.offsetFromUtc(moment)
            && ++differences <= 5)
            ADD_FAILURE() << moment.toString(Qt::ISODate).toStdString();
    };
    for (QDateTime m = utc(2024, 1, 1, 0, 0, 0); m < utc(2031, 1, 1, 0, 0, 0); m = m.addSecs(1800))
        compare(m);
    for (const QTimeZone::OffsetData &turn :
         poland.transitions(utc(2024, 1, 1, 0, 0, 0), utc(2031, 1, 1, 0, 0, 0))) {
        for (int s = -2; s <= 2; ++s)
            compare(turn.atUtc.addSecs(s));
    }
    EXPECT_EQ(differences, 0);
}

namespace {

struct UnusableCase
{
    const char *name;
    const char *validUntil;
    QDateTime serverDate; // invalid: KSeF's answer had none
    QDateTime received;   // the computer's clock, UTC
    bool momentsDisagree;
    QString told;
};

} // namespace

// A token that cannot be used when it comes is told by what the program judged it by: KSeF's
// own moments when its answer had a Date (its Date at or after the token's end, or a life no
// longer than the margin), shown as Poland's clock shows them and never blaming the computer's
// clock, which played no part; without a Date, by the computer's clock, shown as it shows
// times, with the clock to check. The computer's clock named beside KSeF's moments contradicts
// nothing.
TEST(KsefUnusableToken, NamesTheCauseTheProgramJudgedBy)
{
    const ProcessTimeZone workstation("UTC");
    const UnusableCase cases[] = {
        {"DateAfterItsEnd", "2026-12-14T17:06:41.2+00:00", utc(2026, 12, 14, 17, 7, 11),
         utc(2026, 12, 14, 17, 6, 11), true,
         QStringLiteral("Nie udało się zalogować do KSeF: KSeF wydał token, który według jego "
                        "własnego zegara stracił już ważność (KSeF podał ważność do 2026-12-14 "
                        "18:06:41, a jego odpowiedź nosi datę 2026-12-14 18:07:11). Przyczyna "
                        "leży po stronie KSeF, nie zegara tego komputera; spróbuj ponownie "
                        "później.")},
        {"DateAtItsEnd", "2026-07-14T12:00:00+02:00", utc(2026, 7, 14, 10, 0, 0),
         utc(2026, 7, 14, 9, 0, 0), true,
         QStringLiteral("Nie udało się zalogować do KSeF: KSeF wydał token, który według jego "
                        "własnego zegara stracił już ważność (KSeF podał ważność do 2026-07-14 "
                        "12:00:00, a jego odpowiedź nosi datę 2026-07-14 12:00:00). Przyczyna "
                        "leży po stronie KSeF, nie zegara tego komputera; spróbuj ponownie "
                        "później.")},
        {"SixSecondsByItsDate", "2026-07-14T10:00:06.5Z", utc(2026, 7, 14, 10, 0, 0),
         utc(2026, 7, 14, 11, 0, 0), false,
         QStringLiteral("Nie udało się zalogować do KSeF: KSeF wydał token ważny tylko 6 s (do "
                        "2026-07-14 12:00:06, a jego odpowiedź nosi datę 2026-07-14 12:00:00), a "
                        "program potrzebuje tokenu ważnego dłużej niż 10 s, by zdążyć wysłać z "
                        "nim żądanie. Przyczyna leży po stronie KSeF, nie zegara tego komputera; "
                        "spróbuj ponownie później.")},
        {"NoDateClockPastItsEnd", "2026-12-14T17:06:41Z", QDateTime(),
         utc(2026, 12, 14, 17, 11, 41), false,
         QStringLiteral("Nie udało się zalogować do KSeF: token, który wydał KSeF, według zegara "
                        "tego komputera stracił już ważność (KSeF podał ważność do 2026-12-14 "
                        "17:06:41, a zegar komputera wskazywał 2026-12-14 17:11:41). Sprawdź "
                        "datę, godzinę i strefę czasową ustawione na komputerze.")},
        {"NoDateSixSecondsLeft", "2026-12-14T17:06:41Z", QDateTime(), utc(2026, 12, 14, 17, 6, 35),
         false,
         QStringLiteral("Nie udało się zalogować do KSeF: token, który wydał KSeF, według zegara "
                        "tego komputera był ważny jeszcze tylko 6 s (KSeF podał ważność do "
                        "2026-12-14 17:06:41, a zegar komputera wskazywał 2026-12-14 17:06:35), a "
                        "program potrzebuje tokenu ważnego dłużej niż 10 s. KSeF nie podał w "
                        "odpowiedzi swojego czasu: jeśli zegar komputera się spieszy, ustaw na "
                        "komputerze prawidłową datę, godzinę i strefę czasową.")},
    };
    for (const UnusableCase &c : cases) {
        SCOPED_TRACE(c.name);
        const KsefClock::UnusableToken told = KsefClock::unusableToken(
            QString::fromLatin1(c.validUntil), c.serverDate, c.received.toLocalTime(), 10);
        EXPECT_EQ(told.text, c.told);
        EXPECT_EQ(told.ksefMomentsDisagree, c.momentsDisagree);
    }
    // In the interface's language.
    setLanguage(languageUkrainian);
    const QString ukrainian
        = KsefClock::unusableToken(QStringLiteral("2026-07-14T10:00:06.5Z"),
                                   utc(2026, 7, 14, 10, 0, 0), utc(2026, 7, 14, 10, 0, 0), 10)
              .text;
    setLanguage(languagePolish);
    EXPECT_EQ(ukrainian,
              QStringLiteral("Не вдалося увійти до KSeF: KSeF видав токен, чинний лише 6 с (до "
                             "2026-07-14 12:00:06, а його відповідь датована 2026-07-14 "
                             "12:00:00), а програмі потрібен токен, чинний довше ніж 10 с, щоб "
                             "устигнути надіслати з ним запит. Причина на боці KSeF, а не "
                             "годинника цього комп'ютера; спробуйте пізніше."));
}

namespace {

using KsefTokenMoments = KsefFixture;

struct RefutedCase
{
    const char *name;
    int accessLifetime;
    // How far KSeF's Date is ahead of the clock it dates its tokens by.
    int dateSkew;
    int language;
    QString head;
    QString tail;
    // The token's end less KSeF's Date, as the message names them.
    int endAfterDate;
};

} // namespace

// KSeF answers every request, but the access token it gives cannot be used: its Date is half a
// minute past the end it gave the token (KSeF's moments disagree), or the token lives 6 s,
// less than the program's 10 s margin. The user is told that cause, with KSeF's own moments in
// Poland's time and in their true order, in the interface's language; never that this
// computer's clock is wrong, although KSeF's skewed Date differs from it by a quarter of an
// hour. Nothing is sent.
TEST_F(KsefTokenMoments, ATokenKsefsOwnMomentsMakeUnusableIsToldAsKsefsFault)
{
    const QString ksefTail
        = QStringLiteral(". Przyczyna leży po stronie KSeF, nie zegara tego komputera; spróbuj "
                         "ponownie później.");
    const RefutedCase cases[] = {
        {"DateAfterValidUntil", 900, 930, languagePolish,
         QStringLiteral("Nie udało się zalogować do KSeF: KSeF wydał token, który według jego "
                        "własnego zegara stracił już ważność (KSeF podał ważność do "),
         ksefTail, -30},
        {"DateAfterValidUntilInUkrainian", 900, 930, languageUkrainian,
         QStringLiteral("Не вдалося увійти до KSeF: KSeF видав токен, який за його власним "
                        "годинником уже втратив чинність (KSeF вказав чинність до "),
         QStringLiteral(". Причина на боці KSeF, а не годинника цього комп'ютера; спробуйте "
                        "пізніше."),
         -30},
        {"SixSecondToken", 6, 0, languagePolish,
         QStringLiteral("Nie udało się zalogować do KSeF: KSeF wydał token ważny tylko 6 s (do "),
         ksefTail, 6},
    };
    static const QRegularExpression moments(
        QStringLiteral("(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\\D+"
                       "(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})"));
    const QTimeZone poland(QByteArrayLiteral("Europe/Warsaw"));
    for (const RefutedCase &c : cases) {
        SCOPED_TRACE(c.name);
        server->setAccessLifetimeSeconds(c.accessLifetime);
        server->setDateSkewSeconds(c.dateSkew);
        messages.clear();
        const QDateTime asked = QDateTime::currentDateTimeUtc();
        setLanguage(c.language);
        const QString reference = client()->SendInvoice(invoiceName);
        setLanguage(languagePolish);
        EXPECT_TRUE(reference.isEmpty());
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('\n').toStdString();
        const QString told = messages.texts().first();
        EXPECT_TRUE(told.startsWith(c.head)) << told.toStdString();
        EXPECT_TRUE(told.endsWith(c.tail)) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("Zegar tego komputera różni")))
            << told.toStdString();
        const QRegularExpressionMatch m = moments.match(told);
        ASSERT_TRUE(m.hasMatch()) << told.toStdString();
        const QDateTime end = QDateTime::fromString(m.captured(1), kFormat);
        const QDateTime dated = QDateTime::fromString(m.captured(2), kFormat);
        EXPECT_NEAR(double(dated.secsTo(end)), double(c.endAfterDate), 1.0) << told.toStdString();
        // The end as Poland's clock showed it when KSeF gave the token.
        if (poland.isValid()) {
            const QDateTime expected = asked.addSecs(c.accessLifetime).toTimeZone(poland);
            EXPECT_NEAR(double(QDateTime(expected.date(), expected.time()).secsTo(end)), 0.0, 10.0)
                << told.toStdString();
        }
    }
    EXPECT_EQ(server->count("POST", "sessions/online"), 0);
    EXPECT_TRUE(server->invoices().isEmpty());
}

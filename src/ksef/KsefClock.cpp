/*
 * Measures time so that a wrong or changed computer clock misleads the program less. Deadlines
 * count on the boot clock and fall back to the wall clock after a restart. A server date feeds
 * lifeMs and aheadSeconds; a lead handed to noteClockAhead is kept for the process under a mutex,
 * and knownClockAhead corrects it for later clock changes before sendToday picks the day.
 * unusableToken turns the same kind of moments into the text for the user.
 */
#include "KsefClock.h"

#include "KsefCrypto.h"

#include <Converter.h>
#include <BootClock.h>
#include <Weakmethods.h>

#include <QRegularExpression>
#include <QStringList>

#include <mutex>

namespace KsefClock {

// Milliseconds left, negative once the deadline has passed. A deadline never set also gives 0, so
// a caller that must tell the two apart checks isSet().
qint64 Deadline::remainingMs() const
{
    if (!isSet())
        return 0;
    const BootClock now = bootClock();
    // Boot milliseconds compare only within one start. With an end at 5000000 and the boot clock
    // at 4400000, 600000 ms are left even if the wall clock was moved an hour meanwhile.
    if (!bootId.isEmpty() && bootId == now.bootId)
        return bootEndMs - now.milliseconds;
    // Another start of the computer (or a system that tells none): only its clock is left.
    return currentDateTime().toUTC().msecsTo(wallEnd);
}

Deadline Deadline::after(qint64 ms)
{
    const BootClock now = bootClock();
    Deadline deadline;
    // Both ends are recorded, because whether the boot id still matches is known only when the
    // time left is asked for.
    deadline.bootId = now.bootId;
    deadline.bootEndMs = now.milliseconds + ms;
    deadline.wallEnd = currentDateTime().toUTC().addMSecs(ms);
    return deadline;
}

QJsonObject Deadline::toJson() const
{
    QJsonObject object;
    if (!isSet())
        return object;
    object.insert(QStringLiteral("boot"), bootId);
    object.insert(QStringLiteral("bootEnd"), double(bootEndMs));
    object.insert(QStringLiteral("end"), wallEnd.toUTC().toString(Qt::ISODateWithMs));
    return object;
}

Deadline Deadline::fromJson(const QJsonObject &object)
{
    Deadline deadline;
    const QJsonValue boot = object.value(QLatin1String("boot"));
    const QJsonValue bootEnd = object.value(QLatin1String("bootEnd"));
    const QDateTime end
        = QDateTime::fromString(object.value(QLatin1String("end")).toString(), Qt::ISODateWithMs);
    // All three values must be present and of the right kind, else the deadline stays unset
    // instead of half filled. An empty boot id passes and leaves the wall end in charge.
    if (!boot.isString() || !bootEnd.isDouble() || !end.isValid())
        return deadline;
    deadline.bootId = boot.toString();
    deadline.bootEndMs = qint64(bootEnd.toDouble());
    deadline.wallEnd = end.toUTC();
    return deadline;
}

// Tries the three forms in turn and gives UTC, or an invalid value when none fits. The weekday
// must be a real name but is not checked against the date.
QDateTime httpDate(const QByteArray &value, const QDateTime &now)
{
    static const QRegularExpression fixdate(
        QStringLiteral("^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\\d{2}) ([A-Z]{3}) (\\d{4}) "
                       "(\\d{2}):(\\d{2}):(\\d{2}) GMT$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rfc850(
        QStringLiteral("^(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), "
                       "(\\d{2})-([A-Z]{3})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2}) GMT$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression asctime(
        QStringLiteral("^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun) ([A-Z]{3}) (\\d{1,2}) "
                       "(\\d{2}):(\\d{2}):(\\d{2}) (\\d{4})$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList months{
        QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
        QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
        QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // asctime pads a one-digit day with a second blank.
    const QString text = QString::fromLatin1(value).simplified();
    int day = 0;
    int year = 0;
    QString month;
    QStringList clock;
    if (const QRegularExpressionMatch m = fixdate.match(text); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2);
        year = m.captured(3).toInt();
        clock = {m.captured(4), m.captured(5), m.captured(6)};
    } else if (const QRegularExpressionMatch r = rfc850.match(text); r.hasMatch()) {
        day = r.captured(1).toInt();
        month = r.captured(2);
        // A two-digit year more than 50 years ahead is the last such year past.
        const int nowYear = now.toUTC().date().year();
        // With 2025 as the present year, 94 becomes 2094, which is past 2075 and so turns into
        // 1994, while 30 stays 2030.
        year = nowYear - nowYear % 100 + r.captured(3).toInt();
        if (year > nowYear + 50)
            year -= 100;
        clock = {r.captured(4), r.captured(5), r.captured(6)};
    } else if (const QRegularExpressionMatch c = asctime.match(text); c.hasMatch()) {
        month = c.captured(1);
        day = c.captured(2).toInt();
        clock = {c.captured(3), c.captured(4), c.captured(5)};
        year = c.captured(6).toInt();
    } else {
        return {};
    }
    // Letters that name no month give indexOf -1 and so month 0, which QDate rejects; the check
    // below catches that as well as 31 April or hour 25.
    const QDate date(year, int(months.indexOf(month.toLower())) + 1, day);
    const QTime time(clock[0].toInt(), clock[1].toInt(), clock[2].toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// Counts from the server's Date when there is one: an end of 10:15 with a Date of 10:00 gives
// 900000 ms even if the computer shows 10:20. Negative when already expired. ok must not be null;
// it tells an unreadable validUntil from a life of exactly 0.
qint64 lifeMs(const QString &validUntil, const QDateTime &serverDate, const QDateTime &now,
              bool *ok)
{
    const QDateTime until = KsefCrypto::parseKsefDateTime(validUntil);
    *ok = until.isValid();
    if (!until.isValid())
        return 0;
    return (serverDate.isValid() ? serverDate : now).msecsTo(until);
}

// Positive when the computer is ahead: a server Date of 12:00:00 received at 12:05:00 gives 300.
// Without a Date the result is 0, the same as for clocks that agree.
qint64 aheadSeconds(const QDateTime &serverDate, const QDateTime &received)
{
    return serverDate.isValid() ? serverDate.secsTo(received) : 0;
}

QDate polishToday()
{
    return polishDate(currentDateTime());
}

// Takes the lead off before choosing the day: with the computer 300 s ahead and showing 00:02 in
// Poland, KSeF's time is 23:57 and the day before is returned.
QDate ksefDate(qint64 aheadSeconds)
{
    return polishDate(currentDateTime().toUTC().addSecs(-aheadSeconds));
}

namespace {

// One measured lead with both clocks as read at that moment, so that their later progress can be
// compared.
struct NotedClock
{
    bool set = false;
    qint64 ahead = 0;
    BootClock boot;
    QDateTime wall;
};

std::mutex &notedMutex()
{
    static std::mutex m;
    return m;
}

NotedClock &noted()
{
    static NotedClock clock;
    return clock;
}

} // namespace

void noteClockAhead(qint64 aheadSeconds)
{
    NotedClock now;
    now.set = true;
    now.ahead = aheadSeconds;
    // Both clocks are read back to back, before waiting for the lock: a delay between the two
    // readings would later look like a change of the computer's clock.
    now.boot = bootClock();
    now.wall = currentDateTime().toUTC();
    std::lock_guard lock(notedMutex());
    noted() = now;
}

void forgetClockAhead()
{
    std::lock_guard lock(notedMutex());
    noted() = NotedClock();
}

// False, with aheadSeconds left untouched, when nothing was noted or the boot id has changed
// since, as boot milliseconds of two starts cannot be compared.
bool knownClockAhead(qint64 *aheadSeconds)
{
    NotedClock then;
    {
        std::lock_guard lock(notedMutex());
        then = noted();
    }
    if (!then.set)
        return false;
    const BootClock boot = bootClock();
    if (boot.bootId != then.boot.bootId)
        return false;
    // The computer's clock went on by as much as time passed, plus what it was set by.
    const qint64 wallPassedMs = then.wall.msecsTo(currentDateTime().toUTC());
    // Example: noted 300 s ahead, then the clock is set back by 300 s. After 600 s the wall clock
    // has moved only 300 s, so 300 + (300 - 600) gives 0.
    const qint64 passedMs = boot.milliseconds - then.boot.milliseconds;
    *aheadSeconds = then.ahead + (wallPassedMs - passedMs) / 1000;
    return true;
}

bool differenceMatters(qint64 aheadSeconds)
{
    // The sign does not count: 60 s behind matters as much as 60 s ahead, 59 s does not.
    return qAbs(aheadSeconds) >= 60;
}

QDate sendToday()
{
    qint64 ahead = 0;
    // An unknown or small difference leaves the computer's own clock to decide the day.
    if (knownClockAhead(&ahead) && differenceMatters(ahead))
        return ksefDate(ahead);
    return polishToday();
}

QString differenceText(qint64 aheadSeconds)
{
    // Rounds to the nearest minute: 89 s gives 1, 90 s gives 2. Under 30 s comes out as 0, so the
    // text suits only differences that differenceMatters accepts.
    const qint64 minutes = (qAbs(aheadSeconds) + 30) / 60;
    return translateText(QStringLiteral("Zegar tego komputera różni się od zegara KSeF o %1 min. "
                                        "Ustaw na komputerze prawidłową datę, godzinę i strefę "
                                        "czasową."))
        .arg(minutes);
}

// Explains a token the caller has already found unusable. The life is not tested against
// marginSeconds, which only appears in the texts, so a long-lived token would be described as too
// short as well.
UnusableToken unusableToken(const QString &validUntil, const QDateTime &serverDate,
                            const QDateTime &received, int marginSeconds)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime until = KsefCrypto::parseKsefDateTime(validUntil);
    UnusableToken result;
    if (serverDate.isValid() && until.isValid()) {
        // Judged by KSeF's own moments: its life was counted from KSeF's Date on a clock the
        // computer's time setting cannot move, so setting that clock would change nothing.
        // Both moments are KSeF's, shown as Poland's clock shows them.
        const qint64 lifeSeconds = serverDate.msecsTo(until) / 1000;
        const QString end = polishTime(until).toString(format);
        const QString dated = polishTime(serverDate).toString(format);
        if (serverDate >= until) {
            result.ksefMomentsDisagree = true;
            result.text = translateText(
                              QStringLiteral("Nie udało się zalogować do KSeF: KSeF wydał token, "
                                             "który według jego własnego zegara stracił już "
                                             "ważność (KSeF podał ważność do %1, a jego odpowiedź "
                                             "nosi datę %2). Przyczyna leży po stronie KSeF, nie "
                                             "zegara tego komputera; spróbuj ponownie później."))
                              .arg(end, dated);
        } else {
            result.text = translateText(
                              QStringLiteral("Nie udało się zalogować do KSeF: KSeF wydał token "
                                             "ważny tylko %1 s (do %2, a jego odpowiedź nosi datę "
                                             "%3), a program potrzebuje tokenu ważnego dłużej niż "
                                             "%4 s, by zdążyć wysłać z nim żądanie. Przyczyna leży "
                                             "po stronie KSeF, nie zegara tego komputera; spróbuj "
                                             "ponownie później."))
                              .arg(QString::number(lifeSeconds), end, dated,
                                   QString::number(marginSeconds));
        }
        return result;
    }
    // Without KSeF's Date its life was counted by the computer's clock: both moments as this
    // computer shows times, so the user sees the one against the other.
    const QString end = until.isValid() ? until.toLocalTime().toString(format) : validUntil;
    const QString came = received.toLocalTime().toString(format);
    // Validity is tested first, as an unreadable end cannot be compared with received; it is
    // reported like an expired one.
    if (!until.isValid() || received >= until) {
        result.text = translateText(QStringLiteral(
                                        "Nie udało się zalogować do KSeF: token, który wydał KSeF, "
                                        "według zegara tego komputera stracił już ważność (KSeF "
                                        "podał ważność do %1, a zegar komputera wskazywał %2). "
                                        "Sprawdź datę, godzinę i strefę czasową ustawione na "
                                        "komputerze."))
                          .arg(end, came);
        return result;
    }
    // A life too short by the computer's clock: either KSeF gave it so, or the clock is ahead,
    // and without KSeF's Date the program cannot tell which.
    result.text = translateText(
                      QStringLiteral("Nie udało się zalogować do KSeF: token, który wydał KSeF, "
                                     "według zegara tego komputera był ważny jeszcze tylko %1 s "
                                     "(KSeF podał ważność do %2, a zegar komputera wskazywał %3), "
                                     "a program potrzebuje tokenu ważnego dłużej niż %4 s. KSeF "
                                     "nie podał w odpowiedzi swojego czasu: jeśli zegar komputera "
                                     "się spieszy, ustaw na komputerze prawidłową datę, godzinę i "
                                     "strefę czasową."))
                      .arg(QString::number(received.msecsTo(until) / 1000), end, came,
                           QString::number(marginSeconds));
    return result;
}

} // namespace KsefClock

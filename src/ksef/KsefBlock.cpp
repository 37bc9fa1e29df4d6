#include "KsefBlock.h"

#include "KsefFiles.h"
#include "KsefRest.h"

#include <Converter.h>
#include <ILogging.h>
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

// What this run holds beside the files: the blocks whose file could not be written, and the
// end believed in place of a kept end that was not believed, for as long as the file still
// holds that end (it could not be written back). Shared by every client and thread.
struct Memory
{
    std::mutex mutex;
    QHash<QString, Block> held;
    QHash<QString, QPair<QByteArray, QDateTime>> corrected;
};

Memory &memory()
{
    static Memory instance;
    return instance;
}

QByteArray fileContent(const QDateTime &until, const QDateTime &received, qint64 seconds)
{
    QJsonObject content;
    content.insert(QStringLiteral("until"), until.toUTC().toString(Qt::ISODateWithMs));
    content.insert(QStringLiteral("received"), received.toUTC().toString(Qt::ISODateWithMs));
    content.insert(QStringLiteral("seconds"), double(seconds));
    return QJsonDocument(content).toJson(QJsonDocument::Compact);
}

// The end kept in the file as it is believed, whether or not it has passed; invalid when
// there is none. Files of earlier versions hold the end alone.
QDateTime kept(const QString &file)
{
    if (!QFileInfo::exists(file))
        return {};
    QByteArray content;
    QString error;
    if (!KsefFiles::readSmall(file, 4096, &content, &error)) {
        logError(QStringLiteral("KsefBlock::until ") + error);
        return {};
    }
    const QJsonObject object = QJsonDocument::fromJson(content).object();
    const auto moment = [&object](const char *name) {
        return QDateTime::fromString(object.value(QLatin1String(name)).toString(),
                                     Qt::ISODateWithMs);
    };
    const QDateTime end = moment("until");
    if (!end.isValid()) {
        logError(QStringLiteral("KsefBlock::until ") + file + QStringLiteral(" holds no time"));
        return {};
    }
    const QDateTime now = currentDateTime();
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
    // Written back, so the end does not move on with the clock at every reading; while it
    // cannot be, this run remembers it.
    Memory &m = memory();
    {
        std::lock_guard lock(m.mutex);
        const auto c = m.corrected.constFind(file);
        if (c != m.corrected.cend() && c->first == content)
            return c->second;
    }
    logError(QStringLiteral("KsefBlock::until %1 ends at %2, further ahead than a wait of %3 s "
                            "counted from %4 allows; it ends at %5")
                 .arg(file, shown(end))
                 .arg(seconds)
                 .arg(shown(received), shown(believed)));
    const QString written
        = KsefFiles::writeOwnerOnly(file, fileContent(believed, received, seconds));
    if (!written.isEmpty())
        logError(QStringLiteral("KsefBlock::until ") + written);
    std::lock_guard lock(m.mutex);
    m.corrected.insert(file, qMakePair(content, believed.toLocalTime()));
    return believed.toLocalTime();
}

// The date of an HTTP date in any of its three forms (UTC); invalid when it is none.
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
        QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
        QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
        QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
        QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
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
    const QDate date(year, int(months.indexOf(month.toLower())) + 1, day);
    const QTime time(clock[0].toInt(), clock[1].toInt(), clock[2].toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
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
    const QDateTime at = httpDate(value, now);
    if (!at.isValid())
        return -1;
    const QDateTime sent = httpDate(date.trimmed(), now);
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
    Block block;
    block.file = path(workingFolder, environmentName, nip);
    const QDateTime now = currentDateTime();
    if (!workingFolder.isEmpty()) {
        const QDateTime end = kept(block.file);
        if (end.isValid() && end > now)
            block.until = end;
    }
    Memory &m = memory();
    std::lock_guard lock(m.mutex);
    const auto held = m.held.constFind(block.file);
    if (held != m.held.cend() && held->until > now
        && (!block.until.isValid() || held->until > block.until))
        block = *held;
    return block;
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
    const QDateTime end = now.addSecs(length);
    const Block before
        = current(endpoint.workingFolder, endpoint.environmentName, endpoint.taxpayerNip);
    if (before.isValid() && before.until >= end)
        return before.until;
    if (own)
        *own = true;
    QString problem;
    if (endpoint.workingFolder.isEmpty())
        problem = QStringLiteral("brak folderu roboczego KSeF");
    else
        problem = KsefFiles::writeOwnerOnly(before.file, fileContent(end, now, length));
    {
        Memory &m = memory();
        std::lock_guard lock(m.mutex);
        if (problem.isEmpty())
            m.held.remove(before.file);
        else
            m.held.insert(before.file, Block{end, before.file, problem});
    }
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
    {
        Memory &m = memory();
        std::lock_guard lock(m.mutex);
        const auto held = m.held.constFind(file);
        if (held != m.held.cend() && held->until == end)
            m.held.erase(held);
    }
    if (endpoint.workingFolder.isEmpty() || !QFileInfo::exists(file))
        return;
    QByteArray content;
    QString error;
    if (!KsefFiles::readSmall(file, 4096, &content, &error)) {
        logError(QStringLiteral("KsefBlock::release ") + error);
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

QString message(const Block &block, const QString &nip, const QString &what)
{
    const QDateTime local = block.until.toLocalTime();
    const QString when = local.date() == currentDateTime().date()
                             ? local.toString(QStringLiteral("HH:mm:ss"))
                             : local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString text = QStringLiteral("KSeF chwilowo nie przyjmuje żądań");
    if (!nip.trimmed().isEmpty())
        text += QStringLiteral(" dla NIP ") + normalizeNip(nip);
    text += QStringLiteral(" (przekroczony limit).");
    if (!what.isEmpty())
        text += QLatin1Char(' ') + what;
    text += QStringLiteral(" Spróbuj ponownie po ") + when + QLatin1Char('.');
    if (!block.notKept.isEmpty())
        return text + QStringLiteral("\nBlokady nie udało się zapisać (") + block.notKept
               + QStringLiteral("), więc program przestrzega jej tylko do zamknięcia; po "
                                "ponownym uruchomieniu nie będzie o niej wiedział.");
    return text + QStringLiteral("\nBlokada jest zapisana w pliku ")
           + QDir::toNativeSeparators(block.file)
           + QStringLiteral(" i obowiązuje także po ponownym uruchomieniu programu. Usunięcie "
                            "tego pliku kończy ją wcześniej (np. gdy zegar komputera był źle "
                            "ustawiony), ale żądanie wysłane w czasie blokady KSeF ją wydłuża.");
}

} // namespace KsefBlock

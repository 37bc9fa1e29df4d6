#include "KsefBlock.h"

#include "KsefFiles.h"
#include "KsefRest.h"

#include <Converter.h>
#include <ILogging.h>
#include <Weakmethods.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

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

// The end kept in the file, whether or not it has passed; invalid when there is none.
QDateTime stored(const QString &file)
{
    if (!QFileInfo::exists(file))
        return {};
    QByteArray content;
    QString error;
    if (!KsefFiles::readSmall(file, 4096, &content, &error)) {
        logError(QStringLiteral("KsefBlock::until ") + error);
        return {};
    }
    const QJsonValue until
        = QJsonDocument::fromJson(content).object().value(QLatin1String("until"));
    const QDateTime end = QDateTime::fromString(until.toString(), Qt::ISODateWithMs);
    if (!end.isValid()) {
        logError(QStringLiteral("KsefBlock::until ") + file + QStringLiteral(" holds no time"));
        return {};
    }
    return end.toLocalTime();
}

} // namespace

QString path(const QString &workingFolder, const QString &environmentName, const QString &nip)
{
    return workingFolder + QStringLiteral("blocked_") + fileKey(environmentName) + QLatin1Char('_')
           + fileKey(nip) + QStringLiteral(".json");
}

QDateTime until(const QString &workingFolder, const QString &environmentName, const QString &nip)
{
    if (workingFolder.isEmpty())
        return {};
    const QDateTime end = stored(path(workingFolder, environmentName, nip));
    return end.isValid() && end > currentDateTime() ? end : QDateTime();
}

QDateTime until(const KsefEndpoint &endpoint)
{
    return until(endpoint.workingFolder, endpoint.environmentName, endpoint.taxpayerNip);
}

QDateTime note(const KsefEndpoint &endpoint, int seconds)
{
    QDateTime end = currentDateTime().addSecs(qMax(0, seconds));
    if (endpoint.workingFolder.isEmpty()) {
        logError(QStringLiteral("KsefBlock::note no working folder to keep KSeF's block of NIP ")
                 + endpoint.taxpayerNip);
        return end;
    }
    const QString file
        = path(endpoint.workingFolder, endpoint.environmentName, endpoint.taxpayerNip);
    const QDateTime kept = stored(file);
    if (kept.isValid() && kept >= end)
        return kept;
    QJsonObject content;
    content.insert(QStringLiteral("until"), end.toUTC().toString(Qt::ISODateWithMs));
    const QString written
        = KsefFiles::writeOwnerOnly(file, QJsonDocument(content).toJson(QJsonDocument::Compact));
    if (!written.isEmpty())
        logError(QStringLiteral("KsefBlock::note ") + written);
    logError(QStringLiteral("KSeF blocks the requests of NIP %1 for %2 s, until ")
                 .arg(endpoint.taxpayerNip)
                 .arg(seconds)
             + end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return end;
}

QString message(const QDateTime &until, const QString &nip, const QString &what)
{
    const QDateTime local = until.toLocalTime();
    const QString when = local.date() == currentDateTime().date()
                             ? local.toString(QStringLiteral("HH:mm:ss"))
                             : local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString text = QStringLiteral("KSeF chwilowo nie przyjmuje żądań");
    if (!nip.trimmed().isEmpty())
        text += QStringLiteral(" dla NIP ") + normalizeNip(nip);
    text += QStringLiteral(" (przekroczony limit).");
    if (!what.isEmpty())
        text += QLatin1Char(' ') + what;
    return text + QStringLiteral(" Spróbuj ponownie po ") + when + QLatin1Char('.');
}

} // namespace KsefBlock

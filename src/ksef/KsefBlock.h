#pragma once

#include <QDateTime>
#include <QString>

struct KsefEndpoint;

// KSeF's block of one taxpayer. After a 429 whose Retry-After is longer than the client waits
// on its own, KSeF takes no request for that taxpayer until the time it named, and lengthens
// the block for every request made inside it. The end is kept in a file of the working folder
// (0600), one for each environment and taxpayer, so every client of this run, every later
// action and a program started again hold to it alike.
namespace KsefBlock {

// The end of the block in force now (the program's clock, local time) for the taxpayer of the
// environment; invalid when there is none. A file that cannot be read counts as no block and
// is logged.
QDateTime until(const QString &workingFolder, const QString &environmentName, const QString &nip);
// The same for the endpoint's environment and taxpayer.
QDateTime until(const KsefEndpoint &endpoint);

// Keeps a block of that many seconds from now for the endpoint's taxpayer; a later end kept
// already stays. The end in force; when it cannot be kept in the file (logged), the end from
// now, for this request's caller only.
QDateTime note(const KsefEndpoint &endpoint, int seconds);

// The file that keeps the block of the taxpayer in the environment.
QString path(const QString &workingFolder, const QString &environmentName, const QString &nip);

// What the user is told: KSeF takes no requests of that NIP now, and when to try again ("HH:mm:ss"
// today, else with the date). what, when not empty, says what was stopped and goes before the
// time.
QString message(const QDateTime &until, const QString &nip, const QString &what = QString());

} // namespace KsefBlock

#include "FirebirdService.h"

#include "ExternalPrograms.h"
#include "StartupError.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

namespace {

constexpr int kQueryTimeoutMs = 10000;
// systemctl waits until the unit has started, so the caller's retry finds the server up.
constexpr int kStartTimeoutMs = 30000;
constexpr qint64 kMaxListingBytes = 4 * 1024 * 1024;

QString &systemctlOverride()
{
    static QString program;
    return program;
}

QString systemctlProgram()
{
    if (!systemctlOverride().isEmpty())
        return systemctlOverride();
    return QStandardPaths::findExecutable(QStringLiteral("systemctl"));
}

// The standard output of a systemctl query, or nothing when it did not run to a
// successful end in time. The shared runner discards output, hence this one.
std::optional<QByteArray> queryOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(kQueryTimeoutMs))
        return std::nullopt;
    if (!process.waitForFinished(kQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const QByteArray output = process.readAllStandardOutput();
    if (output.size() > kMaxListingBytes)
        return std::nullopt;
    return output;
}

// Names of the installed service units that belong to the database server. Templates
// ("name@.service") are left out: they cannot be started without an instance name.
QStringList firebirdUnits(const QByteArray &listing)
{
    QStringList units;
    QSet<QString> seen;
    for (const QByteArray &line : listing.split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        const QString unit = QString::fromUtf8(columns.value(0));
        if (!unit.endsWith(QLatin1String(".service")) || unit.endsWith(QLatin1String("@.service")))
            continue;
        if (!unit.contains(QLatin1String("firebird"), Qt::CaseInsensitive) || seen.contains(unit))
            continue;
        seen.insert(unit);
        units.append(unit);
    }
    return units;
}

} // namespace

void startFirebirdService()
{
    const QString program = systemctlProgram();
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        recordStartupError(StartupErrorLevel::NoFirebirdService);
        return;
    }

    const std::optional<QByteArray> listing
        = queryOutput(program, {QStringLiteral("list-unit-files"), QStringLiteral("--type=service"),
                                QStringLiteral("--no-legend"), QStringLiteral("--no-pager")});
    // systemd could not be asked at all: like a service manager that cannot be opened,
    // this records nothing.
    if (!listing)
        return;

    const QStringList units = firebirdUnits(*listing);
    if (units.isEmpty()) {
        recordStartupError(StartupErrorLevel::NoFirebirdService);
        return;
    }
    for (const QString &unit : units) {
        if (executeExternalProgram(program,
                                   {QStringLiteral("is-active"), QStringLiteral("--quiet"), unit},
                                   kQueryTimeoutMs))
            continue;
        // Never a password prompt: there is no terminal to answer it.
        executeExternalProgram(program,
                               {QStringLiteral("start"), QStringLiteral("--no-ask-password"), unit},
                               kStartTimeoutMs);
    }
}

QString setSystemctlProgram(const QString &program)
{
    QString previous = systemctlOverride();
    systemctlOverride() = program;
    return previous;
}

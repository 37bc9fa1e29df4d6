#include "SchemaScripts.h"

#include <QFile>

// Resources of a static library are registered only when asked for by name; this must
// happen outside any namespace.
static void initSchemaResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(database_schema);
        return true;
    }();
    Q_UNUSED(done);
}

namespace SchemaScripts {

namespace {

QString readScript(const QString &name)
{
    initSchemaResources();
    QFile file(QStringLiteral(":/database/schema/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString workingCoreScript()
{
    return readScript(QStringLiteral("working_core.sql"));
}

QString scratchScript()
{
    return readScript(QStringLiteral("scratch.sql"));
}

QString postCodesScript()
{
    return readScript(QStringLiteral("postcodes.sql"));
}

QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QStringList current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if (line.endsWith(QLatin1Char(';'))) {
            current.append(line.chopped(1));
            statements.append(current.join(QLatin1Char('\n')).trimmed());
            current.clear();
        } else {
            current.append(line);
        }
    }
    // A last statement without its ";" is still a statement: dropping it would build a
    // database without the table and report nothing.
    const QString rest = current.join(QLatin1Char('\n')).trimmed();
    if (!rest.isEmpty())
        statements.append(rest);
    return statements;
}

} // namespace SchemaScripts

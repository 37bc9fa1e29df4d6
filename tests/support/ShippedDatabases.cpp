/*
 * Puts the build's two databases where a configuration expects them: both sources are checked
 * first, then copied in turn, and the first failed copy ends the work with its reason.
 */
#include "ShippedDatabases.h"
#include "TestPaths.h"

#include <IConfiguration.h>

#include <QFile>
#include <QFileInfo>

QString installShippedDatabases(IConfiguration *configuration, bool *templatesMissing)
{
    const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
    const QString templatePath = programDir + QStringLiteral("/db/Veverad.fdb");
    const QString scratchTemplate = programDir + QStringLiteral("/db/Vozevedazi.fdb");
    const bool missing = !QFileInfo::exists(templatePath) || !QFileInfo::exists(scratchTemplate);
    if (templatesMissing)
        *templatesMissing = missing;
    if (missing)
        return QStringLiteral("the build has not made the template databases");
    const QString targets[]
        = {configuration->getDatabasePath(), configuration->getTemporaryDatabasePath()};
    // Paired with targets by index, so both arrays must keep the same order.
    const QString sources[] = {templatePath, scratchTemplate};
    for (int i = 0; i < 2; ++i) {
        // QFile::copy does not overwrite, so a target that already exists counts as a failure.
        if (!QFile::copy(sources[i], targets[i]))
            return QStringLiteral("cannot copy ") + sources[i] + QStringLiteral(" to ")
                   + targets[i];
        QFile::setPermissions(targets[i], QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return QString();
}

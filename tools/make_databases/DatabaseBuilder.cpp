#include "DatabaseBuilder.h"

#include <Attachment.h>
#include <AttachmentUpgradeContext.h>
#include <FbError.h>
#include <ILogging.h>
#include <SchemaScripts.h>
#include <SchemaTables.h>
#include <SchemaUpgrade.h>
#include <StartupError.h>
#include <Transaction.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Runs the statements in one transaction and commits it; the text of the failed
// statement is returned through failed.
void runAll(fb::Attachment &attachment, const QStringList &statements, QString *failed)
{
    if (statements.isEmpty())
        return;
    fb::Transaction transaction(attachment);
    transaction.start();
    for (const QString &statement : statements) {
        *failed = statement;
        attachment.executeImmediate(transaction, statement);
    }
    failed->clear();
    transaction.commit();
}

// The upgrade's error lines, kept to explain a failed build.
class CollectingLog : public ILogging
{
public:
    void init(const QString &, int, int) override {}
    void error(const QString &text) override { errors << text; }
    void debug(const QString &) override {}
    QStringList errors;
};

} // namespace

DatabaseContent coreDatabaseContent()
{
    DatabaseContent content;
    content.definitions = SchemaScripts::splitStatements(SchemaScripts::workingCoreScript());
    // The core also brings the tables that the base-table chain and later steps create,
    // in their first shape, together with the rows the chain writes when it creates UWAGI
    // and ZDARZENIA. The VERSION table stays empty, which the upgrade reads as version 0:
    // its chain then finds every table present and goes on with the column steps.
    for (const SchemaTables::TableCreator &creator : SchemaTables::tableCreators())
        content.definitions.append(creator.statement);
    content.rows = {
        QStringLiteral("INSERT INTO UWAGI (DODATKOWY, UWAGI, STOPKA, ZESTAWIENIE) "
                       "VALUES ('','','','')"),
        QStringLiteral("INSERT INTO ZDARZENIA (IDENT) VALUES ('Lista płac')"),
        QStringLiteral("INSERT INTO ZDARZENIA (IDENT) VALUES ('Kupno wyrobów, usług i towarów')"),
        QStringLiteral("INSERT INTO ZDARZENIA (IDENT) VALUES ('Spłata kredytu bankowego')"),
        QStringLiteral(
            "INSERT INTO ZDARZENIA (IDENT) VALUES ('Sprzedaż wyrobów, usług i towarów')"),
        QStringLiteral("INSERT INTO ZDARZENIA (IDENT) VALUES ('Zakup materiałów')"),
        QStringLiteral("INSERT INTO ZDARZENIA (IDENT) VALUES ('Zakup środków trwałych')"),
    };
    return content;
}

DatabaseContent templateDatabaseContent(int productCode)
{
    DatabaseContent content = coreDatabaseContent();
    content.finish = [productCode](fb::Attachment &attachment,
                                   const fb::ConnectionParams &params) -> QString {
        // The upgrade reconnects after most of its changes; a second attachment keeps the
        // embedded engine from closing and reloading the file at every one of them.
        fb::Attachment keepAlive;
        keepAlive.attach(params);
        CollectingLog log;
        resetStartupError();
        bool upgraded = false;
        {
            AttachmentUpgradeContext context(attachment, &log, params);
            upgraded = updateDatabase(context, &log, productCode, nullptr);
        }
        keepAlive.detach();
        if (upgraded && log.errors.isEmpty())
            return QString();
        return QStringLiteral("the upgrade stopped at level %1, version %2:\n%3")
            .arg(startupErrorLevel())
            .arg(startupErrorDetail())
            .arg(log.errors.join(QLatin1Char('\n')));
    };
    return content;
}

DatabaseContent scratchDatabaseContent()
{
    DatabaseContent content;
    content.definitions = SchemaScripts::splitStatements(SchemaScripts::scratchScript());
    return content;
}

DatabaseContent postCodesDatabaseContent()
{
    DatabaseContent content;
    content.definitions = SchemaScripts::splitStatements(SchemaScripts::postCodesScript());
    return content;
}

QString buildDatabase(const QString &path, const DatabaseContent &content)
{
    if (content.definitions.isEmpty())
        return QStringLiteral("no table definitions for %1").arg(path);

    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        return QStringLiteral("cannot create the folder %1").arg(target.absolutePath());
    const QString temporary = target.absoluteFilePath() + QStringLiteral(".part");
    // A leftover of an interrupted build: the engine refuses to create over a file.
    QFile::remove(temporary);

    QString failed;
    try {
        fb::Attachment attachment;
        fb::ConnectionParams params;
        params.path = temporary;
        // The file is built without syncing each commit (it is deleted when the build
        // fails) and switched back to synced writes before it is moved into place: the
        // program's working database is a copy of it.
        params.forcedWrites = 0;
        attachment.create(params);
        params.forcedWrites = -1;
        runAll(attachment, content.definitions, &failed);
        runAll(attachment, content.rows, &failed);
        if (content.finish) {
            const QString error = content.finish(attachment, params);
            if (!error.isEmpty()) {
                attachment.detach();
                QFile::remove(temporary);
                return QStringLiteral("%1: %2").arg(path, error);
            }
        }
        attachment.detach();
        params.forcedWrites = 1;
        attachment.attach(params);
        attachment.detach();
    } catch (const fb::Error &error) {
        QFile::remove(temporary);
        QString text = QStringLiteral("%1: %2").arg(path, error.message());
        if (!failed.isEmpty())
            text += QStringLiteral("\n>> SQL: ") + failed;
        return text;
    }

    // The engine creates files for its own user and group only. These ship in the program
    // folder and every user of the machine copies them from there: readable by all,
    // written by the owner (whoever built or installed them).
    if (!QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        QFile::remove(temporary);
        return QStringLiteral("cannot make %1 readable for all users").arg(path);
    }
    // rename() replaces an existing file in one step, so readers see the old database or
    // the new one, never a missing or partial file.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        QFile::remove(temporary);
        return QStringLiteral("cannot move %1 into place").arg(path);
    }
    return QString();
}

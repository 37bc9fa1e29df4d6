/*
 * Sets up and tears down a data module over installed database copies, and offers small SQL
 * helpers to the tests. Set-up runs in a fixed order: configuration, ini file, database copies,
 * module, connection and finally the numbering row that new issuers refer to. Statements run
 * through exec are committed at once, and reads use a transaction of their own, so the tests look
 * at stored data.
 */
#include "PartiesDbFixture.h"
#include "TestPaths.h"

#include <Attachment.h>
#include <IniFile.h>
#include <ShippedDatabases.h>
#include <StartupError.h>
#include <Statement.h>
#include <Transaction.h>
#include <Ware.h>

#include <QFile>
#include <QFileInfo>

void PartiesDbTest::SetUp()
{
    // The start-up error outlives a single test, so it is cleared both here and in TearDown.
    resetStartupError();
    configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                        QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
    ASSERT_TRUE(configuration);
    ini = createIniFile(configuration->getIniPath(), &logger);
    bool templatesMissing = false;
    const QString copyFailure = installShippedDatabases(configuration.get(), &templatesMissing);
    // Templates that were never built skip the test, while any other copy failure fails it.
    if (templatesMissing)
        GTEST_SKIP() << copyFailure.toStdString();
    ASSERT_TRUE(copyFailure.isEmpty()) << copyFailure.toStdString();
    module = std::make_unique<TFormDatabase>();
    // The services must be in place before the connection is opened from the ini file.
    module->setServices(configuration.get(), ini.get(), &logger);
    ASSERT_TRUE(connectDatabaseFromIni()) << logger.errors.join(QLatin1Char('\n')).toStdString();
    exec(QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT) VALUES ('standard', "
                        "'#N/#MM/#YYYY')"));
    Ware::setStockEnabled(false);
    // Drops what the set-up logged, so a test sees only the errors it caused.
    logger.errors.clear();
}

void PartiesDbTest::TearDown()
{
    Ware::setStockEnabled(false);
    module.reset();
    resetStartupError();
}

void PartiesDbTest::exec(const QString &sql)
{
    try {
        fb::Statement statement(module->connection(0), module->transaction(0), sql);
        statement.execute();
        // Commits but keeps the transaction usable for the next statement. Without the commit,
        // rows would not see the change.
        module->transaction(0).commitRetaining();
    } catch (const std::exception &e) {
        // FAIL leaves only this function; the calling test is marked as failed but runs on.
        FAIL() << sql.toStdString() << ": " << e.what();
    }
}

QStringList PartiesDbTest::rows(const QString &sql)
{
    try {
        // A fresh transaction sees what was committed before it, not pending work of the main one.
        fb::Transaction tx(module->connection(0));
        tx.start();
        fb::Statement statement(module->connection(0), tx, sql);
        auto cursor = statement.openCursor();
        QStringList result;
        while (cursor->fetch()) {
            QStringList values;
            for (int i = 0; i < cursor->columnCount(); ++i)
                values << (cursor->isNull(i) ? QStringLiteral("<null>")
                                             : cursor->value(i).toString());
            result << values.join(QLatin1Char('|'));
        }
        tx.commit();
        return result;
    } catch (const std::exception &e) {
        // A failed query comes back as a row, so the comparison in the test prints the database's
        // message.
        return {QStringLiteral("<error> ") + QString::fromUtf8(e.what())};
    }
}

QString PartiesDbTest::scalar(const QString &sql)
{
    const QStringList result = rows(sql);
    return result.isEmpty() ? QStringLiteral("<none>") : result.first();
}

int PartiesDbTest::count(const QString &table, const QString &condition)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ")
                  + condition)
        .toInt();
}

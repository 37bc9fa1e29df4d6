#include "SchemaDdl.h"

#include "DataAccess.h"
#include "Dataset.h"
#include "Field.h"
#include "TFormDatabase.h"

#include <ILogging.h>

#include <QStringList>

namespace {

// The data module's main connection as the DDL functions see it.
class DataModuleDdl : public DdlConnection
{
public:
    bool run(const QString &sql, bool reconnect, bool log, const QVariantMap &params) override
    {
        return DataAccessI::useDynamic(sql, reconnect, log, params);
    }

    bool select(const QString &sql, const QVariantMap &params, QList<QStringList> &rows) override
    {
        auto cursor = DataAccessI::openQueryAccess(TableIndexes::StaticQuery, sql, true, params);
        Dataset *query = getDatabaseQuery(TableIndexes::StaticQuery);
        if (!cursor || !query)
            return false;
        while (!cursor->eof()) {
            QStringList row;
            for (int i = 0; i < query->fieldCount(); ++i)
                row << query->field(i)->asString().trimmed();
            rows << row;
            cursor->next();
        }
        return true;
    }

    void commit() override { DataAccessI::commitDatabase(0); }
    void reconnect() override { DataAccessI::reconnect(); }
    void logError(const QString &text) override
    {
        ILogging *logging = dataModule() ? dataModule()->logging() : getLogging();
        logging->error(text);
    }
};

DataModuleDdl &mainConnection()
{
    static DataModuleDdl connection;
    return connection;
}

} // namespace

bool tableExists(const QString &table)
{
    return DataAccessI::isConnected() && ddl::tableExists(mainConnection(), table);
}

bool columnExists(const QString &table, const QString &column)
{
    return DataAccessI::isConnected() && ddl::columnExists(mainConnection(), table, column);
}

void runGeneratedStatements(const QString &select, bool reconnect, bool log)
{
    ddl::runGeneratedStatements(mainConnection(), select, reconnect, log);
}

void dropConstraints(int kind, bool log)
{
    ddl::dropConstraints(mainConnection(), kind, log);
}

void dropAllConstraints(bool log)
{
    ddl::dropAllConstraints(mainConnection(), log);
}

void dropAllTriggers(bool log)
{
    ddl::dropAllTriggers(mainConnection(), log);
}

int deleteNullKeyRows(const QString &table, const QString &column)
{
    return ddl::deleteNullKeyRows(mainConnection(), table, column);
}

void setColumnNotNull(const QString &table, const QString &column, bool reconnect)
{
    ddl::setColumnNotNull(mainConnection(), table, column, reconnect);
}

void addPrimaryKey(const QString &table, const QString &column1, const QString &column2)
{
    ddl::addPrimaryKey(mainConnection(), table, column1, column2);
}

void prepareKeyColumn(const QString &table, const QString &column, bool deleteNullRows)
{
    // Rows without a value are kept whatever the flag says (see deleteNullKeyRows).
    Q_UNUSED(deleteNullRows)
    ddl::prepareKeyColumn(mainConnection(), table, column);
}

bool addUnique(const QString &table, const QString &columns)
{
    return ddl::addUnique(mainConnection(), table, columns);
}

QString columnTypeText(const QString &table, const QString &column)
{
    return ddl::columnTypeText(mainConnection(), table, column);
}

bool addForeignKey(const QString &refTable, const QString &refColumn, const QString &table,
                   const QString &column, int onDelete, int onUpdate, bool addMissing)
{
    return ddl::addForeignKey(mainConnection(), refTable, refColumn, table, column, onDelete,
                              onUpdate, addMissing);
}

void addForeignKeyAndPrepare(bool deleteNullRows, const QString &refTable, const QString &refColumn,
                             const QString &table, const QString &column, int onDelete,
                             int onUpdate, bool addMissing)
{
    Q_UNUSED(deleteNullRows)
    ddl::addForeignKeyAndPrepare(mainConnection(), refTable, refColumn, table, column, onDelete,
                                 onUpdate, addMissing);
}

bool systemObjectExists(const QString &kind, const QString &nameColumn, const QString &value)
{
    return ddl::systemObjectExists(mainConnection(), kind, nameColumn, value);
}

int createSequence(const QString &name, bool log)
{
    return ddl::createSequence(mainConnection(), name, log);
}

bool syncSequenceWithColumn(const QString &table, const QString &column, bool log)
{
    return ddl::syncSequenceWithColumn(mainConnection(), table, column, log);
}

bool addSequenceAndTrigger(const QString &table, const QString &column, bool log)
{
    return ddl::addSequenceAndTrigger(mainConnection(), table, column, log);
}

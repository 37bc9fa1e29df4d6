#pragma once

#include "DataSource.h"
#include "TableIndex.h"

#include <Attachment.h>
#include <Dataset.h>
#include <Transaction.h>

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class IConfiguration;
class IIniFile;
class ILogging;
class IDataModuleEvents;
class Field;
class TFormDatabase;

// The database login dialog (owner, configuration, ini store, host editable). It stores ini
// [Connection] Server and Database and connects through DataAccessI::connect. Installed by
// the layer that builds the dialog; without one, a missing database shows no dialog.
using DatabaseLoginHook = std::function<void(TFormDatabase *owner, IConfiguration *configuration,
                                             IIniFile *ini, bool hostEditable)>;
void setDatabaseLoginHook(DatabaseLoginHook hook);
// Shows the database login dialog through the installed hook.
void showDatabaseLogin(TFormDatabase *owner, IConfiguration *configuration, IIniFile *ini,
                       bool hostEditable);

// The schema upgrade run by the connect sequence (main connection, logger, configuration,
// ini store) → true when the start-up error level is 7 afterwards. The default upgrades
// nothing: it opens the main connection (level 3 when it cannot) and accepts a database
// whose stored version is 207, recording level 4 with the version found otherwise.
using UpdateDatabaseHook = std::function<bool(fb::Attachment &mainDatabase, ILogging *logging,
                                              IConfiguration *configuration, IIniFile *ini)>;
void setUpdateDatabaseHook(UpdateDatabaseHook hook);
bool updateDatabase(fb::Attachment &mainDatabase, ILogging *logging, IConfiguration *configuration,
                    IIniFile *ini);

// Archive the working database and rebuild it by backup and restore (reset-version flag)
// → true when both worked. Installed by the archive and repair layer; the default
// changes nothing and answers false.
using ArchiveAndRebuildHook = std::function<bool(TFormDatabase &module, bool resetVersion)>;
void setArchiveAndRebuildHook(ArchiveAndRebuildHook hook);

// The schema version the program works with.
inline constexpr int RequiredSchemaVersion = 207;

// The program's data module: both Firebird connections with their transactions and every
// table, query, update statement and data source, addressed by TableIndex. One instance
// serves the program (see dataModule()); it lives on the user-interface thread.
class TFormDatabase : public QObject
{
    Q_OBJECT
public:
    explicit TFormDatabase(QObject *parent = nullptr);
    // Empties the scratch work tables and disconnects with commit (FormDestroy).
    ~TFormDatabase() override;

    void setServices(IConfiguration *configuration, IIniFile *ini, ILogging *logging);
    void setEventTarget(IDataModuleEvents *target) { m_events = target; }
    IDataModuleEvents *eventTarget() const { return m_events; }
    IConfiguration *configuration() const { return m_configuration; }
    IIniFile *iniFile() const { return m_ini; }
    ILogging *logging() const;
    // The scratch database's connection as the data module opens it, for the configuration
    // and the ini store given (see startStartupConnection).
    static fb::ConnectionParams scratchParamsFor(IConfiguration *configuration, IIniFile *ini);
    // The working database's connection as the connect opens it, when that is this
    // computer's file and the one accepted last (its header stamp in the ini store): such a
    // file may be opened before the connect (startStartupConnection). Otherwise nothing.
    static std::optional<fb::ConnectionParams> acceptedMainParamsFor(IConfiguration *configuration,
                                                                     IIniFile *ini);
    // How a server connection logs in with the user and password given.
    static fb::ConnectionParams serverLoginParams(const QString &server, const QString &path,
                                                  const QString &user, const QString &password);
    // The statements the connect prepares first on the working database: those of the main
    // tables it opens, in their order.
    static QStringList startupStatements(int productCode);
    // The schema version stored in the database; -1 when none can be read.
    static int schemaVersionOf(fb::Attachment &db, fb::Transaction &tx);

    // ini [Connection] Server, default "localhost".
    QString getServerName() const;
    // ini [Connection] Database, default the configuration's working database path.
    QString getDatabasePath() const;
    // Shows the login dialog when the server is exactly "localhost" and no file exists at
    // the configured path.
    void askDatabaseLocationIfMissing();
    void setDatabaseName(const QString &server, const QString &path);
    // The connect sequence: true when connected, the schema is current and the main tables
    // are open; otherwise the start-up error state tells why.
    bool connect(const QString &server, const QString &path);
    // False only when the table-format counter of the database is exhausted.
    bool checkTableFormats();
    bool archiveAndRebuild(bool resetVersion);
    bool openDatabase();
    void disconnectDatabase(bool commit);
    // The stored schema version; inserts 0 into an empty VERSION table; -1 when unreadable.
    int readSchemaVersion();
    bool isConnected() const { return m_mainDatabase.isAttached(); }
    // Whether the attachment is the main connection (not the scratch one nor another's).
    bool isMainConnection(const fb::Attachment *attachment) const
    {
        return attachment == &m_mainDatabase;
    }
    // Closes and reopens the main connection, committing its transaction first so that
    // statements run in it are kept.
    void reconnect();

    // Commit-retaining of the data set's connection, then a re-read of the data set, so a
    // post or delete is stored at once. A failed commit is rolled back (retaining), logged
    // and reported to the user.
    void Commit(Dataset *dataset);
    void commitConnection(int which);

    // Registry lookups: pure, they neither open nor check the component.
    Dataset *getTable(TableIndex index) const;
    Dataset *getQuery(TableIndex index) const;
    Dataset *getItemsTable(TableIndex index) const;
    // Components without an index, by object name ("Teksty", "Q_Bank", "wystawionePozycje"…).
    Dataset *component(const QString &name) const;
    DataSource *dataSource(const QString &name) const;
    UpdateSql updateObject(const QString &name) const;
    int tableCount() const { return int(m_tables.size()); }
    int queryCount() const { return int(m_queries.size()); }
    int updateObjectCount() const { return int(m_updateObjects.size()); }
    int dataSourceCount() const { return int(m_dataSources.size()); }

    // 1: the scratch connection; anything else the main one.
    fb::Attachment &connection(int which);
    fb::Transaction &transaction(int which);

    // List bindings of the document and vehicle lists.
    void detachListQuery(TableIndex index);
    void attachListQuery(TableIndex index);
    // Reloads the item preview wystawionePozycje with the rows of one document.
    void loadDocumentItems(const QString &table, const QString &keyColumn, const QString &value);
    // Empties the item preview (a list without a document shows no items), keeping its
    // columns.
    void clearDocumentItems();
    // Reads again the items of the document whose items could not be read last (the server
    // was away); nothing when the last reading succeeded.
    void reloadFailedDocumentItems();

    // The item-row handler's guard against its own writes.
    bool eventsEnabled() const { return m_eventsEnabled; }

    // How the main connection is opened: the server and file last named (setDatabaseName)
    // with the login the ini file gave then (see credentialsFor in the source), so the
    // connection in use is described even while the ini file holds another being tried.
    fb::ConnectionParams mainParams() const;
    // Whether the last connect failed because the server refused the login (a password
    // changed on the server, or mistyped): the connection window then asks for the password.
    bool lastLoginRefused() const { return m_loginRefused; }
    // After a connect the server refused for its login: tells the user and opens the
    // connection window with the cursor in the password. True when the window connected.
    bool askLoginAfterRefusal();

Q_SIGNALS:
    // A list query's current row changed while attached (after its own handling).
    void listScrolled(int tableIndex);
    void listAttached(int tableIndex);

private:
    struct ListBinding
    {
        TableIndex index;
        QString query;
        QString dataSource;
        void (TFormDatabase::*handler)(Dataset *);
    };

    // False (start-up error level 3 and its cause recorded) when the database at the path
    // is one the program must not change: another program's file, or one the engine cannot
    // open. A local file is looked at through a private copy and left untouched; the file
    // last accepted is known again by its header (databaseFileStamp) without a copy.
    bool acceptsDatabase(const QString &server, const QString &path);
    // Before the database is opened: a restore or repair cut short is finished or undone,
    // and the user told which. False (start-up error and cause recorded, the user told)
    // while another workstation replaces the database or the replacement cannot be finished.
    bool settleInterruptedReplacement(const QString &server, const QString &path);
    // False, after telling the user who is at it, when another workstation restores or
    // repairs the database this one has just attached to.
    bool outsideReplacement(const QString &server, const QString &path);
    void rememberAcceptedFile(const QString &stamp);
    // The main database as the user is told of it: the file, with its server when remote.
    QString mainFileName() const;
    // Why the main database could not be opened, in Polish.
    QString mainFailureReason(const std::exception &e) const;
    // Puts a fresh copy of the shipped scratch database in place of one that cannot be
    // opened. False when there is none to copy or the copy failed.
    bool replaceScratchDatabase(const QString &reason);
    void createComponents();
    Dataset *addTable(const QString &name, const QString &table, bool scratch);
    Dataset *addQuery(const QString &name, const QString &sql);
    void addDataSource(const QString &name, Dataset *dataset);
    void addUpdateObject(const QString &name, Dataset *query, const QString &table,
                         const QString &key, const QStringList &columns,
                         const QString &refreshSql = QString());
    void bindCommit(Dataset *dataset, bool afterPost);
    void setPersistentFields(Dataset *dataset, const QString &notation);
    void installItemHandlers();
    void openMainTable(const QString &name);
    void closeMainTable(const QString &name);
    fb::ConnectionParams scratchParams() const;
    static QString tableOfComponent(const QString &name);
    // Opens the main connection unless it is open, taking over the one opened early.
    void attachMainDatabase();
    static fb::TransactionOptions mainTransactionOptions();
    void openConnections();

    // Scroll handlers.
    void scrollDocument(Dataset *query, const QString &itemTable, const QString &keyColumn,
                        const QString &keyField, bool paidBox);
    void Q_FakturyAfterScroll(Dataset *query);
    void Q_ZakupoweAfterScroll(Dataset *query);
    void Q_InvoiceAdvanceAfterScroll(Dataset *query);
    void Q_Faktury_zalAfterScroll(Dataset *query);
    void Q_Faktury_proformaAfterScroll(Dataset *query);
    void Q_Faktury_expoAfterScroll(Dataset *query);
    void Q_ZagraniczneAfterScroll(Dataset *query);
    void Q_Faktury_korygAfterScroll(Dataset *query);
    void Q_Faktury_koryg_RRAfterScroll(Dataset *query);
    void Q_ZleceniaAfterScroll(Dataset *query);
    void Q_Faktury_zbiorczeAfterScroll(Dataset *query);
    void Q_PojazdAfterScroll(Dataset *query);
    void Q_NotyAfterScroll(Dataset *query);
    void Q_KPAfterScroll(Dataset *query);
    void DS_pozycjeDataChange(Field *field);
    const ListBinding *listBinding(TableIndex index) const;

    IConfiguration *m_configuration = nullptr;
    IIniFile *m_ini = nullptr;
    ILogging *m_logging = nullptr;
    IDataModuleEvents *m_events = nullptr;
    bool m_eventsEnabled = true;

    fb::Attachment m_mainDatabase;
    fb::Attachment m_tempDatabase;
    // A row another workstation holds changed and uncommitted is waited for, but not for
    // ever: after the lock time-out the read or write fails and says so.
    fb::Transaction m_transactionDataBase{m_mainDatabase, mainTransactionOptions()};
    fb::Transaction m_transactionTmpDataBase{m_tempDatabase};
    QString m_mainName;
    // Set by the failure of the last connect, see lastLoginRefused.
    mutable bool m_loginRefused = false;
    fb::ConnectionParams m_mainParams;

    // Every data set, owned here, by object name.
    std::map<QString, std::unique_ptr<Dataset>> m_components;
    std::map<QString, Dataset *> m_tables;
    std::map<QString, Dataset *> m_queries;
    std::map<QString, UpdateSql> m_updateObjects;
    std::map<QString, std::unique_ptr<DataSource>> m_dataSources;
    QHash<int, Dataset *> m_tableIndex;
    QHash<int, Dataset *> m_queryIndex;
    QHash<int, Dataset *> m_itemIndex;
    std::vector<ListBinding> m_lists;
    // The items table, key column and key of the document whose items could not be read.
    std::optional<std::array<QString, 3>> m_failedItems;
};

// The one data module, null before it is created and after it is destroyed.
TFormDatabase *dataModule();

bool connectDatabaseFromIni();
bool archiveAndRebuildDatabase(bool resetVersion);
// 1 gives the scratch connection, any other value the main one. Needs the data module.
fb::Attachment &getDatabaseConnection(int which);
Dataset *getDatabaseTable(TableIndex index);
Dataset *getDatabaseQuery(TableIndex index);
Dataset *getDatabaseItemsTable(TableIndex index);
void detachListQuery(TableIndex index);
void attachListQuery(TableIndex index);

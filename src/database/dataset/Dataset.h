#pragma once

#include "Field.h"
#include "FieldDef.h"
#include "UpdateSql.h"

#include <Transaction.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace fb {
class Attachment;
class Statement;
class Cursor;
struct NamedSql;
} // namespace fb

// A saved position: valid until the data set is closed or refreshed.
using Bookmark = QByteArray;

struct LocateOptions
{
    bool caseInsensitive = false;
    // The value matches a leading part of the field's text.
    bool partialKey = false;
};

enum class RowStatus { Unmodified, Modified, Inserted };

// The rows of one table or one query, read on demand and kept in memory, with a current
// row, typed fields and editing. A table posts through statements made from its primary
// key; a query through its UpdateSql. With cached updates, posts and deletes stay in
// memory until applyUpdates.
//
// Rows are fetched as navigation or a view needs them: opening reads one row, next()
// reads the following one, fetchMore() a batch; last(), recordCount() and a locate that
// finds nothing read everything. Count rows with SELECT COUNT(*) instead of recordCount
// when the rows themselves are not wanted.
//
// Every operation that fails throws fb::Error (the server's message, or ours such as
// "Field 'X' must have a value"); the state does not change then: a failed post leaves the
// row in edit or insert state.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(fb::Attachment *attachment = nullptr, fb::Transaction *transaction = nullptr,
                     QObject *parent = nullptr);
    ~Dataset() override;

    // Who watches the connections data sets read and write through: asked before a data set
    // uses its connection (it may attach it again, closing data sets, or throw when it cannot
    // be used now), and told when a use failed. `mayAttachAgain` is false while the data set
    // holds what was typed into it (an edit, changes not yet applied), which attaching again
    // would throw away.
    struct ConnectionWatch
    {
        std::function<void(const Dataset &dataset, bool mayAttachAgain)> beforeUse;
        std::function<void(const Dataset &dataset, const std::exception &failure)> failed;
    };
    static void setConnectionWatch(ConnectionWatch watch);

    // The connection and transaction the data set reads and writes in. A closed data
    // set only; opening starts the transaction when it is not active. When the
    // transaction ends (commit or rollback, not the retaining kinds) the data set closes.
    void setDatabase(fb::Attachment *attachment, fb::Transaction *transaction);
    fb::Attachment *attachment() const { return m_attachment; }
    fb::Transaction *transaction() const { return m_transaction; }

    // A table: reads SELECT * of it and writes through its primary key (or the row's
    // RDB$DB_KEY when it has none). Closes the data set.
    void setTableName(const QString &tableName);
    QString tableName() const { return m_tableName; }
    // Tables only: a condition on the rows read ("IDENT = :KEY", parameters from setParam),
    // so one row is found through an index instead of by reading the table; empty reads
    // every row. Closes the data set.
    void setTableFilter(const QString &condition);
    QString tableFilter() const { return m_tableFilter; }
    // Tables only: reads the rows that match condition (its ":NAME" parameters from params,
    // else from setParam) in place of the current ones and stands on the first; an empty
    // condition reads every row again. Fields, key information and prepared statements
    // stay, so a keyed lookup costs one indexed query. With onlyWhenFound set and no row
    // matching, nothing changes and false comes back. A closed data set is opened first;
    // an unposted edit is posted (or cancelled when unchanged) as by navigation.
    bool selectRows(const QString &condition, const QVariantMap &params, bool onlyWhenFound);
    // A query; ":NAME" parameters take the values of setParam. Closes the data set.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    bool isTable() const { return !m_tableName.isEmpty(); }
    // Tables only: the primary key's columns, known once the table has been opened; empty
    // for a table without one.
    QStringList keyFields() const { return m_keyFields; }

    // A parameter of the query, used from the next open or refresh.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams();

    void setUpdateSql(const UpdateSql &updateSql);
    UpdateSql updateSql() const { return m_updateSql; }

    // Persistent fields: the data set then exposes exactly these, in this order, and an
    // open fails when the result has no column for a data field. The Field objects stay
    // the same across close and open.
    void setFieldDefs(const QList<FieldDef> &defs);
    bool hasPersistentFields() const { return !m_fieldDefs.isEmpty(); }

    void setCachedUpdates(bool cached);
    bool cachedUpdates() const { return m_cachedUpdates; }
    // Forward only: prior() is refused and only the current row is kept in memory.
    void setUnidirectional(bool unidirectional);
    bool isUnidirectional() const { return m_unidirectional; }
    // Re-read the row from the database after each post (table: by its key; query: with
    // the refresh statement), so values made by the server show.
    void setRefreshAfterPost(bool refresh) { m_refreshAfterPost = refresh; }
    bool refreshAfterPost() const { return m_refreshAfterPost; }

    void open();
    // Drops the rows, pending cached updates and an unposted edit.
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Re-runs the query and returns to the same row (by key for tables, else by number).
    // With pending cached updates nothing is re-read, so they are not lost.
    void refresh();
    // Asks the watch whether the connection can be used now, as a read does first (attaching
    // a lost one again where it may). Throws when it cannot: a list about to be closed and
    // read anew keeps its rows instead.
    void checkConnection();
    // Re-reads the current row from the database.
    void refreshRecord();
    // Tables only: deletes every row of the table in the transaction (pending cached
    // updates are dropped) and, when open, shows the now empty table.
    void emptyTable();

    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const;
    Field *findField(const QString &name) const;
    // Like findField, but throws "Field 'X' not found".
    Field *fieldByName(const QString &name) const;

    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_rows.empty(); }
    // All rows (reads the rest of the result); a forward-only data set counts those read.
    int recordCount();
    // 1-based number of the current row, 0 when there is none.
    int recNo() const;
    void setRecNo(int recNo);

    // The rows in memory, for views: they do not move the current row.
    int fetchedCount() const { return int(m_rows.size()); }
    bool isFetchedAll() const { return m_cursor == nullptr; }
    // Reads up to count more rows; returns how many came.
    int fetchMore(int count);
    int currentIndex() const { return m_pos; }
    QVariant valueAt(int row, int fieldIndex) const;
    RowStatus rowStatus(int row) const;

    // Editing of the current row.
    void edit();
    void insert();
    // A new row after the rows read so far (not necessarily after every row of the result).
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // A field has been set since edit or insert.
    bool isModified() const { return m_modified; }

    bool updatesPending() const;
    // Writes the cached deletes, changes and inserts in the transaction. On failure the
    // changes stay pending and the caller rolls the transaction back.
    void applyUpdates();
    // Forgets the cached changes and shows the rows as they were read.
    void cancelUpdates();

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &bookmark) const;
    void gotoBookmark(const Bookmark &bookmark);

    // Moves to the first row whose fields (names separated by ";") hold the values (one
    // value, or a QVariantList with one per field); stays put and returns false otherwise.
    bool locate(const QString &fieldNames, const QVariant &values,
                LocateOptions options = LocateOptions());

    // Used by Field.
    QVariant currentValue(int fieldIndex) const;
    QVariant originalValue(int fieldIndex) const;
    void setFieldValue(int fieldIndex, const QVariant &value);

Q_SIGNALS:
    void afterOpen();
    void afterClose();
    // The current row changed (navigation, locate, bookmark, insert, delete).
    void afterScroll();
    void afterPost();
    void afterDelete();
    void afterCancel();
    void stateChanged();
    // A field's value changed (field given), or the whole row did (nullptr): scrolling,
    // posting, cancelling.
    void dataChange(Field *field);

    // For views: changes of the rows in memory, in the order of QAbstractItemModel.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved();
    void rowChanged(int row);
    void aboutToReset();
    void resetDone();

private:
    struct Row
    {
        std::vector<QVariant> values;
        std::vector<QVariant> original;
        RowStatus status = RowStatus::Unmodified;
        quint64 id = 0;
        QByteArray dbKey;
    };
    struct DeletedRow
    {
        Row row;
        int position = 0;
    };

    void beforeUse();
    // Runs work that uses the connection and tells the watch when it fails; rethrows.
    template<class Work>
    auto watched(Work &&work) -> decltype(work());
    void checkActive() const;
    void checkBrowseMode();
    void checkCanModify() const;
    void requireDatabase() const;
    void loadTableInfo();
    QString selectSql() const { return selectSql(m_tableFilter); }
    QString selectSql(const QString &filter) const;
    std::unique_ptr<fb::Statement> takeSelect(const QString &sql);
    void keepSpareSelect(std::unique_ptr<fb::Statement> statement);
    void buildFields();
    void openCursor();
    int fetchBatch(int count);
    void fetchAll();
    Row makeRow(const fb::Cursor &cursor);
    void scrolled(int oldPos, bool force = false);
    void insertRow(int position);
    void removeRow(int position);
    fb::Statement &statement(const QString &sql);
    void bindFromRow(fb::Statement &st, const fb::NamedSql &named, const Row &row) const;
    QVariant paramValue(const QString &name, const Row &row) const;
    void writeRow(Row &row, bool inserting);
    void writeTableRow(Row &row, bool inserting);
    void deleteRow(const Row &row);
    void rereadRow(Row &row);
    bool rowMatches(const Row &row, const std::vector<Field *> &fields, const QVariantList &values,
                    LocateOptions options) const;
    void transactionEnding();
    void clearStatements();
    QString keyCondition(const Row &row, QVariantList &binds) const;

    fb::Attachment *m_attachment = nullptr;
    QPointer<fb::Transaction> m_transaction;
    QMetaObject::Connection m_endConnection;
    QString m_tableName;
    QString m_sql;
    QString m_tableFilter;
    QHash<QString, QVariant> m_params;
    UpdateSql m_updateSql;
    QList<FieldDef> m_fieldDefs;
    bool m_cachedUpdates = false;
    bool m_unidirectional = false;
    bool m_refreshAfterPost = false;

    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<Row> m_rows;
    std::vector<DeletedRow> m_deleted;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    int m_discarded = 0;
    bool m_modified = false;
    Row m_backup;
    quint64 m_nextId = 1;
    bool m_fetching = false;

    std::unique_ptr<fb::Statement> m_select;
    std::unique_ptr<fb::Cursor> m_cursor;
    int m_dbKeyColumn = -1;
    // Key and computed columns of the table, read from the system tables once per
    // connection and schema change (see fb::Attachment::schemaGeneration).
    QStringList m_keyFields;
    QStringList m_computedFields;
    bool m_tableInfoLoaded = false;
    quint64 m_tableInfoGeneration = 0;
    // Prepared SELECTs of other conditions, by their text, kept while the data set is open
    // so going back and forth between keyed lookups prepares nothing.
    std::map<QString, std::unique_ptr<fb::Statement>> m_spareSelects;
    // The schema generation the open statements and fields were made in.
    quint64 m_openGeneration = 0;
    std::map<QString, std::unique_ptr<fb::Statement>> m_statements;
};

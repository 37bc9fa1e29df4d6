#pragma once

#include "TableIndex.h"

#include <ReleaseDeleter.h>

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

class Dataset;
class QIODevice;
class QImage;

// Locate options: 1 letter case ignored; 2 letter case ignored and the value matches a
// leading part of the field; anything else an exact match.
enum LocateOption { LocateExact = 0, LocateCaseInsensitive = 1, LocatePartial = 2 };

// A cursor over one data set of the data module, and the static operations through which
// the program reaches the database. No operation lets a database failure through as an
// exception except append, edit, refresh, saveBookmark, gotoBookmark, reopenQuery and
// reopenTable: failures are logged ("Class::operation message", SQL operations add
// " >> SQL: " and the statement) and give a neutral value (false, 0, empty text, 0.0, the
// date value 1.0, null). All cursors over one TableIndex move the same rows.
class DataAccessI
{
public:
    virtual void release() = 0;
    virtual void append() = 0;
    virtual void edit() = 0;
    // A failure is logged and the user sees message 65; the row stays in edit state.
    virtual void post() = 0;
    // A failure is logged and the user sees message 113.
    virtual void deleteRecord() = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual void last() = 0;
    virtual bool eof() = 0;
    virtual int count() = 0;
    virtual bool hasRecords() = 0;
    virtual void refresh() = 0;
    // Tables: deletes every row, then shows the empty table; failures are swallowed.
    virtual void emptyTable() = 0;
    // A read-only stream over a blob field, owned by the caller; null on failure.
    virtual std::unique_ptr<QIODevice> createBlobStream(const QString &field) = 0;
    virtual bool locate(const QString &field, const QString &value, int options) = 0;
    virtual bool isEditing() = 0;
    virtual void clearField(const QString &field) = 0;
    virtual QString getString(const QString &field, bool logError = true) = 0;
    virtual int getInt(const QString &field, bool logError = true) = 0;
    // True when the field's integer value is greater than 0.
    virtual bool getBool(const QString &field, bool logError = true) = 0;
    virtual double getDouble(const QString &field, bool logError = true) = 0;
    // Days since 30 December 1899 with the time as fraction; NULL gives 0, failure 1.0.
    virtual double getDate(const QString &field) = 0;
    // With trim, characters with codes 0..32 are removed from both ends first.
    virtual void setString(const QString &field, const QString &value, bool trim = false,
                           bool logError = true)
        = 0;
    virtual void setInt(const QString &field, int value, bool logError = true) = 0;
    virtual void setBool(const QString &field, bool value) = 0;
    // Writes the value truncated toward zero as a 64-bit integer.
    virtual void setLargeInt(const QString &field, double value) = 0;
    virtual void setDouble(const QString &field, double value) = 0;
    virtual void setDate(const QString &field, double serial) = 0;
    // A null picture does nothing; otherwise its PNG bytes go into the blob.
    virtual void setImage(const QString &field, const QImage *picture) = 0;
    virtual void setImage(const QString &field, QIODevice *stream) = 0;
    virtual void saveBookmark() = 0;
    virtual void gotoBookmark() = 0;
    virtual ~DataAccessI() = default;

    using Ptr = ReleasePtr<DataAccessI>;

    // A cursor over the main table of the index, opening it when the database is usable.
    static Ptr openTableAccess(TableIndex index, bool closeOnDestroy);
    // A cursor over the item table of a document kind 0..10; releasing it closes the table.
    static Ptr openItemsTableAccess(TableIndex kind);
    // With SQL: null unless the database is usable and openQuery succeeds. Without SQL: the
    // query in its current state. ":NAME" parameters take their values from params.
    static Ptr openQueryAccess(TableIndex index, const QString &sql, bool closeOnDestroy,
                               const QVariantMap &params = QVariantMap());
    // The query now holds the SQL, is open and stands on its first row.
    static bool openQuery(TableIndex index, const QString &sql,
                          const QVariantMap &params = QVariantMap());
    // Runs one statement on the dynamic query without committing; with reconnect the main
    // connection is reopened afterwards. Failures are error lines or, when logAsError is
    // false (an expected answer), debug lines.
    static bool useDynamic(const QString &sql, bool reconnect, bool logAsError,
                           const QVariantMap &params = QVariantMap());
    static bool exists(const QString &sql, const QVariantMap &params = QVariantMap());
    // The number of rows of a SELECT, counted by the server (COUNT(*)).
    static int countRows(const QString &sql, const QVariantMap &params = QVariantMap());
    static void reopenQuery(TableIndex index);
    static void reopenTable(TableIndex index);
    // Tables find the row with a keyed SELECT, so an index serves and nothing else is read.
    static bool locateInTable(TableIndex index, const QString &field, const QString &value,
                              int options);
    static bool locateInQuery(TableIndex index, const QString &field, const QString &value,
                              int options);
    static bool locateInternal(Dataset *dataset, const QString &field, const QString &value,
                               int options);
    static QString itemsTableName(TableIndex kind);
    // 1: the scratch connection; anything else the main one.
    static void commitDatabase(int which);
    static int readSchemaVersion();
    static bool connect(const QString &server, const QString &path);
    static void disconnect(bool commit);
    static void reconnect();
    static QString getDatabasePath();
    static QString getServerName();
    static bool isConnected();
};

// The one implementation of DataAccessI.
class DataAccess : public DataAccessI
{
public:
    DataAccess(Dataset *dataset, bool closeOnDestroy);
    ~DataAccess() override;

    void release() override;
    void append() override;
    void edit() override;
    void post() override;
    void deleteRecord() override;
    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    bool eof() override;
    int count() override;
    bool hasRecords() override;
    void refresh() override;
    void emptyTable() override;
    std::unique_ptr<QIODevice> createBlobStream(const QString &field) override;
    bool locate(const QString &field, const QString &value, int options) override;
    bool isEditing() override;
    void clearField(const QString &field) override;
    QString getString(const QString &field, bool logError = true) override;
    int getInt(const QString &field, bool logError = true) override;
    bool getBool(const QString &field, bool logError = true) override;
    double getDouble(const QString &field, bool logError = true) override;
    double getDate(const QString &field) override;
    void setString(const QString &field, const QString &value, bool trim = false,
                   bool logError = true) override;
    void setInt(const QString &field, int value, bool logError = true) override;
    void setBool(const QString &field, bool value) override;
    void setLargeInt(const QString &field, double value) override;
    void setDouble(const QString &field, double value) override;
    void setDate(const QString &field, double serial) override;
    void setImage(const QString &field, const QImage *picture) override;
    void setImage(const QString &field, QIODevice *stream) override;
    void saveBookmark() override;
    void gotoBookmark() override;

    Dataset *dataset() const { return m_dataset; }

private:
    Dataset *m_dataset;
    QByteArray m_bookmark;
    bool m_closeOnDestroy;
    // A step through the rows that failed (the connection lost under it): the rows end
    // there, so a loop over them stops instead of asking for the same row for ever.
    bool m_stepFailed = false;
};

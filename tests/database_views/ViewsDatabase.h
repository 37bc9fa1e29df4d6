#pragma once

#include <TempDataFolder.h>

#include <Attachment.h>
#include <Transaction.h>
#include <ViewCreation.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// A working database in a throwaway folder and a schema executor over its connection.
// Either a copy of the built template (the real tables of the current schema, as the
// program's own upgrade leaves them) or a new database holding only the document tables
// with the columns the reporting views read, where a table can be left out.
class ViewsDatabase : public ISchemaExecutor
{
public:
    struct TemplateCopy
    {};

    // A copy of the template with the 45 views its upgrade made. Throws fb::Error when the
    // copy cannot be opened.
    explicit ViewsDatabase(TemplateCopy);
    // The hand-made database; leaveOut: tables not to create (to make a view fail).
    explicit ViewsDatabase(const QStringList &leaveOut = {});
    ~ViewsDatabase() override;

    // Runs one statement with bound parameters and commits it; throws fb::Error.
    void run(const QString &sql, const QVariantList &parameters = {});
    // All rows of a SELECT; throws fb::Error.
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &parameters = {});
    // The first column of the first row, a null QVariant when there is none.
    QVariant value(const QString &sql, const QVariantList &parameters = {});

    QStringList userViews();
    // The columns of a table or view in their order.
    QStringList columnsOf(const QString &relation);

    int reconnects() const { return m_reconnects; }

    bool execute(const QString &sql, QString &message) override;
    bool selectTexts(const QString &sql, const QStringList &parameters, QStringList &values,
                     QString &message) override;
    bool reconnect(QString &message) override;

private:
    TempDataFolder m_folder;
    fb::ConnectionParams m_params;
    fb::Attachment m_attachment;
    fb::Transaction m_transaction{m_attachment};
    int m_reconnects = 0;
};

#include "ViewRenewal.h"

#include "ReportIndexes.h"
#include "UpgradeContext.h"
#include "ViewCreation.h"

#include <QHash>

namespace {

// The text without white space and without a closing semicolon: the server keeps a view's
// text from its SELECT on, with the line breaks the statement had.
QString comparable(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            result += c;
    }
    while (result.endsWith(QLatin1Char(';')))
        result.chop(1);
    return result;
}

} // namespace

bool reportViewsNeedRenewal(IUpgradeContext &db)
{
    QList<QStringList> rows;
    if (!db.selectRows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), RDB$VIEW_SOURCE "
                                      "FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL AND "
                                      "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                       {}, rows))
        return false;
    QHash<QString, QString> stored;
    for (const QStringList &row : rows)
        stored.insert(row.value(0), comparable(row.value(1)));

    // The texts the views should have are those the database's keys allow now: a key made
    // or dropped since the views were made changes them.
    QList<QStringList> keyedRows;
    if (!db.selectRows(keyedInvoiceTablesQuery(), {}, keyedRows))
        return false;
    QStringList keyed;
    for (const QStringList &row : keyedRows)
        keyed << row.value(0);
    const ViewTexts texts = viewTextsForKeyedTables(keyed);

    int present = 0;
    bool differs = false;
    for (const ReportViewDefinition &view : reportViews()) {
        const auto found = stored.constFind(view.name);
        if (found == stored.constEnd()) {
            differs = true;
            continue;
        }
        ++present;
        // The statement holds the CREATE VIEW line and the column list before the text the
        // server keeps.
        if (found->isEmpty() || !comparable(view.statement(texts)).endsWith(*found))
            differs = true;
    }
    // The procedures over the views are made with them: one missing or of another text
    // calls for the renewal too.
    QList<QStringList> procedureRows;
    if (!db.selectRows(QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE "
                                      "FROM RDB$PROCEDURES"),
                       {}, procedureRows))
        return false;
    QHash<QString, QString> procedures;
    for (const QStringList &row : procedureRows)
        procedures.insert(row.value(0), comparable(row.value(1)));
    for (const ReportProcedureDefinition &procedure : reportProcedures()) {
        const auto found = procedures.constFind(procedure.name);
        // The server keeps the text from the body on.
        if (found == procedures.constEnd() || found->isEmpty()
            || !comparable(procedure.statement()).endsWith(*found))
            differs = true;
    }
    return present > 0 && differs;
}

bool renewReportViews(IUpgradeContext &db)
{
    db.dropAllViews();
    ensureReportIndexes(db); // a missing index slows the reports but breaks nothing
    const bool created = db.createViews();
    if (created)
        db.reconnect();
    return created;
}

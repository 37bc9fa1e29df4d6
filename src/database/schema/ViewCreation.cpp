/*
 * Creates and drops the reporting views and the e-invoice procedures of the database. One ordered
 * list, built on first use, holds each view's name, its group from 1 to 5 and a function that
 * yields its SQL; the group functions walk that list and run the statements. Before that,
 * createViews decides from the unique indexes on the invoice tables which variant of the texts to
 * use, and ensures that the columns, sequence and triggers for the storage order exist. Dropping
 * goes the other way round: procedures first, then each view after the views that depend on it.
 * Errors are logged where they occur, and a reconnect serves to commit what was done.
 */
#include "ViewCreation.h"

#include "OlderRrCorrectionMark.h"
#include "ReportViews.h"

#include <ILogging.h>

namespace {

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The order of the calls is the order of creation. A view has to stand after those it reads, so
// V_REJESTR_FAKTUR_VATN comes before V_REJESTR_FAKTUR_VAT_S, which is built over it; the group
// numbers rise along the list for the same reason.
std::vector<ReportViewDefinition> buildOrder()
{
    using namespace ViewSql;
    std::vector<ReportViewDefinition> views;
    // A view with one text.
    auto add = [&views](const char *name, int group, std::function<QString()> statement) {
        // Wraps a function without parameters so that it fits the common signature; the ViewTexts
        // argument is accepted and ignored, so such a view has the same SQL in both variants.
        views.push_back({text(name), group, [statement](ViewTexts) {
                             return statement();
                         }});
    };
    // A view with a keyed text besides the plain one.
    auto addKeyed
        = [&views](const char *name, int group, std::function<QString(ViewTexts)> statement) {
              views.push_back({text(name), group, std::move(statement)});
          };
    // Returns a function and builds no SQL yet; the text is made when the view is created. The
    // pointers are captured as they are, so the arguments must be string literals.
    auto itemRate = [](const char *view, const char *items, const char *key) {
        return [=] {
            return createItemRateView(text(view), text(items), text(key));
        };
    };
    auto rateSum = [](const char *view, const char *itemView) {
        return [=] {
            return createRateSumView(text(view), text(itemView));
        };
    };

    // Sales registers.
    add("V_REJESTR_FAKTUR_ZAL_DANE", 1, createAdvanceInvoiceDataView);
    // The name is given twice, once for the list and once for the SQL text. The two must agree,
    // since the list would otherwise name a view that the statement does not create.
    add("V_REJESTR_FAKTUR_VATN", 1,
        itemRate("V_REJESTR_FAKTUR_VATN", "WYST_POZYCJE", "NR_FAKTURY"));
    add("V_REJESTR_FAKTUR_VAT_S", 1, rateSum("V_REJESTR_FAKTUR_VAT_S", "V_REJESTR_FAKTUR_VATN"));
    // This view and its JPK twin below come from the same function and differ in the name and the
    // flag, so a change to that function reaches both.
    addKeyed("V_REJESTR_FAKTUR_VAT_SUMAN", 1, [](ViewTexts texts) {
        return createSalesRegisterView(text("V_REJESTR_FAKTUR_VAT_SUMAN"), true, texts);
    });
    addKeyed("V_REJESTR_FAKTUR_VAT_SUMAN_JPK", 1, [](ViewTexts texts) {
        return createSalesRegisterView(text("V_REJESTR_FAKTUR_VAT_SUMAN_JPK"), false, texts);
    });
    add("V_REG_ADVANCE_ITEMS", 1,
        itemRate("V_REG_ADVANCE_ITEMS", "INVOICE_ADVANCE_ITEMS", "NR_FAKTURY"));
    add("V_REG_ADVANCE_ITEMS_SUM", 1, rateSum("V_REG_ADVANCE_ITEMS_SUM", "V_REG_ADVANCE_ITEMS"));
    add("V_REG_ADVANCES_SUM", 1, createAdvancePaymentsSumView);
    add("V_REG_ADVANCE_FINAL", 1,
        [] { return createFinalAdvanceRegisterView(text("V_REG_ADVANCE_FINAL"), true); });
    add("V_REG_ADVANCE_FINAL_JPK", 1,
        [] { return createFinalAdvanceRegisterView(text("V_REG_ADVANCE_FINAL_JPK"), false); });
    add("V_REG_ADVANCE", 1, [] { return createAdvanceRegisterView(text("V_REG_ADVANCE"), true); });
    add("V_REG_ADVANCE_JPK", 1,
        [] { return createAdvanceRegisterView(text("V_REG_ADVANCE_JPK"), false); });
    add("V_REJESTR_FAKTUR_EXP", 1,
        itemRate("V_REJESTR_FAKTUR_EXP", "WYST_POZYCJE_EXPO", "NR_FAKTURY"));
    add("V_REJESTR_FAKTUR_EXP_S", 1, rateSum("V_REJESTR_FAKTUR_EXP_S", "V_REJESTR_FAKTUR_EXP"));
    add("V_REJESTR_FAKTUR_EXP_SUMA", 1,
        [] { return createExportRegisterView(text("V_REJESTR_FAKTUR_EXP_SUMA"), true); });
    add("V_REJESTR_FAKTUR_EXP_SUMA_JPK", 1,
        [] { return createExportRegisterView(text("V_REJESTR_FAKTUR_EXP_SUMA_JPK"), false); });
    add("V_REJESTR_FAKTUR_ZAGR_SUMA", 1,
        [] { return createForeignRegisterView(text("V_REJESTR_FAKTUR_ZAGR_SUMA"), true); });
    add("V_REJESTR_FAKTUR_ZAGR_SUMA_JPK", 1,
        [] { return createForeignRegisterView(text("V_REJESTR_FAKTUR_ZAGR_SUMA_JPK"), false); });
    add("V_REJESTR_FAKTUR_ZAL", 1,
        itemRate("V_REJESTR_FAKTUR_ZAL", "WYST_POZYCJE_ZAL", "NR_FAKTURY"));
    add("V_REJESTR_FAKTUR_ZAL_S", 1, rateSum("V_REJESTR_FAKTUR_ZAL_S", "V_REJESTR_FAKTUR_ZAL"));
    // A final invoice's register row takes off its advances as their corrections left them.
    add("V_REJESTR_FKTR_KORYGUJACYCHN", 1,
        itemRate("V_REJESTR_FKTR_KORYGUJACYCHN", "WYST_POZYCJE_KORYG", "NR_F_KORYG"));
    add("V_REJESTR_FKTR_KORYGUJACYCH_S", 1,
        rateSum("V_REJESTR_FKTR_KORYGUJACYCH_S", "V_REJESTR_FKTR_KORYGUJACYCHN"));
    add("V_REJESTR_FAKTUR_ZAL_SUMAN_DOC", 1, createAdvanceInvoiceDocumentView);
    add("V_REJESTR_FAKTUR_ZAL_SUMAN", 1, createAdvanceInvoiceRegisterView);
    add("V_REJESTR_FKTR_KOR_SUMN", 1,
        [] { return createCorrectionRegisterView(text("V_REJESTR_FKTR_KOR_SUMN"), true); });
    add("V_REJESTR_FKTR_KOR_SUMN_JPK", 1,
        [] { return createCorrectionRegisterView(text("V_REJESTR_FKTR_KOR_SUMN_JPK"), false); });
    // Passed directly, since this function already takes the ViewTexts argument.
    addKeyed("V_REJESTR_FAKTUR_ALL_SUMAN", 1, createAllSalesRegisterView);
    add("V_REG_ADVANCE_KSEF", 1, createAdvanceKsefRegisterView);

    // Purchase registers.
    add("V_REJESTR_FAKTUR_ZAK", 2, createPurchaseItemRateView);
    add("V_REJESTR_FAKTUR_ZAK_S", 2, createPurchaseRateSumView);
    add("V_REJESTR_FAKTUR_ZAK_SUMA", 2, createPurchaseRegisterView);
    add("V_REJESTR_FKTR_ZAK_KOR", 2, createPurchaseCorrectionItemRateView);
    add("V_REJESTR_FKTR_ZAK_KOR_S", 2, createPurchaseCorrectionRateSumView);
    add("V_REJESTR_FKTR_ZAK_KOR_SUM", 2, createPurchaseCorrectionRegisterView);
    add("V_REJESTR_FAKTUR_ZAK_ALL", 2, createAllPurchaseRegisterView);

    // Statements and the ledger.
    add("V_ZESTAWIENIE_FAKTUR_VAT", 3, createSalesStatementView);
    add("V_ZESTAWIENIE_FAKTUR_ZALK", 3, createAdvanceStatementView);
    add("V_ZESTAWIENIE_FKTR_KORYGUJACYCH", 3, createCorrectionStatementView);
    add("V_ZESTAWIENIE_FAKTUR_ALL", 3, createAllSalesStatementView);
    add("V_ZESTAWIENIE_FAKTUR_ZAK", 3, createPurchaseStatementView);
    add("V_PKPIR", 3, createPkpirView);

    // JPK views.
    addKeyed("V_JPK_FA", 4, createJpkFaView);
    add("V_JPK_FA_POSITIONS", 4, createJpkFaPositionsView);
    add("V_JPK_FA_POSITIONS_ZAL", 4, createJpkFaAdvancePositionsView);
    add("V_INVOICE_ADVANCE_ALL", 4, createInvoiceAdvanceAllView);

    // E-invoice views.
    addKeyed("V_E_INVOICES", 5, createEInvoicesView);
    add("V_E_INVOICES_ITEMS", 5, createEInvoiceItemsView);
    return views;
}

bool createGroup(ISchemaExecutor &db, int group, ViewTexts texts)
{
    // Walks the whole list and takes the matching entries in their order. The statement is built
    // only for a view of the wanted group, and the first failure ends the walk; views created
    // before it are not dropped here.
    for (const ReportViewDefinition &view : reportViews()) {
        if (view.group == group && !execSql(db, view.statement(texts)))
            return false;
    }
    return true;
}

// Must name the same tables as the IN list of keyedInvoiceTablesQuery: a table added only here
// would never be found in the result, and the texts would stay Plain for good.
const char *const kKeyedTables[] = {"FAKTURY", "FAKTURY_ZAL"};

} // namespace

const std::vector<ReportViewDefinition> &reportViews()
{
    static const std::vector<ReportViewDefinition> views = buildOrder();
    return views;
}

const std::vector<ReportProcedureDefinition> &reportProcedures()
{
    // These are created after all views and dropped before them, because a procedure that reads a
    // view keeps that view from being dropped.
    static const std::vector<ReportProcedureDefinition> procedures{
        {QStringLiteral("P_E_INVOICE"), ViewSql::createEInvoiceProcedure},
        {QStringLiteral("P_E_INVOICE_ITEMS"), ViewSql::createEInvoiceItemsProcedure},
    };
    return procedures;
}

bool createReportProcedures(ISchemaExecutor &db)
{
    // Stops at the first procedure that cannot be created and reports this to createViews, whose
    // own result is then false.
    for (const ReportProcedureDefinition &procedure : reportProcedures()) {
        if (!execSql(db, procedure.statement()))
            return false;
    }
    return true;
}

void dropReportProcedures(ISchemaExecutor &db)
{
    QStringList present;
    QString message;
    // Reads which procedures exist, so that a database without them causes no failing DROP and no
    // misleading error in the log. If the list cannot be read, nothing is dropped.
    if (!db.selectTexts(QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES"), {},
                        present, message)) {
        getLogging()->error(QStringLiteral("dropReportProcedures ") + message);
        return;
    }
    bool dropped = false;
    for (const ReportProcedureDefinition &procedure : reportProcedures()) {
        if (!present.contains(procedure.name))
            continue;
        const QString sql = QStringLiteral("DROP PROCEDURE ") + procedure.name;
        // A failed drop is logged and the loop goes on, so one procedure that cannot be dropped
        // does not hold back the other.
        if (db.execute(sql, message))
            dropped = true;
        else
            getLogging()->error(QStringLiteral("dropReportProcedures ") + message
                                + QStringLiteral(" >> SQL: ") + sql);
    }
    // Commits the drops by reconnecting, and leaves the connection alone when nothing was dropped.
    if (dropped && !db.reconnect(message))
        getLogging()->error(QStringLiteral("dropReportProcedures ") + message);
}

bool execSql(ISchemaExecutor &db, const QString &sql)
{
    QString message;
    // Neither commits nor rolls back; the caller decides when the work is kept.
    if (db.execute(sql, message))
        return true;
    getLogging()->error(QStringLiteral("execSql ") + message);
    return false;
}

// Returns the invoice tables in which NR_FAKTURY alone is unique. A unique index over NR_FAKTURY
// and a second column has a segment count of 2 and does not count, because the number could then
// still repeat. DISTINCT keeps a table with two fitting indexes from appearing twice.
QString keyedInvoiceTablesQuery()
{
    // An expression index has no segments; an inactive one (flag 1) does not hold the rule.
    return QStringLiteral(
        "SELECT DISTINCT TRIM(I.RDB$RELATION_NAME) FROM RDB$INDICES I "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE I.RDB$RELATION_NAME IN ('FAKTURY', 'FAKTURY_ZAL') AND I.RDB$UNIQUE_FLAG = 1 "
        "AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 AND I.RDB$SEGMENT_COUNT = 1 "
        "AND I.RDB$EXPRESSION_BLR IS NULL AND TRIM(S.RDB$FIELD_NAME) = 'NR_FAKTURY'");
}

// Both tables must be in the list: with only FAKTURY the answer is Plain. It works on the names
// alone and needs no database, and tables that are not asked for do no harm.
ViewTexts viewTextsForKeyedTables(const QStringList &keyedTables)
{
    for (const char *table : kKeyedTables) {
        if (!keyedTables.contains(QLatin1String(table)))
            return ViewTexts::Plain;
    }
    return ViewTexts::Keyed;
}

ViewTexts chooseViewTexts(ISchemaExecutor &db)
{
    QStringList keyed;
    QString message;
    // An unreadable catalogue is no reason to stop: the views can still be created with the texts
    // that need no key.
    if (!db.selectTexts(keyedInvoiceTablesQuery(), {}, keyed, message)) {
        getLogging()->error(QStringLiteral("createViews the keys of the invoice tables could not "
                                           "be read, the views get the texts that do not need "
                                           "them: ")
                            + message);
        return ViewTexts::Plain;
    }
    if (viewTextsForKeyedTables(keyed) == ViewTexts::Keyed)
        return ViewTexts::Keyed;
    // Gathers the names for the log alone; the decision has already fallen. If only FAKTURY has
    // its key, the message names FAKTURY_ZAL.
    QStringList missing;
    for (const char *table : kKeyedTables) {
        if (!keyed.contains(QLatin1String(table)))
            missing << QString::fromLatin1(table);
    }
    getLogging()->error(QStringLiteral("createViews ") + missing.join(QStringLiteral(", "))
                        + QStringLiteral(" without an active unique index on NR_FAKTURY alone: "
                                         "the reporting views get the texts that do not need it "
                                         "(the register, JPK and e-invoice reads are slower)"));
    return ViewTexts::Plain;
}

bool createSalesRegisterViews(ISchemaExecutor &db, ViewTexts texts)
{
    return createGroup(db, 1, texts);
}

bool createPurchaseRegisterViews(ISchemaExecutor &db, ViewTexts texts)
{
    return createGroup(db, 2, texts);
}

bool createStatementViews(ISchemaExecutor &db, ViewTexts texts)
{
    return createGroup(db, 3, texts);
}

bool createJpkViews(ISchemaExecutor &db, ViewTexts texts)
{
    return createGroup(db, 4, texts);
}

bool createEInvoiceViews(ISchemaExecutor &db, ViewTexts texts)
{
    return createGroup(db, 5, texts);
}

bool createViews(ISchemaExecutor &db)
{
    // The overload with two arguments does the work; the variant is chosen once here, so all
    // groups of one run get the same texts.
    return createViews(db, chooseViewTexts(db));
}

// Gives FAKTURY_ZAL and FAKTURY_KORYG a column that numbers their rows in the order of insertion.
// It first reads what is there and adds only what is missing, so it can run before each creation
// of the views and can finish a run that stopped halfway.
bool ensureStorageOrder(ISchemaExecutor &db)
{
    const QString column = QString::fromLatin1(kStoredOrderColumn);
    const QString sequence = QStringLiteral("SEQ_STORED_ORDER");
    QString message;
    // Captures message by reference, so it logs the error of the call that has just failed. It
    // returns false in order that a caller can log and leave in one statement.
    auto fail = [&message](const QString &what) {
        getLogging()->error(QStringLiteral("ensureStorageOrder ") + what + QStringLiteral(": ")
                            + message);
        return false;
    };
    // Holds the names of the tables that already have the column, not the names of columns.
    QStringList present;
    if (!db.selectTexts(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATION_FIELDS "
                                       "WHERE RDB$FIELD_NAME = ?"),
                        {column}, present, message))
        return fail(QStringLiteral("the tables' columns could not be read"));
    QStringList sequences;
    if (!db.selectTexts(QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                       "WHERE RDB$GENERATOR_NAME = ?"),
                        {sequence}, sequences, message))
        return fail(QStringLiteral("the sequences could not be read"));
    QStringList triggers;
    // STARTING WITH takes the underscores literally, whereas LIKE would read each of them as a
    // wildcard for one character.
    if (!db.selectTexts(QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE "
                                       "RDB$TRIGGER_NAME STARTING WITH 'STORED_ORDER_'"),
                        {}, triggers, message))
        return fail(QStringLiteral("the triggers could not be read"));

    bool changed = false;
    for (const char *name : {"FAKTURY_ZAL", "FAKTURY_KORYG"}) {
        const QString table = QString::fromLatin1(name);
        if (present.contains(table))
            continue;
        // The column is added without a default, so rows stored earlier keep NULL in it; only
        // later inserts get a number from the trigger.
        if (!db.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + column
                            + QStringLiteral(" BIGINT"),
                        message))
            return fail(table + QStringLiteral(" got no column ") + column);
        changed = true;
    }
    // Both tables draw from this one sequence, so their numbers do not collide and can be
    // compared: an advance invoice that gets 7 and a correction stored next with 8 show which came
    // first.
    if (sequences.isEmpty()) {
        if (!db.execute(QStringLiteral("CREATE SEQUENCE ") + sequence, message))
            return fail(QStringLiteral("no sequence ") + sequence);
        changed = true;
    }
    // The columns and the sequence are committed before a trigger can name them.
    if (changed && !db.reconnect(message))
        return fail(QStringLiteral("the new column could not be committed"));
    bool triggered = false;
    // A second pass over the same tables, apart from the first because the commit has to lie
    // between the columns and the triggers that use them.
    for (const char *name : {"FAKTURY_ZAL", "FAKTURY_KORYG"}) {
        const QString table = QString::fromLatin1(name);
        const QString trigger = QStringLiteral("STORED_ORDER_") + table;
        if (triggers.contains(trigger))
            continue;
        // The trigger fills the column only when the insert leaves it NULL, so a row written with
        // its number, as when rows are copied over, keeps it.
        if (!db.execute(
                QStringLiteral("CREATE TRIGGER ") + trigger + QStringLiteral(" FOR ") + table
                    + QStringLiteral(" ACTIVE BEFORE INSERT POSITION 0 AS BEGIN IF (NEW.") + column
                    + QStringLiteral(" IS NULL) THEN NEW.") + column
                    + QStringLiteral(" = NEXT VALUE FOR ") + sequence + QStringLiteral("; END"),
                message))
            return fail(table + QStringLiteral(" got no trigger ") + trigger);
        triggered = true;
    }
    // Needed only when a trigger was created; a database that has everything passes through
    // without a reconnect.
    if (triggered && !db.reconnect(message))
        return fail(QStringLiteral("the triggers could not be committed"));
    return true;
}

bool createViews(ISchemaExecutor &db, ViewTexts texts)
{
    // The order matters: the storage column and the correction mark are prepared before the views,
    // the groups run from 1 to 5, and the procedures come last. As the parts are joined by &&, a
    // failure skips all that follow it.
    const bool created = ensureStorageOrder(db) && OlderRrCorrectionMark::ensure(db)
                         && createSalesRegisterViews(db, texts)
                         && createPurchaseRegisterViews(db, texts)
                         && createStatementViews(db, texts) && createJpkViews(db, texts)
                         && createEInvoiceViews(db, texts) && createReportProcedures(db);
    // The views exist for other readers only once the connection has kept them, so a
    // failed reconnection is a failed creation.
    QString message;
    // Runs after a failure too, so the connection is renewed in either case; the function then
    // still returns false through created.
    if (!db.reconnect(message)) {
        getLogging()->error(QStringLiteral("createViews ") + message);
        return false;
    }
    return created;
}

// Lists the views that are not part of the system catalogue. A failed read gives an empty list,
// which the caller cannot tell from a database without views except by the log.
QStringList listUserViews(ISchemaExecutor &db)
{
    QStringList names;
    QString message;
    if (!db.selectTexts(QStringLiteral("select rdb$relation_name from rdb$relations"
                                       " where rdb$view_blr is not null"
                                       " and (rdb$system_flag is null or rdb$system_flag = 0)"),
                        {}, names, message)) {
        getLogging()->error(QStringLiteral("listUserViews ") + message);
        return {};
    }
    return names;
}

// Works depth first: for V_REJESTR_FAKTUR_VATN it finds the rate-sum view built over it, drops
// what depends on that one, then that one, and at last the view itself. The same function is
// called for each dependant, so chains of any length are followed.
void dropViewWithDependants(ISchemaExecutor &db, const QString &viewName)
{
    // A procedure over the view keeps it from being dropped.
    QStringList procedures;
    QString message;
    if (!db.selectTexts(
            QStringLiteral("SELECT DISTINCT RDB$DEPENDENT_NAME FROM RDB$DEPENDENCIES"
                           " WHERE RDB$DEPENDED_ON_NAME = ? AND RDB$DEPENDENT_TYPE = 5"),
            {viewName}, procedures, message)) {
        getLogging()->error(QStringLiteral("dropViewWithDependants ") + message);
    } else if (!procedures.isEmpty()) {
        // Drops all report procedures at once and not just those found. In deeper calls the query
        // no longer finds them, so this is usually done once.
        dropReportProcedures(db);
    }
    // The whole list is read before anything is dropped: each DROP reconnects.
    QStringList dependants;
    if (!db.selectTexts(
            QStringLiteral("SELECT DISTINCT RDB$DEPENDENT_NAME FROM RDB$DEPENDENCIES"
                           " WHERE RDB$DEPENDED_ON_NAME = ? AND RDB$DEPENDENT_TYPE = 1"),
            {viewName}, dependants, message)) {
        getLogging()->error(QStringLiteral("dropViewWithDependants ") + message);
        // Even without a list of dependants the view itself is still tried below; if something
        // depends on it, the server refuses and dropView logs that.
        dependants.clear();
    }
    // A view reached by two paths is tried twice; the second attempt fails harmlessly and ends in
    // the debug log.
    for (const QString &dependant : std::as_const(dependants))
        dropViewWithDependants(db, dependant);
    dropView(db, viewName);
}

void dropView(ISchemaExecutor &db, const QString &viewName)
{
    // In a quoted identifier a double quote is written twice, so a view named A"B is addressed as
    // "A""B". The quotes also keep the exact case, where an unquoted name would be folded to upper
    // case.
    QString quoted = viewName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QString sql = QStringLiteral("DROP VIEW \"") + quoted + QStringLiteral("\"");
    QString message;
    // Each successful drop is committed by a reconnect of its own, so a later failure does not
    // bring back the views already gone.
    if (db.execute(sql, message)) {
        if (!db.reconnect(message))
            getLogging()->error(QStringLiteral("dropView ") + message);
        return;
    }
    // Usually a view that went already as a dependant of an earlier one.
    getLogging()->debug(QStringLiteral("DataAccessI::useDynamic ") + message
                        + QStringLiteral(" >> SQL: ") + sql);
}

void dropAllViews(ISchemaExecutor &db)
{
    // The procedures go first, so they cannot block any view below.
    dropReportProcedures(db);
    // This list is taken once and grows stale as dependants disappear along with earlier views;
    // names that are already gone are simply tried again and passed over.
    const QStringList names = listUserViews(db);
    for (const QString &name : names)
        dropViewWithDependants(db, name);
    QString message;
    // A last reconnect after all drops, made even when there was no view to drop.
    if (!db.reconnect(message))
        getLogging()->error(QStringLiteral("dropAllViews ") + message);
}

// Upgrade blocks for the working versions 89 to 166.

#include "UpgradeStepsLate.h"

#include <exception>

namespace LateUpgrade {

namespace {

using Names = std::initializer_list<const char *>;

// Builds a QString from UTF-8 bytes at run time. The loops need this because QStringLiteral
// accepts only a literal written in place, not a pointer held in a variable.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// addColumn of one type on several tables, stopping at the first failure.
bool addToTables(UpgradeOps &ops, Names tables, const char *column, const char *type)
{
    // Tables handled before a failure keep their new column, as nothing is rolled back here. A
    // repeat goes through them again and relies on addColumn giving a result other than 0 for a
    // column that is already there.
    for (const char *table : tables) {
        if (ops.addColumn(s(table), s(column), s(type)) == 0)
            return false;
    }
    // Results 1 and 2 both end up as true, so a caller that must know whether a column is new has
    // to call addColumn itself or go through addThen.
    return true;
}

// addColumn of several columns of one table, stopping at the first failure.
bool addColumns(UpgradeOps &ops, const char *table,
                std::initializer_list<std::pair<const char *, const char *>> columns)
{
    // The pairs are added in the order written, and a failure leaves the later ones untouched.
    // With {KURSZ, KURS_DATA}, a 0 for KURSZ means KURS_DATA is not tried.
    for (const auto &[column, type] : columns) {
        if (ops.addColumn(s(table), s(column), s(type)) == 0)
            return false;
    }
    return true;
}

// Drops the columns one by one and stops at the first false, leaving the rest in place. Names only
// refers to its array and does not own it; a braced list written in the call lives until the call
// ends, which is long enough because the list is not kept.
bool dropColumns(UpgradeOps &ops, const char *table, Names columns)
{
    for (const char *column : columns) {
        if (!ops.dropColumn(s(table), s(column)))
            return false;
    }
    return true;
}

// The columns that held the issuers' bank data before KONTO_BANKOWE.
const Names kOldBankColumns = {"BANK",   "NR_RKU1",     "NR_RKU2", "NR_RKU3", "SWIFT",
                               "ADRES_BANKU", "BANKW", "ADRES_BANKUW", "SWIFTW", "NR_RKUW"};

// One remaining column is enough for true. If a run stopped after dropping BANK but before SWIFT,
// the answer is still true, and it turns false only when columnExists denies all ten.
bool hasOldBankColumns(UpgradeOps &ops)
{
    for (const char *column : kOldBankColumns) {
        if (ops.columnExists(QStringLiteral("SPRZEDAWCY"), s(column)))
            return true;
    }
    return false;
}

// Moves the issuers' bank data into a table of its own in a fixed order: the table first, then the
// two link columns, then the copy, and the drops last. Each stage needs the one before it, and the
// checks along the way let a stopped step be started again from the top.
bool step89(UpgradeOps &ops)
{
    if (!ops.tableExists(QStringLiteral("KONTO_BANKOWE"))
        && !createSchemaTable(ops, QStringLiteral("KONTO_BANKOWE")))
        return false;
    // Both link columns are attempted before either result is tested, so a failure of the first
    // does not keep the second from being tried. Both must be in place before the copy, which
    // recognises finished issuers by their links.
    const int pod = ops.addColumn(QStringLiteral("SPRZEDAWCY"), QStringLiteral("ID_BANK_POD"),
                                  QStringLiteral("VARCHAR(20)"));
    const int zag = ops.addColumn(QStringLiteral("SPRZEDAWCY"), QStringLiteral("ID_BANK_ZAG"),
                                  QStringLiteral("VARCHAR(20)"));
    if (pod == 0 || zag == 0)
        return false;
    // The accounts are copied whenever the old columns are still there, not only in the
    // run that added the links: a crash between the additions and the copy must not lose
    // them. The copy skips issuers already linked, so it never copies twice, and the old
    // columns go only after every account has its row.
    if (hasOldBankColumns(ops)) {
        // Starts as false so that an exception counts as a failed copy. The handler only logs; the
        // test after it then ends the step while the old columns still hold the data.
        bool moved = false;
        try {
            moved = moveVendorBankAccounts(ops);
        } catch (const std::exception &e) {
            ops.logError(QStringLiteral("moveVendorBankAccounts ") + QString::fromUtf8(e.what()));
        }
        if (!moved)
            return false;
    }
    // This is reached also when no old column is left. The step then succeeds only if dropColumn
    // returns true for a column that does not exist, so that behaviour must be kept.
    return dropColumns(ops, "SPRZEDAWCY", kOldBankColumns);
}

// Extends the purchase tables and creates the pair of RR correction tables. Later blocks add
// columns to FAKTURY_KORYG_RR, for example step127, so this step has to come before them.
bool step107(UpgradeOps &ops)
{
    // The && chain runs strictly left to right and stops at the first failure, so the later
    // additions are not tried after one has failed. The last link compares with 0 because
    // addColumn returns a number, while the helpers return bool.
    const bool chain = ops.addColumnWithDefault(QStringLiteral("ZAKUPOWE"), QStringLiteral("RODZAJ"),
                                                QStringLiteral("INTEGER"), QStringLiteral("11"))
                       && addColumns(ops, "ZAKUPOWE",
                                     {{"KURSZ", "VARCHAR(20)"}, {"KURS_DATA", "VARCHAR(25)"}})
                       && addColumns(ops, "POZYCJE_ZAK",
                                     {{"OPIS", "VARCHAR(1000)"}, {"WYDANO", "SMALLINT"}})
                       && ops.addColumnWithDefault(QStringLiteral("NUMERACJE"),
                                                   QStringLiteral("NR_KORYGUJACE_RR"),
                                                   QStringLiteral("INTEGER"), QStringLiteral("1"))
                       && ops.addColumn(QStringLiteral("FAKTURY_KORYG"), QStringLiteral("ZAMOWIENIE"),
                                        QStringLiteral("VARCHAR(255)"))
                              != 0;
    if (!chain)
        return false;
    // An existing table counts as success, so a repeat after a partial run creates only what is
    // still lacking. The item table is tried only once its header table is there.
    bool both = ops.tableExists(QStringLiteral("FAKTURY_KORYG_RR"))
                || createSchemaTable(ops, QStringLiteral("FAKTURY_KORYG_RR"));
    if (both) {
        both = ops.tableExists(QStringLiteral("WYST_POZYCJE_KORYG_RR"))
               || createSchemaTable(ops, QStringLiteral("WYST_POZYCJE_KORYG_RR"));
    }
    // The connection is renewed whether or not both tables were made; the result in both is
    // returned afterwards unchanged.
    ops.reconnect();
    return both;
}

// Gives both correction tables the ids of the parties and fills them from the corrected invoices.
// The subqueries name FAKTURY_ZAL.NR_F_ZAL, a column that step152 renames, so this step must run
// before that one.
bool step127(UpgradeOps &ops)
{
    if (!addToTables(ops, {"FAKTURY_KORYG"}, "ID_SPRZEDAWCY", "VARCHAR(100)")
        || !addToTables(ops, {"FAKTURY_KORYG"}, "ID_KONTRAHENTA", "VARCHAR(100)")
        || !addToTables(ops, {"FAKTURY_KORYG"}, "ID_SPRZEDAWCY2", "VARCHAR(100)")
        || !addToTables(ops, {"FAKTURY_KORYG"}, "ID_KONTRAHENTA2", "VARCHAR(100)")
        || !addColumns(ops, "FAKTURY_KORYG_RR",
                       {{"ID_SPRZEDAWCY", "VARCHAR(100)"},
                        {"ID_KONTRAHENTA", "VARCHAR(100)"},
                        {"ID_SPRZEDAWCY2", "VARCHAR(100)"}}))
        return false;
    // Added outside addColumns because that helper hides whether a column is new. Being the last
    // of the eight, it also tells that the fill is still due: if an earlier run stopped at one of
    // the first seven, this one is still added now with result 2 and the statements run.
    const int last = ops.addColumn(QStringLiteral("FAKTURY_KORYG_RR"),
                                   QStringLiteral("ID_KONTRAHENTA2"), QStringLiteral("VARCHAR(100)"));
    if (last == 0)
        return false;
    // The order of the statements matters. A correction with RODZAJ_KOR 'T' first looks for its
    // NR_FAKTURY in FAKTURY_ZAL; if it is found there, the party is no longer NULL and the later
    // statement on FAKTURY passes it by. If it is not found, the subquery gives NULL and FAKTURY
    // is tried next. Run the other way round, an equal number in FAKTURY would win.
    if (last == 2) {
        // Each statement fills only the rows still without the party, so a repeat changes
        // nothing; advance-invoice corrections take theirs from FAKTURY_ZAL first.
        for (const char *sql : {
                 "UPDATE FAKTURY_KORYG FK SET FK.ID_SPRZEDAWCY = (SELECT F.ID_SPRZEDAWCY FROM "
                 "FAKTURY_ZAL F WHERE F.NR_F_ZAL = FK.NR_FAKTURY) WHERE FK.ID_SPRZEDAWCY IS NULL "
                 "AND FK.RODZAJ_KOR = 'T'",
                 "UPDATE FAKTURY_KORYG FK SET FK.ID_KONTRAHENTA = (SELECT F.ID_KONTRAHENTA FROM "
                 "FAKTURY_ZAL F WHERE F.NR_F_ZAL = FK.NR_FAKTURY) WHERE FK.ID_KONTRAHENTA IS NULL "
                 "AND FK.RODZAJ_KOR = 'T'",
                 "UPDATE FAKTURY_KORYG FK SET FK.ID_SPRZEDAWCY = (SELECT F.ID_SPRZEDAWCY FROM "
                 "FAKTURY F WHERE F.NR_FAKTURY = FK.NR_FAKTURY) WHERE FK.ID_SPRZEDAWCY IS NULL",
                 "UPDATE FAKTURY_KORYG FK SET FK.ID_KONTRAHENTA = (SELECT F.ID_KONTRAHENTA FROM "
                 "FAKTURY F WHERE F.NR_FAKTURY = FK.NR_FAKTURY) WHERE FK.ID_KONTRAHENTA IS NULL",
                 "UPDATE FAKTURY_KORYG_RR FK SET FK.ID_SPRZEDAWCY = (SELECT F.ID_SPRZEDAWCY FROM "
                 "ZAKUPOWE F WHERE F.NR_FAKTURY = FK.NR_FAKTURY) WHERE FK.ID_SPRZEDAWCY IS NULL",
                 "UPDATE FAKTURY_KORYG_RR FK SET FK.ID_KONTRAHENTA = (SELECT F.ID_KONTRAHENTA FROM "
                 "ZAKUPOWE F WHERE F.NR_FAKTURY = FK.NR_FAKTURY) WHERE FK.ID_KONTRAHENTA IS NULL"})
            ops.run(s(sql));
    }
    return true;
}

// Creates the two INVOICE_ADVANCE tables, header before items. Tables that already exist are
// accepted, so a run that stopped between the two carries on with the items. Later blocks alter
// INVOICE_ADVANCE and therefore have to follow this one.
bool step134(UpgradeOps &ops)
{
    const bool both = (ops.tableExists(QStringLiteral("INVOICE_ADVANCE"))
                       || createSchemaTable(ops, QStringLiteral("INVOICE_ADVANCE")))
                      && (ops.tableExists(QStringLiteral("INVOICE_ADVANCE_ITEMS"))
                          || createSchemaTable(ops, QStringLiteral("INVOICE_ADVANCE_ITEMS")));
    // Unlike step107, this renews the connection only when both tables are there.
    if (both)
        ops.reconnect();
    return both;
}

// Widens UWAGI before the copy, so that texts from INFOKLIENT have 500 characters of room. The
// columnExists test keeps the UPDATE from naming a column that an earlier run has already dropped.
bool step139(UpgradeOps &ops)
{
    if (ops.alterColumnType(QStringLiteral("ZLECENIA"), QStringLiteral("UWAGI"),
                            QStringLiteral("VARCHAR(500)"))
        && ops.columnExists(QStringLiteral("ZLECENIA"), QStringLiteral("INFOKLIENT"))) {
        // The customer information goes only when its texts are in UWAGI: a copy that
        // fails keeps the column, and the next start copies again.
        if (ops.run(QStringLiteral("UPDATE ZLECENIA SET UWAGI = INFOKLIENT;")))
            ops.dropColumn(QStringLiteral("ZLECENIA"), QStringLiteral("INFOKLIENT"));
    }
    return true;
}

// Gives three pairs of header and item tables the same number column, NR_FAKTURY. SQL in later
// blocks must use the new name, and SQL in earlier ones the old. The key constraints come after
// the renames, so that they meet the tables with their new column names.
bool step152(UpgradeOps &ops)
{
    for (const char *table : {"FAKTURY_PROFORMA", "WYST_POZYCJE_PROFORMA"})
        ops.renameColumn(s(table), QStringLiteral("NR_F_PROFORMA"), QStringLiteral("NR_FAKTURY"));
    for (const char *table : {"FAKTURY_EXPO", "WYST_POZYCJE_EXPO"})
        ops.renameColumn(s(table), QStringLiteral("NR_F_EXPO"), QStringLiteral("NR_FAKTURY"));
    for (const char *table : {"FAKTURY_ZAL", "WYST_POZYCJE_ZAL"})
        ops.renameColumn(s(table), QStringLiteral("NR_F_ZAL"), QStringLiteral("NR_FAKTURY"));
    ops.reconnect();
    addKeyConstraints(ops);
    return true;
}

// Turns the ITYP code 10 into a separate SPLIT_PAYMENT flag. A row with ITYP 10 ends with
// SPLIT_PAYMENT 1 and ITYP 0; in other rows the new column is left as it is.
bool step154(UpgradeOps &ops)
{
    if (!addToTables(ops, {"FAKTURY", "INVOICE_ADVANCE"}, "SPLIT_PAYMENT", "SMALLINT"))
        return false;
    // The braces make a list holding the single value 10, one for the one placeholder in the
    // statement.
    const QVariantList splitCode{10};
    // Values are bound by position: 0 is the new ITYP in SET, 10 the old one in WHERE. Swapping
    // them would turn every 0 into 10.
    const QVariantList retype{0, 10};
    // The flags must be set before ITYP is reset, because code 10 is the only mark of these rows.
    // If the run stops in between, a repeat finds the rows still at 10 and sets the same flag
    // again.
    ops.run(QStringLiteral("UPDATE FAKTURY SET SPLIT_PAYMENT = 1 WHERE ITYP = ?;"), splitCode);
    ops.run(QStringLiteral("UPDATE INVOICE_ADVANCE SET SPLIT_PAYMENT = 1 WHERE ITYP = ?;"),
            splitCode);
    ops.run(QStringLiteral("UPDATE FAKTURY SET ITYP = ? WHERE ITYP = ?;"), retype);
    ops.run(QStringLiteral("UPDATE INVOICE_ADVANCE SET ITYP = ? WHERE ITYP = ?;"), retype);
    return true;
}

// addColumn whose result 2 starts a follow-up; 0 fails.
bool addThen(UpgradeOps &ops, const char *table, const char *column, const char *type,
             const std::function<void()> &whenAdded)
{
    // The follow-up runs only for a column added by this very call, so a repeat does not overwrite
    // values entered since. It has no result, so only addColumn decides what is returned. It is
    // called before the function returns, which keeps the callers' [&o] captures valid.
    const int result = ops.addColumn(s(table), s(column), s(type));
    if (result == 2)
        whenAdded();
    return result != 0;
}

// Builds the list in rising version order. The order is part of the logic, as later blocks use
// tables and columns that earlier ones create, rename or fill.
std::vector<Block> makeBlocks()
{
    std::vector<Block> b;
    // The first two numbers of a row form a range, and the ranges join without gap or overlap from
    // 89 to 166. The third number lies in the next row's range, except in the last row. From 89
    // the path is 91, 92, 94, 95, 102 and so on; a new row must keep this chain whole.
    b.push_back({89, 90, 91, step89});
    b.push_back({91, 91, 92, [](UpgradeOps &o) { return dropColumns(o, "FAKTURY_ZAL", {"UWAGI_OBRAZ", "UWAGI"}); }});
    // The third number may pass over a version: 94 skips 93, and the next row covers both 93 and
    // 94.
    b.push_back({92, 92, 94, [](UpgradeOps &o) { return addToTables(o, {"FAKTURY_NOTY"}, "TYP", "SMALLINT"); }});
    b.push_back({93, 94, 95, [](UpgradeOps &o) { return addToTables(o, {"NUMERACJE"}, "WSP_UNIJNE_PODST", "SMALLINT"); }});
    b.push_back({95, 101, 102, [](UpgradeOps &o) { return addToTables(o, {"SPRZEDAWCY"}, "DWA_KONTA", "SMALLINT"); }});
    // A column added without a default holds NULL in existing rows, and a test for USUNIETY = 0
    // would not match those. They are therefore set to 0 once, when the column is new.
    b.push_back({102, 102, 103, [](UpgradeOps &o) {
                     return addThen(o, "TOWARY", "USUNIETY", "SMALLINT", [&o] {
                         o.setColumnValue(QStringLiteral("TOWARY"), QStringLiteral("USUNIETY"), QStringLiteral("0"));
                     });
                 }});
    b.push_back({103, 103, 104, [](UpgradeOps &o) { return addToTables(o, {"SPRZEDAWCY"}, "DOMYSLNY_DOKUMENT", "VARCHAR(30)"); }});
    b.push_back({104, 104, 105, [](UpgradeOps &o) { return dropColumns(o, "FAKTURY_NOTY", {"CALYNUMER"}); }});
    // A table that cannot be dropped ends the block before the GG columns are touched. On a repeat
    // the tables already gone are dropped again, so dropTable has to return true for a table that
    // does not exist.
    b.push_back({105, 105, 106, [](UpgradeOps &o) {
                     for (const char *t : {"POZYCJEWD", "PODPIS", "REJESTRVAT", "STAWKIVAT", "STAWKIVAT_KORYG", "WYSYLKI"}) {
                         if (!o.dropTable(s(t)))
                             return false;
                     }
                     return dropColumns(o, "SPRZEDAWCY", {"GG"}) && dropColumns(o, "KONTRAHENCI", {"GG"});
                 }});
    b.push_back({106, 106, 107, [](UpgradeOps &o) {
                     return addThen(o, "SPRZEDAWCY", "USUNIETY", "SMALLINT", [&o] {
                         o.reconnect();
                         o.setColumnValue(QStringLiteral("SPRZEDAWCY"), QStringLiteral("USUNIETY"), QStringLiteral("0"));
                     });
                 }});
    b.push_back({107, 107, 108, step107});
    b.push_back({108, 108, 109, [](UpgradeOps &o) { return addToTables(o, {"KONTRAHENCI"}, "DOMYSLNE_KONTO", "VARCHAR(20)"); }});
    // FAKTURY_KORYG_RR is in this list, so the block depends on step107 having created it. The
    // loop stops at the first table that fails.
    b.push_back({109, 109, 113, [](UpgradeOps &o) {
                     if (!addToTables(o, {"ZAKUPOWE"}, "MIES_SP", "SMALLINT"))
                         return false;
                     for (const char *t : {"ZAKUPOWE", "FAKTURY", "FAKTURY_PROFORMA", "FAKTURY_ZAL", "FAKTURY_KORYG", "FAKTURY_KORYG_RR"}) {
                         if (!o.addCurrencyPrintColumns(s(t)))
                             return false;
                     }
                     return true;
                 }});
    // COUNTRY_CODE gets the default PL in both tables, while the address columns get none. The two
    // tables are handled in turn, so a failure on KONTRAHENCI leaves SPRZEDAWCY untouched.
    b.push_back({110, 113, 114, [](UpgradeOps &o) {
                     return o.addColumnWithDefault(QStringLiteral("KONTRAHENCI"), QStringLiteral("COUNTRY_CODE"), QStringLiteral("VARCHAR(2)"), QStringLiteral("PL"))
                            && addColumns(o, "KONTRAHENCI", {{"NR_DOMU", "VARCHAR(9)"}, {"NR_LOKALU", "VARCHAR(10)"}})
                            && o.addColumnWithDefault(QStringLiteral("SPRZEDAWCY"), QStringLiteral("COUNTRY_CODE"), QStringLiteral("VARCHAR(2)"), QStringLiteral("PL"))
                            && addColumns(o, "SPRZEDAWCY", {{"NR_DOMU", "VARCHAR(9)"}, {"NR_LOKALU", "VARCHAR(10)"}, {"POWIAT", "VARCHAR(36)"}, {"GMINA", "VARCHAR(36)"}, {"WOJEWODZTWO", "VARCHAR(36)"}});
                 }});
    b.push_back({114, 115, 116, [](UpgradeOps &o) {
                     return addToTables(o, {"FAKTURY", "FAKTURY_KORYG", "FAKTURY_KORYG_RR", "FAKTURY_ZAL", "FAKTURY_PROFORMA", "ZAKUPOWE"}, "PODSTAWA_ZWOLNIENIA", "VARCHAR (255)");
                 }});
    b.push_back({116, 116, 117, [](UpgradeOps &o) {
                     return addColumns(o, "KONTRAHENCI", {{"NR_DOWODU", "VARCHAR (11)"}, {"DOWOD_DATA", "DATE"}, {"DOWOD_WYDAWCA", "VARCHAR(100)"}});
                 }});
    b.push_back({117, 118, 119, [](UpgradeOps &o) {
                     return addToTables(o, {"FAKTURY", "FAKTURY_KORYG", "FAKTURY_KORYG_RR", "FAKTURY_ZAL", "FAKTURY_PROFORMA", "ZAKUPOWE"}, "TYP_ZWOLNIENIA", "SMALLINT");
                 }});
    b.push_back({119, 119, 120, [](UpgradeOps &o) {
                     return o.alterColumnType(QStringLiteral("NOTYKSG"), QStringLiteral("WYSTAWCA"), QStringLiteral("VARCHAR(100)"))
                            && o.alterColumnType(QStringLiteral("NOTYKSG"), QStringLiteral("ODBIORCA"), QStringLiteral("VARCHAR(100)"));
                 }});
    b.push_back({120, 120, 123, [](UpgradeOps &o) {
                     // The number is kept because two later decisions need it: 0 ends the block,
                     // and 2 calls for the fill further down.
                     const int dataSp = o.addColumn(QStringLiteral("FAKTURY_EXPO"), QStringLiteral("DATA_SP"), QStringLiteral("Date"));
                     if (dataSp == 0)
                         return false;
                     if (!o.addColumnWithDefault(QStringLiteral("FAKTURY_EXPO"), QStringLiteral("KURS"), QStringLiteral("NUMERIC(18,4)"), QStringLiteral("1")))
                         return false;
                     // Only a DATA_SP that is new takes its value from DATA_WYST; dates in a
                     // column that was already there stay as they are.
                     if (dataSp == 2)
                         o.run(QStringLiteral("UPDATE FAKTURY_EXPO SET DATA_SP = DATA_WYST;"));
                     return true;
                 }});
    // Each table has its own fill, tied to its own column. If a run stops between the two, a
    // repeat finds the first column present, leaves its dates alone and goes on to
    // FAKTURY_KORYG_RR.
    b.push_back({121, 123, 125, [](UpgradeOps &o) {
                     return addThen(o, "FAKTURY_KORYG", "DATA_SP", "Date", [&o] { o.run(QStringLiteral("UPDATE FAKTURY_KORYG SET DATA_SP = DATA_WYST;")); })
                            && addThen(o, "FAKTURY_KORYG_RR", "DATA_SP", "Date", [&o] { o.run(QStringLiteral("UPDATE FAKTURY_KORYG_RR SET DATA_SP = DATA_WYST;")); });
                 }});
    b.push_back({124, 126, 127, [](UpgradeOps &o) { return addToTables(o, {"KONTRAHENCI"}, "ODBIORCA", "VARCHAR(100)"); }});
    b.push_back({127, 127, 128, step127});
    b.push_back({128, 131, 132, [](UpgradeOps &o) {
                     o.alterColumnType(QStringLiteral("ZBIORCZE"), QStringLiteral("NR_FAKTURY"), QStringLiteral("VARCHAR(100)"));
                     return o.dropTable(QStringLiteral("SZABLONY")) && o.dropTable(QStringLiteral("SZABLONYPOZ"));
                 }});
    // trimAllIdentifiers gives no result to test, so the block reports success once it returns.
    b.push_back({132, 132, 133, [](UpgradeOps &o) {
                     o.trimAllIdentifiers();
                     return true;
                 }});
    b.push_back({133, 133, 134, [](UpgradeOps &o) { return dropColumns(o, "FAKTURY", {"SALDO", "BSALDO"}); }});
    b.push_back({134, 134, 135, step134});
    b.push_back({135, 135, 136, [](UpgradeOps &o) {
                     return o.alterColumnType(QStringLiteral("POZYCJE_ZLECENIA"), QStringLiteral("NAZWA"), QStringLiteral("Varchar(1000)"));
                 }});
    b.push_back({136, 136, 138, [](UpgradeOps &o) {
                     return addColumns(o, "ZAKUPOWE", {{"IN_SPRZED", "VARCHAR(50)"}, {"IN_NAB", "VARCHAR(50)"}})
                            && o.alterColumnType(QStringLiteral("ZAKUPOWE"), QStringLiteral("UWAGI"), QStringLiteral("VARCHAR(500)"))
                            && o.alterColumnType(QStringLiteral("ZBIORCZE"), QStringLiteral("UWAGI"), QStringLiteral("VARCHAR(500)"))
                            && addColumns(o, "ZLECENIA", {{"IN_SPRZED", "VARCHAR(50)"}, {"IN_NAB", "VARCHAR(50)"}});
                 }});
    // Works on INVOICE_ADVANCE, which step134 creates, so it cannot move ahead of that step.
    b.push_back({137, 138, 141, [](UpgradeOps &o) {
                     return o.alterColumnType(QStringLiteral("INVOICE_ADVANCE"), QStringLiteral("MIEJSCE_WYST"), QStringLiteral("VARCHAR(40)"));
                 }});
    b.push_back({139, 141, 146, step139});
    b.push_back({142, 146, 147, [](UpgradeOps &o) { return addToTables(o, {"INVOICE_ADVANCE", "FAKTURY_EXPO"}, "UWAGI", "VARCHAR(500)"); }});
    b.push_back({147, 147, 148, [](UpgradeOps &o) { return addToTables(o, {"INVOICE_ADVANCE", "FAKTURY_PROFORMA", "FAKTURY_ZAL"}, "KURSZ", "VARCHAR(20)"); }});
    // EMAIL2 starts as a copy of EMAIL, but only when the column is new. Copying on every run
    // would replace second addresses entered in the meantime.
    b.push_back({148, 148, 149, [](UpgradeOps &o) {
                     return addThen(o, "SPRZEDAWCY", "EMAIL2", "VARCHAR(50)", [&o] {
                         o.run(QStringLiteral("UPDATE SPRZEDAWCY SET EMAIL2 = EMAIL;"), {}, true);
                     });
                 }});
    b.push_back({149, 149, 150, [](UpgradeOps &o) {
                     o.setDefaultExchangeRateInAllTables();
                     return true;
                 }});
    // POZOSTALO starts equal to BRUTTO, so a row with BRUTTO 123.00 gets 123.00. This happens only
    // when the column is new, since a second fill would reset amounts changed since then. It comes
    // last, after LICZOD and WPLACONO are in place.
    b.push_back({150, 150, 151, [](UpgradeOps &o) {
                     return addColumns(o, "FAKTURY_EXPO", {{"LICZOD", "VARCHAR(10)"}, {"WPLACONO", "Numeric(18,4)"}})
                            && addThen(o, "FAKTURY_EXPO", "POZOSTALO", "Numeric(18,4)", [&o] {
                                   o.run(QStringLiteral("UPDATE FAKTURY_EXPO SET POZOSTALO = BRUTTO;"), {}, true);
                               });
                 }});
    b.push_back({151, 151, 152, [](UpgradeOps &o) {
                     return addThen(o, "FAKTURY_PROFORMA", "JEZYK", "INTEGER", [&o] {
                         o.setColumnValue(QStringLiteral("FAKTURY_PROFORMA"), QStringLiteral("JEZYK"), QStringLiteral("0"));
                     });
                 }});
    b.push_back({152, 152, 153, step152});
    b.push_back({153, 153, 154, [](UpgradeOps &o) {
                     return addColumns(o, "FAKTURY_KORYG", {{"KURSZ", "VARCHAR(20)"}, {"KURS_DATA", "VARCHAR(25)"}})
                            && addColumns(o, "FAKTURY_KORYG_RR", {{"KURSZ", "VARCHAR(20)"}, {"KURS_DATA", "VARCHAR(25)"}});
                 }});
    b.push_back({154, 154, 155, step154});
    b.push_back({155, 155, 156, [](UpgradeOps &o) { return addToTables(o, {"KONTRAHENCI"}, "SPLIT_PAYMENT", "SMALLINT"); }});
    b.push_back({156, 157, 158, [](UpgradeOps &o) { return addToTables(o, {"SPRZEDAWCY"}, "BDO", "VARCHAR(9)"); }});
    b.push_back({158, 158, 159, [](UpgradeOps &o) { return addToTables(o, {"ZBIORCZE"}, "PRICES", "SMALLINT"); }});
    // Four changes in all, two columns in each of two tables. EMAIL2 of SPRZEDAWCY comes from the
    // block for 148, so this one has to follow it.
    b.push_back({159, 159, 160, [](UpgradeOps &o) {
                     for (const char *t : {"SPRZEDAWCY", "KONTRAHENCI"}) {
                         for (const char *c : {"EMAIL", "EMAIL2"}) {
                             if (!o.alterColumnType(s(t), s(c), QStringLiteral("VARCHAR(255)")))
                                 return false;
                         }
                     }
                     return true;
                 }});
    b.push_back({160, 160, 162, [](UpgradeOps &o) {
                     return addToTables(o, {"WYST_POZYCJE", "POZYCJE_ZBIORCZE", "WYST_POZYCJE_PROFORMA", "WYST_POZYCJE_KORYG", "WYST_POZYCJE_ZAL", "WYST_POZYCJE_EXPO", "WYST_POZYCJE_ZAGR", "POZYCJE_ZLECENIA"}, "CODE", "VARCHAR(100)");
                 }});
    // Adds the same CODE column as the row before, but to three other tables. A version of 161 or
    // 162 falls in this range and not in the previous one.
    b.push_back({161, 162, 164, [](UpgradeOps &o) {
                     return addToTables(o, {"WYST_POZYCJE_KORYG_RR", "INVOICE_ADVANCE_ITEMS", "POZYCJE_ZAK"}, "CODE", "VARCHAR(100)");
                 }});
    b.push_back({163, 164, 166, [](UpgradeOps &o) {
                     return addToTables(o, {"FAKTURY", "FAKTURY_EXPO", "FAKTURY_KORYG", "FAKTURY_KORYG_RR", "FAKTURY_ZAL", "FAKTURY_PROFORMA", "INVOICE_ADVANCE", "ZAKUPOWE"}, "JPK_FLAG", "INTEGER");
                 }});
    // The last range ends at 166, while the third number is 169, so a list that continues this one
    // has to cover 169.
    b.push_back({165, 166, 169, [](UpgradeOps &o) {
                     return addToTables(o, {"FAKTURY", "FAKTURY_KORYG", "FAKTURY_KORYG_RR", "FAKTURY_ZAL", "FAKTURY_PROFORMA", "INVOICE_ADVANCE", "ZLECENIA", "ZBIORCZE", "ZAKUPOWE"}, "DATE_COLLECTION", "INTEGER");
                 }});
    return b;
}

} // namespace

const std::vector<Block> &blocks89to166()
{
    // The list is built on the first call and kept until the program ends, so the returned
    // reference stays valid and later calls build nothing. C++ also guarantees that a local static
    // is initialised only once when several threads make the first call together.
    static const std::vector<Block> blocks = makeBlocks();
    return blocks;
}

} // namespace LateUpgrade

/*
 * Builds and runs the single statements that change tables and columns of a Firebird database;
 * names and types are spliced in as text, and only stored values are bound. Most changes first
 * read the live metadata through columnExists or tableExists, then hand one statement to the
 * context's useDynamic and pass on its result. Larger helpers are made of smaller ones:
 * addColumnWithDefault joins addColumn and setColumnValue, and trimAllIdentifiers walks a fixed
 * list through trimColumn. createSchemaTable takes its statement from SchemaTables.
 */
#include "SchemaEdit.h"

#include "SchemaTables.h"
#include "UpgradeContext.h"

namespace {

// Ignores letter case and outer blanks, because Firebird keeps unquoted names in upper case and
// pads metadata names with blanks: "kurs" finds "KURS   ". An empty list finds nothing.
bool containsName(const QStringList &names, const QString &name)
{
    const QString wanted = name.trimmed().toLower();
    for (const QString &entry : names) {
        if (entry.trimmed().toLower() == wanted)
            return true;
    }
    return false;
}

} // namespace

bool columnExists(IUpgradeContext &db, const QString &table, const QString &column)
{
    // Without a connection the answer is the same false as for a missing column, so a caller for
    // whom "missing" means success has to test the connection itself.
    if (!db.isConnected())
        return false;
    // Nothing is cached: the steps change the metadata between two calls.
    return containsName(db.fieldNames(table), column);
}

bool tableExists(IUpgradeContext &db, const QString &table)
{
    if (!db.isConnected())
        return false;
    return containsName(db.userTableNames(), table);
}

bool alterColumnType(IUpgradeContext &db, const QString &table, const QString &column,
                     const QString &type)
{
    if (!db.isConnected() || !columnExists(db, table, column))
        return false;
    return db.useDynamic(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER ")
                             + column + QStringLiteral(" TYPE ") + type + QStringLiteral(";"),
                         true, true);
}

int addColumn(IUpgradeContext &db, const QString &table, const QString &column,
              const QString &type)
{
    if (!db.isConnected())
        return AddFailed;
    if (columnExists(db, table, column))
        return ColumnPresent;
    // For table KP, column KURS and type Numeric(18,4) the server gets "ALTER TABLE KP ADD KURS
    // Numeric(18,4);".
    return db.useDynamic(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ")
                             + column + QStringLiteral(" ") + type + QStringLiteral(";"),
                         true, true)
               ? ColumnAdded
               : AddFailed;
}

void addOrAlterColumn(IUpgradeContext &db, const QString &table, const QString &column,
                      const QString &type)
{
    // AddFailed is left alone, and a column added just now already has the wanted type.
    if (addColumn(db, table, column, type) == ColumnPresent)
        alterColumnType(db, table, column, type);
}

bool addColumnWithDefault(IUpgradeContext &db, const QString &table, const QString &column,
                          const QString &type, const QString &value)
{
    const int added = addColumn(db, table, column, type);
    // A column found in place keeps its values, so a repeated step does not put the default over
    // what was stored since.
    if (added == ColumnAdded)
        setColumnValue(db, table, column, value);
    return added != AddFailed;
}

bool dropTable(IUpgradeContext &db, const QString &table)
{
    // Must come before tableExists: its false without a connection would pass for a table already
    // dropped and give true.
    if (!db.isConnected())
        return false;
    if (!tableExists(db, table))
        return true;
    return db.useDynamic(QStringLiteral("DROP TABLE ") + table + QStringLiteral(";"), true, true);
}

bool dropColumn(IUpgradeContext &db, const QString &table, const QString &column)
{
    // Tested ahead of columnExists for the same reason as in dropTable.
    if (!db.isConnected())
        return false;
    if (!columnExists(db, table, column))
        return true;
    return db.useDynamic(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP ")
                             + column + QStringLiteral(";"),
                         true, true);
}

bool setColumnValue(IUpgradeContext &db, const QString &table, const QString &column,
                    const QString &value)
{
    if (!db.isConnected())
        return false;
    if (!columnExists(db, table, column))
        return true;
    return db.useDynamic(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column
                             + QStringLiteral(" = ?;"),
                         true, true, {value});
}

// TRIM takes blanks off both ends and leaves NULL as it is.
bool trimColumn(IUpgradeContext &db, const QString &table, const QString &column)
{
    return db.useDynamic(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column
                             + QStringLiteral(" = TRIM(") + column + QStringLiteral(")"),
                         false, false);
}

// On a second run the old name is gone, so the server refuses the statement and the column keeps
// its new name.
void renameColumn(IUpgradeContext &db, const QString &table, const QString &column,
                  const QString &newName)
{
    db.useDynamic(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ")
                      + column + QStringLiteral(" TO ") + newName,
                  false, false);
}

bool addCurrencyPrintColumns(IUpgradeContext &db, const QString &table)
{
    // A failure on DRUKUJ_TABELE leaves DRUKUJ_KURS in place; the next run gets ColumnPresent for
    // that one and goes on.
    for (const char *column : {"DRUKUJ_KURS", "DRUKUJ_TABELE", "PRZELICZ_WALUTE"}) {
        if (!addColumnWithDefault(db, table, QLatin1String(column), QStringLiteral("SMALLINT"),
                                  QStringLiteral("-1")))
            return false;
    }
    return true;
}

void trimPartyColumns(IUpgradeContext &db, const QString &table, bool withRecipient)
{
    // One statement per column with the result ignored: a table lacking ID_SPRZEDAWCY2 loses only
    // that statement, and its other columns are still trimmed.
    for (const char *column : {"ID_SPRZEDAWCY", "ID_KONTRAHENTA", "ID_SPRZEDAWCY2",
                               "ID_KONTRAHENTA2"})
        trimColumn(db, table, QLatin1String(column));
    if (withRecipient) {
        trimColumn(db, table, QStringLiteral("ID_ODBIORCY"));
        trimColumn(db, table, QStringLiteral("ID_ODBIORCY2"));
    }
}

// A number kept in two tables, such as NR_FAKTURY in FAKTURY and WYST_POZYCJE, is listed for both:
// trimmed in one only, a value with a leading blank would no longer match its counterpart.
void trimAllIdentifiers(IUpgradeContext &db)
{
    // One entry: a table.column to trim, or a party table ("*" with recipient, "+" without).
    static const char *const steps[] = {
        "FAKTURY.NR_FAKTURY", "*FAKTURY",
        "FAKTURY_EXPO.NR_F_EXPO", "*FAKTURY_EXPO",
        "FAKTURY_KORYG.NR_F_KORYG", "FAKTURY_KORYG.NR_FAKTURY", "+FAKTURY_KORYG",
        "FAKTURY_KORYG_RR.NR_F_KORYG", "FAKTURY_KORYG_RR.NR_FAKTURY", "+FAKTURY_KORYG_RR",
        "FAKTURY_NOTY.NR_NOTY",
        "FAKTURY_PROFORMA.NR_F_PROFORMA", "*FAKTURY_PROFORMA",
        "FAKTURY_ZAGR.NR_FAKTURY", "+FAKTURY_ZAGR",
        "FAKTURY_ZAL.NR_F_ZAL", "*FAKTURY_ZAL",
        "GRUPYK.IDENT", "GRUPYT.IDENT", "GRUPY_KONTR.ID_GRUPY", "GRUPY_KONTR.ID_KONTRAHENTA",
        "GRUPY_TOWARY.ID_GRUPY", "GRUPY_TOWARY.ID_TOWARU",
        "KONTO_BANKOWE.ID_BANKU", "KONTRAHENCI.IDENT", "KP.ID",
        "KSIEGA.NR_KSIEGA", "KSIEGA.NR_DOKUMENTU", "+KSIEGA",
        "NOTYKSG.NR_NK", "NOTYKSG.WYSTAWCA", "NOTYKSG.ODBIORCA", "NUMERACJE.ID_NUMERACJI",
        "POZYCJE_ZAK.NR_FAKTURY", "POZYCJE_ZBIORCZE.NR_FAKTURY", "POZYCJE_ZLECENIA.NR_FAKTURY",
        "SPRZEDAWCY.IDENT", "SPRZEDAWCY.ID_NUMERACJI", "SPRZEDAWCY.ID_BANK_POD",
        "SPRZEDAWCY.ID_BANK_ZAG",
        "TOWARY.IDENT", "TOWARY.IDENT2",
        "WYST_POZYCJE.NR_FAKTURY", "WYST_POZYCJE_EXPO.NR_F_EXPO",
        "WYST_POZYCJE_KORYG.NR_F_KORYG", "WYST_POZYCJE_KORYG_RR.NR_F_KORYG",
        "WYST_POZYCJE_PROFORMA.NR_F_PROFORMA", "WYST_POZYCJE_ZAGR.NR_FAKTURY",
        "WYST_POZYCJE_ZAL.NR_F_ZAL",
        "ZAKUPOWE.NR_FAKTURY", "+ZAKUPOWE",
        "ZBIORCZE.NR_FAKTURY", "*ZBIORCZE",
        "ZDARZENIA.IDENT",
        "ZLECENIA.NR_FAKTURY", "*ZLECENIA",
    };
    for (const char *step : steps) {
        const QString text = QLatin1String(step);
        if (text.startsWith(QLatin1Char('*')) || text.startsWith(QLatin1Char('+'))) {
            // "*FAKTURY" becomes table FAKTURY with six columns to trim, "+KSIEGA" becomes KSIEGA
            // with four.
            trimPartyColumns(db, text.mid(1), text.startsWith(QLatin1Char('*')));
        } else {
            // An entry without a marker must hold a dot: "KP.ID" has it at 2, which gives table
            // "KP" and column "ID".
            const qsizetype dot = text.indexOf(QLatin1Char('.'));
            trimColumn(db, text.left(dot), text.mid(dot + 1));
        }
    }
}

void setDefaultExchangeRate(IUpgradeContext &db, const QString &table)
{
    // NULL needs its own test because KURS = 0 is not true for it. Other rates are untouched, so
    // repeating this is harmless.
    db.useDynamic(QStringLiteral("UPDATE ") + table
                      + QStringLiteral(" SET KURS = 1 WHERE KURS = 0 OR KURS is NULL;"),
                  false, true);
}

void setDefaultExchangeRateInAllTables(IUpgradeContext &db)
{
    for (const char *table : {"FAKTURY", "FAKTURY_EXPO", "FAKTURY_KORYG", "FAKTURY_KORYG_RR",
                              "FAKTURY_PROFORMA", "FAKTURY_ZAGR", "FAKTURY_ZAL",
                              "INVOICE_ADVANCE", "ZAKUPOWE", "ZBIORCZE", "ZLECENIA"})
        setDefaultExchangeRate(db, QLatin1String(table));
}

bool createSchemaTable(IUpgradeContext &db, const QString &table)
{
    // Null means that no creator makes the table. There is no existence test here: if the table is
    // already there, the server refuses the statement and the result is false.
    const SchemaTables::TableCreator *creator = SchemaTables::creatorOf(table);
    if (!creator)
        return false;
    return db.useDynamic(creator->statement, true, true);
}

/*
 * Turns static rows of names, tables and SQL into the live objects of the data module.
 * createComponents drives the rest: it adds datasets through addTable and addQuery, then hangs
 * update statements, field definitions, data sources and scroll handlers on them. The later steps
 * find a dataset by name through component(), so it must be added before anything refers to it.
 * m_components owns the datasets, while m_tables, m_queries and the index maps point at the same
 * objects. Rows marked as scratch live in m_tempDatabase with its own transaction, other tables
 * and the queries in m_mainDatabase.
 */
#include "TFormDatabase.h"

#include "AmountOwed.h"
#include "PersistentFields.h"

#include <algorithm>

// Builds every table, query, update statement and data source of the data module with the
// settings that change their behaviour. Names are the components' object names; the
// registry numbers follow TableIndex.

namespace {

struct TableEntry
{
    // Key in m_tableIndex for rows of Tables and in m_itemIndex for rows of ItemTables, so the
    // same number can stand in both.
    int index; // -1: no TableIndex
    // Also the key in m_components, so it must differ from the names of the other tables and
    // queries: a second dataset under one name would take the first one's place.
    const char *name;
    const char *table;
    // Picks the database and transaction in addTable and, except for Wykresy, keeps
    // createComponents from binding a commit.
    bool scratch;
};

// Main tables and scratch tables (Wykresy answers 27 and 56).
const TableEntry Tables[] = {
    {0, "Veverad", "FAKTURY", false},
    {1, "Zakupowe", "ZAKUPOWE", false},
    {2, "InvoiceAdvance", "INVOICE_ADVANCE", false},
    {3, "Faktury_zal", "FAKTURY_ZAL", false},
    {4, "Faktury_proforma", "FAKTURY_PROFORMA", false},
    {5, "Faktury_expo", "FAKTURY_EXPO", false},
    {6, "Faktury_zagr", "FAKTURY_ZAGR", false},
    {7, "Faktury_koryg", "FAKTURY_KORYG", false},
    {8, "Faktury_koryg_RR", "FAKTURY_KORYG_RR", false},
    {9, "Zlecenia", "ZLECENIA", false},
    {10, "Faktury_zbiorcze", "ZBIORCZE", false},
    {11, "Bank", "KONTO_BANKOWE", false},
    {12, "GrupyK", "GRUPYK", false},
    {13, "Grupy_Kontr", "GRUPY_KONTR", false},
    {14, "GrupyT", "GRUPYT", false},
    {15, "Grupy_Towary", "GRUPY_TOWARY", false},
    {16, "Kontrahenci", "KONTRAHENCI", false},
    {17, "Ksiega", "KSIEGA", false},
    {18, "Numeracje", "NUMERACJE", false},
    {19, "Sprzedawcy", "SPRZEDAWCY", false},
    {20, "stawkiVATZaliczka", "STAWKI_VAT_ZALICZKA", true},
    {21, "Towary", "TOWARY", false},
    {22, "Zdarzenia", "ZDARZENIA", false},
    {23, "Pojazd", "SAMOCHODY", false},
    {24, "NotyKsiegowe", "NOTYKSG", false},
    {26, "Noty", "FAKTURY_NOTY", false},
    {27, "Wykresy", "WYKRES", true},
    {28, "KP", "KP", false},
    {30, "WZ", "WZ", true},
    {52, "itemsReport", "ITEMS_REPORT", true},
    {53, "stawkiVAT", "STAWKIVAT", true},
    {54, "correctedItemsReport", "CORRECTED_ITEMS_REPORT", true},
    {55, "PozycjeZbiorcze", "POZYCJEWD", true},
    {62, "pozycje", "POZYCJE", true},
    {63, "Images", "IMAGES", false},
    {64, "VehicleHistory", "VEHICLE_HISTORY", false},
    {-1, "Teksty", "UWAGI", false},
};

// Line tables of the documents, numbered like their headers in Tables: index 7 pairs
// Wyst_pozycje_koryg with Faktury_koryg. Being a separate array, they get their own index map and
// settings, and tableOfComponent does not find them.
const TableEntry ItemTables[] = {
    {0, "Wyst_pozycje", "WYST_POZYCJE", false},
    {1, "Pozycje_zak", "POZYCJE_ZAK", false},
    {2, "InvoiceAdvanceItems", "INVOICE_ADVANCE_ITEMS", false},
    {3, "Wyst_pozycje_zal", "WYST_POZYCJE_ZAL", false},
    {4, "Wyst_pozycje_proforma", "WYST_POZYCJE_PROFORMA", false},
    {5, "Wyst_pozycje_expo", "WYST_POZYCJE_EXPO", false},
    {6, "Wyst_pozycje_zagr", "WYST_POZYCJE_ZAGR", false},
    {7, "Wyst_pozycje_koryg", "WYST_POZYCJE_KORYG", false},
    {8, "Wyst_pozycje_koryg_RR", "WYST_POZYCJE_KORYG_RR", false},
    {9, "Wyst_pozycje_zlecenia", "POZYCJE_ZLECENIA", false},
    {10, "Wyst_pozycje_zbiorcze", "POZYCJE_ZBIORCZE", false},
};

struct QueryEntry
{
    // Shares the numbering of TableEntry, so 23 is Pojazd as a table and Q_Pojazd as a query; -1
    // leaves the query out of m_queryIndex.
    int index;
    const char *name;
    const char *sql;
};

// Sorting by char_length(trim(nr_faktury)) before the number itself puts short numbers first
// within one date: 9 comes before 10, where plain text order would give 10 before 9. The statement
// of Q_InvoiceAdvance is written anew in createComponents, so a change to its columns or order
// belongs there.
const QueryEntry Queries[] = {
    {0, "Q_Faktury",
     "SELECT NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, NOTATKA, NETTO, WARTOSCVAT, BRUTTO, "
     "DATA_WYST, DATA_PL, WPLACONO, POZOSTALO, ZAPLACONA, WALUTA, KURS, RODZAJ, WPLACONO_KP, "
     "ID_SPRZEDAWCY2, COMMENT_IMG, ID_KONTRAHENTA2, ID_ODBIORCY2, STATUS_KSEF, NUMER_KSEF  FROM "
     "FAKTURY"},
    {1, "Q_Zakupowe", "SELECT * FROM ZAKUPOWE ORDER BY DATA_WYST, NR_FAKTURY"},
    {2, "Q_InvoiceAdvance", "SELECT * FROM INVOICE_ADVANCE ORDER BY DATA_WYST, NR_FAKTURY"},
    {3, "Q_Faktury_zal", "SELECT * FROM FAKTURY_ZAL ORDER BY DATA_WYST, NR_FAKTURY"},
    {4, "Q_Faktury_proforma", "SELECT * FROM FAKTURY_PROFORMA ORDER BY DATA_WYST, NR_FAKTURY"},
    {5, "Q_Faktury_expo", "SELECT * FROM FAKTURY_EXPO ORDER BY data_wyst,NR_FAKTURY"},
    {6, "Q_Zagraniczne",
     "SELECT * FROM FAKTURY_ZAGR ORDER BY data_wyst,  char_length(trim(nr_faktury)), "
     "trim(nr_faktury)"},
    {7, "Q_Faktury_koryg", "SELECT * FROM FAKTURY_KORYG ORDER BY DATA_WYST, NR_F_KORYG"},
    {8, "Q_Faktury_koryg_RR", "SELECT * FROM FAKTURY_KORYG_RR ORDER BY DATA_WYST, NR_F_KORYG"},
    {9, "Q_Zlecenia", "SELECT * FROM ZLECENIA ORDER BY DATA_WYST, NR_FAKTURY"},
    {10, "Q_Faktury_zbiorcze",
     "SELECT * FROM ZBIORCZE ORDER BY data_wyst,  char_length(trim(nr_faktury)), "
     "trim(nr_faktury)"},
    {16, "L_Kontrahenci",
     "SELECT * FROM KONTRAHENCI WHERE USUNIETY = 0 AND WIDOCZNY = 1 ORDER BY IDENT"},
    {17, "Q_Ksiega", "SELECT * FROM V_PKPIR"},
    {19, "L_Sprzedawcy",
     "SELECT * FROM SPRZEDAWCY WHERE USUNIETY = 0 AND WIDOCZNY = 1 ORDER BY IDENT"},
    {21, "L_Towary", "SELECT * FROM TOWARY ORDER BY IDENT"},
    {23, "Q_Pojazd", "SELECT * FROM SAMOCHODY ORDER BY NR_REJ"},
    {24, "L_NotyKsiegowe",
     "SELECT NR_NK, WYSTAWCA, ODBIORCA, UZNAJE, OBCIAZA, TRESC, DATA_WY FROM NOTYKSG ORDER BY "
     "lower(nr_nk)"},
    {25, "Q_AccountingNoteContent", "SELECT DISTINCT TRESC FROM NOTYKSG"},
    {26, "Q_Noty", "SELECT * FROM FAKTURY_NOTY ORDER BY NR_NOTY"},
    {28, "Q_KP", "SELECT * FROM KP ORDER BY ID"},
    {29, "ZleceniaArchive", "SELECT * FROM ZLECENIA"},
    {57, "dynamic", ""},
    {58, "staticQuery", ""},
    {59, "staticQueryHelp", ""},
    {60, "reportSql", ""},
    {61, "InvoiceAdvanceHistory",
     "SELECT NR_FAKTURY, DATA_WYST, NETTO, WARTOSCVAT, BRUTTO FROM INVOICE_ADVANCE"},
    {63, "Q_Images", "SELECT * FROM IMAGES"},
    {64, "Q_VehicleHistory", "SELECT * FROM VEHICLE_HISTORY ORDER BY OPERATION_DATE"},
    {-1, "Q_Bank", "select * from KONTO_BANKOWE"},
    {-1, "Q_Pozycje", ""},
    {-1, "wystawionePozycje", "select * from WYST_POZYCJE"},
    {-1, "InvoiceAdvanceHistoryLegacy", "SELECT NR_FAKTURY, DATA_WYST, WPLACONO FROM FAKTURY_ZAL"},
};

// Queries that post nothing and commit nothing.
const char *const UncommittedQueries[] = {"dynamic", "staticQuery", "staticQueryHelp", "reportSql",
                                          "InvoiceAdvanceHistory", "InvoiceAdvanceHistoryLegacy"};

// These names must also stand in Tables, since they are looked up with component(). They are
// scratch tables without a bound commit; Wykresy and WZ are the scratch tables left out here.
const char *const CachedTables[] = {"pozycje",      "stawkiVAT",       "stawkiVATZaliczka",
                                    "itemsReport", "correctedItemsReport", "PozycjeZbiorcze"};

} // namespace

// Registers a dataset for a whole table and hands back a plain pointer for further settings. The
// caller must not delete it, since ownership moves to m_components.
Dataset *TFormDatabase::addTable(const QString &name, const QString &table, bool scratch)
{
    // Database and transaction follow the same flag and must stay paired. closeDatasets tells
    // scratch datasets from main ones by their transaction when the scratch database is kept
    // during a reattach.
    auto dataset = std::make_unique<Dataset>(scratch ? &m_tempDatabase : &m_mainDatabase,
                                             scratch ? &m_transactionTmpDataBase
                                                     : &m_transactionDataBase);
    dataset->setObjectName(name);
    dataset->setTableName(table);
    Dataset *raw = dataset.get();
    m_components[name] = std::move(dataset);
    m_tables[name] = raw;
    return raw;
}

Dataset *TFormDatabase::addQuery(const QString &name, const QString &sql)
{
    auto dataset = std::make_unique<Dataset>(&m_mainDatabase, &m_transactionDataBase);
    dataset->setObjectName(name);
    // Rows such as dynamic and staticQuery come without SQL. They are registered all the same, so
    // component() can find them before a statement is set.
    if (!sql.isEmpty())
        dataset->setSql(sql);
    Dataset *raw = dataset.get();
    m_components[name] = std::move(dataset);
    m_queries[name] = raw;
    return raw;
}

void TFormDatabase::addDataSource(const QString &name, Dataset *dataset)
{
    m_dataSources[name] = std::make_unique<DataSource>(name, dataset);
}

// Writes the statements through which a query's rows are saved, from the table, its key column and
// the columns to write. For FAKTURY_KORYG with key NR_F_KORYG and the column NOTATKA the update
// becomes UPDATE FAKTURY_KORYG SET NOTATKA = :NOTATKA WHERE NR_F_KORYG = :OLD_NR_F_KORYG. A column
// missing from the list is not written, even if the query shows it.
void TFormDatabase::addUpdateObject(const QString &name, Dataset *query, const QString &table,
                                    const QString &key, const QStringList &columns,
                                    const QString &refreshSql)
{
    UpdateSql update;
    QStringList sets;
    QStringList names;
    QStringList params;
    for (const QString &column : columns) {
        // DESC is a reserved word: quoted as a column, plain as a parameter name.
        const QString sqlName = column == QLatin1String("DESC") ? QStringLiteral("\"DESC\"") : column;
        sets << sqlName + QStringLiteral(" = :") + column;
        names << sqlName;
        params << QStringLiteral(":") + column;
    }
    // The old key has a parameter of its own because some callers write the key column too: for
    // NOTYKSG this gives SET NR_NK = :NR_NK WHERE NR_NK = :OLD_NR_NK. With one shared parameter a
    // changed number would be searched for under its new value. Passing the texts to a single arg
    // call fills the markers in one pass, so a percent sign inside a text is not taken for a
    // marker.
    update.modifySql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :OLD_%3")
                           .arg(table, sets.join(QStringLiteral(", ")), key);
    update.insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, names.join(QStringLiteral(", ")),
                                params.join(QStringLiteral(", ")));
    update.deleteSql = QStringLiteral("DELETE FROM %1 WHERE %2 = :OLD_%2").arg(table, key);
    // The refresh looks for the key's present value, not the old one: once a changed key is saved,
    // the row is found under the new one.
    update.refreshSql = refreshSql.isEmpty()
                            ? QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2").arg(table, key)
                            : refreshSql;
    query->setUpdateSql(update);
    m_updateObjects[name] = update;
}

// Ties a dataset's writes to Commit. Deletes are bound in both cases; afterPost decides about
// posts. Call it once per dataset, as a second call would add a second connection and so a second
// commit per event.
void TFormDatabase::bindCommit(Dataset *dataset, bool afterPost)
{
    if (afterPost)
        QObject::connect(dataset, &Dataset::afterPost, this,
                         [this, dataset] { Commit(dataset); });
    QObject::connect(dataset, &Dataset::afterDelete, this, [this, dataset] { Commit(dataset); });
}

void TFormDatabase::setPersistentFields(Dataset *dataset, const QString &notation)
{
    dataset->setFieldDefs(parsePersistentFields(notation));
}

// Compares names exactly, case included, and scans Tables alone: Pojazd gives SAMOCHODY, while
// Wyst_pozycje or Q_Pojazd gives a null string.
QString TFormDatabase::tableOfComponent(const QString &name)
{
    for (const TableEntry &entry : Tables) {
        if (name == QLatin1String(entry.name))
            return QString::fromLatin1(entry.table);
    }
    return QString();
}

// Relies on its order: datasets first, then the update statements, field definitions and sources
// that name them, then the list bindings that need both queries and sources, and the item handlers
// last.
void TFormDatabase::createComponents()
{
    for (const TableEntry &entry : Tables) {
        const QString name = QString::fromLatin1(entry.name);
        Dataset *table = addTable(name, QString::fromLatin1(entry.table), entry.scratch);
        if (entry.index >= 0)
            m_tableIndex.insert(entry.index, table);
        if (!entry.scratch || name == QLatin1String("Wykresy")) {
            // Main tables commit after a post and after a delete. Of the scratch tables Wykresy
            // alone does so; the others, pozycje among them, do not.
            bindCommit(table, true);
            table->setRefreshAfterPost(name != QLatin1String("Teksty")
                                       && name != QLatin1String("VehicleHistory"));
        }
    }
    // A row carries one number, so the second one for Wykresy is entered by hand. Both lead to the
    // same dataset and share its current row.
    m_tableIndex.insert(TableIndexes::Wykresy2, component(QStringLiteral("Wykresy")));
    for (const char *name : CachedTables)
        component(QString::fromLatin1(name))->setCachedUpdates(true);

    // Deleting a document line commits, posting one does not, so lines posted one after another
    // stay in the transaction until something else commits it. These datasets are forward-only:
    // code that walks them cannot step back to an earlier row.
    for (const TableEntry &entry : ItemTables) {
        Dataset *table
            = addTable(QString::fromLatin1(entry.name), QString::fromLatin1(entry.table), false);
        table->setUnidirectional(true);
        bindCommit(table, false);
        m_itemIndex.insert(entry.index, table);
    }

    for (const QueryEntry &entry : Queries) {
        const QString name = QString::fromLatin1(entry.name);
        // For Q_Faktury the text is cut at its last " FROM ", the amount is added and the table
        // comes back under the alias FKT that leftToPay is given: NUMER_KSEF , ... AS DO_ZAPLATY
        // FROM FAKTURY FKT. That row must therefore end with its FROM clause, because a WHERE or
        // ORDER BY after it would be cut off as well.
        QString sql = QString::fromUtf8(entry.sql);
        // The invoice and advance invoice lists carry what is still to pay, as the documents
        // tab's own statements do.
        if (name == QLatin1String("Q_Faktury"))
            sql = sql.left(sql.lastIndexOf(QStringLiteral(" FROM "))) + QStringLiteral(", ")
                  + AmountOwed::leftToPay(QStringLiteral("FAKTURY"), QStringLiteral("FKT"))
                  + QStringLiteral(" AS DO_ZAPLATY FROM FAKTURY FKT");
        else if (name == QLatin1String("Q_InvoiceAdvance"))
            sql = QStringLiteral("SELECT FKT.*, ")
                  + AmountOwed::leftToPay(QStringLiteral("INVOICE_ADVANCE"), QStringLiteral("FKT"))
                  + QStringLiteral(
                      " AS DO_ZAPLATY FROM INVOICE_ADVANCE FKT ORDER BY FKT.DATA_WYST, "
                      "FKT.NR_FAKTURY");
        Dataset *query = addQuery(name, sql);
        if (entry.index >= 0)
            m_queryIndex.insert(entry.index, query);
        // A query not named in the array commits after its posts and deletes, so a new helper
        // query that must not commit has to be added there.
        const bool uncommitted = std::any_of(std::begin(UncommittedQueries),
                                             std::end(UncommittedQueries),
                                             [&](const char *n) { return name == QLatin1String(n); });
        if (!uncommitted)
            bindCommit(query, true);
    }
    // reportSql starts with one empty line of SQL.
    component(QStringLiteral("reportSql"))->setSql(QStringLiteral("\n"));

    const QStringList noteAndPaid{QStringLiteral("NOTATKA"), QStringLiteral("ZAPLACONA")};
    // Lists that share the key NR_FAKTURY and write back the two columns above. The correction
    // lists are set up apart: their key is NR_F_KORYG and they write the note alone.
    const struct
    {
        const char *update;
        const char *query;
        const char *table;
    } documentLists[] = {
        {"update_Q_Faktury", "Q_Faktury", "FAKTURY"},
        {"update_Q_Faktury_proforma", "Q_Faktury_proforma", "FAKTURY_PROFORMA"},
        {"update_Q_Zakupowe", "Q_Zakupowe", "ZAKUPOWE"},
        {"update_Q_Faktury_zal", "Q_Faktury_zal", "FAKTURY_ZAL"},
        {"update_Q_Faktury_expo", "Q_Faktury_expo", "FAKTURY_EXPO"},
        {"update_Q_Zagraniczne", "Q_Zagraniczne", "FAKTURY_ZAGR"},
        {"update_Q_Zlecenia", "Q_Zlecenia", "ZLECENIA"},
        {"update_Q_Faktury_zbiorcze", "Q_Faktury_zbiorcze", "ZBIORCZE"},
        {"update_Q_InvoiceAdvance", "Q_InvoiceAdvance", "INVOICE_ADVANCE"},
    };
    for (const auto &list : documentLists)
        addUpdateObject(QString::fromLatin1(list.update), component(QString::fromLatin1(list.query)),
                        QString::fromLatin1(list.table), QStringLiteral("NR_FAKTURY"), noteAndPaid);
    const QStringList note{QStringLiteral("NOTATKA")};
    addUpdateObject(QStringLiteral("update_Q_Faktury_koryg"), component(QStringLiteral("Q_Faktury_koryg")),
                    QStringLiteral("FAKTURY_KORYG"), QStringLiteral("NR_F_KORYG"), note);
    addUpdateObject(QStringLiteral("update_Q_Faktury_koryg_RR"),
                    component(QStringLiteral("Q_Faktury_koryg_RR")), QStringLiteral("FAKTURY_KORYG_RR"),
                    QStringLiteral("NR_F_KORYG"), note);
    // NR_NOTY is both key and written column, so a note can be renumbered: the new value goes into
    // SET, the old one into WHERE.
    addUpdateObject(QStringLiteral("update_Q_Noty"), component(QStringLiteral("Q_Noty")),
                    QStringLiteral("FAKTURY_NOTY"), QStringLiteral("NR_NOTY"),
                    {QStringLiteral("NOTATKA"), QStringLiteral("NR_NOTY")});
    addUpdateObject(QStringLiteral("update_Q_KP"), component(QStringLiteral("Q_KP")), QStringLiteral("KP"),
                    QStringLiteral("ID"), {QStringLiteral("ID"), QStringLiteral("NOTATKA")});
    addUpdateObject(QStringLiteral("update_L_NotyKsiegowe"), component(QStringLiteral("L_NotyKsiegowe")),
                    QStringLiteral("NOTYKSG"), QStringLiteral("NR_NK"), {QStringLiteral("NR_NK")});
    // Shared by the TOWARY, KONTRAHENCI and SPRZEDAWCY lists. L_Kontrahenci and L_Sprzedawcy
    // select rows with USUNIETY = 0, so writing another value there takes a row out of the list at
    // its next opening while the record stays in the table.
    const QStringList party{QStringLiteral("IDENT"), QStringLiteral("NOTATKA"), QStringLiteral("USUNIETY")};
    addUpdateObject(QStringLiteral("update_L_Towary"), component(QStringLiteral("L_Towary")),
                    QStringLiteral("TOWARY"), QStringLiteral("IDENT"), party);
    addUpdateObject(QStringLiteral("update_L_Kontrahenci"), component(QStringLiteral("L_Kontrahenci")),
                    QStringLiteral("KONTRAHENCI"), QStringLiteral("IDENT"), party);
    // Unlike the default, this refresh names its columns, so a column missing from it is not read
    // again for the row.
    addUpdateObject(
        QStringLiteral("update_L_Sprzedawcy"), component(QStringLiteral("L_Sprzedawcy")),
        QStringLiteral("SPRZEDAWCY"), QStringLiteral("IDENT"), party,
        QStringLiteral("SELECT IDENT, NAZWISKO, FIRMA, MIEJSCOWOSC, TELEFON, NIP, PESEL, NOTATKA, "
                       "USUNIETY, ULICA FROM SPRZEDAWCY WHERE IDENT = :IDENT"));
    // The list reads V_PKPIR, but the statements write to KSIEGA and the default refresh reads
    // KSIEGA too. A column added here must exist in that table.
    addUpdateObject(QStringLiteral("update_Q_Ksiega"), component(QStringLiteral("Q_Ksiega")),
                    QStringLiteral("KSIEGA"), QStringLiteral("NR_KSIEGA"),
                    {QStringLiteral("KOL"), QStringLiteral("NR_KSIEGA"), QStringLiteral("ZDARZENIE")});
    addUpdateObject(QStringLiteral("update_Q_Pojazd"), component(QStringLiteral("Q_Pojazd")),
                    QStringLiteral("SAMOCHODY"), QStringLiteral("NR_REJ"),
                    {QStringLiteral("ID_KONTRAHENTA"), QStringLiteral("MARKA"), QStringLiteral("NADWOZIE"),
                     QStringLiteral("NR_REJ"), QStringLiteral("POJEMNOSC"), QStringLiteral("PRZEBIEG"),
                     QStringLiteral("ROCZNIK"), QStringLiteral("SILNIK")});
    addUpdateObject(QStringLiteral("update_Q_Bank"), component(QStringLiteral("Q_Bank")),
                    QStringLiteral("KONTO_BANKOWE"), QStringLiteral("ID_BANKU"),
                    {QStringLiteral("ADRES"), QStringLiteral("ID_BANKU"), QStringLiteral("NAZWA"),
                     QStringLiteral("NUMER"), QStringLiteral("SWIFT")});
    addUpdateObject(QStringLiteral("update_Q_VehicleHistory"), component(QStringLiteral("Q_VehicleHistory")),
                    QStringLiteral("VEHICLE_HISTORY"), QStringLiteral("ID"),
                    {QStringLiteral("ID"), QStringLiteral("TITLE"), QStringLiteral("OPERATION_DATE"),
                     QStringLiteral("DESC"), QStringLiteral("NR_REJ")});

    // Has to come before installItemHandlers, which sets the definitions of pozycje again with
    // their text handlers. The other way round, a list for pozycje would overwrite them with plain
    // ones.
    for (const PersistentFieldList &list : persistentFieldLists())
        setPersistentFields(component(QString::fromLatin1(list.component)),
                            QString::fromUtf8(list.notation));

    const struct
    {
        const char *source;
        const char *dataset;
    } sources[] = {
        {"dsZdarzenia", "Zdarzenia"},
        {"DS_L_Towary", "L_Towary"},
        {"DS_L_Kontrahenci", "L_Kontrahenci"},
        {"dsQ_Ksiega", "Q_Ksiega"},
        {"DS_L_Sprzedawcy", "L_Sprzedawcy"},
        {"DS_pozycje", "pozycje"},
        {"dsQ_KP", "Q_KP"},
        {"dsQ_Noty", "Q_Noty"},
        {"dsQ_Faktury_expo", "Q_Faktury_expo"},
        {"dsQ_Faktury_zal", "Q_Faktury_zal"},
        {"dsQ_Faktury_koryg", "Q_Faktury_koryg"},
        {"dsQ_Zakupowe", "Q_Zakupowe"},
        {"dsQ_Faktury_proforma", "Q_Faktury_proforma"},
        {"dsQ_Faktury", "Q_Faktury"},
        {"DS_L_NotyKsiegowe", "L_NotyKsiegowe"},
        {"DS_PozycjeZbiorcze", "PozycjeZbiorcze"},
        {"DS_WZ", "WZ"},
        {"dsQ_Zlecenia", "Q_Zlecenia"},
        {"dsQ_Pojazd", "Q_Pojazd"},
        {"DS_ZleceniaArchive", "ZleceniaArchive"},
        {"dsQ_Faktury_zbiorcze", "Q_Faktury_zbiorcze"},
        {"DS_wystawionePozycje", "wystawionePozycje"},
        {"dsQ_Zagraniczne", "Q_Zagraniczne"},
        {"dsQ_Bank", "Q_Bank"},
        {"dsQ_Faktury_koryg_RR", "Q_Faktury_koryg_RR"},
        {"DS_AccountingNoteContent", "Q_AccountingNoteContent"},
        {"dsQ_InvoiceAdvance", "Q_InvoiceAdvance"},
        {"dsQ_VehicleHistory", "Q_VehicleHistory"},
    };
    for (const auto &source : sources)
        addDataSource(QString::fromLatin1(source.source),
                      component(QString::fromLatin1(source.dataset)));

    // Ties an index to its query, its data source and the method to run when the current row
    // changes. Indexes without a row here, such as 16 or 21, have no binding, so attachListQuery
    // and detachListQuery do nothing for them.
    m_lists = {
        {0, QStringLiteral("Q_Faktury"), QStringLiteral("dsQ_Faktury"), &TFormDatabase::Q_FakturyAfterScroll},
        {1, QStringLiteral("Q_Zakupowe"), QStringLiteral("dsQ_Zakupowe"), &TFormDatabase::Q_ZakupoweAfterScroll},
        {2, QStringLiteral("Q_InvoiceAdvance"), QStringLiteral("dsQ_InvoiceAdvance"),
         &TFormDatabase::Q_InvoiceAdvanceAfterScroll},
        {3, QStringLiteral("Q_Faktury_zal"), QStringLiteral("dsQ_Faktury_zal"),
         &TFormDatabase::Q_Faktury_zalAfterScroll},
        {4, QStringLiteral("Q_Faktury_proforma"), QStringLiteral("dsQ_Faktury_proforma"),
         &TFormDatabase::Q_Faktury_proformaAfterScroll},
        {5, QStringLiteral("Q_Faktury_expo"), QStringLiteral("dsQ_Faktury_expo"),
         &TFormDatabase::Q_Faktury_expoAfterScroll},
        {6, QStringLiteral("Q_Zagraniczne"), QStringLiteral("dsQ_Zagraniczne"),
         &TFormDatabase::Q_ZagraniczneAfterScroll},
        {7, QStringLiteral("Q_Faktury_koryg"), QStringLiteral("dsQ_Faktury_koryg"),
         &TFormDatabase::Q_Faktury_korygAfterScroll},
        {8, QStringLiteral("Q_Faktury_koryg_RR"), QStringLiteral("dsQ_Faktury_koryg_RR"),
         &TFormDatabase::Q_Faktury_koryg_RRAfterScroll},
        {9, QStringLiteral("Q_Zlecenia"), QStringLiteral("dsQ_Zlecenia"), &TFormDatabase::Q_ZleceniaAfterScroll},
        {10, QStringLiteral("Q_Faktury_zbiorcze"), QStringLiteral("dsQ_Faktury_zbiorcze"),
         &TFormDatabase::Q_Faktury_zbiorczeAfterScroll},
        {23, QStringLiteral("Q_Pojazd"), QStringLiteral("dsQ_Pojazd"), &TFormDatabase::Q_PojazdAfterScroll},
        {26, QStringLiteral("Q_Noty"), QStringLiteral("dsQ_Noty"), &TFormDatabase::Q_NotyAfterScroll},
        {28, QStringLiteral("Q_KP"), QStringLiteral("dsQ_KP"), &TFormDatabase::Q_KPAfterScroll},
    };
    // The handler runs before the signal, so receivers of listScrolled find the module's own
    // reaction to the row already done. The lambda captures copies of the pointer, handler and
    // index and does not refer to a row of m_lists.
    for (const ListBinding &list : m_lists) {
        DataSource *source = dataSource(list.dataSource);
        Dataset *query = component(list.query);
        const auto handler = list.handler;
        const int index = list.index;
        QObject::connect(source, &DataSource::afterScroll, this, [this, query, handler, index] {
            (this->*handler)(query);
            Q_EMIT listScrolled(index);
        });
    }
    // Needs the pozycje dataset and the source DS_pozycje, both made above.
    installItemHandlers();
}

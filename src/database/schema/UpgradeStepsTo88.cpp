/*
 * Builds the table of schema steps that takes a database from version 49 up to 89. An entry holds
 * the first and last version it accepts, the version it leads to, a rule and a list of actions; an
 * action gets the UpgradeRun with the connection and the ini file, and returns false to report a
 * failure. Some actions come from factories that return a lambda, others are plain functions for
 * changes that need several statements or a decision. Many of them add a column and fill it only
 * when the column is new, so a replay over a database that has it already keeps the stored values.
 * The table is built once, on the first call of upgradeStepsTo88, and shared afterwards.
 */
#include "DataMigrations.h"
#include "SchemaEdit.h"
#include "SchemaUpgrade.h"
#include "UpgradeActions.h"
#include "UpgradeContext.h"

#include <IIniFile.h>

using namespace UpgradeActions;

namespace {

// Decodes UTF-8 because some texts that go into the data hold Polish letters, as in 'Wezwanie do
// zapłaty'; read as Latin-1 they would be stored garbled.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// For table and column names, which are plain ASCII here; a text with Polish letters has to go
// through s() instead.
QStringList list(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result << QLatin1String(name);
    return result;
}

// Written by the step to 56 and searched for by collectiveTitles, so both must use this one
// constant: if the texts differed, the later step would no longer recognise the titles it may
// replace. At 23 characters it fits the VARCHAR(50) of NAGLOWEK.
const QString kWzTitle = QString::fromUtf8("WZ (WYDANIE ZEWNĘTRZNE)");

// The table of pairs (table, column) added in order with one type.
UpgradeAction addPairs(const std::vector<std::pair<const char *, const char *>> &pairs,
                       const QString &type)
{
    // Captures by value, since the action runs long after addPairs has returned and its arguments
    // are gone. The copied pairs still hold bare pointers, so the names must be string literals,
    // which live as long as the program.
    return [=](UpgradeRun &run) {
        for (const auto &[table, column] : pairs) {
            // Only AddFailed stops the loop; any other result moves on to the next pair, and
            // columns added before a failure are not taken back here.
            if (addColumn(run.db, QLatin1String(table), QLatin1String(column), type) == AddFailed)
                return false;
        }
        return true;
    };
}

UpgradeAction partyCopyColumns()
{
    // Adds 20 columns in all: three for each of six tables and two for ZAKUPOWE.
    return [](UpgradeRun &run) {
        for (const char *table : {"FAKTURY", "ZBIORCZE", "FAKTURY_PROFORMA", "ZAKUPOWE",
                                  "FAKTURY_ZAL", "FAKTURY_EXPO", "ZLECENIA"}) {
            const QString name = QLatin1String(table);
            QStringList columns = list({"ID_SPRZEDAWCY2", "ID_KONTRAHENTA2", "ID_ODBIORCY2"});
            // ZAKUPOWE gets no ID_ODBIORCY2. The call relies on that name standing last in the
            // list above, so a new name must go before it.
            if (name == QLatin1String("ZAKUPOWE"))
                columns.removeLast();
            for (const QString &column : columns) {
                if (addColumn(run.db, name, column, s("VARCHAR(100)")) == AddFailed)
                    return false;
            }
        }
        return true;
    };
}

// The correction table carried one-off party copies in an old generation; they are
// dropped here. A later generation adds ID_SPRZEDAWCY together with new copies holding
// data, so when ID_SPRZEDAWCY is there (a replay after a version reset) the copies are
// the new ones and stay.
bool dropOldCorrectionPartyCopies(UpgradeRun &run)
{
    const QString table = s("FAKTURY_KORYG");
    if (columnExists(run.db, table, s("ID_SPRZEDAWCY")))
        return true;
    // The chain stops at the first drop that reports failure, and the step then fails with it.
    return dropColumn(run.db, table, s("ID_SPRZEDAWCY2"))
           && dropColumn(run.db, table, s("ID_KONTRAHENTA2"))
           && dropColumn(run.db, table, s("ID_ODBIORCY2"));
}

bool addMailTemplate4(UpgradeRun &run)
{
    // The default subject is written only when this very run added the column, so a replay does
    // not overwrite a subject the user has edited. The reconnect comes between the two, so the
    // UPDATE runs on a connection opened after the column was added.
    if (addColumn(run.db, s("SPRZEDAWCY"), s("MTEMAT4"), s("VARCHAR(100)")) == ColumnAdded) {
        run.db.reconnect();
        runSql(run, s("UPDATE SPRZEDAWCY SET MTEMAT4 = 'Wezwanie do zapłaty';"));
    }
    // Handled apart from the subject: if an earlier run got no further than MTEMAT4, this run
    // still adds and fills MTRESC4.
    const int result = addColumn(run.db, s("SPRZEDAWCY"), s("MTRESC4"), s("VARCHAR(1000)"));
    if (result == ColumnAdded) {
        run.db.reconnect();
        runSql(run, s("UPDATE SPRZEDAWCY SET MTRESC4 = 'Wzywamy do uregulowania płatności za "
                      "zaległe faktury';"));
    }
    return result != AddFailed;
}

// The ini switch asks for monthly numbering everywhere. It is applied to every scheme when
// the column is new; on a later run (a replay after a version reset, or a run after a
// crash) only to the schemes without a value yet, so choices made since are kept.
bool addMonthlyNumbering(UpgradeRun &run)
{
    const int result = addColumn(run.db, s("NUMERACJE"), s("NOWY_MIESIAC"), s("SMALLINT"));
    if (result == AddFailed)
        return false;
    run.db.reconnect();
    // Without an ini object the switch counts as off, as it does by the default passed for the
    // key; NOWY_MIESIAC then stays NULL in the existing schemes.
    const bool monthly = run.ini
                         && run.ini->getBool(QStringLiteral("Admin"), QStringLiteral("NowaNum"),
                                             false);
    if (monthly) {
        runSql(run, result == ColumnAdded
                        ? s("UPDATE NUMERACJE SET NOWY_MIESIAC = '1';")
                        : s("UPDATE NUMERACJE SET NOWY_MIESIAC = '1' WHERE NOWY_MIESIAC IS NULL;"));
    }
    return true;
}

// The nine sign changes and the version that records them are one unit of work: either
// all of them and version 79 are committed together, or nothing is, so no pass can find
// a table negated while the version still says 77 or 78.
bool negateDiscountsOnce(UpgradeRun &run)
{
    // A failure here skips the sign changes altogether, because each later line runs only while ok
    // is still true.
    bool ok = run.db.commit(); // what came before is kept apart from this unit
    ok = ok && negateDiscounts(run.db);
    // The version is written here, inside the same transaction, and not left to whatever runs
    // after the action. This holds only while negateDiscounts makes no commit of its own: one in
    // the middle would make part of the signs permanent without version 79.
    ok = ok && runSql(run, s("UPDATE VERSION SET VERSION = ?"), false, {79});
    ok = ok && run.db.commit();
    // If, say, the sixth sign change fails, the rollback restores the first five as well and the
    // version stays at 77 or 78, so the next pass starts again from unchanged signs.
    if (!ok)
        run.db.rollback();
    run.db.reconnect();
    return ok;
}

// Collective documents of kind 0 get their own title. Only the title the step from 52
// wrote (or none) is replaced, so a replay keeps titles the user has set since.
UpgradeAction collectiveTitles()
{
    // The values bind in the order of the question marks: first the new title, then the old one to
    // look for. A row with a NULL title or the WZ title becomes "Dokument zbiorczy", while one the
    // user has named otherwise is left alone.
    return counted(s("UPDATE ZBIORCZE SET NAGLOWEK = ? WHERE IRODZAJ = '0' AND "
                     "(NAGLOWEK IS NULL OR NAGLOWEK = ?);"),
                   true, {s("Dokument zbiorczy"), kWzTitle});
}

bool addForeignInvoiceTables(UpgradeRun &run)
{
    // Each flag first means "is there already" and after the creation below "is there now". Both
    // tables are attempted before the check, so a failure of the first does not keep the second
    // from being created.
    bool invoices = tableExists(run.db, s("FAKTURY_ZAGR"));
    bool items = tableExists(run.db, s("WYST_POZYCJE_ZAGR"));
    if (!invoices)
        invoices = createSchemaTable(run.db, s("FAKTURY_ZAGR"));
    if (!items)
        items = createSchemaTable(run.db, s("WYST_POZYCJE_ZAGR"));
    if (!invoices || !items)
        return false;
    if (addColumn(run.db, s("NUMERACJE"), s("NR_ZAGRANICZNA"), s("INTEGER")) == AddFailed
        || addColumn(run.db, s("NUMERACJE"), s("NR_UNIJNA"), s("INTEGER")) == AddFailed)
        return false;
    // Numbering starts at 1 only where there is no counter yet; on a replay a scheme that has
    // reached 57 keeps its 57.
    runSql(run, s("UPDATE NUMERACJE SET NR_ZAGRANICZNA = '1' WHERE NR_ZAGRANICZNA IS NULL;"), true);
    runSql(run, s("UPDATE NUMERACJE SET NR_UNIJNA = '1' WHERE NR_UNIJNA IS NULL;"), true);
    return true;
}

bool addCashInPayments(UpgradeRun &run)
{
    // The fill runs in three linked updates, and only for a new column: zero everywhere, then the
    // sum of the KP entries per invoice, then a cap at POZOSTALO. Entries of 60 and 50 on an
    // invoice with 100 in POZOSTALO give 110, cut to 100. EXISTS leaves invoices without entries
    // at 0, where SUM over no rows would write NULL.
    const int result = addColumn(run.db, s("FAKTURY"), s("WPLACONO_KP"), s("Numeric(18,4)"));
    if (result == ColumnAdded
        && runSql(run, s("UPDATE FAKTURY SET WPLACONO_KP = '0';"), true)
        && runSql(run,
                  s("UPDATE FAKTURY f SET f.WPLACONO_KP = (SELECT SUM(k.KWOTA)                     "
                    "FROM KP k WHERE f.NR_FAKTURY = k.FAKTURA) WHERE EXISTS                     "
                    "(SELECT 1 FROM KP k WHERE f.NR_FAKTURY = k.FAKTURA);"),
                  true))
        runSql(run,
               s("UPDATE FAKTURY f SET f.WPLACONO_KP = IIF(f.WPLACONO_KP > f.POZOSTALO, "
                 "f.POZOSTALO, f.WPLACONO_KP);"),
               true);
    return result != AddFailed;
}

std::vector<UpgradeStep> buildSteps()
{
    // Shared by the steps below that add 50-character columns.
    const QString v50 = s("VARCHAR(50)");
    // The ranges follow one another without gap or overlap, and each target lies above its own
    // range: version 53 falls into 52 to 55 and goes to 56, version 51 goes straight to 55. A new
    // entry has to keep this, or some version would match no step or two.
    return {
        {49, 49, 50, StepRule::Chain,
         {addPairs({{"FAKTURY", "IN_SPRZED"}, {"FAKTURY", "IN_NAB"},
                    {"FAKTURY_EXPO", "IN_SPRZED"}, {"FAKTURY_EXPO", "IN_NAB"},
                    {"FAKTURY_KORYG", "IN_SPRZED"}, {"FAKTURY_KORYG", "IN_NAB"},
                    {"FAKTURY_PROFORMA", "IN_SPRZED"}, {"FAKTURY_PROFORMA", "IN_NAB"},
                    {"FAKTURY_ZAL", "IN_SPRZED"}, {"FAKTURY_ZAL", "IN_NAB"},
                    {"ZBIORCZE", "IN_SPRZED"}, {"ZBIORCZE", "IN_NAB"}},
                   v50),
          ignored(s("UPDATE TOWARY SET IDENT2 = IDENT WHERE IDENT2 = 'NULL';"))}},
        {50, 50, 51, StepRule::Chain,
         {addToEach(list({"FAKTURY", "ZBIORCZE", "FAKTURY_PROFORMA", "ZAKUPOWE", "FAKTURY_KORYG",
                          "FAKTURY_ZAL", "FAKTURY_EXPO", "FAKTURY_NOTY", "KP"}),
                    s("Notatka"), s("VARCHAR(250)"))}},
        {51, 51, 55, StepRule::Chain,
         {addToEach(list({"SPRZEDAWCY", "KONTRAHENCI", "TOWARY", "ZLECENIA"}), s("Notatka"),
                    s("VARCHAR(250)")),
          reconnect()}},
        {52, 55, 56, StepRule::Chain,
         {addThen(s("ZBIORCZE"), s("NAGLOWEK"), v50, [](UpgradeRun &run) {
             // Titles all existing rows alike; the step from 80 later gives the rows of kind 0
             // their own title.
             runSql(run, s("UPDATE ZBIORCZE SET NAGLOWEK = ?;"), false, {kWzTitle});
         })}},
        {56, 56, 57, StepRule::Chain, {counted(s("UPDATE FAKTURY SET ITYP = 0 WHERE RODZAJ = 7;"))}},
        {57, 57, 58, StepRule::Chain,
         {partyCopyColumns(),
          addThen(s("SPRZEDAWCY"), s("WIDOCZNY"), s("INT"),
                  [](UpgradeRun &run) { runSql(run, s("UPDATE SPRZEDAWCY SET WIDOCZNY = 1;")); }),
          addThen(s("KONTRAHENCI"), s("WIDOCZNY"), s("INT"), [](UpgradeRun &run) {
              // Existing rows would otherwise hold NULL in the new column.
              runSql(run, s("UPDATE KONTRAHENCI SET WIDOCZNY = 1;"));
          })}},
        {58, 59, 60, StepRule::Chain,
         {dropOldCorrectionPartyCopies, add(s("KSIEGA"), s("ID_SPRZEDAWCY2"), s("VARCHAR(100)")),
          add(s("KSIEGA"), s("ID_KONTRAHENTA2"), s("VARCHAR(100)"))}},
        {60, 60, 61, StepRule::Chain,
         {add(s("FAKTURY_KORYG"), s("UWAGI_OBRAZ"), s("BLOB")),
          add(s("FAKTURY_KORYG"), s("UWAGI"), s("VARCHAR(500)"))}},
        {61, 61, 63, StepRule::Always,
         {[](UpgradeRun &run) {
             // The move reports nothing back to the step, which counts as done in any case.
             moveArchivedPartyReferences(run.db);
             return true;
         }}},
        {62, 63, 64, StepRule::Chain, {addMailTemplate4}},
        {64, 66, 67, StepRule::Chain,
         {retype(s("POZYCJE_ZBIORCZE"), s("NR_FAKTURY"), s("Varchar(100)")), reconnect()}},
        {67, 67, 69, StepRule::Chain,
         {addColumns(s("SPRZEDAWCY"), {{s("BANKW"), v50},
                                        {s("NR_RKUW"), s("VARCHAR(100)")},
                                        {s("ADRES_BANKUW"), s("VARCHAR(100)")},
                                        {s("SWIFTW"), s("VARCHAR(20)")},
                                        {s("KONTOW"), s("INTEGER")}}),
          reconnect()}},
        {68, 69, 70, StepRule::Chain, {addMonthlyNumbering}},
        {70, 71, 72, StepRule::Chain,
         {addColumns(s("SPRZEDAWCY"), {{s("sAlternatywnaMiejscowosc"), s("VARCHAR(40)")},
                                        {s("bAlternatywnaMiejscowosc"), s("SMALLINT")}}),
          reconnect()}},
        {72, 73, 74, StepRule::Chain,
         {add(s("FAKTURY_PROFORMA"), s("WAGA"), s("VARCHAR(20)")),
          add(s("FAKTURY_PROFORMA"), s("WARUNKI"), s("VARCHAR(250)")),
          add(s("WYST_POZYCJE_PROFORMA"), s("KRAJ"), s("VARCHAR(20)")),
          add(s("WYST_POZYCJE_PROFORMA"), s("KODTARYFY"), s("VARCHAR(20)")), reconnect()}},
        // Databases passing through 74 to 76 were written with the new sign already.
        {74, 76, 79, StepRule::Chain, {}},
        {77, 78, 79, StepRule::Chain, {negateDiscountsOnce}},
        {79, 79, 80, StepRule::Chain, {retype(s("KONTRAHENCI"), s("RABAT"), s("NUMERIC(18,4)"))}},
        {80, 80, 81, StepRule::Chain, {collectiveTitles()}},
        {81, 81, 82, StepRule::Chain, {add(s("SPRZEDAWCY"), s("D_TLO"), s("SMALLINT"))}},
        {82, 82, 83, StepRule::Chain, {addForeignInvoiceTables}},
        {83, 83, 84, StepRule::Chain,
         {addToEach(list({"FAKTURY", "FAKTURY_PROFORMA", "FAKTURY_ZAL"}), s("KURS_DATA"),
                    s("VARCHAR(25)"))}},
        {84, 85, 86, StepRule::Chain,
         {retypeInEach(list({"WYST_POZYCJE", "POZYCJE_ZBIORCZE", "WYST_POZYCJE_PROFORMA",
                             "POZYCJE_ZAK", "WYST_POZYCJE_KORYG", "WYST_POZYCJE_ZAL",
                             "WYST_POZYCJE_EXPO", "WYST_POZYCJE_ZAGR", "POZYCJE_ZLECENIA"}),
                       s("VAT"), s("VARCHAR(5)"))}},
        {86, 87, 88, StepRule::Chain, {addCashInPayments}},
        {88, 88, 89, StepRule::Chain,
         {[](UpgradeRun &run) { return dropTable(run.db, s("STAWKIVAT_ZAL_ROZL")); }}},
    };
}

} // namespace

const std::vector<UpgradeStep> &upgradeStepsTo88()
{
    // Built on first use, when collectiveTitles copies kWzTitle; so the first call must not come
    // from the static initialisation of another file, where that constant may not exist yet.
    static const std::vector<UpgradeStep> steps = buildSteps();
    return steps;
}

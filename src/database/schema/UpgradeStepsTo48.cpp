/*
 * Takes an old database from version 1 up to 49 through a table of steps. Each row gives the
 * starting versions it accepts, the version it sets and a list of actions made by the
 * UpgradeActions builders. Rows link up through their versions: each target but the last falls
 * into the range of the row below it. The actions mainly add or retype columns, and some then fill
 * new columns where no value is stored. Work on the database happens in the actions, which receive
 * the UpgradeRun, while the table itself is built once and shared.
 */
#include "SchemaUpgrade.h"
#include "UpgradeActions.h"
#include "UpgradeContext.h"

#include <IIniFile.h>

using namespace UpgradeActions;

namespace {

QString s(const char *text)
{
    // UTF-8 matters for the Polish mail texts further down, such as "W załączniku przesyłam
    // fakturę.": read as Latin-1 they would be stored garbled.
    return QString::fromUtf8(text);
}

QStringList list(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result << QLatin1String(name);
    return result;
}

// The statement and its value for one column filled where it is still NULL.
UpgradeAction fillWhereNull(const char *table, const char *column, const QString &value)
{
    // For NUMERACJE, NR_NK and "1" this builds "UPDATE NUMERACJE SET NR_NK = ? WHERE NR_NK IS
    // NULL;" with "1" as the bound value. SQL cannot bind names, so table and column are spliced
    // in and have to be constants of this source. The IS NULL test keeps values already stored and
    // makes a second run change nothing.
    return ignored(QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET ")
                       + QLatin1String(column) + QStringLiteral(" = ? WHERE ")
                       + QLatin1String(column) + QStringLiteral(" IS NULL;"),
                   {value});
}

// Order titles come from the user's ini file: the text is bound, so a quote in it is
// stored as typed.
void fillOrderTitles(UpgradeRun &run)
{
    // The title "Zlecenie" serves both when the run has no ini file and, as the default passed to
    // getString, when the file lacks the entry.
    const QString title = run.ini ? run.ini->getString(QStringLiteral("Zlecenia"),
                                                       QStringLiteral("sNaglowek1"),
                                                       QStringLiteral("Zlecenie"))
                                  : QStringLiteral("Zlecenie");
    // The step from 27 adds TYTUL as VARCHAR(50), so the text has to fit that length. Orders that
    // have a title keep it; the others all get the same one.
    runSql(run, QStringLiteral("UPDATE ZLECENIA SET TYTUL = ? WHERE TYTUL IS NULL;"), false,
           {title});
}

// The rows read {from, to, target, rule, actions}, and their ranges cover 1 to 48 without gap or
// overlap. Some targets skip numbers: a database at 8 goes to 11, which the row for 9 to 11 takes
// to 14, which the row for 12 to 14 takes to 15. A database found at 9 joins at that same middle
// row. A new or changed row has to keep the ranges closed, or some version would find no row.
std::vector<UpgradeStep> buildSteps()
{
    // Shared by the long text columns DODATKOWYTEKST, MTRESC1 to MTRESC3 and OPIS. A change of the
    // length here reaches only databases that still have these steps ahead of them.
    const QString v1000 = QStringLiteral("VARCHAR(1000)");
    // Order inside a row counts: the rows from 7, 15 and 31 add columns, then reconnect, then fill
    // them, because a statement cannot use new columns before their DDL is committed. Order
    // between rows counts too: the step from 28 provides ZBIORCZE and POZYCJE_ZBIORCZE, which the
    // steps from 29 and 31 then extend.
    return {
        {1, 1, 2, StepRule::Chain,
         {add(s("FAKTURY"), s("LICZOD"), s("VARCHAR(10)")),
          add(s("FAKTURY"), s("KURSZ"), s("VARCHAR(20)")),
          add(s("FAKTURY"), s("ZDARZENIE"), s("VARCHAR(50)")),
          add(s("FAKTURY"), s("KOL"), s("VARCHAR(2)")),
          add(s("FAKTURY"), s("DODATKOWYTEKST"), v1000),
          retype(s("FAKTURY"), s("DODATKOWYTEKST"), v1000),
          retype(s("FAKTURY"), s("ZAMOWIENIE"), s("VARCHAR(255)")),
          retype(s("FAKTURY"), s("UWAGI"), s("VARCHAR(500)"))}},
        {2, 2, 3, StepRule::Chain,
         {addColumns(s("SPRZEDAWCY"), {{s("SWIFT"), s("VARCHAR(20)")},
                                        {s("ADRES_BANKU"), s("VARCHAR(90)")},
                                        {s("WWW"), s("VARCHAR(50)")},
                                        {s("SKYPE"), s("VARCHAR(30)")},
                                        {s("PESEL"), s("BigInt")},
                                        {s("LOGO"), s("BLOB")},
                                        {s("SERWER"), s("VARCHAR(30)")},
                                        {s("PORT"), s("INT")}})}},
        {3, 3, 4, StepRule::Chain,
         {addColumns(s("KONTRAHENCI"), {{s("SWIFT"), s("VARCHAR(20)")},
                                         {s("ADRES_BANKU"), s("VARCHAR(90)")},
                                         {s("WWW"), s("VARCHAR(50)")},
                                         {s("SKYPE"), s("VARCHAR(30)")},
                                         {s("FORMA"), s("VARCHAR(30)")},
                                         {s("TERMIN"), s("VARCHAR(30)")},
                                         {s("RODZAJ"), s("VARCHAR(30)")},
                                         {s("WALUTA"), s("VARCHAR(3)")},
                                         {s("PESEL"), s("VARCHAR(30)")}})}},
        {4, 4, 5, StepRule::Chain,
         {add(s("FAKTURY_ZAL"), s("LICZOD"), s("VARCHAR(10)")),
          retype(s("FAKTURY_ZAL"), s("ZAMOWIENIE"), s("VARCHAR(255)")),
          retype(s("FAKTURY_ZAL"), s("NR_POD"), s("VARCHAR(30)")),
          addThen(s("FAKTURY_ZAL"), s("KONCOWA"), s("SMALLINT"), [](UpgradeRun &run) {
              // KONCOWA becomes 0 where it has no value, and the next statement raises the
              // matching rows to 1: a row numbered "ZAL/3" ends at 0, one numbered "ZALK/3" at 1.
              // The quoted digits work for a SMALLINT because Firebird converts them.
              runSql(run, s("UPDATE FAKTURY_ZAL SET KONCOWA = '0' WHERE KONCOWA IS NULL;"));
              // Without a NULL test this also changes matching rows that held 0 before. A row
              // whose NR_F_ZAL is NULL does not match and keeps its value.
              runSql(run, s("UPDATE FAKTURY_ZAL SET KONCOWA = '1' WHERE NR_F_ZAL LIKE '%ZALK%';"));
          })}},
        {5, 5, 6, StepRule::Chain,
         {add(s("FAKTURY_PROFORMA"), s("LICZOD"), s("VARCHAR(10)")),
          retype(s("FAKTURY_PROFORMA"), s("UWAGI"), s("VARCHAR(500)")),
          retype(s("FAKTURY_PROFORMA"), s("ZAMOWIENIE"), s("VARCHAR(255)"))}},
        {6, 6, 7, StepRule::Chain,
         {addColumns(s("FAKTURY_EXPO"), {{s("DATA_PL"), s("Date")},
                                          {s("TERMIN_PL"), s("Varchar(20)")},
                                          {s("FORMA_PL"), s("Varchar(20)")}})}},
        {7, 7, 8, StepRule::Chain,
         {addColumns(s("NUMERACJE"), {{s("NR_NK"), s("INT")},
                                       {s("NR_RRFUN"), s("INT")},
                                       {s("NR_KP"), s("INT")},
                                       {s("NR_ZAK"), s("INT")},
                                       {s("NR_PKPIR"), s("INT")},
                                       {s("NRZLECENIA"), s("INT")}}),
          reconnect(), fillWhereNull("NUMERACJE", "NR_NK", s("1")),
          fillWhereNull("NUMERACJE", "NR_RRFUN", s("1")),
          fillWhereNull("NUMERACJE", "NR_KP", s("1")),
          fillWhereNull("NUMERACJE", "NR_ZAK", s("1")),
          fillWhereNull("NUMERACJE", "NR_PKPIR", s("1")),
          fillWhereNull("NUMERACJE", "NRZLECENIA", s("1"))}},
        {8, 8, 11, StepRule::Chain,
         {addColumns(s("FAKTURY_KORYG"), {{s("LICZOD"), s("Varchar(100)")},
                                           {s("MIEJSCE_WYST"), s("Varchar(40)")},
                                           {s("WALUTA"), s("Varchar(10)")},
                                           {s("KURS"), s("NUMERIC(18,4)")}})}},
        {9, 11, 14, StepRule::Chain, {add(s("SPRZEDAWCY"), s("PODPIS"), s("BLOB"))}},
        {12, 14, 15, StepRule::Chain,
         {retypeInEach(list({"POZYCJE", "POZYCJE_ZAK", "TOWARY", "WYST_POZYCJE",
                             "WYST_POZYCJE_EXPO", "WYST_POZYCJE_KORYG", "WYST_POZYCJE_PROFORMA",
                             "WYST_POZYCJE_ZAL"}),
                       s("NAZWA"), s("Varchar(1000)")),
          reconnect()}},
        {15, 15, 17, StepRule::Chain,
         {addColumns(s("SPRZEDAWCY"), {{s("MNADAWCA"), s("VARCHAR(50)")},
                                        {s("MTEMAT1"), s("VARCHAR(100)")},
                                        {s("MTRESC1"), v1000},
                                        {s("MTEMAT2"), s("VARCHAR(100)")},
                                        {s("MTRESC2"), v1000},
                                        {s("MTEMAT3"), s("VARCHAR(100)")},
                                        {s("MTRESC3"), v1000}}),
          reconnect(),
          ignored(s("UPDATE SPRZEDAWCY SET MNADAWCA = SPRZEDAWCY.NAZWISKO WHERE MNADAWCA IS NULL;")),
          fillWhereNull("SPRZEDAWCY", "MTEMAT1", s("Faktura")),
          fillWhereNull("SPRZEDAWCY", "MTRESC1", s("W załączniku przesyłam fakturę.")),
          fillWhereNull("SPRZEDAWCY", "MTEMAT2", s("Faktura zapłacona")),
          fillWhereNull("SPRZEDAWCY", "MTRESC2", s("Dziękujemy za wpłatę za fakturę nr <NR>.")),
          fillWhereNull("SPRZEDAWCY", "MTEMAT3", s("Minął termin płatności")),
          fillWhereNull("SPRZEDAWCY", "MTRESC3",
                        s("Informujemy, że dnia <DATA_PL>, minął termin płatności za fakturę nr "
                          "<NR>."))}},
        {16, 17, 18, StepRule::Chain,
         {addThen(s("KONTRAHENCI"), s("EMAIL2"), s("VARCHAR(50)"), [](UpgradeRun &run) {
             // There is no WHERE clause, so each row's EMAIL2 is overwritten with its EMAIL. That
             // suits a column that has just been added; on a column already in use it would
             // replace the addresses kept there.
             runSql(run, s("UPDATE KONTRAHENCI SET EMAIL2 = EMAIL;"), true);
         })}},
        {18, 26, 27, StepRule::Always,
         {addOrAlter(s("ZLECENIA"), s("SP_WYSYLKI"), s("VARCHAR(20)")), reconnect()}},
        {27, 27, 28, StepRule::Chain,
         {addThen(s("ZLECENIA"), s("TYTUL"), s("VARCHAR(50)"), fillOrderTitles)}},
        {28, 28, 29, StepRule::Chain,
         {addThen(s("NUMERACJE"), s("NR_ZBIORCZEJ"), s("INT"),
                  [](UpgradeRun &run) {
                      // A counter already in use has to survive, hence the IS NULL test: NULL
                      // becomes 1, while a stored 7 stays 7.
                      runSql(run, s("UPDATE NUMERACJE SET NR_ZBIORCZEJ = '1' WHERE NR_ZBIORCZEJ "
                                    "IS NULL;"));
                  }),
          createIfMissing(s("ZBIORCZE")), createIfMissing(s("POZYCJE_ZBIORCZE"))}},
        {29, 29, 30, StepRule::Chain,
         {addToEach(list({"FAKTURY", "FAKTURY_KORYG", "FAKTURY_PROFORMA", "FAKTURY_ZAL",
                          "ZBIORCZE"}),
                    s("ITYP"), s("INT")),
          reconnect()}},
        {30, 30, 32, StepRule::Chain,
         {retypeInEach(list({"FAKTURY", "FAKTURY_EXPO", "FAKTURY_KORYG", "FAKTURY_PROFORMA",
                             "FAKTURY_ZAL", "ZAKUPOWE", "ZBIORCZE", "ZLECENIA"}),
                       s("MIEJSCE_WYST"), s("VARCHAR(40)"))}},
        {31, 32, 33, StepRule::Chain,
         {addToEach(list({"WYST_POZYCJE", "WYST_POZYCJE_PROFORMA", "WYST_POZYCJE_KORYG",
                          "WYST_POZYCJE_ZAL", "WYST_POZYCJE_EXPO", "POZYCJE_ZLECENIA",
                          "POZYCJE_ZBIORCZE"}),
                    s("OPIS"), v1000),
          addColumns(s("SPRZEDAWCY"), {{s("KRAJ"), s("VARCHAR(30)")},
                                        {s("D_LOGO"), s("Smallint")},
                                        {s("D_PODPIS"), s("Smallint")}}),
          reconnect(), fillWhereNull("SPRZEDAWCY", "D_LOGO", s("1")),
          fillWhereNull("SPRZEDAWCY", "D_PODPIS", s("1"))}},
        {33, 33, 34, StepRule::Chain, {drop(s("SPRZEDAWCY"), s("siedlisko")), reconnect()}},
        {34, 34, 35, StepRule::Chain,
         {add(s("FAKTURY_ZAL"), s("ZDARZENIE"), s("VARCHAR(50)")),
          add(s("FAKTURY_ZAL"), s("KOL"), s("VARCHAR(2)")), reconnect()}},
        {35, 35, 36, StepRule::Always,
         {reconnect(), addOrAlter(s("FAKTURY_EXPO"), s("DODATKOWYTEKST"), v1000),
          addOrAlter(s("FAKTURY_KORYG"), s("DODATKOWYTEKST"), v1000),
          addOrAlter(s("FAKTURY_PROFORMA"), s("DODATKOWYTEKST"), v1000),
          addOrAlter(s("FAKTURY_ZAL"), s("DODATKOWYTEKST"), v1000),
          addOrAlter(s("ZBIORCZE"), s("DODATKOWYTEKST"), v1000),
          addOrAlter(s("ZAKUPOWE"), s("DODATKOWYTEKST"), v1000),
          addOrAlter(s("ZLECENIA"), s("DODATKOWYTEKST"), v1000)}},
        {36, 37, 40, StepRule::Chain,
         {addToEach(list({"FAKTURY", "FAKTURY_PROFORMA", "ZBIORCZE", "ZLECENIA"}),
                    s("UWAGI_OBRAZ"), s("BLOB"))}},
        {38, 40, 41, StepRule::Chain,
         {addWithValue(s("FAKTURY_EXPO"), s("ZAPLACONA"), s("SMALLINT"), s("1"))}},
        {41, 41, 42, StepRule::Chain,
         {addToEach(list({"FAKTURY", "FAKTURY_PROFORMA", "FAKTURY_ZAL", "ZBIORCZE", "ZLECENIA"}),
                    s("ID_ODBIORCY"), s("VARCHAR(100)"))}},
        {42, 42, 43, StepRule::Chain,
         {addWithValue(s("NUMERACJE"), s("NRPARAGONU"), s("INTEGER"), s("1"))}},
        {43, 43, 44, StepRule::Chain,
         {retype(s("FAKTURY_KORYG"), s("PRZYCZ_KOR"), s("VARCHAR(200)"))}},
        {44, 44, 45, StepRule::Chain,
         {addWithValue(s("FAKTURY_EXPO"), s("JEZYK"), s("INTEGER"), s("0")),
          addWithValue(s("FAKTURY"), s("JEZYK"), s("INTEGER"), s("0"))}},
        {45, 45, 46, StepRule::Chain,
         {addWithValue(s("FAKTURY_KORYG"), s("JEZYK"), s("INTEGER"), s("0"))}},
        // IDENT2 gets the placeholder text NULL, which the step from 49 replaces by IDENT.
        {46, 46, 47, StepRule::Chain,
         {addWithValue(s("TOWARY"), s("ZESTAW"), s("INTEGER"), s("1")),
          addWithValue(s("TOWARY"), s("IDENT2"), s("VARCHAR(100)"), s("NULL"))}},
        {47, 47, 48, StepRule::Chain,
         {addWithValue(s("ZBIORCZE"), s("IRODZAJ"), s("INTEGER"), s("0"))}},
        {48, 48, 49, StepRule::Chain,
         {addColumns(s("SPRZEDAWCY"), {{s("NAZWISKO2"), s("VARCHAR(50)")},
                                        {s("NAZWISKO3"), s("VARCHAR(50)")},
                                        {s("NAZWISKO4"), s("VARCHAR(50)")}})}},
    };
}

} // namespace

// The number in the name is the last starting version covered; the row for 48 leaves the database
// at 49.
const std::vector<UpgradeStep> &upgradeStepsTo48()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid and later calls do not build the strings and actions again. C++ guarantees that
    // concurrent first calls build it once.
    static const std::vector<UpgradeStep> steps = buildSteps();
    return steps;
}

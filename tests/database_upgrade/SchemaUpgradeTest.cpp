/*
 * Runs updateDatabase on temporary databases and checks which version is stored, which data
 * changes and what startup status is left. A test seeds rows or sets a stored version, may arm a
 * failure or a crash, runs the steps and then reads the database, its counters and its log. The
 * startup status is shared by the whole process, so it is reset before each upgrade. The stored
 * version decides where the next run begins, which is how the tests aim at single steps and at
 * repeated passes.
 */
#include "UpgradeDatabase.h"

#include <DataMigrations.h>
#include <IniFile.h>
#include <SchemaUpgrade.h>
#include <StartupError.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// The steps built here, without the later stretches another part of the program registers.
const std::vector<UpgradeStep> &stepsTo89()
{
    // Built once and kept for the life of the program, because callers pass on its address and a
    // reference to it serves as a default argument. The first list ends at version 49 and the
    // second goes on from there to 89.
    static const std::vector<UpgradeStep> steps = [] {
        std::vector<UpgradeStep> all = upgradeStepsTo48();
        const auto &rest = upgradeStepsTo88();
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    }();
    return steps;
}

// Gives each test its own database, ini file and clean startup status. Tests change the state of
// db directly, then call run, which may be repeated within one test to imitate a further program
// start.
class Upgrade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests may take an open
        // database for granted.
        ASSERT_TRUE(db.isOpen());
        ini = std::make_unique<IniFile>(db.folder() + QStringLiteral("/Veverad.ini"), &db.log);
        resetStartupError();
    }

    // Resets the startup status first, so that level and detail always belong to this run and not
    // to an earlier one in the same test. The result is false even after all steps succeed,
    // because 89 is below 207; tests that only need the steps done therefore ignore it and check
    // storedVersion.
    bool run(const std::vector<UpgradeStep> &steps = stepsTo89(), int productCode = 0)
    {
        resetStartupError();
        return updateDatabase(db, &db.log, productCode, ini.get(), &steps);
    }

    // Counts recorded statements holding the text anywhere, with letter case respected. A
    // statement counts once even if the text occurs in it twice.
    int statementsContaining(const QString &text) const
    {
        int n = 0;
        for (const QString &s : db.statements)
            n += s.contains(text) ? 1 : 0;
        return n;
    }

    // Rows a workshop database holds at version 0, before the upgrade.
    void seedVersion0()
    {
        db.exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, EMAIL, RABAT) VALUES "
                               "('K1', 'k1@firma.pl', 5)"));
        db.exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, NAZWISKO) VALUES "
                               "('S1', 'Jan Kowalski')"));
        // The two advance invoices differ in prefix so that both outcomes for KONCOWA are covered:
        // ZALK must end with 1 and ZAL with 0.
        db.exec(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_F_ZAL) VALUES ('ZALK/1/2020')"));
        db.exec(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_F_ZAL) VALUES ('ZAL/2/2020')"));
        db.exec(QStringLiteral("INSERT INTO ZLECENIA (NR_FAKTURY) VALUES ('Z/1')"));
        db.exec(QStringLiteral("INSERT INTO TOWARY (IDENT) VALUES ('T1')"));
        db.exec(QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI) VALUES ('N1')"));
        // The three invoices and their KP rows cover the cases of WPLACONO_KP. F/1 has 30 + 50 =
        // 80 received against POZOSTALO 60, F/2 has 30 against 60, and F/3 has no receipt. F/1 is
        // also the one row with RODZAJ 7, which decides its ITYP.
        db.exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, RODZAJ, POZOSTALO) VALUES "
                               "('F/1', 7, 60)"));
        db.exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, RODZAJ, POZOSTALO) VALUES "
                               "('F/2', 1, 60)"));
        db.exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, RODZAJ, POZOSTALO) VALUES "
                               "('F/3', 1, 100)"));
        db.exec(QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA) VALUES ('KP1', 'F/1', 30)"));
        db.exec(QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA) VALUES ('KP2', 'F/1', 50)"));
        db.exec(QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA) VALUES ('KP3', 'F/2', 30)"));
        db.exec(QStringLiteral("INSERT INTO ZBIORCZE (NR_FAKTURY) VALUES ('ZB/1')"));
        db.exec(QStringLiteral("INSERT INTO FAKTURY_EXPO (NR_F_EXPO) VALUES ('E/1')"));
        db.exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, RABATPR) VALUES "
                               "('F/1', 1, 5)"));
    }

    // Must stay declared before ini: members are destroyed in reverse order, and the IniFile was
    // given a pointer to db.log.
    UpgradeDatabase db;
    std::unique_ptr<IniFile> ini;
};

TEST_F(Upgrade, TemplateReaches89WithColumnsAndSeedRows)
{
    seedVersion0();
    EXPECT_FALSE(run()); // below 207: status 4 with the version reached
    EXPECT_EQ(db.storedVersion(), 89);
    EXPECT_EQ(startupErrorLevel(), 4);
    EXPECT_EQ(startupErrorDetail(), 89);
    // Views, constraints and triggers are dropped once for the whole run, and the views are built
    // once, however many steps lie between 0 and 89.
    EXPECT_EQ(db.viewDrops, 1);
    EXPECT_EQ(db.constraintDrops, 1);
    EXPECT_EQ(db.triggerDrops, 1);
    EXPECT_EQ(db.viewCreations, 1);
    EXPECT_TRUE(db.log.errors.isEmpty()) << db.log.errors.join(QLatin1Char('\n')).toStdString();

    struct Expected { const char *table, *column, *type; };
    // Types as they stand after the last step, not as a column was first added. TOWARY.NAZWA, for
    // example, is VARCHAR(255) in the untouched template and must be VARCHAR(1000) here.
    const Expected columns[] = {
        {"FAKTURY", "DODATKOWYTEKST", "VARCHAR(1000)"}, {"FAKTURY", "UWAGI", "VARCHAR(500)"},
        {"SPRZEDAWCY", "PESEL", "BIGINT"}, {"SPRZEDAWCY", "LOGO", "BLOB"},
        {"KONTRAHENCI", "WALUTA", "VARCHAR(3)"}, {"FAKTURY_ZAL", "NR_POD", "VARCHAR(30)"},
        {"FAKTURY_ZAL", "KONCOWA", "SMALLINT"}, {"NUMERACJE", "NRZLECENIA", "INTEGER"},
        {"FAKTURY_KORYG", "KURS", "NUMERIC(18,4)"}, {"SPRZEDAWCY", "PODPIS", "BLOB"},
        {"TOWARY", "NAZWA", "VARCHAR(1000)"}, {"SPRZEDAWCY", "MTRESC3", "VARCHAR(1000)"},
        {"KONTRAHENCI", "EMAIL2", "VARCHAR(50)"}, {"ZLECENIA", "SP_WYSYLKI", "VARCHAR(20)"},
        {"ZLECENIA", "TYTUL", "VARCHAR(50)"}, {"ZBIORCZE", "ITYP", "INTEGER"},
        {"ZAKUPOWE", "MIEJSCE_WYST", "VARCHAR(40)"}, {"POZYCJE_ZBIORCZE", "OPIS", "VARCHAR(1000)"},
        {"SPRZEDAWCY", "D_PODPIS", "SMALLINT"}, {"FAKTURY_ZAL", "KOL", "VARCHAR(2)"},
        {"ZLECENIA", "DODATKOWYTEKST", "VARCHAR(1000)"}, {"ZLECENIA", "UWAGI_OBRAZ", "BLOB"},
        {"FAKTURY_EXPO", "ZAPLACONA", "SMALLINT"}, {"ZLECENIA", "ID_ODBIORCY", "VARCHAR(100)"},
        {"FAKTURY_KORYG", "PRZYCZ_KOR", "VARCHAR(200)"}, {"FAKTURY_KORYG", "JEZYK", "INTEGER"},
        {"TOWARY", "IDENT2", "VARCHAR(100)"}, {"SPRZEDAWCY", "NAZWISKO4", "VARCHAR(50)"},
        {"ZBIORCZE", "IN_NAB", "VARCHAR(50)"}, {"KP", "NOTATKA", "VARCHAR(250)"},
        {"ZLECENIA", "NOTATKA", "VARCHAR(250)"}, {"ZBIORCZE", "NAGLOWEK", "VARCHAR(50)"},
        {"ZAKUPOWE", "ID_KONTRAHENTA2", "VARCHAR(100)"}, {"KONTRAHENCI", "WIDOCZNY", "INTEGER"},
        {"KSIEGA", "ID_SPRZEDAWCY2", "VARCHAR(100)"}, {"FAKTURY_KORYG", "UWAGI", "VARCHAR(500)"},
        {"SPRZEDAWCY", "MTRESC4", "VARCHAR(1000)"}, {"POZYCJE_ZBIORCZE", "NR_FAKTURY", "VARCHAR(100)"},
        {"SPRZEDAWCY", "KONTOW", "INTEGER"}, {"NUMERACJE", "NOWY_MIESIAC", "SMALLINT"},
        {"SPRZEDAWCY", "SALTERNATYWNAMIEJSCOWOSC", "VARCHAR(40)"},
        {"WYST_POZYCJE_PROFORMA", "KODTARYFY", "VARCHAR(20)"},
        {"KONTRAHENCI", "RABAT", "NUMERIC(18,4)"}, {"SPRZEDAWCY", "D_TLO", "SMALLINT"},
        {"NUMERACJE", "NR_UNIJNA", "INTEGER"}, {"FAKTURY_ZAL", "KURS_DATA", "VARCHAR(25)"},
        {"WYST_POZYCJE_ZAGR", "VAT", "VARCHAR(5)"}, {"POZYCJE_ZLECENIA", "VAT", "VARCHAR(5)"},
        {"FAKTURY", "WPLACONO_KP", "NUMERIC(18,4)"},
    };
    // Uses EXPECT, so one run lists all the wrong columns, each named by the text appended to the
    // check.
    for (const Expected &c : columns)
        EXPECT_EQ(db.columnType(QLatin1String(c.table), QLatin1String(c.column)),
                  QLatin1String(c.type))
            << c.table << "." << c.column;
    // SIEDLISKO is present in the untouched template, so its absence here shows that the upgrade
    // dropped it.
    EXPECT_FALSE(db.hasColumn(QStringLiteral("SPRZEDAWCY"), QStringLiteral("SIEDLISKO")));
    EXPECT_FALSE(db.hasColumn(QStringLiteral("FAKTURY_KORYG"), QStringLiteral("ID_ODBIORCY2")));
    EXPECT_FALSE(db.hasTable(QStringLiteral("STAWKIVAT_ZAL_ROZL")));

    // Seed rows of the template stay as they are: one UWAGI row, six events in order.
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM UWAGI")).toInt(), 1);
    EXPECT_EQ(db.texts(QStringLiteral("SELECT IDENT FROM ZDARZENIA")).size(), 6);

    // Initial values.
    EXPECT_EQ(db.texts(QStringLiteral("SELECT EMAIL2 FROM KONTRAHENCI")),
              QStringList{QStringLiteral("k1@firma.pl")});
    // Joining with || gives NULL as soon as one part is NULL, so this single text also proves that
    // none of the five columns was left unfilled. MNADAWCA takes the seller's NAZWISKO.
    EXPECT_EQ(db.texts(QStringLiteral("SELECT MNADAWCA || '|' || MTEMAT1 || '|' || MTEMAT4 || '|' "
                                      "|| D_LOGO || '|' || WIDOCZNY FROM SPRZEDAWCY")),
              QStringList{QString::fromUtf8("Jan Kowalski|Faktura|Wezwanie do zapłaty|1|1")});
    EXPECT_EQ(db.texts(QStringLiteral("SELECT NR_F_ZAL || '=' || KONCOWA FROM FAKTURY_ZAL "
                                      "ORDER BY NR_F_ZAL")),
              (QStringList{QStringLiteral("ZAL/2/2020=0"), QStringLiteral("ZALK/1/2020=1")}));
    EXPECT_EQ(db.texts(QStringLiteral("SELECT TYTUL FROM ZLECENIA")),
              QStringList{QStringLiteral("Zlecenie")});
    EXPECT_EQ(db.texts(QStringLiteral("SELECT IDENT2 || '|' || ZESTAW FROM TOWARY")),
              QStringList{QStringLiteral("T1|1")});
    EXPECT_EQ(db.texts(QStringLiteral("SELECT NR_NK || NRZLECENIA || NR_ZBIORCZEJ || NRPARAGONU "
                                      "|| NR_ZAGRANICZNA || NR_UNIJNA FROM NUMERACJE")),
              QStringList{QStringLiteral("111111")});
    // The ini file has no NowaNum switch here, so the new column stays NULL; COALESCE turns that
    // into a visible -1.
    EXPECT_EQ(db.texts(QStringLiteral("SELECT COALESCE(NOWY_MIESIAC, -1) FROM NUMERACJE")),
              QStringList{QStringLiteral("-1")});
    // The expected sum is the smaller of the receipts and POZOSTALO: min(80, 60) = 60 for F/1,
    // min(30, 60) = 30 for F/2 and 0 for F/3. ITYP becomes 0 for F/1 and stays NULL, shown as -1,
    // for the two rows with RODZAJ 1.
    EXPECT_EQ(db.texts(QStringLiteral("SELECT NR_FAKTURY || '=' || CAST(WPLACONO_KP AS INTEGER) "
                                      "|| '/' || COALESCE(ITYP, -1) FROM FAKTURY ORDER BY 1")),
              (QStringList{QStringLiteral("F/1=60/0"), QStringLiteral("F/2=30/-1"),
                           QStringLiteral("F/3=0/-1")}));
    EXPECT_EQ(db.texts(QStringLiteral("SELECT NAGLOWEK || '|' || IRODZAJ FROM ZBIORCZE")),
              QStringList{QStringLiteral("Dokument zbiorczy|0")});
    EXPECT_EQ(db.texts(QStringLiteral("SELECT ZAPLACONA || '|' || JEZYK FROM FAKTURY_EXPO")),
              QStringList{QStringLiteral("1|0")});
    // 0 passes through 74-76 and never through the sign change.
    EXPECT_EQ(db.value(QStringLiteral("SELECT RABAT FROM KONTRAHENCI")).toDouble(), 5.0);
    EXPECT_EQ(db.value(QStringLiteral("SELECT RABATPR FROM WYST_POZYCJE")).toDouble(), 5.0);
}

TEST_F(Upgrade, BaseTableChainCreatesMissingTablesWithTheirSeedRows)
{
    db.exec(QStringLiteral("DROP TABLE UWAGI"));
    db.exec(QStringLiteral("DROP TABLE ZDARZENIA"));
    db.exec(QStringLiteral("DROP TABLE KSIEGA"));
    db.crashAndRestart(); // reopen so the drops are seen everywhere
    run(upgradeStepsTo48());
    EXPECT_EQ(db.storedVersion(), 49);
    // Compares the content of the seed row: four empty texts and a NULL MAIL. The plain count
    // after it rules out a second row with other content.
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM UWAGI WHERE DODATKOWY = '' AND "
                                      "UWAGI = '' AND STOPKA = '' AND ZESTAWIENIE = '' AND "
                                      "MAIL IS NULL"))
                  .toInt(),
              1);
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM UWAGI")).toInt(), 1);
    EXPECT_EQ(db.texts(QStringLiteral("SELECT IDENT FROM ZDARZENIA")),
              (QStringList{QString::fromUtf8("Lista płac"),
                           QString::fromUtf8("Kupno wyrobów, usług i towarów"),
                           QString::fromUtf8("Spłata kredytu bankowego"),
                           QString::fromUtf8("Sprzedaż wyrobów, usług i towarów"),
                           QString::fromUtf8("Zakup materiałów"),
                           QString::fromUtf8("Zakup środków trwałych")}));
    EXPECT_TRUE(db.hasTable(QStringLiteral("KSIEGA")));
    // Three tables were dropped and three are created, so tables already present get no CREATE
    // TABLE at all.
    EXPECT_EQ(statementsContaining(QStringLiteral("CREATE TABLE")), 3);
}

TEST_F(Upgrade, ChainStopsAtATableItCannotCreate)
{
    db.exec(QStringLiteral("DROP TABLE KP"));
    db.crashAndRestart();
    // Makes the server refuse just this statement. The tables come before the column changes, so
    // the run must end with version 0 and without a single ALTER TABLE.
    db.failOn = QStringLiteral("CREATE TABLE KP");
    EXPECT_FALSE(run());
    EXPECT_EQ(db.storedVersion(), 0);
    EXPECT_EQ(startupErrorDetail(), 0);
    EXPECT_EQ(statementsContaining(QStringLiteral("ALTER TABLE")), 0);
}

// Which blocks a start version runs, in order, on a database that has every column.
TEST_F(Upgrade, StartVersionSelectsTheBlocks)
{
    // The first pass adds all columns, so the later passes differ only in the version they start
    // from.
    run(upgradeStepsTo48());
    ASSERT_EQ(db.storedVersion(), 49);
    std::vector<int> ran;
    std::vector<UpgradeStep> steps = upgradeStepsTo48();
    for (UpgradeStep &step : steps) {
        const int from = step.fromVersion;
        // Puts a probe in front of the block's own actions. It returns true so that the block
        // carries on, and it copies the version because the loop variable is gone by the time the
        // probe runs.
        step.actions.insert(step.actions.begin(), [&ran, from](UpgradeRun &) {
            ran.push_back(from);
            return true;
        });
    }
    struct Case
    {
        int start;
        std::vector<int> firstBlocks;
    };
    // Each list is only the beginning of what runs. A block also takes start versions above its
    // own fromVersion: 10 enters block 9, 17 enters 16 and 20 enters 18. Block 28 follows 27 from
    // starts 8 and 20, but it is not listed for 10 and 17.
    const std::vector<Case> cases = {
        {8, {8, 9, 12, 15, 16, 18, 27, 28}},
        {10, {9, 12, 15, 16, 18, 27}},
        {17, {16, 18, 27}},
        {20, {18, 27, 28}},
        {30, {30, 31, 33}},
        {46, {46, 47, 48}},
    };
    for (const Case &c : cases) {
        ran.clear();
        db.setStoredVersion(c.start);
        run(steps);
        EXPECT_EQ(db.storedVersion(), 49) << "start " << c.start;
        // Must be fatal, since the next check reads that many elements from ran and would go past
        // its end if fewer blocks had run.
        ASSERT_GE(ran.size(), c.firstBlocks.size()) << "start " << c.start;
        EXPECT_EQ(std::vector<int>(ran.begin(), ran.begin() + c.firstBlocks.size()), c.firstBlocks)
            << "start " << c.start;
        EXPECT_EQ(ran.back(), 48) << "start " << c.start;
    }
}

TEST_F(Upgrade, Start46LeavesTheNullTextThat49Replaces)
{
    db.exec(QStringLiteral("INSERT INTO TOWARY (IDENT) VALUES ('T1')"));
    // Skips the blocks before 46 on a template that never ran them. One of the remaining blocks
    // fills IDENT2 with the four-letter text NULL, not with an SQL NULL.
    db.setStoredVersion(46);
    run(upgradeStepsTo48());
    EXPECT_EQ(db.texts(QStringLiteral("SELECT IDENT2 FROM TOWARY")),
              QStringList{QStringLiteral("NULL")});
    // Goes on from the stored 49 with the full list, where the placeholder text gives way to the
    // row's own IDENT, T1.
    run();
    EXPECT_EQ(db.texts(QStringLiteral("SELECT IDENT2 FROM TOWARY")),
              QStringList{QStringLiteral("T1")});
}

TEST_F(Upgrade, PresentColumnsKeepTheirValues)
{
    db.exec(QStringLiteral("ALTER TABLE KONTRAHENCI ADD EMAIL2 VARCHAR(50)"));
    db.exec(QStringLiteral("ALTER TABLE FAKTURY_EXPO ADD ZAPLACONA SMALLINT"));
    db.crashAndRestart();
    db.exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, EMAIL, EMAIL2) VALUES "
                           "('K1', 'a@firma.pl', 'b@firma.pl')"));
    db.exec(QStringLiteral("INSERT INTO FAKTURY_EXPO (NR_F_EXPO, ZAPLACONA) VALUES ('E/1', 0)"));
    run();
    EXPECT_EQ(db.texts(QStringLiteral("SELECT EMAIL2 FROM KONTRAHENCI")),
              QStringList{QStringLiteral("b@firma.pl")});
    EXPECT_EQ(db.texts(QStringLiteral("SELECT ZAPLACONA FROM FAKTURY_EXPO")),
              QStringList{QStringLiteral("0")});
    // Looks for the statement as well as the value, so a copy that was sent but happened to change
    // nothing would still be noticed.
    EXPECT_EQ(statementsContaining(QStringLiteral("SET EMAIL2 = EMAIL")), 0);
}

TEST_F(Upgrade, OrderTitleComesFromTheIniFileAndIsStoredAsTyped)
{
    struct Case
    {
        QString ini; // empty: key missing
        QString stored;
    };
    const std::vector<Case> cases = {
        {QString(), QStringLiteral("Zlecenie")},
        {QStringLiteral("Zlecenie naprawy"), QStringLiteral("Zlecenie naprawy")},
        {QStringLiteral("Zlecenie O'Briena"), QStringLiteral("Zlecenie O'Briena")},
    };
    for (const Case &c : cases) {
        // Each case needs a database of its own, because the title is written by the run that
        // brings in TYTUL and a present column keeps its value.
        UpgradeDatabase fresh;
        IniFile iniFile(fresh.folder() + QStringLiteral("/Veverad.ini"), &fresh.log);
        if (!c.ini.isEmpty())
            iniFile.setString(QStringLiteral("Zlecenia"), QStringLiteral("sNaglowek1"), c.ini);
        fresh.exec(QStringLiteral("INSERT INTO ZLECENIA (NR_FAKTURY) VALUES ('Z/1')"));
        // Starts late enough to leave out the earlier blocks, yet still before the title is
        // filled.
        fresh.setStoredVersion(27);
        // The upgrade is called directly here, not through run, so the status has to be reset by
        // hand.
        resetStartupError();
        updateDatabase(fresh, &fresh.log, 0, &iniFile, &upgradeStepsTo48());
        EXPECT_EQ(fresh.texts(QStringLiteral("SELECT TYTUL FROM ZLECENIA")), QStringList{c.stored});
        EXPECT_TRUE(fresh.log.errors.isEmpty()) << c.ini.toStdString();
    }
}

TEST_F(Upgrade, FailingStepKeepsTheLastCompletedVersionAndARerunCompletes)
{
    seedVersion0();
    // Stops the run inside a step in the middle of the list. Version 17 stays stored, and the
    // detail of the startup status repeats it; level 4 alone would not tell this from a run that
    // reached 89.
    db.failOn = QStringLiteral("ALTER TABLE KONTRAHENCI ADD EMAIL2");
    EXPECT_FALSE(run());
    EXPECT_EQ(db.storedVersion(), 17);
    EXPECT_EQ(startupErrorLevel(), 4);
    EXPECT_EQ(startupErrorDetail(), 17);
    EXPECT_EQ(db.log.errors.size(), 1);
    EXPECT_TRUE(db.log.errors.value(0).contains(QStringLiteral(">> SQL: ALTER TABLE KONTRAHENCI")));

    db.failOn.clear();
    // Starts from 17, adds the column this time and also copies the address, so the fill is not
    // lost through the earlier failure.
    run();
    EXPECT_EQ(db.storedVersion(), 89);
    EXPECT_EQ(db.texts(QStringLiteral("SELECT EMAIL2 FROM KONTRAHENCI")),
              QStringList{QStringLiteral("k1@firma.pl")});
}

// A step the server refuses with an exception (a change to a column others depend on) ends
// the run, not the program: the version of the last completed step stays, and the failure
// is told with the server's reason for the next start to go on from there.
TEST_F(Upgrade, AStepThatThrowsEndsTheRunWithItsCause)
{
    db.setStoredVersion(100);
    // Two made-up steps stand in for the real list: 100 to 101 succeeds and 101 to 102 throws. The
    // stored version must therefore be 101, which shows that it is written after each completed
    // step and not at the end of the run.
    const std::vector<UpgradeStep> steps = {
        {100, 100, 101, StepRule::Chain, {[](UpgradeRun &) {
             return true;
         }}},
        {101, 101, 102, StepRule::Chain, {[](UpgradeRun &) -> bool {
             throw std::runtime_error("unsuccessful metadata update\n-cannot delete\n-COLUMN "
                                      "FAKTURY_ZAL.UWAGI\n-there are 1 dependencies");
         }}},
    };
    // Starts as true, so the check for false can only pass if run returned and assigned its
    // result.
    bool result = true;
    EXPECT_NO_THROW(result = run(steps));
    EXPECT_FALSE(result);
    EXPECT_EQ(db.storedVersion(), 101);
    EXPECT_EQ(startupErrorLevel(), 4);
    EXPECT_EQ(startupErrorDetail(), 101);
    const QString cause = startupErrorCause();
    EXPECT_TRUE(cause.contains(QStringLiteral("zatrzymała się na wersji 101")))
        << cause.toStdString();
    // The server's message has several lines that begin with a dash. In the cause they are joined
    // by a semicolon and a space, without the dashes, so that the reason reads as one sentence
    // part.
    EXPECT_TRUE(
        cause.contains(QStringLiteral("cannot delete; COLUMN FAKTURY_ZAL.UWAGI; there are 1 "
                                      "dependencies")))
        << cause.toStdString();
}

// A step cut off because another workstation's restore or repair shut the database down is
// no failure of the upgrade: the start is refused as a start meeting that restore is, naming
// who holds the database, and the last completed step stays for the next start to go on from.
TEST_F(Upgrade, AStepCutOffByARestoreElsewhereNamesWhoRestores)
{
    db.setStoredVersion(100);
    // With a holder set, the same kind of exception is reported as a missing connection. Without
    // one, as in the test before, it counts as a failed step with level 4.
    db.replacementHolder = QStringLiteral("GARVANTO (biuro)");
    const std::vector<UpgradeStep> steps = {
        {100, 100, 101, StepRule::Chain, {[](UpgradeRun &) {
             return true;
         }}},
        {101, 101, 102, StepRule::Chain, {[](UpgradeRun &) -> bool {
             throw std::runtime_error("connection shutdown");
         }}},
    };
    EXPECT_FALSE(run(steps));
    EXPECT_EQ(db.storedVersion(), 101);
    EXPECT_EQ(startupErrorLevel(), int(StartupErrorLevel::NoConnection));
    const QString cause = startupErrorCause();
    EXPECT_TRUE(cause.contains(QStringLiteral("baza danych jest właśnie odtwarzana na innym "
                                              "stanowisku: GARVANTO (biuro)")))
        << cause.toStdString();
    // The text about a stopped upgrade and the raw server message must both be absent, since the
    // user is to learn who holds the database and nothing else.
    EXPECT_FALSE(cause.contains(QStringLiteral("zatrzymała się"))) << cause.toStdString();
    EXPECT_FALSE(cause.contains(QStringLiteral("connection shutdown"))) << cause.toStdString();
}

TEST_F(Upgrade, CrashHalfwayLeavesTheLastCompletedStepStored)
{
    seedVersion0();
    db.crashOn = QStringLiteral("ALTER TABLE NUMERACJE ADD NOWY_MIESIAC");
    // A SimulatedCrash passes through updateDatabase, unlike the runtime_error of a failing step,
    // so the run ends without the handling a failed step gets.
    EXPECT_THROW(run(), SimulatedCrash);
    db.crashAndRestart();
    // Read after the reopening, so 69 is what really was stored when the run broke off, not a
    // value held in memory.
    EXPECT_EQ(db.storedVersion(), 69);
    run();
    EXPECT_EQ(db.storedVersion(), 89);
}

TEST_F(Upgrade, ReplayAfterAVersionResetChangesNoData)
{
    seedVersion0();
    // With the switch on, the first run fills NOWY_MIESIAC with 1. The user's later 0 then shows
    // whether the replay writes the value a second time.
    ini->setBool(QStringLiteral("Admin"), QStringLiteral("NowaNum"), true);
    run();
    ASSERT_EQ(db.storedVersion(), 89);
    // What the user and later versions did afterwards.
    db.exec(QStringLiteral("UPDATE NUMERACJE SET NOWY_MIESIAC = 0"));
    // Each of these updates replaces a value that a step had filled or could change, such as the
    // heading Dokument zbiorczy. A replayed fill without a guard would bring the old value back
    // and show in the snapshot.
    db.exec(QStringLiteral("UPDATE ZBIORCZE SET NAGLOWEK = 'Wydanie towaru'"));
    db.exec(QStringLiteral("UPDATE KONTRAHENCI SET RABAT = 7.5, EMAIL2 = 'inny@firma.pl'"));
    db.exec(QStringLiteral("UPDATE FAKTURY SET ITYP = 3 WHERE NR_FAKTURY = 'F/2'"));
    db.exec(QStringLiteral("ALTER TABLE FAKTURY_KORYG ADD ID_SPRZEDAWCY VARCHAR(100)"));
    db.exec(QStringLiteral("ALTER TABLE FAKTURY_KORYG ADD ID_SPRZEDAWCY2 VARCHAR(100)"));
    db.crashAndRestart();
    db.exec(QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, ID_SPRZEDAWCY, ID_SPRZEDAWCY2) "
                           "VALUES ('K/1', 'S1', 'S1 archiwum')"));
    // Taken while 89 is stored and compared when 89 is reached again, so the version itself makes
    // no difference between the two snapshots.
    const QStringList before = db.snapshot();
    const QStringList columnsBefore = db.fieldNames(QStringLiteral("FAKTURY_KORYG"));

    db.setStoredVersion(0);
    run();
    EXPECT_EQ(db.storedVersion(), 89);
    // Columns added later must survive the replay, and in the same order, because the lists are
    // compared element by element.
    EXPECT_EQ(db.fieldNames(QStringLiteral("FAKTURY_KORYG")), columnsBefore);
    const QStringList after = db.snapshot();
    EXPECT_EQ(after, before);
    EXPECT_TRUE(db.log.errors.isEmpty()) << db.log.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Upgrade, MonthlyNumberingSwitchFillsANewColumn)
{
    db.exec(QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI) VALUES ('N1')"));
    db.exec(QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI) VALUES ('N2')"));
    // Two rows are present, so the check also shows that the switch applies to the whole table and
    // not just to its first row.
    ini->setBool(QStringLiteral("Admin"), QStringLiteral("NowaNum"), true);
    run();
    EXPECT_EQ(db.texts(QStringLiteral("SELECT NOWY_MIESIAC FROM NUMERACJE")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
}

// Discounts are negated exactly once, whatever happens around the step.
class DiscountSign : public Upgrade
{
protected:
    // Runs the full upgrade first so that the columns exist, and inserts the discounts only
    // afterwards, so that pass cannot touch them. Setting the version back to 77 then makes the
    // sign change the next thing to run.
    void prepareAt77()
    {
        run();
        ASSERT_EQ(db.storedVersion(), 89);
        db.exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, RABAT) VALUES ('K1', 5)"));
        db.exec(QStringLiteral("INSERT INTO POZYCJE (LP, RABAT) VALUES (1, 4)"));
        db.exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, RABATPR) VALUES "
                               "('F/1', 1, 3)"));
        db.exec(QStringLiteral("INSERT INTO ZBIORCZE (NR_FAKTURY, RABAT) VALUES ('ZB/1', 2)"));
        db.setStoredVersion(77);
    }

    // Reads one value from each of the four tables, in the same order as original and negated. The
    // values 5, 4, 3 and 2 differ, so a mismatch tells which table is wrong.
    QStringList discounts()
    {
        return QStringList{db.value(QStringLiteral("SELECT RABAT FROM KONTRAHENCI")).toString(),
                           db.value(QStringLiteral("SELECT RABAT FROM POZYCJE")).toString(),
                           db.value(QStringLiteral("SELECT RABATPR FROM WYST_POZYCJE")).toString(),
                           db.value(QStringLiteral("SELECT RABAT FROM ZBIORCZE")).toString()};
    }

    const QStringList original{QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("3"),
                               QStringLiteral("2")};
    const QStringList negated{QStringLiteral("-5"), QStringLiteral("-4"), QStringLiteral("-3"),
                              QStringLiteral("-2")};
};

TEST_F(DiscountSign, NegatedOnceFrom77)
{
    prepareAt77();
    run();
    EXPECT_EQ(discounts(), negated);
    EXPECT_EQ(db.storedVersion(), 89);
    // A later failure and a rerun of the pass do not negate again.
    db.setStoredVersion(79);
    // 79 lies behind the sign change. Passing through it again would turn -5 back into 5.
    run();
    EXPECT_EQ(discounts(), negated);
}

TEST_F(DiscountSign, FailureHalfwayUndoesTheTablesAlreadyNegated)
{
    prepareAt77();
    // The last of the four values belongs to this table. The others must return to their old sign
    // together with it, because 77 stays stored and the next run repeats the step: a 5 left at -5
    // would become 5 again.
    db.failOn = QStringLiteral("UPDATE ZBIORCZE SET RABAT");
    EXPECT_FALSE(run());
    EXPECT_EQ(db.storedVersion(), 77);
    EXPECT_EQ(discounts(), original);
    db.failOn.clear();
    run();
    EXPECT_EQ(discounts(), negated);
    EXPECT_EQ(db.storedVersion(), 89);
}

TEST_F(DiscountSign, CrashHalfwayLeavesNoTableNegated)
{
    prepareAt77();
    // Differs from the refused statement above in that no error handling gets a chance to run.
    // Changes not yet committed must be gone once the database is reopened.
    db.crashOn = QStringLiteral("UPDATE WYST_POZYCJE SET RABATPR");
    EXPECT_THROW(run(), SimulatedCrash);
    db.crashAndRestart();
    EXPECT_EQ(db.storedVersion(), 77);
    EXPECT_EQ(discounts(), original);
    run();
    EXPECT_EQ(discounts(), negated);
}

TEST_F(DiscountSign, NotNegatedPassingThrough74To76)
{
    prepareAt77();
    // Only a run that starts at the sign change negates; these starts pass on to later versions
    // with the discounts untouched. The check sits inside the loop because two wrong negations
    // would cancel each other out.
    for (int start : {72, 74, 76}) {
        db.setStoredVersion(start);
        run();
        EXPECT_EQ(discounts(), original) << start;
    }
}

TEST_F(Upgrade, ArchivedPartyReferencesMoveToTheLiveRow)
{
    // A complete pass first, so that WIDOCZNY and the ID_KONTRAHENTA2 columns exist before rows
    // are inserted into them.
    run();
    // An archived identifier is the live one followed by a time stamp of 19 characters, so cutting
    // those from the 30 leaves the 11 of ALFA O'Neil. The apostrophe would break any statement
    // that spliced the name into its text.
    const QString archived = QStringLiteral("ALFA O'Neil2024-01-02 10:11:12"); // 11 + 19
    db.exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY) VALUES (?, 0)"), {archived});
    // Hidden as well, but its six characters are fewer than a stamp, so there is nothing to cut
    // and references to it must stay.
    db.exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY) VALUES ('KROTKI', 0)"));
    db.exec(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_KONTRAHENTA) VALUES ('Z/1', ?)"),
            {archived});
    db.exec(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_KONTRAHENTA) VALUES "
                           "('Z/2', 'KROTKI')"));
    // ID_KONTRAHENTA2 is already filled here, and the reference to the archived row has to stay as
    // it is.
    db.exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_KONTRAHENTA, ID_KONTRAHENTA2) "
                           "VALUES ('F/9', ?, 'inna kopia')"),
            {archived});
    db.exec(QStringLiteral("INSERT INTO ZLECENIA (NR_FAKTURY, ID_KONTRAHENTA) VALUES ('ZL/1', ?)"),
            {archived});
    db.setStoredVersion(61);
    run();
    EXPECT_EQ(db.storedVersion(), 89);
    const auto purchase = db.rows(QStringLiteral("SELECT NR_FAKTURY, ID_KONTRAHENTA, "
                                                 "ID_KONTRAHENTA2 FROM ZAKUPOWE ORDER BY 1"));
    // Fatal, because the checks below index both rows.
    ASSERT_EQ(purchase.size(), 2u);
    // The purchase now points to the live name, while the archived identifier moves to
    // ID_KONTRAHENTA2 and is not lost.
    EXPECT_EQ(purchase[0].value(1).toString(), QStringLiteral("ALFA O'Neil"));
    EXPECT_EQ(purchase[0].value(2).toString(), archived);
    EXPECT_EQ(purchase[1].value(1).toString(), QStringLiteral("KROTKI"));
    EXPECT_TRUE(purchase[1].value(2).isNull());
    EXPECT_EQ(db.value(QStringLiteral("SELECT ID_KONTRAHENTA FROM FAKTURY WHERE NR_FAKTURY = 'F/9'"))
                  .toString(),
              archived);
    EXPECT_EQ(db.value(QStringLiteral("SELECT ID_KONTRAHENTA FROM ZLECENIA")).toString(), archived);
}

TEST_F(Upgrade, UnreadableVersionChangesNothing)
{
    struct Case
    {
        const char *name;
        QStringList prepare;
    };
    const std::vector<Case> cases = {
        {"no VERSION column",
         {QStringLiteral("DROP TABLE VERSION"), QStringLiteral("CREATE TABLE VERSION (V INT)")}},
        {"NULL version", {QStringLiteral("INSERT INTO VERSION (VERSION) VALUES (NULL)")}},
    };
    for (const Case &c : cases) {
        UpgradeDatabase fresh;
        for (const QString &sql : c.prepare) {
            fresh.exec(sql);
            // Reopens after each statement, so that CREATE TABLE VERSION finds the old table
            // really gone.
            fresh.crashAndRestart();
        }
        const QStringList before = fresh.snapshot();
        resetStartupError();
        EXPECT_FALSE(updateDatabase(fresh, &fresh.log, 0, ini.get(), &stepsTo89())) << c.name;
        EXPECT_EQ(startupErrorLevel(), 4) << c.name;
        // -1 stands for a version that could not be read. It differs from 0, which is a real
        // starting point and is also what an absent VERSION table counts as.
        EXPECT_EQ(startupErrorDetail(), -1) << c.name;
        EXPECT_EQ(fresh.viewDrops + fresh.constraintDrops + fresh.triggerDrops, 0) << c.name;
        EXPECT_EQ(fresh.viewCreations, 0) << c.name;
        EXPECT_EQ(fresh.snapshot(), before) << c.name;
    }
}

TEST_F(Upgrade, DatabaseAt207IsLeftAlone)
{
    db.setStoredVersion(207);
    // Switched on so that the check further down can see the upgrade switch it off.
    ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("ImgReplacementInfo"), true);
    EXPECT_TRUE(run());
    EXPECT_EQ(db.viewDrops + db.viewCreations + db.constraintDrops + db.triggerDrops, 0);
    // Only the columns this version gained after its first build, the sales numbers' lock
    // row, the table of replacement notes and the numbering's months (with their triggers and
    // the date indexes they are read by) are added where missing.
    for (const QString &statement : db.statements)
        EXPECT_TRUE(statement.contains(QLatin1String("ZAPLACONA_KWOTA"))
                    || statement.contains(QLatin1String("KURS_DATA"))
                    || statement.contains(QLatin1String("DATA_OSTATNIEGO_NUMERU"))
                    || statement.contains(QLatin1String("KLUCZ_ZAPISU"))
                    || statement.contains(QLatin1String("BLOKADA_NUMEROW"))
                    || statement.contains(QLatin1String("ODTWORZENIA_BAZY"))
                    || statement.contains(QLatin1String("NUMERACJE_OKRESY"))
                    || statement.startsWith(QLatin1String("CREATE INDEX IX_")))
            << statement.toStdString();
    // A report index added after this version's first build reaches it too.
    EXPECT_EQ(db.statements.filter(QStringLiteral("IX_FAKTURY_KORYG_RR_NR_FAKTURY")).size(), 1)
        << db.statements.join(u'\n').toStdString();
    // An invoice in another language keeps the day of its rate table.
    EXPECT_TRUE(db.hasColumn(QStringLiteral("FAKTURY_ZAGR"), QStringLiteral("KURS_DATA")));
    // The default passed is true, so a key that was merely absent would fail the check; false must
    // really be in the ini file.
    EXPECT_FALSE(
        ini->getBool(QStringLiteral("Komunikaty"), QStringLiteral("ImgReplacementInfo"), true));
    // The run succeeds and still leaves a status, so level 7 does not go with a false result here.
    EXPECT_EQ(startupErrorLevel(), 7);
}

TEST_F(Upgrade, FailedViewCreationKeepsTheVersionOfTheCompletedSteps)
{
    // The view creation reports failure after the steps are done. Their version was stored along
    // the way and must not be taken back.
    db.viewsCreated = false;
    run();
    EXPECT_EQ(db.storedVersion(), 89);
}

TEST_F(Upgrade, ConnectionThatCannotOpenRecordsStatus3)
{
    // Nothing may be sent to a database that did not open: the log holds exactly one line and the
    // list of statements stays empty.
    db.openFails = true;
    EXPECT_FALSE(run());
    EXPECT_EQ(startupErrorLevel(), 3);
    EXPECT_EQ(db.log.errors, QStringList{QStringLiteral("updateDatabase unavailable database")});
    EXPECT_TRUE(db.statements.isEmpty());
}

TEST_F(Upgrade, OnlyTheWorkshopProductCreatesTheVehicleTable)
{
    run(stepsTo89(), 0);
    EXPECT_FALSE(db.hasTable(QStringLiteral("SAMOCHODY")));
    // This run starts at 89, behind all the steps in the list, and still creates the table. What
    // decides is the product code, not the version the database starts from.
    run(stepsTo89(), 1);
    EXPECT_TRUE(db.hasColumn(QStringLiteral("SAMOCHODY"), QStringLiteral("PRZEBIEG")));
}

TEST_F(Upgrade, MissingVersionTableIsCreatedAndReadAsZero)
{
    // Without the table the run begins at 0 and goes through to 89. A table that exists but gives
    // no usable version stops the upgrade instead.
    db.exec(QStringLiteral("DROP TABLE VERSION"));
    db.crashAndRestart();
    run();
    EXPECT_EQ(db.storedVersion(), 89);
}

} // namespace

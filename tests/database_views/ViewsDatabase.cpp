/*
 * Gives database view tests a Firebird file in a temporary folder, reached through one attachment
 * and one transaction that all methods share. One constructor copies a finished template; the
 * other creates an empty database and builds the tables listed by fixtureTables(), one CREATE
 * TABLE per entry. Tests then go through run(), rows() and value(), which let fb::Error through,
 * while execute(), selectTexts() and reconnect() turn it into false plus a message. Because the
 * transaction is shared, what execute() leaves uncommitted is visible to later reads and is kept
 * by the next run() or reconnect(), or rolled back by the destructor.
 */
#include "ViewsDatabase.h"
#include "TestPaths.h"

#include <FbError.h>
#include <FirebirdRows.h>
#include <Statement.h>

#include <QFile>

namespace {

// The shared column lists carry no leading or trailing comma, so whoever joins them supplies the
// separator. A column added here reaches every table built from the list, and CREATE TABLE rejects
// a name that occurs twice, so check the table's own literal first.
const QString kHeaderParty = QStringLiteral(
    "NR_FAKTURY VARCHAR(25), ID_SPRZEDAWCY VARCHAR(100), ID_KONTRAHENTA VARCHAR(100), "
    "ID_KONTRAHENTA2 VARCHAR(100), DATA_WYST DATE, DATA_SP DATE");
// Suits tables that have all six columns. FAKTURY_EXPO has no LICZOD and ZAKUPOWE no WALUTA, so
// those two spell out their amounts themselves.
const QString kHeaderAmounts = QStringLiteral(
    "NETTO NUMERIC(18,4), WARTOSCVAT NUMERIC(18,4), BRUTTO NUMERIC(18,4), LICZOD VARCHAR(10), "
    "KURS NUMERIC(18,4), WALUTA VARCHAR(10)");
// What the e-invoice and JPK views read of a sales header besides party and amounts.
const QString kHeaderInvoice = QStringLiteral(
    "DATA_PL DATE, TERMIN_PL VARCHAR(20), FORMA_PL VARCHAR(20), ZAPLACONA SMALLINT, "
    "WPLACONO NUMERIC(18,4), POZOSTALO NUMERIC(18,4), ITYP INTEGER, SPLIT_PAYMENT SMALLINT, "
    "JPK_FLAG INTEGER, TYP_ZWOLNIENIA SMALLINT, PODSTAWA_ZWOLNIENIA VARCHAR(255), "
    "ID_ODBIORCY VARCHAR(100), MIEJSCE_WYST VARCHAR(40), KURS_DATA VARCHAR(25), "
    "KURSZ VARCHAR(20), UWAGI VARCHAR(500), DODATKOWYTEKST VARCHAR(1000), "
    "ZAMOWIENIE VARCHAR(255), ZDARZENIE VARCHAR(50), KOL VARCHAR(2)");
// Columns of an item table after its document number; the number column is put in front by each
// table, as NR_FAKTURY or, for corrections, NR_F_KORYG.
const QString kItemLine = QStringLiteral(
    "LP INTEGER, NAZWA VARCHAR(1000), JM VARCHAR(10), ILOSC NUMERIC(18,4), "
    "NETTO_JEDN NUMERIC(18,4), NETTO NUMERIC(18,4), VAT VARCHAR(10), KWOTAVAT NUMERIC(18,4), "
    "BRUTTO NUMERIC(18,4), CODE VARCHAR(10)");
// The shorter line for POZYCJE_ZAK and WYST_POZYCJE_KORYG_RR: amounts per VAT value, with no
// position, name, unit or quantity.
const QString kRateLine = QStringLiteral(
    "VAT VARCHAR(10), NETTO NUMERIC(18,4), KWOTAVAT NUMERIC(18,4), BRUTTO NUMERIC(18,4), "
    "CODE VARCHAR(10)");

struct FixtureTable
{
    // Compared letter for letter with the leaveOut entries, so it stays in upper case like the
    // names the tests pass.
    const char *name;
    // The text between the parentheses of CREATE TABLE, without the parentheses themselves.
    QString columns;
};

// Each table with the columns that the views read of it.
std::vector<FixtureTable> fixtureTables()
{
    // Joins two lists: "..., DATA_SP DATE" + ", " + "NETTO NUMERIC(18,4), ..." gives one valid
    // column list. Some entries below carry the comma at the start of their own literal instead;
    // using both would leave an empty column and a syntax error.
    const QString c = QStringLiteral(", ");
    // No table refers to another by a key or constraint, so the order is free and any entry can be
    // left out without stopping the rest from being created.
    return {
        {"FAKTURY",
         kHeaderParty + c + kHeaderAmounts + c + kHeaderInvoice + c
             + QStringLiteral("RODZAJ INTEGER, NUMER_KSEF VARCHAR(50), "
                              "WPLACONO_KP NUMERIC(18,4), ZAPLACONA_KWOTA NUMERIC(18,4)")},
        {"FAKTURY_ZAL",
         kHeaderParty + c + kHeaderAmounts + c + kHeaderInvoice + c
             + QStringLiteral("RODZAJ INTEGER, NUMER_KSEF VARCHAR(50), "
                              "KONCOWA SMALLINT, NR_GLOWNY VARCHAR(25), "
                              "WPLACONO_KP NUMERIC(18,4), ZAPLACONA_KWOTA NUMERIC(18,4)")},
        {"INVOICE_ADVANCE",
         kHeaderParty + c + kHeaderAmounts + c
             + QStringLiteral("DATA_PL DATE, ZAPLACONA SMALLINT, POZOSTALO NUMERIC(18,4), "
                              "FORMA_PL VARCHAR(20), KONCOWA SMALLINT, NR_GLOWNY VARCHAR(25), "
                              "ITYP INTEGER, SPLIT_PAYMENT SMALLINT, JPK_FLAG INTEGER, "
                              "TYP_ZWOLNIENIA SMALLINT, PODSTAWA_ZWOLNIENIA VARCHAR(255), "
                              "ZDARZENIE VARCHAR(50), KOL VARCHAR(2), WPLACONO NUMERIC(18,4), "
                              "WPLACONO_KP NUMERIC(18,4), "
                              "ZAPLACONA_KWOTA NUMERIC(18,4)")},
        {"FAKTURY_EXPO",
         kHeaderParty
             + QStringLiteral(
                 ", NETTO NUMERIC(18,4), WARTOSCVAT NUMERIC(18,4), "
                 "KURS NUMERIC(18,4), WALUTA VARCHAR(10), "
                 "JPK_FLAG INTEGER, DATA_PL DATE, "
                 "FORMA_PL VARCHAR(20), ZAPLACONA SMALLINT, "
                 "POZOSTALO NUMERIC(18,4), WPLACONO NUMERIC(18,4), BRUTTO NUMERIC(18,4), "
                 "WPLACONO_KP NUMERIC(18,4), "
                 "ZAPLACONA_KWOTA NUMERIC(18,4)")},
        {"FAKTURY_ZAGR",
         kHeaderParty + c + kHeaderAmounts + c
             + QStringLiteral("DATA_PL DATE, FORMA_PL VARCHAR(20), ZAPLACONA SMALLINT, "
                              "WPLACONO NUMERIC(18,4), POZOSTALO NUMERIC(18,4)")},
        {"FAKTURY_KORYG",
         QStringLiteral("NR_F_KORYG VARCHAR(25), NR_FAKTURY VARCHAR(25), DATA_WYST DATE, "
                        "DATA_SP DATE, DATA_PL DATE, NETTO NUMERIC(18,4), "
                        "WARTOSCVAT NUMERIC(18,4), BRUTTO NUMERIC(18,4), LICZOD VARCHAR(10), "
                        "KURS NUMERIC(18,4), KURSZ VARCHAR(20), KURS_DATA VARCHAR(25), "
                        "WALUTA VARCHAR(10), FORMA_PL VARCHAR(20), NUMER_KSEF VARCHAR(50), "
                        "RODZAJ_KOR VARCHAR(40), PRZYCZ_KOR VARCHAR(200), "
                        "TYP_ZWOLNIENIA SMALLINT, PODSTAWA_ZWOLNIENIA VARCHAR(255), "
                        "ID_ODBIORCY VARCHAR(100), MIEJSCE_WYST VARCHAR(40), UWAGI VARCHAR(500), "
                        "DODATKOWYTEKST VARCHAR(1000), ZAMOWIENIE VARCHAR(255), "
                        "NR_KSEF_FA_KORYGOWANEJ VARCHAR(40), SUB_TYPE_OF_CORRECTION SMALLINT, "
                        "ID_KONTRAHENTA2 VARCHAR(100), JPK_FLAG INTEGER")},
        {"FAKTURY_KORYG_RR",
         QStringLiteral("NR_F_KORYG VARCHAR(25), NR_FAKTURY VARCHAR(25), ZAMOWIENIE VARCHAR(255), "
                        "JPK_FLAG INTEGER, DATA_WYST DATE, DATA_SP DATE, DATA_PL DATE, "
                        "NETTO NUMERIC(18,4), WARTOSCVAT NUMERIC(18,4), BRUTTO NUMERIC(18,4), "
                        "KURS NUMERIC(18,4), FORMA_PL VARCHAR(20), LICZOD VARCHAR(100), "
                        "SUB_TYPE_OF_CORRECTION SMALLINT, RODZAJ_KOR VARCHAR(40)")},
        {"ZAKUPOWE", kHeaderParty
                         + QStringLiteral(", ZAMOWIENIE VARCHAR(255), JPK_FLAG INTEGER, "
                                          "DATA_PL DATE, NETTO NUMERIC(18,4), "
                                          "WARTOSCVAT NUMERIC(18,4), BRUTTO NUMERIC(18,4), "
                                          "LICZOD VARCHAR(10), KURS NUMERIC(18,4), "
                                          "ZAPLACONA SMALLINT, POZOSTALO NUMERIC(18,4), "
                                          "FORMA_PL VARCHAR(20), ZDARZENIE VARCHAR(50), "
                                          "RODZAJ INTEGER, KOL VARCHAR(2)")},
        {"KSIEGA", QStringLiteral("NR_KSIEGA VARCHAR(25), ID_SPRZEDAWCY VARCHAR(100), "
                                  "ID_KONTRAHENTA VARCHAR(100), ID_KONTRAHENTA2 VARCHAR(100), "
                                  "NR_DOKUMENTU VARCHAR(30), KWOTA NUMERIC(18,4), DATA_WYST DATE, "
                                  "ZDARZENIE VARCHAR(50), KOL VARCHAR(2)")},
        {"KP", QStringLiteral("FAKTURA VARCHAR(30), KWOTA NUMERIC(18,4)")},
        {"KONTRAHENCI", QStringLiteral("IDENT VARCHAR(100), FIRMA VARCHAR(255), NAME VARCHAR(100), "
                                       "NAZWISKO VARCHAR(100), NIP VARCHAR(30)")},
        {"SPRZEDAWCY", QStringLiteral("IDENT VARCHAR(100), FIRMA VARCHAR(255), NAME VARCHAR(100), "
                                      "NAZWISKO VARCHAR(100), NIP VARCHAR(30)")},
        {"WYST_POZYCJE", QStringLiteral("NR_FAKTURY VARCHAR(25), ") + kItemLine
                             + QStringLiteral(", BRUTTO_JEDN NUMERIC(18,4), PKWIU VARCHAR(20)")},
        {"WYST_POZYCJE_ZAL",
         QStringLiteral("NR_FAKTURY VARCHAR(25), ") + kItemLine
             + QStringLiteral(", BRUTTO_JEDN NUMERIC(18,4), PKWIU VARCHAR(20)")},
        {"WYST_POZYCJE_KORYG",
         QStringLiteral("NR_F_KORYG VARCHAR(25), ") + kItemLine
             + QStringLiteral(", BRUTTO_JEDN NUMERIC(18,4), PKWIU VARCHAR(20)")},
        {"WYST_POZYCJE_EXPO", QStringLiteral("NR_FAKTURY VARCHAR(25), ") + kItemLine},
        {"WYST_POZYCJE_ZAGR", QStringLiteral("NR_FAKTURY VARCHAR(25), ") + kItemLine},
        {"INVOICE_ADVANCE_ITEMS", QStringLiteral("NR_FAKTURY VARCHAR(25), ") + kItemLine},
        {"POZYCJE_ZAK", QStringLiteral("NR_FAKTURY VARCHAR(25), ") + kRateLine},
        {"WYST_POZYCJE_KORYG_RR", QStringLiteral("NR_F_KORYG VARCHAR(25), ") + kRateLine},
    };
}

// Firebird pads CHAR values with blanks to their declared length, so "AB   " has to become "AB"
// before texts can be compared. Leading blanks and other white space stay, and a text of blanks
// alone becomes empty. The argument is taken by value because it is shortened in place.
QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

ViewsDatabase::ViewsDatabase(TemplateCopy)
{
    // The path is kept in m_params, not just passed on, because reconnect() attaches with the same
    // parameters again.
    m_params.path = m_folder.filePath(QStringLiteral("views.fdb"));
    // The embedded engine locks the file for one process and tests run in parallel: each
    // test works on its own copy.
    QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb"), m_params.path);
    // QFile::copy carries the permissions of the source over to the copy, so a read-only template
    // would give a file the engine cannot write to.
    QFile::setPermissions(m_params.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_attachment.attach(m_params);
    m_transaction.start();
}

ViewsDatabase::ViewsDatabase(const QStringList &leaveOut)
{
    m_params.path = m_folder.filePath(QStringLiteral("views.fdb"));
    m_attachment.create(m_params);
    // Must come after create(), since the transaction runs on that attachment.
    m_transaction.start();
    for (const FixtureTable &table : fixtureTables()) {
        const QString name = QString::fromLatin1(table.name);
        // A leaveOut name that matches no table is ignored silently: a misspelt or lower-case
        // entry leaves the full schema in place.
        if (!leaveOut.contains(name))
            run(QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + table.columns
                + QStringLiteral(")"));
    }
}

ViewsDatabase::~ViewsDatabase()
{
    // A destructor is noexcept by default, so an fb::Error leaving it would end the whole test
    // program.
    try {
        // Rolls back before detaching, so that no transaction is open on the connection being
        // closed. Work from execute() that nobody committed is dropped here.
        if (m_transaction.isActive())
            m_transaction.rollback();
        m_attachment.detach();
    } catch (const fb::Error &) {
        // The folder goes away with the database file anyway.
    }
}

void ViewsDatabase::run(const QString &sql, const QVariantList &parameters)
{
    // The transaction is usually open already, from the constructor or from the previous
    // commitRetaining().
    m_transaction.start();
    fb::Statement statement(m_attachment, m_transaction, sql);
    // Parameters are numbered from 0 in the order of the question marks in the SQL.
    for (int i = 0; i < parameters.size(); ++i)
        statement.bind(i, parameters.at(i));
    statement.execute();
    // Retaining keeps the transaction active after the commit, so rows() can follow directly. It
    // also commits whatever execute() had left pending. When execute() on the statement throws,
    // this line is not reached.
    m_transaction.commitRetaining();
}

std::vector<QVariantList> ViewsDatabase::rows(const QString &sql, const QVariantList &parameters)
{
    // Nothing is started here: the call relies on the transaction that the constructors, run() and
    // reconnect() leave open.
    return selectAllRows(m_attachment, m_transaction, sql, parameters);
}

QVariant ViewsDatabase::value(const QString &sql, const QVariantList &parameters)
{
    // Reads the complete result before taking one value, which suits queries such as COUNT(*)
    // better than large selections.
    const auto all = rows(sql, parameters);
    return all.empty() ? QVariant() : all.front().value(0);
}

QStringList ViewsDatabase::userViews()
{
    // RDB$VIEW_BLR is filled for views and null for tables. COALESCE counts a null system flag as
    // 0, for otherwise the comparison would drop such a view. There is no ORDER BY, so callers
    // should not depend on the order of the names.
    QStringList names;
    for (const QVariantList &row : rows(
             QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                            "WHERE RDB$VIEW_BLR IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
        names << row.value(0).toString();
    return names;
}

QStringList ViewsDatabase::columnsOf(const QString &relation)
{
    // The name is matched as the system table stores it, in upper case for relations created
    // without quotes: "FAKTURY" finds the columns, "faktury" gives an empty list. An unknown
    // relation also gives an empty list, not an error.
    QStringList names;
    for (const QVariantList &row :
         rows(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                             "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
              {relation}))
        names << row.value(0).toString();
    return names;
}

bool ViewsDatabase::execute(const QString &sql, QString &message)
{
    try {
        // Does not commit, unlike run(): the statement stays pending in the shared transaction. On
        // failure nothing is rolled back here either, so earlier pending statements are not
        // discarded by this method.
        m_transaction.start();
        m_attachment.executeImmediate(m_transaction, sql);
        return true;
    } catch (const fb::Error &e) {
        message = e.message();
        return false;
    }
}

bool ViewsDatabase::selectTexts(const QString &sql, const QStringList &parameters,
                                QStringList &values, QString &message)
{
    try {
        m_transaction.start();
        fb::Statement statement(m_attachment, m_transaction, sql);
        for (int i = 0; i < parameters.size(); ++i)
            statement.bind(i, parameters.at(i));
        // Rows are appended to values, which is not cleared first. If fetching fails part way, the
        // texts read so far remain in it although the result is false.
        auto cursor = statement.openCursor();
        while (cursor->fetch())
            values << withoutTrailingBlanks(cursor->value(0).toString());
        return true;
    } catch (const fb::Error &e) {
        message = e.message();
        return false;
    }
}

bool ViewsDatabase::reconnect(QString &message)
{
    try {
        // Commits first, because detaching would otherwise lose what execute() has done since the
        // last commit.
        if (m_transaction.isActive())
            m_transaction.commit();
        m_attachment.detach();
        m_attachment.attach(m_params);
        // The new connection needs an open transaction of its own before rows() can be used again.
        m_transaction.start();
        // Counted after all steps have succeeded, so a failed attempt does not show in
        // reconnects().
        ++m_reconnects;
        return true;
    } catch (const fb::Error &e) {
        message = e.message();
        return false;
    }
}

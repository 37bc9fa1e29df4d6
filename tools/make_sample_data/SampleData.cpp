/*
 * Brings a Firebird database to the tables, columns and keys the sample needs, then fills it with
 * invented issuers, customers, goods, invoices, vehicles and orders. completeSampleSchema looks in
 * the system catalogue before it adds to the schema and commits each change by itself, while
 * fillSampleData puts its rows into one transaction that commits at the end. The schema step goes
 * first, since the rows use columns such as ID_KONTRAHENTA2 that it adds. Keys, amounts and dates
 * are computed from a row's index, with nothing random, so equal sizes give equal rows and callers
 * can recompute a key. Both steps return an empty text on success, else the message of the
 * fb::Error.
 */
#include "SampleData.h"

#include <Attachment.h>
#include <FbError.h>
#include <SchemaTables.h>
#include <Statement.h>
#include <Transaction.h>

#include <QDate>
#include <QStringList>

#include <cmath>

namespace {

// True when the query yields at least one row; only the first fetch is made. The values are bound
// as text to the question marks in order, counted from 0, and tx must already be started.
bool exists(fb::Attachment &attachment, fb::Transaction &tx, const QString &sql,
            const QStringList &values)
{
    fb::Statement statement(attachment, tx, sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i, values[i]);
    return statement.openCursor()->fetch();
}

// Each statement gets a transaction of its own, because Firebird makes a schema change usable for
// later statements only after the commit: addKey's second ALTER depends on the NOT NULL set by its
// first.
void ddl(fb::Attachment &attachment, const QString &sql)
{
    fb::Transaction tx(attachment);
    tx.start();
    attachment.executeImmediate(tx, sql);
    tx.commit();
}

// The catalogue pads names with blanks and stores unquoted ones in upper case, hence the TRIM; the
// name passed in must be in upper case too. The transaction only reads, so it is left without a
// commit.
bool tableExists(fb::Attachment &attachment, const QString &table)
{
    fb::Transaction tx(attachment);
    tx.start();
    return exists(attachment, tx,
                  QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE TRIM(RDB$RELATION_NAME) = ?"),
                  {table});
}

bool columnExists(fb::Attachment &attachment, const QString &table, const QString &column)
{
    fb::Transaction tx(attachment);
    tx.start();
    return exists(attachment, tx,
                  QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE TRIM(RDB$RELATION_NAME) "
                                 "= ? AND TRIM(RDB$FIELD_NAME) = ?"),
                  {table, column});
}

// Makes column the primary key unless the table already has one, on whatever column that is. NOT
// NULL comes first because a primary key does not accept a nullable column. For KONTRAHENCI and
// IDENT the constraint is named PK_KONTRAHENCI_IDENT. Duplicate values already in the column make
// the last statement fail, and the error goes up to completeSampleSchema.
void addKey(fb::Attachment &attachment, const QString &table, const QString &column)
{
    fb::Transaction tx(attachment);
    tx.start();
    if (exists(attachment, tx,
               QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE TRIM(RDB$RELATION_NAME) "
                              "= ? AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
               {table}))
        return;
    // Ends the catalogue read before the ALTER statements open transactions of their own on the
    // same table.
    tx.commit();
    ddl(attachment, QStringLiteral("ALTER TABLE %1 ALTER %2 SET NOT NULL").arg(table, column));
    ddl(attachment, QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT PK_%1_%2 PRIMARY KEY (%2)")
                        .arg(table, column));
}

const QDate sampleStart(2024, 1, 1);

// Spreads documents one per day and starts over after 900: d = 0 and d = 900 both give 1 January
// 2024, and d = 899 gives 18 June 2026. The range therefore ends before sampleMonthStart, so
// ordinary invoices never add to the month that fillSampleMonth fills.
QDate issueDate(int d)
{
    return sampleStart.addDays(d % 900);
}

} // namespace

QDate sampleMonthStart()
{
    return QDate(2026, 9, 1);
}

// The width of 4 is a minimum, not a limit: 7 gives S0007 and 12345 gives S12345, so identifiers
// stay distinct for larger samples.
QString sampleIssuerId(int i)
{
    return QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
}

QString sampleCustomerId(int i)
{
    return QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0'));
}

QString sampleWareId(int i)
{
    return QStringLiteral("T%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The running number does not wrap with the date, which keeps the key unique: d = 0 gives
// 1/1/2024, d = 31 gives 32/2/2024 and d = 900 gives 901/1/2024.
QString sampleInvoiceNumber(int d)
{
    const QDate issued = issueDate(d);
    return QStringLiteral("%1/%2/%3").arg(d + 1).arg(issued.month()).arg(issued.year());
}

// The prefix repeats every four vehicles while the digits carry the whole index, so 1 gives
// KR00001 and 5 gives KR00005. v must not be negative, because v % 4 is used as an array index.
QString sampleRegistration(int v)
{
    static const char *const prefixes[] = {"WA", "KR", "PO", "GD"};
    return QString::fromLatin1(prefixes[v % 4]) + QStringLiteral("%1").arg(v, 5, 10, QLatin1Char('0'));
}

QString sampleOrderNumber(int o)
{
    return QStringLiteral("Z%1/%2").arg(o + 1).arg(issueDate(o).year());
}

namespace {

// The number of a rate text: 0 for "zw." and other words.
double vatRateNumber(const QString &rate)
{
    bool ok = false;
    const double value = rate.toDouble(&ok);
    return ok ? value : 0.0;
}

// The month of one issuer for the JPK_V7 files: invoices of two lines at 23, 8, 5 and 0 %
// and exempt in turn, and purchases of goods with every tenth a fixed asset.
void fillSampleMonth(fb::Attachment &attachment, fb::Transaction &tx, const SampleSize &size)
{
    if (size.monthSales <= 0 && size.monthPurchases <= 0)
        return;
    const QDate month = sampleMonthStart();
    const int days = month.daysInMonth();
    // Keeps the modulo below defined when the sample has no customers.
    const int customers = qMax(size.customers, 1);
    // Bind positions count the question marks, not the columns: ID_KONTRAHENTA2 is a literal here,
    // so NETTO is position 3.
    fb::Statement header(
        attachment, tx,
        QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                       "ID_KONTRAHENTA2, NETTO, WARTOSCVAT, BRUTTO, DATA_WYST, DATA_SP, DATA_PL, "
                       "ZAPLACONA, POZOSTALO, WALUTA, RODZAJ, ITYP, LICZOD, KURS, JPK_FLAG, "
                       "SPLIT_PAYMENT) VALUES (?, ?, ?, '', ?, ?, ?, ?, ?, ?, 0, 0, 'PLN', 0, 0, "
                       "'netto', 1, 0, 0)"));
    fb::Statement item(
        attachment, tx,
        QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
                       "NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES (?, ?, ?, 1, ?, 'szt.', ?, ?, ?, ?)"));
    // Indexed by (d + lp) % 10, so neighbouring entries meet on one invoice: d = 0 has two lines
    // at 23, d = 5 has 8 and 5, d = 7 has 0 and exempt.
    static const char *const rates[] = {"23", "23", "23", "23", "23", "23", "8", "5", "0", "zw."};
    for (int d = 0; d < size.monthSales; ++d) {
        // The leading M sets these numbers apart from those of sampleInvoiceNumber, which share
        // the same key column in FAKTURY.
        const QString number = QStringLiteral("M%1/%2/%3").arg(d + 1).arg(month.month()).arg(month.year());
        const QDate issued = month.addDays(d % days);
        double net = 0;
        double vat = 0;
        for (int lp = 1; lp <= 2; ++lp) {
            const QString rate = QString::fromLatin1(rates[(d + lp) % 10]);
            const double lineNet = 10.0 + (d * 7 + lp) % 490 + 0.35;
            // The rate is in percent, so the product is already in hundredths and rounding it
            // gives whole grosze. For d = 0, lp = 1 the net is 11.35, the product 261.05 and the
            // tax 2.61.
            const double lineVat = std::round(lineNet * vatRateNumber(rate)) / 100.0;
            net += lineNet;
            vat += lineVat;
            item.bind(0, number)
                .bind(1, lp)
                .bind(2, QStringLiteral("Usługa %1").arg(lp))
                .bind(3, rate)
                .bind(4, lineNet)
                .bind(5, lineNet)
                .bind(6, lineVat)
                .bind(7, lineNet + lineVat);
            item.execute();
        }
        // Written after its lines because the totals are summed from them. For d = 0 the nets
        // 11.35 and 12.35 with taxes 2.61 and 2.84 give 23.70, 5.45 and 29.15.
        header.bind(0, number)
            .bind(1, sampleIssuerId(0))
            .bind(2, sampleCustomerId(d % customers))
            .bind(3, net)
            .bind(4, vat)
            .bind(5, net + vat)
            .bind(6, issued)
            .bind(7, issued)
            .bind(8, issued.addDays(14));
        header.execute();
    }
    fb::Statement purchase(
        attachment, tx,
        QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ZAMOWIENIE, ID_SPRZEDAWCY, "
                       "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                       "WARTOSCVAT, BRUTTO, ZDARZENIE, RODZAJ, WALUTA, KURS, LICZOD) VALUES (?, ?, "
                       "?, ?, '', ?, ?, ?, ?, ?, ?, ?, 11, 'PLN', 1, 'netto')"));
    for (int p = 0; p < size.monthPurchases; ++p) {
        const QDate issued = month.addDays(p % days);
        // For p = 0 the net is 50.20, the product with 23 is 1154.6, and the tax comes out as
        // 11.55.
        const double net = 50.0 + (p * 13) % 950 + 0.2;
        const double vat = std::round(net * 23) / 100.0;
        purchase.bind(0, QStringLiteral("ZM%1/%2/%3").arg(p + 1).arg(month.month()).arg(month.year()))
            .bind(1, QStringLiteral("FZ %1").arg(p + 1))
            .bind(2, sampleIssuerId(0))
            .bind(3, sampleCustomerId((p * 3) % customers))
            .bind(4, issued)
            .bind(5, issued)
            .bind(6, issued.addDays(14))
            .bind(7, net)
            .bind(8, vat)
            .bind(9, net + vat)
            .bind(10, p % 10 == 0 ? QStringLiteral("Zakup środków trwałych")
                                  : QStringLiteral("Zakup towarów"));
        purchase.execute();
    }
}

} // namespace

// Each step is skipped when its result is already there, and finished steps stay committed, so
// after a failure the function can be run again and goes on from where it stopped.
QString completeSampleSchema(fb::Attachment &attachment)
{
    try {
        for (const SchemaTables::TableCreator &creator : SchemaTables::tableCreators()) {
            if (!tableExists(attachment, QString::fromLatin1(creator.table)))
                ddl(attachment, creator.statement);
        }
        if (!tableExists(attachment, QStringLiteral("SAMOCHODY")))
            ddl(attachment, QStringLiteral("CREATE TABLE SAMOCHODY (NR_REJ VARCHAR(20) NOT NULL "
                                           "PRIMARY KEY, ID_KONTRAHENTA VARCHAR(100), MARKA "
                                           "VARCHAR(50))"));
        // Added without NOT NULL or a default, so invoices already in the table hold null in these
        // columns.
        const char *const listColumns[][2] = {
            {"NOTATKA", "VARCHAR(250)"},        {"WPLACONO_KP", "NUMERIC(18,4)"},
            {"ID_SPRZEDAWCY2", "VARCHAR(100)"}, {"COMMENT_IMG", "BIGINT"},
            {"ID_KONTRAHENTA2", "VARCHAR(100)"}, {"ID_ODBIORCY2", "VARCHAR(100)"},
            {"STATUS_KSEF", "VARCHAR(100)"},    {"NUMER_KSEF", "VARCHAR(100)"},
        };
        for (const auto &column : listColumns) {
            if (!columnExists(attachment, QStringLiteral("FAKTURY"), QString::fromLatin1(column[0])))
                ddl(attachment, QStringLiteral("ALTER TABLE FAKTURY ADD %1 %2")
                                    .arg(QString::fromLatin1(column[0]),
                                         QString::fromLatin1(column[1])));
        }
        // With these keys in place before the filling, a repeated identifier or invoice number is
        // refused instead of stored twice.
        addKey(attachment, QStringLiteral("KONTRAHENCI"), QStringLiteral("IDENT"));
        addKey(attachment, QStringLiteral("SPRZEDAWCY"), QStringLiteral("IDENT"));
        addKey(attachment, QStringLiteral("TOWARY"), QStringLiteral("IDENT"));
        addKey(attachment, QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY"));
        {
            fb::Transaction tx(attachment);
            tx.start();
            const bool indexed = exists(
                attachment, tx,
                QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_WYST_POZYCJE_NR'"),
                {});
            // The lookup ends here so that CREATE INDEX runs with no earlier transaction of this
            // function still open.
            tx.commit();
            if (!indexed)
                ddl(attachment, QStringLiteral("CREATE INDEX IX_WYST_POZYCJE_NR ON WYST_POZYCJE (NR_FAKTURY)"));
        }
        // Clearing the table first leaves exactly one version row however often this runs. It
        // comes last, so a failed schema step leaves the recorded version as it was.
        ddl(attachment, QStringLiteral("DELETE FROM VERSION"));
        ddl(attachment, QStringLiteral("INSERT INTO VERSION (VERSION) VALUES (207)"));
        return QString();
    } catch (const fb::Error &e) {
        return e.message();
    }
}

// Everything is inserted in one transaction, so an fb::Error on any row means that none of them is
// committed. It expects tables without sample rows: a second run would repeat the same identifiers
// and hit the primary keys.
QString fillSampleData(fb::Attachment &attachment, const SampleSize &size)
{
    try {
        fb::Transaction tx(attachment);
        tx.start();
        // A returning user's issuers have a numbering scheme: without one every start says
        // "Nie znaleziono numeracji.".
        attachment.executeImmediate(
            tx, QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, AKTUALNY_NUMER, "
                               "NOWY_MIESIAC, WSP_UNIJNE_PODST) VALUES ('SAMPLE', "
                               "'#N/#MM/#YYYY/S', 1, 1, 0)"));
        fb::Statement issuer(attachment, tx,
                             QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, FIRMA, NIP, MIEJSCOWOSC, "
                                            "USUNIETY, WIDOCZNY, ID_NUMERACJI) VALUES (?, ?, ?, ?, "
                                            "0, 1, 'SAMPLE')"));
        // The LL suffix is needed because the base number does not fit in a 32-bit int; adding i
        // gives each issuer a different NIP.
        for (int i = 0; i < size.issuers; ++i) {
            issuer.bind(0, QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')))
                .bind(1, QStringLiteral("Warsztat %1 Sp. z o.o.").arg(i))
                .bind(2, QStringLiteral("%1").arg(5260000000LL + i))
                .bind(3, QStringLiteral("Łódź"));
            issuer.execute();
        }
        fb::Statement customer(attachment, tx,
                               QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, NIP, "
                                              "MIEJSCOWOSC, USUNIETY, WIDOCZNY) VALUES (?, ?, ?, "
                                              "?, 0, 1)"));
        for (int i = 0; i < size.customers; ++i) {
            customer.bind(0, sampleCustomerId(i))
                .bind(1, QStringLiteral("Klient %1").arg(i))
                .bind(2, QStringLiteral("%1").arg(7770000000LL + i))
                .bind(3, i % 2 ? QStringLiteral("Kraków") : QStringLiteral("Gdańsk"));
            customer.execute();
        }
        fb::Statement ware(attachment, tx,
                           QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, JM, NETTO, BRUTTO, VAT, "
                                          "MAGAZYN, MINIMUM, USUNIETY, ZESTAW, IDENT2) VALUES (?, ?, 'szt.', ?, "
                                          "?, '23', 100, -1, 0, 1, ?)"));
        for (int i = 0; i < size.wares; ++i) {
            // Net prices run from 10 to 99 and repeat every 90 goods; i = 5 costs 15.00 net and
            // 18.45 gross.
            const double net = 10.0 + i % 90;
            ware.bind(0, sampleWareId(i))
                .bind(1, QStringLiteral("Część zamienna %1").arg(i))
                .bind(2, net)
                .bind(3, net * 1.23)
                .bind(4, sampleWareId(i)); // an ordinary good is its own content
            ware.execute();
        }
        fb::Statement header(
            attachment, tx,
            QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, NETTO, "
                           "WARTOSCVAT, BRUTTO, DATA_WYST, DATA_PL, ZAPLACONA, POZOSTALO, WALUTA, "
                           "RODZAJ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'PLN', 0)"));
        fb::Statement item(
            attachment, tx,
            QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, "
                           "VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES (?, "
                           "?, ?, ?, '23', 'szt.', ?, ?, ?, ?)"));
        for (int d = 0; d < size.documents; ++d) {
            const QDate issued = issueDate(d);
            const QString number = sampleInvoiceNumber(d);
            double net = 0;
            // Quantities cycle 2, 3, 1 with the line number. For d = 0 the first two lines are 11
            // x 2 = 22 and 12 x 3 = 36, so a two-line invoice has 58 net, 13.34 tax and 71.34
            // gross. Item names reuse the numbering of the goods above.
            for (int lp = 1; lp <= size.itemsPerDocument; ++lp) {
                const double unit = 10.0 + (d + lp) % 90;
                const double quantity = 1 + lp % 3;
                const double lineNet = unit * quantity;
                net += lineNet;
                item.bind(0, number)
                    .bind(1, lp)
                    .bind(2, QStringLiteral("Część zamienna %1").arg((d + lp) % qMax(size.wares, 1)))
                    .bind(3, quantity)
                    .bind(4, lineNet)
                    .bind(5, unit)
                    .bind(6, lineNet * 0.23)
                    .bind(7, lineNet * 1.23);
                item.execute();
            }
            // Every third invoice, starting with d = 0, stays open. ZAPLACONA gets 0 for a paid
            // invoice and 1 for an open one, and POZOSTALO then holds the full gross amount.
            const bool paid = d % 3 != 0;
            header.bind(0, number)
                .bind(1,
                      QStringLiteral("S%1").arg(d % qMax(size.issuers, 1), 4, 10, QLatin1Char('0')))
                .bind(2, sampleCustomerId(d % qMax(size.customers, 1)))
                .bind(3, net)
                .bind(4, net * 0.23)
                .bind(5, net * 1.23)
                .bind(6, issued)
                .bind(7, issued.addDays(14))
                .bind(8, paid ? 0 : 1)
                .bind(9, paid ? 0.0 : net * 1.23);
            header.execute();
        }
        fb::Statement vehicle(attachment, tx,
                              QStringLiteral("INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA, "
                                             "NADWOZIE) VALUES (?, ?, ?, ?)"));
        for (int v = 0; v < size.vehicles; ++v) {
            vehicle.bind(0, sampleRegistration(v))
                .bind(1, sampleCustomerId(v % qMax(size.customers, 1)))
                .bind(2, v % 2 ? QStringLiteral("Škoda Octavia") : QStringLiteral("Ford Focus"))
                .bind(3, QStringLiteral("VIN%1").arg(v, 14, 10, QLatin1Char('0')));
            vehicle.execute();
        }
        fb::Statement order(
            attachment, tx,
            QStringLiteral("INSERT INTO ZLECENIA (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                           "NETTO, WARTOSCVAT, BRUTTO, DATA_WYST, DATA_PL, ZAPLACONA, POZOSTALO, "
                           "WALUTA, SP_WYSYLKI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 'PLN', ?)"));
        // Without vehicles no orders are written, which also keeps o % size.vehicles defined. The
        // customer is derived from the car by the same formula as in the vehicle loop, so an order
        // names the car's owner: with 5 vehicles and 10 customers, order 7 takes car 2, PO00002,
        // and customer K0000002.
        for (int o = 0; o < size.orders && size.vehicles > 0; ++o) {
            const int car = o % size.vehicles;
            const double net = 100.0 + o % 400;
            order.bind(0, sampleOrderNumber(o))
                .bind(1, QStringLiteral("S%1").arg(o % qMax(size.issuers, 1), 4, 10,
                                                   QLatin1Char('0')))
                .bind(2, sampleCustomerId(car % qMax(size.customers, 1)))
                .bind(3, net)
                .bind(4, net * 0.23)
                .bind(5, net * 1.23)
                .bind(6, issueDate(o))
                .bind(7, issueDate(o).addDays(14))
                .bind(8, sampleRegistration(car));
            order.execute();
        }
        // Shares this transaction, so the month's invoices and purchases are committed together
        // with the rest or not at all.
        fillSampleMonth(attachment, tx, size);
        tx.commit();
        return QString();
    } catch (const fb::Error &e) {
        return e.message();
    }
}

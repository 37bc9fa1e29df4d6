// The period reads of the reporting views on a database of full size: the sales register
// union for one month of issue, and the JPK and e-invoice views with the selections their
// writers make (one month of sale for one issuer; one document by number). Every read
// fetches all its rows.
//
// Three copies of the filled database: one with the views of the earlier build (kept by the
// view tests), one as today's build leaves a database (its report indexes, the plain texts)
// and one with the keyed texts and the index they read through. The plain and keyed copies
// are read in turn within one benchmark, round after round, so that the load of a shared
// machine falls on both alike; the figures are the mean time of each and their ratio. The
// first round also compares the rows of both, sorted, value by value. Besides, the rows the
// server read from the tables by scan and through an index, from the monitoring tables, and
// the time to write invoices with their item lines on both copies.

#include "TempDataFolder.h"

#include <Attachment.h>
#include <AttachmentUpgradeContext.h>
#include <ILogging.h>
#include <ReportIndexes.h>
#include <ReportViews.h>
#include <Statement.h>
#include <ViewCreation.h>
#include <Transaction.h>
#include <TestPaths.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

// The view texts of the earlier build, as the view tests keep them.
#include "../tests/database_views/ReferenceViewTexts.cpp"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Sizes
{
    int issuers = 3;
    int customers = 10000;
    int wares = 5000;
    int invoices = 100000;
    int itemsPerInvoice = 3;
    int months = 30; // from January 2024
    int corrections = 2000;
    int advanceInvoices = 1000; // FAKTURY_ZAL, every other one final
    int advanceChains = 300;    // INVOICE_ADVANCE: two advances and the final invoice
    int exportInvoices = 1000;  // FAKTURY_EXPO, two lines each
    int ledgerEntries = 10000;  // KSIEGA
    int cashReceipts = 20000;   // KP, each paying part of an invoice
};

const QDate kFirstDay(2024, 1, 1);
// The month every read selects.
const QDate kMonthStart(2025, 3, 1);
const QDate kMonthEnd(2025, 3, 31);

class QuietLogger : public ILogging
{
public:
    void init(const QString &, int, int) override {}
    void error(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void debug(const QString &) override {}
};

QString issuer(int i)
{
    return QStringLiteral("S%1").arg(i % 3 + 1, 6, 10, QLatin1Char('0'));
}

QString customer(int i)
{
    return QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0'));
}

QString invoiceNumber(int d)
{
    return QStringLiteral("FV/%1").arg(d + 1);
}

// Issue day of document d of count, the documents spread evenly over the months.
QDate issueDay(int d, int count, int months)
{
    const int days = int(kFirstDay.daysTo(kFirstDay.addMonths(months)));
    return kFirstDay.addDays(qint64(d) * days / count);
}

const char *const kRates[] = {"23", "23", "23", "8", "5", "0", "zw.", "np."};

double rateOf(const char *code)
{
    const QString text = QString::fromLatin1(code);
    bool ok = false;
    const double r = text.toDouble(&ok);
    return ok ? r : 0.0;
}

struct Line
{
    const char *vat;
    double netto;
    double kwotaVat;
    double brutto;
};

Line lineFor(int d, int lp)
{
    const char *vat = kRates[(d + lp) % 8];
    const double netto = 10.0 + double((d * 7 + lp * 13) % 97) * 3.5;
    const double kwotaVat = qRound(netto * rateOf(vat)) / 100.0;
    return {vat, netto, kwotaVat, netto + kwotaVat};
}

// Inserts the rows of one item table for document number, lines 1..count.
void insertLines(fb::Statement &items, const QString &number, int d, int count, double sign = 1.0)
{
    for (int lp = 1; lp <= count; ++lp) {
        const Line l = lineFor(d, lp);
        items.bind(0, number).bind(1, lp).bind(2, QStringLiteral("Usługa %1").arg((d + lp) % 5000));
        items.bind(3, 1.0).bind(4, QString::fromLatin1(l.vat)).bind(5, QStringLiteral("szt"));
        items.bind(6, sign * l.netto).bind(7, sign * l.netto).bind(8, sign * l.kwotaVat);
        items.bind(9, sign * l.brutto)
            .bind(10, lp == 1 && d % 10 == 0 ? QStringLiteral("GTU_05") : QString());
        items.execute();
    }
}

QString itemInsert(const QString &table, const QString &key)
{
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + key
           + QStringLiteral(", LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, "
                            "CODE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

struct Totals
{
    double netto = 0, vat = 0, brutto = 0;
};

Totals totalsOf(int d, int count)
{
    Totals t;
    for (int lp = 1; lp <= count; ++lp) {
        const Line l = lineFor(d, lp);
        t.netto += l.netto;
        t.vat += l.kwotaVat;
        t.brutto += l.brutto;
    }
    return t;
}

// Fills a copy of the template with prepared statements in one transaction.
void fill(fb::Attachment &db, const Sizes &s)
{
    fb::Transaction tx(db);
    tx.start();
    {
        fb::Statement st(
            db, tx, QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, FIRMA, NIP) VALUES (?, ?, ?)"));
        for (int i = 0; i < s.issuers; ++i) {
            st.bind(0, issuer(i)).bind(1, QStringLiteral("Warsztat %1").arg(i + 1));
            st.bind(2, QStringLiteral("52%1").arg(i, 8, 10, QLatin1Char('0')));
            st.execute();
        }
    }
    {
        fb::Statement st(db, tx,
                         QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, NIP, MIEJSCOWOSC) "
                                        "VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < s.customers; ++i) {
            st.bind(0, customer(i)).bind(1, QStringLiteral("Klient %1 sp. z o.o.").arg(i));
            st.bind(2, QStringLiteral("%1").arg(1000000000 + i)).bind(3, QStringLiteral("Kraków"));
            st.execute();
        }
    }
    {
        fb::Statement st(db, tx,
                         QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, JM, NETTO, BRUTTO, VAT) "
                                        "VALUES (?, ?, 'szt', ?, ?, '23')"));
        for (int i = 0; i < s.wares; ++i) {
            st.bind(0, QStringLiteral("T%1").arg(i, 6, 10, QLatin1Char('0')));
            st.bind(1, QStringLiteral("Usługa %1").arg(i)).bind(2, 10.0 + i % 100);
            st.bind(3, (10.0 + i % 100) * 1.23);
            st.execute();
        }
    }

    const QString header = QStringLiteral(
        " (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, "
        "DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, ZAPLACONA, WPLACONO, "
        "POZOSTALO, RODZAJ, ITYP, SPLIT_PAYMENT, JPK_FLAG, TYP_ZWOLNIENIA, FORMA_PL, TERMIN_PL");
    auto bindHeader
        = [&](fb::Statement &st, const QString &number, int d, const QDate &day, const Totals &t) {
              const bool euro = d % 20 == 7;
              st.bind(0, number).bind(1, issuer(d)).bind(2, customer(d % s.customers));
              st.bind(3, QString()).bind(4, day).bind(5, day).bind(6, day.addDays(14));
              st.bind(7, t.netto).bind(8, t.vat).bind(9, t.brutto);
              st.bind(10, d % 4 == 0 ? QStringLiteral("brutto") : QStringLiteral("netto"));
              st.bind(11, euro ? 4.3 : 1.0)
                  .bind(12, euro ? QStringLiteral("EUR") : QStringLiteral("PLN"));
              st.bind(13, 0).bind(14, t.brutto / 2).bind(15, t.brutto / 2).bind(16, 0).bind(17, 0);
              st.bind(18, 0).bind(19, 0).bind(20, 0).bind(21, QStringLiteral("przelew"));
              st.bind(22, QStringLiteral("14 dni"));
          };
    const QString values23 = QStringLiteral(
        ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");

    // Sales invoices and their items.
    {
        fb::Statement head(db, tx,
                           QStringLiteral("INSERT INTO FAKTURY") + header
                               + QStringLiteral(", WPLACONO_KP") + values23
                               + QStringLiteral(", 0)"));
        fb::Statement items(
            db, tx, itemInsert(QStringLiteral("WYST_POZYCJE"), QStringLiteral("NR_FAKTURY")));
        for (int d = 0; d < s.invoices; ++d) {
            const QString number = invoiceNumber(d);
            bindHeader(head, number, d, issueDay(d, s.invoices, s.months),
                       totalsOf(d, s.itemsPerInvoice));
            head.execute();
            insertLines(items, number, d, s.itemsPerInvoice);
        }
    }
    // Corrections of every fiftieth invoice: the header holds the change, the lines the
    // state after it.
    {
        fb::Statement head(db, tx,
                           QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, "
                                          "ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, "
                                          "DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, "
                                          "LICZOD, KURS, WALUTA, RODZAJ_KOR, PRZYCZ_KOR, "
                                          "FORMA_PL, TYP_ZWOLNIENIA, SUB_TYPE_OF_CORRECTION) "
                                          "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, 1, 'PLN', "
                                          "'F', 'rabat', 'przelew', 0, 0)"));
        fb::Statement items(
            db, tx, itemInsert(QStringLiteral("WYST_POZYCJE_KORYG"), QStringLiteral("NR_F_KORYG")));
        const int step = qMax(1, s.invoices / qMax(1, s.corrections));
        for (int k = 0; k < s.corrections; ++k) {
            const int d = k * step;
            const QString number = QStringLiteral("KOR/%1").arg(k + 1);
            const QDate day = issueDay(d, s.invoices, s.months).addDays(10);
            const Totals t = totalsOf(d, s.itemsPerInvoice);
            head.bind(0, number).bind(1, invoiceNumber(d)).bind(2, issuer(d));
            head.bind(3, customer(d % s.customers)).bind(4, day).bind(5, day).bind(6, day);
            head.bind(7, -t.netto / 10).bind(8, -t.vat / 10).bind(9, -t.brutto / 10);
            head.bind(10, d % 4 == 0 ? QStringLiteral("brutto") : QStringLiteral("netto"));
            head.execute();
            insertLines(items, number, d, s.itemsPerInvoice, 0.9);
        }
    }
    // Advance invoices kept in FAKTURY_ZAL.
    {
        fb::Statement head(db, tx,
                           QStringLiteral("INSERT INTO FAKTURY_ZAL") + header
                               + QStringLiteral(", KONCOWA") + values23 + QStringLiteral(", ?)"));
        fb::Statement items(
            db, tx, itemInsert(QStringLiteral("WYST_POZYCJE_ZAL"), QStringLiteral("NR_FAKTURY")));
        for (int a = 0; a < s.advanceInvoices; ++a) {
            const QString number = QStringLiteral("ZAL/%1").arg(a + 1);
            const int d = a * 97;
            bindHeader(head, number, d, issueDay(a, s.advanceInvoices, s.months), totalsOf(d, 1));
            head.bind(16, 6).bind(23, a % 2);
            head.execute();
            insertLines(items, number, d, 1);
        }
    }
    // Advance chains of INVOICE_ADVANCE: two advances and the final invoice.
    {
        fb::Statement head(db, tx,
                           QStringLiteral("INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, "
                                          "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, "
                                          "DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, "
                                          "WALUTA, KONCOWA, NR_GLOWNY, ZAPLACONA, WPLACONO, "
                                          "POZOSTALO, ITYP, SPLIT_PAYMENT, JPK_FLAG, "
                                          "TYP_ZWOLNIENIA) VALUES (?, ?, ?, '', ?, ?, ?, ?, ?, ?, "
                                          "'netto', 1, 'PLN', ?, ?, 0, 0, 0, 0, 0, 0, 0)"));
        fb::Statement items(
            db, tx,
            itemInsert(QStringLiteral("INVOICE_ADVANCE_ITEMS"), QStringLiteral("NR_FAKTURY")));
        for (int c = 0; c < s.advanceChains; ++c) {
            const QString first = QStringLiteral("ZA/%1/1").arg(c + 1);
            const QDate start = issueDay(c, s.advanceChains, s.months);
            for (int part = 0; part < 3; ++part) {
                const QString number = QStringLiteral("ZA/%1/%2").arg(c + 1).arg(part + 1);
                const int d = c * 31 + part;
                const Totals t = totalsOf(d, 1);
                const QDate day = start.addDays(part * 7);
                head.bind(0, number).bind(1, issuer(d)).bind(2, customer(d % s.customers));
                head.bind(3, day).bind(4, day).bind(5, day);
                head.bind(6, t.netto).bind(7, t.vat).bind(8, t.brutto);
                head.bind(9, part == 2 ? 1 : 0).bind(10, first);
                head.execute();
                insertLines(items, number, d, 1);
            }
        }
    }
    // Export invoices.
    {
        fb::Statement head(db, tx,
                           QStringLiteral("INSERT INTO FAKTURY_EXPO (NR_FAKTURY, ID_SPRZEDAWCY, "
                                          "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, "
                                          "NETTO, WARTOSCVAT, BRUTTO, KURS, WALUTA, JPK_FLAG) "
                                          "VALUES (?, ?, ?, '', ?, ?, ?, 0, ?, 4.3, 'EUR', 0)"));
        fb::Statement items(
            db, tx, itemInsert(QStringLiteral("WYST_POZYCJE_EXPO"), QStringLiteral("NR_FAKTURY")));
        for (int e = 0; e < s.exportInvoices; ++e) {
            const QString number = QStringLiteral("EXP/%1").arg(e + 1);
            const int d = e * 53;
            const Totals t = totalsOf(d, 2);
            const QDate day = issueDay(e, s.exportInvoices, s.months);
            head.bind(0, number).bind(1, issuer(d)).bind(2, customer(d % s.customers));
            head.bind(3, day).bind(4, day).bind(5, t.netto).bind(6, t.netto);
            head.execute();
            insertLines(items, number, d, 2);
        }
    }
    {
        fb::Statement st(db, tx,
                         QStringLiteral("INSERT INTO KSIEGA (NR_KSIEGA, ID_SPRZEDAWCY, "
                                        "ID_KONTRAHENTA, NR_DOKUMENTU, KWOTA, DATA_WYST, "
                                        "ZDARZENIE, KOL) VALUES (?, ?, ?, ?, ?, ?, "
                                        "'Zakup materiałów', '10')"));
        for (int i = 0; i < s.ledgerEntries; ++i) {
            st.bind(0, QStringLiteral("KS/%1").arg(i + 1)).bind(1, issuer(i));
            st.bind(2, customer(i % s.customers)).bind(3, QStringLiteral("R/%1").arg(i + 1));
            st.bind(4, 20.0 + i % 300).bind(5, issueDay(i, s.ledgerEntries, s.months));
            st.execute();
        }
    }
    {
        fb::Statement st(db, tx,
                         QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) "
                                        "VALUES (?, ?, ?, ?)"));
        const int step = qMax(1, s.invoices / qMax(1, s.cashReceipts));
        for (int i = 0; i < s.cashReceipts; ++i) {
            const int d = i * step;
            st.bind(0, QStringLiteral("KP/%1").arg(i + 1)).bind(1, invoiceNumber(d));
            st.bind(2, 10.0).bind(3, issueDay(d, s.invoices, s.months));
            st.execute();
        }
    }
    tx.commit();
}

QString templatePath()
{
    return QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb");
}

// The filled database, kept in the build folder under a name made of the sizes and the
// template's hash, so only the first run (or a new template) pays for the filling.
QString filledDatabase(const Sizes &s)
{
    QFile templateFile(templatePath());
    if (!templateFile.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&templateFile);
    const QString folder = QStringLiteral(GARVANTO_PROGRAM_DIR "/../bench-data");
    QDir().mkpath(folder);
    const QString cached
        = QStringLiteral("%1/views-c%2-w%3-f%4x%5-m%6-k%7-z%8-a%9-e%10-l%11-p%12-%13.fdb")
              .arg(folder)
              .arg(s.customers)
              .arg(s.wares)
              .arg(s.invoices)
              .arg(s.itemsPerInvoice)
              .arg(s.months)
              .arg(s.corrections)
              .arg(s.advanceInvoices)
              .arg(s.advanceChains)
              .arg(s.exportInvoices)
              .arg(s.ledgerEntries)
              .arg(s.cashReceipts)
              .arg(QString::fromLatin1(hash.result().toHex().left(12)));
    if (QFileInfo::exists(cached))
        return cached;
    const QString building = cached + QStringLiteral(".part");
    QFile::remove(building);
    if (!QFile::copy(templatePath(), building))
        return QString();
    QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QElapsedTimer timer;
    timer.start();
    try {
        fb::Attachment db;
        fb::ConnectionParams params;
        params.path = building;
        db.attach(params);
        fill(db, s);
        db.detach();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "filling failed: %s\n", e.what());
        QFile::remove(building);
        return QString();
    }
    std::fprintf(stderr, "filled %s in %.1f s\n", qPrintable(cached),
                 double(timer.elapsed()) / 1000.0);
    return QFile::rename(building, cached) ? cached : QString();
}

// Which views and indexes a copy has.
enum class Texts {
    Earlier, // the earlier build's views, today's report indexes
    Plain,   // today's build: the plain texts, without the index of the keyed texts
    Keyed,   // the keyed texts with every report index
};

const char *textsName(Texts texts)
{
    switch (texts) {
    case Texts::Earlier:
        return "earlier texts";
    case Texts::Plain:
        return "plain texts";
    case Texts::Keyed:
        return "keyed texts";
    }
    return "";
}

// The index that only the keyed texts read through.
const QString kKeyedIndex = QStringLiteral("IX_FAKTURY_NR_DATY_SPRZEDAWCY");

// One copy of the filled database with its views and indexes.
struct Copy
{
    Copy(const QString &source, Texts texts)
    {
        params.path = folder.filePath(QStringLiteral("views.fdb"));
        if (source.isEmpty() || !QFile::copy(source, params.path))
            return;
        QFile::setPermissions(params.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db.attach(params);
        {
            AttachmentUpgradeContext context(db, &logger, params);
            QString message;
            context.open(message);
            // The template's indexes were made on empty tables; made again here, their
            // statistics describe the filled ones, as on a database upgraded with its data.
            for (const ReportIndex &ix : reportIndexes())
                context.useDynamic(QStringLiteral("DROP INDEX ") + ix.name, true, false);
            QElapsedTimer timer;
            timer.start();
            const bool made = ensureReportIndexes(context);
            std::fprintf(stderr, "%s: report indexes %s in %.1f s\n", textsName(texts),
                         made ? "made" : "NOT made", double(timer.elapsed()) / 1000.0);
            if (texts == Texts::Plain)
                context.useDynamic(QStringLiteral("DROP INDEX ") + kKeyedIndex, true, true);
            context.dropAllViews();
            if (texts == Texts::Earlier) {
                for (const ReferenceView &view : referenceViews()) {
                    if (!context.useDynamic(QString::fromUtf8(view.statement), false, true))
                        return;
                }
                context.commit();
            } else {
                const ViewTexts chosen = chooseViewTexts(context);
                std::fprintf(stderr, "%s: the database's keys allow the %s texts\n",
                             textsName(texts), chosen == ViewTexts::Keyed ? "keyed" : "plain");
                if (texts == Texts::Plain)
                    checkPlainTextsWithoutTheKey(context);
                if (!createViews(context,
                                 texts == Texts::Keyed ? ViewTexts::Keyed : ViewTexts::Plain))
                    return;
            }
        }
        ready = true;
    }

    // The sample with the FAKTURY key dropped chooses the plain texts; the drop is undone.
    static void checkPlainTextsWithoutTheKey(AttachmentUpgradeContext &context)
    {
        QList<QStringList> key;
        context.selectRows(QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM "
                                          "RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = "
                                          "'FAKTURY' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                           {}, key);
        context.commit();
        if (key.isEmpty())
            return;
        context.useDynamic(QStringLiteral("ALTER TABLE FAKTURY DROP CONSTRAINT ")
                               + key.value(0).value(0),
                           false, true);
        const ViewTexts chosen = chooseViewTexts(context);
        context.rollback();
        std::fprintf(stderr, "without the FAKTURY key: the %s texts\n",
                     chosen == ViewTexts::Keyed ? "keyed (WRONG)" : "plain");
    }

    TempDataFolder folder;
    QuietLogger logger;
    fb::ConnectionParams params;
    fb::Attachment db;
    bool ready = false;
};

Copy &copy(Texts texts)
{
    static const QString source = filledDatabase(Sizes());
    static Copy earlier(source, Texts::Earlier);
    static Copy plain(source, Texts::Plain);
    static Copy keyed(source, Texts::Keyed);
    switch (texts) {
    case Texts::Earlier:
        return earlier;
    case Texts::Plain:
        return plain;
    case Texts::Keyed:
        break;
    }
    return keyed;
}

struct Reads
{
    qint64 sequential = 0;
    qint64 indexed = 0;
};

// What the connection has read so far; the monitoring tables are a snapshot per
// transaction, so each look gets a transaction of its own.
Reads readsSoFar(fb::Attachment &db)
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement st(db, tx,
                     QStringLiteral("SELECT R.MON$RECORD_SEQ_READS, R.MON$RECORD_IDX_READS "
                                    "FROM MON$ATTACHMENTS A JOIN MON$RECORD_STATS R "
                                    "ON R.MON$STAT_ID = A.MON$STAT_ID "
                                    "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    auto cursor = st.openCursor();
    Reads r;
    if (cursor->fetch()) {
        r.sequential = cursor->value(0).toLongLong();
        r.indexed = cursor->value(1).toLongLong();
    }
    cursor.reset();
    tx.commit();
    return r;
}

struct Read
{
    const char *name;
    QString sql;
    QVariantList parameters;
    // Prepared once and run for each iteration, as a writer that sends many documents does;
    // otherwise every iteration prepares the statement again.
    bool preparedOnce = false;
};

std::vector<Read> reads()
{
    const QVariantList month{kMonthStart, kMonthEnd};
    const QVariantList monthOfIssuer{kMonthStart, kMonthEnd, issuer(0)};
    // The JPK writer's selection: the month of sale of one issuer.
    const QString jpkPeriod = QStringLiteral(
        " WHERE INV.DATA_SPRZEDAZY >= ? AND INV.DATA_SPRZEDAZY <= ? AND INV.ID_SPRZEDAWCY = ?");
    const QString oneDocument = invoiceNumber(42000);
    return {
        {"V_REJESTR_FAKTUR_ALL_SUMAN month",
         QStringLiteral("SELECT * FROM V_REJESTR_FAKTUR_ALL_SUMAN WHERE DATA_WYST BETWEEN ? AND ?"),
         month},
        {"V_JPK_FA month", QStringLiteral("SELECT * FROM V_JPK_FA WHERE DATA_WYST BETWEEN ? AND ?"),
         month},
        {"V_JPK_FA writer", QStringLiteral("SELECT * FROM V_JPK_FA INV") + jpkPeriod,
         monthOfIssuer},
        {"V_JPK_FA_POSITIONS writer, positions first",
         QStringLiteral("SELECT POS.*, INV.DATA_SPRZEDAZY FROM V_JPK_FA_POSITIONS POS "
                        "LEFT JOIN V_JPK_FA INV ON POS.NR_FAKTURY = INV.NR_FAKTURY")
             + jpkPeriod,
         monthOfIssuer},
        // The same rows read as the writer must read them: the documents of the period
        // first, then the positions of each by its number. The engine never reorders an
        // outer join, so the LEFT JOIN fixes that order; the condition on POS leaves out
        // the documents without positions, as the inner join of the rows asked for does.
        {"V_JPK_FA_POSITIONS writer, documents first",
         QStringLiteral("SELECT POS.*, INV.DATA_SPRZEDAZY FROM V_JPK_FA INV "
                        "LEFT JOIN V_JPK_FA_POSITIONS POS ON POS.NR_FAKTURY = INV.NR_FAKTURY")
             + jpkPeriod + QStringLiteral(" AND POS.NR_FAKTURY IS NOT NULL"),
         monthOfIssuer},
        {"V_INVOICE_ADVANCE_ALL writer, advances first",
         QStringLiteral("SELECT IA.NR_FAKTURY, IA.BRUTTO, INV.DATA_SPRZEDAZY "
                        "FROM V_INVOICE_ADVANCE_ALL IA "
                        "LEFT JOIN V_JPK_FA INV ON IA.NR_FAKTURY = INV.NR_FAKTURY")
             + jpkPeriod + QStringLiteral(" AND IA.KONCOWA = '0'"),
         monthOfIssuer},
        {"V_INVOICE_ADVANCE_ALL writer, documents first",
         QStringLiteral("SELECT IA.NR_FAKTURY, IA.BRUTTO, INV.DATA_SPRZEDAZY "
                        "FROM V_JPK_FA INV "
                        "LEFT JOIN V_INVOICE_ADVANCE_ALL IA ON IA.NR_FAKTURY = INV.NR_FAKTURY")
             + jpkPeriod + QStringLiteral(" AND IA.KONCOWA = '0'"),
         monthOfIssuer},
        {"V_JPK_FA_POSITIONS_ZAL one advance",
         QStringLiteral("SELECT NAZWA_TOWARU, MIARA, ILOSC, NET_UNIT, NET, STAWKA_VAT, GROSS, TYP "
                        "FROM V_JPK_FA_POSITIONS_ZAL WHERE NR_FAKTURY = ?"),
         {QStringLiteral("ZAL/501")}},
        {"V_ZESTAWIENIE_FAKTUR_ALL month",
         QStringLiteral("SELECT * FROM V_ZESTAWIENIE_FAKTUR_ALL WHERE DATA_WYST BETWEEN ? AND ?"),
         month},
        {"V_PKPIR month",
         QStringLiteral("SELECT * FROM V_PKPIR WHERE DATA_WYSTAWIENIA BETWEEN ? AND ?"), month},
        {"V_E_INVOICES month",
         QStringLiteral("SELECT * FROM V_E_INVOICES WHERE DATA_WYST BETWEEN ? AND ?"), month},
        {"V_E_INVOICES one document",
         QStringLiteral("SELECT * FROM V_E_INVOICES WHERE NR_FAKTURY = ?"),
         {oneDocument}},
        {"V_E_INVOICES_ITEMS one document",
         QStringLiteral("SELECT * FROM V_E_INVOICES_ITEMS WHERE NR_FAKTURY = ?"),
         {oneDocument}},
        {"V_E_INVOICES one document, prepared once",
         QStringLiteral("SELECT * FROM V_E_INVOICES WHERE NR_FAKTURY = ?"),
         {oneDocument},
         true},
        {"V_E_INVOICES_ITEMS one document, prepared once",
         QStringLiteral("SELECT * FROM V_E_INVOICES_ITEMS WHERE NR_FAKTURY = ?"),
         {oneDocument},
         true},
    };
}

// One read on one copy: its rows as texts when rows is given, and the time in ms. With
// prepared, the read runs that statement (in its transaction) instead of preparing its own.
double readOnce(Copy &c, const Read &read, QStringList *rows, qint64 &count,
                fb::Statement *prepared = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<fb::Transaction> own;
    std::unique_ptr<fb::Statement> ownStatement;
    if (!prepared) {
        own = std::make_unique<fb::Transaction>(c.db);
        own->start();
        ownStatement = std::make_unique<fb::Statement>(c.db, *own, read.sql);
    }
    fb::Statement &st = prepared ? *prepared : *ownStatement;
    for (int i = 0; i < read.parameters.size(); ++i)
        st.bind(i, read.parameters.at(i));
    auto cursor = st.openCursor();
    count = 0;
    while (cursor->fetch()) {
        benchmark::DoNotOptimize(cursor->value(0));
        if (rows) {
            QStringList cells;
            for (int i = 0; i < cursor->columnCount(); ++i) {
                const QVariant v = cursor->value(i);
                cells << (v.isNull()                        ? QStringLiteral("<null>")
                          : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                            : v.toString());
            }
            *rows << cells.join(QStringLiteral(" | "));
        }
        ++count;
    }
    cursor.reset();
    if (own) {
        ownStatement.reset();
        own->commit();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// The earlier texts, once: they are slow enough that a single read tells.
void runEarlier(benchmark::State &state, const Read &read)
{
    Copy &c = copy(Texts::Earlier);
    if (!c.ready) {
        state.SkipWithError("no database");
        return;
    }
    qint64 rows = 0;
    for (auto _ : state)
        readOnce(c, read, nullptr, rows);
    state.counters["rows"] = double(rows);
}

// The plain and the keyed texts in turn, rounds times; the benchmark's own time is that of
// both together.
void runPlainAndKeyed(benchmark::State &state, const Read &read)
{
    Copy &plain = copy(Texts::Plain);
    Copy &keyed = copy(Texts::Keyed);
    if (!plain.ready || !keyed.ready) {
        state.SkipWithError("no database");
        return;
    }
    // An untimed first round: the rows of both, and the caches warmed alike.
    QStringList plainRows;
    QStringList keyedRows;
    qint64 rows = 0;
    qint64 keyedCount = 0;
    readOnce(plain, read, &plainRows, rows);
    readOnce(keyed, read, &keyedRows, keyedCount);
    plainRows.sort();
    keyedRows.sort();
    if (plainRows != keyedRows) {
        state.SkipWithError("the keyed texts give other rows than the plain ones");
        return;
    }
    // A writer that sends many documents prepares its statement once.
    std::unique_ptr<fb::Transaction> plainTx;
    std::unique_ptr<fb::Transaction> keyedTx;
    std::unique_ptr<fb::Statement> plainSt;
    std::unique_ptr<fb::Statement> keyedSt;
    if (read.preparedOnce) {
        plainTx = std::make_unique<fb::Transaction>(plain.db);
        plainTx->start();
        plainSt = std::make_unique<fb::Statement>(plain.db, *plainTx, read.sql);
        keyedTx = std::make_unique<fb::Transaction>(keyed.db);
        keyedTx->start();
        keyedSt = std::make_unique<fb::Statement>(keyed.db, *keyedTx, read.sql);
    }
    const Reads plainBefore = readsSoFar(plain.db);
    const Reads keyedBefore = readsSoFar(keyed.db);
    double plainMs = 0;
    double keyedMs = 0;
    for (auto _ : state) {
        plainMs += readOnce(plain, read, nullptr, rows, plainSt.get());
        keyedMs += readOnce(keyed, read, nullptr, keyedCount, keyedSt.get());
    }
    const Reads plainAfter = readsSoFar(plain.db);
    const Reads keyedAfter = readsSoFar(keyed.db);
    plainSt.reset();
    keyedSt.reset();
    if (plainTx)
        plainTx->commit();
    if (keyedTx)
        keyedTx->commit();
    const double n = double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["plain_ms"] = plainMs / n;
    state.counters["keyed_ms"] = keyedMs / n;
    state.counters["keyed/plain"] = keyedMs / plainMs;
    state.counters["plain_reads"] = double(plainAfter.sequential - plainBefore.sequential
                                           + plainAfter.indexed - plainBefore.indexed)
                                    / n;
    state.counters["keyed_reads"] = double(keyedAfter.sequential - keyedBefore.sequential
                                           + keyedAfter.indexed - keyedBefore.indexed)
                                    / n;
}

// Writing sales invoices with their item lines: the keyed texts add no trigger and no stored
// sum, only one index entry per header. Each round writes 200 invoices of three lines on
// each copy in turn and rolls them back.
void runWrites(benchmark::State &state)
{
    Copy &plain = copy(Texts::Plain);
    Copy &keyed = copy(Texts::Keyed);
    if (!plain.ready || !keyed.ready) {
        state.SkipWithError("no database");
        return;
    }
    auto write = [](Copy &c, int round) {
        QElapsedTimer timer;
        timer.start();
        fb::Transaction tx(c.db);
        tx.start();
        fb::Statement head(c.db, tx,
                           QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, "
                                          "ID_KONTRAHENTA, DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, "
                                          "BRUTTO, LICZOD, KURS, WALUTA) VALUES (?, ?, ?, ?, ?, "
                                          "?, ?, ?, 'netto', 1, 'PLN')"));
        fb::Statement items(
            c.db, tx, itemInsert(QStringLiteral("WYST_POZYCJE"), QStringLiteral("NR_FAKTURY")));
        for (int i = 0; i < 200; ++i) {
            const QString number = QStringLiteral("W/%1/%2").arg(round).arg(i);
            const Totals t = totalsOf(i, 3);
            head.bind(0, number).bind(1, issuer(i)).bind(2, customer(i));
            head.bind(3, kMonthStart).bind(4, kMonthStart);
            head.bind(5, t.netto).bind(6, t.vat).bind(7, t.brutto);
            head.execute();
            insertLines(items, number, i, 3);
        }
        tx.rollback();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    double plainMs = 0;
    double keyedMs = 0;
    int round = 0;
    for (auto _ : state) {
        plainMs += write(plain, round);
        keyedMs += write(keyed, round);
        ++round;
    }
    const double n = double(state.iterations());
    state.counters["plain_ms"] = plainMs / n;
    state.counters["keyed_ms"] = keyedMs / n;
    state.counters["keyed/plain"] = keyedMs / plainMs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const Read &read : reads()) {
        const std::string name(read.name);
        benchmark::RegisterBenchmark((name + " / earlier texts").c_str(),
                                     [read](benchmark::State &state) { runEarlier(state, read); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(
            (name + " / plain and keyed texts in turn").c_str(),
            [read](benchmark::State &state) { runPlainAndKeyed(state, read); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::RegisterBenchmark("200 invoices of three lines written / plain and keyed in turn",
                                 runWrites)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

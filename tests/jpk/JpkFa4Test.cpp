/*
 * Runs the JPK_FA(4) writer on a database filled with invoices, a correction and advances, and
 * checks the XML against the schema and against the database views. Free functions build the
 * INSERT texts, and the fixture runs them and drives the writer in the order header, subject,
 * content, save. Expected control sums are worked out again from the views with a second copy of
 * the row rule, so a change of that rule in the writer must be repeated here. Messages and log
 * entries collected by the fixture show what was reported on the way.
 */
#include "JpkDbFixture.h"
#include "TestDocuments.h"

#include <Converter.h>
#include <JpkFa4.h>
#include <ReleaseDeleter.h>
#include <Vendor.h>
#include <XsdValidator.h>

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

using DocumentPtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

const QDateTime kMarchFrom(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kMarchTo(QDate(2026, 3, 31), QTime(0, 0));

// One sales document of FAKTURY with its lines; amounts of the header are not read by the
// views, which sum the lines.
struct Line
{
    // The rate is text, as the VAT column holds it, so it can also be "oo", "zw.", "23%" or empty.
    const char *rate;
    double quantity;
    double netUnit;
};

// Doubles apostrophes so that a value can stand inside an SQL literal: O'Brien becomes O''Brien.
QString quoted(const QString &text)
{
    return QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString invoiceSql(const QString &number, const QString &seller, const QString &customer,
                   const QDate &date, int typ, const QString &currency, double rate,
                   int exemptionKind, const QString &exemptionBasis)
{
    // The one date fills the issue, sale and payment columns, and typ goes into ITYP. The nine
    // values are put in by a single arg call, so a percent sign inside one of them is not taken
    // for a place marker. Currency and exemption basis are inserted as they stand and must not
    // contain apostrophes.
    return QStringLiteral(
               "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, "
               "DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, "
               "ZAPLACONA, WPLACONO, POZOSTALO, RODZAJ, ITYP, SPLIT_PAYMENT, JPK_FLAG, "
               "TYP_ZWOLNIENIA, PODSTAWA_ZWOLNIENIA, FORMA_PL, TERMIN_PL, WPLACONO_KP) VALUES "
               "('%1', '%2', '%3', '', '%4', '%4', '%4', 0, 0, 0, 'netto', %5, '%6', 0, 0, 0, 0, "
               "%7, 0, 0, %8, '%9', 'przelew', '7 dni', 0)")
        .arg(quoted(number), quoted(seller), quoted(customer), date.toString(Qt::ISODate),
             QString::number(rate),
             currency, QString::number(typ), QString::number(exemptionKind), exemptionBasis);
}

// Builds the INSERT of one line for either item table. INVOICE_ADVANCE_ITEMS gets no BRUTTO_JEDN
// and PKWIU, so the column list (%3) and the values (%13) have to change together.
QString lineSql(const char *table, const char *key, const QString &number, int lp,
                const Line &line, const QString &name = QStringLiteral("Usługa"))
{
    const double net = line.quantity * line.netUnit;
    const QString rateText = QString::fromUtf8(line.rate);
    bool numeric = false;
    const double percent = rateText.toDouble(&numeric);
    // Multiplying by the percent and rounding gives whole hundredths: 2 at 50 with "23" is net
    // 100, round(2300) / 100 = 23 VAT, gross 123. A text that is no number, such as "oo", "23%" or
    // an empty one, gives no VAT.
    const double vat = numeric ? std::round(net * percent) / 100.0 : 0.0;
    // %13 is filled by a second arg call, after the first twelve values are in. A rate such as
    // "23%" does not disturb it, because an apostrophe follows the percent sign and no marker
    // arises.
    return QStringLiteral("INSERT INTO %1 (%2, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, "
                          "KWOTAVAT, BRUTTO, CODE%3) VALUES ('%4', %5, '%6', %7, '%8', 'szt', %9, "
                          "%10, %11, %12, ''%13)")
        .arg(QString::fromLatin1(table), QString::fromLatin1(key),
             QString::fromLatin1(QByteArray(table) == "INVOICE_ADVANCE_ITEMS" ? "" : ", BRUTTO_JEDN, PKWIU"),
             quoted(number), QString::number(lp), name, QString::number(line.quantity), rateText,
             QString::number(net), QString::number(line.netUnit), QString::number(vat),
             QString::number(net + vat))
        .arg(QByteArray(table) == "INVOICE_ADVANCE_ITEMS" ? QString() : QStringLiteral(", 0, ''"));
}

// The rates as the row rule compares them: the first two characters in lower case, so "ZW" and
// "zw." both match "zw". An empty rate matches nothing.
const QSet<QString> kKnownRates{"zw", "nd", "np", "0", "2", "3", "4", "5", "7", "8", "22", "23", "oo"};

} // namespace

// Helpers that use ASSERT return void, as GoogleTest requires, and a failure in them does not stop
// the calling test by itself. writeMarch returns a path and so uses EXPECT.
class JpkFa4Test : public JpkDbTest
{
protected:
    // Stores the header and then its lines, numbered from 1. The defaults give a PLN invoice of
    // seller V1 for customer K1 on 10 March 2026, inside the period; any other currency gets the
    // exchange rate 4.3.
    void addInvoice(const QString &number, int typ, std::initializer_list<Line> lines,
                    const QString &customer = QStringLiteral("K1"),
                    const QString &currency = QStringLiteral("PLN"), int exemptionKind = 0,
                    const QString &basis = QString(), const QDate &date = QDate(2026, 3, 10),
                    const QString &seller = QStringLiteral("V1"))
    {
        QString error = exec(invoiceSql(number, seller, customer, date, typ, currency,
                                        currency == QLatin1String("PLN") ? 1.0 : 4.3,
                                        exemptionKind, basis));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        int lp = 1;
        for (const Line &line : lines) {
            error = exec(lineSql("WYST_POZYCJE", "NR_FAKTURY", number, lp++, line));
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }

    // The period's documents of every kind the file lists.
    void addDocumentsOfEveryKind()
    {
        // A VAT invoice issued through the document model.
        DocumentPtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0,
                                        {{"T1", "Olej", 3, 10.15, "23"},
                                         {"T2", "Filtr", 2, 20.00, "8"}}));
        // Both dates are set so that the document falls within March, whatever date the model
        // would give it.
        invoice->getHeader().setIssueDate(QDate(2026, 3, 14));
        invoice->getHeader().setSaleDate(QDate(2026, 3, 14));
        ASSERT_TRUE(invoice->save(false)) << messages.texts().join('\n').toStdString();
        // Rates outside the numbers, a row without quantity and one without price; a rate
        // text is read by its first two characters.
        addInvoice(QStringLiteral("FV/2"), 0,
                   {{"23", 2, 50}, {"oo", 1, 300}, {"ZW", 1, 40}, {"nd", 1, 10}, {"23", 0, 99},
                    {"8", 1, 0}, {"23%", 1, 5}});
        // The rate "zw." tests the cut to two characters, and kind 1 with a basis is what the P_19
        // elements are checked on later.
        addInvoice(QStringLiteral("FV/3"), 0, {{"zw.", 1, 200}}, QStringLiteral("K2"),
                   QStringLiteral("PLN"), 1, QStringLiteral("art. 43 ust. 1 pkt 2 ustawy"));
        // Types 3 to 6 are the margin schemes. Their second line has an empty rate and still
        // counts as a row, because the rate is not looked at for these types.
        for (int typ = 3; typ <= 6; ++typ)
            addInvoice(QStringLiteral("FV/M%1").arg(typ), typ, {{"23", 1, 100}, {"", 1, 20}});
        addInvoice(QStringLiteral("FV/OO"), 7, {{"0", 2, 250}, {"np", 1, 30}});
        // Lines at 23 % and 0 % give VAT at one rate only, so just one VAT amount in złoty is
        // expected later.
        addInvoice(QStringLiteral("FV/EUR"), 0, {{"23", 1, 100}, {"0", 1, 10}}, QStringLiteral("K1"),
                   QStringLiteral("EUR"));
        // Of another seller, and of the next month: not in the file.
        addInvoice(QStringLiteral("FV/OTHER"), 0, {{"23", 1, 1}}, QStringLiteral("K1"),
                   QStringLiteral("PLN"), 0, QString(), QDate(2026, 3, 10), QStringLiteral("V2"));
        // 1 April is the first day past the period, so this tests its upper end.
        addInvoice(QStringLiteral("FV/APRIL"), 0, {{"23", 1, 1}}, QStringLiteral("K1"),
                   QStringLiteral("PLN"), 0, QString(), QDate(2026, 4, 1));
        // Each advance names the first of its chain in NR_GLOWNY and the one before it in
        // NR_POPRZEDNI, which is empty for ZA/1/1. KONCOWA is 1 on ZA/1/3 alone, which keeps that
        // one out of the orders.
        execAll({
            // A correction of FV/2.
            "INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
            "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, "
            "KURS, WALUTA, RODZAJ_KOR, PRZYCZ_KOR, FORMA_PL, TYP_ZWOLNIENIA, "
            "SUB_TYPE_OF_CORRECTION) VALUES ('KOR/1', 'FV/2', 'V1', 'K1', '', '2026-03-20', "
            "'2026-03-20', '2026-03-20', -20, -4.6, -24.6, 'netto', 1, 'PLN', 'F', 'rabat', "
            "'przelew', 0, 0)",
            "INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
            "NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('KOR/1', 1, "
            "'Rabat', 1, '23', 'szt', -20, -20, -4.6, -24.6, '', -24.6, '')",
            // An advance chain: the first advance, its continuation and the final invoice.
            "INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
            "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, "
            "KURS, WALUTA, KONCOWA, NR_GLOWNY, NR_POPRZEDNI, ZAPLACONA, WPLACONO, POZOSTALO, ITYP, "
            "SPLIT_PAYMENT, JPK_FLAG, TYP_ZWOLNIENIA) VALUES ('ZA/1/1', 'V1', 'K1', '', "
            "'2026-03-02', '2026-03-02', '2026-03-02', 100, 23, 123, 'netto', 1, 'PLN', 0, "
            "'ZA/1/1', '', 0, 0, 0, 0, 0, 0, 0)",
            "INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
            "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, "
            "KURS, WALUTA, KONCOWA, NR_GLOWNY, NR_POPRZEDNI, ZAPLACONA, WPLACONO, POZOSTALO, ITYP, "
            "SPLIT_PAYMENT, JPK_FLAG, TYP_ZWOLNIENIA) VALUES ('ZA/1/2', 'V1', 'K1', '', "
            "'2026-03-09', '2026-03-09', '2026-03-09', 200, 46, 246, 'netto', 1, 'PLN', 0, "
            "'ZA/1/1', 'ZA/1/1', 0, 0, 0, 0, 0, 0, 0)",
            "INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
            "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, "
            "KURS, WALUTA, KONCOWA, NR_GLOWNY, NR_POPRZEDNI, ZAPLACONA, WPLACONO, POZOSTALO, ITYP, "
            "SPLIT_PAYMENT, JPK_FLAG, TYP_ZWOLNIENIA) VALUES ('ZA/1/3', 'V1', 'K1', '', "
            "'2026-03-16', '2026-03-16', '2026-03-16', 300, 69, 369, 'netto', 1, 'PLN', 1, "
            "'ZA/1/1', 'ZA/1/2', 0, 0, 0, 0, 0, 0, 0)",
        });
        int lp = 1;
        for (const char *number : {"ZA/1/1", "ZA/1/2", "ZA/1/3"}) {
            const QString error = exec(lineSql("INVOICE_ADVANCE_ITEMS", "NR_FAKTURY",
                                               QString::fromLatin1(number), 1,
                                               {"23", 1, 100.0 * lp++}, QStringLiteral("Zaliczka")));
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }

    // Writes the file of March for V1 and returns its path.
    QString writeMarch(bool *generated = nullptr)
    {
        // Header and subject are written before the content, and the file is saved last. The
        // seller is loaded from the database, so changes a test makes to V1 must come before this
        // call.
        JpkFa4 writer(kMarchFrom, kMarchTo, &logger);
        writer.writeHeader(QStringLiteral("1471"));
        Vendor seller;
        EXPECT_TRUE(seller.load(QStringLiteral("V1"), true));
        EXPECT_TRUE(writer.writeSubject(seller, QString()));
        const bool ok = writer.generateContent(QStringLiteral("V1"));
        // With a pointer the caller judges the result itself; without one a refused file fails the
        // test here, with the writer's reason and the logged errors.
        if (generated)
            *generated = ok;
        else
            EXPECT_TRUE(ok) << writer.failureText().toStdString() << "\n"
                            << logger.errors.join('\n').toStdString();
        const QString path = folder.filePath(QStringLiteral("jpk_fa.xml"));
        // After a refusal nothing is saved, yet the path is still returned, so a caller that
        // expects one must not read the file.
        if (ok)
            writer.save(path);
        return path;
    }

    void expectValid(const QString &path)
    {
        XsdValidator validator(QStringLiteral("jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd"));
        // A schema that could not be loaded stops here, so it is not mistaken for an invalid file.
        ASSERT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
        EXPECT_TRUE(validator.validateFile(path)) << validator.errorText().toStdString();
    }
};

TEST_F(JpkFa4Test, DocumentsOfEveryKindGiveAValidFileWhoseControlSumsAreTheViews)
{
    addDocumentsOfEveryKind();
    const QString path = writeMarch();
    expectValid(path);
    const QDomDocument xml = readXml(path);

    // Appended to each query that names V_JPK_FA as INV. Both ends of the period are included, and
    // march fills the three question marks in this order.
    const QString period = QStringLiteral(
        " WHERE INV.DATA_SPRZEDAZY >= ? AND INV.DATA_SPRZEDAZY <= ? AND INV.ID_SPRZEDAWCY = ?");
    const QVariantList march{QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("V1")};
    double gross = 0;
    int invoices = 0;
    QMap<QString, int> typOf;
    for (const QVariantList &row :
         rows(QStringLiteral("SELECT INV.NR_FAKTURY, INV.KWOTA_BRUTTO, INV.TYP FROM V_JPK_FA INV")
                  + period,
              march)) {
        ++invoices;
        gross += row.at(1).toDouble();
        typOf.insert(row.at(0).toString(), row.at(2).toInt());
    }
    // The counts below come from the same view the documents are expected in, so a kind missing
    // from the view could lower both sides alike. Naming the documents rules that out.
    for (const char *number : {"1/03/2026", "FV/2", "FV/3", "FV/M3", "FV/M4", "FV/M5", "FV/M6",
                               "FV/OO", "FV/EUR", "KOR/1", "ZA/1/1", "ZA/1/2"})
        EXPECT_TRUE(typOf.contains(QString::fromLatin1(number))) << number;
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaFaktur")), QStringList{QString::number(invoices)});
    EXPECT_EQ(texts(xml, QStringLiteral("WartoscFaktur")), QStringList{formatFixedDot(gross, 2)});

    // Rows: every line of a margin scheme, any other with a known rate or "oo", with a
    // quantity and a unit price.
    auto eligibleNet = [&](const QList<QVariantList> &lines, int *count) {
        double net = 0;
        for (const QVariantList &line : lines) {
            // Columns are read by position: rate, quantity, net unit price, type, net. Both
            // queries passed to this lambda must select them in that order.
            const int typ = line.at(3).toInt();
            const QString code = line.at(0).toString().left(2).toLower();
            const bool margin = typ >= 3 && typ <= 6;
            // A quantity or price of zero drops the row in a margin scheme too. Of the seven lines
            // of FV/2 five remain: "23" without quantity and "8" without price fall out, while
            // "23%" stays as "23".
            if ((margin || kKnownRates.contains(code)) && line.at(1).toDouble() != 0
                && line.at(2).toDouble() != 0) {
                net += line.at(4).toDouble();
                // The count is added to and not reset, so each caller starts its variable at 0.
                ++*count;
            }
        }
        return net;
    };
    int rowCount = 0;
    // The join with V_JPK_FA is there for the period and the seller, which are filtered on its
    // columns.
    const double rowNet = eligibleNet(
        rows(QStringLiteral("SELECT POS.STAWKA_VAT, POS.ILOSC, POS.NET_UNIT, POS.TYP, POS.NET "
                            "FROM V_JPK_FA_POSITIONS POS JOIN V_JPK_FA INV "
                            "ON POS.NR_FAKTURY = INV.NR_FAKTURY")
                 + period,
             march),
        &rowCount);
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszyFaktur")),
              QStringList{QString::number(rowCount)});
    EXPECT_EQ(texts(xml, QStringLiteral("WartoscWierszyFaktur")),
              QStringList{formatFixedDot(rowNet, 2)});

    int orders = 0;
    double ordersGross = 0;
    // An order is expected for each advance of the period that is not the final invoice and has at
    // least one row that counts.
    for (const QVariantList &advance :
         rows(QStringLiteral("SELECT IA.NR_FAKTURY, IA.BRUTTO FROM V_INVOICE_ADVANCE_ALL IA "
                             "JOIN V_JPK_FA INV ON IA.NR_FAKTURY = INV.NR_FAKTURY")
                  + period + QStringLiteral(" AND IA.KONCOWA = '0'"),
              march)) {
        int advanceRows = 0;
        // Only the number of rows matters here; the returned net is dropped, since the control sum
        // of orders adds gross amounts.
        eligibleNet(rows(QStringLiteral("SELECT STAWKA_VAT, ILOSC, NET_UNIT, TYP, NET FROM "
                                        "V_JPK_FA_POSITIONS_ZAL WHERE NR_FAKTURY = ?"),
                         {advance.at(0)}),
                    &advanceRows);
        if (advanceRows > 0) {
            ++orders;
            ordersGross += advance.at(1).toDouble();
        }
    }
    // The fixed number keeps the comparison below from passing on nothing: ZA/1/1 and ZA/1/2 are
    // orders, the final ZA/1/3 is not.
    EXPECT_EQ(orders, 2);
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaZamowien")), QStringList{QString::number(orders)});
    EXPECT_EQ(texts(xml, QStringLiteral("WartoscZamowien")),
              QStringList{formatFixedDot(ordersGross, 2)});
    EXPECT_EQ(texts(xml, QStringLiteral("P_2AZ")),
              (QStringList{QStringLiteral("ZA/1/1"), QStringLiteral("ZA/1/2")}));

    // The documents of other sellers and periods stay out.
    const QStringList numbers = texts(xml, QStringLiteral("P_2A"));
    EXPECT_FALSE(numbers.contains(QStringLiteral("FV/OTHER")));
    EXPECT_FALSE(numbers.contains(QStringLiteral("FV/APRIL")));
    // The complete data must be written without a single message to the user.
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.texts().join('\n').toStdString();
}

// An advance invoice that its own table no longer holds (another workstation deleted it
// while the file was being written): the chain reader says so, and the invoice is written
// without the numbers of the earlier advances.
TEST_F(JpkFa4Test, AnAdvanceInvoiceMissingFromItsTableIsReportedAndWrittenWithoutItsChain)
{
    addDocumentsOfEveryKind();
    // The view's row of a stored advance under a number that neither table of advances
    // holds, for the chain of each table.
    for (const char *pattern : {"0", "1"}) {
        // Messages of the first pass would otherwise be counted in the second.
        messages.clear();
        // Takes the row of ZA/1/2, an advance with a predecessor, and replaces its number and
        // IS_KSEF_PATTERN. The columns are written out one by one so that these two can be
        // replaced under their own names.
        const QString sql = QStringLiteral(
            "SELECT DATA_WYST, DATA_SPRZEDAZY, CAST('ZA/USUNIETA' AS VARCHAR(25)) AS NR_FAKTURY, "
            "ID_SPRZEDAWCY, ID_KONTRAHENTA, KWOTA_NETTO_STAWKA_23, KWOTA_VAT_STAWKA_23, "
            "KWOTA_NETTO_STAWKA_8, KWOTA_VAT_STAWKA_8, KWOTA_NETTO_STAWKA_5, KWOTA_VAT_STAWKA_5, "
            "KWOTA_NETTO_ZWOLNIENIE, KWOTA_NETTO_NIEDOTYCZY, KWOTA_NETTO_STAWKA_0, KWOTA_BRUTTO, "
            "WALUTA, KWOTA_VAT_STAWKA_23_C, KWOTA_VAT_STAWKA_8_C, KWOTA_VAT_STAWKA_5_C, TYP, "
            "DATA_SP, SPLIT_PAYMENT, RODZAJ_FAKTURY, TYP_ZWOLNIENIA, PODSTAWA_ZWOLNIENIA, "
            "PRZYCZYNA_KOREKTY, NR_KORYG, DATA_KORYG, %1 AS IS_KSEF_PATTERN "
            "FROM V_JPK_FA WHERE NR_FAKTURY = 'ZA/1/2'")
                                .arg(QString::fromLatin1(pattern));
        JpkFa4 writer(kMarchFrom, kMarchTo, &logger);
        writer.writeHeader(QStringLiteral("1471"));
        // writeInvoices takes the query itself, so the altered row reaches the writer without
        // generateContent. No subject is written, and the file is read back without the schema
        // check.
        ASSERT_TRUE(writer.writeInvoices(sql, {})) << writer.failureText().toStdString();
        const QString path = folder.filePath(QStringLiteral("zal%1.xml").arg(pattern));
        writer.save(path);
        // Exactly one message is expected for each table, and the writing still succeeds.
        EXPECT_EQ(messages.texts(), QStringList{"Nie znaleziono dokumentu"}) << pattern;
        const QDomDocument xml = readXml(path);
        const QList<QDomElement> invoices = elements(xml, QStringLiteral("Faktura"));
        ASSERT_EQ(invoices.size(), 1) << pattern;
        EXPECT_EQ(childText(invoices.at(0), QStringLiteral("P_2A")), QStringLiteral("ZA/USUNIETA"));
        EXPECT_EQ(childText(invoices.at(0), QStringLiteral("RodzajFaktury")), QStringLiteral("ZAL"));
        // The marker shows that the element is absent, not written empty, while the invoice keeps
        // its kind ZAL.
        EXPECT_EQ(childText(invoices.at(0), QStringLiteral("NrFaZaliczkowej")),
                  QStringLiteral("<missing>"))
            << pattern;
        EXPECT_EQ(texts(xml, QStringLiteral("LiczbaFaktur")), QStringList{"1"}) << pattern;
    }
}

TEST_F(JpkFa4Test, EachKindOfDocumentHasItsElements)
{
    addDocumentsOfEveryKind();
    const QDomDocument xml = readXml(writeMarch());
    QMap<QString, QDomElement> byNumber;
    // Invoices are looked up by their number, so the checks below do not depend on the order in
    // the file.
    for (const QDomElement &invoice : elements(xml, QStringLiteral("Faktura")))
        byNumber.insert(childText(invoice, QStringLiteral("P_2A")), invoice);
    // Lists the child names of one invoice, with mid(4) cutting off "tns:". An unknown number
    // gives a null element and so an empty list.
    auto names = [&](const char *number) {
        QStringList list;
        for (QDomElement c = byNumber.value(QString::fromLatin1(number)).firstChildElement();
             !c.isNull(); c = c.nextSiblingElement())
            list << c.nodeName().mid(4);
        return list;
    };
    // Margin schemes: no amounts per rate, the scheme's flag and text.
    for (const char *number : {"FV/M3", "FV/M4", "FV/M5", "FV/M6"}) {
        // These invoices do have a line of 100 at 23 %, and it must not show up as a net per rate.
        const QStringList list = names(number);
        EXPECT_FALSE(list.contains(QStringLiteral("P_13_1"))) << number;
        EXPECT_FALSE(list.contains(QStringLiteral("P_13_6"))) << number;
    }
    EXPECT_EQ(childText(byNumber["FV/M3"], QStringLiteral("P_106E_2")), QStringLiteral("true"));
    EXPECT_EQ(childText(byNumber["FV/M6"], QStringLiteral("P_106E_3A")),
              QStringLiteral("procedura marży - przedmioty kolekcjonerskie i antyki"));
    // Reverse charge: only the 0 % and exempt nets.
    const QStringList reverse = names("FV/OO");
    // The 0 % line of 2 at 250 is behind P_13_6; the other line, "np", must not lead to a net at
    // the basic rate.
    EXPECT_TRUE(reverse.contains(QStringLiteral("P_13_6")));
    EXPECT_FALSE(reverse.contains(QStringLiteral("P_13_1")));
    EXPECT_EQ(childText(byNumber["FV/OO"], QStringLiteral("P_18")), QStringLiteral("true"));
    // Exempt with its basis of kind 1.
    EXPECT_EQ(childText(byNumber["FV/3"], QStringLiteral("P_19")), QStringLiteral("true"));
    EXPECT_EQ(childText(byNumber["FV/3"], QStringLiteral("P_19B")),
              QStringLiteral("art. 43 ust. 1 pkt 2 ustawy"));
    // The basis goes into one element only, and kind 1 selects P_19B.
    EXPECT_FALSE(names("FV/3").contains(QStringLiteral("P_19A")));
    // Another currency: its code and the VAT in złoty.
    EXPECT_EQ(childText(byNumber["FV/EUR"], QStringLiteral("KodWaluty")), QStringLiteral("EUR"));
    EXPECT_TRUE(names("FV/EUR").contains(QStringLiteral("P_14_1W")));
    // FV/EUR has no line at the second rate, so that złoty amount is absent, and FV/2 has none at
    // all because it is in PLN.
    EXPECT_FALSE(names("FV/EUR").contains(QStringLiteral("P_14_2W")));
    EXPECT_FALSE(names("FV/2").contains(QStringLiteral("P_14_1W")));
    EXPECT_EQ(childText(byNumber["FV/2"], QStringLiteral("KodWaluty")), QStringLiteral("PLN"));
    // The correction and the advance chain.
    EXPECT_EQ(childText(byNumber["KOR/1"], QStringLiteral("RodzajFaktury")), QStringLiteral("KOREKTA"));
    EXPECT_EQ(childText(byNumber["KOR/1"], QStringLiteral("NrFaKorygowanej")), QStringLiteral("FV/2"));
    EXPECT_EQ(childText(byNumber["ZA/1/2"], QStringLiteral("NrFaZaliczkowej")), QStringLiteral("ZA/1/1"));
    // ZA/1/1 has an empty NR_POPRZEDNI, so it names no earlier advance, while ZA/1/2 names it.
    EXPECT_FALSE(names("ZA/1/1").contains(QStringLiteral("NrFaZaliczkowej")));

    // Rows of FV/2 and FV/OO in the schema's spelling; the unlisted rate and the rows without
    // quantity or price are left out.
    QStringList rates;
    for (const QDomElement &row : elements(xml, QStringLiteral("FakturaWiersz"))) {
        const QString number = childText(row, QStringLiteral("P_2B"));
        if (number == QLatin1String("FV/2") || number == QLatin1String("FV/OO"))
            rates << childText(row, QStringLiteral("P_12"));
        // Margin rows carry no rate in the file, even though one of their two lines is stored with
        // "23".
        if (number.startsWith(QLatin1String("FV/M"))) {
            EXPECT_EQ(childText(row, QStringLiteral("P_12")), QStringLiteral("<missing>"));
        }
    }
    rates.sort();
    // Sorted, so the order of rows does not matter. FV/2 gives 23, oo, zw, 23 and oo for its "nd";
    // FV/OO gives 0 and oo for its "np". Seven rows in all.
    EXPECT_EQ(rates, (QStringList{"0", "23", "23", "oo", "oo", "oo", "zw"}));
    // Creation time in UTC: the fixture's clock stands at 10:00 local time.
    const QString created = texts(xml, QStringLiteral("DataWytworzeniaJPK")).value(0);
    // The expected time goes through the same conversion to UTC, so the test holds in any time
    // zone of the machine.
    EXPECT_EQ(created, QDateTime(QDate(2026, 3, 15), QTime(10, 0))
                           .toUTC()
                           .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
}

// The schema has no JPK_FA without an invoice: such a file is refused, saying why.
TEST_F(JpkFa4Test, APeriodWithoutInvoicesIsRefused)
{
    // Starts as true, so the check below proves that writeMarch has set it to false.
    bool generated = true;
    writeMarch(&generated);
    EXPECT_FALSE(generated);
    // The writer inside writeMarch is gone with its failure text, so a second one is run to read
    // the reason.
    JpkFa4 writer(kMarchFrom, kMarchTo, &logger);
    writer.writeHeader(QStringLiteral("1471"));
    EXPECT_FALSE(writer.generateContent(QStringLiteral("V1")));
    EXPECT_TRUE(writer.failureText().contains(QStringLiteral("co najmniej jedną fakturę")))
        << writer.failureText().toStdString();
}

TEST_F(JpkFa4Test, OrdersWithoutRowsAreLeftOutAndWithoutOrdersNoControl)
{
    // One ordinary invoice keeps the period from being refused as empty.
    addInvoice(QStringLiteral("FV/1"), 0, {{"23", 1, 10}});
    // ZA/9 would be an order by its date, seller and KONCOWA of 0, but no line is stored for it in
    // INVOICE_ADVANCE_ITEMS.
    ASSERT_TRUE(exec(QStringLiteral(
                         "INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                         "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, "
                         "LICZOD, KURS, WALUTA, KONCOWA, NR_GLOWNY, NR_POPRZEDNI, ZAPLACONA, "
                         "WPLACONO, POZOSTALO, ITYP, SPLIT_PAYMENT, JPK_FLAG, TYP_ZWOLNIENIA) "
                         "VALUES ('ZA/9', 'V1', 'K1', '', '2026-03-02', '2026-03-02', "
                         "'2026-03-02', 0, 0, 0, 'netto', 1, 'PLN', 0, 'ZA/9', '', 0, 0, 0, 0, 0, "
                         "0, 0)"))
                    .isEmpty());
    const QString path = writeMarch();
    expectValid(path);
    const QDomDocument xml = readXml(path);
    EXPECT_TRUE(elements(xml, QStringLiteral("Zamowienie")).isEmpty());
    // With no order left the control element goes as well, instead of being written with zeros,
    // and the file must still be valid.
    EXPECT_TRUE(elements(xml, QStringLiteral("ZamowienieCtrl")).isEmpty());
}

TEST_F(JpkFa4Test, AwkwardPartiesAndIdentsStillGiveAValidFile)
{
    // The customer's name fills its column: 250 characters with the XML's special ones.
    const QString longName = QStringLiteral("Zakład \"Łódź\" & <Syn> ") + QString(250, QChar(u'ż'));
    // The name is cut to 250 characters before any escaping, so in the XML the quotes, ampersand
    // and angle brackets take more room than in the column. It has no apostrophe and needs no
    // quoting here.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, NIP) VALUES "
                                    "('K3', '%1', '')")
                         .arg(longName.left(250)))
                    .isEmpty());
    // An apostrophe in the number tests that the writer can still find the lines of this document.
    addInvoice(QStringLiteral("FV/'1"), 0, {{"23", 1, 10}}, QStringLiteral("K3"));
    addInvoice(QStringLiteral("FV/GONE1"), 0, {{"23", 1, 10}}, QStringLiteral("GONE"));
    addInvoice(QStringLiteral("FV/GONE2"), 0, {{"23", 1, 10}}, QStringLiteral("GONE"));
    // A second unknown customer shows that the report is made per customer: three invoices with a
    // missing one give two messages, GONE once and LOST once.
    addInvoice(QStringLiteral("FV/LOST"), 0, {{"23", 1, 10}}, QStringLiteral("LOST"));
    const QString path = writeMarch();
    expectValid(path);
    // Each customer that is gone is reported once, however many invoices name it; the
    // invoices are written without the customer's data.
    EXPECT_EQ(messages.texts(), (QStringList{"Nie znaleziono rekordu", "Nie znaleziono rekordu"}));
    const QDomDocument xml = readXml(path);
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaFaktur")), QStringList{"4"});
    for (const QDomElement &invoice : elements(xml, QStringLiteral("Faktura"))) {
        if (childText(invoice, QStringLiteral("P_2A")).startsWith(QLatin1String("FV/GONE"))) {
            EXPECT_EQ(childText(invoice, QStringLiteral("P_3A")), QStringLiteral("<missing>"));
        }
    }
    // The parsed text must equal the stored name, so the special characters survive writing and
    // reading.
    EXPECT_TRUE(texts(xml, QStringLiteral("P_3A")).contains(longName.left(250)));
}

TEST_F(JpkFa4Test, ASellerIdentWithAnApostropheIsReadAsAValue)
{
    // The seller keeps the address from SetUp and only the ident changes; the doubled apostrophe
    // stands for one in SQL.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SPRZEDAWCY SET IDENT = 'O''Brien' WHERE IDENT = 'V1'"))
                    .isEmpty());
    addInvoice(QStringLiteral("FV/1"), 0, {{"23", 1, 10}}, QStringLiteral("K1"),
               QStringLiteral("PLN"), 0, QString(), QDate(2026, 3, 10), QStringLiteral("O'Brien"));
    JpkFa4 writer(kMarchFrom, kMarchTo, &logger);
    writer.writeHeader(QStringLiteral("1471"));
    // The ident is passed with its single apostrophe. Pasted into the SQL text it would end the
    // literal, so finding the invoice shows that it is handled as a value.
    ASSERT_TRUE(writer.generateContent(QStringLiteral("O'Brien"))) << writer.failureText().toStdString();
    const QString path = folder.filePath(QStringLiteral("o.xml"));
    writer.save(path);
    EXPECT_EQ(texts(readXml(path), QStringLiteral("LiczbaFaktur")), QStringList{"1"});
}

TEST_F(JpkFa4Test, ACurrencyThatIsNoIsoCodeRefusesTheFileNamingTheDocument)
{
    // ISO 4217 codes have three letters, so "EURO" is none, although the column accepts it.
    addInvoice(QStringLiteral("FV/X"), 0, {{"23", 1, 10}}, QStringLiteral("K1"),
               QStringLiteral("EURO"));
    JpkFa4 writer(kMarchFrom, kMarchTo, &logger);
    writer.writeHeader(QStringLiteral("1471"));
    EXPECT_FALSE(writer.generateContent(QStringLiteral("V1")));
    // The reason has to name both the document and the rejected value, so that the user can find
    // the invoice to correct.
    EXPECT_TRUE(writer.failureText().contains(QStringLiteral("FV/X"))) << writer.failureText().toStdString();
    EXPECT_TRUE(writer.failureText().contains(QStringLiteral("EURO")));
    // Stops the test before last() is called on an empty list.
    ASSERT_FALSE(logger.errors.isEmpty());
    EXPECT_TRUE(logger.errors.last().startsWith(QStringLiteral("JpkFa4::generateContent ")));
}

TEST_F(JpkFa4Test, ASellerWithoutProvinceHasNoSubject)
{
    // SetUp has given V1 a province, so it is emptied before the seller is loaded.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SPRZEDAWCY SET WOJEWODZTWO = '' WHERE IDENT = 'V1'"))
                    .isEmpty());
    Vendor seller;
    // Loading must succeed, so that the refusal below comes from the writer and not from a seller
    // that was not found.
    ASSERT_TRUE(seller.load(QStringLiteral("V1"), true));
    JpkFa4 writer(kMarchFrom, kMarchTo, &logger);
    EXPECT_FALSE(writer.writeSubject(seller, QString()));
}

// Foreign-language invoices in the JPK files and the sales statement: they are the issuer's own
// sales, declared by the same rules as every other invoice and converted at their own rate.
// Every figure is computed by hand.

#include "FamilyDocuments.h"
#include "JpkDbFixture.h"

#include <DeclarationClass.h>
#include <JpkFa4.h>
#include <JpkVat2.h>
#include <ReleaseDeleter.h>
#include <Vendor.h>
#include <XsdValidator.h>

#include <map>
#include <memory>

namespace {

using KMap = std::map<int, double>;

// The period runs from the first midnight of August to its last millisecond, so a document dated
// on either end day falls inside it. Both stored invoices are dated 5 August.
const QDateTime kAugustFrom(QDate(2026, 8, 1), QTime(0, 0));
const QDateTime kAugustTo(QDate(2026, 8, 31), QTime(23, 59, 59, 999));

// SetUp adds a British and a German customer, storeAugust saves one invoice for each, writeV7
// turns the stored data into a schema-checked file, and expectRows compares that file's sales rows
// with the figures computed by hand.
class JpkForeignInvoiceTest : public JpkDbTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp returns from that function alone, so its
        // outcome has to be tested here before any SQL is run.
        JpkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // KGB is inserted without a NIP, while KDE gets one with its country prefix, as the
        // untaxed service below is sold to a foreign VAT payer.
        execAll({"INSERT INTO KONTRAHENCI (IDENT, FIRMA, ULICA, NR_DOMU, KOD, MIEJSCOWOSC, "
                 "COUNTRY_CODE) VALUES ('KGB', 'John Smith Ltd', 'High Street', '1', 'SW1A 1AA', "
                 "'London', 'GB')",
                 "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, NR_DOMU, KOD, MIEJSCOWOSC, "
                 "COUNTRY_CODE) VALUES ('KDE', 'DE123456789', 'Müller GmbH', 'Hauptstraße', "
                 "'2', '10115', 'Berlin', 'DE')"});
    }

    // A foreign-language invoice of V1 for the customer, in EUR at 4,2512, stored through its
    // document class as the issue tab stores it.
    void storeForeign(const char *number, const char *customer, int country,
                      std::initializer_list<TestLine> lines)
    {
        // Type 31 is the same value that the view queries in the last test select by as RODZAJ.
        DocumentItems *items = makeItems(31, lines);
        DocumentTypes &types = items->getDocumentTypes();
        types.country = country;
        types.gbType = 1;
        // The net and VAT stay in EUR on the lines; the złoty figures expected later come from
        // this rate, e.g. 1000 × 4.2512 = 4251.20.
        items->getCurrency().setCode(QStringLiteral("EUR"));
        items->getCurrency().setRate(4.2512);
        items->getCurrency().setTable(QStringLiteral("150/A/NBP/2026"));
        DocumentHeader header(false);
        header.setIssueDate(QDate(2026, 8, 5));
        header.setSaleDate(QDate(2026, 8, 5));
        header.setPaymentDate(QDate(2026, 8, 19));
        std::unique_ptr<TestForeign, ReleaseDeleter> document(new TestForeign(
            false, QString::fromLatin1(number), items, QStringLiteral("V1"),
            QString::fromLatin1(customer), Signature(), header, country == 0 ? 1 : 2));
        // This gives up the helper's own hold on the items. The document still needs them for the
        // save that follows, so the release must not come before its construction.
        items->release();
        // A failed ASSERT leaves this helper but not the test that called it, which is why each
        // test checks HasFailure after storeAugust.
        ASSERT_TRUE(document->save(false)) << messages.texts().join(u'\n').toStdString()
                                           << logger.errors.join(u'\n').toStdString();
    }

    void storeAugust()
    {
        // The first call passes country 0 and the rate 23, the second country 1 and "np.", so one
        // taxed and one untaxed sale go through every output checked below.
        storeForeign("1/08/2026/Z", "KGB", 0, {{"", "Car repair", 1, 1000, "23"}});
        storeForeign("2/08/2026/Z", "KDE", 1, {{"", "Diagnose", 1, 500, "np."}});
    }

    // Writes the header, subject, optional declaration and register in that order, saves the file
    // and validates it. ASSERT macros need a void function, so the checks here are EXPECTs and the
    // path is returned even after a failure; callers test HasFailure before relying on the
    // content.
    QString writeV7(JpkVat2 &writer, bool declaration, const QString &name, const char *schema)
    {
        writer.writeHeader(QStringLiteral("1471"));
        Vendor vendor;
        EXPECT_TRUE(vendor.load(QStringLiteral("V1"), true));
        EXPECT_TRUE(writer.writeSubject(vendor, QStringLiteral("biuro@warsztat.pl")));
        if (declaration) {
            DeclarationClass values;
            // The boxes are first gathered into values and then written, and this happens before
            // generateContent because the schema puts the declaration ahead of the register.
            EXPECT_TRUE(writer.fillDeclaration(QStringLiteral("V1"), values))
                << writer.failureText().toStdString();
            EXPECT_TRUE(writer.writeDeclaration(values));
        }
        EXPECT_TRUE(writer.generateContent(QStringLiteral("V1")))
            << writer.failureText().toStdString();
        const QString path = folder.filePath(name);
        writer.save(path);
        XsdValidator validator(QString::fromLatin1(schema));
        // Loading the schema is checked apart from validating the file, so an unavailable schema
        // is not mistaken for a badly formed document.
        EXPECT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
        EXPECT_TRUE(validator.validateFile(path)) << validator.errorText().toStdString();
        return path;
    }

    // Each sales row's K_ boxes and KSeF mark by its document number.
    static void expectRows(const QDomDocument &xml, const std::map<QString, KMap> &expected)
    {
        // Rows are keyed by document number, so their order in the file does not matter to the
        // comparison.
        std::map<QString, KMap> written;
        for (const QDomElement &row : elements(xml, QStringLiteral("SprzedazWiersz"))) {
            KMap boxes;
            for (QDomElement child = row.firstChildElement(); !child.isNull();
                 child = child.nextSiblingElement()) {
                // Takes what follows the first colon, so a prefixed "tns:K_19" becomes "K_19", and
                // mid(2) then leaves the box number 19. A tag without a prefix gives an empty name
                // and is not collected.
                const QString name = child.tagName().section(QLatin1Char(':'), 1);
                if (name.startsWith(QLatin1String("K_")))
                    boxes[name.mid(2).toInt()] = child.text().toDouble();
            }
            const QString number = childText(row, QStringLiteral("DowodSprzedazy"));
            written[number] = boxes;
            // Never sent to KSeF: an invoice issued outside it.
            EXPECT_EQ(childText(row, QStringLiteral("BFK")), QStringLiteral("1"))
                << number.toStdString();
            // "<missing>" is what childText gives for an absent element, so this demands that the
            // row has no OFF mark beside its BFK.
            EXPECT_EQ(childText(row, QStringLiteral("OFF")), QStringLiteral("<missing>"))
                << number.toStdString();
        }
        // The equal count rules out unexpected rows, while the loop below finds each expected one;
        // the boxes inside a row are compared in the same two steps, so an extra K_ box fails too.
        EXPECT_EQ(written.size(), expected.size());
        for (const auto &[number, boxes] : expected) {
            // The ASSERT has to precede at(), which throws for a key that is not in the map.
            ASSERT_TRUE(written.count(number)) << number.toStdString();
            const KMap &got = written.at(number);
            EXPECT_EQ(got.size(), boxes.size()) << number.toStdString();
            for (const auto &[k, value] : boxes) {
                ASSERT_TRUE(got.count(k)) << number.toStdString() << " K_" << k;
                // The tolerance is finer than a grosz, so the rounding itself is tested: an
                // unrounded 977.776 differs from 977.78 by 0.004 and would fail.
                EXPECT_NEAR(got.at(k), value, 0.001) << number.toStdString() << " K_" << k;
            }
        }
    }
};

// By hand: 1/08/2026/Z, a car repair for a British customer, 1000 EUR at 23 % (VAT 230 EUR) at
// 4,2512: K_19 4251.20, K_20 230 × 4.2512 = 977.776 → 977.78. 2/08/2026/Z, a service of 500 EUR
// not taxed in Poland ("np.") for a German VAT payer: np II, K_11 = K_12 = 2125.60. The
// declaration in whole złoty: P_11 2126, P_12 2126, P_19 4251, P_20 978, P_51 978.
const std::map<QString, KMap> kAugustRows{
    {"1/08/2026/Z", {{19, 4251.20}, {20, 977.78}}},
    {"2/08/2026/Z", {{11, 2125.60}, {12, 2125.60}}},
};

TEST_F(JpkForeignInvoiceTest, TheMonthlyAndQuarterlyFilesDeclareForeignLanguageInvoices)
{
    storeAugust();
    ASSERT_FALSE(HasFailure());

    // The fifth argument agrees with the declaration flag given to writeV7: true for this file,
    // false for the quarterly one below.
    JpkVat2M26 monthly(kAugustFrom, kAugustTo, &logger, QStringLiteral("1"), true, true, true,
                       false);
    const QDomDocument m = readXml(writeV7(monthly, true, QStringLiteral("v7m.xml"),
                                           "jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd"));
    ASSERT_FALSE(HasFailure());
    expectRows(m, kAugustRows);
    // The control sum equals K_20 of the first invoice, as the untaxed service adds no tax.
    // Comparing with a one-element list also requires the element to occur exactly once.
    EXPECT_EQ(texts(m, QStringLiteral("PodatekNalezny")), QStringList{QStringLiteral("977.78")});
    const struct
    {
        const char *box;
        const char *value;
    } boxes[]
        = {{"P_11", "2126"}, {"P_12", "2126"}, {"P_19", "4251"}, {"P_20", "978"}, {"P_51", "978"}};
    // Register amounts keep their grosze while declaration boxes are rounded, e.g. 4251.20 → 4251
    // and 2125.60 → 2126. P_51 equals P_20 because no purchase tax is there to deduct.
    for (const auto &b : boxes) {
        EXPECT_EQ(texts(m, QString::fromLatin1(b.box)), QStringList{QString::fromLatin1(b.value)})
            << b.box;
    }

    // The second month of the quarter: the register alone, the same rows.
    JpkVat2K26 quarterly(kAugustFrom, kAugustTo, &logger, QStringLiteral("1"), false, true, true,
                         false);
    const QDomDocument k = readXml(writeV7(quarterly, false, QStringLiteral("v7k.xml"),
                                           "jpk_v7k_3/Schemat_JPK_V7K(3)_v1-0E.xsd"));
    ASSERT_FALSE(HasFailure());
    expectRows(k, kAugustRows);
    // The control sum belongs to the register, so it is present even though this file has no
    // declaration.
    EXPECT_EQ(texts(k, QStringLiteral("PodatekNalezny")), QStringList{QStringLiteral("977.78")});
}

// JPK_FA(4): both are "VAT" invoices in EUR with their VAT in złoty beside (P_14_1W 977.78;
// none for the untaxed service).
// The register and the sales statement give the same złoty figures as the declaration.
TEST_F(JpkForeignInvoiceTest, JpkFaTheRegisterAndTheStatementListForeignLanguageInvoices)
{
    storeAugust();
    ASSERT_FALSE(HasFailure());

    JpkFa4 writer(kAugustFrom, kAugustTo, &logger);
    writer.writeHeader(QStringLiteral("1471"));
    Vendor seller;
    ASSERT_TRUE(seller.load(QStringLiteral("V1"), true));
    ASSERT_TRUE(writer.writeSubject(seller, QString()));
    ASSERT_TRUE(writer.generateContent(QStringLiteral("V1"))) << writer.failureText().toStdString();
    const QString path = folder.filePath(QStringLiteral("jpk_fa.xml"));
    writer.save(path);
    XsdValidator validator(QStringLiteral("jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd"));
    ASSERT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
    EXPECT_TRUE(validator.validateFile(path)) << validator.errorText().toStdString();
    const QDomDocument xml = readXml(path);

    QMap<QString, QString> invoices;
    // Each invoice is reduced to one string of its boxes, keyed by its number in P_2A, so a single
    // comparison covers kind, currency and amounts, and an absent box shows up as "<missing>".
    for (const QDomElement &invoice : elements(xml, QStringLiteral("Faktura"))) {
        QStringList boxes;
        for (const char *box :
             {"RodzajFaktury", "KodWaluty", "P_13_1", "P_14_1", "P_14_1W", "P_13_5", "P_15"})
            boxes << childText(invoice, QString::fromLatin1(box));
        invoices.insert(childText(invoice, QStringLiteral("P_2A")), boxes.join(u'|'));
    }
    // The amounts are in EUR except P_14_1W, the tax in złoty: 230 × 4.2512 = 977.776 → 977.78.
    // P_15 is the EUR gross, 1000 + 230.
    EXPECT_EQ(invoices.value(QStringLiteral("1/08/2026/Z")),
              QStringLiteral("VAT|EUR|1000.00|230.00|977.78|0.00|1230.00"));
    EXPECT_EQ(invoices.value(QStringLiteral("2/08/2026/Z")),
              QStringLiteral("VAT|EUR|0.00|0.00|<missing>|500.00|500.00"));
    // value() returns an empty string for an unknown number, so the two checks above would not
    // notice an additional invoice; the size does.
    EXPECT_EQ(invoices.size(), 2);
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaFaktur")), QStringList{QStringLiteral("2")});
    // Each invoice was stored with one line, hence two lines for two invoices.
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszyFaktur")), QStringList{QStringLiteral("2")});

    // Net, VAT and gross in złoty and in EUR, in the register and the statement alike.
    for (const char *view : {"V_REJESTR_FAKTUR_ALL_SUMAN", "V_ZESTAWIENIE_FAKTUR_ALL"}) {
        SCOPED_TRACE(view);
        const bool statement = QByteArray(view).startsWith("V_ZESTAWIENIE");
        // The register keeps the net in a column per rate, so the 23 % and the untaxed columns are
        // added: 4251.20 + 0 for one invoice, 0 + 2125.60 for the other. A NULL in either would
        // make the whole sum NULL. The ordering matters because the results are compared as lists.
        const QString sql
            = statement ? QStringLiteral("SELECT NR_FAKTURY, KWOTA_NETTO, KWOTA_VAT, KWOTA_BRUTTO, "
                                         "NETTO, VAT, BRUTTO FROM %1 WHERE RODZAJ = 31 ORDER BY "
                                         "NR_FAKTURY")
                        : QStringLiteral("SELECT NR_FAKTURY, KWOTA_NETTO_STAWKA_23 + "
                                         "KWOTA_NETTO_NIEDOTYCZY, KWOTA_VAT, KWOTA_BRUTTO FROM %1 "
                                         "WHERE RODZAJ = 31 ORDER BY NR_FAKTURY");
        QStringList got;
        for (const QVariantList &row : rows(sql.arg(QString::fromLatin1(view)))) {
            QStringList values{row.at(0).toString().trimmed()};
            // The loop follows the row's width, six amounts for the statement and three for the
            // register, and fixes two decimals so that the text comparison is free of
            // floating-point noise.
            for (int i = 1; i < row.size(); ++i)
                values << QString::number(row.at(i).toDouble(), 'f', 2);
            got << values.join(u'|');
        }
        // The złoty gross is the sum of the converted net and tax, 4251.20 + 977.78 = 5228.98; the
        // statement adds the same three amounts in EUR.
        const QStringList expected
            = statement ? QStringList{"1/08/2026/Z|4251.20|977.78|5228.98|1000.00|230.00|1230.00",
                                      "2/08/2026/Z|2125.60|0.00|2125.60|500.00|0.00|500.00"}
                        : QStringList{"1/08/2026/Z|4251.20|977.78|5228.98",
                                      "2/08/2026/Z|2125.60|0.00|2125.60"};
        EXPECT_EQ(got, expected);
    }
}

} // namespace

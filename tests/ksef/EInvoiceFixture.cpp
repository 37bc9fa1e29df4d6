/*
 * Supports the e-invoice tests: fills the tables with a seller and customers, stores invoices,
 * corrections and advances through the program's own document classes, has the writer turn them
 * into XML, and looks up elements in the result by path. SetUp has to run first, because the store
 * helpers refer to the seller V1 and customers it prepares. Storing and writing are linked by the
 * document number and the database, so a test may change the tables in between. Every write
 * replaces savedPath, xml and file.
 */
#include "EInvoiceFixture.h"

#include <FakeClock.h>

#include <QFile>

namespace {

// Builds the lines shared by all three store helpers and passes the new object to the caller, who
// has to see to its release. The VAT rates are computed after the last line is added, since the
// callers read the gross total straight away.
DocumentItems *itemsOf(int type, int subtype, const QList<EItem> &lines)
{
    DocumentItems *items = newDocumentItems();
    items->getDocumentTypes().type = type;
    items->getDocumentTypes().subtype = subtype;
    items->setDefaultVatRate(QStringLiteral("23"));
    for (const EItem &line : lines) {
        IItem *item = items->newItem();
        item->setName(line.name);
        item->setUnit(QStringLiteral("szt."));
        item->setQuantity(line.quantity);
        item->setNetUnitPrice(line.netUnit);
        item->setVatRate(line.rate);
        item->setCode(line.gtu);
        item->setPkwiu(line.pkwiu);
        items->add(item);
    }
    items->renumber(true);
    items->computeVatRates();
    return items;
}

} // namespace

// Namespace processing must stay on: without it Qt leaves localName() empty, and the lookups below
// would find nothing.
bool Fa3File::parse(const QByteArray &xml)
{
    return document.setContent(xml, true);
}

// Walks down one level for each step, starting below the root, so the path does not name the root.
// Each step gathers matches under all elements found so far: Fa/FaWiersz/GTIN looks in every row.
// An empty path returns the root, an unmatched step an empty list.
QList<QDomElement> Fa3File::elements(const QString &path) const
{
    QList<QDomElement> current{document.documentElement()};
    for (const QString &step : path.split(u'/', Qt::SkipEmptyParts)) {
        QList<QDomElement> next;
        for (const QDomElement &element : current) {
            for (QDomElement child = element.firstChildElement(); !child.isNull();
                 child = child.nextSiblingElement()) {
                if (child.localName() == step)
                    next << child;
            }
        }
        current = next;
    }
    return current;
}

// Takes the first match. The marker keeps a missing element apart from one that is there but
// empty.
QString Fa3File::value(const QString &path) const
{
    const QList<QDomElement> found = elements(path);
    return found.isEmpty() ? QStringLiteral("<missing>") : found.first().text();
}

// Lists the children of the first match only, in document order and with repeats, so tests can
// compare the order as well as the names.
QStringList Fa3File::childNames(const QString &path) const
{
    QStringList names;
    const QList<QDomElement> found = path.isEmpty() ? QList<QDomElement>{document.documentElement()}
                                                    : elements(path);
    if (found.isEmpty())
        return names;
    for (QDomElement child = found.first().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        names << child.localName();
    return names;
}

void EInvoiceTest::SetUp()
{
    DocumentsDbTest::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it has to be checked
    // here before any SQL runs.
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
    // V1 and K1 are only updated, the other customers are new. V1 gets the account B1, which is
    // why written files normally contain one. KJST has JST and GV both set, for the case of two
    // third parties.
    for (const char *sql : {
             "INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER, SWIFT) VALUES ('B1', 'PKO BP', "
             "'PL61 1090 1014 0000 0712 1981 2874', 'BPKOPLPW')",
             "UPDATE SPRZEDAWCY SET FIRMA = 'Auto-Serwis Zażółć', ID_BANK_POD = 'B1', ULICA = "
             "'Piotrkowska', NR_DOMU = '100', KOD = '90-001', MIEJSCOWOSC = 'Łódź', COUNTRY_CODE "
             "= 'PL', REGON = '123456785' WHERE IDENT = 'V1'",
             "UPDATE KONTRAHENCI SET FIRMA = 'Nowak S.A.', ULICA = 'Długa', NR_DOMU = '5', KOD = "
             "'00-950', MIEJSCOWOSC = 'Warszawa', COUNTRY_CODE = 'PL', EMAIL = "
             "'biuro@nowak.pl' WHERE IDENT = 'K1'",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, KOD, MIEJSCOWOSC, COUNTRY_CODE) "
             "VALUES ('KDE', 'DE123456789', 'Müller GmbH', 'Hauptstraße 1', '10115', 'Berlin', "
             "'DE')",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, KOD, MIEJSCOWOSC, COUNTRY_CODE) "
             "VALUES ('KUS', '98-7654321', 'Smith Inc.', 'Main St 5', '10001', 'New York', 'US')",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, KOD, MIEJSCOWOSC, COUNTRY_CODE) "
             "VALUES ('KGR', 'EL123456789', 'Papadopoulos AE', 'Odos 3', '10431', 'Ateny', 'GR')",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, KOD, MIEJSCOWOSC, COUNTRY_CODE) "
             "VALUES ('KNO', 'NO 123-456-789', 'Fjord AS', 'Gate 2', '0150', 'Oslo', 'NO')",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, KOD, MIEJSCOWOSC, COUNTRY_CODE, "
             "JST, GV, ID_WEW) VALUES ('KJST', '7740001454', 'Gmina Wola', 'Rynek 1', '00-001', "
             "'Wola', 'PL', 1, 1, '')",
         }) {
        // The statements contain Polish and German letters, so they have to be read as UTF-8.
        const QString error = exec(QString::fromUtf8(sql));
        ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
    }
    // Tests that count log lines without clearing the log themselves start from zero thanks to
    // this.
    logger.errors.clear();
}

// Stores a sales invoice of the seller V1 as the spec describes it. Callers that only write it by
// number can drop the returned object; a correction needs it alive.
std::unique_ptr<TestInvoice, ReleaseDeleter> EInvoiceTest::storeInvoice(const EInvoiceSpec &spec)
{
    DocumentItems *items = itemsOf(spec.type, spec.subtype, spec.lines);
    std::unique_ptr<TestInvoice, ReleaseDeleter> invoice(new TestInvoice(false, items));
    invoice->setNumber(spec.number);
    invoice->setVendorIdent(QStringLiteral("V1"));
    invoice->setPurchaserIdent(spec.customer);
    // An empty recipient leaves the switch off, so the invoice is stored without a receiver.
    if (!spec.recipient.isEmpty()) {
        invoice->switchRecipient = true;
        invoice->setRecipientIdent(spec.recipient);
    }
    DocumentHeader &header = invoice->getHeader();
    header.setIssueDate(spec.issueDate);
    header.setSaleDate(spec.saleDate);
    header.setPaymentDate(spec.paymentDate);
    header.setPlaceOfIssue(QStringLiteral("Łódź"));
    header.setPaymentForm(spec.paymentForm);
    if (spec.split) {
        invoice->switchSplitPayment = true;
        header.setSplitPayment(true);
    }
    invoice->getSignature().setComment(spec.remarks);
    CurrencyF &currency = items->getCurrency();
    currency.setCode(spec.currency);
    currency.setRate(spec.rate);
    // The exchange rate table and its date belong to foreign currencies only; an invoice in PLN is
    // stored without them.
    if (spec.currency != QLatin1String("PLN")) {
        currency.setTable(QStringLiteral("050/A/NBP/2026"));
        currency.setTableDate(QStringLiteral("2026-03-13"));
    }
    items->setExemption(std::int16_t(spec.exemptionType), spec.exemptionBasis);
    const double gross = items->getGrossTotal(false);
    items->setPaid(spec.paid);
    // For a line of 100 net at 23 % the gross is 123: unpaid with 100 paid leaves 23, and a
    // settled invoice leaves 0 whatever was paid.
    items->setLeftToPay(spec.unpaid ? gross - spec.paid : 0.0);
    items->setUnpaid(spec.unpaid);
    // Does not stop the test; the message box texts are added because they can tell why saving was
    // refused.
    EXPECT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
    return invoice;
}

// Stores a correction with the lines as they should be afterwards; the state before comes from the
// corrected document, which must stay alive during the call.
void EInvoiceTest::storeCorrection(const QString &number, IMainDocument *corrected,
                                   int correctionKind, const QList<EItem> &lines,
                                   const QString &reason, const QString &ksefNumber,
                                   const QString &changedPurchaser, int subtype,
                                   double exchangeRate)
{
    const DocumentTypes &correctedTypes = corrected->getItems()->getDocumentTypes();
    DocumentItems *items = itemsOf(correctedTypes.type, correctedTypes.subtype, lines);
    items->getDocumentTypes().correctionKind = correctionKind;
    items->getDocumentTypes().correctionSubtype = subtype;
    // Copies the whole currency of the corrected document, so this must come before the rate is
    // replaced.
    items->getCurrency() = corrected->getItems()->getCurrency();
    // Zero counts as a given rate; only a negative value keeps the copied one.
    if (exchangeRate >= 0)
        items->getCurrency().setRate(exchangeRate);
    DocumentHeader header(false);
    header.setIssueDate(QDate(2026, 3, 15));
    header.setSaleDate(QDate(2026, 3, 15));
    header.setPaymentDate(QDate(2026, 3, 29));
    header.setPaymentForm(QStringLiteral("przelewem"));
    // When the purchaser changes, the signature carries the old ident, while the new one is set on
    // the correction after it is built.
    Signature signature(QString(), QString(), 0, QString(), QString(),
                        changedPurchaser.isEmpty() ? QString() : corrected->getPurchaserIdent());
    std::unique_ptr<TestSalesCorrection, ReleaseDeleter> correction(new TestSalesCorrection(
        false, number, items, header, signature, corrected, reason, ksefNumber));
    // Gives up this function's own reference. It has to follow the constructor, because the
    // correction goes on using the items when it is saved.
    items->release();
    if (!changedPurchaser.isEmpty())
        correction->setPurchaserIdent(changedPurchaser);
    EXPECT_TRUE(correction->save(false)) << messages.texts().join(u'\n').toStdString();
}

// Stores an advance from V1 to K1. An empty previous starts a new order; otherwise it names the
// advance this one follows.
std::unique_ptr<TestAdvanceLegacy, ReleaseDeleter> EInvoiceTest::storeAdvance(const QString &number, const QString &previous, int advanceKind,
                                double paid, const QList<EItem> &lines, const QString &currency,
                                double rate)
{
    DocumentItems *items = itemsOf(6, 0, lines);
    items->getDocumentTypes().advanceKind = advanceKind;
    // Without a currency the rate argument is ignored.
    if (!currency.isEmpty()) {
        items->getCurrency().setCode(currency);
        items->getCurrency().setRate(rate);
    }
    items->setPaid(paid);
    // For 1000 net at 23 % with 200 paid this is 1230 - 200 = 1030.
    items->setLeftToPay(items->getGrossTotal(false) - paid);
    auto *advance = new advanceDocumentItems(items, paid);
    items->release();
    DocumentHeader header(false);
    header.setIssueDate(QDate(2026, 3, 15));
    header.setSaleDate(QDate(2026, 3, 15));
    header.setPaymentDate(QDate(2026, 3, 29));
    header.setPaymentForm(QStringLiteral("przelewem"));
    std::unique_ptr<TestAdvanceLegacy, ReleaseDeleter> document(
        new TestAdvanceLegacy(false, number, advance, QStringLiteral("V1"), QStringLiteral("K1"),
                              Signature(), header, QString(), previous));
    // Released in the same way as the items above: first the new owner is built, then the local
    // reference is given up.
    advance->release();
    EXPECT_TRUE(document->save(false)) << messages.texts().join(u'\n').toStdString();
    return document;
}

// Returns the writer's result: 0 when written, 1 when the user cancels, 2 on failure. The file is
// saved and parsed in each case, so even a cancelled write must leave well-formed XML.
int EInvoiceTest::write(const QString &number, int productCodeKind)
{
    // A fixed moment, so the output does not depend on the day the tests run.
    std::unique_ptr<IEInvoiceDocument> writer
        = newEInvoice(QDateTime(QDate(2026, 3, 15), QTime(10, 0)), &logger, productCodeKind);
    writer->writeHeader();
    const int result = writer->generateContent(number);
    savedPath = folder.path() + QStringLiteral("/faktura.xml");
    EXPECT_TRUE(writer->save(savedPath));
    QFile saved(savedPath);
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    xml = saved.readAll();
    EXPECT_TRUE(file.parse(xml));
    return result;
}

// Demands result 0 and a saved file that matches the schema. The fatal check ends only this
// helper, so the calling test carries on with its own checks. On a schema error the whole XML is
// printed.
void EInvoiceTest::writeValid(const QString &number, int productCodeKind)
{
    ASSERT_EQ(write(number, productCodeKind), 0) << logger.errors.join(u'\n').toStdString();
    EXPECT_TRUE(validator.validateFile(savedPath))
        << number.toStdString() << "\n"
        << validator.errorText().toStdString() << "\n"
        << xml.toStdString();
}

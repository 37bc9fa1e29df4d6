#include "MainWindowFixture.h"

#include <AttachmentUpgradeContext.h>
#include <DeclarationClass.h>
#include <DocumentFactory.h>
#include <DocumentItems.h>
#include <IIniFile.h>
#include <Invoice.h>
#include <InvoiceRR.h>
#include <IssueItemsPanel.h>
#include <JpkVat2.h>
#include <LegacyRrInvoice.h>
#include <SchemaUpgrade.h>
#include <TDBGridTav.h>
#include <TIssueTab.h>
#include <Vendor.h>
#include <Ware.h>
#include <XsdValidator.h>

#include <Attachment.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <map>

// A correction of an older RR invoice (kind 5, or 9 with the fund), made from the sales page of
// the documents tab, stays an older RR correction whatever day it is made on: stored with the
// corrections of the sales page and marked as an RR one, listed in its own month's purchase
// register and statement, declared in that month's JPK_V7M with the farmer's NIP, and the next
// correction starts from it.
//
// By hand, at 7 % (the tax of a line is its net times 7 %, rounded half up to the grosz):
//   RR/W/02/2027 of V1, farmer K1 (NIP 812-123-45-63), 20.02.2027: wheat 2 000 kg x 1,20 =
//   2 400,00, refund 168,00. The fund of kind 9 is the farmer's levy: it lowers neither the
//   value nor its tax, so both kinds read alike.
//   09.03.2027: 1 800 kg: 2 160,00 / 151,20 / 2 311,20; change -240,00 / -16,80 / -256,80
//   19.03.2027: 1,10 from the 1 800 kg the first left: 1 980,00 / 138,60 / 2 118,60;
//               change -180,00 / -12,60 / -192,60
//   FV/1/03/2027 of V1, 10.03.2027: a service 1 300,00 at 23 % = 299,00
// March's JPK_V7M: K_42 -240,00 and -180,00, K_43 -16,80 and -12,60 (each with the NIP
// 8121234563 and VAT_RR); P_19 = P_37 = 1 300, P_20 = P_38 = 299; P_42 = -420, P_43 =
// round(-29,40) = -29, P_48 = P_43 = -29; d = P_38 - P_48 = 299 + 29 = 328 = P_51.
// Stock of the wheat: 2 000 kg bought, 200 kg returned by the first, the price alone by the
// second: 1 800.

// Readable values in failure messages.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kSalesPage = 0;
constexpr int kPurchasePage = 4;
const char *const kFarmerNip = "8121234563";
const char *const kV7M3 = "jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd";

struct Change
{
    const char *field;
    const char *typed;
    QDate made;
    // As the window shows them.
    const char *net;
    const char *vat;
    const char *gross;
    // As stored, registered and declared.
    double netValue;
    double vatValue;
};

const Change kChanges[] = {
    {"ILOSC", "1800", QDate(2027, 3, 9), "-240,00", "-16,80", "-256,80", -240, -16.8},
    {"NETTO_JEDN", "1,10", QDate(2027, 3, 19), "-180,00", "-12,60", "-192,60", -180, -12.6},
};

using PurchaseRows = std::map<QString, QStringList>;
using Boxes = std::map<QString, QString>;

// One row of values as the fixture's rows() gives it.
QStringList oneRow(const QStringList &values)
{
    return {values.join(u'|')};
}

QString decimal(double value)
{
    return QString::number(value, 'f', 2);
}

class OlderRrCorrectionTab : public MainWindowTest, public ::testing::WithParamInterface<int>
{
protected:
    int productCode() const override { return 0; }

    void beforeInitAfterLogin() override
    {
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = 'Jan Rolnik', NIP = '%1', "
                                      "ULICA = 'Polna 3', KOD = '95-001', MIEJSCOWOSC = "
                                      "'Brzeziny', WIDOCZNY = 1, USUNIETY = 0 WHERE IDENT = 'K1'")
                           .arg(QLatin1String(kFarmerNip))),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = 'Nowak S.A.', NIP = "
                                      "'5260250274', WIDOCZNY = 1, USUNIETY = 0 WHERE IDENT = "
                                      "'K2'")),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0")),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, "
                                      "MAGAZYN, MINIMUM) VALUES ('PSZ', 'Pszenica', 'kg', '7', "
                                      "1.2, 1.28, 0, 0)")),
                  QString());
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo"), false);
        // The tab that a save leaves for a new RR document tells once of the RR kinds since
        // 2017; seen long ago.
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("NoweRR"), false);
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Ware::setStockEnabled(true);
        installDocumentFactory(printSettings.get());
        window->showNormal();
        window->resize(1024, 768);
        QApplication::setActiveWindow(window.get());
        clock.set(QDateTime(QDate(2027, 2, 20), QTime(10, 0)));
        issueDocuments();
    }

    virtual void issueDocuments()
    {
        issueRr();
        if (HasFatalFailure())
            return;
        issueSale();
    }

    virtual int kind() const { return GetParam(); }
    virtual QString invoice() const { return QStringLiteral("RR/W/02/2027"); }

    static DocumentHeader headerOn(const QDate &date)
    {
        DocumentHeader header(false);
        header.setIssueDate(date);
        header.setSaleDate(date);
        header.setPaymentDate(date);
        header.setPaymentForm(QStringLiteral("przelew"));
        header.setEconomicEvent(QStringLiteral("Kupno wyrobów, usług i towarów"));
        header.setLedgerColumn(QStringLiteral("10"));
        return header;
    }

    static DocumentItems *oneLine(int type, const char *ident, const char *name, const char *unit,
                                  double quantity, double price, const char *rate)
    {
        DocumentItems *items = newDocumentItems();
        items->getDocumentTypes().type = type;
        items->setDefaultVatRate(QString::fromLatin1(rate));
        IItem *item = items->newItem();
        item->setIdent(QString::fromLatin1(ident));
        item->setName(QString::fromUtf8(name));
        item->setUnit(QString::fromUtf8(unit));
        item->setQuantity(quantity);
        item->setNetUnitPrice(price);
        item->setVatRate(QString::fromLatin1(rate));
        items->add(item);
        items->renumber(true);
        items->computeVatRates();
        return items;
    }

    // The older RR invoice of the kind, stored by its class as the issue window stores it.
    void issueRr()
    {
        DocumentItems *items = oneLine(kind(), "PSZ", "Pszenica", "kg", 2000, 1.20, "7");
        InvoiceRRLegacy rr(false, invoice(), items, QStringLiteral("V1"), QStringLiteral("K1"),
                           Signature(), headerOn(QDate(2027, 2, 20)), QString());
        items->release();
        ASSERT_TRUE(rr.save(false)) << messages.texts().join(u'|').toStdString();
    }

    void issueSale()
    {
        DocumentItems *items = oneLine(0, "", "Naprawa", "usł.", 1, 1300, "23");
        DocumentHeader header = headerOn(QDate(2027, 3, 10));
        header.setEconomicEvent(QStringLiteral("Sprzedaż towarów i usług"));
        header.setLedgerColumn(QStringLiteral("7"));
        Invoice sale(printSettings.get(), QStringLiteral("FV/1/03/2027"), items,
                     QStringLiteral("V1"), QStringLiteral("K2"), Signature(), header, QString(),
                     nullptr, nullptr);
        items->release();
        ASSERT_TRUE(sale.save(false)) << messages.texts().join(u'|').toStdString();
    }

    void click(const char *name)
    {
        auto *button = child<QAbstractButton>(name);
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // "Faktura korygująca", "zmiana wartości" on the invoice's row of the sales page, on the
    // day given, its lines kept (the RR invoice's unless another is named).
    void prepareCorrection(const QDate &day, const QString &corrected = QString(),
                           int page = kSalesPage)
    {
        clock.set(QDateTime(day, QTime(10, 0)));
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        window->ZakladkiArchiwum()->setCurrentIndex(page);
        window->btnFakturyPRefreshClick();
        const int row = archiveRowOf(corrected.isEmpty() ? invoice() : corrected);
        ASSERT_GE(row, 0);
        TDBGridTav *grid = window->activeArchiveGrid();
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect
                                                    | QItemSelectionModel::Rows);
        QApplication::processEvents();
        chooseValueCorrection();
    }

    // The line's cell typed over and the row confirmed; the window shows the change.
    void typeChange(const Change &change)
    {
        TIssueItemsPanel *panel = window->issueTab()->itemsPanel();
        TDBGridTav *grid = panel->grid();
        const QModelIndex cell
            = grid->model()->index(0, grid->fieldColumn(QString::fromLatin1(change.field)));
        grid->setCurrentIndex(cell);
        ASSERT_TRUE(grid->model()->setData(cell, QString::fromUtf8(change.typed), Qt::EditRole));
        click("btnConfirmItem");
        EXPECT_EQ(panel->netDifferenceText(), QString::fromUtf8(change.net));
        EXPECT_EQ(panel->vatDifferenceText(), QString::fromUtf8(change.vat));
        EXPECT_EQ(panel->grossDifferenceText(), QString::fromUtf8(change.gross));
    }

    // "Zapisz"; the number the correction was stored under, empty when none was.
    QString save(const char *table)
    {
        child<QLineEdit>("edtReasonOfCorrection")->setText(QStringLiteral("waga"));
        const QStringList before = correctionsIn(table);
        messages.clear();
        click("btnSave");
        const QStringList after = correctionsIn(table);
        EXPECT_EQ(after.size(), before.size() + 1) << messages.texts().join(u'|').toStdString();
        return after.size() == before.size() + 1 ? after.last() : QString();
    }

    QString makeCorrection(const Change &change)
    {
        prepareCorrection(change.made);
        if (HasFatalFailure())
            return QString();
        typeChange(change);
        return save("FAKTURY_KORYG");
    }

    QStringList correctionsIn(const char *table)
    {
        return rows(QStringLiteral("SELECT TRIM(NR_F_KORYG) FROM %1 WHERE NR_FAKTURY = '%2' "
                                   "ORDER BY DATA_WYST, NR_F_KORYG")
                        .arg(QLatin1String(table), invoice()));
    }

    // The database as a start of the program upgrades it, on an attachment of its own.
    void runUpgrade(IIniFile *upgradeIni = nullptr)
    {
        fb::Attachment db;
        db.attach(module->mainParams());
        AttachmentUpgradeContext context(db, &logger, module->mainParams());
        QString message;
        ASSERT_TRUE(context.open(message)) << message.toStdString();
        logger.errors.clear();
        EXPECT_TRUE(updateDatabase(context, &logger, 0, upgradeIni))
            << logger.errors.join(u'\n').toStdString();
        EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
        db.detach();
    }

    // What every reader holds of the two corrections: the stored header and mark, the month's
    // register and statement of V1, the stock, and March's JPK_V7M.
    void expectMarch(const QStringList &numbers)
    {
        ASSERT_EQ(numbers.size(), 2);
        EXPECT_EQ(correctionsIn("FAKTURY_KORYG_RR"), QStringList());
        for (int i = 0; i < 2; ++i) {
            const Change &c = kChanges[i];
            const QString number = numbers.at(i);
            SCOPED_TRACE(number.toStdString());
            const QString net = QString::number(c.netValue);
            const QString vat = QString::number(c.vatValue);
            const QString gross = QString::number(c.netValue + c.vatValue);
            EXPECT_EQ(rows(QStringLiteral("SELECT CAST(NETTO AS NUMERIC(18,2)), CAST(WARTOSCVAT "
                                          "AS NUMERIC(18,2)), CAST(BRUTTO AS NUMERIC(18,2)), "
                                          "KOREKTA_RR, DATA_WYST FROM FAKTURY_KORYG WHERE "
                                          "NR_F_KORYG = '%1'")
                               .arg(number)),
                      oneRow({net, vat, gross, QStringLiteral("1"), c.made.toString(Qt::ISODate)}));
            EXPECT_EQ(rows(QStringLiteral("SELECT ID_SPRZEDAWCY, IDENT_KONTRAHENTA, "
                                          "CAST(KWOTA_NETTO_STAWKA_X AS NUMERIC(18,2)), "
                                          "CAST(KWOTA_VAT AS NUMERIC(18,2)), CAST(KWOTA_BRUTTO AS "
                                          "NUMERIC(18,2)) FROM V_REJESTR_FAKTUR_ZAK_ALL WHERE "
                                          "ID_SPRZEDAWCY = 'V1' AND DATA_WYST BETWEEN "
                                          "'2027-03-01' AND '2027-03-31' AND NR_FAKTURY = '%1'")
                               .arg(number)),
                      oneRow({QStringLiteral("V1"), QStringLiteral("K1"), net, vat, gross}));
            EXPECT_EQ(rows(QStringLiteral("SELECT ID_KONTRAHENTA, CAST(KWOTA_NETTO AS "
                                          "NUMERIC(18,2)), CAST(KWOTA_VAT AS NUMERIC(18,2)), "
                                          "CAST(KWOTA_BRUTTO AS NUMERIC(18,2)) FROM "
                                          "V_ZESTAWIENIE_FAKTUR_ZAK WHERE ID_SPRZEDAWCY = 'V1' "
                                          "AND DATA_SPRZEDAZY BETWEEN '2027-03-01' AND "
                                          "'2027-03-31' AND NR_FAKTURY = '%1'")
                               .arg(number)),
                      oneRow({QStringLiteral("K1"), net, vat, gross}));
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(MAGAZYN AS INTEGER) FROM TOWARY WHERE IDENT "
                                        "= 'PSZ'")),
                  QStringLiteral("1800"));

        PurchaseRows purchases;
        Boxes boxes;
        readMarchJpk(purchases, boxes);
        if (HasFatalFailure())
            return;
        PurchaseRows expected;
        for (int i = 0; i < 2; ++i)
            expected[numbers.at(i)]
                = {QString::fromLatin1(kFarmerNip), QStringLiteral("VAT_RR"),
                   decimal(kChanges[i].netValue), decimal(kChanges[i].vatValue)};
        EXPECT_EQ(purchases, expected);
        const Boxes declared{{"P_19", "1300"}, {"P_20", "299"}, {"P_37", "1300"}, {"P_38", "299"},
                             {"P_42", "-420"}, {"P_43", "-29"}, {"P_48", "-29"},  {"P_51", "328"}};
        for (const auto &[name, value] : declared)
            EXPECT_EQ(boxes[name], value) << name.toStdString();
    }

    // March's JPK_V7M of V1 as its window writes it, validated: each purchase row by its
    // number (NrDostawcy, DokumentZakupu, K_42, K_43), and the declaration's boxes.
    void readMarchJpk(PurchaseRows &purchases, Boxes &boxes)
    {
        const QDateTime from(QDate(2027, 3, 1), QTime(0, 0));
        const QDateTime to(QDate(2027, 3, 31), QTime(23, 59, 59, 999));
        JpkVat2M26 writer(from, to, &logger, QStringLiteral("1"), true, true, true, false);
        writer.writeHeader(QStringLiteral("1471"));
        Vendor vendor;
        ASSERT_TRUE(vendor.load(QStringLiteral("V1"), true));
        ASSERT_TRUE(writer.writeSubject(vendor, QStringLiteral("biuro@warsztat.pl")));
        DeclarationClass declaration;
        ASSERT_TRUE(writer.fillDeclaration(QStringLiteral("V1"), declaration))
            << writer.failureText().toStdString();
        ASSERT_TRUE(writer.writeDeclaration(declaration)) << writer.failureText().toStdString();
        ASSERT_TRUE(writer.generateContent(QStringLiteral("V1")))
            << writer.failureText().toStdString();
        const QString path = folder.path() + QStringLiteral("/v7m_03_2027.xml");
        writer.save(path);
        XsdValidator validator(QString::fromLatin1(kV7M3));
        ASSERT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
        EXPECT_TRUE(validator.validateFile(path)) << validator.errorText().toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument xml;
        ASSERT_TRUE(xml.setContent(&file));
        const QDomNodeList rows = xml.elementsByTagName(QStringLiteral("tns:ZakupWiersz"));
        for (int i = 0; i < rows.size(); ++i) {
            QString number;
            QStringList values;
            for (QDomElement e = rows.at(i).firstChildElement(); !e.isNull();
                 e = e.nextSiblingElement()) {
                const QString name = e.tagName().section(u':', -1);
                if (name == QLatin1String("DowodZakupu"))
                    number = e.text();
                else if (name == QLatin1String("NrDostawcy")
                         || name == QLatin1String("DokumentZakupu") || name.startsWith(u"K_"))
                    values << e.text();
            }
            purchases[number] = values;
        }
        for (const QString &name :
             {"P_19", "P_20", "P_37", "P_38", "P_42", "P_43", "P_48", "P_51"}) {
            const QDomNodeList found = xml.elementsByTagName(QStringLiteral("tns:") + name);
            boxes[name] = found.size() == 1 ? found.at(0).toElement().text()
                                            : QStringLiteral("<%1 found>").arg(found.size());
        }
    }
};

} // namespace

// Two corrections in a month, the second against the first, each made on the sales page as a
// user makes it: the window's figures are the stored, registered and declared ones.
TEST_P(OlderRrCorrectionTab, TwoCorrectionsOfAMonthAreDeclaredThereTheSecondFromTheFirst)
{
    QStringList numbers;
    for (const Change &change : kChanges) {
        SCOPED_TRACE(change.typed);
        const QString number = makeCorrection(change);
        ASSERT_FALSE(number.isEmpty());
        numbers << number;
    }
    expectMarch(numbers);
}

// A correction stored the way the build before this one stored it (the tab had turned the
// invoice's kind into the RR purchase kind, so it went to the RR purchase corrections) is
// moved by the start's upgrade to the older RR corrections: read and declared in its month,
// and the next correction starts from it. A second start finds nothing more to move.
TEST_P(OlderRrCorrectionTab, ACorrectionStoredAsAnRrPurchaseCorrectionIsMovedByTheUpgrade)
{
    prepareCorrection(kChanges[0].made);
    ASSERT_FALSE(HasFatalFailure());
    window->issueTab()->documentItems()->getDocumentTypes().type = kind() == 5 ? 32 : 33;
    typeChange(kChanges[0]);
    const QString first = save("FAKTURY_KORYG_RR");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_EQ(correctionsIn("FAKTURY_KORYG"), QStringList());
    const QStringList firstLines = rows(QStringLiteral("SELECT LP, NAZWA, ILOSC, JM, NETTO_JEDN, "
                                                       "VAT, NETTO, KWOTAVAT, BRUTTO FROM "
                                                       "WYST_POZYCJE_KORYG_RR WHERE NR_F_KORYG = "
                                                       "'%1'")
                                            .arg(first));
    ASSERT_EQ(firstLines.size(), 1);

    runUpgrade();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(correctionsIn("FAKTURY_KORYG"), QStringList{first});
    EXPECT_EQ(rows(QStringLiteral("SELECT LP, NAZWA, ILOSC, JM, NETTO_JEDN, VAT, NETTO, KWOTAVAT, "
                                  "BRUTTO FROM WYST_POZYCJE_KORYG WHERE NR_F_KORYG = '%1'")
                       .arg(first)),
              firstLines);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE_KORYG_RR WHERE NR_F_KORYG "
                                    "= '%1'")
                         .arg(first)),
              QStringLiteral("0"));
    runUpgrade();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(correctionsIn("FAKTURY_KORYG"), QStringList{first});

    const QString second = makeCorrection(kChanges[1]);
    ASSERT_FALSE(second.isEmpty());
    expectMarch({first, second});
}

namespace {

// A correction of an older RR invoice that the build before this one stored among the RR
// purchase corrections under a number a sales correction holds cannot be moved without
// taking that number, nor renumbered: the farmer holds it under its number. It stays where
// it is, and the purchase register, the statement and JPK_V7M read it there.
//
// By hand (March 2027, issuer V1):
//   RR/L/02/2027 (kind 5), farmer K1 (NIP 812-123-45-63), 20.02: barley 1 500 kg x 0,60 =
//   900,00, refund 7 % 63,00. Its correction of 15.03 (stored the old way under the number of
//   the sales correction below): 1 000 kg = 600,00 / 42,00; change -300,00 / -21,00.
//   RR/Z/02/2027 (an RR invoice of the purchases, type 32), K1, 20.02: oats 500 kg x 0,70 =
//   350,00 / 24,50. Its correction of 10.03: 450 kg = 315,00 / 22,05; change -35,00 / -2,45.
//   FV/1/03/2027 of V1, 05.03: a service 1 600,00 at 23 % = 368,00; its correction of 12.03:
//   1 500,00 / 345,00; change -100,00 / -23,00.
// JPK_V7M: P_19 = P_37 = 1 600 - 100 = 1 500, P_20 = P_38 = 368 - 23 = 345; purchases K_42
// -35,00 and -300,00, K_43 -2,45 and -21,00: P_42 = -335, P_43 = round(-23,45) = -23,
// P_48 = P_43 = -23; P_51 = P_38 - P_48 = 345 + 23 = 368. Left out, the RR correction would
// give P_43 = P_48 = round(-2,45) = -2 and P_51 = 347: the input tax overstated by 21 zł.
class OlderRrCorrectionInPlace : public OlderRrCorrectionTab
{
protected:
    int kind() const override { return 5; }
    QString invoice() const override { return QStringLiteral("RR/L/02/2027"); }

    void issueDocuments() override
    {
        DocumentItems *items = oneLine(5, "", "Jęczmień", "kg", 1500, 0.60, "7");
        InvoiceRRLegacy rr(false, invoice(), items, QStringLiteral("V1"), QStringLiteral("K1"),
                           Signature(), headerOn(QDate(2027, 2, 20)), QString());
        items->release();
        ASSERT_TRUE(rr.save(false)) << messages.texts().join(u'|').toStdString();

        items = oneLine(32, "", "Owies", "kg", 500, 0.70, "7");
        InvoiceRR purchase(nullptr, QStringLiteral("RR/Z/02/2027"), items, QStringLiteral("V1"),
                           QStringLiteral("K1"), Signature(), headerOn(QDate(2027, 2, 20)),
                           QString());
        items->release();
        ASSERT_TRUE(purchase.save(false)) << messages.texts().join(u'|').toStdString();

        items = oneLine(0, "", "Naprawa", "usł.", 1, 1600, "23");
        DocumentHeader header = headerOn(QDate(2027, 3, 5));
        header.setEconomicEvent(QStringLiteral("Sprzedaż towarów i usług"));
        header.setLedgerColumn(QStringLiteral("7"));
        Invoice sale(printSettings.get(), QStringLiteral("FV/1/03/2027"), items,
                     QStringLiteral("V1"), QStringLiteral("K2"), Signature(), header, QString(),
                     nullptr, nullptr);
        items->release();
        ASSERT_TRUE(sale.save(false)) << messages.texts().join(u'|').toStdString();
    }

    QStringList correctionsOf(const char *table, const char *corrected)
    {
        return rows(QStringLiteral("SELECT TRIM(NR_F_KORYG) FROM %1 WHERE NR_FAKTURY = '%2'")
                        .arg(QLatin1String(table), QLatin1String(corrected)));
    }

    // The three corrections made in the documents tab as a user makes them: the RR one the way
    // the build before stored it (the tab had made it an RR purchase correction, numbered
    // after the other RR correction), and the sales correction under the same number, typed.
    // That number.
    QString storeMarch()
    {
        const Change oats{"ILOSC", "450", QDate(2027, 3, 10), "-35,00", "-2,45", "-37,45",
                          -35,     -2.45};
        prepareCorrection(oats.made, QStringLiteral("RR/Z/02/2027"), kPurchasePage);
        if (HasFatalFailure())
            return QString();
        typeChange(oats);
        child<QLineEdit>("edtReasonOfCorrection")->setText(QStringLiteral("waga"));
        click("btnSave");
        EXPECT_EQ(correctionsOf("FAKTURY_KORYG_RR", "RR/Z/02/2027").size(), 1)
            << messages.texts().join(u'|').toStdString();

        const Change barley{"ILOSC", "1000", QDate(2027, 3, 15), "-300,00", "-21,00",
                            "-321,00", -300,  -21};
        prepareCorrection(barley.made);
        if (HasFatalFailure())
            return QString();
        window->issueTab()->documentItems()->getDocumentTypes().type = 32;
        typeChange(barley);
        const QString number = save("FAKTURY_KORYG_RR");
        if (number.isEmpty())
            return QString();

        const Change sale{"NETTO_JEDN", "1500", QDate(2027, 3, 12), "-100,00", "-23,00",
                          "-123,00",    -100,   -23};
        prepareCorrection(sale.made, QStringLiteral("FV/1/03/2027"));
        if (HasFatalFailure())
            return QString();
        typeChange(sale);
        child<QLineEdit>("edtSetDocumentNr")->setText(number);
        child<QLineEdit>("edtReasonOfCorrection")->setText(QStringLiteral("rabat"));
        click("btnSave");
        EXPECT_EQ(correctionsOf("FAKTURY_KORYG", "FV/1/03/2027"), QStringList{number})
            << messages.texts().join(u'|').toStdString();
        return number;
    }
};

} // namespace

TEST_F(OlderRrCorrectionInPlace, IsDeclaredWhereItIsUnderItsNumberAndToldOnce)
{
    const QString number = storeMarch();
    ASSERT_FALSE(number.isEmpty());
    ASSERT_FALSE(HasFatalFailure());
    const QString sale = QStringLiteral("FV/1/03/2027");

    // Every start leaves both documents as they are, each under its number.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        runUpgrade(ini.get());
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(correctionsIn("FAKTURY_KORYG_RR"), QStringList{number});
        EXPECT_EQ(correctionsIn("FAKTURY_KORYG"), QStringList());
        EXPECT_EQ(correctionsOf("FAKTURY_KORYG", "FV/1/03/2027"), QStringList{number});
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT CAST(NETTO AS NUMERIC(18,2)), CAST(KWOTAVAT AS "
                                  "NUMERIC(18,2)) FROM WYST_POZYCJE_KORYG_RR WHERE NR_F_KORYG = "
                                  "'%1'")
                       .arg(number)),
              oneRow({QStringLiteral("600"), QStringLiteral("42")}));

    // The month's register and statement of V1 list it with its change, the sales
    // correction of the same number staying among the sales.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_SPRZEDAWCY, IDENT_KONTRAHENTA, CAST(KWOTA_NETTO_STAWKA_X "
                                  "AS NUMERIC(18,2)), CAST(KWOTA_VAT AS NUMERIC(18,2)), "
                                  "CAST(KWOTA_BRUTTO AS NUMERIC(18,2)) FROM "
                                  "V_REJESTR_FAKTUR_ZAK_ALL WHERE ID_SPRZEDAWCY = 'V1' AND "
                                  "DATA_WYST BETWEEN '2027-03-01' AND '2027-03-31' AND "
                                  "NR_FAKTURY = '%1'")
                       .arg(number)),
              oneRow({QStringLiteral("V1"), QStringLiteral("K1"), QStringLiteral("-300"),
                      QStringLiteral("-21"), QStringLiteral("-321")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_KONTRAHENTA, CAST(KWOTA_NETTO AS NUMERIC(18,2)), "
                                  "CAST(KWOTA_VAT AS NUMERIC(18,2)), CAST(KWOTA_BRUTTO AS "
                                  "NUMERIC(18,2)), DATA_SPRZEDAZY FROM V_ZESTAWIENIE_FAKTUR_ZAK "
                                  "WHERE ID_SPRZEDAWCY = 'V1' AND DATA_SPRZEDAZY BETWEEN "
                                  "'2027-03-01' AND '2027-03-31' AND NR_FAKTURY = '%1'")
                       .arg(number)),
              oneRow({QStringLiteral("K1"), QStringLiteral("-300"), QStringLiteral("-21"),
                      QStringLiteral("-321"), QStringLiteral("2027-03-15")}));

    PurchaseRows purchases;
    Boxes boxes;
    readMarchJpk(purchases, boxes);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(purchases[number], (QStringList{QString::fromLatin1(kFarmerNip),
                                              QStringLiteral("VAT_RR"), QStringLiteral("-300.00"),
                                              QStringLiteral("-21.00")}));
    EXPECT_EQ(purchases.count(sale), 0u);
    // K_43 of the month's purchase rows: -2,45 and -21,00.
    double inputTax = 0;
    for (const auto &[row, values] : purchases)
        inputTax += values.value(3).toDouble();
    EXPECT_EQ(QString::number(inputTax, 'f', 2), QStringLiteral("-23.45"));
    const Boxes declared{{"P_19", "1500"}, {"P_20", "345"}, {"P_37", "1500"}, {"P_38", "345"},
                         {"P_42", "-335"}, {"P_43", "-23"}, {"P_48", "-23"},  {"P_51", "368"}};
    for (const auto &[name, value] : declared)
        EXPECT_EQ(boxes[name], value) << name.toStdString();

    // The user is told what was found once: at the next start's notices, not at the one after.
    messages.clear();
    window->showStartupNotices();
    QStringList told;
    for (const QString &text : messages.texts())
        if (text.contains(number))
            told << text;
    ASSERT_EQ(told.size(), 1) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("Korekty faktur RR zapisane przez "
                                                       "wcześniejszą wersję programu")))
        << told.first().toStdString();
    runUpgrade(ini.get());
    messages.clear();
    window->showStartupNotices();
    for (const QString &text : messages.texts())
        EXPECT_FALSE(text.contains(number)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OlderRrCorrectionTab, ::testing::Values(5, 9),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 5 ? std::string("Kind5") : std::string("Kind9");
                         });

/*
 * Fills, stores and prints a service order on top of AMainDocument. Both constructors end in
 * setDefaults, which picks the table and the switches; saving and loading go through the base
 * class, with writeKindColumns and readKindColumns carrying the seller information, title and
 * shipping method. prepare hands a set of steps to prepareDocumentPrintout, and the order's own
 * step fills in the title and the vehicle. The shipping method of the header doubles as the
 * vehicle's registration number, so a change to that field reaches both the stored column and the
 * printout.
 */
#include "Order.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "TFormReports.h"

#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <IConfiguration.h>
#include <PrintoutNames.h>

namespace pn = PrintoutNames;

Order::Order(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : AMainDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    setDefaults();
}

Order::Order(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
             const QString &vendorIdent, const QString &purchaserIdent,
             const QString &recipientIdent, const DocumentHeader &header,
             const Signature &signature, const QString &sellerInfo, const QString &title)
    : AMainDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, vendorIdent,
                    purchaserIdent, recipientIdent, header, signature, items)
    , m_printSettings(printSettings)
    , m_sellerInfo(sellerInfo)
    , m_title(title)
{
    setDefaults();
}

Order::~Order() = default;

void Order::setDefaults()
{
    // The same table number, 9, is written out in exists and locateInList, which are static and
    // cannot read this member; change them together.
    m_tableKind = 9;
    m_currencyMode = 1;
    switchSaleMonth = false;
    switchEconomicEvent = false;
    switchExemption = false;
    switchJpkFlag = false;
    switchGrossOnly = true;
    switchDateCollection = true;
    setPrintOptions(documentPrintOptions(m_printSettings));
}

bool Order::save(bool ask)
{
    return saveDocument(ask);
}

bool Order::load(const QString &number, bool showMessage)
{
    return loadDocument(number, showMessage);
}

bool Order::exists(const QString &number, bool showMessage)
{
    return existsInTable(9, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

bool Order::locateInList(const QString &number, bool showMessage)
{
    return locateInQuery(9, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

void Order::writeKindColumns(DocumentRow &row, const DocumentRow &)
{
    row.set(QStringLiteral("INFOSPRZEDAWCA"), m_sellerInfo.trimmed());
    row.set(QStringLiteral("TYTUL"), m_title.trimmed());
    row.set(QStringLiteral("SP_WYSYLKI"), m_header.getShippingMethod().trimmed());
}

void Order::readKindColumns(const DocumentRow &row)
{
    m_sellerInfo = row.text(QStringLiteral("INFOSPRZEDAWCA"));
    m_title = row.text(QStringLiteral("TYTUL"));
    m_header.setShippingMethod(row.text(QStringLiteral("SP_WYSYLKI")));
}

QString Order::getVehicleText() const
{
    IConfiguration *configuration = currentConfiguration();
    // Falls back on the report form's configuration; with neither there is no product code to test
    // and the text stays empty.
    if (!configuration && FormReports)
        configuration = FormReports->configuration();
    // A registration that is blank after trimming skips the query. The number is bound as a
    // parameter, so a quote in it cannot break the SQL.
    const QString registration = m_header.getShippingMethod().trimmed();
    if (!configuration || configuration->getProductCode() != 1 || registration.isEmpty())
        return QString();
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        58, QStringLiteral("SELECT MARKA, NADWOZIE FROM SAMOCHODY WHERE NR_REJ = :NR"), false,
        {{QStringLiteral("NR"), registration}});
    if (!cursor || cursor->eof())
        return QString();
    return cursor->getString(QStringLiteral("MARKA")) + QStringLiteral("   ")
           + cursor->getString(QStringLiteral("NADWOZIE"));
}

void Order::applyColumnLayout(Report &report)
{
    report.setVisible(pn::edtOpis, m_printSettings && m_printSettings->isPrintWareDescription()
                                       && m_items->hasDescription());
}

std::pair<bool, QString> Order::prepare(int outputMode, int pdfKind)
{
    // Read again here because the settings may have changed since setDefaults ran in the
    // constructor.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxOrder;
    steps.fileNamePrefix = QStringLiteral("Zlecenie_");
    steps.fillOwn = [this](Report &report) {
        applyColumnLayout(report);
        report.setStringVariable(QStringLiteral("sTitle"), m_title);
        const QString vehicle = getVehicleText();
        // An empty vehicle text hides both the heading here and, through the last argument of
        // setMemoText, the value below.
        report.setVisible(QStringLiteral("MemoHeaderRegistrationNumber"), !vehicle.isEmpty());
        report.setMemoText(QStringLiteral("MemoHeaderRegistrationNumberValue"), vehicle, true);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}

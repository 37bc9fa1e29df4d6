/*
 * Builds, stores and prints a goods-issue note on top of AMainDocument. Saving and loading go
 * through the base class, with writeKindColumns and readKindColumns supplying the columns that
 * belong to this note alone, so the two have to mirror each other. Printing goes through
 * prepareDocumentPrintout, which receives the template, the file name prefix and a step that fills
 * the note's own variables. Heading, kind and price flag are held here, but the subtype lives in
 * the items object, so reading a row changes that object too.
 */
#include "GoodsDelivery.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "TFormReports.h"

#include <Converter.h>

// The base class gets its flag from the parameter because m_printSettings is not set until the
// base constructor has finished; without settings the flag is false.
GoodsDelivery::GoodsDelivery(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : AMainDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    setDefaults();
}

GoodsDelivery::GoodsDelivery(FakturyPrintSettings *printSettings, const QString &number,
                             const QString &heading, const QString &vendorIdent,
                             const QString &purchaserIdent, ADocumentItems *items,
                             const Signature &signature, const DocumentHeader &header, int kind,
                             bool prices)
    : AMainDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, vendorIdent,
                    purchaserIdent, QString(), header, signature, items)
    , m_printSettings(printSettings)
    , m_heading(heading)
    , m_kind(kind)
    , m_prices(prices)
{
    setDefaults();
}

GoodsDelivery::~GoodsDelivery() = default;

void GoodsDelivery::setDefaults()
{
    // The same 10 is repeated in exists and locateInList, which are static and cannot read this
    // member; the three have to change together.
    m_tableKind = 10;
    m_currencyMode = 1;
    switchRecipient = true;
    switchSaleMonth = false;
    switchExemption = false;
    switchJpkFlag = false;
    switchDateCollection = true;
    setPrintOptions(documentPrintOptions(m_printSettings));
}

bool GoodsDelivery::save(bool ask)
{
    return saveDocument(ask);
}

bool GoodsDelivery::load(const QString &number, bool showMessage)
{
    return loadDocument(number, showMessage);
}

bool GoodsDelivery::exists(const QString &number, bool showMessage)
{
    return existsInTable(10, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

bool GoodsDelivery::locateInList(const QString &number, bool showMessage)
{
    return locateInQuery(10, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

void GoodsDelivery::writeKindColumns(DocumentRow &row, const DocumentRow &)
{
    // Only the stored text is trimmed: m_heading keeps its outer spaces until the note is read
    // back.
    row.set(QStringLiteral("NAGLOWEK"), m_heading.trimmed());
    row.set(QStringLiteral("ITYP"), m_items->getDocumentTypes().subtype);
    row.set(QStringLiteral("IRODZAJ"), m_kind);
    row.set(QStringLiteral("PRICES"), m_prices ? 1 : 0);
}

void GoodsDelivery::readKindColumns(const DocumentRow &row)
{
    m_heading = row.text(QStringLiteral("NAGLOWEK"));
    m_items->getDocumentTypes().subtype = row.integer(QStringLiteral("ITYP"));
    m_kind = row.integer(QStringLiteral("IRODZAJ"));
    m_prices = row.integer(QStringLiteral("PRICES")) != 0;
}

int GoodsDelivery::stockDirection() const
{
    // There is no neutral result: a document type that leaves stock alone gives -1, just as items
    // already taken do.
    return m_items->getDocumentTypes().affectsStock() && !m_items->isStockTaken() ? 1 : -1;
}

void GoodsDelivery::applyColumnLayout(Report &report)
{
    report.setVisible(QStringLiteral("lblWartosc"), m_prices);
}

std::pair<bool, QString> GoodsDelivery::prepare(int outputMode, int pdfKind)
{
    // Taken again for each printout, so that settings changed since construction still apply.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxGoodsDelivery;
    steps.fileNamePrefix = QStringLiteral("Wydanie_towaru_");
    steps.fillOwn = [this](Report &report) {
        applyColumnLayout(report);
        report.setIntVariable(QStringLiteral("iRodzaj"), m_kind);
        report.setStringVariable(QStringLiteral("sNaglowek1"), m_heading);
        report.setStringVariable(QStringLiteral("dData1"), formatDateDots(m_header.getSaleDate()));
        // The invoice's date prints only on a note issued for an invoice.
        report.setStringVariable(QStringLiteral("sData3"),
                                 m_kind == 0 ? formatDateDots(m_header.getIssueDate()) : QString());
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}

/*
 * Prints the correction of an intra-EU invoice with each translated label chosen by the document's
 * language. Both constructors pass on the QR code maker and end in the same defaults. prepare()
 * only assembles steps; the report is filled when prepareDocumentPrintout() runs the two
 * callbacks. The common one sets labels, widths and columns and then fills in the correction data,
 * while the own one binds the item table and passes the language. Language, subtype and correction
 * subtype are read from the document types held by m_items at that moment, so they must be set
 * before printing.
 */
#include "InvoiceEUCorrection.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "SalesCorrectionLayout.h"
#include "TFormReports.h"

#include <Dictionary.h>
#include <PrintoutNames.h>

namespace pn = PrintoutNames;

// The base class is built before m_printSettings is set, so the delivery-month flag is taken from
// the parameter. Null settings give false.
InvoiceEUCorrection::InvoiceEUCorrection(FakturyPrintSettings *printSettings, ADocumentItems *items,
                                         std::unique_ptr<IKsefQrCode> ksefQr)
    : ASalesCorrectionDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    // The base constructor does not take the QR code maker, so it is handed over here; ksefQr is
    // empty afterwards and must not be used again.
    setKsefQrCode(std::move(ksefQr));
    setDefaults();
}

InvoiceEUCorrection::InvoiceEUCorrection(FakturyPrintSettings *printSettings, const QString &number,
                                         ADocumentItems *items, const DocumentHeader &header,
                                         const Signature &signature, IMainDocument *corrected,
                                         const QString &reason, const QString &correctedKsefNumber,
                                         std::unique_ptr<IKsefQrCode> ksefQr)
    : ASalesCorrectionDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, items,
                               header, signature, corrected, reason, correctedKsefNumber)
    , m_printSettings(printSettings)
{
    setKsefQrCode(std::move(ksefQr));
    setDefaults();
}

InvoiceEUCorrection::~InvoiceEUCorrection() = default;

void InvoiceEUCorrection::setDefaults()
{
    switchDateCollection = true;
    setPrintOptions(documentPrintOptions(m_printSettings));
}

void InvoiceEUCorrection::setTranslatedLabels(Report &report)
{
    const int language = m_items->getDocumentTypes().language;
    const int subtype = m_items->getDocumentTypes().subtype;
    static const struct
    {
        // The variable name is what the report is addressed by, and the term is the key given to
        // getPrintTerm(); a changed pair puts the wrong wording beside a Polish label.
        const char *variable;
        int term;
    } terms[] = {{"sCenaBrutto", 1},
                 {"sCenaNetto", 2},
                 {"sDataWykonaniaUslT", 3},
                 {"sDataMiejscWyst", 4},
                 {"sFormaTerminPlatnosci", 7},
                 {"sIloscTowaru", 8},
                 {"sKwotaVAT", 10},
                 {"sLP", 11},
                 {"sNabywca", 14},
                 {"sNazwaTowaru", 15},
                 {"sOdbiorca", 17},
                 {"sOdbiorFaktury", 19},
                 {"sWystFaktury", 20},
                 {"sRazemT", 31},
                 {"sSlownieT", 33},
                 {"sSprzedawcaT", 34},
                 {"sVATT", 37},
                 {"sWartoscBrutto", 38},
                 {"sWartoscNetto", 39},
                 {"sKorygujaca", 51},
                 {"sNumerDokKor", 52},
                 {"sKwotyPrzel", 54},
                 {"sPrzyczynaKor", 55},
                 {"sPoKor", 56},
                 {"sPrzedKor", 57},
                 {"sWarPrzedKor", 59},
                 {"sWarPoKor", 60},
                 {"sKontoT", 61}};
    for (const auto &t : terms)
        report.setStringVariable(QString::fromLatin1(t.variable), getPrintTerm(t.term, language));
    // The same note is fetched twice, first in language 0 (Polish) and then in the document's
    // language. For a Polish document both variables hold the same text.
    report.setStringVariable(pn::sPodtyp, DocumentTypes::subtypePrintNote(subtype, 0));
    report.setStringVariable(pn::sPodtypTranslate,
                             DocumentTypes::subtypePrintNote(subtype, language));
    // The label text is set in every case and the label then hidden when the order reference is
    // blank or only spaces. Nothing here shows it again.
    report.setMemoText(pn::LabelOrderTranslated, getPrintTerm(45, language), true);
    if (m_header.getOrderReference().trimmed().isEmpty())
        report.setVisible(pn::LabelOrderTranslated, false);
}

void InvoiceEUCorrection::applyLanguageWidths(Report &report, int language, int subtype,
                                              bool extraNetGross)
{
    const bool czech = language == 3;
    const bool french = language == 4;
    report.setWidth(pn::lblWartBrutto, czech ? 70 : french ? 78 : 74);
    report.setWidth(pn::lblCenaBrutto, czech ? 74 : 70);
    report.setWidth(pn::lblVAT, czech ? 50 : 40);
    // The name column gives way where other labels need room: in Czech it drops from 157 to 145
    // while the VAT label grows from 40 to 50 and the gross price from 70 to 74.
    report.setWidth(pn::lblNazwa, czech ? 145 : french ? 148 : 157);
    // Subtypes 3 to 7 ignore extraNetGross. In language 2, subtype 5 gives a total label of 115
    // either way, but subtype 1 gives 140 with the extra columns and 115 without.
    const bool schemeWithoutVat = subtype >= 3 && subtype <= 7;
    // Polish (0) matches neither branch, so its total label keeps the width it already has.
    if (language == 1 || language == 2 || language == 4 || language == 5)
        report.setWidth(pn::lblRazem, schemeWithoutVat ? 115 : extraNetGross ? 140 : 115);
    else if (czech)
        report.setWidth(pn::lblRazem, schemeWithoutVat ? 119 : extraNetGross ? 148 : 119);
}

void InvoiceEUCorrection::applyColumnLayout(Report &report)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    applyCorrectionColumns(report, types.subtype,
                           m_printSettings && m_printSettings->isPrintExtraNetGross());
    report.setVisible(pn::lblPodtypFaktury, types.subtype != 0);
    // The bands depend on correctionSubtype, a separate number from the subtype that chooses the
    // columns above.
    applyCorrectionSubtypeBands(report, invoiceEUCorrectionBands(), types.correctionSubtype);
}

std::pair<bool, QString> InvoiceEUCorrection::prepare(int outputMode, int pdfKind)
{
    // Set again although the constructor did it, so that settings changed since then take effect
    // in this printout.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxInvoiceEUCorrection;
    steps.fileNamePrefix = QStringLiteral("FakturaK_");
    steps.fillCommon = [this](Report &report) {
        const DocumentTypes &types = m_items->getDocumentTypes();
        setTranslatedLabels(report);
        applyLanguageWidths(report, types.language, types.subtype,
                            m_printSettings && m_printSettings->isPrintExtraNetGross());
        applyColumnLayout(report);
        fillCorrectionReport(report);
    };
    steps.fillOwn = [this](Report &report) {
        bindWorkTable(report, pn::CorrectedItems, TableIndexes::CorrectedItemsReport);
        // The report counts languages one lower than the document: Czech (3) is passed as 2 and
        // Polish (0) as -1.
        report.setIntVariable(pn::iJezyk, m_items->getDocumentTypes().language - 1);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}

/*
 * Switches parts of a correction printout on and off. The four lists each name the bands of one
 * template, and applyCorrectionSubtypeBands() gives a whole list one common visibility, the
 * opposite of what the personal-data band gets. applyCorrectionColumns() works on column labels
 * and on the VAT summary band. It has to run first, because a list that contains the summary band
 * overrides what the columns set.
 */
#include "SalesCorrectionLayout.h"

#include <IBasicReport.h>
#include <PrintoutNames.h>

namespace {

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result << QString::fromLatin1(name);
    return result;
}

} // namespace

const QStringList &invoiceCorrectionBands()
{
    static const QStringList bands = names(
        {"ReportCorrectedItemsHeader", "MasterDataCorrectedItems", "NaglowkiPrzed", "RazemPrzed",
         "ReportCurrencyCorrected", "Child3", "ReportItemsHeader", "NaglowkiPo", "RazemPo",
         "ReportCurrency", "Child6", "DataStawkiVAT", "Footer1", "Summary"});
    return bands;
}

const QStringList &billCorrectionBands()
{
    static const QStringList bands
        = names({"ReportCorrectedItemsHeader", "MasterDataCorrectedItems", "Footer2",
                 "ReportCurrencyCorrected", "ReportItemsHeader", "MasterDataItems", "Footer1",
                 "ReportCurrency", "Child6", "Child8"});
    return bands;
}

// ReportItemsHeader stands over the items before correction here, while in the other three
// templates it stands over the items after it, so the lists cannot be merged by name.
const QStringList &invoiceEUCorrectionBands()
{
    static const QStringList bands = names(
        {"ReportItemsHeader", "ReportItemsHeaderTranslated", "MasterDataCorrectedItems", "Naglowki",
         "Child11", "ReportCurrencyCorrected", "Child3", "MasterDataItems", "NaglowkiPoK",
         "Child12", "ReportCurrency", "Child6", "DataStawkiVAT", "Footer1", "Child8"});
    return bands;
}

const QStringList &invoiceRRCorrectionBands()
{
    static const QStringList bands
        = names({"ReportCorrectedItemsHeader", "MasterDataCorrectedItems", "Footer2",
                 "ReportCurrencyCorrected", "ReportItemsHeader", "MasterDataItems", "Footer1",
                 "ReportCurrency", "Child6", "DataStawkiVAT", "Footer3", "Child8"});
    return bands;
}

void applyCorrectionSubtypeBands(IReport &report, const QStringList &bands, int correctionSubtype)
{
    const bool personalDataOnly = correctionSubtype == 1;
    report.setVisible(QStringLiteral("ReportCorrectedPersonalData"), personalDataOnly);
    for (const QString &band : bands)
        report.setVisible(band, !personalDataOnly);
}

void applyCorrectionColumns(IReport &report, int subtype, bool extraNetGross)
{
    namespace N = PrintoutNames;
    const bool margin = subtype >= 3 && subtype <= 6;
    const bool reverseCharge = subtype == 7;
    // Subtype 4 gives margin, so the VAT and net columns go and both gross columns stay; subtype 7
    // keeps the net pair alone, whatever extraNetGross says.
    const bool vat = !margin && !reverseCharge;
    report.setVisible(N::lblVAT, vat);
    report.setVisible(N::lblKwotaVAT, vat);
    report.setVisible(N::DataStawkiVat, vat);
    report.setVisible(N::lblCenaNetto, !margin);
    report.setVisible(N::lblWartNetto, !margin);
    report.setVisible(N::lblCenaBrutto, margin || (vat && extraNetGross));
    report.setVisible(N::lblWartBrutto, !reverseCharge);
}

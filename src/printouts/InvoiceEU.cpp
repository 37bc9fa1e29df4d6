/*
 * Prints the EU invoice with its captions in Polish and in the language of the document. prepare
 * refreshes the print options and hands fillInvoiceEU to prepareDocumentPrintout as its fill step.
 * That step takes the language and the invoice subtype from the document and sends them through
 * three stages, texts, visible columns and column widths, before it writes dates, payment data and
 * bank accounts. The two tables at the top drive the texts: one maps report variables to
 * dictionary terms, the other holds captions for a printout in Polish alone.
 */
#include "InvoiceEU.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "TFormReports.h"

#include <Converter.h>
#include <Dictionary.h>
#include <PrintoutNames.h>

namespace pn = PrintoutNames;

namespace {

// The text variables of the EU layout and their terms of the print-term dictionary.
const struct
{
    // The name must match a variable of the report template, and the number is the key handed to
    // getPrintTerm; the order of the entries has no effect.
    const char *variable;
    int term;
} translatedTerms[] = {
    {"sCenaBrutto", 1},
    {"sCenaNetto", 2},
    {"sDataDostawyUslugi", 3},
    {"sDataMiejscWyst", 4},
    {"sDoZaplaty", 5},
    {"sFaktura", 6},
    {"sFormaTerminPlatnosci", 7},
    {"sIloscTowaru", 8},
    {"sKwotaVAT", 10},
    {"sLP", 11},
    {"sNabywca", 14},
    {"sNazwaTowaru", 15},
    {"sOdbiorca", 17},
    {"sOdbiorFaktury", 19},
    {"sWystFaktury", 20},
    {"sPodatekOdWartosci", 24},
    {"sRabatT", 30},
    {"sRazemT", 31},
    {"sSlownieT", 33},
    {"sSprzedawcaT", 34},
    {"sVATT", 37},
    {"sWartoscBrutto", 38},
    {"sWartoscNetto", 39},
    {"sWTym", 43},
    {"sKontoT", 61},
    {"sDataOdbior", 78},
};

// Each bilingual caption of the template in Polish alone, for a printout in Polish: the
// second language would repeat the same words and crowd them out of their boxes.
const struct
{
    // The object names are plain ASCII, while the captions hold Polish letters and therefore have
    // to be decoded as UTF-8 where they are used.
    const char *object;
    const char *polish;
} polishCaptions[] = {
    {"lblLp", "Lp."},
    {"lblNazwa", "Nazwa towaru / usługi"},
    {"lblIlosc", "Ilość"},
    {"lblRabat", "Rabat"},
    {"lblCenaNetto", "Cena netto"},
    {"lblWartNetto", "Wartość netto"},
    {"lblVAT", "VAT"},
    {"lblKwotaVAT", "Kwota VAT"},
    {"lblWartBrutto", "Wartość brutto"},
    {"lblCenaBrutto", "Cena brutto"},
    {"lblWTym", "W tym"},
    {"LabelSummaryValue", "Do zapłaty:"},
    {"lblBankAccount", "Konto:"},
    {"MemoSignatureSellerSub", "Osoba upoważniona do wystawienia faktury"},
    {"MemoSignaturePurchaserSub", "Osoba upoważniona do odbioru faktury"},
    {"MemoDataOdbioru", "Data odbioru"},
    {"MemoSellerTitle", "Sprzedawca"},
    {"MemoPurchaserTitle", "Nabywca"},
    {"MemoRecipientTitle", "Odbiorca"},
};

bool isMarginScheme(int subtype)
{
    return subtype >= 3 && subtype <= 6;
}

} // namespace

// The base class is built before m_printSettings is set, so the delivery-month switch has to come
// from the parameter.
InvoiceEU::InvoiceEU(FakturyPrintSettings *printSettings, ADocumentItems *items,
                     std::unique_ptr<IKsefQrCode> ksefQr)
    : AInvoiceDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    // Ownership of the QR code object passes to the document; the local pointer is empty
    // afterwards.
    setKsefQrCode(std::move(ksefQr));
    setDefaults();
}

InvoiceEU::InvoiceEU(FakturyPrintSettings *printSettings, const QString &number,
                     ADocumentItems *items, const QString &vendorIdent,
                     const QString &purchaserIdent, const QString &recipientIdent,
                     const DocumentHeader &header, const Signature &signature,
                     std::unique_ptr<IKsefQrCode> ksefQr)
    : AInvoiceDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, items,
                       vendorIdent, purchaserIdent, signature, header, recipientIdent)
    , m_printSettings(printSettings)
{
    setKsefQrCode(std::move(ksefQr));
    setDefaults();
}

InvoiceEU::~InvoiceEU() = default;

void InvoiceEU::setDefaults()
{
    switchDateCollection = true;
    // The options taken here are a first state; prepare reads them again right before printing.
    setPrintOptions(documentPrintOptions(m_printSettings));
}

bool InvoiceEU::extraNetGross() const
{
    return m_printSettings && m_printSettings->isPrintExtraNetGross();
}

void InvoiceEU::setTranslatedLabels(Report &report, int subtype, int language)
{
    // Language 0 is Polish. The note goes out twice, in Polish and in the chosen language, and for
    // a Polish printout both variables get the same text.
    report.setStringVariable(QStringLiteral("sPodtyp"),
                             DocumentTypes::subtypePrintNote(subtype, 0));
    report.setStringVariable(QStringLiteral("sPodtypTranslate"),
                             DocumentTypes::subtypePrintNote(subtype, language));
    for (const auto &t : translatedTerms)
        report.setStringVariable(QString::fromLatin1(t.variable), getPrintTerm(t.term, language));
    // The variables above are filled for Polish too; here the captions are replaced as well, so
    // that each word appears once.
    if (language == 0) {
        for (const auto &caption : polishCaptions)
            report.setMemoText(QString::fromLatin1(caption.object),
                               QString::fromUtf8(caption.polish), false);
        // The amount in words is printed in Polish once.
        report.setVisible(QStringLiteral("LabelInWordsTranslated"), false);
        report.setVisible(pn::MemoSummaryInWords, false);
    }
    report.setMemoText(QStringLiteral("LabelOrderTranslated"), getPrintTerm(45, language), true);
    // The order label needs both an order reference on the invoice and a term in the chosen
    // language. A reference of blanks counts as none, and an empty term hides the label instead of
    // leaving a blank one.
    report.setVisible(QStringLiteral("LabelOrderTranslated"),
                      !m_header.getOrderReference().trimmed().isEmpty()
                          && !getPrintTerm(45, language).trimmed().isEmpty());
}

void InvoiceEU::applyColumnLayout(Report &report, int subtype)
{
    report.setVisible(pn::lblRabat, m_items->hasDiscount());
    report.setVisible(pn::edtOpis, m_printSettings && m_printSettings->isPrintWareDescription()
                                       && m_items->hasDescription());
    // The starting values serve the subtypes outside 3 to 7. With the extra switch off, subtype 0
    // shows everything except the gross price and the subtype label; turning it on adds the gross
    // price and drops the DataStawkiVAT band.
    bool vat = true, vatAmount = true, netPrice = true, netValue = true;
    bool grossPrice = extraNetGross(), grossValue = true;
    bool summary = !extraNetGross();
    bool subtypeLabel = subtype != 0;
    // Under the margin scheme only gross columns appear, whatever the extra switch says, so
    // neither the VAT nor the net is printed.
    if (isMarginScheme(subtype)) {
        vat = vatAmount = netPrice = netValue = summary = false;
        grossPrice = grossValue = subtypeLabel = true;
    } else if (subtype == 7) {
        // The reverse of the margin scheme: only the net price and net value remain of the amount
        // columns.
        vat = vatAmount = grossPrice = grossValue = summary = false;
        subtypeLabel = true;
    }
    report.setVisible(pn::lblVAT, vat);
    report.setVisible(pn::lblKwotaVAT, vatAmount);
    report.setVisible(pn::lblCenaNetto, netPrice);
    report.setVisible(QStringLiteral("lblWartNetto"), netValue);
    report.setVisible(pn::lblCenaBrutto, grossPrice);
    report.setVisible(QStringLiteral("lblWartBrutto"), grossValue);
    report.setVisible(QStringLiteral("DataStawkiVAT"), summary);
    report.setVisible(QStringLiteral("lblPodtypFaktury"), subtypeLabel);
}

void InvoiceEU::applyLanguageWidths(Report &report, int subtype, int language)
{
    // Widths follow the length of the captions in each language; languages not named here share
    // the last value of each choice.
    const bool czech = language == dlCzech;
    const bool french = language == dlFrench;
    const bool german = language == dlGerman;
    report.setWidth(QStringLiteral("lblWartBrutto"), czech ? 70 : french ? 78 : 74);
    report.setWidth(pn::lblCenaBrutto, czech ? 74 : 70);
    report.setWidth(pn::lblVAT, czech ? 50 : 40);
    const bool scheme = subtype >= 3 && subtype <= 7;
    // For German and Czech the width also depends on the layout: the extra gross price column
    // widens it, but subtypes 3 to 7 ignore that switch. German with subtype 0 and the switch on
    // gives 140, German with subtype 4 gives 115, and French stays at 70.
    int wtym = 70;
    if (german)
        wtym = scheme ? 115 : (extraNetGross() ? 140 : 115);
    else if (czech)
        wtym = scheme ? 119 : (extraNetGross() ? 148 : 119);
    report.setWidth(QStringLiteral("lblWTym"), wtym);
    report.setWidth(QStringLiteral("lblNazwa"), czech ? 108 : french ? 100 : 120);
}

void InvoiceEU::fillInvoiceEU(Report &report)
{
    // Language and subtype are read once, so texts, columns and widths all follow the same pair.
    const int language = getLanguage();
    const int subtype = m_items->getDocumentTypes().subtype;
    const bool dateAtTerm = m_printSettings && m_printSettings->isPrintDateAtPaymentTerm();
    setTranslatedLabels(report, subtype, language);
    // A heading of the same word twice says nothing more: Polish prints it once.
    if (getPrintTerm(6, language) == getPrintTerm(6, 0))
        report.setMemoText(pn::Memo6, getPrintTerm(6, 0), false);
    // The widths are set after the columns, but do not depend on what was hidden: hidden columns
    // get a width as well.
    applyColumnLayout(report, subtype);
    applyLanguageWidths(report, subtype, language);
    report.setStringVariable(QStringLiteral("dDataWystawienia"),
                             formatDateDots(m_header.getIssueDate()));
    report.setStringVariable(QStringLiteral("sDataWykonaniaUsl"), m_header.getSaleDateText());
    report.setStringVariable(QStringLiteral("sDataPlatnosci"),
                             m_header.getPaymentTerm(dateAtTerm, true, language));
    report.setStringVariable(QStringLiteral("sMiejsce"), m_header.getPlaceOfIssue());
    report.setStringVariable(QStringLiteral("sForma"), m_header.getPaymentForm(language));
    // The template counts languages from one lower than the code, so Polish, 0 here, arrives as
    // -1.
    report.setIntVariable(QStringLiteral("iJezyk"), language - 1);
    report.setIntVariable(QStringLiteral("iTypFaktury"), subtype);
    // The reverse charge note depends on the print setting alone, not on the subtype; without
    // settings it stays off.
    report.setBoolVariable(QStringLiteral("bPodatek"),
                           m_printSettings && m_printSettings->isPrintReverseChargeNote());
    fillBankAccounts(&report, true);
    report.setStringVariable(QStringLiteral("sNaglowek"), duplicateText());
}

std::pair<bool, QString> InvoiceEU::prepare(int outputMode, int pdfKind)
{
    // The settings may have changed since the document was created, so the options are taken anew
    // for each printout.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxInvoiceEU;
    steps.fileNamePrefix = QStringLiteral("Faktura_");
    // The step uses this document through its pointer, so the document must exist for as long as
    // the step can run.
    steps.fillOwn = [this](Report &report) {
        fillInvoiceEU(report);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}

/*
 * Stores and prints the export invoice, adding weight, delivery terms and language to what the
 * base class handles. The constructors fix the document type and choose the table, so the
 * pro-forma flag must already be set in the items. Two column hooks carry the extra values to and
 * from a database row. For printing, prepare() passes a callback to prepareDocumentPrintout(), and
 * fillExport() then sets layout, labels and values from the header, the items and the print
 * settings, which may be null.
 */
#include "InvoiceExport.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "TFormReports.h"

#include <Converter.h>
#include <Dictionary.h>
#include <PrintoutNames.h>

namespace pn = PrintoutNames;

namespace {

// The text variables of the export layout and their terms of the print-term dictionary.
const struct
{
    const char *variable;
    // Terms are counted from 0, so 0 is an ordinary entry and not a mark for a missing one.
    int term;
} translatedTerms[] = {
    {"sWagaPaczki", 0},
    {"sCenaBrutto", 1},
    {"sCenaNetto", 2},
    {"sDataDostawyUslugi", 3},
    {"sDataMiejscWyst", 4},
    {"sFaktura", 6},
    {"sFormaTerminPlatnosci", 7},
    {"sIloscTowaru", 8},
    {"sKrajPoch", 9},
    {"sLP", 11},
    {"sNazwaTowaru", 15},
    {"sPodatekOdWartosci", 24},
    {"sRazemT", 31},
    {"sTaryfaCelna", 35},
    {"sVATT", 37},
    {"sWartoscBrutto", 38},
    {"sWarunkiDostawy", 40},
    {"sKontoT", 61},
};

} // namespace

// The flag comes from the parameter because the base class is initialised before m_printSettings.
InvoiceExport::InvoiceExport(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : AMainDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    setDefaults();
}

InvoiceExport::InvoiceExport(FakturyPrintSettings *printSettings, const QString &number,
                             ADocumentItems *items, const QString &vendorIdent,
                             const QString &purchaserIdent, const QString &recipientIdent,
                             const DocumentHeader &header, const Signature &signature,
                             const QString &weight, const QString &terms)
    : AMainDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, vendorIdent,
                    purchaserIdent, recipientIdent, header, signature, items)
    , m_printSettings(printSettings)
    , m_weight(weight)
    , m_terms(terms)
{
    setDefaults();
}

InvoiceExport::~InvoiceExport() = default;

void InvoiceExport::setDefaults()
{
    // This is a reference into the items object, so setting the type below changes what every
    // other user of these items sees.
    DocumentTypes &types = m_items->getDocumentTypes();
    // The table is chosen once, at construction: 4 for a pro-forma, otherwise 5. Changing proForma
    // later does not run this choice again.
    m_tableKind = types.proForma == 1 ? 4 : 5;
    m_currencyMode = 1;
    switchRecipient = true;
    switchSignatures = false;
    switchOrderReference = false;
    switchSaleMonth = false;
    switchEconomicEvent = false;
    switchExemption = false;
    types.type = 12;
    setPrintOptions(documentPrintOptions(m_printSettings));
}

bool InvoiceExport::save(bool ask)
{
    return saveDocument(ask);
}

bool InvoiceExport::load(const QString &number, bool showMessage)
{
    return loadDocument(number, showMessage);
}

// Being static, it has no m_tableKind to consult and looks in table 5 for any number;
// locateInList() does the same on the query.
bool InvoiceExport::exists(const QString &number, bool showMessage)
{
    return existsInTable(5, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

bool InvoiceExport::locateInList(const QString &number, bool showMessage)
{
    return locateInQuery(5, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

void InvoiceExport::writeKindColumns(DocumentRow &row, const DocumentRow &)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    // RODZAJ is written only for a pro-forma; a row of the export table gets no type from here.
    if (types.proForma == 1)
        row.set(QStringLiteral("RODZAJ"), types.type);
    row.set(QStringLiteral("JEZYK"), types.language);
    // Only the stored text is trimmed. The member keeps its outer spaces until the document is
    // loaded again.
    row.set(QStringLiteral("WARUNKI"), m_terms.trimmed());
    row.set(QStringLiteral("WAGA"), m_weight.trimmed());
}

void InvoiceExport::readKindColumns(const DocumentRow &row)
{
    // The language goes back into the items' document types, where writeKindColumns() takes it
    // from, while terms and weight return to the members.
    m_items->getDocumentTypes().language = row.integer(QStringLiteral("JEZYK"));
    m_terms = row.text(QStringLiteral("WARUNKI"));
    m_weight = row.text(QStringLiteral("WAGA"));
}

int InvoiceExport::stockDirection() const
{
    // The conditional applies to the whole test: 1 needs a document that affects stock and items
    // not yet taken from it. If either fails, the result is -1, not 0.
    return m_items->getDocumentTypes().affectsStock() && !m_items->isStockTaken() ? 1 : -1;
}

void InvoiceExport::applyColumnLayout(Report &report)
{
    // The description needs both the print setting and at least one item that has one; without
    // settings it is hidden.
    report.setVisible(pn::edtOpis, m_printSettings && m_printSettings->isPrintWareDescription()
                                       && m_items->hasDescription());
}

void InvoiceExport::setTranslatedLabels(Report &report, int language)
{
    for (const auto &t : translatedTerms)
        report.setStringVariable(QString::fromLatin1(t.variable), getPrintTerm(t.term, language));
}

void InvoiceExport::fillExport(Report &report)
{
    const int language = getLanguage();
    // Without settings the date is not asked for at the payment term.
    const bool dateAtTerm = m_printSettings && m_printSettings->isPrintDateAtPaymentTerm();
    applyColumnLayout(report);
    setTranslatedLabels(report, language);
    fillBankAccounts(&report, false);
    // Dates are passed as ready text, so their format is decided here or in the header and not by
    // the template.
    report.setStringVariable(QStringLiteral("dDataWystawienia"),
                             formatDateDots(m_header.getIssueDate()));
    report.setStringVariable(QStringLiteral("sDataWykonaniaUsl"), m_header.getSaleDateText());
    report.setStringVariable(QStringLiteral("sDataPlatnosci"),
                             m_header.getPaymentTerm(dateAtTerm, true, language));
    report.setStringVariable(QStringLiteral("sMiejsce"), m_header.getPlaceOfIssue());
    report.setStringVariable(QStringLiteral("sForma"), m_header.getPaymentForm(language));
    report.setStringVariable(QStringLiteral("sWaga"), m_weight);
    report.setStringVariable(QStringLiteral("sWarunki"), m_terms);
    // The report's language index is one lower than the document's: 1 becomes 0, and 0 becomes -1.
    report.setIntVariable(QStringLiteral("iJezyk"), language - 1);
    report.setBoolVariable(QStringLiteral("bPodatek"),
                           m_printSettings && m_printSettings->isPrintReverseChargeNote());
}

std::pair<bool, QString> InvoiceExport::prepare(int outputMode, int pdfKind)
{
    // Options are taken from the settings again, so a change made after construction still reaches
    // this printout.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxInvoiceExport;
    steps.fileNamePrefix = QStringLiteral("Faktura_");
    // The callback captures this, so the document must stay alive until prepareDocumentPrintout()
    // has run it.
    steps.fillOwn = [this](Report &report) {
        fillExport(report);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}

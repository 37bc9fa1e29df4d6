/*
 * Turns the issue tab's current values into one document object. createDocument has
 * createDocumentOfKind read the tab, build the header and signature and choose a class by type
 * code and correction flag, then marks the result when it re-saves the loaded document. The tab is
 * read anew on each call, so two calls can give different documents if a control changed between
 * them. The caller's DocumentTypes is both input and output: its type selects the class, while its
 * language and sometimes its subtype are written on the way.
 */
#include "DocumentFactoryByType.h"

#include "IIssueTabState.h"

#include <AdvanceItems.h>
#include <AdvancedSettingsLogic.h>
#include <DocumentHeader.h>
#include <DocumentItems.h>
#include <DocumentTypes.h>
#include <FakturyPrintSettings.h>
#include <LegacyAdvanceInvoice.h>
#include <LegacyRrInvoice.h>
#include <MainDocument.h>
#include <Purchaser.h>
#include <QrCodePayment.h>
#include <QrCodeKsef.h>
#include <KsefSettings.h>
#include <IConfiguration.h>
#include <IniFile.h>
#include <Signature.h>

#include <Bill.h>
#include <BillCorrection.h>
#include <GoodsDelivery.h>
#include <Invoice.h>
#include <InvoiceAdvance.h>
#include <InvoiceCorrection.h>
#include <InvoiceEU.h>
#include <InvoiceEUCorrection.h>
#include <InvoiceExport.h>
#include <InvoiceGB.h>
#include <InvoiceIE.h>
#include <InvoiceRR.h>
#include <InvoiceRRCorrection.h>
#include <Order.h>
#include <PurchaseInvoice.h>
#include <Receipt.h>
#include <Rechnung.h>

#include <memory>

namespace {

// Type codes that share Invoice and InvoiceCorrection. Both hasDocumentClass and
// createDocumentOfKind ask here, so a code added to this list reaches both at once.
bool isInvoiceFamily(int type)
{
    return type == 0 || type == 1 || type == 2 || type == 3 || type == 10;
}

} // namespace

DocumentFactoryByType::DocumentFactoryByType(IIssueTabState *tab,
                                             FakturyPrintSettings *printSettings,
                                             IConfiguration *configuration,
                                             AdvancedSettingsLogic *advancedSettings)
    : m_tab(tab)
    , m_printSettings(printSettings)
    , m_configuration(configuration)
    , m_advancedSettings(advancedSettings)
{}

// Answers from the kind record alone, without a tab or building anything. Apart from the invoice
// family, its codes are listed separately from the switch in createDocumentOfKind, so a kind added
// or removed there must be changed here too.
bool DocumentFactoryByType::hasDocumentClass(const DocumentTypes &types)
{
    const int type = types.type;
    if (isInvoiceFamily(type))
        return true;
    switch (type) {
    case 5:
    case 6:
    case 9:
    case 11:
    case 32:
    case 33:
    case 34:
    case 4:
    case 7:
    case 8:
    case 12:
    case 13:
    case 16:
        return true;
    // The one code whose answer depends on more than the type: country 1 without a correction
    // gives true, while country 3, or country 1 with a correction, gives false.
    case 31:
        return types.correctionKind == 0 && types.country >= 0 && types.country <= 2;
    default:
        return false;
    }
}

DocumentHeader DocumentFactoryByType::buildHeader() const
{
    const IssueHeaderValues v = m_tab->headerValues();
    // Without print settings the full delivery date is assumed, the opposite default to the page
    // numbers below.
    const bool saleMonth = m_printSettings && m_printSettings->isDeliveryMonthOnly();
    const bool pageNumbers = !m_advancedSettings || m_advancedSettings->isPrintPageNumber();
    // The cast to 16 bits loses nothing: the flags are 1, 2, 4 and 8, so their sum is at most 15;
    // TP with FP, for instance, gives 5.
    return DocumentHeader(v.placeOfIssue, v.paymentForm, v.paymentTerm, v.issueDate, v.paymentDate,
                          v.deliveryDate, v.orderReference, v.economicEvent, v.ledgerColumn,
                          v.registration, std::int16_t(v.jpkFlags), saleMonth, v.splitPayment,
                          v.printCollection, pageNumbers);
}

Signature DocumentFactoryByType::buildSignature() const
{
    const IssueSignatureValues v = m_tab->signatureValues();
    const QString blank = QStringLiteral(" ");
    // An empty seller signature is passed as one space, so Signature never gets an empty text
    // here.
    const QString issuedBy = v.sellerSignature.isEmpty() ? blank : v.sellerSignature;
    // Stays empty when the purchaser's name is not to be printed, but becomes one space when it is
    // to be printed and the field is empty. The two cases must stay distinct.
    QString receivedBy;
    if (v.printPurchaserName)
        receivedBy = v.purchaserSignature.isEmpty() ? blank : v.purchaserSignature;
    // Kind 0 goes with the memo's text and kind 1 with the picture's "id: name" text. With
    // comments off the kind stays 0 and the text empty; the extra text has its own switch and is
    // passed either way.
    int commentKind = 0;
    QString comment;
    if (v.commentsOn) {
        if (v.commentMemoVisible) {
            comment = v.commentText;
        } else {
            commentKind = 1;
            comment = v.commentImageText;
        }
    }
    const QString extra = v.extraTextOn ? v.extraText : QString();
    return Signature(issuedBy, receivedBy, commentKind, comment, extra,
                     m_tab->purchaserIdent().trimmed());
}

std::unique_ptr<IKsefQrCode> DocumentFactoryByType::ksefQrCode() const
{
    // Without a configuration there is no code, and the document constructors are handed the null
    // as it is.
    if (!m_configuration)
        return nullptr;
    IIniFile *ini = currentIniFile();
    return std::make_unique<QrCodeKsef>(
        m_configuration, KsefSettings(ini, m_configuration->getDataFolder()).environment(), ini);
}

QString DocumentFactoryByType::recipientIdent() const
{
    // An unticked recipient returns before any load, so no message can appear for it. A failed
    // load also ends in an empty ident, and the document is still built, without a recipient.
    const IssueKindValues kind = m_tab->kindValues();
    if (!kind.recipientOn)
        return QString();
    // The load tells a missing recipient (112) or a read failure (69) itself.
    Purchaser *recipient = new Purchaser();
    QString ident;
    if (recipient->load(kind.recipientIdent, true))
        ident = recipient->getIdent();
    // The object is released on both paths, after the ident has been copied out of it.
    recipient->release();
    return ident;
}

IMainDocument *DocumentFactoryByType::createDocument(DocumentTypes &types, int mode)
{
    Q_UNUSED(mode);
    IMainDocument *document = createDocumentOfKind(types);
    ADocumentItems *items = m_tab->documentItems();
    // The loaded document saved again under its own number keeps its party columns, and is
    // written only over the row it was loaded from.
    const QStringList parties = m_tab->loadedStoredParties();
    // The cast gives null both for a kind without a class and for a document not derived from
    // AMainDocument, so one check covers both.
    auto *stored = dynamic_cast<AMainDocument *>(document);
    // Both numbers are trimmed before comparing: loaded "12/A" and typed " 12/A " count as the
    // same document, while "13/A" gets no loaded state. The check for an empty loaded number keeps
    // two blank numbers from matching.
    if (stored && items && items->isStored() && !m_tab->loadedDocumentNumber().trimmed().isEmpty()
        && m_tab->documentNumber().trimmed() == m_tab->loadedDocumentNumber().trimmed()) {
        stored->setLoadedState(m_tab->loadedDocumentNumber(), m_tab->loadedDocumentVersion());
        // The tab's default implementation returns an empty list, so the size is checked before
        // the six entries are indexed.
        if (parties.size() == 6)
            stored->setStoredParties(
                {parties[0], parties[1], parties[2], parties[3], parties[4], parties[5]});
    }
    return document;
}

IMainDocument *DocumentFactoryByType::createDocumentOfKind(DocumentTypes &types)
{
    ADocumentItems *items = m_tab->documentItems();
    // Leaves before the kind record is touched, so without an item list its language and subtype
    // keep their values.
    if (!items)
        return nullptr;

    const IssueKindValues kind = m_tab->kindValues();
    const QString number = m_tab->documentNumber().trimmed();
    const QString vendor = m_tab->vendorIdent();
    const QString purchaser = m_tab->purchaserIdent();
    const DocumentHeader header = buildHeader();
    const Signature signature = buildSignature();
    const bool saleMonth = m_printSettings && m_printSettings->isDeliveryMonthOnly();

    // Clears a language left by an earlier call; only types 8 and 12 set another below. The
    // subtype is not reset here, so kinds other than 6, 8 and 34 keep the one they came with.
    types.language = 0;
    const int type = types.type;
    const bool correction = types.correctionKind != 0;
    IMainDocument *corrected = m_tab->correctionBase();
    const QString reason = kind.reasonOfCorrection;

    // Every constructor takes its own reference to the tab's list.
    if (isInvoiceFamily(type)) {
        // Corrections get the corrected document and the reason instead of vendor, purchaser and
        // recipient. As recipientIdent is called only in the argument lists of other constructors,
        // a correction never triggers the recipient load or its messages.
        if (correction)
            return new InvoiceCorrection(m_printSettings, number, items, header, signature,
                                         corrected, reason, kind.correctedKsefNumber,
                                         ksefQrCode());
        return new Invoice(
            m_printSettings, number, items, vendor, purchaser, signature, header, recipientIdent(),
            std::make_unique<QrCodePayment>(m_configuration, kind.qrCodePayment), ksefQrCode());
    }

    switch (type) {
    case 4:
        if (correction)
            return new BillCorrection(m_printSettings, number, items, header, signature, corrected,
                                      reason);
        return new Bill(m_printSettings, number, items, vendor, purchaser, recipientIdent(), header,
                        signature);
    case 5:
    case 9:
        // The legacy classes take the month-only flag itself, where the others take the print
        // settings.
        if (correction)
            return new InvoiceRRCorrectionLegacy(saleMonth, number, items, header, signature,
                                                 corrected, reason);
        return new InvoiceRRLegacy(saleMonth, number, items, vendor, purchaser, signature, header,
                                   recipientIdent());
    case 6:
    case 34: {
        // Set before the correction check, so a correction's kind record carries the subtype too.
        types.subtype = DocumentTypes::subtypeFromName(kind.invoiceAdvanceTypeText);
        if (correction)
            return new InvoiceCorrection(m_printSettings, number, items, header, signature,
                                         corrected, reason, kind.correctedKsefNumber,
                                         ksefQrCode());
        // Type 6 takes the legacy class whatever the tick box says; type 34 does so only with
        // ksefPattern on, and otherwise becomes an InvoiceAdvance.
        if (kind.ksefPattern || type == 6) {
            // Wraps the tab's list together with the total of the earlier advances, so the
            // document works on the wrapper and not on the list directly.
            auto *advanceItems = new advanceDocumentItems(items, kind.previousPaymentsAmount);
            auto *document = new InvoiceAdvanceLegacy(
                saleMonth, number, advanceItems, vendor, purchaser, signature, header,
                recipientIdent(), kind.chosenAdvanceNumber);
            document->setKsefQrCode(ksefQrCode());
            // Drops the reference held since creation; the document has taken its own, so the
            // wrapper lives as long as the document needs it.
            advanceItems->release();
            return document;
        }
        return new InvoiceAdvance(m_printSettings, number, items, vendor, purchaser,
                                  recipientIdent(), header, signature, kind.chosenAdvanceNumber);
    }
    case 7:
        // A receipt's correction uses the invoice correction class, but with an empty KSeF number
        // and no verification code.
        if (correction)
            return new InvoiceCorrection(m_printSettings, number, items, header, signature,
                                         corrected, reason, QString(), nullptr);
        // A receipt needs no customer; a blank field names none.
        return new Receipt(m_printSettings, number, items, vendor,
                           purchaser.trimmed().isEmpty() ? QString() : purchaser, recipientIdent(),
                           header, signature);
    case 8:
        types.language = DocumentTypes::languageFromName(kind.languageText);
        // Written on both branches, so unticking reverse charge turns an earlier 7 back into 0.
        types.subtype = kind.reverseCharge ? 7 : 0;
        if (correction)
            return new InvoiceEUCorrection(m_printSettings, number, items, header, signature,
                                           corrected, reason, kind.correctedKsefNumber,
                                           ksefQrCode());
        return new InvoiceEU(m_printSettings, number, items, vendor, purchaser, recipientIdent(),
                             header, signature, ksefQrCode());
    case 11:
        return new PurchaseInvoice(m_printSettings, number, items, vendor, purchaser, header);
    case 12:
        // Fixed for this kind; the tab's language choice is read only for type 8.
        types.language = 1;
        return new InvoiceExport(m_printSettings, number, items, vendor, purchaser,
                                 recipientIdent(), header, signature, kind.packageWeight,
                                 kind.conditionsOfDelivery);
    case 13:
        return new Order(m_printSettings, number, items, vendor, purchaser, recipientIdent(),
                         header, signature, kind.extraInformationForSeller, kind.orderTitle);
    case 16:
        return new GoodsDelivery(m_printSettings, number, kind.issueHeading, vendor, purchaser,
                                 items, signature, header, 1, kind.pricesOnPrintout);
    case 31:
        if (correction)
            return nullptr;
        // Chooses the class by country code: 0 gives InvoiceGB, 1 Rechnung and 2 InvoiceIE. None
        // of them is given a recipient.
        switch (types.country) {
        case 0:
            return new InvoiceGB(m_printSettings, number, items, vendor, purchaser, header,
                                 signature);
        case 1:
            return new Rechnung(m_printSettings, number, items, vendor, purchaser, header,
                                signature);
        case 2:
            return new InvoiceIE(m_printSettings, number, items, vendor, purchaser, header,
                                 signature);
        default:
            return nullptr;
        }
    case 32:
    case 33:
        if (correction)
            return new InvoiceRRCorrection(m_printSettings, number, items, header, signature,
                                           corrected, reason);
        // Signature comes before header here, as in Invoice and the legacy classes, while
        // InvoiceEU, Receipt and others take the header first.
        return new InvoiceRR(m_printSettings, number, items, vendor, purchaser, signature, header,
                             recipientIdent());
    default:
        return nullptr;
    }
}

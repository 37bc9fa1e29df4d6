#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class ADocumentItems;
class IMainDocument;
class Numeration;

// Fields of the issue tab that the issuing steps check, focus or reveal.
enum class IssueField {
    DocumentNumber,     // edtSetDocumentNr
    DocumentType,       // cbbDocumentType
    Vendor,             // cbbSetVendor
    ReasonOfCorrection, // edtReasonOfCorrection
    Purchaser,          // cbbSetPurchaser
    AmountPaidIn,       // edtAmountPaidIn
    TaxExemption,       // edtTaxExemption
    ExchangeRate        // edtExchangeRate
};

// The header values as the tab's controls hold them.
struct IssueHeaderValues
{
    QString placeOfIssue;         // edtSetPlaceOfIssue
    QString paymentForm;          // cbbSetPaymentForm
    QString paymentTerm;          // cbbSetPaymentDate
    QDate issueDate;              // dtSetDateOfIssue
    QDate paymentDate;            // dtSetPaymentDate
    QDate deliveryDate;           // dtSetDateOfDeliveryOrService
    QString orderReference;       // edtOrder
    QString economicEvent;        // cbbTaxEvent
    QString ledgerColumn;         // cbbTaxBookColumn
    QString registration;         // cbbRegistration (stored as SP_WYSYLKI)
    int jpkFlags = 0;             // getJpkFlags: 1 TP, 2 SW, 4 FP, 8 WEW (enabled and checked only)
    bool splitPayment = false;    // chkSplitPayment
    bool printCollection = false; // chkPrintCollection "Data odbioru"
};

// The signature and comment controls as the tab holds them.
struct IssueSignatureValues
{
    QString sellerSignature;         // cbbSellerSignature
    bool printPurchaserName = false; // chkPrintPurchaserName
    QString purchaserSignature;      // edtPurchaserSignature
    bool commentsOn = false;         // chkComments checked and enabled
    bool commentMemoVisible = true;  // edtComments visible (else the picture is the comment)
    QString commentText;             // edtComments
    QString commentImageText;        // cbpCommentImages "id: name"
    bool extraTextOn = false;        // chkExtraText
    QString extraText;               // edtExtraText
};

// What the document kinds take from the tab beyond header, signature and parties.
struct IssueKindValues
{
    bool recipientOn = false;          // chkRecipient
    QString recipientIdent;            // cbbSetRecipient
    QString reasonOfCorrection;        // edtReasonOfCorrection
    QString correctedKsefNumber;       // edtKsefNo
    QString chosenAdvanceNumber;       // the earlier advance the edited one continues
    double previousPaymentsAmount = 0; // total of the earlier advances of the chain
    bool ksefIntegration = false;      // chkKsefIntegration
    bool qrCodePayment = false;        // ckbQrCodePayment
    bool ksefPattern = false;          // ckbKsefPattern
    QString invoiceAdvanceTypeText;    // cbbInvoiceAdvanceType
    QString languageText;              // cbbLanguage
    bool reverseCharge = false;        // chkReverseCharge
    QString packageWeight;             // edtPackageWeight
    QString conditionsOfDelivery;      // edtConditionsOfDelivery
    QString extraInformationForSeller; // memoExtraInformationForSeller
    QString orderTitle;                // cbbOrder
    QString issueHeading;              // cbbIssue
    bool pricesOnPrintout = false;     // chkPrices
};

// What issuing needs of the issue tab: the values of its controls, the edited item list and
// the tab's own steps (applying a customer, proposing a number, clearing the tab). The issue
// tab implements it; the issuing steps never touch its controls otherwise.
class IIssueTabState
{
public:
    virtual ~IIssueTabState() = default;

    // The edited document's item list (POZYCJE of the scratch database) with its
    // DocumentTypes, currency, paid amount and stored flag.
    virtual ADocumentItems *documentItems() = 0;

    // The text of edtSetDocumentNr as typed.
    virtual QString documentNumber() const = 0;
    // The idents shown in cbbSetVendor and cbbSetPurchaser.
    virtual QString vendorIdent() const = 0;
    virtual QString purchaserIdent() const = 0;

    // A required field filled (blank after trimming is missing; a hidden control passes);
    // on failure shows the message and puts the focus on the field.
    virtual bool checkRequiredField(IssueField field, int messageNumber) = 0;
    virtual void focusField(IssueField field) = 0;

    // The correction page "Dane korekty" (TabMainCorrection) is visible.
    virtual bool isCorrectionPageVisible() const = 0;
    // "drukuj NIP nabywcy" (chkPurchaserNIP).
    virtual bool printPurchaserNip() const = 0;
    // The entries of cbbSetPurchaser (entry 0 is "-- wszyscy --" while a group is chosen).
    virtual int purchaserEntryCount() const = 0;
    // Selects the entry and applies it as a changed customer (changeWystawNabywca, forced).
    virtual void selectPurchaserEntry(int index) = 0;

    // btnConfirmItemClick: confirms the edited item row.
    virtual void confirmItemRow() = 0;
    // edtAmountPaidInExit: stores the typed advance amount in the item list; false, told to
    // the user naming the field, when the text is not one amount.
    virtual bool applyAmountPaidIn() = 0;
    // The text of edtExchangeRate.
    virtual QString exchangeRateText() const = 0;
    // The text of cbbCurrency.
    virtual QString currencyText() const = 0;
    // Exemption basis: "Umieść podstawę na fakturze" (cbTaxExemptionVisibility), the item
    // index of cbbTaxExemption and the text of edtTaxExemption.
    virtual bool exemptionOnInvoice() const = 0;
    virtual int exemptionTypeIndex() const = 0;
    virtual QString exemptionText() const = 0;
    // Shows the page "Podstawa zwolnienia" (tsTaxExemption) of PageControl2.
    virtual void showExemptionPage() = 0;

    virtual IssueHeaderValues headerValues() const = 0;
    virtual IssueSignatureValues signatureValues() const = 0;
    virtual IssueKindValues kindValues() const = 0;
    // The stored document a correction corrects (loaded by the correction steps), or null.
    virtual IMainDocument *correctionBase() const = 0;

    // Number of the stored document loaded for editing.
    virtual QString loadedDocumentNumber() const = 0;
    // The party columns of the loaded document's row (live parties and their one-off
    // copies), so that its re-save keeps naming them; empty texts for a new document.
    virtual QStringList loadedStoredParties() const { return {}; }
    // What the loaded document's stored row held when it was loaded (or last saved here), so
    // that its save writes only over that row unchanged; empty when not known.
    virtual QString loadedDocumentVersion() const { return {}; }
    virtual void setLoadedDocumentVersion(const QString &) {}
    // Numbers of the goods-issue notes whose items the edited invoice took.
    virtual QStringList loadedWzNumbers() const = 0;
    virtual void clearLoadedWzNumbers() = 0;
    // Image id of the loaded document's comment picture, 0 for none.
    virtual int loadedCommentImageId() const = 0;
    virtual void setLoadedCommentImageId(int id) = 0;
    // The id of the comment picture the tab uses now: 0 when chkComments is unchecked or
    // the picture group gbImageControls is hidden, else the id in cbpCommentImages' text.
    virtual int commentImageIdInUse() const = 0;

    // "Odśwież po zapisie" (chkRefreshAfterSave).
    virtual bool refreshAfterSave() const = 0;
    // btnNewClick: clears the tab for the next document.
    virtual void clearForNextDocument() = 0;
    virtual void updatePaidInAndKsefPattern() = 0;
    // The program-wide numbering scheme object of the applied issuer.
    virtual Numeration &currentNumeration() = 0;
    virtual void setAutoNumber(bool on) = 0;
    // edtSetDocumentNr holds the number the scheme proposed (not one the user typed over it).
    virtual bool isProposedNumber() const = 0;
    // Shows the number a save gave the document in place of the proposal that another
    // workstation stored meanwhile, so the printout carries it.
    virtual void showSavedNumber(const QString &number) = 0;
    // The key every save of the typed document writes with it, by which a save whose commit
    // was never answered is found; a new one for each new document.
    virtual QString saveKey() const { return {}; }
    virtual void renewSaveKey() {}
    // Computes the number for issuer, customer, kind and issue date and shows it.
    virtual void refreshDocumentNumber(bool force) = 0;
    // A new document's dates that the program set as today's on an earlier day become
    // today's (and the proposed number that of the new date's period); dates the user chose
    // and a stored document's dates stay.
    virtual void followCalendar() {}

    // KSeF: the settings' mode list shows "Tryb łączony", and the edited document may become
    // an e-invoice.
    virtual bool isKsefCombinedMode() const = 0;
    virtual bool isKsefDocumentKind() const = 0;
    // The issue tab is the shown page of the main window.
    virtual bool isIssueTabShown() const = 0;
    // Enables or disables Save, Preview, Print, PDF and Print+PDF while a command runs.
    virtual void setOutputCommandsEnabled(bool enabled) = 0;
};

/*
 * Lets the issue pipeline run without a window by answering its questions about the tab from
 * public fields. Most overrides hand a field straight back, while some write to one, so a test
 * sets fields before a run and reads the same fields afterwards to see what the pipeline did. The
 * item rows and the kind record are not held here but in the list behind items, which has to be
 * set before a call that reaches through it. The Numeration is a real one held by value, and a
 * test loads a scheme into it before it expects numbers.
 */
#pragma once

#include <IIssueTabState.h>

#include <DocumentItems.h>
#include <MessageCatalogue.h>
#include <Numeration.h>

#include <QString>
#include <QStringList>

#include <functional>

// The issue tab as the pipeline sees it: plain values a test sets, the edited items in the
// scratch table POZYCJE, and counters of the tab's own steps.
class FakeTab : public IIssueTabState
{
public:
    ADocumentItems *documentItems() override { return items; }
    QString documentNumber() const override { return number; }
    QString vendorIdent() const override { return vendor; }
    QString purchaserIdent() const override { return purchaser; }
    // Picks the text behind the field and fails when nothing but white space is in it, so a number
    // of two blanks counts as not filled in. A failure shows the message the caller named and
    // records the field in focused, which stands for moving the cursor there.
    bool checkRequiredField(IssueField field, int messageNumber) override
    {
        QString text;
        switch (field) {
        case IssueField::DocumentNumber:
            text = number;
            break;
        case IssueField::DocumentType:
            text = typeName;
            break;
        case IssueField::Vendor:
            text = vendor;
            break;
        case IssueField::ReasonOfCorrection:
            text = kind.reasonOfCorrection;
            break;
        case IssueField::Purchaser:
            text = purchaser;
            break;
        // Fields without a value in this class pass, because "x" is never blank.
        default:
            text = QStringLiteral("x");
        }
        if (!text.trimmed().isEmpty())
            return true;
        showNumberedMessage(messageNumber);
        focused = field;
        return false;
    }
    void focusField(IssueField field) override { focused = field; }
    bool isCorrectionPageVisible() const override { return correctionPageVisible; }
    bool printPurchaserNip() const override { return purchaserNip; }
    int purchaserEntryCount() const override { return int(purchaserEntries.size()); }
    // The index must lie between 0 and purchaserEntryCount() - 1. The chosen entry replaces
    // purchaser, so later calls of purchaserIdent() return it.
    void selectPurchaserEntry(int index) override { purchaser = purchaserEntries.at(index); }
    void confirmItemRow() override
    {
        // Counted before the hook runs, so a nested save started from onConfirm that got this far
        // would raise the count to 2.
        ++confirms;
        if (onConfirm)
            onConfirm();
    }
    bool applyAmountPaidIn() override
    {
        items->setPaid(amountPaidIn);
        return true;
    }
    QString exchangeRateText() const override { return exchangeRate; }
    QString currencyText() const override { return currency; }
    bool exemptionOnInvoice() const override { return exemptionOn; }
    int exemptionTypeIndex() const override { return exemptionType; }
    QString exemptionText() const override { return exemption; }
    void showExemptionPage() override { exemptionPageShown = true; }
    IssueHeaderValues headerValues() const override { return header; }
    IssueSignatureValues signatureValues() const override { return signature; }
    IssueKindValues kindValues() const override { return kind; }
    IMainDocument *correctionBase() const override { return corrected; }
    QString loadedDocumentNumber() const override { return loadedNumber; }
    QStringList loadedWzNumbers() const override { return wzNumbers; }
    void clearLoadedWzNumbers() override { wzNumbers.clear(); }
    int loadedCommentImageId() const override { return loadedImage; }
    void setLoadedCommentImageId(int id) override { loadedImage = id; }
    int commentImageIdInUse() const override { return imageInUse; }
    bool refreshAfterSave() const override { return refreshAfter; }
    // Empties the shared item list but leaves number, purchaser and the other fields as they are.
    // A test that needs the rows after a save turns refreshAfter off.
    void clearForNextDocument() override
    {
        ++clears;
        items->clear();
    }
    void updatePaidInAndKsefPattern() override {}
    Numeration &currentNumeration() override { return numeration; }
    void setAutoNumber(bool on) override { autoNumber = on; }
    bool isProposedNumber() const override { return proposed; }
    void showSavedNumber(const QString &saved) override { number = saved; }
    void refreshDocumentNumber(bool force) override
    {
        // Works the number out anew on each call, whatever force says, from the kind record, the
        // issue date, the customer and the issuer.
        number = numeration.numberForDate(items->getDocumentTypes(), header.issueDate, purchaser,
                                          vendor);
    }
    bool isKsefCombinedMode() const override { return ksefCombined; }
    bool isKsefDocumentKind() const override { return ksefKind; }
    bool isIssueTabShown() const override { return true; }
    void setOutputCommandsEnabled(bool enabled) override { commandsEnabled = enabled; }

    bool ksefCombined = false;
    bool ksefKind = false;
    // Borrowed, not owned. Copying a FakeTab copies this pointer, so both copies work on one list
    // of rows, while the Numeration and the plain values become separate.
    ADocumentItems *items = nullptr;
    QString number = QStringLiteral("1/03/2026");
    QString typeName = QStringLiteral("faktura");
    QString vendor = QStringLiteral("V1");
    QString purchaser = QStringLiteral("K1");
    QStringList purchaserEntries;
    bool correctionPageVisible = false;
    bool purchaserNip = false;
    double amountPaidIn = 0.0;
    QString exchangeRate = QStringLiteral("1,0000");
    QString currency = QStringLiteral("PLN");
    bool exemptionOn = false;
    int exemptionType = 0;
    QString exemption;
    bool exemptionPageShown = false;
    IssueHeaderValues header;
    IssueSignatureValues signature;
    IssueKindValues kind;
    IMainDocument *corrected = nullptr;
    QString loadedNumber;
    QStringList wzNumbers;
    int loadedImage = 0;
    int imageInUse = 0;
    bool refreshAfter = true;
    Numeration numeration;
    bool autoNumber = false;
    bool proposed = false;
    bool commandsEnabled = true;
    int confirms = 0;
    int clears = 0;
    // ExchangeRate is not a field checkRequiredField can fail here, so a different value shows
    // that some step moved the focus.
    IssueField focused = IssueField::ExchangeRate;
    // Empty unless a test sets it; confirmItemRow checks that first, as calling an empty
    // std::function throws.
    std::function<void()> onConfirm;
};

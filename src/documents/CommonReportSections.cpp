/*
 * Fills a print template with the data of one document, section by section: page background,
 * header, parties, items, comments and two QR codes. fillReport runs the sections in turn, and
 * each one reads the document's members, loads the vendor, purchaser or picture it needs afresh,
 * and passes texts, pictures and visibility to the report by object name. The switch members tell
 * which optional objects a kind of document has, so a section leaves objects alone when their
 * switch is off. The QR code makers have to be set before fillReport runs, since without one its
 * section does nothing. fillBankAccounts stands apart from fillReport and needs a call of its own.
 */
#include "MainDocument.h"
#include "PrintoutNames.h"

#include <Bank.h>
#include <Converter.h>
#include <Dictionary.h>
#include <ILogging.h>
#include <ImageHandler.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <Vendor.h>
#include <TableIndex.h>
#include <Weakmethods.h>

#include <algorithm>
#include <iterator>

#include <QFile>

namespace pn = PrintoutNames;

namespace {

// The number of the payment QR code's account: digits and letters only, as a banking
// application reads it.
QString plainAccountNumber(const QString &number)
{
    // Spaces go from every position, so "12 3456 7890" becomes "1234567890"; trimmed then takes
    // other whitespace, such as a tab or line break, off the two ends.
    QString plain = number;
    plain.remove(u' ');
    return plain.trimmed();
}

} // namespace

// Takes ownership of the maker. The flag follows the pointer, so passing null switches the section
// off again: fillReportPaymentQr then returns before it touches the report.
void AMainDocument::setPaymentQrCode(std::unique_ptr<IPaymentQrCode> maker)
{
    // The move empties maker, so the flag below has to be taken from the member and not from the
    // parameter.
    m_paymentQrCode = std::move(maker);
    m_hasPaymentQr = m_paymentQrCode != nullptr;
}

// Works as setPaymentQrCode does, for the code that fillReportKsefQr prints; a null maker turns
// that section off.
void AMainDocument::setKsefQrCode(std::unique_ptr<IKsefQrCode> maker)
{
    m_ksefQrCode = std::move(maker);
    m_hasKsefQr = m_ksefQrCode != nullptr;
}

void AMainDocument::fillReport(IReport &report)
{
    fillReportPage(report);
    fillReportHeader(report);
    fillReportParties(report);
    fillReportItems(report);
    fillReportComments(report);
    fillReportPaymentQr(report);
    fillReportKsefQr(report);
}

// Puts a stored picture into a picture object. A number below 1, a picture that does not load and
// a missing stream all end in the same call with null, so the object is set on each path and
// callers may pass 0 for "no picture".
void AMainDocument::setReportPicture(IReport &report, const QString &objectName, int pictureNumber)
{
    ImageHandler picture;
    if (pictureNumber >= 1 && picture.load(pictureNumber)) {
        if (QIODevice *stream = picture.getStream()) {
            report.setPicture(objectName, stream);
            return;
        }
    }
    report.setPicture(objectName, nullptr);
}

// Sets the page background from the vendor's settings. Each path sets it, to null where the vendor
// does not load, prints no background or has no usable picture, so a reused report is not left
// with the background of an earlier document.
void AMainDocument::fillReportPage(IReport &report)
{
    Vendor vendor;
    if (!vendor.load(m_vendorIdent, false) || !vendor.printsBackground()) {
        report.setBackgroundPicture(pn::ReportPage, nullptr);
        return;
    }
    ImageHandler picture;
    QIODevice *stream = nullptr;
    if (vendor.getBackgroundImage() >= 1 && picture.load(vendor.getBackgroundImage()))
        stream = picture.getStream();
    report.setBackgroundPicture(pn::ReportPage, stream);
}

// Builds the number line, the dates and payment lines and the notes at the top of the printout.
// Texts are set even when empty, which clears what the template held, while the pro-forma text is
// set only when its section is shown.
void AMainDocument::fillReportHeader(IReport &report)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    QString number;
    // Type 16 prints its bare number. For the others the words are put in front one after another,
    // so the last one added stands first: number 5 of type 3 as a pro-forma reads "pro-forma
    // wewnętrzna nr 5".
    if (types.type == 16) {
        number = m_number;
    } else {
        number = QStringLiteral("nr ") + m_number;
        if (types.type == 3)
            number = QStringLiteral("wewnętrzna ") + number;
        if (types.proForma == 1)
            number = QStringLiteral("pro-forma ") + number;
    }
    report.setMemoText(pn::MemoNumber, number, true);

    const bool proForma = types.proForma == 1;
    report.setVisible(pn::ReportExtendedText, proForma);
    if (proForma)
        report.setMemoText(pn::MemoExtendedText,
                           QStringLiteral("Dokument nie jest fakturą i nie został wystawiony w "
                                          "związku z zaistnieniem obowiązku podatkowego VAT."),
                           true);
    report.setMemoText(pn::MemoNaglowek, duplicateText(), true);

    // The payment form goes out as stored: a form such as "karta - terminal" is no date.
    // A part left empty (no place of issue, no payment term) leaves no lone comma behind.
    const auto joined = [](const QString &first, const QString &second) -> QString {
        // With one part empty the plain sum is the other part, and with both empty it is an empty
        // text, so one test covers the three cases.
        if (first.isEmpty() || second.isEmpty())
            return first + second;
        return first + QStringLiteral(", ") + second;
    };
    const QString issueLine
        = joined(formatDateDots(m_header.getIssueDate()), m_header.getPlaceOfIssue());
    // Rows of the oldest generation may hold no sale date: print none rather than zeros.
    const QString saleLine
        = m_header.getSaleDate().isValid() ? m_header.getSaleDateText() : QString();
    const QString paymentLine
        = joined(m_header.getPaymentForm(0),
                 m_header.getPaymentTerm(m_printOptions.dateAtPaymentTerm, true, 0));
    // The two line breaks stay even when a line is empty, so a missing sale date leaves a blank
    // second line and the payment line remains the third.
    report.setMemoText(pn::MemoHeaderDates, issueLine + u'\n' + saleLine + u'\n' + paymentLine,
                       true);
    // Templates that print the three lines apart (receipt, order) read them one by one.
    report.setMemoText(pn::MemoDataWystawienia, issueLine, true);
    report.setMemoText(pn::MemoDataDostawy, saleLine, true);
    report.setMemoText(pn::MemoFormaPlatnosci, paymentLine, true);

    // The split payment notice replaces the note of the subtype and is not added to it, so this
    // assignment has to come first.
    QString note = DocumentTypes::subtypePrintNote(types.subtype, 0);
    if (allowsSplitPayment() && m_header.getSplitPayment())
        note = QStringLiteral("MECHANIZM PODZIELONEJ PŁATNOŚCI");
    report.setMemoText(pn::MemoPodtyp, note, true);

    // Where the document does not allow the collection date, the object is not touched and keeps
    // the state the template gave it.
    if (allowsDateCollection())
        report.setVisible(pn::MemoDatePrintCollection, m_header.getDateCollection());
    report.setVisible(pn::MemoPage, m_header.printsPageNumbers());
}

// Fills in the seller, the purchaser and, where switchRecipient is on, the recipient. Vendor and
// purchaser texts are set whatever they hold; the recipient's are set only when there is one to
// show.
void AMainDocument::fillReportParties(IReport &report)
{
    const int language = getLanguage();
    Vendor vendor;
    vendor.load(m_vendorIdent, false);
    report.setMemoText(pn::MemoSellerBoldData, vendor.getPrintName(), true);
    report.setMemoText(pn::MemoSellerData, vendor.getDetailsBlock(language, false), true);
    // A picture the vendor does not want printed is passed as number 0, which setReportPicture
    // turns into an empty object.
    setReportPicture(report, pn::PictureSignatureSeller,
                     vendor.printsSignature() ? vendor.getSignatureImage() : 0);
    setReportPicture(report, pn::PictureLogoSeller,
                     vendor.printsLogo() ? vendor.getLogoImage() : 0);
    // The logo stands at 518 in the usual header and at the left edge in the mirrored one; both
    // values are written, so the position does not depend on the previous printout.
    report.setLeft(pn::PictureLogoSeller, m_printOptions.mirroredHeader ? 0 : 518);

    Purchaser purchaser;
    purchaser.load(m_purchaserIdent, false);
    report.setMemoText(pn::MemoPurchaserBoldData, purchaser.getNameLine(), true);
    report.setMemoText(pn::MemoPurchaserData,
                       purchaser.getDetailsBlock(m_printOptions.printSwift, language, true), true);

    if (switchRecipient) {
        Purchaser recipient;
        // The ident is tested first, so a blank one does not reach load. A recipient that cannot
        // be loaded is treated like none, and its three objects below are hidden.
        const bool shown
            = !m_recipientIdent.trimmed().isEmpty() && recipient.load(m_recipientIdent, false);
        if (shown) {
            report.setMemoText(pn::MemoRecipientBoldData, recipient.getNameLine(), false);
            report.setMemoText(pn::MemoRecipientData,
                               recipient.getDetailsBlock(m_printOptions.printSwift, language, true),
                               false);
        }
        report.setVisibleAndTop(pn::MemoRecipientTitle, shown, 90);
        report.setVisibleAndTop(pn::MemoRecipientBoldData, shown, 120);
        report.setVisibleAndTop(pn::MemoRecipientData, shown, 140);
    }
}

// Fills the item columns, the totals and the exchange rate block, and writes the item rows to the
// work table. Totals asked for with false go into the summary and those asked for with true into
// the rate block.
void AMainDocument::fillReportItems(IReport &report)
{
    const int language = getLanguage();
    const DocumentTypes &types = m_items->getDocumentTypes();
    const CurrencyF &currency = m_items->getCurrency();

    // Classification column: ware codes or PKWiU, present when some item has one.
    const bool codes = m_printOptions.wareCodeInsteadOfPkwiu;
    // The choice between codes and PKWiU is made once and must be the same in the caption, the
    // translated caption and the data field. With codes on, a list that has only PKWiU values
    // hides the column caption.
    const bool classified = codes ? m_items->hasCode() : m_items->hasPkwiu();
    report.setVisible(pn::lblPKWiU, classified);
    if (classified) {
        report.setMemoText(pn::lblPKWiU,
                           codes ? QStringLiteral("Kod towaru") : m_printOptions.pkwiuColumnCaption,
                           false);
        report.setMemoText(pn::lblFPKWiU, getPrintTerm(codes ? 23 : 22, language), false);
        // Both edit objects have to read the same column as the captions name, so a change of the
        // field name has to reach the two of them.
        const QString field = codes ? QStringLiteral("CODE") : QStringLiteral("PKWIU");
        report.setDataField(pn::edtPkwiu, field);
        report.setDataField(pn::edtPoKPKWiU, field);
    }
    report.setMemoText(pn::lblMiara, m_printOptions.unitColumnCaption, false);
    report.setMemoText(pn::lblFMiara, getPrintTerm(13, language), false);

    report.setMemoText(pn::MemoSummaryNetto, formatNumber(getNetTotal(false), 2), true);
    report.setMemoText(pn::MemoSummaryVat, formatNumber(getVatTotal(false), 2), true);
    report.setMemoText(pn::MemoSummaryGross, formatNumber(getGrossTotal(false), 2), true);

    QString currencyText;
    double amount = 0;
    // Only the amount due switches to złoty; the three summary totals above are still taken with
    // false. The label therefore names the list's currency, for example "Razem (EUR)", and is set
    // in a smaller font, while the other branch puts size 9 back.
    if (printsAmountsInPln()) {
        currencyText = QStringLiteral("zł");
        amount = getAmountDue(true);
        report.setMemoText(pn::MemoSummaryTotalText,
                           QStringLiteral("Razem (") + currency.getCodeText(0) + u')', true);
        report.setFontSize(pn::MemoSummaryTotalText, 7);
    } else {
        currencyText = currency.getCodeText(1);
        amount = getAmountDue(false);
        report.setMemoText(pn::MemoSummaryTotalText, QStringLiteral("Razem"), true);
        report.setFontSize(pn::MemoSummaryTotalText, 9);
    }
    report.setMemoText(pn::MemoSummaryValue, formatNumber(amount, 2) + u' ' + currencyText, true);
    report.setMemoText(pn::MemoSummaryInWords, amountInWords(amount, currencyText, language), true);
    // The same amount and currency text as in the line above, but in language 0 whatever language
    // the document is printed in.
    report.setMemoText(pn::MemoSummaryInWordsPl, amountInWords(amount, currencyText, 0), true);

    const QString code = currency.getCodeText(1);
    if (switchPayments) {
        const bool shown = m_printOptions.printPaidAndLeft;
        report.setVisible(pn::LabelPaidAndLeft, shown);
        report.setVisible(pn::LabelTranslatedPaidAndLeft, shown);
        report.setVisible(pn::MemoPaidAndLeft, shown);
        // The texts are built only when they are shown; hidden objects keep their old text.
        if (shown) {
            report.setMemoText(pn::MemoPaidAndLeft,
                               formatNumber(m_items->getPaid(), 2) + code + QStringLiteral(" / ")
                                   + formatNumber(m_items->getLeftToPay(), 2) + code,
                               false);
            report.setMemoText(pn::LabelTranslatedPaidAndLeft,
                               getPrintTerm(41, language) + QStringLiteral(" / ")
                                   + getPrintTerm(25, language),
                               false);
        }
    }

    report.setStringVariable(pn::VarCurrency, code);
    const bool rate = printsExchangeRate();
    report.setVisible(pn::ReportCurrency, rate);
    if (rate) {
        // Works on a copy, since the table is switched on for this printout only and the currency
        // of the list must keep its own setting.
        CurrencyF printed = currency;
        // The table and its date belong to the rate an invoice's tax was converted at.
        if (declaresTaxInPln())
            printed.setPrintTable(true);
        report.setMemoText(pn::MemoCourse, printed.getRateLine(), true);
        report.setMemoText(pn::MemoCourseGross, formatNumber(getGrossTotal(true), 2), true);
        // A gross-only document hides the net and VAT amounts at the rate but still prints the
        // gross one set above.
        if (!switchGrossOnly) {
            report.setMemoText(pn::MemoCourseNet, formatNumber(getNetTotal(true), 2), true);
            report.setMemoText(pn::MemoCourseVat, formatNumber(getVatTotal(true), 2), true);
        } else {
            report.setVisible(pn::MemoCourseNet, false);
            report.setVisible(pn::MemoCourseVat, false);
        }
    }

    m_items->saveToTable(TableIndexes::ItemsReport);
    if (types.printsVatSummary())
        writeVatRatesTable();

    // Anything left below half a grosz counts as paid: 0.004 left shows the mark and 0.01 does
    // not. An overpaid document has a negative rest and shows it as well.
    report.setVisible(pn::MemoPaid,
                      m_printOptions.printPaidField && m_items->getLeftToPay() < 0.005);

    // The recipient is loaded here again, independently of switchRecipient, because the two check
    // boxes are set for documents that do not print the recipient too. Without a recipient both
    // are false.
    Purchaser recipient;
    const bool loaded
        = !m_recipientIdent.trimmed().isEmpty() && recipient.load(m_recipientIdent, false);
    report.setBoolVariable(pn::CheckBoxJst, loaded && recipient.isJst());
    report.setBoolVariable(pn::CheckBoxGv, loaded && recipient.isGv());
}

// Fills the comment, signatures, additional text, order reference and exemption basis. Apart from
// the additional text, each block depends on its own switch, and an empty value hides the objects
// that would carry it.
void AMainDocument::fillReportComments(IReport &report)
{
    const int language = getLanguage();
    if (switchComment) {
        // The comment is either a picture, whose number is read out of the comment text, or plain
        // text; the branch taken hides the object of the other one.
        if (m_signature.isCommentImage()) {
            report.setVisible(pn::MemoComments, false);
            report.setHeight(pn::imageComment, 117);
            setReportPicture(report, pn::imageComment,
                             imageIdFromText(m_signature.getComment(), false));
        } else {
            report.setVisible(pn::imageComment, false);
            report.setHeight(pn::imageComment, 1);
            report.setMemoText(pn::MemoComments, m_signature.getCommentText(language), false);
            // Visibility goes by the comment as stored, while the printed text is the one for the
            // document's language.
            report.setVisible(pn::MemoComments, !m_signature.getComment().trimmed().isEmpty());
        }
    }
    if (switchSignatures) {
        report.setMemoText(pn::MemoSignatureSeller, m_signature.getIssuedBy(), false);
        const QString receiver = m_signature.getReceivedBy();
        report.setMemoText(pn::MemoSignaturePurchaser, receiver, true);
        report.setVisible(pn::MemoSignaturePurchaser, !receiver.isEmpty());
        report.setVisible(pn::MemoSignaturePurchaserSub, !receiver.isEmpty());
    }
    const QString additional = m_signature.getAdditionalText();
    report.setVisible(pn::ReportAdditionalText, !additional.isEmpty());
    report.setMemoText(pn::MemoAdditionalText, additional, true);
    if (switchOrderReference) {
        const QString order = m_header.getOrderReference();
        report.setVisible(pn::LabelOrder, !order.trimmed().isEmpty());
        report.setMemoText(pn::MemoOrder, order, true);
    }
    if (switchExemption) {
        // The basis counts only while some item is exempt, which the list finds out anew.
        m_items->needsExemptionBasis();
        // The result of the call above is dropped: it is made for its effect on the list, so the
        // basis may be read only after it.
        const QString basis = m_items->getExemptionBasis();
        report.setVisible(pn::LabelTaxExemption, !basis.isEmpty());
        report.setVisible(pn::MemoTaxExemption, !basis.isEmpty());
        if (!basis.isEmpty())
            report.setMemoText(pn::MemoTaxExemption, QString(56, u' ') + basis, false);
    }
}

// Prints a code for paying the document, or hides the picture and its label. Documents that do not
// qualify are hidden silently; message 191 appears only when a code was due and no readable file
// came of it.
void AMainDocument::fillReportPaymentQr(IReport &report)
{
    if (!m_hasPaymentQr)
        return;
    const DocumentTypes &types = m_items->getDocumentTypes();
    const auto hide = [&report] {
        report.setVisible(pn::PictureQrCodePayment, false);
        report.setVisible(pn::MemoQrCodePaymentLabel, false);
    };
    // Only type 0 that is not a correction gets the code, and only with the option on.
    if (types.type != 0 || types.correctionKind != 0 || !m_addQrCodePayment) {
        hide();
        return;
    }
    Vendor vendor;
    vendor.load(m_vendorIdent, false);
    // The transfer goes to the account the printout shows, for what is still to pay.
    QString account;
    Purchaser purchaser;
    Bank chosen;
    // The purchaser's default account wins when it is set and loads; otherwise the vendor's
    // account for the currency is used. fillBankAccounts makes the same choice for the printed
    // account, so the two have to be changed together.
    if (purchaser.load(m_purchaserIdent, false) && !purchaser.getDefaultAccount().isEmpty()
        && chosen.load(purchaser.getDefaultAccount(), false))
        account = chosen.getNumber();
    else
        account = vendor.getBankForCurrency(m_items->getCurrency().getCodeText(1)).getNumber();
    // With 30 paid and 70 left the code asks for 70, and with nothing paid for the whole gross
    // total. A rest of -20 is raised to 0, which the test below then treats as nothing to order.
    const double amount
        = m_items->getPaid() > 0 ? std::max(0.0, m_items->getLeftToPay()) : getGrossTotal(false);
    // The code is a domestic transfer order in zloty: a bank application would read another
    // currency's amount as zloty, and a paid invoice leaves nothing to order.
    const QString currencyCode = m_items->getCurrency().getCodeText(2);
    const bool zloty = currencyCode.isEmpty() || currencyCode == QLatin1String("PLN");
    if (!zloty || amount < 0.005) {
        hide();
        return;
    }
    const QString receiver
        = vendor.getCompanyType() != 0 ? vendor.getPersonName() : vendor.getCompany();
    const QString path = m_paymentQrCode ? m_paymentQrCode->generateQrCodePayment(
                             plainAccountNumber(account), formatFixedDot(amount, 2), receiver,
                             QStringLiteral("Faktura ") + m_number, vendor.getNip())
                                         : QString();
    // The file is a local object and closes on return, so the report has to read the picture
    // during setPicture.
    QFile file(path);
    if (!path.isEmpty() && file.exists() && file.open(QIODevice::ReadOnly)) {
        report.setPicture(pn::PictureQrCodePayment, &file);
        report.setVisible(pn::MemoQrCodePaymentLabel, true);
        return;
    }
    showNumberedMessage(191);
    hide();
}

// Prints the KSeF code with its status and number. Unlike the payment code it gives no message:
// when a value is missing, the integration is off or the file cannot be opened, the three objects
// are just hidden.
void AMainDocument::fillReportKsefQr(IReport &report)
{
    if (!m_hasKsefQr)
        return;
    QString path;
    // The pointer is tested first and the integration is asked last, so it is not queried for a
    // document that lacks its number, hash or vendor id.
    if (m_ksefQrCode && !m_ksefNumber.isEmpty() && !m_ksefInvoiceHash.isEmpty()
        && !m_vendorId.isEmpty() && m_ksefQrCode->isIntegrationEnabled())
        path = m_ksefQrCode->generateQrCodeKsef(m_ksefNumber, m_ksefInvoiceHash, m_vendorId,
                                                m_header.getIssueDate());
    QFile file(path);
    if (!path.isEmpty() && file.exists() && file.open(QIODevice::ReadOnly)) {
        report.setPicture(pn::PictureQrCodeKsef, &file);
        report.setVisible(pn::MemoStatusKsef, true);
        report.setMemoText(pn::MemoKsefReferenceNumber, m_ksefNumber, true);
        return;
    }
    report.setVisible(pn::PictureQrCodeKsef, false);
    report.setVisible(pn::MemoStatusKsef, false);
    report.setVisible(pn::MemoKsefReferenceNumber, false);
}

// Sets the account variables of the report; a null report is ignored. A default account of the
// purchaser replaces both vendor accounts, even when secondAccount is true.
void AMainDocument::fillBankAccounts(IReport *report, bool secondAccount)
{
    if (!report)
        return;
    const bool swift = m_printOptions.printSwift;
    Purchaser purchaser;
    Bank chosen;
    if (purchaser.load(m_purchaserIdent, false) && !purchaser.getDefaultAccount().isEmpty()
        && chosen.load(purchaser.getDefaultAccount(), false)) {
        report->setStringVariable(pn::VarAccountFirst, chosen.getPrintText(swift));
        // The second variable is emptied so that the vendor's account from an earlier fill does
        // not stand beside the chosen one.
        report->setStringVariable(pn::VarAccountSecond, QString());
        return;
    }
    Vendor vendor;
    vendor.load(m_vendorIdent, false);
    const auto [first, second]
        = vendor.getBankAccountTexts(m_items->getCurrency().getCodeText(1), swift);
    report->setStringVariable(pn::VarAccountFirst, first);
    // Without secondAccount the variable is not written at all, so templates without a second
    // account are not asked for it.
    if (secondAccount)
        report->setStringVariable(pn::VarAccountSecond, second);
}

// The date is the day of printing, so the same duplicate printed tomorrow carries another date.
// For other documents the empty text clears the memo in the header.
QString AMainDocument::duplicateText() const
{
    if (m_items->getDocumentTypes().duplicate != 1)
        return QString();
    return QStringLiteral("DUPLIKAT z dnia ") + formatDateDots(currentDate());
}

// The currency's own print switch or the duty to state tax in złoty calls for the rate. The two
// later conditions overrule both: there is no rate for a currency shown as "zł", nor for
// correction subtype 1.
bool AMainDocument::printsExchangeRate() const
{
    const CurrencyF &currency = m_items->getCurrency();
    return (currency.getPrintRate() || declaresTaxInPln())
           && currency.getCodeText(1) != QStringLiteral("zł")
           && m_items->getDocumentTypes().correctionSubtype != 1;
}

bool AMainDocument::declaresTaxInPln() const
{
    // A VAT invoice in another currency states its tax in złoty and the rate it was converted
    // at, whatever the print switches say; bills, receipts, orders, notes and pro-formas do not.
    // A stored document reads its złoty back as "zł".
    const DocumentTypes &types = m_items->getDocumentTypes();
    // Types outside this list, such as 16, get no forced rate; a new invoice type that has to
    // state its tax in złoty must be added here.
    static const int invoices[] = {0, 3, 5, 6, 8, 9, 10, 12, 31, 32, 33, 34};
    return types.correctionKind == 0 && types.proForma == 0
           && std::find(std::begin(invoices), std::end(invoices), types.type) != std::end(invoices)
           && m_items->getCurrency().getCodeText(2) != QLatin1String("PLN");
}

// All four conditions are needed: with conversion on but the rate not printed, the amount due
// stays in the document's currency, so no złoty amount appears without the rate behind it.
bool AMainDocument::printsAmountsInPln() const
{
    const CurrencyF &currency = m_items->getCurrency();
    return m_currencyMode == 2 && currency.getConvertToPln() && currency.getPrintRate()
           && currency.getCodeText(0) != QLatin1String("PLN");
}

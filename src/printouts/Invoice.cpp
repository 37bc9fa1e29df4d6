/*
 * Prints an invoice on the FrxInvoice template and works out the purchaser's balance shown on it.
 * prepare passes fillInvoice as a step to prepareDocumentPrintout; fillInvoice first settles the
 * columns (columnLayoutFor decides, applyColumnLayout shows or hides) and then fills amounts,
 * balance and bank accounts. The balance needs both its print setting and database queries on
 * FAKTURY, which are skipped while the setting is off. The pro-forma lookups at the end share no
 * state with the invoice and only direct the base class's searches to another table.
 */
#include "Invoice.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "QrCodePayment.h"
#include "Report.h"
#include "TFormReports.h"

#include <AmountOwed.h>
#include <Converter.h>
#include <DataAccess.h>
#include <Dictionary.h>
#include <PrintoutNames.h>
#include <Vendor.h>

namespace pn = PrintoutNames;

Invoice::Invoice(FakturyPrintSettings *printSettings, ADocumentItems *items,
                 std::unique_ptr<QrCodePayment> paymentQr, std::unique_ptr<IKsefQrCode> ksefQr)
    : AInvoiceDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    if (paymentQr) {
        // The flag is read before the move, since paymentQr is null afterwards. Without a QR code
        // maker m_addQrCodePayment keeps the value the base class gave it.
        const bool add = paymentQr->isAddQrCodePayment();
        setPaymentQrCode(std::move(paymentQr));
        m_addQrCodePayment = add;
    }
    setKsefQrCode(std::move(ksefQr));
    setDefaults();
}

Invoice::Invoice(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
                 const QString &vendorIdent, const QString &purchaserIdent,
                 const Signature &signature, const DocumentHeader &header,
                 const QString &recipientIdent, std::unique_ptr<QrCodePayment> paymentQr,
                 std::unique_ptr<IKsefQrCode> ksefQr)
    : AInvoiceDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, items,
                       vendorIdent, purchaserIdent, signature, header, recipientIdent)
    , m_printSettings(printSettings)
{
    if (paymentQr) {
        // As in the other constructor, the flag has to be read while paymentQr still owns the
        // object.
        const bool add = paymentQr->isAddQrCodePayment();
        setPaymentQrCode(std::move(paymentQr));
        m_addQrCodePayment = add;
    }
    setKsefQrCode(std::move(ksefQr));
    setDefaults();
}

Invoice::~Invoice() = default;

void Invoice::setDefaults()
{
    switchSplitPayment = true;
    switchDateCollection = true;
    setPrintOptions(documentPrintOptions(m_printSettings));
}

std::pair<bool, QString> Invoice::prepare(int outputMode, int pdfKind)
{
    // Repeats what setDefaults did, so that a document kept open prints with the settings of this
    // moment.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxInvoice;
    steps.fileNamePrefix = QStringLiteral("Faktura_");
    steps.fillOwn = [this](Report &report) {
        fillInvoice(report);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}

Invoice::ColumnLayout Invoice::columnLayoutFor(int subtype,
                                               const FakturyPrintSettings *printSettings)
{
    // The struct's defaults describe an ordinary VAT invoice without a gross unit price; each
    // branch below changes only what differs. The two special schemes return early, so the print
    // settings cannot bring back a column that the scheme must not show.
    ColumnLayout layout;
    if (subtype >= 3 && subtype <= 6) {
        // Margin schemes print gross amounts only: the tax is not shown to the buyer.
        layout.vat = layout.vatAmount = layout.netPrice = layout.netValue = false;
        layout.grossPrice = layout.grossValue = true;
        return layout;
    }
    if (subtype == 7) {
        // Reverse charge: the buyer accounts for the tax, so only net amounts are printed.
        layout.vat = layout.vatAmount = layout.grossPrice = layout.grossValue = false;
        layout.netPrice = layout.netValue = true;
        return layout;
    }
    const bool extra = printSettings && printSettings->isPrintExtraNetGross();
    // One setting drives both fields: the extra gross price column appears and is narrowed to fit
    // beside the net columns. Margin invoices also show a gross price but leave narrowGrossPrice
    // false, as their net columns are gone and the full width is free.
    layout.grossPrice = extra;
    layout.narrowGrossPrice = extra;
    layout.netBeforeDiscountAllowed = printSettings && printSettings->isPrintNetBeforeDiscount();
    return layout;
}

void Invoice::applyColumnLayout(Report &report, const ColumnLayout &layout)
{
    const bool discount = m_items->hasDiscount();
    report.setVisible(pn::lblRabat, discount);
    // The net price before discount needs three things at once: a discounted item, the setting,
    // and no gross price column. With the extra net and gross setting on, grossPrice is true, so
    // this label stays hidden even if its own setting is on.
    report.setVisible(pn::lblNettoPrzedRabatem,
                      discount && !layout.grossPrice && layout.netBeforeDiscountAllowed);
    report.setVisible(pn::edtOpis, m_printSettings && m_printSettings->isPrintWareDescription()
                                       && m_items->hasDescription());
    report.setVisible(pn::lblVAT, layout.vat);
    report.setVisible(pn::DataStawkiVat, layout.vat);
    report.setVisible(pn::lblKwotaVAT, layout.vatAmount);
    report.setVisible(pn::lblCenaNetto, layout.netPrice);
    report.setVisible(pn::lblWartoscNetto, layout.netValue);
    report.setVisible(pn::lblCenaBrutto, layout.grossPrice);
    report.setVisible(pn::lblWartoscBrutto, layout.grossValue);
    // 52 when the gross price stands next to the net columns, otherwise 70. The width is set on
    // every call, also when the label is hidden.
    report.setWidth(pn::lblCenaBrutto, layout.narrowGrossPrice ? 52 : 70);
    // The setting is tested first, so the query in isLatestForPurchaser runs only when a balance
    // is wanted. On an older invoice the balance is hidden, since later documents have changed it.
    report.setVisible(pn::mBalanceAmount, m_printSettings && m_printSettings->isPrintBalance()
                                              && isLatestForPurchaser());
    report.setVisible(pn::Child1, m_items->getDocumentTypes().type == 10);
}

void Invoice::fillInvoice(Report &report)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    applyColumnLayout(report, columnLayoutFor(types.subtype, m_printSettings));

    // The same code text goes into the amount in words, the two amount memos and the search for
    // the issuer's account, so all of them speak of one currency.
    const QString code = m_items->getCurrency().getCodeText(1);
    const double left = m_items->getLeftToPay();
    report.setMemoText(pn::MemoLeftToPaidInWordsPl, amountInWords(left, code, 0), true);
    const QString leftText = formatNumber(left, 2) + u' ' + code;
    report.setMemoText(pn::MemoPaidLeft1, leftText, false);
    report.setMemoText(pn::MemoPaidLeft2, leftText, false);

    report.setIntVariable(pn::iRodzaj, types.type);
    report.setIntVariable(pn::iTypFaktury, types.subtype);
    report.setDoubleVariable(pn::dSaldo, getBalance());
    report.setStringVariable(pn::dDataWystawienia, formatDateDots(m_header.getIssueDate()));

    fillBankAccounts(&report, true);

    // The issuer is loaded here by its identifier to find the account that matches the document's
    // currency.
    Vendor vendor;
    vendor.load(m_vendorIdent, false);
    report.setStringVariable(pn::NumerKontaPrzelew, vendor.getBankForCurrency(code).getNumber());
}

double Invoice::getBalance()
{
    // With the setting off, dSaldo is still filled, with 0, and no query is made.
    return m_printSettings && m_printSettings->isPrintBalance() ? computeBalance() : 0.0;
}

double Invoice::computeBalance()
{
    double balance = 0;
    // Without a database the stored part counts as nothing; the access object is never used
    // when it could not be made.
    if (DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
            TableIndexes::StaticQuery,
            // What the purchaser still owes on its invoices, after their corrections,
            // payments and vouchers.
            QStringLiteral("SELECT SUM(")
                + AmountOwed::owed(QStringLiteral("FAKTURY"), QStringLiteral("F"))
                + QStringLiteral(") AS SUMA FROM FAKTURY F WHERE F.ZAPLACONA = 1 AND ")
                + AmountOwed::isDebtDocument(QStringLiteral("FAKTURY"), QStringLiteral("F"))
                + QStringLiteral(" AND F.ID_KONTRAHENTA = :ID_KONTRAHENTA"),
            false, {{QStringLiteral("ID_KONTRAHENTA"), m_purchaserIdent}})) {
        if (!cursor->eof())
            balance = cursor->getDouble(QStringLiteral("SUMA"));
    }
    // An invoice not yet in FAKTURY cannot be part of the sum above, so its open amount is added
    // here. With 300 owed on stored invoices and 50 left on this new one the balance is 350; once
    // the number is stored nothing is added, which keeps the invoice from counting twice.
    if (!DataAccessI::exists(QStringLiteral("SELECT 1 FROM FAKTURY WHERE NR_FAKTURY = :NR"),
                             {{QStringLiteral("NR"), m_number}}))
        balance += m_items->getLeftToPay();
    return balance;
}

bool Invoice::isLatestForPurchaser()
{
    // Length is compared before the text because numbers do not sort as plain text: of FV/9 and
    // FV/10 on one day, FV/10 is later as it has five characters against four, although "FV/9" is
    // the greater string. The invoice itself, once stored, does not match, since its number is not
    // greater than itself.
    const QDate date = m_header.getIssueDate();
    const int length = int(m_number.size());
    // Date and length are each bound twice, under separate names, one for each place they take in
    // the condition.
    return !DataAccessI::exists(
        QStringLiteral("SELECT 1 FROM FAKTURY WHERE ID_SPRZEDAWCY = :V AND ID_KONTRAHENTA = :P "
                       "AND (DATA_WYST > :D1 OR (DATA_WYST = :D2 AND (CHAR_LENGTH(NR_FAKTURY) > "
                       ":N1 OR (CHAR_LENGTH(NR_FAKTURY) = :N2 AND NR_FAKTURY > :NR))))"),
        {{QStringLiteral("V"), m_vendorIdent.trimmed()},
         {QStringLiteral("P"), m_purchaserIdent.trimmed()},
         {QStringLiteral("D1"), date},
         {QStringLiteral("D2"), date},
         {QStringLiteral("N1"), length},
         {QStringLiteral("N2"), length},
         {QStringLiteral("NR"), m_number}});
}

bool ProformaInvoice::exists(const QString &number, bool showMessage)
{
    // An empty number ends here without a query, and without a message even when showMessage is
    // set.
    if (number.isEmpty())
        return false;
    return AMainDocument::existsInTable(TableIndexes::FakturyProforma, QStringLiteral("NR_FAKTURY"),
                                        number, showMessage);
}

bool ProformaInvoice::locateInList(const QString &number, bool showMessage)
{
    if (number.isEmpty())
        return false;
    return AMainDocument::locateInQuery(TableIndexes::FakturyProforma, QStringLiteral("NR_FAKTURY"),
                                        number, showMessage);
}

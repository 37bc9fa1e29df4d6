/*
 * Handles advance invoices that form a chain: each names the one before it, and a final invoice
 * (advanceKind 2) settles them. AdvanceChain::walk follows the chain from a given number back to
 * the first advance, and nearly all the logic here rests on its rows: the chain's start, the
 * amount due and the settlement table. The link, the start and the final flag are kept in
 * INVOICE_ADVANCE, and the advance kind is derived from them on reading. Most methods report a
 * break and go on with the rows found, but prepare refuses to print.
 */
#include "InvoiceAdvance.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "TFormReports.h"

#include <DataAccess.h>
#include <PrintoutNames.h>
#include <ReportDataset.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <StartupError.h>

#include <QListWidget>

// Leaves the chain fields alone; they are filled when a stored row is read through
// readKindColumns.
InvoiceAdvance::InvoiceAdvance(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : AMainDocument(printSettings ? printSettings->isDeliveryMonthOnly() : false, items)
    , m_printSettings(printSettings)
{
    setDefaults();
}

InvoiceAdvance::InvoiceAdvance(FakturyPrintSettings *printSettings, const QString &number,
                               ADocumentItems *items, const QString &vendorIdent,
                               const QString &purchaserIdent, const QString &recipientIdent,
                               const DocumentHeader &header, const Signature &signature,
                               const QString &previousNumber)
    : AMainDocument(printSettings ? printSettings->isDeliveryMonthOnly() : false, number,
                    vendorIdent, purchaserIdent, recipientIdent, header, signature, items)
    , m_printSettings(printSettings)
    , m_previousNumber(previousNumber.trimmed())
{
    // findChainStart comes last because it needs m_number from the base class and the trimmed
    // m_previousNumber. It may show a message, so constructing a document can already reach the
    // user.
    setDefaults();
    findChainStart();
}

InvoiceAdvance::~InvoiceAdvance() = default;

void InvoiceAdvance::setDefaults()
{
    // The 2 is repeated in the static exists and locateInList, which cannot read this member.
    // Print options are not set here; prepare does it before each printout.
    m_tableKind = 2;
    m_currencyMode = 2;
    switchRecipient = true;
    switchSplitPayment = true;
    switchDateCollection = true;
}

void InvoiceAdvance::findChainStart()
{
    // The invoice counts as its own chain start until an earlier one is found. This remains so for
    // a first advance, for one that names itself, and when the named invoice is not stored, which
    // also brings message 56.
    m_mainNumber = m_number;
    if (m_previousNumber.isEmpty() || m_previousNumber == m_number.trimmed())
        return;
    const AdvanceChain chain = AdvanceChain::walk(m_previousNumber);
    if (!chain.isStored()) {
        showNumberedMessage(56);
        return;
    }
    chain.reportBreak(QStringLiteral("InvoiceAdvance::findChainStart"), false);
    // A stored chain that leads back to this number ends before it.
    for (const AdvanceChainRow &row : chain.rows()) {
        if (row.number == m_number.trimmed())
            break;
        // Overwritten on each pass, so the last row reached wins. If this invoice names B and B
        // names A, the value goes from B to A, and A is the start. If the walk meets this
        // invoice's own number after B, it stops and B stays.
        m_mainNumber = row.number;
    }
}

int InvoiceAdvance::stockDirection() const
{
    return m_items->getDocumentTypes().advanceKind == 2 ? 1 : -1;
}

void InvoiceAdvance::writeKindColumns(DocumentRow &row, const DocumentRow &)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    const QString previous = m_previousNumber.trimmed();
    // A number equal to the invoice's own is stored as empty; otherwise the row would point to
    // itself and the chain would have no beginning.
    row.set(QStringLiteral("NR_POPRZEDNI"), previous == m_number.trimmed() ? QString() : previous);
    row.set(QStringLiteral("NR_GLOWNY"), m_mainNumber.trimmed());
    row.set(QStringLiteral("ITYP"), types.subtype);
    // Only the final kind has a flag of its own. Kinds 0 and 1 are both stored as 0 and told apart
    // on reading by NR_POPRZEDNI.
    row.set(QStringLiteral("KONCOWA"), types.advanceKind == 2 ? 1 : 0);
}

void InvoiceAdvance::readKindColumns(const DocumentRow &row)
{
    DocumentTypes &types = m_items->getDocumentTypes();
    m_previousNumber = row.text(QStringLiteral("NR_POPRZEDNI")).trimmed();
    m_mainNumber = row.text(QStringLiteral("NR_GLOWNY")).trimmed();
    types.type = 34;
    types.subtype = row.integer(QStringLiteral("ITYP"));
    // Rebuilds the kind from two columns: KONCOWA set gives 2; otherwise an empty previous number
    // gives 0, a first advance, and a filled one gives 1, a continuation. m_previousNumber must
    // therefore be read before this point.
    if (row.integer(QStringLiteral("KONCOWA")) != 0)
        types.advanceKind = 2;
    else
        types.advanceKind = m_previousNumber.isEmpty() ? 0 : 1;
}

bool InvoiceAdvance::save(bool ask)
{
    // The named previous invoice must exist before anything is written, or the chain would start
    // with a dangling link. An empty number or the invoice's own is let through, as
    // writeKindColumns stores both as no link.
    if (!m_previousNumber.isEmpty() && m_previousNumber != m_number.trimmed()
        && !exists(m_previousNumber, true))
        return false;
    m_items->getDocumentTypes().type = 34;
    return saveDocument(ask);
}

bool InvoiceAdvance::load(const QString &number, bool showMessage)
{
    return loadDocument(number, showMessage);
}

double InvoiceAdvance::getAmountDue(bool inPln)
{
    // A first or continuing advance is due in full. A final invoice is reduced by the advances
    // before it: with a gross total of 1000 and advances of 300 and 200, 500 remains. A row
    // bearing the invoice's own number is skipped, so that it is not taken off itself.
    double due = m_items->getGrossTotal(false);
    if (m_items->getDocumentTypes().advanceKind == 2 && !m_previousNumber.isEmpty()) {
        const AdvanceChain chain = AdvanceChain::walk(m_previousNumber);
        chain.reportBreak(QStringLiteral("InvoiceAdvance::getAmountDue"), false);
        // An advance in another currency comes off in złoty at its own rate.
        const CurrencyF &currency = m_items->getCurrency();
        for (const AdvanceChainRow &row : chain.rows()) {
            if (row.number != m_number.trimmed())
                due -= advanceRowInCurrency(row, currency.getCodeText(2), currency.getRate()).gross;
        }
    }
    // Converted once, after the subtraction, so rounding happens a single time: 100.10 at a rate
    // of 4.1210 is 412.5121 and gives 412.51.
    if (inPln)
        due = roundHalfUp(due * m_items->getCurrency().getRate(), 2);
    // The sign is dropped: advances that exceed the total by 50 give 50, the same as 50 still to
    // pay. A caller that must tell the two apart cannot do so from this result.
    return std::abs(due);
}

bool InvoiceAdvance::exists(const QString &number, bool showMessage)
{
    return existsInTable(2, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

bool InvoiceAdvance::locateInList(const QString &number, bool showMessage)
{
    return locateInQuery(2, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

QString InvoiceAdvance::getPreviousNumbers(const QString &number)
{
    const AdvanceChain chain = AdvanceChain::walk(number);
    if (!chain.isStored()) {
        showNumberedMessage(56);
        return QString();
    }
    chain.reportBreak(QStringLiteral("InvoiceAdvance::getPreviousNumbers"), false);
    QStringList numbers;
    // Starts at 1 because row 0 is the invoice asked about. For a chain C, B, A the result is "B,
    // A"; for a first advance it is empty.
    for (qsizetype i = 1; i < chain.rows().size(); ++i)
        numbers << chain.rows().at(i).number;
    return numbers.join(QStringLiteral(", "));
}

SqlFragment InvoiceAdvance::historyQuery(const QString &number, bool negate)
{
    return advanceHistoryQuery(AdvanceChain::walk(number), negate);
}

double InvoiceAdvance::sumPreviousGross(const QString &number)
{
    // No previous number means nothing was paid before, so the sum is 0 without walking a chain.
    if (number.trimmed().isEmpty())
        return 0.0;
    const AdvanceChain chain = AdvanceChain::walk(number);
    chain.reportBreak(QStringLiteral("InvoiceAdvance::sumPreviousGross"), false);
    // Unlike getPreviousNumbers, this counts the row of the number passed in as well, so pass the
    // previous invoice's number and not the current one. The gross amounts are added as the walk
    // gives them, without conversion between currencies.
    double sum = 0.0;
    for (const AdvanceChainRow &row : chain.rows())
        sum += row.gross;
    return sum;
}

bool InvoiceAdvance::isReferenced(const QString &number)
{
    // True when some other advance or final invoice names this number as its predecessor, in other
    // words when it is no longer the end of its chain.
    return DataAccessI::exists(
        QStringLiteral("SELECT 1 FROM INVOICE_ADVANCE WHERE NR_POPRZEDNI = :NR"),
        {{QStringLiteral("NR"), number.trimmed()}});
}

QStringList InvoiceAdvance::openAdvances(bool byDate, const QDate &from, const QDate &to)
{
    QStringList numbers;
    if (!isDatabaseReady())
        return numbers;
    // Finds the advances that can still be continued or settled. An invoice qualifies when it is
    // not final and no other names it as previous: if B follows A, only B is listed, and once a
    // final invoice follows B, neither is.
    QString sql = QStringLiteral("SELECT NR_FAKTURY FROM INVOICE_ADVANCE INV WHERE INV.KONCOWA = "
                                 "'0' ");
    QVariantMap params;
    // Both ends of the date range are included. Without byDate the two dates are ignored.
    if (byDate) {
        sql += QStringLiteral("AND INV.DATA_WYST >= :OD AND INV.DATA_WYST <= :DO ");
        params.insert(QStringLiteral("OD"), from);
        params.insert(QStringLiteral("DO"), to);
    }
    // Newest month first, and the day plays no part. Within a month longer numbers come first, so
    // that FV/10 stands above FV/9, which a plain text order would reverse.
    sql += QStringLiteral("AND NOT EXISTS (SELECT NR_POPRZEDNI FROM INVOICE_ADVANCE WHERE "
                          "INV.NR_FAKTURY=NR_POPRZEDNI) ORDER BY extract (year from "
                          "INV.DATA_WYST) DESC, extract (month from INV.DATA_WYST) DESC, "
                          "CHAR_LENGTH(INV.NR_FAKTURY) DESC, INV.NR_FAKTURY DESC");
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(57, sql, true, params);
    if (!cursor)
        return numbers;
    for (; !cursor->eof(); cursor->next())
        numbers << cursor->getString(QStringLiteral("NR_FAKTURY")).trimmed();
    return numbers;
}

void InvoiceAdvance::fillOpenAdvances(QListWidget *listBox, bool byDate, const QDate &from,
                                      const QDate &to)
{
    // Without a database the list box keeps its present entries; it is cleared only when a new
    // list can be read, even if that list turns out empty.
    if (!listBox || !isDatabaseReady())
        return;
    listBox->clear();
    listBox->addItems(openAdvances(byDate, from, to));
}

namespace pn = PrintoutNames;

void InvoiceAdvance::applyColumnLayout(Report &report)
{
    report.setVisible(pn::lblRabat, m_items->hasDiscount());
    report.setVisible(pn::edtOpis, m_printSettings && m_printSettings->isPrintWareDescription()
                                       && m_items->hasDescription());
    // Three cases follow from the subtype: 3 to 6 is a margin scheme and prints gross only, 7 is
    // reverse charge and prints net only, and the rest print net, VAT and gross value. The extra
    // gross price setting counts only in that last case.
    const int subtype = m_items->getDocumentTypes().subtype;
    const bool margin = subtype >= 3 && subtype <= 6;
    const bool reverseCharge = subtype == 7;
    const bool vat = !margin && !reverseCharge;
    report.setVisible(pn::lblVAT, vat);
    report.setVisible(pn::lblKwotaVAT, vat);
    report.setVisible(pn::lblCenaNetto, !margin);
    report.setVisible(pn::lblWartNetto, !margin);
    report.setVisible(pn::lblCenaBrutto,
                      margin
                          || (vat && m_printSettings && m_printSettings->isPrintExtraNetGross()));
    report.setVisible(pn::lblWartBrutto, !reverseCharge);
    report.setVisible(pn::DataStawkiVat, vat);
}

std::pair<bool, QString> InvoiceAdvance::prepare(int outputMode, int pdfKind)
{
    setPrintOptions(documentPrintOptions(m_printSettings));
    const int kind = m_items->getDocumentTypes().advanceKind;
    const bool final = kind == 2;
    const bool continuation = kind == 1;
    QList<AdvanceChainRow> history;
    // Only a continuing or final invoice with a named predecessor has a history; for the others
    // the list stays empty and the settlement bands are hidden below.
    if ((final || continuation) && !m_previousNumber.isEmpty()) {
        const AdvanceChain chain = AdvanceChain::walk(m_previousNumber);
        // A settlement over a chain that is not whole would print a wrong amount to pay.
        if (chain.isBroken()) {
            // Leaves before any report is made, and the caller gets false with an empty name.
            chain.reportBreak(QStringLiteral("InvoiceAdvance::prepare"), true);
            return {false, QString()};
        }
        const CurrencyF &currency = m_items->getCurrency();
        for (const AdvanceChainRow &row :
             advanceHistoryRows(chain, final, currency.getCodeText(2), currency.getRate())) {
            // Drops a row with this invoice's own number, which a chain can contain when it leads
            // back here; its amounts are already in the item totals.
            if (row.number != m_number.trimmed())
                history << row;
        }
    }

    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxInvoiceAdvance;
    steps.fileNamePrefix = QStringLiteral("Faktura_");
    // history is captured by reference, so this step may run only while prepare is still active
    // and must not be kept for later.
    steps.fillOwn = [this, final, continuation, &history](Report &report) {
        applyColumnLayout(report);

        // The settlement prints only over rows; without any (a final or continuing advance
        // that names no earlier one) the PLN band and the summary follow the items, as on a
        // first advance, so they are never lost with the settlement's footer.
        const bool settles = (final || continuation) && !history.isEmpty();
        const bool chainFinal = settles && final;
        const bool chainContinuation = settles && continuation;
        // Each case forms its own order of bands. Final with rows: settlement footer, PLN band,
        // summary. Continuation with rows: the PLN band follows the items and the summary follows
        // the settlement footer. No rows: items, PLN band, summary. In each of them the PLN band
        // and the summary hang from exactly one band, so neither is lost or printed twice; keep
        // that when changing any of the three calls.
        report.setBandChild(pn::FooterDataItems, chainFinal ? QString() : pn::ReportCurrency);
        report.setBandChild(pn::FooterRozliczenie, chainFinal          ? pn::ReportCurrency
                                                   : chainContinuation ? pn::ReportSummary
                                                                       : QString());
        report.setBandChild(pn::ReportCurrency, chainContinuation ? QString() : pn::ReportSummary);
        for (const auto &band :
             {pn::HeaderRozliczenie, pn::MasterDataRozliczenie, pn::FooterRozliczenie})
            report.setVisible(band, settles);

        report.setMemoText(pn::LabelHeaderDates,
                           QStringLiteral("Data i miejsce wystawienia:\n")
                               + (final ? QStringLiteral("Data dostawy/wyk. usługi:")
                                        : QStringLiteral("Data otrzymania zaliczki:"))
                               + QStringLiteral("\nSposób płatności:"),
                           false);
        report.setBoolVariable(pn::bKoncowa, final);

        // The sums start from this invoice's own totals and the history rows are added to them.
        double net = m_items->getNetTotal(false);
        double vat = m_items->getVatTotal(false);
        double gross = m_items->getGrossTotal(false);
        auto rows = std::make_shared<ReportDataset>(
            pn::InvoiceAdvanceHistory,
            QStringList{QStringLiteral("NR_FAKTURY"), QStringLiteral("DATA_WYST"),
                        QStringLiteral("NETTO"), QStringLiteral("WARTOSCVAT"),
                        QStringLiteral("BRUTTO")});
        for (const AdvanceChainRow &row : history) {
            net += row.net;
            vat += row.vat;
            gross += row.gross;
            rows->appendRow(QVariantList{row.number, formatDateDots(row.issueDate), row.net,
                                         row.vat, row.gross});
        }
        report.bindDataset(rows);
        report.setDoubleVariable(pn::sFinalNetto, net);
        report.setDoubleVariable(pn::sFinalVAT, vat);
        report.setDoubleVariable(pn::sFinalBrutto, gross);

        // Must stay after the sFinal variables are set. A continuing advance shows the chain's
        // total there but asks only for its own amount: with 200 of its own and 300 before,
        // sFinalBrutto is 500, while the PLN amounts and the label below use 200. A final invoice
        // keeps the combined figures.
        if (!final) {
            net = m_items->getNetTotal(false);
            vat = m_items->getVatTotal(false);
            gross = m_items->getGrossTotal(false);
        }
        // Each amount is converted and rounded separately, so they may not add up exactly. At a
        // rate of 4.2, net 10.07 gives 42.29, VAT 2.32 gives 9.74, and gross 12.39 gives 52.04,
        // not 52.03.
        if (printsExchangeRate()) {
            const double rate = m_items->getCurrency().getRate();
            report.setMemoText(pn::MemoCourseAdvanceNet,
                               formatNumber(roundHalfUp(net * rate, 2), 2), true);
            report.setMemoText(pn::MemoCourseAdvanceVat,
                               formatNumber(roundHalfUp(vat * rate, 2), 2), true);
            report.setMemoText(pn::MemoCourseAdvanceGross,
                               formatNumber(roundHalfUp(gross * rate, 2), 2), true);
        }
        // The sign is tested first, so a negative amount reads as a refund on a final invoice too.
        report.setMemoText(pn::lblToPay,
                           gross < 0 ? QStringLiteral("Do zwrotu:")
                           : final   ? QStringLiteral("Do dopłaty")
                                     : QStringLiteral("Do zapłaty:"),
                           false);
        fillBankAccounts(&report, true);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}

#include "CorrectionDocument.h"

#include "CorrectionChainRules.h"
#include "LegacyAdvanceInvoice.h"
#include "PrintoutNames.h"
#include "StoredDocumentRules.h"

#include <AmountOwed.h>
#include <Converter.h>
#include <CorrectionChain.h>
#include <DataAccess.h>
#include <Dictionary.h>
#include <ILogging.h>
#include <ImageHandler.h>
#include <MessageCatalogue.h>
#include <OlderRrCorrectionMark.h>
#include <Purchaser.h>
#include <Statement.h>
#include <Transaction.h>
#include <Ware.h>

#include <cmath>

namespace {

ACorrectionDocument::CorrectedDocumentMaker &correctedDocumentMaker()
{
    static ACorrectionDocument::CorrectedDocumentMaker maker;
    return maker;
}

std::vector<StockItem> stockLines(ADocumentItems *items)
{
    std::vector<StockItem> lines;
    if (!items)
        return lines;
    for (IItem *item = items->first(); item; item = items->next())
        lines.push_back({item->getIdent(), item->getName(), item->getQuantity()});
    return lines;
}

// Type codes of the documents by which the firm buys: the RR invoices (old and new) and the
// purchase invoice.
bool isPurchaseType(int type)
{
    return type == 5 || type == 9 || type == 11 || type == 32 || type == 33;
}

} // namespace

// ---- ACorrectionDocument --------------------------------------------------------------------

ACorrectionDocument::ACorrectionDocument(bool saleMonthSwitch, ADocumentItems *items)
    : AMainDocument(saleMonthSwitch, items)
{
    setDefaults();
}

ACorrectionDocument::ACorrectionDocument(bool saleMonthSwitch, const QString &number,
                                         ADocumentItems *items, const DocumentHeader &header,
                                         const Signature &signature, IMainDocument *corrected,
                                         const QString &reason, const QString &correctedKsefNumber)
    : AMainDocument(saleMonthSwitch, number, corrected ? corrected->getVendorIdent() : QString(),
                    corrected ? corrected->getPurchaserIdent() : QString(),
                    corrected ? corrected->getRecipientIdent() : QString(), header, signature,
                    items)
    , m_corrected(corrected)
    , m_correctedNumber(corrected ? corrected->getNumber() : QString())
    , m_reason(reason)
    , m_correctedKsefNumber(correctedKsefNumber)
{
    setDefaults();
    if (corrected)
        m_recipientId = corrected->getRecipientId();
}

ACorrectionDocument::~ACorrectionDocument()
{
    releaseOwnedCorrected();
}

void ACorrectionDocument::releaseOwnedCorrected()
{
    if (m_ownsCorrected && m_corrected)
        m_corrected->release();
    m_ownsCorrected = false;
    m_corrected = nullptr;
}

void ACorrectionDocument::setDefaults()
{
    m_keyColumn = QStringLiteral("NR_F_KORYG");
    m_currencyMode = 2;
    switchRecipient = false;
    switchPaymentTerm = false;
    switchSaleMonth = false;
    switchEconomicEvent = false;
    switchPayments = false;
}

void ACorrectionDocument::setCorrectedDocumentMaker(CorrectedDocumentMaker maker)
{
    correctedDocumentMaker() = std::move(maker);
}

QString ACorrectionDocument::correctionKindText(int kind)
{
    if (kind == 4)
        return QStringLiteral("ZAL");
    if (kind == 2)
        return QStringLiteral("ZAL_KSEF");
    if (kind > 1)
        return QStringLiteral("T");
    return QStringLiteral("F");
}

int ACorrectionDocument::correctionKindFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("ZAL"))
        return 4;
    if (t == QLatin1String("T"))
        return 3;
    if (t == QLatin1String("ZAL_KSEF"))
        return 2;
    return 1;
}

bool ACorrectionDocument::locateByInvoiceNumber(DocumentTableKind kind,
                                                const QString &invoiceNumber)
{
    if (invoiceNumber.isEmpty() || (kind != 7 && kind != 8))
        return false;
    return DataAccessI::locateInTable(kind, QStringLiteral("NR_FAKTURY"), invoiceNumber, 0);
}

// In złoty a correction is converted at the corrected document's rate, as the registers, the
// JPK and the e-invoice declare it: the difference per VAT rate in the currency, converted
// and rounded rate by rate. In the currency it is the documents' difference.
double ACorrectionDocument::correctedRate()
{
    return (m_corrected ? m_corrected->getItems() : m_items)->getCurrency().getRate();
}

double ACorrectionDocument::getNetTotal(bool inPln)
{
    if (inPln)
        return differenceVatRates().getNetTotal(m_items->getCalculationBasis(), correctedRate());
    const double before = m_corrected ? m_corrected->getItems()->getNetTotal(false) : 0.0;
    return m_items->getNetTotal(false) - before;
}

double ACorrectionDocument::getVatTotal(bool inPln)
{
    if (inPln)
        return differenceVatRates().getVatTotal(correctedRate());
    const double before = m_corrected ? m_corrected->getItems()->getVatTotal(false) : 0.0;
    return m_items->getVatTotal(false) - before;
}

double ACorrectionDocument::getGrossTotal(bool inPln)
{
    if (inPln)
        return differenceVatRates().getGrossTotal(m_items->getCalculationBasis(),
                                                  correctedRate());
    const double before = m_corrected ? m_corrected->getItems()->getGrossTotal(false) : 0.0;
    return m_items->getGrossTotal(false) - before;
}

VatRates ACorrectionDocument::differenceVatRates() const
{
    VatRates difference = m_items->getVatRates();
    if (m_corrected)
        difference.subtract(m_corrected->getItems()->getVatRates());
    return difference;
}

void ACorrectionDocument::writeVatRatesTable()
{
    differenceVatRates().writeToTable(53);
}

ACorrectionDocument::Summary ACorrectionDocument::correctionSummary()
{
    Summary summary;
    summary.label = QStringLiteral("Do doplaty:");
    const double due = getAmountDue(false);
    if (m_items->getDocumentTypes().correctionKind == 2) {
        const double paidInChain = InvoiceAdvanceLegacy::sumPaidInChain(m_correctedNumber);
        summary.hasValue = true;
        summary.value = getGrossTotal(false) - paidInChain;
        // The chain may have paid more than the gross difference even when the difference
        // itself is to be paid: money going back is shown as an amount to return, never as a
        // negative amount to pay.
        if (summary.value < 0) {
            summary.value = -summary.value;
            summary.label = QStringLiteral("Do zwrotu:");
        }
    } else if (due < 0) {
        summary.label = QStringLiteral("Do zwrotu:");
    }
    return summary;
}

void ACorrectionDocument::moveStockOfNewDocument(fb::Attachment &db, fb::Transaction &tx)
{
    if (!Ware::isStockEnabled() || !m_corrected)
        return;
    // Of a legacy advance chain only the final invoice moved goods; correcting an earlier
    // one corrects money paid ahead only.
    const DocumentTypes &correctedTypes = m_corrected->getItems()->getDocumentTypes();
    if (correctedTypes.type == 6 && correctedTypes.advanceKind != 2)
        return;
    const std::vector<StockItem> before = stockLines(m_corrected->getItems());
    const std::vector<StockItem> after = stockLines(m_items);
    // A sale took its goods out, so its correction puts the old quantities back and takes
    // the new ones. A purchase put its goods in, so its correction moves the other way.
    const bool purchase = m_items->getDocumentTypes().correctionKind == 3
                          || isPurchaseType(m_corrected->getItems()->getDocumentTypes().type);
    if (purchase)
        Ware::applyStockChange(db, tx, after, before);
    else
        Ware::applyStockChange(db, tx, before, after);
}

QString ACorrectionDocument::lockNamedDocument(fb::Attachment &db, fb::Transaction &tx)
{
    const auto *corrected = dynamic_cast<const AMainDocument *>(m_corrected);
    const QString number = m_correctedNumber.trimmed();
    // Only a corrected document read from the database can have been deleted since.
    if (!corrected || number.isEmpty() || corrected->loadedNumber() != number)
        return QString();
    const QString table = documentTableName(corrected->getTableKind());
    if (table.isEmpty())
        return QString();
    if (!lockStoredDocument(db, tx, table, corrected->getKeyColumn(), number))
        return namedDocumentDeletedText(number);
    return checkCorrectionChain(db, tx);
}

void ACorrectionDocument::afterRowWritten(fb::Attachment &db, fb::Transaction &tx,
                                          const DocumentRow &stored)
{
    const QString number = m_correctedNumber.trimmed();
    if (documentTableName(m_tableKind) != QLatin1String("FAKTURY_KORYG") || number.isEmpty())
        return;
    const QString kind = correctionKindText(m_items->getDocumentTypes().correctionKind);
    const QString table = correctedDocumentTable(kind);
    const std::optional<VoucherPaidState> now = readPaidState(db, tx, table, number);
    if (!now)
        return;
    // The state before this save: the corrections as they stand less this one as written now,
    // plus this one as it was stored before (when it corrected the same document).
    double written = 0;
    double counts = 0;
    {
        fb::Statement select(
            db, tx,
            QStringLiteral("SELECT ")
                + AmountOwed::correctionsGross(table, QStringLiteral("D"),
                                               QStringLiteral("OWED_KOR.NR_F_KORYG = ?"))
                + QStringLiteral(", ")
                + (table == QLatin1String("FAKTURY") ? QStringLiteral("1")
                                                     : QStringLiteral("IIF(D.KONCOWA = 1, 1, 0)"))
                + QStringLiteral(" FROM ") + table + QStringLiteral(" D WHERE D.NR_FAKTURY = ?"));
        select.bind(0, m_number.trimmed());
        select.bind(1, number);
        auto cursor = select.openCursor();
        if (cursor->fetch()) {
            written = cursor->value(0).toDouble();
            counts = cursor->value(1).toDouble();
        }
        cursor->close();
    }
    double storedBefore = 0;
    if (stored.has(QStringLiteral("BRUTTO"))
        && stored.text(QStringLiteral("NR_FAKTURY")).trimmed() == number
        && correctedDocumentTable(stored.text(QStringLiteral("RODZAJ_KOR"))) == table)
        storedBefore = stored.number(QStringLiteral("BRUTTO")) * counts;
    VoucherPaidState before = *now;
    before.corrections = now->corrections.value_or(0) - written + storedBefore;
    recomputePaidState(db, tx, table, number, before);
}

QString ACorrectionDocument::checkCorrectionChain(fb::Attachment &db, fb::Transaction &tx)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    // A correction of a correction has that one's lines as its state before.
    if (!correctionKindChains(types.correctionKind) || !m_corrected
        || dynamic_cast<const ACorrectionDocument *>(m_corrected))
        return QString();
    // The RR purchase corrections chain in their own table: a row of that kind kept elsewhere
    // is no link of their chain.
    if (types.correctionKind == 3
        && documentTableName(m_tableKind) != QLatin1String(CorrectionChain::RrPurchaseCorrections))
        return QString();
    const CorrectionChainPosition position = correctionChainPosition(
        db, tx, types.correctionKind, m_correctedNumber, m_number, m_header.getIssueDate());
    // A later value correction started from the state this one would change.
    if (types.correctionSubtype != 1 && !position.later.isEmpty())
        return laterCorrectionSaveText(m_number, position.later);
    // The previous link is held, so that it cannot be deleted under this save.
    if (!position.previous.isEmpty()
        && !lockStoredDocument(db, tx,
                               types.correctionKind == 3
                                   ? QString::fromLatin1(CorrectionChain::RrPurchaseCorrections)
                                   : QStringLiteral("FAKTURY_KORYG"),
                               QStringLiteral("NR_F_KORYG"), position.previous))
        return stateBeforeChangedText(m_number, QString());
    // The state before the correction was read when it was prepared: another workstation may
    // have stored a correction of the same invoice since. The lines as stored are compared,
    // not the totals by rate, which round differently and stay the same when a correction
    // only moves quantities or prices between lines.
    // The corrected document's own lines are read from the item table of its kind.
    const int correctedType = m_corrected->getItems()->getDocumentTypes().type;
    const int itemsKind = types.correctionKind == 3 ? 3
                          : correctedType == 6      ? 2
                          : correctedType == 34     ? 4
                                                    : 1;
    if (!matchesStoredState(db, tx, itemsKind, m_correctedNumber, position.previous,
                            m_corrected->getItems()))
        return stateBeforeChangedText(m_number, position.previous);
    return QString();
}

void ACorrectionDocument::writeKindColumns(DocumentRow &row, const DocumentRow &)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    row.set(QStringLiteral("NR_FAKTURY"), m_correctedNumber.trimmed());
    row.set(QStringLiteral("ITYP"), types.subtype);
    row.set(QStringLiteral("JEZYK"), types.language);
    row.set(QStringLiteral("RODZAJ_KOR"), correctionKindText(types.correctionKind));
    row.set(QStringLiteral("PRZYCZ_KOR"), m_reason.trimmed());
    if (types.correctionKind != 3) {
        row.set(QStringLiteral("NR_KSEF_FA_KORYGOWANEJ"), m_correctedKsefNumber.trimmed());
        // A corrected document built in this session has not read an id yet: its ident is
        // the row it names.
        QString recipient = m_corrected ? m_corrected->getRecipientId() : m_recipientId;
        if (recipient.trimmed().isEmpty() && m_corrected)
            recipient = m_corrected->getRecipientIdent();
        row.set(QStringLiteral("ID_ODBIORCY"), recipient.trimmed());
    }
    row.set(QStringLiteral("SUB_TYPE_OF_CORRECTION"), types.correctionSubtype);
    // The month's reads of the purchases find the corrections of the older RR invoices by this
    // mark among the sales corrections. Without the corrected document nothing is known: the
    // row keeps what it holds (a new one none, which the reads take as perhaps an RR one).
    if (const auto *corrected = dynamic_cast<const AMainDocument *>(m_corrected)) {
        const bool olderRr
            = documentTableName(corrected->getTableKind()) == QLatin1String("FAKTURY")
              && OlderRrCorrectionMark::isOlderRrType(
                  corrected->getItems()->getDocumentTypes().type);
        row.set(QString::fromLatin1(OlderRrCorrectionMark::Column), olderRr ? 1 : 0);
    }
    // A raise has not been paid by the invoice's payment: the lists show the form as the
    // printout does ("zapłacono gotówką" as "gotówką").
    const QString paymentForm = m_header.getPaymentForm(0).trimmed();
    const QString paidPrefix = QStringLiteral("zapłacono ");
    if (getAmountDue(false) >= 0.005 && paymentForm.startsWith(paidPrefix))
        row.set(QStringLiteral("FORMA_PL"), paymentForm.mid(paidPrefix.size()));
    const QString former = m_signature.getCorrectedPurchaserId().trimmed();
    if (!former.isEmpty() && former != m_purchaserIdent.trimmed()) {
        row.set(QStringLiteral("ID_KONTRAHENTA"), former);
        row.set(QStringLiteral("ID_KONTRAHENTA2"), m_purchaserIdent.trimmed());
    }
}

void ACorrectionDocument::readKindColumns(const DocumentRow &row)
{
    DocumentTypes &types = m_items->getDocumentTypes();
    m_reason = row.text(QStringLiteral("PRZYCZ_KOR"));
    if (types.correctionKind != 3)
        m_correctedKsefNumber = row.text(QStringLiteral("NR_KSEF_FA_KORYGOWANEJ"));
    types.subtype = row.integer(QStringLiteral("ITYP"));
    types.language = row.integer(QStringLiteral("JEZYK"));
    types.correctionKind = correctionKindFromText(row.text(QStringLiteral("RODZAJ_KOR")));
    types.correctionSubtype = row.integer(QStringLiteral("SUB_TYPE_OF_CORRECTION"));
    m_correctedNumber = row.text(QStringLiteral("NR_FAKTURY"));
}

bool ACorrectionDocument::save(bool ask)
{
    return saveDocument(ask);
}

bool ACorrectionDocument::load(const QString &number, bool showMessage)
{
    releaseOwnedCorrected();
    if (!loadDocument(number, showMessage))
        return false;
    // A corrected document can itself be a correction, which loads its own corrected
    // document; a damaged database may hold corrections that lead back to one another.
    static QStringList loading;
    const QString own = number.trimmed();
    if (own == m_correctedNumber.trimmed() || loading.contains(m_correctedNumber.trimmed())) {
        getLogging()->error(QStringLiteral("ACorrectionDocument::load the correction %1 names "
                                           "%2 as corrected, which leads back to it")
                                .arg(own, m_correctedNumber.trimmed()));
        if (showMessage)
            showNumberedMessage(56, m_correctedNumber.trimmed());
        return false;
    }
    loading.append(own);
    struct Done
    {
        QStringList &list;
        ~Done() { list.removeLast(); }
    } done{loading};
    const CorrectedDocumentMaker &maker = correctedDocumentMaker();
    IMainDocument *corrected
        = maker ? maker(m_items->getDocumentTypes().correctionKind, m_correctedNumber) : nullptr;
    if (!corrected) {
        getLogging()->error(QStringLiteral("ACorrectionDocument::load no document class for the "
                                           "corrected document %1 (correction kind %2)")
                                .arg(m_correctedNumber)
                                .arg(m_items->getDocumentTypes().correctionKind));
        return false;
    }
    // The corrected document may have been deleted since: say that it is the corrected one
    // that is missing, not the correction the user opened.
    if (!corrected->load(m_correctedNumber, false)) {
        getLogging()->error(QStringLiteral("ACorrectionDocument::load the correction %1 cannot "
                                           "load its corrected document %2")
                                .arg(own, m_correctedNumber.trimmed()));
        if (showMessage)
            showNumberedMessage(101);
        corrected->release();
        return false;
    }
    m_corrected = corrected;
    m_ownsCorrected = true;
    m_recipientId = corrected->getRecipientId();
    m_recipientIdent = corrected->getRecipientIdent();
    // A later correction of an invoice (a final, an advance or an RR purchase invoice too)
    // starts from the state the earlier ones left.
    const int kind = m_items->getDocumentTypes().correctionKind;
    if (correctionKindChains(kind) && !dynamic_cast<const ACorrectionDocument *>(corrected)) {
        const QString previous = previousValueCorrection(own, kind);
        if (!previous.isEmpty())
            loadCorrectionState(corrected->getItems(), previous, kind);
    }
    return true;
}

// ---- ASalesCorrectionDocument ---------------------------------------------------------------

ASalesCorrectionDocument::ASalesCorrectionDocument(bool saleMonthSwitch, ADocumentItems *items)
    : ACorrectionDocument(saleMonthSwitch, items)
{
    m_tableKind = 7;
}

ASalesCorrectionDocument::ASalesCorrectionDocument(bool saleMonthSwitch, const QString &number,
                                                   ADocumentItems *items,
                                                   const DocumentHeader &header,
                                                   const Signature &signature,
                                                   IMainDocument *corrected, const QString &reason,
                                                   const QString &correctedKsefNumber)
    : ACorrectionDocument(saleMonthSwitch, number, items, header, signature, corrected, reason,
                          correctedKsefNumber)
{
    m_tableKind = 7;
}

bool ASalesCorrectionDocument::exists(const QString &number, bool showMessage)
{
    return existsInTable(7, QStringLiteral("NR_F_KORYG"), number, showMessage);
}

bool ASalesCorrectionDocument::locateInList(const QString &number, bool showMessage)
{
    return locateInQuery(7, QStringLiteral("NR_F_KORYG"), number, showMessage);
}

bool ASalesCorrectionDocument::existsForInvoice(const QString &invoiceNumber)
{
    return locateByInvoiceNumber(7, invoiceNumber);
}

// ---- the correction printout ----------------------------------------------------------------

namespace {

void fillPurchaserBlock(IReport &report, const QString &boldName, const QString &dataName,
                        const Purchaser &purchaser, bool swift, int language)
{
    report.setMemoText(boldName, purchaser.getNameLine(), true);
    report.setMemoText(dataName, purchaser.getDetailsBlock(swift, language, true), true);
}

} // namespace

void ACorrectionDocument::fillCorrectionReport(IReport &report)
{
    namespace N = PrintoutNames;
    const DocumentTypes &types = m_items->getDocumentTypes();
    const bool swift = m_printOptions.printSwift;
    const int language = getLanguage();

    // A correction that asks for more money has not been paid by the invoice's payment: a
    // form that says the invoice was paid is printed without saying so ("zapłacono
    // gotówką" as "gotówką"), beside "Do dopłaty".
    const QString paymentForm = m_header.getPaymentForm(0);
    const QString paidPrefix = QStringLiteral("zapłacono ");
    const bool raise = getAmountDue(false) >= 0.005;
    if (raise && paymentForm.startsWith(paidPrefix))
        m_header.setPaymentForm(paymentForm.mid(paidPrefix.size()));
    fillReport(report);
    m_header.setPaymentForm(paymentForm);

    if (m_corrected && m_corrected->getHeader().getSplitPayment())
        report.setMemoText(N::MemoPodtyp, QStringLiteral("MECHANIZM PODZIELONEJ PŁATNOŚCI"), true);

    SmartRef<Purchaser> recipient = SmartRef<Purchaser>::adopt(new Purchaser());
    if (!m_recipientIdent.trimmed().isEmpty())
        recipient->load(m_recipientIdent.trimmed(), false);
    const bool hasRecipient = recipient->hasIdent();
    report.setVisibleAndTop(N::MemoRecipientTitle, hasRecipient, 90);
    if (hasRecipient) {
        report.setMemoText(N::MemoRecipientBoldData, recipient->getNameLine(), true);
        report.setMemoText(N::MemoRecipientData,
                           recipient->getDetailsBlock(swift, language, true), true);
    }
    report.setVisibleAndTop(N::MemoRecipientBoldData, hasRecipient, 120);
    report.setVisibleAndTop(N::MemoRecipientData, hasRecipient, 140);

    report.setVisible(N::ReportCurrencyCorrected, printsExchangeRate());

    if (types.correctionSubtype == 1) {
        QString formerIdent = m_purchaserIdent;
        if (DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
                58,
                QStringLiteral("SELECT IDENT_KONTRAHENTA_DANE FROM V_REJESTR_FAKTUR_ALL_SUMAN "
                               "WHERE NR_FAKTURY = :NR"),
                false, {{QStringLiteral("NR"), m_correctedNumber.trimmed()}})) {
            if (cursor->count() == 1)
                formerIdent = cursor->getString(QStringLiteral("IDENT_KONTRAHENTA_DANE"));
        }
        SmartRef<Purchaser> former = SmartRef<Purchaser>::adopt(new Purchaser());
        former->load(formerIdent.trimmed(), false);
        fillPurchaserBlock(report, N::MemoCorrectionOriginalPurchaserBoldData,
                           N::MemoCorrectionOriginalPurchaserData, *former, swift, language);
        SmartRef<Purchaser> current = SmartRef<Purchaser>::adopt(new Purchaser());
        current->load(m_purchaserIdent.trimmed(), false);
        fillPurchaserBlock(report, N::MemoCorrectionNewPurchaserBoldData,
                           N::MemoCorrectionNewPurchaserData, *current, swift, language);
        if (switchComment) {
            if (m_signature.isCommentImage()) {
                report.setVisible(N::MemoComments2, false);
                setReportPicture(report, N::imageComment2,
                                 imageIdFromText(m_signature.getComment(), false));
            } else {
                report.setVisible(N::imageComment2, false);
                report.setMemoText(N::MemoComments2, m_signature.getCommentText(language), true);
            }
        }
    }

    ADocumentItems *before = m_corrected ? m_corrected->getItems() : nullptr;
    const CurrencyF &beforeCurrency = before ? before->getCurrency() : m_items->getCurrency();
    report.setMemoText(N::MemoCourseCorrected, beforeCurrency.getRateLine(), true);
    // The state after the correction and the difference are in złoty at the corrected
    // document's rate too, the rate the correction is declared at.
    report.setMemoText(N::MemoCourse, beforeCurrency.getRateLine(), true);
    const auto amount = [](double value) { return formatNumber(value, 2); };
    const double rate = correctedRate();
    const auto total = [rate](ADocumentItems *items, int which, bool inPln) {
        if (!items)
            return 0.0;
        const VatRates &rates = items->getVatRates();
        const double x = inPln ? rate : 1.0;
        const int basis = items->getCalculationBasis();
        return which == 0   ? rates.getNetTotal(basis, x)
               : which == 1 ? rates.getVatTotal(x)
                            : rates.getGrossTotal(basis, x);
    };
    report.setMemoText(N::MemoCourseCorrectedGross, amount(total(before, 2, true)), true);
    report.setMemoText(N::MemoCourseCurrentGross, amount(total(m_items, 2, true)), true);
    report.setMemoText(N::MemoCorrectedGross, amount(total(before, 2, false)), true);
    report.setMemoText(N::MemoCurrentGross, amount(total(m_items, 2, false)), true);
    if (!switchGrossOnly) {
        report.setMemoText(N::MemoCourseCorrectedNet, amount(total(before, 0, true)), true);
        report.setMemoText(N::MemoCourseCorrectedVat, amount(total(before, 1, true)), true);
        report.setMemoText(N::MemoCourseCurrentNet, amount(total(m_items, 0, true)), true);
        report.setMemoText(N::MemoCourseCurrentVat, amount(total(m_items, 1, true)), true);
        report.setMemoText(N::MemoCorrectedNet, amount(total(before, 0, false)), true);
        report.setMemoText(N::MemoCorrectedVat, amount(total(before, 1, false)), true);
        report.setMemoText(N::MemoCurrentNet, amount(total(m_items, 0, false)), true);
        report.setMemoText(N::MemoCurrentVat, amount(total(m_items, 1, false)), true);
    }

    const bool inPln = printsAmountsInPln();
    const auto summaryValue = [&](ADocumentItems *items, const CurrencyF &currency) -> QString {
        if (!items)
            return QString();
        const bool net = items->getDocumentTypes().subtype == 7;
        const double value = net ? items->getNetTotal(inPln) : items->getGrossTotal(inPln);
        return formatNumber(value, 2) + QLatin1Char(' ')
               + (inPln ? QStringLiteral("zł") : currency.getCodeText(1));
    };
    report.setMemoText(N::MemoSummaryCorrectedValue, summaryValue(before, beforeCurrency), true);
    report.setMemoText(N::MemoSummaryCurrentValue, summaryValue(m_items, m_items->getCurrency()),
                       true);
    if (inPln) {
        report.setMemoText(N::MemoCorrectedSummaryTotalText,
                           QStringLiteral("Razem (") + beforeCurrency.getCodeText(0)
                               + QLatin1Char(')'),
                           true);
        report.setFontSize(N::MemoCorrectedSummaryTotalText, 7);
    } else {
        report.setMemoText(N::MemoCorrectedSummaryTotalText, QStringLiteral("Razem"), true);
        report.setFontSize(N::MemoCorrectedSummaryTotalText, 9);
    }

    fillCorrectionSummary(report);
    fillBankAccounts(&report, true);

    const QDate correctedDate = m_corrected ? m_corrected->getIssueDate() : QDate();
    report.setIntVariable(N::iRodzaj, types.type);
    report.setMemoText(N::MemoKorygowana,
                       QStringLiteral("Faktura korygowana nr <b>") + m_correctedNumber
                           + QStringLiteral("</b> z dnia <b>") + formatDateDots(correctedDate)
                           + QStringLiteral("</b>"),
                       true);
    report.setStringVariable(N::sOldNumer, m_correctedNumber);
    report.setStringVariable(N::sOldData, formatDateDots(correctedDate));
    report.setStringVariable(N::dDataWystawienia, formatDateDots(m_header.getIssueDate()));
    report.setStringVariable(N::sDataPlatnosci,
                             m_header.getPaymentTerm(m_printOptions.dateAtPaymentTerm, true, 0));
    report.setStringVariable(N::sDataWykonaniaUsl, m_header.getSaleDateText());
    report.setStringVariable(N::sMiejsce, m_header.getPlaceOfIssue());
    report.setStringVariable(N::sForma, m_header.getPaymentForm(language));
    report.setIntVariable(N::iTypFaktury, types.subtype);
    report.setStringVariable(N::sPrzyczyna, m_reason);
    report.setStringVariable(N::sNaglowek, duplicateText());

    if (before)
        before->saveToTable(54);
}

void ACorrectionDocument::fillCorrectionSummary(IReport &report)
{
    namespace N = PrintoutNames;
    const Summary summary = correctionSummary();
    if (summary.hasValue) {
        const QString currency = m_items->getCurrency().getCodeText(1);
        report.setMemoText(N::MemoSummaryValue,
                           formatNumber(summary.value, 2) + QLatin1Char(' ') + currency, true);
        report.setMemoText(N::MemoSummaryInWordsPl, amountInWords(summary.value, currency, 0),
                           true);
    } else if (getAmountDue(false) < 0) {
        // The label says the money goes back: the amount beside it and in words has no sign,
        // or the document would read "to return: minus ...". The stored totals keep theirs.
        const bool inPln = printsAmountsInPln();
        const QString currency
            = inPln ? QStringLiteral("zł") : m_items->getCurrency().getCodeText(1);
        const double amount = -getAmountDue(inPln);
        report.setMemoText(N::MemoSummaryValue,
                           formatNumber(amount, 2) + QLatin1Char(' ') + currency, true);
        report.setMemoText(N::MemoSummaryInWords, amountInWords(amount, currency, getLanguage()),
                           true);
        report.setMemoText(N::MemoSummaryInWordsPl, amountInWords(amount, currency, 0), true);
    }
    report.setStringVariable(N::sTresc, summary.label);
}

#include "CorrectionDocument.h"

#include "LegacyAdvanceInvoice.h"

#include <DataAccess.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <Ware.h>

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

double ACorrectionDocument::getNetTotal(bool inPln)
{
    const double before = m_corrected ? m_corrected->getItems()->getNetTotal(inPln) : 0.0;
    return m_items->getNetTotal(inPln) - before;
}

double ACorrectionDocument::getVatTotal(bool inPln)
{
    const double before = m_corrected ? m_corrected->getItems()->getVatTotal(inPln) : 0.0;
    return m_items->getVatTotal(inPln) - before;
}

double ACorrectionDocument::getGrossTotal(bool inPln)
{
    const double before = m_corrected ? m_corrected->getItems()->getGrossTotal(inPln) : 0.0;
    return m_items->getGrossTotal(inPln) - before;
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
    if (!corrected->load(m_correctedNumber, true)) {
        corrected->release();
        return false;
    }
    m_corrected = corrected;
    m_ownsCorrected = true;
    m_recipientId = corrected->getRecipientId();
    m_recipientIdent = corrected->getRecipientIdent();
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

/*
 * Builds the payment letter from two sources: the texts and choices given to the constructor, and
 * the invoice rows in the scratch table WZ. The rows must therefore be in WZ, with their interest
 * worked out, before prepare() is called. The number and the sums are not kept in the object: each
 * getter reads WZ again and follows whatever it holds at that moment. prepare() reads the rows
 * once and uses that one list for the due state, the delay and the printed table, then hands the
 * report to outputReport.
 */
#include "PaymentDemand.h"

#include "InterestCalculation.h"
#include "PaymentDemandRows.h"
#include "SideDocumentPrintout.h"
#include "SideDocumentStore.h"

#include <Attachment.h>
#include <Converter.h>
#include <Dictionary.h>
#include <DocumentPrintout.h>
#include <FakturyPrintSettings.h>
#include <FbError.h>
#include <ILogging.h>
#include <Purchaser.h>
#include <Report.h>
#include <ReportDataset.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TFormReports.h>
#include <TableIndex.h>
#include <Transaction.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <memory>

namespace {

// A null column becomes an invalid QDate, which the rest of the code takes as "no due date". A
// timestamp is cut to its day.
QDate dateOf(const QVariant &value)
{
    if (value.isNull())
        return QDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

// One invoice as stored in WZ. The members stand in the order of the columns selected in
// demandRows(), which fills them by position, so a change to one needs the same change to the
// other.
struct DemandRow
{
    QString number;
    QDate issueDate;
    QDate dueDate;
    QDate countedTo;
    double gross = 0;
    double remaining = 0;
    double interest = 0;
};

// The rows of WZ in the order they were put there.
QList<DemandRow> demandRows()
{
    // Without a connection the list is empty, and a database error is only logged, so callers
    // cannot tell either case from a table without rows.
    QList<DemandRow> rows;
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected())
        return rows;
    try {
        // Connection 1 is where WZ is read; the transaction is read-only, as nothing is changed
        // here.
        fb::Attachment &db = module->connection(1);
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
        options.readOnly = true;
        fb::Transaction tx(db, options);
        tx.start();
        fb::Statement select(db, tx,
                             QStringLiteral("SELECT NR_FAKTURY, DATA_WYST, DATA_OD, DATA_DO, "
                                            "BRUTTO, POZOSTALO, KWOTA FROM WZ"));
        auto cursor = select.openCursor();
        while (cursor->fetch())
            rows.push_back({cursor->value(0).toString().trimmed(), dateOf(cursor->value(1)),
                            dateOf(cursor->value(2)), dateOf(cursor->value(3)),
                            cursor->value(4).toDouble(), cursor->value(5).toDouble(),
                            cursor->value(6).toDouble()});
        tx.commit();
    } catch (const fb::Error &e) {
        getLogging()->error(QStringLiteral("PaymentDemand::demandRows ") + e.message());
    }
    return rows;
}

// The first part of the file name. An unknown kind gives an empty text, and the name then begins
// with the underscore.
QString prefixOfKind(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Przypomnienie");
    case 1:
        return QStringLiteral("Wezwanie");
    case 2:
        return QStringLiteral("Nota odsetkowa");
    default:
        return QString();
    }
}

} // namespace

// `vendor` and `purchaser` must not be null, since prepare() uses them unchecked; `printSettings`
// may be. The settings are held as a plain pointer and not deleted here, so they must outlive this
// object.
PaymentDemand::PaymentDemand(FakturyPrintSettings *printSettings, Vendor *vendor,
                             Purchaser *purchaser, bool showInterest, bool final,
                             const QString &place, const QString &totalText,
                             const QString &currencyText, const QString &rateText, int kind,
                             const QString &additionalText, const QDate &paymentDate)
    : m_printSettings(printSettings)
    , m_vendor(SmartRef<Vendor>::share(vendor))
    , m_purchaser(SmartRef<Purchaser>::share(purchaser))
    , m_showInterest(showInterest)
    , m_final(final)
    , m_place(place)
    , m_totalText(totalText)
    , m_currencyText(currencyText)
    , m_rateText(rateText)
    , m_kind(kind)
    , m_additionalText(additionalText)
    , m_paymentDate(paymentDate)
{}

PaymentDemand::~PaymentDemand() = default;

// The numbers of the listed invoices joined with a comma, such as "12/2026, 15/2026"; empty when
// WZ has no rows.
QString PaymentDemand::getNumber() const
{
    QStringList numbers;
    for (const DemandRow &row : demandRows())
        numbers << row.number;
    return numbers.join(QStringLiteral(", "));
}

QDate PaymentDemand::getIssueDate() const
{
    return currentDate();
}

QDate PaymentDemand::getSaleDate() const
{
    return currentDate();
}

double PaymentDemand::getGrossValue()
{
    double sum = 0;
    for (const DemandRow &row : demandRows())
        sum += row.gross;
    return sum;
}

// What was paid is derived, not stored: a gross of 1000 with 400 remaining counts as 600.
double PaymentDemand::getPaidAmount() const
{
    double sum = 0;
    for (const DemandRow &row : demandRows())
        sum += row.gross - row.remaining;
    return sum;
}

double PaymentDemand::getAmountLeft() const
{
    double sum = 0;
    for (const DemandRow &row : demandRows())
        sum += row.remaining;
    return sum;
}

// Only the two labels are switched here; prepare() fills the interest column of the dataset either
// way.
void PaymentDemand::fillAmountLabels(Report *report) const
{
    if (!report)
        return;
    report->setVisible(QStringLiteral("lblKwota"), m_showInterest);
    report->setVisible(QStringLiteral("lblOkres"), m_showInterest);
}

// Uses the day of the call, so the name changes after midnight. Only the company goes through
// sanitizeFileName, as the other parts are fixed words and a date. The cut to 100 characters falls
// on the end of the company name.
QString PaymentDemand::fileName() const
{
    const QString prefix = prefixOfKind(m_kind);
    const QString name = prefix + QLatin1Char('_') + formatDateIso(currentDate())
                         + QLatin1Char('_') + sanitizeFileName(m_purchaser->getCompany());
    return name.left(100);
}

// Fills the template in one pass and outputs it. The second argument is left unnamed because the
// letter has a single form and is output as pkSingle whatever is asked for. When no report can be
// created, the result is false with an empty name.
std::pair<bool, QString> PaymentDemand::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createSideDocumentReport(rtFrxDemand);
    if (!report)
        return {false, QString()};
    // Without print settings the SWIFT form is off. The same choice goes to the purchaser's
    // details and to the bank account.
    const bool swift = m_printSettings && m_printSettings->isPrintSwift();
    // The issuer's row is current in the issuers' table, so the template finds its pictures.
    m_vendor->locate(m_vendor->getIdent(), false);
    report->setMemoText(QStringLiteral("MemoSellerBoldData"), m_vendor->getPrintName(), true);
    report->setMemoText(QStringLiteral("MemoSellerData"), m_vendor->getDetailsBlock(0, false),
                        true);
    report->setVisible(QStringLiteral("PictureSignatureSeller"), m_vendor->printsSignature());
    report->setVisible(QStringLiteral("PictureLogoSeller"), m_vendor->printsLogo());
    report->setMemoText(QStringLiteral("MemoSignatureSeller"), m_vendor->getPersonName(), false);
    report->setMemoText(QStringLiteral("MemoPurchaserBoldData"), m_purchaser->getNameLine(),
                        true);
    report->setMemoText(QStringLiteral("MemoPurchaserData"),
                        m_purchaser->getDetailsBlock(swift, 0, true), true);
    report->setMemoText(QStringLiteral("MemoAdditionalText"), m_additionalText, true);
    fillAmountLabels(report.get());

    const QList<DemandRow> rows = demandRows();
    report->setStringVariable(QStringLiteral("dData"), formatDateDots(currentDate()));
    report->setStringVariable(QStringLiteral("sMiejsce"), m_place);
    report->setBoolVariable(QStringLiteral("bOstateczne"), m_final);
    // The total is written as the rows are, thousands apart.
    report->setStringVariable(QStringLiteral("sKwota"),
                              formatNumber(parseAmount(m_totalText, 2), 2));
    // The words are made from the total as typed, while the figure above is parsed and formatted
    // again; both start from m_totalText, not from the sum of the rows.
    report->setStringVariable(QStringLiteral("sSlownie"),
                              amountTextInWords(m_totalText, m_currencyText, 0));
    report->setStringVariable(QStringLiteral("VarCurrency"), m_currencyText);
    report->setStringVariable(QStringLiteral("dDo"), formatDateDots(m_paymentDate));
    report->setStringVariable(QStringLiteral("sOdsetki"), m_rateText + QStringLiteral(" %"));
    report->setIntVariable(QStringLiteral("iTyp"), m_kind);
    // A reminder speaks of arrears only when every invoice of it is past its due date.
    QList<QDate> dueDates;
    // An invoice without a due date goes in as an invalid date, which demandDueState counts as
    // past due.
    for (const DemandRow &row : rows)
        dueDates << row.dueDate;
    report->setIntVariable(QStringLiteral("iTermin"), int(demandDueState(dueDates, currentDate())));
    report->setStringVariable(QStringLiteral("VarAccountFirst"),
                              m_vendor->getBankAccountTexts(m_currencyText, swift).first);
    // The delay of the last row; each row of the list prints its own.
    const int lastDelay
        = rows.isEmpty() ? 0 : interestDays(rows.last().dueDate, rows.last().countedTo);
    report->setStringVariable(QStringLiteral("sDelay"),
                              QString::number(lastDelay) + QStringLiteral(" dni"));

    // The leading space separates the currency from the amount it is appended to in each row.
    const QString currency = QLatin1Char(' ') + m_currencyText;
    // The values appended below go by position, so their order must match this list of columns.
    auto dataset = std::make_shared<ReportDataset>(
        QStringLiteral("WZ"),
        QStringList{QStringLiteral("NR_FAKTURY"), QStringLiteral("DATA_WYST"),
                    QStringLiteral("DATA_OD"), QStringLiteral("POZOSTALO"),
                    QStringLiteral("BRUTTO"), QStringLiteral("KWOTA"), QStringLiteral("DNI")});
    for (const DemandRow &row : rows) {
        // Without a due date there is no delay to count. The row then shows "brak terminu" and
        // "-", so that it cannot be read as a delay of 0 days. With one, due on 2026-07-01 and
        // counted to 2026-08-03 gives 33.
        const bool due = row.dueDate.isValid();
        dataset->appendRow(QVariantList{row.number, formatDateDots(row.issueDate),
                            due ? formatDateDots(row.dueDate) : QStringLiteral("brak terminu"),
                            QString(formatNumber(row.remaining, 2) + currency),
                            QString(formatNumber(row.gross, 2) + currency),
                            QString(formatNumber(row.interest, 2) + currency),
                            due ? QString::number(interestDays(row.dueDate, row.countedTo))
                                : QStringLiteral("-")});
    }
    report->bindDataset(dataset);
    // Relies on the locate() near the top of this method, which made the issuer's row the current
    // one.
    bindCurrentRow(*report, QStringLiteral("Sprzedawcy"), TableIndexes::Sprzedawcy);
    // Worked out once and returned beside the result, so the caller gets the name that went to
    // outputReport.
    QString name = fileName();
    const bool ok = outputReport(outputMode, report.get(), name, pkSingle);
    return {ok, name};
}

/*
 * Reads the invoice items from the database and writes them as invoice rows or as order rows. For
 * corrections the items are first paired by line number into a state before and a state after,
 * which the writers then emit next to each other. Small helpers fix the number of decimals, so
 * amounts, quantities and unit prices look the same in both kinds of row. VAT codes depend on
 * m_euVatBuyer, which has to be set before rows are written.
 */
#include "EInvoice.h"

#include "KsefCodeTables.h"
#include "KsefInvoiceValidator.h"

#include <Converter.h>
#include <DataAccess.h>

#include <QMap>

#include <algorithm>

namespace {

QString amountText(double value)
{
    return formatFixedDot(value, 2);
}

QString quantityText(double value)
{
    // Four decimals at most, without padding: 1.5 is written as "1.5" and not "1.5000".
    return stripTrailingZeros(formatFixedDot(value, 4));
}

// A unit price as stored, to the schema's eight decimals: 2.125 stays 2.125, so that price
// times quantity gives the line's value; at least two decimals, as every amount.
QString unitPriceText(double value)
{
    // The program's rounding stops at four decimals; the schema's type takes eight.
    QString text = stripTrailingZeros(QString::number(value == 0.0 ? 0.0 : value, 'f', 8));
    // Restores the minimum of two decimals after the zeros were stripped: 2 has no point and
    // becomes "2.00", 2.5 becomes "2.50", 2.125 stays. A negative zero compares equal to 0.0 and
    // was replaced above, so it brings no minus sign.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text + QStringLiteral(".00");
    if (text.size() - point - 1 < 2)
        text += QLatin1Char('0');
    return text;
}

// A name as the schema takes it; the pre-send check refuses a longer one.
QString itemNameText(const QString &name)
{
    // Cleaning comes before the cut so that dropped characters do not use up the length. If the
    // cut splits a surrogate pair, setText later drops the half that is left.
    return EInvoiceElement::cleanText(name).trimmed().left(kMaxKsefItemNameLength);
}

} // namespace

// Maps the configured kind to an element name, with a "Z" added for order rows: kind 1 gives
// "tns:GTIN" or "tns:GTINZ". Any other kind gives an empty name, which the row writers take as a
// sign to leave the product code out.
QString EInvoice::productCodeElementName(bool orderRow) const
{
    QString name;
    switch (m_productCodeKind) {
    case 0:
        name = QStringLiteral("PKWiU");
        break;
    case 1:
        name = QStringLiteral("GTIN");
        break;
    case 2:
        name = QStringLiteral("CN");
        break;
    case 3:
        name = QStringLiteral("PKOB");
        break;
    default:
        return QString();
    }
    return QStringLiteral("tns:") + name + (orderRow ? QStringLiteral("Z") : QString());
}

// The list is cleared first, so it is empty after a failed query. True means that the query could
// be opened, not that it returned rows.
bool EInvoice::readItems(const QString &number, QList<EInvoiceItem> *items)
{
    items->clear();
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        59, QStringLiteral("SELECT * FROM P_E_INVOICE_ITEMS(:NR_FAKTURY)"), true,
        {{QStringLiteral("NR_FAKTURY"), number}});
    if (!cursor)
        return false;
    for (cursor->first(); !cursor->eof(); cursor->next()) {
        EInvoiceItem item;
        item.line = cursor->getInt(QStringLiteral("LP"));
        item.name = cursor->getString(QStringLiteral("NAZWA_TOWARU"));
        item.productCode = cursor->getString(QStringLiteral("PKWIU"));
        item.unit = cursor->getString(QStringLiteral("MIARA"));
        item.vatRate = cursor->getString(QStringLiteral("STAWKA_VAT"));
        item.gtu = cursor->getString(QStringLiteral("GTU"));
        item.quantity = cursor->getDouble(QStringLiteral("ILOSC"));
        item.netUnit = cursor->getDouble(QStringLiteral("NET_UNIT"));
        item.net = cursor->getDouble(QStringLiteral("NET"));
        item.grossUnit = cursor->getDouble(QStringLiteral("GROSS_UNIT"));
        item.gross = cursor->getDouble(QStringLiteral("GROSS"));
        // Trimmed so that a flag padded with spaces is still recognised.
        item.before = cursor->getString(QStringLiteral("PREVIOUS_STATE")).trimmed()
                      == QLatin1String("1");
        items->append(item);
    }
    return true;
}

// Merges the two states of a correction into one entry per line, ordered by line number. In an
// entry the state before may be missing, but the state after is always filled.
QList<EInvoice::CorrectedLine> EInvoice::pairCorrectedLines(const QList<EInvoiceItem> &items)
{
    // The rows come by line; a line has at most one row of each state.
    QMap<int, std::optional<EInvoiceItem>> before;
    QMap<int, std::optional<EInvoiceItem>> after;
    // Should a line come twice in the same state, the later row replaces the earlier one.
    for (const EInvoiceItem &item : items)
        (item.before ? before : after)[item.line] = item;
    QList<int> lines = before.keys();
    for (int line : after.keys()) {
        if (!before.contains(line))
            lines << line;
    }
    // Lines found only in the state after were added at the end, so the list needs sorting: before
    // {1, 3} and after {1, 2} give 1, 3, 2 and then 1, 2, 3.
    std::sort(lines.begin(), lines.end());
    QList<CorrectedLine> pairs;
    for (int line : std::as_const(lines)) {
        CorrectedLine pair;
        // Stays empty for a line that the correction adds.
        pair.before = before.value(line);
        if (after.value(line)) {
            pair.after = *after.value(line);
        } else {
            // A line the correction no longer holds is taken off entirely.
            pair.after = *pair.before;
            // The line number came from one of the two maps, so the state before exists here and
            // can be copied. Name, unit and unit prices stay; a line of 2 pieces for 200 net
            // becomes 0 pieces for 0 net.
            pair.after.before = false;
            pair.after.quantity = 0.0;
            pair.after.net = 0.0;
            pair.after.gross = 0.0;
        }
        pairs << pair;
    }
    return pairs;
}

// Writes one FaWiersz for each item, or for a correction up to two for each line. The kind, the
// margin flag and m_finalGrossRows decide between net and gross columns, and a currency other than
// PLN adds an exchange rate to each row.
void EInvoice::writeInvoiceRows(EInvoiceElement *fa, const QList<EInvoiceItem> &items,
                                const QString &currencyCode, double exchangeRate,
                                double secondExchangeRate, bool margin, int documentType,
                                const QString &kind, const QString &countryCode)
{
    const QString codeName = productCodeElementName(false);
    const bool correction = kind == QLatin1String("KOR") || kind == QLatin1String("KOR_ROZ");
    const bool finalAdvance = kind == QLatin1String("ROZ");
    const bool foreign = currencyCode != QLatin1String("PLN");
    // Under reverse charge the buyer accounts for the tax: no line carries a rate of ours.
    const bool reverseCharge = documentType == 7;
    int counter = 1;
    auto writeRow = [&](const EInvoiceItem &item) {
        EInvoiceElement *row = fa->appendChild(QStringLiteral("tns:FaWiersz"));
        row->setChildValue(QStringLiteral("tns:NrWierszaFa"), QString::number(counter++));
        // The name and the unit are optional: an empty one is left out rather than empty.
        const QString name = itemNameText(item.name);
        if (!name.isEmpty())
            row->setChildValue(QStringLiteral("tns:P_7"), name);
        if (!codeName.isEmpty())
            addTextElement(row, codeName, item.productCode, false);
        const QString unit = item.unit.left(256).trimmed();
        if (!unit.isEmpty())
            row->setChildValue(QStringLiteral("tns:P_8A"), unit);
        row->setChildValue(QStringLiteral("tns:P_8B"), quantityText(item.quantity));
        bool negative = false;
        const QString &rate = item.vatRate;
        const QString code = reverseCharge ? QStringLiteral("oo")
                                           : ksefVatRateCode(rate, countryCode, m_euVatBuyer);
        // A final invoice repeats its order's rows as the order was priced, net (as its
        // corrections do) or gross; a margin document's rows are gross.
        if (!margin && !(finalAdvance && m_finalGrossRows)) {
            const double netUnit = item.netUnit;
            // The sign of the unit price is kept for the choice of the exchange rate below.
            negative = netUnit < 0;
            row->setChildValue(QStringLiteral("tns:P_9A"), unitPriceText(netUnit));
            row->setChildValue(QStringLiteral("tns:P_11"), amountText(item.net));
            row->setChildValue(QStringLiteral("tns:P_12"), code);
        } else {
            const double grossUnit = item.grossUnit;
            negative = grossUnit < 0;
            row->setChildValue(QStringLiteral("tns:P_9B"), unitPriceText(grossUnit));
            row->setChildValue(QStringLiteral("tns:P_11A"), amountText(item.gross));
            // A margin document's rows show no rate unless the kind is "ROZ".
            if (finalAdvance)
                row->setChildValue(QStringLiteral("tns:P_12"), code);
        }
        addTextElement(row, QStringLiteral("tns:GTU"), ksefGtuCode(item.gtu), false);
        if (foreign) {
            // A correction's tax, before and after alike, is converted at the corrected
            // invoice's rate, so each of its rows names that rate and not the correction's own.
            const double rowRate = (correction || negative) ? secondExchangeRate : exchangeRate;
            // Outside corrections a row with a negative price also takes the second rate: with
            // rates 4.25 and 4.10, a row priced -50 gets "4.1000" and its neighbours "4.2500".
            row->setChildValue(QStringLiteral("tns:KursWaluty"), formatFixedDot(rowRate, 4));
        }
        // The flag on the item has no effect for other kinds of invoice.
        if (correction && item.before)
            row->setChildValue(QStringLiteral("tns:StanPrzed"), QStringLiteral("1"));
    };
    if (!correction) {
        for (const EInvoiceItem &item : items)
            writeRow(item);
        return;
    }
    // Each line's state before the correction, then its state after.
    for (const CorrectedLine &pair : pairCorrectedLines(items)) {
        // A line added by the correction has no earlier state and gets a single row.
        if (pair.before)
            writeRow(*pair.before);
        writeRow(pair.after);
    }
}

void EInvoice::writeOrderValue(EInvoiceElement *order, const QList<EInvoiceItem> &items)
{
    double sum = 0.0;
    for (const EInvoiceItem &item : items)
        sum += item.gross;
    order->setChildValue(QStringLiteral("tns:WartoscZamowienia"), amountText(sum));
}

void EInvoice::writeOrderRows(EInvoiceElement *order, const QList<EInvoiceItem> &items,
                              const QString &countryCode)
{
    // The value is written first so that it precedes the rows. It sums every item given, so a list
    // that mixes states before and after belongs in writeCorrectedOrderRows.
    writeOrderValue(order, items);
    int i = 0;
    for (const EInvoiceItem &item : items)
        writeOrderRow(order, item, ++i, countryCode, false);
}

void EInvoice::writeCorrectedOrderRows(EInvoiceElement *order, const QList<EInvoiceItem> &items,
                                       const QString &countryCode)
{
    const QList<CorrectedLine> pairs = pairCorrectedLines(items);
    QList<EInvoiceItem> after;
    // Only the states after count towards the order value: a line corrected from 100 to 80 gross
    // adds 80, not 180. A removed line adds 0.
    for (const CorrectedLine &pair : pairs)
        after << pair.after;
    writeOrderValue(order, after);
    int i = 0;
    for (const CorrectedLine &pair : pairs) {
        // Both states draw on the same running number, so no two rows share one.
        if (pair.before)
            writeOrderRow(order, *pair.before, ++i, countryCode, true);
        writeOrderRow(order, pair.after, ++i, countryCode, false);
    }
}

// Unlike an invoice row, an order row always shows net prices and states its tax as an amount. The
// caller says through the last parameter whether the row is an earlier state; the item's own flag
// is not read.
void EInvoice::writeOrderRow(EInvoiceElement *order, const EInvoiceItem &item, int number,
                             const QString &countryCode, bool before)
{
    const QString codeName = productCodeElementName(true);
    EInvoiceElement *row = order->appendChild(QStringLiteral("tns:ZamowienieWiersz"));
    row->setChildValue(QStringLiteral("tns:NrWierszaZam"), QString::number(number));
    const QString name = itemNameText(item.name);
    if (!name.isEmpty())
        row->setChildValue(QStringLiteral("tns:P_7Z"), name);
    if (!codeName.isEmpty())
        addTextElement(row, codeName, item.productCode, false);
    const QString unit = item.unit.left(256).trimmed();
    if (!unit.isEmpty())
        row->setChildValue(QStringLiteral("tns:P_8AZ"), unit);
    row->setChildValue(QStringLiteral("tns:P_8BZ"), quantityText(item.quantity));
    row->setChildValue(QStringLiteral("tns:P_9AZ"), unitPriceText(item.netUnit));
    row->setChildValue(QStringLiteral("tns:P_11NettoZ"), amountText(item.net));
    // The tax is the difference of the stored amounts and not a product with the rate: 123 gross
    // less 100 net gives "23.00".
    row->setChildValue(QStringLiteral("tns:P_11VatZ"), amountText(item.gross - item.net));
    row->setChildValue(QStringLiteral("tns:P_12Z"),
                       ksefVatRateCode(item.vatRate, countryCode, m_euVatBuyer));
    addTextElement(row, QStringLiteral("tns:GTUZ"), ksefGtuCode(item.gtu), false);
    if (before)
        row->setChildValue(QStringLiteral("tns:StanPrzedZ"), QStringLiteral("1"));
}

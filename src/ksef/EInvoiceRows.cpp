#include "EInvoice.h"

#include "KsefCodeTables.h"

#include <Converter.h>
#include <DataAccess.h>

namespace {

QString amountText(double value)
{
    return formatFixedDot(value, 2);
}

QString quantityText(double value)
{
    return stripTrailingZeros(formatFixedDot(value, 4));
}

} // namespace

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
        item.before = cursor->getString(QStringLiteral("PREVIOUS_STATE")).trimmed()
                      == QLatin1String("1");
        items->append(item);
    }
    return true;
}

void EInvoice::writeInvoiceRows(EInvoiceElement *fa, const QList<EInvoiceItem> &items,
                                const QString &currencyCode, double exchangeRate,
                                double secondExchangeRate, bool margin, int documentType,
                                const QString &kind, const QString &countryCode)
{
    const QString codeName = productCodeElementName(false);
    const bool correction = kind == QLatin1String("KOR") || kind == QLatin1String("KOR_ROZ");
    const bool finalAdvance = kind == QLatin1String("ROZ");
    const bool foreign = currencyCode != QLatin1String("PLN");
    int counter = 1;
    std::unique_ptr<EInvoiceElement> pending;
    auto place = [&](std::unique_ptr<EInvoiceElement> row) {
        row->child(QStringLiteral("NrWierszaFa"))->setText(QString::number(counter++));
        fa->appendChild(std::move(row));
    };
    for (const EInvoiceItem &item : items) {
        auto row = std::make_unique<EInvoiceElement>(QStringLiteral("tns:FaWiersz"));
        row->setChildValue(QStringLiteral("tns:NrWierszaFa"), QString());
        // The name and the unit are optional: an empty one is left out rather than empty.
        const QString name = EInvoiceElement::cleanText(item.name.left(256)).trimmed();
        if (!name.isEmpty())
            row->setChildValue(QStringLiteral("tns:P_7"), name);
        if (!codeName.isEmpty())
            addTextElement(row.get(), codeName, item.productCode, false);
        const QString unit = item.unit.left(256).trimmed();
        if (!unit.isEmpty())
            row->setChildValue(QStringLiteral("tns:P_8A"), unit);
        row->setChildValue(QStringLiteral("tns:P_8B"), quantityText(item.quantity));
        bool negative = false;
        const QString &rate = item.vatRate;
        if (!margin && !finalAdvance) {
            const double netUnit = item.netUnit;
            negative = netUnit < 0;
            row->setChildValue(QStringLiteral("tns:P_9A"), amountText(netUnit));
            row->setChildValue(QStringLiteral("tns:P_11"), amountText(item.net));
            QString code = ksefVatRateCode(rate, countryCode);
            if (documentType == 7
                && (code == QLatin1String("23") || code == QLatin1String("8")
                    || code == QLatin1String("5")))
                code = QStringLiteral("oo");
            row->setChildValue(QStringLiteral("tns:P_12"), code);
        } else {
            const double grossUnit = item.grossUnit;
            negative = grossUnit < 0;
            row->setChildValue(QStringLiteral("tns:P_9B"), amountText(grossUnit));
            row->setChildValue(QStringLiteral("tns:P_11A"), amountText(item.gross));
            if (finalAdvance)
                row->setChildValue(QStringLiteral("tns:P_12"), ksefVatRateCode(rate, countryCode));
        }
        addTextElement(row.get(), QStringLiteral("tns:GTU"), ksefGtuCode(item.gtu), false);
        const bool before = item.before;
        if (foreign) {
            const double rowRate = (correction ? before : negative) ? secondExchangeRate
                                                                    : exchangeRate;
            row->setChildValue(QStringLiteral("tns:KursWaluty"), formatFixedDot(rowRate, 4));
        }
        if (!correction) {
            place(std::move(row));
            continue;
        }
        if (before)
            row->setChildValue(QStringLiteral("tns:StanPrzed"), QStringLiteral("1"));
        if (pending) {
            if (before) {
                place(std::move(row));
                place(std::move(pending));
            } else {
                place(std::move(pending));
                place(std::move(row));
            }
            pending.reset();
        } else {
            pending = std::move(row);
        }
    }
    if (pending)
        place(std::move(pending));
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
    writeOrderValue(order, items);
    const QString codeName = productCodeElementName(true);
    int i = 0;
    for (const EInvoiceItem &item : items) {
        EInvoiceElement *row = order->appendChild(QStringLiteral("tns:ZamowienieWiersz"));
        row->setChildValue(QStringLiteral("tns:NrWierszaZam"), QString::number(++i));
        const QString name = EInvoiceElement::cleanText(item.name.left(256)).trimmed();
        if (!name.isEmpty())
            row->setChildValue(QStringLiteral("tns:P_7Z"), name);
        if (!codeName.isEmpty())
            addTextElement(row, codeName, item.productCode, false);
        const QString unit = item.unit.left(256).trimmed();
        if (!unit.isEmpty())
            row->setChildValue(QStringLiteral("tns:P_8AZ"), unit);
        row->setChildValue(QStringLiteral("tns:P_8BZ"), quantityText(item.quantity));
        row->setChildValue(QStringLiteral("tns:P_9AZ"), amountText(item.netUnit));
        row->setChildValue(QStringLiteral("tns:P_11NettoZ"), amountText(item.net));
        row->setChildValue(QStringLiteral("tns:P_11VatZ"), amountText(item.gross - item.net));
        row->setChildValue(QStringLiteral("tns:P_12Z"), ksefVatRateCode(item.vatRate, countryCode));
        addTextElement(row, QStringLiteral("tns:GTUZ"), ksefGtuCode(item.gtu), false);
    }
}

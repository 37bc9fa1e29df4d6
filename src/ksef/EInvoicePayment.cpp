/*
 * Fills the payment section of the invoice from the header row and adds up the items per VAT
 * group. The payment part goes from the settlement state through the due date and the payment form
 * to the bank accounts, which come from the vendor record named in the row. Children are appended
 * in that order, so moving a block moves its elements in the output. The totals are computed apart
 * from this and rely on m_euVatBuyer being set already.
 */
#include "EInvoice.h"

#include "KsefClock.h"
#include "KsefCodeTables.h"

#include <Bank.h>
#include <Vendor.h>

#include <Converter.h>
#include <DataAccess.h>
#include <IdentifierChecks.h>
#include <ILogging.h>
#include <TextUtilities.h>

#include <QRegularExpression>

namespace {

// A number stored as text with "." as decimal separator; anything else counts as 0.
double dotNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

// The date of a date column; invalid for NULL (and for a failed read).
QDate columnDate(DataAccessI &cursor, const QString &column)
{
    const double serial = cursor.getDate(column);
    // A serial of 1.0 or less is taken as no date, so callers test isValid instead of comparing
    // with a zero date.
    return serial > 1.0 ? serialToDate(serial) : QDate();
}

} // namespace

void EInvoice::writePayment(EInvoiceElement *payment, DataAccessI &header, const QString &kind)
{
    const QString form = trimControlCharacters(header.getString(QStringLiteral("FORMA_PL")));
    // Code 0 stands for a form without a code of its own. It suppresses the settlement state and
    // sends the form's text to OpisPlatnosci further down.
    const int code = ksefPaymentFormCode(form);
    const QDate due = columnDate(header, QStringLiteral("DATA_PL"));
    // A correction's view row has no payment state: its empty flag would read as "paid".
    const bool withStatus = kind != QLatin1String("KOR") && kind != QLatin1String("KOR_ROZ")
                            && code != 0;
    if (withStatus) {
        const double paid = dotNumber(header.getString(QStringLiteral("WPLACONO")));
        const double left = dotNumber(header.getString(QStringLiteral("POZOSTALO")));
        // A true flag is read as money still owed, so the paid branch is the one for false.
        const bool outstanding = header.getBool(QStringLiteral("ZAPLACONA"));
        QDate sale = columnDate(header, QStringLiteral("DATA_SP"));
        if (!sale.isValid())
            sale = columnDate(header, QStringLiteral("DATA_WYST"));
        if (!outstanding) {
            // The due date serves as the payment date unless it is missing or still ahead, since a
            // payment cannot lie in the future. With a due date ten days from now the sale date is
            // used, or the issue date if there is no sale date.
            const QDate paidOn = due.isValid() && due <= KsefClock::sendToday() ? due : sale;
            // Zaplacono and DataZaplaty are written together or not at all.
            if (paidOn.isValid()) {
                payment->setChildValue(QStringLiteral("tns:Zaplacono"), QStringLiteral("1"));
                payment->setChildValue(QStringLiteral("tns:DataZaplaty"), formatDateIso(paidOn));
            }
        } else if (paid > 0 && left > 0 && kind != QLatin1String("ZAL")) {
            // Needs both a paid and a remaining amount: 100 paid with 50 left is partial, while 0
            // paid with 150 left writes no state.
            payment->setChildValue(QStringLiteral("tns:ZnacznikZaplatyCzesciowej"),
                                   QStringLiteral("1"));
            EInvoiceElement *part = payment->appendChild(QStringLiteral("tns:ZaplataCzesciowa"));
            part->setChildValue(QStringLiteral("tns:KwotaZaplatyCzesciowej"),
                                formatFixedDot(paid, 2));
            part->setChildValue(QStringLiteral("tns:DataZaplatyCzesciowej"), formatDateIso(sale));
        }
    }
    // Without a due date the term is left out rather than written as a zero date.
    if (due.isValid())
        payment->appendChild(QStringLiteral("tns:TerminPlatnosci"))
            ->setChildValue(QStringLiteral("tns:Termin"), formatDateIso(due));
    if (code != 0) {
        payment->setChildValue(QStringLiteral("tns:FormaPlatnosci"), QString::number(code));
    } else if (!form.isEmpty()) {
        // An empty form writes neither FormaPlatnosci nor this pair.
        payment->setChildValue(QStringLiteral("tns:PlatnoscInna"), QStringLiteral("1"));
        payment->setChildValue(QStringLiteral("tns:OpisPlatnosci"), leftText(form, 256));
    }
    Vendor vendor;
    loadVendor(vendor, header.getString(QStringLiteral("ID_SPRZEDAWCY")));
    const Bank &bank = vendor.getBankForCurrency(header.getString(QStringLiteral("WALUTA")));
    writeBankAccount(payment, bank.getNumber(), bank.getName(), bank.getSwift(),
                     bank.getAddress());
    // The second account is added whatever the invoice currency is; only the first is chosen by
    // currency.
    if (vendor.printsTwoAccounts()) {
        const Bank &second = vendor.getSecondBank();
        writeBankAccount(payment, second.getNumber(), second.getName(), second.getSwift(),
                         second.getAddress());
    }
}

void EInvoice::writeBankAccount(EInvoiceElement *payment, const QString &number,
                                const QString &bankName, const QString &swift,
                                const QString &description)
{
    // No number found means no account and no log entry, whereas a number of the wrong length is
    // logged before it is skipped.
    const QString account = extractLongestNumber(number);
    if (account.isEmpty())
        return;
    // An account number holds 10 to 34 characters: a shorter or longer one is no account.
    if (account.size() < 10 || account.size() > 34) {
        if (m_logger)
            m_logger->error(QStringLiteral("EInvoice::writeBankAccount ")
                            + QStringLiteral("Numer rachunku pominięty (10-34 znaki): ") + number);
        return;
    }
    EInvoiceElement *element = payment->appendChild(QStringLiteral("tns:RachunekBankowy"));
    element->setChildValue(QStringLiteral("tns:NrRB"), account);
    static const QRegularExpression swiftPattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z]{6}[A-Z0-9]{2}([A-Z0-9]{3})?")));
    // The pattern covers the whole text, so it takes 8 characters (6 + 2) or 11 (6 + 2 + 3),
    // capitals and digits only. A code that does not match is left out, but the account is still
    // written.
    if (swiftPattern.match(swift).hasMatch())
        addTextElement(element, QStringLiteral("tns:SWIFT"), swift, false);
    addTextElement(element, QStringLiteral("tns:NazwaBanku"), leftText(bankName, 256), false);
    addTextElement(element, QStringLiteral("tns:OpisRachunku"), leftText(description, 256), false);
}

QMap<QString, TaxValues> EInvoice::computeTaxTotals(const QList<EInvoiceItem> &items,
                                                    const QString &countryCode)
{
    QMap<QString, TaxValues> totals;
    // An empty list gives an empty map, without even a "total" entry.
    for (const EInvoiceItem &item : items) {
        const QString code = ksefVatRateCode(item.vatRate, countryCode, m_euVatBuyer);
        double net = item.net;
        const double gross = item.gross;
        double vat = 0.0;
        if (code == QLatin1String("23") || code == QLatin1String("8")
            || code == QLatin1String("5")) {
            TaxValues &rate = totals[code];
            // For 100 net and 123 gross the rate gains 100, 123 and a tax of 23.
            rate.net += net;
            rate.gross += gross;
            rate.vat += gross - net;
            vat = gross - net;
        } else {
            QString key;
            if (code == QLatin1String("np II") || code == QLatin1String("np I"))
                key = QStringLiteral("np");
            else if (code == QLatin1String("0 KR") || code == QLatin1String("0 EX")
                     || code == QLatin1String("0 WDT"))
                key = QStringLiteral("0");
            else if (code == QLatin1String("zw"))
                key = QStringLiteral("zw");
            if (!key.isEmpty()) {
                // These groups bear no tax, so the gross amount counts as net too, here and in the
                // total.
                net = gross;
                TaxValues &rate = totals[key];
                rate.gross += gross;
                rate.net += net;
            }
        }
        // Every item reaches the total, also one whose code fits no group; that one adds its own
        // net and gross with a tax of 0.
        TaxValues &sum = totals[QStringLiteral("total")];
        sum.net += net;
        sum.gross += gross;
        sum.vat += vat;
    }
    return totals;
}

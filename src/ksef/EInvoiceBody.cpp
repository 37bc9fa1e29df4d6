#include "EInvoice.h"

#include "KsefCodeTables.h"

#include <LegacyAdvanceInvoice.h>
#include <Purchaser.h>
#include <Vendor.h>

#include <Converter.h>
#include <CorrectionChain.h>
#include <DataAccess.h>
#include <IdentifierChecks.h>
#include <ILogging.h>
#include <TextUtilities.h>

#include <cmath>
#include <stdexcept>

namespace {

QDate columnDate(DataAccessI &cursor, const QString &column)
{
    const double serial = cursor.getDate(column);
    return serial > 1.0 ? serialToDate(serial) : QDate();
}

double dotNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

bool isMarginScheme(int type)
{
    return type >= 3 && type <= 6;
}

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// The element of the 0 % net for a buyer of the country.
QString zeroRateElement(const QString &countryCode)
{
    if (countryCode == QLatin1String("PL"))
        return QStringLiteral("tns:P_13_6_1");
    if (!findEuVatPrefix(countryCode).isEmpty())
        return QStringLiteral("tns:P_13_6_2");
    return QStringLiteral("tns:P_13_6_3");
}

// The lines' not-taxable amounts, np I and np II; a correction's as after minus before.
struct NpSums
{
    double first = 0.0;
    double second = 0.0;
};

NpSums notTaxableSums(const QList<EInvoiceItem> &items, const QString &countryCode,
                      bool euVatBuyer, bool correction)
{
    NpSums sums;
    for (const EInvoiceItem &item : items) {
        const QString code = ksefVatRateCode(item.vatRate, countryCode, euVatBuyer);
        const double value = correction && item.before ? -item.gross : item.gross;
        if (code == QLatin1String("np I"))
            sums.first += value;
        else if (code == QLatin1String("np II"))
            sums.second += value;
    }
    return sums;
}

// An amount to the grosz, without a negative zero.
double grosz(double value)
{
    const double rounded = roundHalfUp(value, 2);
    return rounded == 0.0 ? 0.0 : rounded;
}

// How an advance of the amount shares out over the rates of its order lines, as net and
// VAT per FA(3) rate code; the gross shares add up to the advance to the grosz.
QMap<QString, TaxValues> advanceByRate(const QList<EInvoiceItem> &lines, double advance,
                                       const QString &countryCode, bool euVatBuyer)
{
    QMap<QString, double> grossByCode;
    double total = 0.0;
    for (const EInvoiceItem &line : lines) {
        grossByCode[ksefVatRateCode(line.vatRate, countryCode, euVatBuyer)] += line.gross;
        total += line.gross;
    }
    QMap<QString, TaxValues> shares;
    if (total == 0.0)
        return shares;
    double given = 0.0;
    const QStringList codes = grossByCode.keys();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString &code = codes.at(i);
        const double gross = i == codes.size() - 1
                                 ? grosz(advance - given)
                                 : grosz(advance * grossByCode.value(code) / total);
        given += gross;
        TaxValues share;
        share.gross = gross;
        bool percent = false;
        const double rate = code.toDouble(&percent);
        share.vat = percent ? grosz(gross * rate / (100.0 + rate)) : 0.0;
        share.net = grosz(gross - share.vat);
        shares.insert(code, share);
    }
    return shares;
}

// What the earlier value corrections of a final invoice changed its gross by: the gross of the
// newest earlier one's lines less the invoice's own; 0 for the first correction. Read on its
// own query: the header's stays open.
double earlierCorrectionsChange(const QString &correctionNumber)
{
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        59,
        QStringLiteral("SELECT (SELECT SUM(P.BRUTTO) FROM WYST_POZYCJE_KORYG P WHERE "
                       "P.NR_F_KORYG = ")
            + CorrectionChain::previousCorrectionNumber(QStringLiteral("C"))
            + QStringLiteral(") - (SELECT SUM(Z.BRUTTO) FROM WYST_POZYCJE_ZAL Z WHERE "
                             "Z.NR_FAKTURY = C.NR_FAKTURY) AS CHANGE FROM FAKTURY_KORYG C WHERE "
                             "C.NR_F_KORYG = :NR"),
        true, {{QStringLiteral("NR"), correctionNumber.trimmed()}});
    if (!cursor || cursor->eof())
        return 0.0;
    return grosz(cursor->getDouble(QStringLiteral("CHANGE")));
}

} // namespace

// What the body's steps work out once and pass on.
struct EInvoice::BodyFacts
{
    QString number;
    QString kind;
    bool correction = false;
    int correctionSubtype = 0;
    QString buyerId;
    QString countryCode;
    QString currencyCode;
    int type = 0;
    // The VAT scheme that decides cash method, self-billing and reverse charge: a correction
    // follows the invoice it corrects.
    int scheme = 0;
    bool margin = false;
    double rate = 0.0;
    // The rate a correction's change is converted at: the corrected document's; the
    // document's own rate for any other kind.
    double correctedRate = 0.0;
    QString correctedNumber;
    // A correction of an advance invoice: whether the corrected one was final, and its amount
    // before the correction (paid on an advance, remaining on a final invoice).
    bool correctedFinal = false;
    double amountBeforeCorrection = 0.0;
    // The item lines, read once for the not-taxable kind, the totals and the rows.
    QList<EInvoiceItem> items;
    bool itemsRead = false;
};

int EInvoice::writeBody(const QString &number)
{
    BodyFacts facts;
    facts.number = number;
    facts.itemsRead = readItems(number, &facts.items);
    const QVariantMap byNumber{{QStringLiteral("NR_FAKTURY"), number}};
    DataAccessI::Ptr header = DataAccessI::openQueryAccess(
        58, QStringLiteral("SELECT * FROM P_E_INVOICE(:NR_FAKTURY)"), true, byNumber);
    if (!header)
        fail(QStringLiteral("Nie można odczytać dokumentu ") + number);
    if (header->eof()) {
        if (m_logger)
            m_logger->error(QStringLiteral("EInvoice::writeBody Nie znaleziono dokumentu ")
                            + number);
        return 2;
    }
    const QString sellerId = header->getString(QStringLiteral("ID_SPRZEDAWCY"));
    writeSeller(sellerId);
    Vendor vendor;
    if (!loadVendor(vendor, sellerId))
        return 2;

    const QString receiverId = header->getString(QStringLiteral("ID_ODBIORCY"));
    facts.correctionSubtype = header->getInt(QStringLiteral("SUB_TYPE_OF_CORRECTION"));
    facts.kind = trimControlCharacters(header->getString(QStringLiteral("RODZAJ_FAKTURY")));
    facts.correction = facts.kind == QLatin1String("KOR") || facts.kind == QLatin1String("KOR_ROZ");
    facts.buyerId = header->getString(QStringLiteral("ID_KONTRAHENTA"));
    if (facts.correction && facts.correctionSubtype == 1) {
        const QString changedBuyer = header->getString(QStringLiteral("ID_KONTRAHENTA2"));
        if (!changedBuyer.isEmpty())
            facts.buyerId = changedBuyer;
    }
    facts.countryCode = writeBuyer(facts.buyerId, receiverId);
    writeThirdParty(receiverId);

    EInvoiceElement *fa = m_root->appendChild(QStringLiteral("tns:Fa"));
    facts.currencyCode = header->getString(QStringLiteral("WALUTA")).trimmed();
    if (facts.currencyCode == QStringLiteral("zł") || facts.currencyCode.isEmpty())
        facts.currencyCode = QStringLiteral("PLN");
    fa->setChildValue(QStringLiteral("KodWaluty"), facts.currencyCode);
    const QDate issueDate = columnDate(*header, QStringLiteral("DATA_WYST"));
    if (!writeIssueDate(fa, issueDate))
        return 1;
    addTextElement(fa, QStringLiteral("tns:P_1M"),
                   leftText(header->getString(QStringLiteral("MIEJSCE_WYST")).trimmed(), 256),
                   false);
    fa->setChildValue(QStringLiteral("tns:P_2"), number);
    // Without a stored date of sale the sale took place on the issue date.
    QDate saleDate = columnDate(*header, QStringLiteral("DATA_SP"));
    if (!saleDate.isValid())
        saleDate = issueDate;
    addTextElement(fa, QStringLiteral("tns:P_6"), formatDateIso(saleDate), false);

    facts.type = header->getInt(QStringLiteral("TYP"));
    facts.scheme = facts.type;
    facts.margin = isMarginScheme(facts.type);
    facts.correctedNumber = trimControlCharacters(header->getString(QStringLiteral("NR_KORYG")));
    const QVariantMap byCorrected{{QStringLiteral("NR_FAKTURY"), facts.correctedNumber}};
    if (facts.type == 254) {
        DataAccessI::Ptr corrected = DataAccessI::openQueryAccess(
            59,
            QStringLiteral(
                "SELECT TYP FROM V_REJESTR_FAKTUR_ALL_SUMAN WHERE NR_FAKTURY = :NR_FAKTURY"),
            true, byCorrected);
        if (corrected && !corrected->eof()) {
            const int correctedType = corrected->getInt(QStringLiteral("TYP"));
            corrected->next();
            if (corrected->eof()) {
                facts.scheme = correctedType;
                facts.margin = facts.margin || isMarginScheme(correctedType);
            }
        }
    }
    if (facts.kind == QLatin1String("KOR_ROZ")) {
        DataAccessI::Ptr advance = DataAccessI::openQueryAccess(
            59,
            QStringLiteral("SELECT KONCOWA, WPLACONO, POZOSTALO FROM FAKTURY_ZAL "
                           "WHERE NR_FAKTURY = :NR_FAKTURY"),
            true, byCorrected);
        if (advance && !advance->eof()) {
            facts.correctedFinal = advance->getInt(QStringLiteral("KONCOWA")) != 0;
            facts.amountBeforeCorrection
                = advance->getDouble(facts.correctedFinal ? QStringLiteral("POZOSTALO")
                                                          : QStringLiteral("WPLACONO"));
        }
        advance.reset();
        // A later correction of a final invoice starts from what the earlier ones left: the
        // amount before it is the remaining amount changed by the earlier corrections' lines.
        if (facts.correctedFinal)
            facts.amountBeforeCorrection += earlierCorrectionsChange(facts.number);
    }
    if (facts.kind == QLatin1String("ROZ")) {
        DataAccessI::Ptr order = DataAccessI::openQueryAccess(
            59, QStringLiteral("SELECT LICZOD FROM FAKTURY_ZAL WHERE NR_FAKTURY = :NR_FAKTURY"),
            true, byNumber);
        m_finalGrossRows = order && !order->eof()
                           && order->getString(QStringLiteral("LICZOD")).trimmed()
                                  == QLatin1String("brutto");
    }
    facts.rate = header->getDouble(QStringLiteral("KURS"));
    facts.correctedRate = facts.rate;
    QString correctedRateText = header->getString(QStringLiteral("KURS2")).trimmed();
    if (!correctedRateText.isEmpty()) {
        correctedRateText.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        facts.correctedRate = correctedRateText.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("Niepoprawny kurs faktury korygowanej: ") + correctedRateText);
    }

    writeAmounts(fa, *header, facts);
    writeAnnotations(fa, *header, facts);
    QString kindText = facts.kind;
    if (facts.kind == QLatin1String("KOR_ROZ") && !facts.correctedFinal)
        kindText = QStringLiteral("KOR_ZAL");
    fa->setChildValue(QStringLiteral("tns:RodzajFaktury"), kindText);
    if (facts.correction)
        writeCorrectionData(fa, *header, facts);

    const bool foreign = facts.currencyCode != QLatin1String("PLN");
    if (foreign) {
        // A correction's amounts in PLN are at the corrected document's rate, so its table is
        // the one named; without a stored table number there is nothing to name.
        const QString suffix = facts.correction ? QStringLiteral("2") : QString();
        const QString table = header->getString(QStringLiteral("KURSZ") + suffix).trimmed();
        const QString date = header->getString(QStringLiteral("KURS_DATA") + suffix).trimmed();
        if (!table.isEmpty())
            writeAdditionalDescription(fa, QStringLiteral("Numer tabeli"),
                                       date.isEmpty() ? table
                                                      : table + QStringLiteral(", ") + date);
    }
    writeAdditionalDescription(fa, QStringLiteral("Uwagi"),
                               header->getString(QStringLiteral("UWAGI")));
    writeAdditionalDescription(fa, QStringLiteral("Zlecenie"),
                               header->getString(QStringLiteral("ZAMOWIENIE")));
    const QString footerText = header->getString(QStringLiteral("DODATKOWYTEKST"));

    const bool advanceKind = facts.kind == QLatin1String("ZAL") || facts.kind == QLatin1String("ROZ");
    if (advanceKind) {
        const QStringList numbers = InvoiceAdvanceLegacy::previousNumbers(number);
        const QStringList ksefNumbers = InvoiceAdvanceLegacy::previousKsefNumbers(number);
        if (!ksefNumbers.isEmpty()) {
            for (const QString &ksefNumber : ksefNumbers)
                fa->appendChild(QStringLiteral("tns:FakturaZaliczkowa"))
                    ->setChildValue(QStringLiteral("tns:NrKSeFFaZaliczkowej"), ksefNumber);
        } else {
            for (const QString &previous : numbers) {
                EInvoiceElement *earlier = fa->appendChild(QStringLiteral("tns:FakturaZaliczkowa"));
                earlier->setChildValue(QStringLiteral("tns:NrKSeFZN"), QStringLiteral("1"));
                earlier->setChildValue(QStringLiteral("tns:NrFaZaliczkowej"), previous);
            }
        }
        // The walk along the chain ran its own statements on the header's query. The old
        // cursor closes the query when it goes, so it goes first.
        header.reset();
        header = DataAccessI::openQueryAccess(
            58, QStringLiteral("SELECT * FROM P_E_INVOICE(:NR_FAKTURY)"), true, byNumber);
        if (!header || header->eof())
            fail(QStringLiteral("Nie można odczytać dokumentu ") + number);
    }

    if (facts.correctionSubtype != 1) {
        EInvoiceElement *payment = fa->appendChild(QStringLiteral("tns:Platnosc"));
        writePayment(payment, *header, facts.kind);
        header.reset();
        if (!facts.itemsRead)
            fail(QStringLiteral("Nie można odczytać pozycji dokumentu ") + number);
        const bool advanceCorrection
            = facts.kind == QLatin1String("KOR_ROZ") && !facts.correctedFinal;
        if (advanceCorrection) {
            // The order's lines before and after the correction, as the advance invoice
            // gave its order: after the payment, without invoice rows.
            if (!facts.items.isEmpty())
                writeCorrectedOrderRows(fa->appendChild(QStringLiteral("tns:Zamowienie")),
                                        facts.items, facts.countryCode);
        } else if (facts.kind != QLatin1String("ZAL")) {
            writeInvoiceRows(fa, facts.items, facts.currencyCode, facts.rate, facts.correctedRate,
                             facts.margin, facts.scheme, facts.kind, facts.countryCode);
            // The payment was made before the rows but follows them in the schema.
            fa->moveToEnd(payment);
        } else if (!facts.items.isEmpty()) {
            // An order needs at least one row: an advance without lines has none.
            writeOrderRows(fa->appendChild(QStringLiteral("tns:Zamowienie")), facts.items,
                           facts.countryCode);
        }
    }
    header.reset();
    writeFooter(vendor, footerText);
    return 0;
}

void EInvoice::writeAmounts(EInvoiceElement *fa, DataAccessI &header, const BodyFacts &facts)
{
    auto value = [&header](const char *column) {
        return header.getDouble(QString::fromLatin1(column));
    };
    auto logError = [this](const QString &message) {
        if (m_logger)
            m_logger->error(QStringLiteral("EInvoice::writeAmounts ") + message);
    };
    // Every amount of the row is in the document's currency; only the PLN VAT per rate (the
    // "_C" columns) is converted.
    if (facts.kind == QLatin1String("KOR_ROZ") && !facts.correctedFinal) {
        writeAdvanceCorrectionAmounts(fa, facts);
        return;
    }
    const double G = value("KWOTA_BRUTTO");
    double N23 = value("KWOTA_NETTO_STAWKA_23"), V23 = value("KWOTA_VAT_STAWKA_23");
    double N8 = value("KWOTA_NETTO_STAWKA_8"), V8 = value("KWOTA_VAT_STAWKA_8");
    double N5 = value("KWOTA_NETTO_STAWKA_5"), V5 = value("KWOTA_VAT_STAWKA_5");
    double Nnp = value("KWOTA_NETTO_NIEDOTYCZY");
    double N0 = value("KWOTA_NETTO_STAWKA_0");
    double Nzw = value("KWOTA_NETTO_ZWOLNIENIE");
    const double W23 = value("KWOTA_VAT_STAWKA_23_C");
    const double W8 = value("KWOTA_VAT_STAWKA_8_C");
    const double W5 = value("KWOTA_VAT_STAWKA_5_C");
    const double R = dotNumber(header.getString(QStringLiteral("POZOSTALO")));

    const bool advance = facts.kind == QLatin1String("ZAL");
    const bool finalAdvance = facts.kind == QLatin1String("ROZ");
    const bool foreign = facts.currencyCode != QLatin1String("PLN");
    auto amount = [](double v) { return formatFixedDot(v, 2); };

    double B = G;
    if (advance || finalAdvance) {
        const double T = G - (Nnp + N0 + Nzw);
        if (std::fabs(T) > 0.01) {
            const double divisor = T + 1.23 * V23 + 1.08 * V8 + 1.05 * V5;
            if (divisor != 0.0)
                B = ((N23 + V23) * 1.23 + (N8 + V8) * 1.08 + (N5 + V5) * 1.05) * G / divisor;
            else
                logError(QStringLiteral("Dzielnik 0 podstawy dokumentu ") + facts.number);
        }
    }
    // x * G / B, or x itself when the base is 0.
    bool baseLogged = false;
    auto rebase = [&](double x) {
        if (B != 0.0)
            return x * G / B;
        if (!baseLogged)
            logError(QStringLiteral("Podstawa 0: kwoty dokumentu ") + facts.number
                     + QStringLiteral(" zapisano bez przeliczenia"));
        baseLogged = true;
        return x;
    };

    if (facts.scheme == 7 && !facts.margin) {
        // Reverse charge: the buyer accounts for the tax, so every line is "oo" and the
        // whole net, which is also the amount due, goes to P_13_10.
        double due = N23 + N8 + N5 + N0 + Nzw + Nnp;
        if (advance)
            due = G;
        else if (finalAdvance)
            due = R;
        addTextElement(fa, QStringLiteral("tns:P_13_10"), amount(due), false);
        fa->setChildValue(QStringLiteral("tns:P_15"), amount(due));
        if (foreign && (advance || finalAdvance))
            fa->setChildValue(QStringLiteral("tns:KursWalutyZ"), formatFixedDot(facts.rate, 4));
        return;
    }
    if (!(finalAdvance && R == 0.0)) {
        if (facts.margin) {
            addTextElement(fa, QStringLiteral("tns:P_13_11"), amount(G), false);
        } else {
            struct Rate
            {
                double net, vat, home;
                const char *netName, *vatName, *homeName;
            };
            const Rate rates[] = {{N23, V23, W23, "tns:P_13_1", "tns:P_14_1", "tns:P_14_1W"},
                                  {N8, V8, W8, "tns:P_13_2", "tns:P_14_2", "tns:P_14_2W"},
                                  {N5, V5, W5, "tns:P_13_3", "tns:P_14_3", "tns:P_14_3W"}};
            for (const Rate &rate : rates) {
                double net = rate.net;
                if (advance && rate.vat != 0.0 && B != 0.0)
                    net = (net + rate.vat) * G / B - rate.vat;
                const QString homeText = formatFixedDot(rate.home, 2);
                const QString netText = amount(net);
                const QString vatText = amount(rate.vat);
                // A rate's net and VAT come as a pair: both or neither.
                if (!isMeaningfulValue(netText) && !isMeaningfulValue(vatText)
                    && !isMeaningfulValue(homeText))
                    continue;
                fa->setChildValue(QString::fromLatin1(rate.netName), netText);
                fa->setChildValue(QString::fromLatin1(rate.vatName), vatText);
                if (foreign)
                    addTextElement(fa, QString::fromLatin1(rate.homeName), homeText, false);
            }
            if (advance && N0 != 0.0)
                N0 = rebase(N0);
            addTextElement(fa, zeroRateElement(facts.countryCode), amount(N0), false);
            // A final invoice's nets are already the order's less its advances'.
            addTextElement(fa, QStringLiteral("tns:P_13_7"), amount(Nzw), false);
            if (advance && Nnp != 0.0)
                Nnp = rebase(Nnp);
            // np I and np II each from their own lines: the header holds their sum. The
            // advance kinds hold it in another measure than the lines, so there the lines
            // give the split only.
            const NpSums np
                = notTaxableSums(facts.items, facts.countryCode, m_euVatBuyer, facts.correction);
            double second = np.second;
            if (advance || finalAdvance) {
                const double lines = np.first + np.second;
                second = lines != 0.0 ? Nnp * np.second / lines : 0.0;
                // A final invoice's share is to the grosz: so are its np I and np II.
                if (finalAdvance)
                    second = grosz(second);
            }
            addTextElement(fa, QStringLiteral("tns:P_13_8"), amount(Nnp - second), false);
            addTextElement(fa, QStringLiteral("tns:P_13_9"), amount(second), false);
        }
    }
    fa->setChildValue(QStringLiteral("tns:P_15"), amount(finalAdvance ? R : G));
    if (foreign && (advance || finalAdvance))
        fa->setChildValue(QStringLiteral("tns:KursWalutyZ"), formatFixedDot(facts.rate, 4));
}

void EInvoice::writeAdvanceCorrectionAmounts(EInvoiceElement *fa, const BodyFacts &facts)
{
    // The advance received is what the corrected advance invoice took; a correction records
    // no other. A change of the order only shares that advance out over other rates: the
    // tax boxes carry that change of the advance's tax, not the change of the order's value.
    const double advance = facts.amountBeforeCorrection;
    QList<EInvoiceItem> before;
    QList<EInvoiceItem> after;
    for (const CorrectedLine &pair : pairCorrectedLines(facts.items)) {
        if (pair.before)
            before << *pair.before;
        after << pair.after;
    }
    const QMap<QString, TaxValues> was
        = advanceByRate(before, advance, facts.countryCode, m_euVatBuyer);
    const QMap<QString, TaxValues> is = advanceByRate(after, advance, facts.countryCode, m_euVatBuyer);
    auto difference = [&](const QString &code) {
        TaxValues change;
        change.net = grosz(is.value(code).net - was.value(code).net);
        change.vat = grosz(is.value(code).vat - was.value(code).vat);
        change.gross = grosz(is.value(code).gross - was.value(code).gross);
        return change;
    };
    QStringList codes = was.keys();
    for (const QString &code : is.keys()) {
        if (!codes.contains(code))
            codes << code;
    }
    double due = 0.0;
    double net = 0.0;
    for (const QString &code : std::as_const(codes)) {
        due += difference(code).gross;
        net += difference(code).net;
    }
    auto amount = [](double v) {
        return formatFixedDot(grosz(v), 2);
    };
    const bool foreign = facts.currencyCode != QLatin1String("PLN");
    if (facts.margin) {
        addTextElement(fa, QStringLiteral("tns:P_13_11"), amount(due), false);
    } else if (facts.scheme == 7) {
        addTextElement(fa, QStringLiteral("tns:P_13_10"), amount(net), false);
    } else {
        const struct
        {
            const char *code, *netName, *vatName, *homeName;
        } rates[] = {{"23", "tns:P_13_1", "tns:P_14_1", "tns:P_14_1W"},
                     {"8", "tns:P_13_2", "tns:P_14_2", "tns:P_14_2W"},
                     {"5", "tns:P_13_3", "tns:P_14_3", "tns:P_14_3W"}};
        for (const auto &rate : rates) {
            const TaxValues change = difference(QString::fromLatin1(rate.code));
            if (change.net == 0.0 && change.vat == 0.0)
                continue;
            fa->setChildValue(QString::fromLatin1(rate.netName), amount(change.net));
            fa->setChildValue(QString::fromLatin1(rate.vatName), amount(change.vat));
            if (foreign)
                addTextElement(fa, QString::fromLatin1(rate.homeName),
                               amount(change.vat * facts.correctedRate), false);
        }
        double zero = 0.0;
        for (const char *code : {"0 KR", "0 WDT", "0 EX"})
            zero += difference(QString::fromLatin1(code)).net;
        addTextElement(fa, zeroRateElement(facts.countryCode), amount(zero), false);
        addTextElement(fa, QStringLiteral("tns:P_13_7"),
                       amount(difference(QStringLiteral("zw")).net), false);
        addTextElement(fa, QStringLiteral("tns:P_13_8"),
                       amount(difference(QStringLiteral("np I")).net), false);
        addTextElement(fa, QStringLiteral("tns:P_13_9"),
                       amount(difference(QStringLiteral("np II")).net), false);
    }
    fa->setChildValue(QStringLiteral("tns:P_15"), amount(due));
}

void EInvoice::writeAnnotations(EInvoiceElement *fa, DataAccessI &header, const BodyFacts &facts)
{
    EInvoiceElement *notes = fa->appendChild(QStringLiteral("tns:Adnotacje"));
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("2"); };
    notes->setChildValue(QStringLiteral("tns:P_16"), flag(facts.scheme == 8));
    notes->setChildValue(QStringLiteral("tns:P_17"), flag(facts.scheme == 9));
    notes->setChildValue(QStringLiteral("tns:P_18"), flag(facts.scheme == 7));
    notes->setChildValue(QStringLiteral("tns:P_18A"),
                         flag(header.getInt(QStringLiteral("SPLIT_PAYMENT")) > 0));

    EInvoiceElement *exemption = notes->appendChild(QStringLiteral("tns:Zwolnienie"));
    // Any exempt amount counts, a fraction of a złoty or a negative one on a correction.
    const bool exempt
        = roundHalfUp(header.getDouble(QStringLiteral("KWOTA_NETTO_ZWOLNIENIE")), 2) != 0.0;
    const int basisKind = header.getInt(QStringLiteral("TYP_ZWOLNIENIA"));
    const QString basis
        = leftText(trimControlCharacters(header.getString(QStringLiteral("PODSTAWA_ZWOLNIENIA"))),
                   256);
    if (exempt && basisKind >= 0 && basisKind <= 2 && !basis.isEmpty()) {
        exemption->setChildValue(QStringLiteral("tns:P_19"), QStringLiteral("1"));
        const char *names[] = {"tns:P_19A", "tns:P_19B", "tns:P_19C"};
        exemption->setChildValue(QString::fromLatin1(names[basisKind]), basis);
    } else {
        // P_19 needs its legal basis; without one the sale cannot be declared exempt.
        if (exempt && m_logger)
            m_logger->error(QStringLiteral("EInvoice::writeAnnotations Sprzedaż zwolniona bez "
                                           "podstawy zwolnienia: ")
                            + facts.number);
        exemption->setChildValue(QStringLiteral("tns:P_19N"), QStringLiteral("1"));
    }
    notes->appendChild(QStringLiteral("tns:NoweSrodkiTransportu"))
        ->setChildValue(QStringLiteral("tns:P_22N"), QStringLiteral("1"));
    notes->setChildValue(QStringLiteral("tns:P_23"), QStringLiteral("2"));
    EInvoiceElement *margin = notes->appendChild(QStringLiteral("tns:PMarzy"));
    const char *schemeNames[] = {"tns:P_PMarzy_2", "tns:P_PMarzy_3_1", "tns:P_PMarzy_3_2",
                                 "tns:P_PMarzy_3_3"};
    if (facts.margin && isMarginScheme(facts.scheme)) {
        margin->setChildValue(QStringLiteral("tns:P_PMarzy"), QStringLiteral("1"));
        margin->setChildValue(QString::fromLatin1(schemeNames[facts.scheme - 3]),
                              QStringLiteral("1"));
    } else {
        margin->setChildValue(QStringLiteral("tns:P_PMarzyN"), QStringLiteral("1"));
    }
}

void EInvoice::writeCorrectionData(EInvoiceElement *fa, DataAccessI &header,
                                   const BodyFacts &facts)
{
    const QString reason
        = leftText(trimControlCharacters(header.getString(QStringLiteral("PRZYCZYNA_KOREKTY"))),
                   256);
    if (!reason.isEmpty())
        fa->setChildValue(QStringLiteral("tns:PrzyczynaKorekty"), reason);
    EInvoiceElement *corrected = fa->appendChild(QStringLiteral("tns:DaneFaKorygowanej"));
    corrected->setChildValue(QStringLiteral("tns:DataWystFaKorygowanej"),
                             formatDateIso(columnDate(header, QStringLiteral("DATA_KORYG"))));
    corrected->setChildValue(QStringLiteral("tns:NrFaKorygowanej"),
                             header.getString(QStringLiteral("NR_KORYG")));
    const QString ksefNumber
        = trimControlCharacters(header.getString(QStringLiteral("NR_KSEF_FA_KORYGOWANEJ")));
    if (!ksefNumber.isEmpty()) {
        corrected->setChildValue(QStringLiteral("tns:NrKSeF"), QStringLiteral("1"));
        corrected->setChildValue(QStringLiteral("tns:NrKSeFFaKorygowanej"), ksefNumber);
    } else {
        corrected->setChildValue(QStringLiteral("tns:NrKSeFN"), QStringLiteral("1"));
    }
    if (facts.correctionSubtype == 1) {
        QString partyId = header.getString(QStringLiteral("ID_KONTRAHENTA"));
        DataAccessI::Ptr earlier = DataAccessI::openQueryAccess(
            59,
            QStringLiteral("SELECT IDENT_KONTRAHENTA_DANE FROM V_REJESTR_FAKTUR_ALL_SUMAN "
                           "WHERE NR_FAKTURY = :NR_FAKTURY"),
            true, {{QStringLiteral("NR_FAKTURY"), facts.correctedNumber}});
        if (earlier && !earlier->eof()) {
            const QString ident
                = trimControlCharacters(earlier->getString(QStringLiteral("IDENT_KONTRAHENTA_DANE")));
            earlier->next();
            if (earlier->eof())
                partyId = ident;
        }
        earlier.reset();
        if (!partyId.isEmpty() && partyId != facts.buyerId) {
            Purchaser party;
            loadPurchaser(party, partyId);
            writeParty(fa->appendChild(QStringLiteral("tns:Podmiot2K")), party, 1, false, false);
        }
    }
    if (facts.kind == QLatin1String("KOR_ROZ"))
        fa->setChildValue(QStringLiteral("tns:P_15ZK"),
                          formatFixedDot(facts.amountBeforeCorrection, 2));
}

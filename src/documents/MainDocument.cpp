#include "MainDocument.h"

#include "DocumentTotalsLimit.h"
#include "Numeration.h"
#include "SaveSteps.h"
#include "StoredDocumentRules.h"
#include "TableColumns.h"

#include <AmountInput.h>
#include <AmountOwed.h>
#include <ConnectionLoss.h>
#include <Converter.h>
#include <DataAccess.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <NumberingColumns.h>
#include <PartyDatabase.h>
#include <QuestionCatalogue.h>
#include <SalesNumberLock.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <Ware.h>
#include <Windows1250.h>
#include <WorkstationActivity.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QUuid>

#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr int NumberColumnWidth = 25;
// UWAGI of a document whose comment is a picture (COMMENT_IMG).
const QString CommentImageMarker = QStringLiteral("Wczytano logo");
// A save waits this long for a row another workstation holds, then tries again.
constexpr int LockTimeoutSeconds = 10;
constexpr int SaveAttempts = 3;

fb::TransactionOptions writeOptions()
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
    options.lockTimeout = LockTimeoutSeconds;
    return options;
}

fb::TransactionOptions readOptions()
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    return options;
}

void logError(const QString &operation, const QString &message)
{
    getLogging()->error(QStringLiteral("AMainDocument::") + operation + QLatin1Char(' ') + message);
}

// The stored row of the number, read through the caller's transaction; locked until the
// transaction ends when asked.
bool readRow(fb::Attachment &db, fb::Transaction &tx, const QString &table,
             const QString &keyColumn, const QString &number, DocumentRow &row, bool lock = false)
{
    fb::Statement select(db, tx,
                         QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ")
                             + keyColumn + QStringLiteral(" = ?")
                             + (lock ? QStringLiteral(" WITH LOCK") : QString()));
    select.bind(0, number);
    auto cursor = select.openCursor();
    if (!cursor->fetch())
        return false;
    for (int i = 0; i < cursor->columnCount(); ++i)
        row.set(cursor->column(i).name, cursor->value(i));
    cursor->close();
    return true;
}

// The first column of a keyed SELECT, or a null value when there is no row.
QVariant firstValue(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                    const QVariant &key, bool *found)
{
    fb::Statement select(db, tx, sql);
    select.bind(0, key);
    auto cursor = select.openCursor();
    *found = cursor->fetch();
    QVariant value = *found ? cursor->value(0) : QVariant();
    cursor->close();
    return value;
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void refuse(const QString &text)
{
    logError(QStringLiteral("save"), text);
    showMessageBox(1, text);
}

SaveStepObserver &saveStepObserver()
{
    static SaveStepObserver observer;
    return observer;
}

// A save that waited its time for a row another workstation's sales save holds: that save
// may be on a computer that hangs, and nothing here can end it, so the user is told whose it
// is instead of a save failure, and keeps the document to save again.
QString heldBySalesSaveText(const WorkstationActivity::Holder &holder)
{
    return QStringLiteral("Na stanowisku %1 trwa zapisywanie dokumentu sprzedaży, które "
                          "wstrzymuje zapisywanie na pozostałych stanowiskach. Dokument nie "
                          "został zapisany i pozostaje otwarty: zapisz go ponownie, gdy tamto "
                          "zapisywanie się zakończy (jeżeli tamten komputer nie odpowiada, "
                          "uruchom go ponownie albo odłącz go od sieci).")
        .arg(WorkstationActivity::describe(holder));
}

bool isSalesNumberTable(const QString &table)
{
    for (const auto &sales : SalesNumberTables) {
        if (table == QLatin1String(sales.table))
            return true;
    }
    return false;
}

// The kind of a sales document stored under the number in a table other than `table`; empty
// when there is none.
QString otherSalesDocumentKind(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                               const QString &number)
{
    for (const auto &sales : SalesNumberTables) {
        const QString other = QString::fromLatin1(sales.table);
        if (other == table)
            continue;
        bool found = false;
        const QVariant kind
            = firstValue(db, tx,
                         QStringLiteral("SELECT ")
                             + (sales.kind == SalesNumberTable::RowsOwnKind
                                    ? QStringLiteral("COALESCE(RODZAJ, 0)")
                                    : QStringLiteral("0"))
                             + QStringLiteral(" FROM ") + other + QStringLiteral(" WHERE ")
                             + QString::fromLatin1(sales.numberColumn) + QStringLiteral(" = ?"),
                         number, &found);
        if (!found)
            continue;
        if (sales.kind == SalesNumberTable::CorrectionKind)
            return QStringLiteral("faktura korygująca");
        return DocumentTypes::typeName(sales.kind == SalesNumberTable::RowsOwnKind ? kind.toInt()
                                                                                   : sales.kind);
    }
    return QString();
}

// Told when the number of a new document was stored meanwhile by another one.
QString takenText()
{
    return QStringLiteral("Numer \"%1\" został w tym czasie nadany innemu dokumentowi. Dokument "
                          "nie został zapisany; pobierz nowy numer.");
}

// Told when a number is carried by another sales invoice already.
QString numberOfAnotherInvoiceText(const QString &number, const QString &kind)
{
    return getMessageInformation(232, QString()).second + QStringLiteral(" ") + number.trimmed()
           + QStringLiteral(" (") + kind + QLatin1Char(')');
}

} // namespace

// ---- DocumentRow ----------------------------------------------------------------------------

void DocumentRow::set(const QString &column, const QVariant &value)
{
    const QString key = column.toUpper();
    if (!m_values.contains(key))
        m_columns << key;
    m_values.insert(key, value);
}

QString DocumentRow::text(const QString &column) const
{
    QString t = value(column).toString();
    // Firebird pads CHAR columns with blanks.
    while (!t.isEmpty() && t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

QDate DocumentRow::date(const QString &column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QString documentTableName(DocumentTableKind kind)
{
    static const char *const names[]
        = {"FAKTURY",          "ZAKUPOWE",     "INVOICE_ADVANCE", "FAKTURY_ZAL",
           "FAKTURY_PROFORMA", "FAKTURY_EXPO", "FAKTURY_ZAGR",    "FAKTURY_KORYG",
           "FAKTURY_KORYG_RR", "ZLECENIA",     "ZBIORCZE"};
    if (kind < 0 || kind > 10)
        return QString();
    return QString::fromLatin1(names[kind]);
}

// ---- AMainDocument --------------------------------------------------------------------------

AMainDocument::AMainDocument(bool saleMonthSwitch, ADocumentItems *items)
    : m_header(saleMonthSwitch)
    , m_saleMonthSwitch(saleMonthSwitch)
    , m_items(items ? items : newDocumentItems())
{
    setDefaults();
}

AMainDocument::AMainDocument(bool saleMonthSwitch, const QString &number,
                             const QString &vendorIdent, const QString &purchaserIdent,
                             const QString &recipientIdent, const DocumentHeader &header,
                             const Signature &signature, ADocumentItems *items)
    : m_header(header)
    , m_signature(signature)
    , m_saleMonthSwitch(saleMonthSwitch)
    , m_vendorIdent(vendorIdent)
    , m_purchaserIdent(purchaserIdent)
    , m_recipientIdent(recipientIdent)
    , m_number(number)
{
    if (items) {
        items->addRef();
        m_items = items;
    } else {
        m_items = newDocumentItems();
    }
    setDefaults();
}

AMainDocument::~AMainDocument()
{
    m_items->release();
}

void AMainDocument::setDefaults()
{
    m_keyColumn = QStringLiteral("NR_FAKTURY");
    m_currencyMode = 0;
    switchRecipient = false;
    switchComment = true;
    switchSignatures = true;
    switchPaymentTerm = true;
    switchOrderReference = true;
    switchSaleMonth = true;
    switchPlaceOfIssue = true;
    switchEconomicEvent = true;
    switchGrossOnly = false;
    switchPayments = true;
    switchExemption = true;
    switchSplitPayment = false;
    switchJpkFlag = true;
    switchDateCollection = false;
    m_ksefNumber.clear();
    m_ksefInvoiceHash.clear();
    m_ksefNumberForMail.clear();
}

bool AMainDocument::allowsSplitPayment() const
{
    return switchSplitPayment && m_items->getDocumentTypes().subtype == 0;
}

double AMainDocument::getNetTotal(bool inPln)
{
    return m_items->getNetTotal(inPln);
}

double AMainDocument::getVatTotal(bool inPln)
{
    return m_items->getVatTotal(inPln);
}

double AMainDocument::getGrossTotal(bool inPln)
{
    return m_items->getGrossTotal(inPln);
}

double AMainDocument::getAmountDue(bool inPln)
{
    return m_items->getDocumentTypes().subtype == 7 ? getNetTotal(inPln) : getGrossTotal(inPln);
}

int AMainDocument::getLanguage() const
{
    return m_items->getDocumentTypes().language;
}

void AMainDocument::writeVatRatesTable()
{
    m_items->writeVatRates(53);
}

bool AMainDocument::existsInTable(DocumentTableKind kind, const QString &column,
                                  const QString &number, bool showMessage)
{
    if (number.isEmpty())
        return false;
    const bool found = DataAccessI::locateInTable(kind, column, number, 0);
    if (!found && showMessage)
        showNumberedMessage(56);
    return found;
}

bool AMainDocument::locateInQuery(DocumentTableKind kind, const QString &column,
                                  const QString &number, bool showMessage)
{
    if (number.isEmpty())
        return false;
    const bool found = DataAccessI::locateInQuery(kind, column, number, 0);
    if (!found && showMessage)
        showNumberedMessage(56);
    return found;
}

void AMainDocument::writeHeader(DocumentRow &row)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    row.set(m_keyColumn, m_number);
    // A party the stored row named (as itself or through its copy) keeps both columns; any
    // other party is named plainly, with no copy. An empty "2" column is NULL: the party
    // tests read NULL as "the row of the plain column".
    const auto writeParty = [&row](const char *column, const QString &ident, const QString &id,
                                   const QString &copy, bool nullWhenEmpty) {
        const QString name = QString::fromLatin1(column);
        const QString shown = ident.trimmed();
        if (!copy.isEmpty() && (shown == copy || shown == id)) {
            row.set(name, textOrNull(id));
            row.set(name + QLatin1Char('2'), copy);
            return;
        }
        row.set(name, nullWhenEmpty ? textOrNull(shown) : QVariant(shown));
        row.set(name + QLatin1Char('2'), QVariant());
    };
    const StoredParties &stored = m_storedParties;
    writeParty("ID_SPRZEDAWCY", m_vendorIdent, stored.vendorId, stored.vendorCopy, false);
    writeParty("ID_KONTRAHENTA", m_purchaserIdent, stored.purchaserId, stored.purchaserCopy, true);
    if (switchRecipient)
        writeParty("ID_ODBIORCY", m_recipientIdent, stored.recipientId, stored.recipientCopy, true);
    if (switchComment) {
        if (m_signature.isCommentImage()) {
            // The picture text is "number: name"; a picture that no longer exists gives 0.
            const QString comment = m_signature.getComment();
            const int id = comment.section(QLatin1Char(':'), 0, 0).trimmed().toInt();
            const bool exists
                = id != 0
                  && DataAccessI::exists(QStringLiteral("SELECT 1 FROM IMAGES WHERE ID = :ID"),
                                         {{QStringLiteral("ID"), id}});
            row.set(QStringLiteral("UWAGI"), CommentImageMarker);
            row.set(QStringLiteral("COMMENT_IMG"), exists ? id : 0);
        } else {
            row.set(QStringLiteral("UWAGI"), m_signature.getComment());
            row.set(QStringLiteral("COMMENT_IMG"), 0);
        }
    }
    if (switchSignatures) {
        row.set(QStringLiteral("IN_SPRZED"), m_signature.getIssuedBy().trimmed());
        row.set(QStringLiteral("IN_NAB"), m_signature.getReceivedBy());
    }
    row.set(QStringLiteral("DODATKOWYTEKST"), m_signature.getAdditionalText().trimmed());
    row.set(QStringLiteral("DATA_WYST"), m_header.getIssueDate());
    row.set(QStringLiteral("DATA_PL"), m_header.getPaymentDate());
    row.set(QStringLiteral("DATA_SP"), m_header.getSaleDate());
    row.set(QStringLiteral("FORMA_PL"), m_header.getPaymentForm(0).trimmed());
    if (switchJpkFlag)
        row.set(QStringLiteral("JPK_FLAG"), int(m_header.getJpkFlag()));
    if (switchPaymentTerm)
        row.set(QStringLiteral("TERMIN_PL"), m_header.getPaymentTerm(false, false, 0).trimmed());
    if (switchOrderReference)
        row.set(QStringLiteral("ZAMOWIENIE"), m_header.getOrderReference().trimmed());
    if (switchPlaceOfIssue)
        row.set(QStringLiteral("MIEJSCE_WYST"), m_header.getPlaceOfIssue().trimmed());
    if (switchSaleMonth)
        row.set(QStringLiteral("MIES_SP"), m_saleMonthSwitch ? 1 : 0);
    if (switchEconomicEvent) {
        row.set(QStringLiteral("ZDARZENIE"), m_header.getEconomicEvent().trimmed());
        row.set(QStringLiteral("KOL"), m_header.getLedgerColumn().trimmed());
    }
    if (allowsSplitPayment())
        row.set(QStringLiteral("SPLIT_PAYMENT"), m_header.getSplitPayment() ? 1 : 0);
    row.set(QStringLiteral("NETTO"), getNetTotal(false));
    row.set(QStringLiteral("WARTOSCVAT"), getVatTotal(false));
    row.set(QStringLiteral("BRUTTO"), getGrossTotal(false));
    const CurrencyF &currency = m_items->getCurrency();
    if (m_currencyMode == 2) {
        row.set(QStringLiteral("KURSZ"), currency.getTable().trimmed());
        row.set(QStringLiteral("KURS_DATA"), textOrNull(currency.getTableDate().trimmed()));
        row.set(QStringLiteral("DRUKUJ_KURS"), currency.getPrintRate() ? 1 : 0);
        row.set(QStringLiteral("DRUKUJ_TABELE"), currency.getPrintTable() ? 1 : 0);
        row.set(QStringLiteral("PRZELICZ_WALUTE"), currency.getConvertToPln() ? 1 : 0);
    }
    if (m_currencyMode >= 1) {
        row.set(QStringLiteral("WALUTA"), currency.getCodeText(1));
        row.set(QStringLiteral("KURS"), currency.getRate());
    }
    if (switchPayments) {
        row.set(QStringLiteral("WPLACONO"), m_items->getPaid());
        row.set(QStringLiteral("POZOSTALO"), m_items->getLeftToPay());
        row.set(QStringLiteral("ZAPLACONA"), m_items->isUnpaid() ? 1 : 0);
    }
    if (switchExemption) {
        m_items->needsExemptionBasis();
        row.set(QStringLiteral("PODSTAWA_ZWOLNIENIA"), m_items->getExemptionBasis());
        row.set(QStringLiteral("TYP_ZWOLNIENIA"), int(m_items->getExemptionType()));
    }
    row.set(QStringLiteral("LICZOD"),
            DocumentTypes::calculationBasisText(m_items->getCalculationBasis()));
    if (allowsDateCollection())
        row.set(QStringLiteral("DATE_COLLECTION"), m_header.getDateCollection() ? 1 : 0);
    if (types.type == 0 && types.correctionKind == 0 && m_hasPaymentQr)
        row.set(QStringLiteral("ADD_QR_CODE_PAYMENT"), m_addQrCodePayment ? 1 : 0);
}

void AMainDocument::readHeader(const DocumentRow &row)
{
    m_number = row.text(m_keyColumn);
    m_vendorId = row.text(QStringLiteral("ID_SPRZEDAWCY"));
    const QString vendor2 = row.text(QStringLiteral("ID_SPRZEDAWCY2"));
    m_storedParties = {m_vendorId,
                       vendor2,
                       row.text(QStringLiteral("ID_KONTRAHENTA")),
                       row.text(QStringLiteral("ID_KONTRAHENTA2")),
                       row.text(QStringLiteral("ID_ODBIORCY")),
                       row.text(QStringLiteral("ID_ODBIORCY2"))};
    m_vendorIdent = vendor2.isEmpty() ? m_vendorId : vendor2;
    m_purchaserId = row.text(QStringLiteral("ID_KONTRAHENTA"));
    const QString purchaser2 = row.text(QStringLiteral("ID_KONTRAHENTA2"));
    m_purchaserIdent = purchaser2.isEmpty() ? m_purchaserId : purchaser2;
    if (switchRecipient) {
        m_recipientId = row.text(QStringLiteral("ID_ODBIORCY"));
        const QString recipient2 = row.text(QStringLiteral("ID_ODBIORCY2"));
        m_recipientIdent = recipient2.isEmpty() ? m_recipientId : recipient2;
    }
    if (switchComment) {
        const int image = row.integer(QStringLiteral("COMMENT_IMG"));
        if (image != 0) {
            m_signature.setCommentImage(1);
            QString name;
            if (DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
                    58, QStringLiteral("SELECT NAME FROM IMAGES WHERE ID = :ID"), false,
                    {{QStringLiteral("ID"), image}})) {
                if (!cursor->eof())
                    name = QString::number(image) + QStringLiteral(": ")
                           + cursor->getString(QStringLiteral("NAME"));
            }
            m_signature.setComment(name);
        } else {
            m_signature.setCommentImage(0);
            // The marker of a picture that is gone is no comment to print.
            const QString comment = row.text(QStringLiteral("UWAGI"));
            m_signature.setComment(comment == CommentImageMarker ? QString() : comment);
        }
    }
    if (switchSignatures) {
        m_signature.setIssuedBy(row.text(QStringLiteral("IN_SPRZED")));
        m_signature.setReceivedBy(row.value(QStringLiteral("IN_NAB")).toString());
    }
    m_signature.setAdditionalText(row.text(QStringLiteral("DODATKOWYTEKST")));
    m_header.setIssueDate(row.date(QStringLiteral("DATA_WYST")));
    m_header.setPaymentDate(row.date(QStringLiteral("DATA_PL")));
    m_header.setSaleDate(row.date(QStringLiteral("DATA_SP")));
    m_header.setPaymentForm(row.text(QStringLiteral("FORMA_PL")));
    if (switchJpkFlag)
        m_header.setJpkFlag(std::int16_t(row.integer(QStringLiteral("JPK_FLAG"))));
    if (switchPaymentTerm)
        m_header.setPaymentTerm(row.text(QStringLiteral("TERMIN_PL")));
    if (switchOrderReference)
        m_header.setOrderReference(row.text(QStringLiteral("ZAMOWIENIE")));
    if (switchPlaceOfIssue)
        m_header.setPlaceOfIssue(row.text(QStringLiteral("MIEJSCE_WYST")));
    if (switchSaleMonth)
        m_header.setSaleMonth(row.integer(QStringLiteral("MIES_SP")) > 0);
    if (switchEconomicEvent) {
        m_header.setEconomicEvent(row.text(QStringLiteral("ZDARZENIE")));
        m_header.setLedgerColumn(row.text(QStringLiteral("KOL")));
    }
    if (allowsSplitPayment())
        m_header.setSplitPayment(row.integer(QStringLiteral("SPLIT_PAYMENT")) > 0);
    CurrencyF &currency = m_items->getCurrency();
    if (m_currencyMode == 2) {
        currency.setTable(row.text(QStringLiteral("KURSZ")));
        const QVariant tableDate = row.value(QStringLiteral("KURS_DATA"));
        currency.setTableDate(tableDate.typeId() == QMetaType::QDate
                                  ? formatDateIso(tableDate.toDate())
                                  : row.text(QStringLiteral("KURS_DATA")));
        currency.setPrintRate(row.integer(QStringLiteral("DRUKUJ_KURS")) > 0);
        currency.setPrintTable(row.integer(QStringLiteral("DRUKUJ_TABELE")) > 0);
        currency.setConvertToPln(row.integer(QStringLiteral("PRZELICZ_WALUTE")) > 0);
    }
    if (m_currencyMode >= 1) {
        currency.setCode(row.text(QStringLiteral("WALUTA")));
        currency.setRate(row.number(QStringLiteral("KURS")));
    }
    if (switchPayments) {
        m_items->setPaid(row.number(QStringLiteral("WPLACONO")));
        m_items->setLeftToPay(row.number(QStringLiteral("POZOSTALO")));
        m_items->setUnpaid(row.integer(QStringLiteral("ZAPLACONA")) != 0);
    }
    if (switchExemption)
        m_items->setExemption(std::int16_t(row.integer(QStringLiteral("TYP_ZWOLNIENIA"))),
                              row.text(QStringLiteral("PODSTAWA_ZWOLNIENIA")));
    if (allowsDateCollection())
        m_header.setDateCollection(row.integer(QStringLiteral("DATE_COLLECTION")) > 0);
    m_items->setCalculationBasis(
        DocumentTypes::calculationBasisFromText(row.text(QStringLiteral("LICZOD"))));
    m_items->setStored(true);
    const DocumentTypes &types = m_items->getDocumentTypes();
    if (types.type == 0 && types.correctionKind == 0 && m_hasPaymentQr)
        m_addQrCodePayment = row.integer(QStringLiteral("ADD_QR_CODE_PAYMENT")) > 0;
    if ((types.type == 0 || types.type == 6 || types.type == 8) && types.correctionKind <= 2
        && m_hasKsefQr) {
        m_ksefNumber = row.text(QStringLiteral("NUMER_KSEF"));
        m_ksefNumberForMail = m_ksefNumber;
        m_ksefInvoiceHash = row.text(QStringLiteral("KSEF_INVOICE_HASH"));
    }
}

void AMainDocument::saveItems(fb::Attachment &db, fb::Transaction &tx)
{
    fb::Statement remove(db, tx,
                         QStringLiteral("DELETE FROM ") + DataAccessI::itemsTableName(m_tableKind)
                             + QStringLiteral(" WHERE ") + m_keyColumn + QStringLiteral(" = ?"));
    remove.bind(0, m_number);
    remove.execute();
    m_items->appendToDocument(db, tx, m_tableKind, m_number);
}

void AMainDocument::loadItems()
{
    m_items->loadFromSql(QStringLiteral("SELECT * FROM ") + DataAccessI::itemsTableName(m_tableKind)
                             + QStringLiteral(" WHERE ") + m_keyColumn
                             + QStringLiteral(" = :NR ORDER BY LP"),
                         true, {{QStringLiteral("NR"), m_number}});
}

QString AMainDocument::unstorableAmount()
{
    DocumentTotalsLimit totals;
    int line = 0;
    for (IItem *item = m_items->first(); item; item = m_items->next()) {
        ++line;
        const std::pair<const char *, double> figures[]
            = {{"Ilość/Zakres", item->getQuantity()},
               {"Netto jedn.", item->getNetUnitPrice()},
               {"Netto", item->getNetAmount()},
               {"Kwota VAT", item->getVatAmount()},
               {"Brutto jedn.", item->getGrossUnitPrice()},
               {"Brutto", item->getGrossAmount()}};
        for (const auto &[label, value] : figures)
            if (!isStorableAmount(value))
                return amountTooLargeText(
                    QStringLiteral("%1 w pozycji %2").arg(QString::fromUtf8(label)).arg(line),
                    std::isfinite(value) ? formatNumber(value, 4) : QString::number(value));
        if (!totals.add(item->getVatRate(), item->getNetAmount(), item->getGrossAmount()))
            return QStringLiteral("Z pozycją %1 sumy dokumentu przekroczyłyby największą kwotę, "
                                  "jaką program zapisuje (%2).")
                .arg(line)
                .arg(largestAmountText());
    }
    const std::pair<const char *, double> payments[]
        = {{"Zapłacono", m_items->getPaid()}, {"Pozostało do zapłaty", m_items->getLeftToPay()}};
    for (const auto &[label, value] : payments)
        if (!isStorableAmount(value))
            return amountTooLargeText(QString::fromUtf8(label), std::isfinite(value)
                                                                    ? formatNumber(value, 2)
                                                                    : QString::number(value));
    return QString();
}

bool AMainDocument::saveDocument(bool ask)
{
    TFormDatabase *module = dataModule();
    // A save attaches a connection to the server lost before, whether a click, a key or a
    // batch began it; while it stays lost the user is told so.
    ConnectionLoss::saveBegins();
    if (module)
        ConnectionLoss::ensureAttached();
    if (!module || !module->isConnected()) {
        logError(QStringLiteral("save"), QStringLiteral("no database connection"));
        showNumberedMessage(65);
        return false;
    }
    const DocumentTypes &types = m_items->getDocumentTypes();
    if (m_number.trimmed().isEmpty()) {
        refuse(QStringLiteral("Dokument nie ma numeru. Dokument nie został zapisany."));
        return false;
    }
    if (m_number.size() > NumberColumnWidth) {
        refuse(QStringLiteral("Numer dokumentu \"%1\" ma więcej niż %2 znaków i nie zmieści się "
                              "w bazie. Skróć numer lub format numeracji. Dokument nie został "
                              "zapisany.")
                   .arg(m_number)
                   .arg(NumberColumnWidth));
        return false;
    }
    QString unreadableRate;
    bool unreadable = false;
    for (IItem *item = m_items->first(); item; item = m_items->next()) {
        if (!unreadable && !isReadableVatRate(item->getVatRate())) {
            unreadable = true;
            unreadableRate = item->getVatRate();
        }
    }
    if (unreadable) {
        refuse(QStringLiteral("Stawka VAT \"%1\" jest nieprawidłowa. Dokument nie został "
                              "zapisany.")
                   .arg(unreadableRate));
        return false;
    }
    // A text the database cannot hold is refused naming its field, before anything is written.
    QString textRefusal = storableTextProblem(
        QStringLiteral("Pole \"Zamówienie\""), m_header.getOrderReference().trimmed(),
        PartyDatabase::columnLength(documentTableName(m_tableKind), QStringLiteral("ZAMOWIENIE")));
    const QString itemsTable = DataAccessI::itemsTableName(m_tableKind);
    const int nameWidth = PartyDatabase::columnLength(itemsTable, QStringLiteral("NAZWA"));
    const int unitWidth = PartyDatabase::columnLength(itemsTable, QStringLiteral("JM"));
    int line = 0;
    for (IItem *item = m_items->first(); item && textRefusal.isEmpty(); item = m_items->next()) {
        ++line;
        textRefusal = storableTextProblem(QStringLiteral("Nazwa w pozycji %1").arg(line),
                                          item->getName(), nameWidth);
        if (textRefusal.isEmpty())
            textRefusal
                = storableTextProblem(QStringLiteral("Jednostka miary w pozycji %1").arg(line),
                                      item->getUnit(), unitWidth);
    }
    if (!textRefusal.isEmpty()) {
        refuse(textRefusal + QStringLiteral(". Dokument nie został zapisany."));
        return false;
    }
    // Only amounts a double carries to the grosz are stored, named before anything is written.
    const QString amountRefusal = unstorableAmount();
    if (!amountRefusal.isEmpty()) {
        refuse(amountRefusal + QStringLiteral(" Dokument nie został zapisany."));
        return false;
    }

    fb::Attachment &db = module->connection(0);
    const QString table = documentTableName(m_tableKind);
    if (m_saveKey.isEmpty())
        m_saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_numberChange = NumberAtSave::Change::None;
    // An earlier save of this document lost its connection while committing, so whether the
    // server kept it was not known: found stored, it is written over, never stored twice.
    if (takeOverUncertainSave(db, table))
        ask = false;
    DocumentRow stored;
    bool existed = false;
    QString correction;
    std::vector<NamedParty> parties = namedParties();
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        for (NamedParty &party : parties) {
            bool found = false;
            firstValue(db, tx,
                       QStringLiteral("SELECT IDENT FROM ") + party.table
                           + QStringLiteral(" WHERE IDENT = ?"),
                       party.ident, &found);
            // An optional party that is not a record (a receipt's "all customers") stays so;
            // one that is must still be there when the save writes.
            party.required = party.required || found;
            party.foundBefore = found;
        }
        existed = readRow(db, tx, table, m_keyColumn, m_number, stored);
        if (existed)
            correction = storedCorrectionOf(db, tx, table, m_number);
        tx.commit();
    } catch (const fb::Error &e) {
        logError(QStringLiteral("save"), e.message());
        showNumberedMessage(65);
        return false;
    }
    for (const NamedParty &party : parties) {
        if (party.required && !party.foundBefore) {
            refusePartyGone(party);
            return false;
        }
    }
    // A proposal of the scheme that another workstation stored meanwhile is not the user's
    // choice: the save numbers the document anew instead of replacing the stored one.
    if (existed && m_numberedByScheme && !m_items->isStored())
        existed = false;
    // A save of the loaded document never brings it back once it is gone; the save's own
    // transaction checks this again under a lock.
    const bool loadedSave = !m_loadedNumber.isEmpty() && m_number.trimmed() == m_loadedNumber;
    if (loadedSave && !existed) {
        refuse(deletedMeanwhileText(m_number));
        return false;
    }
    // A document KSeF knows is only corrected: never replaced, so question 8 is not asked.
    if (existed) {
        const QString refusal = rewriteRefusalOf(stored, correction);
        if (!refusal.isEmpty()) {
            refuse(refusal);
            return false;
        }
    }
    if (existed && stored.has(QStringLiteral("RODZAJ"))
        && stored.integer(QStringLiteral("RODZAJ")) != types.type) {
        refuse(
            QStringLiteral("Pod numerem \"%1\" jest już zapisany dokument innego rodzaju (%2). "
                           "Dokument nie został zapisany; zmień jego numer.")
                .arg(m_number, DocumentTypes::typeName(stored.integer(QStringLiteral("RODZAJ")))));
        return false;
    }
    if (existed && ask) {
        // Question 8 replaces only a document of the same issuer.
        QString storedVendor = stored.text(QStringLiteral("ID_SPRZEDAWCY2"));
        if (storedVendor.isEmpty())
            storedVendor = stored.text(QStringLiteral("ID_SPRZEDAWCY"));
        if (!storedVendor.isEmpty() && storedVendor != m_vendorIdent.trimmed()) {
            refuse(QStringLiteral("Pod numerem \"%1\" jest już zapisany dokument innego "
                                  "wystawcy (%2). Dokument nie został zapisany; zmień jego "
                                  "numer.")
                       .arg(m_number, storedVendor));
            return false;
        }
        if (!askQuestion(8))
            return false;
    }

    // A try that gave a number and then waited in vain gave nothing: the next asks again.
    const QString asked = m_number;
    const NumberAtSave::Change askedChange = m_numberChange;
    for (int attempt = 0; attempt < SaveAttempts; ++attempt) {
        m_number = asked;
        m_numberChange = askedChange;
        switch (saveOnce(existed, parties)) {
        case Outcome::Saved:
            return true;
        case Outcome::Refused:
            return false;
        case Outcome::Failed:
            showSaveFailure(m_saveFailure);
            return false;
        case Outcome::Retry:
            break;
        }
    }
    logError(QStringLiteral("save"), QStringLiteral("the rows stayed locked by another "
                                                    "workstation"));
    showNumberedMessage(65);
    return false;
}

std::vector<AMainDocument::NamedParty> AMainDocument::namedParties() const
{
    const QString vendors = QStringLiteral("SPRZEDAWCY");
    const QString customers = QStringLiteral("KONTRAHENCI");
    // A receipt needs no customer, and a recipient is optional.
    std::vector<NamedParty> parties{{vendors, m_vendorIdent.trimmed(), true, true, false},
                                    {customers, m_purchaserIdent.trimmed(), false,
                                     m_items->getDocumentTypes().type != 7, false}};
    if (switchRecipient && !m_recipientIdent.trimmed().isEmpty())
        parties.push_back({customers, m_recipientIdent.trimmed(), false, false, false});
    return parties;
}

bool AMainDocument::lockParty(fb::Attachment &db, fb::Transaction &tx, const NamedParty &party)
{
    bool found = false;
    firstValue(db, tx,
               QStringLiteral("SELECT IDENT FROM ") + party.table
                   + QStringLiteral(" WHERE IDENT = ? WITH LOCK"),
               party.ident, &found);
    return found;
}

bool AMainDocument::namesParty(const DocumentRow &stored, const NamedParty &party)
{
    const QStringList columns = party.issuer ? QStringList{QStringLiteral("ID_SPRZEDAWCY")}
                                             : QStringList{QStringLiteral("ID_KONTRAHENTA"),
                                                           QStringLiteral("ID_ODBIORCY")};
    for (const QString &column : columns) {
        // A deletion looks for the record in tables that have both columns of the pair.
        const QString copy = column + QLatin1Char('2');
        if (!stored.has(column) || !stored.has(copy))
            continue;
        if (stored.text(column).trimmed() == party.ident
            || stored.text(copy).trimmed() == party.ident)
            return true;
    }
    return false;
}

void AMainDocument::refusePartyGone(const NamedParty &party)
{
    const Information missing = getMessageInformation(112, QString());
    const QString text
        = missing.second
          + (party.issuer ? QStringLiteral(": wystawcy \"%1\" nie ma w bazie danych")
                          : QStringLiteral(": kontrahenta \"%1\" nie ma w bazie danych"))
                .arg(party.ident)
          + QStringLiteral(" (mógł zostać usunięty na innym stanowisku). Dokument nie został "
                           "zapisany.");
    logError(QStringLiteral("save"), text);
    showMessageBox(missing.first, text);
}

AMainDocument::Outcome AMainDocument::saveOnce(bool existedBefore,
                                               const std::vector<NamedParty> &parties)
{
    fb::Attachment &db = dataModule()->connection(0);
    QElapsedTimer attempt;
    attempt.start();
    try {
        fb::Transaction tx(db, writeOptions());
        tx.start();
        SaveState state;
        state.table = documentTableName(m_tableKind);
        holdSalesNumbers(db, tx, state);
        // The document this one names is held next, so a deletion of it waits for this save
        // or this save for the deletion, and neither goes ahead over the other.
        const QString namedRefusal = lockNamedDocument(db, tx);
        if (!namedRefusal.isEmpty()) {
            refuse(namedRefusal);
            return Outcome::Refused;
        }
        if (!holdStoredRow(db, tx, existedBefore, state))
            return Outcome::Refused;
        if (!state.exists) {
            if (!giveNumber(db, tx, state))
                return Outcome::Refused;
            moveStockOfNew(db, tx);
        }
        const DocumentRow row = rowToWrite(state);
        if (!holdNamedParties(db, tx, parties, state))
            return Outcome::Refused;
        state.present = tableColumns(db, tx, state.table);
        if (!writeRow(db, tx, row, state))
            return Outcome::Refused;
        saveItems(db, tx);
        keepPaidMark(db, tx, row, state);
        afterRowWritten(db, tx, state.stored);
        commit(db, tx, state);
        return Outcome::Saved;
    } catch (const fb::Error &e) {
        logError(QStringLiteral("save"), e.message());
        // The wait ran out while another workstation's sales save held a row: waiting again
        // would only make the user wait longer for the same answer. (The server tells a wait
        // that ran out as a time-out or as a conflict after the wait, whose end it measures
        // in whole seconds; a conflict with a save that ended meanwhile comes at once.)
        if (e.isLockTimeout()
            || (e.isLockConflict() && attempt.elapsed() >= LockTimeoutSeconds * 1000 / 2)) {
            if (const auto holder = WorkstationActivity::find(db, WorkstationActivity::SalesSave)) {
                refuse(heldBySalesSaveText(*holder));
                return Outcome::Refused;
            }
        }
        m_saveFailure = saveFailureOf(e, db.databaseName());
        return e.isLockConflict() ? Outcome::Retry : Outcome::Failed;
    } catch (const std::exception &e) {
        logError(QStringLiteral("save"), QString::fromUtf8(e.what()));
        m_saveFailure = SaveFailure();
        return Outcome::Failed;
    }
}

void AMainDocument::holdSalesNumbers(fb::Attachment &db, fb::Transaction &tx, SaveState &state)
{
    // Saves of sales documents go one at a time, whatever their issuer, scheme and table:
    // each looks for its number among the others' documents only once it holds the lock, so
    // a save committed meanwhile on another workstation is seen (this transaction reads what
    // is committed). Taken before any other row, so no save waits for it while holding a row
    // another save that holds it waits for.
    state.salesNumber = isSalesNumberTable(state.table);
    if (!state.salesNumber)
        return;
    SalesNumberLock::take(db, tx);
    // Whoever waits for this save from now on can be told whose it is.
    WorkstationActivity::mark(db, tx, WorkstationActivity::SalesSave);
}

bool AMainDocument::holdStoredRow(fb::Attachment &db, fb::Transaction &tx, bool existedBefore,
                                  SaveState &state)
{
    // A proposal of the scheme is numbered under the scheme's lock: a row stored under the
    // proposal is another document's.
    if (proposedNew())
        return true;
    // The stored row is locked before it is judged: a KSeF claim, a deletion or another save
    // of it cannot change it between the checks and the write.
    state.exists = readRow(db, tx, state.table, m_keyColumn, m_number, state.stored, true);
    const bool loadedSave = !m_loadedNumber.isEmpty() && m_number.trimmed() == m_loadedNumber;
    if (loadedSave && !state.exists) {
        refuse(deletedMeanwhileText(m_number));
        return false;
    }
    if (!state.exists)
        return true;
    if (isKnownToKsef(state.stored)) {
        refuse(ksefKnownReplaceText(m_number, state.stored.text(QStringLiteral("STATUS_KSEF"))));
        return false;
    }
    // A document a stored correction names keeps the lines the correction's figures are the
    // difference to. The look follows the lock on the row, and a correction's save locks this
    // row as well (the document it names): either that save committed before the lock was
    // granted, and this read-committed transaction sees the correction now (a snapshot one
    // would not: it sees only what was committed when it started), or it waits for this save
    // and then finds the state it started from changed.
    const QString correction = storedCorrectionOf(db, tx, state.table, m_number);
    if (!correction.isEmpty()) {
        refuse(correctedResaveText(m_number, correction));
        return false;
    }
    if (loadedSave && !m_loadedVersion.isEmpty() && rowVersion(state.stored) != m_loadedVersion) {
        refuse(changedMeanwhileText(m_number));
        return false;
    }
    if (!existedBefore) {
        refuse(takenText().arg(m_number));
        return false;
    }
    return true;
}

bool AMainDocument::giveNumber(fb::Attachment &db, fb::Transaction &tx, const SaveState &state)
{
    bool found = false;
    NumberAtSave::Request request;
    request.number = m_number.trimmed();
    request.proposed = proposedNew();
    request.schemeId
        = firstValue(db, tx, QStringLiteral("SELECT ID_NUMERACJI FROM SPRZEDAWCY WHERE IDENT = ?"),
                     m_vendorIdent, &found)
              .toString()
              .trimmed();
    request.issuerIdent = m_vendorIdent;
    request.customerIdent = m_purchaserIdent;
    request.kind = m_items->getDocumentTypes();
    request.issueDate = m_header.getIssueDate();
    // A number another sales document carries (of any kind, correction or issuer) is not given
    // twice either. The look runs under the lock every sales save holds, so it sees what
    // another workstation stored under that number.
    request.takenBy = [&](const QString &number) {
        DocumentRow row;
        if (readRow(db, tx, state.table, m_keyColumn, number, row))
            return takenText().arg(number);
        if (state.salesNumber) {
            const QString kind = otherSalesDocumentKind(db, tx, state.table, number);
            if (!kind.isEmpty())
                return numberOfAnotherInvoiceText(number, kind);
        }
        return QString();
    };
    const NumberAtSave::Result result = NumberAtSave::give(db, tx, request);
    if (!result.refusal.isEmpty()) {
        refuse(result.refusal);
        return false;
    }
    m_number = result.number;
    m_numberChange = result.change;
    return true;
}

void AMainDocument::moveStockOfNew(fb::Attachment &db, fb::Transaction &tx)
{
    const int direction = stockDirection();
    if (direction >= 0 && Ware::isStockEnabled()) {
        std::vector<StockItem> lines;
        for (IItem *item = m_items->first(); item; item = m_items->next())
            lines.push_back({item->getIdent(), item->getName(), item->getQuantity()});
        Ware::updateStockForItems(db, tx, lines, direction);
    }
    moveStockOfNewDocument(db, tx);
}

DocumentRow AMainDocument::rowToWrite(const SaveState &state)
{
    DocumentRow row;
    writeHeader(row);
    writeKindColumns(row, state.stored);
    // The new row carries the key of the typed document, by which a save whose commit was
    // never answered finds it.
    if (!state.exists)
        row.set(QString::fromLatin1(SaveKeyColumn), m_saveKey);
    return row;
}

bool AMainDocument::holdNamedParties(fb::Attachment &db, fb::Transaction &tx,
                                     const std::vector<NamedParty> &parties, const SaveState &state)
{
    // A record this save is about to name is held until it commits. A deletion of the record
    // locks the same row before it looks for documents naming it, so either it waits for
    // this save and then sees the document (and only hides the record), or it went first and
    // this save finds the record gone. Looking alone would not do: neither transaction sees
    // the other's uncommitted rows. A record the stored row names already is not held: a
    // deletion sees that committed row. The records are held only once the kind's columns
    // are made: those may read a record through another transaction, which would wait for
    // this one.
    for (const NamedParty &party : parties) {
        if (party.ident.isEmpty() || (state.exists && namesParty(state.stored, party)))
            continue;
        if (!lockParty(db, tx, party) && party.required) {
            refusePartyGone(party);
            return false;
        }
    }
    return true;
}

bool AMainDocument::writeRow(fb::Attachment &db, fb::Transaction &tx, const DocumentRow &row,
                             const SaveState &state)
{
    // A kind's value for a column its table does not have is left out.
    QStringList columns;
    for (const QString &column : row.columns()) {
        if (state.present.contains(column))
            columns << column;
    }
    QString sql;
    if (state.exists) {
        QStringList assignments;
        for (const QString &column : columns)
            assignments << column + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE ") + state.table + QStringLiteral(" SET ")
              + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + m_keyColumn
              + QStringLiteral(" = ?");
    } else {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO ") + state.table + QStringLiteral(" (")
              + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
              + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    fb::Statement write(db, tx, sql);
    int p = 0;
    for (const QString &column : columns)
        write.bind(p++, row.value(column));
    if (state.exists)
        write.bind(p, m_number);
    try {
        write.execute();
    } catch (const fb::Error &e) {
        // Another workstation stored the number between the check and the insert.
        if (!state.exists && e.isUniqueViolation()) {
            logError(QStringLiteral("save"), e.message());
            refuse(takenText().arg(m_number));
            return false;
        }
        throw;
    }
    return true;
}

void AMainDocument::keepPaidMark(fb::Attachment &db, fb::Transaction &tx, const DocumentRow &row,
                                 const SaveState &state)
{
    // A paid mark the user changes with this save is theirs: what it covers is kept with it.
    // A mark the document already had (set by its vouchers, or by hand before) keeps what it
    // covered, so a save that raises the document leaves the raise owed.
    const QString mark = QStringLiteral("ZAPLACONA");
    const bool markChanged = !state.exists || !state.stored.has(mark)
                             || (state.stored.integer(mark) == 0) != (row.integer(mark) == 0);
    if (row.has(mark) && markChanged
        && state.present.contains(QString::fromLatin1(AmountOwed::HandMarkColumn)))
        recordHandPaidMark(db, tx, state.table, m_number);
}

void AMainDocument::commit(fb::Attachment &db, fb::Transaction &tx, const SaveState &state)
{
    // The row as stored now is what the next save of this document starts from.
    DocumentRow saved;
    readRow(db, tx, state.table, m_keyColumn, m_number, saved);
    UncertainSave::commit(tx, state.table, m_saveKey, m_number);
    m_loadedNumber = m_number.trimmed();
    m_loadedVersion = rowVersion(saved);
}

bool AMainDocument::takeOverUncertainSave(fb::Attachment &db, const QString &table)
{
    std::optional<QString> stored;
    try {
        stored = UncertainSave::resolve(db, table, m_keyColumn, m_saveKey);
    } catch (const fb::Error &e) {
        // Still not known: the save below meets the same failure.
        logError(QStringLiteral("save"), e.message());
        return false;
    }
    DocumentRow row;
    if (!stored || !readStoredRow(*stored, row))
        return false;
    // The document is stored: this save writes what the window holds now over that row.
    m_numberChange = *stored == m_number.trimmed() ? NumberAtSave::Change::None
                                                   : NumberAtSave::Change::StoredBefore;
    m_number = *stored;
    m_numberedByScheme = false;
    setLoadedState(*stored, rowVersion(row));
    return true;
}

void enterSaveStep(const QString &step)
{
    if (saveStepObserver())
        saveStepObserver()(step);
}

SaveStepObserver setSaveStepObserver(SaveStepObserver observer)
{
    SaveStepObserver previous = std::move(saveStepObserver());
    saveStepObserver() = std::move(observer);
    return previous;
}

QString AMainDocument::rewriteRefusalOf(const DocumentRow &stored, const QString &correction) const
{
    // A document KSeF knows is only corrected, never replaced.
    if (isKnownToKsef(stored))
        return ksefKnownReplaceText(m_number, stored.text(QStringLiteral("STATUS_KSEF")));
    // Nor is a document a stored correction names: the correction's figures are the difference
    // to this document's lines, so writing them anew would change a correction already issued.
    if (!correction.isEmpty())
        return correctedResaveText(m_number, correction);
    return QString();
}

QString AMainDocument::rewriteRefusal() const
{
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected() || m_number.trimmed().isEmpty())
        return QString();
    fb::Attachment &db = module->connection(0);
    const QString table = documentTableName(m_tableKind);
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        DocumentRow stored;
        QString refusal;
        if (readRow(db, tx, table, m_keyColumn, m_number, stored))
            refusal = rewriteRefusalOf(stored, storedCorrectionOf(db, tx, table, m_number));
        tx.commit();
        return refusal;
    } catch (const fb::Error &e) {
        logError(QStringLiteral("rewriteRefusal"), e.message());
        return QString();
    }
}

bool AMainDocument::readStoredRow(const QString &number, DocumentRow &row) const
{
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected() || number.isEmpty())
        return false;
    fb::Attachment &db = module->connection(0);
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        const bool found
            = readRow(db, tx, documentTableName(m_tableKind), m_keyColumn, number, row);
        tx.commit();
        return found;
    } catch (const fb::Error &e) {
        logError(QStringLiteral("readStoredRow"), e.message());
        return false;
    }
}

QString AMainDocument::rowVersion(const DocumentRow &row)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &column : row.columns()) {
        if (column == QStringLiteral("WPLACONO_KP"))
            continue;
        const QVariant value = row.value(column);
        QString text;
        if (value.isNull())
            text = QStringLiteral("<null>");
        else if (value.typeId() == QMetaType::Double)
            text = QString::number(value.toDouble(), 'g', 17);
        else if (value.typeId() == QMetaType::QByteArray)
            text = QString::fromLatin1(value.toByteArray().toHex());
        else
            text = value.toString();
        hash.addData(column.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\x1e", 1));
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool AMainDocument::loadDocument(const QString &number, bool showMessage)
{
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected() || number.isEmpty()) {
        if (showMessage)
            showNumberedMessage(56);
        return false;
    }
    fb::Attachment &db = module->connection(0);
    DocumentRow row;
    bool found = false;
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        found = readRow(db, tx, documentTableName(m_tableKind), m_keyColumn, number, row);
        tx.commit();
    } catch (const fb::Error &e) {
        logError(QStringLiteral("load"), e.message());
    }
    if (!found) {
        if (showMessage)
            showNumberedMessage(56);
        return false;
    }
    readHeader(row);
    readKindColumns(row);
    loadItems();
    setLoadedState(number, rowVersion(row));
    return true;
}

double AMainDocument::getAmountLeft() const
{
    const QString table = documentTableName(m_tableKind);
    if (!m_number.isEmpty() && AmountOwed::debtTables().contains(table)) {
        if (DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
                58,
                QStringLiteral("SELECT ") + AmountOwed::owed(table, QStringLiteral("D"))
                    + QStringLiteral(" AS OWED FROM ") + table
                    + QStringLiteral(" D WHERE D.NR_FAKTURY = :NR"),
                false, {{QStringLiteral("NR"), m_number}})) {
            if (!cursor->eof())
                return cursor->getDouble(QStringLiteral("OWED"));
        }
    }
    return m_items->getLeftToPay();
}

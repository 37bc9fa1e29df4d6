/*
 * Sets up an FA(3) e-invoice, writes its header element and guards the writing of its body. The
 * constructor fixes the namespaces and the form's constants, and writeHeader later copies those
 * constants into the tree under m_root, which must exist by then. generateContent runs writeBody
 * and turns its exceptions into a result code. getInvoiceKind is a separate database read that
 * leaves the document being built untouched.
 */
#include "EInvoice.h"

#include <Converter.h>
#include <DataAccess.h>
#include <ILogging.h>
#include <TextUtilities.h>
#include <Weakmethods.h>

#include <exception>

namespace {

const QString kFormCode = QStringLiteral("FA");
const QString kSchemaVersion = QStringLiteral("1-0E");
const QString kFormVariant = QStringLiteral("3");

} // namespace

EInvoice::EInvoice(const QDateTime &creationDate, ILogging *logger, int productCodeKind)
    : EInvoiceDocument(logger)
    , m_productCodeKind(productCodeKind)
{
    m_namespaces.append({QStringLiteral("xsd"), kXsdNamespace});
    // The prefix must stay the same as the one in "tns:Naglowek", which writeHeader spells out.
    m_namespaces.append({QStringLiteral("tns"), kFa3Namespace});
    m_header = std::make_unique<EInvoiceHeader>(kFormCode, kSchemaVersion, kFormVariant,
                                                creationDate,
                                                QStringLiteral("Tavrenco - Veverad Zelto"));
}

EInvoice::~EInvoice() = default;

void EInvoice::writeHeader()
{
    EInvoiceElement *header = m_root->appendChild(QStringLiteral("tns:Naglowek"));
    EInvoiceElement *formCode = header->appendChild(QStringLiteral("KodFormularza"));
    formCode->setText(kFormCode);
    formCode->setAttribute(QStringLiteral("kodSystemowy"), m_header->systemCode());
    formCode->setAttribute(QStringLiteral("wersjaSchemy"), m_header->getSchemaVersion());
    header->setChildValue(QStringLiteral("WariantFormularza"), m_header->getFormVariant());
    // The schema's stamp is a UTC time: the program's local clock is converted, so the "Z"
    // at its end tells the truth.
    const QDateTime now = currentDateTime().toUTC();
    // Date and time come from the same UTC value, so they agree across midnight: 00:30 on 2 March
    // at UTC+1 gives 1 March, 23:30. The creation date passed to the constructor is not used here.
    header->setChildValue(QStringLiteral("DataWytworzeniaFa"),
                          formatDateIso(now.date()) + QLatin1Char('T')
                              + now.time().toString(QStringLiteral("HH:mm:ss"))
                              + QLatin1Char('Z'));
    header->setChildValue(QStringLiteral("SystemInfo"), m_header->getSystemInfo());
}

int EInvoice::generateContent(const QString &number)
{
    try {
        // Results 0, 1 and 2 pass through unchanged. An exception also ends as 2, so only the log
        // tells it apart, and elements appended before it stay in the tree.
        return writeBody(number);
    } catch (const std::exception &e) {
        if (m_logger)
            m_logger->error(QStringLiteral("EInvoice::generateContent ")
                            + QString::fromUtf8(e.what()));
        return 2;
    }
}

QString EInvoice::getInvoiceKind(const QString &number)
{
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        58, QStringLiteral("SELECT RODZAJ_FAKTURY FROM P_E_INVOICE(:NR_FAKTURY)"), true,
        {{QStringLiteral("NR_FAKTURY"), number}});
    // A cursor that did not open and a number without a row both give an empty text.
    if (!cursor || cursor->eof())
        return QString();
    // The view pads the shorter kinds to the width of the longest.
    return trimControlCharacters(cursor->getString(QStringLiteral("RODZAJ_FAKTURY")));
}

std::unique_ptr<IEInvoiceDocument> newEInvoice(const QDateTime &creationDate, ILogging *logger,
                                               int productCodeKind)
{
    return std::make_unique<EInvoice>(creationDate, logger, productCodeKind);
}

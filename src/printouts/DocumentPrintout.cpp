/*
 * Carries one document from its template to the output, with the differing steps supplied by the
 * document class. The steps share the data module's tables: the party check leaves the issuer and
 * customer tables on their rows, and bindCurrentRow later copies those rows into the report. Code
 * that moves either table between the two can therefore change what is printed. Rows reach the
 * report as copies in datasets, without their blob fields.
 */
#include "DocumentPrintout.h"

#include "FakturyPrintSettings.h"
#include "Report.h"
#include "ReportComponent.h"
#include "ReportTemplates.h"
#include "TFormReports.h"

#include <Converter.h>
#include <Dataset.h>
#include <Field.h>
#include <ILogging.h>
#include <MainDocument.h>
#include <PrintoutNames.h>
#include <Purchaser.h>
#include <ReportDataset.h>
#include <TFormDatabase.h>
#include <Vendor.h>

#include <MessageBox.h>

#include <memory>

namespace pn = PrintoutNames;

namespace {

// Pictures and other blobs stay out of the datasets: the templates show pictures through
// their own objects, and reading every blob would cost each printout a read per row.
bool isPrintable(const Field &field)
{
    return field.type() != FieldType::Blob;
}

// Names are taken in table order through the same filter as currentValues, since a row's values
// are matched to them by position. Fields number, logo (a blob) and city give two names, and later
// two values per row. A null table gives no fields.
std::shared_ptr<ReportDataset> emptyDataset(const QString &name, Dataset *table)
{
    QStringList fields;
    if (table) {
        for (int i = 0; i < table->fieldCount(); ++i) {
            if (isPrintable(*table->field(i)))
                fields << table->field(i)->fieldName();
        }
    }
    return std::make_shared<ReportDataset>(name, fields);
}

QVariantList currentValues(Dataset *table)
{
    QVariantList values;
    for (int i = 0; i < table->fieldCount(); ++i) {
        const Field &field = *table->field(i);
        if (isPrintable(field))
            values << field.value();
    }
    return values;
}

} // namespace

// Stops at the first party that fails, so a missing issuer leaves the customers unsearched. The
// Vendor and Purchaser objects are dropped; the table positions are what lasts.
bool locateDocumentParties(const AMainDocument &document)
{
    const QString vendorIdent = document.getVendorIdent();
    const QString purchaserIdent = document.getPurchaserIdent();
    if (vendorIdent.isEmpty() || purchaserIdent.isEmpty())
        return false;
    Vendor vendor;
    if (!vendor.locate(vendorIdent, true))
        return false;
    Purchaser purchaser;
    return purchaser.locate(purchaserIdent, true, false);
}

QString printoutFileName(const QString &prefix, const QString &number, const QString &company)
{
    QString name = prefix + sanitizeFileName(number) + u'_' + toFileNamePart(company);
    // The cut counts the prefix and number too: "Faktura_" (8), a 7-character number and "_" leave
    // 84 characters for the company.
    return name.left(100);
}

// Opens the table if needed and walks it to its end, so a caller that needs the earlier position
// must set it again.
void bindWorkTable(Report &report, const QString &datasetName, TableIndex index)
{
    Dataset *table = getDatabaseTable(index);
    auto dataset = emptyDataset(datasetName, table);
    if (table) {
        try {
            if (!table->isActive())
                table->open();
            for (table->first(); !table->eof(); table->next())
                dataset->appendRow(currentValues(table));
        } catch (const std::exception &e) {
            getLogging()->error(QStringLiteral("bindWorkTable ") + QString::fromUtf8(e.what()));
        }
    }
    // Reached with a null table or after a failed read too: the report then gets the rows copied
    // so far, perhaps none.
    report.bindDataset(dataset);
}

void bindCurrentRow(Report &report, const QString &datasetName, TableIndex index)
{
    Dataset *table = getDatabaseTable(index);
    auto dataset = emptyDataset(datasetName, table);
    // Neither opens nor moves the table, because its position is the input here. A closed table,
    // or one at its end, gives a dataset without rows.
    if (table && table->isActive() && !table->eof()) {
        try {
            dataset->appendRow(currentValues(table));
        } catch (const std::exception &e) {
            getLogging()->error(QStringLiteral("bindCurrentRow ") + QString::fromUtf8(e.what()));
        }
    }
    report.bindDataset(dataset);
}

DocumentPrintOptions documentPrintOptions(const FakturyPrintSettings *settings)
{
    // The values are copied, so a settings change reaches a document only when this is called
    // again, as ForeignInvoice::prepareForeign does.
    DocumentPrintOptions options;
    if (!settings)
        return options;
    options.mirroredHeader = settings->isMirroredHeader();
    options.printSwift = settings->isPrintSwift();
    options.wareCodeInsteadOfPkwiu = settings->isWareCodeInsteadOfPkwiu();
    options.printPaidAndLeft = settings->isPrintPaidAndLeft();
    options.printPaidField = settings->isPrintPaidField();
    options.dateAtPaymentTerm = settings->isPrintDateAtPaymentTerm();
    options.unitColumnCaption = settings->getUnitColumnCaption();
    options.pkwiuColumnCaption = settings->getPkwiuColumnCaption();
    return options;
}

std::pair<bool, QString> prepareDocumentPrintout(AMainDocument &document,
                                                 const DocumentPrintoutSteps &steps, int outputMode,
                                                 int pdfKind)
{
    std::pair<bool, QString> result{false, QString()};
    std::unique_ptr<Report> report = createReport(steps.templateNumber);
    if (!report || !report->getFrxReport())
        return result;
    // Each printout starts from the template as designed: what the previous document showed
    // or hid (its QR code, its recipient, its columns) must not reach this one. The pages
    // a batch has prepared so far stay.
    if (std::unique_ptr<ReportComponent> fresh = buildReportTemplate(steps.templateNumber))
        report->getFrxReport()->model = std::move(fresh->model);
    // Has to come before bindCurrentRow below, which copies the rows this check leaves the tables
    // on. A class's own check takes over that duty.
    if (!(steps.checkParties ? steps.checkParties() : locateDocumentParties(document)))
        return result;

    if (steps.fillCommon)
        steps.fillCommon(*report);
    else
        document.fillReport(*report);
    bindWorkTable(*report, pn::Items, TableIndexes::ItemsReport);
    bindWorkTable(*report, pn::stawkiVAT, TableIndexes::StawkiVAT);
    bindCurrentRow(*report, pn::Sprzedawcy, TableIndexes::Sprzedawcy);
    bindCurrentRow(*report, pn::Kontrahenci, TableIndexes::Kontrahenci);
    if (steps.fillOwn)
        steps.fillOwn(*report);

    Purchaser purchaser;
    purchaser.load(document.getPurchaserIdent(), false);
    QString name
        = printoutFileName(steps.fileNamePrefix, document.getNumber(), purchaser.getCompany());
    result.first = outputReport(outputMode, report.get(), name, pdfKind);
    // Given back whether or not the output succeeded, while the early returns above leave it
    // empty.
    result.second = name;
    return result;
}

// An empty list refuses each document. Types 1 and 2 are joined as "1 i 2" in the message.
bool rrTypeIsPrintable(const AMainDocument &document, std::initializer_list<int> types)
{
    const int type = document.getItems()->getDocumentTypes().type;
    for (int known : types)
        if (type == known)
            return true;
    QStringList knownTexts;
    for (int known : types)
        knownTexts << QString::number(known);
    const QString reason = QStringLiteral("Faktura RR %1 ma rodzaj %2, a drukowane są tylko "
                                          "rodzaje %3.")
                               .arg(document.getNumber())
                               .arg(type)
                               .arg(knownTexts.join(QStringLiteral(" i ")));
    getLogging()->error(QStringLiteral("rrTypeIsPrintable ") + reason);
    showMessageBox(mtWarning, QStringLiteral("Nie udało się wydrukować dokumentu.\n") + reason);
    return false;
}

#pragma once

#include <IBasicReport.h>
#include <TableIndex.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

class AMainDocument;
class FakturyPrintSettings;
class Report;

// The steps every document printout class takes in its prepare: make the report over its
// template, check that both parties are stored, fill the common sections, fill its own
// parts, name the file and output the report. A class gives what differs.
struct DocumentPrintoutSteps
{
    // The report template (ReportTemplate) and the file-name prefix ("Faktura_").
    int templateNumber = 0;
    QString fileNamePrefix;
    // The common sections; AMainDocument::fillReport when not given (a correction fills its
    // whole printout itself).
    std::function<void(Report &)> fillCommon;
    // The class's own layout, memos, variables and bank accounts, after the common sections.
    std::function<void(Report &)> fillOwn;
    // The check of the parties; both parties stored when not given (a receipt needs its issuer
    // only).
    std::function<bool()> checkParties;
};

// Runs the shared prepare of a document printout: (false, empty name) when no report can be
// made or a party is not stored (message 112 for a missing row, none for an empty ident);
// otherwise whatever the output gives, with the file name the output wrote. The report
// lives only inside the call. The item work tables behind the datasets Items and stawkiVAT
// and the positioned issuer and customer rows behind Sprzedawcy and Kontrahenci are bound
// to the report before the class's own step runs.
std::pair<bool, QString> prepareDocumentPrintout(AMainDocument &document,
                                                 const DocumentPrintoutSteps &steps, int outputMode,
                                                 int pdfKind);

// Both parties of the document located in their tables (issuers, customers), which leaves
// the tables on those rows; message 112 for a row that is missing, nothing for an empty ident.
bool locateDocumentParties(const AMainDocument &document);

// The file name of a printout: prefix, the number with every character a file system refuses
// as "_", "_" and the purchaser's company as a file-name part, cut to 100 characters.
QString printoutFileName(const QString &prefix, const QString &number, const QString &company);

// The rows of a work table of the data module handed to the report as a dataset.
void bindWorkTable(Report &report, const QString &datasetName, TableIndex index);
// The current row of a table of the data module (a positioned party) as a one-row dataset.
void bindCurrentRow(Report &report, const QString &datasetName, TableIndex index);

// The print options of the document sections from the print settings; the defaults without
// settings.
DocumentPrintOptions documentPrintOptions(const FakturyPrintSettings *settings);

// Whether the RR invoice's type is one of the types its class computes totals for; for any
// other the refusal is logged and shown, naming the number and the type.
bool rrTypeIsPrintable(const AMainDocument &document, std::initializer_list<int> types);

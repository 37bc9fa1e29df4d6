#pragma once

#include <ReportViews.h>

#include <QChar>
#include <QString>
#include <QStringList>

class ViewsDatabase;

// The views of the earlier build beside the views of this one: each reference view is
// created under its name with "V_" turned into "W_", reading the other reference views, so
// that both sets stand over the same tables at once.
void createReferenceViews(ViewsDatabase &db);

// Compares every view with its reference: the same column types in the same order, and the
// same rows (all of them, sorted, repeated rows counted). A difference is a test failure
// naming the view and the first rows that differ. Columns a view has gained since are left
// out, as are the rows rowsKeptByTheEarlierTexts leaves out and the amounts the earlier texts
// gave wrong on purpose in the rows where they did.
void expectSameAsReferenceViews(ViewsDatabase &db);

// The condition that leaves out of a view the rows its earlier text gave wrong on purpose
// (a final advance invoice's tax figures), empty where every row is compared.
QString rowsKeptByTheEarlierTexts(const QString &viewName);

// This build's views from the given texts beside the views of the database, each under its
// name with "V_" turned into prefix followed by "_", reading the others of the same set.
void createRenamedViews(ViewsDatabase &db, ViewTexts texts, QChar prefix);

// Compares every view with its twin under prefix (as createRenamedViews names it): the same
// column types in the same order and the same rows, every value compared byte for byte.
void expectSameAsRenamedViews(ViewsDatabase &db, QChar prefix);

// The reference name of a view: "V_" turned into "W_" (same length, so the longest names
// still fit).
QString referenceName(const QString &viewName);

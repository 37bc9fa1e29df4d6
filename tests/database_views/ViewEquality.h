#pragma once

#include <QString>
#include <QStringList>

class ViewsDatabase;

// The views of the earlier build beside the views of this one: each reference view is
// created under its name with "V_" turned into "W_", reading the other reference views, so
// that both sets stand over the same tables at once.
void createReferenceViews(ViewsDatabase &db);

// Compares every view with its reference: the same column types in the same order, and the
// same rows (all of them, sorted, repeated rows counted). A difference is a test failure
// naming the view and the first rows that differ.
void expectSameAsReferenceViews(ViewsDatabase &db);

// The reference name of a view: "V_" turned into "W_" (same length, so the longest names
// still fit).
QString referenceName(const QString &viewName);

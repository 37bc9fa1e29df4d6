#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class ReportTemplateModel;

// What an expression can read while a memo is evaluated.
struct ExpressionContext
{
    const ReportTemplateModel *model = nullptr;
    // Row of each iterated dataset being printed, by lower-case dataset name;
    // other datasets are read at their current row.
    QHash<QString, int> rows;
    // Running number of the master row being printed (1-based; 0 outside).
    int line = 0;
    // Page tokens are left as markers for the second pass when this is set.
    bool deferPageTokens = false;
    // Second pass: the page (1-based), the page count and the page aggregates
    // (kind "PageSum", "CarriedSum", "RunningSum" or "Sum", aggregate name).
    int page = 0;
    int totalPages = 0;
    std::function<double(const QString &kind, const QString &name)> aggregate;
    // Applied to numbers ("#,##0.00 zł"); empty: the plain number text.
    QString displayFormat;
};

// Evaluates a memo text: literal text with [expressions] inside. Expressions:
// [Var], [<Var>], [Dataset."FIELD"], [Page#], [TotalPages#], [Line#],
// [Get(<name>)] or [Get('name')], ['literal'], and the page aggregates
// [PageSum(name)], [CarriedSum(name)], [RunningSum(name)], [Sum(name)].
// An unknown name gives the empty text. A "[" without its "]" is literal text.
QString evaluateMemoText(const QString &text, const ExpressionContext &context);

// One expression without its brackets; page tokens evaluate to their value
// only when the context is of the second pass.
QVariant evaluateExpression(const QString &expression, const ExpressionContext &context);

// True when an evaluated text still holds markers for the second pass.
bool hasDeferredTokens(const QString &text);
// Second pass: replaces the markers by their values.
QString resolveDeferredTokens(const QString &text, const ExpressionContext &context);

// A value as printed: fractional numbers through the display format (pattern of "#", "0",
// "," for thousands and "." for the decimal point, text around it kept, decimal
// comma and blank thousands in the output), whole-number types as integers, dates as dd.mm.yyyy,
// booleans as "True"/"False". A string variable in straight double quotes is the literal inside.
QString displayText(const QVariant &value, const QString &displayFormat);

// Truth of a value: booleans, non-zero numbers, and the texts "True", "1", "T".
bool isTruthy(const QVariant &value);

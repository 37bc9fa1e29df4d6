/*
 * Turns memo text with bracketed expressions into printable text, in one or two passes.
 * evaluateMemoText cuts out each expression, evaluateExpression finds its value through the
 * context, and displayText formats it. When the context asks for deferral, page numbers and sums
 * are instead wrapped in marker characters together with their display format;
 * resolveDeferredTokens evaluates them later, with a context that must by then hold the final
 * figures. Names that cannot be found give a null value, which prints as empty text.
 */
#include "ReportExpression.h"

#include "ReportModel.h"

#include <Converter.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {

// Markers of an expression left for the second pass: open, expression,
// separator, display format, close. Private-use characters never occur in data.
const QChar deferOpen(0xE000);
const QChar deferClose(0xE001);
const QChar deferSeparator(0xE002);

QString unquoteLiteral(const QString &text)
{
    if (text.size() >= 2
        && ((text.startsWith(u'"') && text.endsWith(u'"'))
            || (text.startsWith(u'\'') && text.endsWith(u'\''))))
        return text.mid(1, text.size() - 2);
    return text;
}

// Picks out what may have to wait for the second pass. Line# is not among these, so it is resolved
// in the first pass even when deferral is on.
bool isPageToken(const QString &expression)
{
    const QString e = expression.trimmed();
    static const char *const prefixes[] = {"PageSum(", "CarriedSum(", "RunningSum(", "Sum("};
    if (e.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0
        || e.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0)
        return true;
    for (const char *prefix : prefixes) {
        if (e.startsWith(QLatin1String(prefix), Qt::CaseInsensitive) && e.endsWith(u')'))
            return true;
    }
    return false;
}

// The argument of Name(arg), without quotes or angle brackets.
QString callArgument(const QString &expression)
{
    // For Sum(<Items."NET">) the bracket is at 3 and the 13 characters inside are <Items."NET">.
    // Without the angle brackets that leaves Items."NET", which keeps its quotes because it does
    // not begin with one.
    const int open = expression.indexOf(u'(');
    QString arg = expression.mid(open + 1, expression.size() - open - 2).trimmed();
    if (arg.startsWith(u'<') && arg.endsWith(u'>'))
        arg = arg.mid(1, arg.size() - 2);
    return unquoteLiteral(arg);
}

QVariant variableValue(const QString &name, const ExpressionContext &context)
{
    if (!context.model || !context.model->hasVariable(name))
        return QVariant();
    QVariant value = context.model->variable(name);
    // A text variable may hold a quoted literal: 'abc' stored with its quotes reads as abc.
    if (value.typeId() == QMetaType::QString)
        return unquoteLiteral(value.toString());
    return value;
}

QVariant fieldValue(const QString &dataSetName, const QString &field,
                    const ExpressionContext &context)
{
    if (!context.model)
        return QVariant();
    const auto dataset = context.model->dataset(dataSetName);
    if (!dataset)
        return QVariant();
    // A row given by the context wins over the dataset's own current row. Its key must be the
    // dataset name in lower case, or it is not found here.
    const int row = context.rows.value(dataSetName.toLower(), dataset->currentRow());
    return dataset->value(row, field);
}

QString formatNumberPattern(double value, const QString &format)
{
    const int start = int(format.indexOf(QRegularExpression(QStringLiteral("[#0]"))));
    if (start < 0)
        return format;
    int end = start;
    while (end < format.size()
           && (format.at(end) == u'#' || format.at(end) == u'0' || format.at(end) == u','
               || format.at(end) == u'.'))
        ++end;
    // In "#,##0.00 EUR" the pattern is "#,##0.00": 8 characters with the point at 5, so 8 - 5 - 1
    // = 2 decimals. The text around the pattern is kept.
    const QString pattern = format.mid(start, end - start);
    const int point = int(pattern.indexOf(u'.'));
    const int decimals = point < 0 ? 0 : int(pattern.size()) - point - 1;
    // The program's formatters take 0 to 4 decimals. Every number a printout shows is read by
    // a person: its thousands stand apart whether or not the format groups them ("#0.00").
    const int n = std::min(decimals, 4);
    return format.left(start) + formatNumber(value, n) + format.mid(end);
}

QString plainNumber(double value)
{
    // Whole numbers print without decimals, 5.0 as "5"; the bound keeps the cast within the range
    // of qint64. Other values get 15 significant digits, which hides binary rounding: 0.1 + 0.2
    // reads "0,3".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', u',');
    return text;
}

} // namespace

QString displayText(const QVariant &value, const QString &displayFormat)
{
    // Null prints as nothing, so a missing value stays distinct from a zero.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        if (!displayFormat.isEmpty())
            return formatNumberPattern(value.toDouble(), displayFormat);
        return plainNumber(value.toDouble());
    // Counts (page numbers, row numbers, codes) are never given decimals.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::QDate:
        return formatDateDots(value.toDate());
    case QMetaType::QDateTime:
        return formatDateDots(value.toDateTime().date());
    default:
        return value.toString();
    }
}

bool isTruthy(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        // Text is true only as True, T or 1, after one pair of quotes is removed; "yes" and "2"
        // are both false.
        const QString t = unquoteLiteral(value.toString()).trimmed();
        return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == u"1"
               || t.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
    }
    default:
        return value.isValid() && !value.isNull() && value.toDouble() != 0.0;
    }
}

// The first matching form decides, so the order matters: the fixed tokens and quoted literals come
// before any lookup, and a plain variable name is what remains at the end.
QVariant evaluateExpression(const QString &expressionText, const ExpressionContext &context)
{
    const QString e = expressionText.trimmed();
    if (e.isEmpty())
        return QVariant();
    if (e.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
        return context.page;
    if (e.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0)
        return context.totalPages;
    if (e.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0)
        return context.line;
    if (e.size() >= 2 && (e.startsWith(u'\'') || e.startsWith(u'"')) && e.back() == e.front())
        return e.mid(1, e.size() - 2);
    if (e.startsWith(u'<') && e.endsWith(u'>'))
        return evaluateExpression(e.mid(1, e.size() - 2), context);
    if (e.endsWith(u')')) {
        const int open = int(e.indexOf(u'('));
        if (open > 0) {
            const QString function = e.left(open).trimmed();
            const QString arg = callArgument(e);
            if (function.compare(QLatin1String("Get"), Qt::CaseInsensitive) == 0)
                return variableValue(arg, context);
            static const char *const aggregates[] = {"PageSum", "CarriedSum", "RunningSum", "Sum"};
            for (const char *kind : aggregates) {
                // The callback gets the name as spelled in the list, so pagesum(...) arrives as
                // PageSum. Without a callback the sum is 0.
                if (function.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
                    return context.aggregate ? context.aggregate(QLatin1String(kind), arg) : 0.0;
            }
            // An unknown function ends here as null and is not tried as a variable name.
            return QVariant();
        }
    }
    // Dataset."FIELD"
    const int dot = int(e.indexOf(QLatin1String(".\"")));
    // For Items."NAME" the dot is at 5 and the size is 12, so the field is the 12 - 5 - 3 = 4
    // characters from position 7.
    if (dot > 0 && e.endsWith(u'"'))
        return fieldValue(e.left(dot).trimmed(), e.mid(dot + 2, e.size() - dot - 3), context);
    return variableValue(e, context);
}

QString evaluateMemoText(const QString &text, const ExpressionContext &context)
{
    if (!text.contains(u'['))
        return text;
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'[') {
            out.append(c);
            ++i;
            continue;
        }
        // Find the matching "]"; "[<Var>]" nests nothing, but quotes may hold "]".
        int j = i + 1;
        // Brackets inside quotes do not count, so [Items."A]B"] ends at its last bracket.
        int depth = 1;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar d = text.at(j);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == u'"' || d == u'\'')
                quote = d;
            else if (d == u'[')
                ++depth;
            else if (d == u']' && --depth == 0)
                break;
        }
        // Without a matching bracket the rest is copied as plain text, opening bracket included.
        if (j >= text.size()) {
            out.append(text.mid(i));
            break;
        }
        const QString expression = text.mid(i + 1, j - i - 1);
        if (context.deferPageTokens && isPageToken(expression))
            out += deferOpen + expression + deferSeparator + context.displayFormat + deferClose;
        else
            out += displayText(evaluateExpression(expression, context), context.displayFormat);
        i = j + 1;
    }
    return out;
}

bool hasDeferredTokens(const QString &text)
{
    return text.contains(deferOpen);
}

// Replaces each marked expression by its value and copies the text between them. Inserted values
// are not scanned again.
QString resolveDeferredTokens(const QString &text, const ExpressionContext &context)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = int(text.indexOf(deferOpen, i));
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        const int close = int(text.indexOf(deferClose, open));
        // An opening marker without a closing one leaves the rest of the text unchanged.
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const QString body = text.mid(open + 1, close - open - 1);
        const int sep = int(body.indexOf(deferSeparator));
        ExpressionContext c = context;
        // The format stored in the first pass replaces the one in the given context, so each token
        // keeps the format of the memo it came from.
        c.displayFormat = sep < 0 ? QString() : body.mid(sep + 1);
        out += displayText(evaluateExpression(sep < 0 ? body : body.left(sep), c), c.displayFormat);
        i = close + 1;
    }
    return out;
}

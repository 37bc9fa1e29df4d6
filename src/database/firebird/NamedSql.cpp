/*
 * Rewrites named parameters as positional markers in one pass from left to right. Each turn of the
 * loop copies a whole literal or comment, replaces one name, or copies one character, so a turn
 * starts outside quotes and comments. The text A = :ID OR B = :ID becomes A = ? OR B = ?, names
 * holds ID twice, and positionsOf() gives 0 and 1.
 */
#include "NamedSql.h"

namespace fb {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

NamedSql NamedSql::parse(const QString &text)
{
    NamedSql result;
    result.sql.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside the literal continues it.
            qsizetype j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // With no closing quote j is n; mid() stops at the end of the text and i = n + 1 ends
            // the loop.
            result.sql += text.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            qsizetype j = text.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            // The line break is left for the next turn, which copies it as a plain character.
            result.sql += text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = text.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            result.sql += text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(text.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(text.at(j)))
                ++j;
            result.names.append(text.mid(i + 1, j - i - 1));
            result.sql += QLatin1Char('?');
            i = j;
        } else {
            result.sql += c;
            ++i;
        }
    }
    return result;
}

QList<int> NamedSql::positionsOf(const QString &name) const
{
    QList<int> positions;
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            positions.append(i);
    }
    return positions;
}

} // namespace fb

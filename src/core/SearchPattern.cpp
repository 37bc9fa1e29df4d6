#include "SearchPattern.h"

#include <algorithm>

QString likePatternParameter(const QString &pattern)
{
    // Few widths, so the server prepares few statements. The client speaks UTF8, four bytes a
    // character at most, so a text parameter holds 8191 characters.
    constexpr qsizetype step = 1024;
    constexpr qsizetype widest = 8191;
    const qsizetype width
        = std::min(widest, std::max<qsizetype>(1, (pattern.size() + step - 1) / step) * step);
    return QStringLiteral("CAST(? AS VARCHAR(%1) CHARACTER SET WIN1250)").arg(width);
}

/*
 * Builds the labelled remark text; a comment's outer blanks are kept.
 */
#include "Signature.h"

#include <Dictionary.h>

QString Signature::getCommentText(int language) const
{
    if (m_comment.trimmed().isEmpty())
        return QString();
    return getRemarksLabel(language) + QLatin1Char(' ') + m_comment;
}

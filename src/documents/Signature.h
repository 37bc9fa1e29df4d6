#pragma once

#include <QString>

// The people who issue and receive a document, its comment (a text or a stored picture),
// its additional text and, for a correction, the purchaser of the corrected document.
class Signature
{
public:
    Signature() = default;
    Signature(const QString &issuedBy, const QString &receivedBy, int commentImage,
              const QString &comment, const QString &additionalText,
              const QString &correctedPurchaserId)
        : m_issuedBy(issuedBy)
        , m_receivedBy(receivedBy)
        , m_commentImage(commentImage)
        , m_comment(comment)
        , m_additionalText(additionalText)
        , m_correctedPurchaserId(correctedPurchaserId)
    {}

    QString getIssuedBy() const { return m_issuedBy; }
    void setIssuedBy(const QString &v) { m_issuedBy = v; }
    QString getReceivedBy() const { return m_receivedBy; }
    void setReceivedBy(const QString &v) { m_receivedBy = v; }
    bool isCommentImage() const { return m_commentImage == 1; }
    void setCommentImage(int v) { m_commentImage = v; }
    QString getComment() const { return m_comment.trimmed(); }
    void setComment(const QString &v) { m_comment = v; }
    QString getAdditionalText() const { return m_additionalText; }
    void setAdditionalText(const QString &v) { m_additionalText = v; }
    QString getCorrectedPurchaserId() const { return m_correctedPurchaserId; }
    // The remarks label of the language, a blank and the comment; empty for a blank comment.
    QString getCommentText(int language) const;

private:
    QString m_issuedBy;
    QString m_receivedBy;
    int m_commentImage = 0;
    QString m_comment;
    QString m_additionalText;
    QString m_correctedPurchaserId;
};

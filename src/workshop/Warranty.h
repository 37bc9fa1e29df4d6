/*
 * Holds the texts of one warranty card from construction on; there are no setters, and the getters
 * return QString values, so a caller that changes a returned text does not change the card.
 */
#pragma once

#include <QString>

#include <array>

// The texts of one warranty card: the ware, the two parties by ident, ten condition
// paragraphs, the issue date (already "dd.mm.yyyy") and the place. Nothing of it is stored.
class Warranty
{
public:
    // All fifteen arguments have the same type, so the compiler does not notice two that are
    // swapped; the caller must keep to this order.
    Warranty(const QString &ware, const QString &vendor, const QString &purchaser,
             const QString &paragraph1, const QString &paragraph2, const QString &paragraph3,
             const QString &paragraph4, const QString &paragraph5, const QString &paragraph6,
             const QString &paragraph7, const QString &paragraph8, const QString &paragraph9,
             const QString &paragraph10, const QString &date, const QString &place);

    QString getWare() const { return m_ware; }
    QString getVendor() const { return m_vendor; }
    QString getPurchaser() const { return m_purchaser; }
    QString getParagraph1() const { return m_paragraphs[0]; }
    QString getParagraph2() const { return m_paragraphs[1]; }
    QString getParagraph3() const { return m_paragraphs[2]; }
    QString getParagraph4() const { return m_paragraphs[3]; }
    QString getParagraph5() const { return m_paragraphs[4]; }
    QString getParagraph6() const { return m_paragraphs[5]; }
    QString getParagraph7() const { return m_paragraphs[6]; }
    QString getParagraph8() const { return m_paragraphs[7]; }
    QString getParagraph9() const { return m_paragraphs[8]; }
    QString getParagraph10() const { return m_paragraphs[9]; }
    // Paragraph 1 to 10; empty outside.
    QString getParagraph(int n) const
    {
        // The range is tested before indexing because operator[] of std::array does no check of
        // its own: 1 reads index 0, 10 reads index 9, and 0 or 11 gives an empty QString.
        return n >= 1 && n <= 10 ? m_paragraphs[size_t(n - 1)] : QString();
    }
    QString getDate() const { return m_date; }
    QString getPlace() const { return m_place; }

private:
    QString m_ware;
    QString m_vendor;
    QString m_purchaser;
    std::array<QString, 10> m_paragraphs;
    QString m_date;
    QString m_place;
};

/*
 * Fills a warranty card's fields from the constructor's arguments; the ten paragraphs go into one
 * array in the order given, so paragraph1 lands at index 0 and paragraph10 at index 9, the offset
 * the getters rely on.
 */
#include "Warranty.h"

Warranty::Warranty(const QString &ware, const QString &vendor, const QString &purchaser,
                   const QString &paragraph1, const QString &paragraph2, const QString &paragraph3,
                   const QString &paragraph4, const QString &paragraph5, const QString &paragraph6,
                   const QString &paragraph7, const QString &paragraph8, const QString &paragraph9,
                   const QString &paragraph10, const QString &date, const QString &place)
    : m_ware(ware)
    , m_vendor(vendor)
    , m_purchaser(purchaser)
    , m_paragraphs{paragraph1, paragraph2, paragraph3, paragraph4, paragraph5,
                   paragraph6, paragraph7, paragraph8, paragraph9, paragraph10}
    , m_date(date)
    , m_place(place)
{}

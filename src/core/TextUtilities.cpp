/*
 * Text helpers: a reversible scramble, searching and trimming, the decimal separator, and a sorted
 * list without duplicates. Both scramble directions share one routine and differ only in the
 * shift. The list's add and indexOf share one binary search, which works because items enter only
 * through add, at their sorted place.
 */
#include "TextUtilities.h"

#include "Converter.h"

namespace {

// Printable ASCII: the scramble rotates within this range only.
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kPrintableCount = 95;
constexpr char32_t kScrambleOffset = 41;

bool isPrintableAscii(char32_t c)
{
    return c >= kFirstPrintable && c < kFirstPrintable + kPrintableCount;
}

char32_t shifted(char32_t c, char32_t by)
{
    if (!isPrintableAscii(c))
        return c;
    // Example: "A" (65) is place 33; scrambling adds 54, giving place 87, "w" (119). Unscrambling
    // adds 41: 128 wraps round 95 to 33, "A" again.
    return kFirstPrintable + (c - kFirstPrintable + by) % kPrintableCount;
}

QString reversedAndShifted(const QString &text, char32_t by)
{
    // Whole code points rather than UTF-16 units, so reversing does not swap the halves of a
    // surrogate pair.
    const QList<uint> codes = text.toUcs4();
    std::u32string out;
    out.reserve(codes.size());
    for (auto it = codes.crbegin(); it != codes.crend(); ++it)
        out.push_back(shifted(static_cast<char32_t>(*it), by));
    return QString::fromStdU32String(out);
}

} // namespace

QString scrambleText(const QString &text)
{
    // Shifting down by the offset is shifting up by its complement.
    return reversedAndShifted(text, kPrintableCount - kScrambleOffset);
}

QString unscrambleText(const QString &scrambled)
{
    return reversedAndShifted(scrambled, kScrambleOffset);
}

bool containsText(const QString &text, const QString &part)
{
    return !part.isEmpty() && text.contains(part, Qt::CaseSensitive);
}

QString decimalSeparatorText()
{
    // Taken from the program's own number format, whatever the system locale says.
    return formatFixed(1.1, 1).mid(1, 1);
}

QString firstFourCharacters(const QString &text)
{
    return text.left(4);
}

qsizetype SortedStringList::lowerBound(const QString &text) const
{
    // The range [low, high) shrinks to the first item not less than the text, or to the item count
    // when all are less.
    qsizetype low = 0;
    qsizetype high = m_items.size();
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (QString::compare(m_items.at(mid), text, Qt::CaseInsensitive) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

qsizetype SortedStringList::add(const QString &text)
{
    const qsizetype pos = lowerBound(text);
    if (pos < m_items.size() && QString::compare(m_items.at(pos), text, Qt::CaseInsensitive) == 0)
        return pos;
    // Items from here on move up by one, so an index returned earlier may now belong to another
    // text.
    m_items.insert(pos, text);
    return pos;
}

qsizetype SortedStringList::indexOf(const QString &text) const
{
    const qsizetype pos = lowerBound(text);
    if (pos < m_items.size() && QString::compare(m_items.at(pos), text, Qt::CaseInsensitive) == 0)
        return pos;
    return -1;
}

std::unique_ptr<SortedStringList> createSortedStringList()
{
    return std::make_unique<SortedStringList>();
}

QString trimControlCharacters(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

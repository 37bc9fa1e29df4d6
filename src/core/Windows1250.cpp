/*
 * Converts text between Unicode and Windows-1250 through iconv, and words the message for text the
 * database cannot hold. A converter lives for one call and reports how many input bytes it got
 * through. Decoding uses that count to report or step over a bad byte, encoding to find the
 * character that does not fit.
 */
#include "Windows1250.h"

#include <iconv.h>

namespace {

// iconv between the two encodings. Returns false at a sequence the target cannot hold
// (or the source holds no character for), leaving `in` at its first byte.
class Iconv
{
public:
    Iconv(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {}
    ~Iconv()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    // iconv_open signals failure with -1 cast to its handle type, not with null; such a handle
    // must not be closed.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts as much as it can; `consumed` is the number of input bytes converted.
    bool convert(const QByteArray &in, qsizetype from, QByteArray &out, qsizetype &consumed)
    {
        // Four bytes out for each byte in exceeds what either direction needs, so iconv does not
        // stop for lack of room. The extra 4 keep the buffer non-empty for empty input.
        QByteArray buffer((in.size() - from) * 4 + 4, '\0');
        char *inPtr = const_cast<char *>(in.constData()) + from;
        size_t inLeft = size_t(in.size() - from);
        char *outPtr = buffer.data();
        size_t outLeft = size_t(buffer.size());
        const bool ok = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
        // Output made before a failure is kept, which lets decoding carry on behind the bad byte.
        out.append(buffer.constData(), outPtr - buffer.data());
        consumed = qsizetype(inPtr - (in.constData() + from));
        return ok;
    }

private:
    iconv_t m_cd;
};

} // namespace

std::optional<QString> decodeWindows1250(const QByteArray &bytes, bool strict, qsizetype *badOffset)
{
    Iconv cd("UTF-8", "WINDOWS-1250");
    if (!cd.valid())
        return strict ? std::nullopt : std::optional<QString>(QString::fromLatin1(bytes));
    QByteArray out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype consumed = 0;
        if (cd.convert(bytes, at, out, consumed))
            break;
        // With a bad byte in the middle of three, consumed is 1 and so is the offset; strict
        // reports it, otherwise decoding resumes at 2.
        at += consumed;
        if (strict) {
            if (badOffset)
                *badOffset = at;
            return std::nullopt;
        }
        // A byte that has no character is skipped.
        ++at;
    }
    return QString::fromUtf8(out);
}

std::optional<QByteArray> encodeWindows1250(const QString &text, qsizetype *badIndex)
{
    Iconv cd("WINDOWS-1250", "UTF-8");
    if (!cd.valid())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    qsizetype consumed = 0;
    if (cd.convert(utf8, 0, out, consumed))
        return out;
    // The count is in UTF-8 bytes, the index in UTF-16 units, so the converted prefix is decoded
    // to measure it: after one two-byte letter, 2 bytes become index 1.
    if (badIndex)
        *badIndex = QString::fromUtf8(utf8.constData(), consumed).size();
    return std::nullopt;
}

QString storableTextProblem(const QString &label, const QString &text, int width)
{
    if (width > 0 && text.size() > width)
        return QStringLiteral("%1 ma %2 znaków, a mieści się najwyżej %3")
            .arg(label)
            .arg(text.size())
            .arg(width);
    qsizetype bad = -1;
    if (!encodeWindows1250(text, &bad))
        return QStringLiteral("%1 zawiera znak \"%2\", którego baza danych nie może przechować")
            .arg(label, bad >= 0 && bad < text.size()
                            ? text.mid(bad, text.at(bad).isHighSurrogate() ? 2 : 1)
                            : QString());
    // An empty result means the text can be stored.
    return QString();
}

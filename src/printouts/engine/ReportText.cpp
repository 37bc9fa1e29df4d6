/*
 * Measures and lays out memo text in report units. The text is split into words, blanks and line
 * breaks, each carrying the font its tags give; layoutMemoText then fills lines from these pieces,
 * measuring them through a cache of font metrics that lasts as long as the program. Layout
 * registers the report fonts itself before it measures. Its result holds positioned runs for
 * drawing and the plain text of the same lines.
 */
#include "ReportText.h"

#include <Logging.h>

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>

#include <mutex>

namespace {

// A 96 dpi device: measuring against it gives report units directly.
const QImage &measureDevice()
{
    static const QImage image = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        // 96 / 0.0254 is 3779.5, rounded to 3780 dots per metre. At 96 dpi a 9 pt font has an em
        // of 9 / 72 * 96 = 12 report units.
        const int dotsPerMeter = qRound(96.0 / 0.0254);
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

const QFontMetricsF &metricsFor(const ReportFont &font)
{
    // Few distinct fonts occur in a report; measuring them once keeps long lists fast.
    struct Entry
    {
        ReportFont font;
        QFontMetricsF metrics;
    };
    // Entries sit behind pointers so that references handed out earlier stay valid when the vector
    // grows.
    static std::vector<std::unique_ptr<Entry>> cache;
    ReportFont key = font;
    // Colour does not affect measurements, so fonts that differ in nothing else share one entry.
    key.color = Qt::black;
    for (const auto &entry : cache) {
        if (entry->font == key)
            return entry->metrics;
    }
    cache.push_back(
        std::make_unique<Entry>(Entry{key, QFontMetricsF(key.toQFont(), &measureDevice())}));
    return cache.back()->metrics;
}

struct Piece
{
    QString text;
    ReportFont font;
    bool blank = false;
    bool lineBreak = false;
};

// Splits the text into words, blanks and line breaks, each with its font.
std::vector<Piece> splitPieces(const QString &text, const ReportFont &base, bool allowTags)
{
    std::vector<Piece> pieces;
    ReportFont font = base;
    QString word;
    auto flushWord = [&] {
        if (!word.isEmpty()) {
            pieces.push_back(Piece{word, font, false, false});
            word.clear();
        }
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (allowTags && c == u'<') {
            static const struct
            {
                const char *tag;
                int which;
                bool on;
            } tags[] = {{"<b>", 0, true},   {"</b>", 0, false}, {"<i>", 1, true},
                        {"</i>", 1, false}, {"<u>", 2, true},   {"</u>", 2, false}};
            bool matched = false;
            for (const auto &t : tags) {
                const QLatin1String tag(t.tag);
                if (QStringView(text).mid(i).startsWith(tag, Qt::CaseInsensitive)) {
                    // Flushed before the attribute changes, so the word so far keeps its old font.
                    // A tag inside a word therefore splits it into two pieces.
                    flushWord();
                    bool &attribute = t.which == 0   ? font.bold
                                      : t.which == 1 ? font.italic
                                                     : font.underline;
                    const bool baseValue = t.which == 0   ? base.bold
                                           : t.which == 1 ? base.italic
                                                          : base.underline;
                    // A closing tag returns to the base font's value, not to off: in a bold memo
                    // the text after a closing bold tag stays bold. Tags are not counted, so one
                    // closing tag ends several opened ones.
                    attribute = t.on ? true : baseValue;
                    // Leaves i on the tag's last character; the loop's increment steps past it.
                    i += int(tag.size()) - 1;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        // Dropping carriage returns makes a Windows line end count as one break.
        if (c == u'\r') {
            continue;
        }
        if (c == u'\n') {
            flushWord();
            pieces.push_back(Piece{QString(), font, false, true});
        } else if (c == u' ' || c == u'\t') {
            // Each blank is a piece of its own and a tab counts as one space, so several spaces in
            // a row keep their width. A no-break space is not matched and stays inside its word.
            flushWord();
            pieces.push_back(Piece{QStringLiteral(" "), font, true, false});
        } else {
            word.append(c);
        }
    }
    flushWord();
    return pieces;
}

} // namespace

QFont ReportFont::toQFont() const
{
    QFont f(family);
    // Qt does not accept point sizes of zero or less, so these fall back to 9.
    f.setPointSizeF(pointSize > 0 ? pointSize : 9);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    return f;
}

bool ensureReportFonts()
{
    static std::once_flag once;
    static bool found = false;
    std::call_once(once, [] {
        const QStringList folders{QStringLiteral("/usr/share/fonts/truetype/dejavu")};
        for (const QString &folder : folders) {
            const QDir dir(folder);
            for (const QString &file : dir.entryList({QStringLiteral("DejaVuSans.ttf"),
                                                      QStringLiteral("DejaVuSans-Bold.ttf"),
                                                      QStringLiteral("DejaVuSans-Oblique.ttf"),
                                                      QStringLiteral("DejaVuSans-BoldOblique.ttf")},
                                                     QDir::Files))
                QFontDatabase::addApplicationFont(dir.filePath(file));
        }
        // Asking for the family itself means that a copy installed in the system also counts, even
        // if the folder above is missing.
        found = QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"));
        if (!found)
            getLogging()->error(QStringLiteral("ensureReportFonts DejaVu Sans not found"));
    });
    return found;
}

// Measures the text as one line without side gaps and takes tags literally. Unlike layoutMemoText
// it does not call ensureReportFonts, so that should have run before.
double textWidth(const QString &text, const ReportFont &font)
{
    return metricsFor(font).horizontalAdvance(text);
}

LaidOutText layoutMemoText(const QString &text, const ReportFont &font, double width,
                           Qt::Alignment alignment, bool wordWrap, bool allowTags)
{
    ensureReportFonts();
    LaidOutText result;
    // The floor of 1 keeps the width positive for memos narrower than their two gaps.
    const double available = std::max(1.0, width - 2 * memoGapX);
    const std::vector<Piece> pieces = splitPieces(text, font, allowTags);

    std::vector<TextRun> line;
    double x = 0;
    double y = memoGapY;
    QString plainLine;
    bool paragraphStart = true;

    auto finishLine = [&] {
        // Blanks at the end of a line take no room.
        while (!line.empty() && line.back().text.trimmed().isEmpty()) {
            x -= line.back().width;
            line.pop_back();
        }
        // Starting from the memo's base font gives an empty line its normal height; runs can only
        // raise it.
        double ascent = metricsFor(font).ascent();
        double spacing = metricsFor(font).lineSpacing();
        for (const TextRun &run : line) {
            ascent = std::max(ascent, metricsFor(run.font).ascent());
            spacing = std::max(spacing, metricsFor(run.font).lineSpacing());
        }
        // Here x is the width without trailing blanks. With 100 available and 60 used, right
        // alignment shifts by 40 and centring by 20; an unwrapped line wider than the memo gets a
        // negative shift.
        double shift = 0;
        if (alignment & Qt::AlignRight)
            shift = available - x;
        else if (alignment & Qt::AlignHCenter)
            shift = (available - x) / 2;
        TextLine out;
        out.alignment = alignment & Qt::AlignHorizontal_Mask;
        out.top = y;
        out.height = spacing;
        // Runs of one font are merged, so a line is drawn in as few pieces as possible.
        for (TextRun &run : line) {
            run.x += memoGapX + shift;
            run.baseline = y + ascent;
            if (!out.runs.empty() && out.runs.back().font == run.font) {
                out.runs.back().text += run.text;
                out.runs.back().width += run.width;
            } else {
                out.runs.push_back(run);
            }
        }
        if (!result.plainText.isEmpty() || !result.lines.empty())
            result.plainText += u'\n';
        result.plainText += plainLine.trimmed();
        result.lines.push_back(std::move(out));
        y += spacing;
        line.clear();
        plainLine.clear();
        x = 0;
    };

    for (const Piece &piece : pieces) {
        if (piece.lineBreak) {
            finishLine();
            paragraphStart = true;
            continue;
        }
        // Blanks that open a paragraph are kept (a text may be indented on
        // purpose); those at the start of a wrapped line are not.
        if (piece.blank && line.empty() && !paragraphStart)
            continue;
        paragraphStart = false;
        const double w = metricsFor(piece.font).horizontalAdvance(piece.text);
        // Blanks never cause a wrap: they may overhang the edge, and finishLine cuts them off.
        if (wordWrap && !piece.blank && x + w > available && !line.empty()) {
            finishLine();
        }
        if (wordWrap && !piece.blank && w > available) {
            // A word wider than the line is broken between characters.
            QString rest = piece.text;
            while (!rest.isEmpty()) {
                // Taking at least one character per turn ends the loop even if a single one is
                // wider than the line. With 50 available, twelve characters of 10 each split into
                // 5, 5 and 2; the last part stays open for the text that follows.
                int n = 1;
                const QFontMetricsF &m = metricsFor(piece.font);
                while (n < rest.size() && x + m.horizontalAdvance(rest.left(n + 1)) <= available)
                    ++n;
                const QString part = rest.left(n);
                const double pw = m.horizontalAdvance(part);
                line.push_back(TextRun{x, 0, pw, part, piece.font});
                plainLine += part;
                x += pw;
                rest = rest.mid(n);
                if (!rest.isEmpty())
                    finishLine();
            }
            continue;
        }
        line.push_back(TextRun{x, 0, w, piece.text, piece.font});
        plainLine += piece.text;
        x += w;
    }
    // An empty text still gives one line, while a line feed at the very end adds no further line
    // after it.
    if (!line.empty() || result.lines.empty())
        finishLine();
    // The top gap is already in y from the start, so just the bottom one is added.
    result.height = y + memoGapY;
    return result;
}

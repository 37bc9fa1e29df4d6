/*
 * Turns a report template into finished pages of placed items in two passes. The first lays a band
 * out at vertical position 0 in layBand, then put moves it to the running position m_y, with new
 * pages or splits when the room runs out. Texts with page tokens get an empty box and an entry in
 * m_deferred, while accumulate gathers row amounts per page in m_sums. The second pass fills those
 * boxes once the page count and the sums are final. A Layouter serves a single run, because run
 * moves its pages out.
 */
#include "ReportExpression.h"
#include "ReportModel.h"
#include "ReportText.h"

#include <Converter.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A memo text whose page tokens cannot be filled until the pages are complete. Font, alignment and
// flags are copied in, because a band changed by beforeBand is a local copy that is gone by the
// second pass.
struct DeferredText
{
    // Zero-based; set by put when the band lands on a page.
    int page = 0;
    // Index into the band's own items until put adds the number of items already on the page; from
    // then on it indexes the page's items.
    size_t item = 0;
    QString markedText;
    ReportFont font;
    Qt::Alignment alignment;
    bool wordWrap = true;
    bool allowTags = false;
};

// A band laid out at vertical position 0, ready to be put on a page.
struct LaidBand
{
    // Room the band takes: put advances m_y by this value, not by how far the items reach.
    double height = 0;
    std::vector<PlacedItem> items;
    // Indexes into items of texts that wait for the second pass, with their marked text.
    std::vector<DeferredText> deferred;
    // splitBand copies this to both parts, so a remainder may be split again on the next page.
    bool allowSplit = false;
};

// The lines' texts joined as a laid-out text joins them.
QString plainTextOf(const std::vector<TextLine> &lines, size_t from, size_t to)
{
    QStringList texts;
    for (size_t i = from; i < to; ++i) {
        QString text;
        for (const TextRun &run : lines[i].runs)
            text += run.text;
        texts << text.trimmed();
    }
    return texts.join(u'\n');
}

// Splits a laid band so that its first part ends within `room`: texts are cut between two
// lines, frames and lines are cut in two, and pictures, check boxes and texts that still wait
// for their page numbers move whole to the rest. The rest is shifted up to start at 0.
// False, with the band untouched, when nothing would stay above the cut.
bool splitBand(LaidBand &laid, double room, LaidBand &rest)
{
    // One memoGapY is held back because a cut text box keeps that gap under its last line: it ends
    // at cut + memoGapY, which is exactly the room.
    double cut = room - memoGapY;
    // Moving the cut up to spare one item may cut another one higher up: repeat until no
    // item wants it higher.
    for (int guard = 0; guard < 1000; ++guard) {
        double next = cut;
        for (const PlacedItem &item : laid.items) {
            const QRectF &r = item.rect;
            // An item that starts at the cut or below moves whole, and one that ends within the
            // gap under the cut stays whole, so neither pulls the cut up.
            if (r.top() >= next - 0.01 || r.bottom() <= next + memoGapY + 0.01)
                continue;
            if (item.kind == PlacedKind::Text && !item.lines.empty()) {
                for (size_t k = 0; k < item.lines.size(); ++k) {
                    const TextLine &line = item.lines[k];
                    // The first line that crosses the cut pulls it up to that line's top. With the
                    // text at 10, lines at 2, 22 and 42 of height 20 and a cut at 50, the second
                    // line ends at 52, so the cut becomes 32. If the first line crosses, the cut
                    // goes to the top of the box and the text moves whole.
                    if (r.top() + line.top + line.height > next + 0.01) {
                        next = std::min(next, k == 0 ? r.top() : r.top() + line.top);
                        break;
                    }
                }
            } else if (item.kind != PlacedKind::Rect && item.kind != PlacedKind::Line) {
                // A text waiting for the second pass has no lines yet, so it comes here together
                // with pictures, charts and check boxes.
                next = std::min(next, r.top());
            }
        }
        if (next >= cut - 0.001)
            break;
        cut = next;
    }
    // Tested before anything is moved out of laid; past this point the items are taken apart and
    // the split has to be completed.
    if (cut <= 2 * memoGapY)
        return false;

    LaidBand first;
    first.allowSplit = laid.allowSplit;
    rest = LaidBand();
    rest.allowSplit = laid.allowSplit;
    // Where each item went: its index in the first part, or -1 - its index in the rest.
    std::vector<int> moved(laid.items.size(), 0);
    for (size_t i = 0; i < laid.items.size(); ++i) {
        PlacedItem &item = laid.items[i];
        const QRectF r = item.rect;
        const auto toRest = [&](PlacedItem &&part) {
            // The offset of -1 keeps index 0 of the rest distinct from index 0 of the first part:
            // 0 is stored as -1 and 3 as -4, and -1 - (-4) gives 3 back when the deferred entries
            // are assigned.
            moved[i] = -1 - int(rest.items.size());
            rest.items.push_back(std::move(part));
        };
        if (r.top() >= cut - 0.01) {
            item.rect.translate(0, -cut);
            toRest(std::move(item));
            continue;
        }
        if (r.bottom() <= cut + memoGapY + 0.01) {
            moved[i] = int(first.items.size());
            first.items.push_back(std::move(item));
            continue;
        }
        if (item.kind == PlacedKind::Text && !item.lines.empty()) {
            size_t k = 0;
            while (k < item.lines.size()
                   && r.top() + item.lines[k].top + item.lines[k].height <= cut + 0.01)
                ++k;
            if (k < item.lines.size() && k > 0) {
                PlacedItem tail = item;
                // Line positions are relative to their box, so the remaining lines move up until
                // the first of them sits memoGapY below the new top. With a gap of 2 and that line
                // at 22, the offset is 20 and the line lands at 2. Baselines must move by the same
                // amount or the glyphs would leave their lines.
                const double offset = item.lines[k].top - memoGapY;
                tail.lines.assign(item.lines.begin() + std::ptrdiff_t(k), item.lines.end());
                for (TextLine &line : tail.lines) {
                    line.top -= offset;
                    for (TextRun &run : line.runs)
                        run.baseline -= offset;
                }
                tail.plainText = plainTextOf(item.lines, k, item.lines.size());
                tail.rect = QRectF(r.left(), std::max(0.0, r.top() + offset - cut), r.width(),
                                   r.height() - offset);
                item.plainText = plainTextOf(item.lines, 0, k);
                item.lines.resize(k);
                // The kept box shrinks to its last remaining line plus the gap, so it no longer
                // covers the lines that moved away.
                item.rect.setHeight(item.lines.back().top + item.lines.back().height + memoGapY);
                moved[i] = int(first.items.size());
                first.items.push_back(std::move(item));
                rest.items.push_back(std::move(tail));
                continue;
            }
            // Every line fits: only the blank below the text is cut off.
            item.rect.setBottom(std::max(r.top(), cut + memoGapY));
        } else if (item.kind == PlacedKind::Rect || item.kind == PlacedKind::Line) {
            PlacedItem tail = item;
            // A frame from 10 to 100 cut at 60 keeps 10 to 60 here and continues as 0 to 40 in the
            // rest.
            tail.rect = QRectF(r.left(), 0, r.width(), r.bottom() - cut);
            item.rect.setBottom(cut);
            moved[i] = int(first.items.size());
            first.items.push_back(std::move(item));
            rest.items.push_back(std::move(tail));
            continue;
        }
        // Taller than the room from the band's top: it stays and runs over.
        moved[i] = int(first.items.size());
        first.items.push_back(std::move(item));
    }
    // Both parts have new item indexes, so a deferred entry follows its item through moved;
    // otherwise the second pass would write its text into another item.
    for (DeferredText &d : laid.deferred) {
        const int to = moved[d.item];
        if (to >= 0) {
            d.item = size_t(to);
            first.deferred.push_back(std::move(d));
        } else {
            d.item = size_t(-1 - to);
            rest.deferred.push_back(std::move(d));
        }
    }
    first.height = cut;
    rest.height = laid.height - cut;
    // The gap added above the carried lines can make the rest reach lower than the plain
    // difference of heights.
    for (const PlacedItem &item : rest.items)
        rest.height = std::max(rest.height, item.rect.bottom());
    laid = std::move(first);
    return true;
}

// An object without a bound field prints its fixed picture. A bound one reads the row being
// printed if its dataset is being iterated, and the dataset's current row otherwise. A null image
// makes layBand treat the object as hidden.
QImage pictureOf(const ReportObject &object, const ExpressionContext &context)
{
    if (object.dataSet.isEmpty() || object.dataField.isEmpty())
        return object.picture;
    const auto dataset = context.model->dataset(object.dataSet);
    if (!dataset)
        return QImage();
    const int row = context.rows.value(object.dataSet.toLower(), dataset->currentRow());
    const QVariant value = dataset->value(row, object.dataField);
    if (value.typeId() == QMetaType::QImage)
        return value.value<QImage>();
    // A field that holds no readable picture prints nothing.
    return QImage::fromData(value.toByteArray());
}

// Carries the state of one layout: the pages built so far, the position on the last page and the
// row being printed. The model is held by reference and must outlive the object.
class Layouter
{
public:
    explicit Layouter(const ReportTemplateModel &model)
        : m_model(model)
    {
        const ReportPageSetup &p = model.page;
        m_left = p.leftMargin * reportUnitsPerMm;
        m_top = p.topMargin * reportUnitsPerMm;
        m_bottomEdge = p.size.height() - p.bottomMargin * reportUnitsPerMm;
        m_context.model = &model;
        m_context.deferPageTokens = true;
    }

    PageModel run()
    {
        // Footer room is summed before any band is placed, because contentBottom depends on it. It
        // uses template heights and is the same on all pages, including a first page that does not
        // print the footer.
        for (const ReportBand &band : m_model.bands) {
            if (band.kind == ReportBandKind::PageFooter && band.visible)
                m_footerHeight += band.height;
        }
        startPage();
        for (const ReportBand &band : m_model.bands) {
            if (band.kind == ReportBandKind::ReportTitle)
                placeChain(band, -1);
        }
        for (const ReportBand &band : m_model.bands) {
            switch (band.kind) {
            case ReportBandKind::MasterData:
                placeMaster(band);
                break;
            case ReportBandKind::Summary:
                placeChain(band, -1);
                break;
            default:
                break;
            }
        }
        // The last page has no newPage after it, so it is closed here. The second pass has to
        // follow, since its footer may hold page tokens too.
        finishPage();
        secondPass();
        return std::move(m_pages);
    }

private:
    double contentBottom() const { return m_bottomEdge - m_footerHeight; }

    void startPage()
    {
        PageModelPage page;
        page.size = m_model.page.size;
        if (m_model.page.backgroundVisible)
            page.background = m_model.page.background;
        m_pages.pages.push_back(std::move(page));
        m_y = m_top;
        // The new page is already in the list, so a count of 1 means the first page.
        const bool first = m_pages.pageCount() == 1;
        for (const ReportBand &band : m_model.bands) {
            if (band.kind == ReportBandKind::PageHeader && (!first || band.printOnFirstPage)) {
                LaidBand laid = layBand(band, -1);
                put(laid);
            }
        }
        // Set while the rows of a master band are being placed, so a page break among them prints
        // the data header again. beforeBand gets row -1 here, but expressions still read the row
        // in m_context.
        if (m_repeatedHeader && !first) {
            LaidBand laid = layBand(*m_repeatedHeader, -1);
            put(laid);
        }
        // Taken after the headers: atPageStart and pageRoom measure from here, which keeps a page
        // holding just its headers from being left for another one.
        m_pageContentTop = m_y;
    }

    void finishPage()
    {
        double y = contentBottom();
        const bool first = m_pages.pageCount() == 1;
        for (const ReportBand &band : m_model.bands) {
            if (band.kind != ReportBandKind::PageFooter || (first && !band.printOnFirstPage))
                continue;
            LaidBand laid = layBand(band, -1);
            // put advances m_y, but footers stand at fixed places below the content, so the
            // running position is restored afterwards. The next footer starts one template height
            // lower, matching the sum in m_footerHeight.
            const double saved = m_y;
            m_y = y;
            put(laid);
            m_y = saved;
            y += band.height;
        }
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    // Puts a laid band at the current position of the current page.
    void put(LaidBand &laid)
    {
        PageModelPage &page = m_pages.pages.back();
        const int pageIndex = m_pages.pageCount() - 1;
        // Taken before the band's items are appended: with 12 items on the page, a deferred entry
        // for the band's item 2 becomes 14.
        const size_t base = page.items.size();
        for (PlacedItem &item : laid.items) {
            item.rect.translate(m_left, m_y);
            page.items.push_back(std::move(item));
        }
        for (DeferredText &d : laid.deferred) {
            d.page = pageIndex;
            d.item += base;
            m_deferred.push_back(std::move(d));
        }
        m_y += laid.height;
    }

    // Places a band that must fit: starts a new page when it does not. A band that may split
    // fills the room left and continues on the next pages; any other band is split only when
    // it is taller than a whole page, so that nothing prints below the bottom margin.
    void putFitting(LaidBand &laid)
    {
        // With content from 0 to 1000, m_y at 900 and a splittable band of 1500, about 100 is
        // printed here, 1000 on the next page and 400 on the one after. The same band without
        // allowSplit first moves to a new page and is split there. The guard bounds the loop.
        for (int guard = 0; guard < 100000 && m_y + laid.height > contentBottom() + 0.01;
             ++guard) {
            if (laid.allowSplit || atPageStart()) {
                LaidBand rest;
                if (splitBand(laid, contentBottom() - m_y, rest)) {
                    put(laid);
                    // Only blank room was left below the cut: the next band decides whether
                    // a new page is needed.
                    if (rest.items.empty())
                        return;
                    newPage();
                    laid = std::move(rest);
                    continue;
                }
            }
            // The band could not be split even with the whole page free, so another page would not
            // help; it is put as it is.
            if (atPageStart())
                break;
            newPage();
        }
        put(laid);
    }

    // Room for bands on a page that has only its headers.
    double pageRoom() const { return contentBottom() - m_pageContentTop; }

    // Nothing but the page's headers is on the page yet.
    bool atPageStart() const { return m_y <= m_pageContentTop + 0.01; }

    // The band followed by its visible child chain; a hidden child passes the
    // chain on to its own child.
    std::vector<LaidBand> layChain(const ReportBand &band, int row)
    {
        // The whole chain is laid out before anything is placed, so that callers can compare its
        // total height with the room left.
        std::vector<LaidBand> chain;
        if (!band.visible)
            return chain;
        chain.push_back(layBand(band, row));
        const ReportBand *child
            = band.childBand.isEmpty() ? nullptr : m_model.findBand(band.childBand);
        // The limit of 64 steps ends the walk when child bands refer to each other in a circle.
        for (int guard = 0; child && guard < 64; ++guard) {
            if (child->visible)
                chain.push_back(layBand(*child, row));
            child = child->childBand.isEmpty() ? nullptr : m_model.findBand(child->childBand);
        }
        return chain;
    }

    void placeChain(const ReportBand &band, int row)
    {
        if (!band.visible)
            return;
        std::vector<LaidBand> chain = layChain(band, row);
        double total = 0;
        for (const LaidBand &l : chain)
            total += l.height;
        // A chain taller than a page that may split would not be kept together on a new page
        // either: it starts where it is.
        const bool splitsAnyway = chain.front().allowSplit && total > pageRoom();
        if (band.keepTogether && m_y + total > contentBottom() + 0.01 && !atPageStart()
            && !splitsAnyway)
            newPage();
        for (LaidBand &l : chain)
            putFitting(l);
    }

    void placeMaster(const ReportBand &band)
    {
        if (!band.visible)
            return;
        const auto dataset = band.dataSet.isEmpty() ? nullptr : m_model.dataset(band.dataSet);
        // A band without a dataset prints once, while a dataset name that is not bound counts as
        // no rows. With no rows the header and footer are left out as well.
        const int rows = band.dataSet.isEmpty() ? 1 : (dataset ? dataset->rowCount() : 0);
        if (rows == 0)
            return;
        const ReportBand *header = nullptr;
        const ReportBand *footer = nullptr;
        // The first visible header and the first visible footer naming this band as master are
        // used; further ones are ignored.
        for (const ReportBand &b : m_model.bands) {
            if (b.masterBand.compare(band.name, Qt::CaseInsensitive) != 0 || !b.visible)
                continue;
            if (b.kind == ReportBandKind::DataHeader && !header)
                header = &b;
            else if (b.kind == ReportBandKind::DataFooter && !footer)
                footer = &b;
        }
        // Lower case, since pictureOf looks the row up in the same form.
        const QString key = band.dataSet.toLower();
        for (int r = 0; r < rows; ++r) {
            m_context.rows.insert(key, r);
            m_context.line = r + 1;
            // Laid out before the page break is decided, so beforeBand runs once for the row even
            // if the row then moves to a new page.
            std::vector<LaidBand> chain = layChain(band, r);
            double total = 0;
            for (const LaidBand &l : chain)
                total += l.height;
            if (r == 0 && header) {
                // The header never stays alone at the bottom of a page.
                LaidBand laidHeader = layBand(*header, r);
                if (m_y + laidHeader.height + total > contentBottom() + 0.01 && !atPageStart())
                    newPage();
                put(laidHeader);
                // Set after the header has been put: if the newPage above already knew it,
                // startPage would print it and it would appear twice.
                if (header->reprintOnNewPage)
                    m_repeatedHeader = header;
            }
            // A row with its children is never split across pages, unless the row may split.
            if (m_y + total > contentBottom() + 0.01 && !atPageStart() && !band.allowSplit)
                newPage();
            // Read before placing, so the amounts of a row that runs over several pages count on
            // the page where its placing began.
            const int page = m_pages.pageCount() - 1;
            for (LaidBand &l : chain)
                putFitting(l);
            accumulate(band, page);
        }
        // Cleared before the footer, so a footer that moves to a new page does not bring the data
        // header with it.
        m_repeatedHeader = nullptr;
        if (footer)
            placeChain(*footer, rows - 1);
        // Removed after the footer, whose expressions still read the last row and its line number.
        m_context.rows.remove(key);
        m_context.line = 0;
    }

    // Adds the row's value to the page's sum of each aggregate tied to this master band. Sums are
    // kept as whole units of the last decimal, 12.50 with two decimals being 1250, so that totals
    // match the printed amounts and do not drift as added fractions would. A value that is not a
    // number counts as 0.
    void accumulate(const ReportBand &band, int page)
    {
        for (const ReportAggregate &a : m_model.aggregates) {
            if (a.masterBand.compare(band.name, Qt::CaseInsensitive) != 0)
                continue;
            QString expression = a.expression.trimmed();
            if (expression.startsWith(u'[') && expression.endsWith(u']'))
                expression = expression.mid(1, expression.size() - 2);
            ExpressionContext c = m_context;
            c.deferPageTokens = false;
            const double value = evaluateExpression(expression, c).toDouble();
            const double scale = std::pow(10.0, a.decimals);
            // Whole units of the last printed decimal: 0,005 prints as 0,01 and adds 1.
            const qint64 units = std::llround(roundHalfUp(value, a.decimals) * scale);
            auto &perPage = m_sums[a.name.toLower()];
            // Pages without rows of this band get zero entries: a first row on page index 2 makes
            // three entries, the first two holding 0.
            if (int(perPage.size()) <= page)
                perPage.resize(size_t(page) + 1, Units{0, scale});
            perPage[size_t(page)].units += units;
            perPage[size_t(page)].scale = scale;
        }
    }

    // Lays one band out at position 0. First the objects become items at their template places,
    // with memos measured; then, in a stretching band, items move down below grown objects and up
    // below hidden ones. Row -1 tells beforeBand that the band does not belong to a data row.
    LaidBand layBand(const ReportBand &source, int row)
    {
        ReportBand copy;
        const ReportBand *band = &source;
        if (m_model.beforeBand) {
            // The handler changes a copy, so its changes last for this one printing of the band.
            // The copy lives to the end of the method because placed points at its objects.
            copy = source;
            m_model.beforeBand(m_model, copy, row);
            band = &copy;
        }
        const ReportFont bandFont = band->font.value_or(m_model.defaultFont);
        LaidBand laid;
        laid.allowSplit = band->allowSplit;
        struct Placed
        {
            const ReportObject *object;
            double newHeight;
            bool shown;
            double shift;
            int item; // index into laid.items, -1 when hidden
        };
        std::vector<Placed> placed;
        placed.reserve(band->objects.size());
        for (const ReportObject &object : band->objects) {
            // Hidden objects are recorded too: the shifting below needs their original place to
            // close the gap they leave.
            Placed p{&object, object.rect.height(), object.visible, 0, -1};
            if (!object.visible) {
                placed.push_back(p);
                continue;
            }
            PlacedItem item;
            item.name = object.name;
            item.rect = object.rect;
            item.color = object.color;
            item.fill = object.fill;
            item.lineWidth = object.lineWidth;
            item.frameSides = object.frameSides;
            switch (object.kind) {
            case ReportObjectKind::Memo: {
                ExpressionContext c = m_context;
                c.displayFormat = object.displayFormat;
                const QString text = evaluateMemoText(object.text, c);
                if (object.hideIfEmpty && text.trimmed().isEmpty()) {
                    p.shown = false;
                    break;
                }
                const ReportFont font = object.font.value_or(bandFont);
                item.kind = PlacedKind::Text;
                // The line count is unknown until the second pass, so such a memo keeps its
                // template height and does not stretch. The index noted here is the one the item
                // gets when it is appended below.
                if (hasDeferredTokens(text)) {
                    laid.deferred.push_back(DeferredText{0, laid.items.size(), text, font,
                                                         object.alignment, object.wordWrap,
                                                         object.allowTags});
                } else {
                    LaidOutText t
                        = layoutMemoText(text, font, object.rect.width(), object.alignment,
                                         object.wordWrap, object.allowTags);
                    // Growth needs the stretch flag on both object and band. A grown box is
                    // exactly as high as its text, so vertical alignment has nothing left to do.
                    if (object.stretch && band->stretch && t.height > object.rect.height())
                        p.newHeight = t.height;
                    else if (!(object.alignment & Qt::AlignTop))
                        alignVertically(t, object.rect.height(), object.alignment);
                    item.lines = std::move(t.lines);
                    item.plainText = std::move(t.plainText);
                }
                break;
            }
            case ReportObjectKind::Picture:
            case ReportObjectKind::QrImage:
                item.kind = PlacedKind::Image;
                item.image = pictureOf(object, m_context);
                if (item.image.isNull()) {
                    p.shown = false;
                }
                break;
            case ReportObjectKind::Chart: {
                item.kind = PlacedKind::Chart;
                item.chartLabels = object.chartLabels;
                const auto dataset = object.dataSet.isEmpty() ? nullptr
                                                              : m_model.dataset(object.dataSet);
                // A chart takes the values of all rows in its dataset, whatever row is being
                // printed.
                for (int r = 0; dataset && r < dataset->rowCount(); ++r)
                    item.chartValues.push_back(dataset->value(r, object.dataField).toDouble());
                // Labels without a bar still name their place on the axis.
                if (item.chartValues.size() < size_t(item.chartLabels.size()))
                    item.chartValues.resize(size_t(item.chartLabels.size()), 0.0);
                item.plainText = item.chartLabels.join(QLatin1Char('\n'));
                break;
            }
            case ReportObjectKind::Line:
                item.kind = PlacedKind::Line;
                break;
            case ReportObjectKind::Frame:
                item.kind = PlacedKind::Rect;
                break;
            case ReportObjectKind::CheckBox: {
                item.kind = PlacedKind::CheckBox;
                QString expression = object.text.trimmed();
                if (expression.startsWith(u'[') && expression.endsWith(u']'))
                    expression = expression.mid(1, expression.size() - 2);
                ExpressionContext c = m_context;
                // A check box is decided now and has no deferred entry, so the expression must
                // give a value and not a marker.
                c.deferPageTokens = false;
                item.checked = isTruthy(evaluateExpression(expression, c));
                break;
            }
            }
            if (p.shown) {
                p.item = int(laid.items.size());
                laid.items.push_back(std::move(item));
            } else {
                // A memo hidden by its own emptiness leaves no deferred entry behind.
                if (!laid.deferred.empty() && laid.deferred.back().item == laid.items.size())
                    laid.deferred.pop_back();
            }
            placed.push_back(p);
        }

        // Without stretch the template height holds, and hidden objects leave their place blank.
        if (!band->stretch) {
            laid.height = band->height;
            return laid;
        }
        // Objects below a grown or hidden object move with it (top to bottom).
        std::vector<size_t> order(placed.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // An object's shift builds on those of the objects above it, so these must be computed
        // first. The stable sort keeps template order for equal tops.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return placed[a].object->rect.top() < placed[b].object->rect.top();
        });
        double lowestOriginal = 0;
        for (const Placed &p : placed)
            lowestOriginal = std::max(lowestOriginal, p.object->rect.bottom());
        // The blank below the lowest object is kept: a band of 100 whose objects end at 90 still
        // has 10 under them after they move.
        const double bottomPad = std::max(0.0, band->height - lowestOriginal);
        double newBottom = 0;
        bool anyShown = false;
        for (size_t k = 0; k < order.size(); ++k) {
            Placed &o = placed[order[k]];
            const QRectF r = o.object->rect;
            // Only the nearest objects above decide: those whose original bottom
            // is the lowest among the ones above this object in its columns.
            double nearestBottom = -1;
            for (size_t m = 0; m < k; ++m) {
                const QRectF ar = placed[order[m]].object->rect;
                // Above means ending at or before this object's top, with half a unit of
                // tolerance, and sharing some width; boxes that merely touch side by side do not
                // count.
                if (ar.bottom() <= r.top() + 0.5 && ar.left() < r.right() && r.left() < ar.right())
                    nearestBottom = std::max(nearestBottom, ar.bottom());
            }
            // Tells the first candidate from the starting 0. Without it the maximum could not go
            // below 0, and nothing would move up under a hidden object.
            bool found = false;
            double shift = 0;
            for (size_t m = 0; m < k && nearestBottom >= 0; ++m) {
                const Placed &a = placed[order[m]];
                const QRectF ar = a.object->rect;
                if (std::abs(ar.bottom() - nearestBottom) > 0.5 || ar.left() >= r.right()
                    || r.left() >= ar.right())
                    continue;
                // If a memo of 20 grows to 50, what stands below it shifts by 30. If the next
                // object, 20 high, is hidden, the one under that shifts by 30 - 20 = 10. With
                // several neighbours above, the largest shift wins.
                const double delta = a.shown ? a.newHeight - ar.height() : -ar.height();
                const double candidate = a.shift + delta;
                shift = found ? std::max(shift, candidate) : candidate;
                found = true;
            }
            o.shift = shift;
            if (o.shown && o.item >= 0) {
                PlacedItem &item = laid.items[size_t(o.item)];
                item.rect = QRectF(r.left(), r.top() + shift, r.width(), o.newHeight);
                newBottom = std::max(newBottom, item.rect.bottom());
                anyShown = true;
            }
        }
        // A stretching band in which nothing is shown takes no room at all.
        laid.height = anyShown ? newBottom + bottomPad : 0;
        return laid;
    }

    // Moves the lines within a box of the given height: a text of 20 in a box of 60 moves by 40
    // for bottom and by 20 for centre alignment. A text as high as the box or higher stays at the
    // top.
    static void alignVertically(LaidOutText &t, double height, Qt::Alignment alignment)
    {
        double offset = 0;
        if (alignment & Qt::AlignBottom)
            offset = height - t.height;
        else if (alignment & Qt::AlignVCenter)
            offset = (height - t.height) / 2;
        if (offset <= 0)
            return;
        for (TextLine &line : t.lines) {
            line.top += offset;
            for (TextRun &run : line.runs)
                run.baseline += offset;
        }
    }

    void secondPass()
    {
        const int total = m_pages.pageCount();
        for (const DeferredText &d : m_deferred) {
            // A fresh context without rows or line number: row values were already written into
            // the marked text in the first pass, and what remains depends on the page.
            ExpressionContext c;
            c.model = &m_model;
            c.page = d.page + 1;
            c.totalPages = total;
            const int page = d.page;
            c.aggregate = [this, page](const QString &kind, const QString &name) {
                // An aggregate that never received a row prints as 0.
                const auto it = m_sums.find(name.toLower());
                if (it == m_sums.end())
                    return 0.0;
                qint64 sum = 0;
                double scale = 100.0;
                for (int p = 0; p < int(it->second.size()); ++p) {
                    const Units &v = it->second[size_t(p)];
                    scale = v.scale;
                    // With 10.00, 5.00 and 2.50 on three pages, the second page gets PageSum 5.00,
                    // CarriedSum 10.00, RunningSum 15.00 and, for any other kind, the full 17.50.
                    if (kind == u"PageSum"      ? p == page
                        : kind == u"CarriedSum" ? p < page
                        : kind == u"RunningSum" ? p <= page
                                                : true)
                        sum += v.units;
                }
                return double(sum) / scale;
            };
            // Both indexes are still valid because items are only appended to pages. The box keeps
            // its size, since everything around it is already placed.
            PlacedItem &item = m_pages.pages[size_t(d.page)].items[d.item];
            LaidOutText t = layoutMemoText(resolveDeferredTokens(d.markedText, c), d.font,
                                           item.rect.width(), d.alignment, d.wordWrap, d.allowTags);
            if (!(d.alignment & Qt::AlignTop))
                alignVertically(t, item.rect.height(), d.alignment);
            item.lines = std::move(t.lines);
            item.plainText = std::move(t.plainText);
        }
    }

    const ReportTemplateModel &m_model;
    PageModel m_pages;
    ExpressionContext m_context;
    std::vector<DeferredText> m_deferred;
    struct Units
    {
        qint64 units = 0;
        double scale = 100.0;
    };
    // By lower-case aggregate name, then by zero-based page index.
    std::map<QString, std::vector<Units>> m_sums;
    // Points into the model's bands and is non-null just while a master band's rows are placed.
    const ReportBand *m_repeatedHeader = nullptr;
    double m_left = 0;
    double m_top = 0;
    double m_bottomEdge = 0;
    double m_footerHeight = 0;
    // Top of the next band on the current page, in page coordinates.
    double m_y = 0;
    double m_pageContentTop = 0;
};

} // namespace

// The beforeLayout handler gets a copy, so the caller's template stays as it was. The handler is
// cleared on that copy, so laying the copy out from inside it would not call it again. The copy
// must live until run returns, as the Layouter refers to it.
PageModel layoutReport(const ReportTemplateModel &model)
{
    if (model.beforeLayout) {
        ReportTemplateModel copy = model;
        copy.beforeLayout = nullptr;
        model.beforeLayout(copy);
        Layouter layouter(copy);
        return layouter.run();
    }
    Layouter layouter(model);
    return layouter.run();
}

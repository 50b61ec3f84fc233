#pragma once
// The display list: a document kept as the drawing calls of its pages, so
// that it can be looked at in tests and drawn again later: on the
// preview's page images, on a printer and into a PDF.  Every output of a
// report draws the same list, and its text dump (DumpPages) is what the
// golden tests of reports compare.

#include <QPainter>
#include <memory>
#include <vector>

#include "output/report/page_sink.h"

namespace tv {

struct PageOp {
    enum class Kind { Text, Frame, Line, Print, Rule, Shape, Image };
    Kind kind = Kind::Text;
    QRectF box;        // text, frame, shape, image
    QPointF from, to;  // line, rule; `from` is the top-left of a print
    TextAlign align = TextAlign::Left;
    TextStyle style;
    QString text;
    FontSpec font;            // print
    double width = 0;         // rule
    QRgb color = 0xff000000;  // rule
    ShapeStyle shape;         // shape
    // image; shared and held apart, since a report has hundreds of
    // thousands of items and an image member costs each of them a paint
    // device to make and to destroy.
    std::shared_ptr<const QImage> picture;
};

struct RecordedPage {
    QSizeF size{kLetterWidthPt, kLetterHeightPt};  // points
    std::vector<PageOp> ops;
    // The page's texts in drawing order, one per line.
    QString allText() const;
    // True when some text of the page equals `text` exactly.
    bool hasText(const QString& text) const;
};

// Keeps every page it is given; finish() always succeeds.
class RecordingSink : public PageSink {
public:
    PageCanvas& newPage() override;
    void setPageSize(const QSizeF& size) override { pageSize_ = size; }
    bool finish() override;
    int pageCount() const override { return static_cast<int>(pages_.size()); }
    // Hands the pages over (the sink is empty afterwards).
    std::vector<RecordedPage> takePages() { return std::move(pages_); }

    const std::vector<RecordedPage>& pages() const { return pages_; }
    bool finished() const { return finished_; }

private:
    class Canvas;
    std::vector<RecordedPage> pages_;
    std::unique_ptr<PageCanvas> canvas_;
    QSizeF pageSize_{kLetterWidthPt, kLetterHeightPt};
    bool finished_ = false;

public:
    RecordingSink();
    ~RecordingSink() override;
};

// Draws a recorded page on a painter whose device shows a whole page (an
// image, a printer page, a PDF page).
void ReplayPage(const RecordedPage& page, QPainter& painter);
// Draws a recorded page on any canvas (a printer's, another recording).
void ReplayOnCanvas(const RecordedPage& page, PageCanvas& canvas);

// The pages as text, one item a line, positions in points with two
// decimals: what a golden test compares.  Independent of the locale.
QString DumpPages(const std::vector<RecordedPage>& pages);

}  // namespace tv

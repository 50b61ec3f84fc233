#pragma once
// A document kept as the drawing calls of its pages, so that it can be
// looked at in tests and drawn again later: on the preview's page images
// and on a printer.

#include <QPainter>
#include <memory>
#include <vector>

#include "output/report/page_sink.h"

namespace tv {

struct PageOp {
    enum class Kind { Text, Frame, Line };
    Kind kind = Kind::Text;
    QRectF box;        // text, frame
    QPointF from, to;  // line
    TextAlign align = TextAlign::Left;
    TextStyle style;
    QString text;
};

struct RecordedPage {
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
    bool finish() override;
    int pageCount() const override { return static_cast<int>(pages_.size()); }

    const std::vector<RecordedPage>& pages() const { return pages_; }
    bool finished() const { return finished_; }

private:
    class Canvas;
    std::vector<RecordedPage> pages_;
    std::unique_ptr<PageCanvas> canvas_;
    bool finished_ = false;

public:
    RecordingSink();
    ~RecordingSink() override;
};

// Draws a recorded page on a painter whose device shows a whole page (an
// image, a printer page, a PDF page).
void ReplayPage(const RecordedPage& page, QPainter& painter);

}  // namespace tv

#include "output/report/recorded_pages.h"

#include "output/report/painter_canvas.h"

namespace tv {

QString RecordedPage::allText() const {
    QString out;
    for (const PageOp& op : ops)
        if (op.kind == PageOp::Kind::Text) out += op.text + '\n';
    return out;
}

bool RecordedPage::hasText(const QString& text) const {
    for (const PageOp& op : ops)
        if (op.kind == PageOp::Kind::Text && op.text == text) return true;
    return false;
}

class RecordingSink::Canvas : public PageCanvas {
public:
    explicit Canvas(std::vector<RecordedPage>& pages) : pages_(pages) {}
    void text(const QRectF& box, TextAlign align, const TextStyle& style,
              const QString& text) override {
        PageOp op;
        op.kind = PageOp::Kind::Text;
        op.box = box;
        op.align = align;
        op.style = style;
        op.text = text;
        pages_.back().ops.push_back(std::move(op));
    }
    void frame(const QRectF& box) override {
        PageOp op;
        op.kind = PageOp::Kind::Frame;
        op.box = box;
        pages_.back().ops.push_back(std::move(op));
    }
    void line(const QPointF& from, const QPointF& to) override {
        PageOp op;
        op.kind = PageOp::Kind::Line;
        op.from = from;
        op.to = to;
        pages_.back().ops.push_back(std::move(op));
    }

private:
    std::vector<RecordedPage>& pages_;
};

RecordingSink::RecordingSink() : canvas_(std::make_unique<Canvas>(pages_)) {}
RecordingSink::~RecordingSink() = default;

PageCanvas& RecordingSink::newPage() {
    pages_.emplace_back();
    return *canvas_;
}

bool RecordingSink::finish() {
    finished_ = true;
    return true;
}

void ReplayPage(const RecordedPage& page, QPainter& painter) {
    PainterCanvas canvas(painter);
    for (const PageOp& op : page.ops) {
        switch (op.kind) {
            case PageOp::Kind::Text:
                canvas.text(op.box, op.align, op.style, op.text);
                break;
            case PageOp::Kind::Frame:
                canvas.frame(op.box);
                break;
            case PageOp::Kind::Line:
                canvas.line(op.from, op.to);
                break;
        }
    }
}

}  // namespace tv

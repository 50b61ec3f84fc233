#include "output/report/recorded_pages.h"

#include "output/report/painter_canvas.h"

namespace tv {

QString RecordedPage::allText() const {
    QString out;
    for (const PageOp& op : ops)
        if (op.kind == PageOp::Kind::Text || op.kind == PageOp::Kind::Print) out += op.text + '\n';
    return out;
}

bool RecordedPage::hasText(const QString& text) const {
    for (const PageOp& op : ops)
        if ((op.kind == PageOp::Kind::Text || op.kind == PageOp::Kind::Print) && op.text == text)
            return true;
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
    void print(const QPointF& topLeft, const FontSpec& font, const QString& text) override {
        PageOp op;
        op.kind = PageOp::Kind::Print;
        op.from = topLeft;
        op.font = font;
        op.text = text;
        pages_.back().ops.push_back(std::move(op));
    }
    void rule(const QPointF& from, const QPointF& to, double width, QRgb color) override {
        PageOp op;
        op.kind = PageOp::Kind::Rule;
        op.from = from;
        op.to = to;
        op.width = width;
        op.color = color;
        pages_.back().ops.push_back(std::move(op));
    }
    void shape(const QRectF& box, const ShapeStyle& style) override {
        PageOp op;
        op.kind = PageOp::Kind::Shape;
        op.box = box;
        op.shape = style;
        pages_.back().ops.push_back(std::move(op));
    }
    void image(const QRectF& box, const QImage& image) override {
        PageOp op;
        op.kind = PageOp::Kind::Image;
        op.box = box;
        op.picture = std::make_shared<const QImage>(image);
        pages_.back().ops.push_back(std::move(op));
    }

private:
    std::vector<RecordedPage>& pages_;
};

RecordingSink::RecordingSink() : canvas_(std::make_unique<Canvas>(pages_)) {}
RecordingSink::~RecordingSink() = default;

PageCanvas& RecordingSink::newPage() {
    pages_.emplace_back();
    pages_.back().size = pageSize_;
    return *canvas_;
}

bool RecordingSink::finish() {
    finished_ = true;
    return true;
}

void ReplayPage(const RecordedPage& page, QPainter& painter) {
    PainterCanvas canvas(painter);
    ReplayOnCanvas(page, canvas);
}

void ReplayOnCanvas(const RecordedPage& page, PageCanvas& canvas) {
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
            case PageOp::Kind::Print:
                canvas.print(op.from, op.font, op.text);
                break;
            case PageOp::Kind::Rule:
                canvas.rule(op.from, op.to, op.width, op.color);
                break;
            case PageOp::Kind::Shape:
                canvas.shape(op.box, op.shape);
                break;
            case PageOp::Kind::Image:
                if (op.picture) canvas.image(op.box, *op.picture);
                break;
        }
    }
}

namespace {

QString Num(double v) {
    // Fixed two decimals with '.', whatever the locale; "-0.00" is "0.00".
    QString s = QString::number(v, 'f', 2);
    return s == QLatin1String("-0.00") ? QStringLiteral("0.00") : s;
}

QString Pt(const QPointF& p) {
    return Num(p.x()) + QLatin1Char(' ') + Num(p.y());
}

QString Box(const QRectF& r) {
    return Num(r.x()) + QLatin1Char(' ') + Num(r.y()) + QLatin1Char(' ') + Num(r.width()) +
           QLatin1Char(' ') + Num(r.height());
}

QString Colour(QRgb c) {
    return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
}

QString Quoted(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString Align(TextAlign a) {
    return a == TextAlign::Right    ? QStringLiteral("R")
           : a == TextAlign::Center ? QStringLiteral("C")
                                    : QStringLiteral("L");
}

QString FontText(const FontSpec& f) {
    QString styles;
    if (f.bold) styles += QLatin1Char('b');
    if (f.italic) styles += QLatin1Char('i');
    if (f.underline) styles += QLatin1Char('u');
    if (f.strikeout) styles += QLatin1Char('s');
    QString out = Quoted(f.family) + QLatin1Char(' ') + Num(f.pointSize);
    if (!styles.isEmpty()) out += QLatin1Char(' ') + styles;
    if ((f.color & 0xffffff) != 0) out += QLatin1Char(' ') + Colour(f.color);
    if (f.angle != 0) out += QStringLiteral(" angle ") + Num(f.angle);
    return out;
}

QString ShapeText(const ShapeStyle& s) {
    QString out = s.kind == ShapeKind::Ellipse     ? QStringLiteral("ellipse")
                  : s.kind == ShapeKind::RoundRect ? QStringLiteral("roundrect")
                                                   : QStringLiteral("rect");
    if (s.penWidth > 0) out += QStringLiteral(" pen ") + Num(s.penWidth) + ' ' + Colour(s.penColor);
    if (s.fill) out += QStringLiteral(" fill ") + Colour(*s.fill);
    if (s.kind == ShapeKind::RoundRect)
        out += QStringLiteral(" corner ") + Num(s.corner.width()) + ' ' + Num(s.corner.height());
    return out;
}

}  // namespace

QString DumpPages(const std::vector<RecordedPage>& pages) {
    QString out;
    int n = 0;
    for (const RecordedPage& page : pages) {
        out += QStringLiteral("page %1 %2 %3\n")
                   .arg(++n)
                   .arg(Num(page.size.width()), Num(page.size.height()));
        for (const PageOp& op : page.ops) {
            switch (op.kind) {
                case PageOp::Kind::Text:
                    out += QStringLiteral("  caption ") + Box(op.box) + ' ' + Align(op.align) +
                           ' ' + Num(op.style.pointSize) + (op.style.bold ? " b " : " ") +
                           Quoted(op.text);
                    break;
                case PageOp::Kind::Frame:
                    out += QStringLiteral("  frame ") + Box(op.box);
                    break;
                case PageOp::Kind::Line:
                    out += QStringLiteral("  line ") + Pt(op.from) + ' ' + Pt(op.to);
                    break;
                case PageOp::Kind::Print:
                    out += QStringLiteral("  text ") + Pt(op.from) + ' ' + FontText(op.font) + ' ' +
                           Quoted(op.text);
                    break;
                case PageOp::Kind::Rule:
                    out += QStringLiteral("  rule ") + Pt(op.from) + ' ' + Pt(op.to) + ' ' +
                           Num(op.width) + ' ' + Colour(op.color);
                    break;
                case PageOp::Kind::Shape:
                    out += QStringLiteral("  ") + ShapeText(op.shape) + ' ' + Box(op.box);
                    break;
                case PageOp::Kind::Image:
                    out += QStringLiteral("  image ") + Box(op.box) +
                           QStringLiteral(" %1x%2")
                               .arg(op.picture ? op.picture->width() : 0)
                               .arg(op.picture ? op.picture->height() : 0);
                    break;
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}

}  // namespace tv

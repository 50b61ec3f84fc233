/*
 * Records a report's drawing calls page by page and gives them back. PageItems packs each call
 * into a fixed-size item. Texts are appended to one character buffer, and styles, fonts, pens,
 * shapes and pictures sit once each in per-kind tables that the item indexes. RecordingSink hands
 * out a single canvas whose calls append to the last page opened by newPage, so newPage must come
 * before any drawing. A page is drawn again by replay, straight from the packed items, or read
 * back item by item as PageOp values, which allText, hasText and the DumpPages text format use.
 */
#include "output/report/recorded_pages.h"

#include <stdexcept>

#include "output/report/painter_canvas.h"

namespace tv {

namespace {

// The index of `style` in the table, added when it is not among the last
// few: a page uses a handful of styles, and a page that keeps changing
// them still costs no search of its whole table.
template <typename T>
std::uint32_t StyleIndex(std::vector<T>& table, const T& style) {
    // Only the last eight entries are compared, so a style reused after more than eight others is
    // appended again and a table can hold equal entries; indexes stay correct and only the table
    // grows. With 20 entries, stop is 12 and entries 19 down to 12 are compared.
    constexpr std::size_t kLookBack = 8;
    const std::size_t stop = table.size() > kLookBack ? table.size() - kLookBack : 0;
    for (std::size_t n = table.size(); n-- > stop;)
        if (table[n] == style) return static_cast<std::uint32_t>(n);
    table.push_back(style);
    return static_cast<std::uint32_t>(table.size() - 1);
}

}  // namespace

// Appends an item of `kind` and returns it for the caller to fill in; the reference is valid only
// until the next add, since emplace_back can move the items.
PageItems::Item& PageItems::add(PageOp::Kind kind, QStringView text) {
    Item& item = items_.emplace_back();
    item.kind = kind;
    // An empty text leaves textStart and textLength at 0, so text() gives an empty view for the
    // item. Offsets and lengths count UTF-16 units into chars_.
    if (!text.isEmpty()) {
        item.textStart = static_cast<std::uint32_t>(chars_.size());
        item.textLength = static_cast<std::uint32_t>(text.size());
        chars_.append(text);
    }
    return item;
}

void PageItems::addText(const QRectF& box, TextAlign align, const TextStyle& style,
                        QStringView text) {
    Item& item = add(PageOp::Kind::Text, text);
    // For boxes a, b, c and d hold x, y, width and height; lines and rules reuse the same four
    // slots for two points.
    item.a = box.x();
    item.b = box.y();
    item.c = box.width();
    item.d = box.height();
    item.align = align;
    item.style = StyleIndex(textStyles_, style);
}

void PageItems::addFrame(const QRectF& box) {
    // Frames have no style, so their style index stays 0 and is never read for them.
    Item& item = add(PageOp::Kind::Frame, {});
    item.a = box.x();
    item.b = box.y();
    item.c = box.width();
    item.d = box.height();
}

void PageItems::addLine(const QPointF& from, const QPointF& to) {
    Item& item = add(PageOp::Kind::Line, {});
    item.a = from.x();
    item.b = from.y();
    item.c = to.x();
    item.d = to.y();
}

void PageItems::addPrint(const QPointF& topLeft, const FontSpec& font, QStringView text) {
    Item& item = add(PageOp::Kind::Print, text);
    item.a = topLeft.x();
    item.b = topLeft.y();
    // A print uses only a and b; its style indexes fonts_, not textStyles_.
    item.style = StyleIndex(fonts_, font);
}

void PageItems::addRule(const QPointF& from, const QPointF& to, double width, QRgb color) {
    Item& item = add(PageOp::Kind::Rule, {});
    item.a = from.x();
    item.b = from.y();
    item.c = to.x();
    item.d = to.y();
    // Width and colour are compared together, so a rules_ entry is shared only when both match.
    item.style = StyleIndex(rules_, Rule{width, color});
}

void PageItems::addShape(const QRectF& box, const ShapeStyle& style) {
    Item& item = add(PageOp::Kind::Shape, {});
    item.a = box.x();
    item.b = box.y();
    item.c = box.width();
    item.d = box.height();
    item.style = StyleIndex(shapes_, style);
}

void PageItems::addImage(const QRectF& box, std::shared_ptr<const QImage> picture) {
    Item& item = add(PageOp::Kind::Image, {});
    item.a = box.x();
    item.b = box.y();
    item.c = box.width();
    item.d = box.height();
    // Pictures are not deduplicated: each image item gets an entry of its own, and a null pointer
    // is kept as given; replay draws nothing for it and the dump shows 0x0.
    item.style = static_cast<std::uint32_t>(pictures_.size());
    pictures_.push_back(std::move(picture));
}

// Repacks a PageOp through the add method of its kind, reading only that kind's fields; the others
// in `op` are ignored.
void PageItems::push_back(const PageOp& op) {
    switch (op.kind) {
        case PageOp::Kind::Text:
            addText(op.box, op.align, op.style, op.text);
            break;
        case PageOp::Kind::Frame:
            addFrame(op.box);
            break;
        case PageOp::Kind::Line:
            addLine(op.from, op.to);
            break;
        case PageOp::Kind::Print:
            addPrint(op.from, op.font, op.text);
            break;
        case PageOp::Kind::Rule:
            addRule(op.from, op.to, op.width, op.color);
            break;
        case PageOp::Kind::Shape:
            addShape(op.box, op.shape);
            break;
        case PageOp::Kind::Image:
            addImage(op.box, op.picture);
            break;
    }
}

// Rebuilds the item as a PageOp by value, copying the text out of the buffer and the style out of
// its table, so the result stays valid after the list changes. Fields that do not belong to the
// kind keep PageOp's defaults. There is no bounds check here; at() adds one.
PageOp PageItems::operator[](std::size_t n) const {
    const Item& item = items_[n];
    PageOp op;
    op.kind = item.kind;
    op.text = text(n).toString();
    switch (item.kind) {
        case PageOp::Kind::Text:
            op.box = QRectF(item.a, item.b, item.c, item.d);
            op.align = item.align;
            op.style = textStyles_[item.style];
            break;
        case PageOp::Kind::Frame:
            op.box = QRectF(item.a, item.b, item.c, item.d);
            break;
        case PageOp::Kind::Line:
            op.from = QPointF(item.a, item.b);
            op.to = QPointF(item.c, item.d);
            break;
        case PageOp::Kind::Print:
            op.from = QPointF(item.a, item.b);
            op.font = fonts_[item.style];
            break;
        case PageOp::Kind::Rule:
            op.from = QPointF(item.a, item.b);
            op.to = QPointF(item.c, item.d);
            op.width = rules_[item.style].width;
            op.color = rules_[item.style].color;
            break;
        case PageOp::Kind::Shape:
            op.box = QRectF(item.a, item.b, item.c, item.d);
            op.shape = shapes_[item.style];
            break;
        case PageOp::Kind::Image:
            op.box = QRectF(item.a, item.b, item.c, item.d);
            op.picture = pictures_[item.style];
            break;
    }
    return op;
}

PageOp PageItems::at(std::size_t n) const {
    if (n >= items_.size()) throw std::out_of_range("PageItems::at");
    return (*this)[n];
}

// Draws straight from the packed items without building PageOps. Texts are passed as
// QString::fromRawData views over chars_, which share the buffer rather than copying it, so they
// are valid only during each canvas call.
void PageItems::replay(PageCanvas& canvas) const {
    for (std::size_t n = 0; n < items_.size(); ++n) {
        const Item& item = items_[n];
        switch (item.kind) {
            case PageOp::Kind::Text:
                canvas.text(QRectF(item.a, item.b, item.c, item.d), item.align,
                            textStyles_[item.style],
                            QString::fromRawData(chars_.constData() + item.textStart,
                                                 static_cast<qsizetype>(item.textLength)));
                break;
            case PageOp::Kind::Frame:
                canvas.frame(QRectF(item.a, item.b, item.c, item.d));
                break;
            case PageOp::Kind::Line:
                canvas.line(QPointF(item.a, item.b), QPointF(item.c, item.d));
                break;
            case PageOp::Kind::Print:
                canvas.print(QPointF(item.a, item.b), fonts_[item.style],
                             QString::fromRawData(chars_.constData() + item.textStart,
                                                  static_cast<qsizetype>(item.textLength)));
                break;
            case PageOp::Kind::Rule:
                canvas.rule(QPointF(item.a, item.b), QPointF(item.c, item.d),
                            rules_[item.style].width, rules_[item.style].color);
                break;
            case PageOp::Kind::Shape:
                canvas.shape(QRectF(item.a, item.b, item.c, item.d), shapes_[item.style]);
                break;
            case PageOp::Kind::Image:
                if (pictures_[item.style])
                    canvas.image(QRectF(item.a, item.b, item.c, item.d), *pictures_[item.style]);
                break;
        }
    }
}

// Only Text and Print items carry text, and each is followed by a newline: texts "A" and "B" give
// "A\nB\n", and a page without text gives an empty string.
QString RecordedPage::allText() const {
    QString out;
    for (std::size_t n = 0; n < ops.size(); ++n)
        if (ops.kind(n) == PageOp::Kind::Text || ops.kind(n) == PageOp::Kind::Print) {
            out += ops.text(n);
            out += QLatin1Char('\n');
        }
    return out;
}

// The comparison is exact and case-sensitive, and stops at the first match.
bool RecordedPage::hasText(const QString& text) const {
    for (std::size_t n = 0; n < ops.size(); ++n)
        if ((ops.kind(n) == PageOp::Kind::Text || ops.kind(n) == PageOp::Kind::Print) &&
            ops.text(n) == text)
            return true;
    return false;
}

// Holds a reference to the sink's page vector. Every call appends to pages_.back(), so it may be
// used only after newPage has added a page.
class RecordingSink::Canvas : public PageCanvas {
public:
    explicit Canvas(std::vector<RecordedPage>& pages) : pages_(pages) {}
    void text(const QRectF& box, TextAlign align, const TextStyle& style,
              const QString& text) override {
        pages_.back().ops.addText(box, align, style, text);
    }
    void frame(const QRectF& box) override { pages_.back().ops.addFrame(box); }
    void line(const QPointF& from, const QPointF& to) override {
        pages_.back().ops.addLine(from, to);
    }
    void print(const QPointF& topLeft, const FontSpec& font, const QString& text) override {
        pages_.back().ops.addPrint(topLeft, font, text);
    }
    void rule(const QPointF& from, const QPointF& to, double width, QRgb color) override {
        pages_.back().ops.addRule(from, to, width, color);
    }
    void shape(const QRectF& box, const ShapeStyle& style) override {
        pages_.back().ops.addShape(box, style);
    }
    void image(const QRectF& box, const QImage& image) override {
        // The recording keeps its own QImage behind a shared pointer, so it does not depend on the
        // caller's image after the call.
        pages_.back().ops.addImage(box, std::make_shared<const QImage>(image));
    }

private:
    std::vector<RecordedPage>& pages_;
};

// pages_ is declared before canvas_, so the vector exists before the canvas takes a reference to
// it.
RecordingSink::RecordingSink() : canvas_(std::make_unique<Canvas>(pages_)) {}
RecordingSink::~RecordingSink() = default;

// Each new page takes the size last set through setPageSize; pages already opened keep theirs. The
// same canvas is returned every time.
PageCanvas& RecordingSink::newPage() {
    pages_.emplace_back();
    pages_.back().size = pageSize_;
    return *canvas_;
}

// Only marks the sink finished; the pages stay available.
bool RecordingSink::finish() {
    finished_ = true;
    return true;
}

// Wraps the painter in a PainterCanvas for the length of the call.
void ReplayPage(const RecordedPage& page, QPainter& painter) {
    PainterCanvas canvas(painter);
    ReplayOnCanvas(page, canvas);
}

void ReplayOnCanvas(const RecordedPage& page, PageCanvas& canvas) {
    page.ops.replay(canvas);
}

namespace {

// For example -0.004 formats as "-0.00" and is written as "0.00".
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

// Drops the alpha byte and pads to six hex digits: 0xff00ff00 gives "#00ff00".
QString Colour(QRgb c) {
    return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
}

// Backslashes are escaped first, so those added for quotes and newlines are not escaped again: a"b
// becomes "a\"b".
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

// Style letters appear in the order b, i, u, s and only when set. The colour is left out when its
// RGB part is zero and the angle when it is 0, so a plain black font is just its quoted family and
// size.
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

// The pen is written only for a positive width, the fill only when one is set, and the corner size
// only for rounded rectangles.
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

// Pages are numbered from 1, and each item is one line indented two spaces. Caption lines show
// only the style's point size and bold flag, so other TextStyle changes do not appear in the dump.
QString DumpPages(const std::vector<RecordedPage>& pages) {
    QString out;
    int n = 0;
    for (const RecordedPage& page : pages) {
        out += QStringLiteral("page %1 %2 %3\n")
                   .arg(++n)
                   .arg(Num(page.size.width()), Num(page.size.height()));
        // Iterating PageItems builds a PageOp for each item, copying its text and style.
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

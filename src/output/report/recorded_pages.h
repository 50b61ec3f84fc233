#pragma once
// The display list: a document kept as the drawing calls of its pages, so
// that it can be looked at in tests and drawn again later: on the
// preview's page images, on a printer and into a PDF.  Every output of a
// report draws the same list, and its text dump (DumpPages) is what the
// golden tests of reports compare.

#include <QPainter>
#include <QStringView>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "output/report/page_sink.h"

namespace tv {

// One item of a page as it reads back: what the canvas call was given.
struct PageOp {
    enum class Kind : std::uint8_t { Text, Frame, Line, Print, Rule, Shape, Image };
    Kind kind = Kind::Text;
    QRectF box;        // text, frame, shape, image
    QPointF from, to;  // line, rule; `from` is the top-left of a print
    TextAlign align = TextAlign::Left;
    TextStyle style;
    QString text;
    FontSpec font;                          // print
    double width = 0;                       // rule
    QRgb color = 0xff000000;                // rule
    ShapeStyle shape;                       // shape
    std::shared_ptr<const QImage> picture;  // image
};

// The items of a page, kept compact: a long report holds millions of
// them, and an item as a PageOp is a quarter of a kilobyte with a text of
// its own on the heap, so that making, copying and freeing the list cost
// more than laying it out.  Here an item is its kind, four coordinates and
// two indexes: its texts lie end to end in one buffer of the page, and its
// font (or caption style, pen, shape, picture) in a small table of the
// page's styles, each kept once.  Reading an item gives it back as a
// PageOp, by value.
class PageItems {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = PageOp;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PageOp;
        const_iterator(const PageItems* items, std::size_t n) : items_(items), n_(n) {}
        PageOp operator*() const { return (*items_)[n_]; }
        const_iterator& operator++() {
            ++n_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return n_ == o.n_; }

    private:
        const PageItems* items_;
        std::size_t n_;
    };

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void reserve(std::size_t n) { items_.reserve(n); }
    // Room for `n` characters of text.
    void reserveText(qsizetype n) { chars_.reserve(n); }
    qsizetype textSize() const { return chars_.size(); }
    PageOp operator[](std::size_t n) const;
    PageOp at(std::size_t n) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, items_.size()}; }
    void push_back(const PageOp& op);

    void addText(const QRectF& box, TextAlign align, const TextStyle& style, QStringView text);
    void addFrame(const QRectF& box);
    void addLine(const QPointF& from, const QPointF& to);
    void addPrint(const QPointF& topLeft, const FontSpec& font, QStringView text);
    void addRule(const QPointF& from, const QPointF& to, double width, QRgb color);
    void addShape(const QRectF& box, const ShapeStyle& style);
    void addImage(const QRectF& box, std::shared_ptr<const QImage> picture);

    PageOp::Kind kind(std::size_t n) const { return items_[n].kind; }
    // The item's text (empty for items without one); valid while the list
    // is not changed.
    QStringView text(std::size_t n) const {
        return QStringView(chars_).mid(items_[n].textStart, items_[n].textLength);
    }
    // Makes the canvas calls the items were recorded from, in order.
    void replay(PageCanvas& canvas) const;

private:
    struct Item {
        double a = 0, b = 0, c = 0, d = 0;  // box x y w h, or from x y and to x y
        std::uint32_t textStart = 0, textLength = 0;
        std::uint32_t style = 0;  // index into the table of the item's kind
        PageOp::Kind kind = PageOp::Kind::Text;
        TextAlign align = TextAlign::Left;
    };
    struct Rule {
        double width;
        QRgb color;
        bool operator==(const Rule&) const = default;
    };
    Item& add(PageOp::Kind kind, QStringView text);
    std::vector<Item> items_;
    QString chars_;
    std::vector<TextStyle> textStyles_;
    std::vector<FontSpec> fonts_;
    std::vector<Rule> rules_;
    std::vector<ShapeStyle> shapes_;
    std::vector<std::shared_ptr<const QImage>> pictures_;
};

struct RecordedPage {
    QSizeF size{kLetterWidthPt, kLetterHeightPt};  // points
    PageItems ops;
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

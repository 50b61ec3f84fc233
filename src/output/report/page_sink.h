#pragma once
// The page layer every printed output draws through: a document is a
// series of pages, each drawn on a PageCanvas in points (1/72 inch) from
// the page's top-left corner, and handed to a PageSink that previews,
// prints, writes a PDF or records it.  The layer knows nothing of what it
// draws.
//
// A sink takes one document: newPage() for each page in order, then
// finish() once.  A sink's pages are US Letter (612 by 792 points) unless
// the document says otherwise: the payslips keep Letter, while reports,
// statements, listings and the enquiry print are laid out on A4 (595 by
// 842 points, portrait or landscape) and set their size.
//
// Besides the fitted captions the payslips use, a canvas takes the items a
// report lays out itself: text placed at its top-left corner in a named
// font, rules of a given width, boxes with or without a fill (shading), and
// images.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace tv {

inline constexpr double kLetterWidthPt = 612.0;
inline constexpr double kLetterHeightPt = 792.0;
// A4 as the PDF and print systems name it in whole points.
inline constexpr double kA4WidthPt = 595.0;
inline constexpr double kA4HeightPt = 842.0;

enum class TextAlign { Left, Right, Center };

struct TextStyle {
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool operator==(const TextStyle&) const = default;
};

// A font as a report names it.  Families not shipped with the program are
// set in the nearest shipped face (see ReportFont in text_metrics.h).
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    QRgb color = 0xff000000;  // opaque black
    double angle = 0.0;       // degrees anticlockwise about the top-left corner
    bool operator==(const FontSpec&) const = default;
};

enum class ShapeKind { Rectangle, Ellipse, RoundRect };

// How a shape is drawn: an outline of `penWidth` points (0: none) and an
// optional fill.  `corner` is the rounding of a RoundRect in points.
struct ShapeStyle {
    ShapeKind kind = ShapeKind::Rectangle;
    double penWidth = 0.75;
    QRgb penColor = 0xff000000;
    std::optional<QRgb> fill;
    QSizeF corner;
    bool operator==(const ShapeStyle&) const = default;
};

class PageCanvas {
public:
    virtual ~PageCanvas() = default;
    // One line of text, vertically centred in the box; text wider than the
    // box is set smaller to fit (down to 6 points), then clipped.
    virtual void text(const QRectF& box, TextAlign align, const TextStyle& style,
                      const QString& text) = 0;
    // A thin frame around the box.
    virtual void frame(const QRectF& box) = 0;
    virtual void line(const QPointF& from, const QPointF& to) = 0;
    // Text on one line with its top-left corner at `topLeft`, at its own
    // width (never fitted or clipped).
    virtual void print(const QPointF& topLeft, const FontSpec& font, const QString& text) = 0;
    // A straight rule `width` points wide.
    virtual void rule(const QPointF& from, const QPointF& to, double width, QRgb color) = 0;
    virtual void shape(const QRectF& box, const ShapeStyle& style) = 0;
    // The image stretched into the box.
    virtual void image(const QRectF& box, const QImage& image) = 0;
};

class PageSink {
public:
    virtual ~PageSink() = default;
    // Starts the next page (the first call starts the document); the canvas
    // stays valid until the next call of newPage or finish.
    virtual PageCanvas& newPage() = 0;
    // The size in points of the pages started from now on; a sink that
    // only makes Letter pages ignores it.
    virtual void setPageSize(const QSizeF& size) { (void)size; }
    // Ends the document.  False when it could not be produced or the user
    // cancelled it (a printer dialog, say); problem() then says why.
    virtual bool finish() = 0;
    virtual int pageCount() const = 0;
    virtual QString problem() const { return {}; }
};

}  // namespace tv

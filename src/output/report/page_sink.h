#pragma once
// The page layer every printed output draws through: a document is a
// series of pages, each drawn on a PageCanvas in points (1/72 inch) from
// the page's top-left corner, and handed to a PageSink that previews,
// prints, writes a PDF or records it.  The layer knows nothing of what it
// draws.
//
// A sink takes one document: newPage() for each page in order, then
// finish() once.  Pages are US Letter (612 by 792 points).

#include <QPointF>
#include <QRectF>
#include <QString>

namespace tv {

inline constexpr double kLetterWidthPt = 612.0;
inline constexpr double kLetterHeightPt = 792.0;

enum class TextAlign { Left, Right, Center };

struct TextStyle {
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool operator==(const TextStyle&) const = default;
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
};

class PageSink {
public:
    virtual ~PageSink() = default;
    // Starts the next page (the first call starts the document); the canvas
    // stays valid until the next call of newPage or finish.
    virtual PageCanvas& newPage() = 0;
    // Ends the document.  False when it could not be produced or the user
    // cancelled it (a printer dialog, say); problem() then says why.
    virtual bool finish() = 0;
    virtual int pageCount() const = 0;
    virtual QString problem() const { return {}; }
};

}  // namespace tv

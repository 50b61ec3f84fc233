#pragma once
// The page check every printed report passes: each item of the display
// list lies inside the page's margins (half an inch all round unless the
// report keeps others; never less than kPrintableStripPt, what office
// printers cannot reach) and no text is cut: a line printed at its own
// width ends inside the margins, and a fitted caption still fits its box
// at the smallest size it may shrink to.
//
//   EXPECT_THAT(tvtest::PageFitFaults(pages), ::testing::IsEmpty());

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output/pdf_tools.h"
#include "output/report/recorded_pages.h"
#include "output/report/text_metrics.h"

namespace tvtest {

// 5 mm: the unprintable strip of common laser and ink-jet printers.
inline constexpr double kPrintableStripPt = 14.17;

// The room a report keeps clear at each edge of its paper, in points.
struct PageMargins {
    double left = 36, top = 36, right = 36, bottom = 36;  // half an inch
};

inline std::vector<std::string> PageFitFaults(const std::vector<tv::RecordedPage>& pages,
                                              PageMargins margins = {}) {
    using K = tv::PageOp::Kind;
    std::vector<std::string> faults;
    constexpr double kSlack = 0.05;  // rounding of device dots
    for (double* m : {&margins.left, &margins.top, &margins.right, &margins.bottom})
        *m = std::max(*m, kPrintableStripPt);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const tv::RecordedPage& page = pages[n];
        const QRectF area(margins.left, margins.top,
                          page.size.width() - margins.left - margins.right,
                          page.size.height() - margins.top - margins.bottom);
        const QRectF loose = area.adjusted(-kSlack, -kSlack, kSlack, kSlack);
        // (QRectF::contains refuses rectangles of no width, such as rules.)
        auto inside = [&](const QRectF& r) {
            const QRectF q = r.normalized();
            return q.left() >= loose.left() && q.right() <= loose.right() &&
                   q.top() >= loose.top() && q.bottom() <= loose.bottom();
        };
        auto fault = [&](const tv::PageOp& op, const char* what, const QRectF& r) {
            faults.push_back("page " + std::to_string(n + 1) + ": " + what + " \"" +
                             op.text.left(60).toStdString() + "\" at (" + std::to_string(r.left()) +
                             ", " + std::to_string(r.top()) + ")-(" + std::to_string(r.right()) +
                             ", " + std::to_string(r.bottom()) + ") outside the margins (" +
                             std::to_string(area.left()) + ", " + std::to_string(area.top()) +
                             ")-(" + std::to_string(area.right()) + ", " +
                             std::to_string(area.bottom()) + ")");
        };
        for (const tv::PageOp& op : page.ops) {
            switch (op.kind) {
                case K::Print: {
                    const QRectF r(op.from, QSizeF(tv::TextWidthPt(op.font, op.text),
                                                   tv::TextHeightPt(op.font)));
                    if (!inside(r)) fault(op, "text", r);
                    break;
                }
                case K::Text: {
                    if (!inside(op.box)) fault(op, "caption box", op.box);
                    tv::FontSpec smallest;
                    smallest.pointSize = 6;
                    smallest.bold = op.style.bold;
                    smallest.italic = op.style.italic;
                    const double need = tv::TextWidthPt(smallest, op.text);
                    if (need > op.box.width() + kSlack && op.style.pointSize > 0)
                        fault(op, "caption cut", QRectF(op.box.topLeft(), QSizeF(need, 0)));
                    break;
                }
                case K::Frame:
                case K::Shape:
                case K::Image:
                    if (!inside(op.box)) fault(op, "box", op.box);
                    break;
                case K::Line:
                case K::Rule: {
                    const QRectF r = QRectF(op.from, op.to).normalized();
                    if (!inside(r)) fault(op, "rule", r);
                    break;
                }
            }
        }
    }
    return faults;
}

// The page check on a written PDF, as a reader's program lays it out:
// every word that poppler finds (pdftotext -bbox) lies inside the page's
// margins.  Catches what the display list cannot: a face set wider in
// the file than it was measured.  One line per word outside; a line
// saying so when the PDF cannot be read.
inline std::vector<std::string> PdfMarginFaults(const std::filesystem::path& pdf,
                                                PageMargins margins = {}) {
    std::vector<std::string> faults;
    const ToolResult box = RunTool("pdftotext", {"-bbox", Q(pdf), "-"});
    if (box.exitCode != 0) return {"pdftotext could not read " + pdf.string() + ": " + box.err};
    for (double* m : {&margins.left, &margins.top, &margins.right, &margins.bottom})
        *m = std::max(*m, kPrintableStripPt);
    // A word's box is the face's full height, a little above and below the
    // line the display list measures.
    constexpr double kSlack = 1.0;
    static const QRegularExpression kPage(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression kWord(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    const QString text = QString::fromStdString(box.out);
    double width = 0, height = 0;
    int page = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const QRegularExpressionMatch p = kPage.match(text, at);
        const QRegularExpressionMatch w = kWord.match(text, at);
        if (!w.hasMatch() && !p.hasMatch()) break;
        if (p.hasMatch() && (!w.hasMatch() || p.capturedStart() < w.capturedStart())) {
            width = p.captured(1).toDouble();
            height = p.captured(2).toDouble();
            ++page;
            at = p.capturedEnd();
            continue;
        }
        at = w.capturedEnd();
        const QRectF r(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                       QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()));
        if (r.left() >= margins.left - kSlack && r.top() >= margins.top - kSlack &&
            r.right() <= width - margins.right + kSlack &&
            r.bottom() <= height - margins.bottom + kSlack)
            continue;
        faults.push_back("page " + std::to_string(page) + ": \"" + w.captured(5).toStdString() +
                         "\" at (" + std::to_string(r.left()) + ", " + std::to_string(r.top()) +
                         ")-(" + std::to_string(r.right()) + ", " + std::to_string(r.bottom()) +
                         ") outside the margins of the " + std::to_string(width) + " x " +
                         std::to_string(height) + " page");
    }
    if (page == 0) faults.push_back("no page in " + pdf.string());
    return faults;
}

// The page check on the pages as a screen shows them: each page drawn at
// `dpi` (the preview's 96 by default), and no inked dot outside the
// page's margins.  Catches text that the drawing sets wider than it was
// measured.  One line per page with ink outside, giving how far it runs.
inline std::vector<std::string> DrawnMarginFaults(const std::vector<tv::RecordedPage>& pages,
                                                  double dpi = 96, PageMargins margins = {}) {
    std::vector<std::string> faults;
    const double scale = dpi / 72.0;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const tv::RecordedPage& page = pages[n];
        QImage image((page.size * scale).toSize(), QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            tv::ReplayPage(page, painter);
        }
        // A dot of slack for the edge of a glyph or rule set on the margin.
        const int left = static_cast<int>(std::floor(margins.left * scale)) - 1;
        const int top = static_cast<int>(std::floor(margins.top * scale)) - 1;
        const int right = static_cast<int>(std::ceil((page.size.width() - margins.right) * scale));
        const int bottom =
            static_cast<int>(std::ceil((page.size.height() - margins.bottom) * scale));
        int minX = image.width(), maxX = -1, minY = image.height(), maxY = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(line[x]) > 128) continue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        if (maxX < 0) continue;
        if (minX < left || maxX > right || minY < top || maxY > bottom)
            faults.push_back("page " + std::to_string(n + 1) + ": ink from (" +
                             std::to_string(minX / scale) + ", " + std::to_string(minY / scale) +
                             ") to (" + std::to_string((maxX + 1) / scale) + ", " +
                             std::to_string((maxY + 1) / scale) + ") points, margins end at (" +
                             std::to_string(page.size.width() - margins.right) + ", " +
                             std::to_string(page.size.height() - margins.bottom) + ")");
    }
    return faults;
}

// How far the middle of a text's ink lies right of the middle between the
// page's side margins (negative: left of it); none when the page has no
// text equal to `text`.  What a centred heading is checked by.
inline std::optional<double> OffCentre(const tv::RecordedPage& page, const QString& text,
                                       PageMargins margins = {});

// Where a caption's ink lies: set in its box as the canvas sets it,
// aligned and vertically centred, and shrunk to the box's width when it
// is wider (the canvas never shrinks it below 6 points).
inline QRectF CaptionInk(const tv::PageOp& op, tv::FontSpec* font) {
    font->pointSize = op.style.pointSize;
    font->bold = op.style.bold;
    font->italic = op.style.italic;
    double width = tv::TextWidthPt(*font, op.text);
    if (width > op.box.width() && width > 0) {
        font->pointSize = std::max(6.0, op.style.pointSize * op.box.width() / width);
        width = std::min(op.box.width(), tv::TextWidthPt(*font, op.text));
    }
    const double height = tv::TextHeightPt(*font);
    const double x = op.align == tv::TextAlign::Right    ? op.box.right() - width
                     : op.align == tv::TextAlign::Center ? op.box.center().x() - width / 2
                                                         : op.box.left();
    return QRectF(x, op.box.center().y() - height / 2, width, height);
}

// Texts of a page that run into each other: two texts (printed lines or
// captions) whose lines share most of their height and whose ink boxes
// stand closer side by side than one and a half blanks of the larger
// font, or than `gap` points when that is more: closer, two columns read
// as one phrase ("Rate Gross To Date") or run into each other (a heading
// that touches the next one, a name that runs into the next column).
inline std::vector<std::string> TextOverlapFaults(const std::vector<tv::RecordedPage>& pages,
                                                  double gap = 1.0) {
    struct Ink {
        QRectF box;
        QString text;
        double blank;
    };
    std::vector<std::string> faults;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        std::vector<Ink> texts;
        for (const tv::PageOp& op : pages[n].ops) {
            if (op.text.trimmed().isEmpty()) continue;
            if (op.kind == tv::PageOp::Kind::Print && op.font.angle == 0) {
                texts.push_back({QRectF(op.from, QSizeF(tv::TextWidthPt(op.font, op.text),
                                                        tv::TextHeightPt(op.font))),
                                 op.text, tv::TextWidthPt(op.font, QStringLiteral(" "))});
            } else if (op.kind == tv::PageOp::Kind::Text) {
                tv::FontSpec font;
                const QRectF ink = CaptionInk(op, &font);
                texts.push_back({ink, op.text, tv::TextWidthPt(font, QStringLiteral(" "))});
            }
        }
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const QRectF& a = texts[i].box;
                const QRectF& b = texts[j].box;
                const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                if (shared < 0.5 * std::min(a.height(), b.height())) continue;
                const double room = std::max(gap, 1.5 * std::max(texts[i].blank, texts[j].blank));
                if (a.right() + room <= b.left() || b.right() + room <= a.left()) continue;
                faults.push_back("page " + std::to_string(n + 1) + ": \"" +
                                 texts[i].text.toStdString() + "\" and \"" +
                                 texts[j].text.toStdString() + "\" run into each other");
            }
    }
    return faults;
}

inline std::optional<double> OffCentre(const tv::RecordedPage& page, const QString& text,
                                       PageMargins margins) {
    const double middle = (margins.left + page.size.width() - margins.right) / 2;
    for (const tv::PageOp& op : page.ops) {
        if (op.text != text) continue;
        if (op.kind == tv::PageOp::Kind::Print)
            return op.from.x() + tv::TextWidthPt(op.font, op.text) / 2 - middle;
        if (op.kind == tv::PageOp::Kind::Text) {
            tv::FontSpec font;
            return CaptionInk(op, &font).center().x() - middle;
        }
    }
    return std::nullopt;
}

}  // namespace tvtest

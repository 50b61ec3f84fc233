#pragma once
// The page check every printed report passes: each item of the display
// list lies inside the printable area (the paper less a strip of
// kPrintableStripPt all round, what office printers cannot reach) and no
// text is cut: a line printed at its own width ends inside the area, and a
// fitted caption still fits its box at the smallest size it may shrink to.
//
//   EXPECT_THAT(tvtest::PageFitFaults(pages), ::testing::IsEmpty());

#include <QRectF>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "output/report/recorded_pages.h"
#include "output/report/text_metrics.h"

namespace tvtest {

// 5 mm: the unprintable strip of common laser and ink-jet printers.
inline constexpr double kPrintableStripPt = 14.17;

inline std::vector<std::string> PageFitFaults(const std::vector<tv::RecordedPage>& pages,
                                              double strip = kPrintableStripPt) {
    using K = tv::PageOp::Kind;
    std::vector<std::string> faults;
    constexpr double kSlack = 0.05;  // rounding of device dots
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const tv::RecordedPage& page = pages[n];
        const QRectF area(strip, strip, page.size.width() - 2 * strip,
                          page.size.height() - 2 * strip);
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
                             ", " + std::to_string(r.bottom()) + ") outside (" +
                             std::to_string(area.right()) + ", " + std::to_string(area.bottom()) +
                             ")");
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

// Texts of a page that run into each other: two printed texts whose lines
// share most of their height and whose ink boxes come closer than `gap`
// points side by side (a heading that touches the next one, a name that
// runs into the next column).
inline std::vector<std::string> TextOverlapFaults(const std::vector<tv::RecordedPage>& pages,
                                                  double gap = 1.0) {
    std::vector<std::string> faults;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        std::vector<std::pair<QRectF, QString>> texts;
        for (const tv::PageOp& op : pages[n].ops)
            if (op.kind == tv::PageOp::Kind::Print && op.font.angle == 0)
                texts.emplace_back(QRectF(op.from, QSizeF(tv::TextWidthPt(op.font, op.text),
                                                          tv::TextHeightPt(op.font))),
                                   op.text);
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const QRectF& a = texts[i].first;
                const QRectF& b = texts[j].first;
                const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                if (shared < 0.5 * std::min(a.height(), b.height())) continue;
                if (a.right() + gap <= b.left() || b.right() + gap <= a.left()) continue;
                faults.push_back("page " + std::to_string(n + 1) + ": \"" +
                                 texts[i].second.toStdString() + "\" and \"" +
                                 texts[j].second.toStdString() + "\" run into each other");
            }
    }
    return faults;
}

}  // namespace tvtest

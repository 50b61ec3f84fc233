// The page checks every report test leans on: each must find the faults
// it is there for (an item past a margin, on the display list, as drawn
// and in the written PDF; neighbouring texts that read as one; a heading off centre)
// and pass a page laid out well.

#include "page_fit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "output/report/page_source.h"
#include "output/report/report_pdf.h"

namespace {

namespace fs = std::filesystem;

// One A4 portrait page drawn by `draw`.
template <class Draw>
std::vector<tv::RecordedPage> OnePage(Draw draw) {
    tv::RecordingSink sink;
    sink.setPageSize(QSizeF(tv::kA4WidthPt, tv::kA4HeightPt));
    draw(sink.newPage());
    sink.finish();
    return sink.takePages();
}

tv::FontSpec Font(double size) {
    tv::FontSpec f;
    f.pointSize = size;
    return f;
}

// A figure whose last digits run 7 points past the right margin (559 on
// A4 portrait) though well inside the printable area.
TEST(PageFit, ATextPastTheRightMarginIsAFaultOnThePageAndInThePdf) {
    const QString figure = QStringLiteral("1,234,567.89");
    const double width = tv::TextWidthPt(Font(10), figure);
    const auto past = OnePage(
        [&](tv::PageCanvas& c) { c.print(QPointF(559 + 7 - width, 100), Font(10), figure); });
    const auto inside =
        OnePage([&](tv::PageCanvas& c) { c.print(QPointF(559 - width, 100), Font(10), figure); });
    EXPECT_THAT(tvtest::PageFitFaults(past),
                ::testing::ElementsAre(::testing::HasSubstr("outside the margins")));
    EXPECT_THAT(tvtest::PageFitFaults(inside), ::testing::IsEmpty());
    // A report that keeps wider margins is held to them.
    EXPECT_THAT(tvtest::PageFitFaults(inside, {36, 72, 54, 72}), ::testing::SizeIs(1));

    // As a screen draws them.
    EXPECT_THAT(tvtest::DrawnMarginFaults(past), ::testing::SizeIs(1));
    EXPECT_THAT(tvtest::DrawnMarginFaults(inside), ::testing::IsEmpty());

    tvtest::TempDir dir;
    for (const auto& [pages, faults] : {std::pair{past, 1u}, std::pair{inside, 0u}}) {
        const fs::path pdf = dir.path() / ("page" + std::to_string(faults) + ".pdf");
        tv::RecordedPageSource source(pages);
        QString problem;
        ASSERT_TRUE(tv::SaveReportPdf(source, pdf, QStringLiteral("Check"), &problem))
            << problem.toStdString();
        const std::vector<std::string> found = tvtest::PdfMarginFaults(pdf);
        EXPECT_EQ(found.size(), faults) << ::testing::PrintToString(found);
        if (faults) {
            EXPECT_THAT(found.front(), ::testing::HasSubstr("1,234,567.89"));
        }
    }
}

// Two column headings a blank apart read as one phrase; a column's width
// of room between them does not.
TEST(PageFit, HeadingsCloserThanABlankAndAHalfRunIntoEachOther) {
    const tv::FontSpec bold = [] {
        tv::FontSpec f = Font(8);
        f.bold = true;
        return f;
    }();
    const double rate = tv::TextWidthPt(bold, QStringLiteral("Rate"));
    const double blank = tv::TextWidthPt(bold, QStringLiteral(" "));
    for (const auto& [gap, faults] : {std::pair{blank, 1u}, std::pair{2 * blank, 0u}}) {
        const auto pages = OnePage([&](tv::PageCanvas& c) {
            c.print(QPointF(100, 100), bold, QStringLiteral("Rate"));
            c.print(QPointF(100 + rate + gap, 100), bold, QStringLiteral("Gross To Date"));
        });
        EXPECT_EQ(tvtest::TextOverlapFaults(pages).size(), faults) << gap;
    }
    // Captions are checked where the canvas sets their ink: right-aligned
    // in their boxes, these two touch although their boxes do not.
    const auto captions = OnePage([&](tv::PageCanvas& c) {
        c.text(QRectF(100, 100, 48, 10), tv::TextAlign::Right, {8, true, false},
               QStringLiteral("Rate"));
        c.text(QRectF(149, 100, 40, 10), tv::TextAlign::Left, {8, true, false},
               QStringLiteral("Gross"));
    });
    EXPECT_THAT(tvtest::TextOverlapFaults(captions), ::testing::SizeIs(1));
}

TEST(PageFit, OffCentreMeasuresTheInkAgainstTheMiddleBetweenTheMargins) {
    const QString name = QStringLiteral("TV Demo Bakery Ltd");
    const double width = tv::TextWidthPt(Font(12), name);
    const auto pages = OnePage([&](tv::PageCanvas& c) {
        c.print(QPointF(tv::kA4WidthPt / 2 - width / 2 + 87, 40), Font(12), name);
    });
    ASSERT_TRUE(tvtest::OffCentre(pages[0], name).has_value());
    EXPECT_NEAR(*tvtest::OffCentre(pages[0], name), 87.0, 0.01);
    EXPECT_FALSE(tvtest::OffCentre(pages[0], QStringLiteral("Other")).has_value());
}

}  // namespace

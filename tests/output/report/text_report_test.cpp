// Text reports cut into pages: a page-break line ends its page there, a
// break on a page with no lines yet leaves no empty page, and each line
// knows the page it prints on.

#include "output/report/text_report.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>

namespace {

using namespace tv;
using Kind = TextReportLine::Kind;

// `lines` text lines "line n", with a page break before each line listed.
TextReport Report(int lines, std::vector<int> breaksBefore) {
    TextReport r;
    r.heading1 = "Demonstration Company Ltd";
    r.heading2 = "Payments";
    r.heading4 = "Line";
    for (int i = 1; i <= lines; ++i) {
        for (int b : breaksBefore)
            if (b == i) r.lines.push_back(TextReportLine::PageBreak());
        r.lines.push_back({Kind::Text, QStringLiteral("line %1").arg(i)});
    }
    for (int b : breaksBefore)
        if (b > lines) r.lines.push_back(TextReportLine::PageBreak());
    return r;
}

// The first detail line of each page ("" for a page without one).
std::vector<QString> FirstLines(const std::vector<RecordedPage>& pages) {
    std::vector<QString> out;
    for (const RecordedPage& page : pages) {
        QString first;
        for (const PageOp& op : page.ops)
            if (op.kind == PageOp::Kind::Print && op.text.startsWith("line")) {
                first = op.text;
                break;
            }
        out.push_back(first);
    }
    return out;
}

TEST(TextReport, APageBreakLineStartsANewPageAndNeverLeavesOneEmpty) {
    struct Case {
        const char* name;
        int lines;
        std::vector<int> breaks;
        std::vector<QString> firstLines;
    };
    const Case cases[] = {
        {"no break", 5, {}, {"line 1"}},
        {"one break", 5, {3}, {"line 1", "line 3"}},
        {"two breaks together", 5, {3, 3}, {"line 1", "line 3"}},
        {"a break first", 5, {1}, {"line 1"}},
        {"a break last", 5, {6}, {"line 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextReport r = Report(c.lines, c.breaks);
        const std::vector<RecordedPage> pages = TextReportPages(r, TextPageSetup{});
        EXPECT_EQ(FirstLines(pages), c.firstLines);
        // Every page starts with its headings, "Page n" among them.
        for (std::size_t p = 0; p < pages.size(); ++p)
            EXPECT_TRUE(pages[p].hasText(QStringLiteral("Page %1").arg(p + 1)));
    }
    // The page a break starts, as it prints.
    const std::vector<RecordedPage> pages = TextReportPages(Report(5, {3}), TextPageSetup{});
    QImage image(595, 842, QImage::Format_RGB32);
    image.setDotsPerMeterX(2835);  // 72 dots per inch: a dot a point
    image.setDotsPerMeterY(2835);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReplayPage(pages.at(1), painter);
    painter.end();
    const std::filesystem::path png(TV_REPORT_PNG_DIR);
    std::filesystem::create_directories(png);
    image.save(QString::fromStdString((png / "text_report_after_break.png").string()));
}

TEST(TextReport, LinesKnowThePageTheyPrintOnAcrossBreaksAndFullPages) {
    // Enough lines for two full pages, then a break and three more.
    const TextPageSetup setup;
    const TextReport plain = Report(400, {});
    const std::vector<RecordedPage> plainPages = TextReportPages(plain, setup);
    ASSERT_GE(plainPages.size(), 3u);
    const std::vector<int> plainAt = TextReportLinePages(plain, setup);
    // The line that opens page 2 says so; the one before it is on page 1.
    const QString second = FirstLines(plainPages)[1];
    const int opens = second.mid(5).toInt() - 1;  // its index
    EXPECT_EQ(plainAt[std::size_t(opens)], 2);
    EXPECT_EQ(plainAt[std::size_t(opens - 1)], 1);

    TextReport r = Report(3, {3});
    const std::vector<int> at = TextReportLinePages(r, setup);
    // line 1, line 2, the break, line 3
    EXPECT_EQ(at, (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(TextReportLinePages(Report(2, {3}), setup), (std::vector<int>{1, 1, 1}));
}

}  // namespace

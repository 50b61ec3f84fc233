// Long reports: the measures a layout takes of figures, pages that stay
// where they were laid out, and a PDF of many pages drawn in runs and
// joined, read back with the poppler tools as a reader would see it.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <fstream>
#include <iterator>

#include "common/test_support.h"
#include "listing_fixture.h"
#include "output/pdf_tools.h"
#include "output/report/pdf_files.h"
#include "output/report/report_pdf.h"
#include "output/report/text_metrics.h"

namespace {

using tv::Cell;
using tv::Money;
using tv::Row;

// Figures are measured by adding up their characters; whatever path the
// measure takes, it must be what the whole line measures when it is set.
TEST(LongReport, FiguresMeasureAsTheWholeLineSet) {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(static_cast<int>(720 / 0.0254 + 0.5));
    device.setDotsPerMeterY(static_cast<int>(720 / 0.0254 + 0.5));
    tv::FontSpec small;
    small.pointSize = 7;
    tv::FontSpec bold;
    bold.pointSize = 9;
    bold.bold = true;
    tv::FontSpec mono;
    mono.family = QStringLiteral("Courier New");
    tv::FontSpec serif;
    serif.family = QStringLiteral("Times New Roman");
    serif.pointSize = 12.5;
    serif.italic = true;
    const QString texts[] = {"0.00",       "1,234,567.89",
                             "-40,560.01", "03/01/25",
                             "(12.50)",    "12:30",
                             "7 %",        "+1",
                             "A1 52",      "Net 1,000.00",
                             "ffi 10",     "",
                             "  1 1  ",    "1/1/2025 - 31/12/2025"};
    for (const tv::FontSpec& font : {small, bold, mono, serif}) {
        const QFontMetricsF metrics(tv::ReportFont(font), &device);
        for (const QString& text : texts) {
            SCOPED_TRACE((font.family + ' ' + QString::number(font.pointSize) + " \"" + text + '"')
                             .toStdString());
            // Measured twice: the second comes from what the first learned.
            for (int pass = 0; pass < 2; ++pass)
                EXPECT_EQ(tv::TextWidthPt(font, text),
                          metrics.horizontalAdvance(text) * (72.0 / 720.0));
        }
    }
}

TEST(LongReport, APageStaysWhereItWasLaidOutWhileLaterPagesAreLaidOut) {
    std::vector<Row> rows;
    for (int n = 0; n < 3000; ++n)
        rows.push_back({Cell(QStringLiteral("Stores")), Cell(QStringLiteral("Employee %1").arg(n)),
                        Cell(Money::fromCents(100 + n)), Cell(std::int64_t{n}),
                        Cell(tv::Date::fromYmd(2025, 1, 6))});
    tv::BandedReport report(tvtest::ListingDef(), rows, tvtest::ListingContext());
    const tv::RecordedPage* first = report.page(1);
    ASSERT_NE(first, nullptr);
    const QString firstText = first->allText();
    ASSERT_GT(report.pageCount(), 50);
    EXPECT_EQ(report.page(1), first);
    EXPECT_EQ(first->allText(), firstText);
}

// A page of its own: its number in words a reader can find, an amount
// and a rule, on letter paper or, every hundredth, A4 landscape.
tv::RecordedPage NumberedPage(int n) {
    tv::RecordedPage page;
    if (n % 100 == 0) page.size = QSizeF(842, 595);
    tv::PageOp title;
    title.kind = tv::PageOp::Kind::Print;
    title.from = QPointF(72, 72);
    title.font.pointSize = 12;
    title.text = QStringLiteral("Statement %1 of the year").arg(n);
    page.ops.push_back(title);
    tv::PageOp amount = title;
    amount.from = QPointF(72, 100);
    amount.font.family = QStringLiteral("Courier New");
    amount.text = QStringLiteral("%1.%2").arg(1000 + n).arg(n % 100, 2, 10, QLatin1Char('0'));
    page.ops.push_back(amount);
    tv::PageOp rule;
    rule.kind = tv::PageOp::Kind::Rule;
    rule.from = QPointF(72, 120);
    rule.to = QPointF(300, 120);
    rule.width = 0.5;
    page.ops.push_back(rule);
    return page;
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PageText(const std::filesystem::path& pdf, int page) {
    const QString n = QString::number(page);
    return tvtest::RunTool("pdftotext", {"-f", n, "-l", n, tvtest::Q(pdf), "-"}).out;
}

// Enough pages for several runs: every page in its place with its own
// size, the title kept, the document whole to qpdf; and a range of the
// same source drawn in one run agrees page for page.
TEST(LongReport, ALongPdfIsDrawnInRunsAndJoinedInOrder) {
    if (tvtest::RunTool("pdftotext", {"-v"}).exitCode != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    constexpr int kPages = 1234;
    std::vector<tv::RecordedPage> pages;
    for (int n = 1; n <= kPages; ++n) pages.push_back(NumberedPage(n));
    tv::RecordedPageSource source(std::move(pages));
    tvtest::TempDir dir;
    const auto whole = dir / "whole.pdf";
    const auto part = dir / "part.pdf";
    QString problem;
    ASSERT_TRUE(tv::SaveReportPdf(source, whole, QStringLiteral("Year-end Statements"), &problem))
        << problem.toStdString();
    ASSERT_TRUE(tv::SaveReportPdf(source, part, QStringLiteral("Part"), &problem, {240, 260}))
        << problem.toStdString();

    const std::string bytes = ReadFileBytes(whole);
    EXPECT_EQ(tv::PdfPageCount(bytes), kPages);
    EXPECT_EQ(tvtest::RunTool("qpdf", {"--check", tvtest::Q(whole)}).exitCode, 0);
    const std::string info = tvtest::PdfInfo(whole).out;
    EXPECT_NE(info.find("Year-end Statements"), std::string::npos) << info;
    EXPECT_NE(info.find("Tallyvane Payroll"), std::string::npos) << info;
    for (int n : {1, 2, 247, 248, 249, 250, 617, 618, 900, 1233, kPages}) {
        SCOPED_TRACE(n);
        const std::string text = PageText(whole, n);
        EXPECT_NE(text.find("Statement " + std::to_string(n) + " of the year"), std::string::npos)
            << text;
        const std::string size = tvtest::RunTool("pdfinfo", {"-f", QString::number(n), "-l",
                                                             QString::number(n), tvtest::Q(whole)})
                                     .out;
        EXPECT_NE(size.find(n % 100 == 0 ? "842 x 595" : "612 x 792"), std::string::npos) << size;
    }
    for (int n = 240; n <= 260; ++n) EXPECT_EQ(PageText(part, n - 239), PageText(whole, n)) << n;
}

}  // namespace

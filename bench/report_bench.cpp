// The banded report layer: a 10,000-row listing laid out and written as a
// PDF (target: under 2 s), and page 1 of a 5,000-row report with a group
// per employee and sub-detail lines laid out on demand, as the preview
// asks for it (target: under 0.5 s).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <cstdlib>

#include "output/report/banded_report.h"
#include "output/report/report_pdf.h"

namespace {

using tv::Cell;
using tv::FieldSource;
using tv::Money;
using tv::Row;
using tv::TextAlign;

// Fills one band field at horizontal offset x with the given width; column picks the row cell for
// Column and Sum sources, the calls below pass 0 for the other sources, and text is given only
// with Literal labels.
tv::BandField Field(FieldSource source, int column, double x, double width,
                    TextAlign align = TextAlign::Left, QString text = {}) {
    tv::BandField f;
    f.source = source;
    f.column = column;
    f.x = x;
    f.width = width;
    f.align = align;
    f.text = std::move(text);
    return f;
}

// The column header, detail and group footer share the same offsets and widths (No. at 0, Name at
// 60, Gross at 260, Tax at 360), so headings, values and group sums line up; the detail reads
// cells 0 to 3 of each row.
tv::BandedReportDef Listing() {
    tv::BandedReportDef def;
    def.pageHeader.height = 18;
    def.pageHeader.fields = {Field(FieldSource::CompanyName, 0, 0, 300),
                             Field(FieldSource::PrintedAt, 0, 340, 200, TextAlign::Right)};
    def.columnHeader.height = 16;
    def.columnHeader.shade = qRgb(225, 225, 225);
    def.columnHeader.fields = {Field(FieldSource::Literal, 0, 0, 60, TextAlign::Left, "No."),
                               Field(FieldSource::Literal, 0, 60, 200, TextAlign::Left, "Name"),
                               Field(FieldSource::Literal, 0, 260, 100, TextAlign::Right, "Gross"),
                               Field(FieldSource::Literal, 0, 360, 100, TextAlign::Right, "Tax")};
    // Groups on cell 4, the zero-padded group label that Rows builds, and the footer sums cells 2
    // and 3, gross and tax, for each group.
    tv::GroupLevel dept;
    dept.keyColumn = 4;
    dept.header.height = 16;
    dept.header.keepWithNext = true;
    dept.header.fields = {Field(FieldSource::Column, 4, 0, 300)};
    dept.footer.height = 16;
    dept.footer.fields = {Field(FieldSource::Sum, 2, 260, 100, TextAlign::Right),
                          Field(FieldSource::Sum, 3, 360, 100, TextAlign::Right)};
    def.groups = {dept};
    def.detail.height = 13;
    def.detail.fields = {Field(FieldSource::Column, 0, 0, 60),
                         Field(FieldSource::Column, 1, 60, 200),
                         Field(FieldSource::Column, 2, 260, 100, TextAlign::Right),
                         Field(FieldSource::Column, 3, 360, 100, TextAlign::Right)};
    def.detail.fields[2].mask = "#,##0.00;;#,##0.00";
    def.pageFooter.height = 14;
    def.pageFooter.fields = {Field(FieldSource::PageNumber, 0, 0, 540, TextAlign::Center)};
    def.summary.height = 18;
    def.summary.fields = {Field(FieldSource::Sum, 2, 260, 100, TextAlign::Right),
                          Field(FieldSource::Count, 0, 360, 100, TextAlign::Right)};
    return def;
}

// Each row holds a number from 1, a name, gross of 50,000 cents plus 7 per row, tax of 9,000 cents
// plus 1 per row, and a group label; with perGroup 25, rows 0 to 24 get Group 00000 and row 30
// gets Group 00001. perGroup must not be zero.
std::vector<Row> Rows(int count, int perGroup) {
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back({Cell(std::int64_t{i + 1}), Cell(QString("Employee %1").arg(i + 1)),
                        Cell(Money::fromCents(50000 + i * 7)), Cell(Money::fromCents(9000 + i)),
                        Cell(QString("Group %1").arg(i / perGroup, 5, 10, QChar('0')))});
    return rows;
}

// A fixed date and time, rather than the current one, keeps the report input the same in every
// run.
const tv::ReportContext kContext{"Bench Company Ltd", QDateTime(QDate(2025, 6, 1), QTime(8, 0))};

// Rows are built once outside the loop, so each iteration times layout and the PDF write into an
// in-memory buffer; 10,000 rows at 25 per group make 400 groups.
void BM_ListingOf10000RowsToPdf(benchmark::State& state) {
    const std::vector<Row> rows = Rows(10000, 25);
    for (auto _ : state) {
        tv::BandedReport report(Listing(), rows, kContext);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!tv::WriteReportPdf(report, buffer, "Listing")) state.SkipWithError("no PDF");
        // The counters are overwritten each iteration, so the last run's page count and size are
        // reported.
        state.counters["pages"] = report.pageCount();
        state.counters["kB"] = static_cast<double>(buffer.size()) / 1024;
    }
}

// perGroup 1 gives each of the 5,000 rows its own group, and subRows yields three lines per row,
// Employee 1 week 1 to week 3 for the first; only page 1 is asked for.
void BM_FirstPageOf5000RowReport(benchmark::State& state) {
    const std::vector<Row> rows = Rows(5000, 1);
    tv::BandedReportDef def = Listing();
    def.subDetail.height = 12;
    def.subDetail.fields = {Field(FieldSource::Column, 0, 80, 300)};
    def.subRows = [](const Row& row) {
        std::vector<Row> lines;
        for (int w = 1; w <= 3; ++w)
            lines.push_back({Cell(std::get<QString>(row[1]) + QString(" week %1").arg(w))});
        return lines;
    };
    for (auto _ : state) {
        tv::BandedReport report(def, rows, kContext);
        benchmark::DoNotOptimize(report.page(1));
    }
}

BENCHMARK(BM_ListingOf10000RowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstPageOf5000RowReport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The offscreen platform is set only when the caller chose none, and before QGuiApplication is
// built, since the application picks its platform when constructed; this lets the PDF benchmark
// run without a display.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

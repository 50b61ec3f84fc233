// The year-end statements of 5,000 employees, one page each, from their
// figures to one PDF file: rows built, every page laid out and written
// (target: under 10 s).  The layout alone beside it.  A run of 200
// statements is there for instruction counts under callgrind; with
// TVBENCH_STATEMENTS_PDF set, each written PDF is kept under that folder
// (statements-<count>.pdf) so that two builds can be compared.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "generated_company.h"
#include "output/report/page_source.h"
#include "output/report/report_pdf.h"
#include "output/reports/employee_statements.h"

namespace {

// Builds count year-end figure sets. Gross rises by one cent per employee. Every seventh employee
// carries a p45Pay of 10,500, and that amount is added into the USC gross. Example: for n = 7,
// gross is 40,560.07 and uscGross is 51,060.07.
std::vector<tv::YearEndFigures> Figures(int count) {
    std::vector<tv::YearEndFigures> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        tv::YearEndFigures f;
        f.empNo = n;
        f.firstName = "Employee";
        f.surname = QString::number(n);
        f.ppsn = "1234567T";
        f.employmentId = "E" + QString::number(n);
        f.address[0] = "14 Strand Road";
        f.address[1] = "Ballincollig";
        // address[2] is left empty.
        f.address[3] = "CORK P31 X1Y2";
        f.payFreq = "0";
        f.taxBasis = "0";
        f.grossPay = tv::Money::fromCents(4056000 + n);
        f.taxablePay = f.grossPay;
        f.taxPaid = tv::Money::fromCents(411164);
        f.p45Pay = n % 7 == 0 ? tv::Money::fromEuros(10500) : tv::Money();
        f.uscGross = f.grossPay + f.p45Pay;
        f.uscPaid = tv::Money::fromCents(76280);
        f.thisUscGross = f.grossPay;
        f.thisUscPaid = f.uscPaid;
        f.prsiGross = f.grossPay;
        f.eePrsi = tv::Money::fromCents(167310);
        f.totPrsi = tv::Money::fromCents(620568);
        f.insurableWeeks = 52;
        f.prsiClasses = "A1 52";
        f.annTaxCredit = tv::Money::fromEuros(4000);
        f.annCutOff = tv::Money::fromEuros(44000);
        list.push_back(std::move(f));
    }
    return list;
}

// The employer and print time are fixed, so every run lays out the same pages.
const tv::StatementEmployer kEmployer{"8123456CH", "Bench Company Ltd"};
const QDateTime kPrinted(QDate(2025, 12, 31), QTime(9, 30));

void BM_StatementsToOnePdf(benchmark::State& state) {
    // The argument is the number of statements: 5,000, 1,000 or 200.
    const int count = static_cast<int>(state.range(0));
    const auto figures = Figures(count);
    // BenchRoot makes a fresh temporary folder. The PDF is rewritten there on each iteration, and
    // the folder is removed after the run.
    const std::filesystem::path file = tvbench::BenchRoot("statements") / "statements.pdf";
    for (auto _ : state) {
        // Row building, layout and PDF writing all happen inside the timed loop.
        const std::vector<tv::Row> rows = tv::BuildStatementRows(figures);
        tv::BandedReport report(tv::StatementReportDef(kEmployer, kPrinted), rows, {});
        QString problem;
        // A failed save marks the run as errored, with the writer's reason as the message.
        if (!tv::SaveReportPdf(report, file, "Employee Statements", &problem))
            state.SkipWithError(problem.toStdString().c_str());
        state.counters["pages"] = report.pageCount();
        // File size in megabytes of 1e6 bytes each.
        state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    }
    if (const char* keep = std::getenv("TVBENCH_STATEMENTS_PDF")) {
        const std::filesystem::path folder(keep);
        std::filesystem::create_directories(folder);
        // The count in the name keeps the 5,000, 1,000 and 200 runs apart in one folder. An
        // earlier copy of the same size is overwritten.
        std::filesystem::copy_file(file, folder / ("statements-" + std::to_string(count) + ".pdf"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove_all(file.parent_path());
}
// Each size is run for exactly one iteration, largest first.
BENCHMARK(BM_StatementsToOnePdf)
    ->Arg(5000)
    ->Arg(1000)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same row building and layout without writing a PDF, so comparing it with the 5,000 run
// separates layout time from writing time.
void BM_StatementsOf5000Layout(benchmark::State& state) {
    const auto figures = Figures(5000);
    for (auto _ : state) {
        const std::vector<tv::Row> rows = tv::BuildStatementRows(figures);
        tv::BandedReport report(tv::StatementReportDef(kEmployer, kPrinted), rows, {});
        benchmark::DoNotOptimize(report.pageCount());
    }
}
BENCHMARK(BM_StatementsOf5000Layout)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Sets the offscreen platform unconditionally, replacing any value the caller chose.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

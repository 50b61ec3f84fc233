// The preview's first page of the tax deduction cards of 5,000 employees
// with a year of weekly payments each: the card rows are built and page 1
// laid out alone, which builds only the payment lines it shows (target:
// under 0.5 s); the whole report's layout beside it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "output/report/page_source.h"
#include "output/reports/tax_cards.h"

namespace {

std::vector<tv::TaxCardEmployee> Employees(int count, int weeks) {
    std::vector<tv::TaxCardEmployee> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        tv::TaxCardEmployee e;
        e.empNo = n;
        e.firstName = "Employee";
        e.lastName = QString::number(n);
        e.taxBasis = "C";
        e.payPeriod = "W";
        e.annualTaxCredit = tv::Money::fromEuros(4000);
        e.annualCutOff = tv::Money::fromEuros(44000);
        for (int w = 1; w <= weeks; ++w) {
            tv::TaxCardPayment p;
            p.week = w;
            p.payDate = tv::Date::fromYmd(2025, 1, 3).addDays(7 * (w - 1));
            p.gross = tv::Money::fromCents(78000 + n);
            p.gpToDate = p.gross * w;
            p.tax = tv::Money::fromCents(7907);
            p.netPay = tv::Money::fromCents(65428);
            p.actualPay = p.netPay;
            e.payments.push_back(p);
        }
        list.push_back(std::move(e));
    }
    return list;
}

void BM_TaxCardsFirstPage(benchmark::State& state) {
    const auto employees = Employees(5000, 52);
    for (auto _ : state) {
        const std::vector<tv::Row> rows = tv::BuildTaxCardRows(employees);
        tv::BandedReport report(
            tv::TaxCardReportDef("Bench Ltd", tv::Date::fromYmd(2025, 3, 1), employees), rows, {});
        benchmark::DoNotOptimize(report.page(1));
    }
}
BENCHMARK(BM_TaxCardsFirstPage)->Unit(benchmark::kMillisecond);

void BM_TaxCardsWholeReport(benchmark::State& state) {
    const auto employees = Employees(5000, 52);
    for (auto _ : state) {
        const std::vector<tv::Row> rows = tv::BuildTaxCardRows(employees);
        tv::BandedReport report(
            tv::TaxCardReportDef("Bench Ltd", tv::Date::fromYmd(2025, 3, 1), employees), rows, {});
        benchmark::DoNotOptimize(report.pageCount());
    }
}
BENCHMARK(BM_TaxCardsWholeReport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

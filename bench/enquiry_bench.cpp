// The payments enquiry over a company of 5,000 weekly employees paid for
// a full year (260,000 payments), the table written straight through the
// engine: opening the book, a range with a sort on an indexed column (the
// index walked within the range's scope), a range on weeks sorted by net
// pay descending, the whole year sorted by net pay, and the cells of a
// screenful of rows.  Targets on the build machine: open under 1 s, a
// range plus sort under 1 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>

#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/company_session.h"
#include "output/enquiry/enquiry_view.h"
#include "platform/values/text.h"

namespace {

namespace fs = std::filesystem;
using tv::Money;
using tv::xbase::Cursor;

// 5,000 employees × 52 weeks = 260,000 payment rows.
constexpr int kEmployees = 5000;
constexpr int kWeeks = 52;

tv::CompanySession& Session() {
    static tv::CompanySession session;
    return session;
}

// The static bool only makes the lambda run once. The first call builds the company, and every
// call returns the session's payroll data.
tv::xbase::Database& Db() {
    static const bool made = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("tv_enquiry_bench_" + std::to_string(getpid()));
        fs::create_directories(dir);
        Session().SetDataPath(dir);
        tv::xbase::Database& db = Session().PayrollData();
        for (const tv::CatalogueTable& table : tv::CompanyCatalogue())
            tv::CreateCatalogueTable(db, table, false);
        tv::xbase::Transaction group = db.beginTransaction();
        Cursor emp = db.cursor("EMPLOYEE");
        for (int n = 1; n <= kEmployees; ++n) {
            emp.append();
            emp.setInt("EMPNO", n);
            emp.setString("FNAME", "First" + std::to_string(n));
            emp.setString("LNAME", "Last" + std::to_string(kEmployees - n));
            // Departments are D0 to D6, by employee number modulo 7.
            emp.setString("DEPT", "D" + std::to_string(n % 7));
            emp.post();
        }
        Cursor pay = db.cursor("PAYMENT");
        for (int week = 1; week <= kWeeks; ++week) {
            // Week 1 is paid on 3 January 2025 and each later week seven days on. Week 52 falls
            // 357 days later, on 26 December.
            const tv::Date paid = tv::Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
            for (int n = 1; n <= kEmployees; ++n) {
                pay.append();
                pay.setInt("EMPNO", n);
                pay.setInt("WEEKNO", week);
                pay.setDate("PAYDATE", paid);
                pay.setString("PAYTYPE", "W");
                pay.setString("PayNdx", "01");
                // Gross is 400.00 plus a spread below 900.00. For employee 1 in week 1: 40000 +
                // (37 + 11) % 90000 = 40,048 cents.
                const Money gross = Money::fromCents(40000 + (n * 37 + week * 11) % 90000);
                // Every 97th payment is a refund week.
                const Money tax = (n + week) % 97 == 0 ? Money::fromCents(-(n % 5000) - 100)
                                                       : Money::fromCents(gross.units() / 1250);
                pay.setMoney("GROSS_PAY", gross);
                pay.setMoney("TAXPDPER", tax);
                pay.setMoney("NETPAYPER", gross - tax);
                pay.setInt("INSWEEKS", 1);
                pay.setString("PRSICLASS", "A1");
                pay.post();
            }
        }
        group.commit();
        return true;
    }();
    (void)made;
    return Session().PayrollData();
}

// Finds a column by name, ignoring case. An unknown name falls back to column 0.
int Col(const tv::EnquiryLayout& l, std::string_view name) {
    for (int i = 0; i < l.size(); ++i)
        if (tv::SameNameIgnoringCase(l.at(i).name, name)) return i;
    return 0;
}

void BM_OpenPaymentsBook(benchmark::State& state) {
    tv::xbase::Database& db = Db();
    for (auto _ : state) {
        // Each iteration opens a new view over the whole payments table. The counter records how
        // many rows it holds.
        tv::EnquiryView view(db, 6);
        state.counters["rows"] = double(view.rowCount());
    }
}

void BM_RangeAndSortOnEmployeeNumber(benchmark::State& state) {
    tv::EnquiryView view(Db(), 6);
    tv::EnquiryLayout& l = view.layout();
    const int emp = Col(l, "EMPNO");
    (void)l.setRange(emp, "1000", "1499", false);
    // The sort is by employee number, then by week within each employee.
    l.addToSort(emp);
    l.addToSort(Col(l, "WEEKNO"));
    for (auto _ : state) {
        view.refresh();
        state.counters["rows"] = double(view.rowCount());
    }
    // An empty tagUsed means the refresh walked no index for the range, and the bench is reported
    // as an error.
    if (view.tagUsed().empty()) state.SkipWithError("no index walked");
}

void BM_RangeOnWeeksSortNetDescending(benchmark::State& state) {
    tv::EnquiryView view(Db(), 6);
    tv::EnquiryLayout& l = view.layout();
    (void)l.setRange(Col(l, "WEEKNO"), "10", "20", false);
    const int net = Col(l, "NETPAYPER");
    l.addToSort(net);
    l.addToSort(net);
    for (auto _ : state) {
        view.refresh();
        state.counters["rows"] = double(view.rowCount());
    }
}

// With no range, every refresh sorts all 260,000 rows by net pay.
void BM_WholeYearSortedByNetPay(benchmark::State& state) {
    tv::EnquiryView view(Db(), 6);
    view.layout().addToSort(Col(view.layout(), "NETPAYPER"));
    for (auto _ : state) {
        view.refresh();
        state.counters["rows"] = double(view.rowCount());
    }
}

void BM_ScreenfulOfCells(benchmark::State& state) {
    tv::EnquiryView view(Db(), 6);
    view.layout().addToSort(Col(view.layout(), "NETPAYPER"));
    // Sorted once before timing, so the loop measures only cell text: 40 rows from row 100,000,
    // across every column.
    view.refresh();
    for (auto _ : state)
        for (std::size_t r = 100000; r < 100040; ++r)
            for (int c = 0; c < view.layout().size(); ++c)
                benchmark::DoNotOptimize(view.text(r, c));
}

// Fixed iteration counts. The company is built by the first Db call, before the first timed loop
// starts.
BENCHMARK(BM_OpenPaymentsBook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RangeAndSortOnEmployeeNumber)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RangeOnWeeksSortNetDescending)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholeYearSortedByNetPay)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScreenfulOfCells)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The folder is read before the data path is cleared, because clearing it loses the path. An
    // empty path skips the removal.
    const fs::path folder = Session().DataPath();
    Session().Data().CloseFiles();
    Session().SetDataPath({});
    if (!folder.empty()) fs::remove_all(folder);
    return 0;
}

// Timings of the time sheets of a weekly run on a company of 5,000 weekly
// employees, each with one automatic rate and a payment history: loading
// the time-sheet list, and "Auto Add Time Sheets" making every main sheet
// with its line, totals and preview in one write group.
// Targets on the build machine: list under 0.5 s, auto-add under 3 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/company_session.h"
#include "payrun/timesheet_controller.h"
#include "platform/prompts.h"

namespace {

// The bench's company session, as the program has one.
tv::CompanySession& Session() {
    // A function-local static, so both benches and main share one session built on first use.
    static tv::CompanySession session;
    return session;
}

namespace fs = std::filesystem;
using tv::xbase::Cursor;

// Nine payments per employee, weeks 1 to 9, which makes 45,000 PAYMENT rows.
constexpr int kEmployees = 5000;
constexpr int kPayments = 9;
const tv::PayRunSpec kRun{0, 10, 3, tv::Date::fromYmd(2025, 3, 7)};

// Always reached through the session, so it opens the data under whatever path CompanyFolder set.
tv::xbase::Database& Db() {
    return Session().PayrollData();
}

fs::path CompanyFolder() {
    // The lambda runs once per process. It builds the company and caches the folder for later
    // calls, including the one in main's cleanup.
    static const fs::path folder = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("tv_payrun_bench_" + std::to_string(getpid()));
        fs::create_directories(dir);
        Session().SetDataPath(dir);
        tv::xbase::Database& db = Db();
        for (const tv::CatalogueTable& table : tv::CompanyCatalogue())
            tv::CreateCatalogueTable(db, table, false);
        tv::xbase::Transaction group = db.beginTransaction();
        // A single rate named "Basic Pay". Every employee's AUTORATE names it, so auto-add finds a
        // rate for each employee.
        Cursor rates = db.cursor("RATES1");
        rates.append();
        rates.setString("DESC", "Basic Pay");
        rates.setMoney("RATE", tv::Money::fromEuros(1));
        rates.setString("RATETYPE", "M");
        rates.setBool("TAXABLE", true);
        rates.setString("RateCode", "0001");
        rates.post();
        Cursor emp = db.cursor("EMPLOYEE");
        Cursor ded = db.cursor("DEDUCTION");
        Cursor hist = db.cursor("EMPHIST");
        Cursor pay = db.cursor("PAYMENT");
        for (int n = 1; n <= kEmployees; ++n) {
            emp.append();
            emp.setInt("EMPNO", n);
            emp.setString("FNAME", "First" + std::to_string(n));
            emp.setString("LNAME", "Last" + std::to_string(kEmployees - n));
            emp.setString("RSINO", "1234567T");
            emp.setString("PAYPERIOD", "W");
            emp.setString("TAXBASIS", "C");
            emp.setMoney("ATAXCREDIT", tv::Money::fromEuros(4000));
            emp.setMoney("ACUTOFF1", tv::Money::fromEuros(44000));
            emp.setMoney("USCRATE1", tv::Money::fromCents(50));
            emp.setMoney("USCRATE2", tv::Money::fromEuros(2));
            emp.setMoney("USCRATE3", tv::Money::fromEuros(3));
            emp.setMoney("USCRATE4", tv::Money::fromEuros(8));
            emp.setMoney("AUCUTOF1", tv::Money::fromEuros(12012));
            emp.setMoney("AUCUTOF2", tv::Money::fromEuros(27382));
            emp.setMoney("AUCUTOF3", tv::Money::fromEuros(70044));
            // The auto-add fields: basic pay, the rate's name, units and AUTOUPD. LASTPROC of 9
            // matches the nine payment rows written below.
            emp.setMoney("BASICPAY", tv::Money::fromEuros(800));
            emp.setString("AUTORATE", "Basic Pay");
            emp.setMoney("UNITS", tv::Money::fromEuros(1));
            emp.setBool("AUTOUPD", true);
            emp.setInt("LASTPROC", kPayments);
            emp.setString("EXT_PRSI", "N");
            emp.post();
            ded.append();
            ded.setInt("EMPNO", n);
            ded.post();
            hist.append();
            hist.setInt("EMPNO", n);
            hist.post();
            // The payment history covers weeks 1 to 9, one row per week per employee.
            for (int w = 1; w <= kPayments; ++w) {
                pay.append();
                pay.setInt("EMPNO", n);
                pay.setInt("WEEKNO", w);
                pay.setString("PayNdx", "01");
                pay.setString("PAYTYPE", "W");
                pay.setMoney("GROSS_PAY", tv::Money::fromEuros(800));
                pay.post();
            }
        }
        group.commit();
        // All tables are closed after the commit, so the benches start from closed files.
        db.closeAll();
        return dir;
    }();
    return folder;
}

// Removes the sheets the last auto-add made.
void RemoveSheets() {
    // Every deletion from both tables happens in one write group.
    tv::xbase::Transaction group = Db().beginTransaction();
    for (const char* table : {"WEEKLY", "GROSS"}) {
        Cursor c = Db().cursor(table);
        std::vector<std::uint32_t> rows;
        // Record numbers are collected first and deleted in a second pass, so no deletion happens
        // while the cursor is still walking the table.
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) rows.push_back(c.recNo());
        for (std::uint32_t r : rows)
            if (c.go(r)) c.deleteRecord();
    }
    group.commit();
}

void BM_LoadTimeSheetList(benchmark::State& state) {
    // The first call builds the company before the timed loop.
    CompanyFolder();
    for (auto _ : state) {
        // A new controller on each iteration, so every iteration loads the list from scratch.
        tv::TimeSheetController sheets(Db(), kRun, tv::CurrentPrompter());
        sheets.loadEmployeeList();
        benchmark::DoNotOptimize(sheets.list().rowCount());
    }
}
BENCHMARK(BM_LoadTimeSheetList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutoAddTimeSheets(benchmark::State& state) {
    CompanyFolder();
    int made = 0;
    for (auto _ : state) {
        // Clearing the sheets and loading the list are left out of the timing. Each iteration
        // starts with no sheets; on the first iteration there is nothing to remove.
        state.PauseTiming();
        RemoveSheets();
        tv::TimeSheetController sheets(Db(), kRun, tv::CurrentPrompter());
        sheets.loadEmployeeList();
        state.ResumeTiming();
        made = sheets.autoAddTimeSheets();
    }
    // The number of sheets the last auto-add made; 5,000 when every employee got one.
    state.counters["sheets"] = made;
}
// Three iterations only, each preceded by a full removal of the sheets.
BENCHMARK(BM_AutoAddTimeSheets)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Auto-add writes an audit row; nothing here may ask a question.
    tv::ScriptedPrompter prompter;
    // The scripted prompter stays installed until scope is destroyed at the end of main.
    tv::ScopedPrompter scope(prompter);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Files are closed and the path cleared before the cached folder is removed.
    Session().Data().CloseFiles();
    Session().SetDataPath({});
    fs::remove_all(CompanyFolder());
    return 0;
}

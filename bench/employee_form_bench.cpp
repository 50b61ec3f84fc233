// Timings of the employee form on a company of 5,000 employees, each with
// its deduction and history rows, twelve payments and two holidays:
// opening the form on the first employee, and moving to the next one.
// Targets on the build machine: open under 300 ms, move under 20 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/company_session.h"
#include "data/data_module.h"
#include "platform/prompts.h"
#include "rules/identifiers.h"
#include "ui/employees/employee_form.h"

namespace {

namespace fs = std::filesystem;
using tv::xbase::Cursor;

// 5,000 employees with twelve payment rows each, which makes 60,000 PAYMENT rows.
constexpr int kEmployees = 5000;
constexpr int kPayments = 12;

// The bench's company session, as the program has one.
tv::CompanySession& Session() {
    // A function-local static, so the first caller builds it and both benches and main share the
    // same session.
    static tv::CompanySession session;
    return session;
}

// The lambda runs on the first call only. It builds the whole company and caches the folder. Later
// calls, including the one in main's cleanup, return the same path without rebuilding.
fs::path CompanyFolder() {
    static const fs::path folder = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("tv_employee_bench_" + std::to_string(getpid()));
        fs::create_directories(dir);
        Session().Data().SetDataPath(dir);
        tv::xbase::Database& db = Session().Data().PayrollData();
        for (const tv::CatalogueTable& table : tv::CompanyCatalogue())
            tv::CreateCatalogueTable(db, table, false);
        // All rows go into one write group, which is committed once after the last employee.
        tv::xbase::Transaction group = db.beginTransaction();
        Cursor account = db.cursor("ACCOUNT");
        account.append();
        // The next free employee number is one past the last generated: 5,001.
        account.setInt("NEXTEMP", kEmployees + 1);
        account.post();
        Cursor emp = db.cursor("EMPLOYEE");
        Cursor ded = db.cursor("DEDUCTION");
        Cursor hist = db.cursor("EMPHIST");
        Cursor pay = db.cursor("PAYMENT");
        Cursor hols = db.cursor("HOLS");
        int recId = 1;
        for (int n = 1; n <= kEmployees; ++n) {
            emp.append();
            emp.setInt("EMPNO", n);
            emp.setString("FNAME", "First" + std::to_string(n));
            // Surnames run opposite to employee numbers (employee 1 is Last4999, employee 5000 is
            // Last0), so an order by surname differs from an order by number.
            emp.setString("LNAME", "Last" + std::to_string(kEmployees - n));
            emp.setString("RSINO", tv::PPSNFromNumber(1000000 + n));
            emp.setString("EMPL_ID", "TV01");
            emp.setString("TAXBASIS", "C");
            emp.setString("IBAN", "IE29AIBK93115212345678");
            emp.setString("BIC", "AIBKIE2D");
            emp.post();
            ded.append();
            ded.setInt("EMPNO", n);
            ded.post();
            hist.append();
            hist.setInt("EMPNO", n);
            hist.post();
            for (int w = 1; w <= kPayments; ++w) {
                pay.append();
                pay.setInt("EMPNO", n);
                pay.setInt("WEEKNO", w);
                pay.setString("PayNdx", "01");
                pay.setMoney("GROSS_PAY", tv::Money::fromEuros(800));
                pay.post();
            }
            // Two holiday rows per employee, on 17 and 18 March. RECID keeps counting across
            // employees, from 1 up to 10,000.
            for (int d = 0; d < 2; ++d) {
                hols.append();
                hols.setInt("RECID", recId++);
                hols.setInt("EMPNO", n);
                hols.setDate("DATE", tv::Date::fromYmd(2025, 3, 17 + d));
                hols.setString("HOLTYPE", "A");
                hols.setString("PAID", "Y");
                hols.post();
            }
        }
        group.commit();
        // The tables are closed once the build is committed, so each timed form starts from closed
        // tables.
        db.closeAll();
        return dir;
    }();
    return folder;
}

void BM_OpenEmployeeForm(benchmark::State& state) {
    // The first call builds the company here, before the timed loop begins.
    CompanyFolder();
    for (auto _ : state) {
        // Each iteration constructs and shows a fresh form, so the time covers opening on the
        // first employee. Reading empNo keeps the work from being optimized away.
        tv::TfrmEmployee form(Session().Data().PayrollData(), false);
        form.FormShow(0);
        benchmark::DoNotOptimize(form.controller().empNo());
    }
}
BENCHMARK(BM_OpenEmployeeForm)->Unit(benchmark::kMillisecond);

void BM_MoveToNextEmployee(benchmark::State& state) {
    CompanyFolder();
    // The form is opened once, outside the loop, so only the moves are timed.
    tv::TfrmEmployee form(Session().Data().PayrollData(), false);
    form.FormShow(0);
    for (auto _ : state) {
        // At the last employee it jumps back to the first before moving on. Every iteration is
        // then a real move: the walk goes 1, 2, … 4999, then first and next to position 1 again.
        if (form.controller().position() + 1 >= form.controller().count()) form.btnFirstClick();
        form.btnNextClick();
    }
    // Records which employee the walk ended on.
    state.counters["employee"] = form.controller().empNo();
}
BENCHMARK(BM_MoveToNextEmployee)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Uses Qt's offscreen platform unless the caller already chose one, so no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The form may only ask questions that a bench never answers.
    tv::ScriptedPrompter prompter;
    // The scripted prompter stays installed for the whole run and is removed when scope is
    // destroyed at the end of main.
    tv::ScopedPrompter scope(prompter);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Files are closed and the data path is cleared before the folder is removed. CompanyFolder
    // here only returns the cached path.
    Session().Data().CloseFiles();
    Session().Data().SetDataPath({});
    fs::remove_all(CompanyFolder());
    return 0;
}

// A weekly pay run of 1,000 and of 5,000 employees through the real engine
// and writer, each run on a fresh copy of a generated company: the
// demonstration company with that many weekly employees added, each with a
// pension and a health insurance deduction, a week-1 time sheet of basic
// pay and overtime.
//
// The counters give the sheets processed, the write groups committed (each
// commit flushes the journal once and the folder twice) and the sheets per
// write group.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "company/first_start.h"
#include "payrun/period_processing.h"
#include "platform/xbase/xbase.h"

namespace {

namespace fs = std::filesystem;
using tv::Money;

const tv::PayRun kWeek1{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)};

fs::path BenchRoot() {
    static const fs::path root = [] {
        char pattern[] = "/tmp/tv-processing-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return fs::path(made != nullptr ? made : "/tmp/tv-processing-bench");
    }();
    return root;
}

void AddEmployees(const fs::path& folder, int count) {
    tv::xbase::Database db(folder);
    auto tx = db.beginTransaction();
    auto emp = db.cursor("EMPLOYEE");
    auto ded = db.cursor("DEDUCTION");
    auto weekly = db.cursor("WEEKLY");
    auto gross = db.cursor("GROSS");
    for (int i = 0; i < count; ++i) {
        const int empNo = 1000 + i;
        const Money pay = Money::fromEuros(400 + (i % 50) * 20);
        emp.append();
        emp.setInt("EMPNO", empNo);
        emp.setString("FNAME", "Bench");
        emp.setString("LNAME", "Employee " + std::to_string(empNo));
        emp.setString("RSINO", "1234567T");
        emp.setString("PAYPERIOD", "W");
        emp.setString("TAXBASIS", i % 10 == 0 ? "E" : "C");
        emp.setMoney("ATAXCREDIT", Money::fromEuros(4000));
        emp.setMoney("ACUTOFF1", Money::fromEuros(44000));
        emp.setMoney("USCRATE1", Money::parseOrThrow("0.5"));
        emp.setMoney("USCRATE2", Money::fromEuros(2));
        emp.setMoney("USCRATE3", Money::fromEuros(3));
        emp.setMoney("USCRATE4", Money::fromEuros(8));
        emp.setMoney("AUCUTOF1", Money::fromEuros(12012));
        emp.setMoney("AUCUTOF2", Money::fromEuros(27382));
        emp.setMoney("AUCUTOF3", Money::fromEuros(70044));
        emp.setString("EXTFMUSC", "N");
        emp.setString("EXT_PRSI", "N");
        emp.post();
        ded.append();
        ded.setInt("EMPNO", empNo);
        ded.setBool("PENACTIVE", true);
        ded.setBool("PENNOTAX", true);
        ded.setMoney("PENSION", Money::fromEuros(25));
        ded.setBool("HEALTHACT", true);
        ded.setMoney("HEALTHINS", Money::fromEuros(10));
        ded.post();
        weekly.append();
        weekly.setInt("WEEKNO", 1);
        weekly.setInt("EMPNO", empNo);
        weekly.setString("PayNdx", "01");
        weekly.post();
        const std::pair<const char*, Money> lines[] = {{"Basic Pay", pay},
                                                       {"Overtime", Money::fromEuros(45)}};
        int ref = 1;
        for (const auto& [desc, total] : lines) {
            gross.append();
            gross.setInt("WEEKNO", 1);
            gross.setInt("EMPNO", empNo);
            gross.setString("PayNdx", "01");
            gross.setInt("REFERENCE", ref++);
            gross.setString("DESC", desc);
            gross.setMoney("UNITS", Money::fromEuros(1));
            gross.setMoney("TOTAL", total);
            gross.setBool("TAXABLE", true);
            gross.post();
        }
    }
    tx.commit();
    db.closeAll();
}

// The generated company of `count` employees, made once.
const fs::path& Company(int count) {
    static std::map<int, fs::path> made;
    auto it = made.find(count);
    if (it != made.end()) return it->second;
    const fs::path year = BenchRoot() / ("gen" + std::to_string(count)) / "2025";
    const tv::FirstStartResult r = tv::EnsureYearFolder(year);
    if (!r.ok()) throw std::runtime_error(r.problems.front());
    AddEmployees(year / "001", count);
    return made[count] = year / "001";
}

void BM_WeeklyRun(benchmark::State& state) {
    const int employees = static_cast<int>(state.range(0));
    const int perGroup = static_cast<int>(state.range(1));
    const fs::path& source = Company(employees);
    int copyNo = 0;
    tv::PeriodOutcome out;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path copy =
            BenchRoot() / ("run" + std::to_string(employees) + "_" + std::to_string(perGroup) +
                           "_" + std::to_string(copyNo++));
        fs::remove_all(copy);
        fs::copy(source, copy, fs::copy_options::recursive);
        auto db = std::make_unique<tv::xbase::Database>(copy);
        state.ResumeTiming();

        tv::ProcessOptions options;
        options.sheetsPerWriteGroup = perGroup;
        out = tv::ProcessPayPeriod(*db, kWeek1, {}, options);

        state.PauseTiming();
        if (out.processedCount() != employees) state.SkipWithError("not every sheet was processed");
        db->closeAll();
        db.reset();
        fs::remove_all(copy);
        state.ResumeTiming();
    }
    state.counters["sheets"] = out.processedCount();
    state.counters["write_groups"] = out.writeGroups;
    state.counters["flushes"] = out.writeGroups * 3;
}

BENCHMARK(BM_WeeklyRun)
    ->Args({1000, 1})
    ->Args({1000, 250})
    ->Args({5000, 1})
    ->Args({5000, 250})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

// A weekly pay run of 1,000 and of 5,000 employees through the real engine
// and writer, each run on a fresh copy of a generated company: the
// demonstration company with that many weekly employees added, each with a
// pension and a health insurance deduction, a week-1 time sheet of basic
// pay and overtime.
//
// The counters give the sheets processed, the write groups committed and
// the flushes (fsync of a file or a folder) the engine made during the run,
// in all and per write group.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "company/first_start.h"
#include "generated_company.h"
#include "payrun/period_processing.h"
#include "platform/xbase/xbase.h"

namespace {

namespace fs = std::filesystem;
using tv::Money;

const tv::PayRun kWeek1{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)};

fs::path BenchRoot() {
    static const fs::path root = tvbench::BenchRoot("processing-bench");
    return root;
}

// The generated company of `count` employees, made once.
const fs::path& Company(int count) {
    static std::map<int, fs::path> made;
    auto it = made.find(count);
    if (it != made.end()) return it->second;
    const fs::path year = BenchRoot() / ("gen" + std::to_string(count)) / "2025";
    const tv::FirstStartResult r = tv::EnsureYearFolder(year);
    if (!r.ok()) throw std::runtime_error(r.problems.front());
    {
        tv::xbase::Database db(year / "001");
        tvbench::AddWeeklyEmployees(db, count, true);
    }
    return made[count] = year / "001";
}

void BM_WeeklyRun(benchmark::State& state) {
    const int employees = static_cast<int>(state.range(0));
    const int perGroup = static_cast<int>(state.range(1));
    const fs::path& source = Company(employees);
    int copyNo = 0;
    tv::PeriodOutcome out;
    std::uint64_t flushes = 0;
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
        const std::uint64_t flushesBefore = tv::xbase::FileFlushCount();
        out = tv::ProcessPayPeriod(*db, kWeek1, {}, options);
        flushes = tv::xbase::FileFlushCount() - flushesBefore;

        state.PauseTiming();
        if (out.processedCount() != employees) state.SkipWithError("not every sheet was processed");
        db->closeAll();
        db.reset();
        fs::remove_all(copy);
        state.ResumeTiming();
    }
    state.counters["sheets"] = out.processedCount();
    state.counters["write_groups"] = out.writeGroups;
    state.counters["flushes"] = double(flushes);
    state.counters["flushes_per_group"] =
        out.writeGroups > 0 ? double(flushes) / double(out.writeGroups) : 0.0;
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

// Timing of reading a time-sheet CSV file of 5,000 employee lines (quoted
// names with accents, two mapped columns and a column that feeds nothing)
// against 5,000 employees: decoding, splitting, matching, notes, totals and
// the rows handed back.  Target on the build machine: under 1 s.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "payrun/timesheet_import.h"
#include "platform/values/codepage.h"

namespace {

constexpr int kLines = 5000;

struct ImportCase {
    std::string bytes;
    tv::ImportSetup setup;
    std::vector<tv::ImportEmployee> employees;
    std::vector<tv::ImportStatusRow> status;
};

const ImportCase& Case() {
    static const ImportCase c = [] {
        ImportCase x;
        std::string text =
            "Tallyvane Demo Bakery Ltd\r\nDates:\r\n"
            "Number,\"External ID\",FullName,FirstName,LastName,\"Basic Pay\","
            "\"Overtime\",Mileage\r\n";
        for (int i = 1; i <= kLines; ++i) {
            const std::string n = std::to_string(i);
            const std::string last = "Ó Súilleabháin-" + n;
            text += n + ",\"" + std::to_string(1000 + i) + "\",\"Seán " + last + "\",\"Seán\",\"" +
                    last + "\"," + std::to_string(20 + i % 20) + ".5,\"1,0" + n.substr(0, 1) +
                    "2.25\"," + n + "\r\n";
            x.employees.push_back({i, std::to_string(1000 + i), "Seán", last});
            x.status.push_back({i, i % 50 != 0, i % 50 != 0 ? ' ' : '2'});
        }
        x.bytes = tv::Utf8ToCp1252(text);  // as a spreadsheet saves plain CSV
        x.setup.headingLine = 3;
        x.setup.keyHeading = "Number";
        x.setup.nameHeading = "FullName";
        x.setup.mappings = {{"Basic Pay", "Basic Pay"}, {"Overtime", "Overtime"}};
        return x;
    }();
    return c;
}

void BM_ReadTimeSheetFile5000(benchmark::State& state) {
    const ImportCase& c = Case();
    for (auto _ : state) {
        const tv::TimeSheetFile f = tv::ReadTimeSheetFile(c.bytes, c.setup, c.employees, c.status);
        std::vector<tv::ImportedTimeSheetRow> rows = tv::ImportedRowsOf(f);
        if (f.importCount != kLines - kLines / 50) state.SkipWithError("wrong import count");
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_ReadTimeSheetFile5000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

// Timings of the xBase engine on company-sized tables: a PAYMENT table of
// 260,000 rows (5,000 employees x 52 weeks) with the nine tags of the real
// one, and an EMPLOYEE table of 5,000 rows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "platform/xbase/xbase.h"

namespace {

using namespace tv::xbase;

// PAYMENT gets one row per employee per week, 5,000 x 52 = 260,000; the seek, filter and scope
// benchmarks rely on every pair being present.
constexpr int kEmployees = 5000;
constexpr int kWeeks = 52;

// The added fields are AMT1 to AMT93; every third one (AMT3, AMT6, ...) is 9 wide, the rest 12.
std::vector<FieldDef> PaymentFields() {
    std::vector<FieldDef> f = {
        {"EMPNO", 'N', 5, 0},     {"WEEKNO", 'N', 2, 0},      {"PAYDATE", 'D', 8, 0},
        {"PAYTYPE", 'C', 1, 0},   {"MONTHNO", 'N', 2, 0},     {"GROSS_PAY", 'N', 12, 2},
        {"PRSICLASS", 'C', 2, 0}, {"TAXBASIS", 'C', 1, 0},    {"EEKPSCHQ", 'L', 1, 0},
        {"PS_Note", 'C', 150, 0}, {"LineItemID", 'C', 20, 0}, {"SubmitCfm", 'C', 1, 0},
        {"PayNdx", 'C', 2, 0},    {"FINISHDATE", 'D', 8, 2}};
    // The other amounts of a payment: 93 more number fields as in the
    // real table, about 900 bytes a record in all.
    for (int i = 1; f.size() < 107; ++i)
        f.push_back({std::string("AMT").append(std::to_string(i)), 'N', i % 3 ? 12 : 9, 2});
    return f;
}

// TAG4 and TAG5 hold the same parts in opposite order; xBase STR right-aligns in its width, so
// employee 42 in week 7 keys as '   42 701' under TAG5, the form the seek and scope keys below are
// built in.
std::vector<TagDef> PaymentTags() {
    return {{"TAG1", "WEEKNO"},
            {"TAG2", "MONTHNO"},
            {"TAG3", "EMPNO"},
            {"TAG4", "STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx"},
            {"TAG5", "STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx"},
            {"TAG6", "DTOS(PAYDATE)+STR(EMPNO,5)"},
            {"TAG7", "STR(EMPNO,5)+DTOS(PAYDATE)"},
            {"TAG8", "SubmitCfm"},
            {"TAG9", "LineItemID"}};
}

// Twelve named fields, then E1 to E135; BM_CommitSheet writes E1.
std::vector<FieldDef> EmployeeFields() {
    std::vector<FieldDef> f = {
        {"EMPNO", 'N', 5, 0},  {"FNAME", 'C', 25, 0},    {"LNAME", 'C', 25, 0},
        {"DEPT", 'C', 15, 0},  {"RSINO", 'C', 9, 0},     {"PAYPERIOD", 'C', 1, 0},
        {"PROVID", 'C', 5, 0}, {"WORKS_NO", 'C', 12, 0}, {"EMPL_ID", 'C', 20, 0},
        {"OTHER", 'M', 10, 0}, {"NOTES", 'M', 10, 0},    {"STARTDATE", 'D', 8, 0}};
    for (int i = 1; f.size() < 147; ++i)
        f.push_back({std::string("E").append(std::to_string(i)), 'N', 12, 2});
    return f;
}

std::vector<TagDef> EmployeeTags() {
    return {{"TAG1", "EMPNO"},        {"TAG2", "UPPER(LNAME)"},
            {"TAG3", "PAYPERIOD"},    {"TAG4", "PAYPERIOD+Upper(LNAME)"},
            {"TAG5", "PROVID"},       {"TAG6", "DEPT"},
            {"TAG7", "RSINO"},        {"TAG8", "WORKS_NO"},
            {"TAG9", "RSINO+Empl_id"}};
}

// Each week's pay date is 7 days after the last and MONTHNO is taken from it; PAYTYPE is always W,
// SubmitCfm is Y below week 50, LineItemID reads T7-42 for week 7, employee 42, and of the amounts
// only GROSS_PAY and AMT1 are set.
void AddPayment(Cursor& c, int emp, int week) {
    const tv::Date pay = tv::Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
    c.append();
    c.setInt("EMPNO", emp);
    c.setInt("WEEKNO", week);
    c.setDate("PAYDATE", pay);
    c.setString("PAYTYPE", "W");
    c.setInt("MONTHNO", pay.month());
    c.setMoney("GROSS_PAY", tv::Money::fromCents(50000 + emp % 977));
    c.setString("PRSICLASS", "A1");
    c.setString("TAXBASIS", "C");
    c.setString(
        "LineItemID",
        std::string("T").append(std::to_string(week)).append("-").append(std::to_string(emp)));
    c.setString("SubmitCfm", week < 50 ? "Y" : "N");
    c.setString("PayNdx", "01");
    c.setMoney("AMT1", tv::Money::fromCents(12345));
    c.post();
}

// The company folder with the full PAYMENT and EMPLOYEE tables, made once.
struct Company {
    // Named after the process id so runs at the same time use separate folders.
    std::filesystem::path dir;
    // PAYMENT is filled week by week, all employees in each week, so records lie in week order
    // rather than TAG5 order.
    Company() {
        dir = std::filesystem::temp_directory_path() /
              ("tv-xbase-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Database db(dir);
        db.createTable("PAYMENT", PaymentFields(), PaymentTags());
        auto p = db.cursor("PAYMENT");
        for (int w = 1; w <= kWeeks; ++w)
            for (int e = 1; e <= kEmployees; ++e) AddPayment(p, e, w);
        db.createTable("EMPLOYEE", EmployeeFields(), EmployeeTags());
        auto e = db.cursor("EMPLOYEE");
        for (int n = 1; n <= kEmployees; ++n) {
            e.append();
            e.setInt("EMPNO", n);
            e.setString("FNAME", "Seán");
            // 7919 shares no factor with 5,000, so n*7919 % 5000 takes each value 0 to 4999 once,
            // giving distinct surnames out of EMPNO order; n = 1 gives 2919, n = 2 gives 838.
            e.setString("LNAME", "Ó Súilleabháin " + std::to_string(n * 7919 % kEmployees));
            e.setString("RSINO", std::to_string(1000000 + n) + "T");
            e.setString("PAYPERIOD", n % 4 ? "W" : "M");
            e.post();
        }
    }
    // The error_code overload keeps a failed removal from throwing while the static is destroyed
    // at exit.
    ~Company() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Built on first call, which each caller makes before its timed loop, so the 260,000 appends are
// never timed and are made only if such a benchmark runs.
Company& TheCompany() {
    static Company c;
    return c;
}

// Only the appends are timed: the folder reset and table creation come before ResumeTiming, and
// the Database is destroyed at the inner closing brace while paused. Row i goes to employee i %
// 5000 + 1 in week i / 5000 + 1, weeks 1 to 20.
void BM_Append100k(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tv-xbase-append-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        {
            Database db(dir);
            db.createTable("PAYMENT", PaymentFields(), PaymentTags());
            auto c = db.cursor("PAYMENT");
            state.ResumeTiming();
            for (int i = 0; i < 100000; ++i) AddPayment(c, i % kEmployees + 1, i / kEmployees + 1);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Append100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// closeAll in each iteration means every open starts from a closed table.
void BM_OpenPaymentWithAllTags(benchmark::State& state) {
    auto& co = TheCompany();
    for (auto _ : state) {
        Database db(co.dir);
        auto t = db.openTable("PAYMENT");
        benchmark::DoNotOptimize(t->recordCount());
        db.closeAll();
    }
}
BENCHMARK(BM_OpenPaymentWithAllTags)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenEmployeeWithAllTags(benchmark::State& state) {
    auto& co = TheCompany();
    for (auto _ : state) {
        Database db(co.dir);
        auto t = db.openTable("EMPLOYEE");
        benchmark::DoNotOptimize(t->recordCount());
        db.closeAll();
    }
}
BENCHMARK(BM_OpenEmployeeWithAllTags)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TagBuildPayment(benchmark::State& state) {
    Database db(TheCompany().dir);
    auto t = db.openTable("PAYMENT");
    for (auto _ : state) t->reindex();
}
BENCHMARK(BM_TagBuildPayment)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SeekPayment(benchmark::State& state) {
    Database db(TheCompany().dir);
    auto c = db.cursor("PAYMENT");
    c.setTag("TAG5");
    // A fixed seed gives the same 4,096 keys each run; employees 1 to 5,000 and weeks 1 to 52 with
    // PayNdx 01 each name an existing row, so the check after the loop flags any miss.
    std::mt19937 rng(7);
    std::vector<std::string> keys;
    for (int i = 0; i < 4096; ++i) {
        char k[16];
        std::snprintf(k, sizeof k, "%5d%2d01", int(rng() % kEmployees) + 1,
                      int(rng() % kWeeks) + 1);
        keys.push_back(k);
    }
    std::size_t i = 0, found = 0;
    // i & 4095 wraps over the 4,096 keys, as 4,096 is a power of two; each seek must add one to
    // found.
    for (auto _ : state) found += c.seek(keys[i++ & 4095]);
    if (found != std::size_t(state.iterations())) state.SkipWithError("a seek missed");
}
BENCHMARK(BM_SeekPayment)->Unit(benchmark::kMicrosecond);

void BM_FilteredScanPayment(benchmark::State& state) {
    Database db(TheCompany().dir);
    auto c = db.cursor("PAYMENT");
    // Arg 0 scans in record order with no tag, Arg 1 in TAG4 order.
    c.setTag(state.range(0) ? "TAG4" : "");
    for (auto _ : state) {
        // Set inside the loop, so applying the filter is timed too. Week 20 has one row per
        // employee, and the second branch matches nothing since AddPayment writes PAYTYPE W only.
        c.setFilter("(WeekNo = 20 .and. PayType = 'W' ) .or. (MonthNo = 13 .and. PayType = 'M' )");
        std::uint32_t n = 0;
        for (bool ok = c.first(); ok; ok = c.next()) ++n;
        if (n != kEmployees) state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_FilteredScanPayment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScopedWalkPayment(benchmark::State& state) {
    Database db(TheCompany().dir);
    auto c = db.cursor("PAYMENT");
    c.setTag("TAG5");
    int emp = 1;
    for (auto _ : state) {
        char k[8];
        std::snprintf(k, sizeof k, "%5d", emp++ % kEmployees + 1);
        // Week parts ' 1' to '52' all sort below '99', so each scope holds that employee's 52
        // rows; emp starts at 1, so the walk cycles employees 2 to 5,000, then 1.
        c.setScope(k, std::string(k) + "99");
        int n = 0;
        for (bool ok = c.first(); ok; ok = c.next()) ++n;
        if (n != kWeeks) state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_ScopedWalkPayment)->Unit(benchmark::kMicrosecond);

// A cursor on an open table, by name as the audit trail asks for its table
// ("TransLog" in a company folder of some ninety tables, whose file is
// TRANSLOG.DBF), against a cursor on the table held by the caller.
void BM_CursorOnOpenTable(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tv-xbase-cursor-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        Database db(dir);
        // Ninety filler tables so the by-name lookup runs in a folder of about that many tables.
        for (int i = 0; i < 90; ++i)
            db.createTable("TABLE" + std::to_string(i), {{"NAME", 'C', 10, 0}});
        db.createTable("TRANSLOG", {{"AUDACTION", 'C', 40, 0}, {"AUDDATE", 'D', 8, 0}});
        auto c = db.cursor("TRANSLOG");
        for (int i = 0; i < 100; ++i) c.appendBlank();
    }
    {
        // The creating Database is closed at the brace above before this one opens the folder
        // again.
        Database db(dir);
        const auto held = db.openTable("TransLog");
        const bool byName = state.range(0) == 0;
        for (auto _ : state) {
            // Arg 0 asks the Database for the table by name each iteration; Arg 1 builds the
            // cursor from the table already held.
            Cursor c = byName ? db.cursor("TransLog") : Cursor(held);
            benchmark::DoNotOptimize(c.recNo());
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CursorOnOpenTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One pay sheet's commit: about ten rows over six tables (a PAYMENT row,
// PAYDED lines, the employee's totals, ...) in one transaction on the
// full company.  Arg 1 runs in /dev/shm, where a flush costs nearly
// nothing, to show the commit's own work apart from its flushes.
void BM_CommitSheet(benchmark::State& state) {
    const std::filesystem::path base =
        state.range(0) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    const auto dir = base / ("tv-xbase-commit-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        Database db(dir);
        db.createTable("PAYMENT", PaymentFields(), PaymentTags());
        db.createTable("EMPLOYEE", EmployeeFields(), EmployeeTags());
        const std::vector<FieldDef> line = {{"EMPNO", 'N', 5, 0},
                                            {"WEEKNO", 'N', 2, 0},
                                            {"CODE", 'C', 4, 0},
                                            {"AMOUNT", 'N', 12, 2},
                                            {"PayNdx", 'C', 2, 0}};
        const std::vector<TagDef> lineTags = {{"TAG1", "STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx"},
                                              {"TAG2", "STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx"}};
        for (const char* t : {"PAYDED", "PRSAINFO", "EXPBENEFIT", "CLASSHIST"})
            db.createTable(t, line, lineTags);
        auto p = db.cursor("PAYMENT");
        // 20,000 payments fill weeks 1 to 4 for every employee; the sheets below start at week 5.
        for (int i = 0; i < 20000; ++i) AddPayment(p, i % kEmployees + 1, i / kEmployees + 1);
        auto e = db.cursor("EMPLOYEE");
        for (int n = 1; n <= kEmployees; ++n) {
            e.append();
            e.setInt("EMPNO", n);
            e.setString("LNAME", "Name " + std::to_string(n));
            e.post();
        }
    }
    Database db(dir);
    auto pay = db.cursor("PAYMENT");
    auto emp = db.cursor("EMPLOYEE");
    emp.setTag("TAG1");
    std::vector<Cursor> lines;
    for (const char* t : {"PAYDED", "PRSAINFO", "EXPBENEFIT", "CLASSHIST"})
        lines.push_back(db.cursor(t));
    int sheet = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int empno = sheet % kEmployees + 1;
        // Sheet s goes to employee s % 5000 + 1 in week 5 + s / 5000, so 200 iterations all fall
        // in week 5.
        const int week = 5 + sheet / kEmployees;
        ++sheet;
        auto tx = db.beginTransaction();
        AddPayment(pay, empno, week);
        for (std::size_t t = 0; t < lines.size(); ++t) {
            // PAYDED takes four lines, codes D0 to D3, the other three tables one each: seven line
            // rows per sheet.
            for (int k = 0; k < (t == 0 ? 4 : 1); ++k) {
                lines[t].append();
                lines[t].setInt("EMPNO", empno);
                lines[t].setInt("WEEKNO", week);
                lines[t].setString("CODE", std::string("D").append(std::to_string(k)));
                lines[t].setDecimal("AMOUNT", "12.34");
                lines[t].setString("PayNdx", "01");
                lines[t].post();
            }
        }
        emp.seek(double(empno));
        emp.edit();
        // E1 gets 100 cents times the sheet count, 100 for the first, so each commit carries a
        // changed employee record.
        emp.setMoney("E1", tv::Money::fromCents(100 * sheet));
        emp.post();
        // Building the sheet's rows stays untimed; only the commit is measured.
        state.ResumeTiming();
        tx.commit();
    }
    db.closeAll();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CommitSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();

// Payslips of a weekly run of 1,000 employees: one password-protected PDF
// each (the PDF-only mode: drawn, encrypted with AES-256 and written
// through the atomic writer, with an audit line each), and the same run as
// one merged 1,000-page file.  The company is generated and processed once:
// the demonstration company with 1,000 weekly employees added, each with a
// payslip password.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "company/first_start.h"
#include "data/client_dataset.h"
#include "data/company_session.h"
#include "employees/employee_checks.h"
#include "generated_company.h"
#include "output/payslips/payslip_run.h"
#include "output/report/pdf_files.h"
#include "payrun/period_processing.h"
#include "platform/xbase/xbase.h"

namespace {

namespace fs = std::filesystem;
using tv::Money;

constexpr int kEmployees = 1000;
const tv::PayRun kWeek1{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)};

fs::path BenchRoot() {
    static const fs::path root = tvbench::BenchRoot("payslip-bench");
    return root;
}

// The bench's company session, as the program has one: a payslip run
// is refused without it.
tv::CompanySession& Session() {
    static tv::CompanySession session;
    return session;
}

// The processed company, made once and opened in the session.
tv::xbase::Database& Company() {
    static bool made = false;
    if (made) return Session().PayrollData();
    const fs::path year = BenchRoot() / "2025";
    const tv::FirstStartResult r = tv::EnsureYearFolder(year);
    if (!r.ok()) throw std::runtime_error(r.problems.front());
    Session().SetDataPath(year / "001");
    tv::xbase::Database& db = Session().PayrollData();
    tvbench::AddWeeklyEmployees(db, kEmployees, false, tv::StoredPayslipPassword("pay1234"));
    if (tv::ProcessPayPeriod(db, kWeek1).processedCount() != kEmployees)
        throw std::runtime_error("not every sheet was processed");
    made = true;
    return db;
}

void Select(tv::ClientDataSet& list) {
    list.clearFields();
    list.addField({"Process", tv::ClientFieldType::Boolean});
    list.addField({"EmpNo", tv::ClientFieldType::Integer});
    list.addField({"PayNdx", tv::ClientFieldType::String, 2});
    list.createDataSet();
    for (int i = 0; i < kEmployees; ++i)
        list.appendRow({true, std::int64_t(1000 + i), std::string("01")});
}

tv::PayslipOutcome Run(char mode) {
    tv::xbase::Database& db = Company();
    tv::ClientDataSet list;
    Select(list);
    tv::PayslipRunContext ctx;
    ctx.session = &Session();
    ctx.db = &db;
    ctx.companyFolder = BenchRoot() / "2025" / "001";
    tv::PayslipRunRequest request;
    request.selection = &list;
    request.payFreq = "W";
    request.payDateYmd = "20250103";
    request.taxWeek = "1";
    request.mode = mode;
    request.output = 'P';
    return tv::RunPayslips(ctx, request);
}

void BM_PasswordProtectedPayslipPdfs(benchmark::State& state) {
    Company();
    tv::PayslipOutcome out;
    for (auto _ : state) out = Run('C');
    if (out.produced != kEmployees) state.SkipWithError(out.summary().c_str());
    std::uintmax_t bytes = 0;
    for (const auto& f : out.files) bytes += fs::file_size(f);
    state.counters["pdfs"] = out.produced;
    state.counters["kB_per_pdf"] = out.produced ? double(bytes) / 1024 / out.produced : 0;
}

void BM_MergedPayslipFile(benchmark::State& state) {
    Company();
    const fs::path company = BenchRoot() / "2025" / "001";
    tv::SavePayslipPdfOptions(company, {(BenchRoot() / "Chosen").string(), "", true, false});
    tv::PayslipOutcome out;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(BenchRoot() / "Chosen");
        state.ResumeTiming();
        out = Run('A');
    }
    if (out.produced != kEmployees || out.mergedFile.empty())
        state.SkipWithError(out.summary().c_str());
    state.counters["pages"] = out.mergedFile.empty() ? 0 : out.produced;
    state.counters["MB"] =
        out.mergedFile.empty() ? 0 : double(fs::file_size(out.mergedFile)) / 1024 / 1024;
}

BENCHMARK(BM_PasswordProtectedPayslipPdfs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MergedPayslipFile)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Drawing into a PDF needs a GUI application; no screen is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The company closes before its folder goes.
    Session().Data().CloseDatasets();
    Session().Data().CloseFiles();
    Session().SetDataPath({});
    std::error_code ec;
    fs::remove_all(BenchRoot(), ec);
    return 0;
}

// Processing stopped by SIGKILL, and the period's mark in TAXCAL.  A child
// (this test binary, on its disabled child test) processes a period and
// kills itself at a chosen step: while a sheet's records are posted, at a
// stage of a commit (journal complete, one table written), or as the run
// reports a sheet done (between one write group and the next, and after
// the last, where a mark written in a group of its own would still be to
// come).  Reopened, a period is marked exactly when it holds a payment;
// processed again through the processing form's controller, the company
// equals one processed without a stop: every sheet paid once, the period
// marked as that run marked it.
//
// A period paid but never marked (what a program that wrote the mark after
// the sheets left when stopped between the two) is finished by the next
// run of that period, and a run marks nothing where nothing was paid.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/company_fixture.h"
#include "payrun/period_processing.h"
#include "payrun/processing_controller.h"
#include "period_processing_fixture.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "rollback_snapshot.h"
#include "rules/tax_calendar.h"

using namespace tv;

namespace {

const DateTime kNow{Date::fromYmd(2025, 2, 3), 10 * 3600 + 30 * 60};

struct KillScenario {
    const char* name;
    PayRun run;
    int perGroup;
    std::function<void(tvtest::DemoPayRun&)> sheets;
    int paid;  // sheets an uninterrupted run pays
};

const std::vector<KillScenario>& KillScenarios() {
    static const std::vector<KillScenario> kScenarios = {
        // Employees 1 and 4, each sheet a write group of its own.
        {"weekly, a group per sheet", PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}, 1,
         [](tvtest::DemoPayRun& demo) {
             demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
             demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
         },
         2},
        // One group whose last sheet cannot be calculated (gross below
        // zero): the group is dropped and its sheets redone one by one.
        {"weekly, the last sheet of the group fails", PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)},
         kSheetsPerWriteGroup,
         [](tvtest::DemoPayRun& demo) {
             demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
             demo.addSheet(1, 4, "01", {{"Basic Pay", "-1", "-620"}});
         },
         1},
        // Employees 2 and 5: the mark goes on every week of the month.
        {"monthly, a group per sheet", PayRun{2, LastWeekOfMonth(1), 1, Date::fromYmd(2025, 1, 31)},
         1,
         [](tvtest::DemoPayRun& demo) {
             demo.addSheet(LastWeekOfMonth(1), 2, "01", {{"Basic Pay", "1", "3950"}});
             demo.addSheet(LastWeekOfMonth(1), 5, "01", {{"Basic Pay", "1", "2800"}});
         },
         2},
    };
    return kScenarios;
}

// The steps a run passes: records posted, commit stages, sheets reported.
long g_processingKillAt = 0;
long g_processingSteps = 0;
std::vector<long> g_reportSteps;

void Step() {
    ++g_processingSteps;
    if (g_processingKillAt > 0 && g_processingSteps == g_processingKillAt) raise(SIGKILL);
}

PeriodOutcome ProcessCountingSteps(xbase::Database& db, const KillScenario& s) {
    g_processingSteps = 0;
    g_reportSteps.clear();
    ProcessOptions options;
    options.sheetsPerWriteGroup = s.perGroup;
    options.afterPost = [](std::string_view, int) { Step(); };
    xbase::detail::g_commitStageHook = [](int) { Step(); };
    const PeriodOutcome out = ProcessPayPeriod(
        db, s.run,
        [](int, int) {
            Step();
            g_reportSteps.push_back(g_processingSteps);
        },
        options);
    xbase::detail::g_commitStageHook = nullptr;
    return out;
}

int PaymentAudits(xbase::Database& db) {
    int n = 0;
    auto log = db.cursor("TRANSLOG");
    for (bool ok = log.first(); ok; ok = log.next())
        n += log.getString("AudDet1") == "Payment Processed";
    return n;
}

// The period's payments of the run's interval, and whether every TAXCAL
// row of the period carries the run's mark.
struct PeriodState {
    int payments = 0;
    bool marked = false;
};

PeriodState StateOfPeriod(xbase::Database& db, const PayRun& run) {
    const bool monthly = run.payInterval == 2;
    const char* letter = run.payInterval == 0 ? "W" : run.payInterval == 1 ? "F" : "M";
    const char* flag = run.payInterval == 0   ? "WEEK_UPD"
                       : run.payInterval == 1 ? "FN_UPDATE"
                                              : "MTH_UPDATE";
    PeriodState state;
    auto pay = db.cursor("PAYMENT");
    for (bool ok = pay.first(); ok; ok = pay.next())
        if (pay.getString("PAYTYPE") == letter &&
            pay.getInt(monthly ? "MONTHNO" : "WEEKNO") == (monthly ? run.taxMonth : run.taxWeek))
            ++state.payments;
    auto cal = db.cursor("TAXCAL");
    int rows = 0, marked = 0;
    for (bool ok = cal.first(); ok; ok = cal.next()) {
        if (cal.getInt(monthly ? "MONTHNO" : "WEEKNO") != (monthly ? run.taxMonth : run.taxWeek))
            continue;
        ++rows;
        marked += cal.getBool(flag);
    }
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(marked == 0 || marked == rows) << "a period half marked";
    state.marked = rows > 0 && marked == rows;
    return state;
}

void CloseCompany() {
    tvtest::Session().Data().CloseDatasets();
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});
}

// Processing again as the form does: the list, "Calculate Pay" when it is
// offered, Yes to its question.
void ProcessAgainAsTheForm(xbase::Database& db, const PayRun& run) {
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    ProcessingController c(db, run, prompts);
    c.loadTimeSheets();
    if (!c.canCalculate()) return;
    prompts.answer(PromptButton::Yes);
    ASSERT_EQ(c.calculate(), ProcessingController::CalcResult::Ran);
}

TEST(ProcessingKill, DISABLED_Child) {
    const char* folder = std::getenv("TV_PROCESSING_KILL_FOLDER");
    if (!folder) GTEST_SKIP() << "run by ProcessingKill.PeriodMarkedExactlyWhenPaid only";
    ScopedClock clock(kNow);
    tvtest::Session().Data().SetDataPath(folder);
    const KillScenario& s = KillScenarios().at(
        static_cast<std::size_t>(std::atoi(std::getenv("TV_PROCESSING_KILL_CASE"))));
    g_processingKillAt = std::atol(std::getenv("TV_PROCESSING_KILL_AT"));
    ProcessCountingSteps(tvtest::Session().PayrollData(), s);
    CloseCompany();
}

TEST(ProcessingKill, PeriodMarkedExactlyWhenPaid) {
    ScopedClock clock(kNow);
    for (std::size_t n = 0; n < KillScenarios().size(); ++n) {
        const KillScenario& s = KillScenarios()[n];
        SCOPED_TRACE(s.name);
        tvtest::TempDir dir;
        const auto prepared = dir.path() / "prepared";
        {
            tvtest::DemoPayRun demo;
            s.sheets(demo);
            demo.db().closeAll();
            std::filesystem::copy(demo.folder(), prepared,
                                  std::filesystem::copy_options::recursive);
        }

        // The uninterrupted run, and the steps it passes.
        const auto reference = dir.path() / "reference";
        std::filesystem::copy(prepared, reference, std::filesystem::copy_options::recursive);
        tvtest::Session().Data().SetDataPath(reference);
        g_processingKillAt = 0;
        const PeriodOutcome uninterrupted =
            ProcessCountingSteps(tvtest::Session().PayrollData(), s);
        ASSERT_EQ(uninterrupted.processedCount(), s.paid);
        const long steps = g_processingSteps;
        const std::vector<long> reports = g_reportSteps;
        xbase::Database& refDb = tvtest::Session().PayrollData();
        const tvtest::TableSnapshot expected = tvtest::TakeSnapshot(refDb, reference);
        const PeriodState paidRun = StateOfPeriod(refDb, s.run);
        ASSERT_EQ(paidRun.payments, s.paid);
        ASSERT_TRUE(paidRun.marked);
        const int audits = PaymentAudits(refDb);
        CloseCompany();

        // Every sheet reported done, and a few steps a fixed seed picks.
        ASSERT_FALSE(reports.empty());
        std::set<long> killPoints(reports.begin(), reports.end());
        std::mt19937 random(74u + static_cast<unsigned>(n));
        for (int i = 0; i < 8; ++i)
            killPoints.insert(std::uniform_int_distribution<long>(1, steps)(random));

        for (const long killAt : killPoints) {
            SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " +
                         std::to_string(steps) +
                         (killAt == reports.back() ? ", the last sheet reported done" : ""));
            const auto company = dir.path() / ("run" + std::to_string(killAt));
            std::filesystem::copy(prepared, company, std::filesystem::copy_options::recursive);
            const int child =
                tvtest::StartThisTestAsChild("ProcessingKill.DISABLED_Child",
                                             {{"TV_PROCESSING_KILL_FOLDER", company},
                                              {"TV_PROCESSING_KILL_CASE", std::to_string(n)},
                                              {"TV_PROCESSING_KILL_AT", std::to_string(killAt)}});
            ASSERT_GT(child, 0);
            ASSERT_TRUE(tvtest::WaitForKilledChild(child)) << "the child was not killed";

            tvtest::Session().Data().SetDataPath(company);
            xbase::Database& db = tvtest::Session().PayrollData();
            const PeriodState left = StateOfPeriod(db, s.run);
            EXPECT_EQ(left.marked, left.payments > 0) << left.payments << " payments left";
            if (killAt == reports.back()) {
                EXPECT_EQ(left.payments, s.paid) << "every sheet was written before the kill";
            }

            ProcessAgainAsTheForm(db, s.run);
            const std::vector<std::string> differences =
                tvtest::SnapshotDifferences(expected, tvtest::TakeSnapshot(db, company));
            EXPECT_TRUE(differences.empty()) << differences.front();
            EXPECT_EQ(PaymentAudits(db), audits) << "a sheet paid twice or not at all";
            CloseCompany();
        }
    }
}

// A period paid by an earlier run that was stopped before its mark, as a
// program that wrote the mark in a write group of its own after the sheets
// could leave it (the mark the run wrote is taken away again here).  The
// form offers "Calculate Pay" though no sheet waits, and the run marks the
// period as the paying run had; a run of another interval meeting those
// payments marks nothing.
TEST(ProcessingKill, PeriodPaidButNeverMarkedIsMarkedByTheNextRun) {
    ScopedClock clock(kNow);
    struct Case {
        const char* name;
        PayRun run;
        int empA, empB;
        const char* pay;
        PayRun other;  // the same weeks, another interval
    };
    const int monthWeek = LastWeekOfMonth(1);
    const Case cases[] = {
        {"weekly", PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}, 1, 4, "780",
         PayRun{2, 1, 1, Date::fromYmd(2025, 1, 3)}},
        {"monthly", PayRun{2, monthWeek, 1, Date::fromYmd(2025, 1, 31)}, 2, 5, "3950",
         PayRun{0, monthWeek, 1, Date::fromYmd(2025, 1, 31)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tvtest::DemoPayRun demo;
        demo.addSheet(k.run.taxWeek, k.empA, "01", {{"Basic Pay", "1", k.pay}});
        demo.addSheet(k.run.taxWeek, k.empB, "01", {{"Basic Pay", "1", k.pay}});
        ProcessAgainAsTheForm(demo.db(), k.run);
        ASSERT_EQ(StateOfPeriod(demo.db(), k.run).payments, 2);
        const tvtest::TableSnapshot paid = tvtest::TakeSnapshot(demo.db(), demo.folder());
        const int audits = PaymentAudits(demo.db());

        const char* flag = k.run.payInterval == 0 ? "WEEK_UPD" : "MTH_UPDATE";
        tvtest::InAction([&] {
            auto cal = demo.db().cursor("TAXCAL");
            for (bool ok = cal.first(); ok; ok = cal.next()) {
                if (!cal.getBool(flag)) continue;
                cal.edit();
                cal.setBool(flag, false);
                cal.post();
            }
        });
        const tvtest::TableSnapshot unmarked = tvtest::TakeSnapshot(demo.db(), demo.folder());
        ASSERT_FALSE(tvtest::SnapshotDifferences(paid, unmarked).empty());

        // No payment of the other interval lies in those weeks.
        EXPECT_EQ(ProcessPayPeriod(demo.db(), k.other).sheets.size(), 0u);
        EXPECT_TRUE(
            tvtest::SnapshotDifferences(unmarked, tvtest::TakeSnapshot(demo.db(), demo.folder()))
                .empty());

        ScriptedPrompter prompts;
        ScopedPrompter scope(prompts);
        ProcessingController c(demo.db(), k.run, prompts);
        c.loadTimeSheets();
        ASSERT_TRUE(c.canCalculate()) << "the period waits for its mark";
        prompts.answer(PromptButton::Yes);
        ASSERT_EQ(c.calculate(), ProcessingController::CalcResult::Ran);
        EXPECT_EQ(c.outcome()->processedCount(), 0);
        EXPECT_FALSE(c.canCalculate());
        const std::vector<std::string> differences =
            tvtest::SnapshotDifferences(paid, tvtest::TakeSnapshot(demo.db(), demo.folder()));
        EXPECT_TRUE(differences.empty()) << differences.front();
        EXPECT_EQ(PaymentAudits(demo.db()), audits);
    }
}

// A run that pays nothing in a period nothing was ever paid in leaves it
// unmarked, and so does its retry.
TEST(ProcessingKill, PeriodNothingWasPaidInStaysUnmarked) {
    ScopedClock clock(kNow);
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "-1", "-780"}});
    const PayRun week1{0, 1, 1, Date::fromYmd(2025, 1, 3)};
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const PeriodOutcome out = ProcessPayPeriod(demo.db(), week1);
        ASSERT_EQ(out.failedCount(), 1) << attempt;
        const PeriodState state = StateOfPeriod(demo.db(), week1);
        EXPECT_EQ(state.payments, 0);
        EXPECT_FALSE(state.marked) << attempt;
    }
}

}  // namespace

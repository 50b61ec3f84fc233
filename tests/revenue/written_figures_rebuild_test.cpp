// Two operations that meet in one period, then the rebuild of cumulatives
// the main window runs after a rollback: every payment keeps the figures
// to date it was written with, and the employees their totals.  All of it
// through the program's own operations, weekly, fortnightly and monthly,
// on the cumulative and the week 1 basis:
//
//   - an adjustment entered and sent before its period's run, so that the
//     period's main sheet is written after the adjustment's supplementary
//     sheet; a later period is then processed and rolled back, and the
//     company backed up, restored into another and rebuilt there;
//   - the same adjustment sent after the run, the period and the next
//     rolled back, the files compressed and the payments recalled;
//   - "Notify Cessation to ROS" after some pay: the empty payment carries
//     the cut-off to date; the employment un-ceased, the next sheet's
//     cut-off builds on it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_session.h"
#include "company/backup.h"
#include "company/company_backup_services.h"
#include "company/rebuild_cumulatives.h"
#include "data/table_update.h"
#include "employees/employee_cessation.h"
#include "employees/employee_controller.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback.h"
#include "payrun/rollback_controller.h"
#include "payrun/rollback_snapshot.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/pay_flow_steps.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/correction_lines.h"
#include "revenue/submission/submission_run.h"

namespace writtenfigures_test {

using namespace tv;
using tvtest::Euro;

// Monday 3 February 2025, tax week 5: the day the adjustments are sent and
// the employments end.
const Date kToday = Date::fromYmd(2025, 2, 3);

// One employee of the demonstration company and the periods it is paid in,
// by tax week: `before` processed and sent first; `meet` the period the
// adjustment or cessation falls in (run after it); `later` the period
// rolled back.
struct Paid {
    int empNo;
    int interval;  // 0 weekly, 1 fortnightly, 2 monthly
    std::vector<int> before;
    int meet;
    int later;
    const char* pay;
};

const Paid kPaid[] = {
    {1, 0, {1, 2, 3, 4}, 5, 6, "1234.56"},  // weekly
    {3, 1, {2, 4}, 6, 8, "2100.00"},        // fortnightly
    {2, 2, {5}, 9, 13, "4150.00"},          // monthly: January, February, March
};

using tvtest::PayDateOfWeek;

// The tax bases the employees are paid on, set on the employee form.
struct Basis {
    const char* label;
    const char* taxBasis;
};
const Basis kBases[] = {{"cumulative", "C"}, {"week_one", "W"}};

// The payments of one rollback brought back by recalls in several steps,
// each step ticking some of them.
enum Pick { kMeet = 1, kAdjustment = 2, kLater = 4 };
struct RecallCase {
    const char* label;
    bool compress;           // the rolled-back rows packed away first
    std::vector<int> steps;  // the payments each recall ticks (Pick bits)
};
struct RecallOrderParam {
    Basis basis;
    RecallCase recall;
};

void PrintTo(const RecallOrderParam& p, std::ostream* os) {
    *os << p.basis.label << ", " << p.recall.label;
}

const char* TaxBasisOf(const Basis& b) {
    return b.taxBasis;
}
const char* TaxBasisOf(const RecallOrderParam& p) {
    return p.basis.taxBasis;
}

// What every payment and employee holds of the year: the tables the
// rebuild writes.
const char* const kFigureTables[] = {"PAYMENT", "EMPLOYEE", "CLASSHIST"};

template <typename Param>
class PaidYear : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (const std::string why = net_.start(dir_.path(), DateTime{kToday, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
        for (const Paid& p : kPaid) {
            EmployeeController form(demo_.db(), false, prompter_);
            form.load(p.empNo);
            form.employee().set("TAXBASIS", TaxBasisOf(this->GetParam()));
            ASSERT_TRUE(form.save()) << testing::PrintToString(prompter_.shownTexts());
        }
    }

    void run(const Paid& p, int week, const char* payNdx = "01") {
        demo_.addSheet(week, p.empNo, payNdx, {{"Basic Pay", "1", p.pay}});
        const Date payDate = PayDateOfWeek(week);
        EXPECT_EQ(ProcessPayPeriod(demo_.db(), PayRun{p.interval, week, payDate.month(), payDate})
                      .processedCount(),
                  1)
            << "employee " << p.empNo << ", week " << week;
    }

    // One press of "Submit Payslips" with the proposed IDs.
    void press(std::size_t adjustments) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        ASSERT_TRUE(controller.prepare(kToday));
        for (const GatheredPayment& g : controller.items().payments)
            EXPECT_FALSE(g.invalid) << g.line.integer("EMPNO") << ": " << g.reason;
        ASSERT_EQ(controller.items().adjustments.rows.size(), adjustments);
        if (adjustments > 0) prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        ASSERT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()));
    }

    // Extra pay and weeks of class A1 for each employee, as the clerk
    // enters them.
    void enterAdjustments() {
        std::vector<std::pair<int, Money>> pay;
        for (const Paid& p : kPaid) pay.emplace_back(p.empNo, Euro("900.00"));
        tvtest::EnterAdjustments(demo_.db(), prompter_, pay);
    }

    // The periods before, the period the adjustment falls in, then the
    // adjustment and the later period, each sent.
    void payWithAnAdjustmentAfterTheRun() {
        for (const Paid& p : kPaid)
            for (int week : p.before) run(p, week);
        ASSERT_NO_FATAL_FAILURE(press(0));
        for (const Paid& p : kPaid) run(p, p.meet);
        ASSERT_NO_FATAL_FAILURE(press(0));
        ASSERT_NO_FATAL_FAILURE(enterAdjustments());
        ASSERT_NO_FATAL_FAILURE(press(std::size(kPaid)));
        for (const Paid& p : kPaid) run(p, p.later);
        ASSERT_NO_FATAL_FAILURE(press(0));
    }

    // The period of the adjustment and the next rolled back for
    // replacement, with the rebuild the main window runs; when `compress`,
    // the files compressed, so that a recall makes the payments anew from
    // their rollback copies.
    void rollBackTheAdjustmentsPeriod(bool compress) {
        for (const Paid& p : kPaid)
            ASSERT_TRUE(RollbackEmployeePay(demo_.db(), p.empNo, p.meet, "R"));
        ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
        if (!compress) return;
        demo_.db().closeAll();
        TableUpdateProgress quiet;
        ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kPackTables, quiet, prompter_));
        ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kReindexTables, quiet, prompter_));
    }

    tvtest::TableSnapshot figures() {
        tvtest::TableSnapshot all = tvtest::TakeSnapshot(demo_.db(), demo_.folder());
        tvtest::TableSnapshot kept;
        for (const char* table : kFigureTables) kept[table] = all.at(table);
        return kept;
    }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

class WrittenFigures : public PaidYear<Basis> {};

// The PAYMENT key of Tag5: STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx.
std::string EmployeeWeekKey(int empNo, int week, const char* payNdx) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5d%2d", empNo, week);
    return std::string(buf) + payNdx;
}

// The figures to date of every payment by employee, week and sheet, and
// the employees' year: what a rollback and a recall must bring back.
// The payslip numbers and notes a recall gives are left out.
std::map<std::string, std::vector<std::string>> FiguresByPayment(xbase::Database& db) {
    static const char* const kPaymentFigures[] = {
        "GP_TODATE", "EE_RSI_TD",   "ER_RSI_TD", "TOT_RSI_TD", "NETPAYTD",  "ACTPAYTD",
        "CUMTXPD",   "CUMNONTAX",   "TC_TODATE", "PERCUTOFF",  "CUMCUTOFF", "CUMPDLEVY",
        "NonGPTD",   "NetTxlPayTD", "GROSS_PAY", "INSWEEKS",   "PS_Note"};
    static const char* const kEmployeeFigures[] = {
        "CUMPAY",    "CUMTAX",     "CUMNETT",  "CUMACTPAY",    "CUMEERSI",   "CUMERRSI",
        "CUMRSI",    "CUMNONTAX",  "CumNonGP", "CumNetTxlPay", "CumTaxable", "CUMTXCRD",
        "CUMGSLEVY", "CUMUSCPaid", "LPT_PAID", "CUMDBNTX",     "CumERPSA",   "MEDINSBIK",
        "CUMCUTOFF", "INSWEEKS",   "LASTPROC"};
    std::map<std::string, std::vector<std::string>> out;
    auto p = db.cursor("PAYMENT");
    for (bool ok = p.first(); ok; ok = p.next()) {
        auto& row = out["payment " + EmployeeWeekKey(static_cast<int>(p.getInt("EMPNO")),
                                                     static_cast<int>(p.getInt("WEEKNO")),
                                                     p.getRaw("PayNdx").c_str())];
        for (const char* f : kPaymentFigures) {
            // A recall notes the payment it made anew; an adjustment keeps its note.
            const std::string v = TrimBlanks(p.getRaw(f));
            row.push_back(std::string(f) + "=" + (v == "Recalled Deleted Payment" ? "" : v));
        }
    }
    auto e = db.cursor("EMPLOYEE");
    for (bool ok = e.first(); ok; ok = e.next()) {
        auto& row = out["employee " + std::to_string(e.getInt("EMPNO"))];
        for (const char* f : kEmployeeFigures)
            row.push_back(std::string(f) + "=" + TrimBlanks(e.getRaw(f)));
    }
    return out;
}

void ExpectSameFigures(const std::map<std::string, std::vector<std::string>>& was,
                       const std::map<std::string, std::vector<std::string>>& now) {
    for (const auto& [what, figures] : was) {
        const auto it = now.find(what);
        if (it == now.end()) {
            ADD_FAILURE() << what << " is gone";
            continue;
        }
        EXPECT_EQ(it->second, figures) << what;
    }
    EXPECT_EQ(now.size(), was.size());
}

TEST_P(WrittenFigures, AnAdjustmentSentBeforeItsPeriodKeepsItsFiguresThroughRollbackAndRebuild) {
    for (const Paid& p : kPaid)
        for (int week : p.before) run(p, week);
    ASSERT_NO_FATAL_FAILURE(press(0));
    ASSERT_NO_FATAL_FAILURE(enterAdjustments());
    ASSERT_NO_FATAL_FAILURE(press(std::size(kPaid)));
    for (const Paid& p : kPaid) run(p, p.meet);

    // The adjustment went in as a supplementary sheet of the period, before
    // the period's main sheet was written.
    for (const Paid& p : kPaid) {
        auto adj = demo_.row("PAYMENT", "TAG5", EmployeeWeekKey(p.empNo, p.meet, "02"));
        EXPECT_EQ(adj.getString("PS_Note"), "Adjustment Submission") << "employee " << p.empNo;
        EXPECT_LT(adj.recNo(),
                  demo_.row("PAYMENT", "TAG5", EmployeeWeekKey(p.empNo, p.meet, "01")).recNo());
    }

    // A rebuild right away changes nothing.
    const tvtest::TableSnapshot written = figures();
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
    for (const std::string& d : tvtest::SnapshotDifferences(written, figures())) ADD_FAILURE() << d;

    // A later period processed, then rolled back with the rebuild the main
    // window runs after it: all stands as before that period but the
    // payslip counters, which keep the rolled-back numbers taken.
    for (const Paid& p : kPaid) run(p, p.later);
    for (const Paid& p : kPaid) ASSERT_TRUE(RollbackEmployeePay(demo_.db(), p.empNo, p.later, "D"));
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
    for (const std::string& d : tvtest::SnapshotDifferences(written, figures()))
        if (d.find(" LASTPSN:") == std::string::npos) ADD_FAILURE() << d;

    // Backed up, restored into a company of its own and rebuilt there: the
    // payments come back in the order they were written, with their figures.
    const auto kept = FiguresByPayment(demo_.db());
    const std::filesystem::path year = demo_.folder().parent_path();
    const std::filesystem::path copy = year / "002";
    std::filesystem::create_directories(copy);
    for (const auto& e : std::filesystem::directory_iterator(year / "TVYPay"))
        std::filesystem::copy_file(e.path(), copy / e.path().filename());
    DataModuleBackupServices services(tvtest::Session().Data(), prompter_, year);
    BackupController backup(services, BackupAction::Backup, "TVP001.zip", false, prompter_);
    backup.askNewPassword = [] { return std::string(); };
    backup.prepare();
    prompter_.answer(PromptButton::Ok);  // "Backup Complete."
    ASSERT_EQ(backup.startBackup(year / "Backups", false), BackupOutcome::Complete)
        << backup.lastError;
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath(copy);
    BackupController restore(services, BackupAction::Restore, CompanyArchiveBaseName("002"), false,
                             prompter_);
    restore.askPassword = [] { return std::string(); };
    restore.prepare();
    ASSERT_EQ(restore.startRestore(backup.archivePath), RestoreOutcome::Restored)
        << restore.lastError;
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath(copy);
    ASSERT_TRUE(RebuildCumulativesSilent(tvtest::Session().PayrollData(), prompter_));
    ExpectSameFigures(kept, FiguresByPayment(tvtest::Session().PayrollData()));
}

TEST_P(WrittenFigures, AnAdjustmentAfterTheRunComesBackInItsPlaceFromARollbackAndARecall) {
    ASSERT_NO_FATAL_FAILURE(payWithAnAdjustmentAfterTheRun());
    const auto written = FiguresByPayment(demo_.db());

    // The period of the adjustment and the next rolled back for
    // replacement, with the rebuild the main window runs; the files
    // compressed, so that the recall makes the payments anew from their
    // rollback copies, appended in the order it finds their lines (the
    // adjustment's submission first); the rebuild the main window runs.
    ASSERT_NO_FATAL_FAILURE(rollBackTheAdjustmentsPeriod(true));
    CorrectionsController recall(demo_.db(), demo_.folder(), CorrectionMode::RolledBack, prompter_);
    ASSERT_TRUE(recall.open());
    ASSERT_EQ(recall.lines().size(), 3 * std::size(kPaid));
    recall.selectAll(true);
    prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 9"
    ASSERT_EQ(recall.recallSelected(), static_cast<int>(3 * std::size(kPaid)));
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));

    ExpectSameFigures(written, FiguresByPayment(demo_.db()));
}

TEST_P(WrittenFigures, ACessationKeepsTheCutOffToDateAndTheNextSheetBuildsOnIt) {
    for (const Paid& p : kPaid)
        for (int week : p.before) run(p, week);
    ASSERT_NO_FATAL_FAILURE(press(0));

    for (const Paid& p : kPaid) {
        SCOPED_TRACE("employee " + std::to_string(p.empNo));
        ASSERT_NO_FATAL_FAILURE(tvtest::ToggleCease(demo_.db(), prompter_, p.empNo, kToday, true));

        // The empty payment of the period carries the year to date as it
        // stands, the cut-off to date among it, and uses no cut-off.
        auto e = demo_.employee(p.empNo);
        auto c = demo_.row("PAYMENT", "TAG5", EmployeeWeekKey(p.empNo, p.meet, "02"));
        EXPECT_TRUE(c.getMoney("GROSS_PAY").isZero());
        EXPECT_FALSE(e.getMoney("CUMCUTOFF").isZero());
        EXPECT_EQ(c.getMoney("CUMCUTOFF"), e.getMoney("CUMCUTOFF"));
        EXPECT_TRUE(c.getMoney("PERCUTOFF").isZero());
        EXPECT_EQ(c.getMoney("GP_TODATE"), e.getMoney("CUMPAY"));
        EXPECT_EQ(c.getMoney("NETPAYTD"), e.getMoney("CUMNETT"));
        EXPECT_EQ(c.getMoney("NetTxlPayTD"), e.getMoney("CumNetTxlPay"));
        EXPECT_EQ(c.getMoney("CUMTXPD"), e.getMoney("CUMTAX"));
        EXPECT_EQ(c.getMoney("TC_TODATE"), e.getMoney("CUMTXCRD"));
        EXPECT_EQ(c.getMoney("EE_RSI_TD"), e.getMoney("CUMEERSI"));
        EXPECT_EQ(c.getMoney("CUMPDLEVY"), e.getMoney("CUMUSCPaid"));
        EXPECT_EQ(e.getInt("LASTPROC"), p.before.back());
    }

    // The rebuild gives the cessations and the employees what they hold.
    const tvtest::TableSnapshot ceased = figures();
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
    for (const std::string& d : tvtest::SnapshotDifferences(ceased, figures())) ADD_FAILURE() << d;

    // The cessations reported, the employments taken up again: the
    // period's main sheet follows the cessation, its cut-off building on
    // the one carried.
    ASSERT_NO_FATAL_FAILURE(press(0));
    for (const Paid& p : kPaid) {
        EmployeeController employees(demo_.db(), false, prompter_);
        employees.load(p.empNo);
        EmployeeCessation cessation(employees, kToday);
        cessation.refresh();
        prompter_.answer(PromptButton::Yes);
        ASSERT_TRUE(cessation.toggleCease());
    }
    for (const Paid& p : kPaid) run(p, p.meet);
    for (const Paid& p : kPaid) {
        SCOPED_TRACE("employee " + std::to_string(p.empNo));
        auto c = demo_.row("PAYMENT", "TAG5", EmployeeWeekKey(p.empNo, p.meet, "02"));
        auto next = demo_.row("PAYMENT", "TAG5", EmployeeWeekKey(p.empNo, p.meet, "01"));
        EXPECT_FALSE(next.getMoney("PERCUTOFF").isZero());
        EXPECT_EQ(next.getMoney("CUMCUTOFF") - next.getMoney("PERCUTOFF"), c.getMoney("CUMCUTOFF"));
    }
    const tvtest::TableSnapshot paidAgain = figures();
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
    for (const std::string& d : tvtest::SnapshotDifferences(paidAgain, figures()))
        ADD_FAILURE() << d;
}

INSTANTIATE_TEST_SUITE_P(Bases, WrittenFigures, ::testing::ValuesIn(kBases),
                         [](const ::testing::TestParamInfo<Basis>& b) { return b.param.label; });

// The period of an adjustment sent after its run and the next period
// rolled back for replacement, then brought back by recalls in several
// steps, in different orders, each followed by the rebuild the main window
// runs.  After each step a rollback from either period would start at the
// first payment that paid that period or a later one and take every
// payment written after it, never an earlier period's payment a recall
// wrote later nor an adjustment written before it (an adjustment pays no
// period; with no period paid after it, it is taken on its own when it is
// of the week chosen or later); an adjustment back without its
// period's main sheet leaves the period unprocessed and has no time sheet
// or pay lines.  At the end every payment has the figures to date it was
// written with, and the Rollback dialog, on the later period, takes it
// alone.
class RecallOrder : public PaidYear<RecallOrderParam> {
protected:
    struct Payment {
        int pick;
        int week;
        const char* payNdx;
    };
    static std::vector<Payment> PaymentsOf(const Paid& p) {
        return {{kMeet, p.meet, "01"}, {kAdjustment, p.meet, "02"}, {kLater, p.later, "01"}};
    }

    bool present(const Paid& p, const Payment& m) {
        auto c = demo_.db().cursor("PAYMENT");
        c.setTag("TAG5");
        return c.seek(EmployeeWeekKey(p.empNo, m.week, m.payNdx));
    }

    // The payments a rollback from `week` would take, as "week/sheet".
    std::vector<std::string> planned(const Paid& p, int week) {
        std::vector<std::string> taken;
        for (const RollbackPayment& r : PlanEmployeeRollback(demo_.db(), p.empNo, week).rolledBack)
            taken.push_back(std::to_string(r.week) + "/" + r.payNdx);
        return taken;
    }

    // Whether the tax calendar marks the period of the adjustment processed.
    bool periodMarked(const Paid& p) {
        static const char* const kFlag[] = {"WEEK_UPD", "FN_UPDATE", "MTH_UPDATE"};
        const auto month =
            demo_.row("PAYMENT", "TAG5", EmployeeWeekKey(p.empNo, p.meet, "02")).getInt("MONTHNO");
        auto cal = demo_.db().cursor("TAXCAL");
        for (bool ok = cal.first(); ok; ok = cal.next()) {
            const bool ofPeriod =
                p.interval == 2 ? cal.getInt("MONTHNO") == month : cal.getInt("WEEKNO") == p.meet;
            if (ofPeriod && cal.getBool(kFlag[p.interval])) return true;
        }
        return false;
    }

    void recall(int picks) {
        CorrectionsController form(demo_.db(), demo_.folder(), CorrectionMode::RolledBack,
                                   prompter_);
        ASSERT_TRUE(form.open());
        int ticked = 0;
        for (int row = 0; row < static_cast<int>(form.lines().size()); ++row) {
            const CorrectionLine& l = form.lines()[static_cast<std::size_t>(row)];
            for (const Paid& p : kPaid)
                for (const Payment& m : PaymentsOf(p))
                    if ((picks & m.pick) && l.empNo == p.empNo && l.weekNo == m.week &&
                        l.payNdx == m.payNdx) {
                        form.toggle(row);
                        ++ticked;
                    }
        }
        ASSERT_EQ(ticked,
                  std::popcount(static_cast<unsigned>(picks)) * static_cast<int>(std::size(kPaid)));
        prompter_.answer(PromptButton::Ok);  // "Payments Recalled: n"
        ASSERT_EQ(form.recallSelected(), ticked);
        ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
    }

    // What a rollback takes, and what a recalled adjustment brings, now.
    void expectAsWritten() {
        for (const Paid& p : kPaid) {
            SCOPED_TRACE("employee " + std::to_string(p.empNo));
            // The payments present in the order they were written (a
            // recall puts each back in its place).
            std::vector<Payment> written;
            for (const Payment& m : PaymentsOf(p))
                if (present(p, m)) written.push_back(m);
            for (int from : {p.meet, p.later}) {
                std::size_t start = written.size();
                for (std::size_t i = written.size(); i-- > 0;)
                    if (written[i].pick != kAdjustment && written[i].week >= from) start = i;
                // No period of the week or later paid: an adjustment
                // written last goes alone when it is of the week or later.
                if (start == written.size() && !written.empty() &&
                    written.back().pick == kAdjustment && written.back().week >= from)
                    start = written.size() - 1;
                std::vector<std::string> expected;
                for (std::size_t i = start; i < written.size(); ++i)
                    expected.push_back(std::to_string(written[i].week) + "/" + written[i].payNdx);
                EXPECT_EQ(planned(p, from), expected) << "rolled back from week " << from;
            }
            const Payment adjustment = PaymentsOf(p)[1];
            if (!present(p, adjustment)) continue;
            auto sheets = demo_.db().cursor("WEEKLY");
            sheets.setTag("TAG1");
            EXPECT_FALSE(sheets.seek(tvtest::Key(p.meet, p.empNo, "02")))
                << "a time sheet made for the adjustment";
            auto lines = demo_.db().cursor("GROSS");
            lines.setTag("TAG3");
            EXPECT_FALSE(lines.seek(tvtest::Key(p.meet, p.empNo, "02")))
                << "pay lines made for the adjustment";
            if (!present(p, PaymentsOf(p)[0])) {
                EXPECT_FALSE(periodMarked(p)) << "no pay ran in the adjustment's period";
            }
        }
    }
};

TEST_P(RecallOrder, EachRollbackTakesTheChosenWeeksAndEveryPaymentKeepsItsFigures) {
    const RecallCase& c = GetParam().recall;
    ASSERT_NO_FATAL_FAILURE(payWithAnAdjustmentAfterTheRun());
    const auto written = FiguresByPayment(demo_.db());
    std::map<std::string, std::string> lineOf;  // by Tag5 key
    for (const Paid& p : kPaid)
        for (const Payment& m : PaymentsOf(p)) {
            const std::string k = EmployeeWeekKey(p.empNo, m.week, m.payNdx);
            lineOf[k] = demo_.row("PAYMENT", "TAG5", k).getString("LineItemID");
        }

    ASSERT_NO_FATAL_FAILURE(rollBackTheAdjustmentsPeriod(c.compress));
    for (std::size_t step = 0; step < c.steps.size(); ++step) {
        SCOPED_TRACE("after recall " + std::to_string(step + 1));
        ASSERT_NO_FATAL_FAILURE(recall(c.steps[step]));
        expectAsWritten();
    }
    ExpectSameFigures(written, FiguresByPayment(demo_.db()));

    // The Rollback dialog on the later period: its row alone is taken, and
    // only its line is to be replaced at the service.
    RollbackController dialog(demo_.db(), prompter_, [](int) { return std::string("R"); });
    for (const Paid& p : kPaid) {
        SCOPED_TRACE("employee " + std::to_string(p.empNo));
        for (int row = 0; row < static_cast<int>(dialog.employees().size()); ++row)
            if (dialog.employees()[static_cast<std::size_t>(row)].empNo == p.empNo)
                dialog.selectEmployee(row);
        int later = -1;
        for (int row = 0; row < static_cast<int>(dialog.payments().size()); ++row)
            if (dialog.payments()[static_cast<std::size_t>(row)].week == p.later) later = row;
        ASSERT_GE(later, 0);
        dialog.selectPayment(later);
        EXPECT_EQ(dialog.rolledBackRows(), std::vector<int>{later});
        prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
        ASSERT_TRUE(dialog.rollback());
        for (const Payment& m : PaymentsOf(p)) {
            const std::string k = EmployeeWeekKey(p.empNo, m.week, m.payNdx);
            auto line = demo_.row("PRSLines", "TAG2", lineOf[k]);
            EXPECT_EQ(line.getString("ROSAction"), m.pick == kLater ? "R" : "") << k;
            EXPECT_EQ(present(p, m), m.pick != kLater) << k;
        }
    }
}

const RecallCase kRecallCases[] = {
    {"later_then_main_then_adjustment", true, {kLater, kMeet, kAdjustment}},
    {"main_and_later_then_adjustment", true, {kMeet | kLater, kAdjustment}},
    {"adjustment_then_later_then_main", true, {kAdjustment, kLater, kMeet}},
    {"adjustment_undeleted_then_the_rest", false, {kAdjustment, kMeet | kLater}},
};

std::vector<RecallOrderParam> RecallOrderParams() {
    std::vector<RecallOrderParam> all;
    for (const Basis& b : kBases)
        for (const RecallCase& c : kRecallCases) all.push_back({b, c});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Steps, RecallOrder, ::testing::ValuesIn(RecallOrderParams()),
                         [](const ::testing::TestParamInfo<RecallOrderParam>& p) {
                             return std::string(p.param.basis.label) + "_" + p.param.recall.label;
                         });

}  // namespace writtenfigures_test

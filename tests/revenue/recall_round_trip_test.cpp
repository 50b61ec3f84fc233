// Rollback then recall through the program's own operations, as a new
// user does it in the demonstration company against the revenue stand-in:
// weeks 1 to 3 of every employee entered with "Auto Add Time Sheets",
// processed, their payslips and expense items submitted; week 3 of two
// employees rolled back (the totals rebuilt, as the main window does),
// then recalled from the "Rolled back Payments" list (the totals rebuilt
// again).  Every field of every table (the audit trail aside) is then as it
// was before the rollback, record by record; week 4 processed and
// submitted gives every payment its own payslip number, and the service
// holds exactly the company's payslips and expense items.
//
// The tests after a compress (the rolled-back rows packed away) find each
// payment, employee, class-week row and the rows processing wrote beside
// the payments (deduction lines, PRSA relief, expense items) as they were,
// and the weeks processed after the recall as in a year never rolled back.
//
// The last test kills the recall (SIGKILL at a commit stage a fixed seed
// chooses) and finds each employee fully recalled or untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "common/child_process.h"
#include "common/company_fixture.h"
#include "company/rebuild_cumulatives.h"
#include "data/table_update.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback.h"
#include "payrun/rollback_snapshot.h"
#include "payrun/sheet_entry.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/expenses/expense_submission.h"
#include "revenue/expenses/expense_submission_run.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/correction_lines.h"
#include "revenue/submission/correction_recall.h"
#include "revenue/submission/correction_reset.h"
#include "revenue/submission/submission_run.h"

namespace {

using namespace tv;

const Date kRecallRoundTripDay = Date::fromYmd(2025, 1, 24);

// The payments of the three weeks: weekly runs of weeks 1-3, the
// fortnightly runs of fortnights 1 and 2 and the monthly run of January.
// Each pay date's payments are submitted once its runs are processed.
struct PayRunEntry {
    int interval;
    Date payDate;
    bool submitAfter;
};
const PayRunEntry kRuns[] = {
    {0, Date::fromYmd(2025, 1, 3), false},  {1, Date::fromYmd(2025, 1, 3), false},
    {2, Date::fromYmd(2025, 1, 3), true},   {0, Date::fromYmd(2025, 1, 10), true},
    {0, Date::fromYmd(2025, 1, 17), false}, {1, Date::fromYmd(2025, 1, 17), true},
};

class RecallRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why =
                net_.start(dir_.path(), DateTime{kRecallRoundTripDay, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
    }

    xbase::Database& db() { return demo_.db(); }

    // The remote-work expense, paid at 3.20 a day.
    void addRemoteWorkRate() {
        demo_.addExpenseRate("Remote Work", "0009", "0200");
        tvtest::InAction([&] {
            auto rates = db().cursor("RATES1");
            for (bool ok = rates.first(); ok; ok = rates.next())
                if (rates.getString("DESC") == "Remote Work") {
                    rates.edit();
                    rates.setMoney("RATE", tvtest::Euro("3.20"));
                    rates.post();
                }
        });
    }

    // Employee 1 pays into a pension and a PRSA and is paid 3 remote-work
    // days a week as an expense outside gross, all through his standing
    // set-up, so "Auto Add Time Sheets" and processing make every kind of
    // row a rollback takes.
    void setUpEmployeeOne() {
        addRemoteWorkRate();
        tvtest::InAction([&] {
            auto ded = db().cursor("DEDUCTION");
            ded.setTag("TAG1");
            ASSERT_TRUE(ded.seek(1.0));
            ded.edit();
            ded.setBool("PENACTIVE", true);
            ded.setMoney("PENSION", tvtest::Euro("20"));
            ded.setString("PENDESC", "Pension");
            ded.setBool("PRSA_ACTIV", true);
            ded.setMoney("PRSAEE", tvtest::Euro("25"));
            ded.setMoney("PRSAER", tvtest::Euro("10"));
            ded.post();
            auto emp = demo_.employee(1);
            emp.edit();
            emp.setString("PRSACERTTP", "1");
            emp.setMoney("ANNSALARY", tvtest::Euro("40560"));
            emp.setString("PRSASCHEME", "SCH1");
            emp.setString("AUTORATE2", "Remote Work");
            emp.setMoney("UNITS2", tvtest::Euro("3"));
            emp.post();
        });
    }

    // Three weekly employees, each paid with a kind of row processing
    // writes beside the payment.  Employee 1 pays 125.00 a week into a
    // PRSA, more than the 96.15 a week that 20% of his 25,000 relieves, so
    // each week's relief is what the limit to date leaves after the
    // weeks before (PRSAINFO).  Employee 4 is paid 3 remote-work days a
    // week as an expense outside gross (EXPBENEFIT).  Employee 6, made
    // weekly, has a pension, health insurance and a union subscription
    // deducted (PAYDED).
    void setUpThreeWeeklyEmployees() {
        addRemoteWorkRate();
        tvtest::InAction([&] {
            auto ded = db().cursor("DEDUCTION");
            ded.setTag("TAG1");
            ASSERT_TRUE(ded.seek(1.0));
            ded.edit();
            ded.setBool("PRSA_ACTIV", true);
            ded.setMoney("PRSAEE", tvtest::Euro("125"));
            ded.setString("NOMPRSA", "N125");
            ded.post();
            ASSERT_TRUE(ded.seek(6.0));
            ded.edit();
            ded.setBool("PENACTIVE", true);
            ded.setMoney("PENSION", tvtest::Euro("30"));
            ded.setString("PENDESC", "Pension");
            ded.setBool("PENNOTAX", true);
            ded.setMoney("ERPENCONT", tvtest::Euro("15"));
            ded.setString("NOMPEN", "P100");
            ded.setBool("HEALTHACT", true);
            ded.setMoney("HEALTHINS", tvtest::Euro("12.50"));
            ded.setString("HEALTHDESC", "Health");
            ded.setBool("D1ACTIVE", true);
            ded.setMoney("DEDUCT1", tvtest::Euro("5"));
            ded.setString("DED1DESC", "Union");
            ded.setString("NOMEE1", "U1");
            ded.post();
            auto one = demo_.employee(1);
            one.edit();
            one.setString("PRSACERTTP", "1");
            one.setMoney("ANNSALARY", tvtest::Euro("25000"));
            one.setString("PRSASCHEME", "SCH1");
            one.post();
            auto four = demo_.employee(4);
            four.edit();
            four.setString("AUTORATE2", "Remote Work");
            four.setMoney("UNITS2", tvtest::Euro("3"));
            four.post();
            auto six = demo_.employee(6);
            six.edit();
            six.setString("PAYPERIOD", "W");
            six.setMoney("BASICPAY", tvtest::Euro("750"));
            six.setMoney("HRSFACT", tvtest::Euro("39"));
            six.setMoney("HRS1", tvtest::Euro("39"));
            six.post();
        });
    }

    // Weekly runs of the three employees, entered with "Auto Add Time
    // Sheets" and processed.
    void processWeek(int week) {
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
        const tvtest::EnteredRun entered = tvtest::RunSettingsAsUser(tvtest::Session(), 0, payDate);
        ASSERT_EQ(entered.taxWeek, week);
        ASSERT_EQ(tvtest::AutoAddSheets(db(), entered), 3) << "week " << week;
        const PeriodOutcome done = ProcessPayPeriod(
            db(), PayRun{entered.interval, entered.taxWeek, entered.taxMonth, entered.payDate});
        ASSERT_EQ(done.processedCount(), 3)
            << (done.sheets.empty() ? std::string() : done.sheets.front().error);
    }

    void enterAndProcess(const PayRunEntry& run) {
        const tvtest::EnteredRun entered =
            tvtest::RunSettingsAsUser(tvtest::Session(), run.interval, run.payDate);
        ASSERT_EQ(tvtest::AutoAddSheets(db(), entered), 2)
            << "two employees of each interval, interval " << run.interval;
        const PeriodOutcome done = ProcessPayPeriod(
            db(), PayRun{entered.interval, entered.taxWeek, entered.taxMonth, entered.payDate});
        ASSERT_EQ(done.processedCount(), 2)
            << (done.sheets.empty() ? std::string() : done.sheets.front().error);
    }

    // "Submit Payrun", then the expense submission, on the pay date.
    void submitAll(Date today) {
        submitPayroll(today);
        if (!HasFatalFailure()) submitExpenses(today);
    }
    void submitPayroll(Date today) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        ASSERT_TRUE(controller.prepare(today));
        for (const GatheredPayment& g : controller.items().payments)
            EXPECT_FALSE(g.invalid) << g.line.integer("EMPNO") << ": " << g.reason;
        prompter_.answer(PromptButton::Yes);
        ASSERT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()));
    }
    // The number of items sent (0: nothing to send), under the proposed
    // submission ID unless `subId` is given.
    int submitExpenses(Date today, const std::string& subId = {}) {
        expenses::ExpenseSubmissionController controller(tvtest::Session(), net_.ex, prompter_);
        if (!controller.prepare(today)) return 0;
        prompter_.answer(PromptButton::Yes);
        EXPECT_TRUE(controller.submit(controller.proposedRunRef(),
                                      subId.empty() ? controller.proposedSubId() : subId));
        return static_cast<int>(controller.submitted().size());
    }

    // Line item ID -> gross pay, on the service and in PAYMENT.
    std::map<std::string, std::string> payslipsOnService() {
        const nlohmann::json store = nlohmann::json::parse(
            tvtest::ReadBytes(dir_.path() / "standin" / "payroll_store.json"));
        std::map<std::string, std::string> out;
        for (const auto& [id, entry] : store["payslips"].items())
            out[entry["payslip"]["lineItemID"].get<std::string>()] =
                Money::parseOrThrow(entry["payslip"]["grossPay"].dump()).toString();
        return out;
    }
    std::map<std::string, std::string> payslipsInCompany() {
        std::map<std::string, std::string> out;
        auto p = db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next())
            out[p.getString("LineItemID")] = p.getMoney("GROSS_PAY").toString();
        return out;
    }
    std::map<std::string, std::string> expensesOnService() {
        const nlohmann::json store = nlohmann::json::parse(
            tvtest::ReadBytes(dir_.path() / "standin" / "expense_store.json"));
        std::map<std::string, std::string> out;
        for (const auto& [id, kept] : store["items"].items())
            out[id] = Money::parseOrThrow(kept["item"]["amount"].dump()).toString();
        return out;
    }
    std::map<std::string, std::string> expensesInCompany() {
        std::map<std::string, std::string> out;
        auto items = db().cursor("EXPBENEFIT");
        for (bool ok = items.first(); ok; ok = items.next())
            out[items.getString("LineItemID")] = items.getMoney("AMOUNT").toString();
        return out;
    }

    // "Compress": the deleted rows packed away, the tables reindexed.
    void compress() {
        db().closeAll();
        TableUpdateProgress quiet;
        ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kPackTables, quiet, prompter_));
        ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kReindexTables, quiet, prompter_));
    }
    // The line item ID of employee 1's expense item of week 3 (paid on
    // 17/01/2025); "" when the item is gone.
    std::string week3ItemLine() {
        auto items = db().cursor("EXPBENEFIT");
        for (bool ok = items.first(); ok; ok = items.next())
            if (items.getDate("EXPAYDATE") == Date::fromYmd(2025, 1, 17))
                return items.getString("LineItemID");
        return "gone";
    }
    // "SubmitCfm|ROSAction|done" (or "due") of an expense line.
    std::string lineState(const std::string& id) {
        auto ebs = db().cursor("EBSLines");
        for (bool ok = ebs.first(); ok; ok = ebs.next())
            if (ebs.getString("LineItemID") == id)
                return ebs.getString("SubmitCfm") + "|" + ebs.getString("ROSAction") + "|" +
                       (ebs.getBool("ROSDone") ? "done" : "due");
        return "missing";
    }

    // Weeks 1-3 of everyone processed and submitted.
    void threeWeeks() {
        setUpEmployeeOne();
        for (const PayRunEntry& run : kRuns) {
            SCOPED_TRACE(run.payDate.toIso());
            enterAndProcess(run);
            if (HasFatalFailure()) return;
            if (run.submitAfter) submitAll(run.payDate);
        }
        ASSERT_EQ(demo_.count("EXPBENEFIT"), 3) << "a remote-work item each week";
        ASSERT_EQ(demo_.count("PRSAINFO"), 3);
    }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

int Recall(xbase::Database& db, const std::filesystem::path& folder, Prompter& prompter) {
    CorrectionsController recall(db, folder, CorrectionMode::RolledBack, prompter);
    if (!recall.open()) return 0;
    recall.selectAll(true);
    const int n = recall.recallSelected();
    EXPECT_TRUE(RebuildCumulativesSilent(db, tv::CurrentPrompter()));
    return n;
}

TEST_F(RecallRoundTrip, RollbackThenRecallLeavesEveryTableAsItWas) {
    threeWeeks();
    if (HasFatalFailure()) return;
    const tvtest::TableSnapshot before = tvtest::TakeSnapshot(db(), demo_.folder());

    for (int empNo : {1, 4}) ASSERT_TRUE(RollbackEmployeePay(db(), empNo, 3, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    const tvtest::TableSnapshot rolledBack = tvtest::TakeSnapshot(db(), demo_.folder());
    for (const char* table : {"WEEKLY", "GROSS", "PAYDED", "PRSAINFO", "EXPBENEFIT", "PAYMENT"})
        EXPECT_LT(rolledBack.at(table).rows.size(), before.at(table).rows.size()) << table;

    prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 2"
    ASSERT_EQ(Recall(db(), demo_.folder(), prompter_), 2);
    const tvtest::TableSnapshot after = tvtest::TakeSnapshot(db(), demo_.folder());
    const std::vector<std::string> differences = tvtest::SnapshotDifferences(before, after);
    std::size_t rows = 0, fields = 0;
    for (const auto& [name, table] : before) {
        rows += table.rows.size();
        fields += table.rows.size() * table.fields.size();
    }
    std::cout << "compared " << before.size() << " tables, " << rows << " rows, " << fields
              << " fields\n";
    for (const std::string& d : differences) ADD_FAILURE() << d;

    // Week 4 takes new payslip numbers, never one given before.
    enterAndProcess({0, Date::fromYmd(2025, 1, 24), true});
    submitAll(Date::fromYmd(2025, 1, 24));
    std::map<int, std::set<std::int64_t>> numbers;
    auto p = db().cursor("PAYMENT");
    for (bool ok = p.first(); ok; ok = p.next()) {
        const int empNo = static_cast<int>(p.getInt("EMPNO"));
        EXPECT_TRUE(numbers[empNo].insert(p.getInt("PSeqNum")).second)
            << "employee " << empNo << " payslip " << p.getInt("PSeqNum") << " given twice";
    }
    EXPECT_EQ(payslipsOnService(), payslipsInCompany());
    EXPECT_EQ(expensesOnService(), expensesInCompany());
    EXPECT_EQ(expensesInCompany().size(), 4u);
}

// A payment reset for re-submission, then rolled back (Replace) and
// recalled, comes back still to be sent: its line waits for the
// replacement as the reset left it, so the next submission replaces the
// payslip the service holds, where the line stood as submitted and the
// payment was sent again as new beside it.
TEST_F(RecallRoundTrip, APaymentResetBeforeItsRollbackComesBackToReplaceItsLine) {
    threeWeeks();
    if (HasFatalFailure()) return;
    ResubmitController reset(db(), prompter_);
    std::string line;
    for (const ResubmitPayment& p : reset.payments(1))
        if (p.weekNo == 3) {
            line = p.lineItemId;
            prompter_.answer(PromptButton::Yes);
            ASSERT_TRUE(reset.reset(p));
        }
    ASSERT_FALSE(line.empty());
    ASSERT_TRUE(RollbackEmployeePay(db(), 1, 3, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 1"
    ASSERT_EQ(Recall(db(), demo_.folder(), prompter_), 1);

    auto lines = db().cursor("PRSLines");
    bool found = false;
    for (bool ok = lines.first(); ok; ok = lines.next())
        if (lines.getString("LineItemID") == line) {
            found = true;
            EXPECT_EQ(lines.getString("ROSAction"), "R");
            EXPECT_FALSE(lines.getBool("ROSDone"));
        }
    EXPECT_TRUE(found) << line;
    prompter_.answer(PromptButton::Ok);  // corrections go under the first run reference
    submitPayroll(Date::fromYmd(2025, 1, 24));
    EXPECT_EQ(payslipsOnService(), payslipsInCompany());
    EXPECT_EQ(payslipsOnService().count(line), 0u) << "the replaced line is gone";
}

// Employee 1 on the emergency basis is paid week 1, then in week 2 a sheet
// that pays week 3 in advance as holiday: three emergency periods, the last
// week paid 3.  That payment rolled back (sent first) and recalled comes
// back with its holiday week: its sheet pays week 3 again, EMERGWK counts
// the three periods again, and the last week paid (rebuilt, as the main
// window does) is 3, so week 3 cannot be paid twice.
TEST_F(RecallRoundTrip, ARecalledHolidayAdvanceKeepsItsHolidayWeeks) {
    tvtest::InAction([&] {
        auto e = demo_.employee(1);
        e.edit();
        e.setString("TAXBASIS", "E");
        e.post();
    });
    const auto pay = [&](int week, int holidays) {
        demo_.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}}, holidays);
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
        const PeriodOutcome done =
            ProcessPayPeriod(db(), PayRun{0, week, payDate.month(), payDate});
        ASSERT_EQ(done.processedCount(), 1)
            << (done.sheets.empty() ? std::string() : done.sheets.front().error);
    };
    pay(1, 0);
    pay(2, 1);
    if (HasFatalFailure()) return;
    const auto employee = [&] { return demo_.employee(1); };
    ASSERT_EQ(employee().getInt("EMERGWK"), 3);
    ASSERT_EQ(employee().getInt("LASTPROC"), 3);
    EXPECT_EQ(demo_.row("PAYMENT", "TAG4", tvtest::Key(2, 1, "01")).getInt("HOLPERS"), 1);
    submitPayroll(Date::fromYmd(2025, 1, 10));
    if (HasFatalFailure()) return;

    ASSERT_TRUE(RollbackEmployeePay(db(), 1, 2, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    EXPECT_EQ(employee().getInt("EMERGWK"), 1);
    EXPECT_EQ(employee().getInt("LASTPROC"), 1);
    prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 1"
    ASSERT_EQ(Recall(db(), demo_.folder(), prompter_), 1);

    auto sheet = demo_.row("WEEKLY", "Tag1", tvtest::Key(2, 1, "01"));
    EXPECT_TRUE(sheet.getBool("INCLHOLS"));
    EXPECT_EQ(sheet.getInt("HOLPERS"), 1);
    EXPECT_EQ(employee().getInt("EMERGWK"), 3);
    EXPECT_EQ(employee().getInt("LASTPROC"), 3);
}

// Employee 4 starts in week 2 with pay, tax, PRSI and class weeks from an
// earlier employment, which his first payment takes into his totals.  That
// payment rolled back leaves him nothing (the start figures wait for his
// next first payment); recalled, the start figures count again: every
// table is as it was before the rollback.
TEST_F(RecallRoundTrip, RecallOfAMidYearStartersFirstPaymentCountsTheStartFiguresAgain) {
    tvtest::InAction([&] {
        auto h = db().cursor("EMPHIST");
        for (bool ok = h.first(); ok; ok = h.next()) {
            if (h.getInt("EMPNO") != 4) continue;
            h.edit();
            h.setMoney("MYS_GRSPAY", tvtest::Euro("4000"));
            h.setMoney("THISEMPPAY", tvtest::Euro("3840"));
            h.setMoney("THISEMPTAX", tvtest::Euro("152.56"));
            h.setMoney("MYS_USCPD", tvtest::Euro("52.32"));
            h.setMoney("GROSS_LEVY", tvtest::Euro("4000"));
            h.setMoney("TOTALEE", tvtest::Euro("164"));
            h.setMoney("TOTALER", tvtest::Euro("356"));
            h.setString("PRSICLASS1", "AL");
            h.setInt("INSWEEKS1", 8);
            h.post();
        }
    });
    for (int week = 1; week <= 3; ++week) {
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
        const tvtest::EnteredRun entered = tvtest::RunSettingsAsUser(tvtest::Session(), 0, payDate);
        ASSERT_EQ(entered.taxWeek, week);
        demo_.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
        if (week >= 2) demo_.addSheet(week, 4, "01", {{"Basic Pay", "1", "620.55"}});
        const PeriodOutcome done = ProcessPayPeriod(db(), PayRun{0, week, 1, payDate});
        ASSERT_EQ(done.processedCount(), week >= 2 ? 2 : 1);
        submitAll(payDate);
    }
    const auto startFiguresUsed = [&] {
        auto h = db().cursor("EMPHIST");
        h.setTag("TAG1");
        EXPECT_TRUE(h.seek(4.0));
        return h.getBool("PROCESSED");
    };
    ASSERT_TRUE(startFiguresUsed());
    const tvtest::TableSnapshot before = tvtest::TakeSnapshot(db(), demo_.folder());

    ASSERT_TRUE(RollbackEmployeePay(db(), 4, 2, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    EXPECT_FALSE(startFiguresUsed());
    EXPECT_TRUE(demo_.employee(4).getMoney("CUMPAY").isZero());

    prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 2"
    ASSERT_EQ(Recall(db(), demo_.folder(), prompter_), 2);
    for (const std::string& d :
         tvtest::SnapshotDifferences(before, tvtest::TakeSnapshot(db(), demo_.folder())))
        ADD_FAILURE() << d;
}

// Upper-case field name -> column of a table's rows.
std::size_t Column(const tvtest::TableRows& t, std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    for (std::size_t f = 0; f < t.fields.size(); ++f) {
        std::string field = t.fields[f];
        std::transform(field.begin(), field.end(), field.begin(), ::toupper);
        if (field == name) return f;
    }
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// Upper-case field name -> stored value.
using FieldValues = std::map<std::string, std::string>;

// The rows of a table by the values of `keyFields` ("    1/22/01"); a key
// met again is numbered ("    1/22/01 #2").
std::map<std::string, FieldValues> RowsByKey(const tvtest::TableRows& t,
                                             const std::vector<std::string>& keyFields) {
    std::map<std::string, FieldValues> out;
    for (const auto& row : t.rows) {
        std::string key;
        for (const std::string& k : keyFields) key += (key.empty() ? "" : "/") + row[Column(t, k)];
        for (int n = 2; out.count(key); ++n)
            key = key.substr(0, key.find(" #")) + " #" + std::to_string(n);
        FieldValues& values = out[key];
        for (std::size_t f = 0; f < t.fields.size(); ++f) {
            std::string field = t.fields[f];
            std::transform(field.begin(), field.end(), field.begin(), ::toupper);
            values[field] = row[f];
        }
    }
    return out;
}

int Number(const FieldValues& row, const char* field) {
    return std::stoi(row.at(field));
}

// Every field of each row of `table` found by its key is as it was, save
// the fields `byDesign` names for the row.
void ExpectRowsAsBefore(
    const tvtest::TableSnapshot& before, const tvtest::TableSnapshot& after, const char* table,
    const std::vector<std::string>& keyFields,
    const std::function<bool(const FieldValues&, const std::string&)>& byDesign =
        [](const FieldValues&, const std::string&) { return false; }) {
    const auto was = RowsByKey(before.at(table), keyFields);
    const auto now = RowsByKey(after.at(table), keyFields);
    EXPECT_EQ(now.size(), was.size()) << table;
    for (const auto& [key, fields] : was) {
        const auto it = now.find(key);
        if (it == now.end()) {
            ADD_FAILURE() << table << " " << key << " missing";
            continue;
        }
        for (const auto& [field, value] : fields) {
            if (byDesign(fields, field)) continue;
            EXPECT_EQ(it->second.at(field), value) << table << " " << key << " " << field;
        }
    }
}

// Every field of each payment (found by employee, week and sheet), of each
// employee, of the class weeks and of the rows processing wrote beside the
// payments (deduction lines, PRSA relief rows, expense items) is as it was
// before the rollback, save what the recall gives by design: a recalled
// payment's new payslip number (PSeqNum) and its note (PS_Note), the
// employee's last payslip number (LastPSN), and the payslip number of an
// expense item, which is that of its payment (checked here).  `recalled`
// names the recalled payments as (employee, week).
void ExpectAsBeforeTheRollback(const tvtest::TableSnapshot& before,
                               const tvtest::TableSnapshot& after,
                               const std::set<std::pair<int, int>>& recalled,
                               int recalledPayments) {
    int recalledFields = 0;
    ExpectRowsAsBefore(before, after, "PAYMENT", {"EMPNO", "WEEKNO", "PayNdx"},
                       [&](const FieldValues& row, const std::string& field) {
                           const bool byDesign =
                               recalled.count({Number(row, "EMPNO"), Number(row, "WEEKNO")}) &&
                               (field == "PSEQNUM" || field == "PS_NOTE");
                           recalledFields += byDesign;
                           return byDesign;
                       });
    EXPECT_EQ(recalledFields, 2 * recalledPayments) << "two fields of each recalled payment";
    ExpectRowsAsBefore(before, after, "PAYDED", {"EMPNO", "WEEKNO", "PayNdx", "TYPE"});
    ExpectRowsAsBefore(before, after, "PRSAINFO", {"EMPNO", "WEEKNO", "PayNdx"});
    ExpectRowsAsBefore(before, after, "EXPBENEFIT", {"EMPNO", "RateCode", "EXPAYDATE"},
                       [](const FieldValues&, const std::string& f) { return f == "PSEQNUM"; });
    // Each expense item carries the payslip number of its payment.
    std::set<std::string> payslips;  // employee/pay date/PSeqNum
    for (const auto& [key, row] : RowsByKey(after.at("PAYMENT"), {"EMPNO", "WEEKNO", "PayNdx"}))
        payslips.insert(row.at("EMPNO") + "/" + row.at("PAYDATE") + "/" + row.at("PSEQNUM"));
    for (const auto& [key, row] :
         RowsByKey(after.at("EXPBENEFIT"), {"EMPNO", "RateCode", "EXPAYDATE"}))
        EXPECT_TRUE(
            payslips.count(row.at("EMPNO") + "/" + row.at("EXPAYDATE") + "/" + row.at("PSEQNUM")))
            << "expense item " << key << " carries payslip " << row.at("PSEQNUM")
            << ", no payment's of its day";

    // The employees, LastPSN aside, and the class weeks, record by record.
    tvtest::TableSnapshot wasRest = {{"EMPLOYEE", before.at("EMPLOYEE")},
                                     {"CLASSHIST", before.at("CLASSHIST")}};
    tvtest::TableSnapshot nowRest = {{"EMPLOYEE", after.at("EMPLOYEE")},
                                     {"CLASSHIST", after.at("CLASSHIST")}};
    for (tvtest::TableSnapshot* snap : {&wasRest, &nowRest}) {
        tvtest::TableRows& employees = snap->at("EMPLOYEE");
        const std::size_t lastPsn = Column(employees, "LastPSN");
        for (auto& row : employees.rows) row[lastPsn].clear();
    }
    for (const std::string& d : tvtest::SnapshotDifferences(wasRest, nowRest)) ADD_FAILURE() << d;
}

// Weeks 2 and 3 of both weekly employees rolled back (the totals rebuilt),
// the files compressed (the payments packed away), then week 3 recalled
// before week 2: each payment comes back from its rollback copy and is
// appended, week 2 after week 3.  The rebuild takes every employee's
// payments in pay order.  Every field of each payment (found by employee,
// week and sheet), of each employee and of the class weeks is then as it
// was before the rollback, save what the recall gives by design: a
// recalled payment's new payslip number (PSeqNum) and its note (PS_Note),
// and the employee's last payslip number (LastPSN).
TEST_F(RecallRoundTrip, PaymentsRecalledAfterAPackCountInPayOrder) {
    threeWeeks();
    if (HasFatalFailure()) return;
    const tvtest::TableSnapshot before = tvtest::TakeSnapshot(db(), demo_.folder());

    for (int empNo : {1, 4}) ASSERT_TRUE(RollbackEmployeePay(db(), empNo, 2, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    db().closeAll();
    TableUpdateProgress quiet;
    ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kPackTables, quiet, prompter_));
    ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kReindexTables, quiet, prompter_));
    for (int week : {3, 2}) {
        CorrectionsController recall(db(), demo_.folder(), CorrectionMode::RolledBack, prompter_);
        ASSERT_TRUE(recall.open());
        for (int row = 0; row < static_cast<int>(recall.lines().size()); ++row)
            if (recall.lines()[static_cast<std::size_t>(row)].weekNo == week) recall.toggle(row);
        prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 2"
        ASSERT_EQ(recall.recallSelected(), 2) << "week " << week;
        ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    }
    const tvtest::TableSnapshot after = tvtest::TakeSnapshot(db(), demo_.folder());

    // The weeks of employee 1's payments, in record order.
    const tvtest::TableRows& payments = after.at("PAYMENT");
    std::vector<int> weeks;
    for (const auto& row : payments.rows)
        if (std::stoi(row[Column(payments, "EMPNO")]) == 1)
            weeks.push_back(std::stoi(row[Column(payments, "WEEKNO")]));
    ASSERT_EQ(weeks, (std::vector<int>{1, 3, 2})) << "the records are not in pay order";

    ExpectAsBeforeTheRollback(before, after, {{1, 2}, {1, 3}, {4, 2}, {4, 3}}, 4);
}

// Employee 4's week 2 is paid on two sheets: the second lifts the week's
// pay into another PRSI class, so its payment moves the week from the
// first sheet's class (PRSICL2, INSWKS2).  Weeks 2 and 3 rolled back, the
// files compressed and the weeks recalled, the class weeks and every
// payment and employee field are as they were.
TEST_F(RecallRoundTrip, ASecondSheetsClassMoveComesBackAfterAPack) {
    for (int week = 1; week <= 3; ++week) {
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
        const tvtest::EnteredRun entered = tvtest::RunSettingsAsUser(tvtest::Session(), 0, payDate);
        ASSERT_EQ(entered.taxWeek, week);
        demo_.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
        demo_.addSheet(week, 4, "01", {{"Basic Pay", "1", "300"}});
        ASSERT_EQ(ProcessPayPeriod(db(), PayRun{0, week, 1, payDate}).processedCount(), 2);
        if (week == 2) {
            demo_.addSheet(week, 4, "02", {{"Basic Pay", "1", "200"}});
            ASSERT_EQ(ProcessPayPeriod(db(), PayRun{0, week, 1, payDate}).processedCount(), 1);
        }
        submitAll(payDate);
    }
    const tvtest::TableSnapshot before = tvtest::TakeSnapshot(db(), demo_.folder());
    const tvtest::TableRows& paid = before.at("PAYMENT");
    int moved = 0;
    for (const auto& row : paid.rows)
        if (std::stoi(row[Column(paid, "EMPNO")]) == 4 &&
            std::stoi(row[Column(paid, "WEEKNO")]) == 2)
            moved += !row[Column(paid, "PRSICL2")].empty() &&
                     row[Column(paid, "PRSICL2")].find_first_not_of(' ') != std::string::npos;
    ASSERT_EQ(moved, 1) << "the second sheet moves the week to another class";

    for (int empNo : {1, 4}) ASSERT_TRUE(RollbackEmployeePay(db(), empNo, 2, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    db().closeAll();
    TableUpdateProgress quiet;
    ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kPackTables, quiet, prompter_));
    ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kReindexTables, quiet, prompter_));
    prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 5"
    ASSERT_EQ(Recall(db(), demo_.folder(), prompter_), 5);
    ExpectAsBeforeTheRollback(before, tvtest::TakeSnapshot(db(), demo_.folder()),
                              {{1, 2}, {1, 3}, {4, 2}, {4, 3}}, 5);
}

// Week 22 of the three employees rolled back (the totals rebuilt), the
// files compressed and the week recalled (the totals rebuilt again): the
// PRSA relief each payment took, its deduction lines and its expense item
// come back with it, every row as it was before the rollback save what the
// recall gives by design.  The expense item, not yet sent when the week
// was rolled back, goes with the next expense submission.  Weeks 23 and
// 24 then agree with a copy of the company that was never rolled back:
// employee 1 gets the relief the limit leaves him, not week 22's again.
TEST_F(RecallRoundTrip, RowsBesideThePaymentsComeBackAfterAPackAndLaterWeeksAgree) {
    setUpThreeWeeklyEmployees();
    if (HasFatalFailure()) return;
    const auto payDateOf = [](int week) {
        return Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
    };
    for (int week = 1; week <= 22; ++week) {
        SCOPED_TRACE("week " + std::to_string(week));
        processWeek(week);
        if (HasFatalFailure()) return;
        // Week 22's payslips are sent, its expense item not yet.
        if (week < 22)
            submitAll(payDateOf(week));
        else
            submitPayroll(payDateOf(week));
        if (HasFatalFailure()) return;
    }
    db().closeAll();
    const auto neverRolledBack = dir_.path() / "never-rolled-back";
    std::filesystem::copy(demo_.folder(), neverRolledBack,
                          std::filesystem::copy_options::recursive);
    const tvtest::TableSnapshot before = tvtest::TakeSnapshot(db(), demo_.folder());

    for (int empNo : {1, 4, 6}) ASSERT_TRUE(RollbackEmployeePay(db(), empNo, 22, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    db().closeAll();
    TableUpdateProgress quiet;
    ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kPackTables, quiet, prompter_));
    ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kReindexTables, quiet, prompter_));
    const tvtest::TableSnapshot packed = tvtest::TakeSnapshot(db(), demo_.folder());
    for (const char* table : {"PAYMENT", "PAYDED", "PRSAINFO", "EXPBENEFIT"})
        EXPECT_LT(packed.at(table).rows.size(), before.at(table).rows.size())
            << table << " kept rows of week 22 through the compress";

    prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 3"
    ASSERT_EQ(Recall(db(), demo_.folder(), prompter_), 3);
    ExpectAsBeforeTheRollback(before, tvtest::TakeSnapshot(db(), demo_.folder()),
                              {{1, 22}, {4, 22}, {6, 22}}, 3);

    EXPECT_EQ(submitExpenses(payDateOf(22)), 1) << "week 22's expense item";
    EXPECT_EQ(expensesOnService(), expensesInCompany());
    EXPECT_EQ(expensesInCompany().size(), 22u);

    for (int week : {23, 24}) processWeek(week);
    if (HasFatalFailure()) return;
    const tvtest::TableSnapshot recalledYear = tvtest::TakeSnapshot(db(), demo_.folder());
    tvtest::Session().Data().CloseDatasets();
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath(neverRolledBack);
    for (int week : {23, 24}) processWeek(week);
    if (HasFatalFailure()) return;
    const tvtest::TableSnapshot straightYear = tvtest::TakeSnapshot(db(), neverRolledBack);

    // Employee 1 is held at the limit in week 23, as the straight year has it.
    const FieldValues week23 =
        RowsByKey(straightYear.at("PRSAINFO"), {"EMPNO", "WEEKNO", "PayNdx"}).at("    1/23/01");
    const auto amount = [](const std::string& stored) {
        return Money::parseOrThrow(std::string(TrimBlanks(stored)));
    };
    EXPECT_LT(amount(week23.at("PRSAALLOW")), amount(week23.at("PRSAEE")));

    // The recalled payments' payslip numbers and note, and so the later
    // payslip numbers and LastPSN, are the recall's by design.
    ExpectRowsAsBefore(
        straightYear, recalledYear, "PAYMENT", {"EMPNO", "WEEKNO", "PayNdx"},
        [](const FieldValues& row, const std::string& field) {
            return Number(row, "WEEKNO") >= 22 &&
                   (field == "PSEQNUM" || (field == "PS_NOTE" && Number(row, "WEEKNO") == 22));
        });
    ExpectRowsAsBefore(straightYear, recalledYear, "PRSAINFO", {"EMPNO", "WEEKNO", "PayNdx"});
    ExpectRowsAsBefore(straightYear, recalledYear, "PAYDED", {"EMPNO", "WEEKNO", "PayNdx", "TYPE"});
    ExpectRowsAsBefore(straightYear, recalledYear, "CLASSHIST", {"CLASS", "EMPNO"});
    ExpectRowsAsBefore(straightYear, recalledYear, "EMPLOYEE", {"EMPNO"},
                       [](const FieldValues&, const std::string& f) { return f == "LASTPSN"; });
}

// A payment recalled after a compress has rebuilt pay lines, which name no
// expense; rolled back again, its expense item goes with it all the same
// (found by the payment's payslip number) and its line, sent, is marked
// for deletion at the service.
TEST_F(RecallRoundTrip, ARecalledPaymentRolledBackAgainTakesItsExpenseItem) {
    threeWeeks();
    if (HasFatalFailure()) return;
    const auto week3Item = [&] {
        auto items = db().cursor("EXPBENEFIT");
        for (bool ok = items.first(); ok; ok = items.next())
            if (items.getDate("EXPAYDATE") == Date::fromYmd(2025, 1, 17))
                return items.getString("LineItemID");
        return std::string();
    };
    const std::string line = week3Item();
    ASSERT_FALSE(line.empty()) << "week 3's item was sent";

    ASSERT_TRUE(RollbackEmployeePay(db(), 1, 3, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    db().closeAll();
    TableUpdateProgress quiet;
    ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kPackTables, quiet, prompter_));
    ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kReindexTables, quiet, prompter_));
    prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 1"
    ASSERT_EQ(Recall(db(), demo_.folder(), prompter_), 1);
    ASSERT_EQ(week3Item(), line) << "the item came back with its payment";
    const auto ebsAction = [&] {
        auto ebs = db().cursor("EBSLines");
        for (bool ok = ebs.first(); ok; ok = ebs.next())
            if (ebs.getString("LineItemID") == line)
                return ebs.getString("ROSAction") + (ebs.getBool("ROSDone") ? " done" : " due");
        return std::string("missing");
    };
    EXPECT_EQ(ebsAction(), " done") << "the item stands as sent";

    ASSERT_TRUE(RollbackEmployeePay(db(), 1, 3, "R"));
    EXPECT_EQ(week3Item(), "") << "the item outlived its payment";
    EXPECT_EQ(demo_.count("EXPBENEFIT"), 2);
    EXPECT_EQ(ebsAction(), "D due");
}

// A recall of a recall: week 3 of employee 1, whose payment carries a
// remote-work expense item that was sent, is rolled back and recalled
// twice, the files compressed or not before each recall, so that the
// payment comes back from its rollback's copy or is undeleted in place, in
// every order.  Each time the item comes back with it (found as the
// rollback found it, by the payment's payslip number too) and its line
// stands as sent again; the next expense submission has nothing to send
// or delete, and the service holds the three items the company pays.
class RecallOfARecall : public RecallRoundTrip,
                        public ::testing::WithParamInterface<std::pair<bool, bool>> {};

TEST_P(RecallOfARecall, BringsBackTheExpenseItemWithItsLineAsSent) {
    threeWeeks();
    if (HasFatalFailure()) return;
    const std::string line = week3ItemLine();
    ASSERT_FALSE(line.empty() || line == "gone") << "week 3's item was sent";
    const std::string sent = lineState(line);
    const tvtest::TableSnapshot before = tvtest::TakeSnapshot(db(), demo_.folder());

    int round = 0;
    for (const bool packed : {GetParam().first, GetParam().second}) {
        SCOPED_TRACE("recall " + std::to_string(++round) + (packed ? " after a compress" : ""));
        ASSERT_TRUE(RollbackEmployeePay(db(), 1, 3, "R"));
        ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
        ASSERT_EQ(week3ItemLine(), "gone");
        EXPECT_EQ(lineState(line).substr(1), "|D|due") << "the deletion waits to be sent";
        if (packed) compress();
        if (HasFatalFailure()) return;
        prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 1"
        ASSERT_EQ(Recall(db(), demo_.folder(), prompter_), 1);
        EXPECT_EQ(demo_.count("EXPBENEFIT"), 3);
        EXPECT_EQ(week3ItemLine(), line);
        EXPECT_EQ(lineState(line), sent);
    }
    ExpectAsBeforeTheRollback(before, tvtest::TakeSnapshot(db(), demo_.folder()), {{1, 3}}, 1);

    const expenses::ExpenseSubmissionPlan next =
        expenses::GatherExpenseItems(db(), kRecallRoundTripDay);
    EXPECT_TRUE(next.empty()) << next.lines.size() << " to send, " << next.deletions.size()
                              << " to delete";
    submitExpenses(kRecallRoundTripDay);
    EXPECT_EQ(expensesOnService(), expensesInCompany());
    EXPECT_EQ(expensesInCompany().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, RecallOfARecall,
                         ::testing::Values(std::pair{false, false}, std::pair{true, false},
                                           std::pair{false, true}, std::pair{true, true}),
                         [](const auto& chain) {
                             const auto name = [](bool packed) {
                                 return std::string(packed ? "Compressed" : "InPlace");
                             };
                             return name(chain.param.first) + "Then" + name(chain.param.second);
                         });

// The item's deletion went to the service after the rollback; recalled
// (undeleted in place, or from the rollback's copy after a compress), the
// item comes back to be sent again, as a new item, since the service no
// longer holds its line, which stays deleted.  Once sent, company and
// service hold the same three items.
class RecallAfterTheDeletionWasSent : public RecallRoundTrip,
                                      public ::testing::WithParamInterface<bool> {};

TEST_P(RecallAfterTheDeletionWasSent, SendsTheItemAgain) {
    threeWeeks();
    if (HasFatalFailure()) return;
    const std::string line = week3ItemLine();
    ASSERT_TRUE(RollbackEmployeePay(db(), 1, 3, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    submitExpenses(kRecallRoundTripDay);
    ASSERT_EQ(expensesOnService().size(), 2u) << "the service deleted week 3's item";
    ASSERT_EQ(lineState(line), "D|D|done");
    if (GetParam()) compress();
    if (HasFatalFailure()) return;

    prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 1"
    ASSERT_EQ(Recall(db(), demo_.folder(), prompter_), 1);
    EXPECT_EQ(demo_.count("EXPBENEFIT"), 3);
    EXPECT_EQ(lineState(line), "D|D|done") << "the line stays as the service holds it";
    const expenses::ExpenseSubmissionPlan next =
        expenses::GatherExpenseItems(db(), kRecallRoundTripDay);
    ASSERT_EQ(next.lines.size(), 1u) << "week 3's item waits to be sent";
    EXPECT_EQ(next.lines.front().item.paidOn, Date::fromYmd(2025, 1, 17));
    EXPECT_EQ(next.lines.front().kind, expenses::LineKind::New);
    EXPECT_TRUE(next.deletions.empty());
    // The ID proposed after a correction submission is one already used.
    EXPECT_EQ(submitExpenses(kRecallRoundTripDay, "ExpJan_Recall"), 1);
    EXPECT_NE(week3ItemLine(), line) << "sent on a line of its own";
    EXPECT_EQ(expensesOnService(), expensesInCompany());
    EXPECT_EQ(expensesInCompany().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, RecallAfterTheDeletionWasSent, ::testing::Bool(),
                         [](const auto& path) {
                             return std::string(path.param ? "Compressed" : "InPlace");
                         });

// The copy of the rows kept in the rollback's audit row is input: edited
// or cut, it is used only when it is whole, its check sum matches, no row
// is there twice and every row fits the payment it belongs to, each value
// as its field holds it written.  A change of the text is found by the
// check sum; a change written with a true check sum (the rows rewritten
// by the program's own writer) by the checks of each row.  Weeks 3 of
// employees 1 and 4 rolled back and compressed, employee 1's copy
// damaged, both recalled in one press: the payment of employee 1 comes
// back as it does from an audit row that kept no copy (its deductions
// rebuilt from his set-up, no PRSA row, no expense item; no row cut or
// written twice), the clerk is told which payment, and employee 4 is
// recalled as ever.  Nothing escapes the recall.
TEST_F(RecallRoundTrip, ADamagedCopyIsNotUsedAndTheClerkIsToldWhichPayment) {
    threeWeeks();
    if (HasFatalFailure()) return;
    for (int empNo : {1, 4}) ASSERT_TRUE(RollbackEmployeePay(db(), empNo, 3, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    compress();
    if (HasFatalFailure()) return;
    db().closeAll();
    const auto prepared = dir_.path() / "prepared";
    std::filesystem::copy(demo_.folder(), prepared, std::filesystem::copy_options::recursive);

    struct Outcome {
        tvtest::TableSnapshot tables;
        std::vector<std::string> shown;
    };
    // The recall in a copy of the prepared company whose employee 1's copy
    // `damage` changed.
    int runs = 0;
    const auto recallWith = [&](const std::function<std::string(std::string)>& damage) {
        const auto company = dir_.path() / ("run" + std::to_string(++runs));
        std::filesystem::copy(prepared, company, std::filesystem::copy_options::recursive);
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath(company);
        xbase::Database& db = tvtest::Session().PayrollData();
        int damaged = 0;
        tvtest::InAction([&] {
            auto log = db.cursor("TRANSLOG");
            for (bool ok = log.first(); ok; ok = log.next())
                if (log.getString("AUDACTION") == "RollBack" && log.getString("AUDTYPE") == "P" &&
                    log.getInt("EMPNO") == 1) {
                    log.edit();
                    log.setMemo("PAYROWS", damage(log.getMemo("PAYROWS")));
                    log.post();
                    ++damaged;
                }
        });
        EXPECT_EQ(damaged, 1);
        ScriptedPrompter prompts([](const std::string&) {});
        prompts.answer(PromptButton::Ok).answer(PromptButton::Ok);
        EXPECT_EQ(Recall(db, company, prompts), 2);
        Outcome out{tvtest::TakeSnapshot(db, company), prompts.shownTexts()};
        return out;
    };
    // Where the last row of a copy ends (before its end line, if any).
    const auto lastRowEnd = [](const std::string& t) {
        const std::size_t end = t.rfind("\nEND");
        return end == std::string::npos ? t.size() : end;
    };
    // The copy with the value of the first `field` in a row of `table`
    // replaced in its text, as a disk or an editor may change it.
    const auto inText = [](std::string table, std::string field, std::string value) {
        return [=](std::string t) {
            const std::size_t row = t.find("\n" + table + "\t");
            const std::size_t at = t.find("\t" + field + "=", row);
            EXPECT_NE(row, std::string::npos) << t;
            EXPECT_NE(at, std::string::npos) << t;
            if (row == std::string::npos || at == std::string::npos) return t;
            const std::size_t from = at + field.size() + 2;
            const std::size_t to = t.find_first_of("\t\n", from);
            return t.replace(from, to - from, value);
        };
    };
    // The copy's rows changed by `edit` and written again by the program's
    // own writer: whole, with a check sum that matches, so that only the
    // checks of each row can find what is wrong.
    const auto rewritten = [](std::function<void(std::vector<CopiedRow>&)> edit) {
        return [=](std::string t) {
            std::optional<std::vector<CopiedRow>> rows = ReadPaymentRowsCopy(t);
            EXPECT_TRUE(rows.has_value()) << t;
            if (!rows) return t;
            edit(*rows);
            return PaymentRowsCopyText(*rows);
        };
    };
    const auto firstOf = [](std::vector<CopiedRow>& rows, const std::string& table) {
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const CopiedRow& r) { return r.table == table; });
        EXPECT_NE(row, rows.end()) << "no row of " << table;
        return row;
    };
    const auto withValue = [&](std::string table, std::string field, std::string value) {
        return rewritten([=](std::vector<CopiedRow>& rows) {
            const auto row = firstOf(rows, table);
            if (row == rows.end()) return;
            for (auto& [name, was] : row->fields)
                if (SameNameIgnoringCase(name, field)) was = value;
            const std::string* now = row->find(field);
            EXPECT_TRUE(now && *now == value) << field << " of " << table;
        });
    };
    const auto repeated = [&](std::string table) {
        return rewritten([=](std::vector<CopiedRow>& rows) {
            const auto row = firstOf(rows, table);
            if (row != rows.end()) rows.insert(row, *row);
        });
    };

    const Outcome noCopy = recallWith([](std::string) { return std::string(); });
    const Outcome intact = recallWith([](std::string t) { return t; });
    ASSERT_FALSE(tvtest::SnapshotDifferences(noCopy.tables, intact.tables).empty())
        << "the copy brings back rows the rebuilt sheet lacks";
    for (const Outcome* plain : {&noCopy, &intact})
        for (const std::string& text : plain->shown)
            EXPECT_EQ(text.find("Employee 1,"), std::string::npos) << text;

    const struct {
        const char* name;
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"cut inside its last value",
         [&](std::string t) { return t.substr(0, lastRowEnd(t) - 2); }},
        {"cut mid-row",
         [&](std::string t) {
             const std::size_t end = lastRowEnd(t);
             const std::size_t start = t.rfind('\n', end - 1) + 1;
             return t.substr(0, (start + end) / 2);
         }},
        {"abc in a number field", withValue("EXPBENEFIT", "AMOUNT", "abc")},
        {"a row naming another employee", withValue("EXPBENEFIT", "EMPNO", "4")},
        {"a text too long for its field",
         withValue("EXPBENEFIT", "EXPDESC", "Remote Work Allowance")},
        {"a PAYDED row of another week", withValue("PAYDED", "WEEKNO", "2")},
        {"the end line of an earlier build's copy missing",
         [&](std::string t) { return t.substr(0, lastRowEnd(t)); }},
        {"the end line of an earlier build's copy without its check sum",
         [&](std::string t) { return t.substr(0, lastRowEnd(t)) + "\nEND"; }},
        {"an amount changed, the end line kept", inText("EXPBENEFIT", "AMOUNT", "9.61")},
        {"a row cut inside the copy, the end line kept",
         inText("EXPBENEFIT", "EXPDESC", "Remote P")},
        {"an amount too wide for its field as written",
         withValue("EXPBENEFIT", "AMOUNT", "1234567890")},
        {"the largest amount of its width, too wide with its decimals",
         withValue("EXPBENEFIT", "AMOUNT", "999999999999")},
        {"the expense item repeated", repeated("EXPBENEFIT")},
        {"a deduction line repeated", repeated("PAYDED")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome damaged = recallWith(c.damage);
        for (const std::string& d : tvtest::SnapshotDifferences(noCopy.tables, damaged.tables))
            ADD_FAILURE() << d;
        const auto told =
            std::find_if(damaged.shown.begin(), damaged.shown.end(), [](const std::string& text) {
                return text.find("Employee 1, week 3") != std::string::npos;
            });
        EXPECT_NE(told, damaged.shown.end()) << "the clerk is not told which payment";
    }
}

// ---- killed part-way -------------------------------------------------------

long g_killAt = 0;
long g_stages = 0;

void CountStage(int) {
    ++g_stages;
    if (g_killAt > 0 && g_stages == g_killAt) raise(SIGKILL);
}

int RecallQuietly(xbase::Database& db, const std::filesystem::path& folder) {
    ScriptedPrompter prompts([](const std::string&) {});
    prompts.answer(PromptButton::Ok);
    CorrectionsController recall(db, folder, CorrectionMode::RolledBack, prompts);
    if (!recall.open()) return 0;
    recall.selectAll(true);
    return recall.recallSelected();
}

TEST(RecallKill, DISABLED_Child) {
    const char* folder = std::getenv("TV_RECALL_KILL_FOLDER");
    if (!folder) GTEST_SKIP() << "run by RecallKill.EveryEmployeeWholeOrUntouched only";
    tvtest::Session().Data().SetDataPath(folder);
    g_killAt = std::atol(std::getenv("TV_RECALL_KILL_AT"));
    xbase::detail::g_commitStageHook = CountStage;
    RecallQuietly(tvtest::Session().PayrollData(), folder);
    xbase::detail::g_commitStageHook = nullptr;
    tvtest::Session().Data().CloseDatasets();
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});
}

// Kills the recall of the two employees rolled back in `folder` (closed)
// at commit stages that fixed seeds choose, each in a copy under `work`,
// and finds each employee fully recalled or untouched.
void KillRecallAtFixedSeeds(const std::filesystem::path& folder,
                            const std::filesystem::path& work) {
    const auto prepared = work / "prepared";
    std::filesystem::copy(folder, prepared, std::filesystem::copy_options::recursive);

    // The three states a kill may leave (nobody, the first employee, both
    // recalled) and the number of commit stages of the whole recall.
    const auto reference = work / "reference";
    std::filesystem::copy(prepared, reference, std::filesystem::copy_options::recursive);
    tvtest::Session().Data().SetDataPath(reference);
    xbase::Database& ref = tvtest::Session().PayrollData();
    std::vector<tvtest::TableSnapshot> states = {tvtest::TakeSnapshot(ref, reference)};
    const std::vector<EmployeeRecall> plan = PlanRecall(ref, [&] {
        std::vector<std::string> ids;
        for (const CorrectionLine& l : ListCorrectionLines(ref, CorrectionMode::RolledBack))
            ids.push_back(l.lineItemId);
        return ids;
    }());
    ASSERT_EQ(plan.size(), 2u);
    g_stages = 0;
    xbase::detail::g_commitStageHook = CountStage;
    for (const EmployeeRecall& employee : plan) {
        ASSERT_EQ(ApplyRecall(ref, {employee}).recalled, 1);
        states.push_back(tvtest::TakeSnapshot(ref, reference));
    }
    xbase::detail::g_commitStageHook = nullptr;
    const long stages = g_stages;
    ASSERT_GE(stages, 6);
    tvtest::Session().Data().CloseDatasets();
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});

    const int kKills = 12;
    int seen[3] = {0, 0, 0};
    for (int seed = 1; seed <= kKills; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        const long killAt = std::uniform_int_distribution<long>(1, stages)(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", killed at commit stage " +
                     std::to_string(killAt) + " of " + std::to_string(stages));
        const auto company = work / ("run" + std::to_string(seed));
        std::filesystem::copy(prepared, company, std::filesystem::copy_options::recursive);
        const int child = tvtest::StartThisTestAsChild(
            "RecallKill.DISABLED_Child",
            {{"TV_RECALL_KILL_FOLDER", company}, {"TV_RECALL_KILL_AT", std::to_string(killAt)}});
        ASSERT_GT(child, 0);
        ASSERT_TRUE(tvtest::WaitForKilledChild(child)) << "the child was not killed";

        tvtest::Session().Data().SetDataPath(company);
        const tvtest::TableSnapshot now =
            tvtest::TakeSnapshot(tvtest::Session().PayrollData(), company);
        int matched = -1;
        for (int s = 0; s < 3; ++s)
            if (tvtest::SnapshotDifferences(states[static_cast<std::size_t>(s)], now).empty())
                matched = s;
        ASSERT_GE(matched, 0) << "an employee was left half recalled";
        ++seen[matched];
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }
    EXPECT_GT(seen[0] + seen[1], 0) << "some kills fall before the last commit is durable";
    EXPECT_GT(seen[1] + seen[2], 0) << "some kills fall after a commit is durable";
}

TEST_F(RecallRoundTrip, KilledRecallLeavesEachEmployeeWholeOrUntouched) {
    threeWeeks();
    if (HasFatalFailure()) return;
    for (int empNo : {1, 4}) ASSERT_TRUE(RollbackEmployeePay(db(), empNo, 3, "R"));
    db().closeAll();
    KillRecallAtFixedSeeds(demo_.folder(), dir_.path());
}

// The second recall of a chain (rolled back, compressed, recalled from the
// rollback's copy, rolled back again), which undeletes the payments in
// place with the expense item found by its payslip number and settles the
// item's line, killed part-way leaves each employee whole or untouched.
TEST_F(RecallRoundTrip, KilledSecondRecallOfAChainLeavesEachEmployeeWholeOrUntouched) {
    threeWeeks();
    if (HasFatalFailure()) return;
    for (int empNo : {1, 4}) ASSERT_TRUE(RollbackEmployeePay(db(), empNo, 3, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    compress();
    if (HasFatalFailure()) return;
    prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 2"
    ASSERT_EQ(Recall(db(), demo_.folder(), prompter_), 2);
    for (int empNo : {1, 4}) ASSERT_TRUE(RollbackEmployeePay(db(), empNo, 3, "R"));
    db().closeAll();
    KillRecallAtFixedSeeds(demo_.folder(), dir_.path());
}

}  // namespace

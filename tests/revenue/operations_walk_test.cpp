// The pay operations met in any order.  A walk, drawn from a fixed seed,
// drives a small company (a weekly, a fortnightly and a monthly employee,
// each on the week-one or the cumulative basis) through the program's own
// controllers: "Calculate Pay", an adjustment entered and sent (accepted,
// rejected, or its reply dropped and the outcome settled by a later press),
// "Notify Cessation" and its undoing, a rollback of a chosen week (Replace
// and Delete) with the rebuild the main window runs after it, "Recall
// Deleted Payments" with some lines ticked, compression, "Rebuild
// Cumulatives", "Reset Payments to Re-submit", "Submit Payslips" to the
// revenue stand-in (which accepts, rejects or drops the reply), and a
// reopening after the company was not closed properly.
//
// The walk keeps a plain record of what each operation wrote (the payments
// that appeared, in the order they appeared, with the figures to date they
// were written with) and after every step checks what must always hold:
//   - every payment holds the figures to date it was written with, and the
//     employee's year and every payment's figures equal what the rebuild
//     makes of the payments (rebuilt in a copy of the company, so that the
//     check changes nothing);
//   - LASTPROC is the last period paid, and the tax calendar marks a period
//     processed exactly when a payment processing wrote pays it;
//   - a rollback takes exactly the first payment that paid the chosen week
//     or a later one and what was written after it, the Rollback dialog
//     shows that set in bold, and the lines marked at the service are
//     theirs;
//   - payslip numbers are unique per employee, no PAYMENT row is lost or
//     doubled, a recall brings back the ticked payments as written, the
//     service holds exactly the payments the payroll says it sent, a
//     failed press leaves no prepared adjustment behind, no text of the
//     table engine reaches the clerk, and every employee with a payment
//     that may be reset is offered for it.
//
// A failure prints the clock, the seed and the steps, so that it replays:
//   TV_WALK_SEEDS=17,18 (walks of chosen seeds, on both clocks)
//   TV_WALK_STEPS=60    (steps of each walk; 24 unless told)
//   TV_WALK_TRACE=1     (the steps printed also when every check holds;
//                        2: with every payment, line and message after each)
// run the test "OperationsWalkByHand.ChosenSeeds".
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/quiet_settings.h"
#include "company/company_open.h"
#include "company/rebuild_cumulatives.h"
#include "company/submission_state.h"
#include "data/catalogue.h"
#include "data/data_module.h"
#include "data/table_update.h"
#include "employees/employee_cessation.h"
#include "employees/employee_controller.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "payrun/rollback_controller.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/correction_lines.h"
#include "revenue/submission/correction_reset.h"
#include "revenue/submission/submission_gather.h"
#include "revenue/submission/submission_run.h"
#include "rules/tax_calendar.h"

namespace operations_walk_test {

using namespace tv;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The company and its periods

struct Staff {
    int empNo;
    int interval;  // 0 weekly, 1 fortnightly, 2 monthly
    const char* payType;
    const char* pay;
};

// Demonstration employees: 1 weekly, 3 fortnightly, 2 monthly.
const Staff kStaff[] = {{1, 0, "W", "780"}, {3, 1, "F", "1500"}, {2, 2, "M", "3950"}};

// Periods are paid up to this week, before the week the clock's
// adjustments and cessations are given on either clock.
constexpr int kLastWeek = 30;

struct WalkClock {
    const char* label;
    Date today;
};

// A 2025 clock behind the calendar (3 September: week 36), and the clock
// of a 2025 payroll used in 2026.
const WalkClock kClocks[] = {{"Behind2025", Date::fromYmd(2025, 9, 3)},
                             {"Clock2026", Date::fromYmd(2026, 1, 9)}};

// The seeds the suite walks, on each clock.
const unsigned kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 12, 25, 30};
constexpr int kSteps = 24;

using tvtest::PayDateOfWeek;
using tvtest::RunOf;

// The interval's next period after `week`.
int NextPeriod(int interval, int week) {
    if (interval == 0) return week + 1;
    if (interval == 1) return week + 2 - week % 2;
    for (int m = 1; m <= 12; ++m)
        if (LastWeekOfMonth(m) > week) return LastWeekOfMonth(m);
    return 99;
}

// The figures to date a payment is written with, and the employee's year.
const char* const kPaymentToDate[] = {
    "GP_TODATE", "TC_TODATE", "CUMCUTOFF", "EE_RSI_TD", "ER_RSI_TD", "TOT_RSI_TD", "NETPAYTD",
    "ACTPAYTD",  "CUMNONTAX", "CUMTXPD",   "CUMPDLEVY", "CUMUSCGRS", "NonGPTD",    "NetTxlPayTD"};
const char* const kEmployeeYear[] = {"CUMPAY",     "CUMACTPAY", "CUMTAX",       "CUMEERSI",
                                     "CUMERRSI",   "CUMTXCRD",  "CUMCUTOFF",    "CUMRSI",
                                     "CUMNETT",    "CUMNONTAX", "CUMDBNTX",     "CUMGSLEVY",
                                     "CUMUSCPaid", "CumNonGP",  "CumNetTxlPay", "CumTaxable"};

// ---------------------------------------------------------------------------
// What the walk knows

enum class Kind { Period, Adjustment, Cessation };

const char* KindName(Kind k) {
    return k == Kind::Period ? "period" : k == Kind::Adjustment ? "adjustment" : "cessation";
}

// One live PAYMENT row as read.
struct PaymentRow {
    std::uint32_t recNo = 0;
    int empNo = 0, week = 0, month = 0, payslipNo = 0;
    std::string payNdx, payType, submitCfm, lineItemId, note;
    Money gross;
    std::vector<Money> toDate;
};

// A payment an operation wrote, in the order written.
struct Written {
    int empNo = 0, week = 0, month = 0;
    std::string payNdx, payType;
    Kind kind = Kind::Period;
    long order = 0;
    std::uint32_t recNo = 0;  // while live
    bool live = true;
    Money gross;
    std::vector<Money> toDate;  // as written; empty: taken at the next look
    // The payments its figures were built on: those of its employee written
    // before it and live when the figures were taken.  A recall can bring
    // back a payment without one of them, or bring one back before it; its
    // figures are then built anew.
    std::vector<long> basis;
    std::string lineItemId;  // its line when it was taken away
    int step = 0;

    std::string name() const {
        std::ostringstream s;
        s << "employee " << empNo << " week " << week << "/" << payNdx << " (" << KindName(kind)
          << ", written at step " << step << ")";
        return s.str();
    }
};

// What an operation may write or take.
struct Expect {
    int newPeriodsOf = 0;      // Calculate Pay of this employee: one period payment
    bool adjustments = false;  // a press: adjustment payments written or released
    int cessationOf = 0;       // Notify Cessation: its empty payment
    // Un-cease: the cessation's payments that never reached the service
    // are withdrawn with it.
    std::set<std::uint32_t> withdrawn;
    std::set<std::uint32_t> rolledBack;                  // a rollback: exactly these rows
    std::optional<std::set<std::string>> recalledLines;  // a recall: the ticked lines
    bool packed = false;                                 // compression
};

// The reply the stand-in gives to one submission of a press.
enum class Reply { Accept, Reject, DropStored, DropLost };

const char* ReplyName(Reply r) {
    switch (r) {
        case Reply::Accept:
            return "accepted";
        case Reply::Reject:
            return "rejected";
        case Reply::DropStored:
            return "reply dropped, stored";
        case Reply::DropLost:
            return "reply dropped, not stored";
    }
    return "?";
}

QJsonObject ReplyObject(Reply r) {
    switch (r) {
        case Reply::Accept:
            return QJsonObject{};
        case Reply::Reject:
            return QJsonObject{
                {"status", 200},
                {"body",
                 R"({"acknowledgementStatus":"REJECTED","acknowledgementID":"ACK-REJ-1",)"
                 R"("validationErrors":[{"code":"1001","path":"payslips","description":"Refused"}]})"}};
        case Reply::DropStored:
            return QJsonObject{{"drop", true}, {"store", true}};
        case Reply::DropLost:
            return QJsonObject{{"drop", true}, {"store", false}};
    }
    return {};
}

// ---------------------------------------------------------------------------
// One walk

class Walk {
public:
    Walk(const WalkClock& clock, unsigned seed, int steps)
        : clock_(clock), seed_(seed), steps_(steps), rng_(seed) {}

    // Runs the walk; "" when every check held, else the report.
    std::string run(std::string& skipped) {
        homeEnv_.emplace("TALLYVANE_HOME", demo_.folder().parent_path().parent_path().string());
        if (std::string why = net_.start(scratch_.path(), DateTime{clock_.today, 11 * 3600});
            !why.empty()) {
            skipped = why;
            return {};
        }
        // The program's clock stands at the walk's day in 2025; in 2026 it
        // is the machine's.
        std::optional<ScopedClock> at;
        if (clock_.today.year() == 2025) at.emplace(DateTime{clock_.today, 11 * 3600});
        for (const Staff& s : kStaff) {
            const char* basis = draw(2) ? "C" : "W";
            setBasis(s.empNo, basis);
            log("basis of employee " + std::to_string(s.empNo) + ": " + basis);
        }
        if (!problems_.empty()) return report();
        // The walk goes on after a step that broke a rule, so that one walk
        // finds what else does not hold; each finding is told once, at the
        // first step it was seen (what follows may be its consequence).
        for (int step = 1; step <= steps_; ++step) {
            step_ = step;
            try {
                takeStep();
            } catch (const std::exception& ex) {
                problem(std::string("the operation threw: ") + ex.what());
                absorbAfterThrow();
            }
            checkAll();
            if (const char* t = std::getenv("TV_WALK_TRACE"); t && std::string(t) == "2")
                traceTables();
        }
        if (std::getenv("TV_WALK_TRACE")) std::cout << report();
        return problems_.empty() ? std::string() : report();
    }

private:
    xbase::Database& db() { return demo_.db(); }

    unsigned draw(unsigned n) { return n == 0 ? 0 : static_cast<unsigned>(rng_() % n); }

    void log(const std::string& what) {
        trace_.push_back("step " + std::to_string(step_) + ": " + what);
    }
    void problem(const std::string& what) {
        // Told once for its kind, whatever the amounts.
        static const std::regex amounts("-?[0-9]+\\.[0-9]{2}");
        if (told_.insert(std::regex_replace(what, amounts, "#")).second)
            problems_.push_back("step " + std::to_string(step_) + ": " + what);
    }

    std::string report() const {
        std::ostringstream s;
        s << "clock " << clock_.label << ", seed " << seed_ << " (replay: TV_WALK_SEEDS=" << seed_
          << " TV_WALK_STEPS=" << steps_ << ")\n";
        for (const std::string& t : trace_) s << "  " << t << "\n";
        s << "what did not hold (each at the first step it was seen):\n";
        for (std::size_t i = 0; i < problems_.size() && i < 80; ++i)
            s << "  - " << problems_[i] << "\n";
        return s.str();
    }

    // ---- reading the company ---------------------------------------------

    std::map<std::uint32_t, PaymentRow> readPayments() {
        std::map<std::uint32_t, PaymentRow> out;
        auto p = db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next()) {
            PaymentRow r;
            r.recNo = p.recNo();
            r.empNo = static_cast<int>(p.getInt("EMPNO"));
            r.week = static_cast<int>(p.getInt("WEEKNO"));
            r.month = static_cast<int>(p.getInt("MONTHNO"));
            r.payslipNo = static_cast<int>(p.getInt("PSeqNum"));
            r.payNdx = p.getString("PayNdx");
            r.payType = p.getString("PAYTYPE");
            r.submitCfm = p.getString("SubmitCfm");
            r.lineItemId = p.getString("LineItemID");
            r.note = p.getString("PS_Note");
            r.gross = p.getMoney("GROSS_PAY");
            for (const char* f : kPaymentToDate) r.toDate.push_back(p.getMoney(f));
            out[r.recNo] = r;
        }
        return out;
    }

    // LineItemID -> "ROSAction|done|SubmitCfm".
    std::map<std::string, std::string> readLines() {
        std::map<std::string, std::string> out;
        auto l = db().cursor("PRSLines");
        for (bool ok = l.first(); ok; ok = l.next())
            out[l.getString("LineItemID")] = l.getString("ROSAction") + "|" +
                                             (l.getBool("ROSDone") ? "done" : "due") + "|" +
                                             l.getString("SubmitCfm");
        return out;
    }

    const Staff& staff(int empNo) const {
        for (const Staff& s : kStaff)
            if (s.empNo == empNo) return s;
        return kStaff[0];
    }

    // The live written payments of an employee, in written order.
    std::vector<Written*> liveOf(int empNo) {
        std::vector<Written*> out;
        for (Written& w : model_)
            if (w.live && w.empNo == empNo) out.push_back(&w);
        std::sort(out.begin(), out.end(),
                  [](const Written* a, const Written* b) { return a->order < b->order; });
        return out;
    }
    int lastPaid(int empNo) {
        int last = 0;
        for (const Written* w : liveOf(empNo))
            if (w->kind == Kind::Period) last = std::max(last, w->week);
        return last;
    }
    Written* byRecNo(std::uint32_t recNo) {
        for (Written& w : model_)
            if (w.live && w.recNo == recNo) return &w;
        return nullptr;
    }

    // ---- the operations ---------------------------------------------------

    // The clerk of the walk: Yes to every question, OK to every message,
    // nothing chosen in a file chooser; what was said is kept for the
    // checks.  Installed as the current prompter for the code that asks it.
    class AgreeingClerk final : public Prompter {
    public:
        std::vector<std::string> texts;

    protected:
        PromptButton showMessage(const Prompt& prompt) override {
            texts.push_back(prompt.text);
            for (PromptButton b : {PromptButton::Yes, PromptButton::Ok})
                if (prompt.hasButton(b)) return b;
            return prompt.buttons.empty() ? PromptButton::Ok : prompt.buttons.front();
        }
        std::optional<std::filesystem::path> showChooser(const Prompt&) override {
            return std::nullopt;
        }
    };
    struct OpPrompts {
        AgreeingClerk prompts;
        ScopedPrompter scope{prompts};
    };
    void keepShown(const AgreeingClerk& p) {
        shownTexts_.insert(shownTexts_.end(), p.texts.begin(), p.texts.end());
    }

    void setBasis(int empNo, const char* basis) {
        OpPrompts op;
        EmployeeController form(db(), false, op.prompts);
        form.load(empNo);
        form.employee().set("TAXBASIS", basis);
        if (!form.save()) problem("the basis of employee " + std::to_string(empNo) + " not saved");
        keepShown(op.prompts);
    }

    void takeStep() {
        enum Op {
            Pay,
            Adjust,
            Cease,
            Uncease,
            Rollback,
            Recall,
            Compress,
            Rebuild,
            Reset,
            Submit,
            Reopen
        };
        struct Choice {
            Op op;
            unsigned weight;
        };
        std::vector<Choice> legal;
        const bool held = !GetHeldRunRef(db()).empty();
        std::vector<int> payable, ceasable, rollbackable;
        for (const Staff& s : kStaff) {
            const bool ceased = ceased_.count(s.empNo) > 0;
            if (!ceased && NextPeriod(s.interval, lastPaid(s.empNo)) <= kLastWeek)
                payable.push_back(s.empNo);
            if (!ceased && lastPaid(s.empNo) > 0) ceasable.push_back(s.empNo);
            if (lastPaid(s.empNo) > 0) rollbackable.push_back(s.empNo);
        }
        if (!payable.empty()) legal.push_back({Pay, 30});
        if (!held) legal.push_back({Adjust, 8});
        if (!ceasable.empty() && ceased_.empty()) legal.push_back({Cease, 3});
        if (!ceased_.empty()) legal.push_back({Uncease, 8});
        if (!rollbackable.empty()) legal.push_back({Rollback, 9});
        if (!ListCorrectionLines(db(), CorrectionMode::RolledBack).empty())
            legal.push_back({Recall, 9});
        legal.push_back({Compress, 3});
        legal.push_back({Rebuild, 4});
        if (!resettable().empty()) legal.push_back({Reset, 5});
        if (held || !GatherSubmissionItems(db(), clock_.today).nothingToSubmit())
            legal.push_back({Submit, 22});
        legal.push_back({Reopen, 2});

        unsigned total = 0;
        for (const Choice& c : legal) total += c.weight;
        unsigned pick = draw(total);
        Op op = legal.front().op;
        for (const Choice& c : legal) {
            if (pick < c.weight) {
                op = c.op;
                break;
            }
            pick -= c.weight;
        }
        switch (op) {
            case Pay:
                return calculatePay(payable[draw(payable.size())]);
            case Adjust:
                return adjust(kStaff[draw(std::size(kStaff))].empNo);
            case Cease:
                return cease(ceasable[draw(ceasable.size())]);
            case Uncease:
                return uncease(*ceased_.begin());
            case Rollback:
                return rollback(rollbackable[draw(rollbackable.size())], draw(2) == 0);
            case Recall:
                return recall();
            case Compress:
                return compress();
            case Rebuild:
                return rebuild();
            case Reset:
                return reset();
            case Submit:
                return submit(drawReply(), false);
            case Reopen:
                return reopen();
        }
    }

    Reply drawReply() {
        const unsigned r = draw(20);
        return r < 12   ? Reply::Accept
               : r < 14 ? Reply::Reject
               : r < 17 ? Reply::DropStored
                        : Reply::DropLost;
    }

    void calculatePay(int empNo) {
        const Staff& s = staff(empNo);
        const int week = NextPeriod(s.interval, lastPaid(empNo));
        log("Calculate Pay, employee " + std::to_string(empNo) + " week " + std::to_string(week));
        demo_.addSheet(week, empNo, "01", {{"Basic Pay", "1", s.pay}});
        OpPrompts op;
        ProcessingController form(db(), RunOf(s.interval, week), op.prompts);
        form.loadTimeSheets();
        if (!form.canCalculate()) {
            problem("\"Calculate Pay\" is not offered for week " + std::to_string(week));
        } else {
            if (form.calculate() != ProcessingController::CalcResult::Ran ||
                form.notProcessedCount() != 0)
                problem("week " + std::to_string(week) + " of employee " + std::to_string(empNo) +
                        " not paid: " + form.outcomeText());
        }
        keepShown(op.prompts);
        Expect e;
        e.newPeriodsOf = empNo;
        absorb(e);
    }

    void adjust(int empNo) {
        static const char* const kAmounts[] = {"100.00", "250.00", "900.00", "1500.00",
                                               "100.00", "250.00", "900.00", "1500.00",
                                               "100.00", "250.00", "900.00", "1500000.00"};
        const char* amount = kAmounts[draw(std::size(kAmounts))];
        const Reply reply = drawReply();
        log(std::string("adjustment of ") + amount + " entered for employee " +
            std::to_string(empNo) + ", sent: " + ReplyName(reply));
        OpPrompts op;
        AdjustmentEntry entry(db(), op.prompts);
        entry.load();
        for (int r = 0; r < entry.rowCount() && entry.number("EMPNO") != empNo; ++r)
            entry.moveTo(r);
        if (entry.number("EMPNO") != empNo || !entry.edit()) {
            keepShown(op.prompts);
            log("  (the entry offers no row to edit)");
            return;
        }
        const Money gross = Money::parseOrThrow(amount);
        const std::int64_t cents = gross.units() / Money::kCent;
        entry.setClass(1, "A1");
        entry.setWeeks(1, 1);
        for (int period = 2; period <= 4; ++period) entry.setWeeks(period, 0);
        for (const char* field : {"GROSS_PAY", "TXL_GROSS", "USC_GROSS", "EE_PGROSS", "ER_PGROSS"})
            entry.setAmount(field, gross);
        entry.setAmount("EE_RSI", Money::fromCents(cents * 41 / 1000));
        entry.setAmount("ER_RSI", Money::fromCents(cents * 1115 / 10000));
        entry.save();
        keepShown(op.prompts);
        if (entry.adjustmentCount() == 0) {
            log("  (the entry refused it)");
            return;
        }
        submit(reply, true);
    }

    // One press of "Submit Payslips" with the proposed IDs; `reply` is the
    // stand-in's answer to the adjustments' submission when `atAdjustment`,
    // else to the first submission of the press.
    void submit(Reply reply, bool atAdjustment) {
        if (!atAdjustment) log(std::string("Submit Payslips: ") + ReplyName(reply));
        // The stand-in checks the signed requests' time against the
        // machine's, as the service does.
        const ClockSource walkClock = CurrentClock();
        SetClock({});
        struct Restore {
            ClockSource clock;
            ~Restore() { SetClock(clock); }
        } restore{walkClock};
        OpPrompts op;
        {
            SubmitPayrollController controller(tvtest::Session(), net_.ex, op.prompts);
            if (controller.prepare(clock_.today)) {
                const std::size_t before = net_.standin->received().size();
                const std::size_t lead =
                    atAdjustment ? 2 * controller.items().correctionRunRefs.size() : 0;
                if (atAdjustment && controller.items().adjustments.rows.empty())
                    log("  (no adjustment gathered)");
                QJsonArray script;
                for (std::size_t i = 0; i < lead; ++i) script.append(QJsonObject{});
                script.append(ReplyObject(reply));
                net_.standin->script(script);
                const bool sent =
                    controller.submit(controller.proposedRunRef(), controller.proposedSubId());
                net_.standin->script(QJsonArray{});
                const auto received = net_.standin->received();
                std::string targets;
                for (std::size_t i = before; i < received.size(); ++i)
                    targets += " " + received[i]["method"].toString().toStdString() + " " +
                               received[i]["target"]
                                   .toString()
                                   .section('?', 0, 0)
                                   .section('/', -2)
                                   .toStdString();
                log(std::string("  press ") + (sent ? "accepted" : "not accepted") +
                    (controller.incomplete() ? ", outcome unknown" : "") + ";" + targets);
            } else {
                log("  (nothing to send, or still held)");
            }
        }
        keepShown(op.prompts);
        Expect e;
        e.adjustments = true;
        absorb(e);
    }

    void cease(int empNo) {
        log("Notify Cessation, employee " + std::to_string(empNo));
        OpPrompts op;
        {
            EmployeeController employees(db(), false, op.prompts);
            employees.load(empNo);
            EmployeeCessation cessation(employees, clock_.today);
            cessation.refresh();
            if (!cessation.toggleCease()) problem("\"Cease Employment\" refused");
            if (!cessation.notifyCessation()) problem("\"Notify Cessation\" refused");
        }
        keepShown(op.prompts);
        ceased_.insert(empNo);
        Expect e;
        e.cessationOf = empNo;
        absorb(e);
    }

    void uncease(int empNo) {
        log("Un-cease Employment, employee " + std::to_string(empNo));
        Expect e;
        for (const auto& [recNo, r] : readPayments())
            if (const Written* w = byRecNo(recNo); w && w->empNo == empNo &&
                                                   w->kind == Kind::Cessation &&
                                                   (r.submitCfm == "N" || r.submitCfm.empty()))
                e.withdrawn.insert(recNo);
        OpPrompts op;
        {
            EmployeeController employees(db(), false, op.prompts);
            employees.load(empNo);
            EmployeeCessation cessation(employees, clock_.today);
            cessation.refresh();
            if (!cessation.toggleCease()) problem("\"Un-cease Employment\" refused");
        }
        keepShown(op.prompts);
        ceased_.erase(empNo);
        absorb(e);
    }

    void rollback(int empNo, bool replace) {
        OpPrompts op;
        std::optional<int> offered;
        RollbackController dialog(db(), op.prompts, [&](int submitted) {
            offered = submitted;
            return std::string(replace ? "R" : "D");
        });
        dialog.setShowCeased(ceased_.count(empNo) > 0);
        int row = -1;
        for (std::size_t i = 0; i < dialog.employees().size(); ++i)
            if (dialog.employees()[i].empNo == empNo) row = static_cast<int>(i);
        if (row < 0) {
            problem("the Rollback dialog does not list employee " + std::to_string(empNo));
            return;
        }
        dialog.selectEmployee(row);
        // The week is chosen by a payment that paid a period.
        std::vector<int> periods;
        for (std::size_t i = 0; i < dialog.payments().size(); ++i)
            if (const Written* w = byRecNo(dialog.payments()[i].recNo);
                w && w->kind == Kind::Period)
                periods.push_back(static_cast<int>(i));
        if (periods.empty()) {
            problem("the Rollback dialog lists no payment that paid a period for employee " +
                    std::to_string(empNo));
            return;
        }
        const int chosen = periods[draw(periods.size())];
        dialog.selectPayment(chosen);
        const int week = dialog.payments()[std::size_t(chosen)].week;
        log(std::string("Rollback (") + (replace ? "Replace" : "Delete") + "), employee " +
            std::to_string(empNo) + " to before week " + std::to_string(week));

        // The first payment that paid week `week` or a later one, and every
        // payment written after it.
        std::set<std::uint32_t> expected;
        std::set<std::string> expectedLines;
        int expectedOffered = 0;
        bool started = false;
        const auto rows = readPayments();
        const auto linesBefore = readLines();
        for (const Written* w : liveOf(empNo)) {
            started = started || (w->kind == Kind::Period && w->week >= week);
            if (!started) continue;
            expected.insert(w->recNo);
            // Its line, when the service holds it.
            const PaymentRow& r = rows.at(w->recNo);
            const auto line = linesBefore.find(r.lineItemId);
            if (!r.lineItemId.empty() && line != linesBefore.end() &&
                (line->second.ends_with("|Y") || line->second.ends_with("|P"))) {
                expectedLines.insert(r.lineItemId);
                if (r.payNdx == "01") ++expectedOffered;
            }
        }
        std::set<std::uint32_t> bold;
        for (int i : dialog.rolledBackRows()) bold.insert(dialog.payments()[std::size_t(i)].recNo);
        if (bold != expected)
            problem("the Rollback dialog shows in bold " + describe(bold) + " where " +
                    describe(expected) + " are taken");
        if (!dialog.rollback()) problem("the rollback did not run");
        if (offered.value_or(0) != expectedOffered)
            problem("the rollback offered " + std::to_string(offered.value_or(0)) +
                    " submitted payslips to replace or delete where " +
                    std::to_string(expectedOffered) + " of the weeks taken are at the service");
        // The lines of the weeks taken wait for their correction; no other
        // line gets one.
        std::set<std::string> marked;
        for (const auto& [id, state] : readLines()) {
            const bool due = state.starts_with("R|due") || state.starts_with("D|due");
            const auto was = linesBefore.find(id);
            if (due &&
                (expectedLines.count(id) || was == linesBefore.end() || was->second != state))
                marked.insert(id);
        }
        if (marked != expectedLines)
            problem("the rollback marked at the service " + describe(marked) + " where " +
                    describe(expectedLines) + " are the lines of the weeks taken");
        // The main window rebuilds the totals after a rollback.
        if (!RebuildCumulativesSilent(db(), op.prompts)) problem("the rebuild failed");
        keepShown(op.prompts);
        Expect e;
        e.rolledBack = expected;
        absorb(e);
    }

    std::string describe(const std::set<std::uint32_t>& recNos) {
        std::string out = "{";
        for (std::uint32_t r : recNos) {
            const Written* w = byRecNo(r);
            out += (out.size() > 1 ? ", " : "") +
                   (w ? std::to_string(w->week) + "/" + w->payNdx + " " + KindName(w->kind)
                      : "row " + std::to_string(r));
        }
        return out + "}";
    }
    static std::string describe(const std::set<std::string>& ids) {
        std::string out = "{";
        for (const std::string& id : ids) out += (out.size() > 1 ? ", " : "") + id;
        return out + "}";
    }

    void recall() {
        OpPrompts op;
        CorrectionsController recall(db(), demo_.folder(), CorrectionMode::RolledBack, op.prompts);
        if (!recall.open()) {
            keepShown(op.prompts);
            return;
        }
        std::set<std::string> ticked;
        for (std::size_t i = 0; i < recall.lines().size(); ++i)
            if (draw(3) != 0) recall.toggle(static_cast<int>(i));
        if (std::none_of(recall.lines().begin(), recall.lines().end(),
                         [](const CorrectionLine& l) { return l.selected; }))
            recall.toggle(static_cast<int>(draw(recall.lines().size())));
        std::string names;
        for (const CorrectionLine& l : recall.lines())
            if (l.selected) {
                ticked.insert(l.lineItemId);
                names +=
                    " " + std::to_string(l.empNo) + ":" + std::to_string(l.weekNo) + "/" + l.payNdx;
            }
        log("Recall Deleted Payments, ticked" + names);
        recall.recallSelected();
        // The main window rebuilds the totals after a recall.
        if (!RebuildCumulativesSilent(db(), op.prompts)) problem("the rebuild failed");
        keepShown(op.prompts);
        Expect e;
        e.recalledLines = ticked;
        absorb(e);
    }

    void compress() {
        log("Compress");
        OpPrompts op;
        db().closeAll();
        TableUpdateProgress quiet;
        if (!RunTableUpdate(tvtest::Session().Data(), kPackTables, quiet, op.prompts) ||
            !RunTableUpdate(tvtest::Session().Data(), kReindexTables, quiet, op.prompts))
            problem("the compression failed");
        keepShown(op.prompts);
        Expect e;
        e.packed = true;
        absorb(e);
    }

    void rebuild() {
        log("Rebuild Cumulatives");
        OpPrompts op;
        if (!RebuildCumulativesSilent(db(), op.prompts)) problem("the rebuild failed");
        keepShown(op.prompts);
        absorb({});
    }

    // The live payments that "Reset Payments to Re-submit" may reset.
    std::vector<PaymentRow> resettable() {
        std::vector<PaymentRow> out;
        for (const auto& [recNo, r] : readPayments())
            if (MayResetPayment(r.submitCfm) && byRecNo(recNo)) out.push_back(r);
        return out;
    }

    void reset() {
        const std::vector<PaymentRow> rows = resettable();
        const PaymentRow chosen = rows[draw(rows.size())];
        log("Reset Payments to Re-submit, employee " + std::to_string(chosen.empNo) + " week " +
            std::to_string(chosen.week) + "/" + chosen.payNdx + " (" + chosen.submitCfm + ")");
        OpPrompts op;
        ResubmitController form(db(), op.prompts);
        bool found = false;
        for (const ResubmitPayment& p : form.payments(chosen.empNo)) {
            if (p.record != chosen.recNo) continue;
            found = true;
            if (!form.reset(p)) problem("the reset was refused");
        }
        if (!found) problem("the reset form does not list the payment");
        keepShown(op.prompts);
        absorb({});
    }

    // The program closed without closing the company, then the company
    // opened again: the marker is found, the tables reindexed and the
    // totals rebuilt when they differ from the payments.
    void reopen() {
        log("reopen after an improper close");
        OpPrompts op;
        CloseCompanyFiles(tvtest::Session());
        tvtest::Session().ReleaseLock();
        std::ofstream(demo_.folder() / std::string(kOpenCompanyMarkerName));
        CompanyOpenHooks hooks;
        hooks.askPassword = [](int, std::string_view, std::string_view) { return true; };
        hooks.silentBackup = [&op](std::string_view no) {
            return SilentCompanyBackup(tvtest::Session(), no, op.prompts);
        };
        if (OpenCompany(tvtest::Session(), 1, hooks, op.prompts) != OpenOutcome::Opened)
            problem("the company did not open again");
        keepShown(op.prompts);
        absorb({});
    }

    // ---- the record of what was written ---------------------------------

    // After an operation that threw: a press may have left adjustments.
    void absorbAfterThrow() {
        Expect e;
        e.adjustments = true;
        try {
            absorb(e);
        } catch (const std::exception& ex) {
            problem(std::string("the tables cannot be read after it: ") + ex.what());
        }
    }

    void absorb(const Expect& e) {
        if (e.packed) {
            // Packing keeps the live rows in their order and numbers them anew.
            std::vector<Written*> live;
            for (Written& w : model_)
                if (w.live)
                    live.push_back(&w);
                else
                    w.recNo = 0;
            std::sort(live.begin(), live.end(),
                      [](const Written* a, const Written* b) { return a->recNo < b->recNo; });
            for (std::size_t i = 0; i < live.size(); ++i)
                live[i]->recNo = static_cast<std::uint32_t>(i + 1);
        }
        const auto rows = readPayments();
        std::set<std::string> due;  // ticked lines of payments the walk saw taken away
        if (e.recalledLines)
            for (const Written& w : model_)
                if (!w.live && !w.lineItemId.empty() && e.recalledLines->count(w.lineItemId))
                    due.insert(w.lineItemId);
        std::set<std::uint32_t> known;
        for (Written& w : model_) {
            if (!w.live) continue;
            const auto row = rows.find(w.recNo);
            if (row != rows.end() && row->second.empNo == w.empNo && row->second.week == w.week &&
                row->second.payNdx == w.payNdx) {
                known.insert(w.recNo);
                if (e.rolledBack.count(w.recNo)) problem("the rollback left " + w.name());
                continue;
            }
            if (e.rolledBack.count(w.recNo)) {
                w.live = false;
                w.lineItemId = lineOf_[w.recNo];
                continue;
            }
            if (e.withdrawn.count(w.recNo)) {
                log("  (" + w.name() + " withdrawn)");
                w.order = -1;
                continue;
            }
            if (e.adjustments && w.kind == Kind::Adjustment) {
                // Released or refused: the payments written after it were
                // written on a year that held it.
                log("  (" + w.name() + " released)");
                w.order = -1;
                continue;
            }
            problem("PAYMENT row lost: " + w.name());
            w.live = false;
            w.lineItemId = lineOf_[w.recNo];
        }
        model_.erase(std::remove_if(model_.begin(), model_.end(),
                                    [](const Written& w) { return w.order < 0; }),
                     model_.end());
        std::set<std::string> recalled;
        int periodsWritten = 0, cessationsWritten = 0;
        for (const auto& [recNo, r] : rows) {
            if (known.count(recNo)) continue;
            if (r.empNo != 1 && r.empNo != 2 && r.empNo != 3) {
                problem("a payment of employee " + std::to_string(r.empNo) +
                        " that no operation wrote");
                continue;
            }
            if (e.recalledLines) {
                Written* match = nullptr;
                for (Written& w : model_)
                    if (!w.live && w.empNo == r.empNo && w.week == r.week && w.payNdx == r.payNdx &&
                        w.gross == r.gross && (!match || w.order < match->order) &&
                        (w.lineItemId == r.lineItemId || r.lineItemId.empty()))
                        match = &w;
                if (match) {
                    match->live = true;
                    match->recNo = recNo;
                    recalled.insert(match->lineItemId);
                    continue;
                }
                problem("a recall brought back employee " + std::to_string(r.empNo) + " week " +
                        std::to_string(r.week) + "/" + r.payNdx +
                        ", which no rolled-back payment was");
                continue;
            }
            Written w;
            w.empNo = r.empNo;
            w.week = r.week;
            w.month = r.month;
            w.payNdx = r.payNdx;
            w.payType = r.payType;
            w.gross = r.gross;
            w.recNo = recNo;
            w.step = step_;
            w.order = ++order_;
            if (e.adjustments && r.note == kAdjustmentNote) {
                w.kind = Kind::Adjustment;
            } else if (e.newPeriodsOf == r.empNo && periodsWritten == 0 && r.payNdx == "01") {
                w.kind = Kind::Period;
                ++periodsWritten;
            } else if (e.cessationOf == r.empNo && cessationsWritten == 0) {
                w.kind = Kind::Cessation;
                ++cessationsWritten;
            } else {
                problem("a payment that the operation did not write: employee " +
                        std::to_string(r.empNo) + " week " + std::to_string(r.week) + "/" +
                        r.payNdx + " \"" + r.note + "\"");
                continue;
            }
            model_.push_back(w);
        }
        if (e.newPeriodsOf && periodsWritten == 0)
            problem("Calculate Pay wrote no payment for employee " +
                    std::to_string(e.newPeriodsOf));
        if (e.cessationOf && cessationsWritten == 0)
            problem("Notify Cessation wrote no payment for employee " +
                    std::to_string(e.cessationOf));
        if (e.recalledLines) {
            if (recalled != due)
                problem("the recall brought back the payments of " + describe(recalled) +
                        " where " + describe(due) + " were ticked");
        }

        // Figures to date: as written, and taken where not known yet.
        for (Written& w : model_) {
            if (!w.live) continue;
            const auto row = rows.find(w.recNo);
            if (row == rows.end()) continue;
            lineOf_[w.recNo] = row->second.lineItemId;
            // A prepared adjustment gets its figures when its outcome is known.
            if (row->second.submitCfm == "A") {
                w.toDate.clear();
                continue;
            }
            std::vector<long> basis;
            for (const Written* before : liveOf(w.empNo))
                if (before->order < w.order) basis.push_back(before->order);
            if (w.toDate.empty() || basis != w.basis) {
                w.toDate = row->second.toDate;
                w.basis = basis;
                continue;
            }
            for (std::size_t f = 0; f < std::size(kPaymentToDate); ++f)
                if (row->second.toDate[f] != w.toDate[f])
                    problem(w.name() + ": " + kPaymentToDate[f] + " " +
                            row->second.toDate[f].toString() + " where it was written with " +
                            w.toDate[f].toString());
            w.toDate = row->second.toDate;  // told once
        }
    }

    // Every payment and line, and what was said (TV_WALK_TRACE=2).
    void traceTables() {
        for (const auto& [recNo, r] : readPayments())
            log("    payment " + std::to_string(recNo) + ": " + std::to_string(r.empNo) + " " +
                std::to_string(r.week) + "/" + r.payNdx + " psn " + std::to_string(r.payslipNo) +
                " " + r.submitCfm + " " + r.lineItemId + " " + r.gross.toString());
        for (const auto& [id, state] : readLines()) log("    line " + id + " " + state);
        for (; tracedShown_ < shownTexts_.size(); ++tracedShown_)
            log("    said: " + shownTexts_[tracedShown_].substr(0, 160));
    }

    // ---- what must always hold -------------------------------------------

    void checkAll() {
        const auto rows = readPayments();
        checkLastPaidAndCalendar(rows);
        checkPayslipNumbers(rows);
        checkService(rows);
        checkHeld(rows);
        checkResetList(rows);
        for (; shownChecked_ < shownTexts_.size(); ++shownChecked_)
            if (shownTexts_[shownChecked_].find("does not fit field") != std::string::npos)
                problem("a table engine's text reached the clerk: " + shownTexts_[shownChecked_]);
        checkAgainstRebuild();
    }

    void checkLastPaidAndCalendar(const std::map<std::uint32_t, PaymentRow>& rows) {
        for (const Staff& s : kStaff) {
            const int lastProc = static_cast<int>(demo_.employee(s.empNo).getInt("LASTPROC"));
            if (lastProc != lastPaid(s.empNo))
                problem("employee " + std::to_string(s.empNo) + ": LASTPROC " +
                        std::to_string(lastProc) + " where the last period paid is " +
                        std::to_string(lastPaid(s.empNo)));
        }
        std::set<std::pair<std::string, int>> paid;  // (type, week or month)
        for (const Written& w : model_)
            if (w.live && w.kind == Kind::Period) {
                const PaymentRow& r = rows.at(w.recNo);
                paid.emplace(r.payType.substr(0, 1), r.payType == "M" ? r.month : r.week);
            }
        auto cal = db().cursor("TAXCAL");
        for (bool ok = cal.first(); ok; ok = cal.next()) {
            const int week = static_cast<int>(cal.getInt("WEEKNO"));
            const int month = static_cast<int>(cal.getInt("MONTHNO"));
            const std::pair<const char*, std::pair<std::string, int>> flags[] = {
                {"WEEK_UPD", {"W", week}},
                {"FN_UPDATE", {"F", week}},
                {"MTH_UPDATE", {"M", month}}};
            for (const auto& [flag, period] : flags)
                if (cal.getBool(flag) != (paid.count(period) > 0))
                    problem(std::string("TAXCAL week ") + std::to_string(week) + ": " + flag +
                            (cal.getBool(flag) ? " set where no payment processing wrote pays it"
                                               : " clear where a payment pays it"));
        }
    }

    void checkPayslipNumbers(const std::map<std::uint32_t, PaymentRow>& rows) {
        std::map<std::pair<int, int>, int> seen;
        for (const auto& [recNo, r] : rows)
            if (r.payslipNo != 0 && ++seen[{r.empNo, r.payslipNo}] == 2)
                problem("employee " + std::to_string(r.empNo) + ": payslip number " +
                        std::to_string(r.payslipNo) + " given twice");
    }

    // The service holds every payment the payroll counts as sent, with its
    // pay, and nothing else but lines whose correction is still to go.
    void checkService(const std::map<std::uint32_t, PaymentRow>& rows) {
        // A submission whose outcome is unknown is settled by the next press.
        if (!GetHeldRunRef(db()).empty()) return;
        const fs::path file = scratch_.path() / "standin" / "payroll_store.json";
        if (!fs::exists(file)) return;
        const nlohmann::json store = nlohmann::json::parse(tvtest::ReadBytes(file));
        std::map<std::string, Money> held;
        for (const auto& [id, entry] : store["payslips"].items())
            held[id] =
                Money::parseOrThrow(entry["payslip"].value("grossPay", nlohmann::json(0)).dump());
        std::map<std::string, const PaymentRow*> byLine;
        for (const auto& [recNo, r] : rows)
            if (!r.lineItemId.empty()) byLine[r.lineItemId] = &r;
        for (const auto& [recNo, r] : rows) {
            if ((r.submitCfm != "Y" && r.submitCfm != "P") || r.lineItemId.empty()) continue;
            const auto at = held.find(r.lineItemId);
            if (at == held.end())
                problem("employee " + std::to_string(r.empNo) + " week " + std::to_string(r.week) +
                        "/" + r.payNdx + " is sent as " + r.lineItemId +
                        ", which the service does not hold");
            else if (at->second != r.gross)
                problem(r.lineItemId + ": the service holds pay " + at->second.toString() +
                        " where the payment has " + r.gross.toString());
        }
        const auto lines = readLines();
        for (const auto& [id, gross] : held) {
            if (byLine.count(id)) continue;
            const auto line = lines.find(id);
            if (line != lines.end() && line->second.find("|due|") != std::string::npos &&
                !line->second.starts_with("|"))
                continue;  // its correction is still to be sent
            problem("the service holds payslip " + id + " (pay " + gross.toString() +
                    ") that no payment of the payroll is" +
                    (line == lines.end() ? "" : " (line " + line->second + ")"));
        }
    }

    // A prepared adjustment is held with its submission or released.
    void checkHeld(const std::map<std::uint32_t, PaymentRow>& rows) {
        if (!GetHeldRunRef(db()).empty()) return;
        for (const auto& [recNo, r] : rows)
            if (r.submitCfm == "A")
                problem("employee " + std::to_string(r.empNo) + " week " + std::to_string(r.week) +
                        "/" + r.payNdx +
                        " is prepared for a submission (\"A\") that nothing holds");
    }

    void checkResetList(const std::map<std::uint32_t, PaymentRow>& rows) {
        std::set<int> due, listed;
        for (const auto& [recNo, r] : rows)
            if (MayResetPayment(r.submitCfm)) due.insert(r.empNo);
        ScriptedPrompter quiet([](const std::string&) {});
        ResubmitController form(db(), quiet);
        for (const ResubmitEmployee& e : form.employees()) listed.insert(e.empNo);
        for (int empNo : due)
            if (!listed.count(empNo))
                problem("\"Reset Payments to Re-submit\" does not list employee " +
                        std::to_string(empNo) + ", who has a payment it may reset");
    }

    // The rebuild of a copy of the company: the employee's year and every
    // payment's figures to date as the rebuild makes them.
    void checkAgainstRebuild() {
        db().closeAll();
        const fs::path copy = scratch_.path() / "rebuilt";
        fs::remove_all(copy);
        fs::create_directories(copy);
        for (const fs::directory_entry& f : fs::directory_iterator(demo_.folder())) {
            const std::string name = f.path().filename().string();
            if (!f.is_regular_file() || name == "TVYLock.txt" || name == kOpenCompanyMarkerName)
                continue;
            fs::copy_file(f.path(), copy / name);
        }
        xbase::Database other(copy, DataModuleEngineSettings());
        other.setTagCatalogue(
            [](std::string_view name) -> std::optional<std::vector<xbase::TagDef>> {
                const CatalogueTable* table = FindCatalogueTable(name);
                if (!table) return std::nullopt;
                return CatalogueTagDefs(*table);
            });
        try {
            RebuildCumulatives(other);
        } catch (const std::exception& ex) {
            problem(std::string("the rebuild of a copy failed: ") + ex.what());
            return;
        }
        for (const Staff& s : kStaff) {
            auto mine = demo_.employee(s.empNo);
            auto theirs = other.cursor("EMPLOYEE");
            theirs.setTag("TAG1");
            if (!theirs.seek(double(s.empNo))) continue;
            for (const char* f : kEmployeeYear)
                if (mine.getMoney(f) != theirs.getMoney(f))
                    problem("employee " + std::to_string(s.empNo) + ": " + f + " " +
                            mine.getMoney(f).toString() + " where the rebuild makes " +
                            theirs.getMoney(f).toString());
            for (const char* f : {"INSWEEKS", "LASTPROC"})
                if (mine.getInt(f) != theirs.getInt(f))
                    problem("employee " + std::to_string(s.empNo) + ": " + f + " " +
                            std::to_string(mine.getInt(f)) + " where the rebuild makes " +
                            std::to_string(theirs.getInt(f)));
        }
        auto mine = db().cursor("PAYMENT");
        auto theirs = other.cursor("PAYMENT");
        for (bool ok = mine.first(); ok; ok = mine.next()) {
            if (!theirs.go(mine.recNo())) continue;
            for (const char* f : kPaymentToDate)
                if (mine.getMoney(f) != theirs.getMoney(f)) {
                    const Written* w = byRecNo(mine.recNo());
                    problem((w ? w->name() : "row " + std::to_string(mine.recNo())) + ": " + f +
                            " " + mine.getMoney(f).toString() + " where the rebuild makes " +
                            theirs.getMoney(f).toString());
                }
        }
        other.closeAll();
    }

    WalkClock clock_;
    unsigned seed_;
    int steps_;
    std::mt19937 rng_;
    tvtest::TempDir scratch_;
    tvtest::DemoPayRun demo_;
    tvtest::QuietSettings settings_{scratch_.path() / "settings"};
    std::optional<tvtest::ScopedEnv> homeEnv_;
    tvtest::StandinExchange net_;
    std::vector<Written> model_;
    std::map<std::uint32_t, std::string> lineOf_;  // the line each live row last had
    std::set<int> ceased_;
    long order_ = 0;
    int step_ = 0;
    std::vector<std::string> trace_, problems_, shownTexts_;
    std::set<std::string> told_;
    std::size_t shownChecked_ = 0, tracedShown_ = 0;
};

// ---------------------------------------------------------------------------

std::vector<unsigned> SeedsFromEnvironment() {
    std::vector<unsigned> out;
    if (const char* text = std::getenv("TV_WALK_SEEDS")) {
        std::stringstream list(text);
        for (std::string item; std::getline(list, item, ',');)
            if (!item.empty()) out.push_back(static_cast<unsigned>(std::stoul(item)));
    }
    return out;
}

int StepsFromEnvironment() {
    const char* text = std::getenv("TV_WALK_STEPS");
    return text ? std::max(1, std::atoi(text)) : kSteps;
}

void RunWalk(const WalkClock& clock, unsigned seed) {
    std::string skipped, report;
    {
        Walk walk(clock, seed, StepsFromEnvironment());
        report = walk.run(skipped);
    }
    tvtest::Session().SetDemoCompany(false);
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    EXPECT_TRUE(report.empty()) << report;
}

struct WalkCase {
    WalkClock clock;
    unsigned seed;
};

std::vector<WalkCase> SuiteCases() {
    std::vector<WalkCase> out;
    for (const WalkClock& c : kClocks)
        for (unsigned seed : kSeeds) out.push_back({c, seed});
    return out;
}

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.clock.label << " seed " << c.seed;
}

class OperationsWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(OperationsWalk, EveryStepKeepsWhatMustHold) {
    RunWalk(GetParam().clock, GetParam().seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OperationsWalk, ::testing::ValuesIn(SuiteCases()),
                         [](const ::testing::TestParamInfo<WalkCase>& c) {
                             return std::string(c.param.clock.label) + "_seed" +
                                    std::to_string(c.param.seed);
                         });

// More walks by hand: TV_WALK_SEEDS (and TV_WALK_STEPS).
TEST(OperationsWalkByHand, ChosenSeeds) {
    const std::vector<unsigned> seeds = SeedsFromEnvironment();
    if (seeds.empty()) GTEST_SKIP() << "TV_WALK_SEEDS is not set";
    for (const WalkClock& c : kClocks)
        for (unsigned seed : seeds) {
            SCOPED_TRACE(std::string(c.label) + " seed " + std::to_string(seed));
            RunWalk(c, seed);
        }
}

}  // namespace operations_walk_test

/*
 * Holds the state behind the rollback dialog and runs its one write. The employee list is filtered
 * by the ceased flag. Choosing an employee loads that employee's payments, in the order they were
 * written, as grid rows, and selects the last of them. Every list reload goes through
 * selectEmployee and then loadPayments, which is how both selections get reset together.
 * rollback() reads a fresh plan and asks every question first. Only then does it apply the plan in
 * one CompanyAction, commit it, and reload the list.
 */
#include "payrun/rollback_controller.h"

#include "company/rebuild_cumulatives.h"
#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "payrun/rollback.h"
#include "rules/reference_lists.h"

namespace tv {

namespace {

// Only the first letter is tested, so any pay type beginning with W, F or M is recognised. Any
// other pay type gives an empty cell.
std::string PayFrequencyText(std::string_view payType) {
    if (payType.starts_with("W")) return "Week";
    if (payType.starts_with("F")) return "Fortnight";
    if (payType.starts_with("M")) return "Month";
    return {};
}

// Month 1 reads MonthAbbrevs[0] and month 12 reads MonthAbbrevs[11]. A month of 0 or one above 12
// gives an empty cell instead of reading outside the list.
std::string MonthText(int month) {
    if (month < 1 || month > 12) return {};
    return std::string(MonthAbbrevs[static_cast<std::size_t>(month - 1)]);
}

}  // namespace

// The message lines are joined with CRLF so the prompt shows them on separate lines.
std::string RollbackIntegrityText(std::string_view lineItemId) {
    return "Submission record " + std::string(lineItemId) +
           " not found.\r\nPlease exit this company and re-open.\r\nIf you get this message "
           "again please contact Tallyvane Support.";
}

std::string RollbackQuestion(std::string_view name, int week) {
    return "Rollback payroll data for " + std::string(name) + "\r\n to before week " +
           std::to_string(week) + "\r\n";
}

std::string RollbackDoneText(std::string_view name, int week) {
    return "Payroll data rolled back to before week " + std::to_string(week) + " for " +
           std::string(name);
}

// firstPayslips_ is built in the initialiser list, before loadEmployees runs in the body. It has
// to be, because loadPayments passes it to PaymentsInWrittenOrder.
RollbackController::RollbackController(xbase::Database& db, Prompter& prompts,
                                       RollbackActionChooser choose)
    : db_(db), prompts_(prompts), choose_(std::move(choose)), firstPayslips_(db) {
    loadEmployees();
}

void RollbackController::setShowCeased(bool ceased) {
    ceased_ = ceased;
    loadEmployees();
}

// Rebuilds the list in employee-number order (EmployeeByNumber tag). Only employees whose CEASED
// flag equals ceased_ are kept. The first row is then selected, or none when the list is empty.
void RollbackController::loadEmployees() {
    employees_.clear();
    xbase::Cursor e = db_.cursor(tbl::Employee);
    e.setTag(tag::EmployeeByNumber);
    for (bool ok = e.first(); ok; ok = e.next()) {
        if (e.getBool(fld::CEASED) != ceased_) continue;
        employees_.push_back({static_cast<int>(e.getInt(fld::EMPNO)), e.getString(fld::FNAME),
                              e.getString(fld::LNAME), static_cast<int>(e.getInt(fld::LASTPROC))});
    }
    selectEmployee(employees_.empty() ? -1 : 0);
}

void RollbackController::selectEmployee(int row) {
    // An out-of-range row, including -1, selects no employee, and the payment grid comes out
    // empty.
    employee_ = row >= 0 && row < static_cast<int>(employees_.size()) ? row : -1;
    loadPayments();
}

void RollbackController::loadPayments() {
    payments_.clear();
    payment_ = -1;
    if (employee_ < 0) return;
    xbase::Cursor p = db_.cursor(tbl::Payment);
    const int empNo = employees_[static_cast<std::size_t>(employee_)].empNo;
    for (const std::uint32_t recNo : PaymentsInWrittenOrder(p, empNo, firstPayslips_)) {
        // A record number the cursor cannot reach is skipped, so the grid may hold fewer rows than
        // the written-order list.
        if (!p.go(recNo)) continue;
        RollbackPaymentRow r;
        r.recNo = p.recNo();
        r.payDate = p.getDate(fld::PAYDATE);
        r.week = static_cast<int>(p.getInt(fld::WEEKNO));
        r.payFreq = PayFrequencyText(p.getString(fld::PAYTYPE));
        r.month = MonthText(static_cast<int>(p.getInt(fld::MONTHNO)));
        r.grossPay = p.getMoney(fld::GROSS_PAY);
        r.insWeeks = static_cast<int>(p.getInt(fld::INSWEEKS));
        r.prsiClass = p.getString(fld::PRSICLASS);
        r.submitCfm = p.getString(fld::SubmitCfm);
        r.lineItemId = p.getString(fld::LineItemID);
        r.payNdx = p.getRaw(fld::PayNdx);
        r.rpnNum = p.getString(fld::RPNNum);
        r.paysPeriod = PaysTaxPeriod(p);
        payments_.push_back(std::move(r));
    }
    // Selects the last payment; an empty grid gives -1.
    payment_ = static_cast<int>(payments_.size()) - 1;
}

void RollbackController::selectPayment(int row) {
    // An out-of-range row is ignored and the previous selection stays.
    if (row >= 0 && row < static_cast<int>(payments_.size())) payment_ = row;
}

std::vector<int> RollbackController::rolledBackRows() const {
    std::vector<int> rows;
    if (payment_ < 0) return rows;
    const int week = payments_[static_cast<std::size_t>(payment_)].week;
    // RollbackStart is the same function the plan uses, so the rows highlighted here are the rows
    // the plan deletes. For example, with weeks 10, 11 and 12 all paying a period, choosing week
    // 11 starts at index 1 and returns rows 1 and 2.
    for (std::size_t i = RollbackStart(payments_, week); i < payments_.size(); ++i)
        rows.push_back(static_cast<int>(i));
    return rows;
}

bool RollbackController::hasPrsaRows(int empNo) {
    xbase::Cursor prsa = db_.cursor(tbl::PrsaInfo);
    // Looks for any PRSAINFO row of the employee, whatever its week.
    ScopeBy(prsa, key::PrsaInfoByEmployee(empNo));
    return prsa.first();
}

bool RollbackController::rollback() {
    if (!canRollback()) return false;
    const RollbackEmployeeRow who = employees_[static_cast<std::size_t>(employee_)];
    const int week = payments_[static_cast<std::size_t>(payment_)].week;
    const std::string name = who.firstName + " " + who.lastName;

    // The plan is read again from the tables rather than built from the grid, so an empty plan
    // refuses even if the grid showed rows.
    const RollbackPlan plan = PlanEmployeeRollback(db_, who.empNo, week);
    if (plan.rolledBack.empty()) return false;
    // The PRSA warning is only informative and is shown before the integrity check, which may
    // still stop the rollback.
    if (hasPrsaRows(who.empNo)) prompts_.warning(kPrsaRollbackWarning);
    if (plan.missingLine) {
        prompts_.warning(RollbackIntegrityText(*plan.missingLine), kRollbackIntegrityCaption);
        return false;
    }
    // Only main payslips are counted and offered for replacement; a
    // supplementary sheet's item is always deleted.
    std::string action = "D";
    if (plan.submittedPayslips > 0) {
        // Without a chooser the action becomes "X", and the check that follows refuses.
        action = choose_ ? choose_(plan.submittedPayslips) : std::string("X");
        if (action != "R" && action != "D") return false;
    }
    // The false argument makes "No" the default answer.
    if (!prompts_.confirm(RollbackQuestion(name, week), {}, false)) return false;

    {
        // If ApplyRollback throws, the commit is skipped and rolledBack_ stays false.
        CompanyAction write(db_);
        ApplyRollback(write, who.empNo, plan, action, name);
        write.commit();
    }
    rolledBack_ = true;
    // A warning (the payments are gone), captioned with what was done rather
    // than the box's default "Warning".
    prompts_.warning(RollbackDoneText(name, week), kRollbackDoneCaption);
    // The list shows the employee's new last processed week.
    const int row = employee_;
    // loadEmployees selects the first row, so the previous row index is put back afterwards. The
    // reload also refreshes that employee's payments.
    loadEmployees();
    selectEmployee(row);
    return true;
}

}  // namespace tv

#pragma once
// The state and decisions of the "Rollback" dialog: the employees (current
// or ceased), the chosen employee's payments in the order they were
// written, the chosen payment, and "&Rollback": the PRSA warning, the
// submission integrity check, the replace-or-delete choice for submitted
// payslips, the confirmation, then the rollback of rollback.h in one write
// group, and the closing message.
//
// Every question is asked before the write group opens; a "No" or a
// "Cancel" changes nothing.  The replace-or-delete dialog is a form, so
// the controller is handed a function that shows it (ConfirmRollbackAction).
//
// No widgets: questions go through the prompt service given.

#include <functional>
#include <string>
#include <vector>

#include "company/written_order.h"
#include "payrun/rollback_plan.h"
#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

inline constexpr std::string_view kPrsaRollbackWarning =
    "PRSA Payments exist for this Employee. \r\nRolling back and re-entering may lead to "
    "duplicate reporting.";
inline constexpr std::string_view kRollbackIntegrityCaption = "Rollback Submissions Integrity";
// The caption of the message that tells a rollback is done.
inline constexpr std::string_view kRollbackDoneCaption = "Rollback Complete";

// The integrity message for a payment whose submission line is missing.
std::string RollbackIntegrityText(std::string_view lineItemId);
// The shared confirmation's question.
std::string RollbackQuestion(std::string_view name, int week);
// The closing message.
std::string RollbackDoneText(std::string_view name, int week);

struct RollbackEmployeeRow {
    int empNo = 0;
    std::string firstName, lastName;
    int lastProcessed = 0;
};

// One row of the payments grid.
struct RollbackPaymentRow {
    std::uint32_t recNo = 0;
    Date payDate;
    int week = 0;
    std::string payFreq;  // "Week", "Fortnight", "Month"
    std::string month;    // "Jan" .. "Dec"
    Money grossPay;
    int insWeeks = 0;
    std::string prsiClass, submitCfm, lineItemId, payNdx, rpnNum;
    // It paid a tax period (not an adjustment's or a cessation's payment).
    bool paysPeriod = true;
};

// Shows TConfirmRollback with the number of submitted payslips; gives "R",
// "D" or "X" (cancelled).
using RollbackActionChooser = std::function<std::string(int submittedPayslips)>;

class RollbackController {
public:
    RollbackController(xbase::Database& db, Prompter& prompts, RollbackActionChooser choose);

    // "Select" > "Current" / "Ceased": the list, then its first employee.
    void setShowCeased(bool ceased);
    bool showCeased() const { return ceased_; }
    const std::vector<RollbackEmployeeRow>& employees() const { return employees_; }
    int currentEmployee() const { return employee_; }
    void selectEmployee(int row);

    // The current employee's payments in the order they were written (the
    // order the rollback takes them in); the last one is selected on moving
    // to an employee.
    const std::vector<RollbackPaymentRow>& payments() const { return payments_; }
    int currentPayment() const { return payment_; }
    void selectPayment(int row);
    // The rows the chosen payment would roll back (one set for the list
    // and the deletion, RollbackStart), by row index.
    std::vector<int> rolledBackRows() const;

    // A payment is chosen and its week takes at least one payment.
    bool canRollback() const { return payment_ >= 0 && !rolledBackRows().empty(); }
    // "&Rollback".  True when a rollback was carried out.
    bool rollback();
    // lRollBackRun: a rollback was carried out while the dialog was open.
    bool rolledBack() const { return rolledBack_; }

private:
    void loadEmployees();
    void loadPayments();
    bool hasPrsaRows(int empNo);

    xbase::Database& db_;
    Prompter& prompts_;
    RollbackActionChooser choose_;
    // Read once: while the dialog is open no recall runs, and a rollback
    // only takes payments away.
    FirstPayslipNumbers firstPayslips_;
    bool ceased_ = false;
    std::vector<RollbackEmployeeRow> employees_;
    int employee_ = -1;
    std::vector<RollbackPaymentRow> payments_;
    int payment_ = -1;
    bool rolledBack_ = false;
};

}  // namespace tv

#pragma once
// The state and decisions of the payroll processing form: the period's
// time sheets (ListPeriodSheets: at most one sheet per employee ticked),
// the current row and the payment it shows, and "Calculate Pay": the
// integrity check of the run's own period, the confirmation, then
// ProcessPayPeriod with its progress, and what came of it (which sheets
// failed and why).
//
// The list is read when the form opens and again after each run, so it
// always shows what the next run would process: a failed sheet keeps its
// tick and its reason and can be run again without closing the form; an
// employee's second sheet is ticked once the first has gone through.
//
// No sheet of the period is passed over without a word: the sheets no run
// of the period can process (the employee paid beyond it) are told with
// why when the list is read, and the run's outcome names every sheet of
// the list it did not process, failed or not chosen, with why.
//
// No widgets: questions go through the prompter the form passes in; the
// form shows the progress this reports.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "payrun/period_processing.h"

namespace tv {

class Prompter;

// The fields of a sheet's payment the form shows.
struct PaymentPanel {
    std::string payType;  // PAYTYPE
    Date payDate;         // PAYDATE
    int insWeeks = 0;     // INSWEEKS
    std::string prsiClass;
    int weekNo = 0;
    // "This Period" and "Cumulative" amounts by field name, in panel order.
    std::vector<std::pair<std::string, Money>> thisPeriod, cumulative;
    Money amount(std::string_view field) const;
};

// The fields of the two panels, in order.
const std::vector<std::string>& ThisPeriodFields();
const std::vector<std::string>& CumulativeFields();

class ProcessingController {
public:
    ProcessingController(xbase::Database& db, const PayRun& run, Prompter& prompter);

    const PayRun& run() const { return run_; }
    // "Weekly run", "Fortnightly run", "Monthly run".
    std::string intervalText() const;
    // "Tax Month : 3" for a monthly run, else "Tax week : 10".
    std::string periodText() const;

    // LoadTimeSheets; tells the sheets no run of the period can process
    // (heldText) through the prompter.
    void loadTimeSheets();
    const std::vector<ProcessSheet>& sheets() const { return sheets_; }
    // Why a row's sheet is not processed: its failure in the last run, or
    // why the list does not choose it, or, for a sheet due now that the
    // employee's earlier sheet went through, that it waited (blank when
    // it is processed or chosen).
    const std::string& failure(int row) const;
    // "1 time sheet of this period cannot be processed:" and a line for
    // each sheet no run of the period can process, naming the employee,
    // the sheet and why; blank when there is none.
    std::string heldText() const;

    int currentRow() const { return current_; }
    void moveTo(int row);
    void moveFirst() { moveTo(0); }
    void movePrevious() { moveTo(current_ - 1); }
    void moveNext() { moveTo(current_ + 1); }
    void moveLast() { moveTo(static_cast<int>(sheets_.size()) - 1); }
    // Goes to the first row of the employee; false when he has none.
    bool findEmployee(int empNo);
    // The payment of the current row's sheet once it exists.
    std::optional<PaymentPanel> currentPayment() const;

    // "Calculate Pay" is offered while a ticked sheet waits unprocessed,
    // also after a run in which it failed, and while the period has sheets
    // that processing paid but no mark (a run was stopped before it marked
    // the period): the run then marks it.  A cessation's payment alone
    // offers nothing.
    bool canCalculate() const;

    enum class CalcResult { StoppedByCheck, Declined, Ran };
    // The integrity check of the run's period, the question, the run.
    CalcResult calculate(const ProcessProgress& progress = {}, const ProcessOptions& options = {});
    const std::optional<PeriodOutcome>& outcome() const { return outcome_; }
    // "2 time sheets processed." and, for each sheet of the list the run
    // did not process (the failed ones first, then those not chosen), a
    // line naming the employee, the sheet and the reason.
    std::string outcomeText() const;
    // The sheets of the list the last run did not process: failed, waiting
    // for the employee's earlier sheet, or held.
    int notProcessedCount() const;

    static constexpr const char* kConfirmText =
        "Timesheets cannot be changed after this calculation. Do you wish to continue?";
    static constexpr const char* kCaption = "Payroll Processing";

private:
    xbase::Database& db_;
    Prompter& prompter_;
    PayRun run_;
    std::vector<ProcessSheet> sheets_;
    std::vector<std::string> failures_;
    // Rows of the list the last run neither processed nor failed; their
    // reasons are in failures_.
    std::vector<std::size_t> passedOver_;
    int current_ = -1;
    bool periodUnmarked_ = false;  // sheets processing paid in an unmarked period
    std::optional<PeriodOutcome> outcome_;
};

}  // namespace tv

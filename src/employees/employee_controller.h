#pragma once
// The employee form without widgets: the state and decisions behind
// TfrmEmployee.
//
// The controller holds the list of the company's employees in the chosen
// order and the current employee as three record buffers: its EMPLOYEE
// row, its DEDUCTION row and its EMPHIST row (the last two made in memory
// when the employee has none yet).  The form edits the buffers; nothing
// reaches the tables until a save, which runs every check first and then
// writes the three rows and the audit row in one all-or-nothing write
// group.  A refused save writes nothing and keeps what was typed; "Undo"
// puts back the record as it was loaded.  A save is refused first while a
// box of a number or date field shows text that is no value of it (the
// buffer holds it), so that no other value is saved in its place.  Before
// the checks, every typed
// text is held to the tables' letters (TypedTexts): a letter Windows-1252
// lacks is written in its Latin form once the clerk is told, and a text
// without one refuses the save naming its box.  Moving to another employee
// saves a changed record first and stays when the save is refused.
//
// Deleting removes the employee's rows from every company table that
// holds them (the audit trail excepted), in one write group, and is
// refused while the employee has processed pay or lines sent to the
// revenue service.
//
// Holidays, leave and the 8% rule are stored by their own dialogs
// (holiday_records.h); the controller reads them for the tabs' totals.
//
// Messages and questions go through the prompter the controller is given;
// every one is asked before a save or delete opens its write action, or
// after it has committed.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/company_action.h"
#include "data/data_module.h"
#include "employees/absence_totals.h"
#include "employees/auto_item_hours.h"
#include "employees/employee_checks.h"
#include "employees/employee_notify_flags.h"
#include "employees/employee_record.h"
#include "employees/holiday_records.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The form moves through the employees by number or in the one order of
// surnames (platform/values/surname_order.h).
enum class EmployeeOrder { Number, LastName };

// A pay rate the automatic items may use (RATES1).
struct AutoPayRate {
    std::string desc;
    std::string rateType;
    PayRateTreatment treatment;
};

struct ClassHistoryRow {
    std::string prsiClass;
    int weeks = 0;
};

// The year-to-date figures of the "PAYE / PRSI History" tab: rows gross
// pay, tax paid, gross for USC, USC paid; columns other employment,
// current employment, total.
struct PayHistory {
    std::array<Money, 4> other{};
    std::array<Money, 4> current{};
    std::array<Money, 4> total{};
};

class EmployeeController {
public:
    EmployeeController(xbase::Database& db, bool midYearStartup, Prompter& prompter);

    // Reads the pay rates, departments and PRSA providers and schemes the
    // form offers (also done on construction, so a form can build its
    // lists before the first load).
    void readLists();
    // Reads the company's next employee number, the employment-ID prefix
    // and the employees; positions on `empNo` when it exists,
    // else on the first employee.
    void load(int empNo = 0);

    // ---- the list and moving in it ------------------------------------------
    bool empty() const { return order_.empty(); }
    int count() const { return static_cast<int>(order_.size()); }
    int position() const { return index_; }
    int empNo() const;
    EmployeeOrder order() const { return orderBy_; }
    // Re-reads the list in the other order, staying on the employee.
    void setOrder(EmployeeOrder order);
    // Each saves a changed record first; false when it stayed.
    bool first();
    bool prior();
    bool next();
    bool last();
    // False when the number is not an employee (the form says so) or the
    // record could not be left.
    bool goToEmployee(int empNo);
    // Whether the number is one of the listed employees.
    bool hasEmployee(int empNo) const;
    // Whether a changed record may be left: saves it when changed.
    bool canLeaveRecord();

    // ---- the current record ----------------------------------------------------
    RecordBuffer& employee() { return employee_; }
    RecordBuffer& deduction() { return deduction_; }
    RecordBuffer& history() { return history_; }
    const RecordBuffer& employee() const { return employee_; }
    std::string fullName() const;
    // Also true while a box shows text its field cannot hold.
    bool changed() const;
    // The first text typed for a number or date field that is no value of
    // it (RecordBuffer::holdUnreadable); a save refuses it, naming the field.
    std::optional<RecordBuffer::UnreadableText> unreadableText() const;

    // The payslip password as typed (shown unscrambled).
    std::string payslipPassword;

    // The check a control runs when it is left; a refusal is shown and
    // false returned.  Fields without a check pass.
    bool leaveField(std::string_view field);
    // Every check of the record; the first refusal.  A duplicate PPSN with
    // employment ID only warns and is not returned.
    std::optional<EmployeeProblem> validate() const;
    // "Save": validates (showing the refusal and returning false, nothing
    // written), then writes the record in one write group.
    bool save();
    // "Save" of an action that writes more than the record: `alsoWrite`
    // runs inside the record's write action, after the record's rows, so
    // that both are stored or neither.  It must not ask anything.
    bool saveWith(const std::function<void(CompanyAction&)>& alsoWrite);
    const std::optional<EmployeeProblem>& lastProblem() const { return lastProblem_; }
    // "Undo": the record as loaded.
    void undo();

    // ---- notifications to the revenue service ----------------------------------
    // The pending notifications of the record (see employee_notify_flags.h);
    // a save stores them.
    const EmployeeNotifications& notifications() const { return notify_; }
    // The start-date box was left after it was typed in.
    void startDateTyped();
    // A move while the start-date box has the focus.
    void checkStartDateChange();
    // A director type was chosen; the choice was left.
    void directorTypeChosen();
    void directorTypeLeft();
    // The pension tracing number box was left after it was typed in (a
    // number in the wrong format is not asked about).
    void pensionTracingNumberTyped();

    // ---- the "Main" tab's derived values ---------------------------------------
    void setPrsiStatus(int status);
    // Leaving the pay-rate box of automatic item `row` (1..6): the row's
    // hours (none for a rate not listed) and the net-to-gross warning;
    // false when the warning was shown.  With `fromRateBox` false the
    // row's units changed: as employeeFieldChanged of its units.
    bool autoItemLeft(int row, bool fromRateBox);
    // A field of the EMPLOYEE record was typed in or chosen.  The automatic
    // items' hours follow what they are worked out from: a new pay period
    // or hours factor works out every row again, new units their own row
    // (AutoItemRowsFollowing); a row whose pay rate is blank or not a
    // listed rate keeps its hours.  A save does the same first for every
    // such field changed since the record was loaded, however it changed.
    // True when any hours changed, so that they can be shown at once.
    bool employeeFieldChanged(std::string_view field);
    // Ticking "Net to Gross?": refused (and untitcked) unless every rate set
    // is simple.
    bool setNetToGross(bool on);
    const std::vector<AutoPayRate>& payRates() const { return payRates_; }
    const std::vector<std::string>& departments() const { return departments_; }
    std::vector<std::pair<std::string, std::string>> providers() const;  // ID, name
    std::vector<std::string> schemesOf(std::string_view providerId) const;
    std::string providerName() const;
    // Choosing a provider clears a scheme of another provider.
    void setProvider(std::string_view providerId);
    std::string bankName() const;
    // The remembered descriptions of a kind ("H" health insurance, "R" RAC,
    // "P" pension, "O" other deductions, "T" pension tracing numbers).  A
    // new one typed in a description box is remembered with the next save.
    std::vector<std::string> rememberedDescriptions(std::string_view type) const;
    // "PRSA Check": the problem or the all-present message, shown.
    void checkPrsa();

    // ---- the other tabs ----------------------------------------------------------
    std::vector<HolidayRecord> holidays() const;
    std::vector<LeaveRecord> leave() const;
    HolidayTotals holidayTotals() const;
    LeaveTotals leaveTotals() const;
    std::vector<ClassHistoryRow> classHistory() const;
    PayHistory payHistory() const;
    TaxCardTotals taxCardTotals() const;
    int paymentCount() const;
    Money hoursWorkedThisYear() const;
    // The 8% rule's result becomes the annual-leave entitlement.
    void applyEightPercent(Money days, Money hours);
    bool midYearStartup() const { return midYear_; }
    // Mid-year figures may be typed while nothing has been processed.
    bool midYearFiguresEditable() const;

    // ---- new and delete ----------------------------------------------------------
    int nextEmpNo() const { return nextEmpNo_; }
    const std::string& companyPrefix() const { return compPrefix_; }
    // After the new-employee dialog created employees: re-reads the list
    // and goes to the last one.
    void employeesCreated();
    bool mayDelete() const;
    // "Delete": refuses (saying why) or asks, then deletes.  True when
    // the employee was deleted.
    bool deleteCurrent();

    xbase::Database& db() { return db_; }
    Prompter& prompter() { return prompter_; }

private:
    void readList();
    void show(int index);
    bool moveTo(int index);
    void writeRecord(const std::function<void(CompanyAction&)>& alsoWrite);
    void rememberDescriptions(CompanyAction& action);
    DeleteFacts deleteFacts() const;
    void deleteEmployeeRows(CompanyAction& action, int empNo);
    const AutoPayRate* findRate(std::string_view desc) const;
    // Stores a row's hours; false when they were already those.
    bool setAutoItemHours(int row, Money hours);
    // Works a row's hours out again from its listed pay rate; false when
    // it has none or they did not change.
    bool followAutoItemInputs(int row);
    // Before a save: every row whose inputs changed since the load.
    void settleAutoItemHours();
    // The first of `rows` whose hours (units x hours factor) are more than
    // HRSn holds, said as a refusal of the row's units box.
    std::optional<EmployeeProblem> autoItemHoursProblem(const std::vector<int>& rows) const;
    // A number worked out into the buffers (automatic hours, the 8% rule's
    // days and hours) that its field cannot hold, said in the form's words.
    std::optional<EmployeeProblem> numberProblem() const;

    xbase::Database& db_;
    Prompter& prompter_;
    bool midYear_;
    std::vector<int> order_;
    int index_ = -1;
    EmployeeOrder orderBy_ = EmployeeOrder::Number;
    RecordBuffer employee_, deduction_, history_;
    bool deductionStored_ = false, historyStored_ = false;
    bool taxBasisDefaulted_ = false;
    std::string loadedPassword_;
    int nextEmpNo_ = 1;
    std::string compPrefix_;
    std::vector<AutoPayRate> payRates_;
    std::vector<std::string> departments_;
    std::vector<std::pair<std::string, std::string>> providers_;
    std::vector<std::pair<std::string, std::string>> schemes_;     // provider, scheme
    std::vector<std::pair<std::string, std::string>> remembered_;  // type, description
    std::optional<EmployeeProblem> lastProblem_;
    EmployeeNotifications notify_;
};

// The PRSI classes of the history tab's five boxes.
std::array<std::string, 5> MidYearClasses(const RecordBuffer& history);

}  // namespace tv

#pragma once
// The end of an employment and a new one for the same person, without
// widgets: the state and decisions behind the employee form's
// "Cessation" page and the "Restart" button of its "Main" page.
//
// An employment goes Active -> Ceased (finish date set; reported to the
// revenue service with the next payment, or with an empty cessation
// payment made by "Notify Cessation to ROS") -> possibly Active again by
// un-ceasing, which queues the cessation lines already submitted for
// replacement and takes back a cessation payment not yet sent.  A restart never reuses the ceased
// record: it creates a new employee number and a new employment ID, copying the person's details.
//
// The status the revenue service holds for the employment ("Unknown",
// "Current" or "Ceased") is derived on every record refresh from the
// employee's registration, its submitted cessation lines (PRSLINES rows
// with CeaseNt "Y") and its latest RPN, and may be asked of the revenue
// service through the RPN lookup, which is handed in as a function: it
// returns 2 when one RPN was applied to the employee (the EMPLOYEE and
// RPN rows then hold it), 1 when there is no RPN, 0 when the employment
// was not found and 255 when no lookup was made (it has said why).
// Without a lookup the status is not asked and nothing is said.
//
// Every action that changes tables saves the employee record with it in
// one all-or-nothing write group through the employee controller, so the
// record's checks run first and its audit row records the new state;
// the restart writes the new record and its own audit row.  Messages and
// questions go through the employee controller's prompter, asked before
// an action's write group opens or said after it has committed or rolled
// back.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/company_action.h"
#include "employees/employee_controller.h"
#include "platform/values/date.h"

namespace tv {

// The RPN lookup of one employee (see above).
using EmployeeRpnLookup = std::function<int(int empNo)>;

// One line of "Cease Notifications to ROS".
struct CessationLine {
    Date finishDate;         // FINISHDATE "Cease Date"
    std::string lineItemId;  // LINEITEMID "Line Item ID"
    std::string submitCfm;   // SUBMITCFM "Status"
    int weekNo = 0;          // WEEKNO "Week"
    std::string rosAction;   // ROSACTION "Action"
    bool rosDone = false;    // ROSDONE "Complete"
    std::string rosNote;     // ROSNOTE "Note"
    std::string rosStatus;   // ROSSTATUS "ROS Status"
    std::string prevItemId;  // PREVITEMID "Replaced Line Item"
};

inline constexpr std::string_view kRosStatusUnknown = "Unknown";
inline constexpr std::string_view kRosStatusCurrent = "Current";
inline constexpr std::string_view kRosStatusCeased = "Ceased";

class EmployeeCessation {
public:
    // `employees` holds the current record; `today` is the date the
    // actions take as today, clamped to the tax year (a finish date taken
    // from it must be one the cessation notice accepts).
    EmployeeCessation(EmployeeController& employees, Date today, EmployeeRpnLookup lookup = {});

    void setLookup(EmployeeRpnLookup lookup) { lookup_ = std::move(lookup); }
    bool hasLookup() const { return static_cast<bool>(lookup_); }
    void setToday(Date today);

    // The record refresh: reads the cessation lines, the latest RPN and the
    // last payment of the current employee and derives the state below.
    void refresh();

    // ---- what the pages show ------------------------------------------------
    bool hasEmployee() const { return employees_.employee().loaded(); }
    const std::vector<CessationLine>& lines() const { return lines_; }
    // Cessation lines with a finish date.
    int notifiedCount() const { return notified_; }
    // A payment or a re-queued cessation waits for the next submission.
    bool submissionPending() const { return subPending_; }
    const std::string& rosStatus() const { return rosStatus_; }
    // The cessation date the revenue service holds, "dd/mm/yyyy" or "".
    const std::string& rosCessationDate() const { return rosCessDateText_; }
    const std::string& rpnTaxBasis() const { return rpnTaxBasis_; }
    bool ceased() const;
    // "Active" or "Ceased".
    std::string currentStatusText() const;
    // "Cease Employment" or "Un-cease Employment".
    std::string ceaseCaption() const;
    bool ceaseVisible() const { return ceaseVisible_; }
    bool notifyEnabled() const { return notifyEnabled_; }
    bool finishNoticeVisible() const { return finishNotice_; }
    // The "Main" page's notice and "Restart" are shown for a ceased
    // employee; the notice's text.
    bool ceasedNoticeVisible() const { return ceasedNotice_; }
    std::string ceasedNoticeText() const;

    // ---- actions ----------------------------------------------------------------
    // The cease button: ceases or un-ceases after asking.  True when the
    // record changed.
    bool toggleCease();
    // "Notify Cessation to ROS".  True when the cessation payment was made.
    // `focusFinishDate` is set when the finish date must be typed first.
    bool notifyCessation(bool* focusFinishDate = nullptr);
    // The cessation payment: an empty processed time sheet and payment of
    // the employee for the next submission to carry the finish date.  The
    // payment adds nothing to the employee's year and holds its figures to
    // date, the cut-off to date among them, as a rebuild gives them to it.
    bool createCessationPayment();
    // Queues the submitted cessation lines for replacement; part of the
    // un-cease's write action.  The number of lines queued.
    int resetCessationLines(CompanyAction& action);
    // Takes back the employee's cessation payment not yet sent (its time
    // sheet with it), so that the un-ceased employment is not reported as
    // ending; part of the un-cease's write action.  The number removed.
    int removeUnsentCessationPayments(CompanyAction& action);
    // Asks the revenue service for the employment's status (needs the
    // lookup): the status, or empty when no RPN was applied.
    std::string refreshRosStatus();
    // "Check ROS Status": asks and says what came back.
    void checkRosStatus();
    // "Restart": warns when the employment is current or the person has
    // another current employment, asks, and creates the new employee
    // record.  The new employee number, or nothing.
    std::optional<int> restart();

private:
    void readLines();
    void readLatestRpn();
    void readLastPayment();
    void deriveState();
    // Saves pending edits first so that a lookup's changes to the row are
    // not overwritten; false when the record could not be saved.
    bool runLookup(int& result);
    bool otherCurrentEmployment() const;
    std::optional<int> restartEmployment();
    // Writes the restarted employment in one write action; the refusal to
    // show ("" when written).  `number` is the new employee number.
    std::string writeRestart(int oldNo, int& number);

    EmployeeController& employees_;
    Date today_;
    EmployeeRpnLookup lookup_;
    std::vector<CessationLine> lines_;
    int notified_ = 0;
    bool subPending_ = false;
    std::string rosStatus_{kRosStatusUnknown};
    std::string rosCessDateText_;
    Date rpnCessDate_;
    std::string rpnTaxBasis_;
    bool ceaseVisible_ = true;
    bool notifyEnabled_ = false;
    bool finishNotice_ = false;
    bool ceasedNotice_ = false;
};

}  // namespace tv

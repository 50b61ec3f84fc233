#pragma once
// The three notifications an employee record can ask of the next payroll
// submission: a changed start date, director type or pension tracing
// number, kept in EMPLOYEE.NOT_FLAGS as "0"/"1" characters in that order.
//
// On every record refresh the values as shown are remembered and the
// pending flags are read from NOT_FLAGS; a flag counts only while its value
// is not blank.  When the user changes one of the three values the user is
// asked whether to notify it; answering Yes sets the flag, No (or going
// back to the value as shown, or a start date before the tax year) clears
// it.  A flag that changed makes the record one to save, and the save
// stores the flags when they differ from what the record held.
//
// No widgets: the employee form reports what the user did and shows the
// flags.  Questions go through the prompt service.

#include <optional>
#include <string>
#include <string_view>

#include "employees/employee_record.h"
#include "platform/prompts.h"
#include "platform/values/date.h"

namespace tv {

enum class NotifyKind { StartDate = 1, DirectorType = 2, PensionTracingNumber = 3 };

class EmployeeNotifications {
public:
    // Start dates before `taxYearStart` are never notified; the questions
    // go through `prompter`.
    EmployeeNotifications(Date taxYearStart, Prompter& prompter);

    // The record refresh: remembers the record's start date, director type,
    // pension tracing number and flags, and derives the pending flags.
    void refresh(const RecordBuffer& employee);
    // Nothing shown (no employee): every flag clear.
    void clear();

    bool start() const { return start_; }
    bool director() const { return director_; }
    bool pensionTracingNumber() const { return penTrace_; }
    // The flags as NOT_FLAGS holds them: "1" or "0" for each.
    std::string flags() const;
    // A flag differs from what the refresh derived: the record must be saved.
    bool changed() const;
    // What a save stores in NOT_FLAGS: the flags when they differ from the
    // flags the record held ("000" for blank), else nothing.
    std::optional<std::string> toStore() const;
    // After a save: the stored flags are the record's.
    void saved();

    // Asks whether a changed value is to be notified; true on Yes.  Blank
    // values and values equal to the one shown at the refresh are not
    // asked about (false).  `value` is for the start date its CCYYMMDD text.
    bool ask(NotifyKind kind, std::string_view value) const;

    // The start-date box was left after it was typed in.
    void startDateLeft(Date startDate);
    // A move to another record while the start-date box has the focus.
    void checkStartDateChange(Date startDate);
    // The user chose a director type ("P", "N" or blank).
    void directorTypeChosen(std::string_view code);
    // The director-type choice was left.
    void directorTypeLeft(std::string_view code);
    // The pension tracing number box was left after it was typed in, with
    // a value in the right format (or blank).
    void pensionTracingNumberLeft(std::string_view value);

private:
    Date taxYearStart_;
    Prompter* prompter_;
    std::string origFlags_ = "000";
    std::string origStart_;  // CCYYMMDD, blank when none
    std::string origDirType_;
    std::string origPenTrNum_;
    bool start_ = false, director_ = false, penTrace_ = false;
    std::string shownFlags_ = "000";  // the flags as derived at the refresh
};

}  // namespace tv

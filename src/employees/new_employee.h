#pragma once
// The new-employee dialog without widgets: the state and checks behind
// TfrmNewEmployee.
//
// The dialog proposes the company's next employee number.  "Create
// Employee Record" runs every check first and then, in one all-or-nothing
// write group, takes the number from ACCOUNT.NEXTEMP, refuses it when an
// employee already has it, appends the EMPLOYEE row with safe defaults
// (emergency tax basis, standard PRSI) and its EMPHIST row, writes NEXTEMP
// on and the audit row.  Several employees may be created in one showing.
// Questions and refusals of the checks are asked before the write action
// opens; a number found taken is said after it has rolled back.

#include <optional>
#include <string>

#include "data/data_module.h"
#include "employees/employee_checks.h"
#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct NewEmployeeEntry {
    std::string title, firstName, lastName, ppsn, emplId, worksNo;
    std::string addr1, addr2, addr3, county, eircode, countryCode, dept;
    Date startDate;
    Date dob;
    bool notifyStart = true;
    std::string payPeriod;  // "Weekly", "Fortnightly", "Monthly" or none
};

// Today in 2025, else the company's current period (1 January 2025 when
// none): TaxYearDateOn.
Date DefaultNewStartDate(Date today, Date currentPeriod);
// "F", "M", else "W".
std::string PayPeriodCode(std::string_view choice);
// The choice the company's default pay interval selects (1, 2, 3), or none.
std::string PayPeriodChoice(int defaultPayInterval);
// The characters an EMPLOYEE character field holds (its width).
int EmployeeTextWidth(std::string_view field);
// A start date of 2025 may be notified; any other year may not.
bool StartDateMayBeNotified(Date start);

class NewEmployeeController {
public:
    // `nextEmpNo` is the number the employee form holds (0 proposes 1).
    // `today` is the clock's date: the start date proposed is today in
    // 2025, else the company's last processed period.
    NewEmployeeController(xbase::Database& db, int nextEmpNo, std::string companyPrefix, Date today,
                          Prompter& prompter);

    NewEmployeeEntry entry;
    int proposedNumber() const { return number_; }
    int createdCount() const { return created_; }

    // Leaving the PPSN box: the check, and a new employment ID for a
    // valid PPSN without one.  False when refused (the ID is emptied).
    bool leavePpsn();
    // Leaving "External ID": false (with the data module's warning) when
    // another person has it.  What was typed stays.
    bool leaveWorksNo();
    // Leaving "Eircode": false (after telling why) when the field cannot
    // hold it even without its blanks.
    bool leaveEircode();
    // Leaving "Start Date": whether notifying stays possible.
    void leaveStartDate();

    // Every check of "Create Employee Record", with its messages and the
    // "No PPSN" question.  The field to go back to when refused.  Texts
    // with letters the tables lack are settled first (TypedTexts): written
    // in their Latin form once told, else refused naming the box.
    std::optional<std::string> checkNewEmployee();
    // Checks, then creates the employee; false (nothing written) when a
    // check refused or the number was taken.  Each check and question is
    // met once per call.
    bool create();
    // The field to go back to after the last create() was refused by a
    // check; none after a creation or a refused write.
    const std::optional<std::string>& refusedField() const { return refused_; }
    // After a creation: the next number proposed and the fields emptied
    // except start date, pay period and the notify choice.
    void prepareNext();

private:
    std::optional<std::string> settleTypedTexts();
    // Writes the new employee in one write action; the refusal to show
    // ("" when written).  `number` is the number taken or found in use.
    std::string writeEmployee(const std::string& name, int& number);

    xbase::Database& db_;
    Prompter& prompter_;
    int number_;
    std::string prefix_;
    Date today_;
    int created_ = 0;
    std::optional<std::string> refused_;
};

}  // namespace tv

/*
 * Backs the New Employee form. The leave* methods check single fields as the user leaves them.
 * checkNewEmployee runs the whole chain in a fixed order and names the first field that fails.
 * create then writes the employee, its history row and the advanced ACCOUNT NEXTEMP in one
 * CompanyAction, taking the employee number from NEXTEMP. prepareNext keeps a few choices for the
 * next entry.
 */
#include "employees/new_employee.h"

#include <utility>

#include "company/identifier_tables.h"
#include "data/company_action.h"
#include "data/current_period.h"
#include "data/data_module.h"
#include "data/null_init.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/typed_texts.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"
#include "rules/tax_year_date.h"

namespace tv {

Date DefaultNewStartDate(Date today, Date currentPeriod) {
    return TaxYearDateOn(today, currentPeriod);
}

// Any other text, including an empty one, gives "W".
std::string PayPeriodCode(std::string_view choice) {
    if (choice == "Fortnightly") return "F";
    if (choice == "Monthly") return "M";
    return "W";
}

// Only intervals 1 to 3 have a choice; any other value gives an empty text.
std::string PayPeriodChoice(int interval) {
    switch (interval) {
        case 1:
            return "Weekly";
        case 2:
            return "Fortnightly";
        case 3:
            return "Monthly";
        default:
            return {};
    }
}

int EmployeeTextWidth(std::string_view field) {
    return static_cast<int>(TextFieldWidth(tbl::Employee, field));
}

// A blank start date is never notifiable; otherwise the date's year must equal the one year
// compared here.
bool StartDateMayBeNotified(Date start) {
    return !start.isBlank() && start.year() == 2025;
}

// The number starts at 1 at least. The default start date is taken from the last processed period.
NewEmployeeController::NewEmployeeController(xbase::Database& db, int nextEmpNo,
                                             std::string companyPrefix, Date today,
                                             Prompter& prompter)
    : db_(db),
      prompter_(prompter),
      number_(nextEmpNo < 1 ? 1 : nextEmpNo),
      prefix_(std::move(companyPrefix)),
      today_(today) {
    entry.startDate = DefaultNewStartDate(today, LastProcessedPeriodDate(db));
}

// A blank PPSN passes unchecked. A refused PPSN clears the employment ID. An accepted one with a
// blank ID gets the next unique ID for that PPSN and the company prefix.
bool NewEmployeeController::leavePpsn() {
    entry.ppsn = TrimBlanks(entry.ppsn);
    if (entry.ppsn.empty()) return true;
    const PpsnCheck check = CheckPPSN(entry.ppsn, entry.emplId, number_, true, PpsnEmplIdFree(db_));
    if (check.problem) ShowEmployeeProblem(prompter_, *check.problem);
    if (check.refused()) {
        entry.emplId.clear();
        return false;
    }
    if (IsBlankText(entry.emplId)) entry.emplId = NextUniqueEmplId(db_, entry.ppsn, "", prefix_, 0);
    return true;
}

bool NewEmployeeController::leaveWorksNo() {
    return IsUniqueWorksNumFor(db_, TrimBlanks(entry.worksNo), TrimBlanks(entry.ppsn), 0,
                               prompter_);
}

bool NewEmployeeController::leaveEircode() {
    const auto problem =
        CheckCodeFitsField(fld::EIRCode, entry.eircode, EmployeeTextWidth(fld::EIRCode));
    if (problem) ShowEmployeeProblem(prompter_, *problem);
    return !problem;
}

// Leaving the date blank keeps the notify flag as it is; a date that may not be notified turns the
// flag off.
void NewEmployeeController::leaveStartDate() {
    if (entry.startDate.isBlank()) return;
    if (!StartDateMayBeNotified(entry.startDate)) entry.notifyStart = false;
}

// Every typed text is given with its table width and label. The field whose text was refused comes
// back, or nothing when all were settled.
std::optional<std::string> NewEmployeeController::settleTypedTexts() {
    TypedTexts typed;
    for (auto [field, text] : {std::pair<std::string_view, std::string*>{fld::TITLE, &entry.title},
                               {fld::FNAME, &entry.firstName},
                               {fld::LNAME, &entry.lastName},
                               {fld::RSINO, &entry.ppsn},
                               {fld::EMPL_ID, &entry.emplId},
                               {fld::WORKS_NO, &entry.worksNo},
                               {fld::ADDR1, &entry.addr1},
                               {fld::ADDR2, &entry.addr2},
                               {fld::ADDR3, &entry.addr3},
                               {fld::COUNTY, &entry.county},
                               {fld::EIRCode, &entry.eircode},
                               {fld::DEPT, &entry.dept}})
        typed.add(field, *text, static_cast<std::size_t>(EmployeeTextWidth(field)),
                  EmployeeFieldLabel(field));
    return SettleTypedTexts(typed, prompter_);
}

// The letters are settled first, so the later checks see the stored form of the texts. Without a
// PPSN, answering yes to the question sends the user back to the first missing field, while no
// lets the check go on. The result is the field to return to, or nothing when all checks pass.
std::optional<std::string> NewEmployeeController::checkNewEmployee() {
    if (auto field = settleTypedTexts()) return field;
    if (!leaveEircode()) return std::string(fld::EIRCode);
    const PpsnCheck check = CheckPPSN(entry.ppsn, entry.emplId, number_, true, PpsnEmplIdFree(db_));
    if (check.refused()) {
        ShowEmployeeProblem(prompter_, *check.problem);
        prompter_.message("PPSN number / Employment ID not valid", "PPSN Number",
                          PromptIcon::Information, {PromptButton::Ok}, PromptButton::Ok);
        return std::string(fld::RSINO);
    }
    if (auto p = CheckEmploymentID(entry.emplId, entry.ppsn, number_, PpsnEmplIdFree(db_))) {
        ShowEmployeeProblem(prompter_, *p);
        return p->field;
    }
    if (!leaveWorksNo()) return std::string(fld::WORKS_NO);
    if (IsBlankText(entry.ppsn)) {
        if (auto missing =
                FirstMissingForNoPpsn(entry.worksNo, entry.addr1, entry.startDate, entry.dob)) {
            if (prompter_.yesNo(kNoPpsnQuestion, "No PPSN")) return missing;
        }
    }
    if (auto p = CheckNewBirthDate(entry.dob, today_)) {
        ShowEmployeeProblem(prompter_, *p);
        return p->field;
    }
    return std::nullopt;
}

bool NewEmployeeController::create() {
    refused_ = checkNewEmployee();
    if (refused_) return false;
    const std::string name = TrimBlanks(entry.firstName) + " " + TrimBlanks(entry.lastName);
    int number = 0;
    const std::string refusal = writeEmployee(name, number);
    if (!refusal.empty()) {
        // On refusal the form's number follows the one read from ACCOUNT, so the user sees the
        // number that was in the way.
        if (number > 0) number_ = number;
        prompter_.error(refusal, "New Employee");
        return false;
    }
    // On success the next number shown is one past the number used.
    number_ = number + 1;
    ++created_;
    prompter_.message("Employee record created for " + name, "New Employee",
                      PromptIcon::Information, {PromptButton::Ok}, PromptButton::Ok);
    return true;
}

// Returns the refusal text, empty when the employee was written. Sets number to the NEXTEMP it
// used; number stays 0 when there is no company record.
std::string NewEmployeeController::writeEmployee(const std::string& name, int& number) {
    CompanyAction action(db_);
    xbase::Cursor account = action.cursor(tbl::Account);
    if (!account.first() || account.eof()) return "The company has no company record.";
    // A NEXTEMP of 0 or below is read as 1.
    number = std::max(1, static_cast<int>(account.getInt(fld::NEXTEMP)));
    xbase::Cursor emp = action.cursor(tbl::Employee);
    if (number > kHighestEmployeeNumber || SeekBy(emp, key::EmployeeByNumber(number)))
        // The next number must be free: an employee's rows are keyed by it.
        return "Employee number " + std::to_string(number) +
               " is already in use.\r\nNo employee was created.";
    emp.append();
    emp.setInt(fld::EMPNO, number);
    emp.setDate(fld::DOB, entry.dob);
    emp.setDate(fld::STARTDATE, entry.startDate);
    emp.setString(fld::NOT_FLAGS, MakeNotifyFlags(entry.notifyStart, false, false));
    emp.setString(fld::PAYPERIOD, PayPeriodCode(entry.payPeriod));
    emp.setString(fld::FNAME, TrimBlanks(entry.firstName));
    emp.setString(fld::LNAME, TrimBlanks(entry.lastName));
    emp.setString(fld::TITLE, TrimBlanks(entry.title));
    emp.setString(fld::DEPT, TrimBlanks(entry.dept));
    emp.setString(fld::RSINO, TrimBlanks(entry.ppsn));
    emp.setString(fld::ADDR1, entry.addr1);
    emp.setString(fld::ADDR2, entry.addr2);
    emp.setString(fld::ADDR3, entry.addr3);
    emp.setString(fld::COUNTY, entry.county);
    emp.setString(fld::WORKS_NO, TrimBlanks(entry.worksNo));
    emp.setString(fld::EMPL_ID, TrimBlanks(entry.emplId));
    emp.setString(fld::CTRYCode, entry.countryCode);
    // The Eircode is stored without spaces, while the address lines are stored as typed.
    emp.setString(fld::EIRCode, RemoveSpaces(entry.eircode));
    emp.setString(fld::EXL_ORD, "N");
    emp.setString(fld::EXT_PRSI, "N");
    emp.setString(fld::EXTFMUSC, "N");
    emp.setString(fld::TAXBASIS, "E");
    emp.setInt(fld::PRSI_Stat, 0);
    // The audit row is taken from the cursor before post, with all the fields just set.
    action.auditEmployee("Add", "Employee Details", name, "E", emp);
    emp.post();
    ZeroNullFields(emp);
    xbase::Cursor hist = action.cursor(tbl::EmpHist);
    hist.append();
    hist.setInt(fld::EMPNO, number);
    hist.post();
    ZeroNullFields(hist);
    // NEXTEMP advances in the same action, so the next create reads a free number.
    account.edit();
    account.setInt(fld::NEXTEMP, number + 1);
    account.post();
    action.commit();
    return {};
}

// Only the start date, pay period and notify flag carry over; every other field starts empty.
void NewEmployeeController::prepareNext() {
    NewEmployeeEntry next;
    next.startDate = entry.startDate;
    next.payPeriod = entry.payPeriod;
    next.notifyStart = entry.notifyStart;
    entry = next;
}

}  // namespace tv

#pragma once
// The checks of an employee record, as plain functions: the PPSN and the
// employment ID, the works number, the date of birth of a new employee,
// the PRSA set-up, the payslip password, the PRSI classes of a mid-year
// start-up and the rule that decides whether an employee may be deleted.
//
// Each check answers with the problem to show (text, caption, icon and the
// field to go back to) or nothing.  The uniqueness questions go to the
// caller, who asks the company's tables.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/prompts.h"
#include "platform/values/date.h"

namespace tv {

namespace xbase {
class Database;
}

// The highest employee number: new and restarted employees are refused
// a number above it.
inline constexpr int kHighestEmployeeNumber = 99999;

// One refusal: what to show and where the user goes back to.
struct EmployeeProblem {
    std::string field;  // EMPLOYEE field (or control) concerned
    std::string text;
    std::string caption;
    PromptIcon icon = PromptIcon::Warning;
};

// Shows a refusal as an OK message box, through `prompter` or the
// current prompter.
void ShowEmployeeProblem(Prompter& prompter, const EmployeeProblem& problem);

// The characters a text field of a company table holds (its width); 0 for
// a memo, which has none.
std::size_t TextFieldWidth(std::string_view table, std::string_view field);

// How a message names a text or number field of the employee form
// (EMPLOYEE, DEDUCTION, EMPHIST): by the caption of its box as the form
// shows it; a box of several under one caption by its line ("Bank Address
// line 2"), one in a grid by its line and column ("Other 1 Nominal").  A
// field the form does not show keeps its name.
std::string EmployeeFieldLabel(std::string_view field);

// A code stored without its blanks (an Eircode, typed with one to read it
// by) that is even so longer than the `width` characters of its field is
// refused, naming its box, rather than cut when stored: "A65F4E2X" would
// be kept as "A65F4E2" while the box showed all eight.  Letters count
// once each, whatever their UTF-8 takes.
std::optional<EmployeeProblem> CheckCodeFitsField(std::string_view field, std::string_view typed,
                                                  int width);

// Whether a number field of the employee form means nothing below zero,
// so that its box refuses such a number and a save does not store one:
// the annual leave entitlement, the basic rate and the hours it is for
// (the hours factor, which every automatic basic pay line carries into
// the sheets, the hours reports and the survey), and every amount deducted
// from the employee or contributed by the employer each period (the
// standing deductions and their employer parts, the PRSA contributions,
// the RAC contribution paid outside the payroll) with the salary the PRSA
// relief is worked from.  A negative one would turn a deduction into pay.
// An adjustment, a carried-forward balance or a year-to-date figure may
// well be below zero and is not refused.
bool EmployeeFieldNoneBelowZero(std::string_view field);

// Whether a PPS number and employment ID are free for the employee.
using PpsnEmplIdIsUnique =
    std::function<bool(std::string_view ppsn, std::string_view emplId, int empNo)>;
// The test over the employees of `db` (IsUniquePPSNEmpID); `db` must
// outlive it.
PpsnEmplIdIsUnique PpsnEmplIdFree(xbase::Database& db);

// The PPSN check of the employee form and of the new-employee dialog.
// A blank PPSN passes.  An invalid one is refused.  A PPSN and employment
// ID already used by another employment is refused for a new employee
// (`newEmployee`) and only warned about on an existing record, which is
// then saved: `warnOnly` tells the caller which of the two it was.
struct PpsnCheck {
    std::optional<EmployeeProblem> problem;
    bool warnOnly = false;  // the problem is a warning that does not refuse
    bool refused() const { return problem && !warnOnly; }
};
PpsnCheck CheckPPSN(std::string_view ppsn, std::string_view emplId, int empNo, bool newEmployee,
                    const PpsnEmplIdIsUnique& isUnique);

// Blank passes; letters, digits, "-" and "_" only; free for the PPSN.
std::optional<EmployeeProblem> CheckEmploymentID(std::string_view emplId, std::string_view ppsn,
                                                 int empNo, const PpsnEmplIdIsUnique& isUnique);

// A date of birth given for a new employee: not after `today`, not before
// 1 January 1895.  A blank date passes.
std::optional<EmployeeProblem> CheckNewBirthDate(Date dob, Date today);

// Whether a new employee without a PPSN lacks what a payment without a
// PPSN needs: a works number, a first address line, a start date and a
// date of birth.  The field of the first missing one, or nothing.
std::optional<std::string> FirstMissingForNoPpsn(std::string_view worksNo, std::string_view addr1,
                                                 Date startDate, Date dob);
inline constexpr std::string_view kNoPpsnQuestion =
    "To submit a payment without a PPSN the following must be provided:\r\nA unique Works "
    "Number\r\nName and Address\r\nDate of Birth\r\n\r\nAdd this data now?";

// The PRSA set-up an active PRSA deduction needs; nothing when complete.
// `certificateType` 1 to 3 counts as chosen; the salary counts as given
// whenever the box holds a number (0.00 included).
struct PrsaSetup {
    std::string providerId;
    std::string schemeRef;
    int certificateType = 0;
    Date dob;
    bool salaryGiven = true;
};
std::optional<EmployeeProblem> CheckPRSASetup(const PrsaSetup& setup);
inline constexpr std::string_view kPrsaSetupComplete =
    "All required PRSA data appears to have been entered";

// The payslip PDF password.  Blank is allowed (it turns off e-mailed
// payslips); one to three characters are too short; more than nine do not
// fit the stored field once scrambled, so they are refused too.
inline constexpr int kPayslipPasswordMinLength = 4;
inline constexpr int kPayslipPasswordMaxLength = 9;
std::optional<EmployeeProblem> CheckPayslipPassword(std::string_view password);
// The stored (scrambled) form of a password and back; blank stays blank.
std::string StoredPayslipPassword(std::string_view password);
std::string ReadPayslipPassword(std::string_view stored);

// Blank, or "PB" and six digits.
std::optional<EmployeeProblem> CheckPensionTracingNumber(std::string_view text);

// An e-mail address of the employee (EMAIL_GEN, "Email address", or
// EMAIL_PS, "Email for payslips") that IsPlausibleEmail refuses: the
// message says what is wrong with it (no "@", a blank inside) and how an
// address is written.
std::optional<EmployeeProblem> CheckEmployeeEmail(std::string_view field, std::string_view address);
inline constexpr std::string_view kEmailCaption = "Invalid Email Address";

// The five PRSI class boxes of a mid-year start-up: each non-blank class
// must be one of the PRSI class list.  The first refused box's field
// (PRSICLASS1 to PRSICLASS5).
std::optional<EmployeeProblem> CheckPRSIClasses(const std::array<std::string, 5>& classes);

// The gross pay of a mid-year start-up may not be below the taxable pay.
inline constexpr std::string_view kGrossBelowTaxableMessage =
    "Gross Pay cannot be less than Gross Taxable Pay";

// Whether an employee may be deleted.  Processed pay (a last processed
// period, or any payment) and lines sent to the revenue service always
// keep the employee; expense and benefit rows keep it unless nothing has
// been processed and the company takes mid-year start-up figures.
struct DeleteFacts {
    int lastProcessed = 0;  // LASTPROC
    bool hasPayments = false;
    bool hasSubmissionLines = false;
    bool hasExpenses = false;
    bool midYearStartup = false;
};
bool EmployeeMayBeDeleted(const DeleteFacts& facts);
// Why the delete is refused; empty when it is allowed.
std::string EmployeeDeleteRefusal(const DeleteFacts& facts);

}  // namespace tv

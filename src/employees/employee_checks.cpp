/*
 * Widget-free checks and labels for the employee form. Most checks take typed values and return an
 * EmployeeProblem (field, text, caption, icon) or nothing, which ShowEmployeeProblem then puts up
 * through a prompter. Field widths are read from the table catalogue, and field captions come from
 * a fixed table, the deduction page lines and numbered boxes. Whether a PPSN and employment ID
 * pair is unique is asked through a function handed in, which PpsnEmplIdFree builds over a
 * database. The file also scrambles the payslip password for storage and decides whether an
 * employee may be deleted.
 */
#include "employees/employee_checks.h"

#include <stdexcept>

#include "data/catalogue.h"
#include "data/data_module.h"
#include "data/scrambler_keys.h"
#include "data/table_names.h"
#include "employees/deduction_lines.h"
#include "platform/values/codepage.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"
#include "rules/pay_periods.h"
#include "rules/prsi_classes.h"

namespace tv {

// The problem's caption and icon are passed through unchanged; OK is the only button and also the
// default.
void ShowEmployeeProblem(Prompter& prompter, const EmployeeProblem& p) {
    prompter.message(p.text, p.caption, p.icon, {PromptButton::Ok}, PromptButton::Ok);
}

// The table and field are matched by name, ignoring case. A memo field (type 'M') gives 0, which
// CheckCodeFitsField treats as no limit. When either the table or the field is not in the
// catalogue this throws invalid_argument instead of returning a width.
std::size_t TextFieldWidth(std::string_view table, std::string_view field) {
    const CatalogueTable* t = FindCatalogueTable(table);
    if (t)
        for (const CatalogueField& f : t->fields)
            if (SameNameIgnoringCase(f.name, field))
                return f.type == 'M' ? 0 : static_cast<std::size_t>(f.length);
    throw std::invalid_argument("no field " + std::string(field) + " in " + std::string(table));
}

// Spaces are removed before the UTF-8 characters are counted, so "AB 12" counts as 4 and fits a
// width of 4. A width of 0 or less never refuses. The message quotes the typed text trimmed, not
// the spaceless text.
std::optional<EmployeeProblem> CheckCodeFitsField(std::string_view field, std::string_view typed,
                                                  int width) {
    const std::string kept = RemoveSpaces(typed);
    if (width <= 0 || Utf8Length(kept) <= static_cast<std::size_t>(width)) return std::nullopt;
    return EmployeeProblem{std::string(field),
                           EmployeeFieldLabel(field) + " \"" + TrimBlanks(typed) +
                               "\" is longer than the " + std::to_string(width) +
                               " characters it is stored in, blanks not counted",
                           "", PromptIcon::Warning};
}

// Turns a stored field name into the caption the user sees, ignoring case. It looks in the fixed
// table first, then the deduction line columns, the PRSA nominals and the numbered PRSI and
// time-sheet boxes. When nothing matches it returns the field name itself.
std::string EmployeeFieldLabel(std::string_view field) {
    static const std::pair<std::string_view, std::string_view> kLabels[] = {
        // Personal details and pay (Main page)
        {fld::TITLE, "Title"},
        {fld::FNAME, "First Name"},
        {fld::LNAME, "Last Name"},
        {fld::WORKS_NO, "External ID"},
        {fld::ADDR1, "Address line 1"},
        {fld::ADDR2, "Address line 2"},
        {fld::ADDR3, "Address line 3"},
        {fld::POSTCODE, "Post Code"},
        {fld::PHONE, "Telephone"},
        {fld::COUNTY, "County"},
        {fld::EIRCode, "Eircode"},
        {fld::DEPT, "Department"},
        {fld::RSINO, "PPS No (RSI)"},
        {fld::EMPL_ID, "Employment ID"},
        {fld::OLD_PPSN, "Old PPSN"},
        // Deductions page
        {fld::NOM_LPT, "Local Property Tax Nominal"},
        {fld::PENTRNUM, "PB number"},
        // Bank page
        {fld::BANKNAME, "Bank Name"},
        {fld::ACCNAME, "Account Name"},
        {fld::SORTCODE, "Sort Code"},
        {fld::ACCNO, "Account No"},
        {fld::BANKADDR1, "Bank Address line 1"},
        {fld::BANKADDR2, "Bank Address line 2"},
        {fld::BANKADDR3, "Bank Address line 3"},
        {fld::BANKADDR4, "Bank Address line 4"},
        {fld::PPATHREF, "PayPath Reference"},
        {fld::BIC, "BIC"},
        {fld::IBAN, "IBAN"},
        {fld::EMAIL_GEN, "Email address"},
        {fld::EMAIL_PS, "Email for payslips"},
        {fld::PS_Note, "Payslip Note"},
        // Other page and notes
        {fld::MOBILE, "Mobile Number"},
        {fld::NEXTOFKIN, "Next of kin"},
        {fld::OTHER, "Other Agreements"},
        {fld::NOTES, "Notes"},
        // Number boxes: pay (Main page)
        {fld::BASICPAY, "Basic rate"},
        {fld::HRSFACT, "Hours Factor"},
        // PRSA Setup page
        {fld::ANNSALARY, "Total expected salary for the current year"},
        {fld::RAC_OTH, "Tax Exempt RAC Contribution per pay period not deducted from payroll"},
        {fld::PRSAEE, "Employee contribution"},
        {fld::PRSAER, "Employer contribution"},
        // PAYE / PRSI History page
        {fld::CUMDBNTX, "Illness Benefit Amount"},
        {fld::THISEMPPAY, "Gross Taxable Pay"},
        {fld::THISEMPTAX, "Tax Paid"},
        {fld::MYS_GRSPAY, "Gross Pay"},
        {fld::MYS_PGROSS, "Gross Pay for PRSI"},
        {fld::TOTALEE, "Employee PRSI"},
        {fld::TOTALER, "Employer PRSI"},
        {fld::GROSS_LEVY, "Gross Pay subject to USC"},
        {fld::MYS_USCPD, "USC Paid"},
        {fld::MYS_LPT, "LPT Paid"},
        // Holidays page
        {fld::AL_Days, "Annual Leave Days"},
        {fld::AL_Hours, "Annual Leave Hours"},
        {fld::BF_Days, "Brought forward Days"},
        {fld::BF_Hours, "Brought forward Hours"},
        // Personal page
        {fld::STARTSAL, "Start Salary"},
        {fld::CURSAL, "Current Salary"},
        {fld::LSTINCAMT, "Last Pay Adjustment"},
    };
    // The first match wins, so a name found in the fixed table is never labelled from the
    // deduction lines.
    for (const auto& [name, label] : kLabels)
        if (SameNameIgnoringCase(name, field)) return std::string(label);
    // The description and nominal codes of a line of the Deductions page:
    // its caption, then its column's heading.
    const auto lineColumn = [](std::string_view line, std::string_view column) {
        return std::string(line) + " " + std::string(column);
    };
    // A line whose caption is "Pension" labels its nominal field "Pension Nominal". The employer
    // nominal and employer columns are optional on a line; the empty checks stop a line without
    // them from matching an empty field name.
    for (const DeductionPageLine& l : kDeductionLines) {
        if (SameNameIgnoringCase(l.desc, field)) return lineColumn(l.caption, "Description");
        if (SameNameIgnoringCase(l.nominal, field)) return lineColumn(l.caption, "Nominal");
        if (!l.employerNominal.empty() && SameNameIgnoringCase(l.employerNominal, field))
            return lineColumn(l.caption, "Employer Nominal");
        if (SameNameIgnoringCase(l.amount, field)) return lineColumn(l.caption, "Amount");
        if (!l.employer.empty() && SameNameIgnoringCase(l.employer, field))
            return lineColumn(l.caption, "Employer Contribution");
    }
    if (SameNameIgnoringCase(fld::NOMPRSA, field))
        return lineColumn(kPrsaDeductionCaption, "Nominal");
    if (SameNameIgnoringCase(fld::NOMPRSAER, field))
        return lineColumn(kPrsaDeductionCaption, "Employer Nominal");
    // The mid-year start's PRSI classes, one box per line under one caption.
    for (int i = 1; i <= 5; ++i) {
        if (SameNameIgnoringCase(fld::PrsiClass(i), field))
            return "PRSI Classes line " + std::to_string(i);
        if (SameNameIgnoringCase(fld::InsWeeks(i), field))
            return "PRSI Classes weeks line " + std::to_string(i);
    }
    // The automatic time-sheet items, one line each: units typed, hours
    // worked out from them.
    for (int i = 1; i <= 6; ++i) {
        if (SameNameIgnoringCase(i == 1 ? std::string(fld::UNITS) : fld::Units(i), field))
            return "Units line " + std::to_string(i);
        if (SameNameIgnoringCase(fld::Hrs(i), field)) return "Hours line " + std::to_string(i);
    }
    return std::string(field);
}

// Returns true for the amount or employer column of any deduction line and for the listed leave,
// pay and PRSA fields. The empty check keeps a line without an employer column from matching an
// empty name.
bool EmployeeFieldNoneBelowZero(std::string_view field) {
    const auto is = [field](std::string_view name) {
        return !name.empty() && SameNameIgnoringCase(name, field);
    };
    for (const DeductionPageLine& l : kDeductionLines)
        if (is(l.amount) || is(l.employer)) return true;
    for (std::string_view name : {fld::AL_Days, fld::AL_Hours, fld::BASICPAY, fld::HRSFACT,
                                  fld::PRSAEE, fld::PRSAER, fld::ANNSALARY, fld::RAC_OTH})
        if (is(name)) return true;
    return false;
}

// The returned function holds a reference to db, so the database must outlive every call made
// through it.
PpsnEmplIdIsUnique PpsnEmplIdFree(xbase::Database& db) {
    return [&db](std::string_view ppsn, std::string_view id, int empNo) {
        return IsUniquePPSNEmpID(db, ppsn, id, empNo);
    };
}

// A blank PPSN passes. An invalid one is refused with the flag false. Uniqueness is only asked
// when an employment ID is typed. A clash is reported with the flag set to true for an existing
// employee and to false for a new one.
PpsnCheck CheckPPSN(std::string_view ppsn, std::string_view emplId, int empNo, bool newEmployee,
                    const PpsnEmplIdIsUnique& isUnique) {
    const std::string pps = TrimBlanks(ppsn);
    const std::string id = TrimBlanks(emplId);
    if (pps.empty()) return {};
    if (!IsValidPPSN(pps))
        return {EmployeeProblem{std::string(fld::RSINO),
                                pps + " is an Invalid PPS Number, please check and re-enter or "
                                      "leave blank",
                                "", PromptIcon::Warning},
                false};
    if (id.empty() || isUnique(pps, id, empNo)) return {};
    return {EmployeeProblem{std::string(fld::RSINO),
                            "PPS Number " + pps + " and Employment ID " + id + "\r\n" +
                                " are already in use for a current employee",
                            "", PromptIcon::Warning},
            !newEmployee};
}

// Both values are trimmed and a blank ID passes. The character check comes first, so an ID such as
// "A/1" gets the Information message and isUnique is not called. Uniqueness is then asked with the
// trimmed PPSN, even when that PPSN is blank.
std::optional<EmployeeProblem> CheckEmploymentID(std::string_view emplId, std::string_view ppsn,
                                                 int empNo, const PpsnEmplIdIsUnique& isUnique) {
    const std::string id = TrimBlanks(emplId);
    if (id.empty()) return std::nullopt;
    if (!IsValidEmpIdChars(id))
        return EmployeeProblem{std::string(fld::EMPL_ID),
                               "Only letters, numbers, dash (-) or underscore (_) allowed",
                               "Employment ID", PromptIcon::Information};
    if (!isUnique(TrimBlanks(ppsn), id, empNo))
        return EmployeeProblem{std::string(fld::EMPL_ID),
                               "Employment ID already used with this PPSN", "Employment ID",
                               PromptIcon::Warning};
    return std::nullopt;
}

// A blank date passes. A date later than today is refused first, then one earlier than
// EarliestBirthDate, each with its own message. A date equal to today is accepted.
std::optional<EmployeeProblem> CheckNewBirthDate(Date dob, Date today) {
    if (dob.isBlank()) return std::nullopt;
    if (dob > today)
        return EmployeeProblem{std::string(fld::DOB), "Date of Birth cannot be a future date",
                               "Invalid Date of Birth", PromptIcon::Warning};
    if (dob < EarliestBirthDate())
        return EmployeeProblem{std::string(fld::DOB), "Age cannot be more than 130 years",
                               "Invalid Date of Birth", PromptIcon::Warning};
    return std::nullopt;
}

std::optional<std::string> FirstMissingForNoPpsn(std::string_view worksNo, std::string_view addr1,
                                                 Date startDate, Date dob) {
    if (IsBlankText(worksNo)) return std::string(fld::WORKS_NO);
    if (IsBlankText(addr1)) return std::string(fld::ADDR1);
    if (startDate.isBlank()) return std::string(fld::STARTDATE);
    if (dob.isBlank()) return std::string(fld::DOB);
    return std::nullopt;
}

// The fields are checked in order and only the first failure is returned. The certificate type
// must be 1, 2 or 3. The salary is judged only by the salaryGiven flag, so a salary of zero passes
// when it is marked as given.
std::optional<EmployeeProblem> CheckPRSASetup(const PrsaSetup& s) {
    const auto refuse = [](std::string_view field, std::string text) {
        return EmployeeProblem{std::string(field), std::move(text), "", PromptIcon::Warning};
    };
    if (IsBlankText(s.providerId)) return refuse(fld::PROVID, "Provider ID must be entered");
    if (IsBlankText(s.schemeRef))
        return refuse(fld::PRSASCHEME, "Scheme Reference must be entered");
    if (s.certificateType < 1 || s.certificateType > 3)
        return refuse(fld::PRSACERTTP, "Certificate Type must be entered");
    if (s.dob.isBlank()) return refuse(fld::DOB, "Date of Birth must be entered");
    if (!s.salaryGiven) return refuse(fld::ANNSALARY, "Annual Salary must be entered");
    return std::nullopt;
}

// Length is counted in decoded characters, so a multi-byte character counts as one. An empty
// password passes, meaning none is set.
std::optional<EmployeeProblem> CheckPayslipPassword(std::string_view password) {
    const auto length = static_cast<int>(Utf8ToChars(password).size());
    if (length == 0) return std::nullopt;
    if (length < kPayslipPasswordMinLength)
        return EmployeeProblem{std::string(fld::EPIN_PS),
                               "Email password must be at least 4 characters", "",
                               PromptIcon::Error};
    if (length > kPayslipPasswordMaxLength)
        return EmployeeProblem{std::string(fld::EPIN_PS),
                               "Email password cannot be more than 9 characters", "",
                               PromptIcon::Error};
    return std::nullopt;
}

// An empty password stays empty instead of being scrambled. ReadPayslipPassword likewise treats a
// blank stored value as no password, and it trims the stored text before unscrambling.
std::string StoredPayslipPassword(std::string_view password) {
    if (password.empty()) return {};
    return ScrambleText(password, ScramblerKey(ScrambledPassword::PayslipPdf));
}

std::string ReadPayslipPassword(std::string_view stored) {
    if (IsBlankText(stored)) return {};
    return UnscrambleText(TrimBlanks(stored), ScramblerKey(ScrambledPassword::PayslipPdf));
}

// The reason is chosen in order: no "@" first, then any space, tab or line break, and otherwise a
// general refusal. So "mary murphy" is told it has no "@", although it also contains a blank.
std::optional<EmployeeProblem> CheckEmployeeEmail(std::string_view field,
                                                  std::string_view address) {
    if (IsPlausibleEmail(address, true)) return std::nullopt;
    const std::string label = field == fld::EMAIL_PS ? "Email for payslips" : "Email address";
    const bool blank = address.find_first_of(" \t\r\n") != std::string_view::npos;
    const std::string what = address.find('@') == std::string_view::npos
                                 ? std::string("has no \"@\"")
                             : blank ? std::string("contains a blank")
                                     : std::string("is not an e-mail address");
    return EmployeeProblem{std::string(field),
                           "The " + label + " \"" + std::string(address) + "\" " + what +
                               ".\r\n\r\nAn e-mail address is written without blanks, like "
                               "mary.murphy@example.ie; leave the box empty for none.",
                           std::string(kEmailCaption), PromptIcon::Warning};
}

// The text is trimmed before it is checked, so surrounding blanks do not cause a refusal.
std::optional<EmployeeProblem> CheckPensionTracingNumber(std::string_view text) {
    if (IsValidPenTrNum(TrimBlanks(text))) return std::nullopt;
    return EmployeeProblem{
        std::string(fld::PENTRNUM),
        "Pension Tracing Number Format is 'PB' followed by six digits\r\nExample:  PB123456",
        "Invalid Pension Tracing Number", PromptIcon::Information};
}

// Blank boxes are skipped. The problem's field is PRSICLASS with a 1-based box number, so an
// invalid third box reports PRSICLASS followed by "3".
std::optional<EmployeeProblem> CheckPRSIClasses(const std::array<std::string, 5>& classes) {
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const std::string c = TrimBlanks(classes[i]);
        if (!c.empty() && !IsValidPRSIClass(c))
            return EmployeeProblem{std::string(fld::PRSICLASS) + std::to_string(i + 1),
                                   "PRSI Class Invalid, please re-enter ", "", PromptIcon::Warning};
    }
    return std::nullopt;
}

// The reasons are checked in order and the first one found is returned; an empty string means the
// employee may be deleted. Expense or benefit records block deletion unless nothing is processed
// yet and the employee is a mid-year startup. For example, lastProcessed 0, midYearStartup true
// and expenses only gives "".
std::string EmployeeDeleteRefusal(const DeleteFacts& f) {
    if (f.lastProcessed >= 1 || f.hasPayments)
        return "This employee has processed pay and cannot be deleted.";
    if (f.hasSubmissionLines)
        return "This employee has been reported to Revenue and cannot be deleted.";
    if (f.hasExpenses && !(f.lastProcessed == 0 && f.midYearStartup))
        return "This employee has expense or benefit records and cannot be deleted.";
    return {};
}

// Uses the same rules as EmployeeDeleteRefusal, so the answer always agrees with the message
// shown.
bool EmployeeMayBeDeleted(const DeleteFacts& facts) {
    return EmployeeDeleteRefusal(facts).empty();
}

}  // namespace tv

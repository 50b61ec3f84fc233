/*
 * Turns a new company's staged RPNs into employees. An RPN reply arrives either from a request to
 * the revenue service (requestRpns) or from a saved file (readFile), and both use the employer
 * that init read. Both hand the text to take, which parses it, fits the names and keeps it as
 * reply_ together with a check date. createEmployees refuses a company that already has employees.
 * It then checks every staged RPN with refusal and writes the usable ones in one CompanyAction
 * through writeEmployees and the two row writers, committing only when every write succeeds.
 * setPayInterval later edits one created employee's interval in its own action.
 */
#include "revenue/rpn/rpn_new_company.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "data/company_action.h"
#include "data/null_init.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/typed_texts.h"
#include "platform/values/text.h"
#include "revenue/ros_utils.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

constexpr const char* kFailedCaption = kRpnFailedCaption;

// Writes an absent amount as a default-constructed Money, so the new employee row gets a value in
// every amount field; WriteStagedRpnFields instead skips absent amounts.
void SetMoney(xbase::Cursor& c, std::string_view field, const std::optional<Money>& m) {
    c.setMoney(field, m.value_or(Money()));
}

// Characters of UTF-8 text (each stored as one byte in the tables).
std::size_t CharCount(std::string_view utf8) {
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte letter
    // counts once: a five-byte name holding one accented letter gives 4.
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The declared length of `field` in the cursor's table. A field the table lacks gives 0, so
// refusal then refuses any non-empty value checked against it.
std::size_t FieldWidth(const xbase::Cursor& c, std::string_view field) {
    const int i = c.table().fieldIndex(field);
    return i < 0 ? 0 : static_cast<std::size_t>(c.table().fields()[std::size_t(i)].length);
}

// "RPN 3 for Mary Murphy (PPSN 1234567T)": how a refused RPN is named.
std::string RpnName(const StagedRpn& r) {
    // Blank numbers and PPSNs are spelled out so that every line of the refused report names
    // something.
    return "RPN " + (r.rpnNumberText.empty() ? std::string("(no number)") : r.rpnNumberText) +
           " for " + TrimBlanksA(r.firstName + " " + r.familyName) + " (PPSN " +
           (r.ppsn.empty() ? std::string("blank") : r.ppsn) + ")";
}

}  // namespace

// Checks in a fixed order and returns only the first reason: stored problem, unreadable
// identifiers, missing or invalid PPSN, then the widths. Each width is the smaller of the employee
// and RPN tables' fields, since both rows receive the value; for example, widths 9 and 10 allow 9
// characters.
std::string NewCompanyRpns::refusal(const StagedRpn& r, const std::string& employmentId) const {
    // An identifier is never cut to its field nor left blank: an RPN whose
    // identifiers cannot be stored whole creates no employee.
    if (!r.storeProblem().empty()) return r.storeProblem();
    if (!r.idProblem.empty()) return "the RPN cannot be read: " + r.idProblem;
    xbase::Cursor employee = session_.PayrollData().cursor(tbl::Employee);
    xbase::Cursor rpn = session_.PayrollData().cursor(tbl::Rpn);
    if (r.ppsn.empty()) return "the RPN has no PPSN";
    if (!IsValidPPSN(r.ppsn)) return "the PPSN \"" + r.ppsn + "\" is not a valid PPSN";
    const std::size_t ppsnWidth =
        std::min(FieldWidth(employee, fld::RSINO), FieldWidth(rpn, fld::PPSNUM));
    if (CharCount(r.ppsn) > ppsnWidth)
        return "the PPSN \"" + r.ppsn + "\" is longer than the " + std::to_string(ppsnWidth) +
               " characters it is stored in";
    const std::size_t idWidth =
        std::min(FieldWidth(employee, fld::EMPL_ID), FieldWidth(rpn, fld::EMPL_ID));
    // Both the RPN's own ID (written to the RPN row) and the ID the employee will get (possibly
    // the default) must fit; an empty one always fits.
    for (const std::string* id : {&r.employmentId, &employmentId})
        if (CharCount(*id) > idWidth)
            return "the Employment ID \"" + *id + "\" is longer than the " +
                   std::to_string(idWidth) + " characters it is stored in";
    return {};
}

namespace {}  // namespace

NewCompanyRpns::NewCompanyRpns(CompanySession& session, RpnExchange exchange, Prompter& prompter)
    : session_(session), ex_(std::move(exchange)), prompter_(prompter) {}

// True when the employee table holds any row at all.
bool NewCompanyRpns::hasEmployees() const {
    xbase::Cursor e = session_.PayrollData().cursor(tbl::Employee);
    return e.first();
}

// Must run before requestRpns or readFile, which use the registered number and agent TAIN read
// here. For example, a company ID " 12 " gives "1201"; with no ACCOUNT row, defaultId_ keeps its
// earlier value.
void NewCompanyRpns::init() {
    employer_ = ReadEmployerIdentity(session_.PayrollData());
    // Without an ACCOUNT record there is no company ID to number from.
    if (session_.PayrollData().cursor(tbl::Account).first())
        defaultId_ = TrimBlanks(employer_.companyId) + "01";
}

// A reply that cannot be parsed only brings a warning and false; reply_, haveReply_ and the check
// date keep what an earlier take stored. A parsed reply replaces all three even when it holds no
// RPNs, and staged() then turns false.
bool NewCompanyRpns::take(const std::string& text, Date checkDate) {
    std::string problem;
    auto reply = ParseRpnReply(text, &problem);
    if (!reply) {
        prompter_.warning("The reply of the revenue service could not be read as RPNs" +
                              (problem.empty() ? std::string(".") : ": " + problem + "."),
                          kFailedCaption);
        return false;
    }
    // Of the reply only the employees' names and identifiers are stored
    // (the employer's name and the other texts are shown at most), so
    // only a name changed to fit the tables is told.
    if (const std::vector<std::string> changed = FitRpnNames(*reply, UnwritableName::RefusesRpn);
        !changed.empty())
        prompter_.information(RpnNameChangesText(changed), kRpnNamesCaption);
    // What the service could not answer is shown, not dropped.
    std::string report;
    // Each entry answered without an RPN and each validation error adds one line; the warning
    // never stops the reply being kept.
    for (const NoRpnEntry& n : reply->noRpns)
        report += "\r\nNo RPN: PPSN " + n.ppsn + " Employment ID " + n.employmentId;
    for (const RpnValidationError& e : reply->errors)
        report += "\r\nError " + e.code + " " + e.path + " " + e.description;
    if (!report.empty())
        prompter_.warning("The reply holds entries without an RPN:" + report,
                          "Create Employees from RPN");
    reply_ = std::move(*reply);
    haveReply_ = true;
    checkDate_ = checkDate;
    return true;
}

// Without a registered number nothing is sent. The path asks for tax year 2025 with the agent
// suffix. A failed call returns false with reply_ untouched. A received body is saved as a copy
// before take, so the copy exists even when the body cannot be parsed; the check date is the
// request time.
bool NewCompanyRpns::requestRpns() {
    if (employer_.regNo.empty()) {
        prompter_.information(
            "Employer Registered Number is required.\r\n\r\nPlease entered Employer Registered "
            "Number in Settings.",
            "Employers Registered Number");
        return false;
    }
    const RosCall c =
        RpnCall(ex_, ros_endpoints::kRpnsForNewCompany,
                "rpn/" + employer_.regNo + "/2025?" + RpnQuerySuffix(employer_.agentTain));
    const auto body = RunRpnCall(ex_, employer_.regNo, employer_.agentTain, c, prompter_);
    if (!body) return false;
    SaveRpnCopy(ex_, session_.DataPath(), RpnReplyCopyName(ex_.now()), *body);
    return take(*body, ex_.now().date);
}

// ReadCompanyRpnFile warns and refuses a file that is not JSON or that names another registered
// number or tax year. Only then is the text parsed by take; a dateTimeEffective that is not a date
// gives a blank check date.
bool NewCompanyRpns::readFile(const std::filesystem::path& file) {
    const auto rpnFile = ReadCompanyRpnFile(
        file, employer_.regNo,
        "\r\n\r\nThis file is not the correct format.\r\n\r\nSelect JSON file format when "
        "retrieving RPNs from ROS Employer Services.",
        prompter_);
    if (!rpnFile) return false;
    // The file's own date: the look-up goes on from when it was made.
    return take(rpnFile->text, RosDateToDate(rpnFile->dateTimeEffective));
}

// Returns one flag per reply_.rpns entry in the same order, which writeEmployees relies on when it
// indexes by position.
std::vector<bool> NewCompanyRpns::usableRpns(const std::string& defaultId, bool assignDefault,
                                             std::string& refusedReport) {
    std::vector<bool> usable;
    for (StagedRpn& r : reply_.rpns) {
        // An employment ID of "0" counts as none. Such an RPN is checked with the default when
        // assignDefault is set, otherwise with an empty ID, which always fits.
        const std::string id = r.employmentId == "0" ? std::string() : r.employmentId;
        const std::string why = refusal(r, !id.empty() ? id : assignDefault ? defaultId : "");
        usable.push_back(why.empty());
        if (why.empty()) continue;
        // The note marks the staged RPN itself, so a list of the reply can show why it was
        // skipped.
        r.note = why;
        refusedReport += "\r\n" + RpnName(r) + ": " + why + ".";
    }
    return usable;
}

namespace {

// The employee row of a new employee from its RPN (being appended).
void WriteNewEmployee(xbase::Cursor& employee, const StagedRpn& r, int empNo,
                      const std::string& employmentId, bool idLocked,
                      const std::string& payPeriod) {
    // The caller appends the row before this runs.
    employee.setInt(fld::EMPNO, empNo);
    employee.setString(fld::FNAME, r.firstName);
    employee.setString(fld::LNAME, r.familyName);
    employee.setString(fld::RSINO, r.ppsn);
    employee.setString(fld::EMPL_ID, employmentId);
    // The ID is locked only when the RPN named one itself; a default ID stays unlocked.
    employee.setBool(fld::EMPID_LK, idLocked);
    employee.setString(fld::PAYPERIOD, payPeriod);
    employee.setBool(fld::ROSReg, true);
    // The RPN number goes in its padded field form from rpnNumField, not as the received text.
    employee.setString(fld::RPNNum, r.rpnNumField());
    employee.setDate(fld::RPN_ISSUE, r.issueDate);
    SetMoney(employee, fld::ATAXCREDIT, r.taxCredits);
    SetMoney(employee, fld::ACUTOFF1, r.cutOff1);
    SetMoney(employee, fld::STD_RATE, r.stdRate);
    SetMoney(employee, fld::HI_RATE, r.hiRate);
    for (int i = 0; i < 4; ++i) {
        SetMoney(employee, fld::UscRate(i + 1), r.uscRates[i]);
        SetMoney(employee, fld::AuCutOf(i + 1), r.uscCutOffs[i]);
    }
    SetMoney(employee, fld::LPT_AMT, r.lpt);
    // A missing tax basis is written as "E" and a missing USC status as "N".
    employee.setString(fld::TAXBASIS, r.taxBasis.empty() ? "E" : r.taxBasis);
    employee.setString(fld::EXTFMUSC, r.uscExempt.empty() ? "N" : r.uscExempt);
    employee.setString(fld::EXL_ORD, r.exclusionOrder);
    // Only the exact text "Y" counts as PRSI exempt; it also sets the PRSI status to 6, and any
    // other value sets 0.
    const bool prsiExempt = r.prsiExempt == "Y";
    employee.setString(fld::EXT_PRSI, prsiExempt ? "Y" : "N");
    employee.setInt(fld::PRSI_Stat, prsiExempt ? 6 : 0);
    // A cessation date marks the employee ceased with that date as finish date; otherwise neither
    // field is set here.
    if (!r.cessationDate.isBlank()) {
        employee.setBool(fld::CEASED, true);
        employee.setDate(fld::FINISHDATE, r.cessationDate);
    }
    // Runs after every field above has been set.
    ZeroNullFields(employee);
}

// The rows of a new employee beside the employee row: the previous
// employment's pay and tax (kept even when no tax or USC was paid on it),
// the history and the deductions, with their audit rows.
void WriteNewEmployeeRows(CompanyAction& action, xbase::Cursor& previous, xbase::Cursor& history,
                          xbase::Cursor& deduction, const StagedRpn& r, int empNo) {
    // Absent amounts count as zero, so an RPN carrying none of the four previous-employment
    // figures writes no previous row. Any one non-zero figure, such as pay alone with no tax,
    // writes all four.
    const Money pay = r.payForTax.value_or(Money()), tax = r.taxDeducted.value_or(Money()),
                uscPay = r.payForUsc.value_or(Money()), uscPaid = r.uscDeducted.value_or(Money());
    if (!pay.isZero() || !tax.isZero() || !uscPay.isZero() || !uscPaid.isZero()) {
        previous.append();
        previous.setInt(fld::EMPNO, empNo);
        previous.setMoney(fld::P45PAY, pay);
        previous.setMoney(fld::P45TAX, tax);
        previous.setMoney(fld::P45_USCGRS, uscPay);
        previous.setMoney(fld::P45_USCPD, uscPaid);
        ZeroNullFields(previous);
        action.auditEmployeeId("Upd", "Updated from RPN: " + r.rpnNumField(),
                               "Previous Employment Pay and Tax", "E", r.ppsn, empNo);
    }
    // History and deduction rows are written for every new employee, whatever the RPN holds.
    history.append();
    history.setInt(fld::EMPNO, empNo);
    ZeroNullFields(history);
    deduction.append();
    deduction.setInt(fld::EMPNO, empNo);
    ZeroNullFields(deduction);
    // The creation audit row names the received RPN text, while the previous-pay audit above uses
    // the padded field form.
    action.auditEmployeeId("Add", "Employee created from RPN: " + r.rpnNumberText,
                           r.firstName + " " + r.familyName, "E", r.ppsn, empNo);
}

}  // namespace

// Runs inside the caller's action, so an exception from any write leaves the caller's commit
// unreached. Employee numbers start at the ACCOUNT row's NEXTEMP, or at 1 when there is no row or
// it holds zero or less, and rise by one per new employee.
void NewCompanyRpns::writeEmployees(CompanyAction& action, const std::vector<bool>& usable,
                                    const std::string& payPeriod, const std::string& defaultId,
                                    bool assignDefault, std::vector<Created>& created) {
    xbase::Database& db = action.db();
    xbase::Cursor account = db.cursor(tbl::Account);
    const bool haveAccount = account.first();
    int next = haveAccount ? static_cast<int>(account.getInt(fld::NEXTEMP)) : 0;
    if (next <= 0) next = 1;
    if (haveAccount) {
        account.edit();
        // Pay interval codes map F to 2, M to 3 and anything else to 1; this is written before any
        // employee.
        account.setInt(fld::PAYINTER, payPeriod == "F" ? 2 : payPeriod == "M" ? 3 : 1);
        account.post();
    }
    xbase::Cursor rpnRow = db.cursor(tbl::Rpn);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor previous = db.cursor(tbl::OldEmpP45);
    xbase::Cursor history = db.cursor(tbl::EmpHist);
    xbase::Cursor deduction = db.cursor(tbl::Deduction);
    // `usable` must have one entry per staged RPN, as usableRpns gives.
    for (std::size_t at = 0; at < reply_.rpns.size(); ++at) {
        if (!usable[at]) continue;
        StagedRpn& r = reply_.rpns[at];
        showProgress("Adding: " + r.firstName + " " + r.familyName + " " + r.ppsn);
        std::string id = r.employmentId == "0" ? std::string() : r.employmentId;
        bool found = false;
        // Without an ID the match is by PPSN alone; with one it is by PPSN and ID. The trimmed
        // field compare confirms the seek landed on that exact value rather than on a near key.
        if (id.empty()) {
            found = SeekBy(employee, key::EmployeeByPpsn(r.ppsn)) &&
                    TrimBlanks(employee.getString(fld::RSINO)) == r.ppsn;
        } else {
            found = SeekBy(employee, key::EmployeeByPpsnEmployment(r.ppsn, id)) &&
                    TrimBlanks(employee.getString(fld::EMPL_ID)) == id;
        }
        // Only an unmatched RPN creates an employee. A matched one takes the existing employee's
        // number, and both kinds get an RPN row marked applied.
        if (!found) {
            const int empNo = next++;
            const std::string employmentId = !id.empty() ? id : assignDefault ? defaultId : "";
            employee.append();
            WriteNewEmployee(employee, r, empNo, employmentId, !id.empty(), payPeriod);
            WriteNewEmployeeRows(action, previous, history, deduction, r, empNo);
            // `created` receives only new employees, with the ID actually written.
            created.push_back({empNo, r.firstName, r.familyName, r.ppsn, employmentId, payPeriod});
            r.empNo = empNo;
        } else {
            r.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        }
        r.applied = true;
        r.note = "Emp Rec created from RPN";
        rpnRow.append();
        WriteStagedRpnFields(rpnRow, r);
        rpnRow.post();
    }
    showProgress({});
    if (haveAccount) {
        account.edit();
        // NEXTEMP is raised to the next free number but never lowered; RPN_LDate takes the check
        // date stored by take.
        if (account.getInt(fld::NEXTEMP) < next) account.setInt(fld::NEXTEMP, next);
        account.setDate(fld::RPN_LDate, checkDate_);
        account.post();
    }
}

// Each refusal comes before any write: nothing staged, existing employees, a refused typed default
// or no usable RPN each end with a message and an empty list.
std::vector<NewCompanyRpns::Created> NewCompanyRpns::createEmployees(const std::string& payPeriod,
                                                                     std::string defaultId,
                                                                     bool assignDefault) {
    std::vector<Created> created;
    if (!staged()) {
        prompter_.information("No RPNs to Import");
        return created;
    }
    if (hasEmployees()) {
        prompter_.warning(
            "This company already has employees.\r\nEmployees can only be imported to a new "
            "company.",
            "Create Employees from RPN");
        return created;
    }
    if (assignDefault) {
        // The typed default meets the tables' letters first; its length is
        // checked with each RPN's own identifier below, never cut.
        TypedTexts typed;
        typed.add(fld::EMPL_ID, defaultId, 0, "Default Employment ID");
        // A true result ends the creation before any RPN is checked.
        if (SettleTypedTexts(typed, prompter_)) return created;
    }
    // Every RPN is checked before anything is written, so that refused ones
    // are named and a reply with none to create changes nothing.
    std::string refusedReport;
    const std::vector<bool> usable = usableRpns(defaultId, assignDefault, refusedReport);
    if (std::find(usable.begin(), usable.end(), true) == usable.end()) {
        prompter_.warning("No employees were created.\r\n\r\nRPNs not used:" + refusedReport,
                          "Create Employees from RPNs");
        return created;
    }
    // All writes share one CompanyAction, committed only after writeEmployees returns. On an
    // exception the commit is skipped, the progress line is cleared and an empty list is returned,
    // though `created` may already hold entries.
    try {
        CompanyAction action(session_.PayrollData());
        writeEmployees(action, usable, payPeriod, defaultId, assignDefault, created);
        action.commit();
    } catch (const std::exception& e) {
        showProgress({});
        prompter_.error(std::string("No employees were created.\r\n") + e.what(),
                        "Create Employees from RPNs");
        return {};
    }
    // The count is of new employees only; RPNs that matched an existing employee add rows but no
    // count.
    prompter_.information(
        std::to_string(created.size()) + " Employees created from RPN" +
            (refusedReport.empty() ? std::string() : "\r\n\r\nRPNs not used:" + refusedReport),
        "Create Employees from RPNs");
    return created;
}

// Does nothing when no progress callback is set.
void NewCompanyRpns::showProgress(const std::string& text) const {
    if (progress_) progress_(text);
}

// Validates the code before opening an action, and an unknown employee rolls the action back. When
// the stored interval already equals payPeriod, it returns true with no edit, no audit row and no
// commit.
bool NewCompanyRpns::setPayInterval(int empNo, const std::string& payPeriod) {
    static constexpr const char* kCaption = "Create Employees from RPNs";
    if (payPeriod != "W" && payPeriod != "F" && payPeriod != "M") {
        prompter_.warning("Pay Interval must be Weekly, Fortnightly or Monthly.", kCaption);
        return false;
    }
    try {
        CompanyAction action(session_.PayrollData());
        xbase::Cursor employee = action.cursor(tbl::Employee);
        if (!SeekBy(employee, key::EmployeeByNumber(empNo))) {
            action.rollback();
            prompter_.warning("Employee " + std::to_string(empNo) + " was not found.", kCaption);
            return false;
        }
        if (employee.getString(fld::PAYPERIOD) == payPeriod) return true;
        employee.edit();
        employee.setString(fld::PAYPERIOD, payPeriod);
        employee.post();
        // The audit row joins the edit in the same commit.
        action.auditEmployee("Edit", "Pay Interval", payPeriod, "E", employee);
        action.commit();
    } catch (const std::exception& e) {
        prompter_.error(std::string("The pay interval was not changed.\r\n") + e.what(), kCaption);
        return false;
    }
    return true;
}

}  // namespace tv

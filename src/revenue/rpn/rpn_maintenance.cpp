/*
 * Carries out the RPN maintenance commands on the session's company: clearing every RPN, repairing
 * RPN numbers, applying each employee's RPN again and re-enabling notification of new employments.
 * Each routine opens one CompanyAction, walks its tables with xbase cursors and commits once at
 * the end, so an exception thrown before the commit leaves nothing written. Option settings in the
 * "ROS" section and any messages to the user come only after the commit. The two command functions
 * wrap the routines with a yes/no question and turn any std::exception into an error message.
 */
#include "revenue/rpn/rpn_maintenance.h"

#include <array>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "data/company_action.h"
#include "data/company_options.h"
#include "data/company_session.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "revenue/ros_environment.h"
#include "revenue/rpn/rpn_apply.h"

namespace tv {

namespace {

// The options section of the revenue exchange in "OptSettings.ini".
constexpr std::string_view kRosSection = "ROS";

// The RPN tax fields of an employee that clearing all RPNs sets to 0.
constexpr std::array<std::string_view, 12> kClearedFields = {
    fld::STD_RATE,   fld::USCRATE1, fld::USCRATE2, fld::USCRATE3, fld::USCRATE4, fld::LPT_AMT,
    fld::ATAXCREDIT, fld::ACUTOFF1, fld::AUCUTOF1, fld::AUCUTOF2, fld::AUCUTOF3, fld::AUCUTOF4};

// An audit row held back until every employee has been updated, so that
// the rows of the whole update follow the rows of the employees' own
// changes.
struct AuditRow {
    // withEmployeeId chooses auditEmployeeId, which also records ppsn and empNo; the rows added in
    // this file leave it false and go through plain audit.
    std::string action, det1, det2, type;
    bool withEmployeeId = false;
    std::string ppsn;
    int empNo = 0;
};

class AuditRows {
public:
    void add(AuditRow row) { rows_.push_back(std::move(row)); }
    // Rows are written in the order they were added.
    void write(CompanyAction& action) const {
        for (const AuditRow& r : rows_) {
            if (r.withEmployeeId)
                action.auditEmployeeId(r.action, r.det1, r.det2, r.type, r.ppsn, r.empNo);
            else
                action.audit(r.action, r.det1, r.det2, r.type);
        }
    }

private:
    std::vector<AuditRow> rows_;
};

// The whole number a stored number text spells (blanks around it are
// allowed); nullopt for anything else.
std::optional<int> WholeNumber(std::string_view text) {
    const std::string t = TrimBlanks(text);
    // At most nine characters, so any value accepted fits an int; " 12 " gives 12, while "12a",
    // "-3" and "" give nullopt.
    if (t.empty() || t.size() > 9 || !IsAllDigits(t)) return std::nullopt;
    return static_cast<int>(ValInt(t));
}

// The record numbers are gathered before anything is deleted, so EmptyTable's deletes do not
// happen in the middle of the cursor's own walk.
std::vector<std::uint32_t> AllRecords(xbase::Cursor& c) {
    std::vector<std::uint32_t> recnos;
    for (bool ok = c.first(); ok; ok = c.next()) recnos.push_back(c.recNo());
    return recnos;
}

// Deletes every visible row of the table; true when there was one.
bool EmptyTable(xbase::Database& db, std::string_view table) {
    xbase::Cursor c = db.cursor(table);
    const auto recnos = AllRecords(c);
    for (std::uint32_t r : recnos)
        if (c.go(r)) c.deleteRecord();
    // Reports whether the table held rows, not how many deletes succeeded.
    return !recnos.empty();
}

}  // namespace

Date RPNLookupRestartDate(const RosTestFlags& flags) {
    // RPNs of the year are first issued in November; the test environments
    // hold them from September.
    return flags.pit3 || flags.pit4 ? Date::fromYmd(2024, 9, 1) : Date::fromYmd(2024, 11, 1);
}

bool ClearAllRPNs(CompanySession& session) {
    // Everything up to commit() is one action: a table error thrown on the way leaves RPNHeader,
    // RPN, EMPLOYEE and ACCOUNT unchanged.
    CompanyAction action(session.PayrollData());
    xbase::Database& db = action.db();
    // The two tables are emptied in separate statements, so the `||` at the return cannot skip
    // emptying RPN.
    const bool headers = EmptyTable(db, tbl::RpnHeader);
    const bool rpns = EmptyTable(db, tbl::Rpn);

    xbase::Cursor employee = db.cursor(tbl::Employee);
    for (bool ok = employee.first(); ok; ok = employee.next()) {
        employee.edit();
        employee.setString(fld::RPNNum, "");
        employee.setString(fld::TAXBASIS, "E");
        // An exclusion order comes with an RPN and goes with it: left
        // standing it would take no tax on the emergency basis either.
        employee.setString(fld::EXL_ORD, "N");
        employee.clear(fld::RPN_ISSUE);
        // Each of the twelve RPN tax fields is set to an empty Money, the zero amount.
        for (std::string_view field : kClearedFields) employee.setMoney(field, Money());
        employee.post();
    }

    // The next look-up then asks for every RPN since the restart date.
    xbase::Cursor account = db.cursor(tbl::Account);
    // Only the first ACCOUNT row is given the restart date; with no ACCOUNT row no date is
    // written.
    if (account.first()) {
        account.edit();
        // The company's test flags decide the restart date: September when either test environment
        // is set, otherwise November.
        account.setDate(fld::RPN_LDate, RPNLookupRestartDate(ReadRosTestFlags(session.DataPath())));
        account.post();
    }
    action.audit("Uti", "Clear All RPNs ", "", "G");
    action.commit();
    return headers || rpns;
}

int FixRPNNumbers(CompanySession& session) {
    CompanyAction action(session.PayrollData());
    xbase::Cursor rpn = action.cursor(tbl::Rpn);
    int repaired = 0;
    for (bool ok = rpn.first(); ok; ok = rpn.next()) {
        // Rows that already have a number, or whose RPN_Num is blank, are left alone.
        if (rpn.getInt(fld::RPN_No) != 0) continue;
        const std::string text = TrimBlanks(rpn.getString(fld::RPN_Num));
        if (text.empty()) continue;
        const auto n = WholeNumber(text);
        // Throwing before commit() rolls back the rows already repaired in this action, which is
        // why nothing is changed.
        if (!n)
            throw std::invalid_argument("The RPN number \"" + text + "\" of employee " +
                                        std::to_string(rpn.getInt(fld::EMPNO)) +
                                        " is not a whole number; no RPN number was changed.");
        rpn.edit();
        rpn.setInt(fld::RPN_No, *n);
        // A one-digit number such as "7" is stored as "  7".
        rpn.setString(fld::RPN_Num, RightJustify(text, 3));
        rpn.post();
        ++repaired;
    }
    action.commit();
    // Written only after a successful commit, so a failed repair leaves the check to run again.
    WriteOptSetting(session.DataPath(), "RPN_NumCheck", kRosSection, 3);
    return repaired;
}

int ApplyRPNsToEmployees(CompanySession& session, Prompter& prompter) {
    AuditRows audit;
    // Told once the update is committed: nothing asks while it is open.
    std::vector<std::string> notFound;
    CompanyAction action(session.PayrollData());
    xbase::Database& db = action.db();
    xbase::Cursor rpn = db.cursor(tbl::Rpn);
    // The employee-and-number tag serves the seek made for each employee below.
    rpn.setTag(tag::RpnByEmployeeNumber);
    xbase::Cursor previous = db.cursor(tbl::OldEmpP45);
    previous.setTag(tag::OldEmpP45ByEmployee);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    int updated = 0;
    for (bool ok = employee.first(); ok; ok = employee.next()) {
        const std::string rpnText = TrimBlanks(employee.getString(fld::RPNNum));
        if (rpnText.empty()) continue;
        const std::int64_t empNo = employee.getInt(fld::EMPNO);
        const auto n = WholeNumber(rpnText);
        // When RPNNum is not a number the raw text is shown instead, e.g. "Employee No: 15 - RPN
        // No: A5 not found".
        const std::string shown = "Employee No: " + std::to_string(empNo) +
                                  " - RPN No: " + (n ? std::to_string(*n) : rpnText);
        // The row reached must match both the employee number and the RPN number, so only an exact
        // match is applied.
        const bool found = n && SeekBy(rpn, key::RpnByEmployeeNumber(empNo, *n)) &&
                           rpn.getInt(fld::EMPNO) == empNo && rpn.getInt(fld::RPN_No) == *n;
        if (!found) {
            notFound.push_back(shown + " not found");
            continue;
        }
        ApplyRpnRowToEmployee(action, employee, rpn, previous);
        audit.add({"Uti", shown, "updated from RPN", "G"});
        ++updated;
    }
    // The total row is added only when at least one employee was updated.
    if (updated > 0)
        audit.add({"Uti", std::to_string(updated) + " employees", "updated from RPN", "G"});
    // Held-back rows go in after the loop, so they follow the rows written while the employees
    // themselves were updated.
    audit.write(action);
    action.commit();
    // Messages are shown only after the commit, so the user is never asked anything while the
    // action is open.
    for (const std::string& text : notFound) prompter.information(text);
    WriteOptSetting(session.DataPath(), "ChkRPN_Lpt", kRosSection, 2);
    return updated;
}

// Lets callers that already hold an action and positioned cursors use the same apply step as
// ApplyRPNsToEmployees.
void ApplyRPNToEmployee(CompanyAction& action, xbase::Cursor& employee, xbase::Cursor& rpn,
                        xbase::Cursor& previousEmployment) {
    ApplyRpnRowToEmployee(action, employee, rpn, previousEmployment);
}

int ClearRosRegistrations(CompanySession& session) {
    CompanyAction action(session.PayrollData());
    xbase::Cursor employee = action.cursor(tbl::Employee);
    int changed = 0;
    for (bool ok = employee.first(); ok; ok = employee.next()) {
        // Only employees with a blank RPNNum that are still marked as registered are reset.
        if (!IsBlankText(employee.getString(fld::RPNNum)) || !employee.getBool(fld::ROSReg))
            continue;
        employee.edit();
        employee.setBool(fld::ROSReg, false);
        employee.setString(fld::TAXBASIS, "E");
        employee.clear(fld::RPN_ISSUE);
        employee.post();
        ++changed;
    }
    // The commit runs even when nothing changed; the audit row is written only when something did.
    if (changed > 0) action.audit("Uti", "Clear All ROS Reg ", "to allow Notify New", "G");
    action.commit();
    return changed;
}

bool ClearAllRPNsCommand(CompanySession& session, Prompter& prompt) {
    // Nothing can undo it, so Enter answers No.
    if (!prompt.yesNo("Clear all RPNs and reset all employee Tax and USC rates, cutoff points and "
                      "credits?\r\n",
                      "Clear All RPNs", true))
        return false;
    // A table error raised by ClearAllRPNs is shown as an error and the command reports false.
    try {
        const bool hadRPNs = ClearAllRPNs(session);
        // The wording depends on whether any RPN rows existed; employee data is reset either way.
        prompt.information(hadRPNs ? "All RPNs cleared" : "No RPNs found, all employee data reset",
                           "Clear All RPNs");
        return true;
    } catch (const std::exception& e) {
        prompt.error(e.what(), "Clear All RPNs");
        return false;
    }
}

bool ReenableNotifyNewCommand(CompanySession& session, Prompter& prompt) {
    if (!prompt.yesNo("Re-enable the ability to notify employment as new to Revenue.\r\n"
                      "This will be re-enabled for all employees where no RPN has been applied.\r\n"
                      "Continue?",
                      "Notify New Employment"))
        return false;
    // The count may be 0; it is reported just the same.
    try {
        const int changed = ClearRosRegistrations(session);
        prompt.information("Employees re-enabled : " + std::to_string(changed),
                           "Re-enable Notify New");
        return true;
    } catch (const std::exception& e) {
        prompt.error(e.what(), "Re-enable Notify New");
        return false;
    }
}

}  // namespace tv

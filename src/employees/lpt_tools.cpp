/*
 * Repairs the deduction analysis records (PAYDED) in two ways. UpdateLptNominal copies each
 * employee's DEDUCTION NOM_LPT into the blank-coded "T" lines. FindDeductionDuplicates walks
 * PAYDED in employee/week/type tag order and gathers runs of records that share one key.
 * RemoveDeductionDuplicates deletes all but the highest record number of each run.
 * DeductionDuplicatesController drives the form: check fills the list, fix removes and re-checks,
 * and close asks about any duplicates still listed.
 */
#include "employees/lpt_tools.h"

#include <algorithm>
#include <map>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Trimmed so that a blank fixed-width field compares equal to "".
std::string Text(const xbase::Cursor& c, std::string_view field) {
    return TrimBlanks(c.getString(field));
}

// Fixed widths give equal keys only for equal employee, week and type; e.g. employee 42, week 7,
// type "T" gives "   42 7T". Equal keys sit next to each other only because the cursor follows
// PayDedByEmployeeWeekType.
std::string GroupKey(const xbase::Cursor& d) {
    return RightJustify(std::to_string(d.getInt(fld::EMPNO)), 5) +
           RightJustify(std::to_string(d.getInt(fld::WEEKNO)), 2) + d.getString(fld::TYPE);
}

// Builds the list line in fixed columns. When the employee row is not found, both names are blank
// but the line keeps its width. The amount and the employer's contribution are grouped to 2
// decimals in 9 characters.
DeductionLine LineOf(const xbase::Cursor& d, xbase::Cursor& emp) {
    DeductionLine l;
    l.recNo = d.recNo();
    l.empNo = static_cast<int>(d.getInt(fld::EMPNO));
    l.weekNo = static_cast<int>(d.getInt(fld::WEEKNO));
    l.type = d.getString(fld::TYPE);
    const bool found = SeekBy(emp, key::EmployeeByNumber(l.empNo));
    l.text = LeftJustify(found ? Text(emp, fld::LNAME) : "", 12) + " " +
             LeftJustify(found ? Text(emp, fld::FNAME) : "", 10) + " " +
             RightJustify(std::to_string(l.empNo), 5) + " " +
             RightJustify(std::to_string(l.weekNo), 2) + " " + l.type +
             RightJustify(d.getMoney(fld::AMT).toGroupedString(2), 9) + " " +
             RightJustify(d.getMoney(fld::ERCONT).toGroupedString(2), 9) + " ";
    return l;
}

// Each employee's audit row; a general row when the employee is gone.
void AuditEmployee(CompanyAction& action, xbase::Cursor& emp, int empNo, const std::string& det1,
                   const std::string& det2) {
    // SeekBy decides which kind of audit row is written, so a deleted employee still leaves a
    // trace under the general type "G".
    if (SeekBy(emp, key::EmployeeByNumber(empNo)))
        action.auditEmployee("Uti", det1, det2, "E", emp);
    else
        action.audit("Uti", det1, det2 + " (employee " + std::to_string(empNo) + ")", "G");
}

}  // namespace

// All edits and audit rows go through one CompanyAction and are committed once, at the end.
std::vector<LptNominalChange> UpdateLptNominal(xbase::Database& db) {
    std::vector<LptNominalChange> changes;
    CompanyAction action(db);
    xbase::Cursor ded = action.cursor(tbl::Deduction);
    ded.setTag(tag::DeductionByEmployee);
    xbase::Cursor pay = action.cursor(tbl::PayDed);
    xbase::Cursor emp = action.cursor(tbl::Employee);
    // A second DEDUCTION row for the same employee finds no blank "T" lines left, so it adds
    // nothing and is skipped at the zero-records test.
    for (bool ok = ded.first(); ok; ok = ded.next()) {
        const std::string nom = Text(ded, fld::NOM_LPT);
        if (nom.empty()) continue;
        LptNominalChange change{static_cast<int>(ded.getInt(fld::EMPNO)), nom, 0};
        ScopeBy(pay, key::PayDedByEmployeeWeek(change.empNo));
        for (bool more = pay.first(); more; more = pay.next()) {
            // Only blank-coded "T" lines are set, so existing codes are kept and a rerun changes
            // nothing.
            if (Text(pay, fld::TYPE) != "T" || !Text(pay, fld::NOMCODE).empty()) continue;
            pay.edit();
            pay.setString(fld::NOMCODE, nom);
            pay.post();
            ++change.records;
        }
        // The scope is cleared before the next deduction row sets its own scope.
        pay.clearScope();
        // Employees with no changed line get neither an audit row nor an entry in the result.
        if (change.records == 0) continue;
        AuditEmployee(action, emp, change.empNo, "LPT Nominal set to " + nom,
                      "LPT deduction records: " + std::to_string(change.records));
        changes.push_back(change);
    }
    action.commit();
    return changes;
}

void RunLptNominalUpdate(xbase::Database& db, Prompter& prompter) {
    const auto changes = UpdateLptNominal(db);
    int total = 0;
    for (const auto& c : changes) total += c.records;
    // The total is summed over every employee, so zero means no line anywhere was changed.
    if (total == 0) {
        prompter.information("No LPT deduction records updated.");
        return;
    }
    std::string text = std::to_string(total) + " LPT deduction records updated.";
    for (const auto& c : changes)
        text += "\r\nEmployee " + std::to_string(c.empNo) + ": " + std::to_string(c.records) +
                " set to " + c.nomCode;
    prompter.information(text);
}

std::vector<DeductionLine> FindDeductionDuplicates(xbase::Database& db) {
    std::vector<DeductionLine> lines;
    xbase::Cursor emp = db.cursor(tbl::Employee);
    xbase::Cursor pay = db.cursor(tbl::PayDed);
    pay.setTag(tag::PayDedByEmployeeWeekType);
    std::vector<DeductionLine> group;
    std::string groupKey;
    // Only runs of two or more are kept; a single record is no duplicate.
    const auto flush = [&] {
        if (group.size() > 1) lines.insert(lines.end(), group.begin(), group.end());
        group.clear();
    };
    for (bool ok = pay.first(); ok; ok = pay.next()) {
        const std::string k = GroupKey(pay);
        // On the first record groupKey is empty, so this flushes an empty group, which does
        // nothing.
        if (k != groupKey) flush();
        groupKey = k;
        group.push_back(LineOf(pay, emp));
    }
    // The last run has no following key change, so it is flushed here.
    flush();
    return lines;
}

std::vector<DeductionLine> RemoveDeductionDuplicates(xbase::Database& db) {
    const std::vector<DeductionLine> found = FindDeductionDuplicates(db);
    // The highest record number of each group stays: it was written last.
    std::map<std::string, std::uint32_t> keep;
    const auto keyOf = [](const DeductionLine& l) {
        return std::to_string(l.empNo) + "/" + std::to_string(l.weekNo) + "/" + l.type;
    };
    // keyOf joins the same three values that GroupKey does. E.g. for a run with records 10, 15 and
    // 12, keep holds 15 and records 10 and 12 are deleted.
    for (const DeductionLine& l : found) keep[keyOf(l)] = std::max(keep[keyOf(l)], l.recNo);
    std::vector<DeductionLine> deleted;
    for (const DeductionLine& l : found)
        if (l.recNo != keep[keyOf(l)]) deleted.push_back(l);
    // When nothing is to be deleted, no action is opened and nothing is audited.
    if (deleted.empty()) return deleted;

    CompanyAction action(db);
    xbase::Cursor pay = action.cursor(tbl::PayDed);
    xbase::Cursor emp = action.cursor(tbl::Employee);
    std::map<int, int> perEmployee;
    for (const DeductionLine& l : deleted) {
        // A record number the cursor cannot reach is skipped and is not counted for its employee.
        if (!pay.go(l.recNo)) continue;
        pay.deleteRecord();
        ++perEmployee[l.empNo];
    }
    action.audit("Uti", "Deduction Analysis Records",
                 "Duplicate Records deleted: " + std::to_string(deleted.size()), "G");
    for (const auto& [empNo, n] : perEmployee)
        AuditEmployee(action, emp, empNo, "Duplicate deduction records deleted",
                      "Records deleted: " + std::to_string(n));
    action.commit();
    return deleted;
}

DeductionDuplicatesController::DeductionDuplicatesController(xbase::Database& db,
                                                             Prompter& prompter)
    : db_(db), prompter_(prompter) {}

// The list is refreshed on every call; true tells the form to show it.
bool DeductionDuplicatesController::check() {
    lines_ = FindDeductionDuplicates(db_);
    if (lines_.empty()) prompter_.information(kNoDeductionDuplicates);
    return !lines_.empty();
}

void DeductionDuplicatesController::fix() {
    deleted_ = RemoveDeductionDuplicates(db_);
    std::string text = "Duplicate Records deleted: " + std::to_string(deleted_.size());
    for (const DeductionLine& l : deleted_) text += "\r\n" + l.text;
    prompter_.information(text);
    // Re-checking makes lines_ show what remains, which close() tests.
    lines_ = FindDeductionDuplicates(db_);
}

void DeductionDuplicatesController::close() {
    if (lines_.empty()) return;
    if (prompter_.yesNo("Duplicate records in Deductions Analysis have not been removed.\r\n\r\n"
                        "Remove these records now?",
                        "Deductions Analysis Duplicate Records")) {
        fix();
        return;
    }
    prompter_.information(
        "You have chosen not to delete duplicate records.\r\n\r\nPlease remove these records "
        "before issuing Deductions \r\nAnalysis reports.\r\n\r\nOption to remove in the "
        "Utilities / Maintenance menu",
        "Deductions Duplicate Check");
    // Declining the removal is itself audited, as its own committed action.
    CompanyAction action(db_);
    action.audit("Uti", "Deductions Duplicate records not deleted", "", "G");
    action.commit();
}

}  // namespace tv

/*
 * Scans PRSAINFO in tag order and collects every row of each run of consecutive rows sharing
 * employee, week and sheet, marking the first of each run as kept. DeletePRSADuplicates runs that
 * scan and deletes the unmarked rows by record number inside one CompanyAction. PrsaDuplicateCheck
 * runs the same steps for the user: check() must open the table exclusively before anything is
 * read. Then fix() deletes and rescans, and close() asks about any rows still listed. The
 * destructor closes the table only when check() opened it.
 */
#include "company/prsa_duplicates.h"

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Fixed widths keep keys comparable as text: employee 42, week 7 gives "   42" + " 7" followed by
// PayNdx.
std::string GroupKey(const xbase::Cursor& c) {
    return RightJustify(std::to_string(c.getInt(fld::EMPNO)), 5) +
           RightJustify(std::to_string(c.getInt(fld::WEEKNO)), 2) + c.getString(fld::PayNdx);
}

}  // namespace

std::string PrsaDuplicateText(std::string_view surname, std::string_view firstName, int empNo,
                              int weekNo, Money employee, Money employer) {
    return LeftJustify(surname, 12) + " " + LeftJustify(firstName, 10) + " " +
           RightJustify(std::to_string(empNo), 5) + " " + RightJustify(std::to_string(weekNo), 2) +
           " " + RightJustify(employee.toGroupedString(2), 13) + " " +
           RightJustify(employer.toGroupedString(2), 13) + " ";
}

std::vector<PrsaDuplicateLine> FindPRSADuplicates(xbase::Database& db) {
    std::vector<PrsaDuplicateLine> lines;
    xbase::Cursor emp = db.cursor(tbl::Employee);
    xbase::Cursor prsa = db.cursor(tbl::PrsaInfo);
    prsa.setTag(tag::PrsaInfoByEmployeeWeek);
    std::vector<PrsaDuplicateLine> group;
    std::string groupKey;
    // Runs at each key change and once after the loop, so the last group is not lost; a group of
    // one row is dropped.
    const auto flush = [&] {
        if (group.size() > 1) lines.insert(lines.end(), group.begin(), group.end());
        group.clear();
    };
    for (bool ok = prsa.first(); ok; ok = prsa.next()) {
        const std::string k = GroupKey(prsa);
        if (k != groupKey) flush();
        groupKey = k;
        PrsaDuplicateLine l;
        l.recNo = prsa.recNo();
        l.empNo = static_cast<int>(prsa.getInt(fld::EMPNO));
        l.weekNo = static_cast<int>(prsa.getInt(fld::WEEKNO));
        l.payNdx = prsa.getString(fld::PayNdx);
        // Only the first row added after a flush is kept.
        l.kept = group.empty();
        // An employee missing from the employee table still gets a line, with blank names.
        const bool found = SeekBy(emp, key::EmployeeByNumber(l.empNo));
        l.text =
            PrsaDuplicateText(found ? TrimBlanks(emp.getString(fld::LNAME)) : "",
                              found ? TrimBlanks(emp.getString(fld::FNAME)) : "", l.empNo, l.weekNo,
                              prsa.getMoney(fld::PRSAEE), prsa.getMoney(fld::PRSAER));
        group.push_back(std::move(l));
    }
    flush();
    return lines;
}

int DeletePRSADuplicates(xbase::Database& db) {
    const std::vector<PrsaDuplicateLine> found = FindPRSADuplicates(db);
    int count = 0;
    CompanyAction action(db);
    xbase::Cursor prsa = action.cursor(tbl::PrsaInfo);
    for (const PrsaDuplicateLine& l : found) {
        // Kept rows are skipped, and so is any record number the cursor cannot reach; neither adds
        // to the count.
        if (l.kept || !prsa.go(l.recNo)) continue;
        prsa.deleteRecord();
        ++count;
    }
    // The audit row goes into the same action as the deletions and is committed with them.
    action.audit("Uti", "PRSA Statement Records",
                 "Duplicate Records deleted: " + std::to_string(count), "G");
    action.commit();
    return count;
}

PrsaDuplicateCheck::PrsaDuplicateCheck(xbase::Database& db, Prompter& prompter)
    : openExclusive(
          [](xbase::Database& d) { d.openTable(tbl::PrsaInfo, xbase::OpenMode::Exclusive); }),
      db_(db),
      prompter_(prompter) {}

PrsaDuplicateCheck::~PrsaDuplicateCheck() {
    if (!opened_) return;
    // Errors are swallowed so the destructor never throws.
    try {
        db_.closeTable(tbl::PrsaInfo);
    } catch (const std::exception&) {
    }
}

bool PrsaDuplicateCheck::check() {
    lines_.clear();
    try {
        openExclusive(db_);
        opened_ = true;
    } catch (const xbase::XbaseError& e) {
        // Only a lock is reported to the user; any other error propagates with opened_ still
        // false.
        if (e.code() != xbase::ErrorCode::Locked) throw;
        prompter_.warning(std::string(kPrsaInfoInUse), "Check PRSA Report Duplicates");
        return false;
    }
    // lines_ was cleared first, so a failed open leaves it empty and close() asks nothing.
    lines_ = FindPRSADuplicates(db_);
    if (lines_.empty()) prompter_.information(kNoPrsaDuplicates);
    return !lines_.empty();
}

void PrsaDuplicateCheck::fix() {
    const int n = DeletePRSADuplicates(db_);
    prompter_.information("Duplicate Records deleted: " + std::to_string(n));
    // Rescanning refreshes lines_, so close() asks again only if duplicates remain.
    lines_ = FindPRSADuplicates(db_);
}

void PrsaDuplicateCheck::close() {
    if (lines_.empty()) return;
    if (prompter_.yesNo("Duplicate records in PRSA Statements have not been removed.\r\n\r\n"
                        "Remove these records now?",
                        kPrsaDuplicatesCaption)) {
        fix();
        return;
    }
    prompter_.information(
        "You have chosen not to delete duplicate records.\r\n\r\nPlease remove these records "
        "before issuing PRSA \r\nstatements or reports.\r\n\r\nOption to remove in the "
        "Utilities / Maintenance menu",
        kPrsaDuplicatesCaption);
    // The refusal is recorded in an action of its own.
    CompanyAction action(db_);
    action.audit("Uti", "PRSA Duplicate records not deleted", "", "G");
    action.commit();
}

}  // namespace tv

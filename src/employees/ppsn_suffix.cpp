#include "employees/ppsn_suffix.h"

#include <algorithm>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "employees/employment_ids.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"

namespace tv {

std::vector<PpsnSuffixRow> LoadPpsnSuffixRows(xbase::Database& db) {
    std::vector<PpsnSuffixRow> rows;
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByPpsn);
    for (bool ok = emp.first(); ok; ok = emp.next()) {
        const std::string ppsn = TrimBlanks(emp.getString(fld::RSINO));
        if (!HasPPSNSuffixXTZ(ppsn)) continue;
        PpsnSuffixRow r;
        r.empNo = static_cast<int>(emp.getInt(fld::EMPNO));
        r.firstName = TrimBlanks(emp.getString(fld::FNAME));
        r.lastName = TrimBlanks(emp.getString(fld::LNAME));
        r.ppsn = ppsn;
        r.empId = LeftChars(TrimBlanks(emp.getString(fld::EMPL_ID)), kEmploymentIdWidth);
        r.locked = emp.getBool(fld::EMPID_LK);
        r.noEdit = r.locked && !r.empId.empty();
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<std::string> PpsnWithoutWithdrawnSuffix(std::string_view ppsn) {
    if (!HasPPSNSuffixXTZ(ppsn)) return std::nullopt;
    switch (ppsn[8]) {
        case 'X':
            return LeftChars(ppsn, 8) + "W";
        case 'T':
            return LeftChars(ppsn, 8);
        default:
            return std::nullopt;  // Z: the user corrects it by hand
    }
}

PpsnSuffixOutcome RemovePpsnSuffixes(xbase::Database& db, std::vector<PpsnSuffixRow>& rows) {
    PpsnSuffixOutcome out;
    CompanyAction action(db);
    xbase::Cursor emp = action.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByNumber);
    std::vector<std::pair<PpsnSuffixRow*, std::string>> shown;
    for (PpsnSuffixRow& row : rows) {
        if (!SeekBy(emp, key::EmployeeByNumber(row.empNo))) continue;
        const std::string old = TrimBlanks(emp.getString(fld::RSINO));
        if (old.size() >= 9 && old[8] == 'Z') {
            ++out.zCount;
            continue;
        }
        const auto cleaned = PpsnWithoutWithdrawnSuffix(old);
        if (!cleaned) continue;
        emp.edit();
        emp.setString(fld::RSINO, *cleaned);
        emp.post();
        action.auditEmployee("Edt", "PPSN " + old + " changed to " + *cleaned,
                             "Withdrawn PPSN suffix removed", "E", emp);
        out.changed.push_back({row.empNo, old, *cleaned});
        shown.emplace_back(&row, *cleaned);
    }
    action.commit();
    for (auto& [row, ppsn] : shown) {
        row->ppsn = ppsn;
        row->updated = true;
    }
    return out;
}

PpsnSuffixController::PpsnSuffixController(xbase::Database& db, Prompter& prompter)
    : db_(db), prompter_(prompter) {}

void PpsnSuffixController::load() {
    changed_ = 0;
    rows_ = LoadPpsnSuffixRows(db_);
}

void PpsnSuffixController::removeSuffixes() {
    const PpsnSuffixOutcome out = RemovePpsnSuffixes(db_, rows_);
    lastChanges_ = out.changed;
    changed_ += static_cast<int>(out.changed.size());
    if (!out.changed.empty()) {
        std::string text = "PPSNs Updated: " + std::to_string(out.changed.size());
        for (const PpsnSuffixChange& c : out.changed)
            text += "\r\n" + std::to_string(c.empNo) + ": " + c.oldPpsn + " -> " + c.newPpsn;
        prompter_.information(text, "PPSN suffixes removed");
    }
    if (out.zCount > 0)
        prompter_.information("PPSNs with a suffix of Z: " + std::to_string(out.zCount) +
                                  "\r\n\r\nThese PPSN numbers are the new format that has 7 "
                                  "numbers and 2 letters.\r\nThey will have to be manually "
                                  "updated as the last letter of the PPSN was replaced by 'Z'",
                              "PPSN with 'Z' suffix");
    prompter_.warning(
        "If you uploaded an Employee List in 2018 please ensure that the Employment IDs\r\n "
        "recorded by Revenue match your system.\r\n\r\nThere have been issues with '01' being "
        "recorded as '1' in ROS.",
        "Matching Employment ID with Revenue");
}

void PpsnSuffixController::clearLocks() {
    const bool anySuffix = std::any_of(rows_.begin(), rows_.end(),
                                       [](const auto& r) { return HasPPSNSuffixXTZ(r.ppsn); });
    if (!ConfirmClearEmploymentIdLocks(prompter_, anySuffix)) return;
    std::vector<int> listed;
    for (const PpsnSuffixRow& r : rows_) listed.push_back(r.empNo);
    const std::vector<int> cleared = ClearEmploymentIdLocks(db_, &listed);
    for (PpsnSuffixRow& r : rows_) {
        r.locked = false;
        r.noEdit = false;
    }
    if (!cleared.empty())
        prompter_.information("Employment ID locks cleared: " + std::to_string(cleared.size()),
                              "Clear Employment ID Lock");
}

}  // namespace tv

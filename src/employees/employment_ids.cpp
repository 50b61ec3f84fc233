/*
 * Loads every employee's PPSN and employment identifier into rows in employee-number order, fills
 * missing identifiers from the company prefix plus a counter, checks identifiers typed by hand and
 * writes changed rows back. The free functions work on a row vector and a StoredEmploymentIdFree
 * callback. Uniqueness is therefore tested twice: against stored records through the callback, and
 * against pending rows in the vector through PendingHolds. EmploymentIdsController owns that
 * vector and its counts, binds the callback to IsUniquePPSNEmpID on its database, and asks its
 * questions through the Prompter. Its load must run first, since every other call reads rows_ or
 * the counts it sets.
 */
#include "employees/employment_ids.h"

#include <algorithm>
#include <utility>

#include "data/company_action.h"
#include "data/company_options.h"
#include "data/data_module.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"
#include "settings/account_checks.h"

namespace tv {

namespace {

// Caption for prompts about a single identifier, used by the typed check and by canEdit.
constexpr std::string_view kIdCaption = "Employment ID";

// A PPSN shorter than nine characters yields '\0', so it counts as carrying no W.
char NinthOf(std::string_view ppsn) {
    return ppsn.size() >= 9 ? ppsn[8] : '\0';
}

// Two PPSNs belong to one person for the uniqueness test when their first
// eight characters agree and both or neither carry a "W".
bool SamePerson(std::string_view a, std::string_view b) {
    // An empty PPSN never matches, so rows without a PPSN never block each other. Example:
    // "1234567TA" and "1234567TB" agree in eight characters and neither has a W, so they match;
    // "1234567TW" and "1234567T" do not.
    if (a.empty() || b.empty()) return false;
    return LeftChars(a, 8) == LeftChars(b, 8) && (NinthOf(a) == 'W') == (NinthOf(b) == 'W');
}

// The address test skips the row being checked. The employee-number test skips other rows of the
// same employee. The rows' empId values include loaded stored identifiers as well as those handed
// out earlier in the same run.
bool PendingHolds(const std::vector<EmploymentIdRow>& rows, const EmploymentIdRow& self,
                  std::string_view id) {
    return std::any_of(rows.begin(), rows.end(), [&](const EmploymentIdRow& r) {
        return &r != &self && r.empNo != self.empNo && SamePerson(r.ppsn, self.ppsn) &&
               r.empId == id;
    });
}

// Sets the number order before seeking by the employee-number key; false when no employee has that
// number.
bool SeekEmployee(xbase::Cursor& emp, int empNo) {
    emp.setTag(tag::EmployeeByNumber);
    return SeekBy(emp, key::EmployeeByNumber(empNo));
}

// The stored identifier with blanks trimmed, used both for loading and as the old value written to
// audit rows.
std::string IdText(const xbase::Cursor& emp) {
    return TrimBlanks(emp.getString(fld::EMPL_ID));
}

}  // namespace

// When HasPPSNSuffixXTZ reports a suffix, only the first eight characters are kept; any other PPSN
// is returned whole.
std::string EmploymentPpsnKey(std::string_view ppsn) {
    return HasPPSNSuffixXTZ(ppsn) ? LeftChars(ppsn, 8) : std::string(ppsn);
}

// Reads in PPSN order and then stable-sorts by employee number. Rows with an equal number keep
// their PPSN order.
std::vector<EmploymentIdRow> LoadEmploymentIdRows(xbase::Database& db) {
    std::vector<EmploymentIdRow> rows;
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByPpsn);
    for (bool ok = emp.first(); ok; ok = emp.next()) {
        EmploymentIdRow r;
        r.empNo = static_cast<int>(emp.getInt(fld::EMPNO));
        r.firstName = TrimBlanks(emp.getString(fld::FNAME));
        r.lastName = TrimBlanks(emp.getString(fld::LNAME));
        r.ppsn = TrimBlanks(emp.getString(fld::RSINO));
        // A stored identifier longer than the width is cut here, and origId takes the cut value
        // too. Such a row therefore only counts as updated once it is edited.
        r.empId = LeftChars(IdText(emp), kEmploymentIdWidth);
        r.origId = r.empId;
        r.locked = emp.getBool(fld::EMPID_LK);
        // A locked row with a blank identifier stays editable; only a lock on an existing
        // identifier blocks edits.
        r.noEdit = r.ppsn.empty() || (r.locked && !r.origId.empty());
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.empNo < b.empNo; });
    return rows;
}

// Rows are handled in vector order, and each assignment lands in empId before the next row is
// checked. PendingHolds on later rows therefore sees it, so no two rows of one person get the same
// identifier in one run.
EmploymentIdGeneration GenerateEmploymentIds(std::vector<EmploymentIdRow>& rows,
                                             std::string_view prefix,
                                             const StoredEmploymentIdFree& storedFree) {
    EmploymentIdGeneration result;
    for (EmploymentIdRow& row : rows) {
        if (row.ppsn.empty() || !row.empId.empty()) continue;
        // Example with prefix "AB": the first candidate is "AB01", or "AB02" when the PPSN has a
        // suffix; if that is held, "AB02" or "AB03" is tried next.
        int number = HasPPSNSuffixXTZ(row.ppsn) ? 2 : 1;
        for (;; ++number) {
            // Two digits with a leading zero; from 100 on the number keeps
            // all its digits (and then may not fit).
            const std::string digits = std::to_string(number);
            const std::string candidate =
                std::string(prefix) + (digits.size() < 2 ? "0" + digits : digits);
            // Candidates only grow longer as the number rises, so the first one that overflows
            // ends the search for that row. This also ends the loop when every candidate is held.
            // Example with prefix "ABCDEF": 01 to 99 fit in eight characters, and 100 gives nine,
            // so the row is refused.
            if (static_cast<int>(candidate.size()) > kEmploymentIdWidth) {
                result.refused.push_back(row.empNo);
                break;
            }
            if (!storedFree(row.ppsn, candidate, row.empNo) || PendingHolds(rows, row, candidate))
                continue;
            row.empId = candidate;
            row.updated = true;
            ++result.generated;
            break;
        }
    }
    return result;
}

// The typed text is trimmed first, then checked for characters, width and uniqueness in that
// order. Only the first problem found is returned.
std::optional<EmploymentIdProblem> CheckTypedEmploymentId(
    std::string_view typed, const EmploymentIdRow& row, const std::vector<EmploymentIdRow>& rows,
    const StoredEmploymentIdFree& storedFree) {
    const std::string text = TrimBlanks(typed);
    if (!IsValidEmpIdChars(text))
        return EmploymentIdProblem{std::string(kEmpIdPrefixMessage), std::string(kIdCaption),
                                   PromptIcon::Information};
    if (static_cast<int>(text.size()) > kEmploymentIdWidth)
        return EmploymentIdProblem{"Employment ID " + text + " is longer than 8 characters",
                                   std::string(kIdCaption), PromptIcon::Warning};
    if (!storedFree(row.ppsn, text, row.empNo) || PendingHolds(rows, row, text))
        return EmploymentIdProblem{"Employment ID " + text + " already in use with this PPSN",
                                   "Invalid Employment ID", PromptIcon::Warning};
    return std::nullopt;
}

// updated is recomputed against origId, so typing the stored value back undoes a change. Example:
// origId "AB01" and empId "AB02" means updated; editing it to "AB01" clears updated.
void ApplyEditedEmploymentId(EmploymentIdRow& row, std::string_view newId) {
    const std::string id = TrimBlanks(newId);
    if (id.empty()) return;  // nothing saved: the pending identifier stays
    if (id != row.empId) row.empId = id;
    row.updated = row.empId != row.origId;
}

// Rows are marked written only after the block, once commit has returned. An exception out of the
// block therefore leaves them pending. The pointers stay valid because rows is not resized in
// between.
int WriteEmploymentIds(xbase::Database& db, std::vector<EmploymentIdRow>& rows) {
    int count = 0;
    std::vector<EmploymentIdRow*> written;
    {
        CompanyAction action(db);
        xbase::Cursor emp = action.cursor(tbl::Employee);
        for (EmploymentIdRow& row : rows) {
            // Skips locked or PPSN-less rows, rows with no identifier, unchanged rows, and
            // employees no longer found by number.
            if (row.noEdit || row.empId.empty() || !row.updated) continue;
            if (!SeekEmployee(emp, row.empNo)) continue;
            const std::string old = IdText(emp);
            emp.edit();
            emp.setString(fld::EMPL_ID, row.empId);
            emp.post();
            // The audit detail reads "was blank" when no identifier was stored before, else "was "
            // and the old identifier.
            action.auditEmployee("Util", "Employment ID " + row.empId,
                                 old.empty() ? std::string("was blank") : "was " + old, "E", emp);
            written.push_back(&row);
            ++count;
        }
        action.commit();
    }
    for (EmploymentIdRow* row : written) {
        row->updated = false;
        row->origId = row->empId;
    }
    return count;
}

// Walks every employee in number order, so the returned numbers come back ascending. With `only`,
// each locked employee is looked up in that list by a linear search.
std::vector<int> ClearEmploymentIdLocks(xbase::Database& db, const std::vector<int>* only) {
    std::vector<int> cleared;
    CompanyAction action(db);
    xbase::Cursor emp = action.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByNumber);
    for (bool ok = emp.first(); ok; ok = emp.next()) {
        if (!emp.getBool(fld::EMPID_LK)) continue;
        const int empNo = static_cast<int>(emp.getInt(fld::EMPNO));
        if (only && std::find(only->begin(), only->end(), empNo) == only->end()) continue;
        emp.edit();
        emp.setBool(fld::EMPID_LK, false);
        emp.post();
        action.auditEmployee("Util", "Employment ID lock cleared", IdText(emp), "E", emp);
        cleared.push_back(empNo);
    }
    action.commit();
    return cleared;
}

// Employee numbers that are not found, or whose lock is already set, are skipped and not counted.
int LockEmploymentIds(xbase::Database& db, const std::vector<int>& empNos) {
    int count = 0;
    CompanyAction action(db);
    xbase::Cursor emp = action.cursor(tbl::Employee);
    for (int empNo : empNos) {
        if (!SeekEmployee(emp, empNo) || emp.getBool(fld::EMPID_LK)) continue;
        emp.edit();
        emp.setBool(fld::EMPID_LK, true);
        emp.post();
        action.auditEmployee("Util", "Employment ID locked", IdText(emp), "E", emp);
        ++count;
    }
    action.commit();
    return count;
}

// The second question is asked only when the first got Yes and anySuffix is set.
bool ConfirmClearEmploymentIdLocks(Prompter& prompter, bool anySuffix) {
    if (!prompter.yesNo(kClearLocksQuestion, kClearLocksCaption, true, PromptIcon::Warning))
        return false;
    return !anySuffix || prompter.yesNo(kClearDualLocksQuestion, kClearDualLocksCaption, true,
                                        PromptIcon::Warning);
}

// ---- the generation form's controller ------------------------------------------

EmploymentIdsController::EmploymentIdsController(xbase::Database& db,
                                                 std::filesystem::path companyFolder,
                                                 Prompter& prompter)
    : db_(db), folder_(std::move(companyFolder)), prompter_(prompter) {}

// Resets the counts each time, counting rows without a PPSN and rows whose PPSN has a suffix. The
// Clear Locks option is offered only when the ROS ShowOptions setting reads 1.
void EmploymentIdsController::load() {
    noPpsn_ = generated_ = dual_ = 0;
    clearLocksOffered_ = ReadOptSetting(folder_, "ShowOptions", "ROS") == 1;
    rows_ = LoadEmploymentIdRows(db_);
    for (const EmploymentIdRow& r : rows_) {
        if (r.ppsn.empty()) ++noPpsn_;
        if (HasPPSNSuffixXTZ(r.ppsn)) ++dual_;
    }
}

int EmploymentIdsController::changedCount() const {
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.updated; }));
}

// Read fresh from the first Account record on each call; empty when there is no Account record.
std::string EmploymentIdsController::prefix() const {
    xbase::Cursor acc = db_.cursor(tbl::Account);
    return acc.first() ? TrimBlanks(acc.getString(fld::COMP_ID)) : std::string();
}

// Upper-cases the text and keeps only letters, digits, "_" and "-"; for example "ab 1!" becomes
// "AB1". An unchanged prefix writes nothing, and with no Account record true is returned without
// storing anything.
bool EmploymentIdsController::setPrefix(std::string_view typed, std::string& cleaned) {
    cleaned.clear();
    for (char c : UpperAscii(typed))
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') cleaned += c;
    if (!IsValidEmpIdChars(cleaned)) {
        prompter_.information(kEmpIdPrefixMessage, "Prefix for Employment ID");
        return false;
    }
    if (cleaned == prefix()) return true;
    CompanyAction action(db_);
    xbase::Cursor acc = action.cursor(tbl::Account);
    if (!acc.first()) return true;
    const std::string old = TrimBlanks(acc.getString(fld::COMP_ID));
    acc.edit();
    acc.setString(fld::COMP_ID, cleaned);
    acc.post();
    action.audit("Edt", "Company ID Prefix " + cleaned, "was " + old, "G");
    action.commit();
    return true;
}

// A blank prefix goes ahead only after a Yes. Generate stays disabled after a run, while Update is
// enabled again.
void EmploymentIdsController::generate() {
    const std::string pre = prefix();
    if (pre.empty() &&
        !prompter_.yesNo("Company ID is blank - continue without this extra identifer?",
                         kEmpIdCaption))
        return;
    generateEnabled_ = false;
    updateEnabled_ = false;
    const EmploymentIdGeneration g =
        GenerateEmploymentIds(rows_, pre, [this](std::string_view p, std::string_view id, int n) {
            return IsUniquePPSNEmpID(db_, p, id, n);
        });
    generated_ += g.generated;
    updateEnabled_ = true;
    prompter_.information("Generation of Employment IDs Complete", kEmpIdCaption);
    if (!g.refused.empty()) {
        std::string list;
        // The refused employee numbers are joined with ", ", as in "12, 40".
        for (int n : g.refused) list += (list.empty() ? "" : ", ") + std::to_string(n);
        prompter_.warning("No free Employment ID within 8 characters for employee(s): " + list +
                              "\r\nShorten the Company ID prefix or assign these IDs by hand.",
                          kEmpIdCaption);
    }
    // The update is offered only when this run generated something and some row is still changed.
    if (g.generated > 0 && changedCount() > 0 &&
        prompter_.yesNo("Update Employee Records?", kEmpIdCaption))
        update();
}

// WriteEmploymentIds marks the written rows, so changedCount drops for them; the generated count
// starts over.
void EmploymentIdsController::update() {
    const int count = WriteEmploymentIds(db_, rows_);
    prompter_.information("Employee records updated: " + std::to_string(count), kEmpIdCaption);
    generated_ = 0;
}

void EmploymentIdsController::clearLocks() {
    const bool anySuffix = dual_ > 0;
    if (!ConfirmClearEmploymentIdLocks(prompter_, anySuffix)) return;
    // The rows in memory are unlocked only when the file had at least one lock cleared. noEdit is
    // then recomputed so that every row with a PPSN becomes editable.
    if (ClearEmploymentIdLocks(db_).empty()) return;
    for (EmploymentIdRow& r : rows_) {
        r.locked = false;
        r.noEdit = r.ppsn.empty();
    }
}

// A row index out of range is refused without a message; a noEdit row is refused with one.
bool EmploymentIdsController::canEdit(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    if (rows_[row].noEdit) {
        prompter_.information("Employment ID for this employee cannot be updated", kIdCaption);
        return false;
    }
    return true;
}

void EmploymentIdsController::applyEdit(int row, std::string_view newId) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    ApplyEditedEmploymentId(rows_[row], newId);
}

std::optional<EmploymentIdProblem> EmploymentIdsController::checkTyped(
    int row, std::string_view typed) const {
    // A row index out of range reports no problem.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return std::nullopt;
    return CheckTypedEmploymentId(typed, rows_[row], rows_,
                                  [this](std::string_view p, std::string_view id, int n) {
                                      return IsUniquePPSNEmpID(db_, p, id, n);
                                  });
}

// With nothing changed, the form closes without asking.
bool EmploymentIdsController::canClose() {
    if (changedCount() == 0) return true;
    return prompter_.yesNo("Close without updating Employee records?", kEmpIdCaption);
}

}  // namespace tv

/*
 * Gathers the current employees for the revenue service's employee list file, checks the company
 * details that go with it, writes the file and then locks the employment IDs that were sent.
 * LoadListOfEmployees skips ceased employees, flags dual employments and missing PPSNs, and
 * returns the rows in employee number order. ListOfEmployeesController keeps the rows, an edited
 * copy and a last-saved copy of the company details, and flags that link the steps. load comes
 * first. createFile stores any changed company details and writes the XML. updateEmployees or
 * close then lock the IDs of the rows submitted.
 */
#include "employees/list_of_employees.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "data/catalogue.h"
#include "data/company_action.h"
#include "data/data_root.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "employees/employment_ids.h"
#include "platform/typed_texts.h"
#include "platform/values/surname_order.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"
#include "rules/revenue_name_text.h"

namespace tv {

namespace {

std::string Text(const xbase::Cursor& c, std::string_view field) {
    return TrimBlanks(c.getString(field));
}

}  // namespace

std::vector<LoeRow> LoadListOfEmployees(xbase::Database& db) {
    std::vector<LoeRow> rows;
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByPpsn);
    for (bool ok = emp.first(); ok; ok = emp.next()) {
        if (emp.getBool(fld::CEASED)) continue;
        LoeRow r;
        r.ppsn = Text(emp, fld::RSINO);
        r.surname = Text(emp, fld::LNAME);
        r.forename = Text(emp, fld::FNAME);
        r.dob = emp.getDate(fld::DOB);
        r.empNo = static_cast<int>(emp.getInt(fld::EMPNO));
        // The reference is the number right-justified to 5 characters. The employment ID is cut to
        // its first 8 characters.
        r.empRefNum = RightJustify(std::to_string(r.empNo), 5);
        r.empId = LeftChars(Text(emp, fld::EMPL_ID), 8);
        r.start = emp.getDate(fld::STARTDATE);
        // The exclusion order counts only when the trimmed EXL_ORD is exactly "Y".
        r.exclusionOrder = Text(emp, fld::EXL_ORD) == "Y";
        r.director = emp.getBool(fld::DIRECTOR);
        r.locked = emp.getBool(fld::EMPID_LK);
        rows.push_back(std::move(r));
    }
    // The dual-employment check runs only when at least one PPSN carries the suffix that
    // HasPPSNSuffixXTZ tests.
    if (std::any_of(rows.begin(), rows.end(),
                    [](const LoeRow& r) { return HasPPSNSuffixXTZ(r.ppsn); }))
        CheckDualEmployments(rows);
    // This runs after the dual-employment check, so on a row with no PPSN the PPSN warning
    // replaces any warning that check set.
    for (LoeRow& r : rows)
        if (r.ppsn.empty()) r.warning = std::string(kLoePpsnRequired);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LoeRow& a, const LoeRow& b) { return a.empNo < b.empNo; });
    return rows;
}

// Sorts pointers rather than the rows, so the caller's order is untouched. Only rows whose PPSN
// has the tested suffix are considered. Each such row with a blank ID is warned. When the row
// sorted just before it shares the first 8 PPSN characters, only that earlier row is marked dual,
// and it is warned if both rows carry the same non-blank ID.
void CheckDualEmployments(std::vector<LoeRow>& rows) {
    std::vector<LoeRow*> byPpsn;
    for (LoeRow& r : rows) byPpsn.push_back(&r);
    std::stable_sort(byPpsn.begin(), byPpsn.end(),
                     [](const LoeRow* a, const LoeRow* b) { return a->ppsn < b->ppsn; });
    for (std::size_t i = 0; i < byPpsn.size(); ++i) {
        LoeRow& row = *byPpsn[i];
        if (!HasPPSNSuffixXTZ(row.ppsn)) continue;
        if (IsBlankText(row.empId)) row.warning = "Employment ID required";
        if (i == 0) continue;
        LoeRow& before = *byPpsn[i - 1];
        if (LeftChars(before.ppsn, 8) != LeftChars(row.ppsn, 8)) continue;
        before.dualEmployment = true;
        if (!IsBlankText(before.empId) && before.empId == row.empId)
            before.warning = "Employment IDs must be different";
    }
}

// Only the first ACCOUNT row is read. With none, every field stays empty, and LoeCompanyProblems
// then reports those fields.
LoeCompany ReadLoeCompany(xbase::Database& db) {
    LoeCompany c;
    xbase::Cursor acc = db.cursor(tbl::Account);
    if (!acc.first()) return c;
    c.regNo = UpperAscii(Text(acc, fld::EMPREGNO));
    c.name = Text(acc, fld::CONAME);
    c.addr1 = Text(acc, fld::ADDR1);
    c.addr2 = Text(acc, fld::ADDR2);
    c.addr3 = Text(acc, fld::ADDR3);
    c.phone = Text(acc, fld::PHONENO);
    c.contact = Text(acc, fld::CONTACTNAM);
    return c;
}

// Returns the names of the failing fields in a fixed order: registration number format, company
// name, first address line, phone. An empty result means the details may be used.
std::vector<std::string> LoeCompanyProblems(const LoeCompany& company) {
    std::vector<std::string> failing;
    if (!IsEmpRegNoFormat(TrimBlanks(company.regNo))) failing.emplace_back(fld::EMPREGNO);
    // Blank as the file writes them: a name of soft hyphens alone is none.
    if (IsBlankText(RevenueNameText(company.name))) failing.emplace_back(fld::CONAME);
    if (IsBlankText(RevenueNameText(company.addr1))) failing.emplace_back(fld::ADDR1);
    if (IsBlankText(company.phone)) failing.emplace_back(fld::PHONENO);
    return failing;
}

// A chosen output location is used only when it names an existing folder. Otherwise the year
// folder's Output is created if needed, with creation errors ignored.
std::filesystem::path ListOfEmployeesFolder(xbase::Database& db) {
    xbase::Cursor acc = db.cursor(tbl::Account);
    if (acc.first()) {
        const std::string chosen = Text(acc, fld::ROSOUTLOC);
        std::error_code ec;
        if (!chosen.empty() && std::filesystem::is_directory(chosen, ec)) return chosen;
    }
    const std::filesystem::path output = YearFolder() / "Output";
    std::error_code ec;
    std::filesystem::create_directories(output, ec);
    return output;
}

// Columns 0 to 12 follow the grid, and any other number gives empty text. Blank dates show as
// empty, and the exclusion dates show only when there is an exclusion order.
std::string LoeColumnText(const LoeRow& r, int column) {
    const auto dmy = [](Date d) { return d.isBlank() ? std::string() : d.toDmy(); };
    switch (column) {
        case 0:
            return r.ppsn;
        case 1:
            return LeftChars(r.surname, kLoeNameChars);
        case 2:
            return LeftChars(r.forename, kLoeNameChars);
        case 3:
            return dmy(r.dob);
        case 4:
            return r.empRefNum;
        case 5:
            return r.empId;
        case 6:
            return dmy(r.start);
        case 7:
            return r.exclusionOrder ? "1" : "0";
        case 8:
            return r.exclusionOrder ? dmy(r.exclusionStart) : std::string();
        case 9:
            return r.exclusionOrder ? dmy(r.exclusionEnd) : std::string();
        case 10:
            return r.director ? "1" : "0";
        case 11:
            return r.dualEmployment ? "Yes" : "";
        case 12:
            return r.warning;
        default:
            return {};
    }
}

ListOfEmployeesController::ListOfEmployeesController(xbase::Database& db, Prompter& prompter,
                                                     Clipboard clipboard)
    : db_(db), prompter_(prompter), clipboard_(std::move(clipboard)) {}

void ListOfEmployeesController::load() {
    folder_ = ListOfEmployeesFolder(db_);
    // checkCompany compares the edited company_ with saved_ to decide whether anything needs
    // writing.
    company_ = saved_ = ReadLoeCompany(db_);
    rows_ = LoadListOfEmployees(db_);
    if (rows_.empty()) prompter_.warning(kLoeNoEmployees);
}

// Uses the same condition as lockNotified, so this is the number of rows a lock would change.
int ListOfEmployeesController::firstSubmissionCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const LoeRow& r) {
        return !r.ppsn.empty() && !IsBlankText(r.empId) && !r.locked;
    }));
}

// Descending order is the surname order reversed, not a separate comparison. The forename and the
// number break ties.
void ListOfEmployeesController::sortBy(int column, bool ascending) {
    if (column == 1) {
        // Last names in the one order of surnames, as every list of
        // employees.
        SortBySurname(rows_, [](const LoeRow& r) {
            return MakeSurnameSortKey(r.surname, r.forename, r.empNo);
        });
        if (!ascending) std::reverse(rows_.begin(), rows_.end());
        return;
    }
    // Date columns compare by their toDtos text rather than the day-first display text, which
    // would not sort by year.
    const auto key = [column](const LoeRow& r) -> std::string {
        if (column == 3) return r.dob.toDtos();
        if (column == 6) return r.start.toDtos();
        if (column == 8) return r.exclusionStart.toDtos();
        if (column == 9) return r.exclusionEnd.toDtos();
        // Texts as the lists compare them; the number is right-aligned.
        return TextSortKey(LoeColumnText(r, column));
    };
    // The sort is stable, so rows with equal keys keep the order left by any earlier sort.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const LoeRow& a, const LoeRow& b) {
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
}

// Assumes the ACCOUNT table is in the catalogue. Each width comes from a case-insensitive match on
// the field name, and a field that is not found gets width 0. checkCompany treats a returned value
// as the refused field.
std::optional<std::string> ListOfEmployeesController::settleTypedTexts() {
    const CatalogueTable& account = *FindCatalogueTable(tbl::Account);
    TypedTexts typed;
    for (auto [field, text, label] : {std::tuple<std::string_view, std::string*, std::string_view>{
                                          fld::CONTACTNAM, &company_.contact, "Contact Name"},
                                      {fld::PHONENO, &company_.phone, "Phone Number"},
                                      {fld::CONAME, &company_.name, "Company Name"},
                                      {fld::ADDR1, &company_.addr1, "Address line 1"},
                                      {fld::ADDR2, &company_.addr2, "Address line 2"},
                                      {fld::ADDR3, &company_.addr3, "Address line 3"}}) {
        std::size_t width = 0;
        for (const CatalogueField& f : account.fields)
            if (SameNameIgnoringCase(f.name, field)) width = static_cast<std::size_t>(f.length);
        typed.add(field, *text, width, label);
    }
    return SettleTypedTexts(typed, prompter_);
}

std::vector<std::string> ListOfEmployeesController::checkCompany() {
    // Normalising first means both the checks and the comparison with saved_ see the trimmed
    // upper-case registration number.
    company_.regNo = UpperAscii(TrimBlanks(company_.regNo));
    std::vector<std::string> failing = LoeCompanyProblems(company_);
    const auto same = [](const LoeCompany& a, const LoeCompany& b) {
        return a.regNo == b.regNo && a.name == b.name && a.addr1 == b.addr1 && a.addr2 == b.addr2 &&
               a.addr3 == b.addr3 && a.phone == b.phone && a.contact == b.contact;
    };
    refusedField_.clear();
    // refusedField_ is cleared first, so it reflects only this call. Nothing is written when a
    // check fails or when nothing differs from the last save.
    if (!failing.empty() || same(company_, saved_)) return failing;
    if (auto refused = settleTypedTexts()) {
        refusedField_ = *refused;
        return {*refused};
    }
    {
        CompanyAction action(db_);
        xbase::Cursor acc = action.cursor(tbl::Account);
        // With no ACCOUNT row the method returns before saved_ is updated or the message is shown.
        if (!acc.first()) return failing;
        acc.edit();
        acc.setString(fld::EMPREGNO, company_.regNo);
        acc.setString(fld::CONAME, company_.name);
        acc.setString(fld::ADDR1, company_.addr1);
        acc.setString(fld::ADDR2, company_.addr2);
        acc.setString(fld::ADDR3, company_.addr3);
        acc.setString(fld::PHONENO, company_.phone);
        acc.setString(fld::CONTACTNAM, company_.contact);
        acc.post();
        action.audit("Edt", "Company details", "List of Employees", "G");
        action.commit();
    }
    // saved_ follows only a committed write, so a later call with no further edits skips the
    // write.
    saved_ = company_;
    prompter_.information("Company data updated");
    return failing;
}

bool ListOfEmployeesController::createFile() {
    // checkCompany always runs first, so changed company details may be stored even when a missing
    // PPSN then blocks the file.
    const bool missingPpsn =
        std::any_of(rows_.begin(), rows_.end(), [](const LoeRow& r) { return r.ppsn.empty(); });
    if (!checkCompany().empty() || missingPpsn) {
        prompter_.information(kLoeIncomplete);
        return false;
    }
    if (rows_.empty()) {
        // The revenue service's schema needs at least one employee.
        prompter_.warning(kLoeNoEmployees);
        return false;
    }
    const auto file = prompter_.saveFileName("XML Employee List  for ROS", folder_,
                                             "EmployeeList.xml", "XML files (*.xml)");
    if (!file) return false;
    std::filesystem::path target = *file;
    // ".xml" is added only when the name has no extension at all; "list.txt" keeps its own.
    if (!target.has_extension()) target += ".xml";
    if (const auto problem = WriteListOfEmployeesFile(target, company_, rows_)) {
        // fileWritten_ stays false here, so neither updateEmployees nor close will lock any ID.
        prompter_.error(*problem + "\r\n\r\nNo employment IDs will be locked.",
                        "List of Employees not created");
        return false;
    }
    fileWritten_ = true;
    lastFile_ = target;
    std::string folderText = target.parent_path().string();
    if (!folderText.empty() && folderText.back() != '/') folderText += '/';
    if (clipboard_) clipboard_(folderText);
    prompter_.information("Successfully Created : " + target.string() +
                          "\r\n\r\nFile Location has been Copied to the clipboard.\r\n\r\nUse "
                          "Paste or Ctrl-V to copy this when required in ROS.");
    // Updating is offered only while no locks were set in this session and at least one row still
    // qualifies.
    updateEnabled_ = !locksSet_ && firstSubmissionCount() > 0;
    return true;
}

// Marks the chosen rows as locked in memory too, so a later count or a second call does not pick
// them again. Returns what LockEmploymentIds reports.
int ListOfEmployeesController::lockNotified() {
    std::vector<int> empNos;
    for (const LoeRow& r : rows_)
        if (!r.locked && !IsBlankText(r.empId) && !r.ppsn.empty()) empNos.push_back(r.empNo);
    const int count = LockEmploymentIds(db_, empNos);
    for (LoeRow& r : rows_)
        if (std::find(empNos.begin(), empNos.end(), r.empNo) != empNos.end()) r.locked = true;
    locksSet_ = true;
    updateEnabled_ = false;
    return count;
}

void ListOfEmployeesController::updateEmployees() {
    // May run more than once; rows already locked are left out each time.
    if (!fileWritten_) return;  // nothing was notified
    const int count = lockNotified();
    prompter_.information(count > 0 ? "Employee Records Updated: " + std::to_string(count)
                                    : std::string("No Employee Records Updated"),
                          "Employee IDs Submitted to Revenue");
}

void ListOfEmployeesController::close() {
    // The question is asked only when a file was written and no locks were set in this session.
    // Answering no leaves the IDs unlocked.
    if (fileWritten_ && !locksSet_ &&
        prompter_.yesNo("Lock Employee IDs for Employee Records Submitted?",
                        "Employment IDs Submitted to Revenue"))
        lockNotified();
}

}  // namespace tv

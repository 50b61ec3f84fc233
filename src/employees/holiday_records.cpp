/*
 * Handles one employee's holiday and leave records: loads them in date order, starts new ones
 * dated within the tax year, checks their types, and stores or deletes each with an audit row. The
 * multiple holiday update lists employees by surname, counts those who already have a holiday on
 * the chosen date, asks to replace them, then writes one record per selected employee in a single
 * action. It also keeps each employee's 8% holiday summary and sums hours worked from GROSS.
 * LoadRows and StoreRow are shared by both record kinds, with lambdas adding each table's own
 * fields. New record ids come from NextRecordId.
 */
#include "employees/holiday_records.h"

#include "data/company_action.h"
#include "data/employees_by_surname.h"
#include "data/null_init.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/typed_texts.h"
#include "platform/values/text.h"
#include "rules/pay_periods.h"

namespace tv {

namespace {

// The RECID order of the tables whose rows carry a record id (HOLS, LEAVE,
// DISCIP).
std::string_view RecordIdTag(std::string_view table) {
    // Any table other than Hols or Leave gets the DISCIP order.
    if (table == tbl::Hols) return tag::HolsByRecord;
    if (table == tbl::Leave) return tag::LeaveByRecord;
    return tag::DiscipByRecord;
}

// The employee's rows in date order: `byDate` is the table's employee and
// date key for the employee alone.
template <typename Record, typename Read>
std::vector<Record> LoadRows(xbase::Database& db, std::string_view table, const TagKey& byDate,
                             int empNo, Read read) {
    // ScopeBy limits the cursor to the employee, and the loop also stops at eof. recNo is kept so
    // that a later store or delete reaches the same physical record. The read lambda fills the
    // fields only that table has.
    std::vector<Record> rows;
    xbase::Cursor c = db.cursor(table);
    ScopeBy(c, byDate);
    for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) {
        Record r;
        r.recNo = c.recNo();
        r.recId = static_cast<int>(c.getInt(fld::RECID));
        r.empNo = empNo;
        r.date = c.getDate(fld::DATE);
        r.hours = c.getMoney(fld::HOURS);
        r.days = c.getMoney(fld::DAYS);
        r.paid = TrimBlanks(c.getString(fld::PAID));
        read(c, r);
        rows.push_back(std::move(r));
    }
    return rows;
}

template <typename Record>
void PositionForStore(xbase::Database& db, xbase::Cursor& c, std::string_view table, Record& r) {
    // recNo 0 marks a new record: it takes the next id, is appended, and gets RECID and EMPNO. An
    // existing record is reached by its record number and throws NotFound when that is gone. RECID
    // and EMPNO are not rewritten on edit, while the shared fields are set in both cases.
    if (r.recNo == 0) {
        r.recId = NextRecordId(db, table);
        c.append();
        c.setInt(fld::RECID, r.recId);
        c.setInt(fld::EMPNO, r.empNo);
    } else {
        if (!c.go(r.recNo)) throw xbase::XbaseError(xbase::ErrorCode::NotFound, "record has gone");
        c.edit();
    }
    c.setDate(fld::DATE, r.date);
    c.setMoney(fld::HOURS, r.hours);
    c.setMoney(fld::DAYS, r.days);
    c.setString(fld::PAID, r.paid);
}

// Adds or changes a record in one write group with its audit row; the
// record takes its stored number and id only once the group committed.
template <typename Record, typename Write>
void StoreRow(xbase::Database& db, std::string_view table, std::string_view what, Record& r,
              std::string_view employeeName, Write write) {
    // Works on a copy, so r is left unchanged if anything throws before commit returns. The audit
    // detail is the employee name followed by the record's date.
    CompanyAction action(db);
    xbase::Cursor c = action.cursor(table);
    const bool adding = r.recNo == 0;
    Record stored = r;
    PositionForStore(db, c, table, stored);
    write(c, stored);
    c.post();
    stored.recNo = c.recNo();
    action.audit(adding ? "Add" : "Edt", what,
                 std::string(employeeName) + " " + stored.date.toDmy(), "E");
    action.commit();
    r = stored;
}

std::string DayWord(Money days) {
    // Only exactly one day reads " Day"; 0, 0.5 and 2 all read " Days".
    return days == Money::fromEuros(1) ? " Day" : " Days";
}

std::string DaysText(Money days) {
    std::string s = days.toString(2);
    // "1.00" reads as 1, "0.50" as 0.5.
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        const bool point = s.back() == '.';
        s.pop_back();
        if (point) break;
    }
    return s;
}

}  // namespace

void DeleteEmployeeRecordRow(xbase::Database& db, std::string_view table, std::uint32_t recNo,
                             std::string_view what, std::string_view detail) {
    CompanyAction action(db);
    xbase::Cursor c = action.cursor(table);
    // When the record number is gone, nothing is deleted, but the audit row is still written and
    // committed.
    if (c.go(recNo)) c.deleteRecord();
    action.audit("Del", what, detail, "E");
    action.commit();
}

// Deleted rows are included, so a deleted record's id is not handed out again. An empty table
// gives 1.
int NextRecordId(xbase::Database& db, std::string_view table) {
    xbase::Cursor c = db.cursor(table);
    c.setShowDeleted(true);
    c.setTag(RecordIdTag(table));
    if (!c.last() || c.recNo() == 0) return 1;
    return static_cast<int>(c.getInt(fld::RECID)) + 1;
}

std::string HolidayTypeText(std::string_view t) {
    // Any other code, blank included, reads "Not Specified".
    return t == "A" ? "Annual Leave" : t == "B" ? "Bank Holiday" : "Not Specified";
}

std::string LeaveTypeText(std::string_view t) {
    // Any code other than S or M reads "Other", so "O" and blank both do.
    return t == "S" ? "Illness" : t == "M" ? "Maternity/Paternity" : "Other";
}

std::vector<HolidayRecord> LoadHolidays(xbase::Database& db, int empNo) {
    return LoadRows<HolidayRecord>(db, tbl::Hols, key::HolsByEmployeeDate(empNo), empNo,
                                   [](const xbase::Cursor& c, HolidayRecord& r) {
                                       r.comments = c.getString(fld::COMMENTS);
                                       r.holType = TrimBlanks(c.getString(fld::HOLTYPE));
                                   });
}

std::vector<LeaveRecord> LoadLeave(xbase::Database& db, int empNo) {
    return LoadRows<LeaveRecord>(db, tbl::Leave, key::LeaveByEmployeeDate(empNo), empNo,
                                 [](const xbase::Cursor& c, LeaveRecord& r) {
                                     r.reason = c.getString(fld::REASON);
                                     r.cert = c.getBool(fld::CERT);
                                     r.lvType = TrimBlanks(c.getString(fld::LVTYPE));
                                 });
}

// Only the employee and date are set; the date is today clamped to the tax year, and every other
// field keeps its default.
HolidayRecord NewHoliday(int empNo, Date today) {
    HolidayRecord r;
    r.empNo = empNo;
    r.date = ClampToTaxYear(today);
    return r;
}

LeaveRecord NewLeave(int empNo, Date today) {
    LeaveRecord r;
    r.empNo = empNo;
    r.date = ClampToTaxYear(today);
    return r;
}

// The type is checked before Paid, so only the first missing choice is reported. The field name in
// the problem says which control it concerns.
std::optional<EmployeeProblem> CheckHoliday(const HolidayRecord& r) {
    if (r.holType != "A" && r.holType != "B")
        return EmployeeProblem{std::string(fld::HOLTYPE), "Holiday Type must be selected", "",
                               PromptIcon::Warning};
    if (r.paid != "Y" && r.paid != "N")
        return EmployeeProblem{std::string(fld::PAID), "Paid/UnPaid must be selected", "",
                               PromptIcon::Warning};
    return std::nullopt;
}

std::optional<EmployeeProblem> CheckLeave(const LeaveRecord& r) {
    if (r.lvType != "S" && r.lvType != "M" && r.lvType != "O")
        return EmployeeProblem{std::string(fld::LVTYPE), "Leave Type must be selected", "",
                               PromptIcon::Warning};
    if (r.paid != "Y" && r.paid != "N")
        return EmployeeProblem{std::string(fld::PAID), "Paid/Unpaid must be selected", "",
                               PromptIcon::Warning};
    return std::nullopt;
}

// On return, r holds the stored record number and id.
void StoreHoliday(xbase::Database& db, HolidayRecord& r, std::string_view employeeName) {
    StoreRow(db, tbl::Hols, "Holiday Record", r, employeeName,
             [](xbase::Cursor& c, const HolidayRecord& h) {
                 c.setString(fld::COMMENTS, h.comments);
                 c.setString(fld::HOLTYPE, h.holType);
             });
}

void DeleteHoliday(xbase::Database& db, const HolidayRecord& r, std::string_view employeeName) {
    DeleteEmployeeRecordRow(db, tbl::Hols, r.recNo, "Holiday Record",
                            std::string(employeeName) + " " + r.date.toDmy());
}

void StoreLeave(xbase::Database& db, LeaveRecord& r, std::string_view employeeName) {
    StoreRow(db, tbl::Leave, "Leave Record", r, employeeName,
             [](xbase::Cursor& c, const LeaveRecord& l) {
                 c.setString(fld::REASON, l.reason);
                 c.setBool(fld::CERT, l.cert);
                 c.setString(fld::LVTYPE, l.lvType);
             });
}

void DeleteLeave(xbase::Database& db, const LeaveRecord& r, std::string_view employeeName) {
    DeleteEmployeeRecordRow(db, tbl::Leave, r.recNo, "Leave Record",
                            std::string(employeeName) + " " + r.date.toDmy());
}

std::string DeleteHolidayQuestion(const HolidayRecord& r) {
    return "Delete Holiday: " + r.date.toDmy() + " - " + DaysText(r.days) + DayWord(r.days) + " ?";
}

std::string DeleteLeaveQuestion(const LeaveRecord& r) {
    return "Delete Leave: " + r.date.toDmy() + " - " + DaysText(r.days) + DayWord(r.days) + " ?";
}

// Every employee starts selected. Records are appended in surname order, skipping any record
// number that cannot be reached, and the list is then sorted by mfLName.
void FillMultipleHolidayList(xbase::Database& db, ClientDataSet& list) {
    list.clearFields();
    list.addField({"mfSelect", ClientFieldType::Boolean, 0, 0, "Select"});
    list.addField({"EmplNo", ClientFieldType::Integer, 0, 0, "Emp No"});
    list.addField({"mfLName", ClientFieldType::String, 25, 0, "Last Name"});
    list.addField({"mfFName", ClientFieldType::String, 25, 0, "First Name"});
    list.addField({"mfPPSN", ClientFieldType::String, 9, 0, "PPSN"});
    list.addField({"mfDept", ClientFieldType::String, 15, 0, "Department"});
    list.createDataSet();
    xbase::Cursor emp = db.cursor(tbl::Employee);
    for (std::uint32_t record : EmployeeRecordsBySurname(db))
        if (emp.go(record))
            list.appendRow({true, emp.getInt(fld::EMPNO), emp.getString(fld::LNAME),
                            emp.getString(fld::FNAME), emp.getString(fld::RSINO),
                            emp.getString(fld::DEPT)});
    SortClientDataSetByField(list, "mfLName");
}

// A row counts only when mfSelect holds a true bool and EmplNo holds an integer; rows holding
// other value kinds are skipped.
std::vector<int> SelectedHolidayEmployees(const ClientDataSet& list) {
    std::vector<int> numbers;
    for (int row = 0; row < list.rowCount(); ++row) {
        const bool* on = std::get_if<bool>(&list.value(row, "mfSelect"));
        const auto* n = std::get_if<std::int64_t>(&list.value(row, "EmplNo"));
        if (on && *on && n) numbers.push_back(static_cast<int>(*n));
    }
    return numbers;
}

std::string DeleteSickLeaveQuestion(const LeaveRecord& r) {
    return "Delete Sick Leave Record for " + r.date.toDmy() + " ?";
}

// Counts employees with a holiday record on exactly that date, by seeking the employee and date
// key; a number listed twice is counted twice.
int CountHolidaysOn(xbase::Database& db, const std::vector<int>& empNos, Date date) {
    xbase::Cursor c = db.cursor(tbl::Hols);
    c.setTag(tag::HolsByEmployeeDate);
    int n = 0;
    for (int empNo : empNos)
        if (c.seek(key::HolsByEmployeeDate(empNo, date).key)) ++n;
    return n;
}

// An empty list writes nothing, not even an audit row. A record already on that date is
// overwritten; otherwise a record is appended, taking consecutive RECIDs from the one NextRecordId
// read before the loop. The count covers both kinds, and one audit row records the date and that
// count.
int ApplyMultipleHoliday(xbase::Database& db, const std::vector<int>& empNos,
                         const MultipleHoliday& h) {
    if (empNos.empty()) return 0;
    CompanyAction action(db);
    xbase::Cursor c = action.cursor(tbl::Hols);
    c.setTag(tag::HolsByEmployeeDate);
    int nextId = NextRecordId(db, tbl::Hols);
    int written = 0;
    for (int empNo : empNos) {
        if (c.seek(key::HolsByEmployeeDate(empNo, h.date).key)) {
            c.edit();
        } else {
            c.append();
            c.setInt(fld::RECID, nextId++);
            c.setInt(fld::EMPNO, empNo);
            c.setDate(fld::DATE, h.date);
        }
        c.setString(fld::PAID, h.paid);
        c.setString(fld::HOLTYPE, h.holType);
        c.setMoney(fld::HOURS, h.hours);
        c.setMoney(fld::DAYS, h.days);
        c.setString(fld::COMMENTS, h.comments);
        c.post();
        ++written;
    }
    action.audit("Add", "Multiple Holiday Update", h.date.toDmy() + " : " + std::to_string(written),
                 "E");
    action.commit();
    return written;
}

// Example: count 1 gives "1 employee already has a holiday record dated …" and "Replace that
// record?"; count 3 gives "3 employees already have …" and "Replace these 3 records?".
std::string ReplaceHolidaysQuestion(int count, Date date) {
    return std::to_string(count) +
           (count == 1 ? " employee already has" : " employees already have") +
           " a holiday record dated " + date.toDmy() + ".\r\nReplace " +
           (count == 1 ? "that record" : "these " + std::to_string(count) + " records") + "?";
}

// The comment is settled against the width of the HOLS COMMENTS field. The caller goes on only
// when this returns true.
bool SettleHolidayTexts(HolidayRecord& r, Prompter& prompter) {
    TypedTexts typed;
    typed.add(fld::COMMENTS, r.comments, TextFieldWidth(tbl::Hols, fld::COMMENTS), "Comment");
    return !SettleTypedTexts(typed, prompter);
}

bool SettleLeaveTexts(LeaveRecord& r, Prompter& prompter) {
    TypedTexts typed;
    typed.add(fld::REASON, r.reason, TextFieldWidth(tbl::Leave, fld::REASON), "Reason");
    return !SettleTypedTexts(typed, prompter);
}

// The order of steps is: settle the comment, check the types through a probe record (since
// CheckHoliday takes a HolidayRecord), ask about zero days or hours for paid holidays, then ask
// about replacing existing records. The empty-selection test comes after the first three steps.
// Every No or failed check returns 0 with nothing written.
int UpdateMultipleHolidays(xbase::Database& db, const std::vector<int>& empNos,
                           const MultipleHoliday& typed, Prompter& prompter) {
    MultipleHoliday h = typed;
    {
        HolidayRecord comment;
        comment.comments = h.comments;
        if (!SettleHolidayTexts(comment, prompter)) return 0;
        h.comments = comment.comments;
    }
    HolidayRecord probe;
    probe.holType = h.holType;
    probe.paid = h.paid;
    if (auto p = CheckHoliday(probe)) {
        ShowEmployeeProblem(prompter, *p);
        return 0;
    }
    if (h.paid == "Y") {
        // Both questions can appear one after the other, and No to either stops the update.
        if (h.days == Money() && !prompter.yesNo("Create Holiday records for zero days?", "", true))
            return 0;
        if (h.hours == Money() &&
            !prompter.yesNo("Create Holiday records for zero hours?", "", true))
            return 0;
    }
    if (empNos.empty()) return 0;
    // An employee has one holiday record per date here: say what goes.
    const int existing = CountHolidaysOn(db, empNos, h.date);
    if (existing > 0 &&
        !prompter.yesNo(ReplaceHolidaysQuestion(existing, h.date), "Multiple Holiday Update", true))
        return 0;
    const int written = ApplyMultipleHoliday(db, empNos, h);
    if (written > 0) prompter.information("Employee Records updated : " + std::to_string(written));
    return written;
}

// When no summary row exists, the defaults come back with stored false.
HolidaySummary LoadHolidaySummary(xbase::Database& db, int empNo) {
    HolidaySummary s;
    xbase::Cursor c = db.cursor(tbl::HolSumm);
    if (!SeekBy(c, key::HolSummByEmployee(empNo))) return s;
    s.stored = true;
    s.notYetPaid = c.getMoney(fld::HRS_WNYP);
    s.otherHours = c.getMoney(fld::OTH_HRS);
    s.eightPercent = c.getMoney(fld::EIGHTPC);
    s.hoursPerDay = c.getMoney(fld::HRS_PD);
    return s;
}

// Creates a blank summary row when none exists, zeroing its null fields after the post and
// auditing the addition. The values returned stay the defaults, with stored set true.
HolidaySummary OpenHolidaySummary(xbase::Database& db, int empNo, std::string_view employeeName) {
    HolidaySummary s = LoadHolidaySummary(db, empNo);
    if (s.stored) return s;
    CompanyAction action(db);
    xbase::Cursor c = action.cursor(tbl::HolSumm);
    c.append();
    c.setInt(fld::EMPNO, empNo);
    c.post();
    ZeroNullFields(c);
    action.audit("Add", "Holidays by 8% Rule", employeeName, "E");
    action.commit();
    s.stored = true;
    return s;
}

// Updates the employee's summary row, or appends one when none is found, and audits it as an edit
// either way.
void StoreHolidaySummary(xbase::Database& db, int empNo, const HolidaySummary& s,
                         std::string_view employeeName) {
    CompanyAction action(db);
    xbase::Cursor c = action.cursor(tbl::HolSumm);
    if (SeekBy(c, key::HolSummByEmployee(empNo))) {
        c.edit();
    } else {
        c.append();
        c.setInt(fld::EMPNO, empNo);
    }
    c.setMoney(fld::HRS_WNYP, s.notYetPaid);
    c.setMoney(fld::OTH_HRS, s.otherHours);
    c.setMoney(fld::EIGHTPC, s.eightPercent);
    c.setMoney(fld::HRS_PD, s.hoursPerDay);
    c.post();
    ZeroNullFields(c);
    action.audit("Edt", "Holidays by 8% Rule", employeeName, "E");
    action.commit();
}

Money HoursWorkedThisYear(xbase::Database& db, int empNo, int lastProcessed) {
    // A lastProcessed below 1 gives zero hours. Otherwise the scope runs from week 1 with "01" to
    // lastProcessed with "99" in the key's last part, and every GROSS row in that range adds its
    // HOURS.
    if (lastProcessed < 1) return Money();
    xbase::Cursor c = db.cursor(tbl::Gross);
    c.setTag(tag::GrossByEmployeeWeek);
    c.setScope(key::GrossByEmployeeWeek(empNo, 1, "01").key,
               key::GrossByEmployeeWeek(empNo, lastProcessed, "99").key);
    Money total;
    for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) total += c.getMoney(fld::HOURS);
    return total;
}

}  // namespace tv

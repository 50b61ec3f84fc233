/*
 * Drives the time-sheet screen of one pay run. It loads every employee of the run's interval into
 * entries_, with list flags and previews, and shows those matching the ceased filter through
 * listed_. The selected row's sheets of the period and the chosen sheet's lines are held in
 * sheets_ and lines_. Every change builds a new sheet and lines, recomputes totals and the
 * preview, checks them, writes them through WriteSheets, and only then updates the cached sheet,
 * the entry's flags and the list row. loadEmployeeList must run before rows are used, and a sheet
 * must be in editing_ (added or edited) before its lines or details can be written.
 */
#include "payrun/timesheet_controller.h"

#include <algorithm>

#include "calc/net_to_gross.h"
#include "calc/sheet_input.h"
#include "data/catalogue.h"
#include "data/company_action.h"
#include "data/table_names.h"
#include "payrun/run_period.h"
#include "payrun/sheet_figures.h"
#include "platform/prompts.h"
#include "platform/values/stored_number.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/pay_interval.h"

namespace tv {

namespace {

// Used both for the question and for the result message of clearAllSheets.
constexpr std::string_view kClearAllCaption = "Clear All Time Sheets";

// Copies just the fields DeriveListFlags and NextPayNdx read.
std::vector<PeriodSheet> PeriodSheetsOf(const std::vector<StoredSheet>& sheets) {
    std::vector<PeriodSheet> out;
    for (const StoredSheet& s : sheets)
        out.push_back({s.payNdx, s.processed, s.inclHols, s.holPers, s.cNetPay, s.cActPay});
    return out;
}

}  // namespace

// Pay rates are read once here, and every line lookup goes through rates_.
TimeSheetController::TimeSheetController(xbase::Database& db, PayRunSpec run, Prompter& prompter)
    : db_(db), prompter_(prompter), run_(run), rates_(ReadPayRates(db)) {
    list_.addField({std::string(fld::EMPNO), ClientFieldType::Integer, 0, 0, "Emp No"});
    list_.addField({std::string(fld::LNAME), ClientFieldType::String, 30, 0, "Last Name"});
    list_.addField({std::string(fld::FNAME), ClientFieldType::String, 30, 0, "First Name"});
    // "ClcNetPay" and "ClcActPay" are the names updateListRow writes to, so they must stay in
    // step.
    list_.addField({"ClcNetPay", ClientFieldType::Number, 0, 2, "Net Pay"});
    list_.addField({"ClcActPay", ClientFieldType::Number, 0, 2, "Actual Pay"});
    list_.addField({std::string(fld::RPN_Num), ClientFieldType::String, 3, 0, "RPN No."});
    // The data set is created after all fields are added. appendRow in fillList gives the values
    // in this same column order.
    list_.createDataSet();
}

std::string TimeSheetController::intervalLetter() const {
    return std::string(IntervalLetter(run_.interval));
}

std::string TimeSheetController::runDescription() const {
    return RunDescription(run_.interval, run_.taxWeek, run_.taxMonth);
}

int TimeSheetController::holidayPeriodsLeft() const {
    return HolidayPeriodsLeft(run_.interval, run_.taxWeek, run_.taxMonth);
}

// True in tax week 53 for any interval other than 2.
bool TimeSheetController::week53Run() const {
    return run_.interval != 2 && run_.taxWeek == 53;
}

// ---------------------------------------------------------------- the list

TimeSheetController::Entry TimeSheetController::loadEntry(const RunEmployee& e,
                                                          SheetReader& reader) const {
    Entry entry;
    entry.employee = e;
    const std::vector<StoredSheet> sheets = reader.periodSheets(e.empNo, run_.taxWeek);
    // Payment keys are read only when LASTPROC reaches the run's week, the only case in which
    // DeriveListFlags looks at them.
    const int lastMain =
        e.lastProc >= run_.taxWeek ? LastMainPaymentWeek(reader.paymentKeys(e.empNo)) : 0;
    entry.flags = DeriveListFlags(e.lastProc, run_.taxWeek, lastMain, PeriodSheetsOf(sheets));
    // DeriveListFlags has already added up the unprocessed sheets. Processed ones are added here,
    // so the list shows the whole period: processed net 300 plus unprocessed 120 shows 420, while
    // netPayDisp keeps 300.
    for (const StoredSheet& s : sheets)
        if (s.processed) {
            entry.netPayDisp += s.cNetPay;
            entry.actualPayDisp += s.cActPay;
            entry.mainProcessed = entry.mainProcessed || s.payNdx == "01";
        }
    entry.flags.clcNetPay += entry.netPayDisp;
    entry.flags.clcActPay += entry.actualPayDisp;
    // The conflict check comes last because ApplyConflict turns off every permission
    // DeriveListFlags granted.
    entry.conflict = CheckOtherFrequencyPayments(
        run_.interval, run_.taxWeek, run_.taxMonth,
        reader.paymentsInWeeks(e.empNo, OtherFrequencyWindow(run_.taxWeek, run_.taxMonth)));
    ApplyConflict(entry.conflict, entry.flags);
    return entry;
}

void TimeSheetController::loadEmployeeList() {
    entries_.clear();
    // One reader serves every employee of the run.
    SheetReader reader(db_);
    for (const RunEmployee& e : ReadRunEmployees(db_, IntervalLetter(run_.interval)))
        entries_.push_back(loadEntry(e, reader));
    fillList();
}

void TimeSheetController::fillList() {
    list_.emptyDataSet();
    // listed_ maps each list row to its index in entries_, and only employees matching the ceased
    // filter get a row.
    listed_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& en = entries_[i];
        if (en.employee.ceased != ceasedRun_) continue;
        listed_.push_back(static_cast<int>(i));
        list_.appendRow({std::int64_t(en.employee.empNo), en.employee.lName, en.employee.fName,
                         en.flags.clcNetPay, en.flags.clcActPay, en.employee.rpnNum});
    }
    // The list was refilled, so the old row index may now name another employee. Resetting it
    // first means selectRow starts with no current entry.
    currentRow_ = -1;
    selectRow(listed_.empty() ? -1 : 0);
}

void TimeSheetController::setCeasedRun(bool ceased) {
    // The notice is shown each time the ceased run is switched on, before the list is refilled for
    // it.
    if (ceased)
        prompter_.information(
            "An RPN must be requested for each ceased employee before processing a "
            "post-cessation payment.",
            "Payments to Ceased Employees");
    ceasedRun_ = ceased;
    fillList();
}

// The entry is found by the EMPNO cell of the current row, searched in entries_. It is null when
// the row is out of range or the cell holds no integer.
TimeSheetController::Entry* TimeSheetController::currentEntry() {
    if (currentRow_ < 0 || currentRow_ >= list_.rowCount()) return nullptr;
    const auto* no = std::get_if<std::int64_t>(&list_.value(currentRow_, fld::EMPNO));
    if (!no) return nullptr;
    for (Entry& e : entries_)
        if (e.employee.empNo == *no) return &e;
    return nullptr;
}

const TimeSheetController::Entry* TimeSheetController::currentEntry() const {
    // The const version shares the lookup of the non-const one.
    return const_cast<TimeSheetController*>(this)->currentEntry();
}

const RunEmployee* TimeSheetController::currentEmployee() const {
    const Entry* e = currentEntry();
    return e ? &e->employee : nullptr;
}

ListFlags TimeSheetController::currentFlags() const {
    const Entry* e = currentEntry();
    return e ? e->flags : ListFlags{};
}

std::string TimeSheetController::warnFreqText() const {
    const Entry* e = currentEntry();
    return e ? e->conflict.warnFreqText : std::string();
}

void TimeSheetController::selectRow(int row) {
    // A new sheet that was never written is dropped before another employee is shown.
    if (editing_) discardUnsavedSheet();
    editing_ = false;
    // Any row outside the list gives -1, so no entry, no sheets and no lines.
    currentRow_ = row >= 0 && row < list_.rowCount() ? row : -1;
    sheets_.clear();
    lines_.clear();
    currentSheet_ = -1;
    const Entry* e = currentEntry();
    if (!e) return;
    // Sheets are always read again from the database, and the first one is selected.
    sheets_ = ReadPeriodSheets(db_, e->employee.empNo, run_.taxWeek);
    if (!sheets_.empty()) selectSheet(0);
}

void TimeSheetController::updateListRow() {
    Entry* e = currentEntry();
    if (!e) return;
    list_.setValue(currentRow_, "ClcNetPay", e->flags.clcNetPay);
    list_.setValue(currentRow_, "ClcActPay", e->flags.clcActPay);
}

// An open unprocessed sheet blocks adding another main or supplementary sheet until it is
// processed or cleared.
void TimeSheetController::setTimeSheetOpen() {
    Entry* e = currentEntry();
    if (!e) return;
    e->flags.timeSheetOpen = true;
    e->flags.okAddPrim = false;
    e->flags.okAddSupp = false;
}

// -------------------------------------------------------------- the sheets

void TimeSheetController::selectSheet(int index) {
    // An index outside sheets_ is ignored.
    if (index < 0 || index >= static_cast<int>(sheets_.size())) return;
    // Switching to another sheet discards a new unsaved one. discardUnsavedSheet clears editing_
    // before its own selectSheet(0), so that nested call does not discard again.
    if (editing_ && currentSheet_ != index) discardUnsavedSheet();
    editing_ = false;
    currentSheet_ = index;
    const StoredSheet& s = sheets_[std::size_t(index)];
    // Only a stored sheet (nonzero recNo) has lines to read, and a new one starts empty.
    lines_ = s.recNo ? ReadSheetLines(db_, s.empNo, s.week, s.payNdx) : std::vector<PayLine>{};
    const Entry* e = currentEntry();
    // Showing an unprocessed stored sheet marks the employee's time sheet as open.
    if (e && !s.payNdx.empty() && !s.processed && !e->flags.timeSheetOpen) setTimeSheetOpen();
}

const StoredSheet* TimeSheetController::currentSheet() const {
    if (currentSheet_ < 0 || currentSheet_ >= static_cast<int>(sheets_.size())) return nullptr;
    return &sheets_[std::size_t(currentSheet_)];
}

// The sheet must be unprocessed and the employee updatable. A supplementary sheet also needs the
// time sheet to be open, while the main sheet "01" does not.
bool TimeSheetController::sheetEditable() const {
    const Entry* e = currentEntry();
    const StoredSheet* s = currentSheet();
    if (!e || !s || !e->flags.okToUpdate || s->processed) return false;
    return s->payNdx == "01" || e->flags.timeSheetOpen;
}

TimeSheetController::SheetBar TimeSheetController::sheetBar() const {
    SheetBar bar;
    const Entry* e = currentEntry();
    if (!e) return bar;
    // A conflict with another interval shows only its warning, and every button stays off.
    if (!e->conflict.existPayFreq.empty()) {
        bar.warning = e->conflict.warnFreqText;
        return bar;
    }
    // An unsaved new sheet counts as unprocessed here, so both add buttons are off while it is on
    // screen.
    const bool unprocessed = std::any_of(sheets_.begin(), sheets_.end(),
                                         [](const StoredSheet& s) { return !s.processed; });
    bar.addPrimary = e->flags.okToUpdate && e->flags.okAddPrim && !unprocessed;
    bar.addSupplementary = e->flags.okAddSupp && !unprocessed;
    // Edit is offered only when not already editing, while Clear is offered whenever the sheet is
    // editable.
    bar.edit = sheetEditable() && !editing_;
    bar.clear = sheetEditable();
    return bar;
}

// The audit text, such as "Emp 12 Ann Lee Week 7 Sheet 01". The name comes from the current entry,
// not from s.empNo.
std::string TimeSheetController::sheetText(const StoredSheet& s) const {
    const Entry* e = currentEntry();
    std::string who = e ? TrimBlanksA(e->employee.fName + " " + e->employee.lName) : std::string();
    return "Emp " + std::to_string(s.empNo) + " " + who + " Week " + std::to_string(s.week) +
           " Sheet " + s.payNdx;
}

bool TimeSheetController::addPrimarySheet() {
    Entry* e = currentEntry();
    if (!e || !e->flags.okToUpdate || !e->flags.okAddPrim) return false;
    // The database is read again, even though the flags allow a main sheet, in case "01" is
    // already stored.
    const auto existing = ReadPeriodSheets(db_, e->employee.empNo, run_.taxWeek);
    if (std::any_of(existing.begin(), existing.end(),
                    [](const StoredSheet& s) { return s.payNdx == "01"; })) {
        prompter_.warning("Primary Time Sheet already exists for this Period",
                          "Primary Time Sheet");
        return false;
    }
    StoredSheet s;
    s.week = run_.taxWeek;
    s.empNo = e->employee.empNo;
    s.payNdx = "01";
    // The new sheet is inserted first and keeps recNo 0. Nothing is written until the first
    // writeCurrent, and until then discardUnsavedSheet can remove it.
    sheets_.insert(sheets_.begin(), s);
    currentSheet_ = 0;
    lines_.clear();
    editing_ = true;
    return true;
}

bool TimeSheetController::addSupplementarySheet() {
    Entry* e = currentEntry();
    if (!e || !e->flags.okAddSupp) return false;
    const std::string question = e->employee.fName + " " + e->employee.lName +
                                 " Tax Week: " + std::to_string(run_.taxWeek) + "\r\n" +
                                 "Add a Supplementary Payment?";
    if (!prompter_.yesNo(question, "Supplementary Payment", true)) return false;
    // After the Yes, the stored sheets are read again. Any unprocessed one refuses the new sheet,
    // since only one unprocessed sheet is kept per period.
    const auto existing = ReadPeriodSheets(db_, e->employee.empNo, run_.taxWeek);
    if (std::any_of(existing.begin(), existing.end(),
                    [](const StoredSheet& s) { return !s.processed; })) {
        prompter_.warning("Unprocessed Time Sheet.\r\nCannot add another Time Sheet.",
                          "Unprocessed Time Sheet");
        return false;
    }
    const std::string next = NextPayNdx(PeriodSheetsOf(existing));
    if (next.empty()) {
        prompter_.warning(
            "99 Time Sheets already exist for this employee in this period.\r\nCannot add "
            "another Time Sheet.",
            "Supplementary Payment");
        return false;
    }
    StoredSheet s;
    s.week = run_.taxWeek;
    s.empNo = e->employee.empNo;
    s.payNdx = next;
    // A supplementary sheet starts with the main sheet's holiday advance, taken from the flags.
    s.inclHols = e->flags.inclHols;
    s.holPers = e->flags.holPers;
    // sheets_ is replaced with the stored sheets, so the new one follows them at the end.
    sheets_ = existing;
    sheets_.push_back(s);
    currentSheet_ = static_cast<int>(sheets_.size()) - 1;
    lines_.clear();
    editing_ = true;
    return true;
}

bool TimeSheetController::editSheet() {
    if (!sheetEditable()) return false;
    editing_ = true;
    return true;
}

void TimeSheetController::discardUnsavedSheet() {
    if (currentSheet_ < 0 || currentSheet_ >= static_cast<int>(sheets_.size())) return;
    // A sheet already written (nonzero recNo) is never removed here.
    if (sheets_[std::size_t(currentSheet_)].recNo != 0) return;
    sheets_.erase(sheets_.begin() + currentSheet_);
    editing_ = false;
    lines_.clear();
    currentSheet_ = sheets_.empty() ? -1 : 0;
    if (currentSheet_ >= 0) selectSheet(0);
}

bool TimeSheetController::clearSheet() {
    Entry* e = currentEntry();
    const StoredSheet* cur = currentSheet();
    // A sheet with empNo 0 is refused.
    if (!e || !cur || !sheetEditable() || cur->empNo == 0) return false;
    const std::string kind = cur->payNdx == "01" ? "Primary" : "Supplementary";
    if (!prompter_.yesNo(
            "Do you wish to clear the current " + kind + " time sheet for this employee?",
            "Clear Time Sheet"))
        return false;
    // Only a stored sheet is deleted in the database. A new unsaved one simply disappears when
    // sheets_ is read again below.
    if (cur->recNo != 0) {
        StoredSheet sheet = *cur;
        std::vector<SheetWrite> writes{{&sheet, nullptr, {}, true}};
        try {
            WriteSheets(db_, writes, "Del", "Time Sheet cleared", sheetText(sheet));
        } catch (const std::exception& ex) {
            prompter_.error(std::string("The time sheet could not be cleared.\r\n") + ex.what());
            // After a failed write, the entry and sheets are rebuilt from the database so the
            // screen matches what is stored.
            reloadCurrentEmployee();
            return false;
        }
    }
    const int row = currentRow_;
    editing_ = false;
    sheets_ = ReadPeriodSheets(db_, e->employee.empNo, run_.taxWeek);
    // The front sheet is checked, so a main sheet is expected to come first in the result of
    // ReadPeriodSheets.
    if (sheets_.empty() || sheets_.front().payNdx != "01") e->flags.okAddPrim = true;
    // As text, payNdx <= "01" holds only for the main sheet, so multiple payments are cleared when
    // the last sheet left is the main one, or when none is left.
    if (e->flags.multiPayments && (sheets_.empty() || sheets_.back().payNdx <= "01"))
        e->flags.multiPayments = false;
    e->flags.okAddSupp = true;
    e->flags.timeSheetOpen = false;
    // With the cleared sheet gone, the list shows only the processed totals again.
    e->flags.clcNetPay = e->netPayDisp;
    e->flags.clcActPay = e->actualPayDisp;
    updateListRow();
    lines_.clear();
    currentSheet_ = -1;
    currentRow_ = row;
    return true;
}

int TimeSheetController::clearAllSheets() {
    if (prompter_.message("This will clear ALL timesheets for all employees in " +
                              runDescription() + "." + "\r\n" + "Are you sure?",
                          kClearAllCaption, PromptIcon::Warning,
                          {PromptButton::Yes, PromptButton::No}) != PromptButton::Yes)
        return 0;
    std::vector<StoredSheet> toClear;
    SheetReader reader(db_);
    // Only employees in the current list (ceased or not) are cleared, and only those that are
    // updatable and have an open sheet.
    for (int index : listed_) {
        const Entry& e = entries_[std::size_t(index)];
        if (!e.flags.okToUpdate || !e.flags.timeSheetOpen) continue;
        // Sheets are read again from the database, and only unprocessed ones are cleared.
        for (const StoredSheet& s : reader.periodSheets(e.employee.empNo, run_.taxWeek))
            if (!s.processed) toClear.push_back(s);
    }
    int count = 0;
    if (!toClear.empty()) {
        std::vector<SheetWrite> writes;
        for (StoredSheet& s : toClear) writes.push_back({&s, nullptr, {}, true});
        try {
            // All deletions go in one WriteSheets call. When it throws, the count stays 0 and the
            // list is still reloaded from the database.
            WriteSheets(db_, writes, "Del", "All Time Sheets cleared", runDescription());
            count = static_cast<int>(toClear.size());
        } catch (const std::exception& ex) {
            prompter_.error(std::string("The time sheets could not be cleared.\r\n") + ex.what());
        }
    }
    editing_ = false;
    loadEmployeeList();
    prompter_.information(
        count ? "Time Sheets Cleared: " + std::to_string(count) : "No Time Sheets Cleared",
        kClearAllCaption);
    return count;
}

bool TimeSheetController::payNdxIsSound() {
    const StoredSheet* s = currentSheet();
    // A missing sheet or a blank payNdx warns the clerk, writes and commits a "Gen" audit entry,
    // and returns false.
    if (s && !TrimBlanksA(s->payNdx).empty()) return true;
    prompter_.warning("An error occured. \r\nClosing time sheets, please try again",
                      "Time Sheet Entry");
    CompanyAction action(db_);
    action.audit("Gen", "Error in Time Sheets - blank payndx", "", "G");
    action.commit();
    return false;
}

// ------------------------------------------------------------ totals, writing

void TimeSheetController::recomputeSheet(StoredSheet& sheet, const std::vector<PayLine>& lines,
                                         const RunEmployee& employee, PreviewReader* reader) const {
    // Totals are summed from the lines, with each rate found by its description, the employee's
    // extPrsi and the sheet's social welfare amount. The preview is then worked out from that
    // sheet.
    sheet.totals = RefreshSheetTotals(
        std::span<const PayLine>(lines), [this](std::string_view d) { return rates_.find(d); },
        employee.extPrsi, sheet.dbNonTax);
    const PreviewRun run{run_.interval, run_.taxWeek, run_.taxMonth, run_.payDate, ceasedRun_};
    const PreviewResult r =
        PreviewCalculatedPay(reader ? reader->read(run, sheet.empNo, sheet)
                                    : PreviewInputOf(db_, run, sheet.empNo, sheet));
    // Net and actual pay are kept rounded to the nearest cent.
    sheet.cNetPay = RoundToNearestCent(r.netPay);
    sheet.cActPay = RoundToNearestCent(r.actualPay);
}

std::string TimeSheetController::hoursRefusal(const RunEmployee& employee, const StoredSheet& sheet,
                                              const std::vector<PayLine>& lines) const {
    return SheetHoursRefusal(run_.interval, run_.taxMonth, SheetHours(lines),
                             SheetName(employee.empNo, employee.fName + " " + employee.lName,
                                       sheet.payNdx, runDescription()));
}

std::string TimeSheetController::grossRefusal(const RunEmployee& employee, const StoredSheet& sheet,
                                              const std::vector<PayLine>& lines) const {
    // Totals are worked out here only to test the gross pay, and the sheet is left unchanged.
    const TimeSheetTotals totals = RefreshSheetTotals(
        std::span<const PayLine>(lines), [this](std::string_view d) { return rates_.find(d); },
        employee.extPrsi, sheet.dbNonTax);
    return NegativeGrossRefusal(totals.grossPay,
                                SheetName(employee.empNo, employee.fName + " " + employee.lName,
                                          sheet.payNdx, runDescription()));
}

bool TimeSheetController::linesRefused(const std::vector<PayLine>& lines, bool checkHours) const {
    const Entry* e = currentEntry();
    const StoredSheet* sheet = currentSheet();
    if (!e || !sheet) return false;
    // The hours check is skipped when checkHours is false. Hours are checked before gross pay, and
    // only the first refusal is shown. True means the lines must not be saved, while a missing
    // entry or sheet gives false.
    if (const std::string why = checkHours ? hoursRefusal(e->employee, *sheet, lines) : "";
        !why.empty()) {
        prompter_.error(why + "\r\nPlease re-enter", kSheetHoursCaption);
        return true;
    }
    if (const std::string why = grossRefusal(e->employee, *sheet, lines); !why.empty()) {
        prompter_.error(why + "\r\n" + std::string(kNegativeGrossAdvice), kNegativeGrossCaption);
        return true;
    }
    return false;
}

bool TimeSheetController::automaticSheetRefused(const RunEmployee& employee,
                                                const StoredSheet& sheet,
                                                const std::vector<PayLine>& lines) const {
    // The same checks as linesRefused, always including hours, with text that asks for the
    // employee's automatic hours or rates to be corrected.
    const std::string notAdded = "\r\nIt was not added: please correct the employee's automatic ";
    if (const std::string why = hoursRefusal(employee, sheet, lines); !why.empty()) {
        prompter_.error(why + notAdded + "hours.", kSheetHoursCaption);
        return true;
    }
    if (const std::string why = grossRefusal(employee, sheet, lines); !why.empty()) {
        prompter_.error(why + notAdded + "rates.\r\n" + std::string(kNegativeGrossAdvice),
                        kNegativeGrossCaption);
        return true;
    }
    return false;
}

std::string TimeSheetController::figuresRefusal(StoredSheet sheet,
                                                const std::vector<PayLine>& lines,
                                                std::string_view typed) const {
    const Entry* e = currentEntry();
    if (!e) return {};
    // The sheet is a copy, so working out its figures leaves the cached sheet alone. The dialogs
    // use this to check a value before it is saved.
    recomputeSheet(sheet, lines, e->employee);
    return SheetFiguresRefusal(sheet, typed);
}

bool TimeSheetController::writeCurrent(StoredSheet sheet, std::vector<PayLine> lines,
                                       std::string_view typed, std::string_view action,
                                       std::string_view what, std::vector<std::uint32_t> removed) {
    Entry* e = currentEntry();
    if (!e || currentSheet_ < 0) return false;
    // The sheet and lines arrive as copies. They replace sheets_ and lines_ only after the write
    // succeeds.
    recomputeSheet(sheet, lines, e->employee);
    // What the sheet works out is checked before anything is written: the
    // sheet and its lines stay as they were.
    if (const std::string why = SheetFiguresRefusal(sheet, typed); !why.empty()) {
        prompter_.warning(why);
        return false;
    }
    std::vector<SheetWrite> writes{{&sheet, &lines, std::move(removed), false}};
    try {
        WriteSheets(db_, writes, action, what, sheetText(sheet));
    } catch (const std::exception& ex) {
        prompter_.error(std::string("The time sheet could not be saved.\r\n") + ex.what());
        reloadCurrentEmployee();
        return false;
    }
    // After the write, a main sheet updates the entry's copy of the holiday advance, and any other
    // sheet marks multiple payments.
    sheets_[std::size_t(currentSheet_)] = std::move(sheet);
    lines_ = std::move(lines);
    const StoredSheet& written = sheets_[std::size_t(currentSheet_)];
    setTimeSheetOpen();
    if (written.payNdx != "01") e->flags.multiPayments = true;
    if (written.payNdx == "01") {
        e->flags.inclHols = written.inclHols;
        e->flags.holPers = written.holPers;
    }
    // The processed sums plus this sheet's preview are used in place of adding to the previous
    // value: processed net 300 and a sheet previewing 150 show 450. Only one unprocessed sheet
    // exists at a time, so no other one needs adding.
    e->flags.clcNetPay = e->netPayDisp + written.cNetPay;
    e->flags.clcActPay = e->actualPayDisp + written.cActPay;
    updateListRow();
    return true;
}

void TimeSheetController::reloadCurrentEmployee() {
    Entry* e = currentEntry();
    if (!e) return;
    SheetReader reader(db_);
    *e = loadEntry(e->employee, reader);
    const int sheet = currentSheet_;
    editing_ = false;
    sheets_ = ReadPeriodSheets(db_, e->employee.empNo, run_.taxWeek);
    lines_.clear();
    currentSheet_ = -1;
    // The same sheet index is selected again when it still exists, with editing off.
    if (sheet >= 0 && sheet < static_cast<int>(sheets_.size())) selectSheet(sheet);
    updateListRow();
}

// ------------------------------------------------------------ pay lines

PayItemController TimeSheetController::payItem(PayItemMode mode,
                                               std::optional<std::size_t> index) const {
    const RunEmployee* e = currentEmployee();
    const LineEmployee emp = e ? e->lineEmployee() : LineEmployee{};
    PayLine line;
    // With no index, or one past the end, the dialog starts from a blank line.
    if (index && *index < lines_.size()) line = lines_[*index];
    // The sheet as it stands when the dialog asks, with the line in place
    // of the one edited or beside the others.
    auto sheetRefusal = [this, index](const PayLine& l) -> std::string {
        const StoredSheet* sheet = currentSheet();
        if (!sheet) return {};
        std::vector<PayLine> next = lines_;
        if (index && *index < next.size())
            next[*index] = l;
        else
            next.push_back(l);
        return figuresRefusal(*sheet, next, "this item's " + PayItemUnitsLabel(l.itemType));
    };
    return PayItemController(rates_, mode, emp, SheetExpenseRateCodes(lines_), prompter_, line,
                             std::move(sheetRefusal));
}

bool TimeSheetController::savePayLine(const PayLine& line, std::optional<std::size_t> index) {
    if (!editing_ || !currentSheet()) return false;
    std::vector<PayLine> next = lines_;
    // An index past the end appends the line. The audit action is "Edit" whenever an index is
    // given.
    if (index && *index < lines_.size())
        next[*index] = line;
    else
        next.push_back(line);
    if (linesRefused(next)) return false;
    return writeCurrent(*currentSheet(), std::move(next),
                        "this item's " + PayItemUnitsLabel(line.itemType), index ? "Edit" : "Add",
                        "Pay Item " + TrimBlanksA(line.desc));
}

bool TimeSheetController::deletePayLine(std::size_t index) {
    if (!editing_ || index >= lines_.size()) return false;
    std::vector<PayLine> next = lines_;
    next.erase(next.begin() + std::ptrdiff_t(index));
    // Taking a line away adds no hours; it may take the gross below zero.
    if (linesRefused(next, false)) return false;
    if (!prompter_.yesNo("Delete this pay item?", "Delete Pay Item")) return false;
    const PayLine gone = lines_[index];
    std::vector<std::uint32_t> removed;
    // A line never written has recNo 0 and needs no removal in the database. It simply drops out
    // of the new lines.
    if (gone.recNo) removed.push_back(gone.recNo);
    return writeCurrent(*currentSheet(), std::move(next), "", "Del",
                        "Pay Item " + TrimBlanksA(gone.desc), removed);
}

std::optional<DerivedLine> TimeSheetController::unitsChanged(std::size_t index, Money units) const {
    const RunEmployee* e = currentEmployee();
    if (!editing_ || !e || index >= lines_.size()) return std::nullopt;
    const PayLine& line = lines_[index];
    const PayRate* rate = rates_.find(line.desc);
    // A line whose description matches no rate cannot be worked out again, and the result is
    // nullopt.
    if (!rate) return std::nullopt;
    // The line is worked out from the units as UNITS keeps them.
    units = StoredNumber(units, NumberFieldOf(tbl::Gross, fld::UNITS).decimals);
    return DerivePayLine(*rate, units, line.hours, e->lineEmployee(), LineSource::UnitsChange,
                         false, line);
}

// Checks typed units without writing anything: a too-large line, then hours and gross, then the
// figures the sheet would store.
bool TimeSheetController::unitsRefused(std::size_t index, Money units) const {
    const std::optional<DerivedLine> d = unitsChanged(index, units);
    if (!d) return false;
    if (d->tooLarge) {
        prompter_.error(TooLargeMessage(d->refusedText), kTooLargeCaption);
        return true;
    }
    std::vector<PayLine> next = lines_;
    next[index] = d->line;
    if (linesRefused(next)) return true;
    // The sheet's totals are checked too, while the cell still holds what
    // was typed.
    if (const std::string why = figuresRefusal(*currentSheet(), next, "this item's Units");
        !why.empty()) {
        prompter_.warning(why);
        return true;
    }
    return false;
}

bool TimeSheetController::changeUnits(std::size_t index, Money units) {
    const std::optional<DerivedLine> d = unitsChanged(index, units);
    if (!d) return false;
    // A too-large line is reported, but the derived line is still checked and written. The call
    // then returns false.
    if (d->tooLarge) prompter_.error(TooLargeMessage(d->refusedText), kTooLargeCaption);
    std::vector<PayLine> next = lines_;
    next[index] = d->line;
    if (linesRefused(next)) return false;
    return writeCurrent(*currentSheet(), std::move(next), "this item's Units", "Edit",
                        "Pay Item " + TrimBlanksA(d->line.desc)) &&
           !d->tooLarge;
}

// ------------------------------------------------------------ sheet details

bool TimeSheetController::setNetToGross(bool on) {
    if (!editing_ || currentSheet_ < 0) return false;
    StoredSheet s = sheets_[std::size_t(currentSheet_)];
    // Turning on net to gross with unsuitable lines warns the clerk. A sheet that already had it
    // on is saved with it off, and the call returns false either way.
    if (on && !IsNetToGrossSheetValid(lines_)) {
        prompter_.warning(kNetToGrossInvalidMessage);
        if (!s.netToGross) return false;
        s.netToGross = false;
        writeCurrent(s, lines_, "", "Edit", "Net to Gross");
        return false;
    }
    s.netToGross = on;
    return writeCurrent(s, lines_, "", "Edit", "Net to Gross");
}

bool TimeSheetController::holidayAdvanceAvailable() const {
    const StoredSheet* s = currentSheet();
    // Only the main sheet of a run that is not ceased, while editing and with at least one period
    // left.
    return editing_ && s && s->payNdx == "01" && holidayPeriodsLeft() >= 1 && !ceasedRun_;
}

bool TimeSheetController::setHolidayAdvance(bool included, int periods) {
    if (!holidayAdvanceAvailable()) return false;
    StoredSheet s = sheets_[std::size_t(currentSheet_)];
    // A limit below zero counts as 0.
    const int most = std::max(holidayPeriodsLeft(), 0);
    bool within = true;
    if (!included) periods = 0;
    // When HolidayPeriodsLeft gives 2 and 5 are asked, the clerk is told "Maximum holiday advance
    // is 2" and 2 is stored. The call then returns false even though the save succeeds.
    if (periods > most) {
        prompter_.message("Maximum holiday advance is " + std::to_string(most), "",
                          PromptIcon::Warning, {PromptButton::Ok});
        periods = most;
        within = false;
    }
    s.inclHols = included;
    s.holPers = std::max(periods, 0);
    return writeCurrent(s, lines_, "Holiday Advance", "Edit", "Holiday Advance") && within;
}

bool TimeSheetController::setSocialWelfare(Money amount, bool keepsCheque, bool maternity) {
    const Entry* e = currentEntry();
    if (!editing_ || !e || !e->flags.okToUpdate || currentSheet_ < 0) return false;
    StoredSheet s = sheets_[std::size_t(currentSheet_)];
    // dbNonTax feeds RefreshSheetTotals, so the amount changes the totals and preview worked out
    // in writeCurrent.
    s.dbNonTax = amount;
    s.eekpschq = keepsCheque;
    s.dbMater = maternity;
    return writeCurrent(s, lines_, kSocialWelfareAmount, "Edit", "Social Welfare Payment");
}

std::string TimeSheetController::socialWelfareRefusal(Money amount) const {
    const StoredSheet* cur = currentSheet();
    if (!cur) return {};
    StoredSheet s = *cur;
    s.dbNonTax = amount;
    // Checks a social welfare amount against the stored figures without writing it.
    return figuresRefusal(s, lines_, kSocialWelfareAmount);
}

int TimeSheetController::standardInsurableWeeks() const {
    // Interval 2 has 4 standard insurable weeks, and every other interval has 2.
    return run_.interval == 2 ? 4 : 2;
}

int TimeSheetController::insurableWeeksForDialog() const {
    const StoredSheet* s = currentSheet();
    // A stored special count is used only when the override is on and nonzero.
    if (s && s->modInsWks && s->spInsWks != 0) return s->spInsWks;
    return standardInsurableWeeks();
}

bool TimeSheetController::setInsurableWeeks(int weeks) {
    // Interval 0 cannot change insurable weeks.
    if (!editing_ || currentSheet_ < 0 || run_.interval == 0) return false;
    StoredSheet s = sheets_[std::size_t(currentSheet_)];
    // Choosing the standard count clears the override, so with interval 2, 4 weeks stores false
    // and 0, while 5 weeks stores true and 5.
    if (weeks == standardInsurableWeeks()) {
        s.modInsWks = false;
        s.spInsWks = 0;
    } else {
        s.modInsWks = true;
        s.spInsWks = weeks;
    }
    return writeCurrent(s, lines_, "", "Edit", "Insurable Weeks");
}

bool TimeSheetController::refreshTotals() {
    if (!editing_ || !currentSheet()) return false;
    // Writing the same sheet and lines again makes writeCurrent recompute the totals and preview.
    return writeCurrent(*currentSheet(), lines_, "", "Edit", "Refresh Totals");
}

bool TimeSheetController::recalculate() {
    const StoredSheet* s = currentSheet();
    const Entry* e = currentEntry();
    if (!editing_ || !s || !e) return false;
    if (s->netToGross) {
        // No net is previewed, but a net wanted below the refund due is
        // told now, as processing will refuse it.
        const PreviewRun run{run_.interval, run_.taxWeek, run_.taxMonth, run_.payDate, ceasedRun_};
        // The preview is worked out only to decide which message to show. The sheet is written
        // afterwards in either case.
        const PreviewResult r = PreviewCalculatedPay(PreviewInputOf(db_, run, s->empNo, *s));
        if (r.netBelowRefund)
            prompter_.warning(
                NetBelowRefundRefusal(
                    s->totals.taxable, r.netAtNoPay,
                    SheetName(e->employee.empNo, e->employee.fName + " " + e->employee.lName,
                              s->payNdx, runDescription())) +
                    "\r\n" + std::string(kNetBelowRefundAdvice),
                kNegativeGrossCaption);
        else
            prompter_.information(kPreviewNotAvailable, "Preview of Net Pay");
    }
    return writeCurrent(*s, lines_, "", "Edit", "Preview");
}

// ------------------------------------------------------------ automatic sheets

std::string TimeSheetController::autoAddRefusal() const {
    bool processed = false;
    for (int index : listed_) {
        const Entry& en = entries_[std::size_t(index)];
        const ListFlags& f = en.flags;
        // An empty result means at least one listed employee can still get a main sheet.
        if (f.okToUpdate && f.okAddPrim && !f.timeSheetOpen) return {};
        processed = processed || en.mainProcessed;
    }
    // When nobody can, the message is given only if some employee's main sheet is already
    // processed. Otherwise the result is empty and the run goes ahead with nothing to add.
    return processed ? std::string(kProcessedPeriodNotAutoAdded) : std::string();
}

int TimeSheetController::autoAddTimeSheets() {
    if (ceasedRun_) return 0;
    if (const std::string why = autoAddRefusal(); !why.empty()) {
        prompter_.information(why, "Auto Add Time Sheets");
        return 0;
    }
    // Any unsaved new sheet is dropped first, because fillList below rebuilds the list.
    if (editing_) discardUnsavedSheet();
    editing_ = false;
    struct Made {
        // Points into entries_, which does not grow or shrink during the loop.
        Entry* entry;
        StoredSheet sheet;
        std::vector<PayLine> lines;
    };
    std::vector<Made> made;
    int skipped = 0;
    std::vector<std::string> notNetToGross;
    PreviewReader reader(db_);
    SheetReader sheetReader(db_);
    for (int index : listed_) {
        Entry& en = entries_[std::size_t(index)];
        const RunEmployee& emp = en.employee;
        const ListFlags& f = en.flags;
        if (emp.autoN2G && f.okAddPrim && !f.timeSheetOpen) {
            // A net-to-gross employee needs a usable automatic rate: the first with a description
            // and positive units, or any of the next five with a description, a known rate and
            // positive units. Without one, the employee is counted as skipped.
            bool usable =
                emp.autoRates[0].units > Money() && !TrimBlanksA(emp.autoRates[0].desc).empty();
            for (std::size_t i = 1; i < 6 && !usable; ++i)
                usable = !TrimBlanksA(emp.autoRates[i].desc).empty() &&
                         rates_.find(emp.autoRates[i].desc) && emp.autoRates[i].units > Money();
            if (!usable) {
                ++skipped;
                continue;
            }
        }
        if (!f.okToUpdate || !emp.autoUpd || !f.okAddPrim || f.timeSheetOpen) continue;
        // An employee whose main sheet already has lines in the database is passed over.
        if (sheetReader.sheetHasLines(emp.empNo, run_.taxWeek, "01")) continue;
        Made m{&en, {}, {}};
        std::vector<std::string> used;
        for (std::size_t i = 0; i < 6; ++i) {
            const AutoRate& a = emp.autoRates[i];
            if (TrimBlanksA(a.desc).empty()) continue;
            const PayRate* rate = rates_.find(a.desc);
            if (!rate) continue;
            // An expense rate code may appear only once per sheet. A repeat is reported and left
            // out.
            if (IsExpenseItem(*rate, LineSource::Automatic, emp.extPrsi)) {
                const std::string code = TrimBlanksA(rate->rateCode);
                if (std::find(used.begin(), used.end(), code) != used.end()) {
                    prompter_.message("Pay Rate <" + TrimBlanksA(rate->desc) +
                                          "> cannot be used more than once per payslip",
                                      "", PromptIcon::Warning, {PromptButton::Ok});
                    continue;
                }
                used.push_back(code);
            }
            // i > 0 tells DerivePayLine whether this is the first automatic rate or a later one.
            const DerivedLine d = DerivePayLine(*rate, a.units, a.hours, emp.lineEmployee(),
                                                LineSource::Automatic, i > 0);
            // A line too large to store is reported and left out, while the rest of the sheet is
            // still made.
            if (d.tooLarge) {
                prompter_.error(TooLargeMessage(d.refusedText), kTooLargeCaption);
                continue;
            }
            m.lines.push_back(d.line);
        }
        // An employee with no usable line gets no sheet.
        if (m.lines.empty()) continue;
        m.sheet.week = run_.taxWeek;
        m.sheet.empNo = emp.empNo;
        m.sheet.payNdx = "01";
        if (automaticSheetRefused(emp, m.sheet, m.lines)) continue;
        // Net to gross is set only when the made lines allow it, and the names of employees for
        // whom it could not be set are collected for one warning.
        m.sheet.netToGross = emp.autoN2G && IsNetToGrossSheetValid(m.lines);
        if (emp.autoN2G && !m.sheet.netToGross)
            notNetToGross.push_back(TrimBlanksA(emp.fName + " " + emp.lName));
        recomputeSheet(m.sheet, m.lines, emp, &reader);
        if (const std::string why = SheetFiguresRefusal(m.sheet, ""); !why.empty()) {
            prompter_.warning(SheetName(emp.empNo, emp.fName + " " + emp.lName, m.sheet.payNdx,
                                        runDescription()) +
                              " was not added.\r\n" + why +
                              "\r\nPlease correct the employee's automatic rates.");
            continue;
        }
        made.push_back(std::move(m));
    }
    if (!made.empty()) {
        std::vector<SheetWrite> writes;
        for (Made& m : made) writes.push_back({&m.sheet, &m.lines, {}, false});
        // Every made sheet goes in one WriteSheets call. On failure, made is emptied, so no flags
        // change and 0 is returned.
        try {
            WriteSheets(db_, writes, "Add", "Auto Add Time Sheets",
                        runDescription() + ": " + std::to_string(made.size()));
        } catch (const std::exception& ex) {
            prompter_.error(std::string("The time sheets could not be added.\r\n") + ex.what());
            made.clear();
        }
    }
    // Each added sheet is open and blocks further adds. Its preview is added to the processed
    // totals for the list.
    for (Made& m : made) {
        ListFlags& f = m.entry->flags;
        f.timeSheetOpen = true;
        f.okAddPrim = false;
        f.okAddSupp = false;
        f.clcNetPay = m.entry->netPayDisp + m.sheet.cNetPay;
        f.clcActPay = m.entry->actualPayDisp + m.sheet.cActPay;
    }
    fillList();
    if (!notNetToGross.empty()) {
        std::string names;
        for (const std::string& n : notNetToGross) names += "\r\n" + n;
        prompter_.warning(std::string(kNetToGrossInvalidMessage) + "\r\n\r\n" +
                          "Calculate gross was not set for:" + names);
    }
    if (skipped > 0)
        prompter_.warning(
            "No timesheets generated for employees paid Net to Gross where the net is "
            "zero.\r\n\r\nNumber of timesheets not generated: " +
                std::to_string(skipped),
            "Net to Gross Timesheets not generated");
    return static_cast<int>(made.size());
}

// ------------------------------------------------------------ week 53

std::vector<UscWeek53Choice> TimeSheetController::uscWeek53Choices() const {
    std::vector<UscWeek53Choice> out;
    // All non-ceased employees of the run are included, whether or not they are in the current
    // list.
    for (const Entry& e : entries_)
        if (!e.employee.ceased)
            out.push_back(
                {e.employee.fName, e.employee.lName, e.employee.empNo, e.employee.uscW53});
    return out;
}

void TimeSheetController::applyUscWeek53Choices(const std::vector<UscWeek53Choice>& choices) {
    std::vector<std::pair<int, bool>> changed;
    // Only choices that differ from the cached value are collected and written.
    for (const UscWeek53Choice& c : choices)
        for (Entry& e : entries_)
            if (e.employee.empNo == c.empNo && e.employee.uscW53 != c.uscWeek53)
                changed.emplace_back(c.empNo, c.uscWeek53);
    WriteUscWeek53Choices(db_, changed);
    // The cached values change only after WriteUscWeek53Choices returns, so if that call throws
    // they keep their old state.
    for (const auto& [empNo, yes] : changed)
        for (Entry& e : entries_)
            if (e.employee.empNo == empNo) e.employee.uscW53 = yes;
}

}  // namespace tv

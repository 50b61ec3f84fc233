/*
 * Backs the processing form: loadTimeSheets reads the period's list through ListPeriodSheets and
 * keeps, beside it in failures_, one reason per row, so that sheets_ and failures_ always have the
 * same length and rows. calculate runs the integrity check, the question and ProcessPayPeriod,
 * then reads the list again and works out each new row's reason from the run's outcome, the new
 * list or the old one. The current row, failures_, passedOver_ and periodUnmarked_ are rebuilt
 * each time the list is read. Until loadTimeSheets runs, the list is empty, current_ is -1 and
 * every move is ignored. outcomeText and notProcessedCount read only the last outcome and
 * passedOver_.
 */
#include "payrun/processing_controller.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "payrun/integrity_check.h"
#include "payrun/run_period.h"
#include "platform/prompts.h"
#include "rules/time_sheet_key.h"

namespace tv {

// The This Period pairs are searched first, then the Cumulative ones, and the first pair whose
// name matches is returned. A field found in neither panel gives a default Money.
Money PaymentPanel::amount(std::string_view field) const {
    for (const auto* panel : {&thisPeriod, &cumulative})
        for (const auto& [name, value] : *panel)
            if (name == field) return value;
    return {};
}

// Built once, on the first call. This order is the panel order, and currentPayment reads the
// payment's amounts in it.
const std::vector<std::string>& ThisPeriodFields() {
    static const std::vector<std::string> kFields = {
        std::string(fld::GROSS_PAY), std::string(fld::TAXPDPER), std::string(fld::EE_RSI),
        std::string(fld::ER_RSI),    std::string(fld::TOT_RSI),  std::string(fld::TAXCREDIT),
        std::string(fld::PERCUTOFF), std::string(fld::USCPAID),  std::string(fld::NETPAYPER),
        std::string(fld::NonGrPay),  std::string(fld::ACTPAY)};
    return kFields;
}

// Built once, like the This Period list. No name appears in both lists, so amount finds each field
// in exactly one panel.
const std::vector<std::string>& CumulativeFields() {
    static const std::vector<std::string> kFields = {
        std::string(fld::GP_TODATE), std::string(fld::CUMTXPD),    std::string(fld::EE_RSI_TD),
        std::string(fld::ER_RSI_TD), std::string(fld::TOT_RSI_TD), std::string(fld::TC_TODATE),
        std::string(fld::CUMCUTOFF), std::string(fld::CUMPDLEVY),  std::string(fld::NETPAYTD),
        std::string(fld::NonGPTD)};
    return kFields;
}

ProcessingController::ProcessingController(xbase::Database& db, const PayRun& run,
                                           Prompter& prompter)
    : db_(db), prompter_(prompter), run_(run) {}

std::string ProcessingController::intervalText() const {
    return std::string(RunIntervalCaption(run_.payInterval));
}

std::string ProcessingController::periodText() const {
    // Only interval 2 shows the tax month; every other interval shows the tax week. For example,
    // taxMonth 3 gives "Tax Month : 3".
    return run_.payInterval == 2 ? "Tax Month : " + std::to_string(run_.taxMonth)
                                 : "Tax week : " + std::to_string(run_.taxWeek);
}

namespace {

// "Emp No 1, time sheet 02: " and the reason.
std::string SheetLine(int empNo, std::string_view payNdx, std::string_view why) {
    return "Emp No " + std::to_string(empNo) + ", time sheet " + std::string(payNdx) + ": " +
           std::string(why);
}

std::string SheetCount(std::size_t n) {
    // SheetCount(1) gives "1 time sheet", while SheetCount(0) and SheetCount(5) take the plural.
    return std::to_string(n) + (n == 1 ? " time sheet" : " time sheets");
}

}  // namespace

void ProcessingController::loadTimeSheets() {
    sheets_ = ListPeriodSheets(db_, run_);
    failures_.clear();
    // Each row's first reason is the list's own notChosen, which is blank for a sheet that is
    // chosen or processed.
    for (const ProcessSheet& s : sheets_) failures_.push_back(s.notChosen);
    // The rows in passedOver_ pointed into the list just replaced, so they are dropped.
    passedOver_.clear();
    // An empty list leaves no current row (-1), which currentPayment reads as no payment.
    current_ = sheets_.empty() ? -1 : 0;
    // canCalculate reads this, so a period left paid but unmarked offers a run even when no sheet
    // is ticked.
    periodUnmarked_ = PeriodPaidButUnmarked(db_, run_);
    if (const std::string held = heldText(); !held.empty())
        prompter_.message(held, kCaption, PromptIcon::Warning, {PromptButton::Ok});
}

std::string ProcessingController::heldText() const {
    std::string lines;
    std::size_t held = 0;
    for (const ProcessSheet& s : sheets_) {
        // Only blocked sheets are told. A sheet that merely waits for the employee's earlier sheet
        // is not held. For example, two blocked sheets give the header "2 time sheets of this
        // period cannot be processed:" and then two lines.
        if (!s.blocked) continue;
        ++held;
        lines += "\r\n" + SheetLine(s.empNo, s.payNdx, s.notChosen);
    }
    if (held == 0) return {};
    return SheetCount(held) + " of this period cannot be processed:" + lines;
}

const std::string& ProcessingController::failure(int row) const {
    static const std::string kNone;
    // Any row out of range, such as -1 on an empty list, gets a reference to one static blank
    // string, so the caller always holds a valid reference.
    return row >= 0 && row < static_cast<int>(failures_.size()) ? failures_[std::size_t(row)]
                                                                : kNone;
}

void ProcessingController::moveTo(int row) {
    // A move out of range is ignored. movePrevious on the first row, moveNext on the last row and
    // moveLast on an empty list (row -1) therefore all leave current_ as it is.
    if (row < 0 || row >= static_cast<int>(sheets_.size())) return;
    current_ = row;
}

bool ProcessingController::findEmployee(int empNo) {
    // The list is in employee order, so the first match is the employee's first sheet. When no row
    // matches, the current row is kept.
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].empNo == empNo) {
            current_ = static_cast<int>(i);
            return true;
        }
    return false;
}

std::optional<PaymentPanel> ProcessingController::currentPayment() const {
    if (current_ < 0) return std::nullopt;
    const ProcessSheet& s = sheets_[std::size_t(current_)];
    xbase::Cursor pay = db_.cursor(tbl::Payment);
    pay.setTag(tag::PaymentByWeekEmployee);
    // The key is the run's tax week with the row's employee and sheet. A sheet not yet processed
    // has no payment, so it gives nullopt.
    if (!pay.seek(TimeSheetKey(run_.taxWeek, s.empNo, s.payNdx))) return std::nullopt;
    PaymentPanel p;
    p.payType = pay.getString(fld::PAYTYPE);
    p.payDate = pay.getDate(fld::PAYDATE);
    p.insWeeks = static_cast<int>(pay.getInt(fld::INSWEEKS));
    p.prsiClass = pay.getString(fld::PRSICLASS);
    p.weekNo = static_cast<int>(pay.getInt(fld::WEEKNO));
    for (const std::string& f : ThisPeriodFields()) p.thisPeriod.emplace_back(f, pay.getMoney(f));
    for (const std::string& f : CumulativeFields()) p.cumulative.emplace_back(f, pay.getMoney(f));
    return p;
}

bool ProcessingController::canCalculate() const {
    // The run is offered for a paid but unmarked period, or for a sheet that is chosen but
    // unprocessed. A sheet that failed in the last run stays chosen after the list is read again,
    // so it still counts.
    return periodUnmarked_ ||
           std::any_of(sheets_.begin(), sheets_.end(),
                       [](const ProcessSheet& s) { return s.okToProcess && !s.processed; });
}

ProcessingController::CalcResult ProcessingController::calculate(const ProcessProgress& progress,
                                                                 const ProcessOptions& options) {
    // When the check reports trouble, calculate stops before the question is asked, and the list
    // and the outcome are left as they were.
    if (CheckSheetsBeforeCalc(db_, std::string(PayIntervalLetter(run_.payInterval)), run_.taxWeek,
                              prompter_))
        return CalcResult::StoppedByCheck;
    // Declining also returns before anything is written.
    if (!prompter_.confirm(kConfirmText, {}, false)) return CalcResult::Declined;
    // A sheet that went missing is told at once, as the run meets it; the
    // end-of-run list names it again with every other failure.
    ProcessOptions told = options;
    told.sheetFailed = [this, &options](const SheetOutcome& o) {
        // Only a missing sheet is told at once. Every other failure waits for outcomeText. The
        // caller's own callback is still called for every failure.
        if (o.error == kTimeSheetNotFound)
            prompter_.message(o.error, "Error Processing Pay", PromptIcon::Error,
                              {PromptButton::Ok});
        if (options.sheetFailed) options.sheetFailed(o);
    };
    outcome_ = ProcessPayPeriod(db_, run_, progress, told);
    // The list is read again, so that it shows what the next press would
    // process (the run picks its sheets from the tables): a failed sheet
    // stays ticked with its reason, and an employee's next sheet becomes
    // due once the one before it went through, as at the next opening.
    // Every sheet the run did not process keeps a reason: a sheet now due
    // keeps the one it waited under.
    const std::vector<ProcessSheet> before = std::move(sheets_);
    sheets_ = ListPeriodSheets(db_, run_);
    failures_.clear();
    passedOver_.clear();
    // Each row takes its reason in this order: the error of the run's failure for the sheet, else
    // the new list's notChosen, else, for an unprocessed sheet, its notChosen in the old list. For
    // example, employee 1's sheet 01 goes through; sheet 02, which waited for it, is now chosen
    // with a blank reason and keeps "waits for 01", so it lands in passedOver_.
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const ProcessSheet& s = sheets_[i];
        std::string why = s.notChosen;
        bool failed = false;
        // The search does not stop at the first match, so when several failures name the sheet,
        // the reason of the last one is kept.
        for (const SheetOutcome& o : outcome_->sheets)
            if (!o.processed && s.empNo == o.empNo && s.payNdx == o.payNdx) {
                why = o.error;
                failed = true;
            }
        if (why.empty() && !s.processed)
            for (const ProcessSheet& b : before)
                if (b.empNo == s.empNo && b.payNdx == s.payNdx) why = b.notChosen;
        // A chosen sheet with a blank reason is not counted as passed over. A failed sheet is
        // counted through the outcome instead.
        if (!failed && !s.processed && !why.empty()) passedOver_.push_back(i);
        failures_.push_back(std::move(why));
    }
    current_ = sheets_.empty() ? -1 : 0;
    periodUnmarked_ = PeriodPaidButUnmarked(db_, run_);
    return CalcResult::Ran;
}

int ProcessingController::notProcessedCount() const {
    // Before any run this is 0.
    if (!outcome_) return 0;
    return outcome_->failedCount() + static_cast<int>(passedOver_.size());
}

std::string ProcessingController::outcomeText() const {
    if (!outcome_) return {};
    std::string text =
        SheetCount(static_cast<std::size_t>(outcome_->processedCount())) + " processed.";
    const auto notDone = static_cast<std::size_t>(notProcessedCount());
    if (notDone > 0) {
        // For example, 3 processed, 1 failed and 1 waiting give "3 time sheets processed.", then
        // "2 time sheets were not processed:", then the failed line, then the waiting line.
        text += "\r\n" + SheetCount(notDone) +
                (notDone == 1 ? " was not processed:" : " were not processed:");
        for (const SheetOutcome& o : outcome_->sheets)
            if (!o.processed) text += "\r\n" + SheetLine(o.empNo, o.payNdx, o.error);
        for (std::size_t row : passedOver_) {
            const ProcessSheet& s = sheets_[row];
            text += "\r\n" + SheetLine(s.empNo, s.payNdx, failures_[row]);
        }
    }
    return text;
}

}  // namespace tv

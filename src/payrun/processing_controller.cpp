#include "payrun/processing_controller.h"

#include <algorithm>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "payrun/integrity_check.h"
#include "payrun/run_period.h"
#include "platform/prompts.h"
#include "rules/time_sheet_key.h"

namespace tv {

Money PaymentPanel::amount(std::string_view field) const {
    for (const auto* panel : {&thisPeriod, &cumulative})
        for (const auto& [name, value] : *panel)
            if (name == field) return value;
    return {};
}

const std::vector<std::string>& ThisPeriodFields() {
    static const std::vector<std::string> kFields = {
        std::string(fld::GROSS_PAY), std::string(fld::TAXPDPER), std::string(fld::EE_RSI),
        std::string(fld::ER_RSI),    std::string(fld::TOT_RSI),  std::string(fld::TAXCREDIT),
        std::string(fld::PERCUTOFF), std::string(fld::USCPAID),  std::string(fld::NETPAYPER),
        std::string(fld::NonGrPay),  std::string(fld::ACTPAY)};
    return kFields;
}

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
    return run_.payInterval == 2 ? "Tax Month : " + std::to_string(run_.taxMonth)
                                 : "Tax week : " + std::to_string(run_.taxWeek);
}

void ProcessingController::loadTimeSheets() {
    sheets_ = ListPeriodSheets(db_, run_);
    failures_.assign(sheets_.size(), {});
    current_ = sheets_.empty() ? -1 : 0;
    periodUnmarked_ = PeriodPaidButUnmarked(db_, run_);
}

const std::string& ProcessingController::failure(int row) const {
    static const std::string kNone;
    return row >= 0 && row < static_cast<int>(failures_.size()) ? failures_[std::size_t(row)]
                                                                : kNone;
}

void ProcessingController::moveTo(int row) {
    if (row < 0 || row >= static_cast<int>(sheets_.size())) return;
    current_ = row;
}

bool ProcessingController::findEmployee(int empNo) {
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
    return periodUnmarked_ ||
           std::any_of(sheets_.begin(), sheets_.end(),
                       [](const ProcessSheet& s) { return s.okToProcess && !s.processed; });
}

ProcessingController::CalcResult ProcessingController::calculate(const ProcessProgress& progress,
                                                                 const ProcessOptions& options) {
    if (CheckSheetsBeforeCalc(db_, std::string(PayIntervalLetter(run_.payInterval)), run_.taxWeek,
                              prompter_))
        return CalcResult::StoppedByCheck;
    if (!prompter_.confirm(kConfirmText, {}, false)) return CalcResult::Declined;
    // A sheet that went missing is told at once, as the run meets it; the
    // end-of-run list names it again with every other failure.
    ProcessOptions told = options;
    told.sheetFailed = [this, &options](const SheetOutcome& o) {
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
    sheets_ = ListPeriodSheets(db_, run_);
    failures_.assign(sheets_.size(), {});
    for (const SheetOutcome& o : outcome_->sheets)
        for (std::size_t i = 0; i < sheets_.size(); ++i)
            if (!o.processed && sheets_[i].empNo == o.empNo && sheets_[i].payNdx == o.payNdx)
                failures_[i] = o.error;
    current_ = sheets_.empty() ? -1 : 0;
    periodUnmarked_ = PeriodPaidButUnmarked(db_, run_);
    return CalcResult::Ran;
}

std::string ProcessingController::outcomeText() const {
    if (!outcome_) return {};
    const int done = outcome_->processedCount();
    std::string text =
        std::to_string(done) + (done == 1 ? " time sheet" : " time sheets") + " processed.";
    const int failed = outcome_->failedCount();
    if (failed > 0) {
        text +=
            "\r\n" + std::to_string(failed) +
            (failed == 1 ? " time sheet was not processed:" : " time sheets were not processed:");
        for (const SheetOutcome& o : outcome_->sheets)
            if (!o.processed)
                text += "\r\nEmp No " + std::to_string(o.empNo) + ", time sheet " + o.payNdx +
                        ": " + o.error;
    }
    return text;
}

}  // namespace tv

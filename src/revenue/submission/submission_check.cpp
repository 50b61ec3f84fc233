/*
 * The payroll side of the exchange check: the constructor hands ExchangeCheck the payroll texts
 * and the PrsHead table keyed by PR_RunRef, and the base calls back through the overrides here to
 * list a run's submission IDs, clear state, read replies and settle failures. A one-submission
 * reply is parsed, its payslip statuses are stored by RecordSubmissionStatus, and its invalid
 * payslips are joined to stored PrsLines rows before totals are read from the PrsHead row. When a
 * run check gets 404 with code 2506 for a run still in the holding tables, the hold is discarded,
 * but a hold younger than kHoldSettlingMinutes is kept unless the user agrees.
 */
#include "revenue/submission/submission_check.h"

#include <set>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/received_text.h"
#include "revenue/ros_utils.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

// The time a line item ID was made: its "mmddhhmmss" before the four-digit
// counter; nullopt for an ID of another shape.
std::optional<DateTime> LineItemTime(const std::string& id, int year) {
    // Fourteen characters are needed, ten of time and the four-digit counter, and all fourteen
    // must be digits; e.g. an ID ending "03151430250007" gives t "0315143025": 15 March, 14:30:25,
    // counter 0007.
    if (id.size() < 14) return std::nullopt;
    const std::string t = id.substr(id.size() - 14, 10);
    for (char c : id.substr(id.size() - 14))
        if (c < '0' || c > '9') return std::nullopt;
    const auto n = [&](std::size_t at) { return std::stoi(t.substr(at, 2)); };
    // The year is not in the ID and comes from the caller; tryYmd refuses a day that does not
    // exist, and the hour, minute and second are range-checked, so a digit string that is no real
    // time gives nullopt.
    const std::optional<Date> d = Date::tryYmd(year, n(0), n(2));
    if (!d || n(4) > 23 || n(6) > 59 || n(8) > 59) return std::nullopt;
    return DateTime{*d, n(4) * 3600 + n(6) * 60 + n(8)};
}

// Whole minutes from `from` to `to`, negative when `to` is earlier; the seconds difference is
// divided with truncation, so 10:00:00 to 10:29:59 on one day gives 1799 / 60 = 29.
long MinutesBetween(const DateTime& from, const DateTime& to) {
    return (static_cast<long>(to.date.serial()) - from.date.serial()) * 1440 +
           (to.secondsOfDay - from.secondsOfDay) / 60;
}

// Handed to ExchangeCheck by the constructor below, with gatherAllRuns and allRunsSorted off for
// payroll.
const ExchangeCheckTexts kPayrollCheck{
    .endpoint = &ros_endpoints::kPayrollCheck,
    .service = "payroll",
    .runRefMissing = "Payroll Run Reference must be selected",
    .runRefCaption = "Payroll Run Reference",
    .subIdMissing = "Payroll Submission ID must be selected",
    .runFailure = "Check Payroll Reference Failed",
    .submissionFailure = "Check Payroll Submission Failed",
    .badIdChars =
        "The Payroll Run Reference and Submission ID may hold only letters, digits, - and _.",
    .runSuccess = "Payroll Run Reference Check Successful",
    .runCaption = "Payroll Run Reference Check",
    .submissionSuccess = "Payroll Submission Check Successful",
    .submissionCaption = "Payroll Submission Check",
    .saveCaption = "Payroll Submission Check",
    .notFoundPrefix = "Submission Record for ",
    .mismatchWarning = "Line Items reported in ROS not found in Payroll - see Payslip Notes",
    .gatherAllRuns = false,
    .allRunsSorted = false};

}  // namespace

SubmissionCheck::SubmissionCheck(CompanySession& session, SubmissionExchange exchange,
                                 ReplyFileWriter writeFile, Prompter& prompter, std::string mode)
    : ExchangeCheck(session, std::move(exchange), std::move(writeFile), prompter, std::move(mode),
                    kPayrollCheck, tbl::PrsHead, fld::PR_RunRef) {}

// Each PrsHead row under the trimmed run reference gives its trimmed submission ID, in the
// cursor's order; empty when the run has none.
std::vector<std::string> SubmissionCheck::subIdsOf(const std::string& runRef) const {
    std::vector<std::string> out;
    xbase::Cursor head = session_.PayrollData().cursor(tbl::PrsHead);
    ScopeBy(head, key::PrsHeadByRunRef(TrimBlanks(runRef)));
    for (bool ok = head.first(); ok; ok = head.next())
        out.push_back(TrimBlanks(head.getString(fld::PR_SubID)));
    return out;
}

void SubmissionCheck::startCheck() {
    // Cleared once per check, so rows gathered over several runs of one check survive
    // resetResults.
    notInRos_.clear();
    nNumResubmit_ = 0;
    showNotInRos_ = false;
}

void SubmissionCheck::resetResults() {
    nErrorCount_ = nInvalidPSCnt_ = nPSWarningCnt_ = nPSCount_ = nSubsTally_ = 0;
    summaries_.clear();
    invalid_.clear();
    payslips_.clear();
    warnings_.clear();
}

bool SubmissionCheck::holdsRun(const std::string& runRef) const {
    xbase::Cursor held = session_.PayrollData().cursor(tbl::PrsHHold);
    // The hold is looked up by the first 20 characters of the run reference only.
    return SeekBy(held, key::PrsHHoldByRunRef(runRef.substr(0, 20)));
}

bool SubmissionCheck::holdIsRecent(const std::string& runRef) const {
    xbase::Database& db = session_.PayrollData();
    const DateTime now = ex_.now();
    std::optional<DateTime> newest;
    xbase::Cursor lines = db.cursor(tbl::PrsLHold);
    ScopeBy(lines, key::PrsLHoldByRunRef(runRef.substr(0, 20)));
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        const std::optional<DateTime> t =
            LineItemTime(TrimBlanks(lines.getString(fld::LineItemID)), now.date.year());
        // Keeps the latest readable time; IDs of another shape are skipped, and a time counts as
        // newer only when it is at least a whole minute later.
        if (t && (!newest || MinutesBetween(*newest, *t) > 0)) newest = t;
    }
    if (newest) {
        const long age = MinutesBetween(*newest, now);
        // A newest time after now counts as not recent; with 30 minutes, an age of 29 is recent
        // and 30 is not.
        return age >= 0 && age < kHoldSettlingMinutes;
    }
    // A hold of deletions only: its date is all there is.
    xbase::Cursor head = db.cursor(tbl::PrsHHold);
    return SeekBy(head, key::PrsHHoldByRunRef(runRef.substr(0, 20))) &&
           head.getDate(fld::SubDate) == now.date;
}

bool SubmissionCheck::discardHold(const std::string& runRef, const std::string& text) {
    // Answering No keeps the holding files untouched and returns false.
    if (holdIsRecent(runRef) &&
        !prompter_.yesNo("The held submission of Payroll Run " + runRef + " was sent less than " +
                             std::to_string(kHoldSettlingMinutes) +
                             " minutes ago: the revenue service may still be registering "
                             "it.\r\n\r\nDiscard it from the Holding Files now? Answer No and "
                             "check again later to keep its payments from being sent twice.",
                         "Submission Failure Cleanup", true))
        return false;
    prompter_.information(text, "Submission Failure Cleanup");
    ClearHoldingForRun(runRef);
    return true;
}

bool SubmissionCheck::expectedFailure(const RosOutcome& o, bool run,
                                      const std::string& runRef) const {
    // Only a run check whose 404 carries code 2506 while the run is still held is settled here;
    // any other outcome is not.
    return run && o.status == 404 && RosErrorCode(o.body) == "2506" && holdsRun(runRef);
}

void SubmissionCheck::settleFailure(const std::string& runRef) {
    // The result of discardHold is not used: a kept hold simply stays for a later check.
    discardHold(runRef,
                "Previous Submission was not uploaded to ROS.\r\nSubmissions in the Holding "
                "Files will be discarded.");
}

void SubmissionCheck::ReadSubmissionCheckReply(const std::string& text) {
    // Every list is emptied first, so an unparsable reply leaves no rows from an earlier one.
    invalid_.clear();
    warnings_.clear();
    valErrors_.clear();
    summaries_.clear();
    replySubId_.clear();
    std::optional<SubmissionStatusReply> reply = ParseSubmissionCheckReply(text);
    if (!reply) return;
    // The submission's validation errors are shown, not stored; its
    // payslips follow the one rule of the status check.
    valErrors_ = std::move(reply->validationErrors);
    // A moved-from vector has no guaranteed contents, so it is emptied before the reply goes to
    // RecordSubmissionStatus.
    reply->validationErrors.clear();
    const StatusCounts counts = RecordSubmissionStatus(session_.PayrollData(), *reply);
    TellReceivedTexts(prompter_, counts.textsTold);
    nInvalidPSCnt_ = counts.invalid;
    nPSWarningCnt_ = counts.warnings;
    nErrorCount_ = static_cast<int>(valErrors_.size());
    warnings_ = reply->warnings;
    const std::string subId = TrimBlanks(reply->submissionId);
    replySubId_ = subId;
    xbase::Cursor lines = session_.PayrollData().cursor(tbl::PrsLines);
    for (const RosMessage& m : reply->invalidPayslips) {
        InvalidPayslipRow row{.message = m, .subId = subId};
        // A payslip whose line item is not in PrsLines still gets a row, with week and employee 0
        // and empty name and run.
        if (SeekBy(lines, key::PrsLinesByLineItem(TrimBlanks(m.lineItemId)))) {
            row.weekNo = static_cast<int>(lines.getInt(fld::WEEKNO));
            row.empNo = static_cast<int>(lines.getInt(fld::EMPNO));
            row.empName = TrimBlanks(TrimBlanks(lines.getString(fld::FNAME)) + " " +
                                     TrimBlanks(lines.getString(fld::LNAME)));
            row.runRef = TrimBlanks(lines.getString(fld::PR_RunRef));
        }
        invalid_.push_back(std::move(row));
    }
    xbase::Cursor head = session_.PayrollData().cursor(tbl::PrsHead);
    // Status, totals and counts keep their earlier values when the reply has no submission ID or
    // no PrsHead row matches it.
    if (subId.empty() || !SeekBy(head, key::PrsHeadBySubmission(subId))) return;
    status_ = reply->status;
    totals_ = {head.getMoney(fld::Tax), head.getMoney(fld::PRSI), head.getMoney(fld::USC),
               head.getMoney(fld::LPT)};
    psCount_ = static_cast<int>(head.getInt(fld::PS_CNT));
    psDeleted_ = static_cast<int>(head.getInt(fld::PS_DELC));
}

std::string SubmissionCheck::RunCheckSilently(const std::string& runRefIn) {
    silent_ = true;
    const std::string runRef = TrimBlanks(runRefIn);
    // A blank reference warns and sends nothing, returning "".
    if (runRef.empty()) {
        prompter_.warning("Payroll Run Reference must be selected", "Payroll Run Reference");
        return {};
    }
    startCheck();
    resetResults();
    return SendSubmissionCheck(runRef, "");
}

std::string CheckPayRunSilent(CompanySession& session, SubmissionExchange exchange,
                              ReplyFileWriter writeFile, Prompter& prompter,
                              const std::string& mode, const std::string& runRef) {
    // The check exists only for this call; only the reply text is kept.
    SubmissionCheck hidden(session, std::move(exchange), std::move(writeFile), prompter, mode);
    return hidden.RunCheckSilently(runRef);
}

}  // namespace tv

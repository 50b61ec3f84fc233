/*
 * Sends expense and benefit submissions to the service, records the ones it takes, and settles a
 * submission whose answer was lost. Before each request, send writes the line-ID counter and then
 * a durable in-flight trace (WriteInFlight) holding the header, the lines and the deletions of the
 * run. A request that never arrived, or that was rejected, removes the trace. An acknowledged
 * request is written by RecordAcceptedExpenseSubmission in one CompanyAction before the trace is
 * removed, and any other answer leaves the trace in place. settleHeld must then clear the trace,
 * by recording the submission or discarding it, before those items are sent again; check only
 * queries and records a submission's status.
 */
#include "revenue/expenses/expense_sending.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/file_util.h"
#include "revenue/expenses/expense_ids.h"
#include "revenue/expenses/expense_states.h"
#include "revenue/expenses/expense_submission_body.h"
#include "revenue/received_text.h"
#include "revenue/reply_fields.h"
#include "revenue/ros_utils.h"
#include "rules/identifiers.h"

namespace tv::expenses {

namespace {

using reply::Text;

using Json = nlohmann::json;

// Captions of the warning boxes for a failed send, a send whose answer is unknown, and a held
// trace that cannot yet be settled.
constexpr const char* kFailedCaption = "Expense/Benefit Submission Failed";
constexpr const char* kUnknownCaption = "Expense/Benefit Submission Outcome Unknown";
constexpr const char* kHeldCaption = "Incomplete Expense/Benefit Submission";

// Turns the reply's validationErrors array into messages; a reply that is not an object, including
// the discarded value of a failed parse, or that lacks the array gives an empty list.
std::vector<RosMessage> Messages(const Json& doc) {
    std::vector<RosMessage> out;
    if (!doc.is_object() || !doc.contains("validationErrors") ||
        !doc["validationErrors"].is_array())
        return out;
    for (const auto& e : doc["validationErrors"])
        out.push_back({Text(e, "id"), Text(e, "code"), Text(e, "path"), Text(e, "description")});
    return out;
}

// Puts each message on its own line after a CRLF, so the text can follow a sentence directly; the
// path appears only when set, e.g. code "E1", empty path, description "bad" gives "\r\nE1: bad".
std::string MessageList(const std::vector<RosMessage>& errors) {
    std::string text;
    for (const RosMessage& m : errors)
        text += "\r\n" + m.code + (m.path.empty() ? "" : " " + m.path) + ": " + m.description;
    return text;
}

// ---- the in-flight record ------------------------------------------------

Date DateOf(const Json& j, const char* key) {
    // A missing or unreadable ISO date becomes a default Date rather than failing the read.
    return Date::fromIso(Text(j, key)).value_or(Date());
}

// Stores every column of the line row under its own key; the amount is stored as Money::units()
// and the dates as ISO text, so RowOf can rebuild the same row.
Json RowJson(const ExpenseLineRow& r) {
    return Json{{"subId", r.subId},
                {"runRef", r.runRef},
                {"lineItemId", r.lineItemId},
                {"prevItemId", r.prevItemId},
                {"empNo", r.empNo},
                {"lastName", r.lastName},
                {"firstName", r.firstName},
                {"ppsn", r.ppsn},
                {"employmentId", r.employmentId},
                {"addr1", r.addr1},
                {"addr2", r.addr2},
                {"addr3", r.addr3},
                {"county", r.county},
                {"eircode", r.eircode},
                {"countryCode", r.countryCode},
                {"dob", r.dob.toIso()},
                {"expCode", r.expCode},
                {"paidOn", r.paidOn.toIso()},
                {"amount", r.amount.units()},
                {"numDays", r.numDays},
                {"category", r.category},
                {"subCategory", r.subCategory},
                {"rosAction", r.rosAction},
                {"worksNo", r.worksNo},
                {"payslipNo", r.payslipNo},
                {"rateCode", r.rateCode}};
}

// The inverse of RowJson; a missing numeric key reads as 0 and a missing date becomes a default
// Date, so a trace written by RowJson gives back the row it was written from.
ExpenseLineRow RowOf(const Json& j) {
    ExpenseLineRow r;
    r.subId = Text(j, "subId");
    r.runRef = Text(j, "runRef");
    r.lineItemId = Text(j, "lineItemId");
    r.prevItemId = Text(j, "prevItemId");
    r.empNo = j.value("empNo", 0);
    r.lastName = Text(j, "lastName");
    r.firstName = Text(j, "firstName");
    r.ppsn = Text(j, "ppsn");
    r.employmentId = Text(j, "employmentId");
    r.addr1 = Text(j, "addr1");
    r.addr2 = Text(j, "addr2");
    r.addr3 = Text(j, "addr3");
    r.county = Text(j, "county");
    r.eircode = Text(j, "eircode");
    r.countryCode = Text(j, "countryCode");
    r.dob = DateOf(j, "dob");
    r.expCode = Text(j, "expCode");
    r.paidOn = DateOf(j, "paidOn");
    r.amount = Money::fromUnits(j.value("amount", std::int64_t{0}));
    r.numDays = j.value("numDays", 0);
    r.category = Text(j, "category");
    r.subCategory = Text(j, "subCategory");
    r.rosAction = Text(j, "rosAction");
    r.worksNo = Text(j, "worksNo");
    r.payslipNo = j.value("payslipNo", 0);
    r.rateCode = Text(j, "rateCode");
    return r;
}

// ---- the local record ----------------------------------------------------

void WriteLineRow(xbase::Cursor& c, const ExpenseLineRow& r) {
    // Copies every column of the line row into the cursor's current record; the caller appends and
    // posts.
    c.setString(fld::EB_SubID, r.subId);
    c.setString(fld::EB_RunRef, r.runRef);
    c.setString(fld::LineItemID, r.lineItemId);
    c.setString(fld::PrevItemID, r.prevItemId);
    c.setInt(fld::EMPNO, r.empNo);
    c.setString(fld::LNAME, r.lastName);
    c.setString(fld::FNAME, r.firstName);
    c.setString(fld::PPSNUM, r.ppsn);
    c.setString(fld::EMPL_ID, r.employmentId);
    c.setString(fld::ADDR1, r.addr1);
    c.setString(fld::ADDR2, r.addr2);
    c.setString(fld::ADDR3, r.addr3);
    c.setString(fld::COUNTY, r.county);
    c.setString(fld::EIRCode, r.eircode);
    c.setString(fld::CTRYCode, r.countryCode);
    // A blank birth date is not written, so the field keeps whatever the appended record holds.
    if (!r.dob.isBlank()) c.setDate(fld::DOB, r.dob);
    c.setString(fld::ExpCode, r.expCode);
    c.setDate(fld::EXPAYDATE, r.paidOn);
    c.setMoney(fld::AMOUNT, r.amount);
    c.setInt(fld::NUMDAYS, r.numDays);
    c.setString(fld::EB_CATE, r.category);
    c.setString(fld::EB_SUBCATE, r.subCategory);
    c.setString(fld::ROSAction, r.rosAction);
    c.setString(fld::WORKS_NO, r.worksNo);
    c.setInt(fld::PSeqNum, r.payslipNo);
    c.setString(fld::RateCode, r.rateCode);
}

// The item of a line: its own row when that still is the same item, else
// the one its key finds; false when it has gone.
bool FindItem(xbase::Cursor& items, const ExpenseLine& l) {
    // An item matches only when its record is not deleted and its employee, payment date, trimmed
    // rate code, payslip number and trimmed expense code all equal those kept in the trace.
    auto same = [&] {
        const ExpenseItemRow now = ReadExpenseItemRow(items);
        return !items.deleted() && now.empNo == l.item.empNo && now.paidOn == l.item.paidOn &&
               TrimBlanks(now.rateCode) == TrimBlanks(l.item.rateCode) &&
               now.payslipNo == l.item.payslipNo && TrimBlanks(now.expCode) == l.row.expCode;
    };
    // The kept record number is tried first because the key alone may not single out the item;
    // only when that record no longer holds the item is it looked up by key, payslip number
    // included.
    if (l.itemRecNo != 0 && items.go(l.itemRecNo) && same()) return true;
    return SeekBy(items,
                  ExpenseItemKey(l.item.empNo, l.item.paidOn, l.item.rateCode, l.item.payslipNo)) &&
           same();
}

// Flags the employee as reported: EBSubDets when the line has no PPSN, EMPID_LK otherwise; an
// unknown employee, or a flag already set, leaves the record untouched.
void MarkEmployee(xbase::Database& db, const ExpenseLine& l) {
    xbase::Cursor employee = db.cursor(tbl::Employee);
    if (!SeekBy(employee, key::EmployeeByNumber(l.row.empNo))) return;
    const auto field = l.row.ppsn.empty() ? fld::EBSubDets : fld::EMPID_LK;
    if (employee.getBool(field)) return;
    employee.edit();
    employee.setBool(field, true);
    employee.post();
}

// Marks the EBSLines line of a deletion request as deleted and done, then writes its audit row
// inside the caller's action.
void MarkDeletion(CompanyAction& action, const ExpenseDeletion& d) {
    xbase::Cursor lines = action.cursor(tbl::EbsLines);
    ScopeBy(lines, key::EbsLinesByLineItem(d.lineItemId));
    // Within the rows of that line ID, a row counts as test data when its PrevItemID equals its
    // LineItemID; only the first row whose kind matches the request is edited, so at most one row
    // changes.
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        const bool testRow = lines.getString(fld::PrevItemID) == lines.getString(fld::LineItemID);
        if (d.rosOnlyTest != testRow) continue;
        lines.edit();
        lines.setString(fld::SubmitCfm, kDeleted);
        lines.setBool(fld::ROSDone, true);
        if (d.rosOnlyTest) {
            lines.setString(fld::ROSStatus, "Submit Deleted - ROS Only");
            lines.setString(fld::ROSNote, "Test data - ROS Only delete");
        } else {
            lines.setString(fld::ROSStatus, "Submit Deleted");
        }
        lines.post();
        break;
    }
    // The audit row is written even when no row matched.
    if (d.rosOnlyTest)
        action.audit("D", "Test Data - ROS Only Delete of Expense-Benefit",
                     "Line ID: " + d.lineItemId, "R");
    else
        action.audit("D", "ROS Delete Submitted Expense-Benefit", "Line ID: " + d.lineItemId, "R");
}

// The statuses with which the service reports a submission it took.
bool IsTakenStatus(const std::string& status) {
    // Any other status, including an empty one, counts as not taken.
    return status == "PENDING" || status == "PROCESSED" || status == "COMPLETED";
}

}  // namespace

// Serialises the header, each line with the record number and key of its item, and the deletions,
// so that ReadInFlight can rebuild what a recording needs.
void WriteInFlight(const std::filesystem::path& folder, const ExpenseInFlight& record) {
    Json j;
    const ExpenseHeader& h = record.header;
    j["header"] = {{"runRef", h.runRef},
                   {"subId", h.subId},
                   {"empRegNo", h.empRegNo},
                   {"agentTain", h.agentTain},
                   {"employerName", h.employerName},
                   {"xDate", h.xDate},
                   {"sentOn", h.sentOn.toIso()}};
    j["lines"] = Json::array();
    for (const ExpenseLine& l : record.lines)
        j["lines"].push_back({{"itemRecNo", l.itemRecNo},
                              {"itemEmpNo", l.item.empNo},
                              {"itemPaidOn", l.item.paidOn.toIso()},
                              {"itemRateCode", l.item.rateCode},
                              {"itemPayslipNo", l.item.payslipNo},
                              {"row", RowJson(l.row)}});
    j["deletions"] = Json::array();
    for (const ExpenseDeletion& d : record.deletions)
        j["deletions"].push_back(
            {{"lineItemId", d.lineItemId}, {"runRef", d.runRef}, {"rosOnlyTest", d.rosOnlyTest}});
    const std::string text = j.dump(1);
    // Written whole and made durable before the request goes, so a stop at
    // any moment leaves either no record or a complete one.
    const std::filesystem::path tmp = folder / "ExpenseInFlight.tmp";
    {
        // O_TRUNC clears any temporary file left by an earlier stop before the new text is
        // written.
        xbase::detail::Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!fd) throw std::runtime_error("cannot write " + tmp.string());
        xbase::detail::WriteAt(fd.get(), 0, text.data(), text.size(), tmp.string());
        xbase::detail::SyncFile(fd.get(), tmp.string());
    }
    // The rename puts the complete file in place of any old record, and syncing the folder makes
    // that rename survive a stop.
    std::filesystem::rename(tmp, folder / kInFlightFile);
    xbase::detail::SyncFolder(folder);
}

// Gives nothing when the file is absent or its text is not a JSON object; missing sections give an
// empty header field, no lines or no deletions.
std::optional<ExpenseInFlight> ReadInFlight(const std::filesystem::path& folder) {
    std::ifstream in(folder / kInFlightFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const Json j = Json::parse(text.str(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    ExpenseInFlight r;
    const Json& h = j.value("header", Json::object());
    r.header = {Text(h, "runRef"),    Text(h, "subId"),        Text(h, "empRegNo"),
                Text(h, "agentTain"), Text(h, "employerName"), Text(h, "xDate"),
                DateOf(h, "sentOn")};
    for (const Json& e : j.value("lines", Json::array())) {
        ExpenseLine l;
        l.itemRecNo = e.value("itemRecNo", std::uint32_t{0});
        l.item.empNo = e.value("itemEmpNo", 0);
        l.item.paidOn = DateOf(e, "itemPaidOn");
        l.item.rateCode = Text(e, "itemRateCode");
        l.item.payslipNo = e.value("itemPayslipNo", 0);
        l.row = RowOf(e.value("row", Json::object()));
        // The item's expense code is not stored on its own; it is taken from the row, which
        // FindItem compares it against.
        l.item.expCode = l.row.expCode;
        r.lines.push_back(std::move(l));
    }
    for (const Json& e : j.value("deletions", Json::array())) {
        ExpenseDeletion d;
        d.lineItemId = Text(e, "lineItemId");
        d.runRef = Text(e, "runRef");
        d.rosOnlyTest = e.value("rosOnlyTest", false);
        r.deletions.push_back(std::move(d));
    }
    return r;
}

// A missing file is not an error, so this may be called whether or not a trace exists; the folder
// sync makes the removal durable.
void RemoveInFlight(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove(folder / kInFlightFile, ec);
    xbase::detail::SyncFolder(folder);
}

// Writes the EBSHead row, marks each found item as sent, appends an EBSLines row per line, and
// marks the deletions and stores the messages, all in one CompanyAction committed at the end.
RecordedExpenseSubmission RecordAcceptedExpenseSubmission(
    xbase::Database& db, const ExpenseHeader& header, const ExpenseAck& ack,
    const std::vector<ExpenseLine>& lines, const std::vector<ExpenseDeletion>& deletions) {
    RecordedExpenseSubmission result;
    const std::string runRef = TrimBlanks(header.runRef), subId = TrimBlanks(header.subId);
    CompanyAction action(db);
    xbase::Cursor heads = action.cursor(tbl::EbsHead);
    // An existing head for this submission ID returns an empty result with nothing written, so
    // recording the same submission twice (from send and then from settleHeld) adds no rows.
    if (SeekBy(heads, key::EbsHeadBySubmission(subId))) return result;
    heads.append();
    heads.setString(fld::EB_SubID, subId);
    heads.setString(fld::ER_Name, header.employerName);
    heads.setString(fld::EMPREGNO, header.empRegNo);
    heads.setString(fld::AGTTAIN, header.agentTain);
    heads.setString(fld::DateStamp, header.xDate);
    heads.setInt(fld::TaxYear, kSubmissionTaxYear);
    heads.setString(fld::EB_RunRef, runRef);
    heads.setString(fld::TVY_Ver, kSubmissionVersion);
    heads.setString(fld::AckStatus, ack.status);
    heads.setString(fld::AckID, ack.id);
    heads.setBool(fld::EBRunChk, false);
    heads.setDate(fld::SubDate, header.sentOn);
    heads.post();

    xbase::Cursor items = action.cursor(tbl::ExpBenefit);
    xbase::Cursor out = action.cursor(tbl::EbsLines);
    for (const ExpenseLine& l : lines) {
        // Only lines of this run reference and submission ID are recorded; others in the list are
        // skipped.
        if (l.row.runRef != runRef || l.row.subId != subId) continue;
        // A missing item is named in missingItems, but its EBSLines row is still appended and
        // counted.
        if (FindItem(items, l)) {
            items.edit();
            items.setString(fld::LineItemID, l.row.lineItemId);
            items.setString(fld::SubmitCfm, kSent);
            items.post();
        } else {
            result.missingItems.push_back("Employee:" + StrKey(l.row.empNo, 5) +
                                          " Seq No: " + StrKey(l.row.payslipNo, 3));
        }
        MarkEmployee(db, l);
        out.append();
        WriteLineRow(out, l.row);
        out.setString(fld::SubmitCfm, kSent);
        out.setBool(fld::ROSDone, true);
        out.setString(fld::ROSStatus, "Submitted Expense/Benefit");
        out.post();
        ++result.lines;
    }
    // A deletion belongs to the run when its trimmed run reference matches; each one marks its
    // line and is counted.
    for (const ExpenseDeletion& d : deletions) {
        if (TrimBlanks(d.runRef) != runRef) continue;
        MarkDeletion(action, d);
        ++result.deletions;
    }
    // Messages are stored inside the action; the texts they produce are gathered in textsTold and
    // shown by the caller after the commit.
    for (const RosMessage& m : ack.validationErrors)
        AppendExpenseMessage(db, "2", subId, m, result.textsTold);
    action.commit();
    return result;
}

// The employer identity is read once here; path and send use it for every later call.
ExpenseSubmitter::ExpenseSubmitter(CompanySession& session, SubmissionExchange exchange,
                                   Prompter& prompter)
    : session_(session), prompter_(prompter), ex_(std::move(exchange)) {
    ex_.environmentRule = ExpenseSubmissionEnvironment;
    employer_ = ReadEmployerIdentity(session_.PayrollData());
}

// Every call starts with the failed-send caption; check and settleHeld replace it.
RosCall ExpenseSubmitter::call(const RosEndpoint& endpoint, std::string p) const {
    return SubmissionCall(ex_, endpoint, std::move(p), kFailedCaption);
}

// settleHeld passes an empty submission ID to address the whole run.
std::string ExpenseSubmitter::path(const std::string& runRef, const std::string& subId) const {
    return RunRequestPath("enhanced_reporting", employer_, runRef, subId);
}

// Order: check the identity and IDs, build the body, store the ID counter, write the trace, send,
// then record, reject or hold depending on the answer.
ExpenseSendResult ExpenseSubmitter::send(const std::string& runRefIn, const std::string& subIdIn,
                                         std::vector<ExpenseLine>& lines,
                                         const std::vector<ExpenseDeletion>& deletions) {
    ExpenseSendResult result;
    const std::string runRef = TrimBlanks(runRefIn), subId = TrimBlanks(subIdIn);
    // An identity problem is shown and a default result returned before any file or table is
    // touched.
    if (const std::string problem = EmployerIdentityProblem(employer_); !problem.empty()) {
        prompter_.warning(problem, kFailedCaption);
        return result;
    }
    // Both IDs must be non-empty after trimming and pass IsValidRosIdChars.
    if (runRef.empty() || subId.empty() || !IsValidRosIdChars(runRef) ||
        !IsValidRosIdChars(subId)) {
        prompter_.warning("Only letters, numbers, dash (-) or underscore (_) allowed",
                          kFailedCaption);
        return result;
    }
    const DateTime now = ex_.now();
    const std::filesystem::path folder = session_.DataPath();
    // The line-item IDs continue from the counter stored in the data folder, under the company's
    // prefix.
    LineItemIdSequence ids(LineItemPrefix(employer_.companyId), now, ReadLineItemIdState(folder));
    const std::string body = BuildExpensesBenefitsJson(lines, deletions, runRef, subId, ids);
    ExpenseInFlight record;
    record.header = {runRef,         subId, employer_.regNo, employer_.agentTain,
                     employer_.name, {},    now.date};
    // The trace keeps only the lines that LineOf assigns to this run and submission, and the
    // deletions of this run.
    for (const ExpenseLine& l : lines)
        if (LineOf(l, runRef, subId)) record.lines.push_back(l);
    for (const ExpenseDeletion& d : deletions)
        if (d.runRef == runRef) record.deletions.push_back(d);
    // With nothing to send, neither the counter nor a trace is written and no request goes out.
    if (record.lines.empty() && record.deletions.empty()) {
        prompter_.warning("No Expense/Benefit Items submission cancelled",
                          "Expense/Benefit Submission");
        return result;
    }
    // The counter is kept before the record, so a stop in between leaves
    // a gap, never a repeated ID.
    WriteLineItemIdState(folder, ids.state());
    WriteInFlight(folder, record);
    // A copy of the request body is kept under ROSTEST when saveJson is set.
    if (ex_.saveJson) {
        std::error_code ec;
        std::filesystem::create_directories(folder / "ROSTEST", ec);
        std::ofstream(folder / "ROSTEST" / ("ExpBenefit_" + runRef + "_" + subId + ".json"),
                      std::ios::binary)
            << body;
    }

    RosCall c = call(ros_endpoints::kExpenseSubmission, path(runRef, subId));
    c.body = body;
    c.sendingText =
        "Sending Data to Revenue and awaiting response. Please await the response and do not "
        "shutdown.";
    const RosOutcome outcome = RunRosExchange(ex_.service, ex_.sign, c, prompter_);
    xbase::Database& db = session_.PayrollData();

    // The request never arrived, so the trace is removed and the items remain free to be sent
    // again.
    if (NeverReachedService(outcome)) {
        RemoveInFlight(folder);
        return result;
    }
    // A negative status means no HTTP answer; the null JSON then gives no messages.
    const Json doc = outcome.status >= 0 ? Json::parse(outcome.body, nullptr, false) : Json();
    // A 4xx answer is a rejection: any messages are stored in their own action and shown, the
    // trace is removed and the items can be sent again.
    if (outcome.status >= 400 && outcome.status < 500) {
        result.errors = Messages(doc);
        if (!result.errors.empty()) {
            std::vector<std::string> told;
            CompanyAction action(db);
            for (const RosMessage& m : result.errors)
                AppendExpenseMessage(db, "2", subId, {{}, m.code, m.path, m.description}, told);
            action.commit();
            TellReceivedTexts(prompter_, told);
        }
        RemoveInFlight(folder);
        result.outcome = ExpenseOutcome::Rejected;
        return result;
    }
    // The acknowledgement is read only from a 200 answer; any other status leaves it empty, which
    // falls through to Unknown.
    const std::string ackStatus = outcome.status == 200 ? Text(doc, "acknowledgementStatus") : "";
    if (ackStatus == "REJECTED") {
        result.errors = Messages(doc);
        std::vector<std::string> told;
        CompanyAction action(db);
        for (const RosMessage& m : result.errors)
            AppendExpenseMessage(db, "2", subId, {{}, m.code, m.path, m.description}, told);
        action.commit();
        TellReceivedTexts(prompter_, told);
        RemoveInFlight(folder);
        result.outcome = ExpenseOutcome::Rejected;
        result.ackStatus = ackStatus;
        prompter_.warning("Revenue rejected Expense/Benefit submission " + subId + " of run " +
                              runRef + "." + MessageList(result.errors),
                          kFailedCaption);
        return result;
    }
    // Without ACKNOWLEDGED the outcome is unknown; the trace stays, so settleHeld has to decide
    // before these items are sent again.
    if (ackStatus != "ACKNOWLEDGED") {
        result.outcome = ExpenseOutcome::Unknown;
        prompter_.warning("It is not known whether Revenue received Expense/Benefit submission " +
                              subId + " of run " + runRef +
                              ": its answer did not arrive or could not be read.\r\n\r\nThe "
                              "items are held and will not be sent again until Revenue has "
                              "been asked about it.",
                          kUnknownCaption);
        return result;
    }
    result.ackStatus = ackStatus;
    result.ackId = Text(doc, "acknowledgementID");
    result.errors = Messages(doc);
    // The date stamp of the answer is stored on the head.
    record.header.xDate = outcome.xDate;
    // The trace is removed only after the recording commits; a stop in between leaves a trace that
    // settleHeld clears when it finds the head.
    result.recorded = RecordAcceptedExpenseSubmission(
        db, record.header, {result.ackStatus, result.ackId, result.errors}, lines, deletions);
    RemoveInFlight(folder);
    TellReceivedTexts(prompter_, result.recorded.textsTold);
    result.outcome = ExpenseOutcome::Accepted;
    // The submission counts as accepted even when some items had gone; those items are listed in a
    // warning.
    if (!result.recorded.missingItems.empty()) {
        std::string text = "Revenue received submission " + subId + " of run " + runRef +
                           ", but these items were no longer in the payroll:";
        for (const std::string& m : result.recorded.missingItems)
            text += "\r\nExpense/Benefit record not found. " + m;
        prompter_.warning(text, "Submission Partly Recorded");
    }
    prompter_.information("Run Reference: " + runRef + "\r\n\r\nSubmission ID: " + subId,
                          "Submission Successful");
    return result;
}

// Asks for a submission's status and records it; ok stays false when the exchange fails or the
// reply cannot be parsed.
ExpenseCheckResult ExpenseSubmitter::check(const std::string& runRefIn,
                                           const std::string& subIdIn) {
    ExpenseCheckResult result;
    const std::string runRef = TrimBlanks(runRefIn), subId = TrimBlanks(subIdIn);
    RosCall c = call(ros_endpoints::kExpenseStatus, path(runRef, subId));
    c.failureCaption = "Submission Check Failed";
    const RosOutcome outcome = RunRosExchange(ex_.service, ex_.sign, c, prompter_);
    if (!outcome.ok()) return result;
    std::optional<ExpenseStatusReply> read = ParseExpenseStatusReply(outcome.body);
    if (!read) return result;
    result.reply = std::move(*read);
    // A reply without its own submission ID takes the one asked about, so the status is recorded
    // against it.
    if (result.reply.submissionId.empty()) result.reply.submissionId = subId;
    result.counts =
        RecordExpenseStatus(session_.PayrollData(), result.reply, StatusReader::AfterSending);
    TellReceivedTexts(prompter_, result.counts.textsTold);
    // A copy of the reply is kept under ROSTEST when saveJson is set.
    if (ex_.saveJson) {
        std::error_code ec;
        const std::filesystem::path folder = session_.DataPath() / "ROSTEST";
        std::filesystem::create_directories(folder, ec);
        std::ofstream(folder / ("ChkResp_" + runRef + "_" + subId + ".json"), std::ios::binary)
            << outcome.body;
    }
    prompter_.information(" Run Reference: " + runRef + "\r\n\r\nSubmission ID: " + subId,
                          "Check Successful");
    result.ok = true;
    return result;
}

// True when no trace remains and sending may go on; false when the submission stays held.
bool ExpenseSubmitter::settleHeld() {
    const std::filesystem::path folder = session_.DataPath();
    std::optional<ExpenseInFlight> held = ReadInFlight(folder);
    if (!held) {
        RemoveInFlight(folder);  // an unreadable trace is one that was never complete
        return true;
    }
    xbase::Database& db = session_.PayrollData();
    const std::string runRef = TrimBlanks(held->header.runRef);
    const std::string subId = TrimBlanks(held->header.subId);
    {
        xbase::Cursor heads = db.cursor(tbl::EbsHead);
        if (SeekBy(heads, key::EbsHeadBySubmission(subId))) {
            // Recorded before the stop; only the trace was left.
            RemoveInFlight(folder);
            return true;
        }
    }
    // First asks for the submission's own status.
    RosCall c = call(ros_endpoints::kExpenseStatus, path(runRef, subId));
    c.failureCaption = kHeldCaption;
    c.expectedAnswer = IsNotHeldByService;
    const RosOutcome outcome = RunRosExchange(ex_.service, ex_.sign, c, prompter_);
    auto discard = [&] {
        RemoveInFlight(folder);
        prompter_.information("Previous Expense/Benefit Submission " + subId +
                                  " was not received by Revenue.\r\nIts items will be sent again.",
                              "Submission Failure Cleanup");
        return true;
    };
    // The service does not hold the submission, so the trace is dropped and its items will be sent
    // again.
    if (IsNotHeldByService(outcome)) return discard();
    ExpenseStatusReply reply;
    if (outcome.ok())
        if (std::optional<ExpenseStatusReply> read = ParseExpenseStatusReply(outcome.body))
            reply = std::move(*read);
    // Taken only when the status call succeeded and returned PENDING, PROCESSED or COMPLETED.
    bool taken = outcome.ok() && !reply.status.empty() && IsTakenStatus(reply.status);
    // The run check is asked only when the status call answered; a failed call leaves the
    // submission held.
    if (!taken && outcome.ok()) {
        // No acceptance in the status: the run check decides.
        RosCall run = call(ros_endpoints::kExpenseCheck, path(runRef, ""));
        run.failureCaption = kHeldCaption;
        run.expectedAnswer = IsNotHeldByService;
        const RosOutcome runOutcome = RunRosExchange(ex_.service, ex_.sign, run, prompter_);
        if (IsNotHeldByService(runOutcome)) return discard();
        // A run listing that shows this submission ID with a taken status counts as acceptance;
        // the status reply is cleared because it did not show that acceptance.
        const Json runDoc = runOutcome.ok() ? Json::parse(runOutcome.body, nullptr, false) : Json();
        if (runDoc.is_object() && runDoc.contains("expenseBenefitSubmissions") &&
            runDoc["expenseBenefitSubmissions"].is_array()) {
            bool listed = false;
            for (const Json& e : runDoc["expenseBenefitSubmissions"])
                if (Text(e, "submissionID") == subId && IsTakenStatus(Text(e, "status")))
                    listed = true;
            // Not listed: the service has not accepted it, yet it answered
            // about it; it stays held until it says more.
            if (listed) {
                taken = true;
                reply = {};
            }
        }
    }
    // The trace is kept and false returned, so the caller does not send these items again.
    if (!taken) {
        prompter_.warning(
            "It is still not known whether Revenue received Expense/Benefit "
            "submission " +
                subId + " of run " + runRef +
                ".\r\n\r\nIts items stay held and are not sent again until "
                "Revenue answers.",
            kHeldCaption);
        return false;
    }
    // The head takes the date stamp of the status answer; the empty acknowledgement leaves the ack
    // fields and messages blank.
    held->header.xDate = outcome.xDate;
    RecordAcceptedExpenseSubmission(db, held->header, {}, held->lines, held->deletions);
    RemoveInFlight(folder);
    // The status is recorded only when the status call gave one; it is empty after the run-check
    // path.
    if (!reply.status.empty()) {
        if (reply.submissionId.empty()) reply.submissionId = subId;
        TellReceivedTexts(prompter_,
                          RecordExpenseStatus(db, reply, StatusReader::AfterSending).textsTold);
    }
    return true;
}

}  // namespace tv::expenses

/*
 * Builds and sends the revenue service's RPN requests and stores what comes back. init must run
 * first: it reads the registration number, agent number and query suffix that every request path
 * uses, and lists the employees who are not ceased and have no RPN number, each with a check that
 * decides whether it may be ticked. requestAll, requestOne and requestNewEmployees each build a
 * RosCall and pass it to exchange. exchange reads the reply, has its texts fitted with the user
 * told, then writes the header, the staged RPNs and their application to employees in one
 * CompanyAction that is committed only at the end. clearRpns empties both RPN tables and blanks
 * every employee's RPN number.
 */
#include "revenue/rpn/rpn_request.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/rpn/rpn_apply.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

constexpr const char* kFailedCaption = kRpnFailedCaption;

// An empty text is refused. Any other text must pass IsValidRosIdChars before it is placed in a
// request path.
bool SafeSegment(const std::string& text) {
    return !text.empty() && IsValidRosIdChars(text);
}

// What a stored RPN gives the employee as it stands here: the higher rate
// is not taken, the PRSI exemption is.
constexpr std::string_view kCopiedFields[] = {
    fld::ACUTOFF1, fld::STD_RATE, fld::USCRATE1, fld::USCRATE2, fld::USCRATE3,  fld::USCRATE4,
    fld::LPT_AMT,  fld::TAXBASIS, fld::EXT_PRSI, fld::EXTFMUSC, fld::ATAXCREDIT};
constexpr std::string_view kUscCutOffs[] = {fld::AUCUTOF1, fld::AUCUTOF2, fld::AUCUTOF3,
                                            fld::AUCUTOF4};

// Applies the stored RPN `rpn` to `employee` (both positioned): its number
// and issue date, the fields above, the USC cut-offs as amounts (blank is
// 0) and the exclusion order; then the previous employment is brought in
// line with the RPN's figures to date.
void ApplyRequestedRpn(CompanyAction& action, xbase::Cursor& employee, const xbase::Cursor& rpn,
                       xbase::Cursor& previous) {
    // Read before the edit because ReconcilePreviousEmployment and the audit after post both need
    // the employee's number.
    const std::int64_t empNo = employee.getInt(fld::EMPNO);
    employee.edit();
    // The same right-aligned three-character form as RPN_Num, so an RPN_Num of "7" is stored as "
    // 7".
    employee.setString(fld::RPNNum, RightJustify(rpn.getString(fld::RPN_Num), 3));
    for (std::string_view field : kCopiedFields) employee.copyField(field, rpn, field);
    for (std::string_view field : kUscCutOffs) employee.setMoney(field, rpn.getMoney(field));
    employee.setString(fld::EXL_ORD, RpnExclusionOrder(rpn));
    employee.setDate(fld::RPN_ISSUE, rpn.getDate(fld::RPN_ISSUE));
    employee.post();
    // The audit row is written only when ReconcilePreviousEmployment reports that the previous
    // employment changed.
    if (ReconcilePreviousEmployment(action.db(), empNo, rpn, previous))
        action.auditEmployeeId("Upd", "Updated from RPN", "Previous Employment Pay and Tax", "E",
                               employee.getString(fld::RSINO), static_cast<int>(empNo));
}

}  // namespace

RpnRequest::RpnRequest(CompanySession& session, RpnExchange exchange, Prompter& prompter)
    : session_(session), ex_(std::move(exchange)), prompter_(prompter) {}

void RpnRequest::init() {
    xbase::Database& db = session_.PayrollData();
    xbase::Cursor account = db.cursor(tbl::Account);
    // When the Account table has no row or a blank RPN_LDate, the last request defaults to 365
    // days before now.
    lastRequest_ = ex_.now().date.addDays(-365);
    if (account.first()) {
        empRegNo_ = TrimBlanks(account.getString(fld::EMPREGNO));
        agentTain_ = TrimBlanks(account.getString(fld::AGTTAIN));
        if (const Date d = account.getDate(fld::RPN_LDate); !d.isBlank()) lastRequest_ = d;
    }
    suffix_ = RpnQuerySuffix(agentTain_);
    employees_.clear();
    xbase::Cursor e = db.cursor(tbl::Employee);
    for (bool ok = e.first(); ok; ok = e.next()) {
        if (e.getBool(fld::CEASED) || !IsBlankText(e.getString(fld::RPNNum))) continue;
        RpnEmployeeRow row;
        row.empNo = static_cast<int>(e.getInt(fld::EMPNO));
        row.firstName = TrimBlanks(e.getString(fld::FNAME));
        row.lastName = TrimBlanks(e.getString(fld::LNAME));
        row.ppsn = TrimBlanks(e.getString(fld::RSINO));
        row.employmentId = TrimBlanks(e.getString(fld::EMPL_ID));
        row.startDate = e.getDate(fld::STARTDATE).toIso();
        row.rpnNum = TrimBlanks(e.getString(fld::RPNNum));
        // Only the first missing item is recorded, checked in this order: employment ID, PPSN,
        // first name, last name. A row starts ticked only when nothing is missing.
        if (row.employmentId.empty())
            row.check = RpnRowCheck::NoEmploymentId;
        else if (row.ppsn.empty())
            row.check = RpnRowCheck::NoPpsn;
        else if (row.firstName.empty())
            row.check = RpnRowCheck::NoFirstName;
        else if (row.lastName.empty())
            row.check = RpnRowCheck::NoLastName;
        row.selected = row.check == RpnRowCheck::Ok;
        employees_.push_back(std::move(row));
    }
}

bool RpnRequest::tick(std::size_t row, bool on) {
    std::string refusal;
    const bool ticked = tick(row, on, refusal);
    sayTickRefused(refusal);
    return ticked;
}

// Turning a row on is refused, and the row left unticked, when its check is not Ok. Turning it off
// is always allowed, and an index out of range changes nothing. The result is the row's new ticked
// state.
bool RpnRequest::tick(std::size_t row, bool on, std::string& refusal) {
    if (row >= employees_.size()) return false;
    RpnEmployeeRow& r = employees_[row];
    if (on && r.check != RpnRowCheck::Ok) {
        refusal =
            "Essential Data missing - " + RpnRowCheckText(r.check) + "\r\nCannot request an RPN";
        r.selected = false;
        return false;
    }
    r.selected = on;
    return on;
}

void RpnRequest::sayTickRefused(const std::string& refusal) const {
    if (!refusal.empty()) prompter_.warning(refusal);
}

void RpnRequest::selectAll() {
    // This looks only at the PPSN and employment ID, not at the row's check, so a row without a
    // name is ticked too.
    for (RpnEmployeeRow& r : employees_) r.selected = !r.ppsn.empty() && !r.employmentId.empty();
}

void RpnRequest::unselectAll() {
    for (RpnEmployeeRow& r : employees_) r.selected = false;
}

void RpnRequest::saveCopy(const std::string& name, const std::string& text) const {
    SaveRpnCopy(ex_, session_.DataPath(), name, text);
}

// Returns false when the call fails, when the reply cannot be read, or when storing throws. The
// member results (reply text, log, counts) are replaced only after a successful commit.
bool RpnRequest::exchange(const RosCall& call, const std::string& saveReplyAs) {
    const auto body = RunRpnCall(ex_, empRegNo_, agentTain_, call, prompter_);
    if (!body) return false;
    // The reply is saved before parsing, so a copy is kept even when it cannot be read.
    saveCopy(saveReplyAs, *body);
    std::string problem;
    auto reply = ParseRpnReply(*body, &problem);
    if (!reply) {
        prompter_.warning("The reply of the revenue service could not be read as RPNs" +
                              (problem.empty() ? std::string(".") : ": " + problem + ".") +
                              "\r\n\r\nNothing was stored.",
                          kFailedCaption);
        return false;
    }
    // A text the tables cannot hold as it came is never changed unseen.
    FitRpnReply(*reply, prompter_);
    std::vector<std::string> log;
    log.push_back("Date:Time " + reply->dateTimeEffective);
    int applied = 0;
    try {
        CompanyAction action(session_.PayrollData());
        WriteRpnReplyHeader(action, *reply);
        xbase::Cursor rpn = action.cursor(tbl::Rpn);
        // The log gets each RPN's family name and, when present, its first cut-off. An RPN whose
        // number or names cannot be stored is logged with the reason and skipped.
        for (const StagedRpn& r : reply->rpns) {
            log.push_back("->->" + r.familyName);
            if (r.cutOff1) log.push_back("->->" + FloatStr(0, 2, *r.cutOff1));
            if (!r.storeProblem().empty()) {
                log.push_back("->->" + r.storeProblem());
                continue;
            }
            // Note and applied are cleared because applyStoredRpns sets them once it tries the RPN
            // against the employees.
            StagedRpn stored = r;
            stored.note.clear();
            stored.applied = false;
            rpn.append();
            WriteStagedRpnFields(rpn, stored);
            rpn.post();
        }
        // This goes over every row in the RPN table, not only the rows added from this reply.
        applied = applyStoredRpns(action);
        action.commit();
    } catch (const std::exception& e) {
        prompter_.error(
            std::string("The RPNs could not be stored; nothing was changed.\r\n") + e.what(),
            kFailedCaption);
        return false;
    }
    replyText_ = *body;
    log_ = std::move(log);
    // When the reply has no such list, the previous noRpns_ is kept.
    if (reply->hasNoRpns) noRpns_ = reply->noRpns;
    rpnCount_ = static_cast<int>(reply->rpns.size());
    errorCount_ = static_cast<int>(reply->errors.size());
    applied_ = applied;
    return true;
}

bool RpnRequest::requestAll() {
    RosCall c = RpnCall(ex_, ros_endpoints::kAllRpns, "rpn/" + empRegNo_ + "/2025?" + suffix_);
    return exchange(c, RpnReplyCopyName(ex_.now()));
}

bool RpnRequest::requestOne(std::size_t row) {
    if (row >= employees_.size()) return false;
    const RpnEmployeeRow& r = employees_[row];
    // The user confirms before the identifiers are checked for characters that cannot be sent.
    if (!prompter_.yesNo("Get RPN for PPSN: " + r.ppsn + "\r\nEmployee ID: " + r.employmentId))
        return false;
    if (!SafeSegment(r.ppsn) || !SafeSegment(r.employmentId)) {
        prompter_.warning(
            "The PPSN or employment ID is missing or holds characters "
            "that cannot be sent.",
            kFailedCaption);
        return false;
    }
    // The contract's employee ID: {PPSN}-{employment ID}.
    RosCall c =
        RpnCall(ex_, ros_endpoints::kRpnRequestEmployee,
                "rpn/" + empRegNo_ + "/2025/" + r.ppsn + "-" + r.employmentId + "?" + suffix_);
    return exchange(c, RpnReplyCopyName(ex_.now()));
}

bool RpnRequest::requestNewEmployees() {
    // The trimmed ID is written back, so the request body and its saved copy use it.
    requestId_ = TrimBlanks(requestId_);
    if (requestId_.empty()) {
        prompter_.warning("Unique Request ID must be entered.", "Request New Employee RPN");
        return false;
    }
    // The service takes only these characters in a request ID.
    if (!IsValidRosIdChars(requestId_)) {
        prompter_.information("Only letters, numbers, dash (-) or underscore (_) allowed",
                              "Request ID");
        return false;
    }
    RosCall c = RpnCall(ex_, ros_endpoints::kNewEmployees, "rpn/" + empRegNo_ + "/2025?" + suffix_);
    c.body = BuildNewEmployeesBody(requestId_, employees_);
    // The request body is saved under the request ID before it is sent.
    saveCopy(requestId_ + ".json", c.body);
    return exchange(c, "");
}

int RpnRequest::applyStoredRpns(CompanyAction& action) {
    xbase::Database& db = action.db();
    xbase::Cursor rpn = db.cursor(tbl::Rpn);
    rpn.setTag(tag::RpnByRef);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    employee.setTag(tag::EmployeeByPpsnEmployment);
    xbase::Cursor previous = db.cursor(tbl::OldEmpP45);
    previous.setTag(tag::OldEmpP45ByEmployee);
    int applied = 0;
    std::vector<std::uint32_t> rows;
    // Record numbers are collected before any row is edited, so the walk does not rely on the
    // cursor's position after those edits.
    for (bool ok = rpn.first(); ok; ok = rpn.next()) rows.push_back(rpn.recNo());
    for (std::uint32_t recno : rows) {
        rpn.go(recno);
        const std::string ppsn = TrimBlanks(rpn.getString(fld::PPSNUM));
        std::string id = RemoveSpaces(rpn.getString(fld::EMPL_ID));
        // An employment ID of "0" counts as none, and the RPN is then matched on its PPSN alone.
        if (id == "0") id.clear();
        const int number = RpnNumberValue(rpn.getString(fld::RPN_Num));
        std::string note;
        bool done = false;
        bool found = false;
        // This seeks the nearest key and walks on while the PPSN matches. With no ID, the first
        // employee with that PPSN is taken; otherwise the first one whose EMPL_ID is equal.
        for (bool ok = employee.seekNearest(key::EmployeeByPpsnEmployment(ppsn, id).key);
             ok && TrimBlanks(employee.getString(fld::RSINO)) == ppsn; ok = employee.next()) {
            const std::string empId = TrimBlanks(employee.getString(fld::EMPL_ID));
            if (!id.empty() && empId != id) continue;
            found = true;
            break;
        }
        // A blank PPSN never matches, even when the walk found a row.
        if (!ppsn.empty() && found) {
            note = id.empty() ? "Matched on PPSN" : "Matched on PPSN and Emp ID";
            const int empNo = static_cast<int>(employee.getInt(fld::EMPNO));
            // When the match used the PPSN alone, or the RPN has no employee number, the RPN row
            // takes the employee's number and employment ID.
            if (id.empty() || rpn.getInt(fld::EMPNO) == 0) {
                rpn.edit();
                rpn.setInt(fld::EMPNO, empNo);
                rpn.setString(fld::EMPL_ID, employee.getString(fld::EMPL_ID));
                rpn.post();
            }
            // Unlike the look-up, this support tool applies a contract
            // employee's RPN too.
            if (RpnNumberValue(employee.getString(fld::RPNNum)) < number) {
                ApplyRequestedRpn(action, employee, rpn, previous);
                action.auditEmployee("RPN", "Applied RPN: " + std::to_string(number), note, "E",
                                     employee);
                done = true;
                ++applied;
            } else {
                note =
                    "RPN already applied. Employee No: " + RightJustify(std::to_string(empNo), 5);
            }
        } else {
            note = "PPSN : " + ppsn + " match not found";
        }
        // Every row's Applied mark and Note are rewritten on each pass: "Y" with the match note,
        // or blank with the reason.
        rpn.edit();
        rpn.setString(fld::Applied, done ? "Y" : "");
        rpn.setString(fld::Note, note);
        rpn.post();
    }
    return applied;
}

bool RpnRequest::clearRpns() {
    if (!prompter_.yesNo(
            "Clear all RPNs?\r\n\r\nThe RPN tables are emptied and every employee's RPN number "
            "is blanked, so that the next request applies every current RPN again.",
            "Clear RPNs", true, PromptIcon::Warning))
        return false;
    try {
        CompanyAction action(session_.PayrollData());
        // The header and RPN tables are emptied in one action, so a failure part-way leaves
        // nothing committed.
        for (std::string_view table : {tbl::RpnHeader, tbl::Rpn}) {
            xbase::Cursor c = action.cursor(table);
            std::vector<std::uint32_t> rows;
            // Record numbers are gathered first so that deleting rows does not disturb the walk.
            for (bool ok = c.first(); ok; ok = c.next()) rows.push_back(c.recNo());
            for (std::uint32_t r : rows)
                if (c.go(r)) c.deleteRecord();
        }
        xbase::Cursor e = action.cursor(tbl::Employee);
        for (bool ok = e.first(); ok; ok = e.next()) {
            // Only employees with a number are edited. Once blanked, they are listed by init again
            // the next time it runs.
            if (IsBlankText(e.getString(fld::RPNNum))) continue;
            e.edit();
            e.setString(fld::RPNNum, "");
            e.post();
        }
        action.audit("Uti", "Clear RPNs", "RPN request form", "G");
        action.commit();
    } catch (const std::exception& ex) {
        prompter_.error(ex.what(), "Clear RPNs");
        return false;
    }
    return true;
}

}  // namespace tv

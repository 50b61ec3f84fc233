/*
 * Exchanges RPN requests and replies with the revenue service for one company and stores what
 * comes back. RpnLookup::init reads the employer identity and the last check date, and every later
 * call relies on them. Each request (lookup since a date, one employee, new-employee notification,
 * ceased employees in batches) goes through exchange, which sends via RunRpnCall, saves a copy of
 * the reply and passes it to storeReply. storeReply parses the reply and writes it inside one
 * CompanyAction, and ApplyRetrievedRPNs applies it to employees. When a mismatch question is
 * pending, the whole store runs again after asking; only a committed store updates the counts and
 * lists the forms show.
 */
#include "revenue/rpn/rpn_lookup.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/values/number_text.h"
#include "platform/values/surname_order.h"
#include "platform/values/text.h"
#include "revenue/request_signature.h"
#include "revenue/ros_utils.h"
#include "revenue/rpn/rpn_apply.h"
#include "revenue/rpn/rpn_maintenance.h"
#include "rules/identifiers.h"
#include "rules/pay_periods.h"
#include "rules/revenue_name_text.h"

namespace tv {

namespace {

constexpr const char* kFailedCaption = kRpnFailedCaption;
// Query tail sent with every request, after the optional agent TAIN (see RpnQuerySuffix).
constexpr const char* kSoftware = "softwareUsed=Tallyvane&softwareVersion=25.00.00";
// Servers refuse longer request lines; the whole URL stays below this.
constexpr std::size_t kMaxUrl = 8 * 1024;

// For example, CountText(3, "Errors: ", "No Errors") gives "Errors: 3", and CountText(0, ...)
// gives "No Errors".
std::string CountText(int n, const std::string& some, const std::string& none) {
    return n == 0 ? none : some + std::to_string(n);
}

// A path segment of our own making may hold only letters, digits, "-" and
// "_": anything else could change what the request asks for.
bool SafeSegment(const std::string& text) {
    // An empty text is refused as well, so a path never gets a segment with one of its parts
    // missing.
    return !text.empty() && IsValidRosIdChars(text);
}

}  // namespace

// Text shown when a row cannot be ticked (see Tick); Ok and any other value give an empty string.
std::string RpnRowCheckText(RpnRowCheck code) {
    switch (code) {
        case RpnRowCheck::NoEmploymentId:
            return "No Employment ID";
        case RpnRowCheck::NoPpsn:
            return "No PPSN";
        case RpnRowCheck::NoFirstName:
            return "No First Name";
        case RpnRowCheck::NoLastName:
            return "No Last Name";
        case RpnRowCheck::AlreadyNotified:
            return "Already Notified";
        case RpnRowCheck::NoFinishDate:
            return "No Finish Date";
        case RpnRowCheck::Ok:
            break;
    }
    return {};
}

// Splits the IDs so that no request URL reaches kMaxUrl. Each batch starts at the fixed length,
// and each ID adds "&employeeIDs=" plus its own length. Example: with a fixed length of 8000 and
// IDs of 20 characters, each ID adds 33. The fifth ID brings the length to 8165; a sixth would
// give 8198, which is not below 8192, so it opens a new batch: five IDs per batch. No IDs give no
// batches. An ID too long to fit still gets a batch of its own.
std::vector<std::vector<std::string>> BatchEmployeeIds(const std::vector<std::string>& ids,
                                                       std::size_t urlLengthWithoutIds) {
    std::vector<std::vector<std::string>> batches;
    std::size_t length = urlLengthWithoutIds;
    for (const std::string& id : ids) {
        const std::size_t item = std::string("&employeeIDs=").size() + id.size();
        // An empty list forces the first ID to open a batch whatever the lengths.
        if (batches.empty() || length + item >= kMaxUrl) {
            batches.emplace_back();
            length = urlLengthWithoutIds;
        }
        batches.back().push_back(id);
        length += item;
    }
    return batches;
}

// No leading "?" or "&": callers put the separator before it. A blank TAIN leaves only the
// software text.
std::string RpnQuerySuffix(const std::string& agentTain) {
    return (IsBlankText(agentTain) ? std::string() : "agentTain=" + agentTain + "&") + kSoftware;
}

// The date as "ddmmmyy", an underscore, then the time as hhmmss; for example, 9:05:07 ends the ID
// with "_090507".
std::string DefaultRequestId(DateTime now) {
    return now.date.format("ddmmmyy") + "_" + ZeroPadInt(now.hour(), 2) +
           ZeroPadInt(now.minute(), 2) + ZeroPadInt(now.second(), 2);
}

RpnLookup::RpnLookup(CompanySession& session, RpnExchange exchange, Prompter& prompter)
    : session_(session), ex_(std::move(exchange)), prompter_(prompter) {}

// Must run before any other member, since they use employer_, suffix_ and checkDate_. The check
// date starts at the restart date and is replaced by the first account row's RPN_LDate when that
// date is not blank.
void RpnLookup::init() {
    firstDate_ = RPNLookupRestartDate(ex_.flags);
    xbase::Cursor account = session_.PayrollData().cursor(tbl::Account);
    checkDate_ = firstDate_;
    if (account.first())
        if (const Date d = account.getDate(fld::RPN_LDate); !d.isBlank()) checkDate_ = d;
    employer_ = ReadEmployerIdentity(session_.PayrollData());
    suffix_ = RpnQuerySuffix(employer_.agentTain);
}

// Only the same date or an earlier one is accepted. A later date is refused with a message,
// returns false and leaves checkDate_ as it was.
bool RpnLookup::setCheckDate(Date date) {
    if (date > checkDate_) {
        prompter_.information(
            "Date cannot be moved foward.\r\nRPNs issued at an earlier date could be missed.",
            "Check RRNs Issued Since");
        return false;
    }
    checkDate_ = date;
    return true;
}

// Not due without an employer registration number, or once the check date has reached the last
// working day before now; that keeps a lookup from being repeated for days already covered.
bool RpnLookup::lookupDue() const {
    return !employer_.regNo.empty() && LastWorkingDay(ex_.now()).date > checkDate_;
}

// Stops at the first employee whose PPSN is not blank and passes HasPPSNSuffixXTZ.
bool RpnLookup::anyPpsnSuffix() const {
    xbase::Cursor e = session_.PayrollData().cursor(tbl::Employee);
    for (bool ok = e.first(); ok; ok = e.next()) {
        const std::string ppsn = e.getString(fld::RSINO);
        if (!IsBlankText(ppsn) && HasPPSNSuffixXTZ(ppsn)) return true;
    }
    return false;
}

// Once the current year is past the year the requests ask for, tells the user and returns true.
// Callers then stop before sending anything.
bool RpnLookup::yearClosed() const {
    if (ex_.now().date.year() < 2026) return false;
    prompter_.information(
        "2025 RPNs are no longer available from Revenue.\r\nPlease contact Revenue for further "
        "information.",
        "RPNs not available");
    return true;
}

// The endpoint is held by address, so it must outlive the returned call. The environment comes
// from the exchange flags.
RosCall RpnCall(const RpnExchange& ex, const RosEndpoint& endpoint, std::string pathAndQuery) {
    RosCall c;
    c.endpoint = &endpoint;
    c.environment = ResolveRosEnvironment(ex.flags);
    c.pathAndQuery = std::move(pathAndQuery);
    c.failureCaption = kRpnFailedCaption;
    c.debugProxy = ex.debugProxy;
    c.logFile = ex.logFile;
    return c;
}

// Day and month, then hour and minute. Two lookups in the same minute get the same name, and the
// later copy replaces the earlier.
std::string RpnReplyCopyName(const DateTime& now) {
    return "RPNS_" + now.date.format("ddmmm") + ZeroPadInt(now.hour(), 2) +
           ZeroPadInt(now.minute(), 2) + ".json";
}

// Writes nothing unless saveJson is set and a name is given. The error_code overload means a
// folder that cannot be made throws nothing; the copy is then just not written.
void SaveRpnCopy(const RpnExchange& ex, const std::filesystem::path& companyFolder,
                 const std::string& name, const std::string& text) {
    if (!ex.saveJson || name.empty()) return;
    const auto folder = companyFolder / "ROSTEST";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::ofstream(folder / name, std::ios::binary) << text;
}

// The registration number and the agent TAIN are checked before any request. The first problem
// found is shown as a warning and gives nullopt, as does a failed exchange. On success the reply
// body is moved out.
std::optional<std::string> RunRpnCall(const RpnExchange& ex, std::string_view empRegNo,
                                      std::string_view agentTain, const RosCall& call,
                                      Prompter& prompter) {
    for (const std::string& problem :
         {RosQueryValueProblem("Employer Registered Number", empRegNo),
          RosQueryValueProblem("Agent TAIN", agentTain), RosAgentTainProblem(agentTain)}) {
        if (!problem.empty()) {
            prompter.warning(problem, kRpnFailedCaption);
            return std::nullopt;
        }
    }
    RosOutcome outcome = RunRosExchange(ex.service, ex.sign, call, prompter);
    if (!outcome.ok()) return std::nullopt;
    return std::move(outcome.body);
}

void RpnLookup::saveCopy(const std::string& name, const std::string& text) const {
    SaveRpnCopy(ex_, session_.DataPath(), name, text);
}

RosCall RpnLookup::call(const RosEndpoint& endpoint, std::string path) const {
    return RpnCall(ex_, endpoint, std::move(path));
}

// The raw reply is saved before parsing, so it is kept even when it cannot be read or stored.
// Returns false when either the exchange or the store fails.
bool RpnLookup::exchange(RosCall c, const std::string& saveReplyAs, After after) {
    const auto body = RunRpnCall(ex_, employer_.regNo, employer_.agentTain, c, prompter_);
    if (!body) return false;
    saveCopy(saveReplyAs, *body);
    return storeReply(*body, after);
}

// Writes the reply header, applied RPNs, NoRpn rows, check date and audit row in one action,
// committed only at the end. An exception from ApplyRetrievedRPNs, including RpnQuestionPending,
// leaves before the commit, so nothing is kept. newCheckDate is set only for a lookup.
RpnApplyResult RpnLookup::store(RpnReply& reply, After after, DateTime now,
                                const std::function<bool(const std::string&)>& askMismatch,
                                Date& newCheckDate) {
    CompanyAction action(session_.PayrollData());
    RpnApplyResult applied;
    WriteRpnReplyHeader(action, reply);
    // A single-employee request applies RPNs only when exactly one came back; any other count
    // applies nothing, and `applied` stays at zero.
    if (after != After::Single || reply.rpns.size() == 1)
        applied = ApplyRetrievedRPNs(action, reply.rpns, askMismatch);
    if (after == After::Notify && reply.hasNoRpns) recordNoRpns(action, reply.noRpns, now);
    if (after == After::Lookup) {
        // The check date never passes today. For example, a reply whose effective date is after
        // today moves the check date only to today.
        newCheckDate = std::min(reply.effectiveDate, now.date);
        xbase::Cursor account = action.cursor(tbl::Account);
        if (account.first()) {
            account.edit();
            account.setDate(fld::RPN_LDate, newCheckDate);
            const std::string tain = account.getString(fld::AGTTAIN);
            if (tain != UpperAscii(tain)) account.setString(fld::AGTTAIN, UpperAscii(tain));
            account.post();
        }
    }
    // The audit row counts every RPN in the reply, whether applied or not, next to the number of
    // employees updated.
    action.audit("RPN",
                 (after == After::Notify ? "RPN request: " : "RPN lookup: ") +
                     std::to_string(reply.rpns.size()) + " RPNs",
                 "Employees updated: " + std::to_string(applied.updated), "G");
    action.commit();
    return applied;
}

// A reply that cannot be parsed is reported with the parser's problem text, if any, and stores
// nothing.
bool RpnLookup::storeReply(const std::string& text, After after) {
    std::string problem;
    std::optional<RpnReply> reply = ParseRpnReply(text, &problem);
    if (!reply) {
        prompter_.warning("The reply of the revenue service could not be read as RPNs" +
                              (problem.empty() ? std::string(".") : ": " + problem + ".") +
                              "\r\n\r\nNothing was stored; please try again later.",
                          kFailedCaption);
        return false;
    }
    // A text the tables cannot hold as it came is never changed unseen.
    FitRpnReply(*reply, prompter_);
    // Sorted once, before any run, so every rerun applies the RPNs in the same order and meets the
    // same questions in the same order. The employee number breaks ties and is 0 when it is
    // unknown.
    SortBySurname(reply->rpns, [](const StagedRpn& r) {
        return MakeSurnameSortKey(r.familyName, r.firstName, r.empNo.value_or(0));
    });
    RpnApplyResult applied;
    // The lists change with the tables and go back with them on failure.
    const std::vector<RpnEmployeeRow> savedNew = newEmployees_, savedCeased = ceased_;
    // Each run of the action starts from the reply as read.
    const std::vector<StagedRpn> readRpns = reply->rpns;
    // Taken once, so every rerun writes the same dates.
    const DateTime now = ex_.now();
    Date newCheckDate = checkDate_;
    // Outlives the runs: each pending question adds one answer. A reply raising n questions is
    // therefore stored n+1 times, the last time committed.
    RpnAnswers answers;
    for (;;) {
        try {
            applied = store(*reply, after, now, std::ref(answers), newCheckDate);
            break;
        } catch (const RpnQuestionPending& pending) {
            // Rolled back: asked now, and the reply is stored again from the
            // start with the answer.
            newEmployees_ = savedNew;
            ceased_ = savedCeased;
            // ApplyRetrievedRPNs writes notes and applied marks into the RPNs, so the next run
            // must start from the copy taken before the first.
            reply->rpns = readRpns;
            answers.add(prompter_.yesNo(pending.question, "Mismatch with Revenue Records", false,
                                        PromptIcon::Warning));
            // The next run must replay the answers from the first question, which is asked again
            // in the same place.
            answers.restart();
        } catch (const std::exception& e) {
            // Any other error rolls back as well. The lists are restored, and the reply is dropped
            // unstored.
            newEmployees_ = savedNew;
            ceased_ = savedCeased;
            prompter_.error(
                std::string("The RPNs could not be stored; nothing was changed.\r\n") + e.what(),
                kFailedCaption);
            return false;
        }
    }
    // Committed: the form follows.
    checkDate_ = newCheckDate;
    // These counts describe only the last committed reply. Callers that send several requests add
    // them up themselves.
    lastReplyDate_ = reply->effectiveDate;
    rpnCount_ = static_cast<int>(reply->rpns.size());
    noRpnCount_ = static_cast<int>(reply->noRpns.size());
    errorCount_ = static_cast<int>(reply->errors.size());
    updatedCount_ = applied.updated;
    staged_ = std::move(reply->rpns);
    // The no-RPN list is replaced only when the reply has one; otherwise the previous list stays.
    // The stable sort keeps entries with equal PPSNs in reply order.
    if (reply->hasNoRpns) {
        noRpns_ = std::move(reply->noRpns);
        std::stable_sort(noRpns_.begin(), noRpns_.end(),
                         [](const NoRpnEntry& a, const NoRpnEntry& b) { return a.ppsn < b.ppsn; });
    }
    errors_ = std::move(reply->errors);
    // Employments that just received an RPN leave the new-employee list. A row with a blank
    // employment ID and the same PPSN goes too, since applying may have given that employee the
    // RPN's ID.
    for (const auto& [ppsn, id] : applied.appliedEmployments)
        std::erase_if(newEmployees_, [&](const RpnEmployeeRow& row) {
            return row.ppsn == ppsn && (row.employmentId == id || row.employmentId.empty());
        });
    closingWarnings(applied.contract, applied.unusable);
    return true;
}

// Contract RPNs are counted but not applied. showRetrieved_ makes the retrieved list visible, so
// the user can act on them.
void RpnLookup::closingWarnings(int contract, int unusable) {
    if (contract > 0) {
        showRetrieved_ = true;
        prompter_.warning(std::to_string(contract) +
                              " RPNs received for Contract Employees\r\n\r\nDetails in "
                              "'RPNs Retrieved' and Audit Trail.\r\n\r\nAction Required",
                          "RPNs received for Contract Employees");
    }
    if (unusable > 0) {
        std::string text = std::to_string(unusable) + " RPNs could not be stored:";
        // Lists only staged RPNs that report a store problem, with each one's name and PPSN.
        for (const StagedRpn& r : staged_)
            if (!r.storeProblem().empty())
                text += "\r\n" + r.firstName + " " + r.familyName + " (PPSN " + r.ppsn +
                        "): " + r.storeProblem();
        prompter_.warning(text, "RPNs not stored");
    }
}

// Checks the year, then the registration number, and only then sends the lookup.
bool RpnLookup::requestRpns() {
    if (yearClosed()) return false;
    if (employer_.regNo.empty()) {
        prompter_.information(
            "Employer Registered Number is required.\r\n\r\nPlease entered Employer Registered "
            "Number in Settings.",
            "Employers Registered Number");
        return false;
    }
    return lookupSince();
}

bool RpnLookup::lookupSince() {
    // When a certificate file is configured, it is checked before anything is sent.
    if (ex_.certFile && !CheckCertificateFile(*ex_.certFile, prompter_)) return false;
    RosCall c = call(
        ros_endpoints::kRpnsSince,
        "rpn/" + employer_.regNo + "/2025?dateLastUpdated=" + checkDate_.toIso() + "&" + suffix_);
    c.sendingText = "Sending RPN Lookup Request to Revenue... ";
    if (!exchange(c, RpnReplyCopyName(ex_.now()), After::Lookup)) return false;
    prompter_.information(
        "Lookup Successful\r\n\r\nRPNs Retrieved: " + std::to_string(rpnCount_) + "\r\n\r\n" +
            CountText(errorCount_, "Errors: ", "No Errors") + "\r\n\r\n" +
            CountText(updatedCount_, "Employees Updated: ", "No Employee Records Updated"),
        "RPN Lookup");
    // Gives a following new-employee notification a fresh request ID based on the current time,
    // and enables it.
    requestId_ = DefaultRequestId(ex_.now());
    notifyEnabled_ = true;
    return true;
}

// Stores a file downloaded by hand exactly as a lookup reply, so it moves the check date too. The
// registration number is passed along with the file for ReadCompanyRpnFile.
bool RpnLookup::importFile(const std::filesystem::path& file) {
    const auto rpnFile = ReadCompanyRpnFile(
        file, employer_.regNo,
        "\r\n\r\nThis file is not a correctly formatted RPN File.\r\n\r\nSelect JSON file "
        "format when retrieving RPNs from ROS Employer Services.",
        prompter_);
    if (!rpnFile) return false;
    const std::string& text = rpnFile->text;
    if (!storeReply(text, After::Lookup)) return false;
    prompter_.information(
        "Lookup Successful\r\n\r\nRPNs Retrieved: " + std::to_string(rpnCount_) + "\r\n\r\n" +
            CountText(errorCount_, "Errors: ", "No Errors") + "\r\n\r\n" +
            CountText(updatedCount_, "Employees Updated: ", "No Employee Records Updated"),
        "RPN Lookup");
    requestId_ = DefaultRequestId(ex_.now());
    notifyEnabled_ = true;
    return true;
}

// Returns 255 when nothing was stored or the request was refused, 2 when exactly one RPN came back
// (the only case that applies it), 1 when the reply names one unregistered employment, and 0
// otherwise.
int RpnLookup::lookupEmployee(int empNo) {
    if (yearClosed()) return 255;
    if (employer_.regNo.empty()) {
        prompter_.information(
            "Employer Registered Number is required.\r\n\r\nPlease entered Employer Registered "
            "Number in Settings.",
            "Employers Registered Number");
        return 255;
    }
    xbase::Cursor e = session_.PayrollData().cursor(tbl::Employee);
    // The employee number is compared again, so a seek that lands on another employee is refused.
    if (!SeekBy(e, key::EmployeeByNumber(empNo)) || e.getInt(fld::EMPNO) != empNo) return 255;
    const std::string ppsn = TrimBlanks(e.getString(fld::RSINO));
    const std::string id = TrimBlanks(e.getString(fld::EMPL_ID));
    if (ppsn.empty() || id.empty()) return 255;
    if (!SafeSegment(ppsn) || !SafeSegment(id)) {
        prompter_.warning("The PPSN \"" + ppsn + "\" or employment ID \"" + id +
                              "\" holds characters that cannot be sent; please correct "
                              "the employee.",
                          kFailedCaption);
        return 255;
    }
    RosCall c = call(ros_endpoints::kRpnOfEmployee,
                     "rpn/" + employer_.regNo + "/2025/" + ppsn + "-" + id + "?" + suffix_);
    c.sendingText = "Sending RPN Request to Revenue...";
    if (!exchange(c, "RPN_" + ppsn + "-" + id + ".json", After::Single)) return 255;
    if (staged_.size() == 1) return 2;
    return noRpnCount_ == 1 ? 1 : 0;
}

// Lists employees without an RPN number who are neither ceased nor contract. Rows start over each
// time, so their ticks reset.
void RpnLookup::listEmployeesWithoutRpn() {
    newEmployees_.clear();
    xbase::Database& db = session_.PayrollData();
    xbase::Cursor e = db.cursor(tbl::Employee);
    xbase::Cursor noRpn = db.cursor(tbl::NoRpn);
    noRpn.setTag(tag::NoRpnByEmployee);
    for (bool ok = e.first(); ok; ok = e.next()) {
        if (!IsBlankText(e.getString(fld::RPNNum)) || e.getBool(fld::CEASED) ||
            e.getBool(fld::CONTRACT))
            continue;
        RpnEmployeeRow row;
        row.empNo = static_cast<int>(e.getInt(fld::EMPNO));
        row.firstName = TrimBlanks(e.getString(fld::FNAME));
        row.lastName = TrimBlanks(e.getString(fld::LNAME));
        row.ppsn = TrimBlanks(e.getString(fld::RSINO));
        row.employmentId = TrimBlanks(e.getString(fld::EMPL_ID));
        row.startDate = e.getDate(fld::STARTDATE).toIso();
        ScopeBy(noRpn, key::NoRpnByEmployee(row.empNo));
        // Only NoRpn rows with a request ID count. Each later one overwrites the earlier, so the
        // row keeps the last in tag order.
        for (bool n = noRpn.first(); n; n = noRpn.next()) {
            if (IsBlankText(noRpn.getString(fld::ReqID))) continue;
            row.requestId = TrimBlanks(noRpn.getString(fld::ReqID));
            row.notifiedDate = noRpn.getDate(fld::NotDate);
            row.lastDate = noRpn.getDate(fld::LastDate);
            row.noRpnRecNo = noRpn.recNo();
        }
        // The first missing item decides the check. For example, an employee with neither an
        // employment ID nor a PPSN shows "No Employment ID".
        if (row.employmentId.empty())
            row.check = RpnRowCheck::NoEmploymentId;
        else if (row.ppsn.empty())
            row.check = RpnRowCheck::NoPpsn;
        else if (row.firstName.empty())
            row.check = RpnRowCheck::NoFirstName;
        else if (row.lastName.empty())
            row.check = RpnRowCheck::NoLastName;
        else if (e.getBool(fld::ROSReg))
            row.check = RpnRowCheck::AlreadyNotified;
        // Ticked by default only when nothing is missing and the employee has not been notified
        // under a request ID.
        row.selected = row.check == RpnRowCheck::Ok && row.requestId.empty();
        newEmployees_.push_back(std::move(row));
    }
    SortRowsBySurname(newEmployees_);
}

int RpnLookup::newSelected() const {
    return static_cast<int>(std::count_if(newEmployees_.begin(), newEmployees_.end(),
                                          [](const RpnEmployeeRow& r) { return r.selected; }));
}

namespace {
// Unticking always succeeds. Ticking a row that fails its check unticks it and fills `refusal`;
// "Already Notified" is shown without the missing-data prefix. Returns the row's new tick state.
bool Tick(RpnEmployeeRow& row, bool on, const char* cannot, std::string& refusal) {
    if (on && row.check != RpnRowCheck::Ok) {
        const std::string text = RpnRowCheckText(row.check);
        refusal = (row.check == RpnRowCheck::AlreadyNotified ? text
                                                             : "Essential Data missing - " + text) +
                  "\r\n" + cannot;
        row.selected = false;
        return false;
    }
    row.selected = on;
    return on;
}
}  // namespace

// This form shows the refusal itself; the overload with `refusal` leaves showing it to the caller.
bool RpnLookup::tickNew(std::size_t row, bool on) {
    std::string refusal;
    const bool ticked = tickNew(row, on, refusal);
    sayTickRefused(refusal);
    return ticked;
}

bool RpnLookup::tickNew(std::size_t row, bool on, std::string& refusal) {
    // A row past the end gives false and leaves the refusal empty, so nothing is shown.
    if (row >= newEmployees_.size()) return false;
    return Tick(newEmployees_[row], on, "Cannot notify new employee.", refusal);
}

bool RpnLookup::tickCeased(std::size_t row, bool on) {
    std::string refusal;
    const bool ticked = tickCeased(row, on, refusal);
    sayTickRefused(refusal);
    return ticked;
}

bool RpnLookup::tickCeased(std::size_t row, bool on, std::string& refusal) {
    if (row >= ceased_.size()) return false;
    return Tick(ceased_[row], on, "Cannot request RPN for ceased employee.", refusal);
}

void RpnLookup::sayTickRefused(const std::string& refusal) const {
    if (!refusal.empty()) prompter_.warning(refusal);
}

bool RpnLookup::checkRequestId() {
    // The spaces are removed from the stored ID itself, not only for the check.
    requestId_ = RemoveSpaces(requestId_);
    if (IsValidRosIdChars(requestId_)) return true;
    prompter_.information("Only letters, numbers, dash (-) or underscore (_) allowed",
                          "Request ID");
    return false;
}

std::string RpnLookup::newEmployeesBody() const {
    return BuildNewEmployeesBody(requestId_, newEmployees_);
}

// ordered_json keeps the keys in the order they are set. Only ticked rows are sent, with names
// passed through RevenueNameText, and the start date only when it is not empty.
std::string BuildNewEmployeesBody(const std::string& requestId,
                                  const std::vector<RpnEmployeeRow>& rows) {
    nlohmann::ordered_json body;
    body["requestId"] = TrimBlanks(requestId);
    body["newEmployeeDetails"] = nlohmann::ordered_json::array();
    for (const RpnEmployeeRow& row : rows) {
        if (!row.selected) continue;
        nlohmann::ordered_json e;
        e["employeeID"] = {{"employeePpsn", row.ppsn}, {"employmentID", row.employmentId}};
        e["name"] = {{"firstName", RevenueNameText(row.firstName)},
                     {"familyName", RevenueNameText(row.lastName)}};
        if (!row.startDate.empty()) e["employmentStartDate"] = row.startDate;
        body["newEmployeeDetails"].push_back(std::move(e));
    }
    return body.dump();
}

// Refuses, in this order: nothing ticked, no request ID, an ID with other characters, and a ticked
// row whose PPSN or employment ID holds other characters.
bool RpnLookup::registerNewEmployees() {
    requestId_ = RemoveSpaces(requestId_);
    if (newSelected() == 0) {
        prompter_.information("No employees to notify selected.", "Notify New Employees");
        return false;
    }
    if (requestId_.empty()) {
        prompter_.warning("Unique Request ID must be entered.", "Request New Employee RPN");
        return false;
    }
    if (!checkRequestId()) return false;
    for (const RpnEmployeeRow& row : newEmployees_)
        if (row.selected && (!SafeSegment(row.ppsn) || !IsValidRosIdChars(row.employmentId))) {
            prompter_.warning("Employee " + std::to_string(row.empNo) +
                                  ": the PPSN or employment ID holds characters that "
                                  "cannot be sent.",
                              "Notify New Employees");
            return false;
        }
    const std::string body = newEmployeesBody();
    // The body is kept under the request ID before sending, so a copy exists even when the
    // exchange fails.
    saveCopy("NewEmps" + requestId_ + ".json", body);
    RosCall c = call(ros_endpoints::kNewEmployees, "rpn/" + employer_.regNo + "/2025?" + suffix_);
    c.body = body;
    c.sendingText = "Sending New Employee Notification to Revenue...";
    // A failed request keeps the request ID, so that a retry after a
    // timeout is recognised by the service as the same notification.
    if (!exchange(c, "RespNewEmps" + requestId_ + ".json", After::Notify)) return false;
    prompter_.information(
        "Notification Successful\r\n\r\nRPNs Retrieved: " + std::to_string(rpnCount_) + "\r\n\r\n" +
            CountText(noRpnCount_,
                      "PPSNs not registered with Revenue: ", "All PPSNs registered with Revenue") +
            "\r\n\r\n" + CountText(errorCount_, "Errors: ", "No Errors") + "\r\n\r\n" +
            CountText(updatedCount_, "New Employee RPNs Updated: ", "No Employee RPNs Updated"),
        "New Employee Notification");
    return true;
}

// Runs inside the store's action. Each no-RPN entry updates every row in both lists with the same
// PPSN and employment ID. A row already tied to a NoRpn record updates it; otherwise a record is
// appended with this request's ID and date. The employee is then marked as registered, and its
// employment ID is marked, with an audit row.
void RpnLookup::recordNoRpns(CompanyAction& action, const std::vector<NoRpnEntry>& entries,
                             DateTime now) {
    xbase::Cursor noRpn = action.cursor(tbl::NoRpn);
    xbase::Cursor e = action.cursor(tbl::Employee);
    e.setTag(tag::EmployeeByPpsnEmployment);
    for (const NoRpnEntry& entry : entries) {
        for (std::vector<RpnEmployeeRow>* list : {&newEmployees_, &ceased_}) {
            for (RpnEmployeeRow& row : *list) {
                if (row.ppsn != entry.ppsn || row.employmentId != entry.employmentId) continue;
                row.lastDate = now.date;
                // The first request ID and notification date stay; only the last date moves.
                if (row.requestId.empty()) {
                    row.requestId = requestId_;
                    row.notifiedDate = now.date;
                }
                // A record number of 0 means no NoRpn record yet. A record that cannot be reached
                // is appended again.
                if (row.noRpnRecNo != 0 && noRpn.go(row.noRpnRecNo)) {
                    noRpn.edit();
                } else {
                    noRpn.append();
                    noRpn.setInt(fld::EMPNO, row.empNo);
                    noRpn.setString(fld::PPSNUM, row.ppsn);
                    noRpn.setDate(fld::NotDate, now.date);
                    noRpn.setString(fld::ReqID, requestId_);
                }
                noRpn.setDate(fld::LastDate, now.date);
                noRpn.setString(fld::EMPL_ID, row.employmentId);
                noRpn.post();
                // The record number is kept, so the next reply for this employment edits the same
                // record.
                row.noRpnRecNo = noRpn.recNo();
                row.selected = false;
                // The employment ID as typed is a leading part of its key: a
                // blank one takes the PPSN's first employment.
                if (e.seek(key::EmployeeByPpsnEmployment(row.ppsn).key + row.employmentId)) {
                    e.edit();
                    e.setBool(fld::ROSReg, true);
                    e.setBool(fld::EMPID_LK, true);
                    e.post();
                    action.auditEmployee("RPN", "Notified to Revenue: " + requestId_,
                                         "No RPN issued", "E", e);
                }
            }
        }
    }
}

// Lists ceased employees who are not contract. Names pass through RevenueNameText here, and no row
// starts ticked.
void RpnLookup::listCeasedEmployees() {
    ceased_.clear();
    xbase::Cursor e = session_.PayrollData().cursor(tbl::Employee);
    for (bool ok = e.first(); ok; ok = e.next()) {
        if (!e.getBool(fld::CEASED) || e.getBool(fld::CONTRACT)) continue;
        RpnEmployeeRow row;
        row.empNo = static_cast<int>(e.getInt(fld::EMPNO));
        row.firstName = RevenueNameText(TrimBlanks(e.getString(fld::FNAME)));
        row.lastName = RevenueNameText(TrimBlanks(e.getString(fld::LNAME)));
        row.ppsn = TrimBlanks(e.getString(fld::RSINO));
        row.employmentId = TrimBlanks(e.getString(fld::EMPL_ID));
        // startDate holds the finish date for ceased rows, which is what the NoFinishDate check
        // reads.
        row.startDate = e.getDate(fld::FINISHDATE).toIso();
        row.rpnNum = TrimBlanks(e.getString(fld::RPNNum));
        row.rpnIssue = e.getDate(fld::RPN_ISSUE);
        if (row.employmentId.empty())
            row.check = RpnRowCheck::NoEmploymentId;
        else if (row.ppsn.empty())
            row.check = RpnRowCheck::NoPpsn;
        else if (row.startDate.empty())
            row.check = RpnRowCheck::NoFinishDate;
        ceased_.push_back(std::move(row));
    }
    SortRowsBySurname(ceased_);
}

// Requests the ticked ceased employees' RPNs: one by its own endpoint, more in batches sized by
// BatchEmployeeIds. Every batch saves its reply under the same name, so the copy left is the last
// batch's.
bool RpnLookup::requestCeasedRpns() {
    std::vector<const RpnEmployeeRow*> ticked;
    for (const RpnEmployeeRow& row : ceased_)
        if (row.selected) ticked.push_back(&row);
    if (ticked.empty()) {
        prompter_.information("No ceased employees selected", "Request RPN for ceased employees");
        return false;
    }
    // At most 999 employees per request; 1000 or more are refused before anything is sent.
    if (ticked.size() >= 1000) {
        prompter_.information("Maximum number of RPNs to request is 999",
                              "Request RPN for ceased employees");
        return false;
    }
    std::vector<std::string> ids;
    for (const RpnEmployeeRow* row : ticked) {
        if (!SafeSegment(row->ppsn) || !SafeSegment(row->employmentId)) {
            prompter_.warning("Employee " + std::to_string(row->empNo) +
                                  ": the PPSN or employment ID holds characters that "
                                  "cannot be sent.",
                              "Request RPN for ceased employees");
            return false;
        }
        ids.push_back(row->ppsn + "-" + row->employmentId);
    }
    const std::string save = "RespNewEmps" + requestId_ + ".json";
    int rpns = 0, noRpns = 0, errors = 0, updated = 0;
    bool ok = true;
    if (ids.size() == 1) {
        RosCall c = call(ros_endpoints::kRpnOfEmployee,
                         "rpn/" + employer_.regNo + "/2025/" + ids[0] + "?" + suffix_);
        c.sendingText = "Sending RPN Lookup Request to Revenue...";
        ok = exchange(c, save, After::Notify);
        // Each exchange resets the counts, so they are copied out after the single request.
        rpns = rpnCount_, noRpns = noRpnCount_, errors = errorCount_, updated = updatedCount_;
    } else {
        const std::string base = "rpn/" + employer_.regNo + "/2025?" + suffix_;
        // The fixed URL length is the origin, the REST path and the base path with its query, so
        // each batch's full URL stays below kMaxUrl.
        const std::size_t rest =
            RosOrigin(ex_.service.origins, ResolveRosEnvironment(ex_.flags)).size() +
            std::string(kRosRestPath).size() + base.size();
        // Each batch's reply is stored as it comes; a later failure leaves
        // the earlier batches stored.
        for (const auto& batch : BatchEmployeeIds(ids, rest)) {
            std::string path = base;
            for (const std::string& id : batch) path += "&employeeIDs=" + id;
            RosCall c = call(ros_endpoints::kRpnsOfEmployees, path);
            c.sendingText = "Sending RPN Lookup Request to Revenue...";
            if (!exchange(c, save, After::Notify)) {
                ok = false;
                break;
            }
            // Added batch by batch, since each store replaces the counts with its own reply's.
            rpns += rpnCount_, noRpns += noRpnCount_, errors += errorCount_,
                updated += updatedCount_;
        }
    }
    if (!ok) return false;
    // The totals replace the last batch's counts, so the forms show the whole request.
    rpnCount_ = rpns, noRpnCount_ = noRpns, errorCount_ = errors, updatedCount_ = updated;
    prompter_.information(
        "Request Successful\r\n\r\nRPNs Retrieved: " + std::to_string(rpns) + "\r\n\r\n" +
            CountText(noRpns,
                      "PPSNs not registered with Revenue: ", "All PPSNs registered with Revenue") +
            "\r\n\r\n" + CountText(errors, "Errors: ", "No Errors") + "\r\n\r\n" +
            CountText(updated, "Employee RPNs Updated: ", "No Employee RPNs Updated"),
        "RPN Request for Ceased Employees");
    return true;
}

// Lists employees that have an RPN and are neither ceased nor contract, sorted by surname.
std::vector<EmployeeWithRpn> RpnLookup::employeesWithRpn() const {
    std::vector<EmployeeWithRpn> rows;
    xbase::Cursor e = session_.PayrollData().cursor(tbl::Employee);
    for (bool ok = e.first(); ok; ok = e.next()) {
        if (e.getBool(fld::CEASED) || e.getBool(fld::CONTRACT) ||
            IsBlankText(e.getString(fld::RPNNum)))
            continue;
        rows.push_back({TrimBlanks(e.getString(fld::RPNNum)), e.getDate(fld::RPN_ISSUE),
                        static_cast<int>(e.getInt(fld::EMPNO)), TrimBlanks(e.getString(fld::FNAME)),
                        TrimBlanks(e.getString(fld::LNAME)), TrimBlanks(e.getString(fld::RSINO)),
                        TrimBlanks(e.getString(fld::EMPL_ID)), e.getString(fld::TAXBASIS)});
    }
    SortRowsBySurname(rows);
    return rows;
}

// Makes a fresh lookup and sends it only when lookupDue says days are uncovered; the result is not
// reported back.
void CheckNewRPNs(CompanySession& session, const RpnExchange& exchange, Prompter& prompter) {
    RpnLookup lookup(session, exchange, prompter);
    lookup.init();
    if (lookup.lookupDue()) lookup.lookupSince();
}

// Returns lookupEmployee's code, described above.
int LookupEmployeeRPN(CompanySession& session, int empNo, const RpnExchange& exchange,
                      Prompter& prompter) {
    RpnLookup lookup(session, exchange, prompter);
    lookup.init();
    return lookup.lookupEmployee(empNo);
}

}  // namespace tv

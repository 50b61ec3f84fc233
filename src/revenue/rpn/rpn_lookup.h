#pragma once
// The RPN look-up (TfrmLookupRPNs) without its widgets: the look-up of the
// RPNs issued since the last check, the look-up of one employment, the
// import of an RPN file exported from the revenue service's online
// services, the RPN request for ceased employees and the notification of
// new employments.  Every exchange is one signed request through
// RunRosExchange; every reply is read whole first (ParseRpnReply) and then
// stored in one action with its header row, its error rows, the RPNs
// applied to the employees, the notifications recorded and the new check
// date, so that a failed request, a cut reply or a table error leaves the
// company exactly as it was.  A question applying the RPNs raises is asked
// with the action rolled back, and the reply stored again with the answer
// (see RpnAnswers); what went wrong is told after the action has ended.
//
// The three entries of the form that run without showing it are here:
// CheckNewRPNs (before a pay run) and LookupEmployeeRPN (the employee
// form, and the ROS status refresh of a restart); they ask through the
// current prompter.  RpnLookup asks through the prompter it is given.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/company_action.h"
#include "data/company_session.h"
#include "platform/prompts.h"
#include "platform/values/date.h"
#include "revenue/employer_identity.h"
#include "revenue/ros_exchange.h"
#include "revenue/rpn/rpn_apply.h"
#include "revenue/rpn/rpn_reply.h"

namespace tv {

// What an RPN exchange needs besides the company.
struct RpnExchange {
    RosService service;
    RosSigner sign;
    RosTestFlags flags;  // the company's test-environment options
    // The moment the program takes as now (the year, the check dates, the
    // request ID); the x-date of a request is the service's own clock.
    std::function<DateTime()> now = [] { return DateTime::now(); };
    bool debugProxy = false;
    bool saveJson = false;  // keep copies of bodies and replies in "ROSTEST"
    std::filesystem::path logFile;
    // The company's certificate file, checked before the look-up since the
    // last check is signed; nullopt when the signer needs no file (a
    // stand-in).
    std::optional<std::filesystem::path> certFile;
};

// ---- the parts every RPN exchange shares --------------------------------

inline constexpr const char* kRpnFailedCaption = "Lookup RPN Failed";
// A signed call of an RPN endpoint in the exchange's environment.
RosCall RpnCall(const RpnExchange& ex, const RosEndpoint& endpoint, std::string pathAndQuery);
// "RPNS_ddmmmHHMM.json": the name a saved RPN reply is kept under.
std::string RpnReplyCopyName(const DateTime& now);
// Keeps a copy of a body or reply in the company's "ROSTEST" folder when
// the exchange asks for copies ("SaveJson"); nothing for a blank name.
void SaveRpnCopy(const RpnExchange& ex, const std::filesystem::path& companyFolder,
                 const std::string& name, const std::string& text);
// Checks the registration number and agent TAIN as query values (a
// warning says which is refused), then runs the call: the reply's body,
// or nothing when it was refused or failed (the exchange has said why,
// through `prompter`).
std::optional<std::string> RunRpnCall(const RpnExchange& ex, std::string_view empRegNo,
                                      std::string_view agentTain, const RosCall& call,
                                      Prompter& prompter);

// Data-check codes of the lists of employees without an RPN and of ceased
// employees.
enum class RpnRowCheck {
    Ok = -1,
    NoEmploymentId = 0,
    NoPpsn = 1,
    NoFirstName = 2,
    NoLastName = 3,
    AlreadyNotified = 4,
    NoFinishDate = 5
};
std::string RpnRowCheckText(RpnRowCheck code);

// A row of the list of employees without an RPN (or of ceased employees).
struct RpnEmployeeRow {
    bool selected = false;
    int empNo = 0;
    std::string firstName, lastName, ppsn, employmentId;
    std::string startDate;  // "yyyy-mm-dd" or ""; the finish date in the ceased list
    Date notifiedDate, lastDate;
    std::string requestId;
    std::string rpnNum;
    Date rpnIssue;
    RpnRowCheck check = RpnRowCheck::Ok;
    std::uint32_t noRpnRecNo = 0;  // its NoRPN row, 0 when none
};

// A row of the grid of employees with an RPN.
struct EmployeeWithRpn {
    std::string rpnNum;
    Date issued;
    int empNo = 0;
    std::string firstName, lastName, ppsn, employmentId, taxBasis;
};

// The notification body of the ticked rows, compact JSON in the
// contract's key order; names as the service is sent them, every letter
// kept (RevenueNameText).
std::string BuildNewEmployeesBody(const std::string& requestId,
                                  const std::vector<RpnEmployeeRow>& rows);

// How a reply is taken once read.
enum class RpnApplyMode { All, OnlyASingleRpn };

// The employment IDs of a list of employments ("PPSN-ID") grouped so that
// each GET stays under 8 KB with the given length of the rest of its URL.
std::vector<std::vector<std::string>> BatchEmployeeIds(const std::vector<std::string>& ids,
                                                       std::size_t urlLengthWithoutIds);

// "agentTain=T&" (when set) and the software items.
std::string RpnQuerySuffix(const std::string& agentTain);

// The default request ID of a notification: now as "ddmmmyy_hhmmss" with
// English month abbreviations ("14Mar25_102205").
std::string DefaultRequestId(DateTime now);

class RpnLookup {
public:
    RpnLookup(CompanySession& session, RpnExchange exchange, Prompter& prompter);

    // InitLookup: environment, first and check dates, employer numbers.
    void init();
    Date firstDate() const { return firstDate_; }
    Date checkDate() const { return checkDate_; }
    // The check date may not be moved when it is still the first date.
    bool checkDateLocked() const { return checkDate_ == firstDate_; }
    // An earlier date is taken; a later one is refused with its message.
    bool setCheckDate(Date date);
    const std::string& employerRegNo() const { return employer_.regNo; }
    // The employer number is set and the last working day is after the
    // check date.
    bool lookupDue() const;
    // Any employee's PPSN still carries a withdrawn X, T or Z suffix.
    bool anyPpsnSuffix() const;

    // After 2025 (by the exchange's clock) the year's RPNs can no longer be
    // asked for: the user is told so and the answer is true.
    bool yearClosed() const;

    // "Request RPNs": the year and employer checks, then the look-up.
    bool requestRpns();
    // RunRpnLookup in mode "L" (GetRPNsSince): a certificate file that is
    // not set or not there is told in its own words and nothing is sent.
    bool lookupSince();
    // RunRpnLookup in mode "F" with the chosen file (ImportRpnFile).
    bool importFile(const std::filesystem::path& file);
    // LookupEmployeeRPN's worker: 2, 1, 0 or 255.
    int lookupEmployee(int empNo);

    // The list of employees without an RPN (ListEmployeesWithoutRPN).
    void listEmployeesWithoutRpn();
    std::vector<RpnEmployeeRow>& newEmployees() { return newEmployees_; }
    int newSelected() const;
    // Ticks or unticks a row; a row that fails its check is refused with
    // its message.  True when the row is ticked afterwards.
    bool tickNew(std::size_t row, bool on);
    // The same without a word: why a tick is refused is handed back in
    // `refusal`, for the grid to show once it has finished with the tick
    // (sayTickRefused).  Likewise tickCeased.
    bool tickNew(std::size_t row, bool on, std::string& refusal);
    void sayTickRefused(const std::string& refusal) const;
    bool notifyEnabled() const { return notifyEnabled_; }
    std::string& requestId() { return requestId_; }
    // Leaving the request ID box: blanks removed; false (and the message)
    // when other characters than letters, digits, "-" and "_" remain.
    bool checkRequestId();
    // The notification body of the ticked rows.
    std::string newEmployeesBody() const;
    // "Register New Employees".
    bool registerNewEmployees();

    // Ceased employees and their RPN request.  The list shows the names as
    // the service knows them (RevenueNameText).
    void listCeasedEmployees();
    std::vector<RpnEmployeeRow>& ceasedEmployees() { return ceased_; }
    bool tickCeased(std::size_t row, bool on);
    bool tickCeased(std::size_t row, bool on, std::string& refusal);
    bool requestCeasedRpns();

    // The results of the last reply.
    const std::vector<StagedRpn>& stagedRpns() const { return staged_; }
    const std::vector<NoRpnEntry>& noRpns() const { return noRpns_; }
    const std::vector<RpnValidationError>& errors() const { return errors_; }
    int rpnCount() const { return rpnCount_; }
    int noRpnCount() const { return noRpnCount_; }
    int errorCount() const { return errorCount_; }
    int updatedCount() const { return updatedCount_; }
    Date lastReplyDate() const { return lastReplyDate_; }
    bool showRetrieved() const { return showRetrieved_; }
    // "Save json files" of the testing panel.
    void setSaveJson(bool save) { ex_.saveJson = save; }
    bool saveJson() const { return ex_.saveJson; }
    // The debugging-proxy box of the testing panel: while set, the
    // exchanges go through the local debugging proxy (127.0.0.1:8888).
    void setDebugProxy(bool on) { ex_.debugProxy = on; }
    bool debugProxy() const { return ex_.debugProxy; }
    std::vector<EmployeeWithRpn> employeesWithRpn() const;

private:
    enum class After { Lookup, Notify, Single };
    bool exchange(RosCall call, const std::string& saveReplyAs, After after);
    bool storeReply(const std::string& text, After after);
    // One run of the action that stores a read reply; sets `newCheckDate`
    // for a look-up.  Throws RpnQuestionPending for a question
    // `askMismatch` has no answer to, after rolling back.
    RpnApplyResult store(RpnReply& reply, After after, DateTime now,
                         const std::function<bool(const std::string&)>& askMismatch,
                         Date& newCheckDate);
    void recordNoRpns(CompanyAction& action, const std::vector<NoRpnEntry>& entries, DateTime now);
    void closingWarnings(int contract, int unusable);
    RosCall call(const RosEndpoint& endpoint, std::string path) const;
    void saveCopy(const std::string& name, const std::string& text) const;

    CompanySession& session_;
    RpnExchange ex_;
    Prompter& prompter_;
    EmployerIdentity employer_;
    std::string suffix_;
    Date firstDate_, checkDate_;
    std::vector<StagedRpn> staged_;
    std::vector<NoRpnEntry> noRpns_;
    std::vector<RpnValidationError> errors_;
    int rpnCount_ = 0, noRpnCount_ = 0, errorCount_ = 0, updatedCount_ = 0;
    Date lastReplyDate_;
    std::vector<RpnEmployeeRow> newEmployees_, ceased_;
    std::string requestId_;
    bool notifyEnabled_ = false;
    bool showRetrieved_ = true;
};

// CheckNewRPNs: the look-up of the RPNs issued since the last check when
// one is due, without the form; its messages go through `prompter`.
void CheckNewRPNs(CompanySession& session, const RpnExchange& exchange, Prompter& prompter);

// LookupEmployeeRPN: fetches one employment's RPN and applies it when it
// is the only one.  2: one RPN came back and was applied; 1: the revenue
// service answered that there is no RPN; 0: the employment was not found
// (no RPN and no "no RPN" entry, or several RPNs); 255: no look-up was
// made (the reason was shown through `prompter`).
int LookupEmployeeRPN(CompanySession& session, int empNo, const RpnExchange& exchange,
                      Prompter& prompter);

}  // namespace tv

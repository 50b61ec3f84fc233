#pragma once
// The RPN request form (TReqRPN) without its widgets: a support tool that
// fetches all RPNs of the employer or one employment's, notifies new
// employments, keeps every RPN of the reply in the RPN table and applies
// the stored RPNs to the employees, and can clear all RPN data so that
// the next request applies every current RPN again.  Each reply is stored
// and applied in one write group.  Unlike the RPN look-up it applies the
// RPNs of contract employees too, and copies its own set of fields: the
// PRSI exemption but not the higher rate.

#include <string>
#include <vector>

#include "data/company_action.h"
#include "platform/prompts.h"
#include "revenue/rpn/rpn_lookup.h"

namespace tv {

class RpnRequest {
public:
    // Messages and questions go through `prompter`.
    RpnRequest(CompanySession& session, RpnExchange exchange, Prompter& prompter);

    // Reads the employer numbers and lists the employees without an RPN
    // (contract employees included), ticking those that may be asked for.
    void init();
    std::vector<RpnEmployeeRow>& employees() { return employees_; }
    bool tick(std::size_t row, bool on);
    // The same without a word: why a tick is refused is handed back in
    // `refusal`, for the grid to show once it has finished with the tick
    // (sayTickRefused).
    bool tick(std::size_t row, bool on, std::string& refusal);
    void sayTickRefused(const std::string& refusal) const;
    void selectAll();
    void unselectAll();
    std::string& requestId() { return requestId_; }
    // "Parallel Test": the ordinary test environment while set.
    void setParallelTest(bool on) { ex_.flags.pit3 = on; }
    bool parallelTest() const { return ex_.flags.pit3; }
    // "Save json files": copies of replies and bodies in "ROSTEST".
    void setSaveJson(bool on) { ex_.saveJson = on; }
    bool saveJson() const { return ex_.saveJson; }
    // The debugging proxy: the requests made while it is set go through
    // it; it is never stored.
    void setDebugProxy(bool on) { ex_.debugProxy = on; }
    bool debugProxy() const { return ex_.debugProxy; }
    // The company's last RPN request (RPN_LDate), or a year before now when
    // there was none; read by init().
    Date lastRequestDate() const { return lastRequest_; }

    // "Request All RPNs", "Request One RPN" (the row's employment, after
    // the question), "Request New Employee RPNs".
    bool requestAll();
    bool requestOne(std::size_t row);
    bool requestNewEmployees();

    // ApplyStoredRPNs: every RPN row in reference order, matched by PPSN
    // and employment ID, inside the caller's action; an RPN above the
    // employee's number gives the employee its number and issue date, the
    // standard-rate cut-off, tax credits, standard rate, USC rates and
    // cut-offs, LPT, tax basis, PRSI and USC exemptions and exclusion
    // order, and brings the previous employment in line with its figures
    // to date.  Returns the number applied.
    int applyStoredRpns(CompanyAction& action);

    // "Clear RPNs": asks, then empties RPNHeader and RPN and blanks every
    // employee's RPN number, with the audit row.
    bool clearRpns();

    // The last reply: its text, the log lines, the entries without an RPN
    // and the counts of the result tabs.
    const std::string& replyText() const { return replyText_; }
    const std::vector<std::string>& log() const { return log_; }
    const std::vector<NoRpnEntry>& noRpns() const { return noRpns_; }
    int rpnCount() const { return rpnCount_; }
    int errorCount() const { return errorCount_; }
    int appliedCount() const { return applied_; }

private:
    bool exchange(const RosCall& call, const std::string& saveReplyAs);
    void saveCopy(const std::string& name, const std::string& text) const;

    CompanySession& session_;
    RpnExchange ex_;
    Prompter& prompter_;
    std::string empRegNo_, agentTain_, suffix_;
    std::vector<RpnEmployeeRow> employees_;
    std::string requestId_;
    Date lastRequest_;
    std::string replyText_;
    std::vector<std::string> log_;
    std::vector<NoRpnEntry> noRpns_;
    int rpnCount_ = 0, errorCount_ = 0, applied_ = 0;
};

}  // namespace tv

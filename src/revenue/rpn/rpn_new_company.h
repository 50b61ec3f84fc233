#pragma once
// Creating a new company's employees from its RPNs (TCreateEmpRPNForm
// without its widgets): every current RPN of the employer is fetched (or
// read from an RPN file saved from the revenue service's employer
// services), listed, and turned into one employee each, with the RPN
// rows, the previous-employment row, the history and deduction rows a new
// employee needs, and the check date of the RPN look-up, all in one write
// group with the audit rows.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "revenue/employer_identity.h"
#include "revenue/rpn/rpn_lookup.h"
#include "revenue/rpn/rpn_reply.h"

namespace tv {

class NewCompanyRpns {
public:
    // Messages go through `prompter`.
    NewCompanyRpns(CompanySession& session, RpnExchange exchange, Prompter& prompter);

    // Copies of the request and reply in "ROSTEST" ("Save json files").
    bool saveJson() const { return ex_.saveJson; }
    void setSaveJson(bool on) { ex_.saveJson = on; }
    // The debugging proxy: the requests made while it is set go through
    // it; it is never stored.
    bool debugProxy() const { return ex_.debugProxy; }
    void setDebugProxy(bool on) { ex_.debugProxy = on; }
    // Told "Adding: " + first name, last name and PPSN as each employee is
    // created, then "" when the creation ends; nothing is asked.
    void setProgress(std::function<void(const std::string&)> progress) {
        progress_ = std::move(progress);
    }

    // The company already has employees (creation is then refused).
    bool hasEmployees() const;
    // Reads the employer numbers, the next employee number and the
    // default employment ID (Comp_ID + "01").
    void init();
    const std::string& defaultEmploymentId() const { return defaultId_; }

    // GetAllRpns: the signed GET of all current RPNs.
    bool requestRpns();
    // CheckRpnFile: the file read as it stands, for this employer and 2025.
    bool readFile(const std::filesystem::path& file);

    // The reply's employer fields and the staged RPNs.
    const RpnReply& reply() const { return reply_; }
    bool staged() const { return haveReply_ && !reply_.rpns.empty(); }

    struct Created {
        int empNo;
        std::string firstName, lastName, ppsn, employmentId, payPeriod;
    };
    // CreateEmployeesFromRpns with the pay interval ("W", "F" or "M"), the
    // default employment ID and whether to give it to RPNs without one.
    // Reports and returns the employees created; nothing is changed when
    // it fails.  An RPN whose number cannot be stored, whose PPSN fails
    // the check, whose identifiers have the wrong type or whose PPSN or
    // employment ID would not fit its field creates nothing: the report
    // names it and says why, and when no RPN is left nothing is written.
    // A default typed with letters the tables lack is written in their
    // Latin form once told, or refused (said) before anything is checked.
    std::vector<Created> createEmployees(const std::string& payPeriod, std::string defaultId,
                                         bool assignDefault);
    // The pay interval ("W", "F" or "M") of an employee created here,
    // chosen anew in the list of created employees; written with its
    // audit row.  False (and the reason reported) when it is not one of
    // the three codes or the write fails; the employee is then unchanged.
    bool setPayInterval(int empNo, const std::string& payPeriod);

private:
    bool take(const std::string& text, Date checkDate);
    void showProgress(const std::string& text) const;
    // Why `r` creates no employee with `employmentId` ("" when it can).
    std::string refusal(const StagedRpn& r, const std::string& employmentId) const;
    // Which staged RPNs can make an employee; each refused one gets its
    // reason as its note and a line in `refusedReport`.
    std::vector<bool> usableRpns(const std::string& defaultId, bool assignDefault,
                                 std::string& refusedReport);
    // Writes the usable RPNs inside `action`: a new employee for each that
    // names none yet, and every RPN row.
    void writeEmployees(CompanyAction& action, const std::vector<bool>& usable,
                        const std::string& payPeriod, const std::string& defaultId,
                        bool assignDefault, std::vector<Created>& created);

    CompanySession& session_;
    RpnExchange ex_;
    Prompter& prompter_;
    EmployerIdentity employer_;
    std::string defaultId_;
    RpnReply reply_;
    bool haveReply_ = false;
    Date checkDate_;  // what RPN_LDate becomes after the employees are created
    std::function<void(const std::string&)> progress_;
};

}  // namespace tv

#pragma once
// The service's reconciliation of the employer's returns for one calendar
// month of 2025: the request, the reading of its answer and the months
// that may be asked about.  Nothing of it is stored in the company tables.
//
// The reply is read whole before it is shown.  Dates in it are read from
// their first ten characters ("yyyy-mm-dd"), as the service sends
// date-times where its contract says dates.  The environment: production
// for a company with no test setting; otherwise the form's test box chooses
// PIT3 when ticked, else PIT4, so a test company never reaches production.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/company_session.h"
#include "platform/values/date.h"
#include "revenue/employer_identity.h"
#include "revenue/submission/submission_check_reply.h"
#include "revenue/submission/submission_exchange.h"

namespace tv {

class Prompter;

struct PeriodRunDetail {
    std::string runReference;
    Date runDate;  // blank when the reply gave none or an unreadable one
    bool multiPeriod = false;
    CheckAmounts amounts;
};

struct PeriodReturnReply {
    std::string employerReg;
    std::string agentTain;
    Date periodStart, periodEnd;  // "returnPeriod"
    std::string dateLastUpdated;  // as the service gave it
    std::string version;
    bool hasSummary = false;
    CheckAmounts summary;
    std::vector<PeriodRunDetail> runs;
    std::vector<RosMessage> validationErrors;
};

// nullopt when the text is not a JSON object.
std::optional<PeriodReturnReply> ParsePeriodReturnReply(std::string_view text);

// How many months of 2025 may be checked on `today`: its month in 2025,
// 12 after 2025, 1 before.
int PeriodMonthsOffered(Date today);

// The saved copies go through this writer (the program's atomic writer):
// target, bytes, out problem; false when it failed.
using ReplyFileWriter =
    std::function<bool(const std::filesystem::path&, std::string_view, std::string*)>;

class PeriodReturnCheck {
public:
    // `prompter` must outlive the check.
    PeriodReturnCheck(CompanySession& session, SubmissionExchange exchange,
                      ReplyFileWriter writeFile, Prompter& prompter);

    // The form's test box ("PIT3"), ticked when the company's PIT3Data is 1.
    void setPit3Box(bool ticked) { pit3Box_ = ticked; }
    bool pit3Box() const { return pit3Box_; }
    void setSaveJson(bool on) { ex_.saveJson = on; }
    void setDebugProxy(bool on) { ex_.debugProxy = on; }
    RosEnvironment environment() const;
    // The path after "/paye-employers/v1/rest/" for `month` of 2025.
    std::string path(int month) const;

    // Asks about `month` (1-12); true when a reply was read.  The user is
    // told of the outcome.
    bool check(int month);
    const PeriodReturnReply& reply() const { return reply_; }

private:
    CompanySession& session_;
    SubmissionExchange ex_;
    ReplyFileWriter writeFile_;
    Prompter& prompter_;
    bool pit3Box_ = false;
    EmployerIdentity employer_;
    PeriodReturnReply reply_;
};

}  // namespace tv

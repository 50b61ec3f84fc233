/*
 * Asks the revenue service for its reconciliation of one month of the submission tax year and
 * reads the answer into a PeriodReturnReply. PeriodReturnCheck reads the employer identity once,
 * when it is built. check() then builds the request from path(), sends it through RunRosExchange
 * and may save the raw body under the company's ROSTEST folder. Only after that does it parse the
 * body and keep the result in reply_. PeriodMonthsOffered gives the last month a caller should
 * offer for a given day.
 */
#include "revenue/submission/period_return.h"

#include <nlohmann/json.hpp>

#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/reply_fields.h"

namespace tv {

namespace {

using reply::Amount;
using reply::Text;

using Json = nlohmann::json;

// Reads the four figures in CheckAmounts' order (tax on income, PRSI, USC, LPT); the same reader
// serves the period summary and each run.
CheckAmounts Amounts(const Json& o) {
    return {Amount(o, "taxOnIncome"), Amount(o, "prsi"), Amount(o, "usc"), Amount(o, "lpt")};
}

// The date of "yyyy-mm-dd..." (anything after the tenth character is
// ignored); blank when the first ten characters are no date.
Date DateOfFirstTen(std::string_view text) {
    // A text shorter than a full date, such as "2025-3-1", gives a blank Date, as does any ten
    // characters that fromIso rejects.
    if (text.size() < 10) return {};
    return Date::fromIso(text.substr(0, 10)).value_or(Date());
}

}  // namespace

// With a submission year of 2025: on 2025-07-14 this gives 7, so months 1 to 7 may be asked about;
// any day of 2026 gives 12, any day of 2024 gives 1.
int PeriodMonthsOffered(Date today) {
    if (today.year() > kSubmissionTaxYear) return 12;
    if (today.year() < kSubmissionTaxYear) return 1;
    return today.month();
}

std::optional<PeriodReturnReply> ParsePeriodReturnReply(std::string_view text) {
    // With exceptions off, malformed text parses to a discarded value rather than throwing; that
    // value is not an object, so it ends in nullopt.
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    PeriodReturnReply r;
    r.employerReg = Text(doc, "employerReg");
    r.agentTain = Text(doc, "agentTAIN");
    if (doc.contains("returnPeriod")) {
        r.periodStart = DateOfFirstTen(Text(doc["returnPeriod"], "periodStartDate"));
        r.periodEnd = DateOfFirstTen(Text(doc["returnPeriod"], "periodEndDate"));
    }
    r.dateLastUpdated = Text(doc, "dateLastUpdated");
    r.version = Text(doc, "version");
    if (doc.contains("periodSummary") && doc["periodSummary"].is_object()) {
        r.hasSummary = true;
        r.summary = Amounts(doc["periodSummary"]);
    }
    if (doc.contains("payrollRunDetails") && doc["payrollRunDetails"].is_array())
        for (const Json& e : doc["payrollRunDetails"]) {
            PeriodRunDetail run;
            run.runReference = Text(e, "payrollRunReference");
            run.runDate = DateOfFirstTen(Text(e, "runDate"));
            // Only a real JSON true counts; a string "true", a number or a missing field all leave
            // multiPeriod false.
            run.multiPeriod = e.is_object() && e.contains("multiPeriod") &&
                              e["multiPeriod"].is_boolean() && e["multiPeriod"].get<bool>();
            run.amounts = Amounts(e);
            r.runs.push_back(std::move(run));
        }
    if (doc.contains("validationErrors") && doc["validationErrors"].is_array())
        for (const Json& e : doc["validationErrors"])
            r.validationErrors.push_back(
                {"", Text(e, "code"), Text(e, "path"), Text(e, "description")});
    return r;
}

PeriodReturnCheck::PeriodReturnCheck(CompanySession& session, SubmissionExchange exchange,
                                     ReplyFileWriter writeFile, Prompter& prompter)
    : session_(session),
      ex_(std::move(exchange)),
      writeFile_(std::move(writeFile)),
      prompter_(prompter),
      pit3Box_(ex_.flags.pit3) {
    // Read once, so later changes to the company's registration are not seen by this check object.
    employer_ = ReadEmployerIdentity(session_.PayrollData());
}

RosEnvironment PeriodReturnCheck::environment() const {
    // Uses the current test box, which setPit3Box may change after construction, so each check
    // follows the form's present state.
    return TestBoxEnvironment(ex_.flags, pit3Box_);
}

// For month 2 the query carries periodStartDate=2025-02-01 and periodEndDate=2025-02-28;
// daysInMonth gives the last day. The month is not range-checked here, as check() does that first.
std::string PeriodReturnCheck::path(int month) const {
    const Date start = Date::fromYmd(kSubmissionTaxYear, month, 1);
    const Date end =
        Date::fromYmd(kSubmissionTaxYear, month, Date::daysInMonth(kSubmissionTaxYear, month));
    return "returns_reconciliation/" + employer_.regNo + "?periodStartDate=" + start.toIso() +
           "&periodEndDate=" + end.toIso() + "&" + AgentAndSoftwareQuery(employer_);
}

bool PeriodReturnCheck::check(int month) {
    if (month < 1 || month > 12) return false;
    if (const std::string problem = EmployerIdentityProblem(employer_); !problem.empty()) {
        prompter_.warning(problem, "Check Period Failed");
        return false;
    }
    RosCall c;
    c.endpoint = &ros_endpoints::kReturnsReconciliation;
    c.environment = environment();
    c.pathAndQuery = path(month);
    c.failureCaption = "Check Period Failed";
    c.debugProxy = ex_.debugProxy;
    const RosOutcome outcome = RunRosExchange(ex_.service, ex_.sign, c, prompter_);
    // Nothing was sent, so reply_ keeps whatever an earlier check left.
    if (!outcome.sent) return false;
    // The body is saved before ok() is tested, so a reply that reports failure is still kept. A
    // failure to create the folder is left for the writer to report.
    if (ex_.saveJson && writeFile_) {
        const std::string name =
            "ChkPeriod_" + Date::fromYmd(kSubmissionTaxYear, month, 1).toIso() + ".json";
        std::error_code ec;
        std::filesystem::create_directories(session_.DataPath() / "ROSTEST", ec);
        std::string problem;
        if (!writeFile_(session_.DataPath() / "ROSTEST" / name, outcome.body, &problem))
            prompter_.warning("The reply could not be saved as " + name + ": " + problem,
                              "Check Period Return");
    }
    // On a failed reply or an unreadable body, reply_ is left unchanged and false is returned.
    if (!outcome.ok()) return false;
    std::optional<PeriodReturnReply> reply = ParsePeriodReturnReply(outcome.body);
    if (!reply) {
        prompter_.warning("The reply of the revenue service could not be read.",
                          "Check Period Failed");
        return false;
    }
    reply_ = std::move(*reply);
    prompter_.information("Period Check Successful", "Check Successful");
    return true;
}

}  // namespace tv

/*
 * Turns the service's JSON answers to a single submission check and to a run check into plain
 * reply structs, or nullopt when the text is not a JSON object. Both parsers read fields through
 * the reply helpers. Amounts gathers the four tax figures of one object. AppendMessages turns an
 * error or warning list into RosMessage entries tagged with a line item ID. The single-submission
 * parser turns absent amounts into zero Money, while the run parser keeps them as nullopt in
 * CheckAmounts.
 */
#include "revenue/submission/submission_check_reply.h"

#include <nlohmann/json.hpp>

#include "revenue/reply_fields.h"

namespace tv {

namespace {

using reply::Amount;
using reply::Count;
using reply::List;
using reply::Text;

using Json = nlohmann::json;

// Each of the four figures keeps the optional from reply::Amount, so a run check can tell an
// absent total from a zero one.
CheckAmounts Amounts(const Json& o) {
    return {Amount(o, "taxOnIncome"), Amount(o, "prsi"), Amount(o, "usc"), Amount(o, "lpt")};
}

// Every element of the list becomes one message under lineId, so a payslip with three errors adds
// three entries sharing its line item ID.
void AppendMessages(std::vector<RosMessage>& out, const Json& list, const std::string& lineId) {
    for (const Json& e : list)
        out.push_back({lineId, Text(e, "code"), Text(e, "path"), Text(e, "description")});
}

}  // namespace

std::optional<SubmissionStatusReply> ParseSubmissionCheckReply(std::string_view text) {
    const std::optional<Json> doc = reply::Object(text);
    if (!doc) return std::nullopt;
    SubmissionStatusReply r;
    r.submissionId = Text(*doc, "submissionID");
    r.status = Text(*doc, "status");
    // The summary is read only when it is an object; otherwise hasSummary stays false and the
    // amounts and counts keep their defaults.
    if (doc->contains("submissionSummary") && (*doc)["submissionSummary"].is_object()) {
        const Json& s = (*doc)["submissionSummary"];
        const CheckAmounts a = Amounts(s);
        r.hasSummary = true;
        // SubmissionStatusReply holds plain Money, so a figure the service left out reads as zero
        // here.
        r.tax = a.tax.value_or(Money());
        r.prsi = a.prsi.value_or(Money());
        r.usc = a.usc.value_or(Money());
        r.lpt = a.lpt.value_or(Money());
        r.payslipCount = Count(s, "payslipCount");
        r.payslipToDeleteCount = Count(s, "payslipToDeleteCount");
    }
    // Invalid payslips and warnings are nested: each entry carries its lineItemID and its own list
    // of messages.
    for (const Json& p : List(*doc, "invalidPayslips"))
        AppendMessages(r.invalidPayslips, List(p, "errors"), Text(p, "lineItemID"));
    for (const Json& p : List(*doc, "payslipWarnings"))
        AppendMessages(r.warnings, List(p, "warnings"), Text(p, "lineItemID"));
    // Run-level validation errors belong to no payslip, so they carry an empty line item ID.
    AppendMessages(r.validationErrors, List(*doc, "validationErrors"), {});
    return r;
}

std::optional<RunCheckReply> ParseRunCheckReply(std::string_view text) {
    const std::optional<Json> doc = reply::Object(text);
    if (!doc) return std::nullopt;
    RunCheckReply r;
    r.status = Text(*doc, "status");
    r.totals = Amounts(*doc);
    for (const Json& s : List(*doc, "submissions")) {
        RunCheckSubmission sub;
        sub.submissionId = Text(s, "submissionID");
        sub.status = Text(s, "status");
        // The element is checked to be an object before its key is looked up, since a list element
        // may be any JSON value.
        if (s.is_object() && s.contains("submissionSummary") &&
            s["submissionSummary"].is_object()) {
            const Json& sum = s["submissionSummary"];
            sub.hasSummary = true;
            sub.amounts = Amounts(sum);
            sub.payslipCount = Count(sum, "payslipCount");
            sub.payslipToDeleteCount = Count(sum, "payslipToDeleteCount");
        }
        r.submissions.push_back(std::move(sub));
    }
    AppendMessages(r.validationErrors, List(*doc, "validationErrors"), {});
    for (const Json& p : List(*doc, "payslipSummaries")) {
        RunCheckPayslip slip;
        slip.lineItemId = Text(p, "lineItemID");
        // Without a nested employeeID object, both the PPSN and the employment ID stay empty.
        if (p.is_object() && p.contains("employeeID")) {
            slip.ppsn = Text(p["employeeID"], "employeePpsn");
            slip.employmentId = Text(p["employeeID"], "employmentID");
        }
        slip.employerReference = Text(p, "employerReference");
        slip.amounts = Amounts(p);
        r.payslips.push_back(std::move(slip));
    }
    return r;
}

}  // namespace tv

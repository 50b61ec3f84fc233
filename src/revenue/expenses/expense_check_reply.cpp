/*
 * Turns the service's JSON answers into the plain structs of the header. reply::Object must yield
 * a JSON object or the parse gives nullopt, and only then are fields copied out with the reply
 * helpers. Error and warning lists are flattened into RosMessage entries, each tagged with the
 * line it belongs to, and nothing here touches stored data.
 */
#include "revenue/expenses/expense_check_reply.h"

#include <nlohmann/json.hpp>

#include "revenue/reply_fields.h"

namespace tv::expenses {

namespace {

using reply::Amount;
using reply::Count;
using reply::List;
using reply::Text;

using Json = nlohmann::json;

// A value that is not an array adds nothing; each element becomes one entry carrying `lineId`, so
// a line with three errors yields three entries sharing its ID.
void AppendMessages(std::vector<RosMessage>& out, const Json& list, const std::string& lineId) {
    if (!list.is_array()) return;
    for (const Json& e : list)
        out.push_back({lineId, Text(e, "code"), Text(e, "path"), Text(e, "description")});
}

// Totals are absent unless the summary key holds an object; inside it a missing amount reads as
// zero Money.
std::optional<ExpenseTotals> Totals(const Json& o) {
    const char* key = "expenseBenefitSubmissionSummary";
    if (!o.is_object() || !o.contains(key) || !o[key].is_object()) return std::nullopt;
    const Json& s = o[key];
    return ExpenseTotals{Amount(s, "amount").value_or(Money()), Count(s, "expensesBenefitsCount"),
                         Count(s, "expensesBenefitsToDeleteCount")};
}

}  // namespace

std::optional<ExpenseStatusReply> ParseExpenseStatusReply(std::string_view text) {
    const std::optional<Json> doc = reply::Object(text);
    if (!doc) return std::nullopt;
    ExpenseStatusReply r;
    r.submissionId = Text(*doc, "submissionID");
    r.status = Text(*doc, "status");
    r.totals = Totals(*doc);
    // Entries that are not objects, or that lack their error or warning list, are skipped.
    for (const Json& line : List(*doc, "invalidExpensesBenefits"))
        if (line.is_object() && line.contains("errors"))
            AppendMessages(r.invalid, line["errors"], Text(line, "lineItemID"));
    for (const Json& line : List(*doc, "expenseBenefitWarnings"))
        if (line.is_object() && line.contains("warnings"))
            AppendMessages(r.warnings, line["warnings"], Text(line, "lineItemID"));
    // A deletion's validation error names its line by "id".
    for (const Json& e : List(*doc, "validationErrors"))
        r.validationErrors.push_back(
            {Text(e, "id"), Text(e, "code"), Text(e, "path"), Text(e, "description")});
    return r;
}

std::optional<ExpenseRunCheckReply> ParseExpenseRunCheckReply(std::string_view text) {
    const std::optional<Json> doc = reply::Object(text);
    if (!doc) return std::nullopt;
    ExpenseRunCheckReply r;
    r.status = Text(*doc, "status");
    r.amount = Amount(*doc, "amount");
    for (const Json& s : List(*doc, "expenseBenefitSubmissions"))
        r.submissions.push_back({Text(s, "submissionID"), Text(s, "status"), Totals(s)});
    // True for an empty array too, so an empty list of held lines is told apart from a reply that
    // gave no list at all.
    r.hasLineSummaries =
        doc->contains("expenseBenefitSummaries") && (*doc)["expenseBenefitSummaries"].is_array();
    for (const Json& l : List(*doc, "expenseBenefitSummaries")) {
        ExpenseRunLine line;
        line.lineItemId = Text(l, "lineItemID");
        // Without "employeeID" the PPSN and employment ID stay empty.
        if (l.is_object() && l.contains("employeeID")) {
            line.ppsn = Text(l["employeeID"], "employeePpsn");
            line.employmentId = Text(l["employeeID"], "employmentID");
        }
        line.employerReference = Text(l, "employerReference");
        line.category = Text(l, "category");
        line.subCategory = Text(l, "subCategory");
        line.amount = Amount(l, "amount").value_or(Money());
        r.lines.push_back(std::move(line));
    }
    // Run-level validation errors belong to no line, so their line item ID is empty.
    AppendMessages(r.validationErrors, List(*doc, "validationErrors"), {});
    return r;
}

}  // namespace tv::expenses

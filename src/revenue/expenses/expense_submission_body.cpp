/*
 * Builds the compact JSON text of one expense and benefit submission from the plan's lines and
 * deletions. BuildExpensesBenefitsJson keeps the lines LineOf matches to the run reference and
 * submission ID, gives each the next ID from the shared sequence, and turns it into an object with
 * LineObject. LineObject also writes the address and date of birth it sends back into the line's
 * row. Deletions are matched by run reference alone. The tree is an ordered_json, so keys keep the
 * order they were set in. Write serialises the tree by hand so that amounts held as binary nodes
 * come out as bare number text.
 */
#include "revenue/expenses/expense_submission_body.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "rules/revenue_name_text.h"

namespace tv::expenses {

namespace {

using Json = nlohmann::ordered_json;

// An amount travels through the tree as its decimal text in a binary node,
// which only Write turns into a bare number (never through a double).
Json Amount(Money m) {
    const std::string text = MoneyJsonText(m);
    return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

void Write(const Json& j, std::string& out) {
    if (j.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ',';
            first = false;
            // The key is dumped as a one-string JSON value so that quotes and control characters
            // in it are escaped.
            out += Json(it.key()).dump() + ":";
            Write(it.value(), out);
        }
        out += '}';
    } else if (j.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& e : j) {
            if (!first) out += ',';
            first = false;
            Write(e, out);
        }
        out += ']';
    } else if (j.is_binary()) {
        const auto& bytes = j.get_binary();
        // The bytes go out raw and unquoted; this is the only way the decimal text from Amount
        // becomes a bare JSON number.
        out.append(bytes.begin(), bytes.end());
    } else {
        // Other scalars use the library's compact dump with indent -1; the replace handler turns
        // invalid UTF-8 into replacement characters instead of throwing.
        out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

Json LineObject(ExpenseLine& l) {
    const ExpenseEmployee& e = l.employee;
    ExpenseLineRow& row = l.row;
    Json o = Json::object();
    o["lineItemID"] = row.lineItemId;
    // A re-sending ("X") with a previous ID does not get this key; only a replacement does.
    if (!row.prevItemId.empty() && row.rosAction == "R") o["previousLineItemID"] = row.prevItemId;
    if (!e.ppsn.empty())
        o["employeeID"] = Json{{"employeePpsn", e.ppsn}, {"employmentID", e.employmentId}};
    // With no works number, the employee number goes out as decimal text.
    o["employerReference"] = e.worksNo.empty() ? std::to_string(l.item.empNo) : e.worksNo;
    o["name"] = Json{{"firstName", RevenueNameText(e.firstName)},
                     {"familyName", RevenueNameText(e.lastName)}};
    if (l.sendAll) {
        Json address = Json::object();
        Json addressLines = Json::array();
        // Each cleaned line is stored back into the row even when it is blank, so the local record
        // matches what was sent; blank lines are left out of the array.
        std::string* kept[] = {&row.addr1, &row.addr2, &row.addr3};
        const std::string* given[] = {&e.addr1, &e.addr2, &e.addr3};
        for (int i = 0; i < 3; ++i) {
            *kept[i] = TrimBlanks(RevenueNameText(*given[i]));
            if (!kept[i]->empty()) addressLines.push_back(Json{{"addressLine", *kept[i]}});
        }
        if (!addressLines.empty()) address["addressLines"] = addressLines;
        row.county = RevenueCountyText(e.county);
        if (!row.county.empty()) address["county"] = row.county;
        row.eircode = e.eircode;
        if (!row.eircode.empty()) address["eircode"] = row.eircode;
        row.countryCode = e.countryCode;
        if (!row.countryCode.empty()) address["countryCode"] = row.countryCode;
        // "address" is always present when sendAll is set, even as an empty object.
        o["address"] = address;
        row.dob = e.dob;
        if (!e.dob.isBlank()) o["dateOfBirth"] = e.dob.toIso();
    }
    o["category"] = row.category;
    if (!row.subCategory.empty()) o["subCategory"] = row.subCategory;
    o["paymentDate"] = row.paidOn.toIso();
    // A day count of zero is left out rather than sent as 0.
    if (row.numDays != 0) o["numberOfDays"] = row.numDays;
    o["amount"] = Amount(row.amount);
    return o;
}

}  // namespace

bool LineOf(const ExpenseLine& line, std::string_view runRef, std::string_view subId) {
    // Only the arguments are trimmed; the row's values are compared as stored.
    return line.row.runRef == TrimBlanks(runRef) && line.row.subId == TrimBlanks(subId);
}

std::string BuildExpensesBenefitsJson(std::vector<ExpenseLine>& lines,
                                      const std::vector<ExpenseDeletion>& deletions,
                                      std::string_view runRef, std::string_view subId,
                                      LineItemIdSequence& ids) {
    Json body = Json::object();
    body["expensesBenefits"] = Json::array();
    for (ExpenseLine& l : lines) {
        if (!LineOf(l, runRef, subId)) continue;
        // IDs are drawn in vector order and only for matching lines. The caller's lines keep them,
        // which is why `lines` is not const.
        l.row.lineItemId = ids.next();
        body["expensesBenefits"].push_back(LineObject(l));
    }
    Json gone = Json::array();
    for (const ExpenseDeletion& d : deletions)
        if (d.runRef == TrimBlanks(runRef)) gone.push_back(Json{{"lineItem", d.lineItemId}});
    if (!gone.empty()) body["lineItemIDsToDelete"] = gone;
    std::string out;
    Write(body, out);
    return out;
}

}  // namespace tv::expenses

#pragma once
// Expense and benefit categories, and pay rate codes.
//
// An expense or benefit reported to the revenue service carries a
// four-digit code: the first two digits name the category, and for travel
// and subsistence the last two the sub-category; the names are the values
// the revenue service's interface expects.
//
// Pay rate items (rows of RATES1) carry a four-character RateCode handed
// out in sequence ("0001", "0002", ...) and kept in step with the
// company's last used code (ACCOUNT.LRateCode).  The rules here are the
// pure part; the table routines apply them to RATES1 and ACCOUNT.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// "TRAVEL_AND_SUBSISTENCE" (01), "REMOTE_WORKING_DAILY_ALLOWANCE" (02),
// "SMALL_BENEFITS_EXEMPTION" (03), else "Unknown".
std::string ExpenseCategoryName(std::string_view code);
// The sub-category of a travel and subsistence code ("0101" to "0107");
// "Unknown" for another code beginning "01"; empty for other categories.
std::string ExpenseSubCategoryName(std::string_view code);
// The reverse of ExpenseCategoryName: "0100", "0200", "0300" or "Unknown".
std::string ExpenseCategoryCode(std::string_view categoryName);

// The code that follows the last one given out: the last code advanced by
// one, starting from "0000" when it is blank ("" -> "0001", "0012" -> "0013").
std::string RateCodeAfter(std::string_view lastCode);

// True when `code` should replace the stored last code: the stored code
// sorts before it as text.
bool IsLaterRateCode(std::string_view storedLastCode, std::string_view code);

// True when the rows need codes on opening a company: the first row (table
// order) has a blank code.  An empty table needs none.
bool RateCodesNeedAssigning(const std::vector<std::string>& codesInTableOrder);

// Codes for the rows whose code is blank, in table order, starting with the
// code after `lastCode`; rows with a code keep it.
struct RateCodePlan {
    std::vector<std::string> codes;        // every row's code afterwards
    std::optional<std::string> lastGiven;  // the last code handed out, if any
};
RateCodePlan PlanRateCodes(std::string_view lastCode,
                           const std::vector<std::string>& codesInTableOrder);

}  // namespace tv

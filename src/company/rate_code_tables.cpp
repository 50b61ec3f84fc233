#include "company/rate_code_tables.h"

#include <vector>

#include "data/company_action.h"
#include "data/data_module.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/rate_codes.h"

namespace tv {

namespace {

bool FitsField(std::string_view code) {
    return code.size() <= std::size_t(kRateCodeLength);
}

void ReportCodesUsedUp(Prompter& prompter) {
    prompter.error(kRateCodesUsedUpMessage, kRateCodesCaption);
}

std::string StoredLastRateCode(xbase::Database& db) {
    xbase::Cursor account = db.cursor(tbl::Account);
    return account.first() ? account.getString(fld::LRateCode) : std::string();
}

// Writes LRateCode when the stored one sorts before the code; the code has
// been checked to fit.
void StoreIfLater(CompanyAction& action, std::string_view code) {
    xbase::Cursor account = action.cursor(tbl::Account);
    if (!account.first()) return;
    if (!IsLaterRateCode(account.getString(fld::LRateCode), code)) return;
    account.edit();
    try {
        account.setString(fld::LRateCode, code);
        account.post();
    } catch (...) {
        account.cancel();
        throw;
    }
}

// A rate code as handed out: digits only, as wide as the field.
bool IsNumberedRateCode(std::string_view code) {
    return code.size() == std::size_t(kRateCodeLength) && IsAllDigitsA(code);
}

}  // namespace

std::optional<std::string> NextRateCode(xbase::Database& db, Prompter& prompter) {
    std::string code = RateCodeAfter(StoredLastRateCode(db));
    if (!FitsField(code)) {
        ReportCodesUsedUp(prompter);
        return std::nullopt;
    }
    return code;
}

void StoreLastRateCode(xbase::Database& db, std::string_view code, Prompter& prompter) {
    if (!FitsField(code)) {
        ReportCodesUsedUp(prompter);
        return;
    }
    CompanyAction action(db);
    StoreIfLater(action, code);
    action.commit();
}

bool AssignRateCodes(xbase::Database& db, bool testOnly, Prompter& prompter) {
    xbase::Cursor rates = db.cursor(tbl::Rates1);
    rates.setTag("");
    if (testOnly) return rates.first() && rates.isBlank(fld::RateCode);

    std::vector<std::string> codes;
    std::vector<std::uint32_t> recnos;
    for (bool ok = rates.first(); ok && !rates.eof(); ok = rates.next()) {
        codes.push_back(rates.getString(fld::RateCode));
        recnos.push_back(rates.recNo());
    }
    // Start after the last code given out, or after a higher code a row
    // already holds (data from elsewhere), so that no code is given twice.
    std::string start = StoredLastRateCode(db);
    for (const std::string& code : codes)
        if (IsNumberedRateCode(code) && IsLaterRateCode(start, code)) start = code;

    const RateCodePlan plan = PlanRateCodes(start, codes);
    if (!plan.lastGiven) return false;
    if (!FitsField(*plan.lastGiven)) {
        ReportCodesUsedUp(prompter);
        return false;
    }

    CompanyAction action(db);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (plan.codes[i] == codes[i]) continue;
        rates.go(recnos[i]);
        rates.edit();
        rates.setString(fld::RateCode, plan.codes[i]);
        rates.post();
    }
    StoreIfLater(action, *plan.lastGiven);
    action.commit();
    return false;
}

}  // namespace tv

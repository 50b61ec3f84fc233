#include "revenue/company_revenue_services.h"

#include <stdexcept>
#include <string>

#include "company/identifier_tables.h"
#include "company/submission_state.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "rules/edition.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

// Runs a check of the main window and reports a table failure instead of
// letting it leave the window's event handler.
template <typename R, typename Fn>
R Guarded(Prompter& prompter, Fn fn, R fallback) {
    try {
        return fn();
    } catch (const std::runtime_error& e) {
        prompter.error(std::string("The company data could not be read.\r\n\r\n") + e.what(),
                       kProgramTitle);
        return fallback;
    }
}

}  // namespace

bool CompanyRevenueServices::isTestRegNo(std::string_view regNo) {
    return IsHRegNo(regNo);
}

bool CompanyRevenueServices::anyPPSNHasSuffix() {
    return Guarded(
        prompter_, [this] { return AnyPPSNHasSuffix(session_.PayrollData()); }, false);
}

int CompanyRevenueServices::countOverduePayments() {
    return Guarded(
        prompter_, [this] { return CountOverduePayments(session_.PayrollData()); }, 0);
}

int CompanyRevenueServices::countOverdueExpenses() {
    return Guarded(
        prompter_, [this] { return CountOverdueExpenses(session_.PayrollData(), false); }, 0);
}

int CompanyRevenueServices::countOrphanSubmissionLines() {
    return Guarded(
        prompter_, [this] { return CountOrphanSubmissionLines(session_.PayrollData()); }, 0);
}

void CompanyRevenueServices::clearCertificateCache() {
    ForgetCertCredentials();
}

}  // namespace tv

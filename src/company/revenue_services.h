#pragma once
// What the main window needs of the revenue exchange: whether a
// registration number is one of the test environments', the checks after
// opening that concern submissions (PPSNs with a suffix the revenue
// service no longer takes, overdue payments and expense/benefit rows,
// submission lines with no payment) and forgetting the certificate's
// credentials at close.  The interface lives here, below the revenue
// libraries, so that the main window can take it; CompanyRevenueServices
// (revenue/company_revenue_services.h) answers from the session's company.

#include <string_view>

namespace tv {

class RevenueServices {
public:
    virtual ~RevenueServices() = default;

    // A registration number of the revenue service's test environments.
    virtual bool isTestRegNo(std::string_view regNo) = 0;
    // An employee's PPSN has a ninth character X, T or Z.
    virtual bool anyPPSNHasSuffix() = 0;
    virtual int countOverduePayments() = 0;
    virtual int countOverdueExpenses() = 0;
    virtual int countOrphanSubmissionLines() = 0;
    // The next company asks for its certificate password afresh.
    virtual void clearCertificateCache() = 0;
};

}  // namespace tv

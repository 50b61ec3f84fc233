#pragma once
// The main window's revenue services answered from the session's open
// company.  A table that cannot be read is reported to the user and
// counts as nothing found, so that a check never stops the window.

#include "company/revenue_services.h"
#include "data/company_session.h"

namespace tv {

class Prompter;

class CompanyRevenueServices : public RevenueServices {
public:
    // `session` and `prompter` (which tells a table failure) outlive this
    // object.
    CompanyRevenueServices(CompanySession& session, Prompter& prompter)
        : session_(session), prompter_(prompter) {}

    // IsHRegNo.
    bool isTestRegNo(std::string_view regNo) override;
    bool anyPPSNHasSuffix() override;
    int countOverduePayments() override;
    int countOverdueExpenses() override;
    int countOrphanSubmissionLines() override;
    void clearCertificateCache() override;

private:
    CompanySession& session_;
    Prompter& prompter_;
};

}  // namespace tv

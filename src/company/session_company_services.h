#pragma once
// The main window's company services answered from the session's open
// company.  A table that cannot be read is reported to the user and
// counts as nothing found, so that a check never stops the window.

#include "company/company_services.h"
#include "data/company_session.h"
#include "platform/prompts.h"

namespace tv {

class SessionCompanyServices : public CompanyServices {
public:
    // `session` and `prompter` outlive this object; a table that cannot be
    // read, or an option or audit line that cannot be written, is reported
    // through `prompter`.
    SessionCompanyServices(CompanySession& session, Prompter& prompter)
        : session_(session), prompter_(prompter) {}

    std::optional<CompanyAccount> readCompanyAccount() override;
    int readRosOption(std::string_view key) override;
    void writeRosOption(std::string_view key, int value) override;
    void rearmEmergencyBasisCheck() override;
    bool hasEmployees() override;
    int pendingRollbackCount() override;
    PendingWork pendingWork() override;
    // The audit line goes through the write gate: one action that audits
    // and commits.
    void writeAudit(std::string_view section, std::string_view action, std::string_view detail,
                    std::string_view type) override;
    void closeCompanyFiles() override;

private:
    CompanySession& session_;
    Prompter& prompter_;
};

}  // namespace tv

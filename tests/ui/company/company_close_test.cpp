// Closing a company from the main window, with the company work's own
// services behind it.
#include "common/company_open_fixture.h"
#include "company/session_company_services.h"
#include "revenue/company_revenue_services.h"
#include "ui/shell/main_form.h"

namespace tv {
namespace {

// The session's own company services, with each closing step recorded
// (and whether the open-company marker is still there at that moment).
class RecordedCompanyServices : public SessionCompanyServices {
public:
    RecordedCompanyServices(CompanySession& session, fs::path folder)
        : SessionCompanyServices(session, tv::CurrentPrompter()), folder_(std::move(folder)) {}
    void writeAudit(std::string_view s, std::string_view a, std::string_view d,
                    std::string_view t) override {
        steps.push_back("audit " + std::string(a) + ", " + marker());
        SessionCompanyServices::writeAudit(s, a, d, t);
    }
    void closeCompanyFiles() override {
        steps.push_back(std::string("close files, ") + marker());
        SessionCompanyServices::closeCompanyFiles();
    }
    std::vector<std::string> steps;

private:
    std::string marker() const {
        return fs::exists(folder_ / "Reindex.txt") ? "marker" : "no marker";
    }
    fs::path folder_;
};

// The chooser opens one company without a dialog; nothing else happens.
class OpenOneCompany : public ProgramServices {
public:
    explicit OpenOneCompany(std::function<bool()> open) : open_(std::move(open)) {}
    bool selectCompany() override { return open_(); }
    bool askSupportPassword() override { return false; }
    std::string openUrl(const std::string&) override { return {}; }
    std::optional<bool> autoCheckEnabled() override { return std::nullopt; }
    void autoCheckForUpdate() override {}
    void offerNextYearProgram() override {}
    void checkForLastYear() override {}
    void showContactSupport(std::string_view, std::string_view) override {}

private:
    std::function<bool()> open_;
};

TEST_F(CompanyOpenTest, ClosingRemovesTheMarkerLastAndReleasesTheLock) {
    const fs::path folder = CompanyFolder(2);
    BuildCompany(folder, {});
    RecordedCompanyServices company(tvtest::Session(), folder);
    CompanyRevenueServices revenue(tvtest::Session(), CurrentPrompter());
    OpenOneCompany program([this] {
        return OpenCompany(tvtest::Session(), 2, hooks(), tv::CurrentPrompter()) !=
               OpenOutcome::Stay;
    });
    TMainForm25 form(tvtest::Session(), {}, company, revenue, program);
    form.Open1Click();
    ASSERT_TRUE(form.CompanyActive());
    EXPECT_EQ(form.LastActiveCompanyNo(), 2);
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll 2025 - Murphy Bakery [002] [25.00.00]");
    company.steps.clear();

    script_.answerDefault();  // "Close the current company?"
    ASSERT_TRUE(form.Close1Click());
    EXPECT_EQ(company.steps,
              (std::vector<std::string>{"audit Close Company, marker", "close files, marker"}));
    EXPECT_FALSE(fs::exists(folder / "Reindex.txt"));
    EXPECT_FALSE(form.CompanyActive());
    EXPECT_EQ(tvtest::Session().LockHandle(), -1);
    EXPECT_TRUE(LockIsFree(folder));
    EXPECT_TRUE(tvtest::Session().DataPath().empty());
    EXPECT_EQ(AuditLines(folder).back(), "Gen|Close Company|");
}

}  // namespace
}  // namespace tv

// Closing a company from the main window, with the company work's own
// services behind it.
#include "common/company_open_fixture.h"
#include "ui/company/company_services.h"
#include "ui/shell/main_form.h"

namespace tv {
namespace {

TEST_F(CompanyOpenTest, ClosingRemovesTheMarkerLastAndReleasesTheLock) {
    const fs::path folder = CompanyFolder(2);
    BuildCompany(folder, {});
    MainFormServices services = CoreCompanyServices(tvtest::Session());
    std::vector<std::string> steps;
    auto marker = [&folder] { return fs::exists(folder / "Reindex.txt") ? "marker" : "no marker"; };
    services.selectCompany = [this] {
        return OpenCompany(tvtest::Session(), 2, hooks()) != OpenOutcome::Stay;
    };
    const auto audit = services.writeAudit;
    services.writeAudit = [&](std::string_view s, std::string_view a, std::string_view d,
                              std::string_view t) {
        steps.push_back("audit " + std::string(a) + ", " + marker());
        audit(s, a, d, t);
    };
    const auto close = services.closeCompanyFiles;
    services.closeCompanyFiles = [&] {
        steps.push_back(std::string("close files, ") + marker());
        close();
    };
    TMainForm25 form(tvtest::Session(), {}, services);
    form.Open1Click();
    ASSERT_TRUE(form.CompanyActive());
    EXPECT_EQ(form.LastActiveCompanyNo(), 2);
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll 2025 - Murphy Bakery [002] [25.00.00]");
    steps.clear();

    script_.answerDefault();  // "Close the current company?"
    ASSERT_TRUE(form.Close1Click());
    EXPECT_EQ(steps,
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

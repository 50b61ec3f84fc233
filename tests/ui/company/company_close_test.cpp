// Closing a company from the main window, with the company work's own
// services behind it: File > Close Company, and the close after a restore
// that leaves tables the catalogue does not ask for.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "common/company_open_fixture.h"
#include "company/session_company_services.h"
#include "platform/values/clock.h"
#include "revenue/company_revenue_services.h"
#include "ui/company/backup_forms.h"
#include "ui/company/company_commands.h"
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

// File > Restore of the safety backup taken when a previous build's
// company was brought up to date left the company open in its earlier
// tables, for both builds stamp "25.0000": a week processed then found
// PAYMENT without EXL_ORD.  The command closes it now, and the next
// opening brings it up to date again (a year later, by the clock).
TEST_F(CompanyOpenTest, RestoringTablesOfAnEarlierBuildClosesTheCompanyUntilItIsOpenedAgain) {
    const fs::path folder = CompanyFolder(2);
    MakePreviousBuild(folder);
    SessionCompanyServices company(tvtest::Session(), tv::CurrentPrompter());
    CompanyRevenueServices revenue(tvtest::Session(), CurrentPrompter());
    OpenOneCompany program([this] {
        return OpenCompany(tvtest::Session(), 2, hooks(), tv::CurrentPrompter()) !=
               OpenOutcome::Stay;
    });
    TMainForm25 form(tvtest::Session(), {}, company, revenue, program);
    RegisterCompanyCommands(form, tvtest::Session());
    {
        ScopedClock in2025(DateTime{Date::fromYmd(2025, 3, 14), 9 * 3600});
        form.Open1Click();
    }
    ASSERT_TRUE(form.CompanyActive());
    const fs::path safety =
        YearFolder() / "Backups" / "UpdateBackups" / "TVP002_25_250314_090000_upd.zip";
    ASSERT_TRUE(fs::exists(safety));

    ScopedClock in2026(DateTime{Date::fromYmd(2026, 12, 15), 14 * 3600});
    // The restore form runs its own event loop: it is driven from there.
    bool driven = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* restore = qobject_cast<TfrmBackup*>(w);
            if (!restore || !restore->isVisible()) continue;
            driven = true;
            restore->editRestFile->setText(QString::fromStdString(safety.string()));
            // Replace the company in use?  Then what the restore did.
            script_.answer(PromptButton::Yes).answer(PromptButton::Ok);
            restore->btnRestore->click();
            if (restore->isVisible()) restore->reject();
        }
    });
    form.command("Restore1Click")->trigger();
    ASSERT_TRUE(driven);
    ASSERT_FALSE(script_.shown().empty());
    EXPECT_EQ(script_.shown().back().caption, "Restore");
    EXPECT_NE(script_.shown().back().text.find("brought up to date, after a safety backup, when "
                                               "the company is next opened"),
              std::string::npos)
        << script_.shown().back().text;

    EXPECT_FALSE(form.CompanyActive());
    EXPECT_TRUE(tvtest::Session().DataPath().empty());
    EXPECT_TRUE(LockIsFree(folder));
    EXPECT_FALSE(fs::exists(folder / "Reindex.txt"));
    {
        xbase::Database db(folder, DataModuleEngineSettings());
        EXPECT_FALSE(CompanyTablesMatchCatalogue(db)) << "restored as the earlier build left it";
        db.closeAll();
    }

    form.Open1Click();
    ASSERT_TRUE(form.CompanyActive()) << ::testing::PrintToString(script_.shownTexts());
    EXPECT_TRUE(
        fs::exists(YearFolder() / "Backups" / "UpdateBackups" / "TVP002_25_261215_140000_upd.zip"));
    EXPECT_TRUE(CompanyTablesMatchCatalogue(tvtest::Session().PayrollData()));
    EXPECT_TRUE(tvtest::Session().PayrollData().cursor("PAYMENT").hasField("EXL_ORD"));
    tvtest::Session().PayrollData().closeAll();
}

}  // namespace
}  // namespace tv

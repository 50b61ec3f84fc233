// Every command of the main window is wired by the program, and the Help
// menu's remote support opens a web page, never a program download.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/desktop_program_services.h"
#include "app/program.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/session_company_services.h"
#include "platform/prompts.h"
#include "revenue/company_revenue_services.h"
#include "ui/company/support_forms.h"
#include "ui/kit/modal_runner.h"
#include "ui/shell/main_form.h"

namespace tv {
namespace {

// Commands that may still be without a handler, each with its reason.
const std::set<std::string, std::less<>> kNotWiredYet = {
    // Help > Help File: this program ships no help file.
    "Contents1Click",
};

class CommandWiring : public ::testing::Test {
protected:
    void SetUp() override { home_.emplace("TALLYVANE_HOME", (dir_ / "data").string()); }
    void TearDown() override { home_.reset(); }

    tvtest::TempDir dir_;
    ScriptedPrompter script_;
    ScopedPrompter installed_{script_};
    // The chooser of the first activation is closed at once.
    ScopedModalRunner closeDialogs_{[](QDialog& d) {
        d.reject();
        return d.result();
    }};

private:
    std::optional<tvtest::ScopedEnv> home_;
};

TEST_F(CommandWiring, EveryCommandOfTheMainWindowHasAHandler) {
    ProgramBlock program(QString::fromStdString((dir_ / "instance").string()));
    ASSERT_TRUE(program.Start({}));
    TMainForm25* form = program.mainForm();
    ASSERT_NE(form, nullptr);
    std::vector<std::string> unwired;
    for (const std::string& name : form->commandNames())
        if (!form->hasCommandHandler(name) && !kNotWiredYet.contains(name)) unwired.push_back(name);
    EXPECT_TRUE(unwired.empty()) << "no handler: " << [&] {
        std::string all;
        for (const std::string& n : unwired) all += n + " ";
        return all;
    }();
    // The list names only commands the window has.
    const std::vector<std::string> names = form->commandNames();
    for (const std::string& listed : kNotWiredYet)
        EXPECT_NE(std::find(names.begin(), names.end(), listed), names.end()) << listed;
}

// Links are recorded instead of handed to the desktop.
class RecordedLinks : public DesktopProgramServices {
public:
    using DesktopProgramServices::DesktopProgramServices;
    std::string openUrl(const std::string& url) override {
        urls.push_back(url);
        return {};
    }
    std::vector<std::string> urls;
};

// Remote support used to download the remote-support client and start it:
// a program fetched from the internet ran without the user seeing what it
// was.  It now opens the support page in the browser.
TEST_F(CommandWiring, RemoteSupportOpensAWebPageAndRunsNothing) {
    CompanySession& session = tvtest::Session();
    SessionCompanyServices company(session, tv::CurrentPrompter());
    CompanyRevenueServices revenue(session, CurrentPrompter());
    RecordedLinks links(session);
    TMainForm25 form(session, {}, company, revenue, links);
    QAction* remote = form.command("mnuRemoteSupportClick");
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(remote->isEnabled());
    remote->trigger();
    ASSERT_EQ(links.urls.size(), 1u);
    const std::string& url = links.urls.front();
    EXPECT_EQ(url.rfind("https://www.tallyvane.ie/", 0), 0u) << url;
    EXPECT_EQ(url.find(".exe"), std::string::npos) << url;
    EXPECT_TRUE(url.ends_with("/")) << url;
    EXPECT_TRUE(script_.shown().empty());
}

// Orphan submissions found at opening used to be passed over in silence:
// the program's services had no contact form to show.
TEST_F(CommandWiring, TheContactFormShowsTheIssueFoundAtOpening) {
    DesktopProgramServices services(tvtest::Session());
    std::string issue;
    ScopedModalRunner runner([&issue](QDialog& d) {
        if (auto* contact = qobject_cast<TfrmContactSupport*>(&d))
            issue = contact->lblIssue->text().toStdString();
        d.reject();
        return d.result();
    });
    services.showContactSupport("Orphan Submission Records",
                                "Submission records with no "
                                "matching payment records");
    EXPECT_EQ(issue, "Orphan Submission Records");
}

}  // namespace
}  // namespace tv

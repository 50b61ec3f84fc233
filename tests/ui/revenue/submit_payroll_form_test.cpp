// The payroll submission form: what it lists before a press, and a press
// against the revenue stand-in with its results; both rendered to PNG.
#include "ui/revenue/submit_payroll_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTabWidget>

#include "common/company_fixture.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "common/test_support.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "revenue/request_signature.h"

namespace {

using namespace tv;
namespace fs = std::filesystem;
using tvtest::AddRow;

const Date kToday = Date::fromYmd(2025, 3, 10);

class SubmitPayrollFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        png_ = fs::path(TV_REVENUE_PNG_DIR);
        fs::create_directories(png_);
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "TV1"}, {"VERSION", "25.0000"}});
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Cathal"},
                            {"LNAME", "Blogs"},
                            {"RSINO", "1175228T"},
                            {"EMPL_ID", "1"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2},
                            {"FNAME", "Caitlin"},
                            {"LNAME", "Doe"},
                            {"RSINO", "2548936K"},
                            {"EMPL_ID", "1"}});
        for (int emp : {1, 2})
            AddRow("PAYMENT", {{"EMPNO", emp},
                               {"WEEKNO", 10},
                               {"PayNdx", "01"},
                               {"SubmitCfm", "N"},
                               {"PAYTYPE", "W"},
                               {"PAYDATE", Date::fromYmd(2025, 3, 7)},
                               {"RPNNum", "1"},
                               {"GROSS_PAY", Money::fromCents(61050)},
                               {"PRSICLASS", "A1"},
                               {"INSWEEKS", 1}});
    }
    void grab(QWidget& w, const std::string& name) {
        w.show();
        QApplication::processEvents();
        ASSERT_TRUE(w.grab().save(QString::fromStdString((png_ / (name + ".png")).string())));
    }
    std::vector<std::string> tabCaptions(const TfrmSubmitPayroll& form) {
        std::vector<std::string> captions;
        for (int i = 0; i < form.tabs()->count(); ++i)
            captions.push_back(form.tabs()->tabText(i).toStdString());
        return captions;
    }

    fs::path png_;
    tvtest::CompanyFixture company_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_F(SubmitPayrollFormTest, ListsPaymentsAndProposesIds) {
    AddRow("PAYMENT", {{"EMPNO", 9},
                       {"WEEKNO", 10},
                       {"PayNdx", "01"},
                       {"SubmitCfm", "N"},
                       {"PAYDATE", Date::fromYmd(2025, 3, 7)}});  // its employee has gone
    SubmitPayrollController controller(company_.session(), SubmissionExchange{});
    ASSERT_TRUE(controller.prepare(kToday));
    EXPECT_EQ(prompter_.shown().back().caption, "Employee Data Missing");
    TfrmSubmitPayroll form(controller, {});
    EXPECT_EQ(form.findChild<QLineEdit*>("edtPayRunRef")->text(), "Mar2025");
    EXPECT_EQ(form.findChild<QLineEdit*>("edtSubID")->text(), "Week10_01");
    EXPECT_FALSE(controller.submitEnabled());
    EXPECT_EQ(tabCaptions(form), (std::vector<std::string>{"Payments (3)"}));
    grab(form, "submit_payroll");
}

TEST_F(SubmitPayrollFormTest, PressSubmitsAndShowsTheResults) {
    if (const std::string why = tvtest::RevenueStandin::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
    tvtest::TempDir dir;
    fs::create_directories(dir.path() / "cert");
    fs::create_directories(dir.path() / "standin");
    const tvtest::TestCertificate cert = tvtest::MakeTestCertificate(dir.path() / "cert");
    tvtest::RevenueStandin standin(dir.path() / "standin");
    SubmissionExchange ex;
    ex.service.origins = {standin.origin(), standin.origin(), standin.origin()};
    ex.service.caFile = standin.caFile();
    ex.sign = [&cert](const SigningInputs& in) {
        return SignRosRequest(in, cert.p12, [] {
            RememberCertPassword(tvtest::kCertPasswordHash);
            return std::string(tvtest::kCertPasswordHash);
        });
    };
    ex.now = [] { return DateTime{kToday, 9 * 3600}; };
    SubmitPayrollController controller(company_.session(), ex);
    ASSERT_TRUE(controller.prepare(kToday));
    TfrmSubmitPayroll form(controller, {});
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    form.submitPressed();
    EXPECT_TRUE(controller.anySubmitted());
    EXPECT_EQ(form.findChild<QLineEdit*>("edtStatus")->text(), "COMPLETED");
    EXPECT_EQ(tabCaptions(form), (std::vector<std::string>{"Submitted Items (2)"}));
    grab(form, "submit_payroll_results");
    ForgetCertCredentials();
}

}  // namespace

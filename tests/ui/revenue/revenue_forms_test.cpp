/*
 * Exercises the certificate password dialog, the connection-check dialog and the Settings form's
 * connectivity check, with every message routed through a ScriptedPrompter. A ScriptedPrompter
 * answer must be queued before the click that raises its message. RevenueForms makes a test
 * certificate in a temporary folder and forgets cached certificate credentials before and after
 * each test. That way a password remembered by one test cannot skip another test's dialog.
 * SettingsConnectivity adds a data root inside that folder, the demonstration company and a local
 * service, standin_, whose origin and CA file fill the RosService handed to the check. Forms are
 * layout-checked and saved as PNG files under TV_REVENUE_PNG_DIR.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

#include "app/connectivity_check.h"
#include "common/layout_check.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "data/cert_credentials.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "platform/prompts.h"
#include "ui/revenue/cert_password_form.h"
#include "ui/revenue/connection_check_form.h"
#include "ui/settings/settings_form.h"

namespace fs = std::filesystem;

namespace {

using tv::PromptButton;

// Sends one key event per character rather than calling setText, so the edit receives the text as
// typing. Clearing first makes the box hold exactly `text` afterwards.
void Type(QLineEdit* edit, const QString& text) {
    edit->clear();
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Every test gets its own temporary folder, a fresh test certificate and a scripted prompter
// installed for the test's whole run.
class RevenueForms : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips the test rather than failing it when openssl is absent, before any certificate is
        // made.
        if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
        // Drops any password remembered by an earlier test, so the password dialog is really
        // reached.
        tv::ForgetCertCredentials();
        cert_ = tvtest::MakeTestCertificate(dir_.path());
    }
    void TearDown() override { tv::ForgetCertCredentials(); }

    tvtest::TempDir dir_;
    tvtest::TestCertificate cert_;
    tv::ScriptedPrompter prompter_;
    // Declared after prompter_, so it is built after the prompter it installs and destroyed before
    // it.
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(RevenueForms, WrongPasswordKeepsTheDialogOpenAndTheRightOneOpensIt) {
    // With these two arguments gbTestExpDate stays hidden, as checked below. The form built with
    // (1, 1) in DialogsRenderToPng shows it.
    tv::TCertPswdForm form(cert_.p12.string(), 0, 0);
    ASSERT_TRUE(form.FormShow());
    form.show();
    EXPECT_FALSE(form.gbTestExpDate->isVisible());
    EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
    form.btnViewHide->click();
    EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form.btnViewHide->text(), "Hide Password");

    Type(form.edtPassword, "Password12");
    // Queued before the click, because the refusal message comes up inside click() and takes the
    // next scripted answer.
    prompter_.answer(PromptButton::Ok);
    form.btnApply->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompter_.shownTexts(),
              std::vector<std::string>{"Could not access Digital Certificate.\r\nPlease check "
                                       "that the password is correct."});
    // The accepted text has blanks at both ends and still gives kCertPasswordHash, so the blanks
    // are not part of the password the form checks.
    Type(form.edtPassword, " Password123 ");
    form.btnApply->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.controller().hashedPassword(), tvtest::kCertPasswordHash);
    // The hash also lands in the process-wide cache, which is why SetUp and TearDown forget it.
    EXPECT_EQ(tv::CachedCertPassword(), tvtest::kCertPasswordHash);
}

TEST_F(RevenueForms, DialogsRenderToPng) {
    const fs::path dir = TV_REVENUE_PNG_DIR;
    fs::create_directories(dir);
    tv::TCertPswdForm form(cert_.p12.string(), 1, 1);  // a PIT4 company with options shown
    ASSERT_TRUE(form.FormShow());
    form.show();
    // Lets pending show and layout events run, so the visibility check, LayoutFaults and grab all
    // see the finished layout.
    QApplication::processEvents();
    EXPECT_TRUE(form.gbTestExpDate->isVisible());
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty()) << "cert_password";
    ASSERT_TRUE(form.grab().save(QString::fromStdString((dir / "cert_password.png").string())));

    tv::TfrmCheckROSConnection check(tv::ConnectionCheckSetup{});
    check.show();
    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(check), ::testing::IsEmpty()) << "connection_check";
    ASSERT_TRUE(check.grab().save(QString::fromStdString((dir / "connection_check.png").string())));
}

// A new user: the demonstration company, Settings, a test certificate,
// "Check Connectivity" against the stand-in.
class SettingsConnectivity : public RevenueForms {
protected:
    void SetUp() override {
        RevenueForms::SetUp();
        // The base SetUp may have skipped the test, leaving no certificate. Returning here keeps
        // the environment and standin_ from being set up for a test that will not run.
        if (IsSkipped()) return;
        if (const std::string why = tvtest::RevenueStandin::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        // Points the data root at dir_/data, so EnsureDataRoot and YearFolder work inside the
        // temporary folder.
        homeEnv_.emplace("TALLYVANE_HOME", (dir_ / "data").string());
        ASSERT_TRUE(tv::EnsureDataRoot(tv::CurrentPrompter()));
        tvtest::Session().Data().SetDataPath(tv::YearFolder() / "001");
        tvtest::Session().SetDemoCompany(true);
        fs::create_directories(dir_ / "standin");
        standin_.emplace(dir_ / "standin");
        // All three origins name standin_, so every request the service makes reaches it,
        // whichever origin is used.
        service_.origins = {standin_->origin(), standin_->origin(), standin_->origin()};
        service_.caFile = standin_->caFile();
    }
    // Undoes SetUp in reverse: the demonstration flag goes off, datasets close before files, and
    // the data path is cleared before the base fixture forgets the credentials.
    void TearDown() override {
        tvtest::Session().SetDemoCompany(false);
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
        RevenueForms::TearDown();
    }
    // Answers the password dialog when it comes up.
    void answerPasswordDialog(const QString& password) {
        // A zero-delay timer fires on the next event-loop turn. Once click() has opened the modal
        // password dialog, that turn comes from the dialog's own loop, so activeModalWidget is the
        // dialog.
        QTimer::singleShot(0, [password] {
            auto* dlg = qobject_cast<tv::TCertPswdForm*>(QApplication::activeModalWidget());
            // When no password dialog is modal at that moment, the timer does nothing and leaves
            // whatever is showing alone.
            if (!dlg) return;
            Type(dlg->edtPassword, password);
            dlg->btnApply->click();
        });
    }

    std::optional<tvtest::ScopedEnv> homeEnv_;
    std::optional<tvtest::RevenueStandin> standin_;
    tv::RosService service_;
};

TEST_F(SettingsConnectivity, ChooseCertificateCheckAndSeeSuccessThenAStoppedService) {
    tv::TSettingsForm form(tvtest::Session().Data().PayrollData(), tv::YearFolder(), true,
                           tvtest::Session().Switches(), nullptr,
                           tv::CompanyConnectivityCheck(tvtest::Session(), service_));
    form.FormShow();
    form.show();
    QApplication::processEvents();
    auto* button = form.findChild<QPushButton*>("btnCheckConnectivity");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    auto* certButton = form.findChild<QPushButton*>("btnCertFile");
    // The path is queued before the click, so the certificate file chooser is answered with the
    // test certificate without a real dialog.
    prompter_.answerPath(cert_.p12);
    certButton->click();
    EXPECT_EQ(form.field("PFX_File")->text().toStdString(), cert_.p12.string());

    // The order is: the Ok for the success message, then the timer for the password dialog, then
    // the click that triggers both.
    prompter_.answer(PromptButton::Ok);
    answerPasswordDialog("Password123");
    button->click();
    EXPECT_EQ(prompter_.shownTexts().back(), "Connection Check Successful");
    EXPECT_EQ(prompter_.shown().back().caption, "ROS Connection Check");
    // An empty "problems" list on the one received request means the request passed standin_'s
    // checks.
    ASSERT_EQ(standin_->received().size(), 1u);
    EXPECT_TRUE(standin_->received()[0]["problems"].toArray().isEmpty());
    auto* expiry = form.findChild<QLabel*>("lblCertExpiry");
    EXPECT_FALSE(expiry->text().isEmpty());
    const fs::path dir = TV_REVENUE_PNG_DIR;
    fs::create_directories(dir);
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty()) << "settings_checked";
    ASSERT_TRUE(form.grab().save(QString::fromStdString((dir / "settings_checked.png").string())));

    // The password is remembered: the next check asks nothing more.
    standin_->stop();
    // Two Oks for the two failure messages. No password timer is set because the password is
    // remembered, so any password dialog would be left without a click.
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    const std::size_t before = prompter_.shown().size();
    button->click();
    ASSERT_EQ(prompter_.shown().size(), before + 2);
    // rfind with position 0 succeeds only at the start, so this checks a prefix and lets the rest
    // of the socket message vary.
    EXPECT_EQ(prompter_.shown()[before].text.rfind("Socket Error\r\nError code: 111", 0), 0u);
    EXPECT_EQ(prompter_.shown()[before + 1].text, "Error code: -1 - Unknown");
    EXPECT_EQ(prompter_.shown()[before + 1].caption, "Connectivity Test Failed");
}

TEST_F(SettingsConnectivity, EachRefusalShowsItsMessageUnderTheCheck) {
    TV_SKIP_WITHOUT_REFERENCE();
    tv::TSettingsForm form(tvtest::Session().Data().PayrollData(), tv::YearFolder(), true,
                           tvtest::Session().Switches(), nullptr,
                           tv::CompanyConnectivityCheck(tvtest::Session(), service_));
    form.FormShow();
    form.show();
    QApplication::processEvents();
    prompter_.answerPath(cert_.p12);
    form.findChild<QPushButton*>("btnCertFile")->click();
    auto* button = form.findChild<QPushButton*>("btnCheckConnectivity");
    const std::string tryLater =
        "\r\n\r\nPlease try again later. Click on ROS Status for more information";
    struct Case {
        int status;
        std::string sample;  // published body, "" for none
        std::string text;
    } cases[] = {
        {302, "", "Error code 302 indicates that ROS Services are offline." + tryLater},
        {400, "Bad_Request400_Response_-_Missing_data_from_payload.txt",
         "Code: 1015\r\n\r\nPath: payslips[0].lineItemID\r\n\r\n"
         "NotNull.payrollSubmission.payslips[0].lineItemID"},
        {401, "Unauthenticated401_Response.txt",
         "Code: 1012\r\n\r\nPath: \r\n\r\nUnable to authenticate request: Invalid request "
         "header provided."},
        {403, "Unauthorised403_Response.txt",
         "Code: 1016\r\n\r\nPath: \r\n\r\nYou do not have sufficient privileges to access "
         "this resource"},
        {404, "Resource_Not_Found404_Response.txt",
         "Code: 1017\r\n\r\nPath: \r\n\r\nCannot find resource."},
        {503, "", "Error code 503 indicates an issue with ROS Server." + tryLater},
    };
    bool first = true;
    for (const Case& c : cases) {
        // A case without a sample sends an empty body. The others send the sample's body from
        // PublishedReplyBody.
        const std::string body = c.sample.empty() ? "" : tvtest::PublishedReplyBody(c.sample);
        // One scripted reply per click, consumed by that click's single request.
        standin_->script(
            QJsonArray{QJsonObject{{"status", c.status}, {"body", QString::fromStdString(body)}}});
        if (first) answerPasswordDialog("Password123");  // asked once, then remembered
        first = false;
        prompter_.answer(PromptButton::Ok);
        const std::size_t before = prompter_.shown().size();
        button->click();
        // Each refusal gives exactly one message. A second one would mean the failure was reported
        // twice.
        ASSERT_EQ(prompter_.shown().size(), before + 1) << c.status;
        EXPECT_EQ(prompter_.shown().back().text, c.text) << c.status;
        EXPECT_EQ(prompter_.shown().back().caption, "Connectivity Test Failed");
    }
    // Every refusal was scripted: the requests themselves passed the checks.
    const auto got = standin_->received();
    // One request per case, so no refusal made the check retry or give up early.
    EXPECT_EQ(got.size(), std::size(cases));
    for (const QJsonObject& r : got) EXPECT_TRUE(r["problems"].toArray().isEmpty());
}

}  // namespace

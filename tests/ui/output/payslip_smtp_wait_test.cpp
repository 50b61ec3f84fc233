// Payslips e-mailed through the company's SMTP server with a click on
// "Send Payslips", with the screen's status display as the program has
// it: while the server is waited for, the window keeps running, the status
// window names the payslip and the attempt and holds the input, and what
// counts as sent is what the server took.  A server that accepts and then
// says nothing is a real Python socket; the one that takes the mail is
// aiosmtpd.  Both listen on 127.0.0.1 at a port the system picks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "common/status_wait.h"
#include "common/test_support.h"
#include "output/payslip_run_fixture.h"
#include "platform/mail_test_server.h"
#include "platform/prompts.h"
#include "ui/kit/status_form.h"
#include "ui/output/payslip_email_form.h"

namespace fs = std::filesystem;

namespace payslip_smtp_wait_test {
namespace {

// A silent server holds each attempt for this long; the old send held the
// window's thread for three of them at once.
constexpr long kSilentLimitSeconds = 3;
// A window that answers goes a second or two without a tick at most on a
// busy machine.
constexpr long long kLongestGapMs = 5000;

// Employee 1's payslip of the week goes by e-mail, through the SMTP server
// at `port` of this machine, without a login.
void MailEmployeeOneThroughTheServer(tvtest::ProcessedWeek& week, int port) {
    week.mailEmployeeOne({{"EMAILOPT", "S"},
                          {"SMTP_SRVR", "127.0.0.1"},
                          {"SMTP_PORT", std::to_string(port)},
                          {"SMTP_USRN", ""},
                          {"SMTP_FRM", "payroll@murphy.ie"}});
}

// The form's real SMTP transport, with the time limit for connecting cut
// short.
void ShortenTheTimeLimit(tv::TfrmPayslipEmail& form) {
    form.setTransportFactory([](const tv::PayslipMailSettings& settings) {
        tv::SmtpSettings s = tv::TransportSettings(settings);
        s.connectTimeoutSeconds = kSilentLimitSeconds;
        return std::make_unique<tv::SmtpTransport>(s);
    });
}

// The status lines of the e-mail, without those of drawing the payslip.
std::vector<std::string> Emailing(const std::vector<std::string>& shown) {
    std::vector<std::string> mail;
    for (const std::string& text : shown)
        if (text.rfind("Generating ", 0) != 0) mail.push_back(text);
    return mail;
}

// A click at a control of the form through the window system, as the
// clerk's mouse comes.
void ClickThroughTheWindow(QWidget& form, QWidget* control) {
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                      control->mapTo(&form, control->rect().center()));
}

// A server that says nothing is tried in STARTTLS (the port is not 465),
// then once in implicit TLS, then checked: three waits of the time limit.
// The window keeps ticking through them, the status window shows each step
// and holds the input (a click on "Unselect All" and Esc reach nothing),
// and the outcome is told once: not sent, nothing audited, the tick kept,
// and "Send Payslips" usable for another try.
TEST(PayslipSmtpWait, TheWindowKeepsRunningWhileASilentServerIsTried) {
    tvtest::Session().SetRunDate(tv::Date::fromYmd(2025, 1, 3));
    tvtest::Session().SetRunInterval(0);
    tvtest::TempDir dir;
    tvtest::SilentSmtpServer silent(dir / "silent");
    ASSERT_GT(silent.port(), 0);
    tvtest::ProcessedWeek week;
    MailEmployeeOneThroughTheServer(week, silent.port());
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    tv::TfrmPayslipEmail form(tvtest::Session());
    ShortenTheTimeLimit(form);
    form.setWindowModality(Qt::ApplicationModal);  // as it is shown by the program
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.btnSendPayslips->isEnabled()) << form.lblWarning->text().toStdString();
    auto* unselect = form.findChild<QPushButton*>("btnUnselectAll");
    ASSERT_NE(unselect, nullptr);

    QString countWhileWaiting;
    tvtest::StatusWaitWatch watch("Attempt 1", [&] {
        EXPECT_TRUE(tvtest::SaveWaitingPng(
            form, fs::path(TV_OUTPUT_UI_PNG_DIR) / "payslip_email_waiting_for_server.png"));
        ClickThroughTheWindow(form, unselect);
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        countWhileWaiting = form.lblCount->text();
    });
    prompts.answer(tv::PromptButton::Ok);
    QTest::mouseClick(form.btnSendPayslips, Qt::LeftButton);
    const tvtest::StatusWait seen = watch.stop();

    EXPECT_LT(seen.ticks.longestGapMs, kLongestGapMs) << seen.ticks.count << " ticks";
    ASSERT_TRUE(seen.whileUpRan)
        << "the window's thread ran nothing while the server was waited for";
    const std::string step = "Emailing : Payslip_EmpNo 1 03 Jan 25_1\n";
    // The payslip is drawn aside first, a step of its own.
    EXPECT_EQ(Emailing(seen.shown),
              (std::vector<std::string>{step + "Attempt 1: STARTTLS",
                                        step + "Attempt 2: Implicit TLS (SSL)",
                                        step + "Checking the connection to the mail "
                                               "server"}));
    EXPECT_EQ(countWhileWaiting, "1 selected");
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(tv::StatusForm().isVisible());
    EXPECT_EQ(silent.connections(), 3);

    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string told = prompts.shown()[0].text;
    EXPECT_EQ(told.rfind("0 of 1 sent; see the SMTP log", 0), 0u) << told;
    EXPECT_NE(told.find("did not answer in time"), std::string::npos) << told;
    EXPECT_EQ(prompts.shown()[0].icon, tv::PromptIcon::Warning);
    EXPECT_EQ(week.emailedPayslipsAudited(), 0);
    EXPECT_EQ(form.lblCount->text(), "1 selected");
    EXPECT_EQ(form.lblStatus->text(), "0 of 1 sent; see the SMTP log");
    EXPECT_TRUE(form.btnSendPayslips->isEnabled());
    // The window takes the clerk's clicks again.
    ClickThroughTheWindow(form, unselect);
    EXPECT_EQ(form.lblCount->text(), "0 selected");
}

// A server that takes the payslip: it is carried once, in one connection,
// while the window runs; it counts as sent, is audited once, its tick goes
// and "Send Payslips" waits for new ticks.
TEST(PayslipSmtpWait, APayslipTheServerTookCountsAsSentOnce) {
    tvtest::Session().SetRunDate(tv::Date::fromYmd(2025, 1, 3));
    tvtest::Session().SetRunInterval(0);
    tvtest::TempDir dir;
    const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
    tvtest::SmtpServer server(dir / "srv", "starttls", &cert);
    tvtest::ProcessedWeek week;
    MailEmployeeOneThroughTheServer(week, server.port());
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    tv::TfrmPayslipEmail form(tvtest::Session());
    form.controller().setTrustAnchors(cert.cert);
    form.refresh();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.btnSendPayslips->isEnabled()) << form.lblWarning->text().toStdString();

    tvtest::StatusWaitWatch watch;
    prompts.answer(tv::PromptButton::Ok);
    QTest::mouseClick(form.btnSendPayslips, Qt::LeftButton);
    const tvtest::StatusWait seen = watch.stop();

    // A quick server may answer between two ticks; whatever was seen is
    // the one attempt, or the connection's close once the run is told.
    for (const std::string& shown : Emailing(seen.shown))
        EXPECT_THAT(shown,
                    ::testing::AnyOf("Emailing : Payslip_EmpNo 1 03 Jan 25_1\nAttempt 1: STARTTLS",
                                     "Closing the connection to the mail server..."));
    EXPECT_LT(seen.ticks.longestGapMs, kLongestGapMs);
    EXPECT_FALSE(tv::StatusForm().isVisible());
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text, "1 of 1 sent; see the SMTP log");
    EXPECT_EQ(server.deliveredCount(), 1);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(week.emailedPayslipsAudited(), 1);
    EXPECT_EQ(form.lblCount->text(), "0 selected");
    EXPECT_FALSE(form.btnSendPayslips->isEnabled());
}

}  // namespace
}  // namespace payslip_smtp_wait_test

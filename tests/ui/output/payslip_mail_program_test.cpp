// Payslips e-mailed through the desktop's mail program ("Client"), sent
// with a click on "Send Payslips" on a computer whose desktop tools are
// stand-ins on the PATH: a payslip counts as sent, and is logged and
// audited as e-mailed, only when xdg-email said it handed it on, or when
// the mail program is still open with it after the wait, during which the
// window keeps running.  A computer without a mail program is told so
// once, before anything is written.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <csignal>

#include "common/test_support.h"
#include "output/payslip_run_fixture.h"
#include "platform/prompts.h"
#include "ui/kit/status_form.h"
#include "ui/output/payslip_email_form.h"

namespace fs = std::filesystem;

namespace payslip_mail_program_test {
namespace {

struct Case {
    const char* what;
    const char* defaultMailProgram;  // what xdg-mime answers
    const char* xdgEmail;            // the stand-in's script after it noted its arguments
    bool sent;
    const char* shownStart;
    const char* passwordsShownStart;  // the passwords sent to the row left ticked
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class PayslipMailProgram : public ::testing::TestWithParam<Case> {};

// Employee 1's payslip of the week goes by e-mail, through the mail
// program.
void MailEmployeeOneThroughTheMailProgram(tvtest::ProcessedWeek& week) {
    week.mailEmployeeOne({{"EMAILOPT", "C"}});
}

TEST_P(PayslipMailProgram, APayslipCountsAsSentOnlyWhenTheMailProgramTookIt) {
    const Case& c = GetParam();
    tvtest::Session().SetRunDate(tv::Date::fromYmd(2025, 1, 3));
    tvtest::Session().SetRunInterval(0);
    tvtest::ProcessedWeek week;
    MailEmployeeOneThroughTheMailProgram(week);
    tvtest::StandInTools desktop;
    const fs::path handed = desktop / "handed.txt";  // the arguments, one a line
    desktop.tool("xdg-mime", std::string("echo '") + c.defaultMailProgram + "'\n");
    desktop.tool("xdg-email", "printf '%s\\n' \"$@\" > '" + handed.string() + "'\n" + c.xdgEmail);
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    tv::TfrmPayslipEmail form(tvtest::Session());
    form.show();
    ASSERT_EQ(form.edtMethod->text(), "Client");
    ASSERT_TRUE(form.btnSendPayslips->isEnabled()) << form.lblWarning->text().toStdString();

    prompts.answer(tv::PromptButton::Ok);
    QTest::mouseClick(form.btnSendPayslips, Qt::LeftButton);

    // One message, whatever happened.
    ASSERT_EQ(prompts.shown().size(), 1u) << c.what;
    const std::string shown = prompts.shown()[0].text;
    EXPECT_EQ(shown.rfind(c.shownStart, 0), 0u) << c.what << ": " << shown;
    EXPECT_EQ(prompts.shown()[0].icon,
              c.sent ? tv::PromptIcon::Information : tv::PromptIcon::Warning)
        << c.what;

    EXPECT_EQ(week.emailedPayslipsAudited(), c.sent ? 1 : 0) << c.what;
    std::string log;
    if (fs::is_directory(week.outputFolder()))
        for (const auto& f : fs::directory_iterator(week.outputFolder()))
            if (f.path().filename().string().rfind("SMTPLog_", 0) == 0)
                log += tvtest::ReadBytes(f.path());
    EXPECT_EQ(log.find("Handed to the mail program") != std::string::npos, c.sent) << c.what << "\n"
                                                                                   << log;
    EXPECT_EQ(log.find("Error: ") == std::string::npos, c.sent) << c.what << "\n" << log;

    const bool noProgram = std::string(c.defaultMailProgram).empty();
    // Without a mail program xdg-email is never started and no payslip is
    // written; otherwise it was given the payslip just written.
    EXPECT_EQ(fs::exists(handed), !noProgram) << c.what;
    if (!noProgram) {
        const fs::path pdf = week.outputFolder() / "Payslip_EmpNo 1 03 Jan 25_1.pdf";
        EXPECT_NE(tvtest::ReadBytes(handed).find(pdf.string()), std::string::npos);
        EXPECT_TRUE(fs::exists(pdf)) << "the mail program reads it later";
    }
    // A payslip not sent stays ticked for the next try, and the button
    // with it; one sent leaves the button waiting for new ticks.
    EXPECT_EQ(form.lblCount->text(), c.sent ? "0 selected" : "1 selected") << c.what;
    EXPECT_EQ(form.btnSendPayslips->isEnabled(), !c.sent) << c.what;
    if (c.sent) return;

    // The password goes the same way, and is not counted sent either.
    ASSERT_TRUE(form.btnSendPasswords->isEnabled());
    prompts.answer(tv::PromptButton::Ok);
    QTest::mouseClick(form.btnSendPasswords, Qt::LeftButton);
    ASSERT_EQ(prompts.shown().size(), 2u) << c.what;
    EXPECT_EQ(prompts.shown()[1].text.rfind(c.passwordsShownStart, 0), 0u)
        << c.what << ": " << prompts.shown()[1].text;
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, PayslipMailProgram,
    ::testing::Values(
        Case{"no mail program set up", "", "exit 3\n", false,
             "No e-mail program is set up on this computer.\r\n\r\nNothing was sent.",
             "No e-mail program is set up on this computer.\r\n\r\nNothing was sent."},
        Case{"the mail program refused it", "thunderbird.desktop",
             "echo \"xdg-email: no method available for opening 'mailto:sean@example.ie'\" >&2\n"
             "exit 4\n",
             false,
             "0 of 1 sent; see the SMTP log\r\n\r\nError sending: The mail program (xdg-email) did "
             "not take the message: xdg-email: no method available for opening "
             "'mailto:sean@example.ie'.",
             "0 of 1 sent; see the SMTP log\r\n\r\nThe mail program (xdg-email) did not take the "
             "message: xdg-email: no method available for opening 'mailto:sean@example.ie'."},
        Case{"the mail program took it", "thunderbird.desktop", "exit 0\n", true,
             "1 of 1 sent; see the SMTP log", ""}),
    [](const ::testing::TestParamInfo<Case>& which) {
        return std::string(which.index == 0   ? "NoMailProgram"
                           : which.index == 1 ? "Refused"
                                              : "Taken");
    });

// A computer without a mail program is told so, and "Send Payslips" stays
// usable: once a mail program is set up, the next click sends the payslip
// without the form being opened again.
TEST(PayslipMailProgram, AfterNoMailProgramWasFoundTheNextClickSends) {
    tvtest::Session().SetRunDate(tv::Date::fromYmd(2025, 1, 3));
    tvtest::Session().SetRunInterval(0);
    tvtest::ProcessedWeek week;
    MailEmployeeOneThroughTheMailProgram(week);
    tvtest::StandInTools desktop;
    desktop.tool("xdg-mime", "echo ''\n");
    desktop.tool("xdg-email", "exit 0\n");
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    tv::TfrmPayslipEmail form(tvtest::Session());
    form.show();
    ASSERT_TRUE(form.btnSendPayslips->isEnabled()) << form.lblWarning->text().toStdString();

    prompts.answer(tv::PromptButton::Ok);
    QTest::mouseClick(form.btnSendPayslips, Qt::LeftButton);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text.rfind("No e-mail program is set up on this computer.", 0), 0u)
        << prompts.shown()[0].text;
    EXPECT_EQ(week.emailedPayslipsAudited(), 0);
    EXPECT_TRUE(form.btnSendPayslips->isEnabled());

    desktop.tool("xdg-mime", "echo 'thunderbird.desktop'\n");
    prompts.answer(tv::PromptButton::Ok);
    QTest::mouseClick(form.btnSendPayslips, Qt::LeftButton);
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_EQ(prompts.shown()[1].text.rfind("1 of 1 sent; see the SMTP log", 0), 0u)
        << prompts.shown()[1].text;
    EXPECT_EQ(week.emailedPayslipsAudited(), 1);
    EXPECT_EQ(form.lblCount->text(), "0 selected");
    EXPECT_FALSE(form.btnSendPayslips->isEnabled());
}

// The screen's status display for the life of the scope.
class OnScreen {
public:
    OnScreen() : previous_(tv::SetCurrentStatusDisplay(&screen_)) {}
    ~OnScreen() { tv::SetCurrentStatusDisplay(previous_); }
    OnScreen(const OnScreen&) = delete;
    OnScreen& operator=(const OnScreen&) = delete;

private:
    tv::ScreenStatusDisplay screen_;
    tv::StatusDisplay* previous_;
};

// A mail program that takes the message and stays open with it (as one
// that xdg-email starts does) is waited for, ten seconds, while the window
// keeps running: a timer of the window's thread keeps ticking, the status
// window shows the payslip and holds the input (a click on "Unselect All"
// and Esc reach nothing), and the payslip counts as sent as before.
TEST(PayslipMailProgramWait, TheWindowKeepsRunningWhileTheMailProgramHoldsThePayslip) {
    tvtest::Session().SetRunDate(tv::Date::fromYmd(2025, 1, 3));
    tvtest::Session().SetRunInterval(0);
    tvtest::ProcessedWeek week;
    MailEmployeeOneThroughTheMailProgram(week);
    tvtest::StandInTools desktop;
    const fs::path pidFile = desktop / "pid";
    desktop.tool("xdg-mime", "echo 'thunderbird.desktop'\n");
    desktop.tool("xdg-email", "echo $$ > '" + pidFile.string() + "'\nexec /bin/sleep 60\n");
    OnScreen screen;
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    tv::TfrmPayslipEmail form(tvtest::Session());
    form.setWindowModality(Qt::ApplicationModal);  // as it is shown by the program
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.btnSendPayslips->isEnabled()) << form.lblWarning->text().toStdString();
    auto* unselect = form.findChild<QPushButton*>("btnUnselectAll");
    ASSERT_NE(unselect, nullptr);

    // Once the mail program has started, while the click is still running.
    bool clickOver = false, looked = false;
    QString statusShown, countWhileWaiting;
    QWidget* modal = nullptr;
    tvtest::TimerTickWatch ticks([&] {
        if (clickOver || looked || !fs::exists(pidFile)) return;
        looked = true;
        statusShown = tv::StatusForm().StatusPanel->text();
        modal = QApplication::activeModalWidget();
        // Through the window system, as the clerk's mouse and keys come.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                          unselect->mapTo(&form, unselect->rect().center()));
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        countWhileWaiting = form.lblCount->text();
    });
    prompts.answer(tv::PromptButton::Ok);
    QTest::mouseClick(form.btnSendPayslips, Qt::LeftButton);
    clickOver = true;
    const tvtest::TimerTicks seen = ticks.stop();

    // The old wait held the thread the whole ten seconds; a busy machine
    // holds it a second or two at most.
    EXPECT_LT(seen.longestGapMs, 5000) << seen.count << " ticks";
    ASSERT_TRUE(looked) << "the window's thread ran nothing while the mail program was waited for";
    EXPECT_EQ(statusShown, "Emailing : Payslip_EmpNo 1 03 Jan 25_1");
    EXPECT_EQ(modal, &tv::StatusForm());
    EXPECT_EQ(countWhileWaiting, "1 selected");
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(tv::StatusForm().isVisible());

    // Still open with it after the wait: sent, as before.
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text.rfind("1 of 1 sent; see the SMTP log", 0), 0u)
        << prompts.shown()[0].text;
    EXPECT_EQ(week.emailedPayslipsAudited(), 1);
    EXPECT_EQ(form.lblCount->text(), "0 selected");
    // The window takes the clerk's clicks again.
    auto* selectAll = form.findChild<QPushButton*>("btnSelectAll");
    ASSERT_NE(selectAll, nullptr);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                      selectAll->mapTo(&form, selectAll->rect().center()));
    EXPECT_EQ(form.lblCount->text(), "1 selected");

    const int pid = std::stoi(tvtest::ReadBytes(pidFile));
    ASSERT_GT(pid, 1);
    ::kill(pid, SIGTERM);
}

}  // namespace
}  // namespace payslip_mail_program_test

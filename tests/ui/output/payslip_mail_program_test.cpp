// Payslips e-mailed through the desktop's mail program ("Client"), sent
// with a click on "Send Payslips" on a computer whose desktop tools are
// stand-ins on the PATH: a payslip counts as sent, and is logged and
// audited as e-mailed, only when xdg-email said it handed it on.  A
// computer without a mail program is told so once, before anything is
// written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "common/test_support.h"
#include "output/payslip_run_fixture.h"
#include "platform/prompts.h"
#include "ui/output/payslip_email_form.h"

namespace fs = std::filesystem;

namespace payslip_mail_program_test {
namespace {

// A folder of stand-in desktop tools, made the whole PATH.
class FakeDesktop {
public:
    FakeDesktop() : path_("PATH", bin_.path().string()) {}
    void tool(const std::string& name, const std::string& script) {
        const fs::path file = bin_ / name;
        std::ofstream(file) << "#!/bin/sh\n" << script;
        ::chmod(file.c_str(), 0755);
    }
    // What the last xdg-email was given, one argument a line.
    fs::path handedFile() const { return bin_ / "handed.txt"; }

private:
    tvtest::TempDir bin_;
    tvtest::ScopedEnv path_;
};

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

TEST_P(PayslipMailProgram, APayslipCountsAsSentOnlyWhenTheMailProgramTookIt) {
    const Case& c = GetParam();
    tvtest::Session().SetRunDate(tv::Date::fromYmd(2025, 1, 3));
    tvtest::Session().SetRunInterval(0);
    tvtest::ProcessedWeek week;
    tvtest::InAction([&] {
        auto e = week.demo.employee(1);
        e.edit();
        e.setString("EMAIL_PS", "sean@example.ie");
        e.setBool("SND_PS_EM", true);
        e.post();
        auto a = week.demo.db().cursor("ACCOUNT");
        a.first();
        a.edit();
        a.setString("EMAILOPT", "C");
        a.setString("PS_BCC", "");
        a.setString("PS_BODY", "Your payslip is attached.");
        a.post();
    });
    FakeDesktop desktop;
    desktop.tool("xdg-mime", std::string("echo '") + c.defaultMailProgram + "'\n");
    desktop.tool("xdg-email",
                 "printf '%s\\n' \"$@\" > '" + desktop.handedFile().string() + "'\n" + c.xdgEmail);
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

    int emailed = 0;
    auto audit = week.demo.db().cursor("TRANSLOG");
    for (bool ok = audit.first(); ok; ok = audit.next())
        emailed += audit.getString("AUDDET1") == "Emailed payslip" ? 1 : 0;
    EXPECT_EQ(emailed, c.sent ? 1 : 0) << c.what;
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
    EXPECT_EQ(fs::exists(desktop.handedFile()), !noProgram) << c.what;
    if (!noProgram) {
        const fs::path pdf = week.outputFolder() / "Payslip_EmpNo 1 03 Jan 25_1.pdf";
        EXPECT_NE(tvtest::ReadBytes(desktop.handedFile()).find(pdf.string()), std::string::npos);
        EXPECT_TRUE(fs::exists(pdf)) << "the mail program reads it later";
    }
    // A payslip not sent stays ticked for the next try.
    EXPECT_EQ(form.lblCount->text(), c.sent ? "0 selected" : "1 selected") << c.what;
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

}  // namespace
}  // namespace payslip_mail_program_test

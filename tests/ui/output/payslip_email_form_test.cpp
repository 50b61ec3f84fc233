// The Email Payslips dialog and the log viewer as a user meets them, on
// the demonstration company after a processed week: rows that cannot be
// sent and an incomplete SMTP set-up are named before anything is pressed,
// a send tells how many went out, the log prints with long lines wrapped,
// and the IBAN log is mailed only after a warning.  Both forms are rendered
// to PNGs under the build folder.

#include "ui/output/payslip_email_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <map>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "data/scrambler_keys.h"
#include "employees/employee_checks.h"
#include "output/payslip_run_fixture.h"
#include "output/pdf_tools.h"
#include "platform/mail_test_server.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "platform/values/text.h"
#include "rules/scrambler.h"
#include "ui/kit/modal_runner.h"
#include "ui/output/log_viewer_form.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// Counts the messages it is asked to carry and accepts them all.
class CountingTransport : public MailTransport {
public:
    explicit CountingTransport(int* count) : count_(count) {}
    SmtpResult send(SmtpSecurity, const MailMessage&) override {
        ++*count_;
        SmtpResult r;
        r.ok = true;
        return r;
    }
    SmtpResult verify(SmtpSecurity, bool) override {
        SmtpResult r;
        r.ok = true;
        return r;
    }

private:
    int* count_;
};

class PayslipEmailForm : public ::testing::Test {
protected:
    void SetUp() override {
        tvtest::Session().SetRunDate(Date::fromYmd(2025, 1, 3));
        tvtest::Session().SetRunInterval(0);
        tvtest::InAction([&] {
            for (auto [emp, address] : std::vector<std::pair<int, const char*>>{
                     {1, "sean@example.ie"}, {4, "not an address"}}) {
                auto e = week_.demo.employee(emp);
                e.edit();
                e.setString("EMAIL_PS", address);
                e.setBool("SND_PS_EM", true);
                e.post();
            }
        });
    }
    void setSmtp(const char* server) {
        tvtest::InAction([&] {
            auto a = week_.demo.db().cursor("ACCOUNT");
            a.first();
            a.edit();
            a.setString("EMAILOPT", "S");
            a.setString("SMTP_SRVR", server);
            a.setString("SMTP_PORT", "587");
            a.setString("SMTP_FRM", "payroll@murphy.ie");
            a.setString("SMTP_USRN", "");
            a.setString("PS_BCC", "");
            a.setString("PS_BODY", "Your payslip for the week is attached.");
            a.post();
        });
    }

    tvtest::ProcessedWeek week_;
    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
};

TEST_F(PayslipEmailForm, NamesWhatCannotBeSentAndTellsHowManyWent) {
    setSmtp("");
    TfrmPayslipEmail form(tvtest::Session());
    ASSERT_EQ(form.grdEmployees->model()->rowCount(), 2);
    EXPECT_EQ(form.lblCount->text(), "1 selected");
    const std::string warning = form.lblWarning->text().toStdString();
    EXPECT_NE(warning.find("outgoing mail server"), std::string::npos) << warning;
    EXPECT_NE(warning.find("no usable e-mail address and no payslip password"), std::string::npos)
        << warning;
    EXPECT_EQ(form.edtMethod->text(), "SMTP Server");
    EXPECT_EQ(form.lblBodyLength->text(), "38/150");
    // An incomplete set-up blocks sending.
    EXPECT_FALSE(form.btnSendPayslips->isEnabled());
    EXPECT_TRUE(form.btnCreatePdfs->isEnabled());
    tvtest::SaveCheckedPng(form, TV_OUTPUT_UI_PNG_DIR, "payslip_email.png");

    setSmtp("mail.murphy.ie");
    TfrmPayslipEmail ready(tvtest::Session());
    ASSERT_TRUE(ready.btnSendPayslips->isEnabled());
    int carried = 0;
    ready.setTransportFactory(
        [&](const PayslipMailSettings&) { return std::make_unique<CountingTransport>(&carried); });
    prompts_.answer(PromptButton::Ok);
    ready.btnSendPayslipsClick();
    EXPECT_EQ(carried, 1);
    EXPECT_EQ(prompts_.shownTexts().back(), "1 of 1 sent; see the SMTP log");
    EXPECT_EQ(ready.lblStatus->text(), "1 of 1 sent; see the SMTP log");
    // The button waits for new ticks.
    EXPECT_FALSE(ready.btnSendPayslips->isEnabled());
}

// As a new user would: the demonstration company's processed week, the
// SMTP settings pointed at a local server, the payslips and then the
// passwords sent, and the day's log read in the viewer.
TEST_F(PayslipEmailForm, ANewUserSendsPayslipsAndPasswordsAndReadsTheLog) {
    tvtest::TempDir dir;
    const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
    tvtest::SmtpServer server(dir / "srv", "starttls", &cert);
    tvtest::InAction([&] {
        auto e = week_.demo.employee(4);
        e.edit();
        e.setString("EMAIL_PS", "niamh@example.ie");
        e.setString("EPIN_PS", StoredPayslipPassword("kelly77"));
        e.post();
        auto a = week_.demo.db().cursor("ACCOUNT");
        a.first();
        a.edit();
        a.setString("EMAILOPT", "S");
        a.setString("SMTP_SRVR", "127.0.0.1");
        a.setString("SMTP_PORT", std::to_string(server.port()));
        a.setString("SMTP_USRN", tvtest::kUser);
        a.setString("SMTP_EPW",
                    ScrambleText(tvtest::kPassword, ScramblerKey(ScrambledPassword::Smtp)));
        a.setString("SMTP_PW", "");
        a.setString("SMTP_FRM", "payroll@murphy.ie");
        a.setString("PS_BCC", "");
        a.post();
    });
    TfrmPayslipEmail form(tvtest::Session());
    form.controller().setTrustAnchors(cert.cert);
    form.refresh();
    ASSERT_TRUE(form.btnSendPayslips->isEnabled()) << form.lblWarning->text().toStdString();
    EXPECT_EQ(form.lblCount->text(), "2 selected");

    prompts_.answer(PromptButton::Ok);
    form.btnSendPayslipsClick();
    EXPECT_EQ(prompts_.shownTexts().back(), "2 of 2 sent; see the SMTP log");
    ASSERT_EQ(server.deliveredCount(), 2);
    // Each employee's PDF opens with that employee's password only.
    std::map<std::string, std::string> passwords = {{"sean@example.ie", tvtest::kSeanPassword},
                                                    {"niamh@example.ie", "kelly77"}};
    for (int n = 1; n <= 2; ++n) {
        const QJsonObject msg = server.message(n);
        const std::string to = msg["rcpt"].toArray()[0].toString().toStdString();
        const fs::path pdf = dir / ("msg" + std::to_string(n) + ".pdf");
        {
            std::ofstream out(pdf, std::ios::binary);
            out << server.attachment(n, 0);
        }
        EXPECT_EQ(
            tvtest::RunTool("qpdf", {"--password=" + QString::fromStdString(passwords[to]),
                                     "--decrypt", tvtest::Q(pdf), tvtest::Q(dir / "plain.pdf")})
                .exitCode,
            0)
            << to;
    }

    form.controller().selectAll();
    form.refresh();
    prompts_.answer(PromptButton::Ok);
    form.btnSendPasswordsClick();
    EXPECT_EQ(prompts_.shownTexts().back(), "2 of 2 sent; see the SMTP log");
    EXPECT_EQ(server.deliveredCount(), 4);

    TfrmViewSMTPLog viewer(*LogViewerKindOf("S"), week_.outputFolder(), tv::ClockToday());
    const std::string log = viewer.memLog->toPlainText().toStdString();
    EXPECT_NE(log.find("Session Start"), std::string::npos) << log;
    EXPECT_NE(log.find("Sent to niamh@example.ie"), std::string::npos) << log;
    EXPECT_NE(log.find("Password e-mail"), std::string::npos) << log;
    for (const char* secret : {tvtest::kPassword, tvtest::kSeanPassword, "kelly77"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// "Run: r; Failed: f" as numbers.
std::pair<int, int> Counter(const QLabel& label) {
    const QStringList parts = label.text().split(QRegularExpression("[^0-9]+"), Qt::SkipEmptyParts);
    if (parts.size() != 2) return {-1, -1};
    return {parts[0].toInt(), parts[1].toInt()};
}

// As a new user would: the SMTP password typed wrong in the settings.
// Sending shows the server's refusal (not a library's text), counts the
// two payslips not sent as failed, and the day's log, read in the viewer,
// holds the connection and login check.
TEST_F(PayslipEmailForm, AServerRefusingTheLoginShowsWhyCountsTheFailuresAndLogsTheCheck) {
    tvtest::TempDir dir;
    const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
    tvtest::SmtpServer server(dir / "srv", "starttls", &cert);
    tvtest::InAction([&] {
        auto e = week_.demo.employee(4);
        e.edit();
        e.setString("EMAIL_PS", "niamh@example.ie");
        e.setString("EPIN_PS", StoredPayslipPassword("kelly77"));
        e.post();
        auto a = week_.demo.db().cursor("ACCOUNT");
        a.first();
        a.edit();
        a.setString("EMAILOPT", "S");
        a.setString("SMTP_SRVR", "127.0.0.1");
        a.setString("SMTP_PORT", std::to_string(server.port()));
        a.setString("SMTP_USRN", tvtest::kUser);
        a.setString("SMTP_EPW", ScrambleText("typed-wrong", ScramblerKey(ScrambledPassword::Smtp)));
        a.setString("SMTP_PW", "");
        a.setString("SMTP_FRM", "payroll@murphy.ie");
        a.setString("PS_BCC", "");
        a.post();
    });
    TfrmPayslipEmail form(tvtest::Session());
    form.controller().setTrustAnchors(cert.cert);
    form.refresh();
    ASSERT_TRUE(form.btnSendPayslips->isEnabled()) << form.lblWarning->text().toStdString();
    EXPECT_EQ(form.lblCount->text(), "2 selected");

    prompts_.answer(PromptButton::Ok);
    form.btnSendPayslipsClick();
    const std::string shown = prompts_.shownTexts().back();
    EXPECT_EQ(shown.rfind("0 of 2 sent; see the SMTP log", 0), 0u) << shown;
    EXPECT_NE(shown.find("refused the user name or password"), std::string::npos) << shown;
    EXPECT_EQ(prompts_.shown().back().icon, PromptIcon::Warning);
    EXPECT_EQ(form.lblStatus->text(), "0 of 2 sent; see the SMTP log");
    EXPECT_EQ(server.deliveredCount(), 0);
    const auto [runs, failed] = Counter(*form.lblCounter);
    EXPECT_GE(runs, 1);
    EXPECT_GE(failed, 2) << form.lblCounter->text().toStdString();
    tvtest::SaveCheckedPng(form, TV_OUTPUT_UI_PNG_DIR, "payslip_email_failed.png");
    // The rows were not sent and stay ticked: a second try adds a run and
    // two more failures.
    prompts_.answer(PromptButton::Ok);
    form.btnSendPayslipsClick();
    EXPECT_EQ(Counter(*form.lblCounter), std::make_pair(runs + 1, failed + 2));

    TfrmViewSMTPLog viewer(*LogViewerKindOf("S"), week_.outputFolder(), DateTime::now().date);
    const std::string log = viewer.memLog->toPlainText().toStdString();
    for (const char* line : {"SMTP Status: OK", "SMTP Connection OK",
                             "SMTP Login Status: the user name or password was refused",
                             "SMTP Login failed", "Session Cancelled"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("typed-wrong"), std::string::npos);
}

// The message text typed for the payslip mails is stored in the letters its
// field holds once the clerk is told and shown as stored; a text with no
// Latin form is refused naming the box, and nothing is saved or made.
TEST_F(PayslipEmailForm, TheTypedMessageIsStoredInLettersTheTableHolds) {
    setSmtp("mail.murphy.ie");
    const auto storedBody = [&] {
        auto a = week_.demo.db().cursor("ACCOUNT");
        a.first();
        return TrimBlanks(a.getString("PS_BODY"));
    };
    struct Case {
        const char* typed;
        const char* stored;
        const char* caption;
        const char* told;
    };
    for (const Case& c :
         {Case{"王小明", "Your payslip for the week is attached.", "Letters That Cannot Be Stored",
               "MessageText \"王小明\" has characters that cannot be stored"},
          Case{"Łukasz Wiśniewski", "Lukasz Wisniewski", "Letters Changed to Fit the Tables",
               "MessageText \"Łukasz Wiśniewski\" is stored as \"Lukasz Wisniewski\"."}}) {
        TfrmPayslipEmail form(tvtest::Session());
        form.show();
        form.edtMessageText->setPlainText(QString::fromUtf8(c.typed));
        const bool kept = std::string(c.stored) != "Lukasz Wisniewski";
        const std::size_t shown = prompts_.shown().size();
        prompts_.answer(PromptButton::Ok);
        if (!kept) prompts_.answer(PromptButton::Ok);
        form.btnCreatePdfsClick();
        ASSERT_GT(prompts_.shown().size(), shown) << c.typed;
        EXPECT_EQ(prompts_.shown()[shown].caption, c.caption) << c.typed;
        EXPECT_NE(prompts_.shown()[shown].text.find(c.told), std::string::npos)
            << prompts_.shown()[shown].text;
        EXPECT_EQ(storedBody(), c.stored) << c.typed;
        EXPECT_EQ(prompts_.shown().size(), shown + (kept ? 1u : 2u)) << "nothing made if refused";
        EXPECT_EQ(form.edtMessageText->toPlainText().toStdString(), kept ? c.typed : c.stored);
        if (kept) tvtest::SaveCheckedPng(form, TV_OUTPUT_UI_PNG_DIR, "payslip_email_refused.png");
        EXPECT_EQ(prompts_.pending(), 0u);
    }
}

// Enter moves on from control to control: no line break is typed into
// the message text, and a button is passed, never pressed (nor is the
// default "Send Payslips").
TEST_F(PayslipEmailForm, EnterMovesToTheNextControl) {
    setSmtp("mail.murphy.ie");
    TfrmPayslipEmail form(tvtest::Session());
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QString body = form.edtMessageText->toPlainText();
    struct Case {
        QWidget* from;
        Qt::Key key;
        QWidget* to;
    };
    const Case cases[] = {
        {form.edtBCC, Qt::Key_Return, form.edtMessageText},
        {form.edtMessageText, Qt::Key_Return, form.btnSendPasswords},
        {form.grdEmployees, Qt::Key_Enter, form.findChild<QWidget*>("btnSelectAll")},
    };
    for (const Case& c : cases) {
        c.from->setFocus();
        QTest::keyClick(c.from, c.key);
        ASSERT_NE(form.focusWidget(), nullptr);
        EXPECT_EQ(form.focusWidget(), c.to) << c.from->objectName().toStdString() << " -> "
                                            << form.focusWidget()->objectName().toStdString();
    }
    EXPECT_EQ(form.edtMessageText->toPlainText(), body);
    auto* none = form.findChild<QPushButton*>("btnUnselectAll");
    none->setFocus();
    QTest::keyClick(none, Qt::Key_Return);
    EXPECT_NE(form.focusWidget(), none);
    EXPECT_EQ(form.lblCount->text(), "1 selected");
    form.btnSendPayslips->setFocus();
    QTest::keyClick(form.btnSendPayslips, Qt::Key_Return);
    EXPECT_TRUE(prompts_.shown().empty()) << "nothing was sent";
}

// Tab, and Ctrl+Tab, leave the message text for the next control, and
// Shift+Tab for the one before: no tab character is written into the text
// sent with the payslips, and "Cancel" is reached going forwards.
TEST_F(PayslipEmailForm, TabLeavesTheMessageTextBothWaysWithoutWritingATab) {
    setSmtp("mail.murphy.ie");
    TfrmPayslipEmail form(tvtest::Session());
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QString body = form.edtMessageText->toPlainText();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* to;
    };
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, form.btnSendPasswords},
        {Qt::Key_Tab, Qt::ControlModifier, form.btnSendPasswords},
        {Qt::Key_Backtab, Qt::ShiftModifier, form.edtBCC},
        {Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier, form.edtBCC},
    };
    for (const Case& c : cases) {
        form.edtMessageText->setFocus();
        // As a keyboard sends it: the key with its tab character.
        QTest::sendKeyEvent(QTest::Click, form.edtMessageText, c.key, QString("\t"), c.modifiers);
        ASSERT_NE(form.focusWidget(), nullptr);
        EXPECT_EQ(form.focusWidget(), c.to) << c.key << "/" << c.modifiers << " -> "
                                            << form.focusWidget()->objectName().toStdString();
    }
    EXPECT_EQ(form.edtMessageText->toPlainText(), body);
    form.edtMessageText->setFocus();
    auto* cancel = form.findChild<QPushButton*>("btnCancel");
    for (int presses = 0; presses < 10 && form.focusWidget() != cancel; ++presses)
        QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(form.focusWidget(), cancel);
    EXPECT_EQ(form.edtMessageText->toPlainText(), body);
}

TEST(LogViewer, KindsPrintingAndTheWarningBeforeMailingBankDetails) {
    tvtest::TempDir dir;
    const Date day = Date::fromYmd(2025, 3, 5);
    const std::string longLine =
        "Sending stopped: The mail server smtp.example.ie:587 does not offer an encrypted "
        "connection (STARTTLS); nothing was sent. This part lies beyond the right margin";
    {
        std::ofstream out(dir / "SMTPLog_05_03_2025.txt", std::ios::binary);
        for (int i = 0; i < 40; ++i) out << "Payslip : Payslip_EmpNo " << i << " 05 Mar 25_1\r\n";
        out << longLine << "\r\n";
    }
    const LogViewerKind smtp = *LogViewerKindOf("S");
    TfrmViewSMTPLog viewer(smtp, dir.path(), day);
    EXPECT_EQ(viewer.windowTitle(), "View SMTP Log File");
    EXPECT_EQ(viewer.memLog->toPlainText().split('\n').size(), 41);
    tvtest::SaveCheckedPng(viewer, TV_OUTPUT_UI_PNG_DIR, "log_viewer.png");

    // Printed: every line followed by an empty one, over several pages,
    // and the long line wrapped rather than cut.
    const fs::path pdf = dir / "log.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    EXPECT_GE(viewer.printTo(printer), 2);
    const std::string text = tvtest::PdfText(pdf).out;
    EXPECT_NE(text.find("beyond the right margin"), std::string::npos) << text;

    // No log today: an empty memo and file field; nothing to print.
    TfrmViewSMTPLog empty(smtp, dir.path(), Date::fromYmd(2025, 3, 6));
    EXPECT_TRUE(empty.memLog->toPlainText().isEmpty());
    EXPECT_TRUE(empty.edtLogFile->text().isEmpty());
    QPrinter unused(QPrinter::HighResolution);
    unused.setOutputFormat(QPrinter::PdfFormat);
    unused.setOutputFileName(QString::fromStdString((dir / "none.pdf").string()));
    EXPECT_EQ(empty.printTo(unused), 0);

    // The SEPA table: 32 lines, no file field.
    TfrmViewSMTPLog sepa(*LogViewerKindOf("C"), dir.path(), day);
    EXPECT_EQ(sepa.memLog->toPlainText().split('\n').size(), 32);
    EXPECT_TRUE(sepa.edtLogFile->isHidden());
    EXPECT_EQ(sepa.windowTitle(), "Alternative Character Set for SEPA");

    // The IBAN log holds bank details: mailing it asks first.
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    TfrmViewSMTPLog iban(*LogViewerKindOf("I"), dir.path(), day);
    EXPECT_EQ(iban.windowTitle(), "IBAN Generation Log");
    std::vector<MailProgramCall> calls;
    iban.setMailStarter([&](const MailProgramCall& c, std::string*) {
        calls.push_back(c);
        return true;
    });
    prompts.answer(PromptButton::No);
    iban.btnEmailClick();
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(prompts.shownTexts().size(), 1u);
    EXPECT_NE(prompts.shownTexts()[0].find("IBANs"), std::string::npos);
    prompts.answer(PromptButton::Yes);
    iban.btnEmailClick();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments.back(), "support@tallyvane.ie");

    // The SMTP log goes without a question.
    viewer.setMailStarter([&](const MailProgramCall& c, std::string*) {
        calls.push_back(c);
        return true;
    });
    viewer.btnEmailClick();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].arguments[2], "SMTP Server Log ");
    EXPECT_EQ(prompts.shownTexts().size(), 2u);
}

TEST(LogViewer, WrapsAtTheWidthAndKnowsItsKinds) {
    auto chars = [](std::string_view s) { return static_cast<int>(s.size()); };
    struct Case {
        const char* line;
        int width;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"", 10, {""}},
        {"short", 10, {"short"}},
        {"Sending stopped now", 10, {"Sending ", "stopped ", "now"}},
        {"abcdefghijklmnop", 6, {"abcdef", "ghijkl", "mnop"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapLogLine(c.line, c.width, chars), c.pieces) << c.line;
    EXPECT_FALSE(LogViewerKindOf("X"));
    EXPECT_EQ(LogViewerFile(*LogViewerKindOf("i"), "/out", Date::fromYmd(2025, 3, 5)),
              fs::path("/out/IBAN_Gen_05_03_2025.txt"));
    EXPECT_TRUE(LogViewerFile(*LogViewerKindOf("C"), "/out", Date::fromYmd(2025, 3, 5)).empty());
}

}  // namespace

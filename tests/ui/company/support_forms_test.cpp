// The support tools' forms: rendered to PNG, and driven where the flow
// between their controls is the point.
#include "ui/company/support_forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/status_wait.h"
#include "common/test_support.h"
#include "data/company_options.h"
#include "data/scrambler_keys.h"
#include "platform/mail_test_server.h"
#include "platform/prompts.h"
#include "rules/scrambler.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/status_form.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

void Render(QWidget& form, const std::string& name) {
    form.show();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty()) << name;
    const fs::path png = TV_COMPANY_UI_PNG_DIR;
    fs::create_directories(png);
    EXPECT_TRUE(form.grab().save(QString::fromStdString((png / (name + ".png")).string())));
}

// Gives each test a fresh company whose account row has a name, contact, phone and registration
// number, and a scripted prompter installed for the test's duration. scope_ is declared after
// prompts_, so it is built after and destroyed before the prompter it installs.
class SupportForms : public ::testing::Test {
protected:
    void SetUp() override {
        company_.addAccountRow();
        setAccount({{"CONAME", "Murphy Bakery Ltd"},
                    {"CONTACTNAM", "Aoife Murphy"},
                    {"PHONENO", "01 555 0101"},
                    {"EMPREGNO", "1234567T"}});
    }
    // Writes the given string fields into the first ACCOUNT row inside an action, then closes the
    // company's tables before any form is built.
    void setAccount(std::initializer_list<std::pair<const char*, std::string>> fields) {
        tvtest::InAction([&] {
            auto acc = tvtest::Session().PayrollData().cursor("ACCOUNT");
            acc.first();
            acc.edit();
            for (const auto& [name, value] : fields) acc.setString(name, value);
            acc.post();
        });
        company_.db().closeAll();
    }
    // Points the account's SMTP settings at a local server on the given port, with the test user
    // as both login and sender. The password is stored scrambled with the SMTP scrambler key.
    void smtpTo(int port) {
        setAccount(
            {{"SMTP_SRVR", "127.0.0.1"},
             {"SMTP_PORT", std::to_string(port)},
             {"SMTP_USRN", tvtest::kUser},
             {"SMTP_FRM", tvtest::kUser},
             {"SMTP_EPW", ScrambleText(tvtest::kPassword, ScramblerKey(ScrambledPassword::Smtp))}});
    }

    tvtest::CompanyFixture company_;
    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
};

// The contact form takes an issue title and text. Its call-back button opens the call-back dialog;
// that dialog's subject prefixes the title, and its body starts with the account details and the
// version, followed by the issue text.
TEST_F(SupportForms, ContactFormOpensTheCallBackRequestWithItsIssue) {
    TfrmContactSupport form(company_.session(), "Orphan Submission Records",
                            "Submission records with no matching payment records have been "
                            "found.\r\nThis indicates that you may have a Duplicate Submission "
                            "in ROS.\r\n\r\n");
    EXPECT_TRUE(form.lblIssue->font().bold());
    EXPECT_NE(form.lblContacts->text().toStdString().find("support@tallyvane.ie"),
              std::string::npos);
    Render(form, "contact_support_form");

    std::string subject, body;
    // The call-back dialog is intercepted rather than run: its subject and body are captured and
    // it is rejected, so the test sees exactly what the contact form handed over.
    ScopedModalRunner runner([&](QDialog& d) {
        auto* callback = qobject_cast<TfEmailCallback*>(&d);
        EXPECT_NE(callback, nullptr) << d.objectName().toStdString();
        if (callback) {
            subject = callback->edtSubject->text().toStdString();
            body = callback->memText->toPlainText().toStdString();
        }
        d.reject();
        return d.result();
    });
    form.btnCallBack->click();
    EXPECT_EQ(subject, "TVY Payroll 2025 Orphan Submission Records");
    EXPECT_NE(body.find("Company: Murphy Bakery Ltd\nContact: Aoife Murphy\nPhone: 01 555 "
                        "0101\nVersion: 25.00.00\n\nSubmission records with no matching"),
              std::string::npos)
        << body;
}

// With no SMTP server in the account, the note is visible, the method box is locked to the default
// mail client and the From box stays empty.
TEST_F(SupportForms, CallBackWithoutSmtpOffersOnlyTheMailProgram) {
    TfEmailCallback form(company_.session(), "Orphan Submission Records", "Please call me.");
    EXPECT_TRUE(form.lblSmtpNote->isVisibleTo(&form));
    EXPECT_EQ(form.lblSmtpNote->text().toStdString(), kSmtpNotConfigured);
    EXPECT_FALSE(form.cboEmailMethod->isEnabled());
    EXPECT_EQ(form.cboEmailMethod->currentText(), "Default email client");
    EXPECT_TRUE(form.edtFrom->text().isEmpty());
    EXPECT_FALSE(form.edtTo->isEnabled());  // PITData is not 1
    EXPECT_TRUE(form.edtSubject->isReadOnly());
    Render(form, "email_callback_form");

    // Leaving a changed company detail rebuilds the body.
    form.edtContact->setText("Seán Murphy");
    // Marking the box modified and then emitting editingFinished together act as the clerk leaving
    // an edited field, which rebuilds the body with the new contact.
    form.edtContact->setModified(true);
    emit form.edtContact->editingFinished();
    EXPECT_EQ(form.memText->toPlainText().toStdString(),
              "Company: Murphy Bakery Ltd\nContact: Seán Murphy\nPhone: 01 555 0101\nVersion: "
              "25.00.00\n\nPlease call me.\n");

    // The mail program call is replaced, so the send records the program and its arguments instead
    // of launching anything; returning true reports a successful hand-off.
    MailProgramCall started;
    form.startMailProgram = [&](const MailProgramCall& call, std::string*) {
        started = call;
        return true;
    };
    form.edtCc->setText("office@murphy.ie");
    form.btnSend->click();
    EXPECT_EQ(started.program, "xdg-email");
    const auto& args = started.arguments;
    // The support address comes last, after all the options.
    EXPECT_EQ(args.back(), "support@tallyvane.ie");
    // Returns the argument that follows an option, or an empty string when the option is absent or
    // is the final argument.
    const auto at = [&args](const char* option) {
        const auto it = std::find(args.begin(), args.end(), option);
        return it == args.end() || it + 1 == args.end() ? std::string() : *(it + 1);
    };
    EXPECT_EQ(at("--subject"), "TVY Payroll 2025 Orphan Submission Records");
    EXPECT_EQ(at("--cc"), "office@murphy.ie");
    EXPECT_NE(at("--body").find("Contact: Seán Murphy"), std::string::npos);
    // A successful hand-off shows no prompt and closes the form accepted.
    EXPECT_TRUE(prompts_.shown().empty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The message of a call-back request is plain text: Tab and Shift+Tab leave
// it, as they leave every other box, and write no tab into what is sent.
TEST_F(SupportForms, TabLeavesTheCallBackMessageWithoutWritingATab) {
    // The window is made active and waited for, so the key events reach a focused widget.
    TfEmailCallback form(company_.session(), "Orphan Submission Records", "Please call me.");
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QString body = form.memText->toPlainText();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        form.memText->setFocus();
        // Each key event carries "\t" as its text, so a box that accepted it would insert a tab;
        // the final comparison shows none was inserted.
        QTest::sendKeyEvent(QTest::Click, form.memText, key, QString("\t"),
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // Streaming the key names which of the two keys failed to move the focus.
        EXPECT_NE(form.focusWidget(), form.memText) << key;
    }
    EXPECT_EQ(form.memText->toPlainText(), body);
}

// The clerk's own words typed at the end of the message, with real keys;
// the whole text after them.
QString TypeAtTheEnd(TfEmailCallback& form, const char* words) {
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    form.memText->setFocus();
    // Moving the cursor to the end makes the typed words the suffix of the text, which the check
    // below asserts.
    form.memText->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.memText, words);
    const QString typed = form.memText->toPlainText();
    EXPECT_TRUE(typed.endsWith(words)) << typed.toStdString();
    return typed;
}

// The local server speaks plain SMTP with no TLS. The send must fail with one warning, leave the
// form open with the typed text, never authenticate and never put the password on the wire.
TEST_F(SupportForms, CallBackBySmtpToAServerWithoutTlsIsNotSentAndKeepsWhatWasTyped) {
    tvtest::TempDir dir;
    tvtest::SmtpServer server(dir / "srv", "plain");
    smtpTo(server.port());
    TfEmailCallback form(company_.session(), "Orphan Submission Records", "Please call me.");
    EXPECT_FALSE(form.lblSmtpNote->isVisibleTo(&form));
    EXPECT_TRUE(form.cboEmailMethod->isEnabled());
    EXPECT_EQ(form.edtFrom->text().toStdString(), tvtest::kUser);
    // Index 1 picks SMTP sending, which the server checks below depend on.
    form.cboEmailMethod->setCurrentIndex(1);
    const QString typed = TypeAtTheEnd(form, "Best after 3 pm.");
    // One Ok is queued for the single failure prompt.
    prompts_.answer(PromptButton::Ok);
    QTest::mouseClick(form.btnSend, Qt::LeftButton);
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_EQ(prompts_.shown()[0].text, kSmtpSendFailed);
    EXPECT_EQ(prompts_.shown()[0].caption, kCallbackCaption);
    EXPECT_EQ(prompts_.shown()[0].icon, PromptIcon::Warning);
    EXPECT_FALSE(server.delivered());
    // An empty auth log and no password in the wire capture show that the credentials never
    // crossed the unencrypted link.
    EXPECT_EQ(server.authLog(), "");
    EXPECT_EQ(server.wire().find(tvtest::kPassword), std::string::npos);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.memText->toPlainText(), typed);
}

// A request the mail program refuses keeps the form open with what was
// typed, said once, so the clerk can send it again; once the mail program
// takes it the form closes.
TEST_F(SupportForms, CallBackTheMailProgramRefusesStaysOpenWithWhatWasTyped) {
    // Scripts named xdg-mime and xdg-email take the place of the desktop tools. The mail script
    // first writes an error to standard error and exits with status 4, and the prompt must quote
    // that error.
    tvtest::StandInTools desktop;
    desktop.tool("xdg-mime", "echo 'thunderbird.desktop'\n");
    desktop.tool("xdg-email",
                 "echo \"xdg-email: no method available for opening 'mailto:'\" >&2\nexit 4\n");
    TfEmailCallback form(company_.session(), "Orphan Submission Records", "Please call me.");
    const QString typed = TypeAtTheEnd(form, "Best after 3 pm.");
    prompts_.answer(PromptButton::Ok);
    QTest::mouseClick(form.btnSend, Qt::LeftButton);
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_EQ(prompts_.shown()[0].caption, kCallbackCaption);
    EXPECT_NE(prompts_.shown()[0].text.find("xdg-email: no method available"), std::string::npos)
        << prompts_.shown()[0].text;
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.memText->toPlainText(), typed);

    // Rewriting the script to exit 0 makes the second send succeed: no new prompt appears and the
    // form closes accepted.
    desktop.tool("xdg-email", "exit 0\n");
    QTest::mouseClick(form.btnSend, Qt::LeftButton);
    EXPECT_EQ(prompts_.shown().size(), 1u);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// A server that accepts and then says nothing is tried in implicit TLS,
// then in STARTTLS, while the window keeps running: the status window
// names the request and the attempt and holds the input (a second click
// on "Send Email" and Esc reach nothing, so nothing is sent twice), and
// the failure is told once with the form open as typed.
TEST_F(SupportForms, CallBackToASilentServerKeepsTheWindowRunning) {
    // The silent server accepts connections and never replies, so each of the two attempts runs
    // until its timeout.
    tvtest::TempDir dir;
    tvtest::SilentSmtpServer silent(dir / "silent");
    ASSERT_GT(silent.port(), 0);
    smtpTo(silent.port());
    TfEmailCallback form(company_.session(), "Orphan Submission Records", "Please call me.");
    // Each attempt gives up after three seconds rather than thirty.
    form.smtpSender = [](SmtpSettings settings, const MailMessage& message) {
        settings.connectTimeoutSeconds = 3;
        return SendSmtpMail(settings, message);
    };
    form.cboEmailMethod->setCurrentIndex(1);
    const QString typed = TypeAtTheEnd(form, "Best after 3 pm.");

    // The watch is keyed to "Attempt 1". Its callback saves the waiting PNG, then clicks Send at
    // the button's centre in window coordinates and presses Esc through the window handle; both
    // must reach nothing while the status window holds the input.
    tvtest::StatusWaitWatch watch("Attempt 1", [&] {
        EXPECT_TRUE(tvtest::SaveWaitingPng(
            form, fs::path(TV_COMPANY_UI_PNG_DIR) / "callback_waiting_for_server.png"));
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                          form.btnSend->mapTo(&form, form.btnSend->rect().center()));
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    });
    prompts_.answer(PromptButton::Ok);
    QTest::mouseClick(form.btnSend, Qt::LeftButton);
    const tvtest::StatusWait seen = watch.stop();

    // Two waits of three seconds held the window's thread before.
    EXPECT_LT(seen.ticks.longestGapMs, 5000) << seen.ticks.count << " ticks";
    ASSERT_TRUE(seen.whileUpRan)
        << "the window's thread ran nothing while the server was waited for";
    // There is one status text per attempt, implicit TLS first and then STARTTLS, and both name
    // the call-back request.
    EXPECT_EQ(seen.shown, (std::vector<std::string>{
                              "Emailing : call-back request\nAttempt 1: Implicit TLS (SSL)",
                              "Emailing : call-back request\nAttempt 2: STARTTLS"}));
    // Exactly two connections show that the ignored second click sent nothing extra.
    EXPECT_EQ(silent.connections(), 2);
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_EQ(prompts_.shown()[0].text, kSmtpSendFailed);
    EXPECT_EQ(prompts_.shown()[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.memText->toPlainText(), typed);
    // The status window is hidden again once both attempts have ended.
    EXPECT_FALSE(StatusForm().isVisible());
}

// The server speaks SMTPS with a test certificate, which the form is told to trust through
// smtpCaFile. Setting PITData to 1 enables the To box, and the delivered message goes to the typed
// address with a display name in front of it.
TEST_F(SupportForms, CallBackBySmtpIsSentAndSaysSo) {
    tvtest::TempDir dir;
    const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
    tvtest::SmtpServer server(dir / "srv", "smtps", &cert);
    smtpTo(server.port());
    WriteOptSetting(company_.path(), "PITData", "ROS", 1);
    TfEmailCallback form(company_.session(), "Test issue", "Please call me.");
    form.smtpCaFile = cert.cert;
    EXPECT_TRUE(form.edtTo->isEnabled());
    form.edtTo->setText("tester@murphy.ie");
    form.cboEmailMethod->setCurrentIndex(1);
    prompts_.answer(PromptButton::Ok);
    form.btnSend->click();
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_EQ(prompts_.shown()[0].text, kEmailSent);
    ASSERT_TRUE(server.delivered());
    EXPECT_EQ(server.message()["to"].toString(), "Tallyvane Support <tester@murphy.ie>");
}

// Each control writes its option immediately. PIT4 sets PITData and clears PIT3Data, Live clears
// both, unticking Show Options writes 0, and no prompt appears.
TEST_F(SupportForms, DevelopmentSettingsShowAndWriteTheOptionsAtOnce) {
    WriteOptSetting(company_.path(), "PIT3Data", "ROS", 1);
    WriteOptSetting(company_.path(), "ShowOptions", "ROS", 1);
    TfrmDevlSettings form(company_.path());
    EXPECT_TRUE(form.chkShowOptions->isChecked());
    EXPECT_TRUE(form.rbPit3->isChecked());
    EXPECT_EQ(form.rbPit3->text(), "PIT3 ");
    Render(form, "development_settings_form");

    form.rbPit4->click();
    EXPECT_EQ(ReadOptSetting(company_.path(), "PITData", "ROS"), 1);
    EXPECT_EQ(ReadOptSetting(company_.path(), "PIT3Data", "ROS"), 0);
    form.rbLive->click();
    EXPECT_EQ(ReadOptSetting(company_.path(), "PITData", "ROS"), 0);
    EXPECT_EQ(ReadOptSetting(company_.path(), "PIT3Data", "ROS"), 0);
    form.chkShowOptions->click();
    EXPECT_EQ(ReadOptSetting(company_.path(), "ShowOptions", "ROS"), 0);
    EXPECT_TRUE(prompts_.shown().empty());
}

// The employer comes from the chosen file's name, here the prefix 8123456TH of
// 8123456TH_test.json. The month pay period chosen before import becomes the employee's PAYPERIOD.
TEST_F(SupportForms, TestImportTakesTheEmployerFromTheChosenFile) {
    WriteOptSetting(company_.path(), "PIT3Data", "ROS", 1);
    tvtest::TempDir files;
    const fs::path list = files / "8123456TH_test.json";
    {
        std::ofstream out(list, std::ios::binary);
        out << R"([{"firstName":"Ann","surName":"Byrne","ppsn":"1234567T"}])";
    }
    TfrmTestImport form(company_.session());
    EXPECT_TRUE(form.rbWeek->isChecked());
    Render(form, "test_import_form");

    // The queued path answers the file dialog that the select button opens; the recorded prompt
    // keeps the dialog's filter for the check below.
    prompts_.answerPath(list);
    form.btnSelectFile->click();
    EXPECT_EQ(form.edtFile->text().toStdString(), list.string());
    EXPECT_EQ(form.edtEmployer->text(), "8123456TH");
    EXPECT_EQ(prompts_.shown().back().filter, "JSON File (*.json);;All files (*)");

    // Choosing month is why the imported employee's PAYPERIOD is M below.
    form.rbMonth->click();
    prompts_.answer(PromptButton::Ok);
    form.btnImport->click();
    EXPECT_EQ(prompts_.shown().back().text, "Test Employees Imported: 1\r\nEmployer: 8123456TH");
    auto e = company_.db().cursor("EMPLOYEE");
    ASSERT_TRUE(e.first());
    EXPECT_EQ(e.getString("PAYPERIOD"), "M");
    company_.db().closeAll();
}

}  // namespace
}  // namespace tv

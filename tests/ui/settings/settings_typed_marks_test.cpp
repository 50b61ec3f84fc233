#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>

#include "common/test_session.h"
#include "common/test_support.h"
#include "common/widget_typing.h"
#include "company/first_start.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "output/payslips/payslip_mail.h"
#include "platform/mail.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "ui/settings/demo_company_fixture.h"
#include "ui/settings/settings_form.h"

namespace settings_typed_marks_test {

// The demonstration company of a data root of the test's own, opened.
class SettingsTypedMarksTest : public settings_tests::DemoCompanyTest {
protected:
    std::unique_ptr<tv::TSettingsForm> openForm() { return showSettingsForm(); }
    std::string account(std::string_view field) {
        tv::xbase::Cursor c = db().cursor("ACCOUNT");
        return c.first() ? c.getString(field) : "?";
    }

    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scope_{prompter_};
};

// What a payslip e-mail's text part carries, decoded.
std::string MailText(const tv::MailMessage& m) {
    const std::string mime =
        tv::BuildMimeMessage(m, {"Mon, 6 Jan 2025 10:00:00 +0000", "<1@x>", "b"});
    const std::string head = "Content-Transfer-Encoding: base64\r\n\r\n";
    const std::size_t from = mime.find(head) + head.size();
    const std::string base64 = mime.substr(from, mime.find("\r\n--", from) - from);
    return QByteArray::fromBase64(QByteArray::fromStdString(base64)).toStdString();
}

// A dash typed in the payslip e-mail's body, like one typed in an
// address, is a letter of the tables' code page: Save stores it, and
// every payslip e-mail, by the server or by the mail program, carries it.
TEST_F(SettingsTypedMarksTest, TheBodyKeepsEveryCharacterTypedIntoItAsAnAddressDoes) {
    const QString body = QString::fromUtf8("Your payslip is attached – Bácús Uí Bhriain");
    const QString street = QString::fromUtf8("Sráid an Mhuilinn – Uachtarach");
    auto form = openForm();
    tvtest::retypeText(form->field("ADDR1"), street);
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::EmailSettings));
    tvtest::retypeText(form->field("PS_BODY"), body);
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(prompter_.shown().size(), 0u) << "nothing to tell: the code page holds every letter";
    EXPECT_EQ(account("ADDR1"), street.toStdString());
    EXPECT_EQ(account("PS_BODY"), body.toStdString());

    const tv::PayslipMailSettings settings = tv::ReadPayslipMailSettings(db());
    tv::PayslipMail mail;
    mail.firstName = "Bácús";
    mail.lastName = "Uí Bhriain";
    mail.subject = "Payslip";
    mail.pdf = home_ / "slip.pdf";
    std::ofstream(mail.pdf) << "%PDF-1.4";
    const tv::MailMessage message = tv::PayslipMessage(settings, mail, "bacus@example.ie");
    EXPECT_EQ(MailText(message), body.toStdString());
    const tv::MailProgramCall call = tv::MailProgramCommand(message);
    EXPECT_NE(std::find(call.arguments.begin(), call.arguments.end(), body.toStdString()),
              call.arguments.end());
}

}  // namespace settings_typed_marks_test

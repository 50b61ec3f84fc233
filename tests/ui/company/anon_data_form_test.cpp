/*
 * Checks the anonymized-backup dialog built for one company name: its title, labels, unchecked
 * send box and note text, that it lays out without faults and renders to a PNG, and that Start
 * hands the send choice to onStart and accepts while Cancel rejects without calling it.
 */
#include "ui/company/anon_data_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "common/layout_check.h"

namespace fs = std::filesystem;

namespace {

TEST(AnonDataForm, ShowsTheCompanyAndHandsOnTheChoiceToSend) {
    tv::TAnonDataForm form("Rathmore Bakes Ltd");
    EXPECT_EQ(form.windowTitle(), "Create backup with anonymized data");
    EXPECT_EQ(form.lblCompanyName->text(), "Rathmore Bakes Ltd");
    EXPECT_EQ(form.chkSend->text(), "Send Anonymized Backup to Tallyvane Support");
    EXPECT_FALSE(form.chkSend->isChecked());
    EXPECT_TRUE(form.Memo1->toPlainText().startsWith(
        "This backup will not have identifable personal data such as names, \n"));
    EXPECT_TRUE(form.Memo1->toPlainText().endsWith("Payroll Processing."));

    form.show();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    // The PNG folder comes from a build-time macro and may not exist yet, so it is created before
    // the grab is saved.
    const fs::path png = TV_COMPANY_UI_PNG_DIR;
    fs::create_directories(png);
    ASSERT_TRUE(form.grab().save(QString::fromStdString((png / "anon_data_form.png").string())));

    // An empty optional tells "onStart never ran" apart from "ran with false", so has_value below
    // proves that Start reached the callback.
    std::optional<bool> sent;
    form.onStart = [&](bool send) { sent = send; };
    form.chkSend->setChecked(true);
    form.btnStart->click();
    ASSERT_TRUE(sent.has_value());
    EXPECT_TRUE(*sent);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(AnonDataForm, CancelStartsNothing) {
    tv::TAnonDataForm form("Rathmore Bakes Ltd");
    bool started = false;
    form.onStart = [&](bool) { started = true; };
    form.btnCancel->click();
    EXPECT_FALSE(started);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

}  // namespace

// The Rollback dialog and its replace-or-delete confirmation on the
// demonstration company with two processed weeks: the grids, the rows that
// would go shown in bold, "&Rollback" through the confirmation dialog, and
// the Utilities > Rollback command with its silent rebuild.  Both forms are
// rendered offscreen to PNGs under the build folder.
#include "ui/payrun/rollback_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <filesystem>

#include "common/layout_check.h"
#include "company/submission_state.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "ui/kit/modal_runner.h"
#include "ui/payrun/payrun_commands.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

class RollbackForms : public ::testing::Test {
protected:
    void SetUp() override {
        for (int week = 1; week <= 2; ++week) {
            demo_.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
            demo_.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
            ASSERT_EQ(ProcessPayPeriod(demo_.db(),
                                       PayRun{0, week, 1, Date::fromYmd(2025, 1, 7 * week - 4)})
                          .processedCount(),
                      2);
        }
        // Week 2 of employee 1 was reported to the service.
        tvtest::InAction([&] {
            tvtest::AddRowInOpenAction("PRSLines", {{"LineItemID", "TV1-0001-02"},
                                                    {"SubmitCfm", "P"},
                                                    {"EMPNO", 1},
                                                    {"WEEKNO", 2},
                                                    {"PayNdx", "01"},
                                                    {"ROSDone", true}});
            auto pay = demo_.row("PAYMENT", "TAG4", tvtest::Key(2, 1, "01"));
            pay.edit();
            pay.setString("LineItemID", "TV1-0001-02");
            pay.setString("SubmitCfm", "P");
            pay.post();
        });
    }
    void TearDown() override { SetModalRunner({}); }

    tvtest::DemoPayRun demo_;
    ScriptedPrompter prompts_{[](const std::string& failure) { ADD_FAILURE() << failure; }};
    ScopedPrompter scope_{prompts_};
};

TEST_F(RollbackForms, TheDialogListsPaymentsAndMarksTheRowsThatGo) {
    TfrmRollback form(demo_.db());
    EXPECT_EQ(form.windowTitle(), "Rollback");
    ASSERT_GE(form.grdEmployees->model()->rowCount(), 2);
    EXPECT_EQ(form.grdEmployees->model()->index(0, 0).data().toInt(), 1);
    EXPECT_EQ(form.grdEmployees->model()->headerData(3, Qt::Horizontal).toString(),
              "Last\nProcessed");
    QAbstractItemModel* payments = form.grdPayments->model();
    ASSERT_EQ(payments->rowCount(), 2);
    // The sheet's index stands between the line item and the RPN.
    std::vector<std::string> titles;
    for (int c = 0; c < payments->columnCount(); ++c)
        titles.push_back(payments->headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Date", "Week", "Pay\nFreq.", "Month", "Gross Pay",
                                                "Ins\nWks", "PRSI\nClass", "Submit\nStatus",
                                                "Line Item ID", "PayNdx", "RPN"}));
    EXPECT_EQ(payments->index(1, 4).data().toString(), "780.00");
    EXPECT_EQ(payments->index(1, 4).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(payments->index(1, 7).data().toString(), "P");
    EXPECT_EQ(payments->index(1, 8).data().toString(), "TV1-0001-02");
    EXPECT_EQ(payments->index(1, 9).data().toString(), "01");
    EXPECT_EQ(form.grdPayments->currentIndex().row(), 1) << "the last payment is selected";
    form.grdPayments->setCurrentIndex(payments->index(0, 0));
    EXPECT_EQ(form.controller().currentPayment(), 0);
    EXPECT_TRUE(payments->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(form.btnRollback->isEnabled());
    EXPECT_TRUE(form.btnRollback->isDefault());
    form.resize(1260, 420);
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "rollback_form.png");
}

TEST_F(RollbackForms, TheConfirmationOffersReplaceOrDelete) {
    TConfirmRollback dialog(1);
    EXPECT_EQ(dialog.windowTitle(), "Payrolls Already Submitted to ROS");
    EXPECT_TRUE(dialog.rbDelete->isChecked());
    EXPECT_TRUE(dialog.btnCancel->isDefault());
    EXPECT_EQ(dialog.edtNumItems->text(), "1");
    EXPECT_TRUE(dialog.memExplain->toPlainText().startsWith(
        "This rollback includes payments already submitted to Revenue.\nThey must be deleted"));
    EXPECT_EQ(dialog.action(), "D");
    dialog.rbReplace->setChecked(true);
    EXPECT_EQ(dialog.action(), "R");
    tvtest::SaveCheckedPng(dialog, TV_PAYRUN_PNG_DIR, "rollback_confirm.png");
}

TEST_F(RollbackForms, RollbackThroughTheConfirmationMarksTheLineForReplacement) {
    int confirmations = 0;
    SetModalRunner([&](QDialog& d) {
        auto* confirm = dynamic_cast<TConfirmRollback*>(&d);
        if (!confirm) return int(QDialog::Rejected);
        ++confirmations;
        confirm->rbReplace->setChecked(true);
        return int(QDialog::Accepted);
    });
    TfrmRollback form(demo_.db());
    prompts_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    form.btnRollback->click();
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(form.rolledBack());
    EXPECT_EQ(form.grdPayments->model()->rowCount(), 1);
    EXPECT_EQ(PendingRollbacks(demo_.db(), "W"), 2) << "week 2 awaits re-entry";
}

TEST_F(RollbackForms, TheUtilitiesCommandShowsTheDialogThenRebuildsTheTotals) {
    TMainForm25 window(tvtest::Session());
    EXPECT_FALSE(window.hasCommandHandler("mnuRollBackClick"));
    RegisterPayRunCommands(window, tvtest::Session());
    EXPECT_TRUE(window.hasCommandHandler("mnuRollBackClick"));

    SetModalRunner([&](QDialog& d) {
        auto* form = dynamic_cast<TfrmRollback*>(&d);
        if (!form) return int(QDialog::Rejected);
        // Employee 4's week 2 (not submitted): no replace-or-delete question.
        form->Current1->trigger();
        EXPECT_TRUE(form->controller().employees().empty()) << "no ceased employee";
        EXPECT_FALSE(form->btnRollback->isEnabled());
        form->Current2->trigger();
        form->grdEmployees->setCurrentIndex(form->grdEmployees->model()->index(3, 0));
        EXPECT_EQ(form->controller().employees()[3].empNo, 4);
        form->btnRollback->click();
        return int(QDialog::Accepted);
    });
    prompts_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    RunRollbackCommand(tvtest::Session(), &window);
    int rebuilds = 0;
    auto log = demo_.db().cursor("TRANSLOG");
    for (bool ok = log.first(); ok; ok = log.next())
        rebuilds += log.getString("AudDet1") == "Rebuld Cumulatives";
    EXPECT_EQ(rebuilds, 1);
    auto e = demo_.db().cursor("EMPLOYEE");
    e.setTag("TAG1");
    ASSERT_TRUE(e.seek(4.0));
    EXPECT_EQ(e.getInt("LASTPROC"), 1);
}

TEST_F(RollbackForms, TheCommandRefusesWhileASubmissionIsHeld) {
    tvtest::InAction([&] {
        tvtest::AddRowInOpenAction("PRSHHold", {{"PR_SubID", "S1"}, {"PR_RunRef", "Jan2025"}});
        tvtest::AddRowInOpenAction("PRSLHold", {{"PR_SubID", "S1"}, {"LineItemID", "NEW-1"}});
    });
    bool opened = false;
    SetModalRunner([&](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    prompts_.answer(PromptButton::No);
    RunRollbackCommand(tvtest::Session(), nullptr);
    EXPECT_FALSE(opened);
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_EQ(prompts_.shown()[0].text, kHeldBeforeRollback);
    EXPECT_EQ(prompts_.shown()[0].caption, "Incomplete Payment Submission");
}

}  // namespace

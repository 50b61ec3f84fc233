/*
 * Runs the rebuild-cumulative-totals dialog over two employees, one of whom has a single payment
 * of 1000. Pressing Start must walk both employees, report completion once, close accepted and
 * write the payment into that employee's cumulative pay. The Ok answer is queued before the click
 * because the completion prompt appears during it.
 */
#include "ui/company/rebuild_form.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "data/data_module.h"
#include "platform/prompts.h"

namespace {

using tv::Money;
using tv::PromptButton;

TEST(RebuildForm, RebuildsReportsAndCloses) {
    tvtest::CompanyFixture company;
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 1}});
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 2}});
    tvtest::AddRow("PAYMENT", {{"EMPNO", 2},
                               {"WEEKNO", 1},
                               {"MONTHNO", 1},
                               {"PAYTYPE", "W"},
                               {"TAXBASIS", "C"},
                               {"PayNdx", "01"},
                               {"PRSICLASS", "A1"},
                               {"GROSS_PAY", Money::parseOrThrow("1000")}});
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    prompts.answer(PromptButton::Ok);

    tv::TfrmRebuild form(company.db());
    EXPECT_EQ(form.windowTitle(), "Rebuild Cumulative Totals");
    EXPECT_EQ(form.btnOK->text(), "Start");
    form.btnOK->click();

    EXPECT_EQ(prompts.shownTexts(), std::vector<std::string>{"Rebuild complete"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The progress bar's range is the employee count, 2, and the bar ends full.
    EXPECT_EQ(form.ProgressBar1->maximum(), 2);
    EXPECT_EQ(form.ProgressBar1->value(), 2);
    auto employee = tvtest::Session().Data().PayrollData().cursor("EMPLOYEE");
    employee.setTag("Tag1");
    ASSERT_TRUE(employee.seek(2.0));
    // Employee 2 has the only payment, so its CUMPAY must equal that payment's GROSS_PAY of 1000.
    EXPECT_EQ(employee.getMoney("CUMPAY"), Money::parseOrThrow("1000"));
}

}  // namespace

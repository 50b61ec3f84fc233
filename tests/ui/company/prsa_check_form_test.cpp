/*
 * Checks the PRSA duplicate form from start to finish. A duplicate check runs over a company with
 * two identical PRSAINFO rows for one employee, and its result feeds the form. The form lists both
 * rows, renders to PNG with no layout faults, and on the fix button deletes one row, reports this
 * once through the scripted prompter and closes accepted. The prompter is installed before the
 * check runs because the check takes it as an argument.
 */
#include "ui/company/prsa_check_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "platform/prompts.h"

namespace fs = std::filesystem;

namespace {

using tv::Money;
using tv::PromptButton;

TEST(PrsaCheckForm, ListsTheGroupAndFixesIt) {
    tvtest::CompanyFixture company;
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 12}, {"LNAME", "Whelan"}, {"FNAME", "Orla"}});
    // Both rows share the employee, week, pay index and amounts, so they form one duplicate group;
    // the fix keeps one row, hence "deleted: 1" below.
    for (int i = 0; i < 2; ++i)
        tvtest::AddRow("PRSAINFO", {{"EMPNO", 12},
                                    {"WEEKNO", 5},
                                    {"PayNdx", "01"},
                                    {"PRSAEE", Money::parseOrThrow("123456.78")},
                                    {"PRSAER", Money::parseOrThrow("50.00")}});
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    tv::PrsaDuplicateCheck check(company.db(), prompts);
    ASSERT_TRUE(check.check());

    tv::TfrmCheckFixPRSAInfo form(check);
    EXPECT_EQ(form.windowTitle(), "Check PRSA Report Duplicates");
    ASSERT_EQ(form.ErrList->count(), 2);
    // The amount is shown with thousand separators, so 123456.78 appears as 123,456.78.
    EXPECT_TRUE(form.ErrList->item(0)->text().contains("123,456.78"));
    EXPECT_TRUE(form.btnFixData->isEnabled());
    form.show();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    const fs::path png = TV_COMPANY_UI_PNG_DIR;
    fs::create_directories(png);
    ASSERT_TRUE(form.grab().save(QString::fromStdString((png / "prsa_check_form.png").string())));

    // The Ok answer is queued before the click because the fix's message prompt is shown during
    // the click.
    prompts.answer(PromptButton::Ok);
    form.btnFixData->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.shownTexts(), std::vector<std::string>{"Duplicate Records deleted: 1"});
    EXPECT_TRUE(tv::FindPRSADuplicates(company.db()).empty());
}

}  // namespace

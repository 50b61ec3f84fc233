// The tax deduction cards and the deductions report as the main window's
// commands run them, on a copy of the demonstration company after a
// processed weekly run: the employee picker comes first (captioned for
// its report), a cancelled picker previews nothing, and the preview holds
// only the employee chosen when "one employee" is ticked, every employee
// when it is not.

#include "ui/output/report_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <filesystem>

#include "common/layout_check.h"
#include "common/test_session.h"
#include "output/payslip_run_fixture.h"
#include "output/report/page_source.h"
#include "output/report_periods.h"
#include "platform/prompts.h"
#include "ui/kit/modal_runner.h"
#include "ui/output/period_pickers.h"
#include "ui/report/report_form.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

struct EmployeeReportCase {
    const char* handler;
    const char* pickerCaption;
    const char* png;
};

const EmployeeReportCase kCases[] = {
    {"TaxDeductionCards1Click", "Print Tax Deduction Cards", "card_options_cards.png"},
    {"DeductionsReport1Click", "Deductions Report", "card_options_deductions.png"},
};

class EmployeeReportCommands : public ::testing::TestWithParam<EmployeeReportCase> {
protected:
    void SetUp() override {
        tvtest::Session().SetRunDate(Date::fromYmd(2025, 1, 3));
        tvtest::Session().SetRunInterval(0);
        window_.emplace(tvtest::Session());
        RegisterPayrollReportCommands(*window_, tvtest::Session());
        employees_ = LoadReportEmployees(week_.demo.db());
        ASSERT_GE(employees_.size(), 3u);
    }

    static QString FullName(const ReportEmployee& e) {
        return QString::fromStdString(e.firstName + " " + e.lastName);
    }

    // Runs the command with the picker answered by `answer`; the preview's
    // whole display list as text, or nullopt when no preview was shown.
    std::optional<QString> Run(const std::function<int(TfrmCardOpt&)>& answer) {
        std::optional<QString> dump;
        ScopedModalRunner runner([&](QDialog& d) {
            shown_.push_back(d.objectName());
            if (auto* picker = dynamic_cast<TfrmCardOpt*>(&d)) {
                caption_ = picker->windowTitle();
                return answer(*picker);
            }
            if (auto* preview = dynamic_cast<TfrmReport*>(&d))
                dump = DumpPages(AllPages(preview->preview().source()));
            return int(QDialog::Rejected);
        });
        window_->command(GetParam().handler)->trigger();
        return dump;
    }

    tvtest::ProcessedWeek week_;
    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
    std::optional<TMainForm25> window_;
    std::vector<ReportEmployee> employees_;
    std::vector<QString> shown_;
    QString caption_;
};

TEST_P(EmployeeReportCommands, OneEmployeeTickedReportsOnlyTheChosenEmployee) {
    // Employee 4, wherever the last-name order puts it in the grid.
    const auto chosen = std::find_if(employees_.begin(), employees_.end(),
                                     [](const ReportEmployee& e) { return e.empNo == 4; });
    ASSERT_NE(chosen, employees_.end());
    const int row = static_cast<int>(chosen - employees_.begin());
    const auto dump = Run([&](TfrmCardOpt& picker) {
        picker.setOneOnly(true);
        picker.grdEmployees->setCurrentCell(row, 0);
        EXPECT_EQ(picker.Employee(), 4);
        tvtest::SaveCheckedPng(picker, TV_OUTPUT_UI_PNG_DIR, GetParam().png);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(caption_, GetParam().pickerCaption);
    EXPECT_EQ(shown_, (std::vector<QString>{"frmCardOpt", "TfrmReport"}));
    ASSERT_TRUE(dump.has_value());
    EXPECT_TRUE(dump->contains(FullName(*chosen))) << dump->toStdString();
    for (const ReportEmployee& e : employees_) {
        if (e.empNo == 4) continue;
        EXPECT_FALSE(dump->contains(FullName(e))) << FullName(e).toStdString();
    }
}

TEST_P(EmployeeReportCommands, OneEmployeeUntickedReportsEveryEmployee) {
    const auto dump = Run([](TfrmCardOpt& picker) {
        // The grid's row does not narrow the report without the tick.
        picker.grdEmployees->setCurrentCell(1, 0);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(dump.has_value());
    for (const ReportEmployee& e : employees_)
        EXPECT_TRUE(dump->contains(FullName(e))) << FullName(e).toStdString();
}

TEST_P(EmployeeReportCommands, CancelledPickerPreviewsNothing) {
    const auto dump = Run([](TfrmCardOpt& picker) {
        picker.setOneOnly(true);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(dump.has_value());
    EXPECT_EQ(shown_, std::vector<QString>{"frmCardOpt"});
}

INSTANTIATE_TEST_SUITE_P(Reports, EmployeeReportCommands, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EmployeeReportCase>& c) {
                             return std::string(c.param.handler);
                         });

}  // namespace

// Print Payslips opens with every column of its list in view and whole, the
// last ("Email?") too: no title and no cell text is cut or scrolled out of
// sight, measured with the fonts the grid draws them in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <QTest>

#include "common/layout_check.h"
#include "output/payslip_run_fixture.h"
#include "platform/prompts.h"
#include "ui/output/payslip_forms.h"

namespace print_payslips_widths_test {
namespace {

TEST(PrintPayslipsWidths, EveryColumnIsInViewAndShowsItsTitleAndTextsWhole) {
    tvtest::Session().SetRunDate(tv::Date::fromYmd(2025, 1, 3));
    tvtest::Session().SetRunInterval(0);
    tvtest::ProcessedWeek week;
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    tv::TfrmPayOpt form(tvtest::Session());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    QTableView* grid = form.grdPayslips;
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_THAT(tvtest::CutColumnFaults(*grid), ::testing::IsEmpty());
    int shown = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) shown += grid->isColumnHidden(c) ? 0 : 1;
    EXPECT_EQ(shown, 7);  // Print ... Email?
    tvtest::SaveCheckedPng(form, TV_OUTPUT_UI_PNG_DIR, "print_payslips_columns.png");
}

}  // namespace
}  // namespace print_payslips_widths_test

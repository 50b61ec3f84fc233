// Print Payslips opens with every column of its list in view and whole, the
// last ("Email?") too: no title and no cell text is cut or scrolled out of
// sight, measured with the fonts the grid draws them in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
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
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "a column lies out of view";

    const QHeaderView* titles = grid->horizontalHeader();
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int titleMargin = grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    int shown = 0;
    for (int c = 0; c < titles->count(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        ++shown;
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        // The title of the ordering column is drawn bold.
        const QVariant font = grid->model()->headerData(c, Qt::Horizontal, Qt::FontRole);
        const QFont titleFont = font.isValid() ? font.value<QFont>() : titles->font();
        EXPECT_GE(titles->sectionSize(c),
                  QFontMetrics(titleFont).horizontalAdvance(title) + 2 * titleMargin)
            << title.toStdString() << (titleFont.bold() ? " (bold)" : "");
        EXPECT_LE(titles->sectionViewportPosition(c) + titles->sectionSize(c),
                  grid->viewport()->width())
            << title.toStdString() << " runs past the list's right edge";
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QString text = grid->model()->index(r, c).data().toString();
            EXPECT_GE(titles->sectionSize(c),
                      QFontMetrics(grid->font()).horizontalAdvance(text) + 2 * margin)
                << title.toStdString() << ": " << text.toStdString();
        }
    }
    EXPECT_EQ(shown, 7);  // Print ... Email?
    tvtest::SaveCheckedPng(form, TV_OUTPUT_UI_PNG_DIR, "print_payslips_columns.png");
}

}  // namespace
}  // namespace print_payslips_widths_test

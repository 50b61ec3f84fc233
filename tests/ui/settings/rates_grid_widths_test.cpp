// The pay elements' grid on "Rates of Pay" shows what its cells hold whole,
// in the cell and in the editor that opens on it: the rate with its five
// places, "Multiplier" and the longest choices of the lists.  Measured with
// the grid's own font and style, and rendered to PNGs to be looked at.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "ui/settings/demo_company_fixture.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/settings_grids.h"

namespace fs = std::filesystem;

namespace rates_grid_widths_test {
namespace {

class RatesGridWidths : public settings_tests::DemoCompanyTest {
protected:
    void TearDown() override {
        form_.reset();
        DemoCompanyTest::TearDown();
    }
    tv::TSettingsForm& openRates() {
        form_ = showSettingsForm();
        form_->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
        QApplication::setActiveWindow(form_.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        QApplication::processEvents();
        return *form_;
    }

    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scope_{prompter_};
    std::unique_ptr<tv::TSettingsForm> form_;
};

// The editor open on the cell at `at`, after the view has placed it.
QWidget* OpenEditor(QTableView* grid, const QModelIndex& at) {
    grid->setCurrentIndex(at);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    QApplication::processEvents();
    for (QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && w->geometry().intersects(grid->visualRect(at))) return w;
    ADD_FAILURE() << "no editor on column " << at.column() << ", the focus on "
                  << (QApplication::focusWidget()
                          ? QApplication::focusWidget()->metaObject()->className()
                          : "nothing");
    return nullptr;
}

// How much of a line edit's text is out of sight: the text's width by the
// font's metrics less the way the cursor travels from its first letter to
// after its last (a line edit scrolls a text longer than itself), or the
// cursor (the middle of the rectangle an input method is given for it)
// standing on or beyond the box's edge.
int HiddenOfLineEdit(QLineEdit* line) {
    const QFontMetrics fm(line->font());
    QTest::keyClick(line, Qt::Key_Home);
    // The cursor's place, as an input method asks for it.
    const auto cursor = [line] { return line->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
    const int home = cursor().center().x();
    QTest::keyClick(line, Qt::Key_End);
    const QRect end = cursor();
    const int travelled = end.center().x() - home;
    return std::max(fm.horizontalAdvance(line->text()) - travelled,
                    end.center().x() + 1 - line->contentsRect().right());
}

// How much wider than the room a cell's text has it is: the view keeps a
// margin of the style's focus frame and one pixel at each side.
int HiddenOfCell(QTableView* grid, const QModelIndex& at) {
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return QFontMetrics(grid->font()).horizontalAdvance(at.data().toString()) -
           (grid->visualRect(at).width() - 2 * margin);
}

// How much wider than its room a combo box's current choice is: the room
// is the field its style draws the text in, less the pixel it keeps at
// each side.
int HiddenOfCombo(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    option.subControls = QStyle::SC_All;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    return QFontMetrics(combo->font()).horizontalAdvance(combo->currentText()) -
           (field.width() - 2);
}

TEST_F(RatesGridWidths, EveryEditorShowsItsTextWhole) {
    tv::TSettingsForm& form = openRates();
    QTableView* grid = form.grdRates;
    ASSERT_GE(grid->model()->rowCount(), 2);
    const fs::path png = TV_SETTINGS_PNG_DIR;
    fs::create_directories(png);

    // The rate of each row, and the widest rate its field holds typed in.
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        auto* line = qobject_cast<QLineEdit*>(
            OpenEditor(grid, grid->model()->index(row, tv::PayRateModel::Rate)));
        ASSERT_NE(line, nullptr);
        EXPECT_LE(HiddenOfLineEdit(line), 0) << line->text().toStdString();
        if (row == 1) {
            line->selectAll();
            QTest::keyClicks(line, "999999.99999");
            ASSERT_EQ(line->text(), "999999.99999");
            EXPECT_LE(HiddenOfLineEdit(line), 0) << line->text().toStdString();
            ASSERT_TRUE(
                form.grab().save(QString::fromStdString((png / "rates_rate_editor.png").string())));
            // Taken, the cell shows it whole too.
            QTest::keyClick(line, Qt::Key_Return);
            QApplication::processEvents();
            const QModelIndex at = grid->model()->index(row, tv::PayRateModel::Rate);
            ASSERT_EQ(at.data().toString(), "999999.99999");
            EXPECT_LE(HiddenOfCell(grid, at), 0);
            continue;
        }
        QTest::keyClick(line, Qt::Key_Escape);
    }
    // Each choice of the lists, in its combo box.
    // (The expense report type opens the same editor, on a row excluded
    // from gross pay only.)
    for (int column : {tv::PayRateModel::RateType, tv::PayRateModel::CsoType}) {
        auto* combo = qobject_cast<QComboBox*>(OpenEditor(grid, grid->model()->index(0, column)));
        ASSERT_NE(combo, nullptr) << column;
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            EXPECT_LE(HiddenOfCombo(combo), 0) << combo->currentText().toStdString();
        }
        combo->setCurrentIndex(0);
        if (column == tv::PayRateModel::RateType) {
            EXPECT_EQ(combo->currentText(), "Multiplier");
            ASSERT_TRUE(
                form.grab().save(QString::fromStdString((png / "rates_type_editor.png").string())));
        }
        QTest::keyClick(combo, Qt::Key_Escape);
    }
    form.btnCancel->click();
}

}  // namespace
}  // namespace rates_grid_widths_test

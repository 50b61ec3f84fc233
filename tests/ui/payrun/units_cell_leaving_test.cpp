// Units typed into a pay line's cell on the time-sheet form, then the form
// left without leaving the cell first: Close, the window's close button,
// Next, Ctrl+N, another employee clicked, a menu command.  Units the cell
// takes are written to the sheet they were typed on, nothing said; units
// it refuses are said once and the form stays with them.  Real keys into
// the grid's own editor; what was written is read back through the
// program's own time-sheet reading.  Return in the cell writes its units
// and moves on to the next column without a warning from Qt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QtGlobal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/backup_test_util.h"
#include "common/layout_check.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "common/windowed_prompter.h"
#include "data/company_session.h"
#include "data/data_root.h"
#include "payrun/timesheet_controller.h"
#include "platform/prompts.h"
#include "platform/values/stored_number.h"
#include "ui/kit/modal_runner.h"
#include "ui/payrun/demo_run_fixture.h"
#include "ui/payrun/pay_item_form.h"
#include "ui/payrun/pay_run_form.h"

namespace units_cell_leaving_test {

namespace fs = std::filesystem;
using namespace tv;

const PayRunSpec kWeek10{0, 10, 3, Date::fromYmd(2025, 3, 7)};

// The line as the program reads it back: a fresh controller of the run,
// on employee `row` of the list.
struct ReadBack {
    Money units, total, gross;
};

class UnitsCellLeaving : public payrun_form_tests::DemoCompanyTest {
protected:
    void SetUp() override {
        DemoCompanyTest::SetUp();
        if (HasFatalFailure()) return;
        setWeekTenRun();
        // The first employee's main sheet: one Basic Pay line of 1 unit.
        handlers_["frmTS_PayItem"] = [this](QDialog& d) {
            return payrun_form_tests::AddBasicPay(d, windowed_);
        };
        auto form = openForm(false);
        form->btnPrimary->click();
        ASSERT_EQ(form->controller().lines().size(), 1u);
        form->close();
        onePay_ = readBack(0).total;
        ASSERT_GT(onePay_, Money());
        ASSERT_EQ(readBack(0).units, Money::fromEuros(1));
    }

    // The time-sheet form of week 10 shown and active on its first
    // employee, whose sheet is opened for editing when `edit` is set.
    std::unique_ptr<TfrmPayRun> openForm(bool edit = true) {
        auto form = std::make_unique<TfrmPayRun>(session(), kWeek10);
        EXPECT_TRUE(form->FormShow());
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        if (edit) form->btnEditTimeSheet->click();
        return form;
    }

    // The units cell (or the cell of `column`) of the first line opened in
    // its editor, `typed` typed over its text key by key.
    static QLineEdit* typeUnits(TfrmPayRun& form, const char* typed, int column = 1) {
        QTableView* grid = form.grdPayLines;
        const QModelIndex cell = grid->model()->index(0, column);
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        return editor;
    }

    ReadBack readBack(int row) {
        ScriptedPrompter quiet;
        TimeSheetController sheets(session().PayrollData(), kWeek10, quiet);
        sheets.loadEmployeeList();
        sheets.selectRow(row);
        const StoredSheet* s = sheets.currentSheet();
        if (!s || sheets.lines().empty()) return {};
        return {sheets.lines()[0].units, sheets.lines()[0].total, s->totals.grossPay};
    }

public:
    static QAction* menuAction(TfrmPayRun& form, const QString& text) {
        for (QAction* menu : form.menuBar->actions())
            if (menu->menu())
                for (QAction* a : menu->menu()->actions())
                    if (a->text() == text) return a;
        return nullptr;
    }

    static void clickEmployee(TfrmPayRun& form, int row) {
        QTableView* list = form.grdEmployees;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 1)).center());
    }

protected:
    tvtest::WindowedPrompter windowed_{[](const std::string&) {}};  // counted, not thrown
    ScopedPrompter scope_{windowed_};
    Money onePay_;
};

// A way of leaving the form, or the employee, with the cell still open,
// and where the form is once it was taken.
struct Way {
    const char* name;
    std::function<void(TfrmPayRun&, QLineEdit*)> act;
    bool closes;
    int rowAfter;
};

const Way kWays[] = {
    {"Close clicked",
     [](TfrmPayRun& f, QLineEdit*) { QTest::mouseClick(f.btnClose, Qt::LeftButton); }, true, 0},
    {"the window's close button", [](TfrmPayRun& f, QLineEdit*) { f.close(); }, true, 0},
    {"Next clicked",
     [](TfrmPayRun& f, QLineEdit*) { QTest::mouseClick(f.btnNext, Qt::LeftButton); }, false, 1},
    {"Ctrl+N",
     [](TfrmPayRun&, QLineEdit* e) { QTest::keyClick(e, Qt::Key_N, Qt::ControlModifier); }, false,
     1},
    {"Ctrl+L",
     [](TfrmPayRun&, QLineEdit* e) { QTest::keyClick(e, Qt::Key_L, Qt::ControlModifier); }, false,
     -1},
    {"another employee clicked",
     [](TfrmPayRun& f, QLineEdit*) { UnitsCellLeaving::clickEmployee(f, 1); }, false, 1},
    {"Select, Current",
     [](TfrmPayRun& f, QLineEdit*) { UnitsCellLeaving::menuAction(f, "Current")->trigger(); },
     false, 0},
};

// The units were typed against the first employee's sheet; they used to
// be written after the form had closed (so not at all) or against the
// sheet shown next, with nothing said either way.
TEST_F(UnitsCellLeaving, UnitsTakenAreWrittenToTheirSheetHoweverTheFormIsLeft) {
    int typed = 2;
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        auto form = openForm();
        ASSERT_TRUE(form->controller().editing());
        const std::string units = std::to_string(typed);
        QLineEdit* editor = typeUnits(*form, units.c_str());
        ASSERT_NE(editor, nullptr);
        const int last = form->controller().list().rowCount() - 1;
        const std::vector<std::string> said = windowed_.saidBy([&] {
            way.act(*form, editor);
            // A form that closed goes at once, as once its modal run ends.
            if (!form->isVisible()) form.reset();
        });
        EXPECT_TRUE(said.empty()) << said.front();
        EXPECT_EQ(form == nullptr, way.closes);
        if (form) {
            EXPECT_EQ(form->controller().currentRow(), way.rowAfter < 0 ? last : way.rowAfter);
        }
        const ReadBack first = readBack(0);
        EXPECT_EQ(first.units, Money::fromEuros(typed));
        EXPECT_EQ(first.total, onePay_ * typed);
        EXPECT_EQ(first.gross, onePay_ * typed);
        // The employee shown next has no sheet written for him.
        EXPECT_EQ(readBack(1).units, Money());
        if (way.rowAfter < 0) {
            EXPECT_EQ(readBack(last).units, Money());
        }
        if (form) form->close();
        ++typed;
    }
}

// Units that are no number, or that make a total the line cannot hold,
// are said once whichever way the form is left; the form stays on the
// same sheet with the text in the cell, and nothing is written.
TEST_F(UnitsCellLeaving, UnitsRefusedAreSaidOnceAndTheFormStaysWithThem) {
    auto form = openForm();
    QLineEdit* editor = typeUnits(*form, "");
    ASSERT_NE(editor, nullptr);
    const fs::path folder = YearFolder() / "001";
    const auto before = tvtest::Snapshot(folder);
    for (const char* text : {"abc", "999999999"}) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(text) + " left by " + way.name);
            editor->selectAll();
            QTest::keyClicks(editor, text);
            const std::vector<std::string> said = windowed_.saidBy([&] { way.act(*form, editor); });
            EXPECT_EQ(said.size(), 1u);
            EXPECT_TRUE(form->isVisible());
            ASSERT_EQ(QApplication::focusWidget(), editor);
            EXPECT_EQ(editor->text(), text);
            EXPECT_EQ(form->controller().currentRow(), 0);
            EXPECT_EQ(tvtest::Snapshot(folder), before);
        }
    }
    EXPECT_EQ(windowed_.mostAtOnce(), 1);
    tvtest::SaveCheckedPng(*form, TV_PAYRUN_PNG_DIR, "time_sheets_units_left_refused.png");
    // Taken once corrected, and the form closes.
    editor->selectAll();
    QTest::keyClicks(editor, "4");
    EXPECT_TRUE(windowed_.saidBy([&] { form->close(); }).empty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(readBack(0).units, Money::fromEuros(4));
}

// Units with more places than UNITS keeps are rounded once, as the field
// stores them, and the line's total and the sheet's gross are worked out
// from the units kept: 1.235 is 1.24 units, paid 1.24 times the rate,
// never 1.235 times.
TEST_F(UnitsCellLeaving, UnitsAreRoundedOnceAndThePayFollowsTheUnitsKept) {
    struct Case {
        const char* typed;
        Money kept;
    };
    const Case cases[] = {{"1.235", Money::fromCents(124)},
                          {"2.344999", Money::fromCents(234)},
                          {"0.005", Money::fromCents(1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto form = openForm();
        QLineEdit* editor = typeUnits(*form, c.typed);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(windowed_.saidBy([&] { QTest::keyClick(editor, Qt::Key_Return); }).empty());
        const Money pay = StoredNumber(onePay_ * c.kept, 2);
        EXPECT_EQ(form->grdPayLines->model()->index(0, 1).data().toString(),
                  QString::fromStdString(StoredNumberText(c.kept, 2)));
        EXPECT_EQ(form->controller().lines()[0].total, pay);
        if (std::string(c.typed) == "1.235")
            tvtest::SaveCheckedPng(*form, TV_PAYRUN_PNG_DIR, "time_sheets_units_rounded.png");
        form->close();
        const ReadBack line = readBack(0);
        EXPECT_EQ(line.units, c.kept);
        EXPECT_EQ(line.total, pay);
        EXPECT_EQ(line.gross, pay);
    }
}

// Qt's warnings while one lives, each kept as its text.
class QtWarnings {
public:
    QtWarnings() : previous_(qInstallMessageHandler(&QtWarnings::keep)) { kept().clear(); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    static std::vector<std::string>& kept() {
        static std::vector<std::string> texts;
        return texts;
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& text) {
        // The offscreen platform says this of every window it shows.
        if (type == QtDebugMsg || type == QtInfoMsg || text.contains("propagateSizeHints")) return;
        kept().push_back(text.toStdString());
    }
    QtMessageHandler previous_;
};

// Return (or Enter) in a pay line's editable cell moves to the next
// column, as in every grid of the form: the units are written, the grid
// keeps its current cell there, and Qt has nothing to warn of.  The move
// used to close the cell's editor under the commit the view had queued
// for it: "commitData called with an editor that does not belong to this
// view", and the grid was left with no current cell.
TEST_F(UnitsCellLeaving, ReturnWritesTheUnitsAndMovesToTheNextColumnWithoutAWarning) {
    const std::pair<const char*, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys[] = {
        {"Return", {Qt::Key_Return, Qt::NoModifier}},
        {"keypad Enter", {Qt::Key_Enter, Qt::KeypadModifier}}};
    QtWarnings warnings;
    int typed = 2, editable = 0;
    for (const auto& [keyName, key] : keys) {
        auto form = openForm();
        QTableView* grid = form->grdPayLines;
        const int columns = grid->model()->columnCount();
        for (int c = 0; c < columns; ++c) {
            if (!(grid->model()->index(0, c).flags() & Qt::ItemIsEditable)) continue;
            SCOPED_TRACE(std::string(keyName) + " in column " + std::to_string(c));
            ++editable;
            const std::string units = std::to_string(typed);
            QLineEdit* editor = typeUnits(*form, units.c_str(), c);
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(
                windowed_.saidBy([&] { QTest::keyClick(editor, key.first, key.second); }).empty());
            EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, (c + 1) % columns));
            EXPECT_EQ(QApplication::focusWidget(), grid);
            EXPECT_EQ(form->controller().lines()[0].units, Money::fromEuros(typed));
            EXPECT_EQ(readBack(0).units, Money::fromEuros(typed));
            EXPECT_THAT(QtWarnings::kept(), ::testing::IsEmpty());
            ++typed;
        }
        form->close();
    }
    EXPECT_EQ(editable, 2) << "the units cell, once for each key";
}

}  // namespace units_cell_leaving_test

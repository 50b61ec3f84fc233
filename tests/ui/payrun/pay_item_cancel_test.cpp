// The pay-item dialog left by Esc, by the window's close (Alt+F4 and the
// title bar's button both come as the window's close request) or by
// Cancel, with something typed into one of its boxes and the box not left:
// what was typed is a change like one taken, so "Cancel changes to Pay
// Item?" is asked once; No keeps the dialog with what was typed, Yes drops
// it and the sheet keeps its line; so after a Save the sheet refused.
// With nothing typed the dialog closes without a question.  Real keys into the dialog shown on
// screen; the question comes up in a window of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/widget_typing.h"
#include "common/windowed_prompter.h"
#include "payrun/timesheet_controller.h"
#include "platform/prompts.h"
#include "ui/payrun/demo_run_fixture.h"
#include "ui/payrun/pay_item_form.h"

namespace pay_item_cancel_test {

using namespace tv;

constexpr const char* kQuestion = "Cancel changes to Pay Item?";

class PayItemCancel : public payrun_form_tests::DemoCompanyTest {
protected:
    void SetUp() override {
        DemoCompanyTest::SetUp();
        if (HasFatalFailure()) return;
        setWeekTenRun();
        // An expense outside gross pay, whose sheet total holds less than
        // its line does.
        AddRateOutsideGross(92, "Mileage", "0100", "0100", true);
        sheets_.emplace(db(), PayRunSpec{0, 10, 3, Date::fromYmd(2025, 3, 7)}, windowed_);
        sheets_->loadEmployeeList();
        ASSERT_TRUE(sheets_->addPrimarySheet());
        // The sheet's one line: a unit of basic pay for 39 hours.
        PayItemController item = sheets_->payItem(PayItemMode::Add);
        ASSERT_TRUE(item.chooseRate("Basic Pay"));
        ASSERT_TRUE(item.setUnits(Money::fromEuros(1)));
        item.setHours(Money::fromEuros(39));
        ASSERT_TRUE(item.save());
        ASSERT_TRUE(sheets_->savePayLine(item.line()));
        kept_ = sheets_->lines().at(0);
    }

    // The dialog for the sheet's line (Edit) or a new one (Add), shown and
    // active; `posted` counts the lines it hands the sheet.
    std::unique_ptr<TfrmTS_PayItem> open(PayItemMode mode) {
        auto form = std::make_unique<TfrmTS_PayItem>(
            sheets_->payItem(
                mode, mode == PayItemMode::Edit ? std::optional<std::size_t>(0) : std::nullopt),
            [this](const PayLine&) {
                ++posted_;
                return true;
            });
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    tvtest::WindowedPrompter windowed_{[](const std::string&) {}};  // counted, not thrown
    ScopedPrompter scope_{windowed_};
    std::optional<TimeSheetController> sheets_;
    PayLine kept_;
    int posted_ = 0;
};

// A box typed into and not left: what it shows once typed (a number box's
// number: Cancel clicked leaves the box, which then shows its places).
struct Box {
    const char* name;
    std::function<void(TfrmTS_PayItem&)> type;
    std::function<QString(TfrmTS_PayItem&)> shows;
};

void Retype(QLineEdit* box, const char* text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    tvtest::typeText(box, text);
}

const Box kBoxes[] = {
    {"Units", [](TfrmTS_PayItem& f) { Retype(f.edtUnits, "3"); },
     [](TfrmTS_PayItem& f) { return QString::number(f.edtUnits->text().toDouble()); }},
    {"Hours", [](TfrmTS_PayItem& f) { Retype(f.edtHours, "20"); },
     [](TfrmTS_PayItem& f) { return QString::number(f.edtHours->text().toDouble()); }},
    // A letter on the closed list picks the first rate it begins.
    {"Description",
     [](TfrmTS_PayItem& f) {
         f.cboDescription->setFocus();
         QTest::keyClick(f.cboDescription, Qt::Key_O);
     },
     [](TfrmTS_PayItem& f) { return f.cboDescription->currentText(); }},
};

struct Way {
    const char* name;
    std::function<void(TfrmTS_PayItem&)> leave;
};

const Way kWays[] = {
    {"Esc", [](TfrmTS_PayItem&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    {"the window's close (Alt+F4)", [](TfrmTS_PayItem& f) { f.close(); }},
    {"Cancel clicked", [](TfrmTS_PayItem& f) { QTest::mouseClick(f.btnCancel, Qt::LeftButton); }},
};

TEST_F(PayItemCancel, WhatWasTypedIsAskedAboutOnceNoKeepsItYesDropsIt) {
    for (const PayItemMode mode : {PayItemMode::Edit, PayItemMode::Add}) {
        for (const Box& box : kBoxes) {
            for (const Way& way : kWays) {
                SCOPED_TRACE(std::string(mode == PayItemMode::Edit ? "edit: " : "add: ") +
                             box.name + " typed, left by " + way.name);
                auto form = open(mode);
                box.type(*form);
                const QString typed = box.shows(*form);
                ASSERT_EQ(form->focusWidget() == form->cboDescription,
                          std::string(box.name) == "Description")
                    << "the box typed into was left";

                windowed_.answer(PromptButton::No);
                EXPECT_EQ(windowed_.saidBy([&] { way.leave(*form); }),
                          std::vector<std::string>{kQuestion});
                ASSERT_TRUE(form->isVisible()) << "the dialog closed without the question";
                EXPECT_EQ(box.shows(*form), typed);

                windowed_.answer(PromptButton::Yes);
                EXPECT_EQ(windowed_.saidBy([&] { way.leave(*form); }),
                          std::vector<std::string>{kQuestion});
                EXPECT_FALSE(form->isVisible());
                EXPECT_EQ(form->result(), QDialog::Rejected);
                EXPECT_FALSE(form->changesMade());
                EXPECT_EQ(posted_, 0);
                ASSERT_EQ(sheets_->lines().size(), 1u);
                EXPECT_EQ(sheets_->lines()[0].units, kept_.units);
                EXPECT_EQ(sheets_->lines()[0].hours, kept_.hours);
                EXPECT_EQ(sheets_->lines()[0].desc, kept_.desc);
            }
        }
    }
    EXPECT_EQ(windowed_.mostAtOnce(), 1);
}

// Nothing typed, or a box typed into and put back as it was: nothing to
// lose, no question.
TEST_F(PayItemCancel, WithNothingTypedTheDialogClosesWithoutAQuestion) {
    for (const PayItemMode mode : {PayItemMode::Edit, PayItemMode::Add}) {
        for (const Way& way : kWays) {
            for (const bool putBack : {false, true}) {
                SCOPED_TRACE(std::string(mode == PayItemMode::Edit ? "edit, " : "add, ") +
                             (putBack ? "units put back, " : "") + way.name);
                auto form = open(mode);
                form->edtUnits->setFocus();
                if (putBack) Retype(form->edtUnits, form->edtUnits->text().toUtf8().constData());
                EXPECT_TRUE(windowed_.saidBy([&] { way.leave(*form); }).empty());
                EXPECT_FALSE(form->isVisible());
                EXPECT_EQ(form->result(), QDialog::Rejected);
                EXPECT_EQ(posted_, 0);
            }
        }
    }
}

// A Save the time sheet refuses (an expense of 1,000,000.00 outside gross
// pay, whose sheet field holds 999,999.99) leaves the line unposted and
// what was typed still a change: Esc, the window's close and Cancel ask
// "Cancel changes to Pay Item?" once, No keeps the dialog and the amount,
// Yes drops it and the sheet keeps its line.  The dialog closed without a
// word after such a refusal, and the amount typed was lost.
TEST_F(PayItemCancel, AfterASaveTheSheetRefusedWhatWasTypedIsStillAskedAbout) {
    if (!sheets_->editing()) {
        ASSERT_TRUE(sheets_->editSheet());
    }
    for (const PayItemMode mode : {PayItemMode::Edit, PayItemMode::Add}) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(mode == PayItemMode::Edit ? "edit, " : "add, ") + way.name);
            auto form = std::make_unique<TfrmTS_PayItem>(
                sheets_->payItem(
                    mode, mode == PayItemMode::Edit ? std::optional<std::size_t>(0) : std::nullopt),
                [this](const PayLine& l) {
                    ++posted_;
                    return sheets_->savePayLine(l);
                });
            form->show();
            QApplication::setActiveWindow(form.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            form->cboDescription->setFocus();
            const int mileage = form->cboDescription->findText("Mileage");
            ASSERT_GT(mileage, 0);
            form->cboDescription->setCurrentIndex(mileage);
            form->cboDescriptionChosen(mileage);
            Retype(form->edtUnits, "1000000");
            ASSERT_EQ(
                windowed_.saidBy([&] { QTest::mouseClick(form->btnSave, Qt::LeftButton); }),
                std::vector<std::string>{
                    "Pay outside gross pay would be 1,000,000.00 (this item's Amount + the time "
                    "sheet's other pay outside gross pay), but cannot be more than 999,999.99"});
            ASSERT_TRUE(form->isVisible());
            const QString typed = form->edtUnits->text();

            windowed_.answer(PromptButton::No);
            EXPECT_EQ(windowed_.saidBy([&] { way.leave(*form); }),
                      std::vector<std::string>{kQuestion});
            ASSERT_TRUE(form->isVisible()) << "the dialog closed without the question";
            EXPECT_EQ(form->edtUnits->text(), typed);
            EXPECT_EQ(form->cboDescription->currentText(), "Mileage");

            windowed_.answer(PromptButton::Yes);
            EXPECT_EQ(windowed_.saidBy([&] { way.leave(*form); }),
                      std::vector<std::string>{kQuestion});
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(form->result(), QDialog::Rejected);
            EXPECT_FALSE(form->changesMade());
            ASSERT_EQ(sheets_->lines().size(), 1u);
            EXPECT_EQ(sheets_->lines()[0].desc, kept_.desc);
            EXPECT_EQ(sheets_->lines()[0].units, kept_.units);
        }
    }
    EXPECT_EQ(posted_, 6) << "each Save was handed to the sheet, which refused it";
    EXPECT_EQ(windowed_.mostAtOnce(), 1);
}

}  // namespace pay_item_cancel_test

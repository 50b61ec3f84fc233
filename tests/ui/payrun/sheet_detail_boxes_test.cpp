// The time sheet's boxes typed key by key on the demonstration company,
// each left every way, and what reaches WEEKLY and GROSS through the
// form's own operations:
//   - the holiday advance takes every digit typed ("20" was kept as 2 by a
//     spin box limited to the maximum); above the maximum it says so once,
//     shows and keeps the maximum, and keeps the focus, also when the form
//     is closed or moved on;
//   - a multiplier pay item posts the hours its box shows, typed after the
//     units (4 typed, 338.00 posted and the sheet refused as "Too Many
//     Hours");
//   - the social welfare amount refuses a payment below zero, once, naming
//     its box.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <optional>

#include "common/box_refusal.h"
#include "common/layout_check.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "common/widget_typing.h"
#include "common/windowed_prompter.h"
#include "data/data_root.h"
#include "payrun/timesheet_store.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "ui/kit/modal_runner.h"
#include "ui/payrun/demo_run_fixture.h"
#include "ui/payrun/pay_item_form.h"
#include "ui/payrun/pay_run_form.h"
#include "ui/payrun/payrun_dialogs.h"

namespace fs = std::filesystem;
using namespace tv;

namespace sheetdetailboxestest {

constexpr int kWeek = 10;

class SheetDetailBoxes : public payrun_form_tests::DemoCompanyTest {
protected:
    void SetUp() override {
        DemoCompanyTest::SetUp();
        if (HasFatalFailure()) return;
        setWeekTenRun();
        // Basic pay of 169 hours: two units of overtime make 338 hours.
        tvtest::InAction([&] {
            auto e = db().cursor("EMPLOYEE");
            for (bool ok = e.first(); ok && !e.eof(); ok = e.next()) {
                e.edit();
                e.setMoney("HRSFACT", Money::fromEuros(169));
                e.post();
            }
        });
    }

    // The time sheets of the run (week 10), shown and active, on the first
    // employee.
    std::unique_ptr<TfrmPayRun> Form(PayRunSpec run = {0, kWeek, 3, Date::fromYmd(2025, 3, 7)}) {
        auto form = std::make_unique<TfrmPayRun>(session(), run);
        EXPECT_TRUE(form->FormShow());
        form->moveTo(0);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // A new primary sheet with one line of basic pay, being edited.
    void AddSheet(TfrmPayRun& form, ScriptedPrompter& prompter) {
        handlers_["frmTS_PayItem"] = [&prompter](QDialog& d) {
            return payrun_form_tests::AddBasicPay(d, prompter);
        };
        form.btnPrimaryClick();
        ASSERT_EQ(form.controller().lines().size(), 1u);
        ASSERT_TRUE(form.controller().editing());
    }
    StoredSheet Sheet(int empNo, int week = kWeek) {
        const auto sheets = ReadPeriodSheets(db(), empNo, week);
        if (sheets.size() != 1) throw std::runtime_error("not one sheet");
        return sheets[0];
    }

    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
};

// Every digit typed is taken; a count that is no count, or below zero, is
// refused keeping the text; the weeks up to the maximum are kept as typed.
TEST_F(SheetDetailBoxes, TheHolidayAdvanceTakesWhatWasTypedOrRefusesItOnce) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    auto form = Form();
    AddSheet(*form, windowed);
    const int empNo = form->controller().currentEmployee()->empNo;
    form->cbInclHols->click();
    ASSERT_TRUE(form->editNumHols->isEnabled());
    ASSERT_EQ(form->controller().holidayPeriodsLeft(), 42);

    const std::pair<const char*, int> taken[] = {{"20", 20}, {"42", 42}, {"0", 0}, {"+3", 3}};
    for (const auto& [typed, kept] : taken) {
        SCOPED_TRACE(typed);
        tvtest::retypeText(form->editNumHols, typed);
        EXPECT_TRUE(
            windowed.saidBy([&] { QTest::keyClick(form->editNumHols, Qt::Key_Tab); }).empty());
        EXPECT_EQ(form->editNumHols->text(), QString::number(kept));
        EXPECT_EQ(Sheet(empNo).holPers, kept);
        EXPECT_TRUE(Sheet(empNo).inclHols);
    }
    // The box takes no more digits than HOLPERS holds.
    tvtest::retypeText(form->editNumHols, "123");
    EXPECT_EQ(form->editNumHols->text(), "12");

    const tvtest::RefusedBox refused[] = {
        {"editNumHols", "-1", "Weeks Holidays cannot be less than 0"},
        {"editNumHols", "x", "'x' is not a valid number"},
        {"editNumHols", "2.", "'2.' is not a valid number"},
    };
    for (const tvtest::RefusedBox& r : refused)
        EXPECT_THAT(tvtest::RefusalFaults(form.get(), r, windowed, form->btnClose,
                                          [&] {
                                              return form->isVisible() && Sheet(empNo).holPers == 3
                                                         ? std::string()
                                                         : std::string("closed or written");
                                          }),
                    ::testing::IsEmpty());
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    tvtest::SaveCheckedPng(*form, TV_PAYRUN_PNG_DIR, "holiday_advance_refused.png");
}

// Above the maximum: one message, the maximum shown and kept, the focus
// in the box, and the key or click that left it goes no further, however
// the box is left; the form's close and the move to another employee are
// refused that once.
TEST_F(SheetDetailBoxes, AHolidayAdvanceAboveTheMaximumKeepsTheMaximumSaidOnce) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    auto form = Form();
    AddSheet(*form, windowed);
    const int empNo = form->controller().currentEmployee()->empNo;
    form->cbInclHols->click();
    QLineEdit* box = form->editNumHols;
    const std::string most = "Maximum holiday advance is 42";
    const auto unharmed = [&] {
        return form->isVisible() && form->controller().currentEmployee()->empNo == empNo &&
                       Sheet(empNo).holPers == 42
                   ? std::string()
                   : std::string("closed, moved on or not kept at the maximum");
    };
    EXPECT_THAT(tvtest::RefusalFaults(form.get(), {"editNumHols", "45", most, false}, windowed,
                                      form->btnClose, unharmed),
                ::testing::IsEmpty());
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Shift+Tab", [&] { QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"a click on another button",
         [&] { QTest::mouseClick(form->btnRefreshTotals, Qt::LeftButton); }},
        {"Esc", [&] { QTest::keyClick(box, Qt::Key_Escape); }},
        {"the window's close", [&] { form->close(); }},
        {"Next", [&] { QTest::mouseClick(form->btnNext, Qt::LeftButton); }},
        {"Next by its key", [&] { QTest::keyClick(box, Qt::Key_N, Qt::ControlModifier); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        tvtest::retypeText(box, "99");
        EXPECT_EQ(windowed.saidBy(leave), std::vector<std::string>{most});
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), "42");
        EXPECT_EQ(unharmed(), "");
    }
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    // Within the maximum, Esc takes what was typed and closes the form.
    tvtest::retypeText(box, "7");
    EXPECT_TRUE(windowed.saidBy([&] { QTest::keyClick(box, Qt::Key_Escape); }).empty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Sheet(empNo).holPers, 7);
}

// A monthly run in month 1 may pay 11 months ahead: "10" is ten months,
// where the spin box kept 1, and "12" is said once and kept as 11.
TEST_F(SheetDetailBoxes, AMonthlyHolidayAdvanceTakesBothDigitsUpToItsMaximum) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    auto form = Form({2, 1, 1, Date::fromYmd(2025, 1, 31)});
    AddSheet(*form, windowed);
    const int empNo = form->controller().currentEmployee()->empNo;
    EXPECT_EQ(form->lblHols->text(), "Months Holidays");
    form->cbInclHols->click();
    ASSERT_EQ(form->controller().holidayPeriodsLeft(), 11);
    struct Case {
        const char* typed;
        std::vector<std::string> said;
        int kept;
    };
    const Case cases[] = {{"10", {}, 10}, {"12", {"Maximum holiday advance is 11"}, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        tvtest::retypeText(form->editNumHols, c.typed);
        EXPECT_EQ(windowed.saidBy([&] { QTest::keyClick(form->editNumHols, Qt::Key_Return); }),
                  c.said);
        EXPECT_EQ(form->editNumHols->text(), QString::number(c.kept));
        EXPECT_EQ(Sheet(empNo, 1).holPers, c.kept);
    }
}

// An overtime item of two units at 169 hours a unit, then 4 hours typed
// over the 338.00 worked out; Save posts 4.00.
TEST_F(SheetDetailBoxes, AMultiplierPayItemPostsTheHoursItsBoxShows) {
    auto form = Form();
    const int empNo = form->controller().currentEmployee()->empNo;
    QString workedOut;
    handlers_["frmTS_PayItem"] = [&](QDialog& d) {
        auto& item = static_cast<TfrmTS_PayItem&>(d);
        item.show();
        QApplication::setActiveWindow(&item);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&item));
        const int overtime = item.cboDescription->findText("Overtime");
        item.cboDescription->setCurrentIndex(overtime);
        item.cboDescriptionChosen(overtime);
        EXPECT_EQ(item.lblType->text(), "Multiplier");
        tvtest::retypeText(item.edtUnits, "2");
        QTest::keyClick(item.edtUnits, Qt::Key_Tab);
        workedOut = item.edtHours->text();
        EXPECT_TRUE(item.edtHours->hasFocus());
        tvtest::retypeText(item.edtHours, "4");
        prompts_.answer(PromptButton::No);  // "Add another pay item?"
        QTest::mouseClick(item.btnSave, Qt::LeftButton);
        return item.result();
    };
    form->btnPrimaryClick();
    EXPECT_EQ(workedOut, "338.00");
    EXPECT_EQ(prompts_.shownTexts(), std::vector<std::string>{"Add another pay item?"});
    const std::vector<PayLine> lines = ReadSheetLines(db(), empNo, kWeek, "01");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].units, Money::fromEuros(2));
    EXPECT_EQ(lines[0].hours, Money::fromEuros(4));
    EXPECT_EQ(form->grdPayLines->model()->index(0, 11).data().toString(), "4.00");
}

// A social welfare payment below zero is refused as its box is left,
// once, naming it, whichever way; Cancel then leaves the sheet as it was.
TEST_F(SheetDetailBoxes, ASocialWelfareAmountBelowZeroIsRefusedOnce) {
    auto form = Form();
    AddSheet(*form, prompts_);
    const int empNo = form->controller().currentEmployee()->empNo;
    const StoredSheet before = Sheet(empNo);
    std::vector<std::string> faults;
    int mostAtOnce = 0;
    handlers_["DisBenFrm"] = [&](QDialog& d) {
        auto& welfare = static_cast<TDisBenFrm&>(d);
        tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
        ScopedPrompter scope(windowed);
        welfare.show();
        QApplication::setActiveWindow(&welfare);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&welfare));
        const std::string message = "Amount cannot be less than 0";
        const auto harm = [&] {
            return welfare.isVisible() ? std::string() : std::string("closed");
        };
        for (const char* typed : {"-5", "-0.01", "(5)"}) {
            const std::string said = typed[0] == '(' ? "'(5)' is not a valid number" : message;
            const auto found = tvtest::RefusalFaults(&welfare, {"edtTaxEmpt", typed, said},
                                                     windowed, welfare.btnOK, harm);
            faults.insert(faults.end(), found.begin(), found.end());
        }
        tvtest::retypeText(welfare.edtTaxEmpt, "-5");
        const auto shiftTab = windowed.saidBy(
            [&] { QTest::keyClick(welfare.edtTaxEmpt, Qt::Key_Backtab, Qt::ShiftModifier); });
        if (shiftTab != std::vector<std::string>{message}) faults.push_back("Shift+Tab");
        if (QApplication::focusWidget() != welfare.edtTaxEmpt) faults.push_back("focus");
        mostAtOnce = windowed.mostAtOnce();
        tvtest::SaveCheckedPng(welfare, TV_PAYRUN_PNG_DIR, "social_welfare_below_zero.png");
        return int(QDialog::Rejected);
    };
    form->btnIllBenefitClick();
    EXPECT_THAT(faults, ::testing::IsEmpty());
    EXPECT_EQ(mostAtOnce, 1);
    const StoredSheet after = Sheet(empNo);
    EXPECT_EQ(after.dbNonTax, before.dbNonTax);
    EXPECT_EQ(after.totals.nonGrPay, before.totals.nonGrPay);
    EXPECT_TRUE(after.dbNonTax.isZero());
}

}  // namespace sheetdetailboxestest

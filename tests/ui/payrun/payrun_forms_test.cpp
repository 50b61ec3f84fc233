// The time-sheet forms on the demonstration company: the Timesheets command
// with its guards, the run settings, the time-sheet form with its menu
// entries and the pay-item dialog, each dialog driven through the modal
// runner; every form rendered offscreen to a PNG under the build folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

#include "common/backup_test_util.h"
#include "common/box_refusal.h"
#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/tab_round.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "common/widget_typing.h"
#include "common/windowed_prompter.h"
#include "company/first_start.h"
#include "data/company_session.h"
#include "data/data_root.h"
#include "payrun/timesheet_store.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "rules/program_today.h"
#include "ui/employees/employee_form.h"
#include "ui/kit/date_box.h"
#include "ui/kit/grid_keys.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/qt_prompter.h"
#include "ui/payrun/demo_run_fixture.h"
#include "ui/payrun/pay_item_form.h"
#include "ui/payrun/pay_run_form.h"
#include "ui/payrun/payrun_commands.h"
#include "ui/payrun/payrun_dialogs.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

using payrun_form_tests::AddBasicPay;

class PayRunForms : public payrun_form_tests::DemoCompanyTest {
protected:
    void SetUp() override {
        DemoCompanyTest::SetUp();
        if (HasFatalFailure()) return;
        setWeekTenRun();
    }
    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
};

// The pay-item dialog adding a line to a new primary sheet of the run's
// first employee, with `rate` chosen and shown; what it says is counted
// by a windowed prompter, not thrown, and `posted` counts the lines it
// hands the sheet.
struct PayItemDialog {
    PayItemDialog(xbase::Database& db, const char* rate)
        : sheets(db, {0, 10, 3, Date::fromYmd(2025, 3, 7)}, windowed) {
        sheets.loadEmployeeList();
        if (!sheets.addPrimarySheet()) throw std::runtime_error("no sheet to add a pay item to");
        form.emplace(sheets.payItem(PayItemMode::Add), [this](const PayLine& l) {
            ++posted;
            return sheets.savePayLine(l);
        });
        form->show();
        const int chosen = form->cboDescription->findText(rate);
        if (chosen <= 0) throw std::runtime_error(std::string("no rate ") + rate);
        form->cboDescription->setCurrentIndex(chosen);
        form->cboDescriptionChosen(chosen);
    }

    tvtest::WindowedPrompter windowed{[](const std::string&) {}};
    ScopedPrompter scope{windowed};
    TimeSheetController sheets;
    int posted = 0;
    std::optional<TfrmTS_PayItem> form;
};

TEST_F(PayRunForms, TimesheetsCommandRunsTheRunSettingsThenTheTimeSheets) {
    handlers_["frmRunSetting"] = [](QDialog& d) {
        auto& f = static_cast<TfrmRunSetting&>(d);
        f.cboInterval->setCurrentIndex(0);
        f.txtDateRun->setDate(QDate(2025, 3, 7));
        f.txtDateRunExit();
        EXPECT_EQ(f.pnlTaxWeek->text(), "10");
        EXPECT_EQ(f.lblTaxWeek->text(), "Tax Week");
        tvtest::SaveCheckedPng(f, TV_PAYRUN_PNG_DIR, "run_settings.png");
        f.btnOKClick();
        return f.result();
    };
    handlers_["frmPayRun"] = [this](QDialog& d) {
        auto& f = static_cast<TfrmPayRun&>(d);
        EXPECT_EQ(f.lblTaxWeek->text(), "Tax week : 10");
        EXPECT_EQ(f.lblPayInt->text(), "Weekly run");
        // The menu entry does what the button does.
        handlers_["frmTS_PayItem"] = [this](QDialog& item) {
            auto& form = static_cast<TfrmTS_PayItem&>(item);
            form.cboDescription->setCurrentIndex(form.cboDescription->findText("Basic Pay"));
            form.cboDescriptionChosen(form.cboDescription->currentIndex());
            form.edtUnits->setText("1");
            form.edtHours->setText("39");
            form.edtUnitsExit();
            tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "pay_item.png");
            return AddBasicPay(item, prompts_);
        };
        f.mnuAddPrimary->trigger();
        EXPECT_EQ(f.controller().lines().size(), 1u);
        EXPECT_FALSE(f.mnuAddPrimary->isEnabled());
        f.btnAutoPayClick();
        f.moveTo(0);
        tvtest::SaveCheckedPng(f, TV_PAYRUN_PNG_DIR, "time_sheets.png");
        return int(QDialog::Accepted);
    };
    RunTimesheetsCommand(session(), nullptr);
    ASSERT_EQ(shown_.size(), 3u);
    EXPECT_EQ(shown_[0], "frmRunSetting");
    EXPECT_EQ(shown_[1], "frmPayRun");
    EXPECT_EQ(ReadPeriodSheets(db(), 1, 10).size(), 1u);
    EXPECT_EQ(ReadPeriodSheets(db(), 4, 10).size(), 1u) << "the automatic sheet";
    EXPECT_EQ(session().RunInterval(), 0);
}

TEST_F(PayRunForms, TheToolBarButtonAndThePayrollMenuShareTheCommand) {
    TMainForm25 window(session());
    EXPECT_FALSE(window.hasCommandHandler("cmdTimeClick"));
    RegisterPayRunCommands(window, session());
    EXPECT_TRUE(window.hasCommandHandler("cmdTimeClick"));
    const auto actions = window.commandActions("cmdTimeClick");
    ASSERT_GE(actions.size(), 2u);
    EXPECT_NE(std::find(actions.begin(), actions.end(), window.menuItem("Payroll > Timesheets...")),
              actions.end());
}

TEST_F(PayRunForms, TheSupplementaryMenuEntryDoesWhatItsButtonDoes) {
    // Employee 1's main sheet of week 10 has been processed.
    tvtest::InAction([&] {
        auto w = db().cursor("WEEKLY");
        w.append();
        w.setInt("WEEKNO", 10);
        w.setInt("EMPNO", 1);
        w.setString("PayNdx", "01");
        w.setBool("PROCESSED", true);
        w.post();
    });
    const QString dateFormat = QLocale().dateFormat(QLocale::ShortFormat);
    TfrmPayRun form(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
    ASSERT_TRUE(form.FormShow());
    form.moveTo(0);
    ASSERT_EQ(form.controller().currentEmployee()->empNo, 1);
    ASSERT_TRUE(form.mnuAddSupplementary->isEnabled());
    handlers_["frmTS_PayItem"] = [this](QDialog& item) { return AddBasicPay(item, prompts_); };
    prompts_.answer(PromptButton::Yes);  // "Add a Supplementary Payment?"
    form.mnuAddSupplementary->trigger();
    const auto sheets = ReadPeriodSheets(db(), 1, 10);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[1].payNdx, "02");
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "time_sheets_supplementary.png");
    EXPECT_EQ(prompts_.shown()[0].caption, "Supplementary Payment");
    // Enter in a grid moves to the next column, from the last to the first.
    form.grdEmployees->setCurrentIndex(form.grdEmployees->model()->index(0, 0));
    QTest::keyClick(form.grdEmployees, Qt::Key_Return);
    EXPECT_EQ(form.grdEmployees->currentIndex().column(), 1);
    const int last = form.grdEmployees->model()->columnCount() - 1;
    form.grdEmployees->setCurrentIndex(form.grdEmployees->model()->index(0, last));
    QTest::keyClick(form.grdEmployees, Qt::Key_Return);
    EXPECT_EQ(form.grdEmployees->currentIndex().column(), 0);
    // Dates are written by the form itself; the process's format stays.
    EXPECT_EQ(form.lblDate->text(), "Date 07/03/2025");
    EXPECT_EQ(QLocale().dateFormat(QLocale::ShortFormat), dateFormat);
}

std::vector<std::string> TabRound(QWidget* start, bool forward,
                                  const std::set<std::string>& ctrlIn = {}) {
    return tvtest::FocusNames(tvtest::TabRound(start, forward, ctrlIn));
}

// Every button that can be pressed and every grid shown are in the round,
// and Shift+Tab goes the same way back.
void ExpectEveryControlInTheRound(TfrmPayRun& form, const std::set<std::string>& ctrlIn = {}) {
    const std::vector<std::string> round = TabRound(form.btnFirst, true, ctrlIn);
    const auto reached = [&round](const QWidget* w) {
        return std::find(round.begin(), round.end(), w->objectName().toStdString()) != round.end();
    };
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || b == form.btnFirst) continue;
        EXPECT_TRUE(reached(b)) << b->objectName().toStdString() << " out of reach in "
                                << ::testing::PrintToString(round);
    }
    for (QTableView* grid : {form.grdEmployees, form.grdSheets, form.grdPayLines}) {
        if (!grid->isVisible() || !grid->isEnabled()) continue;
        EXPECT_EQ(std::count(round.begin(), round.end(), grid->objectName().toStdString()), 1)
            << grid->objectName().toStdString() << " in " << ::testing::PrintToString(round);
    }
    std::vector<std::string> back = TabRound(form.btnFirst, false, ctrlIn);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, round);
}

std::string FocusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : "<none>";
}

// Tab went from control to control until the employee list, then only from
// cell to cell: the sheet and pay-item buttons were out of the keyboard's
// reach.  The lists are left by Tab, the pay lines being edited by
// Ctrl+Tab, and a round of Tab reaches every button that can be pressed.
TEST_F(PayRunForms, TabAndCtrlTabReachEveryButtonPastTheGrids) {
    GridKeys keys;
    TfrmPayRun form(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
    ASSERT_TRUE(form.FormShow());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // The employee list is read-only: Tab and Shift+Tab leave it.
    form.grdEmployees->setFocus();
    QTest::keyClick(form.grdEmployees, Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "btnPrimary");
    form.grdEmployees->setFocus();
    QTest::keyClick(form.grdEmployees, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "btnClose");
    form.grdEmployees->setFocus();
    QTest::keyClick(form.grdEmployees, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(FocusName(), "btnPrimary");

    // With nothing being edited, Tab alone goes round the form.
    ExpectEveryControlInTheRound(form);

    // A main sheet with one line, being edited.
    handlers_["frmTS_PayItem"] = [this](QDialog& item) { return AddBasicPay(item, prompts_); };
    QTest::keyClick(form.btnPrimary, Qt::Key_Space);
    ASSERT_EQ(form.controller().lines().size(), 1u);
    ASSERT_TRUE(form.controller().editing());
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "time_sheets_keyboard.png");

    // Round the form both ways, Ctrl+Tab leaving the pay lines being
    // edited.
    ExpectEveryControlInTheRound(form, {"grdPayLines"});

    // The pay lines being edited: Tab moves between the cells, Ctrl+Tab
    // takes the units typed and leaves, Ctrl+Shift+Tab leaves backwards.
    QTableView* lines = form.grdPayLines;
    lines->setFocus();
    lines->setCurrentIndex(lines->model()->index(0, 0));
    QTest::keyClick(lines, Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "grdPayLines");
    EXPECT_EQ(lines->currentIndex().column(), 1);
    QTest::keyClicks(lines, "2");  // typing starts the units' editor
    ASSERT_NE(QApplication::focusWidget(), lines) << "no editor opened";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(FocusName(), "btnAddPayItem");
    EXPECT_EQ(form.controller().lines()[0].units, Money::fromEuros(2));
    lines->setFocus();
    QTest::keyClick(lines, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(FocusName(), "grdPayLines");
    EXPECT_FALSE(lines->isAncestorOf(QApplication::focusWidget()));
}

// "Print Payslips" on the Tax card tab of the employee form opened from the
// time sheets was disabled: the form was opened without the command the
// main window's employee form has.  It is handed on with the Timesheets
// command and prints the employee shown.
TEST_F(PayRunForms, TheEmployeeFormOfTheTimeSheetsPrintsPayslips) {
    TMainForm25 window(session());
    std::vector<std::string> printed;
    RegisterPayRunCommands(window, session(), {}, [&printed](int empNo, const std::string& name) {
        printed.push_back(std::to_string(empNo) + " " + name);
    });
    handlers_["frmRunSetting"] = [](QDialog& d) {
        auto& f = static_cast<TfrmRunSetting&>(d);
        f.cboInterval->setCurrentIndex(0);
        f.txtDateRun->setDate(QDate(2025, 3, 7));
        f.txtDateRunExit();
        f.btnOKClick();
        return f.result();
    };
    bool enabled = false;
    int employee = 0;
    handlers_["frmPayRun"] = [&](QDialog& d) {
        auto& f = static_cast<TfrmPayRun&>(d);
        f.moveTo(0);
        employee = f.controller().currentEmployee()->empNo;
        // The employee form runs its own loop: pressed and closed from it.
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            auto* form = dynamic_cast<TfrmEmployee*>(QApplication::activeModalWidget());
            if (!form) return;
            press.stop();
            for (int i = 0; i < form->PageControl1->count(); ++i)
                if (form->PageControl1->widget(i)->isAncestorOf(form->btnPrintPayslips))
                    form->PageControl1->setCurrentIndex(i);
            enabled = form->btnPrintPayslips->isEnabled();
            form->btnPrintPayslips->click();
            form->reject();
        });
        press.start(10);
        f.btnEmployeeDetails->click();
        return int(QDialog::Accepted);
    };
    window.command("cmdTimeClick")->trigger();
    ASSERT_EQ(shown_, (std::vector<QString>{"frmRunSetting", "frmPayRun"}));
    EXPECT_TRUE(enabled);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].substr(0, printed[0].find(' ')), std::to_string(employee));
}

TEST_F(PayRunForms, AutoAddSaysWhyItCannotRunInAProcessedPeriod) {
    // Processed main sheets of week 10: first for employee 1 only, then for
    // every employee.
    const auto processMainSheets = [&](bool everyone) {
        tvtest::InAction([&] {
            std::vector<int> empNos;
            auto e = db().cursor("EMPLOYEE");
            for (bool ok = e.first(); ok; ok = e.next())
                if (everyone || e.getInt("EMPNO") == 1) empNos.push_back(int(e.getInt("EMPNO")));
            auto w = db().cursor("WEEKLY");
            for (int empNo : empNos) {
                if (everyone && empNo == 1) continue;
                w.append();
                w.setInt("WEEKNO", 10);
                w.setInt("EMPNO", empNo);
                w.setString("PayNdx", "01");
                w.setBool("PROCESSED", true);
                w.post();
            }
        });
    };
    processMainSheets(false);
    {
        TfrmPayRun partly(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
        ASSERT_TRUE(partly.FormShow());
        EXPECT_TRUE(partly.btnAutoPay->isEnabled()) << "others may still get a sheet";
        EXPECT_TRUE(partly.btnAutoPay->toolTip().isEmpty());
    }
    processMainSheets(true);
    TfrmPayRun form(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
    ASSERT_TRUE(form.FormShow());
    EXPECT_FALSE(form.btnAutoPay->isEnabled());
    EXPECT_EQ(form.btnAutoPay->toolTip(), "Processed periods cannot be auto-added");
    EXPECT_EQ(form.btnAutoPay->statusTip(), form.btnAutoPay->toolTip());
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "time_sheets_processed_period.png");
    // Invoked all the same, it says so and adds nothing.
    const std::size_t before = ReadPeriodSheets(db(), 4, 10).size();
    prompts_.answer(PromptButton::Ok);
    EXPECT_EQ(form.controller().autoAddTimeSheets(), 0);
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_EQ(prompts_.shown()[0].text, "Processed periods cannot be auto-added");
    EXPECT_EQ(ReadPeriodSheets(db(), 4, 10).size(), before);
}

TEST_F(PayRunForms, APendingRollbackStopsALaterWeek) {
    tvtest::InAction([&] {
        auto lines = db().cursor("PRSLines");
        lines.append();
        lines.setInt("EMPNO", 1);
        lines.setInt("WEEKNO", 8);
        lines.setString("PayNdx", "01");
        lines.setString("ROSAction", "R");
        lines.setBool("ROSDone", false);
        lines.post();
    });
    handlers_["frmRunSetting"] = [](QDialog& d) {
        auto& f = static_cast<TfrmRunSetting&>(d);
        f.cboInterval->setCurrentIndex(0);
        f.txtDateRun->setDate(QDate(2025, 3, 7));  // week 10
        f.txtDateRunExit();
        f.btnOKClick();
        return f.result();
    };
    prompts_.answer(PromptButton::Ok);
    RunTimesheetsCommand(session(), nullptr);
    EXPECT_EQ(shown_.size(), 1u) << "no time sheets";
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_EQ(prompts_.shown()[0].caption, "Rollback / Replacement for prior week pending");
    EXPECT_NE(prompts_.shown()[0].text.find("Week 10 cannot proceed."), std::string::npos);
}

// A missing interval is said once, by OK or by the Return that left the
// date box, and the dialog stays open with the interval list focused, the
// date typed still there; an interval chosen from the keyboard then goes
// through.
TEST_F(PayRunForms, AMissingIntervalIsSaidOnceAndTheListIsFocused) {
    EXPECT_EQ(TfrmRunSetting(db(), session(), 3).cboInterval->currentIndex(), 2)
        << "the company's default, monthly";
    tvtest::WindowedPrompter windowed([](const std::string&) {});
    ScopedPrompter scope(windowed);
    TfrmRunSetting f(db(), session(), 0);
    EXPECT_EQ(f.cboInterval->currentIndex(), -1);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const std::vector<std::string> missing{std::string(kIntervalMissing)};
    f.txtDateRun->setFocus();
    f.txtDateRun->clear();
    QTest::keyClicks(f.txtDateRun, "07/03/2025");
    EXPECT_EQ(windowed.saidBy([&] { QTest::keyClick(f.txtDateRun, Qt::Key_Return); }), missing);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), f.cboInterval);
    EXPECT_EQ(windowed.saidBy([&] { QTest::mouseClick(f.btnOK, Qt::LeftButton); }), missing);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), f.cboInterval);
    EXPECT_EQ(f.txtDateRun->text(), "07/03/2025");
    f.cboInterval->setFocus();
    QTest::keyClick(f.cboInterval, Qt::Key_Down);  // weekly
    EXPECT_EQ(f.pnlTaxWeek->text(), "10");
    EXPECT_TRUE(windowed.saidBy([&] { QTest::mouseClick(f.btnOK, Qt::LeftButton); }).empty());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.PayInt(), 0);
    EXPECT_EQ(f.PayWeek(), 10);
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// The run date is judged as its box is left: a date outside 2025, or text
// that is no date, is said once whichever way (Return, Enter, Tab, a click
// on OK), the key or click goes no further and the dialog stays open with
// the box focused (Return used to say "Date must be in 2025" twice, the
// box's check and OK's, and close the dialog).  Return again, or OK
// pressed with the box never left, says the same once.  A date of 2025
// then goes through.  With the clock in 2025 and in 2026.
TEST_F(PayRunForms, ARefusedRunDateIsSaidOnceWhicheverWayItsBoxIsLeft) {
    const std::string notIn2025(kDateNotIn2025);
    for (const Date today : {Date::fromYmd(2025, 6, 18), Date::fromYmd(2026, 1, 14)}) {
        SCOPED_TRACE(today.toDmy());
        ScopedTodayClock clock(today);
        session().SetRunDate(Date::fromYmd(2025, 3, 7));
        session().SetRunInterval(-1);
        tvtest::WindowedPrompter windowed([](const std::string&) {});
        ScopedPrompter scope(windowed);
        TfrmRunSetting f(db(), session(), 1);
        f.show();
        const QString shownFirst = f.pnlTaxWeek->text();
        const auto harm = [&] {
            if (!f.isVisible()) return std::string("the dialog closed");
            if (f.pnlTaxWeek->text() != shownFirst) return std::string("the tax week moved");
            if (session().RunDate() != Date::fromYmd(2025, 3, 7))
                return std::string("the run date was stored");
            return std::string();
        };
        for (const tvtest::RefusedBox& box :
             {tvtest::RefusedBox{"txtDateRun", "02/01/2026", notIn2025},
              tvtest::RefusedBox{"txtDateRun", "31/12/2024", notIn2025},
              tvtest::RefusedBox{"txtDateRun", "31/02/2025",
                                 "'31/02/2025' is not a valid date (DD/MM/YYYY)."}}) {
            SCOPED_TRACE(box.typed.toStdString());
            EXPECT_THAT(tvtest::RefusalFaults(&f, box, windowed, f.btnOK, harm),
                        ::testing::IsEmpty());
            EXPECT_EQ(windowed.saidBy([&] { QTest::keyClick(f.txtDateRun, Qt::Key_Return); }),
                      std::vector<std::string>{box.message});
            EXPECT_EQ(harm(), "");
        }
        f.txtDateRun->setText("02/01/2026");
        EXPECT_EQ(windowed.saidBy([&] { f.btnOK->click(); }), std::vector<std::string>{notIn2025});
        EXPECT_EQ(harm(), "");
        EXPECT_EQ(QApplication::focusWidget(), f.txtDateRun);
        if (today.year() == 2026)
            tvtest::SaveCheckedPng(f, TV_PAYRUN_PNG_DIR, "run_settings_refused_date.png");

        f.txtDateRun->clear();
        QTest::keyClicks(f.txtDateRun, "07/03/2025");
        EXPECT_TRUE(
            windowed.saidBy([&] { QTest::keyClick(f.txtDateRun, Qt::Key_Return); }).empty());
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.PayWeek(), 10);
        EXPECT_EQ(session().RunDate(), Date::fromYmd(2025, 3, 7));
        EXPECT_EQ(windowed.mostAtOnce(), 1);
    }
}

TEST_F(PayRunForms, CancellingThePayItemDialogPostsNothing) {
    TimeSheetController sheets(db(), {0, 10, 3, Date::fromYmd(2025, 3, 7)}, prompts_);
    sheets.loadEmployeeList();
    ASSERT_TRUE(sheets.addPrimarySheet());
    int posted = 0;
    TfrmTS_PayItem form(sheets.payItem(PayItemMode::Add), [&](const PayLine&) {
        ++posted;
        return true;
    });
    form.cboDescription->setCurrentIndex(form.cboDescription->findText("Overtime"));
    form.cboDescriptionChosen(form.cboDescription->currentIndex());
    EXPECT_EQ(form.lblType->text(), "Multiplier");
    int finished = 0;
    QObject::connect(&form, &QDialog::finished, [&finished] { ++finished; });
    prompts_.answer(PromptButton::No);
    form.btnCancelClick();
    EXPECT_EQ(finished, 0) << "No keeps the dialog open";
    EXPECT_EQ(prompts_.shown().back().text, "Cancel changes to Pay Item?");
    EXPECT_EQ(prompts_.shown().back().defaultButton, PromptButton::No);
    prompts_.answer(PromptButton::Yes);
    form.btnCancelClick();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(posted, 0);
    EXPECT_FALSE(form.changesMade());
    sheets.discardUnsavedSheet();
    EXPECT_EQ(db().cursor("WEEKLY").count(), 0u);
    EXPECT_EQ(db().cursor("GROSS").count(), 0u);
}

// The "Hours Factor" caption showed without its box before a rate was
// chosen.  Every caption comes and goes with its box, whatever the rate.
TEST_F(PayRunForms, ThePayItemDialogShowsEachCaptionWithItsBox) {
    // Beside the company's multiplier rates: an amount, the remote working
    // allowance and an expense.
    tvtest::InAction([&] {
        auto r = db().cursor("RATES1");
        const std::tuple<int, const char*, const char*, const char*> rates[] = {
            {90, "Travel Amount", "A", ""},
            {91, "Remote Working", "A", "0200"},
            {92, "Mileage", "A", "0100"}};
        for (const auto& [ref, desc, type, expCode] : rates) {
            r.append();
            r.setInt("RATEREF", ref);
            r.setString("DESC", desc);
            r.setMoney("RATE", Money::fromEuros(1));
            r.setString("RATETYPE", type);
            r.setString("ExpCode", expCode);
            r.setBool("ExFmGP", *expCode != 0);
            r.setBool("IncLevEx", *expCode != 0);
            r.setBool("PRSIEx", *expCode != 0);
            r.post();
        }
    });
    TimeSheetController sheets(db(), {0, 10, 3, Date::fromYmd(2025, 3, 7)}, prompts_);
    sheets.loadEmployeeList();
    ASSERT_TRUE(sheets.addPrimarySheet());
    TfrmTS_PayItem form(sheets.payItem(PayItemMode::Add), [](const PayLine&) { return true; });
    const std::pair<QLabel*, QWidget*> pairs[] = {{form.lblHrsFact, form.edtHrsFact},
                                                  {form.lblHours, form.edtHours},
                                                  {form.lblRateMult, form.edtRateMult},
                                                  {form.lblBasicRate, form.edtBasicRate}};
    std::set<std::string> types;
    const auto check = [&](const std::string& rate) {
        QApplication::processEvents();
        types.insert(form.controller().payType());
        for (const auto& [label, box] : pairs)
            EXPECT_EQ(label->isVisible(), box->isVisible())
                << label->text().toStdString() << " with rate '" << rate << "'";
    };
    form.show();
    check("");
    EXPECT_FALSE(form.lblHrsFact->isVisible());
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "pay_item_no_rate.png");
    for (int i = 1; i < form.cboDescription->count(); ++i) {
        form.cboDescription->setCurrentIndex(i);
        form.cboDescriptionChosen(i);
        check(form.cboDescription->itemText(i).toStdString());
    }
    EXPECT_EQ(types, (std::set<std::string>{"", "A", "D", "E", "M"}));
}

// Units refused when their box is left are said once, whether the box is
// left by Return, Enter (both go on to the next control), Tab or a click
// on "Save": the focus back in the box, nothing posted, no file changed.
TEST_F(PayRunForms, RefusedUnitsAreSaidOnceWhicheverWayTheBoxIsLeft) {
    PayItemDialog dialog(db(), "Overtime");
    TfrmTS_PayItem& form = *dialog.form;
    tvtest::WindowedPrompter& windowed = dialog.windowed;
    const int& posted = dialog.posted;
    const fs::path folder = YearFolder() / "001";
    const auto before = tvtest::Snapshot(folder);
    EXPECT_THAT(tvtest::RefusalFaults(&form, {"edtUnits", "1e12", "'1e12' is not a valid number"},
                                      windowed, form.btnSave,
                                      [&] {
                                          return posted == 0 && form.isVisible() &&
                                                         tvtest::Snapshot(folder) == before
                                                     ? std::string()
                                                     : std::string("posted or closed");
                                      }),
                ::testing::IsEmpty());
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// Units that are not an amount, and units whose product leaves every money
// value, are refused with their message: nothing is posted and no file of
// the company changes.
TEST_F(PayRunForms, ThePayItemDialogRefusesUnitsThatAreNotAnAmountOrTooLarge) {
    TimeSheetController sheets(db(), {0, 10, 3, Date::fromYmd(2025, 3, 7)}, prompts_);
    sheets.loadEmployeeList();
    ASSERT_TRUE(sheets.addPrimarySheet());
    int posted = 0;
    TfrmTS_PayItem form(sheets.payItem(PayItemMode::Add), [&](const PayLine& l) {
        ++posted;
        return sheets.savePayLine(l);
    });
    form.show();
    QApplication::setActiveWindow(&form);
    const auto chosen = form.cboDescription->findText("Overtime");
    ASSERT_GT(chosen, 0);
    form.cboDescription->setCurrentIndex(chosen);
    form.cboDescriptionChosen(chosen);
    const fs::path folder = YearFolder() / "001";
    const auto before = tvtest::Snapshot(folder);

    struct Case {
        const char* units;
        const char* hours;
        std::string text;
        std::string caption;
    };
    const Case cases[] = {
        {"1e12", "", "'1e12' is not a valid number", ""},
        {"NaN", "", "'NaN' is not a valid number", ""},
        {"--5", "", "'--5' is not a valid number", ""},
        {"1,2,3", "", "'1,2,3' is not a valid number", ""},
        {"2", "inf", "'inf' is not a valid number", ""},
        // More than the line's UNITS and HOURS hold, said as the boxes
        // are named.
        {"99999999999999", "", "Units cannot be more than 999,999,999.99", ""},
        {"-99999999999999", "", "Units cannot be less than -99,999,999.99", ""},
        {"2", "1000", "Hours cannot be more than 999.99", ""},
        // Units the line holds, making more hours (units x the hours
        // factor of 39) than the line's HOURS holds: said before the
        // amount, as the units box is named.
        {"999999999", "",
         "Hours would be 38,999,999,961.00 (Units x Hours Factor), but cannot be more than 999.99",
         ""},
        {"-99999999", "",
         "Hours would be -3,899,999,961.00 (Units x Hours Factor), but cannot be less than -99.99",
         ""},
    };
    for (const Case& c : cases) {
        form.edtUnits->setText(c.units);
        form.edtHours->setText(c.hours);
        const std::size_t seen = prompts_.shown().size();
        prompts_.answer(PromptButton::Ok);
        form.btnSave->click();  // an exception out of the slot would end the binary
        ASSERT_EQ(prompts_.shown().size(), seen + 1) << c.units;
        const Prompt& p = prompts_.shown().back();
        EXPECT_EQ(p.caption, c.caption) << c.units;
        EXPECT_EQ(p.text, c.text);
        QApplication::processEvents();
        EXPECT_TRUE(form.edtUnits->hasFocus() || form.edtHours->hasFocus()) << c.units;
        EXPECT_EQ(posted, 0) << c.units;
        EXPECT_TRUE(form.isVisible()) << c.units;
        EXPECT_EQ(tvtest::Snapshot(folder), before) << c.units;
    }
    form.edtUnits->setText("--5");
    QApplication::processEvents();
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "pay_item_refused_units.png");
    sheets.discardUnsavedSheet();
}

// The remote working allowance is paid for whole days: its "No. of Days"
// shows once left the days the line keeps and pays, refuses days that are
// not whole or below zero, and a line becoming one of days keeps the whole
// days its box shows.
TEST_F(PayRunForms, ThePayItemDaysAreWholeNumbers) {
    AddRateOutsideGross(91, "Remote Working", "0200", "RWD", false);
    TimeSheetController sheets(db(), {0, 10, 3, Date::fromYmd(2025, 3, 7)}, prompts_);
    sheets.loadEmployeeList();
    ASSERT_TRUE(sheets.addPrimarySheet());
    TfrmTS_PayItem form(sheets.payItem(PayItemMode::Add),
                        [&](const PayLine& l) { return sheets.savePayLine(l); });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Units of an amount rate, then the rate changed to the allowance.
    form.cboDescription->setCurrentIndex(form.cboDescription->findText("Overtime"));
    form.cboDescriptionChosen(form.cboDescription->currentIndex());
    form.edtUnits->setText("1.5");
    form.edtUnitsExit();
    form.cboDescription->setCurrentIndex(form.cboDescription->findText("Remote Working"));
    form.cboDescriptionChosen(form.cboDescription->currentIndex());
    ASSERT_EQ(form.lblUnits->text(), "No. of Days");
    EXPECT_EQ(form.edtUnits->text(), "2");
    EXPECT_EQ(form.controller().line().units, Money::fromEuros(2));
    EXPECT_EQ(form.edtTotal->text(), "6.40");

    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"3", "3", "9.60"}, {"+4", "4", "12.80"}, {"3.00", "3", "9.60"}, {"5", "5", "16.00"}};
    for (const auto& [typed, shown, total] : cases) {
        SCOPED_TRACE(typed);
        form.edtUnits->setFocus();
        form.edtUnits->selectAll();
        tvtest::typeText(form.edtUnits, typed);
        QTest::keyClick(form.edtUnits, Qt::Key_Tab);
        EXPECT_EQ(form.edtUnits->text(), shown);
        EXPECT_EQ(form.edtTotal->text(), total);
    }
    EXPECT_TRUE(prompts_.shown().empty());
    // Days that are not whole, or below zero, are refused as the box is
    // left, with what was typed kept, never taken as other days ("1.5" as
    // 15, "-5" as 5).
    const std::pair<const char*, const char*> refused[] = {
        {"1.5", "No. of Days must be a whole number, not '1.5'"},
        {"-5", "No. of Days cannot be less than 0"}};
    for (const auto& [typed, message] : refused) {
        SCOPED_TRACE(typed);
        const std::size_t before = prompts_.shown().size();
        prompts_.answer(PromptButton::Ok);
        form.edtUnits->setFocus();
        form.edtUnits->selectAll();
        tvtest::typeText(form.edtUnits, typed);
        QTest::keyClick(form.edtUnits, Qt::Key_Tab);
        ASSERT_EQ(prompts_.shown().size(), before + 1);
        EXPECT_EQ(prompts_.shown().back().text, message);
        EXPECT_EQ(form.edtUnits->text(), typed);
        EXPECT_EQ(form.controller().line().units, Money::fromEuros(5));
    }
    form.edtUnits->setFocus();
    form.edtUnits->selectAll();
    tvtest::typeText(form.edtUnits, "5");
    QTest::keyClick(form.edtUnits, Qt::Key_Tab);
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "pay_item_days.png");
    prompts_.answer(PromptButton::No);  // "Add another pay item?"
    QTest::mouseClick(form.btnSave, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    auto gross = db().cursor("GROSS");
    ASSERT_TRUE(gross.first());
    EXPECT_EQ(gross.getString("UNITS"), "5.00");
    EXPECT_EQ(gross.getString("TOTAL"), "16.00");
}

// Days of the remote working allowance are refused as their box is left,
// whichever way it is left, when they are no whole number or their
// allowance is more than the time sheet can pay: one message naming the
// box, the days kept as typed and the focus in the box, nothing posted.
// "99999999" days were taken on Tab without a word and refused only at
// Save, and "1.5" was said to be no number at all.  The largest number of
// days the sheet can pay is then taken, and Esc asks before the days
// typed are dropped.
TEST_F(PayRunForms, PayItemDaysAreRefusedAsTheirBoxIsLeftWhenTheyCannotBePaid) {
    // Free of USC and PRSI, the allowance is paid outside gross pay.
    AddRateOutsideGross(91, "Remote Working", "0200", "RWD", true);
    PayItemDialog dialog(db(), "Remote Working");
    TfrmTS_PayItem& form = *dialog.form;
    tvtest::WindowedPrompter& windowed = dialog.windowed;
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(form.lblUnits->text(), "No. of Days");
    const fs::path folder = YearFolder() / "001";
    const auto before = tvtest::Snapshot(folder);
    const Money days = form.controller().line().units;
    const tvtest::RefusedBox cases[] = {
        {"edtUnits", "1.5", "No. of Days must be a whole number, not '1.5'"},
        {"edtUnits", "99999999",
         "Pay outside gross pay would be 319,999,996.80 (this item's No. of Days + the time "
         "sheet's other pay outside gross pay), but cannot be more than 999,999.99"},
        {"edtUnits", "312500",
         "Pay outside gross pay would be 1,000,000.00 (this item's No. of Days + the time "
         "sheet's other pay outside gross pay), but cannot be more than 999,999.99"},
    };
    for (const tvtest::RefusedBox& c : cases)
        EXPECT_THAT(
            tvtest::RefusalFaults(&form, c, windowed, form.btnSave,
                                  [&] {
                                      return dialog.posted == 0 && form.isVisible() &&
                                                     form.controller().line().units == days &&
                                                     tvtest::Snapshot(folder) == before
                                                 ? std::string()
                                                 : std::string("posted, closed or days taken");
                                  }),
            ::testing::IsEmpty())
            << c.typed.toStdString();
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "pay_item_days_refused.png");
    // The most the sheet can pay: 312,499 days of 3.20 are 999,996.80.
    form.edtUnits->selectAll();
    tvtest::typeText(form.edtUnits, "312499");
    EXPECT_TRUE(windowed.saidBy([&] { QTest::keyClick(form.edtUnits, Qt::Key_Tab); }).empty());
    EXPECT_EQ(form.edtTotal->text(), "999,996.80");
    // Days typed and not taken are asked about before Esc drops them.
    form.edtUnits->setFocus();
    form.edtUnits->selectAll();
    tvtest::typeText(form.edtUnits, "1.5");
    windowed.answer(PromptButton::Yes);
    EXPECT_EQ(windowed.saidBy([&] { QTest::keyClick(form.edtUnits, Qt::Key_Escape); }),
              std::vector<std::string>{"Cancel changes to Pay Item?"});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(dialog.posted, 0);
    EXPECT_EQ(tvtest::Snapshot(folder), before);
    dialog.sheets.discardUnsavedSheet();
}

// Units typed into a pay line's cell that its UNITS cannot hold, that are
// no number, or that make a total too large for the line are said once,
// however the cell is left (Return, keypad Enter, Tab, Ctrl+Tab, a click
// on another cell or on a button): the cell keeps its editor, its text and
// the focus, the click goes nowhere, the line keeps its units and nothing
// is written.  The message used to come up from inside the grid's commit,
// which then destroyed the editor under it and the program died.  Units
// that fit are taken.
TEST_F(PayRunForms, APayLinesUnitsCellRefusesWhatItsFieldCannotHold) {
    GridKeys keys;
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    TfrmPayRun form(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
    ASSERT_TRUE(form.FormShow());
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    handlers_["frmTS_PayItem"] = [&windowed](QDialog& item) { return AddBasicPay(item, windowed); };
    form.btnPrimary->click();
    ASSERT_EQ(form.controller().lines().size(), 1u);
    ASSERT_TRUE(form.controller().editing());
    const int employee = form.controller().currentRow();
    const Money units = form.controller().lines()[0].units;
    const fs::path folder = YearFolder() / "001";
    const auto before = tvtest::Snapshot(folder);

    QTableView* grid = form.grdPayLines;
    const QModelIndex cell = grid->model()->index(0, 1);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    const QPointer<QLineEdit> closed(editor);
    // Return over a real message box, whose own event loop runs while it
    // is up: the program died when it was closed.
    {
        QtPrompter onScreen;
        ScopedPrompter real(onScreen);
        int boxes = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&boxes] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                box->accept();
            }
        });
        closer.start(20);
        editor->selectAll();
        QTest::keyClicks(editor, "abc");
        QTest::keyClick(editor, Qt::Key_Return);
        for (int tick = 0; tick < 100 && boxes == 0; ++tick) QTest::qWait(20);
        QTest::qWait(100);
        closer.stop();
        EXPECT_EQ(boxes, 1);
        ASSERT_FALSE(closed.isNull());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(form.focusWidget(), editor);
        EXPECT_EQ(editor->text(), "abc");
        EXPECT_EQ(form.controller().lines()[0].units, units);
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    const QPoint otherCell = grid->visualRect(grid->model()->index(0, 0)).center();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Return", [&] { QTest::keyClick(editor, Qt::Key_Return); }},
        {"keypad Enter", [&] { QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier); }},
        {"Tab", [&] { QTest::keyClick(editor, Qt::Key_Tab); }},
        {"Ctrl+Tab", [&] { QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier); }},
        {"a click on another cell",
         [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, otherCell); }},
        {"a click on Next", [&] { QTest::mouseClick(form.btnNext, Qt::LeftButton); }},
    };
    struct Refused {
        const char* typed;
        std::string said;
    };
    const Refused refused[] = {
        {"1234567890123", "Units cannot be more than 999,999,999.99"},
        {"abc", "'abc' is not a valid number"},
        // Basic Pay's rate times these units does not fit the line's total.
        {"999999999", "Gross Pay of "},
    };
    for (const Refused& r : refused) {
        for (const auto& [way, act] : ways) {
            SCOPED_TRACE(std::string(r.typed) + " left by " + way);
            editor->selectAll();
            QTest::keyClicks(editor, r.typed);
            const std::vector<std::string> said = windowed.saidBy(act);
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].substr(0, r.said.size()), r.said);
            ASSERT_EQ(QApplication::focusWidget(), editor);
            EXPECT_EQ(editor->text(), r.typed);
            EXPECT_EQ(grid->currentIndex(), cell);
            EXPECT_EQ(form.controller().currentRow(), employee);
            EXPECT_EQ(form.controller().lines()[0].units, units);
        }
    }
    EXPECT_NE(windowed.shown().back().text.find(" is too large\r\nPlease re-enter"),
              std::string::npos);
    EXPECT_EQ(windowed.shown().back().caption, "Invalid Pay Amount");
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    EXPECT_EQ(tvtest::Snapshot(folder), before);
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "time_sheets_units_refused.png");

    editor->selectAll();
    QTest::keyClicks(editor, "2");
    EXPECT_TRUE(windowed.saidBy([&] { QTest::keyClick(editor, Qt::Key_Return); }).empty());
    EXPECT_EQ(form.controller().lines()[0].units, Money::fromEuros(2));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "2.00");
    QApplication::processEvents();
    EXPECT_TRUE(closed.isNull() || !closed->isVisible()) << "the cell's editor is still open";
    form.controller().discardUnsavedSheet();
}

// A multiplier item's hours are its units times the employee's hours
// factor.  Units of -0.6 at 169 hours made -101.40 hours: the Hours box,
// never typed in, was refused at Save and then the table's own message
// came.  Units making hours the line cannot hold are refused as the units
// box is left, naming it and the hours, once whichever way it is left or
// Save pressed; the units stay as typed, the hours as they were, and
// nothing is posted.
TEST_F(PayRunForms, UnitsMakingHoursTheLineCannotHoldAreSaidOnceNamingTheUnits) {
    tvtest::InAction([&] {
        auto e = db().cursor("EMPLOYEE");
        for (bool ok = e.first(); ok && !e.eof(); ok = e.next()) {
            e.edit();
            e.setMoney("HRSFACT", Money::fromEuros(169));
            e.post();
        }
    });
    PayItemDialog dialog(db(), "Overtime");
    TfrmTS_PayItem& form = *dialog.form;
    tvtest::WindowedPrompter& windowed = dialog.windowed;
    const int& posted = dialog.posted;
    const QString hours = form.edtHours->text();
    const fs::path folder = YearFolder() / "001";
    const auto before = tvtest::Snapshot(folder);
    const tvtest::RefusedBox cases[] = {
        {"edtUnits", "-0.6",
         "Hours would be -101.40 (Units x Hours Factor), but cannot be less than -99.99"},
        {"edtUnits", "6",
         "Hours would be 1,014.00 (Units x Hours Factor), but cannot be more than 999.99"},
    };
    for (const tvtest::RefusedBox& c : cases)
        EXPECT_THAT(tvtest::RefusalFaults(&form, c, windowed, form.btnSave,
                                          [&] {
                                              return posted == 0 && form.isVisible() &&
                                                             form.edtHours->text() == hours &&
                                                             tvtest::Snapshot(folder) == before
                                                         ? std::string()
                                                         : std::string(
                                                               "posted, closed or hours "
                                                               "changed");
                                          }),
                    ::testing::IsEmpty())
            << c.typed.toStdString();
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "pay_item_refused_hours.png");
    // Units whose hours fit are taken, and the hours follow them.
    form.edtUnits->selectAll();
    tvtest::typeText(form.edtUnits, "0.5");
    QTest::keyClick(form.edtUnits, Qt::Key_Tab);
    EXPECT_EQ(form.edtHours->text(), "84.50");
    dialog.sheets.discardUnsavedSheet();
}

// A pay item whose amount the time sheet's totals cannot hold: an expense
// of 1,000,000.00 outside gross pay, whose sheet field holds 999,999.99.
// Save says so once, naming the box typed and the figure it feeds; the
// dialog stays open with the amount typed and the focus in its box, and
// nothing is written.
TEST_F(PayRunForms, APayItemTheSheetCannotHoldKeepsTheDialogOpen) {
    AddRateOutsideGross(92, "Mileage", "0100", "0100", true);
    PayItemDialog dialog(db(), "Mileage");
    TfrmTS_PayItem& form = *dialog.form;
    tvtest::WindowedPrompter& windowed = dialog.windowed;
    TimeSheetController& sheets = dialog.sheets;
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(form.lblUnits->text(), "Amount");
    const fs::path folder = YearFolder() / "001";
    const auto before = tvtest::Snapshot(folder);
    form.edtUnits->setFocus();
    form.edtUnits->selectAll();
    tvtest::typeText(form.edtUnits, "1000000");
    const auto said = windowed.saidBy([&] { QTest::mouseClick(form.btnSave, Qt::LeftButton); });
    EXPECT_EQ(said, std::vector<std::string>{
                        "Pay outside gross pay would be 1,000,000.00 (this item's Amount + the "
                        "time sheet's other pay outside gross pay), but cannot be more than "
                        "999,999.99"});
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    EXPECT_TRUE(form.isVisible());
    // Leaving the box took the amount, shown as the line stores it.
    EXPECT_EQ(form.edtUnits->text(), "1000000.00");
    EXPECT_TRUE(form.edtUnits->hasFocus());
    EXPECT_EQ(tvtest::Snapshot(folder), before);
    EXPECT_TRUE(sheets.lines().empty());
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "pay_item_sheet_refused.png");
    sheets.discardUnsavedSheet();
}

// The social welfare amount is added to the sheet's pay outside gross
// pay, whose field holds less than the amount's own: 1,000,000.00 was
// taken by the dialog, which closed, and the table's message came.  It is
// refused in the dialog, once whichever way its box is left or OK
// pressed, naming the box and the figure it feeds; the dialog stays open
// with the amount typed, nothing is written, and an amount the sheet can
// hold is then taken.
TEST_F(PayRunForms, ASocialWelfareAmountTheSheetCannotHoldKeepsTheDialogOpen) {
    TfrmPayRun form(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
    ASSERT_TRUE(form.FormShow());
    form.moveTo(0);
    handlers_["frmTS_PayItem"] = [this](QDialog& item) { return AddBasicPay(item, prompts_); };
    form.btnPrimaryClick();
    ASSERT_EQ(form.controller().lines().size(), 1u);
    ASSERT_TRUE(form.controller().editing());
    const int empNo = form.controller().currentEmployee()->empNo;
    const fs::path folder = YearFolder() / "001";
    const auto before = tvtest::Snapshot(folder);
    std::vector<std::string> faults;
    int mostAtOnce = 0;
    handlers_["DisBenFrm"] = [&](QDialog& d) {
        auto& welfare = static_cast<TDisBenFrm&>(d);
        tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
        ScopedPrompter scope(windowed);
        welfare.show();
        QApplication::setActiveWindow(&welfare);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&welfare));
        faults = tvtest::RefusalFaults(
            &welfare,
            {"edtTaxEmpt", "1000000",
             "Pay outside gross pay would be 1,000,000.00 (Amount + the time sheet's other pay "
             "outside gross pay), but cannot be more than 999,999.99"},
            windowed, welfare.btnOK, [&] {
                return welfare.isVisible() && tvtest::Snapshot(folder) == before
                           ? std::string()
                           : std::string("closed or written");
            });
        mostAtOnce = windowed.mostAtOnce();
        tvtest::SaveCheckedPng(welfare, TV_PAYRUN_PNG_DIR, "social_welfare_sheet_refused.png");
        welfare.edtTaxEmpt->selectAll();
        tvtest::typeText(welfare.edtTaxEmpt, "250");
        QTest::mouseClick(welfare.btnOK, Qt::LeftButton);
        EXPECT_EQ(windowed.shown().size(), 4u) << "nothing more said";
        return welfare.result();
    };
    form.btnIllBenefitClick();
    EXPECT_THAT(faults, ::testing::IsEmpty());
    EXPECT_EQ(mostAtOnce, 1);
    const auto sheets = ReadPeriodSheets(db(), empNo, 10);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].dbNonTax, Money::fromEuros(250));
    EXPECT_EQ(sheets[0].totals.nonGrPay, Money::fromEuros(250));
}

// The run date typed by keyboard alone, as a clerk types it over the box:
// the tax week beside it follows each date as the box is left.
TEST_F(PayRunForms, RunDateTypedByKeyboardMovesTheTaxWeek) {
    TfrmRunSetting f(db(), session(), 1);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    struct Typed {
        const char* text;
        QDate date;
        const char* week;
    };
    for (const Typed& t :
         {Typed{"03/01/2025", QDate(2025, 1, 3), "1"}, Typed{"10012025", QDate(2025, 1, 10), "2"},
          Typed{"17/1/25", QDate(2025, 1, 17), "3"}}) {
        f.txtDateRun->setFocus();
        QTest::keyClick(f.txtDateRun, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.txtDateRun, t.text);
        QTest::keyClick(f.txtDateRun, Qt::Key_Tab);
        EXPECT_FALSE(f.txtDateRun->hasFocus()) << t.text;
        EXPECT_EQ(f.txtDateRun->date(), t.date) << t.text;
        EXPECT_EQ(f.pnlTaxWeek->text(), t.week) << t.text;
        EXPECT_EQ(f.PayDate(), FromQDate(t.date)) << t.text;
    }
    EXPECT_TRUE(prompts_.shown().empty());
}

// Cancel, clicked or pressed as Esc, with a date outside 2025 typed in the
// box ends the run settings without a word.
TEST_F(PayRunForms, CancelWithADateOutside2025SaysNothing) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Cancel");
        TfrmRunSetting f(db(), session(), 1);
        f.show();
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.txtDateRun->setFocus();
        f.txtDateRun->clear();
        QTest::keyClicks(f.txtDateRun, "02/02/2026");
        if (escape)
            QTest::keyClick(f.txtDateRun, Qt::Key_Escape);
        else
            QTest::mouseClick(f.btnCancel, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_TRUE(prompts_.shown().empty());
    }
}

// The taxable social welfare amount refuses what is not an amount: the
// message, the focus and the text stay and the dialog keeps its amount.
TEST_F(PayRunForms, TheSocialWelfareAmountRefusesWhatIsNotAnAmount) {
    TDisBenFrm welfare(Money::fromEuros(50), true, true, false);
    welfare.show();
    QApplication::setActiveWindow(&welfare);
    for (const char* text : {"1e12", "NaN", "--5", "1,2,3"}) {
        welfare.btnOK->setFocus();
        welfare.edtTaxEmpt->setText(text);
        prompts_.answer(PromptButton::Ok);
        welfare.btnOK->click();
        EXPECT_EQ(prompts_.shownTexts().back(),
                  "'" + std::string(text) + "' is not a valid number");
        QApplication::processEvents();
        EXPECT_TRUE(welfare.edtTaxEmpt->hasFocus()) << text;
        EXPECT_EQ(welfare.edtTaxEmpt->text(), text);
        EXPECT_NE(welfare.result(), QDialog::Accepted) << text;
        EXPECT_EQ(welfare.amount(), Money::fromEuros(50)) << text;
    }
    tvtest::SaveCheckedPng(welfare, TV_PAYRUN_PNG_DIR, "social_welfare_refused.png");
    welfare.edtTaxEmpt->setText("1,234.50");
    welfare.btnOK->click();
    EXPECT_EQ(welfare.result(), QDialog::Accepted);
    EXPECT_EQ(welfare.amount(), Money::parseOrThrow("1234.50"));
}

// An amount the time sheet's field cannot hold is refused as the box is
// left, once, naming the box and the largest amount it takes, whichever
// way the box is left; OK then keeps the dialog open with its old amount.
TEST_F(PayRunForms, ASocialWelfareAmountItsFieldCannotHoldIsSaidOnce) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    TDisBenFrm welfare(Money::fromEuros(50), true, true, false);
    welfare.show();
    EXPECT_THAT(
        tvtest::RefusalFaults(
            &welfare, {"edtTaxEmpt", "123456789", "Amount cannot be more than 99,999,999.99"},
            windowed, welfare.btnOK,
            [&] {
                return welfare.isVisible() && welfare.amount() == Money::fromEuros(50)
                           ? std::string()
                           : std::string("closed or amount taken");
            }),
        ::testing::IsEmpty());
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// The social welfare amount, typed key by key, shows once left what the
// time sheet keeps: rounded once, from what was typed, to the sheet's two
// places; OK then stores that amount on the sheet.
TEST_F(PayRunForms, TheSocialWelfareAmountShowsAndStoresWhatTheSheetKeeps) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.234", "1.23"}, {"12.344999", "12.34"}, {"0.004999", "0.00"}, {"7.005", "7.01"}};
    tvtest::InAction([&] {
        auto w = db().cursor("WEEKLY");
        w.append();
        w.setInt("WEEKNO", 10);
        w.setInt("EMPNO", 1);
        w.setString("PayNdx", "01");
        w.post();
    });
    for (const auto& [typed, kept] : cases) {
        SCOPED_TRACE(typed);
        TfrmPayRun form(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
        ASSERT_TRUE(form.FormShow());
        form.moveTo(0);
        ASSERT_EQ(form.controller().currentEmployee()->empNo, 1);
        form.btnEditTimeSheetClick();
        QString shown;
        handlers_["DisBenFrm"] = [&](QDialog& d) {
            auto& welfare = static_cast<TDisBenFrm&>(d);
            welfare.show();
            QApplication::setActiveWindow(&welfare);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&welfare));
            welfare.edtTaxEmpt->setFocus();
            welfare.edtTaxEmpt->selectAll();
            tvtest::typeText(welfare.edtTaxEmpt, typed);
            QTest::keyClick(welfare.edtTaxEmpt, Qt::Key_Tab);
            shown = welfare.edtTaxEmpt->text();
            QTest::mouseClick(welfare.btnOK, Qt::LeftButton);
            return welfare.result();
        };
        form.btnIllBenefitClick();
        EXPECT_EQ(shown, kept);
        EXPECT_TRUE(prompts_.shown().empty());
        const auto sheets = ReadPeriodSheets(db(), 1, 10);
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].dbNonTax, Money::parseOrThrow(kept));
    }
}

TEST_F(PayRunForms, SmallDialogsRender) {
    TfrmModInsWeeks weeks(4, "M");
    EXPECT_EQ(weeks.edtWeeks->maximum(), 4);
    EXPECT_EQ(weeks.edtWeeks->minimum(), 1);
    tvtest::SaveCheckedPng(weeks, TV_PAYRUN_PNG_DIR, "insurable_weeks.png");

    TDisBenFrm welfare(Money(), false, false, false);
    EXPECT_TRUE(welfare.cbKeepChq->isChecked()) << "an amount of 0 shows the cheque kept";
    EXPECT_FALSE(welfare.edtTaxEmpt->isEnabled());
    welfare.rbMaternity->setChecked(true);
    tvtest::SaveCheckedPng(welfare, TV_PAYRUN_PNG_DIR, "social_welfare.png");
    welfare.btnOKClick();
    EXPECT_TRUE(welfare.maternity());

    std::vector<UscWeek53Choice> choices{{"Liam", "Walsh", 7, false},
                                         {"Seán", "Ó Súilleabháin", 1, true},
                                         {"Aoife", "Brennan", 4, false}};
    TfrmUSC_Week53 usc(choices);
    // By last name as every list of employees: Ó among the O's.
    const auto numbers = [&] {
        std::vector<int> n;
        for (const UscWeek53Choice& c : choices) n.push_back(c.empNo);
        return n;
    };
    EXPECT_EQ(numbers(), (std::vector<int>{4, 1, 7}));
    usc.model()->sortBy(2);  // the last name again: descending
    EXPECT_EQ(numbers(), (std::vector<int>{7, 1, 4}));
    usc.model()->sortBy(2);
    usc.btnSelectAll->click();
    EXPECT_TRUE(choices[0].uscWeek53 && choices[1].uscWeek53 && choices[2].uscWeek53);
    tvtest::SaveCheckedPng(usc, TV_PAYRUN_PNG_DIR, "usc_week53.png");
    // The help button explains the choice and leaves it as it was.
    prompts_.answer(PromptButton::Ok);
    usc.btnHelp->click();
    ASSERT_FALSE(prompts_.shown().empty());
    EXPECT_EQ(prompts_.shown().back().caption, "Apply additional USC cut-off points week 53");
    EXPECT_NE(prompts_.shown().back().text.find("USC cut-off points"), std::string::npos);
    EXPECT_NE(usc.result(), QDialog::Accepted);
    EXPECT_TRUE(choices[0].uscWeek53 && choices[1].uscWeek53);
}

}  // namespace

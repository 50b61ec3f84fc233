// The Process command and its forms on the demonstration company: the
// guards in their order (data check, RPN reminder as a question, backup
// offer, emergency-basis warning, run settings), the processing form before
// and after "Calculate Pay", the integrity check dialog and its printed
// report; every form rendered offscreen to a PNG under the build folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "company/pay_periods_tables.h"
#include "data/company_session.h"
#include "data/current_period.h"
#include "data/data_root.h"
#include "employees/employee_cessation.h"
#include "employees/employee_controller.h"
#include "payrun/integrity_check.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "payrun/rollback.h"
#include "payrun/run_period.h"
#include "payrun/sheet_entry.h"
#include "platform/prompts.h"
#include "platform/system_names.h"
#include "platform/values/clock.h"
#include "platform/xbase/xbase.h"
#include "rules/identifiers.h"
#include "ui/kit/modal_runner.h"
#include "ui/payrun/integ_check_form.h"
#include "ui/payrun/process_commands.h"
#include "ui/payrun/process_form.h"
#include "ui/payrun/run_settings_driver.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

fs::path PngDir() {
    const fs::path dir = TV_PAYRUN_PNG_DIR;
    fs::create_directories(dir);
    return dir;
}

// Friday 7 March 2025, with the last RPN check a week before.
const DateTime kFriday{Date::fromYmd(2025, 3, 7), 10 * 3600};

class ProcessForms : public payrun_form_tests::DemoCompanyTest {
protected:
    void SetUp() override {
        DemoCompanyTest::SetUp();
        if (HasFatalFailure()) return;
        setWeekTenRun();
        tvtest::InAction([&] {
            auto account = db().cursor("ACCOUNT");
            ASSERT_TRUE(account.first());
            account.edit();
            account.setDate("RPN_LDate", Date::fromYmd(2025, 2, 28));
            account.post();
        });
    }

    // Week 10's sheets entered with "Auto Add Time Sheets".
    void enterWeek10() {
        ASSERT_EQ(tvtest::AutoAddSheets(db(), {0, 10, 3, Date::fromYmd(2025, 3, 7)}), 2);
    }

    // Every unprocessed sheet of the week (of the employee, when given) pays
    // less than nothing, as a sheet left from before the entry's check can.
    void payBelowZero(int week, int empNo = 0) {
        const auto ours = [&](xbase::Cursor& c) {
            return c.getInt("WEEKNO") == week && (empNo == 0 || c.getInt("EMPNO") == empNo);
        };
        tvtest::InAction([&] {
            auto g = db().cursor("GROSS");
            for (bool ok = g.first(); ok; ok = g.next())
                if (ours(g)) {
                    g.edit();
                    g.setMoney("UNITS", -g.getMoney("UNITS"));
                    g.setMoney("TOTAL", -g.getMoney("TOTAL"));
                    g.post();
                }
            auto w = db().cursor("WEEKLY");
            for (bool ok = w.first(); ok; ok = w.next())
                if (ours(w) && !w.getBool("PROCESSED")) {
                    w.edit();
                    w.setMoney("GROSSPAY", -w.getMoney("GROSSPAY"));
                    w.setMoney("TAXABLE", -w.getMoney("TAXABLE"));
                    w.post();
                }
        });
    }

    // The processing form of the run and "Calculate Pay" with Yes to its
    // question.  The form's outcome.
    std::string processAsTheClerk(const tvtest::EnteredRun& r) {
        Tfrmprocess form(session(), PayRun{r.interval, r.taxWeek, r.taxMonth, r.payDate});
        form.FormShow();
        EXPECT_TRUE(form.btnCalcPay->isEnabled());
        prompts_.answer(PromptButton::Yes);
        form.btnCalcPay->click();
        return form.lblOutcome->text().toStdString();
    }

    // "Cease Employment" and "Notify Cessation to ROS" on the employee
    // form's controllers, with the date the form takes as today.  The
    // period of the cessation payment, as the run settings give it for the
    // payment's date.
    PayRun ceaseAndNotify(int empNo) {
        EmployeeController employees(db(), false, prompts_);
        employees.load(empNo);
        EmployeeCessation cessation(employees, ProcessedTaxYearDate(db()));
        cessation.refresh();
        prompts_.answer(PromptButton::Yes).answer(PromptButton::Ok);
        EXPECT_TRUE(cessation.toggleCease());
        prompts_.answer(PromptButton::Ok);
        EXPECT_TRUE(cessation.notifyCessation());
        EXPECT_EQ(prompts_.shown().back().text,
                  "Cease Date will be reported in your next submission to Revenue");
        auto pay = db().cursor("PAYMENT");
        std::string payType;
        Date payDate;
        int week = 0;
        for (bool ok = pay.first(); ok; ok = pay.next())
            if (pay.getInt("EMPNO") == empNo) {
                payType = pay.getString("PAYTYPE");
                payDate = pay.getDate("PAYDATE");
                week = static_cast<int>(pay.getInt("WEEKNO"));
            }
        const int interval = payType == "M" ? 2 : payType == "F" ? 1 : 0;
        const tvtest::EnteredRun r = tvtest::RunSettingsAsUser(session(), interval, payDate);
        EXPECT_EQ(r.taxWeek, week) << "the run settings choose the cessation's period";
        return PayRun{r.interval, r.taxWeek, r.taxMonth, r.payDate};
    }

    // Every week's three processed flags, for comparing the calendar.
    std::string calendarMarks() {
        std::string marks;
        auto cal = db().cursor("TAXCAL");
        for (bool ok = cal.first(); ok; ok = cal.next())
            marks += std::to_string(cal.getInt("WEEKNO")) + (cal.getBool("WEEK_UPD") ? "W" : "") +
                     (cal.getBool("FN_UPDATE") ? "F" : "") +
                     (cal.getBool("MTH_UPDATE") ? "M" : "") + " ";
        return marks;
    }
    // The last processed period the run settings show for the interval.
    std::string lastRunOf(int interval) {
        RunSettingsController settings(db(), session(), interval + 1, prompts_);
        return settings.lastRunText();
    }

    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
};

int ChooseWeek10(QDialog& d) {
    return tvtest::ChooseRun(d, 0, QDate(2025, 3, 7));
}

TEST_F(ProcessForms, ProcessCommandRunsItsGuardsInOrderThenProcessesThePeriod) {
    enterWeek10();
    int rpnChecks = 0;
    handlers_["frmRunSetting"] = ChooseWeek10;
    handlers_["frmprocess"] = [this](QDialog& d) {
        auto& f = static_cast<Tfrmprocess&>(d);
        EXPECT_EQ(f.windowTitle(), "Payroll Processing");
        EXPECT_EQ(f.statusPanel2->text(), "Tax week : 10");
        EXPECT_EQ(f.statusPanel3->text(), "Weekly run");
        EXPECT_EQ(f.dbTimeSheetGrid->model()->rowCount(), 2);
        EXPECT_TRUE(f.btnCalcPay->isEnabled());
        EXPECT_FALSE(f.pnlProgress->isVisible());
        EXPECT_TRUE(f.edtPayDate->text().isEmpty()) << "no payment yet";
        tvtest::SaveCheckedPng(f, TV_PAYRUN_PNG_DIR, "process_before.png");

        prompts_.answer(PromptButton::Yes);  // "Timesheets cannot be changed ..."
        f.btnCalcPay->click();
        EXPECT_FALSE(f.btnCalcPay->isEnabled());
        EXPECT_EQ(f.ProgressBar1->value(), 100);
        EXPECT_TRUE(f.lblProgress->text().startsWith("2 of 2"));
        EXPECT_EQ(f.lblOutcome->text(), "2 time sheets processed.");
        f.moveTo(1);
        EXPECT_EQ(f.edtPayDate->text(), "07/03/2025");
        EXPECT_EQ(f.edtPayType->text(), "W");
        tvtest::SaveCheckedPng(f, TV_PAYRUN_PNG_DIR, "process_after.png");
        return int(QDialog::Accepted);
    };
    const QString dateFormat = QLocale().dateFormat(QLocale::ShortFormat);
    prompts_.answer(PromptButton::Yes);  // the RPN reminder
    prompts_.answer(PromptButton::No);   // no backup now
    RunProcessCommand(
        session(), nullptr, [&] { ++rpnChecks; }, kFriday);

    ASSERT_GE(prompts_.shown().size(), 3u);
    EXPECT_EQ(prompts_.shown()[0].caption, "RPN Lookup Required");
    EXPECT_TRUE(prompts_.shown()[0].text.ends_with("\r\n\r\nLookup RPNs now?"));
    EXPECT_EQ(prompts_.shown()[1].text, kBackupBeforeProcessing);
    EXPECT_EQ(prompts_.shown()[1].defaultButton, PromptButton::Yes);
    EXPECT_EQ(rpnChecks, 1);
    EXPECT_EQ(shown_, (std::vector<QString>{"frmRunSetting", "frmprocess"}));
    EXPECT_EQ(db().cursor("PAYMENT").count(), 2u);
    EXPECT_EQ(QLocale().dateFormat(QLocale::ShortFormat), dateFormat);
}

// The offer before processing opened "Backup Company Data" for the
// demonstration company, whose File > Backup is refused.  The offer now
// follows the same rule as the menu.
TEST_F(ProcessForms, TheBackupOfferFollowsTheRuleOfFileBackup) {
    for (const bool demo : {true, false}) {
        session().SetDemoCompany(demo);
        TMainForm25 window(session());
        window.setCommandHandler("Backup1Click", [] {});
        window.ShowCompanyMenus();
        const bool menu = window.command("Backup1Click")->isEnabled();
        EXPECT_EQ(menu, !demo);

        ScriptedPrompter prompts;
        ScopedPrompter scope(prompts);
        prompts.answer(PromptButton::No).answer(PromptButton::No);
        shown_.clear();
        RunProcessCommand(session(), nullptr, {}, kFriday);  // the run settings cancelled
        const std::vector<std::string> texts = prompts.shownTexts();
        const bool offered =
            std::find(texts.begin(), texts.end(), kBackupBeforeProcessing) != texts.end();
        EXPECT_EQ(offered, menu) << (demo ? "demonstration company" : "own company");
        EXPECT_EQ(shown_, (std::vector<QString>{"frmRunSetting"})) << "no backup form";
    }
    session().SetDemoCompany(false);
}

TEST_F(ProcessForms, ASheetThatWentMissingIsToldAtOnceAndTheRunGoesOn) {
    enterWeek10();
    Tfrmprocess form(session(), PayRun{0, 10, 3, Date::fromYmd(2025, 3, 7)});
    form.FormShow();
    ProcessingController& c = form.controller();
    ASSERT_EQ(c.sheets().size(), 2u);
    const int second = c.sheets()[1].empNo;
    // While the first sheet is written, the second one's row is removed.
    ProcessOptions options;
    options.sheetsPerWriteGroup = 1;
    bool removed = false;
    options.afterPost = [&](std::string_view, int) {
        if (removed) return;
        removed = true;
        auto w = db().cursor("WEEKLY");
        for (bool ok = w.first(); ok; ok = w.next())
            if (w.getInt("WEEKNO") == 10 && w.getInt("EMPNO") == second) w.deleteRecord();
    };
    std::vector<std::size_t> toldBySheet;  // messages shown when each sheet is done
    prompts_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    ASSERT_EQ(
        c.calculate([&](int, int) { toldBySheet.push_back(prompts_.shown().size()); }, options),
        ProcessingController::CalcResult::Ran);
    ASSERT_EQ(prompts_.shown().size(), 2u);
    EXPECT_EQ(prompts_.shown()[1].text, "Time Sheet not found!");
    EXPECT_EQ(prompts_.shown()[1].caption, "Error Processing Pay");
    EXPECT_EQ(prompts_.shown()[1].icon, PromptIcon::Error);
    EXPECT_EQ(toldBySheet, (std::vector<std::size_t>{1u, 2u})) << "told as the run meets it";
    EXPECT_EQ(c.outcome()->processedCount(), 1);
    EXPECT_NE(c.outcomeText().find("Time Sheet not found!"), std::string::npos);
}

// A sheet paying less than nothing, left from before the check, is not
// processed: the form's outcome names it and says how an earlier period is
// corrected, and the other sheet is paid.
TEST_F(ProcessForms, ASheetBelowZeroIsNamedInTheOutcome) {
    enterWeek10();
    payBelowZero(10, 1);
    Tfrmprocess form(session(), PayRun{0, 10, 3, Date::fromYmd(2025, 3, 7)});
    form.FormShow();
    prompts_.answer(PromptButton::Yes);  // "Timesheets cannot be changed ..."
    form.btnCalcPay->click();
    const QString outcome = form.lblOutcome->text();
    EXPECT_TRUE(outcome.contains("1 time sheet was not processed:")) << outcome.toStdString();
    EXPECT_TRUE(outcome.contains(
        "Emp No 1, time sheet 01: This time sheet has a gross pay of -780.00, below zero."))
        << outcome.toStdString();
    EXPECT_TRUE(outcome.contains("Rollback")) << outcome.toStdString();
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "process_negative_sheet.png");
    EXPECT_EQ(db().cursor("PAYMENT").count(), 1u);
}

// A sheet the form does not process is told: on opening when no run of the
// period can pay it (its employee paid ahead to week 11 by holiday pay with
// week 9), after "Calculate Pay" with every sheet the run left, and on its
// row.
TEST_F(ProcessForms, ASheetNotProcessedIsToldWithWhy) {
    tvtest::DemoPayRun demo;
    demo.addSheet(9, 1, "01", {{"Basic Pay", "3", "2340"}}, 2);
    ASSERT_EQ(ProcessPayPeriod(db(), PayRun{0, 9, 2, Date::fromYmd(2025, 2, 28)}).processedCount(),
              1);
    demo.addSheet(10, 1, "01", {{"Basic Pay", "1", "780"}});
    demo.addSheet(10, 4, "01", {{"Basic Pay", "1", "620"}});
    demo.addSheet(10, 4, "02", {{"Overtime", "2", "60"}});
    Tfrmprocess form(session(), PayRun{0, 10, 3, Date::fromYmd(2025, 3, 7)});
    prompts_.answer(PromptButton::Ok);
    form.FormShow();
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_TRUE(prompts_.shown()[0].text.starts_with(
        "1 time sheet of this period cannot be processed:\r\nEmp No 1, time sheet 01: The "
        "employee has been paid to week 11, beyond week 10 of this run"))
        << prompts_.shown()[0].text;
    EXPECT_EQ(prompts_.shown()[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(form.lblEmployee->text().contains("Not processed: The employee has been paid"))
        << form.lblEmployee->text().toStdString();
    EXPECT_TRUE(form.btnCalcPay->isEnabled());

    prompts_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    form.btnCalcPay->click();
    ASSERT_EQ(prompts_.shown().size(), 3u);
    const Prompt& told = prompts_.shown()[2];
    EXPECT_EQ(told.caption, "Payroll Processing");
    EXPECT_EQ(told.icon, PromptIcon::Warning);
    EXPECT_EQ(told.text, form.lblOutcome->text().toStdString());
    EXPECT_TRUE(
        told.text.starts_with("1 time sheet processed.\r\n2 time sheets were not "
                              "processed:\r\nEmp No 1, time sheet 01: "))
        << told.text;
    EXPECT_NE(told.text.find("Emp No 4, time sheet 02: Waits for the employee's time sheet 01"),
              std::string::npos)
        << told.text;
    EXPECT_TRUE(form.btnCalcPay->isEnabled()) << "the waiting sheet is due";
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "process_not_processed.png");
}

// A cessation's empty payment is no pay run: the form of its period offers
// nothing to calculate, and a run of the period would mark nothing, so the
// period stays unprocessed in the run settings and the company's current
// period stays where the last pay run left it, on a 2025 and a 2026 clock.
// The company last paid a period of another interval; the cessation takes
// the date the employee form takes.
TEST_F(ProcessForms, ACessationAloneIsNothingToCalculateAndMarksNoPeriod) {
    struct Case {
        const char* name;
        int empNo, interval;
        int lastRunInterval;
        Date lastRunPayDate;
    };
    const Case cases[] = {
        {"weekly", 1, 0, 2, Date::fromYmd(2025, 2, 28)},
        {"fortnightly", 3, 1, 2, Date::fromYmd(2025, 2, 28)},
        {"monthly", 2, 2, 0, Date::fromYmd(2025, 3, 7)},
    };
    bool looked = false;
    for (const Date today : {Date::fromYmd(2025, 6, 10), Date::fromYmd(2026, 2, 10)}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + " on " + today.format("dd/mm/yyyy"));
            ScopedClock clock(DateTime{today, 10 * 3600});
            tvtest::DemoPayRun demo;
            const tvtest::EnteredRun last =
                tvtest::RunSettingsAsUser(session(), k.lastRunInterval, k.lastRunPayDate);
            ASSERT_EQ(tvtest::AutoAddSheets(db(), last), 2);
            ASSERT_EQ(processAsTheClerk(last), "2 time sheets processed.");
            session().SetRunInterval(-1);  // as when the company is opened again
            const Date current = CurrentPeriodDate(session());
            ASSERT_FALSE(current.isBlank());

            const PayRun run = ceaseAndNotify(k.empNo);
            session().SetRunInterval(-1);
            const std::string marks = calendarMarks();
            Tfrmprocess form(session(), run);
            form.FormShow();
            ASSERT_EQ(form.controller().sheets().size(), 1u);
            EXPECT_EQ(form.controller().sheets()[0].empNo, k.empNo);
            EXPECT_TRUE(form.controller().sheets()[0].processed);
            EXPECT_FALSE(form.btnCalcPay->isEnabled()) << "nothing to pay and nothing to mark";
            if (!looked)
                tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "process_cessation_only.png");
            looked = true;

            // The run the button would start marks nothing either.
            EXPECT_EQ(ProcessPayPeriod(db(), run).sheets.size(), 0u);
            EXPECT_EQ(calendarMarks(), marks);
            EXPECT_EQ(CurrentPeriodDate(session()), current);
            EXPECT_EQ(lastRunOf(k.interval), "None");
        }
    }
}

// Beside a cessation in the period, a run whose every sheet failed marks
// nothing; one that paid a sheet marks the period as any pay run does.
TEST_F(ProcessForms, OnlyAPaidSheetMarksAPeriodThatHoldsACessation) {
    struct Case {
        const char* name;
        int empNo, interval;
        bool belowZero;
        const char* outcome;
    };
    const Case cases[] = {
        {"weekly, every sheet fails", 1, 0, true, "0 time sheets processed.\r\n2 time sheets"},
        {"weekly, paid", 1, 0, false, "2 time sheets processed."},
        {"fortnightly, every sheet fails", 3, 1, true, "0 time sheets processed.\r\n2 time sheets"},
        {"fortnightly, paid", 3, 1, false, "2 time sheets processed."},
        {"monthly, every sheet fails", 2, 2, true, "0 time sheets processed.\r\n2 time sheets"},
        {"monthly, paid", 2, 2, false, "2 time sheets processed."},
    };
    ScopedClock clock(DateTime{Date::fromYmd(2025, 6, 10), 10 * 3600});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tvtest::DemoPayRun demo;
        const tvtest::EnteredRun r =
            tvtest::RunSettingsAsUser(session(), k.interval, Date::fromYmd(2025, 6, 10));
        ASSERT_GT(tvtest::AutoAddSheets(db(), r), 0);
        if (k.belowZero) payBelowZero(r.taxWeek);
        ASSERT_EQ(ceaseAndNotify(k.empNo).taxWeek, r.taxWeek) << "the cessation is in the period";
        const std::string marks = calendarMarks();

        const std::string outcome = processAsTheClerk(r);
        EXPECT_TRUE(outcome.starts_with(k.outcome)) << outcome;
        if (k.belowZero) {
            EXPECT_EQ(calendarMarks(), marks);
            EXPECT_EQ(lastRunOf(k.interval), "None");
        } else {
            EXPECT_NE(calendarMarks(), marks);
            EXPECT_NE(lastRunOf(k.interval), "None");
        }
    }
}

// Rolling back the one sheet processing paid in a period leaves it
// unprocessed, though another employee's cessation payment stays in it.
TEST_F(ProcessForms, RollingBackThePaidSheetsUnmarksAPeriodLeftWithACessation) {
    struct Case {
        const char* name;
        int ceasedEmp, paidEmp, interval;
    };
    const Case cases[] = {{"weekly", 4, 1, 0}, {"fortnightly", 6, 3, 1}, {"monthly", 5, 2, 2}};
    ScopedClock clock(DateTime{Date::fromYmd(2025, 6, 10), 10 * 3600});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tvtest::DemoPayRun demo;
        const PayRun ceased = ceaseAndNotify(k.ceasedEmp);
        const tvtest::EnteredRun r =
            tvtest::RunSettingsAsUser(session(), k.interval, ceased.payDate);
        ASSERT_EQ(tvtest::AutoAddSheets(db(), r), 1) << "a ceased employee gets no sheet";
        const std::string marks = calendarMarks();
        ASSERT_EQ(processAsTheClerk(r), "1 time sheet processed.");
        ASSERT_NE(calendarMarks(), marks);

        ASSERT_TRUE(RollbackEmployeePay(db(), k.paidEmp, r.taxWeek, "R"));
        EXPECT_EQ(calendarMarks(), marks);
        EXPECT_EQ(lastRunOf(k.interval), "None");
    }
}

TEST_F(ProcessForms, EveryEmployeeOnEmergencyTaxIsWarnedAndCancelEndsTheCommand) {
    tvtest::InAction([&] {
        auto e = db().cursor("EMPLOYEE");
        for (bool ok = e.first(); ok; ok = e.next()) {
            e.edit();
            e.setString("TAXBASIS", "E");
            e.post();
        }
    });
    AllEmployeesOnEmergencyBasis(session(), "Y");  // armed as at company open
    prompts_.answer(PromptButton::No);             // no backup
    prompts_.answer(PromptButton::Cancel);
    RunProcessCommand(session(), nullptr, {}, DateTime{Date::fromYmd(2026, 3, 7), 0});
    ASSERT_EQ(prompts_.shown().size(), 2u) << "no RPN reminder after 2025";
    EXPECT_EQ(prompts_.shown()[1].text, kAllOnEmergencyTax);
    EXPECT_TRUE(shown_.empty()) << "no run settings";
}

TEST_F(ProcessForms, AFailedDataCheckAsksToCancelProcessing) {
    tvtest::InAction([&] {
        auto e = db().cursor("EMPLOYEE");
        e.append();
        e.setInt("EMPNO", 0);
        e.setString("PAYPERIOD", "W");
        e.post();
    });
    prompts_.answer(PromptButton::Ok);   // Error 2001
    prompts_.answer(PromptButton::Yes);  // cancel
    RunProcessCommand(session(), nullptr, {}, kFriday);
    ASSERT_EQ(prompts_.shown().size(), 2u);
    EXPECT_TRUE(prompts_.shown()[0].text.starts_with("Error 2001"));
    EXPECT_EQ(prompts_.shown()[1].text, "Cancel Payslip Processing");
    EXPECT_TRUE(shown_.empty());
}

TEST_F(ProcessForms, APendingRollbackStopsProcessingALaterWeek) {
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
    handlers_["frmRunSetting"] = ChooseWeek10;
    prompts_.answer(PromptButton::No);  // no backup
    prompts_.answer(PromptButton::Ok);
    RunProcessCommand(session(), nullptr, {}, DateTime{Date::fromYmd(2026, 3, 7), 0});
    EXPECT_EQ(prompts_.shown().back().caption, "Rollback / Replacement for prior week pending");
    EXPECT_EQ(shown_, std::vector<QString>{"frmRunSetting"});
}

TEST_F(ProcessForms, TheToolBarButtonAndTheMenusAreWired) {
    TMainForm25 window(session());
    EXPECT_FALSE(window.hasCommandHandler("cmdProcessClick"));
    RegisterProcessCommands(window, session(), {});
    EXPECT_TRUE(window.hasCommandHandler("cmdProcessClick"));
    EXPECT_TRUE(window.hasCommandHandler("CheckTimesheets1Click"));
    const auto actions = window.commandActions("cmdProcessClick");
    EXPECT_NE(std::find(actions.begin(), actions.end(), window.menuItem("Payroll > Process...")),
              actions.end());
}

TEST_F(ProcessForms, IntegrityCheckDialogListsCorrectsAndPrints) {
    enterWeek10();
    // Employee 4's sheet lost its non-gross pay and half its taxable pay.
    tvtest::InAction([&] {
        auto w = db().cursor("WEEKLY");
        w.setTag("TAG1");
        ASSERT_TRUE(w.seek("10    4"));
        w.edit();
        w.setMoney("TAXABLE", w.getMoney("TAXABLE") / 2);
        w.setMoney("NonGrPay", Money::parseOrThrow("12.5"));
        w.post();
    });

    TfrmIntegCheck form(db());
    EXPECT_EQ(form.windowTitle(), "Integrity Check");
    EXPECT_TRUE(form.lblOperatingSystem->text().startsWith("Operating System: "));
    EXPECT_TRUE(form.lblCpuVendor->text().startsWith("CPU Vendor: "));
    prompts_.answer(PromptButton::No);  // do not correct yet
    form.btnStartClick();
    ASSERT_EQ(form.grdErrors->model()->rowCount(), 1);
    EXPECT_EQ(form.grdErrors->model()->index(0, 16).data().toString(), "Total Incorrect");
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "integrity_check.png");

    const auto pages = IntegrityReportPages(GetWindowsProductName(), form.found().errors,
                                            QDateTime(QDate(2025, 3, 7), QTime(10, 30)));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_TRUE(
        pages[0].save(QString::fromStdString((PngDir() / "integrity_report.png").string())));
    // Many sheets run over several pages.
    const std::vector<SheetError> many(80, form.found().errors[0]);
    EXPECT_GT(IntegrityReportPages("x", many, QDateTime::currentDateTime()).size(), 1u);

    prompts_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    form.btnStartClick();
    EXPECT_EQ(prompts_.shown().back().text, "1 Time Sheet corrected");
    prompts_.answer(PromptButton::Ok);
    form.btnStartClick();
    EXPECT_EQ(prompts_.shown().back().text, kNoErrorsFound);
    EXPECT_EQ(form.grdErrors->model()->rowCount(), 0);
}

TEST_F(ProcessForms, AfterProcessingTheCheckShowsItselfOnlyWithErrors) {
    ShowIntegrityCheck(db(), "S");
    EXPECT_TRUE(shown_.empty());
    ShowIntegrityCheck(db(), "D");
    EXPECT_EQ(shown_, std::vector<QString>{"frmIntegCheck"});
}

}  // namespace

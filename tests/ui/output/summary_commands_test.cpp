// The year-end statements and the summaries as the main window's commands
// run them, on a copy of the demonstration company after a processed
// weekly run: the selection dialogs come first, their choices reach the
// report, a dialog's refusals are warnings that keep it open, and each
// dialog is rendered to PNG.

#include "ui/output/summary_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <filesystem>
#include <map>

#include "common/layout_check.h"
#include "common/test_session.h"
#include "employees/holiday_records.h"
#include "output/payslip_run_fixture.h"
#include "output/report/page_source.h"
#include "platform/prompts.h"
#include "rules/program_today.h"
#include "ui/kit/date_box.h"
#include "ui/kit/modal_runner.h"
#include "ui/output/analysis_forms.h"
#include "ui/output/hr_report_forms.h"
#include "ui/output/period_pickers.h"
#include "ui/output/prsa_forms.h"
#include "ui/output/statement_forms.h"
#include "ui/report/report_form.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// The demonstration company's surnames in the one order of surnames.
const QStringList kDemoBySurname = {QStringLiteral("Doyle"),
                                    QStringLiteral("Kelly"),
                                    QStringLiteral("Murphy"),
                                    QString::fromUtf8("Ní Bhriain"),
                                    QString::fromUtf8("Ó Súilleabháin"),
                                    QStringLiteral("O'Brien")};

// Reads the column top to bottom in the grid's current row order, so after a sortByColumn call the
// list shows the new order; every row is expected to have an item in that column.
QStringList ColumnTexts(const QTableWidget& grid, int column) {
    QStringList texts;
    for (int r = 0; r < grid.rowCount(); ++r) texts << grid.item(r, column)->text();
    return texts;
}

// Each test gets a fresh main window on the processed demonstration company, with the clock held
// at 15 June 2025 and prompts answered by a script. Members are built in declaration order before
// SetUp runs and destroyed in reverse, so the window goes before the prompter scope and the clock.
class SummaryCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The session's run settings are set before the window is built and the summary commands
        // are registered, so that Run can trigger those commands by handler name.
        tvtest::Session().SetRunDate(Date::fromYmd(2025, 1, 3));
        tvtest::Session().SetRunInterval(0);
        window_.emplace(tvtest::Session());
        RegisterSummaryReportCommands(*window_, tvtest::Session());
    }

    // Runs the command; `dialog` answers the selection dialog.  The dumps
    // of the previews shown, in order.
    std::vector<QString> Run(const char* handler, const std::function<int(QDialog&)>& dialog) {
        // The runner sees every modal dialog the command opens while Run is active. Report
        // previews are dumped and closed here, and any other dialog goes to the caller's callback,
        // whose return value becomes that dialog's result.
        std::vector<QString> dumps;
        ScopedModalRunner runner([&](QDialog& d) {
            if (auto* preview = dynamic_cast<TfrmReport*>(&d)) {
                dumps.push_back(DumpPages(AllPages(preview->preview().source())));
                return int(QDialog::Rejected);
            }
            return dialog(d);
        });
        // The command runs to completion inside trigger, so by the time it returns, `dumps` holds
        // every preview the command showed.
        window_->command(handler)->trigger();
        return dumps;
    }

    // The clock is held at 15 June 2025 for the whole test, so the pickers open on June and the
    // date boxes show that day.
    ScopedTodayClock clock_{Date::fromYmd(2025, 6, 15)};
    tvtest::ProcessedWeek week_;
    // The prompter records each text it shows and answers from a queue filled by answer(); tests
    // that expect a warning queue one Ok answer before running the command. scope_ must be
    // declared after prompts_ because it is initialised from it.
    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
    // An optional, so that the window is built in SetUp only after the session's run settings are
    // in place.
    std::optional<TMainForm25> window_;
};

// The statements dialog opens with every row ticked. Its ticked list follows the grid's current
// order, and the report prints its pages in employee-number order whatever that order is.
TEST_F(SummaryCommands, StatementsAreThoseOfTheTickedEmployees) {
    const auto dumps = Run("mnuEmpStatementsClick", [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmP60s&>(d);
        QTableWidget& grid = *dialog.grdEmployees;
        EXPECT_EQ(dialog.TickedEmpNos().size(), static_cast<std::size_t>(grid.rowCount()));
        // Opened by last name in the one order of surnames (Ó among the
        // O's, not after the Z's), that title bold; the buttons as the
        // clerk knows them.
        EXPECT_EQ(ColumnTexts(grid, 2), kDemoBySurname);
        // Sorting descending and then ascending again checks that the surname sort is reversible,
        // and it leaves the grid as it opened before the header and button checks.
        grid.sortByColumn(2, Qt::DescendingOrder);
        QStringList descending = kDemoBySurname;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(ColumnTexts(grid, 2), descending);
        grid.sortByColumn(2, Qt::AscendingOrder);
        EXPECT_TRUE(grid.horizontalHeaderItem(2)->font().bold());
        EXPECT_FALSE(grid.horizontalHeaderItem(5)->font().bold());
        EXPECT_EQ(dialog.btnDisplay->text(), "&Display");
        EXPECT_EQ(dialog.btnClose->text(), "Cancel");
        tvtest::SaveCheckedPng(dialog, TV_OUTPUT_UI_PNG_DIR, "employee_statements_select.png");
        // Finds a row by the employee number held as UserRole data in column 5, because sorting
        // moves rows around; it returns -1 when no row holds that number.
        const auto rowOf = [&](int empNo) {
            for (int r = 0; r < grid.rowCount(); ++r)
                if (grid.item(r, 5)->data(Qt::UserRole).toInt() == empNo) return r;
            return -1;
        };
        // Clearing every tick first leaves exactly employees 4 and 1 chosen. In surname order
        // Kelly (4) sits above Ó Súilleabháin (1), so the ticked list reads {4, 1}.
        dialog.setAllTicked(false);
        grid.item(rowOf(4), 0)->setCheckState(Qt::Checked);
        grid.item(rowOf(1), 0)->setCheckState(Qt::Checked);
        EXPECT_EQ(dialog.TickedEmpNos(), (std::vector<int>{4, 1})) << "Kelly before Ó Súilleabháin";
        // Sorting by the number column turns the ticked list into {1, 4} and moves the bold title
        // from column 2 to column 5.
        grid.sortByColumn(5, Qt::AscendingOrder);  // by number
        EXPECT_EQ(dialog.TickedEmpNos(), (std::vector<int>{1, 4}));
        EXPECT_TRUE(grid.horizontalHeaderItem(5)->font().bold());
        EXPECT_FALSE(grid.horizontalHeaderItem(2)->font().bold());
        // displayClick produces the single preview that Run dumps. Rejecting afterwards only
        // closes the selection dialog.
        dialog.displayClick();
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(dumps[0].contains(QStringLiteral("Employee Statement")));
    EXPECT_TRUE(dumps[0].contains(QStringLiteral("Niamh Kelly")));
    // A name that appears on neither ticked employee's page, so finding it would mean an unticked
    // employee's statement was printed.
    EXPECT_FALSE(dumps[0].contains(QStringLiteral("Aoife")));
    // Employee 1's page first, whatever order the list had.
    EXPECT_LT(dumps[0].indexOf(QStringLiteral("Súilleabháin")),
              dumps[0].indexOf(QStringLiteral("Niamh Kelly")));
}

TEST_F(SummaryCommands, PeriodSummaryAsksForAPeriodAndRefreshesTheMonthlyReturns) {
    // One Ok answer is queued for the single warning the test expects to see.
    prompts_.answer(PromptButton::Ok);
    const auto dumps = Run("mnuPeriodSummaryClick", [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmPeriodSummarySelect&>(d);
        EXPECT_EQ(dialog.cbMonths->currentText(), "June");
        tvtest::SaveCheckedPng(dialog, TV_OUTPUT_UI_PNG_DIR, "period_summary_select.png");
        // Clearing the month leaves no period chosen. displayClick then shows "Please select a
        // Report Period" and keeps the dialog open, with no preview.
        dialog.cbMonths->setCurrentIndex(-1);
        dialog.displayClick();
        // Choosing the first quarter button gives the dialog a period, so the second displayClick
        // yields the January–March preview.
        dialog.rgQtrs->button(0)->click();
        dialog.displayClick();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(prompts_.shownTexts(), std::vector<std::string>{"Please select a Report Period"});
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(dumps[0].contains(QStringLiteral("Tax Quarter : January - March")));
    // After the summary runs, the P30DATA table holds three rows.
    auto p30 = week_.demo.db().cursor("P30DATA");
    EXPECT_EQ(p30.count(), 3u);
}

TEST_F(SummaryCommands, DateRangeOpensOnTheMonthsBegunAndRefusesAReversedRange) {
    prompts_.answer(PromptButton::Ok);
    const auto dumps = Run("mnuSummbyDtRangeClick", [&](QDialog& d) {
        auto& dialog = dynamic_cast<TSelDateRng&>(d);
        EXPECT_EQ(dialog.FromDate(), Date::fromYmd(2025, 1, 1));
        EXPECT_EQ(dialog.ToDate(), Date::fromYmd(2025, 6, 30));
        EXPECT_EQ(dialog.cbMonthsTo->currentText(), "June");
        tvtest::SaveCheckedPng(dialog, TV_OUTPUT_UI_PNG_DIR, "date_range_select.png");
        // A From date of 1 July 2025, later than the To date of 30 June, is refused with a
        // warning, and the dialog's result stays 0 (not accepted).
        dialog.editFromDate->setDate(QDate(2025, 7, 1));
        dialog.okClick();
        EXPECT_EQ(dialog.result(), 0);
        dialog.editFromDate->setDate(QDate(2025, 1, 1));
        // With the range put right, okClick accepts the dialog. Returning its result passes
        // Accepted on to the command, which then shows the preview.
        dialog.okClick();
        return dialog.result();
    });
    EXPECT_EQ(prompts_.shownTexts(),
              std::vector<std::string>{"From date must be earlier than To date"});
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(dumps[0].contains(QStringLiteral("01/01/2025 - 30/06/2025")));
}

// The date-range summary is saved under its own title: saving it and the
// year-to-date summary keeps both.
TEST_F(SummaryCommands, EachSummaryProposesAFileOfItsOwnTitle) {
    std::vector<std::string> proposed;
    // With the chooser cancelled, savePdfClick stops at the file dialog, but the prompter still
    // records the name it proposed, so nothing is written to disk.
    ScopedModalRunner runner([&](QDialog& d) {
        if (auto* preview = dynamic_cast<TfrmReport*>(&d)) {
            prompts_.cancelChooser();
            preview->savePdfClick();
            proposed.push_back(prompts_.shown().back().fileName);
            return int(QDialog::Rejected);
        }
        return int(QDialog::Accepted);  // the date range as it opens
    });
    // The two commands are triggered in this order, so the proposed names appear year-to-date
    // first and date range second.
    window_->command("mnuYTDSummaryClick")->trigger();
    window_->command("mnuSummbyDtRangeClick")->trigger();
    EXPECT_EQ(proposed,
              (std::vector<std::string>{"Year To Date Summary Report.pdf", "Summary Report.pdf"}));
}

TEST_F(SummaryCommands, GrossToNetOfAPeriodWithoutPaymentsIsAMessage) {
    prompts_.answer(PromptButton::Ok);
    // 7 March 2025 is a date on which no payments were processed, while 3 January 2025 falls in
    // the processed week. Only January should produce a preview, and March should produce the one
    // message checked below.
    for (const QDate& runDate : {QDate(2025, 3, 7), QDate(2025, 1, 3)}) {
        const auto dumps = Run("GrosstoNet1Click", [&](QDialog& d) {
            auto& picker = dynamic_cast<TfrmRptSelect&>(d);
            picker.txtDateRun->setDate(runDate);
            return int(QDialog::Accepted);
        });
        // One preview for the January date and none for March.
        EXPECT_EQ(dumps.size(), runDate.month() == 1 ? 1u : 0u);
        if (!dumps.empty()) {
            // The name is matched with the spacing the report itself uses.
            EXPECT_TRUE(dumps[0].contains(QStringLiteral("Seán  Ó Súilleabháin")));
        }
    }
    EXPECT_EQ(prompts_.shownTexts(),
              std::vector<std::string>{
                  "No Payments to report for Week No: 10; Fortnight No: 5; Month No: 3"});
}

// The analyses' dialogs hand the ticked employees, the type and the
// description on; the description list follows the type.
TEST_F(SummaryCommands, AnalysisDialogsReportTheirChoice) {
    // Adds one deduction of 6.66 for employee 4 in week 1, plus a LOOKUP description of type "O",
    // so that the description list for the chosen type holds two entries.
    tvtest::InAction([&] {
        auto d = week_.demo.db().cursor("PAYDED");
        d.append();
        d.setInt("EMPNO", 4);
        d.setInt("WEEKNO", 1);
        d.setString("PayNdx", "01");
        d.setString("TYPE", "1");
        d.setString("DESC", "Employee's");
        d.setMoney("AMT", Money::parseOrThrow("6.66"));
        d.post();
        auto l = week_.demo.db().cursor("LOOKUP");
        l.append();
        l.setString("TYPE", "O");
        l.setString("DESC", "Employee's");
        l.post();
    });
    const auto dumps = Run("DedsSummaryClick", [&](QDialog& d) {
        auto& dialog = dynamic_cast<TselDedRpt&>(d);
        EXPECT_EQ(dialog.toWeek->value(), 25);  // the first week starting after 15 June
        // Index 7 selects the type the report heads "Other". Its description list then has two
        // entries, and index 1 is the added "Employee's".
        dialog.cbDeductionType->setCurrentIndex(7);
        EXPECT_EQ(dialog.cbDescription->count(), 2);
        dialog.cbDescription->setCurrentIndex(1);
        tvtest::SaveCheckedPng(dialog, TV_OUTPUT_UI_PNG_DIR, "deductions_analysis_select.png");
        dialog.printClick();
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(dumps[0].contains(QStringLiteral("Other; Employee's")));
    EXPECT_TRUE(dumps[0].contains(QStringLiteral("6.66")));

    const auto payTypes = Run("PayTypeAnalysis1Click", [&](QDialog& d) {
        auto& dialog = dynamic_cast<TPayTypeAnalysisRptForm&>(d);
        EXPECT_EQ(dialog.cbPayType->currentText(), "All");
        // After clearing every tick, findLastName("kel") makes Kelly's row current, and ticking
        // that row leaves only employee 4 chosen.
        dialog.setAllTicked(false);
        dialog.findLastName(QStringLiteral("kel"));
        dialog.grdEmployees->item(dialog.grdEmployees->currentRow(), 0)->setCheckState(Qt::Checked);
        EXPECT_EQ(dialog.TickedEmpNos(), std::vector<int>{4});
        tvtest::SaveCheckedPng(dialog, TV_OUTPUT_UI_PNG_DIR, "pay_type_analysis_select.png");
        dialog.printClick();
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(payTypes.size(), 1u);
    EXPECT_TRUE(payTypes[0].contains(QStringLiteral("Kelly Niamh")));
    EXPECT_FALSE(payTypes[0].contains(QStringLiteral("Súilleabháin")));
}

TEST_F(SummaryCommands, PrsaStatementsRefuseAnEmptyChoiceAndProvidersStartTicked) {
    // Sets up two providers, P1 and P2, but only one contribution: employee 4, week 1, to P1, for
    // 25.50.
    tvtest::InAction([&] {
        auto p = week_.demo.db().cursor("PRSAPROV");
        for (const char* id : {"P1", "P2"}) {
            p.append();
            p.setString("ID", id);
            p.setString("PROVNAME", std::string("Provider ") + id);
            p.post();
        }
        auto c = week_.demo.db().cursor("PRSAINFO");
        c.append();
        c.setInt("EMPNO", 4);
        c.setInt("WEEKNO", 1);
        c.setString("PROVID", "P1");
        c.setMoney("PRSAEE", Money::parseOrThrow("25.50"));
        c.post();
    });
    prompts_.answer(PromptButton::Ok);
    const auto dumps = Run("PRSAStatements1Click", [&](QDialog& d) {
        auto& dialog = dynamic_cast<TrptPRSAStatements&>(d);
        // The dialog opens with only employee 4 ticked, the one employee who has a contribution
        // row.
        EXPECT_EQ(dialog.TickedEmpNos(), std::vector<int>{4});
        tvtest::SaveCheckedPng(dialog, TV_OUTPUT_UI_PNG_DIR, "prsa_statements_select.png");
        // Printing with nothing ticked shows "No employees selected" and no preview; after ticking
        // everyone, the second printClick gives the one preview.
        dialog.setAllTicked(false);
        dialog.printClick();
        dialog.setAllTicked(true);
        dialog.printClick();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(prompts_.shownTexts(), std::vector<std::string>{"No employees selected"});
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(dumps[0].contains(QStringLiteral("25.50")));

    const auto providers = Run("ProvidersDetail1Click", [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmSelProvs&>(d);
        EXPECT_EQ(dialog.windowTitle(), "Providers Detailed PRSA Statements");
        // Only P1, the provider with a contribution, starts ticked, even though P2 is on file.
        EXPECT_EQ(dialog.TickedIds(), std::vector<QString>{"P1"});
        tvtest::SaveCheckedPng(dialog, TV_OUTPUT_UI_PNG_DIR, "prsa_providers_select.png");
        dialog.printClick();
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_TRUE(providers[0].contains(QStringLiteral("P1  Provider P1")));
}

// Detail and summary of the PRSA providers proposed one file name, so
// saving both kept one: each is saved under its own title.
TEST_F(SummaryCommands, EachProviderStatementProposesAFileOfItsOwnTitle) {
    tvtest::InAction([&] {
        auto p = week_.demo.db().cursor("PRSAPROV");
        p.append();
        p.setString("ID", "P1");
        p.setString("PROVNAME", "Provider P1");
        p.post();
    });
    std::vector<std::string> proposed;
    // Each command opens the provider dialog first. printClick there opens the preview, whose
    // proposed file name is recorded with the chooser cancelled. Every dialog is then rejected.
    ScopedModalRunner runner([&](QDialog& d) {
        if (auto* preview = dynamic_cast<TfrmReport*>(&d)) {
            prompts_.cancelChooser();
            preview->savePdfClick();
            proposed.push_back(prompts_.shown().back().fileName);
        } else if (auto* providers = dynamic_cast<TfrmSelProvs*>(&d)) {
            providers->printClick();
        }
        return int(QDialog::Rejected);
    });
    window_->command("ProvidersDetail1Click")->trigger();
    window_->command("ProvidersReport1Click")->trigger();
    EXPECT_EQ(proposed, (std::vector<std::string>{"PRSA Providers Detail 2025.pdf",
                                                  "PRSA Providers Summary 2025.pdf"}));
}

// Opening the holiday report puts each HOLS row's days into the one total
// of its kind and clears the other three, before the options are asked:
// also when they are cancelled.  A holiday changed since the last opening
// moves to its new total.
TEST_F(SummaryCommands, HolidayReportStoresEveryRowsTotalsAlsoWhenCancelled) {
    // Four holidays are stored: employee 1 with type A, paid and unpaid, and employee 4 with type
    // B, paid and unpaid. From the expected totals below, A/Y goes to PAIDHOLS, A/N to UNPAIDHOLS,
    // B/Y to PAIDBANK and B/N to UNPAIDBANK. Hours are set to days times 8.
    xbase::Database& db = week_.demo.db();
    struct Entry {
        int empNo;
        const char *type, *paid, *days;
    };
    std::vector<HolidayRecord> held;
    for (const Entry& e : {Entry{1, "A", "Y", "1.00"}, Entry{1, "A", "N", "0.50"},
                           Entry{4, "B", "Y", "1.00"}, Entry{4, "B", "N", "2.00"}}) {
        HolidayRecord r = NewHoliday(e.empNo, Date::fromYmd(2025, 3, 3));
        r.holType = e.type;
        r.paid = e.paid;
        r.days = Money::parseOrThrow(e.days);
        r.hours = r.days * 8;
        StoreHoliday(db, r, "Employee");
        held.push_back(r);
    }
    // Each row's PAIDHOLS, UNPAIDHOLS, PAIDBANK and UNPAIDBANK, by RECID.
    const auto totals = [&] {
        // Money values are formatted to two places, so each row reads as four strings such as
        // "1.00", "0.00", "0.00", "0.00".
        std::map<int, std::vector<std::string>> all;
        auto h = db.cursor("HOLS");
        for (bool more = h.first(); more; more = h.next())
            for (const char* f : {"PAIDHOLS", "UNPAIDHOLS", "PAIDBANK", "UNPAIDBANK"})
                all[static_cast<int>(h.getInt("RECID"))].push_back(h.getMoney(f).toString(2));
        return all;
    };
    using Totals = std::vector<std::string>;
    // The options dialog is rejected, so no preview appears, yet the totals are already stored.
    EXPECT_TRUE(Run("mnuHolsClick", [](QDialog&) { return int(QDialog::Rejected); }).empty());
    EXPECT_EQ(totals(), (std::map<int, Totals>{
                            {held[0].recId, {"1.00", "0.00", "0.00", "0.00"}},
                            {held[1].recId, {"0.00", "0.50", "0.00", "0.00"}},
                            {held[2].recId, {"0.00", "0.00", "1.00", "0.00"}},
                            {held[3].recId, {"0.00", "0.00", "0.00", "2.00"}},
                        }));

    // The first holiday is moved from A/Y to B/N. On the next opening its 1.00 should leave
    // PAIDHOLS and land in UNPAIDBANK.
    held[0].holType = "B";
    held[0].paid = "N";
    StoreHoliday(db, held[0], "Employee");
    const auto shown = Run("mnuHolsClick", [](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(totals().at(held[0].recId), (Totals{"0.00", "0.00", "0.00", "1.00"}));
}

TEST_F(SummaryCommands, HrReportOptionsChooseTheEmployeeAndTheDepartment) {
    const auto holidays = Run("mnuHolsClick", [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmReportSelect&>(d);
        // The To date opens on the clock's day, 15 June 2025.
        EXPECT_EQ(dialog.edtTo->date(), QDate(2025, 6, 15));
        // The employees by surname as every list has them; "o" finds the
        // first of the O's, accented or not.
        EXPECT_EQ(ColumnTexts(*dialog.grdEmployees, 2), kDemoBySurname);
        dialog.findLastName(QStringLiteral("o"));
        // Row 4 is Ó Súilleabháin, the first of the two O surnames in kDemoBySurname, ahead of
        // O'Brien.
        EXPECT_EQ(dialog.grdEmployees->currentRow(), 4);
        // With only one employee chosen, the report takes the current row. findLastName("Kel")
        // moves that row to Kelly, so onlyEmpNo becomes 4.
        dialog.chkOneEmployee->setChecked(true);
        dialog.findLastName(QStringLiteral("Kel"));
        tvtest::SaveCheckedPng(dialog, TV_OUTPUT_UI_PNG_DIR, "holiday_report_options.png");
        EXPECT_EQ(dialog.Options().onlyEmpNo, std::optional<int>(4));
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(holidays.size(), 1u);
    EXPECT_TRUE(holidays[0].contains(QStringLiteral("Empl. No.: 4")));
    EXPECT_FALSE(holidays[0].contains(QStringLiteral("Súilleabháin")));

    const auto cancelled = Run("DeptReport1Click", [&](QDialog& d) {
        tvtest::SaveCheckedPng(d, TV_OUTPUT_UI_PNG_DIR, "department_report_options.png");
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(cancelled.empty());
    // The department is left blank, which the report prints as "All Depts.". With the To date
    // cleared, the report's To comes out as 31/12/2025.
    const auto depts = Run("DeptReport1Click", [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmReportSelDept&>(d);
        EXPECT_EQ(dialog.cbDepartment->currentText(), "");
        dialog.edtTo->setDate(QDate());
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(depts.size(), 1u);
    EXPECT_TRUE(depts[0].contains(QStringLiteral("To: 31/12/2025 All Depts.")));
    EXPECT_TRUE(depts[0].contains(QStringLiteral("780.00")));  // week 1 of employee 1
}

}  // namespace

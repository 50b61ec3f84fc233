// The output forms with the clock in 2025 and in 2026, on a copy of the
// demonstration company with weeks 1 and 2 processed and no run settings
// confirmed since it was loaded: the report period pickers open on today
// in 2025 and on the last processed period after it (and say so), the
// printed reports carry the clock's date, and Print and Email Payslips
// open on the company's current period.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>

#include "common/layout_check.h"
#include "common/test_session.h"
#include "common/test_values.h"
#include "employees/holiday_records.h"
#include "output/payslip_run_fixture.h"
#include "output/report/page_source.h"
#include "payrun/period_processing.h"
#include "platform/prompts.h"
#include "rules/program_today.h"
#include "ui/kit/date_box.h"
#include "ui/kit/modal_runner.h"
#include "ui/output/hr_report_forms.h"
#include "ui/output/payslip_email_form.h"
#include "ui/output/payslip_forms.h"
#include "ui/output/period_pickers.h"
#include "ui/output/report_commands.h"
#include "ui/output/statement_forms.h"
#include "ui/output/summary_commands.h"
#include "ui/report/report_form.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

using tvtest::D;

// What a form showed as it opened.
struct Opened {
    QDate date;
    QString week;
    QString note;  // "" when the note is hidden
};

QString NoteOf(QWidget& w) {
    auto* note = w.findChild<QLabel*>(QStringLiteral("lblDateNote"));
    EXPECT_NE(note, nullptr) << w.objectName().toStdString();
    return note && !note->isHidden() ? note->text().replace('\n', ' ') : QString();
}

const char kNote2026[] =
    "Today (14/12/2026) is outside the 2025 tax year: the company's current period, 08/01/2025, "
    "was taken.";
// A range's "To" covers every payment: the last day of week 2 (14/01/2025),
// whose payments are dated 10/01/2025.
const char kRangeNote2026[] =
    "Today (14/12/2026) is outside the 2025 tax year: the company's current period, 14/01/2025, "
    "was taken.";
// The holidays report lists every holiday of the tax year.
const char kYearEndNote2026[] =
    "Today (14/12/2026) is outside the 2025 tax year: the last day of the tax year, 31/12/2025, "
    "was taken.";

class YearDatesForms : public ::testing::Test {
protected:
    YearDatesForms() {
        week_.demo.addSheet(2, 1, "01", {{"Basic Pay", "1", "780"}});
        week_.demo.addSheet(2, 4, "01", {{"Basic Pay", "1", "620"}});
        EXPECT_EQ(
            ProcessPayPeriod(week_.demo.db(), PayRun{0, 2, 1, D(2025, 1, 10)}).processedCount(), 2);
        tvtest::Session().SetRunDate(Date());
        tvtest::Session().SetRunInterval(-1);
        window_.emplace(tvtest::Session());
        RegisterPayrollReportCommands(*window_, tvtest::Session());
        RegisterSummaryReportCommands(*window_, tvtest::Session());
    }
    ~YearDatesForms() override { tvtest::Session().SetRunDate(Date()); }

    tvtest::ProcessedWeek week_;
    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
    std::optional<TMainForm25> window_;
};

TEST_F(YearDatesForms, ReportPickersOpenOnTodayIn2025AndOnTheLastProcessedPeriodAfterIt) {
    const struct {
        Date clock;
        QDate date;
        const char* week;
        const char* note;
    } cases[] = {
        {D(2025, 6, 15), QDate(2025, 6, 15), "24", ""},
        {D(2026, 12, 14), QDate(2025, 1, 8), "2", kNote2026},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock.toDmy());
        ScopedTodayClock clock(c.clock);
        for (const char* handler :
             {"WeeklyTaxSummary1Click", "PayrollInformation1Click", "CashAnalysisReport1Click"}) {
            SCOPED_TRACE(handler);
            std::optional<Opened> opened;
            ScopedModalRunner runner([&](QDialog& d) {
                if (auto* p = dynamic_cast<TfrmRptSelect*>(&d)) {
                    opened = Opened{p->txtDateRun->date(), p->pnlTaxWeek->text(), NoteOf(d)};
                    if (c.clock.year() == 2026)
                        tvtest::SaveCheckedPng(d, TV_OUTPUT_UI_PNG_DIR, "report_picker_2026.png");
                } else if (auto* t = dynamic_cast<TfrmTaxSum*>(&d)) {
                    opened = Opened{t->txtDateRun->date(), t->pnlTaxWeek->text(), NoteOf(d)};
                }
                return int(QDialog::Rejected);
            });
            window_->command(handler)->trigger();
            ASSERT_TRUE(opened.has_value());
            EXPECT_EQ(opened->date, c.date);
            EXPECT_EQ(opened->week, c.week);
            EXPECT_EQ(opened->note, c.note);
        }
    }
}

// The holiday and department reports' "To" is today in 2025; outside 2025
// it is the last day of the tax year for the holidays and the end of the
// last processed period for the department report, and each dialog says
// which date it took, as the period pickers do.
TEST_F(YearDatesForms, TheHolidayAndDepartmentReportsSayWhichToDateTheyTook) {
    const struct {
        const char* command;
        Date clock;
        QDate to;
        const char* note;
    } cases[] = {
        {"mnuHolsClick", D(2025, 6, 15), QDate(2025, 6, 15), ""},
        {"mnuHolsClick", D(2026, 12, 14), QDate(2025, 12, 31), kYearEndNote2026},
        {"DeptReport1Click", D(2025, 6, 15), QDate(2025, 6, 15), ""},
        {"DeptReport1Click", D(2026, 12, 14), QDate(2025, 1, 14), kRangeNote2026},
    };
    for (const auto& c : cases) {
        const std::string command = c.command;
        SCOPED_TRACE(command + " " + c.clock.toDmy());
        ScopedTodayClock clock(c.clock);
        std::optional<Opened> opened;
        ScopedModalRunner runner([&](QDialog& d) {
            DateBox* to = nullptr;
            if (auto* dept = dynamic_cast<TfrmReportSelDept*>(&d)) to = dept->edtTo;
            if (auto* hols = dynamic_cast<TfrmReportSelect*>(&d)) to = hols->edtTo;
            if (to) {
                opened = Opened{to->date(), {}, NoteOf(d)};
                if (c.clock.year() == 2026)
                    tvtest::SaveCheckedPng(d, TV_OUTPUT_UI_PNG_DIR, command + "_options_2026.png");
            }
            return int(QDialog::Rejected);
        });
        window_->command(command)->trigger();
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->date, c.to);
        EXPECT_EQ(opened->note, c.note);
    }
}

// With weeks 1 to 4 processed (week 4 runs 22/01 to 28/01/2025 and is paid
// on 24/01), the department report proposes a range that takes in every
// payment: after 2025 "To" had been 22/01/2025, the first day of week 4,
// and its "Report Period" left out the week-4 pay.  In 2025 a week paid
// ahead of today is taken in as well.  Accepted as proposed, the report
// period's pay equals the year to date.  The holidays report lists
// holidays, not payments: its "To" is today in 2025 (a holiday booked
// after today is not yet listed) and the year's last day after it, not the
// end of the processed weeks.
TEST_F(YearDatesForms, TheHrReportsProposeARangeCoveringEveryPaymentProcessed) {
    xbase::Database& db = week_.demo.db();
    for (int week = 3; week <= 4; ++week) {
        week_.demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
        week_.demo.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
        const PayRun run{0, week, 1, D(2025, 1, 10 + 7 * (week - 2))};
        EXPECT_EQ(ProcessPayPeriod(db, run).processedCount(), 2);
    }
    HolidayRecord holiday = NewHoliday(4, D(2025, 1, 24));
    holiday.holType = "A";
    holiday.paid = "Y";
    holiday.days = Money::parseOrThrow("1");
    holiday.hours = Money::parseOrThrow("8");
    StoreHoliday(db, holiday, "Employee");
    // Week 4 is 22/01 to 28/01/2025.
    const struct {
        Date clock;
        QDate to, holidaysTo;
        QString note, holidaysNote;
        bool week4HolidayListed;
    } cases[] = {
        {D(2026, 12, 15), QDate(2025, 1, 28), QDate(2025, 12, 31),
         "Today (15/12/2026) is outside the 2025 tax year: the company's current period, "
         "28/01/2025, was taken.",
         "Today (15/12/2026) is outside the 2025 tax year: the last day of the tax year, "
         "31/12/2025, was taken.",
         true},
        {D(2025, 1, 23), QDate(2025, 1, 28), QDate(2025, 1, 23), "", "", false},
        {D(2025, 6, 15), QDate(2025, 6, 15), QDate(2025, 6, 15), "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock.toDmy());
        ScopedTodayClock clock(c.clock);
        std::map<std::string, QString> dumps;
        std::map<std::string, QDate> proposed;
        for (const char* command : {"mnuHolsClick", "DeptReport1Click"}) {
            ScopedModalRunner runner([&](QDialog& d) {
                if (auto* preview = dynamic_cast<TfrmReport*>(&d)) {
                    dumps[command] = DumpPages(AllPages(preview->preview().source()));
                    return int(QDialog::Rejected);
                }
                DateBox* to = nullptr;
                if (auto* dept = dynamic_cast<TfrmReportSelDept*>(&d)) to = dept->edtTo;
                if (auto* hols = dynamic_cast<TfrmReportSelect*>(&d)) to = hols->edtTo;
                if (to == nullptr) return int(QDialog::Rejected);
                proposed[command] = to->date();
                EXPECT_EQ(NoteOf(d),
                          std::string(command) == "mnuHolsClick" ? c.holidaysNote : c.note)
                    << command;
                return int(QDialog::Accepted);
            });
            window_->command(command)->trigger();
        }
        EXPECT_EQ(proposed["DeptReport1Click"], c.to);
        EXPECT_EQ(proposed["mnuHolsClick"], c.holidaysTo);
        ASSERT_EQ(dumps.size(), 2u);
        // Four weeks of 780.00 and 620.00: the department's total for the
        // range and for the year to date are the same 5,600.00.
        const QString& dept = dumps["DeptReport1Click"];
        EXPECT_EQ(dept.count(QStringLiteral("5,600.00")), 2) << dept.toStdString();
        EXPECT_FALSE(dept.contains(QStringLiteral("4,200.00"))) << "week 4 left out";
        EXPECT_EQ(dumps["mnuHolsClick"].contains(QStringLiteral("24/01/2025")),
                  c.week4HolidayListed)
            << dumps["mnuHolsClick"].toStdString();
    }
}

// A holiday booked for the end of 2025 is listed by the report made in
// 2026 as proposed: the range ends on 31/12/2025, whatever pay periods
// were processed (weeks 1 and 2 here).  In 2025 the range ends today, so a
// holiday booked ahead is not yet listed.
TEST_F(YearDatesForms, TheHolidaysReportListsEveryHolidayOfTheYearByDefault) {
    xbase::Database& db = week_.demo.db();
    for (const auto& [empNo, day] : {std::pair{4, D(2025, 1, 24)}, std::pair{4, D(2025, 12, 22)},
                                     std::pair{1, D(2025, 8, 15)}}) {
        HolidayRecord holiday = NewHoliday(empNo, day);
        holiday.holType = "A";
        holiday.paid = "Y";
        holiday.days = Money::parseOrThrow("1");
        holiday.hours = Money::parseOrThrow("8");
        StoreHoliday(db, holiday, "Employee");
    }
    const struct {
        Date clock;
        const char* range;
        std::vector<const char*> listed, left;
    } cases[] = {
        {D(2026, 12, 15),
         "From: 01/01/2025   To: 31/12/2025",
         {"24/01/2025", "15/08/2025", "22/12/2025"},
         {}},
        {D(2025, 6, 15),
         "From: 01/01/2025   To: 15/06/2025",
         {"24/01/2025"},
         {"15/08/2025", "22/12/2025"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock.toDmy());
        ScopedTodayClock clock(c.clock);
        QString dump;
        ScopedModalRunner runner([&](QDialog& d) {
            if (auto* preview = dynamic_cast<TfrmReport*>(&d)) {
                dump = DumpPages(AllPages(preview->preview().source()));
                if (c.clock.year() == 2026) {
                    d.resize(900, 700);
                    tvtest::SaveCheckedPng(d, TV_OUTPUT_UI_PNG_DIR, "holidays_report_2026.png");
                }
                return int(QDialog::Rejected);
            }
            if (c.clock.year() == 2026)
                tvtest::SaveCheckedPng(d, TV_OUTPUT_UI_PNG_DIR, "holidays_report_options_2026.png");
            return int(QDialog::Accepted);  // as proposed
        });
        window_->command("mnuHolsClick")->trigger();
        EXPECT_TRUE(dump.contains(QString::fromUtf8(c.range))) << dump.toStdString();
        for (const char* day : c.listed) EXPECT_TRUE(dump.contains(QString::fromUtf8(day))) << day;
        for (const char* day : c.left) EXPECT_FALSE(dump.contains(QString::fromUtf8(day))) << day;
    }
}

// The summaries' pickers preselect the month of the date in the tax year
// (for the date range, of the end that covers every payment): outside 2025
// each says which date it took, as the other pickers do.
TEST_F(YearDatesForms, TheSummaryPickersSayWhichDateTheyTook) {
    const struct {
        Date clock;
        QDate to;
        const char* month;
        const char* rangeNote;
        const char* periodNote;
    } cases[] = {
        {D(2025, 6, 15), QDate(2025, 6, 30), "June", "", ""},
        {D(2026, 12, 14), QDate(2025, 1, 31), "January", kRangeNote2026, kNote2026},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock.toDmy());
        ScopedTodayClock clock(c.clock);
        std::vector<Opened> opened;
        ScopedModalRunner runner([&](QDialog& d) {
            if (auto* range = dynamic_cast<TSelDateRng*>(&d)) {
                opened.push_back(
                    {range->editToDate->date(), range->cbMonthsTo->currentText(), NoteOf(d)});
                if (c.clock.year() == 2026)
                    tvtest::SaveCheckedPng(d, TV_OUTPUT_UI_PNG_DIR, "date_range_select_2026.png");
            } else if (auto* period = dynamic_cast<TfrmPeriodSummarySelect*>(&d)) {
                opened.push_back({{}, period->cbMonths->currentText(), NoteOf(d)});
                if (c.clock.year() == 2026)
                    tvtest::SaveCheckedPng(d, TV_OUTPUT_UI_PNG_DIR,
                                           "period_summary_select_2026.png");
            }
            return int(QDialog::Rejected);
        });
        window_->command("mnuSummbyDtRangeClick")->trigger();
        window_->command("mnuPeriodSummaryClick")->trigger();
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(opened[0].date, c.to);
        for (const Opened& o : opened) EXPECT_EQ(o.week, c.month);
        EXPECT_EQ(opened[0].note, c.rangeNote);
        EXPECT_EQ(opened[1].note, c.periodNote);
    }
}

// Week 5 runs from 29/01 to 04/02/2025 and is paid on 04/02: the date-range
// summary proposes the end of February, not of January (the month of the
// week's first day), so that the week-5 pay is summed.
TEST_F(YearDatesForms, TheDateRangeSummaryTakesInAWeekPaidInTheNextMonth) {
    xbase::Database& db = week_.demo.db();
    for (int week = 3; week <= 5; ++week) {
        week_.demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
        week_.demo.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
        const Date paid = week == 5 ? D(2025, 2, 4) : D(2025, 1, 10 + 7 * (week - 2));
        EXPECT_EQ(ProcessPayPeriod(db, PayRun{0, week, week == 5 ? 2 : 1, paid}).processedCount(),
                  2);
    }
    ScopedTodayClock clock(D(2026, 12, 15));
    QDate to;
    QString dump;
    ScopedModalRunner runner([&](QDialog& d) {
        if (auto* preview = dynamic_cast<TfrmReport*>(&d)) {
            dump = DumpPages(AllPages(preview->preview().source()));
            return int(QDialog::Rejected);
        }
        if (auto* range = dynamic_cast<TSelDateRng*>(&d)) {
            to = range->editToDate->date();
            range->okClick();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    window_->command("mnuSummbyDtRangeClick")->trigger();
    EXPECT_EQ(to, QDate(2025, 2, 28));
    // Five weeks of employee 1's 780.00.
    EXPECT_TRUE(dump.contains(QStringLiteral("3,900.00"))) << dump.toStdString();
}

// What a picker shows as it opens: its date boxes' dates and the choices
// of its lists and number boxes.
QStringList Shown(QDialog& d) {
    QStringList shown;
    for (const DateBox* box : d.findChildren<DateBox*>())
        shown << box->objectName() + "=" + box->date().toString(Qt::ISODate);
    for (const QComboBox* list : d.findChildren<QComboBox*>())
        shown << list->objectName() + "=" + list->currentText();
    for (const QSpinBox* number : d.findChildren<QSpinBox*>())
        shown << number->objectName() + "=" + QString::number(number->value());
    return shown;
}

// Every other picker of a date in the tax year opens, with the clock after
// the year, exactly as it would on the day of the last processed period
// (08/01/2025): never on 31/12/2025.  (The holidays report's range ends on
// the year's last day after it, and says so: it lists every holiday of the
// year, not the payments of the processed periods.)
TEST_F(YearDatesForms, EveryOtherPickerOpensAfterTheYearAsOnTheLastProcessedPeriod) {
    for (const char* handler :
         {"GrosstoNet1Click", "DedsSummaryClick", "PayTypeAnalysis1Click", "DeptReport1Click",
          "mnuPeriodSummaryClick", "mnuSummbyDtRangeClick", "TaxDeductionCards1Click",
          "DeductionsReport1Click"}) {
        SCOPED_TRACE(handler);
        const auto open = [&](Date clockDate) {
            ScopedTodayClock clock(clockDate);
            QStringList shown;
            ScopedModalRunner runner([&](QDialog& d) {
                if (shown.isEmpty()) shown = Shown(d);
                return int(QDialog::Rejected);
            });
            window_->command(handler)->trigger();
            return shown;
        };
        const QStringList onTheDay = open(D(2025, 1, 8));
        ASSERT_FALSE(onTheDay.isEmpty());
        const QStringList after = open(D(2026, 12, 14));
        EXPECT_EQ(after, onTheDay);
        EXPECT_FALSE(after.join(' ').contains("2025-12-31")) << after.join(' ').toStdString();
        EXPECT_FALSE(after.join(' ').contains("2026-")) << after.join(' ').toStdString();
    }
}

// A picker's date typed over and never left (OK pressed by its key) that
// is no date is said once, and OK goes no further: before, the report ran
// on the date the box held before, which it no longer showed.
TEST_F(YearDatesForms, APickersDateThatIsNoDateIsSaidOnceAndRunsNothing) {
    ScopedTodayClock clock(D(2025, 6, 15));
    for (const char* handler : {"mnuHolsClick", "DeptReport1Click", "mnuSummbyDtRangeClick",
                                "GrosstoNet1Click", "CashAnalysisReport1Click"}) {
        SCOPED_TRACE(handler);
        int dialogs = 0;
        bool accepted = false;
        ScopedModalRunner runner([&](QDialog& d) {
            if (++dialogs > 1) return int(QDialog::Rejected);
            const QList<DateBox*> boxes = d.findChildren<DateBox*>();
            EXPECT_FALSE(boxes.isEmpty());
            auto* ok = d.findChild<QPushButton*>(QStringLiteral("btnOK"));
            EXPECT_NE(ok, nullptr);
            if (boxes.isEmpty() || !ok) return int(QDialog::Rejected);
            boxes.back()->setText("31/02/2025");
            ok->click();
            accepted = d.result() == QDialog::Accepted;
            return int(QDialog::Rejected);
        });
        const std::size_t said = prompts_.shownTexts().size();
        prompts_.answer(PromptButton::Ok);
        window_->command(handler)->trigger();
        EXPECT_EQ(dialogs, 1) << "nothing run after the picker";
        EXPECT_FALSE(accepted);
        const std::vector<std::string> shown = prompts_.shownTexts();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(said),
                                           shown.end()),
                  std::vector<std::string>{"'31/02/2025' is not a valid date (DD/MM/YYYY)."});
        EXPECT_EQ(prompts_.pending(), 0u);
    }
}

TEST_F(YearDatesForms, PrintedReportsCarryTheClocksDate) {
    for (const Date today : {D(2025, 6, 15), D(2026, 12, 14)}) {
        SCOPED_TRACE(today.toDmy());
        ScopedTodayClock clock(today);
        std::vector<QString> dumps;
        ScopedModalRunner runner([&](QDialog& d) {
            if (auto* preview = dynamic_cast<TfrmReport*>(&d)) {
                dumps.push_back(DumpPages(AllPages(preview->preview().source())));
                return int(QDialog::Rejected);
            }
            if (auto* p = dynamic_cast<TfrmRptSelect*>(&d)) {
                p->txtDateRun->setDate(QDate(2025, 1, 10));
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        window_->command("WeeklyTaxSummary1Click")->trigger();
        window_->command("PayrollInformation1Click")->trigger();
        ASSERT_EQ(dumps.size(), 2u);
        for (const QString& dump : dumps) {
            EXPECT_TRUE(dump.contains(QString::fromStdString(today.toDmy()))) << dump.toStdString();
            if (today.year() == 2026) {
                EXPECT_FALSE(dump.contains(QStringLiteral("31/12/2025")));
            }
        }
    }
}

TEST_F(YearDatesForms, PayslipFormsOpenOnTheCompanysCurrentPeriod) {
    const struct {
        Date clock, confirmed;
        QDate date;
        const char* note;
    } cases[] = {
        {D(2025, 6, 15), Date(), QDate(2025, 6, 15), ""},
        {D(2026, 12, 14), Date(), QDate(2025, 1, 8), kNote2026},
        {D(2026, 12, 14), D(2025, 12, 24), QDate(2025, 12, 24),
         "Today (14/12/2026) is outside the 2025 tax year: the company's current period, "
         "24/12/2025, was taken."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock.toDmy() + " confirmed " + c.confirmed.toDmy());
        ScopedTodayClock clock(c.clock);
        tvtest::Session().SetRunDate(c.confirmed);
        tvtest::Session().SetRunInterval(c.confirmed.isBlank() ? -1 : 0);
        TfrmPayOpt print(tvtest::Session());
        EXPECT_EQ(print.txtDateRun->date(), c.date);
        EXPECT_EQ(NoteOf(print), c.note);
        TfrmPayslipEmail email(tvtest::Session());
        EXPECT_EQ(email.txtDateRun->date(), c.date);
        EXPECT_EQ(NoteOf(email), c.note);
        if (c.clock.year() == 2026 && c.confirmed.isBlank()) {
            tvtest::SaveCheckedPng(print, TV_OUTPUT_UI_PNG_DIR, "print_payslips_2026.png");
            tvtest::SaveCheckedPng(email, TV_OUTPUT_UI_PNG_DIR, "email_payslips_2026.png");
        }
    }
}

}  // namespace

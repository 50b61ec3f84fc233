// The pay-run forms with the clock in 2025 and in 2026, on a copy of the
// demonstration company with weeks 1 and 2 processed and no run settings
// confirmed since it was loaded: the run settings (before the time sheets)
// and the net-to-gross calculator open on today in 2025 and on the
// company's current period after it, and say which date they took.  The
// calculator finds the 780.00 a week that pays employee 1 a net of 654.28
// on that period, where the year's last day (week 53, USC at 8% on all
// pay without the week-53 choice) would not.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>

#include "common/layout_check.h"
#include "common/test_session.h"
#include "common/test_values.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "rules/program_today.h"
#include "ui/kit/date_box.h"
#include "ui/kit/modal_runner.h"
#include "ui/payrun/net_to_gross_form.h"
#include "ui/payrun/payrun_commands.h"
#include "ui/payrun/payrun_dialogs.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

using tvtest::D;

QString NoteOf(QWidget& w) {
    auto* note = w.findChild<QLabel*>(QStringLiteral("lblDateNote"));
    EXPECT_NE(note, nullptr) << w.objectName().toStdString();
    return note && !note->isHidden() ? note->text().replace('\n', ' ') : QString();
}

const char kNote2026[] =
    "Today (14/12/2026) is outside the 2025 tax year: the company's current period, 08/01/2025, "
    "was taken.";

class YearDatesPayRun : public ::testing::Test {
protected:
    YearDatesPayRun() {
        for (int week : {1, 2}) {
            demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
            demo.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
            const PayRun run{0, week, 1, D(2025, 1, 3).addDays(7 * (week - 1))};
            EXPECT_EQ(ProcessPayPeriod(demo.db(), run).processedCount(), 2);
        }
        // A company just loaded: no run settings confirmed yet.
        tvtest::Session().SetRunDate(D(2026, 12, 14));
        tvtest::Session().SetRunInterval(-1);
        tvtest::Session().SetActive(true, 1);
    }
    ~YearDatesPayRun() override {
        tvtest::Session().SetActive(false);
        tvtest::Session().SetRunInterval(-1);
    }

    tvtest::DemoPayRun demo;
    ScriptedPrompter prompts;
    ScopedPrompter scope{prompts};
};

// The time sheets start with the run settings: after a restart they open
// on the company's current period, then on the date the user confirmed.
TEST_F(YearDatesPayRun, TimeSheetsStartFromTheCompanysCurrentPeriod) {
    const struct {
        Date clock;
        QDate date;
        const char* week;
        const char* note;
    } cases[] = {
        {D(2025, 6, 18), QDate(2025, 6, 18), "25", ""},
        {D(2026, 12, 14), QDate(2025, 1, 8), "2", kNote2026},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock.toDmy());
        ScopedTodayClock clock(c.clock);
        tvtest::Session().SetRunInterval(-1);
        std::optional<QDate> opened;
        ScopedModalRunner runner([&](QDialog& d) {
            auto* f = dynamic_cast<TfrmRunSetting*>(&d);
            if (!f) return int(QDialog::Rejected);
            opened = f->txtDateRun->date();
            f->cboInterval->setCurrentIndex(0);
            f->txtDateRunExit();
            EXPECT_EQ(f->pnlTaxWeek->text(), c.week);
            EXPECT_EQ(f->pnlLastRun->text(), "2");
            EXPECT_EQ(NoteOf(*f), c.note);
            if (c.clock.year() == 2026)
                tvtest::SaveCheckedPng(*f, TV_PAYRUN_PNG_DIR, "run_settings_2026.png");
            return int(QDialog::Rejected);
        });
        // In 2025 the RPN lookup reminder comes first; after it, none.
        if (c.clock.year() == 2025) prompts.answer(PromptButton::Ok);
        RunTimesheetsCommand(tvtest::Session(), nullptr);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(*opened, c.date);
    }
    // A date confirmed in the run settings is where the next run starts.
    ScopedTodayClock clock(D(2026, 12, 14));
    {
        TfrmRunSetting f(demo.db(), tvtest::Session(), 1);
        f.txtDateRun->setDate(QDate(2025, 12, 24));
        f.txtDateRunExit();
        f.btnOKClick();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    TfrmRunSetting again(demo.db(), tvtest::Session(), 1);
    EXPECT_EQ(again.txtDateRun->date(), QDate(2025, 12, 24));
    EXPECT_EQ(again.pnlTaxWeek->text(), "52");
}

TEST_F(YearDatesPayRun, TheCalculatorWorksOnTheCompanysCurrentPeriod) {
    const struct {
        Date clock;
        QDate date;
        const char* note;
    } cases[] = {
        {D(2025, 1, 9), QDate(2025, 1, 9), ""},
        {D(2026, 12, 14), QDate(2025, 1, 8), kNote2026},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock.toDmy());
        ScopedTodayClock clock(c.clock);
        std::optional<QString> gross, grossOnLastDay;
        ScopedModalRunner runner([&](QDialog& d) {
            auto* f = dynamic_cast<TfrmNetToGross*>(&d);
            if (!f) return int(QDialog::Rejected);
            EXPECT_EQ(f->edtPayRunDate->date(), c.date);
            EXPECT_EQ(NoteOf(*f), c.note);
            f->ShowEmployee(1);  // weekly, 4,000 and 44,000 a year
            f->editNetPay->setText("654.28");
            EXPECT_TRUE(f->btnCalculateClick());
            gross = f->lblGrossPay->text();
            if (c.clock.year() == 2026)
                tvtest::SaveCheckedPng(*f, TV_PAYRUN_PNG_DIR, "net_to_gross_2026.png");
            // The year's last day is week 53.
            f->edtPayRunDate->setDate(QDate(2025, 12, 31));
            EXPECT_TRUE(f->btnCalculateClick());
            grossOnLastDay = f->lblGrossPay->text();
            return int(QDialog::Rejected);
        });
        ShowNetToGross(tvtest::Session());
        ASSERT_TRUE(gross.has_value());
        EXPECT_EQ(*gross, "780.00");
        EXPECT_EQ(*grossOnLastDay, "853.79");
    }
}

}  // namespace

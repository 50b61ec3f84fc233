// A time sheet the time-sheet form takes may still work out to figures the
// payroll's tables cannot hold: a gross pay of 999,999,999.99 fits the
// sheet, but not the USC of its payment, a period's taxable pay above
// 999,999.99 not the payment's total of the period, a second large medical
// insurance benefit not the employee's figure to date.  "Calculate Pay"
// refuses such a sheet in the clerk's words, naming the employee, the
// sheet, the figure and its limit, writes nothing of it and pays the other
// sheets of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "calc/sheet_computation.h"
#include "calc/timesheet_totals.h"
#include "common/company_fixture.h"
#include "data/tag_keys.h"
#include "payrun/payment_writer.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "payrun/processing_figures.h"
#include "payrun/rollback_snapshot.h"
#include "payrun/timesheet_store.h"
#include "platform/prompts.h"

namespace processing_overflow_test {

using namespace tv;
using tvtest::Euro;
using tvtest::Key;
using tvtest::PayLine;

PayRun Week(int week) {
    return PayRun{0, week, 1, Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))};
}

// A taxable medical insurance benefit and a plain benefit in kind, as the
// pay rates form adds them.
void AddBenefitRates(tvtest::DemoPayRun& demo) {
    tvtest::InAction([&] {
        auto rates = demo.db().cursor("RATES1");
        for (const bool medical : {true, false}) {
            rates.append();
            rates.setInt("RATEREF", medical ? 91 : 92);
            rates.setString("DESC", medical ? "Medical Ins" : "Company Car");
            rates.setString("RATETYPE", "B");
            rates.setBool("TAXABLE", true);
            rates.setBool("BIK", true);
            rates.setBool("MEDINS", medical);
            rates.post();
        }
    });
}

// A sheet with its totals as the time-sheet form stores them (the fixture
// keeps gross and taxable pay only), so that the check before calculating
// has nothing to correct.
void AddSheet(tvtest::DemoPayRun& demo, int week, int empNo, const std::vector<PayLine>& lines) {
    demo.addSheet(week, empNo, "01", lines);
    ProcessingTables tables(demo.db());
    const TimeSheetTotals totals =
        RecalcTimeSheetTotals(ReadTimeSheetLines(tables, week, empNo, "01"), false, Money());
    tvtest::InAction([&] {
        auto weekly = demo.row("WEEKLY", "TAG1", Key(week, empNo, "01"));
        weekly.edit();
        WriteSheetTotals(weekly, totals);
        weekly.post();
    });
}

// The rows of every table (the audit trail aside) that belong to one
// employee, as stored.
std::vector<std::string> RowsOf(const tvtest::TableSnapshot& snap, int empNo) {
    std::vector<std::string> out;
    for (const auto& [table, rows] : snap) {
        const auto at = std::find(rows.fields.begin(), rows.fields.end(), "EMPNO");
        if (at == rows.fields.end()) continue;
        const std::size_t col = static_cast<std::size_t>(at - rows.fields.begin());
        for (const auto& row : rows.rows) {
            std::string no = row[col];
            no.erase(std::remove(no.begin(), no.end(), ' '), no.end());
            if (no != std::to_string(empNo)) continue;
            std::string line = table;
            for (const std::string& v : row) line += "|" + v;
            out.push_back(line);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

struct Case {
    const char* label;
    // Weeks before the refused one, each paying employee 1 these lines.
    std::vector<std::vector<PayLine>> before;
    std::vector<PayLine> refused;  // employee 1's sheet of the week after
    const char* reason;            // the whole reason, or its start
    bool whole;                    // `reason` is the whole reason
};

const std::vector<PayLine> kHuge = {{"Basic Pay", "1", "999999499.99"},
                                    {"Basic Pay", "1", "500.00"}};
const std::vector<PayLine> kPlain = {{"Basic Pay", "1", "780"}};
const std::vector<PayLine> kBenefit = {{"Medical Ins", "1", "60000"}};

const char* const kUscLimit = ", but cannot be more than 999,999.99";

TEST(ProcessingOverflow, ASheetWhoseFiguresCannotBeStoredIsRefusedInWords) {
    const Case cases[] = {
        // Week 1: the gross fits its field, as it did on the time sheet.
        {"a gross of 999,999,999.99 in week 1", {}, kHuge, "USC would be ", false},
        // Later: the gross to date no longer fits either; the payment's USC
        // is met first.
        {"a gross of 999,999,999.99 in week 3", {kPlain, kPlain}, kHuge, "USC would be ", false},
        {"a taxable pay of the period above 999,999.99",
         {},
         {{"Basic Pay", "1", "1000000"}},
         "Taxable pay of the period would be 1,000,000.00 (this time sheet with the employee's "
         "other time sheets of the period), but cannot be more than 999,999.99",
         true},
        {"the employee's medical insurance benefit to date",
         {kBenefit},
         kBenefit,
         "Medical insurance benefit to date would be 120,000.00 (the employee's figure to date "
         "with this time sheet), but cannot be more than 99,999.99",
         true},
        // The payment holds it; the copy the audit trail keeps, from which a
        // payment rolled back is recalled, has a narrower field.
        {"an actual pay below what the payment's audit copy holds",
         {kPlain},
         {{"Company Car", "1", "300000"}},
         "Actual pay would be -155,936.18 (worked out from this time sheet), but cannot be "
         "less than -99,999.99",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tvtest::DemoPayRun demo;
        AddBenefitRates(demo);
        int week = 1;
        for (const auto& lines : c.before) {
            AddSheet(demo, week, 1, lines);
            AddSheet(demo, week, 4, {{"Basic Pay", "1", "620.55"}});
            ASSERT_EQ(ProcessPayPeriod(demo.db(), Week(week)).processedCount(), 2) << week;
            ++week;
        }
        AddSheet(demo, week, 1, c.refused);
        AddSheet(demo, week, 4, {{"Basic Pay", "1", "620.55"}});
        const std::vector<std::string> employeeBefore =
            RowsOf(tvtest::TakeSnapshot(demo.db(), demo.folder()), 1);

        ScriptedPrompter prompts;
        ProcessingController form(demo.db(), Week(week), prompts);
        form.loadTimeSheets();
        prompts.answer(PromptButton::Yes);  // "Timesheets cannot be changed..."
        ASSERT_EQ(form.calculate(), ProcessingController::CalcResult::Ran);
        ASSERT_EQ(form.outcome()->processedCount(), 1) << form.outcomeText();
        ASSERT_EQ(form.outcome()->failedCount(), 1);

        // The reason, beside the sheet's row and in the list of the run.
        std::string reason;
        for (int row = 0; row < static_cast<int>(form.sheets().size()); ++row)
            if (form.sheets()[static_cast<std::size_t>(row)].empNo == 1) reason = form.failure(row);
        if (c.whole) {
            EXPECT_EQ(reason, c.reason);
        } else {
            EXPECT_TRUE(reason.starts_with(c.reason)) << reason;
            EXPECT_TRUE(reason.ends_with(kUscLimit)) << reason;
            EXPECT_NE(reason.find("(worked out from this time sheet)"), std::string::npos);
        }
        const std::string text = form.outcomeText();
        EXPECT_NE(text.find("\r\nEmp No 1, time sheet 01: " + reason), std::string::npos) << text;
        std::vector<std::string> seen = prompts.shownTexts();
        seen.push_back(text);
        seen.push_back(reason);
        for (const std::string& shown : seen) {
            EXPECT_EQ(shown.find("does not fit"), std::string::npos) << shown;
            EXPECT_EQ(Upper(shown).find("N(1"), std::string::npos) << shown;
            EXPECT_EQ(shown.find("EMPLOYEE"), std::string::npos) << shown;
            EXPECT_EQ(shown.find("PAYMENT"), std::string::npos) << shown;
            EXPECT_EQ(shown.find("TRANSLOG"), std::string::npos) << shown;
        }
        EXPECT_TRUE(prompts.failures().empty());

        // Nothing of the refused sheet is written; the other sheet is paid
        // and marks the period.
        EXPECT_EQ(RowsOf(tvtest::TakeSnapshot(demo.db(), demo.folder()), 1), employeeBefore);
        auto paid = demo.row("PAYMENT", "TAG4", Key(week, 4, "01"));
        EXPECT_EQ(paid.getMoney("GROSS_PAY"), Euro("620.55"));
        auto cal = demo.db().cursor("TAXCAL");
        ASSERT_TRUE(SeekBy(cal, key::TaxCalByWeek(week)));
        EXPECT_TRUE(cal.getBool("WEEK_UPD"));
        // Still ticked, to be paid once corrected.
        EXPECT_TRUE(form.canCalculate());
    }
}

// Every figure processing stores is among those checked, with the value
// stored: a main sheet with standing deductions and an expense, then a
// supplementary sheet, each processed, and each number field of its
// payment, of the payment's copy in the audit trail and each one it
// changed on the employee's row compared with the list.
TEST(ProcessingOverflow, TheFiguresCheckedAreTheFiguresStored) {
    tvtest::DemoPayRun demo;
    demo.addExpenseRate("Remote Days", "RWDA", "0200");
    tvtest::InAction([&] {
        auto d = demo.db().cursor("DEDUCTION");
        d.setTag("TAG1");
        ASSERT_TRUE(d.seek(1.0));
        d.edit();
        d.setBool("PENACTIVE", true);
        d.setMoney("PENSION", Euro("40"));
        d.setString("PENDESC", "Pension");
        d.setMoney("ERPENCONT", Euro("20"));
        d.setBool("PENNOTAX", true);
        d.setBool("D1ACTIVE", true);
        d.setMoney("DEDUCT1", Euro("12.50"));
        d.setString("DED1DESC", "Social club");
        d.post();
    });
    auto checkSheet = [&](const PayRun& run, const char* payNdx) {
        SCOPED_TRACE(std::string("sheet ") + payNdx);
        ProcessingTables tables(demo.db());
        const SheetInput in = ReadSheetInput(tables, run, 1, payNdx);
        const SheetResult result = ComputeSheet(in);
        const std::vector<StoredFigure> figures = ProcessedFigures(tables, in, result);
        const tvtest::TableSnapshot before = tvtest::TakeSnapshot(demo.db(), demo.folder());
        ASSERT_EQ(ProcessPayPeriod(demo.db(), run).processedCount(), 1);

        auto checked = [&](std::string_view table, const std::string& field) {
            for (const StoredFigure& f : figures)
                // The files hold the first ten letters of a longer name.
                if (f.table == table &&
                    Upper(std::string(f.field)).substr(0, 10) == Upper(field).substr(0, 10))
                    return &f;
            return static_cast<const StoredFigure*>(nullptr);
        };
        // Each number field of a row that holds a value, but for the keys
        // and the audit row's time, is checked with that value.
        auto everyNumberChecked = [&](const xbase::Cursor& row, const char* table) {
            int seen = 0;
            for (const auto& fi : row.table().fields()) {
                if (fi.type != 'N' || row.getMoney(fi.name).isZero()) continue;
                if (fi.name == "EMPNO" || fi.name == "WEEKNO" || fi.name == "MONTHNO" ||
                    fi.name == "AUDTIME")
                    continue;
                const StoredFigure* f = checked(table, fi.name);
                EXPECT_TRUE(f != nullptr)
                    << table << "." << fi.name << " is stored but not checked";
                if (f) {
                    EXPECT_EQ(f->value, row.getMoney(fi.name)) << table << "." << fi.name;
                }
                ++seen;
            }
            EXPECT_GT(seen, 20) << table;
        };
        everyNumberChecked(demo.row("PAYMENT", "TAG4", Key(run.taxWeek, 1, payNdx)), "PAYMENT");
        // The employee's row: each number field processing changed.
        const tvtest::TableSnapshot after = tvtest::TakeSnapshot(demo.db(), demo.folder());
        const tvtest::TableRows& was = before.at("EMPLOYEE");
        const tvtest::TableRows& now = after.at("EMPLOYEE");
        auto emp = demo.employee(1);
        for (std::size_t r = 0; r < was.rows.size(); ++r)
            for (std::size_t i = 0; i < was.fields.size(); ++i) {
                if (was.rows[r][i] == now.rows[r][i]) continue;
                const std::string& name = was.fields[i];
                if (emp.table().fields()[i].type != 'N') continue;
                const StoredFigure* f = checked("EMPLOYEE", name);
                EXPECT_TRUE(f != nullptr) << "EMPLOYEE." << name << " is stored but not checked";
                if (f) {
                    EXPECT_EQ(f->value, emp.getMoney(name)) << "EMPLOYEE." << name;
                }
            }
        // The payment's audit row: each figure it copies, in its own field,
        // some narrower than the payment's.
        auto audit = demo.db().cursor("TRANSLOG");
        bool found = audit.first();
        while (found && !(audit.getString("AUDACTION") == "Add" &&
                          audit.getString("AUDTYPE") == "P" && audit.getString("PAYNDX") == payNdx))
            found = audit.next();
        ASSERT_TRUE(found);
        everyNumberChecked(audit, "TRANSLOG");
        // The deduction lines and the expense row.
        for (const SheetDeductionLine& d : result.deductionLines)
            EXPECT_TRUE(std::any_of(figures.begin(), figures.end(), [&](const StoredFigure& f) {
                return f.field == "AMT" && f.value == d.amount;
            })) << d.desc;
        for (const auto& line : in.sheet.expenseLines)
            EXPECT_TRUE(std::any_of(figures.begin(), figures.end(), [&](const StoredFigure& f) {
                return f.table == "EXPBENEFIT" && f.field == "NUMDAYS" &&
                       f.value == Money::fromEuros(line.units.units() / Money::kScale);
            })) << line.desc;
    };
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}, {"Remote Days", "3", "10.50"}});
    checkSheet(Week(1), "01");
    demo.addSheet(1, 1, "02", {{"Overtime", "2", "60"}});
    checkSheet(Week(1), "02");
}

}  // namespace processing_overflow_test

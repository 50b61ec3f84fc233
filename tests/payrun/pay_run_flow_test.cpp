// A pay period entered as a new user would, through the run settings and
// the time-sheet controller, on a copy of the demonstration company: a
// weekly run with main sheets for every weekly employee (hours and a
// bonus), a supplementary sheet, the preview, a sheet cleared and entered
// again, then a monthly run; the WEEKLY and GROSS rows carry the keys and
// totals, and the company opened again shows the same.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "common/test_values.h"
#include "company/first_start.h"
#include "data/company_session.h"
#include "payrun/run_period.h"
#include "payrun/timesheet_controller.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

using namespace tv;

namespace {

using tvtest::M;

class PayRunFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureYearFolder(dir_.path() / "2025").ok());
        folder_ = dir_.path() / "2025" / "001";
        openCompany();
        // The user adds a bonus rate in the settings first: an amount,
        // taxable, a regular bonus for the statistics office.
        tvtest::InAction([&] {
            xbase::Cursor rates = db().cursor("RATES1");
            rates.append();
            rates.setInt("RATEREF", 3);
            rates.setString("DESC", "Bonus");
            rates.setMoney("RATE", M("1"));
            rates.setString("RATETYPE", "A");
            rates.setBool("TAXABLE", true);
            rates.setString("CSOTYPE", "B");
            rates.setString("RateCode", "0003");
            rates.post();
        });
    }
    void TearDown() override { closeCompany(); }

    void openCompany() {
        session().SetDataPath(folder_);
        session().SetRunDate(Date::fromYmd(2025, 1, 1));
        session().SetRunInterval(-1);
    }
    void closeCompany() {
        session().Data().CloseDatasets();
        session().Data().CloseFiles();
        session().SetDataPath({});
    }
    CompanySession& session() { return tvtest::Session(); }
    xbase::Database& db() { return session().PayrollData(); }

    // The run settings as the user fills them in.
    PayRunSpec runSettings(int interval, Date payDate) {
        RunSettingsController settings(db(), session(), 0, CurrentPrompter());
        settings.setInterval(interval);
        settings.setPayDate(payDate);
        EXPECT_TRUE(settings.confirm());
        return {settings.interval(), settings.period().taxWeek, settings.period().taxMonth,
                settings.payDate()};
    }

    // The pay-item dialog: a rate, units and hours, then Save.
    static void addItem(TimeSheetController& sheets, const char* rate, const char* units,
                        const char* hours = "0") {
        PayItemController item = sheets.payItem(PayItemMode::Add);
        ASSERT_TRUE(item.chooseRate(rate));
        item.setUnits(M(units));
        item.setHours(M(hours));
        ASSERT_TRUE(item.save());
        ASSERT_TRUE(sheets.savePayLine(item.line()));
    }

    static int rowOf(TimeSheetController& sheets, int empNo) {
        for (int r = 0; r < sheets.list().rowCount(); ++r)
            if (std::get<std::int64_t>(sheets.list().value(r, "EmpNo")) == empNo) return r;
        return -1;
    }

    struct SheetRow {
        Money gross, taxable, nonTaxable, net;
        bool operator==(const SheetRow&) const = default;
    };
    // WEEKLY rows by their key STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx.
    std::map<std::string, SheetRow> weeklyRows() {
        std::map<std::string, SheetRow> rows;
        xbase::Cursor w = db().cursor("WEEKLY");
        w.setTag("Tag2");
        for (bool ok = w.first(); ok && !w.eof(); ok = w.next())
            rows[w.currentKey()] = {w.getMoney("GROSSPAY"), w.getMoney("TAXABLE"),
                                    w.getMoney("NONTAXABLE"), w.getMoney("CNETPAY")};
        return rows;
    }
    // GROSS lines by key: description and total.
    std::multimap<std::string, std::pair<std::string, Money>> grossRows() {
        std::multimap<std::string, std::pair<std::string, Money>> rows;
        xbase::Cursor g = db().cursor("GROSS");
        g.setTag("Tag4");
        for (bool ok = g.first(); ok && !g.eof(); ok = g.next())
            rows.emplace(g.currentKey(), std::make_pair(g.getString("DESC"), g.getMoney("TOTAL")));
        return rows;
    }

    tvtest::TempDir dir_;
    std::filesystem::path folder_;
};

TEST_F(PayRunFlow, AWeeklyAndAMonthlyRunAsANewUserEntersThem) {
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);

    // A weekly run paid on Friday 7 March 2025: tax week 10.
    const PayRunSpec weekly = runSettings(0, Date::fromYmd(2025, 3, 7));
    ASSERT_EQ(weekly.taxWeek, 10);
    TimeSheetController sheets(db(), weekly, prompts);
    sheets.loadEmployeeList();
    ASSERT_EQ(sheets.list().rowCount(), 2) << "employees 1 and 4 are paid weekly";

    // Main sheets for every weekly employee: basic pay with hours and a bonus.
    for (int row = 0; row < sheets.list().rowCount(); ++row) {
        sheets.selectRow(row);
        ASSERT_TRUE(sheets.sheetBar().addPrimary);
        ASSERT_TRUE(sheets.addPrimarySheet());
        addItem(sheets, "Basic Pay", "1", "39");
        addItem(sheets, "Bonus", "100");
        EXPECT_FALSE(sheets.currentSheet()->cNetPay.isZero()) << "the preview's net pay";
        EXPECT_EQ(std::get<Money>(sheets.list().value(row, "ClcNetPay")),
                  sheets.currentSheet()->cNetPay);
    }
    sheets.selectRow(rowOf(sheets, 1));
    const Money seanNet = sheets.currentSheet()->cNetPay;
    EXPECT_EQ(sheets.currentSheet()->totals.grossPay, M("880")) << "780 basic + 100 bonus";

    // Clear employee 1's sheet and enter it again.
    prompts.answer(PromptButton::Yes);
    ASSERT_TRUE(sheets.clearSheet());
    EXPECT_TRUE(sheets.currentFlags().okAddPrim);
    EXPECT_TRUE(std::get<Money>(sheets.list().value(rowOf(sheets, 1), "ClcNetPay")).isZero());
    ASSERT_TRUE(sheets.addPrimarySheet());
    addItem(sheets, "Basic Pay", "1", "39");
    addItem(sheets, "Bonus", "100");
    EXPECT_EQ(sheets.currentSheet()->cNetPay, seanNet);

    // Employee 4's main sheet is processed (processing stands in here as
    // the flag it sets); a supplementary sheet follows.
    tvtest::InAction([&] {
        xbase::Cursor w = db().cursor("WEEKLY");
        w.setTag("Tag2");
        ASSERT_TRUE(w.seek(SheetKey(4, 10, "01")));
        w.edit();
        w.setBool("PROCESSED", true);
        w.post();
    });
    sheets.loadEmployeeList();
    sheets.selectRow(rowOf(sheets, 4));
    ASSERT_TRUE(sheets.sheetBar().addSupplementary);
    prompts.answer(PromptButton::Yes);
    ASSERT_TRUE(sheets.addSupplementarySheet());
    EXPECT_EQ(sheets.currentSheet()->payNdx, "02");
    addItem(sheets, "Bonus", "250");
    const Money suppNet = sheets.currentSheet()->cNetPay;
    EXPECT_FALSE(suppNet.isZero());

    // A monthly run for the monthly employees: 28 March 2025 is month 3,
    // tax week 13.
    const PayRunSpec monthly = runSettings(2, Date::fromYmd(2025, 3, 28));
    ASSERT_EQ(monthly.taxWeek, 13);
    ASSERT_EQ(monthly.taxMonth, 3);
    TimeSheetController months(db(), monthly, prompts);
    months.loadEmployeeList();
    ASSERT_EQ(months.list().rowCount(), 2) << "employees 2 and 5 are paid monthly";
    months.selectRow(rowOf(months, 2));
    ASSERT_TRUE(months.addPrimarySheet());
    addItem(months, "Basic Pay", "1", "163");
    EXPECT_FALSE(months.currentSheet()->cNetPay.isZero());
    EXPECT_TRUE(prompts.shown().size() == 2) << "the clear question and the supplementary one";

    // The rows carry the keys and the totals.
    const auto weeklyBefore = weeklyRows();
    const auto grossBefore = grossRows();
    ASSERT_EQ(weeklyBefore.size(), 4u);
    EXPECT_EQ(weeklyBefore.at(SheetKey(1, 10, "01")).gross, M("880"));
    EXPECT_EQ(weeklyBefore.at(SheetKey(1, 10, "01")).net, seanNet);
    EXPECT_EQ(weeklyBefore.at(SheetKey(4, 10, "02")).gross, M("250"));
    EXPECT_EQ(weeklyBefore.at(SheetKey(4, 10, "02")).net, suppNet);
    EXPECT_TRUE(weeklyBefore.count(SheetKey(2, 13, "01")));
    EXPECT_EQ(grossBefore.count(SheetKey(1, 10, "01")), 2u) << "the cleared lines are gone";
    EXPECT_EQ(grossBefore.count(SheetKey(4, 10, "02")), 1u);
    EXPECT_EQ(grossBefore.count(SheetKey(2, 13, "01")), 1u);

    // A second start of the program shows the same.
    closeCompany();
    openCompany();
    EXPECT_EQ(weeklyRows(), weeklyBefore);
    EXPECT_EQ(grossRows(), grossBefore);
    TimeSheetController again(db(), weekly, prompts);
    again.loadEmployeeList();
    again.selectRow(rowOf(again, 1));
    EXPECT_EQ(std::get<Money>(again.list().value(rowOf(again, 1), "ClcNetPay")), seanNet);
    ASSERT_EQ(again.lines().size(), 2u);
    EXPECT_EQ(again.lines()[0].hours, M("39"));
    EXPECT_EQ(again.lines()[1].total, M("100"));
}

}  // namespace

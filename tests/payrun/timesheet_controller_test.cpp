// The time-sheet controller's rules on a small company: automatic sheets,
// the overflow check when units change, the 99-sheet limit, nothing posted
// before a pay item is saved, net-to-gross on every path, holiday advance,
// insurable weeks and clearing.
#include "payrun/timesheet_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "calc/net_to_gross.h"
#include "common/company_fixture.h"
#include "common/test_values.h"
#include "payrun/run_period.h"
#include "platform/prompts.h"

using namespace tv;
using tvtest::AddRow;

namespace {

using tvtest::M;

class TimeSheets : public ::testing::Test {
protected:
    void SetUp() override {
        AddRow("RATES1", {{"DESC", "Basic"},
                          {"RATE", M("1")},
                          {"RATETYPE", "M"},
                          {"TAXABLE", true},
                          {"RateCode", "0001"}});
        AddRow("RATES1", {{"DESC", "Hourly"},
                          {"RATE", M("50000")},
                          {"RATETYPE", "A"},
                          {"TAXABLE", true},
                          {"RateCode", "0002"}});
        AddRow("RATES1", {{"DESC", "Mileage"},
                          {"RATE", M("0")},
                          {"RATETYPE", "A"},
                          {"IncLevEx", true},
                          {"PRSIEx", true},
                          {"ExFmGP", true},
                          {"ExpCode", "0101"},
                          {"RateCode", "0101"}});
        AddRow("RATES1", {{"DESC", "Mileage B"},
                          {"RATE", M("0")},
                          {"RATETYPE", "A"},
                          {"IncLevEx", true},
                          {"PRSIEx", true},
                          {"ExFmGP", true},
                          {"ExpCode", "0101"},
                          {"RateCode", "0101"}});
        AddRow("RATES1",
               {{"DESC", "Allowance"}, {"RATE", M("1")}, {"RATETYPE", "A"}, {"RateCode", "0005"}});
    }

    void Employee(int empNo, const char* period,
                  std::initializer_list<tvtest::FieldValue> more = {}) {
        tvtest::InAction([&] {
            auto c = company.db().cursor("EMPLOYEE");
            c.append();
            c.setInt("EMPNO", empNo);
            c.setString("FNAME", "Emp");
            c.setString("LNAME", std::to_string(empNo));
            c.setString("PAYPERIOD", period);
            c.setString("TAXBASIS", "C");
            c.setMoney("BASICPAY", M("500"));
            c.setString("AUTORATE", "Basic");
            c.setMoney("UNITS", M("1"));
            c.setBool("AUTOUPD", true);
            c.setString("EXT_PRSI", "N");
            for (const auto& f : more) {
                if (auto* s = std::get_if<const char*>(&f.value)) c.setString(f.name, *s);
                if (auto* m = std::get_if<Money>(&f.value)) c.setMoney(f.name, *m);
                if (auto* b = std::get_if<bool>(&f.value)) c.setBool(f.name, *b);
                if (auto* i = std::get_if<int>(&f.value)) c.setInt(f.name, *i);
            }
            c.post();
        });
    }

    std::unique_ptr<TimeSheetController> controller(int interval = 0, int week = 10,
                                                    int month = 3) {
        auto t = std::make_unique<TimeSheetController>(
            company.db(), PayRunSpec{interval, week, month, Date::fromYmd(2025, 3, 7)}, prompts);
        t->loadEmployeeList();
        return t;
    }

    int count(const char* table) { return int(company.db().cursor(table).count()); }

    // A pay line of `units` of the rate, as the pay-item dialog makes it.
    static PayLine NewLine(TimeSheetController& t, const char* rate, const char* units) {
        PayItemController item = t.payItem(PayItemMode::Add);
        EXPECT_TRUE(item.chooseRate(rate));
        item.setUnits(M(units));
        EXPECT_TRUE(item.save());
        return item.line();
    }

    tvtest::CompanyFixture company;
    ScriptedPrompter prompts;
    ScopedPrompter scope{prompts};
};

TEST_F(TimeSheets, AutoAddMakesMainSheetsInOneGroupAndChecksNetToGross) {
    Employee(1, "W",
             {{"AUTORATE2", "Mileage"},
              {"UNITS2", M("25.50")},
              {"AUTORATE3", "Mileage B"},
              {"UNITS3", M("10")}});
    // Net to gross with a line that is neither simple taxable nor exempt.
    Employee(2, "W", {{"AUTON2G", true}, {"AUTORATE2", "Allowance"}, {"UNITS2", M("5")}});
    // Net to gross without usable automatic units: skipped and counted.
    Employee(3, "W", {{"AUTON2G", true}, {"UNITS", M("0")}});
    Employee(4, "M");
    // An amount that does not fit its field is refused here too.
    Employee(5, "W", {{"AUTORATE", "Hourly"}, {"UNITS", M("100000")}});
    prompts.answer(PromptButton::Ok);  // Mileage B refused
    prompts.answer(PromptButton::Ok);  // employee 5's amount is too large
    prompts.answer(PromptButton::Ok);  // net to gross not set for employee 2
    prompts.answer(PromptButton::Ok);  // one net-to-gross employee skipped
    auto tp = controller();
    TimeSheetController& t = *tp;
    EXPECT_EQ(t.autoAddTimeSheets(), 2);
    const auto texts = prompts.shownTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Pay Rate <Mileage B> cannot be used more than once per payslip");
    EXPECT_EQ(texts[1], "Gross Pay of 5,000,000,000.00 is too large\r\nPlease re-enter");
    EXPECT_NE(texts[2].find("For Net to Gross only one Taxable"), std::string::npos);
    EXPECT_NE(texts[3].find("Number of timesheets not generated: 1"), std::string::npos);
    EXPECT_TRUE(ReadPeriodSheets(company.db(), 5, 10).empty());

    const auto one = ReadPeriodSheets(company.db(), 1, 10);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].totals.grossPay, M("500"));
    EXPECT_EQ(one[0].totals.nonGrPay, M("25.50"));
    EXPECT_EQ(ReadSheetLines(company.db(), 1, 10, "01").size(), 2u);
    const auto two = ReadPeriodSheets(company.db(), 2, 10);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_FALSE(two[0].netToGross) << "the validity check runs on automatic sheets too";
    EXPECT_TRUE(ReadPeriodSheets(company.db(), 3, 10).empty());
    EXPECT_TRUE(ReadPeriodSheets(company.db(), 4, 10).empty()) << "monthly, not in this run";
}

TEST_F(TimeSheets, NothingIsPostedBeforeAPayItemIsSaved) {
    Employee(1, "W");
    auto tp = controller();
    TimeSheetController& t = *tp;
    const int weekly = count("WEEKLY"), gross = count("GROSS");
    ASSERT_TRUE(t.addPrimarySheet());
    PayItemController item = t.payItem(PayItemMode::Add);
    ASSERT_TRUE(item.chooseRate("Basic"));
    // The dialog is cancelled: the sheet and its line were only in memory.
    t.discardUnsavedSheet();
    EXPECT_EQ(count("WEEKLY"), weekly);
    EXPECT_EQ(count("GROSS"), gross);
    EXPECT_TRUE(t.sheets().empty());
}

// The controller and the pay-item controllers it hands out ask the
// prompter they were given, not whichever one is installed.
TEST_F(TimeSheets, AsksThroughThePrompterItIsGiven) {
    Employee(1, "W");
    ScriptedPrompter own;
    TimeSheetController t(company.db(), PayRunSpec{0, 10, 3, Date::fromYmd(2025, 3, 7)}, own);
    t.loadEmployeeList();
    ASSERT_TRUE(t.addPrimarySheet());
    own.answer(PromptButton::Ok);
    EXPECT_FALSE(t.payItem(PayItemMode::Add).save()) << "no pay rate chosen";
    own.answer(PromptButton::Ok);
    t.setCeasedRun(true);
    ASSERT_EQ(own.shown().size(), 2u);
    EXPECT_EQ(own.shown()[1].caption, "Payments to Ceased Employees");
    EXPECT_TRUE(prompts.shown().empty());
}

// The run settings warn through the prompter they were given, not the
// installed one: a pay date outside 2025 when it is left and again at OK.
TEST_F(TimeSheets, RunSettingsWarnThroughThePrompterTheyAreGiven) {
    ScriptedPrompter own;
    RunSettingsController settings(company.db(), company.session(), 1, own);
    own.answer(PromptButton::Ok).answer(PromptButton::Ok);
    settings.setPayDate(Date::fromYmd(2026, 1, 9));
    EXPECT_FALSE(settings.confirm());
    EXPECT_EQ(own.shownTexts(),
              (std::vector<std::string>{std::string(kDateNotIn2025), std::string(kDateNotIn2025)}));
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(TimeSheets, UnitsThatMakeAnAmountTooLargeAreRefusedWithTheMessage) {
    Employee(1, "W");
    auto tp = controller();
    TimeSheetController& t = *tp;
    ASSERT_TRUE(t.addPrimarySheet());
    PayItemController item = t.payItem(PayItemMode::Add);
    ASSERT_TRUE(item.chooseRate("Hourly"));
    item.setUnits(M("2"));
    ASSERT_TRUE(item.save());
    ASSERT_TRUE(t.savePayLine(item.line()));
    EXPECT_EQ(t.currentSheet()->totals.grossPay, M("100000"));

    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(t.changeUnits(0, M("100000")));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text,
              "Gross Pay of 5,000,000,000.00 is too large\r\nPlease re-enter");
    EXPECT_EQ(prompts.shown()[0].caption, "Invalid Pay Amount");
    const auto lines = ReadSheetLines(company.db(), 1, 10, "01");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].units.isZero() && lines[0].total.isZero());
    EXPECT_TRUE(ReadPeriodSheets(company.db(), 1, 10)[0].totals.grossPay.isZero());

    // The dialog's path refuses it too.
    PayItemController big = t.payItem(PayItemMode::Add);
    ASSERT_TRUE(big.chooseRate("Hourly"));
    big.setUnits(M("100000"));
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(big.save());
}

// Hours beyond what the sheet's period holds are refused on every path a
// sheet is typed in, naming the sheet; pay by pieces or amounts (no
// hours) and the most hours the period has are taken as they are.
TEST_F(TimeSheets, HoursBeyondThePeriodAreRefusedNamingTheSheet) {
    struct Case {
        int empNo, interval, week, month;
        const char* letter;
        const char* most;  // the hours the period holds
        const char* period;
    };
    for (const Case& c : {Case{1, 0, 10, 3, "W", "168", "Tax Week 10"},
                          Case{2, 1, 10, 3, "F", "336", "Tax Fortnight 5"},
                          Case{3, 2, 8, 2, "M", "672", "Tax Month 2"},
                          Case{3, 2, 13, 3, "M", "744", "Tax Month 3"}}) {
        SCOPED_TRACE(c.period);
        if (c.week != 13) Employee(c.empNo, c.letter, {{"HRSFACT", M("1")}});
        auto tp = controller(c.interval, c.week, c.month);
        TimeSheetController& t = *tp;
        ASSERT_TRUE(t.addPrimarySheet());
        // Hours of a multiplier line are its units times the hours factor.
        auto add = [&](const char* rate, const char* units) {
            return t.savePayLine(NewLine(t, rate, units));
        };
        EXPECT_TRUE(add("Basic", c.most));
        // 400 pieces of an amount rate are no hours.
        EXPECT_TRUE(add("Allowance", "400"));
        const int lines = count("GROSS");
        const std::size_t told = prompts.shown().size();
        prompts.answer(PromptButton::Ok);
        EXPECT_FALSE(add("Basic", "0.50"));
        ASSERT_EQ(prompts.shown().size(), told + 1);
        const Prompt& shown = prompts.shown().back();
        EXPECT_EQ(shown.text.find("The time sheet 01 of Emp " + std::to_string(c.empNo) +
                                  " (Employee No " + std::to_string(c.empNo) + "), " + c.period +
                                  ", has " + (M(c.most) + M("0.50")).toGroupedString(2) +
                                  " hours, more than the " + c.most + " hours of "),
                  0u)
            << shown.text;
        EXPECT_EQ(shown.caption, "Too Many Hours");
        EXPECT_EQ(count("GROSS"), lines);
        EXPECT_EQ(t.lines().size(), 2u);
        EXPECT_EQ(SheetHours(ReadSheetLines(company.db(), c.empNo, c.week, "01")), M(c.most));
    }
}

TEST_F(TimeSheets, AutomaticHoursBeyondTheWeekMakeNoSheet) {
    Employee(1, "W", {{"HRS1", M("400")}});
    Employee(2, "W", {{"HRS1", M("39")}});
    prompts.answer(PromptButton::Ok);
    auto tp = controller();
    EXPECT_EQ(tp->autoAddTimeSheets(), 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text,
              "The time sheet 01 of Emp 1 (Employee No 1), Tax Week 10, has 400.00 hours, more "
              "than the 168 hours of a week.\r\nIt was not added: please correct the employee's "
              "automatic hours.");
    EXPECT_TRUE(ReadPeriodSheets(company.db(), 1, 10).empty());
    EXPECT_EQ(ReadPeriodSheets(company.db(), 2, 10).size(), 1u);
}

// Hours count as positive figures: a negative adjustment line cannot make
// room for more hours than the week has.
TEST_F(TimeSheets, NegativeHoursDoNotMakeRoomForMore) {
    Employee(1, "W", {{"HRSFACT", M("1")}});
    auto tp = controller();
    TimeSheetController& t = *tp;
    ASSERT_TRUE(t.addPrimarySheet());
    auto add = [&](const char* units) { return t.savePayLine(NewLine(t, "Basic", units)); };
    ASSERT_TRUE(add("160"));
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(add("-40"));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text,
              "The time sheet 01 of Emp 1 (Employee No 1), Tax Week 10, has 200.00 hours, more "
              "than the 168 hours of a week.\r\nPlease re-enter");
    EXPECT_EQ(ReadSheetLines(company.db(), 1, 10, "01").size(), 1u);
}

// A line of negative units adjusts a sheet, but every way of saving one
// refuses a sheet whose gross pay would fall below zero, naming the sheet
// and saying how an earlier period is corrected; the sheet stays as it was.
TEST_F(TimeSheets, ASheetWhoseGrossWouldFallBelowZeroIsRefused) {
    Employee(1, "W");
    auto tp = controller();
    TimeSheetController& t = *tp;
    ASSERT_TRUE(t.addPrimarySheet());
    auto item = [&](const char* rate, const char* units) { return NewLine(t, rate, units); };
    ASSERT_TRUE(t.savePayLine(item("Basic", "1")));         // 500.00
    ASSERT_TRUE(t.savePayLine(item("Allowance", "-100")));  // an adjustment: 400.00
    EXPECT_EQ(ReadPeriodSheets(company.db(), 1, 10)[0].totals.grossPay, M("400"));

    const std::string sheet = "The time sheet 01 of Emp 1 (Employee No 1), Tax Week 10, ";
    const struct {
        const char* what;
        std::function<bool()> save;
        const char* gross;
    } cases[] = {
        {"a new line", [&] { return t.savePayLine(item("Allowance", "-401")); }, "-1.00"},
        {"a line changed in the dialog",
         [&] { return t.savePayLine(item("Allowance", "-900"), 1); }, "-400.00"},
        {"units changed on the sheet", [&] { return t.changeUnits(1, M("-500.01")); }, "-0.01"},
        {"units checked as the grid's cell is left",
         [&] { return !t.unitsRefused(1, M("-500.01")); }, "-0.01"},
        {"the pay line deleted", [&] { return t.deletePayLine(0); }, "-100.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = prompts.shown().size();
        prompts.answer(PromptButton::Ok);
        EXPECT_FALSE(c.save());
        ASSERT_EQ(prompts.shown().size(), before + 1) << "the refusal alone, nothing asked";
        const Prompt& shown = prompts.shown().back();
        EXPECT_EQ(shown.text, sheet + "has a gross pay of " + c.gross + ", below zero.\r\n" +
                                  std::string(kNegativeGrossAdvice));
        EXPECT_EQ(shown.caption, "Gross Pay Below Zero");
        EXPECT_NE(shown.text.find("Rollback"), std::string::npos);
        const auto lines = ReadSheetLines(company.db(), 1, 10, "01");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].total, M("-100"));
        EXPECT_EQ(t.lines().size(), 2u);
        EXPECT_EQ(t.lines()[1].units, M("-100"));
        EXPECT_EQ(ReadPeriodSheets(company.db(), 1, 10)[0].totals.grossPay, M("400"));
    }
    // Down to exactly nothing is a sheet that pays nothing, not less.
    EXPECT_TRUE(t.changeUnits(1, M("-500")));
    EXPECT_EQ(ReadPeriodSheets(company.db(), 1, 10)[0].totals.grossPay, Money());
}

// What a sheet works out from what was typed goes into WEEKLY fields that
// hold less than the lines feeding them: pay outside gross pay 999,999.99,
// the small-benefit exemption 9,999.99, gross pay 999,999,999.99 however
// many lines of that size there are.  Every way of typing into a sheet
// refuses a figure its field cannot hold before anything is written, once,
// naming what was typed and what it feeds; the sheet, its lines and the
// tables stay as they were.
TEST_F(TimeSheets, FiguresTheSheetCannotStoreAreRefusedBeforeAnythingIsWritten) {
    AddRow("RATES1", {{"DESC", "Voucher"},
                      {"RATE", M("0")},
                      {"RATETYPE", "A"},
                      {"IncLevEx", true},
                      {"PRSIEx", true},
                      {"ExFmGP", true},
                      {"ExpCode", "0300"},
                      {"RateCode", "0300"}});
    Employee(1, "W");
    auto tp = controller();
    TimeSheetController& t = *tp;
    ASSERT_TRUE(t.addPrimarySheet());
    ASSERT_TRUE(t.savePayLine(NewLine(t, "Hourly", "12000")));    // 600,000,000.00 taxable
    ASSERT_TRUE(t.savePayLine(NewLine(t, "Allowance", "1")));     // 1.00 non-taxable
    ASSERT_TRUE(t.savePayLine(NewLine(t, "Mileage", "900000")));  // outside gross pay
    ASSERT_TRUE(prompts.shown().empty());
    const auto stored = [&] {
        std::vector<std::string> rows;
        for (const StoredSheet& s : ReadPeriodSheets(company.db(), 1, 10))
            rows.push_back(s.totals.grossPay.toString(2) + " " + s.totals.nonGrPay.toString(2) +
                           " " + s.dbNonTax.toString(2));
        for (const PayLine& l : ReadSheetLines(company.db(), 1, 10, "01"))
            rows.push_back(l.desc + " " + l.units.toString(2) + " " + l.total.toString(2));
        return rows;
    };
    const auto before = stored();
    const std::string gross = "but cannot be more than 999,999,999.99";
    const std::string outside = "but cannot be more than 999,999.99";
    const struct {
        const char* what;
        std::function<bool()> act;
        std::string said;
    } cases[] = {
        {"a line added", [&] { return t.savePayLine(NewLine(t, "Hourly", "8000")); },
         "Gross pay would be 1,000,000,001.00 (this item's Units/Amount + the time sheet's other "
         "gross pay), " +
             gross},
        {"a line changed in the dialog",
         [&] { return t.savePayLine(NewLine(t, "Allowance", "400000000"), 1); },
         "Gross pay would be 1,000,000,000.00 (this item's Units/Amount + the time sheet's other "
         "gross pay), " +
             gross},
        {"units changed on the sheet", [&] { return t.changeUnits(1, M("400000000")); },
         "Gross pay would be 1,000,000,000.00 (this item's Units + the time sheet's other gross "
         "pay), " +
             gross},
        {"an expense outside gross pay",
         [&] { return t.savePayLine(NewLine(t, "Voucher", "100000")); },
         "Pay outside gross pay would be 1,000,000.00 (this item's Amount + the time sheet's other "
         "pay outside gross pay), " +
             outside},
        {"a small benefit", [&] { return t.savePayLine(NewLine(t, "Voucher", "10000")); },
         "Small benefit exemption would be 10,000.00 (this item's Amount + the time sheet's other "
         "small benefit exemption), but cannot be more than 9,999.99"},
        {"a social welfare payment", [&] { return t.setSocialWelfare(M("100000"), true, false); },
         "Pay outside gross pay would be 1,000,000.00 (Amount + the time sheet's other pay outside "
         "gross pay), " +
             outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t told = prompts.shown().size();
        prompts.answer(PromptButton::Ok);
        EXPECT_FALSE(c.act());
        ASSERT_EQ(prompts.shown().size(), told + 1);
        EXPECT_EQ(prompts.shown().back().text, c.said);
        EXPECT_EQ(stored(), before);
        ASSERT_EQ(t.lines().size(), 3u);
        EXPECT_EQ(t.lines()[1].units, M("1"));
        EXPECT_EQ(t.currentSheet()->totals.grossPay, M("600000001"));
        EXPECT_TRUE(t.currentSheet()->dbNonTax.isZero());
        EXPECT_TRUE(t.editing());
    }
    // The social welfare dialog asks first, and is told the same.
    EXPECT_EQ(t.socialWelfareRefusal(M("100000")), cases[5].said);
    EXPECT_EQ(t.socialWelfareRefusal(M("99999.99")), "");
    // Figures that fit to the last cent are written.
    ASSERT_TRUE(t.setSocialWelfare(M("90000"), true, false));
    ASSERT_TRUE(t.savePayLine(NewLine(t, "Voucher", "9999.99")));
    const TimeSheetTotals written = ReadPeriodSheets(company.db(), 1, 10)[0].totals;
    EXPECT_EQ(written.nonGrPay, M("999999.99"));
    EXPECT_EQ(written.smBnExmpt, M("9999.99"));
}

// Automatic sheets are made in one write group: one whose figures its
// fields cannot hold is not made, named, and the others are.
TEST_F(TimeSheets, AnAutomaticSheetWhoseFiguresDoNotFitIsNotAdded) {
    Employee(1, "W", {{"AUTORATE2", "Mileage"}, {"UNITS2", M("1000000")}});
    Employee(2, "W");
    prompts.answer(PromptButton::Ok);
    EXPECT_EQ(controller()->autoAddTimeSheets(), 1);
    EXPECT_EQ(prompts.shownTexts(),
              std::vector<std::string>{
                  "The time sheet 01 of Emp 1 (Employee No 1), Tax Week 10, was not added.\r\n"
                  "Pay outside gross pay would be 1,000,000.00 (the time sheet's pay items), but "
                  "cannot be more than 999,999.99\r\nPlease correct the employee's automatic "
                  "rates."});
    EXPECT_TRUE(ReadPeriodSheets(company.db(), 1, 10).empty());
    EXPECT_EQ(ReadPeriodSheets(company.db(), 2, 10).size(), 1u);
}

// A multiplier item's hours are its units times the employee's hours
// factor: units making hours the line's HOURS cannot hold are refused as
// they are typed, naming the units and the hours they make, and again at
// Save when the rate was chosen after them; the units stay as they were.
TEST_F(TimeSheets, UnitsMakingHoursTheLineCannotHoldAreRefused) {
    Employee(1, "W", {{"HRSFACT", M("169")}});
    auto tp = controller();
    TimeSheetController& t = *tp;
    ASSERT_TRUE(t.addPrimarySheet());
    PayItemController item = t.payItem(PayItemMode::Add);
    ASSERT_TRUE(item.chooseRate("Basic"));
    ASSERT_TRUE(item.setUnits(M("0.5")));
    EXPECT_EQ(item.line().hours, M("84.50"));
    const std::pair<const char*, const char*> cases[] = {
        {"-0.6", "Hours would be -101.40 (Units x Hours Factor), but cannot be less than -99.99"},
        {"6", "Hours would be 1,014.00 (Units x Hours Factor), but cannot be more than 999.99"},
    };
    for (const auto& [units, said] : cases) {
        SCOPED_TRACE(units);
        prompts.answer(PromptButton::Ok);
        EXPECT_FALSE(item.setUnits(M(units)));
        EXPECT_EQ(prompts.shown().back().text, said);
        EXPECT_EQ(item.line().units, M("0.5"));
        EXPECT_EQ(item.line().hours, M("84.50"));
    }
    PayItemController late = t.payItem(PayItemMode::Add);
    ASSERT_TRUE(late.setUnits(M("-0.6")));  // no rate yet: no hours
    ASSERT_TRUE(late.chooseRate("Basic"));
    const std::size_t told = prompts.shown().size();
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(late.save());
    ASSERT_EQ(prompts.shown().size(), told + 1);
    EXPECT_EQ(prompts.shown().back().text, cases[0].second);
    EXPECT_EQ(late.line().units, M("-0.6"));
    EXPECT_EQ(count("GROSS"), 0);
}

// A first pay line of negative units makes no sheet; automatic units below
// zero make none either, and the employee is named.
TEST_F(TimeSheets, ANegativeSheetIsNeverWritten) {
    Employee(1, "W");
    Employee(2, "W", {{"UNITS", M("-1")}});
    auto tp = controller();
    TimeSheetController& t = *tp;
    const int weekly = count("WEEKLY"), gross = count("GROSS");
    ASSERT_TRUE(t.addPrimarySheet());
    PayItemController item = t.payItem(PayItemMode::Add);
    ASSERT_TRUE(item.chooseRate("Basic"));
    item.setUnits(M("-1"));
    ASSERT_TRUE(item.save());
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(t.savePayLine(item.line()));
    t.discardUnsavedSheet();
    EXPECT_EQ(count("WEEKLY"), weekly);
    EXPECT_EQ(count("GROSS"), gross);

    prompts.answer(PromptButton::Ok);
    EXPECT_EQ(t.autoAddTimeSheets(), 1);
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_EQ(prompts.shown()[1].text,
              "The time sheet 01 of Emp 2 (Employee No 2), Tax Week 10, has a gross pay of "
              "-500.00, below zero.\r\nIt was not added: please correct the employee's "
              "automatic rates.\r\n" +
                  std::string(kNegativeGrossAdvice));
    EXPECT_EQ(prompts.shown()[1].caption, "Gross Pay Below Zero");
    EXPECT_TRUE(ReadPeriodSheets(company.db(), 2, 10).empty());
    EXPECT_EQ(ReadPeriodSheets(company.db(), 1, 10).size(), 1u);
}

TEST_F(TimeSheets, TheHundredthSheetIsRefusedWithAMessage) {
    Employee(1, "W", {{"LASTPROC", 10}});
    for (int n = 1; n <= 99; ++n) {
        const std::string ndx = (n < 10 ? "0" : "") + std::to_string(n);
        AddRow("WEEKLY",
               {{"WEEKNO", 10}, {"EMPNO", 1}, {"PayNdx", ndx.c_str()}, {"PROCESSED", true}});
    }
    AddRow("PAYMENT", {{"WEEKNO", 10}, {"EMPNO", 1}, {"PayNdx", "01"}, {"PAYTYPE", "W"}});
    auto tp = controller();
    TimeSheetController& t = *tp;
    ASSERT_TRUE(t.sheetBar().addSupplementary);
    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_FALSE(t.addSupplementarySheet());
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_NE(prompts.shown()[1].text.find("Cannot add another Time Sheet."), std::string::npos);
}

// A net-to-gross sheet previews no net, and "Re-calculate" says so; but
// when the net wanted is below what a taxable pay of 0 pays back (tax
// overpaid to date: 2,000.00 on 9,000 by week 10) it says, naming the
// sheet, that the gross would be below zero, as processing will refuse it.
TEST_F(TimeSheets, RecalculatingANetToGrossSheetTellsOfANetBelowTheRefund) {
    Employee(1, "W",
             {{"ATAXCREDIT", M("4000")},
              {"ACUTOFF1", M("44000")},
              {"LASTPROC", 9},
              {"CUMTAX", M("2000")},
              {"CumNetTxlPay", M("9000")}});
    auto tp = controller();
    TimeSheetController& t = *tp;
    ASSERT_TRUE(t.addPrimarySheet());
    ASSERT_TRUE(t.savePayLine(NewLine(t, "Basic", "100")));
    ASSERT_TRUE(t.setNetToGross(true));
    // One unit of "Basic" is the basic pay of 500.00.
    for (const char* units : {"0.2", "2"}) {
        const bool wants100 = std::string(units) == "0.2";
        PayItemController item = t.payItem(PayItemMode::Edit, 0);
        item.setUnits(M(units));
        ASSERT_TRUE(item.save());
        ASSERT_TRUE(t.savePayLine(item.line(), 0));
        const std::size_t before = prompts.shown().size();
        prompts.answer(PromptButton::Ok);
        ASSERT_TRUE(t.recalculate());
        ASSERT_EQ(prompts.shown().size(), before + 1);
        const std::string& text = prompts.shown().back().text;
        if (wants100) {
            EXPECT_EQ(text.find("The time sheet 01 of Emp 1 (Employee No 1), Tax Week 10, asks "
                                "for a net pay of 100.00, less than the "),
                      0u)
                << text;
            EXPECT_NE(text.find("its gross pay would be below zero.\r\n" +
                                std::string(kNetBelowRefundAdvice)),
                      std::string::npos)
                << text;
        } else {
            EXPECT_EQ(text, kPreviewNotAvailable);
        }
    }
}

TEST_F(TimeSheets, SheetDetails) {
    Employee(1, "M");
    auto tp = controller(2, 13, 3);
    TimeSheetController& t = *tp;
    ASSERT_TRUE(t.addPrimarySheet());
    PayItemController item = t.payItem(PayItemMode::Add);
    ASSERT_TRUE(item.chooseRate("Allowance"));
    item.setUnits(M("100"));
    ASSERT_TRUE(item.save());
    ASSERT_TRUE(t.savePayLine(item.line()));

    // A non-taxable line without exemptions cannot be net to gross.
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(t.setNetToGross(true));
    EXPECT_FALSE(t.currentSheet()->netToGross);

    // Holiday advance: at most 12 - 3 months.
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(t.setHolidayAdvance(true, 10));
    EXPECT_EQ(prompts.shown().back().text, "Maximum holiday advance is 9");
    EXPECT_EQ(t.currentSheet()->holPers, 9);

    // Insurable weeks back to the standard 4 clears the override.
    EXPECT_EQ(t.insurableWeeksForDialog(), 4);
    ASSERT_TRUE(t.setInsurableWeeks(2));
    EXPECT_EQ(t.insurableWeeksForDialog(), 2);
    ASSERT_TRUE(t.setInsurableWeeks(4));
    const auto stored = ReadPeriodSheets(company.db(), 1, 13);
    EXPECT_FALSE(stored[0].modInsWks);
    EXPECT_EQ(stored[0].spInsWks, 0);

    // Social welfare payment adds to pay outside gross.
    ASSERT_TRUE(t.setSocialWelfare(M("232"), false, true));
    EXPECT_EQ(ReadPeriodSheets(company.db(), 1, 13)[0].totals.nonGrPay, M("232"));
    EXPECT_TRUE(ReadPeriodSheets(company.db(), 1, 13)[0].dbMater);
}

TEST_F(TimeSheets, ClearAllClearsUnprocessedSheetsAndSaysHowMany) {
    Employee(1, "W");
    Employee(2, "W");
    auto tp = controller();
    TimeSheetController& t = *tp;
    ASSERT_EQ(t.autoAddTimeSheets(), 2);
    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_EQ(t.clearAllSheets(), 2);
    EXPECT_EQ(prompts.shown()[1].text, "Time Sheets Cleared: 2");
    EXPECT_EQ(count("WEEKLY"), 0);
    EXPECT_EQ(count("GROSS"), 0);
    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_EQ(t.clearAllSheets(), 0);
    EXPECT_EQ(prompts.shown()[3].text, "No Time Sheets Cleared");
}

}  // namespace

namespace {

TEST_F(TimeSheets, ASavedPayItemWritesTheSheetItsLineAndOneAuditRowTogether) {
    Employee(1, "W");
    auto tp = controller();
    TimeSheetController& t = *tp;
    const int audit = count("TRANSLOG");
    ASSERT_TRUE(t.addPrimarySheet());
    PayItemController item = t.payItem(PayItemMode::Add);
    ASSERT_TRUE(item.chooseRate("Basic"));
    item.setUnits(M("1"));
    ASSERT_TRUE(item.save());
    ASSERT_TRUE(t.savePayLine(item.line()));
    EXPECT_EQ(count("WEEKLY"), 1);
    EXPECT_EQ(count("GROSS"), 1);
    EXPECT_EQ(count("TRANSLOG"), audit + 1);
    EXPECT_EQ(ReadPeriodSheets(company.db(), 1, 10)[0].totals.grossPay, M("500"));

    // A second expense of the same code is refused in the dialog.
    ASSERT_TRUE(t.editSheet());
    PayItemController first = t.payItem(PayItemMode::Add);
    ASSERT_TRUE(first.chooseRate("Mileage"));
    first.setUnits(M("12"));
    ASSERT_TRUE(first.save());
    ASSERT_TRUE(t.savePayLine(first.line()));
    PayItemController second = t.payItem(PayItemMode::Add);
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(second.chooseRate("Mileage B"));
    EXPECT_EQ(prompts.shown().back().text,
              "The expense/benefit <Mileage B> is already used in this payslip");
    // Editing the line that holds it and keeping its rate is accepted.
    PayItemController edit = t.payItem(PayItemMode::Edit, 1);
    EXPECT_TRUE(edit.chooseRate("Mileage"));
}

}  // namespace

namespace {

TEST_F(TimeSheets, Week53AsksWhenThePayDayMoves) {
    for (int w = 1; w <= 53; ++w) {
        const Date start = Date::fromYmd(2025, 1, 1).addDays(7 * (w - 1));
        AddRow("TAXCAL", {{"WEEKNO", w}, {"MONTHNO", start.month()}, {"DATE_START", start}});
    }
    // Week 52 was paid on Friday 26 December.
    AddRow("PAYMENT", {{"WEEKNO", 52},
                       {"EMPNO", 1},
                       {"PayNdx", "01"},
                       {"PAYTYPE", "W"},
                       {"PAYDATE", Date::fromYmd(2025, 12, 26)}});
    RunSettingsController settings(company.db(), company.session(), 1, prompts);
    EXPECT_EQ(settings.interval(), 0) << "the company's default interval, weekly";
    settings.setPayDate(Date::fromYmd(2025, 12, 31));  // a Wednesday
    EXPECT_EQ(settings.period().taxWeek, 53);
    prompts.answer(PromptButton::Cancel);
    EXPECT_FALSE(settings.confirm());
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text.substr(0, 35), "Your last pay day was a Friday.\r\n\r\n");
    EXPECT_EQ(company.session().RunInterval(), 0) << "stored before the week-53 question";

    // Monthly runs never ask; neither does a weekly run on the same weekday.
    settings.setInterval(2);
    EXPECT_TRUE(settings.confirm());
    EXPECT_EQ(settings.period().taxWeek, 52);
    AddRow("PAYMENT", {{"WEEKNO", 52},
                       {"EMPNO", 2},
                       {"PayNdx", "01"},
                       {"PAYTYPE", "F"},
                       {"PAYDATE", Date::fromYmd(2025, 12, 31)}});
    settings.setInterval(1);
    EXPECT_TRUE(settings.confirm());
    EXPECT_EQ(prompts.shown().size(), 1u);
}

}  // namespace

namespace {

TEST_F(TimeSheets, ASheetWithoutANumberIsReportedAndAudited) {
    Employee(1, "W");
    AddRow("WEEKLY", {{"WEEKNO", 10}, {"EMPNO", 1}, {"PayNdx", ""}});
    auto tp = controller();
    ASSERT_NE(tp->currentSheet(), nullptr);
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(tp->payNdxIsSound());
    EXPECT_EQ(prompts.shown()[0].text,
              "An error occured. \r\nClosing time sheets, please try again");
    EXPECT_EQ(prompts.shown()[0].caption, "Time Sheet Entry");
    auto audit = company.db().cursor("TRANSLOG");
    ASSERT_TRUE(audit.last());
    EXPECT_EQ(audit.getString("AudAction"), "Gen");
    EXPECT_EQ(audit.getString("AudDet1"), "Error in Time Sheets - blank payndx");
    EXPECT_EQ(audit.getString("AudType"), "G");
}

}  // namespace

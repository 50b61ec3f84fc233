// The survey of a company run as a new user would: the demonstration
// company's employees given CSO codes (a part-timer, an overtime worker, a
// hire during the quarter), the first quarter's weekly, fortnightly and
// monthly periods entered with "Auto Add Time Sheets" and processed; then
// the CSO category update, "Calculate", the checks, the working file saved
// and loaded back, and the return file written with its audit row.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/company_fixture.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "data/data_root.h"
#include "data/tag_keys.h"
#include "output/ehecs/ehecs_calculation.h"
#include "output/ehecs/ehecs_controller.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "payrun/sheet_entry.h"
#include "platform/prompts.h"
#include "platform/values/text.h"

using namespace tv;
using tvtest::Euro;

namespace {

// Holds one employee number with the CSO type and category that SetUp writes onto that
// demonstration employee.
struct Codes {
    int empNo;
    const char* type;
    const char* category;
};

// Each test starts from the demonstration company with codes set and the first quarter already
// paid. SumsFromTables works out the expected figures independently from the stored tables.
class EhecsCompany : public ::testing::Test {
protected:
    // The codes are set before any pay run, so the payments of employees 1 to 4 and 6 carry their
    // keys. Employee 5's payments stay blank until a test runs the category update.
    void SetUp() override {
        // 1 FM with overtime, 2 FC, 3 FP, 4 PC part-time, 5 without codes
        // until the category update, 6 FP hired on 6 January.
        const Codes codes[] = {{1, "F", "M"}, {2, "F", "C"}, {3, "F", "P"},
                               {4, "P", "C"}, {5, "", ""},   {6, "F", "P"}};
        // All edits run inside one action so that each post is committed.
        tvtest::InAction([&] {
            for (const Codes& c : codes) {
                auto e = demo_.employee(c.empNo);
                e.edit();
                e.setString("CSO_TYPE", c.type);
                e.setString("CSO_CATE", c.category);
                // Employee 1 gets an automatic overtime rate of 4 units and 4 hours. This gives
                // each of his processed periods 4 overtime hours.
                if (c.empNo == 1) {
                    e.setString("AUTORATE2", "Overtime");
                    e.setMoney("UNITS2", Euro("4"));
                    e.setMoney("HRS2", Euro("4"));
                }
                // Employee 4's 19.5 hours per period are what CHrsPtCl later expects, multiplied
                // by 13.
                if (c.empNo == 4) e.setMoney("HRS1", Euro("19.5"));
                if (c.empNo == 6) e.setDate("STARTDATE", Date::fromYmd(2025, 1, 6));
                e.post();
            }
        });
        // The scripted prompter answers the prompts raised while the runs are processed. The scope
        // installs it for the length of SetUp.
        ScriptedPrompter prompts;
        ScopedPrompter scope(prompts);
        std::vector<std::pair<int, Date>> runs;
        // Interval 0 gets 13 pay dates a week apart, from 3 January to 28 March. Interval 1 gets
        // six a fortnight apart, from 10 January to 21 March. Interval 2 gets three month ends.
        for (int w = 0; w < 13; ++w) runs.emplace_back(0, Date::fromYmd(2025, 1, 3).addDays(7 * w));
        for (int f = 0; f < 6; ++f)
            runs.emplace_back(1, Date::fromYmd(2025, 1, 10).addDays(14 * f));
        for (const Date d :
             {Date::fromYmd(2025, 1, 31), Date::fromYmd(2025, 2, 28), Date::fromYmd(2025, 3, 28)})
            runs.emplace_back(2, d);
        for (const auto& [interval, payDate] : runs) {
            SCOPED_TRACE(payDate.toDmy());
            const tvtest::EnteredRun entered =
                tvtest::RunSettingsAsUser(tvtest::Session(), interval, payDate);
            // Each run's auto add must create exactly two time sheets. Both must then be
            // processed, or the setup stops at that pay date.
            ASSERT_EQ(tvtest::AutoAddSheets(demo_.db(), entered), 2);
            ProcessingController c(
                demo_.db(),
                PayRun{entered.interval, entered.taxWeek, entered.taxMonth, entered.payDate},
                prompts);
            // Yes is queued as the answer to the prompt that calculate raises.
            c.loadTimeSheets();
            prompts.answer(PromptButton::Yes);
            ASSERT_EQ(c.calculate(), ProcessingController::CalcResult::Ran);
            ASSERT_EQ(c.outcome()->processedCount(), 2) << c.outcomeText();
        }
    }

    // The quarter's wages and hours by cell, summed here from the PAYMENT
    // rows of months 1 to 3, each payment's WEEKLY sheet and its lines.
    std::map<std::string, Money> SumsFromTables() {
        // Returns the sums by survey cell name, plus a "total" entry holding all gross pay for the
        // quarter.
        std::map<std::string, Money> sums;
        auto payment = demo_.db().cursor("PAYMENT");
        auto weekly = demo_.db().cursor("WEEKLY");
        // The WEEKLY and GROSS cursors are switched to the tags whose keys begin with employee
        // number then week. The byEmployee text below is built for those tags.
        weekly.setTag("TAG2");
        auto gross = demo_.db().cursor("GROSS");
        gross.setTag("TAG4");
        for (bool p = payment.first(); p; p = payment.next()) {
            // Months above 3 fall outside quarter 1 and are skipped.
            if (payment.getInt("MONTHNO") > 3) continue;
            const std::string key = payment.getString("CSOKEY");
            EXPECT_EQ(key.size(), 2u) << "every payment has its key after the update";
            // Category letters M and C map to Mg and Cl, and any other letter maps to Ot. Type F
            // maps to Ft and any other type to Pt.
            const std::string cat = key.substr(1) == "M"   ? "Mg"
                                    : key.substr(1) == "C" ? "Cl"
                                                           : "Ot";
            const std::string ft = key.substr(0, 1) == "F" ? "Ft" : "Pt";
            // This key is used only to label a failed seek.
            const std::string sheet = tvtest::Key(static_cast<int>(payment.getInt("WEEKNO")),
                                                  static_cast<int>(payment.getInt("EMPNO")),
                                                  payment.getString("PayNdx").c_str());
            char empFirst[16];
            // The key is the employee number padded to 5 characters and the week number to 2, then
            // PayNdx. For example, employee 1 in week 3 gives "    1 3" followed by the index.
            std::snprintf(empFirst, sizeof empFirst, "%5d%2d",
                          static_cast<int>(payment.getInt("EMPNO")),
                          static_cast<int>(payment.getInt("WEEKNO")));
            const std::string byEmployee = empFirst + payment.getString("PayNdx");
            EXPECT_TRUE(weekly.seek(byEmployee)) << sheet;
            EXPECT_TRUE(weekly.getBool("PROCESSED"));
            Money lines;
            // The scope limits the GROSS lines to this one sheet. clearScope afterwards lets the
            // next payment set its own scope.
            gross.setScope(byEmployee, byEmployee);
            for (bool g = gross.first(); g; g = gross.next()) {
                // Lines of kind O count as overtime pay and hours. Every other line counts as
                // regular wages and hours, unrounded here.
                const bool overtime = gross.getString("CSOTYPE") == "O";
                sums[(overtime ? "Ovrt" : "RegWg") + ft + cat] += gross.getMoney("TOTAL");
                sums[(overtime ? "OTHr" : "CHrs") + ft + cat] += gross.getMoney("HOURS");
                lines += gross.getMoney("TOTAL");
            }
            gross.clearScope();
            // The lines of each sheet must add up to its payment's gross pay. This is what makes
            // the "total" entry comparable with the wages cells.
            EXPECT_EQ(lines, payment.getMoney("GROSS_PAY")) << "the lines make the payment";
            // Employer PRSI is summed by category only, matching the PRSIMg, PRSICl and PRSIOt
            // cells.
            sums["PRSI" + cat] += payment.getMoney("ER_RSI");
            sums["total"] += payment.getMoney("GROSS_PAY");
        }
        return sums;
    }

    tvtest::DemoPayRun demo_;
};

// Checks that the quarter's cells equal the sums taken straight from the tables, once the category
// update has given every payment a key.
TEST_F(EhecsCompany, TheQuartersWagesAndHoursAreThoseOfItsPayments) {
    // Employee 5's payments were made before he had codes.
    auto blankKeys = [&] {
        int n = 0;
        auto p = demo_.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next()) n += TrimBlanks(p.getString("CSOKEY")).empty();
        return n;
    };
    // Three payments of employee 5 were made before he had codes, so their keys are blank.
    EXPECT_EQ(blankKeys(), 3);
    tvtest::InAction([&] {
        auto e = demo_.employee(5);
        e.edit();
        e.setString("CSO_TYPE", "F");
        e.setString("CSO_CATE", "M");
        e.post();
    });
    // The update fills the keys of those three payments from the employee's new codes.
    const CsoUpdateCount updated = UpdateCsoCategories(demo_.db());
    EXPECT_EQ(updated.payments, 3);
    EXPECT_EQ(blankKeys(), 0);
    EXPECT_EQ(UpdateCsoCategories(demo_.db()).payments, 0) << "a second run changes nothing";

    const std::map<std::string, Money> sums = SumsFromTables();
    // Calculate reads the quarter's rows for 2025 quarter 1 from the database, then works on them
    // exactly as in the table of cases.
    const EhecsFigures f = CalculateEhecs(ReadEhecsRows(demo_.db(), 2025, 1), 2025, 1);
    Money wages;
    for (const char* group :
         {"RegWgFt", "RegWgPt", "OvrtFt", "OvrtPt", "CHrsFt", "CHrsPt", "OTHrFt", "OTHrPt", "PRSI"})
        for (const char* cat : {"Mg", "Cl", "Ot"}) {
            const std::string name = std::string(group) + cat;
            const auto it = sums.find(name);
            Money want = it == sums.end() ? Money{} : it->second;
            // The hour cells are the exact sums rounded once to whole hours, half to even.
            if (name.starts_with("CHrs") || name.starts_with("OTHr"))
                want = RoundMoney(want, 0, Rounding::HalfEven);
            EXPECT_EQ(f.at(name), want) << name;
            if (name.starts_with("RegWg") || name.starts_with("Ovrt")) wages += f.at(name);
        }
    // Every euro of gross pay must land in exactly one RegWg or Ovrt cell.
    EXPECT_EQ(wages, sums.at("total")) << "every euro of gross pay is in one wages cell";
    EXPECT_FALSE(f.at("OvrtFtMg").isZero()) << "employee 1's overtime";
    // Employee 1's 4 overtime hours over 13 periods give 13 × 4 = 52.
    EXPECT_EQ(f.at("OTHrFtMg"), Money::fromEuros(13 * 4));
    // 19.5 × 13 = 253.5, and half to even rounds that to 254.
    EXPECT_EQ(f.at("CHrsPtCl"), RoundMoney(Euro("19.5") * 13, 0, Rounding::HalfEven))
        << "the part-timer's 19.5 hours a week, added exactly";
    // Heads: 1 and 5 managers, 2 clerical, 4 part-time clerical, 3 and the
    // January hire 6 in production.
    EXPECT_EQ(f.at("FstFtMg"), Money::fromEuros(2));
    EXPECT_EQ(f.at("FstFtCl"), Money::fromEuros(1));
    EXPECT_EQ(f.at("FstPtCl"), Money::fromEuros(1));
    EXPECT_EQ(f.at("FstFtOt"), Money::fromEuros(1));
    EXPECT_EQ(f.at("HireFtOt"), Money::fromEuros(1));
    EXPECT_EQ(f.at("LstFtOt"), Money::fromEuros(2)) << "the hire is there at the end";
}

// Walks through the controller steps in order: calculate, check, save the working file, reset,
// load it back, then write the return.
TEST_F(EhecsCompany, CalculateCheckSaveLoadAndCreateTheReturn) {
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    tvtest::TempDir out;
    // The fixed clock gives 14 April 2025 at 09:05:07. Those digits appear in the return's file
    // name as 14042025_090507.
    const auto clock = [] { return DateTime{Date::fromYmd(2025, 4, 14), 9 * 3600 + 5 * 60 + 7}; };
    EhecsController c(demo_.db(), prompts, demo_.folder(), clock, "Tallyvane Payroll 2025");
    EXPECT_EQ(c.survey().name, "Tallyvane Demo Bakery Ltd");
    prompts.answer(PromptButton::Yes);
    // Yes is the answer queued for calculate's prompt.
    ASSERT_TRUE(c.calculate());
    EXPECT_FALSE(c.survey().cells[*EhecsCellIndex("RegWgFtMg")].isZero());

    // The company has no CBR and nobody signed yet.
    EXPECT_EQ(c.check().front(), "CBR No. must be entered");
    prompts.answer(PromptButton::Ok);
    // While check reports errors, createReturn writes nothing and returns an empty path.
    EXPECT_TRUE(c.createReturn(out.path().string()).empty());
    EXPECT_EQ(prompts.shownTexts().back(), "Errors found in data, cannot create CSO Return");

    // These fields and the two cells the user types are what make check report no errors.
    EhecsSurvey& s = c.survey();
    s.cbr = "EN12345678";
    s.contact = "Áine Ní Dhuibhir";
    s.phone = "021-4567890";
    s.email = "payroll@example.ie";
    s.position = "Payroll Clerk";
    s.returnType = 'O';
    s.address[3] = "Baile Átha Cliath";
    s.cells[*EhecsCellIndex("VacCl")] = Euro("2");
    s.cells[*EhecsCellIndex("TrExp")] = Euro("1234.56");
    ASSERT_EQ(c.check(), std::vector<std::string>{});

    // A copy is kept so the reset and the reload can be compared with it.
    const EhecsSurvey before = s;
    const auto file = out.path() / EhecsWorkingFileName(s);
    prompts.answer(PromptButton::Ok);
    ASSERT_TRUE(c.saveWorkingFile(file));
    EXPECT_EQ(prompts.shownTexts().back(), "Successfully Created : " + file.string());
    // Answering Yes lets resetAsked clear the survey, so the reload has something to restore.
    prompts.answer(PromptButton::Yes);
    ASSERT_TRUE(c.resetAsked());
    EXPECT_NE(c.survey(), before);
    prompts.answer(PromptButton::Ok);
    ASSERT_TRUE(c.loadWorkingFile(file));
    EXPECT_EQ(c.survey(), before) << "the working file gives back every field and cell";

    // A file whose quarter is not a number changes nothing.
    const auto bad = out.path() / "Qtr9_2025.xml";
    std::ofstream(bad) << "<EHECS_Data Yr=\"2025\" Qtr=\"two\"><Company><Name>Other</Name>"
                          "</Company></EHECS_Data>";
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(c.loadWorkingFile(bad));
    EXPECT_EQ(c.survey(), before);
    EXPECT_NE(prompts.shownTexts().back().find("quarter"), std::string::npos);

    // Saved again after loading, the file is the same bytes: no address
    // line grows on every save.
    std::ifstream in1(file, std::ios::binary);
    const std::string first((std::istreambuf_iterator<char>(in1)), {});
    prompts.answer(PromptButton::Ok);
    ASSERT_TRUE(c.saveWorkingFile(file));
    std::ifstream in2(file, std::ios::binary);
    const std::string second((std::istreambuf_iterator<char>(in2)), {});
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("Baile Átha Cliath"), std::string::npos) << "UTF-8 once";

    // A folder typed without a trailing separator holds the return.
    const std::string folderText = (out.path() / "CSO").string();
    prompts.answer(PromptButton::Ok);
    const auto made = c.createReturn(folderText);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.parent_path(), out.path() / "CSO");
    // The name is the CBR, year, quarter, then the clock's date and time.
    EXPECT_EQ(made.filename(), "EN12345678_2025_1_14042025_090507.XML");
    EXPECT_TRUE(std::filesystem::exists(made));
    EXPECT_EQ(prompts.shownTexts().back(), "Successfully Created : " + made.string());
    // The audit row's second detail holds the start of the return's full path, up to as much as
    // the field holds.
    auto log = demo_.db().cursor("TRANSLOG");
    bool audited = false;
    // The detail field holds as much of the file name as fits.
    for (bool ok = log.first(); ok; ok = log.next()) {
        const std::string det2 = TrimBlanks(log.getString("AudDet2"));
        audited |= TrimBlanks(log.getString("AudDet1")) == "Generated CSO EH&ECS Return" &&
                   !det2.empty() && made.string().starts_with(det2) &&
                   TrimBlanks(log.getString("AUDACTION")) == "CSO";
    }
    EXPECT_TRUE(audited);
}

// A CBR number or a year that leads out of the folder is refused before
// anything is written: no file appears anywhere, inside or outside the
// year's CSO folder.
TEST_F(EhecsCompany, AReturnNeverLeavesItsFolder) {
    // createReturn("") uses the year's CSO folder, as the last step of this test shows.
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    const auto clock = [] { return DateTime{Date::fromYmd(2025, 4, 14), 0}; };
    EhecsController c(demo_.db(), prompts, demo_.folder(), clock, "Tallyvane Payroll 2025");
    EhecsSurvey& s = c.survey();
    // The contact fields are filled so the CBR is the only thing left for check to reject.
    s.contact = s.email = s.position = "x";
    s.phone = "01-2345678";
    s.returnType = 'O';
    const std::filesystem::path year = YearFolderOf(demo_.folder());
    // Counts .XML files anywhere under the year folder, so a file escaping into any subfolder
    // would be seen.
    const auto files = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(year))
            n += e.path().extension() == ".XML";
        return n;
    };
    // The CBR with ../ is rejected by check. The year ../../2025 passes check but is stopped when
    // the file is named.
    const struct {
        const char* cbr;
        const char* year;
        const char* shown;
    } cases[] = {
        {"EN/../../X", "2025", "Errors found in data, cannot create CSO Return"},
        {"EN12345678", "../../2025", "The return cannot be named"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.cbr);
        s.cbr = k.cbr;
        s.year = k.year;
        prompts.answer(PromptButton::Ok);
        EXPECT_TRUE(c.createReturn("").empty());
        // rfind at position 0 tests that the last message starts with the expected text.
        EXPECT_EQ(prompts.shownTexts().back().rfind(k.shown, 0), 0u) << prompts.shownTexts().back();
        EXPECT_EQ(files(), 0);
    }
    // The same survey with a plain number goes into the year's CSO folder.
    s.cbr = "EN12345678";
    s.year = "2025";
    prompts.answer(PromptButton::Ok);
    const std::filesystem::path made = c.createReturn("");
    EXPECT_EQ(made.parent_path(), year / "CSO");
    EXPECT_EQ(files(), 1);
}

TEST_F(EhecsCompany, AReturnThatCannotBeWrittenIsNeitherAnnouncedNorAudited) {
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    tvtest::TempDir out;
    const auto clock = [] { return DateTime{Date::fromYmd(2025, 4, 14), 0}; };
    EhecsController c(demo_.db(), prompts, demo_.folder(), clock, "Tallyvane Payroll 2025");
    EhecsSurvey& s = c.survey();
    s.cbr = "EN12345678";
    s.contact = s.phone = s.email = s.position = "x";
    s.phone = "01-2345678";
    // The contact fields are filled again so that only the write itself can fail.
    s.returnType = 'A';
    // A folder stands where the file would go: the write fails.
    std::filesystem::create_directories(out.path() / "EN12345678_2025_1_14042025_000000.XML" / "x");
    // The TRANSLOG count taken here must not change, because a failed write adds no audit row.
    const int before = static_cast<int>(demo_.db().cursor("TRANSLOG").count());
    prompts.answer(PromptButton::Ok);
    EXPECT_TRUE(c.createReturn(out.path().string()).empty());
    EXPECT_NE(prompts.shownTexts().back().find("was not written"), std::string::npos);
    for (const std::string& shown : prompts.shownTexts())
        EXPECT_EQ(shown.find("Successfully Created"), std::string::npos);
    EXPECT_EQ(static_cast<int>(demo_.db().cursor("TRANSLOG").count()), before);
}

}  // namespace

// Pay rates are walked in description order: of two rates whose
// descriptions differ only in case, the first in that order ("OVERTIME"
// before "Overtime") gives the blank pay lines their kind, whatever order
// the rates were entered in.  A kind already set is kept.
TEST(CsoCategoryUpdate, RatesAreTakenInDescriptionOrder) {
    // A bare company with one account row gets three pay rates and four GROSS lines with blank
    // kinds.
    tvtest::CompanyFixture company;
    company.addAccountRow();
    tvtest::InAction([&] {
        tvtest::AddRowInOpenAction("RATES1",
                                   {{"RATEREF", 1}, {"DESC", "Overtime"}, {"CSOTYPE", "O"}});
        tvtest::AddRowInOpenAction("RATES1", {{"RATEREF", 2}, {"DESC", "Basic"}, {"CSOTYPE", "R"}});
        tvtest::AddRowInOpenAction("RATES1",
                                   {{"RATEREF", 3}, {"DESC", "OVERTIME"}, {"CSOTYPE", "I"}});
        // The two overtime spellings match neither rate exactly in case. Both expected kinds are
        // I, which comes from "OVERTIME", since "OVERTIME" sorts before "Overtime" in description
        // order.
        for (const char* desc : {"overtime", "OverTime", "Basic", "Basic"})
            tvtest::AddRowInOpenAction("GROSS", {{"EMPNO", 1}, {"WEEKNO", 1}, {"DESC", desc}});
        // The last GROSS line, the second "Basic", is given kind B by hand. The update leaves it
        // as B and does not count it.
        auto gross = company.db().cursor("GROSS");
        gross.last();
        gross.edit();
        gross.setString("CSOTYPE", "B");  // set by hand: kept
        gross.post();
    });
    const CsoUpdateCount updated = UpdateCsoCategories(company.db());
    // Three lines get their kind from a rate, while the one set by hand is left alone.
    EXPECT_EQ(updated.payLines, 3);
    std::vector<std::string> kinds;
    auto gross = company.db().cursor("GROSS");
    for (bool g = gross.first(); g; g = gross.next())
        kinds.push_back(TrimBlanks(gross.getString("CSOTYPE")));
    EXPECT_EQ(kinds, (std::vector<std::string>{"I", "I", "R", "B"}));
}

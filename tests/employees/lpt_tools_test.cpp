// The deduction analysis repairs: the LPT nominal code filled in where it
// is blank, and duplicate records of one employee, week and type reduced
// to the one written last, with the deleted records listed and audited.

#include "employees/lpt_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/money.h"
#include "platform/values/text.h"

using tv::Money;
using tvtest::AddRow;

namespace {

class DeductionRepairs : public ::testing::Test {
protected:
    static void Ded(int emp, int week, const char* type, const char* payNdx, const char* nom = "",
                    const char* amt = "1.00") {
        AddRow(tv::tbl::PayDed, {{"EMPNO", emp},
                                 {"WEEKNO", week},
                                 {"TYPE", type},
                                 {"PayNdx", payNdx},
                                 {"NOMCODE", nom},
                                 {"AMT", Money::parseOrThrow(amt)}});
    }
    std::vector<std::string> Nominals() {
        std::vector<std::string> out;
        auto d = company_.db().cursor(tv::tbl::PayDed);
        for (bool ok = d.first(); ok; ok = d.next())
            out.push_back(std::to_string(d.getInt(tv::fld::EMPNO)) + d.getString(tv::fld::TYPE) +
                          ":" + tv::TrimBlanks(d.getString(tv::fld::NOMCODE)));
        return out;
    }
    std::vector<std::string> Audit() {
        std::vector<std::string> lines;
        auto log = company_.db().cursor(tv::tbl::TransLog);
        for (bool ok = log.first(); ok; ok = log.next())
            lines.push_back(tv::TrimBlanks(log.getString(tv::fld::AUDDET1)) + "|" +
                            tv::TrimBlanks(log.getString(tv::fld::AUDDET2)) + "|" +
                            log.getString(tv::fld::AUDTYPE));
        return lines;
    }
    tvtest::CompanyFixture company_;
};

TEST_F(DeductionRepairs, LptNominalFillsOnlyBlankLptLines) {
    AddRow(tv::tbl::Employee, {{"EMPNO", 1}, {"LNAME", "Ryan"}});
    AddRow(tv::tbl::Deduction, {{"EMPNO", 1}, {"NOM_LPT", "7100"}});
    AddRow(tv::tbl::Deduction, {{"EMPNO", 2}, {"NOM_LPT", ""}});
    Ded(1, 1, "T", "01");
    Ded(1, 2, "T", "01", "9999");
    Ded(1, 2, "P", "01");
    Ded(2, 1, "T", "01");
    Ded(3, 1, "T", "01");  // no DEDUCTION record
    tv::ScriptedPrompter prompter;
    prompter.answer(tv::PromptButton::Ok);
    tv::RunLptNominalUpdate(company_.db(), prompter);
    EXPECT_EQ(Nominals(), (std::vector<std::string>{"1T:7100", "1T:9999", "1P:", "2T:", "3T:"}));
    EXPECT_EQ(prompter.shown().back().text,
              "1 LPT deduction records updated.\r\nEmployee 1: 1 set to 7100");
    EXPECT_EQ(Audit(),
              std::vector<std::string>{"LPT Nominal set to 7100|LPT deduction records: 1|E"});

    prompter.answer(tv::PromptButton::Ok);
    tv::RunLptNominalUpdate(company_.db(), prompter);
    EXPECT_EQ(prompter.shown().back().text, "No LPT deduction records updated.");
}

TEST_F(DeductionRepairs, DuplicatesKeepTheHighestRecordOfEachGroup) {
    AddRow(tv::tbl::Employee, {{"EMPNO", 1}, {"LNAME", "Ryan"}, {"FNAME", "Ann"}});
    // Records 12, 30 and 17 share employee 1, week 5, type "T" and come in
    // that index order (by PayNdx); every other record is unique.
    for (int rec = 1; rec <= 30; ++rec) {
        if (rec == 12)
            Ded(1, 5, "T", "01", "", "12.00");
        else if (rec == 30)
            Ded(1, 5, "T", "02", "", "1,230.00");
        else if (rec == 17)
            Ded(1, 5, "T", "03", "", "17.00");
        else
            Ded(2, rec, "P", "01");
    }
    const auto found = tv::FindDeductionDuplicates(company_.db());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].recNo, 12u);
    EXPECT_EQ(found[1].recNo, 30u);
    EXPECT_EQ(found[2].recNo, 17u);
    EXPECT_EQ(found[1].text, "Ryan         Ann            1  5 T 1,230.00      0.00 ");

    tv::ScriptedPrompter prompter;
    tv::DeductionDuplicatesController c(company_.db(), prompter);
    ASSERT_TRUE(c.check());
    prompter.answer(tv::PromptButton::Ok);
    c.fix();
    ASSERT_EQ(c.deleted().size(), 2u);
    EXPECT_EQ(c.deleted()[0].recNo, 12u);
    EXPECT_EQ(c.deleted()[1].recNo, 17u);
    EXPECT_EQ(prompter.shown().back().text,
              "Duplicate Records deleted: 2\r\n" + found[0].text + "\r\n" + found[2].text);
    auto d = company_.db().cursor(tv::tbl::PayDed);
    ASSERT_TRUE(d.go(30));
    EXPECT_FALSE(d.deleted());
    EXPECT_EQ(company_.db().cursor(tv::tbl::PayDed).count(), 28u);
    EXPECT_TRUE(c.lines().empty());
    EXPECT_EQ(Audit(), (std::vector<std::string>{
                           "Deduction Analysis Records|Duplicate Records deleted: 2|G",
                           "Duplicate deduction records deleted|Records deleted: 2|E"}));
    c.close();  // nothing left: no question
    EXPECT_EQ(prompter.shown().size(), 1u);
}

TEST_F(DeductionRepairs, ClosingWithoutFixingAsksAndAuditsTheRefusal) {
    Ded(1, 5, "T", "01");
    Ded(1, 5, "T", "02");
    tv::ScriptedPrompter prompter;
    tv::DeductionDuplicatesController c(company_.db(), prompter);
    ASSERT_TRUE(c.check());
    prompter.answer(tv::PromptButton::No).answer(tv::PromptButton::Ok);
    c.close();
    EXPECT_EQ(prompter.shown()[0].caption, "Deductions Analysis Duplicate Records");
    EXPECT_EQ(prompter.shown()[1].caption, "Deductions Duplicate Check");
    EXPECT_EQ(Audit(), std::vector<std::string>{"Deductions Duplicate records not deleted||G"});
    EXPECT_EQ(company_.db().cursor(tv::tbl::PayDed).count(), 2u);
}

TEST_F(DeductionRepairs, NoDuplicatesSaysSo) {
    Ded(1, 5, "T", "01");
    Ded(1, 6, "T", "01");
    tv::ScriptedPrompter prompter;
    prompter.answer(tv::PromptButton::Ok);
    tv::DeductionDuplicatesController c(company_.db(), prompter);
    EXPECT_FALSE(c.check());
    EXPECT_EQ(prompter.shown().back().text, tv::kNoDeductionDuplicates);
}

}  // namespace

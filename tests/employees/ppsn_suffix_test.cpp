// The PPSN suffix clean-up: X becomes W, T goes, Z stays for the user;
// each change keeps the old number in an audit row; a second run changes
// nothing; clearing locks asks the identifier tool's two questions and
// touches only the listed employees.

#include "employees/ppsn_suffix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "data/table_names.h"
#include "employees/employment_ids.h"
#include "platform/prompts.h"

using tv::PromptButton;
using tvtest::AddRow;

namespace {

TEST(PpsnSuffixRule, EachNinthCharacter) {
    EXPECT_EQ(tv::PpsnWithoutWithdrawnSuffix("7654321PX"), "7654321PW");
    EXPECT_EQ(tv::PpsnWithoutWithdrawnSuffix("7654321PT"), "7654321P");
    EXPECT_EQ(tv::PpsnWithoutWithdrawnSuffix("7654321PZ"), std::nullopt);
    EXPECT_EQ(tv::PpsnWithoutWithdrawnSuffix("7654321PW"), std::nullopt);
    EXPECT_EQ(tv::PpsnWithoutWithdrawnSuffix("7654321P"), std::nullopt);
}

class PpsnSuffixCompany : public ::testing::Test {
protected:
    void SetUp() override {
        AddRow(tv::tbl::Account, {{"VERSION", "25.0000"}});
        AddRow(tv::tbl::Employee,
               {{"EMPNO", 1}, {"RSINO", "7654321PX"}, {"EMPL_ID", "A1"}, {"EMPID_LK", true}});
        AddRow(tv::tbl::Employee, {{"EMPNO", 2}, {"RSINO", "7654321PT"}});
        AddRow(tv::tbl::Employee, {{"EMPNO", 3}, {"RSINO", "7654321PZ"}, {"CEASED", true}});
        AddRow(tv::tbl::Employee, {{"EMPNO", 4}, {"RSINO", "1234567T"}, {"EMPID_LK", true}});
    }
    std::string Ppsn(int no) {
        auto emp = company_.db().cursor(tv::tbl::Employee);
        for (bool ok = emp.first(); ok; ok = emp.next())
            if (emp.getInt(tv::fld::EMPNO) == no) return emp.getString(tv::fld::RSINO);
        return "?";
    }
    bool Locked(int no) {
        auto emp = company_.db().cursor(tv::tbl::Employee);
        for (bool ok = emp.first(); ok; ok = emp.next())
            if (emp.getInt(tv::fld::EMPNO) == no) return emp.getBool(tv::fld::EMPID_LK);
        return false;
    }
    std::vector<std::string> Audit() {
        std::vector<std::string> lines;
        auto log = company_.db().cursor(tv::tbl::TransLog);
        for (bool ok = log.first(); ok; ok = log.next())
            lines.push_back(log.getString(tv::fld::AUDDET1) + "|" +
                            std::to_string(log.getInt(tv::fld::EMPNO)));
        return lines;
    }
    tvtest::CompanyFixture company_;
};

TEST_F(PpsnSuffixCompany, RemovesSuffixesKeepingTheOldNumberInTheAuditTrail) {
    tv::ScriptedPrompter prompter;
    tv::PpsnSuffixController c(company_.db(), prompter);
    c.load();
    EXPECT_EQ(c.suffixCount(), 3);  // the ceased employee too
    prompter.answer(PromptButton::Ok).answer(PromptButton::Ok).answer(PromptButton::Ok);
    c.removeSuffixes();
    EXPECT_EQ(Ppsn(1), "7654321PW");
    EXPECT_EQ(Ppsn(2), "7654321P");
    EXPECT_EQ(Ppsn(3), "7654321PZ");
    EXPECT_EQ(c.changedCount(), 2);
    const auto texts = prompter.shownTexts();
    ASSERT_EQ(texts.size(), 3u);
    // In PPSN order: T sorts before X.
    EXPECT_EQ(texts[0],
              "PPSNs Updated: 2\r\n2: 7654321PT -> 7654321P\r\n1: 7654321PX -> 7654321PW");
    EXPECT_EQ(texts[1].rfind("PPSNs with a suffix of Z: 1\r\n\r\n", 0), 0u);
    EXPECT_EQ(prompter.shown()[2].caption, "Matching Employment ID with Revenue");
    EXPECT_EQ(Audit(), (std::vector<std::string>{"PPSN 7654321PT changed to 7654321P|2",
                                                 "PPSN 7654321PX changed to 7654321PW|1"}));
    EXPECT_EQ(c.rows()[1].ppsn, "7654321PW");

    // Again: nothing changes, Z is reported again, and the warning again.
    prompter.answer(PromptButton::Ok).answer(PromptButton::Ok);
    c.removeSuffixes();
    EXPECT_EQ(prompter.shown().size(), 5u);
    EXPECT_EQ(Audit().size(), 2u);
}

TEST_F(PpsnSuffixCompany, ClearIdLocksAsksTwiceAndClearsOnlyTheListed) {
    tv::ScriptedPrompter prompter;
    tv::PpsnSuffixController c(company_.db(), prompter);
    c.load();
    prompter.answer(PromptButton::No);
    c.clearLocks();
    EXPECT_TRUE(Locked(1));
    prompter.answer(PromptButton::Yes).answer(PromptButton::Yes).answer(PromptButton::Ok);
    c.clearLocks();
    EXPECT_EQ(prompter.shown()[1].text, tv::kClearLocksQuestion);
    EXPECT_EQ(prompter.shown()[2].text, tv::kClearDualLocksQuestion);
    EXPECT_EQ(prompter.shown()[3].text, "Employment ID locks cleared: 1");
    EXPECT_FALSE(Locked(1));
    EXPECT_TRUE(Locked(4));  // not listed
    EXPECT_EQ(Audit(), std::vector<std::string>{"Employment ID lock cleared|1"});
}

TEST(PpsnSuffixEmpty, NoSuffixesListsNothing) {
    tvtest::CompanyFixture company;
    AddRow(tv::tbl::Employee, {{"EMPNO", 1}, {"RSINO", "1234567T"}});
    tv::ScriptedPrompter prompter;
    tv::PpsnSuffixController c(company.db(), prompter);
    c.load();
    EXPECT_EQ(c.suffixCount(), 0);
    EXPECT_EQ(c.changedCount(), 0);
}

}  // namespace

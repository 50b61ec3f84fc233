/*
 * Covers rate code numbering. NextRateCode gives the four-digit code after ACCOUNT.LRateCode,
 * StoreLastRateCode moves that stored code forward only, and AssignRateCodes fills blank RATES1
 * rows with fresh codes. The fixture holds one ACCOUNT row, and helpers write LRateCode and RATES1
 * rows inside actions and read them back in record order. A scripted prompter, installed as
 * current for the fixture's lifetime, records every message and hands out queued answers. A code
 * past 9999 is refused with an error message rather than being cut to four digits.
 */
#include "company/rate_code_tables.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"
#include "platform/prompts.h"

namespace {

using tv::xbase::Cursor;

// A company whose ACCOUNT.LRateCode and RATES1 rows (record order) are given.
class RateCodeTables : public ::testing::Test {
protected:
    // setLastCode and lastCode both depend on this single ACCOUNT row existing.
    void SetUp() override { company_.addAccountRow(); }

    // The edit runs inside InAction, so it is written as one action. A failing ASSERT returns only
    // from the lambda.
    void setLastCode(std::string_view code) {
        tvtest::InAction([&] {
            Cursor account = company_.db().cursor("ACCOUNT");
            ASSERT_TRUE(account.first());
            account.edit();
            account.setString("LRateCode", code);
            account.post();
        });
    }
    std::string lastCode() {
        Cursor account = company_.db().cursor("ACCOUNT");
        // Returns "?" when there is no ACCOUNT row, so an absent row differs from an empty code.
        return account.first() ? account.getString("LRateCode") : "?";
    }
    // Rows are appended in the vector's order with RATEREF numbered from 1, so record order
    // matches the vector.
    void addRates(const std::vector<std::string>& codes) {
        tvtest::InAction([&] {
            Cursor rates = company_.db().cursor("RATES1");
            int ref = 1;
            for (const auto& code : codes) {
                rates.append();
                rates.setInt("RATEREF", ref++);
                rates.setString("RateCode", code);
                rates.post();
            }
        });
    }
    std::vector<std::string> codes() {
        std::vector<std::string> out;
        Cursor rates = company_.db().cursor("RATES1");
        // The loop also stops at eof, so a positioned but empty cursor adds nothing.
        for (bool ok = rates.first(); ok && !rates.eof(); ok = rates.next())
            out.push_back(rates.getString("RateCode"));
        return out;
    }

    tvtest::CompanyFixture company_;
    tv::ScriptedPrompter prompter_;
    // scope_ must follow prompter_, because members are built in declaration order and scope_
    // refers to prompter_.
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(RateCodeTables, NextRateCodeAdvancesTheStoredCode) {
    struct {
        const char* stored;
        const char* next;
    } cases[] = {
        {"", "0001"}, {"0000", "0001"}, {"0012", "0013"}, {"0099", "0100"}, {"9998", "9999"}};
    for (const auto& c : cases) {
        setLastCode(c.stored);
        EXPECT_EQ(tv::NextRateCode(tvtest::Session().PayrollData(), prompter_),
                  std::optional<std::string>(c.next))
            << c.stored;
    }
    // Valid codes raise no prompt at all.
    EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(RateCodeTables, CodesPast9999AreRefusedNotCut) {
    // With 9999 stored the next code would be 10000. NextRateCode returns nullopt and
    // StoreLastRateCode leaves 9999; each shows the error, hence two queued Ok answers.
    setLastCode("9999");
    prompter_.answer(tv::PromptButton::Ok).answer(tv::PromptButton::Ok);
    EXPECT_EQ(tv::NextRateCode(tvtest::Session().PayrollData(), prompter_), std::nullopt);
    tv::StoreLastRateCode(tvtest::Session().PayrollData(), "10000", prompter_);
    EXPECT_EQ(lastCode(), "9999");
    ASSERT_EQ(prompter_.shown().size(), 2u);
    for (const auto& p : prompter_.shown()) {
        EXPECT_EQ(p.text, tv::kRateCodesUsedUpMessage);
        EXPECT_EQ(p.icon, tv::PromptIcon::Error);
    }
}

TEST_F(RateCodeTables, StoreLastRateCodeOnlyMovesForward) {
    setLastCode("0010");
    // A lower code is ignored and a higher one is stored. An empty stored code counts as below any
    // code.
    tv::StoreLastRateCode(tvtest::Session().PayrollData(), "0009", prompter_);
    EXPECT_EQ(lastCode(), "0010");
    tv::StoreLastRateCode(tvtest::Session().PayrollData(), "0011", prompter_);
    EXPECT_EQ(lastCode(), "0011");
    setLastCode("");
    tv::StoreLastRateCode(tvtest::Session().PayrollData(), "0001", prompter_);
    EXPECT_EQ(lastCode(), "0001");
}

TEST_F(RateCodeTables, AssignGivesTheNextCodesToBlankRows) {
    setLastCode("0012");
    addRates({"0004", "", "0007", "", ""});
    // In test mode the first row already has a code, so the call reports false and writes nothing.
    EXPECT_FALSE(tv::AssignRateCodes(tvtest::Session().PayrollData(), true,
                                     prompter_));  // first row has a code: not repaired on opening
    EXPECT_EQ(codes(), (std::vector<std::string>{"0004", "", "0007", "", ""}));

    EXPECT_FALSE(tv::AssignRateCodes(tvtest::Session().PayrollData(), false, prompter_));
    // In repair mode the blanks get 0013, 0014 and 0015 in record order after the stored 0012, and
    // LRateCode becomes the last code handed out.
    EXPECT_EQ(codes(), (std::vector<std::string>{"0004", "0013", "0007", "0014", "0015"}));
    EXPECT_EQ(lastCode(), "0015");
    EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(RateCodeTables, TestModeReportsABlankFirstRowAndChangesNothing) {
    // With no rows, test mode reports false. After the blank first row is added it reports true,
    // yet nothing changes.
    EXPECT_FALSE(tv::AssignRateCodes(tvtest::Session().PayrollData(), true, prompter_));  // no rows
    addRates({"", "0001"});
    setLastCode("0001");
    EXPECT_TRUE(tv::AssignRateCodes(tvtest::Session().PayrollData(), true, prompter_));
    EXPECT_EQ(codes(), (std::vector<std::string>{"", "0001"}));
    EXPECT_EQ(lastCode(), "0001");
}

// A row holding a code beyond LRateCode (data from elsewhere) does not get
// a twin: numbering goes on after the highest code in use.
TEST_F(RateCodeTables, AssignNeverHandsOutACodeAlreadyInUse) {
    // Stored 0000 with 0003 already in use, so the blanks get 0004 and 0005.
    setLastCode("0000");
    addRates({"", "0001", "0003", ""});
    EXPECT_FALSE(tv::AssignRateCodes(tvtest::Session().PayrollData(), false, prompter_));
    EXPECT_EQ(codes(), (std::vector<std::string>{"0004", "0001", "0003", "0005"}));
    EXPECT_EQ(lastCode(), "0005");
}

TEST_F(RateCodeTables, AssignRunningPast9999ChangesNothing) {
    // Two blanks after 9998 would need 9999 and 10000. Nothing is assigned and one error is shown.
    setLastCode("9998");
    addRates({"", "0002", ""});
    prompter_.answer(tv::PromptButton::Ok);
    EXPECT_FALSE(tv::AssignRateCodes(tvtest::Session().PayrollData(), false, prompter_));
    EXPECT_EQ(codes(), (std::vector<std::string>{"", "0002", ""}));
    EXPECT_EQ(lastCode(), "9998");
    EXPECT_EQ(prompter_.shownTexts(),
              std::vector<std::string>{std::string(tv::kRateCodesUsedUpMessage)});

    // Room for one more: the first row gets it.
    Cursor rates = company_.db().cursor("RATES1");
    tvtest::InAction([&] {
        // Deleting the last row, a blank, leaves one blank, which fits 9999.
        rates.last();
        rates.deleteRecord();
    });
    EXPECT_FALSE(tv::AssignRateCodes(tvtest::Session().PayrollData(), false, prompter_));
    EXPECT_EQ(codes(), (std::vector<std::string>{"9999", "0002"}));
    EXPECT_EQ(lastCode(), "9999");
    // The count stays at 1: a run that fits shows nothing.
    EXPECT_EQ(prompter_.shown().size(), 1u);
}

}  // namespace

// The identifiers of expense and benefit submissions: line item IDs,
// correction submission IDs, the proposed run reference and submission ID,
// and the key that finds the item behind a line.
#include "revenue/expenses/expense_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "revenue/submission/payroll_submission_body.h"

namespace tv::expenses {
namespace {

// kNow is 10 March 2025 at 36930 seconds into the day, which is 10:15:30, and the expected IDs
// below carry parts of it, such as "0310" and "101530".
const DateTime kNow{Date::fromYmd(2025, 3, 10), 10 * 3600 + 15 * 60 + 30};

// Each ID is the prefix, then kNow's month, day, hour, minute and second, then a four-digit
// counter from 0001. An empty company ID falls back to "E", and a long one is cut to six
// characters ("TOOLONGID" gives "TOOLON"), so the ID stays within 20 characters.
TEST(ExpenseIds, LineItemIdsTakeTheCleanedPrefixOrE) {
    const struct {
        const char* companyId;
        const char* first;
    } cases[] = {
        {"ACME", "ACME03101015300001"},  // 18 characters
        {"", "E03101015300001"},         // 15 characters
        {"A B.C", "ABC03101015300001"},  // blanks and dots go
        {"TOOLONGID", "TOOLON03101015300001"},
    };
    for (const auto& c : cases) {
        // The empty state starts the counter fresh.
        LineItemIdSequence ids(LineItemPrefix(c.companyId), kNow, {});
        EXPECT_EQ(ids.next(), c.first) << c.companyId;
        EXPECT_LE(std::string(c.first).size(), 20u);
    }
}

// A sequence built in the same second with another's state() goes on counting, so 0003 follows
// 0001 and 0002. One second later ("...101531") the counter restarts at 0001 even with the state
// carried over.
TEST(ExpenseIds, CounterRestartsEachSecondAndNeverRepeatsWithinOne) {
    LineItemIdSequence first(LineItemPrefix("E1"), kNow, {});
    EXPECT_EQ(first.next(), "E103101015300001");
    EXPECT_EQ(first.next(), "E103101015300002");
    // A correction and the new items of one press, built in one second.
    LineItemIdSequence same(LineItemPrefix("E1"), kNow, first.state());
    EXPECT_EQ(same.next(), "E103101015300003");
    DateTime later = kNow;
    later.secondsOfDay += 1;
    LineItemIdSequence next(LineItemPrefix("E1"), later, same.state());
    EXPECT_EQ(next.next(), "E103101015310001");
}

// An ID is "Cor_", then the first five characters of the trimmed run reference, then a three-digit
// counter one past the highest used with that prefix (002 when none is), then a tail from kNow.
// "Cor_Feb20_..." and "ExpJan_01" are not counted, and "Jan" gives prefix "Jan", which does not
// match "Jan20".
TEST(ExpenseIds, CorrectionIdsCountOnPerFiveCharacterPrefix) {
    const struct {
        std::vector<std::string> used;
        const char* runRef;
        const char* expected;
    } cases[] = {
        {{}, "Jan2025", "Cor_Jan20_002_101015"},
        {{"Cor_Jan20_002_091200"}, "Jan2025", "Cor_Jan20_003_101015"},
        // Two run references with the same first five characters share one.
        {{"Cor_Jan20_002_091200", "Cor_Jan20_003_091300"}, "Jan2025b", "Cor_Jan20_004_101015"},
        {{"Cor_Feb20_007_091200", "ExpJan_01"}, " Jan2025 ", "Cor_Jan20_002_101015"},
        {{"Cor_Jan20_009_091200"}, "Jan", "Cor_Jan_002_101015"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CorrectionSubmissionId(c.used, c.runRef, kNow), c.expected) << c.runRef;
}

// The run reference is the paid month and year ("Jan2025"), unless the last ID is that month's
// "ExpMmm_nn" form, which keeps the last reference. In that case the number counts on with no
// width limit (99 gives 100); otherwise it is the first ExpMmm_ number the check does not report
// as used.
TEST(ExpenseIds, ProposalsFollowTheMonthAndTheLastSubmission) {
    const struct {
        const char* label;
        Date paidOn;
        const char* lastSubId;
        const char* lastRunRef;
        std::vector<std::string> used;
        const char* runRef;
        const char* subId;
    } cases[] = {
        {"none yet", Date::fromYmd(2025, 1, 9), "", "", {}, "Jan2025", "ExpJan_01"},
        {"same month goes on",
         Date::fromYmd(2025, 1, 20),
         "ExpJan_01",
         "JanRun",
         {"ExpJan_01"},
         "JanRun",
         "ExpJan_02"},
        {"ninety-nine",
         Date::fromYmd(2025, 1, 20),
         "ExpJan_99",
         "J",
         {"ExpJan_99"},
         "J",
         "ExpJan_100"},
        {"other month: first free",
         Date::fromYmd(2025, 3, 2),
         "ExpFeb_01",
         "Feb2025",
         {"ExpMar_01", "ExpFeb_01"},
         "Mar2025",
         "ExpMar_02"},
        // Whatever the last ID looks like, the proposal is one never used.
        {"after a correction: the first free",
         Date::fromYmd(2025, 1, 2),
         "Cor_Jan20_002_101015",
         "Jan2025",
         {"ExpJan_01", "Cor_Jan20_002_101015"},
         "Jan2025",
         "ExpJan_02"},
        {"after a typed ID: the first free",
         Date::fromYmd(2025, 1, 2),
         "JanExtra",
         "JanRun",
         {"ExpJan_01", "ExpJan_02", "JanExtra"},
         "Jan2025",
         "ExpJan_03"},
        {"after a correction of another month",
         Date::fromYmd(2025, 2, 2),
         "Cor_Jan20_002_101015",
         "Jan2025",
         {"ExpJan_01", "Cor_Jan20_002_101015"},
         "Feb2025",
         "ExpFeb_01"},
    };
    for (const auto& c : cases) {
        const ProposedIds ids =
            ProposeIds(c.paidOn, c.lastSubId, c.lastRunRef, [&](std::string_view id) {
                return std::find(c.used.begin(), c.used.end(), id) != c.used.end();
            });
        EXPECT_EQ(ids.runRef, c.runRef) << c.label;
        EXPECT_EQ(ids.subId, c.subId) << c.label;
    }
}

// With payslip sequence 0 the key is TAG2: the employee number right-aligned in five characters,
// the date as YYYYMMDD, and the code padded to four. A non-zero sequence gives TAG6, with the
// sequence right-aligned in three characters after the code and no date.
TEST(ExpenseIds, ItemKeyDependsOnThePayslipSequence) {
    const TagKey alone = ExpenseItemKey(12, Date::fromYmd(2025, 3, 7), "TV1", 0);
    EXPECT_EQ(alone.tag, "TAG2");
    EXPECT_EQ(alone.key, "   1220250307TV1 ");
    const TagKey payslip = ExpenseItemKey(12, Date::fromYmd(2025, 3, 7), "TV1", 2);
    EXPECT_EQ(payslip.tag, "TAG6");
    EXPECT_EQ(payslip.key, "   12TV1   2");
}

}  // namespace
}  // namespace tv::expenses

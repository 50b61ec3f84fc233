// The adjustment entry list: what it loads, how editing and the box checks
// change a row and the count, what a save writes to SUBADJ (all of it or
// nothing), held adjustments, and closing with unsaved changes.
#include "revenue/submission/adjustment_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_values.h"
#include "data/audit_trail.h"
#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "platform/prompts.h"

namespace {

using namespace tv;
using tvtest::AddRow;

using tvtest::M;

// One SUBADJ row as stored.
struct Stored {
    int empNo = 0;
    std::string complete;
    // Slots 1 to 4 of PRSICL and INSWKS, read side by side by stored(), so both vectors always
    // hold four entries and index i of one pairs with index i of the other.
    std::vector<std::string> classes;
    std::vector<int> weeks;
    std::vector<Money> amounts;  // kAdjustmentAmountFields order
    std::string lineItemId;
    // The defaulted comparison checks every field in declaration order, so EXPECT_EQ on whole
    // vectors of Stored compares row by row, amounts and line item included.
    bool operator==(const Stored&) const = default;
};

// Lets gtest print a Stored when a comparison fails; it walks classes and weeks with one index,
// which stored() keeps equal in length.
std::ostream& operator<<(std::ostream& os, const Stored& s) {
    os << s.empNo << " " << s.complete << " [";
    for (std::size_t i = 0; i < s.classes.size(); ++i)
        os << s.classes[i] << ":" << s.weeks[i] << " ";
    os << "] ";
    for (Money m : s.amounts) os << m.toString(2) << " ";
    return os << s.lineItemId;
}

// Each test gets a fresh company, a scripted prompter installed for the test's scope, and an entry
// list on both; entry_ is declared last so the company and prompter it is built from are already
// constructed.
class AdjustmentEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed audit clock makes any audit row a save writes carry the same stamp; TearDown
        // hands nullptr back.
        SetAuditClock([] { return DateTime{Date::fromYmd(2025, 6, 2), 0}; });
    }
    void TearDown() override {
        SetAuditClock(nullptr);
        // The streamed message is evaluated only when the expectation fails, so front() is reached
        // only when failures is non-empty.
        EXPECT_TRUE(prompter_.failures().empty()) << prompter_.failures().front();
        // Tests queue exactly the answers they expect to be asked for, so an answer left over
        // means a prompt that never came.
        EXPECT_EQ(prompter_.pending(), 0u);
    }

    // The other year-to-date figures follow cumPay: with 15000.55, CumNetTxlPay is 14900.55 and
    // CUMGSLEVY 14950.55, as the load test checks.
    static void AddEmployee(int empNo, const char* last, Money cumPay = Money()) {
        AddRow("EMPLOYEE", {{"EMPNO", empNo},
                            {"LNAME", last},
                            {"FNAME", "Aoife"},
                            {"LASTPROC", 22},
                            {"CUMPAY", cumPay},
                            {"CumNetTxlPay", cumPay - M("100")},
                            {"CUMGSLEVY", cumPay - M("50")},
                            {"CUMEERSI", M("400.10")},
                            {"CUMERRSI", M("850.20")}});
    }
    // The load test adds five classes for one employee to show that only the first four added are
    // presented.
    static void AddClass(int empNo, const char* cls, int weeks) {
        AddRow("CLASSHIST", {{"EMPNO", empNo}, {"CLASS", cls}, {"NOWEEKS", weeks}});
    }
    // Only slot 1 of class and weeks is set, and EE_RSI is always 12.50, which is why expected
    // amount rows carry 12.50 at index 5. COMPLETE is "N" for pending, "Y" for sent and "H" for
    // held in these tests.
    static void AddAdjustment(int empNo, const char* complete, const char* cls, int weeks,
                              Money gross = Money(), const char* lineItemId = "") {
        AddRow("SUBADJ", {{"EMPNO", empNo},
                          {"COMPLETE", complete},
                          {"PRSICL1", cls},
                          {"INSWKS1", weeks},
                          {"GROSS_PAY", gross},
                          {"EE_RSI", M("12.50")},
                          {"LineItemID", lineItemId}});
    }

    // Reads SUBADJ in cursor order, so expected vectors list kept rows first and newly inserted
    // rows after them.
    std::vector<Stored> stored() {
        std::vector<Stored> rows;
        auto c = company_.db().cursor("SUBADJ");
        for (bool ok = c.first(); ok; ok = c.next()) {
            // Only the first two fields are braced; the vectors and line item start empty and are
            // filled below.
            Stored s{static_cast<int>(c.getInt("EMPNO")), c.getString("COMPLETE")};
            for (int n = 1; n <= 4; ++n) {
                s.classes.push_back(c.getString("PRSICL" + std::to_string(n)));
                s.weeks.push_back(static_cast<int>(c.getInt("INSWKS" + std::to_string(n))));
            }
            for (std::string_view f : kAdjustmentAmountFields) s.amounts.push_back(c.getMoney(f));
            s.lineItemId = c.getString("LineItemID");
            rows.push_back(s);
        }
        return rows;
    }
    // A successful save adds one TRANSLOG row for the whole group, whatever the number of
    // employees changed.
    int auditRows() {
        auto c = company_.db().cursor("TRANSLOG");
        return static_cast<int>(c.count());
    }

    // Loads the list and makes the employee's row current.
    AdjustmentEntry& open(int empNo = 0) {
        // empNo 0 leaves whichever row load made current.
        entry_.load();
        if (empNo) on(empNo);
        return entry_;
    }
    // moveTo takes a record number, not a row index, so the row found by EMPNO is turned into its
    // record first; FAIL() ends this void helper when no row matches.
    void on(int empNo) {
        for (int r = 0; r < entry_.rowCount(); ++r)
            if (std::get<std::int64_t>(entry_.rows().value(r, "EMPNO")) == empNo) {
                entry_.moveTo(entry_.rows().recordNumber(r));
                return;
            }
        FAIL() << "no row for employee " << empNo;
    }
    // row() maps the current record back to its display row, the index rows().value expects.
    bool active() const { return std::get<bool>(entry_.rows().value(row(), "ActiveAdj")); }
    int row() const { return entry_.rows().rowOfRecord(entry_.currentRecord()); }

    tvtest::CompanyFixture company_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
    AdjustmentEntry entry_{company_.db(), prompter_};
};

// Employee 7 is added first yet appears second; only the "N" row counts toward adjustmentCount, so
// one of two employees.
TEST_F(AdjustmentEntryTest, LoadsEveryEmployeeWithCurrentFiguresFirstFourClassesAndPending) {
    AddEmployee(7, "Walsh", M("21000.00"));
    AddEmployee(3, "Byrne", M("15000.55"));
    for (auto [cls, weeks] : {std::pair{"A1", 10}, {"A0", 5}, {"AX", 3}, {"AL", 2}, {"J0", 1}})
        AddClass(3, cls, weeks);
    AddClass(7, "S0", 20);
    AddAdjustment(7, "N", "S1", 4, M("250.00"));
    AddAdjustment(3, "Y", "A8", 9, M("999.00"));  // sent long ago: history

    AdjustmentEntry& entry = open();
    ASSERT_EQ(entry.rowCount(), 2);
    EXPECT_EQ(entry.adjustmentCount(), 1);
    EXPECT_FALSE(entry.changes());
    // Before any edit the caption carries a trailing space; during an edit it is "Cancel" and
    // after a save "Close".
    EXPECT_EQ(entry.cancelCaption(), "Cancel ");

    on(3);  // in number order, so the first row
    EXPECT_EQ(row(), 0);
    EXPECT_EQ(entry.text("LNAME"), "Byrne");
    EXPECT_EQ(entry.number("LASTPROC"), 22);
    EXPECT_EQ(entry.amount("CUMPAY"), M("15000.55"));
    EXPECT_EQ(entry.amount("CumNetTxlPay"), M("14900.55"));
    EXPECT_EQ(entry.amount("CUMGSLEVY"), M("14950.55"));
    EXPECT_EQ(entry.amount("CUMEERSI"), M("400.10"));
    EXPECT_EQ(entry.amount("CUMERRSI"), M("850.20"));
    const std::vector<std::pair<std::string, int>> classes = {
        {"A1", 10}, {"A0", 5}, {"AX", 3}, {"AL", 2}};
    for (int n = 1; n <= 4; ++n) {
        const auto& [cls, weeks] = classes[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(entry.text("cClass" + std::to_string(n)), cls) << n;
        EXPECT_EQ(entry.number("cInsWks" + std::to_string(n)), weeks) << n;
        EXPECT_EQ(entry.text("PRSICL" + std::to_string(n)), cls) << n;  // preset
        // Weeks start at zero even when the class is preset from the history.
        EXPECT_EQ(entry.number("INSWKS" + std::to_string(n)), 0) << n;
    }
    EXPECT_FALSE(active());
    EXPECT_EQ(entry.amount("GROSS_PAY"), Money());  // the "Y" row is not shown

    on(7);
    EXPECT_TRUE(active());
    EXPECT_EQ(entry.text("cClass1"), "S0");
    EXPECT_EQ(entry.text("PRSICL1"), "S1");  // the pending row's class
    EXPECT_EQ(entry.text("cClass2"), "");
    EXPECT_EQ(entry.number("INSWKS1"), 4);
    EXPECT_EQ(entry.amount("GROSS_PAY"), M("250.00"));
    EXPECT_EQ(entry.amount("EE_RSI"), M("12.50"));
    EXPECT_EQ(entry.text("Note"), "");
}

// The count rises only when an edited row with a change is left, and only once per employee.
TEST_F(AdjustmentEntryTest, LeavingAnEditedRowCountsItOnce) {
    for (int emp = 1; emp <= 5; ++emp) AddEmployee(emp, "Kelly");
    for (int emp = 1; emp <= 3; ++emp) AddAdjustment(emp, "N", "A1", 2);
    AdjustmentEntry& entry = open(4);
    EXPECT_EQ(entry.adjustmentCount(), 3);

    // The boxes change nothing before "Edit".
    EXPECT_TRUE(entry.setWeeks(1, 6));
    EXPECT_EQ(entry.number("INSWKS1"), 0);

    ASSERT_TRUE(entry.edit());
    EXPECT_FALSE(entry.changes()) << "nothing typed yet";
    EXPECT_EQ(entry.cancelCaption(), "Cancel");
    EXPECT_TRUE(entry.setWeeks(1, 6));
    EXPECT_TRUE(entry.changes());
    // Leaving the row ends edit mode and commits the typed weeks to the list, taking the count
    // from 3 to 4.
    on(5);
    EXPECT_EQ(entry.adjustmentCount(), 4);
    EXPECT_FALSE(entry.editing());
    on(4);
    EXPECT_TRUE(active());
    EXPECT_EQ(entry.number("INSWKS1"), 6);

    // An employee who already had an adjustment is not counted again.
    on(2);
    // Employee 2 is already counted through its pending row, so editing and leaving it keeps 4.
    ASSERT_TRUE(entry.edit());
    on(3);
    EXPECT_EQ(entry.adjustmentCount(), 4);
}

// The prompter passed to the constructor receives the warning; the scoped prompter_ sees nothing.
TEST_F(AdjustmentEntryTest, AsksThroughThePrompterItIsGiven) {
    AddEmployee(1, "Nolan");
    ScriptedPrompter own;
    AdjustmentEntry entry(company_.db(), own);
    entry.load();
    ASSERT_TRUE(entry.edit());
    own.answer(PromptButton::Ok);
    EXPECT_FALSE(entry.setWeeks(1, 57));
    EXPECT_EQ(own.shownTexts(), std::vector<std::string>{std::string(kWeeksLimitMessage)});
    EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(AdjustmentEntryTest, BoxChecksRefuseWithTheirWarningAndKeepTheRow) {
    AddEmployee(1, "Nolan");
    AddClass(1, "A1", 12);
    AdjustmentEntry& entry = open(1);
    ASSERT_TRUE(entry.edit());

    struct Case {
        const char* label;
        bool isClass;
        const char* typed;
        std::int64_t weeks;
        bool taken;
        const char* stored;  // class afterwards; weeks given as text
        const char* message;
        const char* caption;
    };
    // Cases run in order on slot 2 and each starts from what the one before left: "57 weeks" keeps
    // 56 from "56 weeks", and "unknown class" keeps A0 from "lower case class". Typed classes are
    // trimmed and upper-cased, so " j1" becomes J1 and "  " becomes empty.
    const Case cases[] = {
        {"56 weeks", false, "", 56, true, "56", nullptr, nullptr},
        {"57 weeks", false, "", 57, false, "56", "Maximum weeks allowed 56",
         "Insurance Weeks Limit"},
        {"no weeks", false, "", 0, true, "0", nullptr, nullptr},
        {"lower case class", true, "a0", 0, true, "A0", nullptr, nullptr},
        {"unknown class", true, "A2", 0, false, "A0", "PRSI Class Invalid, please re-enter ",
         "Adjustment Submissions"},
        {"padded class", true, " j1", 0, true, "J1", nullptr, nullptr},
        {"blank class", true, "  ", 0, true, "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t shown = prompter_.shown().size();
        // An Ok is queued only when a warning is expected, so a missing or extra prompt also trips
        // the size checks and TearDown's pending check.
        if (c.message) prompter_.answer(PromptButton::Ok);
        if (c.isClass) {
            EXPECT_EQ(entry.setClass(2, c.typed), c.taken);
            EXPECT_EQ(entry.text("PRSICL2"), c.stored);
        } else {
            EXPECT_EQ(entry.setWeeks(2, c.weeks), c.taken);
            EXPECT_EQ(std::to_string(entry.number("INSWKS2")), c.stored);
        }
        if (c.message) {
            ASSERT_EQ(prompter_.shown().size(), shown + 1);
            EXPECT_EQ(prompter_.shown().back().text, c.message);
            EXPECT_EQ(prompter_.shown().back().caption, c.caption);
            EXPECT_EQ(prompter_.shown().back().icon, PromptIcon::Warning);
        } else {
            EXPECT_EQ(prompter_.shown().size(), shown);
        }
    }
}

// Employee 1's slots total 30 + 27 = 57 weeks, past 56, so its new figures are refused at save and
// its stored L1 row stays as added.
TEST_F(AdjustmentEntryTest, SaveRefusesMoreThan56WeeksAndStoresTheOthers) {
    AddEmployee(1, "Ryan");
    AddEmployee(2, "Doyle");
    AddEmployee(3, "Lynch");
    AddAdjustment(1, "N", "A1", 3, M("10.00"), "L1");  // stays as it is: the new one is refused
    AddAdjustment(3, "N", "A1", 8, M("80.00"), "L3");  // updated in place
    AdjustmentEntry& entry = open(1);
    ASSERT_TRUE(entry.edit());
    ASSERT_TRUE(entry.setClass(1, "A1"));
    ASSERT_TRUE(entry.setWeeks(1, 30));
    ASSERT_TRUE(entry.setClass(2, "AX"));
    ASSERT_TRUE(entry.setWeeks(2, 27));
    on(2);
    ASSERT_TRUE(entry.edit());
    entry.setAmount("TXL_GROSS", M("-150.25"));
    entry.setAmount("ER_RSI", M("7.77"));
    ASSERT_TRUE(entry.setClass(1, "S1"));
    ASSERT_TRUE(entry.setWeeks(1, 4));
    on(3);
    ASSERT_TRUE(entry.edit());
    ASSERT_TRUE(entry.setWeeks(1, 52));
    // Left in edit: the save leaves the row first.

    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    entry.save();
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{"Maximum weeks allowed 56", "Adjustments saved"}));
    EXPECT_EQ(prompter_.shown()[0].caption, "Insurance Weeks Limit");

    // Seven amount fields; from the figures set here, index 0 is GROSS_PAY, 1 TXL_GROSS, 5 EE_RSI
    // and 6 ER_RSI.
    const std::vector<Money> none(7);
    std::vector<Money> two = none;
    two[1] = M("-150.25");
    two[6] = M("7.77");
    std::vector<Money> old = none;
    old[0] = M("10.00");
    old[5] = M("12.50");
    std::vector<Money> third = none;
    third[0] = M("80.00");
    third[5] = M("12.50");
    // Employee 3's row is updated in place and keeps L3; employee 2's new row comes after the
    // existing ones with an empty line item.
    EXPECT_EQ(stored(), (std::vector<Stored>{
                            {1, "N", {"A1", "", "", ""}, {3, 0, 0, 0}, old, "L1"},
                            {3, "N", {"A1", "", "", ""}, {52, 0, 0, 0}, third, "L3"},
                            {2, "N", {"S1", "", "", ""}, {4, 0, 0, 0}, two, ""},
                        }));
    on(1);
    // The refused row gets a note naming the limit instead of being written.
    EXPECT_EQ(entry.text("Note"), "Invalid: Total number of Ins Weeks limited to 56");
    EXPECT_EQ(entry.number("INSWKS2"), 27);  // the refused figures stay to be corrected
    on(2);
    EXPECT_EQ(entry.text("Note"), "");
    // Employee 1 still has its earlier adjustment pending, so all three count.
    EXPECT_EQ(entry.adjustmentCount(), 3);
    EXPECT_FALSE(entry.changes());
    EXPECT_EQ(entry.cancelCaption(), "Close");
    // Still one audit row, though two employees were written.
    EXPECT_EQ(auditRows(), 1);

    // Corrected and saved again, the note goes and the row is stored.
    on(1);
    // 30 + 26 = 56 is within the limit, so the same row is accepted and stored()[0], the L1 row,
    // is updated.
    ASSERT_TRUE(entry.edit());
    ASSERT_TRUE(entry.setWeeks(2, 26));
    prompter_.answer(PromptButton::Ok);
    entry.save();
    EXPECT_EQ(entry.text("Note"), "");
    EXPECT_EQ(stored()[0].weeks, (std::vector<int>{30, 26, 0, 0}));
    EXPECT_EQ(stored()[0].classes, (std::vector<std::string>{"A1", "AX", "", ""}));
}

// Clearing needs no "Edit"; it zeroes weeks and amounts but keeps classes, and the pending count
// changes only on save.
TEST_F(AdjustmentEntryTest, AClearedAdjustmentLosesItsPendingRowOnSave) {
    AddEmployee(1, "Healy");
    AddEmployee(2, "Quinn");
    AddAdjustment(1, "Y", "A1", 5, M("40.00"));
    AddAdjustment(1, "N", "A1", 5, M("40.00"));
    AddAdjustment(2, "N", "A1", 2);
    AdjustmentEntry& entry = open(1);
    ASSERT_TRUE(entry.clearAdjustments());
    EXPECT_TRUE(entry.changes());
    EXPECT_FALSE(active());
    EXPECT_EQ(entry.number("INSWKS1"), 0);
    EXPECT_EQ(entry.amount("GROSS_PAY"), Money());
    EXPECT_EQ(entry.amount("EE_RSI"), Money());
    EXPECT_EQ(entry.text("PRSICL1"), "A1");  // classes stay
    EXPECT_EQ(entry.adjustmentCount(), 2);   // until the save

    // An edited row left without any figure is not stored either.
    on(2);
    ASSERT_TRUE(entry.edit());
    ASSERT_TRUE(entry.setWeeks(1, 0));
    // Weeks 2 and EE_RSI 12.50 were the only figures AddAdjustment gave employee 2, so the row is
    // left empty.
    entry.setAmount("EE_RSI", Money());

    prompter_.answer(PromptButton::Ok);
    entry.save();
    const std::vector<Stored> rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    // Only the sent "Y" row survives: employee 1's pending row is deleted and employee 2's empty
    // row is not kept.
    EXPECT_EQ(rows[0].complete, "Y");
    EXPECT_EQ(entry.adjustmentCount(), 0);
    EXPECT_FALSE(active());
    on(1);
    EXPECT_FALSE(active());
}

// A held row is shown with its figures and a note but is not counted as pending.
TEST_F(AdjustmentEntryTest, AHeldAdjustmentIsShownButNeitherChangedNorSentAgain) {
    AddEmployee(1, "Foley");
    AddEmployee(2, "Barry");
    AddAdjustment(1, "H", "A8", 6, M("300.00"), "ADJ1");
    AdjustmentEntry& entry = open(1);
    EXPECT_EQ(entry.text("Note"), "Sent to Revenue; awaiting its reply");
    EXPECT_EQ(entry.number("INSWKS1"), 6);
    EXPECT_EQ(entry.amount("GROSS_PAY"), M("300.00"));
    EXPECT_EQ(entry.adjustmentCount(), 0);

    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    // Both refusals come with an information prompt, each taking one queued Ok.
    EXPECT_FALSE(entry.edit());
    EXPECT_FALSE(entry.clearAdjustments());
    ASSERT_EQ(prompter_.shown().size(), 2u);
    for (const Prompt& p : prompter_.shown()) {
        EXPECT_EQ(p.caption, "Adjustment Submissions");
        EXPECT_EQ(p.icon, PromptIcon::Information);
        EXPECT_NE(p.text.find("sent to Revenue"), std::string::npos) << p.text;
    }
    EXPECT_FALSE(entry.editing());
    EXPECT_EQ(entry.amount("GROSS_PAY"), M("300.00"));

    on(2);
    ASSERT_TRUE(entry.edit());
    ASSERT_TRUE(entry.setWeeks(1, 3));
    prompter_.answer(PromptButton::Ok);
    entry.save();
    const std::vector<Stored> rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].empNo, 1);
    // Saving other rows leaves the held row and its weeks untouched and adds no pending row for
    // employee 1.
    EXPECT_EQ(rows[0].complete, "H");  // untouched, and no second open row for employee 1
    EXPECT_EQ(rows[0].weeks[0], 6);
    EXPECT_EQ(rows[1].empNo, 2);
    EXPECT_EQ(rows[1].complete, "N");
    EXPECT_EQ(entry.adjustmentCount(), 1);
    on(1);
    EXPECT_EQ(entry.text("Note"), "Sent to Revenue; awaiting its reply");
}

// The save mixes an update, a deletion and an insertion so that all three must be undone when a
// later write fails.
TEST_F(AdjustmentEntryTest, ASaveThatCannotFinishWritesNothingAndKeepsTheChanges) {
    AddEmployee(1, "Burke");
    AddEmployee(2, "Hayes");
    AddEmployee(3, "Moran");
    AddAdjustment(1, "N", "A1", 3, M("10.00"));
    AddAdjustment(2, "N", "A1", 4, M("20.00"));
    AdjustmentEntry& entry = open(1);
    ASSERT_TRUE(entry.edit());
    ASSERT_TRUE(entry.setWeeks(1, 9));  // an update
    on(2);
    ASSERT_TRUE(entry.clearAdjustments());  // a deletion
    on(3);
    ASSERT_TRUE(entry.edit());
    entry.setAmount("GROSS_PAY", M("500.00"));  // an insertion
    const std::vector<Stored> before = stored();

    // Without its audit table the group fails at its last write.
    company_.db().closeAll();
    company_.db().dropTable("TRANSLOG");
    // The engine's error comes out of save itself: SUBADJ matches its earlier rows, the changes
    // stay unsaved and nothing is shown.
    EXPECT_THROW(entry.save(), xbase::XbaseError);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(entry.changes());
    EXPECT_EQ(entry.cancelCaption(), "Cancel");
    EXPECT_TRUE(prompter_.shown().empty());

    // Nothing typed was lost: with the table back the same save goes through.
    CreateCatalogueTable(company_.db(), *FindCatalogueTable("TRANSLOG"), false);
    prompter_.answer(PromptButton::Ok);
    entry.save();
    const std::vector<Stored> after = stored();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].empNo, 1);
    EXPECT_EQ(after[0].weeks[0], 9);
    EXPECT_EQ(after[1].empNo, 3);
    EXPECT_EQ(after[1].amounts[0], M("500.00"));
    EXPECT_EQ(auditRows(), 1);
    auto audit = company_.db().cursor("TRANSLOG");
    ASSERT_TRUE(audit.first());
    EXPECT_EQ(audit.getString("AUDDET1"), "Adjustment entries saved");
    // Two employees, matching the two rows left in SUBADJ after the save.
    EXPECT_EQ(audit.getString("AUDDET2"), "2 employees for adjustment");
}

// Closing asks only when typed values differ from those loaded.
TEST_F(AdjustmentEntryTest, CancelAsksOnlyWhenThereAreUnsavedChanges) {
    AddEmployee(1, "Daly");
    AddEmployee(2, "Nolan");
    AddClass(1, "A1", 12);
    AdjustmentEntry& entry = open(1);
    EXPECT_TRUE(entry.mayClose());
    EXPECT_TRUE(prompter_.shown().empty());

    // "Edit", values typed again as they were, a row left: nothing changed.
    ASSERT_TRUE(entry.edit());
    ASSERT_TRUE(entry.setWeeks(1, 0));
    // "a1" upper-cases to the preset A1, so this counts as no change.
    ASSERT_TRUE(entry.setClass(1, "a1"));
    ASSERT_TRUE(entry.setClass(2, ""));
    entry.setAmount("GROSS_PAY", Money());
    on(2);
    EXPECT_FALSE(entry.changes());
    EXPECT_TRUE(entry.mayClose());
    // Clearing a row that holds nothing changes nothing either.
    ASSERT_TRUE(entry.clearAdjustments());
    EXPECT_TRUE(entry.mayClose());
    EXPECT_TRUE(prompter_.shown().empty());

    ASSERT_TRUE(entry.edit());
    ASSERT_TRUE(entry.setClass(1, "AX"));
    // The first question is answered No, so mayClose refuses; asked again and answered Yes, it
    // allows closing.
    prompter_.answer(PromptButton::No).answer(PromptButton::Yes);
    EXPECT_FALSE(entry.mayClose());
    EXPECT_TRUE(entry.mayClose());
    const Prompt& asked = prompter_.shown().front();
    EXPECT_EQ(asked.text, "Close without saving changes?");
    EXPECT_EQ(asked.caption, "Adjustment Submissions");
    EXPECT_EQ(asked.defaultButton, PromptButton::No);
    EXPECT_TRUE(asked.hasButton(PromptButton::Yes));

    prompter_.answer(PromptButton::Ok);
    entry.save();
    EXPECT_TRUE(entry.mayClose());
    // Two close questions and one saved notice; the final mayClose asked nothing.
    EXPECT_EQ(prompter_.shown().size(), 3u);
}

// With no employees there is no current record; edit and clear refuse without a prompt, while save
// still shows one prompt, answered Ok.
TEST_F(AdjustmentEntryTest, ACompanyWithoutEmployeesHasNothingToEdit) {
    AdjustmentEntry& entry = open();
    EXPECT_EQ(entry.currentRecord(), -1);
    EXPECT_FALSE(entry.edit());
    EXPECT_FALSE(entry.clearAdjustments());
    prompter_.answer(PromptButton::Ok);
    entry.save();
    EXPECT_EQ(entry.adjustmentCount(), 0);
    EXPECT_TRUE(stored().empty());
}

}  // namespace

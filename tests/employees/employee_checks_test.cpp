#include "employees/employee_checks.h"

#include <gtest/gtest.h>

#include "rules/identifiers.h"

namespace {

using tv::Date;
using tv::PromptIcon;

// A valid PPSN of the check-letter rule.
const std::string kPps = tv::PPSNFromNumber(1234567);

bool Unique(std::string_view, std::string_view, int) {
    return true;
}
bool Taken(std::string_view, std::string_view, int) {
    return false;
}

TEST(CheckPPSN, RefusesInvalidAndOnlyWarnsOfADuplicateOnAnExistingRecord) {
    struct Case {
        const char* label;
        std::string ppsn;
        std::string id;
        bool newEmployee;
        bool taken;
        bool refused;
        bool warned;
        std::string text;
    };
    const std::string dup = "PPS Number " + kPps + " and Employment ID E01\r\n" +
                            " are already in use for a current employee";
    const Case cases[] = {
        {"blank passes", "", "E01", true, true, false, false, ""},
        {"invalid refused", "1234567A", "", false, false, true, true,
         "1234567A is an Invalid PPS Number, please check and re-enter or leave blank"},
        {"valid, no id", kPps, "", true, true, false, false, ""},
        {"valid, free id", kPps, "E01", true, false, false, false, ""},
        {"duplicate on new", kPps, "E01", true, true, true, true, dup},
        {"duplicate on existing warns", kPps, "E01", false, true, false, true, dup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const tv::PpsnCheck r =
            tv::CheckPPSN(c.ppsn, c.id, 3, c.newEmployee, c.taken ? Taken : Unique);
        EXPECT_EQ(r.refused(), c.refused);
        EXPECT_EQ(r.problem.has_value(), c.warned);
        if (r.problem) {
            EXPECT_EQ(r.problem->text, c.text);
        }
    }
}

TEST(CheckEmploymentID, CharactersThenUniqueness) {
    EXPECT_FALSE(tv::CheckEmploymentID("", kPps, 1, Taken));
    EXPECT_FALSE(tv::CheckEmploymentID("AB-1_2", kPps, 1, Unique));
    auto bad = tv::CheckEmploymentID("AB 1", kPps, 1, Unique);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->text, "Only letters, numbers, dash (-) or underscore (_) allowed");
    EXPECT_EQ(bad->caption, "Employment ID");
    EXPECT_EQ(bad->icon, PromptIcon::Information);
    auto dup = tv::CheckEmploymentID("E01", kPps, 1, Taken);
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->text, "Employment ID already used with this PPSN");
    EXPECT_EQ(dup->icon, PromptIcon::Warning);
}

TEST(CheckNewBirthDate, NotInTheFutureNorMoreThan130YearsAgo) {
    const Date today = Date::fromYmd(2025, 6, 1);
    EXPECT_FALSE(tv::CheckNewBirthDate(Date(), today));
    EXPECT_FALSE(tv::CheckNewBirthDate(Date::fromYmd(1895, 1, 1), today));
    EXPECT_FALSE(tv::CheckNewBirthDate(today, today));
    auto old = tv::CheckNewBirthDate(Date::fromYmd(1894, 12, 31), today);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->text, "Age cannot be more than 130 years");
    EXPECT_EQ(old->caption, "Invalid Date of Birth");
    auto future = tv::CheckNewBirthDate(today.addDays(1), today);
    ASSERT_TRUE(future);
    EXPECT_EQ(future->text, "Date of Birth cannot be a future date");
}

TEST(FirstMissingForNoPpsn, NamesTheFirstMissingItem) {
    const Date d = Date::fromYmd(2025, 1, 1);
    EXPECT_EQ(tv::FirstMissingForNoPpsn("", "", Date(), Date()), "WORKS_NO");
    EXPECT_EQ(tv::FirstMissingForNoPpsn("W1", " ", d, d), "ADDR1");
    EXPECT_EQ(tv::FirstMissingForNoPpsn("W1", "Main St", Date(), d), "STARTDATE");
    EXPECT_EQ(tv::FirstMissingForNoPpsn("W1", "Main St", d, Date()), "DOB");
    EXPECT_FALSE(tv::FirstMissingForNoPpsn("W1", "Main St", d, d));
}

TEST(CheckPRSASetup, FirstMissingItemInOrder) {
    tv::PrsaSetup full{"P1", "S1", 2, Date::fromYmd(1980, 1, 1), true};
    EXPECT_FALSE(tv::CheckPRSASetup(full));
    struct Case {
        void (*spoil)(tv::PrsaSetup&);
        const char* text;
    };
    const Case cases[] = {
        {[](tv::PrsaSetup& s) { s.providerId = " "; }, "Provider ID must be entered"},
        {[](tv::PrsaSetup& s) { s.schemeRef.clear(); }, "Scheme Reference must be entered"},
        {[](tv::PrsaSetup& s) { s.certificateType = 0; }, "Certificate Type must be entered"},
        {[](tv::PrsaSetup& s) { s.certificateType = 4; }, "Certificate Type must be entered"},
        {[](tv::PrsaSetup& s) { s.dob = Date(); }, "Date of Birth must be entered"},
        {[](tv::PrsaSetup& s) { s.salaryGiven = false; }, "Annual Salary must be entered"},
    };
    for (const Case& c : cases) {
        tv::PrsaSetup s = full;
        c.spoil(s);
        auto p = tv::CheckPRSASetup(s);
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(p->text, c.text);
    }
    // Provider and scheme both missing: the provider is named first.
    tv::PrsaSetup none;
    EXPECT_EQ(tv::CheckPRSASetup(none)->text, "Provider ID must be entered");
}

TEST(PayslipPassword, FourToNineCharactersOrBlank) {
    struct Case {
        const char* password;
        bool ok;
    };
    const Case cases[] = {{"", true},       {"a", false},        {"abc", false},
                          {"abcd", true},   {"abcdefghi", true}, {"abcdefghij", false},
                          {"Seán123", true}};
    for (const Case& c : cases)
        EXPECT_EQ(!tv::CheckPayslipPassword(c.password).has_value(), c.ok) << c.password;
    EXPECT_EQ(tv::CheckPayslipPassword("abc")->text,
              "Email password must be at least 4 characters");
}

TEST(PayslipPassword, EveryAllowedPasswordFitsTheStoredFieldAndReadsBack) {
    for (const char* pw : {"abcd", "abcdefgh", "abcdefghi", "Seán1234"}) {
        const std::string stored = tv::StoredPayslipPassword(pw);
        EXPECT_LE(stored.size(), 12u) << pw;
        EXPECT_EQ(tv::ReadPayslipPassword(stored), pw);
    }
    EXPECT_EQ(tv::StoredPayslipPassword(""), "");
    EXPECT_EQ(tv::ReadPayslipPassword("   "), "");
}

TEST(CheckPRSIClasses, EveryOneOfTheFiveBoxesIsChecked) {
    EXPECT_FALSE(tv::CheckPRSIClasses({"A1", "", "S0", "M", "J1"}));
    for (int i = 0; i < 5; ++i) {
        std::array<std::string, 5> classes{"A1", "A1", "A1", "A1", "A1"};
        classes[static_cast<std::size_t>(i)] = "Z9";
        auto p = tv::CheckPRSIClasses(classes);
        ASSERT_TRUE(p) << i;
        EXPECT_EQ(p->field, "PRSICLASS" + std::to_string(i + 1));
        EXPECT_EQ(p->text, "PRSI Class Invalid, please re-enter ");
    }
}

TEST(EmployeeMayBeDeleted, ProcessedPayAndSubmissionsAlwaysKeepTheEmployee) {
    struct Case {
        const char* label;
        tv::DeleteFacts facts;
        bool allowed;
    };
    const Case cases[] = {
        {"nothing recorded", {}, true},
        {"processed period", {1, false, false, false, true}, false},
        {"payment", {0, true, false, false, false}, false},
        {"payment, mid-year start-up", {0, true, false, false, true}, false},
        {"submission line, mid-year start-up", {0, false, true, false, true}, false},
        {"expense", {0, false, false, true, false}, false},
        {"expense, mid-year start-up", {0, false, false, true, true}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tv::EmployeeMayBeDeleted(c.facts), c.allowed) << c.label;
        EXPECT_EQ(tv::EmployeeDeleteRefusal(c.facts).empty(), c.allowed) << c.label;
    }
}

}  // namespace

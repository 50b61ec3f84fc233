/*
 * Tests the identifier rules: building a PPSN from a number and checking its suffixes, finding a
 * free employee identifier through a uniqueness callback, checking the characters of references,
 * mapping director types and notification flag strings, and checking the formats of settings
 * fields. Each test runs a table of inputs through the function under test and names the failing
 * input in the message. The uniqueness tests pass lambdas that record each question, so the order
 * and count of the questions are checked as well as the final answer.
 */
#include "rules/identifiers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

namespace {

// Expected numbers from an independent checker (python3-stdnum,
// stdnum.ie.pps: the only check letter it accepts after the seven digits).
TEST(Identifiers, PpsnFromNumberMatchesAnIndependentChecker) {
    struct {
        std::int64_t n;
        const char* ppsn;
    } cases[] = {
        {1234567, "1234567T"}, {0, "0000000W"},        {1, "0000001B"},
        {999, "0000999L"},     {7654321, "7654321G"},  {9999999, "9999999P"},
        {5000023, "5000023F"}, {12345678, "2345678I"},  // a longer number keeps its last seven
    };
    // Each built PPSN is also given to IsValidPPSN, so the builder and the checker must agree on
    // the check letter for the same seven digits.
    for (const auto& c : cases) {
        EXPECT_EQ(tv::PPSNFromNumber(c.n), c.ppsn) << c.n;
        EXPECT_TRUE(tv::IsValidPPSN(c.ppsn)) << c.ppsn;
    }
}

// The suffix is cut to leave the seven digits and check letter. Only capital T, X or Z count for
// the XTZ test and only capital W for the W test, so "x" and "A" match neither.
TEST(Identifiers, PpsnSuffixes) {
    EXPECT_EQ(tv::PPSNWithoutSuffix("1234567TX"), "1234567T");
    EXPECT_EQ(tv::PPSNWithoutSuffix("1234567"), "1234567");
    struct {
        const char* ppsn;
        bool xtz;
        bool w;
    } cases[] = {
        {"1234567T", false, false},  {"1234567TT", true, false}, {"1234567TX", true, false},
        {"1234567TZ", true, false},  {"1234567TW", false, true}, {"1234567TA", false, false},
        {"1234567Tx", false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tv::HasPPSNSuffixXTZ(c.ppsn), c.xtz) << c.ppsn;
        EXPECT_EQ(tv::HasPPSNSuffixW(c.ppsn), c.w) << c.ppsn;
    }
}

TEST(Identifiers, NextUniqueEmplIdAsksTheDataModuleInSequence) {
    std::vector<std::string> asked;
    std::set<std::string> taken = {"EMP01", "EMP02"};
    // The lambda checks that the PPSN and the employee number reach the callback unchanged, and
    // answers unique when the candidate is not in taken.
    const tv::EmplIdIsUnique isUnique = [&](std::string_view ppsn, std::string_view id, int empNo) {
        EXPECT_EQ(ppsn, "1234567T");
        EXPECT_EQ(empNo, 17);
        asked.emplace_back(id);
        return !taken.count(std::string(id));
    };
    // With no current identifier the search starts at EMP01; EMP01 and EMP02 are taken, so the
    // third question, EMP03, is the answer.
    EXPECT_EQ(tv::NextUniqueEmplId("1234567T", "", "EMP", 17, isUnique), "EMP03");
    EXPECT_EQ(asked, (std::vector<std::string>{"EMP01", "EMP02", "EMP03"}));

    asked.clear();
    // A current identifier of EMP09 makes the first candidate EMP10, one past the current number.
    EXPECT_EQ(tv::NextUniqueEmplId("1234567T", "EMP09", "EMP", 17, isUnique), "EMP10");
    EXPECT_EQ(asked.front(), "EMP10");

    // After 98 refusals the identifier is left to the user.
    asked.clear();
    const tv::EmplIdIsUnique never = [&](std::string_view, std::string_view id, int) {
        asked.emplace_back(id);
        return false;
    };
    // The candidates run from EMP01 to EMP98, and each one is refused, so the result is empty
    // after exactly 98 questions.
    EXPECT_EQ(tv::NextUniqueEmplId("1234567T", "", "EMP", 17, never), "");
    ASSERT_EQ(asked.size(), 98u);
    EXPECT_EQ(asked.back(), "EMP98");
}

TEST(Identifiers, BlankWorksNumberNeedsNoQuestion) {
    int questions = 0;
    const tv::WorksNumIsUnique answer = [&](std::string_view, std::string_view, int) {
        ++questions;
        return false;
    };
    // A works number of blanks counts as unique without calling the callback; a real number gets
    // the callback's answer.
    EXPECT_TRUE(tv::IsUniqueWorksNumFor("   ", "1234567T", 1, answer));
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(tv::IsUniqueWorksNumFor("W12", "1234567T", 1, answer));
    EXPECT_EQ(questions, 1);
}

// An empty reference passes, and letters, digits, "-" and "_" are allowed. A blank, an accented
// letter, "/" or "." fails. DirectorTypeText only knows capital P and N.
TEST(Identifiers, ReferenceCharactersAndDirectorType) {
    for (const char* ok : {"", "EMP-01_a", "Z9"}) {
        EXPECT_TRUE(tv::IsValidEmpIdChars(ok)) << ok;
        EXPECT_TRUE(tv::IsValidRosIdChars(ok)) << ok;
    }
    for (const char* bad : {"EMP 01", "Seán", "a/b", "x.y"}) {
        EXPECT_FALSE(tv::IsValidEmpIdChars(bad)) << bad;
        EXPECT_FALSE(tv::IsValidRosIdChars(bad)) << bad;
    }
    EXPECT_EQ(tv::DirectorTypeText("P"), "PROPRIETARY");
    EXPECT_EQ(tv::DirectorTypeText("N"), "NON_PROPRIETARY");
    EXPECT_EQ(tv::DirectorTypeText("p"), "");
    EXPECT_EQ(tv::DirectorTypeText(""), "");
}

TEST(Identifiers, NotificationFlags) {
    // One "1" or "0" is written per argument, in order. IsNotifyFlagSet counts from 1, so index 0,
    // or an index past the string's end, gives false. The For form is also false when the
    // reference is blank.
    EXPECT_EQ(tv::MakeNotifyFlags(true, false, true), "101");
    EXPECT_EQ(tv::MakeNotifyFlags(false, false, false), "000");
    EXPECT_TRUE(tv::IsNotifyFlagSet(1, "100"));
    EXPECT_FALSE(tv::IsNotifyFlagSet(2, "100"));
    EXPECT_TRUE(tv::IsNotifyFlagSet(3, "001"));
    EXPECT_FALSE(tv::IsNotifyFlagSet(3, "01"));  // too short
    EXPECT_FALSE(tv::IsNotifyFlagSet(0, "111"));
    EXPECT_TRUE(tv::IsNotifyFlagSetFor(3, "001", "PB123456"));
    EXPECT_FALSE(tv::IsNotifyFlagSetFor(3, "001", "  "));
}

// A CBR number passes with "GE" or "EN" in capitals and eight or nine digits, for example
// GE12345678 and EN123456789; GE1234567 has seven digits and fails. Slashes, backslashes, points
// and blanks fail, and an empty text passes.
TEST(Identifiers, SettingsFieldFormats) {
    struct {
        const char* text;
        bool ok;
    } cbr[] = {
        {"GE12345678", true},
        {"GE1234567", false},
        {"XX12345678", false},
        {"GE1234 5678", false},
        {"EN123456789", true},
        {"ge12345678", false},
        {"EN/../../X", false},
        {"EN12345678/", false},
        {"EN1234\\5678", false},
        {"EN12345..678", false},
        {"", true},
    };
    for (const auto& c : cbr) EXPECT_EQ(tv::IsValidCbrNumber(c.text), c.ok) << c.text;

    struct {
        const char* text;
        const char* kind;
        bool ok;
    } phone[] = {
        {"01-2345678", "R", false}, {"01-2345678", "C", true}, {"012345678", "R", true},
        {"012345678", "C", false},  {"01 2345678", "", false}, {"01-23", "X", true},
        {"+3531234", "R", false},   {"", "C", true},
    };
    for (const auto& c : phone)
        EXPECT_EQ(tv::IsValidPhoneNumber(c.text, c.kind), c.ok) << c.text << c.kind;

    struct {
        const char* text;
        bool ok;
    } pen[] = {
        {"PB123456", true},   {"PB12345", false},  {"pb123456", false},
        {"PB1234567", false}, {"PB12345A", false}, {"", true},
    };
    for (const auto& c : pen) EXPECT_EQ(tv::IsValidPenTrNum(c.text), c.ok) << c.text;
}

}  // namespace

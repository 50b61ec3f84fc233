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
    for (const auto& c : cases) {
        EXPECT_EQ(tv::PPSNFromNumber(c.n), c.ppsn) << c.n;
        EXPECT_TRUE(tv::IsValidPPSN(c.ppsn)) << c.ppsn;
    }
}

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
    const tv::EmplIdIsUnique isUnique = [&](std::string_view ppsn, std::string_view id, int empNo) {
        EXPECT_EQ(ppsn, "1234567T");
        EXPECT_EQ(empNo, 17);
        asked.emplace_back(id);
        return !taken.count(std::string(id));
    };
    EXPECT_EQ(tv::NextUniqueEmplId("1234567T", "", "EMP", 17, isUnique), "EMP03");
    EXPECT_EQ(asked, (std::vector<std::string>{"EMP01", "EMP02", "EMP03"}));

    asked.clear();
    EXPECT_EQ(tv::NextUniqueEmplId("1234567T", "EMP09", "EMP", 17, isUnique), "EMP10");
    EXPECT_EQ(asked.front(), "EMP10");

    // After 98 refusals the identifier is left to the user.
    asked.clear();
    const tv::EmplIdIsUnique never = [&](std::string_view, std::string_view id, int) {
        asked.emplace_back(id);
        return false;
    };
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
    EXPECT_TRUE(tv::IsUniqueWorksNumFor("   ", "1234567T", 1, answer));
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(tv::IsUniqueWorksNumFor("W12", "1234567T", 1, answer));
    EXPECT_EQ(questions, 1);
}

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

TEST(Identifiers, QuoteCsvFieldsQuotesOnlyFieldsBeginningWithLetterOrDigit) {
    struct {
        const char* line;
        char32_t delim;
        const char* expected;
    } cases[] = {
        {"", U',', ""},
        {"12,Basic,\"a, b\",-5.5", U',', "\"12\",\"Basic\",\"a, b\",-5.5"},
        {" Basic,.5,-1", U',', " Basic,.5,-1"},
        {"a,,b,", U',', "\"a\",,\"b\","},
        {"Órla;7", U';', "\"Órla\";\"7\""},
        {"\"x\"\"y\",z", U',', "\"x\"\"y\",\"z\""},  // a quoted field with a doubled quote stays
        // A quote inside a field quoted here is doubled.
        {"Joe \"JJ\" Smith,5", U',', "\"Joe \"\"JJ\"\" Smith\",\"5\""},
        {"12\"", U',', "\"12\"\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::QuoteCsvFields(c.line, c.delim), c.expected) << c.line;
}

TEST(Identifiers, WindowsVersionNames) {
    using tv::OsPlatform;
    struct {
        OsPlatform p;
        int major, minor;
        const char* service;
        const char* name;
    } cases[] = {
        {OsPlatform::Windows9x, 4, 0, "B", "Windows 95 OSR2"},
        {OsPlatform::Windows9x, 4, 0, "C", "Windows 95 OSR2"},
        {OsPlatform::Windows9x, 4, 0, "", "Windows 95"},
        {OsPlatform::Windows9x, 4, 10, "A", "Windows 98 SE"},
        {OsPlatform::Windows9x, 4, 10, "", "Windows 98"},
        {OsPlatform::Windows9x, 4, 90, "", "Windows ME"},
        {OsPlatform::Windows9x, 4, 50, "", ""},
        {OsPlatform::Windows9x, 3, 0, "", "9x version (unknown)"},
        {OsPlatform::WindowsNT, 5, 0, "", "2000"},
        {OsPlatform::WindowsNT, 5, 1, "", "XP"},
        {OsPlatform::WindowsNT, 5, 2, "", "Server 2003"},
        {OsPlatform::WindowsNT, 6, 0, "", "Windows Vista"},
        {OsPlatform::WindowsNT, 6, 1, "", "Windows 7"},
        {OsPlatform::WindowsNT, 6, 2, "", "Windows 8"},
        {OsPlatform::WindowsNT, 6, 3, "", "Windows 8.1"},
        {OsPlatform::WindowsNT, 10, 0, "", "Windows 10"},
        {OsPlatform::WindowsNT, 6, 4, "", "Unknown (Windows 6.4)"},
        {OsPlatform::Other, 10, 0, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::WindowsVersionName(c.p, c.major, c.minor, c.service), c.name)
            << c.major << "." << c.minor;
    EXPECT_EQ(tv::GetWindowsVersionName(), "");
    EXPECT_FALSE(tv::GetWindowsProductName().empty());
}

TEST(Identifiers, CpuVendorIsTheProcessorsOwnText) {
    const std::string vendor = tv::GetCpuVendor();
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, listed;
    while (std::getline(cpuinfo, line))
        if (line.rfind("vendor_id", 0) == 0) {
            listed = line.substr(line.find(':') + 2);
            break;
        }
    if (listed.empty()) GTEST_SKIP() << "the kernel lists no processor vendor here";
    EXPECT_EQ(vendor, listed);
    EXPECT_EQ(vendor.size(), 12u);
}

}  // namespace

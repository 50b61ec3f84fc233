#include "settings/account_checks.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"
#include "data/company_options.h"

namespace {

using tv::FieldProblem;
using tv::PromptIcon;

struct CheckCase {
    const char* label;
    std::optional<FieldProblem> (*check)(std::string_view);
    const char* value;
    bool passes;
};

std::optional<FieldProblem> Folder(std::string_view v) {
    return tv::CheckFolderLength("BKUPLOC", "Default Backup Location", v);
}
std::optional<FieldProblem> Email(std::string_view v) {
    return tv::CheckEmailAddress("SMTP_FRM", "From email", v);
}
std::optional<FieldProblem> BicVsIban(std::string_view iban) {
    return tv::CheckBicMatchesIban("AIBKIE2D", iban);
}

const std::string k80(80, 'f');
const std::string k81(81, 'f');
const std::string k100(100, 'c');
const std::string k101(101, 'c');

TEST(AccountChecks, EachFieldAcceptsAndRefuses) {
    const CheckCase cases[] = {
        {"blank reg no", tv::CheckEmpRegNo, "", true},
        {"7 digits 1 letter", tv::CheckEmpRegNo, "7458167N", true},
        {"7 digits 2 letters", tv::CheckEmpRegNo, "1234567TA", true},
        {"test number", tv::CheckEmpRegNo, "9001234TH", true},
        {"blanks trimmed", tv::CheckEmpRegNo, " 7458167N ", true},
        {"6 digits", tv::CheckEmpRegNo, "745816N", false},
        {"letter inside digits", tv::CheckEmpRegNo, "74A8167N", false},
        {"prefix letters digits - _", tv::CheckEmpIdPrefix, "AB-1_", true},
        {"prefix with blank inside", tv::CheckEmpIdPrefix, "A B", false},
        {"prefix with slash", tv::CheckEmpIdPrefix, "A/B", false},
        {"no agent", tv::CheckAgentTain, "", true},
        {"TAIN five digits and a letter", tv::CheckAgentTain, "12345A", true},
        {"TAIN blanks trimmed", tv::CheckAgentTain, " 70573V ", true},
        {"TAIN four digits", tv::CheckAgentTain, "1234A", false},
        {"TAIN six digits", tv::CheckAgentTain, "123456", false},
        {"TAIN letter first", tv::CheckAgentTain, "A12345", false},
        {"TAIN two letters", tv::CheckAgentTain, "12345AB", false},
        {"TAIN lower-case letter", tv::CheckAgentTain, "12345a", false},
        {"blank CBR", tv::CheckCbrNumber, "", true},
        {"CBR EN", tv::CheckCbrNumber, "EN12345678", true},
        {"CBR bad start", tv::CheckCbrNumber, "XX12345678", false},
        {"CBR too short", tv::CheckCbrNumber, "EN1234", false},
        {"CSO phone", tv::CheckCsoPhone, "01-6789012", true},
        {"CSO phone without hyphen", tv::CheckCsoPhone, "016789012", false},
        {"CSO phone with blank", tv::CheckCsoPhone, "01 6789012", false},
        {"email blank", Email, "", true},
        {"email plain", Email, "pay@example.ie", true},
        {"email without @", Email, "pay.example.ie", false},
        {"email with blank", Email, "pay @example.ie", false},
        {"folder of 80", Folder, k80.c_str(), true},
        {"folder of 81", Folder, k81.c_str(), false},
        {"cert of 100", tv::CheckCertPathLength, k100.c_str(), true},
        {"cert of 101", tv::CheckCertPathLength, k101.c_str(), false},
        {"IBAN blank", tv::CheckIban, "", true},
        {"IBAN valid with blanks", tv::CheckIban, "IE29 AIBK 9311 5212 3456 78", true},
        {"IBAN bad check digits", tv::CheckIban, "IE30AIBK93115212345678", false},
        {"BIC matches IBAN", BicVsIban, "IE29AIBK93115212345678", true},
        {"BIC of another bank", BicVsIban, "IE64IRCE92050112345678", false},
        {"no IBAN to compare", BicVsIban, "", true},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(!c.check(c.value).has_value(), c.passes) << c.label;
}

TEST(AccountChecks, MessagesAreTheFormsOwn) {
    const auto regNo = tv::CheckEmpRegNo("12345");
    ASSERT_TRUE(regNo);
    EXPECT_EQ(regNo->text,
              "Invalid Employer Registered Number.\r\nFormat is 7 numbers and 1 or 2 "
              "letters.\r\nPlease re-enter.");
    EXPECT_EQ(regNo->caption, "Employer Registered Number Validation");
    EXPECT_EQ(tv::CheckEmpIdPrefix("a b")->caption, "Prefix for Employment ID");
    EXPECT_EQ(tv::CheckCbrNumber("XX")->text, "CBR No. is not valid");
    const auto tain = tv::CheckAgentTain("ABC");
    ASSERT_TRUE(tain);
    EXPECT_EQ(tain->text,
              "The Agent TAIN must be five digits followed by a letter, for example 12345A.\r\n"
              "Leave it blank when the employer files without an agent.");
    EXPECT_EQ(tain->caption, "Agent TAIN");
    EXPECT_EQ(tain->field, "AGTTAIN");
    EXPECT_EQ(tv::CheckCsoPhone("1")->text,
              "CSO Declaration Phone Number format is invalid.\r\nRequired format is area code, "
              "hypen, local code "
              "with no spaces\r\ne.g. 01-6789012");
    const auto iban = tv::CheckIban("IE00");
    EXPECT_EQ(iban->text, "IBAN invalid, please re-enter or leave blank");
    EXPECT_EQ(iban->icon, PromptIcon::Error);
    EXPECT_EQ(iban->caption, "");
    EXPECT_EQ(tv::CheckCertPathLength(k101)->text,
              "Path and file name > 100.\r\nPlease move cert to a location with a shorter path");
}

TEST(AccountChecks, LongFolderIsRefusedNamingTheFieldAndNeverCut) {
    const auto p = tv::CheckFolderLength("TS_DLoC", "Time Sheet Import Files Location", k81);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->field, "TS_DLoC");
    EXPECT_EQ(p->text,
              "File Location Path cannot exceed 80 characters in length\r\n(Time Sheet Import "
              "Files Location)");
    // Characters count, not bytes: 80 "é" fit an 80-character field.
    std::string accented;
    for (int i = 0; i < 80; ++i) accented += "\xC3\xA9";
    EXPECT_FALSE(tv::CheckFolderLength("TS_DLoC", "x", accented));
    // Quotes round a chosen certificate do not count.
    EXPECT_FALSE(tv::CheckCertPathLength("\"" + k100 + "\""));
}

TEST(AccountChecks, TestEnvironmentFollowsTheRegistrationNumber) {
    struct {
        const char* regNo;
        tv::TestEnvironmentFlags flags;
    } cases[] = {
        {"9001234TH", {1, 0}},  // a nine-character test number beginning 9
        {"X001234TH", {1, 0}}, {"8001234TH", {0, 1}}, {"7458167N", {0, 0}},
        {"1234567T", {0, 0}},  {"9001234H", {0, 0}},  // eight characters: not a test number
        {"", {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(tv::TestEnvironmentFor(c.regNo), c.flags) << c.regNo;
}

TEST(AccountChecks, SetTestEnvironmentFlagsWritesBothOptions) {
    tvtest::CompanyFixture company;
    tv::WriteOptSetting(tvtest::Session().DataPath(), "PIT3Data", "ROS", 1);
    tv::SetTestEnvironmentFlags(tvtest::Session().DataPath(), "9001234TH");
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "PITData", "ROS"), 1);
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "PIT3Data", "ROS"), 0);
    tv::SetTestEnvironmentFlags(tvtest::Session().DataPath(), "7458167N");
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "PITData", "ROS"), 0);
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "PIT3Data", "ROS"), 0);
}

TEST(AccountChecks, ConnectionReportWarnsOfAnExpiringCertificate) {
    const tv::DateTime now{tv::Date::fromYmd(2025, 3, 1), 12 * 3600};
    const auto in = [&](int days) {
        return tv::DateTime{now.date.addDays(days), now.secondsOfDay};
    };
    EXPECT_EQ(tv::ConnectionSuccessReport(now, in(31)).text, "Connection Check Successful");
    EXPECT_EQ(tv::ConnectionSuccessReport(now, std::nullopt).icon, PromptIcon::Information);
    const auto soon = tv::ConnectionSuccessReport(now, in(30));
    EXPECT_EQ(soon.text,
              "Connection Check Successful.\r\n\r\nWarning: Certificate about to expire. Days "
              "remaining: 30");
    EXPECT_EQ(soon.icon, PromptIcon::Warning);
    EXPECT_EQ(tv::ConnectionSuccessReport(now, in(-1)).text,
              "Connnection Check Successful.\r\n\r\nWarning: Certificate has expired");
}

}  // namespace

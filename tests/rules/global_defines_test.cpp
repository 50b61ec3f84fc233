#include "rules/global_defines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

using tv::Date;

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Process-wide settings: each routine reads, and sets only on the arguments
// that the callers use to set.

TEST(GlobalDefinesSettings, ReadOrSetRules) {
    tv::IrishPayslips("N");
    EXPECT_FALSE(tv::IrishPayslips());
    EXPECT_TRUE(tv::IrishPayslips("Y"));
    EXPECT_TRUE(tv::IrishPayslips("   "));  // blank only reads
    EXPECT_TRUE(tv::IrishPayslips());
    EXPECT_FALSE(tv::IrishPayslips("y"));  // anything but "Y" switches off
    EXPECT_FALSE(tv::IrishPayslips());

    EXPECT_TRUE(tv::DeveloperMode("Y"));
    EXPECT_TRUE(tv::DeveloperMode("N"));  // never switched off
    EXPECT_TRUE(tv::DeveloperMode());

    EXPECT_EQ(tv::DefaultPayInterval(3), 3);
    EXPECT_EQ(tv::DefaultPayInterval(0), 3);
    EXPECT_EQ(tv::DefaultPayInterval(1), 1);

    EXPECT_EQ(tv::FormFontSize(10), 10);
    EXPECT_EQ(tv::FormFontSize(), 10);

    EXPECT_TRUE(tv::MidYearStartup(1));
    EXPECT_TRUE(tv::MidYearStartup(0));
    EXPECT_FALSE(tv::MidYearStartup(2));  // any other non-zero value is "no"
    EXPECT_FALSE(tv::MidYearStartup(0));
}

// ---------------------------------------------------------------------------
// Constant tables

TEST(GlobalDefinesTables, CountryCodesIrelandAndUkFirstThenAlphabetical) {
    const auto& c = tv::CountryCodes;
    EXPECT_EQ(c[0].code, "IRL");
    EXPECT_EQ(c[0].name, "Ireland");
    EXPECT_EQ(c[1].code, "GBR");
    EXPECT_EQ(c[1].name, "United Kingdom");
    EXPECT_EQ(c[2].code, "AFG");
    EXPECT_EQ(c[3].code, "ALA");
    EXPECT_EQ(c[3].name, "Aland Islands");
    EXPECT_EQ(c.back().code, "ZWE");

    std::set<std::string_view> codes;
    for (std::size_t i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + std::string(c[i].code));
        ASSERT_EQ(c[i].code.size(), 3u);
        EXPECT_TRUE(std::all_of(c[i].code.begin(), c[i].code.end(),
                                [](char ch) { return ch >= 'A' && ch <= 'Z'; }));
        EXPECT_TRUE(codes.insert(c[i].code).second) << "duplicate code";
        ASSERT_FALSE(c[i].name.empty());
        // Plain ASCII, without the standard's commas and brackets.
        for (char ch : c[i].name) {
            EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
            EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
            EXPECT_EQ(std::string_view(",()").find(ch), std::string_view::npos);
        }
        if (i >= 3) {
            EXPECT_LT(Lower(c[i - 1].name), Lower(c[i].name));
        }
    }
    EXPECT_NE(codes.find("IRL"), codes.end());
    const auto korea = std::find_if(c.begin(), c.end(), [](auto& e) { return e.code == "KOR"; });
    ASSERT_NE(korea, c.end());
    EXPECT_EQ(korea->name, "Korea Republic of");
}

TEST(GlobalDefinesTables, EnquiryFieldCaptionsLookUpByFieldName) {
    std::set<std::string> fields;
    for (const auto& row : tv::EnquiryFieldCaptions) {
        ASSERT_FALSE(row.field.empty());
        ASSERT_FALSE(row.caption.empty()) << row.field;
        EXPECT_TRUE(fields.insert(Lower(row.field)).second) << "duplicate " << row.field;
    }
    EXPECT_EQ(tv::EnquiryFieldCaptions.front().field, "PR_SubID");
    EXPECT_EQ(tv::EnquiryFieldCaptions.back().field, "RPN_REF");

    struct Case {
        const char* field;
        const char* caption;
        const char* format;
        int width;
    };
    const Case cases[] = {
        {"empno", "Emp~No", "", 5},  // field names match in any case
        {"PS_STDCO", "Std Rate~Cut Off", "#,0.00", 0},
        {"RSINO", "PPSN", "", 10},
        {"PATH", "Data", "", 0},
        {"CessDate", "Ceased~Date", "", 0},
        {"PERNUM", "Per.~No.", "", 4},
    };
    for (const auto& c : cases) {
        const auto* row = tv::FindEnquiryFieldCaption(c.field);
        ASSERT_NE(row, nullptr) << c.field;
        EXPECT_EQ(row->caption, c.caption) << c.field;
        EXPECT_EQ(row->format, c.format) << c.field;
        EXPECT_EQ(row->width, c.width) << c.field;
    }
    EXPECT_EQ(tv::FindEnquiryFieldCaption("NOSUCHFLD"), nullptr);
    EXPECT_EQ(tv::FindEnquiryFieldCaption(""), nullptr);
}

TEST(GlobalDefinesTables, PayslipCaptionsNumberedWithIrishTextsInUtf8) {
    for (std::size_t i = 0; i < tv::PayslipCaptions.size(); ++i) {
        const auto& p = tv::PayslipCaptions[i];
        EXPECT_EQ(p.number, static_cast<int>(i) + 1);
        EXPECT_FALSE(p.english.empty()) << p.number;
        EXPECT_FALSE(p.irish.empty()) << p.number;
    }
    EXPECT_EQ(tv::PayslipCaptions[0].english, "Actual Pay");
    EXPECT_EQ(tv::PayslipCaptions[0].irish, "P\xC3\xA1 tirim");
    EXPECT_EQ(tv::PayslipCaptions[27].irish, "D'uimhir PSP");
    EXPECT_EQ(tv::PayslipCaptions[43].irish,
              "\xC3\x8D"
              "oca\xC3\xAD"
              "ocht/Tr\xC3\xA9imhse Reatha");
    EXPECT_EQ(tv::PayslipCaptions[49].english, "Non Gross");
}

TEST(GlobalDefinesTables, MonthWeeksAgreeWithTheCalendar) {
    int expectedFirst = 1;
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(tv::FirstWeekOfMonth(m), expectedFirst);
        EXPECT_EQ(tv::WeeksInMonth(m), tv::LastWeekOfMonth(m) - tv::FirstWeekOfMonth(m) + 1);
        // The tax week of a month's last day closes the month (December's
        // week 53 stays out of the table).
        if (m < 12) {
            EXPECT_EQ(tv::LastWeekOfMonth(m), tv::DateToTaxWeek(tv::TaxMonthEnd(m)));
        }
        expectedFirst = tv::LastWeekOfMonth(m) + 1;
    }
    EXPECT_EQ(tv::LastWeekOfMonth(12), 52);
    for (int bad : {0, 13, -1}) {
        EXPECT_EQ(tv::FirstWeekOfMonth(bad), 0);
        EXPECT_EQ(tv::LastWeekOfMonth(bad), 0);
        EXPECT_EQ(tv::WeeksInMonth(bad), 0);
    }
}

TEST(GlobalDefinesTables, SmallTables) {
    EXPECT_EQ(tv::CountyNames.front(), "Antrim");
    EXPECT_EQ(tv::CountyNames.back(), "Wicklow");
    EXPECT_TRUE(std::is_sorted(tv::CountyNames.begin(), tv::CountyNames.end()));
    EXPECT_EQ(std::set<std::string_view>(tv::CountyNames.begin(), tv::CountyNames.end()).size(),
              32u);

    EXPECT_EQ(tv::ExpenseCodeNames[7].code, "0200");
    EXPECT_EQ(tv::ExpenseCodeNames[7].name, "Remote Working Allowance");
    EXPECT_EQ(
        std::set<std::string_view>(tv::CumulativeFields.begin(), tv::CumulativeFields.end()).size(),
        19u);
    EXPECT_EQ(tv::DayNames[Date::fromYmd(2025, 1, 5).dayOfWeek() - 1], "Sunday");
    EXPECT_EQ(tv::MonthAbbrevs[11], "Dec");
    EXPECT_EQ(tv::QuarterNames[2], "July - September");
    EXPECT_EQ(tv::PensionCertTypes[2], "PRSA 2 AVC (Net Pay) Certificate");
    EXPECT_EQ(tv::DeductionTypes[6], "Other");

    EXPECT_EQ(tv::CompanyFileVersions.front().fileName, "ACCOUNT.dbf");
    EXPECT_EQ(tv::CompanyFileVersions.back().fileName, "PRSIBD");
    for (const auto& f : tv::CompanyFileVersions) {
        ASSERT_FALSE(f.fileName.empty());
        EXPECT_EQ(f.dataVersion, f.fileName == "HOLSUMM.dbf" ? "13.0015" : "") << f.fileName;
    }

    EXPECT_EQ(tv::PPSNCheckLetter(0), 'W');
    EXPECT_EQ(tv::PPSNCheckLetter(1), 'A');
    EXPECT_EQ(tv::PPSNCheckLetter(22), 'V');
    EXPECT_EQ(tv::PPSNCheckLetter(23), 'W');
}

// ---------------------------------------------------------------------------
// Tax calendar of 2025

TEST(GlobalDefinesCalendar, DateToTaxWeek) {
    struct Case {
        int y, m, d, week;
    };
    const Case cases[] = {
        {2025, 1, 1, 1},   {2025, 1, 7, 1},    {2025, 1, 8, 2},
        {2025, 3, 15, 11}, {2025, 12, 30, 52}, {2025, 12, 31, 53},
        {2026, 1, 5, 1},   {2024, 12, 31, 1},  // other years always give week 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::DateToTaxWeek(Date::fromYmd(c.y, c.m, c.d)), c.week)
            << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(tv::DateToTaxWeek(Date()), 1);
}

TEST(GlobalDefinesCalendar, FortnightsAndMonths) {
    struct Case {
        int week, fortnight, endWeek;
    };
    const Case cases[] = {{1, 1, 2},    {2, 1, 2},    {3, 2, 4},   {5, 3, 6},
                          {51, 26, 52}, {52, 26, 52}, {53, 27, 53}};
    for (const auto& c : cases) {
        EXPECT_EQ(tv::WeekToFortnight(c.week), c.fortnight) << c.week;
        EXPECT_EQ(tv::FortnightEndWeek(c.week), c.endWeek) << c.week;
    }
    EXPECT_EQ(tv::FortnightOfDate(Date::fromYmd(2025, 1, 8)), 1);
    EXPECT_EQ(tv::FortnightOfDate(Date::fromYmd(2025, 1, 15)), 2);
    EXPECT_EQ(tv::FortnightOfDate(Date::fromYmd(2025, 12, 31)), 27);

    EXPECT_EQ(tv::TaxMonthStart(3), Date::fromYmd(2025, 3, 1));
    EXPECT_EQ(tv::TaxMonthEnd(2), Date::fromYmd(2025, 2, 28));
    EXPECT_EQ(tv::TaxMonthEnd(12), Date::fromYmd(2025, 12, 31));
    EXPECT_EQ(tv::TaxMonthEnd(13), Date::fromYmd(2025, 1, 31));
    EXPECT_EQ(tv::TaxMonthStart(0), Date::fromYmd(2025, 1, 1));

    EXPECT_EQ(tv::PeriodNoForFreq(5, 2, "W"), 5);
    EXPECT_EQ(tv::PeriodNoForFreq(5, 2, "F"), 3);
    EXPECT_EQ(tv::PeriodNoForFreq(5, 2, "M"), 2);
    EXPECT_EQ(tv::PeriodNoForFreq(5, 2, "X"), 0);
    EXPECT_EQ(tv::PeriodNoForFreq(5, 2, ""), 0);
}

// ---------------------------------------------------------------------------
// Rules

TEST(GlobalDefinesRules, IsValidPRSIClass) {
    for (const char* ok : {"AX", "A0", "A1", "A8", "A9", "J0", "S0", "S1", "M", "J1", "AL", " A1 "})
        EXPECT_TRUE(tv::IsValidPRSIClass(ok)) << ok;
    for (const char* bad :
         {"a1", "A", "0~A", "", "   ", "~", "A1~", "AX~A0", "B1", "X", "m", "A1A"})
        EXPECT_FALSE(tv::IsValidPRSIClass(bad)) << bad;
}

// Expected answers from python3-stdnum's stdnum.ie.pps (is_valid), which
// implements the same modulus-23 check; the last group marks where this
// program's rule deliberately differs from it.
TEST(GlobalDefinesRules, IsValidPPSNAgreesWithIndependentChecker) {
    struct Case {
        const char* ppsn;
        bool valid;
    };
    const Case fromStdnum[] = {
        {"8172805D", true},  {"8172805E", false},  {"6931661Q", true},  {"6931661R", false},
        {"0136160H", true},  {"0136160I", false},  {"9088133DA", true}, {"9088133EA", false},
        {"0367580GA", true}, {"0367580HA", false}, {"9183313KA", true}, {"9183313LA", false},
        {"9012851VW", true}, {"9012851WW", false}, {"9747925BT", true}, {"9747925CT", false},
        {"8787619KX", true}, {"8787619LX", false}, {"6905935GW", true}, {"6905935HW", false},
        {"6433435F", true},  {"6433435FT", true},  {"6433435FW", true}, {"6433435E", false},
        {"6433435OA", true}, {"6433435VH", false}, {"1234567TW", true}, {"1234567FA", true},
        {"0000000W", true},  {"0000000WA", false}, {"9999999A", false},
    };
    for (const auto& c : fromStdnum) EXPECT_EQ(tv::IsValidPPSN(c.ppsn), c.valid) << c.ppsn;

    // Ninth letters B to V weigh 2 to 22 (check letters from stdnum's
    // ie.vat.calc_check_digit, the general form of the same sum).
    EXPECT_TRUE(tv::IsValidPPSN("3889424NB"));
    EXPECT_TRUE(tv::IsValidPPSN("5451824RK"));
    EXPECT_TRUE(tv::IsValidPPSN("8492059SV"));
    EXPECT_FALSE(tv::IsValidPPSN("8492059TV"));
    // "Z" weighs as "A" does.
    EXPECT_TRUE(tv::IsValidPPSN("6433435OZ"));

    // Where this program is stricter: a ninth "H" is always refused (stdnum
    // accepts 6433435IH), the letters are case-sensitive, and the text is
    // taken as given.
    EXPECT_FALSE(tv::IsValidPPSN("6433435IH"));
    EXPECT_FALSE(tv::IsValidPPSN("6433435f"));
    EXPECT_FALSE(tv::IsValidPPSN(" 6433435F"));
    // Too short, or a non-digit among the first seven characters.
    EXPECT_FALSE(tv::IsValidPPSN("6433435"));
    EXPECT_FALSE(tv::IsValidPPSN(""));
    EXPECT_FALSE(tv::IsValidPPSN("64334A5F"));
    EXPECT_FALSE(tv::IsValidPPSN("643 435F"));
    // Texts longer than nine characters are checked without a suffix weight.
    EXPECT_TRUE(tv::IsValidPPSN("6433435FXX"));
}

TEST(GlobalDefinesRules, TaxBasisNameAndFormats) {
    struct Case {
        const char* code;
        const char* name;
    };
    const Case bases[] = {{"C", "Cumulative"},
                          {"c", "Cumulative"},
                          {"E", "Emergency"},
                          {"W", "Wk One/Mth One"},
                          {"Wx", "Wk One/Mth One"},
                          {" ", " "},
                          {"", " "},
                          {"X", ""},
                          {"1", ""}};
    for (const auto& c : bases) EXPECT_EQ(tv::TaxBasisName(c.code), c.name) << "'" << c.code << "'";

    for (bool flag : {true, false}) {
        EXPECT_TRUE(tv::IsPlausibleEmail("", flag));
        EXPECT_TRUE(tv::IsPlausibleEmail("   ", flag));
        EXPECT_TRUE(tv::IsPlausibleEmail("a@b", flag));  // no dot needed
        EXPECT_TRUE(tv::IsPlausibleEmail("mary.murphy@example.ie", flag));
        EXPECT_FALSE(tv::IsPlausibleEmail("mary murphy@example.ie", flag));
        EXPECT_FALSE(tv::IsPlausibleEmail("mary@example.ie ", flag));
        EXPECT_FALSE(tv::IsPlausibleEmail("maryexample.ie", flag));
    }

    for (const char* ok : {"1234567T", "1234567TH", "1234567TW"})
        EXPECT_TRUE(tv::IsEmpRegNoFormat(ok)) << ok;
    for (const char* bad : {"1234567", "123456TT", "1234567t", "1234567 ", "A234567T", ""})
        EXPECT_FALSE(tv::IsEmpRegNoFormat(bad)) << bad;
}

TEST(GlobalDefinesRules, EmployerPRSILowLimitsChangeOnFirstJanuary2025) {
    const Date before = Date::fromYmd(2024, 12, 31);
    const Date from = Date::fromYmd(2025, 1, 1);
    EXPECT_EQ(tv::EmployerPRSILowLimitWeekly(before), 496);
    EXPECT_EQ(tv::EmployerPRSILowLimitWeekly(from), 527);
    EXPECT_EQ(tv::EmployerPRSILowLimitFortnightly(before), 992);
    EXPECT_EQ(tv::EmployerPRSILowLimitFortnightly(from), 1054);
    EXPECT_EQ(tv::EmployerPRSILowLimitMonthly(before), 2149);
    EXPECT_EQ(tv::EmployerPRSILowLimitMonthly(Date::fromYmd(2025, 12, 31)), 2284);
}

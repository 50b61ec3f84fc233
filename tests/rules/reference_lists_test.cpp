#include "rules/reference_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "platform/values/date.h"
#include "rules/identifiers.h"

using tv::Date;

TEST(ReferenceLists, SmallTables) {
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

TEST(ReferenceLists, TaxBasisNameAndFormats) {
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

#include "rules/enquiry_captions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "common/test_support.h"

TEST(EnquiryCaptions, EnquiryFieldCaptionsLookUpByFieldName) {
    std::set<std::string> fields;
    for (const auto& row : tv::EnquiryFieldCaptions) {
        ASSERT_FALSE(row.field.empty());
        ASSERT_FALSE(row.caption.empty()) << row.field;
        EXPECT_TRUE(fields.insert(tvtest::LowerAscii(row.field)).second)
            << "duplicate " << row.field;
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

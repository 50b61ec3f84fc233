// What the RPN request form lists after a request: the stored RPN rows in
// record order with their padding trimmed, and only the error messages of
// the reply's messages.
#include "revenue/rpn/rpn_request_results.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"

namespace {

using tvtest::AddRow;

// Reads back rows added through the fixture: an empty RPN table gives an empty list, and two rows
// come out first-added first even though the second row has the lower RPN_Ref (4 against 12) and
// the lower EMPNO.
TEST(RpnRequestResults, StoredRpnsInRecordOrderTrimmedWithTheAppliedMarkAsStored) {
    tvtest::CompanyFixture company;
    EXPECT_TRUE(tv::ReadStoredRpnLines(company.db()).empty());
    // Record order, not reference or employee order.
    AddRow("RPN", {{"RPN_Ref", 12},
                   {"RPN_Num", "  7"},
                   {"EMPNO", 3},
                   {"LNAME", "Ó Briain"},
                   {"FNAME", "Seán"},
                   {"PPSNUM", "1234567T"},
                   {"EMPL_ID", "1"},
                   {"Applied", "Y"},
                   {"Note", "Contract employee"}});
    // The second row sets only four fields, so the unset text fields are expected to read back as
    // empty strings, not as padding.
    AddRow("RPN", {{"RPN_Ref", 4}, {"RPN_Num", "1"}, {"EMPNO", 1}, {"LNAME", "Byrne"}});
    const auto lines = tv::ReadStoredRpnLines(company.db());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rpnRef, 12);
    // The RPN number was added as "  7" with two leading blanks and reads back as "7", so trimming
    // removes leading blanks as well as trailing padding.
    EXPECT_EQ(lines[0].rpnNum, "7");
    EXPECT_EQ(lines[0].empNo, 3);
    EXPECT_EQ(lines[0].lastName, "Ó Briain");
    EXPECT_EQ(lines[0].firstName, "Seán");
    EXPECT_EQ(lines[0].ppsn, "1234567T");
    EXPECT_EQ(lines[0].employmentId, "1");
    EXPECT_EQ(lines[0].applied, "Y");
    EXPECT_EQ(lines[0].note, "Contract employee");
    EXPECT_EQ(lines[1].rpnRef, 4);
    EXPECT_EQ(lines[1].lastName, "Byrne");
    EXPECT_EQ(lines[1].firstName, "");
    EXPECT_EQ(lines[1].note, "");
}

// Only rows with MsgType "1" are kept, and the MsgType "2" row with code W7 is dropped; the kept
// rows stay in the order they were added, RPN_Ref 2 then 1, so they are not sorted by reference.
TEST(RpnRequestResults, OnlyErrorMessagesAreListedInRecordOrder) {
    tvtest::CompanyFixture company;
    AddRow("ROSErrors", {{"RPN_Ref", 2},
                         {"MsgType", "1"},
                         {"Code", "E101"},
                         {"Path", "rpns[0].ppsn"},
                         {"Desc", "PPSN not valid"}});
    AddRow("ROSErrors", {{"RPN_Ref", 2}, {"MsgType", "2"}, {"Code", "W7"}, {"Desc", "A warning"}});
    AddRow("ROSErrors", {{"RPN_Ref", 1}, {"MsgType", "1"}, {"Code", "E9"}});
    const auto errors = tv::ReadRosErrorLines(company.db());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rpnRef, 2);
    EXPECT_EQ(errors[0].code, "E101");
    EXPECT_EQ(errors[0].path, "rpns[0].ppsn");
    EXPECT_EQ(errors[0].description, "PPSN not valid");
    EXPECT_EQ(errors[1].rpnRef, 1);
    EXPECT_EQ(errors[1].code, "E9");
    // The third row set no Path, so an unset field reads as "".
    EXPECT_EQ(errors[1].path, "");
}

}  // namespace

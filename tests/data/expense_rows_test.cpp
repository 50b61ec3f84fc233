// The expense and benefit row mappers: every column is written with a value
// no other column has, so a member read from a neighbouring column (the
// item's amount for its days, one flag for another) shows as a difference.
#include "data/expense_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "common/company_fixture.h"
#include "data/catalogue.h"
#include "data/company_action.h"
#include "data/table_names.h"
#include "platform/values/text.h"

namespace tv {
namespace {

// Field names are matched without regard to case, as the tables do.
// What was written to each column, by field name.
struct Written {
    std::map<std::string, std::string, std::less<>> text;
    std::map<std::string, std::int64_t, std::less<>> number;
    std::map<std::string, Date, std::less<>> date;
    std::map<std::string, bool, std::less<>> flag;

    std::string t(std::string_view f) const { return text.at(tv::UpperAscii(f)); }
    int n(std::string_view f) const { return static_cast<int>(number.at(tv::UpperAscii(f))); }
    Money m(std::string_view f) const { return Money::fromCents(number.at(tv::UpperAscii(f))); }
    Date d(std::string_view f) const { return date.at(tv::UpperAscii(f)); }
    bool b(std::string_view f) const { return flag.at(tv::UpperAscii(f)); }
};

// Appends one row to `table` with a distinct value in every column.
Written WriteDistinctRow(xbase::Database& db, std::string_view table) {
    Written w;
    CompanyAction action(db);
    auto c = action.cursor(table);
    c.append();
    int i = 0;
    for (const CatalogueField& f : FindCatalogueTable(table)->fields) {
        ++i;
        const std::string name = tv::UpperAscii(f.name);
        switch (f.type) {
            case 'C': {
                std::string v = "c" + std::to_string(i);
                v.resize(std::min<std::size_t>(v.size(), static_cast<std::size_t>(f.length)));
                if (f.length == 1) v = std::string(1, static_cast<char>('A' + i % 26));
                c.setString(f.name, v);
                w.text[name] = v;
                break;
            }
            case 'N':
                if (f.decimals == 2) {
                    w.number[name] = 100 * i + 7;
                    c.setMoney(f.name, Money::fromCents(w.number[name]));
                } else {
                    w.number[name] = i;
                    c.setInt(f.name, i);
                }
                break;
            case 'D':
                w.date[name] = Date::fromYmd(2025, 1, 1).addDays(i);
                c.setDate(f.name, w.date[name]);
                break;
            case 'L':
                w.flag[name] = i % 2 == 1;
                c.setBool(f.name, w.flag[name]);
                break;
            default:
                ADD_FAILURE() << "unexpected column type in " << table << "." << name;
        }
    }
    c.post();
    action.commit();
    return w;
}

TEST(ExpenseRowMappers, EveryColumnComesBackInItsOwnMember) {
    tvtest::CompanyFixture company;
    auto& db = company.db();

    const Written item = WriteDistinctRow(db, tbl::ExpBenefit);
    const ExpenseItemRow expectedItem{item.n(fld::EMPNO),      item.t(fld::ExpCode),
                                      item.d(fld::EXPAYDATE),  item.m(fld::AMOUNT),
                                      item.n(fld::NUMDAYS),    item.n(fld::PSeqNum),
                                      item.t(fld::LineItemID), item.t(fld::SubmitCfm),
                                      item.t(fld::RateCode),   item.t(fld::ExpDESC)};
    auto items = db.cursor(tbl::ExpBenefit);
    ASSERT_TRUE(items.first());
    EXPECT_EQ(ReadExpenseItemRow(items), expectedItem);

    const Written head = WriteDistinctRow(db, tbl::EbsHead);
    ExpenseSubmissionRow expectedHead{
        head.t(fld::EB_SubID),  head.t(fld::ER_Name),   head.t(fld::EMPREGNO),
        head.t(fld::AGTTAIN),   head.t(fld::DateStamp), head.n(fld::TaxYear),
        head.t(fld::EB_RunRef), head.t(fld::TVY_Ver),   head.t(fld::AckStatus),
        head.t(fld::AckID),     head.m(fld::AMOUNT),    head.t(fld::Status),
        head.b(fld::EBRunChk),  head.d(fld::SubDate),   head.n(fld::ItemCnt),
        head.n(fld::DeleteCnt)};
    auto heads = db.cursor(tbl::EbsHead);
    ASSERT_TRUE(heads.first());
    EXPECT_EQ(ReadExpenseSubmissionRow(heads), expectedHead);

    const Written line = WriteDistinctRow(db, tbl::EbsLines);
    ExpenseLineRow expectedLine;
    expectedLine.subId = line.t(fld::EB_SubID);
    expectedLine.runRef = line.t(fld::EB_RunRef);
    expectedLine.lineItemId = line.t(fld::LineItemID);
    expectedLine.prevItemId = line.t(fld::PrevItemID);
    expectedLine.submitCfm = line.t(fld::SubmitCfm);
    expectedLine.empNo = line.n(fld::EMPNO);
    expectedLine.lastName = line.t(fld::LNAME);
    expectedLine.firstName = line.t(fld::FNAME);
    expectedLine.ppsn = line.t(fld::PPSNUM);
    expectedLine.employmentId = line.t(fld::EMPL_ID);
    expectedLine.addr1 = line.t(fld::ADDR1);
    expectedLine.addr2 = line.t(fld::ADDR2);
    expectedLine.addr3 = line.t(fld::ADDR3);
    expectedLine.county = line.t(fld::COUNTY);
    expectedLine.eircode = line.t(fld::EIRCode);
    expectedLine.countryCode = line.t(fld::CTRYCode);
    expectedLine.dob = line.d(fld::DOB);
    expectedLine.expCode = line.t(fld::ExpCode);
    expectedLine.paidOn = line.d(fld::EXPAYDATE);
    expectedLine.amount = line.m(fld::AMOUNT);
    expectedLine.numDays = line.n(fld::NUMDAYS);
    expectedLine.category = line.t(fld::EB_CATE);
    expectedLine.subCategory = line.t(fld::EB_SUBCATE);
    expectedLine.rosAction = line.t(fld::ROSAction);
    expectedLine.rosDone = line.b(fld::ROSDone);
    expectedLine.rosInvalid = line.b(fld::ROSInvalid);
    expectedLine.rosWarn = line.b(fld::ROSWarn);
    expectedLine.rosNote = line.t(fld::ROSNote);
    expectedLine.rosStatus = line.t(fld::ROSStatus);
    expectedLine.worksNo = line.t(fld::WORKS_NO);
    expectedLine.payslipNo = line.n(fld::PSeqNum);
    expectedLine.rateCode = line.t(fld::RateCode);
    auto lines = db.cursor(tbl::EbsLines);
    ASSERT_TRUE(lines.first());
    EXPECT_EQ(ReadExpenseLineRow(lines), expectedLine);
}

}  // namespace
}  // namespace tv

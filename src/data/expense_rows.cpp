#include "data/expense_rows.h"

#include <string_view>

#include "data/table_names.h"

namespace tv {

namespace {

int Int(const xbase::Cursor& c, std::string_view field) {
    return static_cast<int>(c.getInt(field));
}

}  // namespace

ExpenseItemRow ReadExpenseItemRow(const xbase::Cursor& c) {
    ExpenseItemRow r;
    r.empNo = Int(c, fld::EMPNO);
    r.expCode = c.getString(fld::ExpCode);
    r.paidOn = c.getDate(fld::EXPAYDATE);
    r.amount = c.getMoney(fld::AMOUNT);
    r.numDays = Int(c, fld::NUMDAYS);
    r.payslipNo = Int(c, fld::PSeqNum);
    r.lineItemId = c.getString(fld::LineItemID);
    r.submitCfm = c.getString(fld::SubmitCfm);
    r.rateCode = c.getString(fld::RateCode);
    r.desc = c.getString(fld::ExpDESC);
    return r;
}

ExpenseSubmissionRow ReadExpenseSubmissionRow(const xbase::Cursor& c) {
    ExpenseSubmissionRow r;
    r.subId = c.getString(fld::EB_SubID);
    r.employerName = c.getString(fld::ER_Name);
    r.empRegNo = c.getString(fld::EMPREGNO);
    r.agentTain = c.getString(fld::AGTTAIN);
    r.dateStamp = c.getString(fld::DateStamp);
    r.taxYear = Int(c, fld::TaxYear);
    r.runRef = c.getString(fld::EB_RunRef);
    r.version = c.getString(fld::TVY_Ver);
    r.ackStatus = c.getString(fld::AckStatus);
    r.ackId = c.getString(fld::AckID);
    r.amount = c.getMoney(fld::AMOUNT);
    r.status = c.getString(fld::Status);
    r.runChecked = c.getBool(fld::EBRunChk);
    r.subDate = c.getDate(fld::SubDate);
    r.itemCount = Int(c, fld::ItemCnt);
    r.deleteCount = Int(c, fld::DeleteCnt);
    return r;
}

ExpenseLineRow ReadExpenseLineRow(const xbase::Cursor& c) {
    ExpenseLineRow r;
    r.subId = c.getString(fld::EB_SubID);
    r.runRef = c.getString(fld::EB_RunRef);
    r.lineItemId = c.getString(fld::LineItemID);
    r.prevItemId = c.getString(fld::PrevItemID);
    r.submitCfm = c.getString(fld::SubmitCfm);
    r.empNo = Int(c, fld::EMPNO);
    r.lastName = c.getString(fld::LNAME);
    r.firstName = c.getString(fld::FNAME);
    r.ppsn = c.getString(fld::PPSNUM);
    r.employmentId = c.getString(fld::EMPL_ID);
    r.addr1 = c.getString(fld::ADDR1);
    r.addr2 = c.getString(fld::ADDR2);
    r.addr3 = c.getString(fld::ADDR3);
    r.county = c.getString(fld::COUNTY);
    r.eircode = c.getString(fld::EIRCode);
    r.countryCode = c.getString(fld::CTRYCode);
    r.dob = c.getDate(fld::DOB);
    r.expCode = c.getString(fld::ExpCode);
    r.paidOn = c.getDate(fld::EXPAYDATE);
    r.amount = c.getMoney(fld::AMOUNT);
    r.numDays = Int(c, fld::NUMDAYS);
    r.category = c.getString(fld::EB_CATE);
    r.subCategory = c.getString(fld::EB_SUBCATE);
    r.rosAction = c.getString(fld::ROSAction);
    r.rosDone = c.getBool(fld::ROSDone);
    r.rosInvalid = c.getBool(fld::ROSInvalid);
    r.rosWarn = c.getBool(fld::ROSWarn);
    r.rosNote = c.getString(fld::ROSNote);
    r.rosStatus = c.getString(fld::ROSStatus);
    r.worksNo = c.getString(fld::WORKS_NO);
    r.payslipNo = Int(c, fld::PSeqNum);
    r.rateCode = c.getString(fld::RateCode);
    return r;
}

}  // namespace tv

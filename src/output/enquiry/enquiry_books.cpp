/*
 * Describes the audit-trail and enquiry books. For each book number, EnquiryBookOf picks a table,
 * filter codes and a column list built from the static tables below. Each table entry gives a
 * field name, a type letter, an alignment and either a caption or nullptr. Columns turns the
 * entries into EnquiryColumn values and resolves each nullptr caption through a per-book fallback
 * that searches other tables. Book 1 borrows from book 3, book 4 from book 1 and then book 3, and
 * book 6 from book 7 and then book 4's chain. The week-53 column is kept only when the caller asks
 * for it.
 */
#include "output/enquiry/enquiry_books.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "data/table_names.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// One column of a book. A null caption means the caption comes from another book's table, through
// the fallback passed to Columns.
struct ColDef {
    // Matched against other tables ignoring case, and cut to 15 characters in the built column.
    std::string_view name;
    char type;
    char align;  // 'L' or 'R'
    // Caption text, or nullptr to borrow one; Columns cuts it to 30 characters.
    const char* label;
};

// Captions are given per book; a book that takes a caption from another
// names it with nullptr and a fallback chain finds it.
using Captions = std::map<std::string, std::string>;

// Book 2's columns; every entry has a caption, so the book is built with NoFallback.
const std::vector<ColDef> kBook2 = {
    {fld::AUDDATE, 'D', 'L', "Audit Date"},       {fld::AUDTIME, 'N', 'R', "Audit Time"},
    {fld::AUDACTION, 'C', 'L', "Action"},         {fld::AUDUSER, 'C', 'L', "User"},
    {fld::AUDDET1, 'C', 'L', "Detail 1"},         {fld::AUDDET2, 'C', 'L', "Detail 2"},
    {fld::AUDCOMPUT, 'C', 'L', "Audit Computer"}, {fld::REL_VER, 'C', 'L', "Release Version"},
};

// Book 3 gives every caption and is also the last table Book1Caption searches. Changing a caption
// here also changes any column in books 1 and 4 that leaves that field's caption null.
const std::vector<ColDef> kBook3 = {
    {fld::AUDDATE, 'D', 'L', "Audit Date"},
    {fld::AUDTIME, 'N', 'R', "Audit Time"},
    {fld::AUDACTION, 'C', 'L', "Action"},
    {fld::AUDUSER, 'C', 'L', "User"},
    {fld::EMPNO, 'I', 'R', "Emp No."},
    {fld::PPSNUM, 'C', 'L', "PPS No"},
    {fld::EMPL_ID, 'C', 'L', "Emp. ID"},
    {fld::AUDDET1, 'C', 'L', "Detail 1"},
    {fld::AUDDET2, 'C', 'L', "Detail 2"},
    {fld::ACUTOFF1, 'N', 'L', "Ann. Cutoff"},
    {fld::ATAXCREDIT, 'N', 'L', "Ann. Tax Credit"},
    {fld::TAXBASIS, 'C', 'L', "Tax~Basis"},
    {fld::EXTFMUSC, 'C', 'L', "Exempt~USC"},
    {fld::USCRATE1, 'N', 'L', "USC~Rate 1"},
    {fld::USCRATE2, 'N', 'L', "USC~Rate 2"},
    {fld::USCRATE3, 'N', 'L', "USC~Rate 3"},
    {fld::CEASED, 'L', 'L', "Employee Finished"},
    {fld::BEG_DATE, 'D', 'L', "Cert Start Date"},
    {fld::END_DATE, 'D', 'L', "Cert End Date"},
    {fld::WK1_MTH1, 'N', 'R', "Week1/Mth1"},
    {fld::CERT_DATE, 'D', 'L', "Cert Date"},
    {fld::LNAME, 'C', 'L', "Last Name"},
    {fld::FNAME, 'C', 'L', "First Name"},
    {fld::ADDR1, 'C', 'L', "Address Line 1"},
    {fld::ADDR2, 'C', 'L', "Address Line 2"},
    {fld::ADDR3, 'C', 'L', "Address Line 3"},
    {fld::PREV_PAY, 'N', 'R', "Pay Previous"},
    {fld::PREV_TAX, 'N', 'R', "Tax Previous"},
    {fld::AUTON2G, 'L', 'L', "Nett to~Gross"},
    {fld::DIRECTOR, 'L', 'L', "Director"},
    {fld::CONTRACT, 'L', 'L', "Contract"},
    {fld::PAYMETHOD, 'C', 'L', "Pay Method"},
    {fld::STARTDATE, 'D', 'L', "Start Date"},
    {fld::DOB, 'D', 'L', "Date of Birth"},
    {fld::EMERGWK, 'I', 'R', "Emergency~Weeks"},
    {fld::FINISHDATE, 'D', 'L', "Date Ceased"},
    {fld::CSO_CATE, 'C', 'L', "CSO Category"},
    {fld::CSO_TYPE, 'C', 'L', "CSO Type"},
    {fld::BASICPAY, 'N', 'R', "Basic Pay"},
    {fld::HRSFACT, 'N', 'L', "Hours Factor"},
    {fld::AUDCOMPUT, 'C', 'L', "Audit Computer"},
    {fld::REL_VER, 'C', 'L', "Release Version"},
};

// Book 5's employee columns, with every caption given.
const std::vector<ColDef> kBook5 = {
    {fld::EMPNO, 'I', 'R', "Emp No."},
    {fld::RSINO, 'C', 'L', "PPS Number"},
    {fld::EMPL_ID, 'C', 'L', "Emp. ID"},
    {fld::FNAME, 'C', 'L', "First Name"},
    {fld::LNAME, 'C', 'L', "Last Name"},
    {fld::ADDR1, 'C', 'L', "Address Line 1"},
    {fld::ADDR2, 'C', 'L', "Address Line 2"},
    {fld::ADDR3, 'C', 'L', "Address Line 3"},
    {fld::COUNTY, 'C', 'L', "Address Line 4"},
    {fld::EIRCode, 'C', 'L', "EirCode"},
    {fld::POSTCODE, 'C', 'L', "Post Code"},
    {fld::PHONE, 'C', 'L', "Telephone"},
    {fld::DEPT, 'C', 'L', "Department"},
    {fld::STARTDATE, 'D', 'R', "Start"},
    {fld::DOB, 'D', 'R', "Date of~Birth"},
    {fld::PAYMETHOD, 'C', 'R', "Payment~Method"},
    {fld::BASICPAY, 'N', 'R', "Basic~Rate"},
    {fld::HRSFACT, 'N', 'R', "Hrs~Factor"},
    {fld::TAXBASIS, 'C', 'L', "Tax Status"},
    {fld::LPT_AMT, 'N', 'R', "LPT Total"},
    {fld::CSO_TYPE, 'C', 'L', "CSO Type"},
    {fld::CSO_CATE, 'C', 'L', "CSO~Category"},
    {fld::DIRECTOR, 'L', 'L', "Director"},
    {fld::CONTRACT, 'L', 'L', "Contract"},
    {fld::CEASED, 'L', 'L', "Employee~Finished"},
    {fld::FINISHDATE, 'D', 'L', "Date~Ceased"},
    {fld::OLD_PPSN, 'C', 'L', "Old PPSN"},
};

// Book 7 gives every caption and is the first table Book6Fallback searches. EMPNAME and EMPLNAME
// are plain strings rather than field constants, and IsLookupColumn lists them.
const std::vector<ColDef> kBook7 = {
    {fld::PR_RunRef, 'C', 'R', "Payrun Ref"},
    {fld::PR_SubID, 'C', 'R', "Submission ID"},
    {fld::LineItemID, 'C', 'R', "Line Item ID"},
    {fld::PrevItemID, 'C', 'R', "Prev Line Item ID"},
    {fld::ROSStatus, 'C', 'L', "ROS Status"},
    {fld::SubmitCfm, 'C', 'R', "Status"},
    {fld::EMPNO, 'I', 'R', "Emp No."},
    {"EMPNAME", 'C', 'L', "First Name"},
    {"EMPLNAME", 'C', 'L', "Last Name"},
    {fld::PAYDATE, 'D', 'L', "Pay Date"},
    {fld::WEEKNO, 'I', 'R', "Week~No."},
    {fld::PAYFREQ, 'C', 'R', "Pay~Freq"},
    {fld::PerNum, 'I', 'R', "Per.~No."},
    {fld::PPSNUM, 'C', 'L', "PPS No"},
    {fld::EMPL_ID, 'C', 'L', "Emp. ID"},
    {fld::PSGROSSPAY, 'N', 'R', "Gross Pay"},
    {fld::TAXBASIS, 'C', 'R', "Tax Basis"},
    {fld::TXLPAYPER, 'N', 'L', "Net Taxable~Pay"},
    {fld::PRSICL1, 'C', 'L', "PRSI~Class 1"},
    {fld::INSWKS1, 'I', 'R', "Ins~Weeks 1"},
    {fld::PRSICL2, 'C', 'L', "PRSI~Class 2"},
    {fld::INSWKS2, 'I', 'R', "Ins~Weeks 2"},
    {fld::TAXPDPER, 'N', 'R', "Tax Paid or~Refunded"},
    {fld::EE_PGROSS, 'N', 'R', "EE Gross~ for PRSI"},
    {fld::EE_RSI, 'N', 'R', "Employee~PRSI"},
    {fld::ER_PGROSS, 'N', 'R', "ER Gross~ for PRSI"},
    {fld::ER_RSI, 'N', 'R', "Employer~PRSI"},
    {fld::LPT_PAID, 'N', 'R', "LPT"},
    {fld::USC_GROSS, 'N', 'R', "USC Gross"},
    {fld::USCPAID, 'N', 'R', "USC Paid"},
    {fld::STARTDATE, 'D', 'R', "Start~Date"},
    {fld::FINISHDATE, 'D', 'L', "Leave~Date"},
    {fld::PRSICL3, 'C', 'L', "PRSI~Class 3"},
    {fld::INSWKS3, 'I', 'R', "Ins~Weeks 3"},
    {fld::PRSICL4, 'C', 'L', "PRSI~Class 4"},
    {fld::INSWKS4, 'I', 'R', "Ins~Weeks 4"},
    {fld::ROSAction, 'C', 'L', "ROS Action"},
    {fld::ROSDone, 'L', 'L', "ROS Complete"},
    {fld::ROSInvalid, 'L', 'L', "ROS Invalid"},
    {fld::ROSWarn, 'L', 'L', "ROS Warning"},
    {fld::ROSNote, 'C', 'L', "ROS Note"},
};

// Book 9 gives every caption. It shares the name and ROS columns with book 7, but takes its run
// reference, submission ID and pay date from EB_RunRef, EB_SubID and EXPAYDATE.
const std::vector<ColDef> kBook9 = {
    {fld::EB_RunRef, 'C', 'L', "Payrun Ref"},    {fld::EB_SubID, 'C', 'L', "Submission ID"},
    {fld::LineItemID, 'C', 'L', "Line Item ID"}, {fld::PrevItemID, 'C', 'L', "Prev Line Item ID"},
    {fld::ROSStatus, 'C', 'L', "ROS Status"},    {fld::SubmitCfm, 'C', 'R', "Status"},
    {fld::EMPNO, 'I', 'R', "Emp No."},           {"EMPNAME", 'C', 'L', "First Name"},
    {"EMPLNAME", 'C', 'L', "Last Name"},         {fld::EXPAYDATE, 'D', 'L', "Pay Date"},
    {fld::PPSNUM, 'C', 'L', "PPS No"},           {fld::EMPL_ID, 'C', 'L', "Emp. ID"},
    {fld::EB_CATE, 'C', 'L', "Category"},        {fld::EB_SUBCATE, 'C', 'L', "Sub Category"},
    {fld::NUMDAYS, 'I', 'R', "No. Days"},        {fld::AMOUNT, 'N', 'R', "Amount"},
    {fld::ROSAction, 'C', 'L', "ROS Action"},    {fld::ROSDone, 'L', 'L', "ROS Complete"},
    {fld::ROSInvalid, 'L', 'L', "ROS Invalid"},  {fld::ROSWarn, 'L', 'L', "ROS Warning"},
    {fld::ROSNote, 'C', 'L', "ROS Note"},
};

// Book 1: fields with type and alignment; captions from book 3 unless
// given here.
const std::vector<ColDef> kBook1 = {
    {fld::AUDDATE, 'D', 'L', nullptr},
    {fld::AUDTIME, 'N', 'R', nullptr},
    {fld::AUDACTION, 'C', 'L', nullptr},
    {fld::AUDUSER, 'C', 'L', nullptr},
    {fld::AUDTYPE, 'C', 'L', "Audit~Type"},
    {fld::EMPNO, 'I', 'R', nullptr},
    {fld::PPSNUM, 'C', 'L', nullptr},
    {fld::EMPL_ID, 'C', 'L', nullptr},
    {fld::AUDDET1, 'C', 'L', nullptr},
    {fld::AUDDET2, 'C', 'L', nullptr},
    {fld::ACUTOFF1, 'N', 'R', "Annual~Cutoff"},
    {fld::ATAXCREDIT, 'N', 'R', "Annual~Tax Credit"},
    {fld::TAXBASIS, 'C', 'L', nullptr},
    {fld::BEG_DATE, 'D', 'L', "Cert~Start Date"},
    {fld::END_DATE, 'D', 'L', "Cert~End Date"},
    {fld::WK1_MTH1, 'N', 'R', "Week1~Month1"},
    {fld::CERT_DATE, 'D', 'L', nullptr},
    {fld::LNAME, 'C', 'L', nullptr},
    {fld::FNAME, 'C', 'L', nullptr},
    {fld::ADDR1, 'C', 'L', nullptr},
    {fld::ADDR2, 'C', 'L', nullptr},
    {fld::ADDR3, 'C', 'L', nullptr},
    {fld::PREV_PAY, 'N', 'R', nullptr},
    {fld::PREV_TAX, 'N', 'R', nullptr},
    {fld::GROSS_PAY, 'N', 'R', "Gross Pay"},
    {fld::NonGrPay, 'N', 'R', "Non Gross Pay"},
    {fld::TAXABLE, 'N', 'R', "Taxable Pay"},
    {fld::NONTXPYPER, 'N', 'L', "Non-taxable~Pay"},
    {fld::WEEKNO, 'I', 'R', "Week~No."},
    {fld::PayNdx, 'C', 'L', "Index"},
    {fld::INCLHOLS, 'L', 'L', "Holiday Pay~Advance"},
    {fld::HOLPERS, 'I', 'R', "Holiday~Periods"},
    {fld::NETTOGROSS, 'L', 'L', "Net to Gross"},
    {fld::CEASED, 'L', 'L', "Employee~Finished"},
    {fld::DIRECTOR, 'L', 'L', nullptr},
    {fld::CONTRACT, 'L', 'L', nullptr},
    {fld::PAYMETHOD, 'C', 'L', "Pay~Method"},
    {fld::STARTDATE, 'D', 'L', "Start~Date"},
    {fld::DOB, 'D', 'L', nullptr},
    {fld::EMERGWK, 'I', 'R', nullptr},
    {fld::FINISHDATE, 'D', 'L', nullptr},
    {fld::CSO_CATE, 'C', 'L', nullptr},
    {fld::CSO_TYPE, 'C', 'L', nullptr},
    {fld::HRSFACT, 'N', 'L', nullptr},
    {fld::BIK_AMT, 'N', 'R', "BIK Amount"},
    {fld::SBR_AMT, 'N', 'R', "Shares~BIK"},
    {fld::LS_TAX, 'N', 'R', "Taxable~Lump Sum"},
    {fld::LS_NONTAX, 'N', 'R', "Non-Taxable~Lump Sum"},
    {fld::DB_NONTAX, 'N', 'R', "Soc Welfare~Non-taxable"},
    {fld::EEKPSCHQ, 'L', 'L', "Employee~Keep Cheque"},
    {fld::PAYDATE, 'D', 'L', "Pay Date"},
    {fld::PAYTYPE, 'C', 'L', "Pay~Interval"},
    {fld::RPNNum, 'C', 'R', "RPN"},
    {fld::TAXCREDIT, 'N', 'R', "Tax Credit"},
    {fld::TAXPDPER, 'N', 'R', "Tax Paid~Period"},
    {fld::EE_RSI, 'N', 'R', "Employee~PRSI"},
    {fld::ER_RSI, 'N', 'R', "Employer~PRSI"},
    {fld::ERPRSIEX, 'L', 'L', "ER PRSA~Exempt PRSI"},
    {fld::INSWEEKS, 'I', 'R', "Ins.~Weeks"},
    {fld::PRSICLASS, 'C', 'R', "PRSI~Class"},
    {fld::AFTERP45, 'L', 'L', "Post~Leaving"},
    {fld::BASICPAY, 'N', 'R', nullptr},
    {fld::NETPAYPER, 'N', 'R', "Net Pay"},
    {fld::ACTPAY, 'N', 'R', "Actual~ Pay"},
    {fld::CSOKEY, 'C', 'R', "CSO Code"},
    {fld::PT_TxlPay, 'N', 'R', "PTD Taxable Pay"},
    {fld::PT_TaxPaid, 'N', 'R', "PTD Tax Paid"},
    {fld::PT_EEPrsi, 'N', 'R', "PTD EE Prsi"},
    {fld::PT_ERPrsi, 'N', 'R', "PTD ER Prsi"},
    {fld::PT_USCPaid, 'N', 'R', "PTD USC Paid"},
    {fld::PSeqNum, 'I', 'R', "Pay No."},
    {fld::AUDCOMPUT, 'C', 'L', nullptr},
    {fld::REL_VER, 'C', 'L', nullptr},
};

// Book 4: captions from book 1 unless given.  The week-53 column goes
// after USCCO3 when a week-53 payment exists.
const std::vector<ColDef> kBook4 = {
    {fld::AUDDATE, 'D', 'L', nullptr},
    {fld::AUDTIME, 'N', 'R', nullptr},
    {fld::AUDACTION, 'C', 'L', nullptr},
    {fld::AUDUSER, 'C', 'L', nullptr},
    {fld::EMPNO, 'I', 'R', nullptr},
    {fld::AUDDET1, 'C', 'L', nullptr},
    {fld::AUDDET2, 'C', 'L', nullptr},
    {fld::LineItemID, 'C', 'L', "Line ID"},
    {fld::WEEKNO, 'I', 'R', "Week No."},
    {fld::PayNdx, 'C', 'L', nullptr},
    {fld::GROSS_PAY, 'N', 'R', nullptr},
    {fld::NonGrPay, 'N', 'R', nullptr},
    {fld::NONTXPYPER, 'N', 'R', "Non Tax Pay"},
    {fld::TAXABLE, 'N', 'R', nullptr},
    {fld::NETTOGROSS, 'L', 'L', nullptr},
    {fld::HOLPERS, 'I', 'R', nullptr},
    {fld::BIK_AMT, 'N', 'R', nullptr},
    {fld::SBR_AMT, 'N', 'R', nullptr},
    {fld::DB_NONTAX, 'N', 'R', nullptr},
    {fld::EEKPSCHQ, 'L', 'L', nullptr},
    {fld::PAYDATE, 'D', 'L', nullptr},
    {fld::PAYTYPE, 'C', 'L', "Pay Interval"},
    {fld::RPNNum, 'C', 'R', nullptr},
    {fld::TAXCREDIT, 'N', 'R', nullptr},
    {fld::TAXPDPER, 'N', 'R', nullptr},
    {fld::EE_RSI, 'N', 'R', nullptr},
    {fld::ER_RSI, 'N', 'R', nullptr},
    {fld::ERPRSIEX, 'L', 'L', nullptr},
    {fld::INSWEEKS, 'I', 'R', nullptr},
    {fld::PRSICLASS, 'C', 'R', nullptr},
    {fld::USCPAID, 'N', 'R', "USC Paid"},
    {fld::USCRATE1, 'N', 'R', "USC Rate1"},
    {fld::USCRATE2, 'N', 'R', "USC Rate2"},
    {fld::USCRATE3, 'N', 'R', "USC Rate3"},
    {fld::USCRATE4, 'N', 'R', "USC Rate4"},
    {fld::USCCO1, 'N', 'R', "USC CutOff1"},
    {fld::USCCO2, 'N', 'R', "USC CutOff2"},
    {fld::USCCO3, 'N', 'R', "USC CutOff3"},
    {fld::USC_W53, 'C', 'L', "USC~W53"},
    {fld::NETPAYPER, 'N', 'R', nullptr},
    {fld::ACTPAY, 'N', 'R', nullptr},
    {fld::BASICPAY, 'N', 'R', nullptr},
    {fld::CSOKEY, 'C', 'R', nullptr},
    {fld::PT_TxlPay, 'N', 'R', nullptr},
    {fld::PT_TaxPaid, 'N', 'R', nullptr},
    {fld::PT_EEPrsi, 'N', 'R', nullptr},
    {fld::PT_ERPrsi, 'N', 'R', nullptr},
    {fld::PT_USCPaid, 'N', 'R', nullptr},
    {fld::AUDCOMPUT, 'C', 'L', nullptr},
    {fld::REL_VER, 'C', 'L', nullptr},
};

// Book 6: captions from book 7, else book 1, unless given.
const std::vector<ColDef> kBook6 = {
    {fld::EMPNO, 'I', 'R', nullptr},
    {"EMPNAME", 'C', 'L', nullptr},
    {"EMPLNAME", 'C', 'L', nullptr},
    {fld::PAYDATE, 'D', 'L', nullptr},
    {fld::WEEKNO, 'I', 'R', nullptr},
    {fld::PayNdx, 'C', 'L', nullptr},
    {fld::GROSS_PAY, 'N', 'R', nullptr},
    {fld::TXLPAYPER, 'N', 'R', nullptr},
    {fld::NONTXPYPER, 'N', 'R', "Non Taxable~Pay"},
    {fld::NonGrPay, 'N', 'R', nullptr},
    {fld::NETPAYPER, 'N', 'R', nullptr},
    {fld::ACTPAY, 'N', 'R', "Actual~Pay"},
    {fld::INSWEEKS, 'I', 'R', nullptr},
    {fld::PRSICLASS, 'C', 'R', nullptr},
    {fld::TAXPDPER, 'N', 'R', nullptr},
    {fld::EE_PGROSS, 'N', 'R', nullptr},
    {fld::EE_RSI, 'N', 'R', nullptr},
    {fld::ER_PGROSS, 'N', 'R', nullptr},
    {fld::ER_RSI, 'N', 'R', nullptr},
    {fld::RPNNum, 'C', 'R', nullptr},
    {fld::LineItemID, 'C', 'R', nullptr},
    {"EMPDEPT", 'C', 'L', "Department"},
    {fld::BIK_AMT, 'N', 'R', nullptr},
    {fld::MEDINSBIK, 'N', 'R', "Medical Ins~BIK"},
    {fld::SBR_AMT, 'N', 'R', nullptr},
    {fld::LS_TAX, 'N', 'R', nullptr},
    {fld::LS_NONTAX, 'N', 'R', nullptr},
    {fld::DB_NONTAX, 'N', 'R', nullptr},
    {fld::EEKPSCHQ, 'L', 'L', nullptr},
    {fld::PAYTYPE, 'C', 'R', nullptr},
    {fld::TAXCREDIT, 'N', 'R', nullptr},
    {fld::TAXBASIS, 'C', 'R', "Tax~Basis"},
    {fld::PRSA_EE, 'N', 'R', "EE PRSA"},
    {fld::PRSA_ER, 'N', 'R', "ER PRSA"},
    {fld::ERPRSIEX, 'L', 'L', nullptr},
    {fld::LPT_PAID, 'N', 'R', nullptr},
    {fld::GL_GROSS, 'N', 'R', "USC Gross"},
    {fld::USCPAID, 'N', 'R', nullptr},
    {fld::USCRATE1, 'N', 'R', "USC~Rate 1"},
    {fld::USCRATE2, 'N', 'R', "USC~Rate 2"},
    {fld::USCRATE3, 'N', 'R', "USC~Rate 3"},
    {fld::USCRATE4, 'N', 'R', "USC~Rate 4"},
    {fld::USCCO1, 'N', 'R', "USC~CutOff 1"},
    {fld::USCCO2, 'N', 'R', "USC~CutOff 2"},
    {fld::USCCO3, 'N', 'R', "USC~CutOff 3"},
    {fld::USC_W53, 'C', 'L', "USC~W53"},
    {fld::CSOKEY, 'C', 'R', nullptr},
    {fld::AFTERP45, 'L', 'L', nullptr},
    {fld::PT_TxlPay, 'N', 'R', nullptr},
    {fld::PT_TaxPaid, 'N', 'R', nullptr},
    {fld::PT_EEPrsi, 'N', 'R', nullptr},
    {fld::PT_ERPrsi, 'N', 'R', nullptr},
    {fld::PT_USCPaid, 'N', 'R', nullptr},
    {fld::PSeqNum, 'I', 'R', nullptr},
};

// Returns the first caption whose field name matches ignoring case, passing over entries whose
// caption is null. An empty string means no entry in this table supplies one.
std::string CaptionIn(const std::vector<ColDef>& defs, std::string_view name) {
    for (const ColDef& d : defs)
        if (d.label && SameNameIgnoringCase(d.name, name)) return d.label;
    return {};
}

// Searches book 1's own table, then book 3's. GROSS_PAY gives book 1's "Gross Pay", while AUDDATE,
// null in book 1, gives "Audit Date" from book 3. A field found in neither gets an empty caption.
std::string Book1Caption(std::string_view name) {
    std::string c = CaptionIn(kBook1, name);
    return c.empty() ? CaptionIn(kBook3, name) : c;
}

// Keeps the table's order and builds one EnquiryColumn per entry kept. Names are cut to 15
// characters, and captions to 30 after any fallback has supplied them.
std::vector<EnquiryColumn> Columns(const std::vector<ColDef>& defs, bool week53,
                                   std::string (*fallback)(std::string_view)) {
    std::vector<EnquiryColumn> cols;
    for (const ColDef& d : defs) {
        // Without a week-53 payment, the USC_W53 entry is dropped entirely and takes no column
        // index.
        if (!week53 && SameNameIgnoringCase(d.name, fld::USC_W53)) continue;
        EnquiryColumn c;
        c.name = std::string(d.name).substr(0, 15);
        // A null caption calls the fallback with the field name; an empty result leaves the column
        // unlabelled.
        c.label = (d.label ? std::string(d.label) : fallback(d.name)).substr(0, 30);
        c.type = d.type;
        c.align = d.align == 'R' ? EnqAlign::Right : EnqAlign::Left;
        // colIndex counts the columns kept so far, starting from 1. Dropping the week-53 column
        // moves every later index down by one: book 4's NETPAYPER is column 40 with it and 39
        // without.
        c.colIndex = static_cast<int>(cols.size()) + 1;
        cols.push_back(std::move(c));
    }
    return cols;
}

// Used for books whose tables give every caption; a null caption there would come out empty.
std::string NoFallback(std::string_view) {
    return {};
}
// Book 4 uses book 1's chain. GROSS_PAY gives book 1's "Gross Pay". BASICPAY, null in both books 4
// and 1, reaches book 3's "Basic Pay".
std::string Book4Fallback(std::string_view name) {
    return Book1Caption(name);
}
// Looks in book 7 first, then falls back to book 1 and book 3. EMPNAME gives "First Name" from
// book 7. PayNdx, absent from book 7, gives "Index" from book 1.
std::string Book6Fallback(std::string_view name) {
    std::string c = CaptionIn(kBook7, name);
    return c.empty() ? Book1Caption(name) : c;
}

}  // namespace

// Matches against this fixed list ignoring case. EMPNAME, EMPLNAME and EMPDEPT appear under these
// literal names in the book tables above.
bool IsLookupColumn(std::string_view name) {
    for (std::string_view n :
         {"EMPNAME", "EMPLNAME", "EMPDEPT", "EMPEMPLID", "EMPPPSN", "DISPRUNREF", "DSPPRVLINEITEM"})
        if (SameNameIgnoringCase(n, name)) return true;
    return false;
}

// Accepts 1 to 7 and 9; 8 and anything outside 1 to 9 are refused.
bool IsEnquiryBook(int book) {
    return book >= 1 && book <= 9 && book != 8;
}

// An unknown number returns the default-constructed EnquiryBook, with neither number nor columns
// set by this function.
EnquiryBook EnquiryBookOf(int book, bool week53) {
    EnquiryBook b;
    if (!IsEnquiryBook(book)) return b;
    b.number = book;
    // Books 1 to 4 all read the transaction log. Books 2, 3 and 4 narrow it with audType "G", "E"
    // and "P", while book 1 sets no audType.
    switch (book) {
        case 1:
            b.caption = "Audit Trail - All Activity";
            b.table = tbl::TransLog;
            b.code = "U";
            b.description = "Audit Trail";
            // Book 1 resolves its null captions directly through Book1Caption.
            b.columns = Columns(kBook1, week53, &Book1Caption);
            break;
        case 2:
            b.caption = "Audit Trail - General";
            b.table = tbl::TransLog;
            b.audType = "G";
            b.code = "U";
            b.description = "Audit Trail";
            b.columns = Columns(kBook2, week53, &NoFallback);
            break;
        case 3:
            b.caption = "Audit Trail - Employee Details";
            b.table = tbl::TransLog;
            b.audType = "E";
            b.code = "U";
            b.description = "Audit Trail";
            b.columns = Columns(kBook3, week53, &NoFallback);
            break;
        case 4:
            b.caption = "Audit Trail - Payments";
            b.table = tbl::TransLog;
            b.audType = "P";
            b.code = "P";
            b.description = "Audit Trail";
            // Book 4's null captions go through book 1's chain, and its USC_W53 column depends on
            // week53.
            b.columns = Columns(kBook4, week53, &Book4Fallback);
            break;
        case 5:
            b.caption = "Enquiry - Employees";
            b.table = tbl::Employee;
            b.code = "A";
            b.description = "Employees";
            b.columns = Columns(kBook5, week53, &NoFallback);
            break;
        case 6:
            b.caption = "Enquiry - Payments";
            b.table = tbl::Payment;
            // Book 6 is the only book marked printable and the only one that sets neither code nor
            // description.
            b.printable = true;
            // Book 6 also has a USC_W53 column, so its indices shift the same way when week53 is
            // false.
            b.columns = Columns(kBook6, week53, &Book6Fallback);
            break;
        case 7:
            b.caption = "Enquiry - Payroll Submissions";
            b.table = tbl::PrsLines;
            b.code = "S";
            b.description = "Payroll Submissions";
            b.columns = Columns(kBook7, week53, &NoFallback);
            break;
        case 9:
            b.caption = "Enquiry - Expense/Benefit Submissions";
            b.table = tbl::EbsLines;
            b.code = "E";
            b.description = "Expense/Benefit Submissions";
            b.columns = Columns(kBook9, week53, &NoFallback);
            break;
        default:
            break;
    }
    return b;
}

// Gives 'D' 10, 'N' 12 and 'I' 6 whatever the field length. Any other letter uses the field
// length, but never less than 3, so a one-character 'C' or 'L' field gets 3.
int DefaultEnquiryWidth(char type, int fieldLength) {
    switch (type) {
        case 'D':
            return 10;
        case 'N':
            return 12;
        case 'I':
            return 6;
        default:
            return std::max(fieldLength, 3);
    }
}

}  // namespace tv

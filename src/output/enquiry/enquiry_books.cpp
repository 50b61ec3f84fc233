#include "output/enquiry/enquiry_books.h"

#include <algorithm>
#include <map>

#include "data/table_names.h"
#include "platform/values/text.h"

namespace tv {

namespace {

struct ColDef {
    const char* name;
    char type;
    char align;  // 'L' or 'R'
    const char* label;
};

// Captions are given per book; a book that takes a caption from another
// names it with nullptr and a fallback chain finds it.
using Captions = std::map<std::string, std::string>;

const std::vector<ColDef> kBook2 = {
    {"AUDDATE", 'D', 'L', "Audit Date"},       {"AUDTIME", 'N', 'R', "Audit Time"},
    {"AUDACTION", 'C', 'L', "Action"},         {"AUDUSER", 'C', 'L', "User"},
    {"AUDDET1", 'C', 'L', "Detail 1"},         {"AUDDET2", 'C', 'L', "Detail 2"},
    {"AUDCOMPUT", 'C', 'L', "Audit Computer"}, {"REL_VER", 'C', 'L', "Release Version"},
};

const std::vector<ColDef> kBook3 = {
    {"AUDDATE", 'D', 'L', "Audit Date"},
    {"AUDTIME", 'N', 'R', "Audit Time"},
    {"AUDACTION", 'C', 'L', "Action"},
    {"AUDUSER", 'C', 'L', "User"},
    {"EMPNO", 'I', 'R', "Emp No."},
    {"PPSNUM", 'C', 'L', "PPS No"},
    {"Empl_ID", 'C', 'L', "Emp. ID"},
    {"AUDDET1", 'C', 'L', "Detail 1"},
    {"AUDDET2", 'C', 'L', "Detail 2"},
    {"ACUTOFF1", 'N', 'L', "Ann. Cutoff"},
    {"ATAXCREDIT", 'N', 'L', "Ann. Tax Credit"},
    {"TAXBASIS", 'C', 'L', "Tax~Basis"},
    {"EXTFMUSC", 'C', 'L', "Exempt~USC"},
    {"USCRATE1", 'N', 'L', "USC~Rate 1"},
    {"USCRATE2", 'N', 'L', "USC~Rate 2"},
    {"USCRATE3", 'N', 'L', "USC~Rate 3"},
    {"CEASED", 'L', 'L', "Employee Finished"},
    {"BEG_DATE", 'D', 'L', "Cert Start Date"},
    {"END_DATE", 'D', 'L', "Cert End Date"},
    {"WK1_MTH1", 'N', 'R', "Week1/Mth1"},
    {"CERT_DATE", 'D', 'L', "Cert Date"},
    {"LNAME", 'C', 'L', "Last Name"},
    {"FNAME", 'C', 'L', "First Name"},
    {"ADDR1", 'C', 'L', "Address Line 1"},
    {"ADDR2", 'C', 'L', "Address Line 2"},
    {"ADDR3", 'C', 'L', "Address Line 3"},
    {"PREV_PAY", 'N', 'R', "Pay Previous"},
    {"PREV_TAX", 'N', 'R', "Tax Previous"},
    {"AUTON2G", 'L', 'L', "Nett to~Gross"},
    {"DIRECTOR", 'L', 'L', "Director"},
    {"CONTRACT", 'L', 'L', "Contract"},
    {"PAYMETHOD", 'C', 'L', "Pay Method"},
    {"STARTDATE", 'D', 'L', "Start Date"},
    {"DOB", 'D', 'L', "Date of Birth"},
    {"EMERGWK", 'I', 'R', "Emergency~Weeks"},
    {"FINISHDATE", 'D', 'L', "Date Ceased"},
    {"CSO_CATE", 'C', 'L', "CSO Category"},
    {"CSO_TYPE", 'C', 'L', "CSO Type"},
    {"BASICPAY", 'N', 'R', "Basic Pay"},
    {"HRSFACT", 'N', 'L', "Hours Factor"},
    {"AUDCOMPUT", 'C', 'L', "Audit Computer"},
    {"REL_VER", 'C', 'L', "Release Version"},
};

const std::vector<ColDef> kBook5 = {
    {"EMPNO", 'I', 'R', "Emp No."},
    {"RSINO", 'C', 'L', "PPS Number"},
    {"Empl_ID", 'C', 'L', "Emp. ID"},
    {"FNAME", 'C', 'L', "First Name"},
    {"LNAME", 'C', 'L', "Last Name"},
    {"ADDR1", 'C', 'L', "Address Line 1"},
    {"ADDR2", 'C', 'L', "Address Line 2"},
    {"ADDR3", 'C', 'L', "Address Line 3"},
    {"COUNTY", 'C', 'L', "Address Line 4"},
    {"EirCODE", 'C', 'L', "EirCode"},
    {"POSTCODE", 'C', 'L', "Post Code"},
    {"PHONE", 'C', 'L', "Telephone"},
    {"DEPT", 'C', 'L', "Department"},
    {"STARTDATE", 'D', 'R', "Start"},
    {"DOB", 'D', 'R', "Date of~Birth"},
    {"PAYMETHOD", 'C', 'R', "Payment~Method"},
    {"BASICPAY", 'N', 'R', "Basic~Rate"},
    {"HRSFACT", 'N', 'R', "Hrs~Factor"},
    {"TAXBASIS", 'C', 'L', "Tax Status"},
    {"LPT_AMT", 'N', 'R', "LPT Total"},
    {"CSO_TYPE", 'C', 'L', "CSO Type"},
    {"CSO_CATE", 'C', 'L', "CSO~Category"},
    {"DIRECTOR", 'L', 'L', "Director"},
    {"CONTRACT", 'L', 'L', "Contract"},
    {"CEASED", 'L', 'L', "Employee~Finished"},
    {"FINISHDATE", 'D', 'L', "Date~Ceased"},
    {"OLD_PPSN", 'C', 'L', "Old PPSN"},
};

const std::vector<ColDef> kBook7 = {
    {"PR_RunRef", 'C', 'R', "Payrun Ref"},
    {"PR_SubID", 'C', 'R', "Submission ID"},
    {"LineItemID", 'C', 'R', "Line Item ID"},
    {"PrevItemID", 'C', 'R', "Prev Line Item ID"},
    {"ROSStatus", 'C', 'L', "ROS Status"},
    {"SubmitCfm", 'C', 'R', "Status"},
    {"EMPNO", 'I', 'R', "Emp No."},
    {"EMPNAME", 'C', 'L', "First Name"},
    {"EMPLNAME", 'C', 'L', "Last Name"},
    {"PAYDATE", 'D', 'L', "Pay Date"},
    {"WEEKNO", 'I', 'R', "Week~No."},
    {"PAYFREQ", 'C', 'R', "Pay~Freq"},
    {"PerNum", 'I', 'R', "Per.~No."},
    {"PPSNUM", 'C', 'L', "PPS No"},
    {"Empl_ID", 'C', 'L', "Emp. ID"},
    {"PSGROSSPAY", 'N', 'R', "Gross Pay"},
    {"TAXBASIS", 'C', 'R', "Tax Basis"},
    {"TXLPAYPER", 'N', 'L', "Net Taxable~Pay"},
    {"PRSICL1", 'C', 'L', "PRSI~Class 1"},
    {"INSWKS1", 'I', 'R', "Ins~Weeks 1"},
    {"PRSICL2", 'C', 'L', "PRSI~Class 2"},
    {"INSWKS2", 'I', 'R', "Ins~Weeks 2"},
    {"TAXPDPER", 'N', 'R', "Tax Paid or~Refunded"},
    {"EE_PGROSS", 'N', 'R', "EE Gross~ for PRSI"},
    {"EE_RSI", 'N', 'R', "Employee~PRSI"},
    {"ER_PGROSS", 'N', 'R', "ER Gross~ for PRSI"},
    {"ER_RSI", 'N', 'R', "Employer~PRSI"},
    {"LPT_PAID", 'N', 'R', "LPT"},
    {"USC_GROSS", 'N', 'R', "USC Gross"},
    {"USCPAID", 'N', 'R', "USC Paid"},
    {"STARTDATE", 'D', 'R', "Start~Date"},
    {"FINISHDATE", 'D', 'L', "Leave~Date"},
    {"PRSICL3", 'C', 'L', "PRSI~Class 3"},
    {"INSWKS3", 'I', 'R', "Ins~Weeks 3"},
    {"PRSICL4", 'C', 'L', "PRSI~Class 4"},
    {"INSWKS4", 'I', 'R', "Ins~Weeks 4"},
    {"ROSAction", 'C', 'L', "ROS Action"},
    {"ROSDone", 'L', 'L', "ROS Complete"},
    {"ROSInvalid", 'L', 'L', "ROS Invalid"},
    {"ROSWarn", 'L', 'L', "ROS Warning"},
    {"ROSNote", 'C', 'L', "ROS Note"},
};

const std::vector<ColDef> kBook9 = {
    {"EB_RunRef", 'C', 'L', "Payrun Ref"},    {"EB_SubID", 'C', 'L', "Submission ID"},
    {"LineItemID", 'C', 'L', "Line Item ID"}, {"PrevItemID", 'C', 'L', "Prev Line Item ID"},
    {"ROSStatus", 'C', 'L', "ROS Status"},    {"SubmitCfm", 'C', 'R', "Status"},
    {"EMPNO", 'I', 'R', "Emp No."},           {"EMPNAME", 'C', 'L', "First Name"},
    {"EMPLNAME", 'C', 'L', "Last Name"},      {"ExPAYDATE", 'D', 'L', "Pay Date"},
    {"PPSNUM", 'C', 'L', "PPS No"},           {"Empl_ID", 'C', 'L', "Emp. ID"},
    {"EB_CATE", 'C', 'L', "Category"},        {"EB_SUBCATE", 'C', 'L', "Sub Category"},
    {"NumDays", 'I', 'R', "No. Days"},        {"Amount", 'N', 'R', "Amount"},
    {"ROSAction", 'C', 'L', "ROS Action"},    {"ROSDone", 'L', 'L', "ROS Complete"},
    {"ROSInvalid", 'L', 'L', "ROS Invalid"},  {"ROSWarn", 'L', 'L', "ROS Warning"},
    {"ROSNote", 'C', 'L', "ROS Note"},
};

// Book 1: fields with type and alignment; captions from book 3 unless
// given here.
const std::vector<ColDef> kBook1 = {
    {"AUDDATE", 'D', 'L', nullptr},
    {"AUDTIME", 'N', 'R', nullptr},
    {"AUDACTION", 'C', 'L', nullptr},
    {"AUDUSER", 'C', 'L', nullptr},
    {"AUDTYPE", 'C', 'L', "Audit~Type"},
    {"EMPNO", 'I', 'R', nullptr},
    {"PPSNUM", 'C', 'L', nullptr},
    {"Empl_ID", 'C', 'L', nullptr},
    {"AUDDET1", 'C', 'L', nullptr},
    {"AUDDET2", 'C', 'L', nullptr},
    {"ACUTOFF1", 'N', 'R', "Annual~Cutoff"},
    {"ATAXCREDIT", 'N', 'R', "Annual~Tax Credit"},
    {"TAXBASIS", 'C', 'L', nullptr},
    {"BEG_DATE", 'D', 'L', "Cert~Start Date"},
    {"END_DATE", 'D', 'L', "Cert~End Date"},
    {"WK1_MTH1", 'N', 'R', "Week1~Month1"},
    {"CERT_DATE", 'D', 'L', nullptr},
    {"LNAME", 'C', 'L', nullptr},
    {"FNAME", 'C', 'L', nullptr},
    {"ADDR1", 'C', 'L', nullptr},
    {"ADDR2", 'C', 'L', nullptr},
    {"ADDR3", 'C', 'L', nullptr},
    {"PREV_PAY", 'N', 'R', nullptr},
    {"PREV_TAX", 'N', 'R', nullptr},
    {"GROSS_PAY", 'N', 'R', "Gross Pay"},
    {"NonGrPay", 'N', 'R', "Non Gross Pay"},
    {"Taxable", 'N', 'R', "Taxable Pay"},
    {"NONTXPYPER", 'N', 'L', "Non-taxable~Pay"},
    {"WEEKNO", 'I', 'R', "Week~No."},
    {"PAYNDX", 'C', 'L', "Index"},
    {"INCLHOLS", 'L', 'L', "Holiday Pay~Advance"},
    {"HOLPERS", 'I', 'R', "Holiday~Periods"},
    {"NetToGross", 'L', 'L', "Net to Gross"},
    {"CEASED", 'L', 'L', "Employee~Finished"},
    {"DIRECTOR", 'L', 'L', nullptr},
    {"CONTRACT", 'L', 'L', nullptr},
    {"PAYMETHOD", 'C', 'L', "Pay~Method"},
    {"STARTDATE", 'D', 'L', "Start~Date"},
    {"DOB", 'D', 'L', nullptr},
    {"EMERGWK", 'I', 'R', nullptr},
    {"FINISHDATE", 'D', 'L', nullptr},
    {"CSO_CATE", 'C', 'L', nullptr},
    {"CSO_TYPE", 'C', 'L', nullptr},
    {"HRSFACT", 'N', 'L', nullptr},
    {"BIK_AMT", 'N', 'R', "BIK Amount"},
    {"SBR_AMT", 'N', 'R', "Shares~BIK"},
    {"LS_TAX", 'N', 'R', "Taxable~Lump Sum"},
    {"LS_NONTAX", 'N', 'R', "Non-Taxable~Lump Sum"},
    {"DB_NONTAX", 'N', 'R', "Soc Welfare~Non-taxable"},
    {"EEKPSCHQ", 'L', 'L', "Employee~Keep Cheque"},
    {"PAYDATE", 'D', 'L', "Pay Date"},
    {"PAYTYPE", 'C', 'L', "Pay~Interval"},
    {"RPNNum", 'C', 'R', "RPN"},
    {"TAXCREDIT", 'N', 'R', "Tax Credit"},
    {"TAXPDPER", 'N', 'R', "Tax Paid~Period"},
    {"EE_RSI", 'N', 'R', "Employee~PRSI"},
    {"ER_RSI", 'N', 'R', "Employer~PRSI"},
    {"ERPRSIEX", 'L', 'L', "ER PRSA~Exempt PRSI"},
    {"INSWEEKS", 'I', 'R', "Ins.~Weeks"},
    {"PRSICLASS", 'C', 'R', "PRSI~Class"},
    {"AFTERP45", 'L', 'L', "Post~Leaving"},
    {"BASICPAY", 'N', 'R', nullptr},
    {"NETPAYPER", 'N', 'R', "Net Pay"},
    {"ACTPAY", 'N', 'R', "Actual~ Pay"},
    {"CSOKEY", 'C', 'R', "CSO Code"},
    {"PT_TxlPay", 'N', 'R', "PTD Taxable Pay"},
    {"PT_TaxPaid", 'N', 'R', "PTD Tax Paid"},
    {"PT_EEPrsi", 'N', 'R', "PTD EE Prsi"},
    {"PT_ERPrsi", 'N', 'R', "PTD ER Prsi"},
    {"PT_USCPaid", 'N', 'R', "PTD USC Paid"},
    {"PSeqNum", 'I', 'R', "Pay No."},
    {"AUDCOMPUT", 'C', 'L', nullptr},
    {"REL_VER", 'C', 'L', nullptr},
};

// Book 4: captions from book 1 unless given.  The week-53 column goes
// after USCCO3 when a week-53 payment exists.
const std::vector<ColDef> kBook4 = {
    {"AUDDATE", 'D', 'L', nullptr},
    {"AUDTIME", 'N', 'R', nullptr},
    {"AUDACTION", 'C', 'L', nullptr},
    {"AUDUSER", 'C', 'L', nullptr},
    {"EMPNO", 'I', 'R', nullptr},
    {"AUDDET1", 'C', 'L', nullptr},
    {"AUDDET2", 'C', 'L', nullptr},
    {"LineItemID", 'C', 'L', "Line ID"},
    {"WEEKNO", 'I', 'R', "Week No."},
    {"PAYNDX", 'C', 'L', nullptr},
    {"GROSS_PAY", 'N', 'R', nullptr},
    {"NonGrPay", 'N', 'R', nullptr},
    {"NONTXPYPER", 'N', 'R', "Non Tax Pay"},
    {"Taxable", 'N', 'R', nullptr},
    {"NetToGross", 'L', 'L', nullptr},
    {"HOLPERS", 'I', 'R', nullptr},
    {"BIK_AMT", 'N', 'R', nullptr},
    {"SBR_AMT", 'N', 'R', nullptr},
    {"DB_NONTAX", 'N', 'R', nullptr},
    {"EEKPSCHQ", 'L', 'L', nullptr},
    {"PAYDATE", 'D', 'L', nullptr},
    {"PAYTYPE", 'C', 'L', "Pay Interval"},
    {"RPNNum", 'C', 'R', nullptr},
    {"TAXCREDIT", 'N', 'R', nullptr},
    {"TAXPDPER", 'N', 'R', nullptr},
    {"EE_RSI", 'N', 'R', nullptr},
    {"ER_RSI", 'N', 'R', nullptr},
    {"ERPRSIEX", 'L', 'L', nullptr},
    {"INSWEEKS", 'I', 'R', nullptr},
    {"PRSICLASS", 'C', 'R', nullptr},
    {"USCPAID", 'N', 'R', "USC Paid"},
    {"USCRATE1", 'N', 'R', "USC Rate1"},
    {"USCRATE2", 'N', 'R', "USC Rate2"},
    {"USCRATE3", 'N', 'R', "USC Rate3"},
    {"USCRATE4", 'N', 'R', "USC Rate4"},
    {"USCCO1", 'N', 'R', "USC CutOff1"},
    {"USCCO2", 'N', 'R', "USC CutOff2"},
    {"USCCO3", 'N', 'R', "USC CutOff3"},
    {"USC_W53", 'C', 'L', "USC~W53"},
    {"NETPAYPER", 'N', 'R', nullptr},
    {"ACTPAY", 'N', 'R', nullptr},
    {"BASICPAY", 'N', 'R', nullptr},
    {"CSOKEY", 'C', 'R', nullptr},
    {"PT_TxlPay", 'N', 'R', nullptr},
    {"PT_TaxPaid", 'N', 'R', nullptr},
    {"PT_EEPrsi", 'N', 'R', nullptr},
    {"PT_ERPrsi", 'N', 'R', nullptr},
    {"PT_USCPaid", 'N', 'R', nullptr},
    {"AUDCOMPUT", 'C', 'L', nullptr},
    {"REL_VER", 'C', 'L', nullptr},
};

// Book 6: captions from book 7, else book 1, unless given.
const std::vector<ColDef> kBook6 = {
    {"EMPNO", 'I', 'R', nullptr},
    {"EMPNAME", 'C', 'L', nullptr},
    {"EMPLNAME", 'C', 'L', nullptr},
    {"PAYDATE", 'D', 'L', nullptr},
    {"WEEKNO", 'I', 'R', nullptr},
    {"PAYNDX", 'C', 'L', nullptr},
    {"Gross_Pay", 'N', 'R', nullptr},
    {"TxlPayPer", 'N', 'R', nullptr},
    {"NONTXPYPER", 'N', 'R', "Non Taxable~Pay"},
    {"NonGrPay", 'N', 'R', nullptr},
    {"NETPAYPER", 'N', 'R', nullptr},
    {"ActPay", 'N', 'R', "Actual~Pay"},
    {"INSWEEKS", 'I', 'R', nullptr},
    {"PRSICLASS", 'C', 'R', nullptr},
    {"TAXPDPER", 'N', 'R', nullptr},
    {"EE_PGROSS", 'N', 'R', nullptr},
    {"EE_RSI", 'N', 'R', nullptr},
    {"ER_PGROSS", 'N', 'R', nullptr},
    {"ER_RSI", 'N', 'R', nullptr},
    {"RPNNum", 'C', 'R', nullptr},
    {"LineItemID", 'C', 'R', nullptr},
    {"EMPDEPT", 'C', 'L', "Department"},
    {"BIK_AMT", 'N', 'R', nullptr},
    {"MEDINSBIK", 'N', 'R', "Medical Ins~BIK"},
    {"SBR_AMT", 'N', 'R', nullptr},
    {"LS_TAX", 'N', 'R', nullptr},
    {"LS_NONTAX", 'N', 'R', nullptr},
    {"DB_NONTAX", 'N', 'R', nullptr},
    {"EEKPSCHQ", 'L', 'L', nullptr},
    {"PAYTYPE", 'C', 'R', nullptr},
    {"TAXCREDIT", 'N', 'R', nullptr},
    {"TAXBASIS", 'C', 'R', "Tax~Basis"},
    {"PRSA_EE", 'N', 'R', "EE PRSA"},
    {"PRSA_ER", 'N', 'R', "ER PRSA"},
    {"ERPRSIEX", 'L', 'L', nullptr},
    {"LPT_PAID", 'N', 'R', nullptr},
    {"GL_GROSS", 'N', 'R', "USC Gross"},
    {"USCPAID", 'N', 'R', nullptr},
    {"USCRATE1", 'N', 'R', "USC~Rate 1"},
    {"USCRATE2", 'N', 'R', "USC~Rate 2"},
    {"USCRATE3", 'N', 'R', "USC~Rate 3"},
    {"USCRATE4", 'N', 'R', "USC~Rate 4"},
    {"USCCO1", 'N', 'R', "USC~CutOff 1"},
    {"USCCO2", 'N', 'R', "USC~CutOff 2"},
    {"USCCO3", 'N', 'R', "USC~CutOff 3"},
    {"USC_W53", 'C', 'L', "USC~W53"},
    {"CSOKEY", 'C', 'R', nullptr},
    {"AFTERP45", 'L', 'L', nullptr},
    {"PT_TxlPay", 'N', 'R', nullptr},
    {"PT_TaxPaid", 'N', 'R', nullptr},
    {"PT_EEPrsi", 'N', 'R', nullptr},
    {"PT_ERPrsi", 'N', 'R', nullptr},
    {"PT_USCPaid", 'N', 'R', nullptr},
    {"PSeqNum", 'I', 'R', nullptr},
};

std::string CaptionIn(const std::vector<ColDef>& defs, std::string_view name) {
    for (const ColDef& d : defs)
        if (d.label && SameNameIgnoringCase(d.name, name)) return d.label;
    return {};
}

std::string Book1Caption(std::string_view name) {
    std::string c = CaptionIn(kBook1, name);
    return c.empty() ? CaptionIn(kBook3, name) : c;
}

std::vector<EnquiryColumn> Columns(const std::vector<ColDef>& defs, bool week53,
                                   std::string (*fallback)(std::string_view)) {
    std::vector<EnquiryColumn> cols;
    for (const ColDef& d : defs) {
        if (!week53 && SameNameIgnoringCase(d.name, "USC_W53")) continue;
        EnquiryColumn c;
        c.name = std::string(d.name).substr(0, 15);
        c.label = (d.label ? std::string(d.label) : fallback(d.name)).substr(0, 30);
        c.type = d.type;
        c.align = d.align == 'R' ? EnqAlign::Right : EnqAlign::Left;
        c.colIndex = static_cast<int>(cols.size()) + 1;
        cols.push_back(std::move(c));
    }
    return cols;
}

std::string NoFallback(std::string_view) {
    return {};
}
std::string Book4Fallback(std::string_view name) {
    return Book1Caption(name);
}
std::string Book6Fallback(std::string_view name) {
    std::string c = CaptionIn(kBook7, name);
    return c.empty() ? Book1Caption(name) : c;
}

}  // namespace

bool IsLookupColumn(std::string_view name) {
    for (std::string_view n :
         {"EMPNAME", "EMPLNAME", "EMPDEPT", "EMPEMPLID", "EMPPPSN", "DISPRUNREF", "DSPPRVLINEITEM"})
        if (SameNameIgnoringCase(n, name)) return true;
    return false;
}

bool IsEnquiryBook(int book) {
    return book >= 1 && book <= 9 && book != 8;
}

EnquiryBook EnquiryBookOf(int book, bool week53) {
    EnquiryBook b;
    if (!IsEnquiryBook(book)) return b;
    b.number = book;
    switch (book) {
        case 1:
            b.caption = "Audit Trail - All Activity";
            b.table = tbl::TransLog;
            b.code = "U";
            b.description = "Audit Trail";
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
            b.printable = true;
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

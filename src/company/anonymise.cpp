/*
 * Makes an anonymised copy of a company's xBase tables, in which people's names, PPSNs, birth
 * dates, contacts, addresses and bank details are replaced by placeholders while the pay set-up,
 * codes and submission references stay as they were. kFields gives the rule for each rewritten
 * field, and both it and the kKept list of unchanged text fields are exposed as spans. The work is
 * two passes over the catalogue tables sharing one Anonymiser. LearnPeople first gives every
 * person a numbered placeholder and substitute PPSN and collects former values to find in free
 * text; CopyTable then rewrites each table record by record through AnonymiseRecord.
 * PrepareAnonymisedCopy stages the company's files in sibling folders and renames the finished
 * copy into place only when every step has succeeded.
 */
#include "company/anonymise.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "company/backup.h"
#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/table_names.h"
#include "platform/file_names.h"
#include "platform/values/date.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/identifiers.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

using Rule = AnonymisedKind;
using FieldRule = AnonymisedField;

// Placeholder address lines, written in place of any non-blank address line of the company,
// employees, employees' banks, PRSA providers and the audit and submission rows, so one change
// here changes them all in the copy.
constexpr std::string_view kAddr1 = "Address Line 1";
constexpr std::string_view kAddr2 = "Address Line 2";
constexpr std::string_view kAddr3 = "Address Line 3";
constexpr std::string_view kAddr4 = "Address Line 4";
// Placeholder bank and employer identifiers shared by every table that holds the same kind of
// number, so the company record, the submission headers and the audit rows all carry the same
// substitute.
constexpr std::string_view kBic = "IPBSIE2D";
constexpr std::string_view kSortCode = "990620";
constexpr std::string_view kAccountNo = "12345678";
constexpr std::string_view kEmployerNo = "9999999XX";
constexpr std::string_view kTain = "99999X";

// One rule per table and field: Blank clears, Zero writes 0, Text writes the fixed placeholder,
// and the name, PPSN, date, works-number and audit kinds take per-person values from the
// Anonymiser. RulesOf takes the first entry that matches a field, so a second entry for the same
// field would be ignored. A text field with no entry here is treated as free text and scrubbed.
// Entries whose searched flag is off are not collected as former values, so their old contents are
// not cut out of other text.
constexpr FieldRule kFields[] = {
    // The company: its contacts, mail settings, passwords, address and
    // both its bank accounts (the Paypath branch and account number and
    // the SEPA account).
    {tbl::Account, fld::OWNERID, Rule::Text, "99999"},
    {tbl::Account, fld::CONTACTNAM, Rule::Text, kAnonContactName},
    {tbl::Account, fld::SHORTNAME, Rule::Text, kAnonShortName},
    {tbl::Account, fld::SMTP_USRN, Rule::Text, "user_name"},
    {tbl::Account, fld::SMTP_PW, Rule::Blank},
    {tbl::Account, fld::SMTP_EPW, Rule::Blank},
    {tbl::Account, fld::CSO_email, Rule::Text, kAnonEmail},
    {tbl::Account, fld::CSO_Phone, Rule::Text, kAnonPhone},
    {tbl::Account, fld::CSO_CBR, Rule::Text, "XYZ", false},
    {tbl::Account, fld::SMTP_FRM, Rule::Text, kAnonEmail},
    {tbl::Account, fld::PS_SUBJ, Rule::Text, "<Payslip subject>", false},
    {tbl::Account, fld::PS_BODY, Rule::Text, "<Email text>", false},
    {tbl::Account, fld::PS_BCC, Rule::Text, kAnonEmail},
    {tbl::Account, fld::SEPA_OIN, Rule::Text, kAnonEmail},
    {tbl::Account, fld::PASSWORD, Rule::Blank},
    {tbl::Account, fld::COMP_EPW, Rule::Blank},
    {tbl::Account, fld::PWREVENUE, Rule::Blank},
    {tbl::Account, fld::PHONENO, Rule::Text, kAnonPhone},
    {tbl::Account, fld::COMPEMAIL, Rule::Text, kAnonEmail},
    {tbl::Account, fld::ACNAME, Rule::Text, "Account Name"},
    {tbl::Account, fld::BANKCODE, Rule::Text, kSortCode},
    {tbl::Account, fld::ACCODE, Rule::Text, kAccountNo},
    {tbl::Account, fld::BIC, Rule::Text, kBic, false},
    {tbl::Account, fld::IBAN, Rule::Text, kAnonIban},
    {tbl::Account, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::Account, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::Account, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::Account, fld::POSTCODE, Rule::Text, "XX2 YYY4"},
    // The numbers Revenue knows the employer and its agent by, and the
    // mail server, which names the company's domain.
    {tbl::Account, fld::EMPREGNO, Rule::Text, kEmployerNo},
    {tbl::Account, fld::AGTTAIN, Rule::Text, kTain},
    {tbl::Account, fld::SMTP_SRVR, Rule::Text, "smtp.example.ie"},
    // Folders and the certificate's file: their paths hold the name the
    // user logs on with.
    {tbl::Account, fld::BKUPLOC, Rule::Blank},
    {tbl::Account, fld::ROSOUTLOC, Rule::Blank},
    {tbl::Account, fld::ROSINLOC, Rule::Blank},
    {tbl::Account, fld::CSO_LOC, Rule::Blank},
    {tbl::Account, fld::PAYPTHLOC, Rule::Blank},
    {tbl::Account, fld::TS_DLoC, Rule::Blank},
    {tbl::Account, fld::PFX_File, Rule::Blank},

    // The employee record.
    {tbl::Employee, fld::FNAME, Rule::FirstName},
    {tbl::Employee, fld::LNAME, Rule::Surname},
    {tbl::Employee, fld::ACCNAME, Rule::Surname},
    {tbl::Employee, fld::RSINO, Rule::Ppsn},
    {tbl::Employee, fld::OLD_PPSN, Rule::Blank},
    {tbl::Employee, fld::DOB, Rule::BirthDate},
    {tbl::Employee, fld::NEXTREVIEW, Rule::ReviewDate},
    {tbl::Employee, fld::LSTINCDATE, Rule::ReviewDate},
    {tbl::Employee, fld::WORKS_NO, Rule::WorksNo},
    {tbl::Employee, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::Employee, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::Employee, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::Employee, fld::COUNTY, Rule::Text, "Dublin", false},
    {tbl::Employee, fld::EIRCode, Rule::Text, "V94 XXXX"},
    {tbl::Employee, fld::POSTCODE, Rule::Text, "XX2 YYY4"},
    {tbl::Employee, fld::PHONE, Rule::Text, kAnonPhone},
    {tbl::Employee, fld::MOBILE, Rule::Text, kAnonPhone},
    {tbl::Employee, fld::EMAIL_GEN, Rule::Text, kAnonEmail},
    {tbl::Employee, fld::EMAIL_PS, Rule::Text, kAnonEmail},
    {tbl::Employee, fld::NEXTOFKIN, Rule::Text, kAnonKinName},
    {tbl::Employee, fld::STARTSAL, Rule::Zero},
    {tbl::Employee, fld::LSTINCAMT, Rule::Zero},
    {tbl::Employee, fld::CURSAL, Rule::Zero},
    {tbl::Employee, fld::OTHER, Rule::Blank},
    {tbl::Employee, fld::NOTES, Rule::Blank},
    {tbl::Employee, fld::PS_Note, Rule::Text, "Note on payslip"},
    {tbl::Employee, fld::PENTRNUM, Rule::Text, "PB123456", false},
    {tbl::Employee, fld::EPIN_PS, Rule::Blank},
    {tbl::Employee, fld::BANKNAME, Rule::Text, "PTSB", false},
    {tbl::Employee, fld::ACCNO, Rule::Text, kAccountNo},
    {tbl::Employee, fld::SORTCODE, Rule::Text, kSortCode},
    {tbl::Employee, fld::BANKADDR1, Rule::Text, kAddr1},
    {tbl::Employee, fld::BANKADDR2, Rule::Text, kAddr2},
    {tbl::Employee, fld::BANKADDR3, Rule::Text, kAddr3},
    {tbl::Employee, fld::BANKADDR4, Rule::Text, kAddr4},
    {tbl::Employee, fld::PPATHREF, Rule::Text, "Reference"},
    {tbl::Employee, fld::BIC, Rule::Text, kBic, false},
    {tbl::Employee, fld::IBAN, Rule::Text, kAnonIban},

    // The payslip note as each payment keeps it, and the date of birth a
    // PRSA contract was checked against.
    {tbl::Payment, fld::PS_Note, Rule::Text, "Note on payslip"},
    {tbl::PrsaInfo, fld::DOB, Rule::BirthDate},

    // Disciplinary records, holiday comments, reasons for leave.
    {tbl::Discip, fld::DETAILS, Rule::Blank},
    {tbl::Discip, fld::ISSUEDBY, Rule::Text, kAnonContactName},
    {tbl::Discip, fld::APPROVEDBY, Rule::Text, kAnonContactName},
    {tbl::Hols, fld::COMMENTS, Rule::Blank},
    {tbl::Leave, fld::REASON, Rule::Blank},

    // A PRSA provider's contacts.
    {tbl::PrsaProv, fld::ADR1, Rule::Text, kAddr1},
    {tbl::PrsaProv, fld::ADR2, Rule::Text, kAddr2},
    {tbl::PrsaProv, fld::ADR3, Rule::Text, kAddr3},
    {tbl::PrsaProv, fld::ADR4, Rule::Text, kAddr4},
    {tbl::PrsaProv, fld::POSTCODE, Rule::Text, "XX2 YYY4"},
    {tbl::PrsaProv, fld::EMAIL, Rule::Text, kAnonEmail},
    {tbl::PrsaProv, fld::CONTACT, Rule::Text, kAnonContactName},
    {tbl::PrsaProv, fld::PHONE, Rule::Text, kAnonPhone},
    {tbl::PrsaProv, fld::FAX, Rule::Text, kAnonPhone},

    // The audit trail: the employee's details as they were, and who made
    // the row on which computer.
    {tbl::TransLog, fld::FNAME, Rule::FirstName},
    {tbl::TransLog, fld::LNAME, Rule::Surname},
    {tbl::TransLog, fld::PPSNUM, Rule::Ppsn},
    {tbl::TransLog, fld::OLD_PPSN, Rule::Blank},
    {tbl::TransLog, fld::DOB, Rule::BirthDate},
    {tbl::TransLog, fld::WRKS_NUM, Rule::WorksNo},
    {tbl::TransLog, fld::WORKS_NO, Rule::WorksNo},
    {tbl::TransLog, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::TransLog, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::TransLog, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::TransLog, fld::POSTCODE, Rule::Text, "XX2 YYY4"},
    {tbl::TransLog, fld::EMAIL_GEN, Rule::Text, kAnonEmail},
    {tbl::TransLog, fld::EMAIL_PS, Rule::Text, kAnonEmail},
    {tbl::TransLog, fld::PENTRNUM, Rule::Text, "PB123456", false},
    {tbl::TransLog, fld::BIC, Rule::Text, kBic, false},
    {tbl::TransLog, fld::IBAN, Rule::Text, kAnonIban},
    {tbl::TransLog, fld::AUDUSER, Rule::Text, "User", false},
    {tbl::TransLog, fld::AUDCOMPUT, Rule::Text, "Computer", false},
    {tbl::TransLog, fld::AUDDET2, Rule::AuditName},
    {tbl::TransLog, fld::PS_Note, Rule::Text, "Note on payslip"},
    // A rolled-back payment's copy of its rows holds dates of birth.
    {tbl::TransLog, fld::PAYROWS, Rule::Blank},

    // RPNs and the requests for employees without one.
    {tbl::RpnHeader, fld::EMPREGNO, Rule::Text, kEmployerNo},
    {tbl::RpnHeader, fld::AGTTAIN, Rule::Text, kTain},
    {tbl::Rpn, fld::FNAME, Rule::FirstName},
    {tbl::Rpn, fld::LNAME, Rule::Surname},
    {tbl::Rpn, fld::PPSNUM, Rule::Ppsn},
    {tbl::Rpn, fld::OLD_PPSN, Rule::Blank},
    {tbl::NoRpn, fld::PPSNUM, Rule::Ppsn},

    // Submission headers, sent and held: the employer as Revenue knows it.
    {tbl::PrsHead, fld::EMPREGNO, Rule::Text, kEmployerNo},
    {tbl::PrsHead, fld::AGTTAIN, Rule::Text, kTain},
    {tbl::PrsHHold, fld::EMPREGNO, Rule::Text, kEmployerNo},
    {tbl::PrsHHold, fld::AGTTAIN, Rule::Text, kTain},
    {tbl::EbsHead, fld::EMPREGNO, Rule::Text, kEmployerNo},
    {tbl::EbsHead, fld::AGTTAIN, Rule::Text, kTain},

    // Payroll submission lines, sent and held, and expense lines.
    {tbl::PrsLines, fld::FNAME, Rule::FirstName},
    {tbl::PrsLines, fld::LNAME, Rule::Surname},
    {tbl::PrsLines, fld::PPSNUM, Rule::Ppsn},
    {tbl::PrsLines, fld::WORKS_NO, Rule::WorksNo},
    {tbl::PrsLines, fld::DOB, Rule::BirthDate},
    {tbl::PrsLines, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::PrsLines, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::PrsLines, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::PrsLines, fld::COUNTY, Rule::Text, "Dublin", false},
    {tbl::PrsLines, fld::EIRCode, Rule::Text, "V94 XXXX"},
    {tbl::PrsLines, fld::PENTRNUM, Rule::Text, "PB123456", false},
    {tbl::PrsLHold, fld::FNAME, Rule::FirstName},
    {tbl::PrsLHold, fld::LNAME, Rule::Surname},
    {tbl::PrsLHold, fld::PPSNUM, Rule::Ppsn},
    {tbl::PrsLHold, fld::WORKS_NO, Rule::WorksNo},
    {tbl::PrsLHold, fld::DOB, Rule::BirthDate},
    {tbl::PrsLHold, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::PrsLHold, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::PrsLHold, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::PrsLHold, fld::COUNTY, Rule::Text, "Dublin", false},
    {tbl::PrsLHold, fld::EIRCode, Rule::Text, "V94 XXXX"},
    {tbl::PrsLHold, fld::PENTRNUM, Rule::Text, "PB123456", false},
    {tbl::EbsLines, fld::FNAME, Rule::FirstName},
    {tbl::EbsLines, fld::LNAME, Rule::Surname},
    {tbl::EbsLines, fld::PPSNUM, Rule::Ppsn},
    {tbl::EbsLines, fld::WORKS_NO, Rule::WorksNo},
    {tbl::EbsLines, fld::DOB, Rule::BirthDate},
    {tbl::EbsLines, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::EbsLines, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::EbsLines, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::EbsLines, fld::COUNTY, Rule::Text, "Dublin", false},
    {tbl::EbsLines, fld::EIRCode, Rule::Text, "V94 XXXX"},
};

// Why each remaining text field of the company tables is copied as it is.
// Free text among them is still cleared of every personal value met.
constexpr std::string_view kFreeText =
    "free text, cleared of every personal value the copy replaces";
// Reasons attached to kept fields; they are text for whoever lists them and change nothing in the
// copy.
constexpr std::string_view kLedger = "nominal ledger codes of the company's accounts";
constexpr std::string_view kSettings = "a setting of the program, naming no one";
constexpr std::string_view kMark = "the copy's own mark, set to Y";
constexpr std::string_view kEmployerName =
    "the employer's name: support must know whose data it examines (the copy's "
    "own name is marked ANON)";
constexpr std::string_view kPaySettings = "a code of the pay, tax or PRSI treatment";
constexpr std::string_view kPaySetUp =
    "the company's pay set-up: descriptions, codes and classes of pay items";
constexpr std::string_view kOwnLists =
    "a reference to the company's own lists (department, PRSA provider, scheme)";
constexpr std::string_view kEmploymentRefs =
    "the employment's and the RPN's numbers, which identify no one outside the company";
constexpr std::string_view kAloneNamesNoOne = "a title, sex or country alone identifies no one";
constexpr std::string_view kBranchDirectory = "the program's own directory of bank branches";
constexpr std::string_view kAuditCodes = "what the audit row records, and the program's release";
constexpr std::string_view kSubmissionRefs =
    "references of a submission and its lines, which support needs to trace them";
constexpr std::string_view kStamps = "a date stamp, status or release of an exchange";
constexpr std::string_view kRevenueCodes = "Revenue's code and path of a message";
constexpr std::string_view kEmptied = "the copy holds no rows of this table";
constexpr std::string_view kProvider = "a pension provider is a company, not a person";
constexpr std::string_view kReceipt = "Revenue's receipt number of a payment, naming no one";

// Within this file kKept is only returned by KeptTextFields: no step of the copy consults it.
// Whether a field is rewritten, scrubbed or left alone depends only on whether kFields has a rule
// for it and on its type, so adding a field here does not stop it being scrubbed as free text.
constexpr KeptTextField kKept[] = {
    {tbl::Account, fld::CONAME, kEmployerName},
    {tbl::RpnHeader, fld::ER_Name, kEmployerName},
    {tbl::PrsHead, fld::ER_Name, kEmployerName},
    {tbl::EbsHead, fld::ER_Name, kEmployerName},
    {tbl::Account, fld::BANKAC, kLedger},
    {tbl::Account, fld::PAYEAC, kLedger},
    {tbl::Account, fld::PRSIAC, kLedger},
    {tbl::Account, fld::WAGESAC, kLedger},
    {tbl::Account, fld::VOLNO, kSettings},
    {tbl::Account, fld::VERSION, kSettings},
    {tbl::Account, fld::SMTP_PORT, kSettings},
    {tbl::Account, fld::PS_FILE, kSettings},
    {tbl::Account, fld::EMAILOPT, kSettings},
    {tbl::Account, fld::LANGUAGE, kSettings},
    {tbl::Account, fld::PAYS_OPT, kSettings},
    {tbl::Account, fld::USE_SEPA, kSettings},
    {tbl::Account, fld::SEPAFREF, kSettings},
    {tbl::Account, fld::SEPA_ALT, kSettings},
    {tbl::Account, fld::TS_EREF, kSettings},
    {tbl::Account, fld::TS_Name, kSettings},
    {tbl::Account, fld::COMP_ID, kSettings},
    {tbl::Account, fld::LRateCode, kSettings},
    {tbl::Account, fld::ANONDATA, kMark},
    {tbl::ClassHist, fld::CLASS, kPaySetUp},
    {tbl::Depts, fld::DEPARTMENT, kPaySetUp},
    {tbl::EmpHist, fld::PRSICLASS1, kPaySetUp},
    {tbl::EmpHist, fld::PRSICLASS2, kPaySetUp},
    {tbl::EmpHist, fld::PRSICLASS3, kPaySetUp},
    {tbl::EmpHist, fld::PRSICLASS4, kPaySetUp},
    {tbl::EmpHist, fld::PRSICLASS5, kPaySetUp},
    {tbl::Employee, fld::PAYPERIOD, kPaySettings},
    {tbl::Employee, fld::PAYMETHOD, kPaySettings},
    {tbl::Employee, fld::TAXBASIS, kPaySettings},
    {tbl::Employee, fld::AUTORATE, kPaySettings},
    {tbl::Employee, fld::PRSACERTTP, kPaySettings},
    {tbl::Employee, fld::AUTORATE2, kPaySettings},
    {tbl::Employee, fld::CSO_CATE, kPaySettings},
    {tbl::Employee, fld::CSO_TYPE, kPaySettings},
    {tbl::Employee, fld::AUTORATE3, kPaySettings},
    {tbl::Employee, fld::AUTORATE4, kPaySettings},
    {tbl::Employee, fld::NESCODE, kPaySettings},
    {tbl::Employee, fld::AUTORATE5, kPaySettings},
    {tbl::Employee, fld::AUTORATE6, kPaySettings},
    {tbl::Employee, fld::EXTFMUSC, kPaySettings},
    {tbl::Employee, fld::EXL_ORD, kPaySettings},
    {tbl::Employee, fld::EXT_PRSI, kPaySettings},
    {tbl::Employee, fld::USC_W53, kPaySettings},
    {tbl::Employee, fld::PRSIEX_RS, kPaySettings},
    {tbl::Employee, fld::NOT_FLAGS, kPaySettings},
    {tbl::Employee, fld::DIR_TYPE, kPaySettings},
    {tbl::Employee, fld::DEPT, kOwnLists},
    {tbl::Employee, fld::PROVID, kOwnLists},
    {tbl::Employee, fld::PRSASCHEME, kOwnLists},
    {tbl::Employee, fld::EMPL_ID, kEmploymentRefs},
    {tbl::Employee, fld::RPNNum, kEmploymentRefs},
    {tbl::Employee, fld::TITLE, kAloneNamesNoOne},
    {tbl::Employee, fld::SEX, kAloneNamesNoOne},
    {tbl::Employee, fld::CTRYCode, kAloneNamesNoOne},
    {tbl::Gross, fld::DESC, kPaySetUp},
    {tbl::Gross, fld::CSOTYPE, kPaySetUp},
    {tbl::Gross, fld::PayNdx, kPaySetUp},
    {tbl::Gross, fld::ExpCode, kPaySetUp},
    {tbl::Gross, fld::ItemType, kPaySetUp},
    {tbl::Gross, fld::RateCode, kPaySetUp},
    {tbl::P30Data, fld::RECEIPTNO, kReceipt},
    {tbl::Payment, fld::PAYTYPE, kPaySettings},
    {tbl::Payment, fld::PRSICLASS, kPaySettings},
    {tbl::Payment, fld::TAXBASIS, kPaySettings},
    {tbl::Payment, fld::CSOKEY, kPaySettings},
    {tbl::Payment, fld::NESCODE, kPaySettings},
    {tbl::Payment, fld::EXTFMUSC, kPaySettings},
    {tbl::Payment, fld::EXT_PRSI, kPaySettings},
    {tbl::Payment, fld::USC_W53, kPaySettings},
    {tbl::Payment, fld::PayNdx, kPaySettings},
    {tbl::Payment, fld::PRSICL2, kPaySettings},
    {tbl::Payment, fld::PRSICL3, kPaySettings},
    {tbl::Payment, fld::PRSICL4, kPaySettings},
    {tbl::Payment, fld::EXL_ORD, kPaySettings},
    {tbl::Payment, fld::RPNNum, kEmploymentRefs},
    {tbl::Payment, fld::LineItemID, kSubmissionRefs},
    {tbl::Payment, fld::SubmitCfm, kSubmissionRefs},
    {tbl::Rates1, fld::DESC, kPaySetUp},
    {tbl::Rates1, fld::RATETYPE, kPaySetUp},
    {tbl::Rates1, fld::NOMCODE, kPaySetUp},
    {tbl::Rates1, fld::CSOTYPE, kPaySetUp},
    {tbl::Rates1, fld::IMP_MAP1, kPaySetUp},
    {tbl::Rates1, fld::IMP_MAP2, kPaySetUp},
    {tbl::Rates1, fld::ExpCode, kPaySetUp},
    {tbl::Rates1, fld::RateCode, kPaySetUp},
    {tbl::Discip, fld::TYPE, kPaySettings},
    {tbl::Hols, fld::HOLTYPE, kPaySettings},
    {tbl::Hols, fld::PAID, kPaySettings},
    {tbl::Leave, fld::LVTYPE, kPaySettings},
    {tbl::Leave, fld::PAID, kPaySettings},
    {tbl::Weekly, fld::PayNdx, kPaySetUp},
    {tbl::Lookup, fld::DESC, kPaySetUp},
    {tbl::Lookup, fld::TYPE, kPaySetUp},
    {tbl::OldEmpP45, fld::PayNdx, kPaySetUp},
    {tbl::PrsaProv, fld::ID, kProvider},
    {tbl::PrsaProv, fld::PROVNAME, kProvider},
    {tbl::PrsaInfo, fld::SCHEMEREF, kPaySetUp},
    {tbl::PrsaInfo, fld::PROVID, kPaySetUp},
    {tbl::PrsaInfo, fld::PayNdx, kPaySetUp},
    {tbl::PrsaSchem, fld::PROVID, kPaySetUp},
    {tbl::PrsaSchem, fld::SCHEMEREF, kPaySetUp},
    {tbl::Deduction, fld::PENDESC, kPaySetUp},
    {tbl::Deduction, fld::DED1DESC, kPaySetUp},
    {tbl::Deduction, fld::DED2DESC, kPaySetUp},
    {tbl::Deduction, fld::DED3DESC, kPaySetUp},
    {tbl::Deduction, fld::HEALTHDESC, kPaySetUp},
    {tbl::Deduction, fld::RAC_DESC, kPaySetUp},
    {tbl::Deduction, fld::NOMPEN, kPaySetUp},
    {tbl::Deduction, fld::NOMPRSA, kPaySetUp},
    {tbl::Deduction, fld::NOMRAC, kPaySetUp},
    {tbl::Deduction, fld::NOMHLTH, kPaySetUp},
    {tbl::Deduction, fld::NOMPENER, kPaySetUp},
    {tbl::Deduction, fld::NOMPRSAER, kPaySetUp},
    {tbl::Deduction, fld::NOMHLTHER, kPaySetUp},
    {tbl::Deduction, fld::NOMEE1, kPaySetUp},
    {tbl::Deduction, fld::NOMER1, kPaySetUp},
    {tbl::Deduction, fld::NOMEE2, kPaySetUp},
    {tbl::Deduction, fld::NOMER2, kPaySetUp},
    {tbl::Deduction, fld::NOMEE3, kPaySetUp},
    {tbl::Deduction, fld::NOMER3, kPaySetUp},
    {tbl::Deduction, fld::PRD_DESC, kPaySetUp},
    {tbl::Deduction, fld::NOM_PRD, kPaySetUp},
    {tbl::Deduction, fld::NOM_LPT, kPaySetUp},
    {tbl::PayDed, fld::TYPE, kPaySetUp},
    {tbl::PayDed, fld::DESC, kPaySetUp},
    {tbl::PayDed, fld::NOMCODE, kPaySetUp},
    {tbl::PayDed, fld::NOMER, kPaySetUp},
    {tbl::PayDed, fld::PayNdx, kPaySetUp},
    {tbl::TransLog, fld::AUDDET1, kFreeText},
    {tbl::TransLog, fld::AUDACTION, kAuditCodes},
    {tbl::TransLog, fld::AUDTYPE, kAuditCodes},
    {tbl::TransLog, fld::REL_VER, kAuditCodes},
    {tbl::TransLog, fld::PAYMETHOD, kPaySettings},
    {tbl::TransLog, fld::CSO_CATE, kPaySettings},
    {tbl::TransLog, fld::CSO_TYPE, kPaySettings},
    {tbl::TransLog, fld::PAYTYPE, kPaySettings},
    {tbl::TransLog, fld::PRSICLASS, kPaySettings},
    {tbl::TransLog, fld::CSOKEY, kPaySettings},
    {tbl::TransLog, fld::EXTFMUSC, kPaySettings},
    {tbl::TransLog, fld::EXL_ORD, kPaySettings},
    {tbl::TransLog, fld::TAXBASIS, kPaySettings},
    {tbl::TransLog, fld::EXT_PRSI, kPaySettings},
    {tbl::TransLog, fld::USC_W53, kPaySettings},
    {tbl::TransLog, fld::DIR_TYPE, kPaySettings},
    {tbl::TransLog, fld::PayNdx, kPaySettings},
    {tbl::TransLog, fld::NESCODE, kPaySettings},
    {tbl::TransLog, fld::PRSICL2, kPaySettings},
    {tbl::TransLog, fld::PRSICL3, kPaySettings},
    {tbl::TransLog, fld::PRSICL4, kPaySettings},
    {tbl::TransLog, fld::EMPL_ID, kEmploymentRefs},
    {tbl::TransLog, fld::RPNNum, kEmploymentRefs},
    {tbl::TransLog, fld::LineItemID, kSubmissionRefs},
    {tbl::TransLog, fld::SubmitCfm, kSubmissionRefs},
    {tbl::Banks, fld::NSC, kBranchDirectory},
    {tbl::Banks, fld::BIC, kBranchDirectory},
    {tbl::Banks, fld::SEPAR, kBranchDirectory},
    {tbl::Banks, fld::BANK, kBranchDirectory},
    {tbl::Banks, fld::BRANCH, kBranchDirectory},
    {tbl::Banks, fld::BUILDING, kBranchDirectory},
    {tbl::Banks, fld::ST_N_NO, kBranchDirectory},
    {tbl::Banks, fld::CITY, kBranchDirectory},
    {tbl::Banks, fld::POSTCODE, kBranchDirectory},
    {tbl::Banks, fld::COUNTY, kBranchDirectory},
    {tbl::Banks, fld::POBOX, kBranchDirectory},
    {tbl::Banks, fld::TEL, kBranchDirectory},
    {tbl::Banks, fld::FAX, kBranchDirectory},
    {tbl::Banks, fld::EMAIL, kBranchDirectory},
    {tbl::Banks, fld::CURR, kBranchDirectory},
    {tbl::Banks, fld::COUNTRY, kBranchDirectory},
    {tbl::Rpn, fld::Note, kFreeText},
    {tbl::Rpn, fld::RPN_Num, kEmploymentRefs},
    {tbl::Rpn, fld::EMPL_ID, kEmploymentRefs},
    {tbl::Rpn, fld::TAXBASIS, kPaySettings},
    {tbl::Rpn, fld::EXL_ORD, kPaySettings},
    {tbl::Rpn, fld::EXT_PRSI, kPaySettings},
    {tbl::Rpn, fld::PRSICLASS, kPaySettings},
    {tbl::Rpn, fld::EXTFMUSC, kPaySettings},
    {tbl::Rpn, fld::Applied, kPaySettings},
    {tbl::Rpn, fld::SPC, kPaySettings},
    {tbl::RpnHeader, fld::DateStamp, kStamps},
    {tbl::RpnHeader, fld::TaxYear, kStamps},
    {tbl::NoRpn, fld::EMPL_ID, kEmptied},
    {tbl::NoRpn, fld::ReqID, kEmptied},
    {tbl::NoRpn, fld::RPN_Num, kEmptied},
    {tbl::RosErrors, fld::DESC, kFreeText},
    {tbl::RosErrors, fld::MsgType, kRevenueCodes},
    {tbl::RosErrors, fld::Code, kRevenueCodes},
    {tbl::RosErrors, fld::Path, kRevenueCodes},
    {tbl::RosErrors, fld::Msg_Ref, kRevenueCodes},
    {tbl::RosErrors, fld::LineItemID, kSubmissionRefs},
    {tbl::RosErrors, fld::PR_RunRef, kSubmissionRefs},
    {tbl::RosErrors, fld::PR_SubID, kSubmissionRefs},
    {tbl::RosErrors, fld::EB_RunRef, kSubmissionRefs},
    {tbl::RosErrors, fld::EB_SubID, kSubmissionRefs},
    {tbl::PrsHead, fld::PR_SubID, kSubmissionRefs},
    {tbl::PrsHead, fld::PR_RunRef, kSubmissionRefs},
    {tbl::PrsHead, fld::AckID, kSubmissionRefs},
    {tbl::PrsHead, fld::DateStamp, kStamps},
    {tbl::PrsHead, fld::TVY_Ver, kStamps},
    {tbl::PrsHead, fld::AckStatus, kStamps},
    {tbl::PrsHead, fld::Status, kStamps},
    {tbl::PrsLines, fld::ROSNote, kFreeText},
    {tbl::PrsLines, fld::ROSStatus, kFreeText},
    {tbl::PrsLines, fld::PR_SubID, kSubmissionRefs},
    {tbl::PrsLines, fld::LineItemID, kSubmissionRefs},
    {tbl::PrsLines, fld::PrevItemID, kSubmissionRefs},
    {tbl::PrsLines, fld::SubmitCfm, kSubmissionRefs},
    {tbl::PrsLines, fld::ROSAction, kSubmissionRefs},
    {tbl::PrsLines, fld::PR_RunRef, kSubmissionRefs},
    {tbl::PrsLines, fld::EMPL_ID, kEmploymentRefs},
    {tbl::PrsLines, fld::RPNNum, kEmploymentRefs},
    {tbl::PrsLines, fld::CTRYCode, kPaySettings},
    {tbl::PrsLines, fld::PAYFREQ, kPaySettings},
    {tbl::PrsLines, fld::TAXBASIS, kPaySettings},
    {tbl::PrsLines, fld::EXL_ORD, kPaySettings},
    {tbl::PrsLines, fld::EE_PRSI_EX, kPaySettings},
    {tbl::PrsLines, fld::PRSIEX_RS, kPaySettings},
    {tbl::PrsLines, fld::PRSICL1, kPaySettings},
    {tbl::PrsLines, fld::PRSICL2, kPaySettings},
    {tbl::PrsLines, fld::PRSICL3, kPaySettings},
    {tbl::PrsLines, fld::PRSICL4, kPaySettings},
    {tbl::PrsLines, fld::USCStatus, kPaySettings},
    {tbl::PrsLines, fld::DIR_TYPE, kPaySettings},
    {tbl::PrsLines, fld::PayNdx, kPaySettings},
    {tbl::PrsLines, fld::CeaseNt, kPaySettings},
    {tbl::PrsHHold, fld::PR_SubID, kSubmissionRefs},
    {tbl::PrsHHold, fld::PR_RunRef, kSubmissionRefs},
    {tbl::PrsHHold, fld::TVY_Ver, kStamps},
    {tbl::PrsLHold, fld::PR_RunRef, kSubmissionRefs},
    {tbl::PrsLHold, fld::PR_SubID, kSubmissionRefs},
    {tbl::PrsLHold, fld::LineItemID, kSubmissionRefs},
    {tbl::PrsLHold, fld::PrevItemID, kSubmissionRefs},
    {tbl::PrsLHold, fld::EMPL_ID, kEmploymentRefs},
    {tbl::PrsLHold, fld::RPNNum, kEmploymentRefs},
    {tbl::PrsLHold, fld::CTRYCode, kPaySettings},
    {tbl::PrsLHold, fld::PAYFREQ, kPaySettings},
    {tbl::PrsLHold, fld::TAXBASIS, kPaySettings},
    {tbl::PrsLHold, fld::EXL_ORD, kPaySettings},
    {tbl::PrsLHold, fld::EE_PRSI_EX, kPaySettings},
    {tbl::PrsLHold, fld::PRSIEX_RS, kPaySettings},
    {tbl::PrsLHold, fld::PRSICL1, kPaySettings},
    {tbl::PrsLHold, fld::PRSICL2, kPaySettings},
    {tbl::PrsLHold, fld::PRSICL3, kPaySettings},
    {tbl::PrsLHold, fld::PRSICL4, kPaySettings},
    {tbl::PrsLHold, fld::USCStatus, kPaySettings},
    {tbl::PrsLHold, fld::DIR_TYPE, kPaySettings},
    {tbl::PrsLHold, fld::PayNdx, kPaySettings},
    {tbl::PrsLHold, fld::CeaseNt, kPaySettings},
    {tbl::PrsiBd, fld::PayNdx, kPaySetUp},
    {tbl::SubAdj, fld::LineItemID, kSubmissionRefs},
    {tbl::SubAdj, fld::PR_RunRef, kSubmissionRefs},
    {tbl::SubAdj, fld::COMPLETE, kSubmissionRefs},
    {tbl::SubAdj, fld::PRSICL1, kPaySettings},
    {tbl::SubAdj, fld::PRSICL2, kPaySettings},
    {tbl::SubAdj, fld::PRSICL3, kPaySettings},
    {tbl::SubAdj, fld::PRSICL4, kPaySettings},
    {tbl::ExpBenefit, fld::LineItemID, kSubmissionRefs},
    {tbl::ExpBenefit, fld::SubmitCfm, kSubmissionRefs},
    {tbl::ExpBenefit, fld::ExpCode, kPaySetUp},
    {tbl::ExpBenefit, fld::RateCode, kPaySetUp},
    {tbl::ExpBenefit, fld::ExpDESC, kPaySetUp},
    {tbl::EbsHead, fld::EB_SubID, kSubmissionRefs},
    {tbl::EbsHead, fld::EB_RunRef, kSubmissionRefs},
    {tbl::EbsHead, fld::AckID, kSubmissionRefs},
    {tbl::EbsHead, fld::DateStamp, kStamps},
    {tbl::EbsHead, fld::TVY_Ver, kStamps},
    {tbl::EbsHead, fld::AckStatus, kStamps},
    {tbl::EbsHead, fld::Status, kStamps},
    {tbl::EbsLines, fld::ROSNote, kFreeText},
    {tbl::EbsLines, fld::ROSStatus, kFreeText},
    {tbl::EbsLines, fld::EB_SubID, kSubmissionRefs},
    {tbl::EbsLines, fld::EB_RunRef, kSubmissionRefs},
    {tbl::EbsLines, fld::LineItemID, kSubmissionRefs},
    {tbl::EbsLines, fld::PrevItemID, kSubmissionRefs},
    {tbl::EbsLines, fld::SubmitCfm, kSubmissionRefs},
    {tbl::EbsLines, fld::ROSAction, kSubmissionRefs},
    {tbl::EbsLines, fld::EMPL_ID, kEmploymentRefs},
    {tbl::EbsLines, fld::CTRYCode, kPaySettings},
    {tbl::EbsLines, fld::ExpCode, kPaySettings},
    {tbl::EbsLines, fld::EB_CATE, kPaySettings},
    {tbl::EbsLines, fld::EB_SUBCATE, kPaySettings},
    {tbl::EbsLines, fld::RateCode, kPaySettings},
};

// The bank branch directory is the program's own reference data.
bool HoldsPersonalData(std::string_view table) {
    // Only the branch directory is left out; every other catalogue table goes through both passes
    // and through AnonymiseRecord.
    return !SameNameIgnoringCase(table, tbl::Banks);
}

// The rule of each field of a table, by field position (nullptr: free
// text or no text at all).
std::vector<const FieldRule*> RulesOf(std::string_view table,
                                      const std::vector<xbase::FieldInfo>& fields) {
    // Index i of the result matches field i of the table, so callers walk fields and rules side by
    // side; a field with no matching entry stays nullptr and is handled as free text.
    std::vector<const FieldRule*> rules(fields.size(), nullptr);
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (const FieldRule& r : kFields)
            if (SameNameIgnoringCase(r.table, table) &&
                SameNameIgnoringCase(StoredFieldName(r.field), fields[i].name)) {
                // The pointer is into the static kFields, so it stays valid for the whole run; the
                // first match wins and the search for this field stops.
                rules[i] = &r;
                break;
            }
    return rules;
}

// Seven digits with leading zeros: 42 gives "0000042", so every placeholder name and works number
// has the same width and sorts in counter order.
std::string Suffix(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%07d", n);
    return buf;
}

// An employee number as text, however the table stores it.
std::string EmployeeKey(const xbase::Cursor& c) {
    // A table without EMPNO yields an empty key, which PersonKey and RowHasPerson read as no
    // employee number.
    if (!c.hasField(fld::EMPNO)) return {};
    std::string v = TrimBlanks(c.getString(fld::EMPNO));
    // Leading zeros are dropped so that "007" in one table and "7" in another give one key; an
    // all-zero value becomes "0" and a blank one stays empty.
    const auto nz = v.find_first_not_of('0');
    if (nz == std::string::npos) return v.empty() ? v : "0";
    return v.substr(nz);
}

// One person's placeholders: first name and surname are the fixed stems plus the same suffix, and
// the suffix alone serves as the works number.
struct Person {
    std::string suffix;
    std::string firstName;
    std::string surname;
};

// A byte of a word: a letter or digit; a byte of a character beyond ASCII
// (an accented letter in UTF-8) counts as a letter.
bool IsWordByte(char c) {
    // The cast keeps bytes of 0x80 and above from reaching isalnum as negative values, which the C
    // library does not accept.
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || std::isalnum(b) != 0;
}

// A field whose value is a person's name, met in free text as words of
// any length.
bool IsPersonName(const FieldRule& r) {
    // Text rules count as names when their placeholder is one of the name placeholders, so a
    // next-of-kin, contact or short name under four characters is still collected, to be cleared
    // as a whole word.
    return r.kind == Rule::FirstName || r.kind == Rule::Surname ||
           (r.kind == Rule::Text &&
            (r.text == kAnonKinName || r.text == kAnonContactName || r.text == kAnonShortName));
}

// Everything learnt in the first pass.
class Anonymiser {
public:
    // The seeds start both counters, so copies made with different seeds number their placeholders
    // and PPSNs differently.
    explicit Anonymiser(const AnonymiseSeeds& seeds)
        : nextSuffix_(seeds.nameSuffix), nextPpsn_(seeds.ppsnNumber) {}

    // Memoised by key: the first call for a key takes the next suffix and later calls return the
    // same Person, so someone met again in another table keeps one placeholder. The returned
    // reference stays valid as more people are added, since unordered_map does not move its
    // elements when it grows.
    const Person& person(const std::string& key) {
        auto it = people_.find(key);
        if (it != people_.end()) return it->second;
        Person p;
        // Example: with a name seed of 37 the first person gets "0000037" and the next "0000038".
        p.suffix = Suffix(nextSuffix_++);
        p.firstName = std::string(kAnonFirstName) + p.suffix;
        p.surname = std::string(kAnonSurname) + p.suffix;
        return people_.emplace(key, std::move(p)).first->second;
    }
    // A blank former PPSN stays blank and uses no counter value.
    std::string ppsn(std::string_view former) {
        if (TrimBlanks(former).empty()) return {};
        // find comes first so that the counter moves only for a PPSN not seen before; each new one
        // takes the next number, which map turns into the substitute.
        const std::string known = ppsns_.find(former);
        if (!known.empty()) return known;
        return ppsns_.map(former, nextPpsn_++);
    }
    // A personal value to clear from free text.  A value of four or more
    // characters is cleared wherever it stands, inside other words too.  A
    // shorter one is cleared only when it is a person's name ("Ann",
    // "Loy"), and then only as a whole word, so that it takes no letters
    // out of other words ("Annual", "employed"); other short values (an
    // initial of a code, a works number of two digits) would take ordinary
    // words and numbers out of every text.
    void noteFormer(std::string value, bool personName = false) {
        // Values are trimmed and upper-cased so scrub can match them in any case. Length is
        // counted in characters, not bytes, so an accented name of three letters is still a short
        // name.
        value = UpperAscii(TrimBlanks(value));
        if (value.empty()) return;
        if (Utf8ToChars(value).size() >= 4)
            formers_.push_back(std::move(value));
        else if (personName)
            shortNames_.push_back(std::move(value));
    }
    // Must run after the last noteFormer and before the first scrub; LearnPeople calls it at its
    // end.
    void sortFormers() {
        // Longest first, so that a full name goes before the part of it.
        for (auto* list : {&formers_, &shortNames_}) {
            // Longer strings first, equal lengths in byte order; equal strings thus end up
            // adjacent, which is what lets unique drop every duplicate.
            std::sort(list->begin(), list->end(), [](const std::string& a, const std::string& b) {
                return a.size() > b.size() || (a.size() == b.size() && a < b);
            });
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
    }
    // `text` without any personal value met (compared without regard to
    // case).
    std::string scrub(std::string text) const {
        // Each former value is searched in a fresh upper-case copy of the text, so replacements by
        // earlier values are seen by later ones.
        for (const std::string& f : formers_) {
            std::string upper = UpperAscii(text);
            std::size_t at = 0;
            while ((at = upper.find(f, at)) != std::string::npos) {
                text.replace(at, f.size(), kAnonRemovedText);
                // The upper-case copy gets the same replacement so positions found in it keep
                // indexing text; the search resumes past the inserted placeholder, so it is not
                // searched again by this value.
                upper.replace(at, f.size(), kAnonRemovedText);
                at += kAnonRemovedText.size();
            }
        }
        for (const std::string& f : shortNames_) {
            std::string upper = UpperAscii(text);
            std::size_t at = 0;
            while ((at = upper.find(f, at)) != std::string::npos) {
                const std::size_t end = at + f.size();
                // A short name is replaced only with no letter or digit on either side. Example:
                // "ANN" in "ANNUAL LEAVE" is followed by U and skipped by moving one byte on; in
                // "SEEN BY ANN." a full stop follows and it is replaced.
                if ((at > 0 && IsWordByte(upper[at - 1])) ||
                    (end < upper.size() && IsWordByte(upper[end]))) {
                    ++at;
                    continue;
                }
                text.replace(at, f.size(), kAnonRemovedText);
                upper.replace(at, f.size(), kAnonRemovedText);
                at += kAnonRemovedText.size();
            }
        }
        return text;
    }
    // Everyone given a placeholder, including people met only outside the employee file.
    std::size_t people() const { return people_.size(); }

private:
    // Next suffix to give; advanced once per new person.
    int nextSuffix_;
    // Next number for a substitute PPSN; advanced once per new former PPSN.
    std::int64_t nextPpsn_;
    // Keyed by PersonKey's text.
    std::unordered_map<std::string, Person> people_;
    AnonymousPpsnMap ppsns_;
    std::vector<std::string> formers_;     // cleared wherever they stand
    std::vector<std::string> shortNames_;  // cleared as whole words
};

// The person a row belongs to: by employee number, else by the name it
// holds.
std::string PersonKey(const xbase::Cursor& c) {
    // Employee-number keys begin with E and name keys with N, so the two kinds never collide.
    // Example: EMPNO "0012" gives "E12"; a row with no EMPNO, surname S and first name F gives
    // "NS|F". Name keys keep their case, so the same name in another case makes a second person.
    const std::string emp = EmployeeKey(c);
    if (!emp.empty()) return "E" + emp;
    std::string key = "N";
    if (c.hasField(fld::LNAME)) key += TrimBlanks(c.getString(fld::LNAME));
    key += '|';
    if (c.hasField(fld::FNAME)) key += TrimBlanks(c.getString(fld::FNAME));
    return key;
}

// A row names a person when any name or PPSN field it has is non-blank, or it has an employee
// number; set-up rows with none of these get no placeholder.
bool RowHasPerson(const xbase::Cursor& c) {
    for (std::string_view f : {fld::FNAME, fld::LNAME, fld::RSINO, fld::PPSNUM})
        if (c.hasField(f) && !c.isBlank(f)) return true;
    return !EmployeeKey(c).empty();
}

// The year, and so the age within one year, is kept and the day moves to 1 July; a date already on
// 1 July goes to 2 July so that the copy never keeps the real date.
Date MovedBirthDate(Date dob) {
    const Date moved = Date::fromYmd(dob.year(), 7, 1);
    return moved == dob ? Date::fromYmd(dob.year(), 7, 2) : moved;
}

// Pass one: placeholders for every person in employee-number order (the
// employee file first, then anyone else the tables name) and the former
// values to look for in free text.
void LearnPeople(xbase::Database& src, Anonymiser& anon,
                 const std::function<void(std::string_view)>& status) {
    if (src.tableExists(tbl::Employee)) {
        xbase::Cursor emp = src.cursor(tbl::Employee);
        // Deleted rows are read too, since the copy keeps them.
        emp.setShowDeleted(true);
        // Pairs of employee number and record number: sorting them gives placeholders in
        // employee-number order, equal numbers in record order, whatever order the file is stored
        // in.
        std::vector<std::pair<std::int64_t, std::uint32_t>> order;
        for (bool ok = emp.first(); ok; ok = emp.next())
            order.emplace_back(emp.getInt(fld::EMPNO), emp.recNo());
        std::stable_sort(order.begin(), order.end());
        for (const auto& [no, rec] : order) {
            emp.go(rec);
            if (status)
                status("Anonymizing " + TrimBlanks(emp.getString(fld::LNAME)) + " " +
                       TrimBlanks(emp.getString(fld::FNAME)));
            // Employees are registered here first so they get the lowest suffixes and PPSN
            // numbers; the loop below only adds people not yet known.
            anon.person(PersonKey(emp));
            anon.ppsn(emp.getString(fld::RSINO));
        }
    }
    // Every table, the employee file again included, adds anyone new and collects the former
    // values of its searched rule fields.
    for (const CatalogueTable& t : CompanyCatalogue()) {
        if (!src.tableExists(t.name) || !HoldsPersonalData(t.name)) continue;
        xbase::Cursor c = src.cursor(t.name);
        c.setShowDeleted(true);
        const auto& fields = c.table().fields();
        const std::vector<const FieldRule*> rules = RulesOf(t.name, fields);
        for (bool ok = c.first(); ok; ok = c.next()) {
            if (RowHasPerson(c)) anon.person(PersonKey(c));
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const xbase::FieldInfo& f = fields[i];
                const FieldRule* r = rules[i];
                // Only ruled, searched, non-blank fields are collected; fields without a rule are
                // free text, scrubbed in pass two rather than learnt from.
                if (!r || !r->searched || c.isBlank(f.name)) continue;
                // A PPSN is mapped here and then also collected below, so a PPSN written in a note
                // is cleared as well.
                if (r->kind == Rule::Ppsn) anon.ppsn(c.getString(f.name));
                if (r->kind == Rule::BirthDate) {
                    // A birth date is collected both as stored and as toDmy renders it, the two
                    // forms in which it may appear in text.
                    anon.noteFormer(c.getString(f.name));  // CCYYMMDD
                    anon.noteFormer(c.getDate(f.name).toDmy());
                    continue;
                }
                // Amounts and review dates are not collected, so such numbers in free text are
                // kept.
                if (r->kind == Rule::Zero || r->kind == Rule::ReviewDate) continue;
                anon.noteFormer(c.getString(f.name), IsPersonName(*r));
            }
        }
        // Each source table is closed once read; CopyTable opens it again in pass two.
        src.closeTable(t.name);
    }
    anon.sortFormers();
}

// Memo fields go through setMemo, every other type through setString.
void SetText(xbase::Cursor& c, const xbase::FieldInfo& f, std::string_view text) {
    if (f.type == 'M')
        c.setMemo(f.name, text);
    else
        c.setString(f.name, text);
}

// One record of the copy, already holding the source record's values.
void AnonymiseRecord(std::string_view table, xbase::Cursor& c,
                     const std::vector<const FieldRule*>& rules, Anonymiser& anon) {
    // The branch directory's BIC, e-mail and postcode are a bank's, not a
    // person's: it is copied as it is.
    if (!HoldsPersonalData(table)) return;
    // Computed before any field changes: the record still holds the source values here, so
    // PersonKey gives the same key as in pass one and finds the placeholder made there.
    const bool person = RowHasPerson(c);
    const Person* who = person ? &anon.person(PersonKey(c)) : nullptr;
    // An audit row is about a person when its trimmed AUDTYPE is non-blank and found within "E~P"
    // (E or P, for example); only then does AUDDET2 get the full placeholder name.
    const bool employeeAudit =
        c.hasField(fld::AUDTYPE) &&
        std::string_view("E~P").find(TrimBlanks(c.getString(fld::AUDTYPE))) != std::string::npos &&
        !TrimBlanks(c.getString(fld::AUDTYPE)).empty();
    const auto& fields = c.table().fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const xbase::FieldInfo& f = fields[i];
        const FieldRule* r = rules[i];
        const bool blank = c.isBlank(f.name);
        // Only character and memo fields are scrubbed, and the value is written back only when
        // scrub changed it.
        if (!r) {
            // Free text: whatever personal value it holds goes.
            if ((f.type == 'C' || f.type == 'M') && !blank) {
                const std::string was = c.getString(f.name);
                const std::string now = anon.scrub(was);
                if (now != was) SetText(c, f, now);
            }
            continue;
        }
        switch (r->kind) {
            // Zero is written even to a blank field, unlike every other kind.
            case Rule::Zero:
                c.setInt(f.name, 0);
                break;
            case Rule::Blank:
                if (!blank) c.clear(f.name);
                break;
            // The non-blank tests here and below keep empty fields empty, so the copy does not
            // invent an address or name where the source had none.
            case Rule::Text:
                if (!blank) SetText(c, f, r->text);
                break;
            case Rule::FirstName:
                // who is null when the row names no person; the bare stem is written then.
                if (!blank) SetText(c, f, who ? who->firstName : std::string(kAnonFirstName));
                break;
            case Rule::Surname:
                if (!blank) SetText(c, f, who ? who->surname : std::string(kAnonSurname));
                break;
            case Rule::Ppsn:
                if (!blank) SetText(c, f, anon.ppsn(c.getString(f.name)));
                break;
            case Rule::BirthDate:
                if (!blank) c.setDate(f.name, MovedBirthDate(c.getDate(f.name)));
                break;
            case Rule::ReviewDate:
                // Every non-blank review or last-increase date becomes the same fixed date.
                if (!blank) c.setDate(f.name, Date::fromYmd(2025, 1, 1));
                break;

            case Rule::WorksNo:
                // The works number becomes the person's suffix, such as "0000037", or "0" when the
                // row names no person.
                if (!blank) SetText(c, f, who ? who->suffix : std::string("0"));
                break;
            case Rule::AuditName:
                if (blank) break;
                // Other audit rows keep their details with every collected former value cut out.
                if (employeeAudit && who)
                    SetText(c, f, who->firstName + " " + who->surname);
                else
                    SetText(c, f, anon.scrub(c.getString(f.name)));
                break;
        }
    }
    // The company record is marked after the rules have run: CONAME gets the "ANON " prefix once,
    // a name already starting with it is left as is, and ANONDATA becomes Y.
    if (SameNameIgnoringCase(table, tbl::Account)) {
        const std::string name = TrimBlanks(c.getString(fld::CONAME));
        if (!name.starts_with("ANON ")) c.setString(fld::CONAME, "ANON " + name);
        c.setString(fld::ANONDATA, "Y");
    }
}

// Writes one table of the copy afresh.
void CopyTable(xbase::Database& src, xbase::Database& dst, const CatalogueTable& t,
               Anonymiser& anon) {
    // The copy's table takes the source structure, so names, types and order match and copyField
    // by name fills every field.
    const std::vector<xbase::FieldDef> fields = src.readStructure(t.name);
    xbase::CreateOptions opts;
    opts.mode = xbase::OpenMode::Exclusive;
    dst.createTable(t.name, fields, {}, opts);
    xbase::Cursor out = dst.cursor(t.name);
    out.setShowDeleted(true);
    // The copy has no requests outstanding for employees without an RPN.
    if (!SameNameIgnoringCase(t.name, tbl::NoRpn)) {
        xbase::Cursor in = src.cursor(t.name);
        in.setShowDeleted(true);
        const auto& srcFields = in.table().fields();
        // Rules come from the copy's fields, which match the source's since the structure was
        // copied.
        const std::vector<const FieldRule*> rules = RulesOf(t.name, out.table().fields());
        for (bool ok = in.first(); ok; ok = in.next()) {
            // Each row is appended, filled, anonymised and posted; a deleted source row is then
            // deleted in the copy, so record numbers and deleted flags match the source.
            out.append();
            for (const xbase::FieldInfo& f : srcFields) out.copyField(f.name, in, f.name);
            AnonymiseRecord(t.name, out, rules, anon);
            out.post();
            if (in.deleted()) out.deleteRecord();
        }
        src.closeTable(t.name);
    }
    // Indexes are rebuilt once all rows are in, the empty NoRpn table included; a table with no
    // catalogue tags gets none.
    const std::vector<xbase::TagDef> tags = CatalogueTagDefs(t);
    if (!tags.empty()) out.table().reindex(tags);
    dst.closeTable(t.name);
}

// Errors are swallowed: a missing path or one that cannot be removed raises nothing, so cleanup
// after a failure cannot replace the first error.
void RemoveQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

// A sibling in the same parent: for a work folder AON12 and "part" it gives AON12.part, so the
// final rename stays within one folder.
fs::path StagingOf(const fs::path& work, std::string_view what) {
    return work.parent_path() / (work.filename().string() + "." + std::string(what));
}

}  // namespace

// A view of the static table, valid for the life of the program.
std::span<const AnonymisedField> AnonymisedFields() {
    return kFields;
}

std::span<const KeptTextField> KeptTextFields() {
    return kKept;
}

// Fresh seeds on each call: one drawn from 0 to 99 and one from 0 to 999, in the order of
// AnonymiseSeeds' members.
AnonymiseSeeds AnonymiseSeeds::Random() {
    std::random_device rd;
    std::mt19937 gen(rd());
    return {std::uniform_int_distribution<int>(0, 99)(gen),
            std::uniform_int_distribution<int>(0, 999)(gen)};
}

// Former PPSNs are keyed trimmed, so padded and unpadded forms share one substitute; a known one
// ignores counter, and a blank one maps to empty.
std::string AnonymousPpsnMap::map(std::string_view formerPpsn, std::int64_t counter) {
    const std::string key = TrimBlanks(formerPpsn);
    if (key.empty()) return {};
    auto it = map_.find(key);
    if (it != map_.end()) return it->second;
    return map_.emplace(key, PPSNFromNumber(counter)).first->second;
}

// Empty means not mapped yet.
std::string AnonymousPpsnMap::find(std::string_view formerPpsn) const {
    auto it = map_.find(TrimBlanks(formerPpsn));
    return it == map_.end() ? std::string() : it->second;
}

// Example: company number 12 gives yearFolder/AON12.
fs::path AnonymisedCopyFolder(const fs::path& yearFolder, std::string_view companyNo) {
    return yearFolder / ("AON" + std::string(companyNo));
}

AnonymiseResult WriteAnonymisedCopy(const fs::path& source, const fs::path& target,
                                    const AnonymiseSeeds& seeds,
                                    const std::function<void(std::string_view)>& status) {
    std::error_code ec;
    // An existing target is refused before the try block, so a folder already there is never
    // removed by this call.
    if (fs::exists(target, ec))
        throw std::runtime_error("The folder " + target.string() + " already exists.");
    fs::create_directories(target, ec);
    if (ec)
        throw std::runtime_error("The folder " + target.string() +
                                 " cannot be made: " + ec.message());
    // Any failure after the folder is made removes the partly written copy and rethrows the
    // original exception.
    try {
        AnonymiseResult result;
        xbase::Database src(source);
        xbase::Database dst(target);
        Anonymiser anon(seeds);
        // Pass one must finish before any table is written: scrub needs every former value and
        // sorted lists, and employees must get their placeholders first.
        LearnPeople(src, anon, status);
        if (status) status("Anonymizing Company Data");
        for (const CatalogueTable& t : CompanyCatalogue()) {
            if (!src.tableExists(t.name)) continue;
            CopyTable(src, dst, t, anon);
            // Counts catalogue tables present in the source and copied.
            ++result.tables;
        }
        src.closeAll();
        dst.closeAll();
        // Everyone given a placeholder in any table, not only employee-file rows.
        result.employees = static_cast<int>(anon.people());
        return result;
    } catch (...) {
        RemoveQuietly(target);
        throw;
    }
}

fs::path PrepareAnonymisedCopy(const fs::path& companyFolder, const fs::path& yearFolder,
                               std::string_view companyNo, const AnonymiseSeeds& seeds,
                               const std::function<void(std::string_view)>& status) {
    const fs::path work = AnonymisedCopyFolder(yearFolder, companyNo);
    // Clears any earlier copy and both staging folders first, so WriteAnonymisedCopy, which
    // refuses an existing target, finds the .part folder absent.
    RemoveAnonymisedCopy(yearFolder, companyNo);
    // The company's files are read only through a copy in .source; the result is built in .part
    // and renamed to the work folder only when complete, so the work folder never holds a
    // half-made copy.
    const fs::path raw = StagingOf(work, "source");
    const fs::path part = StagingOf(work, "part");
    try {
        std::error_code ec;
        fs::create_directories(raw, ec);
        if (ec) throw std::runtime_error("The folder " + raw.string() + " cannot be made.");
        // Only the catalogue's files, read once; the company's own are never
        // opened by the table engine here.
        for (const std::string& name : CatalogueFilesPresent(companyFolder)) {
            // overwrite_existing lets the copy succeed even if a file was left in .source.
            fs::copy_file(companyFolder / name, raw / name, fs::copy_options::overwrite_existing,
                          ec);
            if (ec)
                throw std::runtime_error("The file " + (companyFolder / name).string() +
                                         " cannot be copied: " + ec.message());
        }
        WriteAnonymisedCopy(raw, part, seeds, status);
        // The raw files, which still hold the real data, are removed before the rename.
        RemoveQuietly(raw);
        fs::rename(part, work, ec);
        if (ec)
            throw std::runtime_error("The anonymised copy cannot be put in place: " + ec.message());
        return work;
    } catch (...) {
        // The old copy was already removed above, so a failure leaves no copy and no staging
        // folder behind.
        RemoveAnonymisedCopy(yearFolder, companyNo);
        throw;
    }
}

// Removes the finished copy and both staging folders; folders that do not exist are passed over
// without error.
void RemoveAnonymisedCopy(const fs::path& yearFolder, std::string_view companyNo) {
    const fs::path work = AnonymisedCopyFolder(yearFolder, companyNo);
    RemoveQuietly(StagingOf(work, "source"));
    RemoveQuietly(StagingOf(work, "part"));
    RemoveQuietly(work);
}

}  // namespace tv

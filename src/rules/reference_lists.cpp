#include "rules/reference_lists.h"

namespace tv {

namespace {

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

const std::array<std::string_view, 32> CountyNames = {
    "Antrim",    "Armagh",    "Carlow",  "Cavan",     "Clare",    "Cork",      "Derry",
    "Donegal",   "Down",      "Dublin",  "Fermanagh", "Galway",   "Kerry",     "Kildare",
    "Kilkenny",  "Laois",     "Leitrim", "Limerick",  "Longford", "Louth",     "Mayo",
    "Meath",     "Monaghan",  "Offaly",  "Roscommon", "Sligo",    "Tipperary", "Tyrone",
    "Waterford", "Westmeath", "Wexford", "Wicklow"};

const std::array<ExpenseCodeName, 9> ExpenseCodeNames = {{
    {"0101", "Travel Vouched"},
    {"0102", "Travel Unvouched"},
    {"0103", "Subsistence Vouched"},
    {"0104", "Subsistence Unvouched"},
    {"0105", "Site Based Employees"},
    {"0106", "Emergency Travel"},
    {"0107", "Eating on Site"},
    {"0200", "Remote Working Allowance"},
    {"0300", "Small Benefit Exemption"},
}};

const std::array<std::string_view, 19> CumulativeFields = {
    "CumNonGP",  "CumNetTxlPay", "CumTaxable", "CumERPSA",  "CumPay",  "CumTax",  "CumActPay",
    "CumEERsi",  "CumERRsi",     "CumTxCrd",   "CumCutOff", "CumRsi",  "CumNett", "CumNonTax",
    "CumGSLevy", "CumDBNtx",     "CUMUSCPaid", "MEDINSBIK", "LPT_PAID"};

const std::array<std::string_view, 12> MonthAbbrevs = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const std::array<std::string_view, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

const std::array<std::string_view, 4> QuarterNames = {"January - March", "April - June",
                                                      "July - September", "October - December"};

const std::array<std::string_view, 4> PensionCertTypes = {
    "No Certificate", "PRSA 1 (Net Pay) Certificate", "PRSA 2 AVC (Net Pay) Certificate",
    "PRSA 1 Certificate"};

const std::array<std::string_view, 7> DeductionTypes = {
    "Health Insurance", "LPT", "Pension", "PRSA", "RAC", "ASC", "Other"};

const std::array<CompanyFileVersion, 33> CompanyFileVersions = {{
    {"ACCOUNT.dbf", ""},  {"CLASSHIST.dbf", ""}, {"DEPTS.dbf", ""},          {"EMPHIST.dbf", ""},
    {"EMPLOYEE.dbf", ""}, {"GROSS.dbf", ""},     {"P30DATA.dbf", ""},        {"PAYMENT.dbf", ""},
    {"RATES1.dbf", ""},   {"TAXCAL.dbf", ""},    {"DISCIP.dbf", ""},         {"HOLS.dbf", ""},
    {"LEAVE.dbf", ""},    {"WEEKLY.dbf", ""},    {"LOOKUP.dbf", ""},         {"OLDEMPP45.dbf", ""},
    {"PRSAPROV.dbf", ""}, {"PRSAINFO.dbf", ""},  {"PRSASCHEM.dbf", ""},      {"DEDUCTION.dbf", ""},
    {"PAYDED.dbf", ""},   {"TRANSLOG.dbf", ""},  {"HOLSUMM.dbf", "13.0015"}, {"BANKS.dbf", ""},
    {"RPN.dbf", ""},      {"RPNHeader.dbf", ""}, {"NoRPN.dbf", ""},          {"ROSErrors.dbf", ""},
    {"PRSHead.dbf", ""},  {"PRSLines.dbf", ""},  {"PRSHHold.dbf", ""},       {"PRSLHold.dbf", ""},
    {"PRSIBD", ""},
}};

std::string_view TaxBasisName(std::string_view code) {
    const char first = code.empty() ? ' ' : AsciiUpper(code.front());
    switch (first) {
        case 'C':
            return "Cumulative";
        case 'E':
            return "Emergency";
        case 'W':
            return "Wk One/Mth One";
        case ' ':
            return " ";
        default:
            return "";
    }
}

}  // namespace tv

#include "rules/global_defines.h"
#include "rules/edition.h"

#include <string>

#include "platform/str_helpers.h"

namespace tv {

namespace {

bool gIrishPayslips = false;
bool gDeveloperMode = false;
int gDefaultPayInterval = 0;
bool gMidYearStartup = false;
int gFormFontSize = 0;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

bool IsInTaxYear(Date date) {
    return !date.isBlank() && date.year() == kTaxYear;
}

}  // namespace

// ---------------------------------------------------------------------------
// Process-wide settings

bool IrishPayslips(std::string_view set) {
    if (!IsBlankText(set)) gIrishPayslips = set == "Y";
    return gIrishPayslips;
}

bool DeveloperMode(std::string_view set) {
    if (set == "Y") gDeveloperMode = true;
    return gDeveloperMode;
}

int DefaultPayInterval(int set) {
    if (set != 0) gDefaultPayInterval = set;
    return gDefaultPayInterval;
}

bool MidYearStartup(int set) {
    if (set != 0) gMidYearStartup = set == 1;
    return gMidYearStartup;
}

int FormFontSize(int set) {
    if (set != 0) gFormFontSize = set;
    return gFormFontSize;
}

// ---------------------------------------------------------------------------
// Constant tables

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

const std::array<EnquiryFieldCaption, 88> EnquiryFieldCaptions = {{
    {"PR_SubID", "Sub~ID", "", 0},
    {"LineItemID", "Line Item ID", "", 0},
    {"PrevItemID", "Prev Line ID", "", 0},
    {"SubmitCfm", "Submit~Status", "", 0},
    {"WEEKNO", "Week", "", 4},
    {"EMPNO", "Emp~No", "", 5},
    {"LNAME", "Last Name", "", 10},
    {"FNAME", "First Name", "", 10},
    {"PPSNUM", "PPSN", "", 10},
    {"RSINO", "PPSN", "", 10},
    {"EMPL_ID", "Employment~ID", "", 0},
    {"ADDR1", "Address Line 1", "", 0},
    {"ADDR2", "Address Line 2", "", 0},
    {"ADDR3", "Address Line 3", "", 0},
    {"COUNTY", "County", "", 0},
    {"EIRCode", "EirCode", "", 0},
    {"CTRYCode", "Ctry~Code", "", 0},
    {"DOB", "Date of~Birth", "", 0},
    {"STARTDATE", "Start~Date", "", 0},
    {"FINISHDATE", "Cease~Date", "", 0},
    {"DIRECTOR", "Dir", "", 0},
    {"SHADOWPR", "Shadow PR", "", 0},
    {"PAYFREQ", "Pay~Freq", "", 0},
    {"NUM_PRDS", "Pay~ASCs", "", 0},
    {"RPNNum", "RPN~Num", "", 0},
    {"PS_TAXCRD", "Tax~Credit", "#,0.00", 0},
    {"PS_STDCO", "Std Rate~Cut Off", "#,0.00", 0},
    {"TAXBASIS", "Tax~Basis", "", 0},
    {"EXL_ORD", "Exl~Ord", "", 0},
    {"PAYDATE", "Pay~Date", "", 0},
    {"PSGROSSPAY", "Gross~Pay", "#,0.00", 0},
    {"TXLPAYPER", "Net Taxable~Pay", "#,0.00", 0},
    {"TAXPDPER", "Income~Tax", "#,0.00", 0},
    {"EE_PGROSS", "EE Pay~for PRSI", "#,0.00", 0},
    {"ER_PGROSS", "ER Pay~for PRSI", "#,0.00", 0},
    {"EE_PRSI_EX", "PRSI~Exempt", "", 0},
    {"PRSIEX_RS", "PRSI Exempt Reason", "", 0},
    {"INSWKS1", "Ins~Wks", "", 0},
    {"PRSICL1", "PRSI~Class", "", 0},
    {"INSWKS2", "Ins~Wks2", "", 0},
    {"PRSICL2", "PRSI~Class2", "", 0},
    {"INSWKS3", "Ins~Wks3", "", 0},
    {"PRSICL3", "PRSI~Class3", "", 0},
    {"INSWKS4", "Ins~Wks4", "", 0},
    {"PRSICL4", "PRSI~Class4", "", 0},
    {"EE_RSI", "EE~PRSI", "#,0.00", 0},
    {"ER_RSI", "ER~PRSI", "#,0.00", 0},
    {"USC_GROSS", "Pay~for USC", "#,0.00", 0},
    {"USCStatus", "USC~Status", "", 0},
    {"USCPAID", "USC", "#,0.00", 0},
    {"LPT_PAID", "LPT", "#,0.00", 0},
    {"MEDINSBIK", "Medical~Ins BIK", "", 0},
    {"SBR_AMT", "Share Based~Remuneration", "#,0.00", 0},
    {"BIK_AMT", "Benefit~in Kind", "#,0.00", 0},
    {"PENTRNUM", "Pension~Tracing No.", "", 0},
    {"ER_Pension", "ER~Pension", "#,0.00", 0},
    {"EE_Pension", "EE~Pension", "#,0.00", 0},
    {"PRSA_EE", "EE~PRSA", "#,0.00", 0},
    {"PRSA_ER", "ER~PRSA", "#,0.00", 0},
    {"RAC_AMT", "RAC", "#,0.00", 0},
    {"ASC_AMT", "ASC", "#,0.00", 0},
    {"ROSAction", "ROS~Action", "", 0},
    {"ROSDone", "ROS~Done", "", 0},
    {"ROSInvalid", "ROS~Invalid", "", 0},
    {"ROSWarn", "ROS~Warning", "", 0},
    {"ROSNote", "ROS Note", "", 0},
    {"ROSStatus", "ROS~Status", "", 0},
    {"WORKS_NO", "External~ID", "", 0},
    {"RPN_SDATE", "Start~Date", "", 0},
    {"RPN_EDATE", "End~Date", "", 0},
    {"PAYE_GROSS", "Gross~Pay", "#,0.00", 0},
    {"TAX_PAID", "Tax~Paid", "#,0.00", 0},
    {"OLD_PPSN", "Old~PPSN", "", 0},
    {"ATAXCREDIT", "Annual~Tax Credit", "", 0},
    {"RPN_NUM", "RPN~No.", "", 0},
    {"ACutoff1", "Std Rate~Cutoff", "#,0.00", 0},
    {"HI_RATE", "High~Rate", "", 4},
    {"STD_RATE", "Std~Rate", "", 4},
    {"PAYNDX", "Pay~Index", "", 5},
    {"PERNUM", "Per.~No.", "", 4},
    {"CessDate", "Ceased~Date", "", 0},
    {"CODE", "Code", "", 0},
    {"PATH", "Data", "", 0},
    {"DESC", "Description", "", 0},
    {"PR_RUNREF", "Run~Reference", "", 0},
    {"MSGTYPE", "Msg~Type", "", 0},
    {"MSG_REF", "Message Ref", "", 0},
    {"RPN_REF", "RPN~Ref", "", 0},
}};

const EnquiryFieldCaption* FindEnquiryFieldCaption(std::string_view field) {
    for (const auto& row : EnquiryFieldCaptions)
        if (SameTextAscii(row.field, field)) return &row;
    return nullptr;
}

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

const std::array<CountryCode, 250> CountryCodes = {{
    {"IRL", "Ireland"},
    {"GBR", "United Kingdom"},
    {"AFG", "Afghanistan"},
    {"ALA", "Aland Islands"},
    {"ALB", "Albania"},
    {"DZA", "Algeria"},
    {"ASM", "American Samoa"},
    {"AND", "Andorra"},
    {"AGO", "Angola"},
    {"AIA", "Anguilla"},
    {"ATA", "Antarctica"},
    {"ATG", "Antigua and Barbuda"},
    {"ARG", "Argentina"},
    {"ARM", "Armenia"},
    {"ABW", "Aruba"},
    {"AUS", "Australia"},
    {"AUT", "Austria"},
    {"AZE", "Azerbaijan"},
    {"BHS", "Bahamas"},
    {"BHR", "Bahrain"},
    {"BGD", "Bangladesh"},
    {"BRB", "Barbados"},
    {"BLR", "Belarus"},
    {"BEL", "Belgium"},
    {"BLZ", "Belize"},
    {"BEN", "Benin"},
    {"BMU", "Bermuda"},
    {"BTN", "Bhutan"},
    {"BOL", "Bolivia Plurinational State of"},
    {"BES", "Bonaire Sint Eustatius and Saba"},
    {"BIH", "Bosnia and Herzegovina"},
    {"BWA", "Botswana"},
    {"BVT", "Bouvet Island"},
    {"BRA", "Brazil"},
    {"IOT", "British Indian Ocean Territory"},
    {"BRN", "Brunei Darussalam"},
    {"BGR", "Bulgaria"},
    {"BFA", "Burkina Faso"},
    {"BDI", "Burundi"},
    {"CPV", "Cabo Verde"},
    {"KHM", "Cambodia"},
    {"CMR", "Cameroon"},
    {"CAN", "Canada"},
    {"CYM", "Cayman Islands"},
    {"CAF", "Central African Republic"},
    {"TCD", "Chad"},
    {"CHL", "Chile"},
    {"CHN", "China"},
    {"CXR", "Christmas Island"},
    {"CCK", "Cocos Keeling Islands"},
    {"COL", "Colombia"},
    {"COM", "Comoros"},
    {"COG", "Congo"},
    {"COD", "Congo The Democratic Republic of the"},
    {"COK", "Cook Islands"},
    {"CRI", "Costa Rica"},
    {"CIV", "Cote d'Ivoire"},
    {"HRV", "Croatia"},
    {"CUB", "Cuba"},
    {"CUW", "Curacao"},
    {"CYP", "Cyprus"},
    {"CZE", "Czechia"},
    {"DNK", "Denmark"},
    {"DJI", "Djibouti"},
    {"DMA", "Dominica"},
    {"DOM", "Dominican Republic"},
    {"ECU", "Ecuador"},
    {"EGY", "Egypt"},
    {"SLV", "El Salvador"},
    {"GNQ", "Equatorial Guinea"},
    {"ERI", "Eritrea"},
    {"EST", "Estonia"},
    {"SWZ", "Eswatini"},
    {"ETH", "Ethiopia"},
    {"FLK", "Falkland Islands Malvinas"},
    {"FRO", "Faroe Islands"},
    {"FJI", "Fiji"},
    {"FIN", "Finland"},
    {"FRA", "France"},
    {"GUF", "French Guiana"},
    {"PYF", "French Polynesia"},
    {"ATF", "French Southern Territories"},
    {"GAB", "Gabon"},
    {"GMB", "Gambia"},
    {"GEO", "Georgia"},
    {"DEU", "Germany"},
    {"GHA", "Ghana"},
    {"GIB", "Gibraltar"},
    {"GRC", "Greece"},
    {"GRL", "Greenland"},
    {"GRD", "Grenada"},
    {"GLP", "Guadeloupe"},
    {"GUM", "Guam"},
    {"GTM", "Guatemala"},
    {"GGY", "Guernsey"},
    {"GIN", "Guinea"},
    {"GNB", "Guinea-Bissau"},
    {"GUY", "Guyana"},
    {"HTI", "Haiti"},
    {"HMD", "Heard Island and McDonald Islands"},
    {"VAT", "Holy See Vatican City State"},
    {"HND", "Honduras"},
    {"HKG", "Hong Kong"},
    {"HUN", "Hungary"},
    {"ISL", "Iceland"},
    {"IND", "India"},
    {"IDN", "Indonesia"},
    {"IRN", "Iran Islamic Republic of"},
    {"IRQ", "Iraq"},
    {"IMN", "Isle of Man"},
    {"ISR", "Israel"},
    {"ITA", "Italy"},
    {"JAM", "Jamaica"},
    {"JPN", "Japan"},
    {"JEY", "Jersey"},
    {"JOR", "Jordan"},
    {"KAZ", "Kazakhstan"},
    {"KEN", "Kenya"},
    {"KIR", "Kiribati"},
    {"PRK", "Korea Democratic People's Republic of"},
    {"KOR", "Korea Republic of"},
    {"XKX", "Kosovo"},
    {"KWT", "Kuwait"},
    {"KGZ", "Kyrgyzstan"},
    {"LAO", "Lao People's Democratic Republic"},
    {"LVA", "Latvia"},
    {"LBN", "Lebanon"},
    {"LSO", "Lesotho"},
    {"LBR", "Liberia"},
    {"LBY", "Libya"},
    {"LIE", "Liechtenstein"},
    {"LTU", "Lithuania"},
    {"LUX", "Luxembourg"},
    {"MAC", "Macao"},
    {"MDG", "Madagascar"},
    {"MWI", "Malawi"},
    {"MYS", "Malaysia"},
    {"MDV", "Maldives"},
    {"MLI", "Mali"},
    {"MLT", "Malta"},
    {"MHL", "Marshall Islands"},
    {"MTQ", "Martinique"},
    {"MRT", "Mauritania"},
    {"MUS", "Mauritius"},
    {"MYT", "Mayotte"},
    {"MEX", "Mexico"},
    {"FSM", "Micronesia Federated States of"},
    {"MDA", "Moldova Republic of"},
    {"MCO", "Monaco"},
    {"MNG", "Mongolia"},
    {"MNE", "Montenegro"},
    {"MSR", "Montserrat"},
    {"MAR", "Morocco"},
    {"MOZ", "Mozambique"},
    {"MMR", "Myanmar"},
    {"NAM", "Namibia"},
    {"NRU", "Nauru"},
    {"NPL", "Nepal"},
    {"NLD", "Netherlands"},
    {"NCL", "New Caledonia"},
    {"NZL", "New Zealand"},
    {"NIC", "Nicaragua"},
    {"NER", "Niger"},
    {"NGA", "Nigeria"},
    {"NIU", "Niue"},
    {"NFK", "Norfolk Island"},
    {"MKD", "North Macedonia"},
    {"MNP", "Northern Mariana Islands"},
    {"NOR", "Norway"},
    {"OMN", "Oman"},
    {"PAK", "Pakistan"},
    {"PLW", "Palau"},
    {"PSE", "Palestine State of"},
    {"PAN", "Panama"},
    {"PNG", "Papua New Guinea"},
    {"PRY", "Paraguay"},
    {"PER", "Peru"},
    {"PHL", "Philippines"},
    {"PCN", "Pitcairn"},
    {"POL", "Poland"},
    {"PRT", "Portugal"},
    {"PRI", "Puerto Rico"},
    {"QAT", "Qatar"},
    {"REU", "Reunion"},
    {"ROU", "Romania"},
    {"RUS", "Russian Federation"},
    {"RWA", "Rwanda"},
    {"BLM", "Saint Barthelemy"},
    {"SHN", "Saint Helena Ascension and Tristan da Cunha"},
    {"KNA", "Saint Kitts and Nevis"},
    {"LCA", "Saint Lucia"},
    {"MAF", "Saint Martin French part"},
    {"SPM", "Saint Pierre and Miquelon"},
    {"VCT", "Saint Vincent and the Grenadines"},
    {"WSM", "Samoa"},
    {"SMR", "San Marino"},
    {"STP", "Sao Tome and Principe"},
    {"SAU", "Saudi Arabia"},
    {"SEN", "Senegal"},
    {"SRB", "Serbia"},
    {"SYC", "Seychelles"},
    {"SLE", "Sierra Leone"},
    {"SGP", "Singapore"},
    {"SXM", "Sint Maarten Dutch part"},
    {"SVK", "Slovakia"},
    {"SVN", "Slovenia"},
    {"SLB", "Solomon Islands"},
    {"SOM", "Somalia"},
    {"ZAF", "South Africa"},
    {"SGS", "South Georgia and the South Sandwich Islands"},
    {"SSD", "South Sudan"},
    {"ESP", "Spain"},
    {"LKA", "Sri Lanka"},
    {"SDN", "Sudan"},
    {"SUR", "Suriname"},
    {"SJM", "Svalbard and Jan Mayen"},
    {"SWE", "Sweden"},
    {"CHE", "Switzerland"},
    {"SYR", "Syrian Arab Republic"},
    {"TWN", "Taiwan Province of China"},
    {"TJK", "Tajikistan"},
    {"TZA", "Tanzania United Republic of"},
    {"THA", "Thailand"},
    {"TLS", "Timor-Leste"},
    {"TGO", "Togo"},
    {"TKL", "Tokelau"},
    {"TON", "Tonga"},
    {"TTO", "Trinidad and Tobago"},
    {"TUN", "Tunisia"},
    {"TUR", "Turkiye"},
    {"TKM", "Turkmenistan"},
    {"TCA", "Turks and Caicos Islands"},
    {"TUV", "Tuvalu"},
    {"UGA", "Uganda"},
    {"UKR", "Ukraine"},
    {"ARE", "United Arab Emirates"},
    {"USA", "United States"},
    {"UMI", "United States Minor Outlying Islands"},
    {"URY", "Uruguay"},
    {"UZB", "Uzbekistan"},
    {"VUT", "Vanuatu"},
    {"VEN", "Venezuela Bolivarian Republic of"},
    {"VNM", "Viet Nam"},
    {"VGB", "Virgin Islands British"},
    {"VIR", "Virgin Islands US"},
    {"WLF", "Wallis and Futuna"},
    {"ESH", "Western Sahara"},
    {"YEM", "Yemen"},
    {"ZMB", "Zambia"},
    {"ZWE", "Zimbabwe"},
}};

const std::array<MonthWeekSpan, 12> MonthWeeks = {{
    {1, 5, 5},
    {6, 9, 4},
    {10, 13, 4},
    {14, 18, 5},
    {19, 22, 4},
    {23, 26, 4},
    {27, 31, 5},
    {32, 35, 4},
    {36, 39, 4},
    {40, 44, 5},
    {45, 48, 4},
    {49, 52, 4},
}};

const std::array<PayslipCaption, 50> PayslipCaptions = {{
    {1, "Actual Pay", "Pá tirim"},
    {2, "Amt", "Méid"},
    {3, "Basis", "Bunús"},
    {4, "Cum Tax", "Cáin charnach"},
    {5, "Cum Tax Credit", "Cr. cháin charnach"},
    {6, "Current Period", "Tréimhse Reatha"},
    {7, "Cut-off", "Gearradh amach"},
    {8, "Deds.", "Aisbhaintí"},
    {9, "Department", "Roinn"},
    {10, "Description", "Cur síos"},
    {11, "Employer Registered No", "Uimh. Chlár. an Fhostóra"},
    {12, "Ended", "Críochnaithe"},
    {13, "First Name", "Ainm"},
    {14, "Fortnight", "Coicíos"},
    {15, "Gross", "Comhlán"},
    {16, "Gross Pay", "Pá comhláin"},
    {17, "Includes holiday pay", "Pá saoire san áireamh"},
    {18, "Last Name", "Sloinne"},
    {19, "Month", "Mí"},
    {20, "Name", "Ainm"},
    {21, "Net Pay", "Pá iomlán"},
    {22, "Other Deductions", "Lagh. Neamh-statúideacha"},
    {23, "Non Taxable", "Neamh-Incháinithe"},
    {24, "Pay Details", "Sonruithe Phá"},
    {25, "Pay Summary", "Achoimre Phá"},
    {26, "Income Tax", "Cáin Ioncaim"},
    {27, "Tax PRSI USC", "Cánach PIÁS USC"},
    {28, "PPS No", "D'uimhir PSP"},
    {29, "PRSI Class", "Aicme ÁSPC"},
    {30, "PRSI EE", "ÁSPC an Fhostaí"},
    {31, "PRSI ER", "ÁSPC an Fhostóra"},
    {32, "PRSI Tot", "Iomlán an ÁSPC"},
    {33, "Rate", "Ráta"},
    {34, "Tax Credit", "Creidiúint Cánach"},
    {35, "Unit", "Aonad"},
    {36, "Week", "Seachtain"},
    {37, "Week No", "Seachtain Uimh"},
    {38, "Year to Date Totals", "Iomlán go dtí seo i mbliana"},
    {39, "USC", "USC"},
    {40, "USC Total", "Iomlán an USC"},
    {41, "USC", "USC"},
    {42, "Date", "Dáta"},
    {43, "No", "Uimh"},
    {44, "Current Payment/Period", "Íocaíocht/Tréimhse Reatha"},
    {45, "Taxable", "Incháinithe"},
    {46, "Gross Pay Taxable", "Pá comhláin incháinithe"},
    {47, "Taxable Pay", "Pá incháinithe"},
    {48, "Net Taxable", "Glan incháinithe"},
    {49, "Total Pay", "Pá iomlán"},
    {50, "Non Gross", "Neamh iomlán"},
}};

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

char PPSNCheckLetter(int remainder) {
    int r = remainder % 23;
    if (r < 0) r += 23;
    return PPSNCheckLetters[static_cast<std::size_t>(r)];
}

// ---------------------------------------------------------------------------
// Tax calendar

int DateToTaxWeek(Date date) {
    if (!IsInTaxYear(date)) return 1;
    return (date.dayOfYear() + 6) / 7;
}

int WeekToFortnight(int week) {
    return week % 2 != 0 ? (week + 1) / 2 : week / 2;
}

int FortnightOfDate(Date date) {
    return WeekToFortnight(DateToTaxWeek(date));
}

int FortnightEndWeek(int week) {
    if (week % 2 != 0 && week <= 52) return week + 1;
    return week;
}

int FirstWeekOfMonth(int month) {
    return month >= 1 && month <= 12 ? MonthWeeks[static_cast<std::size_t>(month - 1)].firstWeek
                                     : 0;
}

int LastWeekOfMonth(int month) {
    return month >= 1 && month <= 12 ? MonthWeeks[static_cast<std::size_t>(month - 1)].lastWeek : 0;
}

int WeeksInMonth(int month) {
    return month >= 1 && month <= 12 ? MonthWeeks[static_cast<std::size_t>(month - 1)].weeks : 0;
}

Date TaxMonthStart(int month) {
    if (month < 1 || month > 12) month = 1;
    return Date::fromYmd(kTaxYear, month, 1);
}

Date TaxMonthEnd(int month) {
    if (month < 1 || month > 12) month = 1;
    return Date::fromYmd(kTaxYear, month, Date::daysInMonth(kTaxYear, month));
}

int PeriodNoForFreq(int week, int month, std::string_view frequency) {
    if (frequency == "W") return week;
    if (frequency == "F") return WeekToFortnight(week);
    if (frequency == "M") return month;
    return 0;
}

// ---------------------------------------------------------------------------
// Rules

bool IsValidPRSIClass(std::string_view prsiClass) {
    const std::string code = TrimBlanks(prsiClass);
    if (code.empty() || code.find('~') != std::string_view::npos) return false;
    if (code.size() == 1 && code != "M") return false;
    // Whole entries of the list only: "A" must not match inside "AX~".
    std::string_view list = PRSIClassList;
    while (!list.empty()) {
        const auto end = list.find('~');
        if (list.substr(0, end) == code) return true;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return false;
}

bool IsValidPPSN(std::string_view ppsn) {
    if (ppsn.size() <= 7) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        if (!IsDigit(ppsn[i])) return false;
        sum += static_cast<int>(8 - i) * (ppsn[i] - '0');
    }
    int suffixValue = 0;
    if (ppsn.size() == 9) {
        const char c = ppsn[8];
        if (c == 'H') return false;
        // The old suffixes "T" (among A-V), "X" and "W" weigh nothing, as
        // does any other character.
        if (c == 'T')
            suffixValue = 0;
        else if (c >= 'A' && c <= 'V')
            suffixValue = c - 'A' + 1;
        else if (c == 'Z')
            suffixValue = 1;
    }
    sum += 9 * suffixValue;
    return ppsn[7] == PPSNCheckLetter(sum % 23);
}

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

bool IsPlausibleEmail(std::string_view address, bool /*fromEditForm*/) {
    if (IsBlankText(address)) return true;
    if (address.find('@') == std::string_view::npos) return false;
    for (char c : address)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return false;
    return true;
}

bool IsEmpRegNoFormat(std::string_view regNo) {
    if (regNo.size() < 8) return false;
    for (std::size_t i = 0; i < 7; ++i)
        if (!IsDigit(regNo[i])) return false;
    return IsUpperLetter(regNo[7]);
}

namespace {
bool Before2025(Date payDate) {
    return payDate.isBlank() || payDate < Date::fromYmd(2025, 1, 1);
}
}  // namespace

int EmployerPRSILowLimitWeekly(Date payDate) {
    return Before2025(payDate) ? 496 : 527;
}
int EmployerPRSILowLimitFortnightly(Date payDate) {
    return Before2025(payDate) ? 992 : 1054;
}
int EmployerPRSILowLimitMonthly(Date payDate) {
    return Before2025(payDate) ? 2149 : 2284;
}

}  // namespace tv

#pragma once
// Shared definitions of the program: the constant tables many units read
// (counties, countries, payslip captions, grid captions...), the small
// rules that go with them (PRSI classes, PPSN check letter, registration
// number format), the tax-calendar arithmetic of the tax year 2025 and a
// handful of process-wide settings that start-up and company opening set.
//
// Everything here is plain data and pure functions; the only state is the
// process-wide settings, which are never saved.

#include <array>
#include <string_view>

#include "platform/values/date.h"

namespace tv {

// ---------------------------------------------------------------------------
// Process-wide settings.  Each routine returns the current value after
// optionally changing it; the "read only" argument is the default.

// Bilingual (English and Irish) payslips.  A non-blank argument sets the
// setting: true for "Y", false for anything else; a blank one only reads.
bool IrishPayslips(std::string_view set = {});
// Developer mode: "Y" switches it on (it is never switched off); anything
// else only reads.
bool DeveloperMode(std::string_view set = {});
// Preselected pay interval: 1 weekly, 2 fortnightly, 3 monthly, 0 none.
// A non-zero argument sets it; 0 only reads.
int DefaultPayInterval(int set = 0);
// Whether the open company allows mid-year start-up entries: 1 sets true,
// any other non-zero value sets false, 0 only reads.
bool MidYearStartup(int set = 0);
// Font size of the main window and main forms; a non-zero argument sets
// it, 0 only reads.
int FormFontSize(int set = 0);

// ---------------------------------------------------------------------------
// Constant tables.

extern const std::array<std::string_view, 32> CountyNames;

struct ExpenseCodeName {
    std::string_view code;
    std::string_view name;
};
extern const std::array<ExpenseCodeName, 9> ExpenseCodeNames;

// Captions of grid columns by field name.  "~" in a caption is a line
// break in the column title; an empty format means none, width 0 means
// the grid's default width.
struct EnquiryFieldCaption {
    std::string_view field;
    std::string_view caption;
    std::string_view format;
    int width;
};
extern const std::array<EnquiryFieldCaption, 88> EnquiryFieldCaptions;
// The row for a field name, matched without regard to case (xBase field
// names are case-insensitive); nullptr when the field has no row.
const EnquiryFieldCaption* FindEnquiryFieldCaption(std::string_view field);

// EMPLOYEE year-to-date fields that are reset or carried together.
extern const std::array<std::string_view, 19> CumulativeFields;

// MonthAbbrevs[0] is "Jan"; DayNames[0] is "Sunday" (day of week 1, as
// Date::dayOfWeek counts); QuarterNames[0] is "January - March".
extern const std::array<std::string_view, 12> MonthAbbrevs;
extern const std::array<std::string_view, 7> DayNames;
extern const std::array<std::string_view, 4> QuarterNames;

// ISO 3166-1 alpha-3 codes with English short names (plain ASCII, without
// the standard's punctuation).  Ireland and the United Kingdom come first,
// then every other country in alphabetical order of name.
struct CountryCode {
    std::string_view code;
    std::string_view name;
};
extern const std::array<CountryCode, 250> CountryCodes;

// First and last tax week of each tax month and its number of weeks;
// MonthWeeks[0] is January.
struct MonthWeekSpan {
    int firstWeek;
    int lastWeek;
    int weeks;
};
extern const std::array<MonthWeekSpan, 12> MonthWeeks;

// Payslip captions in English and Irish (UTF-8), numbered 1 to 50;
// PayslipCaptions[n - 1] has number n.
struct PayslipCaption {
    int number;
    std::string_view english;
    std::string_view irish;
};
extern const std::array<PayslipCaption, 50> PayslipCaptions;

extern const std::array<std::string_view, 4> PensionCertTypes;
extern const std::array<std::string_view, 7> DeductionTypes;

// The older company table set with the data version that introduced each
// file (blank when it was there from the start).  Kept for reference; the
// table catalogue is the structure in use.
struct CompanyFileVersion {
    std::string_view fileName;
    std::string_view dataVersion;
};
extern const std::array<CompanyFileVersion, 33> CompanyFileVersions;

// The valid PRSI classes, each followed by "~".
inline constexpr std::string_view PRSIClassList = "AX~A0~A1~A8~A9~J0~S0~S1~M~J1~AL~";

// PPSN check letters by remainder modulo 23: 0 gives "W", 1 to 22 "A" to "V".
inline constexpr std::string_view PPSNCheckLetters = "WABCDEFGHIJKLMNOPQRSTUV";
// The check letter for a remainder 0..22 (taken modulo 23 otherwise).
char PPSNCheckLetter(int remainder);

// ---------------------------------------------------------------------------
// Tax calendar of 2025: weeks 1 to 53 from 1 January, fortnights 1 to 27,
// calendar months.

// ceil(day of year / 7) for a date in 2025 (31 December is week 53); any
// other date, or a blank one, gives 1.
int DateToTaxWeek(Date date);
// Weeks 1 and 2 are fortnight 1, ..., week 53 is fortnight 27.
int WeekToFortnight(int week);
int FortnightOfDate(Date date);
// The closing (even) week of a week's fortnight: odd weeks up to 52 give
// week + 1, others themselves (week 53 stays 53).
int FortnightEndWeek(int week);
// From MonthWeeks; 0 for a month outside 1 to 12.
int FirstWeekOfMonth(int month);
int LastWeekOfMonth(int month);
int WeeksInMonth(int month);
// First and last day of a month of 2025; a month outside 1 to 12 counts
// as January.
Date TaxMonthStart(int month);
Date TaxMonthEnd(int month);
// The period number of a run: "W" the week, "F" the fortnight of the week,
// "M" the month, any other frequency 0.
int PeriodNoForFreq(int week, int month, std::string_view frequency);

// ---------------------------------------------------------------------------
// Rules.

// The text trimmed of blanks is one of the PRSI classes (case-sensitive).
bool IsValidPRSIClass(std::string_view prsiClass);
// Seven digits, the modulus-23 check letter and an optional ninth
// character that takes part in the check; a ninth "H" is refused.
bool IsValidPPSN(std::string_view ppsn);
// "Cumulative", "Emergency", "Wk One/Mth One" for C, E, W (first character,
// any case), " " for a blank code, "" for anything else.
std::string_view TaxBasisName(std::string_view code);
// A blank address passes; otherwise it needs an "@" and no blank.  The
// flag (edit forms pass true) does not change the answer.
bool IsPlausibleEmail(std::string_view address, bool fromEditForm);
// At least 8 characters: seven digits then a letter A to Z.
bool IsEmpRegNoFormat(std::string_view regNo);
// Earnings limits (whole euro) for the employer's lower PRSI rate by pay
// date: 496/992/2149 before 2025, 527/1054/2284 from 1 January 2025.  A
// blank date counts as before 2025.
int EmployerPRSILowLimitWeekly(Date payDate);
int EmployerPRSILowLimitFortnightly(Date payDate);
int EmployerPRSILowLimitMonthly(Date payDate);

}  // namespace tv

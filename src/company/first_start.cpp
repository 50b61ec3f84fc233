/*
 * Prepares a year's data folder at start. EnsureYearFolder first checks that the folder can take
 * new files, then creates the working folders and clears what stopped demo builds and company
 * deletions left behind. Next it builds or completes the template company, and, when that succeeds
 * and the demo slot has no company record, builds the demonstration company from the template's
 * files. Every item made is recorded in FirstStartResult.created and every failure in problems.
 * EnsureDataRoot turns the problems into one warning.
 */
#include "company/first_start.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>

#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/company_action.h"
#include "data/company_lock.h"
#include "data/data_root.h"
#include "data/null_init.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "platform/file_names.h"
#include "platform/folder_tree.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "platform/zip_archive.h"
#include "rules/edition.h"
#include "rules/iban_sepa.h"
#include "rules/identifiers.h"
#include "rules/tax_calendar.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

// A demo staging folder name starts with this, and RemoveLeftoverStaging removes any directory
// starting with it. Starting with a dot also makes the folder hidden by IsHiddenName.
constexpr std::string_view kDemoStagingPrefix = ".demo_";

// The date a new company's revenue-service dates start from: the next RPN
// look-up and the submission checks ask for everything since then.
Date NewCompanyRevenueDate() {
    return Date::fromYmd(2024, 11, 1);
}

// ---- The bank list ------------------------------------------------------------
//
// The Irish banks of the BIC table.  Irish national sort codes are
// allocated in ranges per bank (90 Bank of Ireland, 93 AIB, 95 Danske,
// 98 Ulster Bank, 99 smaller banks and agency accounts, ...); the codes
// below are single indicative examples inside each bank's range, not a
// branch directory, and a bank whose range is not publicly known has none.
const std::vector<IrishBankRow> kIrishBanks = {
    {"931152", "AIBKIE2D", "Dublin", "Dublin"}, {"900017", "BOFIIE2D", "Dublin", "Dublin"},
    {"990601", "IPBSIE2D", "Dublin", "Dublin"}, {"950103", "DABAIE2D", "Dublin", "Dublin"},
    {"985010", "ULSBIE2D", "Dublin", "Dublin"}, {"993309", "EBSIIE2DSDD", "Dublin", "Dublin"},
    {"", "SLTDIE2M", "Dublin", "Dublin"},       {"", "ACCBIE2D", "Dublin", "Dublin"},
    {"", "BARCIE2D", "Dublin", "Dublin"},       {"", "BNPAIE2D", "Dublin", "Dublin"},
    {"", "BOFAIE3X", "Dublin", "Dublin"},       {"", "BOSIIE2D", "Dublin", "Dublin"},
    {"990051", "CITIIE2X", "Dublin", "Dublin"}, {"", "CPAYIE2D", "Dublin", "Dublin"},
    {"", "HSBCIE2D", "Dublin", "Dublin"},       {"", "ICONIE2D", "Dublin", "Dublin"},
    {"", "INGBIE2DICM", "Dublin", "Dublin"},    {"", "RABIIE2D", "Dublin", "Dublin"},
    {"920501", "IRCEIE2D", "Dublin", "Dublin"}, {"", "ABNAIE2D", "Dublin", "Dublin"},
    {"", "BCUOIE21", "Ballinasloe", "Galway"},  {"", "CSRNIE21", "Castlebar", "Mayo"},
    {"", "CLEUIE21", "Clonmel", "Tipperary"},   {"", "DURUIE21", "Dundrum", "Dublin"},
    {"", "HSSRIE21", "Dublin", "Dublin"},       {"", "NACUIE21", "Naas", "Kildare"},
    {"", "CKCUIE21", "Kells", "Meath"},         {"", "PGCUIE21", "Dublin", "Dublin"},
    {"", "TURUIE21", "Tullamore", "Offaly"},
};

// ---- The demonstration company ------------------------------------------------

constexpr std::string_view kDemoCompanyName = "Tallyvane Demo Bakery Ltd";
// A test employer number (nine characters, "8" first, "H" last): the
// revenue service's test environment is the only one it can reach.
constexpr std::string_view kDemoEmpRegNo = "8123456CH";
// Used as the company's COMP_ID and as the start of every demo employee's EMPL_ID, giving "TV01".
constexpr std::string_view kDemoCompanyPrefix = "TV";

struct DemoRate {
    int ref;
    std::string_view desc;
    std::string_view rate;
    std::string_view csoType;
    std::string_view rateCode;
};
// The last rate's code becomes the company's LRateCode; the first rate's description becomes each
// employee's AUTORATE.
const DemoRate kDemoRates[] = {
    {1, "Basic Pay", "1", "R", "0001"},
    {2, "Overtime", "1.5", "O", "0002"},
};

struct DemoEmployee {
    int empNo;
    std::string_view title;
    std::string_view firstName;
    std::string_view lastName;
    std::string_view sex;
    Date dob;
    Date start;
    std::string_view payPeriod;  // "W", "F", "M"
    std::string_view basicPay;   // per period
    std::string_view hoursFactor;
    std::string_view taxCredit;  // annual
    std::string_view cutOff;     // annual standard-rate cut-off
    std::string_view addr1, addr2, county;
    // ppsnNumber and ppsnSecondLetter go to DemoPPSN; sortCode, accountNo and bic go to MakeIBAN
    // for the employee's IBAN.
    std::int64_t ppsnNumber;
    char ppsnSecondLetter;  // 0: an eight-character PPSN
    std::string_view sortCode, accountNo, bic;
    std::string_view email;
};

// Fictional people.  Credits and cut-offs of 2025: 4,000 and 44,000 for a
// single PAYE worker, 5,900 and 48,000 with the single person child carer
// credit, 6,000 and 53,000 married with one income, 7,950 with the home
// carer credit as well.
const DemoEmployee kDemoEmployees[] = {
    {1,
     "Mr",
     "Seán",
     "Ó Súilleabháin",
     "M",
     Date::fromYmd(1988, 3, 14),
     Date::fromYmd(2019, 6, 4),
     "W",
     "780",
     "39",
     "4000",
     "44000",
     "14 Strand Road",
     "Ballincollig",
     "CORK",
     6204317,
     0,
     "931152",
     "10385527",
     "AIBKIE2D",
     "sean.osuilleabhain@example.com"},
    {2,
     "Ms",
     "Aoife",
     "Ní Bhriain",
     "F",
     Date::fromYmd(1992, 11, 2),
     Date::fromYmd(2021, 2, 15),
     "M",
     "3950",
     "169",
     "4000",
     "44000",
     "3 Seaview Terrace",
     "Salthill",
     "GALWAY",
     8531206,
     'A',
     "900017",
     "55120934",
     "BOFIIE2D",
     "aoife.nibhriain@example.com"},
    {3,
     "Mr",
     "Ciarán",
     "Murphy",
     "M",
     Date::fromYmd(1979, 7, 21),
     Date::fromYmd(2015, 9, 1),
     "F",
     "1850",
     "78",
     "6000",
     "53000",
     "27 Oakfield Park",
     "Lucan",
     "DUBLIN",
     4477120,
     0,
     "990601",
     "70043218",
     "IPBSIE2D",
     "ciaran.murphy@example.com"},
    {4,
     "Ms",
     "Niamh",
     "Kelly",
     "F",
     Date::fromYmd(1990, 5, 9),
     Date::fromYmd(2022, 4, 4),
     "W",
     "620",
     "35",
     "5900",
     "48000",
     "8 Castle View",
     "Castletroy",
     "LIMERICK",
     7315548,
     0,
     "931152",
     "23917654",
     "AIBKIE2D",
     "niamh.kelly@example.com"},
    {5,
     "Mr",
     "Declan",
     "O'Brien",
     "M",
     Date::fromYmd(1975, 1, 30),
     Date::fromYmd(2012, 1, 9),
     "M",
     "4600",
     "169",
     "7950",
     "53000",
     "Riverside House",
     "Thomastown Road",
     "KILKENNY",
     2960871,
     0,
     "900017",
     "88231045",
     "BOFIIE2D",
     "declan.obrien@example.com"},
    {6,
     "Ms",
     "Emma",
     "Doyle",
     "F",
     Date::fromYmd(2001, 8, 17),
     Date::fromYmd(2024, 9, 2),
     "F",
     "1500",
     "78",
     "4000",
     "44000",
     "5 Abbey Court",
     "Enniscorthy",
     "WEXFORD",
     9048263,
     0,
     "990601",
     "36652871",
     "IPBSIE2D",
     "emma.doyle@example.com"},
};

// The PPSN of a number with a second letter: the check letter that makes
// it valid.
std::string DemoPPSN(std::int64_t number, char secondLetter) {
    // With no second letter, the number's own PPSN is used as it is. Otherwise the first seven
    // characters are kept, and each check letter is tried with the second letter appended until
    // IsValidPPSN accepts one. If none passes, the plain form is returned.
    if (secondLetter == 0) return PPSNFromNumber(number);
    const std::string digits = PPSNFromNumber(number).substr(0, 7);
    for (char check : PPSNCheckLetters) {
        const std::string ppsn = digits + check + secondLetter;
        if (IsValidPPSN(ppsn)) return ppsn;
    }
    return PPSNFromNumber(number);
}

// ---- Folders --------------------------------------------------------------------

// The sub-folder of `parent` named `name` in any case; parent/name when
// there is none.
fs::path FolderIgnoringCase(const fs::path& parent, std::string_view name) {
    // Iteration errors end the search and give parent/name. Matching any case lets an existing
    // template folder named in other case be reused rather than made a second time.
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (it->is_directory(e2) && SameNameIgnoringCase(it->path().filename().string(), name))
            return it->path();
    }
    return parent / name;
}

bool IsHiddenName(const fs::path& p) {
    const std::string n = p.filename().string();
    return !n.empty() && n.front() == '.';
}

// ---- Writing the tables ------------------------------------------------------------

void SetNumber(xbase::Cursor& c, std::string_view field, std::string_view value) {
    // Decimal fields take their values as text, so the figures in the tables above keep their
    // exact digits.
    c.setDecimal(field, value);
}

// The company record of a new company.
void WriteNewCompanyDefaults(xbase::Cursor& acc) {
    // Sets only these fields. Each caller runs ZeroNullFields afterwards, and the demo overwrites
    // CONAME and NEXTEMP.
    acc.setString(fld::VERSION, kDataVersion);
    acc.setString(fld::CONAME, "New Company");
    acc.setString(fld::USE_SEPA, "Y");
    acc.setString(fld::PAYS_OPT, "2");
    acc.setString(fld::LANGUAGE, "E");
    acc.setInt(fld::PAYINTER, 1);
    acc.setInt(fld::NEXTEMP, 1);
    acc.setDate(fld::RPN_LDate, NewCompanyRevenueDate());
    acc.setDate(fld::Sub_LDate, NewCompanyRevenueDate());
}

void FillTaxCalendar(xbase::Database& db) {
    xbase::Cursor cal = db.cursor(tbl::TaxCal);
    // One row per calendar week; the three update flags start false.
    for (const TaxCalendarWeek& w : TaxCalendar2025()) {
        cal.append();
        cal.setInt(fld::WEEKNO, w.week);
        cal.setInt(fld::MONTHNO, w.month);
        cal.setDate(fld::DATE_START, w.start);
        cal.setDate(fld::DATE_END, w.end);
        cal.setBool(fld::WEEK_UPD, false);
        cal.setBool(fld::FN_UPDATE, false);
        cal.setBool(fld::MTH_UPDATE, false);
        cal.post();
    }
}

void FillBanks(xbase::Database& db) {
    xbase::Cursor banks = db.cursor(tbl::Banks);
    // Every bank gets the branch "Head Office" and its name from BankNameForBIC.
    for (const IrishBankRow& b : IrishBankRows()) {
        banks.append();
        banks.setString(fld::NSC, b.nsc);
        banks.setString(fld::BIC, b.bic);
        banks.setString(fld::BANK, BankNameForBIC(b.bic));
        banks.setString(fld::BRANCH, "Head Office");
        banks.setString(fld::CITY, b.city);
        banks.setString(fld::COUNTY, b.county);
        banks.setString(fld::CURR, "EUR");
        banks.setString(fld::COUNTRY, "Ireland");
        banks.post();
    }
}

// Creates the template's missing tables and fills its empty company,
// calendar and bank tables.
void BuildTemplate(const fs::path& folder, const std::string& label, FirstStartResult& result) {
    // Only what is missing is created or filled, so a second run on a complete template adds
    // nothing to result.created. The record, calendar and bank entries are added only after the
    // commit. On any throw the tables are closed, and a failing close is swallowed so the first
    // exception propagates.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder);
        result.created.push_back(label);
    }
    xbase::Database db(folder);
    try {
        for (const CatalogueTable& table : CompanyCatalogue()) {
            if (db.tableExists(table.name)) continue;
            CreateCatalogueTable(db, table, false);
            result.created.push_back(label + "/" + std::string(table.name));
        }
        CompanyAction action(db);
        xbase::Cursor acc = action.cursor(tbl::Account);
        const bool needAccount = !acc.first();
        if (needAccount) {
            acc.append();
            WriteNewCompanyDefaults(acc);
            ZeroNullFields(acc);
        }
        // Counted after the action has begun, so an empty calendar or bank table is filled within
        // the same commit.
        const bool needCalendar = db.cursor(tbl::TaxCal).count() == 0;
        if (needCalendar) FillTaxCalendar(db);
        const bool needBanks = db.cursor(tbl::Banks).count() == 0;
        if (needBanks) FillBanks(db);
        action.commit();
        if (needAccount) result.created.push_back(label + "/ACCOUNT record");
        if (needCalendar) result.created.push_back(label + "/TAXCAL calendar");
        if (needBanks) result.created.push_back(label + "/BANKS list");
        db.closeAll();
    } catch (...) {
        try {
            db.closeAll();
        } catch (...) {
        }
        throw;
    }
}

// The template's record, copied into staging, is edited when there is one; otherwise a new record
// is appended.
void WriteDemoAccount(xbase::Database& db) {
    xbase::Cursor acc = db.cursor(tbl::Account);
    if (acc.first())
        acc.edit();
    else
        acc.append();
    WriteNewCompanyDefaults(acc);
    acc.setString(fld::CONAME, kDemoCompanyName);
    acc.setString(fld::ADDR1, "Unit 7, Mill Lane");
    acc.setString(fld::ADDR2, "Rathmore Business Park");
    acc.setString(fld::ADDR3, "Mullingar, Co. Westmeath");
    acc.setString(fld::EMPREGNO, kDemoEmpRegNo);
    acc.setString(fld::CONTACTNAM, "Áine Brennan");
    acc.setString(fld::COMPEMAIL, "payroll@example.com");
    // With six demo employees this gives 7, the next free number.
    acc.setInt(fld::NEXTEMP, static_cast<std::int64_t>(std::size(kDemoEmployees)) + 1);
    acc.setString(fld::COMP_ID, kDemoCompanyPrefix);
    acc.setString(fld::LRateCode, kDemoRates[std::size(kDemoRates) - 1].rateCode);
    const std::string_view sortCode = "931152", account = "41872230", bic = "AIBKIE2D";
    acc.setString(fld::BANKCODE, sortCode);
    acc.setString(fld::ACCODE, account);
    acc.setString(fld::ACNAME, "TV Demo Bakery Ltd");
    acc.setString(fld::BIC, bic);
    // The company's IBAN comes from the same sort code, account and BIC stored just above, so the
    // fields agree.
    acc.setString(fld::IBAN, MakeIBAN(sortCode, account, bic));
    ZeroNullFields(acc);
}

void WriteDemoRates(xbase::Database& db) {
    xbase::Cursor rates = db.cursor(tbl::Rates1);
    for (const DemoRate& r : kDemoRates) {
        rates.append();
        rates.setInt(fld::RATEREF, r.ref);
        rates.setString(fld::DESC, r.desc);
        SetNumber(rates, fld::RATE, r.rate);
        rates.setBool(fld::TAXABLE, true);
        rates.setString(fld::RATETYPE, "M");
        rates.setString(fld::CSOTYPE, r.csoType);
        rates.setString(fld::RateCode, r.rateCode);
        ZeroNullFields(rates);
    }
}

// Each demo employee gets one EMPLOYEE, one EMPHIST and one DEDUCTION row, all keyed by its
// number.
void WriteDemoEmployees(xbase::Database& db) {
    xbase::Cursor emp = db.cursor(tbl::Employee);
    xbase::Cursor hist = db.cursor(tbl::EmpHist);
    xbase::Cursor ded = db.cursor(tbl::Deduction);
    for (const DemoEmployee& e : kDemoEmployees) {
        emp.append();
        emp.setInt(fld::EMPNO, e.empNo);
        emp.setString(fld::TITLE, e.title);
        emp.setString(fld::FNAME, e.firstName);
        emp.setString(fld::LNAME, e.lastName);
        emp.setString(fld::SEX, e.sex);
        emp.setDate(fld::DOB, e.dob);
        emp.setDate(fld::STARTDATE, e.start);
        emp.setString(fld::RSINO, DemoPPSN(e.ppsnNumber, e.ppsnSecondLetter));
        emp.setString(fld::EMPL_ID, std::string(kDemoCompanyPrefix) + "01");
        // Works numbers run 1001 to 1006 for employees 1 to 6.
        emp.setString(fld::WORKS_NO, std::to_string(1000 + e.empNo));
        emp.setString(fld::ADDR1, e.addr1);
        emp.setString(fld::ADDR2, e.addr2);
        emp.setString(fld::COUNTY, e.county);
        emp.setString(fld::CTRYCode, "IRL");
        emp.setString(fld::EMAIL_GEN, e.email);
        emp.setString(fld::PAYPERIOD, e.payPeriod);
        emp.setString(fld::PAYMETHOD, "D");
        SetNumber(emp, fld::BASICPAY, e.basicPay);
        SetNumber(emp, fld::HRSFACT, e.hoursFactor);
        // One unit of basic pay each period, added to the time sheets by
        // "Auto Add Time Sheets".
        emp.setString(fld::AUTORATE, kDemoRates[0].desc);
        SetNumber(emp, fld::UNITS, "1");
        // HRS1 takes the hours factor, so the auto-added unit stands for a full period's hours.
        SetNumber(emp, fld::HRS1, e.hoursFactor);
        emp.setBool(fld::AUTOUPD, true);
        // Tax details of 2025 on a cumulative basis.
        emp.setString(fld::TAXBASIS, "C");
        SetNumber(emp, fld::ATAXCREDIT, e.taxCredit);
        SetNumber(emp, fld::ACUTOFF1, e.cutOff);
        SetNumber(emp, fld::STD_RATE, "20");
        SetNumber(emp, fld::HI_RATE, "40");
        SetNumber(emp, fld::USCRATE1, "0.5");
        SetNumber(emp, fld::USCRATE2, "2");
        SetNumber(emp, fld::USCRATE3, "3");
        SetNumber(emp, fld::USCRATE4, "8");
        SetNumber(emp, fld::AUCUTOF1, "12012");
        SetNumber(emp, fld::AUCUTOF2, "27382");
        SetNumber(emp, fld::AUCUTOF3, "70044");
        emp.setString(fld::EXTFMUSC, "N");
        emp.setString(fld::EXL_ORD, "N");
        emp.setString(fld::EXT_PRSI, "N");
        emp.setString(fld::NOT_FLAGS, MakeNotifyFlags(false, false, false));
        emp.setInt(fld::PRSI_Stat, 0);
        // Bank details.
        emp.setString(fld::SORTCODE, e.sortCode);
        emp.setString(fld::ACCNO, e.accountNo);
        emp.setString(fld::BIC, e.bic);
        emp.setString(fld::IBAN, MakeIBAN(e.sortCode, e.accountNo, e.bic));
        emp.setString(fld::BANKNAME, BankNameForBIC(e.bic));
        emp.setString(fld::ACCNAME, std::string(e.firstName) + " " + std::string(e.lastName));
        ZeroNullFields(emp);

        // The history and deduction rows hold only the employee number; ZeroNullFields fills the
        // rest.
        hist.append();
        hist.setInt(fld::EMPNO, e.empNo);
        ZeroNullFields(hist);
        ded.append();
        ded.setInt(fld::EMPNO, e.empNo);
        ZeroNullFields(ded);
    }
}

// Builds the demonstration company from the template in a staging folder,
// then moves its files into `target`, the company record last, never over
// a file that is there.
void BuildDemo(const fs::path& year, const fs::path& templ, const fs::path& target,
               const std::string& label, FirstStartResult& result) {
    // Cleanup's destructor removes the staging folder on every exit, thrown or not, including any
    // file that was skipped rather than moved.
    const fs::path staging = CreateStagingFolder(year, kDemoStagingPrefix);
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } cleanup{staging};

    // Only the template's regular, non-hidden files are copied; subfolders are not.
    for (const fs::directory_entry& e : fs::directory_iterator(templ)) {
        if (IsHiddenName(e.path()) || !e.is_regular_file()) continue;
        fs::copy_file(e.path(), staging / e.path().filename());
    }
    {
        xbase::Database db(staging);
        try {
            CompanyAction action(db);
            WriteDemoAccount(db);
            WriteDemoRates(db);
            WriteDemoEmployees(db);
            action.commit();
            db.closeAll();
        } catch (...) {
            try {
                db.closeAll();
            } catch (...) {
            }
            throw;
        }
    }

    std::error_code ec;
    // Decides the label: a folder that already existed means an earlier build is being completed.
    const bool newFolder = !fs::is_directory(target, ec);
    fs::create_directories(target);
    std::vector<fs::path> files;
    std::optional<fs::path> account;
    for (const fs::directory_entry& e : fs::directory_iterator(staging)) {
        if (!e.is_regular_file()) continue;
        if (SameNameIgnoringCase(e.path().filename().string(), "ACCOUNT.DBF"))
            account = e.path();
        else
            files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    if (account) files.push_back(*account);
    for (const fs::path& f : files) {
        const std::string name = f.filename().string();
        // Existing files in any case are never replaced.
        if (FindFileIgnoringCase(target, name)) continue;
        fs::rename(f, target / name);
    }
    result.created.push_back(newFolder ? label : label + " (completed)");
}

void RemoveLeftoverStaging(const fs::path& year) {
    std::error_code ec;
    std::vector<fs::path> leftovers;
    // Only real directories with the prefix qualify, never symlinks. They are listed first and
    // removed afterwards, so removal does not disturb the iteration; errors are ignored.
    for (fs::directory_iterator it(year, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        std::error_code e2;
        if (n.starts_with(kDemoStagingPrefix) && it->is_directory(e2) && !it->is_symlink(e2))
            leftovers.push_back(it->path());
    }
    for (const fs::path& p : leftovers) fs::remove_all(p, ec);
}

// What a company deletion stopped part-way left aside in the year folder
// (never listed as a company) goes, unless its deletion is still going on
// in another copy of the program, which holds the company's lock until
// the end.
void RemoveDeletionLeftovers(const fs::path& year) {
    for (const fs::path& aside : FolderTreeLeftovers(year))
        if (!CompanyLockHeldElsewhere(aside)) RemoveFolderTreeLeftover(aside);
}

std::string Reason(const std::exception& e) {
    return e.what();
}

}  // namespace

// Week n starts 7·(n−1) days after the tax year's first day and ends six days later, cut at the
// last day. Week 53 therefore starts on day 365 and ends on the last day. Each week takes the last
// month whose week range holds it, and month 12 when none does.
std::vector<TaxCalendarWeek> TaxCalendar2025() {
    std::vector<TaxCalendarWeek> weeks;
    const Date first = Date::fromYmd(kTaxYear, 1, 1);
    const Date last = Date::fromYmd(kTaxYear, 12, 31);
    for (int week = 1; week <= 53; ++week) {
        TaxCalendarWeek w;
        w.week = week;
        w.start = first.addDays(7 * (week - 1));
        w.end = std::min(w.start.addDays(6), last);
        w.month = 12;
        for (int month = 1; month <= 12; ++month)
            if (week >= FirstWeekOfMonth(month) && week <= LastWeekOfMonth(month)) w.month = month;
        weeks.push_back(w);
    }
    return weeks;
}

const std::vector<IrishBankRow>& IrishBankRows() {
    return kIrishBanks;
}

// Which folders existed is noted before anything is made, so only folders this call creates are
// reported.
FirstStartResult EnsureYearFolder(const fs::path& yearFolder) {
    FirstStartResult result;
    std::error_code ec;
    const bool yearExisted = fs::is_directory(yearFolder, ec);
    std::vector<bool> hadFolder;
    for (std::string_view name : kWorkingFolderNames)
        hadFolder.push_back(fs::is_directory(yearFolder / name, ec));
    // A data folder that takes no new file is named as such: everything
    // below would fail on it for that one reason.
    fs::path existing = yearFolder;
    // Climbs to the nearest folder that exists. With the year folder and its parent missing, the
    // grandparent is the one whose write access is tested.
    while (!existing.empty() && existing != existing.root_path() && !fs::exists(existing, ec))
        existing = existing.parent_path();
    if (const std::string why = fs::is_directory(existing, ec) ? FolderWriteProblem(existing) : "";
        !why.empty()) {
        result.problems.push_back(NoWriteAccessText(existing, why));
        return result;
    }
    // A partial failure is a problem but not the end: work goes on as long as the year folder
    // itself exists.
    if (!CreateWorkingFolders(yearFolder)) {
        result.problems.push_back("The folders of " + yearFolder.string() +
                                  " could not all be created.");
        if (!fs::is_directory(yearFolder, ec)) return result;
    }
    // "." stands for the year folder itself.
    if (!yearExisted) result.created.push_back(".");
    for (std::size_t i = 0; i < std::size(kWorkingFolderNames); ++i)
        if (!hadFolder[i] && fs::is_directory(yearFolder / kWorkingFolderNames[i], ec))
            result.created.push_back(std::string(kWorkingFolderNames[i]));

    // Both cleanups run before the template and demo are built, so stale staging never sits beside
    // a new build.
    RemoveLeftoverStaging(yearFolder);
    RemoveDeletionLeftovers(yearFolder);

    const fs::path templ = FolderIgnoringCase(yearFolder, kTemplateCompanyFolder);
    bool templateReady = false;
    try {
        // A template failure is recorded, and it stops the demo build, which copies its files from
        // the template.
        BuildTemplate(templ, templ.filename().string(), result);
        templateReady = true;
    } catch (const std::exception& e) {
        result.problems.push_back("The template company " + templ.string() +
                                  " could not be created: " + Reason(e));
    }

    const fs::path demo = yearFolder / kDemoCompanyNumber;
    // A demo slot without ACCOUNT.DBF is built, or completed after a stopped move; a slot with the
    // record is left as it is.
    if (templateReady && !FindFileIgnoringCase(demo, "ACCOUNT.DBF")) {
        try {
            BuildDemo(yearFolder, templ, demo, std::string(kDemoCompanyNumber), result);
        } catch (const std::exception& e) {
            result.problems.push_back("The demonstration company " + demo.string() +
                                      " could not be created: " + Reason(e));
        }
    }
    return result;
}

bool EnsureDataRoot(Prompter& prompter) {
    const FirstStartResult result = EnsureYearFolder(YearFolder());
    // Any problems are joined, each after a blank line, into one warning, and false is returned.
    if (result.ok()) return true;
    std::string text = "Tallyvane Payroll could not prepare its data folder.";
    for (const std::string& p : result.problems) text += "\r\n\r\n" + p;
    prompter.warning(text);
    return false;
}

}  // namespace tv

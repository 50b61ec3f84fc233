/*
 * Checks that the table, field and tag name constants and the key builders agree with the company
 * catalogue, and that every catalogue item has its constant. DeclaredConstants reads the header
 * sources as text and groups each `inline constexpr` string by its `tv::` namespace, so the tbl,
 * fld and tag tests can compare constants and catalogue in both directions. Numbered-field
 * builders are checked by matching catalogue field names against stem, digits and tail patterns.
 * Cases() pairs every key builder and arity with the values of two rows.
 * EveryKeyBuilderFindsItsRow builds each catalogue table in a temporary database, fills those two
 * rows with FillRow from the same values, and seeks each key; a last test pins a few literal key
 * strings.
 */
#include "data/table_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace {

using namespace tv;

// Reads the whole file below TV_SOURCE_DIR into one string. A file that cannot be opened gives no
// characters, so the result is empty; DeclaredConstants reports that through its line count rather
// than here.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(TV_SOURCE_DIR) + "/" + relative);
    std::stringstream s;
    // Streaming the buffer copies the whole file in one step, line breaks included, so the caller
    // can split it again with getline.
    s << in.rdbuf();
    return s.str();
}

// The string constants each namespace block of a header declares, by
// namespace ("tbl", "fld", "tag"): identifier and value.  Fails the test
// when a constant line does not have the expected shape, so none is missed.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> DeclaredConstants(
    const std::string& relative) {
    // Keyed by the namespace suffix. Each vector keeps declaration order and keeps duplicates, so
    // the callers can detect a value that is declared twice.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> out;
    // Matches only the nested form `namespace tv::X {` at the start of a line. The current
    // namespace carries over to every later line until the next match, so constants above the
    // first match are filed under the empty key.
    const std::regex open(R"re(^namespace tv::(\w+) \{)re");
    // The value must be word characters only. A constant whose value holds a space, dot or other
    // punctuation fails the expectation below instead of being skipped.
    const std::regex constant(R"re(^inline constexpr std::string_view (\w+) = "(\w+)";)re");
    std::istringstream in(ReadSource(relative));
    std::string line, ns;
    int lines = 0;
    while (std::getline(in, line)) {
        std::smatch m;
        // The namespace is taken before the prefix test, so a line that opens a namespace is never
        // counted as a constant.
        if (std::regex_search(line, m, open)) ns = m[1];
        // `rfind` with position 0 is a prefix test. Indented or commented-out declarations do not
        // start with the prefix, so they are neither counted nor checked.
        if (line.rfind("inline constexpr", 0) != 0) continue;
        ++lines;
        // The search resets `m`. On failure `m` is empty, even though it held the namespace match
        // a moment earlier, so the guard below stores nothing for a malformed line.
        EXPECT_TRUE(std::regex_search(line, m, constant)) << relative << ": " << line;
        if (!m.empty()) out[ns].emplace_back(m[1], m[2]);
    }
    // Catches an empty read, such as a wrong path or TV_SOURCE_DIR, which would otherwise let
    // every loop over the result pass vacuously.
    EXPECT_GT(lines, 0) << relative << " not read";
    return out;
}

// Every table constant names a catalogue table with its spelling, and every
// catalogue table has one.
TEST(TableNames, TableConstantsAreExactlyTheCatalogue) {
    // Table constants are the `tbl` namespace entries of the table-name header.
    auto declared = DeclaredConstants("src/data/table_names.h");
    std::set<std::string> values;
    // `operator[]` yields an empty vector when the header has no `tbl` block. This loop then does
    // nothing, and the reverse check below reports every catalogue table as having no constant.
    for (const auto& [id, value] : declared["tbl"]) {
        // The lookup result is null when no table is found, which stops this test at once rather
        // than dereferencing it.
        const CatalogueTable* t = FindCatalogueTable(value);
        ASSERT_NE(t, nullptr) << "tbl::" << id << " = " << value;
        // Compared separately from the lookup, so a value whose spelling differs from the
        // catalogue name fails here even when the lookup found the table.
        EXPECT_EQ(t->name, value) << "tbl::" << id << " is spelt otherwise in the catalogue";
        // `insert(...).second` is false for a value already seen, so two identifiers with the same
        // string are reported.
        EXPECT_TRUE(values.insert(value).second) << value << " has two constants";
    }
    // Reverse direction: each catalogue table name must be among the constant values. Together
    // with the loop above, this makes the constants and the catalogue tables the same set.
    for (const CatalogueTable& t : CompanyCatalogue())
        EXPECT_EQ(values.count(std::string(t.name)), 1u) << t.name << " has no constant";
    // Pins two spellings exactly, including the mixed case of "PRSLines", so a change to the
    // constants cannot pass just because the catalogue changed with it.
    EXPECT_EQ(tbl::Employee, "EMPLOYEE");
    EXPECT_EQ(tbl::PrsLines, "PRSLines");
}

// Every field constant is a catalogue spelling of a field, one constant per
// name (fields are matched without regard to case), and every catalogue
// field has one.
TEST(TableNames, FieldConstantsAreExactlyTheCatalogue) {
    auto declared = DeclaredConstants("src/data/table_names.h");
    // `spellings` holds exact catalogue names. `upper` holds the upper-cased constant values,
    // which is how the test makes uniqueness and coverage ignore case.
    std::set<std::string> spellings, upper;
    for (const CatalogueTable& t : CompanyCatalogue())
        for (const CatalogueField& f : t.fields) spellings.insert(std::string(f.name));
    for (const auto& [id, value] : declared["fld"]) {
        // The value must match a catalogue spelling exactly, case included; a matching name that
        // differs only in case is not enough.
        EXPECT_EQ(spellings.count(value), 1u) << "fld::" << id << " = " << value;
        // The identifier must be the value itself, so `fld::PayNdx` holds "PayNdx" and not some
        // other name.
        EXPECT_EQ(id, value) << "a field constant is named as it is spelt";
        // Constants "PayNdx" and "PAYNDX" would both become "PAYNDX" here, so the second one fails
        // as a duplicate.
        EXPECT_TRUE(upper.insert(tv::UpperAscii(value)).second) << value << " has two constants";
    }
    // Each catalogue spelling is matched by its upper-cased form. If one table has "PayNdx" and
    // another "PAYNDX", the single constant "PayNdx" covers both.
    for (const std::string& s : spellings)
        EXPECT_EQ(upper.count(tv::UpperAscii(s)), 1u) << s << " has no constant";
    // Spot checks that keep the exact casing of the two constants fixed.
    EXPECT_EQ(fld::RSINO, "RSINO");
    EXPECT_EQ(fld::PayNdx, "PayNdx");
}

// Each numbered-field builder names, for every number the catalogue has a
// field of its stem (and tail), that field with the catalogue's spelling, and
// the catalogue has such a field for each number the builder is used with.
TEST(TableNames, NumberedFieldBuildersNameEveryCatalogueField) {
    // One numbered-field family: a field name is stem, then a decimal number, then the tail, and
    // `build` returns that name for a given number.
    struct Case {
        const char* stem;
        const char* tail;
        std::string (*build)(int);
        std::set<int> numbers;  // the numbers the catalogue holds
    };
    // `numbers` is the full set the catalogue is expected to hold for each family. AUTORATE and
    // UNITS start at 2, so their sets do not begin at 1.
    const Case cases[] = {
        {"PRSICL", "", fld::PrsiCl, {1, 2, 3, 4}},
        {"INSWKS", "", fld::InsWks, {1, 2, 3, 4}},
        {"PRSICLASS", "", fld::PrsiClass, {1, 2, 3, 4, 5}},
        {"INSWEEKS", "", fld::InsWeeks, {1, 2, 3, 4, 5}},
        {"DEDUCT", "", fld::Deduct, {1, 2, 3}},
        {"D", "ACTIVE", fld::DedActive, {1, 2, 3}},
        {"D", "NOTAX", fld::DedNoTax, {1, 2, 3}},
        {"D", "NORSI", fld::DedNoRsi, {1, 2, 3}},
        {"D", "NOLEVY", fld::DedNoLevy, {1, 2, 3}},
        {"D", "ERCONT", fld::DedErCont, {1, 2, 3}},
        {"DED", "DESC", fld::DedDesc, {1, 2, 3}},
        {"NOMEE", "", fld::NomEe, {1, 2, 3}},
        {"NOMER", "", fld::NomEr, {1, 2, 3}},
        {"AUTORATE", "", fld::AutoRate, {2, 3, 4, 5, 6}},
        {"UNITS", "", fld::Units, {2, 3, 4, 5, 6}},
        {"HRS", "", fld::Hrs, {1, 2, 3, 4, 5, 6}},
        {"USCRATE", "", fld::UscRate, {1, 2, 3, 4, 5}},
        {"AUCUTOF", "", fld::AuCutOf, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Anchored and case-insensitive. For stem "D" and tail "ACTIVE" the pattern is
        // `^D([0-9]+)ACTIVE$`, which accepts "D2ACTIVE" and "d2Active" but not "DED2DESC".
        const std::regex shape(std::string("^") + c.stem + "([0-9]+)" + c.tail + "$",
                               std::regex::icase);
        // One number can map to several spellings when tables spell the same field in different
        // cases. The builder only has to produce one of them.
        std::map<int, std::set<std::string>> named;  // number -> catalogue spellings
        for (const CatalogueTable& t : CompanyCatalogue())
            for (const CatalogueField& f : t.fields) {
                const std::string name(f.name);
                std::smatch m;
                // The captured digits are all numeric, so `stoi` cannot fail here; "D02ACTIVE"
                // would be filed under 2.
                if (std::regex_match(name, m, shape)) named[std::stoi(m[1])].insert(name);
            }
        std::set<int> numbers;
        for (const auto& [n, spellings] : named) {
            numbers.insert(n);
            // The builder's output must equal one catalogue spelling for that number exactly. For
            // example `fld::DedActive(2)` must give "D2ACTIVE" if that is how a table spells it.
            EXPECT_EQ(spellings.count(c.build(n)), 1u) << c.stem << n << c.tail;
        }
        // Exact set equality. A new numbered field in the catalogue, or a number that is gone,
        // fails this case even when the builder itself is right.
        EXPECT_EQ(numbers, c.numbers) << c.stem << "..." << c.tail;
    }
    // Spot checks of two builders' exact output, one with a tail and one without.
    EXPECT_EQ(fld::DedActive(2), "D2ACTIVE");
    EXPECT_EQ(fld::InsWks(1), "INSWKS1");
}

// One key builder at one arity: the table and tag it searches, a label such as "Name/2" that the
// tag test strips to the tag identifier, and keys built from the row-A and row-B values.
struct TagCase {
    std::string_view table;
    std::string_view tag;
    const char* builder;  // name/number of arguments
    TagKey a;             // key of row A's values
    TagKey b;             // key of row B's values
};

// Row A's date is earlier than row B's. FillRow writes these same constants into date fields, so
// the date arguments in Cases() match the stored rows.
const Date kDayA = Date::fromYmd(2025, 1, 3);
const Date kDayB = Date::fromYmd(2025, 2, 14);

// Every key builder, each arity, with the values of row A and of row B.
const std::vector<TagCase>& Cases() {
    // Built on first call, after the namespace-scope dates above are set. Row A uses 7, "ka", "k"
    // and kDayA; row B uses 3, "mb", "m" and kDayB. The one-letter strings are for fields of
    // length 1, where FillRow truncates "ka" to "k".
    static const std::vector<TagCase> cases = {
        {tbl::ClassHist, tag::ClassHistByClassEmployee, "ClassHistByClassEmployee/1",
         key::ClassHistByClassEmployee("ka"), key::ClassHistByClassEmployee("mb")},
        {tbl::ClassHist, tag::ClassHistByClassEmployee, "ClassHistByClassEmployee/2",
         key::ClassHistByClassEmployee("ka", 7), key::ClassHistByClassEmployee("mb", 3)},
        {tbl::ClassHist, tag::ClassHistByEmployee, "ClassHistByEmployee/1",
         key::ClassHistByEmployee(7), key::ClassHistByEmployee(3)},
        {tbl::Depts, tag::DeptsByRef, "DeptsByRef/1", key::DeptsByRef(7), key::DeptsByRef(3)},
        {tbl::Depts, tag::DeptsByName, "DeptsByName/1", key::DeptsByName("ka"),
         key::DeptsByName("mb")},
        {tbl::EmpHist, tag::EmpHistByEmployee, "EmpHistByEmployee/1", key::EmpHistByEmployee(7),
         key::EmpHistByEmployee(3)},
        {tbl::Employee, tag::EmployeeByNumber, "EmployeeByNumber/1", key::EmployeeByNumber(7),
         key::EmployeeByNumber(3)},
        {tbl::Employee, tag::EmployeeBySurname, "EmployeeBySurname/1", key::EmployeeBySurname("ka"),
         key::EmployeeBySurname("mb")},
        {tbl::Employee, tag::EmployeeByPayPeriod, "EmployeeByPayPeriod/1",
         key::EmployeeByPayPeriod("k"), key::EmployeeByPayPeriod("m")},
        {tbl::Employee, tag::EmployeeByPayPeriodSurname, "EmployeeByPayPeriodSurname/1",
         key::EmployeeByPayPeriodSurname("k"), key::EmployeeByPayPeriodSurname("m")},
        {tbl::Employee, tag::EmployeeByPayPeriodSurname, "EmployeeByPayPeriodSurname/2",
         key::EmployeeByPayPeriodSurname("k", "ka"), key::EmployeeByPayPeriodSurname("m", "mb")},
        {tbl::Employee, tag::EmployeeByProvider, "EmployeeByProvider/1",
         key::EmployeeByProvider("ka"), key::EmployeeByProvider("mb")},
        {tbl::Employee, tag::EmployeeByDept, "EmployeeByDept/1", key::EmployeeByDept("ka"),
         key::EmployeeByDept("mb")},
        {tbl::Employee, tag::EmployeeByPpsn, "EmployeeByPpsn/1", key::EmployeeByPpsn("ka"),
         key::EmployeeByPpsn("mb")},
        {tbl::Employee, tag::EmployeeByWorksNo, "EmployeeByWorksNo/1", key::EmployeeByWorksNo("ka"),
         key::EmployeeByWorksNo("mb")},
        {tbl::Employee, tag::EmployeeByPpsnEmployment, "EmployeeByPpsnEmployment/1",
         key::EmployeeByPpsnEmployment("ka"), key::EmployeeByPpsnEmployment("mb")},
        {tbl::Employee, tag::EmployeeByPpsnEmployment, "EmployeeByPpsnEmployment/2",
         key::EmployeeByPpsnEmployment("ka", "ka"), key::EmployeeByPpsnEmployment("mb", "mb")},
        {tbl::Gross, tag::GrossByWeek, "GrossByWeek/1", key::GrossByWeek(7), key::GrossByWeek(3)},
        {tbl::Gross, tag::GrossByDescription, "GrossByDescription/1", key::GrossByDescription("ka"),
         key::GrossByDescription("mb")},
        {tbl::Gross, tag::GrossByWeekEmployee, "GrossByWeekEmployee/1", key::GrossByWeekEmployee(7),
         key::GrossByWeekEmployee(3)},
        {tbl::Gross, tag::GrossByWeekEmployee, "GrossByWeekEmployee/2",
         key::GrossByWeekEmployee(7, 7), key::GrossByWeekEmployee(3, 3)},
        {tbl::Gross, tag::GrossByWeekEmployee, "GrossByWeekEmployee/3",
         key::GrossByWeekEmployee(7, 7, "ka"), key::GrossByWeekEmployee(3, 3, "mb")},
        {tbl::Gross, tag::GrossByEmployeeWeek, "GrossByEmployeeWeek/1", key::GrossByEmployeeWeek(7),
         key::GrossByEmployeeWeek(3)},
        {tbl::Gross, tag::GrossByEmployeeWeek, "GrossByEmployeeWeek/2",
         key::GrossByEmployeeWeek(7, 7), key::GrossByEmployeeWeek(3, 3)},
        {tbl::Gross, tag::GrossByEmployeeWeek, "GrossByEmployeeWeek/3",
         key::GrossByEmployeeWeek(7, 7, "ka"), key::GrossByEmployeeWeek(3, 3, "mb")},
        {tbl::Gross, tag::GrossByWeekEmployeeCode, "GrossByWeekEmployeeCode/1",
         key::GrossByWeekEmployeeCode(7), key::GrossByWeekEmployeeCode(3)},
        {tbl::Gross, tag::GrossByWeekEmployeeCode, "GrossByWeekEmployeeCode/2",
         key::GrossByWeekEmployeeCode(7, 7), key::GrossByWeekEmployeeCode(3, 3)},
        {tbl::Gross, tag::GrossByWeekEmployeeCode, "GrossByWeekEmployeeCode/3",
         key::GrossByWeekEmployeeCode(7, 7, "ka"), key::GrossByWeekEmployeeCode(3, 3, "mb")},
        {tbl::Gross, tag::GrossByWeekEmployeeCode, "GrossByWeekEmployeeCode/4",
         key::GrossByWeekEmployeeCode(7, 7, "ka", "ka"),
         key::GrossByWeekEmployeeCode(3, 3, "mb", "mb")},
        {tbl::Gross, tag::GrossByRateCode, "GrossByRateCode/1", key::GrossByRateCode("ka"),
         key::GrossByRateCode("mb")},
        {tbl::P30Data, tag::P30DataByMonth, "P30DataByMonth/1", key::P30DataByMonth(7),
         key::P30DataByMonth(3)},
        {tbl::Payment, tag::PaymentByWeek, "PaymentByWeek/1", key::PaymentByWeek(7),
         key::PaymentByWeek(3)},
        {tbl::Payment, tag::PaymentByMonth, "PaymentByMonth/1", key::PaymentByMonth(7),
         key::PaymentByMonth(3)},
        {tbl::Payment, tag::PaymentByEmployee, "PaymentByEmployee/1", key::PaymentByEmployee(7),
         key::PaymentByEmployee(3)},
        {tbl::Payment, tag::PaymentByWeekEmployee, "PaymentByWeekEmployee/1",
         key::PaymentByWeekEmployee(7), key::PaymentByWeekEmployee(3)},
        {tbl::Payment, tag::PaymentByWeekEmployee, "PaymentByWeekEmployee/2",
         key::PaymentByWeekEmployee(7, 7), key::PaymentByWeekEmployee(3, 3)},
        {tbl::Payment, tag::PaymentByWeekEmployee, "PaymentByWeekEmployee/3",
         key::PaymentByWeekEmployee(7, 7, "ka"), key::PaymentByWeekEmployee(3, 3, "mb")},
        {tbl::Payment, tag::PaymentByEmployeeWeek, "PaymentByEmployeeWeek/1",
         key::PaymentByEmployeeWeek(7), key::PaymentByEmployeeWeek(3)},
        {tbl::Payment, tag::PaymentByEmployeeWeek, "PaymentByEmployeeWeek/2",
         key::PaymentByEmployeeWeek(7, 7), key::PaymentByEmployeeWeek(3, 3)},
        {tbl::Payment, tag::PaymentByEmployeeWeek, "PaymentByEmployeeWeek/3",
         key::PaymentByEmployeeWeek(7, 7, "ka"), key::PaymentByEmployeeWeek(3, 3, "mb")},
        {tbl::Payment, tag::PaymentByDateEmployee, "PaymentByDateEmployee/1",
         key::PaymentByDateEmployee(kDayA), key::PaymentByDateEmployee(kDayB)},
        {tbl::Payment, tag::PaymentByDateEmployee, "PaymentByDateEmployee/2",
         key::PaymentByDateEmployee(kDayA, 7), key::PaymentByDateEmployee(kDayB, 3)},
        {tbl::Payment, tag::PaymentByEmployeeDate, "PaymentByEmployeeDate/1",
         key::PaymentByEmployeeDate(7), key::PaymentByEmployeeDate(3)},
        {tbl::Payment, tag::PaymentByEmployeeDate, "PaymentByEmployeeDate/2",
         key::PaymentByEmployeeDate(7, kDayA), key::PaymentByEmployeeDate(3, kDayB)},
        {tbl::Payment, tag::PaymentBySubmitConfirmed, "PaymentBySubmitConfirmed/1",
         key::PaymentBySubmitConfirmed("k"), key::PaymentBySubmitConfirmed("m")},
        {tbl::Payment, tag::PaymentByLineItem, "PaymentByLineItem/1", key::PaymentByLineItem("ka"),
         key::PaymentByLineItem("mb")},
        {tbl::Rates1, tag::RatesByRef, "RatesByRef/1", key::RatesByRef(7), key::RatesByRef(3)},
        {tbl::Rates1, tag::RatesByDescription, "RatesByDescription/1",
         key::RatesByDescription("ka"), key::RatesByDescription("mb")},
        {tbl::Rates1, tag::RatesByCode, "RatesByCode/1", key::RatesByCode("ka"),
         key::RatesByCode("mb")},
        {tbl::TaxCal, tag::TaxCalByWeek, "TaxCalByWeek/1", key::TaxCalByWeek(7),
         key::TaxCalByWeek(3)},
        {tbl::TaxCal, tag::TaxCalByMonth, "TaxCalByMonth/1", key::TaxCalByMonth(7),
         key::TaxCalByMonth(3)},
        {tbl::TaxCal, tag::TaxCalByStartDate, "TaxCalByStartDate/1", key::TaxCalByStartDate(kDayA),
         key::TaxCalByStartDate(kDayB)},
        {tbl::Discip, tag::DiscipByRecord, "DiscipByRecord/1", key::DiscipByRecord(7),
         key::DiscipByRecord(3)},
        {tbl::Discip, tag::DiscipByEmployee, "DiscipByEmployee/1", key::DiscipByEmployee(7),
         key::DiscipByEmployee(3)},
        {tbl::Hols, tag::HolsByRecord, "HolsByRecord/1", key::HolsByRecord(7),
         key::HolsByRecord(3)},
        {tbl::Hols, tag::HolsByEmployee, "HolsByEmployee/1", key::HolsByEmployee(7),
         key::HolsByEmployee(3)},
        {tbl::Hols, tag::HolsByEmployeeDate, "HolsByEmployeeDate/1", key::HolsByEmployeeDate(7),
         key::HolsByEmployeeDate(3)},
        {tbl::Hols, tag::HolsByEmployeeDate, "HolsByEmployeeDate/2",
         key::HolsByEmployeeDate(7, kDayA), key::HolsByEmployeeDate(3, kDayB)},
        {tbl::Hols, tag::HolsByPaidDateEmployee, "HolsByPaidDateEmployee/1",
         key::HolsByPaidDateEmployee("k"), key::HolsByPaidDateEmployee("m")},
        {tbl::Hols, tag::HolsByPaidDateEmployee, "HolsByPaidDateEmployee/2",
         key::HolsByPaidDateEmployee("k", kDayA), key::HolsByPaidDateEmployee("m", kDayB)},
        {tbl::Hols, tag::HolsByPaidDateEmployee, "HolsByPaidDateEmployee/3",
         key::HolsByPaidDateEmployee("k", kDayA, 7), key::HolsByPaidDateEmployee("m", kDayB, 3)},
        {tbl::Leave, tag::LeaveByRecord, "LeaveByRecord/1", key::LeaveByRecord(7),
         key::LeaveByRecord(3)},
        {tbl::Leave, tag::LeaveByEmployee, "LeaveByEmployee/1", key::LeaveByEmployee(7),
         key::LeaveByEmployee(3)},
        {tbl::Leave, tag::LeaveByPaidDateEmployee, "LeaveByPaidDateEmployee/1",
         key::LeaveByPaidDateEmployee("k"), key::LeaveByPaidDateEmployee("m")},
        {tbl::Leave, tag::LeaveByPaidDateEmployee, "LeaveByPaidDateEmployee/2",
         key::LeaveByPaidDateEmployee("k", kDayA), key::LeaveByPaidDateEmployee("m", kDayB)},
        {tbl::Leave, tag::LeaveByPaidDateEmployee, "LeaveByPaidDateEmployee/3",
         key::LeaveByPaidDateEmployee("k", kDayA, 7), key::LeaveByPaidDateEmployee("m", kDayB, 3)},
        {tbl::Leave, tag::LeaveByEmployeeDate, "LeaveByEmployeeDate/1", key::LeaveByEmployeeDate(7),
         key::LeaveByEmployeeDate(3)},
        {tbl::Leave, tag::LeaveByEmployeeDate, "LeaveByEmployeeDate/2",
         key::LeaveByEmployeeDate(7, kDayA), key::LeaveByEmployeeDate(3, kDayB)},
        {tbl::Weekly, tag::WeeklyByWeekEmployee, "WeeklyByWeekEmployee/1",
         key::WeeklyByWeekEmployee(7), key::WeeklyByWeekEmployee(3)},
        {tbl::Weekly, tag::WeeklyByWeekEmployee, "WeeklyByWeekEmployee/2",
         key::WeeklyByWeekEmployee(7, 7), key::WeeklyByWeekEmployee(3, 3)},
        {tbl::Weekly, tag::WeeklyByWeekEmployee, "WeeklyByWeekEmployee/3",
         key::WeeklyByWeekEmployee(7, 7, "ka"), key::WeeklyByWeekEmployee(3, 3, "mb")},
        {tbl::Weekly, tag::WeeklyByEmployeeWeek, "WeeklyByEmployeeWeek/1",
         key::WeeklyByEmployeeWeek(7), key::WeeklyByEmployeeWeek(3)},
        {tbl::Weekly, tag::WeeklyByEmployeeWeek, "WeeklyByEmployeeWeek/2",
         key::WeeklyByEmployeeWeek(7, 7), key::WeeklyByEmployeeWeek(3, 3)},
        {tbl::Weekly, tag::WeeklyByEmployeeWeek, "WeeklyByEmployeeWeek/3",
         key::WeeklyByEmployeeWeek(7, 7, "ka"), key::WeeklyByEmployeeWeek(3, 3, "mb")},
        {tbl::Lookup, tag::LookupByTypeDescription, "LookupByTypeDescription/1",
         key::LookupByTypeDescription("k"), key::LookupByTypeDescription("m")},
        {tbl::Lookup, tag::LookupByTypeDescription, "LookupByTypeDescription/2",
         key::LookupByTypeDescription("k", "ka"), key::LookupByTypeDescription("m", "mb")},
        {tbl::Lookup, tag::LookupByDescription, "LookupByDescription/1",
         key::LookupByDescription("ka"), key::LookupByDescription("mb")},
        {tbl::OldEmpP45, tag::OldEmpP45ByEmployee, "OldEmpP45ByEmployee/1",
         key::OldEmpP45ByEmployee(7), key::OldEmpP45ByEmployee(3)},
        {tbl::OldEmpP45, tag::OldEmpP45ByWeekEmployee, "OldEmpP45ByWeekEmployee/1",
         key::OldEmpP45ByWeekEmployee(7), key::OldEmpP45ByWeekEmployee(3)},
        {tbl::OldEmpP45, tag::OldEmpP45ByWeekEmployee, "OldEmpP45ByWeekEmployee/2",
         key::OldEmpP45ByWeekEmployee(7, 7), key::OldEmpP45ByWeekEmployee(3, 3)},
        {tbl::OldEmpP45, tag::OldEmpP45ByWeekEmployee, "OldEmpP45ByWeekEmployee/3",
         key::OldEmpP45ByWeekEmployee(7, 7, "ka"), key::OldEmpP45ByWeekEmployee(3, 3, "mb")},
        {tbl::PrsaProv, tag::PrsaProvById, "PrsaProvById/1", key::PrsaProvById("ka"),
         key::PrsaProvById("mb")},
        {tbl::PrsaInfo, tag::PrsaInfoByProvider, "PrsaInfoByProvider/1",
         key::PrsaInfoByProvider("ka"), key::PrsaInfoByProvider("mb")},
        {tbl::PrsaInfo, tag::PrsaInfoByEmployee, "PrsaInfoByEmployee/1", key::PrsaInfoByEmployee(7),
         key::PrsaInfoByEmployee(3)},
        {tbl::PrsaInfo, tag::PrsaInfoByEmployeeWeek, "PrsaInfoByEmployeeWeek/1",
         key::PrsaInfoByEmployeeWeek(7), key::PrsaInfoByEmployeeWeek(3)},
        {tbl::PrsaInfo, tag::PrsaInfoByEmployeeWeek, "PrsaInfoByEmployeeWeek/2",
         key::PrsaInfoByEmployeeWeek(7, 7), key::PrsaInfoByEmployeeWeek(3, 3)},
        {tbl::PrsaInfo, tag::PrsaInfoByEmployeeWeek, "PrsaInfoByEmployeeWeek/3",
         key::PrsaInfoByEmployeeWeek(7, 7, "ka"), key::PrsaInfoByEmployeeWeek(3, 3, "mb")},
        {tbl::PrsaSchem, tag::PrsaSchemByProvider, "PrsaSchemByProvider/1",
         key::PrsaSchemByProvider("ka"), key::PrsaSchemByProvider("mb")},
        {tbl::PrsaSchem, tag::PrsaSchemByRef, "PrsaSchemByRef/1", key::PrsaSchemByRef("ka"),
         key::PrsaSchemByRef("mb")},
        {tbl::Deduction, tag::DeductionByEmployee, "DeductionByEmployee/1",
         key::DeductionByEmployee(7), key::DeductionByEmployee(3)},
        {tbl::PayDed, tag::PayDedByEmployeeWeek, "PayDedByEmployeeWeek/1",
         key::PayDedByEmployeeWeek(7), key::PayDedByEmployeeWeek(3)},
        {tbl::PayDed, tag::PayDedByEmployeeWeek, "PayDedByEmployeeWeek/2",
         key::PayDedByEmployeeWeek(7, 7), key::PayDedByEmployeeWeek(3, 3)},
        {tbl::PayDed, tag::PayDedByEmployeeWeek, "PayDedByEmployeeWeek/3",
         key::PayDedByEmployeeWeek(7, 7, "ka"), key::PayDedByEmployeeWeek(3, 3, "mb")},
        {tbl::PayDed, tag::PayDedByWeekEmployee, "PayDedByWeekEmployee/1",
         key::PayDedByWeekEmployee(7), key::PayDedByWeekEmployee(3)},
        {tbl::PayDed, tag::PayDedByWeekEmployee, "PayDedByWeekEmployee/2",
         key::PayDedByWeekEmployee(7, 7), key::PayDedByWeekEmployee(3, 3)},
        {tbl::PayDed, tag::PayDedByWeekEmployee, "PayDedByWeekEmployee/3",
         key::PayDedByWeekEmployee(7, 7, "ka"), key::PayDedByWeekEmployee(3, 3, "mb")},
        {tbl::PayDed, tag::PayDedByDescription, "PayDedByDescription/1",
         key::PayDedByDescription("ka"), key::PayDedByDescription("mb")},
        {tbl::PayDed, tag::PayDedByEmployeeWeekType, "PayDedByEmployeeWeekType/1",
         key::PayDedByEmployeeWeekType(7), key::PayDedByEmployeeWeekType(3)},
        {tbl::PayDed, tag::PayDedByEmployeeWeekType, "PayDedByEmployeeWeekType/2",
         key::PayDedByEmployeeWeekType(7, 7), key::PayDedByEmployeeWeekType(3, 3)},
        {tbl::PayDed, tag::PayDedByEmployeeWeekType, "PayDedByEmployeeWeekType/3",
         key::PayDedByEmployeeWeekType(7, 7, "k"), key::PayDedByEmployeeWeekType(3, 3, "m")},
        {tbl::PayDed, tag::PayDedByEmployeeWeekType, "PayDedByEmployeeWeekType/4",
         key::PayDedByEmployeeWeekType(7, 7, "k", "ka"),
         key::PayDedByEmployeeWeekType(3, 3, "m", "mb")},
        {tbl::HolSumm, tag::HolSummByEmployee, "HolSummByEmployee/1", key::HolSummByEmployee(7),
         key::HolSummByEmployee(3)},
        {tbl::Banks, tag::BanksByNsc, "BanksByNsc/1", key::BanksByNsc("ka"), key::BanksByNsc("mb")},
        {tbl::Banks, tag::BanksByBic, "BanksByBic/1", key::BanksByBic("ka"), key::BanksByBic("mb")},
        {tbl::Rpn, tag::RpnByRef, "RpnByRef/1", key::RpnByRef(7), key::RpnByRef(3)},
        {tbl::Rpn, tag::RpnByPpsn, "RpnByPpsn/1", key::RpnByPpsn("ka"), key::RpnByPpsn("mb")},
        {tbl::Rpn, tag::RpnByEmployee, "RpnByEmployee/1", key::RpnByEmployee(7),
         key::RpnByEmployee(3)},
        {tbl::Rpn, tag::RpnByEmployeeNumber, "RpnByEmployeeNumber/1", key::RpnByEmployeeNumber(7),
         key::RpnByEmployeeNumber(3)},
        {tbl::Rpn, tag::RpnByEmployeeNumber, "RpnByEmployeeNumber/2",
         key::RpnByEmployeeNumber(7, 7), key::RpnByEmployeeNumber(3, 3)},
        {tbl::RpnHeader, tag::RpnHeaderByRef, "RpnHeaderByRef/1", key::RpnHeaderByRef(7),
         key::RpnHeaderByRef(3)},
        {tbl::NoRpn, tag::NoRpnByRef, "NoRpnByRef/1", key::NoRpnByRef(7), key::NoRpnByRef(3)},
        {tbl::NoRpn, tag::NoRpnByEmployee, "NoRpnByEmployee/1", key::NoRpnByEmployee(7),
         key::NoRpnByEmployee(3)},
        {tbl::RosErrors, tag::RosErrorsByTypeRef, "RosErrorsByTypeRef/1",
         key::RosErrorsByTypeRef("k"), key::RosErrorsByTypeRef("m")},
        {tbl::RosErrors, tag::RosErrorsByTypeRef, "RosErrorsByTypeRef/2",
         key::RosErrorsByTypeRef("k", 7), key::RosErrorsByTypeRef("m", 3)},
        {tbl::RosErrors, tag::RosErrorsByTypeMessage, "RosErrorsByTypeMessage/1",
         key::RosErrorsByTypeMessage("k"), key::RosErrorsByTypeMessage("m")},
        {tbl::RosErrors, tag::RosErrorsByTypeMessage, "RosErrorsByTypeMessage/2",
         key::RosErrorsByTypeMessage("k", "ka"), key::RosErrorsByTypeMessage("m", "mb")},
        {tbl::PrsHead, tag::PrsHeadBySubmission, "PrsHeadBySubmission/1",
         key::PrsHeadBySubmission("ka"), key::PrsHeadBySubmission("mb")},
        {tbl::PrsHead, tag::PrsHeadByRunRefUpper, "PrsHeadByRunRefUpper/1",
         key::PrsHeadByRunRefUpper("ka"), key::PrsHeadByRunRefUpper("mb")},
        {tbl::PrsHead, tag::PrsHeadByRunRef, "PrsHeadByRunRef/1", key::PrsHeadByRunRef("ka"),
         key::PrsHeadByRunRef("mb")},
        {tbl::PrsHead, tag::PrsHeadBySubDate, "PrsHeadBySubDate/1", key::PrsHeadBySubDate(kDayA),
         key::PrsHeadBySubDate(kDayB)},
        {tbl::PrsLines, tag::PrsLinesBySubmissionUpper, "PrsLinesBySubmissionUpper/1",
         key::PrsLinesBySubmissionUpper("ka"), key::PrsLinesBySubmissionUpper("mb")},
        {tbl::PrsLines, tag::PrsLinesByLineItem, "PrsLinesByLineItem/1",
         key::PrsLinesByLineItem("ka"), key::PrsLinesByLineItem("mb")},
        {tbl::PrsLines, tag::PrsLinesByWeekEmployee, "PrsLinesByWeekEmployee/1",
         key::PrsLinesByWeekEmployee(7), key::PrsLinesByWeekEmployee(3)},
        {tbl::PrsLines, tag::PrsLinesByWeekEmployee, "PrsLinesByWeekEmployee/2",
         key::PrsLinesByWeekEmployee(7, 7), key::PrsLinesByWeekEmployee(3, 3)},
        {tbl::PrsLines, tag::PrsLinesByWeekEmployee, "PrsLinesByWeekEmployee/3",
         key::PrsLinesByWeekEmployee(7, 7, "ka"), key::PrsLinesByWeekEmployee(3, 3, "mb")},
        {tbl::PrsLines, tag::PrsLinesByEmployeeWeek, "PrsLinesByEmployeeWeek/1",
         key::PrsLinesByEmployeeWeek(7), key::PrsLinesByEmployeeWeek(3)},
        {tbl::PrsLines, tag::PrsLinesByEmployeeWeek, "PrsLinesByEmployeeWeek/2",
         key::PrsLinesByEmployeeWeek(7, 7), key::PrsLinesByEmployeeWeek(3, 3)},
        {tbl::PrsLines, tag::PrsLinesByEmployeeWeek, "PrsLinesByEmployeeWeek/3",
         key::PrsLinesByEmployeeWeek(7, 7, "ka"), key::PrsLinesByEmployeeWeek(3, 3, "mb")},
        {tbl::PrsLines, tag::PrsLinesByAction, "PrsLinesByAction/1", key::PrsLinesByAction("k"),
         key::PrsLinesByAction("m")},
        {tbl::PrsLines, tag::PrsLinesBySubmission, "PrsLinesBySubmission/1",
         key::PrsLinesBySubmission("ka"), key::PrsLinesBySubmission("mb")},
        {tbl::PrsLines, tag::PrsLinesByRunRef, "PrsLinesByRunRef/1", key::PrsLinesByRunRef("ka"),
         key::PrsLinesByRunRef("mb")},
        {tbl::PrsLines, tag::PrsLinesByEmployeeCeasedWeek, "PrsLinesByEmployeeCeasedWeek/1",
         key::PrsLinesByEmployeeCeasedWeek(7), key::PrsLinesByEmployeeCeasedWeek(3)},
        {tbl::PrsLines, tag::PrsLinesByEmployeeCeasedWeek, "PrsLinesByEmployeeCeasedWeek/2",
         key::PrsLinesByEmployeeCeasedWeek(7, "k"), key::PrsLinesByEmployeeCeasedWeek(3, "m")},
        {tbl::PrsLines, tag::PrsLinesByEmployeeCeasedWeek, "PrsLinesByEmployeeCeasedWeek/3",
         key::PrsLinesByEmployeeCeasedWeek(7, "k", 7),
         key::PrsLinesByEmployeeCeasedWeek(3, "m", 3)},
        {tbl::PrsHHold, tag::PrsHHoldBySubmission, "PrsHHoldBySubmission/1",
         key::PrsHHoldBySubmission("ka"), key::PrsHHoldBySubmission("mb")},
        {tbl::PrsHHold, tag::PrsHHoldByRunRef, "PrsHHoldByRunRef/1", key::PrsHHoldByRunRef("ka"),
         key::PrsHHoldByRunRef("mb")},
        {tbl::PrsLHold, tag::PrsLHoldBySubmission, "PrsLHoldBySubmission/1",
         key::PrsLHoldBySubmission("ka"), key::PrsLHoldBySubmission("mb")},
        {tbl::PrsLHold, tag::PrsLHoldByLineItem, "PrsLHoldByLineItem/1",
         key::PrsLHoldByLineItem("ka"), key::PrsLHoldByLineItem("mb")},
        {tbl::PrsLHold, tag::PrsLHoldByRunRef, "PrsLHoldByRunRef/1", key::PrsLHoldByRunRef("ka"),
         key::PrsLHoldByRunRef("mb")},
        {tbl::PrsiBd, tag::PrsiBdByWeekEmployee, "PrsiBdByWeekEmployee/1",
         key::PrsiBdByWeekEmployee(7), key::PrsiBdByWeekEmployee(3)},
        {tbl::PrsiBd, tag::PrsiBdByWeekEmployee, "PrsiBdByWeekEmployee/2",
         key::PrsiBdByWeekEmployee(7, 7), key::PrsiBdByWeekEmployee(3, 3)},
        {tbl::PrsiBd, tag::PrsiBdByWeekEmployee, "PrsiBdByWeekEmployee/3",
         key::PrsiBdByWeekEmployee(7, 7, "ka"), key::PrsiBdByWeekEmployee(3, 3, "mb")},
        {tbl::PrsiBd, tag::PrsiBdByEmployeeWeek, "PrsiBdByEmployeeWeek/1",
         key::PrsiBdByEmployeeWeek(7), key::PrsiBdByEmployeeWeek(3)},
        {tbl::PrsiBd, tag::PrsiBdByEmployeeWeek, "PrsiBdByEmployeeWeek/2",
         key::PrsiBdByEmployeeWeek(7, 7), key::PrsiBdByEmployeeWeek(3, 3)},
        {tbl::PrsiBd, tag::PrsiBdByEmployeeWeek, "PrsiBdByEmployeeWeek/3",
         key::PrsiBdByEmployeeWeek(7, 7, "ka"), key::PrsiBdByEmployeeWeek(3, 3, "mb")},
        {tbl::SubAdj, tag::SubAdjByEmployeeComplete, "SubAdjByEmployeeComplete/1",
         key::SubAdjByEmployeeComplete(7), key::SubAdjByEmployeeComplete(3)},
        {tbl::SubAdj, tag::SubAdjByEmployeeComplete, "SubAdjByEmployeeComplete/2",
         key::SubAdjByEmployeeComplete(7, "k"), key::SubAdjByEmployeeComplete(3, "m")},
        {tbl::SubAdj, tag::SubAdjByComplete, "SubAdjByComplete/1", key::SubAdjByComplete("k"),
         key::SubAdjByComplete("m")},
        {tbl::ExpBenefit, tag::ExpBenefitByEmployeeDateCode, "ExpBenefitByEmployeeDateCode/1",
         key::ExpBenefitByEmployeeDateCode(7), key::ExpBenefitByEmployeeDateCode(3)},
        {tbl::ExpBenefit, tag::ExpBenefitByEmployeeDateCode, "ExpBenefitByEmployeeDateCode/2",
         key::ExpBenefitByEmployeeDateCode(7, kDayA), key::ExpBenefitByEmployeeDateCode(3, kDayB)},
        {tbl::ExpBenefit, tag::ExpBenefitByEmployeeDateCode, "ExpBenefitByEmployeeDateCode/3",
         key::ExpBenefitByEmployeeDateCode(7, kDayA, "ka"),
         key::ExpBenefitByEmployeeDateCode(3, kDayB, "mb")},
        {tbl::ExpBenefit, tag::ExpBenefitBySubmitConfirmed, "ExpBenefitBySubmitConfirmed/1",
         key::ExpBenefitBySubmitConfirmed("k"), key::ExpBenefitBySubmitConfirmed("m")},
        {tbl::ExpBenefit, tag::ExpBenefitByLineItem, "ExpBenefitByLineItem/1",
         key::ExpBenefitByLineItem("ka"), key::ExpBenefitByLineItem("mb")},
        {tbl::ExpBenefit, tag::ExpBenefitByEmployee, "ExpBenefitByEmployee/1",
         key::ExpBenefitByEmployee(7), key::ExpBenefitByEmployee(3)},
        {tbl::ExpBenefit, tag::ExpBenefitByEmployeeCodeSequence,
         "ExpBenefitByEmployeeCodeSequence/1", key::ExpBenefitByEmployeeCodeSequence(7),
         key::ExpBenefitByEmployeeCodeSequence(3)},
        {tbl::ExpBenefit, tag::ExpBenefitByEmployeeCodeSequence,
         "ExpBenefitByEmployeeCodeSequence/2", key::ExpBenefitByEmployeeCodeSequence(7, "ka"),
         key::ExpBenefitByEmployeeCodeSequence(3, "mb")},
        {tbl::ExpBenefit, tag::ExpBenefitByEmployeeCodeSequence,
         "ExpBenefitByEmployeeCodeSequence/3", key::ExpBenefitByEmployeeCodeSequence(7, "ka", 7),
         key::ExpBenefitByEmployeeCodeSequence(3, "mb", 3)},
        {tbl::EbsHead, tag::EbsHeadBySubmission, "EbsHeadBySubmission/1",
         key::EbsHeadBySubmission("ka"), key::EbsHeadBySubmission("mb")},
        {tbl::EbsHead, tag::EbsHeadByRunRefUpper, "EbsHeadByRunRefUpper/1",
         key::EbsHeadByRunRefUpper("ka"), key::EbsHeadByRunRefUpper("mb")},
        {tbl::EbsHead, tag::EbsHeadByRunRef, "EbsHeadByRunRef/1", key::EbsHeadByRunRef("ka"),
         key::EbsHeadByRunRef("mb")},
        {tbl::EbsHead, tag::EbsHeadBySubDate, "EbsHeadBySubDate/1", key::EbsHeadBySubDate(kDayA),
         key::EbsHeadBySubDate(kDayB)},
        {tbl::EbsLines, tag::EbsLinesBySubmissionUpper, "EbsLinesBySubmissionUpper/1",
         key::EbsLinesBySubmissionUpper("ka"), key::EbsLinesBySubmissionUpper("mb")},
        {tbl::EbsLines, tag::EbsLinesByLineItem, "EbsLinesByLineItem/1",
         key::EbsLinesByLineItem("ka"), key::EbsLinesByLineItem("mb")},
        {tbl::EbsLines, tag::EbsLinesByAction, "EbsLinesByAction/1", key::EbsLinesByAction("k"),
         key::EbsLinesByAction("m")},
        {tbl::EbsLines, tag::EbsLinesBySubmission, "EbsLinesBySubmission/1",
         key::EbsLinesBySubmission("ka"), key::EbsLinesBySubmission("mb")},
        {tbl::EbsLines, tag::EbsLinesByRunRef, "EbsLinesByRunRef/1", key::EbsLinesByRunRef("ka"),
         key::EbsLinesByRunRef("mb")},
    };
    // A reference to the function-local static, so both tests that use it share one vector.
    return cases;
}

// Strips the arity, so "GrossByWeekEmployee/3" gives "GrossByWeekEmployee". A label without '/' is
// returned whole, because `find` gives npos.
std::string BuilderName(const TagCase& c) {
    const std::string s = c.builder;
    return s.substr(0, s.find('/'));
}

// Every tag constant has builders and belongs to its table; every catalogue
// tag is reached by one.
TEST(TableNames, TagConstantsCoverEveryCatalogueTag) {
    // Tag constants are the `tag` namespace entries of the tag-key header.
    auto declared = DeclaredConstants("src/data/tag_keys.h");
    std::set<std::string> tested;
    std::set<std::pair<std::string, std::string>> reached;
    for (const TagCase& c : Cases()) {
        // Builder labels stand in for tag identifiers. A case therefore only counts toward
        // coverage when its label prefix is spelt exactly as the `tag::` identifier.
        tested.insert(BuilderName(c));
        // Only key A's tag is compared; key B comes from the same builder call shape.
        EXPECT_EQ(c.a.tag, c.tag) << c.builder;
        const CatalogueTable* t = FindCatalogueTable(c.table);
        ASSERT_NE(t, nullptr) << c.builder;
        bool found = false;
        // A linear scan of the table's tags. Once `found` is set it stays true, and the comparison
        // is exact, case included.
        for (const CatalogueTag& tag : t->tags) found = found || tag.name == c.tag;
        EXPECT_TRUE(found) << c.builder << ": " << c.table << " has no tag " << c.tag;
        // Collects (table, tag) pairs for the reverse check against the catalogue.
        reached.emplace(std::string(c.table), std::string(c.tag));
    }
    // Every declared tag constant needs at least one builder case.
    for (const auto& [id, value] : declared["tag"])
        EXPECT_EQ(tested.count(id), 1u) << "tag::" << id << " has no builder case";
    // Equal sizes, together with the check above, also catch a label whose prefix names no tag
    // constant, such as a misspelt label.
    EXPECT_EQ(declared["tag"].size(), tested.size());
    // Every tag of every catalogue table must be reached by some case through the same table.
    for (const CatalogueTable& t : CompanyCatalogue())
        for (const CatalogueTag& tag : t.tags)
            EXPECT_EQ(reached.count({std::string(t.name), std::string(tag.name)}), 1u)
                << t.name << " " << tag.name << " has no named tag";
}

// Fills every field of the current record from one of two value sets; the
// builders' arguments in Cases() are the same values.
void FillRow(xbase::Cursor& c, const CatalogueTable& table, bool rowA) {
    // Field types are the single letters N, D, L and C. Any other type is left as the append left
    // it, so no builder may take such a field as an argument.
    for (const CatalogueField& f : table.fields) {
        switch (f.type) {
            case 'N':
                // Numbers are 7 for row A and 3 for row B, the same integers the builders receive.
                c.setInt(f.name, rowA ? 7 : 3);
                break;
            case 'D':
                // Dates use kDayA for row A and kDayB for row B, the same dates the builders
                // receive.
                c.setDate(f.name, rowA ? kDayA : kDayB);
                break;
            case 'L':
                // Logical fields are true in row A and false in row B.
                c.setBool(f.name, rowA);
                break;
            case 'C': {
                const std::string text = rowA ? "ka" : "mb";
                // Truncated to the field width. A length-1 field stores "k" or "m", which is why
                // those one-letter values appear in Cases(); `substr` returns the whole text when
                // the field is wider.
                c.setString(f.name, text.substr(0, static_cast<std::size_t>(f.length)));
                break;
            }
            default:
                break;
        }
    }
}

// Each builder's key, sought in its tag on a table made from the catalogue,
// finds the row whose values it was built from and not the other.
TEST(TableNames, EveryKeyBuilderFindsItsRow) {
    // A fresh temporary directory, so the tables created here start empty.
    tvtest::TempDir dir;
    xbase::Database db(dir.path());
    // One cursor per table, created the first time a case names that table and reused by all later
    // cases on it.
    std::map<std::string, xbase::Cursor> cursors;
    for (const TagCase& c : Cases()) {
        SCOPED_TRACE(c.builder);
        auto it = cursors.find(std::string(c.table));
        if (it == cursors.end()) {
            const CatalogueTable& table = *FindCatalogueTable(c.table);
            // Each table is created from its catalogue description once, before its cursor is
            // opened, and before any of its tags is searched.
            CreateCatalogueTable(db, table, false);
            xbase::Cursor cursor = db.cursor(table.name);
            // Row A is appended first, so it is record 1 and row B is record 2, as the
            // expectations below assume.
            for (bool rowA : {true, false}) {
                cursor.append();
                FillRow(cursor, table, rowA);
                cursor.post();
            }
            // The cursor is moved into the map, and `it` is pointed at the stored copy, so the
            // code below uses one path whether the table is new or reused.
            it = cursors.emplace(std::string(c.table), std::move(cursor)).first;
        }
        xbase::Cursor& cursor = it->second;
        // ASSERT ends the whole test at the first failing seek; SCOPED_TRACE above names the
        // builder in the failure output.
        ASSERT_TRUE(SeekBy(cursor, c.a));
        EXPECT_EQ(cursor.recNo(), 1u);
        // Seeking B after A also shows that the keys tell the two rows apart rather than both
        // landing on record 1.
        ASSERT_TRUE(SeekBy(cursor, c.b));
        EXPECT_EQ(cursor.recNo(), 2u);
        // The cursor must be on the case's tag after the seek. Names are compared upper-cased, so
        // a tag stored in a different case still passes.
        EXPECT_EQ(tv::UpperAscii(cursor.tag()), tv::UpperAscii(c.tag));
    }
}

// A key is the tag's expression formatted as the engine formats it.
TEST(TableNames, KeysFollowTheExpressionFormat) {
    // The expected key is the employee number 7 right-aligned in five characters ("    7")
    // followed by the date as YYYYMMDD ("20250103").
    EXPECT_EQ(key::HolsByEmployeeDate(7, kDayA).key, "    720250103");
    // The expected key is week 3 in two characters (" 3"), employee 12 in five ("   12"), then "A"
    // padded to two ("A ").
    EXPECT_EQ(key::PaymentByWeekEmployee(3, 12, "A").key, " 3   12A ");
    // Non-ASCII text is upper-cased as well: "ó" becomes "Ó". Ó takes two bytes in UTF-8, so the
    // first ten bytes are the upper-cased name and one padding space.
    EXPECT_EQ(key::EmployeeBySurname("ó briain").key.substr(0, 10), "Ó BRIAIN ");
    // The key has a fixed length of 20 whatever the input, so the two-character "S1" is padded
    // out.
    EXPECT_EQ(key::PrsHeadBySubmission("S1").key.size(), 20u);
    // Each built key also carries its tag, which SeekBy relies on to choose the tag.
    EXPECT_EQ(key::EmployeeByNumber(42).tag, tag::EmployeeByNumber);
}

}  // namespace

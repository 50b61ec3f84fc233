// "Calculate" of the quarterly earnings survey as one table of cases over
// CalculateEhecs: which employees count where, which payments and lines
// reach which cells, net-to-gross lines grossed up, benefit kinds, the
// averages of insured weeks and the roundings (hours added exactly and
// rounded once; pension to whole euros, a half to the even number).

#include "output/ehecs/ehecs_calculation.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "common/test_values.h"

using namespace tv;

namespace {

using tvtest::D;
using tvtest::M;

// Builds an employee row with its CSO type and category. A finish date left at its default is read
// as still employed; the hire case counts such rows at the quarter's last day.
EmployeeRow Emp(const char* type, const char* cate, Date start, Date finish = {}) {
    EmployeeRow e;
    e.csoType = type;
    e.csoCate = cate;
    e.startDate = start;
    e.finishDate = finish;
    return e;
}

// Builds a payment in the given month. The key's first letter picks the group (F to Ft, P to Pt, A
// to Ap) and its second picks the category (M to Mg, C to Cl, P to Ot), as the expected cells of
// the cases show.
EhecsPayment Pay(int month, const char* key, std::vector<EhecsPayLine> lines = {}) {
    EhecsPayment p;
    p.row.monthNo = month;
    p.csoKey = key;
    p.lines = std::move(lines);
    return p;
}

// The brace order follows EhecsPayLine's fields: total, then hours, then kind. That is why hours,
// the last parameter, comes second.
EhecsPayLine Line(const char* total, const char* kind, const char* hours = "0") {
    return {M(total), M(hours), kind};
}

// rows is brace-built as {employees, payments}. expected holds the decimal text of each cell that
// should be non-zero, and every other cell is compared with zero.
struct EhecsCase {
    const char* name;
    int quarter;
    EhecsRows rows;
    std::map<std::string, const char*> expected;  // cells not named must be 0
};

// Every case is calculated for 2025 and only the quarter varies. A case lists only the cells it
// expects to be non-zero.
std::vector<EhecsCase> Cases() {
    std::vector<EhecsCase> cases;
    // The month 9 line falls outside quarter 4, so the cell is 250.25 + 10 = 260.25.
    cases.push_back({"quarter 4 takes months 10 to 12 only",
                     4,
                     {{},
                      {Pay(9, "FM", {Line("100", "R")}), Pay(10, "FM", {Line("250.25", "R")}),
                       Pay(12, "FM", {Line("10", "R")})}},
                     {{"RegWgFtMg", "260.25"}}});
    // 1 April is quarter 2's first day, so this start makes one head in each of HireFtMg, FstFtMg
    // and LstFtMg.
    cases.push_back({"a start on the quarter's first day counts as hired and at both days",
                     2,
                     {{Emp("F", "M", D(2025, 4, 1))}, {}},
                     {{"HireFtMg", "1"}, {"FstFtMg", "1"}, {"LstFtMg", "1"}}});
    // The start on 10 May is missing from FstFtCl. The start on 30 June, the quarter's last day,
    // still counts as a hire and at the end; type P with category P lands in PtOt.
    cases.push_back({"a hire during the quarter counts at its end, not at its start",
                     2,
                     {{Emp("F", "C", D(2025, 5, 10)), Emp("P", "P", D(2025, 6, 30))}, {}},
                     {{"HireFtCl", "1"}, {"LstFtCl", "1"}, {"HirePtOt", "1"}, {"LstPtOt", "1"}}});
    // The finish on 31 May counts only at the first day. The finish on 31 March is before the
    // quarter and counts nowhere. The finish on 30 June counts at both days, which gives FstFtMg 2
    // and LstFtMg 1.
    cases.push_back(
        {"a leaver during the quarter counts at its start only; one gone before "
         "counts nowhere",
         2,
         {{Emp("F", "M", D(2020, 1, 1), D(2025, 5, 31)),
           Emp("F", "M", D(2020, 1, 1), D(2025, 3, 31)),
           Emp("F", "M", D(2020, 1, 1), D(2025, 6, 30))},
          {}},
         {{"FstFtMg", "2"}, {"LstFtMg", "1"}}});
    // An empty expected map means that every calculated cell must be zero.
    cases.push_back(
        {"type P with a blank category, or types A, O and X, count nowhere",
         1,
         {{Emp("P", "", D(2020, 1, 1)), Emp("A", "M", D(2020, 1, 1)), Emp("X", "C", D(2020, 1, 1))},
          {}},
         {}});
    {
        // The line is grossed up as 500 × 600 / 500 = 600.
        EhecsPayment p = Pay(1, "FM", {Line("500", "R")});
        p.netToGross = true;
        p.row.grossPay = M("600");
        p.row.netPayPer = M("500");
        cases.push_back({"a net-to-gross payment grosses its lines up by gross / net",
                         1,
                         {{}, {p}},
                         {{"RegWgFtMg", "600"}}});
    }
    // The car line's 100 is counted twice, in CarCl and in RegWgFtCl. The redundancy line's 2000
    // never reaches regular wages.
    cases.push_back({"a car line counts in Car and in regular wages; redundancy only in Red",
                     1,
                     {{}, {Pay(2, "FC", {Line("100", "C"), Line("2000", "D")})}},
                     {{"CarCl", "100"}, {"RegWgFtCl", "100"}, {"RedCl", "2000"}}});
    // Each benefit line also adds to regular wages, 10 + 20 + 30 = 60. Only the H line has hours,
    // and its 1 hour goes to CHrsPtOt.
    cases.push_back({"benefit kinds of a part-timer: health, housing, other benefits",
                     1,
                     {{}, {Pay(3, "PP", {Line("10", "H", "1"), Line("20", "E"), Line("30", "T")})}},
                     {{"VHIOt", "10"},
                      {"HseOt", "20"},
                      {"OtBenOt", "30"},
                      {"RegWgPtOt", "60"},
                      {"CHrsPtOt", "1"}}});
    cases.push_back({"overtime and irregular lines of a full-timer",
                     1,
                     {{}, {Pay(1, "FM", {Line("150", "O", "4"), Line("75", "I"), Line("5", "A")})}},
                     {{"OvrtFtMg", "150"}, {"OTHrFtMg", "4"}, {"IrrBFtMg", "80"}}});
    // Rounding each line first would give 8 + 8 = 16 and 0 + 0 + 0 = 0. Adding first gives 15 and
    // 1.5, and 1.5 rounds half to even to 2.
    cases.push_back(
        {"hours are added exactly and rounded once (7.5 + 7.5 is 15, not 16)",
         1,
         {{},
          {Pay(1, "FM", {Line("100", "R", "7.5"), Line("100", "R", "7.5")}),
           Pay(1, "PC", {Line("1", "R", "0.5"), Line("1", "R", "0.5"), Line("1", "R", "0.5")})}},
         {{"RegWgFtMg", "200"}, {"CHrsFtMg", "15"}, {"RegWgPtCl", "3"}, {"CHrsPtCl", "2"}}});
    {
        // All the pay is counted, 300 + 20 = 320 in AppWgCl. The 2.5 overtime hours round half to
        // even to 2. AppCl comes to 2 after the insured weeks are divided by 13.
        EhecsPayment a = Pay(1, "AC", {Line("300", "R", "39"), Line("20", "O", "2.5")});
        a.row.insWeeks = 20;
        a.row.erRsi = M("33.45");
        EhecsPayment o = Pay(1, "OP");
        o.row.insWeeks = 6;
        cases.push_back({"apprentices: all pay, hours, PRSI and weeks / 13 a half to even",
                         1,
                         {{}, {a, o}},
                         {{"AppWgCl", "320"},
                          {"CHrsApCl", "39"},
                          {"OTHrApCl", "2"},
                          {"SSecApCl", "33.45"},
                          {"AppCl", "2"}}});
    }
    {
        // Two contributions add to 100.50, which rounds half to even to 100, while 101.50 rounds
        // to 102. Employer PRSI goes by category alone, whether the employee is full or part time.
        EhecsPayment p1 = Pay(1, "FM");
        p1.pensionErCont = {M("60.25"), M("40.25")};
        p1.row.erRsi = M("88.40");
        EhecsPayment p2 = Pay(2, "PC");
        p2.pensionErCont = {M("101.50")};
        p2.row.erRsi = M("11.60");
        cases.push_back(
            {"pension to whole euros a half to even; employer PRSI of full and "
             "part-timers",
             1,
             {{}, {p1, p2}},
             {{"PenMg", "100"}, {"PenCl", "102"}, {"PRSIMg", "88.40"}, {"PRSICl", "11.60"}}});
    }
    {
        // Only the refund not kept on the social welfare cheque reaches Rfund. The blank-category,
        // X and empty keys add nothing, not even their own 11 refund or 999 lines.
        EhecsPayment refund = Pay(1, "FM");
        refund.row.dbNonTax = M("50");
        EhecsPayment kept = Pay(1, "FM");
        kept.row.dbNonTax = M("70");
        kept.row.keptSwCheque = true;
        EhecsPayment blankCategory = Pay(1, "F ", {Line("999", "R", "9")});
        blankCategory.row.dbNonTax = M("11");
        EhecsPayment excluded = Pay(1, "XM", {Line("999", "R")});
        EhecsPayment blank = Pay(1, "", {Line("999", "R")});
        cases.push_back({"refunds not kept by the employee; blank, incomplete and X keys skipped",
                         1,
                         {{}, {refund, kept, blankCategory, excluded, blank}},
                         {{"Rfund", "50"}}});
    }
    return cases;
}

// Each case is calculated for 2025. Every cell in EhecsCells is then checked, so any cell missing
// from expected is caught if it is not zero.
TEST(EhecsCalculation, TheCasesOfTheSurvey) {
    for (const EhecsCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const EhecsFigures f = CalculateEhecs(c.rows, 2025, c.quarter);
        // Asserting first stops on a misspelt expected name. Otherwise the loop over known cells
        // would never look at it, and the case would pass.
        for (const auto& [name, value] : c.expected) ASSERT_TRUE(EhecsCellIndex(name)) << name;
        for (const EhecsCell& cell : EhecsCells()) {
            const auto want = c.expected.find(cell.name);
            // A cell not listed is expected to equal Money{}, the zero value.
            const Money expected = want == c.expected.end() ? Money{} : M(want->second);
            EXPECT_EQ(f.at(cell.name), expected) << cell.name;
            // Calculate fills every cell it knows and none the user types.
            EXPECT_EQ(f.cells[*EhecsCellIndex(cell.name)].has_value(), !cell.typed()) << cell.name;
        }
    }
}

// 2024 and quarter 5 are refused with invalid_argument. EhecsQuarterOf maps quarter 4 to 1 October
// to 31 December and quarter 1 to a span ending 31 March.
TEST(EhecsCalculation, TheYearIsTheTaxYearAndTheQuarterOneToFour) {
    const EhecsRows rows;
    EXPECT_THROW(CalculateEhecs(rows, 2024, 1), std::invalid_argument);
    EXPECT_THROW(CalculateEhecs(rows, 2025, 5), std::invalid_argument);
    const EhecsQuarter q4 = EhecsQuarterOf(2025, 4);
    EXPECT_EQ(q4.first, Date::fromYmd(2025, 10, 1));
    EXPECT_EQ(q4.last, Date::fromYmd(2025, 12, 31));
    const EhecsQuarter q1 = EhecsQuarterOf(2025, 1);
    EXPECT_EQ(q1.last, Date::fromYmd(2025, 3, 31));
}

}  // namespace

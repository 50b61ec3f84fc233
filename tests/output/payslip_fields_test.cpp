// The figures a payslip works out from its payment, and the names of its
// files: pure functions, checked case by case.

#include "output/payslips/payslip_fields.h"

#include <gtest/gtest.h>

#include "common/test_values.h"
#include "platform/file_names.h"

namespace {

using tv::Money;
using tv::PayslipLanguage;

using tvtest::M;

// Builds n rows of one type, where row i is described "Ded<i>" and deducts i euros, so n rows add
// up to n(n+1)/2: four rows to 10, six to 21, eight to 36.
std::vector<tv::PayslipDeductionRow> Rows(int n, const char* type = "O") {
    std::vector<tv::PayslipDeductionRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({type, "Ded" + std::to_string(i), Money::fromEuros(i), Money()});
    return rows;
}

// Adds every column's amount, so a case can check that splitting rows into columns neither drops
// nor doubles any money.
Money Sum(const std::vector<tv::DeductionColumn>& cols) {
    Money s;
    for (const auto& c : cols) s += c.amount;
    return s;
}

TEST(PayslipDeductionColumns, ExtraDeductionsGoToAnOtherColumnSoTheColumnsAddUp) {
    struct Case {
        const char* label;
        int rows;
        const char* bik;
        std::vector<std::string> descs;
        const char* total;
    };
    const Case cases[] = {
        {"four rows", 4, "0", {"Ded1", "Ded2", "Ded3", "Ded4"}, "10"},
        {"four rows and BIK", 4, "7.50", {"Ded1", "Ded2", "Ded3", "Ded4", "*BIK"}, "17.50"},
        {"five rows and BIK", 5, "7.50", {"Ded1", "Ded2", "Ded3", "Ded4", "Ded5", "*BIK"}, "22.50"},
        {"six rows and BIK", 6, "7.50", {"Ded1", "Ded2", "Ded3", "Ded4", "Ded5", "Other"}, "28.50"},
        {"eight rows", 8, "0", {"Ded1", "Ded2", "Ded3", "Ded4", "Ded5", "Other"}, "36"},
    };
    for (const Case& c : cases) {
        // A zero BIK adds no column, as the "four rows" and "eight rows" cases show.
        const auto cols = tv::DeductionColumns(Rows(c.rows), M(c.bik));
        std::vector<std::string> descs;
        for (const auto& col : cols) descs.push_back(col.desc);
        EXPECT_EQ(descs, c.descs) << c.label;
        EXPECT_EQ(Sum(cols), M(c.total)) << c.label;
    }
    // The "Other" column of eight rows carries rows six to eight.
    EXPECT_EQ(tv::DeductionColumns(Rows(8), Money()).back().amount, M("21"));
}

TEST(PayslipPayLines, LinesBeyondFifteenAreCarriedByAnOtherLine) {
    std::vector<tv::PayslipPayLine> lines;
    for (int i = 1; i <= 17; ++i)
        lines.push_back({"Line" + std::to_string(i), M("1"), Money::fromEuros(i)});
    const auto printed = tv::PrintedPayLines(lines);
    ASSERT_EQ(printed.size(), 15u);
    EXPECT_EQ(printed[13].desc, "Line14");
    EXPECT_EQ(printed[14].desc, "Other");
    EXPECT_EQ(printed[14].total, M("48"));  // 15 + 16 + 17
    EXPECT_EQ(printed[14].units, M("3"));
    // With exactly fifteen lines everything fits, so the last line is printed under its own name
    // and no "Other" line appears.
    lines.resize(15);
    EXPECT_EQ(tv::PrintedPayLines(lines).back().desc, "Line15");
}

// Only rows of type "P" count, and only their fourth amount: 15 + 25 = 40. The health row's 99 and
// the third amounts (20 and 30) are left out.
TEST(PayslipEmployerContribution, EveryPensionRowCounts) {
    std::vector<tv::PayslipDeductionRow> rows = {{"P", "Pension A", M("20"), M("15")},
                                                 {"H", "Health", M("10"), M("99")},
                                                 {"P", "Pension B", M("30"), M("25")}};
    EXPECT_EQ(tv::EmployerPensionContribution(rows), M("40"));
    tv::PayslipPayment p;
    p.prsaEr = M("5");
    // The employer's total adds the PRSA employer amount to the pension rows: 40 + 5 = 45.
    EXPECT_EQ(tv::EmployerTotalContribution(p, rows), M("45"));
}

TEST(PayslipDisplayFields, WorkedOutFromThePayment) {
    tv::PayslipPayment p;
    p.payType = "W";
    p.weekNo = 3;
    p.monthNo = 1;
    // The number shown follows the pay type. Weekly shows weekNo, monthly shows monthNo, and
    // fortnightly halves weekNo, so week 4 is fortnight 2. An unknown type shows nothing.
    EXPECT_EQ(tv::DispIntDescrip(p, PayslipLanguage::English), "Week No: 3");
    EXPECT_EQ(tv::DispIntDescrip(p, PayslipLanguage::Irish), "Seachtain Uimh: 3");
    p.payType = "M";
    EXPECT_EQ(tv::DispIntDescrip(p, PayslipLanguage::English), "Month No: 1");
    EXPECT_EQ(tv::DispIntDescrip(p, PayslipLanguage::Irish), "Mí Uimh: 1");
    p.payType = "F";
    p.weekNo = 4;
    EXPECT_EQ(tv::DispIntDescrip(p, PayslipLanguage::English), "Fortnight No: 2");
    p.payType = "X";
    EXPECT_EQ(tv::DispIntDescrip(p, PayslipLanguage::English), "");

    // One period is singular and more are plural. Zero periods give an empty message rather than "
    // (0 Weeks)".
    EXPECT_EQ(tv::HolPayMsg(1, "W", PayslipLanguage::English), " (1 Week)");
    EXPECT_EQ(tv::HolPayMsg(3, "W", PayslipLanguage::English), " (3 Weeks)");
    EXPECT_EQ(tv::HolPayMsg(2, "M", PayslipLanguage::Irish), " (2 Mís)");
    EXPECT_EQ(tv::HolPayMsg(0, "W", PayslipLanguage::English), "");

    p.prsiClass = "A1";
    p.insWeeks = 1;
    // Classes are joined with "; ", each as class then insured weeks. A class with no weeks, like
    // A0 here, is skipped.
    EXPECT_EQ(tv::DispPRSIClasses(p), "A1 1");
    p.prsiClass2 = "AX";
    p.insWeeks2 = 2;
    p.prsiClass3 = "A0";  // no weeks: left out
    p.prsiClass4 = "J1";
    p.insWeeks4 = 1;
    EXPECT_EQ(tv::DispPRSIClasses(p), "A1 1; AX 2; J1 1");

    p.dbNonTax = M("50");
    p.nonGrPay = M("80");
    // The code is "Y" when there is a non-taxable amount, "K" when the social welfare cheque was
    // also kept, and "N" when the amount is zero. A kept cheque takes its amount out of net
    // non-gross pay: 80 - 50 = 30.
    EXPECT_EQ(tv::DispDB_NonTax(p), "Y");
    EXPECT_EQ(tv::NetNonGrossPay(p), M("80"));
    p.keptSwCheque = true;
    EXPECT_EQ(tv::DispDB_NonTax(p), "K");
    EXPECT_EQ(tv::NetNonGrossPay(p), M("30"));
    p.dbNonTax = Money();
    EXPECT_EQ(tv::DispDB_NonTax(p), "N");

    tv::PayslipPayment d;
    d.deduct1 = M("1");
    d.deduct2 = M("2");
    d.deduct3 = M("3");
    d.health = M("4");
    d.pension = M("5");
    d.bikAmt = M("6");
    d.prsaEe = M("7");
    d.racAmt = M("8");
    d.prdAmt = M("9");
    d.lptPaid = M("10");
    // TotDeds adds the ten deductions set here, 1 to 10, giving 55.
    EXPECT_EQ(tv::TotDeds(d), M("55"));
    d.taxPdPer = M("79.07");
    d.eeRsi = M("31.98");
    d.uscPaid = M("14.67");
    // StatDeds counts tax, employee PRSI and USC alone: 79.07 + 31.98 + 14.67 = 125.72, with none
    // of the 55 above.
    EXPECT_EQ(tv::StatDeds(d), M("125.72"));
}

TEST(PayslipDisplayFields, PeriodToDateShowsOnlyWhenItDiffersAndIsNotEmpty) {
    tv::PayslipPayment p;
    // The period-to-date block appears only when a period-to-date figure is non-zero and differs
    // from this payment's figure. So 100 against 100 is hidden, and 250 against 100 is shown.
    p.txlPayPer = M("100");
    EXPECT_FALSE(tv::ShowsPeriodToDate(p)) << "all period-to-date figures zero";
    p.ptTxlPay = M("100");
    EXPECT_FALSE(tv::ShowsPeriodToDate(p)) << "same as the payment";
    p.ptTxlPay = M("250");
    EXPECT_TRUE(tv::ShowsPeriodToDate(p));
}

TEST(PayslipFileNames, CarryThePayDateAndASafeLastName) {
    const tv::Date d = tv::Date::fromYmd(2025, 3, 5);
    // Dates read as a two-digit day, a short month name and a two-digit year.
    EXPECT_EQ(tv::ShortDateText(d), "05 Mar 25");
    EXPECT_EQ(tv::MailPayslipBaseName(12, d, 1), "Payslip_EmpNo 12 05 Mar 25_1");
    // The PDF name joins the first name's initial straight onto the last name, with no space
    // between them.
    EXPECT_EQ(tv::PayslipPdfFileName(12, "Seán", "Ó Súilleabháin", d, 2),
              "Payslip_12_SÓ Súilleabháin_05 Mar 25_2.pdf");
    // Slashes and control characters are dropped while dots stay, so the name holds no folder
    // separator: "../../etc/x\x01y" becomes "....etcxy" after the initial "A".
    EXPECT_EQ(tv::PayslipPdfFileName(7, "Ann", "../../etc/x\x01y", d, 1),
              "Payslip_7_A....etcxy_05 Mar 25_1.pdf");
    // A name made only of spaces and dots comes out empty.
    EXPECT_EQ(tv::FileNameSafe(" .. "), "");
    // A name typed with a character nobody sees is named as it is seen, so
    // that a search for "Súilleabháin" finds its payslips: the soft hyphen
    // went into the file's name, and a zero-width space before the first
    // name left the initial out.
    EXPECT_EQ(tv::PayslipPdfFileName(1, "\u200BSeán", "Ó Súille\u00ADabháin", d, 1),
              "Payslip_1_SÓ Súilleabháin_05 Mar 25_1.pdf");
    EXPECT_EQ(tv::PayslipPdfFileName(1, "Seán", "Mac\u2060Giolla\uFEFF", d, 1),
              "Payslip_1_SMacGiolla_05 Mar 25_1.pdf");
    // An empty subject gets the built one, with the trailing space of the last name trimmed. A
    // subject set by the company is used unchanged.
    EXPECT_EQ(tv::PayslipSubject("", "Seán", "Murphy ", 3, d, 1),
              "Payslip for S Murphy (3 ) 05 Mar 25_1");
    EXPECT_EQ(tv::PayslipSubject("Your payslip", "Seán", "Murphy", 3, d, 1), "Your payslip");
}

}  // namespace

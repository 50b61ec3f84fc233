/*
 * Covers the rebuild of cumulatives. From processed payments, processed earlier-employment
 * (OLDEMPP45) figures and mid-year start (EMPHIST) figures, it recomputes the EMPLOYEE totals,
 * LASTPROC and INSWEEKS, the running to-date fields of each PAYMENT row, CLASSHIST week counts and
 * the PRSA fields of PAYDED lines. Helpers find an employee by a seek on Tag1, read payments in
 * record order and sum class history per class. AddPayment writes identical amounts each time, so
 * a to-date figure after n payments is n times one payment's amount. The tests cover cut-offs by
 * basis, pay type and holidays, how sheets affect those after them, a failed rebuild leaving the
 * data untouched, joining a caller's action, and CumulativesMatchPayments.
 */
#include "company/rebuild_cumulatives.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_values.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

using tv::Money;
using tv::PromptButton;

namespace {

using tvtest::AddRow;
using Field = tvtest::FieldValue;

// The session's payroll database, the same one the fixtures fill.
tv::xbase::Database& Db() {
    return tvtest::Session().Data().PayrollData();
}

using tvtest::M;

// A missing employee fails the test through EXPECT, but the cursor is still returned to the
// caller.
tv::xbase::Cursor Employee(int empNo) {
    auto c = Db().cursor("EMPLOYEE");
    c.setTag("Tag1");
    EXPECT_TRUE(c.seek(static_cast<double>(empNo))) << "employee " << empNo;
    return c;
}

// The employee's payments in record order.
std::vector<std::map<std::string, Money>> Payments(int empNo,
                                                   std::initializer_list<const char*> fields) {
    // Reads only the requested fields, each as money. Rows keep record order and are not sorted by
    // week.
    std::vector<std::map<std::string, Money>> rows;
    auto c = Db().cursor("PAYMENT");
    for (bool ok = c.first(); ok; ok = c.next()) {
        if (c.getInt("EMPNO") != empNo) continue;
        auto& row = rows.emplace_back();
        for (const char* f : fields) row[f] = c.getMoney(f);
    }
    return rows;
}

// CLASSHIST of an employee as class -> weeks.
std::map<std::string, std::int64_t> ClassHistory(int empNo) {
    // NOWEEKS is summed per class, so several rows of one class show as a single total.
    std::map<std::string, std::int64_t> weeks;
    auto c = Db().cursor("CLASSHIST");
    for (bool ok = c.first(); ok; ok = c.next())
        if (c.getInt("EMPNO") == empNo) weeks[c.getString("CLASS")] += c.getInt("NOWEEKS");
    return weeks;
}

// One processed payment with the amounts that feed the running totals.
struct Pay {
    // By default a payment is weekly, on the cumulative basis "C", with one insurable week, an 850
    // cut-off, sheet 01 and class A1. Designated initialisers override single fields.
    int empNo = 1;
    int week = 1;
    int month = 1;
    const char* payType = "W";
    const char* basis = "C";
    int insWeeks = 1;
    Money stdCutOff = M("850");
    const char* payNdx = "01";
    const char* prsiClass = "A1";
};

// Each payment gets gross 1000, tax 150, employee PRSI 40, employer PRSI 111.50, net 780, actual
// pay 770, taxable 950, credit 76.93, USC 20 and LPT 5.
void AddPayment(const Pay& p, std::initializer_list<Field> more = {}) {
    tvtest::InAction([&] {
        auto c = Db().cursor("PAYMENT");
        c.append();
        c.setInt("EMPNO", p.empNo);
        c.setInt("WEEKNO", p.week);
        c.setInt("MONTHNO", p.month);
        c.setString("PAYTYPE", p.payType);
        c.setString("TAXBASIS", p.basis);
        c.setInt("INSWEEKS", p.insWeeks);
        c.setMoney("STDCUTOFF", p.stdCutOff);
        c.setString("PayNdx", p.payNdx);
        c.setString("PRSICLASS", p.prsiClass);
        c.setMoney("GROSS_PAY", M("1000"));
        c.setMoney("TAXPDPER", M("150"));
        c.setMoney("EE_RSI", M("40"));
        c.setMoney("ER_RSI", M("111.50"));
        c.setMoney("NETPAYPER", M("780"));
        c.setMoney("ACTPAY", M("770"));
        c.setMoney("TXLPAYPER", M("950"));
        c.setMoney("NONTXPYPER", M("50"));
        c.setMoney("TAXCREDIT", M("76.93"));
        c.setMoney("GL_GROSS", M("1000"));
        c.setMoney("USCPAID", M("20"));
        c.setMoney("LPT_PAID", M("5"));
        c.setMoney("NonGrPay", M("10"));
        c.setMoney("NonTaxDeds", M("50"));
        // The extra fields are written after the defaults, so they override them. The variant's
        // held type picks the matching setter.
        for (const Field& f : more) {
            if (auto* i = std::get_if<int>(&f.value)) c.setInt(f.name, *i);
            if (auto* s = std::get_if<const char*>(&f.value)) c.setString(f.name, *s);
            if (auto* m = std::get_if<Money>(&f.value)) c.setMoney(f.name, *m);
        }
        c.post();
    });
}

}  // namespace

// With no payments, the totals come only from processed OLDEMPP45 and EMPHIST figures. Previous
// stored values such as CUMACTPAY 999, LASTPROC 40 and INSWEEKS 30 are replaced.
TEST(RebuildCumulatives, WithoutPaymentsTotalsAreThePreviousAndMidYearFigures) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}, {"CUMACTPAY", M("999")}, {"LASTPROC", 40}, {"INSWEEKS", 30}});
    AddRow("EMPLOYEE", {{"EMPNO", 2}, {"CUMPAY", M("5")}});
    AddRow("OLDEMPP45", {{"EMPNO", 1},
                         {"P45PAY", M("5000")},
                         {"P45TAX", M("1000")},
                         {"P45_USCGRS", M("5000")},
                         {"P45_USCPD", M("100")},
                         {"PROCESSED", true}});
    AddRow("OLDEMPP45",
           {{"EMPNO", 1}, {"P45PAY", M("7777")}, {"P45TAX", M("7")}});  // not processed
    AddRow("EMPHIST", {{"EMPNO", 1},
                       {"PROCESSED", true},
                       {"MYS_GRSPAY", M("3000")},
                       {"THISEMPPAY", M("2800")},
                       {"THISEMPTAX", M("400")},
                       {"TOTALEE", M("120")},
                       {"TOTALER", M("330")},
                       {"GROSS_LEVY", M("3000")},
                       {"MYS_USCPD", M("60")},
                       {"MYS_LPT", M("20")},
                       {"PRSICLASS1", "A1"},
                       {"INSWEEKS1", 8},
                       {"PRSICLASS2", "AX "},
                       {"INSWEEKS2", 2}});
    AddRow("EMPHIST",
           {{"EMPNO", 2}, {"MYS_GRSPAY", M("4000")}, {"PRSICLASS1", "A1"}, {"INSWEEKS1", 9}});
    // All three existing CLASSHIST rows of employee 1 are expected to go. The rebuilt history
    // comes from EMPHIST alone: A1 8 weeks and AX 2 weeks.
    AddRow("CLASSHIST", {{"CLASS", "ZZ"}, {"EMPNO", 1}, {"NOWEEKS", 4}});  // invalid class
    AddRow("CLASSHIST", {{"CLASS", "A0"}, {"EMPNO", 1}, {"NOWEEKS", 5}});  // stale
    AddRow("CLASSHIST", {{"CLASS", "A1"}, {"EMPNO", 1}, {"NOWEEKS", 3}});  // recounted

    tv::RebuildCumulatives(tvtest::Session().PayrollData());

    auto e = Employee(1);
    // CUMPAY is 5000+3000 and CUMTAX is 1000+400. CUMNETTXLPAY is 5000+2800, and CUMNONTAX is
    // 3000-2800. CUMRSI is 120+330, and CUMUSCPAID is 100+60.
    const std::pair<const char*, const char*> expected[] = {
        {"CUMPAY", "8000"},       {"CUMTAX", "1400"},
        {"CUMNETT", "6320"},  // 8000 - 1400 - 120 - 160
        {"CUMNETTXLPAY", "7800"}, {"CUMTAXABLE", "8000"},
        {"CUMNONTAX", "200"},     {"CUMEERSI", "120"},
        {"CUMERRSI", "330"},      {"CUMRSI", "450"},
        {"CUMGSLEVY", "8000"},    {"CUMUSCPAID", "160"},
        {"LPT_PAID", "20"},       {"CUMACTPAY", "0"},
        {"CUMTXCRD", "0"},        {"CUMERPSA", "0"},
    };
    for (const auto& [field, amount] : expected) EXPECT_EQ(e.getMoney(field), M(amount)) << field;
    // INSWEEKS is 8+2 from the two EMPHIST classes, and LASTPROC is 0 because no payment exists.
    EXPECT_EQ(e.getInt("INSWEEKS"), 10);
    EXPECT_EQ(e.getInt("LASTPROC"), 0);
    EXPECT_EQ(ClassHistory(1), (std::map<std::string, std::int64_t>{{"A1", 8}, {"AX", 2}}));

    // Mid-year figures not yet processed do not count.
    EXPECT_TRUE(Employee(2).getMoney("CUMPAY").isZero());
    EXPECT_TRUE(ClassHistory(2).empty());

    // The rebuild writes one audit row with these action, detail and type values.
    auto audit = Db().cursor("TRANSLOG");
    ASSERT_TRUE(audit.first());
    EXPECT_EQ(audit.getString("AUDACTION"), "Uti");
    EXPECT_EQ(audit.getString("AUDDET1"), "Rebuld Cumulatives");
    EXPECT_EQ(audit.getString("AUDTYPE"), "G");
}

TEST(RebuildCumulatives, PaymentsGetRunningTotalsPerEmployee) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}});
    AddRow("EMPLOYEE", {{"EMPNO", 2}});
    AddRow("EMPLOYEE", {{"EMPNO", 3}, {"PAYPERIOD", "F"}});
    for (int week = 1; week <= 5; ++week) {
        // Employee 1 is paid weeks 1 to 5, with 2 insurable weeks in week 5. Employee 2 is paid
        // weeks 1 and 2.
        AddPayment({.week = week, .insWeeks = week == 5 ? 2 : 1});
        if (week <= 2) AddPayment({.empNo = 2, .week = week});
    }
    // Employee 3 is fortnightly with a 1700 cut-off per fortnight, paid in weeks 2 and 4.
    AddPayment({.empNo = 3, .week = 2, .payType = "F", .insWeeks = 2, .stdCutOff = M("1700")});
    AddPayment({.empNo = 3, .week = 4, .payType = "F", .insWeeks = 2, .stdCutOff = M("1700")});
    // Week 5 pays a week of holidays in advance.
    AddRow("WEEKLY",
           {{"EMPNO", 1}, {"WEEKNO", 5}, {"PayNdx", "01"}, {"INCLHOLS", true}, {"HOLPERS", 1}});

    tv::RebuildCumulatives(tvtest::Session().PayrollData());

    const auto rows = Payments(
        1, {"EE_RSI_TD", "ER_RSI_TD", "TOT_RSI_TD", "NETPAYTD", "ACTPAYTD", "CUMTXPD", "CUMNONTAX",
            "TC_TODATE", "PERCUTOFF", "CUMCUTOFF", "CUMPDLEVY", "NONGPTD", "NETTXLPAYTD"});
    ASSERT_EQ(rows.size(), 5u);
    // Each to-date field is n times one payment's amount. For example TOT_RSI_TD is (40 + 111.50)
    // × n.
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("week " + std::to_string(n));
        const auto& r = rows[std::size_t(n - 1)];
        EXPECT_EQ(r.at("EE_RSI_TD"), M("40") * n);
        EXPECT_EQ(r.at("ER_RSI_TD"), M("111.50") * n);
        EXPECT_EQ(r.at("TOT_RSI_TD"), M("151.50") * n);
        EXPECT_EQ(r.at("NETPAYTD"), M("780") * n);
        EXPECT_EQ(r.at("ACTPAYTD"), M("770") * n);
        EXPECT_EQ(r.at("CUMTXPD"), M("150") * n);
        EXPECT_EQ(r.at("CUMNONTAX"), M("50") * n);
        EXPECT_EQ(r.at("TC_TODATE"), M("76.93") * n);
        EXPECT_EQ(r.at("CUMPDLEVY"), M("20") * n);
        EXPECT_EQ(r.at("NONGPTD"), M("10") * n);
        EXPECT_EQ(r.at("NETTXLPAYTD"), M("950") * n);
        // Cumulative basis, weekly: (week + holiday weeks) x the period's cut-off.
        EXPECT_EQ(r.at("CUMCUTOFF"), M("850") * (n == 5 ? 6 : n));
        // Week 5 includes one holiday week. So its period cut-off is 2 × 850 and its cumulative
        // cut-off counts 6 weeks: 6 × 850 = 5100.
        EXPECT_EQ(r.at("PERCUTOFF"), M("850") * (n == 5 ? 2 : 1));
    }

    auto e1 = Employee(1);
    // CUMPAY is 5 × 1000 and CUMTAXABLE is 5 × 950, and CUMACTPAY is 5 × 770. INSWEEKS is
    // 1+1+1+1+2 = 6. LASTPROC 6 is week 5 plus the holiday week, and A1 collects all 6 insurable
    // weeks.
    EXPECT_EQ(e1.getMoney("CUMPAY"), M("5000"));
    EXPECT_EQ(e1.getMoney("CUMTAXABLE"), M("4750"));
    EXPECT_EQ(e1.getMoney("CUMNETTXLPAY"), M("4750"));
    EXPECT_EQ(e1.getMoney("CUMACTPAY"), M("3850"));
    EXPECT_EQ(e1.getMoney("CUMNONGP"), M("50"));
    EXPECT_EQ(e1.getMoney("LPT_PAID"), M("25"));
    EXPECT_EQ(e1.getInt("INSWEEKS"), 6);
    EXPECT_EQ(e1.getInt("LASTPROC"), 6);
    EXPECT_EQ(e1.getMoney("CUMCUTOFF"), M("5100")) << "the last payment's cut-off to date";
    EXPECT_EQ(ClassHistory(1), (std::map<std::string, std::int64_t>{{"A1", 6}}));

    auto e2 = Employee(2);
    // Two payments give CUMPAY 2 × 1000 and a cumulative cut-off of 2 × 850. The employee keeps
    // the last payment's value.
    EXPECT_EQ(e2.getMoney("CUMPAY"), M("2000"));
    EXPECT_EQ(e2.getInt("LASTPROC"), 2);
    EXPECT_EQ(Payments(2, {"CUMCUTOFF"}).back().at("CUMCUTOFF"), M("1700"));
    EXPECT_EQ(e2.getMoney("CUMCUTOFF"), M("1700"));

    // Fortnightly on a cumulative basis adds each period's cut-off.
    const auto fortnights = Payments(3, {"PERCUTOFF", "CUMCUTOFF"});
    ASSERT_EQ(fortnights.size(), 2u);
    // Week 2 is the first fortnight (1700), and week 4 adds another 1700 to reach 3400.
    EXPECT_EQ(fortnights[0].at("CUMCUTOFF"), M("1700"));
    EXPECT_EQ(fortnights[1].at("PERCUTOFF"), M("1700"));
    EXPECT_EQ(fortnights[1].at("CUMCUTOFF"), M("3400"));
}

TEST(RebuildCumulatives, CutOffsAndLastProcessedWeekByBasisPayTypeAndHolidays) {
    struct Case {
        const char* name;
        Pay pay;
        bool inclHols;
        int holPers;
        const char* period;
        const char* cumulative;
        int lastProc;
    };
    // The figures processing gives the sheet (the periods to date on the
    // cumulative basis, the sheet and its holidays on week 1 basis, the
    // emergency cut-off as it stands), whatever its insurable weeks.
    const Case cases[] = {
        {"C F week 1 two weeks",
         {.week = 1, .payType = "F", .insWeeks = 2, .stdCutOff = M("1700")},
         false,
         0,
         "1700",
         "1700",
         1},
        {"C F week 4 one holiday",
         {.week = 4, .payType = "F", .insWeeks = 4, .stdCutOff = M("1700")},
         true,
         1,
         "5100",
         "5100",
         6},
        {"C F part-period fortnight",
         {.week = 6, .payType = "F", .insWeeks = 1, .stdCutOff = M("1700")},
         false,
         0,
         "5100",
         "5100",
         6},
        {"C M month 12 one holiday",
         {.week = 52, .month = 12, .payType = "M", .stdCutOff = M("3600")},
         true,
         1,
         "43200",
         "43200",
         52},
        {"C M month 3 one holiday",
         {.week = 13, .month = 3, .payType = "M", .stdCutOff = M("3600")},
         true,
         1,
         "14400",
         "14400",
         18},
        {"C W holidays not included", {.week = 7, .insWeeks = 1}, false, 3, "5950", "5950", 7},
        {"C W week 1 no insurable weeks", {.week = 1, .insWeeks = 0}, false, 0, "850", "850", 1},
        {"C W two holidays", {.week = 9, .insWeeks = 3}, true, 2, "9350", "9350", 11},
        {"W F two weeks",
         {.week = 8, .payType = "F", .basis = "W", .insWeeks = 2, .stdCutOff = M("1700")},
         false,
         0,
         "1700",
         "1700",
         8},
        {"W F part-period fortnight",
         {.week = 8, .payType = "F", .basis = "W", .insWeeks = 1, .stdCutOff = M("1700")},
         false,
         0,
         "1700",
         "1700",
         8},
        {"W W two holidays", {.week = 9, .basis = "W"}, true, 2, "2550", "2550", 11},
        {"W W no insurable weeks",
         {.week = 9, .basis = "W", .insWeeks = 0},
         false,
         0,
         "850",
         "850",
         9},
        {"W M one holiday",
         {.week = 22, .month = 5, .payType = "M", .basis = "W", .stdCutOff = M("3600")},
         true,
         1,
         "7200",
         "7200",
         26},
        {"E W", {.week = 10, .basis = "E", .insWeeks = 2}, false, 0, "850", "0", 10},
        {"E W one holiday",
         {.week = 10, .basis = "E", .insWeeks = 2, .stdCutOff = M("1700")},
         true,
         1,
         "1700",
         "0",
         11},
        // The holidays of sheet 01 (added below) are not those of sheet 02.
        {"C W supplementary sheet", {.week = 7, .payNdx = "02"}, false, 0, "5950", "5950", 7},
    };
    // Each case gets its own employee number, one payment and one WEEKLY sheet 01 for the same
    // week. Thus "C W two holidays" gives (9 + 2) × 850 = 9350 with LASTPROC 11. "C W holidays not
    // included" ignores its 3 holidays: 7 × 850. "C F week 4 one holiday" counts 2 fortnights plus
    // 1: 3 × 1700 = 5100. "W W two holidays" takes the sheet and its holidays: 3 × 850. Emergency
    // cases keep the cut-off as it stands and a cumulative cut-off of 0.
    tvtest::CompanyFixture company;
    int empNo = 0;
    for (const Case& c : cases) {
        ++empNo;
        AddRow("EMPLOYEE", {{"EMPNO", empNo}});
        Pay pay = c.pay;
        pay.empNo = empNo;
        AddPayment(pay);
        AddRow("WEEKLY", {{"EMPNO", empNo},
                          {"WEEKNO", pay.week},
                          {"PayNdx", "01"},
                          {"INCLHOLS", c.inclHols},
                          {"HOLPERS", c.holPers}});
    }
    // The last case, sheet 02 in week 7, also gets this sheet-01 row with 4 holidays. Its expected
    // 7 × 850 and LASTPROC 7 show that those holidays are not applied to sheet 02.
    AddRow("WEEKLY",
           {{"EMPNO", empNo}, {"WEEKNO", 7}, {"PayNdx", "01"}, {"INCLHOLS", true}, {"HOLPERS", 4}});

    tv::RebuildCumulatives(tvtest::Session().PayrollData());

    empNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++empNo;
        // at(0) is enough because every case employee has exactly one payment.
        const auto row = Payments(empNo, {"PERCUTOFF", "CUMCUTOFF"}).at(0);
        EXPECT_EQ(row.at("PERCUTOFF"), M(c.period));
        EXPECT_EQ(row.at("CUMCUTOFF"), M(c.cumulative));
        EXPECT_EQ(Employee(empNo).getInt("LASTPROC"), c.lastProc);
    }
}

// What each sheet adds to the cut-off and credits to date depends on the
// sheets before it: a second sheet of a cumulative period adds nothing, the
// first cumulative sheet after emergency ones takes every period to date,
// and a contract employee carries no tax, credit or cut-off to date.
TEST(RebuildCumulatives, FiguresToDateFollowTheSheetsBefore) {
    // Employee 1 has two sheets in week 7 and then week 8. Employee 2 is a monthly contract worker
    // with a processed earlier employment. Employee 3 has two emergency weeks followed by a
    // cumulative week.
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}});
    AddRow("EMPLOYEE", {{"EMPNO", 2}, {"PAYPERIOD", "M"}, {"CONTRACT", true}});
    AddRow("EMPLOYEE", {{"EMPNO", 3}});
    AddRow("OLDEMPP45",
           {{"EMPNO", 2}, {"P45PAY", M("5000")}, {"P45TAX", M("500")}, {"PROCESSED", true}});
    AddPayment({.week = 7});
    // In week 7, sheet 01 takes 7 × 850 = 5950. Sheet 02 adds 0 to the cut-off, yet its credit and
    // tax still add: 2 × 76.93 and 300. Week 8 adds 850 to reach 6800.
    AddPayment({.week = 7, .insWeeks = 0, .payNdx = "02"});
    AddPayment({.week = 8});
    // The contract payments keep period cut-offs of 3600 and 2 × 3600. Their cumulative cut-off,
    // credits and tax to date stay 0 whatever TAXCREDIT holds.
    const Pay contract{.empNo = 2, .payType = "M", .stdCutOff = M("3600"), .prsiClass = ""};
    Pay month2 = contract;
    month2.week = 9;
    month2.month = 2;
    AddPayment(contract, {{"TAXCREDIT", M("331.25")}, {"TAXPDPER", M("0")}});
    AddPayment(month2, {{"TAXCREDIT", M("662.50")}, {"TAXPDPER", M("0")}});
    // On emergency weeks credits and cumulative cut-off stay 0 while tax still accumulates (150,
    // then 300). Week 3, the first cumulative sheet, takes all 3 weeks: 2550.
    AddPayment({.empNo = 3, .week = 1, .basis = "E"}, {{"TAXCREDIT", M("0")}});
    AddPayment({.empNo = 3, .week = 2, .basis = "E"}, {{"TAXCREDIT", M("0")}});
    AddPayment({.empNo = 3, .week = 3}, {{"TAXCREDIT", M("230.79")}});

    tv::RebuildCumulatives(tvtest::Session().PayrollData());

    struct Expected {
        int empNo;
        std::size_t row;
        const char *period, *cumulative, *credits, *tax;
    };
    const Expected expected[] = {
        {1, 0, "5950", "5950", "76.93", "150"}, {1, 1, "0", "5950", "153.86", "300"},
        {1, 2, "850", "6800", "230.79", "450"}, {2, 0, "3600", "0", "0", "0"},
        {2, 1, "7200", "0", "0", "0"},          {3, 0, "850", "0", "0", "150"},
        {3, 1, "850", "0", "0", "300"},         {3, 2, "2550", "2550", "230.79", "450"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE("employee " + std::to_string(e.empNo) + " payment " +
                     std::to_string(e.row + 1));
        const auto row =
            Payments(e.empNo, {"PERCUTOFF", "CUMCUTOFF", "TC_TODATE", "CUMTXPD"}).at(e.row);
        EXPECT_EQ(row.at("PERCUTOFF"), M(e.period));
        EXPECT_EQ(row.at("CUMCUTOFF"), M(e.cumulative));
        EXPECT_EQ(row.at("TC_TODATE"), M(e.credits));
        EXPECT_EQ(row.at("CUMTXPD"), M(e.tax));
    }
    auto e2 = Employee(2);
    // Employee 2 carries no tax, credit or cut-off, although the P45 holds tax of 500. CUMPAY is
    // 5000 from the P45 plus 2 × 1000.
    EXPECT_EQ(e2.getMoney("CUMTXCRD"), Money());
    EXPECT_EQ(e2.getMoney("CUMCUTOFF"), Money());
    EXPECT_EQ(e2.getMoney("CUMTAX"), Money());
    EXPECT_EQ(e2.getMoney("CUMPAY"), M("7000"));
}

TEST(RebuildCumulatives, ExtraClassesAndPRSAEmployerContribution) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}});
    AddRow("DEDUCTION", {{"EMPNO", 1}, {"NOMPRSA", "PR1"}, {"NOMPRSAER", "PR2"}});
    // Week 3 adds class AX with 2 weeks and class S1 with 0 weeks. The employer PRSA amounts are
    // 50 in week 3 and 60 in week 4.
    AddPayment({.week = 3}, {{"PRSICL2", "AX"},
                             {"INSWKS2", 2},
                             {"PRSICL3", "S1"},
                             {"INSWKS3", 0},
                             {"PRSA_ER", M("50")},
                             {"PRSA_EE", M("30")}});
    AddPayment({.week = 4}, {{"PRSA_ER", M("60")}});
    // Week 3: a pension line without employer part comes before the PRSA line.
    AddRow("PAYDED",
           {{"EMPNO", 1}, {"WEEKNO", 3}, {"PayNdx", "01"}, {"TYPE", "P"}, {"NOMCODE", "PEN01"}});
    // The week-3 PRSA line, type S, is expected to receive the DEDUCTION codes PR1/PR2, the
    // payment's 50 as ERCONT and NOTAX. The pension line before it stays as written.
    AddRow("PAYDED", {{"EMPNO", 1}, {"WEEKNO", 3}, {"PayNdx", "01"}, {"TYPE", "S"}});
    // Week 4: the PRSA line has its employer contribution already.
    AddRow("PAYDED", {{"EMPNO", 1},
                      {"WEEKNO", 4},
                      {"PayNdx", "01"},
                      {"TYPE", "S"},
                      {"ERCONT", M("20")},
                      {"NOMCODE", "OLD"}});

    tv::RebuildCumulatives(tvtest::Session().PayrollData());

    // A1 counts one week for each of the two payments, and S1, having 0 weeks, gets no row.
    // INSWEEKS is 1+2+0+1 = 4 and CUMERPSA is 50+60.
    EXPECT_EQ(ClassHistory(1), (std::map<std::string, std::int64_t>{{"A1", 2}, {"AX", 2}}));
    EXPECT_EQ(Employee(1).getInt("INSWEEKS"), 4);
    EXPECT_EQ(Employee(1).getMoney("CUMERPSA"), M("110"));

    struct Line {
        std::string type, nomCode, nomEr;
        Money erCont;
        bool noTax;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> lines;
    auto c = Db().cursor("PAYDED");
    for (bool ok = c.first(); ok; ok = c.next())
        lines.push_back({c.getString("TYPE"), c.getString("NOMCODE"), c.getString("NOMER"),
                         c.getMoney("ERCONT"), c.getBool("NOTAX")});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE((lines[0] == Line{"P", "PEN01", "", Money(), false}));
    EXPECT_TRUE((lines[1] == Line{"S", "PR1", "PR2", M("50"), true}));
    // The week-4 line already had ERCONT 20, so it is left with its 20 and its OLD code.
    EXPECT_TRUE((lines[2] == Line{"S", "OLD", "", M("20"), false}));
}

TEST(RebuildCumulatives, AFailedRebuildChangesNothing) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}, {"CUMPAY", M("123")}});
    AddRow("EMPLOYEE", {{"EMPNO", 2}});
    AddRow("CLASSHIST", {{"CLASS", "ZZ"}, {"EMPNO", 1}, {"NOWEEKS", 4}});
    AddPayment({.empNo = 1, .week = 1});
    // 110 insurable weeks do not fit the employee's two-digit field.
    AddPayment({.empNo = 2, .week = 1, .insWeeks = 60});
    AddPayment({.empNo = 2, .week = 2, .insWeeks = 50});

    EXPECT_THROW(tv::RebuildCumulatives(tvtest::Session().PayrollData()), tv::xbase::XbaseError);
    // Employee 1's totals, the payment's to-date figures and the ZZ class row all keep their
    // earlier values, and no audit row is written.
    EXPECT_EQ(Employee(1).getMoney("CUMPAY"), M("123"));
    EXPECT_TRUE(Payments(1, {"EE_RSI_TD"}).at(0).at("EE_RSI_TD").isZero());
    EXPECT_EQ(ClassHistory(1), (std::map<std::string, std::int64_t>{{"ZZ", 4}}));
    EXPECT_EQ(Db().cursor("TRANSLOG").count(), 0u);

    // The silent rebuild reports the table error and gives false.
    tv::ScriptedPrompter prompts;
    // The scope makes prompts current, so CurrentPrompter() returns it. The single Ok acknowledges
    // the error message.
    tv::ScopedPrompter scope(prompts);
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(
        tv::RebuildCumulativesSilent(tvtest::Session().PayrollData(), tv::CurrentPrompter()));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].icon, tv::PromptIcon::Error);
    EXPECT_EQ(Employee(1).getMoney("CUMPAY"), M("123"));
}

TEST(RebuildCumulatives, JoinsTheActionOfItsCaller) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}, {"CUMPAY", M("123")}});
    AddPayment({.week = 1});
    {
        tv::CompanyAction action(Db());
        // The rebuild writes inside the caller's action, so its result is visible before commit.
        // The rollback then undoes both the totals and the audit row.
        tv::RebuildCumulatives(action);
        EXPECT_EQ(Employee(1).getMoney("CUMPAY"), M("1000"));
        action.rollback();  // the caller's later step failed
    }
    EXPECT_EQ(Employee(1).getMoney("CUMPAY"), M("123"));
    EXPECT_EQ(Db().cursor("TRANSLOG").count(), 0u);
}

TEST(RebuildCumulatives, CumulativesMatchPaymentsComparesCumPayWithTheLatestWeek) {
    struct Case {
        const char* name;
        const char* cumPay;
        bool matches;
    };
    // Payments: week 1 sheet 01 (1000), week 2 sheet 01 (2000), week 2
    // sheet 02 (2300, the latest).
    const Case cases[] = {
        {"latest payment", "2300", true},
        {"other sheet of the latest week", "2000", true},
        {"an earlier week", "1000", false},
        {"no payment agrees", "0", false},
    };
    // Each case builds a fresh company with three payments. CUMPAY is compared with the GP_TODATE
    // values of the latest week, so either sheet of week 2 matches while week 1's value does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvtest::CompanyFixture company;
        AddRow("EMPLOYEE", {{"EMPNO", 1}, {"CUMPAY", M(c.cumPay)}});
        // Payments are added out of week order, so the latest week is chosen by WEEKNO and not by
        // record position.
        AddPayment({.week = 2, .payNdx = "02"}, {{"GP_TODATE", M("2300")}});
        AddPayment({.week = 1}, {{"GP_TODATE", M("1000")}});
        AddPayment({.week = 2}, {{"GP_TODATE", M("2000")}});
        EXPECT_EQ(tv::CumulativesMatchPayments(tvtest::Session().PayrollData()), c.matches);
    }

    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 4}});
    // An employee with no payments and a zero CUMPAY matches, while a non-zero total with no
    // payments does not.
    EXPECT_TRUE(tv::CumulativesMatchPayments(tvtest::Session().PayrollData()));
    AddRow("EMPLOYEE", {{"EMPNO", 5}, {"CUMPAY", M("0.01")}});  // no payments but a total
    EXPECT_FALSE(tv::CumulativesMatchPayments(tvtest::Session().PayrollData()));
}

// The weekly tax summary, tax cards, payroll information and deductions by
// employee: their pure parts (periods, nominal lines, tax basis, period
// shares, exact cents) and, over the demonstration company with weeks 1
// and 2 processed, their totals against the PAYMENT rows, their display
// lists against tests/golden/<report>/demo_weeks_1_2/expected.txt (written
// with TV_UPDATE_GOLDEN=1), their PDF text and a PNG of page 1 of each.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <fstream>

#include "common/test_values.h"
#include "output/page_fit.h"
#include "output/pdf_tools.h"
#include "output/report/page_source.h"
#include "output/report/report_pdf.h"
#include "output/reports/deductions_report.h"
#include "output/reports/payroll_information.h"
#include "output/reports/tax_calendar.h"
#include "output/reports/tax_cards.h"
#include "output/reports/tax_summary.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"

namespace {

namespace fs = std::filesystem;
using namespace tv;

using tvtest::M;

// Only the week number is set. Every other field keeps the default that ReportPeriodChoice gives
// it.
ReportPeriodChoice Weekly(int week) {
    ReportPeriodChoice c;
    c.week = week;
    return c;
}

TEST(ReportPeriods, FortnightWeeksAndWhichPaymentsBelong) {
    struct Case {
        int taxWeek, first, last;
    };
    // Fortnights pair an odd week with the next even week, so weeks 9 and 10 both give 9–10. Week
    // 53 has no partner and stands alone as 53–53.
    for (const Case& c :
         {Case{10, 9, 10}, Case{9, 9, 10}, Case{1, 1, 2}, Case{52, 51, 52}, Case{53, 53, 53}}) {
        const PaymentWeekSpan span = FortnightWeeks(c.taxWeek);
        EXPECT_EQ(span.first, c.first) << c.taxWeek;
        EXPECT_EQ(span.last, c.last) << c.taxWeek;
    }
    // The fields are weekly, fortnightly and monthly ticks, then week 10, fortnight 5 and month 3.
    // The third argument of PaymentInPeriod is the payment's week and the fourth its month. So a
    // fortnightly payment in week 9 falls in fortnight 5 (weeks 9–10), and one in week 11 does
    // not.
    ReportPeriodChoice all{true, true, true, 10, 5, 3};
    EXPECT_TRUE(PaymentInPeriod(all, 'W', 10, 3));
    EXPECT_FALSE(PaymentInPeriod(all, 'W', 9, 3));
    EXPECT_TRUE(PaymentInPeriod(all, 'F', 9, 0));
    EXPECT_FALSE(PaymentInPeriod(all, 'F', 11, 0));
    EXPECT_TRUE(PaymentInPeriod(all, 'M', 13, 3));
    EXPECT_FALSE(PaymentInPeriod(Weekly(10), 'M', 13, 3));
    EXPECT_EQ(PeriodHeading(all, "Tax week No: "), "Tax week No: 10; Fortnight No: 5; Month No: 3");
    EXPECT_EQ(NoPaymentsMessage(Weekly(7)), "No Payments to report for Week No: 7");
}

TEST(TaxSummary, AccountingSummaryNamesThePeriodKindOfTheRun) {
    struct Case {
        ReportPeriodChoice choice;
        const char* title;
    };
    // The title names each ticked period kind with its number, joined by "; " when more than one
    // is ticked.
    for (const Case& c :
         {Case{{true, false, false, 5, 3, 2}, "Accounting Summary For Week 5"},
          Case{{false, true, false, 5, 3, 2}, "Accounting Summary For Fortnight 3"},
          Case{{false, false, true, 5, 3, 2}, "Accounting Summary For Month 2"},
          Case{{true, false, true, 5, 3, 2}, "Accounting Summary For Week 5; Month 2"}})
        EXPECT_EQ(AccountingSummaryTitle(c.choice), c.title);
}

TEST(TaxSummary, NominalLinesGroupByCodeOrDescriptionAndKeepOneOrder) {
    std::vector<NominalLine> lines;
    AddToNominal(lines, {"Union", "N1", "", M("5"), M("1.50")});
    // A deduction with both an employee code (N3) and an employer code (N2) is split in two. N3
    // carries the employee's 10 and N2 the employer's 12.34, as the expected lines show.
    AddToNominal(lines, {"Pension", "N3", "N2", M("10"), M("12.34")});
    AddToNominal(lines, {"Social club", "", "", M("2"), M("0")});
    // Lines with no code are merged by description, so the two Social club lines become one of 2 +
    // 3 = 5.
    AddToNominal(lines, {"Social club", "", "", M("3"), M("0")});
    AddToNominal(lines, {"Canteen", "", "", M("1"), M("0")});
    // After sorting, blank-code lines come first by description, then coded lines by code.
    SortNominal(lines);
    ASSERT_EQ(lines.size(), 5u);
    const NominalLine expected[] = {{"", "Canteen", M("1"), M("0")},
                                    {"", "Social club", M("5"), M("0")},
                                    {"N1", "Union", M("5"), M("1.50")},
                                    {"N2", "Pension", M("0"), M("12.34")},
                                    {"N3", "Pension", M("10"), M("0")}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].code, expected[i].code) << i;
        EXPECT_EQ(lines[i].desc, expected[i].desc) << i;
        EXPECT_EQ(lines[i].employee, expected[i].employee) << i;
        EXPECT_EQ(lines[i].employer, expected[i].employer) << i;
    }
}

TEST(TaxSummary, AmountsPrintToTheCentAndEveryDrawingIsTheSame) {
    TaxSummary s;
    TaxSummaryLine l;
    l.empNo = 1;
    l.name = "Ann Lee";
    l.gross = M("12345.67");
    l.usc = M("1234.56");
    l.tax = M("2345.67");
    l.netPay = M("8765.43");
    // Two identical lines double every total: USC 1234.56 × 2 = 2469.12, gross 24691.34, and net
    // less BIK 8765.43 × 2 = 17530.86.
    s.lines = {l, l};
    s.nominal = {{"", "Club", M("1.11"), M("0")}, {"N1", "Union", M("123456.78"), M("2.22")}};
    s.totals = SumTaxSummary(s.lines);
    ScriptedPrompter prompts;
    const auto pages = TaxSummaryPages(s, Weekly(2), Date::fromYmd(2025, 1, 10), prompts);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].hasText("1,234.56"));
    // The cents are printed exactly; no rounding to a coarser step is allowed.
    EXPECT_FALSE(pages[0].hasText("1,234.60"));
    EXPECT_TRUE(pages[0].hasText("2,469.12"));   // USC total
    EXPECT_TRUE(pages[0].hasText("24,691.34"));  // gross total
    EXPECT_TRUE(pages[1].hasText("123,456.78"));
    // Page 2 holds the nominal lines, where the blank code is printed as "<Blank>".
    EXPECT_TRUE(pages[1].hasText("<Blank>"));
    EXPECT_TRUE(pages[1].hasText("17,530.86"));  // bank: net less BIK
    const auto again = TaxSummaryPages(s, Weekly(2), Date::fromYmd(2025, 1, 10), prompts);
    // Drawing the same summary twice must give the same dump, so nothing in the pages may depend
    // on earlier calls.
    EXPECT_EQ(DumpPages(pages), DumpPages(again));
}

// Long names, the largest amounts and every period ticked: on A4
// landscape every column, the whole heading and every name stay inside the
// printable area, and the "Employee Cost Summary" title is printed whole.
TEST(TaxSummary, LongNamesLargestAmountsAndEveryPeriodStayInsideThePage) {
    TaxSummary s;
    s.accounts.companyName = "Ballymaloe Agricultural Machinery and Engineering Services Limited";
    for (int i = 1; i <= 3; ++i) {
        TaxSummaryLine l;
        l.empNo = 999999;
        l.name = "Bartholomew Fitzgerald-O'Callaghan Montgomery-Ní Bhriain";
        for (Money* m : {&l.gross, &l.bik, &l.gpToDate, &l.tcToDate, &l.cumCutOff, &l.cumTax,
                         &l.tax, &l.usc, &l.eePrsi, &l.totPrsi})
            *m = M("999999.99");
        l.prsiClass = "AX";
        s.lines.push_back(l);
    }
    s.nominal = {{"NOMINAL123", "Very Long Deduction Description", M("999999.99"), M("999999.99")}};
    s.totals = SumTaxSummary(s.lines);
    ReportPeriodChoice all;
    all.weekly = all.fortnightly = all.monthly = true;
    all.week = 2;
    all.fortnight = 1;
    all.month = 1;
    ScriptedPrompter prompts;
    const auto pages = TaxSummaryPages(s, all, Date::fromYmd(2026, 1, 10), prompts);
    ASSERT_EQ(pages.size(), 2u);
    // 842 by 595 points is A4 landscape.
    EXPECT_EQ(pages[0].size, QSizeF(842, 595));
    EXPECT_THAT(tvtest::PageFitFaults(pages), ::testing::IsEmpty());
    EXPECT_TRUE(pages[0].hasText("2,999,999.97"));  // the gross total
    EXPECT_TRUE(pages[0].hasText("AX"));
    const QString costTitle = pages[1].allText().simplified();
    EXPECT_TRUE(costTitle.contains("Employee Cost Summary for Week 2; Fortnight 1; Month 1"))
        << costTitle.toStdString();
    EXPECT_TRUE(pages[0].allText().simplified().contains(
        "Bartholomew Fitzgerald-O'Callaghan Montgomery-Ní Bhriain"));
}

// Tax basis letters are read without regard to case, an empty basis shows as Emergency, and an
// exclusion order replaces whatever the basis letter says. The period credit is rounded up to the
// cent: 333.333 becomes 333.34 and 76.923 becomes 76.93. A fortnightly card takes the same /52
// share as a weekly one.
TEST(TaxCards, TaxBasisAndPeriodShareFollowTheEmployee) {
    struct Case {
        const char* basis;
        const char* period;
        const char* shown;
        const char* credit;
        bool exclusionOrder = false;
    };
    for (const Case& c :
         {Case{"e", "M", "Emergency", "333.34"},  // 4000 / 12 = 333.333
          Case{"c", "F", "Cumulative", "76.93"},  // 4000 / 52 = 76.923
          Case{"W", "W", "Week/Month 1", "76.93"}, Case{"", "W", "Emergency", "76.93"},
          Case{"C", "W", "Exclusion Order", "76.93", true},
          Case{"E", "M", "Exclusion Order", "333.34", true}}) {
        TaxCardEmployee e;
        e.empNo = 3;
        e.taxBasis = c.basis;
        e.exclusionOrder = c.exclusionOrder;
        e.payPeriod = c.period;
        e.annualTaxCredit = M("4000");
        const std::vector<Row> rows = BuildTaxCardRows({e});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(std::get<QString>(rows[0][kTcBasis]), c.shown) << c.basis;
        EXPECT_EQ(std::get<Money>(rows[0][kTcTaxCredit]), M(c.credit)) << c.basis;
        // A card row without payment lines carries kTcHasPayment false.
        EXPECT_FALSE(std::get<bool>(rows[0][kTcHasPayment]));
    }
}

// An employee paid under an exclusion order: the card names the order as
// its basis and its lines show the tax and USC processing took, none.
TEST(TaxCards, AnExclusionOrderIsTheCardsBasisAndItsLinesHoldNoTaxOrUsc) {
    tvtest::DemoPayRun demo;
    tvtest::InAction([&] {
        auto e = demo.employee(1);
        e.edit();
        // Employee 1 is set to be paid under an exclusion order before week 1 is processed with
        // 1800 of basic pay.
        e.setString("EXL_ORD", "Y");
        e.post();
    });
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "1800"}});
    ASSERT_EQ(
        ProcessPayPeriod(demo.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}).processedCount(),
        1);
    const std::vector<TaxCardEmployee> cards = LoadTaxCards(demo.db(), 1);
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_EQ(cards[0].payments.size(), 1u);
    const TaxCardPayment& p = cards[0].payments[0];
    EXPECT_EQ(p.tax, Money());
    EXPECT_EQ(p.cumTax, Money());
    EXPECT_EQ(p.usc, Money());
    EXPECT_FALSE(p.eePrsi.isZero());
    // Net pay is gross less employee PRSI alone, so neither tax nor USC was taken.
    EXPECT_EQ(p.netPay, M("1800") - p.eePrsi);
    const std::vector<Row> rows = BuildTaxCardRows(cards);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(std::get<QString>(rows[0][kTcBasis]), "Exclusion Order");

    BandedReport report(TaxCardReportDef("TV Demo Bakery Ltd", Date::fromYmd(2025, 1, 10), cards),
                        rows, {});
    ASSERT_EQ(report.pageCount(), 1);
    EXPECT_TRUE(report.page(1)->hasText("Exclusion Order"));
    EXPECT_THAT(tvtest::PageFitFaults(AllPages(report)), ::testing::IsEmpty());
    const RecordedPage* page = report.page(1);
    // Pages are measured in points, so 96/72 scales them to pixels at 96 dots per inch.
    QImage image((page->size * 96.0 / 72.0).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReplayPage(*page, painter);
    painter.end();
    const fs::path png = fs::path(TV_REPORTS_PNG_DIR);
    fs::create_directories(png);
    EXPECT_TRUE(image.save(QString::fromStdString((png / "tax_card_exclusion.png").string())));
}

// A card row carries the card's totals; its payment lines are built only
// when the layout reaches the card, once, and the totals reach the footer.
TEST(TaxCards, PaymentLinesAreBuiltAsTheLayoutReachesEachCard) {
    std::vector<TaxCardEmployee> list(3);
    for (int i = 0; i < 3; ++i) {
        list[static_cast<std::size_t>(i)].empNo = i + 1;
        list[static_cast<std::size_t>(i)].lastName = QStringLiteral("Card%1").arg(i + 1);
    }
    // The first card runs over page 1; the second has no payments.
    for (int w = 1; w <= 60; ++w) {
        TaxCardPayment p;
        p.week = w;
        p.gross = M("100.10");
        p.usc = M("1.01");
        list[0].payments.push_back(p);
    }
    // The third card has two payments. Only the second has a week (9) and tax (12.34), so the
    // card's tax total is 12.34.
    list[2].payments.resize(2);
    list[2].payments[1].week = 9;
    list[2].payments[1].tax = M("12.34");

    const std::vector<Row> rows = BuildTaxCardRows(list);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<Money>(rows[0][kTcGross]), M("6006.00"));
    EXPECT_EQ(std::get<Money>(rows[0][kTcUsc]), M("60.60"));
    // A card with no payments has empty totals rather than zero amounts.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[1][kTcGross]));
    EXPECT_EQ(std::get<Money>(rows[2][kTcTax]), M("12.34"));
    for (const Row& r : rows) EXPECT_FALSE(std::get<bool>(r[kTcHasPayment]));

    const std::vector<Row> lines = BuildTaxCardPaymentRows(list[2]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::get<std::int64_t>(lines[1][kTcWeek]), 9);
    // With no first name set, the name cell is a space followed by the last name.
    EXPECT_EQ(std::get<QString>(lines[1][kTcName]), " Card3");
    EXPECT_TRUE(std::get<bool>(lines[1][kTcHasPayment]));

    BandedReportDef def = TaxCardReportDef("Cards Ltd", Date::fromYmd(2025, 3, 1), list);
    std::vector<std::int64_t> asked;
    // This wrapper records the employee number of each card whose payment lines are built, then
    // calls the report's own builder.
    def.subRows = [&asked, build = def.subRows](const Row& card) {
        asked.push_back(std::get<std::int64_t>(card[kTcEmpNo]));
        return build(card);
    };
    BandedReport report(std::move(def), rows, {});
    ASSERT_NE(report.page(1), nullptr);
    // Laying out page 1 builds only the first card's lines. Counting pages then reaches the other
    // cards, and each card is built once, so no number repeats.
    EXPECT_EQ(asked, std::vector<std::int64_t>{1});
    EXPECT_EQ(report.pageCount(), 4);
    EXPECT_EQ(asked, (std::vector<std::int64_t>{1, 2, 3}));
    // Card 1's sixty lines run onto page 2, where its totals footer is printed; cards 2 and 3 take
    // pages 3 and 4.
    EXPECT_TRUE(report.page(2)->hasText("6,006.00"));
    EXPECT_TRUE(report.page(2)->hasText("60.60"));
    EXPECT_TRUE(report.page(4)->hasText("12.34"));
}

// Weeks 1 and 2 of the demonstration company for its weekly employees 1
// and 4; employee 1 has a supplementary sheet in week 2.  Each sheet of
// week 2 carries its own deduction lines.
class DemoReports : public ::testing::Test {
protected:
    // Week 1 processes one sheet each for employees 1 and 4. Week 2 has three sheets, two of them
    // employee 1's.
    DemoReports() {
        demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
        demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620.55"}});
        EXPECT_EQ(ProcessPayPeriod(demo.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)})
                      .processedCount(),
                  2);
        demo.addSheet(2, 1, "01", {{"Basic Pay", "1", "780"}});
        demo.addSheet(2, 1, "02", {{"Basic Pay", "1", "200"}});
        demo.addSheet(2, 4, "01", {{"Basic Pay", "1", "1234.56"}});
        const PayRun week2{0, 2, 1, Date::fromYmd(2025, 1, 10)};
        // The first run of week 2 is expected to process two sheets, and running it again to
        // process one more. With three week-2 sheets, that is the one left.
        EXPECT_EQ(ProcessPayPeriod(demo.db(), week2).processedCount(), 2);
        EXPECT_EQ(ProcessPayPeriod(demo.db(), week2).processedCount(), 1);
        // Employee 1's sheet 01 has the union and social club deductions, and sheet 02 has a
        // pension with employee code N3 and employer code N4. Employee 4's social club adds a
        // second 2.00 to the blank-code line.
        AddDeduction(1, "01", "Union", "N1", "", "5.00", "1.50");
        AddDeduction(1, "01", "Social club", "", "", "2.00", "0");
        AddDeduction(1, "02", "Pension", "N3", "N4", "10.00", "12.34");
        AddDeduction(4, "01", "Social club", "", "", "2.00", "0");
    }

    // Writes one PAYDED row for week 2 under the given sheet number, employee and employer nominal
    // codes and amounts.
    void AddDeduction(int empNo, const char* payNdx, const char* desc, const char* code,
                      const char* er, const char* amt, const char* erCont) {
        tvtest::InAction([&] {
            auto d = demo.db().cursor("PAYDED");
            d.append();
            d.setInt("EMPNO", empNo);
            d.setInt("WEEKNO", 2);
            d.setString("PayNdx", payNdx);
            d.setString("DESC", desc);
            d.setString("NOMCODE", code);
            d.setString("NOMER", er);
            d.setMoney("AMT", M(amt));
            d.setMoney("ERCONT", M(erCont));
            d.post();
        });
    }

    // The sum of a PAYMENT field over the payments of a week (0: all).
    Money PaymentSum(const char* field, int week = 0) {
        // Every PAYMENT row is read, and the week filter is skipped when week is 0.
        Money sum;
        auto p = demo.db().cursor("PAYMENT");
        for (bool more = p.first(); more; more = p.next())
            if (week == 0 || p.getInt("WEEKNO") == week) sum += p.getMoney(field);
        return sum;
    }

    // Checks the pages against the report's margins and for texts that run
    // into each other, the dump against the golden case, writes the PDF and
    // a PNG of page 1 under the build folder and returns the PDF's text.
    std::string Outputs(PageSource& source, const std::string& report,
                        tvtest::PageMargins margins = {}) {
        const std::vector<RecordedPage> pages = AllPages(source);
        const std::string dump = DumpPages(pages).toStdString();
        EXPECT_THAT(tvtest::PageFitFaults(pages, margins), ::testing::IsEmpty()) << report;
        EXPECT_THAT(tvtest::DrawnMarginFaults(pages, 96, margins), ::testing::IsEmpty()) << report;
        EXPECT_THAT(tvtest::TextOverlapFaults(pages), ::testing::IsEmpty()) << report;
        const fs::path golden =
            tvtest::fixturesDir().parent_path() / "golden" / report / "demo_weeks_1_2";
        // With TV_UPDATE_GOLDEN set, the dump is written as the new golden file instead of
        // compared, so that run cannot fail on a changed dump.
        if (std::getenv("TV_UPDATE_GOLDEN")) {
            fs::create_directories(golden);
            std::ofstream(golden / "expected.txt", std::ios::binary) << dump;
        } else {
            EXPECT_EQ(dump, tvtest::ReadBytes(golden / "expected.txt")) << report;
        }
        const fs::path png = fs::path(TV_REPORTS_PNG_DIR);
        fs::create_directories(png);
        const RecordedPage* first = source.page(1);
        EXPECT_NE(first, nullptr);
        if (first) {
            // Page 1 is replayed onto a white image at 96 dots per inch, the same scaling used for
            // the tax card PNG.
            QImage image((first->size * 96.0 / 72.0).toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            ReplayPage(*first, painter);
            painter.end();
            EXPECT_TRUE(image.save(QString::fromStdString((png / (report + ".png")).string())));
        }
        const fs::path pdf = out.path() / (report + ".pdf");
        QString problem;
        EXPECT_TRUE(SaveReportPdf(source, pdf, QString::fromStdString(report), &problem))
            << problem.toStdString();
        EXPECT_THAT(tvtest::PdfMarginFaults(pdf, margins), ::testing::IsEmpty()) << report;
        // The PDF's text is returned so callers can look for their amounts. A non-zero exit code
        // shows the text tool failed.
        const tvtest::ToolResult text = tvtest::PdfText(pdf, {}, true);
        EXPECT_EQ(text.exitCode, 0) << text.err;
        // The PDF names its paper: A4, whichever way round.
        const tvtest::ToolResult info = tvtest::PdfInfo(pdf);
        EXPECT_NE(info.out.find("(A4)"), std::string::npos) << report << ": " << info.out;
        return text.out;
    }

    // Grouped with two decimals, as the reports print amounts, for example 24691.34 as
    // "24,691.34".
    static std::string Cents(Money m) { return m.toGroupedString(2); }

    tvtest::TempDir out;
    tvtest::DemoPayRun demo;
    ScriptedPrompter prompts;
    const Date printed = Date::fromYmd(2025, 1, 10);
};

TEST_F(DemoReports, TaxSummaryTotalsArePaymentSumsAndEachSheetsDeductionsCountOnce) {
    const TaxSummary s = LoadTaxSummary(demo.db(), Weekly(2));
    // Three lines for week 2: employee 1's two sheets and employee 4's one.
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.totals.gross, PaymentSum("GROSS_PAY", 2));
    EXPECT_EQ(s.totals.tax, PaymentSum("TAXPDPER", 2));
    EXPECT_EQ(s.totals.usc, PaymentSum("USCPAID", 2));
    EXPECT_EQ(s.totals.totPrsi, PaymentSum("TOT_RSI", 2));
    EXPECT_EQ(s.totals.netLessBik, PaymentSum("NETPAYPER", 2) - PaymentSum("BIK_AMT", 2));
    ASSERT_EQ(s.nominal.size(), 4u);
    EXPECT_EQ(s.nominal[0].desc, "Social club");
    // The two blank-code Social club deductions of 2.00, one per employee, merge into 4.00.
    EXPECT_EQ(s.nominal[0].employee, M("4.00"));
    EXPECT_EQ(s.nominal[1].code, "N1");
    EXPECT_EQ(s.nominal[1].employee, M("5.00"));  // once, not once per sheet
    EXPECT_EQ(s.nominal[1].employer, M("1.50"));
    EXPECT_EQ(s.nominal[2].code, "N3");
    EXPECT_EQ(s.nominal[2].employee, M("10.00"));
    // The pension's employer code N4 gets its own line with the employer's 12.34, after N3's
    // employee line.
    EXPECT_EQ(s.nominal[3].code, "N4");
    EXPECT_EQ(s.nominal[3].employer, M("12.34"));

    RecordedPageSource source(TaxSummaryPages(s, Weekly(2), printed, prompts));
    // The summary keeps the margins its writer is set to: an inch at the
    // top and bottom, half an inch at the left and three quarters at the
    // right.
    const std::string text = Outputs(source, "tax_summary", {36, 72, 54, 72});
    EXPECT_NE(text.find(Cents(s.totals.gross)), std::string::npos);
    EXPECT_NE(text.find(Cents(s.totals.usc)), std::string::npos);
    EXPECT_NE(text.find("Accounting Summary For Week 2"), std::string::npos);
}

TEST_F(DemoReports, TaxCardsListEachEmployeesPaymentsByWeekAndSheetWithTheirTotals) {
    const auto cards = LoadTaxCards(demo.db(), std::nullopt);
    const auto one = std::find_if(cards.begin(), cards.end(),
                                  [](const TaxCardEmployee& e) { return e.empNo == 1; });
    ASSERT_NE(one, cards.end());
    // Employee 1 has three payments: week 1, then week 2's sheet 01 and sheet 02 in that order.
    ASSERT_EQ(one->payments.size(), 3u);
    EXPECT_EQ(one->payments[0].week, 1);
    EXPECT_EQ(one->payments[1].gross, M("780"));
    EXPECT_EQ(one->payments[2].gross, M("200"));  // the supplementary sheet last
    Money gross, usc, actual;
    for (const TaxCardEmployee& e : cards)
        for (const TaxCardPayment& p : e.payments) {
            gross += p.gross;
            usc += p.usc;
            actual += p.actualPay;
        }
    // Summed over every card, gross, USC and actual pay must equal the whole PAYMENT table, so no
    // payment is lost or counted twice.
    EXPECT_EQ(gross, PaymentSum("GROSS_PAY"));
    EXPECT_EQ(usc, PaymentSum("USCPAID"));
    EXPECT_EQ(actual, PaymentSum("ACTPAY"));
    // Asking for one employee returns only that employee's card.
    EXPECT_EQ(LoadTaxCards(demo.db(), 4).size(), 1u);

    const std::vector<Row> rows = BuildTaxCardRows(cards);
    BandedReport report(TaxCardReportDef("TV Demo Bakery Ltd", printed, cards), rows, {});
    // A page per employee, each under the card's heading.
    EXPECT_EQ(report.pageCount(), static_cast<int>(cards.size()));
    EXPECT_TRUE(report.page(2)->hasText("Tax deduction card"));
    // The company's name is centred over the card, however long it is.
    for (const QString& name :
         {QStringLiteral("TV Demo Bakery Ltd"), QStringLiteral("Ballymaloe Agricultural Machin")}) {
        BandedReport named(TaxCardReportDef(name, printed, cards), rows, {});
        const std::optional<double> off = tvtest::OffCentre(*named.page(1), name);
        ASSERT_TRUE(off.has_value()) << name.toStdString();
        // The name's centre must lie within one point of the page's centre.
        EXPECT_NEAR(*off, 0.0, 1.0) << name.toStdString();
    }
    const std::string text = Outputs(report, "tax_cards");
    EXPECT_NE(text.find("1,234.56"), std::string::npos);
}

TEST_F(DemoReports, PayrollInformationKeepsAPaymentWhoseSheetIsGone) {
    tvtest::InAction([&] {
        auto w = demo.db().cursor("WEEKLY");
        for (bool more = w.first(); more; more = w.next())
            if (w.getInt("WEEKNO") == 2 && w.getInt("EMPNO") == 4) w.deleteRecord();
    });
    const auto lines = LoadPayrollInformation(demo.db(), Weekly(2));
    ASSERT_EQ(lines.size(), 3u);
    const auto four = std::find_if(lines.begin(), lines.end(),
                                   [](const PayrollInfoLine& l) { return l.empNo == 4; });
    ASSERT_NE(four, lines.end());
    EXPECT_FALSE(four->netPay.isZero());
    const std::vector<Row> rows = BuildPayrollInfoRows(lines);
    BandedReport report(PayrollInfoReportDef(PayrollInfoPeriodText(Weekly(2)), printed), rows, {});
    const std::string text = Outputs(report, "payroll_information");
    // The printed totals are the payment sums rounded half away from zero to the cent.
    EXPECT_NE(text.find(Cents(RoundHalfAwayToCent(PaymentSum("NETPAYPER", 2)))), std::string::npos);
    EXPECT_NE(text.find(Cents(RoundHalfAwayToCent(PaymentSum("ACTPAY", 2)))), std::string::npos);
    // A week with no payments gives no lines.
    EXPECT_TRUE(LoadPayrollInformation(demo.db(), Weekly(7)).empty());
}

TEST_F(DemoReports, DeductionsReportGrandTotalsArePaymentSums) {
    tvtest::InAction([&] {
        auto p = demo.db().cursor("PAYMENT");
        for (bool more = p.first(); more; more = p.next())
            if (p.getInt("EMPNO") == 1) {
                p.edit();
                p.setMoney("PENSION", M("12.34"));
                p.post();
            }
    });
    const auto employees = LoadDeductionsByEmployee(demo.db(), std::nullopt);
    Money pension;
    for (const DeductionEmployee& e : employees)
        for (const DeductionPayment& p : e.payments) pension += p.amounts[0];
    EXPECT_EQ(pension, M("37.02"));
    EXPECT_EQ(pension, PaymentSum("PENSION"));
    const std::vector<Row> rows = BuildDeductionRows(employees);
    BandedReport report(DeductionsReportDef(printed), rows, {});
    const int pages = report.pageCount();
    // One page per employee, plus a last page for the grand totals.
    EXPECT_EQ(pages, static_cast<int>(employees.size()) + 1);
    EXPECT_TRUE(report.page(pages)->hasText("Grand Totals"));
    EXPECT_TRUE(report.page(pages)->hasText("37.02"));
    Outputs(report, "deductions_report");
}

// The demonstration company's figures with the longest names the employee
// file holds and the largest amounts of a weekly payroll: every report
// the Reports menu offers stays inside the printable area of its A4 page.
TEST_F(DemoReports, LongNamesAndTheLargestAmountsStayInsideThePage) {
    const QString first = "Bartholomew-Fionnan", last = "Fitzgerald-O'Callaghan";
    const Money large = M("999999.99");
    // The loaded figures are changed only in memory; nothing is written back.
    std::vector<PayrollInfoLine> info = LoadPayrollInformation(demo.db(), Weekly(2));
    for (PayrollInfoLine& l : info) {
        l.firstName = first;
        l.lastName = last;
        l.accountName = first + ' ' + last;
        l.bankName = "Allied Irish Banks plc Cork Road";
        l.netPay = l.actualPay = large;
    }
    std::vector<TaxCardEmployee> cards = LoadTaxCards(demo.db(), std::nullopt);
    for (TaxCardEmployee& e : cards) {
        e.firstName = first;
        e.lastName = last;
        e.annualTaxCredit = e.annualCutOff = large;
        for (TaxCardPayment& p : e.payments)
            for (Money* m : {&p.gross, &p.gpToDate, &p.tcToDate, &p.cumCutOff, &p.cumTax, &p.tax,
                             &p.eePrsi, &p.erPrsi, &p.totPrsi, &p.netPay, &p.actualPay, &p.usc})
                *m = large;
    }
    std::vector<DeductionEmployee> deductions = LoadDeductionsByEmployee(demo.db(), std::nullopt);
    for (DeductionEmployee& e : deductions) {
        e.firstName = first;
        e.lastName = last;
        for (DeductionPayment& p : e.payments)
            for (Money& m : p.amounts) m = large;
    }
    const ReportContext context{"Ballymaloe Agricultural Machinery and Engineering Services Ltd",
                                QDateTime(QDate(2026, 1, 10), QTime(9, 30))};
    const std::vector<Row> infoRows = BuildPayrollInfoRows(info);
    const std::vector<Row> cardRows = BuildTaxCardRows(cards);
    const std::vector<Row> deductionRows = BuildDeductionRows(deductions);
    struct Case {
        const char* report;
        BandedReportDef def;
        const std::vector<Row>& rows;
    };
    const Case cases[] = {
        {"payroll_information", PayrollInfoReportDef(PayrollInfoPeriodText(Weekly(2)), printed),
         infoRows},
        {"tax_cards", TaxCardReportDef(context.companyName, printed, cards), cardRows},
        {"deductions_report", DeductionsReportDef(printed), deductionRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        ASSERT_FALSE(c.rows.empty());
        BandedReport report(c.def, c.rows, context);
        const std::vector<RecordedPage> pages = AllPages(report);
        // The sum of width and height accepts A4 in either orientation.
        EXPECT_EQ(pages.at(0).size.width() + pages.at(0).size.height(), 595.0 + 842.0);
        EXPECT_THAT(tvtest::PageFitFaults(pages), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::TextOverlapFaults(pages), ::testing::IsEmpty());
        QString text;
        for (const RecordedPage& p : pages) text += p.allText();
        // The largest amount must be printed whole somewhere in the report.
        EXPECT_TRUE(text.contains("999,999.99")) << text.toStdString();
    }
}

TEST_F(DemoReports, TaxCalendarShowsProcessedWeeks) {
    const auto rows = LoadTaxCalendar(demo.db());
    // The calendar lists at least 52 weeks. Weeks 1 and 2 are processed and week 3 is not.
    ASSERT_GE(rows.size(), 52u);
    EXPECT_EQ(rows[0].week, 1);
    EXPECT_TRUE(rows[1].weekDone);
    EXPECT_FALSE(rows[2].weekDone);
}

}  // namespace

// Pay lines made from rates on each path, the one rounding rule, the field
// overflow check, net-to-gross validity and the sheet totals through the
// shared classifier.
#include "payrun/pay_line.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "common/test_values.h"

using namespace tv;

namespace {

using tvtest::M;

// Builds a taxable rate with a fixed CSO type and rate code, so each case below states only the
// description, the rate and the rate type.
PayRate Rate(const char* desc, const char* rate, const char* type) {
    PayRate r;
    r.desc = desc;
    r.rate = M(rate);
    r.rateType = type;
    r.taxable = true;
    r.csoType = "R";
    r.rateCode = "0001";
    return r;
}

// Not taxable, exempt from USC and PRSI, outside gross, with an expense code.
PayRate Expense(const char* desc, const char* code, const char* rate = "0") {
    // Starts from an "A" rate and overrides the tax, USC, PRSI and gross flags. The rate defaults
    // to "0", which the amount cases pay as the units themselves.
    PayRate r = Rate(desc, rate, "A");
    r.taxable = false;
    r.incLevEx = true;
    r.prsiEx = true;
    r.exFmGP = true;
    r.expCode = code;
    // The rate code repeats the expense code, so SheetExpenseRateCodes reports the same code
    // whichever field it reads.
    r.rateCode = code;
    return r;
}

// One DerivePayLine call and its expected result. basicPay becomes the employee's basic pay with
// an hours factor of 1, and zeroRateIsOne is passed straight through as the last argument.
struct AmountCase {
    const char* label;
    PayRate rate;
    const char* units;
    LineSource source;
    bool zeroRateIsOne;
    const char* basicPay;
    const char* total;
    const char* itemType;
};

TEST(PayLine, TotalsByItemTypeRoundedToTheNearestCentOnEveryPath) {
    PayRate upper = Rate("Basic", "1.5", "m");
    PayRate plainE = Rate("Tips", "0", "E");
    const AmountCase cases[] = {
        {"expense rate 0 pays its units", Expense("Mileage", "0101"), "25.50",
         LineSource::Automatic, false, "0", "25.50", "E"},
        {"remote working pays 3.20 a day whatever its rate", Expense("Remote", "0200", "9"), "10",
         LineSource::Automatic, false, "0", "32.00", "D"},
        {"multiplier of basic pay", Rate("Overtime", "1.5", "M"), "8", LineSource::Automatic, false,
         "20", "240.00", "M"},
        {"lower-case rate type", upper, "10", LineSource::Dialog, false, "20", "300.00", "M"},
        {"half cent goes up (automatic)", Rate("Hour", "1.0005", "A"), "10", LineSource::Automatic,
         false, "0", "10.01", "A"},
        {"half cent goes up (dialog)", Rate("Hour", "1.0005", "A"), "10", LineSource::Dialog, false,
         "0", "10.01", "A"},
        {"half cent goes up (units change)", Rate("Hour", "1.0005", "A"), "10",
         LineSource::UnitsChange, false, "0", "10.01", "A"},
        {"numbered automatic E rate of 0 counts as 1", plainE, "12", LineSource::Automatic, true,
         "0", "12.00", "E"},
        {"first automatic E rate of 0 stays 0", plainE, "12", LineSource::Automatic, false, "0",
         "0.00", "E"},
        {"unknown type pays nothing", Rate("Odd", "5", "Z"), "3", LineSource::Dialog, false, "0",
         "0.00", "Z"},
    };
    for (const AmountCase& c : cases) {
        // No hours are given, so only the units, the rate and the basic pay make up the total.
        const DerivedLine d = DerivePayLine(c.rate, M(c.units), Money(), {M(c.basicPay), M("1")},
                                            c.source, c.zeroRateIsOne);
        EXPECT_FALSE(d.tooLarge) << c.label;
        // Comparing at four places catches an unrounded 10.0050 that a two-place comparison would
        // hide.
        EXPECT_EQ(d.line.total.toString(4), M(c.total).toString(4)) << c.label;
        EXPECT_EQ(d.line.itemType, c.itemType) << c.label;
    }
}

TEST(PayLine, AnAmountThatDoesNotFitItsFieldIsRefusedOnEveryPath) {
    // 1,000,000 × 1,000 units = 1,000,000,000.00, one cent above the largest total FitsLineTotal
    // accepts.
    const PayRate big = Rate("Bonus", "1000000", "A");
    for (LineSource source : {LineSource::Automatic, LineSource::Dialog, LineSource::UnitsChange}) {
        const DerivedLine d = DerivePayLine(big, M("1000"), M("8"), {}, source);
        ASSERT_TRUE(d.tooLarge);
        EXPECT_EQ(d.refusedAmount, M("1000000000"));
        EXPECT_EQ(d.refusedText, "1,000,000,000.00");
        // A refused line keeps none of its figures; the amount survives only in refusedAmount and
        // refusedText, for the message.
        EXPECT_TRUE(d.line.units.isZero());
        EXPECT_TRUE(d.line.hours.isZero());
        EXPECT_TRUE(d.line.total.isZero());
    }
    // Units so large the product leaves every money value are too large
    // too, with the amount spelt out, never an error of their own.
    struct Wide {
        const char* type;
        const char* units;
        const char* amount;
    };
    // Amounts traced: 15 × 99,999,999,999,999 = 1,499,999,999,999,985 for "A", doubled by the
    // basic pay of 2 for "M". The negative units check that the sign is kept in the text.
    const Wide wide[] = {
        {"A", "99999999999999", "1,499,999,999,999,985.00"},
        {"A", "-99999999999999", "-1,499,999,999,999,985.00"},
        {"M", "99999999999999", "2,999,999,999,999,970.00"},
    };
    for (const Wide& w : wide) {
        for (LineSource source :
             {LineSource::Automatic, LineSource::Dialog, LineSource::UnitsChange}) {
            LineEmployee emp;
            emp.basicPay = M("2");
            emp.hoursFactor = M("1000000");
            const DerivedLine d =
                DerivePayLine(Rate("Big", "15", w.type), M(w.units), M("8"), emp, source);
            ASSERT_TRUE(d.tooLarge) << w.type << w.units;
            EXPECT_EQ(TooLargeMessage(d.refusedText),
                      std::string("Gross Pay of ") + w.amount + " is too large\r\nPlease re-enter");
            EXPECT_TRUE(d.line.units.isZero());
            EXPECT_TRUE(d.line.hours.isZero());
            EXPECT_TRUE(d.line.total.isZero());
        }
    }
    // The negative bound is narrower than the positive one: -100,000,000 is refused while
    // 999,999,999.99 fits.
    EXPECT_TRUE(FitsLineTotal(M("999999999.99")));
    EXPECT_FALSE(FitsLineTotal(M("1000000000")));
    EXPECT_FALSE(FitsLineTotal(M("-100000000")));
    // TooLargeMessage also takes the amount itself and formats it with thousands separators and
    // two decimals.
    EXPECT_EQ(TooLargeMessage(M("1000000000")),
              "Gross Pay of 1,000,000,000.00 is too large\r\nPlease re-enter");
}

TEST(PayLine, FlagsFollowTheRateByPath) {
    PayRate medical = Rate("Health", "0", "A");
    medical.bik = true;
    medical.medIns = true;
    medical.sbrBik = true;
    medical.prsiEx = false;
    // Fields in order: basic pay 0, hours factor 1, and the flag the UnitsChange message below
    // calls EXT_PRSI.
    const LineEmployee exempt{M("0"), M("1"), true};

    // On the UnitsChange path medIns is kept but sbrBik is cleared, because this rate also has
    // medical insurance.
    const PayLine units = DerivePayLine(medical, M("1"), {}, exempt, LineSource::UnitsChange).line;
    EXPECT_TRUE(units.medIns);
    EXPECT_FALSE(units.sbrBik) << "shares only on a BIK rate without medical insurance";
    EXPECT_TRUE(units.prsiEx) << "EXT_PRSI makes every line PRSI-exempt when units change";

    const PayLine automatic =
        DerivePayLine(medical, M("1"), {}, exempt, LineSource::Automatic).line;
    EXPECT_FALSE(automatic.prsiEx) << "automatic lines keep the rate's own PRSIEx";

    // The dialog takes the rate's outside-gross mark as it is; the other
    // paths the exclusion rule.
    PayRate marked = Rate("Marked", "1", "A");
    marked.exFmGP = true;
    marked.expCode = "0101";
    EXPECT_TRUE(DerivePayLine(marked, M("1"), {}, {}, LineSource::Dialog).line.exFmGP);
    EXPECT_EQ(DerivePayLine(marked, M("1"), {}, {}, LineSource::Dialog).line.expCode, "0101");
    // On the automatic path both the outside-gross mark and the expense code are dropped for this
    // taxable "A" rate.
    EXPECT_FALSE(DerivePayLine(marked, M("1"), {}, {}, LineSource::Automatic).line.exFmGP);
    EXPECT_EQ(DerivePayLine(marked, M("1"), {}, {}, LineSource::Automatic).line.expCode, "");

    // A multiplier line made in the dialog works out its hours.
    const PayLine m =
        DerivePayLine(Rate("OT", "1.5", "M"), M("10"), {}, {M("20"), M("7.5")}, LineSource::Dialog)
            .line;
    // Hours: 10 units × factor 7.5 = 75. Total: 1.5 × 10 × basic 20 = 300.
    EXPECT_EQ(m.hours, M("75"));
    EXPECT_EQ(m.total, M("300"));
}

// In these cases a sheet passes when each line is either taxable and not USC-exempt, or
// non-taxable and exempt from both PRSI and USC. An empty sheet passes.
TEST(PayLine, NetToGrossNeedsSimpleLines) {
    PayLine taxable;
    taxable.taxable = true;
    PayLine exemptNonTaxable;
    exemptNonTaxable.prsiEx = exemptNonTaxable.incLevEx = true;
    PayLine taxableButUscExempt = taxable;
    taxableButUscExempt.incLevEx = true;
    PayLine plainNonTaxable;

    EXPECT_TRUE(IsNetToGrossSheetValid(std::vector<PayLine>{taxable, exemptNonTaxable}));
    EXPECT_TRUE(IsNetToGrossSheetValid(std::vector<PayLine>{}));
    EXPECT_FALSE(IsNetToGrossSheetValid(std::vector<PayLine>{taxable, taxableButUscExempt}));
    EXPECT_FALSE(IsNetToGrossSheetValid(std::vector<PayLine>{plainNonTaxable}));
}

TEST(PayLine, SheetTotalsGoThroughTheSharedClassifier) {
    const PayRate basic = Rate("Basic", "1", "M");
    const PayRate voucher = Expense("Voucher", "0300");
    PayRate phi = Rate("PHI", "1", "A");
    phi.bik = phi.phi = true;
    std::map<std::string, PayRate> rates{{"Basic", basic}, {"Voucher", voucher}, {"PHI", phi}};
    // Looks rates up by description. A description missing from the map gives nullptr, as for the
    // orphan line below.
    const auto find = [&](std::string_view d) -> const PayRate* {
        auto it = rates.find(std::string(d));
        return it == rates.end() ? nullptr : &it->second;
    };
    // Basic pay 500 and hours factor 39, so the "M" basic line pays 1 × 1 × 500.
    const LineEmployee emp{M("500"), M("39"), false};
    std::vector<PayLine> lines{
        DerivePayLine(basic, M("1"), M("39"), emp, LineSource::Automatic).line,
        DerivePayLine(voucher, M("100"), {}, emp, LineSource::Automatic).line,
        DerivePayLine(phi, M("40"), {}, emp, LineSource::Dialog).line,
    };
    PayLine orphan;  // a line whose rate has gone counts by its own flags
    orphan.desc = "Gone";
    orphan.total = M("10");
    lines.push_back(orphan);

    // Traced: taxable is the basic 500, and the orphan's 10 is non-taxable by its default flags,
    // giving gross 510. The voucher's 100 counts as an exempt small benefit, and the PHI's 40 goes
    // to phiAmt rather than bikAmt. Non-gross pay is 100 + 40 + the final argument's 50.
    const TimeSheetTotals t =
        RefreshSheetTotals(std::span<const PayLine>(lines), find, false, M("50"));
    EXPECT_EQ(t.taxable, M("500"));
    EXPECT_EQ(t.nonTaxable, M("10"));
    EXPECT_EQ(t.grossPay, M("510"));
    EXPECT_EQ(t.smBnExmpt, M("100"));
    EXPECT_EQ(t.phiAmt, M("40"));
    EXPECT_TRUE(t.bikAmt.isZero());
    EXPECT_EQ(t.nonGrPay, M("190")) << "voucher, PHI benefit and the social welfare payment";
}

TEST(PayLine, ExpenseRateCodesOfASheet) {
    // Two lines with the same expense code yield one entry, and a line with no expense code yields
    // none.
    PayLine a, b, c;
    a.expCode = "0101";
    a.rateCode = "0101";
    b.expCode = "0101";
    b.rateCode = "0101";
    c.rateCode = "0001";
    EXPECT_EQ(SheetExpenseRateCodes(std::vector<PayLine>{a, b, c}),
              std::vector<std::string>{"0101"});
}

}  // namespace

/*
 * Checks how RecalcTimeSheetTotals sorts each time-sheet line into the sheet's totals, and how
 * PayLineRateType picks a rate type for a line. Helpers build rate flags as a company would set
 * them up, and LineOn copies those flags onto a line. Each case then compares every total field
 * against a hand-filled TimeSheetTotals. The PrintTo overload makes a failing comparison print
 * every field by name.
 */
#include "calc/timesheet_totals.h"

#include <gtest/gtest.h>

#include <vector>

#include "calc/calc_test_util.h"
#include "common/test_values.h"

using namespace tv;

namespace tv {
// Google Test finds this overload by argument-dependent lookup, so it must sit in namespace tv. A
// failed EXPECT_EQ on totals then lists all fifteen figures instead of raw bytes.
void PrintTo(const TimeSheetTotals& t, std::ostream* os) {
    *os << "{TAXABLE " << t.taxable.toString() << ", NONTAXABLE " << t.nonTaxable.toString()
        << ", GROSSPAY " << t.grossPay.toString() << ", BIK_AMT " << t.bikAmt.toString()
        << ", PHI_AMT " << t.phiAmt.toString() << ", MEDINSBIK " << t.medInsBik.toString()
        << ", SBR_AMT " << t.sbrAmt.toString() << ", USC_EXMPT " << t.uscExmpt.toString()
        << ", NTUSC_EXM " << t.ntUscExm.toString() << ", PRSI_EXMPT " << t.prsiExmpt.toString()
        << ", NTPRSI_EXM " << t.ntPrsiExm.toString() << ", LS_TAX " << t.lsTax.toString()
        << ", LS_NONTAX " << t.lsNonTax.toString() << ", NonGrPay " << t.nonGrPay.toString()
        << ", SmBnExmpt " << t.smBnExmpt.toString() << "}";
}
}  // namespace tv

namespace {

using tvtest::M;

// Rates as the company sets them up.
PayRateFlags SalaryRate() {
    PayRateFlags r;
    r.rateType = "A";
    r.taxable = true;
    return r;
}

// A vouched travel expense: not taxable, exempt from USC and PRSI, outside gross.
PayRateFlags TravelRate(bool outsideGross = true) {
    PayRateFlags r;
    r.rateType = "E";
    r.expCode = "0101";
    r.incLevEx = true;
    r.prsiEx = true;
    // Defaults to true. TravelRate(false) gives the same expense with the outside-gross mark
    // cleared, which the expected totals keep inside gross with the USC and PRSI exemptions
    // counted.
    r.exFmGP = outsideGross;
    return r;
}

// Travel flags with expense code 0300. The expected totals for this code also fill smBnExmpt
// besides nonGrPay.
PayRateFlags VoucherRate() {
    PayRateFlags r = TravelRate();
    r.expCode = "0300";
    return r;
}

// Travel flags with rate type A and expense code 0200. PayLineRateType gives "D" for it when the
// line is outside gross, and its totals carry no small-benefit exemption.
PayRateFlags RemoteWorkingRate() {
    PayRateFlags r = TravelRate();
    r.rateType = "A";
    r.expCode = "0200";
    return r;
}

PayRateFlags MedicalInsuranceBik() {
    PayRateFlags r;
    r.rateType = "A";
    r.taxable = true;
    r.bik = true;
    r.medIns = true;
    return r;
}

// Not taxable, and marked both bik and phi. The expected totals put it in phiAmt and nonGrPay and
// leave bikAmt at zero.
PayRateFlags PhiBenefitRate() {
    PayRateFlags r;
    r.rateType = "A";
    r.bik = true;
    r.phi = true;
    return r;
}

// A line with the rate's flags copied, as the time-sheet form makes it.
TimeSheetLine LineOn(const PayRateFlags& rate, const char* total) {
    TimeSheetLine l;
    l.line.total = M(total);
    l.line.taxable = rate.taxable;
    l.line.bik = rate.bik;
    // phiBik is set only when the rate is both a benefit in kind and PHI; a phi flag alone leaves
    // it false.
    l.line.phiBik = rate.bik && rate.phi;
    l.line.medIns = rate.medIns;
    l.line.sbrBik = rate.sbrBik;
    l.line.prsiEx = rate.prsiEx;
    l.line.incLevEx = rate.incLevEx;
    l.line.exFmGP = rate.exFmGP;
    // The rate is kept with the line, so the code under test can read the expense code and rate
    // type, which the line flags do not hold.
    l.rate = rate;
    return l;
}

}  // namespace

// With no lines, the expected totals are all zero except nonGrPay, which takes the social welfare
// amount passed in.
TEST(RecalcTimeSheetTotals, EmptySheetCarriesOnlyTheSocialWelfarePayment) {
    TimeSheetTotals expected;
    expected.nonGrPay = M("123.45");
    EXPECT_EQ(RecalcTimeSheetTotals({}, false, M("123.45")), expected);
}

TEST(RecalcTimeSheetTotals, LineClassification) {
    struct Case {
        const char* name;
        TimeSheetLine line;
        bool extPrsi;
        TimeSheetTotals expected;
    };
    std::vector<Case> cases;
    // fill is a generic lambda that sets only the fields a case expects. Every other field keeps
    // its default-constructed value, so any stray amount fails the comparison.
    auto add = [&](const char* name, TimeSheetLine line, bool extPrsi, auto fill) {
        TimeSheetTotals t;
        fill(t);
        cases.push_back({name, line, extPrsi, t});
    };

    add("taxable salary", LineOn(SalaryRate(), "500"), false,
        [](TimeSheetTotals& t) { t.taxable = t.grossPay = M("500"); });
    add("travel expense outside gross", LineOn(TravelRate(), "50"), false,
        [](TimeSheetTotals& t) { t.nonGrPay = M("50"); });
    {
        // The same line on a rate without the outside-gross mark, its own USC
        // and PRSI exemptions set.
        TimeSheetLine l = LineOn(TravelRate(false), "50");
        add("travel expense inside gross", l, false, [](TimeSheetTotals& t) {
            t.nonTaxable = t.grossPay = t.ntUscExm = t.ntPrsiExm = M("50");
        });
    }
    add("small-benefit voucher", LineOn(VoucherRate(), "500"), false,
        [](TimeSheetTotals& t) { t.nonGrPay = t.smBnExmpt = M("500"); });
    add("remote working allowance: type D, not a small benefit", LineOn(RemoteWorkingRate(), "32"),
        false, [](TimeSheetTotals& t) { t.nonGrPay = M("32"); });
    add("medical insurance benefit", LineOn(MedicalInsuranceBik(), "80"), false,
        [](TimeSheetTotals& t) { t.taxable = t.grossPay = t.bikAmt = t.medInsBik = M("80"); });
    {
        PayRateFlags shares = MedicalInsuranceBik();
        shares.medIns = false;
        shares.sbrBik = true;
        add("share-based benefit", LineOn(shares, "300"), false,
            [](TimeSheetTotals& t) { t.taxable = t.grossPay = t.bikAmt = t.sbrAmt = M("300"); });
    }
    add("PHI benefit: outside gross, not a benefit in kind", LineOn(PhiBenefitRate(), "70"), false,
        [](TimeSheetTotals& t) { t.phiAmt = t.nonGrPay = M("70"); });
    {
        PayRateFlags rate = TravelRate();
        rate.prsiEx = false;
        add("not PRSI-exempt: inside gross", LineOn(rate, "40"), false,
            [](TimeSheetTotals& t) { t.nonTaxable = t.grossPay = t.ntUscExm = M("40"); });
        // Same line as above. The employee-level extPrsi flag stands in for the rate's missing
        // PRSI exemption, so the 40 moves outside gross and the USC exemption no longer shows.
        add("same rate, employee exempt from PRSI: outside gross", LineOn(rate, "40"), true,
            [](TimeSheetTotals& t) { t.nonGrPay = M("40"); });
    }
    {
        TimeSheetLine l = LineOn(TravelRate(), "1000");
        l.line.lumpSum = true;
        add("non-taxable lump sum outside gross", l, false,
            [](TimeSheetTotals& t) { t.lsNonTax = t.nonGrPay = M("1000"); });
    }
    {
        PayRateFlags rate = SalaryRate();
        TimeSheetLine l = LineOn(rate, "2000");
        // These are set on the line only, not on the rate. The totals follow the line flags and
        // count the 2000 in prsiExmpt and uscExmpt.
        l.line.lumpSum = l.line.prsiEx = l.line.incLevEx = true;
        add("taxable lump sum exempt from PRSI and USC", l, false, [](TimeSheetTotals& t) {
            t.taxable = t.grossPay = t.lsTax = t.prsiExmpt = t.uscExmpt = M("2000");
        });
    }
    {
        TimeSheetLine l = LineOn(SalaryRate(), "100");
        l.line.taxable = false;  // the line's own flag decides within gross
        add("line flag overrides rate flag", l, false,
            [](TimeSheetTotals& t) { t.nonTaxable = t.grossPay = M("100"); });
    }
    {
        // No rate, so l.rate keeps default flags. As in the not-PRSI-exempt case, exFmGP without a
        // PRSI exemption leaves the 60 inside gross, as non-taxable and USC-exempt.
        TimeSheetLine l;
        l.line.total = M("60");
        l.line.exFmGP = true;
        l.line.incLevEx = true;
        add("rate missing: by the line's own flags, inside gross", l, false,
            [](TimeSheetTotals& t) { t.nonTaxable = t.grossPay = t.ntUscExm = M("60"); });
    }

    for (const auto& c : cases) {
        // Each case runs on a one-line sheet with a zero social welfare payment, so the expected
        // totals hold that line alone.
        const TimeSheetLine lines[] = {c.line};
        EXPECT_EQ(RecalcTimeSheetTotals(lines, c.extPrsi, Money()), c.expected) << c.name;
    }
}

TEST(RecalcTimeSheetTotals, SumsTheLinesAndAddsTheSocialWelfarePaymentOnce) {
    const TimeSheetLine lines[] = {LineOn(SalaryRate(), "500.10"), LineOn(SalaryRate(), "99.90"),
                                   LineOn(TravelRate(), "25.55"), LineOn(VoucherRate(), "200"),
                                   LineOn(MedicalInsuranceBik(), "40")};
    // Worked figures: taxable is 500.10 + 99.90 + 40 = 640, with the 40 also in bikAmt and
    // medInsBik. The travel and voucher lines stay out of gross.
    TimeSheetTotals expected;
    expected.taxable = M("640");
    expected.grossPay = M("640");
    expected.bikAmt = M("40");
    expected.medInsBik = M("40");
    expected.nonGrPay = M("325.55");  // 25.55 + 200 + 100 social welfare
    expected.smBnExmpt = M("200");
    EXPECT_EQ(RecalcTimeSheetTotals(lines, false, M("100")), expected);
}

TEST(PayLineRateType, ExpenseCodesOfExcludedLines) {
    PayLineFlags line;
    line.exFmGP = true;
    // Only excluded lines take the expense-code mapping: 0200 gives "D" and 0300 gives "E".
    // Without a code the rate's own type is used, upper-cased ("m" becomes "M"). Once exFmGP is
    // cleared, the rate's own "A" comes back.
    EXPECT_EQ(PayLineRateType(line, RemoteWorkingRate()), "D");
    EXPECT_EQ(PayLineRateType(line, VoucherRate()), "E");
    PayRateFlags plain = SalaryRate();
    plain.rateType = "m";
    EXPECT_EQ(PayLineRateType(line, plain), "M");  // no expense code: the rate's own type
    line.exFmGP = false;
    EXPECT_EQ(PayLineRateType(line, RemoteWorkingRate()), "A");
}

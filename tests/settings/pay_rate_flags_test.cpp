#include "settings/pay_rate_flags.h"

#include <gtest/gtest.h>

namespace {

using tv::RateFlag;
using tv::RateFlags;
using tv::RateLocks;

RateFlags Bik() {
    RateFlags f;
    f.bik = true;
    return f;
}

// Flags given before the tick; the rule sees them with the tick applied.
struct FlagCase {
    const char* label;
    RateFlags before;
    RateFlag changed;
    bool ticked;
    const char* message;
    bool kept;  // the changed flag holds `ticked` afterwards
};

TEST(PayRateFlags, RulesRefuseWithTheirMessages) {
    RateFlags bikShares = Bik();
    bikShares.shares = true;
    RateFlags bikMed = Bik();
    bikMed.medIns = true;
    RateFlags bikPhi = Bik();
    bikPhi.phi = true;
    RateFlags taxable;
    taxable.taxable = true;
    RateFlags exemptAll;
    exemptAll.prsiExempt = exemptAll.uscExempt = true;
    RateFlags prsiOnly;
    prsiOnly.prsiExempt = true;
    RateFlags bikExempt = exemptAll;
    bikExempt.bik = true;
    RateFlags phiNoUsc = Bik();
    phiNoUsc.phi = phiNoUsc.prsiExempt = true;

    const FlagCase cases[] = {
        {"med without BIK",
         {},
         RateFlag::MedIns,
         true,
         "A Rate must be BIK to be Medical Ins BIK",
         false},
        {"med with shares", bikShares, RateFlag::MedIns, true,
         "A Rate cannot be Medical Ins and Shares", false},
        {"med with PHI", bikPhi, RateFlag::MedIns, true, "A Rate cannot be Medical Ins and PHI",
         false},
        {"med on BIK", Bik(), RateFlag::MedIns, true, "", true},
        {"shares without BIK",
         {},
         RateFlag::Shares,
         true,
         "A Rate must be BIK to be Share-based Remuneration",
         false},
        {"shares with med", bikMed, RateFlag::Shares, true,
         "A Rate cannot be Shares and Medical Ins", false},
        {"shares with PHI", bikPhi, RateFlag::Shares, true, "A Rate cannot be Shares and PHI",
         false},
        {"PHI without BIK", {}, RateFlag::Phi, true, "A Rate must be BIK to be PHI BIK", false},
        {"PHI with shares", bikShares, RateFlag::Phi, true, "A Rate cannot be PHI and Shares",
         false},
        {"PHI with med", bikMed, RateFlag::Phi, true, "A Rate cannot be PHI and Medical Ins",
         false},
        {"excl taxable", taxable, RateFlag::ExclFromGross, true,
         "Taxable pay cannot be excluded from Gross Pay", false},
        {"excl PRSI",
         {},
         RateFlag::ExclFromGross,
         true,
         "Pay for PRSI cannot be excluded from Gross Pay",
         false},
        {"excl USC", prsiOnly, RateFlag::ExclFromGross, true,
         "Pay for USC cannot be excluded from Gross Pay", false},
        {"excl BIK", bikExempt, RateFlag::ExclFromGross, true,
         "BIK cannot be excluded from Gross Pay", false},
        {"excl PHI without USC exemption", phiNoUsc, RateFlag::ExclFromGross, true, "", true},
        {"excl exempt", exemptAll, RateFlag::ExclFromGross, true, "", true},
        {"taxable has no rule", {}, RateFlag::Taxable, true, "", true},
    };
    for (const FlagCase& c : cases) {
        RateFlags after = c.before;
        after[c.changed] = c.ticked;
        const auto out = tv::ApplyRateFlagChange(after, c.changed, tv::RateLocksForRow(c.before));
        EXPECT_EQ(out.message, c.message) << c.label;
        EXPECT_EQ(out.flags[c.changed], c.kept ? c.ticked : !c.ticked) << c.label;
    }
}

TEST(PayRateFlags, MedInsWithoutBikStaysLockedUntilBikIsTicked) {
    RateFlags f;
    f.medIns = true;
    RateLocks none;  // as after an earlier unlock
    auto out = tv::ApplyRateFlagChange(f, RateFlag::MedIns, none);
    EXPECT_FALSE(out.flags.medIns);
    EXPECT_TRUE(out.locks.medIns);
    out.flags.bik = true;
    out = tv::ApplyRateFlagChange(out.flags, RateFlag::Bik, out.locks);
    EXPECT_FALSE(out.locks.medIns);
    EXPECT_FALSE(out.locks.shares);
    EXPECT_FALSE(out.locks.phi);
}

TEST(PayRateFlags, PhiOnABikRowLocksTheOtherKinds) {
    RateFlags f = Bik();
    f.phi = true;
    const auto out = tv::ApplyRateFlagChange(f, RateFlag::Phi, tv::RateLocksForRow(Bik()));
    EXPECT_TRUE(out.message.empty());
    EXPECT_TRUE(out.flags.phi);
    EXPECT_TRUE(out.locks.medIns);
    EXPECT_TRUE(out.locks.shares);
}

TEST(PayRateFlags, UntickingBikClearsAndLocksTheKinds) {
    RateFlags f = Bik();
    f.shares = true;
    f.bik = false;
    const auto out = tv::ApplyRateFlagChange(f, RateFlag::Bik, {});
    EXPECT_FALSE(out.flags.shares);
    EXPECT_TRUE(out.locks.medIns && out.locks.shares && out.locks.phi);
}

TEST(PayRateFlags, ExclusionFromGrossLocksTaxFlagsAndOpensTheExpenseCode) {
    RateFlags f;
    f.prsiExempt = f.uscExempt = true;
    f.exclFromGross = true;
    auto out = tv::ApplyRateFlagChange(f, RateFlag::ExclFromGross, {});
    EXPECT_TRUE(out.flags.exclFromGross);
    EXPECT_TRUE(out.locks.taxable && out.locks.prsiExempt && out.locks.uscExempt && out.locks.bik);
    EXPECT_TRUE(out.locks.expCodeEditable);
    EXPECT_EQ(tv::RateLocksForRow(out.flags),
              (RateLocks{true, true, true, true, true, false, true, true}));
    out.flags.exclFromGross = false;
    out = tv::ApplyRateFlagChange(out.flags, RateFlag::ExclFromGross, out.locks);
    EXPECT_FALSE(out.locks.taxable || out.locks.prsiExempt || out.locks.uscExempt || out.locks.bik);
    EXPECT_FALSE(out.locks.expCodeEditable);
}

}  // namespace

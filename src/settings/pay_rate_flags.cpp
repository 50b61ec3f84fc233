#include "settings/pay_rate_flags.h"

namespace tv {

namespace {

// The flag and lock members of each field; the last two fields have no
// lock of their own.
struct FlagMembers {
    bool RateFlags::*flag;
    bool RateLocks::*lock;
};

FlagMembers MembersOf(RateFlag f) {
    switch (f) {
        case RateFlag::Taxable:
            return {&RateFlags::taxable, &RateLocks::taxable};
        case RateFlag::PrsiExempt:
            return {&RateFlags::prsiExempt, &RateLocks::prsiExempt};
        case RateFlag::UscExempt:
            return {&RateFlags::uscExempt, &RateLocks::uscExempt};
        case RateFlag::Bik:
            return {&RateFlags::bik, &RateLocks::bik};
        case RateFlag::MedIns:
            return {&RateFlags::medIns, &RateLocks::medIns};
        case RateFlag::Phi:
            return {&RateFlags::phi, &RateLocks::phi};
        case RateFlag::Shares:
            return {&RateFlags::shares, &RateLocks::shares};
        case RateFlag::LumpSum:
            return {&RateFlags::lumpSum, nullptr};
        case RateFlag::ExclFromGross:
            break;
    }
    return {&RateFlags::exclFromGross, nullptr};
}

}  // namespace

bool& RateFlags::operator[](RateFlag f) {
    return this->*MembersOf(f).flag;
}

bool RateFlags::operator[](RateFlag f) const {
    return this->*MembersOf(f).flag;
}

bool RateLocks::locked(RateFlag f) const {
    const auto lock = MembersOf(f).lock;
    return lock != nullptr && this->*lock;
}

RateLocks RateLocksForRow(const RateFlags& flags) {
    RateLocks locks;
    const bool excluded = flags.exclFromGross;
    locks.taxable = locks.prsiExempt = locks.uscExempt = locks.bik = excluded;
    locks.expCodeEditable = excluded;
    locks.medIns = locks.shares = !flags.bik;
    return locks;
}

namespace {

// One of the three BIK kinds (medical insurance, PHI, shares) was ticked:
// it needs BIK and excludes the other two.  Returns true when refused.
struct BikKindRule {
    RateFlag other1;
    RateFlag other2;
    const char* needsBik;
    const char* notWithOther1;
    const char* notWithOther2;
};

bool RefuseBikKind(RateFlagOutcome& out, RateFlag changed, bool& lockOfChanged,
                   const BikKindRule& rule) {
    RateFlags& f = out.flags;
    if (!f[changed]) return false;
    if (!f.bik) {
        out.message = rule.needsBik;
        lockOfChanged = true;
    } else if (f[rule.other1]) {
        out.message = rule.notWithOther1;
    } else if (f[rule.other2]) {
        out.message = rule.notWithOther2;
    } else {
        return false;
    }
    f[changed] = false;
    return true;
}

}  // namespace

RateFlagOutcome ApplyRateFlagChange(RateFlags flags, RateFlag changed, RateLocks locks) {
    RateFlagOutcome out{flags, {}, locks};
    RateFlags& f = out.flags;
    RateLocks& l = out.locks;
    switch (changed) {
        case RateFlag::MedIns:
            RefuseBikKind(
                out, changed, l.medIns,
                {RateFlag::Shares, RateFlag::Phi, "A Rate must be BIK to be Medical Ins BIK",
                 "A Rate cannot be Medical Ins and Shares",
                 "A Rate cannot be Medical Ins and PHI"});
            break;
        case RateFlag::Shares:
            if (!RefuseBikKind(out, changed, l.shares,
                               {RateFlag::MedIns, RateFlag::Phi,
                                "A Rate must be BIK to be Share-based Remuneration",
                                "A Rate cannot be Shares and Medical Ins",
                                "A Rate cannot be Shares and PHI"}) &&
                f.shares)
                l.medIns = l.phi = true;
            break;
        case RateFlag::Phi:
            // Unlike shares, any accepted change of PHI (ticked or not)
            // leaves the other two kinds read-only until BIK is changed.
            if (!RefuseBikKind(
                    out, changed, l.phi,
                    {RateFlag::Shares, RateFlag::MedIns, "A Rate must be BIK to be PHI BIK",
                     "A Rate cannot be PHI and Shares", "A Rate cannot be PHI and Medical Ins"}))
                l.medIns = l.shares = true;
            break;
        case RateFlag::Bik:
            if (f.bik) {
                l.medIns = l.shares = l.phi = false;
            } else {
                f.medIns = f.shares = f.phi = false;
                l.medIns = l.shares = l.phi = true;
            }
            break;
        case RateFlag::ExclFromGross:
            if (!f.exclFromGross) {
                l.taxable = l.prsiExempt = l.uscExempt = l.bik = false;
                l.expCodeEditable = false;
                break;
            }
            if (f.taxable)
                out.message = "Taxable pay cannot be excluded from Gross Pay";
            else if (!f.prsiExempt)
                out.message = "Pay for PRSI cannot be excluded from Gross Pay";
            else if (!f.uscExempt && !f.phi)
                out.message = "Pay for USC cannot be excluded from Gross Pay";
            else if (f.bik && !f.phi)
                out.message = "BIK cannot be excluded from Gross Pay";
            if (!out.message.empty()) {
                f.exclFromGross = false;
                break;
            }
            l.taxable = l.prsiExempt = true;
            l.expCodeEditable = true;
            l.uscExempt = l.bik = !f.phi;
            break;
        case RateFlag::Taxable:
        case RateFlag::PrsiExempt:
        case RateFlag::UscExempt:
        case RateFlag::LumpSum:
            break;
    }
    return out;
}

}  // namespace tv

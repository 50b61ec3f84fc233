#pragma once
// The rules that tie a pay element's flags (RATES1) together, applied as
// the clerk ticks them in the rates grid: a medical-insurance, PHI or
// share-based benefit must be a BIK and only one of the three; pay
// excluded from gross pay may be neither taxable, nor subject to PRSI or
// USC, nor a BIK other than PHI, and only then carries an expense or
// benefit report type.
//
// One function takes the flags as they are after the user's change and
// the field changed, and gives the flags to keep, the warning to show
// (empty when none) and which of the row's cells may be edited.  Cell
// editability is per row: another row keeps its own.

#include <string>

namespace tv {

enum class RateFlag {
    Taxable,
    PrsiExempt,
    UscExempt,
    Bik,
    MedIns,
    Phi,
    Shares,
    LumpSum,
    ExclFromGross
};

struct RateFlags {
    bool taxable = false;        // TAXABLE
    bool prsiExempt = false;     // PRSIEX
    bool uscExempt = false;      // INCLEVEX
    bool bik = false;            // BIK
    bool medIns = false;         // MEDINS
    bool phi = false;            // PHI
    bool shares = false;         // SBR_BIK
    bool lumpSum = false;        // LumpSum
    bool exclFromGross = false;  // ExFmGP
    bool& operator[](RateFlag f);
    bool operator[](RateFlag f) const;
    bool operator==(const RateFlags&) const = default;
};

// The cells of one row that are read-only; the expense code is the other
// way round: choosable only where set.
struct RateLocks {
    bool taxable = false;
    bool prsiExempt = false;
    bool uscExempt = false;
    bool bik = false;
    bool medIns = false;
    bool phi = false;
    bool shares = false;
    bool expCodeEditable = false;
    bool locked(RateFlag f) const;
    bool operator==(const RateLocks&) const = default;
};

struct RateFlagOutcome {
    RateFlags flags;
    std::string message;  // a warning, or empty
    RateLocks locks;
};

// The cells' state when the clerk moves to a row (and for a new row):
// taxable, PRSI, USC and BIK read-only and the expense code choosable
// exactly when the row is excluded from gross pay; medical insurance and
// shares read-only until the row is a BIK.
RateLocks RateLocksForRow(const RateFlags& flags);

// The rules for one change: `flags` as after the user's tick, `changed`
// the field ticked, `locks` the row's cells before it.
RateFlagOutcome ApplyRateFlagChange(RateFlags flags, RateFlag changed, RateLocks locks);

}  // namespace tv

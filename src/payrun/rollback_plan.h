#pragma once
// What rolling an employee's pay back to before a week does, worked out
// from plain values before anything is written: which payments go (and
// with them the sheets, lines, deductions and PRSA rows of their keys),
// which submitted lines must be replaced or deleted at the revenue
// service, which PRSI class weeks fall by how much, and what the
// employee's totals become.
//
// The rolled-back set is one set, used for listing, checking and deleting
// alike: in the order the payments were written, the first payment that
// paid a tax period of the chosen week or later (RollbackStart) and every
// payment written after it.  Year-to-date figures run in written order, so
// what remains is a prefix of the employee's payments and its last payment
// holds the employee's totals.
//
// With payments left the totals are taken from the last of them (its
// to-date fields) or lowered by the rolled-back sums; CumNetTxlPay and
// CumTaxable included (taxable pay to date is the last payment's pay to
// date less the non-taxable pay of the payments left and the whole pay of
// those made under an exclusion order, and the USC gross to date falls
// only by the payments that counted in it), so that the next sheet's tax
// is right without a rebuild.  LASTPROC is the last period paid by the
// payments left: an adjustment or a cessation left at the end pays none.
// With none left every cumulative total, LASTPROC and INSWEEKS are 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/money.h"

namespace tv {

// What the plan reads of one PAYMENT row (and of its time sheet).
struct RollbackPayment {
    std::uint32_t recNo = 0;
    int week = 0;
    int month = 0;
    std::string payNdx;      // "01" main sheet
    std::string payType;     // "W", "F", "M"
    std::string lineItemId;  // blank when never submitted
    std::string submitCfm;   // the payment's own state
    std::string taxBasis;
    int payslipNo = 0;  // PSeqNum
    // The class periods: PRSICLASS/INSWEEKS, then PRSICLn/INSWKSn.
    std::array<std::string, 4> classes;
    std::array<int, 4> classWeeks{};
    // The six amounts whose employee totals fall by their sums.
    Money dbNonTax, uscPaid, lptPaid, glGross, prsaEr, medInsBik;
    Money nonTaxablePay;  // NONTXPYPER: the pay that is not taxable
    Money grossPay;       // GROSS_PAY
    // Processed under an exclusion order: its pay is outside the taxable
    // pay and USC gross to date.
    bool exclusionOrder = false;
    // To-date figures the employee's totals are restored from.
    Money gpToDate, nonGpToDate, creditToDate, cutOffToDate, eePrsiToDate, erPrsiToDate, prsiToDate,
        netToDate, actualToDate, nonTaxToDate, taxToDate, netTaxableToDate;
    int holidayPeriods = 0;  // the sheet's INCLHOLS / HOLPERS; 0 without holiday pay
    // It paid a tax period: false for an adjustment's payment and a
    // cessation's empty one, which never set the last processed week.
    bool paysPeriod = true;
};

// The employee's totals the plan lowers rather than restores.
struct RollbackEmployee {
    int emergencyWeeks = 0;  // EMERGWK
    int insurableWeeks = 0;  // INSWEEKS
    int lastPayslipNo = 0;   // LastPSN
    Money dbNonTax, uscPaid, uscGross, erPrsa, lptPaid, medInsBik;
};

// A PRSLines item's state as the revenue service sees it: its SubmitCfm.
using SubmissionLineStates = std::map<std::string, std::string, std::less<>>;

// The employee's totals after the rollback, by EMPLOYEE field name.
struct RollbackTotals {
    std::vector<std::pair<std::string_view, Money>> amounts;
    int lastProcessed = 0;
    int insurableWeeks = 0;
    int emergencyWeeks = 0;
    int lastPayslipNo = 0;
};

struct RollbackPlan {
    int fromWeek = 0;
    std::vector<RollbackPayment> rolledBack;  // in written order
    // A payment that claims to be submitted whose line is missing: the
    // rollback must not go on.
    std::optional<std::string> missingLine;
    int submittedPayslips = 0;  // main-sheet items on the service
    // Submitted items (SubmitCfm "Y" or "P") and whether each is of a main sheet.
    std::vector<std::pair<std::string, bool>> submittedLines;
    // Items of rolled-back payments that are not on the service: settled
    // (nothing left to do for them).
    std::vector<std::string> settledLines;
    std::map<std::string, int> classWeeks;  // class (two characters) -> weeks to take off
    int emergencyPeriods = 0;
    bool nothingLeft = false;
    RollbackTotals totals;
};

// Where a rollback from week `fromWeek` starts among an employee's
// payments in written order (each with `week` and `paysPeriod`): the index
// of the first payment taken, payments.size() when none is.
//
// It is the first payment that paid a tax period of that week or later.
// An adjustment's payment or a cessation's empty one carries the week it
// was made in, not a period it paid: written before the start it stays,
// and so do the weeks it preceded; written after the start it goes, since
// its figures to date were built on the weeks taken.  When no payment paid
// such a period, the payments paying none that were written after the
// last one that did (nothing was built on them) are taken from the first
// of them of that week or later, so that an adjustment or a cessation made
// last can still be rolled back on its own.
template <class Payments>
std::size_t RollbackStart(const Payments& payments, int fromWeek) {
    const std::size_t count = payments.size();
    for (std::size_t i = 0; i < count; ++i)
        if (payments[i].paysPeriod && payments[i].week >= fromWeek) return i;
    std::size_t trailing = count;
    while (trailing > 0 && !payments[trailing - 1].paysPeriod) --trailing;
    for (std::size_t i = trailing; i < count; ++i)
        if (payments[i].week >= fromWeek) return i;
    return count;
}

// The plan for `payments` (the employee's, in written order) from week
// `fromWeek` on.  An empty rolled-back set means nothing to do.
RollbackPlan PlanRollback(const std::vector<RollbackPayment>& payments, int fromWeek,
                          const RollbackEmployee& employee, const SubmissionLineStates& lines);

// The ROSAction a submitted item gets: the chosen action ("R" or "D") for
// a main sheet, "D" for a supplementary one (a replacement is for the
// period's main payslip only).
std::string_view RollbackLineAction(bool mainSheet, std::string_view chosen);

// The LASTPROC of a payment: its week, moved on over the holiday periods
// paid with it.
int LastProcessedWeekOf(const RollbackPayment& payment);

// True for a line state that means the item is on the service.
bool IsOnService(std::string_view submitCfm);

}  // namespace tv

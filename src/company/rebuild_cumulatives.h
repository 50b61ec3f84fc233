#pragma once
// Rebuild of the year-to-date totals.  Processing keeps running totals on
// each PAYMENT row and cumulative totals on each EMPLOYEE row, and counts
// insurable weeks per PRSI class in CLASSHIST.  After roll-backs, recalled
// or repaired payments, or a company that was not closed properly, these
// can drift from the payments; the rebuild recomputes all of them from the
// payments, the processed previous-employment rows (OLDEMPP45) and the
// processed mid-year start figures (EMPHIST), employee by employee.
// An employee's payments are read in the order they were written
// (written_order.h: a payment a recall made anew, an adjustment's too,
// stands where it was first written), an adjustment whose outcome is not
// known yet left out (CountsInYear), so that each payment gets back the
// figures to date it was written with, an adjustment sent before its
// period's run included; a
// previous-employment row counts from the payment that took it (the week
// and sheet processing marked on it), or from the start when no payment
// of the employee holds those; the mid-year start figures count from the
// first payment that paid a period, which took them.
// Each figure follows the rules processing used for it (the standard-rate
// cut-off and the credits to date by basis, periods to date and holiday
// periods; nothing carried for a payment to a contract worker, the pay of
// one under an exclusion order outside the taxable and USC figures), with
// the settings each payment was processed under, not the employee's of
// today, so a rebuild right after processing changes nothing however the
// employee's settings have changed since.  A payment made for an
// adjustment reported to the revenue service is no tax period: it adds its
// figures and carries the cut-off to date unchanged.  Nor is a payment
// with no pay (a cessation's): it carries the cut-off to date.  Neither
// moves the last processed week, which is the latest period a payment
// paid.
//
// The work lives in plain functions on the open company (the data
// module's company database); TfrmRebuild is the dialog of the command
// "Rebuild Cumulatives".  A rebuild is all-or-nothing: a table error
// leaves every total as it was.

#include <cstdint>
#include <functional>
#include <string_view>

#include "data/company_action.h"
#include "platform/prompts.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

// An employee's figures to date as the rebuild runs them up, row by row:
// the cumulative totals of EMPLOYEE, its insurable weeks and last
// processed week.
struct YearTotals {
    Money pay, tax, net, actual, eePrsi, erPrsi, nonTaxable, nonGross, netTaxable, taxable,
        taxCredit;
    Money uscPay, uscPaid, lptPaid, dbNonTax, erPrsa, medInsBik;
    Money cutOff;  // the standard-rate cut-off to date (the last payment's)
    std::int64_t insWeeks = 0;
    int lastProc = 0;
};

// The note that marks a payment made for an adjustment reported to the
// revenue service.  Such a payment is no tax period: it uses no cut-off.
inline constexpr std::string_view kAdjustmentNote = "Adjustment Submission";
bool IsAdjustmentPayment(const xbase::Cursor& payment);

// The note of a payment that a recall made anew from its rollback copy.
inline constexpr std::string_view kRecalledNote = "Recalled Deleted Payment";

// True for a payment that counts in the employee's year: every payment
// but an adjustment's still in flight (SubmitCfm "A"), which joins the
// year once the service has accepted it (CompleteAdjustment), or goes when
// the service never took it.  Processing, the rebuild and the acceptance
// all follow this one rule, so an adjustment counts exactly once, whatever
// runs between its sending and its outcome.
bool CountsInYear(const xbase::Cursor& payment);

// A payment with no pay, no insurable weeks and no rate or cut-off of
// tax, which processing never writes for a sheet it pays: the empty
// payment that carries a cessation to the revenue service.  It uses no
// cut-off and processes no week.
bool IsPaymentWithoutPay(const xbase::Cursor& payment);

// True for a payment that paid a tax period: neither an adjustment's nor
// one without pay.  Only such a payment moves the employee's last
// processed week (LASTPROC), which processing reads as "paid up to here":
// an adjustment dated in a later week, or a cessation's empty payment,
// must never hold back the weeks not yet paid.
bool PaysTaxPeriod(const xbase::Cursor& payment);

// The employee row's totals, and the same written back (EMPLOYEE's
// cumulatives, INSWEEKS and LASTPROC); the caller's row is posted.
YearTotals ReadYearTotals(const xbase::Cursor& employee);
void WriteYearTotals(xbase::Cursor& employee, const YearTotals& totals);

// Adds one payment to the totals exactly as the rebuild does: its amounts
// (pay under an exclusion order outside the taxable and USC figures), its
// cut-off, last processed week and PRSI class weeks (CLASSHIST rows added
// or inserted); the payment receives its running totals and is posted.
// `contractToday` stands in for a payment that keeps no contract flag.
// Whatever adds a payment to an employee's year outside processing goes
// through here, so that a rebuild finds the figures it would write.
void AddPaymentToYear(xbase::Database& db, xbase::Cursor& payment, bool contractToday,
                      YearTotals& totals);

// Called once before the first employee with (0, employees) and after each
// employee with (done, employees).
using RebuildProgress = std::function<void(int done, int total)>;

// The rebuild: CLASSHIST reset (valid classes to 0 weeks, others deleted),
// then every employee's payments, payment running totals, employee totals,
// class weeks, insurable weeks and last processed week recomputed, and the
// audit row written.  Throws (xbase::XbaseError and the like) with nothing
// changed when a table operation fails.  The rebuild is an action of its
// own; the first form joins the caller's action (a roll-back), which
// commits.
void RebuildCumulatives(CompanyAction& action, const RebuildProgress& progress = {});
void RebuildCumulatives(xbase::Database& db, const RebuildProgress& progress = {});

// Runs the rebuild without a window.  A failure is shown as an error
// message (the table layer's text) through `prompter`; false then, true
// when done.
bool RebuildCumulativesSilent(xbase::Database& db, Prompter& prompter);

// True when every employee's CumPay agrees with its payments: 0 without
// payments, else the GP_TODATE of its latest payment (in employee, week,
// sheet order) or of any payment of that latest week.
bool CumulativesMatchPayments(xbase::Database& db);

// Puts a PRSA employer contribution on the employee's PRSA deduction line
// ("S") of the week when that line has none yet, with the employee's PRSA
// nominal codes and NoTax set.  A line that already has an employer
// contribution, or no contribution to put, is left alone.
void FillPRSAEmployerContribution(xbase::Database& db, std::int64_t empNo, int week, Money amount);

// Deletes the employee's CLASSHIST rows that hold no weeks.
void DeleteEmptyClassHist(xbase::Database& db, std::int64_t empNo);

}  // namespace tv

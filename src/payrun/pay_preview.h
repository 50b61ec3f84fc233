#pragma once
// The preview of calculated pay: a gross-to-net computation of one time
// sheet alone on the class-less calculation routines, from the sheet's
// totals, the employee's tax and USC details, standing deductions and
// figures to date.  It decides nothing binding: processing computes the
// real payment later.  Pure: PreviewInputOf (payrun/timesheet_store.h)
// gathers the input from the company's tables.
//
// The employee PRSI rate follows processing's rule: 4.2% only for pay dates
// from 1 October 2025 (NewPrsiRatesApply), 4.1% before.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "calc/timesheet_totals.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// The employee's DEDUCTION row.
struct PreviewDeductions {
    Money prdAmt;
    bool prdActive = false;
    Money healthIns;
    bool healthAct = false, hlthNoTax = false, hlthNoRsi = false;
    Money pension;
    bool penActive = false, penNoTax = false;
    Money racAmt;
    bool racActiv = false, racNoTax = false;
    std::array<Money, 3> deduct;
    std::array<bool, 3> dActive{}, dNoTax{}, dNoRsi{}, dNoLevy{};
    Money prsaEe;
    bool prsaActiv = false;
};

// The EMPLOYEE fields the preview reads.
struct PreviewEmployee {
    int empNo = 0;
    std::string taxBasis;  // TAXBASIS
    bool ppsnBlank = false;
    int emergWk = 0;
    Money aTaxCredit, aCutOff1;
    std::array<Money, 3> aUscCutOff;
    std::array<Money, 4> uscRatePercent;  // USCRATE1-4 as stored (percent)
    bool extPrsi = false, extFmUsc = false, uscW53 = false;
    bool exclusionOrder = false;  // EXL_ORD "Y": no income tax, no USC
    bool classJ = false, minor = false, contract = false, retired = false, director = false;
    bool fasScheme = false;
    int lastProc = 0;
    Money cumNetTxlPay, cumTax, cumGsLevy, cumUscPaid;
    Money lptAmt, lptPaid;
    std::string prsaCertType;
    Date startDate, dob;
    Money annSalary, racOth;
    Money priorPrsaRelief;        // PriorPrsaReliefOfEmployee
    Money uscGrossOfClassesA8A9;  // UscGrossOfClassesA8A9
};

// EMPHIST figures of the employment before payroll started (mid-year),
// when no payment has taken them yet.
struct PreviewEmploymentHistory {
    Money thisEmpPay, thisEmpTax, mysUscPd, grossLevy, mysLpt;
};

// An unprocessed OLDEMPP45 row.
struct PreviousEmployment {
    Money p45Pay, p45Tax, p45UscGrs, p45UscPd;
};

// The sheet.
struct PreviewSheet {
    bool mainSheet = true;   // PayNdx "01"
    int holidayPeriods = 0;  // HOLPERS when "Holiday pay included?", else 0
    bool netToGross = false;
    TimeSheetTotals totals;  // from the WEEKLY row
    Money dbNonTax;
    bool eekpschq = false;  // the employee keeps the social welfare cheque
};

struct PreviewRun {
    int interval = 0;  // 0 weekly, 1 fortnightly, 2 monthly
    int taxWeek = 1;
    int taxMonth = 1;
    Date payDate;
    bool ceasedRun = false;  // the list shows ceased employees: no LPT
};

struct PreviewInput {
    PreviewRun run;
    PreviewEmployee employee;
    std::optional<PreviewDeductions> deductions;
    std::optional<PreviewEmploymentHistory> history;
    std::vector<PreviousEmployment> previous;
    PreviewSheet sheet;
};

struct PreviewResult {
    Money netPay;     // CNETPAY
    Money actualPay;  // CACTPAY
    // The parts, for the figures shown and for tests.
    Money tax, usc, eePrsi, deductions;
    // A net-to-gross sheet: the net of a taxable pay of 0 (tax and USC
    // refunded on the cumulative basis), and whether the net wanted is below
    // it, which only a gross below zero would give: processing refuses it.
    Money netAtNoPay;
    bool netBelowRefund = false;
};

// Net and actual pay of the sheet; both 0 on a net-to-gross sheet, which
// gets `netAtNoPay` and `netBelowRefund` instead.
PreviewResult PreviewCalculatedPay(const PreviewInput& in);

inline constexpr std::string_view kPreviewNote =
    "Preview amounts shown may differ from those calculated when payroll is processed if Tax "
    "Credits, Cut-Offs, USC Rates, deductions etc. change.";
inline constexpr std::string_view kPreviewNotAvailable =
    "Preview calculation of Net Pay is not available where Net Pay is entered and the Gross is "
    "calculated";

}  // namespace tv

#pragma once
// What the gross-to-net calculation of one time sheet reads: a snapshot of
// what the tables hold before the sheet (the run, the employee, the
// standing deductions, the sheet's recomputed totals, the period's other
// processed sheets, earlier employments).  Plain values only, so that the
// calculation can be tested against hand-checked figures without a table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/net_to_gross.h"
#include "calc/prsa_limits.h"
#include "calc/timesheet_totals.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// The run: interval, period and pay date.
struct PayRun {
    int payInterval = 0;  // 0 weekly, 1 fortnightly, 2 monthly
    int taxWeek = 1;      // fortnightly: the week of the pay date; monthly: the month's last week
    int taxMonth = 1;
    Date payDate;
};

// "W", "F" or "M"; throws std::invalid_argument for any
// other interval, which no run can pay.
std::string_view PayIntervalLetter(int payInterval);
// Week one of a weekly run, a fortnightly run before week 3, month one.
bool FirstPayRun(const PayRun& run);
// The period number local property tax is spread by: the tax week (weekly),
// the week that ends the fortnight (fortnightly) or the tax month.
int RunPeriodNumber(const PayRun& run);

// The most hours one time sheet may hold: the hours its period has, 168
// in a week, 336 in a fortnight, 24 for each day of the tax month (the
// calendar month of the tax year).  Pieces, days and fixed amounts are
// units, not hours, and are not limited.
Money SheetHoursLimit(int payInterval, int taxMonth);
// Why a sheet with `hours` is refused: "" when they fit its period, else
// `sheet` (what names the sheet to the user) + " has 400.00 hours, more
// than the 168 hours of a week."
std::string SheetHoursRefusal(int payInterval, int taxMonth, Money hours, std::string_view sheet);
inline constexpr std::string_view kSheetHoursCaption = "Too Many Hours";

// The employee's year-to-date figures (EMPLOYEE fields).
struct YearToDate {
    Money creditUsed;   // CUMTXCRD
    Money pay;          // CUMPAY
    Money taxable;      // CumTaxable
    Money netTaxable;   // CumNetTxlPay
    Money nonGrossPay;  // CumNonGP
    Money tax;          // CUMTAX
    Money cutOffUsed;   // CUMCUTOFF
    Money nonTax;       // CUMNONTAX: tax-relief deductions
    Money prsi;         // CUMRSI
    Money net;          // CUMNETT
    Money actualPay;    // CUMACTPAY
    Money eePrsi;       // CUMEERSI
    Money erPrsi;       // CUMERRSI
    Money dbNonTax;     // CUMDBNTX
    Money uscGross;     // CUMGSLEVY
    Money uscPaid;      // CUMUSCPaid
    Money lptPaid;      // LPT_PAID
    Money erPrsa;       // CumERPSA
    bool operator==(const YearToDate&) const = default;
};

// What the engine reads of the EMPLOYEE row.
struct EmployeeSnapshot {
    int empNo = 0;
    std::string firstName, lastName;
    std::string taxBasis;  // TAXBASIS
    std::string rsiNo;     // RSINO
    PrsiEmployeeFlags prsiFlags;
    bool ceased = false;  // CEASED
    Date finishDate;
    std::string extPrsi;   // EXT_PRSI
    std::string extFmUsc;  // EXTFMUSC
    std::string exlOrd;    // EXL_ORD: "Y" while an exclusion order stands
    std::string uscW53;    // USC_W53
    int emergWk = 0;       // EMERGWK
    int lastPsn = 0;       // LastPSN
    int lastProc = 0;      // LASTPROC
    int insWeeks = 0;      // INSWEEKS
    Money medInsBik;       // MEDINSBIK (to date)
    Money aTaxCredit, aCutOff1;
    std::array<Money, 3> aUscCutOff;  // AUCUTOF1-3
    std::array<Money, 4> uscRates;    // USCRATE1-4, percent
    Money lptAmt;                     // LPT_AMT (annual)
    PrsaEmployee prsa;                // prsaActive comes from DEDUCTION
    std::string provId, prsaScheme;   // PROVID, PRSASCHEME
    std::string psNote, csoType, csoCate, nesCode, rpnNum;
    Money basicPay;
    YearToDate ytd;
};

// The employee's DEDUCTION row.
struct StandingDeductions {
    Money pension;
    bool penActive = false, penNoTax = false;
    std::string penDesc, nomPen, nomPenEr;
    Money erPenCont;
    Money health;
    bool healthAct = false, hlthNoTax = false, hlthNoRsi = false;
    std::string healthDesc, nomHlth, nomHlthEr;
    Money hlthErCont;
    struct General {
        Money amount;
        bool active = false, noTax = false, noRsi = false, noLevy = false;
        std::string desc, nomEe, nomEr;
        Money erCont;
    };
    std::array<General, 3> general;
    Money prsaEe, prsaEr;
    bool prsaActive = false;
    std::string nomPrsa, nomPrsaEr;
    Money racAmt;
    bool racActive = false, racNoTax = false;
    std::string nomRac;
    Money prdAmt;
    bool prdActive = false;
    std::string nomPrd, nomLpt;
};

// The WEEKLY row: its flags and the totals recomputed from its pay lines.
struct SheetSnapshot {
    int empNo = 0;
    std::string payNdx = "01";
    TimeSheetTotals totals;   // recomputed through ClassifyPayLine
    Money dbNonTax;           // DB_NONTAX
    bool eekPsChq = false;    // EEKPSCHQ
    bool dbMater = false;     // DB_MATER
    bool inclHols = false;    // INCLHOLS
    int holPers = 0;          // HOLPERS
    bool netToGross = false;  // NETTOGROSS: TAXABLE holds the net wanted
    int spInsWks = 0;         // SpInsWks
    // GROSS lines with an expense code, in expense-code order (EXPBENEFIT).
    struct ExpenseLine {
        std::string rateCode, expCode, desc;
        Money total, units;
    };
    std::vector<ExpenseLine> expenseLines;
    bool mainSheet() const { return payNdx == "01"; }
};

// The employee's other processed sheets of the period, from their payments.
struct OtherSheets {
    OtherSheetTotals totals;  // O_G_TxlPay, O_TaxPaid, O_G_USC, O_USC_Pd, O_G_EE_PRSI, O_EE_PRSI
    Money grossPay;           // O_G_GrossPay
    Money erPrsiBasis;        // O_G_ER_PRSI
    Money erPrsi;             // O_ER_PRSI
    bool any = false;         // OtherProc
    bool priorPrimary = false;
    std::string ptClass1;  // the main sheet's class with its weeks
    int ptInsWk1 = 0;
    char ptTaxBasis = ' ';  // the main sheet's basis (TAXBASIS of its payment)
};

// An earlier employment this year (EMPHIST).
struct EmploymentHistory {
    Money mysGrsPay, thisEmpPay, thisEmpTax, mysUscPd, grossLevy, mysLpt, totalEe, totalEr;
    std::array<std::string, 5> prsiClass;
    std::array<int, 5> insWeeks{};
    bool anyFigures() const;
};

// A previous employment's P45 row (OLDEMPP45) not yet processed.
struct PreviousEmploymentRow {
    std::uint32_t recNo = 0;
    Money p45Pay, p45Tax, p45UscGross, p45UscPaid;
};

struct SheetInput {
    PayRun run;
    EmployeeSnapshot employee;
    std::optional<StandingDeductions> deductions;
    SheetSnapshot sheet;
    OtherSheets others;
    std::optional<EmploymentHistory> history;
    std::vector<PreviousEmploymentRow> previousEmployments;
    Money priorPrsaRelief;        // SumPriorPrsaRelief of the employee's PRSAINFO rows
    Money uscGrossOfClassesA8A9;  // of the employee's earlier payments
};

}  // namespace tv

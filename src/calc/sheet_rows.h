#pragma once
// The rows the gross-to-net calculation of one time sheet computes, as
// plain members: the payment, the employee's moved fields, the deduction
// lines and the PRSA record.  The calculation names no table field; the
// catalogue writes each row to its table in one place (data/payment_row.h,
// data/employee_row.h, data/deduction_line_row.h, data/prsa_info_row.h).
//
// A member held in std::optional is a field written only in some cases:
// left empty, the writer leaves the field as the row had it.

#include <array>
#include <optional>
#include <string>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// The payment of the sheet (PAYMENT).  The comments name the fields.
struct SheetPayment {
    // The sheet and its period.
    int empNo = 0;           // EMPNO
    int weekNo = 0;          // WEEKNO
    std::string payNdx;      // PayNdx
    Date payDate;            // PAYDATE
    int monthNo = 0;         // MONTHNO
    std::string payType;     // PAYTYPE: "W", "F", "M"
    int holidayPeriods = 0;  // HOLPERS: the periods paid in advance with it

    // Pay and income tax.
    Money taxCredit;          // TAXCREDIT: credit used (none on the emergency basis)
    Money grossPay;           // GROSS_PAY
    Money grossPayToDate;     // GP_TODATE
    Money nonGrossPay;        // NonGrPay
    Money nonGrossPayToDate;  // NonGPTD
    Money taxRelief;          // NonTaxDeds: tax-relieved deductions of the sheet
    Money taxReliefToDate;    // CUMNONTAX
    std::string note;         // PS_Note
    Money tax;                // TAXPDPER
    Money usc;                // USCPAID
    // The period's figures with the employee's other sheets of the period.
    Money periodUscPaid;     // PT_USCPaid
    Money periodTaxPaid;     // PT_TaxPaid
    Money periodTaxablePay;  // PT_TxlPay
    Money creditToDate;      // TC_TODATE
    Money taxToDate;         // CUMTXPD
    Money cutOffToDate;      // CUMCUTOFF
    Money sheetCutOff;       // PERCUTOFF
    Money standardRateTax;   // PERLORATE
    Money higherRateTax;     // PERHIRATE
    Money periodCredit;      // STDTXCRD
    Money periodCutOff;      // STDCUTOFF
    Money standardRate;      // STD_RATE, percent
    Money higherRate;        // HI_RATE, percent

    // Deductions and benefits.
    Money prsaEe, prsaEr;          // PRSA_EE, PRSA_ER
    Money rac, prd;                // RAC_AMT, PRD_AMT
    Money pension, health;         // PENSION, HEALTH
    std::array<Money, 3> general;  // DEDUCT1-3
    Money bik, medInsBik;          // BIK_AMT, MEDINSBIK
    Money sbr, phi;                // SBR_AMT, PHI_AMT
    Money lumpSumTaxable;          // LS_TAX
    Money lumpSumNonTaxable;       // LS_NONTAX
    Money dbNonTax;                // DB_NONTAX
    bool keptSwCheque = false;     // EEKPSCHQ
    bool dbMaternity = false;      // DB_MATER
    Money nonTaxablePay;           // NONTXPYPER
    Money netTaxablePay;           // TXLPAYPER
    Money netTaxableToDate;        // NetTxlPayTD
    std::string csoKey;            // CSOKEY
    std::string nesCode;           // NESCODE
    std::string extFmUsc;          // EXTFMUSC
    Money basicPay;                // BASICPAY
    std::string rpnNum;            // RPNNum

    // USC.
    Money uscGross;                        // GL_GROSS
    Money uscPaidToDate;                   // CUMPDLEVY
    std::array<Money, 4> uscRates;         // USCRate1-4, percent
    std::array<Money, 3> uscCutOffToDate;  // USCCO1-3
    Money lpt;                             // LPT_PAID
    std::string uscWeek53;                 // USC_W53

    // A ceased employee's payment only.
    std::optional<Date> finishDate;  // FINISHDATE
    std::optional<bool> afterP45;    // AFTERP45

    // PRSI.
    int insWeeks = 0;  // INSWEEKS
    // A supplementary sheet's: the main sheet's class it replaces, with
    // its weeks taken off (negative).
    std::optional<std::string> secondClass;  // PRSICL2
    std::optional<int> secondWeeks;          // INSWKS2
    std::optional<std::string> extPrsi;      // EXT_PRSI: "Y" when excluded only
    std::string prsiClass;                   // PRSICLASS
    Money eePrsi, erPrsi, totalPrsi;         // EE_RSI, ER_RSI, TOT_RSI
    Money periodEePrsi, periodErPrsi;        // PT_EEPrsi, PT_ERPrsi
    Money eePrsiToDate, erPrsiToDate;        // EE_RSI_TD, ER_RSI_TD
    Money prsiToDate;                        // TOT_RSI_TD

    // Net pay and what the submission reads.
    Money netPay, netPayToDate;        // NETPAYPER, NETPAYTD
    Money prsiAllowance;               // PRSI_ALLOW
    Money eeRate2;                     // EE_RATE2
    Money eePrsiRate, erPrsiRate;      // EERSIRATE, ERRSIRATE, percent
    std::string taxBasis;              // TAXBASIS
    Money actualPay, actualPayToDate;  // ACTPAY, ACTPAYTD
    Money uscExempt;                   // USC_EXMPT
    Money prsiExempt;                  // PRSI_EXMPT
    Money nonTaxableUscExempt;         // NTUSC_EXM
    Money nonTaxablePrsiExempt;        // NTPRSI_EXM
    Money eePrsiBasis, erPrsiBasis;    // EE_PGROSS, ER_PGROSS
    std::string submitCfm;             // SubmitCfm: "N" to send, "X" nothing to send
    int payslipNo = 0;                 // PSeqNum

    // The employee's settings the sheet was worked under, kept with the
    // payment: the employee's own flags may change later, and every later
    // reader (the rebuild, a roll-back, the submission) takes these.
    std::string exclusionOrder;  // EXL_ORD: "Y" under an exclusion order, else "N"
    bool contract = false;       // CONTRACT: no tax, no PRSI, no USC
};

// The employee's fields a processed sheet moves besides the figures to date
// (which SheetResult::ytd holds) (EMPLOYEE).
struct SheetEmployeeUpdate {
    std::string taxBasis;  // TAXBASIS, "E" when it was blank
    int lastPsn = 0;       // LastPSN
    int emergWk = 0;       // EMERGWK
    int lastProc = 0;      // LASTPROC
    Money medInsBik;       // MEDINSBIK, to date
    int insWeeks = 0;      // INSWEEKS, to date
};

// One deduction line of the payment (PAYDED).
struct SheetDeductionLine {
    int empNo = 0;                     // EMPNO
    std::string type;                  // TYPE: "P", "H", "1"-"3", "S", "D", "R", "T"
    int weekNo = 0;                    // WEEKNO
    std::string payNdx;                // PayNdx
    std::string desc;                  // DESC
    Money amount;                      // AMT
    std::optional<bool> noTax;         // NOTAX
    std::optional<bool> noPrsi;        // NOPRSI
    std::string nomCode;               // NOMCODE
    std::optional<Money> erCont;       // ERCONT
    std::optional<std::string> nomEr;  // NOMER
    std::optional<bool> noLevy;        // NOLEVY
};

// The PRSA relief record of a main sheet with an active PRSA (PRSAINFO).
struct SheetPrsaInfo {
    Date payDate;            // PRDATE
    std::string schemeRef;   // SCHEMEREF
    std::string providerId;  // PROVID
    int empNo = 0;           // EMPNO
    Money prsaEe;            // PRSAEE
    Money allowance;         // PRSAALLOW
    Money annualEarnings;    // ANNUALEARN
    Money percent;           // PERCENT
    Money prsaEr;            // PRSAER
    int endWeek = 0;         // END_WEEK
    int startWeek = 0;       // SRT_WEEK
    Money pension;           // PENS_AMT
    // The retirement annuity relieved at source on this sheet: the limit of
    // later sheets counts it with the PRSA allowance as relief already given.
    Money relievedRac;   // RAC_AMT
    Date dob;            // DOB
    int weekNo = 0;      // WEEKNO
    std::string payNdx;  // PayNdx
};

}  // namespace tv

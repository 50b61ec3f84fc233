#pragma once
// One row of the PAYMENT table as the features read it: the period and
// time sheet it pays, the tax basis and credits it was worked on, the
// period's and the year's figures, the deductions and the PRSI class
// periods.  Plain values, read once here so that the payslips and the
// submission to Revenue see the same row the same way; each builds its own
// view from it.
//
// Texts are as the cursor gives them (trailing blanks removed); flags kept
// as texts ("Y"/"N") in the table stay texts here.  Older PAYMENT files
// without the third class period read it as blank with no weeks.

#include <optional>
#include <string>

#include "calc/sheet_rows.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/cursor.h"

namespace tv {

struct PaymentRow {
    int empNo = 0;        // EMPNO
    int weekNo = 0;       // WEEKNO
    int monthNo = 0;      // MONTHNO
    std::string payNdx;   // PayNdx: the time sheet's number in the period
    std::string payType;  // PAYTYPE: "W", "F", "M"
    Date payDate;         // PAYDATE
    int payslipNo = 0;    // PSeqNum
    std::string note;     // PS_Note
    std::string rpnNum;   // RPNNum: blank when worked without an RPN
    // Period and to-date figures, by field.
    Money grossPay, gpToDate, txlPayPer, taxPdPer, eeRsi, erRsi, totRsi, eeRsiTd, erRsiTd, totRsiTd,
        netPayPer, netPayTd, actPay, nonTxPyPer, pension, health, deduct1, deduct2, deduct3, prsaEe,
        prsaEr, bikAmt, racAmt, prdAmt, lptPaid, uscPaid, cumTxPd, cumPdLevy, dbNonTax, nonGrPay,
        netTxlPayTd, basicPay, stdCutOff, stdTxCrd;
    // The previous employment's figures (PT_TxlPay ... PT_USCPaid).
    Money ptTxlPay, ptTaxPaid, ptEePrsi, ptErPrsi, ptUscPaid;
    // Credits and cut-offs of the basis: TAXCREDIT, TC_TODATE, PERCUTOFF, CUMCUTOFF.
    Money taxCredit, tcToDate, perCutOff, cumCutOff;
    Money eePGross, erPGross;   // EE_PGROSS, ER_PGROSS: PRSI-able pay
    Money glGross;              // GL_GROSS: USC-able pay
    Money medInsBik, sbrAmt;    // MEDINSBIK, SBR_AMT
    Money lsTax, lsNonTax;      // LS_TAX, LS_NONTAX: lump sums
    bool keptSwCheque = false;  // EEKPSCHQ
    std::string taxBasis;       // TAXBASIS
    std::string extPrsi;        // EXT_PRSI
    std::string extFmUsc;       // EXTFMUSC
    // The class periods: PRSICLASS/INSWEEKS, then PRSICLn/INSWKSn.
    std::string prsiClass;
    int insWeeks = 0;
    std::string prsiClass2, prsiClass3, prsiClass4;
    int insWeeks2 = 0, insWeeks3 = 0, insWeeks4 = 0;
    bool operator==(const PaymentRow&) const = default;
};

// The current row of a cursor on PAYMENT.
PaymentRow ReadPaymentRow(const xbase::Cursor& payment);

// The employee's settings processing kept with the payment: whether it
// was made under an exclusion order (EXL_ORD "Y"/"N") and to a contract
// worker (CONTRACT).  nullopt for a payment from before they were kept
// (the field blank, or a table without it): its reader then decides by
// what the company's other tables tell.
std::optional<bool> StoredExclusionOrder(const xbase::Cursor& payment);
std::optional<bool> StoredContract(const xbase::Cursor& payment);

// Writes a processed sheet's payment into the current record of a cursor on
// PAYMENT (being edited or appended); a field the payment leaves unset
// keeps what the record held.  `places` keeps the field numbers from one
// payment to the next.
void WriteSheetPayment(xbase::Cursor& payment, const SheetPayment& p, xbase::FieldPlaces& places);

}  // namespace tv

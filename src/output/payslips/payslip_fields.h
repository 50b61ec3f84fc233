#pragma once
// One payslip's content and the figures it shows that are worked out from
// the stored payment: pure functions, no tables.
//
// A payslip is drawn from a PayslipData: the company's name and employer
// registration number, the employee's details, the PAYMENT row's figures,
// the pay lines (GROSS), the deductions (PAYDED) and the holiday periods
// of its time sheet (WEEKLY).  Amounts are Money, summed exactly.

#include <string>
#include <string_view>
#include <vector>

#include "data/payment_row.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

enum class PayslipLanguage { English, Irish };

struct PayslipPayLine {
    std::string desc;
    Money units;
    Money total;
    bool bik = false;  // benefit in kind: marked "*"
};

struct PayslipDeductionRow {
    std::string type;  // PAYDED TYPE: "P" pension, ...
    std::string desc;
    Money amount;  // AMT
    Money erCont;  // ERCONT
};

// The PAYMENT row a payslip is printed from.
using PayslipPayment = PaymentRow;

struct PayslipEmployee {
    std::string firstName, lastName, ppsn, department;
};

struct PayslipData {
    std::string companyName;
    std::string employerRegNo;
    PayslipEmployee employee;
    PayslipPayment payment;
    std::vector<PayslipPayLine> payLines;         // in key order
    std::vector<PayslipDeductionRow> deductions;  // in key order
    int holidayPeriods = 0;                       // HOLPERS of the time sheet
};

// A caption of the shared payslip caption table (1 to 50) in a language.
std::string CaptionText(int number, PayslipLanguage language);

// --- computed display fields ---------------------------------------------
Money TotDeds(const PayslipPayment& p);
Money StatDeds(const PayslipPayment& p);
Money GrossTaxablePay(const PayslipPayment& p);
Money NetNonGrossPay(const PayslipPayment& p);
Money PeriodToDateTotalPrsi(const PayslipPayment& p);
// "N", or "K" (kept the cheque) / "Y" when there is a social welfare amount.
std::string DispDB_NonTax(const PayslipPayment& p);
std::string DispPRSIClasses(const PayslipPayment& p);
// "Week No: 3", "Month No: 1", "Fortnight No: 2" in the language.
std::string DispIntDescrip(const PayslipPayment& p, PayslipLanguage language);
// True when the period-to-date figures differ from this payment's.
bool ShowsPeriodToDate(const PayslipPayment& p);
// The word of a pay frequency ("W" week, "F" fortnight, else month).
std::string PeriodWord(std::string_view payFreq, PayslipLanguage language);
// " (1 Week)", " (3 Weeks)"; empty for no holiday periods.
std::string HolPayMsg(int holidayPeriods, std::string_view payFreq, PayslipLanguage language);

// The employer's pension contributions: every pension row's ERCONT.
Money EmployerPensionContribution(const std::vector<PayslipDeductionRow>& rows);
// The employer's contributions in all: PRSA plus every pension row.
Money EmployerTotalContribution(const PayslipPayment& p,
                                const std::vector<PayslipDeductionRow>& rows);

struct DeductionColumn {
    std::string desc;
    Money amount;
};
inline constexpr int kDeductionColumns = 6;
// The six deduction columns: one per deduction row and "*BIK" for a
// benefit in kind.  When they do not fit, the sixth column is "Other" and
// carries the rest, so the columns always add up to the deductions.
std::vector<DeductionColumn> DeductionColumns(const std::vector<PayslipDeductionRow>& rows,
                                              Money bikAmount);

inline constexpr int kPayLineRows = 15;
// The pay lines as printed: at most 15; when there are more, the fifteenth
// is "Other" carrying the rest of the units and totals.
std::vector<PayslipPayLine> PrintedPayLines(const std::vector<PayslipPayLine>& lines);

// "05 Mar 25".
std::string ShortDateText(Date date);
// "Payslip_EmpNo 12 05 Mar 25_1" (the e-mail and PDF-only files).
std::string MailPayslipBaseName(int empNo, Date payDate, int payslipNo);
// "Payslip_12_JMurphy_05 Mar 25_1.pdf" (the PDF files of a chosen folder):
// the first name's initial and the last name as a file is named
// (FileNameSafe).
std::string PayslipPdfFileName(int empNo, std::string_view firstName, std::string_view lastName,
                               Date payDate, int payslipNo);
// "Payslip for J Murphy (12 ) 05 Mar 25_1", or the company's subject.
std::string PayslipSubject(std::string_view companySubject, std::string_view firstName,
                           std::string_view lastName, int empNo, Date payDate, int payslipNo);
// "#,##0.00".
std::string AmountText(Money m);

}  // namespace tv

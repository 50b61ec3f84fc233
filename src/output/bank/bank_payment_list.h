#pragma once
// The payment list of a bank payment file: one row per employee paid by
// PayPath in the chosen period, with the amount, the bank details the file
// needs and a tick saying whether the row is paid.
//
// A row's amount is the sum of the employee's payments in the period's
// weeks that were made by PayPath (a main and a supplementary sheet are
// both paid), so the list's total is the period's PayPath pay to the cent.
// How a payment was made is the method when it was processed
// (output/payment_methods.h), the rule the cash analysis takes too: a
// payment made in cash is never on the list, and one made by PayPath is
// there even when the employee has moved to cash since.  The tick is only ever
// set on a row that passes its test, and a row is re-tested whenever it is
// edited; the file's counts and totals are taken from the ticked rows
// alone, so what is written and what is totalled cannot differ.

#include <optional>
#include <string>
#include <vector>

#include "platform/values/money.h"
#include "platform/xbase/xbase.h"
#include "rules/report_period.h"

namespace tv {

enum class BankFileFormat { Paypath, Sepa };

// Which periods of the picker are paid and the picker's numbers.
struct BankPeriodChoice {
    bool weekly = true, fortnightly = true, monthly = true;
    int payWeek = 0, payFortnight = 0, payMonth = 0;
};

struct BankPaymentRow {
    bool process = false;
    int empNo = 0;
    std::string firstName, lastName;
    Money amount;
    std::string sortCode, accountNo;  // standard 18
    std::string accountName, reference;
    std::string bic, iban;  // SEPA
};

// "Create Paypath file for Week No: 5 Fortnight No: 3 Month No: 2".
std::string BankListCaption(const BankPeriodChoice& choice);

// The list of the period, in pay-period order (fortnightly, monthly,
// weekly) and within each in the employee table's order.  Account names
// are reduced to the SEPA character set in `sepaMode` for a SEPA file,
// their Latin letters kept as base letters (SepaFileText); IBANs lose
// their blanks.  Rows that pass their test are ticked.
std::vector<BankPaymentRow> LoadBankPayments(xbase::Database& db, BankFileFormat format,
                                             const BankPeriodChoice& choice,
                                             std::string_view sepaMode);

// Why a row may not be ticked, in the order the user is told; nullopt when
// it may.  Sort codes (6) and account numbers (8) must be all digits.
std::optional<std::string> RowTickProblem(BankFileFormat format, const BankPaymentRow& row);
// The load test: the tick test, and for SEPA also a BIC that fits the
// IBAN.  A row failing only the BIC test may still be ticked by hand.
bool RowPassesLoadTest(BankFileFormat format, const BankPaymentRow& row);

// Count and sum of the ticked rows: what the file will carry.
struct BankTotals {
    int count = 0;
    Money total;
};
BankTotals TickedTotals(const std::vector<BankPaymentRow>& rows);

}  // namespace tv

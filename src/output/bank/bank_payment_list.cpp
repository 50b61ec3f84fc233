/*
 * Builds the period's payment list and holds the row tests. LoadBankPayments walks each chosen
 * period's employees, sums each employee's PayPath payments over that period's weeks through
 * PaidInRange, and makes a row for every employee who has such a payment. The row is ticked when
 * it passes RowPassesLoadTest. RowTickProblem is also the test the controller applies on each tick
 * and edit, and TickedTotals counts and sums only ticked rows. PaidInRange scopes the payment
 * cursor and clears it each time, so no scope carries over between employees.
 */
#include "output/bank/bank_payment_list.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "output/payment_methods.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"

namespace tv {

namespace {

// Trims first, so " 123456 " passes a length-6 test while "12345" fails on length.
bool AllDigitsOfLength(std::string_view text, std::size_t length) {
    const std::string t = TrimBlanks(text);
    return t.size() == length && IsAllDigits(t);
}

// The employee's payments in the weeks of his own pay period that were
// made by PayPath, summed; nullopt when there is none.
std::optional<Money> PaidInRange(xbase::Cursor& payment, const PaymentMethods& methods, int empNo,
                                 WeekRange range) {
    // Scoping from the employee's key at the range's first week to the one at its last restricts
    // the loop to his payments in those weeks.
    payment.setTag(tag::PaymentByEmployeeWeek);
    payment.setScope(key::PaymentByEmployeeWeek(empNo, range.first).key,
                     key::PaymentByEmployeeWeek(empNo, range.last).key);
    std::optional<Money> sum;
    // sum stays nullopt until a payment whose method is "D" is found. An employee with only other
    // methods gets no row, while PayPath payments totalling 0.00 give a row that then fails the
    // amount test.
    for (bool more = payment.first(); more; more = payment.next())
        if (methods.of(empNo, static_cast<int>(payment.getInt(fld::WEEKNO)),
                       payment.getString(fld::PayNdx)) == "D")
            sum = sum.value_or(Money{}) + payment.getMoney(fld::ACTPAY);
    payment.clearScope();
    return sum;
}

}  // namespace

// Each chosen period adds its own part: with only monthly chosen and month 2, the caption reads
// "Create Paypath file for Month No: 2".
std::string BankListCaption(const BankPeriodChoice& choice) {
    std::string caption = "Create Paypath file for ";
    if (choice.weekly) caption += "Week No: " + std::to_string(choice.payWeek) + " ";
    if (choice.fortnightly) caption += "Fortnight No: " + std::to_string(choice.payFortnight) + " ";
    if (choice.monthly) caption += "Month No: " + std::to_string(choice.payMonth);
    return caption;
}

std::vector<BankPaymentRow> LoadBankPayments(xbase::Database& db, BankFileFormat format,
                                             const BankPeriodChoice& choice,
                                             std::string_view sepaMode) {
    // A period that was not chosen has no week range and is skipped by the loop below.
    const BankPeriodWeeks weeks = PeriodWeeks(choice.weekly, choice.fortnightly, choice.monthly,
                                              choice.payWeek, choice.payMonth);
    // The array order sets the list order: fortnightly, monthly, then weekly employees.
    const std::pair<const char*, std::optional<WeekRange>> periods[] = {
        {"F", weeks.fortnightly}, {"M", weeks.monthly}, {"W", weeks.weekly}};
    std::vector<BankPaymentRow> rows;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor payment = db.cursor(tbl::Payment);
    const PaymentMethods methods(db);
    for (const auto& [letter, range] : periods) {
        if (!range) continue;
        ScopeBy(employee, key::EmployeeByPayPeriod(letter));
        for (bool more = employee.first(); more; more = employee.next()) {
            // An employee whose LASTPROC is below the period's lowestWeek is skipped before any
            // payments are read.
            if (employee.getInt(fld::LASTPROC) < weeks.lowestWeek) continue;
            const int empNo = static_cast<int>(employee.getInt(fld::EMPNO));
            const std::optional<Money> paid = PaidInRange(payment, methods, empNo, *range);
            if (!paid) continue;
            BankPaymentRow row;
            row.empNo = empNo;
            row.firstName = TrimBlanks(employee.getString(fld::FNAME));
            row.lastName = TrimBlanks(employee.getString(fld::LNAME));
            // Rounded to two places once, so the grid, the totals and the file all use the same
            // amount.
            row.amount = RoundCurrency(2, *paid);
            row.sortCode = TrimBlanks(employee.getString(fld::SORTCODE));
            row.accountNo = TrimBlanks(employee.getString(fld::ACCNO));
            const std::string name = TrimBlanks(employee.getString(fld::ACCNAME));
            // Only SEPA names are reduced here; Paypath names stay as typed and are reduced by
            // PaypathText when written.
            row.accountName = format == BankFileFormat::Sepa ? SepaFileText(name, sepaMode) : name;
            row.reference = TrimBlanks(employee.getString(fld::PPATHREF));
            row.bic = TrimBlanks(employee.getString(fld::BIC));
            row.iban = RemoveSpaces(employee.getString(fld::IBAN));
            // The initial tick uses the stricter load test.
            row.process = RowPassesLoadTest(format, row);
            rows.push_back(std::move(row));
        }
        employee.clearScope();
    }
    return rows;
}

// The first failure found is returned, so a blank sort code is reported before a bad account
// number. Paypath checks the sort code and account number, SEPA only the IBAN; both formats then
// need an account name and a positive amount.
std::optional<std::string> RowTickProblem(BankFileFormat format, const BankPaymentRow& row) {
    if (format == BankFileFormat::Paypath) {
        if (IsBlankText(row.sortCode)) return "Sort Code Blank - cannot process this payment";
        if (!AllDigitsOfLength(row.sortCode, 6))
            return "Sort Code must be 6 digits - cannot process this payment";
        if (IsBlankText(row.accountNo)) return "Account Code Blank - cannot process this payment";
        if (!AllDigitsOfLength(row.accountNo, 8))
            return "Account Code must be 8 digits - cannot process this payment";
    } else {
        if (IsBlankText(row.iban)) return "IBAN Blank - cannot process this payment";
        if (!IsValidIBAN(row.iban)) return "Invalid IBAN - cannot process this payment";
    }
    if (IsBlankText(row.accountName)) return "Account Name Blank - cannot process this payment";
    if (row.amount <= Money{}) return "Amount to pay must be more than zero";
    return std::nullopt;
}

bool RowPassesLoadTest(BankFileFormat format, const BankPaymentRow& row) {
    if (RowTickProblem(format, row)) return false;
    // Paypath rows need nothing beyond the tick test, and SEPA rows also need IBANMatchesBIC.
    return format == BankFileFormat::Paypath || IBANMatchesBIC(row.bic, row.iban);
}

// Counting only ticked rows makes the totals match what the file writers include.
BankTotals TickedTotals(const std::vector<BankPaymentRow>& rows) {
    BankTotals t;
    for (const BankPaymentRow& r : rows) {
        if (!r.process) continue;
        ++t.count;
        t.total += r.amount;
    }
    return t;
}

}  // namespace tv

#pragma once
// "Calculate" of the earnings, hours and employment costs survey: the
// cells the payroll can know, from the employees and the quarter's
// payments.  CalculateEhecs is a pure function of the rows it is given;
// ReadEhecsRows gathers them from a company (EMPLOYEE, PAYMENT with its
// WEEKLY sheet, GROSS lines and PAYDED lines) and writes nothing.
//
// Who counts where:
// - an employee of type "F" or "P" with a complete key (type and category)
//   who had not left before the quarter counts at the first day when he
//   started on or before it, as hired when he started inside the quarter,
//   and at the last day when he started on or before it and had not left
//   before it (hires of the quarter included);
// - a payment of the quarter's months counts only with a complete, valid
//   CSOKEY ("F", "P", "A" or "O" then "M", "C" or "P"); a blank key, a key
//   of type "X" or one missing its category is left out of every cell;
// - amounts are summed exactly at four decimals; hours are summed exactly
//   and rounded once, half to even, to whole hours per cell; pension totals
//   are rounded half to even to whole euros; insured weeks / 13 are rounded
//   half to even.
//
// The survey is of the tax year the program computes: another year is
// refused (std::invalid_argument), so a return cannot mix years.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/employee_row.h"
#include "data/payment_row.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"
#include "rules/ehecs_cells.h"

namespace tv {

// A GROSS line of a payment.
struct EhecsPayLine {
    Money total;          // TOTAL
    Money hours;          // HOURS (two decimals)
    std::string csoType;  // CSOTYPE: the pay kind
};

// A payment with what the survey reads beside its PAYMENT row.
struct EhecsPayment {
    PaymentRow row;
    std::string csoKey;       // CSOKEY
    bool netToGross = false;  // NETTOGROSS of its WEEKLY sheet
    std::vector<EhecsPayLine> lines;
    std::vector<Money> pensionErCont;  // ERCONT of its PAYDED lines of TYPE "P"
};

struct EhecsRows {
    std::vector<EmployeeRow> employees;
    std::vector<EhecsPayment> payments;  // those of the quarter's months
};

// The quarter's first and last day; quarter 1 to 4 of the tax year.
struct EhecsQuarter {
    Date first, last;
    int firstMonth = 0, lastMonth = 0;
};
EhecsQuarter EhecsQuarterOf(int year, int quarter);

// The calculated cells by index in the cell table; the typed ones empty.
struct EhecsFigures {
    std::array<std::optional<Money>, kEhecsCellCount> cells;
    // The value of the named cell (0 when Calculate leaves it alone).
    Money at(std::string_view name) const;
};

// Throws std::invalid_argument for a year other than the tax year or a
// quarter outside 1 to 4.
EhecsFigures CalculateEhecs(const EhecsRows& rows, int year, int quarter);

// Every employee, and the payments of the quarter's months with their
// sheets, lines and pension lines.
EhecsRows ReadEhecsRows(xbase::Database& db, int year, int quarter);

}  // namespace tv

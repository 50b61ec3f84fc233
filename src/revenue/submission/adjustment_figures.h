#pragma once
// What an adjustment writes on its way to the revenue service, each figure
// with the field it goes to, so that an adjustment the submission cannot
// carry is refused as it is entered, in the clerk's words, and never by a
// table in the middle of a send.
//
// An adjustment's amounts are kept in SUBADJ, and the submission takes
// each of them further: into the lines of the holding and submission
// tables (PRSLHold, PRSLines: taxable pay, pay for USC and the PRSI bases
// no more than 999,999.99), into the payment made for it and its audit
// row, and, once the service has taken it, into the employee's figures to
// date and class weeks.  The narrowest of the fields an amount is written
// to as typed limits its box; the figures worked out from several amounts
// or from the employee's year (the part of the gross that is not taxable,
// the year's totals with the adjustment) are checked with the same check
// processing runs on a sheet (StoredFiguresRefusal).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/stored_figures.h"
#include "data/table_names.h"
#include "platform/values/money.h"
#include "platform/values/stored_number.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The gross figures and PRSI amounts of an adjustment, in the form's order.
inline constexpr std::array<std::string_view, 7> kAdjustmentAmountFields = {
    fld::GROSS_PAY, fld::TXL_GROSS, fld::USC_GROSS, fld::EE_PGROSS,
    fld::ER_PGROSS, fld::EE_RSI,    fld::ER_RSI};

// What an adjustment holds: its amounts (by kAdjustmentAmountFields) and
// its four class periods.
struct AdjustmentValues {
    std::array<Money, 7> amounts{};
    std::array<std::string, 4> classes;
    std::array<std::int64_t, 4> weeks{};

    Money amount(std::string_view field) const;
    void setAmount(std::string_view field, Money value);
    // The class periods as the submission sends them: those with a class
    // and weeks, packed from the first.
    std::vector<std::pair<std::string, std::int64_t>> classPeriods() const;
};

// The adjustment of a SUBADJ row.
AdjustmentValues ReadAdjustmentValues(const xbase::Cursor& subAdj);

// How the form names an amount's box ("Gross for Tax"); throws
// std::invalid_argument for a field that is no adjustment amount.
std::string_view AdjustmentAmountLabel(std::string_view field);

// The narrowest field the amount is written to as typed: what its box
// takes.
NumberFieldSize AdjustmentAmountField(std::string_view field);

// Why the amount cannot be sent as typed: "Gross for Tax cannot be more
// than 999,999.99"; empty when every field it is written to holds it.
std::string AdjustmentAmountRefusal(std::string_view field, Money value);

// Every figure the submission of the adjustment writes for employee
// `empNo`, as the employee's year (EMPLOYEE, CLASSHIST) stands now.
std::vector<StoredFigure> AdjustmentFigures(xbase::Database& db, std::int64_t empNo,
                                            const AdjustmentValues& adjustment);

// Why the adjustment cannot be sent: the first of its figures that its
// field cannot hold ("Non-taxable pay would be 1,000,000.00 (Gross Pay
// less Gross for Tax), but cannot be more than 999,999.99"); empty when
// every one fits.
std::string AdjustmentFiguresRefusal(xbase::Database& db, std::int64_t empNo,
                                     const AdjustmentValues& adjustment);

}  // namespace tv

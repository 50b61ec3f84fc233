#pragma once
// The figures the employee holds from the RPN last applied to them, and
// the identifiers an RPN is looked up by, as the employee form's RPN page
// shows them.  Read from the employee's own row (EMPLOYEE by Tag1); the
// RPN rows themselves are in employee_rpn.h.

#include <array>
#include <optional>
#include <string>

#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/database.h"

namespace tv {

struct EmployeeRpnFigures {
    std::string rpnNum;    // trimmed
    Date issued;           // blank when never issued
    std::string taxBasis;  // trimmed code: "C", "W", "E" ...
    Money taxCredits, cutOff1, stdRate, hiRate;
    std::array<Money, 4> uscRates{}, uscCutOffs{};
    bool uscExempt = false;  // EXTFMUSC is "Y"
    Money lpt;
};

// The employee's RPN figures; none when empNo is not above 0 or there is
// no employee with that number.
std::optional<EmployeeRpnFigures> ReadEmployeeRpnFigures(xbase::Database& db, int empNo);

// The PPSN and employment ID of an employment, trimmed.
struct EmploymentIds {
    std::string ppsn, employmentId;
};

// The employee's identifiers; none when the employee key cannot be found.
std::optional<EmploymentIds> ReadEmploymentIds(xbase::Database& db, int empNo);

}  // namespace tv

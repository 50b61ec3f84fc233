/*
 * Builds one RPN reply body per call as an ordered JSON object, so its keys keep the order written
 * below. Only the employee's names, PPSN, employment ID and RPN number vary; every other figure is
 * fixed.
 */
#pragma once
// An RPN as the revenue service's reply holds it, for the RPN forms' tests:
// cumulative basis, the standard 2025 bands and credits, nothing paid to date.

#include <nlohmann/json.hpp>
#include <string>

namespace tvtest {

// The number is sent as a string under rpnNumber. PPSN and employment ID are nested together under
// employeeID, and the two names under name.
inline nlohmann::ordered_json RpnOfEmployee(const std::string& first, const std::string& last,
                                            const std::string& ppsn,
                                            const std::string& employmentId, int number) {
    // The last entry of each band list has no cut-off, unlike the entries before it. Every to-date
    // amount is zero, and LPT is the only amount with cents.
    return {{"rpnNumber", std::to_string(number)},
            {"employeeID", {{"employeePpsn", ppsn}, {"employmentID", employmentId}}},
            {"rpnIssueDate", "2025-03-14"},
            {"name", {{"firstName", first}, {"familyName", last}}},
            {"effectiveDate", "2025-01-01"},
            {"endDate", "2025-12-31"},
            {"incomeTaxCalculationBasis", "CUMULATIVE"},
            {"yearlyTaxCredits", 4000},
            {"taxRates",
             {{{"index", 1}, {"taxRatePercent", 20}, {"yearlyRateCutOff", 44000}},
              {{"index", 2}, {"taxRatePercent", 40}}}},
            {"payForIncomeTaxToDate", 0},
            {"incomeTaxDeductedToDate", 0},
            {"uscStatus", "ORDINARY"},
            {"uscRates",
             {{{"index", 1}, {"uscRatePercent", 0.5}, {"yearlyUSCRateCutOff", 12012}},
              {{"index", 2}, {"uscRatePercent", 2}, {"yearlyUSCRateCutOff", 27382}},
              {{"index", 3}, {"uscRatePercent", 3}, {"yearlyUSCRateCutOff", 70044}},
              {{"index", 4}, {"uscRatePercent", 8}}}},
            {"payForUSCToDate", 0},
            {"uscDeductedToDate", 0},
            {"lptToDeduct", 120.5}};
}

}  // namespace tvtest

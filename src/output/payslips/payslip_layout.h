#pragma once
// The payslip's page: one drawing routine for the English and the Irish
// layout, which differ only in their captions.  One payslip per page, in
// the upper part of a Letter page.

#include "output/payslips/payslip_fields.h"
#include "output/report/page_sink.h"

namespace tv {

// The fixed texts of a layout.
struct PayslipLayoutCaptions {
    std::string employerRegNo;  // followed by the number
    std::string name, date;     // followed by the value
    std::string strip[9];       // "\n" breaks a caption into two lines
    std::string payDetails, description, unit, amount;
    std::string currentPeriod, currentPaymentPeriod, includesHolidayPay;
    std::string periodColumns[7];
    std::string yearToDate;
    std::string yearToDateCaptions[8];
    std::string otherDeductions;
    std::string paySummary;
    std::string summaryCaptions[6];
};

const PayslipLayoutCaptions& LayoutCaptions(PayslipLanguage language);

// Draws the payslip on a page.
void DrawPayslip(PageCanvas& page, const PayslipData& slip, PayslipLanguage language);

}  // namespace tv

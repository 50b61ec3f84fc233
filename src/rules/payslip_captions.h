#pragma once
// The payslip's captions in English and Irish.

#include <array>
#include <string_view>

namespace tv {

// Payslip captions in English and Irish (UTF-8), numbered 1 to 50;
// PayslipCaptions[n - 1] has number n.
struct PayslipCaption {
    int number;
    std::string_view english;
    std::string_view irish;
};
extern const std::array<PayslipCaption, 50> PayslipCaptions;

}  // namespace tv

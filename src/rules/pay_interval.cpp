#include "rules/pay_interval.h"

namespace tv {

std::string_view IntervalLetter(int interval) {
    switch (interval) {
        case 0:
            return "W";
        case 1:
            return "F";
        case 2:
            return "M";
        default:
            return "";
    }
}

std::string_view IntervalName(int interval) {
    switch (interval) {
        case 1:
            return "Fortnightly";
        case 2:
            return "Monthly";
        default:
            return "Weekly";
    }
}

int IntervalOfLetter(std::string_view letter) {
    if (letter.empty()) return -1;
    switch (letter.front()) {
        case 'W':
            return 0;
        case 'F':
            return 1;
        case 'M':
            return 2;
        default:
            return -1;
    }
}

}  // namespace tv

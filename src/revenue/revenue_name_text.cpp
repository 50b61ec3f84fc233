#include "revenue/revenue_name_text.h"

#include "rules/iban_sepa.h"

namespace tv {

std::string RevenueNameText(std::string_view text) {
    return SepaFileText(text, "R");
}

}  // namespace tv

/*
 * Builds one key per person from the trimmed surname and first name, both in TextSortKey form,
 * plus the number, and orders people by comparing these keys.
 */
#include "platform/values/surname_order.h"

#include "platform/values/text.h"

namespace tv {

SurnameSortKey MakeSurnameSortKey(std::string_view lastName, std::string_view firstName,
                                  std::int64_t number) {
    return {TextSortKey(TrimBlanks(lastName)), TextSortKey(TrimBlanks(firstName)), number};
}

bool SortsBeforeBySurname(const SurnameSortKey& a, const SurnameSortKey& b) {
    return a < b;
}

}  // namespace tv

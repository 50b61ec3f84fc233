#include "platform/index_key_numbers.h"

#include "platform/xbase/expression.h"

namespace tv {

// Both round as the engine's STR() does (half away from zero), so that a
// key text built here matches the keys in the index.
std::string FloatStr(int width, int decimals, double value) {
    return xbase::RoundedText(value, width, decimals);
}

std::string FloatStr(int width, int decimals, Money value) {
    return xbase::RoundedText(value.toString(4), width, decimals);
}

std::string StrKey(std::int64_t n, int width) {
    return xbase::StrText(static_cast<double>(n), width, 0);
}

}  // namespace tv

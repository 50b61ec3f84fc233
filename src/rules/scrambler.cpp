#include "rules/scrambler.h"

#include <algorithm>

#include "platform/values/codepage.h"

namespace tv {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::uint32_t indexOf(char c) {
    const auto pos = kAlphabet.find(c);
    return pos == std::string_view::npos ? 0 : static_cast<std::uint32_t>(pos);
}

// In unsigned 32-bit arithmetic: the product of the promoted operands
// exceeds a signed int.  Only the low 16 bits are kept, as ever.
std::uint16_t advance(std::uint16_t k, unsigned char scrambled) {
    const std::uint32_t sum = std::uint32_t{k} + scrambled;
    return static_cast<std::uint16_t>(sum * std::uint32_t{kScrambleMultiplier} +
                                      std::uint32_t{kScrambleAddend});
}

std::string_view withoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::uint16_t DefaultScramblerKey(ScrambledPassword kind) {
    switch (kind) {
        case ScrambledPassword::Company:
            return 46501;
        case ScrambledPassword::Smtp:
            return 40213;
        case ScrambledPassword::PayslipPdf:
            return 51323;
    }
    return 0;
}

std::string ScramblerKeySetting(ScrambledPassword kind) {
    switch (kind) {
        case ScrambledPassword::Company:
            return "Scrambler/CompanyPasswordKey";
        case ScrambledPassword::Smtp:
            return "Scrambler/SmtpPasswordKey";
        case ScrambledPassword::PayslipPdf:
            return "Scrambler/PayslipPasswordKey";
    }
    return {};
}

std::uint16_t ScramblerKeyFromSetting(ScrambledPassword kind, std::optional<std::int64_t> stored) {
    if (stored && *stored >= 0 && *stored <= 0xFFFF) return static_cast<std::uint16_t>(*stored);
    return DefaultScramblerKey(kind);
}

std::string ScrambleBytes(std::string_view bytes, std::uint16_t key) {
    std::string out;
    out.reserve(bytes.size());
    std::uint16_t k = key;
    for (char c : bytes) {
        const auto s = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ (k >> 8));
        out += static_cast<char>(s);
        k = advance(k, s);
    }
    return out;
}

std::string UnscrambleBytes(std::string_view bytes, std::uint16_t key) {
    std::string out;
    out.reserve(bytes.size());
    std::uint16_t k = key;
    for (char c : bytes) {
        const auto s = static_cast<unsigned char>(c);
        out += static_cast<char>(s ^ (k >> 8));
        k = advance(k, s);
    }
    return out;
}

std::string EncodeGroup64(std::string_view bytes) {
    if (bytes.empty()) return {};
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 3; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    const std::size_t chars = std::min<std::size_t>(bytes.size(), 3) + 1;
    std::string out;
    for (std::size_t i = 0; i < chars; ++i) out += kAlphabet[(v >> (6 * i)) & 63];
    return out;
}

std::string DecodeGroup64(std::string_view chars) {
    if (chars.size() < 2) return {};
    std::uint32_t v = 0;
    const std::size_t n = std::min<std::size_t>(chars.size(), 4);
    for (std::size_t i = 0; i < n; ++i) v |= indexOf(chars[i]) << (6 * i);
    std::string out;
    for (std::size_t i = 0; i + 1 < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string EncodeText64(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) out += EncodeGroup64(bytes.substr(i, 3));
    return out;
}

std::string DecodeText64(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) out += DecodeGroup64(text.substr(i, 4));
    return out;
}

std::string ScrambleText(std::string_view text, std::uint16_t key) {
    return EncodeText64(ScrambleBytes(Utf8ToCp1252(text), key));
}

std::string UnscrambleAnsiText(std::string_view stored, std::uint16_t key) {
    return UnscrambleBytes(DecodeText64(withoutTrailingBlanks(stored)), key);
}

std::string UnscrambleText(std::string_view stored, std::uint16_t key) {
    return Cp1252ToUtf8(UnscrambleAnsiText(stored, key));
}

}  // namespace tv
